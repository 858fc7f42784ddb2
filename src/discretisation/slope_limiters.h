// Slope limiters of cell gradients.
//
// A limiter scales a cell gradient down where extrapolating it from the cell centre to the
// faces would create a new extremum. Three routines (the ratio limiter along the grid axes,
// max-min limiting and limited central differences) take one of six limiter functions:
//   code 0 NONE, 1 MINMOD, 2 VAN_LEER, 3 VAN_ALBADA, 4 MUSCL   (LIMITSLOPE, ratio functions)
//        5 BJ, 6 BJV                                           (BJLIM, CLIP / SMOOTH)
//        7 LCD, 8 LCDV                                         (LCDLIM, CLIP / SMOOTH)
#pragma once

#include "base/array.h"

namespace zor {

// Limiter function: the factor for a ratio of slopes r (ratio functions) or for the ratio y
// of the allowed to the extrapolated increment (CLIP, SMOOTH). Every function returns 0 for
// a non-finite argument.
using SlopeFunction = float (*)(float r);

float SLOPEFN_MINMOD(float r);
float SLOPEFN_VAN_LEER(float r);
float SLOPEFN_VAN_ALBADA(float r);
float SLOPEFN_MUSCL(float r);
float SLOPEFN_CLIP(float y);
float SLOPEFN_SMOOTH(float y);

// The limiter routines scale the derivatives of the active cells in place.
void LIMITSLOPE(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix,
                Array1<float>& dphiy);
void BJLIM(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy);
void LCDLIM(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy);
// Applies limiter code ilim (1-8; any other code does nothing).
void SLOPELIM(const Array1<float>& phi, int ilim, Array1<float>& dphix, Array1<float>& dphiy);

// Two-field forms: each component is limited with its own values and derivatives.
void LIMITSLOPEVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v,
                   Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy);
void BJLIMVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
              Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy);
void LCDLIMVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
               Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy);
// Applies vector limiter code ilim (1-6; codes 7, 8 and any other leave the derivatives).
void SLOPELIMVEC(const Array1<float>& u, const Array1<float>& v, int ilim, Array1<float>& dux,
                 Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy);

}  // namespace zor
