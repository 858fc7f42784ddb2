/*
 * Turns one basin description into a Cartesian, telescoping or mesh grid on disk, and returns in a
 * ZooGrid what a test needs to run and check it. write_zoo_grid first fixes the turn, centre and
 * origin, because world() and basin() read them and all three lattice branches depend on these
 * two. Depths and levels are evaluated in the basin frame, while the grid files hold world
 * coordinates. The order of start_points follows the numbering of the written cells or nodes, and
 * write_zoo_levels relies on that when it is called afterwards. The angle and area functions work
 * on the nodes and elements that only the mesh branch fills.
 */
#include "support/grid_zoo.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "support/cart_grid.h"

namespace zor::test {

namespace zoo_parts {

// A fixed pseudo-random number in [-1, 1] for node (i, j) and an axis (a hash of the three).
double node_noise(int i, int j, int axis) {
  // Unsigned 32-bit arithmetic wraps, so the same node gives the same number on each run. The axis
  // enters as axis + 1, so that axis 0 still changes the hash.
  auto h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^
           static_cast<std::uint32_t>(axis + 1) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The remainder lies in 0..20000, which maps onto -1..1 in steps of 0.0001: a remainder of 15000
  // gives 0.5.
  return (h % 20001u) / 10000.0 - 1.0;
}

// Numbers of the grid files: shortest text that reads back as the same double.
std::string num(double v) { return fmt::format("{}", v); }

// The nodes and elements of a mesh text (ND and E3T/E4Q lines).
void read_mesh_text(const std::string& text, ZooGrid& g) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string card;
    l >> card;
    if (card == "ND") {
      int id = 0;
      Point p{};
      l >> id >> p[0] >> p[1];
      // The id read from the line is dropped and the node takes the next place in the vector.
      // Elements therefore find their nodes only if the ND lines are numbered 1, 2, 3, ... in
      // order.
      g.nodes.push_back(p);
    } else if (card == "E3T" || card == "E4Q") {
      int id = 0;
      l >> id;
      std::vector<int> e(card == "E3T" ? 3 : 4);
      for (int& n : e) {
        l >> n;
        // The file counts nodes from 1, the elements vector from 0.
        --n;
      }
      g.elements.push_back(e);
    }
  }
}

}  // namespace zoo_parts

Point ZooGrid::world(Point p) const {
  const double x = p[0] - centre[0], y = p[1] - centre[1];
  return {cos_t * x - sin_t * y + origin[0], sin_t * x + cos_t * y + origin[1]};
}

// Exact inverse of world(): the rotation is transposed, and origin and centre swap roles.
Point ZooGrid::basin(Point p) const {
  const double x = p[0] - origin[0], y = p[1] - origin[1];
  return {cos_t * x + sin_t * y + centre[0], -sin_t * x + cos_t * y + centre[1]};
}

std::vector<ZooKind> grid_zoo() {
  using C = SquareCut;
  const auto all = [](C c) { return [c](int, int) { return c; }; };
  const auto alternate = [](int i, int j) { return (i + j) % 2 == 0 ? C::se_nw : C::sw_ne; };
  // Rows shifted alternately: odd rows (+s) over even rows (-s) lean left, their obtuse corners
  // at the lower left and upper right, kept whole by the cut "\"; even rows under odd ones lean
  // right and are cut "/".
  const auto rows = [](int, int j) { return j % 2 == 1 ? C::se_nw : C::sw_ne; };
  // Every fifth square whole, the others cut alternately.
  const auto mixed = [](int i, int j) {
    // Whole squares step sideways from row to row: i = 0, 5, 10 in row 0, i = 2, 7 in row 1, i =
    // 4, 9 in row 2.
    if ((i + 3 * j) % 5 == 0) return C::whole;
    return (i + j) % 2 == 0 ? C::se_nw : C::sw_ne;
  };
  const auto mesh = [](std::string name, std::function<C(int, int)> cut, double shift = 0.0,
                       double jitter = 0.0, double turn = 0.0) {
    return ZooKind{std::move(name), ZooLattice::mesh, std::move(cut), shift, jitter, turn};
  };
  // Leaves `cut` an empty std::function, which must not be called; only the mesh branch of
  // write_zoo_grid uses it.
  const auto plain = [](std::string name, ZooLattice lattice, double turn = 0.0) {
    ZooKind k;
    k.name = std::move(name);
    k.lattice = lattice;
    k.turn = turn;
    return k;
  };
  return {
      plain("cartesian", ZooLattice::cartesian),
      plain("telescoping", ZooLattice::telescoping),
      mesh("triangles /", all(C::sw_ne)),
      mesh("triangles \\", all(C::se_nw)),
      mesh("triangles alternating", alternate),
      mesh("rows shifted 121 deg", rows, 0.3),
      mesh("rows shifted 129 deg", rows, 0.4),
      mesh("nodes jittered", alternate, 0.0, 0.2),
      mesh("quadrilaterals", all(C::whole)),
      mesh("mixed", mixed),
      plain("cartesian turned 90", ZooLattice::cartesian, 90.0),
      plain("telescoping turned 180", ZooLattice::telescoping, 180.0),
      mesh("triangles alternating turned 30", alternate, 0.0, 0.0, 30.0),
      mesh("mixed turned 90", mixed, 0.0, 0.0, 90.0),
      mesh("nodes jittered turned 180", alternate, 0.0, 0.2, 180.0),
      mesh("rows shifted 129 deg turned 30", rows, 0.4, 0.0, 30.0),
  };
}

