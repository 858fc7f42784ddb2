// Nested boundaries per flow step.
//
// Each parent keeps a window of order + 1 consecutive records (every parent point) around the
// model time; it moves when the model time reaches its record max(order, 2). Each nested
// boundary keeps its own window of the same records interpolated to its cells, loaded once
// and moved when the model time passes its record max(order, 2); its values at the model time
// come from Lagrange weights over at most three of its records.
//
//   parent window   t1    t2    t3   (order 2; moves when t >= t2)
//   boundary        t1    t2    t3   (moves when t > t2, taking the next parent record)
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "flow/flow_def.h"
#include "forcing/nest.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "solvers/series_lib.h"
#include "util/card_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr float kNoValue = -999.0f;

enum class Format { plov, adcirc };

Format format_of(const std::string& file, const char* adcircext) {
  std::string e = FILEEXT(trim_trailing(file));
  LOWERCASE(e);
  if (e.starts_with("h5")) return Format::plov;
  if (e.starts_with(adcircext)) return Format::adcirc;
  fatal_stop({"ERROR: Format not understood for file:", std::string(trim_trailing(file))},
             ToDiag::no);
}

// The model time of the run's last step, as the clock gives it (timestart + units x dt0 / 256
// s; hours as timesec / 3600): the first time at or after the run's end that the clock reaches
// from the current time in base steps (256 units each). A run whose end is not a whole number
// of steps goes past it; halved steps (128 units, 64, ...) reach the end no later.
struct LastStep {
  double hours;
  bool past_end;  // the last step lies after the run's end
};
LastStep last_step() {
  const auto& r = run_def;
  if (!(r.dtime0 > 0.0)) return {r.durationhrs, false};
  if (!(r.timeend > r.timesec)) return {r.timehrs, r.timesec > r.timeend};
  auto time_at = [&](std::int64_t k) {
    return r.timestart + static_cast<double>(r.tunits + 256 * k) * r.dtime0 / 256.0;
  };
  auto k = static_cast<std::int64_t>(std::ceil((r.timeend - r.timesec) / r.dtime0));
  while (k > 1 && time_at(k - 1) >= r.timeend) --k;
  while (time_at(k) < r.timeend) ++k;
  return {time_at(k) / 3600.0, time_at(k) > r.timeend};
}

// The parent's records must carry the run from its first step to its last step. The window of order
// + 1 records moves when the model time reaches its record m = max(order, 2); so at the last step's
// time T the record at place m must lie after T: with i the first record after T, the run reads
// records up to i + order + 1 - m (and at least the first order + 1). `stamps` are the
// parent's record times, in `unit`; scaled and shifted by its start they are hours of the run.
// A file (a PLOV file's dataset) that holds fewer stops the set-up naming the file, the
// dataset, its last time and the run's end, rather than the run at the step that would need
// the missing record; one whose records all lie after the run's end stops too
// (series_within_run).
void check_parent_reach(const parent_sim_type& p, const std::vector<double>& stamps, int order,
                        const std::string& file, const std::string& dataset, const char* unit) {
  const double end = run_def.durationhrs;
  const LastStep step = last_step();
  const double last = step.hours;
  const auto hours = [&](double stamp) { return stamp * p.tscale + p.toffset; };
  const int n = static_cast<int>(stamps.size());
  // The first step's time (the records are first read there) must not come before the first
  // record: the window would hold the first record's level, flat, until the parent starts.
  const double first_step = run_def.timehrs;
  if (n > 0 && hours(stamps.front()) > first_step) {
    std::vector<std::string> lines{"ERROR: The parent file starts after the start of the run",
                                   "  File: " + file};
    if (!dataset.empty()) lines.push_back("  Dataset: " + dataset);
    lines.push_back(fmt::format(
        "  Its first record is at {:g} {} ({:g} h of the run); the run starts at {:g} h (its "
        "first step at {:g} h)",
        stamps.front(), unit, hours(stamps.front()), run_def.timestart / 3600.0, first_step));
    lines.push_back(
        "  The parent's records must reach back to the run's first step: check its "
        "RELATIVE_START_TIME or STARTING_DATE_TIME");
    fatal_stop(lines);
  }
  int i = 1;
  while (i <= n && !(hours(stamps[static_cast<std::size_t>(i - 1)]) > last)) ++i;
  const int need = std::max(order + 1, i + order + 1 - std::max(order, 2));
  if (need <= n) {
    // Records that reach the end may still all lie after it (a start date a year late): the
    // boundary would hold the first one for the whole run.
    series_within_run(file, dataset.empty() ? "" : "Dataset " + dataset, hours(stamps.front()),
                      hours(stamps.back()));
    return;
  }
  const char* holder = dataset.empty() ? "file" : "dataset";
  std::vector<std::string> lines{"ERROR: The parent file does not reach the end of the run",
                                 "  File: " + file};
  if (!dataset.empty()) lines.push_back("  Dataset: " + dataset);
  const std::string ends = step.past_end
                               ? fmt::format("{:g} h (its last step at {:g} h)", end, last)
                               : fmt::format("{:g} h", end);
  if (n == 0)
    lines.push_back(fmt::format("  The {} holds no record", holder));
  else
    lines.push_back(
        fmt::format("  Its last record is at {:g} {} ({:g} h of the run); the run "
                    "ends at {}",
                    stamps.back(), unit, hours(stamps.back()), ends));
  lines.push_back(
      fmt::format("  The time interpolation of order {} needs {} records up to the "
                  "run's end; the {} holds {}",
                  order, need, holder, n));
  fatal_stop(lines);
}

