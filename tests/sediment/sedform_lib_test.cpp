// Grain point formulas against published values and independent formulas: settling velocity
// after Soulsby and after Wu and Wang, the critical Shields parameter after Soulsby and
// Whitehouse and as a piecewise Shields curve, and the diameter of a size class.
#include "sediment/sedform_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zor {
namespace {

constexpr double kG = 9.81;

// Dimensionless grain size D* = d ((s - 1) g / nu^2)^(1/3).
double dstar_of(double d, double rhos, double rhow, double nu) {
  return d * std::cbrt((rhos / rhow - 1.0) * kG / (nu * nu));
}

// van Rijn (1984), Sediment transport part II, settling of sand of 0.1 to 1 mm:
// ws = 10 nu / d (sqrt(1 + 0.01 (s - 1) g d^3 / nu^2) - 1).
double vanrijn_ws(double d, double s1, double nu) {
  return 10.0 * nu / d * (std::sqrt(1.0 + 0.01 * s1 * kG * d * d * d / (nu * nu)) - 1.0);
}

// Ferguson and Church (2004), A simple universal equation for grain settling velocity, natural
// sand measured by sieving (C1 = 18, C2 = 1.0): ws = R g d^2 / (C1 nu + sqrt(0.75 C2 R g d^3)).
double ferguson_church_ws(double d, double s1, double nu) {
  return s1 * kG * d * d / (18.0 * nu + std::sqrt(0.75 * 1.0 * s1 * kG * d * d * d));
}

double rel(double got, double want) { return std::fabs(got / want - 1.0); }

// Quartz (2650 kg/m^3) in fresh water (1000 kg/m^3, nu 1.0e-6 m^2/s). By hand:
// (s - 1) g / nu^2 = 1.65 9.81 / 1e-12 = 1.6187e13, cube root 2.5296e4 per m, so D* = 2.530,
// 5.059, 12.65 for 0.1, 0.2, 0.5 mm, and Soulsby's ws = nu/d (sqrt(107.33 + 1.049 D*^3) - 10.36):
// 0.1 mm: 1e-2 (sqrt(107.33 + 16.98) - 10.36) = 1e-2 (11.150 - 10.36) = 0.00789 m/s;
// 0.2 mm: 5e-3 (sqrt(107.33 + 135.84) - 10.36) = 5e-3 (15.594 - 10.36) = 0.02617 m/s;
// 0.5 mm: 2e-3 (sqrt(107.33 + 2122.5) - 10.36) = 2e-3 (47.221 - 10.36) = 0.07372 m/s.
TEST(SettlingVelocity, SoulsbyOfQuartzInFreshWater) {
  struct Case {
    double d, dstar, ws, vanrijn, fergusonchurch;
  };
  const Case cases[] = {
      {0.1e-3, 2.530, 0.00789, 0.00779, 0.00753},
      {0.2e-3, 5.059, 0.02617, 0.02574, 0.02324},
      {0.5e-3, 12.65, 0.07372, 0.07216, 0.07105},
  };
  const double nu = 1.0e-6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    const double ds = dstar_of(c.d, 2650.0, 1000.0, nu);
    EXPECT_LT(rel(ds, c.dstar), 5e-4) << ds;
    const double ws = FALLVEL_SOULSBY(static_cast<float>(nu), static_cast<float>(c.d),
                                      static_cast<float>(ds), 0.0f);
    EXPECT_LT(rel(ws, c.ws), 0.005) << ws;
    // The two other settling laws, first checked against their published values, then the
    // formula against them: within 3 % of van Rijn's, 15 % of Ferguson and Church's.
    // (given to three or four figures)
    EXPECT_LT(rel(vanrijn_ws(c.d, 1.65, nu), c.vanrijn), 1e-3);
    EXPECT_LT(rel(ferguson_church_ws(c.d, 1.65, nu), c.fergusonchurch), 1e-3);
    EXPECT_LT(rel(ws, c.vanrijn), 0.03) << ws;
    EXPECT_LT(rel(ws, c.fergusonchurch), 0.15) << ws;
  }
}

