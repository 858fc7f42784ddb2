// Point physics of the wave march: the wavenumber on a current against roots of the dispersion
// relation found by bisection here, its continuity in the current and the angle, blocking;
// the depth-limited height and the two breaking laws against values worked out by hand and the
// Rayleigh integral by quadrature; the per-cell breaking of a row on a small filled row; the
// breaking rate of a long row against the breaking laws integrated over the waves' travel
// (Runge-Kutta in double here) and the heights at which the laws stop breaking.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace wave_physics_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kGw = 9.806;  // gravity of the wave model's dispersion relation
constexpr double kGb = 9.81;   // gravity inside the breaking laws' constants

// The wave model's dispersion relation solved independently (g = 9.806).
double dispersion_root(double omega, double h, double Un) {
  return test::dispersion_root(omega, h, Un, kGw);
}

struct Waves {
  float C, Cg, sigma, k;
};

// Waves of period T toward theta in depth h on a current of speed U whose direction is `turn`
// radians from the waves' (U < 0: opposing).
Waves disperse(double T, double h, double U, double turn, double theta = 0.0) {
  const double phi = theta + turn;
  Waves w{};
  DISPERSION_CURRENT(static_cast<float>(theta), static_cast<float>(h),
                     static_cast<float>(U * std::cos(phi)), static_cast<float>(U * std::sin(phi)),
                     static_cast<float>(2.0 * kPi / T), w.C, w.Cg, w.sigma, w.k);
  return w;
}

// Wavenumbers of the table worked out beforehand from (omega - k U cos)^2 = g k tanh(k h) in
// double, g = 9.806; the bisection above recomputes each. The blocked case (1.7 m/s against 4 s
// waves in 10 m: the relation has no root) keeps the waves without current. The waves are sent
// toward 0.4 rad so that the current's components are both non-zero.
TEST(DispersionCurrent, WavenumberAgainstRoots) {
  struct Case {
    double T, h, U, turn_deg, k;
    bool blocked;
  };
  const Case cases[] = {
      {8, 1, 0, 0, 0.2534696, false},     {8, 2, 0, 0, 0.1811548, false},
      {8, 5, 0, 0, 0.1183954, false},     {8, 10, 0, 0, 0.08864476, false},
      {8, 20, 0, 0, 0.07078405, false},   {12, 10, 0, 0, 0.05546909, false},
      {4, 10, 0, 0, 0.2547256, false},    {8, 10, 1.0, 0, 0.07809647, false},
      {8, 10, -1.0, 0, 0.1037691, false}, {8, 10, 1.0, 61, 0.0831210, false},
      {4, 10, -1.5, 0, 0.7022617, false}, {4, 500, 1.0, 0, 0.1934589, false},
      {4, 10, -1.7, 0, 0.2547256, true},
  };
  const double theta = 0.4;
  for (const auto& c : cases) {
    const double omega = 2.0 * kPi / c.T;
    const double Un = c.U * std::cos(c.turn_deg * kDeg);
    const double root = dispersion_root(omega, c.h, c.blocked ? 0.0 : Un);
    ASSERT_GT(root, 0.0);
    EXPECT_LT(std::fabs(root / c.k - 1.0), 1e-6) << "table value off the root, T " << c.T;
    if (c.blocked) {
      EXPECT_EQ(dispersion_root(omega, c.h, Un), 0.0);
    }

    const Waves w = disperse(c.T, c.h, c.U, c.turn_deg * kDeg, theta);
    const double k = w.k;
    EXPECT_LT(std::fabs(k / root - 1.0), 1e-6)
        << "T " << c.T << " s, h " << c.h << " m, U " << c.U << " m/s at " << c.turn_deg
        << " deg: k " << k << ", root " << root;

    // The speeds belong to this k: sigma = omega - k Un (omega when blocked) solves
    // sigma^2 = g k tanh(k h); C = sigma / k; Cg = (1/2 + k h / sinh(2 k h)) C.
    const double sigma = c.blocked ? omega : omega - k * Un;
    const double C = sigma / k;
    const double Cg = (0.5 + k * c.h / std::sinh(2.0 * k * c.h)) * C;
    EXPECT_LT(std::fabs(w.sigma / sigma - 1.0), 2e-6) << "T " << c.T << ", U " << c.U;
    EXPECT_LT(std::fabs(sigma * sigma / (kGw * k * std::tanh(k * c.h)) - 1.0), 4e-6);
    EXPECT_LT(std::fabs(w.C / C - 1.0), 2e-6) << "T " << c.T << ", U " << c.U;
    EXPECT_LT(std::fabs(w.Cg / Cg - 1.0), 2e-6) << "T " << c.T << ", U " << c.U;
  }
}

