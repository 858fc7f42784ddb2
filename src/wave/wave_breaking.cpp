// Per-cell breaking routines of the row assembly (the breaker-height laws with Rayleigh
// fractions, and the depth-limited Thornton-Guza law) and the radiation-stress sums of a row of
// the march. Gravity is 9.806 m/s^2 here throughout.
#include <algorithm>
#include <cmath>

#include "util/gravity.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Share of Rayleigh-distributed heights above x times the breaker scale:
// Q(x) = (1 + (pi/4) x^2) exp(-(pi/4) x^2); 0 when x^2 exceeds 25 (or is not a number, as for a
// cell without waves).
float rayleigh_exceed_brk(float x) {
  const float x2 = x * x;
  if (!(x2 <= 25.0f)) return 0.0f;
  const float a = 0.25f * kPi * x2;
  return (1.0f + a) * std::exp(-a);
}

// Rate at which the waves of height H (phase speed c) break over the step dx while the
// breaker height goes from Hb - dHb to Hb + dHb: the share of waves that newly exceed the
// limit, against those still below it at the end of the step, per travel time of the step.
// A step whose end limit no wave stays below gives no rate (it would be infinite).
float breaking_rate_brk(float Hb, float dHb, float H, float c, float dx) {
  const float qlo = rayleigh_exceed_brk(1.6f * (Hb - dHb) / H);
  const float qhi = rayleigh_exceed_brk(1.6f * (Hb + dHb) / H);
  const float below = 1.0f - qhi;
  if (!(below > 0.0f)) return 0.0f;
  return (qlo - qhi) / below * c / dx;
}

}  // namespace

// Breaking of option 0: breaker height from the deep-water wavelength and the bed slope,
// lowered on an opposing current; the Rayleigh share breaking within the step. A bed falling
// along the waves (negative slope) does not break them.
CellBreaking BREAK_GODA(CellWaves c) {
  CellBreaking out;
  const float slope = c.slope;
  if (slope < 0.0f) return out;
  const float L0 = c.l0, dx = c.dx, u = c.u, v = c.v;
  // Opposing current: the breaker height drops linearly with the current's steepness rc
  // (down to 0.506 of its value). 96.15763 is g^2.
  float kc = 1.0f;
  if (u < 0.0f) {
    const float tp = c.tp;
    const float rc =
        std::sqrt(u * u + v * v) / 96.15763f / (tp * tp * tp) * std::pow(slope, 0.25f) * L0;
    if (rc >= 0.0024f)
      kc = 0.506f;
    else if (rc >= 0.0005f)
      kc = 1.13f - 260.0f * rc;
  }
  const float sb = 1.0f + 15.0f * std::pow(slope, 4.0f / 3.0f);
  const float e0 = std::exp(-1.5f * kPi * c.h * sb / L0);
  const float Hb = 0.17f * L0 * (1.0f - e0) * kc;
  const float dHb = kPi * 0.1275f * dx * sb * slope * e0 * kc;
  const float H = c.height;
  out.rate = breaking_rate_brk(Hb, dHb, H, c.cel, dx);
  if (out.rate <= 1.0e-10f) return out;
  const float Hrms = H / kSqrt2;
  out.flag = 1;
  out.diss = -out.rate * kGravWave * Hrms * Hrms / 8.0f;
  return out;
}

// Breaking of option 1: a Miche-type limit Hb = 0.14 L tanh(7.14 as h / L) with the slope
// factor as; the Rayleigh share breaking within the step. Below the limit a cell keeps breaking
// only while the same cell of the previous row broke. Structures (codes of 6 or more) and the
// backward-reflection sweep do not break.
CellBreaking BREAK_MICHE(CellWaves c) {
  CellBreaking out;
  const float L = c.len;
  if (!(L > 0.0f) || c.backward || c.code >= 6) return out;
  const float slope = c.slope, dx = c.dx;
  const float as = slope <= 0.1f ? 5.0f * slope + 0.8f : 1.3f;
  const float x = std::min(10.0f, 7.14f * as * c.h / L);
  const float Hb = 0.14f * L * std::tanh(x);
  const float H = c.height;
  const float Hrms = H / kSqrt2;
  if (Hrms <= Hb && c.brk_before != 1) return out;
  const float ch = std::cosh(x);
  const float dHb = 0.5f * slope * dx * as / (ch * ch);
  out.rate = breaking_rate_brk(Hb, dHb, H, c.cel, dx);
  out.flag = 1;
  out.diss = -out.rate * kGravWave * Hrms * Hrms / 8.0f;
  return out;
}

