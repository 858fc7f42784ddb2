// PLOV model-data files: metadata text, unstructured meshes, structured grids and the
// MULTI DATASETS groups that collect the datasets of one object. Included by plov.h; the
// conventions stated there hold here too.
#pragma once

#include <cstdint>

namespace plov {

using hid_t = int64_t;

// ---- Metadata text ----
// The group "Metadata" below a location composed into one line of nested markup elements
// ("<metadata><title>...</title>...</metadata>"). Texts from the file are escaped ("<", ">",
// "&", '"', "'" become entity references); a spatial bound that is not stored is an empty
// element. The text is allocated with std::malloc and freed by the caller with std::free.
// Returns 1, or the negative status of the group open (then *text is null).
int pvGetMetadataText(hid_t loc, char** text);
// The "profile", "source" and "spatial" elements alone, from the group "Profile", "Source" or
// "Spatial" inside a Metadata group.
int pvGetMetadataProfileText(hid_t metadata, char** text);
int pvGetMetadataSourceText(hid_t metadata, char** text);
int pvGetMetadataSpatialText(hid_t metadata, char** text);

// ---- Unstructured meshes (a "MESH" group made by pvCreateMeshGroup) ----
// Nodes/NumNodes, Nodes/NodeLocs (NumNodes x 3 doubles: x, y, z), Elements/NumElems,
// Elements/Types (one entry for all elements, or NumElems entries) and Elements/Nodeids
// (NumElems x maximum nodes per element). Tables of 50 rows or more are chunked by at most 1000
// rows and deflated at the given level (-1: none). Readers refuse a group that is not a MESH
// (PV_ERROR_NOT_MESH) and a table of another shape than asked for (PV_ERROR_MESH_DATA).
int pvSetNumberOfElements(hid_t mesh, int n);
int pvSetNumberOfNodes(hid_t mesh, int n);
int pvWriteElementSingleType(hid_t mesh, int type);
int pvWriteElementTypes(hid_t mesh, int n, const int* types, int compression);
// node_ids: n rows of max_nodes numbers each.
int pvWriteElementNodeIds(hid_t mesh, int n, int max_nodes, const int* node_ids, int compression);
// X creates NodeLocs and must come first; Y and Z fill its other columns.
int pvWriteNodeLocationsX(hid_t mesh, int n, const double* x, int compression);
int pvWriteNodeLocationsY(hid_t mesh, int n, const double* y);
int pvWriteNodeLocationsZ(hid_t mesh, int n, const double* z);
int pvGetNumberOfElements(hid_t mesh, int* n);
int pvGetNumberOfNodes(hid_t mesh, int* n);
int pvAreAllElementsSameType(hid_t mesh, unsigned char* same);
int pvReadElementSingleType(hid_t mesh, int* type);
// One stored type fills all n entries; a list of types must hold exactly n entries.
int pvReadElementTypes(hid_t mesh, int n, int* types);
int pvGetMaxNodesInElement(hid_t mesh, int* max_nodes);
int pvReadElementNodeIds(hid_t mesh, int n, int max_nodes, int* node_ids);
int pvReadNodeLocationsX(hid_t mesh, int n, double* x);
int pvReadNodeLocationsY(hid_t mesh, int n, double* y);
int pvReadNodeLocationsZ(hid_t mesh, int n, double* z);
// "PROPERTIES", "Nodes/PROPERTIES", "Elements/PROPERTIES": opened, or created when absent.
hid_t pvOpenMeshPropertyGroup(hid_t mesh, hid_t* group);
hid_t pvOpenMeshNodePropertyGroup(hid_t mesh, hid_t* group);
hid_t pvOpenMeshElementPropertyGroup(hid_t mesh, hid_t* group);
hid_t pvCreateMeshPropertyGroup(hid_t mesh, hid_t* group);
hid_t pvCreateMeshNodePropertyGroup(hid_t mesh, hid_t* group);
hid_t pvCreateMeshElementPropertyGroup(hid_t mesh, hid_t* group);

// ---- Structured grids (a "GRID" group made by pvCreateGridGroup) ----
// Integer attributes are replaced when written again; "Origin", "Bearing", "Dip", "Roll" and
// the coordinate and extrusion datasets are written once.
int pvSetGridType(hid_t grid, int type);         // 0..3, else PV_ERROR_GRID_ENUM
int pvSetNumberOfDimensions(hid_t grid, int n);  // 2 or 3, else PV_ERROR_GRID_DIMS
int pvSetExtrusionType(hid_t grid, int type);    // 0..3, else PV_ERROR_GRID_ENUM
int pvSetOrigin(hid_t grid, double x, double y, double z);
int pvSetOrientation(hid_t grid, int orientation);  // 0 or 1, else PV_ERROR_GRID_ENUM
int pvSetBearing(hid_t grid, double bearing);
int pvSetDip(hid_t grid, double dip);
int pvSetRoll(hid_t grid, double roll);
int pvSetComputationalOrigin(hid_t grid, int origin);
int pvSetDirection(hid_t grid, int direction);
int pvSetNumI(hid_t grid, int n);
int pvSetNumJ(hid_t grid, int n);
int pvSetNumK(hid_t grid, int n);
int pvWriteCoordsI(hid_t grid, int n, const double* coords);
int pvWriteCoordsJ(hid_t grid, int n, const double* coords);
int pvWriteCoordsK(hid_t grid, int n, const double* coords);  // 3-D grids only
// Extrusion type 0: layers values; 2: (NumI + 1) x (NumJ + 1) x layers; 3: NumI x NumJ x
// layers; other types PV_ERROR_EXTRUDE_TYPE; another count PV_ERROR_EXTRUDE_COUNT.
int pvWriteExtrudeValues(hid_t grid, int layers, int n, const double* values);
int pvGetGridType(hid_t grid, int* type);
int pvGetExtrusionType(hid_t grid, int* type);
int pvGetNumberOfDimensions(hid_t grid, int* n);
int pvGetOrientation(hid_t grid, int* orientation);
int pvGetComputationalOrigin(hid_t grid, int* origin);
int pvGetDirection(hid_t grid, int* direction);
int pvGetNumI(hid_t grid, int* n);
int pvGetNumJ(hid_t grid, int* n);
int pvGetNumK(hid_t grid, int* n);
int pvGetExtrudeLayers(hid_t grid, int* layers);
int pvGetOrigin(hid_t grid, double* x, double* y, double* z);
int pvGetBearing(hid_t grid, double* bearing);
int pvGetDip(hid_t grid, double* dip);
int pvGetRoll(hid_t grid, double* roll);
int pvOriginExists(hid_t grid, unsigned char* exists);
int pvBearingExists(hid_t grid, unsigned char* exists);
int pvDipExists(hid_t grid, unsigned char* exists);
int pvRollExists(hid_t grid, unsigned char* exists);
int pvCompOriginExists(hid_t grid, unsigned char* exists);
int pvDirectionExists(hid_t grid, unsigned char* exists);
int pvReadCoordsI(hid_t grid, int n, double* coords);
int pvReadCoordsJ(hid_t grid, int n, double* coords);
int pvReadCoordsK(hid_t grid, int n, double* coords);
int pvReadExtrudeValues(hid_t grid, int n, double* values);
// "PROPERTIES", "GridCellProps", "GridNodeProps": opened, or created when absent.
hid_t pvOpenGridPropertyGroup(hid_t grid, hid_t* group);
hid_t pvOpenGridCellPropertyGroup(hid_t grid, hid_t* group);
hid_t pvOpenGridNodePropertyGroup(hid_t grid, hid_t* group);
hid_t pvCreateGridPropertyGroup(hid_t grid, hid_t* group);
hid_t pvCreateGridCellPropertyGroup(hid_t grid, hid_t* group);
hid_t pvCreateGridNodePropertyGroup(hid_t grid, hid_t* group);

// ---- MULTI DATASETS groups ----
// A MULTI DATASETS group holds the text dataset "Guid" (36 characters) naming the object its
// dataset groups belong to.
inline constexpr int PV_GUID_LENGTH = 36;

// Prepares a file and a MULTI DATASETS group for writing datasets. Mode 1 creates the file
// (replacing one of the same name); other modes open an existing file read-write and create
// it only when no file of that name exists (a file that exists but does not open gives the
// open's negative status and is left as it is). The group at path must be a MULTI DATASETS
// group with the given Guid (else -1); it is created when absent. Mode 2 empties the target
// group. With a sub-path, *group is the Generic group at the sub-path below the MULTI
// DATASETS group. Returns 1; the caller closes *group and *file.
int pvPrepareMultiDatasets(const char* file_name, const char* path, const char* sub_path,
                           const char* guid, int mode, hid_t* file, hid_t* group);
// Creates (or opens) the group at path and writes its "Guid"; returns the group.
hid_t pvCreateMultiDatasetsGroup(hid_t loc, const char* path, const char* guid, hid_t* group);
int pvCountMultiDatasetsGroups(hid_t loc, int* count, int* max_length);
int pvListMultiDatasetsGroups(hid_t loc, int count, int width, char* buffer);
// Copies the Guid with its terminator into a buffer of PV_GUID_LENGTH + 1 bytes.
int pvReadMultiDatasetsGuid(hid_t group, char* guid);
// The "Datasets" group of a MESH or GRID group, created when absent with the Guid of the
// object's "PROPERTIES/Guid" (without a Guid when that property is absent).
hid_t pvOpenMeshDatasetsGroup(hid_t mesh_or_grid, hid_t* group);

}  // namespace plov
