// Gridded wind and pressure fields are not supported yet: their cards stop the run, so these
// are never reached with a field switched on.
#include "wind/feature.h"

namespace zor {

void WINDPRESFIELD_INIT() {}
void WINDPRESFIELD_EVAL() {}

}  // namespace zor
