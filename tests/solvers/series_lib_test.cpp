// Series smoothing, filters, the mean vector and vector rotation, against values worked out
// by hand.
#include "solvers/series_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/array.h"

namespace {

using zor::Array1;
constexpr float kPi = std::numbers::pi_v<float>;

Array1<float> series(const std::vector<float>& v) {
  Array1<float> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[i - 1];
  return a;
}

void expect_series(const Array1<float>& got, const std::vector<float>& want, float tol,
                   const char* what) {
  ASSERT_EQ(got.size(), static_cast<int>(want.size())) << what;
  for (int i = 1; i <= got.size(); ++i) EXPECT_NEAR(got(i), want[i - 1], tol) << what << " i=" << i;
}

TEST(SmoothScalarSeries, CentredWindowShrinksSymmetricallyAtBothEnds) {
  struct Case {
    const char* what;
    int niter, width;
    std::vector<float> x, want;
    int width_after;
  };
  const std::vector<Case> cases = {
      // Width 5 over 7 values: x1, x7 kept; x2, x6 over 3; the middle over 5.
      {"width 5, n 7",
       1,
       5,
       {1, 2, 4, 8, 16, 32, 64},
       {1, 7.0f / 3, 31.0f / 5, 62.0f / 5, 124.0f / 5, 112.0f / 3, 64},
       5},
      // An even width is raised by one and used as such.
      {"width 4 used as 5",
       1,
       4,
       {1, 2, 4, 8, 16, 32, 64},
       {1, 7.0f / 3, 31.0f / 5, 62.0f / 5, 124.0f / 5, 112.0f / 3, 64},
       5},
      // A series shorter than the window: the largest centred window that fits.
      {"n 3 under width 7", 1, 7, {3, 6, 0}, {3, 3, 0}, 7},
      // Two passes of width 3 over an impulse: (0,3,0,0) -> (0,1,1,0) -> (0,2/3,2/3,0).
      {"two passes", 2, 3, {0, 3, 0, 0}, {0, 2.0f / 3, 2.0f / 3, 0}, 3},
      {"no pass", 0, 5, {1, 5, 2}, {1, 5, 2}, 5},
      {"width 1", 3, 1, {1, 5, 2}, {1, 5, 2}, 1},
      {"width 0 used as 1", 3, 0, {1, 5, 2}, {1, 5, 2}, 1},
      {"negative width", 3, -3, {1, 5, 2}, {1, 5, 2}, -3},
      {"constant", 4, 9, {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, {2.5f, 2.5f, 2.5f, 2.5f, 2.5f}, 9},
  };
  for (const auto& c : cases) {
    Array1<float> x = series(c.x);
    int width = c.width;
    zor::SMOOTH_SCALAR_SERIES(c.niter, width, x.size(), x);
    expect_series(x, c.want, 1e-5f, c.what);
    EXPECT_EQ(width, c.width_after) << c.what;
  }
}

TEST(SmoothScalarSeries, OnlyTheFirstNEntriesAreTouched) {
  Array1<float> x = series({0, 3, 0, 7});
  int width = 3;
  zor::SMOOTH_SCALAR_SERIES(1, width, 3, x);
  expect_series(x, {0, 1, 0, 7}, 1e-6f, "n 3 of 4");
}

TEST(SmoothVectorSeries, SmoothsTheComponentsAndReturnsDirectionsInMinusPiToPi) {
  // Unit vectors at 0, 90 and 180 degrees: components a = (0, 1, 0), b = (1, 0, -1); the
  // middle averages to (1/3, 0): magnitude 1/3 towards 90 degrees; the ends stay.
  Array1<float> mag = series({1, 1, 1}), dir = series({0, kPi / 2, kPi});
  int width = 2;  // used as 3
  zor::SMOOTH_VECTOR_SERIES(1, width, 3, mag, dir);
  EXPECT_EQ(width, 3);
  expect_series(mag, {1, 1.0f / 3, 1}, 1e-6f, "magnitude");
  EXPECT_NEAR(dir(1), 0.0f, 1e-6f);
  EXPECT_NEAR(dir(2), kPi / 2, 1e-6f);
  // pi and -pi are the same direction; single-precision sin(pi) may land on either side.
  EXPECT_NEAR(std::remainder(dir(3) - kPi, 2 * kPi), 0.0f, 1e-5f);
  EXPECT_GE(dir(3), -kPi);
  EXPECT_LE(dir(3), kPi);

  // A constant direction of 3 pi/2 comes back as -pi/2 with its magnitude.
  Array1<float> m2 = series({2, 2, 2, 2}),
                d2 = series({1.5f * kPi, 1.5f * kPi, 1.5f * kPi, 1.5f * kPi});
  width = 3;
  zor::SMOOTH_VECTOR_SERIES(2, width, 4, m2, d2);
  expect_series(m2, {2, 2, 2, 2}, 1e-5f, "constant magnitude");
  expect_series(d2, {-kPi / 2, -kPi / 2, -kPi / 2, -kPi / 2}, 1e-5f, "constant direction");
}

TEST(MeanVectorDir, MeanOfTheComponentsWithDirectionInZeroToTwoPi) {
  struct Case {
    const char* what;
    std::vector<float> mag, dir;
    float magmean, dirmean;
  };
  const std::vector<Case> cases = {
      {"north and east", {2, 2}, {0, kPi / 2}, std::sqrt(2.0f), kPi / 4},
      {"constant 3 pi/2", {1, 1, 1}, {1.5f * kPi, 1.5f * kPi, 1.5f * kPi}, 1, 1.5f * kPi},
      {"opposite vectors cancel", {1, 1}, {0, kPi}, 0, -1},  // direction not checked
  };
  for (const auto& c : cases) {
    Array1<float> mag = series(c.mag), dir = series(c.dir);
    float mm = -1, dm = -1;
    zor::MEAN_VECTOR_DIR(mag.size(), mag, dir, mm, dm);
    EXPECT_NEAR(mm, c.magmean, 1e-5f) << c.what;
    if (c.dirmean >= 0) {
      EXPECT_NEAR(dm, c.dirmean, 1e-5f) << c.what;
    }
    EXPECT_GE(dm, 0.0f) << c.what;
    EXPECT_LE(dm, 6.2831855f) << c.what;
  }
  Array1<float> empty;
  float mm = -1, dm = -1;
  zor::MEAN_VECTOR_DIR(0, empty, empty, mm, dm);
  EXPECT_EQ(mm, 0.0f);
  EXPECT_EQ(dm, 0.0f);
}

TEST(FilterSeries, EndWeightsAreDroppedAndTheRestRenormalised) {
  struct Case {
    const char* what;
    std::vector<float> h, x, want;
  };
  const std::vector<Case> cases = {
      // Odd weights (1,2,1), shift 1: y(2) = (0 + 2*4)/3, y(3) = (0 + 0 + 4)/4, ...
      {"weights 1 2 1", {1, 2, 1}, {4, 0, 0, 0}, {8.0f / 3, 1, 0, 0}},
      // Even weights (1,1), shift 1: x(i) = y(i+1) = (x(i+1) + x(i))/2, the last alone.
      {"weights 1 1", {1, 1}, {1, 2, 3, 4}, {1.5f, 2.5f, 3.5f, 4}},
      {"constant", {1, 3, 2, 5}, {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    Array1<float> h = series(c.h), x = series(c.x);
    zor::FILTER_SERIES(h.size(), h, x.size(), x);
    expect_series(x, c.want, 1e-6f, c.what);
  }
}

TEST(BoxfilterSeries, WidthThreeOverAStep) {
  struct Case {
    int niter;
    std::vector<float> want;
  };
  // One pass over (0, 0, 3): (0, 1, 1.5), both ends renormalised over two weights.
  // A second pass over (0, 1, 1.5): (0.5, 2.5/3, 1.25).
  const std::vector<Case> cases = {{0, {0, 0, 3}}, {1, {0, 1, 1.5f}}, {2, {0.5f, 2.5f / 3, 1.25f}}};
  for (const auto& c : cases) {
    Array1<float> x = series({0, 0, 3});
    zor::BOXFILTER_SERIES(c.niter, 3, 3, x);
    expect_series(x, c.want, 1e-6f, "box 3");
  }
  Array1<float> x = series({4, 4, 4, 4});
  zor::BOXFILTER_SERIES(3, 2, 4, x);
  expect_series(x, {4, 4, 4, 4}, 1e-6f, "constant");
}

TEST(RotateVector, TurnsTheFrameCounterClockwise) {
  struct Case {
    const char* what;
    float angle, u, v, u2, v2;
  };
  const float c30 = std::sqrt(3.0f) / 2;
  const std::vector<Case> cases = {
      {"90: x axis", 90, 1, 0, 0, -1},   {"90: y axis", 90, 0, 1, 1, 0},
      {"-90: y axis", -90, 0, 1, -1, 0}, {"30: x axis", 30, 1, 0, c30, -0.5f},
      {"180", 180, 2, -3, -2, 3},        {"below the threshold", 0.00005f, 0.3f, 0.7f, 0.3f, 0.7f},
  };
  for (const auto& c : cases) {
    Array1<float> u(3, 9.0f), v(3, 9.0f);
    u(1) = u(2) = c.u;
    v(1) = v(2) = c.v;
    zor::ROTATE_VECTOR(3, 2, c.angle, u, v);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_NEAR(u(i), c.u2, 1e-6f) << c.what;
      EXPECT_NEAR(v(i), c.v2, 1e-6f) << c.what;
    }
    // Pairs beyond n keep their values.
    EXPECT_EQ(u(3), 9.0f) << c.what;
    EXPECT_EQ(v(3), 9.0f) << c.what;
  }
  // Below the threshold nothing changes, bit for bit.
  Array1<float> u(1, 0.1f), v(1, 0.2f);
  zor::ROTATE_VECTOR(1, 1, -0.00009f, u, v);
  EXPECT_EQ(u(1), 0.1f);
  EXPECT_EQ(v(1), 0.2f);
}

TEST(RotateVector, ALengthIsKeptAndARotationBackRestoresTheField) {
  const int n = 1000;
  Array1<float> u(n), v(n), u0(n), v0(n);
  for (int i = 1; i <= n; ++i) {
    u0(i) = u(i) = std::sin(0.37f * i) * 3;
    v0(i) = v(i) = std::cos(0.11f * i) - 1;
  }
  zor::ROTATE_VECTOR(n, n, 37.5f, u, v);
  for (int i = 1; i <= n; ++i)
    EXPECT_NEAR(std::hypot(u(i), v(i)), std::hypot(u0(i), v0(i)), 1e-5f) << i;
  zor::ROTATE_VECTOR(n, n, -37.5f, u, v);
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(u(i), u0(i), 1e-5f) << i;
    EXPECT_NEAR(v(i), v0(i), 1e-5f) << i;
  }
}

}  // namespace
