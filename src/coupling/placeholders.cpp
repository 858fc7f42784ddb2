// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "coupling/steer_lib.h"

namespace zor {

// The surface roller on the wave grid adds nothing yet.
void ROLLER_SOLVE() {}

// The scratch of the roller solver.
void roller_solve_alloc() {}

}  // namespace zor
