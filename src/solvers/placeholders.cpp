// Empty stand-ins for the solver routines not built yet. Whoever builds one deletes it here.
#include "solvers/feature.h"

namespace zor {

void SOLVER_DEFAULTS() {}
void SOLVER_ALLOC() {}

}  // namespace zor
