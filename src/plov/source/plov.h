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
#include <string>

#include "plov/source/plov_mesh_grid.h"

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
// The number of failed writes, flushes and closes of files seen since the library started,
// and in reason the operating system's reason for the latest (for example "No space left on
// device"), empty when HDF5 gave none. HDF5 may learn that values did not reach the disk only
// when it flushes them, at a dataset or file close: a writer compares the count before and
// after its whole open-write-close sequence.
int pvGetWriteFailures(std::string* reason);

// ---- Files ----
// Creates the file with the PLOV signature ("File Type", "File Version"). A file that was not
// there before and that the call makes but cannot complete (a full disk) is removed again: a
// failed creation leaves no new file behind.
hid_t pvCreateFile(const char* name, hid_t* file, bool overwrite);
hid_t pvCreateInMemoryFile(const char* name, hid_t* file);
hid_t pvOpenFile(const char* name, hid_t* file, bool read_only);
int pvCloseFile(hid_t file);
// What a file on disk is, for a writer that finds one where it would create its own, looked at
// without HDF5's file lock (another program may hold the file open): a PLOV file; an HDF5 file
// that is no PLOV file; a PLOV file cut short: an HDF5 file that HDF5 cannot open, whose
// superblock records an end beyond the file's size, as a writer killed while it created the
// file leaves it, and whose bytes there show the root of a PLOV file ("File Type"); a file
// that begins as an HDF5 file (its signature, or a beginning of it) and that HDF5 cannot open,
// with nothing that shows it a PLOV file cut short (a newer HDF5's file, a damaged one, a file
// too short to hold a superblock, another program's file cut short); any other file. 1, or a
// negative status when the file cannot be read.
inline constexpr int PV_FILE_PLOV = 0;
inline constexpr int PV_FILE_NOT_PLOV = 1;
inline constexpr int PV_FILE_CUT_HDF5 = 2;
inline constexpr int PV_FILE_NOT_HDF5 = 3;
inline constexpr int PV_FILE_UNOPENED_HDF5 = 4;
int pvProbeFile(const char* name, int* kind);
// Reserves bytes of disk space behind the end of a file on disk, so that values written up to
// that size cannot fail for want of space half-way (which would leave the file unreadable).
// 1 when reserved; 0 when the file or its file system cannot reserve space (an in-memory file,
// a file system without the call); negative when the disk has no room, counted as a write
// failure with the system's reason (pvGetWriteFailures) and the file left as it was.
int pvReserveFileSpace(hid_t file, int64_t bytes);
// Writes everything HDF5 holds for the file to the disk, then gives back what is left of a
// reservation of reserved bytes made before the writes. HDF5's flush status.
int pvFlushFile(hid_t file, int64_t reserved);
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
// Whether an object (group or dataset) is linked at `path` below loc: each part of the path is
// looked up in turn, so a path whose parent is missing reads as absent. Returns 0 with *exists
// set, or a negative status when a part cannot be looked up (a damaged file, or a part that is
// no group).
int pvDoesObjectExist(hid_t loc, const char* path, bool* exists);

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

// ---- Scalar and vector datasets ----
// A dataset group ("DATASET SCALAR" / "DATASET VECTOR") holds "Times" (ntimes), "Values"
// (ntimes x nvalues [x ncomp]), "Mins" and "Maxs" (ntimes), optionally "Active" (ntimes x
// nactive) and a "PROPERTIES" group with "nullvalue". Creating a dataset where a dataset group
// stands replaces it; any other group there is left alone (PV_ERROR_DATASET).
hid_t pvCreateScalarDataset(hid_t loc, const char* path, const char* units, const char* time_units,
                            int compression, hid_t* group);
hid_t pvCreateVectorDataset(hid_t loc, const char* path, const char* units, const char* time_units,
                            int compression, hid_t* group);
hid_t pvCreateExtendableScalarDataset(hid_t loc, const char* path, const char* units,
                                      const char* time_units, float fill_value, int compression,
                                      hid_t* group);
