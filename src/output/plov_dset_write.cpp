// PLOV solution datasets: one time step of one dataset on the flow grid per call. Each call
// opens the file (creating it when there is none), creates the dataset on its first step with
// the model's conventions (time units "Hours", the run's reference time, null value -999.0,
// location attributes, the compression setting), appends the step and closes everything
// again, so that the file is complete whenever the run stops.
//
// Values come over the computational cells and are written in the numbering of the grid file:
// every cell of a Cartesian or telescoping grid file, inactive cells included (-999.0), or the
// nodes of a mesh (cell values interpolated to the nodes).
//
// Every failure of the library stops the run: a dataset that cannot be created, a file that
// is not a PLOV file, an append whose value count or kind does not match the dataset already
// in the file, a time step that cannot be written, flushed or closed (then with the system's
// reason, such as a full disk, on the console). Disk space for the step is reserved before the
// file is changed, so a full disk stops the run with the steps already written intact; a file
// the call created for its first step is removed again when that step fails, and the message
// says so.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/array.h"
#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_read_lib.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "output/plov_write_stop.h"
#include "plov/plov_binding.h"
#include "util/string_lib.h"

namespace zor {
namespace {

// Disk space a step needs besides its values (twice over, since a compressed chunk may move):
// a new dataset group with its attributes and the index nodes of its four growing arrays.
constexpr int64_t kRoomForGroup = 64 * 1024;

enum class Kind { scalar, vector };

// Full-grid values of the current call: the output module's scratch (size_output_scratch).
DsetScratch& dset_scratch = out_def.dsetscratch;

// The wet flags the record's values are masked by: those of the state the record shows, where a
// cell is wet when the water it holds reaches the drying depth. Without the flow's levels (no
// flow state held) the flags stand as they are.
const Array1<int>& record_mask() {
  const int nt = grid_def.ncellstot;
  if (flow_def.p.size() < nt || grid_def.zb.size() < nt || flow_def.iwet.size() < nt)
    return flow_def.iwet;
  auto& wet = dset_scratch.wet;
  if (wet.size() != nt) wet.resize(nt, 0);
  record_wet_flags(wet);
  return wet;
}

// Write failures the library had seen when the current call began: HDF5 may learn of values
// that did not reach the disk only when it closes a dataset or the file, so a call compares
// the count at its end with this one.
int failures_at_start = 0;

// Closes the dataset and the file however the call ends.
struct OpenDataset {
  hid_t file = -1;
  hid_t dset = -1;
  bool created = false;         // the dataset was created by this call
  NewFile fresh = NewFile::no;  // whether the call was to start the file
  int64_t room = 0;             // disk space reserved for the step
  ~OpenDataset() {
    int st = 0;
    if (dset > 0) PV_CLOSE_GROUP(dset, st);
    if (file > 0) PV_CLOSE_FILE(file, st);
  }
};

// The stop of a write that failed: the dataset and the file, where still open, are closed first
// (their closes may bring more of the failure to light), then the run stops.
[[noreturn]] void dataset_stop(OpenDataset& h, const std::string& first_line,
                               const std::string& file) {
  int st = 0;
  if (h.dset > 0) PV_CLOSE_GROUP(h.dset, st);
  h.dset = -1;
  if (h.file > 0) PV_CLOSE_FILE(h.file, st);
  h.file = -1;
  plov_write_stop(first_line, file, failures_at_start, h.fresh);
}

// The dataset exists: it must be of the writer's kind and hold one value per full-grid cell
// (or node). Returns false when the time is not after the dataset's last one (then nothing is
// written).
bool check_existing(OpenDataset& h, Kind kind, const std::string& file, const std::string& dpath,
                    double time) {
  int ntimes = 0;
  if (plov::pvGetDatasetNumTimes(h.dset, &ntimes) < 0) {
    dataset_stop(h, "ERROR: NOT A DATASET - " + dpath, file);
  }
  int ncomp = 0;
  const bool is_vector = plov::pvGetDatasetNumComponents(h.dset, &ncomp) >= 0;
  if (ntimes == 0) return true;
  int nvalues = 0;
  if (plov::pvGetDatasetNumValues(h.dset, &nvalues) < 0) {
    dataset_stop(h, "ERROR: NOT A DATASET - " + dpath, file);
  }
  if (is_vector != (kind == Kind::vector)) {
    dataset_stop(h,
                 std::string("ERROR: DATASET IS NOT A ") +
                     (kind == Kind::vector ? "VECTOR" : "SCALAR") + " DATASET - " + dpath,
                 file);
  }
  if (nvalues != grid_def.ncellsfull) {
    dataset_stop(h,
                 "ERROR: DATASET HOLDS " + std::to_string(nvalues) + " VALUES PER TIME, THE GRID " +
                     std::to_string(grid_def.ncellsfull) + " - " + dpath,
                 file);
  }
  // The dataset's times are read only when its step count differs from the one this run last
  // left in it, so the cost of an append does not grow with the dataset.
  DsetLastTime& last = out_def.dsetlast[file + "|" + dpath];
  if (last.ntimes != ntimes) {
    std::vector<double> times(static_cast<std::size_t>(ntimes));
    if (plov::pvReadDatasetTimes(h.dset, ntimes, times.data()) < 0) {
      dataset_stop(h, "ERROR: COULD NOT READ THE TIMES OF DATASET - " + dpath, file);
    }
    last = {ntimes, times.back()};
  }
  if (time <= last.time) {
    if (out_def.dsetstale.insert(file + "|" + dpath).second) {
      warn({"WARNING: Output at " + std::to_string(time) + " hrs not written to dataset " + dpath,
            "         of " + file + ": it already holds times up to " + std::to_string(last.time) +
                " hrs"});
    }
    return false;
  }
  return true;
}

// Creates the PLOV output file `file` for writing: the file with its header ("File Type",
// "File Version") is made under the temporary name file + ".partial" (an earlier one of that
// name, left by a run killed there, is replaced), closed and renamed into place, then opened.
// A run killed meanwhile leaves the temporary file, never a file of the output's name that
// cannot be opened. A file of that name that is there is never replaced: the creation fails.
// The status is negative when the file could not be made; no temporary file is left then.
void create_output_file(const std::string& file, hid_t& fid, hid_t& st) {
  namespace fs = std::filesystem;
  fid = -1;
  const std::string partial = file + ".partial";
  check_not_input_file(partial, "the output cards");
  std::error_code ec;
  fs::remove(partial, ec);
  hid_t made = -1;
  PV_CREATE_FILE(partial, 1, made, st);
  if (st < 0) {
    // A creation that failed part-way (a full disk) may have left the file begun.
    fs::remove(partial, ec);
    return;
  }
  int cst = 0;
  PV_CLOSE_FILE(made, cst);
  if (cst < 0 || fs::exists(file, ec)) {
    fs::remove(partial, ec);
    st = -1;
    return;
  }
  fs::rename(partial, file, ec);
  if (ec) {
    fs::remove(partial, ec);
    st = -1;
    return;
  }
  PV_OPEN_FILE(file, 0, fid, st);
  if (st < 0) fid = -1;
}

// Opens the file (creating it when there is none) and the dataset (creating it with the
// model's attributes on its first step). Returns false when the step is not to be written.
bool open_dataset(OpenDataset& h, Kind kind, const std::string& file, const std::string& dpath,
                  const std::string& units, double time) {
  check_not_input_file(file, "the output cards");
  hid_t st = 0;
  PV_OPEN_FILE(file, 0, h.file, st);
  if (st < 0) {
    h.file = -1;
    // An existing file that the library cannot open is someone else's: never replace it.
    if (std::filesystem::exists(file)) {
      dataset_stop(h, "ERROR: COULD NOT CREATE DATASET - " + dpath, file);
    }
    h.fresh = NewFile::not_created;
    create_output_file(file, h.file, st);
    if (st < 0) {
      h.file = -1;
      dataset_stop(h, "ERROR: COULD NOT CREATE DATASET - " + dpath, file);
    }
    h.fresh = NewFile::created;
  }
  // Room on the disk for the step before the file is touched: a write that ran out of space
  // half-way could leave the steps already in the file unreadable.
  const int64_t ncomp = kind == Kind::vector ? 2 : 1;
  h.room = 2 * ncomp * static_cast<int64_t>(grid_def.ncellsfull) * int64_t{sizeof(float)} +
           kRoomForGroup;
  if (plov::pvReserveFileSpace(h.file, h.room) < 0) {
    dataset_stop(h, "ERROR: COULD NOT WRITE DATASET - " + dpath, file);
  }
  PV_OPEN_GROUP(h.file, dpath, h.dset, st);
  if (st >= 0) return check_existing(h, kind, file, dpath, time);
  h.dset = -1;

  // Deflate level 1 when compression is on; -1 installs no filter at all.
  const int level = out_def.plovcomp > 0 ? 1 : -1;
  if (kind == Kind::scalar) {
    PV_CREATE_SCALAR_DATASET(h.file, dpath, units, "Hours", level, h.dset, st);
  } else {
    PV_CREATE_VECTOR_DATASET(h.file, dpath, units, "Hours", level, h.dset, st);
  }
  if (st <= 0) {
    h.dset = -1;
    dataset_stop(h, "ERROR: COULD NOT CREATE DATASET - " + dpath, file);
  }
  h.created = true;
  int ist = 0;
  int ok = 1;
  PV_WRITE_REFTIME(h.dset, out_def.reftime, ist);
  ok = ok && ist >= 0;
  hid_t props = -1;
  hid_t pst = 0;
  PV_CREATE_PROPERTY_GROUP(h.dset, props, pst);
  ok = ok && pst >= 0;
  if (pst >= 0) {
    const float null_value[1] = {kNullValue};
    PV_WRITE_PROPERTY_FLOAT(props, "nullvalue", 1, null_value, -1, ist);
    ok = ok && ist >= 0;
    PV_CLOSE_GROUP(props, ist);
  }
  if (kind == Kind::scalar) {
    PV_SET_DATASET_LOCATION(h.dset, 0, ist);
    ok = ok && ist >= 0;
  } else {
    PV_SET_LOCAL_COORDS(h.dset, ist);
    ok = ok && ist >= 0;
    PV_SET_DATASET_LOCATION_IJ(h.dset, 0, 0, ist);
    ok = ok && ist >= 0;
  }
  if (!ok) dataset_stop(h, "ERROR: COULD NOT CREATE DATASET - " + dpath, file);
  return true;
}

// Closes the dataset and the file, checking both closes (a failed close can lose the step).
// A new dataset gets its step count "NumTimes" after its first step; every later append
// raises it, and readers take no more steps than it counts.
void close_dataset(OpenDataset& h, const std::string& file, const std::string& dpath, double time) {
  if (h.created && plov::pvSetDatasetNumTimes(h.dset, 1) < 0) {
    dataset_stop(h, "ERROR: COULD NOT WRITE DATASET - " + dpath, file);
  }
  int st = 0;
  PV_CLOSE_GROUP(h.dset, st);
  h.dset = -1;
  // The step goes to the disk now, with every check, and the unused room is given back.
  const int flush = plov::pvFlushFile(h.file, h.room);
  int fst = 0;
  PV_CLOSE_FILE(h.file, fst);
  h.file = -1;
  if (flush < 0) fst = flush;
  // A value lost in a close made inside the library shows only in the failure count.
  if (st < 0 || fst < 0 || plov::pvGetWriteFailures(nullptr) > failures_at_start)
    dataset_stop(h, "ERROR: COULD NOT WRITE DATASET - " + dpath, file);
  DsetLastTime& last = out_def.dsetlast[file + "|" + dpath];
  last = {h.created ? 1 : last.ntimes + 1, time};
}

std::string dataset_path(const std::string& path, const std::string& name) {
  return std::string(
      trim_trailing(std::string(trim_trailing(path)) + std::string(trim_trailing(name))));
}

}  // namespace

PlovOpen plov_open_dataset_group(const std::string& file, const std::string& group, hid_t& fid,
                                 hid_t& gid, NewFile& fresh) {
  hid_t st = 0;
  fresh = NewFile::no;
  PV_OPEN_FILE(file, 0, fid, st);
  if (st < 0) {
    fid = -1;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) fresh = NewFile::not_created;
    create_output_file(file, fid, st);
    con_line(" ");
    if (st < 0) {
      fid = -1;
      return PlovOpen::file_not_created;
    }
    fresh = NewFile::created;
    con_line("BINARY FILE CREATED: " + file);
  }
  PV_OPEN_GROUP(fid, group, gid, st);
  if (st < 0) {
    gid = -1;
    PV_CREATE_GENERIC_GROUP(fid, group, gid, st);
    if (st < 0) {
      gid = -1;
      return PlovOpen::group_not_created;
    }
  }
  return PlovOpen::ok;
}

