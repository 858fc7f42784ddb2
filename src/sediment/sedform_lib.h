// Point formulas of sediment grains: the characteristic diameter of a size class, the settling
// velocity and the critical Shields parameter of one grain size, and the transport capacities
// of a current with or without waves. Pure functions of scalars in single precision; they keep
// no state and never report: an argument outside the physical range gives whatever the
// arithmetic gives.
//
// Units: diameters in m, kinematic viscosity in m^2/s, velocities in m/s, wave periods in s,
// stresses in Pa, densities in kg/m^3. D* is the dimensionless grain size
// d ((s - 1) g / nu^2)^(1/3), s the relative density of the grains; gred is the reduced gravity
// (s - 1) g (m/s^2). Loads are volumetric transport rates per unit width (m^2/s): qb bed load,
// qs suspended load. vs is the correction factor of the critical shear stress of the class
// (hiding and exposure, bed slope; 1 for none): it multiplies a critical stress, and its square
// root a critical velocity.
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

// ---- transport capacity ----

// Critical depth-averaged velocity of a current over a bed of median d50 and 90th percentile
// d90 (van Rijn): 0.19 d50^0.1 log10(4 h / d90) below d50 = 0.5 mm, 8.5 d50^0.6 log10(4 h / d90)
// from 0.5 mm on.
float ucrit_current_vanrijn(float h, float d50, float d90);
// Critical near-bed orbital velocity of waves of period T (van Rijn):
// 0.24 gred^0.66 d50^0.33 T^0.33 below 0.5 mm, 0.95 gred^0.57 d50^0.43 T^0.14 from 0.5 mm on.
float ucrit_waves_vanrijn(float gred, float T, float d50);

// Soulsby-van Rijn loads of a current U over depth h with waves of rms orbital velocity urms,
// cd the drag coefficient of the current. Zero below the critical velocity.
void SEDCAPAC_SOULSBY_WC(float gred, float h, float U, float cd, float urms, float d50, float d90,
                         float dstar, float vs, float& qb, float& qs);
// The same for a current alone.
void SEDCAPAC_SOULSBY_C(float gred, float h, float U, float d50, float d90, float dstar, float vs,
                        float& qb, float& qs);
// Drag coefficient of the current in the Soulsby-van Rijn formula over a bed of roughness length
// z0 = 0.006 m: cd = (0.4 / max(ln(h / z0) - 1, 1))^2, 0.16 from a depth of e^2 z0 = 0.044 m
// down.
float cdrag_soulsby_vanrijn(float h);

// van Rijn (2007) loads of a current U over depth h with waves of near-bed orbital velocity uw
// and period T. Zero below the critical velocity.
void SEDCAPAC_VANRIJN_WC(float gred, float h, float U, float uw, float T, float d50, float d90,
                         float dstar, float vs, float& qb, float& qs);
// The same for a current alone (uw = 0).
void SEDCAPAC_VANRIJN_C(float gred, float h, float U, float d50, float d90, float dstar, float vs,
                        float& qb, float& qs);

// Wave friction factor of a rough bed after Nielsen (1992) for the orbital excursion A (m) over
// the roughness ks (m): fw = exp(5.5 max(A / ks, 1)^-0.2 - 6.3), at most exp(-0.8) = 0.4493.
float wave_fricfac_nielsen(float A, float ks);
// Wave-current bed shear stress (Pa) on grains of diameter d: the current stress tauc plus the
// wave stress at the angle phi (rad) between waves and current, as vectors; the wave stress
// 0.5 rhow fw uw^2 with Nielsen's fw over the grain roughness 2.5 d.
float BEDSHEAR_WAVECUR(float rhow, float d, float tauc, float phi, float uw, float T);

// Watanabe load (m^2/s) of the velocity U and the bed shear stress tau:
// max(0, tau - taucr vs) watcoef U, with watcoef = A / (rhow g) of the Watanabe coefficient A.
float WATANABE_LOAD(float watcoef, float U, float tau, float taucr, float vs);

// ---- Wu's fractional transport ----

// Critical shear stress (Pa) of grains of diameter d after Wu: the Shields number 0.03,
// 0.03 g (rhosed - rhow) d vs with g = 9.81.
float wu_critical_stress(float rhosed, float rhow, float d, float vs);
// Share (n' / n)^1.5 of the bed shear stress that acts on the grains, with the grain Manning
// coefficient n' = d50^(1/6) / 20 over the bed's Manning coefficient n (s/m^(1/3)).
float wu_grain_ratio(float d50, float n);

// Wu's loads of class d (fall velocity ws, critical stress tauck) under a current U with the
// bed shear stress taub, of which the share ratio (wu_grain_ratio) acts on the grains.
void SEDCAPAC_WU_C(float gred, float U, float taub, float ratio, float tauck, float d, float ws,
                   float& qb, float& qs);

// The stresses of one cell under waves and current that Wu's loads of every class share: the
// grain stresses and directions of the onshore and offshore half cycles, and the total
// current, wave and combined stresses (Pa).
struct WuWaveCurrent {
  float ton = 0.5f;        // share Ton / T of the onshore half cycle
  float toff = 0.5f;       // share Toff / T of the offshore half cycle
  float tauon = 0.0f;      // grain shear stress of the onshore half
  float tauoff = 0.0f;     // grain shear stress of the offshore half
  float cos_onoff = 1.0f;  // cosine of the angle between the two halves' flows
  float tauc = 0.0f;       // current stress over the bed's Manning roughness
  float tauw = 0.0f;       // wave stress over grains and ripples
  float taucw = 0.0f;      // combined stress, waves at the angle phi to the current
};
// Stresses of a current U over depth h under waves of representative near-bed orbital velocity
// uw and period T at the angle phi (rad) to the current, on a bed of Manning coefficient n,
// median d50 and 90th percentile d90.
WuWaveCurrent wu_wave_current(float rhow, float h, float U, float phi, float uw, float T, float n,
                              float d50, float d90);
// Wu's loads of class d (fall velocity ws, critical stress tauck) under the waves and current of
// one cell: the bed loads of the two half cycles added as vectors, the suspended load on the
// combined stress, carried by the current U.
void SEDCAPAC_WU_WC(const WuWaveCurrent& wc, float gred, float U, float tauck, float d, float ws,
                    float& qb, float& qs);

}  // namespace zor
