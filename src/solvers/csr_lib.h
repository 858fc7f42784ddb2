// Compressed-row (CSR) form of the cell matrix: the pattern from the grid connectivity (and
// the couplings of the pressure correction across structures), built once, and its values from
// the coefficients of the system being solved.
//
// Row i holds, in this order: the active neighbours numbered below i in increasing order, the
// diagonal, the active neighbours numbered above i in increasing order. Faces to ghost cells
// have no entry.
#pragma once

#include "base/array.h"
#include "solvers/solver_def.h"

namespace zor {

// Allocates the CSR and factor storage for the current grid and builds the pattern.
void solver_csr_alloc();

void CSR_PATTERN();
void CSR_POSITIONS();
void CSR_DIAGONALS();
// The pattern of the system about to be factorised: the face pattern with the couplings of
// `links` (cells that share no face) merged in, each row's entries sorted by column (a coupling
// with a face neighbour shares its entry), or the face pattern alone for a system without
// couplings. The incomplete factors weigh every entry of a row, zeros included, so each system
// is factorised on its own pattern: a run continued from a hot start then factorises as the
// uninterrupted run does, whatever system came first. Both patterns are kept: the coupled one
// is built the first time and again only for other couplings; a change between the two swaps
// them in and out without building or allocating anything.
void CSR_LINKS(const CellLinks& links);
// Puts the face pattern back in use and drops the coupled one (the grid's pattern is about to
// be built anew).
void csr_forget_links();
// aa := A from the coefficients: A(i,i) = ap(i), A(i,cell2cell(i,k)) = -acoef(i,k), and
// A(i,col(m)) -= coef(m) for the couplings of the pattern (CSR_LINKS).
// COEF2CSR writes the rows in parallel through csrpos; CSR_FILL row after row (faces only).
void COEF2CSR(const Array2<float>& acoef, const Array1<float>& ap,
              const CellLinks& links = kNoLinks);
void CSR_FILL(const Array2<float>& acoef, const Array1<float>& ap);

}  // namespace zor
