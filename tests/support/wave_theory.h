// Linear wave theory worked out independently of the model, for the wave tests' expected
// values, and the arrays of one row's breaking cells that the breaking tests fill.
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

// The breaking results of a 3 x 4 pass (flags 7, dissipation -9, so that a cell left alone
// shows) and the four cells of one segment's depth, slope, wavelength, celerity, frequency and
// height, all -1 (their way across the row all 0).
inline void size_breaking_row() {
  auto& w = wave_def;
  w.wvbrk.resize(3, 4);
  w.wvdiss.resize(3, 4);
  w.wvbrk.fill(7);
  w.wvdiss.fill(-9.0f);
  for (auto* a : {&w.pdep, &w.pslope, &w.plen, &w.pcel, &w.psig}) {
    a->resize(4);
    a->fill(-1.0f);
  }
  // No travel across the row: the routines give the law's own rate.
  for (auto* a : {&w.pdepin, &w.plenin, &w.pcgratio, &w.ptravel, &w.pbrkshare}) {
    a->resize(4);
    a->fill(0.0f);
  }
  w.hbrk.resize(4);
  w.hbrk.fill(-1.0f);
}

}  // namespace zor::test
