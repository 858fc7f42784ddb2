// Hot start: reading an initial-condition or hot-start file into the flow state, and the
// completion of the state it gives.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hotstart_read.h"
#include "output/stat_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

using hot_msg::ff;
using hot_msg::path_line;

namespace {

constexpr double kZeroTime = 1.0e-6;  // h; a start time below it is a start at 0 h
// h; a start time given on the card this close to the file's is the file's time (a card's
// decimal hours and the file's hours from seconds differ in the last bits)
constexpr double kCardTimeTol = 1.0e-6;

const char* const kLevelNames[] = {"Water_Elevation", "Water_Level", "eta"};

// The dataset whose last record gave the start time, for the messages about that time.
std::string time_dataset;

// The start time read from dataset `name`.
void take_time(double time, const std::string& name) {
  run_def.timehrs = time;
  time_dataset = hot_def.initpath + name;
  hot_def.filetime = time;
}

// Whether dataset `name` is linked in the file. A file in which the name cannot even be looked
// up is damaged there, which counts as present.
bool dataset_present(const std::string& name) {
  hid_t fid = -1, st = -1;
  PV_OPEN_FILE(hot_def.initfile, 1, fid, st);
  if (fid < 0 || st < 0) return true;
  bool exists = false;
  const int found = plov::pvDoesObjectExist(fid, (hot_def.initpath + name).c_str(), &exists);
  int cst = 0;
  PV_CLOSE_FILE(fid, cst);
  return found < 0 || exists;
}

// Only a missing dataset takes its start value. One that is there but does not read (damaged
// data or header, another kind of dataset, no record) would silently start the run from a
// state the file does not hold: the run stops instead.
void stop_unless_absent(const std::string& name, const char* kind) {
  if (!dataset_present(name)) return;
  fatal_stop({"",
              fmt::format("ERROR: Unable to read dataset {} of Hot Start File: {}",
                          hot_def.initpath + name, hot_def.initfile),
              fmt::format("  The dataset is there but damaged, or it is not a {} dataset with a "
                          "time step.",
                          kind),
              "  Mend or remove the dataset, or write the file again."});
}

// Reads the last record of scalar dataset `name`; its record count and time go to ntimes and
// time. True when it read, false when the file has no such dataset.
// The values a scalar dataset of the file may hold: the bed's "Depth" those of a grid's depths,
// every other field those of any input dataset.
const ReadRange& hot_dataset_range(const std::string& name) {
  return name == "Depth" ? kGridDepths : kDatasetValues;
}

bool read_scalar(const std::string& name, Array1<float>& values, int& ntimes, double& time) {
  int status = 0;
  DATASET_READ_SCAL_HOT(hot_def.initfile, hot_def.initpath + name, ntimes, values, time, status,
                        hot_dataset_range(name));
  if (status < 0) stop_unless_absent(name, "scalar");
  return status >= 0;
}

bool read_vector(const std::string& name, Array1<float>& u, Array1<float>& v, double& time) {
  int status = 0, ntimes = 0;
  DATASET_READ_VEC_HOT(hot_def.initfile, hot_def.initpath + name, ntimes, u, v, time, status);
  if (status < 0) stop_unless_absent(name, "vector");
  return status >= 0;
}

// The time (h) of the last record of dataset `name` of the open file: 1 when read, 0 when the
// file has no such dataset, -1 when its times cannot be read.
int last_record_time(hid_t fid, const std::string& name, double& time) {
  const std::string path = hot_def.initpath + name;
  bool exists = false;
  if (plov::pvDoesObjectExist(fid, path.c_str(), &exists) < 0) return -1;
  if (!exists) return 0;
  hid_t gid = -1, gst = -1;
  PV_OPEN_GROUP(fid, path, gid, gst);
  if (gid < 0 || gst < 0) return -1;
  int n = 0, st = 0, found = -1;
  PV_GET_DATASET_NUM_TIMES(gid, n, st);
  if (st >= 0 && n > 0) {
    std::vector<double> times(static_cast<std::size_t>(n));
    PV_READ_DATASET_TIMES(gid, n, times, st);
    if (st >= 0) {
      time = times.back();
      found = 1;
    }
  }
  PV_CLOSE_GROUP(gid, st);
  return found;
}

// The time (h) at which the file starts the run, from the times alone of the datasets the
// reading takes it from: the velocity's, else the water level's or pressure's, else the run's
// own start. Empty when the file or one of those datasets cannot be read.
std::optional<double> file_start_time() {
  const std::string& file = hot_def.initfile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  hid_t fid = -1, fst = -1;
  PV_OPEN_FILE(file, 1, fid, fst);
  register_input_file(file);
  if (fid < 0 || fst < 0) return std::nullopt;
  double start = run_def.timehrs;
  bool readable = true;
  // 1 when the dataset gave its time, 0 when absent, -1 when not readable.
  auto take = [&](const char* name) {
    double t = 0.0;
    const int found = last_record_time(fid, name, t);
    if (found < 0) readable = false;
    if (found > 0) start = t;
    return found;
  };
  bool level = false;
  for (const char* name : kLevelNames)
    if (take(name) != 0) {
      level = true;
      break;
    }
  if (!level) take("Water_Pressure");
  if (take("Current_Velocity") == 0) {
    double tu = 0.0;
    const int u = last_record_time(fid, "u", tu);
    if (u < 0) readable = false;
    if (u > 0) take("v");
  }
  int st = 0;
  PV_CLOSE_FILE(fid, st);
  if (!readable) return std::nullopt;
  return start;
}

// The file must be a PLOV file: anything else would only show as missing datasets and start
// the run from rest without a word.
void check_plov_file(const std::string& file) {
  hid_t fid = -1, st = 0;
  PV_OPEN_FILE(file, 1, fid, st);
  if (fid < 0 || st < 0)
    fatal_stop({"", "ERROR: Hot Start File is not a readable PLOV file: " + file});
  int cst = 0;
  PV_CLOSE_FILE(fid, cst);
}

// Water level, else water pressure, else a level of zero. A null value (-999) of a level or
// pressure written by the model's output marks a dry cell: its water stands on the bed, not
// 999 m below the datum.
void read_water_level() {
  auto& f = flow_def;
  const auto& zb = grid_def.zb;
  const int nt = grid_def.ncellstot;
  for (const char* name : kLevelNames) {
    int ntimes = 0;
    double time = 0.0;
    if (!read_scalar(name, f.eta, ntimes, time)) continue;
    report({path_line("  Read water level: ", hot_def.initpath + name)});
    for (int i = 1; i <= nt; ++i) {
      if (f.eta(i) == kNullValue) f.eta(i) = zb(i);
      f.p(i) = kGrav * f.eta(i);
    }
    take_time(time, name);
    if (ntimes > 1)
      report({path_line("  Found multiple time steps in: ", hot_def.initfile),
              ff("  Using last time step.")});
    return;
  }
  int ntimes = 0;
  double time = 0.0;
  if (read_scalar("Water_Pressure", f.p, ntimes, time)) {
    report({path_line("  Read water pressure: ", hot_def.initpath + "Water_Pressure"),
            ff("  -Water level calculated from water pressure")});
    for (int i = 1; i <= nt; ++i) {
      if (f.p(i) == kNullValue) {
        f.eta(i) = zb(i);
        f.p(i) = kGrav * zb(i);
      } else {
        f.eta(i) = level_of(f.p(i));
      }
    }
    take_time(time, "Water_Pressure");
    return;
  }
  report({ff("WARNING: Unable to find initial water level/pressure"),
          ff("    Use one of the following paths and names:"), ff("      \"Datasets/Water_Level\""),
          ff("      \"Datasets/Water_Elevation\""), ff("      \"Datasets/Water_Pressure\""),
          ff("    Setting water level to zero.")});
  // Land above the datum starts dry on its bed, as at a cold start, and is not counted among
  // the levels read below their bed.
  for (int i = 1; i <= nt; ++i) {
    f.eta(i) = std::max(0.0f, zb(i));
    f.p(i) = kGrav * f.eta(i);
  }
}

// Current velocity as a vector, else as the two scalars u and v: a velocity needs both
// components, and one found without the other is named in the warning.
void read_velocity() {
  auto& f = flow_def;
  double time = 0.0;
  std::string path = hot_def.initpath + "Current_Velocity";
  bool ok = read_vector("Current_Velocity", f.u, f.v, time);
  std::string lone;  // the one component found without the other
  if (!ok) {
    int ntimes = 0;
    double tu = 0.0;
    const bool oku = read_scalar("u", f.u, ntimes, tu);
    const bool okv = read_scalar("v", f.v, ntimes, time);
    ok = oku && okv;
    path = hot_def.initpath + "v";
    if (oku != okv)
      lone = fmt::format("    Found \"Datasets/{}\" without \"Datasets/{}\"", oku ? "u" : "v",
                         oku ? "v" : "u");
  }
  if (ok) {
    report({path_line("  Read current velocity level: ", path)});
    take_time(time, path.substr(hot_def.initpath.size()));
    return;
  }
  // An initial condition of levels alone (the file the grid maker writes) starts the water at
  // rest at 0 h: that is what it holds, said in one line. A file that starts the run later
  // continues one, and the velocities it lacks are warned about.
  const double start = hot_def.inittime >= 0.0 ? hot_def.inittime : run_def.timehrs;
  if (lone.empty() && std::isfinite(start) && start < kZeroTime) {
    report({ff("  No current velocities in the file: the water starts at rest")});
    f.u.fill(0.0f);
    f.v.fill(0.0f);
    return;
  }
  std::vector<std::string> lines = {ff("WARNING: Unable to find current velocities")};
  if (!lone.empty()) lines.push_back(ff(lone));
  for (const char* l :
       {"    Use one of the following paths and names:", "      \"Datasets/Current_Velocity\"",
        "      \"Datasets/u\"", "      \"Datasets/v\"", "   Setting current velocities to zero."})
    lines.push_back(ff(l));
  report(lines);
  f.u.fill(0.0f);
  f.v.fill(0.0f);
}

// Start values of the boundaries that ramp from a level (and velocities): the ramp blends from
// the loaded state, not from the cold start's level, to the forced values.
void set_boundary_start_values() {
  const auto& f = flow_def;
  bnd_each_string(bnd_def, [&](auto& b, const bnd_str_type&) {
    if constexpr (requires { b.eta0; }) {
      if (b.eta0.size() != b.ncells) b.eta0.resize(b.ncells);
      for (int k = 1; k <= b.ncells; ++k) b.eta0(k) = f.eta(b.cells(k));
    }
    if constexpr (requires { b.ubc0; }) {
      if (b.ubc0.size() != b.ncells) b.ubc0.resize(b.ncells);
      if (b.vbc0.size() != b.ncells) b.vbc0.resize(b.ncells);
      for (int k = 1; k <= b.ncells; ++k) {
        b.ubc0(k) = f.u(b.cells(k));
        b.vbc0(k) = f.v(b.cells(k));
      }
    }
  });
}

// The salinity read is also the previous time level(s): the first step's storage term and a
// repeated step start from it, not from the initial condition it replaces. A file without
// salinity keeps the initial salinity of the salinity cards (WATER_SALINITY or
// SALINITY_IC_DATASET), set up before the file is read: fresh water in its place would be a
// silent wrong start for a run that asked for salt water.
void read_salinity() {
  auto& sl = sal_def;
  auto& sal = sl.sal;
  if (hot_read_scalar("Salinity", sal)) {
    report({path_line("  Read salinity concentrations: ", hot_def.initpath + "Salinity")});
  } else {
    report({ff("WARNING: Unable to find initial salinity concentrations"),
            ff("   Keeping the initial salinity of the salinity cards")});
  }
  if (sl.sal1.size() == sal.size()) sl.sal1 = sal;
  if (sl.sal2.size() == sal.size()) sl.sal2 = sal;
}

// The output times in the water-level output file (output group 1) of an earlier run; empty
// when there is none. The file and its groups are opened read-only and closed again on every
// path. The times are kept in double precision: the continued run's clock is compared with
// them, and a rounded time could let the run write its start time a second time.
std::vector<double> written_output_times() {
  const std::string& file = out_def.outgrp(1).file;
  std::error_code ec;
  hid_t fid = -1, fst = -1;
  if (!file.empty() && std::filesystem::exists(file, ec)) PV_OPEN_FILE(file, 1, fid, fst);
  if (fid < 0 || fst < 0) {
    report({"   Solution file is missing.", "   -Will create new solution file."});
    return {};
  }
  std::vector<double> written;
  int st = 0;
  for (const char* group : {"/Water_Elevation", "/Current_Velocity"}) {
    hid_t gid = -1, gst = -1;
    PV_OPEN_GROUP(fid, std::string(trim_trailing(out_def.simlabel)) + group, gid, gst);
    if (gid < 0 || gst < 0) continue;
    int n = 0;
    PV_GET_DATASET_NUM_TIMES(gid, n, st);
    if (st >= 0 && n > 0) {
      std::vector<double> times(static_cast<std::size_t>(n));
      PV_READ_DATASET_TIMES(gid, n, times, st);
      if (st >= 0) written = std::move(times);
    }
    PV_CLOSE_GROUP(gid, st);
    break;
  }
  PV_CLOSE_FILE(fid, st);
  return written;
}

// The last of the output times `written` that the run continued from `start` (h) keeps: the
// last one up to the start. Records of later times were written by the earlier run after its
// hot-start file (it was stopped or killed later); the continued run cuts them from its files
// and writes them itself. -1 when none is kept.
double last_kept_output_time(const std::vector<double>& written, double start) {
  double last = -1.0;
  for (const double t : written)
    if (t <= start + kPlovStepTimeTol) last = std::max(last, t);
  return last;
}

// A run without sediment continued from the file of a run with sediment: the bed that run
// moved (its "Depth" dataset, minus the bed elevation) is the bed the stored levels and depths
// stand on, so it replaces the grid's. A file without the dataset leaves the grid's bed.
void read_moved_bed() {
  if (hot_def.otherbed) return;  // the file's bed is not this run's: the run keeps its own
  auto& zb = grid_def.zb;
  const int n = zb.size();
  Array1<float> depth(n);
  for (int i = 1; i <= n; ++i) depth(i) = -zb(i);
  if (!hot_read_scalar("Depth", depth)) return;
  report({path_line("  Read the bed moved by the earlier run: ", hot_def.initpath + "Depth")});
  for (int i = 1; i <= n; ++i) zb(i) = -depth(i);
}

// The card's start time is the run's: a step the file saved at another time does not continue
// it, and the run starts from the file's datasets at the card's time.
void note_card_time() {
  auto& hd = hot_def;
  if (hd.stepunused.empty() && hd.inittime >= 0.0 && std::isfinite(hd.filetime) &&
      std::fabs(hd.inittime - hd.filetime) > kCardTimeTol)
    hd.stepunused =
        fmt::format("it was written at {:g} h, and INITIAL_CONDITION_TIME starts the run at {:g} h",
                    hd.filetime, hd.inittime);
}

// Start time: the card's time when given; else the time of the datasets read. A run that
// starts at 0 h continues nothing: it runs from 0 h whatever an earlier run in the folder
// wrote, and its output files were made anew when the outputs were set up (a re-run gives the
// first run's results, and a changed card takes effect). A run that starts later continues the
// output files: they keep the records up to its start, and it writes those after the last one
// kept.
void set_start_time() {
  auto& hd = hot_def;
  auto& r = run_def;
  const std::vector<double> written = written_output_times();
  if (hd.inittime >= 0.0) {
    r.timehrs = hd.inittime;
  } else if (!std::isfinite(r.timehrs)) {
    fatal_stop({"",
                fmt::format("ERROR: The time {} h of dataset {} of the Initial Conditions File "
                            "is not a time: {}",
                            r.timehrs, time_dataset, hd.initfile),
                "  Give the start time with the INITIAL_CONDITION_TIME card, or write the "
                "file's datasets again at a time of 0 h or later."});
  }
  hd.freshstart = r.timehrs < kZeroTime;
  if (hd.freshstart) {
    // The run starts at 0 h, as the warning says: a time before it would only make the run
    // longer than its cards ask (a file at -5e8 h, steps past any count), and the output times
    // are hours from 0 h.
    hd.hottime = -1.0;
    // A file at 0 h without INITIAL_CONDITION_TIME starts the run at its own time: nothing is
    // set to zero, and the start time is reported below.
    if (r.timehrs != 0.0)
      report({ff("WARNING: Time set to zero in Initial Conditions File."),
              ff(fmt::format("  The file's time {} h (dataset {}) lies before 0 h; the run starts",
                             r.timehrs, time_dataset)),
              ff("  at 0 h. Use the INITIAL_CONDITION_TIME card to set the starting time or"),
              ff("  change the times in the Initial Condition File and restart.")});
    else if (hd.inittime >= 0.0 && hd.filetime != 0.0)
      report({ff("WARNING: Time set to zero in Initial Conditions File."),
              ff("  Use the INITIAL_CONDITION_TIME card to set the starting time or"),
              ff("  change the times in the Initial Condition File and restart.")});
    r.timehrs = 0.0;
  }
  r.timestart = r.timesec = 3600.0 * r.timehrs;
  hd.hotstarttime = r.timehrs;
  if (!hd.freshstart) hd.hottime = last_kept_output_time(written, r.timehrs);
  if (hd.inittime < 0.0) {
    const auto warn = hotstart_time_after_start(r.timehrs);
    if (!warn.empty()) report(warn);
  }
  report({fmt::format("   Hot Start Time:   {:10.3f} hours", r.timehrs),
          fmt::format("   Last Output Time: {:10.3f} hours", hd.hottime),
          ff("*** Hot Start Initialization Complete ***")});
}

}  // namespace

