// The grid zoo: one small basin written as each kind of grid the model reads, so that an
// invariant of the flow (a lake at rest stays at rest, a still basin balances its forcing, ...)
// is checked on all of them by one table of cases.
//
// The basin is a rectangle of `length` along its x axis and `width` along its y axis, cut into
// squares of `cell`, with a depth given at every point of the basin's own frame (x, y). A kind
// turned by an angle has its grid laid out in a world frame in which the basin is rotated
// anticlockwise about its centre:
//
//   world = R(turn) (basin - centre) + o,
//
// with o chosen so that the rotated basin's lowest corner lies at the origin (a Cartesian grid
// starts there). Every point the tests give or take (start levels, cell centres, forcing) goes
// through `world` and `basin`, so one case serves every turn.
//
// The kinds: a Cartesian grid of the squares; a telescoping grid of squares of twice the size
// with the middle half of the basin (a block the water crosses) cut into squares of `cell`;
// meshes on the squares' nodes: right triangles cut "/" or "\" or alternately, quadrilaterals,
// triangles and quadrilaterals mixed, rows of interior nodes shifted alternately along x (the
// parallelograms cut so that each keeps its obtuse corners whole), interior nodes jittered by a
// fixed pseudo-random field. Meshes take any turn, Cartesian and telescoping grids multiples of
// 90 degrees.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zor::test {

enum class ZooLattice { cartesian, telescoping, mesh };

struct ZooKind {
  std::string name;
  ZooLattice lattice = ZooLattice::mesh;
  // Mesh: how the square with lower-left node (i, j) (from 0) becomes elements.
  std::function<SquareCut(int, int)> cut;
  // Mesh: interior nodes of odd rows moved by +shift, of even rows by -shift, along x (a
  // fraction of the cell).
  double shift = 0.0;
  // Mesh: interior nodes moved along x and y each by up to `jitter` of the cell.
  double jitter = 0.0;
  double turn = 0.0;  // degrees, anticlockwise
  // Mesh: the world frame's origin moved by this (m), so that the grid lies as far from the
  // origin as a projected frame puts it (a UTM easting of 500 km, a northing of 5,000 km).
  std::array<double, 2> far{0.0, 0.0};
};

struct ZooBasin {
  double length = 160.0, width = 80.0, cell = 10.0;
  std::function<double(double, double)> depth;  // m below the datum at a point of the basin
  // Mesh: a line x = break_x across the basin (a break of the bed's slope, a multiple of the
  // cell) that the mesh honours, as a mesh generator honours a break line: its nodes move along
  // it alone. None where negative.
  double break_x = -1.0;
};

using Point = std::array<double, 2>;

// A zoo grid written to a folder: its cards, the points of its cells, and (meshes) its nodes
// and elements.
struct ZooGrid {
  std::string cards;  // grid cards, one line each
  // A boundary block's line that names the basin's west side (x = 0): the cells along it, or on
  // a mesh the string of its nodes from south to north.
  std::string west;
  int ncells = 0;  // computational cells
  // Points of the basin frame at which an initial-condition file gives its values, in the
  // file's order: cell centres, or a mesh's nodes.
  std::vector<Point> start_points;
  // Mesh: nodes in the world frame, and elements (nodes from 0, anticlockwise).
  std::vector<Point> nodes;
  std::vector<std::vector<int>> elements;

  Point world(Point basin_point) const;
  Point basin(Point world_point) const;
  // The basin's x axis in the world frame.
  double cos_t = 1.0, sin_t = 0.0;
  Point centre{}, origin{};
};

// The zoo's kinds: every lattice and cut unturned, then a few turned by 30, 90 and 180 degrees.
std::vector<ZooKind> grid_zoo();
// The kind of the zoo named `name` (a test fails when there is none).
ZooKind zoo_kind(const std::string& name);

// The largest shift angle of the shifted rows: a parallelogram whose top is moved by 2 s
// against its bottom has the obtuse corner acos(-2 s / sqrt(4 s^2 + c^2)) (degrees) for squares
// of c.
double shifted_rows_angle(double s, double c);

// Node (i, j) (from 0) of a lattice of ni x nj squares of `cell` (m), moved as a mesh kind
// says (its shift and jitter; interior nodes only, so that the sides stay straight), in the
// basin's frame. A node on the break line x = break_x (when not negative) keeps its x.
Point zoo_node(const ZooKind& kind, int i, int j, int ni, int nj, double cell,
               double break_x = -1.0);

// Writes the grid of the kind for the basin into `dir` (zoo_grid.h5, zoo.tel or zoo.2dm, and
// zoo_west.bid) and gives what it wrote.
ZooGrid write_zoo_grid(const std::filesystem::path& dir, const ZooKind& kind, const ZooBasin& b);

// Writes the initial-condition file of the level `level(x, y)` (m, basin frame) at the grid's
// start points.
void write_zoo_levels(const std::filesystem::path& file, const ZooGrid& grid,
                      const std::function<double(double, double)>& level);

// Largest interior angle (degrees) of the mesh's elements (above 180 at a reflex corner), and
// their smallest signed area (m^2; negative for an element whose nodes run clockwise).
double largest_angle(const ZooGrid& grid);
double smallest_signed_area(const ZooGrid& grid);

}  // namespace zor::test
