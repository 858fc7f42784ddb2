// Cold or hot start: the initial-condition cards, the reading of an initial-condition or
// hot-start file into the flow state, and the completion of the state it gives.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "plov/plov_binding.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr float kGrav = 9.81f;
constexpr float kNull = -999.0f;  // value of dry and inactive cells in model output

// A free-format line: the text after one blank.
std::string ff(const std::string& text) { return " " + text; }

// " text" and a name in a field of at least 50 characters. Longer names are printed whole:
// a message names its file in full.
std::string path_line(const std::string& text, const std::string& name) {
  return fmt::format(" {}{:<50}", text, name);
}

}  // namespace

namespace {

// Reads the last record of scalar dataset `name` of the initial-condition file; its record
// count and time go to ntimes and time. True when it read.
bool read_scalar(const std::string& name, Array1<float>& values, int& ntimes, double& time) {
  int status = 0;
  DATASET_READ_SCAL_HOT(hot_def.initfile, hot_def.initpath + name, ntimes, values, time, status);
  return status >= 0;
}

bool read_vector(const std::string& name, Array1<float>& u, Array1<float>& v, double& time) {
  int status = 0, ntimes = 0;
  DATASET_READ_VEC_HOT(hot_def.initfile, hot_def.initpath + name, ntimes, u, v, time, status);
  return status >= 0;
}

// Water level, else water pressure, else a level of zero.
void read_water_level() {
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  for (const char* name : {"Water_Elevation", "Water_Level", "eta"}) {
    int ntimes = 0;
    double time = 0.0;
    if (!read_scalar(name, f.eta, ntimes, time)) continue;
    report({path_line("  Read water level: ", hot_def.initpath + name)});
    // A level written by the model's own output holds the null value -999 in dry cells; there
    // the water stands at the drying depth on the bed, not 999 m below the datum.
    const auto& zb = grid_def.zb;
    const float hmin = hydro_def.hmin;
    for (int i = 1; i <= nt; ++i) {
      if (f.eta(i) == kNull) f.eta(i) = zb(i) + hmin;
      f.p(i) = kGrav * f.eta(i);
    }
    run_def.timehrs = time;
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
    for (int i = 1; i <= nt; ++i) f.eta(i) = f.p(i) / kGrav;
    run_def.timehrs = time;
    return;
  }
  report({ff("WARNING: Unable to find initial water level/pressure"),
          ff("    Use one of the following paths and names:"),
          ff("      \"Datasets\\Water_Level\""), ff("      \"Datasets\\Water_Elevation\""),
          ff("      \"Datasets\\Water_Pressure\""), ff("    Setting water level to zero.")});
  f.eta.fill(0.0f);
  f.p.fill(0.0f);
}

// Current velocity as a vector, else as the two scalars u and v.
void read_velocity() {
  auto& f = flow_def;
  double time = 0.0;
  std::string path = hot_def.initpath + "Current_Velocity";
  bool ok = read_vector("Current_Velocity", f.u, f.v, time);
  if (!ok) {
    int ntimes = 0;
    read_scalar("u", f.u, ntimes, time);
    ok = read_scalar("v", f.v, ntimes, time);
    path = hot_def.initpath + "v";
  }
  if (ok) {
    report({path_line("  Read current velocity level: ", path)});
    run_def.timehrs = time;
    return;
  }
  report({ff("WARNING: Unable to find current velocities"),
          ff("    Use one of the following paths and names:"),
          ff("      \"Datasets\\Current_Velocity\""), ff("      \"Datasets\\u\""),
          ff("      \"Datasets\\v\""), ff("   Setting current velocities to zero.")});
  f.u.fill(0.0f);
  f.v.fill(0.0f);
}

// Last output time already in the water-level output file of an earlier run; -1 when there
// is none. The file and its groups are opened read-only and closed again on every path.
double last_output_time() {
  const std::string& file = out_def.solfile;
  std::error_code ec;
  hid_t fid = -1, fst = -1;
  if (!file.empty() && std::filesystem::exists(file, ec)) PV_OPEN_FILE(file, 1, fid, fst);
  if (fid < 0 || fst < 0) {
    report({"   Solution file is missing.", "   -Will create new solution file."});
    return -1.0;
  }
  double last = -1.0;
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
      if (st >= 0) last = static_cast<float>(times.back());
    }
    PV_CLOSE_GROUP(gid, st);
    break;
  }
  PV_CLOSE_FILE(fid, st);
  return last;
}

// Start time: the card's time when given; else the time of the datasets read; a start at
// zero moves to the last output time of an earlier run when there is one.
void set_start_time() {
  auto& hd = hot_def;
  auto& r = run_def;
  hd.hottime = last_output_time();
  if (hd.inittime >= 0.0f) r.timehrs = hd.inittime;
  if (r.timehrs < 1.0e-6) {
    if (hd.hottime > 0.0) r.timehrs = hd.hottime;
    std::vector<std::string> lines = {
        ff("WARNING: Time set to zero in Initial Conditions File."),
        ff("  Use the INITIAL_CONDITION_TIME card to set the starting time or"),
        ff("  change the times in the Initial Condition File and restart.")};
    if (hd.hottime > 0.0) lines.push_back(ff("  Using last output time as hot start time..."));
    report(lines);
  }
  r.timestart = r.timesec = 3600.0 * r.timehrs;
  hd.hotstarttime = r.timehrs;
  report({fmt::format("   Hot Start Time:   {:10.3f} hours", r.timehrs),
          fmt::format("   Last Output Time: {:10.3f} hours", hd.hottime),
          ff("*** Hot Start Initialization Complete ***")});
}

}  // namespace

// The file is read where it lies (read-only): no working copy is made.
void HOTSTART_READ() {
  const auto& hd = hot_def;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hd.initfile, ec)) {
    fatal_stop({"", fmt::format("ERROR: Unable to find Hot Start File: {:<50}", hd.initfile)});
  }
  report({"", ff("*** Reading Hot Start File ***")});
  read_water_level();
  read_velocity();
  set_start_time();
  release_input_file(hd.initfile);  // a hot start continues its own output files
}

// Makes a loaded state consistent: wet and dry cells for the loaded levels, no flow in dry
// cells, boundary ghosts carrying their cells' state, and the previous time level equal to
// the current one.
void INITCOND_FINISH() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  const int nt = g.ncellstot;

  FLOW_WETDRY();

  for (int i = 1; i <= nt; ++i)
    if (f.iwet(i) == 0) {
      f.u(i) = 0.0f;
      f.v(i) = 0.0f;
    }

  const auto& b = bnd_def;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int k = 1; k <= str.ncells; ++k) {
      const int c = str.cells(k);
      const int gh = g.cell2cell(c, str.faces(k));
      f.u(gh) = f.u(c);
      f.v(gh) = f.v(c);
      f.p(gh) = f.p(c);
      const float d = std::max(hmin, f.p(c) / kGrav - g.zb(c));
      f.h(c) = d;
      f.h(gh) = d;
    }
  }

  for (int i = 1; i <= nt; ++i) {
    f.u1(i) = f.u(i);
    f.v1(i) = f.v(i);
    f.h1(i) = f.h(i);
    f.p1(i) = f.p(i);
    f.iwet1(i) = f.iwet(i);
    f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
    f.eta(i) = f.iwet(i) == 1 ? f.p(i) / kGrav : -999.0f;
  }
}

}  // namespace zor