bool hotstart_starts_at_zero() {
  const auto& hd = hot_def;
  if (hd.coldstart) return false;
  if (hd.inittime >= 0.0) return hd.inittime < kZeroTime;
  const auto start = file_start_time();
  return start && *start < kZeroTime;
}

bool hot_read_scalar(const std::string& name, Array1<float>& values) {
  int ntimes = 0;
  double time = 0.0;
  return read_scalar(name, values, ntimes, time);
}

// The file is read where it lies, read-only: no copy is made, no shell is run and no other
// file is created or deleted.
void HOTSTART_READ() {
  const auto& hd = hot_def;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hd.initfile, ec)) {
    fatal_stop({"", fmt::format("ERROR: Unable to find Hot Start File: {:<50}", hd.initfile)});
  }
  check_plov_file(hd.initfile);
  restart_group_check_grid();
  report({"", ff("*** Reading Hot Start File ***")});
  read_water_level();
  read_velocity();
  note_card_time();
  // A restart group that continues the written step holds the cells' own levels and velocities;
  // on a mesh the datasets hold them interpolated to the nodes, and their means over a cell's
  // nodes are not its state (a dry cell on a bank takes the level of the water below it). The
  // start state is completed from the group's values.
  restart_group_start_state();
  set_boundary_start_values();
  if (sed_def.sedtrans)
    hotstart_read_sediment();
  else
    read_moved_bed();
  levels_read_onto_bed(hd.initfile);
  if (sal_def.saltrans) read_salinity();
  set_start_time();
  release_input_file(hd.initfile);  // a hot start continues its own output files
}

