// The energy flux of a row of the march against linear wave theory, its smoothing across the
// row, and the clean-up of the dissipation and flux fields of a pass (the half turn of the
// first of two passes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/wave_input_fixture.h"
#include "support/wave_theory.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kFluxG = 9.806;
constexpr int kFluxBins = 17;  // bins of 10 degrees, bin m pointing at 10 m - 90 degrees

// E cg per unit rho g of linear waves of height Hm0 and period T in depth h: E = Hm0^2 / 16,
// cg = (omega / k) (1 + 2 k h / sinh(2 k h)) / 2 with k the root of omega^2 = g k tanh(k h).
double flux_theory(double Hm0, double T, double h, double k) {
  const double omega = 2.0 * kPiD / T;
  const double cg = 0.5 * omega / k * (1.0 + 2.0 * k * h / std::sinh(2.0 * k * h));
  return Hm0 * Hm0 / 16.0 * cg;
}

class WaveFluxTest : public test::WaveStateTest {
 protected:
  // A pass of ni rows and nj cells, depth h, height H, period T and mean direction theta
  // (radians) in every cell; the wavenumber of the peak bin k everywhere except that the bins
  // other than `bin` carry ten times it (a wrong bin then shows).
  void flux_pass(int ni, int nj, float h, float H, float T, float theta, double k, int bin) {
    test::size_wave_case(ni, nj, 3, kFluxBins);
    auto& w = wave_def;
    w.wvnd1 = 1;
    w.wvnd = kFluxBins;
    w.wvdtheta = static_cast<float>(10.0 * kDegToRadD);
    w.ipeak = 2;
    w.wvk.resize(nj, 3, kFluxBins);
    w.thmean.resize(nj);
    for (int j = 1; j <= nj; ++j) {
      w.thmean(j) = theta;
      for (int m = 1; m <= kFluxBins; ++m)
        w.wvk(j, 2, m) = static_cast<float>(m == bin ? k : 10.0 * k);
    }
    w.wvdcase.fill(h);
    w.wvhgt1.fill(H);
    w.wvper.fill(T);
  }
};

// A uniform row carries E cg of linear theory along its mean direction: along the march (bin
// 9 points at 0 degrees) and at 0.3 rad (17.2 degrees, nearest bin 11 at 20 degrees); in
// shallow, intermediate and deep water (2 k h up to 8.3).
TEST_F(WaveFluxTest, UniformRowCarriesLinearTheoryFlux) {
  struct Case {
    double h, T, theta;
    int bin;
  };
  for (const Case c :
       {Case{4.0, 8.0, 0.0, 9}, Case{2.0, 12.0, 0.3, 11}, Case{25.0, 6.0, 0.3, 11}}) {
    const double k = test::dispersion_root(2.0 * kPiD / c.T, c.h, 0.0, kFluxG);
    flux_pass(2, 5, static_cast<float>(c.h), 1.2f, static_cast<float>(c.T),
              static_cast<float>(c.theta), k, c.bin);
    WAVE_FLUX_ROW(2);
    const double F = flux_theory(1.2, c.T, c.h, k);
    for (int j = 2; j <= 4; ++j) {
      EXPECT_NEAR(wave_def.wvefx(2, j), F * std::cos(c.theta), 1e-5 * F) << c.h << " " << j;
      EXPECT_NEAR(wave_def.wvefy(2, j), F * std::sin(c.theta), 1e-5 * F) << c.h << " " << j;
    }
    // The other row and the edge cells of the row are not the routine's.
    EXPECT_EQ(wave_def.wvefx(1, 3), 0.0f);
    EXPECT_EQ(wave_def.wvefx(2, 1), 0.0f);
    EXPECT_EQ(wave_def.wvefx(2, 5), 0.0f);
  }
}

// The second pass adds its flux to the first pass's; a row of two cells is left alone.
TEST_F(WaveFluxTest, SecondPassAddsAndNarrowRowsAreLeftAlone) {
  const double k = test::dispersion_root(2.0 * kPiD / 8.0, 4.0, 0.0, kFluxG);
  const double F = flux_theory(1.2, 8.0, 4.0, k);
  flux_pass(1, 4, 4.0f, 1.2f, 8.0f, 0.0f, k, 9);
  wave_def.wvefx.fill(1.0f);
  wave_def.wvefy.fill(-2.0f);
  wave_def.ipass = 2;
  WAVE_FLUX_ROW(1);
  for (int j = 2; j <= 3; ++j) {
    EXPECT_NEAR(wave_def.wvefx(1, j), 1.0 + F, 1e-5 * F) << j;
    EXPECT_NEAR(wave_def.wvefy(1, j), -2.0, 1e-5 * F) << j;
  }

  flux_pass(1, 2, 4.0f, 1.2f, 8.0f, 0.0f, k, 9);
  wave_def.wvefx.fill(7.0f);
  WAVE_FLUX_ROW(1);
  EXPECT_EQ(wave_def.wvefx(1, 1), 7.0f);
  EXPECT_EQ(wave_def.wvefx(1, 2), 7.0f);
}