int pvExtendScalarDataset(hid_t group, int new_num_values);
int pvCountScalarDatasets(hid_t loc, int* count, int* max_length);
int pvCountVectorDatasets(hid_t loc, int* count, int* max_length);
int pvCountStations(hid_t loc, int* count, int* max_length);
int pvListScalarDatasets(hid_t loc, int count, int width, char* buffer);
int pvListVectorDatasets(hid_t loc, int count, int width, char* buffer);
int pvListStations(hid_t loc, int count, int width, char* buffer);
hid_t pvOpenScalarDatasetGroupByTypeName(hid_t loc);
hid_t pvOpenVectorDatasetGroupByTypeName(hid_t loc);

// Time steps. A step is validated before anything in the file changes; the values' extremes
// leave out the null value ("PROPERTIES/nullvalue"); a vector's extreme is its magnitude.
int pvWriteScalarTimestep(hid_t group, double time, int n, const float* values);
int pvWriteScalarTimestepMinMax(hid_t group, double time, int n, const float* values, float min,
                                float max);
int pvWriteScalarTimestepDouble(hid_t group, double time, int n, const double* values);
int pvWriteScalarTimestepDoubleMinMax(hid_t group, double time, int n, const double* values,
                                      double min, double max);
int pvInitializeScalarTimestep(hid_t group, double time, int n, float min, float max,
                               int64_t* index);
int pvWriteScalarTimestepPortion(hid_t group, int64_t index, int count, int first,
                                 const float* values);
int pvSetDatasetTimestepMinMax(hid_t group, int64_t index, float min, float max);
int pvWriteScalarValuesAtIndices(hid_t group, int64_t index, int count, const int* value_indices,
                                 const float* values);
int pvWriteVectorTimestep(hid_t group, double time, int n, int ncomp, const float* values);
int pvWriteVectorTimestepMinMax(hid_t group, double time, int n, int ncomp, const float* values,
                                float min, float max);
int pvWriteVectorTimestepDouble(hid_t group, double time, int n, int ncomp, const double* values);
int pvWriteVectorTimestepDoubleMinMax(hid_t group, double time, int n, int ncomp,
                                      const double* values, double min, double max);
int pvInitializeVectorTimestep(hid_t group, double time, int n, int ncomp, float min, float max,
                               int64_t* index);
int pvWriteVectorTimestepPortion(hid_t group, int64_t index, int count, int ncomp, int first,
                                 int first_comp, const float* values);
int pvWriteActivityTimestep(hid_t group, int n, const unsigned char* flags);
int pvInitializeActivityTimestep(hid_t group, int n, int64_t* index);
int pvWriteActivityTimestepPortion(hid_t group, int64_t index, int count, int first,
                                   const unsigned char* flags);

// Attributes of a dataset group.
int pvWriteReftime(hid_t group, double julian);
int pvReftimeExists(hid_t group, int* exists);
int pvReadReftime(hid_t group, double* julian);
int pvSetDatasetLocation(hid_t group, int code);
int pvSetDatasetLocationIJ(hid_t group, int i, int j);
int pvSetDatasetLocationIJK(hid_t group, int i, int j, int k);
int pvReadDatasetLocation(hid_t group, int* code);
int pvReadDatasetLocationIJ(hid_t group, int* i, int* j);
int pvReadDatasetLocationIJK(hid_t group, int* i, int* j, int* k);
int pvSetLocalCoords(hid_t group);
int pvReadLocalCoords(hid_t group, int* local);

// ---- Dataset queries and value readers ----
// A whole-record reader checks that n (and ncomp) equal the stored numbers; a sparse dataset
// ("Indices" beside "Values") is read onto the 1-based locations its indices name, each
// checked against the output's n entries.
int pvGetDatasetNumTimes(hid_t group, int* count);
int pvSetDatasetNumTimes(hid_t group, int n);
// Cuts a dataset back to its first n steps (n no more than it holds): every array of the
// group that grows by a row a step loses its later rows, its extent included, and "NumTimes"
// becomes n where the group has it (a group without it is counted by its extent). Every HDF5 reader
// then sees the n steps alone. Negative on failure.
int pvCutDatasetTimes(hid_t group, int n);
int pvGetDatasetNumValues(hid_t group, int* count);
int pvGetDatasetNumComponents(hid_t group, int* count);
int pvGetDatasetNumActive(hid_t group, int* count);
// Copies "TimeUnits" (at most 25 characters) / "DatasetUnits" (at most 100) with its
// terminator into a buffer of capacity bytes.
int pvReadDatasetTimeUnits(hid_t group, char* text, int capacity);
int pvReadDatasetUnits(hid_t group, char* text, int capacity);
int pvReadDatasetTimes(hid_t group, int n, double* times);
int pvReadDatasetMins(hid_t group, int n, float* mins);
int pvReadDatasetMaxs(hid_t group, int n, float* maxs);
int pvReadDatasetMinsDouble(hid_t group, int n, double* mins);
int pvReadDatasetMaxsDouble(hid_t group, int n, double* maxs);
int pvReadActivityTimestep(hid_t group, int64_t index, int n, unsigned char* flags);
int pvReadActivityAcrossTimes(hid_t group, int location, int64_t first, int count,
                              unsigned char* flags);
