// Spatial-derivative settings: the derivative method and the slope limiter of the gradients.
#pragma once

namespace zor {

struct DerivDef {
  int ideriv = 2;     // derivative method
  int islopelim = 0;  // slope limiter, 0 none
};
inline DerivDef deriv_def;

}  // namespace zor
