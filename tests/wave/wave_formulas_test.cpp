// Wave formulas of the coupling and the sediment step: orbital velocities against hand values and
// the shallow-water limit; the wavenumbers on a current against roots of the dispersion relation
// found by bisection here, their fall-backs and messages; the orbital velocity of a JONSWAP sea
// against a sum formed here and its shallow and deep limits; cnoidal parameters against complete
// elliptic integrals by the arithmetic-geometric mean and the surface variance by quadrature;
// the breaking dissipation against hand values, and over a few flow cells.
#include "wave/wave_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/array.h"
#include "base/console.h"
#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "support/wave_theory.h"
#include "util/run_def.h"

namespace zor {
namespace wave_formulas_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG81 = 9.81;    // gravity of the coupling's formulas
constexpr double kG806 = 9.806;  // gravity of the wave model's dispersion relation

bool has_line(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- orbital velocities

struct ScaleCase {
  const char* what;
  float h, H, T, L;
  double expect;  // pi min(H, 0.78 h) / (max(T, 2) sinh(min(2 pi h / L, 10))) by hand
};

TEST(WaveVelocityScale, HandValuesWithTheLimits) {
  const ScaleCase cases[] = {
      // 2 pi h / L = 1: pi / (8 sinh 1) = 3.14159 / 9.40161
      {"plain", 10.0f, 1.0f, 8.0f, static_cast<float>(20.0 * kPi), 0.334155},
      // height 2 m limited to 0.78 m on 1 m: 0.78 pi / (8 sinh 1)
      {"height limit", 1.0f, 2.0f, 8.0f, static_cast<float>(2.0 * kPi), 0.260641},
      // period 1 s raised to 2 s: pi / (2 sinh 1)
      {"period floor", 10.0f, 1.0f, 1.0f, static_cast<float>(20.0 * kPi), 1.336619},
      // 2 pi h / L = 62.8 capped at 10: pi / (8 sinh 10) = pi / 88105.9
      {"deep cap", 100.0f, 1.0f, 8.0f, 10.0f, 3.5657e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(WAVE_VELOCITY_SCALE(c.h, c.H, c.T, c.L), c.expect, 2e-5 * c.expect + 1e-9);
  }
}

// Long waves: the amplitude tends to (H / 2) sqrt(g / h).
TEST(WaveVelocityScale, ShallowWaterLimit) {
  const double h = 1.0, T = 20.0, H = 0.5;
  const double L = T * std::sqrt(kG81 * h);  // k h = 0.1
  const double u = WAVE_VELOCITY_SCALE(h, H, T, static_cast<float>(L));
  EXPECT_NEAR(u, 0.5 * H * std::sqrt(kG81 / h), 0.005 * u);
}

TEST(WaveVelocityRep, HandValues) {
  // h = g: a = 1; T = 7.76 / 1.34 zeroes the tanh: 0.19 H.
  EXPECT_NEAR(WAVE_VELOCITY_REP(9.81f, 2.0f, 7.76f / 1.34f), 0.38, 1e-5);
  // h = 4 g: a = 2; very long period: 0.19 (1 + tanh 1.34) / 2 = 0.19 x 1.871705 / 2.
  EXPECT_NEAR(WAVE_VELOCITY_REP(39.24f, 1.0f, 1.0e6f), 0.1778085, 1e-6);
  // Very short period: tanh -> -1, nothing left.
  EXPECT_NEAR(WAVE_VELOCITY_REP(9.81f, 1.0f, 0.5f), 0.0, 1e-6);
  // Linear in the height.
  EXPECT_NEAR(WAVE_VELOCITY_REP(5.0f, 3.0f, 9.0f), 3.0 * WAVE_VELOCITY_REP(5.0f, 1.0f, 9.0f), 1e-6);
}

// ---- wavenumbers on a current

struct WaveCase {
  const char* what;
  double T, h, U;  // period, depth, current along the waves (U < 0: opposing)
};

// The waves travel toward 0.4 rad; the current lies along them, split into both components.
constexpr double kTheta = 0.4;

const WaveCase kWaveCases[] = {
    {"deep, no current", 4.0, 200.0, 0.0}, {"shallow, no current", 60.0, 2.0, 0.0},
    {"intermediate", 8.0, 10.0, 0.0},      {"following current", 8.0, 10.0, 0.8},
    {"opposing current", 8.0, 10.0, -0.8}, {"short waves opposed", 4.0, 10.0, -1.0},
};

TEST(Wavenumber, AgainstRootsOfTheDispersionRelation) {
  for (const auto& c : kWaveCases) {
    SCOPED_TRACE(c.what);
    const double omega = 2.0 * kPi / c.T;
    const double kr = test::dispersion_root(omega, c.h, c.U, kG81);
    const float k = wavenumber(static_cast<float>(omega), static_cast<float>(kTheta),
                               static_cast<float>(c.h), static_cast<float>(c.U * std::cos(kTheta)),
                               static_cast<float>(c.U * std::sin(kTheta)));
    EXPECT_NEAR(k, kr, 1e-4 * kr);
  }
}

TEST(Wavenumber, DeepAndShallowLimits) {
  // Deep water: k = omega^2 / g = (pi / 2)^2 / 9.81 for 4 s waves.
  EXPECT_NEAR(wavenumber(static_cast<float>(kPi / 2.0), 0.0f, 200.0f, 0.0f, 0.0f), 0.251519, 1e-5);
  // Shallow water: k -> omega / sqrt(g h) = 0.104720 / 4.42945 for 60 s waves on 2 m (k h =
  // 0.047: 0.04 % above the limit).
  const double k = wavenumber(static_cast<float>(2.0 * kPi / 60.0), 0.0f, 2.0f, 0.0f, 0.0f);
  EXPECT_NEAR(k, 0.0236418, 0.001 * k);
}

// A current of 1.7 m/s against 4 s waves in 10 m blocks them: the relation has no root, the
// iteration leaves k > 0, and the routine gives twice the root without current.
TEST(Wavenumber, BlockedWavesTakeTwiceTheRootWithoutCurrent) {
  const double omega = 2.0 * kPi / 4.0;
  ASSERT_EQ(test::dispersion_root(omega, 10.0, -1.7, kG81), 0.0);
  const double k0 = test::dispersion_root(omega, 10.0, 0.0, kG81);
  const double k = wavenumber(static_cast<float>(omega), 0.0f, 10.0f, -1.7f, 0.0f);
  EXPECT_NEAR(k, 2.0 * k0, 0.01 * 2.0 * k0);  // the explicit start is within 1 % of the root
}

// A wavenumber that is not a number stops the run with the iteration's inputs.
TEST(Wavenumber, NotANumberStopsWithTheMessage) {
  ConsoleCapture con;
  EXPECT_THROW(wavenumber(1.0f, 0.5f, -3.0f, 0.25f, 0.5f), FatalStop);
  const std::string out = con.output();
  EXPECT_TRUE(has_line(out, "ERROR: Calculated NaN value for wk in wavenumber"));
  EXPECT_TRUE(has_line(out, "wa= 1"));
  EXPECT_TRUE(has_line(out, "wd= 0.5"));
  EXPECT_TRUE(has_line(out, "h= -3"));
  EXPECT_TRUE(has_line(out, "u= 0.25"));
  EXPECT_TRUE(has_line(out, "v= 0.5"));
}

TEST(WavenumberCurrent, SpeedsAndFrequencyFromTheRoot) {
  for (const auto& c : kWaveCases) {
    SCOPED_TRACE(c.what);
    const double omega = 2.0 * kPi / c.T;
    const double kr = test::dispersion_root(omega, c.h, c.U, kG806);
    const double sig = omega - kr * c.U;
    const double C = sig / kr;
    const double kh = kr * c.h;
    const double Cg = (0.5 + kh / std::sinh(2.0 * std::min(kh, 10.0))) * C;
    float fC = 0, fCg = 0, fs = 0, fk = 0;
    ConsoleCapture con;
    WAVENUMBER_CURRENT(static_cast<float>(kTheta), static_cast<float>(c.h),
                       static_cast<float>(c.U * std::cos(kTheta)),
                       static_cast<float>(c.U * std::sin(kTheta)), static_cast<float>(omega), fC,
                       fCg, fs, fk);
    EXPECT_NEAR(fk, kr, 1e-4 * kr);
    EXPECT_NEAR(fs, sig, 1e-4 * sig);
    EXPECT_NEAR(fC, C, 1e-4 * C);
    EXPECT_NEAR(fCg, Cg, 1e-4 * Cg);
    EXPECT_EQ(con.output(), "");
  }
}

TEST(WavenumberCurrent, DeepWaterGroupSpeedIsHalfThePhaseSpeed) {
  float C = 0, Cg = 0, s = 0, k = 0;
  WAVENUMBER_CURRENT(0.0f, 500.0f, 0.0f, 0.0f, static_cast<float>(2.0 * kPi / 6.0), C, Cg, s, k);
  // C = g T / 2 pi = 9.806 x 6 / 6.28319
  EXPECT_NEAR(C, 9.36404, 1e-3);
  EXPECT_NEAR(Cg, 0.5 * 9.36404, 1e-3);
}

TEST(WavenumberCurrent, BlockingWarnsAndTakesTwoAndAHalfTimesTheRoot) {
  const double omega = 2.0 * kPi / 4.0;
  ASSERT_EQ(test::dispersion_root(omega, 10.0, -1.7, kG806), 0.0);
  const double k0 = test::dispersion_root(omega, 10.0, 0.0, kG806);
  float C = 0, Cg = 0, s = 0, k = 0;
  ConsoleCapture con;
  WAVENUMBER_CURRENT(0.0f, 10.0f, -1.7f, 0.0f, static_cast<float>(omega), C, Cg, s, k);
  EXPECT_NEAR(k, 2.5 * k0, 0.01 * 2.5 * k0);
  // The speeds follow from that k: sigma = omega - k Un.
  EXPECT_NEAR(s, omega + 1.7 * k, 1e-4);
  EXPECT_NEAR(C, s / k, 1e-4);
  const std::string out = con.output();
  EXPECT_TRUE(has_line(out, "WARNING: Wave blocking detected in wavenumber"));
  EXPECT_TRUE(has_line(out, "u= -1.7"));
}

TEST(WavenumberCurrent, NotANumberStopsWithTheMessage) {
  float C = -7, Cg = -7, s = -7, k = 0;
  ConsoleCapture con;
  EXPECT_THROW(WAVENUMBER_CURRENT(0.0f, -2.0f, 0.0f, 0.0f, 1.0f, C, Cg, s, k), FatalStop);
  EXPECT_TRUE(has_line(con.output(), "ERROR: Calculated NaN value for wk in wavenumber"));
  EXPECT_TRUE(has_line(con.output(), "h= -2"));
}

TEST(WavelengthCurrent, AgainstRootsOfTheDispersionRelation) {
  for (const auto& c : kWaveCases) {
    SCOPED_TRACE(c.what);
    const double omega = 2.0 * kPi / c.T;
    const double L = 2.0 * kPi / test::dispersion_root(omega, c.h, c.U, kG806);
    const float fL = WAVELENGTH_CURRENT(
        static_cast<float>(omega), static_cast<float>(kTheta), static_cast<float>(c.h),
        static_cast<float>(c.U * std::cos(kTheta)), static_cast<float>(c.U * std::sin(kTheta)));
    EXPECT_NEAR(fL, L, 1e-4 * L);
  }
  // Deep water: L = g T^2 / 2 pi = 9.806 x 16 / 6.28319 for 4 s waves.
  EXPECT_NEAR(WAVELENGTH_CURRENT(static_cast<float>(kPi / 2.0), 0.0f, 300.0f, 0.0f, 0.0f), 24.9708,
              2e-3);
}

// 2 m/s against 4 s waves in 10 m: no root, the iterates wander and six steps do not converge.
TEST(WavelengthCurrent, NoConvergenceGivesZero) {
  EXPECT_EQ(WAVELENGTH_CURRENT(static_cast<float>(kPi / 2.0), 0.0f, 10.0f, -2.0f, 0.0f), 0.0f);
}

// ---- orbital velocity of a JONSWAP sea

// Urms = sqrt(2 df sum S(f) (2 pi f / sinh(k h))^2) over f = (0.2 .. 5) fp in steps of
// df = 0.05 fp, S the JONSWAP density of peak enhancement 3.3 (widths 0.07 and 0.09) and k the
// root of (2 pi f - k u)^2 = g k tanh(k h) by bisection.
double jonswap_urms(double Hs, double Tp, double h, double u) {
  const double fp = 1.0 / Tp;
  double sum = 0.0;
  for (int n = 0; n <= 96; ++n) {
    const double f = (0.2 + 0.05 * n) * fp;
    const double sw = f <= fp ? 0.07 : 0.09;
    const double peak = std::pow(3.3, std::exp(-std::pow(f - fp, 2) / (2.0 * sw * sw * fp * fp)));
    const double S = 0.20519374 * Hs * Hs * std::pow(fp, 4) / std::pow(f, 5) *
                     std::exp(-1.25 * std::pow(fp / f, 4)) * peak;
    const double omega = 2.0 * kPi * f;
    const double k = test::dispersion_root(omega, h, u, kG81);
    sum += S * std::pow(omega / std::sinh(k * h), 2);
  }
  return std::sqrt(2.0 * 0.05 * fp * sum);
}

TEST(SpectralUorb, AgainstTheSpectralSum) {
  struct Case {
    const char* what;
    double Hs, Tp, h, u;
  };
  const Case cases[] = {{"intermediate", 1.5, 8.0, 10.0, 0.0},
                        {"following current", 1.5, 8.0, 10.0, 0.5},
                        {"opposing current", 1.0, 10.0, 6.0, -0.4},
                        {"short sea", 0.8, 4.0, 5.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double ref = jonswap_urms(c.Hs, c.Tp, c.h, c.u);
    // The current across x does not enter.
    EXPECT_NEAR(SPECTRAL_UORB(static_cast<float>(c.Hs), static_cast<float>(c.Tp),
                              static_cast<float>(c.h), static_cast<float>(c.u), 0.7f),
                ref, 1e-3 * ref);
  }
}

TEST(SpectralUorb, ShallowAndDeepLimits) {
  // Long waves on 1 m: sinh(k h) -> k h = omega / sqrt(g / h), so Urms -> sqrt(2 m0 g / h) with
  // m0 close to Hs^2 / 16 for this spectrum: 0.3 / 4 sqrt(2 g) = 0.33218.
  const double us = SPECTRAL_UORB(0.3f, 25.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(us, 0.33218, 0.05 * 0.33218);
  // 5 s waves on 500 m: nothing reaches the bed.
  EXPECT_LT(SPECTRAL_UORB(1.0f, 5.0f, 500.0f, 0.0f, 0.0f), 1e-6f);
  // Linear in the height.
  EXPECT_NEAR(SPECTRAL_UORB(2.0f, 8.0f, 10.0f, 0.0f, 0.0f),
              2.0 * SPECTRAL_UORB(1.0f, 8.0f, 10.0f, 0.0f, 0.0f), 1e-5);
}

// ---- cnoidal waves

// Complete elliptic integrals K(m) and E(m) by the arithmetic-geometric mean.
void elliptic(double m, double& K, double& E) {
  double a = 1.0, b = std::sqrt(1.0 - m), c2sum = 0.5 * m, p = 0.5;
  for (int n = 0; n < 30; ++n) {
    const double an = 0.5 * (a + b), bn = std::sqrt(a * b), cn = 0.5 * (a - b);
    p *= 2.0;
    c2sum += p * cn * cn;
    a = an;
    b = bn;
  }
  K = kPi / (2.0 * a);
  E = K * (1.0 - c2sum);
}

// Mean of cn^n over a period: int cos^n(phi) / sqrt(1 - m sin^2 phi) dphi / K over a quarter.
double cn_mean(int n, double m, double K) {
  const int N = 20000;
  double s = 0.0;
  for (int i = 0; i < N; ++i) {
    const double phi = (i + 0.5) * (kPi / 2.0) / N;
    s += std::pow(std::cos(phi), n) / std::sqrt(1.0 - m * std::sin(phi) * std::sin(phi));
  }
  return s * (kPi / 2.0) / N / K;
}

TEST(CnoidalParams, AgainstFirstOrderCnoidalTheory) {
  struct Case {
    const char* what;
    double H, h, T;
  };
  const Case cases[] = {{"swell on a shelf", 1.0, 5.0, 15.0},
                        {"high long waves", 1.5, 3.0, 20.0},
                        {"moderate", 0.5, 6.0, 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float Ur = 0, L = 0, cel = 0, B = 0;
    ConsoleCapture con;
    CNOIDAL_PARAMS(static_cast<float>(c.H), static_cast<float>(c.h), static_cast<float>(c.T), Ur, L,
                   cel, B);
    EXPECT_TRUE(has_line(con.output(), "i = 1, em1 = "));
    // The Ursell number is that of the wavelength, the celerity L / T.
    EXPECT_NEAR(Ur, c.H * L * L / (c.h * c.h * c.h), 1e-4 * Ur);
    EXPECT_NEAR(cel, L / c.T, 1e-4 * cel);
    // The parameter m of the wave's shape: 16 m K(m)^2 / 3 = Ur, by bisection.
    double lo = 1e-12, hi = 1.0 - 1e-15;
    for (int n = 0; n < 200; ++n) {
      const double m = 0.5 * (lo + hi);
      double K, E;
      elliptic(m, K, E);
      (16.0 / 3.0 * m * K * K < Ur ? lo : hi) = m;
    }
    const double m = 0.5 * (lo + hi);
    double K, E;
    elliptic(m, K, E);
    // Its wavelength from the celerity c^2 = g h (1 + (H / h) (2 / m - 1 - 3 E / (m K))).
    const double Lm =
        c.T * std::sqrt(kG81 * c.h * (1.0 + c.H / c.h * (2.0 / m - 1.0 - 3.0 * E / (m * K))));
    EXPECT_NEAR(L, Lm, 0.003 * Lm);
    // Shape coefficient: the variance of cn^2, below the sine's 1/8.
    const double m2 = cn_mean(2, m, K);
    const double Bm = cn_mean(4, m, K) - m2 * m2;
    EXPECT_NEAR(B, Bm, 0.003);
    EXPECT_LT(B, 0.125f);
  }
}

// Short, low waves lie outside cnoidal theory (no parameter m gives their Ursell number): they
// are taken as sines, with the linear wavelength and B = 1/8.
TEST(CnoidalParams, ShortWavesAreSines) {
  struct Case {
    const char* what;
    double H, h, T;
  };
  const Case cases[] = {{"wind sea on 10 m", 0.3, 10.0, 5.0}, {"ripple on 20 m", 0.01, 20.0, 4.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float Ur = 0, L = 0, cel = 0, B = 0;
    ConsoleCapture con;
    CNOIDAL_PARAMS(static_cast<float>(c.H), static_cast<float>(c.h), static_cast<float>(c.T), Ur, L,
                   cel, B);
    const double Lr = 2.0 * kPi / test::dispersion_root(2.0 * kPi / c.T, c.h, 0.0, kG81);
    EXPECT_NEAR(L, Lr, 1e-4 * Lr);
    EXPECT_NEAR(cel, Lr / c.T, 1e-4 * cel);
    EXPECT_NEAR(Ur, c.H * Lr * Lr / (c.h * c.h * c.h), 1e-3 * Ur);
    EXPECT_EQ(B, 0.125f);
  }
}

// ---- breaking dissipation

class BreakDissTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rhow_ = hydro_def.rhow;
    hydro_def.rhow = 1000.0f;
  }
  void TearDown() override { hydro_def.rhow = rhow_; }
  float rhow_ = 0.0f;
};

// Deep water (L = 10 m on 100 m): Hmax = 0.14 L = 1.4 m; x = (H / sqrt 2)^2 / Hmax^2.
TEST_F(BreakDissTest, BreakdissBjHandValues) {
  struct Case {
    const char* what;
    float h, H, T, L;
    double expect;
  };
  const float r2 = std::sqrt(2.0f);
  const Case cases[] = {
      // x = 1: Qb = exp(-0.0302 / 0.6574) = 0.955101; 0.25 Qb 1000 9.81 1.96 / 5
      {"at the limit", 100.0f, 1.4f * r2, 5.0f, 10.0f, 918.212},
      // x = 4: the fit gives 2.99, a fraction of at most 1: 0.25 x 1000 x 9.81 x 1.96 / 5
      {"far above", 100.0f, 2.8f * r2, 5.0f, 10.0f, 961.38},
      // x = 0.5: Qb = exp(-0.5151 / 0.3287) = 0.209, below 0.5
      {"below", 100.0f, 1.4f, 5.0f, 10.0f, 0.0},
      // h = 2, L = 30: Hmax = 4.2 tanh(0.37120) = 1.49146; H = 2: x = 0.89909,
      // Qb = exp(-0.12805 / 0.59106) = 0.805207; 0.25 Qb 1000 9.81 Hmax^2 / 6
      {"shallow", 2.0f, 2.0f, 6.0f, 30.0f, 732.133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(BREAKDISS_BJ(c.h, c.H, c.T, c.L), c.expect, 1e-4 * c.expect + 1e-6);
  }
}

// Three flow cells: deep water with a small wave (no breaking), shallow water with the wave
// above the limit (Qb = 1), and the same depth with a wave below the limit that the ramp of 1/4
// doubles above it.
TEST_F(BreakDissTest, BreakdissCellsOverTheFlowCells) {
  auto& g = grid_def;
  const int ncells0 = g.ncells;
  const float ramp0 = run_def.ramp;
  g.ncells = 3;
  g.dzbx.resize(3, 0.01f);
  g.dzby.resize(3, -0.02f);
  Array1<float> H(3), T(3, 8.0f), theta(3, 0.3f), h(3), u(3, 0.0f), v(3, 0.0f), Qb(3, -1.0f),
      Db(3, -1.0f);
  h(1) = 50.0f;
  H(1) = 0.5f;
  h(2) = 2.0f;
  H(2) = 3.0f;
  h(3) = 2.0f;
  H(3) = 1.2f;
  // Depth-limited height of 8 s waves on 2 m: (0.88 / k) tanh((0.76 k h + 0.29) k h / 0.88).
  const double k2 = test::dispersion_root(2.0 * kPi / 8.0, 2.0, 0.0, kG81);
  const double kh = k2 * 2.0;
  const double Hmax = 0.88 / k2 * std::tanh((0.76 * kh + 0.29) * kh / 0.88);
  ASSERT_GT(3.0 / std::sqrt(2.0), Hmax);
  ASSERT_LT(1.2 / std::sqrt(2.0), Hmax);
  ASSERT_GT(2.0 * 1.2 / std::sqrt(2.0), Hmax);
  const double D = 2.4525 * (1.0 / 8.0) * Hmax * Hmax;  // |D| at Qb = 1

  run_def.ramp = 1.0f;
  BREAKDISS_CELLS(H, T, theta, h, u, v, Qb, Db);
  EXPECT_EQ(Qb(1), 0.0f);
  EXPECT_EQ(Db(1), 0.0f);
  EXPECT_EQ(Qb(2), 1.0f);
  EXPECT_NEAR(Db(2), 0.8154944 * D / (4.5), 2e-3 * Db(2));  // Hrms^2 = 9 / 2
  EXPECT_LT(Qb(3), 1.0f);

  run_def.ramp = 0.25f;  // the heights are taken back to full: Hrms = H / (sqrt 2 x 0.5)
  BREAKDISS_CELLS(H, T, theta, h, u, v, Qb, Db);
  EXPECT_EQ(Qb(3), 1.0f);
  EXPECT_NEAR(Db(3), 0.8154944 * D / (2.0 * 1.2 * 1.2), 2e-3 * Db(3));

  // A cell whose wavenumber is not a number (a negative depth) stops the run once the parallel
  // loop has ended, with that cell's inputs: the first such cell.
  h(2) = -1.0f;
  h(3) = -4.0f;
  ConsoleCapture con;
  EXPECT_THROW(BREAKDISS_CELLS(H, T, theta, h, u, v, Qb, Db), FatalStop);
  EXPECT_EQ(test::count_lines_with(con.output(), "ERROR: Calculated NaN value for wk"), 1)
      << con.output();
  EXPECT_TRUE(has_line(con.output(), "h= -1")) << con.output();

  g.ncells = ncells0;
  run_def.ramp = ramp0;
  g.dzbx = Array1<float>();
  g.dzby = Array1<float>();
}

}  // namespace
}  // namespace wave_formulas_test
}  // namespace zor