// The wavenumber is continuous where a shortcut would make it jump: across 60 degrees between
// current and waves, across the 0.01 m/s below which the current is left out (the waves without
// current have the converged root, not the start value), and at right angles, where the
// current has no component along the waves.
TEST(DispersionCurrent, ContinuousInAngleAndSpeed) {
  const double k59 = disperse(8, 10, 1.0, 59 * kDeg).k;
  const double k60 = disperse(8, 10, 1.0, 60 * kDeg).k;
  const double k61 = disperse(8, 10, 1.0, 61 * kDeg).k;
  EXPECT_LT(std::fabs(k59 / dispersion_root(kPi / 4, 10, std::cos(59 * kDeg)) - 1.0), 1e-6);
  EXPECT_LT(std::fabs(k60 / dispersion_root(kPi / 4, 10, 0.5) - 1.0), 1e-6);
  EXPECT_GT(k60, k59);
  EXPECT_GT(k61, k60);
  EXPECT_LT(k61 - k59, 0.0015);  // the slope, not a jump of 0.005

  const Waves still = disperse(8, 10, 0.0, 0.0);
  const Waves weak = disperse(8, 10, -0.0099, 0.0);
  const Waves above = disperse(8, 10, -0.0101, 0.0);
  EXPECT_EQ(weak.k, still.k);
  EXPECT_EQ(weak.sigma, still.sigma);
  EXPECT_LT(std::fabs(above.k / still.k - 1.0), 3e-3);
  EXPECT_GT(above.k, still.k);
  EXPECT_FLOAT_EQ(still.sigma, static_cast<float>(kPi / 4));

  const Waves across = disperse(8, 10, 1.0, 90 * kDeg, 1.1);
  EXPECT_LT(std::fabs(across.k / 0.08864476 - 1.0), 1e-6);
}

// A current too strong to travel against leaves the waves without current: sigma = omega,
// C = omega / k with the root of the still water, group speed of the still water.
TEST(DispersionCurrent, BlockingKeepsWavesWithoutCurrent) {
  const Waves w = disperse(4, 10, -1.7, 0.0, -0.7);
  const double omega = 2.0 * kPi / 4.0;
  EXPECT_LT(std::fabs(w.k / 0.2547256 - 1.0), 1e-6);
  EXPECT_FLOAT_EQ(w.sigma, static_cast<float>(omega));
  EXPECT_LT(std::fabs(w.C / (omega / 0.2547256) - 1.0), 2e-6);
  EXPECT_GT(w.Cg, 0.0f);
  // 3 m/s against 2 s waves in deep water: blocked as well.
  const Waves b = disperse(2, 50, -3.0, 0.0);
  EXPECT_FLOAT_EQ(b.sigma, static_cast<float>(kPi));
  EXPECT_LT(std::fabs(b.k / dispersion_root(kPi, 50, 0.0) - 1.0), 1e-6);
}

// Deep water: short waves over a deep grid (2 s in 500 m, k h about 500) have the deep-water
// wavenumber omega^2 / g and a group speed of half the phase speed; shallow water: the speeds
// tend to sqrt(g h).
TEST(DispersionCurrent, DeepAndShallowLimits) {
  const Waves deep = disperse(2, 500, 0.0, 0.0);
  EXPECT_LT(std::fabs(deep.k / (kPi * kPi / kGw) - 1.0), 1e-6);
  EXPECT_LT(std::fabs(deep.Cg / deep.C - 0.5), 1e-6);
  const Waves deepcur = disperse(2, 500, 0.5, 0.0);
  EXPECT_LT(std::fabs(deepcur.Cg / deepcur.C - 0.5), 1e-6);

  const Waves shallow = disperse(60, 0.05, 0.0, 0.0);  // k h about 0.0037
  const double c0 = std::sqrt(kGw * 0.05);
  EXPECT_LT(std::fabs(shallow.C / c0 - 1.0), 1e-4);
  EXPECT_LT(std::fabs(shallow.Cg / c0 - 1.0), 1e-4);
}

