// Spatially uniform wind and atmospheric pressure from one time series each: the readers run
// once at start-up, the evaluations at the start of every flow step.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/hydro_def.h"
#include "grid/tseries_lib.h"
#include "util/card_lib.h"
#include "util/feature.h"
#include "util/gravity.h"
#include "util/list_read.h"
#include "util/num_lib.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"
#include "wind/feature.h"
#include "wind/wind_series.h"

namespace zor {

namespace {

// The station of a yearly station file name "<station>h<yyyy>.txt": the text before the last
// "h" that four digits and the extension follow; "" when the name is not of that form.
std::string station_of_txt_name(const std::string& base) {
  if (base.size() < 5) return {};
  const std::size_t h = base.size() - 5;
  if (base[h] != 'h') return {};
  for (std::size_t k = h + 1; k < base.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(base[k]))) return {};
  return base.substr(0, h);
}

[[noreturn]] void curve_stop(const std::string& what, const std::string& file) {
  fatal_stop({"ERROR: " + what, fmt::format("  Wind curve file: {}", file)});
}

}  // namespace

// Reads the wind curve: speed and direction per record from a PLOV file ("h5": "Times",
// "Magnitude", "Direction" of the group wndpath), from the yearly text files of a met station
// (an extensionless station name, or a "txt" file name), or from a series file ("tsd": times
// in seconds after the file's reference date, speed and direction in the first two columns).
// The speeds are brought to 10 m by the power law of the anemometer height, multiplied by the
// wind factor, and turned into grid components.
void WIND_CURVE_READ() {
  auto& w = wind_def;
  const auto& r = run_def;
  const std::string file(trim_trailing(w.wndfile));
  const std::string ext = wind_series::lower_ext(file);
  int n = 0;
  Array1<double> times;
  Array1<float> speed, direction;
  if (ext.starts_with("h5")) {
    const std::string h5 = wind_series::beside_card_file(file).string();
    const std::string path(trim_trailing(w.wndpath));
    Array1<float> t;
    int nt = 0, ns = 0, nd = 0;
    PLOV_TSERIES_READ(h5, path, "Times", nt, t);
    PLOV_TSERIES_READ(h5, path, "Magnitude", ns, speed);
    PLOV_TSERIES_READ(h5, path, "Direction", nd, direction);
    if (nt != ns || nt != nd)
      fatal_stop({"ERROR: Wind curve series differ in length", fmt::format("  File: {}", h5),
                  fmt::format("  Path: {}", path),
                  fmt::format("  Times {}, Magnitude {}, Direction {}", nt, ns, nd)});
    n = nt;
    wind_series::check_speed_direction(h5, path, n, speed, direction);
    times.resize(n);
    for (int m = 1; m <= n; ++m) times(m) = t(m);
  } else if (ext.empty() || ext.starts_with("txt")) {
    std::string station = file, dir(trim_trailing(w.wndpath));
    if (!ext.empty()) {
      std::string d, base, e;
      FILEPARTS(file, d, base, e);
      station = station_of_txt_name(base);
      if (station.empty())
        curve_stop("Wind curve text file is not named <station>h<year>.txt", file);
      if (!d.empty()) dir = d;
    }
    METSTA_READ(station, dir, r.jdaystart, r.jdaystart + r.durationhrs / 24.0, n, times, speed,
                direction);
  } else if (ext.starts_with("tsd")) {
    const std::string tsd = wind_series::beside_card_file(file).string();
    std::string title, name;
    int nvals = 0;
    double reftime = 0.0;
    Array2<float> table;
    TSERIES_BLOCK_READ(tsd, title, name, nvals, n, reftime, times, table,
                       wind_series::kSpeedDirection);
    if (nvals < 2 && n > 0) curve_stop("Wind curve needs a speed and a direction column", tsd);
    const double shift = 24.0 * (reftime - r.jdaystart);
    speed.resize(std::max(n, 0));
    direction.resize(std::max(n, 0));
    for (int m = 1; m <= n; ++m) {
      times(m) = times(m) / 3600.0 + shift;
      speed(m) = table(m, 1);
      direction(m) = table(m, 2);
    }
  }
  if (n < 1)
    curve_stop("Wind curve has no record (file type h5, tsd, txt or a station name)", file);
  wind_series::check_times(file, "the wind curve", n, times);
  const float f = wind_series::height_factor(w.anemoheight, "the wind curve");
  wind_series::to_components(n, f * w.wndfac, speed, direction);
  w.nwndcurv = n;
  w.iwndcurv = 1;
  w.wndcurvtime = std::move(times);
  w.wndcurvu = std::move(speed);
  w.wndcurvv = std::move(direction);
}

