// Boundary strings and the closed-boundary (wall) faces of the flow grid.
//
//        wall face (i, f)                    open face (i, faces(k)) of a string
//   +-----------+- - - - -+           +-----------+- - - - -+
//   |           |         |           |           |         |
//   |     i   f |   g     |           |  cells(k) |   g     |   g: ghost cell across the
//   |           |  (wall) |           |           | (open)  |      face, g > ncells
//   +-----------+- - - - -+           +-----------+- - - - -+
//
// A ghost cell behind no boundary string closes the grid: the face leading to it is a wall
// face, listed in wallcell/wallface.
#pragma once

#include "base/array.h"

namespace zor {

// One boundary string: its cells and the face of each cell that opens to its ghost cell.
struct bnd_str_type {
  int code = 0;  // boundary kind 1..10
  int ncells = 0;
  Array1<int> cells;
  Array1<int> faces;
};

// The string part shared by every boundary record; the kinds add their forcing data.
struct bnd_string_fields {
  int id = 0;
  int strtype = 1;  // 1 cell string, 2 node string
  int ncells = 0;
  Array1<int> cells;
  Array1<int> faces;
};
struct flux_bnd_type : bnd_string_fields {
  float fluxcur = 0.0f;  // total flux through the boundary at the current time (m^3/s)
};
struct tidal_bnd_type : bnd_string_fields {};
struct wse_bnd_type : bnd_string_fields {};
struct mwse_bnd_type : bnd_string_fields {};
struct xshore_bnd_type : bnd_string_fields {};

struct BndDef {
  // Boundary records by kind (1-based arrays; the counts are their sizes).
  int nfluxbnd = 0;
  Array1<flux_bnd_type> fluxbnd;
  int ntidebnd = 0;
  Array1<tidal_bnd_type> tidebnd;
  int nwsebnd = 0;
  Array1<wse_bnd_type> wsebnd;
  int nmwsebnd = 0;
  Array1<mwse_bnd_type> mwsebnd;
  int nxshorebnd = 0;
  Array1<xshore_bnd_type> xshorebnd;

  // Every boundary string of every kind, in kind order.
  int nbndstr = 0;
  Array1<bnd_str_type> bndstr;

  // Closed boundary faces: face wallface(n) of computational cell wallcell(n), whose
  // neighbour is a ghost cell behind no boundary string; ascending cell, then face order.
  int nwallface = 0;
  Array1<int> wallcell;
  Array1<int> wallface;
};
inline BndDef bnd_def;

}  // namespace zor
