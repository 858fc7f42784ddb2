#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "grid/grid_def.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The extrapolation distances switch extrapolation on only with a value; a card without one
// warns and leaves both the distance and the "not given" switch as they were.
TEST(SteerCards, ExtrapolationDistanceNeedsAValue) {
  const struct {
    const char* line;
    float flow, wave;
    int iflow, iwave;
  } cases[] = {
      {"FLOW_EXTRAPOLATION_DISTANCE 250", 250.0f, 0.0f, 1, 2},
      {"WAVE_EXTRAPOLATION_DISTANCE 0.5 km", 0.0f, 500.0f, 2, 1},
      {"FLOW_EXTRAPOLATION_DISTANCE", 0.0f, 0.0f, 2, 2},
      {"WAVE_EXTRAPOLATION_DISTANCE ! none", 0.0f, 0.0f, 2, 2},
  };
  for (const auto& c : cases) {
    steer_def = SteerDef{};
    card_file_set_text("case.zrcards", std::string(c.line) + "\n");
    std::string line;
    card_next_line(line);
    ConsoleCapture cap;
    STEER_CARDS(line.substr(0, line.find(' ')));
    EXPECT_EQ(steer_def.flowextrapdist, c.flow) << c.line;
    EXPECT_EQ(steer_def.waveextrapdist, c.wave) << c.line;
    EXPECT_EQ(steer_def.iflowextrap, c.iflow) << c.line;
    EXPECT_EQ(steer_def.iwavextrap, c.iwave) << c.line;
    card_file_close();
  }
}

// A run with waves reads the wave fields from its first step on: the steering start of a wave
// run (modes 3 and 4) sizes every one of them to all cells (ghost cells too), holding no waves;
// a flow-only run leaves them unallocated, and a constant-wave run (mode 5) keeps the fields
// the sediment set-up filled.
TEST(SteeringStart, WaveRunStartsWithZeroWaveFields) {
  const int saved_cells = grid_def.ncellstot, saved_mode = run_def.runmode;
  grid_def.ncellstot = 7;
  for (int mode : {2, 3, 4, 5}) {
    steer_def = SteerDef{};
    run_def.runmode = mode;
    if (mode == 5) steer_def.Whgt.resize(7, 1.5f);
    STEERING_START();
    auto& w = steer_def;
    if (mode == 5) {
      for (int i = 1; i <= 7; ++i) EXPECT_EQ(w.Whgt(i), 1.5f);
      EXPECT_TRUE(w.Wper.empty());
      continue;
    }
    for (auto* a : {&w.Whgt, &w.Wper, &w.Wlen, &w.wavestrx, &w.wavestry, &w.Worb, &w.Worbrep,
                    &w.Wdiss, &w.Wbrk, &w.Wang, &w.wunitx, &w.wunity}) {
      ASSERT_EQ(a->size(), mode >= 3 ? 7 : 0) << "run mode " << mode;
      for (int i = 1; i <= a->size(); ++i) EXPECT_EQ((*a)(i), 0.0f);
    }
  }
  steer_def = SteerDef{};
  grid_def.ncellstot = saved_cells;
  run_def.runmode = saved_mode;
}

}  // namespace
}  // namespace zor
