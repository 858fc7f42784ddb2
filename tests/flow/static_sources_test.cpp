// The fixed parts of the step's momentum and storage equations: time derivatives of both time
// schemes, and which wave and wind forcing enters them.

#include <gtest/gtest.h>

#include "flow/step_fixture.h"

namespace zor {
namespace {

class StaticSources : public ::testing::Test {
 protected:
  void SetUp() override { test::make_step_grid(test::GridKind::cartesian); }
};

// Two levels: -sp0 u - su0 = h1 A (u - u1)/dt, the backward-Euler momentum change, and
// spp0 p + supp0 = -A (p - p1)/(g dt). Cell 5: A = 2 m^2, h1 = 2 m, dt = 4 s, u1 = 0.5,
// v1 = -0.25, p1 = 9.81 x 0.3.
TEST_F(StaticSources, TwoLevelsGiveBackwardEulerStorage) {
  auto& f = flow_def;
  run_def.dtime = 4.0;
  run_def.ntlev = 1;
  f.h1(5) = 2.0f;
  f.u1(5) = 0.5f;
  f.v1(5) = -0.25f;
  f.p1(5) = 9.81f * 0.3f;
  FLOW_SRCSNK_STATIC();
  EXPECT_FLOAT_EQ(f.sp0(5), -1.0f);  // -h1 A/dt = -2 x 2/4
  EXPECT_FLOAT_EQ(f.su0(5), 0.5f);   // h1 A u1/dt
  EXPECT_FLOAT_EQ(f.sv0(5), -0.25f);
  EXPECT_FLOAT_EQ(f.spp0(5), -2.0f / (9.81f * 4.0f));
  EXPECT_FLOAT_EQ(f.supp0(5), 0.3f * 2.0f / 4.0f);  // p1 A/(g dt) = eta1 A/dt
}

// Three levels with weight 1 are the second-order backward difference, exact for a velocity
// quadratic in time: u(t) = 0.2 + 0.3 t + 0.05 t^2 at t = 0, dt, 2 dt, constant depth h, gives
// -sp0 u - su0 = h A du/dt(2 dt) = h A (0.3 + 0.1 x 2 dt).
TEST_F(StaticSources, ThreeLevelsAreSecondOrderBackward) {
  auto& f = flow_def;
  const float dt = 2.0f, h = 1.5f, A = 2.0f;
  run_def.dtime = run_def.dtime1 = dt;
  run_def.ntlev = 2;
  hydro_def.ctl1 = 2.0f;
  hydro_def.ctl2 = 0.5f;
  const auto u_at = [](float t) { return 0.2f + 0.3f * t + 0.05f * t * t; };
  const int i = 7;
  f.h1(i) = f.h2(i) = h;
  f.u2(i) = u_at(0.0f);
  f.u1(i) = u_at(dt);
  f.p1(i) = 9.81f * 0.2f;
  f.p2(i) = 9.81f * 0.1f;
  FLOW_SRCSNK_STATIC();
  const float u = u_at(2.0f * dt);
  EXPECT_NEAR(-f.sp0(i) * u - f.su0(i), h * A * (0.3f + 0.1f * 2.0f * dt), 1e-5f);
  // Level rising 0.1 m per step (0.1, 0.2, 0.3 m): A d(eta)/dt = 0.1 A/dt.
  const float p = 9.81f * 0.3f;
  EXPECT_NEAR(-(f.spp0(i) * 1.5f * p + f.supp0(i)), 0.1f * A / dt, 1e-6f)
      << "storage with the present-level weight ctl = 1.5";
}

// A step half the length of the one before (dt = 1 s after 2 s): the momentum falls back to
// backward Euler, -sp0 u - su0 = h1 A (u - u1)/dt, while the storage keeps its three levels,
// supp0 = (c1 p1 - c2 p2) A/(g dt) with c1 = 2, c2 = 0.5, so that the basin's c V - c2 V1 goes
// on changing by just what crosses its faces. Cell 7: A = 2 m^2, h1 = 1.5 m, u1 = 0.4, levels
// 0.2 m (previous) and 0.1 m (two back): supp0 = (0.4 - 0.05) x 2/1 = 0.7 m^3/s.
TEST_F(StaticSources, AStepOfAnotherLengthKeepsThreeLevelsOfStorageOnly) {
  auto& f = flow_def;
  auto& r = run_def;
  r.ntime = 5;
  r.wtsch = 1.0f;
  r.dtime1 = 2.0;
  r.dtime = 1.0;
  r.ntlev = step_time_levels();
  ASSERT_EQ(r.ntlev, 2);
  ASSERT_FALSE(momentum_three_levels());
  hydro_def.ctl = 1.5f;
  hydro_def.ctl1 = 2.0f;
  hydro_def.ctl2 = 0.5f;
  const int i = 7;
  f.h1(i) = f.h2(i) = 1.5f;
  f.u1(i) = 0.4f;
  f.u2(i) = 0.1f;
  f.p1(i) = 9.81f * 0.2f;
  f.p2(i) = 9.81f * 0.1f;
  FLOW_SRCSNK_STATIC();
  EXPECT_FLOAT_EQ(f.sp0(i), -3.0f);  // -h1 A/dt
  EXPECT_FLOAT_EQ(f.su0(i), 1.2f);   // h1 A u1/dt
  EXPECT_FLOAT_EQ(f.spp0(i), -2.0f / 9.81f);
  EXPECT_NEAR(f.supp0(i), 0.7f, 1e-6f);
  // The first step has no level two back: two levels for both.
  r.ntime = 1;
  EXPECT_EQ(step_time_levels(), 1);
}

struct ForcingCase {
  const char* what;
  int runmode, windframe;
  bool curve, field, stations;
  float expect_su, expect_sv;  // added to su0, sv0 of a cell of area 2 m^2
};

// Wave force (0.01, 0.02 m^2/s^2), curve stress (0.1, 0.2), field stress (0.3, 0.4), all per
// unit area and density.
TEST_F(StaticSources, WaveAndWindForcingEnterByRunModeAndFrame) {
  const ForcingCase cases[] = {
      {"flow alone: no wave force", 2, 0, false, false, false, 0.0f, 0.0f},
      {"steering run: wave force", 3, 0, false, false, false, 0.02f, 0.04f},
      {"wave datasets: wave force", 4, 0, false, false, false, 0.02f, 0.04f},
      {"curve before fields", 2, 0, true, true, false, 0.2f, 0.4f},
      {"field stress", 2, 0, false, true, false, 0.6f, 0.8f},
      {"met stations count as a field", 2, 0, false, false, true, 0.6f, 0.8f},
      {"Lagrangian frame: no stress here", 2, 1, true, true, true, 0.0f, 0.0f},
      {"waves and curve together", 5, 0, true, false, false, 0.22f, 0.44f},
  };
  for (const auto& c : cases) {
    test::make_step_grid(test::GridKind::cartesian);
    run_def.runmode = c.runmode;
    auto& w = wind_def;
    w.windframe = c.windframe;
    w.wndcurvon = c.curve;
    w.wndfldon = c.field;
    w.metstaon = c.stations;
    w.tauxcurv = 0.1f;
    w.tauycurv = 0.2f;
    w.tauwindx.fill(0.3f);
    w.tauwindy.fill(0.4f);
    steer_def.wavestrx.fill(0.01f);
    steer_def.wavestry.fill(0.02f);
    FLOW_SRCSNK_STATIC();
    for (int i : {1, 6, 12}) {
      EXPECT_NEAR(flow_def.su0(i), c.expect_su, 1e-6f) << c.what << ", cell " << i;
      EXPECT_NEAR(flow_def.sv0(i), c.expect_sv, 1e-6f) << c.what << ", cell " << i;
    }
  }
}

}  // namespace
}  // namespace zor
