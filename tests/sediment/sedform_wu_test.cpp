// Wu's fractional transport point formulas against loads worked out by hand from the published
// formulas: the current-only loads of 0.2 mm sand, the critical stress with its correction
// factor, the wave-current stresses of a cell with waves along and across the current, waves on
// still water (the half cycles cancel), waves of zero height (the current-only loads again) and
// the floor of the orbital excursion.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/sedform_lib.h"
#include "support/test_constants.h"

namespace zor {
namespace {

// 0.2 mm quartz (2650 kg/m^3) in sea water (1025 kg/m^3, nu 1.1812e-6 m^2/s):
//   (s - 1) g = 15.552439 m/s^2, D* = 4.467664,
//   ws (Soulsby) = nu / d ((10.36^2 + 1.049 D*^3)^(1/2) - 10.36) = 0.0225196 m/s,
//   Sk = (15.552439 x 8e-12)^(1/2) = 1.115435e-5 m^2/s,
//   tauck = 0.03 x 9.81 x 1625 x 2e-4 = 0.0956475 Pa,
//   n' = (2e-4)^(1/6) / 20 = 0.0120914, with n 0.02: (n'/n)^1.5 = 0.470075.
// Current h 2 m, U 1 m/s over Manning n 0.02: taub = 1025 x 9.81 x 0.02^2 x 1 / 2^(1/3) =
// 3.192343 Pa, tau' = 0.470075 x 3.192343 = 1.500642 Pa.
constexpr float kWuRhos = 2650.0f, kWuRhow = 1025.0f, kWuD = 0.2e-3f, kWuN = 0.02f;
constexpr float kWuGred = 15.552439f, kWuWs = 0.0225196f;
constexpr float kWuTaub = 3.192343f;

double wu_rel(double got, double want) { return std::fabs(got / want - 1.0); }

struct WuLoads {
  float qb = -1.0f, qs = -1.0f;
};

WuLoads wu_current(float U, float taub, float vs = 1.0f) {
  WuLoads l;
  SEDCAPAC_WU_C(kWuGred, U, taub, wu_grain_ratio(kWuD, kWuN),
                wu_critical_stress(kWuRhos, kWuRhow, kWuD, vs), kWuD, kWuWs, l.qb, l.qs);
  return l;
}

WuLoads wu_waves(const WuWaveCurrent& wc, float U, float vs = 1.0f) {
  WuLoads l;
  SEDCAPAC_WU_WC(wc, kWuGred, U, wu_critical_stress(kWuRhos, kWuRhow, kWuD, vs), kWuD, kWuWs, l.qb,
                 l.qs);
  return l;
}

WuWaveCurrent wu_cell(float h, float U, float phi, float uw, float T) {
  return wu_wave_current(kWuRhow, h, U, phi, uw, T, kWuN, kWuD, kWuD);
}

// The current alone, by hand:
//   qb = 0.0053 Sk (1.500642 / 0.0956475 - 1)^2.2 = 0.0053 x 1.115435e-5 x 14.68944^2.2
//      = 2.1833e-5 m^2/s,
//   qs = 2.62e-5 Sk ((3.192343 / 0.0956475 - 1) x 1 / 0.0225196)^1.74 = 9.1218e-5 m^2/s,
// so CtstarP = 2650 (qb + qs) / (1 x 2) = 0.14979 kg/m^3 and the suspended share 0.80687.
// A hidden class: vs 10 gives tauck 0.956475, qb = 1.7094e-8, qs = 9.4179e-7; vs 40 lifts the
// threshold (3.8259 Pa) above both stresses: no load. Below the threshold, and in still water
// for the suspended load (it carries the factor U), the loads are exactly 0.
TEST(WuLoads, CurrentAloneByHand) {
  EXPECT_LT(wu_rel(wu_critical_stress(kWuRhos, kWuRhow, kWuD, 1.0f), 0.0956475), 1e-6);
  EXPECT_LT(wu_rel(wu_grain_ratio(kWuD, kWuN), 0.470075), 1e-5);
  struct Case {
    const char* what;
    WuLoads got;
    double qb, qs;  // 0: exactly 0
  };
  const Case cases[] = {
      {"h 2 m, U 1 m/s", wu_current(1.0f, kWuTaub), 2.1833e-5, 9.1218e-5},
      {"vs 10", wu_current(1.0f, kWuTaub, 10.0f), 1.7094e-8, 9.4179e-7},
      {"vs 40", wu_current(1.0f, kWuTaub, 40.0f), 0.0, 0.0},
      {"below the threshold", wu_current(0.05f, 0.09f), 0.0, 0.0},
      {"still water", wu_current(0.0f, kWuTaub), 2.1833e-5, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.qb == 0.0)
      EXPECT_EQ(c.got.qb, 0.0f);
    else
      EXPECT_LT(wu_rel(c.got.qb, c.qb), 1e-3) << "qb " << c.got.qb << ", want " << c.qb;
    if (c.qs == 0.0)
      EXPECT_EQ(c.got.qs, 0.0f);
    else
      EXPECT_LT(wu_rel(c.got.qs, c.qs), 1e-3) << "qs " << c.got.qs << ", want " << c.qs;
  }
  const WuLoads l = wu_current(1.0f, kWuTaub);
  EXPECT_LT(wu_rel(kWuRhos * (l.qb + l.qs) / 2.0f, 0.14979), 1e-3);
}

// Waves of Uw 0.5 m/s and T 8 s over 0.2 mm sand (d50 = d90 = 0.2 mm), by hand:
//   A = 0.5 x 8 / pi = 0.636620 m; A/d50 = 3183.10;
//   ripples L = A / (1 + 0.00187 x 3183.10 (1 - exp(-0.636620^1.5))) = 0.188874 m,
//           eta = 0.15 L (1 - exp(-(1 / 0.636620)^3.5)) = 0.0281100 m;
//   tauw = 0.05925 x 1025 x 0.25 (A / (3e-4 + 12 eta^2 / L))^-0.52 = 4.06510 Pa;
//   Uon = Uoff = Uw / sqrt(2) = 0.353553 m/s (sin(pi) = 0).
// Current U 0.5 m/s over 5 m: tauc = 1025 x 9.81 x (0.02 x 0.5)^2 x 5^(-1/3) = 0.588035 Pa;
// wc = 0.25 / 0.375 = 2/3, fcw = (1/3 x 0.237 x (A / 3e-4)^-0.52 + 2/3 x 2 x 9.81 x 4e-4 x
// 5^(-1/3) x 0.470075) / 2 = 0.00145480.
//  Waves along the current (phi 0): Von = 0.853553, Voff = 0.146447, both along the current
//   (thon = thoff = 0); tauon = 1025 fcw Von^2 = 1.08640 Pa, tauoff = 0.0319812 Pa (below
//   tauck); taucw = tauc + tauw = 4.65314 Pa; qb = Sk x 0.0053 x 0.5 x (1.08640 / 0.0956475 -
//   1)^2.2 = 5.0622e-6, qs = 2.62e-5 Sk (47.6488 x 0.5 / ws)^1.74 = 5.3495e-5 m^2/s.
//  Waves across it (phi pi/2): Von = Voff = (0.25 + 0.125)^(1/2) = 0.612372 at +-0.615480 rad;
//   tauon = tauoff = 0.559189 Pa, qon = qoff = 0.0053 x 0.5 x 4.84638^2.2 = 0.0853433;
//   qb = Sk (2 qon^2 (1 + cos 1.230959))^(1/2) = 1.5545e-6; taucw = (tauc^2 + tauw^2)^(1/2) =
//   4.10741 Pa, qs = 4.2848e-5 m^2/s.
TEST(WuLoads, WavesAlongAndAcrossTheCurrent) {
  const double pi = test::kPi;
  struct Case {
    float phi;
    double tauon, tauoff, taucw, qb, qs;
  };
  const Case cases[] = {
      {0.0f, 1.08640, 0.0319812, 4.65314, 5.0622e-6, 5.3495e-5},
      {static_cast<float>(pi / 2), 0.559189, 0.559189, 4.10741, 1.5545e-6, 4.2848e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "phi " << c.phi);
    const WuWaveCurrent wc = wu_cell(5.0f, 0.5f, c.phi, 0.5f, 8.0f);
    EXPECT_LT(wu_rel(wc.tauc, 0.588035), 1e-4) << wc.tauc;
    EXPECT_LT(wu_rel(wc.tauw, 4.06510), 1e-4) << wc.tauw;
    EXPECT_LT(wu_rel(wc.tauon, c.tauon), 1e-4) << wc.tauon;
    EXPECT_LT(wu_rel(wc.tauoff, c.tauoff), 1e-4) << wc.tauoff;
    EXPECT_LT(wu_rel(wc.taucw, c.taucw), 1e-4) << wc.taucw;
    EXPECT_FLOAT_EQ(wc.ton, 0.5f);
    EXPECT_FLOAT_EQ(wc.toff, 0.5f);
    const WuLoads l = wu_waves(wc, 0.5f);
    EXPECT_LT(wu_rel(l.qb, c.qb), 1e-3) << "qb " << l.qb;
    EXPECT_LT(wu_rel(l.qs, c.qs), 1e-3) << "qs " << l.qs;
  }
  // At right angles the combined stress is the root of the sum of squares, for any pair of
  // stresses: here h 2 m, U 1 m/s (tauc = taub of the current-only case, 3.192343 Pa).
  const WuWaveCurrent wc = wu_cell(2.0f, 1.0f, static_cast<float>(pi / 2), 0.5f, 8.0f);
  EXPECT_LT(wu_rel(wc.tauc, kWuTaub), 1e-5) << wc.tauc;
  EXPECT_LT(wu_rel(wc.taucw, std::hypot(double(wc.tauc), double(wc.tauw))), 1e-6) << wc.taucw;
  EXPECT_EQ(wc.tauon, wc.tauoff);
}

// Waves on still water: tauc 0 and wc 0, so fcw = 0.237 (A / 3e-4)^-0.52 / 2 = 0.00220660 and
// both halves feel 1025 x fcw x 0.125 = 0.282773 Pa, in opposite directions. One half alone
// would carry Sk x 0.0053 x 0.5 x (0.282773 / 0.0956475 - 1)^2.2 = 1.2939e-7 m^2/s; the two
// cancel to rounding, whatever the angle phi (the current has no direction). No current, no
// suspended load, and the combined stress is the wave stress.
TEST(WuLoads, WavesOnStillWaterCancel) {
  const double half = 1.2939e-7;
  for (const float phi : {0.0f, 0.7f, 1.5707964f, 3.1415927f, 4.5f}) {
    SCOPED_TRACE(testing::Message() << "phi " << phi);
    const WuWaveCurrent wc = wu_cell(2.0f, 0.0f, phi, 0.5f, 8.0f);
    EXPECT_EQ(wc.tauc, 0.0f);
    EXPECT_LT(wu_rel(wc.tauon, 0.282773), 1e-4) << wc.tauon;
    EXPECT_EQ(wc.tauon, wc.tauoff);
    EXPECT_LT(wu_rel(wc.taucw, 4.06510), 1e-4) << wc.taucw;
    const WuLoads l = wu_waves(wc, 0.0f);
    EXPECT_EQ(l.qs, 0.0f);
    EXPECT_TRUE(std::isfinite(l.qb));
    EXPECT_LT(l.qb, 1e-3 * half) << "qb " << l.qb;
  }
}

// Waves of zero height: the halves carry the current alone (Von = Voff = U, both along it),
// wc = 1 and fcw = g n^2 h^(-1/3) (n'/n)^1.5, so each half feels the current's grain stress
// tau' and the two half loads add up to the current-only bed load 2.1833e-5; the combined
// stress is tauc, giving the current-only suspended load 9.1218e-5 m^2/s (h 2 m, U 1 m/s).
// The orbital excursion is floored at 1e-6 m: Uw 1e-3 m/s, T 1e-3 s would give 1.59e-7 m; with
// the floor L = A (1 + 9.35e-6)^-1, eta = 0.15 L and tauw = 0.05925 x 1025 x 1e-6 x
// (1e-6 / (3e-4 + 12 x 0.0225 L))^-0.52 = 1.17956e-3 Pa (3.0662e-3 without the floor).
TEST(WuLoads, ZeroWavesGiveTheCurrentLoadsAndTheExcursionIsFloored) {
  const WuWaveCurrent wc = wu_cell(2.0f, 1.0f, 0.3f, 0.0f, 8.0f);
  EXPECT_EQ(wc.tauw, 0.0f);
  EXPECT_LT(wu_rel(wc.tauon, 1.500642), 1e-5) << wc.tauon;
  EXPECT_LT(wu_rel(wc.tauoff, 1.500642), 1e-5) << wc.tauoff;
  const WuLoads l = wu_waves(wc, 1.0f);
  EXPECT_LT(wu_rel(l.qb, 2.1833e-5), 1e-3) << "qb " << l.qb;
  EXPECT_LT(wu_rel(l.qs, 9.1218e-5), 1e-3) << "qs " << l.qs;

  const WuWaveCurrent tiny = wu_cell(2.0f, 1.0f, 0.0f, 1.0e-3f, 1.0e-3f);
  EXPECT_LT(wu_rel(tiny.tauw, 1.17956e-3), 1e-4) << tiny.tauw;
}

}  // namespace
}  // namespace zor
