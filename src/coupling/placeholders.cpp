// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

// The wave mass flux and the surface roller on the wave grid add nothing yet.
void WAVE_FLUX_STRESS() {}
void ROLLER_SOLVE() {}

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

// Wave fields on the flow grid read from datasets, the hot start of the exchange state and
// the roller storage on the wave grid.
void steer_start_datasets() {}
void steer_next_dataset_record() {}
void ROLLER_ALLOC() {}

}  // namespace zor
