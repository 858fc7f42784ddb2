// Point formulas of a graded bed: the hiding and exposure factors of a size class in a mixture,
// and the bed-slope factor of the critical shear stress. Pure functions of scalars in single
// precision.
#include <algorithm>
#include <cmath>

#include "sediment/sed_lib.h"

namespace zor {

// Egiazaroff (1965): vs = (log10 19 / log10(19 dk / dm))^2; 1.278753 is log10 19, so a class of
// the mean diameter gets 1.
float EGIAZAROFF_FACTOR(float dk, float dm) {
  const float r = 1.278753f / std::log10(19.0f * dk / dm);
  return r * r;
}

// Parker's power law of the diameter ratio: vs = (dm / dk)^m.
float PARKER_FACTOR(float dk, float dm, float m) { return std::pow(dm / dk, m); }

// Wu, Wang and Jia (2000): grains of class j hide grains of class k with the probability
//   ph = sum_j p_j d_j / (d_k + d_j)
// and expose them with
//   pe = sum_j p_j d_k / (d_k + d_j);
// vs = (ph / pe)^m. A mixture without grains (every fraction 0) neither hides nor exposes: 1.
float WU_HIDEXP_FACTOR(int n, std::span<const float> d, int k, std::span<const float> p, float m) {
  const float dk = d[static_cast<std::size_t>(k - 1)];
  float ph = 0.0f, pe = 0.0f;
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    const float w = p[j] / (dk + d[j]);
    ph += w * d[j];
    pe += w;
  }
  pe *= dk;
  if (!(pe > 0.0f)) return 1.0f;
  return std::pow(ph / pe, m);
}

// Dey (2003): vs = (1 + sl / tanphi)^0.75 (1 - |st| / tanphi)^0.37 for the slope sl along the
// current (positive up the flow) and st across it. The factor vanishes at the repose slope, and
// beyond it the powers have no real value, so from there on, and wherever the formula falls
// lower, the factor is the lowest hiding factor, 0.1.
float DEY_SLOPE_FACTOR(float sl, float st, float tanphi) {
  constexpr float kLowest = 0.1f;
  if (!(sl > -tanphi) || !(std::fabs(st) < tanphi)) return kLowest;
  const float along = 1.0f + sl / tanphi;
  const float across = 1.0f - std::fabs(st) / tanphi;
  return std::max(std::pow(along, 0.75f) * std::pow(across, 0.37f), kLowest);
}

}  // namespace zor
