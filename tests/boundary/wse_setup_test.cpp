// The along-string forcing of waves, wind and pressure, the level set-up it holds along an
// open boundary, and the cross-shore boundary's normal current and level, on small grids of
// one row or one column with every field set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

// Every per-cell field the forcing and the cross-shore balance read, zero, with depth h; the
// run without waves (mode 2), no wind, no pressure.
void size_fields(float h) {
  const int nt = grid_def.ncellstot;
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.p, &f.vis}) a->resize(nt, 0.0f);
  f.h.resize(nt, h);
  wind_def = WindDef{};
  auto& w = wind_def;
  for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp, &w.dpatmx, &w.dpatmy})
    a->resize(nt, 0.0f);
  steer_def = SteerDef{};
  auto& s = steer_def;
  for (auto* a : {&s.Wper, &s.Wlen, &s.wavestrx, &s.wavestry, &s.Worb, &s.Worbrep, &s.Wang,
                  &s.wunitx, &s.wunity})
    a->resize(nt, 0.0f);
  fric_def = FricDef{};
  for (auto* a : {&fric_def.cfrict, &fric_def.zrough, &fric_def.bfricimp}) a->resize(nt, 0.0f);
  q3d_def = Q3dDef{};
  hydro_def = HydroDef{};
  hydro_def.rhow = 1025.0f;
  run_def = RunDef{};
  run_def.runmode = 2;
  bnd_def = BndDef{};
}

// A row of n cells of size d along x (faces 1 N, 2 E, 3 S, 4 W), open to the south.
struct Row {
  Array1<int> cells, faces;
  Array1<float> eb, ea;
  Row(int n, double d, float h) {
    test::make_cartesian(std::vector<double>(static_cast<std::size_t>(n), d), {d});
    size_fields(h);
    cells.resize(n);
    faces.resize(n, kSouth);
    eb.resize(n);
    ea.resize(n, -99.0f);
    for (int k = 1; k <= n; ++k) {
      cells(k) = k;
      eb(k) = 0.1f * static_cast<float>(k);
    }
  }
};

// Set-up of one trapezoidal step: (F_a + F_b) ds / ((h_a + h_b) g).
double step(double Fa, double Fb, double ds, double ha, double hb) {
  return (Fa + Fb) * ds / (ha + hb) / 9.81;
}

// ---- the set-up along a string ----

TEST(BoundarySetup, UniformForcingRaisesTheLevelLinearlyFromTheMiddleEntry) {
  // F = 0.01 m^2/s^2 (an Eulerian wind curve), 100 m cells, h = 2 m: each step rises
  // 0.02 x 100 / 4 / 9.81 = 0.050968 m; the entry max(1, n/2) keeps its level.
  struct Case {
    int n, middle;
  };
  const double rise = step(0.01, 0.01, 100.0, 2.0, 2.0);
  EXPECT_NEAR(rise, 0.050968, 1e-6);
  for (const Case c : {Case{5, 2}, Case{4, 2}, Case{3, 1}, Case{2, 1}, Case{1, 1}}) {
    Row r(c.n, 100.0, 2.0f);
    wind_def.wndcurvon = true;
    wind_def.tauxcurv = 0.01f;
    BND_WSE_INTEGRATE(c.n, r.cells, r.faces, r.eb, r.ea);
    for (int k = 1; k <= c.n; ++k)
      EXPECT_NEAR(r.ea(k) - r.eb(k), (k - c.middle) * rise, 2e-6) << "n " << c.n << " entry " << k;
    EXPECT_EQ(r.ea(c.middle), r.eb(c.middle)) << "n " << c.n;
  }
}

