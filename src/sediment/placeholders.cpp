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
// Sets the bed-slope term, as the built routine does, to that of a flat bed.
void BEDSLOPE() { sed_def.Sb.fill(0.0f); }
void AVALANCHE() {}

}  // namespace zor
