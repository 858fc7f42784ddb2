#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/intp_coef_lib.h"
#include "support/test_support.h"

namespace zor {
namespace {

using A3 = std::array<float, 3>;

TEST(IntpTriCoef, BarycentricWeights) {
  // Triangle (0,0), (4,0), (0,3): at (x, y) the weights are (1 - x/4 - y/3, x/4, y/3).
  struct Case {
    float xi, yi;
  };
  const Case cases[] = {{1, 1}, {0, 0}, {4, 0}, {0, 3}, {2, 0}, {2, 1.5f}, {4.0f / 3, 1}};
  for (const auto& c : cases) {
    A3 w;
    INTP_TRI_COEF(c.xi, c.yi, {0, 4, 0}, {0, 0, 3}, w);
    const double w2 = c.xi / 4.0, w3 = c.yi / 3.0, w1 = 1.0 - w2 - w3;
    EXPECT_NEAR(w[0], w1, 1e-6) << c.xi << "," << c.yi;
    EXPECT_NEAR(w[1], w2, 1e-6) << c.xi << "," << c.yi;
    EXPECT_NEAR(w[2], w3, 1e-6) << c.xi << "," << c.yi;
  }
  // The other orientation gives each corner the same weight.
  A3 w;
  INTP_TRI_COEF(1, 1, {0, 0, 4}, {0, 3, 0}, w);
  EXPECT_NEAR(w[0], 5.0 / 12, 1e-6);
  EXPECT_NEAR(w[1], 1.0 / 3, 1e-6);
  EXPECT_NEAR(w[2], 0.25, 1e-6);
  // Far from the origin (projected metres): the normalisation keeps the weights exact.
  INTP_TRI_COEF(500001, 4000001, {500000, 500004, 500000}, {4000000, 4000000, 4000003}, w);
  EXPECT_NEAR(w[0], 5.0 / 12, 1e-6);
  EXPECT_NEAR(w[1], 0.25, 1e-6);
  EXPECT_NEAR(w[2], 1.0 / 3, 1e-6);
}

TEST(IntpTriCoef, DegenerateTriangleStopsNamingTheElement) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  struct Case {
    A3 xt, yt;
    const char* what;
  };
  const Case cases[] = {
      {{0, 1, 2}, {0, 1, 2}, "collinear corners"},
      {{1, 1, 1}, {0, 1, 2}, "zero x range"},
  };
  for (const auto& c : cases) {
    ConsoleCapture cap("\n");
    A3 w;
    EXPECT_THROW(INTP_TRI_COEF(1, 1, c.xt, c.yt, w, "element 7"), FatalStop) << c.what;
    const std::string out = cap.output();
    EXPECT_NE(out.find("ERROR: Problem calculating interpolation coefficients"), std::string::npos)
        << out;
    EXPECT_NE(out.find("sum = w(1:3) ="), std::string::npos) << out;
    EXPECT_NE(out.find("element 7"), std::string::npos) << out;
    EXPECT_NE(out.find("  Press any key to continue."), std::string::npos) << out;
  }
  // The report goes to the console only.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "");
  diag_set_path({});
}

TEST(IntpPolyCoef, InverseDistanceInTheNormalisedFrame) {
  // Rectangle 4 x 1: the target (1, 0.5) is (0.25, 0.5) in the unit square, where the corner
  // distances are sqrt(0.3125) and sqrt(0.8125).
  const std::vector<float> xp{0, 4, 4, 0}, yp{0, 0, 1, 1};
  std::vector<float> w(6, -1.0f);
  INTP_POLY_COEF(1, 0.5f, 6, 4, xp, yp, w);
  const double a = 1 / std::sqrt(0.3125), b = 1 / std::sqrt(0.8125), s = 2 * a + 2 * b;
  EXPECT_NEAR(w[0], a / s, 1e-6);
  EXPECT_NEAR(w[1], b / s, 1e-6);
  EXPECT_NEAR(w[2], b / s, 1e-6);
  EXPECT_NEAR(w[3], a / s, 1e-6);
  EXPECT_EQ(w[4], 0.0f);  // entries beyond np
  EXPECT_EQ(w[5], 0.0f);
  // Centre: 0.25 each. At a corner: nearly all the weight there.
  INTP_POLY_COEF(2, 0.5f, 4, 4, xp, yp, w);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(w[k], 0.25, 1e-6);
  INTP_POLY_COEF(4, 1, 4, 4, xp, yp, w);
  EXPECT_GT(w[2], 0.99999f);  // 1e6 against about 2.7 for the rest
  // Corners on one vertical line: every normalised distance is floored, equal weights.
  const std::vector<float> vx{3, 3, 3}, vy{0, 1, 2};
  INTP_POLY_COEF(3, 0.2f, 3, 3, vx, vy, w);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], 1.0 / 3, 1e-6);
}

