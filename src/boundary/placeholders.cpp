// Empty stand-ins for the boundary routines not built yet. Whoever builds one deletes it here.
#include "boundary/feature.h"

namespace zor {

void BND_DEFAULTS() {}
void BND_CARDS(const std::string&, bool& found) { found = false; }
void BND_INIT() {}
void BND_PRINT() {}
void BND_UPDATE() {}
void FLUX_DISTRIBUTE() {}
void FLUXBND_FACEFLUX() {}
void BOUND_UV() {}
void BOUND_PP() {}
void BND_GHOST_FLUX(int, const Array1<int>&, const Array1<int>&) {}
void BND_GHOST_COPY(Array1<float>&) {}

}  // namespace zor
