// Total-load correction factor btk of every cell and class with the exponential and the Rouse
// concentration profiles, and the bed-load particle velocity: values worked out by hand on a
// table of known bilinear form, dry cells, all-bed-load and all-suspended classes, classes
// below their threshold, still water, the constant mixing coefficient, vanishing diffusivity
// and shear velocity, ghost cells left alone, and btk within [0.1, 1] on random cells with the
// real tables at 1 and 4 threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/susprof_def.h"

namespace zor {
namespace {

// 0.2 mm quartz in sea water: gred = (2650 / 1025 - 1) 9.81 = 15.552439 m/s^2, fall velocity
// 0.02252 m/s, critical stress 0.1653 Pa.
constexpr float kTlGred = 15.552439f;
constexpr float kTlDiam = 2.0e-4f;
constexpr float kTlWs = 0.02252f;
constexpr float kTlTaucr = 0.1653f;
constexpr float kTlGhost = -3.0f;  // what the routines must leave in the ghost cells

TEST(BedloadVelocity, HandValues) {
  // 1.64 sqrt(15.552439 x 2e-4 x (0.5 / 0.1653 - 1)) = 1.64 x 0.0793607 = 0.130152 m/s.
  EXPECT_NEAR(BEDLOAD_VELOCITY(kTlGred, 0.5f, kTlTaucr, kTlDiam), 0.1301516f, 2.0e-6f);
  // At and below the threshold: 1.64 sqrt(gred d 1e-15) = 2.8924e-9 m/s.
  EXPECT_NEAR(BEDLOAD_VELOCITY(kTlGred, kTlTaucr, kTlTaucr, kTlDiam), 2.8924e-9f, 1.0e-12f);
  EXPECT_NEAR(BEDLOAD_VELOCITY(kTlGred, 0.0f, kTlTaucr, kTlDiam), 2.8924e-9f, 1.0e-12f);
}

// ncells active cells and two ghost cells, one class of 0.2 mm. Every cell wet, 2 m deep,
// 1 m/s, cfrict 0.0025 with uelwc 1 m/s (Cd 0.0025), bed stress 3 Pa, Manning's n 0.02,
// d50 0.2 mm, eddy viscosity 0.1 m^2/s, u* 0.05 m/s, suspended share 0.6.
void tl_grid(int ncells) {
  const int nt = ncells + 2;
  grid_def = GridDef{};
  grid_def.ncells = ncells;
  grid_def.ncellstot = nt;
  flow_def = FlowDef{};
  auto& f = flow_def;
  f.h.resize(nt, 2.0f);
  f.uv.resize(nt, 1.0f);
  f.iwet.resize(nt, 1);
  f.vis.resize(nt, 0.1f);
  fric_def = FricDef{};
  auto& fr = fric_def;
  fr.cfrict.resize(nt, 0.0025f);
  fr.uelwc.resize(nt, 1.0f);
  fr.taub.resize(nt, 3.0f);
  fr.coefman.resize(nt, 0.02f);
  fr.ustar.resize(nt, 0.05f);
  sed_def = SedDef{};
  auto& s = sed_def;
  s.nsed = 1;
  s.gred = kTlGred;
  s.diam.resize(1, kTlDiam);
  s.wsfall.resize(1, kTlWs);
  s.taucr.resize(1, kTlTaucr);
  s.d50.resize(nt, kTlDiam);
  s.fracsusk.resize(nt, 1, 0.6f);
  s.btk.resize(nt, 1, kTlGhost);
}

// Both tables hold T(i, j) = 0.1 + 0.003 i + 0.005 j, which bilinear interpolation returns
// exactly at the continuous positions p = a / 1e-4, q = (x - s) / d + 1.
double tl_plane_at(double a, double q) { return 0.1 + 0.003 * (a / 1.0e-4) + 0.005 * q; }

void tl_plane_tables() {
  susprof_def = SusprofDef{};
  for (auto* t : {&susprof_def.texp, &susprof_def.trouse}) {
    t->resize(SusprofDef::na, SusprofDef::nb);
    for (int i = 1; i <= SusprofDef::na; ++i)
      for (int j = 1; j <= SusprofDef::nb; ++j)
        (*t)(i, j) = static_cast<float>(0.1 + 0.003 * i + 0.005 * j);
  }
}

// The reference cell by hand:
//   a = exp(1 - 0.4 / sqrt(0.0025)) = exp(-7) = 9.118820e-4;
//   grain stress: R = (2e-4)^(1/6) x 0.05 / 0.02 = 0.6045678, tau' = R^1.5 x 3 = 1.4102262 Pa;
//   ub = 1.64 sqrt(15.552439 x 2e-4 x (1.4102262 / 0.1653 - 1)) = 0.2510114 m/s;
//   exponential: c = 2 x 0.02252 / 0.1 = 0.4504, q = 1.4360396, bs = 0.1345367;
//   Rouse: z = 0.02252 / (0.4 x 0.05) = 1.126, q = 23.5, bs = 0.2448565.
constexpr double kTlA = 9.118819655545162e-4;
constexpr double kTlUb = 0.2510114134462161;
constexpr double kTlBsExp = 0.1345366569864375;
constexpr double kTlBsRouse = 0.24485645896663547;

double tl_harmonic(double fs, double bs, double bed_ratio) {
  return 1.0 / (fs / bs + (1.0 - fs) / bed_ratio);
}

class TotalLoadCorrection : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_ = omp_get_max_threads();
    tl_grid(6);
    tl_plane_tables();
    // Cell 1 the reference. Cell 2 dry. Cell 3 all bed load, cell 4 all suspended. Cell 5 all
    // bed load below the threshold. Cell 6 still water.
    auto& f = flow_def;
    auto& s = sed_def;
    f.iwet(2) = 0;
    s.fracsusk(3, 1) = 0.0f;
    s.fracsusk(4, 1) = 1.0f;
    s.fracsusk(5, 1) = 0.0f;
    fric_def.taub(5) = 0.1f;
    f.uv(6) = 0.0f;
    fric_def.uelwc(6) = 0.0f;
  }
  void TearDown() override { omp_set_num_threads(threads_); }

