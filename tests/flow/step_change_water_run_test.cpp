// A river fills a closed basin while the step changes: halved by a recalculation of the step
// and doubled back by the time-step control. Whatever the step's length, the basin's water,
// summed from the model's state, changes by exactly what crossed its boundary, with either
// time scheme and on every grid kind.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace step_change_case {

using test::GridKind;

// The basin: 1000 m x 500 m, 2 m deep, closed but for its west side, through which a river
// brings 100 m^3/s, ramped up over the two hours of the run at 300 s steps.
constexpr int kNi = 10, kNj = 5;
constexpr double kCell = 100.0;

// The steps (counted from 1) that fail on purpose and are recalculated at half their length.
constexpr int kRecalculated[] = {4, 5, 11, 17};

class StepChangeWater : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
  }

  // Writes the basin on the grid kind; returns its grid cards and the river's boundary block.
  std::string write_basin(GridKind kind) {
    std::filesystem::remove(d + "b.tel");
    std::string grid, string_card;
    if (kind == GridKind::cartesian) {
      ConsoleCapture con;
      EXPECT_EQ(grid_make_initcond_main({"--out", d + "b_grid.h5", "--ni", "10", "--nj", "5",
                                         "--dx", "100", "--dy", "100", "--depth", "2", "--force"}),
                0)
          << con.output();
      grid =
          "GRID_FILE b_grid.h5\nBATHYMETRY_DATASET b_grid.h5 \"Grid/Datasets/Depth\"\n"
          "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
      test::write_file(d + "river.bid", "1\n5\n1 11 21 31 41\n");
      string_card = " CELLSTRING river.bid 1\n";
    } else if (kind == GridKind::telescoping) {
      // Cells of 100 m, those with centres in 300 < x < 700, 100 < y < 400 cut into four of
      // 50 m, listed row of coarse cells by row; the river enters the west column.
      std::vector<test::TelCell> cells;
      std::string west;
      int nwest = 0;
      for (int j = 0; j < kNj; ++j)
        for (int i = 0; i < kNi; ++i) {
          const double x = kCell * i + 50.0, y = kCell * j + 50.0;
          if (x > 300.0 && x < 700.0 && y > 100.0 && y < 400.0) {
            for (const double oy : {-25.0, 25.0})
              for (const double ox : {-25.0, 25.0}) cells.push_back({x + ox, y + oy, 50.0, 50.0});
          } else {
            cells.push_back({x, y, kCell, kCell});
            if (i == 0) {
              west += std::to_string(cells.size()) + " ";
              ++nwest;
            }
          }
        }
      test::write_file(d + "b.tel", test::telescoping_file(
                                        "basin", cells, [](double, double) { return 2.0; },
                                        [](double v) { return std::to_string(v); }));
      grid = "TELESCOPING b.tel\n";
      test::write_file(d + "river.bid", "1\n" + std::to_string(nwest) + "\n" + west + "\n");
      string_card = " CELLSTRING river.bid 1\n";
    } else {
      // 11 x 6 nodes 100 m apart, every third square whole, the others cut into triangles; the
      // river's node string runs up the west side.
      std::string mesh = test::lattice_mesh_2dm(
          kNi + 1, kNj + 1, 100, [](int, int) { return std::string("2.0"); },
          [](int i, int j) {
            if ((i + 2 * j) % 3 == 0) return test::SquareCut::whole;
            return (i + j) % 2 == 0 ? test::SquareCut::se_nw : test::SquareCut::sw_ne;
          });
      mesh += "NS";
      for (int j = 0; j <= kNj; ++j)
        mesh += " " + std::string(j == kNj ? "-" : "") + std::to_string(j * (kNi + 1) + 1);
      test::write_file(d + "b.2dm", mesh + "\n");
      grid = "GRID_FILE b.2dm\n";
      string_card = " NODESTRING b.2dm 1\n";
    }
    return grid + "BOUNDARY_BEGIN\n NAME river\n" + string_card +
           " FLUX_BEGIN\n  FLUX_CONSTANT 100.0 m^3/s\n FLUX_END\nBOUNDARY_END\n";
  }

  // Sets the run up to its first step.
  void start(const std::string& basin, bool three) {
    const std::string cards = basin +
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN 2.0 hrs\nHYDRO_TIMESTEP 300 sec\n"
                              "DURATION_RAMP 2.0 hrs\nMANNINGS_N_CONSTANT 0.025\n" +
                              (three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") + "END_PARAMETERS\n";
    test::write_file(d + "b.zrcards", cards);
    ConsoleCapture quiet;
    test::set_up_program(d + "b.zrcards");
  }

  // The water the time scheme keeps in the basin after a step, from the model's state:
  //   Q = sum A (c V - c2 V1),  V = p/g - zb over each cell, V1 the same at the level before,
  // (two levels: c = 1, c2 = 0, Q the water itself). Each step's continuity
  //   c V - c1 V1 + c2 V2 = dt (In - Out),   c1 = c + c2,
  // summed over the basin, where what leaves one cell enters its neighbour, makes Q change by
  // just what crossed the boundary.
  static double kept_water() {
    const auto& g = grid_def;
    const auto& f = flow_def;
    const bool three = run_def.wtsch > 1.0e-4f;
    const double c = three ? hydro_def.ctl : 1.0, c2 = three ? hydro_def.ctl2 : 0.0;
    double q = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      const double v = f.p(i) / test::kG - g.zb(i), v1 = f.p1(i) / test::kG - g.zb(i);
      q += g.areap(i) * (c * v - c2 * v1);
    }
    return q;
  }

  // What entered the basin in the step (m^3): the fluxes of the faces towards ghost cells
  // (walls carry none), positive out of the cell.
  static double crossed_in_step() {
    const auto& g = grid_def;
    double in = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k)
        if (g.cell2cell(i, k) > g.ncells) in -= flow_def.flux(i, k);
    return in * run_def.dtime;
  }

  std::string d;
};

