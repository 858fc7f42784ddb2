#include "util/water_lib.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "util/num_lib.h"

namespace zor {

namespace {

// UNESCO (1981) one-atmosphere equation of state:
//   rho_w = 999.8426 + 6.793952e-2 T - 9.095290e-3 T^2 + c3 T^3 - 1.120083e-6 T^4
//           + 6.536332e-9 T^5
//   A = 0.824493 - 4.0899e-3 T + 7.6438e-5 T^2 - 8.2467e-7 T^3 + 5.3875e-9 T^4
//   B = -5.72466e-3 + 1.0227e-4 T - 1.6546e-6 T^2,   C = 4.8314e-4
//   rho = rho_w + (A + B sqrt(S) + C S) S
double eos80(double t, double s, double c3) {
  const double rw =
      999.8426 +
      t * (0.06793952 + t * (-0.00909529 + t * (c3 + t * (-1.120083e-6 + t * 6.536332e-9))));
  const double a = 0.824493 + t * (-0.0040899 + t * (7.6438e-5 + t * (-8.2467e-7 + t * 5.3875e-9)));
  const double b = -0.00572466 + t * (1.0227e-4 + t * -1.6546e-6);
  const double c = 4.8314e-4;
  return rw + (a + b * std::sqrt(s) + c * s) * s;
}

}  // namespace

float VISCOSITY_KINEMATIC(float temp) {
  const double t = temp;
  return static_cast<float>(
      (1.793 + t * (-0.06149 + t * (0.001519 + t * (-2.436e-5 + t * 1.773e-7)))) * 1e-6);
}

// mu = 1.802863e-3 - 6.1086e-5 T + 1.31419e-6 T^2 - 1.35576e-8 T^3 + 2.15123e-6 S
//      + 3.59406e-11 S^2
float VISCOSITY_DYNAMIC_SEAWATER(float temp, float sal) {
  const double t = temp, s = sal;
  return static_cast<float>(0.001802863 + t * (-6.1086e-5 + t * (1.31419e-6 + t * -1.35576e-8)) +
                            s * (2.15123e-6 + s * 3.59406e-11));
}

float DENSITY_EOS80(float temp, float sal) {
  return static_cast<float>(eos80(temp, sal, 1.001685e-4));
}

float DENSITY_EOS80_B(float temp, float sal) {
  return static_cast<float>(eos80(temp, sal, 1.00168e-4));
}

// P0 = 5890 + 38 T - 0.375 T^2 + 3 S
// lambda = 1779.5 + 11.25 T - 0.0745 T^2 - (3.8 + 0.01 T) S,  alpha0 = 0.698
// rho = 1000 P0 / (lambda + alpha0 P0)
float DENSITY_ECKART(float temp, float sal) {
  const double t = temp, s = sal;
  const double p0 = 5890.0 + 38.0 * t - 0.375 * t * t + 3.0 * s;
  const double lambda = 1779.5 + 11.25 * t - 0.0745 * t * t - (3.8 + 0.01 * t) * s;
  return static_cast<float>(1000.0 * p0 / (lambda + 0.698 * p0));
}

float salinity_from_density(float temp, float rho) {
  std::array<double, 3> x{25.0, 35.0, 35.0};
  std::array<double, 2> r{};
  double steptol = 0.001, restol = 0.001;
  int maxit = 100;
  SECANT_SOLVE(
      [temp](double s) { return static_cast<double>(DENSITY_EOS80(temp, static_cast<float>(s))); },
      rho, x, r, steptol, restol, maxit);
  return static_cast<float>(x[2]);
}

float CURVATURE_KERNEL(float a, float b, float m, float d1, float d2, float d3, float d4) {
  const double u = a, v = b;
  const double num = u * u * d3 + u * v * (static_cast<double>(d4) - d1) - v * v * d2;
  const double mm = std::max(static_cast<double>(m), 1e-6);
  return static_cast<float>(num / (mm * std::sqrt(mm)));
}

}  // namespace zor
