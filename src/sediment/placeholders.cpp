// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"
#include "sediment/sed_lib.h"

namespace zor {

void SED_TOTAL() {}
void SED_STEP_STAT() {}
void SED_BUDGET() {}
void SED_GHOST_BED() {}

}  // namespace zor