  static void expect_ghosts_untouched() {
    for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i)
      EXPECT_EQ(sed_def.btk(i, 1), kTlGhost) << "ghost cell " << i;
  }

  int threads_ = 1;
};

TEST_F(TotalLoadCorrection, ExponentialProfileHandValues) {
  BTKLOGEXP();
  const auto& btk = sed_def.btk;
  // Reference: bb = ub / U = 0.2510114; btk = 1 / (0.6 / 0.1345367 + 0.4 / 0.2510114).
  EXPECT_NEAR(btk(1, 1), tl_harmonic(0.6, kTlBsExp, kTlUb), 2.0e-6);
  EXPECT_EQ(btk(2, 1), 1.0f);
  EXPECT_NEAR(btk(3, 1), kTlUb, 2.0e-6);     // fs 0: the bed-load ratio
  EXPECT_NEAR(btk(4, 1), kTlBsExp, 2.0e-6);  // fs 1: the suspended-load factor
  EXPECT_EQ(btk(5, 1), 0.1f);                // below the threshold: bb = 0.001, clamped
  // Still water: Cd = 0.0025 x 1e-5 / 1e-5, the same a; bb = ub / 1e-6 capped at 1.
  EXPECT_NEAR(btk(6, 1), tl_harmonic(0.6, kTlBsExp, 1.0), 2.0e-6);
  expect_ghosts_untouched();
}

