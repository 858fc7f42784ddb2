// Adaptation of the non-equilibrium total load: the coefficient alphat with which each size
// class relaxes towards its capacity, and the bed-load and suspended-load adaptation lengths
// it is built from.
//
// Every method is one relation between the coefficient and an adaptation length L:
//   alphat = U h / (L ws),   so that   alphat ws = U h / L,
// with U the current speed, h the depth and ws a reference fall velocity of the cell. Per unit
// bed area a class then exchanges alphat ws_k (C*_k - C_k) with the bed. A dry cell exchanges
// nothing (alphat = 0).
//
// The per-cell loops write element i only and read shared inputs, so they run in parallel
// with a static schedule and give the same result at any thread count. Nothing is allocated
// per call: the reference fall velocity wsref is module scratch, sized by the sediment set-up.
#include <algorithm>
#include <cmath>

#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/sedform_lib.h"

namespace zor {

namespace {

constexpr float kSqrtG = 3.132092f;  // sqrt(9.81)

// Bounds of the suspended adaptation coefficients.
constexpr float kAlphaMin = 0.1f;
constexpr float kAlphaMax = 30.0f;
float limit_alpha(float alpha) { return std::max(std::min(alpha, kAlphaMax), kAlphaMin); }

// Armanini and di Silvio (1988), with the reference level a (as a fraction of the depth) at
// which the near-bed concentration is taken:
//   alpha = 1 / (a + (1 - a) exp(-1.5 a^(-1/6) ws / u*)).
float alpha_armanini(float a, float ws, float ustar) {
  const float alpha =
      1.0f / (a + (1.0f - a) * std::exp(-1.5f * std::pow(a, -0.1667f) * ws / ustar));
  return limit_alpha(alpha);
}

// Smallest bed-load or suspended-load length a method computes: five drying depths.
float min_length() { return 5.0f * hydro_def.hmin; }

// alphat = U h / (L ws) in a wet cell, 0 in a dry one.
inline float alpha_of_length(int wet, float speed, float depth, float ws, float len) {
  if (wet == 0) return 0.0f;
  return speed * depth / (ws * len);
}

// Reference fall velocity of every cell: the fall velocity of the one class on a single-size
// bed; otherwise the settling velocity (Soulsby) of a grain of the cell's median size in
// clear water.
void reference_fall_velocity() {
  auto& s = sed_def;
  const int n = grid_def.ncells;
  auto& wsref = s.wsref;
  if (s.singlesize) {
    wsref.fill(s.wsfall(1));
    return;
  }
  const auto& d50 = s.d50;
  const float nu = hydro_def.viscos, dstarfac = s.dstarfac;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) wsref(i) = FALLVEL_SOULSBY(nu, d50(i), d50(i) * dstarfac, 0.0f);
}

// alphat of every active cell from its adaptation length length(i) (m).
template <class Length>
void alpha_from_lengths(Length length) {
  auto& alphat = sed_def.alphat;
  const auto& wsref = sed_def.wsref;
  const auto& iwet = flow_def.iwet;
  const auto& uv = flow_def.uv;
  const auto& h = flow_def.h;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i)
    alphat(i) = alpha_of_length(iwet(i), uv(i), h(i), wsref(i), length(i));
}

// alphat from the per-cell total length adlentot.
void alpha_cell_length() {
  const auto& Ltot = sed_def.adlentot;
  alpha_from_lengths([&](int i) { return Ltot(i); });
}

}  // namespace

// ---- Point formulas of the suspended-load adaptation ----

// Armanini and di Silvio (1988), the reference level from a logarithmic velocity profile over
// the roughness ks = 3 d90: the Chezy coefficient of White and Colebrook,
// C = 18 log10(12 h / ks) = 18 log10(4 h / d90), and the profile with that depth-mean velocity,
// ln(h / z0) = 1 + kappa C / sqrt(g), which gives z0 close to ks / 30; the reference level is
// a = 33 z0 / h.
float SUSALPHA_LOGPROF(float h, float d90, float ws, float ustar) {
  const float chezy = 18.0f * std::log10(4.0f * h / d90);
  const float a = 33.0f / std::exp(1.0f + kKappa * chezy / kSqrtG);
  return alpha_armanini(a, ws, ustar);
}