bool plov_close_dataset_group(hid_t& fid, hid_t& gid, int failures_before) {
  int gst = 0, fst = 0;
  PV_CLOSE_GROUP(gid, gst);
  gid = -1;
  PV_CLOSE_FILE(fid, fst);
  fid = -1;
  return gst >= 0 && fst >= 0 && plov::pvGetWriteFailures(nullptr) <= failures_before;
}

std::string plov_new_file_fate(const std::string& file, NewFile fresh) {
  std::error_code ec;
  switch (fresh) {
    case NewFile::no:
      return {};
    case NewFile::not_created:
      if (std::filesystem::exists(file, ec)) return {};
      return "       The file could not be created: none is left behind.";
    case NewFile::created:
      break;
  }
  // The call made the file itself (creation never replaces a file that is there), after it
  // made sure that no input of the run has this name; it holds no complete step.
  if (is_input_file(file)) return {};
  std::filesystem::remove(file, ec);
  if (ec) return "       The new file is incomplete; it could not be removed: " + ec.message();
  return "       The new file is incomplete and has been removed.";
}

namespace {

// The scratch file of the living ScratchFile guard and the file it is to replace.
struct ScratchRecord {
  std::string file, replaces;
};
ScratchRecord scratch_record;

}  // namespace

ScratchFile::ScratchFile(const std::string& file, const std::string& replaces) {
  scratch_record = {file, replaces};
}
ScratchFile::~ScratchFile() { scratch_record = {}; }

