// The derivative settings under the name the run control uses; the module is der_def.
#pragma once

#include "discretisation/der_def.h"

namespace zor {

using DerivDef = DerDef;
inline DerDef& deriv_def = der_def;

}  // namespace zor
