// The linear-system dispatcher: relaxation, residual, solver selection and outcome.
#include <cmath>

#include "base/console.h"
#include "grid/grid_def.h"
#include "solvers/par_sum.h"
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
int effective_type(int t) {
  if (t == kSolverADI) return kSolverGaussSeidel;
  if (t >= kSolverSIP && t <= kSolverICCGSTAB && !solver_def.five_point) return kSolverGMRES;
  return t;
}

// The equation's own factor set of a Krylov solve of equation ivar, or nullptr when it uses
// the shared set.
IluFactors* own_factors(int ivar) {
  auto& sd = solver_def;
  if (!sd.ilu_reuse || ivar < 1 || ivar > 3 || sd.ilu[ivar].alu.size() == 0) return nullptr;
  return &sd.ilu[ivar];
}

// The factor set a Krylov solve preconditions with: the equation's own set for the pressure
// correction, u and v when it is sized, with its factors marked stale when the step, its length
// or the wet cells differ from those of the factorised matrix (start.factors_fit); else the
// shared set, factorised afresh. Factors are kept within a step only, so that a run continued
// from a hot-start file repeats the uninterrupted run bit for bit.
IluFactors& krylov_factors(const SolveStart& start, const Array1<int>& iwet, double changed) {
  auto& sd = solver_def;
  if (!start.own) {
    sd.ilu[0].current = false;
    return sd.ilu[0];
  }
  IluFactors& f = *start.own;
  if (!start.factors_fit(changed)) {
    f.current = false;
    factors_made_for(f, iwet);
  }
  return f;
}

}  // namespace

void factors_made_for(IluFactors& f, const Array1<int>& iwet) {
  f.dtime = run_def.dtime;
  f.step = run_def.ntime;
  auto& mask = f.wetmask;
  const bool all_wet = iwet.size() < grid_def.ncells;
  const int nm = mask.size();
#pragma omp parallel for schedule(static) if (nm >= detail::kParallelMin)
  for (int i = 1; i <= nm; ++i) mask(i) = all_wet ? 1 : (iwet(i) != 0 ? 1 : 0);
}

// With relaxation factor a = relaxslv(ivar), for the active cells i:
//   ap(i)  = (sum_k acoef(i,k) - sp(i)) / a
//   su(i)  = su(i) + (1 - a)*ap(i)*phi(i)
//   res(i) = iwet(i)*(su(i) + sum_k acoef(i,k)*phi(nb_k) - ap(i)*phi(i)) / ap(i)
//   first_residual = sqrt(sum res^2 / ncells)
// (with, for a Krylov solve that may reuse its factors, the count of cells whose wet state
// has changed since the factorisation, in the same loop), then the solver of the solver type and
// equation runs and returns its outcome (status 0 when it diverged); a residual or a solution that
// is not finite is status 0 as well. In debug mode the first cell whose solution is NaN is
// reported.
SolveOutcome SOLVE(const Array1<int>& iwet, const Array2<float>& acoef, Array1<float>& su,
                   const Array1<float>& sp, Array1<float>& res, Array1<float>& phi, int ivar) {
  SOLVER_WORK_ALLOC();
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  const float alpha = sd.relaxslv(ivar);
  const int t = effective_type(sd.solvertype);
  SolveStart start{iwet, acoef, su, sp, res, phi, sd.ap, 1.0f / alpha, 1.0f - alpha};
  if (t == kSolverBiCGSTAB || t == kSolverGMRES || t == kSolverHybrid) {
    start.own = own_factors(ivar);
    start.compare_mask = start.own && wetmask_to_compare(*start.own);
  }
  auto& ap = sd.ap;
  double ssq = 0.0, changed = 0.0, phi_abs = 0.0;
  SolveOutcome out;
  if (t == kSolverGMRES) {
    // The start loop runs in the solver's own parallel region.
    IluFactors& M = start.own ? *start.own : sd.ilu[0];
    out = gmres_from_start(sd.niterslv(ivar), M, start, ssq, phi_abs);
  } else {
    detail::par_sum2(1, n, start, ssq, changed);
  }
  const float rms = n > 0 ? static_cast<float>(std::sqrt(ssq / n)) : 0.0f;

  auto& nit = sd.niterslv;
  auto& nit0 = sd.niterslvset;
  switch (t) {
    case kSolverGaussSeidel:
      out = GAUSS_SEIDEL(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverGaussSeidelSOR:
      if (ivar == 1 && rms < 0.001f)
        out = GAUSS_SEIDEL_SOR(nit(1), sd.sorcoef, acoef, ap, su, phi);
      else
        out = GAUSS_SEIDEL(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverBiCGSTAB:
      out = PBICGSTAB(nit(ivar), acoef, ap, su, phi, krylov_factors(start, iwet, changed));
      break;
    case kSolverGMRES:  // solved above
      break;
    case kSolverHybrid:
      if (ivar == 1 && rms > 0.0001f) {
        out = PBICGSTAB(nit(1), acoef, ap, su, phi, krylov_factors(start, iwet, changed));
      } else {
        // Scaled sweep counts: four times the base counts of the pressure correction, u and
        // v; three times those of u and v for sediment and salinity. The stored counts are
        // left as they are.
        const int scaled[6] = {0, 4 * nit0(1), 4 * nit0(2), 4 * nit0(3), 3 * nit0(2), 3 * nit0(3)};
        if (ivar == 1 && rms < 0.001f)
          out = GAUSS_SEIDEL_SOR(scaled[1], sd.sorcoef, acoef, ap, su, phi);
        else
          out = GAUSS_SEIDEL(scaled[ivar], acoef, ap, su, phi);
      }
      break;
    case kSolverSIP:
      out = SIP5(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverICCG:
      if (ivar == 1)
        out = ICCG5(nit(1), acoef, ap, su, phi);
      else
        out = SIP5(nit(ivar), acoef, ap, su, phi);
      break;
    case kSolverICCGSTAB:
      if (ivar == 1)
        out = ICCG5(nit(1), acoef, ap, su, phi);
      else
        out = ICCGSTAB5(nit(ivar), acoef, ap, su, phi);
      break;
    default:
      break;
  }

  out.first_residual = rms;

  // A residual or a solution that is not finite is a failed solve in every mode.
  if (t != kSolverGMRES) phi_abs = sumabs_d(n, phi.data());
  if (!std::isfinite(rms) || !std::isfinite(phi_abs)) out.status = 0;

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
