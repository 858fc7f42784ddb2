// Helpers shared by the flow-step files (not used outside src/flow).
#pragma once

#include <string>

namespace zor {

// One residual line of the flow step: the iteration label and the latest root-mean-square
// residuals of the pressure-correction, u and v systems.
std::string flow_residual_line(int label);

}  // namespace zor
