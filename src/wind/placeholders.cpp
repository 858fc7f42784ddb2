// Empty stand-ins for the wind routines not built yet. Whoever builds one deletes it here.
#include "wind/feature.h"

namespace zor {

void WIND_CARDS(const std::string&, bool& found) { found = false; }
void WIND_PRINT() {}
void WIND_CURVE_EVAL() {}
void ATMPRES_CURVE_EVAL() {}
void WINDPRESFIELD_EVAL() {}
void METSTA_EVAL() {}
void WIND_LAGRANGIAN_UPDATE() {}

}  // namespace zor
