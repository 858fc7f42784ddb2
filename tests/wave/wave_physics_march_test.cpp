// Physics of the whole march on passes filled directly: waves riding onto a current keep their
// wave action flux, a current across the march on a smooth beach (where the current limiter
// turns it against the waves) leaves the waves as they are without it, a flat bed without
// friction keeps the height, a wind over a calm sea grows a wind sea whose height and period
// follow the fetch-limited growth laws, and the breaking of a surf zone and of a steep wind sea
// does not depend on the cell size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/array.h"
#include "base/console.h"
#include "fixtures/wave_pass_fill.h"
#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kG = 9.806;
constexpr double kPiD = 3.14159265358979323846;

class MarchPhysics : public test::WaveInputTest {
 protected:
  // Marches the pass of case c; false when the model did not march it.
  bool march(const test::WavePassCase& c) {
    bool marched = false;
    quiet_output([&] {
      int irowdeep = 1;
      if (!test::wave_fill_pass(c, irowdeep)) return;
      WAVE_INIT_SPECTRA();
      WAVE_PROPAGATE(irowdeep);
      marched = true;
    });
    return marched;
  }
};

// Ratio H / H0 of waves of period T in depth h that move from still water onto a current U
// along their direction: the absolute frequency is kept, sigma = omega - k U, and the action
// flux E (cg + U) / sigma is conserved.
double action_height_ratio(double T, double h, double U) {
  const double omega = 2.0 * kPiD / T;
  auto flux = [&](double u) {
    const double k = test::dispersion_root(omega, h, u, kG);
    const double sigma = omega - k * u, c = sigma / k;
    const double cg = 0.5 * c * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
    return (cg + u) / sigma;
  };
  return std::sqrt(flux(0.0) / flux(U));
}

// Flat 10 m bed, 8 s waves in the bin along the march; the current along the march rises from 0
// at x = 100 m to U at x = 300 m and stays. Beyond the ramp the height is the action flux's,
// H / H0 = 1.0914 against 0.5 m/s and 0.9264 with it.
TEST_F(MarchPhysics, WaveActionIsConservedOnACurrent) {
  EXPECT_NEAR(action_height_ratio(8.0, 10.0, -0.5), 1.0914, 1e-4);
  EXPECT_NEAR(action_height_ratio(8.0, 10.0, 0.5), 0.9264, 1e-4);
  struct Row {
    double U;
  };
  for (const Row r : {Row{-0.5}, Row{0.5}}) {
    SCOPED_TRACE(r.U);
    test::wave_plain_options();
    wave_opts.icur = 1;
    test::WavePassCase c;
    c.ni = 60;
    c.nj = 5;
    c.dx = 10.0f;
    c.depth = [](int, int) { return 10.0f; };
    // three frequencies about 1/8 Hz, the middle one holding m0 = (0.5 / 4)^2 in bin 18 (0 deg)
    const float f = 0.125f, df = 0.2f * f;
    c.freq = {f - df, f, f + df};
    c.fp = f;
    const float dth = static_cast<float>(kPiD / 36.0);
    c.density = [=](int k, int m) { return k == 2 && m == 18 ? 0.015625f / (df * dth) : 0.0f; };
    const float U = static_cast<float>(r.U);
    c.current = [U](int i, int, float& u, float& v) {
      const float x = (static_cast<float>(i) - 0.5f) * 10.0f;
      u = U * std::clamp((x - 100.0f) / 200.0f, 0.0f, 1.0f);
      v = 0.0f;
    };
    ASSERT_TRUE(march(c));
    const auto& w = wave_def;
    const double h0 = w.wvhgt1(5, 3);
    EXPECT_NEAR(h0, 0.5, 0.01);
    const double expect = action_height_ratio(8.0, 10.0, r.U);
    // steady beyond the ramp, across the row
    for (int i : {35, 45, 55})
      for (int j = 2; j <= 4; ++j) EXPECT_NEAR(w.wvhgt1(i, j) / h0, expect, 0.03 * expect) << i;
  }
}

