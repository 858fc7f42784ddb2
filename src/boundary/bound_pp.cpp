// Boundary terms of the pressure-correction system: dry cells keep their level, water-level
// boundaries fix the corrected level of their ghost cells, flux boundaries close their faces.
//
// The coefficient with which a cell's row takes the correction across an open face is kept on
// the ghost cell's side of that face, acoef(g, l): the correction of the face fluxes (PVFC)
// moves the water across the face by that same coefficient, so that the solved row and the
// corrected fluxes agree. A closed face keeps 0 on both sides.
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "util/gravity.h"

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

// Sets the coefficient of open face j of cell i on both sides: a on the ghost's side (what the
// correction of the face flux uses), 0 on the cell's (the row takes the ghost's term as known).
void boundary_face_coefficient(int i, int j, float a) {
  const auto& g = grid_def;
  auto& acoef = flow_def.acoef;
  acoef(i, j) = 0.0f;
  acoef(g.cell2cell(i, j), g.llec2llec(i, j)) = a;
}

// A flux boundary is closed for the correction: its discharge is given.
void close_faces(int n, const Array1<int>& cells, const Array1<int>& faces) {
  for (int k = 1; k <= n; ++k) boundary_face_coefficient(cells(k), faces(k), 0.0f);
}

// The adjusted level along the string when asked for, else the level as evaluated.
template <class Record>
void level_boundary(Record& s, bool adjust) {
  if constexpr (requires { s.wseadj; }) {
    if (adjust) {
      BND_WSE_INTEGRATE(s.ncells, s.cells, s.faces, s.wsebc, s.wseadj);
      BND_PP_WSE(s.ncells, s.cells, s.faces, s.wseadj);
      return;
    }
  }
  BND_PP_WSE(s.ncells, s.cells, s.faces, s.wsebc);
}

// Cross-shore strings: at a face that takes the string's level in this iteration (the face of
// a wet cell, levelface) the ghost level is fixed to the string's level with the coefficient of
// the interior face(s) opposite the open face as its weight, kept on the ghost's side for the
// correction of the face flux; the face of a dry cell is closed. Every open face is closed to
// the neighbour term.
void xshore_level_pass(const xshore_bnd_type& b) {
  const auto& g = grid_def;
  auto& fl = flow_def;
  for (int k = 1; k <= b.ncells; ++k) {
    const int i = b.cells(k), j = b.faces(k), gh = g.cell2cell(i, j);
    if (b.levelface(k) == 1) {
      fl.pp(gh) = kGrav * b.xswse(k) - fl.p(gh);
      float a = 0.0f;
      if (g.ncface(i) == 4) {
        a = fl.acoef(i, g.idiropp(j));
      } else {
        const int opp = g.idiropp(g.idirface(i, j));
        for (int m = 1; m <= g.ncface(i); ++m)
          if (g.idirface(i, m) == opp) a += fl.acoef(i, m);
      }
      fl.su(i) += a * fl.pp(gh);
      fl.sp(i) -= a;
      boundary_face_coefficient(i, j, a);
    } else {
      boundary_face_coefficient(i, j, 0.0f);
    }
  }
}

// The open faces of one string in the pressure-correction system, by its kind.
void correction_faces(const flux_bnd_type& s) { close_faces(s.ncells, s.cells, s.faces); }
void correction_faces(tidal_bnd_type& s) { level_boundary(s, s.adjust); }
void correction_faces(wse_bnd_type& s) { level_boundary(s, s.adjust); }
void correction_faces(mwse_bnd_type& s) { level_boundary(s, false); }
void correction_faces(mwsevel_bnd_type& s) { level_boundary(s, false); }
void correction_faces(const xshore_bnd_type& s) { xshore_level_pass(s); }
void correction_faces(nest_wse_bnd_type& s) { level_boundary(s, false); }
void correction_faces(nest_wsevel_bnd_type& s) { level_boundary(s, false); }
void correction_faces(tdb_wse_bnd_type& s) { level_boundary(s, true); }
void correction_faces(tdb_wsevel_bnd_type& s) { level_boundary(s, true); }

}  // namespace

// Fixed level eb(k) behind face faces(k) of cells(k): the ghost's corrected pressure
// p_g + pp_g = g eb, and the face term a pp_g becomes a known source.
void BND_PP_WSE(int n, const Array1<int>& cells, const Array1<int>& faces,
                const Array1<float>& eb) {
  auto& fl = flow_def;
  for (int k = 1; k <= n; ++k) {
    const int i = cells(k), j = faces(k), gh = grid_def.cell2cell(i, j);
    const float a = fl.acoef(i, j);
    boundary_face_coefficient(i, j, a);
    fl.pp(gh) = kGrav * eb(k) - fl.p(gh);
    fl.sp(i) -= a;
    fl.su(i) += a * fl.pp(gh);
  }
}

void BOUND_PP() {
  const int ncells = grid_def.ncells;
  const auto& iwet = flow_def.iwet;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i)
    if (iwet(i) == 0) dry_cell_row(i);

  auto& b = bnd_def;
  auto pass = [](auto& rec, const bnd_str_type&) { correction_faces(rec); };
  bnd_each_string(b, 1, kBndXshore - 1, pass);
  BND_XSHORE_WSE();
  bnd_each_string(b, kBndXshore, kBndKinds, pass);
  STRUCT_COEF();
}

}  // namespace zor
