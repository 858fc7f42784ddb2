// Bindings of the PLOV library routines that the model itself does not call: one row per
// binding, in families, each naming the binding, the routine it calls and the kind of each
// argument (plov_binding_wrap.h). A binding is called like the hand-written ones of
// plov_binding.h: the routine's arguments in the routine's order, then the status.
//
//   PV_GET_FILE_VERSION(file, version, status);            // float& version
//   PV_DOES_PROPERTY_EXIST(group, "Cells   ", exists, st);  // exists = 1 or 0
//
// Where the binding's arguments differ from the routine's, the row names an entry of
// pv_entry (below) that adapts them.
#pragma once

#include <span>
#include <string_view>

#include "plov/plov_binding_wrap.h"

namespace zor {

namespace pv_entry {

// Closes every open object of the file and clears the library's message stack.
int pvpCloseAllObjectsF(hid_t file);
// Writes one text (count 1) whose length is the trimmed text's.
int pvWritePropertyStringF(hid_t group, const char* name, const char* text);
// Copies the Guid and its terminator into the caller's field, which must hold both.
int pvReadMultiDatasetsGuidF(hid_t group, std::span<char> guid);

// Cross-section string writers: count texts of exactly length characters, given to the routine
// in slots of length + 1 bytes (FixedTexts); the binding's last argument is not used.
template <auto Routine>
int pvWriteXsecTextsF(hid_t grp, int count, const char* texts, int length, int) {
  // The binding has the texts before their length and the routine has them after it, so the two
  // change places here. Both count and length are plain ints: exchanging them would still compile.
  // The length handed on leaves out the slot's extra byte: 2 texts of 5 characters lie in 12
  // bytes, the second starting at byte 6, and the routine is told 5. In the rows, FixedTexts<3, 1>
  // names the positions of length and count in this signature, with grp as position 0, so moving a
  // parameter here means changing those numbers too.
  return Routine(grp, count, length, texts);
}
// Writer for texts that belong to one material. The material stands before the count and moves the
// later arguments one place along, which is why its row has FixedTexts<4, 2> where the other text
// writers have FixedTexts<3, 1>: length is now argument 4 and count argument 2. Unlike
// pvWriteXsecTextsF it has no spare last argument; all five reach the routine. The routine is a
// template parameter, not a run-time pointer, so each instantiation is a function of its own whose
// address a row can give to Binding.
template <auto Routine>
int pvWriteXsecEnumTextsF(hid_t grp, int material, int count, const char* texts, int length) {
  // Material, count and length are three ints side by side, so the compiler would accept them in a
  // wrong order; keep them as the routine takes them, with the texts last. The routine's result is
  // returned untouched and becomes the binding's status.
  return Routine(grp, material, count, length, texts);
}

// Cross-section string readers: the binding takes the texts before the slot size.
template <auto Routine>
int pvReadXsecTextsF(hid_t grp, int* count, std::span<char> texts, int* size) {
  // The routine wants the slot size before the texts, and after them a capacity that the binding's
  // caller never passes. That capacity is worked out from the span, which is why the rows give the
  // field as In<std::span<char>>: the entry needs the extent as well as the pointer. Count and
  // size are both int pointers, so exchanging them would compile and hand the caller each value in
  // the other's place. Both are passed straight through for the routine to fill.
  return Routine(grp, count, size, texts.data(), pv_binding::capacity_of(texts));
}
// Reader counterpart of pvWriteXsecEnumTextsF, with the material as an input ahead of the two
// outputs. Its row must list the kinds in this parameter order: group, material, count, texts,
// size. The kinds for count and size are both Out<int>, with the span between them, so the row
// itself does not show which output is which; the order of the parameters here decides it. The
// status is returned and does not appear in the list, since the binding adds it as its own last
// argument.
template <auto Routine>
int pvReadXsecEnumTextsF(hid_t grp, int material, int* count, std::span<char> texts, int* size) {
  // The same rearrangement as in pvReadXsecTextsF, with material passed by value in front. The
  // capacity describes the whole field for all texts together, not one slot, because it is taken
  // from the complete span.
  return Routine(grp, material, count, size, texts.data(), pv_binding::capacity_of(texts));
}

// Geometric-path readers: the field must hold the count of positions times the group's stored
// dimension, else PV_ERROR_OUT_OF_RANGE before anything is read.
int pvReadGeometricPathsAtTimeF(hid_t group, int time, int first_path, int count,
                                std::span<double> values);
// One path over a run of times, where the reader above takes one time over a run of paths. The
// first two ints therefore have opposite meanings in the two readers: (time, first_path) above,
// (path, first_time) here. The compiler cannot tell them apart, so a call moved from one to the
// other needs its arguments exchanged by hand. Here count is a number of times: reading 4 times of
// a path in a group of dimension 3 needs a field of at least 12 doubles.
int pvReadGeometricPathAtTimesF(hid_t group, int path, int first_time, int count,
                                std::span<double> values);
// Any selection of paths over a run of times. The positions number count times ntimes, so 3 paths
// at 4 times in a group of dimension 3 need 36 doubles. The path readers have entries because that
// dimension is stored in the group and is not among the arguments, so no argument position in a
// row could supply it. For paths the number of elements is an argument, and the row can say so:
// Arr<const int, 1> refers to argument 1, which is count. The entry's own size test covers values
// alone.
int pvReadGeometricPathsSubsetF(hid_t group, int count, const int* paths, int first_time,
                                int ntimes, std::span<double> values);

}  // namespace pv_entry

// Files, library version and open objects.
#define ZOR_PV_FILE_BINDINGS(X)                                             \
  X(PV_GET_LIBRARY_VERSION, plov::pvGetLibraryVersion, Out<float>)          \
  X(PV_GET_FILE_VERSION, plov::pvGetFileVersion, In<hid_t>, Out<float>)     \
  X(PV_GET_NUM_OPEN_OBJECTS, plov::pvGetNumOpenObjects, In<hid_t>, Preset0) \
  X(PV_CLOSE_ALL_OBJECTS, pv_entry::pvpCloseAllObjectsF, In<hid_t>)

// Groups: typed groups below a location, their counts and lists, object paths.
#define ZOR_PV_GROUP_BINDINGS(X)                                                                   \
  X(PV_CREATE_COORDINATE_GROUP, plov::pvCreateCoordinateGroup, In<hid_t>, Out<hid_t>)              \
  X(PV_CREATE_MESH_GROUP, plov::pvCreateMeshGroup, In<hid_t>, Text, Out<hid_t>)                    \
  X(PV_CREATE_GRID_GROUP, plov::pvCreateGridGroup, In<hid_t>, Text, Out<hid_t>)                    \
  X(PV_CREATE_CROSS_SECTION_GROUP, plov::pvCreateCrossSectionGroup, In<hid_t>, Text, Out<hid_t>)   \
  X(PV_COUNT_MESH_GROUPS, plov::pvCountMeshGroups, In<hid_t>, Out<int>, Out<int>)                  \
  X(PV_LIST_MESH_GROUPS, plov::pvListMeshGroups, In<hid_t>, In<int>, In<int>, Arr<char, 1, 2>)     \
  X(PV_COUNT_GRID_GROUPS, plov::pvCountGridGroups, In<hid_t>, Out<int>, Out<int>)                  \
  X(PV_LIST_GRID_GROUPS, plov::pvListGridGroups, In<hid_t>, In<int>, In<int>, Arr<char, 1, 2>)     \
  X(PV_COUNT_CROSS_SECTION_GROUPS, plov::pvCountCrossSectionGroups, In<hid_t>, Out<int>, Out<int>) \
  X(PV_LIST_CROSS_SECTION_GROUPS, plov::pvListCrossSectionGroups, In<hid_t>, In<int>, In<int>,     \
    Arr<char, 1, 2>)                                                                               \
  X(PV_COUNT_GEOMETRIC_PATH_GROUPS, plov::pvCountGeometricPathGroups, In<hid_t>, Out<int>,         \
    Out<int>)                                                                                      \
  X(PV_LIST_GEOMETRIC_PATH_GROUPS, plov::pvListGeometricPathGroups, In<hid_t>, In<int>, In<int>,   \
    Arr<char, 1, 2>)                                                                               \
  X(PV_GET_OBJECT_PATH_LENGTH, plov::pvGetObjectPathLength, In<hid_t>, Out<int>)                   \
  X(PV_GET_OBJECT_PATH, plov::pvGetObjectPath, In<hid_t>, In<int>, Arr<char, 1>)

// Properties.
#define ZOR_PV_PROPERTY_BINDINGS(X)                                                                \
  X(PV_WRITE_PROPERTY_STRING, pv_entry::pvWritePropertyStringF, In<hid_t>, Text, Text)             \
  X(PV_WRITE_PROPERTY_INT, plov::pvWritePropertyInt, In<hid_t>, Text, In<int>, Arr<const int, 2>,  \
    In<int>)                                                                                       \
  X(PV_WRITE_PROPERTY_UINT, plov::pvWritePropertyUInt, In<hid_t>, Text, In<int>,                   \
    Arr<const unsigned, 2>, In<int>)                                                               \
  X(PV_WRITE_PROPERTY_DOUBLE, plov::pvWritePropertyDouble, In<hid_t>, Text, In<int>,               \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_DOES_PROPERTY_EXIST, plov::pvDoesPropertyExist, In<hid_t>, Text, FlagOut)                   \
  X(PV_GET_PROPERTY_STRING_LENGTH, plov::pvGetPropertyStringLength, In<hid_t>, Text, Out<int>,     \
    Out<int>)                                                                                      \
  X(PV_GET_PROPERTY_TYPE, plov::pvGetPropertyType, In<hid_t>, Text, Out<int>)                      \
  X(PV_READ_PROPERTY_STRING, plov::pvReadPropertyString, In<hid_t>, Text, In<int>, In<int>,        \
    Arr<char, 2, 3>)                                                                               \
  X(PV_READ_PROPERTY_DOUBLE, plov::pvReadPropertyDouble, In<hid_t>, Text, In<int>, Arr<double, 2>) \
  X(PV_OPEN_PROPERTY_GROUP, plov::pvOpenPropertyGroup, In<hid_t>, Out<hid_t>)

// Unstructured meshes.
#define ZOR_PV_MESH_BINDINGS(X)                                                                 \
  X(PV_SET_NUMBER_OF_ELEMENTS, plov::pvSetNumberOfElements, In<hid_t>, In<int>)                 \
  X(PV_WRITE_ELEMENT_SINGLE_TYPE, plov::pvWriteElementSingleType, In<hid_t>, In<int>)           \
  X(PV_WRITE_ELEMENT_TYPES, plov::pvWriteElementTypes, In<hid_t>, In<int>, Arr<const int, 1>,   \
    In<int>)                                                                                    \
  X(PV_WRITE_ELEMENT_NODE_IDS, plov::pvWriteElementNodeIds, In<hid_t>, In<int>, In<int>,        \
    Arr<const int, 1, 2>, In<int>)                                                              \
  X(PV_SET_NUMBER_OF_NODES, plov::pvSetNumberOfNodes, In<hid_t>, In<int>)                       \
  X(PV_WRITE_NODE_LOCATIONS_X, plov::pvWriteNodeLocationsX, In<hid_t>, In<int>,                 \
    Arr<const double, 1>, In<int>)                                                              \
  X(PV_WRITE_NODE_LOCATIONS_Y, plov::pvWriteNodeLocationsY, In<hid_t>, In<int>,                 \
    Arr<const double, 1>)                                                                       \
  X(PV_WRITE_NODE_LOCATIONS_Z, plov::pvWriteNodeLocationsZ, In<hid_t>, In<int>,                 \
    Arr<const double, 1>)                                                                       \
  X(PV_GET_NUMBER_OF_ELEMENTS, plov::pvGetNumberOfElements, In<hid_t>, Out<int>)                \
  X(PV_ARE_ALL_ELEMENTS_SAME_TYPE, plov::pvAreAllElementsSameType, In<hid_t>, ByteFlagOut)      \
  X(PV_READ_ELEMENT_SINGLE_TYPE, plov::pvReadElementSingleType, In<hid_t>, Out<int>)            \
  X(PV_READ_ELEMENT_TYPES, plov::pvReadElementTypes, In<hid_t>, In<int>, Arr<int, 1>)           \
  X(PV_GET_MAX_NODES_IN_ELEMENT, plov::pvGetMaxNodesInElement, In<hid_t>, Out<int>)             \
  X(PV_READ_ELEMENT_NODE_IDS, plov::pvReadElementNodeIds, In<hid_t>, In<int>, In<int>,          \
    Arr<int, 1, 2>)                                                                             \
  X(PV_GET_NUMBER_OF_NODES, plov::pvGetNumberOfNodes, In<hid_t>, Out<int>)                      \
  X(PV_READ_NODE_LOCATIONS_X, plov::pvReadNodeLocationsX, In<hid_t>, In<int>, Arr<double, 1>)   \
  X(PV_READ_NODE_LOCATIONS_Y, plov::pvReadNodeLocationsY, In<hid_t>, In<int>, Arr<double, 1>)   \
  X(PV_READ_NODE_LOCATIONS_Z, plov::pvReadNodeLocationsZ, In<hid_t>, In<int>, Arr<double, 1>)   \
  X(PV_OPEN_MESH_PROPERTY_GROUP, plov::pvOpenMeshPropertyGroup, In<hid_t>, Out<hid_t>)          \
  X(PV_CREATE_MESH_PROPERTY_GROUP, plov::pvCreateMeshPropertyGroup, In<hid_t>, Out<hid_t>)      \
  X(PV_OPEN_MESH_NODE_PROPERTY_GROUP, plov::pvOpenMeshNodePropertyGroup, In<hid_t>, Out<hid_t>) \
  X(PV_CREATE_MESH_NODE_PROPERTY_GROUP, plov::pvCreateMeshNodePropertyGroup, In<hid_t>,         \
    Out<hid_t>)                                                                                 \
  X(PV_OPEN_MESH_ELEMENT_PROPERTY_GROUP, plov::pvOpenMeshElementPropertyGroup, In<hid_t>,       \
    Out<hid_t>)                                                                                 \
  X(PV_CREATE_MESH_ELEMENT_PROPERTY_GROUP, plov::pvCreateMeshElementPropertyGroup, In<hid_t>,   \
    Out<hid_t>)

// Structured grids.
#define ZOR_PV_GRID_BINDINGS(X)                                                                 \
  X(PV_SET_GRID_TYPE, plov::pvSetGridType, In<hid_t>, In<int>)                                  \
  X(PV_SET_NUMBER_OF_DIMENSIONS, plov::pvSetNumberOfDimensions, In<hid_t>, In<int>)             \
  X(PV_SET_EXTRUSION_TYPE, plov::pvSetExtrusionType, In<hid_t>, In<int>)                        \
  X(PV_SET_ORIGIN, plov::pvSetOrigin, In<hid_t>, In<double>, In<double>, In<double>)            \
  X(PV_SET_ORIENTATION, plov::pvSetOrientation, In<hid_t>, In<int>)                             \
  X(PV_SET_BEARING, plov::pvSetBearing, In<hid_t>, In<double>)                                  \
  X(PV_SET_DIP, plov::pvSetDip, In<hid_t>, In<double>)                                          \
  X(PV_SET_ROLL, plov::pvSetRoll, In<hid_t>, In<double>)                                        \
  X(PV_SET_COMPUTATIONAL_ORIGIN, plov::pvSetComputationalOrigin, In<hid_t>, In<int>)            \
  X(PV_SET_DIRECTION, plov::pvSetDirection, In<hid_t>, In<int>)                                 \
  X(PV_SET_NUM_I, plov::pvSetNumI, In<hid_t>, In<int>)                                          \
  X(PV_SET_NUM_J, plov::pvSetNumJ, In<hid_t>, In<int>)                                          \
  X(PV_SET_NUM_K, plov::pvSetNumK, In<hid_t>, In<int>)                                          \
  X(PV_WRITE_COORDS_I, plov::pvWriteCoordsI, In<hid_t>, In<int>, Arr<const double, 1>)          \
  X(PV_WRITE_COORDS_J, plov::pvWriteCoordsJ, In<hid_t>, In<int>, Arr<const double, 1>)          \
  X(PV_WRITE_COORDS_K, plov::pvWriteCoordsK, In<hid_t>, In<int>, Arr<const double, 1>)          \
  X(PV_WRITE_EXTRUDE_VALUES, plov::pvWriteExtrudeValues, In<hid_t>, In<int>, In<int>,           \
    Arr<const double, 2>)                                                                       \
  X(PV_GET_GRID_TYPE, plov::pvGetGridType, In<hid_t>, Out<int>)                                 \
  X(PV_GET_EXTRUSION_TYPE, plov::pvGetExtrusionType, In<hid_t>, Out<int>)                       \
  X(PV_GET_NUMBER_OF_DIMENSIONS, plov::pvGetNumberOfDimensions, In<hid_t>, Out<int>)            \
  X(PV_ORIGIN_EXISTS, plov::pvOriginExists, In<hid_t>, ByteFlagOut)                             \
  X(PV_GET_ORIGIN, plov::pvGetOrigin, In<hid_t>, Out<double>, Out<double>, Out<double>)         \
  X(PV_GET_ORIENTATION, plov::pvGetOrientation, In<hid_t>, Out<int>)                            \
  X(PV_BEARING_EXISTS, plov::pvBearingExists, In<hid_t>, ByteFlagOut)                           \
  X(PV_GET_BEARING, plov::pvGetBearing, In<hid_t>, Out<double>)                                 \
  X(PV_DIP_EXISTS, plov::pvDipExists, In<hid_t>, ByteFlagOut)                                   \
  X(PV_GET_DIP, plov::pvGetDip, In<hid_t>, Out<double>)                                         \
  X(PV_ROLL_EXISTS, plov::pvRollExists, In<hid_t>, ByteFlagOut)                                 \
  X(PV_GET_ROLL, plov::pvGetRoll, In<hid_t>, Out<double>)                                       \
  X(PV_COMP_ORIGIN_EXISTS, plov::pvCompOriginExists, In<hid_t>, ByteFlagOut)                    \
  X(PV_GET_COMPUTATIONAL_ORIGIN, plov::pvGetComputationalOrigin, In<hid_t>, Out<int>)           \
  X(PV_DIRECTION_EXISTS, plov::pvDirectionExists, In<hid_t>, ByteFlagOut)                       \
  X(PV_GET_DIRECTION, plov::pvGetDirection, In<hid_t>, Out<int>)                                \
  X(PV_GET_NUM_I, plov::pvGetNumI, In<hid_t>, Out<int>)                                         \
  X(PV_GET_NUM_J, plov::pvGetNumJ, In<hid_t>, Out<int>)                                         \
  X(PV_GET_NUM_K, plov::pvGetNumK, In<hid_t>, Out<int>)                                         \
  X(PV_READ_COORDS_I, plov::pvReadCoordsI, In<hid_t>, In<int>, Arr<double, 1>)                  \
  X(PV_READ_COORDS_J, plov::pvReadCoordsJ, In<hid_t>, In<int>, Arr<double, 1>)                  \
  X(PV_READ_COORDS_K, plov::pvReadCoordsK, In<hid_t>, In<int>, Arr<double, 1>)                  \
  X(PV_GET_EXTRUDE_LAYERS, plov::pvGetExtrudeLayers, In<hid_t>, Out<int>)                       \
  X(PV_READ_EXTRUDE_VALUES, plov::pvReadExtrudeValues, In<hid_t>, In<int>, Arr<double, 1>)      \
  X(PV_OPEN_GRID_PROPERTY_GROUP, plov::pvOpenGridPropertyGroup, In<hid_t>, Out<hid_t>)          \
  X(PV_CREATE_GRID_PROPERTY_GROUP, plov::pvCreateGridPropertyGroup, In<hid_t>, Out<hid_t>)      \
  X(PV_OPEN_GRID_CELL_PROPERTY_GROUP, plov::pvOpenGridCellPropertyGroup, In<hid_t>, Out<hid_t>) \
  X(PV_CREATE_GRID_CELL_PROPERTY_GROUP, plov::pvCreateGridCellPropertyGroup, In<hid_t>,         \
    Out<hid_t>)                                                                                 \
  X(PV_OPEN_GRID_NODE_PROPERTY_GROUP, plov::pvOpenGridNodePropertyGroup, In<hid_t>, Out<hid_t>) \
  X(PV_CREATE_GRID_NODE_PROPERTY_GROUP, plov::pvCreateGridNodePropertyGroup, In<hid_t>, Out<hid_t>)

// Datasets, time steps and dataset queries. Time-step indices of the readers and writers are
// the model's 32-bit integers; the initialisers hand theirs back through Index64.
#define ZOR_PV_DATASET_BINDINGS(X)                                                                \
  X(PV_CREATE_EXTENDABLE_SCALAR_DATASET, plov::pvCreateExtendableScalarDataset, In<hid_t>, Text,  \
    Text, Text, In<float>, In<int>, Out<hid_t>)                                                   \
  X(PV_EXTEND_SCALAR_DATASET, plov::pvExtendScalarDataset, In<hid_t>, In<int>)                    \
  X(PV_SET_DATASET_TIMESTEP_MIN_MAX, plov::pvSetDatasetTimestepMinMax, In<hid_t>, In<int>,        \
    In<float>, In<float>)                                                                         \
  X(PV_WRITE_SCALAR_TIMESTEP_MIN_MAX, plov::pvWriteScalarTimestepMinMax, In<hid_t>, In<double>,   \
    In<int>, Arr<const float, 2>, In<float>, In<float>)                                           \
  X(PV_WRITE_SCALAR_TIMESTEP_PORTION, plov::pvWriteScalarTimestepPortion, In<hid_t>, In<int>,     \
    In<int>, In<int>, Arr<const float, 2>)                                                        \
  X(PV_WRITE_VECTOR_TIMESTEP_MIN_MAX, plov::pvWriteVectorTimestepMinMax, In<hid_t>, In<double>,   \
    In<int>, In<int>, Arr<const float, 2, 3>, In<float>, In<float>)                               \
  X(PV_WRITE_VECTOR_TIMESTEP_PORTION, plov::pvWriteVectorTimestepPortion, In<hid_t>, In<int>,     \
    In<int>, In<int>, In<int>, In<int>, Arr<const float, 2, 3>)                                   \
  X(PV_WRITE_ACTIVITY_TIMESTEP, plov::pvWriteActivityTimestep, In<hid_t>, In<int>,                \
    Arr<const unsigned char, 1>)                                                                  \
  X(PV_WRITE_ACTIVITY_TIMESTEP_PORTION, plov::pvWriteActivityTimestepPortion, In<hid_t>, In<int>, \
    In<int>, In<int>, Arr<const unsigned char, 2>)                                                \
  X(PV_OPEN_SCALAR_DATASET_GROUP_BY_TYPE_NAME, plov::pvOpenScalarDatasetGroupByTypeName,          \
    In<hid_t>)                                                                                    \
  X(PV_OPEN_VECTOR_DATASET_GROUP_BY_TYPE_NAME, plov::pvOpenVectorDatasetGroupByTypeName,          \
    In<hid_t>)                                                                                    \
  X(PV_COUNT_SCALAR_DATASETS, plov::pvCountScalarDatasets, In<hid_t>, Out<int>, Out<int>)         \
  X(PV_LIST_SCALAR_DATASETS, plov::pvListScalarDatasets, In<hid_t>, In<int>, In<int>,             \
    Arr<char, 1, 2>)                                                                              \
  X(PV_COUNT_VECTOR_DATASETS, plov::pvCountVectorDatasets, In<hid_t>, Out<int>, Out<int>)         \
  X(PV_LIST_VECTOR_DATASETS, plov::pvListVectorDatasets, In<hid_t>, In<int>, In<int>,             \
    Arr<char, 1, 2>)                                                                              \
  X(PV_READ_REFTIME, plov::pvReadReftime, In<hid_t>, Out<double>)                                 \
  X(PV_SET_DATASET_NUM_TIMES, plov::pvSetDatasetNumTimes, In<hid_t>, In<int>)                     \
  X(PV_WRITE_SCALAR_VALUES_AT_INDICES, plov::pvWriteScalarValuesAtIndices, In<hid_t>, In<int>,    \
    In<int>, Arr<const int, 2>, Arr<const float, 2>)                                              \
  X(PV_GET_DATASET_NUM_VALUES, plov::pvGetDatasetNumValues, In<hid_t>, Out<int>)                  \
  X(PV_GET_DATASET_NUM_ACTIVE, plov::pvGetDatasetNumActive, In<hid_t>, Out<int>)                  \
  X(PV_GET_DATASET_NUM_COMPONENTS, plov::pvGetDatasetNumComponents, In<hid_t>, Out<int>)          \
  X(PV_READ_DATASET_TIME_UNITS, plov::pvReadDatasetTimeUnits, In<hid_t>, Cap<char>)               \
  X(PV_READ_DATASET_MINS, plov::pvReadDatasetMins, In<hid_t>, In<int>, Arr<float, 1>)             \
  X(PV_READ_DATASET_MAXS, plov::pvReadDatasetMaxs, In<hid_t>, In<int>, Arr<float, 1>)             \
  X(PV_READ_ACTIVITY_TIMESTEP, plov::pvReadActivityTimestep, In<hid_t>, In<int>, In<int>,         \
    Activity<2>)                                                                                  \
  X(PV_READ_ACTIVITY_ACROSS_TIMES, plov::pvReadActivityAcrossTimes, In<hid_t>, In<int>, In<int>,  \
    In<int>, Activity<3>)                                                                         \
  X(PV_READ_SCALAR_VALUE_ACROSS_TIMES, plov::pvReadScalarValueAcrossTimes, In<hid_t>, In<int>,    \
    In<int>, In<int>, Arr<float, 3>)                                                              \
  X(PV_READ_SCALAR_VALUES_AT_INDICES, plov::pvReadScalarValuesAtIndices, In<hid_t>, In<int>,      \
    Arr<const int, 1>, In<int>, In<int>, Arr<float, 1, 4>)                                        \
  X(PV_READ_VECTOR_VALUE_ACROSS_TIMES, plov::pvReadVectorValueAcrossTimes, In<hid_t>, In<int>,    \
    In<int>, In<int>, In<int>, Arr<float, 3, 4>)                                                  \
  X(PV_SET_DATASET_LOCATION_IJK, plov::pvSetDatasetLocationIJK, In<hid_t>, In<int>, In<int>,      \
    In<int>)                                                                                      \
  X(PV_READ_DATASET_LOCATION, plov::pvReadDatasetLocation, In<hid_t>, Out<int>)                   \
  X(PV_READ_DATASET_LOCATION_IJ, plov::pvReadDatasetLocationIJ, In<hid_t>, Out<int>, Out<int>)    \
  X(PV_READ_DATASET_LOCATION_IJK, plov::pvReadDatasetLocationIJK, In<hid_t>, Out<int>, Out<int>,  \
    Out<int>)                                                                                     \
  X(PV_READ_LOCAL_COORDS, plov::pvReadLocalCoords, In<hid_t>, Out<int>)                           \
  X(PV_INITIALIZE_ACTIVITY_TIMESTEP, plov::pvInitializeActivityTimestep, In<hid_t>, In<int>,      \
    Index64)                                                                                      \
  X(PV_INITIALIZE_VECTOR_TIMESTEP, plov::pvInitializeVectorTimestep, In<hid_t>, In<double>,       \
    In<int>, In<int>, In<float>, In<float>, Index64)                                              \
  X(PV_INITIALIZE_SCALAR_TIMESTEP, plov::pvInitializeScalarTimestep, In<hid_t>, In<double>,       \
    In<int>, In<float>, In<float>, Index64)

// Cross sections.
#define ZOR_PV_CROSS_SECTION_BINDINGS(X)                                                           \
  X(PV_WRITE_XSEC_COUNT, plov::pvWriteXsecCount, In<hid_t>, InRef<int>, In<int>)                   \
  X(PV_READ_XSEC_COUNT, plov::pvReadXsecCount, In<hid_t>, Out<int>)                                \
  X(PV_WRITE_XSEC_IDS, plov::pvWriteXsecIds, In<hid_t>, In<int>, Arr<const int, 1>, In<int>)       \
  X(PV_READ_XSEC_IDS, plov::pvReadXsecIds, In<hid_t>, Out<int>, Cap<int>)                          \
  X(PV_WRITE_XSEC_NAMES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecNames>, In<hid_t>, In<int>, \
    FixedTexts<3, 1>, In<int>, In<int>)                                                            \
  X(PV_READ_XSEC_NAMES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecNames>, In<hid_t>, Out<int>,   \
    In<std::span<char>>, Out<int>)                                                                 \
  X(PV_GET_XSEC_NAMES_SIZE, plov::pvGetXsecNamesSize, In<hid_t>, Out<int>, Out<int>)               \
  X(PV_WRITE_XSEC_REACH_NAMES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecReachNames>,          \
    In<hid_t>, In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                        \
  X(PV_READ_XSEC_REACH_NAMES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecReachNames>, In<hid_t>,  \
    Out<int>, In<std::span<char>>, Out<int>)                                                       \
  X(PV_GET_XSEC_REACH_NAMES_SIZE, plov::pvGetXsecReachNamesSize, In<hid_t>, Out<int>, Out<int>)    \
  X(PV_WRITE_XSEC_TOPO_IDS, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecTopoIds>, In<hid_t>,     \
    In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                                   \
  X(PV_READ_XSEC_TOPO_IDS, plov::pvReadXsecTopoIds, In<hid_t>, Out<int>, Out<int>, Cap<char>)      \
  X(PV_GET_XSEC_TOPO_IDS_SIZE, plov::pvGetXsecTopoIdsSize, In<hid_t>, Out<int>, Out<int>)          \
  X(PV_WRITE_XSEC_STATIONS, plov::pvWriteXsecStations, In<hid_t>, In<int>, Arr<const double, 1>,   \
    In<int>)                                                                                       \
  X(PV_READ_XSEC_STATIONS, plov::pvReadXsecStations, In<hid_t>, Out<int>, Cap<double>)             \
  X(PV_WRITE_XSEC_TYPES, plov::pvWriteXsecTypes, In<hid_t>, In<int>, Arr<const int, 1>, In<int>)   \
  X(PV_READ_XSEC_TYPES, plov::pvReadXsecTypes, In<hid_t>, Out<int>, Cap<int>)                      \
  X(PV_WRITE_XSEC_P_TYPES, plov::pvWriteXsecPTypes, In<hid_t>, In<int>, Arr<const int, 1>,         \
    In<int>)                                                                                       \
  X(PV_READ_XSEC_P_TYPES, plov::pvReadXsecPTypes, In<hid_t>, Out<int>, Cap<int>)                   \
  X(PV_WRITE_XSEC_DB_LINKS, plov::pvWriteXsecDbLinks, In<hid_t>, In<int>, Arr<const int, 1>,       \
    In<int>)                                                                                       \
  X(PV_READ_XSEC_DB_LINKS, plov::pvReadXsecDbLinks, In<hid_t>, Out<int>, Cap<int>)                 \
  X(PV_WRITE_XSEC_NOTES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecNotes>, In<hid_t>, In<int>, \
    FixedTexts<3, 1>, In<int>, In<int>)                                                            \
  X(PV_READ_XSEC_NOTES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecNotes>, In<hid_t>, Out<int>,   \
    In<std::span<char>>, Out<int>)                                                                 \
  X(PV_GET_XSEC_NOTES_SIZE, plov::pvGetXsecNotesSize, In<hid_t>, Out<int>, Out<int>)               \
  X(PV_WRITE_XSEC_GEOMETRY_X, plov::pvWriteXsecGeometryX, In<hid_t>, In<int>, In<int>,             \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_GEOMETRY_X, plov::pvReadXsecGeometryX, In<hid_t>, In<int>, Out<int>, Cap<double>) \
  X(PV_WRITE_XSEC_GEOMETRY_Y, plov::pvWriteXsecGeometryY, In<hid_t>, In<int>, In<int>,             \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_GEOMETRY_Y, plov::pvReadXsecGeometryY, In<hid_t>, In<int>, Out<int>, Cap<double>) \
  X(PV_WRITE_XSEC_GEOMETRY_D, plov::pvWriteXsecGeometryD, In<hid_t>, In<int>, In<int>,             \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_GEOMETRY_D, plov::pvReadXsecGeometryD, In<hid_t>, In<int>, Out<int>, Cap<double>) \
  X(PV_WRITE_XSEC_GEOMETRY_Z, plov::pvWriteXsecGeometryZ, In<hid_t>, In<int>, In<int>,             \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_GEOMETRY_Z, plov::pvReadXsecGeometryZ, In<hid_t>, In<int>, Out<int>, Cap<double>) \
  X(PV_WRITE_XSEC_LINE_PROP_FROM, plov::pvWriteXsecLinePropFrom, In<hid_t>, In<int>, In<int>,      \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_LINE_PROP_FROM, plov::pvReadXsecLinePropFrom, In<hid_t>, In<int>, Out<int>,       \
    Cap<double>)                                                                                   \
  X(PV_WRITE_XSEC_LINE_PROP_TO, plov::pvWriteXsecLinePropTo, In<hid_t>, In<int>, In<int>,          \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_LINE_PROP_TO, plov::pvReadXsecLinePropTo, In<hid_t>, In<int>, Out<int>,           \
    Cap<double>)                                                                                   \
  X(PV_WRITE_XSEC_LINE_PROP_TYPE, plov::pvWriteXsecLinePropType, In<hid_t>, In<int>, In<int>,      \
    Arr<const int, 2>, In<int>)                                                                    \
  X(PV_READ_XSEC_LINE_PROP_TYPE, plov::pvReadXsecLinePropType, In<hid_t>, In<int>, Out<int>,       \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_LINE_PROP_I_VALUE, plov::pvWriteXsecLinePropIValue, In<hid_t>, In<int>, In<int>, \
    Arr<const int, 2>, In<int>)                                                                    \
  X(PV_READ_XSEC_LINE_PROP_I_VALUE, plov::pvReadXsecLinePropIValue, In<hid_t>, In<int>, Out<int>,  \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_LINE_PROP_F_VALUE, plov::pvWriteXsecLinePropFValue, In<hid_t>, In<int>, In<int>, \
    Arr<const double, 2>, In<int>)                                                                 \
  X(PV_READ_XSEC_LINE_PROP_F_VALUE, plov::pvReadXsecLinePropFValue, In<hid_t>, In<int>, Out<int>,  \
    Cap<double>)                                                                                   \
  X(PV_WRITE_XSEC_LINE_PROP_IDS, plov::pvWriteXsecLinePropIds, In<hid_t>, In<int>,                 \
    Arr<const int, 1>, In<int>)                                                                    \
  X(PV_READ_XSEC_LINE_PROP_IDS, plov::pvReadXsecLinePropIds, In<hid_t>, Out<int>, Cap<int>)        \
  X(PV_WRITE_XSEC_LINE_PROP_NAMES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecLinePropNames>,   \
    In<hid_t>, In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                        \
  X(PV_READ_XSEC_LINE_PROP_NAMES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecLinePropNames>,      \
    In<hid_t>, Out<int>, In<std::span<char>>, Out<int>)                                            \
  X(PV_GET_XSEC_LINE_PROP_NAMES_SIZE, plov::pvGetXsecLinePropNamesSize, In<hid_t>, Out<int>,       \
    Out<int>)                                                                                      \
  X(PV_WRITE_XSEC_LINE_PROP_DESCS, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecLinePropDescs>,   \
    In<hid_t>, In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                        \
  X(PV_READ_XSEC_LINE_PROP_DESCS, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecLinePropDescs>,      \
    In<hid_t>, Out<int>, In<std::span<char>>, Out<int>)                                            \
  X(PV_GET_XSEC_LINE_PROP_DESCS_SIZE, plov::pvGetXsecLinePropDescsSize, In<hid_t>, Out<int>,       \
    Out<int>)                                                                                      \
  X(PV_WRITE_XSEC_LINE_PROP_CATEGORIES, plov::pvWriteXsecLinePropCategories, In<hid_t>, In<int>,   \
    Arr<const int, 1>, In<int>)                                                                    \
  X(PV_READ_XSEC_LINE_PROP_CATEGORIES, plov::pvReadXsecLinePropCategories, In<hid_t>, Out<int>,    \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_LINE_PROP_EXCLUSIVE, plov::pvWriteXsecLinePropExclusive, In<hid_t>, In<int>,     \
    Arr<const int, 1>, In<int>)                                                                    \
  X(PV_READ_XSEC_LINE_PROP_EXCLUSIVE, plov::pvReadXsecLinePropExclusive, In<hid_t>, Out<int>,      \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_MATERIAL_COUNT, plov::pvWriteXsecMaterialCount, In<hid_t>, InRef<int>, In<int>)  \
  X(PV_READ_XSEC_MATERIAL_COUNT, plov::pvReadXsecMaterialCount, In<hid_t>, Out<int>)               \
  X(PV_WRITE_XSEC_ENUM_COUNT, plov::pvWriteXsecEnumCount, In<hid_t>, In<int>, InRef<int>, In<int>) \
  X(PV_READ_XSEC_ENUM_COUNT, plov::pvReadXsecEnumCount, In<hid_t>, In<int>, Out<int>)              \
  X(PV_WRITE_XSEC_ENUM_PROP_IDS, plov::pvWriteXsecEnumPropIds, In<hid_t>, In<int>, In<int>,        \
    Arr<const int, 2>, In<int>)                                                                    \
  X(PV_READ_XSEC_ENUM_PROP_IDS, plov::pvReadXsecEnumPropIds, In<hid_t>, In<int>, Out<int>,         \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_ENUM_VALUES, plov::pvWriteXsecEnumValues, In<hid_t>, In<int>, In<int>,           \
    Arr<const int, 2>, In<int>)                                                                    \
  X(PV_READ_XSEC_ENUM_VALUES, plov::pvReadXsecEnumValues, In<hid_t>, In<int>, Out<int>, Cap<int>)  \
  X(PV_WRITE_XSEC_ENUM_NAMES, pv_entry::pvWriteXsecEnumTextsF<&plov::pvWriteXsecEnumNames>,        \
    In<hid_t>, In<int>, In<int>, FixedTexts<4, 2>, In<int>)                                        \
  X(PV_READ_XSEC_ENUM_NAMES, pv_entry::pvReadXsecEnumTextsF<&plov::pvReadXsecEnumNames>,           \
    In<hid_t>, In<int>, Out<int>, In<std::span<char>>, Out<int>)                                   \
  X(PV_GET_XSEC_ENUM_NAMES_SIZE, plov::pvGetXsecEnumNamesSize, In<hid_t>, In<int>, Out<int>,       \
    Out<int>)                                                                                      \
  X(PV_WRITE_XSEC_POINT_PROP_MEASURE, plov::pvWriteXsecPointPropMeasure, In<hid_t>, In<int>,       \
    In<int>, Arr<const double, 2>, In<int>)                                                        \
  X(PV_READ_XSEC_POINT_PROP_MEASURE, plov::pvReadXsecPointPropMeasure, In<hid_t>, In<int>,         \
    Out<int>, Cap<double>)                                                                         \
  X(PV_WRITE_XSEC_POINT_PROP_TYPE, plov::pvWriteXsecPointPropType, In<hid_t>, In<int>, In<int>,    \
    Arr<const int, 2>, In<int>)                                                                    \
  X(PV_READ_XSEC_POINT_PROP_TYPE, plov::pvReadXsecPointPropType, In<hid_t>, In<int>, Out<int>,     \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_POINT_PROP_IDS, plov::pvWriteXsecPointPropIds, In<hid_t>, In<int>,               \
    Arr<const int, 1>, In<int>)                                                                    \
  X(PV_READ_XSEC_POINT_PROP_IDS, plov::pvReadXsecPointPropIds, In<hid_t>, Out<int>, Cap<int>)      \
  X(PV_WRITE_XSEC_POINT_PROP_NAMES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecPointPropNames>, \
    In<hid_t>, In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                        \
  X(PV_READ_XSEC_POINT_PROP_NAMES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecPointPropNames>,    \
    In<hid_t>, Out<int>, In<std::span<char>>, Out<int>)                                            \
  X(PV_GET_XSEC_POINT_PROP_NAMES_SIZE, plov::pvGetXsecPointPropNamesSize, In<hid_t>, Out<int>,     \
    Out<int>)                                                                                      \
  X(PV_WRITE_XSEC_POINT_PROP_DESCS, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecPointPropDescs>, \
    In<hid_t>, In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                        \
  X(PV_READ_XSEC_POINT_PROP_DESCS, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecPointPropDescs>,    \
    In<hid_t>, Out<int>, In<std::span<char>>, Out<int>)                                            \
  X(PV_GET_XSEC_POINT_PROP_DESCS_SIZE, plov::pvGetXsecPointPropDescsSize, In<hid_t>, Out<int>,     \
    Out<int>)                                                                                      \
  X(PV_WRITE_XSEC_POINT_PROP_EXCLUSIVE, plov::pvWriteXsecPointPropExclusive, In<hid_t>, In<int>,   \
    Arr<const int, 1>, In<int>)                                                                    \
  X(PV_READ_XSEC_POINT_PROP_EXCLUSIVE, plov::pvReadXsecPointPropExclusive, In<hid_t>, Out<int>,    \
    Cap<int>)                                                                                      \
  X(PV_WRITE_XSEC_TOPO_NAMES, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecTopoNames>, In<hid_t>, \
    In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                                   \
  X(PV_READ_XSEC_TOPO_NAMES, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecTopoNames>, In<hid_t>,    \
    Out<int>, In<std::span<char>>, Out<int>)                                                       \
  X(PV_GET_XSEC_TOPO_NAMES_SIZE, plov::pvGetXsecTopoNamesSize, In<hid_t>, Out<int>, Out<int>)      \
  X(PV_WRITE_XSEC_TOPO_DESCS, pv_entry::pvWriteXsecTextsF<&plov::pvWriteXsecTopoDescs>, In<hid_t>, \
    In<int>, FixedTexts<3, 1>, In<int>, In<int>)                                                   \
  X(PV_READ_XSEC_TOPO_DESCS, pv_entry::pvReadXsecTextsF<&plov::pvReadXsecTopoDescs>, In<hid_t>,    \
    Out<int>, In<std::span<char>>, Out<int>)                                                       \
  X(PV_GET_XSEC_TOPO_DESCS_SIZE, plov::pvGetXsecTopoDescsSize, In<hid_t>, Out<int>, Out<int>)      \
  X(PV_READ_XSEC_LINE_PROP_F_DEFAULTS, plov::pvReadXsecLinePropFDefaults, In<hid_t>, Out<int>,     \
    Cap<double>)                                                                                   \
  X(PV_WRITE_XSEC_LINE_PROP_F_DEFAULTS, plov::pvWriteXsecLinePropFDefaults, In<hid_t>, In<int>,    \
    Arr<const double, 1>, In<int>)

// Geometric paths.
#define ZOR_PV_GEOMETRIC_PATH_BINDINGS(X)                                                        \
  X(PV_CREATE_GEOMETRIC_PATH_GROUP, plov::pvCreateGeometricPathGroup, In<hid_t>, Text, Text,     \
    In<int>, Out<hid_t>, In<double>)                                                             \
  X(PV_WRITE_GEOMETRIC_PATH_TIMESTEP, plov::pvWriteGeometricPathTimestep, In<hid_t>, In<int>,    \
    In<double>, In<int>, Arr<const double, 1, 3>)                                                \
  X(PV_GET_GEOMETRIC_PATH_NULL_VALUE, plov::pvGetGeometricPathNullValue, In<hid_t>, Out<double>) \
  X(PV_GET_GEOMETRIC_PATH_NUM_PATHS, plov::pvGetGeometricPathNumPaths, In<hid_t>, Out<int>)      \
  X(PV_GET_GEOMETRIC_PATH_NUM_TIMES, plov::pvGetGeometricPathNumTimes, In<hid_t>, Out<int>)      \
  X(PV_GET_GEOMETRIC_PATH_DIMENSION, plov::pvGetGeometricPathDimension, In<hid_t>, Out<int>)     \
  X(PV_READ_GEOMETRIC_PATH_TIMES, plov::pvReadGeometricPathTimes, In<hid_t>, In<int>,            \
    Arr<double, 1>)                                                                              \
  X(PV_READ_GEOMETRIC_PATHS_AT_TIME, pv_entry::pvReadGeometricPathsAtTimeF, In<hid_t>, In<int>,  \
    In<int>, In<int>, In<std::span<double>>)                                                     \
  X(PV_READ_GEOMETRIC_PATH_AT_TIMES, pv_entry::pvReadGeometricPathAtTimesF, In<hid_t>, In<int>,  \
    In<int>, In<int>, In<std::span<double>>)                                                     \
  X(PV_READ_GEOMETRIC_PATHS_SUBSET, pv_entry::pvReadGeometricPathsSubsetF, In<hid_t>, In<int>,   \
    Arr<const int, 1>, In<int>, In<int>, In<std::span<double>>)

// MULTI DATASETS groups: the datasets of one object, named by its Guid.
#define ZOR_PV_MULTI_DATASET_BINDINGS(X)                                                         \
  X(PV_PREPARE_MULTI_DATASETS, plov::pvPrepareMultiDatasets, Text, Text, Text, Text, In<int>,    \
    Out<hid_t>, Out<hid_t>)                                                                      \
  X(PV_CREATE_MULTI_DATASETS_GROUP, plov::pvCreateMultiDatasetsGroup, In<hid_t>, Text, Text,     \
    Out<hid_t>)                                                                                  \
  X(PV_COUNT_MULTI_DATASETS_GROUPS, plov::pvCountMultiDatasetsGroups, In<hid_t>, Out<int>,       \
    Out<int>)                                                                                    \
  X(PV_LIST_MULTI_DATASETS_GROUPS, plov::pvListMultiDatasetsGroups, In<hid_t>, In<int>, In<int>, \
    Arr<char, 1, 2>)                                                                             \
  X(PV_READ_MULTI_DATASETS_GUID, pv_entry::pvReadMultiDatasetsGuidF, In<hid_t>,                  \
    In<std::span<char>>)                                                                         \
  X(PV_OPEN_MESH_DATASETS_GROUP, plov::pvOpenMeshDatasetsGroup, In<hid_t>, Out<hid_t>)

// Coordinates group.
#define ZOR_PV_COORDINATE_BINDINGS(X)                                               \
  X(PV_READ_HORIZONTAL_DATUM, plov::pvReadHorizontalDatum, In<hid_t>, Out<int>)     \
  X(PV_READ_LATITUDE_INT, plov::pvReadLatitudeInt, In<hid_t>, Out<int>)             \
  X(PV_READ_LONGITUDE_INT, plov::pvReadLongitudeInt, In<hid_t>, Out<int>)           \
  X(PV_READ_UTM_ZONE, plov::pvReadUtmZone, In<hid_t>, Out<int>)                     \
  X(PV_READ_SPC_ZONE, plov::pvReadSpcZone, In<hid_t>, Out<int>)                     \
  X(PV_READ_HPGN_AREA, plov::pvReadHpgnArea, In<hid_t>, Out<int>)                   \
  X(PV_READ_LATITUDE_DOUBLE, plov::pvReadLatitudeDouble, In<hid_t>, Out<double>)    \
  X(PV_READ_LONGITUDE_DOUBLE, plov::pvReadLongitudeDouble, In<hid_t>, Out<double>)  \
  X(PV_READ_ELLIPSE, plov::pvReadEllipse, In<hid_t>, Out<int>)                      \
  X(PV_READ_MAJOR_R, plov::pvReadMajorR, In<hid_t>, Out<double>)                    \
  X(PV_READ_MINOR_R, plov::pvReadMinorR, In<hid_t>, Out<double>)                    \
  X(PV_WRITE_HORIZONTAL_DATUM, plov::pvWriteHorizontalDatum, In<hid_t>, In<int>)    \
  X(PV_WRITE_HORIZONTAL_UNITS, plov::pvWriteHorizontalUnits, In<hid_t>, In<int>)    \
  X(PV_WRITE_VERTICAL_DATUM, plov::pvWriteVerticalDatum, In<hid_t>, In<int>)        \
  X(PV_WRITE_VERTICAL_UNITS, plov::pvWriteVerticalUnits, In<hid_t>, In<int>)        \
  X(PV_WRITE_LATITUDE_INT, plov::pvWriteLatitudeInt, In<hid_t>, In<int>)            \
  X(PV_WRITE_LONGITUDE_INT, plov::pvWriteLongitudeInt, In<hid_t>, In<int>)          \
  X(PV_WRITE_UTM_ZONE, plov::pvWriteUtmZone, In<hid_t>, In<int>)                    \
  X(PV_WRITE_SPC_ZONE, plov::pvWriteSpcZone, In<hid_t>, In<int>)                    \
  X(PV_WRITE_HPGN_AREA, plov::pvWriteHpgnArea, In<hid_t>, In<int>)                  \
  X(PV_WRITE_LATITUDE_DOUBLE, plov::pvWriteLatitudeDouble, In<hid_t>, In<double>)   \
  X(PV_WRITE_LONGITUDE_DOUBLE, plov::pvWriteLongitudeDouble, In<hid_t>, In<double>) \
  X(PV_WRITE_ELLIPSE, plov::pvWriteEllipse, In<hid_t>, In<int>)                     \
  X(PV_WRITE_MAJOR_R, plov::pvWriteMajorR, In<hid_t>, In<double>)                   \
  X(PV_WRITE_MINOR_R, plov::pvWriteMinorR, In<hid_t>, In<double>)

// Calendar, Julian days and group reference times.
#define ZOR_PV_CALENDAR_BINDINGS(X)                                                             \
  X(PV_WRITE_GROUP_REFTIME, plov::pvWriteGroupReftime, In<hid_t>, In<double>)                   \
  X(PV_GROUP_REFTIME_EXISTS, plov::pvGroupReftimeExists, In<hid_t>, FlagOut)                    \
  X(PV_READ_GROUP_REFTIME, plov::pvReadGroupReftime, In<hid_t>, Out<double>)                    \
  X(PV_CALENDAR_FROM_JULIAN, plov::pvCalendarFromJulian, FlagOut, Out<int>, Out<int>, Out<int>, \
    Out<int>, Out<int>, Out<int>, In<double>)

// The one list that the three expansions below walk through. X is passed down as a bare macro name
// and is expanded where a family's row puts parentheses after it. A row added to a family thus
// gets its type, its object and its name entry together, while a new family yields nothing until
// it is listed here. The order here, not that of the family definitions above, sets the order of
// pv_binding_rows. The numbers in kinds such as Arr<char, 1, 2> are argument positions counted
// from 0, so inserting an argument into a row means renumbering them.
#define ZOR_PV_TABLE_BINDINGS(X)    \
  ZOR_PV_FILE_BINDINGS(X)           \
  ZOR_PV_GROUP_BINDINGS(X)          \
  ZOR_PV_PROPERTY_BINDINGS(X)       \
  ZOR_PV_MESH_BINDINGS(X)           \
  ZOR_PV_GRID_BINDINGS(X)           \
  ZOR_PV_CROSS_SECTION_BINDINGS(X)  \
  ZOR_PV_GEOMETRIC_PATH_BINDINGS(X) \
  ZOR_PV_MULTI_DATASET_BINDINGS(X)  \
  ZOR_PV_DATASET_BINDINGS(X)        \
  ZOR_PV_COORDINATE_BINDINGS(X)     \
  ZOR_PV_CALENDAR_BINDINGS(X)

// The binding types are spelled where the argument kinds are in scope; the binding objects
// live in zor beside the hand-written bindings.
namespace pv_binding {
// The commas inside kinds such as Arr<char, 1, 2> split them into several macro arguments, but all
// the pieces fall into __VA_ARGS__ and come back with their commas in place. The second parameter
// has no such help: an entry with two template arguments would be cut at its comma and its tail
// would land among the kinds. The entries used in the table take a single template argument and so
// stay whole. A row also needs at least one kind, or the template argument list would end in a
// comma.
#define ZOR_PV_BINDING_TYPE(name, routine, ...) using name##_t = Binding<&routine, __VA_ARGS__>;
// Turns each row into an alias. The row X(PV_GET_FILE_VERSION, plov::pvGetFileVersion, In<hid_t>,
// Out<float>) becomes using PV_GET_FILE_VERSION_t = Binding<&plov::pvGetFileVersion, In<hid_t>,
// Out<float>>; and the kinds are found without qualification because the expansion stands inside
// pv_binding. Names written as pv_entry::... are looked up outward in zor, so the entries must be
// declared above this point. The routine's address is part of the type, so two rows with the same
// kinds but different routines have different types.
ZOR_PV_TABLE_BINDINGS(ZOR_PV_BINDING_TYPE)
#undef ZOR_PV_BINDING_TYPE
}  // namespace pv_binding

// Uses the name alone and lets the variadic part swallow the routine and the kinds, which the
// alias already holds. Being inline, the object is one and the same in each source file that
// includes this header, with no separate definition needed; being constexpr, it is const and is
// initialised at compile time, so it can be called during static initialisation whatever the order
// of the source files. A binding made this way is an object and not a function, so a function of
// the same name cannot be overloaded beside it in zor.
#define ZOR_PV_BINDING_OBJECT(name, ...) inline constexpr pv_binding::name##_t name{};
// Must follow the expansion in pv_binding, since each object's type is the alias made there:
// PV_GET_FILE_VERSION is declared as a pv_binding::PV_GET_FILE_VERSION_t. Two rows with the same
// name would define one object twice and stop the build here, even if their routines and kinds
// agreed and the repeated alias was accepted. The helper macro is undefined straight afterwards,
// while the family macros and ZOR_PV_TABLE_BINDINGS stay defined, so a file that includes this
// header can expand the table again with an X of its own.
ZOR_PV_TABLE_BINDINGS(ZOR_PV_BINDING_OBJECT)
#undef ZOR_PV_BINDING_OBJECT

// The table's rows: each binding's name and the routine (or entry) it calls.
struct PvBindingRow {
  // The rows fill these views from string literals, which live as long as the program, so a copied
  // row or view stays valid. The struct is an aggregate filled by position and both members have
  // the same type: changing their order here without changing ZOR_PV_BINDING_ROW would compile and
  // exchange the two names.
  std::string_view binding, routine;
};

// The # operator takes the text as the row spells it, so routine keeps its qualifiers and template
// argument. The row of PV_READ_XSEC_NAMES gives
// "pv_entry::pvReadXsecTextsF<&plov::pvReadXsecNames>", not the bare routine name, and code that
// compares these strings has to allow for both forms. The comma at the end separates one row from
// the next, because the family macros put nothing between their rows; the one left after the last
// row is allowed in a braced list.
#define ZOR_PV_BINDING_ROW(name, routine, ...) PvBindingRow{#name, #routine},
// The array's length is deduced from the expansion, so it follows the table without a count to
// maintain. The first element is {"PV_GET_LIBRARY_VERSION", "plov::pvGetLibraryVersion"} and the
// last one is for PV_CALENDAR_FROM_JULIAN. Elements stand in table order, which is not
// alphabetical (PV_GET_FILE_VERSION comes second), so finding a name takes a linear scan and a
// binary search would miss entries. The hand-written bindings of plov_binding.h are not made from
// the table and so add no rows. The strings do not record the argument kinds.
inline constexpr PvBindingRow pv_binding_rows[] = {ZOR_PV_TABLE_BINDINGS(ZOR_PV_BINDING_ROW)};
#undef ZOR_PV_BINDING_ROW

}  // namespace zor
