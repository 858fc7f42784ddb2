// Momentum assembly on the 3 x 4 Cartesian grid of 2 m x 1 m cells. Cell 5 is interior
// (column 2, row 2; area 2 m^2); its east/west faces have ds = 1 m, dn = 2 m, its north/south
// faces ds = 2 m, dn = 1 m.

#include <gtest/gtest.h>

#include "discretisation/advection_weights.h"
#include "flow/step_fixture.h"

namespace zor {
namespace {

class Momentum : public ::testing::Test {
 protected:
  void SetUp() override { test::make_step_grid(test::GridKind::cartesian); }
};

// su = (f v - dp/dx) h A + su0, sv = (-f u - dp/dy) h A + sv0, sp = sp0 - Cd U A.
TEST_F(Momentum, CoriolisSlopeAndFrictionTerms) {
  auto& f = flow_def;
  const int i = 5;
  f.fc(i) = 1.0e-4f;
  f.u(i) = 0.3f;
  f.v(i) = 0.5f;
  f.h(i) = 2.0f;
  f.dpx(i) = 9.81f * 1.0e-3f;   // surface rising 1 mm per m eastward
  f.dpy(i) = -9.81f * 0.5e-3f;  // falling 0.5 mm per m northward
  f.su0(i) = 0.1f;
  f.sv0(i) = 0.2f;
  f.sp0(i) = -1.0f;
  fric_def.cfrict(i) = 0.003f;
  fric_def.uelwc(i) = 0.8f;
  for (int pass = 1; pass <= 2; ++pass) {  // a second assembly accumulates nothing
    COEFFSOURCESINK_UV(AP_UPWIND);
    EXPECT_NEAR(f.su(i), (0.00005f - 0.00981f) * 4.0f + 0.1f, 1e-6f) << "pass " << pass;
    EXPECT_NEAR(f.sv(i), (-0.00003f + 0.004905f) * 4.0f + 0.2f, 1e-6f) << "pass " << pass;
    EXPECT_NEAR(fric_def.bfricimp(i), 0.0048f, 1e-7f);
    EXPECT_NEAR(f.sp(i), -1.0048f, 1e-6f) << "pass " << pass;
  }
}

// a = D + max(-F, 0) with D = visk hk ds/dn (upwind); visk 0.1 m^2/s, hk 2 m.
TEST_F(Momentum, FaceCoefficientsFromConductanceAndFlux) {
  auto& f = flow_def;
  f.visk.fill(0.1f);
  f.hk.fill(2.0f);
  const float F[4] = {0.3f, -0.3f, 0.0f, 0.05f};  // N, E, S, W of cell 5
  for (int k = 1; k <= 4; ++k) f.flux(5, k) = F[k - 1];
  COEFFSOURCESINK_UV(AP_UPWIND);
  EXPECT_NEAR(f.acoef(5, 1), 0.4f, 1e-6f);  // D 0.4, outflow
  EXPECT_NEAR(f.acoef(5, 2), 0.4f, 1e-6f);  // D 0.1 + inflow 0.3
  EXPECT_NEAR(f.acoef(5, 3), 0.4f, 1e-6f);  // D 0.4
  EXPECT_NEAR(f.acoef(5, 4), 0.1f, 1e-6f);  // D 0.1, outflow
  // Corner cell 1: its south and west faces lead to ghost cells and keep their conductance.
  EXPECT_NEAR(f.acoef(1, 3), 0.4f, 1e-6f);
  EXPECT_NEAR(f.acoef(1, 4), 0.1f, 1e-6f);

  // Without advection terms the cells are not coupled at all, diffusion included.
  COEFFSOURCESINK_UV(AP_ZERO);
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int k = 1; k <= grid_def.ncface(i); ++k)
      ASSERT_EQ(f.acoef(i, k), 0.0f) << "cell " << i << " face " << k;
}

struct MomentumForcingCase {
  const char* what;
  int runmode, windframe;
  bool curve, field, stations, massflux, pressure;
  float su, sv, sp;
};

// Cell 5 at rest, h = 2 m, bottom friction Cd U A = 0.003 x 0.5 x 2 = 0.003 m^3/s; wave
// mass-flux velocity (0.2, -0.1) m/s; wind drag 0.01 m^3/s with curve wind (5, -3) and field
// wind (7, 1) m/s; air-pressure gradient over density (1e-4, -2e-4) m/s^2.
TEST_F(Momentum, WindWaveAndPressureTermsBySwitches) {
  const MomentumForcingCase cases[] = {
      {"nothing switched on", 2, 0, false, false, false, false, false, 0, 0, -0.003f},
      {"Eulerian curve: stress is static", 2, 0, true, false, false, false, false, 0, 0, -0.003f},
      {"Lagrangian curve before field", 2, 1, true, true, false, false, false, 0.05f, -0.03f,
       -0.013f},
      {"Lagrangian field", 2, 1, false, true, false, false, false, 0.07f, 0.01f, -0.013f},
      {"Lagrangian met stations as a field", 2, 1, false, false, true, false, false, 0.07f, 0.01f,
       -0.013f},
      {"Lagrangian without wind", 2, 1, false, false, false, false, false, 0, 0, -0.003f},
      {"wave mass flux in a steering run", 3, 0, false, false, false, true, false, 0.0006f,
       -0.0003f, -0.003f},
      {"wave mass flux ignored in flow alone", 2, 0, false, false, false, true, false, 0, 0,
       -0.003f},
      {"air pressure over the cell area", 2, 0, false, false, false, false, true, -4.0e-4f, 8.0e-4f,
       -0.003f},
  };
  for (const auto& c : cases) {
    test::make_step_grid(test::GridKind::cartesian);
    auto& f = flow_def;
    auto& w = wind_def;
    const int i = 5;
    f.h.fill(2.0f);
    fric_def.cfrict.fill(0.003f);
    fric_def.uelwc.fill(0.5f);
    f.us.fill(0.2f);
    f.vs.fill(-0.1f);
    run_def.runmode = c.runmode;
    hydro_def.wavemassflux = c.massflux;
    w.windframe = c.windframe;
    w.wndcurvon = c.curve;
    w.wndfldon = c.field;
    w.metstaon = c.stations;
    w.presfldon = c.pressure;
    w.wdragimp.fill(0.01f);
    w.uwcurv = 5.0f;
    w.vwcurv = -3.0f;
    w.wndx.fill(7.0f);
    w.wndy.fill(1.0f);
    w.dpatmx.fill(1.0e-4f);
    w.dpatmy.fill(-2.0e-4f);
    COEFFSOURCESINK_UV(AP_UPWIND);
    EXPECT_NEAR(f.su(i), c.su, 1e-7f) << c.what;
    EXPECT_NEAR(f.sv(i), c.sv, 1e-7f) << c.what;
    EXPECT_NEAR(f.sp(i), c.sp, 1e-7f) << c.what;
  }
}

}  // namespace
}  // namespace zor
