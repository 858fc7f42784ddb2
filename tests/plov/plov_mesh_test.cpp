// PLOV unstructured meshes: node locations, element types and node numbers written and read
// back, the storage of large tables, count and shape checks, and the mesh property groups.
// Layouts are checked with h5dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::contains;
using zor::test::PlovFileGroupTest;
using zor::test::PropertyGroupCase;
using zor::test::run_tool;

namespace {

// Runs the mesh calls of the PLOV library against a real HDF5 file. SetUp makes mesh.h5 with one
// group, Mesh, whose tables lie in the subgroups Nodes and Elements. A test stores the node and
// element counts first, because the table writers compare their own count with the stored one, and
// then writes x before y and z, since the x writer makes the table that all three share. Data is
// read back through the API, and the stored layout is checked with h5dump once the handles are
// closed.
class PlovMeshTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    // Without the macro a fatal failure in create_file would not end SetUp, and the mesh would be
    // created on a file that was never opened.
    ASSERT_NO_FATAL_FAILURE(create_file("mesh.h5"));
    ASSERT_GT(pvCreateMeshGroup(f_, "Mesh", &mesh_), 0);
  }
  // Option -p prints layout and filters and -H leaves out the data, which keeps the output short
  // even for the table of 200000 rows. Use dump_data where the values matter.
  std::string dump(const std::string& path) {
    return run_tool({"h5dump", "-p", "-H", "-d", path, name_});
  }
  std::string dump_data(const std::string& path) { return run_tool({"h5dump", "-d", path, name_}); }
  // Takes the subgroup as well as the dataset name, because Types and Nodeids lie in Elements and
  // NodeLocs in Nodes, not in the mesh group itself.
  bool has_dataset(hid_t loc, const char* member, const char* name) {
    hid_t g = -1;
    pvOpenGroup(loc, member, &g);
    bool exists = false;
    pvDoesPropertyExist(g, name, &exists);
    pvCloseGroup(g);
    return exists;
  }

  // Another name for g_, so the handle stored by SetUp is the one held in g_.
  hid_t& mesh_ = g_;
};

