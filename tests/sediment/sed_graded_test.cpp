// The graded bed's per-step settings against values worked out by hand: the mixing-layer
// thickness of each rule (the grain-size rule at 0.2 mm, the constant rule on a coarse cell, the
// wave-ripple rule at mobility numbers 10, 100, 250 and beyond, no waves against the grain-size
// rule, the upper bound dbmax); the hiding and exposure factors of Egiazaroff, Parker and Wu
// (one class, equal diameters, a two-class mixture, the bounds, an empty mixing layer, 1 and 4
// threads); Dey's slope factor up, down and across the current and at or beyond the repose
// slope; Bailard's correction of the capacity on flat, adverse, steep and favourable slopes.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr float kMark = -7.0f;  // what a routine must leave alone

double rel(double got, double want) { return std::fabs(got / want - 1.0); }

// ncells active cells and one ghost cell, nsed classes of diameters diam (m), nlay = 2 layers;
// still water without bed slopes; every correction factor 1, the ghost cell's kMark.
void graded_grid(int ncells, const std::vector<float>& diam) {
  const int nt = ncells + 1, nsed = static_cast<int>(diam.size());
  run_def = RunDef{};
  run_def.runmode = 1;
  grid_def = GridDef{};
  grid_def.ncells = ncells;
  grid_def.ncellstot = nt;
  grid_def.dzbx.resize(nt, 0.0f);
  grid_def.dzby.resize(nt, 0.0f);
  flow_def = FlowDef{};
  flow_def.u.resize(nt, 0.0f);
  flow_def.v.resize(nt, 0.0f);
  flow_def.uv.resize(nt, 0.0f);
  fric_def = FricDef{};
  fric_def.uelwc.resize(nt, 1.0f);
  steer_def = SteerDef{};
  sed_def = SedDef{};
  auto& s = sed_def;
  s.nsed = nsed;
  s.nlay = 2;
  s.diam.resize(nsed);
  for (int k = 1; k <= nsed; ++k) s.diam(k) = diam[static_cast<std::size_t>(k - 1)];
  s.d50.resize(nt, 0.0f);
  s.layer_thickness.resize(nt, 2, kMark);
  s.mixing_thickness.resize(nt, kMark);
  s.pbk.resize(nt, nsed, 2, 0.0f);
  s.varsigma.resize(nt, nsed, 1.0f);
  for (int k = 1; k <= nsed; ++k) s.varsigma(nt, k) = kMark;
}

void set_fractions(int i, const std::vector<float>& p) {
  for (std::size_t k = 0; k < p.size(); ++k) sed_def.pbk(i, static_cast<int>(k) + 1, 1) = p[k];
}

// ---- Mixing layer ----

