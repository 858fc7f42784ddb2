// The roller fields of a wave run as one time step of four datasets in the group "Dataset" of
// the wave PLOV file (`wvplovfile`), next to the wave model's own datasets:
//
//   dataset              kind    values (wni x wnj points, p = i + (j - 1) wni)
//   Roller_Energy        scalar  0.5 rollenergy (the roller energy)
//   Roller_Stress_Mag    scalar  magnitude of the roller force per unit mass
//   Dissipation          scalar  the wave-grid dissipation, roller dissipation included
//   Roller_Stress        vector  (rollstrx, rollstry), wave-grid axes
//
// Units "none", times in hours at the wave time of the wave run (the steering's next wave
// time, tsteer2 / 3600: the start time for the start's wave run, then one steering interval on
// for each later one, also after a continued run changed the interval), the time the wave
// datasets of a coupled run carry; every dataset carries the run's reference time.
//
// A run that starts cold begins the four datasets anew at its first roller output, so an old
// run's steps never mix with its own; later outputs append one step. A run continuing an
// earlier one (hot start) first cuts the file back to the wave runs made up to its start (the
// later ones it makes again, as the wave text files are cut), then appends its own steps to the
// datasets it finds. It passes over a step that is not after a dataset's last time: quietly
// when the step is one the cut keeps (a wave run the earlier run made up to the start), else
// with a warning for that dataset. Any failure to open, create or write
// stops the run naming the file and the dataset: no step is lost silently.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/plov_write_stop.h"
#include "plov/plov_binding.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"

