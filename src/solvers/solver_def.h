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

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// One set of incomplete factors of the cell matrix over the active cells, with what decides
// whether a later solve of the same equation may precondition with it.
//
// Modified sparse-row form, row by row:
//   alu(i)              inverse pivot of row i (diagonal of U),
//   jlu(i) .. ju(i)-1   positions of the L entries of row i (unit diagonal not stored),
//   ju(i) .. uend(i)-1  positions of its U entries,
//   alu(k), jlu(k)      value and column of the entry at position k (from ncells+2 on).
// The rows are cut into tasks of consecutive rows (taskstart): the rows of one task are
// factorised and solved in order by one thread, the tasks side by side, each row waiting for
// the rows of other tasks that it reads. Each task stores its entries in its own share of the
// storage, in proportion to its rows; with one task the rows follow each other without gaps
// (uend(i) = jlu(i+1), jlu(ncells+1) ending the last row).
// Column pivoting makes the factors approximate A*Q: column c of A*Q is column perm(c) of A.
struct IluFactors {
  Array1<float> alu;
  Array1<int> jlu, ju, uend;
  int ntasks = 0;
  Array1<int> taskstart;   // (ncells+1): task t holds rows taskstart(t)..taskstart(t+1)-1
  Array1<int> rowtask;     // (ncells): the task of each row
  Array1<int> perm;        // (ncells)
  bool pivoted = false;    // perm is not the identity
  bool truncated = false;  // fill was dropped because a task's share of the storage was full

  // Reuse: the factors of an equation serve its later solves within the same time step while
  // the wet cells are those of the factorised matrix and the solves stay about as quick as the
  // first one after the factorisation.
  bool current = false;    // false: the next solve factorises
  int fresh_work = 0;      // Arnoldi steps (GMRES) or iterations (BiCGSTAB) of that first solve
  std::int64_t step = -1;  // step counter and
  double dtime = 0.0;      // length of the step of the factorised matrix
  Array1<int> wetmask;     // wet mask of the factorised matrix (ncells; empty: every cell wet)
};

// Work arrays of one thread of the factorisation: the working row w (ncells+1) and its column
// list and column positions jw (2 ncells; jw(ncells+c) is 0 outside the row being worked on).
struct IluWork {
  Array1<float> w;
  Array1<int> jw;
  int clear_for = 0;  // jw(n+1..2n) is all 0 for this n (every row leaves it so)
};

// Couplings of a cell system between cells that share no face (the two ends of a culvert, the
// cells on the two sides of a gate or weir). Row i holds, on top of its faces,
//   A(i, col(m)) = -coef(m),  m = start(i) .. start(i+1) - 1,
// so that its equation reads
//   ap(i)*phi(i) = sum_k acoef(i,k)*phi(cell2cell(i,k)) + sum_m coef(m)*phi(col(m)) + su(i).
// The columns are active cells. A system without such couplings has none (no rows at all).
struct CellLinks {
  Array1<int> start;  // (ncells + 1), or empty
  Array1<int> col;
  Array1<float> coef;
  bool none() const { return col.empty(); }
  bool has(int i) const { return start(i + 1) > start(i); }
  // sum_m coef(m) x(col(m)) over the couplings of row i; x(c) is the value of cell c.
  template <class X>
  float row_sum(int i, const X& x) const {
    float s = 0.0f;
    for (int m = start(i); m < start(i + 1); ++m) s += coef(m) * x(col(m));
    return s;
  }
};
inline const CellLinks kNoLinks{};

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
  // 5 salinity), read by SOLVE, which returns the outcome of the solve to its caller.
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
  // The pattern in ia, ja, diagpos, csrpos and nnz is that of the faces alone or, with
  // csrlinked, that of the faces with the couplings between cells that share no face
  // (CSR_LINKS). Each is built once, the coupled one when a system with couplings first comes
  // and again only when its couplings change; the one not in use waits in csrother, and a
  // factorisation of the other kind of system swaps the two (nothing copied or allocated).
  struct CsrPattern {
    int nnz = 0;
    Array1<int> ia, ja, diagpos;
    Array2<int> csrpos;
  };
  bool csrlinked = false;
  CsrPattern csrother;
  // The couplings of the coupled pattern: their rows' starts and columns as given, the position
  // of each, and the positions that hold a coupling only (empty while none is built).
  Array1<int> csrlinkstart, csrlinkcol, csrlinkpos;
  std::vector<int> csrlinkonly;

  // Incomplete factors: ilu[0] serves every solve that factorises afresh (sediment, salinity, a
  // direct call of a Krylov solver); ilu[1..3] belong to the pressure correction, u and v, which
  // may reuse them from one solve to the next. ilu[0] holds room for 40 entries per cell.
  std::array<IluFactors, 4> ilu;
  // Work of the factorisation: one set per thread (sized for the threads of the run), the
  // column permutation of the pivoting factorisation (2 ncells) and the permuted solve's copy
  // (ncells). Progress of the tasks of the pass under way (a factorisation or one sweep of a
  // solve): element 8t-7 of taskdone (one cache line per task) holds ilu_pass * 2^32 plus the
  // number of rows task t has finished in that pass.
  std::vector<IluWork> ilu_work;
  Array1<int> ilu_iperm;
  Array1<float> ilu_tmp;
  Array1<long long> taskdone;
  int ilu_pass = 0;

  // Reuse of the incomplete factors: a Krylov solve of the flow's pressure correction, u or v
  // keeps the factors of its equation for its later solves within the step while they still
  // pay (see factor_reuse.h); false factorises at every solve.
  bool ilu_reuse = true;
  // 1 factorises and solves the whole matrix as one task on the calling thread; 0 cuts it into
  // tasks along the chains of neighbouring rows (see ilu_lib.h), which never depends on the
  // number of threads, so neither do the results.
  int ilu_blocks = 0;
  // Counts and times of the factorisations and the triangular solves since the last reset.
  struct Stats {
    long factorisations = 0;
    long trisolves = 0;
    double factor_seconds = 0.0;
    double trisolve_seconds = 0.0;
  } stats;

  // Work vectors (extent ncellstot unless noted), sized by SOLVER_ALLOC.
  Array1<float> ap;  // relaxed diagonal (ncells)
  // Colouring of the active cells for the point sweeps: no cell has a neighbour of its own
  // colour, so the cells of one colour are updated in parallel, colour after colour. The cells
  // of colour c are colourcells(colourstart(c) .. colourstart(c+1) - 1), in increasing order.
  int ncolours = 0;
  Array1<int> colourstart;  // (ncolours + 1)
  Array1<int> colourcells;  // (ncells)
  Array2<float> kv;         // Krylov basis, (4, ncells): V(j, i)
  Array1<float> w1, w2, w3, w4, w5, w6, w7;
  int nwork = -1;           // ncellstot the work vectors are sized for
  bool five_point = false;  // the grid suits the five-point solvers
};
inline SolverDef solver_def;

// Settings and storage.
void SOLVER_DEFAULTS();
void SOLVER_ALLOC();
// Offered block reader of one solver record: reads the lines after a solver block card (the
// current card line) from the card file up to SOLVER_END, whatever their number (CardBlock).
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
