// Meshes whose elements overlap: a tiny mesh as written reads, and the same mesh with one line
// changed as a user's slip changes it (a node id lost, so the material id is read as a node; a
// node id mistyped; a node moved across its neighbour; an element written twice; a
// quadrilateral's nodes out of order) stops naming the file and the line.
#include "grid/mesh_overlap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/adcirc_grid.h"
#include "grid/grid_mesh.h"
#include "grid/mesh_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::MeshTest;

// The text with line `line` (1-based) replaced by `with`, or `with` added at the end (line 0).
std::string with_line(const std::string& text, int line, const std::string& with) {
  if (line == 0) return text + with + "\n";
  std::string out;
  std::size_t at = 0;
  for (int n = 1; at < text.size(); ++n) {
    const std::size_t end = text.find('\n', at);
    out += (n == line ? with : text.substr(at, end - at)) + "\n";
    at = end + 1;
  }
  return out;
}

// Six by five nodes 100 m apart (line 1 the header, node k on line 1 + k), 40 triangles (element
// e on line 31 + e): the square with lower-left node n cut into (n, n+1, n+6) and
// (n+1, n+7, n+6).
//
//   13 +----+ 14 ----+ 15
//      | 12/|  14  / |        element 11 = (7 8 13), 12 = (8 14 13),
//      | / 11  /  13 |        13 = (8 9 14), 14 = (9 15 14)
//    7 +----+ 8 -----+ 9
const std::string kLattice = test::triangle_mesh_2dm(6, 5, 100, "2.0");

