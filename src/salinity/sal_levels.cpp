// Time levels of the salinity: the shift at the end of an accepted flow step and the restore
// of the previous level when a diverging step is repeated. The flow's level routines
// (FLOW_LEVEL_SHIFT, FLOW_RECALCULATE) call them beside their own arrays; both do nothing
// without salinity transport.
//   shift:    sal2 = sal1 (three-level scheme), then sal1 = sal
//   restore:  sal = sal1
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

void SAL_RESTORE_LEVEL() {
  auto& s = sal_def;
  if (!s.saltrans) return;
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) s.sal(i) = s.sal1(i);
}

}  // namespace zor
