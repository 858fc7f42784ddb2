// The flow time loop. After the flow initialisation, while the model time is short of the end
// time, one time step does, in order:
//
//   1. Time-step control (FLOW_TIME_ADVANCE): the step count; the time step, ramped up during
//      spin-up, halved after a slow step and doubled back after quiet steps, doubled back
//      after a recalculated step once a step converges; the model time
//      advanced by the step (held during spin-up), the ramp of the forcing, and whether the
//      step uses two or three time levels.
//   2. The flow step (FLOW_IMP): boundary values, wet and dry cells, waves, wind and
//      atmospheric pressure at the new time; outer iterations of the u and v momentum solves
//      and the pressure correction, each followed by the corrections of face fluxes,
//      velocities and water levels, until they converge or reach their limit (a diverged or
//      failed attempt restarts the step with half the time step); then the end-of-step
//      velocities and water level, bed friction, the structure report and the step's extremes.
//   3. Sediment transport, then salinity, each when switched on; the hot-start file when one
//      is due.
//   4. Output: past the last output time of an earlier run (all steps after a cold start), the
//      Tecplot, solution, time-series, save-point and statistics output that is switched on
//      and due; up to it, only what the earlier run left unwritten at that time.
//   5. Level shift (UPDATE): velocities, water levels, depths, wet cells and face fluxes (and
//      bed, concentrations and salinity) become the previous time level.
//
// After the last step the flow's arrays are freed.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "salinity/feature.h"
#include "sediment/feature.h"
#include "util/feature.h"
#include "util/run_def.h"

namespace zor {

void flow_time_loop(const FeatureTable& t) {
  feature_call(t.initialise);
  auto& r = run_def;
  // Without a positive base step the model time could never reach the end time.
  if (r.timeend > r.timesec && !(r.dtime0 > 0.0))
    fatal_stop({"ERROR: Invalid time step: " + std::to_string(r.dtime0) + " s",
                "  Give a positive time step with the card HYDRO_TIMESTEP in " + r.flowfile});
  // A run that starts at or after its end (a hot start past DURATION_RUN) computes no step.
  if (!(r.timeend > r.timesec))
    warn({fmt::format("WARNING: The run starts at {:.4f} h, at or after its end at {:.4f} h",
                      r.timesec / 3600.0, r.timeend / 3600.0),
          "  No time step is computed; check DURATION_RUN and the hot-start file"});
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    feature_call(t.flow_imp);
    for (const auto& c : t.step_models) feature_call(c);
    if (r.timehrs > hot_def.hottime) {
      for (const auto& c : t.step_output) feature_call(c);
    } else {
      feature_call(t.stored_time_output);
    }
    if (statistics_due())
      for (const auto& c : t.statistics) feature_call(c);
    UPDATE();
  }
  fluxbnd_shortfall_summary();
  feature_call(t.flow_dealloc);
}

void FLOW_TIME_LOOP() { flow_time_loop(flow_feature_table()); }

// Time-step control:
//   spin-up      dt = dt0 (n+1)/(nspinup+1) for the first nspinup steps, time held;
//   halving      dt = dt0/2^ndtred after a slow step (convstat 3), while dt0/dt <= 8;
//   return       a halving made by a recalculated step (the divergence recovery) is undone
//                after each step that ends within its limits and is not slow, one a step: it
//                served the step it repeated, not the steps after it;
//   recovery     a halving made after a slow step is undone after quiet steps;
//   both double the step only at a time that the doubled step reaches exactly, so the time
//   stays on multiples of the larger step;
//   ramp         0.5 - 0.5 cos(pi min(t, T)/T), t and T in hours.
namespace {

// Undoes one halving of the step when the model time is a multiple of the doubled step (within
// 0.01 s); returns whether it did.
bool double_step_on_its_multiples() {
  auto& r = run_def;
  if (r.ndtred < 1) return false;
  const double c = r.dtime0 / std::ldexp(1.0, r.ndtred - 1);
  const double rem = std::fmod(r.timesec + c, c);
  if (!(rem < 0.01 || std::fabs(rem - c) < 0.01)) return false;
  r.dtime = c;
  r.ndtred -= 1;
  r.ndtsame = 0;
  return true;
}

}  // namespace

void FLOW_TIME_ADVANCE() {
  auto& r = run_def;
  r.ntime += 1;
  con_line("");

  bool advance = true;
  if (r.ntime <= r.nspinup) {
    r.dtime = r.dtime0 * (r.ntime + 1) / (r.nspinup + 1);
    advance = false;
  } else if (r.convstat == 3 && r.dtime0 / r.dtime <= 8.0) {
    con_line(" Time Step Reduced");
    r.ndtred += 1;
    r.dtime = r.dtime0 / std::ldexp(1.0, r.ndtred);
    r.ndtsame = 0;
  } else if (r.convstat != 3 && r.recalc_halvings >= 1) {
    if (double_step_on_its_multiples()) r.recalc_halvings -= 1;
  } else {
    const float res = r.rmsres(1);
    const bool quiet = (r.ndtsame >= 2 && res < r.resptarget / 100.0f) ||
                       (r.ndtsame >= 4 && res < r.resptarget / 10.0f);
    if (quiet && double_step_on_its_multiples())
      r.recalc_halvings = std::min(r.recalc_halvings, r.ndtred);
  }

  r.stephrs = 0.0;
  if (advance) {
    r.ndtsame += 1;
    const double start = r.timehrs;
    set_model_time_units(r.tunits + time_units_of(r.dtime));
    r.stephrs = r.timehrs - start;
    r.ramp = r.rampdur > 0.0
                 ? COS_RAMP(static_cast<float>(r.timehrs), static_cast<float>(r.rampdur))
                 : 1.0f;
  }

  r.ntlev = step_time_levels();
  set_step_share(true);
}

// Level shift at the end of a step: the flow's arrays, then the sediment's and the salinity's
// (each does nothing when its transport is off).
void UPDATE() { end_of_step_level_shift(); }

}  // namespace zor
