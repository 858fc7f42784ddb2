// Incomplete-LU factorisations of the cell matrix and their triangular solves.
// ILUTP: the dual-threshold incomplete LU of Saad (1994), with column pivoting (Saad 2003).
#include "solvers/ilu_lib.h"

#include <cmath>
#include <utility>

#include "solvers/par_sum.h"
#include "solvers/solver_def.h"

namespace zor {

void QSPLIT(float* a_, int* ind_, int m, int ncut) {
  if (ncut < 1 || ncut > m) return;
  auto a = [&](int k) -> float& { return a_[k - 1]; };
  auto ind = [&](int k) -> int& { return ind_[k - 1]; };
  int first = 1, last = m;
  for (;;) {
    int mid = first;
    const float key = std::fabs(a(first));
    for (int j = first + 1; j <= last; ++j) {
      if (std::fabs(a(j)) > key) {
        ++mid;
        std::swap(a(mid), a(j));
        std::swap(ind(mid), ind(j));
      }
    }
    std::swap(a(mid), a(first));
    std::swap(ind(mid), ind(first));
    if (mid == ncut) return;
    if (mid > ncut)
      last = mid - 1;
    else
      first = mid + 1;
  }
}

// Dual-threshold incomplete LU with column pivoting, row by row:
//   unpack row i into the working row w (L part at 1..lenl, diagonal at i, U part behind it);
//   eliminate with the rows r < i of the L part in increasing column order, multiplier
//     fact = w(r)/u(r,r), dropped when |fact| <= droptol;
//   keep the lfil largest L multipliers and the lfil-1 largest U entries above droptol*tnorm;
//   pivot: an U entry replaces the diagonal when it exceeds the diagonal by more than
//     1/permtol, the largest such entry winning.
// Every store is checked against the capacity of alu/jlu: when the storage is full, the rest of
// the row's entries are dropped (a weaker but valid preconditioner).
void ILUTP(int n, int& ierr) {
  ierr = 0;
  auto& sd = solver_def;
  if (n < 1) {
    sd.ilu_pivoted = false;
    return;
  }
  const auto& ia = sd.ia;
  const auto& ja = sd.ja;
  const auto& aa = sd.aa;
  auto& alu = sd.alu;
  auto& jlu = sd.jlu;
  auto& ju = sd.ju;
  auto& w = sd.ilu_w;
  auto& jw = sd.ilu_jw;
  auto& iperm = sd.ilu_iperm;
  const int lfil = std::max(sd.lfil, 1);
  const float droptol = sd.droptol;
  const float permtol = sd.permtol;
  const int cap = alu.size();
  sd.ilu_truncated = false;

#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int c = 1; c <= n; ++c) {
    iperm(c) = c;
    iperm(n + c) = c;
    jw(n + c) = 0;
  }
  jlu(1) = n + 2;
  int p = n + 2;

  for (int i = 1; i <= n; ++i) {
    // Mean absolute value of the stored entries of the row.
    float tnorm = 0.0f;
    const int nrow = ia(i + 1) - ia(i);
    for (int k = ia(i); k < ia(i + 1); ++k) tnorm += std::fabs(aa(k));
    if (nrow > 0) tnorm /= static_cast<float>(nrow);

    // Unpack.
    int lenl = 0, lenu = 1;
    jw(i) = i;
    w(i) = 0.0f;
    jw(n + i) = i;
    for (int k = ia(i); k < ia(i + 1); ++k) {
      const int c = iperm(n + ja(k));
      const float v = aa(k);
      if (c < i) {
        ++lenl;
        jw(lenl) = c;
        w(lenl) = v;
        jw(n + c) = lenl;
      } else if (c == i) {
        w(i) = v;
      } else {
        ++lenu;
        const int q = i + lenu - 1;
        jw(q) = c;
        w(q) = v;
        jw(n + c) = q;
      }
    }

    // Eliminate.
    int len = 0;
    for (int jj = 1; jj <= lenl; ++jj) {
      int kmin = jj;
      for (int j = jj + 1; j <= lenl; ++j)
        if (jw(j) < jw(kmin)) kmin = j;
      if (kmin != jj) {
        std::swap(jw(jj), jw(kmin));
        jw(n + jw(jj)) = jj;
        jw(n + jw(kmin)) = kmin;
        std::swap(w(jj), w(kmin));
      }
      const int r = jw(jj);
      jw(n + r) = 0;
      const float fact = w(jj) * alu(r);
      if (std::fabs(fact) <= droptol) continue;
      for (int pos = ju(r); pos < jlu(r + 1); ++pos) {
        const float s = fact * alu(pos);
        const int c = iperm(n + jlu(pos));
        const int jpos = jw(n + c);
        if (c >= i) {
          if (jpos == 0) {
            ++lenu;
            const int q = i + lenu - 1;
            jw(q) = c;
            jw(n + c) = q;
            w(q) = -s;
          } else {
            w(jpos) -= s;
          }
        } else {
          if (jpos == 0) {
            ++lenl;
            jw(lenl) = c;
            jw(n + c) = lenl;
            w(lenl) = -s;
          } else {
            w(jpos) -= s;
          }
        }
      }
      ++len;
      w(len) = fact;
      jw(len) = r;
    }
    for (int k = 1; k <= lenu; ++k) jw(n + jw(i + k - 1)) = 0;

    // Store L.
    lenl = len;
    len = std::min(lenl, lfil);
    QSPLIT(&w(1), &jw(1), lenl, len);
    for (int k = 1; k <= len; ++k) {
      if (p > cap) {
        sd.ilu_truncated = true;
        break;
      }
      alu(p) = w(k);
      jlu(p) = iperm(jw(k));
      ++p;
    }
    ju(i) = p;

    // Drop small U entries, keep the lfil-1 largest.
    len = 0;
    for (int k = 1; k <= lenu - 1; ++k) {
      if (std::fabs(w(i + k)) > droptol * tnorm) {
        ++len;
        w(i + len) = w(i + k);
        jw(i + len) = jw(i + k);
      }
    }
    lenu = len + 1;
    len = std::min(lenu, lfil);
    if (lenu > 1) QSPLIT(&w(i + 1), &jw(i + 1), lenu - 1, len);

    // Column pivot.
    int imax = i;
    float xmax = std::fabs(w(i));
    const float xmax0 = xmax;
    for (int k = i + 1; k <= i + len - 1; ++k) {
      const float t = std::fabs(w(k));
      if (t > xmax && t * permtol > xmax0) {
        imax = k;
        xmax = t;
      }
    }
    if (imax != i) {
      std::swap(w(i), w(imax));
      const int j = jw(imax);
      std::swap(iperm(i), iperm(j));
      iperm(n + iperm(i)) = i;
      iperm(n + iperm(j)) = j;
    }

    // Store U.
    for (int k = i + 1; k <= i + len - 1; ++k) {
      if (p > cap) {
        sd.ilu_truncated = true;
        break;
      }
      jlu(p) = iperm(jw(k));
      alu(p) = w(k);
      ++p;
    }

    // A zero pivot takes a small fraction of the row's size; a row without any nonzero value
    // (tnorm 0) gets the pivot 1, so the preconditioner passes that row through unchanged.
    if (w(i) == 0.0f) w(i) = (droptol + 0.0001f) * tnorm;
    if (w(i) == 0.0f) w(i) = 1.0f;
    alu(i) = 1.0f / w(i);
    jlu(i + 1) = p;
  }

