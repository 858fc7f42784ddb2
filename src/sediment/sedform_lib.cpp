// Point formulas of sediment grains.
#include "sediment/sedform_lib.h"

#include <algorithm>
#include <cmath>

#include "util/gravity.h"
#include "util/math_const.h"
#include "util/num_lib.h"

namespace zor {

namespace {

// Median grain size from which the coarse-sand branches of the critical velocities apply (m).
constexpr float kCoarseSand = 0.0005f;

// Shared end of the velocity formulas: below the critical velocity ucr the effective velocity
// ue moves no grain and both loads are 0; above it they follow from the mobility
// M = (ue - ucr) / sqrt(gred d50).
struct Mobility {
  bool moving;
  float m;
};
Mobility mobility(float gred, float ue, float ucr, float d50) {
  if (ucr >= ue) return {false, 0.0f};
  return {true, (ue - ucr) / std::sqrt(gred * d50)};
}

// Soulsby (1997), Dynamics of marine sands, the Soulsby-van Rijn total load (flat bed):
//   Ueff = (U^2 + (0.018 / CD) Urms^2)^(1/2),  Ucr = sqrt(vs) Ucr,c,
//   X    = ((Ueff - Ucr) / ((s - 1) g d50)^(1/2))^2.4,
//   qb   = 0.005 U X h (d50 / h)^1.2,
//   qs   = 0.012 U X d50 D*^-0.6.
// The waves only stir (through Ueff); the current U carries.
void soulsby_loads(float gred, float h, float U, float ueff, float d50, float d90, float dstar,
                   float vs, float& qb, float& qs) {
  const float ucr = std::sqrt(vs) * ucrit_current_vanrijn(h, d50, d90);
  const Mobility mob = mobility(gred, ueff, ucr, d50);
  if (!mob.moving) {
    qb = qs = 0.0f;
    return;
  }
  const float X = std::pow(mob.m, 2.4f);
  qb = 0.005f * U * X * h * std::pow(d50 / h, 1.2f);
  qs = 0.012f * U * X * d50 * std::pow(dstar, -0.6f);
}

// van Rijn's loads of a current U at the effective velocity ue above the critical ucr:
//   Me = (ue - ucr) / ((s - 1) g d50)^(1/2),
//   qb = 0.015 U h (d50 / h)^1.2 Me^1.5,
//   qs = 0.012 U d50 Me^2.4 D*^-0.6.
void vanrijn_loads(float gred, float h, float U, float ue, float ucr, float d50, float dstar,
                   float& qb, float& qs) {
  const Mobility mob = mobility(gred, ue, ucr, d50);
  if (!mob.moving) {
    qb = qs = 0.0f;
    return;
  }
  qb = 0.015f * U * h * std::pow(d50 / h, 1.2f) * std::pow(mob.m, 1.5f);
  qs = 0.012f * U * d50 * std::pow(mob.m, 2.4f) * std::pow(dstar, -0.6f);
}

}  // namespace

// A class between the bounds b_k and b_k+1 is represented by their geometric mean, the centre
// of the class on the logarithmic (phi) scale of grain size:
//   d_k = sqrt(b_k b_k+1).
void SIZECLASS_DIAM(int n, const Array1<float>& bounds, Array1<float>& diam) {
  for (int k = 1; k <= n; ++k) diam(k) = std::sqrt(bounds(k) * bounds(k + 1));
}

// Soulsby (1997), Dynamics of marine sands, settling of natural sand grains, with the
// hindered-settling factor (1 - C)^4.7 of a suspension of volume concentration C:
//   ws = (nu / d) [ (10.36^2 + 1.049 (1 - C)^4.7 D*^3)^(1/2) - 10.36 ].
// Stokes settling for fine grains (ws -> (s - 1) g d^2 / (19.7 nu)), a constant drag for coarse
// ones (ws -> 1.02 sqrt((s - 1) g d)). At C = 1 the root is 10.36 and the grains stand still.
float FALLVEL_SOULSBY(float nu, float d, float dstar, float c) {
  constexpr float kA = 10.36f;
  constexpr float kA2 = 107.3296f;  // 10.36^2
  const float hindered = std::pow(1.0f - c, 4.7f);
  const float dstar3 = dstar * dstar * dstar;
  return (nu / d) * (std::sqrt(kA2 + 1.049f * hindered * dstar3) - kA);
}

// Wu and Wang (2006), Formulas for sediment porosity and settling velocity, J. Hydraul. Eng.
// 132(8), a drag law of natural grains of Corey shape factor Sf:
//   M = 53.5 exp(-0.65 Sf),  N = 5.65 exp(-2.5 Sf),  n = 0.7 + 0.9 Sf,
//   ws = (M nu / (N d)) [ (1/4 + (4 N / (3 M^2) D*^3)^(1/n))^(1/2) - 1/2 ]^n.
// Flatter grains (smaller Sf) settle more slowly.
float FALLVEL_WUWANG(float nu, float sf, float d, float dstar) {
  const float m = 53.5f * std::exp(-0.65f * sf);
  const float nn = 5.65f * std::exp(-2.5f * sf);
  const float n = 0.7f + 0.9f * sf;
  const float x = (1.333333f * nn / (m * m)) * (dstar * dstar * dstar);
  return (m * nu / (nn * d)) * std::pow(std::sqrt(0.25f + std::pow(x, 1.0f / n)) - 0.5f, n);
}

// Soulsby and Whitehouse (1997), Threshold of sediment motion in coastal environments, Proc.
// Pacific Coasts and Ports '97, a fit of the Shields curve over the whole range of grain sizes:
//   theta_cr = 0.30 / (1 + 1.2 D*) + 0.055 [1 - exp(-0.020 D*)],
// 0.30 for the finest grains, 0.055 for gravel.
float CRITSHIELDS_SOULSBY(float dstar) {
  return 0.3f / (1.0f + 1.2f * dstar) + 0.055f * (1.0f - std::exp(-0.02f * dstar));
}

// The Shields curve in power-law pieces (as fitted by Wu and Wang 1999, Movable bed
// roughness in alluvial rivers, J. Hydraul. Eng. 125(12)); each range is closed below:
//   theta_cr = 0.126  D*^-0.44   D* < 1.5
//              0.131  D*^-0.55   1.5 <= D* < 10
//              0.0685 D*^-0.27   10  <= D* < 20
//              0.0173 D*^0.19    20  <= D* < 40
//              0.0115 D*^0.30    40  <= D* < 150
//              0.052             D* >= 150.
// The pieces meet within 0.6 % at each break. A D* that is not a number fails every range
// test and takes the coarse-grain value.
float CRITSHIELDS_PIECEWISE(float dstar) {
  const double ds = dstar;
  if (ds < 1.5) return 0.126f * std::pow(dstar, -0.44f);
  if (ds < 10.0) return 0.131f * std::pow(dstar, -0.55f);
  if (ds < 20.0) return 0.0685f * std::pow(dstar, -0.27f);
  if (ds < 40.0) return 0.0173f * std::pow(dstar, 0.19f);
  if (ds < 150.0) return 0.0115f * std::pow(dstar, 0.30f);
  return 0.052f;
}

// ---- transport capacity ----

// van Rijn (2007), Unified view of sediment transport by currents and waves. I: Initiation of
// motion, J. Hydraul. Eng. 133(6); critical depth-averaged velocity of a current, from the
// Shields curve and a logarithmic profile over the roughness 3 d90 (d50 in m):
//   Ucr,c = 0.19 d50^0.1 log10(4 h / d90)    0.1 mm <= d50 < 0.5 mm
//   Ucr,c = 8.5  d50^0.6 log10(4 h / d90)    0.5 mm <= d50 <= 2 mm.
// Used outside those ranges as they stand.
float ucrit_current_vanrijn(float h, float d50, float d90) {
  const float lg = std::log10(4.0f * h / d90);
  if (d50 < kCoarseSand) return 0.19f * std::pow(d50, 0.1f) * lg;
  return 8.5f * std::pow(d50, 0.6f) * lg;
}

// The same paper, critical peak orbital velocity of waves of period T:
//   Ucr,w = 0.24 ((s - 1) g)^0.66 d50^0.33 T^0.33    d50 < 0.5 mm
//   Ucr,w = 0.95 ((s - 1) g)^0.57 d50^0.43 T^0.14    d50 >= 0.5 mm.
float ucrit_waves_vanrijn(float gred, float T, float d50) {
  if (d50 < kCoarseSand)
    return 0.24f * std::pow(gred, 0.66f) * std::pow(d50, 0.33f) * std::pow(T, 0.33f);
  return 0.95f * std::pow(gred, 0.57f) * std::pow(d50, 0.43f) * std::pow(T, 0.14f);
}

void SEDCAPAC_SOULSBY_WC(float gred, float h, float U, float cd, float urms, float d50, float d90,
                         float dstar, float vs, float& qb, float& qs) {
  const float ueff = std::sqrt(U * U + (0.018f / cd) * urms * urms);
  soulsby_loads(gred, h, U, ueff, d50, d90, dstar, vs, qb, qs);
}

void SEDCAPAC_SOULSBY_C(float gred, float h, float U, float d50, float d90, float dstar, float vs,
                        float& qb, float& qs) {
  soulsby_loads(gred, h, U, U, d50, d90, dstar, vs, qb, qs);
}

// Soulsby (1997), Dynamics of marine sands, the drag coefficient of the current in the
// Soulsby-van Rijn total load: a logarithmic profile over the depth h with the bed roughness
// length of the formula, z0 = 0.006 m,
//   CD = (kappa / (ln(h / z0) - 1))^2,  kappa = 0.4.
// The profile has no meaning in water only a few z0 deep (ln(h / z0) - 1 reaches 0 at
// h = e z0 = 0.016 m): the denominator is held at 1 or more, so that CD grows to kappa^2 = 0.16
// at h = e^2 z0 = 0.044 m and keeps that value in shallower water.
float cdrag_soulsby_vanrijn(float h) {
  constexpr float kZ0 = 0.006f;
  const float r = 0.4f / std::max(std::log(h / kZ0) - 1.0f, 1.0f);
  return r * r;
}

// van Rijn (2007), Unified view of sediment transport by currents and waves. I and II,
// J. Hydraul. Eng. 133(6), the simplified bed-load and suspended-load formulas, with the
// critical velocity blended between current and waves by their shares of the velocity:
//   beta = U / (U + Uw),  Ucr = sqrt(vs) (beta Ucr,c + (1 - beta) Ucr,w),
//   Ue   = U + 0.4 Uw  (irregular waves),
// and the loads of vanrijn_loads above. The 1e-20 keeps still water without waves finite
// (beta = 0).
void SEDCAPAC_VANRIJN_WC(float gred, float h, float U, float uw, float T, float d50, float d90,
                         float dstar, float vs, float& qb, float& qs) {
  const float beta = U / (U + uw + 1.0e-20f);
  const float ucr = std::sqrt(vs) * (beta * ucrit_current_vanrijn(h, d50, d90) +
                                     (1.0f - beta) * ucrit_waves_vanrijn(gred, T, d50));
  vanrijn_loads(gred, h, U, U + 0.4f * uw, ucr, d50, dstar, qb, qs);
}

// The current alone: Ucr = sqrt(vs) Ucr,c, Ue = U.
void SEDCAPAC_VANRIJN_C(float gred, float h, float U, float d50, float d90, float dstar, float vs,
                        float& qb, float& qs) {
  const float ucr = std::sqrt(vs) * ucrit_current_vanrijn(h, d50, d90);
  vanrijn_loads(gred, h, U, U, ucr, d50, dstar, qb, qs);
}

// Nielsen (1992), Coastal bottom boundary layers and sediment transport, the rough-turbulent
// wave friction factor:
//   fw = exp(5.5 (ks / A)^0.2 - 6.3),
// held at its value for A = ks (exp(-0.8)) when the excursion is shorter than the roughness.
float wave_fricfac_nielsen(float A, float ks) {
  return std::exp(5.5f * std::pow(std::max(A / ks, 1.0f), -0.2f) - 6.3f);
}

// Combined bed shear stress of a current and waves:
//   A = Uw T / (2 pi),  ks = 2.5 d (Nikuradse grain roughness),
//   tauw = 0.5 rho fw(A, ks) Uw^2,
//   taucw = |tauc + tauw (cos phi, sin phi)| = ((tauc + tauw cos phi)^2 + (tauw sin phi)^2)^(1/2),
// tauc + tauw for waves along the current, (tauc^2 + tauw^2)^(1/2) across it.
float BEDSHEAR_WAVECUR(float rhow, float d, float tauc, float phi, float uw, float T) {
  const float A = uw * T / kTwoPi;
  const float ks = 2.5f * d;
  const float tauw = 0.5f * rhow * wave_fricfac_nielsen(A, ks) * uw * uw;
  const float along = tauc + tauw * std::cos(phi);
  const float across = tauw * std::sin(phi);
  return std::sqrt(along * along + across * across);
}

// Watanabe (1987), 3-dimensional numerical model of beach evolution, Proc. Coastal
// Sediments '87, total load driven by the excess bed shear stress:
//   q = A (tau - vs taucr) U / (rho g),  0 below the threshold.
float WATANABE_LOAD(float watcoef, float U, float tau, float taucr, float vs) {
  return std::max(0.0f, tau - taucr * vs) * watcoef * U;
}

// ---- Wu's fractional transport ----
//
// Wu, Wang and Jia (2000), Nonuniform sediment transport in alluvial rivers, J. Hydraul.
// Res. 38(6), for a current, and Wu and Lin (2014), Nonuniform sediment transport under
// non-breaking waves and currents, Coastal Eng. 90, for waves and current. Loads of one class
// per unit width, in m^2/s, before the class's share of the bed is applied:
//   qb = 0.0053 Sk (tau' / tauck - 1)^2.2,  qs = 2.62e-5 Sk ((tau / tauck - 1) U / ws)^1.74,
//   Sk = ((s - 1) g d^3)^(1/2),
// with tau' the grain part of the bed shear stress tau, and each excess stress taken as 0
// below the critical stress tauck of the class.

namespace {

// tau / tauck - 1, or 0 below the critical stress.
float wu_excess(float tau, float tauck) { return std::max(tau / tauck - 1.0f, 0.0f); }

// Transport scale Sk = ((s - 1) g d^3)^(1/2) (m^2/s).
float wu_scale(float gred, float d) { return std::sqrt(gred * d * d * d); }

// Length of a + b for vectors of lengths a and b at an angle whose cosine is c:
// (a^2 + b^2 + 2 a b c)^(1/2). Rounding can leave the square a hair below 0 where the two
// nearly cancel; it is then 0, not the root of a negative number.
float wu_vector_sum(float a, float b, float c) {
  return std::sqrt(std::max(a * a + b * b + 2.0f * a * b * c, 0.0f));
}

}  // namespace

// tauck = theta_c g (rhos - rhow) d vs with theta_c = 0.03: 0.03 x 9.81 = 0.2943.
float wu_critical_stress(float rhosed, float rhow, float d, float vs) {
  return 0.2943f * (rhosed - rhow) * d * vs;
}

// Grain roughness after Strickler, n' = d50^(1/6) / 20, against the bed's Manning n: the share
// of the bed shear stress that moves the grains, (n' / n)^(3/2).
float wu_grain_ratio(float d50, float n) {
  const float nprime = std::pow(d50, 1.0f / 6.0f) / 20.0f;
  return std::pow(nprime / n, 1.5f);
}

// Current only: tau' = (n' / n)^1.5 taub in the bed load, taub itself in the suspended load.
void SEDCAPAC_WU_C(float gred, float U, float taub, float ratio, float tauck, float d, float ws,
                   float& qb, float& qs) {
  const float sk = wu_scale(gred, d);
  qb = 0.0053f * sk * std::pow(wu_excess(ratio * taub, tauck), 2.2f);
  qs = 2.62e-5f * sk * std::pow(wu_excess(taub, tauck) * U / ws, 1.74f);
}

// Waves and current, per cell (Uw near-bed orbital velocity, T period, phi wave angle to the
// current):
//   orbital excursion  A = max(Uw T / (2 pi), 1e-6 m);
//   ripples            L = A / (1 + 0.00187 (A/d50) (1 - exp(-(2e-4 A/d50)^1.5))),
//                      eta = 0.15 L (1 - exp(-(5000 d50/A)^3.5))   (Soulsby and Whitehouse);
//   half cycles        Ton = Toff = T/2, a = pi Ton/T, b = pi Toff/T,
//                      Uon^2 = Uw^2/2 |1 + sin(2a)/(12a)|, Uoff^2 likewise with b;
//   combined flows     Von = |U + Uon e_w|, Voff = |U - Uoff e_w| (e_w along the waves), at
//                      the angles thon, thoff to the current on either side of it;
//   grain friction     wc = U^2 / (U^2 + Uw^2/2),
//                      fcw = ((1 - wc) 0.237 (A / (1.5 d90))^-0.52
//                             + wc 2 g n^2 h^(-1/3) (n'/n)^1.5) / 2,
//                      tauon = rhow fcw Von^2, tauoff = rhow fcw Voff^2;
//   total stresses     tauc = rhow g (n U)^2 h^(-1/3),
//                      tauw = 0.05925 rhow Uw^2 (A / (1.5 d90 + 12 eta^2 / L))^-0.52,
//                      taucw = |tauc + tauw e_w| = (tauc^2 + tauw^2 + 2 tauc tauw cos phi)^(1/2).
// The 1e-13 keep still water without waves finite.
WuWaveCurrent wu_wave_current(float rhow, float h, float U, float phi, float uw, float T, float n,
                              float d50, float d90) {
  WuWaveCurrent w;
  const float A = std::max(0.5f * uw * T / kPi, 1.0e-6f);
  const float ad = A / d50;
  const float L = A / (1.0f + 0.00187f * ad * (1.0f - std::exp(-std::pow(2.0e-4f * ad, 1.5f))));
  const float eta = 0.15f * L * (1.0f - std::exp(-std::pow(5000.0f * d50 / A, 3.5f)));

  w.ton = 0.5f;
  w.toff = 1.0f - w.ton;
  const float a = kPi * w.ton, b = kPi * w.toff;
  const float uw2 = uw * uw;
  const float uon = std::sqrt(0.5f * uw2 * std::fabs(1.0f + std::sin(2.0f * a) / (12.0f * a)));
  const float uoff = std::sqrt(0.5f * uw2 * std::fabs(1.0f + std::sin(2.0f * b) / (12.0f * b)));

  const float c_on = std::cos(phi), c_off = std::cos(kPi - phi);
  const float von = wu_vector_sum(U, uon, c_on);
  const float voff = wu_vector_sum(U, uoff, c_off);
  const float thon = std::acos(std::clamp((U + uon * c_on) / (von + 1.0e-13f), -1.0f, 1.0f));
  const float thoff = std::acos(std::clamp((U + uoff * c_off) / (voff + 1.0e-13f), -1.0f, 1.0f));
  w.cos_onoff = std::cos(thon + thoff);

  const float U2 = U * U;
  const float wc = U2 / (U2 + 0.5f * uw2 + 1.0e-13f);
  const float hm13 = std::pow(h, -kOneThirdF);
  const float fcw = 0.5f * ((1.0f - wc) * 0.237f * std::pow(A / (1.5f * d90), -0.52f) +
                            wc * 2.0f * kGrav * n * n * hm13 * wu_grain_ratio(d50, n));
  w.tauon = rhow * fcw * von * von;
  w.tauoff = rhow * fcw * voff * voff;

  const float nU = n * U;
  w.tauc = rhow * kGrav * nU * nU * hm13;
  w.tauw = 0.05925f * rhow * uw2 * std::pow(A / (1.5f * d90 + 12.0f * eta * eta / L), -0.52f);
  w.taucw = wu_vector_sum(w.tauc, w.tauw, c_on);
  return w;
}

// Per class: the half cycles' bed loads
//   qon = 0.0053 (Ton/T) (tauon/tauck - 1)^2.2,  qoff = 0.0053 (Toff/T) (tauoff/tauck - 1)^2.2
// added as vectors at the angle thon + thoff between them, qb = Sk |qon + qoff|; the suspended
// load on the combined stress, carried by the current. Waves on still water give two equal
// bed loads in opposite directions (thon + thoff = pi), which cancel.
void SEDCAPAC_WU_WC(const WuWaveCurrent& wc, float gred, float U, float tauck, float d, float ws,
                    float& qb, float& qs) {
  const float sk = wu_scale(gred, d);
  const float qon = 0.0053f * wc.ton * std::pow(wu_excess(wc.tauon, tauck), 2.2f);
  const float qoff = 0.0053f * wc.toff * std::pow(wu_excess(wc.tauoff, tauck), 2.2f);
  qb = sk * wu_vector_sum(qon, qoff, wc.cos_onoff);
  qs = 2.62e-5f * sk * std::pow(wu_excess(wc.taucw, tauck) * U / ws, 1.74f);
}

}  // namespace zor
