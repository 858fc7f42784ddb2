// Stand-ins that keep the program linking until the flow routines they stand for are built.
// Whoever builds one deletes its stand-in here.
#include <algorithm>

#include "flow/feature.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/run_def.h"

namespace zor {

// ---- Distance to the nearest dry cell (mixing-length model): not computed yet ----
void DISTANCE2WALL(Array1<float>&) {}

}  // namespace zor
