// Observation-cell time series: the history of a few quantities at chosen cells, one text file
// per variable beside the card file (<base>_<variable>.txt), one column per cell, one line per
// output time.
//
//   % time(hrs)        12        57       130
//       0.0000  1.2345E-01 -2.5000E-02  0.0000E+00
//
// Four groups: 1 water level and velocity, 2 flow rate, 3 transport, 4 bed composition; each
// writes once per multiple of its own increment, at the first step that comes within 0.5 s of
// that multiple. Every line opens, appends to and closes its file, so the files are complete
// whenever the run stops.
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_files.h"
#include "output/timeseries_format.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kPerLine = 255;  // numbers on one line of a series file

enum ObsGroup : int { kObsFlow = 1, kObsRate = 2, kObsTrans = 3, kObsBed = 4 };

// Scratch of one write: the output module's (size_output_scratch).
ObsScratch& obs_scratch = out_def.obsscratch;

constexpr std::int64_t kNoneYet = std::numeric_limits<std::int64_t>::min();

// The file of variable j of a group: beside the card file, after the card file and the variable.
std::string series_file_name(const ObsGroupType& grp, int j) {
  const auto& rd = run_def;
  return rd.flowpath + rd.flowname + "_" + grp.varnames(j) + ".txt";
}

// Whether the file of variable j of group g exists for the current switches.
bool file_made(int g, int j) {
  if (g == kObsFlow && j == 4) return q3d_def.q3dmode;
  if (g == kObsTrans && j <= 3) return sed_def.sedtrans;
  if (g == kObsTrans && j == 4) return sal_def.saltrans;
  if (g == kObsBed) return sed_def.sedtrans;
  return true;
}

void append_text(const std::string& file, const std::string& text) {
  std::ofstream f(file, std::ios::out | std::ios::app);
  if (!f) fatal_stop({"ERROR: Could not open output file: ", file});
  f << text;
  f.close();
  if (!f) fatal_stop({"ERROR: Could not write output file: ", file});
}

// " " + time in 10 columns, then " " + value in 11 columns per cell, 255 values to a line.
template <class ValueAt>
void append_line(const std::string& file, const ObsGroupType& grp, ValueAt value_at) {
  std::string& s = obs_scratch.line;
  s.clear();
  s += ' ';
  s += series_time_field(run_def.timehrs);
  for (int c = 1; c <= grp.ncells; ++c) {
    if (c > 1 && (c - 1) % kPerLine == 0) s += '\n';
    s += ' ';
    s += fmt_ES(value_at(grp.cells(c)), 11, 4);
  }
  s += '\n';
  append_text(file, s);
}

std::string header_text(const ObsGroupType& grp) {
  std::string s = "% time(hrs)";
  for (int c = 1; c <= grp.ncells; ++c) {
    if (c > 1 && (c - 1) % kPerLine == 0) s += "\n% time(hrs)";
    s += fmt_I(grp.ids(c), 10);
  }
  return s + '\n';
}

// Calls take(g, j, file, header) for each series file the run writes: group g's variable j,
// with the header of the group's columns.
template <class Take>
void each_series_file(Take&& take) {
  for (int g = 1; g <= kNumObsGroups; ++g) {
    const auto& grp = out_def.obsgrp(g);
    if (!grp.on) continue;
    const std::string header = header_text(grp);
    for (int j = 1; j <= grp.nvar; ++j)
      if (file_made(g, j)) take(g, j, grp.files(j), header);
  }
}

// The last header of a series file: its last run of lines that begin with "%".
std::string last_header(const std::string& file) {
  std::ifstream in(file);
  std::string line, block;
  bool in_header = false;
  while (std::getline(in, line)) {
    const bool h = !line.empty() && line[0] == '%';
    if (h && !in_header) block.clear();
    if (h) block += line + '\n';
    in_header = h;
  }
  return block;
}

// The computational cell of a cell number given on the cards; stops on a cell that is
// inactive or lies outside the grid.
int active_cell(int g, int id) {
  const auto& idactive = grid_def.idactive;
  const int last = idactive.lbound() + idactive.size() - 1;
  const std::string label = out_def.obsgrp(g).label;
  if (id < 1 || id > last) {
    fatal_stop({"ERROR: Observation cell " + std::to_string(id) + " of " + label +
                    " lies outside the grid (cells 1 to " + std::to_string(last) + ")",
                "       Check the cell list of the card file."});
  }
  const int i = idactive(id);
  if (i == 0) {
    fatal_stop(
        {"ERROR: Observation cell " + std::to_string(id) + " of " + label + " is an inactive cell",
         "       Check the cell list of the card file."});
  }
  return i;
}