// Hmax = (0.88 / k) tanh((0.76 k h + 0.29) k h / 0.88):
// 8 s in 1 m, k = 0.2534696: 3.471840 tanh(0.139017) = 0.479552 m. k below 1e-6 keeps 1e-6 in
// the factor: k 5e-7, h 10 m: 0.88e6 tanh(1.647749e-6) = 1.450019 m; k 0 gives 0.
TEST(WaveHeightMax, ByHand) {
  float Hmax = -1.0f;
  WAVE_HEIGHT_MAX(1.0f, 0.3f, 0.2534696f, Hmax);
  EXPECT_NEAR(Hmax, 0.479552, 2e-6);
  WAVE_HEIGHT_MAX(10.0f, 0.0f, 5e-7f, Hmax);
  EXPECT_NEAR(Hmax, 1.450019, 1e-5);
  WAVE_HEIGHT_MAX(10.0f, 0.0f, 0.0f, Hmax);
  EXPECT_EQ(Hmax, 0.0f);
}

// Battjes-Janssen with the fitted fraction, by hand (fp 0.125):
// Hrms = Hmax = 1: Qb 1, D = -2.4525 x 0.125 = -0.3065625, Db = 8 x 0.3065625 / 9.81 = 0.25;
// Hrms / Hmax = 0.8: Qb = 15.7053 exp(-2.754 / 0.8^1.342) = 0.382319, D = -0.1172045,
// Db = 0.8154944 x 0.1172045 / 0.64 = 0.1493432; ratio 0.5: Qb = 0.0146 <= 0.02, no breaking.
TEST(DissipationBJ, ByHand) {
  struct Case {
    float Hmax, Hrms;
    double Qb, D, Db;
    int flag;
  };
  const Case cases[] = {{1.0f, 1.0f, 1.0, -0.3065625, 0.25, 1},
                        {0.5f, 2.0f, 1.0, -0.0766406, 0.015625, 1},
                        {1.0f, 0.8f, 0.382319, -0.1172045, 0.1493432, 1},
                        {1.0f, 0.5f, 0.0, 0.0, 0.0, 0}};
  for (const auto& c : cases) {
    float Qb = -1.0f, D = -1.0f, Db = -1.0f;
    int flag = -1;
    DISSIPATION_BJ(c.Hmax, c.Hrms, 0.125f, Qb, D, flag, Db);
    EXPECT_NEAR(Qb, c.Qb, 2e-6 * std::max(1.0, c.Qb)) << "Hrms " << c.Hrms;
    EXPECT_NEAR(D, c.D, 2e-6) << "Hrms " << c.Hrms;
    EXPECT_NEAR(Db, c.Db, 2e-6) << "Hrms " << c.Hrms;
    EXPECT_EQ(flag, c.flag) << "Hrms " << c.Hrms;
    EXPECT_NEAR(Db, 8.0 * std::fabs(D) / (kGb * c.Hrms * c.Hrms), 1e-6);
  }
  // No waves: nothing breaks and the fraction keeps the caller's value.
  float Qb = 0.7f, D = -1.0f, Db = -1.0f;
  int flag = 1;
  DISSIPATION_BJ(1.0f, 5e-5f, 0.125f, Qb, D, flag, Db);
  EXPECT_EQ(Qb, 0.7f);
  EXPECT_EQ(D, 0.0f);
  EXPECT_EQ(Db, 0.0f);
  EXPECT_EQ(flag, 0);
}

// Share of the bore dissipation (H^3 per wave) of a Rayleigh sea carried by the waves above
// b Hrms, by Simpson's rule: int_b^B x^4 exp(-x^2) dx / int_0^B x^4 exp(-x^2) dx, B = 12.
double rayleigh_share(double b) {
  const auto f = [](double x) { return std::pow(x, 4) * std::exp(-x * x); };
  const auto simpson = [&](double a, double e) {
    const int n = 20000;
    const double dx = (e - a) / n;
    double s = f(a) + f(e);
    for (int i = 1; i < n; ++i) s += f(a + i * dx) * (i % 2 ? 4.0 : 2.0);
    return s * dx / 3.0;
  };
  return simpson(b, 12.0) / simpson(0.0, 12.0);
}

