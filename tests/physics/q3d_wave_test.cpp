// Quasi-3D routines for the waves and the sediment on a two-cell fixture (cell 1 wet, cell 2
// dry): the surface stress of breaking waves, roller and wind; the surface current and the
// wave-weighted current passed to the waves; the sediment flux of the current deviations.
#include <gtest/gtest.h>

#include <cmath>

#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "physics/q3dprof_lib.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

class Q3dWaveCells : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    hydro_def = HydroDef{};
    fric_def = FricDef{};
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    wind_def = WindDef{};
    sed_def = SedDef{};
    q3d_def = Q3dDef{};
    hydro_def.rhow = 1025.0f;
    hydro_def.viscos = 1.0e-6f;
    const int n = 2;
    grid_def.ncells = grid_def.ncellstot = n;
    grid_def.areap.resize(n, 100.0f);
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.uv, &f.fc, &f.dux, &f.duy, &f.dvx, &f.dvy})
      a->resize(n, 0.0f);
    f.h.resize(n, 2.0f);
    f.iwet.resize(n, 1);
    f.iwet(2) = 0;
    // A current of 0.5 m/s along x with a bed stress of 1.025 Pa (u* = sqrt(0.001)).
    f.u.fill(0.5f);
    f.uv.fill(0.5f);
    auto& fr = fric_def;
    fr.taub.resize(n, 1.025f);
    fr.ustar.resize(n, 0.0316228f);
    fr.uelwc.resize(n, 0.5f);
    fr.cfrict.resize(n, 0.1f);
    fr.zrough.resize(n, 0.001f);
    auto& st = steer_def;
    for (auto* a : {&st.Whgt, &st.Wper, &st.Wlen, &st.Worbrep, &st.Wdiss, &st.Eroller, &st.wunitx,
                    &st.wunity})
      a->resize(n, 0.0f);
    auto& w = wind_def;
    for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp}) a->resize(n, 0.0f);
    auto& q = q3d_def;
    q.q3dmode = true;
    q.udsx.resize(n, 0.0f);
    q.udsy.resize(n, 0.0f);
    x.resize(n, -7.0f);
    y.resize(n, -7.0f);
  }
  Array1<float> x, y;
};

TEST_F(Q3dWaveCells, SurfaceStressOfBreakingWavesRollerAndWind) {
  // h = 4 m, H = 1.5 m, breaking 20 W/m^2, roller energy 50 J/m^2 with half the dissipation
  // through the roller (coefficient 0.1): c = sqrt(39.24) = 6.264184 m/s,
  // D = 0.5 * 9.81 * 0.1 * 50 / c + 0.5 * 20 = 13.915115 W/m^2,
  // tau = 0.5 (D / c) (0.75 / sqrt 2) / 4 = 0.1472579 Pa along (0.6, 0.8).
  run_def.runmode = 3;
  flow_def.h(1) = 4.0f;
  steer_def.Whgt(1) = 1.5f;
  steer_def.Wdiss(1) = 20.0f;
  steer_def.Eroller(1) = 50.0f;
  steer_def.wunitx(1) = 0.6f;
  steer_def.wunity(1) = 0.8f;
  roller_def.rolleffcoef = 0.5f;
  roller_def.rolldisscoef = 0.1f;
  float tsx = 9.0f, tsy = 9.0f, us = 0.0f;
  const float r = Q3D_SURFACE_STRESS(1, tsx, tsy, us);
  EXPECT_NEAR(tsx, 0.0883547, 1e-6);
  EXPECT_NEAR(tsy, 0.1178063, 1e-6);
  EXPECT_NEAR(us, 0.0119861, 1e-7);
  EXPECT_EQ(r, us);

  // Without waves the stress passed in stays and the cell's wind stress (per unit density)
  // is added.
  run_def.runmode = 2;
  wind_def.wndfldon = true;
  wind_def.tauwindx(1) = 2.0e-4f;
  wind_def.tauwindy(1) = 1.0e-4f;
  tsx = 0.3f;
  tsy = -0.1f;
  Q3D_SURFACE_STRESS(1, tsx, tsy, us);
  EXPECT_NEAR(tsx, 0.3 + 0.205, 1e-6);
  EXPECT_NEAR(tsy, -0.1 + 0.1025, 1e-6);

  // Met stations fill the same per-cell stress; it counts just as a gridded field's does.
  wind_def.wndfldon = false;
  wind_def.metstaon = true;
  tsx = 0.3f;
  tsy = -0.1f;
  Q3D_SURFACE_STRESS(1, tsx, tsy, us);
  EXPECT_NEAR(tsx, 0.3 + 0.205, 1e-6);
  EXPECT_NEAR(tsy, -0.1 + 0.1025, 1e-6);
  wind_def.metstaon = false;

  // Lagrangian frame: the drag 2 m^3/s over 100 m^2 on the wind curve (10, 0) m/s relative to
  // the current 0.5 less the wave mass flux 0.1: 1025 * 0.02 * 9.6 = 196.8 Pa.
  wind_def.windframe = 1;
  wind_def.wndcurvon = true;
  wind_def.uwcurv = 10.0f;
  wind_def.wdragimp(1) = 2.0f;
  flow_def.us(1) = 0.1f;
  tsx = tsy = 0.0f;
  Q3D_SURFACE_STRESS(1, tsx, tsy, us);
  EXPECT_NEAR(tsx, 196.8, 1e-3);
  EXPECT_NEAR(tsy, 0.0, 1e-6);
  EXPECT_NEAR(us, std::sqrt(196.8 / 1025), 1e-6);
}