// Sea water (1025 kg/m^3, nu 1.1812e-6 m^2/s), 0.2 mm quartz: (s - 1) g = 15.552 m/s^2,
// D* = 2e-4 (15.552 / 1.3952e-12)^(1/3) = 4.468; Soulsby 0.02252 m/s; Wu and Wang with
// Sf 0.7 (M = 33.94, N = 0.9816, n = 1.33): X = 4 N / (3 M^2) D*^3 = 0.1013,
// ws = M nu / (N d) (sqrt(0.25 + X^(1/1.33)) - 0.5)^1.33 = 0.2042 (0.15484)^1.33 = 0.01708 m/s.
TEST(SettlingVelocity, WorkedExampleInSeaWater) {
  const double nu = 1.1812e-6;
  const double ds = dstar_of(0.2e-3, 2650.0, 1025.0, nu);
  EXPECT_NEAR(ds, 4.468, 5e-4);
  const float d = 0.2e-3f;
  const float dsf = static_cast<float>(ds);
  const float nuf = static_cast<float>(nu);
  EXPECT_LT(rel(FALLVEL_SOULSBY(nuf, d, dsf, 0.0f), 0.02252), 5e-4);
  EXPECT_LT(rel(FALLVEL_WUWANG(nuf, 0.7f, d, dsf), 0.01708), 5e-4);
}

TEST(SettlingVelocity, HinderedSettlingAndNoGrain) {
  // A packed suspension (C = 1) settles no more: the root is 10.36 itself.
  EXPECT_NEAR(FALLVEL_SOULSBY(1.0e-6f, 0.2e-3f, 5.059f, 1.0f), 0.0f, 1e-6f);
  EXPECT_EQ(FALLVEL_SOULSBY(1.0e-6f, 0.2e-3f, 0.0f, 0.0f), 0.0f);
  // (1 - C)^4.7 scales D*^3: C = 0.1 settles as D* (0.9)^(4.7/3) in clear water.
  const float dsh = 5.059f * static_cast<float>(std::pow(0.9, 4.7 / 3.0));
  EXPECT_LT(rel(FALLVEL_SOULSBY(1.0e-6f, 0.2e-3f, 5.059f, 0.1f),
                FALLVEL_SOULSBY(1.0e-6f, 0.2e-3f, dsh, 0.0f)),
            1e-5);
}