// Every record of an ADCIRC solution file read through, as the run will read it (a record
// changed or cut short stops here, naming the file and the line), for the record times.
void check_adcirc_reach(const parent_sim_type& p, const std::string& file, bool velocity,
                        int order) {
  adcirc_stream s;
  open_parent_stream(s, file, velocity ? "fort64" : "fort63");
  s.quiet = true;
  std::vector<double> stamps;
  Array1<float> a, b;
  while (!s.in->at_end()) {
    double t = 0.0;
    int status = 0;
    if (velocity)
      FORT64_READ(s, p.npts, t, a, b, status);
    else
      FORT63_READ(s, p.npts, t, a, status);
    stamps.push_back(t);
  }
  check_parent_reach(p, stamps, order, s.file, "", "s");
}

// The stored times of a PLOV parent's dataset (hours of the parent), read as the run reads
// them and kept for its record reads; a dataset that cannot be read stops as the run's read
// would (`check` names it).
void check_plov_reach(const parent_sim_type& p, const std::string& file, const std::string& path,
                      Array1<double>& filetimes, int order, std::string_view check) {
  int status = 0;
  PARENT_DSET_TIMES(file, path, filetimes, status);
  if (status < 0) DATASET_CHECK(trim_trailing(file), trim_trailing(path), check);
  const std::vector<double> stamps(filetimes.data(), filetimes.data() + filetimes.size());
  check_parent_reach(p, stamps, order, std::string(trim_trailing(file)),
                     std::string(trim_trailing(path)), "h");
}

// Reads the parent's next level record into window column col.
void read_wse(parent_sim_type& p, Format f, int col) {
  ++p.wserec;
  double t = 0.0;
  int status = 0;
  if (f == Format::plov) {
    PARENT_WSE_DSET_READ(p.wsefile, p.wsepath, p.npts, p.wserec, p.wsefiletimes, t, p.wserecbuf,
                         status);
    if (status < 0)
      DATASET_CHECK(trim_trailing(p.wsefile), trim_trailing(p.wsepath), "Water Elevation");
  } else {
    FORT63_READ(p.wsestream, p.npts, t, p.wserecbuf, status);
  }
  p.wsetimes(col) = t * p.tscale + p.toffset;
  for (int i = 1; i <= p.npts; ++i) p.wsebuf(i, col) = p.wserecbuf(i);
}

