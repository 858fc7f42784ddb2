// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"
#include "sediment/sed_lib.h"

namespace zor {

void HIDEXPEGIAZAROFF() {}
void HIDEXPPARKER() {}
void HIDEXPWU() {}
void HIDEXPASHIDAMICHIUE() {}
void HIDEXPHAYASHI() {}
void BEDSLOPECOR_DEY() {}
void BEDSLOPECOR_BAILARD() {}
void MIXING_LAYER() {}
void SED_TOTAL() {}
void SED_STEP_STAT() {}
void SED_BUDGET() {}
void SED_GHOST_BED() {}

}  // namespace zor
