// 2dm mesh reader: cells, ghost cells, nodestrings, connectivity, dumps and bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "grid/mesh_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::kNodes;
using test::kSquare;
using test::MeshTest;
using test::V;

TEST_F(MeshTest, TrianglesGetBoundaryGhostsAfterTheCellsInCellAndFaceOrder) {
  read(kSquare);
  const auto& g = grid_def;
  EXPECT_EQ(g.nmaxfaces, 3);
  EXPECT_EQ(g.nnodes, 4);
  EXPECT_EQ(g.ncells, 2);
  EXPECT_EQ(g.ncellspoly, 2);
  ASSERT_EQ(g.ncellstot, 6);  // four boundary faces
  EXPECT_EQ(g.ncellsfull, 4);
  EXPECT_EQ(row(g.cell2node, 1, 3), (V{1, 2, 3}));
  EXPECT_EQ(row(g.cell2node, 2, 3), (V{2, 4, 3}));
  EXPECT_EQ(row(g.cell2cell, 1, 3), (V{3, 2, 4}));
  EXPECT_EQ(row(g.cell2cell, 2, 3), (V{5, 6, 1}));
  EXPECT_EQ(g.llec2llec(1, 2), 3);
  EXPECT_EQ(g.llec2llec(2, 3), 2);
  // Each ghost holds the two nodes of its face and one face back to its cell.
  const V ghost_nodes[] = {{1, 2}, {3, 1}, {2, 4}, {4, 3}};
  const int owner[] = {1, 1, 2, 2};
  const int owner_face[] = {1, 3, 1, 2};
  for (int m = 0; m < 4; ++m) {
    const int gh = 3 + m;
    EXPECT_EQ(g.ncface(gh), 1);
    EXPECT_EQ(row(g.cell2node, gh, 3), (V{ghost_nodes[m][0], ghost_nodes[m][1], 0}));
    EXPECT_EQ(g.cell2cell(gh, 1), owner[m]);
    EXPECT_EQ(g.llec2llec(gh, 1), owner_face[m]);
  }
  expect_neighbour_invariant();
  // Cells around each node, increasing, ghosts last; the widest node has four.
  EXPECT_EQ(g.nmaxcellnode, 4);
  const V around[] = {{1, 3, 4}, {1, 2, 3, 5}, {1, 2, 4, 6}, {2, 5, 6}};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(row(g.node2cell, j, g.nncell(j)), around[j - 1]) << "node " << j;
  }
  // Nodes as given; bed elevation is minus the depth.
  EXPECT_FLOAT_EQ(g.xnode(2), 1.0f);
  EXPECT_FLOAT_EQ(g.ynode(3), 1.0f);
  EXPECT_FLOAT_EQ(g.zbnode(4), -4.0f);
  // Cell ids are element numbers.
  EXPECT_EQ((V{g.idactive(0), g.idactive(1), g.idactive(2)}), (V{0, 1, 2}));
  EXPECT_EQ(g.idactive.ubound(), 2);
  EXPECT_EQ((V{g.idfull(1), g.idfull(2)}), (V{1, 2}));
}

TEST_F(MeshTest, OneQuadrilateralMakesFourFacesPerCell) {
  //     4 +-----+ 3
  //       |  1  |  \          quad 1 (1 2 3 4), triangle 2 (2 5 3)
  //     1 +-----+ 2 -- 5
  read(
      "ND 1 0 0 1\nND 2 1 0 1\nND 3 1 1 1\nND 4 0 1 1\nND 5 2 0.5 1\n"
      "E4Q 1 1 2 3 4 7\nE3T 2 2 5 3 7\n");
  const auto& g = grid_def;
  EXPECT_EQ(g.nmaxfaces, 4);
  ASSERT_EQ(g.ncellstot, 7);
  EXPECT_EQ(g.ncface(1), 4);
  EXPECT_EQ(g.ncface(2), 3);
  EXPECT_EQ(row(g.cell2cell, 1, 4), (V{3, 2, 4, 5}));
  EXPECT_EQ(row(g.cell2cell, 2, 4), (V{6, 7, 1, 0}));
  EXPECT_EQ(g.llec2llec(1, 2), 3);
  EXPECT_EQ(row(g.cell2node, 5, 4), (V{4, 1, 0, 0}));  // the quad's closing face 4 -> 1
  expect_neighbour_invariant();
}

