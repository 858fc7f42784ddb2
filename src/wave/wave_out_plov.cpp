// The wave fields of a case as one time step of the datasets of the wave PLOV file
// (`wvplovfile`, named after the sim file's last line). Every dataset lies in the generic group
// "Dataset" at the root of the file and holds one value per point of the wave grid as read
// (wvni x wvnj), units "none", times in hours:
//
//   dataset                kind    values                                    written when
//   Wave                   vector  (H cos theta, H sin theta)                always
//   RadStress              vector  wave force, projection frame              irs >= 1
//   Height                 scalar  wave height H (m)                         always
//   Period                 scalar  wave period (s)                           always
//   Direction              scalar  theta (degrees, projection frame)         always
//   Breaking_Dissipation   scalar  ibk = 1: breaking flag; ibk >= 2: dissipation   ibk >= 1
//   Depth                  scalar  depth of the grid (m)                     coupled, sediment on
//   Water_Level            scalar  water level (m)                           coupled
//   Currents               vector  current, projection frame (m/s)           coupled
//
// Values are in the grid's natural order, point p = I + (J - 1) wvni with I fastest, whatever
// corner the case was computed from; vectors hold their two components side by side.
//
// Frames: the case's direction field is already in the wave grid's frame; theta adds the
// grid's azimuth and is brought into 0..360 (360 itself stays). A wave force is turned from the
// frame of the case into the grid's by the corner `imod`, then by the azimuth; the currents,
// given along the grid's axes, by the azimuth alone.
//
// Times: a stand-alone case is stored at its index (the lower part of its time stamp) taken as
// hours; a coupled step at the wave time of its wave run (the steering's next wave time, in
// hours: the start time, then one steering interval on for each later run, also after a
// continued run changed the interval), every dataset then also carrying the run's reference
// time.
//
// The file: the first case after the wave model's set-up deletes an old file of that name, so
// that a run starts a new file (a coupled run that continues an earlier one keeps it, cut back
// to the wave runs made up to its start, and does not write again a step of such a time); every
// case then opens the file,
// or creates it, and appends one step to each dataset, creating those it lacks. Disk space for
// each step is reserved before the file is changed, so a full disk stops the run with the steps
// already written intact. A step that cannot be written stops the run: nothing is lost
// silently. A file the case created is removed again when the case stops before it is complete
// (it might not even open), and the message says so.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_files.h"
#include "output/plov_write_stop.h"
#include "plov/plov_binding.h"
#include "sediment/sed_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

enum class WvplovKind { scalar, vector };

// Disk space a step needs besides its values: a new dataset group with its attributes and the
// index nodes of its growing arrays.
constexpr int64_t kWvplovRoomForGroup = 64 * 1024;

// The open file and its group "Dataset"; both are closed however the case ends.
struct WvplovFile {
  std::string name;
  hid_t file = -1;
  hid_t group = -1;
  int failures_at_start = 0;    // write failures the library had seen before this case
  NewFile fresh = NewFile::no;  // whether this case was to start the file
  ~WvplovFile() {
    int st = 0;
    if (group > 0) PV_CLOSE_GROUP(group, st);
    if (file > 0) PV_CLOSE_FILE(file, st);
  }
};

// Closes what is open of the file: the dataset, the group, the file.
void wvplov_close_all(WvplovFile& f, hid_t& dset) {
  int st = 0;
  if (dset > 0) PV_CLOSE_GROUP(dset, st);
  dset = -1;
  if (f.group > 0) PV_CLOSE_GROUP(f.group, st);
  f.group = -1;
  if (f.file > 0) PV_CLOSE_FILE(f.file, st);
  f.file = -1;
}

// Stops the run for a dataset (or the file) that could not be written, after closing what is
// open: the closes may bring more of the failure to light.
[[noreturn]] void wvplov_write_stop(WvplovFile& f, hid_t& dset, const std::string& first_line) {
  wvplov_close_all(f, dset);
  plov_write_stop(first_line, f.name, f.failures_at_start, f.fresh);
}

