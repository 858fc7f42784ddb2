// Capacity concentrations and suspended shares of every cell and class after van Rijn,
// Soulsby-van Rijn and Watanabe on a row of six cells with two ghost cells: values worked out
// by hand for a current alone and with waves, dry cells, still water, the correction factor,
// the load scaling factors, ghost cells left alone, and identical arrays at 1 and 4 threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/feature.h"
#include "sediment/sed_const_waves.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

// 0.2 mm quartz in sea water: (s - 1) g = (2650 / 1025 - 1) 9.81 = 15.55244 m/s^2,
// D* = 2e-4 (15.55244 / 1.1812e-6^2)^(1/3) = 4.46766, critical stress 0.1653 Pa (Soulsby and
// Whitehouse: theta_cr 0.05186 x 9.81 x 1625 x 2e-4), A of Watanabe 0.5.
constexpr float kCellD = 0.2e-3f;
constexpr float kGhostMark = -7.0f;  // what the routines must leave in the ghost cells

using Routine = void (*)();
struct Formula {
  const char* name;
  Routine run;
};
const Formula kFormulas[] = {{"VAN_RIJN", SEDCAPAC_VANRIJN},
                             {"SOULSBY", SEDCAPAC_SOULSBY},
                             {"WATANABE", SEDCAPAC_WATANABE},
                             {"WU", SEDCAPAC_WU}};

double cell_rel(double got, double want) { return std::fabs(got / want - 1.0); }

// ncells active cells and two ghost cells, nsed classes of 0.2 mm (fall velocity 0.0225196 m/s
// after Soulsby); every cell wet, 2 m deep, 1 m/s along x, bed stress 1 Pa, Manning n 0.02, no
// waves.
void capac_grid(int ncells, int nsed) {
  const int nt = ncells + 2;
  run_def = RunDef{};
  run_def.runmode = 2;
  grid_def = GridDef{};
  grid_def.ncells = ncells;
  grid_def.ncellstot = nt;
  hydro_def = HydroDef{};
  hydro_def.rhow = 1025.0f;
  flow_def = FlowDef{};
  auto& f = flow_def;
  f.h.resize(nt, 2.0f);
  f.u.resize(nt, 1.0f);
  f.v.resize(nt, 0.0f);
  f.uv.resize(nt, 1.0f);
  f.iwet.resize(nt, 1);
  fric_def = FricDef{};
  fric_def.taub.resize(nt, 1.0f);
  fric_def.coefman.resize(nt, 0.02f);
  steer_def = SteerDef{};
  auto& w = steer_def;
  for (auto* a : {&w.Worb, &w.Worbrep, &w.Wper, &w.Wang}) a->resize(nt, 0.0f);
  sed_def = SedDef{};
  auto& s = sed_def;
  s.nsed = nsed;
  s.gred = (2650.0f / 1025.0f - 1.0f) * 9.81f;
  s.awatrg = 0.5f / 1025.0f / 9.81f;
  s.diam.resize(nsed, kCellD);
  s.dstar.resize(nsed, static_cast<float>(0.2e-3 * std::cbrt(15.552439 / (1.1812e-6 * 1.1812e-6))));
  s.taucr.resize(nsed, 0.1653f);
  s.wsfall.resize(nsed, 0.0225196f);
  s.d50.resize(nt, kCellD);
  s.d90.resize(nt, kCellD);
  s.varsigma.resize(nt, nsed, 1.0f);
  s.CtstarP.resize(nt, nsed, kGhostMark);
  s.fracsusk.resize(nt, nsed, kGhostMark);
}

