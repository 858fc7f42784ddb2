// Quasi-3D dispersion coefficients and profiles of single cells: which profile a cell gets,
// and what reaches it from the bed stress, the wind, the waves and the Coriolis force.
#include <gtest/gtest.h>

#include <cmath>

#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

// Three computational cells and one ghost, every field the profiles read sized and zero.
class Q3dProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 2;
    grid_def = GridDef{};
    grid_def.ncells = 3;
    grid_def.ncellstot = 4;
    hydro_def = HydroDef{};
    hydro_def.rhow = 1000.0f;
    hydro_def.viscos = 1.0e-6f;
    flow_def = FlowDef{};
    fric_def = FricDef{};
    wind_def = WindDef{};
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    Q3D_DEFAULTS();
    q3d_def.q3dmode = true;
    const int n = 4;
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.h, &f.uv, &f.us, &f.vs, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.fc})
      a->resize(n, 0.0f);
    f.h.fill(2.0f);
    f.iwet.resize(n, 1);
    auto& fr = fric_def;
    for (auto* a : {&fr.cfrict, &fr.uelwc, &fr.taub, &fr.zrough, &fr.ustar}) a->resize(n, 0.0f);
    fr.cfrict.fill(0.0025f);
    auto& w = wind_def;
    for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp}) a->resize(n, 0.0f);
    grid_def.areap.resize(n, 2.0f);
    auto& st = steer_def;
    for (auto* a : {&st.Whgt, &st.Wper, &st.Wlen, &st.Worbrep, &st.Wdiss, &st.wunitx, &st.wunity,
                    &st.Eroller})
      a->resize(n, 0.0f);
  }
  void TearDown() override { q3d_def = Q3dDef{}; }
  void init() { Q3D_INIT(); }
};

// Without current, wind and Coriolis force there is no profile; a cell that falls dry loses
// its coefficients; without a streamwise profile nothing is dispersed.
TEST_F(Q3dProfile, NoCurrentDryCellAndNoProfileGiveZero) {
  init();
  auto& q = q3d_def;
  q.f3dxx.fill(7.0f);
  q.f3dxy.fill(7.0f);
  q.f3dyy.fill(7.0f);
  flow_def.u(2) = 0.4f;
  flow_def.uv(2) = 0.4f;
  flow_def.iwet(3) = 0;
  Q3D_PROFILE_COEF();
  EXPECT_EQ(q.f3dxx(1), 0.0f);
  EXPECT_EQ(q.f3dxy(1), 0.0f);
  EXPECT_EQ(q.f3dyy(1), 0.0f);
  EXPECT_GT(q.f3dxx(2), 0.0f);  // a current has a sheared profile
  EXPECT_EQ(q.f3dxx(3), 0.0f);
  EXPECT_EQ(q.f3dyy(3), 0.0f);
  q.iq3dstream = 0;
  Q3D_PROFILE_COEF();
  EXPECT_EQ(q.f3dxx(2), 0.0f);
}

// At rest with a Coriolis parameter there is no current to turn: no secondary flow and no
// dispersion (a secondary flow of 0.5 f h g once stood in still water, along the diagonal the
// signs of two zero components gave it).
TEST_F(Q3dProfile, CoriolisGivesStillWaterNoSecondaryFlow) {
  q3d_def.iq3dtrans = 1;
  init();
  flow_def.fc.fill(1.0e-4f);
  Q3D_PROFILE_COEF();
  const auto& q = q3d_def;
  EXPECT_EQ(q.f3dxx(1), 0.0f);
  EXPECT_EQ(q.f3dyy(1), 0.0f);
  EXPECT_EQ(q.f3dxy(1), 0.0f);
}

