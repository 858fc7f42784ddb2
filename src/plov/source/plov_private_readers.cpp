// Reading dataset groups back: numbers of time steps, values, components and activity flags,
// units, times, extremes, and values by time step, across time steps or at listed locations,
// for the dense layout and for the sparse layout in which a 2-D integer dataset "Indices"
// (parallel to Values) names the 1-based location of each stored column (-1: none).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"
#include "plov/source/plov_timestep.h"

namespace plov {

using namespace detail;

namespace {

bool is_scalar(hid_t g) { return pvpIsGroupOfType(g, kScalar); }
bool is_vector(hid_t g) { return pvpIsGroupOfType(g, kVector); }
// This test alone decides between the two layouts: a group is sparse when its "Indices" dataset
// can be opened.
bool has_indices(hid_t g) { return DsetId(open_dset_quiet(g, "Indices")).ok(); }

// Stored shape of a dataset of the group (no NumTimes cap); -4304 when it is missing or not
// of the given rank.
int stored_shape_quiet(hid_t g, const char* name, int rank, std::vector<pvsize_t>* dims) {
  DsetId d(open_dset_quiet(g, name));
  if (!d.ok()) return PV_ERROR_DATASET;
  SpaceId space(H5Dget_space(d));
  if (!space.ok() || H5Sis_simple(space) <= 0) return PV_ERROR_DATASET;
  if (H5Sget_simple_extent_ndims(space) != rank) return PV_ERROR_DATASET;
  // The caller's vector is replaced only once the rank matches, so after an error it holds what it
  // held before.
  dims->assign(rank, 0);
  H5Sget_simple_extent_dims(space, dims->data(), nullptr);
  return 0;
}

// Width of block k of a row of c columns read in blocks of b.
pvsize_t block_width(pvsize_t k, pvsize_t b, pvsize_t c) {
  // With c = 25 and b = 10 the blocks 0, 1, 2 and 3 have widths 10, 10, 5 and 0. Zero marks the
  // end of the row and is what stops for_index_blocks.
  if ((k + 1) * b < c) return b;
  return c > k * b ? c - k * b : 0;
}

// The buffer limit is used as a number of values, not bytes. It is raised to at least 1 because a
// block size of 0 would give width 0 at once and the row would seem empty.
pvsize_t block_size() { return static_cast<pvsize_t>(std::max<int64_t>(pvpGetMaxBufferSize(), 1)); }

// Calls f(first_column, width, indices) for each block of row `row` of Indices.
template <class F>
int for_index_blocks(hid_t g, pvsize_t row, pvsize_t columns, F&& f) {
  // The result of f steers the loop: 0 goes on to the next block, anything else ends it and is
  // returned. A negative value therefore reports an error and a positive one a search that has
  // finished. Reading in blocks keeps memory bounded however wide the row is.
  const pvsize_t b = block_size();
  std::vector<int> idx;
  for (pvsize_t k = 0;; ++k) {
    pvsize_t w = block_width(k, b, columns);
    if (w == 0) break;
    idx.resize(w);
    int st = pvtReadDset2DIntPortion(g, "Indices", row, k * b, 1, w, idx.data());
    if (st < 0) return st;
    st = f(k * b, w, idx);
    if (st != 0) return st;
  }
  return 0;
}

// One time step of values (ncomp 0 for a scalar dataset) into out[n (x ncomp)].
template <class T>
int read_record(hid_t g, int64_t index, int n, int ncomp, hid_t mem, int type_class, T* out) {
  // Steps are numbered from 1. A dense record is read straight into out; a sparse one is read
  // block by block and scattered. Locations that no column names keep whatever the caller had put
  // in out, so a caller who needs a default must fill it beforehand.
  const bool vector = ncomp > 0;
  if (n <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1) return PV_ERROR_OUT_OF_RANGE;
  const int rank = vector ? 3 : 2;
  const pvsize_t nc = vector ? static_cast<pvsize_t>(ncomp) : 1;
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(g, "Values", rank, &dims) < 0) return PV_ERROR_DATASET;
  if (vector && dims[2] != nc) return PV_ERROR_DATASET;
  const pvsize_t row = static_cast<pvsize_t>(index - 1);
  if (row >= dims[0]) return PV_ERROR_OUT_OF_RANGE;
  if (!has_indices(g)) {
    // A whole record must have exactly the stored number of values.
    if (dims[1] != static_cast<pvsize_t>(n)) return PV_ERROR_DATASET;
    // Selects one row, all columns and all components; for a scalar dataset the rank is 2 and the
    // third entries are unused.
    pvsize_t start[3] = {row, 0, 0}, count[3] = {1, dims[1], nc};
    return pvpReadBlocks(g, "Values", rank, type_class, mem, 1, start, count, out);
  }
  // The two datasets are parallel, so Indices must have as many columns as Values and must also
  // contain this row.
  std::vector<pvsize_t> idims;
  if (stored_shape_quiet(g, "Indices", 2, &idims) < 0 || idims[1] != dims[1] || row >= idims[0])
    return PV_ERROR_DATASET;
  // First pass: every location the row names must lie within the output.
  int st = for_index_blocks(g, row, dims[1], [&](pvsize_t, pvsize_t w, std::vector<int>& idx) {
    // Checking the whole row before any value is written means that an index outside 1..n leaves
    // out untouched. An entry of -1 is allowed and skipped later.
    for (pvsize_t j = 0; j < w; ++j)
      if (idx[j] != -1 && (idx[j] < 1 || idx[j] > n)) return PV_ERROR_OUT_OF_RANGE;
    return 0;
  });
  if (st < 0) return st;
  // Second pass: scatter each block of values onto its locations.
  std::vector<T> block;
  // Keeps the status of the latest block read, so that a sparse read hands back the reader's
  // status as the dense path does. The callback itself must return 0, since any other value would
  // end the loop.
  int last = 0;
  st = for_index_blocks(g, row, dims[1], [&](pvsize_t c0, pvsize_t w, std::vector<int>& idx) {
    block.resize(w * nc);
    pvsize_t start[3] = {row, c0, 0}, count[3] = {1, w, nc};
    last = pvpReadBlocks(g, "Values", rank, type_class, mem, 1, start, count, block.data());
    if (last < 0) return last;
    for (pvsize_t j = 0; j < w; ++j) {
      if (idx[j] == -1) continue;
      // With three components, index 4 goes to out[9] to out[11]. If two columns name the same
      // location the later column wins, as columns are visited in ascending order.
      std::copy_n(block.data() + j * nc, nc, out + static_cast<pvsize_t>(idx[j] - 1) * nc);
    }
    return 0;
  });
  return st < 0 ? st : last;
}

// One location across count time steps from `first` into out[count (x ncomp)].
template <class T>
int read_across(hid_t g, int location, int64_t first, int count, int ncomp, hid_t mem,
                int type_class, T* out) {
  // The location is turned into one column of Values, and that column is then read over count
  // rows. In the sparse layout the column has to be searched for first.
  const bool vector = ncomp > 0;
  if (count <= 0) return PV_ERROR_NO_VALUES;
  if (location < 1 || first < 1) return PV_ERROR_OUT_OF_RANGE;
  const int rank = vector ? 3 : 2;
  const pvsize_t nc = vector ? static_cast<pvsize_t>(ncomp) : 1;
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(g, "Values", rank, &dims) < 0) return PV_ERROR_DATASET;
  if (vector && dims[2] != nc) return PV_ERROR_DATASET;
  // Right as it stands for the dense layout; the search below replaces it in the sparse one.
  pvsize_t column = static_cast<pvsize_t>(location - 1);
  if (has_indices(g)) {
    // The column whose index in the first time step asked for names the location.
    bool found = false;
    // Only the row of step `first` is searched, so the read relies on a column naming the same
    // location through all the steps asked for.
    int st = for_index_blocks(g, static_cast<pvsize_t>(first - 1), dims[1],
                              [&](pvsize_t c0, pvsize_t w, std::vector<int>& idx) {
                                for (pvsize_t j = 0; j < w; ++j)
                                  if (idx[j] == location) {
                                    column = c0 + j;
                                    found = true;
                                    // A positive result ends the search at the first match without
                                    // counting as an error.
                                    return 1;
                                  }
                                return 0;
                              });
    if (st < 0) return st;
    // A location that no column names is an error here, whereas read_record simply leaves such a
    // location alone.
    if (!found) return PV_ERROR_OUT_OF_RANGE;
  }
  // One column over count rows: out receives the steps one after another, each with its nc
  // components together.
  pvsize_t start[3] = {static_cast<pvsize_t>(first - 1), column, 0};
  pvsize_t cnt[3] = {static_cast<pvsize_t>(count), 1, nc};
  return pvpReadBlocks(g, "Values", rank, type_class, mem, 1, start, cnt, out);
}

