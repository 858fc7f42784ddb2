// Typed access to HDF5 attributes and datasets with the library's conventions: a fixed memory
// type per routine, a check of the stored type class and shape before every read, datasets
// that grow when data are appended or written beyond their end, and the dataset-creation
// parameter record from which every dataset is created.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

namespace plov {

using namespace detail;

namespace {

// Fixed-length, null-terminated C text type of the given size (caller closes).
::hid_t text_type(size_t size) {
  ::hid_t t = H5Tcopy(H5T_C_S1);
  // A failed copy is handed back unchanged, so callers find the error by testing the identifier.
  if (t < 0) return t;
  // HDF5 refuses a string type of size 0, so an empty request still gets one byte.
  H5Tset_size(t, std::max<size_t>(size, 1));
  H5Tset_strpad(t, H5T_STR_NULLTERM);
  return t;
}

// Type and one-entry space of a single text with its terminator: 1, else the failed call's
// status.
int single_text(const char* text, TypeId* type, SpaceId* space) {
  // The terminator is counted in the stored size, so "abc" gives a type of 4 bytes. The text must
  // be a valid null-terminated string, since strlen runs on it first.
  type->reset(text_type(std::strlen(text) + 1));
  if (!type->ok()) return static_cast<int>(type->get());
  // A single text is stored as a one-dimensional space of one entry, not as a scalar.
  // pvpReadStringDset insists on that rank, so the two must change together.
  hsize_t d = 1;
  space->reset(H5Screate_simple(1, &d, &d));
  if (!space->ok()) return static_cast<int>(space->get());
  return 1;
}

// Checks that an open dataset's values are of the type class wanted: 0, else code, or the
// status of reading its type.
int require_type_class(::hid_t dset, int wanted, int code) {
  // Only the class is compared, not size or byte order: a 4-byte and an 8-byte float both pass as
  // H5T_FLOAT, and HDF5 converts between them during the read. Callers test for a negative result,
  // so code has to be negative.
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  return static_cast<int>(H5Tget_class(type)) == wanted ? 0 : code;
}

int type_class_of_mem(::hid_t mem_type) { return static_cast<int>(H5Tget_class(mem_type)); }

// Simple-dataspace query of an open dataset: 0 and the shape, or a negative status.
int dset_shape(::hid_t dset, int* rank, std::vector<pvsize_t>* dims, std::vector<pvsize_t>* maxdims,
               SpaceId* keep = nullptr) {
  // A space of rank 0 passes with *rank set to 0 and the vectors untouched. Callers therefore
  // compare the rank with the one they expect before they index dims.
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0) return PV_ERROR_DATASET;
  int r = pvpGetSimpleDataspaceInfo(space, rank, dims, maxdims);
  if (r < 0) return r;
  // Handing the space over spares a caller that goes on to select in it a second query. It is
  // moved only on success, so keep is left alone on every error path.
  if (keep) *keep = std::move(space);
  return 0;
}

}  // namespace

// Reads the union of nblocks blocks (rank start/count values per block, block-major) of a
// dataset of the given rank into a packed buffer. required_class < 0 means no class check.
int pvpReadBlocks(::hid_t loc, const char* name, int rank, int required_class, ::hid_t mem_type,
                  int nblocks, const pvsize_t* starts, const pvsize_t* counts, void* values) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return PV_ERROR_DATASET;
  // HDF5 would silently convert between integers and floats, so a dataset of the wrong kind has to
  // be refused here, before the read.
  if (required_class >= 0) {
    int st = require_type_class(dset, required_class, PV_ERROR_DATASET);
    if (st < 0) return st;
  }
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  SpaceId space;
  int st = dset_shape(dset, &r, &dims, &maxdims, &space);
  if (st < 0) return st;
  // starts and counts hold rank values per block, so a dataset of another rank would make the
  // selection calls read the arrays with the wrong stride.
  if (r != rank) return PV_ERROR_DATASET;
  pvsize_t npoints = 0;
  if (nblocks == 1) {
    // One block replaces the selection outright, and its size is simply the product of its counts.
    if (H5Sselect_hyperslab(space, H5S_SELECT_SET, starts, nullptr, counts, nullptr) < 0)
      return PV_ERROR_OUT_OF_RANGE;
    npoints = product(counts, rank);
  } else {
    // A new dataspace has everything selected. Without clearing it first, OR-ing blocks into it
    // would still leave the whole dataset selected.
    H5Sselect_none(space);
    for (int b = 0; b < nblocks; ++b) {
      // Block b has its values at b * rank in both arrays. The result is a set union, so HDF5
      // delivers the points in the dataset's row-major order and not in the order of the block
      // list.
      if (H5Sselect_hyperslab(space, H5S_SELECT_OR, starts + b * rank, nullptr, counts + b * rank,
                              nullptr) < 0)
        return PV_ERROR_OUT_OF_RANGE;
    }
    // The points are counted from the selection because overlapping blocks share them. In a 1-D
    // dataset, blocks 0..2 and 2..4 have counts 3 + 3 = 6 but select only 5 points, and the buffer
    // receives 5 values.
    hssize_t n = H5Sget_select_npoints(space);
    if (n < 0) return static_cast<int>(n);
    npoints = static_cast<pvsize_t>(n);
  }
  // Selecting a hyperslab does not compare it with the extent, so a block that runs past the data
  // is only detected by this call.
  if (H5Sselect_valid(space) <= 0) return PV_ERROR_OUT_OF_RANGE;
  // The memory side is a flat run of npoints values. HDF5 needs only equal point counts on both
  // sides, not equal ranks, and this is what packs the blocks together.
  hsize_t mdim = npoints;
  SpaceId mem(H5Screate_simple(1, &mdim, nullptr));
  if (!mem.ok()) return static_cast<int>(mem.get());
  // An empty selection succeeds without touching values, but only after the dataset, class, rank
  // and range checks, so those errors are still reported.
  if (npoints == 0) return 0;
  return H5Dread(dset, mem_type, mem, space, H5P_DEFAULT, values);
}