// Two triangles and a quadrilateral on six nodes; triangle rows carry 0 as unused fourth corner:
//
//   4 ---- 5 ---- 6
//   | \  2 |      |       element 1: 1 2 4
//   |   \  |  3   |       element 2: 2 5 4
//   | 1   \|      |       element 3: 2 3 6 5
//   1 ---- 2 ---- 3
TEST_F(PlovMeshTest, NodesElementsAndTypesRoundTrip) {
  const double x[6] = {0.0, 10.0, 20.0, 0.0, 10.0, 20.0};
  const double y[6] = {0.0, 0.0, 0.0, 10.0, 10.0, 10.0};
  // The six z values all differ, while x and y repeat between nodes, so swapped rows or columns
  // show up in the comparisons.
  const double z[6] = {-1.5, -2.0, -2.5, -1.0, -3.0, -3.5};
  const int types[3] = {3, 3, 4};
  // One row of four per element, laid end to end, with node numbers counted from 1. Since 0 is no
  // node number, it can mark the unused corner of a triangle.
  const int ids[3 * 4] = {1, 2, 4, 0, 2, 5, 4, 0, 2, 3, 6, 5};

  // Both counts have to be stored first: the writers below refuse a table whose count differs from
  // them or for which no count is stored.
  ASSERT_GE(pvSetNumberOfNodes(mesh_, 6), 0);
  ASSERT_GE(pvSetNumberOfElements(mesh_, 3), 0);
  // The x writer makes the table with its three columns, so it alone takes a compression level;
  // the y and z writers fill columns of a table that already exists.
  ASSERT_GE(pvWriteNodeLocationsX(mesh_, 6, x, -1), 0);
  ASSERT_GE(pvWriteNodeLocationsY(mesh_, 6, y), 0);
  ASSERT_GE(pvWriteNodeLocationsZ(mesh_, 6, z), 0);
  ASSERT_GE(pvWriteElementTypes(mesh_, 3, types, -1), 0);
  ASSERT_GE(pvWriteElementNodeIds(mesh_, 3, 4, ids, -1), 0);

  int n = 0;
  EXPECT_GE(pvGetNumberOfNodes(mesh_, &n), 0);
  EXPECT_EQ(n, 6);
  EXPECT_GE(pvGetNumberOfElements(mesh_, &n), 0);
  EXPECT_EQ(n, 3);
  int m = 0;
  EXPECT_GE(pvGetMaxNodesInElement(mesh_, &m), 0);
  // The 4 matches the number of columns passed to the node number writer.
  EXPECT_EQ(m, 4);
  // Neither possible answer, so the call has to store a 0 here: three types are stored for three
  // elements, and they are not all equal.
  unsigned char same = 9;
  EXPECT_GE(pvAreAllElementsSameType(mesh_, &same), 0);
  EXPECT_EQ(same, 0);

  double rx[6] = {}, ry[6] = {}, rz[6] = {};
  EXPECT_GE(pvReadNodeLocationsX(mesh_, 6, rx), 0);
  EXPECT_GE(pvReadNodeLocationsY(mesh_, 6, ry), 0);
  EXPECT_GE(pvReadNodeLocationsZ(mesh_, 6, rz), 0);
  for (int i = 0; i < 6; ++i) {
    // The message counts from 1, to agree with the node numbers in the sketch and in the element
    // table.
    EXPECT_EQ(rx[i], x[i]) << "node " << i + 1;
    EXPECT_EQ(ry[i], y[i]) << "node " << i + 1;
    EXPECT_EQ(rz[i], z[i]) << "node " << i + 1;
  }
  int rt[3] = {};
  EXPECT_GE(pvReadElementTypes(mesh_, 3, rt), 0);
  EXPECT_EQ(std::vector<int>(rt, rt + 3), std::vector<int>(types, types + 3));
  int rids[12] = {};
  EXPECT_GE(pvReadElementNodeIds(mesh_, 3, 4, rids), 0);
  EXPECT_EQ(std::vector<int>(rids, rids + 12), std::vector<int>(ids, ids + 12));
  close_all();

  // The file as h5dump sees it: row k of NodeLocs is node k's x, y, z.
  std::string locs = dump("/Mesh/Nodes/NodeLocs");
  EXPECT_TRUE(contains(locs, "H5T_IEEE_F64LE")) << locs;
  EXPECT_TRUE(contains(locs, "SIMPLE { ( 6, 3 ) / ( 6, 3 ) }")) << locs;
  EXPECT_TRUE(contains(locs, "CONTIGUOUS")) << locs;
  std::string locs_data = dump_data("/Mesh/Nodes/NodeLocs");
  // h5dump counts rows from 0, so (1,0) starts the row of node 2: x 10, y 0, z -2. The row at
  // (5,0) is node 6.
  EXPECT_TRUE(contains(locs_data, "(1,0): 10, 0, -2,")) << locs_data;
  EXPECT_TRUE(contains(locs_data, "(5,0): 20, 10, -3.5")) << locs_data;
  std::string ids_data = dump_data("/Mesh/Elements/Nodeids");
  // The padding 0 is stored as given, so a triangle fills a full row of four.
  EXPECT_TRUE(contains(ids_data, "(0,0): 1, 2, 4, 0,")) << ids_data;
  EXPECT_TRUE(contains(ids_data, "(2,0): 2, 3, 6, 5")) << ids_data;
  std::string tdump = dump("/Mesh/Elements/Types");
  EXPECT_TRUE(contains(tdump, "H5T_STD_I32LE")) << tdump;
  EXPECT_TRUE(contains(tdump, "SIMPLE { ( 3 ) / ( 3 ) }")) << tdump;
  std::string ndump = dump("/Mesh/Elements/Nodeids");
  EXPECT_TRUE(contains(ndump, "H5T_STD_I32LE")) << ndump;
  EXPECT_TRUE(contains(ndump, "SIMPLE { ( 3, 4 ) / ( 3, 4 ) }")) << ndump;
  std::string num_nodes = dump_attr("/Mesh/Nodes/NumNodes");
  EXPECT_TRUE(contains(num_nodes, "H5T_STD_I32LE")) << num_nodes;
  EXPECT_TRUE(contains(num_nodes, "(0): 6")) << num_nodes;
  std::string num_elems = dump_attr("/Mesh/Elements/NumElems");
  EXPECT_TRUE(contains(num_elems, "(0): 3")) << num_elems;
  EXPECT_TRUE(contains(dump_attr("/Mesh/Nodes/Grouptype"), "\"NodeGroup\""));
  EXPECT_TRUE(contains(dump_attr("/Mesh/Elements/Grouptype"), "\"ElemGroup\""));
  EXPECT_TRUE(contains(dump_attr("/Mesh/Grouptype"), "\"MESH\""));
}

