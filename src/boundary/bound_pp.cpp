// Boundary terms of the pressure-correction system: dry cells keep their level.
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

// Row of a dry cell i: its level stays as it is during the step (p' = 0: a_k = 0, su = 0,
// sp = -1). Tying it to its neighbours' levels would raise a dry cell to the water beside it
// (and a whole dry area to the nearest water) without any flow, and the next wetting test
// would then fill it with water that never came in. Instead the flow step opens the cells
// beside the water at its start (the wetting front), and the water flows in through the faces.
void dry_cell_row(int i) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int k = 1; k <= g.ncface(i); ++k) f.acoef(i, k) = 0.0f;
  f.su(i) = 0.0f;
  f.sp(i) = -1.0f;
}

}  // namespace

void BOUND_PP() {
  const int ncells = grid_def.ncells;
  const auto& iwet = flow_def.iwet;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) == 0) dry_cell_row(i);
}

}  // namespace zor
