// Bottom and wall friction: the settings of the friction cards, the per-cell friction arrays
// and the coefficient tables of the wave-current mean-stress fits.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

struct FricDef {
  // Input of the bed roughness: 0 none given, 1 drag coefficient, 2 Manning's n (s/m^(1/3)),
  // 3 roughness height (m), 4 linear friction coefficient.
  int ifric = 0;
  bool fricconst = false;     // one constant for all cells (true) or a dataset (false)
  float fricval = 0.0f;       // the constant, in the units of ifric
  std::string fricfile;       // dataset file
  std::string fricpath;       // dataset path in that file
  std::string friccard;       // the card that gave the dataset and its line, for messages
  int iwavcur = 1;            // wave-current mean-stress model 1..7 (QUAD, DATA2, DATA13, HT91,
                              // F84, DSK88, GM79)
  float fwcoef = 0.65f;       // wave friction coefficient of the QUAD model
  bool bblstream = false;     // bottom boundary-layer streaming term
  bool wallfric = true;       // wall friction terms
  float wallfac = 1.0f;       // wall friction factor (multiplies the wall roughness length)
  int iwallfric = 1;          // 1 default, 2 after a wall Manning's n card (stored only)
  float wallman = 0.01f;      // wall Manning's n (stored only)
  bool bedslopefric = false;  // bed-slope friction factor

  // Per cell, extent ncellstot, allocated by FRIC_INIT.
  Array1<float> coefman;      // Manning's n (s/m^(1/3))
  Array1<float> cfrict;       // bottom drag coefficient
  Array1<float> zrough;       // bottom roughness length z0 (m)
  Array1<float> uelwc;        // velocity scale of the quadratic bottom stress (m/s)
  Array1<float> taub;         // mean bottom shear stress (Pa)
  Array1<float> ustar;        // bottom friction velocity (m/s)
  Array1<float> bfricimp;     // implicit bottom-friction coefficient (m^3/s)
  Array1<float> bedslopefac;  // bed-slope friction factor (only with bedslopefric)

  // Wave-current fit coefficients of the selected model (natural logarithms of fw and of the
  // current drag at log10(A/z0) or log10(h/z0) = 2..5).
  Array1<float> lnfwtab = Array1<float>(2, 5, 0.0f);
  Array1<float> lncdtab = Array1<float>(2, 5, 0.0f);
  Array1<float> wcmeancoef = Array1<float>(12);  // b(1..4), p(1..4), q(1..4)
  float wcmeanexp = 0.0f;                        // J
  Array1<float> wcmaxcoef = Array1<float>(12);   // a(1..4), m(1..4), n(1..4)
  float wcmaxexp = 0.0f;                         // I
};
inline FricDef fric_def;

}  // namespace zor
