// Vegetation drag as a sink of the momentum equations, linearised with the current speed:
//   sp -= 0.5 vegfac vegcd vegdiam min(vegheight, h)^2 N / h |u| A
// with N the stem density (stems/m^2), h the depth and A the cell area. Only the stems below
// the surface count. The momentum assembly adds the same term with the bottom-friction velocity
// scale in place of the current speed.
#include <algorithm>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"

namespace zor {

void VEG_DRAG() {
  const auto& vg = veg_def;
  const auto& g = grid_def;
  auto& f = flow_def;
  const float cveg = 0.5f * vg.vegfac * vg.vegcd * vg.vegdiam;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    const float hv = std::min(vg.vegheight, f.h(i));
    f.sp(i) -= cveg * hv * hv * vg.vegdens(i) / f.h(i) * f.uv(i) * g.areap(i);
  }
}

}  // namespace zor
