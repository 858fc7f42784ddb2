// Face values of the flow state made consistent with the cell values before the first step:
// velocity gradients, water pressure p at the faces with the water-level gradient and the face
// depths, and the volume fluxes through the faces.
#include <algorithm>

#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

namespace {

constexpr float kGrav = 9.81f;  // gravity (m/s^2): p = g x water level

// Water-level gradient and face depths from the face pressures pk:
//   grad p (i) = (1 / A_i) sum_k pk(i,k) ds(i,k) n(i,k)      (Green-Gauss)
//   hk(i,k)    = max(hmin, pk(i,k) / g - zbk(i,k))
void face_depths_and_level_gradient() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    float gx = 0.0f, gy = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float pk = f.pk(i, k);
      gx += pk * g.dsx(i, k);
      gy += pk * g.dsy(i, k);
      f.hk(i, k) = std::max(hmin, pk / kGrav - g.zbk(i, k));
    }
    f.dpx(i) = gx / g.areap(i);
    f.dpy(i) = gy / g.areap(i);
  }
}

}  // namespace

void FLOW_GRAD_INTERP() {
  auto& f = flow_def;
  GRADXYVEC(f.u, f.v, 1, der_def.ideriv, der_def.islopelim, f.dux, f.duy, f.dvx, f.dvy);
  INTP_CELL2FACE(f.p, 1, f.pk, f.dpx, f.dpy);
  face_depths_and_level_gradient();
}

// Face fluxes from the cell velocities, open only between two wet cells:
//   flux(i,k) = ds hk ((1 - w) U_i + w U_n),  U the velocities normal to the face,
// w = fintp the neighbour's interpolation weight. Each face is computed once, by its owner,
// and the neighbour's side carries the opposite flux.
void FLOW_CONVFLUX() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const auto& iwet = f.iwet;
  const auto& fintp = intp_lib.fintp;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int n = g.cell2cell(i, k), kn = g.llec2llec(i, k);
      const float w = fintp(i, k);
      const float un_i = f.u(i) * g.fnx(i, k) + f.v(i) * g.fny(i, k);
      const float un_n = f.u(n) * g.fnx(i, k) + f.v(n) * g.fny(i, k);
      const float q = static_cast<float>(iwet(i) * iwet(n)) * g.ds(i, k) * f.hk(i, k) *
                      ((1.0f - w) * un_i + w * un_n);
      f.flux(i, k) = q;
      f.flux(n, kn) = -q;
    }
  }
  FLUXBND_FACEFLUX();
}

}  // namespace zor