std::string plov_scratch_file_fate(const std::string& file) {
  if (scratch_record.file.empty() || file != scratch_record.file) return {};
  std::error_code ec, ec_kept;
  const std::string kept = std::filesystem::exists(scratch_record.replaces, ec_kept)
                               ? scratch_record.replaces + " is left as it was."
                               : "there is no earlier " + scratch_record.replaces + ".";
  if (!std::filesystem::exists(file, ec))
    return "       The new file could not be created: none is left behind; " + kept;
  std::filesystem::remove(file, ec);
  if (ec)
    return "       The new file is incomplete; it could not be removed (" + ec.message() + "). " +
           kept;
  return "       The new file is incomplete and has been removed; " + kept;
}

void plov_write_stop(const std::string& first_line, const std::string& file, int failures_before,
                     NewFile fresh) {
  std::vector<std::string> lines = {first_line, "       File: " + file};
  std::string reason;
  const bool disk_failed = plov::pvGetWriteFailures(&reason) > failures_before;
  if (disk_failed && !reason.empty()) lines.push_back("       Reason: " + reason);
  if (std::string fate = plov_scratch_file_fate(file); !fate.empty()) {
    lines.push_back(std::move(fate));
  } else if (fresh != NewFile::no) {
    if (std::string fate = plov_new_file_fate(file, fresh); !fate.empty())
      lines.push_back(std::move(fate));
  } else if (disk_failed) {
    // The writers reserve disk space for a step before they change the file: the steps of the
    // earlier calls stay in it, and it opens.
    lines.push_back("       The file keeps what was written to it before this step.");
  }
  // The diagnostic file may lie on the same full disk: the console gets the whole message.
  diag_append(lines);
  lines.push_back("ERROR: See ZOR_DIAG.txt");
  fatal_stop(lines, ToDiag::no, " Press <RETURN> to continue...");
}

