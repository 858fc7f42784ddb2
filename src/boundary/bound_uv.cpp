// Boundary terms of the two momentum systems: the ghost values of open boundaries, dry cells
// and wall friction.
//
// At an open face j of boundary cell i the neighbour term a u_g of the face is moved into the
// sources with the ghost velocity the boundary prescribes,
//   su_i += a u_g,  sv_i += a v_g,  sp_i -= a,  a_ij = 0,
// where a = D + max(0, -F_ij) is the upwind face coefficient (D = visk hk dsxy) whatever the
// interior scheme. The u and v systems share acoef and sp on entry; the per-cell pass then
// forms their own diagonal sources spu and spv.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "boundary/feature.h"
#include "discretisation/advection_weights.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "structures/feature.h"

namespace zor {

namespace {

// Upwind coefficient of face j of cell i.
float face_coef(int i, int j) {
  const auto& fl = flow_def;
  const float D = fl.visk(i, j) * fl.hk(i, j) * grid_def.dsxy(i, j);
  return AP_UPWIND(D, fl.flux(i, j));
}

// A component q of boundary cell i carried into its ghost gh at the same unit discharge,
//   q_g = iwet_i q_i h_i / max(h_g, hmin),
// zero behind a dry cell.
float depth_scaled(const Array1<float>& q, int i, int gh) {
  const auto& fl = flow_def;
  return static_cast<float>(fl.iwet(i)) * q(i) * fl.h(i) / std::max(fl.h(gh), hydro_def.hmin);
}

// Normal ghost velocity of the current face flux, u_n = F / (ds hk); 0 across a face without
// water.
float normal_speed(int i, int j) {
  const float area = grid_def.ds(i, j) * flow_def.hk(i, j);
  return area < 1.0e-6f ? 0.0f : flow_def.flux(i, j) / area;
}

// The arrays of the per-cell pass as plain pointers, bound once before the loop so that the
// writes of the loop do not make the compiler reload the arrays of the module data. Cell
// arrays: a[c - 1] is a(c); face arrays: row(i)[j - 1] is a(i, j).
struct CellPassArrays {
  const int* iwet;
  const int* ncface;
  float *u, *v, *su, *sv, *sp, *spu, *spv;
  const float* zrough;
  const int* cell2cell;
  const float *fnx, *fny, *rx, *ry, *ds, *hk;
  int nmf;
  template <class T>
  const T* row(const T* a, int i) const {
    return a + static_cast<std::ptrdiff_t>(i - 1) * nmf;
  }
};

CellPassArrays bind_cell_pass() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const bool friction = fric_def.wallfric;
  return {&f.iwet(1),
          &g.ncface(1),
          &f.u(1),
          &f.v(1),
          &f.su(1),
          &f.sv(1),
          &f.sp(1),
          &f.spu(1),
          &f.spv(1),
          friction ? &fric_def.zrough(1) : nullptr,
          &g.cell2cell(1, 1),
          &g.fnx(1, 1),
          &g.fny(1, 1),
          &g.rx(1, 1),
          &g.ry(1, 1),
          &g.ds(1, 1),
          &f.hk(1, 1),
          g.nmaxfaces};
}

// Wall friction of a wet cell i against its dry neighbours. The wall drag follows the log
// law over the distance from the cell centre to the wall, cd = CDRAG_LOGLAW(d, wallfac z0),
// and acts on the velocity component along the wall through the diagonal:
//   wall along x (|ny| ~ 1):  spu -= cd |u| ds hk
//   wall along y (|nx| ~ 1):  spv -= cd |v| ds hk
//   oblique wall:             spu, spv -= cd |U_t| ds hk,  U_t = U - (U.n) n
void wall_friction(const CellPassArrays& a, int i, float wallfac, float& spu, float& spv) {
  const int* nb = a.row(a.cell2cell, i);
  const int nf = a.ncface[i - 1];
  const float u_i = a.u[i - 1], v_i = a.v[i - 1];
  for (int k = 0; k < nf; ++k) {
    if (a.iwet[nb[k] - 1] != 0) continue;
    // Each branch reads only the distance arrays it needs: the walls lie on faces far apart
    // in memory, so every array read costs a cache line.
    const float z0 = wallfac * a.zrough[i - 1];
    const float area_k = a.row(a.ds, i)[k] * a.row(a.hk, i)[k];
    const float nx = a.row(a.fnx, i)[k], ny = a.row(a.fny, i)[k];
    const NormalAxis axis = face_axis(nx, ny);
    if (axis == NormalAxis::y) {
      spu -= CDRAG_LOGLAW(std::fabs(a.row(a.ry, i)[k]), z0) * std::fabs(u_i) * area_k;
      continue;
    }
    if (axis == NormalAxis::x) {
      spv -= CDRAG_LOGLAW(std::fabs(a.row(a.rx, i)[k]), z0) * std::fabs(v_i) * area_k;
    } else {
      const float rx = a.row(a.rx, i)[k], ry = a.row(a.ry, i)[k];
      const float cd = CDRAG_LOGLAW(std::sqrt(rx * rx + ry * ry), z0);
      const float un = nx * u_i + ny * v_i;
      const float ut_x = u_i - nx * un, ut_y = v_i - ny * un;
      const float drag = cd * std::sqrt(ut_x * ut_x + ut_y * ut_y) * area_k;
      spu -= drag;
      spv -= drag;
    }
  }
}

// A dry cell's velocities are reset to zero and its two momentum rows lose their sources and
// get a unit sink (sp = -1). A wet cell takes the shared diagonal source for both components,
// less the wall friction of its dry neighbours.
void cell_pass() {
  const int ncells = grid_def.ncells;
  if (ncells < 1) return;
  const bool wallfric = fric_def.wallfric;
  const float wallfac = fric_def.wallfac;
  const CellPassArrays a = bind_cell_pass();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const int c = i - 1;
    if (a.iwet[c] != 1) {
      a.u[c] = 0.0f;
      a.v[c] = 0.0f;
      a.su[c] = 0.0f;
      a.sv[c] = 0.0f;
      a.sp[c] = -1.0f;
      a.spu[c] = -1.0f;
      a.spv[c] = -1.0f;
      continue;
    }
    float spu = a.sp[c], spv = a.sp[c];
    if (wallfric) {
      // Most cells have only wet neighbours: one branch-free test before the face loop.
      const int* nb = a.row(a.cell2cell, i);
      const int nf = a.ncface[c];
      bool allwet = true;
      for (int k = 0; k < nf; ++k) allwet &= a.iwet[nb[k] - 1] != 0;
      if (!allwet) wall_friction(a, i, wallfac, spu, spv);
    }
    a.spu[c] = spu;
    a.spv[c] = spv;
  }
}