// Makes a loaded state consistent: stored statistics back inside their window, wet and dry
// cells for the loaded levels, no flow in dry cells, boundary ghosts carrying their cells'
// state, and the previous time level equal to the current one.
void INITCOND_FINISH() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  const int nt = g.ncellstot;

  // Statistics: a hot-start file that carries their state brings them back exactly (restart
  // group, restored after this completion). Without it, a restart inside the global window
  // reads back the statistics stored so far, and windows the earlier run closed stay closed.
  // A start at 0 h from an initial-condition file begins them anew.
  if (!hot_def.freshstart && !restart_group_holds_statistics(hot_def.initfile)) {
    const auto& sw = stat_def.global;
    if (sw.on && sw.tstart <= run_def.timesec && run_def.timesec <= sw.tend) STAT_READ();
    stat_close_past_windows();
  }

  FLOW_WETDRY();

  for (int i = 1; i <= nt; ++i)
    if (f.iwet(i) == 0) {
      f.u(i) = 0.0f;
      f.v(i) = 0.0f;
    }

  // Ghost cells across the open faces take their boundary cell's state; both carry the depth
  // of the loaded level, at least the drying depth.
  const auto& b = bnd_def;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int k = 1; k <= str.ncells; ++k) {
      const int c = str.cells(k);
      const int gh = g.cell2cell(c, str.faces(k));
      f.u(gh) = f.u(c);
      f.v(gh) = f.v(c);
      f.p(gh) = f.p(c);
      const float d = std::max(hmin, depth_of(f.p(c), g.zb(c)));
      f.h(c) = d;
      f.h(gh) = d;
    }
  }

  // The file holds one time level: it is the level one back and, with the three-level scheme,
  // the level two back too, so that no level of the cold start's state survives the start.
  // It holds no face fluxes: the next step has none that ended a step before it.
  f.nfluxlevels = 0;
  const bool three =
      f.u2.size() >= nt && f.v2.size() >= nt && f.p2.size() >= nt && f.h2.size() >= nt;
  for (int i = 1; i <= nt; ++i) {
    f.u1(i) = f.u(i);
    f.v1(i) = f.v(i);
    f.h1(i) = f.h(i);
    f.p1(i) = f.p(i);
    if (three) {
      f.u2(i) = f.u(i);
      f.v2(i) = f.v(i);
      f.h2(i) = f.h(i);
      f.p2(i) = f.p(i);
    }
    f.iwet1(i) = f.iwet(i);
    f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
    f.eta(i) = f.iwet(i) == 1 ? level_of(f.p(i)) : kNullValue;
  }
}