TEST(BoundarySetup, ADryStretchCarriesTheSetUpOverUnchanged) {
  // Nine cells of 100 m, F = 0.01 m^2/s^2, wet cells 2 m deep, dry ones at a working depth of
  // 5 cm. A dry cell holds no slope: every step with a dry end adds nothing, every step between
  // two wet cells adds 0.050968 m. The middle entry (4) keeps its level, dry or wet.
  struct Case {
    std::vector<int> dry;
    std::vector<int> steps;  // set-up of entries 1..9 in wet steps
  };
  const double rise = step(0.01, 0.01, 100.0, 2.0, 2.0);
  const std::vector<Case> cases = {
      {{4, 5, 6}, {-2, -1, 0, 0, 0, 0, 0, 1, 2}},  // a bar across the middle
      {{1, 2}, {-1, -1, -1, 0, 1, 2, 3, 4, 5}},    // dry at the first end
      {{4}, {-2, -1, 0, 0, 0, 1, 2, 3, 4}},        // the middle entry alone dry
      {{6, 8}, {-3, -2, -1, 0, 1, 1, 1, 1, 1}},    // wet cell 7 between two dry ones
  };
  for (const Case& c : cases) {
    Row r(9, 100.0, 2.0f);
    wind_def.wndcurvon = true;
    wind_def.tauxcurv = 0.01f;
    for (int k : c.dry) {
      flow_def.iwet(k) = 0;
      flow_def.h(k) = 0.05f;
    }
    BND_WSE_INTEGRATE(9, r.cells, r.faces, r.eb, r.ea);
    for (int k = 1; k <= 9; ++k)
      EXPECT_NEAR(r.ea(k) - r.eb(k), c.steps[static_cast<std::size_t>(k - 1)] * rise, 2e-6)
          << "first dry entry " << c.dry.front() << ", entry " << k;
  }
}

TEST(BoundarySetup, WithoutForcingTheLevelsStayExactly) {
  // Waves coupled but their fields zero, wind stress and pressure gradient zero.
  Row r(6, 100.0, 3.0f);
  run_def.runmode = 3;
  wind_def.wndcurvon = wind_def.presfldon = true;
  hydro_def.wavemassflux = true;
  for (int i = 1; i <= grid_def.ncells; ++i) flow_def.u(i) = 0.4f;
  BND_WSE_INTEGRATE(6, r.cells, r.faces, r.eb, r.ea);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(r.ea(k), r.eb(k)) << "entry " << k;
}

TEST(BoundarySetup, TheOpenFaceTellsTheDirectionOfTheStringWhateverTheCellSize) {
  // A staircase of cells, each one step of d higher than the last, open to the south: the
  // string runs along x, so only the x forcing counts, also on cells smaller than 2 m, where
  // the centre-to-face offsets are below 1 m. The same steps along y with east faces take the
  // y forcing alone.
  for (const double d : {1.5, 100.0}) {
    for (const bool along_x : {true, false}) {
      const int n = 4;
      std::vector<test::Rect> rects;
      for (int k = 0; k < n; ++k)
        rects.push_back(along_x ? test::Rect{k * d, k * d, d, d} : test::Rect{-k * d, k * d, d, d});
      test::make_rect_grid(rects);
      size_fields(2.0f);
      wind_def.wndcurvon = true;
      wind_def.tauxcurv = 0.01f;
      wind_def.tauycurv = 0.03f;
      Array1<int> cells(n), faces(n, along_x ? kSouth : kEast);
      Array1<float> eb(n, 0.5f), ea(n);
      for (int k = 1; k <= n; ++k) cells(k) = k;
      BND_WSE_INTEGRATE(n, cells, faces, eb, ea);
      const double F = along_x ? 0.01 : 0.03;
      for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(ea(k) - 0.5, (k - 2) * step(F, F, d, 2.0, 2.0), 1e-6)
            << "cells of " << d << " m, along " << (along_x ? "x" : "y") << ", entry " << k;
    }
  }
}

