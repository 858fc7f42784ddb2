// Unstructured meshes: node locations, element types and element node numbers in a MESH group
// with its "Nodes" and "Elements" members, and the property groups of a mesh.
//
//   MESH
//   +-- Nodes     NumNodes; NodeLocs (NumNodes x 3 doubles: x, y, z); [PROPERTIES]
//   +-- Elements  NumElems; Types (1 or NumElems ints); Nodeids (NumElems x m ints);
//   |             [PROPERTIES]
//   +-- [PROPERTIES], [Datasets]
//
// Type codes and node numbers are stored as the caller gives them.
#include <string>
#include <vector>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_mesh_grid_private.h"

namespace plov {

using namespace detail;

namespace {

constexpr const char* kNodes = "Nodes";
constexpr const char* kElements = "Elements";
constexpr const char* kNumNodes = "NumNodes";
constexpr const char* kNumElems = "NumElems";
constexpr const char* kNodeLocs = "NodeLocs";
constexpr const char* kTypes = "Types";
constexpr const char* kNodeids = "Nodeids";

// How a table of n rows is stored at deflate level c: tables under 50 rows are never
// compressed; otherwise, for c >= 0, chunks of n / 100 rows (held between 10 and 1000, and at
// most n) with all columns, so that a compressed table can be read in row order.
struct TableStorage {
  bool chunked = false;
  int deflate = -1;
  pvsize_t chunk_rows = 0;
};

TableStorage table_storage(int c, int n) {
  if (c > 0 && n < 50) c = -1;
  if (c < 0) return {};
  pvsize_t rows = static_cast<pvsize_t>(n) / 100;
  if (rows < 10) rows = 10;
  if (rows > 1000) rows = 1000;
  if (rows > static_cast<pvsize_t>(n)) rows = static_cast<pvsize_t>(n);
  if (rows < 1) rows = 1;
  return {true, c, rows};
}

// Creation record of an n x cols table (cols == 0: a 1-D table of n entries).
void table_params(pvpDatasetParams* p, int n, int cols, int compression) {
  TableStorage s = table_storage(compression, n);
  pvpInitDatasetParams(p, cols > 0 ? 2 : 1, s.chunked, s.deflate);
  auto rows = static_cast<pvsize_t>(n);
  pvpSetDatasetParamsDim(p, 0, rows, rows, s.chunk_rows);
  if (cols > 0) {
    auto c = static_cast<pvsize_t>(cols);
    pvpSetDatasetParamsDim(p, 1, c, c, c);
  }
}

int write_count(::hid_t mesh, const char* member, const char* attr, int n) {
  GroupId g(H5Gopen2(mesh, member, H5P_DEFAULT));
  if (!g.ok()) return static_cast<int>(g.get());
  return pvpWriteAttributeInt(g, attr, 1, &n);
}

// Opens a member group of a mesh for writing a table of n rows: 0 when its count attribute
// holds n, else the open's status or code (with a message).
int open_counted(::hid_t mesh, const char* member, const char* attr, int n, int code, GroupId* gp) {
  gp->reset(H5Gopen2(mesh, member, H5P_DEFAULT));
  if (!gp->ok()) return static_cast<int>(gp->get());
  ::hid_t g = gp->get();
  bool exists = false;
  pvpDoesAttributeExist(g, attr, &exists);
  int stored = 0;
  if (!exists || pvpReadAttributeInt(g, attr, 1, &stored) < 0) {
    pvpPushErrorMessage(std::string("Error: the mesh has no ") + attr + "; it must be set first");
    return code;
  }
  if (stored != n) {
    pvpPushErrorMessage(std::string("Error: ") + std::to_string(n) + " given where the mesh's " +
                        attr + " is " + std::to_string(stored));
    return code;
  }
  return 0;
}

// Opens a member group of a mesh for writing a new table of n rows and cols columns (0: a
// list), with the table's creation record in *p: 0, else the open's status or code, or
// PV_ERROR_NO_VALUES when n < 1.
int open_new_table(::hid_t mesh, const char* member, const char* attr, int n, int code, int cols,
                   int compression, GroupId* g, pvpDatasetParams* p) {
  int st = open_counted(mesh, member, attr, n, code, g);
  if (st < 0) return st;
  if (n < 1) return PV_ERROR_NO_VALUES;
  table_params(p, n, cols, compression);
  return 0;
}

int require_mesh(::hid_t mesh) {
  if (pvpIsGroupOfType(mesh, "MESH")) return 0;
  pvpPushErrorMessage("Error: the group is not a MESH group");
  return PV_ERROR_NOT_MESH;
}

// Shape of a stored table: its dimensions, or PV_ERROR_MESH_DATA when it is missing or has
// no dimension.
int table_shape(::hid_t g, const char* name, std::vector<pvsize_t>* dims) {
  int rank = 0;
  std::vector<pvsize_t> maxdims;
  int r = pvpGetSimpleDataspaceInfoFromName(g, name, &rank, dims, &maxdims);
  if (r < 1) {
    pvpPushErrorMessage(std::string("Error: mesh table ") + name + " is missing");
    return PV_ERROR_MESH_DATA;
  }
  return r;
}

int shape_error(const char* name, const std::vector<pvsize_t>& stored, const std::string& asked) {
  std::string s;
  for (size_t i = 0; i < stored.size(); ++i) s += (i ? " x " : "") + std::to_string(stored[i]);
  pvpPushErrorMessage(std::string("Error: mesh table ") + name + " is " + s + ", not " + asked);
  return PV_ERROR_MESH_DATA;
}

// Opens a member group of a MESH group for reading (the group's type checked first).
int open_for_reading(::hid_t mesh, const char* member, GroupId* g) {
  int st = require_mesh(mesh);
  if (st < 0) return st;
  g->reset(H5Gopen2(mesh, member, H5P_DEFAULT));
  return g->ok() ? 0 : static_cast<int>(g->get());
}

int read_count(::hid_t mesh, const char* member, const char* attr, int* n) {
  GroupId g;
  int st = open_for_reading(mesh, member, &g);
  if (st < 0) return st;
  return pvpReadAttributeInt(g, attr, 1, n);
}

// Opens a member group of a MESH group for reading its table name: the table's rank, with its
// dimensions in *dims, else the failure's status or code.
int open_table_for_reading(::hid_t mesh, const char* member, const char* name, GroupId* g,
                           std::vector<pvsize_t>* dims) {
  int st = open_for_reading(mesh, member, g);
  if (st < 0) return st;
  return table_shape(*g, name, dims);
}

int write_node_column(::hid_t mesh, int column, int n, const double* values) {
  GroupId g;
  int st = open_counted(mesh, kNodes, kNumNodes, n, PV_ERROR_NUM_NODES, &g);
  if (st < 0) return st;
  std::vector<pvsize_t> dims;
  st = table_shape(g, kNodeLocs, &dims);
  if (st < 0) return st;
  if (st != 2 || dims[0] != static_cast<pvsize_t>(n) || dims[1] != 3)
    return shape_error(kNodeLocs, dims, std::to_string(n) + " x 3");
  return pvpWriteDset2DPortion(g, kNodeLocs, H5T_NATIVE_DOUBLE, 0, static_cast<pvsize_t>(n),
                               static_cast<pvsize_t>(column), 1, values);
}

int read_node_column(::hid_t mesh, int column, int n, double* values) {
  GroupId g;
  std::vector<pvsize_t> dims;
  int st = open_table_for_reading(mesh, kNodes, kNodeLocs, &g, &dims);
  if (st < 0) return st;
  if (n < 1 || st != 2 || dims[0] != static_cast<pvsize_t>(n) || dims[1] != 3)
    return shape_error(kNodeLocs, dims, std::to_string(n) + " x 3");
  return pvpReadDset2DDoublePortion(g, kNodeLocs, 0, static_cast<pvsize_t>(n),
                                    static_cast<pvsize_t>(column), 1, values);
}

}  // namespace

// ---------------------------------------------------------------- writing

int pvSetNumberOfElements(hid_t mesh, int n) { return write_count(mesh, kElements, kNumElems, n); }

int pvSetNumberOfNodes(hid_t mesh, int n) { return write_count(mesh, kNodes, kNumNodes, n); }

int pvWriteElementSingleType(hid_t mesh, int type) {
  GroupId g(H5Gopen2(mesh, kElements, H5P_DEFAULT));
  if (!g.ok()) return static_cast<int>(g.get());
  pvpDatasetParams p;
  table_params(&p, 1, 0, -1);
  return pvpWriteDsetInt(g, kTypes, H5T_NATIVE_INT, &p, &type);
}

int pvWriteElementTypes(hid_t mesh, int n, const int* types, int compression) {
  GroupId g;
  pvpDatasetParams p;
  int st =
      open_new_table(mesh, kElements, kNumElems, n, PV_ERROR_NUM_ELEMS, 0, compression, &g, &p);
  if (st < 0) return st;
  return pvpWriteDsetInt(g, kTypes, H5T_NATIVE_INT, &p, types);
}

int pvWriteElementNodeIds(hid_t mesh, int n, int max_nodes, const int* node_ids, int compression) {
  GroupId g;
  int st = open_counted(mesh, kElements, kNumElems, n, PV_ERROR_NUM_ELEMS, &g);
  if (st < 0) return st;
  if (n == 0) return 0;
  if (n < 0 || max_nodes < 1) return PV_ERROR_NO_VALUES;
  pvpDatasetParams p;
  table_params(&p, n, max_nodes, compression);
  return pvpWriteDsetInt(g, kNodeids, H5T_NATIVE_INT, &p, node_ids);
}

int pvWriteNodeLocationsX(hid_t mesh, int n, const double* x, int compression) {
  GroupId g;
  pvpDatasetParams p;
  int st = open_new_table(mesh, kNodes, kNumNodes, n, PV_ERROR_NUM_NODES, 3, compression, &g, &p);
  if (st < 0) return st;
  {
    hid_t id = -1;
    pvpCreateDset(g, kNodeLocs, &p, pvpGetDoubleType(), &id);
    DsetId dset(id);
    if (!dset.ok()) return id < 0 ? static_cast<int>(id) : -1;
  }
  return pvpWriteDset2DPortion(g, kNodeLocs, H5T_NATIVE_DOUBLE, 0, static_cast<pvsize_t>(n), 0, 1,
                               x);
}

int pvWriteNodeLocationsY(hid_t mesh, int n, const double* y) {
  return write_node_column(mesh, 1, n, y);
}

int pvWriteNodeLocationsZ(hid_t mesh, int n, const double* z) {
  return write_node_column(mesh, 2, n, z);
}

// ---------------------------------------------------------------- reading

int pvGetNumberOfElements(hid_t mesh, int* n) { return read_count(mesh, kElements, kNumElems, n); }

int pvGetNumberOfNodes(hid_t mesh, int* n) { return read_count(mesh, kNodes, kNumNodes, n); }

int pvAreAllElementsSameType(hid_t mesh, unsigned char* same) {
  GroupId g;
  std::vector<pvsize_t> dims;
  int st = open_table_for_reading(mesh, kElements, kTypes, &g, &dims);
  if (st < 0) return st;
  if (st != 1) return shape_error(kTypes, dims, "a list");
  if (same) *same = dims[0] == 1 ? 1 : 0;
  return 1;
}

int pvReadElementSingleType(hid_t mesh, int* type) {
  GroupId g;
  std::vector<pvsize_t> dims;
  int st = open_table_for_reading(mesh, kElements, kTypes, &g, &dims);
  if (st < 0) return st;
  if (st != 1 || dims[0] != 1) return shape_error(kTypes, dims, "one entry");
  return pvpReadDsetInt(g, kTypes, 1, dims.data(), type);
}

int pvReadElementTypes(hid_t mesh, int n, int* types) {
  GroupId g;
  std::vector<pvsize_t> dims;
  int st = open_table_for_reading(mesh, kElements, kTypes, &g, &dims);
  if (st < 0) return st;
  if (st != 1) return shape_error(kTypes, dims, "a list");
  if (dims[0] == 1) {
    // One stored type stands for every element.
    int type = 0;
    st = pvpReadDsetInt(g, kTypes, 1, dims.data(), &type);
    if (st < 0) return st;
    for (int i = 0; i < n; ++i) types[i] = type;
    return st;
  }
  // A list is read whole, so the caller's array must hold exactly its entries.
  if (n < 0 || dims[0] != static_cast<pvsize_t>(n))
    return shape_error(kTypes, dims, std::to_string(n) + " entries");
  return pvpReadDsetInt(g, kTypes, 1, dims.data(), types);
}

int pvGetMaxNodesInElement(hid_t mesh, int* max_nodes) {
  GroupId g;
  std::vector<pvsize_t> dims;
  int st = open_table_for_reading(mesh, kElements, kNodeids, &g, &dims);
  if (st < 0) return st;
  if (st != 2) return shape_error(kNodeids, dims, "a table of 2 dimensions");
  if (max_nodes) *max_nodes = static_cast<int>(dims[1]);
  return 1;
}

int pvReadElementNodeIds(hid_t mesh, int n, int max_nodes, int* node_ids) {
  GroupId g;
  int st = open_for_reading(mesh, kElements, &g);
  if (st < 0) return st;
  if (n <= 0) return 0;
  std::vector<pvsize_t> dims;
  st = table_shape(g, kNodeids, &dims);
  if (st < 0) return st;
  if (st != 2 || max_nodes < 0 || dims[0] != static_cast<pvsize_t>(n) ||
      dims[1] != static_cast<pvsize_t>(max_nodes))
    return shape_error(kNodeids, dims, std::to_string(n) + " x " + std::to_string(max_nodes));
  return pvpReadDsetInt(g, kNodeids, 2, dims.data(), node_ids);
}

int pvReadNodeLocationsX(hid_t mesh, int n, double* x) { return read_node_column(mesh, 0, n, x); }
int pvReadNodeLocationsY(hid_t mesh, int n, double* y) { return read_node_column(mesh, 1, n, y); }
int pvReadNodeLocationsZ(hid_t mesh, int n, double* z) { return read_node_column(mesh, 2, n, z); }

// ---------------------------------------------------------------- property groups

hid_t pvpOpenOrCreatePropertyGroup(hid_t loc, const char* path, hid_t* group) {
  ::hid_t id = open_group_quiet(loc, path);
  if (id <= 0) id = pvpCreateGroupPath(loc, path, "PROPERTIES");
  if (group) *group = id;
  return id;
}

hid_t pvOpenMeshPropertyGroup(hid_t mesh, hid_t* group) {
  return pvpOpenOrCreatePropertyGroup(mesh, "PROPERTIES", group);
}
hid_t pvOpenMeshNodePropertyGroup(hid_t mesh, hid_t* group) {
  return pvpOpenOrCreatePropertyGroup(mesh, "Nodes/PROPERTIES", group);
}
hid_t pvOpenMeshElementPropertyGroup(hid_t mesh, hid_t* group) {
  return pvpOpenOrCreatePropertyGroup(mesh, "Elements/PROPERTIES", group);
}
hid_t pvCreateMeshPropertyGroup(hid_t mesh, hid_t* group) {
  return pvOpenMeshPropertyGroup(mesh, group);
}
hid_t pvCreateMeshNodePropertyGroup(hid_t mesh, hid_t* group) {
  return pvOpenMeshNodePropertyGroup(mesh, group);
}
hid_t pvCreateMeshElementPropertyGroup(hid_t mesh, hid_t* group) {
  return pvOpenMeshElementPropertyGroup(mesh, group);
}

}  // namespace plov