// A 1:100 beach from 6 m, 40 x 6 cells of 5 m, Hs 0.5 m and T 10 s along the march, without
// bed friction, under a uniform current of 0.2 m/s across the march. The current limiter
// replaces the current along the march by -0.2 m/s in every cell but the last row (the slope
// 0.01 is raised to 0.02, fp^2 Hs / 0.02^2 = 12.5 < 20): 39 x 6 = 234 cells, in one warning. A
// uniform current refracts nothing, and on it the action flux E (cg + U) / sigma carries the
// waves from 6 to 4 m depth within 0.5 % of the height they reach without a current (the last
// row, whose cells keep no current, reads about 3 % lower): heights stay within 5 % of the case
// without a current and directions within 2 degrees, on every cell up to 200 m inshore. The
// nodes carry the means of the cells around them.
TEST_F(MarchPhysics, CurrentAcrossASmoothBeachKeepsTheWaves) {
  const int ni = 40, nj = 6;
  auto beach = [&](float v) {
    test::wave_plain_options();
    wave_opts.icur = v != 0.0f ? 1 : 0;
    test::WavePassCase c;
    c.ni = ni;
    c.nj = nj;
    c.dx = 5.0f;
    c.depth = [](int i, int) { return 6.0f - 0.01f * 5.0f * (static_cast<float>(i) - 0.5f); };
    const float f = 0.1f, df = 0.2f * f;
    c.freq = {f - df, f, f + df};
    c.fp = f;
    const float dth = static_cast<float>(kPiD / 36.0);
    c.density = [=](int k, int m) { return k == 2 && m == 18 ? 0.015625f / (df * dth) : 0.0f; };
    if (v != 0.0f) c.current = [v](int, int, float& cu, float& cv) { cu = 0.0f, cv = v; };
    return c;
  };
  ASSERT_TRUE(march(beach(0.0f)));
  const Array2<float> h0 = wave_def.wvhgt1, d0 = wave_def.wvdir;

  std::string out;
  {
    ConsoleCapture con;
    int irowdeep = 1;
    ASSERT_TRUE(test::wave_fill_pass(beach(0.2f), irowdeep));
    WAVE_INIT_SPECTRA();
    WAVE_PROPAGATE(irowdeep);
    out = con.output();
  }
  const std::string warning =
      "WARNING: The current limiter replaced the current along the march by the current across "
      "it, turned against the waves, in 234 cells";
  const auto at = out.find(warning);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING", at + 1), std::string::npos);

  const auto& w = wave_def;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      EXPECT_FLOAT_EQ(w.wvcu(i, j), i < ni ? -0.2f : 0.0f) << i << ", " << j;
      EXPECT_NEAR(w.wvhgt1(i, j), h0(i, j), 0.05f * h0(i, j)) << "cell " << i << ", " << j;
      EXPECT_NEAR(w.wvdir(i, j), d0(i, j), 2.0f) << "cell " << i << ", " << j;
    }
  for (int i = 1; i <= ni + 1; ++i)
    for (int j = 1; j <= nj + 1; ++j) {
      float su = 0.0f, sv = 0.0f;
      int n = 0;
      for (int a = i - 1; a <= i; ++a)
        for (int b = j - 1; b <= j; ++b)
          if (a >= 1 && a <= ni && b >= 1 && b <= nj) {
            su += w.wvcu(a, b);
            sv += w.wvcv(a, b);
            ++n;
          }
      EXPECT_NEAR(w.wvcun(i, j), su / static_cast<float>(n), 1e-6f) << "node " << i << ", " << j;
      EXPECT_NEAR(w.wvcvn(i, j), sv / static_cast<float>(n), 1e-6f) << "node " << i << ", " << j;
    }
}

// Without bottom friction (ibf 0), wind or breaking, 8 s waves of 0.5 m cross 3 km of a flat
// 5 m bed. Each bin's energy flux cg cos(theta) E is then kept from row to row: on a flat bed
// cg and the bins' directions do not change, and on a laterally uniform row the transport
// across the row and the diffraction cancel, so the upwind march gives E(i) = E(i - 1) and
// the height stays 0.5 m up to the row solver's iteration (well within 1e-4 of it). A friction
// coefficient of 0.001 would take 1.4 % of the height over this distance. Waves in the bin
// along the march, and spread over the seven bins around it (+-15 degrees).
TEST_F(MarchPhysics, FlatBedWithoutFrictionKeepsTheHeight) {
  for (const int spread : {0, 3}) {
    SCOPED_TRACE(spread);
    test::wave_plain_options();
    wave_opts.ibk = 0;
    wave_opts.ibf = 0;
    test::WavePassCase c;
    c.ni = 100;
    c.nj = 4;
    c.dx = 30.0f;
    c.depth = [](int, int) { return 5.0f; };
    const float f = 0.125f, df = 0.2f * f;
    c.freq = {f - df, f, f + df};
    c.fp = f;
    const float dth = static_cast<float>(kPiD / 36.0);
    const float e = 0.015625f / (df * dth * static_cast<float>(2 * spread + 1));
    c.density = [=](int k, int m) { return k == 2 && std::abs(m - 18) <= spread ? e : 0.0f; };
    ASSERT_TRUE(march(c));
    const auto& w = wave_def;
    EXPECT_EQ(w.fricmax, 0.0f);
    for (int i = 1; i <= c.ni; ++i)
      for (int j = 1; j <= c.nj; ++j)
        EXPECT_NEAR(w.wvhgt1(i, j), 0.5f, 0.5e-4f) << "cell " << i << ", " << j;
  }
}

