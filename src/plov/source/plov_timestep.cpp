// Time-step storage: NumTimes-aware measuring, growing, reading and writing of the arrays of a
// dataset group.
#include "plov/source/plov_timestep.h"

#include <algorithm>
#include <string>

#include "plov/source/plov_hdf5.h"

namespace plov {

using namespace detail;

namespace {

// Caps a stored first dimension by NumTimes: a present, non-negative NumTimes N (N - 1 with
// one_less) caps L when L >= N. A present NumTimes of 0 therefore caps to no time step.
pvsize_t capped(hid_t group, pvsize_t stored, bool one_less) {
  // The cap is worked out afresh on each call, so a changed NumTimes takes effect at once. With 10
  // stored rows and NumTimes 4 the result is 4, or 3 with one_less; with 2 stored rows it stays 2,
  // since a cap never raises the length.
  int n = -1;
  pvtReadNumTimes(group, &n);
  if (n < 0) return stored;
  long long cap = one_less ? n - 1 : n;
  if (cap < 0) return stored;
  return stored >= static_cast<pvsize_t>(cap) ? static_cast<pvsize_t>(cap) : stored;
}

// Opens a dataset of the group and checks its simple dataspace, rank and (when class >= 0)
// its type class; -4304 on any mismatch.
int open_checked(hid_t group, const char* name, int rank, int type_class, DsetId* dset) {
  // The handle is held locally and moved to the caller only after every check has passed, so on a
  // mismatch the caller's dset keeps what it had.
  DsetId d(H5Dopen2(group, name, H5P_DEFAULT));
  if (!d.ok()) return PV_ERROR_DATASET;
  SpaceId space(H5Dget_space(d));
  if (!space.ok() || H5Sis_simple(space) <= 0) return PV_ERROR_DATASET;
  if (H5Sget_simple_extent_ndims(space) != rank) return PV_ERROR_DATASET;
  // Only the class is compared, not the size or byte order: a 4-byte and an 8-byte float both pass
  // as H5T_FLOAT, and HDF5 converts during the transfer. A type_class of -1 accepts a dataset of
  // whatever type.
  if (type_class >= 0) {
    TypeId type(H5Dget_type(d));
    if (!type.ok() || static_cast<int>(H5Tget_class(type)) != type_class) return PV_ERROR_DATASET;
  }
  *dset = std::move(d);
  return 0;
}

// Grows a dataset of rank r along its first dimension so that rows L..L+add-1 exist, where L
// is the capped (one less) first dimension; the other dimensions must equal fixed[1..]. The
// stored class must equal the memory type's class. Returns the extend status and L.
int grow_first(hid_t group, const char* name, int rank, pvsize_t add, const pvsize_t* fixed,
               hid_t mem_type, pvsize_t* old_rows) {
  // A failed open or dataspace query hands HDF5's own negative identifier back as the status,
  // while a dataset of the wrong shape or class gives PV_ERROR_DATASET. Callers therefore test for
  // a negative value, not for one particular code.
  DsetId dset(H5Dopen2(group, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0) return PV_ERROR_DATASET;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  int st = pvtGetSimpleDataspaceInfoFromName(group, name, true, &r, &dims, &maxdims);
  if (st < 0) return st;
  if (r != rank) return PV_ERROR_DATASET;
  // L comes from NumTimes - 1, so an appender expects NumTimes to count the new step already. With
  // NumTimes 4 and 10 stored rows L is 3, and a single added row lands at index 3, the fourth and
  // last row that NumTimes counts.
  pvsize_t l = dims[0];
  if (maxdims[0] != PV_UNLIMITED && maxdims[0] < l + add) return PV_ERROR_DATASET;
  // The loop starts at 1, so fixed[0] is never looked at here; the wrappers below fill it with 0
  // as a placeholder.
  for (int i = 1; i < rank; ++i)
    if (dims[i] != fixed[i]) return PV_ERROR_DATASET;
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  if (H5Tget_class(type) != H5Tget_class(mem_type)) return PV_ERROR_DATASET;
  // The stored extent never shrinks: rows beyond a NumTimes cap are reused.
  std::vector<pvsize_t> stored(rank);
  // The extent is taken again from the dataspace because dims[0] is already capped. With 10 stored
  // rows, L = 3 and add = 1 the new extent is max(10, 4) = 10; using dims here would cut the
  // dataset to 4 rows and discard the rest. With 3 stored rows and the same L it grows to 4.
  H5Sget_simple_extent_dims(space, stored.data(), nullptr);
  std::vector<pvsize_t> ext = stored;
  ext[0] = std::max(stored[0], l + add);
  herr_t es = H5Dset_extent(dset, ext.data());
  if (es < 0) return PV_ERROR_DATASET;
  if (old_rows) *old_rows = l;
  return es;
}

// Appends in two stages: grow_first checks the dataset, makes room and reports the first new row,
// then a hyperslab of the given rows is written there. The values must be contiguous in row-major
// order, rows times the product of fixed[1..] elements of mem_type.
int write_rows(hid_t group, const char* name, int rank, pvsize_t rows, const pvsize_t* fixed,
               hid_t mem_type, const void* values) {
  pvsize_t l = 0;
  int st = grow_first(group, name, rank, rows, fixed, mem_type, &l);
  if (st < 0) return st;
  // The test comes after the growth, so with skipping active the dataset still gets its new shape
  // and only the values are left out.
  if (pvpSkipWritesActive()) return 0;
  // The dataset's dataspace is fetched after the growth, because a dataspace obtained earlier
  // keeps the old extent and would not contain the new rows.
  DsetId dset(H5Dopen2(group, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  // The count starts as a copy of fixed, which supplies the trailing dimensions; its placeholder
  // first entry is replaced by rows. For 2 rows of 5 columns at L = 3, start is {3, 0} and count
  // is {2, 5}.
  std::vector<pvsize_t> start(rank, 0), count(fixed, fixed + rank);
  start[0] = l;
  count[0] = rows;
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0)
    return PV_ERROR_OUT_OF_RANGE;
  SpaceId mem(H5Screate_simple(rank, count.data(), nullptr));
  if (product(count.data(), rank) == 0) return 0;
  return H5Dwrite(dset, mem_type, mem, space, H5P_DEFAULT, values);
}

// In the one-dimensional case a row is a single element, so count is both the number of rows added
// and the number of values written.
int append_1d(hid_t group, const char* name, pvsize_t count, hid_t mem_type, const void* values) {
  pvsize_t fixed[1] = {0};
  // Only floating-point arrays (Times, Mins, Maxs) grow this way.
  if (H5Tget_class(mem_type) != H5T_FLOAT) return PV_ERROR_DATASET;
  return write_rows(group, name, 1, count, fixed, mem_type, values);
}

}  // namespace

int pvtReadNumTimes(hid_t group, int* n) {
  // An absent NumTimes is normal: the probe leaves no message. A malformed one (not a single
  // integer) counts as absent.
  int value = -1;
  {
    ErrorSilence quiet;
    if (pvpReadAttributeInt(group, "NumTimes", 1, &value) < 0) value = -1;
  }
  // The return value is 1 whether or not the attribute was found; a caller tells the cases apart
  // by n alone, where -1 means absent.
  if (n) *n = value;
  return 1;
}

// A group without NumTimes is left without one and the call still reports 1, so the attribute
// stays optional. Otherwise the stored value goes up by one, for example from 3 to 4, and a failed
// write returns its negative status.
int pvtIncrementNumTimes(hid_t group) {
  int n = -1;
  pvtReadNumTimes(group, &n);
  if (n < 0) return 1;
  int next = n + 1;
  int st = pvpWriteAttributeInt(group, "NumTimes", 1, &next);
  return st < 0 ? st : 1;
}

int pvtGetSimpleDataspaceInfoFromName(hid_t group, const char* name, bool one_less, int* rank,
                                      std::vector<pvsize_t>* dims, std::vector<pvsize_t>* maxdims) {
  DsetId dset(H5Dopen2(group, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  int r = 0;
  std::vector<pvsize_t> d, m;
  int st = pvpGetSimpleDataspaceInfo(space, &r, &d, &m);
  if (st < 0) return st;
  // Only the current first dimension is capped; maxdims keeps the dataset's real limits, which the
  // growing code needs. A rank of 0 has no first dimension to cap. The outputs are filled only
  // once all queries have succeeded, and null outputs are skipped.
  if (r > 0) d[0] = capped(group, d[0], one_less);
  if (rank) *rank = r;
  if (dims) *dims = std::move(d);
  if (maxdims) *maxdims = std::move(m);
  return 0;
}

int pvtAppendValues1D(hid_t group, const char* name, pvsize_t count, const double* values) {
  return append_1d(group, name, count, H5T_NATIVE_DOUBLE, values);
}
int pvtAppendValues1DFloat(hid_t group, const char* name, pvsize_t count, const float* values) {
  return append_1d(group, name, count, H5T_NATIVE_FLOAT, values);
}

// Makes room only: no values are written and the index of the first new row is not handed back.
// mem_type serves just for the class check against the stored type.
int pvtAppendRow2D(hid_t group, const char* name, pvsize_t rows, pvsize_t cols, hid_t mem_type) {
  pvsize_t fixed[2] = {0, cols};
  return grow_first(group, name, 2, rows, fixed, mem_type, nullptr);
}

// The three-dimensional counterpart of pvtAppendRow2D: it extends the dataset by whole planes of
// dim1 by dim2 and leaves the writing to the caller.
int pvtExtendPlanes3D(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1, pvsize_t dim2,
                      hid_t mem_type) {
  pvsize_t fixed[3] = {0, dim1, dim2};
  return grow_first(group, name, 3, planes, fixed, mem_type, nullptr);
}

int pvtAppendRows2DFloat(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                         const float* values) {
  pvsize_t fixed[2] = {0, cols};
  return write_rows(group, name, 2, rows, fixed, H5T_NATIVE_FLOAT, values);
}
int pvtAppendRows2DDouble(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                          const double* values) {
  pvsize_t fixed[2] = {0, cols};
  return write_rows(group, name, 2, rows, fixed, H5T_NATIVE_DOUBLE, values);
}
// H5T_NATIVE_UCHAR belongs to HDF5's integer class, so the class check in grow_first accepts
// integer datasets here and refuses floating-point ones.
int pvtAppendRows2DChar(hid_t group, const char* name, pvsize_t rows, pvsize_t cols,
                        const unsigned char* values) {
  pvsize_t fixed[2] = {0, cols};
  return write_rows(group, name, 2, rows, fixed, H5T_NATIVE_UCHAR, values);
}
int pvtAppendPlanes3DDouble(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1,
                            pvsize_t dim2, const double* values) {
  pvsize_t fixed[3] = {0, dim1, dim2};
  return write_rows(group, name, 3, planes, fixed, H5T_NATIVE_DOUBLE, values);
}
int pvtAppendPlanes3DFloat(hid_t group, const char* name, pvsize_t planes, pvsize_t dim1,
                           pvsize_t dim2, const float* values) {
  pvsize_t fixed[3] = {0, dim1, dim2};
  return write_rows(group, name, 3, planes, fixed, H5T_NATIVE_FLOAT, values);
}

namespace {
// The caller must pass exactly the capped length, as the buffer is sized by n. With 10 stored
// values and NumTimes 4, n = 4 reads the first four and n = 10 is refused. An n of 0 that matches
// returns 0 without touching values.
int read_1d_capped(hid_t group, const char* name, int n, hid_t mem_type, void* values) {
  DsetId dset;
  if (open_checked(group, name, 1, -1, &dset) < 0) return PV_ERROR_DATASET;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  if (pvtGetSimpleDataspaceInfoFromName(group, name, false, &r, &dims, &maxdims) < 0)
    return PV_ERROR_DATASET;
  if (n < 0 || dims[0] != static_cast<pvsize_t>(n)) return PV_ERROR_DATASET;
  if (n == 0) return 0;
  SpaceId space(H5Dget_space(dset));
  pvsize_t start = 0, count = static_cast<pvsize_t>(n);
  H5Sselect_hyperslab(space, H5S_SELECT_SET, &start, nullptr, &count, nullptr);
  SpaceId mem(H5Screate_simple(1, &count, nullptr));
  return H5Dread(dset, mem_type, mem, space, H5P_DEFAULT, values);
}
}  // namespace

int pvtReadDset1DDouble(hid_t group, const char* name, int n, double* values) {
  return read_1d_capped(group, name, n, H5T_NATIVE_DOUBLE, values);
}
int pvtReadDset1DFloat(hid_t group, const char* name, int n, float* values) {
  return read_1d_capped(group, name, n, H5T_NATIVE_FLOAT, values);
}

int pvtReadDset2DFloatPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                              pvsize_t nc, float* values) {
  // The argument order changes here: this function takes both starts and then both counts, whereas
  // the called one takes start and count for each dimension in turn. All four share a type, so the
  // compiler would not notice a swap.
  return pvpReadDset2DFloatPortion(group, name, r, nr, c, nc, values);
}

int pvtReadDset2DDoublePortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                               pvsize_t nc, double* values) {
  pvsize_t s[2] = {r, c}, n[2] = {nr, nc};
  int st = pvpReadBlocks(group, name, 2, H5T_FLOAT, H5T_NATIVE_DOUBLE, 1, s, n, values);
  // The added message names the dataset and the status, and the status itself is returned
  // unchanged.
  if (st < 0)
    pvpPushErrorMessage("ERROR in pvtReadDset2DDoublePortion: dataset " + std::string(name) +
                        " (status " + std::to_string(st) + ")");
  return st;
}

int pvtReadDset2DIntPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                            pvsize_t nc, int* values) {
  // Starts and counts are interleaved here too, as in the float version.
  return pvpReadDset2DIntPortion(group, name, r, nr, c, nc, values);
}

int pvtReadDset2DCharPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                             pvsize_t nc, unsigned char* values) {
  return pvpReadDset2DCharPortion(group, name, r, nr, c, nc, values);
}

int pvtReadDset3DDoublePortion(hid_t group, const char* name, const pvsize_t start[3],
                               const pvsize_t count[3], double* values) {
  return pvpReadDset3DDoublePortion(group, name, start, count, values);
}

int pvtReadDset3DFloatPortion(hid_t group, const char* name, const pvsize_t start[3],
                              const pvsize_t count[3], float* values) {
  return pvpReadDset3DFloatPortion(group, name, start, count, values);
}

// Unlike the append functions this one writes at a position the caller chooses, and it can grow
// the dataset along both dimensions to make the block fit.
int pvtWriteDset2DFloatPortion(hid_t group, const char* name, pvsize_t r, pvsize_t c, pvsize_t nr,
                               pvsize_t nc, const float* values) {
  DsetId dset;
  if (open_checked(group, name, 2, H5T_FLOAT, &dset) < 0) return PV_ERROR_DATASET;
  int rank = 0;
  std::vector<pvsize_t> dims, maxdims;
  // Of these results only maxdims is used below; the block's position and the new extent are
  // measured against the stored size, not the capped one.
  int st = pvtGetSimpleDataspaceInfoFromName(group, name, true, &rank, &dims, &maxdims);
  if (st < 0) return st;
  SpaceId space(H5Dget_space(dset));
  std::vector<pvsize_t> stored(2);
  H5Sget_simple_extent_dims(space, stored.data(), nullptr);
  // Each dimension grows only if the block passes its end. With 4 by 10 stored, a block of 2 rows
  // and 10 columns at row 3, column 0 gives 5 by 10.
  std::vector<pvsize_t> ext = {std::max(stored[0], r + nr), std::max(stored[1], c + nc)};
  if (ext != stored) {
    for (int i = 0; i < 2; ++i)
      if (maxdims[i] != PV_UNLIMITED && ext[i] > maxdims[i]) return PV_ERROR_DATASET;
    if (H5Dset_extent(dset, ext.data()) < 0) return PV_ERROR_DATASET;
    // The earlier dataspace still has the old extent, against which a block in the new area would
    // fail the validity test below.
    space.reset(H5Dget_space(dset));
  }
  pvsize_t s[2] = {r, c}, n[2] = {nr, nc};
  // HDF5 accepts a hyperslab that reaches outside the extent when it is selected, so
  // H5Sselect_valid has to make the bounds check.
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, s, nullptr, n, nullptr) < 0 ||
      H5Sselect_valid(space) <= 0)
    return PV_ERROR_OUT_OF_RANGE;
  SpaceId mem(H5Screate_simple(2, n, nullptr));
  if (nr * nc == 0) return 0;
  return H5Dwrite(dset, H5T_NATIVE_FLOAT, mem, space, H5P_DEFAULT, values);
}

