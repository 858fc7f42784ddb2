// The wind drag law as an inline kernel for the per-cell loops of the wind evaluations (the
// public routine WINDDRAG_SPEED in wind/feature.h evaluates the same kernel).
#pragma once

#include <bit>
#include <cstdint>

namespace zor::met {

// Natural logarithm of a positive, normal x in single precision, branch-free so that the
// per-cell loops can run it on vector lanes: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and
//   ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + s^7/7 + s^9/9),  s = (m - 1) / (m + 1),
// |s| <= 0.1716, so the first omitted term is below 3e-10 of the result.
inline float ln_positive(float x) {
  const auto bits = std::bit_cast<std::int32_t>(x);
  int e = ((bits >> 23) & 0xff) - 127;
  // The mantissa m1 in [1, 2), halved (one off its exponent) when above sqrt(2); integer
  // selections only, so that the loops that call this need no branch.
  const std::int32_t mbits = (bits & 0x007fffff) | 0x3f800000;
  const std::int32_t high = mbits > 0x3fb504f3 ? 1 : 0;  // m1 > sqrt(2)
  const float m = std::bit_cast<float>(mbits - (high << 23));
  e += high;
  const float s = (m - 1.0f) / (m + 1.0f);
  const float s2 = s * s;
  const float series =
      1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f))));
  return static_cast<float>(e) * 0.693147181f + 2.0f * s * series;
}

// Drag coefficient of a wind speed u (m/s at 10 m) with the numerator c of the log law:
//   u <= 30 m/s:  Cd = (c / (14.56 - 2 ln max(u, 0.01)))^2,
//   u >  30 m/s:  Cd = max(0.00386 - 4e-5 u, 0.0015).
inline float drag_coefficient(float u, float c) {
  const float r = c / (14.56f - 2.0f * ln_positive(u > 0.01f ? u : 0.01f));
  const float cdlog = r * r;
  const float storm = 0.00386f - 4.0e-5f * u;
  const float cdstorm = storm > 0.0015f ? storm : 0.0015f;
  return u <= 30.0f ? cdlog : cdstorm;
}

}  // namespace zor::met