namespace {

// Writes a block, growing the dataset first where grow[axis] allows and the maxima permit.
int write_block(::hid_t loc, const char* name, int rank, ::hid_t mem_type, bool check_class,
                const bool* grow, const pvsize_t* start, const pvsize_t* count,
                const void* values) {
  // A missing dataset gives HDF5's own negative status here, whereas pvpReadBlocks turns it into
  // PV_ERROR_DATASET.
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  if (check_class) {
    // The class expected of the stored data is taken from the memory type, so a float buffer can
    // only go to a floating-point dataset when the check is on.
    int st = require_type_class(dset, type_class_of_mem(mem_type), PV_ERROR_DATASET);
    if (st < 0) return st;
  }
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  int st = dset_shape(dset, &r, &dims, &maxdims);
  if (st < 0) return st;
  if (r != rank) return PV_ERROR_DATASET;
  // ext begins as the current shape and is only ever raised, so a write inside the data never
  // shrinks the dataset. With dims 10, start 8 and count 5 it becomes 13. An axis without grow
  // keeps its size, and a block beyond it fails the selection check below.
  std::vector<pvsize_t> ext = dims;
  bool grows = false;
  for (int i = 0; i < rank; ++i) {
    if (grow[i] && start[i] + count[i] > dims[i]) {
      ext[i] = start[i] + count[i];
      grows = true;
    }
  }
  // The maxima are compared before the extent is set, so a refused growth leaves the dataset's
  // shape as it was.
  if (grows) {
    for (int i = 0; i < rank; ++i)
      if (maxdims[i] != PV_UNLIMITED && ext[i] > maxdims[i]) return PV_ERROR_DATASET;
    if (H5Dset_extent(dset, ext.data()) < 0) return PV_ERROR_DATASET;
  }
  // The space is fetched after the extent is changed, because a dataspace obtained earlier would
  // still describe the old shape and the new block would lie outside it.
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Sselect_valid(space) <= 0)
    return PV_ERROR_OUT_OF_RANGE;
  // The memory space has the shape of the block itself, so values is read as a packed row-major
  // array of the given counts.
  SpaceId mem(H5Screate_simple(rank, count, nullptr));
  if (!mem.ok()) return static_cast<int>(mem.get());
  if (product(count, rank) == 0) return 0;
  return H5Dwrite(dset, mem_type, mem, space, H5P_DEFAULT, values);
}

// Extends a dataset along one axis by n and writes the block at the old end. The other
// dimensions must equal fixed[]; required_class is the stored class.
int append_block(::hid_t loc, const char* name, int rank, int axis, const pvsize_t* fixed,
                 pvsize_t n, int required_class, ::hid_t mem_type, bool skip_applies,
                 const void* values) {
  // The checks all come before H5Dset_extent, so an append with a wrong rank, shape, class or
  // maximum is refused while the dataset still has its old size.
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  int st = dset_shape(dset, &r, &dims, &maxdims);
  if (st < 0) return st;
  if (r != rank) return PV_ERROR_DATASET;
  // fixed[axis] is not compared, and it is replaced by n further down, so callers may put anything
  // there; those in this library pass 0.
  for (int i = 0; i < rank; ++i)
    if (i != axis && dims[i] != fixed[i]) return PV_ERROR_DATASET;
  if (maxdims[axis] != PV_UNLIMITED && dims[axis] + n > maxdims[axis]) return PV_ERROR_DATASET;
  st = require_type_class(dset, required_class, PV_ERROR_DATASET);
  if (st < 0) return st;
  // Appending 2 rows to a dataset of 100 x 3 gives the extent 102 x 3, then a block starting at
  // {100, 0} with counts {2, 3}.
  std::vector<pvsize_t> ext = dims;
  ext[axis] += n;
  if (H5Dset_extent(dset, ext.data()) < 0) return PV_ERROR_DATASET;
  // With skipped writes the dataset has already grown, so its shape matches that of a normal run
  // and only the values are left out.
  if (skip_applies && pvpSkipWritesActive()) return 0;
  // The space has to be read again after the extension; the one examined by dset_shape still ends
  // at the old size.
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  std::vector<pvsize_t> start(rank, 0), count(fixed, fixed + rank);
  // dims still holds the shape from before the extension, so the old length is the first free
  // position along the axis.
  start[axis] = dims[axis];
  count[axis] = n;
  if (H5Sselect_hyperslab(space, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0)
    return PV_ERROR_OUT_OF_RANGE;
  SpaceId mem(H5Screate_simple(rank, count.data(), nullptr));
  if (!mem.ok()) return static_cast<int>(mem.get());
  if (product(count.data(), rank) == 0) return 0;
  return H5Dwrite(dset, mem_type, mem, space, H5P_DEFAULT, values);
}

}  // namespace

// ---------------------------------------------------------------- attributes

int pvpDoesAttributeExist(hid_t loc, const char* name, bool* exists) {
  // Existence is tested by trying to open the attribute, so every failure to open counts as
  // absent. The return value is 1 in both cases and the answer is only in *exists.
  AttrId a(open_attr_quiet(loc, name));
  if (exists) *exists = a.ok();
  return 1;
}

// Reads exactly n fixed-length texts. Variable-length strings are refused because HDF5 returns
// those as pointers, while this routine reads characters into one flat buffer.
int pvpReadAttributeString(hid_t loc, const char* name, int n, std::vector<std::string>* texts) {
  AttrId attr(open_attr_quiet(loc, name));
  if (!attr.ok()) return static_cast<int>(attr.get());
  TypeId type(H5Aget_type(attr));
  if (!type.ok()) return static_cast<int>(type.get());
  if (H5Tget_class(type) != H5T_STRING) return PV_ERROR_DATATYPE;
  if (H5Tis_variable_str(type) > 0) return PV_ERROR_DATATYPE;
  SpaceId space(H5Aget_space(attr));
  if (!space.ok()) return static_cast<int>(space.get());
  H5S_class_t sclass = H5Sget_simple_extent_type(space);
  if (sclass != H5S_SIMPLE && sclass != H5S_SCALAR) return PV_ERROR_DATASPACE;
  int rank = H5Sget_simple_extent_ndims(space);
  // A scalar attribute counts as one text, so both the scalar form and the one-entry array written
  // by pvpWriteAttributeString can be read with n == 1.
  if (rank == 0) {
    if (n != 1) return PV_ERROR_OUT_OF_RANGE;
  } else if (rank == 1) {
    hsize_t d = 0;
    H5Sget_simple_extent_dims(space, &d, nullptr);
    // The stored count must equal n exactly; a shorter request is refused rather than given the
    // first entries.
    if (static_cast<int64_t>(d) != n) return PV_ERROR_OUT_OF_RANGE;
  } else {
    return PV_ERROR_OUT_OF_RANGE;
  }
  // An attribute with zero entries and n == 0 agree in the comparison above, so this line is what
  // refuses them.
  if (n < 1) return PV_ERROR_OUT_OF_RANGE;
  size_t size = H5Tget_size(type);
  // The memory type is one byte longer than the stored one, because a stored text may fill its
  // size without a terminator. A 5-byte "hello" needs 6 bytes in null-terminated form, or its last
  // letter would be lost.
  TypeId mem(text_type(size + 1));
  std::vector<char> buf(static_cast<size_t>(n) * (size + 1), '\0');
  herr_t st = H5Aread(attr, mem, buf.data());
  if (st < 0) return st;
  if (texts) {
    texts->clear();
    for (int i = 0; i < n; ++i) {
      // Entries lie size + 1 bytes apart, the size of the memory type, not of the stored type.
      const char* p = buf.data() + i * (size + 1);
      texts->emplace_back(p, strnlen(p, size + 1));
    }
  }
  return st;
}

