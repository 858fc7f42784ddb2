// PLOV library internals shared by its source files (and by tests that build hand-made
// fixtures): library state, typed attribute and dataset access, dataset-creation parameters
// and group walks. Does not include hdf5.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plov/source/plov.h"

namespace plov {

// HDF5's dataset sizes (hsize_t).
using pvsize_t = unsigned long long;

// HDF5's unlimited dimension.
inline constexpr pvsize_t PV_UNLIMITED = ~pvsize_t{0};

// HDF5 type classes compared by the readers.
inline constexpr int PV_CLASS_INTEGER = 0;
inline constexpr int PV_CLASS_FLOAT = 1;
inline constexpr int PV_CLASS_STRING = 3;

// ---- Library state and messages ----
int pvpInitialize();
int pvpIsInitialized();
int pvpInitializeByteOrder(bool big_endian);
hid_t pvpGetFloatType();
hid_t pvpGetDoubleType();
void pvpPushErrorMessage(const std::string& text);
void pvpClearErrorMessages();
// Installs the library's automatic HDF5 error handler (messages to the stack).
void pvpInstallErrorHandler();
// Initialise when needed, clear the stack and install the handler (start of create and open).
void pvpBeginFileOperation();
int pvpCloseAllObjects(hid_t file);
// Counts a failed write found outside HDF5 (a space reservation), with the system's reason.
void pvpNoteWriteFailure(const std::string& reason);
// Closes a file; a failed close is remembered, since HDF5 can then no longer be ended safely.
int pvpCloseFileChecked(hid_t file);
// Ends the use of HDF5 for the process (every identifier still open is released); the next
// library call initialises again.
void pvpShutdown();
void pvpSetSkipWrites(unsigned value);
bool pvpSkipWritesActive();
int64_t pvpGetMaxBufferSize();
int64_t pvpSetMaxBufferSize(int64_t size);
// A full disk for tests: files created or opened after this call let `bytes` more bytes reach
// the disk, all files together, and then fail every write as a full disk does (errno ENOSPC).
// A negative value lifts the limit for files opened afterwards (the state of a normal run).
// A disk that is not reservable refuses space reservations as some file systems do.
void pvpSetWriteBudget(int64_t bytes, bool reservable = true);
// Puts the limiting driver on a file-access list when a budget is set (else leaves the list
// alone and returns 0); negative when the driver cannot be set.
int pvpApplyWriteBudget(hid_t fapl);
// Whether driver is the limiting driver, and whether the budget set is smaller than bytes (a
// space reservation of that size fails then).
bool pvpIsWriteBudgetDriver(hid_t driver);
bool pvpWriteBudgetRefuses(int64_t bytes);
bool pvpWriteBudgetReservable();
// Number of HDF5 identifiers of every kind open in the process (files, groups, datasets,
// attributes, dataspaces, datatypes, property lists): for leak checks.
int64_t pvpCountOpenIdentifiers();

// Native memory types, for callers without hdf5.h.
hid_t pvpNativeInt();
hid_t pvpNativeUInt();
hid_t pvpNativeFloat();
hid_t pvpNativeDouble();
hid_t pvpNativeUChar();

// ---- Files and groups ----
hid_t pvpCreateFile(const char* name, hid_t* file, bool overwrite, bool in_memory);
hid_t pvpCreateGroupPath(hid_t loc, const char* path, const char* grouptype);
int pvpReadGrouptype(hid_t group, std::string* text);
bool pvpIsGroupOfType(hid_t group, const char* grouptype);

namespace detail {
// Grouptypes of the scalar and vector dataset groups.
inline constexpr const char* kScalar = "DATASET SCALAR";
inline constexpr const char* kVector = "DATASET VECTOR";
// Whether a group is a scalar or a vector dataset group.
inline bool is_dataset_group(hid_t g) {
  return pvpIsGroupOfType(g, kScalar) || pvpIsGroupOfType(g, kVector);
}
}  // namespace detail

int pvpCountGroupsOfType(hid_t loc, const char* grouptype, int* count, int* max_length,
                         bool search_inside_typed);
int pvpListGroupsOfType(hid_t loc, const char* grouptype, int count, int width, char* buffer,
                        bool search_inside_typed);
int pvpGetObjectPath(hid_t object, std::string* path);
int pvpDeleteGroupMembers(hid_t group);

// ---- Attributes ----
int pvpDoesAttributeExist(hid_t loc, const char* name, bool* exists);
// n texts; for n == 1 texts holds one entry.
int pvpReadAttributeString(hid_t loc, const char* name, int n, std::vector<std::string>* texts);
int pvpReadAttributeInt(hid_t loc, const char* name, int n, int* values);
int pvpReadAttributeFloat(hid_t loc, const char* name, int n, float* values);
int pvpReadAttributeDouble(hid_t loc, const char* name, int n, double* values);
int pvpWriteAttributeString(hid_t loc, const char* name, const char* text);
int pvpWriteAttributeInt(hid_t loc, const char* name, int n, const int* values);
int pvpWriteAttributeFloat(hid_t loc, const char* name, int n, const float* values);
int pvpWriteAttributeDouble(hid_t loc, const char* name, int n, const double* values);
// Attributes of one value.
inline int read_int(hid_t loc, const char* name, int* value) {
  return pvpReadAttributeInt(loc, name, 1, value);
}
inline int read_double(hid_t loc, const char* name, double* value) {
  return pvpReadAttributeDouble(loc, name, 1, value);
}
inline int write_int(hid_t loc, const char* name, int value) {
  return pvpWriteAttributeInt(loc, name, 1, &value);
}
inline int write_double(hid_t loc, const char* name, double value) {
  return pvpWriteAttributeDouble(loc, name, 1, &value);
}

// ---- Dataspaces ----
// Number of points of a selection or dataspace of the given extents.
inline pvsize_t product(const pvsize_t* v, int n) {
  pvsize_t p = 1;
  for (int i = 0; i < n; ++i) p *= v[i];
  return p;
}
int pvpGetSimpleDataspaceInfo(hid_t space, int* rank, std::vector<pvsize_t>* dims,
                              std::vector<pvsize_t>* maxdims);
int pvpGetSimpleDataspaceInfoFromName(hid_t loc, const char* name, int* rank,
                                      std::vector<pvsize_t>* dims, std::vector<pvsize_t>* maxdims);

// ---- Text datasets ----
int pvpWriteStringDset(hid_t loc, const char* name, const char* text);
int pvpReadStringDset(hid_t loc, const char* name, std::string* text);
int pvpWriteStringArrayDset(hid_t loc, const char* name, int n, int length, const char* texts);

// ---- Whole datasets ----
int pvpReadDset1D(hid_t loc, const char* name, int n, int type_class, hid_t mem_type, void* values);
int pvpReadDset1DDouble(hid_t loc, const char* name, int n, double* values);
int pvpReadDset1DFloat(hid_t loc, const char* name, int n, float* values);
int pvpReadDsetInt(hid_t loc, const char* name, int rank, const pvsize_t* dims, int* values);
// Reads a floating-point dataset; when the location holds a dataset "Indices" (0-based output
// positions, -1 for none) the values are scattered to those positions. out_size is the
// capacity of values (positions beyond it are refused with PV_ERROR_OUT_OF_RANGE).
int pvpReadDsetDoubleIndexed(hid_t loc, const char* name, int rank, const pvsize_t* dims,
                             double* values, int64_t out_size);

// ---- Portions (packed row-major blocks) ----
// The union of nblocks blocks (rank starts and counts per block) of a dataset of the given
// rank, read into a packed buffer; required_class < 0 skips the class check. -4304 for a
// missing dataset or a wrong class or rank, -4301 for a selection outside the data.
int pvpReadBlocks(hid_t loc, const char* name, int rank, int required_class, hid_t mem_type,
                  int nblocks, const pvsize_t* starts, const pvsize_t* counts, void* values);
int pvpReadDset1DIntPortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                            int* values);
int pvpReadDset1DDoublePortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                               double* values);
int pvpReadDset2DFloatPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                              pvsize_t start1, pvsize_t count1, float* values);
int pvpReadDset2DFloatPortions(hid_t loc, const char* name, int nblocks, const pvsize_t* start0,
                               const pvsize_t* count0, const pvsize_t* start1,
                               const pvsize_t* count1, float* values);
