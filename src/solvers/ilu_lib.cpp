// Incomplete-LU factorisations of the cell matrix and their triangular solves.
// ILUTP: the dual-threshold incomplete LU of Saad (1994), with column pivoting (Saad 2003).
#include "solvers/ilu_lib.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "base/cost_timer.h"
#include "grid/grid_def.h"
#include "solvers/ilu_tasks.h"
#include "solvers/par_sum.h"
#include "solvers/solver_def.h"
#include "solvers/solver_team.h"

namespace zor {

using ilu_sync::SeenProgress;
using ilu_sync::TaskSync;

namespace {
// Shortest task: consecutive chains of neighbouring rows are put together until a task has
// this many rows, so that short chains (a mesh's numbering) do not cost a task each.
constexpr int kMinTaskRows = 64;
// Below this many rows the factorisation and the solves run on the calling thread.
constexpr int kParallelRows = 4096;
}  // namespace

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

void ilu_factors_alloc(IluFactors& f, int capacity, bool wetmask) {
  const int nc = capacity > 0 ? std::max(grid_def.ncells, 0) : 0;
  f.alu.resize(capacity, 0.0f);
  f.jlu.resize(capacity);
  f.ju.resize(nc);
  f.uend.resize(nc);
  f.perm.resize(nc);
  f.taskstart.resize(nc + 1);
  f.rowtask.resize(nc);
  f.wetmask.resize(wetmask ? nc : 0);
  f.ntasks = 0;
  f.current = false;
}

void ilu_work_alloc() {
  auto& sd = solver_def;
  const int nc = std::max(grid_def.ncells, 0);
  const int nthreads = std::max(omp_get_max_threads(), 1);
  const bool sized = !sd.ilu_work.empty() && sd.ilu_work[0].jw.size() == 2 * nc;
  if (sized && static_cast<int>(sd.ilu_work.size()) >= nthreads) return;
  if (!sized) sd.ilu_work.clear();
  sd.ilu_work.resize(std::max<std::size_t>(sd.ilu_work.size(), nthreads));
  for (auto& w : sd.ilu_work) {
    if (w.jw.size() == 2 * nc) continue;
    w.w.resize(nc + 1, 0.0f);
    w.jw.resize(2 * nc, 0);
    w.clear_for = nc;
  }
  sd.ilu_iperm.resize(2 * nc);
  sd.ilu_tmp.resize(nc);
  sd.taskdone.resize(8 * (nc / kMinTaskRows + 2), 0);
  sd.ilu_pass = 0;
}

namespace {

// Cuts the rows into tasks: a chain of rows, each a neighbour of the row before it (row i
// holds column i-1), is worked on in order anyway, so it goes whole into one task; chains are
// put together until a task has kMinTaskRows rows. Depends on the matrix pattern only.
void set_tasks(IluFactors& f, int n) {
  const auto& sd = solver_def;
  auto& ts = f.taskstart;
  int nt = 1;
  ts(1) = 1;
  if (sd.ilu_blocks != 1 && n >= kParallelRows) {
    for (int i = 2; i <= n; ++i) {
      bool chained = false;
      for (int k = sd.ia(i); k < sd.ia(i + 1); ++k)
        if (sd.ja(k) == i - 1) chained = true;
      if (!chained && i - ts(nt) >= kMinTaskRows) ts(++nt) = i;
    }
  }
  f.ntasks = nt;
  ts(nt + 1) = n + 1;
  for (int t = 1; t <= nt; ++t)
    for (int i = ts(t); i < ts(t + 1); ++i) f.rowtask(i) = t;
}

// Position of the first entry of task t's share of the factor storage, for tasks 1..ntasks+1:
// the storage after the n pivots is shared in proportion to the rows of each task, rounded so
// that a task of m rows gets at least m times the whole entries per row.
int task_first(const IluFactors& f, int n, int t) {
  const long long room = static_cast<long long>(f.alu.size()) - n - 1;
  const long long per = room / n, rest = room % n;
  const long long before = f.taskstart(t) - 1;
  return n + 2 + static_cast<int>(before * per + rest * before / n);
}

// The dual-threshold incomplete LU of one row i (the arithmetic of Saad's ILUTP, rows in
// order):
//   unpack row i into the working row w (L part at 1..lenl, diagonal at i, U part behind it);
//   eliminate with the rows r < i of the L part in increasing column order, multiplier
//     fact = w(r)/u(r,r), dropped when |fact| <= droptol;
//   keep the lfil largest L multipliers and the lfil-1 largest U entries above droptol*tnorm;
//   pivot: an U entry replaces the diagonal when it exceeds the diagonal by more than
//     1/permtol, the largest such entry winning.
// Columns are taken through the permutation iperm (iperm(n+c): current number of column c)
// when `pivot` is on; else they stay as they are, and a row that would pivot only reports it
// (the factorisation is then done again with pivoting). Rows of other tasks (below `first`)
// are waited for before they are read. Entries go to positions p.. up to cap; when the storage
// is full the rest of the row's entries are dropped (a weaker but valid preconditioner).
// Returns false when the row would pivot (without pivoting on).
struct RowState {
  int p = 0;
  bool truncated = false;
};

template <bool kPivot>
bool factor_row(IluFactors& f, int n, int i, int first, int cap, const TaskSync* sync,
                SeenProgress& seen, IluWork& wk, int* iperm_, RowState& st) {
  const auto& sd = solver_def;
  const auto& ia = sd.ia;
  const auto& ja = sd.ja;
  const auto& aa = sd.aa;
  auto& alu = f.alu;
  auto& jlu = f.jlu;
  auto& ju = f.ju;
  auto& w = wk.w;
  auto& jw = wk.jw;
  auto iperm = [&](int k) -> int& { return iperm_[k - 1]; };
  auto col = [&](int c) { return kPivot ? iperm(n + c) : c; };
  auto orig = [&](int c) { return kPivot ? iperm(c) : c; };
  const int lfil = std::max(sd.lfil, 1);
  const float droptol = sd.droptol;
  const float permtol = sd.permtol;
  int& p = st.p;
  bool nopivot = true;

  jlu(i) = p;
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
    const int c = col(ja(k));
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
    if (r < first) seen.forward(*sync, r);
    const float fact = w(jj) * alu(r);
    if (std::fabs(fact) <= droptol) continue;
    for (int pos = ju(r); pos < f.uend(r); ++pos) {
      const float s = fact * alu(pos);
      const int c = col(jlu(pos));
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
      st.truncated = true;
      break;
    }
    alu(p) = w(k);
    jlu(p) = orig(jw(k));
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
    if constexpr (kPivot) {
      std::swap(w(i), w(imax));
      const int j = jw(imax);
      std::swap(iperm(i), iperm(j));
      iperm(n + iperm(i)) = i;
      iperm(n + iperm(j)) = j;
    } else {
      nopivot = false;
    }
  }

