// Limiter functions of the slope limiters. The ratio functions are the classical limiters of
// the same names divided by (1 + r)/2, so that the factor scales the central slope; they
// return 0 for r <= 0 and 1 at r = 1.

#include <algorithm>
#include <cmath>

#include "discretisation/slope_limiters.h"

namespace zor {

// minmod:  b = 2/(1 + r),  factor = max(0, min(r b, b))   (2r/(1+r) up to r = 1, 2/(1+r) above)
float SLOPEFN_MINMOD(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  const float b = 2.0f / (1.0f + r);
  return std::max(0.0f, std::min(r * b, b));
}

// van Leer:  factor = 4r / (1 + r)^2
float SLOPEFN_VAN_LEER(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  return std::max(0.0f, 4.0f * r / ((1.0f + r) * (1.0f + r)));
}

// van Albada:  factor = 2r / (r^2 + 1)
float SLOPEFN_VAN_ALBADA(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  return std::max(0.0f, 2.0f * r / (r * r + 1.0f));
}

// MUSCL (monotonised central):  b = 4/(r + 1),  factor = max(0, min(r b, b, 1))
//   = 4r/(1+r) up to r = 1/3, 1 on [1/3, 3], 4/(1+r) above 3
float SLOPEFN_MUSCL(float r) {
  if (!std::isfinite(r) || r <= 0.0f) return 0.0f;
  const float b = 4.0f / (r + 1.0f);
  return std::max(0.0f, std::min(r * b, std::min(b, 1.0f)));
}

// Barth-Jespersen clip:  factor = max(0, min(1, y))
float SLOPEFN_CLIP(float y) {
  if (!std::isfinite(y)) return 0.0f;
  return std::max(0.0f, std::min(1.0f, y));
}

// Venkatakrishnan-type smooth limiter:  factor = ((2 + y) y + 0.001) / (y^2 + y + 2.001)
// (exceeds 1 slightly above y = 2; the routines take the minimum with 1).
float SLOPEFN_SMOOTH(float y) {
  if (!std::isfinite(y)) return 0.0f;
  // Beyond |y| = 1e8 the value 1 + 1/y + ... rounds to 1, and y^2 would overflow.
  if (std::fabs(y) > 1e8f) return 1.0f;
  return std::max(0.0f, ((2.0f + y) * y + 0.001f) / (y * y + y + 2.001f));
}

}  // namespace zor
