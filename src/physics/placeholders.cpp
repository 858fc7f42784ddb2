// Empty stand-ins for the flow-physics routines not built yet. Whoever builds one deletes it
// here.
#include "physics/feature.h"

namespace zor {

void VEG_CARDS(const std::string&, bool& found) { found = false; }
void VEG_INIT() {}
void Q3D_DEFAULTS() {}
void Q3D_CARDS(const std::string&, bool& found) { found = false; }
void Q3D_INIT() {}
void Q3D_PRINT() {}
void Q3D_PROFILE_COEF() {}

// Distance to the nearest dry cell of the mixing-length model: not computed yet.
void DISTANCE2WALL(Array1<float>&) {}

}  // namespace zor