// Builds an explicit list of points instead of a block, because the locations may be scattered,
// unordered or repeated. Time runs slowest and the component fastest: with 2 locations and 3
// components, step 1, location entry 0, component 2 is point (1 * 2 + 0) * 3 + 2 = 8.
int read_at_indices(hid_t g, int count, const int* locations, int64_t first, int ntimes, int ncomp,
                    float* out) {
  if (count <= 0 || ntimes <= 0) return PV_ERROR_NO_VALUES;
  if (first < 1) return PV_ERROR_OUT_OF_RANGE;
  const bool vector = ncomp > 0;
  const int rank = vector ? 3 : 2;
  const int nc = vector ? ncomp : 1;
  std::vector<pvsize_t> points;
  // The cast comes first so that the whole product is computed in size_t and not in int. Each
  // point takes rank coordinates.
  points.reserve(static_cast<size_t>(count) * ntimes * nc * rank);
  for (int t = 0; t < ntimes; ++t)
    for (int i = 0; i < count; ++i) {
      // Location 0 or below would wrap to a huge unsigned column once 1 is subtracted. The list is
      // complete before any reading starts, so a bad location leaves out unchanged.
      if (locations[i] < 1) return PV_ERROR_OUT_OF_RANGE;
      for (int c = 0; c < nc; ++c) {
        points.push_back(static_cast<pvsize_t>(first - 1 + t));
        points.push_back(static_cast<pvsize_t>(locations[i] - 1));
        if (vector) points.push_back(static_cast<pvsize_t>(c));
      }
    }
  return pvtAccessDsetFloatPoints(g, "Values", rank, points.size() / rank, points.data(), out,
                                  false);
}

