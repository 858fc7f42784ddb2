// Empty stand-ins for the sediment routines not built yet. Whoever builds one deletes it here.
#include "sediment/feature.h"

namespace zor {

void SED_DEFAULTS() { sed_def = SedDef{}; }
void SED_CARDS(const std::string&, bool& found) { found = false; }
void SED_INIT() {}
void SED_PRINT() {}
void SED_IMP() {}

}  // namespace zor