// Reads the pressure curve: a line "word integer count", then count lines "time pressure"
// (hours from the start, mbar). Each pressure p becomes the inverse-barometer level
//   eta = (pamb - p) 100 / (rhow g),  g = 9.81 m/s^2,
// the rise of the sea surface that the pressure deficit supports (0.0099451 m per mbar for
// rhow = 1025 kg/m^3).
void ATMPRES_CURVE_READ() {
  auto& w = wind_def;
  w.presfile = complete_name(std::string(trim_trailing(w.presfile)));
  const std::string& file = w.presfile;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    fatal_stop({fmt::format("ERROR: Atmospheric Pressure Curve File: {} not found", file)},
               ToDiag::yes, "  Press any key to continue.");
  register_input_file(file);
  RecordReader in;
  in.open(file, "pressure-curve");
  std::string line;
  // The next line that holds anything (a free-format read goes on over blank lines), held to the
  // item rules as it is read.
  auto next_line = [&]() {
    while (in.next_line(line))
      if (line.find_first_not_of(" \t") != std::string::npos) return true;
    return false;
  };
  auto bad = [&](const std::string& what) {
    fatal_stop({"ERROR: Could not read Atmospheric Pressure Curve File", "  File: " + file,
                fmt::format("  Line {}: {}", in.line_number(), what)});
  };
  // The header and each record are one line taken whole, each value as its kind: after its
  // values the line holds no number (one too many, or a decimal comma that split a value) and no
  // units word, and the pressure lies within its range as it is taken.
  std::string word;
  int unused = 0, n = 0;
  if (!next_line()) bad("expected a name, an integer and the number of records");
  if (in.take_line({&word, &unused, &n}, "the header", RecordEnd::record_line("The header")) !=
      RecordReader::items_ok)
    bad("expected a name, an integer and the number of records");
  if (n < 1) bad(fmt::format("the number of records is {}", n));
  in.count_begins(n, "records");
  Array1<double> times(n);
  Array1<float> eta(n);
  const double c = 100.0 / hydro_def.rhow / kGravD;
  SeriesTimes order;
  for (int m = 1; m <= n; ++m) {
    double t = 0.0, p = 0.0;
    if (!next_line()) in.count_short(m - 1);
    if (in.take_line({&t, InRange<double>{&p, &kPressures, "The pressure"}},
                     "a time and a pressure",
                     RecordEnd::record_line("Record", m)) != RecordReader::items_ok)
      bad(fmt::format("record {} is not a time and a pressure: {}", m, line));
    order.take_or_stop(t, in.line_number(), fmt::format("{:g} h", t), file, line);
    times(m) = t;
    eta(m) = static_cast<float>((w.pamb - p) * c);
  }
  in.count_end();
  series_within_run(file, "", times(1), times(n));
  w.nprescurv = n;
  w.iprescurv = 1;
  w.prescurvtime = std::move(times);
  w.prescurveta = std::move(eta);
}

// Wind of the curve at the model time, linear between the two records around it and held
// beyond the first and last; in the Eulerian frame also the ramped kinematic stress
//   tau = ramp rhoair2w Cd(|W|) |W| W.
// The search index moves forward with time; a restarted step (an earlier time) searches again
// from the first record.
void WIND_CURVE_EVAL() {
  auto& w = wind_def;
  const double t = run_def.timehrs;
  const int n = w.nwndcurv;
  const auto& tc = w.wndcurvtime;
  if (n == 1) {
    w.uwcurv = w.wndcurvu(1);
    w.vwcurv = w.wndcurvv(1);
  } else {
    int i = std::clamp(w.iwndcurv, 1, n - 1);
    if (t + 1e-6 < tc(i)) i = 1;
    while (i < n - 1 && t + 1e-6 >= tc(i + 1)) ++i;
    w.iwndcurv = i;
    const double s = std::clamp((t - tc(i)) / (tc(i + 1) - tc(i)), 0.0, 1.0);
    w.uwcurv = static_cast<float>((1.0 - s) * w.wndcurvu(i) + s * w.wndcurvu(i + 1));
    w.vwcurv = static_cast<float>((1.0 - s) * w.wndcurvv(i) + s * w.wndcurvv(i + 1));
  }
  if (w.windframe == 0) {
    const float speed = std::sqrt(w.uwcurv * w.uwcurv + w.vwcurv * w.vwcurv);
    const float k = run_def.ramp * w.rhoair2w * speed * WINDDRAG_SPEED(speed);
    w.tauxcurv = k * w.uwcurv;
    w.tauycurv = k * w.vwcurv;
  }
}

namespace {

// Inverse-barometer level of the pressure curve at the model time (linear between records,
// held beyond the ends), without the ramp.
double atmpres_curve_level() {
  auto& w = wind_def;
  const double t = run_def.timehrs;
  const int n = w.nprescurv;
  const std::span<const double> times(w.prescurvtime.data(), static_cast<std::size_t>(n));
  if (w.iprescurv < 1 || w.iprescurv > n || t < times[static_cast<std::size_t>(w.iprescurv - 1)])
    w.iprescurv = 1;
  std::array<double, 3> wt{};
  int d = 0;
  plagr_fit(times, t, wt, 1, d, &w.iprescurv);
  const double eta =
      PLAGR_EVAL(std::span<const float>(w.prescurveta.data(), static_cast<std::size_t>(n)), wt, d,
                 w.iprescurv);
  return eta;
}

}  // namespace

// The level of the curve, times the ramp, added to the levels the water-level boundaries
// impose; the cells show the curve's pressure itself.
void ATMPRES_CURVE_EVAL() {
  const double deta = atmpres_curve_level();
  raise_wse_boundaries(static_cast<float>(run_def.ramp * deta));
  atm_pressure_cells(static_cast<float>(deta));
}

void wind_start_at_hot_start() {
  auto& r = run_def;
  const auto& w = wind_def;
  r.ramp = r.rampdur > 0.0 ? COS_RAMP(static_cast<float>(r.timehrs), static_cast<float>(r.rampdur))
                           : 1.0f;
  if (w.wndcurvon) WIND_CURVE_EVAL();
  if (w.prescurvon) atm_pressure_cells(static_cast<float>(atmpres_curve_level()));
  if (w.wndfldon || w.presfldon) WINDPRESFIELD_EVAL();
  if (w.metstaon) METSTA_EVAL();
}

}  // namespace zor
