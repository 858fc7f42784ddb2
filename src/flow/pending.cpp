// Stand-ins that keep the program linking until the flow routines they stand for are built.
// Whoever builds one deletes its stand-in here.
#include <algorithm>

#include "coupling/feature.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "physics/feature.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {

// ---- Distance to the nearest dry cell (mixing-length model): not computed yet ----
void DISTANCE2WALL(Array1<float>&) {}

// ---- Routines of later features that the flow step calls ----
// Structures: no structure acts yet.
void STRUCT_FLUXBND() {}
void STRUCT_REPORT() {}
// Wave coupling: no wave fields yet.
void WAVEINTERPOL() {}
// Debug datasets: not written yet.
void DEBUG_OUTPUT_WRITE() {}

}  // namespace zor