// limit bounds the stored text without its terminator, while capacity must include it: a text of 4
// characters needs a capacity of 5. An overlong stored text and a caller's buffer that is too
// small give different errors, and nothing is copied in either case.
int copy_units(hid_t g, const char* attr, size_t limit, char* text, int capacity) {
  std::vector<std::string> texts;
  int st = pvpReadAttributeString(g, attr, 1, &texts);
  if (st < 0) return st;
  const std::string& t = texts[0];
  if (t.size() > limit) return PV_ERROR_DATASET;
  if (!text || capacity < static_cast<int>(t.size()) + 1) return PV_ERROR_OUT_OF_RANGE;
  // The extra byte copies the terminating zero that c_str() supplies.
  std::memcpy(text, t.c_str(), t.size() + 1);
  return st;
}

}  // namespace

// ---------------------------------------------------------------- queries

int pvGetDatasetNumTimes(hid_t group, int* count) {
  // "Times" must exist as a 1-D dataset even when the count is recorded separately. The recorded
  // count wins if there is one; otherwise the length of "Times" is the number of steps.
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(group, "Times", 1, &dims) < 0) return PV_ERROR_DATASET;
  int n = -1;
  int st = pvtReadNumTimes(group, &n);
  if (count) *count = n >= 0 ? n : static_cast<int>(dims[0]);
  return st;
}

