// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "util/run_def.h"

namespace zor {

// A run with waves reads the wave fields on the flow grid from its first step on (friction,
// eddy viscosity, wave forces); they hold no waves until the wave model is built. Constant
// waves (run mode 5) have their fields from the sediment set-up.
void STEERING_START() {
  if (run_def.runmode == 3 || run_def.runmode == 4) STEER_ALLOC_FLOWGRID();
}
// The wave mass flux and the surface roller on the wave grid add nothing yet.
void WAVE_FLUX_STRESS() {}
void ROLLER_SOLVE() {}

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

// Wave fields on the flow grid: no wave fields yet.
void WAVEINTERPOL() {}
void steer_start_datasets() {}
void steer_next_dataset_record() {}
void ROLLER_ALLOC() {}

}  // namespace zor