class SedCapacCells : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_ = omp_get_max_threads();
    capac_grid(6, 1);
    auto& f = flow_def;
    // Cell 2: the same speed at an angle. Cell 3 dry. Cell 4 still water, cell 5 at the
    // Watanabe still-water limit. Cell 6 a class hidden far above its threshold.
    f.u(2) = 0.6f;
    f.v(2) = 0.8f;
    f.iwet(3) = 0;
    f.u(4) = f.uv(4) = 0.0f;
    f.u(5) = f.uv(5) = 1.0e-4f;
    sed_def.varsigma(6, 1) = 7.3f;
  }
  void TearDown() override { omp_set_num_threads(threads_); }

  // Waves of 0.5 m/s near-bed orbital velocity (and representative orbital velocity), 8 s,
  // along x, over 5 m of water flowing at 0.5 m/s along x.
  static void waves_on_cells(int runmode) {
    run_def.runmode = runmode;
    auto& f = flow_def;
    auto& w = steer_def;
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h(i) = 5.0f;
      f.u(i) = f.uv(i) = 0.5f;
      f.v(i) = 0.0f;
      w.Worb(i) = w.Worbrep(i) = 0.5f;
      w.Wper(i) = 8.0f;
      w.Wang(i) = 0.0f;
    }
  }

  static void expect_ghosts_untouched() {
    for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i) {
      EXPECT_EQ(sed_def.CtstarP(i, 1), kGhostMark) << "ghost cell " << i;
      EXPECT_EQ(sed_def.fracsusk(i, 1), kGhostMark) << "ghost cell " << i;
    }
  }

  int threads_ = 1;
};

// Current only, h 2 m, U 1 m/s (loads by hand in sedform_capac_test.cpp):
//  van Rijn qb 1.792e-5, qs 3.251e-4: CtstarP = 3.4302e-4 x 2650 / 2 = 0.4546 kg/m^3,
//   fracsusk = 3.251 / 3.4302 = 0.9478;
//  Soulsby-van Rijn qb 5.271e-5, qs 3.251e-4: 0.5007 kg/m^3, fracsusk 0.8605;
//  Watanabe, taub 1 Pa: q = 0.8347 x 0.5 / (1025 x 9.81) x 1 = 4.150e-5, CtstarP = 2650 q / 2 =
//   0.05499, fracsusk from van Rijn with d90 = 0.2 mm: 0.9478.
// The dry cell 3 gets capacity 0 and the suspended share of its loads; still water (cell 4)
// carries nothing: 0 and 0 with the velocity formulas, 0 and 1 under Watanabe, as at 1e-4 m/s
// (cell 5). Cell 6's class (vs 7.3) lies above its threshold under every formula: capacity 0,
// share 0 from the zero van Rijn or Soulsby loads.
TEST_F(SedCapacCells, CurrentAloneDryCellsAndStillWater) {
  struct Case {
    const Formula& f;
    double ct, fs;           // cells 1 and 2
    float still_fs;          // cell 4
    float slow_ct, slow_fs;  // cell 5, 1e-4 m/s
  };
  const Case cases[] = {
      {kFormulas[0], 0.4546, 0.9478, 0.0f, -1.0f, -1.0f},
      {kFormulas[1], 0.5007, 0.8605, 0.0f, -1.0f, -1.0f},
      {kFormulas[2], 0.05499, 0.9478, 1.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f.name);
    SetUp();
    c.f.run();
    const auto& s = sed_def;
    for (int i : {1, 2}) {
      EXPECT_LT(cell_rel(s.CtstarP(i, 1), c.ct), 1e-3) << "cell " << i << ": " << s.CtstarP(i, 1);
      EXPECT_LT(cell_rel(s.fracsusk(i, 1), c.fs), 1e-3) << "cell " << i << ": " << s.fracsusk(i, 1);
    }
    EXPECT_EQ(s.CtstarP(3, 1), 0.0f);
    EXPECT_LT(cell_rel(s.fracsusk(3, 1), c.fs), 1e-3) << s.fracsusk(3, 1);
    EXPECT_EQ(s.CtstarP(4, 1), 0.0f);
    EXPECT_EQ(s.fracsusk(4, 1), c.still_fs);
    if (c.slow_ct >= 0.0f) {
      EXPECT_EQ(s.CtstarP(5, 1), c.slow_ct);
      EXPECT_EQ(s.fracsusk(5, 1), c.slow_fs);
    }
    EXPECT_EQ(s.CtstarP(6, 1), 0.0f);
    EXPECT_EQ(s.fracsusk(6, 1), 0.0f);
    expect_ghosts_untouched();
  }
}