int pvtAccessDset2DFloatBlocks(hid_t group, const char* name, int nblocks,
                               const pvsize_t* row_start, const pvsize_t* row_count,
                               const pvsize_t* col_start, const pvsize_t* col_count, float* values,
                               bool write) {
  DsetId dset;
  if (open_checked(group, name, 2, H5T_FLOAT, &dset) < 0) return PV_ERROR_DATASET;
  SpaceId space(H5Dget_space(dset));
  // A fresh dataspace has all its elements selected, and OR-ing blocks into that would keep
  // everything; clearing it first leaves just the union of the blocks.
  H5Sselect_none(space);
  for (int b = 0; b < nblocks; ++b) {
    pvsize_t s[2] = {row_start[b], col_start[b]}, n[2] = {row_count[b], col_count[b]};
    herr_t st = H5Sselect_hyperslab(space, H5S_SELECT_OR, s, nullptr, n, nullptr);
    if (st < 0) return st;
  }
  if (H5Sselect_valid(space) <= 0) return PV_ERROR_OUT_OF_RANGE;
  // The buffer length is the size of the union, so shared elements count once: two 2 by 2 blocks
  // that overlap in one element need 7 values, not 8. An empty selection returns 0 with no
  // transfer.
  hssize_t np = H5Sget_select_npoints(space);
  if (np <= 0) return static_cast<int>(np);
  pvsize_t m = static_cast<pvsize_t>(np);
  SpaceId mem(H5Screate_simple(1, &m, nullptr));
  return write ? H5Dwrite(dset, H5T_NATIVE_FLOAT, mem, space, H5P_DEFAULT, values)
               : H5Dread(dset, H5T_NATIVE_FLOAT, mem, space, H5P_DEFAULT, values);
}

