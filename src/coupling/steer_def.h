// Wave-flow coupling state: smoothing and extrapolation settings of the steering, and the wave
// fields on the flow grid.
#pragma once

#include "base/array.h"

namespace zor {

struct SteerDef {
  int nsteer = 0;                                      // steering counter
  int nsmoothstr = 1;                                  // smoothing passes of the wave forces
  int nsmoothbrk = 3;                                  // of the breaking
  int nsmoothdiss = 0;                                 // of the dissipation
  int nsmoothper = 4;                                  // of the period
  float flowextrapdist = 0.0f, waveextrapdist = 0.0f;  // extrapolation distances (m)
  int iflowextrap = 2, iwavextrap = 2;                 // 2: distance not given
  // Wave fields on the flow grid, per cell
  Array1<float> Whgt;                // wave height (m)
  Array1<float> Whgt2;               // wave height at the next wave time (m); constant waves: Whgt
  Array1<float> Wper;                // wave period (s)
  Array1<float> Wlen;                // wave length (m)
  Array1<float> wavestrx, wavestry;  // wave force per unit area
  Array1<float> Worb, Worbrep;       // near-bed orbital velocities (m/s)
  Array1<float> Wdiss;               // wave breaking dissipation (W/m^2)
  Array1<float> Wbrk;                // wave breaking fraction
  Array1<float> Wang;                // mean wave direction (rad, grid frame, as atan2(v, u))
  Array1<float> wunitx, wunity;      // unit vector of the mean wave direction
  Array1<float> Eroller;             // roller energy at the flow cells
};
inline SteerDef steer_def;

}  // namespace zor