// Cross-shore strings at their wet cells. Every wet open face takes the string's level in the
// continuity (levelface 1, fixed for the whole outer iteration): the face passes what the
// interior's flow and that level give (the momentum interpolation's flux, corrected with the
// level), so the water the string lets in or out is what the levels inside draw, and the
// string's first level, held behind its deep end, keeps the basin's volume. The string's current
// A enters the momentum equations only where water enters through the face and A enters too:
// the normal component of the ghost velocity comes from the string's velocities (xsu, xsv) and
// enters only its own system, so that the water arrives with the current of the beach beyond
// the boundary. Elsewhere the ghost velocities are zero-gradient (the flow inside decides).
// A face that took the current in place of the level would pass what A carries whatever the
// flow inside does: where A is a small inflow (offshore of the surf zone, where the lateral
// mixing carries a little of the surf current) the face would keep letting water in, a return
// flow arriving from inside could never leave, and the basin would fill. A current the string
// would drive out of the domain is never imposed: pushing water out of a basin whose flow has
// not yet grown to it drains the boundary cells. The open face is closed to the neighbour term.
void xshore_velocity_pass(xshore_bnd_type& b) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), j = b.faces(k), gh = g.cell2cell(i, j);
    b.levelface(k) = fl.iwet(i) != 0 ? 1 : 0;
    if (fl.iwet(i) == 0) continue;
    fl.acoef(i, j) = 0.0f;
    const float outward = b.xsu(k) * g.fnx(i, j) + b.xsv(k) * g.fny(i, j);
    if (!(fl.flux(i, j) < 0.0f && outward < 0.0f)) {
      fl.u(gh) = depth_scaled(fl.u, i, gh);
      fl.v(gh) = depth_scaled(fl.v, i, gh);
      continue;
    }
    const float a = face_coef(i, j);
    const int dir = g.idirface(i, j);
    if (dir == kEast || dir == kWest) {
      fl.u(gh) = b.xsu(k);
      fl.v(gh) = depth_scaled(fl.v, i, gh);
      fl.su(i) += a * fl.u(gh);
      fl.spu(i) -= a;
    } else {
      fl.v(gh) = b.xsv(k);
      fl.u(gh) = depth_scaled(fl.u, i, gh);
      fl.sv(i) += a * fl.v(gh);
      fl.spv(i) -= a;
    }
  }
}

}  // namespace

// Flux boundaries: the ghost velocities of the flux distribution enter as they stand.
void BND_UV_FLUX(int n, const Array1<int>& cells, const Array1<int>& faces) {
  auto& fl = flow_def;
  for (int k = 1; k <= n; ++k) {
    const int i = cells(k), j = faces(k), gh = grid_def.cell2cell(i, j);
    const float a = face_coef(i, j);
    fl.su(i) += a * fl.u(gh);
    fl.sv(i) += a * fl.v(gh);
    fl.sp(i) -= a;
    fl.acoef(i, j) = 0.0f;
  }
}

