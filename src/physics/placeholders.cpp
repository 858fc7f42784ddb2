// Empty stand-ins for the flow-physics routines not built yet. Whoever builds one deletes it
// here.
#include "physics/feature.h"

namespace zor {

void Q3D_DEFAULTS() {}
void Q3D_CARDS(const std::string&, bool& found) { found = false; }
void Q3D_INIT() {}
void Q3D_PRINT() {}
void Q3D_PROFILE_COEF() {}
void Q3D_PROFILE_GLOBAL() {}
void Q3D_PROFILE_STATION(int, int, const Array1<float>&, int&, Array1<float>&, Array1<float>&,
                         Array1<float>&) {}

}  // namespace zor
