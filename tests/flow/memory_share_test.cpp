// The share of the three-level memory a step takes and what it carries on: a step shorter than
// the span the memory stands for takes dt / span of it, p2 = p1 - r (p1 - pm), and the shift
// leaves p2 = p1 - (1 - r)(p1 - pm) with the span dt + (1 - r) span; a step as long as the span
// or longer takes the whole memory (p2 = pm, bit for bit) and sets the span to its length.
#include <gtest/gtest.h>

#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Leaves no memory behind for the tests after.
struct ForgetMemory {
  ~ForgetMemory() {
    hydro_def.tlspan = 0.0;
    hydro_def.tlshare = 1.0f;
  }
};

// The 3 x 4 grid with levels p1 = 10, 20, ... and the level two back the last step left,
// pm = p1 - 4 (level units), three levels with w = 1 (c2 = 0.5).
void set_levels() {
  test::make_step_grid(test::GridKind::cartesian);
  auto& f = flow_def;
  const int n = grid_def.ncellstot;
  f.pmem.resize(n, 0.0f);
  f.pstep.resize(n, 0.0f);
  for (int i = 1; i <= n; ++i) {
    f.p1(i) = 10.0f * static_cast<float>(i);
    f.p2(i) = f.p1(i) - 4.0f;
    f.p(i) = f.p1(i) + 2.0f;
  }
  sed_def.sedtrans = false;
  auto& r = run_def;
  r.wtsch = 1.0f;
  r.ntlev = 2;
  hydro_def.ctl = 1.5f;
  hydro_def.ctl1 = 2.0f;
  hydro_def.ctl2 = 0.5f;
}

TEST(MemoryShare, AStepTakesItsShareOfTheSpanAndTheShiftCarriesTheRest) {
  const ForgetMemory forget;
  struct Case {
    const char* name;
    double span, dt;
    float share;        // r, worked by hand: min(1, dt / span)
    float step_back;    // the step's p2 - p1: -r * 4
    float left_back;    // the shift's p2 - p1 (old p1): -(1 - r) * 4
    double span_after;  // dt + (1 - r) span
  };
  const Case cases[] = {
      {"half the span", 300.0, 150.0, 0.5f, -2.0f, -2.0f, 300.0},
      {"a quarter of the span", 300.0, 75.0, 0.25f, -1.0f, -3.0f, 300.0},
      {"the span itself", 300.0, 300.0, 1.0f, -4.0f, 0.0f, 300.0},
      {"twice the span", 150.0, 300.0, 1.0f, -4.0f, 0.0f, 300.0},
      {"no memory yet (first step over)", 0.0, 60.0, 1.0f, -4.0f, 0.0f, 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_levels();
    hydro_def.tlspan = c.span;
    run_def.dtime = c.dt;
    set_step_share(true);
    EXPECT_FLOAT_EQ(hydro_def.tlshare, c.share);
    const auto& f = flow_def;
    const int n = grid_def.ncellstot;
    for (int i = 1; i <= n; ++i) {
      EXPECT_FLOAT_EQ(f.pmem(i), f.p1(i) - 4.0f) << i;
      EXPECT_NEAR(f.p2(i) - f.p1(i), c.step_back, 1e-5f) << i;
      if (c.share == 1.0f) {
        EXPECT_EQ(f.p2(i), f.pmem(i)) << i;
      }
    }
    std::vector<float> old_p1(f.p1.begin(), f.p1.end());
    FLOW_LEVEL_SHIFT();
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(f.p2(i) - old_p1[static_cast<std::size_t>(i - 1)], c.left_back, 1e-5f) << i;
      EXPECT_EQ(f.p1(i), old_p1[static_cast<std::size_t>(i - 1)] + 2.0f) << i;
    }
    EXPECT_DOUBLE_EQ(hydro_def.tlspan, c.span_after);
  }
}

// A repeated step (the divergence recovery halves it) starts again from the memory the last
// step left, not from the share the failed attempt took.
TEST(MemoryShare, ARepeatedStepTakesItsShareFromTheMemoryTheLastStepLeft) {
  const ForgetMemory forget;
  set_levels();
  hydro_def.tlspan = 300.0;
  run_def.dtime = 150.0;
  set_step_share(true);
  run_def.dtime = 75.0;
  set_step_share(false);
  EXPECT_FLOAT_EQ(hydro_def.tlshare, 0.25f);
  for (int i = 1; i <= grid_def.ncellstot; ++i)
    EXPECT_NEAR(flow_def.p2(i) - flow_def.p1(i), -1.0f, 1e-5f) << i;
}

}  // namespace
}  // namespace zor
