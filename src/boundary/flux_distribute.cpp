// A flux boundary's total discharge spread over its faces through the ghost-cell velocities,
// and the face fluxes of the flux and cross-shore boundary faces.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "structures/feature.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Face flux through face f of boundary cell i carried by the ghost velocity (u_g, v_g):
//   F = ds hk (nx u_g + ny v_g), outward positive; stored on both sides of the face.
float ghost_face_flux(int i, int f, int gh) {
  const auto& g = grid_def;
  const auto& fl = flow_def;
  return g.ds(i, f) * fl.hk(i, f) * (g.fnx(i, f) * fl.u(gh) + g.fny(i, f) * fl.v(gh));
}

void store_face_flux(int i, int f, int gh, float F) {
  flow_def.flux(i, f) = F;
  flow_def.flux(gh, grid_def.llec2llec(i, f)) = -F;
}

// One flux boundary. Each wet face gets a ghost velocity along the inflow direction theta
// weighted by its conveyance,
//   w_k = hk^c / max(n_k, 1e-5)     (c the conveyance exponent, n_k Manning's n),
//   (u_g, v_g) = s w_k (cos theta, sin theta),
// with one scale s for the whole string so the inflows add up to the boundary's discharge Q:
//   s = Q / max(|S|, 1e-6),  S = sum_k ds hk (n . (cos theta, sin theta)) w_k.
void distribute(flux_bnd_type& b) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  const auto& coefman = fric_def.coefman;
  const float theta = b.inflowdir * kDegToRad;
  const float c = std::cos(theta), s = std::sin(theta);
  const float Q = b.fluxcur;

  float S = 0.0f;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    fl.iwet(gh) = fl.iwet(i);
    const float w = std::pow(fl.hk(i, f), b.conveyance) * static_cast<float>(fl.iwet(i)) /
                    std::max(coefman(i), 1.0e-5f);
    fl.u(gh) = c * w;
    fl.v(gh) = s * w;
    S += ghost_face_flux(i, f, gh);
  }

  // No discharge (the start of the ramp): still water behind every face.
  const float scale = Q == 0.0f ? 0.0f : Q / std::max(std::fabs(S), 1.0e-6f);
  float T = 0.0f;  // total inflow
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    fl.u(gh) *= scale;
    fl.v(gh) *= scale;
    const float F = ghost_face_flux(i, f, gh);
    store_face_flux(i, f, gh, F);
    T -= F;
  }

  if (Q == 0.0f) return;
  const float miss = std::fabs((T - Q) / Q);
  // Once per boundary and step: the distribution runs several times per outer iteration.
  if (miss > 0.001f && b.warnstep != run_def.ntime) {
    b.warnstep = run_def.ntime;
    warn({"WARNING: Problem distributing flow at flux boundary ",
          fmt::format("  Flux Boundary:   {}", b.id), fmt::format("  Specified Flux:  {} m^3/s", Q),
          fmt::format("  Calculated Flux: {} m^3/s", T)},
         ToDiag::no);
  }
}

// Face fluxes of one string from its ghost velocities as they stand; a dry boundary cell
// passes nothing.
template <class Record>
void faceflux(const Record& b) {
  const auto& g = grid_def;
  const auto& fl = flow_def;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), f = b.faces(k), gh = g.cell2cell(i, f);
    store_face_flux(i, f, gh, static_cast<float>(fl.iwet(i)) * ghost_face_flux(i, f, gh));
  }
}

}  // namespace

void FLUX_DISTRIBUTE() {
  auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) distribute(b.fluxbnd(r));
}

void FLUXBND_FACEFLUX() {
  const auto& b = bnd_def;
  for (int r = 1; r <= b.nfluxbnd; ++r) faceflux(b.fluxbnd(r));
  for (int r = 1; r <= b.nxshorebnd; ++r) faceflux(b.xshorebnd(r));
  STRUCT_FLUX();
}

}  // namespace zor