namespace {
// Takes the result of H5Aopen directly, failed or not: a negative identifier is returned as the
// status, so callers need no check of their own.
int read_attr_numeric(::hid_t attr_id, int n, int required_class, ::hid_t mem_type, void* values) {
  AttrId attr(attr_id);
  if (!attr.ok()) return static_cast<int>(attr.get());
  TypeId type(H5Aget_type(attr));
  if (!type.ok()) return static_cast<int>(type.get());
  // Without this test HDF5 would convert an integer attribute to floating point, or the reverse,
  // and the caller would not notice the difference.
  if (static_cast<int>(H5Tget_class(type)) != required_class) return PV_ERROR_DATATYPE;
  SpaceId space(H5Aget_space(attr));
  if (!space.ok()) return static_cast<int>(space.get());
  // Only one-dimensional attributes are accepted, even for a single value. This matches
  // write_attr_created, which stores one value as an array of length 1; a scalar attribute is
  // refused, unlike in the text reader.
  if (H5Sis_simple(space) <= 0 || H5Sget_simple_extent_ndims(space) != 1) return PV_ERROR_DATASPACE;
  hsize_t d = 0;
  H5Sget_simple_extent_dims(space, &d, nullptr);
  // The buffer holds n values and H5Aread fills the whole attribute, so the lengths have to agree
  // before the read.
  if (n < 1 || static_cast<int64_t>(d) != n) return PV_ERROR_OUT_OF_RANGE;
  return H5Aread(attr, mem_type, values);
}

// Creates a new attribute and has no path for an existing one: HDF5 refuses a name already in use
// and that negative status is returned. Values are converted from mem_type to file_type during the
// write.
int write_attr_created(::hid_t loc, const char* name, ::hid_t file_type, ::hid_t mem_type, int n,
                       const void* values) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  hsize_t d = static_cast<hsize_t>(n);
  SpaceId space(H5Screate_simple(1, &d, &d));
  if (!space.ok()) return static_cast<int>(space.get());
  AttrId attr(H5Acreate2(loc, name, file_type, space, H5P_DEFAULT, H5P_DEFAULT));
  if (!attr.ok()) return static_cast<int>(attr.get());
  return H5Awrite(attr, mem_type, values);
}
}  // namespace

int pvpReadAttributeInt(hid_t loc, const char* name, int n, int* values) {
  return read_attr_numeric(H5Aopen(loc, name, H5P_DEFAULT), n, H5T_INTEGER, H5T_NATIVE_INT, values);
}

// Absence is tested first and reported as -1, so H5Aopen is not called for a missing attribute.
// The integer and double readers call it directly and return its failure status.
int pvpReadAttributeFloat(hid_t loc, const char* name, int n, float* values) {
  bool exists = false;
  pvpDoesAttributeExist(loc, name, &exists);
  if (!exists) return -1;
  return read_attr_numeric(H5Aopen(loc, name, H5P_DEFAULT), n, H5T_FLOAT, H5T_NATIVE_FLOAT, values);
}

int pvpReadAttributeDouble(hid_t loc, const char* name, int n, double* values) {
  return read_attr_numeric(H5Aopen(loc, name, H5P_DEFAULT), n, H5T_FLOAT, H5T_NATIVE_DOUBLE,
                           values);
}

// The attribute must not exist yet, since H5Acreate2 fails on a name in use. The same type serves
// for storage and memory, so the bytes are written without conversion.
int pvpWriteAttributeString(hid_t loc, const char* name, const char* text) {
  TypeId type;
  SpaceId space;
  int st = single_text(text, &type, &space);
  if (st <= 0) return st;
  AttrId attr(H5Acreate2(loc, name, type, space, H5P_DEFAULT, H5P_DEFAULT));
  if (!attr.ok()) return static_cast<int>(attr.get());
  return H5Awrite(attr, type, text);
}

// Unlike the text, float and double writers, this one may be called again for the same name,
// either overwriting the values or replacing the attribute.
int pvpWriteAttributeInt(hid_t loc, const char* name, int n, const int* values) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  {
    AttrId attr(open_attr_quiet(loc, name));
    if (attr.ok()) {
      SpaceId space(H5Aget_space(attr));
      hssize_t stored = space.ok() ? H5Sget_simple_extent_npoints(space) : -1;
      // An equal number of values is written in place, which keeps the stored type. If the space
      // cannot be read, stored is -1, which never equals n because n is at least 1, so the
      // attribute is replaced.
      if (stored == n) return H5Awrite(attr, H5T_NATIVE_INT, values);
      // A stored attribute of another length is replaced, never overrun.
      attr.reset();
      // An attribute's size cannot be changed after creation, so going from 3 values to 4 means
      // deleting it and falling through to the creation below.
      herr_t st = H5Adelete(loc, name);
      if (st < 0) return st;
    }
  }
  return write_attr_created(loc, name, H5T_NATIVE_INT, H5T_NATIVE_INT, n, values);
}

int pvpWriteAttributeFloat(hid_t loc, const char* name, int n, const float* values) {
  return write_attr_created(loc, name, pvpGetFloatType(), H5T_NATIVE_FLOAT, n, values);
}

