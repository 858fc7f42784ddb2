// A steady river at long steps: a step carries the water of some 70 cells through each cell
// (a volume Courant number near 70), and the end-of-step closure must still let every cell
// give what flows through it. The levels follow the gradually varied flow of a wide channel,
// the same at 240 s and at 360 s steps, on a Cartesian grid, on a telescoping grid whose
// refined block the river crosses and on a mesh of triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/test_support.h"

namespace zor {
namespace river_case {

// 300 x 3 cells of 5 m, 1 m deep; 15 m^3/s enters through the west faces of the west column
// (1 m^2/s over the 15 m width), the east column is held at the datum. Manning's n 0.02 on
// the bed, no wall friction: a wide channel.
constexpr int kNi = 300, kNj = 3;
constexpr double kDx = 5.0, kDepth = 1.0, kUnitDischarge = 1.0, kManning = 0.02;

using test::GridKind;

class RiverAtLongSteps : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
  }

  // The grid cards of a river and the lines that name its west and east boundaries.
  struct RiverGrid {
    std::string cards, west, east;
  };

  // Writes the river's grid of the kind and its two boundaries: cell strings (river.bid: the
  // west column, sea.bid: the east column), on the mesh node strings along its west and east
  // sides. The telescoping grid has cells of 5 m but those of columns 141-160
  // (700 m < x < 800 m), cut into four of 2.5 m each: the river crosses two joints. The mesh
  // cuts each square of 5 m into two triangles, along alternate diagonals from square to
  // square.
  RiverGrid write_grid(GridKind kind) {
    std::filesystem::remove(d + "r.tel");
    const std::string cells_west = " CELLSTRING river.bid 1\n",
                      cells_east = " CELLSTRING sea.bid 1\n";
    if (kind == GridKind::mesh) {
      std::string mesh = test::lattice_mesh_2dm(
          kNi + 1, kNj + 1, 5, [](int, int) { return std::string("1.0"); },
          [](int i, int j) {
            return (i + j) % 2 == 0 ? test::SquareCut::se_nw : test::SquareCut::sw_ne;
          });
      mesh += "NS 1 302 603 -904\nNS 301 602 903 -1204\n";
      test::write_file(d + "r.2dm", mesh);
      return {"GRID_FILE r.2dm\n", " NODESTRING r.2dm 1\n", " NODESTRING r.2dm 2\n"};
    }
    if (kind == GridKind::cartesian) {
      ConsoleCapture con;
      EXPECT_EQ(grid_make_initcond_main({"--out", d + "r_grid.h5", "--ni", std::to_string(kNi),
                                         "--nj", std::to_string(kNj), "--dx", "5", "--dy", "5",
                                         "--depth", "1", "--force"}),
                0)
          << con.output();
      test::write_file(d + "river.bid", "1\n3\n1 301 601\n");
      test::write_file(d + "sea.bid", "1\n3\n300 600 900\n");
      return {
          "GRID_FILE r_grid.h5\nBATHYMETRY_DATASET r_grid.h5 \"Grid/Datasets/Depth\"\n"
          "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n",
          cells_west, cells_east};
    }
    std::vector<test::TelCell> cells;
    std::string west, east;
    for (int j = 0; j < kNj; ++j)
      for (int i = 0; i < kNi; ++i) {
        const double x = kDx * i + 2.5, y = kDx * j + 2.5;
        if (x > 700.0 && x < 800.0) {
          for (const double oy : {-1.25, 1.25})
            for (const double ox : {-1.25, 1.25}) cells.push_back({x + ox, y + oy, 2.5, 2.5});
          continue;
        }
        cells.push_back({x, y, kDx, kDx});
        if (i == 0) west += std::to_string(cells.size()) + " ";
        if (i == kNi - 1) east += std::to_string(cells.size()) + " ";
      }
    test::write_file(d + "r.tel", test::telescoping_file(
                                      "river", cells, [](double, double) { return kDepth; },
                                      [](double v) { return std::to_string(v); }));
    test::write_file(d + "river.bid", "1\n3\n" + west + "\n");
    test::write_file(d + "sea.bid", "1\n3\n" + east + "\n");
    return {"TELESCOPING r.tel\n", cells_west, cells_east};
  }

  // Runs the river for an hour (the flow ramped up over the first half) at steps of `dt` s;
  // returns the levels (m) of the computational cells at the end, by the x of their centres
  // (m), west to east.
  std::map<float, std::vector<double>> run_river(const RiverGrid& grid, int dt) {
    const std::string cards = grid.cards +
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP " +
                              std::to_string(dt) +
                              " sec\nDURATION_RAMP 0.5 hrs\n"
                              "MANNINGS_N_CONSTANT 0.02\nUSE_WALL_FRICTION_TERMS OFF\n"
                              "BOUNDARY_BEGIN\n NAME river\n" +
                              grid.west +
                              " FLUX_BEGIN\n  FLUX_CONSTANT 15.0 m^3/s\n FLUX_END\nBOUNDARY_END\n"
                              "BOUNDARY_BEGIN\n NAME sea\n" +
                              grid.east +
                              " WSE_BEGIN\n  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n"
                              "END_PARAMETERS\n";
    test::write_file(d + "r.zrcards", cards);
    std::map<float, std::vector<double>> eta;
    std::string console;
    const int status = test::run_program_with(d + "r.zrcards", console, [&](FeatureTable& t) {
      t.flow_dealloc = FeatureCall{"levels at the end", [&] {
                                     for (int i = 1; i <= grid_def.ncells; ++i)
                                       eta[grid_def.x(i)].push_back(flow_def.p(i) / test::kG);
                                   }};
    });
    EXPECT_EQ(status, 0) << console;
    return eta;
  }

