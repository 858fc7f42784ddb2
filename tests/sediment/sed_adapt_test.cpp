// Adaptation of the total load: the coefficient alphat of every method on a row of four cells
// (with two ghost cells), the bed-load and suspended-load lengths of every method with their
// floor of five drying depths, the point formulas of the suspended adaptation against values
// worked out from their published forms, and the same arrays at 1 and 4 threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"

namespace zor {
namespace {

constexpr int kAdaptCells = 4;  // active cells
constexpr int kAdaptTot = 6;    // with two ghost cells
constexpr float kAdaptWs = 0.02f;
constexpr float kAdaptLmin = 0.25f;  // 5 hmin with hmin 0.05 m

double rel_err(double got, double want) { return std::fabs(got / want - 1.0); }

// A wet row of cells with U 1 m/s, h 2 m and u* 0.05 m/s, one class settling at 0.02 m/s;
// cell 4 is dry. Cell by cell the test then sets what it varies.
class SedAdapt : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};
    grid_def.ncells = kAdaptCells;
    grid_def.ncellstot = kAdaptTot;
    hydro_def = HydroDef{};
    hydro_def.hmin = 0.05f;
    hydro_def.viscos = 1.0e-6f;
    flow_def = FlowDef{};
    flow_def.iwet.resize(kAdaptTot, 1);
    flow_def.iwet(4) = 0;
    flow_def.uv.resize(kAdaptTot, 1.0f);
    flow_def.h.resize(kAdaptTot, 2.0f);
    fric_def = FricDef{};
    fric_def.ustar.resize(kAdaptTot, 0.05f);
    sed_def = SedDef{};
    auto& s = sed_def;
    s.nsed = 1;
    s.singlesize = true;
    s.wsfall.resize(1, kAdaptWs);
    s.alphat.resize(kAdaptTot, 1.0f);
    s.dzb.resize(kAdaptTot, 0.0f);
    s.fracsus.resize(kAdaptTot, 1.0f);
    s.d50.resize(kAdaptTot, 0.0002f);
    s.d90.resize(kAdaptTot, 0.0005f);
    s.adlentot.resize(kAdaptTot, s.lentot);
    s.adlenbed.resize(kAdaptTot, s.lenbed);
    s.adlensus.resize(kAdaptTot, s.lensus);
    s.wsref.resize(kAdaptTot, 0.0f);  // the reference fall velocity's scratch, as set up
  }
};

TEST_F(SedAdapt, ConstantLengthGivesSpeedTimesDepthOverLength) {
  // Defaults: CONSTANT_LENGTH of 10 m. alphat = U h / (ws L) = 1 x 2 / (0.02 x 10) = 10.
  flow_def.uv(3) = 0.0f;  // still water exchanges nothing either
  ADAPTCOEF();
  const auto& a = sed_def.alphat;
  EXPECT_NEAR(a(1), 10.0f, 1e-5f);
  EXPECT_NEAR(a(2), 10.0f, 1e-5f);
  EXPECT_EQ(a(3), 0.0f);
  EXPECT_EQ(a(4), 0.0f) << "dry cell";
  // Ghost cells keep their set-up value.
  EXPECT_EQ(a(5), 1.0f);
  EXPECT_EQ(a(6), 1.0f);
  // The exchange rate alphat ws is U h / L exactly as the single class sees it.
  EXPECT_NEAR(a(1) * sed_def.wsfall(1), 0.2f, 1e-7f);
}

TEST_F(SedAdapt, ConstantTimeDoesNotDependOnTheSpeed) {
  // L = U T, so alphat = h / (ws T) = 2 / (0.02 x 2) = 50 at every speed.
  sed_def.iadapttot = 2;
  flow_def.uv(1) = 0.0f;
  flow_def.uv(2) = 0.3f;
  flow_def.uv(3) = 3.0f;
  ADAPTCOEF();
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(sed_def.alphat(i), 50.0f, 1e-4f) << "cell " << i;
  EXPECT_EQ(sed_def.alphat(4), 0.0f);
}

