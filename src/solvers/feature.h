// Entry points of the linear solvers called by the flow initialisation.
#pragma once

namespace zor {

void SOLVER_DEFAULTS();
void SOLVER_ALLOC();

}  // namespace zor