// d50 = 2^-9 m (1.95 mm) under gred = 5 m/s^2 gives gred d50 = 5 2^-9 exactly, so the orbital
// velocities 0.3125, 0.98821 (sqrt(500 2^-9)), 1.5625 and 3.125 m/s give the mobility numbers
// psi = 10, 100, 250 and 1000. Over 40 s, A = Uw 40 / (2 pi):
//   psi 10:   A = 1.989437, eta = 0.22 A = 0.437676, db = eta / 2 = 0.218838 m (the grain rule
//             gives 0.5 x 142.85715 x 2^-9 = 0.139509 m, the other ripple branch 0.2229 A);
//   psi 100:  over 100 s A = 15.727879, eta = 2.8e-13 150^5 A = 0.334414, db = 0.167207 m;
//   psi 250 and beyond: eta = 0, db = 0.139509 m.
// Without waves, 0.2 mm: 0.0002 / 0.014 = 0.0142857 m (above dbmin 0.01 and 2 d50).
TEST(MixingLayer, EachRuleAgainstHandValues) {
  struct Case {
    const char* what;
    bool constant;
    int runmode;
    float dbmix, dbmax, d50, Uw, T, want;
  };
  const float dg = 0.001953125f;  // 2^-9 m
  const Case cases[] = {
      {"no waves, 0.2 mm", false, 1, 0.01f, 0.5f, 2.0e-4f, 0, 0, 0.0142857f},
      {"no waves, 0.1 mm: dbmin", false, 1, 0.01f, 0.5f, 1.0e-4f, 0, 0, 0.01f},
      {"no waves, 10 mm: dbmax", false, 1, 0.01f, 0.5f, 0.01f, 0, 0, 0.5f},
      {"constant, fine cell", true, 1, 0.01f, 0.5f, 2.0e-4f, 0, 0, 0.01f},
      {"constant, coarse cell: 2 d50", true, 1, 0.01f, 0.5f, 0.008f, 0, 0, 0.016f},
      {"constant above dbmax", true, 1, 0.8f, 0.5f, 2.0e-4f, 0, 0, 0.5f},
      {"constant under waves", true, 3, 0.03f, 0.5f, dg, 0.3125f, 40, 0.03f},
      {"waves, psi 10", false, 3, 0.01f, 0.5f, dg, 0.3125f, 40, 0.218838f},
      {"waves, psi 100", false, 3, 0.01f, 0.5f, dg, 0.98821177f, 100, 0.167207f},
      {"waves, psi 250", false, 3, 0.01f, 0.5f, dg, 1.5625f, 40, 0.139509f},
      {"waves, psi 1000", false, 3, 0.01f, 0.5f, dg, 3.125f, 40, 0.139509f},
      {"waves, psi 10, long period: dbmax", false, 3, 0.01f, 0.5f, dg, 0.3125f, 400, 0.5f},
      {"waves, no orbital velocity, 0.2 mm", false, 3, 0.01f, 0.5f, 2.0e-4f, 0, 6, 0.0142857f},
      {"waves, d50 0: dbmin", false, 3, 0.01f, 0.5f, 0, 0.5f, 6, 0.01f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    graded_grid(2, {1.0e-4f, 4.0e-4f});
    auto& s = sed_def;
    run_def.runmode = c.runmode;
    s.constmixlay = c.constant;
    s.dmixlay = c.dbmix;
    s.dbmax = c.dbmax;
    s.gred = 5.0f;
    s.d50.fill(c.d50);
    steer_def.Worb.resize(3, c.Uw);
    steer_def.Wper.resize(3, c.T);
    MIXING_LAYER();
    const auto& d = s.mixing_thickness;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_LT(rel(static_cast<float>(d(i)), c.want), 1e-5) << "cell " << i << ": " << d(i);
      EXPECT_EQ(static_cast<float>(d(i)), d(i)) << "cell " << i << ": a single-precision value";
      for (int l = 1; l <= 2; ++l)
        EXPECT_EQ(s.layer_thickness(i, l), kMark)
            << "cell " << i << ": the layers wait for their balance";
    }
    EXPECT_EQ(d(3), kMark) << "ghost cell";
  }
}

// The wave rule with no orbital motion is the grain-size rule, grain for grain.
TEST(MixingLayer, WaveRuleWithoutWavesIsTheGrainSizeRule) {
  const std::vector<float> d50 = {1.0e-4f, 1.5e-4f, 2.0e-4f, 3.0e-4f, 6.0e-4f, 1.0e-3f, 5.0e-3f};
  graded_grid(static_cast<int>(d50.size()), {1.0e-4f, 4.0e-4f});
  auto& s = sed_def;
  s.gred = 15.55f;
  for (std::size_t i = 0; i < d50.size(); ++i) s.d50(static_cast<int>(i) + 1) = d50[i];
  MIXING_LAYER();
  std::vector<float> grain(d50.size());
  for (std::size_t i = 0; i < d50.size(); ++i)
    grain[i] = static_cast<float>(s.mixing_thickness(static_cast<int>(i) + 1));
  run_def.runmode = 3;
  steer_def.Worb.resize(grid_def.ncellstot, 0.0f);
  steer_def.Wper.resize(grid_def.ncellstot, 8.0f);
  MIXING_LAYER();
  for (std::size_t i = 0; i < d50.size(); ++i)
    EXPECT_FLOAT_EQ(static_cast<float>(s.mixing_thickness(static_cast<int>(i) + 1)), grain[i])
        << "d50 " << d50[i];
}

// ---- Hiding and exposure ----

