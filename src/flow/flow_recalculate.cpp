// Divergence recovery of a failed flow step: halve the step, put the model time back to the
// start of the step plus the new step, restore the previous time level (the sediment restores
// its own arrays).
//
// The salinity needs no restore. A flow step is repeated inside FLOW_IMP, before the step's
// salinity transport, and the flow never writes the salinity; its previous level equals its
// current one after every level shift and after every start (the salinity set-up, the
// hot-start reader and the restart group, which ends with the level shift, make them equal).
// So at a repeated step sal is already sal1, and restoring it would change no bit.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "physics/feature.h"
#include "sediment/feature.h"
#include "structures/feature.h"
#include "util/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The line that says what failed (none for an unknown cause).
std::vector<std::string> step_failure_cause(const StepFailure& why);

// Full-grid number of computational cell i.
int full_cell(int i) {
  const auto& g = grid_def;
  return i >= 1 && i <= g.idfull.ubound() ? g.idfull(i) : i;
}

// The per-cell residuals of equation e (1 pressure correction, 2 u, 3 v) of its last solve.
const Array1<float>& cell_residuals(int e) {
  const auto& f = flow_def;
  return e == 1 ? f.rspp : (e == 2 ? f.rsu : f.rsv);
}

// Full-grid cell of the largest per-cell residual of equation e (a non-finite one first), 0
// when there is none.
int largest_residual_cell(int e) {
  const auto& res = cell_residuals(e);
  const int n = std::min(grid_def.ncells, res.ubound());
  int at = 0;
  float most = -1.0f;
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(res(i))) return full_cell(i);
    if (std::fabs(res(i)) > most) {
      most = std::fabs(res(i));
      at = i;
    }
  }
  return at == 0 ? 0 : full_cell(at);
}

// The input a cell on a string of each kind takes, in messages (kinds 1..kBndKinds).
constexpr const char* kDrivenInput[kBndKinds] = {"discharge",
                                                 "tidal",
                                                 "water level",
                                                 "water level",
                                                 "water level and velocity",
                                                 "cross-shore",
                                                 "parent (nested) water level",
                                                 "parent (nested) water level and velocity",
                                                 "tidal database",
                                                 "tidal database"};

// The inputs that drive cell `full` (full-grid number) from outside the grid: the boundary
// strings it lies on and the wave forces it takes. A divergence there names them: a value within
// its range (a parent level far above the water of the grid) can drive the cell where nothing
// of the grid itself would. So do the structures at or beside the cell, which move its water by
// their own laws.
std::vector<std::string> driving_inputs(int full) {
  std::vector<std::string> out;
  const auto& g = grid_def;
  if (full < 1 || full > g.idactive.ubound()) return out;
  const int i = g.idactive(full);
  if (i < 1) return out;
  bnd_each_kind(bnd_def, [&](int kind, const auto& records, int) {
    for (int r = 1; r <= records.size(); ++r) {
      const auto& rec = records(r);
      const int n = std::min(rec.ncells, rec.cells.size());
      for (int k = 1; k <= n; ++k) {
        if (rec.cells(k) != i) continue;
        out.push_back(
            fmt::format(" Cell {} lies on a {} boundary (string {} of {}): check that "
                        "input",
                        full, kDrivenInput[kind - 1], rec.id, rec.bidfile));
        break;
      }
    }
  });
  const auto& w = steer_def;
  if (i <= w.wavestrx.ubound() && i <= w.wavestry.ubound() &&
      (w.wavestrx(i) != 0.0f || w.wavestry(i) != 0.0f))
    out.push_back(
        fmt::format(" Cell {} takes wave forces of {:.4E} and {:.4E} N/m^2 (x, y) from "
                    "the wave input: check the waves there",
                    full, w.wavestrx(i), w.wavestry(i)));
  for (auto& l : struct_divergence_notes(i)) out.push_back(std::move(l));
  return out;
}

}  // namespace

std::vector<std::string> step_failure_lines(const StepFailure& why) {
  std::vector<std::string> lines = step_failure_cause(why);
  if (lines.empty()) return lines;
  const int cell =
      why.cell != 0 || why.equation == 0 ? why.cell : largest_residual_cell(why.equation);
  for (auto& l : driving_inputs(cell)) lines.push_back(std::move(l));
  return lines;
}

namespace {

std::vector<std::string> step_failure_cause(const StepFailure& why) {
  using T = StepFailure::Test;
  const int cell =
      why.cell != 0 || why.equation == 0 ? why.cell : largest_residual_cell(why.equation);
  // A residual is a sum over the cells: the cell where the largest part of it lies.
  const std::string at_cell = cell > 0 ? fmt::format(" (largest at cell {})", cell) : "";
  const std::string card = why.card.empty() ? "a fixed limit, no card sets it" : "card " + why.card;
  switch (why.test) {
    case T::none:
      return {};
    case T::level:
      return {
          fmt::format(" The water level rose to {:.3f} m at cell {}, above its limit of "
                      "{:.3f} m ({})",
                      why.value, cell, why.limit, card)};
    case T::velocity:
      return {
          fmt::format(" The {} reached {:.3f} m/s at cell {}, beyond its limit of {:.3f} m/s "
                      "({})",
                      why.quantity, why.value, cell, why.limit, card)};
    case T::residual:
      return {fmt::format(" The {} reached {:.4E}{}, above its limit of {:.4E} ({})", why.quantity,
                          why.value, at_cell, why.limit, card)};
    case T::non_finite:
      return {fmt::format(" The {} is not finite ({}) at cell {}: every value must be finite",
                          why.quantity, why.value, cell)};
    case T::solve:
      return {
          fmt::format(" The linear solver of the {} broke down at a residual of {:.4E} "
                      "{}: its residual grew to 10 times its start, a fixed limit (card "
                      "SOLVER_TYPE chooses the solver)",
                      why.quantity, why.value, at_cell)};
  }
  return {};
}

}  // namespace

void FLOW_RECALCULATE(const StepFailure& why) {
  auto& r = run_def;
  const double old_step = r.dtime;
  // One more halving of the step it repeats; the time-step control undoes it once a step
  // converges.
  r.ndtred += 1;
  r.recalc_halvings += 1;
  r.ndtsame = 1;
  r.dtime = r.dtime0 / std::ldexp(1.0, r.ndtred);
  r.ntlev = step_time_levels();
  set_step_share(false);
  // The step restarts from its beginning (never before the start of the run).
  const std::int64_t start = std::max<std::int64_t>(r.tunits - time_units_of(old_step), 0);
  set_model_time_units(start);
  const double start_hrs = r.timehrs;
  set_model_time_units(start + time_units_of(r.dtime));
  r.stephrs = r.timehrs - start_hrs;

  // At 1/256 of the base step the run cannot be rescued. The message also goes to the
  // diagnostic file, which is often all that is left of an unattended run.
  if (r.dtime <= r.dtime0 * 0.00390625) {
    con_line("");
    // The debug datasets are written before the console is asked for a key.
    DEBUG_OUTPUT_WRITE();
    std::vector<std::string> lines{" ERROR: Model is divergent"};
    for (auto& l : step_failure_lines(why)) lines.push_back(std::move(l));
    lines.push_back(" Please check model setup and restart run");
    fatal_stop(lines, ToDiag::yes, " Press any key to continue.");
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
