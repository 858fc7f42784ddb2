// Boundary data before the card file is read: no boundary strings and no wall faces.
#include "boundary/feature.h"

namespace zor {

void BND_DEFAULTS() { bnd_def = BndDef{}; }

}  // namespace zor
