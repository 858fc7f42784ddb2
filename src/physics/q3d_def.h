// Quasi-3D mode: its switches and coefficients, the assumed vertical profiles chosen, and the
// arrays of dispersion coefficients and profile levels.
#pragma once

#include "base/array.h"

namespace zor {

struct Q3dDef {
  bool q3dmode = false;        // quasi-3D mode on (QUASI3D_MODE)
  bool q3dtoflow = true;       // dispersion terms enter the momentum equations
  bool q3dwavcur = false;      // wave-current interaction term
  float q3dwavcurfac = 0.5f;   // wave-current interaction factor
  int iq3dwavvel = 1;          // current passed to the waves: 0 NONE 1 MEAN 2 SURFACE 3 WEIGHTED
  int iq3dstream = 1;          // streamwise profile: 0 NONE 1 LOG 2 POWER
  int iq3dtrans = 0;           // transverse profile: 0 NONE 1 LINEAR
  int iq3dsurf = 0;            // surf-zone profile: 0 NONE 1 QUAD 2 LOG
  float q3dvisbase = 1.0e-4f;  // base vertical eddy viscosity (m^2/s)
  float q3dviscel = 0.0f;      // celerity coefficient of the vertical eddy viscosity
  float q3dvisshear = 0.067f;  // shear coefficient of the vertical eddy viscosity
  float q3dviseff = 0.5f;      // share of breaking and roller dissipation acting as surface stress
  float q3dslopebase = 0.05f;  // slope base value of the surf-zone log profile
  float q3dslopecoef = 0.0085f;       // slope coefficient of the surf-zone log profile
  int nq3dstat = 50;                  // levels of the station profiles, 5..100
  bool q3dlayers = false;             // layered velocities with the global output
  int nq3dglob = 3;                   // levels of the global output, 2..10
  Array1<float> f3dxx, f3dxy, f3dyy;  // dispersion coefficients (m^3/s^2)
  Array1<float> f3du, f3dv;           // dispersion terms of the momentum equations (m^2/s^2)
  Array1<float> udsx, udsy;           // surface deviation of the current (m/s)
  Array1<float> zq3dstat;             // relative heights of the station levels
  Array1<float> uq3dstat, vq3dstat;   // current at the station levels
  Array1<float> zq3dglob;             // relative heights of the global output levels
  Array2<float> uq3dglob, vq3dglob;   // (level, cell) current at the global levels
  Array2<float> q3dsedx, q3dsedy;     // (cell, class) sediment flux of the profile deviations
};
inline Q3dDef q3d_def;

}  // namespace zor