// After the first step (which has no level two back and takes two levels), the water kept
// changes by what crossed the west side within 1e-7 of the basin's water: steps 4, 5, 11 and 17
// are recalculated at half and then a quarter of their length, and the control doubles them
// back. The basin holds 1e6 m^3; the river brings up to 30,000 m^3 in a step. (When a step of
// another length took two levels, each change made c2 times the difference of its change and
// the last: 6e-3 of the basin's water by the end.)
TEST_F(StepChangeWater, WaterKeptChangesByWhatCrossedWhateverTheStep) {
  for (const GridKind kind : {GridKind::cartesian, GridKind::telescoping, GridKind::mesh}) {
    const std::string basin = write_basin(kind);
    for (const bool three : {false, true}) {
      SCOPED_TRACE(test::kind_name(kind) + (three ? ", three levels" : ", two levels"));
      start(basin, three);
      auto& r = run_def;
      ConsoleCapture quiet;
      double kept1 = 0.0, crossed = 0.0, worst = 0.0;
      int recalculated = 0, step_worst = 0;
      bool lengths_changed = false;
      while (r.timeend > r.timesec) {
        FLOW_TIME_ADVANCE();
        for (const int n : kRecalculated)
          if (r.ntime == n) {
            FLOW_RECALCULATE(StepFailure{});
            ++recalculated;
          }
        lengths_changed = lengths_changed || r.dtime != r.dtime1;
        FLOW_IMP();
        if (r.ntime == 1) {
          kept1 = kept_water();
        } else {
          crossed += crossed_in_step();
          const double miss = std::fabs(kept_water() - kept1 - crossed);
          if (miss > worst) {
            worst = miss;
            step_worst = static_cast<int>(r.ntime);
          }
        }
        UPDATE();
      }
      EXPECT_EQ(recalculated, 4);
      EXPECT_TRUE(lengths_changed);
      EXPECT_GT(crossed, 2e5) << "the river brought too little to show the balance";
      EXPECT_LT(worst, 1e-7 * kept1)
          << "the water kept missed what crossed by " << worst << " m^3 at step " << step_worst
          << " of a basin of " << kept1 << " m^3";
    }
  }
}

}  // namespace step_change_case
}  // namespace zor
