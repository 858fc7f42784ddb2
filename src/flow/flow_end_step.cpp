// End of the flow step: cell velocities bounded by the normal velocities of the cell's faces on
// either side (Cartesian and telescoping grids) or rid of the component that no face flux sees
// (meshes), the water level, dry cells at rest, the face eddy
// viscosity kept for the transport steps, the current under breaking waves held back at the
// edges of a mesh's wet area, the balance check of the flux boundaries and the ghost velocities of
// the water-level boundaries.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Least and greatest normal velocity w = F / (h_k ds_k n_k) over the faces of cell i that lie
// across one axis (dir_a, dir_b: east and west, or north and south), n_k the face normal's
// component along that axis. A wall face counts with its zero; a face towards a dry cell is
// left out: it is closed only until the water beside it wets that cell, and its zero would
// hold back the water at a wetting front. Returns false when no face counts.
bool face_velocity_range(int i, int dir_a, int dir_b, const Array2<float>& normal, float& wmin,
                         float& wmax) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  bool any = false;
  wmin = 1.0e6f;
  wmax = -1.0e6f;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int d = g.idirface(i, k);
    const int n = g.cell2cell(i, k);
    if ((d != dir_a && d != dir_b) || (n <= g.ncells && f.iwet(n) != 1)) continue;
    const float w = f.flux(i, k) / f.hk(i, k) / g.ds(i, k) / normal(i, k);
    wmin = std::min(wmin, w);
    wmax = std::max(wmax, w);
    any = true;
  }
  return any;
}

// Whether every face of wet cell i carries water: each neighbour a wet cell or a ghost (a wall,
// whose face carries none and so holds the cell's velocity normal to it at zero, or an open
// boundary, whose face carries what the boundary lets through). A face towards a dry cell is
// closed only until the water beside it wets that cell.
bool faces_carry_water(int i) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int nb = g.cell2cell(i, k);
    if (nb <= g.ncells && f.iwet(nb) != 1) return false;
  }
  return true;
}

// The component of each mesh cell's velocity that no face sees, taken out. With d_i the departure
// of cell i's velocity from the one its face fluxes give (velocity_from_face_fluxes, exact for a
// velocity that varies linearly over the cell), over the cells whose faces all carry water:
//
//   u_i <- u_i + (d_i - mean_nb d_nb) / 2
//
// The mode no face sees is the two triangles of a square moving in opposite directions,
// u_i = +-a: each face takes the mean of its two sides and carries nothing, and the mode has no
// gradient, so that neither the level nor the eddy viscosity damps it and only the bottom
// friction, quadratic and weak at small speeds, would. For it d_i = -u_i and every neighbour of
// a cell is of the other kind, d_nb = -d_i: the correction is d_i, and the mode goes whole.
// A smooth velocity departs from its face fluxes' by about the cell's size squared times its
// curvature (the faces carry the mean of their two sides), a departure that its neighbours
// share to the same order, so the correction leaves it at fourth order. Taking the whole
// departure instead (u_i = the face fluxes' velocity) smooths every curved velocity each step
// like a viscosity of dx^2 / (4 dt), 2.5 m^2/s for 10 m cells at 10 s steps: a sloshing basin
// kept a twentieth to a hundredth of the Cartesian grid's current after an hour, and Thacker's
// oscillation in a bowl lost accuracy at its shore. The neighbours' mean counts those whose faces
// all carry water (the others have no departure); a cell with none keeps its velocity.
void take_out_unseen_velocity() {
  auto& f = flow_def;
  const auto& g = grid_def;
  const int n = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (f.iwet(i) != 1 || !faces_carry_water(i)) continue;
    float mu = 0.0f, mv = 0.0f;
    int m = 0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (nb > n || !faces_carry_water(nb)) continue;
      mu += f.dufaces(nb);
      mv += f.dvfaces(nb);
      ++m;
    }
    if (m == 0) continue;
    f.u(i) += 0.5f * (f.dufaces(i) - mu / static_cast<float>(m));
    f.v(i) += 0.5f * (f.dvfaces(i) - mv / static_cast<float>(m));
  }
}

