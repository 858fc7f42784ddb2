// Sediment state shared with the run control: switches, size classes and the time levels that
// the level shift and the solver-failure dump read.
#pragma once

#include "base/array.h"

namespace zor {

struct SedDef {
  bool sedtrans = false;   // sediment transport on (CALC_SEDIMENT_TRANSPORT)
  bool wavconst = false;   // constant waves given on sediment cards
  bool calcmorph = false;  // the bed is updated from the sediment balance
  bool singlesize = true;  // the bed is treated as one size class
  int nsed = 1;            // size classes
  int nlay = 1;            // bed layers
  int itlcorr = 0;         // total-load correction mode; > 0 keeps btk levels
  // Per cell (1..ncellstot)
  Array1<float> zb1;     // bed elevation at the previous level (m)
  Array1<float> alphat;  // adaptation coefficient
  Array1<float> dzb;     // bed change (m)
  Array1<float> Ct, fracsus, qtx, qty;  // total load (kg/m^3), its suspended share, transport
  // Per cell and class (ncellstot, nsed)
  Array2<float> Ctk, Ctk1, Ctk2;  // concentration (kg/m^3) now, previous, two back
  Array2<float> btk, btk1, btk2;  // total-load correction factors
  Array2<float> Ctkstar, CtstarP, Sb, dzbk, varsigma;
  Array2<float> pbk1;  // top-layer fractions at the previous level
  // Per cell, class and layer (ncellstot, nsed, nlay)
  Array3<float> pbk;  // fractions
  // Per cell and layer (ncellstot, nlay)
  Array2<float> db, db1;  // layer thickness now and before (m)
  // Per class
  Array1<float> wsfall;  // fall velocity (m/s)
};
inline SedDef sed_def;

}  // namespace zor
