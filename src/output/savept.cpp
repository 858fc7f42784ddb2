// Save points: named points at which the hydrodynamic, sediment, salinity and wave quantities
// are recorded in text files, one file per variable (".sp") with a self-describing header and
// one line per output time, and an index file (".spx") that lists the variable files.
//
// A group writes once per multiple of its interval, at the first step whose model time lies
// within 0.5 s of that multiple (on either side). Vectors are written in the global frame.
#include "output/savept.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxValuesPerLine = 255;
constexpr double kTimeTolerance = 0.5;  // s

enum SaveptGroup : int { kHydro = 1, kSediment = 2, kSalinity = 3, kWaves = 4 };

const char* const kGroupWords[] = {"", "hydrodynamic", "sediment", "salinity", "wave"};

// Derived fields of the groups: the output module's scratch (size_output_scratch).
SaveptScratch& savept_scratch = out_def.saveptscratch;

std::function<std::tm()> clock_fn;

std::tm local_now() {
  if (clock_fn) return clock_fn();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string key(const char* k) { return fmt::format("{:<20}", k); }

std::string run_base_name() { return run_def.flowpath + run_def.flowname; }

std::ofstream open_savept_or_stop(const std::string& file, std::ios::openmode mode) {
  std::ofstream out(file, mode);
  if (!out) fatal_stop({"ERROR: Could not open the save-point file " + file});
  return out;
}

void close_savept_or_stop(std::ofstream& out, const std::string& file) {
  out.close();
  if (out.fail()) fatal_stop({"ERROR: Could not write the save-point file " + file});
}

void create_variable_file(int g, int j) {
  auto& grp = out_def.saveptgrp(g);
  const std::string& file = grp.files(j);
  auto out = open_savept_or_stop(file, std::ios::out | std::ios::trunc);
  SAVEPT_HEADER(out, grp.npts, g, j);
  close_savept_or_stop(out, file);
}

// Writes the index file anew; with create, also the variable files of the groups that are on.
void write_index(const std::string& index, bool create) {
  auto& od = out_def;
  auto idx = open_savept_or_stop(index, std::ios::out | std::ios::trunc);
  idx << "ZOR_FLOW_SAVE_PTS_FILENAMES\n"
      << key("SAVE_POINT_LABEL") << '"' << trimmed(od.saveptlabel) << "\"\n";
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    const auto& grp = od.saveptgrp(g);
    if (!grp.on) continue;
    for (int j = 1; j <= grp.nvar; ++j) {
      idx << fmt::format("{:<200}", grp.files(j)) << '\n';
      if (create) create_variable_file(g, j);
    }
  }
  close_savept_or_stop(idx, index);
}

// Nearest computational cell to (px, py); of equally near cells the lowest number. Distances
// are taken in double precision from no bound at all, so a point however far from the grid
// still finds a cell (a float square of 1e11 m overflows, and a starting bound leaves none).
int nearest_cell(double px, double py, double& dist) {
  const auto& gd = grid_def;
  const bool mesh = gd.is_mesh();
  const auto& cx = mesh ? gd.x : gd.xglobal;
  const auto& cy = mesh ? gd.y : gd.yglobal;
  double best = std::numeric_limits<double>::infinity();
  int cell = 0;
  for (int i = 1; i <= gd.ncells; ++i) {
    const double d = std::hypot(static_cast<double>(cx(i)) - px, static_cast<double>(cy(i)) - py);
    if (d < best) {
      best = d;
      cell = i;
    }
  }
  dist = best;
  return cell;
}

