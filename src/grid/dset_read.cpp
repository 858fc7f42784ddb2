// Dataset readers onto the cells.
#include <fmt/format.h>

#include <cmath>
#include <span>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "plov/plov_binding_table.h"

namespace zor {

namespace {

// Scratch for one record: the grid module's (size_dset_read_scratch). A dataset read before
// the grid's set-up (a field of the grid itself) sizes it at that read.
DsetReadScratch& scratch = grid_def.dsetread;

// The file and the dataset group of one read, closed again whatever happens.
struct OpenDataset {
  // A handle of -1 means nothing is open; close() tests for it before each library call.
  hid_t file = -1;
  hid_t group = -1;
  OpenDataset() = default;
  OpenDataset(const OpenDataset&) = delete;
  OpenDataset& operator=(const OpenDataset&) = delete;
  // Covers the early returns of read_record, where the failure already found is returned and the
  // status of this close is dropped.
  ~OpenDataset() { close(); }
  // The status of the last close (0 when both closed).
  int close() {
    int st = 0, last = 0;
    // The group lies inside the file, so it is closed first. Each handle goes back to -1 once
    // closed, which makes a second call, such as the destructor's after an explicit close, do
    // nothing.
    if (group >= 0) {
      PV_CLOSE_GROUP(group, st);
      group = -1;
      last = st;
    }
    if (file >= 0) {
      PV_CLOSE_FILE(file, st);
      file = -1;
      // A failed group close is not hidden by a good file close: -3 then 0 gives -3, while 0 then
      // -1 gives -1.
      if (st < 0 || last >= 0) last = st;
    }
    return last;
  }
};

// A library status handed back as the readers' int status (failures are small negative codes;
// a successful open hands back a handle, reported as 1).
int as_status(hid_t s) { return s < 0 ? static_cast<int>(s) : 1; }

// Chooses the record: first is record 1, index is the caller's own number counted from 1, and last
// is the dataset's record count.
enum class Which { first, index, last };

// Reads one record of the dataset at path into the scratch array (ncomp 1: scal, 2: vec).
// For Which::last, ntimes receives the record count; with want_time, time receives the time of
// the record read. Returns the status of the last library call.
int read_record(const std::string& file, const std::string& path, int ncomp, Which which, int index,
                int* ntimes, double* time, const ReadRange& range = kDatasetValues) {
  const int nfull = grid_def.ncellsfull;
  OpenDataset ds;
  hid_t hs = 0;
  PV_OPEN_FILE(file, 1, ds.file, hs);
  // Registered before the status is looked at, so a file that fails to open is registered too.
  register_input_file(file);
  if (hs < 0) {
    // A failed open leaves nothing to close, so the handle is put back to the value close() skips.
    ds.file = -1;
    return as_status(hs);
  }
  PV_OPEN_GROUP(ds.file, path, ds.group, hs);
  if (hs < 0) {
    ds.group = -1;
    return as_status(hs);
  }
  int st = 0;
  int record = which == Which::index ? index : 1;
  if (which == Which::last) {
    int n = 0;
    PV_GET_DATASET_NUM_TIMES(ds.group, n, st);
    if (st < 0) return st;
    *ntimes = n;
    // Records count from 1, so the count is also the number of the last one.
    record = n;
  }
  int nvals = 0;
  PV_GET_DATASET_NUM_VALUES(ds.group, nvals, st);
  if (st < 0) return st;
  // The dataset must hold one value for each entry of the full grid, inactive ones included. The
  // test comes before the reads because the scratch arrays are sized by nfull, not by the dataset.
  if (nvals != nfull) {
    fatal_stop({"ERROR: Dataset does not match the grid", fmt::format("  File: {}", file),
                fmt::format("  Dataset: {}", path),
                fmt::format("  Dataset entries: {}, grid entries: {}", nvals, nfull)});
  }
  if (ncomp == 1) {
    // Resized only when the length differs, so repeated reads on the same grid reuse the storage.
    if (scratch.scal.size() != nfull) scratch.scal.resize(nfull);
    PV_READ_SCALAR_VALUES_AT_INDEX(ds.group, record, nfull,
                                   std::span<float>(scratch.scal.data(), scratch.scal.size()), st);
  } else {
    if (scratch.vec.size(1) != nfull || scratch.vec.size(2) != 2) scratch.vec.resize(nfull, 2);
    PV_READ_VECTOR_VALUES_AT_INDEX(ds.group, record, nfull, 2,
                                   std::span<float>(scratch.vec.data(), scratch.vec.size()), st);
  }
  if (st < 0) return st;
  const float* first = ncomp == 1 ? scratch.scal.data() : scratch.vec.data();
  // The check runs on the full-grid record, before any mapping or averaging, so it sees the values
  // as stored in the file. Both vector components lie in one block: 100 entries with ncomp 2 give
  // 200 values to check.
  check_read_values(std::span<const float>(first, static_cast<std::size_t>(ncomp) * nfull), ncomp,
                    range, file, fmt::format("dataset {}, time step {}", path, record),
                    full_grid_active());
  // The times are read in full and the one wanted is picked out. This follows the value read, so a
  // failure here returns with the scratch array already overwritten, though the callers then leave
  // their cells alone.
  if (time) {
    int n = 0;
    PV_GET_DATASET_NUM_TIMES(ds.group, n, st);
    if (st < 0) return st;
    scratch.times.resize(n);
    PV_READ_DATASET_TIMES(ds.group, n, scratch.times, st);
    if (st < 0) return st;
    // Guards the lookup below, which is zero-based: with 5 records, record 5 reads times[4] and
    // record 6 returns -1.
    if (record < 1 || record > n) return -1;
    *time = scratch.times[record - 1];
  }
  // Closed explicitly so that a failed close reaches the caller as a failed read; the destructor
  // could not report it.
  return ds.close();
}

// Scratch record -> active cells.
void scal_to_cells(Array1<float>& values) {
  // On a mesh the record holds node values, which are averaged onto the cells; on other grids its
  // entries are carried over to the active cells.
  if (!grid_def.is_mesh())
    MAP_TO_ACTIVE(scratch.scal, values);
  else
    INTP_IN_SCAL(scratch.scal, values);
}

void vec_to_cells(Array1<float>& u, Array1<float>& v) {
  if (!grid_def.is_mesh())
    MAP_TO_ACTIVE_VEC(scratch.vec, u, v);
  else
    INTP_IN_VEC(scratch.vec, u, v);
}

}  // namespace

// An empty span means that no entry is singled out as inactive. It is also returned when idactive
// is too short to hold entries 1 to nfull besides its entry 0, as the size test requires nfull + 1
// elements.
std::span<const int> full_grid_active() {
  // Every entry reaches a cell on a mesh (its nodes); on other grids only the active ones.
  const auto& g = grid_def;
  const int nfull = g.ncellsfull;
  if (g.is_mesh() || nfull < 1 || g.idactive.size() <= nfull) return {};
  // Steps over entry 0, so element 0 of the span belongs to grid entry 1.
  return std::span<const int>(g.idactive.data() + 1, static_cast<std::size_t>(nfull));
}

void check_grid_edges(std::span<const float> edges, const std::string& file,
                      const std::string& item, const std::string& what) {
  // Starting from 0 puts the first edge under the same test as the rest: it must be above 0. An
  // empty list passes.
  float before = 0.0f;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const float v = edges[k];
    // Written as "greater than" so that a NaN, for which the comparison is false, falls through to
    // the stop along with equal and smaller values. For edges 10, 20, 20 the third stops the run;
    // k is then 2, which is also the number, counted from 1, of the entry before it.
    if (v > before) {
      before = v;
      continue;
    }
    fatal_stop(
        {fmt::format("ERROR: Value {:g} is out of order", v),
         fmt::format("  Entry {} of {}", k + 1, item), "  File: " + file,
         k == 0 ? fmt::format("  The first of the {} is the width of the first cell and must be "
                              "above 0",
                              what)
                : fmt::format("  The {} must increase: entry {} is {:g}", what, k, before)});
  }
}