// Only the recorded count changes; no rows are removed, which is the task of pvCutDatasetTimes.
// The count can be kept or lowered but not raised: with 10 steps 7 is accepted and 11 refused.
int pvSetDatasetNumTimes(hid_t group, int n) {
  int current = -1;
  if (pvGetDatasetNumTimes(group, &current) < 0 || current < 0) {
    // Without a usable count from "Times" the number of rows of "Values" serves as the upper
    // limit.
    DsetId values(H5Dopen2(group, "Values", H5P_DEFAULT));
    if (!values.ok()) return static_cast<int>(values.get());
    SpaceId space(H5Dget_space(values));
    if (!space.ok()) return static_cast<int>(space.get());
    if (H5Sis_simple(space) <= 0 || H5Sget_simple_extent_ndims(space) < 1) return PV_ERROR_DATASET;
    std::vector<pvsize_t> dims(H5Sget_simple_extent_ndims(space));
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    current = static_cast<int>(dims[0]);
  }
  if (n < 0 || n > current) return -1;
  return pvpWriteAttributeInt(group, "NumTimes", 1, &n);
}

int pvCutDatasetTimes(hid_t group, int n) {
  // Unlike pvSetDatasetNumTimes this discards stored rows. Passing the current count is allowed
  // and still trims rows stored beyond it.
  int current = -1;
  if (pvGetDatasetNumTimes(group, &current) < 0 || n < 0 || n > current) return PV_ERROR_DATASET;
  // The arrays that grow by one row a step are those whose first dimension is unlimited
  // ("Times", "Values", "Mins", "Maxs", "Active", "Indices"); each keeps its first n rows.
  H5G_info_t info;
  if (H5Gget_info(group, &info) < 0) return PV_ERROR_DATASET;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    // The first call has no buffer and returns only the length of the name, without its
    // terminator; hence the extra byte for the second call.
    const ssize_t len =
        H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (len < 0) return PV_ERROR_DATASET;
    std::vector<char> name(static_cast<std::size_t>(len) + 1);
    H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(),
                       H5P_DEFAULT);
    const ::hid_t object = H5Oopen(group, name.data(), H5P_DEFAULT);
    if (object < 0) return PV_ERROR_DATASET;
    // The group may also hold subgroups or named types. Their identifiers are closed by hand
    // because only datasets are handed on to DsetId.
    if (H5Iget_type(object) != H5I_DATASET) {
      H5Oclose(object);
      continue;
    }
    DsetId dset(object);
    SpaceId space(H5Dget_space(dset));
    if (!space.ok() || H5Sis_simple(space) <= 0) return PV_ERROR_DATASET;
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 1) continue;
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank)), maxdims(dims.size());
    H5Sget_simple_extent_dims(space, dims.data(), maxdims.data());
    // Fixed-size datasets are left alone, and so are those already short enough, since setting the
    // extent to n would lengthen them. For n = 5 an unlimited dataset of 8 rows is cut to 5 and
    // one of 3 rows stays at 3.
    if (maxdims[0] != H5S_UNLIMITED || dims[0] <= static_cast<hsize_t>(n)) continue;
    // Only the number of rows changes; the other dimensions are passed back as they were read.
    dims[0] = static_cast<hsize_t>(n);
    if (H5Dset_extent(dset, dims.data()) < 0) return PV_ERROR_DATASET;
  }
  // A group that counts its steps keeps counting them; one without the count (the extent is
  // its count) gets none.
  int counted = -1;
  pvtReadNumTimes(group, &counted);
  return counted < 0 ? 1 : pvpWriteAttributeInt(group, "NumTimes", 1, &n);
}

