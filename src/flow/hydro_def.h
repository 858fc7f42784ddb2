// Settings of the flow model: water properties and wetting and drying.
#pragma once

namespace zor {

struct HydroDef {
  float rhow = 1025.0f;       // water density (kg/m^3)
  float viscos = 1.1812e-6f;  // kinematic viscosity (m^2/s)
  float hmin = 0.05f;         // drying depth (m)
  bool ponding = false;       // water ponding allowed (WATER_PONDING)
  int nthreads = 1;           // threads of the parallel loops
};
inline HydroDef hydro_def;

}  // namespace zor