void read_vel(parent_sim_type& p, Format f, int col) {
  ++p.velrec;
  double t = 0.0;
  int status = 0;
  if (f == Format::plov) {
    PARENT_VEL_DSET_READ(p.velfile, p.velpath, p.velrec, p.npts, p.velfiletimes, t, p.urecbuf,
                         p.vrecbuf, p.uvrecbuf, status);
    if (status < 0)
      DATASET_CHECK(trim_trailing(p.velfile), trim_trailing(p.velpath), "Current Velocity");
  } else {
    FORT64_READ(p.velstream, p.npts, t, p.urecbuf, p.vrecbuf, status);
  }
  p.veltimes(col) = t * p.tscale + p.toffset;
  for (int i = 1; i <= p.npts; ++i) {
    p.ubuf(i, col) = p.urecbuf(i);
    p.vbuf(i, col) = p.vrecbuf(i);
  }
}

// Moves the columns of a window down by one record.
void shift_down(Array1<double>& times, Array2<float>& data, int order) {
  const int n = data.size(1);
  for (int k = 1; k <= order; ++k) times(k) = times(k + 1);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= order; ++k) data(i, k) = data(i, k + 1);
}

// Lagrange weights at t over the window times: q weights from record s on.
void time_weights(const Array1<double>& times, int order, double t, std::array<double, 3>& w,
                  int& q, int& s) {
  int d = 0;
  s = 1;
  plagr_fit(std::span<const double>(&times(1), static_cast<std::size_t>(order + 1)), t,
            std::span<double>(w), order, d, &s);
  q = d + 1;
}

// First parent record later than `after`; 0 when the parent holds none.
int next_record(const Array1<double>& ptimes, int porder, double after) {
  for (int j = 1; j <= porder + 1; ++j)
    if (ptimes(j) > after) return j;
  return 0;
}

void append_wse_series(const nest_wse_bnd_type& r, int col, Array1<float>& scratch) {
  for (int i = 1; i <= r.ncells; ++i) scratch(i) = r.wsenest(i, col);
  TIMESERIES_APPEND_OPEN(r.wseseries, r.ncells, r.wsetimes(col), scratch);
}

void append_vel_series(const nest_wsevel_bnd_type& r, int col, Array1<float>& scratch) {
  for (int i = 1; i <= r.ncells; ++i) {
    scratch(2 * i - 1) = r.unest(i, col);
    scratch(2 * i) = r.vnest(i, col);
  }
  TIMESERIES_APPEND_OPEN(r.velseries, 2 * r.ncells, r.veltimes(col), scratch);
}

// The series file is started at a cold start and extended at a hot start. The window the
// run loads first begins at parent record time `first` (h): a continued file keeps only the
// records before it, which the run does not write again.
void start_series(const std::string& file, const char* label, int count, double first) {
  std::error_code ec;
  if (output_continues() && std::filesystem::exists(file, ec)) {
    ContinuedTextRule rule = {.time_of = [](std::string_view l) { return number_field(l, 0, 10); }};
    rule.rewrite_from = first;
    cut_continued_text(file, rule);
    return;
  }
  TIMESERIES_HEADER_WRITE(file, label, "Unassigned", count, 0, run_def.jdaystart);
}

}  // namespace

void NEST_READ_WSE(parent_sim_type& p) {
  const Format f = format_of(p.wsefile, "63");
  const int order = p.order;
  if (p.wserec == 0) {
    if (f == Format::adcirc) {
      check_adcirc_reach(p, p.wsefile, false, order);
      open_parent_stream(p.wsestream, p.wsefile, "fort63");
    } else {
      check_plov_reach(p, p.wsefile, p.wsepath, p.wsefiletimes, order, "Water Elevation");
    }
    for (int k = 1; k <= order + 1; ++k) read_wse(p, f, k);
  }
  const int m = std::max(order, 2);
  while (run_def.timehrs >= p.wsetimes(m)) {
    shift_down(p.wsetimes, p.wsebuf, order);
    read_wse(p, f, order + 1);
  }
}

void NEST_READ_VEL(parent_sim_type& p) {
  const Format f = format_of(p.velfile, "64");
  const int order = p.velorder;
  if (p.velrec == 0) {
    if (f == Format::adcirc) {
      check_adcirc_reach(p, p.velfile, true, order);
      open_parent_stream(p.velstream, p.velfile, "fort64");
    } else {
      check_plov_reach(p, p.velfile, p.velpath, p.velfiletimes, order, "Current Velocity");
    }
    for (int k = 1; k <= order + 1; ++k) read_vel(p, f, k);
  }
  const int m = std::max(order, 2);
  while (run_def.timehrs >= p.veltimes(m)) {
    const int n = p.npts;
    for (int k = 1; k <= order; ++k) p.veltimes(k) = p.veltimes(k + 1);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= order; ++k) {
        p.ubuf(i, k) = p.ubuf(i, k + 1);
        p.vbuf(i, k) = p.vbuf(i, k + 1);
      }
    read_vel(p, f, order + 1);
  }
}

