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

// Equation index ivar: 1 pressure correction, 2 u, 3 v, 4 sediment, 5 salinity. iwet is the
// flow's wet mask (1 wet): the residual of a dry cell is 0; a mask smaller than ncells counts
// every cell as wet.
// Read only: iwet, acoef and sp. They leave SOLVE as they came, so a caller may solve a second
// system with the same coefficients (v after u) or use them after the solve (the flux
// correction after the pressure-correction solve).
// Overwritten: phi(1..ncells) (the solution), su(1..ncells) (the relaxed source), res(1..ncells)
// (normalised residual per cell at the start value), run_def.rmsres(ivar), run_def.convstat
// (1 after a sound solve, 0 when the solver diverged or the residual or the solution is not
// finite) and the solver's own storage in solver_def (ap, the work vectors, the compressed-row
// matrix and its incomplete factors).
void SOLVE(const Array1<int>& iwet, const Array2<float>& acoef, Array1<float>& su,
           const Array1<float>& sp, Array1<float>& res, Array1<float>& phi, int ivar);

// Writes the state of cell i and its face neighbours after equation ivar (1 pressure
// correction, 2 u, 3 v, 4 sediment, 5 salinity) has failed there. Does not stop the run.
// SOLVE calls it in debug mode for the first cell whose solution is NaN; the NaN scans of the
// assembled systems call it for each cell they find. The dump reads the flow, sediment,
// friction and wave-steering modules, so it is defined with the flow (src/flow).
void SOLVER_FAIL_DUMP(int i, int ivar);

// The solvers below read acoef, ap and su and overwrite phi(1..ncells) and solver_def's work
// storage only.
//
// Point-iterative sweeps (fixed number of sweeps, no convergence test).
void GAUSS_SEIDEL(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                  const Array1<float>& su, Array1<float>& phi);
void GAUSS_SEIDEL_SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
                      const Array1<float>& su, Array1<float>& phi);
void GS(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
        Array1<float>& phi);
void SOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
         const Array1<float>& su, Array1<float>& phi);
void SGS(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
         Array1<float>& phi);
void SSOR(int niter, float omega, const Array2<float>& acoef, const Array1<float>& ap,
          const Array1<float>& su, Array1<float>& phi);
void SSORAC(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
            Array1<float>& phi);

// Five-point solvers for Cartesian grids without joint cells (faces 1 N, 2 E, 3 S, 4 W).
void SIP5(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
          Array1<float>& phi);
void ICCG5(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
           Array1<float>& phi);
void ICCGSTAB5(int niter, const Array2<float>& acoef, const Array1<float>& ap,
               const Array1<float>& su, Array1<float>& phi);

// Krylov solvers preconditioned with ILUTP, on any grid. The first form factorises the matrix
// afresh into the shared factor set; the second preconditions with the factor set M of one
// equation and reuses its factors from an earlier solve while they stay effective (they are
// renewed when the solve needs clearly more work than the first solve after the factorisation
// did; a solve that cannot reach its target with them factorises and goes on). SOLVE marks
// the factors as stale at a new step, or when the step's length or the wet cells have changed.
void PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
            Array1<float>& phi);
void PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
               const Array1<float>& su, Array1<float>& phi);
void PGMRES(int niter, const Array2<float>& acoef, const Array1<float>& ap, const Array1<float>& su,
            Array1<float>& phi, IluFactors& M);
void PBICGSTAB(int niter, const Array2<float>& acoef, const Array1<float>& ap,
               const Array1<float>& su, Array1<float>& phi, IluFactors& M);

}  // namespace zor
