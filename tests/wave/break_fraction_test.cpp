// Fraction of breaking waves against values worked out by hand, its limits in shallow and deep
// water, and its growth with the wave height.
#include "wave/break_fraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

// h 1 m, Hrms 0.5 m, L 20 m, gamma 0.78: k = 2 pi / 20 = 0.314159,
// Hmax = (0.88 / k) tanh(0.78 k / 0.88) = 2.801127 tanh(0.278459) = 0.760446 m,
// Qb = exp(-(0.760446 / 0.5)^2) = exp(-2.313112) = 0.098953.
// Shallow water (h 0.1 m, L 100 m): Hmax -> gamma h = 0.078 m (0.0779992), Hrms 0.078 m gives
// Qb -> exp(-1) = 0.367879 (0.367887 at 0.0779992). Deep water (h 50 m, L 20 m): Hmax ->
// 0.88 / k = 2.801127 m (tanh(12.3) = 1), Hrms 1 m: Qb = exp(-7.846312) = 3.9119e-4.
TEST(BreakFraction, ByHand) {
  struct Case {
    float h, Hrms, L;
    double Qb;
  };
  const Case cases[] = {{1.0f, 0.5f, 20.0f, 0.098953},
                        {0.1f, 0.078f, 100.0f, 0.367887},
                        {50.0f, 1.0f, 20.0f, 3.9119e-4}};
  for (const auto& c : cases) {
    const float Qb = BREAK_FRACTION(c.h, c.Hrms, c.L, 0.78f);
    EXPECT_LT(std::fabs(Qb / c.Qb - 1.0), 1e-3)
        << "h " << c.h << ", Hrms " << c.Hrms << ", L " << c.L << ": " << Qb;
  }
}

// Higher waves on the same depth break more often, within (0, 1); the larger breaker index
// carries higher waves, so fewer break.
TEST(BreakFraction, GrowsWithHeightWithinUnitRange) {
  float last = 0.0f;
  for (float Hrms = 0.1f; Hrms <= 3.0f; Hrms += 0.1f) {
    const float Qb = BREAK_FRACTION(1.0f, Hrms, 20.0f, 0.78f);
    EXPECT_GT(Qb, last) << "Hrms " << Hrms;
    EXPECT_LT(Qb, 1.0f) << "Hrms " << Hrms;
    last = Qb;
  }
  EXPECT_LT(BREAK_FRACTION(1.0f, 0.5f, 20.0f, 1.0f), BREAK_FRACTION(1.0f, 0.5f, 20.0f, 0.78f));
}

}  // namespace
}  // namespace zor
