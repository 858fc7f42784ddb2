// Bottom-friction terms of the momentum assembly on the 3 x 4 Cartesian grid of 2 m x 1 m
// cells (cell 5 interior, area 2 m^2): linear friction, the bed-slope factor and the streaming
// of the wave bottom boundary layer.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/advection_weights.h"
#include "flow/step_fixture.h"

namespace zor {
namespace {

class MomentumFriction : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_step_grid(test::GridKind::cartesian);
    const int nt = grid_def.ncellstot;
    auto& s = steer_def;
    for (auto* a : {&s.Worbrep, &s.Wper, &s.Wlen, &s.wunitx, &s.wunity}) a->resize(nt, 0.0f);
    fric_def.zrough.resize(nt, 1.0e-4f);
    fric_def.bedslopefac.resize(nt, 1.0f);
    flow_def.h.fill(2.0f);
    fric_def.cfrict.fill(0.003f);
    fric_def.uelwc.fill(0.5f);
  }
};

TEST_F(MomentumFriction, LinearFrictionIsCoefficientTimesDepthFromRest) {
  // r = 0.001 1/s over 2 m on 2 m^2: r h A = 0.004 m^3/s whatever Cd and the velocity scale.
  fric_def.ifric = 4;
  fric_def.fricval = 0.001f;
  fric_def.uelwc.fill(0.0f);
  fric_def.cfrict.fill(1.0e6f);
  COEFFSOURCESINK_UV(AP_UPWIND);
  EXPECT_NEAR(fric_def.bfricimp(5), 0.004f, 1e-8f);
  EXPECT_NEAR(flow_def.sp(5), -0.004f, 1e-8f);
}

TEST_F(MomentumFriction, BedSlopeFactorScalesTheFrictionTerm) {
  // Cd U A = 0.003 x 0.5 x 2 = 0.003 m^3/s, times sqrt(1 + 0.75^2) = 1.25 on the slope.
  fric_def.bedslopefac(5) = 1.25f;
  COEFFSOURCESINK_UV(AP_UPWIND);
  EXPECT_NEAR(flow_def.sp(5), -0.003f, 1e-8f);  // the switch is off
  fric_def.bedslopefric = true;
  COEFFSOURCESINK_UV(AP_UPWIND);
  EXPECT_NEAR(fric_def.bfricimp(5), 0.00375f, 1e-8f);
  EXPECT_NEAR(flow_def.sp(5), -0.00375f, 1e-8f);
  EXPECT_NEAR(flow_def.sp(6), -0.003f, 1e-8f);  // a flat cell
}

TEST_F(MomentumFriction, StreamingPushesAlongTheWaves) {
  // Uw 1 m/s, T 10 s, L 100 m: tau_s / rho = 0.0637 3.6147 (1.25e-5 / (Uw T))^0.52 Uw^3 T / L
  // = 1.96e-5 m^2/s^2, over 2 m^2 along the wave direction (0.6, 0.8).
  auto& s = steer_def;
  s.Worbrep.fill(1.0f);
  s.Wper.fill(10.0f);
  s.Wlen.fill(100.0f);
  s.wunitx.fill(0.6f);
  s.wunity.fill(0.8f);
  const double d = 0.0637 * 3.6147 * std::pow(1.25e-6, 0.52) * 0.1 * 2.0;
  struct Case {
    const char* what;
    int runmode;
    bool massflux, streaming;
    double factor;
  };
  const Case cases[] = {
      {"steering run with mass flux and streaming", 3, true, true, 1.0},
      {"streaming needs the wave mass flux", 3, false, true, 0.0},
      {"flow alone has no waves", 2, true, true, 0.0},
      {"streaming switched off", 4, true, false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_def.runmode = c.runmode;
    hydro_def.wavemassflux = c.massflux;
    fric_def.bblstream = c.streaming;
    COEFFSOURCESINK_UV(AP_UPWIND);
    EXPECT_NEAR(flow_def.su(5), 0.6 * d * c.factor, 1e-10);
    EXPECT_NEAR(flow_def.sv(5), 0.8 * d * c.factor, 1e-10);
  }
  // A cell without waves gets no streaming term.
  s.Wper(5) = 0.0f;
  run_def.runmode = 3;
  hydro_def.wavemassflux = true;
  fric_def.bblstream = true;
  COEFFSOURCESINK_UV(AP_UPWIND);
  EXPECT_EQ(flow_def.su(5), 0.0f);
}

}  // namespace
}  // namespace zor