// A 10 m/s wind along the march over 20 km of 30 m deep water with a calm incident sea (the
// model seeds it with a small wind sea). The first row keeps that sea: the row's wind limit
// starts from the incident height, and the first row may rise at most 1.2 times above it.
// Along the fetch X the height and the peak period grow and stay within a factor 2 of the
// fetch-limited laws g Hm0 / U^2 = 1.6e-3 (g X / U^2)^(1/2), g Tp / U = 0.286 (g X / U^2)^(1/3)
// (0.51 m and 2.9 s at 10 km) for the period and at 20 km, while over the first 12 km the
// wind input of the row assembly grows the height faster than the law: to 1.8 - 2.05 times it
// on cells of 10 m, and on these cells of 100 m to 2.5 times at 2.5 km, 2.4 at 5 km and 2.2 at
// 10 km (the steepness-limited breaking keeps the sea below the depth-limited height at
// 0.5175 Hmax, and does not cut it further on long rows).
TEST_F(MarchPhysics, WindSeaGrowsWithFetch) {
  const double U = 10.0;
  auto hm0 = [&](double x) { return 1.6e-3 * std::sqrt(kG * x / (U * U)) * U * U / kG; };
  auto tp = [&](double x) { return 0.286 * std::cbrt(kG * x / (U * U)) * U / kG; };
  EXPECT_NEAR(hm0(10000.0), 0.51, 0.005);
  EXPECT_NEAR(tp(10000.0), 2.9, 0.05);

  test::wave_plain_options();
  test::WavePassCase c;
  c.ni = 200;
  c.nj = 5;
  c.dx = 100.0f;
  c.depth = [](int, int) { return 30.0f; };
  for (int k = 0; k < 36; ++k) c.freq.push_back(0.1f + 0.025f * static_cast<float>(k));
  c.fp = 0.3f;
  c.wind = static_cast<float>(U);
  c.wdir = 0.0f;
  ASSERT_TRUE(march(c));
  const auto& w = wave_def;
  const float hs0 = w.wvhs0;
  ASSERT_GT(hs0, 0.01f);
  for (int j = 1; j <= 5; ++j) {
    EXPECT_GT(w.wvhgt1(1, j), 0.5f * hs0) << j;
    EXPECT_LE(w.wvhgt1(1, j), 1.2f * hs0 * 1.0001f) << j;
  }
  const int j = 3;
  double hprev = 0.0, tprev = 0.0;
  struct Fetch {
    int i;         // the fetch runs to the far side of cell i
    double hover;  // the height's bound over the law
  };
  for (const Fetch f : {Fetch{25, 2.6}, Fetch{50, 2.5}, Fetch{100, 2.3}, Fetch{200, 2.0}}) {
    SCOPED_TRACE(f.i);
    const double x = 100.0 * f.i;
    const double h = w.wvhgt1(f.i, j), t = w.wvper(f.i, j);
    EXPECT_GT(h, hprev);
    EXPECT_GE(t, tprev);
    EXPECT_GT(h, hm0(x) / 2.0);
    EXPECT_LT(h, hm0(x) * f.hover);
    EXPECT_GT(t, tp(x) / 2.0);
    EXPECT_LT(t, tp(x) * 2.0);
    hprev = h;
    tprev = t;
  }
}

