// Wind settings and the wind fields on the cells.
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

void raise_wse_boundaries(float) {}

}  // namespace zor