TEST_F(Q3dWaveCells, SurfaceCurrentPassedToTheWaves) {
  // Waves without breaking, roller or wind: the quadratic profile of the bed stress alone.
  // nut = 0.067 u* h + 1e-4 = 0.00433745 m^2/s, B = h tau_b / (rho nut) = 0.461100 m/s, and
  // the surface current U + B/6.
  run_def.runmode = 3;
  q3d_def.iq3dsurf = 1;
  Q3D_WAVE_VELOCITY(x, y);
  EXPECT_NEAR(x(1), 0.5768500, 2e-6);
  EXPECT_NEAR(y(1), 0.0, 1e-7);
  EXPECT_NEAR(q3d_def.udsx(1), 0.0768500, 2e-6);
  // A dry cell passes no current, not the depth-averaged one.
  EXPECT_EQ(x(2), 0.0f);
  EXPECT_EQ(y(2), 0.0f);

  // Without waves, the log profile of roughness factor 0.01 (the cap) with the wind moving with
  // the current: U ln(1/0.01)/(ln(1/0.01) - 1) = 0.638690 m/s at the surface.
  run_def.runmode = 2;
  wind_def.uwcurv = 0.5f;
  q3d_def.iq3dstream = 1;
  Q3D_WAVE_VELOCITY(x, y);
  EXPECT_NEAR(x(1), 0.638690, 2e-6);
  EXPECT_NEAR(y(1), 0.0, 1e-7);
}

TEST_F(Q3dWaveCells, WaveWeightedCurrent) {
  run_def.runmode = 3;
  q3d_def.iq3dsurf = 1;
  // No wavelength: the weight is uniform and the current is the depth mean.
  Q3D_WAVE_VELOCITY_WEIGHTED(x, y);
  EXPECT_NEAR(x(1), 0.5, 1e-7);
  EXPECT_EQ(x(2), 0.0f);
  // Deep water (2 k h = 25, taken as 20): <w sigma> = 0.95, <w sigma^2> = 0.905; with A = -B/2
  // the weighted deviation is B (0.45 - (0.905 - 1/3)/2) = 0.1641667 B, B = 0.461100 m/s.
  steer_def.Wlen(1) = static_cast<float>(2 * 3.14159265 * 2.0 * 2 / 25.0);
  Q3D_WAVE_VELOCITY_WEIGHTED(x, y);
  EXPECT_NEAR(x(1), 0.5 + 0.1641667 * 0.461100, 2e-6);
  EXPECT_NEAR(y(1), 0.0, 1e-7);
}

TEST_F(Q3dWaveCells, SedimentFluxOfTheCurrentDeviations) {
  run_def.runmode = 3;
  sed_def.nsed = 2;
  sed_def.wsfall.resize(2, 0.0f);
  sed_def.wsfall(2) = 0.005f;  // b = h ws / nut = 2.305536
  sed_def.Ctk.resize(2, 2, 0.8f);
  q3d_def.q3dsedx.resize(2, 2, -1.0f);
  q3d_def.q3dsedy.resize(2, 2, -1.0f);
  Q3D_PROFILE_SED();
  // A uniform concentration (no settling) carries nothing with deviations of zero mean.
  EXPECT_NEAR(q3d_def.q3dsedx(1, 1), 0.0f, 1e-9);
  // Settling: h c_b int exp(-b s) B ((s - 1/2) - (s^2 - 1/3)/2) ds with the depth-mean
  // concentration 0.8 kg/m^3, by the midpoint rule.
  const double h = 2, nut = 0.00433745, B = 0.461100, b = h * 0.005 / nut;
  const double cb = 0.8 * b / (1 - std::exp(-b));
  double ref = 0;
  const int n = 100000;
  for (int j = 0; j < n; ++j) {
    const double s = (j + 0.5) / n;
    ref += std::exp(-b * s) * B * ((s - 0.5) - 0.5 * (s * s - 1.0 / 3));
  }
  ref *= h * cb / n;
  EXPECT_NEAR(q3d_def.q3dsedx(1, 2), ref, 1e-5 * std::fabs(ref));
  EXPECT_LT(ref, 0.0);  // more sediment low down, where the current is slower
  EXPECT_NEAR(q3d_def.q3dsedy(1, 2), 0.0f, 1e-9);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(q3d_def.q3dsedx(2, k), 0.0f);
    EXPECT_EQ(q3d_def.q3dsedy(2, k), 0.0f);
  }
}

}  // namespace
}  // namespace zor