// For vector groups and dense scalar groups this is the number of stored columns. For a sparse
// scalar group it is the number of columns in use in the first time step: a first row of 4, -1, 7
// gives 2.
int pvGetDatasetNumValues(hid_t group, int* count) {
  std::vector<pvsize_t> dims;
  if (is_vector(group)) {
    if (stored_shape_quiet(group, "Values", 3, &dims) < 0) return PV_ERROR_DATASET;
    if (count) *count = static_cast<int>(dims[1]);
    return 1;
  }
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  if (stored_shape_quiet(group, "Values", 2, &dims) < 0) return PV_ERROR_DATASET;
  if (!has_indices(group)) {
    if (count) *count = static_cast<int>(dims[1]);
    return 1;
  }
  std::vector<pvsize_t> idims;
  // At least one row is required because the count below reads row 0.
  if (stored_shape_quiet(group, "Indices", 2, &idims) < 0 || idims[0] < 1) return PV_ERROR_DATASET;
  int used = 0;
  int st = for_index_blocks(group, 0, idims[1], [&](pvsize_t, pvsize_t w, std::vector<int>& idx) {
    for (pvsize_t j = 0; j < w; ++j) used += idx[j] != -1;
    return 0;
  });
  if (st < 0) return st;
  if (count) *count = used;
  return 1;
}

// A scalar group gives an error here and not a count of 1.
int pvGetDatasetNumComponents(hid_t group, int* count) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(group, "Values", 3, &dims) < 0) return PV_ERROR_DATASET;
  if (count) *count = static_cast<int>(dims[2]);
  return 1;
}

// Activity flags are optional: a group without "Active" succeeds with a count of 0, while one
// whose "Active" is not 2-D is an error.
int pvGetDatasetNumActive(hid_t group, int* count) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  if (!DsetId(open_dset_quiet(group, "Active")).ok()) {
    if (count) *count = 0;
    return 1;
  }
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(group, "Active", 2, &dims) < 0) return PV_ERROR_DATASET;
  if (count) *count = static_cast<int>(dims[1]);
  return 1;
}

// The stored text may have up to 25 characters, so a buffer of 26 bytes is enough for whatever
// this accepts.
int pvReadDatasetTimeUnits(hid_t group, char* text, int capacity) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return copy_units(group, "TimeUnits", 25, text, capacity);
}

// Allows up to 100 characters, so 101 bytes are enough.
int pvReadDatasetUnits(hid_t group, char* text, int capacity) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return copy_units(group, "DatasetUnits", 100, text, capacity);
}

// ---------------------------------------------------------------- whole arrays

int pvReadDatasetTimes(hid_t group, int n, double* times) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return pvtReadDset1DDouble(group, "Times", n, times);
}
int pvReadDatasetMins(hid_t group, int n, float* mins) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return pvtReadDset1DFloat(group, "Mins", n, mins);
}
int pvReadDatasetMaxs(hid_t group, int n, float* maxs) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return pvtReadDset1DFloat(group, "Maxs", n, maxs);
}
// Reads the same "Mins" dataset as pvReadDatasetMins, but into doubles.
int pvReadDatasetMinsDouble(hid_t group, int n, double* mins) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return pvtReadDset1DDouble(group, "Mins", n, mins);
}
int pvReadDatasetMaxsDouble(hid_t group, int n, double* maxs) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  return pvtReadDset1DDouble(group, "Maxs", n, maxs);
}

// ---------------------------------------------------------------- activity flags

int pvReadActivityTimestep(hid_t group, int64_t index, int n, unsigned char* flags) {
  // n must equal the stored row width exactly; a partial row is refused. The step is numbered from
  // 1 and becomes a row counted from 0.
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  if (n <= 0) return PV_ERROR_NO_VALUES;
  if (index < 1) return PV_ERROR_OUT_OF_RANGE;
  std::vector<pvsize_t> dims;
  if (stored_shape_quiet(group, "Active", 2, &dims) < 0) return PV_ERROR_DATASET;
  if (dims[1] != static_cast<pvsize_t>(n)) return PV_ERROR_DATASET;
  return pvtReadDset2DCharPortion(group, "Active", index - 1, 0, 1, n, flags);
}

// Reads one column over count rows: location 3 from step 2 with count 4 takes rows 1 to 4 of
// column 2.
int pvReadActivityAcrossTimes(hid_t group, int location, int64_t first, int count,
                              unsigned char* flags) {
  if (!is_dataset_group(group)) return PV_ERROR_DATASET;
  if (count <= 0) return PV_ERROR_NO_VALUES;
  if (location < 1 || first < 1) return PV_ERROR_OUT_OF_RANGE;
  return pvtReadDset2DCharPortion(group, "Active", first - 1, location - 1, count, 1, flags);
}