void NEST_BND_WSE(nest_wse_bnd_type& r, const parent_sim_type& p) {
  const int order = r.order;
  const int n = r.ncells;
  Array1<float>& scratch = r.wsebc;  // free until BND_UPDATE ramps into it
  if (!r.wseloaded) {
    for (int k = 1; k <= order + 1; ++k) {
      r.wsetimes(k) = p.wsetimes(k);
      NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, kNoValue, p.wsebuf, k, r.wsenest, k);
    }
    // The level a cell keeps while the parent gives it none: the start level, or the level a
    // run continued from a hot-start file had kept when the file was written.
    if (!r.wsekept)
      for (int i = 1; i <= n; ++i) r.wsecur(i) = r.eta0(i);
    r.wseloaded = true;
    if (r.wseout) {
      start_series(r.wseseries, "Boundary WSE", n, r.wsetimes(1));
      for (int k = 1; k <= order + 1; ++k) append_wse_series(r, k, scratch);
    }
  }
  const double t = run_def.timehrs;
  const int m = std::max(order, 2);
  while (t > r.wsetimes(m)) {
    const int j = next_record(p.wsetimes, p.order, r.wsetimes(order + 1));
    if (j == 0) break;  // the parent holds nothing newer: keep the window
    shift_down(r.wsetimes, r.wsenest, order);
    r.wsetimes(order + 1) = p.wsetimes(j);
    NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, kNoValue, p.wsebuf, j, r.wsenest, order + 1);
    if (r.wseout) append_wse_series(r, order + 1, scratch);
  }

  // Time interpolation per cell over its valid records, held within the two records t lies
  // between (as a level curve is). A record missing at a cell is bridged linearly between the
  // cell's nearest valid records around t.
  std::array<double, 3> w{};
  int q = 0, s = 1;
  const bool inside = t > r.wsetimes(1) && t < r.wsetimes(order + 1);
  if (inside) time_weights(r.wsetimes, order, t, w, q, s);
  int nflag = 0;
  for (int i = 1; i <= n; ++i) {
    float v = kNoValue;
    if (t <= r.wsetimes(1)) {
      v = r.wsenest(i, 1);
    } else if (t >= r.wsetimes(order + 1)) {
      v = r.wsenest(i, order + 1);
    } else {
      bool all = true;
      for (int k = 1; k <= q; ++k)
        if (r.wsenest(i, s + k - 1) <= -99.0f) all = false;
      if (all) {
        double sum = 0.0;
        for (int k = 1; k <= q; ++k)
          sum += w[static_cast<std::size_t>(k - 1)] * r.wsenest(i, s + k - 1);
        v = static_cast<float>(held_within_records(r.wsetimes, s, s + q - 1, t, sum,
                                                   [&](int k) { return double(r.wsenest(i, k)); }));
      } else {
        int a = 0, b = 0;  // nearest valid records at or before t, and after t
        for (int k = 1; k <= order + 1; ++k) {
          if (r.wsenest(i, k) <= -99.0f) continue;
          if (r.wsetimes(k) <= t)
            a = k;
          else if (b == 0)
            b = k;
        }
        if (a > 0 && b > 0) {
          const double x = (t - r.wsetimes(a)) / (r.wsetimes(b) - r.wsetimes(a));
          v = static_cast<float>((1.0 - x) * r.wsenest(i, a) + x * r.wsenest(i, b));
        } else if (a > 0 || b > 0) {
          v = r.wsenest(i, a > 0 ? a : b);
        }
      }
    }
    if (v > -99.0f) {
      r.gapflag(i) = 0;
      r.gapval(i) = v;
    } else {
      // A dry cell is neither filled nor used; a wet one is filled along the string.
      r.gapflag(i) = flow_def.iwet(r.cells(i)) == 1 ? 1 : 2;
      r.gapval(i) = kNoValue;
      ++nflag;
    }
  }
  int nleft = 0;
  if (nflag > 0) NEST_GAP_FILL(n, r.gapflag, r.gapval, nleft);
  for (int i = 1; i <= n; ++i) {
    // A cell still without value keeps its previous level.
    if (r.gapval(i) > -99.0f) r.wsecur(i) = r.gapval(i) + static_cast<float>(r.offset);
  }
  if (nleft > 0 && !r.gapwarned) {
    r.gapwarned = true;
    warn({fmt::format("WARNING: Nested boundary {} has {} cells without a parent water level", r.id,
                      nleft),
          fmt::format("  at {:.4f} hrs; they keep their previous level", t)});
  }
}