// Height of column j at the still depth h, by the parabola through the three wet cells whose
// depths lie nearest h.
double height_at_depth(int j, double h) {
  const auto& w = wave_def;
  std::vector<int> near;
  for (int i = 1; i <= w.ni; ++i)
    if (w.wvdcase(i, j) > 0.02f) near.push_back(i);
  std::sort(near.begin(), near.end(), [&](int a, int b) {
    return std::fabs(w.wvdcase(a, j) - h) < std::fabs(w.wvdcase(b, j) - h);
  });
  double v = 0.0;
  for (int a = 0; a < 3; ++a) {
    double l = 1.0;
    for (int b = 0; b < 3; ++b)
      if (a != b)
        l *= (h - w.wvdcase(near[b], j)) / (w.wvdcase(near[a], j) - w.wvdcase(near[b], j));
    v += l * w.wvhgt1(near[a], j);
  }
  return v;
}

// A 1:100 beach from 6 m on cells of dx across 5 columns, 1 m waves of 10 s: five frequencies
// 0.08 - 0.12 Hz (weights 1, 2, 4, 2, 1), spread cos^8 over seven bins of 5 degrees about the
// march.
test::WavePassCase beach_case(float dx) {
  test::WavePassCase c;
  c.nj = 5;
  c.dx = dx;
  c.ni = static_cast<int>(std::lround(600.0f / dx)) + 5;
  c.depth = [dx](int i, int) { return std::max(6.0f - 0.01f * (i - 0.5f) * dx, -0.5f); };
  const float f = 0.1f, df = 0.1f * f;
  c.freq = {f - 2 * df, f - df, f, f + df, f + 2 * df};
  c.fp = f;
  c.density = [=](int k, int m) {
    const float dth = static_cast<float>(kPiD / 36.0);
    const float fw[5] = {1.0f, 2.0f, 4.0f, 2.0f, 1.0f};
    const int d = m - 18;
    if (d < -3 || d > 3) return 0.0f;
    float dsum = 0.0f;
    for (int e = -3; e <= 3; ++e) dsum += std::pow(std::cos(0.2f * e), 8.0f);
    const float m0 = (1.0f / 4.0f) * (1.0f / 4.0f);
    return m0 * fw[k - 1] / 10.0f * std::pow(std::cos(0.2f * d), 8.0f) / dsum / (df * dth);
  };
  return c;
}

// The beach with breaking by Battjes and Janssen's law: the heights at 2 m and 1 m depth agree
// within 3 % on cells of 5, 25 and 50 m. (A breaking rate applied over a whole row would leave
// 0.31 m at 1 m depth on 50 m cells against 0.43 m on 5 m cells.)
TEST_F(MarchPhysics, SurfZoneHeightsDoNotDependOnTheCellSize) {
  std::vector<double> h2, h1;
  for (const float dx : {5.0f, 25.0f, 50.0f}) {
    SCOPED_TRACE(dx);
    test::wave_plain_options();
    ASSERT_TRUE(march(beach_case(dx)));
    h2.push_back(height_at_depth(3, 2.0));
    h1.push_back(height_at_depth(3, 1.0));
  }
  // a surf zone: Hs / h 0.43 at 1 m
  EXPECT_NEAR(h1[0], 0.43, 0.02);
  for (const auto* hs : {&h2, &h1}) {
    const auto [lo, hi] = std::minmax_element(hs->begin(), hs->end());
    EXPECT_LE(*hi / *lo, 1.03) << (*hs)[0] << " " << (*hs)[1] << " " << (*hs)[2];
  }
}

