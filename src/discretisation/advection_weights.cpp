// Face weighting functions of the transport equations.
// HYBRID: Spalding (1972), in the weighting-function form a = D A(|P|) + max(0, -F) of
// Patankar (1980); EXPONENTIAL: Patankar (1980), with the cell Peclet number P capped at 1.
// GAMMA: Jasak, Weller and Gosman (1999).
// CUBISTA: Alves, Oliveira and Pinho (2003).
#include "discretisation/advection_weights.h"

#include <algorithm>
#include <cmath>

namespace zor {

namespace {
inline float inflow(float F) { return std::max(0.0f, -F); }
}  // namespace

// No coupling through the face, diffusion included.
float AP_ZERO(float, float) { return 0.0f; }

// Upwind:  a = D + max(0, -F)
float AP_UPWIND(float D, float F) { return D + inflow(F); }

// Hybrid (central below a cell Peclet number of 2, upwind above):
//   a = max(0, -F) + D * max(0, 1 - |F| / (2 max(D, 1e-6)))
float AP_HYBRID(float D, float F) {
  return inflow(F) + D * std::max(0.0f, 1.0f - 0.5f * std::fabs(F) / std::max(D, kTiny));
}

// Power law with the Peclet number capped at 1:
//   c = |F| / max(D, |F|, 1e-6),   a = D (1 - c^5) + max(0, -F)
float AP_POWERLAW(float D, float F) {
  const float c = std::fabs(F) / std::max({D, std::fabs(F), kTiny});
  const float c2 = c * c;
  return D * (1.0f - c2 * c2 * c) + inflow(F);
}

// Exponential (exact one-dimensional steady solution) with the Peclet number capped at 1:
//   c = |F| / max(D, 1e-6, |F|),   a = max(0, -F) + D c / (e^c - 1)
// e^c - 1 is evaluated as expm1(c), exact for small c; c / (e^c - 1) tends to 1 as c -> 0, so
// a face without flux keeps its full diffusive coupling D.
float AP_EXPONENTIAL(float D, float F) {
  const float c = std::fabs(F) / std::max({D, kTiny, std::fabs(F)});
  const float em1 = std::expm1(c);
  const float bernoulli = em1 > 0.0f ? c / em1 : 1.0f;
  return inflow(F) + D * bernoulli;
}

// GAMMA:  psi = 2x on (0, 1/2], 1 on (1/2, 1], 0 elsewhere.
float PSI_GAMMA(float x) {
  if (!(x > 0.0f && x <= 1.0f)) return 0.0f;
  return x <= 0.5f ? 2.0f * x : 1.0f;
}

namespace {
// The shape CUBISTA and ALVSMART share, in double precision:
//   psi = s x / (1 - x) on (0, a],  (3 - 2x) / (4 - 4x) on (a, 3/4],  1.5 on (3/4, 1]
float psi_smart_family(float xs, double s, double a) {
  const double x = xs;
  if (!(x > 0.0 && x <= 1.0)) return 0.0f;
  if (x <= a) return static_cast<float>(s * x / (1.0 - x));
  if (x <= 0.75) return static_cast<float>((3.0 - 2.0 * x) / (4.0 - 4.0 * x));
  return 1.5f;
}
}  // namespace

// CUBISTA (s = 1.5, a = 3/8); its normalised face value x + psi (1 - x) / 2 is 1.75x on
// (0, 3/8], 0.75x + 0.375 on (3/8, 3/4] and 0.25x + 0.75 on (3/4, 1].
float PSI_CUBISTA(float x) { return psi_smart_family(x, 1.5, 0.375); }

// ALVSMART (s = 2.5, a = 1/4).
float PSI_ALVSMART(float x) { return psi_smart_family(x, 2.5, 0.25); }

// HOAB, in double precision; the first breakpoint is the single-precision number 0.1667:
//   psi = 5x / (1 - x) on (0, 0.1667],  1 on (0.1667, 1/2],  0.5 / (1 - x) on (1/2, 3/4],
//         2 on (3/4, 1]
float PSI_HOAB(float xs) {
  const double x = xs;
  if (!(x > 0.0 && x <= 1.0)) return 0.0f;
  if (x <= static_cast<double>(0.1667f)) return static_cast<float>(5.0 * x / (1.0 - x));
  if (x <= 0.5) return 1.0f;
  if (x <= 0.75) return static_cast<float>(0.5 / (1.0 - x));
  return 2.0f;
}

// TVD limiters psi(r). A non-finite ratio (a zero upstream gradient) gives 0.
float TVD_SUPERBEE(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return std::max({0.0f, std::min(2.0f * r, 1.0f), std::min(r, 2.0f)});
}
float TVD_MINMOD(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return std::max(0.0f, std::min(r, 1.0f));
}
float TVD_CLIP2(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return std::max(0.0f, std::min(r, 2.0f));
}
float TVD_VANLEER(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return (r + std::fabs(r)) / (1.0f + std::fabs(r));
}
float TVD_CHARM(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  return r * (3.0f * r + 1.0f) / ((r + 1.0f) * (r + 1.0f));
}
// HCUS and HQUICK vanish for r <= 0 (numerator r + |r| = 0), also where their denominators do.
float TVD_HCUS(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  return 1.5f * (r + std::fabs(r)) / (r + 2.0f);
}
float TVD_HQUICK(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  return 2.0f * (r + std::fabs(r)) / (r + 3.0f);
}
float TVD_OSPRE(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return 1.5f * (r * r + r) / (r * r + r + 1.0f);
}
// Middle term r/3 + 2/3, that is (r + 2)/3.
float TVD_KOREN(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return std::max(0.0f, std::min({2.0f * r, r * 0.3333333f + 0.6666667f, 2.0f}));
}
float TVD_VANALBADA(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return (r + r * r) / (1.0f + r * r);
}
float TVD_SMART(float r) {
  if (!std::isfinite(r)) return 0.0f;
  return std::max(0.0f, std::min({2.0f * r, 0.75f * r + 0.25f, 4.0f}));
}

ApFunction momentum_face_coefficient(int advscheme) {
  return advscheme == 0 ? AP_ZERO : transport_face_coefficient(advscheme);
}

ApFunction transport_face_coefficient(int advscheme) {
  switch (advscheme) {
    case 1:
      return AP_HYBRID;
    case 2:
      return AP_POWERLAW;
    case 3:
      return AP_EXPONENTIAL;
    default:
      return AP_UPWIND;
  }
}

PsiFunction scheme_nvd_weight(int advscheme) {
  constexpr PsiFunction kPsi[4] = {PSI_GAMMA, PSI_CUBISTA, PSI_ALVSMART, PSI_HOAB};
  return advscheme >= 5 && advscheme <= 8 ? kPsi[advscheme - 5] : nullptr;
}

}  // namespace zor