// The first multiple of the increment `inc` (s), up to the time `tend` (s; 0 when unknown: the
// first ten thousand multiples), that no step of `dt` s comes within 0.5 s of, so that the
// series has no record for it; 0 when a step meets every multiple. A step of a second or less
// lies within 0.5 s of every time, and an increment of whole steps is met by its own step.
double first_missed_multiple(double inc, double dt, double tend) {
  constexpr double kWithin = 0.5;  // s, as in due()
  constexpr long kMaxMultiples = 10000;
  if (!(inc > 0.0) || !(dt > 2.0 * kWithin)) return 0.0;
  const double steps = std::round(inc / dt);
  if (std::fabs(inc - steps * dt) <= 1e-9 * inc) return 0.0;
  for (long k = 1; k <= kMaxMultiples; ++k) {
    const double t = static_cast<double>(k) * inc;
    if (tend > 0.0 && t > tend) break;
    if (std::fabs(t - std::round(t / dt) * dt) >= kWithin) return t;
  }
  return 0.0;
}

// Warns, naming the increment card, when the time step leaves out multiples of a group's
// increment: the series keeps its rule (a record at the first step within 0.5 s of a multiple)
// and the engineer learns at the set-up that records will be missing.
void increment_check(const ObsGroupType& grp, double dt, double tend) {
  const double missed = first_missed_multiple(grp.increment, dt, tend);
  if (missed <= 0.0) return;
  std::vector<std::string> lines = {fmt::format(
      "WARNING: The increment {:g} s of {} is not a whole number of time steps of {:g} s: a "
      "record is written only at a step within 0.5 s of a multiple of it, and none is at {:g} s",
      grp.increment, grp.inccard.empty() ? grp.label : "card " + grp.inccard, dt, missed)};
  if (!grp.incplace.empty()) lines.push_back(grp.incplace);
  warn(lines);
}

bool due(int g) {
  const double inc = out_def.obsgrp(g).increment;
  if (inc <= 0.0) return false;
  const double t = run_def.timesec;
  const auto m = static_cast<std::int64_t>(std::llround(t / inc));
  if (std::fabs(t - static_cast<double>(m) * inc) >= 0.5) return false;
  auto& lastmult = out_def.obsgrp(g).lastmult;
  if (m <= lastmult) return false;
  lastmult = m;
  return true;
}

}  // namespace

std::vector<std::string> series_output_files() {
  std::vector<std::string> files;
  for (int g = 1; g <= kNumObsGroups; ++g) {
    const auto& grp = out_def.obsgrp(g);
    if (!grp.on) continue;
    for (int j = 1; j <= grp.nvar; ++j)
      if (file_made(g, j)) files.push_back(series_file_name(grp, j));
  }
  return files;
}

void TIMESERIES_INIT() {
  const auto& rd = run_def;
  for (int g = 1; g <= kNumObsGroups; ++g) {
    auto& grp = out_def.obsgrp(g);
    grp.lastmult = kNoneYet;
    if (!grp.on) {
      grp.increment = -1.0f;
      continue;
    }
    grp.increment = std::max(grp.increment, static_cast<float>(rd.dtime0));
    increment_check(grp, rd.dtime0, rd.timeend);
    grp.units.resize(grp.nvar);
    grp.files.resize(grp.nvar);
    for (int j = 1; j <= grp.nvar; ++j) {
      grp.units(j) = 50 + g * j;
      grp.files(j) = series_file_name(grp, j);
    }
    // The cell numbers as given head the columns; the writers use the computational cells.
    if (grp.ids.size() != grp.ncells) {
      grp.ids.resize(grp.ncells);
      for (int c = 1; c <= grp.ncells; ++c) grp.ids(c) = grp.cells(c);
    }
    for (int c = 1; c <= grp.ncells; ++c) grp.cells(c) = active_cell(g, grp.ids(c));
  }
  std::vector<std::string> replaced;
  each_series_file([&](int, int, const std::string& file, const std::string& header) {
    check_not_input_file(file, "the observation cell cards");
    // A cold start replaces the series of an earlier run; a hot start continues it
    // (timeseries_continue, once the start time is known).
    const bool exists = std::filesystem::exists(file);
    if (output_continues() && exists) return;
    if (exists) replaced.push_back(file);
    std::ofstream f(file, std::ios::out | std::ios::trunc);
    if (!f) fatal_stop({"ERROR: Could not open output file: ", file});
    f << header;
    f.close();
    if (!f) fatal_stop({"ERROR: Could not write output file: ", file});
  });
  warn_replaced_outputs(replaced);
  const int n = grid_def.ncellstot;
  obs_scratch.qx.resize(n);
  obs_scratch.qy.resize(n);
}