// The set-up of the beach (irs 2) follows the momentum balance of the model's own heights,
//   d eta / dx = -1 / (rho g (h + eta)) dSxx / dx,   Sxx = rho g Hs^2 / 16 (2n - 1/2),
// n = cg / c of 10 s waves by linear theory at the cell's depth, worked out here row by row
// from the heights the march left: within 20 % at 1.5, 1.0 and 0.5 m depth (5 - 6.5 cm) on
// cells of 5 and 2 m. (A run-up rule that halved every level above 1 cm toward 5 mm, breaking
// cells that followed a fifth of the bed's drop and rows relaxed toward the row before would
// keep the set-up at 1.1 - 1.4 cm.)
TEST_F(MarchPhysics, SurfZoneSetupFollowsTheMomentumBalance) {
  const double omega = 2.0 * kPiD / 10.0;
  const auto sxx = [&](double hs, double h) {
    const double k = test::dispersion_root(omega, h, 0.0, kG);
    const double n = 0.5 * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
    return hs * hs / 16.0 * (2.0 * n - 0.5);
  };
  for (const float dx : {5.0f, 2.0f}) {
    SCOPED_TRACE(dx);
    test::wave_plain_options();
    wave_opts.irs = 2;
    ASSERT_TRUE(march(beach_case(dx)));
    const auto& w = wave_def;
    const int j = 3;
    std::vector<double> eta(static_cast<std::size_t>(w.ni + 1), 0.0);
    for (int i = 2; i <= w.ni && w.wvdcase(i, j) > 0.3f; ++i) {
      const double h = w.wvdcase(i, j), hp = w.wvdcase(i - 1, j);
      eta[i] =
          eta[i - 1] - (sxx(w.wvhgt1(i, j), h) - sxx(w.wvhgt1(i - 1, j), hp)) / (h + eta[i - 1]);
    }
    for (const double h : {1.5, 1.0, 0.5}) {
      int i = 2;
      while (w.wvdcase(i, j) > h) ++i;
      const double t = (w.wvdcase(i - 1, j) - h) / (w.wvdcase(i - 1, j) - w.wvdcase(i, j));
      const double balance = eta[i - 1] + t * (eta[i] - eta[i - 1]);
      const double model = w.wvsetup(i - 1, j) + t * (w.wvsetup(i, j) - w.wvsetup(i - 1, j));
      EXPECT_GT(balance, 0.02) << h;
      EXPECT_NEAR(model, balance, 0.2 * balance) << h;
    }
  }
}

// A 20 m/s wind over 30 m deep water (25 frequencies 0.04 - 0.52 Hz, two columns across): the
// wind sea is steep, and its breaking (Battjes and Janssen's law with the depth-limited height
// of its peak period) holds it near 0.52 Hmax. Heights on cells of 10, 50 and 200 m agree
// within 10 % at 5 km (1.37, 1.48, 1.41 m), those of 50 and 200 m at 10 and 20 km (2.04 and
// 2.01, 2.64 and 2.60 m; 1.96 and 2.60 m on 10 m cells, left out here for their cost), and no
// row falls below the one before by more than 5 %. With the breaking rate applied over a whole
// row, the 10 m cells gave 0.54 m at 5 km and the 50 m cells 0.48 m at 10 km, falling by up to
// 19 % and 52 % from one row to the next.
TEST_F(MarchPhysics, SteepWindSeaDoesNotDependOnTheCellSize) {
  struct Grid {
    float dx, fetch;  // cells (m), fetch marched (m)
  };
  std::vector<std::vector<double>> at;  // per grid: heights at 5, 10, 20 km (those marched)
  for (const Grid g : {Grid{10.0f, 5000.0f}, Grid{50.0f, 20000.0f}, Grid{200.0f, 20000.0f}}) {
    SCOPED_TRACE(g.dx);
    test::wave_plain_options();
    test::WavePassCase c;
    c.nj = 2;
    c.dx = g.dx;
    c.ni = static_cast<int>(std::lround(g.fetch / g.dx));
    c.depth = [](int, int) { return 30.0f; };
    for (int k = 0; k < 25; ++k) c.freq.push_back(0.04f + 0.02f * static_cast<float>(k));
    c.fp = 0.3f;
    c.wind = 20.0f;
    c.wdir = 0.0f;
    ASSERT_TRUE(march(c));
    const auto& w = wave_def;
    at.emplace_back();
    for (const float x : {5000.0f, 10000.0f, 20000.0f})
      if (x <= g.fetch) at.back().push_back(w.wvhgt1(static_cast<int>(std::lround(x / g.dx)), 1));
    double drop = 0.0;
    for (int i = 2; i <= w.ni; ++i)
      for (int j = 1; j <= 2; ++j)
        drop = std::max(drop, 1.0 - static_cast<double>(w.wvhgt1(i, j)) / w.wvhgt1(i - 1, j));
    EXPECT_LE(drop, 0.05);
  }
  const auto ratio = [](std::initializer_list<double> h) { return std::max(h) / std::min(h); };
  EXPECT_LE(ratio({at[0][0], at[1][0], at[2][0]}), 1.10)
      << at[0][0] << " " << at[1][0] << " " << at[2][0];
  for (int x = 1; x <= 2; ++x)
    EXPECT_LE(ratio({at[1][x], at[2][x]}), 1.10) << at[1][x] << " " << at[2][x];
  EXPECT_NEAR(at[1][2], 2.6, 0.1);
}

}  // namespace
}  // namespace zor
