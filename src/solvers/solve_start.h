// The start of a solve (SOLVE): the under-relaxed system and its residual at the start value,
// as a per-cell term that either a parallel sum here or the team of a Krylov solver (in the
// first loop of its team) takes, and the record of what the start loop found. Used by the
// solver files only.
#pragma once

#include <cmath>

#include "base/array.h"
#include "grid/grid_def.h"
#include "solvers/factor_reuse.h"
#include "solvers/par_sum.h"
#include "solvers/solvers.h"

namespace zor {

struct SolveStart {
  const Array1<int>& iwet;  // flow's wet mask (smaller than ncells: every cell wet)
  const Array2<float>& acoef;
  Array1<float>& su;
  const Array1<float>& sp;
  Array1<float>& res;
  Array1<float>& phi;  // the solution: read by the start loop, written by the solver
  Array1<float>& ap;
  float ralpha, omalpha;  // 1/a and 1 - a of the relaxation factor a
  // The wet mask of the kept factors to count the changed wet cells against, or nullptr
  // (FactorReuse::mask_to_compare).
  const Array1<int>* mask = nullptr;
  // The couplings of the system between cells that share no face.
  const CellLinks* links = &kNoLinks;
  // The reduction of the first residual at which a Krylov solver stops.
  float reduction = kSolveReduction;

  // The record of the start loop, once it has run (formed): the sum of res^2 and the number of
  // cells whose wet state differs from *mask.
  bool formed = false;
  double ssq = 0.0, changed = 0.0;
  // sum |phi| over the solution, for SOLVE's finiteness test: measured by the Krylov solver's
  // team; -1 until measured.
  double phi_abs = -1.0;

  // For cell i:
  //   ap(i)  = (sum_k acoef(i,k) - sp(i)) / a
  //   su(i)  = su(i) + (1 - a)*ap(i)*phi(i)
  //   res(i) = iwet(i)*(su(i) + sum_k acoef(i,k)*phi(nb_k) - ap(i)*phi(i)) / ap(i)
  // (with the couplings' sum_m coef(m)*phi(col(m)) beside the faces' sum), adding res(i)^2 to sq,
  // and 1 to changed where the wet state of i differs from *mask.
  void operator()(int i, double& sq, double& changed_cells) const {
    const auto& g = grid_def;
    float sumac = 0.0f, sumnb = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      sumac += acoef(i, k);
      sumnb += acoef(i, k) * phi(g.cell2cell(i, k));
    }
    if (!links->none()) sumnb += links->row_sum(i, phi);
    ap(i) = (sumac - sp(i)) * ralpha;
    su(i) = su(i) + omalpha * ap(i) * phi(i);
    const bool wet = iwet.size() < g.ncells || iwet(i) != 0;
    res(i) = wet ? (su(i) + sumnb - ap(i) * phi(i)) / ap(i) : 0.0f;
    sq += double(res(i)) * res(i);
    if (mask != nullptr && (*mask)(i) != (wet ? 1 : 0)) changed_cells += 1.0;
  }

  // The start loop as a parallel sum, unless it has run.
  void form() {
    if (formed) return;
    double sq = 0.0, ch = 0.0;
    detail::par_sum2(1, grid_def.ncells, *this, sq, ch);
    record(sq, ch);
  }
  void record(double sq, double ch) {
    ssq = sq;
    changed = ch;
    formed = true;
  }

  // The normalised rms residual of the start value.
  float rms() const {
    const int n = grid_def.ncells;
    return n > 0 ? static_cast<float>(std::sqrt(ssq / n)) : 0.0f;
  }
};

// GMRES and BiCGSTAB as SOLVE runs them, on the relaxed system of `start`, preconditioned with
// the factors `reuse` chooses and keeps. The start loop runs in the first loop of the solver's
// team unless it has run already (the solver then forms only its own start residual). The
// solver's team measures start.phi_abs.
SolveOutcome PGMRES(int niter, SolveStart& start, FactorReuse& reuse);
SolveOutcome PBICGSTAB(int niter, SolveStart& start, FactorReuse& reuse);

}  // namespace zor
