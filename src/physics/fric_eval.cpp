// Bottom friction of every computational cell from its depth and velocity.
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"

namespace zor {

// Manning's n gives the drag coefficient over the depth (capped at 10 m) and, through the
// depth-averaged log law, the roughness length:
//   Cd = g n^2 / min(h, 10)^(1/3),   z0 = h / exp(1 + kappa / sqrt(Cd)).
// The current-only stress then gives the velocity scale of the friction term and the bed
// shear: uv = uelwc = |U|, taub = rhow Cd |U|^2, ustar = sqrt(taub / rhow).
void FRIC_EVAL() {
  const int ncells = grid_def.ncells;
  const int ifric = fric_def.ifric;
  const float rhow = hydro_def.rhow;
  auto& fr = fric_def;
  auto& f = flow_def;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float h = f.h(i);
    if (ifric == 2) {
      fr.cfrict(i) = MANNING_TO_CD(fr.coefman(i), h, 10.0f);
      fr.zrough(i) = CD_TO_Z0(fr.cfrict(i), h);
    }
    CURRENT_STRESS_SIMPLE(rhow, fr.cfrict(i), f.u(i), f.v(i), f.uv(i), fr.uelwc(i), fr.taub(i),
                          fr.ustar(i));
  }
}

}  // namespace zor