// Egiazaroff: (log10 19 / log10(19 r))^2 with 1.278753 for log10 19:
//   r = 2: (1.278753 / log10 38)^2 = 0.655206; r = 0.5: 1.710571; r = 0.25: 3.570994;
//   r = 0.1: 21.0442 (bounded to 10 by the routine); r = 0.01: 3.143446 (below 1/19 it falls
//   again); r = 1: 0.999999.
TEST(HidingExposure, EgiazaroffFactorByHand) {
  const struct {
    float r, want;
  } cases[] = {{2.0f, 0.655206f}, {0.5f, 1.710571f},  {0.25f, 3.570994f},
               {0.1f, 21.0442f},  {0.01f, 3.143446f}, {1.0f, 0.999999f}};
  for (const auto& c : cases)
    EXPECT_LT(rel(EGIAZAROFF_FACTOR(c.r * 3.0e-4f, 3.0e-4f), c.want), 1e-5) << "dk/dm " << c.r;
}

// Classes of 0.1, 0.4 and 1 mm. Cell 1: fractions 2/3, 1/3, 0, so dm = 0.2 mm: 1.710571,
// 0.655206 and (1.278753 / log10 95)^2 = 0.418 (r = 5). Cell 2: all 1 mm, so r = 0.1, 0.4
// and 1: 10 (21.04 bounded), (1.278753 / log10 7.6)^2 = 2.108 and 1. Cell 3: empty, dm = 0:
// 0.1 for every class.
TEST(HidingExposure, EgiazaroffRoutineOnAMixture) {
  graded_grid(3, {1.0e-4f, 4.0e-4f, 1.0e-3f});
  set_fractions(1, {2.0f / 3.0f, 1.0f / 3.0f, 0.0f});
  set_fractions(2, {0.0f, 0.0f, 1.0f});
  HIDEXPEGIAZAROFF();
  const auto& vs = sed_def.varsigma;
  const double L = 1.278753;
  EXPECT_LT(rel(vs(1, 1), 1.710571), 1e-5) << vs(1, 1);
  EXPECT_LT(rel(vs(1, 2), 0.655206), 1e-5) << vs(1, 2);
  EXPECT_LT(rel(vs(1, 3), std::pow(L / std::log10(95.0), 2)), 1e-5) << vs(1, 3);
  EXPECT_EQ(vs(2, 1), 10.0f);
  EXPECT_LT(rel(vs(2, 2), std::pow(L / std::log10(7.6), 2)), 1e-5) << vs(2, 2);
  EXPECT_LT(rel(vs(2, 3), 1.0), 1e-5) << vs(2, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(vs(3, k), 0.1f) << "empty mixing layer, class " << k;
    EXPECT_EQ(vs(4, k), kMark) << "ghost cell, class " << k;
  }
}