// Breaking of option 3: depth-limited dissipation after Thornton and Guza, growing as Hrms^5
// (gamma 0.6). A cell without a wavelength or without waves does not break.
CellBreaking BREAK_TG_DEPTH(CellWaves c) {
  CellBreaking out;
  const float L = c.len;
  const float Hrms = c.height / kSqrt2;
  if (!(L > 0.0f) || !(Hrms > 0.0f)) return out;
  const float k = kTwoPi / L;
  const float t = k / std::tanh(k * c.h);
  const float r = Hrms * t / 0.6f;
  const float y = r * r + 1.0f;
  const float tg = t / 0.6f;
  const float H2 = Hrms * Hrms;
  const float D = k * 0.02116f * std::sqrt(kGravWave * t) * tg * tg * (1.0f - std::pow(y, -2.5f)) *
                  H2 * H2 * Hrms;
  out.diss = -D;
  out.rate = 8.0f * D / (kGravWave * H2);
  out.flag = D > 1.0e-6f ? 1 : 0;
  return out;
}

// Radiation stresses of row i (times g, per unit water density) from the row's spectrum:
// with the group-to-phase speed ratio n = (1 + 2kh / sinh 2kh) / 2 of each wavenumber,
//   Sxx = sum ((cos^2 + 1) n - 1/2) E,  Syy = sum ((sin^2 + 1) n - 1/2) E,  Sxy = sum sin cos n E
// over the frequencies and bins of cells 2..nj-1 at least 1 mm deep. The forward march stores
// them (0 on shallower cells); the backward-reflection sweep adds the reflected waves' Sxx and
// Syy and subtracts their Sxy (their along-march axis is reversed). The edge cells copy their
// neighbours.
void RADSTRESS_ROW(int i) {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const bool backward = w.isweep2 != 0;
#pragma omp parallel for schedule(static)
  for (int j = 2; j <= nj - 1; ++j) {
    const float h = w.wvdcase(i, j);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    if (h >= 0.001f) {
      for (int f = 1; f <= nf; ++f) {
        for (int m = d0; m <= nd; ++m) {
          const float k = w.wvk(j, f, m);
          if (!(k > 1.0e-10f)) continue;
          const float x = 2.0f * k * h;
          // x / sinh x, which vanishes in deep water; past x = 10 as 2x exp(-x) (relative
          // error below 1e-8), so that sinh never overflows.
          const float xs = x <= 10.0f ? x / std::sinh(x) : 2.0f * x * std::exp(-x);
          const float n = 0.5f * (xs + 1.0f);
          const float e = w.wvspec(j, f, m);
          const float c = w.wvcosth(m), s = w.wvsinth(m);
          sxx += static_cast<double>(((c * c + 1.0f) * n - 0.5f) * e);
          syy += static_cast<double>(((s * s + 1.0f) * n - 0.5f) * e);
          sxy += static_cast<double>(s * c * n * e);
        }
      }
    } else if (backward) {
      continue;
    }
    const float gxx = kGravWave * static_cast<float>(sxx);
    const float gyy = kGravWave * static_cast<float>(syy);
    const float gxy = kGravWave * static_cast<float>(sxy);
    if (backward) {
      w.wsxx(i, j) += gxx;
      w.wsyy(i, j) += gyy;
      w.wsxy(i, j) -= gxy;
    } else {
      w.wsxx(i, j) = gxx;
      w.wsyy(i, j) = gyy;
      w.wsxy(i, j) = gxy;
    }
  }
  if (nj >= 2) {
    for (auto* a : {&w.wsxx, &w.wsyy, &w.wsxy}) {
      (*a)(i, 1) = (*a)(i, 2);
      (*a)(i, nj) = (*a)(i, nj - 1);
    }
  }
}

}  // namespace zor
