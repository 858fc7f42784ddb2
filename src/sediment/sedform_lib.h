// Point formulas of sediment grains: the characteristic diameter of a size class, the settling
// velocity and the critical Shields parameter of one grain size. Pure functions of scalars in
// single precision; they keep no state and never report: an argument outside the physical
// range gives whatever the arithmetic gives.
//
// Units: diameters in m, kinematic viscosity in m^2/s, velocities in m/s. D* is the
// dimensionless grain size d ((s - 1) g / nu^2)^(1/3), s the relative density of the grains.
#pragma once

#include "base/array.h"

namespace zor {

// Characteristic diameter of each of n classes from the n + 1 ascending class bounds (m):
// diam(k) = sqrt(bounds(k) bounds(k + 1)), k = 1..n. diam holds at least n entries; nothing is
// written when n <= 0.
void SIZECLASS_DIAM(int n, const Array1<float>& bounds, Array1<float>& diam);

// Settling velocity (m/s) after Soulsby (1997), with hindered settling at the volume
// concentration c (0 for a single grain in clear water).
float FALLVEL_SOULSBY(float nu, float d, float dstar, float c);

// Settling velocity (m/s) after Wu and Wang (2006) of a grain of Corey shape factor sf.
float FALLVEL_WUWANG(float nu, float sf, float d, float dstar);

// Critical Shields parameter after Soulsby and Whitehouse (1997).
float CRITSHIELDS_SOULSBY(float dstar);

// Critical Shields parameter of the Shields curve in six power-law pieces; 0.052 from D* 150
// on and where D* is not a number.
float CRITSHIELDS_PIECEWISE(float dstar);

}  // namespace zor