  // Final column numbers of the factors; keep the permutation for the solves.
  for (int k = jlu(1); k < jlu(n + 1); ++k) jlu(k) = iperm(n + jlu(k));
  bool pivoted = false;
  for (int c = 1; c <= n; ++c) {
    sd.ilu_perm(c) = iperm(c);
    if (iperm(c) != c) pivoted = true;
  }
  sd.ilu_pivoted = pivoted;
}

void ILU_SOLVE(int n, const float* x_, float* y_) {
  auto& sd = solver_def;
  const auto& alu = sd.alu;
  const auto& jlu = sd.jlu;
  const auto& ju = sd.ju;
  auto x = [&](int i) { return x_[i - 1]; };
  auto y = [&](int i) -> float& { return y_[i - 1]; };
  // Forward: L z = x (unit diagonal).
  for (int i = 1; i <= n; ++i) {
    float s = x(i);
    for (int k = jlu(i); k < ju(i); ++k) s -= alu(k) * y(jlu(k));
    y(i) = s;
  }
  // Backward: U v = z.
  for (int i = n; i >= 1; --i) {
    float s = y(i);
    for (int k = ju(i); k < jlu(i + 1); ++k) s -= alu(k) * y(jlu(k));
    y(i) = alu(i) * s;
  }
  // Undo the column permutation: component c of v belongs to column ilu_perm(c) of A.
  if (sd.ilu_pivoted) {
    auto& tmp = sd.ilu_tmp;
    for (int c = 1; c <= n; ++c) tmp(c) = y(c);
    for (int c = 1; c <= n; ++c) y(sd.ilu_perm(c)) = tmp(c);
  }
}

void ILU0(int n) {
  auto& sd = solver_def;
  const auto& ia = sd.ia;
  const auto& ja = sd.ja;
  const auto& aa = sd.aa;
  auto& alu = sd.alu;
  auto& jlu = sd.jlu;
  auto& ju = sd.ju;
  auto& iw = sd.ilu_jw;  // iw(c): position of column c in the current row, 0 when absent
  sd.ilu_pivoted = false;
  sd.ilu_truncated = false;
  if (n < 1) return;
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int c = 1; c <= n; ++c) iw(c) = 0;
  jlu(1) = n + 2;
  int p = n + 2;
  for (int i = 1; i <= n; ++i) {
    const int rowstart = p;
    for (int k = ia(i); k < ia(i + 1); ++k) {
      const int c = ja(k);
      if (c == i) {
        alu(i) = aa(k);
        iw(c) = i;
        ju(i) = p;
      } else {
        alu(p) = aa(k);
        jlu(p) = c;
        iw(c) = p;
        ++p;
      }
    }
    jlu(i + 1) = p;
    for (int j = rowstart; j < ju(i); ++j) {
      const int r = jlu(j);
      const float t = alu(j) * alu(r);
      alu(j) = t;
      for (int jj = ju(r); jj < jlu(r + 1); ++jj) {
        const int pos = iw(jlu(jj));
        if (pos != 0) alu(pos) -= t * alu(jj);
      }
    }
    // A zero pivot (a row without a usable diagonal) is replaced by 1.
    alu(i) = (alu(i) != 0.0f) ? 1.0f / alu(i) : 1.0f;
    for (int k = ia(i); k < ia(i + 1); ++k) iw(ja(k)) = 0;
  }
}

}  // namespace zor
