// PLOV model-data files: the public interface of the library.
//
// A PLOV file is an HDF5 file whose root holds the text dataset "File Type" = "Plov" and the
// float dataset "File Version" = 2.0, with a tree of groups typed by a text attribute
// "Grouptype" ("Generic", "MESH", "GRID", "PROPERTIES", "DATASET SCALAR", ...).
//
// Conventions of every routine:
//  - HDF5 identifiers are plov::hid_t (HDF5's 64-bit hid_t); this header does not include
//    hdf5.h. A routine that creates or opens a file or group returns the new identifier
//    (> 0) or a negative status; the caller closes what it receives.
//  - Other routines return an int status: non-negative on success (1, or 0 where HDF5's read
//    or write status is passed on), negative on failure: HDF5's own negative status or one of
//    the PV_ERROR_ codes below.
//  - Nothing is printed. HDF5's errors and the library's own messages go to the library's
//    message stack (pvGetNumErrorMessages, pvGetErrorMessages), which every file create and
//    open clears.
//  - Time steps, locations and vector components are numbered from 1.
#pragma once

#include <cstdint>

namespace plov {

using hid_t = int64_t;

// Status codes.
inline constexpr int PV_ERROR_NOT_HDF5 = -4001;
inline constexpr int PV_ERROR_NOT_PLOV = -4002;
inline constexpr int PV_ERROR_DATASPACE = -4101;
inline constexpr int PV_ERROR_DATATYPE = -4201;
inline constexpr int PV_ERROR_OUT_OF_RANGE = -4301;
inline constexpr int PV_ERROR_NO_VALUES = -4302;
inline constexpr int PV_ERROR_DATASET = -4304;
inline constexpr int PV_ERROR_NUM_ELEMS = -4501;
inline constexpr int PV_ERROR_NUM_NODES = -4502;
inline constexpr int PV_ERROR_NOT_MESH = -4503;
inline constexpr int PV_ERROR_MESH_DATA = -4505;
inline constexpr int PV_ERROR_GRID_ENUM = -4601;
inline constexpr int PV_ERROR_GRID_DIMS = -4602;
inline constexpr int PV_ERROR_EXTRUDE_TYPE = -4603;
inline constexpr int PV_ERROR_EXTRUDE_COUNT = -4604;
inline constexpr int PV_ERROR_INTERNAL = -9901;

// Message stack limits: at most this many messages of at most 255 characters each.
inline constexpr int PV_MAX_MESSAGES = 256;
inline constexpr int PV_MESSAGE_SIZE = 256;

// In place of a file identifier: the open objects of every file (pvGetNumOpenObjects).
inline constexpr hid_t PV_ALL_FILES = 0x1f;

// Kinds of open objects reported by pvGetOpenObjects.
inline constexpr int PV_KIND_FILE = 1, PV_KIND_GROUP = 2, PV_KIND_DATATYPE = 3,
                     PV_KIND_DATASPACE = 4, PV_KIND_DATASET = 5, PV_KIND_ATTRIBUTE = 6;

struct pvOpenObject {
  hid_t id = -1;
  int kind = 0;
  char name[512] = {};
};

// ---- Library state, message stack, open objects ----
int pvGetNumErrorMessages(int* count);
// Copies the held messages into buffers[0..count-1] (each of PV_MESSAGE_SIZE bytes; null
// entries skipped). -1 when count differs from the number held or no message was pushed yet.
int pvGetErrorMessages(int count, char** buffers);
int pvGetNumOpenObjects(hid_t file, int* count);
int pvGetOpenObjects(hid_t file, int count, pvOpenObject* objects);
int pvInitializeByteOrder(bool big_endian);
hid_t pvGetFloatType();
hid_t pvGetDoubleType();
int64_t pvGetMaxBufferSize();
int64_t pvSetMaxBufferSize(int64_t size);

// ---- Files ----
hid_t pvCreateFile(const char* name, hid_t* file, bool overwrite);
hid_t pvCreateInMemoryFile(const char* name, hid_t* file);
hid_t pvOpenFile(const char* name, hid_t* file, bool read_only);
int pvCloseFile(hid_t file);
int pvGetFileVersion(hid_t file, float* version);
int pvGetLibraryVersion(float* version);

// ---- Groups ----
hid_t pvCreateGenericGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateMaterialSimulationGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateGridGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateStationGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateMeshGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateCrossSectionGroup(hid_t loc, const char* path, hid_t* group);
hid_t pvCreateCoordinateGroup(hid_t loc, hid_t* group);
hid_t pvOpenCoordinateGroup(hid_t loc, hid_t* group);
hid_t pvCreatePropertyGroup(hid_t loc, hid_t* group);
hid_t pvOpenPropertyGroup(hid_t loc, hid_t* group);
hid_t pvOpenGroup(hid_t loc, const char* path, hid_t* group);
int pvCloseGroup(hid_t group);

// Count the groups of a kind below a location (inside untyped and "Generic" groups, at any
// depth) and the longest path length including its terminator.
int pvCountMeshGroups(hid_t loc, int* count, int* max_length);
int pvCountGridGroups(hid_t loc, int* count, int* max_length);
int pvCountCrossSectionGroups(hid_t loc, int* count, int* max_length);
int pvCountGeometricPathGroups(hid_t loc, int* count, int* max_length);
// List their paths, relative to the location, into count entries of width characters.
int pvListMeshGroups(hid_t loc, int count, int width, char* buffer);
int pvListGridGroups(hid_t loc, int count, int width, char* buffer);
int pvListCrossSectionGroups(hid_t loc, int count, int width, char* buffer);
int pvListGeometricPathGroups(hid_t loc, int count, int width, char* buffer);

int pvGetObjectPathLength(hid_t object, int* length);
// Writes the object's path without its leading "/" (length - 1 characters and a terminator)
// into a buffer of length characters; -1 for the root.
int pvGetObjectPath(hid_t object, int length, char* buffer);

// ---- Properties ----
int pvWritePropertyInt(hid_t loc, const char* name, int n, const int* values, int compression);
int pvWritePropertyUInt(hid_t loc, const char* name, int n, const unsigned* values,
                        int compression);
int pvWritePropertyFloat(hid_t loc, const char* name, int n, const float* values, int compression);
int pvWritePropertyDouble(hid_t loc, const char* name, int n, const double* values,
                          int compression);
// n packed texts of length + 1 bytes each.
int pvWritePropertyString(hid_t loc, const char* name, int n, int length, const char* texts);
int pvDoesPropertyExist(hid_t loc, const char* name, bool* exists);
int pvGetPropertyLength(hid_t loc, const char* name, int* n);
int pvGetPropertyStringLength(hid_t loc, const char* name, int* count, int* stored_size);
// Type codes: 1 signed int, 2 float, 3 double, 4 text, 5 unsigned int, 11 other.
int pvGetPropertyType(hid_t loc, const char* name, int* code);
int pvReadPropertyInt(hid_t loc, const char* name, int n, int* values);
int pvReadPropertyUInt(hid_t loc, const char* name, int n, unsigned* values);
int pvReadPropertyFloat(hid_t loc, const char* name, int n, float* values);
int pvReadPropertyDouble(hid_t loc, const char* name, int n, double* values);
// Reads n texts into a buffer of n x width bytes; the texts lie at a stride of their stored
// size (at most width).
int pvReadPropertyString(hid_t loc, const char* name, int n, int width, char* buffer);
// Allocates (std::malloc; the caller frees with std::free) and reads a text property.
int pvAllocReadPropertyString(hid_t loc, const char* name, int* count, int* stored_size,
                              char** buffer);

// ---- Calendar, Julian days and reference times ----
// era: true for years of the common era. -1 for year 0 and for 5..14 October 1582 (CE).
int pvJulianFromCalendar(bool era, int year, int month, int day, int hour, int minute, int second,
                         double* julian);
int pvCalendarFromJulian(bool* era, int* year, int* month, int* day, int* hour, int* minute,
                         int* second, double julian);
int pvWriteGroupReftime(hid_t group, double julian);
int pvGroupReftimeExists(hid_t group, bool* exists);
int pvReadGroupReftime(hid_t group, double* julian);

}  // namespace plov