void PLOV_DSET_SCAL_WRITE(const std::string& file_in, const std::string& path,
                          const std::string& dataset, const Array1<float>& values,
                          const std::string& units, double time, int option) {
  const std::string file(trim_trailing(file_in));
  auto& full = dset_scratch.full;
  const Array1<int>& wet = record_mask();
  if (!grid_def.is_mesh()) {
    MAP_TO_FULL(wet, values, full, option);
  } else {
    INTP_OUT_SCAL(wet, values, full, option);
  }
  const std::string dpath = dataset_path(path, dataset);
  failures_at_start = plov::pvGetWriteFailures(nullptr);
  OpenDataset h;
  if (!open_dataset(h, Kind::scalar, file, dpath, units, time)) return;
  int st = 0;
  PV_WRITE_SCALAR_TIMESTEP(h.dset, time, grid_def.ncellsfull,
                           std::span<const float>(full.data(), grid_def.ncellsfull), st);
  if (st < 0) dataset_stop(h, "ERROR: COULD NOT WRITE DATASET - " + dpath, file);
  close_dataset(h, file, dpath, time);
}

void PLOV_DSET_VEC_WRITE(const std::string& file_in, const std::string& path,
                         const std::string& dataset, const Array1<float>& xvalues,
                         const Array1<float>& yvalues, const std::string& units, double time,
                         int option) {
  const std::string file(trim_trailing(file_in));
  auto& full = dset_scratch.fullvec;
  const Array1<int>& wet = record_mask();
  if (!grid_def.is_mesh()) {
    MAP_TO_FULL_VEC(wet, xvalues, yvalues, full, option);
  } else {
    INTP_OUT_VEC(wet, xvalues, yvalues, full, option);
  }
  const std::string dpath = dataset_path(path, dataset);
  failures_at_start = plov::pvGetWriteFailures(nullptr);
  OpenDataset h;
  if (!open_dataset(h, Kind::vector, file, dpath, units, time)) return;
  int st = 0;
  PV_WRITE_VECTOR_TIMESTEP(h.dset, time, grid_def.ncellsfull, 2,
                           std::span<const float>(full.data(), 2 * grid_def.ncellsfull), st);
  if (st < 0) dataset_stop(h, "ERROR: COULD NOT WRITE DATASET - " + dpath, file);
  close_dataset(h, file, dpath, time);
}

}  // namespace zor