// Sizes both arrays ahead of the reads, which then find them the right length and skip their own
// resize. A negative cell count is taken as 0.
void size_dset_read_scratch() {
  const int nfull = std::max(grid_def.ncellsfull, 0);
  scratch.scal.resize(nfull);
  scratch.vec.resize(nfull, 2);
}

void DATASET_READ_SCAL(const std::string& file, const std::string& path, Array1<float>& values,
                       int& status, const ReadRange& range) {
  // The status is that of the closing calls on success; when it is negative the values are left as
  // they were.
  status = read_record(file, path, 1, Which::first, 1, nullptr, nullptr, range);
  if (status >= 0) scal_to_cells(values);
}

void DATASET_READ_SCAL_WAVE(const std::string& file, const std::string& path, int index,
                            double& time, Array1<float>& values, int& status) {
  // The time goes through a local so that the caller's time changes only together with the values,
  // after the whole read has succeeded.
  double t = 0.0;
  status = read_record(file, path, 1, Which::index, index, nullptr, &t);
  if (status < 0) return;
  time = t;
  scal_to_cells(values);
}

void DATASET_READ_SCAL_HOT(const std::string& file, const std::string& path, int& ntimes,
                           Array1<float>& values, double& time, int& status,
                           const ReadRange& range) {
  double t = 0.0;
  // The index argument is unused for the last record. ntimes is set as soon as the count is known,
  // so it may have changed even when a later step fails, unlike time and values.
  status = read_record(file, path, 1, Which::last, 0, &ntimes, &t, range);
  if (status < 0) return;
  time = t;
  scal_to_cells(values);
}

