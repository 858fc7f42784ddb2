// Incomplete-LU preconditioners of the cell matrix and their triangular solves.
//
// ILUTP factors the CSR matrix (solver_def.aa, ja, ia) with a dual threshold (multipliers and
// U entries below the drop tolerance are dropped, at most lfil L and lfil-1 off-diagonal U
// entries kept per row) and column pivoting: it computes L*U ~ A*Q, where column c of A*Q is
// column ilu_perm(c) of A. ILU_SOLVE applies (L*U)^-1 and then Q, so that it approximates
// A^-1 whatever pivoting took place. The matrix pattern is never renumbered.
// The factors are stored in modified sparse-row form in alu, jlu, ju (solver_def.h).
#pragma once

namespace zor {

// Factorisation of the first n rows; ierr is always 0 (kept for the callers' form).
void ILUTP(int n, int& ierr);
// y := (L*U*Q^-1)^-1 x. x and y point to element 1 of vectors of length n; they may be the
// same vector.
void ILU_SOLVE(int n, const float* x, float* y);
// Reorders a(1..m), with ind alongside, so that the ncut entries of largest magnitude come
// first; nothing happens unless 1 <= ncut <= m. a and ind point to element 1.
void QSPLIT(float* a, int* ind, int m, int ncut);
// Zero-fill incomplete LU of the same matrix into the same storage (no pivoting).
void ILU0(int n);

}  // namespace zor
