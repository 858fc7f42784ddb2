// Hydraulic structures: tide gates, weirs, culverts and rubble mounds.
//
// Each kind is held as parallel arrays: per-structure arrays of length n and, for the kinds
// that span several cells, per-cell arrays of length N joined by a cumulative cell count. The
// cells of structure s are entries cum(s-1)+1 .. cum(s); cum(0) = 0 and cum(n) = N.
//
//   tgcellcum:  0     2           5
//   tgcell:       c1 c2 | c3 c4 c5        gate 1 owns cells 1..2, gate 2 cells 3..5
//
// Cell references hold full-grid cell ids after the cards are read and computational cell
// indices after STRUCT_CHECK. Direction codes: 1 north, 2 east, 3 south, 4 west. Elevations
// are in the datum of the bed elevation zb (m, positive up).
//
//        d side (direction tgdir)
//        +------+------+
//        |  nb  |  nb  |        a discharge-formula gate cell c is kept dry; water passes
//        +------+------+        from the neighbours on the upstream side to those on the
//        |  c   |  c   |        downstream side through the gate formula
//        +------+------+
//        |  nb  |  nb  |
//        +------+------+
//        o side (direction tgdiropp)
#pragma once

#include <string>

#include "base/array.h"
#include "solvers/solver_def.h"

namespace zor {

struct StructDef {
  // Counts of the four kinds
  int ntidegate = 0;
  int nweir = 0;
  int nculvert = 0;
  int nrubmound = 0;

  // Settings recorded from their cards; nothing reads them
  int iforchheimer = 0;                    // FORCHEIMER_COEFF_METHOD: 2 KADLEC, 3 WARD, 1 otherwise
  std::string rmdatafile, rmdatapath;      // RUBBLE_MOUND_DATASET
  std::string rockdiamfile, rockdiampath;  // ROCK_DIAMETER_DATASET
  std::string porosfile, porospath;        // STRUCTURE_POROSITY_DATASET

  // Tide gates (tide_gate_type)
  Array1<int> tgcellcum;    // cumulative cell count, 0..ntidegate
  Array1<int> tgcell;       // cell of the gate (per cell)
  Array1<float> tgcellfac;  // discharge or friction factor of the cell (per cell)
  Array1<int> tgdir;        // flow direction of positive discharge, 1-4
  Array1<int> tgdiropp;     // opposite of tgdir
  Array2<float> tgcoef;     // (gate, 1) coefficient in direction tgdir, (gate, 2) against it
  Array1<float> tgheight;   // height of the opening (m)
  Array1<float> tgsill;     // sill elevation (m)
  Array1<int> tgkind;       // 1 discharge-formula gate, 2 wetting gate
  Array1<int> tgopen;       // 1 open in the current step (per cell)
  Array1<float> tgq;        // discharge per unit face length, m^2/s, + in tgdir (per cell)
  Array1<float> tgdqdown;   // d tgq / d downstream level, m/s (per cell)
  Array1<float> tgdqup;     // d tgq / d upstream level, m/s (per cell)
  Array1<float> tgqmoved;   // discharge that moved the water in the last outer iteration (per cell)
  Array1<float> tgqtot;     // total discharge of the gate in the last step, m^3/s
  Array1<int> tgschmode;    // operation mode 1 periodic, 2 windows, 3 water level, 4 open
  Array1<int> tgschcum;     // cumulative count of schedule values, 0..ntidegate
  Array1<float> tgschval;   // schedule values of all gates (h)