// With waves (run modes 3, 4 and 5), h 5 m, U 0.5 m/s, Uw 0.5 m/s, T 8 s, discharge 2.5 m^2/s:
//  van Rijn qb 3.939e-6, qs 5.853e-5: CtstarP = 6.2469e-5 x 2650 / 2.5 = 0.06622, fracsusk
//   0.9369;
//  Soulsby-van Rijn (Worbrep 0.5, CD 0.0048809 over z0 0.006 m) qb 9.272e-6, qs 6.869e-5:
//   CtstarP = 7.7962e-5 x 2650 / 2.5 = 0.08264, fracsusk 0.8811;
//  Watanabe: A = 0.5 x 8 / 2 pi = 0.63662 m over ks 0.5 mm, fw = exp(5.5 x 1273.2^-0.2 - 6.3) =
//   0.0068492, tauw = 0.5 x 1025 x 0.0068492 x 0.25 = 0.87755 Pa; waves along the current:
//   tau = 1.87755 Pa, q = 1.71225 x 4.9723e-5 x 0.5 = 4.2571e-5, CtstarP = 0.04513; waves across
//   it (cell 2): tau = sqrt(1 + 0.87755^2) = 1.33045 Pa, CtstarP = 0.03071; the share from van
//   Rijn with waves, 0.9369.
TEST_F(SedCapacCells, WithWavesByHand) {
  struct Case {
    const Formula& f;
    double ct1, ct2, fs;
  };
  const Case cases[] = {
      {kFormulas[0], 0.06622, 0.06622, 0.9369},
      {kFormulas[1], 0.08264, 0.08264, 0.8811},
      {kFormulas[2], 0.04513, 0.03071, 0.9369},
  };
  for (const int runmode : {3, 4, 5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.f.name << ", run mode " << runmode);
      capac_grid(2, 1);
      waves_on_cells(runmode);
      steer_def.Wang(2) = 1.5707964f;
      c.f.run();
      const auto& s = sed_def;
      EXPECT_LT(cell_rel(s.CtstarP(1, 1), c.ct1), 1e-3) << s.CtstarP(1, 1);
      EXPECT_LT(cell_rel(s.CtstarP(2, 1), c.ct2), 1e-3) << s.CtstarP(2, 1);
      for (int i : {1, 2}) EXPECT_LT(cell_rel(s.fracsusk(i, 1), c.fs), 1e-3) << s.fracsusk(i, 1);
      expect_ghosts_untouched();
    }
  }
}

// A dry cell under waves keeps capacity 0 with every formula and the suspended share of the
// loads above (0.9369, 0.8811, 0.9369); still water under strong waves carries nothing (van
// Rijn and Soulsby 0 and 0, Watanabe 0 and 1).
TEST_F(SedCapacCells, WavesOverDryCellsAndStillWater) {
  const double dry_fs[] = {0.9369, 0.8811, 0.9369};
  for (int m = 0; m < 3; ++m) {
    const auto& form = kFormulas[m];
    SCOPED_TRACE(form.name);
    capac_grid(2, 1);
    waves_on_cells(3);
    flow_def.iwet(1) = 0;
    flow_def.u(2) = flow_def.uv(2) = 0.0f;
    steer_def.Worb(2) = steer_def.Worbrep(2) = 2.0f;
    form.run();
    const auto& s = sed_def;
    EXPECT_EQ(s.CtstarP(1, 1), 0.0f);
    EXPECT_LT(cell_rel(s.fracsusk(1, 1), dry_fs[m]), 1e-3) << s.fracsusk(1, 1);
    EXPECT_EQ(s.CtstarP(2, 1), 0.0f);
    EXPECT_EQ(s.fracsusk(2, 1), form.run == SEDCAPAC_WATANABE ? 1.0f : 0.0f);
  }
}

