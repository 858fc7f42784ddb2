#include "solvers/csr_lib.h"

#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"

namespace zor {

void CSR_PATTERN() {
  auto& sd = solver_def;
  const auto& g = grid_def;
  const auto& ncface = g.ncface;
  const auto& cell2cell = g.cell2cell;
  auto& ia = sd.ia;
  auto& ja = sd.ja;
  sd.nnz = 0;
  if (g.ncells < 1) return;

  ia(1) = 1;
  int p = 0;
  // Appends to ja, in increasing order, the neighbours j of cell i with lo < j < hi, found by
  // repeated selection of the smallest neighbour above the one picked last, and records each
  // one's face in faces(i, 1..n). Returns n.
  auto append_neighbours = [&](int i, int lo, int hi, Array2<int>& faces) {
    int n = 0, last = lo;
    for (;;) {
      int kbest = 0, jbest = hi;
      for (int k = 1; k <= ncface(i); ++k) {
        const int j = cell2cell(i, k);
        if (j > last && j < jbest) {
          jbest = j;
          kbest = k;
        }
      }
      if (kbest == 0) return n;
      ++n;
      ++p;
      ja(p) = jbest;
      faces(i, n) = kbest;
      last = jbest;
    }
  };
  for (int i = 1; i <= g.ncells; ++i) {
    sd.nlower(i) = append_neighbours(i, 0, i, sd.lowerface);
    ++p;
    ja(p) = i;  // diagonal
    sd.nupper(i) = append_neighbours(i, i, g.ncells + 1, sd.upperface);
    sd.nnz = p;
    ia(i + 1) = p + 1;
  }
  CSR_DIAGONALS();
  CSR_POSITIONS();
}

void CSR_DIAGONALS() {
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  for (int i = 1; i <= n; ++i) {
    sd.diagpos(i) = -1;
    for (int k = sd.ia(i); k < sd.ia(i + 1); ++k)
      if (sd.ja(k) == i) sd.diagpos(i) = k;
  }
}

void CSR_POSITIONS() {
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  int q = 0;
  for (int i = 1; i <= n; ++i) {
    for (int m = 1; m <= sd.nlower(i); ++m) sd.csrpos(i, sd.lowerface(i, m)) = q + m;
    sd.csrpos(i, 0) = q + sd.nlower(i) + 1;
    for (int m = 1; m <= sd.nupper(i); ++m) sd.csrpos(i, sd.upperface(i, m)) = sd.csrpos(i, 0) + m;
    q = sd.csrpos(i, 0) + sd.nupper(i);
  }
}

void COEF2CSR(const Array2<float>& acoef, const Array1<float>& ap) {
  auto& sd = solver_def;
  auto& aa = sd.aa;
  const auto& csrpos = sd.csrpos;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 1; i <= n; ++i) {
    for (int m = 1; m <= sd.nlower(i); ++m) {
      const int k = sd.lowerface(i, m);
      aa(csrpos(i, k)) = -acoef(i, k);
    }
    aa(csrpos(i, 0)) = ap(i);
    for (int m = 1; m <= sd.nupper(i); ++m) {
      const int k = sd.upperface(i, m);
      aa(csrpos(i, k)) = -acoef(i, k);
    }
  }
}

void CSR_FILL(const Array2<float>& acoef, const Array1<float>& ap) {
  auto& sd = solver_def;
  auto& aa = sd.aa;
  const int n = grid_def.ncells;
  int p = 0;
  for (int i = 1; i <= n; ++i) {
    for (int m = 1; m <= sd.nlower(i); ++m) aa(++p) = -acoef(i, sd.lowerface(i, m));
    aa(++p) = ap(i);
    for (int m = 1; m <= sd.nupper(i); ++m) aa(++p) = -acoef(i, sd.upperface(i, m));
  }
}

}  // namespace zor
