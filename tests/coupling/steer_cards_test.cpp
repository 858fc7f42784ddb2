#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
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
    EXPECT_EQ(steer_def.extrapflow, c.flow) << c.line;
    EXPECT_EQ(steer_def.extrapwave, c.wave) << c.line;
    EXPECT_EQ(steer_def.iextrapflow, c.iflow) << c.line;
    EXPECT_EQ(steer_def.iextrapwave, c.iwave) << c.line;
    card_file_close();
  }
}

}  // namespace
}  // namespace zor
