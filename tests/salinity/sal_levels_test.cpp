// Time levels of the salinity: the shift at the end of a step, on three cells, each level
// holding its own values (sal 30 + i, sal1 20 + i, sal2 10 + i
// in cell i), so a value in the wrong level or cell shows at once.
#include <gtest/gtest.h>

#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "util/run_def.h"

namespace zor {
namespace sal_levels_test {

constexpr int kCells = 3;

// Levels by the tens of their values: 3 now, 2 previous, 1 two back.
float level_value(int tens, int i) { return static_cast<float>(10 * tens + i); }

void fill_levels(bool saltrans, float wtsch) {
  grid_def = GridDef{};
  grid_def.ncellstot = kCells;
  run_def = RunDef{};
  run_def.wtsch = wtsch;
  sal_def = SalDef{};
  auto& s = sal_def;
  s.saltrans = saltrans;
  for (auto* a : {&s.sal, &s.sal1, &s.sal2}) a->resize(kCells);
  for (int i = 1; i <= kCells; ++i) {
    s.sal(i) = level_value(3, i);
    s.sal1(i) = level_value(2, i);
    s.sal2(i) = level_value(1, i);
  }
}

// The tens each level holds afterwards: the shift moves sal1 two back (three-level scheme,
// wtsch above 1e-4, only) before sal becomes sal1, and leaves the levels alone without
// salinity transport.
TEST(SalLevels, Shift) {
  struct Case {
    const char* what;
    bool saltrans;
    float wtsch;
    int sal, sal1, sal2;
  };
  const Case cases[] = {
      {"three levels", true, 0.5f, 3, 3, 2},
      {"wtsch at the threshold", true, 1.0e-4f, 3, 3, 1},
      {"the default two levels", true, RunDef{}.wtsch, 3, 3, 1},
      {"no salinity transport", false, 0.5f, 3, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill_levels(c.saltrans, c.wtsch);
    SAL_LEVEL_SHIFT();
    const auto& s = sal_def;
    for (int i = 1; i <= kCells; ++i) {
      EXPECT_EQ(s.sal(i), level_value(c.sal, i)) << "sal, cell " << i;
      EXPECT_EQ(s.sal1(i), level_value(c.sal1, i)) << "sal1, cell " << i;
      EXPECT_EQ(s.sal2(i), level_value(c.sal2, i)) << "sal2, cell " << i;
    }
  }
}

}  // namespace sal_levels_test
}  // namespace zor
