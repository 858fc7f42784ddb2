// Outer-iteration control of the flow step: from the residuals of the p', u and v systems and
// the extremes of the iterate, decide whether the iteration goes on (1), has converged (2), has
// diverged (0) or ended at its limit with residuals above their targets but within their
// maxima (3, slow). At its limit, whatever the limit, a residual above its maximum is a
// divergence.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fortran_format.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// A residual that stays above this fraction of the smallest one of the step before the last two
// iterations no longer falls: two more iterations removed less than a tenth of it.
constexpr float kNoLongerFalls = 0.9f;
// The smallest residuals before any iteration (as RunDef starts them).
constexpr float kNoResidualYet = 1.0e10f;

// Debug-mode report of a decision: the code, the iteration and the values that decided it.
void report_decision(int code, int iter, std::initializer_list<float> values, bool to_diag) {
  std::string line = fmt_I(code, 3) + " " + fmt_I(iter, 5);
  for (const float v : values) line += "   " + fmt_ES(v, 12, 5);
  con_line(line);
  if (to_diag) diag_append({line});
}

// Cards that set the limits of a step.
constexpr const char* kLevelCard = "WATER_LEVEL_MAX";
constexpr const char* kVelocityCard = "VELOCITY_MAX";
// Fixed limits of the rms residuals: at any iteration, and after the fifth or at the limit.
constexpr float kResidualAlways = 1.0f;
constexpr float kResidualAfterFive = 0.1f;
// Roundings of half a unit in the last place of the level that the continuity's source in single
// precision carries (see FLOW_CONVERGENCE).
constexpr float kLevelRoundings = 4.0f;

// The largest of the three residuals, against a limit that no card sets.
StepFailure residual_failure(float rp, float ru, float rv, float limit) {
  const int e = rp >= ru && rp >= rv ? 1 : (ru >= rv ? 2 : 3);
  const float value = e == 1 ? rp : (e == 2 ? ru : rv);
  return {StepFailure::Test::residual, flow_residual_name(e), 0, value, limit, "", e};
}

// The pressure-correction residual rp above the limit of its card at the last iteration.
StepFailure pressure_above_max(float rp) {
  return {StepFailure::Test::residual,
          flow_residual_name(1),
          0,
          rp,
          run_def.respmax,
          "PRESSURE_MAX_RESIDUAL",
          1};
}

// A residual that grew to `times` its limit of the step's reference while above the target
// (limits no card sets).
StepFailure growth_failure(float np, float nuv, float times) {
  const auto& r = run_def;
  const bool p = np >= times * r.respnorm;
  return {StepFailure::Test::residual,
          p ? "pressure-correction residual over that of the step's second iteration"
            : "momentum residual over that of the step's second iteration",
          0,
          p ? np : nuv,
          times * (p ? r.respnorm : r.resvnorm),
          "",
          p ? 1 : (r.rmsres(2) / r.rmsresfirst(2) >= r.rmsres(3) / r.rmsresfirst(3) ? 2 : 3)};
}

// A residual above the limit of its card at the last iteration (the pressure correction's
// first, when it lies above the level's roundings too: p_above), with the debug-mode report of the
// decision.
StepFailure exhausted_above_max(int n, float rp, float ru, float rv, bool p_above) {
  const auto& r = run_def;
  const float ruv = std::max(ru, rv);
  if (r.debugmode) {
    const std::string line = fmt::format(" 8 {} {} {}", n, rp, ruv);
    con_line(line);
    diag_append({line});
  }
  if (p_above) return pressure_above_max(rp);
  const int e = ru >= rv ? 2 : 3;
  return {StepFailure::Test::residual,
          flow_residual_name(e),
          0,
          ruv,
          r.resvmax,
          "VELOCITY_MAX_RESIDUAL",
          e};
}