// ---------------------------------------------------------------- values

int pvReadScalarValuesAtIndex(hid_t group, int64_t index, int n, float* values) {
  // A component count of 0 tells read_record to expect a 2-D "Values" dataset with no component
  // dimension.
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_record(group, index, n, 0, H5T_NATIVE_FLOAT, H5T_FLOAT, values);
}
int pvReadScalarValuesAtIndexDouble(hid_t group, int64_t index, int n, double* values) {
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_record(group, index, n, 0, H5T_NATIVE_DOUBLE, H5T_FLOAT, values);
}
int pvReadScalarValuesAtIndexInt(hid_t group, int64_t index, int n, int* values) {
  // Sparse groups are refused for integers, so of the two paths in read_record only the dense one
  // is used here.
  if (!is_scalar(group) || has_indices(group)) return PV_ERROR_DATASET;
  return read_record(group, index, n, 0, H5T_NATIVE_INT, H5T_INTEGER, values);
}
int pvReadScalarValueAcrossTimes(hid_t group, int location, int64_t first, int count,
                                 float* values) {
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_across(group, location, first, count, 0, H5T_NATIVE_FLOAT, H5T_FLOAT, values);
}
int pvReadScalarValueAcrossTimesDouble(hid_t group, int location, int64_t first, int count,
                                       double* values) {
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_across(group, location, first, count, 0, H5T_NATIVE_DOUBLE, H5T_FLOAT, values);
}
int pvReadScalarValueAcrossTimesInt(hid_t group, int location, int64_t first, int count,
                                    int* values) {
  // There is no test for "Indices" as in pvReadScalarValuesAtIndexInt: in a sparse group
  // read_across looks up the location's column.
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_across(group, location, first, count, 0, H5T_NATIVE_INT, H5T_INTEGER, values);
}
// values receives count * ntimes floats, all locations of the first step before those of the
// second.
int pvReadScalarValuesAtIndices(hid_t group, int count, const int* locations, int64_t first,
                                int ntimes, float* values) {
  if (!is_scalar(group)) return PV_ERROR_DATASET;
  return read_at_indices(group, count, locations, first, ntimes, 0, values);
}
int pvReadVectorValuesAtIndex(hid_t group, int64_t index, int n, int ncomp, float* values) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  // Needed before the call because read_record takes 0 components to mean a scalar dataset and
  // would then look for a 2-D "Values".
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return read_record(group, index, n, ncomp, H5T_NATIVE_FLOAT, H5T_FLOAT, values);
}
int pvReadVectorValuesAtIndexDouble(hid_t group, int64_t index, int n, int ncomp, double* values) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return read_record(group, index, n, ncomp, H5T_NATIVE_DOUBLE, H5T_FLOAT, values);
}
// values must hold count * ncomp floats; component c of the t-th step read, both counted from 0,
// is at t * ncomp + c.
int pvReadVectorValueAcrossTimes(hid_t group, int location, int64_t first, int count, int ncomp,
                                 float* values) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return read_across(group, location, first, count, ncomp, H5T_NATIVE_FLOAT, H5T_FLOAT, values);
}
int pvReadVectorValueAcrossTimesDouble(hid_t group, int location, int64_t first, int count,
                                       int ncomp, double* values) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return read_across(group, location, first, count, ncomp, H5T_NATIVE_DOUBLE, H5T_FLOAT, values);
}
int pvReadVectorValuesAtIndices(hid_t group, int count, const int* locations, int64_t first,
                                int ntimes, int ncomp, float* values) {
  if (!is_vector(group)) return PV_ERROR_DATASET;
  // Without this check read_at_indices would build two coordinates per point, too few for the 3-D
  // "Values" of a vector group.
  if (ncomp <= 0) return PV_ERROR_NO_VALUES;
  return read_at_indices(group, count, locations, first, ntimes, ncomp, values);
}

}  // namespace plov