// Whether (px, py), in global coordinates, lies outside the bounding box of the grid: on a
// mesh the box of its nodes; on Cartesian and telescoping grids the box of the cells in the
// grid frame, the point being brought into that frame relative to the centre of cell `near`
// (small offsets keep single-precision centres accurate far from the origin). A grid without
// cell sizes or nodes is not judged.
bool outside_grid(double px, double py, int near) {
  const auto& gd = grid_def;
  if (near < 1) return true;
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  double lx = px, ly = py;
  if (gd.is_mesh()) {
    const bool dbl = gd.xnoded.size() >= gd.nnodes && gd.ynoded.size() >= gd.nnodes;
    if (gd.nnodes < 1 || (!dbl && gd.xnode.size() < gd.nnodes)) return false;
    for (int n = 1; n <= gd.nnodes; ++n) {
      const double x = dbl ? gd.xnoded(n) : gd.xnode(n), y = dbl ? gd.ynoded(n) : gd.ynode(n);
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  } else {
    if (gd.dx.size() < gd.ncells || gd.dy.size() < gd.ncells) return false;
    for (int i = 1; i <= gd.ncells; ++i) {
      x0 = std::min(x0, gd.x(i) - 0.5 * gd.dx(i)), x1 = std::max(x1, gd.x(i) + 0.5 * gd.dx(i));
      y0 = std::min(y0, gd.y(i) - 0.5 * gd.dy(i)), y1 = std::max(y1, gd.y(i) + 0.5 * gd.dy(i));
    }
    const double a = static_cast<double>(gd.gridangle) * kPiD / 180.0;
    const double ox = px - gd.xglobal(near), oy = py - gd.yglobal(near);
    lx = gd.x(near) + std::cos(a) * ox + std::sin(a) * oy;
    ly = gd.y(near) - std::sin(a) * ox + std::cos(a) * oy;
  }
  const double tol = 1.0e-3 + 1.0e-6 * std::max(x1 - x0, y1 - y0);
  return !(lx >= x0 - tol && lx <= x1 + tol && ly >= y0 - tol && ly <= y1 + tol);
}

// True when group g writes now: the model time lies within 0.5 s of a multiple of its
// interval not yet written.
bool group_due(SaveptGroupType& grp) {
  if (!grp.on || grp.nvar < 1 || grp.interval <= 0.0f) return false;
  const double period = 3600.0 * static_cast<double>(grp.interval);
  const double t = run_def.timesec;
  const auto k = static_cast<long long>(std::llround(t / period));
  if (std::fabs(t - static_cast<double>(k) * period) >= kTimeTolerance) return false;
  if (k <= grp.lastout) return false;
  grp.lastout = k;
  return true;
}

// Rotates (x, y) from the grid frame into the global frame over all cells.
void rotate(const Array1<float>& x, const Array1<float>& y, Array1<float>& gx, Array1<float>& gy,
            float c, float s) {
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    gx(i) = c * x(i) - s * y(i);
    gy(i) = s * x(i) + c * y(i);
  }
}

// Appends one data line (the values at the point cells) to variable j of group g.
void append_line(int g, int j, const Array1<float>& a, const Array1<float>* b) {
  const auto& grp = out_def.saveptgrp(g);
  const std::string& file = grp.files(j);
  auto out = open_savept_or_stop(file, std::ios::out | std::ios::app);
  std::string line = " " + fmt_F(run_def.timehrs, 10, 4);
  int count = 0;
  auto put = [&](float v) {
    if (count == kMaxValuesPerLine) {
      out << line << '\n';
      line.clear();
      count = 0;
    }
    line += ' ';
    line += fmt_ES(v, 11, 4);
    ++count;
  };
  for (int l = 1; l <= grp.npts; ++l) {
    const int c = grp.ids(l);
    put(a(c));
    if (b != nullptr) put((*b)(c));
  }
  out << line << '\n';
  close_savept_or_stop(out, file);
}

}  // namespace

void savept_set_clock(std::function<std::tm()> clock) { clock_fn = std::move(clock); }

