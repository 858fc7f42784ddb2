// Time levels of the salinity: the shift at the end of an accepted step, which the time loop
// makes after the flow's; nothing without salinity transport.
//   shift:    sal2 = sal1 (three-level scheme), then sal1 = sal
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "util/run_def.h"

namespace zor {

void SAL_LEVEL_SHIFT() {
  auto& s = sal_def;
  if (!s.saltrans) return;
  const bool three = run_def.wtsch > 1.0e-4f;
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (three) s.sal2(i) = s.sal1(i);
    s.sal1(i) = s.sal(i);
  }
}

}  // namespace zor