// Tables under 50 rows are never compressed; otherwise a level >= 0 chunks them by n / 100
// rows, held between 10 and 1000 and at most n, with all their columns.
TEST_F(PlovMeshTest, LargeTablesAreChunkedByRowsWithAllColumns) {
  // One mesh with n elements and n nodes, and the storage its tables must get. A single row count
  // serves the three tables, since they are chunked alike by rows.
  struct Case {
    const char* mesh;
    int n, level;
    std::string layout, filter;  // expected for Types; Nodeids and NodeLocs add their columns
    int rows;                    // chunk rows, 0 for contiguous
  };
  // Worked chunk sizes: 500 / 100 = 5 is raised to 10, 5000 gives 50, and 200000 gives 2000, cut
  // to 1000. For 8 rows the minimum of 10 is cut to n, so 8. That small table is still chunked
  // because level 0 puts the deflate filter in place without compressing, while 30 rows at level 4
  // stay contiguous. Level -1 keeps even 600 rows contiguous.
  const std::vector<Case> cases = {
      {"n30", 30, 4, "CONTIGUOUS", "NONE", 0},
      {"n8level0", 8, 0, "CHUNKED ( 8 )", "DEFLATE { LEVEL 0 }", 8},
      {"n500", 500, 1, "CHUNKED ( 10 )", "DEFLATE { LEVEL 1 }", 10},
      {"n5000", 5000, 1, "CHUNKED ( 50 )", "DEFLATE { LEVEL 1 }", 50},
      {"n200000", 200000, 1, "CHUNKED ( 1000 )", "DEFLATE { LEVEL 1 }", 1000},
      {"n600off", 600, -1, "CONTIGUOUS", "NONE", 0},
  };
  // The meshes are all written and read back before the file is closed once; the layouts are
  // looked at in a second loop, because h5dump needs the closed file.
  for (const auto& c : cases) {
    hid_t g = -1;
    ASSERT_GT(pvCreateMeshGroup(f_, c.mesh, &g), 0);
    // Values that differ from row to row, so that a misplaced chunk shows.
    std::vector<int> types(c.n), ids(3 * static_cast<size_t>(c.n));
    std::vector<double> x(c.n), y(c.n), z(c.n);
    for (int i = 0; i < c.n; ++i) {
      types[i] = 3 + i % 2;
      for (int k = 0; k < 3; ++k) ids[3 * static_cast<size_t>(i) + k] = i + k + 1;
      // Multiples of a quarter and small whole numbers have exact binary forms, so the vectors can
      // be compared with == after the round trip.
      x[i] = 0.5 * i;
      y[i] = -0.25 * i;
      z[i] = i % 7;
    }
    ASSERT_GE(pvSetNumberOfElements(g, c.n), 0);
    ASSERT_GE(pvSetNumberOfNodes(g, c.n), 0);
    EXPECT_GE(pvWriteElementTypes(g, c.n, types.data(), c.level), 0) << c.mesh;
    EXPECT_GE(pvWriteElementNodeIds(g, c.n, 3, ids.data(), c.level), 0) << c.mesh;
    // The level given here decides the storage of y and z too, as they share the table made by
    // this call.
    EXPECT_GE(pvWriteNodeLocationsX(g, c.n, x.data(), c.level), 0) << c.mesh;
    EXPECT_GE(pvWriteNodeLocationsY(g, c.n, y.data()), 0) << c.mesh;
    EXPECT_GE(pvWriteNodeLocationsZ(g, c.n, z.data()), 0) << c.mesh;
    std::vector<int> rtypes(c.n), rids(ids.size());
    std::vector<double> rx(c.n), ry(c.n), rz(c.n);
    EXPECT_GE(pvReadElementTypes(g, c.n, rtypes.data()), 0) << c.mesh;
    EXPECT_GE(pvReadElementNodeIds(g, c.n, 3, rids.data()), 0) << c.mesh;
    EXPECT_GE(pvReadNodeLocationsX(g, c.n, rx.data()), 0) << c.mesh;
    EXPECT_GE(pvReadNodeLocationsY(g, c.n, ry.data()), 0) << c.mesh;
    EXPECT_GE(pvReadNodeLocationsZ(g, c.n, rz.data()), 0) << c.mesh;
    // The comparison happens inside EXPECT_TRUE, so a failure names the mesh and does not print
    // elements from vectors of up to 200000 entries.
    EXPECT_TRUE(rtypes == types && rids == ids) << c.mesh;
    EXPECT_TRUE(rx == x && ry == y && rz == z) << c.mesh;
    pvCloseGroup(g);
  }
  close_all();
  for (const auto& c : cases) {
    const std::string base = std::string("/") + c.mesh;
    std::string t = dump(base + "/Elements/Types");
    EXPECT_TRUE(contains(t, c.layout)) << c.mesh << "\n" << t;
    EXPECT_TRUE(contains(t, c.filter)) << c.mesh << "\n" << t;
    std::string ids = dump(base + "/Elements/Nodeids");
    std::string locs = dump(base + "/Nodes/NodeLocs");
    // For contiguous tables the absence of a deflate filter is checked on the locations as well,
    // as HDF5 filters need a chunked layout.
    if (c.rows == 0) {
      EXPECT_TRUE(contains(ids, "CONTIGUOUS")) << c.mesh << "\n" << ids;
      EXPECT_TRUE(contains(locs, "CONTIGUOUS")) << c.mesh << "\n" << locs;
      EXPECT_FALSE(contains(locs, "DEFLATE")) << c.mesh << "\n" << locs;
    } else {
      const std::string r = std::to_string(c.rows);
      // A chunk spans all three columns, so a table of 5000 rows has chunks of 50 by 3 and one
      // chunk holds complete rows.
      EXPECT_TRUE(contains(ids, "CHUNKED ( " + r + ", 3 )")) << c.mesh << "\n" << ids;
      EXPECT_TRUE(contains(locs, "CHUNKED ( " + r + ", 3 )")) << c.mesh << "\n" << locs;
      EXPECT_TRUE(contains(locs, c.filter)) << c.mesh << "\n" << locs;
    }
  }
}

