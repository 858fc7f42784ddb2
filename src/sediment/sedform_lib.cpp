// Point formulas of sediment grains.
#include "sediment/sedform_lib.h"

#include <cmath>

namespace zor {

// A class between the bounds b_k and b_k+1 is represented by their geometric mean, the centre
// of the class on the logarithmic (phi) scale of grain size:
//   d_k = sqrt(b_k b_k+1).
void SIZECLASS_DIAM(int n, const Array1<float>& bounds, Array1<float>& diam) {
  for (int k = 1; k <= n; ++k) diam(k) = std::sqrt(bounds(k) * bounds(k + 1));
}

// Soulsby (1997), Dynamics of marine sands, settling of natural sand grains, with the
// hindered-settling factor (1 - C)^4.7 of a suspension of volume concentration C:
//   ws = (nu / d) [ (10.36^2 + 1.049 (1 - C)^4.7 D*^3)^(1/2) - 10.36 ].
// Stokes settling for fine grains (ws -> (s - 1) g d^2 / (19.7 nu)), a constant drag for coarse
// ones (ws -> 1.02 sqrt((s - 1) g d)). At C = 1 the root is 10.36 and the grains stand still.
float FALLVEL_SOULSBY(float nu, float d, float dstar, float c) {
  constexpr float kA = 10.36f;
  constexpr float kA2 = 107.3296f;  // 10.36^2
  const float hindered = std::pow(1.0f - c, 4.7f);
  const float dstar3 = dstar * dstar * dstar;
  return (nu / d) * (std::sqrt(kA2 + 1.049f * hindered * dstar3) - kA);
}

// Wu and Wang (2006), Formulas for sediment porosity and settling velocity, J. Hydraul. Eng.
// 132(8), a drag law of natural grains of Corey shape factor Sf:
//   M = 53.5 exp(-0.65 Sf),  N = 5.65 exp(-2.5 Sf),  n = 0.7 + 0.9 Sf,
//   ws = (M nu / (N d)) [ (1/4 + (4 N / (3 M^2) D*^3)^(1/n))^(1/2) - 1/2 ]^n.
// Flatter grains (smaller Sf) settle more slowly.
float FALLVEL_WUWANG(float nu, float sf, float d, float dstar) {
  const float m = 53.5f * std::exp(-0.65f * sf);
  const float nn = 5.65f * std::exp(-2.5f * sf);
  const float n = 0.7f + 0.9f * sf;
  const float x = (1.333333f * nn / (m * m)) * (dstar * dstar * dstar);
  return (m * nu / (nn * d)) * std::pow(std::sqrt(0.25f + std::pow(x, 1.0f / n)) - 0.5f, n);
}

// Soulsby and Whitehouse (1997), Threshold of sediment motion in coastal environments, Proc.
// Pacific Coasts and Ports '97, a fit of the Shields curve over the whole range of grain sizes:
//   theta_cr = 0.30 / (1 + 1.2 D*) + 0.055 [1 - exp(-0.020 D*)],
// 0.30 for the finest grains, 0.055 for gravel.
float CRITSHIELDS_SOULSBY(float dstar) {
  return 0.3f / (1.0f + 1.2f * dstar) + 0.055f * (1.0f - std::exp(-0.02f * dstar));
}

// The Shields curve in power-law pieces (as fitted by Wu and Wang 1999, Movable bed
// roughness in alluvial rivers, J. Hydraul. Eng. 125(12)); each range is closed below:
//   theta_cr = 0.126  D*^-0.44   D* < 1.5
//              0.131  D*^-0.55   1.5 <= D* < 10
//              0.0685 D*^-0.27   10  <= D* < 20
//              0.0173 D*^0.19    20  <= D* < 40
//              0.0115 D*^0.30    40  <= D* < 150
//              0.052             D* >= 150.
// The pieces meet within 0.6 % at each break. A D* that is not a number fails every range
// test and takes the coarse-grain value.
float CRITSHIELDS_PIECEWISE(float dstar) {
  const double ds = dstar;
  if (ds < 1.5) return 0.126f * std::pow(dstar, -0.44f);
  if (ds < 10.0) return 0.131f * std::pow(dstar, -0.55f);
  if (ds < 20.0) return 0.0685f * std::pow(dstar, -0.27f);
  if (ds < 40.0) return 0.0173f * std::pow(dstar, 0.19f);
  if (ds < 150.0) return 0.0115f * std::pow(dstar, 0.30f);
  return 0.052f;
}

}  // namespace zor
