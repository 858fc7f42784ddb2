// Gridded wind and pressure fields are not read yet: WIND_INIT stops a run whose cards ask
// for them, so these are never reached with a field switched on.
#include "wind/feature.h"

namespace zor {

void WINDPRESFIELD_INIT() {}
void WINDPRESFIELD_EVAL() {}

}  // namespace zor
