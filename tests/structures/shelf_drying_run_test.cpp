// A shelf that drains into a deeper basin, with and without a structure on its edge: the cells
// of the shelf dry while their faces and the structure go on taking water out of them. Whatever
// the structure, the step and the time scheme, the closed basin keeps its water and its salt,
// summed from the model's state over every cell, wet or dry, and no cell ends below its bed.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "structures/feature.h"
#include "support/run_fixture.h"
#include "support/salt_basin.h"
#include "support/test_constants.h"

namespace zor {
namespace {

using Budget = test::BasinBudget;
Budget budget_of_state(const Array1<float>& pores) { return test::basin_budget_of_state(&pores); }

// The shelf: 24 x 3 cells of 10 m (full ids 1..24 in the south row, 25..48, 49..72), closed;
// columns 1-7 a shelf with its bed 0.3 m above the datum under 0.2 m of water at 30 ppt
// (level 0.5 m), columns 8-24 2 m deep, level 0, fresh. A structure stands across column 8
// (a dike of inactive cells there with a culvert from 7 to 9). At the start the basin holds
//   water 21 x 100 m^2 x 0.2 m + 48 x 100 m^2 x 2 m + column 8's 3 x 100 m^2 x phi d
//         (d its depth: 2 m, 1 m over a weir's crest, none in a dike) = 10620 m^3 without a
//         structure,
//   salt  21 x 100 m^2 x 0.2 m x 30 ppt = 12600 ppt m^3.
class ShelfDrying : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
  }
  void TearDown() override {
    struct_report_close();
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  void make_shelf(bool dike) {
    test::make_salt_basin_24x3(
        d, "sh", [&](int i) { return dike && i == 8 ? "-999" : (i <= 7 ? "-0.3" : "2.0"); });
  }

  // Runs the shelf for an hour; `step` sees the budget after every step, `end` at the end.
  template <class Step, class End>
  int run_shelf(const std::string& extra, double dt, Step step, End end) {
    const std::string cards =
        "GRID_FILE sh_grid.h5\n"
        "BATHYMETRY_DATASET sh_grid.h5 \"Grid/Datasets/Depth\"\n"
        "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
        "INITIAL_CONDITION_FILE sh_init.h5\n"
        "INITIAL_CONDITION_TIME 0.0\n"
        "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
        "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP " +
        std::to_string(dt) +
        " sec\nMANNINGS_N_CONSTANT 0.025\n"
        "CALC_SALINITY ON\n"
        "SALINITY_IC_DATASET sh_grid.h5 \"Grid/Datasets/Salinity\"\n" +
        extra + "END_PARAMETERS\n";
    test::write_file(d + "sh.zrcards", cards);
    return test::run_program_with(d + "sh.zrcards", console, [&](FeatureTable& t) {
      t.step_output.push_back(FeatureCall{"water of the step", [&] { step(pores()); }});
      t.flow_dealloc = FeatureCall{"water at the end", [&] { end(pores()); }};
    });
  }

  // Share of each cell open to the water.
  const Array1<float>& pores() {
    if (pore_share.size() != grid_def.ncellstot) {
      pore_share = Array1<float>(grid_def.ncellstot, 1.0f);
      STRUCT_PORE_SHARE(pore_share);
    }
    return pore_share;
  }

  std::string d, console;
  Array1<float> pore_share;
};

TEST_F(ShelfDrying, BasinKeepsItsWaterAndSaltWhereTheShelfDrainsThroughEveryStructureKind) {
  struct Case {
    const char* name;
    const char* cards;
    bool dike;             // column 8 inactive
    float porosity;        // share of the structure cells open to the water
    double column8_depth;  // m of water over column 8 (its bed raised to a weir's crest)
  };
  const char* const gate = "TIDE_GATE 1  3  8 32 56  1.0 1.0 1.0  2 0.6 0.6 1.0 -2.0 ";
  const std::string gate1 = std::string(gate) + "1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const std::string flap = std::string(gate) + "1\nTIDE_GATE_OPERATION_SCHEDULE 3 0\n";
  const std::string gate2 = std::string(gate) + "2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
  const Case cases[] = {
      {"no structure", "", false, 1.0f, 2.0},
      {"discharge-formula tide gate", gate1.c_str(), false, 1.0f, 2.0},
      {"flap tide gate", flap.c_str(), false, 1.0f, 2.0},
      {"wetting tide gate", gate2.c_str(), false, 1.0f, 2.0},
      {"discharge-formula weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.6 0.6 -1.0 1\n", false,
       1.0f, 1.0},
      {"wetting weir", "WEIR 1  3  8 32 56  1.0 1.0 1.0  2 1 0.03 0.03 -1.0 2\n", false, 1.0f, 1.0},
      {"culvert",
       "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
       " LENGTH 10\n INVERT_ELEVATIONS 0.3 0.3\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n",
       true, 1.0f, 0.0},
      {"rubble mound", "RUBBLE_MOUND 1  3  8 32 56  0.5 0.4 1\n", false, 0.4f, 2.0},
  };
  const char* const schemes[] = {"", "TEMPORAL_SCHEME THREE-LEVEL\n"};
  const double steps[] = {10.0, 60.0, 120.0};
  for (const auto& c : cases) {
    make_shelf(c.dike);
    const double column8 = 3 * 100.0 * c.column8_depth * c.porosity;
    const double water0 = 21 * 100.0 * 0.2 + 48 * 100.0 * 2.0 + column8;
    const double salt0 = 21 * 100.0 * 0.2 * 30.0;
    for (const char* scheme : schemes) {
      for (const double dt : steps) {
        const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s" +
                                 (scheme[0] != '\0' ? ", three levels" : "");
        double before = water0, worst_step = 0.0;
        Budget last;
        const int status = run_shelf(
            std::string(scheme) + c.cards, dt,
            [&](const Array1<float>& pores) {
              const Budget b = budget_of_state(pores);
              worst_step = std::max(worst_step, std::fabs(b.water - before) / water0);
              before = b.water;
            },
            [&](const Array1<float>& pores) { last = budget_of_state(pores); });
        ASSERT_EQ(status, 0) << what << console;
        // Two levels keep the water to the rounding of the single-precision levels in every
        // step, and the salt with it: over the hour up to 1.2e-7 of the basin (the weir's
        // shelf at 60 s, a cell emptied to its bed set on it where the rounding of its new
        // level left it below). Three levels carry each cell's rounding on in the memory of
        // their time derivative: up to 1.5e-7 of the basin's water in the hour here (the same
        // weir), and 6.5e-6 of its salt. (Before every three-level level followed the fluxes,
        // the levels kept within rounding of their solve lost 2.3e-6 of the water, and 3.8e-5
        // of the salt.)
        const bool three = scheme[0] != '\0';
        EXPECT_NEAR(last.water / water0, 1.0, three ? 3e-7 : 2e-7)
            << what << ": the basin's water went from " << water0 << " to " << last.water;
        EXPECT_LT(worst_step, 1e-8) << what << ": a step changed the basin's water";
        EXPECT_NEAR(last.salt / salt0, 1.0, 1e-5)
            << what << ": the basin's salt went from " << salt0 << " to " << last.salt;
        EXPECT_GE(last.least_depth, -1e-6) << what << ": a cell ends below its bed";
      }
    }
  }
}

// Steps accepted short of convergence: at most six outer iterations and residual maxima of 1, so
// that no step is recalculated and every step ends where its iterations stopped, with whatever
// continuity residual it had. The levels follow from the fluxes each step applied, so the basin
// keeps its water in every step all the same. (Before, the levels were the last iterate's: the
// culvert basin at 120 s steps changed its water by up to 2.6e-5 in a step.)
TEST_F(ShelfDrying, StepsAcceptedShortOfConvergenceKeepTheWater) {
  const std::string culvert =
      "CULVERT_BEGIN\n NUMBER_CULVERTS 1\n CELLS 7 9\n TYPE BOX\n WIDTH 1\n HEIGHT 1\n"
      " LENGTH 10\n INVERT_ELEVATIONS 0.3 0.3\n OUTFLOW_ANGLES 0 180\nCULVERT_END\n";
  const std::string loose =
      "HYDRO_MAX_ITERATIONS 6\nPRESSURE_MAX_RESIDUAL 1.0\nVELOCITY_MAX_RESIDUAL 1.0\n";
  struct Case {
    const char* name;
    std::string cards;
    bool dike;
    double water0;
  };
  const Case cases[] = {{"no structure", loose, false, 10620.0},
                        {"culvert", loose + culvert, true, 10020.0}};
  for (const auto& c : cases) {
    make_shelf(c.dike);
    for (const double dt : {30.0, 120.0}) {
      const std::string what = std::string(c.name) + " at " + std::to_string(dt) + " s";
      double before = c.water0, worst_step = 0.0;
      Budget last;
      const int status = run_shelf(
          c.cards, dt,
          [&](const Array1<float>& pores) {
            const Budget b = budget_of_state(pores);
            worst_step = std::max(worst_step, std::fabs(b.water - before) / c.water0);
            before = b.water;
          },
          [&](const Array1<float>& pores) { last = budget_of_state(pores); });
      ASSERT_EQ(status, 0) << what << console;
      // A level whose balance closes within the rounding of its single-precision terms keeps
      // its solved value: that rounding shows as up to 1.4e-8 of the basin in a step here.
      EXPECT_LT(worst_step, 2e-8) << what << ": a step changed the basin's water";
      EXPECT_NEAR(last.water / c.water0, 1.0, 1e-7) << what;
      EXPECT_GE(last.least_depth, -1e-6) << what << ": a cell ends below its bed";
    }
  }
}

}  // namespace
}  // namespace zor