void DATASET_READ_VEC(const std::string& file, const std::string& path, Array1<float>& u,
                      Array1<float>& v, int& status) {
  status = read_record(file, path, 2, Which::first, 1, nullptr, nullptr);
  if (status >= 0) vec_to_cells(u, v);
}

void DATASET_READ_VEC_WAVE(const std::string& file, const std::string& path, int index,
                           double& time, Array1<float>& u, Array1<float>& v, int& status) {
  double t = 0.0;
  status = read_record(file, path, 2, Which::index, index, nullptr, &t);
  if (status < 0) return;
  time = t;
  vec_to_cells(u, v);
}

void DATASET_READ_VEC_HOT(const std::string& file, const std::string& path, int& ntimes,
                          Array1<float>& u, Array1<float>& v, double& time, int& status) {
  double t = 0.0;
  // Works as the scalar form does, with both components taken from the same record and so sharing
  // one time.
  status = read_record(file, path, 2, Which::last, 0, &ntimes, &t);
  if (status < 0) return;
  time = t;
  vec_to_cells(u, v);
}

// phi_i = (1/n_i) sum_{k=1}^{n_i} phi_node(cell2node(i,k)),   n_i = ncface(i)
void INTP_IN_SCAL(const Array1<float>& node, Array1<float>& cell) {
  const auto& g = grid_def;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    const int nf = g.ncface(i);
    // A cell without nodes is passed over, which avoids a division by zero and leaves its earlier
    // value in place.
    if (nf < 1) continue;
    float s = 0.0f;
    for (int k = 1; k <= nf; ++k) s += node(g.cell2node(i, k));
    // Plain mean, with no weighting by distance: nodes of 1, 2 and 6 give 3. Each pass writes only
    // its own cell, so the loop can run in parallel.
    cell(i) = s / static_cast<float>(nf);
  }
}

void INTP_IN_VEC(const Array2<float>& node, Array1<float>& u, Array1<float>& v) {
  const auto& g = grid_def;
#pragma omp parallel for schedule(static)
  // Averages each component by itself, so nodes (1, 0) and (0, 1) give (0.5, 0.5) and the
  // magnitude of the mean can be below that of the nodes.
  for (int i = 1; i <= g.ncells; ++i) {
    const int nf = g.ncface(i);
    if (nf < 1) continue;
    float su = 0.0f, sv = 0.0f;
    for (int k = 1; k <= nf; ++k) {
      const int n = g.cell2node(i, k);
      su += node(n, 1);
      sv += node(n, 2);
    }
    u(i) = su / static_cast<float>(nf);
    v(i) = sv / static_cast<float>(nf);
  }
}

}  // namespace zor
