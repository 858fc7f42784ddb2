// Linear-solver settings, the solver table, the compressed-row storage of the cell matrix with
// its incomplete factors, and the work vectors of every solver. Settings are filled by
// SOLVER_DEFAULTS before the card file is read; storage is sized once by SOLVER_ALLOC after the
// grid is built and the final solver type is fixed, so no solve allocates anything.
//
// The cell system of one equation, for the active cells i = 1..ncells:
//
//   ap(i)*phi(i) = sum_k acoef(i,k)*phi(cell2cell(i,k)) + su(i),   k = 1..ncface(i)
//
// Ghost cells (ncells+1..ncellstot) hold known boundary values that no solver writes. As a
// matrix over the active cells: A(i,i) = ap(i), A(i,j) = -acoef(i,k) for j = cell2cell(i,k) <=
// ncells; ghost neighbours have no column.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

// Solver types (index of `solvernames`).
enum SolverType : int {
  kSolverADI = 0,
  kSolverGaussSeidel = 1,
  kSolverGaussSeidelSOR = 2,
  kSolverBiCGSTAB = 3,
  kSolverGMRES = 4,
  kSolverHybrid = 5,
  kSolverSIP = 6,
  kSolverICCG = 7,
  kSolverICCGSTAB = 8,
};

// Settings of one solver block.
struct solver_set_type {
  int isolver = 0;        // index of `solvernames`
  float sorconst = 0.0f;  // over-relaxation constant
  int niter = 0;          // iterations
  int niter0 = 0;         // base iterations (copy of niter)
  float relax = 0.0f;     // relaxation
};

struct SolverDef {
  int solvertype = kSolverGMRES;
  Array1<std::string> solvernames;  // 0..8

  // Incomplete-LU parameters.
  int lfil = 8;            // fill per row
  float droptol = 0.001f;  // drop tolerance
  float permtol = 0.5f;    // pivoting tolerance

  Array1<solver_set_type> solverset{4};

  // Linear-solver settings per equation e (1 pressure correction, 2 u, 3 v, 4 sediment,
  // 5 salinity), read by SOLVE; its results go to run_def.rmsres and run_def.convstat.
  Array1<int> niterslv{5, 0};     // iteration count handed to the solver
  Array1<int> niterslvset{5, 0};  // counts given on cards (0 = none); HYBRID scales them
  Array1<float> relaxslv = relax_defaults();  // under-relaxation factor
  float sorcoef = 1.8f;                       // over-relaxation factor of the SOR sweeps
  static Array1<float> relax_defaults() {
    Array1<float> r(5, 0.8f);
    r(1) = 1.0f;
    return r;
  }

  // Compressed-row matrix over the active cells (rows sorted by column, diagonal stored).
  bool csr_ready = false;  // pattern built for the current grid
  int nnz = 0;
  Array1<float> aa;
  Array1<int> ja, ia, diagpos, nlower, nupper;
  Array2<int> lowerface, upperface;  // (ncells, nmaxfaces)
  Array2<int> csrpos;                // (ncells, 0:nmaxfaces); 0 = diagonal

  // Incomplete factors in modified sparse-row form: alu(1..n) inverse pivots, then L and U
  // entries; jlu(1..n+1) row starts, then column numbers; ju(i) first U entry of row i.
  Array1<float> alu;
  Array1<int> jlu, ju;
  // Column permutation of the last factorisation: the factors approximate A*Q, where column c
  // of A*Q is column ilu_perm(c) of A. ilu_pivoted is false when Q is the identity.
  Array1<int> ilu_perm;
  bool ilu_pivoted = false;
  bool ilu_truncated = false;  // fill was dropped because the factor storage was full
  // Work arrays of the factorisation and the permuted solve.
  Array1<float> ilu_w, ilu_tmp;
  Array1<int> ilu_jw, ilu_iperm;

  // Reuse of the incomplete factors: a Krylov solve of the flow's pressure correction, u or v
  // keeps the factors of its equation for later solves of it while they still pay (see
  // PGMRES); false factorises at every solve.
  bool ilu_reuse = true;
  // Number of row blocks the factorisation and the triangular solves work in, each block on
  // its own and in parallel; 0 chooses it from the number of cells (never from the number of
  // threads, so that results do not depend on it); 1 factorises the whole matrix at once.
  int ilu_blocks = 0;
  // Counts and times of the factorisations and the triangular solves since the last reset.
  struct Stats {
    long factorisations = 0;
    long trisolves = 0;
    double factor_seconds = 0.0;
    double trisolve_seconds = 0.0;
  } stats;

  // Work vectors (extent ncellstot unless noted), sized by SOLVER_ALLOC.
  Array1<float> ap;       // relaxed diagonal (ncells)
  // Colouring of the active cells for the point sweeps: no cell has a neighbour of its own
  // colour, so the cells of one colour are updated in parallel, colour after colour. The cells
  // of colour c are colourcells(colourstart(c) .. colourstart(c+1) - 1), in increasing order.
  int ncolours = 0;
  Array1<int> colourstart;  // (ncolours + 1)
  Array1<int> colourcells;  // (ncells)
  Array2<float> kv;       // Krylov basis, (4, ncells): V(j, i)
  Array1<float> w1, w2, w3, w4, w5, w6, w7;
  int nwork = -1;           // ncellstot the work vectors are sized for
  bool five_point = false;  // the grid suits the five-point solvers
};
inline SolverDef solver_def;

// Settings and storage.
void SOLVER_DEFAULTS();
void SOLVER_ALLOC();
// Offered block reader of one solver record: reads the lines after a solver block card from the
// card file up to SOLVER_END (at most 10 lines).
void SOLVER_BLOCK_READ(solver_set_type& rec);
// Sizes the work vectors of every solver and colours the cells for the point sweeps, for the
// current grid (idempotent).
void SOLVER_WORK_ALLOC();
// Greedy colouring of the active cells from the cell connectivity (see SolverDef).
void solver_colour_cells();
// True when the five-point solvers (SIP, ICCG, ICCGSTAB) can run on the current grid:
// a Cartesian grid without joint cells, four faces per cell (1 N, 2 E, 3 S, 4 W).
bool solver_grid_is_five_point();

}  // namespace zor
