// Stand-ins for the wind routines still being built, so that everything links. Whoever builds
// one deletes it here.
#include <algorithm>
#include <cmath>

#include "wind/feature.h"

namespace zor {

void WIND_PRINT() {}


}  // namespace zor