// Thornton-Guza: the fraction is the Rayleigh integral (0.8492, 0.4799, 0.1562 at b = 1, 1.5,
// 2; 0.0285 at 2.5 is below 0.05, no breaking); D = -(3 sqrt(pi) / 16) 9.81 fp Q Hrms^3 / h:
// at b = 1, Hrms 1 m, fp 0.125, h 2 m: -3.260207 x 0.125 x 0.849145 / 2 = -0.1730243,
// Db = 8 x 0.1730243 / 9.81 = 0.1411003. Hmax 0 gives the whole share, 1.
TEST(DissipationTG, FractionIsRayleighIntegral) {
  const double hand[] = {0.8492, 0.4799, 0.1562};
  const double bs[] = {1.0, 1.5, 2.0};
  for (int n = 0; n < 3; ++n) {
    const double share = rayleigh_share(bs[n]);
    EXPECT_NEAR(share, hand[n], 1e-4);
    float Q = -1.0f, D = 0.0f, Db = 0.0f;
    int flag = 0;
    DISSIPATION_TG(2.0f, static_cast<float>(bs[n]), 1.0f, 0.125f, Q, D, flag, Db);
    EXPECT_NEAR(Q, share, 2e-6) << "b " << bs[n];
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(D, -(3.0 * std::sqrt(kPi) / 16.0) * kGb * 0.125 * share / 2.0, 2e-6);
    EXPECT_NEAR(Db, 8.0 * std::fabs(D) / kGb, 1e-6);
  }
  float Q = -1.0f, D = 0.0f, Db = 0.0f;
  int flag = 0;
  DISSIPATION_TG(2.0f, 1.0f, 1.0f, 0.125f, Q, D, flag, Db);
  EXPECT_NEAR(D, -0.1730243, 1e-6);
  EXPECT_NEAR(Db, 0.1411003, 1e-6);

  DISSIPATION_TG(2.0f, 0.0f, 0.3f, 0.1f, Q, D, flag, Db);
  EXPECT_EQ(Q, 1.0f);
  EXPECT_EQ(flag, 1);

  DISSIPATION_TG(2.0f, 2.5f, 1.0f, 0.125f, Q, D, flag, Db);
  EXPECT_EQ(Q, 0.0f);
  EXPECT_EQ(D, 0.0f);
  EXPECT_EQ(Db, 0.0f);
  EXPECT_EQ(flag, 0);

  Q = 0.3f;
  flag = 1;
  DISSIPATION_TG(2.0f, 1.0f, 0.0f, 0.125f, Q, D, flag, Db);
  EXPECT_EQ(Q, 0.3f);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Db, 0.0f);
}

// A cell with 8 s waves in 1 m (k = 0.2534696, Hmax = 0.479552 m) and Hrms = Hmax (height
// sqrt(2) Hmax), no travel time across the row. Battjes-Janssen: Qb 1,
// D = -2.4525 x 0.125 x Hmax^2 = -0.0705001, Db = 0.25. Thornton-Guza: b = 1,
// D = -3.260207 x 0.125 x 0.849145 x Hmax^3 = -0.0381631, Db = 0.1353298. Both:
// Db = 8 |D| / (9.81 Hrms^2).
class WaveDissPointTest : public ::testing::Test {
 protected:
  static constexpr float kHmax = 0.479552f;
  void SetUp() override {
    c = CellWaves{};
    c.h = 1.0f;
    c.slope = 0.02f;
    c.len = static_cast<float>(2.0 * kPi / 0.2534696);
    c.sigma = static_cast<float>(2.0 * kPi / 8.0);
    c.height = static_cast<float>(std::sqrt(2.0)) * kHmax;
    c.code = 1;
  }
  CellWaves c;
};