int pvpWriteAttributeDouble(hid_t loc, const char* name, int n, const double* values) {
  return write_attr_created(loc, name, pvpGetDoubleType(), H5T_NATIVE_DOUBLE, n, values);
}

// ---------------------------------------------------------------- dataspaces

int pvpGetSimpleDataspaceInfo(hid_t space, int* rank, std::vector<pvsize_t>* dims,
                              std::vector<pvsize_t>* maxdims) {
  // The return value is the rank, not a plain status: 0 for a space without dimensions and
  // negative on failure. In both cases dims and maxdims are left untouched.
  int r = H5Sget_simple_extent_ndims(space);
  if (rank) *rank = r;
  if (r <= 0) return r;
  // The shape is read into local vectors and moved out only after the query succeeds, so a failure
  // does not leave half-filled results.
  std::vector<pvsize_t> d(r), m(r);
  if (H5Sget_simple_extent_dims(space, d.data(), m.data()) < 0) return -1;
  if (dims) *dims = std::move(d);
  if (maxdims) *maxdims = std::move(m);
  return r;
}

int pvpGetSimpleDataspaceInfoFromName(hid_t loc, const char* name, int* rank,
                                      std::vector<pvsize_t>* dims, std::vector<pvsize_t>* maxdims) {
  // A dataset that cannot be opened and a space that cannot be read both give -1, while a rank of
  // 0 is a normal result.
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return -1;
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return -1;
  return pvpGetSimpleDataspaceInfo(space, rank, dims, maxdims);
}

// ---------------------------------------------------------------- text datasets

int pvpWriteStringDset(hid_t loc, const char* name, const char* text) {
  // single_text reports success as 1, so anything that is 0 or less ends the call here.
  TypeId type;
  SpaceId space;
  int st = single_text(text, &type, &space);
  if (st <= 0) return st;
  DsetId dset(H5Dcreate2(loc, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  return H5Dwrite(dset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text);
}

// Accepts the layout pvpWriteStringDset produces: one dimension, one entry, fixed length. *text is
// assigned only after a successful read, so it keeps its old content on error.
int pvpReadStringDset(hid_t loc, const char* name, std::string* text) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0 || H5Sget_simple_extent_ndims(space) != 1) return PV_ERROR_DATASPACE;
  if (H5Sget_simple_extent_npoints(space) != 1) return PV_ERROR_OUT_OF_RANGE;
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return PV_ERROR_DATATYPE;
  size_t size = H5Tget_size(type);
  // The stored size of a text written by this library already includes its terminator, so a memory
  // type of the same size holds it whole.
  TypeId mem(text_type(size));
  std::vector<char> buf(size + 1, '\0');
  herr_t st = H5Dread(dset, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data());
  if (st < 0) return st;
  if (text) *text = std::string(buf.data(), strnlen(buf.data(), size));
  return st;
}

// texts is one packed buffer in which each entry takes length + 1 bytes, terminator included: 3
// texts of length 4 need 15 bytes. The data are not written while skipped writes are active,
// because pvpCreateAndWriteDset honours that setting.
int pvpWriteStringArrayDset(hid_t loc, const char* name, int n, int length, const char* texts) {
  if (n < 1 || length < 0) return PV_ERROR_NO_VALUES;
  TypeId type(text_type(static_cast<size_t>(length) + 1));
  if (!type.ok()) return static_cast<int>(type.get());
  pvpDatasetParams p;
  pvpInitDatasetParams(&p, 1, true, 9);
  // Size, maximum and chunk are all n, so the whole array is compressed as a single chunk and the
  // dataset cannot grow later.
  pvpSetDatasetParamsDim(&p, 0, n, n, n);
  return pvpCreateAndWriteDset(loc, name, &p, type, texts);
}

// ---------------------------------------------------------------- whole datasets

