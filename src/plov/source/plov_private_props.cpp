// Properties: named 1-D arrays of ints, unsigned ints, floats, doubles or texts stored as
// datasets, usually in a "PROPERTIES" group. Arrays of 50 values or more are chunked and
// deflated when a compression level is given; smaller ones are stored contiguous.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

namespace plov {

using namespace detail;

namespace {

// Creation record of a numeric property of n values at the given compression level.
void property_params(pvpDatasetParams* p, int n, int compression) {
  // Both conditions must hold: 50 values at level 3 are compressed, while 49 values at level 3, or
  // 50 values at level 0, are not and pass -1 as the level.
  bool compress = compression > 0 && n >= 50;
  pvpInitDatasetParams(p, 1, compress, compress ? compression : -1);
  // One chunk aims at a hundredth of the array, held between 10 and 1000 values: 50 values give 0
  // and so 10, 5000 give 50, and 250000 give 2500 and so 1000.
  pvsize_t chunk = static_cast<pvsize_t>(n) / 100;
  if (chunk < 10) chunk = 10;
  if (chunk >= 1000) chunk = 1000;
  // Takes effect only below 10 values, where the minimum of 10 would exceed the array itself: 7
  // values end with 7.
  if (chunk > static_cast<pvsize_t>(n)) chunk = static_cast<pvsize_t>(n);
  pvpSetDatasetParamsDim(p, 0, static_cast<pvsize_t>(n), static_cast<pvsize_t>(n), chunk);
}

}  // namespace

// An empty array is refused before the creation record is built, so no dataset is touched;
// otherwise the writer's own status is returned.
int pvWritePropertyInt(hid_t loc, const char* name, int n, const int* values, int compression) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  property_params(&p, n, compression);
  return pvpWriteDsetInt(loc, name, H5T_NATIVE_INT, &p, values);
}

// Takes the same path as the int version but hands on the unsigned type; pvGetPropertyType tells
// the two kinds apart by the sign of the stored type.
int pvWritePropertyUInt(hid_t loc, const char* name, int n, const unsigned* values,
                        int compression) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  property_params(&p, n, compression);
  return pvpWriteDsetUInt(loc, name, H5T_NATIVE_UINT, &p, values);
}

int pvWritePropertyFloat(hid_t loc, const char* name, int n, const float* values, int compression) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  property_params(&p, n, compression);
  return pvpWriteDsetFloat(loc, name, &p, values);
}

int pvWritePropertyDouble(hid_t loc, const char* name, int n, const double* values,
                          int compression) {
  if (n < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  property_params(&p, n, compression);
  return pvpWriteDsetDouble(loc, name, &p, values);
}

// Texts bypass property_params, so neither its compression rule nor the check for at least one
// value applies here.
int pvWritePropertyString(hid_t loc, const char* name, int n, int length, const char* texts) {
  return pvpWriteStringArrayDset(loc, name, n, length, texts);
}

// Absence is an answer and not an error: the status is 1 either way, and a dataset that cannot be
// opened counts as absent.
int pvDoesPropertyExist(hid_t loc, const char* name, bool* exists) {
  DsetId d(open_dset_quiet(loc, name));
  if (exists) *exists = d.ok();
  return 1;
}

// For a dataset of several dimensions this gives the size of the first one. A failed open returns
// the negative HDF5 identifier as the status.
int pvGetPropertyLength(hid_t loc, const char* name, int* n) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0) return PV_ERROR_DATASPACE;
  int rank = H5Sget_simple_extent_ndims(space);
  // A scalar dataspace has rank 0 and therefore no dims[0] to report.
  if (rank < 1) return PV_ERROR_DATASPACE;
  std::vector<hsize_t> dims(rank);
  H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  if (n) *n = static_cast<int>(dims[0]);
  return 1;
}

int pvGetPropertyStringLength(hid_t loc, const char* name, int* count, int* stored_size) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  // Variable-length strings are refused because H5Tget_size would give the size of a pointer for
  // them, not a text width.
  if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return PV_ERROR_DATATYPE;
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0 || H5Sget_simple_extent_ndims(space) != 1) return PV_ERROR_DATASPACE;
  // A single element is enough for the extent, since the rank was just checked to be 1.
  hsize_t d = 0;
  H5Sget_simple_extent_dims(space, &d, nullptr);
  if (count) *count = static_cast<int>(d);
  if (stored_size) *stored_size = static_cast<int>(H5Tget_size(type));
  return 1;
}

