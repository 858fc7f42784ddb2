// Tide level at a time, used by the steering to shift the level it hands to the wave model by
// the change the boundaries expect over a steering interval: the open boundaries' mean forced
// level at model time t (s), blended with their start levels by the ramp of the current flow
// step (bnd_tide_level).
#include "boundary/feature.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

void TIDE_ELEV_AT_TIME(double t, float& level) { level = bnd_tide_level(t / 3600.0, run_def.ramp); }

}  // namespace zor