int pvpReadDset1D(hid_t loc, const char* name, int n, int type_class, hid_t mem_type,
                  void* values) {
  // The errors are told apart here: HDF5's status for a missing dataset, PV_ERROR_DATATYPE for a
  // wrong class and PV_ERROR_DATASET for a wrong shape.
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  int st = require_type_class(dset, type_class, PV_ERROR_DATATYPE);
  if (st < 0) return st;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  st = dset_shape(dset, &r, &dims, &maxdims);
  if (st < 0) return PV_ERROR_DATASET;
  // n is tested for a negative value before the cast, which would otherwise turn it into a huge
  // unsigned length.
  if (r != 1 || n < 0 || dims[0] != static_cast<pvsize_t>(n)) return PV_ERROR_DATASET;
  if (n == 0) return 0;
  return H5Dread(dset, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}

namespace {
// Leaves out the class check, so an integer dataset can be read into a floating-point buffer
// through HDF5's conversion. A missing dataset and a wrong shape both give PV_ERROR_DATASET.
int read_1d_noclass(::hid_t loc, const char* name, int n, ::hid_t mem_type, void* values) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return PV_ERROR_DATASET;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  if (dset_shape(dset, &r, &dims, &maxdims) < 0) return PV_ERROR_DATASET;
  if (r != 1 || n < 0 || dims[0] != static_cast<pvsize_t>(n)) return PV_ERROR_DATASET;
  if (n == 0) return 0;
  return H5Dread(dset, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}

// Whole dataset of the given class and exact shape.
int read_whole(::hid_t loc, const char* name, int required_class, int rank, const pvsize_t* want,
               ::hid_t mem_type, void* values) {
  // Every failure before the read itself becomes PV_ERROR_DATASET, so callers cannot tell a
  // missing dataset from one of another class or shape.
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return PV_ERROR_DATASET;
  if (require_type_class(dset, required_class, PV_ERROR_DATASET) < 0) return PV_ERROR_DATASET;
  int r = 0;
  std::vector<pvsize_t> dims, maxdims;
  if (dset_shape(dset, &r, &dims, &maxdims) < 0 || r != rank) return PV_ERROR_DATASET;
  for (int i = 0; i < rank; ++i)
    if (dims[i] != want[i]) return PV_ERROR_DATASET;
  if (product(want, rank) == 0) return 0;
  return H5Dread(dset, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}
}  // namespace

int pvpReadDset1DDouble(hid_t loc, const char* name, int n, double* values) {
  return read_1d_noclass(loc, name, n, H5T_NATIVE_DOUBLE, values);
}
int pvpReadDset1DFloat(hid_t loc, const char* name, int n, float* values) {
  return read_1d_noclass(loc, name, n, H5T_NATIVE_FLOAT, values);
}

int pvpReadDsetInt(hid_t loc, const char* name, int rank, const pvsize_t* dims, int* values) {
  return read_whole(loc, name, H5T_INTEGER, rank, dims, H5T_NATIVE_INT, values);
}

int pvpReadDsetDoubleIndexed(hid_t loc, const char* name, int rank, const pvsize_t* dims,
                             double* values, int64_t out_size) {
  // The name "Indices" is looked up in the same location as the data; whether it opens decides
  // between the plain and the scattered read.
  DsetId indices(open_dset_quiet(loc, "Indices"));
  if (!indices.ok()) {
    // Without indices the values are stored one after another, so the whole dataset must fit the
    // capacity.
    if (static_cast<int64_t>(product(dims, rank)) > out_size) return PV_ERROR_OUT_OF_RANGE;
    return read_whole(loc, name, H5T_FLOAT, rank, dims, H5T_NATIVE_DOUBLE, values);
  }
  // The values go to a work array first, because their final places are known only once the
  // indices have been read.
  std::vector<double> work(product(dims, rank));
  int st = read_whole(loc, name, H5T_FLOAT, rank, dims, H5T_NATIVE_DOUBLE, work.data());
  if (st < 0) return st;
  SpaceId ispace(H5Dget_space(indices));
  if (!ispace.ok()) return static_cast<int>(ispace.get());
  hssize_t ni = H5Sget_simple_extent_npoints(ispace);
  int irank = H5Sget_simple_extent_ndims(ispace);
  if (ni < 0 || irank < 1) return PV_ERROR_DATASET;
  std::vector<pvsize_t> idims(irank);
  H5Sget_simple_extent_dims(ispace, idims.data(), nullptr);
  // The indices are read as doubles whatever numeric type they were stored in, and are cast back
  // to integers when used.
  std::vector<double> idx(static_cast<size_t>(ni));
  if (ni > 0) {
    herr_t rs = H5Dread(indices, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, idx.data());
    if (rs < 0) return rs;
  }
  // Positions along the first dimension of Indices (its first entry of each row).
  pvsize_t k_count = std::min<pvsize_t>(idims[0], work.size());
  // Row k of Indices starts at k * stride in the flat array. For a 4 x 2 dataset, ni is 8 and the
  // stride 2, so entries 0, 2, 4 and 6 are used. The test for zero avoids a division by zero when
  // Indices is empty.
  pvsize_t stride = idims[0] ? static_cast<pvsize_t>(ni) / idims[0] : 1;
  // All positions are checked in a first pass, so a refused index leaves values completely
  // unchanged instead of partly filled.
  for (pvsize_t k = 0; k < k_count; ++k) {
    double e = idx[k * stride];
    if (e == -1.0) continue;
    // Writing the test as !(e >= 0.0) also refuses NaN, for which every comparison is false. A
    // position equal to out_size is already one too far.
    if (!(e >= 0.0) || static_cast<int64_t>(e) >= out_size) return PV_ERROR_OUT_OF_RANGE;
  }
  // With work {10, 20, 30} and indices {2, -1, 0}, values[2] becomes 10, values[0] becomes 30 and
  // values[1] keeps what the caller had there. When a position occurs twice the later entry wins.
  for (pvsize_t k = 0; k < k_count; ++k) {
    double e = idx[k * stride];
    if (e != -1.0) values[static_cast<int64_t>(e)] = work[k];
  }
  return st;
}

// ---------------------------------------------------------------- portions

int pvpReadDset1DIntPortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                            int* values) {
  // With rank 1 and one block, the addresses of the two scalars serve as the start and count
  // arrays.
  return pvpReadBlocks(loc, name, 1, H5T_INTEGER, H5T_NATIVE_INT, 1, &start, &count, values);
}

int pvpReadDset1DDoublePortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                               double* values) {
  // A message is added only for a missing dataset or a wrong class or rank. A range error is
  // returned without one, since the text would not describe it.
  int st = pvpReadBlocks(loc, name, 1, H5T_FLOAT, H5T_NATIVE_DOUBLE, 1, &start, &count, values);
  if (st == PV_ERROR_DATASET)
    pvpPushErrorMessage(std::string("ERROR in pvpReadDset1DDoublePortion: dataset ") + name +
                        " must be H5T_FLOAT, of rank 1");
  return st;
}

int pvpReadDset2DFloatPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                              pvsize_t start1, pvsize_t count1, float* values) {
  pvsize_t s[2] = {start0, start1}, c[2] = {count0, count1};
  return pvpReadBlocks(loc, name, 2, H5T_FLOAT, H5T_NATIVE_FLOAT, 1, s, c, values);
}

int pvpReadDset2DFloatPortions(hid_t loc, const char* name, int nblocks, const pvsize_t* start0,
                               const pvsize_t* count0, const pvsize_t* start1,
                               const pvsize_t* count1, float* values) {
  // pvpReadBlocks does not refuse an empty block list itself, so it is refused here.
  if (nblocks < 1) return PV_ERROR_NO_VALUES;
  // The caller has one array per axis, while pvpReadBlocks wants the values of each block side by
  // side. Block 1 therefore has its starts in s[2] and s[3], taken from start0[1] and start1[1].
  std::vector<pvsize_t> s(2 * nblocks), c(2 * nblocks);
  for (int b = 0; b < nblocks; ++b) {
    s[2 * b] = start0[b];
    s[2 * b + 1] = start1[b];
    c[2 * b] = count0[b];
    c[2 * b + 1] = count1[b];
  }
  return pvpReadBlocks(loc, name, 2, H5T_FLOAT, H5T_NATIVE_FLOAT, nblocks, s.data(), c.data(),
                       values);
}

int pvpReadDset2DIntPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                            pvsize_t start1, pvsize_t count1, int* values) {
  pvsize_t s[2] = {start0, start1}, c[2] = {count0, count1};
  return pvpReadBlocks(loc, name, 2, H5T_INTEGER, H5T_NATIVE_INT, 1, s, c, values);
}

