// PLOV cross sections and geometric paths: part of the library's public interface (included
// by plov.h).
//
// Cross sections. A cross-section group (pvCreateCrossSectionGroup) holds five member groups:
// "XSECS" (the count of sections and the per-section tables), "CrossSectionGeometry",
// "LineProperties", "PointProperties" (one numbered subgroup per section: CrossSectionGeometry0,
// LineProperties0, ...; material subgroups "Material Enums0", ... inside "LineProperties") and
// "Profiles". Every item is a one-dimensional property dataset, written once: a second write of
// the same item fails and leaves the stored values as they were. Section numbers i and material
// numbers j count from 0.
//
// Writers take the values and the compression level of the property writers (strings: count
// texts of length + 1 bytes each, packed). Readers take the capacity of the caller's array:
// numeric readers in values, string readers in bytes (count x stored size must fit). Every
// reader and size routine returns
//   -1                 when the item was never written (count, size and values unchanged),
//   PV_ERROR_INTERNAL  when the caller's array is too small (count and size are set to the
//                      stored numbers, values untouched),
//   a negative status  when a group cannot be opened or the stored item cannot be read,
//   non-negative       when the values were read.
//
// Geometric paths. A group of Grouptype "GEOMETRIC PATHS" holds the positions of a growing set
// of moving points: "Times" (one per stored step) and "Locations" (time x path x 3), where a
// path added at a later step reads as the group's null value at every earlier time. The
// extremes "GeompathMins" / "GeompathMaxs" (one per coordinate) leave null values out. Paths
// and times are numbered from 1 in the readers; values come time first, then path, then
// coordinate.
#pragma once

#include "plov/source/plov.h"

