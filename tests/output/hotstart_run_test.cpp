// Whole runs started from initial-condition files: the ramp of a water-level boundary starts
// from the loaded level, and dry cells stored with the null value start with the water on the
// bed.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

class HotStartRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(1);
  }
  // Reads the card file made of `cards` in the test directory and sets up the run.
  std::string start(const std::string& cards) {
    const std::string card = dir.path().string() + "/bay.zrcards";
    test::write_file(card, cards);
    ConsoleCapture quiet;
    test::set_up_program(card);
    return quiet.output();
  }
};

// A basin of 10 x 4 cells of 100 m, 2 m deep, its west side open to a constant level of 0.3 m
// that the ramp reaches after one hour, the water in the basin already standing at 0.3 m. The
// ramp starts from the loaded level, so the water stays at rest; a ramp from the cold start's
// level 0 would draw the basin down through the open side.
TEST_F(HotStartRun, RampOfALevelBoundaryStartsFromTheLoadedLevel) {
  const std::string d = dir.path().string() + "/";
  CartGridDescription grid = test::square_cell_grid(10, 4, 100.0, 2.0f);
  ASSERT_EQ(grid_write_cart_file(d + "bay_grid.h5", grid), "");
  LevelDescription still;
  still.l0 = 0.3;
  ASSERT_EQ(initcond_write_file(d + "bay_init.h5", initcond_levels(10, 4, 100.0, 100.0, still)),
            "");
  test::write_file(d + "bay.bid", "1\n4\n1 11 21 31\n");
  std::string cards = test::grid_card_lines("bay_grid.h5");
  cards +=
      "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
      "DURATION_RUN 1.0 hrs\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 1.0 hrs\n"
      "INITIAL_CONDITION_FILE bay_init.h5\n"
      "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING bay.bid 1\n WSE_BEGIN\n"
      "  WSE_CONSTANT 0.3 m\n WSE_END\nBOUNDARY_END\n"
      "END_PARAMETERS\n";
  start(cards);
  ASSERT_EQ(bnd_def.nwsebnd, 1);
  for (int k = 1; k <= bnd_def.wsebnd(1).ncells; ++k)
    EXPECT_FLOAT_EQ(bnd_def.wsebnd(1).eta0(k), 0.3f);

  auto& r = run_def;
  ConsoleCapture quiet;
  float umax = 0.0f, dlevel = 0.0f;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    for (int i = 1; i <= grid_def.ncells; ++i) {
      umax = std::max({umax, std::fabs(flow_def.u(i)), std::fabs(flow_def.v(i))});
      dlevel = std::max(dlevel, std::fabs(flow_def.p(i) / 9.81f - 0.3f));
    }
    UPDATE();
  }
  EXPECT_EQ(quiet.output().find("ERROR"), std::string::npos);
  EXPECT_LT(umax, 1e-5f);
  EXPECT_LT(dlevel, 1e-4f);
}

// A dam break onto a dry bed in a closed basin of 10 x 3 cells of 10 m, the bed 1 m below the
// datum, the water at the datum west of x = 50 m. The east half stored with the null value
// -999 of a model output is dry ground: the run goes exactly as from a file holding the bed
// level there.
TEST_F(HotStartRun, NullLevelsStartTheSameRunAsLevelsOnTheBed) {
  const std::string d = dir.path().string() + "/";
  CartGridDescription grid = test::square_cell_grid(10, 3, 10.0, 1.0f);
  ASSERT_EQ(grid_write_cart_file(d + "dam_grid.h5", grid), "");
  std::string grid_cards = test::grid_card_lines("dam_grid.h5");

  test::FlowSnapshot on_bed;
  for (const float east : {-1.0f, kNullValue}) {
    SCOPED_TRACE(east);
    RunTest::SetUp();
    LevelDescription dam;
    dam.step = true;
    dam.xstep = 50.0;
    dam.west = 0.0;
    dam.east = east;
    ASSERT_EQ(initcond_write_file(d + "dam_init.h5", initcond_levels(10, 3, 10.0, 10.0, dam)), "");
    start(grid_cards +
          "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
          "DURATION_RUN 0.01 hrs\nHYDRO_TIMESTEP 1.8 sec\n"
          "WATER_PONDING ON\nINITIAL_CONDITION_FILE dam_init.h5\n"
          "END_PARAMETERS\n");
    EXPECT_EQ(flow_def.iwet(10), 0);
    EXPECT_EQ(test::step_quietly_to_end().find("ERROR"), std::string::npos);
    // The front has left the dam.
    EXPECT_GT(flow_def.u(6), 0.1f);
    if (east == -1.0f)
      on_bed.take();
    else
      on_bed.expect_same(1e-7);
    std::filesystem::remove(d + "dam_init.h5");
  }
}

}  // namespace
}  // namespace zor
