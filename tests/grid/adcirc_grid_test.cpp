#include "grid/adcirc_grid.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"

namespace zor {
namespace {

// Two triangles on the unit square; commas separate some values, a comment follows a node's
// values, boundary segments follow.
constexpr const char* kTwoTriangles =
    "square mesh\n"
    "2 4\n"
    "1 0.0 0.0 5.5\n"
    "2, 1.0, 0.0, 6.5\n"
    "3 1.0 1.0 7.5 extra values ignored\n"
    "4 0.0 1.0D0 8.5\n"
    "1 3 1 2 3\n"
    "2 3 1 3 4\n"
    "1 = Number of open boundaries\n"
    "2 = Total number of open boundary nodes\n";

TEST(AdcircGrid, ReadsTheTwoTriangleMesh) {
  test::TempDir dir;
  test::write_file(dir / "fort.14", kTwoTriangles);
  TriMesh m;
  ADCIRC_GRID_READ((dir / "fort.14").string() + "   ", m);  // trailing blanks are no part
  ASSERT_EQ(m.ne, 2);
  ASSERT_EQ(m.np, 4);
  const float x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1}, z[] = {5.5f, 6.5f, 7.5f, 8.5f};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(m.x(k), x[k - 1]);
    EXPECT_EQ(m.y(k), y[k - 1]);
    EXPECT_EQ(m.z(k), z[k - 1]);
  }
  const int e[2][3] = {{1, 2, 3}, {1, 3, 4}};
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.elems(i, c), e[i - 1][c - 1]);
}

// A grid written onto the file the run read its mesh from stops the run and leaves the file as
// it was.
TEST(AdcircGrid, WriterNeverOverwritesAnInput) {
  test::TempDir dir;
  clear_input_files();
  test::write_file(dir / "fort.14", kTwoTriangles);
  TriMesh m;
  ADCIRC_GRID_READ((dir / "fort.14").string(), m);
  ConsoleCapture con;
  EXPECT_THROW(ADCIRC_GRID_WRITE((dir / "fort.14").string(), "Subgrid", m), FatalStop);
  EXPECT_NE(con.output().find("is an input file of this run"), std::string::npos);
  EXPECT_EQ(test::read_file(dir / "fort.14"), kTwoTriangles);
  clear_input_files();
}

TEST(AdcircGrid, WriterLayoutAndRoundTrip) {
  test::TempDir dir;
  test::write_file(dir / "fort.14", kTwoTriangles);
  TriMesh m;
  ADCIRC_GRID_READ((dir / "fort.14").string(), m);
  ADCIRC_GRID_WRITE((dir / "subgrid.grd").string(), "Subgrid", m);
  const std::string text = test::read_file(dir / "subgrid.grd");
  std::istringstream in(text);
  std::string l1, l2, l3, l7;
  std::getline(in, l1);
  std::getline(in, l2);
  std::getline(in, l3);
  for (int k = 0; k < 4; ++k) std::getline(in, l7);
  EXPECT_EQ(l1, "Subgrid                 ");  // 24 columns
  EXPECT_EQ(l2, "     2     4");
  EXPECT_EQ(l3, "     1         0.0000000000         0.0000000000         5.5000000000");
  EXPECT_EQ(l7, "     1   3      1      2      3");
  TriMesh back;
  ADCIRC_GRID_READ((dir / "subgrid.grd").string(), back);
  ASSERT_EQ(back.ne, 2);
  ASSERT_EQ(back.np, 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(back.x(k), m.x(k));
    EXPECT_EQ(back.y(k), m.y(k));
    EXPECT_EQ(back.z(k), m.z(k));
  }
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(back.elems(i, c), m.elems(i, c));
}

TEST(AdcircGrid, SixDigitNodeCountStillReadsBack) {
  test::TempDir dir;
  TriMesh m;
  m.np = 100000;
  m.ne = 1;
  m.x.resize(m.np, 1.25f);
  m.y.resize(m.np, -2.5f);
  m.z.resize(m.np, 3.0f);
  m.elems.resize(1, 3);
  m.elems(1, 1) = 1;
  m.elems(1, 2) = 99999;
  m.elems(1, 3) = 100000;
  ADCIRC_GRID_WRITE((dir / "big.grd").string(), "big", m);
  TriMesh back;
  ADCIRC_GRID_READ((dir / "big.grd").string(), back);
  EXPECT_EQ(back.ne, 1);
  EXPECT_EQ(back.np, 100000);
  EXPECT_EQ(back.elems(1, 3), 100000);
  EXPECT_EQ(back.y(100000), -2.5f);
}