// Stops the run when the file, its group or a dataset cannot be created.
[[noreturn]] void wvplov_create_stop(WvplovFile& f, hid_t& dset, std::vector<std::string> lines) {
  wvplov_close_all(f, dset);
  if (std::string fate = plov_new_file_fate(f.name, f.fresh); !fate.empty())
    lines.push_back(std::move(fate));
  fatal_stop(lines, ToDiag::no, "");
}

// Fills the work field with ncomp values per grid point in the grid's natural order;
// put(I, J, i, j, v) writes the values of grid point (I, J), whose cell in the case's frame is
// (i, j), into v[0 .. ncomp - 1].
template <class Put>
std::span<const float> wvplov_gather(int ncomp, Put&& put) {
  auto& w = wave_def;
  auto& buf = w.wvplovval;
  const int n = ncomp * w.wvni * w.wvnj;
  if (buf.size() < n) buf.resize(2 * w.wvni * w.wvnj);
  float* v = buf.data();
  for (int J = 1; J <= w.wvnj; ++J)
    for (int I = 1; I <= w.wvni; ++I, v += ncomp) {
      int i = 0, j = 0;
      wave_local_cell(I, J, i, j);
      put(I, J, i, j, v);
    }
  return {buf.data(), static_cast<std::size_t>(n)};
}

// The direction of the waves in the projection frame (degrees): the grid's direction plus the
// azimuth, brought once into 0..360.
float wvplov_direction(float dir, float azim) {
  float theta = dir + azim;
  if (theta < 0.0f) theta += 360.0f;
  if (theta > 360.0f) theta -= 360.0f;
  return theta;
}

// Deletes the file of an earlier run: only a file that old_output_refusal lets go (an earlier
// PLOV output, an empty file, one cut short); any other file stops the run, left as it was, and
// so does a file that cannot be deleted.
void wvplov_delete_old(const std::string& name) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(name, ec))) return;
  bool cut_short = false;
  const std::string refusal = old_output_refusal(name, cut_short);
  if (!refusal.empty())
    fatal_stop({"ERROR: Could not access: " + name, "  " + refusal,
                "  The file is named by the sim file's last line; it is left unchanged."},
               ToDiag::no, "Press <RETURN> to continue");
  if (cut_short) warn_cut_short_output(name, "the sim file's last line");
  fs::remove(name, ec);
  if (ec || fs::exists(fs::symlink_status(name, ec)))
    fatal_stop({"ERROR: Could not access: " + name}, ToDiag::no, "Press <RETURN> to continue");
}

// Opens the file for writing, or creates it when there is none; an existing file that is no
// PLOV file is never replaced. Then opens or creates the group "Dataset".
void wvplov_open(WvplovFile& f) {
  hid_t none = -1;
  switch (plov_open_dataset_group(f.name, "Dataset", f.file, f.group, f.fresh)) {
    case PlovOpen::file_not_created:
      wvplov_create_stop(f, none, {"ERROR CREATING PLOV FILE " + f.name});
    case PlovOpen::group_not_created:
      wvplov_create_stop(f, none, {"COULD NOT CREATE DATASET - Dataset", "       File: " + f.name});
    case PlovOpen::ok:
      break;
  }
}

// Whether the open dataset holds a step at time t.
bool wvplov_holds(hid_t dset, double t) {
  int n = 0, st = 0;
  PV_GET_DATASET_NUM_TIMES(dset, n, st);
  if (st < 0 || n <= 0) return false;
  std::vector<double> times(static_cast<std::size_t>(n));
  PV_READ_DATASET_TIMES(dset, n, times, st);
  return st >= 0 && std::find(times.begin(), times.end(), t) != times.end();
}

