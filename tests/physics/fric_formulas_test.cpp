// Wave-current friction formulas against textbook values: Soulsby's friction law and the
// DATA2 stress, the tabulated friction factors and drag, the parametric mean- and
// maximum-stress fits, the streaming stress, and the roughness predictors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "flow/hydro_def.h"
#include "physics/feature.h"

namespace zor {
namespace {

constexpr double kPi = 3.14159265358979;

class WaveCurrentFormulas : public ::testing::Test {
 protected:
  void SetUp() override {
    fric_def = FricDef{};
    hydro_def = HydroDef{};
    hydro_def.rhow = 1025.0f;
    hydro_def.viscos = 1.1812e-6f;
  }
  void load(int model) {
    fric_def.iwavcur = model;
    WAVCUR_FIT_COEFS();
  }
};

TEST_F(WaveCurrentFormulas, LogLawDragOfFiveMetresOverOneMillimetre) {
  const double r = 0.4 / (std::log(5000.0) - 1.0);
  EXPECT_NEAR(r * r, 0.002831, 5e-7);
  EXPECT_NEAR(CDRAG_LOGLAW(5.0f, 0.001f), r * r, 1e-7);
  EXPECT_NEAR(CDRAG_LOGLAW2(0.001f, 5.0f), r * r, 1e-7);
  // The inverse pair at Cd 0.0025 over 1 m: z0 = e^-9.
  const float z0 = CD_TO_Z0(0.0025f, 1.0f);
  EXPECT_NEAR(z0, 1.2341e-4, 1e-8);
  EXPECT_NEAR(CDRAG_LOGLAW2(z0, 1.0f), 0.0025, 1e-7);
  // Without a floor a zero roughness gives a frictionless bed; the divisor is floored at 1.
  EXPECT_EQ(CDRAG_LOGLAW2(0.0f, 1.0f), 0.0f);
  EXPECT_NEAR(CDRAG_LOGLAW2(0.5f, 1.0f), 0.16, 1e-7);
  EXPECT_FLOAT_EQ(KS_TO_Z0(0.03f), 0.001f);
}

TEST_F(WaveCurrentFormulas, Data2OfSoulsbysWorkedExample) {
  // rho 1025, Cd 0.0025, U 1 m/s, Uw 1 m/s, T 8 s, z0 1 mm: A = 8 / 2 pi = 1.2732 m,
  // fw = 0.237 (A / 0.03)^-0.52 = 0.03375 (rough; the smooth factor at Re = 1.08e6 is 0.0039),
  // tw = 0.5 1025 fw = 17.30 Pa, tc = 2.5625 Pa, Y = 1 + 1.2 (tw / (tc + tw))^3.2 = 1.7713.
  const double a = 8.0 / (2.0 * kPi);
  EXPECT_NEAR(a, 1.2732, 1e-4);
  const double fw = 0.237 * std::pow(a / 0.03, -0.52);
  EXPECT_NEAR(fw, 0.03375, 1e-5);
  EXPECT_NEAR(WAVE_FRICFAC(1.1812e-6f, 0.001f, 1.0f, 8.0f), fw, 2e-6);
  float speed = 0, scale = 0, tau = 0;
  WAVCUR_STRESS_DATA2(1025.0f, 1.1812e-6f, 0.0025f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 8.0f,
                      speed, scale, tau);
  const double tw = 0.5 * 1025.0 * fw;
  EXPECT_NEAR(tw, 17.30, 0.01);
  EXPECT_NEAR(speed, 1.0, 1e-6);
  EXPECT_NEAR(scale, 1.7713, 2e-4);
  EXPECT_NEAR(tau, 4.539, 1e-3);
  EXPECT_NEAR(tau, 1025.0 * 0.0025 * scale * speed, 1e-4);
}

TEST_F(WaveCurrentFormulas, SoulsbyLawRegimes) {
  struct Case {
    float z0, uw, t;
    double fw;
  };
  // Laminar: A = 0.1 m/s 1 s / 2 pi, Re = A Uw / nu = 1347 -> 2 Re^-0.5 = 0.0545 (z0 tiny);
  // very rough: capped at 0.3.
  const double a1 = 1.0 * 0.1 / (2 * kPi);
  const double re1 = a1 * 0.1 / 1.1812e-6;
  const Case cases[] = {
      {1.0e-6f, 0.1f, 1.0f, std::max(2.0 / std::sqrt(re1), 0.237 * std::pow(a1 / 3e-5, -0.52))},
      {0.05f, 0.2f, 2.0f, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z0);
    EXPECT_NEAR(WAVE_FRICFAC(1.1812e-6f, c.z0, c.uw, c.t), c.fw, 1e-5 * c.fw + 1e-7);
  }
}

TEST_F(WaveCurrentFormulas, TabulatedWaveFrictionFactor) {
  load(5);  // F84: fw 0.0592, 0.0221, 0.0102, 0.0056 at log10(A/z0) = 2..5
  // A / z0 = T Uw / (2 pi z0): with z0 = 1 mm and Uw = 1 m/s, T = 2 pi 10^(L - 3).
  auto fw_at = [](double L) {
    return WAVE_FRICFAC_TABLE(0.001f, 1.0f, static_cast<float>(2 * kPi * std::pow(10.0, L - 3)));
  };
  EXPECT_NEAR(fw_at(3.0), 0.0221, 1e-6);  // an entry exactly
  EXPECT_NEAR(fw_at(2.5), std::sqrt(0.0592 * 0.0221), 1e-6);
  // Beyond the last entry: extrapolated log-linearly from the entries at 4 and 5.
  EXPECT_NEAR(fw_at(5.5), 0.0056 * std::sqrt(0.0056 / 0.0102), 1e-6);
  // Below the first entry: extrapolated from the entries at 2 and 3.
  EXPECT_NEAR(fw_at(1.0), 0.0592 * 0.0592 / 0.0221, 1e-5);
  load(7);  // GM79: two decades below the first entry the factor exceeds 0.3 and is cut
  EXPECT_GT(0.1057 * 0.1057 * 0.1057 / (0.0316 * 0.0316), 0.3);
  EXPECT_FLOAT_EQ(fw_at(0.0), 0.3f);
}

TEST_F(WaveCurrentFormulas, Ht91CurrentDragTable) {
  load(4);
  EXPECT_NEAR(HT91_CDRAG_TABLE(1.0f, 0.001f), 0.00482, 1e-7);  // h / z0 = 10^3
  EXPECT_NEAR(HT91_CDRAG_TABLE(1.0f, 0.01f), 0.01231, 1e-7);   // 10^2
  EXPECT_NEAR(HT91_CDRAG_TABLE(static_cast<float>(std::sqrt(10.0)), 0.01f),
              std::sqrt(0.01231 * 0.00482), 1e-7);                                  // 10^2.5
  EXPECT_NEAR(HT91_CDRAG_TABLE(1.0f, 1.0e-6f), 0.00141 * 0.00141 / 0.00237, 1e-7);  // 10^6
}

TEST_F(WaveCurrentFormulas, MeanAndMaximumStressFits) {
  load(7);  // GM79
  // fw / Cd = 10 (G = 1), tc = tw (x = 1/2).
  // Aligned (F = 1): b = 0.73 + 0.40 - 0.23 - 0.24 = 0.66, p = -0.38, q = 0.55,
  //   Y = 1 + 0.66 0.5^(p + q) = 1 + 0.66 0.5^0.17.
  // Crossing (F = 0): b = 0.50, p = -0.44, q = 1.38, Y = 1 + 0.5 0.5^0.94.
  // Maximum, aligned: a = 1.29, m = 0.64, n = 0.54, (1 + 1.29 0.5^1.18) (tc + tw).
  EXPECT_NEAR(WAVCUR_TAUMEAN_FIT(1.0f, 1.0f, 0.003f, 0.03f, 0.0f), 1 + 0.66 * std::pow(0.5, 0.17),
              1e-5);
  EXPECT_NEAR(WAVCUR_TAUMEAN_FIT(1.0f, 1.0f, 0.003f, 0.03f, static_cast<float>(kPi / 2)),
              1 + 0.5 * std::pow(0.5, 0.94), 1e-4);  // cos(pi/2) in single precision
  EXPECT_NEAR(WAVCUR_TAUMAX_FIT(1.0f, 1.0f, 0.003f, 0.03f, 0.0f),
              (1 + 1.29 * std::pow(0.5, 1.18)) * 2.0, 1e-4);
  EXPECT_EQ(WAVCUR_TAUMEAN_FIT(0.0f, 5.0f, 0.003f, 0.03f, 0.0f), 1.0f);  // no current
}

TEST_F(WaveCurrentFormulas, CoefficientSetsLoadByModel) {
  load(4);
  EXPECT_NEAR(std::exp(fric_def.lnfwtab(2)), 0.0750, 1e-6);
  EXPECT_NEAR(std::exp(fric_def.lncdtab(5)), 0.00141, 1e-7);
  EXPECT_FLOAT_EQ(fric_def.wcmeanexp, 2.7f);
  EXPECT_FLOAT_EQ(fric_def.wcmaxexp, 0.82f);
  // DATA13 replaces the mean-stress fit only; the friction-factor table stays as it was.
  load(3);
  EXPECT_FLOAT_EQ(fric_def.wcmeancoef(1), 0.47f);
  EXPECT_FLOAT_EQ(fric_def.wcmeanexp, 8.8f);
  EXPECT_NEAR(std::exp(fric_def.lnfwtab(2)), 0.0750, 1e-6);
  EXPECT_FLOAT_EQ(fric_def.wcmaxexp, 0.82f);
  load(6);
  EXPECT_FLOAT_EQ(fric_def.wcmeancoef(9), -0.89f);
  EXPECT_FLOAT_EQ(fric_def.wcmaxcoef(12), -0.03f);
  EXPECT_NEAR(std::exp(fric_def.lncdtab(5)), 0.00141, 1e-7);  // HT91's drag stays
}

TEST_F(WaveCurrentFormulas, ModelsWithoutWavesUseTheCurrentAlone) {
  // Below Uw = 1 mm/s, or without a wave period, the current itself (without the mass-flux
  // velocity) carries the stress rho Cd |U|^2 (HT91 with its tabulated drag).
  load(4);
  const float cdht = HT91_CDRAG_TABLE(2.0f, 0.002f);
  EXPECT_NEAR(cdht, 0.00482, 1e-7);
  struct Case {
    float uw, t;
  };
  for (const Case c : {Case{0.001f, 8.0f}, Case{0.5f, 0.0f}}) {
    SCOPED_TRACE(c.uw);
    float speed = 0, scale = 0, tau = 0;
    WAVCUR_STRESS_HT91(1025.0f, 2.0f, 0.002f, 0.3f, 0.4f, 0.1f, 0.1f, c.uw, c.t, 0.0f, speed, scale,
                       tau);
    EXPECT_NEAR(speed, 0.5, 1e-6);
    EXPECT_NEAR(scale, 0.5, 1e-6);
    EXPECT_NEAR(tau, 1025.0 * cdht * 0.25, 1e-5);
    WAVCUR_STRESS_F84(1025.0f, 0.003f, 0.002f, 0.3f, 0.4f, 0.1f, 0.1f, c.uw, c.t, 0.0f, speed,
                      scale, tau);
    EXPECT_NEAR(tau, 1025.0 * 0.003 * 0.25, 1e-5);
    WAVCUR_STRESS_DATA2(1025.0f, 1.1812e-6f, 0.003f, 0.002f, 0.3f, 0.4f, 0.1f, 0.1f, c.uw, c.t,
                        speed, scale, tau);
    EXPECT_NEAR(tau, 1025.0 * 0.003 * 0.25, 1e-5);
  }
}

TEST_F(WaveCurrentFormulas, SlackWaterUnderWavesStaysFinite) {
  for (int model : {3, 4, 5, 6, 7}) {
    SCOPED_TRACE(model);
    load(model);
    for (float u : {0.0f, 1.0e-7f, 1.0e-4f}) {
      float speed = 0, scale = 0, tau = 0;
      WAVCUR_STRESS_F84(1025.0f, 0.003f, 0.001f, u, 0.0f, 0.0f, 0.0f, 1.0f, 8.0f, 0.3f, speed,
                        scale, tau);
      EXPECT_TRUE(std::isfinite(scale) && std::isfinite(tau)) << u;
      WAVCUR_STRESS_DATA13(1025.0f, 1.1812e-6f, 0.003f, 0.001f, u, 0.0f, 0.0f, 0.0f, 1.0f, 8.0f,
                           0.3f, speed, scale, tau);
      EXPECT_TRUE(std::isfinite(scale) && std::isfinite(tau)) << u;
    }
  }
}

TEST_F(WaveCurrentFormulas, DragPerUnitVelocityForTheBoundaries) {
  // QUAD with Uw = 0: Cd |U - Us|; with waves Cd sqrt(fwcoef Uw^2 + |U - Us|^2).
  fric_def.iwavcur = 1;
  EXPECT_NEAR(FRIC_WAVE_CURRENT_STRESS(2.0f, 0.003f, 0.001f, 0.5f, 0.2f, 0.2f, -0.2f, 0.0f, 0.0f,
                                       8.0f, 0.0f),
              0.003 * 0.5, 1e-8);
  EXPECT_NEAR(FRIC_WAVE_CURRENT_STRESS(2.0f, 0.003f, 0.001f, 0.5f, 0.2f, 0.2f, -0.2f, 1.0f, 0.0f,
                                       8.0f, 0.0f),
              0.003 * std::sqrt(0.65 + 0.25), 1e-8);
  // DATA2 through the dispatcher: Cd times the velocity scale of Soulsby's example.
  fric_def.iwavcur = 2;
  EXPECT_NEAR(FRIC_WAVE_CURRENT_STRESS(5.0f, 0.0025f, 0.001f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                       8.0f, 0.0f),
              0.0025 * 1.7713, 1e-6);
}

TEST_F(WaveCurrentFormulas, StreamingStressOfTheWaveBoundaryLayer) {
  // Uw 1 m/s, T 10 s, L 100 m: 0.0637 1025 3.6147 (1.25e-6)^0.52 Uw^3 T / L = 0.0201 Pa.
  const double expect = 0.0637 * 1025 * 3.6147 * std::pow(1.25e-6, 0.52) * 10.0 / 100.0;
  EXPECT_NEAR(expect, 0.0201, 1e-4);
  EXPECT_NEAR(Q3D_WAVE_TERM(0.123f, 1.0f, 10.0f, 100.0f), expect, 1e-6);
  EXPECT_EQ(Q3D_WAVE_TERM(0.0f, 1.0f, 0.0f, 100.0f), 0.0f);  // no wave period: no stream
  EXPECT_EQ(Q3D_WAVE_TERM(0.0f, 1.0f, 10.0f, 0.0f), 0.0f);
}

TEST_F(WaveCurrentFormulas, SmallPointFormulas) {
  EXPECT_NEAR(NEG2LOG10(0.01f), 4.0, 1e-6);
  float du, dv, d, su, sv;
  RELVEL_COMPONENTS(10.0f, 4.0f, 1.0f, 1.0f, 5.0f, du, dv, d, su, sv);  // (3, -4), length 5
  EXPECT_FLOAT_EQ(du, 3.0f);
  EXPECT_FLOAT_EQ(dv, -4.0f);
  EXPECT_FLOAT_EQ(d, 5.0f);
  EXPECT_FLOAT_EQ(su, 6.0f);
  EXPECT_FLOAT_EQ(sv, -8.0f);
  RELVEL_COMPONENTS(1.0f, 1.0f, 1.0f, 1.0f, 1.0f, du, dv, d, su, sv);
  EXPECT_FLOAT_EQ(d, 1.0e-8f);
  EXPECT_EQ(su, 0.0f);
  // exp(1 - 0.4 / sqrt(a / b c)) capped at 0.01: a / b c = 0.04 gives exp(-1).
  EXPECT_NEAR(Q3D_BOTTOM_FACTOR(0.0f, 1.0f, 1.0f), std::exp(1 - 0.4 / std::sqrt(1e-5)), 1e-12);
  EXPECT_FLOAT_EQ(Q3D_BOTTOM_FACTOR(0.04f, 1.0f, 1.0f), 0.01f);
  EXPECT_NEAR(SHEETFLOW_ROUGHNESS(0.002f, 1.5f, 0.06f), 5.67 * 0.002 * 1.2, 1e-7);
  float t1, t2;
  // l = ln(b / (d + e)) - 1 = ln(e^3) - 1 = 2, b / c = 1/2: t1 = 0.1 / (1.5625 0.5 4 + 1),
  // t2 = t1 (8 / 2 + 1).
  const float b = static_cast<float>(std::exp(3.0));
  BEDLOAD_ROUGHNESS_PAIR(0.1f, b, 2.0f * b, 0.6f, 0.4f, t1, t2);
  EXPECT_NEAR(t1, 0.1 / 4.125, 1e-8);
  EXPECT_NEAR(t2, 0.1 / 4.125 * 5.0, 1e-7);
}

TEST_F(WaveCurrentFormulas, SwartFactorAndWaveRipples) {
  // r = T Uw / (2 pi 30 z0): 1 below 1.57 -> 0.3; 100 -> 0.00251 exp(5.21 100^-0.2 - 6.3).
  const float t1 = static_cast<float>(2 * kPi * 30 * 0.001);
  EXPECT_FLOAT_EQ(WAVE_FRICFAC_SWART(0.001f, 1.0f, t1), 0.3f);
  EXPECT_NEAR(WAVE_FRICFAC_SWART(0.001f, 1.0f, 100 * t1),
              0.00251 * std::exp(5.21 * std::pow(100.0, -0.2) - 6.3), 1e-7);
  // Mobility psi = Uw^2 / (1.65 9.81 d), d = 0.2 mm: Uw 0.15 -> psi 6.95 < 10: 0.22 A, 1.25 A;
  // Uw 0.5 -> psi 77.2: 2.8e-13 (250 - psi)^5 A, 1.4e-6 (250 - psi)^2.5 A; Uw 2 -> flat bed,
  // kept at the floors 1000 d / 7 and 1000 d.
  struct Case {
    float uw;
    double height, length;
  };
  const double d = 0.0002, t = 6.0;
  auto amp = [&](double uw) { return t * uw / (2 * kPi); };
  const double psi2 = 0.25 / (1.65 * 9.81 * d);
  const Case cases[] = {
      {0.15f, std::max(0.22 * amp(0.15), 0.2 / 7), std::max(1.25 * amp(0.15), 0.2)},
      {0.5f, std::max(2.8e-13 * std::pow(250 - psi2, 5) * amp(0.5), 0.2 / 7),
       std::max(1.4e-6 * std::pow(250 - psi2, 2.5) * amp(0.5), 0.2)},
      {2.0f, 0.2 / 7, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uw);
    float hr = 0, lr = 0;
    RIPPLE_ROUGHNESS(2.65f, 0.0002f, c.uw, 6.0f, hr, lr);
    EXPECT_NEAR(hr, c.height, 1e-4 * c.height);
    EXPECT_NEAR(lr, c.length, 1e-4 * c.length);
  }
}

TEST_F(WaveCurrentFormulas, BedformPredictor) {
  const float d = 0.0002f;
  const float dstar = 5.06f;  // 0.2 mm quartz in sea water
  // Below the threshold of motion nothing changes.
  float hr = 0.01f, lr = 0.1f;
  BEDFORM_ROUGHNESS(2.65f, d, dstar, 0.05f, 5.0f, 0.01f, 0.0f, 0.0f, hr, lr);
  EXPECT_FLOAT_EQ(hr, 0.01f);
  EXPECT_FLOAT_EQ(lr, 0.1f);
  // A moderate current over a flat bed: current ripples 202 d D*^-0.554 high,
  // (500 + 1881 D*^-1.5) d long.
  hr = lr = 0.0f;
  BEDFORM_ROUGHNESS(2.65f, d, dstar, 0.05f, 2.0f, 0.4f, 0.0f, 0.0f, hr, lr);
  EXPECT_NEAR(hr, 202 * 0.0002 * std::pow(5.06, -0.554), 1e-6);
  EXPECT_NEAR(lr, (500 + 1881 * std::pow(5.06, -1.5)) * 0.0002, 1e-6);
  // Waves of 1 m/s, 8 s: A / d = 6366 > 6000, flat ripples A / 9.2063 long.
  hr = lr = 0.0f;
  BEDFORM_ROUGHNESS(2.65f, d, dstar, 0.05f, 2.0f, 0.0f, 1.0f, 8.0f, hr, lr);
  EXPECT_NEAR(lr, 8.0 / (2 * kPi) / 9.2063, 1e-5);
  EXPECT_EQ(hr, 0.0f);
  // Relaxation over one time scale moves a stored ripple 1 - e^-1 of the way.
  hr = 0.0f;
  lr = 0.0f;
  BEDFORM_ROUGHNESS(2.65f, d, dstar, 0.05f, 2.0f, 0.4f, 0.0f, 0.0f, hr, lr, kRippleTimeScale);
  EXPECT_NEAR(hr, 202 * 0.0002 * std::pow(5.06, -0.554) * (1 - std::exp(-1.0)), 1e-6);
}

TEST_F(WaveCurrentFormulas, ApparentRoughnessOfSmoothAndRoughWalls) {
  // A smooth wall (h u* / nu <= 11.63) gives nu / h.
  float g = 0;
  APPARENT_ROUGHNESS(1.0e-5f, 1.0e-6f, 1.0e-12f, g);
  EXPECT_NEAR(g, 1.1812e-6 / 1.0e-5, 1e-6);
  // A fully rough wall: the result is a fixed point of g = kappa u* / ln(Re* e^(kappa (5.2 - dB)))
  // with u* = sqrt(s g), dB = 2.5 ln ks+ - 3.3, to the iteration's tolerance of 0.1 %.
  const float h = 2.0f, z0 = 0.001f, s = 1.0f;
  APPARENT_ROUGHNESS(h, z0, s, g);
  const double us = std::sqrt(s * g);
  const double re = h * us / 1.1812e-6;
  const double ksp = 30 * z0 * us / 1.1812e-6;
  ASSERT_GE(ksp, 90.0);
  const double db = 2.5 * std::log(ksp) - 3.3;
  EXPECT_NEAR(g, 0.4 * us / std::log(re * std::exp(0.4 * (5.2 - db))), 2e-3 * g);
}

}  // namespace
}  // namespace zor