int pvReadScalarValuesAtIndex(hid_t group, int64_t index, int n, float* values);
int pvReadScalarValuesAtIndexDouble(hid_t group, int64_t index, int n, double* values);
int pvReadScalarValuesAtIndexInt(hid_t group, int64_t index, int n, int* values);
int pvReadScalarValueAcrossTimes(hid_t group, int location, int64_t first, int count,
                                 float* values);
int pvReadScalarValueAcrossTimesDouble(hid_t group, int location, int64_t first, int count,
                                       double* values);
int pvReadScalarValueAcrossTimesInt(hid_t group, int location, int64_t first, int count,
                                    int* values);
int pvReadScalarValuesAtIndices(hid_t group, int count, const int* locations, int64_t first,
                                int ntimes, float* values);
int pvReadVectorValuesAtIndex(hid_t group, int64_t index, int n, int ncomp, float* values);
int pvReadVectorValuesAtIndexDouble(hid_t group, int64_t index, int n, int ncomp, double* values);
int pvReadVectorValueAcrossTimes(hid_t group, int location, int64_t first, int count, int ncomp,
                                 float* values);
int pvReadVectorValueAcrossTimesDouble(hid_t group, int location, int64_t first, int count,
                                       int ncomp, double* values);
int pvReadVectorValuesAtIndices(hid_t group, int count, const int* locations, int64_t first,
                                int ntimes, int ncomp, float* values);

// ---- Coordinates group (attributes of the group "Coordinates") ----
int pvReadCoordVersion(hid_t group, int* version);  // 1 when absent (status 0)
int pvReadLocal(hid_t group, bool* local);
int pvReadWktLength(hid_t group, int* length);
// Copies the WKT text and its terminator into a buffer of capacity bytes.
int pvReadWkt(hid_t group, char* text, int capacity);
int pvReadHorizontalDatum(hid_t group, int* code);
int pvReadHorizontalUnits(hid_t group, int* code);
int pvReadVerticalDatum(hid_t group, int* code);
int pvReadVerticalUnits(hid_t group, int* code);
int pvReadUtmZone(hid_t group, int* code);
int pvReadSpcZone(hid_t group, int* code);
int pvReadHpgnArea(hid_t group, int* code);
int pvReadEllipse(hid_t group, int* code);
int pvReadLatitudeInt(hid_t group, int* value);
int pvReadLongitudeInt(hid_t group, int* value);
int pvReadLatitudeDouble(hid_t group, double* value);
int pvReadLongitudeDouble(hid_t group, double* value);
int pvReadMajorR(hid_t group, double* value);
int pvReadMinorR(hid_t group, double* value);
int pvWriteLocal(hid_t group, bool local);
int pvWriteWkt(hid_t group, const char* wkt);
int pvWriteHorizontalDatum(hid_t group, int code);
int pvWriteHorizontalUnits(hid_t group, int code);
int pvWriteVerticalDatum(hid_t group, int code);
int pvWriteVerticalUnits(hid_t group, int code);
int pvWriteUtmZone(hid_t group, int code);
int pvWriteSpcZone(hid_t group, int code);
int pvWriteHpgnArea(hid_t group, int code);
int pvWriteEllipse(hid_t group, int code);
int pvWriteLatitudeInt(hid_t group, int value);
int pvWriteLongitudeInt(hid_t group, int value);
int pvWriteLatitudeDouble(hid_t group, double value);
int pvWriteLongitudeDouble(hid_t group, double value);
int pvWriteMajorR(hid_t group, double value);
int pvWriteMinorR(hid_t group, double value);

}  // namespace plov

#include "plov/source/plov_xsec_paths.h"