TEST_F(MeshTest, NodestringGhostsComeRightAfterTheCells) {
  // String 3 -> 1 -> 2 along the left and bottom sides.
  read(kSquare + "NS 3 1 -2\n");
  const auto& g = grid_def;
  ASSERT_EQ(g.nnodestr, 1);
  EXPECT_EQ(g.nodestr[0].nnode, 3);
  EXPECT_EQ(g.nodestr[0].nedge, 2);
  EXPECT_EQ((V{g.nodestr[0].node(1), g.nodestr[0].node(2), g.nodestr[0].node(3)}), (V{3, 1, 2}));
  // Ghost 3 is edge 3-1, ghost 4 edge 1-2; the faces they cover get no second ghost.
  ASSERT_EQ(g.ncellstot, 6);
  EXPECT_EQ(row(g.cell2node, 3, 2), (V{3, 1}));
  EXPECT_EQ(row(g.cell2node, 4, 2), (V{1, 2}));
  EXPECT_EQ(row(g.cell2cell, 1, 3), (V{4, 2, 3}));
  EXPECT_EQ(row(g.cell2cell, 2, 3), (V{5, 6, 1}));
  EXPECT_EQ(g.cell2cell(3, 1), 1);
  EXPECT_EQ(g.cell2cell(4, 1), 1);
  EXPECT_EQ(g.llec2llec(3, 1), 3);
  EXPECT_EQ(g.llec2llec(4, 1), 1);
  expect_neighbour_invariant();
}

// A strip of 22 triangles between a bottom row of nodes 1..12 and a top row 13..24.
std::string strip_mesh() {
  std::string s;
  for (int k = 1; k <= 12; ++k)
    s += "ND " + std::to_string(k) + " " + std::to_string(k - 1) + " 0 1\n";
  for (int k = 1; k <= 12; ++k)
    s += "ND " + std::to_string(k + 12) + " " + std::to_string(k - 1) + " 1 1\n";
  for (int k = 1; k <= 11; ++k) {
    s += "E3T " + std::to_string(2 * k - 1) + " " + std::to_string(k) + " " +
         std::to_string(k + 1) + " " + std::to_string(k + 13) + "\n";
    s += "E3T " + std::to_string(2 * k) + " " + std::to_string(k) + " " + std::to_string(k + 13) +
         " " + std::to_string(k + 12) + "\n";
  }
  return s;
}

TEST_F(MeshTest, NodestringLinesOfTenIdsGoOnUnlessTheTenthEndsTheString) {
  // One string of 12 nodes over two lines along the bottom.
  read(strip_mesh() + "NS 1 2 3 4 5 6 7 8 9 10\nNS 11 -12\n");
  auto& g = grid_def;
  ASSERT_EQ(g.nnodestr, 1);
  EXPECT_EQ(g.nodestr[0].nnode, 12);
  EXPECT_EQ(g.nodestr[0].node(12), 12);
  EXPECT_EQ(g.ncells, 22);
  // 11 string ghosts, then the 11 top faces and the two ends.
  EXPECT_EQ(g.ncellstot, 22 + 11 + 13);
  for (int l = 1; l <= 11; ++l) EXPECT_EQ(g.cell2cell(22 + l, 1), 2 * l - 1) << "edge " << l;
  expect_neighbour_invariant();

  // Ten ids whose tenth is negative end on the first line; the next NS line starts a string.
  GRID_DEFAULTS();
  read(strip_mesh() + "NS 1 2 3 4 5 6 7 8 9 -10\nNS 10 11 -12\n");
  ASSERT_EQ(g.nnodestr, 2);
  EXPECT_EQ(g.nodestr[0].nnode, 10);
  EXPECT_EQ(g.nodestr[1].nnode, 3);
  EXPECT_EQ(g.ncellstot, 22 + 11 + 13);
  expect_neighbour_invariant();
}

