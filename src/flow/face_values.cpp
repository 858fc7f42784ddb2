// Face values of the flow state made consistent with the cell values before the first step:
// velocity gradients, water pressure p at the faces with the water-level gradient and the face
// depths (the same computation as in every outer iteration of the flow step), and the volume
// fluxes through the faces.
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

void FLOW_GRAD_INTERP() { flow_face_values(); }

// Face fluxes from the cell velocities, open only between two wet cells:
//   flux(i,k) = ds hk ((1 - w) U_i + w U_n),  U the velocities normal to the face,
// w = fintp the neighbour's interpolation weight. Each face is computed once, by its owner,
// and the neighbour's side carries the opposite flux.
void FLOW_CONVFLUX() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const auto& iwet = f.iwet;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int n = g.cell2cell(i, k), kn = g.llec2llec(i, k);
      const float q = iwet(i) * iwet(n) == 1 ? face_flux_from_velocities(i, k, n) : 0.0f;
      f.flux(i, k) = q;
      f.flux(n, kn) = -q;
    }
  }
  FLUXBND_FACEFLUX();
}

}  // namespace zor