  // Store U.
  for (int k = i + 1; k <= i + len - 1; ++k) {
    if (p > cap) {
      st.truncated = true;
      break;
    }
    jlu(p) = orig(jw(k));
    alu(p) = w(k);
    ++p;
  }

  // A zero pivot takes a small fraction of the row's size; a row without any nonzero value
  // (tnorm 0) gets the pivot 1, so the preconditioner passes that row through unchanged.
  if (w(i) == 0.0f) w(i) = (droptol + 0.0001f) * tnorm;
  if (w(i) == 0.0f) w(i) = 1.0f;
  alu(i) = 1.0f / w(i);
  f.uend(i) = p;
  return nopivot;
}

// The factorisation with pivoting, row after row on the calling thread, the rows one after the
// other in the storage; the permutation is kept for the solves.
void factorise_pivoting(IluFactors& f, int n) {
  auto& sd = solver_def;
  auto& wk = sd.ilu_work[0];
  int* iperm = sd.ilu_iperm.data();
  for (int c = 1; c <= n; ++c) {
    iperm[c - 1] = c;
    iperm[n + c - 1] = c;
  }
  RowState st;
  st.p = n + 2;
  const int cap = f.alu.size();
  SeenProgress seen;
  for (int i = 1; i <= n; ++i) factor_row<true>(f, n, i, 1, cap, nullptr, seen, wk, iperm, st);
  f.jlu(n + 1) = st.p;
  // Final column numbers of the factors.
  for (int k = n + 2; k < st.p; ++k) f.jlu(k) = iperm[n + f.jlu(k) - 1];
  bool pivoted = false;
  for (int c = 1; c <= n; ++c) {
    f.perm(c) = iperm[c - 1];
    if (iperm[c - 1] != c) pivoted = true;
  }
  f.pivoted = pivoted;
  f.truncated = st.truncated;
}

}  // namespace