// Wave run, constant viscosity, no breaking, roller or wind: the profile is driven by the bed
// stress alone. nut = 0.067 u* h + 1e-4 with the bed friction velocity u*; a = h / (rho nut),
// Bx = a taub, Ax = -Bx / 2: xx = h Bx^2 / 45, surface deviation Bx / 6, and the interaction
// with the wave mass flux takes 2 f h us Bx / 6 off xx.
TEST_F(Q3dProfile, WaveRunBedStressAloneWithInteraction) {
  run_def.runmode = 3;
  auto& q = q3d_def;
  q.iq3dsurf = 1;
  q.q3dwavcur = true;
  init();
  auto& f = flow_def;
  f.u(1) = 0.5f;
  f.us(1) = 0.1f;  // relative current 0.4 m/s along x
  fric_def.taub(1) = 0.8f;
  fric_def.ustar(1) = std::sqrt(0.8f / 1000.0f);
  Q3D_PROFILE_COEF();
  const double nut = 0.067 * std::sqrt(0.8 / 1000.0) * 2.0 + 1.0e-4;
  const double bx = 2.0 / (1000.0 * nut) * 0.8;
  EXPECT_NEAR(q.udsx(1), bx / 6.0, 1e-5 * bx);
  EXPECT_NEAR(q.udsy(1), 0.0, 1e-7);
  const double xx = 2.0 * bx * bx / 45.0 - 2.0 * 0.5 * 2.0 * 0.1 * bx / 6.0;
  EXPECT_NEAR(q.f3dxx(1), xx, 1e-4 * std::abs(xx));
  EXPECT_NEAR(q.f3dxy(1), 0.0, 1e-7);
  EXPECT_NEAR(q.f3dyy(1), 0.0, 1e-7);
  // Without the mass flux the interaction adds nothing, the deviation is still there.
  f.us(1) = 0.0f;
  f.u(1) = 0.4f;
  Q3D_PROFILE_COEF();
  EXPECT_NEAR(q.f3dxx(1), 2.0 * bx * bx / 45.0, 1e-4 * 2.0 * bx * bx / 45.0);
  EXPECT_NEAR(q.udsx(1), bx / 6.0, 1e-5 * bx);
}

// Wind stress (held per unit water density) drives the surface: tau_s = rho tauwind. With no
// bed stress Ax = a tau_s / 2, Bx = 0 and the surface deviation is 2/3 Ax = a tau_s / 3, with
// nut = 0.067 sqrt(tau_s / rho) h + 1e-4. The Lagrangian frame gives the same from the drag on
// the wind relative to the current.
TEST_F(Q3dProfile, WindDrivenSurfaceLayerInAWaveRun) {
  run_def.runmode = 3;
  auto& q = q3d_def;
  q.iq3dsurf = 1;
  q.q3dwavcur = true;
  init();
  auto& w = wind_def;
  w.wndfldon = true;
  w.tauwindy.fill(4.0e-4f);
  const double nut = 0.067 * std::sqrt(4.0e-4) * 2.0 + 1.0e-4;
  const double udsy = 2.0 / (1000.0 * nut) * 0.4 / 3.0;
  Q3D_PROFILE_COEF();
  EXPECT_NEAR(q.udsy(1), udsy, 1e-5 * udsy);
  EXPECT_NEAR(q.udsx(1), 0.0, 1e-7);
  w.windframe = 1;
  w.wndy.fill(10.0f);
  w.wdragimp.fill(4.0e-4f * 2.0f / 10.0f);  // drag times the cell area of 2 m^2
  q.udsy.fill(0.0f);
  Q3D_PROFILE_COEF();
  EXPECT_NEAR(q.udsy(1), udsy, 1e-5 * udsy);
}

// Breaking waves: D = (1 - eps) Wdiss + eps 9.81 beta Eroller / c, c = sqrt(9.81 h),
// tau_w = 0.5 (D / c) (H / 2 / sqrt 2) / h along the waves.
TEST_F(Q3dProfile, BreakingAndRollerSurfaceStress) {
  run_def.runmode = 3;
  auto& q = q3d_def;
  q.iq3dsurf = 1;
  q.q3dwavcur = true;
  init();
  auto& st = steer_def;
  roller_def.rolleffcoef = 0.4f;
  roller_def.rolldisscoef = 0.1f;
  st.Wdiss(1) = 50.0f;
  st.Eroller(1) = 200.0f;
  st.Whgt(1) = 1.0f;
  st.wunitx(1) = 0.6f;
  st.wunity(1) = -0.8f;
  Q3D_PROFILE_COEF();
  const double c = std::sqrt(9.81 * 2.0);
  const double d = 0.6 * 50.0 + 0.4 * 9.81 * 0.1 * 200.0 / c;
  const double tw = 0.5 * (d / c) * (0.5 / std::sqrt(2.0)) / 2.0;
  const double nut = 0.067 * std::sqrt(tw / 1000.0) * 2.0 + 1.0e-4;
  const double dev = 2.0 / (1000.0 * nut) * tw / 3.0;
  EXPECT_NEAR(q.udsx(1), 0.6 * dev, 1e-4 * dev);
  EXPECT_NEAR(q.udsy(1), -0.8 * dev, 1e-4 * dev);
}

