// Stand-ins that keep the program linking until the flow routines they stand for are built.
// Whoever builds one deletes its stand-in here.
#include <algorithm>

#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/run_def.h"

namespace zor {

// ---- Wetting and drying, face values ----
// Depth from the water level and the bed; a cell is wet when its depth reaches the drying
// depth (or, with water ponding allowed, when it holds any water).
void FLOW_WETDRY() {
  auto& f = flow_def;
  const auto& g = grid_def;
  const bool ponding = hydro_def.ponding;
  const float hmin = hydro_def.hmin;
  const int n = std::min({f.iwet.size(), f.h.size(), f.p.size(), g.zb.size()});
  for (int i = 1; i <= n; ++i) {
    f.h(i) = std::max(f.p(i) / 9.81f - g.zb(i), 0.0f);
    f.iwet(i) = (ponding ? f.h(i) > 0.0f : f.h(i) >= hmin) ? 1 : 0;
  }
}
void FLOW_POND() {}
void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}

// ---- Start-up, step control and diagnostics ----
void LATITUDES_READ() {}
void FLOW_CONVERGENCE() { run_def.convstat = 2; }
void VELFACE_ETA() {}
void FLOW_STEP_STAT(int) {}

}  // namespace zor
