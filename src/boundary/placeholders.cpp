// Empty stand-ins for the boundary routines not built yet. Whoever builds one deletes it here.
#include "boundary/feature.h"

namespace zor {

void BND_CARDS(const std::string&, bool& found) { found = false; }
void BND_PRINT() {}
void BND_UPDATE() {}
void FLUX_DISTRIBUTE() {}
void FLUXBND_FACEFLUX() {}

}  // namespace zor