// The code comes from the stored type: 1 signed integer, 2 four-byte float, 3 eight-byte float, 4
// string, 5 unsigned integer, 11 anything else. Integer width plays no part, so a signed 16-bit
// dataset also gives 1.
int pvGetPropertyType(hid_t loc, const char* name, int* code) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  int c = 11;
  switch (H5Tget_class(type)) {
    case H5T_INTEGER: {
      H5T_sign_t sign = H5Tget_sign(type);
      c = sign == H5T_SGN_NONE ? 5 : sign == H5T_SGN_2 ? 1 : 11;
      break;
    }
    case H5T_FLOAT: {
      size_t size = H5Tget_size(type);
      c = size == 4 ? 2 : size == 8 ? 3 : 11;
      break;
    }
    case H5T_STRING:
      c = 4;
      break;
    default:
      c = 11;
      break;
  }
  if (code) *code = c;
  return 1;
}

int pvReadPropertyInt(hid_t loc, const char* name, int n, int* values) {
  return pvpReadDset1D(loc, name, n, PV_CLASS_INTEGER, H5T_NATIVE_INT, values);
}
int pvReadPropertyUInt(hid_t loc, const char* name, int n, unsigned* values) {
  return pvpReadDset1D(loc, name, n, PV_CLASS_INTEGER, H5T_NATIVE_UINT, values);
}
int pvReadPropertyFloat(hid_t loc, const char* name, int n, float* values) {
  return pvpReadDset1D(loc, name, n, PV_CLASS_FLOAT, H5T_NATIVE_FLOAT, values);
}
int pvReadPropertyDouble(hid_t loc, const char* name, int n, double* values) {
  return pvpReadDset1D(loc, name, n, PV_CLASS_FLOAT, H5T_NATIVE_DOUBLE, values);
}

// The caller must pass exactly the stored number of texts and a width no smaller than the stored
// size. The texts arrive packed at the stored size and not at width: with size 8 and width 20, the
// second text starts at byte 8.
int pvReadPropertyString(hid_t loc, const char* name, int n, int width, char* buffer) {
  DsetId dset(H5Dopen2(loc, name, H5P_DEFAULT));
  if (!dset.ok()) return static_cast<int>(dset.get());
  TypeId type(H5Dget_type(dset));
  if (!type.ok()) return static_cast<int>(type.get());
  if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return PV_ERROR_DATATYPE;
  size_t s = H5Tget_size(type);
  // The sign is tested first because a negative width cast to size_t would become huge and pass
  // the comparison.
  if (width < 0 || s > static_cast<size_t>(width)) return PV_ERROR_DATASET;
  SpaceId space(H5Dget_space(dset));
  if (!space.ok()) return static_cast<int>(space.get());
  if (H5Sis_simple(space) <= 0 || H5Sget_simple_extent_ndims(space) != 1) return PV_ERROR_DATASET;
  hsize_t d = 0;
  H5Sget_simple_extent_dims(space, &d, nullptr);
  if (n < 0 || d != static_cast<hsize_t>(n)) return PV_ERROR_DATASET;
  if (n == 0) return 0;
  // The memory type keeps the stored size s, which sets the spacing of the texts in the buffer.
  TypeId mem(H5Tcopy(H5T_C_S1));
  H5Tset_size(mem, s);
  H5Tset_strpad(mem, H5T_STR_NULLTERM);
  return H5Dread(dset, mem, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer);
}

// On success with texts present the caller owns *buffer and releases it with free. The pointer is
// cleared first, so after an error or for an empty property it is null.
int pvAllocReadPropertyString(hid_t loc, const char* name, int* count, int* stored_size,
                              char** buffer) {
  if (buffer) *buffer = nullptr;
  int n = 0, s = 0;
  int st = pvGetPropertyStringLength(loc, name, &n, &s);
  if (count) *count = n;
  if (stored_size) *stored_size = s;
  if (st < 0) return st;
  if (n == 0 || s == 0) return 1;
  // One extra byte per text is allocated and zeroed: 3 texts of size 8 take 27 bytes, of which the
  // read fills 24, so a zero always follows the last text.
  size_t bytes = static_cast<size_t>(n) * (static_cast<size_t>(s) + 1);
  char* buf = static_cast<char*>(std::calloc(bytes, 1));
  if (!buf) return PV_ERROR_INTERNAL;
  st = pvReadPropertyString(loc, name, n, s, buf);
  if (st < 0) {
    std::free(buf);
    return st;
  }
  // With no place to hand the block over nobody would own it, so it is released here.
  if (buffer)
    *buffer = buf;
  else
    std::free(buf);
  return st;
}

}  // namespace plov
