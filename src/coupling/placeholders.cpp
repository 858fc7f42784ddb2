// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

// The wave mass flux and the surface roller on the wave grid add nothing yet.
void WAVE_FLUX_STRESS() {}
void ROLLER_SOLVE() {}

// The scratch of the roller solver.
void roller_solve_alloc() {}

}  // namespace zor