// Appends one step of values to the dataset `name` of the group "Dataset", creating the
// dataset (with its location) when it is missing. A coupled run that continues an earlier one
// passes over a step the dataset holds at that time: a wave run the earlier run wrote after
// its hot-start file, which the continuation makes again.
void wvplov_write(WvplovFile& f, const std::string& name, WvplovKind kind, double time,
                  std::span<const float> values) {
  const auto& w = wave_def;
  const int npoints = w.wvni * w.wvnj;
  const std::string path = "Dataset/" + name;
  hid_t dset = -1;
  hid_t st = 0;
  int ist = 0;
  if (run_def.runmode == 3 && output_continues()) {
    PV_OPEN_GROUP(f.group, name, dset, st);
    if (st >= 0) {
      const bool held = wvplov_holds(dset, time) || !continued_wave_step(time);
      PV_CLOSE_GROUP(dset, ist);
      dset = -1;
      if (held) return;
    }
  }
  // Room on the disk for the step before the file is touched: a write that ran out of space
  // half-way could leave the steps already in the file unreadable. Twice the values (a
  // compressed chunk may move), and a new dataset group with the index nodes of its arrays.
  const int64_t ncomp = kind == WvplovKind::vector ? 2 : 1;
  const int64_t room =
      2 * ncomp * static_cast<int64_t>(npoints) * int64_t{sizeof(float)} + kWvplovRoomForGroup;
  if (plov::pvReserveFileSpace(f.file, room) < 0)
    wvplov_write_stop(f, dset, "ERROR: COULD NOT WRITE DATASET - " + path);
  PV_OPEN_GROUP(f.group, name, dset, st);
  if (st < 0) {
    dset = -1;
    if (kind == WvplovKind::vector) {
      PV_CREATE_VECTOR_DATASET(f.group, name, "none", "Hours", 0, dset, st);
    } else {
      PV_CREATE_SCALAR_DATASET(f.group, name, "none", "Hours", 0, dset, st);
    }
    if (st <= 0) {
      dset = -1;
      wvplov_create_stop(f, dset, {"COULD NOT CREATE DATASET - " + name, "       File: " + f.name});
    }
    con_line("CREATED DATASET - " + name);
    if (kind == WvplovKind::vector) {
      PV_SET_DATASET_LOCATION_IJ(dset, 0, 0, ist);
    } else {
      PV_SET_DATASET_LOCATION(dset, 0, ist);
    }
  }
  // A coupled run's steps count from the run's reference time. The library writes it once: a
  // dataset that has it (from an earlier step) keeps it.
  int has_reftime = 0;
  if (run_def.runmode == 3 && (plov::pvReftimeExists(dset, &has_reftime) < 0 || !has_reftime)) {
    PV_WRITE_REFTIME(dset, out_def.reftime, ist);
    if (ist < 0) wvplov_write_stop(f, dset, "ERROR: COULD NOT WRITE THE REFERENCE TIME - " + path);
  }
  if (kind == WvplovKind::vector) {
    PV_WRITE_VECTOR_TIMESTEP(dset, time, npoints, 2, values, ist);
  } else {
    PV_WRITE_SCALAR_TIMESTEP(dset, time, npoints, values, ist);
  }
  if (ist < 0) wvplov_write_stop(f, dset, "ERROR: COULD NOT WRITE DATASET - " + path);
  PV_CLOSE_GROUP(dset, ist);
  dset = -1;
  if (ist < 0) wvplov_write_stop(f, dset, "ERROR: COULD NOT WRITE DATASET - " + path);
  // The step goes to the disk now, and the room it did not use is given back.
  if (plov::pvFlushFile(f.file, room) < 0)
    wvplov_write_stop(f, dset, "ERROR: COULD NOT WRITE DATASET - " + path);
}

// The time of the case's step (h).
double wvplov_time() {
  const auto& r = run_def;
  if (r.runmode == 3) return steer_def.tsteer2 / 3600.0;
  return static_cast<double>(wave_def.wvindex);
}

}  // namespace

