// Linear wave theory worked out independently of the model, for the wave tests' expected
// values.
#pragma once

#include <cmath>

#include "wave/wave_def.h"

namespace zor::test {

// Smallest root of (omega - k Un)^2 = g k tanh(k h) by bisection in double (the waves' own
// branch: F > 0 below it); 0 when F stays positive up to k = 100 (the current blocks the waves).
inline double dispersion_root(double omega, double h, double Un, double g) {
  const auto F = [&](double k) {
    const double s = omega - k * Un;
    return s * s - g * k * std::tanh(k * h);
  };
  double a = 1e-9, b = 1e-9;
  while (F(b) > 0.0) {
    a = b;
    b *= 1.01;
    if (b > 100.0) return 0.0;
  }
  for (int n = 0; n < 200; ++n) {
    const double m = 0.5 * (a + b);
    (F(m) > 0.0 ? a : b) = m;
  }
  return 0.5 * (a + b);
}

}  // namespace zor::test
