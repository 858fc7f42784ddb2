// Stand-ins for the wind routines still being built, so that everything links. Whoever builds
// one deletes it here.
#include <algorithm>
#include <cmath>

#include "wind/feature.h"

namespace zor {

void WIND_PRINT() {}

float WINDDRAG_SPEED(float u) {
  if (u <= 30.0f) {
    const float r = wind_def.wdragcoef / (14.56f - 2.0f * std::log(std::max(u, 0.01f)));
    return r * r;
  }
  return std::max(0.00386f - 4.0e-5f * u, 0.0015f);
}
float WINDDRAG_VECTOR(float wx, float wy) {
  const float cd = WINDDRAG_SPEED(std::sqrt(wx * wx + wy * wy));
  return std::exp(1.0f - 0.4f / std::sqrt(cd));
}
void WIND_LAGRANGIAN_UPDATE() {}
float winddrag_two_param(float, float) { return 0.0f; }
float linear_ramp(float, float, float y1, float, float) { return y1; }
void atm_pressure_gradient_faces() {}

void WIND_CURVE_READ() {}
void ATMPRES_CURVE_READ() {}
void WIND_CURVE_EVAL() {}
void ATMPRES_CURVE_EVAL() {}

void METSTA_READ(const std::string&, const std::string&, double, double, int& n, Array1<double>&,
                 Array1<float>&, Array1<float>&, Array1<float>*) {
  n = 0;
}
void METSTA_INIT() {}
void METSTA_EVAL() {}

}  // namespace zor