TEST_F(MeshTest, BusyNodesWidenTheNodeTable) {
  // A fan of 7 triangles round boundary node 1 (node 1 at the origin, 8 rim nodes on a half
  // circle): 7 cells and 2 boundary ghosts meet at node 1.
  std::string s = "ND 1 0 0 1\n";
  for (int m = 0; m <= 7; ++m) {
    const double a = 3.14159265358979 * m / 7.0;
    s += "ND " + std::to_string(m + 2) + " " + std::to_string(std::cos(a)) + " " +
         std::to_string(std::sin(a)) + " 1\n";
  }
  for (int m = 1; m <= 7; ++m)
    s += "E3T " + std::to_string(m) + " 1 " + std::to_string(m + 1) + " " + std::to_string(m + 2) +
         "\n";
  read(s);
  const auto& g = grid_def;
  EXPECT_EQ(g.nncell(1), 9);
  EXPECT_EQ(g.nmaxcellnode, 9);
  EXPECT_EQ(g.node2cell(1, 9), g.ncellstot);  // ghosts last
  expect_neighbour_invariant();
}

TEST_F(MeshTest, OutOfSequenceNodeIdsWarnAndKeepTheirIds) {
  ConsoleCapture cap("left unread\n");
  read("ND 2 1.0 0.0 2\nND 1 0.0 0.0 1\nND 3 0.0 1.0 3\nE3T 1 1 2 3\n");
  const auto& g = grid_def;
  EXPECT_FLOAT_EQ(g.xnode(1), 0.0f);
  EXPECT_FLOAT_EQ(g.xnode(2), 1.0f);
  EXPECT_FLOAT_EQ(g.zbnode(2), -2.0f);
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u) << cap.output();
  EXPECT_EQ(lines[0], "WARNING: Node id 2 out of sequence (expected 1) at line 1 of mesh file " +
                          mesh_path());
  EXPECT_EQ(lines[1], "WARNING: Node id 1 out of sequence (expected 2) at line 2 of mesh file " +
                          mesh_path());
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("WARNING: Node id 2"), std::string::npos);
  // The warnings wait for nothing: the console line is still there.
  std::string answer;
  EXPECT_TRUE(con_read_line(answer));
  EXPECT_EQ(answer, "left unread");
}

TEST_F(MeshTest, DumpsOnlyWhenAsked) {
  read(kSquare);
  for (const char* f : {"case_cell2cell.txt", "case_cell2node.txt", "case_node2cell.txt"})
    EXPECT_FALSE(std::filesystem::exists(dir / f)) << f;

  GRID_DEFAULTS();
  read(kSquare, {.node2cell = true, .cell2node = true, .cell2cell = true});
  EXPECT_EQ(test::read_file(dir / "case_cell2node.txt"),
            "i,(cell2node(i,j),j=1,ncface(i))\n"
            "1 1 2 3\n2 2 4 3\n3 1 2\n4 3 1\n5 2 4\n6 4 3\n");
  EXPECT_EQ(test::read_file(dir / "case_cell2cell.txt"),
            "i,(cell2cell(i,j),j=1,ncface(i))\n"
            "1 3 2 4\n2 5 6 1\n3 1\n4 1\n5 2\n6 2\n");
  // Node 1: j in 6 columns, then the cells in 8 columns each, the boundary ghosts included.
  EXPECT_EQ(test::read_file(dir / "case_node2cell.txt"),
            "j,(node2cell(j,i),i=1,nncell(j))\n"
            "     1       1       3       4\n"
            "     2       1       2       3       5\n"
            "     3       1       2       4       6\n"
            "     4       2       5       6\n");
  // Nothing half-written is left beside them.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().string().find(".partial"), std::string::npos) << e.path();
}