// A dry cell (depth 0.5 mm) carries no flux of its own but takes its neighbours' through the
// three-cell mean; its wet neighbours see it in their mean depth, (2 h + 0.0005) / 3.
TEST_F(WaveFluxTest, DryCellTakesItsNeighboursFluxInTheMean) {
  const double h = 4.0, T = 8.0, H = 1.2;
  const double k = test::dispersion_root(2.0 * kPiD / T, h, 0.0, kFluxG);
  flux_pass(1, 5, static_cast<float>(h), static_cast<float>(H), static_cast<float>(T), 0.0f, k, 9);
  wave_def.wvdcase(1, 3) = 0.0005f;
  WAVE_FLUX_ROW(1);
  // The flux next to the dry cell, with the mean depth in the group-speed factor.
  const double hbar = (2.0 * h + 0.0005) / 3.0;
  const double V = kPiD / 2.0 * H * H / (T * k) *
                   (0.125 + 0.25 * k * hbar / std::sinh(std::min(2.0 * k * hbar, 10.0)));
  // Unsmoothed row V, V, 0, V, V (edges copied): means 2V/3 at every inner cell.
  for (int j = 2; j <= 4; ++j) EXPECT_NEAR(wave_def.wvefx(1, j), 2.0 * V / 3.0, 1e-5 * V) << j;
}

// The dissipation is kept at or below zero and the edge cells across the grid take their inner
// neighbours' values (a grid of one or two cells across has none to copy); the first of two
// passes turns the flux fields by a half turn, the other passes leave them.
TEST_F(WaveFluxTest, GridCleanUpAndHalfTurn) {
  struct Case {
    int ni, nj, ipass;
  };
  for (const Case c : {Case{3, 3, 1}, Case{4, 2, 1}, Case{1, 1, 1}, Case{3, 3, 0}, Case{3, 3, 2}}) {
    test::size_wave_case(c.ni, c.nj, 3, 3);
    auto& w = wave_def;
    w.ipass = c.ipass;
    const auto fx = [](int i, int j) { return static_cast<float>(10 * i + j); };
    const auto fy = [](int i, int j) { return static_cast<float>(-100 * i - j); };
    const auto ds = [](int i, int j) {
      return (i + j) % 2 == 0 ? static_cast<float>(i + j) : -1.0f * (10 * i + j);
    };
    for (int i = 1; i <= c.ni; ++i)
      for (int j = 1; j <= c.nj; ++j) {
        w.wvefx(i, j) = fx(i, j);
        w.wvefy(i, j) = fy(i, j);
        w.wvdiss(i, j) = ds(i, j);
      }
    WAVE_FLUX_GRID();
    for (int i = 1; i <= c.ni; ++i)
      for (int j = 1; j <= c.nj; ++j) {
        const int i2 = c.ni + 1 - i, j2 = c.nj + 1 - j;
        const bool turn = c.ipass == 1;
        EXPECT_EQ(w.wvefx(i, j), turn ? -fx(i2, j2) : fx(i, j)) << c.ni << c.nj << " " << i << j;
        EXPECT_EQ(w.wvefy(i, j), turn ? -fy(i2, j2) : fy(i, j)) << c.ni << c.nj << " " << i << j;
        int jd = j;
        if (c.nj >= 3) jd = std::clamp(j, 2, c.nj - 1);
        EXPECT_EQ(w.wvdiss(i, j), std::min(0.0f, ds(i, jd))) << c.ni << c.nj << " " << i << j;
      }
  }
}

// The half turn of a 3 x 3 first pass by hand: rows 1 2 3 / 4 5 6 / 7 8 9 become -9 -8 -7 /
// -6 -5 -4 / -3 -2 -1 (the centre keeps its cell and changes sign).
TEST_F(WaveFluxTest, HalfTurnOfThreeByThree) {
  test::size_wave_case(3, 3, 3, 3);
  auto& w = wave_def;
  w.ipass = 1;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w.wvefx(i, j) = static_cast<float>(3 * (i - 1) + j);
  WAVE_FLUX_GRID();
  const float want[3][3] = {{-9, -8, -7}, {-6, -5, -4}, {-3, -2, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(w.wvefx(i, j), want[i - 1][j - 1]) << i << " " << j;
}

}  // namespace
}  // namespace zor