int pvpReadDset2DDoublePortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                               pvsize_t start1, pvsize_t count1, double* values) {
  pvsize_t s[2] = {start0, start1}, c[2] = {count0, count1};
  // Any negative status adds a message here, range errors included, with the status and the
  // location's identifier in it.
  int st = pvpReadBlocks(loc, name, 2, H5T_FLOAT, H5T_NATIVE_DOUBLE, 1, s, c, values);
  if (st < 0)
    pvpPushErrorMessage("ERROR in pvpReadDset2DDoublePortion: " + std::to_string(st) + " " +
                        std::to_string(loc) + " " + name);
  return st;
}

int pvpReadDset2DCharPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                             pvsize_t start1, pvsize_t count1, unsigned char* values) {
  pvsize_t s[2] = {start0, start1}, c[2] = {count0, count1};
  return pvpReadBlocks(loc, name, 2, H5T_INTEGER, H5T_NATIVE_UCHAR, 1, s, c, values);
}

int pvpReadDset3DDoublePortion(hid_t loc, const char* name, const pvsize_t start[3],
                               const pvsize_t count[3], double* values) {
  return pvpReadBlocks(loc, name, 3, H5T_FLOAT, H5T_NATIVE_DOUBLE, 1, start, count, values);
}

int pvpReadDset3DFloatPortion(hid_t loc, const char* name, const pvsize_t start[3],
                              const pvsize_t count[3], float* values) {
  return pvpReadBlocks(loc, name, 3, H5T_FLOAT, H5T_NATIVE_FLOAT, 1, start, count, values);
}

// The blocks are read as a union, so the buffer is filled in the dataset's row-major order and
// points shared by blocks appear once, not once for each block.
int pvpReadDset3DDoublePortions(hid_t loc, const char* name, int nblocks, const pvsize_t* start0,
                                const pvsize_t* count0, const pvsize_t* start1,
                                const pvsize_t* count1, const pvsize_t* start2,
                                const pvsize_t* count2, double* values) {
  if (nblocks < 1) return PV_ERROR_NO_VALUES;
  std::vector<pvsize_t> s(3 * nblocks), c(3 * nblocks);
  for (int b = 0; b < nblocks; ++b) {
    // Each block takes three neighbouring entries, one per axis, so block b starts at 3 * b.
    s[3 * b] = start0[b];
    s[3 * b + 1] = start1[b];
    s[3 * b + 2] = start2[b];
    c[3 * b] = count0[b];
    c[3 * b + 1] = count1[b];
    c[3 * b + 2] = count2[b];
  }
  return pvpReadBlocks(loc, name, 3, H5T_FLOAT, H5T_NATIVE_DOUBLE, nblocks, s.data(), c.data(),
                       values);
}

int pvpWriteDset1DPortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                          hid_t mem_type, const void* values) {
  // The dataset may grow, and the stored class is not checked, so HDF5 converts between integer
  // and floating-point data if they differ. The two- and three-dimensional writers do check it.
  bool grow[1] = {true};
  return write_block(loc, name, 1, mem_type, false, grow, &start, &count, values);
}
int pvpWriteDset1DPortionDouble(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                                const double* values) {
  return pvpWriteDset1DPortion(loc, name, start, count, H5T_NATIVE_DOUBLE, values);
}
int pvpWriteDset1DPortionFloat(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                               const float* values) {
  return pvpWriteDset1DPortion(loc, name, start, count, H5T_NATIVE_FLOAT, values);
}

int pvpWriteDset2DPortion(hid_t loc, const char* name, hid_t mem_type, pvsize_t start0,
                          pvsize_t count0, pvsize_t start1, pvsize_t count1, const void* values) {
  // Both axes may grow, each up to its maximum, so a block can extend rows and columns in one
  // call.
  bool grow[2] = {true, true};
  pvsize_t s[2] = {start0, start1}, c[2] = {count0, count1};
  return write_block(loc, name, 2, mem_type, true, grow, s, c, values);
}
int pvpWriteDset2DPortionFloat(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                               pvsize_t start1, pvsize_t count1, const float* values) {
  return pvpWriteDset2DPortion(loc, name, H5T_NATIVE_FLOAT, start0, count0, start1, count1, values);
}

int pvpWriteDset3DPortion(hid_t loc, const char* name, hid_t mem_type, const pvsize_t start[3],
                          const pvsize_t count[3], const void* values) {
  // The third dimension (components) is fixed at creation and is not grown.
  bool grow[3] = {true, true, false};
  // A block that reaches past the third dimension is refused by write_block with
  // PV_ERROR_OUT_OF_RANGE.
  return write_block(loc, name, 3, mem_type, true, grow, start, count, values);
}

// ---------------------------------------------------------------- block copies

namespace {
// Block b begins at index + b * (step + gap). With index 1, step 2, gap 3 and count 2 the source
// positions are 1, 2, 6 and 7, so the source must hold at least 8 values. No gap is read after the
// last block.
template <class T>
std::vector<T> gather(const T* source, int64_t index, int64_t step, int64_t gap, int64_t count) {
  std::vector<T> packed;
  // A step or count of zero or less gives an empty result and never touches source.
  if (step <= 0 || count <= 0) return packed;
  packed.reserve(static_cast<size_t>(step * count));
  for (int64_t b = 0; b < count; ++b) {
    const T* block = source + index + b * (step + gap);
    packed.insert(packed.end(), block, block + step);
  }
  return packed;
}

// Uses the same positions as gather, with the roles of the arrays exchanged. Destination values
// inside the gaps are left as they were, so interleaved data can be updated one part at a time.
template <class T>
void scatter(const T* packed, T* destination, int64_t index, int64_t step, int64_t gap,
             int64_t count) {
  if (step <= 0 || count <= 0) return;
  for (int64_t b = 0; b < count; ++b)
    std::copy_n(packed + b * step, step, destination + index + b * (step + gap));
}
}  // namespace

