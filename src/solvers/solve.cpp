// The linear-system dispatcher: relaxation, residual, solver selection and outcome.
#include <cmath>

#include "base/console.h"
#include "grid/grid_def.h"
#include "solvers/par_sum.h"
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

// True when the factors f were made at this step with this step length and keep a wet mask,
// which is then compared with the present one.
bool wetmask_to_compare(const IluFactors& f) {
  return f.current && f.dtime == run_def.dtime && f.step == run_def.ntime &&
         f.wetmask.size() == grid_def.ncells;
}

// The factor set a Krylov solve of equation ivar preconditions with: the equation's own set
// for the pressure correction, u and v when it is sized, with its factors marked stale when the
// step, its length or the wet cells differ from those of the factorised matrix (`changed`
// counts the cells whose wet state differs from the mask, when wetmask_to_compare holds);
// else the shared set, factorised afresh. Factors are kept within a step only, so that a run
// continued from a hot-start file repeats the uninterrupted run bit for bit.
IluFactors& krylov_factors(int ivar, const Array1<int>& iwet, double changed) {
  auto& sd = solver_def;
  IluFactors* own = own_factors(ivar);
  if (!own) {
    sd.ilu[0].current = false;
    return sd.ilu[0];
  }
  IluFactors& f = *own;
  const int n = grid_def.ncells;
  auto& mask = f.wetmask;
  const bool all_wet = iwet.size() < n;
  const double dt = run_def.dtime;
  const int step = run_def.ntime;
  if (f.current) {
    bool same = f.dtime == dt && f.step == step;
    if (same && mask.size() == n) same = changed == 0.0;
    if (!same) f.current = false;
  }
  if (!f.current) {
    f.dtime = dt;
    f.step = step;
    const int nm = mask.size();
#pragma omp parallel for schedule(static) if (nm >= detail::kParallelMin)
    for (int i = 1; i <= nm; ++i) mask(i) = all_wet ? 1 : (iwet(i) != 0 ? 1 : 0);
  }
  return f;
}

}  // namespace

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
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  auto& ap = sd.ap;
  const int n = g.ncells;
  const bool all_wet = iwet.size() < n;

  const float alpha = sd.relaxslv(ivar);
  const float ralpha = 1.0f / alpha;
  const float omalpha = 1.0f - alpha;
  const int t = effective_type(sd.solvertype);
  const IluFactors* own =
      t == kSolverBiCGSTAB || t == kSolverGMRES || t == kSolverHybrid ? own_factors(ivar) : nullptr;
  const bool compare_mask = own && wetmask_to_compare(*own);
  double ssq = 0.0, changed = 0.0;
  detail::par_sum2(
      1, n,
      [&](int i, double& sq, double& nchanged) {
        float sumac = 0.0f, sumnb = 0.0f;
        for (int k = 1; k <= ncface(i); ++k) {
          sumac += acoef(i, k);
          sumnb += acoef(i, k) * phi(cell2cell(i, k));
        }
        ap(i) = (sumac - sp(i)) * ralpha;
        su(i) = su(i) + omalpha * ap(i) * phi(i);
        const bool wet = all_wet || iwet(i) != 0;
        res(i) = wet ? (su(i) + sumnb - ap(i) * phi(i)) / ap(i) : 0.0f;
        sq += double(res(i)) * res(i);
        if (compare_mask && own->wetmask(i) != (wet ? 1 : 0)) nchanged += 1.0;
      },
      ssq, changed);
  const float rms = n > 0 ? static_cast<float>(std::sqrt(ssq / n)) : 0.0f;

  SolveOutcome out;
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
      out = PBICGSTAB(nit(ivar), acoef, ap, su, phi, krylov_factors(ivar, iwet, changed));
      break;
    case kSolverGMRES:
      out = PGMRES(nit(ivar), acoef, ap, su, phi, krylov_factors(ivar, iwet, changed));
      break;
    case kSolverHybrid:
      if (ivar == 1 && rms > 0.0001f) {
        out = PBICGSTAB(nit(1), acoef, ap, su, phi, krylov_factors(1, iwet, changed));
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
  if (!std::isfinite(rms) || !std::isfinite(sumabs_d(n, phi.data()))) out.status = 0;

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
