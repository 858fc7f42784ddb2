// Point formulas of the Lund-TEVO transport capacity.
#include "sediment/sedform_lundtevo.h"

#include <algorithm>
#include <cmath>

#include "sediment/sed_lib.h"
#include "util/gravity.h"
#include "util/math_const.h"

namespace zor {

namespace {

// Friction factors never exceed this.
constexpr float kMaxFriction = 0.3f;
// Thresholds of motion: a stress at or below this fraction of the critical stress moves nothing.
constexpr float kThresholdShare = 0.2f;
// Below this undertow velocity (m/s) there is no undertow.
constexpr float kStillUndertow = 1.0e-4f;

// Combined wave-current stress of a current stress tc and a wave stress tw at the angle phi:
//   tcw = (tw^2 + 2 tc tw |cos phi| + tc^2)^(1/2).
float combined(float tc, float tw, float abscos) {
  return std::sqrt(tw * tw + 2.0f * tc * tw * abscos + tc * tc);
}

// Depth-mean friction factor of a logarithmic profile over the roughness ks in depth h:
//   fc = 2 (kappa / (1 + ln(ks / (30 h))))^2, at most 0.3.
float current_friction(float ks, float h) {
  const float r = kKappa / (1.0f + std::log(ks / (30.0f * h)));
  return std::min(2.0f * r * r, kMaxFriction);
}

// Swart (1974) wave friction factor of a rough bed, excursion A over the roughness ks:
//   fw = exp(5.213 (A / ks)^-0.194 - 5.977) (here 5.2 and 5.98), A / ks at least 1, at most 0.3.
float wave_friction(float A, float ks) {
  return std::min(std::exp(5.2f * std::pow(std::max(A / ks, 1.0f), -0.194f) - 5.98f), kMaxFriction);
}

// sin^2 x
float sin2(float x) {
  const float s = std::sin(x);
  return s * s;
}

// Threshold factor of the excess stress, exp(-4.5 tcr / tcw).
float excess(float tcr, float tcw) { return std::exp(-4.5f * tcr / tcw); }

}  // namespace

// Ripples. Waves (van Rijn 1993, Principles of sediment transport), with the mobility number
// psi = Uw^2 / ((s - 1) g d50) and the orbital excursion A = Uw T / (2 pi):
//   psi <= 10:        eta = 0.22 A,                       lambda = 1.25 A
//   10 < psi < 250:   eta = 2.8e-13 (250 - psi)^5 A,      lambda = 1.4e-6 (250 - psi)^2.5 A
//   psi >= 250:       flat bed (sheet flow);
// the current (Soulsby 1997, Dynamics of marine sands): lambda = 1000 d50, eta = lambda / 7;
// each ripple field is rough as kr = 7.5 eta (eta / lambda).
// Mobile bed, the sheet-flow layer as a roughness: under waves ksw = exp(P(X)) A with
// X = ln(Uw / ((s - 1) g T)), under the current ksc = exp(Q(Y)) h with Y = ln(U^2 / ((s - 1) g h)),
// P and Q piecewise polynomials fitted over three ranges each. Grains: ks0 = 2 d50.
LundTevoRoughness lundtevo_roughness(bool ripples, float h, float U, float Uw, float T, float s1,
                                     float d50) {
  LundTevoRoughness r;
  const float A = Uw > 0.0f ? Uw * T / kTwoPi : 0.0f;
  if (ripples && A > 0.0f) {
    const float psi = Uw * Uw / (s1 * kGrav * d50);
    float eta = 0.0f, lam = 1.0f;
    if (psi <= 10.0f) {
      eta = 0.22f * A;
      lam = 1.25f * A;
    } else if (psi < 250.0f) {
      const float x = 250.0f - psi;
      eta = 2.8e-13f * std::pow(x, 5.0f) * A;
      lam = 1.4e-6f * std::pow(x, 2.5f) * A;
    }
    r.krw = 7.5f * eta * (eta / lam);
  }
  if (ripples && U > 0.0f) {
    const float lamc = 1000.0f * d50;
    const float etac = lamc / 7.0f;
    r.krc = 7.5f * etac * (etac / lamc);
  }
  if (Uw > 0.0f && T > 0.0f) {
    const float X = std::log(Uw / (s1 * kGrav * T));
    float P;
    if (X < -5.0f)
      P = (0.03004f * X + 1.62956f) * X + 0.58184f;
    else if (X < -3.0f)
      P = (0.1411f * X + 2.70983f) * X + 3.23319f;
    else
      P = ((2.43875f * X + 19.85308f) * X + 56.02861f) * X + 51.59618f;
    r.ksw = std::exp(P) * A;
  }
  if (U > 0.001f && h >= 0.001f) {
    const float Y = std::log(U * U / (s1 * kGrav * h));
    float Q;
    if (Y < -4.0f)
      Q = (0.0083f * Y + 1.269405f) * Y - 4.167248f;
    else if (Y < -1.0f)
      Q = (0.022333f * Y + 1.376399f) * Y - 3.95803f;
    else
      Q = ((0.028461f * Y + 0.086438f) * Y + 1.461098f) * Y - 3.907731f;
    r.ksc = std::exp(Q) * h;
  }
  r.ks0 = 2.0f * d50;
  return r;
}

// Stresses over the total roughness (ripples, mobile bed, grains) and, primed, over the mobile
// bed and the grains alone:
//   tc  = 0.5 rhow fc U^2,   twm = 0.25 rhow fw Uw^2,   twx = 0.5 rhow fw Uw^2,
//   tcwm, tcwx = combined(tc, twm), combined(tc, twx),
// with fc over krc + ks0 + ksc and fw over krw + ks0 + ksw; the same with fc' over ks0 + ksc
// and fw' over ks0 + ksw for tc', tcwm', tcwx'.
LundTevoShear lundtevo_shear(bool ripples, float h, float U, float Uw, float T, float phi,
                             float rhosed, float rhow, float d50) {
  const float s1 = rhosed / rhow - 1.0f;
  const LundTevoRoughness r = lundtevo_roughness(ripples, h, U, Uw, T, s1, d50);
  const float A = Uw > 0.0f ? Uw * T / kTwoPi : 0.0f;

  float fc = 0.0f, fcp = 0.0f;
  if (h > 0.0f) {
    fc = current_friction(r.krc + r.ks0 + r.ksc, h);
    fcp = current_friction(r.ks0 + r.ksc, h);
  }
  float fw = 0.0f, fwp = 0.0f;
  if (A > 0.0f) {
    fw = wave_friction(A, r.krw + r.ks0 + r.ksw);
    fwp = wave_friction(A, r.ks0 + r.ksw);
  }

  LundTevoShear s;
  const float abscos = std::fabs(std::cos(phi));
  const float U2 = U * U, Uw2 = Uw * Uw;
  s.fc = fc;
  s.fw = fw;
  s.tc = 0.5f * rhow * fc * U2;
  s.twm = 0.25f * rhow * fw * Uw2;
  s.twx = 0.5f * rhow * fw * Uw2;
  s.tcwm = combined(s.tc, s.twm, abscos);
  s.tcwx = combined(s.tc, s.twx, abscos);
  s.tcp = 0.5f * rhow * fcp * U2;
  s.tcwmp = combined(s.tcp, 0.25f * rhow * fwp * Uw2, abscos);
  s.tcwxp = combined(s.tcp, 0.5f * rhow * fwp * Uw2, abscos);
  const float w = U != 0.0f ? std::fabs(U) / (Uw + std::fabs(U)) : 0.0f;
  s.fcw = (1.0f - w) * fw + w * fc;
  return s;
}

// Camenen and Larson (2008), A general formula for noncohesive suspended sediment transport,
// J. Coastal Res. 24(3):
//   u*c = (fc U^2 / 2)^(1/2),  u*w = (fw Uw^2 / 2)^(1/2);
//   mixing factors of the fall velocity against the shear velocity,
//     sc = 0.4 + 3.5 sin^2(pi ws / (2 u*c))  (ws <= u*c),  1 + 2.9 sin^2(pi u*c / (2 ws))  (ws >
//     u*c), sw = 0.15 + 1.5 sin^2(pi ws / (2 u*w)) (ws <= u*w),  1 + 0.65 sin^2(pi u*w / (2 ws))
//     (ws > u*w),
//   both 0 without the motion; with current and waves both take the stress-weighted
//   sm = E sc + (1 - E) sw, E = tc / (tc + twx);
//   kc = kappa s / 6,  kw = kappa s / 9.42;
//   eps = h ((1e-6 Db + kc^3 tc u*c + kw^3 twx u*w) / rhow)^(1/3), at least 1e-6 m^2/s;
//   cR  = 0.0035 exp(-0.3 D*) theta_cw,m exp(-4.5 theta_cr / theta_cw,max)
//         (0 at theta_cw,max <= 0.2 theta_cr),
//   qs  = U cR (eps / ws) (1 - exp(-ws h / eps)),
// the depth integral of the exponential profile c(z) = cR exp(-ws z / eps) carried by U.
LundTevoSuspended lundtevo_suspended(float h, float U, float Uw, float rhosed, float rhow, float d,
                                     float ws, float dstar, const LundTevoShear& sh, float Db,
                                     float tcr) {
  LundTevoSuspended r;
  r.ustarc = std::sqrt(0.5f * sh.fc * U * U);
  r.ustarw = std::sqrt(0.5f * sh.fw * Uw * Uw);
  const float usc = r.ustarc, usw = r.ustarw;

  float sc = 0.0f, sw = 0.0f;
  if (usc > 0.0f)
    sc = ws <= usc ? 0.4f + 3.5f * sin2(kPi * ws / (2.0f * usc))
                   : 1.0f + 2.9f * sin2(kPi * usc / (2.0f * ws));
  if (usw > 0.0f)
    sw = ws <= usw ? 0.15f + 1.5f * sin2(kPi * ws / (2.0f * usw))
                   : 1.0f + 0.65f * sin2(kPi * usw / (2.0f * ws));
  if (sh.tc > 0.0f && sh.twx > 0.0f) {
    const float E = sh.tc / (sh.tc + sh.twx);
    sc = sw = E * sc + (1.0f - E) * sw;
  }
  const float kc = kKappa * sc / 6.0f;
  const float kw = kKappa * sw / 9.42f;
  const float dissip = 1.0e-6f * Db + kc * kc * kc * sh.tc * usc + kw * kw * kw * sh.twx * usw;
  r.eps = std::max(h * std::cbrt(dissip / rhow), 1.0e-6f);

  const float G = (rhosed - rhow) * kGrav * d;
  const float thcr = tcr / G, thm = sh.tcwm / G, thx = sh.tcwx / G;
  if (thx > kThresholdShare * thcr)
    r.cR = 0.0035f * std::exp(-0.3f * dstar) * thm * std::exp(-4.5f * thcr / thx);

  if (h > 0.0f && r.eps > 0.0f && ws > 0.0f)
    r.qs = U * r.cR * (r.eps / ws) * (1.0f - std::exp(-ws * h / r.eps));
  return r;
}

// Camenen and Larson (2005), A general formula for non-cohesive bed load sediment transport,
// Estuarine, Coastal and Shelf Science 63, in dimensional form:
//   qb = 12 (tc' / rhow)^(1/2) tcw,m' exp(-4.5 tcr / tcw,max') / ((rhosed - rhow) g),
// 0 at tcw,max' <= 0.2 tcr.
float lundtevo_bedload(float rhosed, float rhow, float tcp, float tcwmp, float tcwxp, float tcr) {
  if (!(tcwxp > kThresholdShare * tcr)) return 0.0f;
  return 12.0f * std::sqrt(tcp / rhow) * tcwmp * excess(tcr, tcwxp) / ((rhosed - rhow) * kGrav);
}

// Mass balance of the surf zone: what the waves carry onshore above the trough (the wave's own
// flux and the roller of the breaking share Qb) returns as the undertow below it. With
// Hrms = H / sqrt(2), the celerity C = L / T and the trough depth t = h - Hrms / 2:
//   Ur = (0.596448 Hrms^2 / C + 0.0896 C (0.78 h) Qb) / t.
// With e = exp(-t ws / eps) of the exponential concentration profile (cR, eps):
//   qsu = Ur cR (eps / ws) (1 - e)                                  below the trough, offshore,
//   qsc = (Ur t / Hrms) cR (eps / ws) e 2 sinh(min(Hrms ws / (2 eps), 10))
//                                                  the layer Hrms about the trough, onshore,
//   qbu = 12 (fc / 2)^(1/2) Ur tcw,m' exp(-4.5 tcr / tcw,max') / ((rhosed - rhow) g)
//                                                  the bed load of the undertow, offshore.
// The trough at or below tmin, or a period or length that is not positive, means no undertow
// (and no division by them).
LundTevoUndertow lundtevo_undertow(float h, float H, float T, float L, float Qb, float rhosed,
                                   float rhow, float ws, float fc, float tcr, float tcwmp,
                                   float tcwxp, float cR, float eps, float tmin) {
  LundTevoUndertow r;
  const float Hrms = H / kSqrt2;
  const float t = h - 0.5f * Hrms;
  if (!(t > tmin) || !(T > 0.0f) || !(L > 0.0f)) return r;
  const float C = L / T;
  const float Ur = (0.596448f * Hrms * Hrms / C + 0.0896f * C * (0.78f * h) * Qb) / t;
  if (!(Ur >= kStillUndertow)) return r;
  r.Ur = Ur;
  r.ur_trough = Ur * t / Hrms;
  const float e = std::exp(-t * ws / eps);
  const float column = cR * (eps / ws);
  r.qsu = Ur * column * (1.0f - e);
  r.qsc = r.ur_trough * column * e * 2.0f * std::sinh(std::min(0.5f * Hrms * ws / eps, 10.0f));
  r.qbu =
      12.0f * std::sqrt(0.5f * fc) * Ur * tcwmp / ((rhosed - rhow) * kGrav) * excess(tcr, tcwxp);
  return r;
}

// Fifth-degree fits of the asymmetry of near-breaking waves against the Ursell-type number:
// x = Ru / 10 below 290, x = Ru / 100 from 290 to 2000, the constant 0.21 beyond.
float wave_asymmetry_factor(float Ru) {
  if (Ru < 290.0f) {
    const float x = Ru / 10.0f;
    return ((((8.64946159e-8f * x - 7.93512754e-6f) * x + 2.84123846e-4f) * x - 5.05676353e-3f) *
                x +
            0.0468108356f) *
               x +
           0.0492113829f;
  }
  if (Ru < 2000.0f) {
    const float x = Ru / 100.0f;
    return ((((5.68851277e-8f * x - 3.67771486e-6f) * x + 9.04378467e-5f) * x - 9.95540526e-4f) *
                x +
            2.32235179e-3f) *
               x +
           0.244265631f;
  }
  return 0.21f;
}

// The bed load of the onshore stroke in excess of the offshore one, as the bed load above with
// the wave's shear velocity (fw / 2)^(1/2) 2 Uorb,rep reduced towards breaking:
//   Ru  = g Hrms T^2 / h^2,
//   qba = 6 (fw / 2)^(1/2) 2 Uorb,rep (1 - 0.4 Hrms / h) a(Ru) tcw,m' exp(-4.5 tcr / tcw,max')
//         / ((rhosed - rhow) g).
float SED_TRANSPORT_AUX(float h, float Hrms, float T, float uorbrep, float rhosed, float rhow,
                        float fw, float tcr, float tcwmp, float tcwxp) {
  const float Ru = kGrav * Hrms * T * T / (h * h);
  return 6.0f * std::sqrt(0.5f * fw) * 2.0f * uorbrep * (1.0f - 0.4f * Hrms / h) *
         wave_asymmetry_factor(Ru) * tcwmp / ((rhosed - rhow) * kGrav) * excess(tcr, tcwxp);
}

float breaking_taper(float h, float hnext) {
  const float x = std::min(1.0f, 0.5f * std::max(0.0f, h / std::max(hnext, 0.01f) - 1.0f));
  return 0.5f + 0.5f * std::cos(kPi * x);
}

}  // namespace zor