// The tasks are factorised side by side without pivoting, each row waiting for the rows of
// other tasks it eliminates with; every row's arithmetic is that of the factorisation in row
// order, so the factors do not depend on the number of threads. Should any row need a column
// exchange, the factorisation is done again in row order with pivoting.
void ilutp_factorise(IluFactors& f, int n) {
  auto& sd = solver_def;
  f.pivoted = false;
  f.truncated = false;
  f.ntasks = 0;
  if (n < 1) return;
  const CostScope timed(sd.stats.factor_seconds);
  ilu_work_alloc();
  set_tasks(f, n);
  for (int c = 1; c <= n; ++c) f.perm(c) = c;
  const int nt = f.ntasks;
  const int nthreads = std::min<int>(omp_get_max_threads(), sd.ilu_work.size());
  // The column positions of the working row start empty; every row leaves them so, and they
  // are cleared when the matrix size differs from the last one.
  for (auto& wk : sd.ilu_work) {
    if (wk.clear_for == n) continue;
    for (int c = 1; c <= n; ++c) wk.jw(n + c) = 0;
    wk.clear_for = n;
  }
  std::atomic<bool> pivot_needed{false}, any_truncated{false};
  SolverTeam::run(nt > 1, nthreads, 1, [&](SolverTeam& team) {
    auto& wk = sd.ilu_work[team.thread()];
    const TaskSync sync = team.new_pass(f);
    bool pivot = false, truncated = false;
    team.tasks_up(nt, [&](int t) {
      const int first = f.taskstart(t), last = f.taskstart(t + 1) - 1;
      RowState st;
      st.p = task_first(f, n, t);
      const int cap = task_first(f, n, t + 1) - 1;
      SeenProgress seen;
      for (int i = first; i <= last; ++i) {
        if (!factor_row<false>(f, n, i, first, cap, &sync, seen, wk, nullptr, st)) pivot = true;
        const int count = i - first + 1;
        if (count % ilu_sync::kPublishRows == 0 || i == last) sync.publish(t, count);
      }
      truncated = truncated || st.truncated;
    });
    if (pivot) pivot_needed.store(true, std::memory_order_relaxed);
    if (truncated) any_truncated.store(true, std::memory_order_relaxed);
  });
  f.truncated = any_truncated.load(std::memory_order_relaxed);
  f.jlu(n + 1) = f.uend(n);
  if (pivot_needed.load(std::memory_order_relaxed)) {
    factorise_pivoting(f, n);
    f.ntasks = 1;
    f.taskstart(2) = n + 1;
  }
  ++sd.stats.factorisations;
}

void ILUTP(int n, int& ierr) {
  ierr = 0;
  ilutp_factorise(solver_def.ilu[0], n);
}

// Forward L z = x (unit diagonal) and backward U v = z, task by task side by side, each row
// waiting for the rows of other tasks it reads (below its task going forward, above it going
// back); then v is put back into the matrix's column order (component c of v belongs to
// column perm(c)). Every row's arithmetic is that of the sweeps in row order. A team of its own
// runs the sweep driver of the team executor (SolverTeam::ilu_solve).
void ilu_solve(const IluFactors& f, int n, const float* x, float* y) {
  if (n < 1 || f.ntasks < 1) return;
  SolverTeam::run(f.ntasks > 1 && omp_get_max_threads() > 1, 2, [&](SolverTeam& team) {
    team.ilu_solve(
        f, n, y, [x](int i) { return x[i - 1]; }, [](int, float) {});
  });
}

void ILU_SOLVE(int n, const float* x, float* y) { ilu_solve(solver_def.ilu[0], n, x, y); }

void ILU0(int n) {
  auto& sd = solver_def;
  auto& f = sd.ilu[0];
  const auto& ia = sd.ia;
  const auto& ja = sd.ja;
  const auto& aa = sd.aa;
  auto& alu = f.alu;
  auto& jlu = f.jlu;
  auto& ju = f.ju;
  f.pivoted = false;
  f.truncated = false;
  f.ntasks = 0;
  if (n < 1) return;
  ilu_work_alloc();
  auto& iw = sd.ilu_work[0].jw;  // iw(c): position of column c in the current row, 0 when absent
  f.ntasks = 1;
  f.taskstart(1) = 1;
  f.taskstart(2) = n + 1;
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
    f.uend(i) = p;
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
  for (int c = 1; c <= n; ++c) f.perm(c) = c;
}

}  // namespace zor
