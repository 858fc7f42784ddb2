// Divergence recovery of a failed flow step: halve the step, put the model time back to the
// start of the step plus the new step, restore the previous time level (the sediment restores
// its own arrays).
//
// The salinity needs no restore. A flow step is repeated inside FLOW_IMP, before the step's
// salinity transport, and the flow never writes the salinity; its previous level equals its
// current one after every level shift and after every start (the salinity set-up, the
// hot-start reader and the restart group, which ends with the level shift, make them equal).
// So at a repeated step sal is already sal1, and restoring it would change no bit.
#include <cmath>

#include "base/console.h"
#include "base/fatal.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "physics/feature.h"
#include "sediment/feature.h"
#include "util/feature.h"
#include "util/run_def.h"

namespace zor {

void FLOW_RECALCULATE() {
  auto& r = run_def;
  const double old_step = r.dtime;
  r.ndtred += 1;
  r.ndtsame = 1;
  r.dtime = r.dtime0 / std::ldexp(1.0, r.ndtred);
  r.ntlev = step_time_levels();
  // The step restarts from its beginning (never before the start of the run).
  set_model_time_units(std::max<std::int64_t>(r.tunits - time_units_of(old_step), 0) +
                       time_units_of(r.dtime));

  // At 1/256 of the base step the run cannot be rescued. The message also goes to the
  // diagnostic file, which is often all that is left of an unattended run.
  if (r.dtime <= r.dtime0 * 0.00390625) {
    con_line("");
    // The debug datasets are written before the console is asked for a key.
    DEBUG_OUTPUT_WRITE();
    fatal_stop({" ERROR: Model is divergent", " Please check model setup and restart run"},
               ToDiag::yes, " Press any key to continue.");
  }
  con_line("");
  con_line(" Time Step Reduced. Recalculating ...");

  const int n = grid_def.ncellstot;
  const int nf = grid_def.nmaxfaces;
  auto& f = flow_def;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    f.u(i) = f.u1(i);
    f.v(i) = f.v1(i);
    f.p(i) = f.p1(i);
    f.h(i) = f.h1(i);
    f.iwet(i) = f.iwet1(i);
    for (int k = 1; k <= nf; ++k) f.flux(i, k) = f.flux1(i, k);
    f.pp(i) = 0.0f;
    f.dppx(i) = 0.0f;
    f.dppy(i) = 0.0f;
  }
  SED_RESTORE_LEVEL();

  // Wet and dry state, gradients, face values and depths, friction and eddy viscosity of the
  // restored level.
  FLOW_WETDRY();
  flow_face_values();
  FRIC_EVAL();
  FLOW_EDDYVIS();
}

}  // namespace zor
