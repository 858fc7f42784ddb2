// Empty stand-ins for the wind routines not built yet. Whoever builds one deletes it here.
#include "wind/feature.h"

namespace zor {

void WIND_DEFAULTS() {}
void WIND_CARDS(const std::string&, bool& found) { found = false; }
void WIND_INIT() {}
void WIND_PRINT() {}

}  // namespace zor