TEST_F(SedAdapt, SpatialLengthTakesEachCellsLength) {
  auto& s = sed_def;
  s.iadapttot = 3;
  const float len[kAdaptCells] = {20.0f, 5.0f, 0.1f, 8.0f};
  for (int i = 1; i <= kAdaptCells; ++i) s.adlentot(i) = len[i - 1];
  ADAPTCOEF();
  // 2 / (0.02 L): 5, 20 and 1000 (no floor on the given lengths); dry 0.
  EXPECT_NEAR(s.alphat(1), 5.0f, 1e-5f);
  EXPECT_NEAR(s.alphat(2), 20.0f, 1e-4f);
  EXPECT_NEAR(s.alphat(3), 1000.0f, 1e-2f);
  EXPECT_EQ(s.alphat(4), 0.0f);
}

TEST_F(SedAdapt, ErosionAndDepositionLengthsFollowThePreviousBedChange) {
  auto& s = sed_def;
  s.iadapttot = 4;
  s.lenerostot = 10.0f;
  s.lendepotot = 4.0f;
  s.dzb(1) = 1.0e-6f;  // the bed rose: deposition length
  s.dzb(2) = 0.0f;     // no change counts as erosion
  s.dzb(3) = -0.01f;   // eroding
  ADAPTCOEF();
  EXPECT_NEAR(s.alphat(1), 25.0f, 1e-4f);  // 2 / (0.02 x 4)
  EXPECT_NEAR(s.alphat(2), 10.0f, 1e-5f);
  EXPECT_NEAR(s.alphat(3), 10.0f, 1e-5f);
}

TEST_F(SedAdapt, CombinedMethodsOfTheSetUpLengths) {
  // Bed and suspended lengths kept from the set-up (CONSTANT_LENGTH, SPATIAL_LENGTH for the
  // bed): the maximum, or the mean weighted by the suspended share; the floor does not apply
  // to a set-up length (0.1 m < 5 hmin).
  struct Case {
    int tot, bed;
    float lbed, lsus, fsus, ltot;
  };
  const Case cases[] = {
      {5, 1, 7.0f, 9.0f, 0.5f, 9.0f}, {5, 3, 12.0f, 9.0f, 0.5f, 12.0f},
      {6, 1, 7.0f, 9.0f, 0.5f, 8.0f}, {6, 3, 7.0f, 9.0f, 0.25f, 7.5f},
      {6, 1, 7.0f, 9.0f, 1.0f, 9.0f}, {5, 1, 0.1f, 0.1f, 1.0f, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.tot) + " bed " + std::to_string(c.bed) + " fracsus " +
                 std::to_string(c.fsus));
    SetUp();
    auto& s = sed_def;
    s.iadapttot = c.tot;
    s.iadaptbed = c.bed;
    s.adlenbed.fill(c.lbed);
    s.adlensus.fill(c.lsus);
    s.fracsus.fill(c.fsus);
    ADAPTCOEF();
    for (int i = 1; i <= kAdaptCells; ++i) {
      EXPECT_NEAR(s.adlentot(i), c.ltot, 1e-6f) << "cell " << i;
      EXPECT_EQ(s.adlenbed(i), c.lbed);
      EXPECT_EQ(s.adlensus(i), c.lsus);
    }
    EXPECT_NEAR(s.alphat(1), 2.0 / (kAdaptWs * c.ltot), 1e-4 * 2.0 / (kAdaptWs * c.ltot));
    EXPECT_EQ(s.alphat(4), 0.0f);
  }
}

