// Incomplete-LU preconditioners of the cell matrix and their triangular solves.
//
// ILUTP factors the CSR matrix (solver_def.aa, ja, ia) with a dual threshold (multipliers and
// U entries below the drop tolerance are dropped, at most lfil L and lfil-1 off-diagonal U
// entries kept per row) and column pivoting: it computes L*U ~ A*Q, where column c of A*Q is
// column perm(c) of A. ILU_SOLVE applies (L*U)^-1 and then Q, so that it approximates A^-1
// whatever pivoting took place. The matrix pattern is never renumbered.
//
// The rows are factorised and solved in tasks of consecutive rows (see IluFactors), the tasks
// side by side, every row with the arithmetic of the factorisation or sweep in row order: the
// factors and the solves give the same bits on any number of threads, and the same as on the
// calling thread alone.
#pragma once

#include "solvers/solver_def.h"

namespace zor {

// Factorisation of the first n rows into the shared factor set solver_def.ilu[0]; ierr is
// always 0 (kept for the callers' form).
void ILUTP(int n, int& ierr);
// y := (L*U*Q^-1)^-1 x with the factors of solver_def.ilu[0]. x and y point to element 1 of
// vectors of length n; they may be the same vector.
void ILU_SOLVE(int n, const float* x, float* y);
// Reorders a(1..m), with ind alongside, so that the ncut entries of largest magnitude come
// first; nothing happens unless 1 <= ncut <= m. a and ind point to element 1.
void QSPLIT(float* a, int* ind, int m, int ncut);
// Zero-fill incomplete LU of the same matrix into solver_def.ilu[0] (one block, no pivoting).
void ILU0(int n);

// The same two operations on a given factor set.
void ilutp_factorise(IluFactors& f, int n);
void ilu_solve(const IluFactors& f, int n, const float* x, float* y);

// Sizes a factor set for the current grid: room for `capacity` factor entries (pivots
// included) and, with `wetmask`, a wet mask of ncells (idempotent).
void ilu_factors_alloc(IluFactors& f, int capacity, bool wetmask);
// Sizes the work of the factorisation for the current grid and the threads of the run
// (idempotent; grows when the run has more threads than it was sized for).
void ilu_work_alloc();

}  // namespace zor
