// Wind from a few meteorological stations spread over the grid by inverse-distance weights.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/proj_def.h"
#include "grid/tseries_lib.h"
#include "solvers/series_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "wind/feature.h"
#include "wind/met_lib.h"
#include "wind/wind_series.h"

namespace zor {

namespace {

// A cell centre closer to a station than this (m) takes the station's wind alone.
constexpr double kAtStation = 1.0e-3;

constexpr float kNotGiven = -999.0f;

bool given(float value) { return value != kNotGiven; }

std::string station_label(const met_station_type& s, int j) {
  const std::string name(trim_trailing(s.name));
  return name.empty() ? fmt::format("number {}", j) : name;
}

// Station positions in the grid's projection. Geographic positions (LATITUDE, LONGITUDE)
// are converted for every station; the coordinate system is one for all stations, so a run
// cannot mix them with COORDINATES. With two or more stations each needs its position.
void place_stations() {
  auto& w = wind_def;
  const bool geographic = w.wndproj.hsystem == kSysGeographic;
  const int ns = w.nmetsta;
  for (int j = 1; j <= ns; ++j) {
    const auto& s = w.metsta[static_cast<std::size_t>(j - 1)];
    const bool xy = given(s.x) || given(s.y);
    if (geographic && xy)
      fatal_stop({"ERROR: Met stations mix latitude and longitude with COORDINATES",
                  "  Station: " + station_label(s, j),
                  "  Give every station's position in one of the two forms"});
    const bool placed = geographic ? given(s.lon) && given(s.lat) : given(s.x) && given(s.y);
    if (ns >= 2 && !placed)
      fatal_stop({"ERROR: Met station has no position", "  Station: " + station_label(s, j),
                  geographic ? "  Give its LATITUDE and LONGITUDE"
                             : "  Give its COORDINATES (or LATITUDE and LONGITUDE)"});
  }
  if (!geographic) return;
  w.wndproj.hdatum = grid_def.gridproj.hdatum;
  for (auto& s : w.metsta) {
    if (!given(s.lon) || !given(s.lat)) continue;
    float x = s.lon, y = s.lat;
    PROJ_CONVERT(w.wndproj, grid_def.gridproj, 1, &x, &y);
    s.x = x;
    s.y = y;
  }
}

// Speed and direction series of one station from its data file or its yearly text files.
void load_station(met_station_type& s, int j) {
  const auto& r = run_def;
  const std::string label = station_label(s, j);
  std::string file(trim_trailing(s.file));
  if (!file.empty()) {
    file = wind_series::beside_card_file(file).string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      fatal_stop({"ERROR: Could not Find Meteorological File: ", file}, ToDiag::yes,
                 "  Press any key to continue.");
    s.file = file;
  }
  const std::string ext = wind_series::lower_ext(file);
  int n = 0;
  auto stop_length = [&](const std::string& what) {
    fatal_stop({"ERROR: Met station series differ in length", "  Station: " + label,
                "  File: " + file, "  " + what});
  };
  if (file.empty() || ext.empty()) {
    // Station text files named after the station (or after the extensionless file name).
    if (file.empty()) s.file = s.name;
    s.path = wind_def.wndpath;
    METSTA_READ(s.file, s.path, r.jdaystart, r.jdaystart + r.durationhrs / 24.0, n, s.times,
                s.speed, s.dir);
  } else if (ext.starts_with("h5")) {
    const std::string path(trim_trailing(s.path));
    Array1<float> t;
    int nt = 0, ns = 0, nd = 0;
    PLOV_TSERIES_READ(file, path, "Times", nt, t);
    PLOV_TSERIES_READ(file, path, "Magnitude", ns, s.speed);
    PLOV_TSERIES_READ(file, path, "Direction", nd, s.dir);
    if (nt != ns || nt != nd)
      stop_length(fmt::format("Path {}: Times {}, Magnitude {}, Direction {}", path, nt, ns, nd));
    n = nt;
    wind_series::check_speed_direction(file, path, n, s.speed, s.dir, true);
    s.times.resize(n);
    for (int m = 1; m <= n; ++m) s.times(m) = t(m);
  } else if (ext.starts_with("tsd")) {
    std::string title, name;
    int nvals = 0;
    double reftime = 0.0;
    Array2<float> table;
    TSERIES_BLOCK_READ(file, title, name, nvals, n, reftime, s.times, table,
                       wind_series::kStationSpeedDirection);
    if (nvals < 2 && n > 0)
      fatal_stop({"ERROR: Met station series needs a speed and a direction column",
                  "  Station: " + label, "  File: " + file});
    const double shift = 24.0 * (reftime - r.jdaystart);
    s.speed.resize(std::max(n, 0));
    s.dir.resize(std::max(n, 0));
    for (int m = 1; m <= n; ++m) {
      s.times(m) = s.times(m) / 3600.0 + shift;
      s.speed(m) = table(m, 1);
      s.dir(m) = table(m, 2);
    }
  } else if (ext.starts_with("xys")) {
    // Speed in the file, direction in the file named by the path, on the same times.
    const std::string dfile =
        wind_series::beside_card_file(std::string(trim_trailing(s.path))).string();
    Array1<double> t2;
    int n2 = 0;
    TSERIES_READ(file, n, s.times, s.speed, &wind_series::kStationSpeeds);
    TSERIES_READ(dfile, n2, t2, s.dir, &wind_series::kStationDirections);
    if (n2 != n) stop_length(fmt::format("Speed {} records, direction ({}) {}", n, dfile, n2));
    for (int m = 1; m <= n; ++m)
      if (t2(m) != s.times(m))
        stop_length(fmt::format("Record {}: speed at {} h, direction ({}) at {} h", m, s.times(m),
                                dfile, t2(m)));
  }
  if (n < 1)
    fatal_stop({"ERROR: No valid data found for Met Station:", label,
                "  File: " + std::string(trim_trailing(s.file)),
                "  Data files must be h5, tsd or xys, or yearly text files of the station"});
  wind_series::check_times(file.empty() ? label : file, "station " + label, n, s.times);
  s.nrec = n;
  s.irec = 1;
}

}  // namespace

// Loads every station: positions in the grid's projection, the series as wind components
// in the grid's axes (missing speeds and directions as calm, the anemometer height and the
// station's factor applied), the time smoothing, and the weights of the stations at every
// cell:
//   metwgt(j, i) = d_ij^-p_j / sum_k d_ik^-p_k,
// d_ij the distance of cell i from station j and p_j the station's power. A cell at a station
// takes that station's wind alone.
void METSTA_INIT() {
  auto& w = wind_def;
  const auto& g = grid_def;
  place_stations();
  for (int j = 1; j <= w.nmetsta; ++j) {
    auto& s = w.metsta[static_cast<std::size_t>(j - 1)];
    load_station(s, j);
    for (int m = 1; m <= s.nrec; ++m) {
      if (s.speed(m) < -90.0f)
        s.speed(m) = 0.0f;
      else if (s.dir(m) < -900.0f)
        s.speed(m) = 0.0f;
    }
    const float f = wind_series::height_factor(s.anemoheight, "met station " + station_label(s, j));
    wind_series::to_components(s.nrec, f * s.wndfac, s.speed, s.dir);
    if (s.nsmooth >= 1 && s.wsmooth >= 2) {
      SMOOTH_SCALAR_SERIES(s.nsmooth, s.wsmooth, s.nrec, s.speed);
      SMOOTH_SCALAR_SERIES(s.nsmooth, s.wsmooth, s.nrec, s.dir);
    }
  }

  const int ns = w.nmetsta;
  const int ncells = g.ncells;
  w.metwgt.resize(ns, ncells, 0.0f);
  auto& wgt = w.metwgt;
  const auto& sta = w.metsta;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const double xi = g.xglobal(i), yi = g.yglobal(i);
    int at = 0;
    double sum = 0.0;
    for (int j = 1; j <= ns && at == 0; ++j) {
      const auto& s = sta[static_cast<std::size_t>(j - 1)];
      const double d = std::hypot(s.x - xi, s.y - yi);
      if (d < kAtStation)
        at = j;
      else
        sum += std::pow(d, -static_cast<double>(s.power));
    }
    for (int j = 1; j <= ns; ++j) {
      const auto& s = sta[static_cast<std::size_t>(j - 1)];
      if (at != 0) {
        wgt(j, i) = j == at ? 1.0f : 0.0f;
      } else {
        const double d = std::hypot(s.x - xi, s.y - yi);
        wgt(j, i) = static_cast<float>(std::pow(d, -static_cast<double>(s.power)) / sum);
      }
    }
  }
}