TEST_F(TotalLoadCorrection, ExponentialProfileDiffusivityOfTheConcentrationEquation) {
  // Constant mixing coefficient: schmidt is 1e25 and the diffusivity is cmixcoef. With
  // 0.0045 m^2/s: c = 2 x 0.02252 / 0.0045 = 10.008889, q = 10.899890.
  auto& s = sed_def;
  s.schmidt = 1.0e25f;
  s.cmixcoef = 0.0045f;
  BTKLOGEXP();
  const double bs = tl_plane_at(kTlA, (10.008888888888889 - 0.01) / 1.01 + 1.0);
  EXPECT_NEAR(s.btk(4, 1), bs, 2.0e-6);
  EXPECT_NEAR(s.btk(1, 1), tl_harmonic(0.6, bs, kTlUb), 2.0e-6);
  // Schmidt number 2 with a mixing coefficient beside it: eps = 0.1 / 2 + 0.05 = 0.1, the
  // reference diffusivity.
  s.schmidt = 2.0f;
  s.cmixcoef = 0.05f;
  BTKLOGEXP();
  EXPECT_NEAR(s.btk(4, 1), kTlBsExp, 2.0e-6);
  // No diffusivity at all: c is infinite, the last column of the table.
  s.schmidt = 1.0e25f;
  s.cmixcoef = 0.0f;
  flow_def.vis.fill(0.0f);
  BTKLOGEXP();
  EXPECT_NEAR(s.btk(4, 1), tl_plane_at(kTlA, 100.0), 2.0e-6);
}

TEST_F(TotalLoadCorrection, RouseProfileHandValues) {
  BTKLOGROUSE();
  const auto& btk = sed_def.btk;
  // Reference: U = 1 > ub, so the bed ratio is ub / U = 0.2510114.
  EXPECT_NEAR(btk(1, 1), tl_harmonic(0.6, kTlBsRouse, kTlUb), 2.0e-6);
  EXPECT_EQ(btk(2, 1), 1.0f);
  EXPECT_NEAR(btk(3, 1), kTlUb, 2.0e-6);       // fs 0: min(ub, U) / U
  EXPECT_NEAR(btk(4, 1), kTlBsRouse, 2.0e-6);  // fs 1: bs
  EXPECT_EQ(btk(5, 1), 0.1f);                  // below the threshold: ub / U about 3e-9
  expect_ghosts_untouched();
}

TEST_F(TotalLoadCorrection, RouseProfileEdges) {
  auto& f = flow_def;
  auto& fr = fric_def;
  auto& s = sed_def;
  // Cell 6: still water, Cd = cfrict uelwc / 1e-6 with uelwc 0.2 m/s (waves) = 500:
  // a = exp(1 - 0.4 / sqrt(500)) = 2.669, beyond the last row (row 120). The bed share counts
  // 0 x U / 1e-20 = 0, so btk = bs / fs = (0.1 + 0.36 + 0.1175) / 0.6 = 0.9625.
  fr.uelwc(6) = 0.2f;
  // Cell 1: a class that moves faster than the current (ub 0.251 > U 0.2): the bed ratio is 1.
  f.uv(1) = 0.2f;
  fr.uelwc(1) = 0.2f;  // Cd 0.0025 again
  // Cell 3: no shear velocity: z infinite, the last column; fs 0.5.
  fr.ustar(3) = 0.0f;
  s.fracsusk(3, 1) = 0.5f;
  BTKLOGROUSE();
  EXPECT_NEAR(s.btk(6, 1), 0.9625, 2.0e-6);
  EXPECT_NEAR(s.btk(1, 1), tl_harmonic(0.6, kTlBsRouse, 1.0), 2.0e-6);
  EXPECT_NEAR(s.btk(3, 1), tl_harmonic(0.5, tl_plane_at(kTlA, 100.0), kTlUb), 2.0e-6);
}

TEST_F(TotalLoadCorrection, BelowThresholdAllSuspendedTakesTheSuspendedFactor) {
  // Cell 5 (bed stress 0.1 Pa, below the threshold) with the capacity formula's split below
  // its thresholds, all suspended: the nearly still bed load does not count.
  sed_def.fracsusk(5, 1) = 1.0f;
  BTKLOGEXP();
  EXPECT_NEAR(sed_def.btk(5, 1), kTlBsExp, 2.0e-6);
  BTKLOGROUSE();
  EXPECT_NEAR(sed_def.btk(5, 1), kTlBsRouse, 2.0e-6);
}