// A continued series keeps the lines of the times the continued run does not write again,
// under the header of its columns: the header of this run's cells is added only when the
// file's last header names other cells (or the file has none).
void timeseries_continue() {
  const ContinuedTextRule series = {
      .time_of = [](std::string_view l) { return number_field(l, 1, 10); }};
  // Velocity profiles: the time in 9 columns with 3 decimals.
  const ContinuedTextRule profile = {
      .time_of = [](std::string_view l) { return number_field(l, 1, 9); }, .tol = 0.5e-3};
  each_series_file([&](int g, int j, const std::string& file, const std::string& header) {
    cut_continued_text(file, g == kObsFlow && j == 4 ? profile : series);
    if (last_header(file) != header) append_text(file, header);
  });
}

void TIMESERIES_WRITE() {
  const auto& fd = flow_def;
  const int n = grid_def.ncellstot;
  for (int g = 1; g <= kNumObsGroups; ++g) {
    const auto& grp = out_def.obsgrp(g);
    if (!grp.on || !due(g)) continue;
    switch (g) {
      case kObsFlow:
        append_line(grp.files(1), grp, [&](int i) { return fd.u(i); });
        append_line(grp.files(2), grp, [&](int i) { return fd.v(i); });
        append_line(grp.files(3), grp, [&](int i) { return fd.eta(i); });
        if (q3d_def.q3dmode) TIMESERIES_PROFILE_WRITE();
        break;
      case kObsRate: {
        auto& qx = obs_scratch.qx;
        auto& qy = obs_scratch.qy;
        qx.resize(n);
        qy.resize(n);
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= n; ++i) {
          // Over the water the cell holds, not the flow's working depth.
          const float h = water_held(i);
          qx(i) = fd.u(i) * h;
          qy(i) = fd.v(i) * h;
        }
        append_line(grp.files(1), grp, [&](int i) { return qx(i); });
        append_line(grp.files(2), grp, [&](int i) { return qy(i); });
        break;
      }
      case kObsTrans:
        if (sed_def.sedtrans) {
          const auto& sd = sed_def;
          auto& csus = obs_scratch.qx;
          csus.resize(n);
#pragma omp parallel for schedule(static)
          for (int i = 1; i <= n; ++i) {
            csus(i) = sd.fracsus(i) * sd.Ct(i) * static_cast<float>(fd.iwet(i));
          }
          append_line(grp.files(1), grp, [&](int i) { return csus(i); });
          append_line(grp.files(2), grp, [&](int i) { return sd.qtx(i); });
          append_line(grp.files(3), grp, [&](int i) { return sd.qty(i); });
        }
        if (sal_def.saltrans) {
          append_line(grp.files(4), grp, [&](int i) { return sal_def.sal(i); });
        }
        break;
      case kObsBed:
        if (sed_def.sedtrans) {
          for (int k = 1; k <= sed_def.nsed; ++k) {
            append_line(grp.files(1), grp, [&](int i) { return sed_def.pbk(i, k, 1); });
          }
        }
        break;
      default:
        break;
    }
  }
}

void TIMESERIES_PROFILE_WRITE() {
  const auto& grp = out_def.obsgrp(kObsFlow);
  const auto& fd = flow_def;
  auto& q = q3d_def;
  const int nlev = q.nq3dstat;
  Array1<float> params(12), ulev(nlev), vlev(nlev);
  std::string s;
  for (int c = 1; c <= grp.ncells; ++c) {
    const int i = grp.cells(c);
    int kind = 0;
    params.fill(0.0f);
    ulev.fill(0.0f);
    vlev.fill(0.0f);
    if (fd.iwet(i) == 1) Q3D_PROFILE_STATION(i, nlev, q.zq3dstat, kind, params, ulev, vlev);
    s += ' ' + fmt_F(run_def.timehrs, 9, 3) + ' ' + fmt_I(kind, 3);
    const float h = water_held(i);
    for (float v : {h, fd.u(i), fd.v(i), fd.us(i), fd.vs(i)}) s += ' ' + fmt_ES(v, 11, 4);
    for (int k = 1; k <= 12; ++k) s += ' ' + fmt_ES(params(k), 11, 4);
    for (int k = 1; k <= nlev; ++k) {
      s += ' ' + fmt_ES(ulev(k), 11, 4);
      s += ' ' + fmt_ES(vlev(k), 11, 4);
    }
    s += '\n';
  }
  append_text(grp.files(4), s);
}

}  // namespace zor
