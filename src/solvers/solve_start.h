// The start of a solve (SOLVE): the under-relaxed system and its residual at the start value,
// as a per-cell term that either a parallel sum or a team of threads already running the
// solver (GMRES) can take, with what decides whether an equation's kept factors still fit the
// matrix. Used by the solver files only.
#pragma once

#include "base/array.h"
#include "grid/grid_def.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"
#include "util/run_def.h"

namespace zor {

// True when the factors of f are current and were made at this step, with this step length.
inline bool made_this_step(const IluFactors& f) {
  return f.current && f.dtime == run_def.dtime && f.step == run_def.ntime;
}

struct SolveStart {
  const Array1<int>& iwet;  // flow's wet mask (smaller than ncells: every cell wet)
  const Array2<float>& acoef;
  Array1<float>& su;
  const Array1<float>& sp;
  Array1<float>& res;
  Array1<float>& phi;  // the solution: read by the start loop, written by the solver
  Array1<float>& ap;
  float ralpha, omalpha;  // 1/a and 1 - a of the relaxation factor a
  // The equation's own factor set, or nullptr (the shared set, factorised afresh).
  IluFactors* own = nullptr;
  bool compare_mask = false;  // count the cells whose wet state differs from own->wetmask

  // For cell i:
  //   ap(i)  = (sum_k acoef(i,k) - sp(i)) / a
  //   su(i)  = su(i) + (1 - a)*ap(i)*phi(i)
  //   res(i) = iwet(i)*(su(i) + sum_k acoef(i,k)*phi(nb_k) - ap(i)*phi(i)) / ap(i)
  // adding res(i)^2 to sq, and 1 to changed where compare_mask holds and the wet state of i
  // differs from the factorised matrix's.
  void operator()(int i, double& sq, double& changed) const {
    const auto& g = grid_def;
    float sumac = 0.0f, sumnb = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      sumac += acoef(i, k);
      sumnb += acoef(i, k) * phi(g.cell2cell(i, k));
    }
    ap(i) = (sumac - sp(i)) * ralpha;
    su(i) = su(i) + omalpha * ap(i) * phi(i);
    const bool wet = iwet.size() < g.ncells || iwet(i) != 0;
    res(i) = wet ? (su(i) + sumnb - ap(i) * phi(i)) / ap(i) : 0.0f;
    sq += double(res(i)) * res(i);
    if (compare_mask && own->wetmask(i) != (wet ? 1 : 0)) changed += 1.0;
  }

  // True when the own factors were made at this step, with this step length and (`changed`
  // being 0) the same wet cells, so that the solve may precondition with them.
  bool factors_fit(double changed) const {
    return own && made_this_step(*own) &&
           (own->wetmask.size() != grid_def.ncells || changed == 0.0);
  }
};

// True when the factor set f was made at this step with this step length and keeps a wet
// mask, which SolveStart then compares with the present one.
inline bool wetmask_to_compare(const IluFactors& f) {
  return made_this_step(f) && f.wetmask.size() == grid_def.ncells;
}

// Records the step, its length and the wet cells of the matrix about to be factorised into f.
void factors_made_for(IluFactors& f, const Array1<int>& iwet);

// GMRES as SOLVE runs it: the start loop by the team of the solver's first parallel region,
// then the solve preconditioned with M (start.own, or the shared set), reusing M's factors
// while start.factors_fit says so. Gives back the sum of squares of the start residuals, and
// the sum of |phi| over the solution (0 when the solve failed) for SOLVE's finiteness test.
SolveOutcome gmres_from_start(int niter, IluFactors& M, const SolveStart& start, double& ssq,
                              double& phi_abs);

}  // namespace zor
