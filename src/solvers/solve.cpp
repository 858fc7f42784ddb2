// The linear-system dispatcher: relaxation, residual, solver selection and outcome.
#include <cmath>

#include "base/console.h"
#include "grid/grid_def.h"
#include "solvers/factor_reuse.h"
#include "solvers/solve_start.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"
#include "solvers/vec_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Solver type in force for a call: ADI solves nothing, so it runs Gauss-Seidel sweeps; the
// five-point solvers run GMRES on grids they cannot handle. SOLVER_ALLOC has already made both
// replacements (with a warning) in a normal run; this keeps a direct call sound as well.
// A system with couplings between cells that share no face has no five-point form either.
int effective_type(int t, const CellLinks& links) {
  if (t == kSolverADI) return kSolverGaussSeidel;
  if (t >= kSolverSIP && t <= kSolverICCGSTAB && (!solver_def.five_point || !links.none()))
    return kSolverGMRES;
  return t;
}

}  // namespace

// With relaxation factor a = relaxslv(ivar), for the active cells i:
//   ap(i)  = (sum_k acoef(i,k) - sp(i)) / a
//   su(i)  = su(i) + (1 - a)*ap(i)*phi(i)
//   res(i) = iwet(i)*(su(i) + sum_k acoef(i,k)*phi(nb_k) - ap(i)*phi(i)) / ap(i)
//   first_residual = sqrt(sum res^2 / ncells)
// (the start loop, SolveStart: the Krylov solvers run it in the first loop of their team, the
// others after it), then the solver of the solver type and equation runs and returns its
// outcome (status 0 when it diverged); a residual or a solution that is not finite is status 0
// as well. In debug mode the first cell whose solution is NaN is reported.
SolveOutcome SOLVE(const Array1<int>& iwet, const Array2<float>& acoef, Array1<float>& su,
                   const Array1<float>& sp, Array1<float>& res, Array1<float>& phi, int ivar,
                   const CellLinks& links, float reduction) {
  SOLVER_WORK_ALLOC();
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  const float alpha = sd.relaxslv(ivar);
  auto& ap = sd.ap;
  FactorReuse reuse(ivar);
  SolveStart start{iwet, acoef, su, sp, res, phi, ap, 1.0f / alpha, 1.0f - alpha};
  start.mask = reuse.mask_to_compare();
  start.links = &links;
  start.reduction = reduction;
  auto& nit = sd.niterslv;
  auto& nit0 = sd.niterslvset;
  SolveOutcome out;
  switch (effective_type(sd.solvertype, links)) {
    case kSolverGaussSeidel:
      start.form();
      out = GAUSS_SEIDEL(nit(ivar), acoef, ap, su, phi, links);
      break;
    case kSolverGaussSeidelSOR:
      start.form();
      if (ivar == 1 && start.rms() < 0.001f)
        out = GAUSS_SEIDEL_SOR(nit(1), sd.sorcoef, acoef, ap, su, phi, links);
      else
        out = GAUSS_SEIDEL(nit(ivar), acoef, ap, su, phi, links);
      break;
    case kSolverBiCGSTAB:
      out = PBICGSTAB(nit(ivar), start, reuse);
      break;
    case kSolverGMRES:
      out = PGMRES(nit(ivar), start, reuse);
      break;
    case kSolverHybrid:
      start.form();
      if (ivar == 1 && start.rms() > 0.0001f) {
        out = PBICGSTAB(nit(1), start, reuse);
      } else {
        // Scaled sweep counts: four times the base counts of the pressure correction, u and
        // v; three times those of u and v for sediment and salinity. The stored counts are
        // left as they are.
        const int scaled[6] = {0, 4 * nit0(1), 4 * nit0(2), 4 * nit0(3), 3 * nit0(2), 3 * nit0(3)};
        if (ivar == 1 && start.rms() < 0.001f)
          out = GAUSS_SEIDEL_SOR(scaled[1], sd.sorcoef, acoef, ap, su, phi, links);
        else
          out = GAUSS_SEIDEL(scaled[ivar], acoef, ap, su, phi, links);
      }
      break;
    case kSolverSIP:
      start.form();
      out = SIP5(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverICCG:
      start.form();
      if (ivar == 1)
        out = ICCG5(nit(1), acoef, ap, su, phi);
      else
        out = SIP5(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverICCGSTAB:
      start.form();
      if (ivar == 1)
        out = ICCG5(nit(1), acoef, ap, su, phi);
      else
        out = ICCGSTAB5(nit(ivar), acoef, ap, su, phi);
      break;
    default:
      start.form();
      break;
  }

  const float rms = start.rms();
  out.first_residual = rms;

  // A residual or a solution that is not finite is a failed solve in every mode.
  if (start.phi_abs < 0.0) start.phi_abs = sumabs_d(n, phi.data());
  if (!std::isfinite(rms) || !std::isfinite(start.phi_abs)) out.status = 0;

  if (run_def.debugmode) {
    for (int i = 1; i <= n; ++i) {
      if (ISNAN(phi(i))) {
        con_line("isnan(phi(i))");
        SOLVER_FAIL_DUMP(i, ivar);
        out.status = 0;
        return out;
      }
    }
  }
  return out;
}

}  // namespace zor
