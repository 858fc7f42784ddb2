// A closed basin of 160 x 80 m on each grid kind (a Cartesian grid of 10 m cells, a telescoping
// grid of 20 m cells with a block cut into 10 m cells, a mesh of 10 m squares cut into
// triangles with a few quadrilaterals), with both time schemes, run for an hour at 10 s steps:
// a lake at rest over a rough bed with a dry island, a shelf that drains dry into deep water,
// and a tilted start that runs up and down a beach. Whatever the grid and the scheme, the basin
// keeps its water and its salt, summed from the model's state over every cell, wet or dry, and
// the run gives the same state bit for bit on one thread and on four.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow/basin_grids.h"
#include "flow/flow_def.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "support/plov_scalar_file.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::GridKind;

constexpr double kLength = 160.0;

// A basin: bed elevation, start level and salinity at a point (x, y) of the grid frame (m).
struct Basin {
  const char* name;
  std::function<double(double, double)> bed, level, salt;
};

// A rough bed about 1.5 m deep, from a few fixed waves, with an island 0.5 m above the datum
// around (110, 40).
double rough_bed(double x, double y) {
  if (std::hypot(x - 110.0, y - 40.0) < 16.0) return 0.5;
  return -1.5 + 0.3 * std::sin(0.21 * x + 0.7) * std::cos(0.17 * y) + 0.1 * std::sin(0.53 * x * y);
}

const Basin kBasins[] = {
    {"lake at rest", rough_bed, [](double, double) { return 0.0; },
     [](double x, double) { return x < 80.0 ? 30.0 : 10.0; }},
    // A shelf 0.3 m above the datum west of x = 60 m under 0.2 m of salt water; 2 m deep and
    // fresh east of it.
    {"draining shelf", [](double x, double) { return x < 60.0 ? 0.3 : -2.0; },
     [](double x, double) { return x < 60.0 ? 0.5 : 0.0; },
     [](double x, double) { return x < 60.0 ? 30.0 : 0.0; }},
    // 1 m deep west of x = 80 m, rising to 0.5 m above the datum at the east wall; the start
    // level tilts from 0.3 m at the west wall to -0.3 m at the east wall.
    {"beach", [](double x, double) { return x < 80.0 ? -1.0 : -1.0 + 1.5 * (x - 80.0) / 80.0; },
     [](double x, double) { return 0.3 - 0.6 * x / kLength; },
     [](double x, double) { return 30.0 - 20.0 * x / kLength; }},
};

std::string tel_file(const std::vector<test::TelCell>& cells, const Basin& b) {
  return test::telescoping_file(
      "basin", cells, [&b](double x, double y) { return -b.bed(x, y); },
      [](double v) { return std::to_string(v); });
}

std::string mesh_file(const Basin& b) {
  return test::basin_mesh_2dm(
      [&b](int i, int j) { return std::to_string(-b.bed(10.0 * i, 10.0 * j)); });
}

using Budget = test::BasinBudget;