// Parker: (d50 / dk)^m. m 0.3, a class twice the median: 0.5^0.3 = 0.812252; the median class
// 1; a class of a tenth of the median 10^0.3 = 1.995262; m 0: 1; a median of 0: 0.1 (bound);
// m 2 and a class of a fifth of the median: 25, bounded to 10.
TEST(HidingExposure, ParkerByHand) {
  EXPECT_LT(rel(PARKER_FACTOR(4.0e-4f, 2.0e-4f, 0.3f), 0.812252), 1e-5);
  EXPECT_LT(rel(PARKER_FACTOR(2.0e-4f, 2.0e-4f, 0.3f), 1.0), 1e-6);
  EXPECT_EQ(PARKER_FACTOR(4.0e-4f, 2.0e-4f, 0.0f), 1.0f);
  graded_grid(3, {2.0e-5f, 2.0e-4f, 4.0e-4f});
  auto& s = sed_def;
  s.hidexpcoef = 0.3f;
  s.d50(1) = 2.0e-4f;
  s.d50(2) = 0.0f;
  s.d50(3) = 1.0e-4f;
  HIDEXPPARKER();
  const auto& vs = s.varsigma;
  EXPECT_LT(rel(vs(1, 1), 1.995262), 1e-5) << vs(1, 1);
  EXPECT_LT(rel(vs(1, 2), 1.0), 1e-6) << vs(1, 2);
  EXPECT_LT(rel(vs(1, 3), 0.812252), 1e-5) << vs(1, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(vs(2, k), 0.1f) << "median 0, class " << k;
  EXPECT_LT(rel(vs(3, 3), std::pow(0.25, 0.3)), 1e-5) << vs(3, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(vs(4, k), kMark) << "ghost cell, class " << k;
  s.hidexpcoef = 2.0f;
  s.d50(3) = 1.0e-4f;
  HIDEXPPARKER();
  EXPECT_EQ(vs(3, 1), 10.0f) << "(0.1 mm / 0.02 mm)^2 = 25";
  s.hidexpcoef = 0.0f;
  HIDEXPPARKER();
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(vs(1, k), 1.0f) << "m 0, class " << k;
}

// Wu: ph = sum p_j d_j / (d_k + d_j), pe = d_k sum p_j / (d_k + d_j). Classes of 1 and 2 mm in
// equal parts, m 0.6: for the fine class ph = 0.25 + 1/3, pe = 0.25 + 1/6, ratio 1.4,
// 1.4^0.6 = 1.223705; for the coarse class ph = 1/6 + 0.25, pe = 2 (1/6 + 1/8), ratio 5/7,
// (5/7)^0.6 = 0.817190. One class, equal diameters, every fraction 0: 1.
TEST(HidingExposure, WuByHand) {
  const std::vector<float> d2 = {1.0e-3f, 2.0e-3f}, p2 = {0.5f, 0.5f};
  EXPECT_LT(rel(WU_HIDEXP_FACTOR(2, d2, 1, p2, 0.6f), 1.223705), 1e-5);
  EXPECT_LT(rel(WU_HIDEXP_FACTOR(2, d2, 2, p2, 0.6f), 0.817190), 1e-5);
  const std::vector<float> d1 = {3.0e-4f}, p1 = {1.0f};
  EXPECT_FLOAT_EQ(WU_HIDEXP_FACTOR(1, d1, 1, p1, 0.6f), 1.0f);
  const std::vector<float> d3 = {3.0e-4f, 3.0e-4f, 3.0e-4f}, p3 = {0.2f, 0.3f, 0.5f};
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(WU_HIDEXP_FACTOR(3, d3, k, p3, 1.0f), 1.0f) << k;
  const std::vector<float> p0 = {0.0f, 0.0f};
  EXPECT_EQ(WU_HIDEXP_FACTOR(2, d2, 1, p0, 0.6f), 1.0f);
}

// The routine on 40 cells of varied mixtures gives the point formula's factors of each cell
// (unbounded: a fine class in a coarse mixture passes 10), the same at 1 and 4 threads.
TEST(HidingExposure, WuRoutineMatchesThePointFormulaAtAnyThreadCount) {
  const std::vector<float> d = {6.0e-5f, 2.0e-4f, 6.0e-4f, 2.0e-3f, 2.0e-2f};
  const int n = 40;
  graded_grid(n, d);
  auto& s = sed_def;
  s.hidexpcoef = 1.0f;
  std::vector<std::vector<float>> p(n, std::vector<float>(d.size()));
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (std::size_t k = 0; k < d.size(); ++k) sum += p[i - 1][k] = float((i * (k + 3)) % 7 + 1);
    for (auto& x : p[i - 1]) x /= sum;
    set_fractions(i, p[i - 1]);
  }
  set_fractions(n, {0.001f, 0.0f, 0.0f, 0.0f, 0.999f});
  p[n - 1] = {0.001f, 0.0f, 0.0f, 0.0f, 0.999f};
  const int saved = omp_get_max_threads();
  std::vector<float> one;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    sed_pbkwu_fit();  // one row of fractions per thread, as the set-up sizes them
    s.varsigma.fill(-1.0f);
    HIDEXPWU();
    std::vector<float> got;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 5; ++k) {
        got.push_back(s.varsigma(i, k));
        EXPECT_FLOAT_EQ(s.varsigma(i, k), WU_HIDEXP_FACTOR(5, d, k, p[i - 1], 1.0f))
            << "cell " << i << " class " << k << " at " << threads << " threads";
      }
    if (one.empty())
      one = got;
    else
      EXPECT_EQ(got, one) << "1 against 4 threads";
  }
  omp_set_num_threads(saved);
  EXPECT_GT(s.varsigma(n, 1), 10.0f) << "fine grains in gravel are not bounded";
}