TEST_F(WaveDissPointTest, BattjesJanssenAtCell) {
  CellBreaking b = WAVE_DISS_POINT(c);
  const double Hrms = kHmax;
  EXPECT_EQ(b.flag, 1);
  EXPECT_NEAR(b.diss, -0.0705001, 1e-6);
  EXPECT_NEAR(b.rate, 0.25, 2e-6);
  EXPECT_NEAR(b.rate, 8.0 * std::fabs(b.diss) / (kGb * Hrms * Hrms), 2e-6);
  EXPECT_EQ(b.share, 1.0f);

  // Small waves do not break: flag and dissipation cleared, Db 0.
  c.height = 0.2f;
  b = WAVE_DISS_POINT(c);
  EXPECT_EQ(b.flag, 0);
  EXPECT_EQ(b.diss, 0.0f);
  EXPECT_EQ(b.rate, 0.0f);
}

TEST_F(WaveDissPointTest, ThorntonGuzaAtCell) {
  const CellBreaking b = WAVE_DISS_POINT2(c);
  const double Hrms = kHmax;
  EXPECT_EQ(b.flag, 1);
  EXPECT_NEAR(b.diss, -0.0381631, 1e-6);
  EXPECT_NEAR(b.rate, 0.1353298, 2e-6);
  EXPECT_NEAR(b.rate, 8.0 * std::fabs(b.diss) / (kGb * Hrms * Hrms), 2e-6);
  EXPECT_EQ(b.share, 1.0f);
}

// No breaking: the backward-reflection sweep and structure cells (code 6 or more) for the
// Thornton-Guza routine, a wavelength beyond 2 pi / 1e-6 and a cell without waves for both.
TEST_F(WaveDissPointTest, CellsThatDoNotBreak) {
  struct Case {
    const char* what;
    bool tg;
    int celltype;
    bool sweep;
    float plen, hbrk;
  };
  const float L = c.len, H = c.height;
  const Case cases[] = {{"sweep", true, 1, true, L, H},
                        {"code 6", true, 6, false, L, H},
                        {"long wave BJ", false, 1, false, 1e7f, H},
                        {"long wave TG", true, 1, false, 1e7f, H},
                        {"calm BJ", false, 1, false, L, 0.0f},
                        {"calm TG", true, 1, false, L, 0.0f}};
  for (const auto& k : cases) {
    CellWaves d = c;
    d.backward = k.sweep;
    d.code = k.celltype;
    d.len = k.plen;
    d.height = k.hbrk;
    const CellBreaking b = k.tg ? WAVE_DISS_POINT2(d) : WAVE_DISS_POINT(d);
    EXPECT_EQ(b.rate, 0.0f) << k.what;
    EXPECT_EQ(b.flag, 0) << k.what;
    EXPECT_EQ(b.diss, 0.0f) << k.what;
    EXPECT_EQ(b.share, 1.0f) << k.what;
  }
  // The sweep and a structure cell leave the Battjes-Janssen routine breaking.
  c.backward = true;
  c.code = 6;
  EXPECT_NEAR(WAVE_DISS_POINT(c).rate, 0.25, 2e-6);
}

// With a travel time across the row the law's rate goes over the waves' way from the previous
// row (1.5 m deep there, 5 % longer waves, group speed 0.9 of the cell's): the rate and share
// of that way, the dissipation scaled by the ratio of the row's rate to the law's.
TEST_F(WaveDissPointTest, RateOverTheWayFromThePreviousRow) {
  c.travel = 12.0f;
  c.h_in = 1.5f;
  c.len_in = 1.05f * c.len;
  c.cg_ratio = 0.9f;
  for (const BreakingLaw law : {BreakingLaw::BattjesJanssen, BreakingLaw::ThorntonGuza}) {
    const bool tg = law == BreakingLaw::ThorntonGuza;
    CellWaves still = c;
    still.travel = 0.0f;
    const CellBreaking at = tg ? WAVE_DISS_POINT2(still) : WAVE_DISS_POINT(still);
    BreakingPath p{};
    p.law = law;
    p.fp = 0.125f;
    p.hrms = kHmax;
    p.h_in = 1.5f;
    p.h_out = 1.0f;
    WAVE_HEIGHT_MAX(1.5f, 0.0f, static_cast<float>(2.0 * kPi) / c.len_in, p.hmax_in);
    p.hmax_out = kHmax;
    p.cg_ratio = 0.9f;
    p.tau = 12.0f;
    const BreakingOverRow row = breaking_rate_over_row(p, at.rate);
    const CellBreaking b = tg ? WAVE_DISS_POINT2(c) : WAVE_DISS_POINT(c);
    EXPECT_NE(row.rate, at.rate) << tg;
    EXPECT_NEAR(b.rate, row.rate, 1e-6f * at.rate) << tg;
    EXPECT_NEAR(b.share, row.share, 1e-6f) << tg;
    EXPECT_NEAR(b.diss, at.diss * row.rate / at.rate, 1e-6f * std::fabs(at.diss)) << tg;
    EXPECT_EQ(b.flag, 1) << tg;
  }
}

