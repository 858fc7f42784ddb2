// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/feature.h"
#include "run/run_def.h"

namespace zor {

void STEER_DEFAULTS() {
  run_def.runmode = 3;
  run_def.flowflag = false;
  run_def.waveflag = false;
  run_def.cardflag = false;
  run_def.iwavwse = 3;
  run_def.iwavvel = 1;
  run_def.iwavzb = 1;
  run_def.dtsteer = -1.0f;
  run_def.flowpath.clear();
  run_def.wavpath.clear();
  steer_def = SteerDef{};
}
void STEER_CARDS(const std::string&) {}
void STEERING_START() {}
void ROLLER_DEFAULTS() {}
void ROLLER_CARDS(const std::string&, bool& found) { found = false; }
void ROLLER_PRINT() {}

}  // namespace zor
