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

float Q3D_VERTVIS(float, float, float) { return 0.0f; }
void Q3D_VISSLOPE(float, float, float, float&, float&) {}
void Q3D_TRANS_COEF(float, float, float, float, float, float, float&, float&) {}
void Q3D_QUAD_COEF(float, float, float, float, float, float, float&, float&, float&, float&) {}
void Q3D_QUAD_DISP(float, float, float, float, float, float&, float&, float&) {}
void Q3D_QUAD_SURF(float, float, float, float, float&, float&) {}
void Q3D_QUAD_EVAL(int, const float*, float, float, float, float, float, float, float*, float*) {}
void Q3D_LINVIS_COEF(float, float, float, float, float, float, float, float&, float&, float&,
                     float&, float&, float&, float&) {}
void Q3D_LINVIS_DISP(float, float, float, float, float, float, float, float, float&, float&,
                     float&) {}
void Q3D_LINVIS_SURF(float, float, float, float, float, float, float, float&, float&) {}
void Q3D_LINVIS_EVAL(int, const float*, float, float, float, float, float, float, float, float,
                     float, float*, float*) {}
void Q3D_LOG_DISP(float, float, float, float, float, float, float, float, float, float&, float&,
                  float&) {}
void Q3D_LOG_SURF(float, float, float, float, float, float, float, float, float&, float&) {}
void Q3D_LOG_EVAL(int, const float*, float, float, float, float, float, float, float, float, float*,
                  float*) {}
void Q3D_POWER_DISP(float, float, float, float, float, float, float, float, float, float&, float&,
                    float&) {}
void Q3D_POWER_SURF(float, float, float, float, float, float, float, float&, float&) {}
void Q3D_POWER_EVAL(int, const float*, float, float, float, float, float, float, float, float,
                    float*, float*) {}
void Q3D_WAVCUR_DISP(float, float, float, float, float, float&, float&, float&) {}
void Q3D_QUAD_WAVEWEIGHT(float, float, float, float, float, float, float&, float&) {}
void Q3D_LINVIS_WAVEWEIGHT(float, float, float, float, float, float, float, float, float&, float&) {
}
void Q3D_LOG_WAVEWEIGHT(float, float, float, float, float, float, float, float, float, float,
                        float&, float&) {}
void Q3D_SED_EXP_FLUX(float, float, float, float, float, float, float, float, float&, float&) {}
void Q3D_WAVE_VELOCITY(Array1<float>&, Array1<float>&) {}
void Q3D_WAVE_VELOCITY_WEIGHTED(Array1<float>&, Array1<float>&) {}
float Q3D_SURFACE_STRESS(int, float&, float&, float& ustars) {
  ustars = 0.0f;
  return 0.0f;
}
void Q3D_PROFILE_SED() {}

}  // namespace zor