// Soulsby (1997), Dynamics of marine sands, the Soulsby-van Rijn total load of a current U over
// a flat bed under waves of rms orbital velocity Urms, from the book's equations:
//   q_t  = A_s U (sqrt(U^2 + 0.018 Urms^2 / C_D) - U_cr)^2.4,   A_s = A_sb + A_ss,
//   A_sb = 0.005 h (d50 / h)^1.2 / ((s - 1) g d50)^1.2,
//   A_ss = 0.012 d50 D*^-0.6 / ((s - 1) g d50)^1.2,
//   C_D  = (0.40 / (ln(h / z0) - 1))^2,   z0 = 0.006 m,
//   U_cr = 0.19 d50^0.1 log10(4 h / d90)   for 0.1 <= d50 <= 0.5 mm,
//          8.5 d50^0.6 log10(4 h / d90)    for 0.5 <= d50 <= 2 mm,
// no transport while the effective velocity stays below U_cr; the capacity concentration is
// rho_s q_t / (U h). Here d90 = d50 (each class on its own).
double soulsby_book_capacity(double U, double urms, double h, double d, double dstar) {
  constexpr double kRhoS = 2650.0, kZ0 = 0.006;
  const double gd = (2650.0 / 1025.0 - 1.0) * 9.81 * d;
  const double cd = std::pow(0.40 / (std::log(h / kZ0) - 1.0), 2);
  const double ucr =
      (d <= 0.5e-3 ? 0.19 * std::pow(d, 0.1) : 8.5 * std::pow(d, 0.6)) * std::log10(4.0 * h / d);
  const double asb = 0.005 * h * std::pow(d / h, 1.2) / std::pow(gd, 1.2);
  const double ass = 0.012 * d * std::pow(dstar, -0.6) / std::pow(gd, 1.2);
  const double excess = std::sqrt(U * U + 0.018 * urms * urms / cd) - ucr;
  if (excess <= 0.0) return 0.0;
  return kRhoS * (asb + ass) * U * std::pow(excess, 2.4) / (U * h);
}

// Soulsby-van Rijn under the constant waves of the sediment cards (run mode 5), 0.2 and 0.6 mm
// sand, against the book's formula above. The waves of height H and period T over the depth h
// are linear: height min(H, 0.78 h), wavelength from the explicit dispersion approximation of
// Fenton and McKee (1990), L = L0 tanh((2 pi h / L0)^(3/4))^(2/3) with L0 = g T^2 / (2 pi),
// near-bed orbital amplitude Uw = pi H / (T sinh(2 pi h / L)), and Urms = Uw / sqrt 2 for
// regular waves. The first case: H 0.8 m, T 6 s over 2.1 m, L 26.57 m, Uw 0.810 m/s; over the
// book's z0 of 0.006 m C_D is 0.00678 and the 0.2 mm sand takes 0.696 kg/m^3 at 0.6 m/s (a z0
// of 0.0006 m, C_D 0.00312, would stir it to 1.94 kg/m^3). In the last case (0.2 m of 10 s
// over 8 m at 0.43 m/s) the effective velocity, 0.455 m/s, lies between the critical
// velocities of the 0.2 mm sand (0.422 m/s), which moves, and of the 0.6 mm sand (0.469 m/s),
// which stays at rest.
TEST_F(SedCapacCells, SoulsbyUnderConstantWavesFollowsTheBook) {
  struct Case {
    double U, H, T, h;
  };
  const Case cases[] = {{0.6, 0.8, 6.0, 2.1},  {0.3, 1.0, 8.0, 5.0},  {1.0, 0.5, 4.0, 1.0},
                        {0.4, 0.8, 6.0, 0.9},  {0.8, 1.5, 10.0, 3.0}, {0.2, 2.0, 12.0, 8.0},
                        {0.43, 0.2, 10.0, 8.0}};
  const double nu = 1.1812e-6, gred = (2650.0 / 1025.0 - 1.0) * 9.81;
  const double dmm[2] = {0.2, 0.6};
  const double twopi = 2.0 * test::kPi;
  int resting = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "U " << c.U << " m/s, H " << c.H << " m, T " << c.T << " s, h " << c.h << " m");
    capac_grid(1, 2);
    run_def.runmode = 5;
    auto& s = sed_def;
    for (int k = 1; k <= 2; ++k) {
      s.diam(k) = static_cast<float>(dmm[k - 1] * 1e-3);
      s.dstar(k) = static_cast<float>(dmm[k - 1] * 1e-3 * std::cbrt(gred / (nu * nu)));
    }
    auto& f = flow_def;
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h(i) = static_cast<float>(c.h);
      f.u(i) = f.uv(i) = static_cast<float>(c.U);
    }
    s.hconst = static_cast<float>(c.H);
    s.tconst = static_cast<float>(c.T);
    s.dconst = 0.0f;
    sed_const_waves();
    SEDCAPAC_SOULSBY();

    const double H = std::min(c.H, 0.78 * c.h);
    const double L0 = 9.81 * c.T * c.T / twopi;
    const double L = L0 * std::pow(std::tanh(std::pow(twopi * c.h / L0, 0.75)), 2.0 / 3.0);
    const double uw = test::kPi * H / (c.T * std::sinh(twopi * c.h / L));
    ASSERT_NEAR(steer_def.Worbrep(1), uw, 1e-5 * uw);
    for (int k = 1; k <= 2; ++k) {
      const double want =
          soulsby_book_capacity(c.U, uw / std::sqrt(2.0), c.h, dmm[k - 1] * 1e-3, s.dstar(k));
      const float got = s.CtstarP(1, k);
      if (want == 0.0) {
        EXPECT_EQ(got, 0.0f) << dmm[k - 1] << " mm";
        ++resting;
        continue;
      }
      EXPECT_LT(cell_rel(got, want), 0.005) << dmm[k - 1] << " mm: " << got << ", book " << want;
    }
  }
  EXPECT_EQ(resting, 1);  // the 0.6 mm sand of the last case
}

