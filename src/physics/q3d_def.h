// Quasi-3D mode: its switch (the mode's settings and profile arrays come with the mode).
#pragma once

#include "base/array.h"

namespace zor {

struct Q3dDef {
  bool q3dmode = false;  // quasi-3D mode on (QUASI3D_MODE)
  // Read by the output (set by the quasi-3D cards when the mode is built).
  bool q3dlayers = false;                         // layered velocities with the global output
  bool q3dwavcur = false;                         // wave-current interaction term
  int nq3dglob = 3;                               // levels of the global output, 2..10
  int nq3dstat = 50;                              // levels of the station profiles, 5..100
  Array1<float> zq3dstat;                         // relative heights of the station levels
  Array1<float> uq3dstat, vq3dstat;               // current at the station levels
  Array2<float> uq3dglob, vq3dglob;               // (level, cell) current at the global levels
  Array1<float> f3dxx, f3dxy, f3dyy, f3du, f3dv;  // dispersion coefficients and terms
  Array1<float> udsx, udsy;                       // wave-current interaction term
};
inline Q3dDef q3d_def;

}  // namespace zor