ZooKind zoo_kind(const std::string& name) {
  for (const ZooKind& k : grid_zoo())
    if (k.name == name) return k;
  // ADD_FAILURE records the failure but does not end the test, so the caller still receives a
  // default kind, a mesh without a cut.
  ADD_FAILURE() << "no zoo kind " << name;
  return {};
}

double shifted_rows_angle(double s, double c) {
  // With c = 1, s = 0.3 gives acos(-0.6 / 1.166) = 121 degrees and s = 0.4 gives acos(-0.8 /
  // 1.281) = 129 degrees, the angles in the names of the shifted kinds.
  return std::acos(-2.0 * s / std::sqrt(4.0 * s * s + c * c)) * 180.0 / std::numbers::pi;
}

Point zoo_node(const ZooKind& kind, int i, int j, int ni, int nj, double cell, double break_x) {
  Point p{cell * i, cell * j};
  if (i > 0 && i < ni && j > 0 && j < nj) {
    // The tolerance, a tiny fraction of the cell, absorbs rounding in cell * i, which need not
    // equal break_x bit for bit.
    const bool on_break = break_x >= 0.0 && std::fabs(p[0] - break_x) < 1e-9 * cell;
    if (!on_break) {
      // Neighbouring interior rows move apart by twice the shift: with cells of 10 m and a shift
      // of 0.4, odd rows go 4 m east and even rows 4 m west.
      p[0] += (j % 2 == 1 ? 1.0 : -1.0) * kind.shift * cell;
      p[0] += kind.jitter * cell * zoo_parts::node_noise(i, j, 0);
    }
    // Applied to nodes on the break line too, since a move in y only slides them along it.
    p[1] += kind.jitter * cell * zoo_parts::node_noise(i, j, 1);
  }
  return p;
}

