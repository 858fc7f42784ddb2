// Stand-ins for the salinity routines not built yet. Whoever builds one deletes it here.
#include "salinity/feature.h"

namespace zor {

void SAL_DEFAULTS() { sal_def = SalDef{}; }
void SAL_CARDS(const std::string&, bool& found) { found = false; }
void SAL_PRINT() {}
void SALBND_RESIZE() {}
void SALBND_INIT() {}
void SALBND_SERIES_READ(const std::string&, const std::string&, int, const Array1<int>&,
                        const Array1<int>&, int&) {}
void SALBND_UPDATE() {}
void SAL_INIT() {}
void SAL_IC_SCATTER() {}
void SAL_IC_FIX() {}
void SAL_IMP() {}
void COEFFSOURCESINK_SAL(ApFunction) {}
void BOUND_SAL() {}

}  // namespace zor