TEST_F(SedAdapt, BedLoadLengthsByMethodWithTheirFloor) {
  // Cells: U 1, 0.01, 1, 0 m/s and h 2, 2, 0.01, 2 m; the bed rose in cell 1 only.
  struct Case {
    int method;
    float want[kAdaptCells];
  };
  const Case cases[] = {
      {1, {10.0f, 10.0f, 10.0f, 10.0f}},          // kept
      {2, {3.0f, kAdaptLmin, 3.0f, kAdaptLmin}},  // U T with T 3 s
      {3, {10.0f, 10.0f, 10.0f, 10.0f}},          // kept: no dataset for the bed load
      {4, {kAdaptLmin, 6.0f, 6.0f, 6.0f}},        // deposition 0.1 m -> floor; erosion 6 m
      {5, {8.0f, 8.0f, kAdaptLmin, 8.0f}},        // f h with f 4
      {9, {10.0f, 10.0f, 10.0f, 10.0f}},          // unknown code: kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bed method " + std::to_string(c.method));
    SetUp();
    auto& s = sed_def;
    flow_def.uv(2) = 0.01f;
    flow_def.h(3) = 0.01f;
    flow_def.uv(4) = 0.0f;
    s.dzb(1) = 0.001f;
    s.iadaptbed = c.method;
    s.tbed = 3.0f;
    s.lendepobed = 0.1f;
    s.lenerosbed = 6.0f;
    s.depthfacbed = 4.0f;
    ADAPTLENBED();
    for (int i = 1; i <= kAdaptCells; ++i) {
      EXPECT_NEAR(s.adlenbed(i), c.want[i - 1], 1e-6f) << "cell " << i;
      if (c.method == 2 || c.method == 4 || c.method == 5) {
        EXPECT_GE(s.adlenbed(i), 5.0f * hydro_def.hmin) << "cell " << i;
      }
    }
    EXPECT_EQ(s.adlenbed(5), 10.0f) << "ghost cell";
  }
}

