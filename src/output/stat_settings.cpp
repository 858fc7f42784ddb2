// Statistics defaults: every statistics window off and without times, before the card file is
// read, and the name of the statistics file beside the card file.
#include "output/feature.h"
#include "output/stat_def.h"
#include "util/run_def.h"

namespace zor {

void STAT_DEFAULTS() {
  stat_def = StatDef{};
  stat_def.statfile = run_def.flowpath + run_def.flowname + "_stat.h5";
}

}  // namespace zor