// A single type is stored as a dataset of one entry, and the reader of the full list has to repeat
// it for the elements asked for.
TEST_F(PlovMeshTest, OneStoredTypeStandsForEveryElement) {
  ASSERT_GE(pvSetNumberOfElements(mesh_, 4), 0);
  ASSERT_GE(pvWriteElementSingleType(mesh_, 7), 0);
  unsigned char same = 0;
  EXPECT_GE(pvAreAllElementsSameType(mesh_, &same), 0);
  // same started as 0, so the 1 must come from the call.
  EXPECT_EQ(same, 1);
  int one = 0;
  EXPECT_GE(pvReadElementSingleType(mesh_, &one), 0);
  EXPECT_EQ(one, 7);
  int types[4] = {0, 0, 0, 0};
  // Asks for the stored element count, 4, although the dataset holds only one value; the 7 must
  // come back four times.
  EXPECT_GE(pvReadElementTypes(mesh_, 4, types), 0);
  EXPECT_EQ(std::vector<int>(types, types + 4), std::vector<int>({7, 7, 7, 7}));
  close_all();
  std::string t = dump("/Mesh/Elements/Types");
  EXPECT_TRUE(contains(t, "SIMPLE { ( 1 ) / ( 1 ) }")) << t;
  EXPECT_TRUE(contains(t, "CONTIGUOUS")) << t;
}

