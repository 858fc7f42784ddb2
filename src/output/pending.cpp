// Stand-ins for output routines being built now; each is deleted here when its own file
// defines it.
#include "output/feature.h"

namespace zor {

// Output settings, initialisation and the global output schedule.
void OUTPUT_DEFAULTS() { out_def = OutDef{}; }
void OUTPUT_CARDS(const std::string&, bool& found) { found = false; }
void TIME_LIST_READ(int) {}
int SAVEPT_GROUP_NUMBER(const std::string&) { return 0; }
void SAVEPT_ADD(int, const std::string&, int, float, float) {}
void OUTPUT_INIT() {}
void OUTPUT_PRINT() {}
void GLOBAL_OUTPUT_WRITE() {}
bool OUTPUT_TIME_CHECK(int) { return false; }
void OUTPUT_BANNER(bool& done, double) { done = true; }

}  // namespace zor