std::vector<double> pvpGatherDoubleBlocks(const double* source, int64_t index, int64_t step,
                                          int64_t gap, int64_t count) {
  return gather(source, index, step, gap, count);
}
void pvpScatterDoubleBlocks(const double* packed, double* destination, int64_t index, int64_t step,
                            int64_t gap, int64_t count) {
  scatter(packed, destination, index, step, gap, count);
}
std::vector<float> pvpGatherFloatBlocks(const float* source, int64_t index, int64_t step,
                                        int64_t gap, int64_t count) {
  return gather(source, index, step, gap, count);
}
void pvpScatterFloatBlocks(const float* packed, float* destination, int64_t index, int64_t step,
                           int64_t gap, int64_t count) {
  scatter(packed, destination, index, step, gap, count);
}

// ---------------------------------------------------------------- creation parameters

int pvpInitDatasetParams(pvpDatasetParams* p, int rank, bool chunked, int deflate) {
  *p = pvpDatasetParams{};
  // PV_UNLIMITED in dims is only a placeholder: HDF5 refuses it as a current dimension, so
  // pvpSetDatasetParamsDim has to be called for every axis before a dataset is created. An axis
  // forgotten here makes the creation fail.
  p->rank = rank;
  p->dims.assign(rank, PV_UNLIMITED);
  p->maxdims.assign(rank, PV_UNLIMITED);
  p->chunked = chunked;
  if (chunked) p->chunks.assign(rank, PV_UNLIMITED);
  p->deflate = deflate;
  return 1;
}

int pvpResizeDatasetParams(pvpDatasetParams* p, int rank, bool chunked, int deflate) {
  // With the same rank and chunking, the dimensions and chunks stay, so a record can be reused for
  // several similar datasets. A new rank resets them all to placeholders; a change of chunking
  // alone resets only the chunks. The szip and shuffle flags are kept in each case.
  if (rank != p->rank) {
    p->rank = rank;
    p->dims.assign(rank, PV_UNLIMITED);
    p->maxdims.assign(rank, PV_UNLIMITED);
    p->chunks.clear();
    if (chunked) p->chunks.assign(rank, PV_UNLIMITED);
  } else if (chunked != p->chunked) {
    p->chunks.clear();
    if (chunked) p->chunks.assign(rank, PV_UNLIMITED);
  }
  p->chunked = chunked;
  // The fill value is dropped on every call, whatever the rank, so it has to be set again for the
  // next dataset.
  p->has_fill = false;
  p->fill_type = -1;
  p->fill_value = nullptr;
  p->deflate = deflate;
  return 1;
}

int pvpFreeDatasetParams(pvpDatasetParams* p) {
  // Only the vectors are emptied; rank and the other fields stay. The record needs
  // pvpInitDatasetParams before its next use, because resizing to the same rank would not refill
  // the vectors.
  p->dims.clear();
  p->maxdims.clear();
  p->chunks.clear();
  return 1;
}

int pvpSetDatasetParamsDim(pvpDatasetParams* p, int axis, pvsize_t dim, pvsize_t maxdim,
                           pvsize_t chunk) {
  if (axis < 0 || axis >= p->rank) return PV_ERROR_OUT_OF_RANGE;
  p->dims[axis] = dim;
  p->maxdims[axis] = maxdim;
  // The chunk argument is ignored for a contiguous dataset, whose chunks vector is empty and could
  // not be indexed.
  if (p->chunked) p->chunks[axis] = chunk;
  return 1;
}

int pvpSetDatasetParamsFill(pvpDatasetParams* p, hid_t type, const void* value) {
  p->has_fill = true;
  p->fill_type = type;
  // Only the pointer is stored, so the value and its type must stay valid until
  // pvpCreateDatasetPropertyList has run, where HDF5 takes its own copy.
  p->fill_value = value;
  return 1;
}

int pvpSetDatasetParamsSzip(pvpDatasetParams* p, bool on) {
  p->flags = on ? (p->flags | PV_PARAMS_SZIP) : (p->flags & ~PV_PARAMS_SZIP);
  return 1;
}

int pvpSetDatasetParamsShuffle(pvpDatasetParams* p, bool on) {
  p->flags = on ? (p->flags | PV_PARAMS_SHUFFLE) : (p->flags & ~PV_PARAMS_SHUFFLE);
  return 1;
}

hid_t pvpCreateDataspaceFromParams(const pvpDatasetParams* p) {
  // The caller owns the returned dataspace and has to close it.
  return H5Screate_simple(p->rank, p->dims.data(), p->maxdims.data());
}

hid_t pvpCreateDatasetPropertyList(const pvpDatasetParams* p) {
  // Filters are added so that the pipeline runs shuffle, then deflate, then szip.
  PlistId dcpl(H5Pcreate(H5P_DATASET_CREATE));
  if (dcpl.get() <= 0) return dcpl.release();
  herr_t st = 0;
  if (p->chunked) {
    // HDF5 applies filters only to chunked datasets, so deflate, shuffle and szip need a record
    // set up with chunking.
    st = H5Pset_chunk(dcpl, p->rank, p->chunks.data());
    if (st < 0) return st;
  }
  // Shuffle only rearranges bytes and saves no space by itself, so it is added only when deflate
  // or szip follows it.
  if ((p->flags & PV_PARAMS_SHUFFLE) && (p->deflate != -1 || (p->flags & PV_PARAMS_SZIP))) {
    st = H5Pset_shuffle(dcpl);
    if (st < 0) return st;
  }
  if (p->deflate != -1) {
    st = H5Pset_deflate(dcpl, static_cast<unsigned>(p->deflate));
    if (st < 0) return st;
  }
  if (p->has_fill) {
    st = H5Pset_fill_value(dcpl, p->fill_type, p->fill_value);
    if (st < 0) return st;
  }
  // Szip is added after the other filters because HDF5 runs them in the order in which they are
  // set. The last argument is the number of pixels per block, which must be even and at most 32.
  if (p->flags & PV_PARAMS_SZIP) {
    st = H5Pset_szip(dcpl, H5_SZIP_NN_OPTION_MASK | 1, 16);
    if (st < 0) return st;
  }
  // Releasing the list passes it to the caller, who has to close it.
  return dcpl.release();
}

// ---------------------------------------------------------------- creation and appending