  // Weirs (weir_type)
  Array1<int> wrcellcum;    // cumulative cell count, 0..nweir
  Array1<int> wrcell;       // cell of the weir (per cell)
  Array1<float> wrcellfac;  // discharge or friction factor of the cell (per cell)
  Array1<int> wrdir;        // flow direction of positive discharge, 1-4
  Array1<int> wrdiropp;     // opposite of wrdir
  Array1<int> wrcode;       // second integer of the weir entry (kept, no effect)
  Array2<float> wrcoef;     // (weir, 1) coefficient in direction wrdir, (weir, 2) against it
  Array1<float> wrcrest;    // crest elevation (m)
  Array1<int> wrkind;       // 1 discharge-formula weir, 2 wetting weir
  Array1<float> wrq;        // discharge per unit face length, m^2/s, + in wrdir (per cell)
  Array1<float> wrdqdown;   // d wrq / d downstream level, m/s (per cell)
  Array1<float> wrdqup;     // d wrq / d upstream level, m/s (per cell)
  Array1<float> wrqmoved;   // discharge that moved the water in the last outer iteration (per cell)
  Array1<float> wrqtot;     // total discharge of the weir in the last step, m^3/s

  // Culverts (culvert_type), one record per culvert; (k, 1) end 1 in the first cell, (k, 2)
  // end 2 in the second cell
  Array2<int> cvcell;       // first and second cell
  Array1<int> cvtype;       // 1 circular barrel, 2 box barrel
  Array1<int> cvflap;       // 1: flap gate, flow only from the first to the second cell
  Array1<float> cvradius;   // barrel radius (m)
  Array1<float> cvwidth;    // barrel width (m), twice the radius
  Array1<float> cvheight;   // barrel height (m)
  Array1<float> cvlength;   // barrel length (m)
  Array2<float> cvinvert;   // invert elevation at the two ends (m)
  Array2<float> cventry;    // entry head-loss coefficient at the two ends
  Array2<float> cvexit;     // exit head-loss coefficient at the two ends
  Array1<float> cvdarcy;    // Darcy friction factor of the full barrel
  Array1<float> cvmanning;  // Manning coefficient of the part-full barrel (s/m^(1/3))
  Array2<float> cvangle;    // outflow angle at the two ends (rad, anticlockwise from east)
  Array1<float> cvq;        // discharge, m^3/s, + from the first to the second cell
  Array1<float> cvdqdown;   // d cvq / d downstream level, m^2/s
  Array1<float> cvdqup;     // d cvq / d upstream level, m^2/s
  Array1<float> cvqmoved;   // discharge that moved the water in the last outer iteration, m^3/s
  Array1<float> cvvel;      // barrel velocity (m/s)

  // Rubble mounds (rubble_mound_type)
  Array1<int> rmcellcum;  // cumulative cell count, 0..nrubmound
  Array1<int> rmcell;     // cell of the mound (per cell)
  Array1<float> rmdiam;   // rock diameter (m)
  Array1<float> rmporos;  // porosity, fraction of the volume open to water
  Array1<int> rmmethod;   // Forchheimer coefficient method 1-4
  Array1<float> rma;      // linear Forchheimer coefficient (s/m)
  Array1<float> rmb;      // quadratic Forchheimer coefficient (s^2/m^2)
  Array1<int> rmmark;     // (ncellstot) 1 on the cells of the mound being assembled, else 0

  // Couplings of the pressure-correction rows between the cells on the two sides of a
  // discharge-formula gate or weir cell and between the two cells of a culvert (the pattern
  // built once for the grid, the values by STRUCT_COEF in every outer iteration).
  CellLinks pplinks;
  // Couplings of the salinity and concentration rows of the same pattern: the row of a cell the
  // water enters by a structure takes the salt or sediment of the cells the water leaves at
  // their solved values (the values by STRUCT_SALBND and STRUCT_SEDCOEF in each assembly).
  CellLinks translinks;

  // Which defining cards have been read (each may be given once)
  bool tgread = false, schread = false, wrread = false, cvread = false, rmread = false;
  // Line, file and text of the card that defines each kind, for messages: the TIDE_GATE,
  // WEIR and RUBBLE_MOUND cards, the CULVERT card or the CULVERT_BEGIN line of the block.
  std::string tgplace, wrplace, cvplace, rmplace;
};
inline StructDef struct_def;

// Opposite of a direction code 1-4 (north <-> south, east <-> west); 0 for any other code.
inline int dir_opposite(int dir) { return dir >= 1 && dir <= 4 ? (dir + 1) % 4 + 1 : 0; }

}  // namespace zor
