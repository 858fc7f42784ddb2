// Salinity transport data: the settings read from the card file, the salinity boundary table,
// the scatter set of measured salinities and the per-cell state of the transport equation.
//
// Per-cell arrays have extent ncellstot: cells 1..ncells are computational, the cells after
// them are ghost cells behind the grid's boundary faces; a ghost cell behind an open boundary
// string holds the salinity of that boundary.
//
//   computational cell u          ghost cell g = cell2cell(u, v)
//   +-----------------+- - - - - - - - -+
//   |    sal(u)     v |    sal(g)       |   inflow through face v: sal(g) = salbc
//   +-----------------+- - - - - - - - -+   outflow: sal(g) = sal(u)
#pragma once

#include <string>
#include <vector>

#include "base/array.h"

namespace zor {

// One salinity boundary: the cells of one open-boundary string with their open faces, and its
// salinity, constant or from a time series.
struct sal_bnd_type {
  int ncells = 0;
  Array1<int> cells;     // computational cell of each position of the string
  Array1<int> faces;     // open face (1..ncface) of each cell; the ghost cell is behind it
  int ntimes = 0;        // series length; 0: the salinity salbc stays as it is
  float salbc = 0.0f;    // current boundary salinity, ppt
  Array1<double> times;  // series times, hours of model time
  Array1<float> salts;   // series salinity, ppt
  std::string bcfile;    // series file named in a card-file salinity boundary block
  std::string bcpath;    // dataset path named there
};

struct SalDef {
  // Settings
  bool saltrans = false;    // salinity transport on (CALC_SALINITY)
  float salic = 35.0f;      // constant initial salinity, ppt
  int icsal = 1;            // initial condition: 1 constant, 2 PLOV dataset, 3 scatter set
  std::string salicfile;    // file of the initial-condition dataset
  std::string salicpath;    // dataset path in that file
  std::string salicscat;    // scatter-set file
  float schmidtsal = 1.0f;  // Schmidt number: diffusivity = eddy viscosity / schmidtsal
  int maxitersal = 30;      // maximum iterations of a salinity step
  float tolsal = 1.0e-5f;   // residual tolerance of the step and of the scatter spreading
  // Steps whose iterations stopped at maxitersal above the tolerance (the first is reported).
  int itercapsteps = 0;

  // Boundary table: one record per open-boundary string after the set-up
  int nsalbnd = 0;
  Array1<sal_bnd_type> salbnd;
  Array1<std::string> salcellstr;  // names of SALINITY_CELLSTRING cards, in card order
  int ncardbnd = 0;  // salinity boundary cards and blocks read (their values are not used)

  // State, ppt per cell (ncellstot)
  Array1<float> sal, sal1, sal2;  // now, previous level, two levels back (three-level scheme)
  Array1<float> susal;            // source of the salinity system before deferred corrections
  Array1<float> dsalx, dsaly;     // gradient of sal (grids with non-regular cells)
  Array1<float> ressal;           // residual of the salinity system per cell
  // The salinity two back that the level shift gives each cell (three levels with a moving
  // bed: the salinity the step before held, with the salt of the water a bed moved; set at the
  // end of the salinity step, ncellstot).
  Array1<float> salback;
  // Three levels, a step that takes the share r < 1 of the memory of the last change
  // (hydro_def.tlshare): the salinity two back the last step left (salmem), which the step's
  // own sal2 mixes with sal1 as the flow's p2 mixes pmem with p1, and the salinity two back
  // the level shift gives (salcarry, with the water it carries on); carried says they hold.
  Array1<float> salmem, salcarry;
  bool carried = false;
  // The share of a cell's volume open to the water and its salt: the porosity of a rubble mound
  // in its cells, where the water fills the pores between the rocks, 1 elsewhere. Empty: 1
  // everywhere (a run without rubble mounds).
  Array1<float> pore_share;

  // Scratch of the step, sized by SAL_INIT:
  // 1 at each dry cell that holds water and takes water through an open boundary face in the
  // step (set by BOUND_SAL for the step's solve and closure), indexed by cell (0..ncells).
  std::vector<char> boundaryfed;
  // The residual's salt (m^3 ppt) a cell's closure could not put into its water without leaving
  // the salinities it held and received (ncells).
  Array1<double> saltbeyond;
  // Three levels: what each row's storage source holds beyond the first-order one,
  // A c2 h2 (S1 - S2)/dt, and what the limiter took of it, net of what it gave back (ncells).
  Array1<float> saltimecor, saltimecut;
  // The water each wet region's moving beds gave and its salinity, by region (0..regions, at
  // most ncells + 1).
  std::vector<double> regiongiven, regionsal;

  // Scatter set of measured salinities: (point, 1..4) = x, y (local frame after the set-up),
  // salinity, computational cell holding the point (-1 until found)
  int nscatsal = 0;
  Array2<float> scatsal;
};
inline SalDef sal_def;

}  // namespace zor
