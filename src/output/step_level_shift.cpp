// The level shift at the end of a time step, for every model that keeps time levels. Lives
// below the time loop so that the restore of a hot-start file's restart group, written before
// the shift of its step, makes the same shift.
#include "flow/feature.h"
#include "output/feature.h"
#include "salinity/feature.h"
#include "sediment/feature.h"

namespace zor {

void end_of_step_level_shift() {
  FLOW_LEVEL_SHIFT();
  SED_LEVEL_SHIFT();
  SAL_LEVEL_SHIFT();
}

}  // namespace zor