// Goes from no stored counts, through counts that differ from the tables offered, to a count of
// zero. A refusal must leave no dataset behind, not even an empty one.
TEST_F(PlovMeshTest, CountsMustMatchTheStoredCountsBeforeAnythingIsWritten) {
  const int types[3] = {3, 3, 3};
  const int ids[6] = {1, 2, 3, 2, 3, 4};
  const double x[3] = {1.0, 2.0, 3.0};
  // Without NumElems / NumNodes nothing is written.
  EXPECT_EQ(pvWriteElementTypes(mesh_, 3, types, -1), PV_ERROR_NUM_ELEMS);
  EXPECT_EQ(pvWriteNodeLocationsX(mesh_, 3, x, -1), PV_ERROR_NUM_NODES);

  // The tables below have 3 rows, one more than the 2 elements and one fewer than the 4 nodes
  // stored here, so a mismatch in either direction is covered.
  ASSERT_GE(pvSetNumberOfElements(mesh_, 2), 0);
  ASSERT_GE(pvSetNumberOfNodes(mesh_, 4), 0);
  EXPECT_EQ(pvWriteElementTypes(mesh_, 3, types, -1), PV_ERROR_NUM_ELEMS);
  // Three rows of two columns use exactly the 6 values in ids, so only the row count can be the
  // reason for the refusal.
  EXPECT_EQ(pvWriteElementNodeIds(mesh_, 3, 2, ids, -1), PV_ERROR_NUM_ELEMS);
  EXPECT_EQ(pvWriteNodeLocationsX(mesh_, 3, x, -1), PV_ERROR_NUM_NODES);
  // NodeLocs does not exist at this point, yet the error names the node count, so the count is
  // checked before the table is looked for.
  EXPECT_EQ(pvWriteNodeLocationsY(mesh_, 3, x), PV_ERROR_NUM_NODES);
  EXPECT_FALSE(has_dataset(mesh_, "Elements", "Types"));
  EXPECT_FALSE(has_dataset(mesh_, "Elements", "Nodeids"));
  EXPECT_FALSE(has_dataset(mesh_, "Nodes", "NodeLocs"));

  // Setting a count again replaces it; zero elements write no node numbers and succeed.
  ASSERT_GE(pvSetNumberOfElements(mesh_, 0), 0);
  // A null pointer is accepted here because there are no rows to take from it.
  EXPECT_GE(pvWriteElementNodeIds(mesh_, 0, 3, nullptr, -1), 0);
  EXPECT_FALSE(has_dataset(mesh_, "Elements", "Nodeids"));
}