// Codes 0, 4 and 5 leave the factors as they are.
TEST(HidingExposure, CodesWithoutAFactorLeaveTheFactors) {
  for (int code : {0, 4, 5}) {
    graded_grid(2, {1.0e-4f, 4.0e-4f});
    set_fractions(1, {0.5f, 0.5f});
    sed_def.d50.fill(2.0e-4f);
    sed_def.hidexpcoef = 1.0f;
    sed_def.ihidexp = code;
    sed_def.varsigma(1, 2) = 3.0f;
    sed_hiding_exposure();
    EXPECT_EQ(sed_def.varsigma(1, 1), 1.0f) << "code " << code;
    EXPECT_EQ(sed_def.varsigma(1, 2), 3.0f) << "code " << code;
  }
}

// ---- Bed-slope corrections ----

// Dey with the repose slope tan 32 deg = 0.6249:
//   sl 0.3124:  (1 + 0.49992)^0.75 = 1.355349;
//   |st| 0.3124: (1 - 0.49992)^0.37 = 0.773828 (either sign);
//   sl -0.3124: 0.50008^0.75 = 0.594675;
//   sl -0.62:   0.007841^0.75 = 0.0264, below 0.1: 0.1;
//   sl at or beyond -0.6249, |st| at or beyond 0.6249: 0.1; flat: 1.
TEST(BedSlopeCorrection, DeyFactorByHand) {
  const struct {
    float sl, st, want;
  } cases[] = {{0.3124f, 0.0f, 1.355349f},  {0.0f, 0.3124f, 0.773828f}, {0.0f, -0.3124f, 0.773828f},
               {-0.3124f, 0.0f, 0.594675f}, {-0.62f, 0.0f, 0.1f},       {-0.6249f, 0.0f, 0.1f},
               {-0.7f, 0.0f, 0.1f},         {0.0f, 0.6249f, 0.1f},      {0.2f, -0.9f, 0.1f},
               {0.0f, 0.0f, 1.0f}};
  for (const auto& c : cases)
    EXPECT_LT(rel(DEY_SLOPE_FACTOR(c.sl, c.st, 0.6249f), c.want), 1e-5)
        << "sl " << c.sl << " st " << c.st << ": " << DEY_SLOPE_FACTOR(c.sl, c.st, 0.6249f);
}

// Four cells: 1 m/s along x up a slope of 0.3124; along y (v = 1) over the same x slope, which
// is then a side slope (st = -0.3124); 1e-4 m/s up the slope (left alone); along x over a flat
// bed. After Wu's factor 2 in every class: 2 x 1.355349, 2 x 0.773828, 2, 2. Without a hiding
// routine that rewrites the factors (code 0), the factor is the slope factor itself, again in
// the next step, not its square.
TEST(BedSlopeCorrection, DeyMultipliesTheFactorsOfEveryClass) {
  for (int code : {3, 0}) {
    SCOPED_TRACE(code);
    graded_grid(4, {1.0e-4f, 4.0e-4f});
    auto& s = sed_def;
    auto& f = flow_def;
    s.repose = 0.6249f;
    s.ihidexp = code;
    for (int i : {1, 2, 3}) grid_def.dzbx(i) = 0.3124f;
    f.u(1) = 1.0f;
    f.v(2) = 1.0f;
    f.u(3) = 1.0e-4f;
    f.u(4) = -1.0f;
    for (int i = 1; i <= 4; ++i) f.uv(i) = std::hypot(f.u(i), f.v(i));
    const float base = code == 3 ? 2.0f : 1.0f;
    for (int step = 1; step <= 2; ++step) {
      for (int i = 1; i <= 4; ++i)
        for (int k = 1; k <= 2; ++k)
          if (code == 3) s.varsigma(i, k) = 2.0f;
      BEDSLOPECOR_DEY();
      const double want[] = {base * 1.355349, base * 0.773828, base, base};
      for (int i = 1; i <= 4; ++i)
        for (int k = 1; k <= 2; ++k)
          EXPECT_LT(rel(s.varsigma(i, k), want[i - 1]), 1e-5)
              << "step " << step << " cell " << i << " class " << k << ": " << s.varsigma(i, k);
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(s.varsigma(5, k), kMark) << "ghost cell";
    }
  }
}