// The first residual or extreme that is not finite, or none.
StepFailure non_finite_failure() {
  const auto& r = run_def;
  for (int e = 1; e <= 3; ++e)
    if (!std::isfinite(r.rmsres(e)))
      return {StepFailure::Test::non_finite, flow_residual_name(e), 0, r.rmsres(e), 0.0f, "", e};
  if (!std::isfinite(r.pextr))
    return {StepFailure::Test::non_finite, "water level", r.ipextr, level_of(r.pextr), 0.0f, "", 0};
  if (!std::isfinite(r.uextr))
    return {StepFailure::Test::non_finite, "u velocity", r.iuextr, r.uextr, 0.0f, "", 0};
  if (!std::isfinite(r.vextr))
    return {StepFailure::Test::non_finite, "v velocity", r.ivextr, r.vextr, 0.0f, "", 0};
  return {};
}

}  // namespace

StepFailure FLOW_CONVERGENCE() {
  auto& r = run_def;
  const int n = flow_def.iterout;
  const float rp = r.rmsres(1), ru = r.rmsres(2), rv = r.rmsres(3);
  const float ruv = std::max(ru, rv);
  const float rmax = std::max(rp, ruv);
  const bool debug = r.debugmode;

  // Reference residuals: those of the second iteration (of the first when there is one).
  if (n <= 2)
    for (int k = 1; k <= 3; ++k) {
      r.rmsresfirst(k) = std::max(r.rmsres(k), 1.0e-15f);
      r.rmsresprev(k) = r.rmsresfirst(k);
    }

  // The smallest pressure residual of iterations 1 .. n-2, and this one for the next call.
  r.rmsminp = n <= 1 ? kNoResidualYet : std::min(r.rmsminp, r.rmslastp);
  const float minp = r.rmsminp;
  r.rmslastp = rp;

  // A non-finite residual or extreme fails every comparison below: it is a divergence.
  if (auto why = non_finite_failure(); why.test != StepFailure::Test::none) {
    r.convstat = 0;
    return why;
  }

  if (rmax > 1.0f) {
    r.convstat = 0;
    return residual_failure(rp, ru, rv, kResidualAlways);
  }
  // The first five iterations go on, unless the step ends with one: a step is judged at its
  // limit whatever the limit, so one that ends above a residual's maximum is recalculated.
  if (n <= 5 && n < r.maxit) {
    r.convstat = 1;
    return {};
  }
  if (rmax > kResidualAfterFive) {
    r.convstat = 0;
    return residual_failure(rp, ru, rv, kResidualAfterFive);
  }
  // The level limit is a limit on the rise of the water: a basin far below its datum is no
  // divergence, and a runaway fall shows in the residuals and velocities. While every level
  // stays above -wsemax this is the same test as one on the level of largest size.
  if (std::fabs(r.uextr) > r.velmax || std::fabs(r.vextr) > r.velmax || r.pmax > r.wsemax) {
    r.convstat = 0;
    if (r.pmax > r.wsemax)
      return {StepFailure::Test::level, "water level",      r.ipmax,
              level_of(r.pmax),         level_of(r.wsemax), kLevelCard};
    const bool u = std::fabs(r.uextr) > r.velmax;
    return {StepFailure::Test::velocity,
            u ? "u velocity" : "v velocity",
            u ? r.iuextr : r.ivextr,
            u ? r.uextr : r.vextr,
            r.velmax,
            kVelocityCard};
  }

  r.rmsnormp = rp / r.rmsresfirst(1);
  r.rmsnormuv = std::max(ru / r.rmsresfirst(2), rv / r.rmsresfirst(3));
  const float np = r.rmsnormp, nuv = r.rmsnormuv;
  if ((np >= 10.0f * r.respnorm || nuv >= 10.0f * r.resvnorm) && rp > r.resptarget) {
    if (debug) report_decision(2, n, {np, nuv, rp}, true);
    r.convstat = 0;
    return growth_failure(np, nuv, 10.0f);
  }

  // Half a unit in the last place of the largest level (eps/2 |p|, m^2/s^2: 5.8e-7 for water
  // 1 m above the datum): the single-precision level leaves a pressure residual of about that
  // size that no iteration removes.
  const float p_roundoff = 0.5f * std::numeric_limits<float>::epsilon() * std::fabs(r.pextr);
  // A pressure residual above the maximum of its card but within a few such roundings (those
  // of the continuity's source in single precision: the storage of the new level, of the levels
  // before, their sum and the faces' sum, kLevelRoundings of them) says nothing of divergence:
  // it is a correction of the level of a few units in its last place, and the step's closure
  // keeps the water whatever residual the step ends with. A card that asks for less asks for
  // what the level cannot hold; recalculating the step does not help, since with the pressure
  // correction's face coefficients above its storage (a wave crossing several cells in a step)
  // the residual after a given number of iterations does not fall with the step's length.
  // Recalculated, such steps halved until the run stopped as divergent: the flats of 30 x 15
  // cells 3.1 m deep at 300 s with 3 iterations and a maximum of 1e-6 ended the iterations at
  // 1.2e-6 .. 2.5e-6 at every length from 300 s down to 2.3 s (1.7e-6 the round-off of their
  // level; 12 iterations reach 4.6e-7).
  const float p_above_level = kLevelRoundings * p_roundoff;
  const bool p_above_max = rp > r.respmax && rp > p_above_level;

  if (n == r.maxit) {
    if ((np >= r.respnorm || nuv >= r.resvnorm) && p_above_max) {
      if (debug) report_decision(4, n, {np, nuv, rp}, false);
      r.convstat = 0;
      return pressure_above_max(rp);
    }
    // A step that ends at its limit with a residual above the maximum of its card has not
    // converged, however far that residual has come down from the step's reference: accepted,
    // it would carry its error into the water of the cells (a closed basin gains or loses
    // water). It is recalculated with a shorter step instead.
    if (p_above_max || ruv > r.resvmax) {
      r.convstat = 0;
      return exhausted_above_max(n, rp, ru, rv, p_above_max);
    }
    if ((np >= r.respnorm / 5.0f || nuv >= r.resvnorm / 5.0f) && rp > r.resptarget) {
      if (debug) report_decision(12, n, {np, nuv, rp}, true);
      r.convstat = 3;
      return {};
    }
  }

  if (rp <= r.respmin && ruv <= r.resvmin) {
    if (debug) report_decision(5, n, {rp, ruv}, true);
    r.convstat = 2;
    return {};
  }

  // Stagnation at round-off: the pressure residual no longer falls and lies within what the
  // single-precision level leaves, half a unit in the last place of the largest level
  // (eps/2 |p|, m^2/s^2: 5.8e-7 for water 1 m above the datum), while the velocity residual is
  // at its minimum. No iteration removes that residual; the further the level stands from the
  // datum, the larger it is, so without this test the step would run to its limit there.
  if (rp <= p_roundoff && rp > kNoLongerFalls * minp && ruv <= r.resvmin) {
    if (debug) report_decision(10, n, {minp, p_roundoff, rp, ruv}, true);
    r.convstat = 2;
    return {};
  }

  // At the limit every residual is at or below its maximum here (see above): the step is slow
  // while one stays above its target.
  if (n == r.maxit) {
    if (rp > r.resptarget || ruv > r.resvtarget) {
      if (debug) report_decision(13, n, {np, nuv, rp, ruv}, true);
      r.convstat = 3;
      return {};
    }
  }

  // Stagnation, tested on even iterations past half the limit, over drops since the last
  // point at which both residuals had decreased.
  r.convstat = 1;
  if (n <= r.maxit / 2 || n % 2 == 1) return {};
  r.rmsdropp = r.rmsresprev(1) - rp;
  r.rmsdropuv = std::max(r.rmsresprev(2), r.rmsresprev(3)) - ruv;
  if (r.rmsdropp < 0.0f || r.rmsdropuv < 0.0f) return {};
  if (r.rmsdropp <= r.respstag && r.rmsdropuv <= r.resvstag) {
    if (debug) report_decision(9, n, {r.rmsdropp, r.rmsdropuv, rp, ruv}, true);
    r.convstat = 2;
    return {};
  }
  for (int k = 1; k <= 3; ++k) r.rmsresprev(k) = r.rmsres(k);
  return {};
}

}  // namespace zor
