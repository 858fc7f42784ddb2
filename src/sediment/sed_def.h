// Sediment state shared with the run control: switches, size classes and the time levels that
// the level shift and the solver-failure dump read.
#pragma once

#include "base/array.h"

namespace zor {

// One bed-layer block of the cards.
struct bed_layer_type {
  float geostd = 0.0f;  // geometric standard deviation of the grain sizes
  int icomp = 0;        // composition input of the layer; 2 = D16_D50_D84
};

struct SedDef {
  bool sedtrans = false;   // sediment transport on (CALC_SEDIMENT_TRANSPORT)
  bool wavconst = false;   // constant waves given on sediment cards
  bool calcmorph = false;  // the bed is updated from the sediment balance
  bool singlesize = true;  // the bed is treated as one size class
  int nsed = 1;            // size classes
  int nlay = 1;            // bed layers
  int itlcorr = 0;         // total-load correction mode; > 0 keeps btk levels
  int isedmodel = 0;       // sediment transport model; 3 has no capacity concentration
  // Formulas and bed layers of the cards
  int ihidexp = 0;                // hiding and exposure formula, 1..5
  int icapac = 0;                 // transport capacity formula, 1..5
  float mixlaythk = 0.0f;         // mixing-layer thickness (m)
  float maxlaythk = 0.0f;         // maximum bed-layer thickness (m)
  Array1<bed_layer_type> bedlay;  // bed-layer blocks
  // Per cell (1..ncellstot)
  Array1<float> zb1;                    // bed elevation at the previous level (m)
  Array1<float> alphat;                 // adaptation coefficient
  Array1<float> dzb;                    // bed change (m)
  Array1<float> Ct, fracsus, qtx, qty;  // total load (kg/m^3), its suspended share, transport
  Array1<float> Ctstar;                 // total capacity concentration (kg/m^3)
  Array1<float> hardbot;                // hard-bottom elevation (m), -999 where there is none
  Array1<float> resCtkmax;  // largest residual of the concentration equations over the classes, per cell
  // Median and 90th-percentile grain diameter per cell (m)
  Array1<float> d50, d90;
  // Per cell and class (ncellstot, nsed)
  Array2<float> Ctk, Ctk1, Ctk2;  // concentration (kg/m^3) now, previous, two back
  Array2<float> btk, btk1, btk2;  // total-load correction factors
  Array2<float> Ctkstar, CtstarP, Sb, dzbk, varsigma;
  Array2<float> fracsusk;  // suspended share of each class's transport, 0..1
  Array2<float> pbk1;      // top-layer fractions at the previous level
  // Per cell, class and layer (ncellstot, nsed, nlay)
  Array3<float> pbk;  // fractions
  // Per cell and layer (ncellstot, nlay)
  Array2<float> db, db1;  // layer thickness now and before (m)
  // Per class
  Array1<float> wsfall;  // fall velocity (m/s)
  Array1<float> diam;    // characteristic diameter (m)
  // Per class bound (nsed + 1): bound diameters (m) and their natural logarithms
  Array1<float> diamlim, lndiamlim;
};
inline SedDef sed_def;

}  // namespace zor