// Wind of every station at the model time (linear between records, held beyond the ends,
// times the ramp), spread over the cells with the station weights; in the Eulerian frame the
// kinematic stress rhoair2w Cd(|W|) |W| W of the cell wind (the wind already carries the ramp).
// A restarted step (an earlier time) searches the series again from the first record.
void METSTA_EVAL() {
  auto& w = wind_def;
  const auto& g = grid_def;
  const double t = run_def.timehrs;
  const float ramp = run_def.ramp;
  for (auto& s : w.metsta) {
    const auto n = static_cast<std::size_t>(s.nrec);
    const std::span<const double> times(s.times.data(), n);
    if (s.irec < 1 || s.irec > s.nrec || t < times[static_cast<std::size_t>(s.irec - 1)])
      s.irec = 1;
    std::array<double, 3> wt{};
    int d = 0;
    plagr_fit(times, t, wt, 1, d, &s.irec);
    s.ucur = ramp * static_cast<float>(
                        PLAGR_EVAL(std::span<const float>(s.speed.data(), n), wt, d, s.irec));
    s.vcur = ramp *
             static_cast<float>(PLAGR_EVAL(std::span<const float>(s.dir.data(), n), wt, d, s.irec));
  }

  const int ns = w.nmetsta;
  const int ncells = g.ncells;
  const bool eulerian = w.windframe == 0;
  const float rhoair2w = w.rhoair2w;
  const float c = w.wdragcoef;
  const auto& wgt = w.metwgt;
  const auto& sta = w.metsta;
  // Blocks of cells that stay in the cache while the station terms are added one station
  // after the other (the weights of a station lie together over the cells); each cell's sum
  // runs over the stations in order whatever the thread count.
  constexpr int kBlock = 512;
  const int nblocks = (ncells + kBlock - 1) / kBlock;
#pragma omp parallel for schedule(static)
  for (int b = 0; b < nblocks; ++b) {
    const int i0 = 1 + b * kBlock;
    const int n = std::min(kBlock, ncells - i0 + 1);
    float* wx = &w.wndx(i0);
    float* wy = &w.wndy(i0);
    for (int k = 0; k < n; ++k) wx[k] = wy[k] = 0.0f;
    // Two stations per pass over the block halve the passes over the sums.
    int j = 1;
    for (; j + 1 <= ns; j += 2) {
      const auto& s1 = sta[static_cast<std::size_t>(j - 1)];
      const auto& s2 = sta[static_cast<std::size_t>(j)];
      const float u1 = s1.ucur, v1 = s1.vcur, u2 = s2.ucur, v2 = s2.vcur;
      const float* w1 = &wgt(j, i0);
      const float* w2 = &wgt(j + 1, i0);
#pragma omp simd
      for (int k = 0; k < n; ++k) {
        wx[k] += w1[k] * u1 + w2[k] * u2;
        wy[k] += w1[k] * v1 + w2[k] * v2;
      }
    }
    if (j == ns) {
      const float u1 = sta[static_cast<std::size_t>(j - 1)].ucur;
      const float v1 = sta[static_cast<std::size_t>(j - 1)].vcur;
      const float* w1 = &wgt(j, i0);
#pragma omp simd
      for (int k = 0; k < n; ++k) {
        wx[k] += w1[k] * u1;
        wy[k] += w1[k] * v1;
      }
    }
    if (eulerian) {
      float* tx = &w.tauwindx(i0);
      float* ty = &w.tauwindy(i0);
#pragma omp simd
      for (int k = 0; k < n; ++k) {
        const float speed = std::sqrt(wx[k] * wx[k] + wy[k] * wy[k]);
        const float kd = rhoair2w * met::drag_coefficient(speed, c) * speed;
        tx[k] = kd * wx[k];
        ty[k] = kd * wy[k];
      }
    }
  }
}

}  // namespace zor
