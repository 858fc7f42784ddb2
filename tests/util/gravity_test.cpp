#include "util/gravity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

// p = g zs: a level of whole metres stored as g times the level reads back exactly, as long
// as the division is the single-precision one (p / 9.81 in double gives 5.00000048 for 5 m).
TEST(Gravity, LevelAndDepthOfWholeMetres) {
  struct Case {
    float zs, zb, depth;
  } cases[] = {
      {2.0f, 2.0f, 0.0f},    // still water standing at its bed: no depth at all
      {5.0f, -1.5f, 6.5f},   // 5 m level over a bed 1.5 m below datum
      {10.0f, 4.0f, 6.0f},   // p / 9.81 in double would read 10.000001 here
      {-2.5f, -3.0f, 0.5f},  // a level below datum
      {0.5f, 1.0f, -0.5f},   // water below the bed: negative, not limited here
  };
  for (const auto& c : cases) {
    const float p = kGrav * c.zs;
    EXPECT_EQ(level_of(p), c.zs) << "p = " << p;
    EXPECT_EQ(depth_of(p, c.zb), c.depth) << "p = " << p << ", zb = " << c.zb;
  }
  EXPECT_EQ(level_of(0.0f), 0.0f);
}

// The level is the correctly rounded single-precision quotient p / 9.81f (a float quotient
// through double is exact before its one rounding), never p times a rounded 1/g nor p over
// the double 9.81: the wet/dry test and the stored levels depend on the last bit.
TEST(Gravity, LevelIsTheSinglePrecisionQuotient) {
  int differs_from_double_g = 0;
  for (int n = -2000; n <= 2000; ++n) {
    const float p = 0.0137f * static_cast<float>(n) * 7.3f;
    const float expected = static_cast<float>(static_cast<double>(p) / static_cast<double>(9.81f));
    ASSERT_EQ(level_of(p), expected) << "p = " << p;
    const float zb = 0.25f * static_cast<float>(n % 17);
    ASSERT_EQ(depth_of(p, zb), expected - zb) << "p = " << p << ", zb = " << zb;
    if (level_of(p) != static_cast<float>(static_cast<double>(p) / 9.81)) ++differs_from_double_g;
  }
  // g in single precision is 9.8100004196..., not 9.81: the two forms are not the same.
  EXPECT_GT(differs_from_double_g, 0);
  EXPECT_NE(static_cast<double>(kGrav), kGravD);
  EXPECT_NEAR(static_cast<double>(kGrav), 9.81, 5e-7);
}

}  // namespace
}  // namespace zor
