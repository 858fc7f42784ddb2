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
//
// Fast mode's wide bins (30 or 22.5 degrees) hold a sea between two of them as a mix of the
// two, which keeps the sea's energy and mean direction as it refracts but not its Sxy: at 3 m
// on a 1:200 slope the bins' own Sxy ran 11 - 19 % below linear theory for spread seas from
// 10 - 45 degrees (sin(theta) cos(theta) of the mix falls short of the sea's). There each
// frequency's Sxy is taken as F P, F = sum E cg cos(theta) its energy flux along the march
// and P = sum E cg cos(theta) (sin(theta) / c) / F its flux-weighted Snell invariant,
// k_y / omega of each component: E n sin cos = (E cg cos) (sin / c). P is carried from row to
// row (wide_bin_stress): along a ray dk_y/dt = -(d sigma / dh) dh/dy, so over a bed that
// varies only along the march P, and with the flux Sxy, is kept outside the surf zone, as
// linear theory keeps it; breaking takes flux, not P, so the surf zone loses Sxy with its
// flux (the longshore force D sin(theta) / c of the dissipation D). (Ray equations: C.C. Mei,
// The Applied Dynamics of Ocean Surface Waves, 1989, ch. 3; M.S. Longuet-Higgins, J. Geophys.
// Res. 75(33), 1970.)
namespace {

enum CarrySlot { kFluxBefore = 1, kInvBefore, kFlux, kFluxAcross, kInvOwn, kTurnSum };

// Frequency f of wet cell j of row i: its flux along the march, across it, its bins' own
// invariant and the turning sum sum_m E_m g k_m^2 / (2 omega^2 cosh^2(k_m h)) into wvsxycarry.
void wide_bin_sums(int i, int j, int f) {
  auto& w = wave_def;
  const float h = w.wvdcase(i, j), omega = w.twopi * w.wvfreq(f);
  double fx = 0.0, fy = 0.0, s = 0.0, g2 = 0.0;
  for (int m = w.wvnd1; m <= w.wvnd; ++m) {
    const float k = w.wvk(j, f, m);
    if (!(k > 1.0e-10f)) continue;
    const float x = 2.0f * k * h;
    const float xs = x <= 10.0f ? x / std::sinh(x) : 2.0f * x * std::exp(-x);
    const float cgc = 0.5f * (xs + 1.0f);  // cg / c
    const float e = w.wvspec(j, f, m), c = omega / k;
    fx += static_cast<double>(e * cgc * c * w.wvcosth(m));
    fy += static_cast<double>(e * cgc * c * w.wvsinth(m));
    s += static_cast<double>(e * cgc * w.wvsinth(m) * w.wvcosth(m));
    if (k * h < 20.0f) {
      const float ch = std::cosh(k * h);
      g2 += static_cast<double>(e * kGravWave * k * k / (2.0f * omega * omega * ch * ch));
    }
  }
  w.wvsxycarry(j, f, kFlux) = static_cast<float>(fx);
  w.wvsxycarry(j, f, kFluxAcross) = static_cast<float>(fy);
  w.wvsxycarry(j, f, kInvOwn) = fx > 0.0 ? static_cast<float>(s / fx) : 0.0f;
  w.wvsxycarry(j, f, kTurnSum) = static_cast<float>(g2);
}

// Sxy / g of frequency f at cell j of row i from the row before (the sums of wide_bin_sums made
// for the whole row): the flux F0 and invariant P0 of the row before, P0 turned by the bed's
// slope across the march over the distance dx between the rows,
//   dP/dx = -(1 / F) sum_m E_m g k_m^2 / (2 omega^2 cosh^2(k_m h)) dh/dy,
// and the flux F0 P0 + dx (that turning) changed by what crosses the row's cells,
//   -dx d(P Fy)/dy, Fy the flux across the march (through each face at P of the row before's
//   cell upwind of it),
// with the flux F0 - dx dFy/dy that leaves; the rest of the flux change, what breaking and
// friction take or the rows a step fills gain (taken at P) or what the wind gives (at the bins'
// own invariant), is then added. The P that makes is held within the P of what entered (a cell whose own flux is
// small beside what crosses it could otherwise take any). The first row, and a cell that had
// no flux, take the bins' own.
float wide_bin_stress(int i, int j, int f) {
  auto& w = wave_def;
  auto& cy = w.wvsxycarry;
  const float flux = cy(j, f, kFlux), own = cy(j, f, kInvOwn);
  const float before = i == 1 ? 0.0f : cy(j, f, kFluxBefore);
  if (!(flux > 0.0f) || !(before > 0.0f)) return own * flux;
  const float dx = 0.5f * (w.wvdxc(i - 1) + w.wvdxc(i));
  const float hl = w.wvdcase(i, j - 1), hh = w.wvdcase(i, j + 1);
  const bool across = j > 2 && j < w.nj - 1 && hl >= 0.001f && hh >= 0.001f;
  const float hy = across ? 0.5f * (hh - hl) / w.wvdyc(j) : 0.0f;  // dh/dy
  float lat = 0.0f, latp = 0.0f;  // what crosses the row's cells: flux, flux times P
  const float p0 = cy(j, f, kInvBefore) - dx * cy(j, f, kTurnSum) * hy / flux;
  float lo = std::min(p0, own), hi = std::max(p0, own);  // what a mean of those entering spans
  if (across) {
    // Through the faces with the cells beside, the flux across the march the mean of the two
    // cells' and P of the cell it leaves (upwind).
    const float up = 0.5f * (cy(j, f, kFluxAcross) + cy(j + 1, f, kFluxAcross));
    const float down = 0.5f * (cy(j - 1, f, kFluxAcross) + cy(j, f, kFluxAcross));
    const float pup = cy(up >= 0.0f ? j : j + 1, f, kInvBefore);
    const float pdown = cy(down >= 0.0f ? j - 1 : j, f, kInvBefore);
    lat = -dx * (up - down) / w.wvdyc(j);
    latp = -dx * (up * pup - down * pdown) / w.wvdyc(j);
    lo = std::min({lo, pup, pdown});
    hi = std::max({hi, pup, pdown});
  }
  // Only the wind brings in a sea of its own; without it a flux that grows is the same sea
  // (shoaling, or the rows a step fills between its ends) and keeps the P it came with.
  const float rest = flux - before - lat;
  const float s = p0 * before + latp + (rest > 0.0f && w.wvws > 0.0f ? own : p0) * rest;
  return std::clamp(s / flux, lo, hi) * flux;
}

}  // namespace

