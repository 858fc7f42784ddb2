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
  // Neighbour coefficient of face k of cell i in the linear system being assembled.
  Array2<float> acoef;
  // Volume flux through face k of cell i (m^3/s), positive out of cell i.
  Array2<float> flux;
};
inline FlowDef flow_def;

}  // namespace zor
