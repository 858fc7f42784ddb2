// Wind settings, the wind fields on the cells and the wind drag law.
#include <algorithm>
#include <cmath>

#include "grid/grid_def.h"
#include "wind/feature.h"

namespace zor {

void WIND_DEFAULTS() { wind_def = WindDef{}; }

// The momentum equations read the wind fields on every cell whatever the switches, so they
// exist zero-filled from the start: no wind input means no wind force.
void WIND_INIT() {
  auto& w = wind_def;
  const int n = grid_def.ncellstot;
  for (Array1<float>* a :
       {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp, &w.pressatm, &w.dpatmx, &w.dpatmy})
    a->resize(n, 0.0f);
}

// Wind drag coefficient of a wind speed a (m/s): a log law with a 14.56 roughness term up to
// 30 m/s, Cd = (kappa / (14.56 - 2 ln a))^2, and a linear fall above,
// Cd = max(0.00386 - 4e-5 a, 0.0015). The result is the surface roughness factor
// exp(1 - 0.4 / sqrt(Cd)).
float WINDDRAG_VECTOR(float wx, float wy) {
  const float a = std::sqrt(wx * wx + wy * wy);
  float cd;
  if (a <= 30.0f) {
    const float r = wind_def.wkappa / (14.56f - 2.0f * std::log(std::max(a, 0.01f)));
    cd = r * r;
  } else {
    cd = std::max(0.00386f - 4.0e-5f * a, 0.0015f);
  }
  return std::exp(1.0f - 0.4f / std::sqrt(cd));
}

}  // namespace zor