// Bailard with cb 1.6, cs 0.02, uelwc 1 m/s, ws 0.02 m/s, a capacity of 1 kg/m^3 half
// suspended; s is the slope along the current:
//   flat:                 unchanged;
//   s 0.3125 (along x):   Cb = 0.5 (1 - 0.5) = 0.25, Cs = (1 - 0.3125) 0.5 = 0.34375,
//                         C = 0.59375, fs = 0.578947;
//   s 0.3125 (v = -1 down a y slope of -0.3125): the same;
//   s 0.8 > 1/cb:         Cb = 0 (not -0.14), Cs = 0.2 x 0.5 = 0.1, C = 0.1, fs = 1;
//   s 2:                  both parts 0: C = 0, fs = 0;
//   s -0.25:              Cb = 0.5 x 1.4 = 0.7, Cs = 0.5 x 1.25 = 0.625, C = 1.325,
//                         fs = 0.471698;
//   0.5e-4 m/s up s 0.8:  unchanged.
// A class with a capacity below 1e-5 kg/m^3 is left as it is.
TEST(BedSlopeCorrection, BailardScalesTheBedAndSuspendedParts) {
  graded_grid(7, {2.0e-4f, 4.0e-4f});
  auto& s = sed_def;
  auto& f = flow_def;
  auto& g = grid_def;
  s.bsbedcoef = 1.6f;
  s.bssuscoef = 0.02f;
  s.wsfall.resize(2, 0.02f);
  s.CtstarP.resize(8, 2, 1.0f);
  s.fracsusk.resize(8, 2, 0.5f);
  for (int i = 1; i <= 8; ++i) {
    s.CtstarP(i, 2) = 5.0e-6f;
    f.u(i) = 1.0f;
  }
  f.u(3) = 0.0f;
  f.v(3) = -1.0f;
  f.u(7) = 0.5e-4f;
  const float dzbx[] = {0.0f, 0.3125f, 0.0f, 0.8f, 2.0f, -0.25f, 0.8f};
  for (int i = 1; i <= 7; ++i) {
    g.dzbx(i) = dzbx[i - 1];
    f.uv(i) = std::hypot(f.u(i), f.v(i));
  }
  g.dzby(3) = -0.3125f;
  s.CtstarP(8, 1) = s.fracsusk(8, 1) = kMark;
  BEDSLOPECOR_BAILARD();
  const struct {
    float C, fs;
  } want[] = {{1.0f, 0.5f}, {0.59375f, 0.578947f}, {0.59375f, 0.578947f}, {0.1f, 1.0f},
              {0.0f, 0.0f}, {1.325f, 0.471698f},   {1.0f, 0.5f}};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(s.CtstarP(i, 1), want[i - 1].C, 1e-6) << "cell " << i;
    EXPECT_NEAR(s.fracsusk(i, 1), want[i - 1].fs, 1e-6) << "cell " << i;
    EXPECT_EQ(s.CtstarP(i, 2), 5.0e-6f) << "cell " << i << ": capacity below 1e-5";
    EXPECT_EQ(s.fracsusk(i, 2), 0.5f) << "cell " << i << ": capacity below 1e-5";
  }
  EXPECT_EQ(s.CtstarP(8, 1), kMark) << "ghost cell";
}

// Pure bed load keeps its suspended share 0 and pure suspended load 1, on any slope.
TEST(BedSlopeCorrection, BailardKeepsPureBedAndPureSuspendedLoad) {
  graded_grid(3, {2.0e-4f, 4.0e-4f});
  auto& s = sed_def;
  s.bsbedcoef = 1.6f;
  s.bssuscoef = 0.02f;
  s.wsfall.resize(2, 0.02f);
  s.CtstarP.resize(4, 2, 1.0f);
  s.fracsusk.resize(4, 2, 0.0f);
  const float slope[] = {0.3125f, 0.9f, -0.5f};
  for (int i = 1; i <= 3; ++i) {
    s.fracsusk(i, 2) = 1.0f;
    flow_def.u(i) = flow_def.uv(i) = 1.0f;
    grid_def.dzbx(i) = slope[i - 1];
  }
  BEDSLOPECOR_BAILARD();
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(s.CtstarP(i, 1), std::max(1.0f - 1.6f * slope[i - 1], 0.0f), 1e-6) << i;
    EXPECT_EQ(s.fracsusk(i, 1), 0.0f) << i;
    EXPECT_NEAR(s.CtstarP(i, 2), std::max(1.0f - slope[i - 1], 0.0f), 1e-6) << i;
    EXPECT_EQ(s.fracsusk(i, 2), 1.0f) << i;
  }
}

}  // namespace
}  // namespace zor