TEST(BoundarySetup, AirPressureRisingAlongTheStringLowersTheLevel) {
  // 100 Pa between two cell centres 100 m apart, rhow 1025: the inverse barometer,
  // -100 / (1025 x 9.81) = -9.945 mm, whatever the depths.
  for (const float h : {2.0f, 7.5f}) {
    Row r(2, 100.0, h);
    flow_def.h(2) = 2.0f * h;
    wind_def.presfldon = true;
    for (int i = 1; i <= 2; ++i) wind_def.dpatmx(i) = 100.0f / 100.0f / 1025.0f;
    BND_WSE_INTEGRATE(2, r.cells, r.faces, r.eb, r.ea);
    EXPECT_EQ(r.ea(1), r.eb(1));
    EXPECT_NEAR((r.ea(2) - r.eb(2)) * 1e3, -9.945, 1e-3) << "h " << h;
  }
}

// ---- the forcing at a cell ----

TEST(BoundaryForcing, EachSourceEntersAsTheMomentumEquationsTakeIt) {
  // A 3 x 3 grid of 100 m cells; cell 5 in the middle. Every source set at once; the cases
  // switch them on one at a time.
  struct Case {
    std::string what;
    int runmode;
    void (*setup)();
    double fx, fy;
  };
  const double area = 1.0e4;
  const std::vector<Case> cases = {
      {"nothing", 2, [] {}, 0.0, 0.0},
      {"Eulerian wind curve", 2, [] { wind_def.wndcurvon = true; }, 0.002, -0.001},
      {"Eulerian wind field", 2, [] { wind_def.wndfldon = true; }, 0.004, 0.005},
      {"met stations", 2, [] { wind_def.metstaon = true; }, 0.004, 0.005},
      {"curve before fields", 2, [] { wind_def.wndcurvon = wind_def.wndfldon = true; }, 0.002,
       -0.001},
      // (W - u + us) Kw / A with Kw = 20 m^3/s: (10 - 0.5 + 0.1) x 0.002, (-4 - 0.2 + 0.3) x 0.002
      {"wind curve relative to the current", 2,
       [] {
         wind_def.windframe = 1;
         wind_def.wndcurvon = true;
       },
       9.6 * 20.0 / area, -3.9 * 20.0 / area},
      {"wind field relative to the current", 2,
       [] {
         wind_def.windframe = 1;
         wind_def.wndfldon = true;
       },
       (6.0 - 0.5 + 0.1) * 20.0 / area, (1.0 - 0.2 + 0.3) * 20.0 / area},
      // - h dPa/dx / rho, h = 3 m
      {"air pressure", 2, [] { wind_def.presfldon = true; }, -3.0 * 1e-4, -3.0 * -2e-4},
      {"waves below run mode 3", 2,
       [] {
         hydro_def.wavemassflux = true;
         q3d_def.q3dmode = true;
       },
       0.0, 0.0},
      {"wave force", 3, [] {}, 0.05, -0.02},
      // Kb us / A with Kb = 50 m^3/s
      {"wave mass flux", 3, [] { hydro_def.wavemassflux = true; }, 0.05 + 50.0 * 0.1 / area,
       -0.02 + 50.0 * 0.3 / area},
      // - (d Fxx/dx + d Fxy/dy), - (d Fxy/dx + d Fyy/dy): Fxx = 0.001 x, Fxy = 0.002 y, Fyy = 0
      {"quasi-3D dispersion", 3, [] { q3d_def.q3dmode = true; }, 0.05 - 0.003, -0.02},
  };
  for (const auto& c : cases) {
    test::make_cartesian({100, 100, 100}, {100, 100, 100});
    size_fields(3.0f);
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    auto& w = wind_def;
    auto& f = flow_def;
    auto& s = steer_def;
    auto& q = q3d_def;
    const int i = 5;
    w.tauxcurv = 0.002f;
    w.tauycurv = -0.001f;
    w.uwcurv = 10.0f;
    w.vwcurv = -4.0f;
    w.wdragimp(i) = 20.0f;
    w.tauwindx(i) = 0.004f;
    w.tauwindy(i) = 0.005f;
    w.wndx(i) = 6.0f;
    w.wndy(i) = 1.0f;
    w.dpatmx(i) = 1e-4f;
    w.dpatmy(i) = -2e-4f;
    f.u(i) = 0.5f;
    f.v(i) = 0.2f;
    f.us(i) = 0.1f;
    f.vs(i) = 0.3f;
    s.wavestrx(i) = 0.05f;
    s.wavestry(i) = -0.02f;
    fric_def.bfricimp(i) = 50.0f;
    q.f3dxx.resize(grid_def.ncellstot, 0.0f);
    q.f3dxy.resize(grid_def.ncellstot, 0.0f);
    q.f3dyy.resize(grid_def.ncellstot, 0.0f);
    for (int c2 = 1; c2 <= grid_def.ncellstot; ++c2) {
      q.f3dxx(c2) = 0.001f * grid_def.x(c2);
      q.f3dxy(c2) = 0.002f * grid_def.y(c2);
    }
    run_def.runmode = c.runmode;
    c.setup();
    EXPECT_NEAR(BND_FORCING_X(i), c.fx, 1e-7) << c.what;
    EXPECT_NEAR(BND_FORCING_Y(i), c.fy, 1e-7) << c.what;
  }
}

