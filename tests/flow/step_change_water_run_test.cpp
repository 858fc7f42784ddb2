// A river fills a closed basin while the step changes: halved by a recalculation of the step
// and doubled back by the time-step control. Whatever the step's length, the basin's water,
// summed from the model's state, changes by exactly what crossed its boundary, with either
// time scheme and on every grid kind.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <map>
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
  void start(const std::string& basin, bool three, bool ramped = true) {
    const std::string cards = basin +
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN 2.0 hrs\nHYDRO_TIMESTEP 300 sec\n" +
                              (ramped ? "DURATION_RAMP 2.0 hrs\n" : "") +
                              "MANNINGS_N_CONSTANT 0.025\n" +
                              (three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") + "END_PARAMETERS\n";
    test::write_file(d + "b.zrcards", cards);
    ConsoleCapture quiet;
    test::set_up_program(d + "b.zrcards");
  }

  // The water the time scheme keeps in the basin after a step, from the model's state:
  //   Q = sum A (V + M),  M = c2 (V - V1) + c2 (V2 - Vm),
  // V = p/g - zb over each cell, V1 the same at the level before, V2 at the step's own level
  // two back and Vm at the one the last step left (two levels: c2 = 0, Q the water itself).
  // M is the memory the step carries on: its own change and what it left of the last one,
  // (1 - r) c2 (V1 - Vm) with p2 = p1 - r (p1 - pm); a step that takes all of it (r = 1, p2 = pm)
  // leaves Q = sum A (c V - c2 V1). Each step's continuity
  //   c V - c1 V1 + c2 V2 = dt (In - Out),   c1 = c + c2,
  // summed over the basin, where what leaves one cell enters its neighbour, makes Q change by
  // just what crossed the boundary.
  static double kept_water() {
    const auto& g = grid_def;
    const auto& f = flow_def;
    const bool three = run_def.wtsch > 1.0e-4f;
    const double c2 = three ? hydro_def.ctl2 : 0.0;
    double q = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      const double v = f.p(i) / test::kG - g.zb(i), v1 = f.p1(i) / test::kG - g.zb(i);
      const double carried =
          three && run_def.ntlev == 2 ? (static_cast<double>(f.p2(i)) - f.pmem(i)) / test::kG : 0.0;
      q += g.areap(i) * (v + c2 * (v - v1) + c2 * carried);
    }
    return q;
  }

  // Runs the basin to its end, recalculating the steps listed at half their length; returns
  // the water level of every cell (m) at every whole 300 s the run's steps end at.
  std::map<long, std::vector<double>> levels_every_300s(const std::vector<int>& recalculated) {
    auto& r = run_def;
    ConsoleCapture quiet;
    std::map<long, std::vector<double>> levels;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      for (const int n : recalculated)
        if (r.ntime == n) FLOW_RECALCULATE(StepFailure{});
      FLOW_IMP();
      const double t = r.timesec;
      if (std::fabs(t - 300.0 * std::round(t / 300.0)) < 1e-6) {
        auto& eta = levels[std::lround(t)];
        for (int i = 1; i <= grid_def.ncells; ++i) eta.push_back(flow_def.p(i) / test::kG);
      }
      UPDATE();
    }
    return levels;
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

// Three levels through halved steps follow the same water as through equal ones: the river,
// held at 100 m^3/s (no ramp, so that every step's inflow is the same whatever its length),
// raises the basin by 1.44 m in the two hours, 0.06 m in a step of 300 s. The run whose steps
// 4, 5, 11 and 17 are recalculated at half (and then a quarter) of their length keeps the
// basin's mean level within 1e-5 m of the run at 300 s at every whole 300 s (a steady rise
// gains dt V' in any step); each cell within 1e-3 m, what the seiche the river's sudden start
// sets up makes of other steps. (With the whole memory of the last change taken by every step,
// a half step moved the level 4/3 of what its fluxes carried and a quarter step 5/3: the mean
// level went 0.021 m from the equal steps'.)
TEST_F(StepChangeWater, ThreeLevelsThroughHalvedStepsFollowEqualSteps) {
  for (const GridKind kind : {GridKind::cartesian, GridKind::mesh}) {
    SCOPED_TRACE(test::kind_name(kind));
    const std::string basin = write_basin(kind);
    start(basin, true, false);
    const auto equal = levels_every_300s({});
    start(basin, true, false);
    const auto halved =
        levels_every_300s(std::vector<int>(std::begin(kRecalculated), std::end(kRecalculated)));
    ASSERT_EQ(equal.size(), 24u);
    // The largest difference of the basin's mean level and of any cell's level, and when.
    double worst_mean = 0.0, worst_cell = 0.0, rise = 0.0;
    long at = 0;
    for (const auto& [t, eta] : halved) {
      ASSERT_EQ(equal.count(t), 1u) << t;
      const auto& same = equal.at(t);
      ASSERT_EQ(same.size(), eta.size());
      double mean_diff = 0.0;
      for (std::size_t i = 0; i < eta.size(); ++i) {
        mean_diff += (eta[i] - same[i]) / static_cast<double>(eta.size());
        worst_cell = std::max(worst_cell, std::fabs(same[i] - eta[i]));
        rise = std::max(rise, same[i]);
      }
      if (std::fabs(mean_diff) > worst_mean) {
        worst_mean = std::fabs(mean_diff);
        at = t;
      }
    }
    EXPECT_GE(halved.size(), 20u) << "too few times the two runs share";
    EXPECT_GT(rise, 1.0) << "the river raised the basin too little to show the steps";
    EXPECT_LT(worst_mean, 1e-5) << "the mean level of halved steps went " << worst_mean
                                << " m from equal ones' at " << at << " s";
    EXPECT_LT(worst_cell, 1e-3) << "a cell's level went " << worst_cell << " m from equal steps'";
  }
}

}  // namespace step_change_case
}  // namespace zor