// Scaling of the loads, current only (loads as above): without bed load van Rijn gives
// 3.251e-4 x 2650 / 2 = 0.4308 kg/m^3 and share 1, without suspended load 1.792e-5 x 1325 =
// 0.02374 and share 0; Soulsby-van Rijn 0.4308 and 5.271e-5 x 1325 = 0.06984. The Watanabe load
// is not scaled (0.05499 whatever the factors); only its share follows them. Its class
// correction factor raises the threshold linearly: vs 2 gives q = (1 - 0.3306) x 4.9723e-5 =
// 3.3286e-5, CtstarP 0.04410. Its share uses the cell's d90: 0.5 mm gives Ucr,c = 0.19 x
// 0.42650 x log10(16000) = 0.34067, Me = 11.8180, qb = 1.932e-5, qs = 3.6675e-4, share 0.9500.
TEST_F(SedCapacCells, ScalingFactorsCorrectionFactorAndCellD90) {
  struct Case {
    const Formula& f;
    float scalebed, scalesus;
    double ct, fs;
  };
  const Case cases[] = {
      {kFormulas[0], 0.0f, 1.0f, 0.4308, 1.0},    {kFormulas[0], 1.0f, 0.0f, 0.02374, 0.0},
      {kFormulas[1], 0.0f, 1.0f, 0.4308, 1.0},    {kFormulas[1], 1.0f, 0.0f, 0.06984, 0.0},
      {kFormulas[2], 0.0f, 1.0f, 0.05499, 1.0},   {kFormulas[2], 1.0f, 0.0f, 0.05499, 0.0},
      {kFormulas[0], 2.0f, 2.0f, 0.9092, 0.9478}, {kFormulas[2], 2.0f, 2.0f, 0.05499, 0.9478},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.f.name << ", scalebed " << c.scalebed << ", scalesus " << c.scalesus);
    SetUp();
    sed_def.scalebed = c.scalebed;
    sed_def.scalesus = c.scalesus;
    c.f.run();
    EXPECT_LT(cell_rel(sed_def.CtstarP(1, 1), c.ct), 1e-3) << sed_def.CtstarP(1, 1);
    if (c.fs == 0.0)
      EXPECT_EQ(sed_def.fracsusk(1, 1), 0.0f);
    else
      EXPECT_LT(cell_rel(sed_def.fracsusk(1, 1), c.fs), 1e-3) << sed_def.fracsusk(1, 1);
  }

  SetUp();
  sed_def.varsigma(1, 1) = 2.0f;
  sed_def.d90(2) = 2.5f * kCellD;
  SEDCAPAC_WATANABE();
  EXPECT_LT(cell_rel(sed_def.CtstarP(1, 1), 0.04410), 1e-3) << sed_def.CtstarP(1, 1);
  EXPECT_LT(cell_rel(sed_def.CtstarP(2, 1), 0.05499), 1e-3) << sed_def.CtstarP(2, 1);
  EXPECT_LT(cell_rel(sed_def.fracsusk(2, 1), 0.9500), 1e-3) << sed_def.fracsusk(2, 1);
}