void WAVE_OUT_PLOV() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const bool coupled = run_def.runmode == 3;
  const int imod = w.imod;
  const float azim = w.wvazim;
  const float alpha = azim * kDegToRad;
  const float c = std::cos(alpha), s = std::sin(alpha);
  w.wvsinaz = s;
  w.wvcosaz = c;
  const double time = wvplov_time();
  int st = 0;
  PV_INITIALIZE(st);
  WvplovFile f;
  f.name = w.wvplovfile;
  check_not_input_file(f.name, kWavePlovOrigin);
  if (w.itms == 1 && !(coupled && output_continues())) wvplov_delete_old(f.name);
  // A continued coupled run first cuts the file back to the steps it does not write again.
  if (coupled) cut_continued_plov(f.name, steer_def.tsteer1 / 3600.0);
  f.failures_at_start = plov::pvGetWriteFailures(nullptr);
  wvplov_open(f);

  const auto& hgt = w.wvhgt;
  const auto& dir = w.wvdir;
  wvplov_write(f, "Wave", WvplovKind::vector, time,
               wvplov_gather(2, [&](int, int, int i, int j, float* v) {
                 const float theta = wvplov_direction(dir(i, j), azim) * kDegToRad;
                 v[0] = hgt(i, j) * std::cos(theta);
                 v[1] = hgt(i, j) * std::sin(theta);
               }));
  if (o.irs >= 1) {
    wvplov_write(f, "RadStress", WvplovKind::vector, time,
                 wvplov_gather(2, [&](int, int, int i, int j, float* v) {
                   float gx = 0.0f, gy = 0.0f;
                   wave_case_to_grid(imod, w.wvfx(i, j), w.wvfy(i, j), gx, gy);
                   v[0] = c * gx - s * gy;
                   v[1] = s * gx + c * gy;
                 }));
  }
  wvplov_write(f, "Height", WvplovKind::scalar, time,
               wvplov_gather(1, [&](int, int, int i, int j, float* v) { v[0] = hgt(i, j); }));
  wvplov_write(f, "Period", WvplovKind::scalar, time,
               wvplov_gather(1, [&](int, int, int i, int j, float* v) { v[0] = w.wvper(i, j); }));
  wvplov_write(f, "Direction", WvplovKind::scalar, time,
               wvplov_gather(1, [&](int, int, int i, int j, float* v) {
                 v[0] = wvplov_direction(dir(i, j), azim);
               }));
  if (o.ibk >= 1) {
    const bool flags = o.ibk == 1;
    wvplov_write(f, "Breaking_Dissipation", WvplovKind::scalar, time,
                 wvplov_gather(1, [&](int, int, int i, int j, float* v) {
                   v[0] = flags ? static_cast<float>(w.wvbrk(i, j)) : w.wvdiss(i, j);
                 }));
  }
  if (coupled) {
    // The exchange fields lie on the grid as read: no turn of the corner.
    if (sed_def.sedtrans) {
      wvplov_write(
          f, "Depth", WvplovKind::scalar, time,
          wvplov_gather(1, [&](int I, int J, int, int, float* v) { v[0] = w.wvdep(I, J); }));
    }
    wvplov_write(f, "Water_Level", WvplovKind::scalar, time,
                 wvplov_gather(1, [&](int I, int J, int, int, float* v) { v[0] = w.wveta(I, J); }));
    wvplov_write(f, "Currents", WvplovKind::vector, time,
                 wvplov_gather(2, [&](int I, int J, int, int, float* v) {
                   const float u = w.wvu(I, J), vv = w.wvv(I, J);
                   v[0] = c * u - s * vv;
                   v[1] = s * u + c * vv;
                 }));
  }

  hid_t none = -1;
  if (!plov_close_dataset_group(f.file, f.group, f.failures_at_start))
    wvplov_write_stop(f, none, "ERROR: COULD NOT WRITE DATASET - Dataset");
}

}  // namespace zor
