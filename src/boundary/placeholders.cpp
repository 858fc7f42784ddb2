// Boundary routines that later work completes: the cross-shore boundary and the level
// adjustment along a string for waves, wind and pressure.
#include "boundary/feature.h"

namespace zor {

// Without waves, wind or atmospheric pressure the adjusted level is the boundary level.
void BND_WSE_INTEGRATE(int n, const Array1<int>&, const Array1<int>&, const Array1<float>& eb,
                       Array1<float>& ea) {
  for (int k = 1; k <= n; ++k) ea(k) = eb(k);
}
float BND_FORCING_X(int) { return 0.0f; }
float BND_FORCING_Y(int) { return 0.0f; }
void BND_WAVE_VELOCITY() {}
void BND_XSHORE_WSE() {}

}  // namespace zor