// Each cell writes only its own entries: 1 and 4 threads give the same arrays bit for bit, over
// 501 cells of varied depth, velocity, waves, wet flags and correction factors, three classes,
// with and without waves.
TEST_F(SedCapacCells, SameArraysAtOneAndFourThreads) {
  const int n = 501, nsed = 3;
  std::mt19937 rng(48);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (const int runmode : {2, 3}) {
    for (const auto& form : kFormulas) {
      SCOPED_TRACE(testing::Message() << form.name << ", run mode " << runmode);
      capac_grid(n, nsed);
      run_def.runmode = runmode;
      auto& f = flow_def;
      auto& w = steer_def;
      auto& s = sed_def;
      for (int k = 1; k <= nsed; ++k) {
        s.diam(k) = kCellD * static_cast<float>(k * k);  // 0.2, 0.8, 1.8 mm
        s.dstar(k) = 22.34f * s.diam(k) / 1.0e-3f;
        s.taucr(k) = 0.1653f * static_cast<float>(k);
      }
      for (int i = 1; i <= n; ++i) {
        f.h(i) = 0.05f + 6.0f * unit(rng);
        f.u(i) = 2.0f * unit(rng) - 1.0f;
        f.v(i) = 2.0f * unit(rng) - 1.0f;
        f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
        f.iwet(i) = unit(rng) < 0.2f ? 0 : 1;
        fric_def.taub(i) = 3.0f * unit(rng);
        w.Worb(i) = 1.5f * unit(rng);
        w.Worbrep(i) = 1.5f * unit(rng);
        w.Wper(i) = 2.0f + 10.0f * unit(rng);
        w.Wang(i) = 6.2831855f * unit(rng) - 3.1415927f;
        s.d50(i) = kCellD * (1.0f + unit(rng));
        s.d90(i) = 2.5f * s.d50(i);
        for (int k = 1; k <= nsed; ++k) s.varsigma(i, k) = 0.5f + 2.0f * unit(rng);
      }
      omp_set_num_threads(1);
      form.run();
      const auto ct1 = s.CtstarP;
      const auto fs1 = s.fracsusk;
      s.CtstarP.fill(kGhostMark);
      s.fracsusk.fill(kGhostMark);
      omp_set_num_threads(4);
      form.run();
      int moving = 0;
      for (int k = 1; k <= nsed; ++k)
        for (int i = 1; i <= n + 2; ++i) {
          ASSERT_EQ(s.CtstarP(i, k), ct1(i, k)) << "cell " << i << ", class " << k;
          ASSERT_EQ(s.fracsusk(i, k), fs1(i, k)) << "cell " << i << ", class " << k;
          ASSERT_TRUE(std::isfinite(s.CtstarP(i, k))) << "cell " << i << ", class " << k;
          if (i <= n && s.CtstarP(i, k) > 0.0f) ++moving;
        }
      // The inputs move some classes in some cells, not none.
      EXPECT_GT(moving, 0);
    }
  }
}

