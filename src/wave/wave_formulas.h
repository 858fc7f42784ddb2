// The wave formulas other folders call: the wave model's dispersion relation on a current, and
// the formulas offered to the coupling and the sediment step (near-bed orbital velocities,
// wavenumbers and wavelengths on a current, the orbital velocity of a JONSWAP sea, cnoidal-wave
// parameters, Battjes-Janssen breaking). Pure functions of their arguments (outputs by
// reference); BREAKDISS_CELLS reads the flow grid and the ramp. Gravity 9.81 (kGrav), except
// the wave model's own 9.806 (kGravWave) in DISPERSION_CURRENT, WAVENUMBER_CURRENT and
// WAVELENGTH_CURRENT.
#pragma once

#include "base/array.h"

namespace zor {

// A vector of a case's frame (x along the march, y across) in the wave grid's frame: the case's
// march is turned counter-clockwise by 90, 180 or 270 degrees for corners imod 1, 2, 3, so the
// local axes of corner 1 are the grid's j and -i, of corner 2 -i and -j, of corner 3 -j and i:
//   imod 1: (-y, x)    imod 2: (-x, -y)    imod 3: (y, -x)
// exactly, without trigonometry. Any other corner keeps the vector as it is.
inline void wave_case_to_grid(int imod, float x, float y, float& gx, float& gy) {
  switch (imod) {
    case 1:
      gx = -y, gy = x;
      break;
    case 2:
      gx = -x, gy = -y;
      break;
    case 3:
      gx = y, gy = -x;
      break;
    default:
      gx = x, gy = y;
      break;
  }
}

// Wavenumber k, phase and group speeds C, Cg and intrinsic frequency sigma of waves of
// absolute angular frequency omega travelling toward theta in depth h on a current (u, v).
void DISPERSION_CURRENT(float theta, float h, float u, float v, float omega, float& C, float& Cg,
                        float& sigma, float& k);

// Near-bed orbital velocity amplitude of linear waves, pi H / (T sinh(2 pi h / L)), with the
// height kept at 0.78 h or less, the period at 2 s or more and the sinh argument at 10 or less.
float WAVE_VELOCITY_SCALE(float h, float H, float T, float L);
// Representative near-bed orbital velocity of random waves of height H and period T in depth h,
// 0.19 (1 + tanh(1.34 - 7.76 a / T)) H / a with a = sqrt(h / g).
float WAVE_VELOCITY_REP(float h, float H, float T);
// Wavenumber of waves of absolute angular frequency omega toward theta in depth h on a current
// (u, v), by at most 6 Newton steps to an absolute tolerance tol (rad/m). An iterate leaving
// [1e-6, 1e6] gives twice the root without current; a NaN iterate writes a message and gives
// the root without current.
float wavenumber(float omega, float theta, float h, float u, float v, float tol = 0.001f);
// Wavenumber, phase and group speeds and intrinsic frequency on a current, by at most 10
// Newton steps; an iterate leaving [1e-6, 1e6] (blocking) takes 2.5 times the root without
// current with a warning; a NaN iterate sets k only, with a message.
void WAVENUMBER_CURRENT(float theta, float h, float u, float v, float omega, float& C, float& Cg,
                        float& sigma, float& k);
// Wavelength 2 pi / k on a current by at most 6 Newton steps; 0 without convergence.
float WAVELENGTH_CURRENT(float omega, float theta, float h, float u, float v, float tol = 0.001f);
// Root-mean-square near-bed orbital velocity of a JONSWAP sea (peak enhancement 3.3) of
// significant height Hs and peak period Tp in depth h, the waves travelling along x on the
// current u (v does not enter).
float SPECTRAL_UORB(float Hs, float Tp, float h, float u, float v);
// First-order cnoidal wave of height H and period T in depth h: Ursell number Ur = H L^2 / h^3,
// wavelength L, celerity c = L / T and the shape coefficient B = var(eta) / H^2 (1/8 for a
// sine, less for peaked waves). Prints one console line per iteration step.
void CNOIDAL_PARAMS(float H, float h, float T, float& Ur, float& L, float& c, float& B);
// Battjes-Janssen dissipation of waves of height H, period T and length L in depth h (W/m^2,
// positive): 0.25 Qb rhow g Hmax^2 / T where the fraction Qb is 0.5 or more, else 0.
float BREAKDISS_BJ(float h, float H, float T, float L);
// Battjes-Janssen breaking over the flow cells 1..ncells from the cells' wave height, period
// and direction, depth and current: the fraction Qb and the rate Db of each cell (the height
// taken back through the ramp).
void BREAKDISS_CELLS(const Array1<float>& H, const Array1<float>& T, const Array1<float>& theta,
                     const Array1<float>& h, const Array1<float>& u, const Array1<float>& v,
                     Array1<float>& Qb, Array1<float>& Db);

}  // namespace zor