int pvpReadDset2DIntPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                            pvsize_t start1, pvsize_t count1, int* values);
int pvpReadDset2DDoublePortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                               pvsize_t start1, pvsize_t count1, double* values);
int pvpReadDset2DCharPortion(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                             pvsize_t start1, pvsize_t count1, unsigned char* values);
int pvpReadDset3DDoublePortion(hid_t loc, const char* name, const pvsize_t start[3],
                               const pvsize_t count[3], double* values);
int pvpReadDset3DFloatPortion(hid_t loc, const char* name, const pvsize_t start[3],
                              const pvsize_t count[3], float* values);
int pvpReadDset3DDoublePortions(hid_t loc, const char* name, int nblocks, const pvsize_t* start0,
                                const pvsize_t* count0, const pvsize_t* start1,
                                const pvsize_t* count1, const pvsize_t* start2,
                                const pvsize_t* count2, double* values);
int pvpWriteDset1DPortion(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                          hid_t mem_type, const void* values);
int pvpWriteDset1DPortionDouble(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                                const double* values);
int pvpWriteDset1DPortionFloat(hid_t loc, const char* name, pvsize_t start, pvsize_t count,
                               const float* values);
int pvpWriteDset2DPortion(hid_t loc, const char* name, hid_t mem_type, pvsize_t start0,
                          pvsize_t count0, pvsize_t start1, pvsize_t count1, const void* values);
