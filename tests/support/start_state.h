// The start of a flow run for tests that build the grid and set the levels and velocities by
// hand: the defaults and initialisations of the modules a flow step uses, then the start state as
// the time loop completes it before the first step: wet flags, bed slopes and face elevations, face
// values, friction, eddy viscosity and face fluxes, then the old-level copies.
#pragma once

#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "solvers/feature.h"
#include "structures/feature.h"
#include "wind/feature.h"

namespace zor::test {

// The defaults of the modules a flow step uses, before the grid is built.
inline void flow_module_defaults() {
  HYDRO_DEFAULTS();
  SOLVER_DEFAULTS();
  FRIC_DEFAULTS();
  BND_DEFAULTS();
  STRUCT_DEFAULTS();
  WIND_DEFAULTS();
  DERIV_DEFAULTS();
}

// The initialisations of the boundaries, solvers, flow arrays, face weights, derivative
// stencils, friction and wind, in the order of the run's start-up, on the grid in grid_def.
inline void init_flow_modules() {
  BND_INIT();
  SOLVER_ALLOC();
  HYDRO_INIT();
  INTP_SETUP();
  DERIV_INIT();
  FRIC_INIT();
  WIND_INIT();
}

inline void complete_start_state() {
  auto& g = grid_def;
  auto& f = flow_def;
  FLOW_WETDRY();
  GRADXY(flow_def.iwet, g.zb, 0, der_def.ideriv, 0, g.dzbx, g.dzby);
  INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, g.zb, 0, g.zbk, g.dzbx, g.dzby);
  FLOW_GRAD_INTERP();
  FRIC_EVAL();
  FLOW_EDDYVIS();
  FLOW_CONVFLUX();
  f.iwet1 = f.iwet;
  f.u1 = f.u;
  f.v1 = f.v;
  f.p1 = f.p;
  f.h1 = f.h;
  f.flux1 = f.flux;
}

}  // namespace zor::test
