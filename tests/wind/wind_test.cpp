// Wind fields on the cells before any wind input, and the wind drag law.
#include <gtest/gtest.h>

#include <cmath>

#include "discretisation/grid_fixtures.h"
#include "wind/feature.h"

namespace zor {
namespace {

TEST(Wind, FieldsExistZeroFilledWithEverySwitchOff) {
  test::make_cartesian({1, 1, 1}, {1, 1, 1, 1});
  WIND_DEFAULTS();
  wind_def.wndx.resize(3, 7.0f);  // a field from an earlier set-up is replaced
  WIND_INIT();
  const auto& w = wind_def;
  EXPECT_EQ(w.windframe, 0);
  EXPECT_FALSE(w.wndcurvon || w.prescurvon || w.wndfldon || w.presfldon || w.metstaon);
  for (const Array1<float>* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp,
                                 &w.pressatm, &w.dpatmx, &w.dpatmy}) {
    ASSERT_EQ(a->size(), grid_def.ncellstot);
    for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ((*a)(i), 0.0f);
  }
}

TEST(Wind, DragLawRoughnessFactor) {
  WIND_DEFAULTS();
  // Up to 30 m/s, Cd = (0.4 / (14.56 - 2 ln a))^2, so exp(1 - 0.4 / sqrt(Cd)) = a^2 e^-13.56.
  for (double a : {0.01, 1.0, 10.0, 30.0}) {
    SCOPED_TRACE(a);
    const double expect = a * a * std::exp(-13.56);
    EXPECT_NEAR(WINDDRAG_VECTOR(static_cast<float>(0.6 * a), static_cast<float>(-0.8 * a)), expect,
                1e-4 * expect);
  }
  // Calm air counts as 0.01 m/s.
  EXPECT_NEAR(WINDDRAG_VECTOR(0.0f, 0.0f), 1e-4 * std::exp(-13.56), 1e-8 * std::exp(-13.56));
  // Above 30 m/s the drag coefficient falls linearly to its floor 0.0015.
  const double cd40 = 0.00386 - 4.0e-5 * 40.0;
  EXPECT_NEAR(WINDDRAG_VECTOR(40.0f, 0.0f), std::exp(1.0 - 0.4 / std::sqrt(cd40)), 1e-9);
  EXPECT_NEAR(WINDDRAG_VECTOR(0.0f, 100.0f), std::exp(1.0 - 0.4 / std::sqrt(0.0015)), 1e-9);
}

}  // namespace
}  // namespace zor