hid_t pvpCreateDset(hid_t loc, const char* name, const pvpDatasetParams* p, hid_t file_type,
                    hid_t* dset) {
  // The output is set to -1 first, so a failure in the space or the property list does not leave
  // an old identifier in *dset.
  if (dset) *dset = -1;
  SpaceId space(pvpCreateDataspaceFromParams(p));
  // The result is forced to be negative, so callers can rely on the sign even if the failed
  // identifier is not below zero.
  if (!space.ok()) return space.get() < 0 ? space.get() : -1;
  PlistId dcpl(pvpCreateDatasetPropertyList(p));
  if (!dcpl.ok()) return dcpl.get() < 0 ? dcpl.get() : -1;
  ::hid_t id = H5Dcreate2(loc, name, file_type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
  // The same identifier is given out twice, through dset and as the return value. It stands for
  // one open dataset and is to be closed once.
  if (dset) *dset = id;
  return id;
}

namespace {
int create_and_write(::hid_t loc, const char* name, const pvpDatasetParams* p, ::hid_t file_type,
                     ::hid_t mem_type, const void* values, bool skip_applies) {
  ::hid_t id = -1;
  // The return value is not needed, since id receives the new dataset or a negative status in
  // every case.
  pvpCreateDset(loc, name, p, file_type, &id);
  DsetId dset(id);
  if (!dset.ok()) return static_cast<int>(id);
  // With skipped writes the dataset still exists with its full shape and properties; only its
  // values are missing.
  if (skip_applies && pvpSkipWritesActive()) return 0;
  // An empty dataset, such as one created to be appended to later, is complete once created, and
  // values is not read.
  if (product(p->dims.data(), p->rank) == 0) return 0;
  return H5Dwrite(dset, mem_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}
}  // namespace

int pvpCreateAndWriteDset(hid_t loc, const char* name, const pvpDatasetParams* p, hid_t type,
                          const void* values) {
  // One type serves for both file and memory, so the values are stored in the layout the caller
  // has them in.
  return create_and_write(loc, name, p, type, type, values, true);
}
int pvpWriteDsetFloat(hid_t loc, const char* name, const pvpDatasetParams* p, const float* values) {
  return create_and_write(loc, name, p, H5T_NATIVE_FLOAT, H5T_NATIVE_FLOAT, values, true);
}
int pvpWriteDsetDouble(hid_t loc, const char* name, const pvpDatasetParams* p,
                       const double* values) {
  // The stored type comes from the library's state, and HDF5 converts the native doubles to it
  // during the write.
  return create_and_write(loc, name, p, pvpGetDoubleType(), H5T_NATIVE_DOUBLE, values, true);
}
int pvpWriteDsetInt(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                    const int* values) {
  // Integers are written even while skipped writes are active, because the last argument is false;
  // the same holds for the unsigned and character forms. The caller chooses the stored type and
  // HDF5 converts to it.
  return create_and_write(loc, name, p, file_type, H5T_NATIVE_INT, values, false);
}
int pvpWriteDsetUInt(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                     const unsigned* values) {
  return create_and_write(loc, name, p, file_type, H5T_NATIVE_UINT, values, false);
}
int pvpWriteDsetChar(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                     const unsigned char* values) {
  return create_and_write(loc, name, p, file_type, H5T_NATIVE_UCHAR, values, false);
}

int pvpAppendDset1DDouble(hid_t loc, const char* name, pvsize_t n, const double* values) {
  pvsize_t fixed[1] = {0};
  // Skipped writes apply to the one-dimensional float and double appends. In that state the
  // dataset grows by n but the values are not written.
  return append_block(loc, name, 1, 0, fixed, n, H5T_FLOAT, H5T_NATIVE_DOUBLE, true, values);
}
int pvpAppendDset1DFloat(hid_t loc, const char* name, pvsize_t n, const float* values) {
  pvsize_t fixed[1] = {0};
  return append_block(loc, name, 1, 0, fixed, n, H5T_FLOAT, H5T_NATIVE_FLOAT, true, values);
}
int pvpAppendDset1DInt(hid_t loc, const char* name, pvsize_t n, const int* values) {
  pvsize_t fixed[1] = {0};
  // Integer values are written regardless of skipped writes, unlike in the two floating-point
  // forms above.
  return append_block(loc, name, 1, 0, fixed, n, H5T_INTEGER, H5T_NATIVE_INT, false, values);
}
int pvpAppendRows2DFloat(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                         const float* values) {
  // Rows are added along the first axis, so cols must equal the stored second dimension; the 0 is
  // only a placeholder for the growing axis.
  pvsize_t fixed[2] = {0, cols};
  return append_block(loc, name, 2, 0, fixed, rows, H5T_FLOAT, H5T_NATIVE_FLOAT, false, values);
}
int pvpAppendRows2DDouble(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                          const double* values) {
  pvsize_t fixed[2] = {0, cols};
  return append_block(loc, name, 2, 0, fixed, rows, H5T_FLOAT, H5T_NATIVE_DOUBLE, false, values);
}
int pvpAppendRows2DChar(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                        const unsigned char* values) {
  pvsize_t fixed[2] = {0, cols};
  return append_block(loc, name, 2, 0, fixed, rows, H5T_INTEGER, H5T_NATIVE_UCHAR, false, values);
}
int pvpAppendColumns2DDouble(hid_t loc, const char* name, pvsize_t cols, pvsize_t rows,
                             const double* values) {
  // Here the second axis grows and rows must match the stored first dimension. The values are
  // still row-major over rows x cols: with 3 rows and 2 new columns, values[0] and values[1] both
  // belong to row 0.
  pvsize_t fixed[2] = {rows, 0};
  return append_block(loc, name, 2, 1, fixed, cols, H5T_FLOAT, H5T_NATIVE_DOUBLE, false, values);
}
int pvpAppend3DDouble(hid_t loc, const char* name, pvsize_t c0, pvsize_t c1, pvsize_t c2,
                      const double* values) {
  // Only the first dimension grows, by c0; c1 and c2 must equal the stored dimensions or the
  // append is refused.
  pvsize_t fixed[3] = {0, c1, c2};
  return append_block(loc, name, 3, 0, fixed, c0, H5T_FLOAT, H5T_NATIVE_DOUBLE, false, values);
}
int pvpAppend3DFloat(hid_t loc, const char* name, pvsize_t c0, pvsize_t c1, pvsize_t c2,
                     const float* values) {
  pvsize_t fixed[3] = {0, c1, c2};
  return append_block(loc, name, 3, 0, fixed, c0, H5T_FLOAT, H5T_NATIVE_FLOAT, false, values);
}

}  // namespace plov