TEST_F(MeshTest, ElementsThatOverlapOrCrossThemselvesStopNamingTheirLines) {
  const std::string quads = test::lattice_mesh_2dm(
      4, 3, 100, [](int, int) { return std::string("2.0"); },
      [](int, int) { return test::SquareCut::whole; });
  const struct {
    const char* name;
    std::string text;
    std::vector<int> lines;  // the lines the message names
    const char* what;
  } cases[] = {
      // The node 14 lost: the material id 1 is read as the third node, a triangle from node 8
      // to node 1 at the origin over elements 1 to 3, and a hole where element 12 was.
      {"a node id lost", with_line(kLattice, 43, "E3T 12 8 13 1"), {43}, "overlap"},
      // 9 mistyped 10: the side 8-10 runs through node 9, the element over element 14.
      {"a node id mistyped", with_line(kLattice, 44, "E3T 13 8 10 14 1"), {44}, "overlap"},
      // Node 8 moved from (100, 100) past node 9 at (200, 100): its elements turn over.
      {"a node moved across its neighbour",
       with_line(kLattice, 9, "ND 8 250 100 2.0"),
       {},
       "overlap"},
      {"an element written twice", with_line(kLattice, 0, "E3T 41 1 2 7 1"), {32, 72}, "overlap"},
      // Quadrilateral 2 (2 3 7 6) given as 2 3 6 7: its sides 3-6 and 7-2 cross.
      {"a quadrilateral's nodes out of order",
       with_line(quads, 15, "E4Q 2 2 3 6 7 1"),
       {15},
       "has sides that cross each other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    const auto out = test::error_output([&] { read(c.text); });
    EXPECT_NE(out.find(c.what), std::string::npos) << out;
    EXPECT_NE(out.find("mesh file " + mesh_path()), std::string::npos) << out;
    for (const int line : c.lines)
      EXPECT_NE(out.find("line " + std::to_string(line)), std::string::npos) << line << "\n" << out;
  }
}

TEST_F(MeshTest, ElementsThatOnlyTouchRead) {
  // Every element of the lattice turned clockwise: the same mesh.
  std::string clockwise;
  for (int e = 1; e <= 40; ++e) {
    const int sq = (e - 1) / 2, n = sq / 5 * 6 + sq % 5 + 1;
    clockwise += e % 2 ? "E3T " + std::to_string(e) + " " + std::to_string(n + 6) + " " +
                             std::to_string(n + 1) + " " + std::to_string(n) + " 1\n"
                       : "E3T " + std::to_string(e) + " " + std::to_string(n + 6) + " " +
                             std::to_string(n + 7) + " " + std::to_string(n + 1) + " 1\n";
  }
  const std::string nodes = kLattice.substr(0, kLattice.find("E3T"));
  const struct {
    const char* name;
    std::string text;
    int ncells;
  } cases[] = {
      {"the lattice", kLattice, 40},
      {"the lattice turned clockwise", nodes + clockwise, 40},
      // A quadrilateral with a reflex corner at node 4, the triangle 1 4 3 filling its notch.
      {"a concave quadrilateral",
       "ND 1 0 0 1\nND 2 2 1 1\nND 3 0 2 1\nND 4 0.5 1 1\nE4Q 1 1 2 3 4 1\nE3T 2 1 4 3 1\n", 2},
      // Node 5 halfway along the quadrilateral's side 2-3, the corner of two triangles.
      {"a node on another element's side",
       "ND 1 0 0 1\nND 2 2 0 1\nND 3 2 2 1\nND 4 0 2 1\nND 5 2 1 1\nND 6 3 1 1\n"
       "E4Q 1 1 2 3 4 1\nE3T 2 2 6 5 1\nE3T 3 5 6 3 1\n",
       3},
      // Two meshes side by side, far apart, each of them fine.
      {"two pieces",
       kLattice + "ND 31 1e6 0 2\nND 32 1e6 10 2\nND 33 1.00001e6 0 2\nE3T 41 31 33 32 1\n", 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    ConsoleCapture con;
    EXPECT_NO_THROW(read(c.text)) << con.output();
    EXPECT_EQ(grid_def.ncells, c.ncells);
  }
}

// Elements of very different sizes are compared across size classes: a small element inside a
// large one 10^4 times its size is found, and so is the large one laid over many small ones.
TEST(MeshOverlap, FindsOverlapsAcrossSizeClasses) {
  MeshPolygons m;
  m.x = {0, 1e4, 0, 10, 11, 10, 1e4};
  m.y = {0, 0, 1e4, 10, 10, 11, 1e4};
  m.nodes = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  MeshOverlap o = mesh_overlap(m);
  EXPECT_EQ(o.kind, MeshOverlap::Kind::overlap);
  EXPECT_EQ(o.a, 1);
  EXPECT_EQ(o.b, 2);
  // The small triangle moved outside the large one (beyond its hypotenuse x + y = 1e4).
  m.x[3] = 6000, m.x[4] = 6001, m.x[5] = 6000;
  m.y[3] = 6000, m.y[4] = 6000, m.y[5] = 6001;
  o = mesh_overlap(m);
  EXPECT_EQ(o.kind, MeshOverlap::Kind::none);
  // The large square (1 2 7 3) over the small triangle.
  m.nodes[0] = {1, 2, 7, 3};
  o = mesh_overlap(m);
  EXPECT_EQ(o.kind, MeshOverlap::Kind::overlap);
}

// An ADCIRC grid whose element line names a wrong corner stops naming both elements' lines.
TEST(AdcircGridOverlap, AnElementOverAnotherStopsNamingTheLines) {
  test::TempDir dir;
  const auto file = dir / "fort.14";
  // The unit square cut into (1 2 3) and (1 3 4); the second given as (1 2 4) lies over the
  // first.
  test::write_file(file, "square\n2 4\n1 0 0 5\n2 1 0 5\n3 1 1 5\n4 0 1 5\n1 3 1 2 3\n2 3 1 2 4\n");
  TriMesh m;
  ConsoleCapture con;
  EXPECT_THROW(ADCIRC_GRID_READ(file.string(), m), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Elements 1 and 2 of ADCIRC Grid File overlap"), std::string::npos)
      << out;
  EXPECT_NE(out.find(file.string()), std::string::npos) << out;
  EXPECT_NE(out.find("Element 1 at line 7, element 2 at line 8"), std::string::npos) << out;
  test::write_file(file, "square\n2 4\n1 0 0 5\n2 1 0 5\n3 1 1 5\n4 0 1 5\n1 3 1 2 3\n2 3 1 3 4\n");
  EXPECT_NO_THROW(ADCIRC_GRID_READ(file.string(), m));
}

}  // namespace
}  // namespace zor
