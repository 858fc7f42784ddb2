#include "solvers/csr_lib.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "grid/grid_def.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"

namespace zor {

namespace csr_patterns {

// Exchanges the pattern in use with the one kept aside (arrays moved, nothing copied).
void swap_in_other() {
  auto& sd = solver_def;
  auto& o = sd.csrother;
  std::swap(sd.nnz, o.nnz);
  std::swap(sd.ia, o.ia);
  std::swap(sd.ja, o.ja);
  std::swap(sd.diagpos, o.diagpos);
  std::swap(sd.csrpos, o.csrpos);
  sd.csrlinked = !sd.csrlinked;
}

bool same(const Array1<int>& a, const Array1<int>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Builds the pattern of the faces with the couplings of `links` into csrother from the face
// pattern in use, which stays as it is: each row's face entries and couplings merged in
// increasing column order, a coupling with a column the row holds already sharing its entry.
void build_linked(const CellLinks& links) {
  auto& sd = solver_def;
  auto& o = sd.csrother;
  const auto& g = grid_def;
  const int n = g.ncells;
  std::vector<int> ja, moved(static_cast<std::size_t>(sd.nnz) + 1, 0);
  o.ia.resize(n + 1);
  sd.csrlinkpos.resize(links.col.size(), 0);
  sd.csrlinkonly.clear();
  std::vector<std::pair<int, int>> row;  // (column, face position, or -m for coupling m)
  for (int i = 1; i <= n; ++i) {
    row.clear();
    for (int p = sd.ia(i); p < sd.ia(i + 1); ++p) row.emplace_back(sd.ja(p), p);
    for (int m = links.start(i); m < links.start(i + 1); ++m) row.emplace_back(links.col(m), -m);
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    o.ia(i) = static_cast<int>(ja.size()) + 1;
    for (std::size_t r = 0; r < row.size(); ++r) {
      const auto [col, from] = row[r];
      const bool repeat = r > 0 && row[r - 1].first == col;
      if (!repeat) ja.push_back(col);
      const int at = static_cast<int>(ja.size());
      if (from > 0) {
        moved[static_cast<std::size_t>(from)] = at;
      } else {
        sd.csrlinkpos(-from) = at;
        if (!repeat) sd.csrlinkonly.push_back(at);
      }
    }
  }
  o.nnz = static_cast<int>(ja.size());
  o.ia(n + 1) = o.nnz + 1;
  o.ja.resize(o.nnz);
  for (int p = 1; p <= o.nnz; ++p) o.ja(p) = ja[static_cast<std::size_t>(p) - 1];
  o.diagpos.resize(n);
  for (int i = 1; i <= n; ++i) o.diagpos(i) = moved[static_cast<std::size_t>(sd.diagpos(i))];
  o.csrpos = sd.csrpos;
  for (int i = 1; i <= n; ++i)
    for (int k = 0; k <= g.nmaxfaces; ++k)
      if (o.csrpos(i, k) > 0) o.csrpos(i, k) = moved[static_cast<std::size_t>(o.csrpos(i, k))];
  if (sd.aa.size() < o.nnz) sd.aa.resize(o.nnz, 0.0f);
  sd.csrlinkstart = links.start;
  sd.csrlinkcol = links.col;
}

}  // namespace csr_patterns

void csr_forget_links() {
  auto& sd = solver_def;
  if (sd.csrlinked) csr_patterns::swap_in_other();
  sd.csrother = SolverDef::CsrPattern{};
  sd.csrlinkstart = Array1<int>{};
  sd.csrlinkcol = Array1<int>{};
  sd.csrlinkpos = Array1<int>{};
  sd.csrlinkonly.clear();
}

void CSR_PATTERN() {
  csr_forget_links();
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

void CSR_LINKS(const CellLinks& links) {
  namespace cp = csr_patterns;
  auto& sd = solver_def;
  if (links.none()) {
    if (sd.csrlinked) cp::swap_in_other();
    return;
  }
  if (!cp::same(sd.csrlinkstart, links.start) || !cp::same(sd.csrlinkcol, links.col)) {
    if (sd.csrlinked) cp::swap_in_other();  // the coupled pattern is built from the faces'
    cp::build_linked(links);
  }
  if (!sd.csrlinked) cp::swap_in_other();
}

void COEF2CSR(const Array2<float>& acoef, const Array1<float>& ap, const CellLinks& links) {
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
  // The couplings, one after another (a coupling may share a face's entry).
  if (!sd.csrlinked) return;
  for (const int p : sd.csrlinkonly) aa(p) = 0.0f;
  if (links.none()) return;
  for (int m = 1; m <= links.col.size(); ++m) aa(sd.csrlinkpos(m)) -= links.coef(m);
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