// Station profiles: the kind and the quantities that shaped the profile, never stale values.
TEST_F(Q3dProfile, StationKindsAndLevels) {
  run_def.runmode = 3;
  auto& q = q3d_def;
  q.iq3dsurf = 1;
  init();
  auto& f = flow_def;
  f.u(1) = 0.3f;
  f.uv(1) = 0.3f;
  fric_def.uelwc(1) = 0.3f;
  fric_def.taub(1) = 0.5f;
  fric_def.ustar(1) = std::sqrt(0.5f / 1000.0f);
  const int n = 3;
  Array1<float> levels(n), params(12), u(n), v(n);
  for (int k = 1; k <= n; ++k) levels(k) = 0.25f * k;
  int kind = -1;
  // Weak breaking: the current profile (log law), not the surf-zone one.
  steer_def.Wdiss(1) = 0.0005f;
  Q3D_PROFILE_STATION(1, n, levels, kind, params, u, v);
  EXPECT_EQ(kind, 1);
  EXPECT_FLOAT_EQ(params(1), 0.3f);
  EXPECT_FLOAT_EQ(params(5), -0.3f);  // relative wind
  EXPECT_EQ(params(10), 0.0f);
  EXPECT_LT(u(1), u(3));  // faster towards the surface
  // Strong breaking: the quadratic profile U + Ax (s^2 - 1/3) + Bx (s - 1/2), Ax = -Bx / 2.
  steer_def.Wdiss(1) = 0.01f;
  Q3D_PROFILE_STATION(1, n, levels, kind, params, u, v);
  EXPECT_EQ(kind, 3);
  const double nut = 0.067 * std::sqrt(0.5 / 1000.0) * 2.0 + 1.0e-4;
  const double bx = 2.0 / (1000.0 * nut) * 0.5;
  for (int k = 1; k <= n; ++k) {
    const double s = 0.25 * k;
    EXPECT_NEAR(u(k), 0.3 - 0.5 * bx * (s * s - 1.0 / 3.0) + bx * (s - 0.5), 1e-5);
    EXPECT_EQ(v(k), 0.0f);
  }
  EXPECT_NEAR(params(10), nut, 1e-6 * nut);
  EXPECT_NEAR(params(11), nut, 1e-6 * nut);
  EXPECT_EQ(params(12), 0.0f);
  // A dry cell and a run without a streamwise profile report zeros, not the last profile.
  f.iwet(1) = 0;
  Q3D_PROFILE_STATION(1, n, levels, kind, params, u, v);
  EXPECT_EQ(kind, 0);
  for (int k = 1; k <= n; ++k) EXPECT_EQ(u(k), 0.0f);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(params(k), 0.0f);
  f.iwet(1) = 1;
  run_def.runmode = 2;
  q.iq3dstream = 0;
  u.fill(9.0f);
  Q3D_PROFILE_STATION(1, n, levels, kind, params, u, v);
  EXPECT_EQ(kind, 0);
  for (int k = 1; k <= n; ++k) EXPECT_EQ(u(k), 0.0f);
  EXPECT_EQ(params(1), 0.0f);
}

// The global levels: a dry cell gets a zero column, a wet one the same profile as a station.
TEST_F(Q3dProfile, GlobalLevelsMatchTheStationProfile) {
  q3d_def.nq3dglob = 4;
  init();
  auto& f = flow_def;
  for (int i = 1; i <= 3; ++i) {
    f.u(i) = 0.2f * i;
    f.v(i) = -0.1f;
    f.uv(i) = std::hypot(f.u(i), f.v(i));
    fric_def.uelwc(i) = f.uv(i);
  }
  f.iwet(2) = 0;
  auto& q = q3d_def;
  q.uq3dglob.fill(5.0f);
  Q3D_PROFILE_GLOBAL();
  Array1<float> params(12), u(4), v(4);
  int kind = 0;
  for (int i : {1, 3}) {
    Q3D_PROFILE_STATION(i, 4, q.zq3dglob, kind, params, u, v);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(q.uq3dglob(k, i), u(k));
      EXPECT_EQ(q.vq3dglob(k, i), v(k));
    }
  }
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(q.uq3dglob(k, 2), 0.0f);
}

}  // namespace
}  // namespace zor