void bound_velocities_and_level() {
  auto& f = flow_def;
  const auto& g = grid_def;
  const int n = g.ncells;
  const bool structured = !g.is_mesh();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) f.visk0(i, k) = f.visk(i, k);
    if (f.iwet(i) != 1) {
      f.u(i) = f.v(i) = f.us(i) = f.vs(i) = 0.0f;
      f.eta(i) = kNullValue;
      continue;
    }
    if (structured) {
      float lo = 0.0f, hi = 0.0f;
      // The centre velocity stays within the velocities of the faces on its two sides (both
      // sides: the face on one side alone lies half a cell away and would shift the velocity
      // field by half a cell every step). A cell without a counted face across an axis keeps
      // that component.
      if (face_velocity_range(i, kEast, kWest, g.fnx, lo, hi))
        f.u(i) = std::min(std::max(f.u(i), lo), hi);
      if (face_velocity_range(i, kNorth, kSouth, g.fny, lo, hi))
        f.v(i) = std::min(std::max(f.v(i), lo), hi);
    } else {
      // A mesh cell's departure from the velocity of its face fluxes (take_out_unseen_velocity).
      float du = 0.0f, dv = 0.0f;
      float uc = f.u(i), vc = f.v(i);
      if (faces_carry_water(i) && velocity_from_face_fluxes(i, uc, vc)) {
        du = uc - f.u(i);
        dv = vc - f.v(i);
      }
      f.dufaces(i) = du;
      f.dvfaces(i) = dv;
    }
    f.eta(i) = level_of(f.p(i));
  }
  if (!structured) take_out_unseen_velocity();
}

// Breaking waves on a mesh: the current relative to the wave mass-flux velocity (us, vs) keeps
// at most a tenth of its component normal to each face towards a dry cell or a ghost cell (an
// open or closed boundary). With n = (fnx, fny) the face normal, for each such face in order:
//   (m, o) = (u - us, v - vs)
//   A      = m n_x + o n_y                 normal component
//   (m, o) = (m, o) - A n                  tangential remainder
//   c      = min(|A| / |(m, o)|, 0.1)      c = 0.1 when the remainder is zero
//   (m, o) = (m, o) + c A n
// and (u, v) = (us + m, vs + o); a later face of the cell starts from the earlier one's result.
// A cell breaks where iwet Wbrk > 0.3. Cartesian and telescoping grids, and runs without wave
// forcing (run modes 1 and 2), are left alone.
void damp_breaking_cells() {
  const auto& g = grid_def;
  if (!g.is_mesh() || run_def.runmode < 3) return;
  auto& f = flow_def;
  const auto& wbrk = steer_def.Wbrk;
  for (int i = 1; i <= g.ncells; ++i) {
    if (static_cast<float>(f.iwet(i)) * wbrk(i) <= 0.3f) continue;
    float m = f.u(i) - f.us(i);
    float o = f.v(i) - f.vs(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (nb <= g.ncells && f.iwet(nb) == 1) continue;
      const float nx = g.fnx(i, k), ny = g.fny(i, k);
      const float a = m * nx + o * ny;
      m -= nx * a;
      o -= ny * a;
      const float t = std::sqrt(m * m + o * o);
      const float c = t > 0.0f ? std::min(std::fabs(a) / t, 0.1f) : 0.1f;
      m += nx * a * c;
      o += ny * a * c;
    }
    f.u(i) = f.us(i) + m;
    f.v(i) = f.vs(i) + o;
  }
}

// Net inflow of every flux boundary against its present flux; a mismatch above 0.1 % (of at
// least 1e-6 m^3/s) means the flux was not distributed over the boundary's faces. An intake
// that draws less than asked, its cells holding less, has its own record of the shortfall.
void check_flux_boundaries() {
  const auto& b = bnd_def;
  const auto& f = flow_def;
  for (int ib = 1; ib <= b.nfluxbnd; ++ib) {
    const auto& s = b.fluxbnd(ib);
    if (s.fluxcur < 0.0f) continue;
    double qc = 0.0;
    for (int j = 1; j <= s.ncells; ++j) qc -= f.flux(s.cells(j), s.faces(j));
    const double q = s.fluxcur;
    if (std::fabs(qc - q) > 0.001 * std::max(std::fabs(q), 1.0e-6)) {
      con_lines({" WARNING: Problem distributing flow at flux boundary ",
                 "   Flux Boundary:   " + bnd_label(s),
                 fmt::format("   Specified Flux:  {} m^3/s", q),
                 fmt::format("   Calculated Flux: {} m^3/s", static_cast<float>(qc))});
    }
  }
}

}  // namespace

void VELFACE_ETA() {
  bound_velocities_and_level();
  damp_breaking_cells();
  check_flux_boundaries();
  // The tidal, single-level and per-cell level strings (kinds 2 to 4).
  bnd_each_string(bnd_def, kBndTidal, kBndMwse, [](const auto& s, const bnd_str_type&) {
    BND_GHOST_FLUX(s.ncells, s.cells, s.faces);
  });
  STRUCT_FLUXBND();
}

}  // namespace zor