TEST(BoundaryForcing, StreamingOfTheWaveBottomLayerPushesAlongTheWaves) {
  // The streaming stress 0.0637 x 3.6147 rho (1.25e-5 / (Uw T))^0.52 Uw^3 T / L (Pa) over
  // rho, along the wave direction (0.6, 0.8): Uw 0.5 m/s, T 8 s, L 60 m.
  test::make_cartesian({100, 100}, {100});
  size_fields(3.0f);
  run_def.runmode = 3;
  fric_def.bblstream = true;
  auto& s = steer_def;
  s.Worbrep(1) = 0.5f;
  s.Wper(1) = 8.0f;
  s.Wlen(1) = 60.0f;
  s.wunitx(1) = 0.6f;
  s.wunity(1) = 0.8f;
  const double stress = 0.0637 * 3.6147 * std::pow(1.25e-5 / (0.5 * 8.0), 0.52) * 0.125 * 8.0 / 60;
  EXPECT_NEAR(BND_FORCING_X(1), 0.6 * stress, 1e-4 * stress);
  EXPECT_NEAR(BND_FORCING_Y(1), 0.8 * stress, 1e-4 * stress);
  run_def.runmode = 2;
  EXPECT_EQ(BND_FORCING_X(1), 0.0f);
}

// ---- cross-shore strings ----

// A column of n cells of 50 m along y (a string along y, open to the east) or a row along x
// (open to the north), QUAD wave-current friction with cd 0.003, depth 2 m.
class CrossShore : public ::testing::Test {
 protected:
  void make(int n, bool along_y) {
    const std::vector<double> run(static_cast<std::size_t>(n), 50.0);
    if (along_y)
      test::make_cartesian({50.0}, run);
    else
      test::make_cartesian(run, {50.0});
    size_fields(2.0f);
    run_def.runmode = 3;
    fric_def.iwavcur = 1;
    fric_def.fwcoef = 0.65f;
    fric_def.cfrict.fill(0.003f);
    flow_def.iterout = 1;
    auto& b = bnd_def;
    bnd_grow(b.xshorebnd, b.nxshorebnd);
    auto& r = b.xshorebnd(1);
    r.ncells = n;
    r.cells.resize(n);
    r.faces.resize(n, along_y ? kEast : kNorth);
    for (int k = 1; k <= n; ++k) r.cells(k) = k;
    BND_XSHORE_SETUP(r);
    bnd_work_reserve(n);
  }
  static xshore_bnd_type& rec() { return bnd_def.xshorebnd(1); }
};