int pvtAccessDsetFloatPoints(hid_t group, const char* name, int rank, pvsize_t npoints,
                             const pvsize_t* coords, float* values, bool write) {
  DsetId dset;
  if (open_checked(group, name, rank, H5T_FLOAT, &dset) < 0) return PV_ERROR_DATASET;
  // The dataset has been checked by now, so an empty list still fails on a wrong name, rank or
  // class.
  if (npoints == 0) return 0;
  SpaceId space(H5Dget_space(dset));
  std::vector<pvsize_t> dims(rank);
  H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  // Coordinates lie point after point: with rank 3, point 2 occupies entries 6 to 8. They are
  // compared with the stored extent, and one bad coordinate refuses the whole list before anything
  // is transferred.
  for (pvsize_t p = 0; p < npoints; ++p)
    for (int i = 0; i < rank; ++i)
      if (coords[p * rank + i] >= dims[i]) return PV_ERROR_OUT_OF_RANGE;
  // An element selection keeps the order of the list, so values[p] belongs to point p, unlike the
  // block access above, which follows the dataset's own order.
  herr_t st = H5Sselect_elements(space, H5S_SELECT_SET, npoints, coords);
  if (st < 0) return st;
  SpaceId mem(H5Screate_simple(1, &npoints, nullptr));
  return write ? H5Dwrite(dset, H5T_NATIVE_FLOAT, mem, space, H5P_DEFAULT, values)
               : H5Dread(dset, H5T_NATIVE_FLOAT, mem, space, H5P_DEFAULT, values);
}

}  // namespace plov