// Wu, current only, h 2 m, U 1 m/s, Manning n 0.02: the bed stress of that current is
// taub = 1025 x 9.81 x 0.02^2 / 2^(1/3) = 3.192343 Pa, and by hand (sedform_wu_test.cpp)
// qb 2.1833e-5, qs 9.1218e-5 m^2/s: CtstarP = 2650 x 1.13051e-4 / 2 = 0.14979 kg/m^3, share
// 0.80687, in the cell along x and the one at an angle alike. The dry cell 3 has capacity 0 and
// the same share; still water (cell 4, its stress 0) carries nothing. Cell 6's class is hidden
// (vs 7.3, tauck 0.698227 Pa): qb = 0.0053 Sk (0.470075 x 3.192343 / 0.698227 - 1)^2.2 =
// 8.0280e-8, qs = 2.62e-5 Sk ((3.192343 / 0.698227 - 1) / 0.0225196)^1.74 = 1.96957e-6,
// CtstarP 0.0027161, share 0.96084. Without the bed load (scalebed 0) the capacity is the
// suspended part alone, 2650 x 9.1218e-5 / 2 = 0.12086, share 1.
TEST_F(SedCapacCells, WuCurrentAlone) {
  for (int i = 1; i <= 6; ++i) fric_def.taub(i) = 3.192343f;
  fric_def.taub(4) = 0.0f;
  SEDCAPAC_WU();
  const auto& s = sed_def;
  for (int i : {1, 2}) {
    EXPECT_LT(cell_rel(s.CtstarP(i, 1), 0.14979), 1e-3) << "cell " << i << ": " << s.CtstarP(i, 1);
    EXPECT_LT(cell_rel(s.fracsusk(i, 1), 0.80687), 1e-3)
        << "cell " << i << ": " << s.fracsusk(i, 1);
  }
  EXPECT_EQ(s.CtstarP(3, 1), 0.0f);
  EXPECT_LT(cell_rel(s.fracsusk(3, 1), 0.80687), 1e-3) << s.fracsusk(3, 1);
  EXPECT_EQ(s.CtstarP(4, 1), 0.0f);
  EXPECT_EQ(s.fracsusk(4, 1), 0.0f);
  EXPECT_LT(cell_rel(s.CtstarP(6, 1), 0.0027161), 1e-3) << s.CtstarP(6, 1);
  EXPECT_LT(cell_rel(s.fracsusk(6, 1), 0.96084), 1e-3) << s.fracsusk(6, 1);
  expect_ghosts_untouched();

  sed_def.scalebed = 0.0f;
  SEDCAPAC_WU();
  EXPECT_LT(cell_rel(s.CtstarP(1, 1), 0.12086), 1e-3) << s.CtstarP(1, 1);
  EXPECT_EQ(s.fracsusk(1, 1), 1.0f);
}

// Wu with waves (run modes 3, 4 and 5), h 5 m, U 0.5 m/s, Worbrep 0.5 m/s, T 8 s, Manning n
// 0.02 (by hand in sedform_wu_test.cpp; the current's stress from n, not from taub): waves along
// the current qb 5.0622e-6, qs 5.3495e-5, CtstarP = 2650 x 5.8557e-5 / 2.5 = 0.062070, share
// 0.91355; across it (cell 2) qb 1.5545e-6, qs 4.2848e-5, CtstarP 0.047067, share 0.96499.
// Still water under the same waves carries nothing (no suspended load, the halves' bed loads
// cancel); a dry cell has capacity 0.
TEST_F(SedCapacCells, WuWithWaves) {
  for (const int runmode : {3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "run mode " << runmode);
    capac_grid(4, 1);
    waves_on_cells(runmode);
    auto& f = flow_def;
    steer_def.Wang(2) = 1.5707964f;
    f.u(3) = f.uv(3) = 0.0f;
    f.iwet(4) = 0;
    SEDCAPAC_WU();
    const auto& s = sed_def;
    EXPECT_LT(cell_rel(s.CtstarP(1, 1), 0.062070), 1e-3) << s.CtstarP(1, 1);
    EXPECT_LT(cell_rel(s.fracsusk(1, 1), 0.91355), 1e-3) << s.fracsusk(1, 1);
    EXPECT_LT(cell_rel(s.CtstarP(2, 1), 0.047067), 1e-3) << s.CtstarP(2, 1);
    EXPECT_LT(cell_rel(s.fracsusk(2, 1), 0.96499), 1e-3) << s.fracsusk(2, 1);
    EXPECT_LT(s.CtstarP(3, 1), 1e-6f) << s.CtstarP(3, 1);
    EXPECT_TRUE(std::isfinite(s.CtstarP(3, 1)));
    EXPECT_EQ(s.CtstarP(4, 1), 0.0f);
    EXPECT_LT(cell_rel(s.fracsusk(4, 1), 0.91355), 1e-3) << s.fracsusk(4, 1);
    expect_ghosts_untouched();
  }
}

}  // namespace
}  // namespace zor
