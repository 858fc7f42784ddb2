// Stand-ins for the quasi-3D routines still being built; each is deleted when its routine
// is built.
#include "physics/feature.h"
#include "physics/q3dprof_lib.h"

namespace zor {

void Q3D_DEFAULTS() {}
void Q3D_CARDS(const std::string&, bool& found) { found = false; }
void Q3D_INIT() {}
void Q3D_PRINT() {}
void Q3D_PROFILE_COEF() {}
void Q3D_PROFILE_GLOBAL() {}
void Q3D_PROFILE_STATION(int, int, const Array1<float>&, int&, Array1<float>&, Array1<float>&,
                         Array1<float>&) {}

void Q3D_WAVE_VELOCITY(Array1<float>&, Array1<float>&) {}
void Q3D_WAVE_VELOCITY_WEIGHTED(Array1<float>&, Array1<float>&) {}
float Q3D_SURFACE_STRESS(int, float&, float&, float& ustars) {
  ustars = 0.0f;
  return 0.0f;
}
void Q3D_PROFILE_SED() {}

}  // namespace zor