  std::string d;
};

// The level of gradually varied flow in a wide channel at distance `from_sea` (m) upstream of
// a point where it stands at `eta_sea` over a bed at -kDepth:
//   dh/dx = S_f / (1 - Fr^2),  S_f = n^2 q^2 / h^(10/3),  Fr^2 = q^2 / (g h^3),
// x counted upstream, integrated in steps of 0.05 m (fourth-order Runge-Kutta).
double backwater_level(double eta_sea, double from_sea) {
  const auto slope = [](double h) {
    const double q2 = kUnitDischarge * kUnitDischarge;
    return kManning * kManning * q2 / std::pow(h, 10.0 / 3.0) / (1.0 - q2 / (test::kG * h * h * h));
  };
  constexpr double kStep = 0.05;
  double h = eta_sea + kDepth;
  const int n = static_cast<int>(std::lround(from_sea / kStep));
  for (int s = 0; s < n; ++s) {
    const double k1 = slope(h), k2 = slope(h + 0.5 * kStep * k1), k3 = slope(h + 0.5 * kStep * k2),
                 k4 = slope(h + kStep * k3);
    h += kStep * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
  }
  return h - kDepth;
}

// After an hour the river is steady. At both step lengths and on every grid the levels stand
// on the backwater curve that starts from the sea cells (the west column 1495 m upstream, the
// column nearest 602.5 m some 895 m upstream), within 2 mm of a rise of 0.36 m, the levels fall
// towards the sea, the cells at one distance along the uniform channel stand alike, and the two
// runs agree within 1 mm. (When the closure's share passes stopped at a fixed count, the cells
// past that count kept shares of 0.9-0.97 at 360 s steps and held back water: the sea cell
// stood up to 0.12 m, above the level upstream. On the mesh, a pressure correction that took
// skewness terms its predicted fluxes lacked diverged at both step lengths.)
TEST_F(RiverAtLongSteps, LevelsFollowTheBackwaterCurveWhateverTheStep) {
  for (const GridKind kind : {GridKind::cartesian, GridKind::telescoping, GridKind::mesh}) {
    const RiverGrid grid = write_grid(kind);
    // Columns of 5 m; on the telescoping grid 40 columns of 2.5 m in place of 20; on the mesh
    // two columns of triangles (centres 5/3 m and 10/3 m into each square) per square.
    const int ncolumns = kind == GridKind::cartesian     ? kNi
                         : kind == GridKind::telescoping ? kNi + 20
                                                         : 2 * kNi;
    // Across the channel the rectangles of a column stand alike to round-off; a column of
    // triangles holds triangles of both orientations, whose first-order levels differ by a
    // fraction of a millimetre.
    const double across = kind == GridKind::mesh ? 1e-3 : 1e-5;
    std::map<float, std::vector<double>> by_step[2];
    const int steps[2] = {240, 360};
    for (int s = 0; s < 2; ++s) {
      SCOPED_TRACE(test::kind_name(kind) + ", " + std::to_string(steps[s]) + " s steps");
      const auto& eta = by_step[s] = run_river(grid, steps[s]);
      ASSERT_EQ(static_cast<int>(eta.size()), ncolumns);
      const double x_sea = eta.rbegin()->first;
      float x_mid = eta.begin()->first;
      for (const auto& [x, column] : eta)
        if (std::fabs(x - 602.5f) < std::fabs(x_mid - 602.5f)) x_mid = x;
      double upstream = 1e30;
      int on_curve = 0;  // the columns checked against the curve
      for (const auto& [x, column] : eta) {
        ASSERT_EQ(column.size(),
                  kind != GridKind::telescoping || x < 700.0f || x > 800.0f ? 3u : 6u)
            << "x = " << x;
        double mean = 0.0;
        for (const double level : column) {
          ASSERT_NEAR(level, column.front(), across) << "across the channel at x = " << x;
          mean += level / static_cast<double>(column.size());
        }
        ASSERT_LT(mean, upstream) << "the level rises towards the sea at x = " << x;
        upstream = mean;
        if (x == eta.begin()->first || x == x_mid) {
          EXPECT_NEAR(mean, backwater_level(eta.rbegin()->second.front(), x_sea - x), 2e-3)
              << "x = " << x;
          ++on_curve;
        }
      }
      EXPECT_EQ(on_curve, 2);
    }
    for (const auto& [x, column] : by_step[0])
      for (std::size_t c = 0; c < column.size(); ++c)
        ASSERT_NEAR(column[c], by_step[1][x][c], 1e-3) << test::kind_name(kind) << ", x = " << x;
  }
}

}  // namespace river_case
}  // namespace zor