void NEST_BND_VEL(nest_wsevel_bnd_type& r, const parent_sim_type& p) {
  const int order = r.velorder;
  const int n = r.ncells;
  if (!r.velloaded) {
    for (int k = 1; k <= order + 1; ++k) {
      r.veltimes(k) = p.veltimes(k);
      NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, 0.0f, p.ubuf, k, r.unest, k);
      NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, 0.0f, p.vbuf, k, r.vnest, k);
    }
    r.velloaded = true;
    if (r.velout) {
      start_series(r.velseries, "Boundary Velocity", 2 * n, r.veltimes(1));
      for (int k = 1; k <= order + 1; ++k) append_vel_series(r, k, r.velscratch);
    }
  }
  const double t = run_def.timehrs;
  const int m = std::max(order, 2);
  while (t > r.veltimes(m)) {
    const int j = next_record(p.veltimes, p.velorder, r.veltimes(order + 1));
    if (j == 0) break;
    for (int k = 1; k <= order; ++k) r.veltimes(k) = r.veltimes(k + 1);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= order; ++k) {
        r.unest(i, k) = r.unest(i, k + 1);
        r.vnest(i, k) = r.vnest(i, k + 1);
      }
    r.veltimes(order + 1) = p.veltimes(j);
    NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, 0.0f, p.ubuf, j, r.unest, order + 1);
    NEST_INTP_INDEX(n, r.intpidx, r.intpcoef, 0.0f, p.vbuf, j, r.vnest, order + 1);
    if (r.velout) append_vel_series(r, order + 1, r.velscratch);
  }
  if (t <= r.veltimes(1) || t >= r.veltimes(order + 1)) {
    const int c = t <= r.veltimes(1) ? 1 : order + 1;
    for (int i = 1; i <= n; ++i) {
      r.ubc(i) = r.unest(i, c);
      r.vbc(i) = r.vnest(i, c);
    }
  } else {
    std::array<double, 3> w{};
    int q = 0, s = 1;
    time_weights(r.veltimes, order, t, w, q, s);
    for (int i = 1; i <= n; ++i) {
      double u = 0.0, v = 0.0;
      for (int k = 1; k <= q; ++k) {
        u += w[static_cast<std::size_t>(k - 1)] * r.unest(i, s + k - 1);
        v += w[static_cast<std::size_t>(k - 1)] * r.vnest(i, s + k - 1);
      }
      r.ubc(i) = static_cast<float>(u);
      r.vbc(i) = static_cast<float>(v);
    }
  }
  ROTATE_VECTOR(n, n, r.velangle, r.ubc, r.vbc);
  for (int i = 1; i <= n; ++i) {
    if (std::fabs(r.ubc(i)) <= 3.0f && std::fabs(r.vbc(i)) <= 3.0f) continue;
    std::string idx = fmt::format("   Interpolation Index: {}", r.intpidx(i, 0));
    std::string coef = "   Interpolation Coeff:";
    for (int k = 1; k <= r.nintp; ++k) {
      idx += fmt::format(" {}", r.intpidx(i, k));
      coef += fmt::format(" {}", r.intpcoef(i, k));
    }
    warn({"", fmt::format(" WARNING: Large Forcing Velocities at cell {}", i),
          fmt::format("   Velocities: {} {}", r.ubc(i), r.vbc(i)), idx, coef, ""},
         ToDiag::no);
  }
}

}  // namespace zor