// ---------------------------------------------------------------------------------------------
// Bad files: each stops, in the reader or in the geometry that follows it, with an "ERROR: "
// line naming the mesh file and the line at fault.
TEST_F(MeshTest, BadFilesStopNamingFileAndLine) {
  const std::string e1 = "E3T 1 1 2 3\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {"node id beyond the count", "ND 1 0 0 1\nND 2 1 0 1\nND 5 0 1 1\n" + e1, 3,
       "Node id 5 outside 1..3"},
      {"node id given twice", "ND 1 0 0 1\nND 2 1 0 1\nND 2 0 1 1\n" + e1, 3,
       "Node id 2 given again (first at line 2)"},
      {"unreadable node", "ND 1 0 0 1\nND 2 1 zero 1\nND 3 0 1 1\n" + e1, 2,
       "Could not read the node id, x, y and depth"},
      {"element id beyond the count", kNodes + "E3T 3 1 2 3\nE3T 2 2 4 3\n", 5,
       "Element id 3 outside 1..2"},
      {"element id given twice", kNodes + "E3T 1 1 2 3\nE3T 1 2 4 3\n", 6,
       "Element id 1 given again (first at line 5)"},
      {"element node beyond the count", kNodes + "E3T 1 1 2 9\n", 5,
       "Node id 9 of element 1 outside 1..4"},
      {"element node zero", kNodes + "E4Q 1 1 2 4 0\n", 5, "Node id 0 of element 1 outside"},
      {"element names a node twice", kNodes + "E3T 1 1 2 1\n", 5, "Element 1 names node 1 twice"},
      {"too few node ids", kNodes + "E4Q 1 1 2 4\n", 5,
       "Could not read the element id and 4 node ids"},
      {"E4R element", kNodes + e1 + "E4R 2 1 2 4 3\n", 6, "Element kind E4R is not read"},
      {"E5J element", kNodes + "E5J 1 1 2 4 3 1\n" + e1, 5, "Element kind E5J is not read"},
      {"nodestring word", kSquare + "NS 1 two -3\n", 9, "Could not read node id \"two\""},
      {"short nodestring line", kSquare + "NS 1 2 4\nNS -3\n", 9,
       "Nodestring line holds 3 node ids without ending the string"},
      {"nodestring runs into a node line", kSquare + "NS 1 2 4 3 1 2 4 3 1 2\nND 5 0 0 0\n", 10,
       "Nodestring continued from line 9"},
      {"nodestring runs into the end", kSquare + "NS 1 2 4 3 1 2 4 3 1 2\n", 10,
       "Nodestring continued from line 9"},
      {"one id without an end", kSquare + "NS 1\nNS -7\n", 9, "Nodestring line holds 1 node ids"},
      {"nodestring node out of range", kSquare + "NS 1 -7\n", 9,
       "Node id 7 of a nodestring outside 1..4"},
      {"nodestring edge inside the mesh", kSquare + "NS 2 -3\n", 9, "Nodestring edge"},
      {"nodestring edge on no cell", kSquare + "NS 1 -4\n", 9, "Nodestring edge"},
      {"two nodestrings on one edge", kSquare + "NS 1 -2\nNS 1 -2\n", 10, "Nodestring edge"},
      {"element on a line", "ND 1 0 0 1\nND 2 1 0 1\nND 3 2 0 1\n" + e1, 4,
       "Element 1 has no area or a face of no length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    const auto out = test::error_output([&] {
      read(c.text);
      GRID_GEOMETRY_2DM(false);
    });
    EXPECT_NE(out.find(c.what), std::string::npos) << out;
    EXPECT_NE(out.find(" at line " + std::to_string(c.line) + " of mesh file " + mesh_path()),
              std::string::npos)
        << out;
    EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("ERROR: "), std::string::npos);
  }
}