// Stores a small mesh of 4 nodes and 2 elements, then asks for it in shapes that do not fit. The
// buffers are sized for the request, so the expected refusals come from the shape checks.
TEST_F(PlovMeshTest, ReadersRefuseOtherShapesAndGroupsThatAreNoMesh) {
  const double x[4] = {1.0, 2.0, 3.0, 4.0};
  const int types[2] = {3, 4};
  const int ids[6] = {1, 2, 3, 2, 3, 4};
  ASSERT_GE(pvSetNumberOfNodes(mesh_, 4), 0);
  ASSERT_GE(pvSetNumberOfElements(mesh_, 2), 0);
  ASSERT_GE(pvWriteNodeLocationsX(mesh_, 4, x, -1), 0);
  ASSERT_GE(pvWriteElementTypes(mesh_, 2, types, -1), 0);
  ASSERT_GE(pvWriteElementNodeIds(mesh_, 2, 3, ids, -1), 0);

  double out[5] = {};
  // Only x has been written, but the table already has all its columns, so reading y is refused
  // for the count alone: 3 and 5 do not match the 4 rows.
  EXPECT_EQ(pvReadNodeLocationsY(mesh_, 3, out), PV_ERROR_MESH_DATA);
  EXPECT_EQ(pvReadNodeLocationsY(mesh_, 5, out), PV_ERROR_MESH_DATA);
  // A list of types is never read into a shorter array.
  int one_type[2] = {-7, -7};
  EXPECT_EQ(pvReadElementTypes(mesh_, 1, one_type), PV_ERROR_MESH_DATA);
  // The array has room for both stored types although only one is requested. Both entries must
  // keep their -7, which shows a write into the requested entry as well as one beyond it.
  EXPECT_EQ(one_type[0], -7);
  EXPECT_EQ(one_type[1], -7);
  int single = 0;
  // Two types are stored, so there is no single type to return, and the reader must not settle for
  // the first one.
  EXPECT_EQ(pvReadElementSingleType(mesh_, &single), PV_ERROR_MESH_DATA);
  int rids[8] = {};
  // The row count fits, but the table has 3 columns rather than 4; reading it as 2 by 4 would run
  // past the 6 stored numbers.
  EXPECT_EQ(pvReadElementNodeIds(mesh_, 2, 4, rids), PV_ERROR_MESH_DATA);
  // Zero elements are nothing to read, so the call returns 0 even though the table has two rows.
  EXPECT_EQ(pvReadElementNodeIds(mesh_, 0, 3, rids), 0);
  // NodeLocs is made once, by the x writer.
  EXPECT_LT(pvWriteNodeLocationsX(mesh_, 4, x, -1), 0);
  double rx[4] = {};
  EXPECT_GE(pvReadNodeLocationsX(mesh_, 4, rx), 0);
  EXPECT_EQ(rx[3], 4.0);

  hid_t grid = -1;
  ASSERT_GT(pvCreateGridGroup(f_, "Grid", &grid), 0);
  int n = -1;
  // The kind of group is checked before any table is looked for, and the caller's n must keep its
  // -1.
  EXPECT_EQ(pvGetNumberOfNodes(grid, &n), PV_ERROR_NOT_MESH);
  EXPECT_EQ(pvReadNodeLocationsX(grid, 4, rx), PV_ERROR_NOT_MESH);
  EXPECT_EQ(n, -1);
  pvCloseGroup(grid);

  // A mesh without tables: the readers say which is missing.
  hid_t bare = -1;
  ASSERT_GT(pvCreateMeshGroup(f_, "Bare", &bare), 0);
  unsigned char same = 0;
  int m = 0;
  EXPECT_EQ(pvAreAllElementsSameType(bare, &same), PV_ERROR_MESH_DATA);
  EXPECT_EQ(pvGetMaxNodesInElement(bare, &m), PV_ERROR_MESH_DATA);
  EXPECT_EQ(pvReadNodeLocationsZ(bare, 4, rx), PV_ERROR_MESH_DATA);
  pvCloseGroup(bare);
}

// Here create comes first and open second, the opposite of the order in the grid tests.
TEST_F(PlovMeshTest, PropertyGroupsAreCreatedOnceAndOpenedAfterwards) {
  const std::vector<PropertyGroupCase> cases = {
      {pvOpenMeshPropertyGroup, pvCreateMeshPropertyGroup, "/Mesh/PROPERTIES"},
      {pvOpenMeshNodePropertyGroup, pvCreateMeshNodePropertyGroup, "/Mesh/Nodes/PROPERTIES"},
      {pvOpenMeshElementPropertyGroup, pvCreateMeshElementPropertyGroup,
       "/Mesh/Elements/PROPERTIES"},
  };
  for (const auto& c : cases) {
    hid_t g = -1;
    ASSERT_GT(c.create(mesh_, &g), 0) << c.path;
    int v = 42;
    // The marker tells the first group from a new, empty one when it is read back through the
    // second handle.
    EXPECT_GE(pvWritePropertyInt(g, "marker", 1, &v, -1), 0) << c.path;
    pvCloseGroup(g);
    // Opening finds the same group with what was written into it.
    hid_t again = -1;
    hid_t r = c.open(mesh_, &again);
    ASSERT_GT(r, 0) << c.path;
    // The open call hands the same handle back twice, as its result and through the pointer, so it
    // must be closed only once.
    EXPECT_EQ(r, again);
    int back = 0;
    EXPECT_GE(pvReadPropertyInt(again, "marker", 1, &back), 0) << c.path;
    EXPECT_EQ(back, 42);
    pvCloseGroup(again);
  }
  expect_property_groups(cases);
}

}  // namespace
