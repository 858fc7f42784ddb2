// The correction step of each outer iteration: the solved pressure correction pp is applied to
// the cell velocities, the face fluxes, the pressure p = g eta and the depth, and the ghost
// cells of closed, flux and cross-shore boundaries get their new values.
// The velocity correction is that of SIMPLEC (Van Doormaal and Raithby 1984).

#include <algorithm>
#include <cmath>

#include "boundary/bnd_def.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Value of a cell field extrapolated across face k of cell i along the face normal n only, to
// the mirrored centre's projection on the normal line: phi_g = phi_i + 2 (dphi/dn)(r . n).
// Behind a river's face only the change across the face continues into the river, as its
// water does; behind a wall the same. Taken along the whole centre-to-face vector, the share along
// the face feeds the gradient back into itself: on a triangle whose only interior face is its third
// side (a corner triangle with a wall and the river), the gradient along that side comes from the
// two extrapolated ghosts alone and is never damped, and the step diverges. On rectangular cells r
// lies along n and both are one.
inline float mirrored_along_normal(const Array1<float>& phi, const Array1<float>& dphix,
                                   const Array1<float>& dphiy, int i, int k) {
  const auto& g = grid_def;
  const float nx = g.fnx(i, k), ny = g.fny(i, k);
  return phi(i) + 2.0f * (dphix(i) * nx + dphiy(i) * ny) * (g.rx(i, k) * nx + g.ry(i, k) * ny);
}

// Calls fn(i, k) for every cell and open face of the flux boundaries.
template <class Fn>
void for_flux_faces(Fn fn) {
  const auto& b = bnd_def;
  for (int n = 1; n <= b.nfluxbnd; ++n) {
    const auto& s = b.fluxbnd(n);
    for (int j = 1; j <= s.ncells; ++j) fn(s.cells(j), s.faces(j));
  }
}

// The same for the faces of the cross-shore boundaries that do not take the string's level in
// this outer iteration, those of its dry cells (those that take its level keep the ghost's fixed
// level and correction).
template <class Fn>
void for_xshore_current_faces(Fn fn) {
  const auto& b = bnd_def;
  for (int n = 1; n <= b.nxshorebnd; ++n) {
    const auto& s = b.xshorebnd(n);
    for (int j = 1; j <= s.ncells; ++j)
      if (s.levelface(j) == 0) fn(s.cells(j), s.faces(j));
  }
}

// Skewness part of the flux correction on the owned faces of cell i: the share of the deferred
// skewness terms t = ppskew that the continuity just solved took (kSkewShare, with
// t = -(the term's outflow)), so that the corrected fluxes carry what the solve balanced:
//   F -= kSkewShare t        (faces between wet cells; t is zero on faces without an offset)
void skew_flux_correction(int i) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int j = 1; j <= g.nfaceown(i); ++j) {
    const int k = g.kfaceown(i, j);
    const int nb = g.cell2cell(i, k);
    if (nb > g.ncells || f.iwet(nb) == 0) continue;
    const int l = g.llec2llec(i, k);
    f.flux(i, k) = f.flux(i, k) - kSkewShare * f.ppskew(i, k);
    f.flux(nb, l) = -f.flux(i, k);
  }
}

}  // namespace