class GridKindsWater : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
  }
  void TearDown() override {
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  // Writes the grid, start level and salinity files of the basin on the grid kind and returns
  // the grid cards.
  std::string write_basin(GridKind kind, const Basin& b) {
    std::vector<float> level, salt;
    std::string cards;
    // A telescoping grid file beside the card file would be read in place of any other grid.
    std::filesystem::remove(d + "b.tel");
    if (kind == GridKind::cartesian) {
      std::string depths;
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 16; ++i) {
          const double x = 10.0 * i + 5.0, y = 10.0 * j + 5.0;
          depths += std::to_string(-b.bed(x, y)) + " ";
          level.push_back(static_cast<float>(b.level(x, y)));
          salt.push_back(static_cast<float>(b.salt(x, y)));
        }
        depths += "\n";
      }
      test::write_file(d + "depth.txt", depths);
      ConsoleCapture con;
      EXPECT_EQ(
          grid_make_initcond_main({"--out", d + "b_grid.h5", "--ni", "16", "--nj", "8", "--dx",
                                   "10", "--dy", "10", "--depth-file", d + "depth.txt", "--force"}),
          0)
          << con.output();
      cards =
          "GRID_FILE b_grid.h5\nBATHYMETRY_DATASET b_grid.h5 \"Grid/Datasets/Depth\"\n"
          "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
    } else if (kind == GridKind::telescoping) {
      const auto cells = test::basin_tel_cells();
      for (const auto& c : cells) {
        level.push_back(static_cast<float>(b.level(c.x, c.y)));
        salt.push_back(static_cast<float>(b.salt(c.x, c.y)));
      }
      test::write_file(d + "b.tel", tel_file(cells, b));
      cards = "TELESCOPING b.tel\n";
    } else {
      for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 17; ++i) {
          level.push_back(static_cast<float>(b.level(10.0 * i, 10.0 * j)));
          salt.push_back(static_cast<float>(b.salt(10.0 * i, 10.0 * j)));
        }
      test::write_file(d + "b.2dm", mesh_file(b));
      cards = "GRID_FILE b.2dm\n";
    }
    EXPECT_EQ(initcond_write_file(d + "b_init.h5", level), "");
    test::write_scalar_datasets(d + "b_sal.h5", {{"Salinity", salt}});
    return cards;
  }

  // Runs the basin for an hour at 10 s steps on `threads` threads; the budget at the start and
  // at the end, and the final state in `state`.
  int run_basin(const std::string& grid_cards, bool three, int threads, Budget& start, Budget& end,
                std::vector<float>& state) {
    const std::string cards = grid_cards +
                              "INITIAL_CONDITION_FILE b_init.h5\n"
                              "INITIAL_CONDITION_TIME 0.0\n"
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 10 sec\n"
                              "MANNINGS_N_CONSTANT 0.025\n"
                              "CALC_SALINITY ON\n"
                              "SALINITY_IC_DATASET b_sal.h5 \"Datasets/Salinity\"\n" +
                              (three ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") + "END_PARAMETERS\n";
    test::write_file(d + "b.zrcards", cards);
    omp_set_num_threads(threads);
    return test::run_program_with(d + "b.zrcards", console, [&](FeatureTable& t) {
      t.initialise = FeatureCall{"water at the start", [&] {
                                   FLOW_INIT();
                                   start = test::basin_budget_of_state();
                                 }};
      t.flow_dealloc = FeatureCall{
          "water at the end", [&] {
            end = test::basin_budget_of_state();
            state.clear();
            for (int i = 1; i <= grid_def.ncells; ++i)
              for (const auto* a : {&flow_def.p, &flow_def.u, &flow_def.v, &sal_def.sal})
                state.push_back((*a)(i));
          }};
    });
  }

  std::string d, console;
};

TEST_F(GridKindsWater, EveryGridKindAndSchemeKeepsTheWaterAndSaltOfTheBasin) {
  for (const GridKind kind : {GridKind::cartesian, GridKind::telescoping, GridKind::mesh}) {
    for (const Basin& b : kBasins) {
      const std::string grid = write_basin(kind, b);
      for (const bool three : {false, true}) {
        const std::string what =
            test::kind_name(kind) + ", " + b.name + (three ? ", three levels" : ", two levels");
        Budget start, end, start4, end4;
        std::vector<float> state1, state4;
        ASSERT_EQ(run_basin(grid, three, 1, start, end, state1), 0) << what << console;
        // The shelf holds 60 m x 80 m x 0.2 m + 100 m x 80 m x 2 m = 16960 m^3 at the start on
        // the grids whose cells have the bed and level of their centres (a mesh takes them
        // from its nodes).
        if (kind != GridKind::mesh && std::string(b.name) == "draining shelf") {
          EXPECT_NEAR(start.water, 16960.0, 1e-3) << what;
        }
        EXPECT_NEAR(end.water / start.water, 1.0, 1e-7)
            << what << ": the basin's water went from " << start.water << " to " << end.water;
        // The salt to the rounding of its single-precision state: up to 1.1e-6 of it in the
        // hour, with either scheme. (When the salt balance took the storage terms of its rows
        // in single precision, cells holding alike water and salt rounded alike, and with
        // three levels by more than half a unit of their salinity: the Cartesian shelf, its
        // water at rest after draining, lost 3e-8 of its salt a step, 1.1e-5 in the hour.)
        EXPECT_NEAR(end.salt / start.salt, 1.0, 1e-5)
            << what << ": the basin's salt went from " << start.salt << " to " << end.salt;
        // After an hour of friction the beach is near rest: a few mm/s where the tilted start
        // moved up to 0.5 m/s. (A mesh cell beside the dry beach kept 0.3 m/s, driven by a
        // level gradient that its faces towards the dry cells fed back into itself.)
        if (std::string(b.name) == "beach") {
          EXPECT_LT(end.fastest, 0.02) << what << ": the beach is still moving";
        }
        // A flat level over any bed, dry island included, exerts no force: the lake stays at
        // rest. Its level is the datum, so every wet cell holds p = g eta = 0 exactly and no
        // rounding of the level can drive a current; 1e-6 m/s leaves room for the rounding of
        // the depths alone.
        if (std::string(b.name) == "lake at rest") {
          EXPECT_LT(end.fastest, 1e-6) << what << ": the lake at rest moves";
        }
        ASSERT_EQ(run_basin(grid, three, 4, start4, end4, state4), 0) << what << console;
        EXPECT_TRUE(state1 == state4) << what << ": four threads end in another state than one";
      }
    }
  }
}

}  // namespace
}  // namespace zor