// A node or element line holding a number more than its record (a decimal comma splits one
// value in two and leaves the last over) stops naming the file and the line; an element's
// material id after its node ids is the one number let be.
TEST_F(MeshTest, RecordLinesAreTakenWhole) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    std::string left;
    bool comma;
  };
  const Case cases[] = {
      {"decimal comma in a node's x", "ND 1 0 0 1\nND 2 1,5 0 1\nND 3 0 1 1\nE3T 1 1 2 3\n", 2,
       "holds more values than it takes: 1", true},
      {"a number too many on a node", "ND 1 0 0 1\nND 2 1 0 1 7\nND 3 0 1 1\nE3T 1 1 2 3\n", 2,
       "holds more values than it takes: 7", false},
      {"a number after the material id", kNodes + "E3T 1 1 2 3 1 4\n", 5,
       "holds more values than it takes: 4", false},
      {"a number after a quadrilateral's material id", kNodes + "E4Q 1 1 2 4 3 1 9\n", 5,
       "holds more values than it takes: 9", false},
      {"a node's depth cut at a decimal comma",
       "ND 1 0 0 1\nND 2 1 0 2,5\nND 3 0 1 1\nE3T 1 1 2 3\n", 2,
       "Node record on line 2 of " + mesh_path() + " holds more values than it takes: 2,5", true},
      {"a units word after an element's node ids", kNodes + "E3T 1 1 2 3 ft\n", 5,
       "Element record on line 5 of " + mesh_path() + " takes no units word: ft", false},
      {"a units word after the material id", kNodes + "E3T 1 1 2 3 1 m\n", 5,
       "takes no units word: m", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    const auto out = test::error_output([&] { read(c.text); });
    EXPECT_NE(out.find(c.left), std::string::npos) << out;
    EXPECT_NE(out.find("on line " + std::to_string(c.line) + " of " + mesh_path()),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("decimal mark") != std::string::npos, c.comma) << out;
  }
  // Comments after the records and a material id are let be.
  GRID_DEFAULTS();
  EXPECT_NO_THROW(read(kNodes + "E3T 1 1 2 3 1 ! west\nE3T 2 2 4 3\n"));
  EXPECT_EQ(grid_def.ncells, 2);
}

TEST_F(MeshTest, MissingEmptyOrElementlessFilesStopNamingThePathTried) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string what;
  };
  const Case cases[] = {
      {"missing", nullptr, "ERROR: Could not open mesh file "},
      {"empty", "", "ERROR: Mesh file "},
      {"nodes only", "MESH2D\nND 1 0 0 1\n", "ERROR: Mesh file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    std::filesystem::remove(mesh_path());
    if (c.text) test::write_file(mesh_path(), c.text);
    ConsoleCapture cap("\n");
    EXPECT_THROW(GRID_READ_2DM({}), FatalStop);
    EXPECT_NE(cap.output().find(c.what + mesh_path()), std::string::npos) << cap.output();
  }
}

// The mesh read is the file GRID_FILE names, not the one named after the card file: a named
// file of one quadrilateral gives one cell where the card file's two-triangle mesh gives two.
TEST_F(MeshTest, ReadsTheFileGridFileNames) {
  test::write_file(mesh_path(), kSquare);
  grid_def.gridfile = (dir / "other.2dm").string();
  test::write_file(grid_def.gridfile,
                   "MESH2D\nND 1 0 0 1\nND 2 10 0 1\nND 3 10 10 1\nND 4 0 10 1\nE4Q 1 1 2 3 4 1\n");
  GRID_READ_2DM({});
  EXPECT_EQ(grid_def.ncells, 1);
  EXPECT_EQ(grid_def.nnodes, 4);
  EXPECT_EQ(grid_def.nmaxfaces, 4);
}

}  // namespace
}  // namespace zor
