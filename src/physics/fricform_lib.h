// Point formulas of bottom friction: conversions between drag coefficient, Manning's n and
// roughness length, and the current-only bottom stress. Pure functions of scalars.
#pragma once

namespace zor {

inline constexpr float kKarman = 0.4f;  // von Karman's constant

// Log-law drag coefficient of a depth h over a roughness length z0 (floored at 1e-6 m and
// capped at h): Cd = (kappa / max(ln(h / z0) - 1, 1))^2, at most kappa^2 = 0.16.
float CDRAG_LOGLAW(float h, float z0);
// Roughness length of a drag coefficient: z0 = max(h / exp(1 + kappa / sqrt(Cd)), 1e-6).
float CD_TO_Z0(float cd, float h);
// Drag coefficient of Manning's n over the depth min(h, hcap): Cd = g n^2 / min(h, hcap)^0.3333.
float MANNING_TO_CD(float n, float h, float hcap);
// Manning's n of a drag coefficient: n = sqrt(Cd min(h, hcap)^0.3333 / g).
float CD_TO_MANNING(float cd, float h, float hcap);

// Current-only quadratic stress: speed = velocity scale = |U|, tau = rho Cd |U|^2,
// friction velocity = sqrt(tau / rho + 1e-15).
void CURRENT_STRESS_SIMPLE(float rho, float cd, float u, float v, float& speed, float& uscale,
                           float& tau, float& ustar);

}  // namespace zor
