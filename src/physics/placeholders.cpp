// Empty stand-ins for the flow-physics routines not built yet. Whoever builds one deletes it
// here.
#include "physics/feature.h"

namespace zor {

void Q3D_DEFAULTS() {}
void Q3D_CARDS(const std::string&, bool& found) { found = false; }
void Q3D_INIT() {}
void Q3D_PRINT() {}
void Q3D_PROFILE_COEF() {}

}  // namespace zor