TEST_F(CrossShore, FewerSweepsAsTheOuterIterationsGoOn) {
  // Without forcing every sweep halves the current of an entry: after S sweeps 2^-S exactly.
  for (const auto& [iter, sweeps] :
       std::vector<std::pair<int, int>>{{1, 29}, {2, 26}, {3, 21}, {4, 14}, {5, 5}, {9, 5}}) {
    make(1, true);
    steer_def.Worb(1) = 0.4f;
    flow_def.iterout = iter;
    rec().xsu(1) = 1.0f;
    BND_WAVE_VELOCITY();
    EXPECT_EQ(rec().xsu(1), std::ldexp(1.0f, -sweeps)) << "outer iteration " << iter;
  }
}

TEST_F(CrossShore, NoForcingFromRestStaysAtRest) {
  make(4, true);
  for (int it = 1; it <= 6; ++it) {
    flow_def.iterout = it;
    BND_WAVE_VELOCITY();
  }
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(rec().xsu(k), 0.0f);
    EXPECT_EQ(rec().xsv(k), 0.0f);
  }
}

// The QUAD drag per unit velocity, cd sqrt(fw Uw^2 + A^2), of a current A across the boundary.
double quad_drag(double A, double uw) { return 0.003 * std::sqrt(0.65 * uw * uw + A * A); }

TEST_F(CrossShore, EachEntryBalancesItsForcingWithBedFriction) {
  // vis = 0: no exchange along the string; every wet entry settles on cb(A) A = F within 1 %
  // in the first outer iteration. The normal of a string along y is u (x forcing), of one
  // along x v (y forcing); the other component is cleared.
  struct Case {
    bool along_y;
    double uw;
  };
  for (const Case c : {Case{true, 0.3}, Case{false, 0.3}, Case{true, 0.0}}) {
    make(3, c.along_y);
    wind_def.wndcurvon = true;
    wind_def.tauxcurv = c.along_y ? 2e-3f : 0.0f;
    wind_def.tauycurv = c.along_y ? 0.0f : 2e-3f;
    steer_def.Worb.fill(static_cast<float>(c.uw));
    rec().xsu.fill(0.7f);
    rec().xsv.fill(0.7f);
    BND_WAVE_VELOCITY();
    const auto& A = c.along_y ? rec().xsu : rec().xsv;
    const auto& other = c.along_y ? rec().xsv : rec().xsu;
    for (int k = 1; k <= 3; ++k) {
      const double a = A(k);
      EXPECT_NEAR(quad_drag(a, c.uw) * a, 2e-3, 2e-5)
          << (c.along_y ? "along y" : "along x") << ", Uw " << c.uw << ", entry " << k << ", A "
          << a;
      EXPECT_EQ(other(k), 0.0f);
    }
  }
}

TEST_F(CrossShore, APushFromRestWithoutWavesSettlesInTheFirstIteration) {
  // At rest and without waves the drag per unit velocity starts at zero; the first update must
  // not divide the forcing by nothing. A wind stress of 1e-4 m^2/s^2 balances
  // 0.003 A^2 at A = 0.18 m/s.
  make(2, true);
  wind_def.wndcurvon = true;
  wind_def.tauxcurv = 1e-4f;
  BND_WAVE_VELOCITY();
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(rec().xsu(k), std::sqrt(1e-4 / 0.003), 2e-3);
}

TEST_F(CrossShore, ADryEntryCarriesNothingAndPassesNothingOn) {
  // Middle entry dry, eddy viscosity on: the two wet entries settle on the same current as
  // entries without neighbours, and the dry one is 0.
  make(3, true);
  flow_def.iwet(2) = 0;
  flow_def.vis.fill(5.0f);
  wind_def.wndcurvon = true;
  wind_def.tauxcurv = 2e-3f;
  steer_def.Worb.fill(0.3f);
  rec().xsu(2) = 0.5f;
  BND_WAVE_VELOCITY();
  EXPECT_EQ(rec().xsu(2), 0.0f);
  for (int k : {1, 3}) EXPECT_NEAR(quad_drag(rec().xsu(k), 0.3) * rec().xsu(k), 2e-3, 2e-5);
}