ZooGrid write_zoo_grid(const std::filesystem::path& dir, const ZooKind& kind, const ZooBasin& b) {
  namespace fs = std::filesystem;
  ZooGrid g;
  // A telescoping grid file beside the card file would be read in place of any other grid.
  for (const char* f : {"zoo_grid.h5", "zoo.tel", "zoo.2dm", "zoo_west.bid"}) fs::remove(dir / f);

  // The turn: exact for multiples of 90 degrees.
  const double turn = std::fmod(std::fmod(kind.turn, 360.0) + 360.0, 360.0);
  // A turn of -90 arrives here as 270, so q = 3. Cosine and sine are then set to exact 0 and ±1,
  // because std::cos of a rounded pi/2 is not zero and the Cartesian branch tests cos_t == 0.0.
  if (std::fmod(turn, 90.0) == 0.0) {
    const int q = static_cast<int>(turn / 90.0);
    g.cos_t = q == 0 ? 1.0 : q == 2 ? -1.0 : 0.0;
    g.sin_t = q == 1 ? 1.0 : q == 3 ? -1.0 : 0.0;
  } else {
    EXPECT_EQ(kind.lattice, ZooLattice::mesh) << kind.name << ": only a mesh turns by " << turn;
    g.cos_t = std::cos(turn * std::numbers::pi / 180.0);
    g.sin_t = std::sin(turn * std::numbers::pi / 180.0);
  }
  g.centre = {0.5 * b.length, 0.5 * b.width};
  // A zero origin makes world() give the corners merely rotated about the centre; the real origin
  // is derived from their minimum. A 160 x 80 basin turned by 90 degrees has its lowest corner at
  // (-40, -80), so the origin becomes (40, 80) and the grid spans 80 x 160 from zero.
  g.origin = {0.0, 0.0};
  Point low{1e300, 1e300};
  for (const Point corner :
       {Point{0.0, 0.0}, Point{b.length, 0.0}, Point{0.0, b.width}, Point{b.length, b.width}}) {
    const Point w = g.world(corner);
    low = {std::min(low[0], w[0]), std::min(low[1], w[1])};
  }
  g.origin = {-low[0], -low[1]};
  if (kind.lattice == ZooLattice::mesh)
    g.origin = {g.origin[0] + kind.far[0], g.origin[1] + kind.far[1]};

  // Rounded, not truncated: a quotient such as 0.3 / 0.1 falls just below 3 and would lose a
  // column.
  const int ni = static_cast<int>(std::lround(b.length / b.cell));
  const int nj = static_cast<int>(std::lround(b.width / b.cell));
  const auto depth_at = [&](Point basin_point) { return b.depth(basin_point[0], basin_point[1]); };
  std::vector<int> west;

  if (kind.lattice == ZooLattice::cartesian) {
    // Columns and rows of the world frame: a quarter turn swaps them.
    const bool quarter = g.cos_t == 0.0;
    const int wi = quarter ? nj : ni, wj = quarter ? ni : nj;
    CartGridDescription grid = square_cell_grid(wi, wj, b.cell, 0.0f);
    for (int j = 0; j < wj; ++j)
      for (int i = 0; i < wi; ++i) {
        // The loops run over world cells, so each centre goes back to the basin frame for its
        // depth and start point.
        const Point p = g.basin({b.cell * (i + 0.5), b.cell * (j + 0.5)});
        grid.depth[static_cast<std::size_t>(j * wi + i)] = static_cast<float>(depth_at(p));
        g.start_points.push_back(p);
        // Tested in the basin frame, so it holds for every turn: only the first column's centres,
        // at half a cell, pass. With 16 x 8 squares turned by 90 degrees these are cells 1 to 8,
        // the lowest world row.
        if (p[0] < b.cell) west.push_back(j * wi + i + 1);
      }
    EXPECT_EQ(grid_write_cart_file(dir / "zoo_grid.h5", grid), "") << kind.name;
    g.cards = grid_card_lines("zoo_grid.h5");
    g.ncells = wi * wj;
  } else if (kind.lattice == ZooLattice::telescoping) {
    // Squares of 2 cell; those whose centres lie in the middle half of the length and of the
    // width cut into four, listed row of squares by row from the south-west of the basin.
    std::vector<TelCell> cells;
    const double c2 = 2.0 * b.cell;
    // Appends the cell and its start point together, which keeps the two lists in step. One size
    // serves both directions because quarter turns leave squares aligned with the axes.
    const auto add = [&](double x, double y, double size) {
      const Point w = g.world({x, y});
      cells.push_back({w[0], w[1], size, size});
      g.start_points.push_back({x, y});
      // Compares the cell's west edge with half a cell, so large and small cells are treated
      // alike. The size after the push is the cell's number counted from 1.
      if (x - 0.5 * size < 0.5 * b.cell) west.push_back(static_cast<int>(cells.size()));
    };
    // Expects even ni and nj; with nj = 7 the fourth row of double squares would reach past the
    // basin's width.
    for (int j = 0; 2 * j < nj; ++j)
      for (int i = 0; 2 * i < ni; ++i) {
        const double x = c2 * (i + 0.5), y = c2 * (j + 0.5);
        // For 160 x 80 with cells of 10, the centres x = 50..110 and y = 30, 50 qualify: 8 of 32
        // squares are cut, giving 24 + 32 = 56 cells.
        if (x > 0.25 * b.length && x < 0.75 * b.length && y > 0.25 * b.width &&
            y < 0.75 * b.width) {
          for (const double oy : {-0.5, 0.5})
            for (const double ox : {-0.5, 0.5}) add(x + ox * b.cell, y + oy * b.cell, b.cell);
        } else {
          add(x, y, c2);
        }
      }
    write_file(dir / "zoo.tel", telescoping_file(
                                    "zoo", cells,
                                    [&](double x, double y) {
                                      return depth_at(g.basin({x, y}));
                                    },
                                    zoo_parts::num));
    g.cards = "TELESCOPING zoo.tel\n";
    g.ncells = static_cast<int>(cells.size());
  } else {
    const auto node = [&](int i, int j) { return zoo_node(kind, i, j, ni, nj, b.cell, b.break_x); };
    for (int j = 0; j <= nj; ++j)
      for (int i = 0; i <= ni; ++i) g.start_points.push_back(node(i, j));
    // The depth is taken at the node's moved position, so shifted or jittered nodes still lie on
    // the basin's bed.
    std::string text = lattice_mesh_2dm(
        ni + 1, nj + 1, [&](int i, int j) { return g.world(node(i, j)); },
        [&](int i, int j) { return zoo_parts::num(depth_at(node(i, j))); }, kind.cut);
    text += "NS";
    // The minus sign marks the last node of the string. With ni = 16 and nj = 8 the line reads NS
    // 1 18 35 ... -137.
    for (int j = 0; j <= nj; ++j)
      text += " " + std::string(j == nj ? "-" : "") + std::to_string(j * (ni + 1) + 1);
    write_file(dir / "zoo.2dm", text + "\n");
    // Nodes and elements are read back from the text just written, so the checks on angles and
    // areas see the mesh as the file gives it.
    zoo_parts::read_mesh_text(text, g);
    g.cards = "GRID_FILE zoo.2dm\n";
    g.west = " NODESTRING zoo.2dm 1\n";
    g.ncells = static_cast<int>(g.elements.size());
    return g;
  }
  std::string ids;
  for (const int id : west) ids += std::to_string(id) + " ";
  write_file(dir / "zoo_west.bid", "1\n" + std::to_string(west.size()) + "\n" + ids + "\n");
  g.west = " CELLSTRING zoo_west.bid 1\n";
  return g;
}