// With Sf = 1/3 the exponent n = 0.7 + 0.9 Sf is 1 and Wu and Wang's velocity is the root of
// the balance of submerged weight and drag with their drag law Cd = M / Re + N:
//   4 (s - 1) g d / (3 ws^2) = M nu / (ws d) + N.
TEST(SettlingVelocity, WuWangBalancesWeightAndDrag) {
  const double sf = 1.0 / 3.0;
  const double m = 53.5 * std::exp(-0.65 * sf), n = 5.65 * std::exp(-2.5 * sf);
  const double nu = 1.0e-6;
  for (double d : {0.05e-3, 0.2e-3, 1.0e-3, 5.0e-3}) {
    SCOPED_TRACE(d);
    const double ds = dstar_of(d, 2650.0, 1000.0, nu);
    const double ws = FALLVEL_WUWANG(static_cast<float>(nu), static_cast<float>(sf),
                                     static_cast<float>(d), static_cast<float>(ds));
    const double weight = 4.0 * 1.65 * kG * d / (3.0 * ws * ws);
    const double drag = m * nu / (ws * d) + n;
    EXPECT_LT(rel(weight, drag), 1e-3) << ws;
  }
  // Flatter grains settle more slowly.
  const float ds = static_cast<float>(dstar_of(0.2e-3, 2650.0, 1000.0, nu));
  float last = 0.0f;
  for (float s : {0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
    const float ws = FALLVEL_WUWANG(1.0e-6f, s, 0.2e-3f, ds);
    EXPECT_GT(ws, last) << s;
    last = ws;
  }
}

// Soulsby and Whitehouse (1997): theta_cr = 0.30 / (1 + 1.2 D*) + 0.055 (1 - exp(-0.020 D*)).
// By hand: D* 1: 0.13636 + 0.00109 = 0.1375; 10: 0.02308 + 0.00997 = 0.03305;
// 100: 0.00248 + 0.04756 = 0.05004; 1000: 0.00025 + 0.05500 = 0.05525.
TEST(CriticalShields, SoulsbyWhitehouse) {
  struct Case {
    float dstar;
    double theta;
  };
  const Case cases[] = {{1.0f, 0.1375}, {10.0f, 0.03305}, {100.0f, 0.05004}, {1000.0f, 0.05525}};
  for (const auto& c : cases)
    EXPECT_LT(rel(CRITSHIELDS_SOULSBY(c.dstar), c.theta), 5e-4) << c.dstar;
  // 0.30 for the finest grains, 0.055 for gravel.
  EXPECT_NEAR(CRITSHIELDS_SOULSBY(0.0f), 0.3f, 1e-6f);
  EXPECT_NEAR(CRITSHIELDS_SOULSBY(1.0e5f), 0.055f, 1e-5f);
  // 0.2 mm quartz in fresh water: D* 5.059, theta_cr = 0.04243 + 0.055 (0.09623) = 0.0477,
  // tau_cr = theta_cr (rhos - rhow) g d = 0.0477 1650 9.81 2e-4 = 0.1545 Pa.
  const double ds = dstar_of(0.2e-3, 2650.0, 1000.0, 1.0e-6);
  const double theta = CRITSHIELDS_SOULSBY(static_cast<float>(ds));
  EXPECT_NEAR(theta, 0.0477, 5e-5);
  EXPECT_NEAR(theta * 1650.0 * kG * 0.2e-3, 0.1545, 2e-4);
}

TEST(CriticalShields, PiecewiseCurveIsContinuousAndEndsAtTheGravelValue) {
  // Each break belongs to the upper range; the two pieces meet there within 1 %.
  struct Break {
    float dstar;
    double upper;  // the upper piece at the break, by hand
  };
  const Break breaks[] = {
      {1.5f, 0.131 * std::pow(1.5, -0.55)},
      {10.0f, 0.0685 * std::pow(10.0, -0.27)},
      {20.0f, 0.0173 * std::pow(20.0, 0.19)},
      {40.0f, 0.0115 * std::pow(40.0, 0.30)},
      {150.0f, 0.052},
  };
  for (const auto& b : breaks) {
    SCOPED_TRACE(b.dstar);
    const float at = CRITSHIELDS_PIECEWISE(b.dstar);
    const float below = CRITSHIELDS_PIECEWISE(std::nextafter(b.dstar, 0.0f));
    EXPECT_LT(rel(at, b.upper), 1e-5) << at;
    EXPECT_LT(rel(below, at), 0.01) << below << " below, " << at << " at the break";
  }
  // Just below 150 the last power piece: 0.0115 150^0.3 = 0.0517.
  EXPECT_NEAR(CRITSHIELDS_PIECEWISE(149.99f), 0.0517, 1e-4);
  EXPECT_EQ(CRITSHIELDS_PIECEWISE(1000.0f), 0.052f);
  EXPECT_EQ(CRITSHIELDS_PIECEWISE(std::numeric_limits<float>::quiet_NaN()), 0.052f);
  // The first pieces: 0.126 at D* 1, and the worked example D* 4.468: 0.131 4.468^-0.55 = 0.0575.
  EXPECT_NEAR(CRITSHIELDS_PIECEWISE(1.0f), 0.126f, 1e-6f);
  EXPECT_NEAR(CRITSHIELDS_PIECEWISE(4.468f), 0.0575, 1e-4);
  // Two fits of the same Shields curve: within 16 % of each other from D* 1 to 1000.
  for (int e = 0; e <= 300; e += 5) {
    const float ds = static_cast<float>(std::pow(10.0, e / 100.0));
    EXPECT_LT(rel(CRITSHIELDS_PIECEWISE(ds), CRITSHIELDS_SOULSBY(ds)), 0.16) << ds;
  }
}

TEST(SizeClassDiameter, GeometricMeanOfTheBounds) {
  // Bounds on the phi scale (0.125, 0.25, 0.5, 1 mm): diameters 0.125 sqrt 2, 0.25 sqrt 2,
  // 0.5 sqrt 2 mm; one class between 0.1 and 0.4 mm: 0.2 mm.
  Array1<float> bounds(4), diam(3, -1.0f);
  const float b[] = {0.125e-3f, 0.25e-3f, 0.5e-3f, 1.0e-3f};
  for (int k = 1; k <= 4; ++k) bounds(k) = b[k - 1];
  SIZECLASS_DIAM(3, bounds, diam);
  for (int k = 1; k <= 3; ++k) EXPECT_LT(rel(diam(k), b[k - 1] * std::sqrt(2.0)), 1e-6) << k;

  Array1<float> one(2), d1(1, -1.0f);
  one(1) = 0.1e-3f;
  one(2) = 0.4e-3f;
  SIZECLASS_DIAM(1, one, d1);
  EXPECT_LT(rel(d1(1), 0.2e-3), 1e-6);
  // No class: nothing written.
  SIZECLASS_DIAM(0, one, d1);
  EXPECT_LT(rel(d1(1), 0.2e-3), 1e-6);
  Array1<float> none(1, -1.0f);
  SIZECLASS_DIAM(0, one, none);
  EXPECT_EQ(none(1), -1.0f);
}

}  // namespace
}  // namespace zor
