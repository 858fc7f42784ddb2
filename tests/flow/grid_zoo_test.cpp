// The grid zoo's own check: each kind of the zoo, read by the model, has the cells its drawing
// says, covers the basin exactly, puts the bed of the basin's frame under each cell wherever
// the kind is turned, and (meshes) has no element inverted or more obtuse than the kind means.
#include "support/grid_zoo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_def.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

class GridZoo : public test::RunTest {};

// Sets the program up on the zoo grid g, as a run of an hour at 10 s steps would start.
void set_up_zoo_run(const std::filesystem::path& dir, const test::ZooGrid& g) {
  test::write_file(dir / "zoo.zrcards", g.cards +
                                            "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                                            "DURATION_RUN 1 hrs\nHYDRO_TIMESTEP 10 sec\n"
                                            "END_PARAMETERS\n");
  ConsoleCapture quiet;
  test::set_up_program((dir / "zoo.zrcards").string());
}

TEST_F(GridZoo, EveryKindCoversTheBasinWithTheCellsItDraws) {
  // 16 x 8 squares of 10 m. The telescoping grid: 8 x 4 squares of 20 m, of which the 4 x 2 in
  // the middle are cut into four. The mixed mesh keeps whole the squares with (i + 3 j) % 5 == 0:
  // 4 in each of rows 0 and 5 (i = 0, 5, 10, 15) and 3 in each of the other six, 26 in all, the
  // other 102 cut in two.
  const std::map<std::string, int> cells = {{"cartesian", 128},      {"telescoping", 32 - 8 + 32},
                                            {"triangles", 256},      {"rows shifted", 256},
                                            {"nodes jittered", 256}, {"quadrilaterals", 128},
                                            {"mixed", 26 + 2 * 102}};
  // Largest corner: right triangles and squares 90 degrees; the shifted rows the obtuse corner
  // of their parallelograms, 120.96 degrees for +-3 m (tan = -10 / 6) and 128.66 degrees for
  // +-4 m (tan = -10 / 8); nodes jittered by up to 2 m on each axis less than 180.
  const std::map<std::string, double> angle = {
      {"triangles", 90.0},
      {"rows shifted 121", 180.0 - std::atan(10.0 / 6.0) * 180.0 / 3.14159265358979},
      {"rows shifted 129", 180.0 - std::atan(10.0 / 8.0) * 180.0 / 3.14159265358979},
      {"quadrilaterals", 90.0},
      {"mixed", 90.0}};
  const auto lookup = [](const auto& table, const std::string& name) {
    auto best = table.end();
    for (auto it = table.begin(); it != table.end(); ++it)
      if (name.rfind(it->first, 0) == 0 &&
          (best == table.end() || it->first.size() > best->first.size()))
        best = it;
    return best;
  };
  EXPECT_NEAR(test::shifted_rows_angle(3.0, 10.0), 120.96, 0.01);
  EXPECT_NEAR(test::shifted_rows_angle(4.0, 10.0), 128.66, 0.01);

  // A bed sloping both ways: the mean of a plane over a triangle's or a square's nodes is its
  // value at the centroid, so every cell's bed is the plane's at its centre.
  const auto depth = [](double x, double y) { return 2.0 + 0.01 * x + 0.004 * y; };
  const test::ZooBasin basin{160.0, 80.0, 10.0, depth};
  for (const test::ZooKind& kind : test::grid_zoo()) {
    SCOPED_TRACE(kind.name);
    const test::ZooGrid g = test::write_zoo_grid(dir.path(), kind, basin);
    set_up_zoo_run(dir.path(), g);
    const auto& gd = grid_def;
    const auto want_cells = lookup(cells, kind.name);
    ASSERT_NE(want_cells, cells.end());
    EXPECT_EQ(gd.ncells, want_cells->second);
    EXPECT_EQ(g.ncells, want_cells->second);
    double area = 0.0, worst_bed = 0.0, outside = 0.0;
    for (int i = 1; i <= gd.ncells; ++i) {
      area += gd.areap(i);
      const test::Point p = g.basin({gd.x(i), gd.y(i)});
      outside = std::max({outside, -p[0], p[0] - 160.0, -p[1], p[1] - 80.0});
      worst_bed = std::max(worst_bed, std::fabs(gd.zb(i) + depth(p[0], p[1])));
    }
    EXPECT_NEAR(area, 160.0 * 80.0, 1e-3);
    EXPECT_LE(outside, 0.0) << "a cell centre lies outside the basin";
    EXPECT_LT(worst_bed, 1e-5) << "a cell's bed is not the basin's at its centre";
    if (kind.lattice != test::ZooLattice::mesh) continue;
    // The elements as the mesh file gives them: anticlockwise, none inverted.
    EXPECT_GT(test::smallest_signed_area(g), 0.0);
    const double most = test::largest_angle(g);
    const auto want_angle = lookup(angle, kind.name);
    if (want_angle != angle.end()) {
      EXPECT_NEAR(most, want_angle->second, 1e-6);
    } else {
      EXPECT_GT(most, 90.0);
      EXPECT_LT(most, 180.0);
    }
  }
}

// The west side's string names the cells along x = 0 of the basin (their centres half a cell
// from it), or on a mesh its nodes from south to north, on every turn.
TEST_F(GridZoo, TheWestStringNamesTheCellsAlongTheWestSide) {
  const test::ZooBasin basin{160.0, 80.0, 10.0, [](double, double) { return 2.0; }};
  for (const char* name : {"cartesian", "cartesian turned 90", "telescoping turned 180",
                           "triangles alternating turned 30"}) {
    SCOPED_TRACE(name);
    const test::ZooGrid g = test::write_zoo_grid(dir.path(), test::zoo_kind(name), basin);
    std::vector<int> ids;
    double half = 0.0;
    if (g.west.find("NODESTRING") != std::string::npos) {
      EXPECT_EQ(g.west, " NODESTRING zoo.2dm 1\n");
      const auto lines = test::lines_of(test::read_file(dir / "zoo.2dm"));
      ASSERT_EQ(test::count_lines_with(lines, "NS "), 1);
      std::istringstream in(lines.back().substr(3));
      for (int id = 0; in >> id;) ids.push_back(std::abs(id));
      ASSERT_EQ(ids.size(), 9u);
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const test::Point p = g.basin(g.nodes[static_cast<std::size_t>(ids[k] - 1)]);
        EXPECT_NEAR(p[0], 0.0, 1e-9) << "node " << ids[k];
        EXPECT_NEAR(p[1], 10.0 * static_cast<double>(k), 1e-9) << "node " << ids[k];
      }
      continue;
    }
    EXPECT_EQ(g.west, " CELLSTRING zoo_west.bid 1\n");
    const auto lines = test::lines_of(test::read_file(dir / "zoo_west.bid"));
    ASSERT_EQ(lines.size(), 3u);
    std::istringstream in(lines[2]);
    for (int id = 0; in >> id;) ids.push_back(id);
    // 8 cells of 10 m, or 4 of 20 m on the telescoping grid (its west column is not cut).
    const bool tel = std::string(name).find("telescoping") == 0;
    half = tel ? 10.0 : 5.0;
    EXPECT_EQ(lines[1], tel ? "4" : "8");
    ASSERT_EQ(ids.size(), tel ? 4u : 8u);
    set_up_zoo_run(dir.path(), g);
    for (const int id : ids) {
      const test::Point p = g.basin({grid_def.x(id), grid_def.y(id)});
      EXPECT_NEAR(p[0], half, 1e-4) << "cell " << id;
    }
  }
}

}  // namespace
}  // namespace zor