// Armanini and di Silvio (1988) for a given roughness height z0: a = 33 z0 / h.
float SUSALPHA_LOGPROF2(float h, float z0, float ws, float ustar) {
  return alpha_armanini(33.0f * z0 / h, ws, ustar);
}

// Lin (1984): alpha = 3.25 + 0.55 ln(ws / (kappa u*)).
float SUSALPHA_LOGRATIO(float ws, float ustar) {
  return limit_alpha(3.25f + 0.55f * std::log(ws / (kKappa * ustar)));
}

// Gallappatti (1983), the adaptation time of the depth-averaged suspended load:
//   T = h / u* exp(E),  u = u* / U,  w = ws / u*,
//   E = (1.547 - 20.12 u) w^3 + (326.832 u^2.2047 - 0.2) w^2 + (0.1385 ln u - 6.4061) w
//       + 0.5467 u + 2.1963,
// at least 0.2 s. In still water (U = 0) or without bed shear (u* = 0) the ratios are
// undefined; the time is then the 0.2 s floor, and the length U T its own floor.
float SUSTIME_GALLAPPATTI(float h, float uv, float ws, float ustar) {
  constexpr float kTmin = 0.2f;
  if (!(uv > 0.0f) || !(ustar > 0.0f)) return kTmin;
  const float u = ustar / uv;
  const float w = ws / ustar;
  const float e = (((1.547f - 20.12f * u) * w + 326.832f * std::pow(u, 2.2047f) - 0.2f) * w +
                   0.1385f * std::log(u) - 6.4061f) *
                      w +
                  0.5467f * u + 2.1963f;
  return std::max(h * std::exp(e) / ustar, kTmin);
}

// ---- Adaptation lengths ----

// Bed-load length by iadaptbed; CONSTANT_LENGTH and SPATIAL_LENGTH keep the set-up length.
void ADAPTLENBED() {
  auto& s = sed_def;
  auto& Lbed = s.adlenbed;
  const auto& uv = flow_def.uv;
  const auto& h = flow_def.h;
  const auto& dzb = s.dzb;
  const int n = grid_def.ncells;
  const float lmin = min_length();
  switch (s.iadaptbed) {
    case 2: {  // CONSTANT_TIME: L = U T
      const float t = s.tbed;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lbed(i) = std::max(uv(i) * t, lmin);
      break;
    }
    case 4: {  // CONSTANT_EROS_DEPO_LENGTH, by the sign of the previous bed change
      const float ldep = std::max(s.lendepobed, lmin), lero = std::max(s.lenerosbed, lmin);
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lbed(i) = dzb(i) > 0.0f ? ldep : lero;
      break;
    }
    case 5: {  // DEPTH_DEPENDANT: L = f h
      const float f = s.depthfacbed;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lbed(i) = std::max(h(i) * f, lmin);
      break;
    }
    default:
      break;
  }
}

