// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "base/fatal.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

// The sediment step is not built yet: a run that switches sediment transport on stops here,
// before any array of the step would be needed.
void SED_INIT() {
  fatal_stop({"ERROR: Sediment transport is not built yet in this version",
              "  Card CALC_SEDIMENT_TRANSPORT ON in: " + run_def.flowfile,
              "  Switch the card OFF to run the flow without sediment"});
}
void SED_IMP() {}
void SED_HARDBOTTOM() {}
void HIDEXPEGIAZAROFF() {}
void HIDEXPPARKER() {}
void HIDEXPWU() {}
void HIDEXPASHIDAMICHIUE() {}
void HIDEXPHAYASHI() {}
void SEDCAPAC_LUNDTEVO() {}
void SEDCAPAC_VANRIJN() {}
void SEDCAPAC_WATANABE() {}
void SEDCAPAC_SOULSBY() {}
void SEDCAPAC_WU() {}

}  // namespace zor
