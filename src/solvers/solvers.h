// Public interface of the sparse linear solvers: the dispatcher SOLVE and the solvers it runs.
//
// SOLVE takes the cell system of one equation, for the active cells i = 1..ncells,
//
//   ap(i)*phi(i) = sum_k acoef(i,k)*phi(cell2cell(i,k)) + su(i),
//   ap(i)        = (sum_k acoef(i,k) - sp(i)) / relax,
//
// under-relaxes it, records its residual at the start value and runs the selected solver.
// Every solver improves phi(1..ncells) in place from its incoming value; ghost entries of phi
// (ncells+1..ncellstot) are known boundary values that are read and never written.
#pragma once

#include "base/array.h"
#include "solvers/solver_def.h"

namespace zor {

// Outcome of one solve. status is 1 after a sound solve, also one that used up its iterations
// short of its target, and 0 when the solver diverged (its residual grew past its bound) or the
// residual or the solution is not finite. iterations counts the solver's work: sweeps of the
// point solvers, Arnoldi steps of GMRES, iterations of the others. first_residual is the
// normalised rms residual of the start value (SOLVE's rmsres of the equation). reduction is the
// solver's last residual over its first, in the norm of its own convergence test (the Krylov
// solvers stop below the reduction they are given, kSolveReduction unless the caller asks for
// more, the five-point solvers below 0.001); it is -1 when the solver measured none (the point
// sweeps test no convergence, and a solver may be given no iterations).
// The reduction of its first residual at which a Krylov solve stops (unless its residual reaches
// its round-off floor first): what the outer iterations of a step ask of a linear solve, which
// take out what one solve leaves with the next.
constexpr float kSolveReduction = 0.001f;

struct SolveOutcome {
  int status = 1;
  int iterations = 0;
  float first_residual = 0.0f;
  float reduction = -1.0f;
};

// Equation index ivar: 1 pressure correction, 2 u, 3 v, 4 sediment, 5 salinity. iwet is the
// flow's wet mask (1 wet): the residual of a dry cell is 0; a mask smaller than ncells counts
// every cell as wet.
// Read only: iwet, acoef and sp. They leave SOLVE as they came, so a caller may solve a second
// system with the same coefficients (v after u) or use them after the solve (the flux
// correction after the pressure-correction solve).
// Overwritten: phi(1..ncells) (the solution), su(1..ncells) (the relaxed source), res(1..ncells)
// (normalised residual per cell at the start value) and the solver's own storage in solver_def
// (ap, the work vectors, the compressed-row matrix and its incomplete factors).
// Returns the outcome; SOLVE writes no run status: each caller acts on its own solves (the flow
// step records its residuals and status in run_def for its convergence control).
// links: the couplings of the system between cells that share no face (read only); the
// five-point solvers cannot take them, so a system with couplings runs GMRES instead.
// reduction: the reduction of the first residual at which a Krylov solver stops (the other
// solvers keep their own tests).
[[nodiscard]] SolveOutcome SOLVE(const Array1<int>& iwet, const Array2<float>& acoef,
                                 Array1<float>& su, const Array1<float>& sp, Array1<float>& res,
                                 Array1<float>& phi, int ivar, const CellLinks& links = kNoLinks,
                                 float reduction = kSolveReduction);

// Writes the state of cell i and its face neighbours after equation ivar (1 pressure
// correction, 2 u, 3 v, 4 sediment, 5 salinity) has failed there. Does not stop the run.
// SOLVE calls it in debug mode for the first cell whose solution is NaN; the NaN scans of the
// assembled systems call it for each cell they find. The dump reads the flow, sediment,
// friction and wave-steering modules, so it is defined with the flow (src/flow).
void SOLVER_FAIL_DUMP(int i, int ivar);

// The solvers below read acoef, ap and su, overwrite phi(1..ncells) and solver_def's work
// storage only, and return their outcome (first_residual 0: SOLVE measures it).
//
// Point-iterative sweeps (fixed number of sweeps, no convergence test); links as for SOLVE.
SolveOutcome GAUSS_SEIDEL(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                          const Array1<float>& su, Array1<float>& phi,
                          const CellLinks& links = kNoLinks);
SolveOutcome GAUSS_SEIDEL_SOR(int niter, float omega, const Array2<float>& acoef,
                              const Array1<float>& ap, const Array1<float>& su, Array1<float>& phi,
                              const CellLinks& links = kNoLinks);
SolveOutcome GS(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                const Array1<float>& su, Array1<float>& phi);
SolveOutcome SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                 const Array1<float>& su, Array1<float>& phi);
SolveOutcome SGS(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                 const Array1<float>& su, Array1<float>& phi);
SolveOutcome SSOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi);
SolveOutcome SSORAC(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi);

// Five-point solvers for Cartesian grids without joint cells (faces 1 N, 2 E, 3 S, 4 W).
SolveOutcome SIP5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi);
SolveOutcome ICCG5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                   const Array1<float>& su, Array1<float>& phi);
SolveOutcome ICCGSTAB5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi);

// Krylov solvers preconditioned with ILUTP, on any grid; called directly, they factorise the
// matrix afresh into the shared factor set. Through SOLVE the pressure correction, u and v
// reuse the factors of an earlier solve of their equation within the step while they stay
// effective (src/solvers/factor_reuse.h).
SolveOutcome PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                    const Array1<float>& su, Array1<float>& phi);
SolveOutcome PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                       const Array1<float>& su, Array1<float>& phi);

}  // namespace zor
