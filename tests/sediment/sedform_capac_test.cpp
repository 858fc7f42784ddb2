// Transport-capacity point formulas against loads worked out by hand from the published
// formulas: van Rijn (2007) and Soulsby-van Rijn with and without waves, the critical
// velocities of current and waves on both sides of 0.5 mm, the Soulsby-van Rijn drag
// coefficient, Nielsen's wave friction factor with the wave-current bed shear stress, and the
// Watanabe load.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/sedform_lib.h"

namespace zor {
namespace {

// 0.2 mm quartz (2650 kg/m^3) in sea water (1025 kg/m^3, nu 1.1812e-6 m^2/s):
// (s - 1) g = (2650 / 1025 - 1) 9.81 = 15.55244 m/s^2,
// D* = 2e-4 (15.55244 / 1.1812e-6^2)^(1/3) = 4.46766.
constexpr double kCapRhos = 2650.0, kCapRhow = 1025.0, kCapNu = 1.1812e-6;
constexpr float kCapD = 0.2e-3f;
const double kCapGred = (kCapRhos / kCapRhow - 1.0) * 9.81;
const double kCapDstar = 0.2e-3 * std::cbrt(kCapGred / (kCapNu * kCapNu));

double cap_rel(double got, double want) { return std::fabs(got / want - 1.0); }

struct Loads {
  float qb = -1.0f, qs = -1.0f;
};

Loads vanrijn_c(float h, float U, float vs = 1.0f) {
  Loads l;
  SEDCAPAC_VANRIJN_C(static_cast<float>(kCapGred), h, U, kCapD, kCapD,
                     static_cast<float>(kCapDstar), vs, l.qb, l.qs);
  return l;
}
Loads vanrijn_wc(float h, float U, float uw, float T, float vs = 1.0f) {
  Loads l;
  SEDCAPAC_VANRIJN_WC(static_cast<float>(kCapGred), h, U, uw, T, kCapD, kCapD,
                      static_cast<float>(kCapDstar), vs, l.qb, l.qs);
  return l;
}
Loads soulsby_c(float h, float U, float vs = 1.0f) {
  Loads l;
  SEDCAPAC_SOULSBY_C(static_cast<float>(kCapGred), h, U, kCapD, kCapD,
                     static_cast<float>(kCapDstar), vs, l.qb, l.qs);
  return l;
}
Loads soulsby_wc(float h, float U, float cd, float urms) {
  Loads l;
  SEDCAPAC_SOULSBY_WC(static_cast<float>(kCapGred), h, U, cd, urms, kCapD, kCapD,
                      static_cast<float>(kCapDstar), 1.0f, l.qb, l.qs);
  return l;
}

// By hand, current only, h 2 m, U 1 m/s: Ucr,c = 0.19 (2e-4)^0.1 log10(4 2 / 2e-4)
// = 0.19 x 0.42650 x 4.60206 = 0.37309 m/s; sqrt((s - 1) g d) = sqrt(15.55244 x 2e-4) = 0.055771.
//  van Rijn: Me = (1 - 0.37309) / 0.055771 = 11.2409;
//   qb = 0.015 x 1 x 2 x (1e-4)^1.2 x Me^1.5 = 0.03 x 1.5849e-5 x 37.687 = 1.792e-5 m^2/s,
//   qs = 0.012 x 1 x 2e-4 x Me^2.4 x D*^-0.6 = 2.4e-6 x 333.39 x 0.40633 = 3.251e-4 m^2/s.
//  Soulsby-van Rijn: X = Me^2.4 = 333.39;
//   qb = 0.005 x 1 x X x 2 x (1e-4)^1.2 = 5.271e-5, qs = 0.012 x 1 x X x 2e-4 x D*^-0.6 = 3.251e-4.
// With waves, h 5 m, U 0.5 m/s, Uw 0.5 m/s, T 8 s:
//  van Rijn: Ucr,c = 0.19 x 0.42650 x log10(1e5) = 0.40535, Ucr,w = 0.24 x 15.552^0.66 x
//   (2e-4)^0.33 x 8^0.33 = 0.17545, beta 0.5, Ucr = 0.29040; Ue = 0.5 + 0.2 = 0.7;
//   Me = 0.40960 / 0.055771 = 7.3443; qb = 0.015 x 0.5 x 5 x (4e-5)^1.2 x Me^1.5 = 3.939e-6,
//   qs = 0.012 x 0.5 x 2e-4 x Me^2.4 x D*^-0.6 = 5.853e-5.
//  Soulsby-van Rijn with Urms = 0.5 / sqrt(2) (Worbrep 0.5): CD = (0.4 / (ln(5 / 0.006) - 1))^2
//   = 0.0048809; Ueff = sqrt(0.25 + 0.018 / 0.0048809 x 0.125) = 0.84319; X = ((0.84319 -
//   0.40535) / 0.055771)^2.4 = 140.53; qb = 0.005 x 0.5 x X x 5 x (4e-5)^1.2 = 9.272e-6,
//   qs = 0.012 x 0.5 x X x 2e-4 x D*^-0.6 = 6.869e-5.
TEST(CapacityLoads, PublishedFormulasWorkedByHand) {
  const float urms = 0.5f / std::sqrt(2.0f);
  const float cd = cdrag_soulsby_vanrijn(5.0f);
  struct Case {
    const char* what;
    Loads got;
    double qb, qs;
  };
  const Case cases[] = {
      {"van Rijn, current", vanrijn_c(2.0f, 1.0f), 1.792e-5, 3.251e-4},
      {"Soulsby-van Rijn, current", soulsby_c(2.0f, 1.0f), 5.271e-5, 3.251e-4},
      {"van Rijn, waves", vanrijn_wc(5.0f, 0.5f, 0.5f, 8.0f), 3.939e-6, 5.853e-5},
      {"Soulsby-van Rijn, waves", soulsby_wc(5.0f, 0.5f, cd, urms), 9.272e-6, 6.869e-5},
      // Without waves the wave variants are the current-only formulas.
      {"van Rijn, waves of 0 m/s", vanrijn_wc(2.0f, 1.0f, 0.0f, 8.0f), 1.792e-5, 3.251e-4},
      {"Soulsby-van Rijn, Urms 0", soulsby_wc(2.0f, 1.0f, 0.003f, 0.0f), 5.271e-5, 3.251e-4},
  };
  EXPECT_NEAR(kCapDstar, 4.46766, 1e-5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(cap_rel(c.got.qb, c.qb), 1e-3) << "qb " << c.got.qb << ", want " << c.qb;
    EXPECT_LT(cap_rel(c.got.qs, c.qs), 1e-3) << "qs " << c.got.qs << ", want " << c.qs;
  }
}

// Thresholds: below the critical velocity both loads are exactly 0; vs raises the critical
// velocity by its square root (vs 4 doubles it: Ucr = 0.74617, Me = 0.25383 / 0.055771 = 4.5513,
// van Rijn qb = 0.03 x 1.5849e-5 x Me^1.5 = 4.616e-6, qs = 2.4e-6 x Me^2.4 x D*^-0.6 = 3.712e-5);
// vs 7.3 lifts it above 1 m/s. Waves lift a class the current alone leaves at rest: U 0.3 m/s
// over 2 m is below 0.37309, but with Uw 0.5 m/s, T 8 s: beta = 0.375, Ucr = 0.375 x 0.37309 +
// 0.625 x 0.17545 = 0.24957 < Ue = 0.5, Me = 4.4901, qb = 0.015 x 0.3 x 2 x 1.5849e-5 x Me^1.5 =
// 1.357e-6, qs = 0.012 x 0.3 x 2e-4 x Me^2.4 x D*^-0.6 = 1.078e-5. In still water (U = 0) the
// loads carry the factor U and vanish even under strong waves.
TEST(CapacityLoads, ThresholdsCorrectionFactorAndStillWater) {
  struct Case {
    const char* what;
    Loads got;
    double qb, qs;  // 0 means exactly 0
  };
  const Case cases[] = {
      {"van Rijn below critical", vanrijn_c(2.0f, 0.3f), 0.0, 0.0},
      {"Soulsby below critical", soulsby_c(2.0f, 0.3f), 0.0, 0.0},
      {"van Rijn, vs 4", vanrijn_c(2.0f, 1.0f, 4.0f), 4.616e-6, 3.712e-5},
      {"Soulsby, vs 4", soulsby_c(2.0f, 1.0f, 4.0f), 6.019e-6, 3.712e-5},
      {"van Rijn, vs 7.3", vanrijn_c(2.0f, 1.0f, 7.3f), 0.0, 0.0},
      {"van Rijn, waves lift", vanrijn_wc(2.0f, 0.3f, 0.5f, 8.0f), 1.357e-6, 1.078e-5},
      {"van Rijn, still water under waves", vanrijn_wc(2.0f, 0.0f, 2.0f, 8.0f), 0.0, 0.0},
      {"Soulsby, still water under waves", soulsby_wc(2.0f, 0.0f, 0.003f, 2.0f), 0.0, 0.0},
      {"van Rijn, still water, no waves", vanrijn_wc(2.0f, 0.0f, 0.0f, 0.0f), 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.qb == 0.0) {
      EXPECT_EQ(c.got.qb, 0.0f);
      EXPECT_EQ(c.got.qs, 0.0f);
      continue;
    }
    EXPECT_LT(cap_rel(c.got.qb, c.qb), 1e-3) << "qb " << c.got.qb;
    EXPECT_LT(cap_rel(c.got.qs, c.qs), 1e-3) << "qs " << c.got.qs;
  }
}

// d50 exactly 0.5 mm takes the coarse branches. By hand at h 2 m, d90 = d50:
// current 8.5 x 0.0005^0.6 x log10(16000) = 0.373660 (the fine branch would give 0.373530);
// waves of 8 s: 0.95 x 15.552^0.57 x 0.0005^0.43 x 8^0.14 = 0.231227 (fine: 0.237399).
// Below 0.5 mm the fine branches: 0.2 mm, 0.37309 and 0.17545.
TEST(CapacityLoads, CriticalVelocityBranchesMeetAtHalfAMillimetre) {
  const float g = static_cast<float>(kCapGred);
  EXPECT_LT(cap_rel(ucrit_current_vanrijn(2.0f, 0.0005f, 0.0005f), 0.373660), 5e-5);
  EXPECT_LT(cap_rel(ucrit_waves_vanrijn(g, 8.0f, 0.0005f), 0.231227), 5e-5);
  EXPECT_LT(cap_rel(ucrit_current_vanrijn(2.0f, kCapD, kCapD), 0.373086), 5e-5);
  EXPECT_LT(cap_rel(ucrit_waves_vanrijn(g, 8.0f, kCapD), 0.175452), 5e-5);
}

// CD = (0.4 / (ln(h / z0) - 1))^2 with Soulsby's (1997) z0 = 0.006 m: h 5 m, ln(833.33) =
// 6.72543, CD = (0.4 / 5.72543)^2 = 0.0048809; h 0.1 m, ln(16.667) = 2.81341, CD = (0.4 /
// 1.81341)^2 = 0.048655; h 0.05 m, ln(8.3333) = 2.12026, CD = (0.4 / 1.12026)^2 = 0.12749. From
// h = e^2 z0 = 0.04433 m down the denominator is held at 1: CD = 0.16, also where the profile
// would divide by 0 (h = e z0 = 0.01631 m) and below z0.
TEST(CapacityLoads, SoulsbyDragCoefficient) {
  struct Case {
    float h;
    double cd;
  };
  const Case cases[] = {{5.0f, 0.0048809},  {0.1f, 0.048655}, {0.05f, 0.12749},
                        {0.0444f, 0.15953}, {0.0443f, 0.16},  {0.01631f, 0.16},
                        {0.006f, 0.16},     {0.0005f, 0.16},  {0.0f, 0.16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_LT(cap_rel(cdrag_soulsby_vanrijn(c.h), c.cd), 1e-4) << cdrag_soulsby_vanrijn(c.h);
  }
}

// Nielsen: A 0.6 m over ks 0.5 mm, A/ks = 1200, fw = exp(5.5 x 1200^-0.2 - 6.3) = 0.0069575;
// A/ks <= 1 holds fw at exp(-0.8) = 0.44933.
// Combined stress on 0.2 mm grains (ks = 2.5 d = 0.5 mm), Uw 0.6 m/s, T 2 pi s (A = 0.6 m):
// tauw = 0.5 x 1025 x 0.0069575 x 0.36 = 1.28366 Pa; with tauc 1 Pa, phi 0 gives 2.28366 Pa,
// phi pi/2 sqrt(1 + 1.28366^2) = 1.62720 Pa, phi pi 0.28366 Pa (waves against the current);
// no waves give tauc.
TEST(CapacityLoads, NielsenFrictionAndWaveCurrentStress) {
  EXPECT_LT(cap_rel(wave_fricfac_nielsen(0.6f, 0.0005f), 0.0069575), 1e-4);
  EXPECT_NEAR(wave_fricfac_nielsen(0.0004f, 0.0005f), 0.449329f, 2e-6);
  EXPECT_NEAR(wave_fricfac_nielsen(0.0005f, 0.0005f), 0.449329f, 2e-6);
  const float rhow = static_cast<float>(kCapRhow), T = 6.2831855f;
  struct Case {
    float phi;
    double taucw;
  };
  const Case cases[] = {{0.0f, 2.28366}, {1.5707964f, 1.62720}, {3.1415927f, 0.28366}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phi);
    EXPECT_LT(cap_rel(BEDSHEAR_WAVECUR(rhow, kCapD, 1.0f, c.phi, 0.6f, T), c.taucw), 2e-4);
  }
  EXPECT_FLOAT_EQ(BEDSHEAR_WAVECUR(rhow, kCapD, 1.0f, 0.7f, 0.0f, 8.0f), 1.0f);
  EXPECT_FLOAT_EQ(BEDSHEAR_WAVECUR(rhow, kCapD, 1.0f, 0.7f, 0.0f, 0.0f), 1.0f);
}

// q = max(0, tau - taucr vs) A U / (rhow g), A 0.5: tau 1 Pa, taucr 0.1653 Pa, U 1 m/s:
// 0.8347 x 0.5 / (1025 x 9.81) = 4.150e-5 m^2/s; vs 2 doubles the threshold: 0.6694 x 4.9723e-5 =
// 3.3286e-5; zero at and below the threshold.
TEST(CapacityLoads, WatanabeLoad) {
  const float watcoef = 0.5f / static_cast<float>(kCapRhow) / 9.81f;
  EXPECT_LT(cap_rel(WATANABE_LOAD(watcoef, 1.0f, 1.0f, 0.1653f, 1.0f), 4.150e-5), 1e-3);
  EXPECT_LT(cap_rel(WATANABE_LOAD(watcoef, 1.0f, 1.0f, 0.1653f, 2.0f), 3.3286e-5), 1e-4);
  EXPECT_LT(cap_rel(WATANABE_LOAD(watcoef, 0.5f, 1.0f, 0.1653f, 1.0f), 2.075e-5), 1e-3);
  EXPECT_EQ(WATANABE_LOAD(watcoef, 1.0f, 0.1653f, 0.1653f, 1.0f), 0.0f);
  EXPECT_EQ(WATANABE_LOAD(watcoef, 1.0f, 0.1f, 0.1653f, 1.0f), 0.0f);
  EXPECT_EQ(WATANABE_LOAD(watcoef, 1.0f, 0.5f, 0.1f, 5.0f), 0.0f);
}

}  // namespace
}  // namespace zor