void RADSTRESS_ROW(int i) {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const bool backward = w.isweep2 != 0;
  const bool carry = w.wvfast == 2 && !backward;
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
        if (carry) wide_bin_sums(i, j, f);
      }
    } else if (backward) {
      continue;
    } else if (carry) {
      for (int f = 1; f <= nf; ++f)
        for (int slot = kFlux; slot <= kTurnSum; ++slot) w.wvsxycarry(j, f, slot) = 0.0f;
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
  if (carry) {
    // Sxy from the carried invariants, every cell's sums of the row made; the invariants of the
    // row then become those of the row before (after every cell has read its neighbours').
    auto& cy = w.wvsxycarry;
#pragma omp parallel for schedule(static)
    for (int j = 2; j <= nj - 1; ++j) {
      if (w.wvdcase(i, j) < 0.001f) continue;
      double sxy = 0.0;
      for (int f = 1; f <= nf; ++f) {
        const float s = wide_bin_stress(i, j, f);
        const float flux = cy(j, f, kFlux);
        cy(j, f, kInvOwn) = flux > 0.0f ? s / flux : 0.0f;
        sxy += static_cast<double>(s);
      }
      w.wsxy(i, j) = kGravWave * static_cast<float>(sxy);
    }
#pragma omp parallel for schedule(static)
    for (int j = 2; j <= nj - 1; ++j)
      for (int f = 1; f <= nf; ++f) {
        cy(j, f, kFluxBefore) = cy(j, f, kFlux);
        cy(j, f, kInvBefore) = cy(j, f, kInvOwn);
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