TEST(IntpPolyCoef, EmptyPolygonStops) {
  ConsoleCapture cap("\n");
  std::vector<float> w(4);
  EXPECT_THROW(INTP_POLY_COEF(0, 0, 4, 0, std::vector<float>{}, std::vector<float>{}, w),
               FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Problem calculating polygon interpolation coefficients"),
            std::string::npos);
  EXPECT_NE(cap.output().find("wsum = "), std::string::npos);
}

TEST(IntpQuadCoef, CentreAndSum) {
  std::array<float, 4> w;
  INTP_QUAD_COEF(1, 1, {0, 2, 2, 0}, {0, 0, 2, 2}, w);
  for (float v : w) EXPECT_NEAR(v, 0.25, 1e-6);
  INTP_QUAD_COEF(0.3f, 1.7f, {0, 2, 2, 0}, {0, 0, 2, 2}, w);
  EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-6);
  EXPECT_GT(w[3], w[0]);  // nearer to (0, 2) than to (0, 0)
}

TEST(Intp1D, LinearAndQuadratic) {
  struct Case {
    float got, want;
    const char* what;
  };
  const Case cases[] = {
      {INTP_1D_LINEAR({1, 3}, {10, 20}, 2), 15, "middle"},
      {INTP_1D_LINEAR({1, 3}, {10, 20}, 5), 20, "beyond x2"},
      {INTP_1D_LINEAR({1, 3}, {10, 20}, 0), 10, "before x1"},
      {INTP_1D_LINEAR({2, 2}, {10, 20}, 2), 20, "zero-length interval"},
      // y = x^2 through (0,0), (1,1), (3,9): at 2 the parabola gives 4.
      {INTP_1D_QUADRATIC({0, 1, 3}, {0, 1, 9}, 2), 4, "inside"},
      {INTP_1D_QUADRATIC({0, 1, 3}, {0, 1, 9}, 1), 1, "at x2"},
      {INTP_1D_QUADRATIC({0, 1, 3}, {0, 1, 9}, -1), 0, "below x1"},
      {INTP_1D_QUADRATIC({0, 1, 3}, {0, 1, 9}, 3), 9, "at x3"},
      {INTP_1D_QUADRATIC({0, 1, 3}, {0, 1, 9}, 7), 9, "beyond x3"},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5) << c.what;
}

TEST(IntpTaper, CosineOverTheExtrapolationDistance) {
  EXPECT_NEAR(intp_taper(0, 100), 1.0, 1e-6);
  EXPECT_NEAR(intp_taper(50, 100), 0.5, 1e-6);
  EXPECT_NEAR(intp_taper(100, 100), 0.0, 1e-6);
  EXPECT_NEAR(intp_taper(500, 100), 0.0, 1e-6);
  EXPECT_NEAR(intp_taper(10000, 1e6f), 0.5 + 0.5 * std::cos(0.01 * M_PI), 1e-6);
  EXPECT_EQ(intp_taper(1e7f, 1e20f), 1.0f);
}

}  // namespace
}  // namespace zor
