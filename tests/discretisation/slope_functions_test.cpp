// Limiter functions against the textbook limiters phi(r): each ratio function is
// phi(r) / ((1 + r)/2), the factor that scales the central slope.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "discretisation/slope_limiters.h"
#include "support/test_constants.h"

namespace zor {
namespace {

using test::kInf;
using test::kNaN;

double minmod_tb(double r) { return std::max(0.0, std::min(1.0, r)); }
double vanleer_tb(double r) { return (r + std::fabs(r)) / (1 + std::fabs(r)); }
double vanalbada_tb(double r) { return r <= 0 ? 0 : (r * r + r) / (r * r + 1); }
double mc_tb(double r) { return std::max(0.0, std::min({2 * r, (1 + r) / 2, 2.0})); }

struct RatioCase {
  const char* name;
  SlopeFunction fn;
  double (*textbook)(double);
};
const RatioCase kRatio[] = {{"MINMOD", SLOPEFN_MINMOD, minmod_tb},
                            {"VAN_LEER", SLOPEFN_VAN_LEER, vanleer_tb},
                            {"VAN_ALBADA", SLOPEFN_VAN_ALBADA, vanalbada_tb},
                            {"MUSCL", SLOPEFN_MUSCL, mc_tb}};

TEST(SlopeFunction, RatioFunctionsAreTextbookLimitersOverHalfOnePlusR) {
  for (const auto& c : kRatio) {
    for (double r : {-3.0, -1.0, -0.2, 0.0, 0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 40.0}) {
      const double expected = r <= -1 ? 0.0 : c.textbook(r) * 2 / (1 + r);
      EXPECT_NEAR(c.fn(static_cast<float>(r)), expected, 2e-6) << c.name << " r=" << r;
    }
    EXPECT_FLOAT_EQ(c.fn(1.0f), 1.0f) << c.name;
  }
}

TEST(SlopeFunction, RatioFunctionsAreSymmetricAndWithinZeroOne) {
  // fn(r) = fn(1/r): the factor does not depend on which side is called forward.
  for (const auto& c : kRatio) {
    for (float r : {0.01f, 0.2f, 0.5f, 0.9f, 1.3f, 2.5f, 7.0f, 100.0f}) {
      EXPECT_NEAR(c.fn(r), c.fn(1 / r), 2e-6f) << c.name << " r=" << r;
      EXPECT_GE(c.fn(r), 0.0f);
      EXPECT_LE(c.fn(r), 1.0f);
    }
  }
}

TEST(SlopeFunction, MusclIsOneBetweenOneThirdAndThree) {
  for (int m = 0; m <= 80; ++m) {
    const float r = 1.0f / 3 + m * (3.0f - 1.0f / 3) / 80;
    EXPECT_FLOAT_EQ(SLOPEFN_MUSCL(r), 1.0f) << "r=" << r;
  }
}

TEST(SlopeFunction, NonFiniteArgumentGivesZero) {
  const SlopeFunction all[] = {SLOPEFN_MINMOD, SLOPEFN_VAN_LEER, SLOPEFN_VAN_ALBADA,
                               SLOPEFN_MUSCL,  SLOPEFN_CLIP,     SLOPEFN_SMOOTH};
  for (auto fn : all)
    for (float r : {kInf, -kInf, kNaN}) EXPECT_EQ(fn(r), 0.0f) << "r=" << r;
  // Very large but finite ratios tend to 0 for the ratio functions.
  for (const auto& c : kRatio) EXPECT_LT(c.fn(1e30f), 1e-6f) << c.name;
}

TEST(SlopeFunction, ClipAndSmooth) {
  EXPECT_EQ(SLOPEFN_CLIP(-1.0f), 0.0f);
  EXPECT_EQ(SLOPEFN_CLIP(0.4f), 0.4f);
  EXPECT_EQ(SLOPEFN_CLIP(3.0f), 1.0f);
  EXPECT_NEAR(SLOPEFN_SMOOTH(0.0f), 0.001f / 2.001f, 1e-9f);
  EXPECT_NEAR(SLOPEFN_SMOOTH(1.0f), 3.001f / 4.001f, 1e-7f);
  EXPECT_FLOAT_EQ(SLOPEFN_SMOOTH(2.0f), 1.0f);
  // Above y = 2 it exceeds 1 by at most about 0.094 (near y = 2 + 2 sqrt(2)) and tends to 1.
  const float y = 2 + 2 * std::sqrt(2.0f);
  EXPECT_NEAR(SLOPEFN_SMOOTH(y), (y * y + 2 * y + 0.001f) / (y * y + y + 2.001f), 1e-6f);
  EXPECT_GT(SLOPEFN_SMOOTH(y), 1.09f);
  EXPECT_LT(SLOPEFN_SMOOTH(y), 1.095f);
  EXPECT_FLOAT_EQ(SLOPEFN_SMOOTH(1e9f), 1.0f);
  EXPECT_FLOAT_EQ(SLOPEFN_SMOOTH(1e30f), 1.0f);
}

}  // namespace
}  // namespace zor
