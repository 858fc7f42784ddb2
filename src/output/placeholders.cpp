// Empty stand-ins for the output, statistics and hot-start routines not built yet. Whoever
// builds one deletes it here.
#include "output/feature.h"

namespace zor {

void STAT_READ() {}
void STAT_CARDS(const std::string&, bool& found) { found = false; }
void STAT_INIT() {}
void STAT_PRINT() {}
void FLOW_STAT() {}
void SED_STAT() {}
void SAL_STAT() {}
void WAVE_STAT() {}

}  // namespace zor