namespace plov {

// ---- Cross sections: counts and numbered subgroups ----
// Writes "XSECS" = n and creates the subgroups 0..n-1 of the three per-section members. Called
// again on a group that already holds a count, it keeps the stored count and adds the missing
// subgroups. 1, or a negative status (PV_ERROR_OUT_OF_RANGE for n < 0, a failed subgroup).
int pvWriteXsecCount(hid_t grp, const int* n, int comp);
int pvReadXsecCount(hid_t grp, int* n);
// Writes "Line Prop. Number" = m and creates the subgroups "Material Enums0".. inside
// "LineProperties". The write's status (negative when the count was written before; the missing
// subgroups are still added), or a negative status for m < 0 or a failed subgroup.
int pvWriteXsecMaterialCount(hid_t grp, const int* m, int comp);
int pvReadXsecMaterialCount(hid_t grp, int* m);
int pvWriteXsecEnumCount(hid_t grp, int j, const int* value, int comp);
int pvReadXsecEnumCount(hid_t grp, int j, int* value);

// ---- Cross sections: per-section tables ("XSECS") ----
int pvWriteXsecIds(hid_t grp, int count, const int* values, int comp);
int pvReadXsecIds(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecNames(hid_t grp, int count, int length, const char* strings);
int pvReadXsecNames(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecNamesSize(hid_t grp, int* count, int* size);
int pvWriteXsecReachNames(hid_t grp, int count, int length, const char* strings);
int pvReadXsecReachNames(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecReachNamesSize(hid_t grp, int* count, int* size);
int pvWriteXsecTopoIds(hid_t grp, int count, int length, const char* strings);
int pvReadXsecTopoIds(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecTopoIdsSize(hid_t grp, int* count, int* size);
int pvWriteXsecStations(hid_t grp, int count, const double* values, int comp);
int pvReadXsecStations(hid_t grp, int* count, double* values, int capacity);
int pvWriteXsecTypes(hid_t grp, int count, const int* values, int comp);
int pvReadXsecTypes(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecPTypes(hid_t grp, int count, const int* values, int comp);
int pvReadXsecPTypes(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecDbLinks(hid_t grp, int count, const int* values, int comp);
int pvReadXsecDbLinks(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecNotes(hid_t grp, int count, int length, const char* strings);
int pvReadXsecNotes(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecNotesSize(hid_t grp, int* count, int* size);

// ---- Cross sections: line-property kinds ("LineProperties") ----
int pvWriteXsecLinePropIds(hid_t grp, int count, const int* values, int comp);
int pvReadXsecLinePropIds(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecLinePropNames(hid_t grp, int count, int length, const char* strings);
int pvReadXsecLinePropNames(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecLinePropNamesSize(hid_t grp, int* count, int* size);
int pvWriteXsecLinePropDescs(hid_t grp, int count, int length, const char* strings);
int pvReadXsecLinePropDescs(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecLinePropDescsSize(hid_t grp, int* count, int* size);
int pvWriteXsecLinePropCategories(hid_t grp, int count, const int* values, int comp);
int pvReadXsecLinePropCategories(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecLinePropFDefaults(hid_t grp, int count, const double* values, int comp);
int pvReadXsecLinePropFDefaults(hid_t grp, int* count, double* values, int capacity);
int pvWriteXsecLinePropExclusive(hid_t grp, int count, const int* values, int comp);
int pvReadXsecLinePropExclusive(hid_t grp, int* count, int* values, int capacity);

// ---- Cross sections: point-property kinds ("PointProperties") ----
int pvWriteXsecPointPropIds(hid_t grp, int count, const int* values, int comp);
int pvReadXsecPointPropIds(hid_t grp, int* count, int* values, int capacity);
int pvWriteXsecPointPropNames(hid_t grp, int count, int length, const char* strings);
int pvReadXsecPointPropNames(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecPointPropNamesSize(hid_t grp, int* count, int* size);
int pvWriteXsecPointPropDescs(hid_t grp, int count, int length, const char* strings);
int pvReadXsecPointPropDescs(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecPointPropDescsSize(hid_t grp, int* count, int* size);
int pvWriteXsecPointPropExclusive(hid_t grp, int count, const int* values, int comp);
int pvReadXsecPointPropExclusive(hid_t grp, int* count, int* values, int capacity);

// ---- Cross sections: topographic profiles ("Profiles") ----
int pvWriteXsecTopoNames(hid_t grp, int count, int length, const char* strings);
int pvReadXsecTopoNames(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecTopoNamesSize(hid_t grp, int* count, int* size);
int pvWriteXsecTopoDescs(hid_t grp, int count, int length, const char* strings);
int pvReadXsecTopoDescs(hid_t grp, int* count, int* size, char* strings, int capacity);
int pvGetXsecTopoDescsSize(hid_t grp, int* count, int* size);

// ---- Cross sections: per-section data (subgroups numbered i) ----
int pvWriteXsecGeometryX(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecGeometryX(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecGeometryY(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecGeometryY(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecGeometryD(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecGeometryD(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecGeometryZ(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecGeometryZ(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecLinePropFrom(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecLinePropFrom(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecLinePropTo(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecLinePropTo(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecLinePropType(hid_t grp, int i, int count, const int* values, int comp);
int pvReadXsecLinePropType(hid_t grp, int i, int* count, int* values, int capacity);
int pvWriteXsecLinePropIValue(hid_t grp, int i, int count, const int* values, int comp);
int pvReadXsecLinePropIValue(hid_t grp, int i, int* count, int* values, int capacity);
int pvWriteXsecLinePropFValue(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecLinePropFValue(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecPointPropMeasure(hid_t grp, int i, int count, const double* values, int comp);
int pvReadXsecPointPropMeasure(hid_t grp, int i, int* count, double* values, int capacity);
int pvWriteXsecPointPropType(hid_t grp, int i, int count, const int* values, int comp);
int pvReadXsecPointPropType(hid_t grp, int i, int* count, int* values, int capacity);

// ---- Cross sections: material enumerations (subgroups "Material Enums" j) ----
int pvWriteXsecEnumPropIds(hid_t grp, int j, int count, const int* values, int comp);
int pvReadXsecEnumPropIds(hid_t grp, int j, int* count, int* values, int capacity);
int pvWriteXsecEnumValues(hid_t grp, int j, int count, const int* values, int comp);
int pvReadXsecEnumValues(hid_t grp, int j, int* count, int* values, int capacity);
int pvWriteXsecEnumNames(hid_t grp, int j, int count, int length, const char* strings);
int pvReadXsecEnumNames(hid_t grp, int j, int* count, int* size, char* strings, int capacity);
int pvGetXsecEnumNamesSize(hid_t grp, int j, int* count, int* size);

// ---- Geometric paths ----
// Creates (or reuses) the group at path below parent with its "Guid", "GeompathCompression"
// (deflate level -1..9 of "Times" and "Locations") and "GeompathNullvalue". The group's
// identifier (also in *group; the caller closes it) or a negative status (nothing left open).
hid_t pvCreateGeometricPathGroup(hid_t parent, const char* path, const char* guid, int compression,
                                 hid_t* group, double null_value);
// Appends one time step: n paths of dimension (3) coordinates each, path by path. The number of
// paths may grow from step to step, never shrink. The step is checked before anything in the
// file changes. The write's status (non-negative) or -1 with a message on the stack.
int pvWriteGeometricPathTimestep(hid_t group, int dimension, double time, int n,
                                 const double* locations);
int pvGetGeometricPathNullValue(hid_t group, double* null_value);
int pvGetGeometricPathNumPaths(hid_t group, int* count);
int pvGetGeometricPathNumTimes(hid_t group, int* count);
int pvGetGeometricPathDimension(hid_t group, int* count);
// Reads all stored times; count must equal the stored number.
int pvReadGeometricPathTimes(hid_t group, int count, double* times);
// Paths p..p+k-1 at time t: k x dimension values.
int pvReadGeometricPathsAtTime(hid_t group, int t, int p, int k, double* values);
// Path p at times t..t+k-1: k x dimension values.
int pvReadGeometricPathAtTimes(hid_t group, int p, int t, int k, double* values);
// The m listed paths at times t..t+k-1, in stored order (times ascending, then path numbers
// ascending whatever the order of the list; a path listed twice is read once).
int pvReadGeometricPathsSubset(hid_t group, int m, const int* paths, int t, int k, double* values);

}  // namespace plov