void write_zoo_levels(const std::filesystem::path& file, const ZooGrid& grid,
                      const std::function<double(double, double)>& level) {
  std::vector<float> eta;
  for (const Point& p : grid.start_points) eta.push_back(static_cast<float>(level(p[0], p[1])));
  EXPECT_EQ(initcond_write_file(file, eta), "");
}

double largest_angle(const ZooGrid& grid) {
  double most = 0.0;
  for (const auto& e : grid.elements) {
    const std::size_t n = e.size();
    for (std::size_t k = 0; k < n; ++k) {
      // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at k = 0.
      const Point& a = grid.nodes[static_cast<std::size_t>(e[(k + n - 1) % n])];
      const Point& o = grid.nodes[static_cast<std::size_t>(e[k])];
      const Point& c = grid.nodes[static_cast<std::size_t>(e[(k + 1) % n])];
      // The interior angle turns anticlockwise from the next node's side to the previous
      // node's: above 180 degrees at a reflex corner.
      const double ux = a[0] - o[0], uy = a[1] - o[1], vx = c[0] - o[0], vy = c[1] - o[1];
      // Cross and dot product of the two sides: next node at (1, 0) and previous at (0, 1) give
      // atan2(1, 0) = 90 degrees. A reflex corner comes out negative, -90 standing for 270.
      double angle = std::atan2(vx * uy - vy * ux, vx * ux + vy * uy) * 180.0 / std::numbers::pi;
      if (angle < 0.0) angle += 360.0;
      most = std::max(most, angle);
    }
  }
  return most;
}

double smallest_signed_area(const ZooGrid& grid) {
  double least = 1e300;
  for (const auto& e : grid.elements) {
    double twice = 0.0;
    for (std::size_t k = 0; k < e.size(); ++k) {
      const Point& p = grid.nodes[static_cast<std::size_t>(e[k])];
      const Point& q = grid.nodes[static_cast<std::size_t>(e[(k + 1) % e.size()])];
      // Shoelace sum, twice the signed area: (0,0), (10,0), (0,10) gives 100, hence 50 m^2, and
      // the reverse order -50. A grid without elements returns the starting 1e300.
      twice += p[0] * q[1] - q[0] * p[1];
    }
    least = std::min(least, 0.5 * twice);
  }
  return least;
}

}  // namespace zor::test