TEST_F(SedAdapt, SuspendedLoadLengthsByMethodWithTheirFloor) {
  // Cell 1: U 1 m/s, h 2 m, ws 0.02 m/s, u* 0.05 m/s, d90 0.5 mm; cell 2 the same in still
  // water; cell 3 the same with the bed rising; cell 4 at 0.1 m/s in 0.05 m of water.
  // By hand, cell 1:
  //   CONSTANT_TIME (T 3 s): U T = 3 m.
  //   CONSTANT_ALPHA (alpha 2): U h / (alpha ws) = 2 / 0.04 = 50 m.
  //   ARMANINI_DISILVIO: alpha 7.2183 (see the point-formula test): 2 / (0.02 x 7.2183) =
  //     13.854 m.
  //   LIN: alpha = 3.25 + 0.55 ln(0.02 / (0.4 x 0.05)) = 3.25: 2 / (0.02 x 3.25) = 30.769 m.
  //   GALLAPPATTI: T = 25.986 s (see the point-formula test): 25.986 m.
  //   XBEACH: T = 0.05 h / ws = 5 s: 5 m.
  // Cell 4: U h = 0.005 m^2/s and alpha >= 1, so the lengths from a coefficient take the floor
  // 0.25 m, as does U T with T = 0.2 s (XBEACH); CONSTANT_TIME gives 0.1 x 3 = 0.3 m;
  // GALLAPPATTI with u = 0.5, w = 0.4 has E = 10.6359 and T = 0.05 exp(E) / 0.05 = 41602 s,
  // so U T = 4160.2 m.
  // Cell 2 (still water) takes the floor for every method that scales with the speed.
  const float lmin = kAdaptLmin;
  struct Case {
    int method;
    float want[kAdaptCells];
  };
  const Case cases[] = {
      {1, {10.0f, 10.0f, 10.0f, 10.0f}},       {2, {3.0f, lmin, 3.0f, 0.3f}},
      {3, {50.0f, lmin, 50.0f, lmin}},         {4, {6.0f, 6.0f, lmin, 6.0f}},
      {5, {13.854f, lmin, 13.854f, lmin}},     {6, {30.769f, lmin, 30.769f, lmin}},
      {7, {25.986f, lmin, 25.986f, 4160.24f}}, {8, {5.0f, lmin, 5.0f, lmin}},
      {0, {10.0f, 10.0f, 10.0f, 10.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("suspended method " + std::to_string(c.method));
    SetUp();
    auto& s = sed_def;
    flow_def.uv(2) = 0.0f;
    s.dzb(3) = 0.002f;
    flow_def.uv(4) = 0.1f;
    flow_def.h(4) = 0.05f;
    s.iadaptsus = c.method;
    s.tsus = 3.0f;
    s.alphasus = 2.0f;
    s.lendeposus = 0.2f;
    s.lenerossus = 6.0f;
    const Array1<float> ws(kAdaptTot, kAdaptWs);
    ADAPTLENSUS(ws);
    for (int i = 1; i <= kAdaptCells; ++i) {
      // 1e-3 for the exponent 0.1667 in place of 1/6 in ARMANINI_DISILVIO.
      EXPECT_NEAR(s.adlensus(i), c.want[i - 1], 1e-3f * c.want[i - 1]) << "cell " << i;
      if (c.method >= 2) {
        EXPECT_GE(s.adlensus(i), lmin) << "cell " << i;
      }
    }
  }
}

TEST_F(SedAdapt, MultiSizeBedSettlesAGrainOfTheCellsMedianSize) {
  // Quartz in fresh water (gred 16.1865 m/s^2, nu 1e-6 m^2/s): D* = 5.0592 for 0.2 mm and
  // 10.118 for 0.4 mm; Soulsby's ws = nu/d (sqrt(10.36^2 + 1.049 D*^3) - 10.36) = 0.026169
  // and 0.060487 m/s. With CONSTANT_LENGTH 10 m: alphat = 2 / (10 ws) = 7.6426 and 3.3065.
  auto& s = sed_def;
  s.singlesize = false;
  s.nsed = 2;
  s.wsfall.resize(2, 0.5f);  // not used by a graded bed
  s.dstarfac = std::cbrt(16.1865f) / std::pow(1.0e-6f, 2.0f / 3.0f);
  s.d50(2) = 0.0004f;
  ADAPTCOEF();
  EXPECT_LT(rel_err(s.wsref(1), 0.026169), 2e-4) << s.wsref(1);
  EXPECT_LT(rel_err(s.wsref(2), 0.060487), 2e-4) << s.wsref(2);
  EXPECT_LT(rel_err(s.alphat(1), 7.6426), 2e-4) << s.alphat(1);
  EXPECT_LT(rel_err(s.alphat(2), 3.3065), 2e-4) << s.alphat(2);
}

TEST_F(SedAdapt, UnknownTotalMethodKeepsTheCoefficient) {
  for (const int m : {0, 7}) {
    SetUp();
    sed_def.iadapttot = m;
    sed_def.alphat(2) = 3.5f;
    ADAPTCOEF();
    EXPECT_EQ(sed_def.alphat(1), 1.0f) << "method " << m;
    EXPECT_EQ(sed_def.alphat(2), 3.5f) << "method " << m;
    EXPECT_EQ(sed_def.alphat(4), 1.0f) << "method " << m;
  }
}

// ---- Point formulas ----
//
// Armanini and di Silvio (1988): alpha = 1 / (a + (1 - a) exp(-1.5 a^(-1/6) ws / u*)), a the
// reference level over the depth. With a log profile over ks = 3 d90 and the Chezy coefficient
// of White and Colebrook, C = 18 log10(12 h / ks), the roughness height is
// z0 = h exp(-(1 + kappa C / sqrt(g))) and a = 33 z0 / h. By hand:
//   h 2 m, d90 0.5 mm: C = 18 log10(16000) = 75.69, kappa C / sqrt(g) = 9.666,
//     z0 = 2 exp(-10.666) = 4.673e-5 m (about ks / 32), a = 7.710e-4, a^(-1/6) = 3.303;
//     ws 0.02, u* 0.05: exp(-1.5 x 3.303 x 0.4) = 0.13782, alpha = 1 / (7.710e-4 + 0.13771)
//     = 7.2183; ws 0.001, u* 0.1: exp(-0.04955) = 0.95166, alpha = 1.05074.
//   h 0.5 m, d90 10 mm: C = 18 log10(200) = 41.42, z0 = 9.278e-4 m, a = 0.06123,
//     ws 0.002, u* 0.05: alpha = 1.09357.
TEST(SedAdaptFormula, ArmaniniDiSilvioFromTheLogProfile) {
  struct Case {
    float h, d90, ws, ustar;
    double alpha;
  };
  const Case cases[] = {
      {2.0f, 0.0005f, 0.02f, 0.05f, 7.21827},
      {2.0f, 0.0005f, 0.001f, 0.1f, 1.05074},
      {0.5f, 0.01f, 0.002f, 0.05f, 1.09357},
      {2.0f, 0.0005f, 0.1f, 0.01f, 30.0},  // 1 / a = 1297 is limited to 30
  };
  for (const auto& c : cases) {
    const float got = SUSALPHA_LOGPROF(c.h, c.d90, c.ws, c.ustar);
    EXPECT_LT(rel_err(got, c.alpha), 1e-3)
        << "h " << c.h << " d90 " << c.d90 << " ws " << c.ws << " u* " << c.ustar << ": " << got;
  }
}

// For a given roughness height: a = 33 z0 / h. h 2 m, z0 0.1 mm: a = 0.00165, a^(-1/6) =
// 2.906, ws 0.01, u* 0.05: exp(-0.8718) = 0.41820, alpha = 1 / (0.00165 + 0.41751) = 2.3857
// (2.3879 with the exact sixth root). h 1 m, z0 0.01 m: a = 0.33, ws 0.001, u* 0.05: 1.02433.
// z0 = h (a = 33) and still ws / u*: 1 / 33 = 0.03 is limited to 0.1.
TEST(SedAdaptFormula, ArmaniniDiSilvioForAGivenRoughness) {
  EXPECT_LT(rel_err(SUSALPHA_LOGPROF2(2.0f, 1.0e-4f, 0.01f, 0.05f), 2.38792), 1e-3);
  EXPECT_LT(rel_err(SUSALPHA_LOGPROF2(1.0f, 0.01f, 0.001f, 0.05f), 1.02433), 1e-3);
  EXPECT_EQ(SUSALPHA_LOGPROF2(1.0f, 1.0f, 1.0f, 0.05f), 0.1f);
  EXPECT_EQ(SUSALPHA_LOGPROF2(2.0f, 1.0e-4f, 1.0f, 0.01f), 30.0f);
}

// Lin (1984): alpha = 3.25 + 0.55 ln(ws / (kappa u*)).
TEST(SedAdaptFormula, LinFromTheRatioOfFallAndShearVelocity) {
  EXPECT_NEAR(SUSALPHA_LOGRATIO(0.02f, 0.05f), 3.25f, 1e-6f);     // ln 1 = 0
  EXPECT_NEAR(SUSALPHA_LOGRATIO(0.01f, 0.1f), 2.487538f, 1e-5f);  // 3.25 + 0.55 ln 0.25
  EXPECT_NEAR(SUSALPHA_LOGRATIO(0.4f, 0.1f), 4.516422f, 1e-5f);   // 3.25 + 0.55 ln 10
  EXPECT_EQ(SUSALPHA_LOGRATIO(1.0e-6f, 1.0f), 0.1f);              // 3.25 - 7.18 is limited to 0.1
  EXPECT_EQ(SUSALPHA_LOGRATIO(1.0f, 1.0e-30f), 30.0f);            // 3.25 + 38.5 is limited to 30
}

TEST(SedAdaptFormula, SuspendedCoefficientsStayWithinTheirBounds) {
  const float values[] = {1e-6f, 1e-4f, 1e-3f, 0.01f, 0.05f, 0.2f, 1.0f, 5.0f};
  for (const float ws : values)
    for (const float us : values) {
      for (const float a :
           {SUSALPHA_LOGPROF(2.0f, 0.0005f, ws, us), SUSALPHA_LOGPROF(0.06f, 0.02f, ws, us),
            SUSALPHA_LOGPROF2(1.0f, 0.05f, ws, us), SUSALPHA_LOGRATIO(ws, us)}) {
        EXPECT_GE(a, 0.1f) << "ws " << ws << " u* " << us;
        EXPECT_LE(a, 30.0f) << "ws " << ws << " u* " << us;
      }
    }
}

// Gallappatti (1983): T = h / u* exp(E), u = u* / U, w = ws / u*,
// E = (1.547 - 20.12 u) w^3 + (326.832 u^2.2047 - 0.2) w^2 + (0.1385 ln u - 6.4061) w
//     + 0.5467 u + 2.1963. By hand:
//   h 2, U 1, ws 0.02, u* 0.05: u 0.05, w 0.4: 0.541 x 0.064 + (326.832 x 0.0013687 - 0.2)
//     x 0.16 + (-0.41491 - 6.4061) x 0.4 + 0.027335 + 2.1963 = 0.034624 + 0.039575
//     - 2.72840 + 2.22364 = -0.43134; T = 40 exp(-0.43134) = 25.986 s.
//   h 1, U 0.5, ws 0.01, u* 0.04: u 0.08, w 0.25: E = 0.61554, T = 25 exp(0.61554) = 46.266 s.
TEST(SedAdaptFormula, GallappattiAdaptationTime) {
  EXPECT_LT(rel_err(SUSTIME_GALLAPPATTI(2.0f, 1.0f, 0.02f, 0.05f), 25.9855), 1e-4);
  EXPECT_LT(rel_err(SUSTIME_GALLAPPATTI(1.0f, 0.5f, 0.01f, 0.04f), 46.2662), 1e-4);
  // Still water or no bed shear: the 0.2 s floor, so that the length U T is its own floor.
  EXPECT_EQ(SUSTIME_GALLAPPATTI(2.0f, 0.0f, 0.02f, 0.05f), 0.2f);
  EXPECT_EQ(SUSTIME_GALLAPPATTI(2.0f, 1.0f, 0.02f, 0.0f), 0.2f);
  EXPECT_EQ(SUSTIME_GALLAPPATTI(2.0f, 0.0f, 0.02f, 0.0f), 0.2f);
  // Very shallow water: h exp(E) / u* = 0.001 x 0.65 / 0.05 = 0.013 s -> 0.2 s.
  EXPECT_EQ(SUSTIME_GALLAPPATTI(0.001f, 1.0f, 0.02f, 0.05f), 0.2f);
}

// ---- Threads ----

TEST_F(SedAdapt, SameArraysAtOneAndFourThreads) {
  constexpr int n = 2000, ntot = 2010;
  struct Case {
    int tot, bed, sus;
    bool single;
  };
  const Case cases[] = {{1, 1, 1, true},  {2, 1, 1, true}, {4, 1, 1, false}, {5, 2, 5, true},
                        {6, 5, 7, false}, {5, 4, 6, true}, {6, 1, 8, true},  {6, 2, 3, false}};
  const int threads_at_start = omp_get_max_threads();
  for (const auto& c : cases) {
    SCOPED_TRACE("methods " + std::to_string(c.tot) + " " + std::to_string(c.bed) + " " +
                 std::to_string(c.sus));
    std::vector<float> first[4];
    for (const int nthr : {1, 4}) {
      SetUp();
      grid_def.ncells = n;
      grid_def.ncellstot = ntot;
      auto& s = sed_def;
      for (auto* a : {&flow_def.uv, &flow_def.h, &fric_def.ustar, &s.alphat, &s.dzb, &s.fracsus,
                      &s.d50, &s.d90, &s.adlentot, &s.adlenbed, &s.adlensus, &s.wsref})
        a->resize(ntot, 1.0f);
      flow_def.iwet.resize(ntot, 1);
      for (int i = 1; i <= ntot; ++i) {
        const float x = static_cast<float>(i);
        flow_def.iwet(i) = i % 7 == 0 ? 0 : 1;
        flow_def.uv(i) = 0.5f + 0.5f * std::sin(0.01f * x);
        flow_def.h(i) = 0.02f + 2.0f * (1.0f + std::cos(0.003f * x));
        fric_def.ustar(i) = 0.01f + 0.05f * flow_def.uv(i);
        s.dzb(i) = 1.0e-4f * std::sin(0.05f * x);
        s.fracsus(i) = 0.5f + 0.4f * std::cos(0.02f * x);
        s.d50(i) = 1.0e-4f * (2.0f + std::sin(0.007f * x));
        s.d90(i) = 2.5f * s.d50(i);
      }
      s.iadapttot = c.tot;
      s.iadaptbed = c.bed;
      s.iadaptsus = c.sus;
      s.singlesize = c.single;
      s.dstarfac = 25295.95f;
      omp_set_num_threads(nthr);
      ADAPTCOEF();
      omp_set_num_threads(threads_at_start);
      const Array1<float>* arrays[4] = {&s.alphat, &s.adlentot, &s.adlenbed, &s.adlensus};
      for (int k = 0; k < 4; ++k) {
        std::vector<float> v(arrays[k]->data(), arrays[k]->data() + ntot);
        if (nthr == 1)
          first[k] = v;
        else
          EXPECT_EQ(v, first[k]) << "array " << k;
      }
    }
  }
}

}  // namespace
}  // namespace zor
