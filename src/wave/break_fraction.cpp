// Fraction of breaking waves.
#include "wave/break_fraction.h"

#include <cmath>

#include "util/math_const.h"

namespace zor {

// The largest wave the depth carries is Miche's criterion with the breaker index gamma in
// shallow water:
//   Hmax = (0.88 / k) tanh(gamma k h / 0.88)   (-> gamma h in shallow water, 0.14 L in deep),
// and the share of a Rayleigh distribution of heights above it is
//   Qb = exp(-(Hmax / Hrms)^2).
float BREAK_FRACTION(float h, float Hrms, float L, float gamma) {
  const float k = kTwoPi / L;
  const float hmax = (0.88f / k) * std::tanh(gamma * k * h / 0.88f);
  const float r = hmax / Hrms;
  return std::exp(-r * r);
}

}  // namespace zor
