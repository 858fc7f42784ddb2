// The fraction of breaking waves in a random wave field of rms height Hrms, for the sediment
// step's surf-zone transport.
#pragma once

namespace zor {

// Fraction Qb of breaking waves of rms height Hrms (m) and length L (m) over depth h (m), with
// the breaker index gamma:
//   k = 2 pi / L,  Hmax = (0.88 / k) tanh(gamma k h / 0.88),  Qb = exp(-(Hmax / Hrms)^2).
// Pure function; h, Hrms and L must be above 0 (no guard).
float BREAK_FRACTION(float h, float Hrms, float L, float gamma);

}  // namespace zor