void SAVEPT_HEADER(std::ostream& out, int npts, int g, int j) {
  const auto& grp = out_def.saveptgrp(g);
  const auto& r = run_def;
  const std::tm now = local_now();
  out << key("SAVE_POINT_OUTPUT") << trimmed(grp.varnames(j)) << '\n';
  out << key("REFERENCE_TIME")
      << fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:00 UTC", r.iyrstart, r.imostart,
                     r.idaystart, r.ihrstart, r.iminstart)
      << '\n';
  out << key("SAVE_POINT_LABEL") << '"' << trimmed(out_def.saveptlabel) << "\"\n";
  out << key("CREATION_DATE")
      << fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}", now.tm_year + 1900, now.tm_mon + 1,
                     now.tm_mday, now.tm_hour, now.tm_min)
      << '\n';
  out << "ZOR_VERSION" << std::string(8, ' ') << fmt_F(r.version, 5, 2) << '.'
      << fmt::format("{:02d}", r.revision) << '\n';
  out << key("HORIZ_PROJECTION") << trimmed(grid_def.hprojstr) << '\n';
  out << key("VERT_DATUM") << trimmed(grid_def.vprojstr) << '\n';
  out << key("TIME_UNITS") << "hrs\n";
  out << key("OUTPUT_UNITS") << fmt::format("{:<10}", grp.varunits(j)) << '\n';
  out << key("NUMBER_POINTS") << npts << '\n';
  out << " \nNAME_BEGIN\n";
  for (int l = 1; l <= npts; ++l) out << "  " << trimmed(grp.ptnames(l)) << '\n';
  out << "NAME_END\n \nXY_BEGIN\n";
  for (int l = 1; l <= npts; ++l)
    out << "  " << fmt_F(grp.x(l), 12, 4) << ' ' << fmt_F(grp.y(l), 12, 4) << '\n';
  out << "XY_END\n \n";
  if (grp.vartypes(j) == 1) out << "SCALAR_TS_BEGIN\n";
  if (grp.vartypes(j) == 2) out << "VECTOR_TS_BEGIN    !Global space\n";
}

namespace {

std::string savept_index_file() { return run_base_name() + ".spx"; }

std::string savept_variable_file(const SaveptGroupType& grp, int j) {
  return run_base_name() + "_" + trimmed(grp.varnames(j)) + ".sp";
}

}  // namespace

std::vector<std::string> savept_output_files() {
  std::vector<std::string> files = {savept_index_file()};
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    const auto& grp = out_def.saveptgrp(g);
    for (int j = 1; j <= grp.nvar; ++j) files.push_back(savept_variable_file(grp, j));
  }
  return files;
}

void SAVEPT_INIT() {
  auto& od = out_def;
  const std::string index = savept_index_file();
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    auto& grp = od.saveptgrp(g);
    grp.units.resize(grp.nvar);
    grp.files.resize(grp.nvar);
    for (int j = 1; j <= grp.nvar; ++j) {
      grp.units(j) = 50 + j * g;
      grp.files(j) = savept_variable_file(grp, j);
    }
    if (!grp.on) grp.interval = -1.0f;
    grp.lastout = -1;
  }
  if (!sed_def.sedtrans) od.saveptgrp(kSediment).on = false;
  if (!sal_def.saltrans) od.saveptgrp(kSalinity).on = false;
  if (!flow_grid_waves()) od.saveptgrp(kWaves).on = false;
  // A group with points but no positive interval would never find its output times.
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    auto& grp = od.saveptgrp(g);
    if (grp.on && grp.npts >= 1 && grp.interval <= 0.0f) {
      warn({fmt::format("WARNING: The {} save points have no positive output interval ({} h);",
                        kGroupWords[g], grp.interval),
            "         no save-point lines are written for them"});
      grp.on = false;
    }
  }

  if (!output_continues()) {
    std::vector<std::string> replaced;
    for (int g = 1; g <= kNumSaveptGroups; ++g) {
      const auto& grp = od.saveptgrp(g);
      for (int j = 1; j <= grp.nvar; ++j) {
        std::error_code ec;
        if (fs::remove(grp.files(j), ec)) replaced.push_back(grp.files(j));
      }
    }
    if (fs::exists(index)) replaced.push_back(index);
    warn_replaced_outputs(replaced);
    write_index(index, true);
  } else {
    // A hot start continues the files of the earlier run; a missing one gets its header, and
    // a missing index file (a start from an initial-condition file) is made.
    if (!fs::exists(index)) write_index(index, false);
    for (int g = 1; g <= kNumSaveptGroups; ++g) {
      const auto& grp = od.saveptgrp(g);
      if (!grp.on) continue;
      for (int j = 1; j <= grp.nvar; ++j)
        if (!fs::exists(grp.files(j))) create_variable_file(g, j);
    }
  }

  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    auto& grp = od.saveptgrp(g);
    if (!grp.on) continue;
    for (int l = 1; l <= grp.npts; ++l) {
      double dist = 0.0;
      const int d = nearest_cell(grp.x(l), grp.y(l), dist);
      if (d < 1)
        fatal_stop({"ERROR: Save point " + trimmed(grp.ptnames(l)) +
                    " cannot be tied to a cell: the grid has no computational cells"});
      if (outside_grid(grp.x(l), grp.y(l), d))
        warn({fmt::format("WARNING: Save point {} at x = {:.4f}, y = {:.4f} lies outside the "
                          "grid's extent",
                          trimmed(grp.ptnames(l)), grp.x(l), grp.y(l)),
              fmt::format("         Its values are taken from the nearest cell, {}, {:.1f} m away",
                          d, dist)});
      // The card gives the cell number of the grid file, inactive cells counted; the nearest
      // computational cell is compared by its grid-file number.
      const int e = grp.ids(l);
      const auto& idfull = grid_def.idfull;
      const int dfull = idfull.size() > 0 && d <= idfull.ubound() ? idfull(d) : d;
      if (e >= 1 && e != dfull) {
        con_line(" WARNING: Specified cell ID for Save Point " + trimmed(grp.ptnames(l)) +
                 " may be incorrect");
        con_line(" Specified Cell ID: " + fmt_I(e, 12));
        con_line(" Calculated Cell ID: " + fmt_I(dfull, 12));
      }
      grp.ids(l) = d;
    }
  }
}