// With the SIMPLEC coefficient of the momentum system (dcoef, and 1 - anbratio as omanbratio,
// of the pressure correction's assembly) and the face coefficients a of the correction:
//
//   u -= dpp/dx h dcoef/(1 - anbratio),   v -= dpp/dy h dcoef/(1 - anbratio)   (wet cells)
//   F -= a (pp_nb - pp_i)                                                    (wet faces)
//   p += pp,   h = max(hmin, p/g - zb),   pp <- (1 - relaxpvfc) pp
//
// the kept fraction of pp being the starting value of the next solve of the step. Joint and
// polygon cells add to their fluxes the share of the deferred skewness terms that the
// continuity took (none on a mesh of polygons alone, whose predicted fluxes carry none), so the
// fluxes answer the solve's balance exactly; the new gradient of pp enters the next outer
// iteration's terms. Each face is corrected by its owner, which writes both sides.
void PVFC() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  const auto& dd = der_def;
  auto& f = flow_def;
  const auto& cell2cell = g.cell2cell;
  const auto& llec2llec = g.llec2llec;
  const auto& zb = g.zb;
  const auto& iwet = f.iwet;
  const auto& dcoef = f.dcoef;
  const auto& omanbratio = f.omanbratio;
  // The pressure-correction system just solved: face coefficients of COEFSOURCESINK_PP with
  // BOUND_PP's boundary faces (SOLVE leaves acoef as it is).
  const auto& acoef = f.acoef;
  auto& pp = f.pp;
  auto& dppx = f.dppx;
  auto& dppy = f.dppy;
  auto& p = f.p;
  auto& h = f.h;
  auto& u = f.u;
  auto& v = f.v;
  auto& flux = f.flux;
  const int ncells = g.ncells, ncellstot = g.ncellstot;
  const float hmin = hydro_def.hmin;
  const float keep = 1.0f - run_def.relaxpvfc;

  // Ghost corrections: extrapolated (with the previous gradient) along the face normal behind
  // walls and flux boundaries; copied behind the cross-shore faces of dry cells. Behind a
  // cross-shore face that takes the string's level the ghost keeps the correction that fixes
  // it, as behind a level boundary: the face flux and the cell's velocity answer it as the
  // cell's row took it.
  for (int n = 1; n <= b.nwallface; ++n) {
    const int i = b.wallcell(n), k = b.wallface(n);
    pp(cell2cell(i, k)) = mirrored_along_normal(pp, dppx, dppy, i, k);
  }
  for_flux_faces(
      [&](int i, int k) { pp(cell2cell(i, k)) = mirrored_along_normal(pp, dppx, dppy, i, k); });
  for_xshore_current_faces([&](int i, int k) { pp(cell2cell(i, k)) = pp(i); });

  GRADXY(flow_def.iwet, pp, 1, dd.ideriv, dd.islopelim, dppx, dppy);
  // What the structures moved in this iteration, before pp keeps its fraction.
  struct_moved_discharges();

  const int nskewpoly = skewed_polygon_cells();
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      if (iwet(i) == 0) continue;
      const float c = f.h(i) * dcoef(i) / omanbratio(i);
      u(i) = u(i) - dppx(i) * c;
      v(i) = v(i) - dppy(i) * c;
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j);
        const int nb = cell2cell(i, k);
        if (iwet(nb) == 0) continue;
        // Across an open boundary the row took the ghost's fixed correction with the
        // coefficient the boundary kept on the ghost's side (0 where the face is closed).
        const int l = llec2llec(i, k);
        const float a = nb > ncells ? acoef(nb, l) : acoef(i, k);
        flux(i, k) = flux(i, k) - (pp(nb) - pp(i)) * a;
        flux(nb, l) = -flux(i, k);
      }
    }
    if (f.skewcor) {
#pragma omp for schedule(static)
      for (int m = 1; m <= g.ncellsjnt; ++m) {
        const int i = g.idjnt(m);
        if (iwet(i) != 0) skew_flux_correction(i);
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= nskewpoly; ++i)
        if (iwet(i) != 0) skew_flux_correction(i);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= ncellstot; ++i) {
      p(i) = p(i) + pp(i);
      pp(i) = keep * pp(i);
      h(i) = std::max(hmin, depth_of(p(i), zb(i)));
    }
  }

  flow_ghost_levels();
}

// Ghost pressures, with the gradient of p of the previous iterate: extrapolated along the face
// normal behind walls (depth unchanged) and flux boundaries; copied behind the cross-shore faces
// of dry cells (behind the others p + pp is the string's level).
void flow_ghost_levels() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  auto& f = flow_def;
  const auto& cell2cell = g.cell2cell;
  const auto& zb = g.zb;
  const auto& dpx = f.dpx;
  const auto& dpy = f.dpy;
  auto& p = f.p;
  auto& h = f.h;
  const float hmin = hydro_def.hmin;
  for (int n = 1; n <= b.nwallface; ++n) {
    const int i = b.wallcell(n), k = b.wallface(n);
    p(cell2cell(i, k)) = mirrored_along_normal(p, dpx, dpy, i, k);
  }
  for_flux_faces([&](int i, int k) {
    const int gh = cell2cell(i, k);
    p(gh) = mirrored_along_normal(p, dpx, dpy, i, k);
    h(gh) = std::max(hmin, depth_of(p(gh), zb(gh)));
  });
  for_xshore_current_faces([&](int i, int k) {
    const int gh = cell2cell(i, k);
    p(gh) = p(i);
    h(gh) = std::max(hmin, depth_of(p(gh), zb(gh)));
  });
}

}  // namespace zor