// Suspended-load length by iadaptsus, with ws the reference fall velocity of each cell. A
// method given as a coefficient alpha (CONSTANT_ALPHA, ARMANINI_DISILVIO, LIN) has the length
// L = U h / (alpha ws); one given as a time T (CONSTANT_TIME, GALLAPPATTI, XBEACH) has L = U T.
// CONSTANT_LENGTH and unknown codes keep the set-up length.
void ADAPTLENSUS(const Array1<float>& ws) {
  auto& s = sed_def;
  auto& Lsus = s.adlensus;
  const auto& uv = flow_def.uv;
  const auto& h = flow_def.h;
  const auto& ustar = fric_def.ustar;
  const auto& d90 = s.d90;
  const auto& dzb = s.dzb;
  const int n = grid_def.ncells;
  const float lmin = min_length();
  switch (s.iadaptsus) {
    case 2: {  // CONSTANT_TIME
      const float t = s.tsus;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lsus(i) = std::max(uv(i) * t, lmin);
      break;
    }
    case 3: {  // CONSTANT_ALPHA
      const float alpha = s.alphasus;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lsus(i) = std::max(uv(i) * h(i) / (ws(i) * alpha), lmin);
      break;
    }
    case 4: {  // CONSTANT_EROS_DEPO_LENGTH
      const float ldep = std::max(s.lendeposus, lmin), lero = std::max(s.lenerossus, lmin);
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) Lsus(i) = dzb(i) > 0.0f ? ldep : lero;
      break;
    }
    case 5:  // ARMANINI_DISILVIO
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) {
        const float alpha = SUSALPHA_LOGPROF(h(i), d90(i), ws(i), ustar(i));
        Lsus(i) = std::max(uv(i) * h(i) / (ws(i) * alpha), lmin);
      }
      break;
    case 6:  // LIN
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) {
        const float alpha = SUSALPHA_LOGRATIO(ws(i), ustar(i));
        Lsus(i) = std::max(uv(i) * h(i) / (ws(i) * alpha), lmin);
      }
      break;
    case 7:  // GALLAPPATTI
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) {
        const float t = SUSTIME_GALLAPPATTI(h(i), uv(i), ws(i), ustar(i));
        Lsus(i) = std::max(uv(i) * t, lmin);
      }
      break;
    case 8:  // XBEACH: T = 0.05 h / ws, at least 0.2 s
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) {
        const float t = std::max(0.05f * h(i) / ws(i), 0.2f);
        Lsus(i) = std::max(uv(i) * t, lmin);
      }
      break;
    default:
      break;
  }
}

// ---- Adaptation coefficient ----

// alphat of every active cell by iadapttot. The combined methods first bring the bed-load and
// suspended-load lengths up to date, then take their maximum (MAX_BED_SUSP_LENGTH) or their
// mean weighted with the suspended share of the load (WGHT_AVG_BED_SUSP_LENGTH) as adlentot.
// An unknown code leaves alphat as it is.
void ADAPTCOEF() {
  auto& s = sed_def;
  reference_fall_velocity();
  switch (s.iadapttot) {
    case 1:  // CONSTANT_LENGTH
      alpha_from_lengths([len = s.lentot](int) { return len; });
      break;
    case 2: {  // CONSTANT_TIME: L = U T, so alphat = h / (ws T) whatever the speed
      auto& alphat = s.alphat;
      const auto& wsref = s.wsref;
      const auto& iwet = flow_def.iwet;
      const auto& h = flow_def.h;
      const float t = s.ttot;
      const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= n; ++i) alphat(i) = iwet(i) == 0 ? 0.0f : h(i) / (wsref(i) * t);
      break;
    }
    case 3:  // SPATIAL_LENGTH: the lengths of the dataset
      alpha_cell_length();
      break;
    case 4: {  // CONSTANT_EROS_DEPO_LENGTH: a bed that rose in the previous step deposits
      const auto& dzb = s.dzb;
      const float ldep = s.lendepotot, lero = s.lenerostot;
      alpha_from_lengths([&](int i) { return dzb(i) > 0.0f ? ldep : lero; });
      break;
    }
    case 5:
    case 6: {  // MAX_BED_SUSP_LENGTH, WGHT_AVG_BED_SUSP_LENGTH
      ADAPTLENBED();
      ADAPTLENSUS(s.wsref);
      auto& Ltot = s.adlentot;
      const auto& Lbed = s.adlenbed;
      const auto& Lsus = s.adlensus;
      const auto& fracsus = s.fracsus;
      const int n = grid_def.ncells;
      if (s.iadapttot == 5) {
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= n; ++i) Ltot(i) = std::max(Lbed(i), Lsus(i));
      } else {
#pragma omp parallel for schedule(static)
        for (int i = 1; i <= n; ++i) Ltot(i) = (1.0f - fracsus(i)) * Lbed(i) + fracsus(i) * Lsus(i);
      }
      alpha_cell_length();
      break;
    }
    default:
      break;
  }
}

}  // namespace zor
