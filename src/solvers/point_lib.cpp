// Point-iterative sweeps: Gauss-Seidel and over-relaxed (SOR) sweeps and their symmetric forms.
//
//   S(i)       = sum_k acoef(i,k)*phi(cell2cell(i,k))          (ghost neighbours included)
//   Gauss-Seidel:  phi(i) := (S(i) + su(i)) / ap(i)
//   over-relaxed:  phi(i) := phi(i)*(1 - w) + (S(i) + su(i))*w / ap(i)
//
// A sweep visits the cells colour by colour (the colouring of SOLVER_WORK_ALLOC: red and black
// on a Cartesian grid), a backward sweep the colours in reverse order. No cell has a neighbour
// of its own colour, so the cells of one colour read only values of other colours: they are
// updated in parallel, and every cell reads the newest value of each neighbour as in a
// sequential sweep in that order. The result is the same for every number of threads.
// A system with couplings between cells that share no face (CellLinks) adds them to S(i); the
// coupled cells may share a colour, so they are left out of the colour passes and updated one
// after another (in the sweep's order) after the last colour.
#include <algorithm>
#include <cmath>

#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"

namespace zor {

namespace {

enum class Dir { forward, backward };

// One sweep with over-relaxation factor omega (omega 1 = Gauss-Seidel update).
void sweep(Dir dir, float omega, bool relaxed, const Array2<float>& acoef, const Array1<float>& ap,
           const Array1<float>& su, Array1<float>& phi, const CellLinks& links) {
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  const int n = g.ncells;
  if (n < 1) return;
  SOLVER_WORK_ALLOC();
  const auto& sd = solver_def;
  const auto& colourstart = sd.colourstart;
  const auto& colourcells = sd.colourcells;
  const int nc = sd.ncolours;
  const float omo = 1.0f - omega;

  const bool coupled = !links.none();
  auto update = [&](int i) {
    float s = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) s += acoef(i, k) * phi(cell2cell(i, k));
    if (coupled) s += links.row_sum(i, phi);
    if (relaxed)
      phi(i) = phi(i) * omo + (s + su(i)) * omega / ap(i);
    else
      phi(i) = (s + su(i)) / ap(i);
  };

#pragma omp parallel if (n >= detail::kParallelMin)
  for (int m = 1; m <= nc; ++m) {
    const int c = dir == Dir::forward ? m : nc + 1 - m;
    // The implicit barrier of the loop ends a colour before the next one starts.
#pragma omp for schedule(static)
    for (int p = colourstart(c); p < colourstart(c + 1); ++p) {
      const int i = colourcells(p);
      if (!coupled || !links.has(i)) update(i);
    }
  }
  if (!coupled) return;
  for (int m = 1; m <= n; ++m) {
    const int i = dir == Dir::forward ? m : n + 1 - m;
    if (links.has(i)) update(i);
  }
}

// The outcome of a run of sweeps: no residual is measured, so a sweep never fails here (SOLVE
// checks the solution it leaves).
SolveOutcome sweeps_done(int nsweeps) {
  SolveOutcome out;
  out.iterations = std::max(nsweeps, 0);
  return out;
}

}  // namespace

SolveOutcome GAUSS_SEIDEL(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                          const Array1<float>& su, Array1<float>& phi, const CellLinks& links) {
  for (int it = 1; it <= niter; ++it) sweep(Dir::forward, 1.0f, false, acoef, ap, su, phi, links);
  return sweeps_done(niter);
}

SolveOutcome GAUSS_SEIDEL_SOR(int niter, float omega, const Array2<float>& acoef,
                              const Array1<float>& ap, const Array1<float>& su, Array1<float>& phi,
                              const CellLinks& links) {
  for (int it = 1; it <= niter; ++it) sweep(Dir::forward, omega, true, acoef, ap, su, phi, links);
  return sweeps_done(niter);
}

// The grouped sweeps give the result of the plain sweeps.
SolveOutcome GS(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                const Array1<float>& su, Array1<float>& phi) {
  return GAUSS_SEIDEL(niter, acoef, ap, su, phi);
}

SolveOutcome SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                 const Array1<float>& su, Array1<float>& phi) {
  return GAUSS_SEIDEL_SOR(niter, omega, acoef, ap, su, phi);
}

SolveOutcome SGS(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                 const Array1<float>& su, Array1<float>& phi) {
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(Dir::forward, 1.0f, false, acoef, ap, su, phi, kNoLinks);
    sweep(Dir::backward, 1.0f, false, acoef, ap, su, phi, kNoLinks);
  }
  return sweeps_done(2 * (niter / 2));
}

SolveOutcome SSOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi) {
  for (int it = 1; it <= niter / 2; ++it) {
    sweep(Dir::forward, omega, true, acoef, ap, su, phi, kNoLinks);
    sweep(Dir::backward, omega, true, acoef, ap, su, phi, kNoLinks);
  }
  return sweeps_done(2 * (niter / 2));
}

// Symmetric over-relaxed sweeps with a rising factor w_m = 1 + 0.8*tanh(0.3*m).
SolveOutcome SSORAC(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi) {
  for (int m = 0; m < niter / 2; ++m) {
    const float omega = 1.0f + 0.8f * std::tanh(0.3f * static_cast<float>(m));
    sweep(Dir::forward, omega, true, acoef, ap, su, phi, kNoLinks);
    sweep(Dir::backward, omega, true, acoef, ap, su, phi, kNoLinks);
  }
  return sweeps_done(2 * (niter / 2));
}

}  // namespace zor