TEST(AdcircGrid, InvalidFilesStopWithFileAndLine) {
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"t\n2 4\n1 0 0 1\n2 1 0 1\n3 1 1 1\n4 0 1 1\n1 3 1 2 3\n3 3 1 3 4\n",
       {"ERROR: Invalid cell ID at 2", "line 8"}},
      {"t\n1 3\n1 0 0 1\n3 1 0 1\n2 1 1 1\n1 3 1 2 3\n", {"Invalid node ID at 2", "line 4"}},
      {"t\n1 3\n1 0 0 1\n2 1 0 1\n3 1 1 1\n1 3 1 2 5\n",
       {"Invalid node number in element 1", "node 5, outside 1..3", "line 6"}},
      {"t\n1 3\n1 0 0 1\n2 1 abc 1\n3 1 1 1\n1 3 1 2 3\n",
       {"Could not read ADCIRC Grid File", "'abc' is not a real number", "line 4"}},
      {"t\n2 3\n1 0 0 1\n2 1 0 1\n3 1 1 1\n1 3 1 2 3\n",
       {"Unexpected end of ADCIRC Grid File", "after line 6"}},
      {"t\n-1 3\n", {"Invalid element or node count", "NE = -1"}},
      {"t\n1 2000000000\n1 0 0 1\n", {"Unexpected end of ADCIRC Grid File", "after line 3"}},
      // A number after a node's four values: named by the node's record and line.
      {"t\n1 3\n1 0 0 1\n2 1 0 1 9\n3 1 1 1\n1 3 1 2 3\n",
       {"ERROR: Node record 2 on line 4 of", "holds more values than it takes: 9"}},
      // A node record over two lines whose x is written with a decimal comma: "0,5" reads as
      // the two values 0 and 5, and the depth 1.0 on the next line would end the record with
      // y = 5 and the depth 1. The comma's line is named.
      {"t\n1 3\n1 0,5\n1.0\n2 1 0 1\n3 1 1 1\n1 3 1 2 3\n",
       {"ERROR: Node record 1 on line 3 of", "holds a decimal comma: 0,5",
        "decimal mark is a point"}},
      {"t\n1 3\n1 0 0 1\n2 1 0 1 ft\n3 1 1 1\n1 3 1 2 3\n",
       {"ERROR: Node record 2 on line 4 of", "takes no units word: ft"}},
      {"t\n1 3\n1 0 0 1\n2 1 0 1\n3 1 1 1\n1 3 1 / 2 3\n",
       {"ERROR: Item 4 of line 6 of", "is a lone slash"}},
      // Coordinates and depths no grid has (a tidal database's node at x = -1e30).
      {"t\n1 3\n1 0 0 1\n2 -1e30 0 1\n3 1 1 1\n1 3 1 2 3\n",
       {"ERROR: The x of node 2 of", "is out of range: -1e30", "Line 4 of",
        "A grid coordinate must lie between -1e+09 and 1e+09"}},
      {"t\n1 3\n1 0 0 1\n2 1 0 1\n3 1 1 5e4\n1 3 1 2 3\n",
       {"ERROR: The depth of node 3 of", "is out of range: 5e4", "Line 5 of",
        "A depth must lie between -12000 and 12000"}},
      // The element count governs the lines up to the boundary lists (a line of one number):
      // an element line written twice, before the lists or at the end, is an element more.
      {"t\n1 3\n1 0 0 1\n2 1 0 1\n3 1 1 1\n1 3 1 2 3\n1 3 1 2 3\n1 = open boundaries\n",
       {"counts 1 element on line 2 but holds more: line 7 goes on after them"}},
      {"t\n1 3\n1 0 0 1\n2 1 0 1\n3 1 1 1\n1 3 1 2 3\n1 3 1 2 3\n",
       {"counts 1 element on line 2 but holds more: line 7"}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const auto file = dir / "bad.grd";
    test::write_file(file, c.text);
    ConsoleCapture cap("\n");
    TriMesh m;
    EXPECT_THROW(ADCIRC_GRID_READ(file.string(), m), FatalStop);
    const std::string out = cap.output();
    for (const auto& w : c.want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
    EXPECT_NE(out.find(file.string()), std::string::npos) << out;
  }
}