// A continued file keeps the lines of the times the continued run does not write again; the
// start time is among them (SAVEPT_WRITE leaves it to the earlier run).
void savept_continue() {
  const ContinuedTextRule rule = {
      .time_of = [](std::string_view l) { return number_field(l, 1, 10); }, .at_start = false};
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    const auto& grp = out_def.saveptgrp(g);
    if (!grp.on) continue;
    for (int j = 1; j <= grp.nvar; ++j) cut_continued_text(grp.files(j), rule);
  }
}

void SAVEPT_WRITE() {
  auto& od = out_def;
  const auto& r = run_def;
  // The start of a hot-started run was written by the run before.
  if (output_continues() && std::fabs(r.timesec - 3600.0 * hot_def.hotstarttime) < kTimeTolerance)
    return;
  bool due[kNumSaveptGroups + 1] = {};
  bool any = false;
  for (int g = 1; g <= kNumSaveptGroups; ++g) {
    due[g] = group_due(od.saveptgrp(g));
    any = any || due[g];
  }
  if (!any) return;

  const int n = grid_def.ncellstot;
  savept_scratch.size_to(n);
  const float a = grid_def.gridangle * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  const auto& f = flow_def;

  if (due[kHydro]) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const float lx = f.u(i) - f.us(i), ly = f.v(i) - f.vs(i);
      savept_scratch.ux(i) = c * lx - s * ly;
      savept_scratch.uy(i) = s * lx + c * ly;
      // Over the water the cell holds, not the flow's working depth.
      const float h = water_held(i);
      savept_scratch.qx(i) = h * savept_scratch.ux(i);
      savept_scratch.qy(i) = h * savept_scratch.uy(i);
    }
    append_line(kHydro, 1, f.eta, nullptr);
    append_line(kHydro, 2, savept_scratch.ux, &savept_scratch.uy);
    append_line(kHydro, 3, savept_scratch.qx, &savept_scratch.qy);
  }
  if (due[kSediment] && sed_def.sedtrans) {
    const auto& sd = sed_def;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) savept_scratch.conc(i) = sd.fracsus(i) * sd.Ct(i) * f.iwet(i);
    rotate(sd.qtx, sd.qty, savept_scratch.tx, savept_scratch.ty, c, s);
    append_line(kSediment, 1, savept_scratch.conc, nullptr);
    append_line(kSediment, 2, savept_scratch.tx, &savept_scratch.ty);
  }
  if (due[kSalinity] && sal_def.saltrans) append_line(kSalinity, 1, sal_def.sal, nullptr);
  if (due[kWaves] && flow_grid_waves()) {
    const auto& w = steer_def;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) {
      const float lx = w.Whgt(i) * w.wunitx(i), ly = w.Whgt(i) * w.wunity(i);
      savept_scratch.hx(i) = c * lx - s * ly;
      savept_scratch.hy(i) = s * lx + c * ly;
    }
    append_line(kWaves, 1, w.Whgt, nullptr);
    append_line(kWaves, 2, w.Wper, nullptr);
    append_line(kWaves, 3, savept_scratch.hx, &savept_scratch.hy);
    append_line(kWaves, 4, w.Wdiss, nullptr);
  }
}

}  // namespace zor