int pvpWriteDset2DPortionFloat(hid_t loc, const char* name, pvsize_t start0, pvsize_t count0,
                               pvsize_t start1, pvsize_t count1, const float* values);
int pvpWriteDset3DPortion(hid_t loc, const char* name, hid_t mem_type, const pvsize_t start[3],
                          const pvsize_t count[3], const void* values);

// ---- Block copies ----
// Gathers count blocks of step values from a strided source (first value at index, a gap of
// gap values after each block) into a packed array; the scatter form is its inverse.
std::vector<double> pvpGatherDoubleBlocks(const double* source, int64_t index, int64_t step,
                                          int64_t gap, int64_t count);
void pvpScatterDoubleBlocks(const double* packed, double* destination, int64_t index, int64_t step,
                            int64_t gap, int64_t count);
std::vector<float> pvpGatherFloatBlocks(const float* source, int64_t index, int64_t step,
                                        int64_t gap, int64_t count);
void pvpScatterFloatBlocks(const float* packed, float* destination, int64_t index, int64_t step,
                           int64_t gap, int64_t count);

// ---- Dataset-creation parameters ----
struct pvpDatasetParams {
  int rank = 0;
  std::vector<pvsize_t> dims;     // current dimensions (PV_UNLIMITED until set)
  std::vector<pvsize_t> maxdims;  // maximum dimensions (PV_UNLIMITED: unlimited)
  bool chunked = false;
  std::vector<pvsize_t> chunks;  // chunk extents, present only when chunked
  int deflate = -1;              // 0..9, or -1 for no deflate
  int flags = 0;                 // bit 0: szip, bit 1: shuffle
  bool has_fill = false;
  hid_t fill_type = -1;
  const void* fill_value = nullptr;  // not owned
};
inline constexpr int PV_PARAMS_SZIP = 1;
inline constexpr int PV_PARAMS_SHUFFLE = 2;

int pvpInitDatasetParams(pvpDatasetParams* p, int rank, bool chunked, int deflate);
int pvpResizeDatasetParams(pvpDatasetParams* p, int rank, bool chunked, int deflate);
int pvpFreeDatasetParams(pvpDatasetParams* p);
int pvpSetDatasetParamsDim(pvpDatasetParams* p, int axis, pvsize_t dim, pvsize_t maxdim,
                           pvsize_t chunk);
int pvpSetDatasetParamsFill(pvpDatasetParams* p, hid_t type, const void* value);
int pvpSetDatasetParamsSzip(pvpDatasetParams* p, bool on);
int pvpSetDatasetParamsShuffle(pvpDatasetParams* p, bool on);
hid_t pvpCreateDataspaceFromParams(const pvpDatasetParams* p);
hid_t pvpCreateDatasetPropertyList(const pvpDatasetParams* p);

// ---- Creation and appending ----
hid_t pvpCreateDset(hid_t loc, const char* name, const pvpDatasetParams* p, hid_t file_type,
                    hid_t* dset);
int pvpCreateAndWriteDset(hid_t loc, const char* name, const pvpDatasetParams* p, hid_t type,
                          const void* values);
int pvpWriteDsetFloat(hid_t loc, const char* name, const pvpDatasetParams* p, const float* values);
int pvpWriteDsetDouble(hid_t loc, const char* name, const pvpDatasetParams* p,
                       const double* values);
int pvpWriteDsetInt(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                    const int* values);
int pvpWriteDsetUInt(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                     const unsigned* values);
int pvpWriteDsetChar(hid_t loc, const char* name, hid_t file_type, const pvpDatasetParams* p,
                     const unsigned char* values);
int pvpAppendDset1DDouble(hid_t loc, const char* name, pvsize_t n, const double* values);
int pvpAppendDset1DFloat(hid_t loc, const char* name, pvsize_t n, const float* values);
int pvpAppendDset1DInt(hid_t loc, const char* name, pvsize_t n, const int* values);
int pvpAppendRows2DFloat(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                         const float* values);
int pvpAppendRows2DDouble(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                          const double* values);
int pvpAppendRows2DChar(hid_t loc, const char* name, pvsize_t rows, pvsize_t cols,
                        const unsigned char* values);
int pvpAppendColumns2DDouble(hid_t loc, const char* name, pvsize_t cols, pvsize_t rows,
                             const double* values);
int pvpAppend3DDouble(hid_t loc, const char* name, pvsize_t c0, pvsize_t c1, pvsize_t c2,
                      const double* values);
int pvpAppend3DFloat(hid_t loc, const char* name, pvsize_t c0, pvsize_t c1, pvsize_t c2,
                     const float* values);

}  // namespace plov