TEST_F(TotalLoadCorrection, RelativeRoughnessFollowsTheDrag) {
  // Cd = cfrict uelwc / U = 0.004 x 1.2 / 1.5 = 0.0032: a = exp(1 - 0.4 / sqrt(0.0032))
  // = exp(1 - 7.0710678) = 2.3096e-3 (p = 23.096); all suspended, so btk = bs.
  auto& s = sed_def;
  flow_def.uv(4) = 1.5f;
  fric_def.cfrict(4) = 0.004f;
  fric_def.uelwc(4) = 1.2f;
  BTKLOGEXP();
  const double a = std::exp(1.0 - 0.4 / std::sqrt(0.0032));
  EXPECT_NEAR(s.btk(4, 1), tl_plane_at(a, (0.4504 - 0.01) / 1.01 + 1.0), 3.0e-6);
  BTKLOGROUSE();
  EXPECT_NEAR(s.btk(4, 1), tl_plane_at(a, 23.5), 3.0e-6);
}

TEST(TotalLoadCorrectionBounds, RandomCellsWithinBoundsAndThreadIndependent) {
  constexpr int n = 400;
  tl_grid(n);
  auto& f = flow_def;
  auto& fr = fric_def;
  auto& s = sed_def;
  std::mt19937 gen(49);
  std::uniform_real_distribution<float> u01(0.0f, 1.0f);
  for (int i = 1; i <= n; ++i) {
    f.iwet(i) = u01(gen) < 0.1f ? 0 : 1;
    f.h(i) = 0.05f + 10.0f * u01(gen);
    f.uv(i) = u01(gen) < 0.1f ? 0.0f : 2.0f * u01(gen);
    f.vis(i) = u01(gen) < 0.1f ? 0.0f : 0.5f * u01(gen);
    fr.cfrict(i) = 0.0005f + 0.02f * u01(gen);
    fr.uelwc(i) = u01(gen) < 0.1f ? 0.0f : 2.0f * u01(gen);
    fr.taub(i) = 5.0f * u01(gen);
    fr.coefman(i) = u01(gen) < 0.05f ? 0.0f : 0.01f + 0.04f * u01(gen);
    fr.ustar(i) = u01(gen) < 0.05f ? 0.0f : 0.1f * u01(gen);
    s.d50(i) = u01(gen) < 0.05f ? 0.0f : 1.0e-4f + 1.0e-3f * u01(gen);
    s.fracsusk(i, 1) = u01(gen);
  }
  const int threads = omp_get_max_threads();
  for (int mode : {1, 2}) {
    s.itlcorr = mode;
    susprof_def = SusprofDef{};
    SUSPROF_TABLE_INIT();
    const auto run = mode == 1 ? BTKLOGEXP : BTKLOGROUSE;
    std::vector<float> first;
    for (int nt : {1, 4}) {
      omp_set_num_threads(nt);
      run();
      std::vector<float> now;
      for (int i = 1; i <= n; ++i) {
        const float b = s.btk(i, 1);
        ASSERT_GE(b, 0.1f) << "mode " << mode << " cell " << i << " h " << f.h(i) << " uv "
                           << f.uv(i) << " vis " << f.vis(i) << " ustar " << fr.ustar(i);
        ASSERT_LE(b, 1.0f) << "mode " << mode << " cell " << i;
        if (f.iwet(i) == 0) {
          EXPECT_EQ(b, 1.0f) << "dry cell " << i;
        }
        now.push_back(b);
      }
      if (first.empty())
        first = now;
      else
        EXPECT_EQ(now, first) << "mode " << mode << " at " << nt << " threads";
    }
  }
  omp_set_num_threads(threads);
}

}  // namespace
}  // namespace zor