TEST(AdcircGrid, MissingFileStops) {
  test::TempDir dir;
  ConsoleCapture cap("\n");
  TriMesh m;
  EXPECT_THROW(ADCIRC_GRID_READ((dir / "none.grd").string(), m), FatalStop);
  const auto lines = cap.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ERROR: Could not find ADCIRC Grid File:");
  EXPECT_EQ(lines[1], " " + (dir / "none.grd").string());
  EXPECT_EQ(lines[2], " Press any key to continue.");
}

// Nodes 3, 7, 12 form a unit triangle at the origin (element 2); elements 1 and 3 lie a
// hundred units away.
TriMesh twelve_node_mesh() {
  TriMesh m;
  m.np = 12;
  m.ne = 3;
  m.x.resize(12);
  m.y.resize(12);
  m.z.resize(12);
  for (int k = 1; k <= 12; ++k) {
    m.x(k) = 100.0f + k;
    m.y(k) = 100.0f;
    m.z(k) = static_cast<float>(k);
  }
  m.y(4) = m.y(8) = 101.0f;
  m.x(3) = 0, m.y(3) = 0;
  m.x(7) = 1, m.y(7) = 0;
  m.x(12) = 0, m.y(12) = 1;
  m.elems.resize(3, 3);
  const int e[3][3] = {{1, 2, 4}, {7, 3, 12}, {5, 6, 8}};
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) m.elems(i, c) = e[i - 1][c - 1];
  return m;
}

TEST(SubgridExtract, RenumbersKeptNodesInMeshOrder) {
  const TriMesh m = twelve_node_mesh();
  TriMesh s;
  Array1<int> nodemap;
  // A small box inside element 2 without any of its corners: the element is still kept.
  SUBGRID_EXTRACT(m, 0.2f, 0.3f, 0.2f, 0.3f, s, nodemap);
  ASSERT_EQ(s.ne, 1);
  ASSERT_EQ(s.np, 3);
  EXPECT_EQ(nodemap(1), 3);
  EXPECT_EQ(nodemap(2), 7);
  EXPECT_EQ(nodemap(3), 12);
  // Element (7, 3, 12) becomes (2, 1, 3).
  EXPECT_EQ(s.elems(1, 1), 2);
  EXPECT_EQ(s.elems(1, 2), 1);
  EXPECT_EQ(s.elems(1, 3), 3);
  EXPECT_EQ(s.x(2), 1.0f);
  EXPECT_EQ(s.z(3), 12.0f);
}

TEST(SubgridExtract, BoxPaddedByEachElementsSize) {
  const TriMesh m = twelve_node_mesh();
  struct Case {
    float xmin, xmax, ymin, ymax;
    int ne;
    const char* what;
  };
  const Case cases[] = {
      {1.5f, 2.0f, 0.0f, 0.5f, 1, "half a unit off element 2 (size 1): kept"},
      {2.5f, 3.0f, 0.0f, 0.5f, 0, "1.5 units off element 2: dropped"},
      {-50.0f, -40.0f, -50.0f, -40.0f, 0, "far from everything: empty"},
      {0.0f, 200.0f, 0.0f, 200.0f, 3, "covering all"},
  };
  for (const auto& c : cases) {
    TriMesh s;
    Array1<int> nodemap;
    SUBGRID_EXTRACT(m, c.xmin, c.xmax, c.ymin, c.ymax, s, nodemap);
    EXPECT_EQ(s.ne, c.ne) << c.what;
    if (c.ne == 0) {
      EXPECT_EQ(s.np, 0) << c.what;
      EXPECT_EQ(nodemap.size(), 0) << c.what;
    }
  }
  // An element with one corner in the box keeps all three corners, outside ones included.
  TriMesh s;
  Array1<int> nodemap;
  SUBGRID_EXTRACT(m, 0.9f, 1.1f, -0.1f, 0.1f, s, nodemap);
  EXPECT_EQ(s.np, 3);
  EXPECT_EQ(s.y(3), 1.0f);  // node 12, outside the box
}

}  // namespace
}  // namespace zor
