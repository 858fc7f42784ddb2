// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

// The wave mass flux and the surface roller on the wave grid add nothing yet.
void WAVE_FLUX_STRESS() {}

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

// The roller storage on the wave grid.
void ROLLER_ALLOC() {}

// The roller datasets (until the output is merged).
void ROLLER_DEBUG_WRITE() {}

}  // namespace zor