// Water-level boundaries: the ghost carries the normal velocity of the current face flux and
// the tangential velocity of its cell at the same unit discharge; the normal component enters
// its own system (both on an oblique face).
void BND_UV_WSE(int n, const Array1<int>& cells, const Array1<int>& faces) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  for (int k = 1; k <= n; ++k) {
    const int i = cells(k), j = faces(k), gh = g.cell2cell(i, j);
    const float a = face_coef(i, j);
    const float nx = g.fnx(i, j), ny = g.fny(i, j);
    const float un = normal_speed(i, j);
    const NormalAxis axis = face_axis(nx, ny);
    if (axis == NormalAxis::y) {
      fl.v(gh) = ny * un;
      fl.u(gh) = depth_scaled(fl.u, i, gh);
      fl.sv(i) += a * fl.v(gh);
    } else if (axis == NormalAxis::x) {
      fl.u(gh) = nx * un;
      fl.v(gh) = depth_scaled(fl.v, i, gh);
      fl.su(i) += a * fl.u(gh);
    } else {
      fl.u(gh) = nx * un;
      fl.v(gh) = ny * un;
      fl.su(i) += a * fl.u(gh);
      fl.sv(i) += a * fl.v(gh);
    }
    fl.acoef(i, j) = 0.0f;
    fl.sp(i) -= a;
  }
}

// Boundaries with given velocities: imposed at inflow faces (F < 0); an outflow face (F >= 0)
// takes zero-gradient ghost values and adds nothing.
void BND_UV_WSEVEL(int n, const Array1<int>& cells, const Array1<int>& faces,
                   const Array1<float>& ub, const Array1<float>& vb) {
  auto& fl = flow_def;
  for (int k = 1; k <= n; ++k) {
    const int i = cells(k), j = faces(k), gh = grid_def.cell2cell(i, j);
    if (fl.flux(i, j) < 0.0f) {
      const float a = face_coef(i, j);
      const float wet = static_cast<float>(fl.iwet(i));
      fl.u(gh) = wet * ub(k);
      fl.v(gh) = wet * vb(k);
      fl.su(i) += a * fl.u(gh);
      fl.sv(i) += a * fl.v(gh);
      fl.sp(i) -= a;
    } else {
      fl.u(gh) = depth_scaled(fl.u, i, gh);
      fl.v(gh) = depth_scaled(fl.v, i, gh);
    }
    fl.acoef(i, j) = 0.0f;
  }
}

namespace {

// The open faces of one string in the momentum systems, by its kind.
void open_faces(const flux_bnd_type& s) { BND_UV_FLUX(s.ncells, s.cells, s.faces); }
void open_faces(const tidal_bnd_type& s) { BND_UV_WSE(s.ncells, s.cells, s.faces); }
void open_faces(const wse_bnd_type& s) { BND_UV_WSE(s.ncells, s.cells, s.faces); }
void open_faces(const mwse_bnd_type& s) { BND_UV_WSE(s.ncells, s.cells, s.faces); }
void open_faces(const mwsevel_bnd_type& s) {
  BND_UV_WSEVEL(s.ncells, s.cells, s.faces, s.ubc, s.vbc);
}
// Cross-shore strings come after the cell terms and the wave velocities (xshore_velocity_pass).
void open_faces(const xshore_bnd_type&) {}
void open_faces(const nest_wse_bnd_type& s) { BND_UV_WSE(s.ncells, s.cells, s.faces); }
void open_faces(const nest_wsevel_bnd_type& s) {
  BND_UV_WSEVEL(s.ncells, s.cells, s.faces, s.ubc, s.vbc);
}
void open_faces(const tdb_wse_bnd_type& s) { BND_UV_WSE(s.ncells, s.cells, s.faces); }
void open_faces(const tdb_wsevel_bnd_type& s) {
  BND_UV_WSEVEL(s.ncells, s.cells, s.faces, s.ubc, s.vbc);
}

// Strings whose faces are set after the cell terms and the wave velocities.
void faces_after_cells(xshore_bnd_type& s) { xshore_velocity_pass(s); }
template <class Record>
void faces_after_cells(const Record&) {}

}  // namespace

void BOUND_UV() {
  const auto& b = bnd_def;
  bnd_each_string(b, [](const auto& rec, const bnd_str_type&) { open_faces(rec); });
  cell_pass();
  BND_WAVE_VELOCITY();
  bnd_each_string(bnd_def, [](auto& rec, const bnd_str_type&) { faces_after_cells(rec); });
  STRUCT_MOMENTUM();
}

}  // namespace zor