// The capacities of the start state and the totals over the classes, which the outputs of the
// start time write with the concentrations the run starts from. Each class's capacity is its
// capacity concentration weighted by its share of the mixing layer: the hiding and exposure
// factors and the capacities of the chosen formulas first, on the bed shear stress of the
// completed start state (the friction is evaluated before this call). Where the file held no
// concentrations every class starts at its capacity, now and at the earlier levels. A restart
// group that brought back the written step's capacities leaves everything as it restored it.
void start_concentrations_and_capacities() {
  auto& s = sed_def;
  if (!s.sedtrans || hot_def.capacrestored) return;
  sed_hiding_exposure();
  sed_transport_capacity();
  const int n = std::min({s.CtstarP.size(1), s.Ctkstar.size(1), s.pbk.size(1)});
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= s.nsed; ++j) s.Ctkstar(i, j) = s.CtstarP(i, j) * s.pbk(i, j, 1);
  if (hot_def.concequil) {
    const int nc = std::min({n, s.Ctk.size(1), s.Ctk1.size(1)});
    for (int i = 1; i <= nc; ++i)
      for (int j = 1; j <= s.nsed; ++j) {
        s.Ctk(i, j) = s.Ctkstar(i, j);
        s.Ctk1(i, j) = s.Ctk(i, j);
      }
    set_concentration_two_back();
  }
  sed_total_concentrations();
}

}  // namespace zor