namespace zor {

namespace {

// The open file, its group "Dataset" and the dataset being written; all are closed however the
// output ends.
struct RlOutFile {
  std::string name;
  hid_t file = -1;
  hid_t group = -1;
  hid_t dset = -1;
  int failures_at_start = 0;    // write failures the library had seen before this output
  NewFile fresh = NewFile::no;  // whether this output was to start the file
  void close_all() {
    int st = 0;
    if (dset > 0) PV_CLOSE_GROUP(dset, st);
    dset = -1;
    if (group > 0) PV_CLOSE_GROUP(group, st);
    group = -1;
    if (file > 0) PV_CLOSE_FILE(file, st);
    file = -1;
  }
  ~RlOutFile() { close_all(); }
};

// Stops the run when the file, the group or a dataset cannot be opened or created.
[[noreturn]] void rlout_create_stop(RlOutFile& f, const std::string& first_line) {
  f.close_all();
  std::vector<std::string> lines = {first_line, "       File: " + f.name};
  if (std::string fate = plov_new_file_fate(f.name, f.fresh); !fate.empty())
    lines.push_back(std::move(fate));
  fatal_stop(lines, ToDiag::yes);
}

// Stops the run for a step that could not be written.
[[noreturn]] void rlout_write_stop(RlOutFile& f, const std::string& path) {
  f.close_all();
  plov_write_stop("ERROR: COULD NOT WRITE DATASET - " + path, f.name, f.failures_at_start, f.fresh);
}

// The time (h) of the step of this wave run: its wave time.
double rlout_time() { return steer_def.tsteer2 / 3600.0; }

// Opens the file for writing or creates it (never replacing a file that is there), then opens
// or creates the group "Dataset".
void rlout_open(RlOutFile& f) {
  switch (plov_open_dataset_group(f.name, "Dataset", f.file, f.group, f.fresh)) {
    case PlovOpen::file_not_created:
      rlout_create_stop(f, "ERROR CREATING PLOV FILE " + f.name);
    case PlovOpen::group_not_created:
      rlout_create_stop(f, "COULD NOT CREATE DATASET - Dataset");
    case PlovOpen::ok:
      break;
  }
}

// The times of the steps of the open dataset.
std::vector<double> rlout_times(RlOutFile& f, const std::string& path) {
  int n = 0, st = 0;
  PV_GET_DATASET_NUM_TIMES(f.dset, n, st);
  if (st < 0) rlout_create_stop(f, "ERROR: COULD NOT READ THE TIMES OF DATASET - " + path);
  std::vector<double> times(static_cast<std::size_t>(std::max(n, 0)));
  if (n <= 0) return times;
  PV_READ_DATASET_TIMES(f.dset, n, times, st);
  if (st < 0) rlout_create_stop(f, "ERROR: COULD NOT READ THE TIMES OF DATASET - " + path);
  return times;
}

// Writes one step of a dataset of the group: created anew when `fresh` or when missing,
// otherwise appended to (a step not after the dataset's last time is passed over).
void rlout_write(RlOutFile& f, const std::string& name, int ncomp, bool fresh, double time,
                 std::span<const float> values) {
  const std::string path = "Dataset/" + name;
  const int npoints = steer_def.wni * steer_def.wnj;
  hid_t st = 0;
  int ist = 0;
  bool create = fresh;
  if (!create) {
    PV_OPEN_GROUP(f.group, name, f.dset, st);
    if (st < 0) {
      f.dset = -1;
      create = true;
    }
  }
  if (create) {
    // An existing dataset group of this name is replaced with all its steps.
    if (ncomp == 2) {
      PV_CREATE_VECTOR_DATASET(f.group, name, "none", "Hours", 0, f.dset, st);
    } else {
      PV_CREATE_SCALAR_DATASET(f.group, name, "none", "Hours", 0, f.dset, st);
    }
    if (st <= 0) {
      f.dset = -1;
      rlout_create_stop(f, "COULD NOT CREATE DATASET - " + name);
    }
    con_line("CREATED DATASET - " + name);
    PV_WRITE_REFTIME(f.dset, out_def.reftime, ist);
    if (ist < 0) rlout_write_stop(f, path);
    if (ncomp == 2) {
      PV_SET_DATASET_LOCATION_IJ(f.dset, 3, 4, ist);
    } else {
      PV_SET_DATASET_LOCATION(f.dset, 0, ist);
    }
    if (ist < 0) rlout_write_stop(f, path);
  } else {
    // A continued run has cut the file back to the wave runs made up to its start; a step of
    // such a time stays the earlier run's. Any other step not after the last is out of time
    // order.
    const std::vector<double> times = rlout_times(f, path);
    const bool held = std::find(times.begin(), times.end(), time) != times.end() ||
                      (output_continues() && !continued_wave_step(time));
    if (!times.empty() && !(time > times.back())) {
      if (!held)
        warn({"WARNING: Roller output at " + std::to_string(time) + " h not after the last step (" +
                  std::to_string(times.back()) + " h) of " + path + " in " + f.name,
              "  That step is not written again."});
      PV_CLOSE_GROUP(f.dset, ist);
      f.dset = -1;
      return;
    }
  }
  if (ncomp == 2) {
    PV_WRITE_VECTOR_TIMESTEP(f.dset, time, npoints, 2, values, ist);
  } else {
    PV_WRITE_SCALAR_TIMESTEP(f.dset, time, npoints, values, ist);
  }
  if (ist < 0) rlout_write_stop(f, path);
  PV_CLOSE_GROUP(f.dset, ist);
  f.dset = -1;
  if (ist < 0) rlout_write_stop(f, path);
}

// Fills the step buffer with ncomp values per wave point, p = i + (j - 1) wni, i fastest.
template <class Put>
std::span<const float> rlout_gather(int ncomp, Put&& put) {
  const int wni = steer_def.wni, wnj = steer_def.wnj;
  auto& buf = roller_def.rolloutval;
  const auto n = static_cast<std::size_t>(ncomp) * static_cast<std::size_t>(wni * wnj);
  if (buf.size() < n) buf.resize(2 * static_cast<std::size_t>(wni * wnj));
  float* v = buf.data();
  for (int j = 1; j <= wnj; ++j)
    for (int i = 1; i <= wni; ++i, v += ncomp) put(i, j, v);
  return {buf.data(), n};
}

}  // namespace

void ROLLER_DEBUG_WRITE() {
  auto& rd = roller_def;
  const auto& sd = steer_def;
  const double time = rlout_time();
  // A cold start's first output begins the datasets anew; a continued run appends.
  const bool fresh = !rd.rolloutstarted && !output_continues();

  int st = 0;
  PV_INITIALIZE(st);
  RlOutFile f;
  f.name = wave_def.wvplovfile;
  check_not_input_file(f.name, kWavePlovOrigin);
  f.failures_at_start = plov::pvGetWriteFailures(nullptr);
  // A continued run first cuts the file back to the steps it does not write again.
  cut_continued_plov(f.name, steer_def.tsteer1 / 3600.0);
  rlout_open(f);

  rlout_write(f, "Roller_Energy", 1, fresh, time,
              rlout_gather(1, [&](int i, int j, float* v) { v[0] = 0.5f * rd.rollenergy(i, j); }));
  rlout_write(f, "Roller_Stress_Mag", 1, fresh, time, rlout_gather(1, [&](int i, int j, float* v) {
                const float x = rd.rollstrx(i, j), y = rd.rollstry(i, j);
                v[0] = std::sqrt(x * x + y * y);
              }));
  rlout_write(f, "Dissipation", 1, fresh, time,
              rlout_gather(1, [&](int i, int j, float* v) { v[0] = sd.wgdiss(i, j); }));
  rlout_write(f, "Roller_Stress", 2, fresh, time, rlout_gather(2, [&](int i, int j, float* v) {
                v[0] = rd.rollstrx(i, j);
                v[1] = rd.rollstry(i, j);
              }));
  rd.rolloutstarted = true;

  if (!plov_close_dataset_group(f.file, f.group, f.failures_at_start))
    rlout_write_stop(f, "Dataset");
}

}  // namespace zor
