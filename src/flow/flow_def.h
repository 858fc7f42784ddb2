// The hydrodynamic state shared with the grid operators, solvers and transport models.
//
// Only the members that other subsystems read are here so far; the flow model adds its own
// as it is built. Per-cell arrays have extent ncellstot, per-face arrays (ncellstot,
// nmaxfaces); the hydrodynamic initialisation creates them zero-filled.
#pragma once

#include "base/array.h"

namespace zor {

struct FlowDef {
  // Wet flag per cell, ghost cells included: 1 wet, 0 dry.
  Array1<int> iwet;
  // Skewness correction of face values and transport fluxes (card SKEWNESS_CORRECTION).
  bool skewcor = true;
  // Advection scheme code 0-8 (NONE, HYBRID, POWERLAW, EXPONENTIAL, HLPA, GAMMA, CUBISTA,
  // ALVSMART, HOAB).
  int advscheme = 3;

  // Linear-solver settings per equation e (1 pressure correction, 2 u, 3 v, 4 sediment,
  // 5 salinity), read by SOLVE; its results go to run_def.rmsres and run_def.convstat.
  Array1<int> niterslv{5, 0};     // iteration count handed to the solver
  Array1<int> niterslvset{5, 0};  // counts given on cards (0 = none); HYBRID scales them
  Array1<float> relaxslv = relax_defaults();  // under-relaxation factor
  float sorcoef = 1.8f;                       // over-relaxation factor of the SOR sweeps
  static Array1<float> relax_defaults() {
    Array1<float> r(5, 0.8f);
    r(1) = 1.0f;
    return r;
  }
  // Neighbour coefficient of face k of cell i in the linear system being assembled.
  Array2<float> acoef;
  // Volume flux through face k of cell i (m^3/s), positive out of cell i.
  Array2<float> flux;

  // Previous time level of the wet flags and face fluxes.
  Array1<int> iwet1;
  Array2<float> flux1;
  // Per-face depth and eddy viscosity.
  Array2<float> hk, visk;
  // Per cell: velocities (m/s), speed, p = 9.81 x water level (m^2/s^2), pressure correction,
  // total depth (m), water level (m).
  Array1<float> u, v, uv, p, pp, h, eta;
  Array1<float> u1, v1, p1, h1;  // previous time level
  Array1<float> u2, v2, p2, h2;  // two levels back (three-level scheme)
  // Sources of the linear system being assembled.
  Array1<float> su, sp;
  // Eddy viscosity; gradients of p, pp, u and v.
  Array1<float> vis, dpx, dpy, dppx, dppy, dux, duy, dvx, dvy;
  // Wave mass-flux velocities (m/s).
  Array1<float> us, vs;
  // Outer-iteration counter of the current flow step.
  int iterout = 0;
};
inline FlowDef flow_def;

}  // namespace zor