// ---- breaking over a row

// Battjes-Janssen's fit: the fraction of breaking waves at Hrms / Hmax = r, 0 at or below 0.02.
double bj_fraction(double r) {
  if (r >= 1.0) return 1.0;
  const double q = 15.7053 * std::exp(-2.754 / std::pow(r, 1.342));
  return q > 0.02 ? q : 0.0;
}
// The height ratio at which the fit gives 0.02: 15.7053 exp(-2.754 / r^1.342) = 0.02.
const double kBjStop = std::pow(2.754 / std::log(15.7053 / 0.02), 1.0 / 1.342);

// Thornton-Guza's share of the bore dissipation above b = Hmax / Hrms, 0 at or below 0.05.
double tg_share(double b) {
  const double q =
      1.0 + 4.0 / (3.0 * std::sqrt(kPi)) * (1.5 * b + b * b * b) * std::exp(-b * b) - std::erf(b);
  return q > 0.05 ? q : 0.0;
}

// The squared rms height s after the time tau under ds/dt = -rate(s), by the classical
// Runge-Kutta scheme in double with 20000 steps.
double integrate_loss(double s, double tau, const std::function<double(double)>& rate) {
  const int n = 20000;
  const double dt = tau / n;
  for (int k = 0; k < n; ++k) {
    const double k1 = rate(s), k2 = rate(s - 0.5 * dt * k1), k3 = rate(s - 0.5 * dt * k2);
    const double k4 = rate(s - dt * k3);
    s = std::max(0.0, s - dt * (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0);
  }
  return s;
}

// A row of constant depth (no shoaling) with Hmax = 1 m and fp = 0.5 Hz.
BreakingPath flat_row(BreakingLaw law, float hrms, float tau) {
  BreakingPath p;
  p.law = law;
  p.fp = 0.5f;
  p.hrms = hrms;
  p.h_in = p.h_out = 2.0f;
  p.hmax_in = p.hmax_out = 1.0f;
  p.cg_ratio = 1.0f;
  p.tau = tau;
  return p;
}

// The squared height at which the row leaves the waves: the one step with the row's rate.
double row_end(const BreakingPath& p, float rate) {
  return static_cast<double>(p.hrms) * p.hrms * p.cg_ratio / (1.0 + rate * p.tau);
}

// Battjes-Janssen: Db Hrms^2 = (8 / g)(g / 4) fp Qb Hmax^2 = 2 fp Qb Hmax^2, so the law takes
// the squared height down at 2 fp Qb Hmax^2 until Qb falls to 0.02, at Hrms = 0.5175 Hmax. A
// short row (Db tau below 0.2) keeps the law's rate; longer rows end where the law does, within
// 2 % of the height, and never below where it stops breaking.
TEST(BreakingOverRow, BattjesJanssenAgainstTheLawOverTheTravel) {
  EXPECT_NEAR(kBjStop, 0.517526, 1e-6);
  const auto rate = [](double s) { return 2.0 * 0.5 * bj_fraction(std::sqrt(s)); };
  struct Case {
    float hrms, tau;
  };
  for (const Case c : {Case{1.2f, 2.0f}, Case{1.2f, 6.0f}, Case{0.8f, 1.0f}, Case{0.8f, 10.0f},
                       Case{0.7f, 3.0f}}) {
    SCOPED_TRACE(testing::Message() << "Hrms " << c.hrms << " tau " << c.tau);
    const BreakingPath p = flat_row(BreakingLaw::BattjesJanssen, c.hrms, c.tau);
    const float db = breaking_law_rate(p.law, 2.0f, 1.0f, c.hrms, p.fp);
    EXPECT_NEAR(db, 2.0 * 0.5 * bj_fraction(c.hrms) / (c.hrms * c.hrms), 1e-5 * db);
    const BreakingOverRow r = breaking_rate_over_row(p, db);
    const double end = row_end(p, r.rate);
    const double law = integrate_loss(static_cast<double>(c.hrms) * c.hrms, c.tau, rate);
    EXPECT_NEAR(std::sqrt(end), std::sqrt(law), 0.02 * std::sqrt(law));
    EXPECT_GE(std::sqrt(end), kBjStop * (1.0 - 1e-5));
    EXPECT_GT(r.share, 0.0f);
    EXPECT_LE(r.share, 1.0f);
  }
  // Db tau = 0.06: the law's own rate over the whole row
  const BreakingPath p = flat_row(BreakingLaw::BattjesJanssen, 0.8f, 0.1f);
  const float db = breaking_law_rate(p.law, 2.0f, 1.0f, 0.8f, p.fp);
  const BreakingOverRow r = breaking_rate_over_row(p, db);
  EXPECT_EQ(r.rate, db);
  EXPECT_EQ(r.share, 1.0f);
}

// One step that would pass the height where the law stops: Hrms = 0.53 Hmax, Qb = 0.024662,
// Db = 2 x 0.5 x Qb / 0.53^2 = 0.087795, tau = 2 s (Db tau = 0.1756, one step): 0.2809 / 1.1756
// would be Hrms = 0.4888; the row ends at 0.517526 instead, a rate (0.2809 / 0.517526^2 - 1) / 2
// = 0.024395 while the waves break on the share 0.048790 / 0.17559 = 0.2779 of the row. Waves
// whose group speed falls so that they reach the row below that height do not break there.
TEST(BreakingOverRow, OneStepStopsWhereTheLawStops) {
  BreakingPath p = flat_row(BreakingLaw::BattjesJanssen, 0.53f, 2.0f);
  const float db = breaking_law_rate(p.law, 2.0f, 1.0f, 0.53f, p.fp);
  EXPECT_NEAR(db, 0.087795, 2e-5);
  BreakingOverRow r = breaking_rate_over_row(p, db);
  EXPECT_NEAR(r.rate, 0.024395, 2e-5);
  EXPECT_NEAR(r.share, 0.2779, 2e-3);
  EXPECT_NEAR(std::sqrt(row_end(p, r.rate)), kBjStop, 1e-5);

  p.cg_ratio = 0.9f;  // 0.53^2 x 0.9: Hrms 0.5028
  r = breaking_rate_over_row(p, db);
  EXPECT_EQ(r.rate, 0.0f);
}

// Thornton-Guza: Db Hrms^2 = (8 / g)(3 sqrt(pi) / 16) g fp Q Hrms^3 / h, and the law stops where
// its share Q falls to 0.05. Hmax = 1 m, h = 2 m: a long row from Hrms = 0.9 m ends where Q is
// 0.05 (b = 1.6037 by halving here), a shorter one where the law does within 2 %.
TEST(BreakingOverRow, ThorntonGuzaAgainstTheLawOverTheTravel) {
  double lo = 1.0, hi = 3.0;
  for (int n = 0; n < 100; ++n) {
    const double m = 0.5 * (lo + hi);
    (tg_share(m) > 0.0 ? lo : hi) = m;
  }
  const double stop = 1.0 / lo;  // Hrms / Hmax where the law stops
  const auto rate = [](double s) {
    const double hr = std::sqrt(s);
    return 8.0 / kGb * (3.0 * std::sqrt(kPi) / 16.0) * kGb * 0.5 * tg_share(1.0 / hr) * hr * s /
           2.0;
  };
  for (const float tau : {2.0f, 60.0f}) {
    SCOPED_TRACE(tau);
    const BreakingPath p = flat_row(BreakingLaw::ThorntonGuza, 0.9f, tau);
    const float db = breaking_law_rate(p.law, 2.0f, 1.0f, 0.9f, p.fp);
    EXPECT_NEAR(db, rate(0.81) / 0.81, 1e-4 * db);
    const BreakingOverRow r = breaking_rate_over_row(p, db);
    const double end = std::sqrt(row_end(p, r.rate));
    EXPECT_NEAR(end, std::sqrt(integrate_loss(0.81, tau, rate)), 0.02 * end);
    EXPECT_GE(end, stop * (1.0 - 1e-5));
  }
}

}  // namespace
}  // namespace wave_physics_test
}  // namespace zor
