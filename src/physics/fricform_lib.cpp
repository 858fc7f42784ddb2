// Point formulas of bottom friction.
#include "physics/fricform_lib.h"

#include <algorithm>
#include <cmath>

namespace zor {

namespace {
constexpr float kGrav = 9.81f;
// Exponent of the depth in the Manning relation (a single-precision third).
constexpr float kThird = 0.3333f;
}  // namespace

// Depth-averaged log law u(z) = u*/kappa ln(z/z0) averaged over the depth h:
// U = u*/kappa (ln(h/z0) - 1), so Cd = (u*/U)^2 = (kappa / (ln(h/z0) - 1))^2.
// The law holds only where the depth is many roughness lengths; as h/z0 falls towards e the
// divisor vanishes and the drag would grow without bound. The divisor is therefore kept at 1
// or more: Cd rises monotonically to kappa^2 = 0.16 at h/z0 = e^2 and stays there (the value
// the law gives where the roughness reaches the depth).
float CDRAG_LOGLAW(float h, float z0) {
  const float z = std::min(std::max(z0, 1.0e-6f), h);
  const float r = kKarman / std::max(std::log(h / z) - 1.0f, 1.0f);
  return r * r;
}

// Inverse of the log law: z0 = h / exp(1 + kappa / sqrt(Cd)), floored at 1e-6 m.
float CD_TO_Z0(float cd, float h) {
  return std::max(h / std::exp(1.0f + kKarman / std::sqrt(cd)), 1.0e-6f);
}

// Manning: Cd = g n^2 / h^(1/3), with the depth capped at hcap.
float MANNING_TO_CD(float n, float h, float hcap) {
  return kGrav * n * n / std::pow(std::min(h, hcap), kThird);
}

float CD_TO_MANNING(float cd, float h, float hcap) {
  return std::sqrt(cd * std::pow(std::min(h, hcap), kThird) / kGrav);
}

void CURRENT_STRESS_SIMPLE(float rho, float cd, float u, float v, float& speed, float& uscale,
                           float& tau, float& ustar) {
  speed = std::sqrt(u * u + v * v);
  uscale = speed;
  tau = rho * cd * speed * speed;
  ustar = std::sqrt(tau / rho + 1.0e-15f);
}

}  // namespace zor