TEST_F(CrossShore, ViscosityEvensOutTheCurrentAlongTheString) {
  // Forcing only at entry 1 of two, no waves (the drag would be zero at rest), vis 10 m^2/s:
  // c = 0.5 (10 + 10) (2 + 2) / (50 x 100) = 0.008 m/s couples the two entries. At the fixed
  // point cb(A1) A1 = F + c (A2 - A1) and cb(A2) A2 = c (A1 - A2).
  make(2, true);
  flow_def.vis.fill(10.0f);
  wind_def.wndfldon = true;
  wind_def.tauwindx(1) = 1e-3f;
  steer_def.Worb.fill(0.2f);
  for (int it = 1; it <= 20; ++it) {
    flow_def.iterout = it;
    BND_WAVE_VELOCITY();
  }
  const double A1 = rec().xsu(1), A2 = rec().xsu(2), c = 0.008;
  EXPECT_GT(A2, 0.0);
  EXPECT_LT(A2, A1);
  EXPECT_NEAR(quad_drag(A1, 0.2) * A1, 1e-3 + c * (A2 - A1), 1e-5);
  EXPECT_NEAR(quad_drag(A2, 0.2) * A2, c * (A1 - A2), 1e-5);
}

TEST_F(CrossShore, BelowRunModeThreeOnlyAStringAlongYIsCleared) {
  for (const bool along_y : {true, false}) {
    make(2, along_y);
    run_def.runmode = 2;
    rec().xsu.fill(0.3f);
    rec().xsv.fill(0.4f);
    BND_WAVE_VELOCITY();
    EXPECT_EQ(rec().xsu(1), along_y ? 0.0f : 0.3f);
    EXPECT_EQ(rec().xsv(2), 0.4f);
  }
}

TEST_F(CrossShore, TheLevelStartsFromTheGhostOfTheFirstEntry) {
  // xswse(1) = p(g1) / 9.81; then steps of (F_a + F_b) ds / ((h_a + h_b) g) along the string
  // with the forcing along it: y forcing for a string along y, x forcing along x.
  for (const bool along_y : {true, false}) {
    make(4, along_y);
    wind_def.wndcurvon = true;
    wind_def.tauxcurv = along_y ? 0.5f : 0.004f;
    wind_def.tauycurv = along_y ? 0.004f : 0.5f;
    flow_def.h(3) = 3.0f;
    const auto& r = rec();
    flow_def.p(grid_def.cell2cell(r.cells(1), r.faces(1))) = 9.81f * 0.3f;
    BND_XSHORE_WSE();
    const double s1 = step(0.004, 0.004, 50.0, 2.0, 2.0), s2 = step(0.004, 0.004, 50.0, 2.0, 3.0);
    const double want[] = {0.3, 0.3 + s1, 0.3 + s1 + s2, 0.3 + s1 + 2 * s2};
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(r.xswse(k), want[k - 1], 1e-6) << (along_y ? "along y" : "along x") << " " << k;
  }
}

TEST_F(CrossShore, AOneCellStringHasItsGhostLevelAndNoExchange) {
  make(1, false);
  flow_def.p(grid_def.cell2cell(1, kNorth)) = 9.81f * -0.2f;
  flow_def.vis.fill(3.0f);
  wind_def.wndcurvon = true;
  wind_def.tauycurv = 2e-3f;
  steer_def.Worb.fill(0.3f);
  BND_XSHORE_WSE();
  BND_WAVE_VELOCITY();
  EXPECT_NEAR(rec().xswse(1), -0.2, 1e-6);
  EXPECT_NEAR(quad_drag(rec().xsv(1), 0.3) * rec().xsv(1), 2e-3, 2e-5);
}

}  // namespace
}  // namespace zor
