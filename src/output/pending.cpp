// Stand-ins for output routines being built now; each is deleted here when its own file
// defines it.
#include "output/feature.h"

namespace zor {

// Output settings, initialisation and the global output schedule.
void GLOBAL_OUTPUT_WRITE() {}
bool OUTPUT_TIME_CHECK(int) { return false; }
void OUTPUT_BANNER(bool& done, double) { done = true; }

}  // namespace zor
