// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"
#include "sediment/sed_lib.h"

namespace zor {

// Sets the bed-slope term, as the built routine does, to that of a flat bed.
void BEDSLOPE() { sed_def.Sb.fill(0.0f); }
void AVALANCHE() {}

}  // namespace zor
