// Empty stand-ins for the salinity routines not built yet. Whoever builds one deletes it here.
#include "salinity/feature.h"

namespace zor {

void SAL_DEFAULTS() { sal_def = SalDef{}; }
void SAL_CARDS(const std::string&, bool& found) { found = false; }
void SAL_INIT() {}
void SAL_PRINT() {}
void SAL_IMP() {}

}  // namespace zor
