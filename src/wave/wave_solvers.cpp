// Row solvers of the march: the system of one frequency and one wet segment j1..j2 of a row.
//
// The unknowns are the spectral densities of the segment's cells in the active direction bins
// d0..nd, numbered p = (j - j1) nb + (m - d0) + 1 (nb bins per cell, the bins of a cell
// together). Variable p's equation is
//
//   sum over slots k = 1..5 of wcoef(p, k) x(wcol(p, k)) = wrhs(p),
//
// slot 1 the variable itself, 2 and 3 the same bin in cells j - 1 and j + 1, 4 and 5 bins m - 1
// and m + 1 of the same cell; a slot whose column is 0 couples to nothing. Walls and reflection
// may point slots 2 and 3 of the segment's end cells at other bins of the segment.
//
// Three solvers, chosen by the option isolv:
//   GSR  point Gauss-Seidel sweeps, by one thread or by a team of threads in a pipeline that
//        gives the one-thread values;
//   ADI  alternating line relaxation: tridiagonal solves along the bins of each cell, then
//        along the cells of each bin;
//   GSM  the point sweeps of GSR on one thread (it reports failures one sweep later).
// A solve that succeeds writes ee(j, m) for the segment; one that fails (status 1: a slot 1
// that does not name its own variable; status 2: no convergence within the sweep limit) prints
// its line on the console (or keeps it in the work set's log), counts itself in wvsolvefail and
// leaves ee as it was.
//
// Each solver works in one work set (WaveRowWork): the system, its iterate and ee. The march
// solves the systems of a row side by side, each in the set of the thread (or the first thread
// of the team) that solves it; a team's shared state is its SweepTeam.
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/console.h"
#include "solvers/spin_wait.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_row.h"

namespace zor {

namespace {

constexpr float kSmallCoef = 1.0e-4f;       // a diagonal smaller than this leaves its variable
constexpr float kNothing = 1.0e-20f;        // a start with no value above this needs no sweep
constexpr float kTinyNeighbour = 1.0e-18f;  // neighbours at or below this contribute nothing
constexpr float kSumReset = 100.0f;         // a neighbour sum beyond this is started afresh
constexpr float kValueCap = 5000.0f;        // values above this are taken as blown up: 0
constexpr float kInf = std::numeric_limits<float>::infinity();

struct SolveLimits {
  float tol;  // largest relative change of a converged sweep or iteration
  int most;   // sweeps or iterations allowed
};

// Fine grids (cells of half a metre or less) are solved to a tight tolerance and may take ten
// times as many sweeps.
SolveLimits solve_limits(int most_fine, int most_coarse) {
  if (wave_def.wvdx0 <= 0.5f) return {1.0e-6f, most_fine};
  return {1.0e-3f, most_coarse};
}

// When point sweeps have reached the solution. A sweep's largest relative change c measures
// the distance still to go only when the sweeps converge fast: with the changes shrinking by a
// factor rho a sweep (rho = c_s / c_(s-1)), the iterate still lies
//   sum over n >= 1 of rho^n c = c rho / (1 - rho)
// from the solution, and Gauss-Seidel on the row systems converges slowly (rho near 1) where
// the waves cross many cells within a row (oblique seas, refraction round an island). Stopping
// at c <= tol there leaves every row short of its solution by many times tol, the shortfalls
// adding up along the march and differing between parts of a row swept in different orders
// (a field and its mirror image). The sweeps stop when both the change and the distance still
// to go are within the tolerance; sweeps whose changes do not shrink have not converged.
class SweepStop {
 public:
  explicit SweepStop(float tol) : tol_(tol) {}
  bool converged(float c) {
    const float before = last_;
    last_ = c;
    if (!(c <= tol_)) return false;
    if (c == 0.0f) return true;
    const float rho = c / before;  // 0 after the first sweep
    if (!(rho < 1.0f)) return false;
    return c * rho / (1.0f - rho) <= tol_;
  }

 private:
  float tol_;
  float last_ = kInf;
};

void report_failure(WaveRowWork& wk, int& status, int code, const std::string& line) {
  status = code;
  ++wk.wvsolvefail;
  if (wk.wvsolvelog) {
    *wk.wvsolvelog += line;
    *wk.wvsolvelog += '\n';
  } else {
    con_line(line);
  }
}

// Relative change of a value, folded into the sweep's maximum c. A value that is no longer
// finite is divergence, never convergence; values below xmin do not count.
inline void fold_change(float xo, float xn, float xmin, float& c) {
  if (!std::isfinite(xn)) {
    c = kInf;
  } else if (std::fabs(xo) >= xmin) {
    c = std::max(c, std::fabs((xn - xo) / xo));
  }
}

// ---- point sweeps (GSR, GSM)

// Start of the point sweeps: x = b / a_P where the diagonal is usable, else 0. Returns false
// when no value exceeds 1e-20 (nothing to iterate); xmin is a thousandth of the largest |x|.
bool point_start(WaveRowWork& wk, int nunk, float& xmin) {
  const auto& a = wk.wcoef;
  const auto& b = wk.wrhs;
  auto& x = wk.wsol;
  float xmax = 0.0f;
  bool any = false;
  for (int p = 1; p <= nunk; ++p) {
    const float v = std::fabs(a(p, 1)) >= kSmallCoef ? b(p) / a(p, 1) : 0.0f;
    x(p) = v;
    xmax = std::max(xmax, std::fabs(v));
    if (!(v <= kNothing)) any = true;
  }
  xmin = xmax / 1000.0f;
  return any;
}

// One Gauss-Seidel update of variable p:
//
//   x_p <- (b_p - sum over k = 2..5 of a_pk x_q) / a_pP,   q = wcol(p, k),
//
// where a neighbour counts when a_pk is not zero (however small: the coefficients are speeds
// over the cell size, and a transfer the diagonal holds as outflow must come in again
// elsewhere, or large cells lose energy row by row), q is another variable of the system and
// x_q > 1e-18 (the densities are non-negative; a zero or negative neighbour adds nothing), and a
// running sum beyond 100 is started afresh before the next term. Neighbours are read as they
// stand: those before p already carry this sweep's value, those after it the last sweep's. A
// variable with |a_pP| < 1e-4 keeps its value. Returns false when slot 1 does not name p (a
// malformed system).
inline bool point_update(WaveRowWork& wk, int p, int nunk, float xmin, float& c) {
  const auto& a = wk.wcoef;
  const auto& col = wk.wcol;
  auto& x = wk.wsol;
  const float a_P = a(p, 1);
  if (std::fabs(a_P) < kSmallCoef) return true;
  if (col(p, 1) != p) return false;
  float s = 0.0f;
  for (int k = 2; k <= 5; ++k) {
    const int q = col(p, k);
    if (a(p, k) == 0.0f || q < 1 || q > nunk || q == p) continue;
    const float x_q = x(q);
    if (!(x_q > kTinyNeighbour)) continue;
    if (std::fabs(s) > kSumReset) s = 0.0f;
    s += a(p, k) * x_q;
  }
  const float xo = x(p);
  const float xn = (wk.wrhs(p) - s) / a_P;
  x(p) = xn;
  fold_change(xo, xn, xmin, c);
  return true;
}

// The solution into ee(j, m), in the order of the variables; values above 5000 become 0 (in
// wsol too). Negative values are kept.
void point_store(WaveRowWork& wk, int j1, int j2) {
  const auto& w = wave_def;
  auto& x = wk.wsol;
  int p = 0;
  for (int j = j1; j <= j2; ++j) {
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      ++p;
      if (x(p) > kValueCap) x(p) = 0.0f;
      wk.ee(j, m) = x(p);
    }
  }
}

// ---- line relaxation (ADI)

// Field F(c, b) over the segment's cells c = 1..nc and bins b = 1..nb, zero around it except the
// cell halo F(0, b) and F(nc + 1, b), which copies the variable that slot 2 of the first cell
// (slot 3 of the last) names, when it names one.
struct AdiField {
  WaveRowWork& w;
  int nc, nb;

  float var(int q) const { return w.adif((q - 1) / nb + 1, (q - 1) % nb + 1); }
  void refresh_west() const {
    for (int b = 1; b <= nb; ++b) w.adif(0, b) = w.adiqw(b) > 0 ? var(w.adiqw(b)) : 0.0f;
  }
  void refresh_east() const {
    for (int b = 1; b <= nb; ++b) w.adif(nc + 1, b) = w.adiqe(b) > 0 ? var(w.adiqe(b)) : 0.0f;
  }
};

}  // namespace

void solve_gsm(WaveRowWork& wk, int i, int j1, int j2, int nunk, int& status) {
  const SolveLimits lim = solve_limits(10000, 1000);
  float xmin = 0.0f;
  if (point_start(wk, nunk, xmin)) {
    int nsweep = 0;
    SweepStop stop(lim.tol);
    for (;;) {
      float c = 0.0f;
      for (int p = 1; p <= nunk; ++p) {
        if (!point_update(wk, p, nunk, xmin, c)) {
          report_failure(wk, status, 1, fmt::format("GSM TYPE 1: {}", i));
          return;
        }
      }
      ++nsweep;
      if (nsweep > lim.most) {
        report_failure(wk, status, 2, fmt::format("GSM TYPE 2: {} {} {}", i, nsweep, c));
        return;
      }
      if (stop.converged(c)) break;
    }
    wk.cost.sweeps += nsweep;
  }
  point_store(wk, j1, j2);
}

// ---- GSR: the point sweeps of one thread, or of a team in a pipeline

namespace {

// Sweeps of one thread: repeated while the largest change exceeds the tolerance and fewer than
// `most` sweeps are made; a sweep that meets a malformed variable ends them.
void lone_sweeps(WaveRowWork& wk, SweepTeam& st, int nunk, const SolveLimits& lim, float xmin) {
  int sweep = 0;
  float change = 100.0f;
  bool bad = false, done = false;
  SweepStop stop(lim.tol);
  while (!done && sweep < lim.most) {
    change = 0.0f;
    for (int p = 1; p <= nunk; ++p)
      if (!point_update(wk, p, nunk, xmin, change)) bad = true;
    ++sweep;
    done = stop.converged(change);
    if (bad) break;
  }
  st.sweeps = sweep;
  st.last_change = change;
  st.converged = done;
  st.malformed = bad;
}

// Whether every coupling of the system stays within a cell and its two neighbours (nb
// variables a cell), as the row assembly's do; the pipeline below relies on it.
bool couplings_local(const WaveRowWork& wk, int nunk, int nb) {
  for (int p = 1; p <= nunk; ++p) {
    const int cp = (p - 1) / nb;
    for (int k = 2; k <= 5; ++k) {
      const int q = wk.wcol(p, k);
      if (wk.wcoef(p, k) == 0.0f || q < 1 || q > nunk || q == p) continue;
      if (std::abs((q - 1) / nb - cp) > 1) return false;
    }
  }
  return true;
}

// Slots of the team's counters, one cache line apart: the barrier's arrivals and
// generation, the sweeps decided, the sweep to stop at (0 while the team goes on), and per
// member the sweeps it has finished and the sweeps whose first cell it has updated. Members
// wait on them by the rules of solvers/spin_wait.h.
enum TeamSlot { kBarCount = 0, kBarGen = 1, kDecided = 2, kStop = 3, kDone = 4 };
constexpr int kFirst = kDone + kWaveMaxSweepTeam;
static_assert(kWaveTeamLine * (kFirst + kWaveMaxSweepTeam) <= kWaveTeamSyncInts);

// Sets a counter the members wait on.
void team_post(SweepTeam& st, int slot, int value) { spin_wait::post(st.counter(slot), value); }

// Sweeps of a team of k threads, each member t the sweeps of one block of whole cells, in the
// order of the variables, so that every value is the one the sweeps of one thread give. A
// variable reads its cell's and the neighbouring cells' values, so member t may start sweep s
// once member t-1 has finished it (the cell before its block then holds sweep s's values), and
// may update its block's last cell once member t+1 has updated its first cell in sweep s-1 (and
// t+1 cannot touch that cell again before t finishes sweep s). The members thus work in a
// pipeline, t one block behind t-1. Whether sweep s was the last is known only when the last
// member finishes it; meanwhile the first members go on with later sweeps, keeping each
// sweep's values of their block in the ring, and when the last member stops the team at sweep
// S every member puts back its block's values of sweep S. The last member decides as one
// thread would after each sweep: stop when the sweep met a malformed variable, when its
// largest change (the members' maxima taken in order) is within the tolerance, or at `most`.
// The ring holds kWaveSweepRing sweeps; a member starts sweep s only when sweep
// s - kWaveSweepRing + 1 is decided (the pipeline keeps it at most k - 1 sweeps ahead).
void team_sweeps(WaveRowWork& wk, const RowTeam& team, int nunk, int nb, const SolveLimits& lim) {
  SweepTeam& st = *team.team;
  const int k = st.members, t = team.member;
  const int nc = nunk / nb, c0 = nc / k, extra = nc % k;
  const int cell_lo = t * c0 + std::min(t, extra), ncell = c0 + (t < extra ? 1 : 0);
  const int plo = cell_lo * nb + 1, phi = (cell_lo + ncell) * nb;
  if (t < k) {
    const int last_lo = phi - nb + 1, first_hi = plo + nb - 1;
    const float xmin = st.xmin;
    int& stop = st.counter(kStop);
    auto stopped = [&] { return spin_wait::look(stop) != 0; };
    // Waits until counter `slot` reaches `value`; false when the team stopped first.
    auto reach = [&](int slot, int value) {
      int& c = st.counter(slot);
      spin_wait::until([&] { return spin_wait::look(c) >= value || stopped(); });
      return !stopped();
    };
    auto& x = wk.wsol;
    SweepStop sweep_stop(lim.tol);  // the last member's
    for (int s = 1;; ++s) {
      const int slot = s % kWaveSweepRing;
      if (!reach(kDecided, s - kWaveSweepRing + 1)) break;
      if (t > 0 && !reach(kDone + t - 1, s)) break;
      float own = 0.0f;
      bool own_bad = false, gone = false;
      for (int p = plo; p <= phi; ++p) {
        if (p == last_lo && t < k - 1 && !reach(kFirst + t + 1, s - 1)) {
          gone = true;
          break;
        }
        if (!point_update(wk, p, nunk, xmin, own)) own_bad = true;
        if (p == first_hi) team_post(st, kFirst + t, s);
      }
      if (gone) break;
      float* keep = st.ring.data() + static_cast<std::size_t>(slot) * nunk;
      for (int p = plo; p <= phi; ++p) keep[p - 1] = x(p);
      st.change(slot, t) = own;
      st.bad(slot, t) = own_bad ? 1 : 0;
      team_post(st, kDone + t, s);
      if (t == k - 1) {
        float change = 0.0f;
        bool bad = false;
        for (int u = 0; u < k; ++u) {
          change = std::max(change, st.change(slot, u));
          bad = bad || st.bad(slot, u) != 0;
        }
        const bool done = sweep_stop.converged(change);
        if (bad || done || s >= lim.most) {
          st.sweeps = s;
          st.last_change = change;
          st.converged = done;
          st.malformed = bad;
          team_post(st, kStop, s);
          break;
        }
        team_post(st, kDecided, s);
      }
    }
  }
  team_sync(team);
  if (t < k) {
    // Back to the values of the last sweep the team made.
    const int slot = st.sweeps % kWaveSweepRing;
    const float* keep = st.ring.data() + static_cast<std::size_t>(slot) * nunk;
    for (int p = plo; p <= phi; ++p) wk.wsol(p) = keep[p - 1];
  }
  team_sync(team);
}

}  // namespace

void SweepTeam::barrier(int size) {
  spin_wait::barrier(counter(kBarCount), counter(kBarGen), size);
}

void team_sync(const RowTeam& team) {
  if (team.size > 1) team.team->barrier(team.size);
}

// The leader forms the start and decides how many members sweep: all of them (at most
// kWaveMaxSweepTeam, at most one a cell) when the system's couplings are local, else the
// leader alone; the values come out as one thread's either way.
void solve_gsr(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, int nunk, int& status) {
  const SolveLimits lim = solve_limits(10000, 1000);
  const int nb = wave_def.wvnd - wave_def.wvnd1 + 1;
  SweepTeam& st = *team.team;
  if (team.leader()) {
    float xmin = 0.0f;
    st.any = point_start(wk, nunk, xmin);
    st.xmin = xmin;
    int k = std::min({team.size, kWaveMaxSweepTeam, nunk / nb});
    if (k > 1 && (st.ring.size() < kWaveSweepRing * nunk || !couplings_local(wk, nunk, nb))) k = 1;
    st.members = std::max(k, 1);
    for (int slot = kDecided; slot < kFirst + kWaveMaxSweepTeam; ++slot) team_post(st, slot, 0);
  }
  team_sync(team);
  if (st.any) {
    if (st.members > 1) {
      team_sweeps(wk, team, nunk, nb, lim);
    } else if (team.leader()) {
      lone_sweeps(wk, st, nunk, lim, st.xmin);
    }
  }
  if (!team.leader()) return;
  if (st.any) {
    const int nsweep = st.sweeps;
    const float c = st.last_change;
    wk.cost.sweeps += nsweep;
    if (st.malformed) {
      report_failure(wk, status, 1, fmt::format("GSR TYPE 1: {}", i));
      return;
    }
    if (!st.converged) {
      report_failure(wk, status, 2, fmt::format("GSR TYPE 2: {} {} {}", i, nsweep, c));
      return;
    }
  }
  point_store(wk, j1, j2);
}

void solve_gsr_threads(WaveRowWork& wk, SweepTeam& st, int i, int j1, int j2, int nunk,
                       int& status) {
  const int nt = omp_in_parallel() ? 1 : std::min(omp_get_max_threads(), kWaveMaxSweepTeam);
  if (nt <= 1) {
    solve_gsr(wk, RowTeam{&wk, &st, 0, 1}, i, j1, j2, nunk, status);
    return;
  }
  int lead_status = 0;
#pragma omp parallel num_threads(nt)
  {
    const RowTeam team{&wk, &st, omp_get_thread_num(), omp_get_num_threads()};
    int member_status = 0;
    solve_gsr(wk, team, i, j1, j2, nunk, member_status);
    if (team.leader()) lead_status = member_status;
  }
  status = lead_status;
}

// Each equation read as
//
//   a_P F(c, b) = a_W F(c-1, b) + a_E F(c+1, b) + a_S F(c, b-1) + a_N F(c, b+1) + B,
//
// with a_W, a_E, a_S, a_N the negated slot 2..5 coefficients; the neighbours come from the
// field's layout, not from wcol (only the end cells' halo does). One iteration solves every
// cell's line along the bins (the cell neighbours from the current field) and then every bin's
// line along the cells (the bin neighbours from the current field), each by the Thomas
// algorithm: F(n) = P(n) F(n+1) + Q(n) with
//
//   D = a_P - a_prev P(n-1) + 1e-10,  P(n) = a_next / D,  Q(n) = (rest + a_prev Q(n-1)) / D.
//
// The cell lines set values beyond 5000 in magnitude to 0; the iteration has converged when
// the largest relative change over the cell lines is below the tolerance.
void solve_adi(WaveRowWork& w, int i, int j1, int j2, int nunk, int& status) {
  const WaveDef& wd = wave_def;
  const SolveLimits lim = solve_limits(5000, 500);
  const int nb = wd.wvnd - wd.wvnd1 + 1, nc = j2 - j1 + 1;
  const auto& a = w.wcoef;
  const auto& col = w.wcol;
  auto& F = w.adif;
  auto& G = w.adig;
  auto& a_P = w.adiap;
  auto& a_W = w.adiaw;
  auto& a_E = w.adiae;
  auto& a_S = w.adias;
  auto& a_N = w.adian;
  auto& B = w.adib;
  auto& P = w.adip;
  auto& Q = w.adiq;
  const AdiField field{w, nc, nb};

  for (int c = 0; c <= nc + 1; ++c)
    for (int b = 0; b <= nb + 1; ++b) F(c, b) = 0.0f;
  bool any = false;
  for (int c = 1; c <= nc; ++c) {
    for (int b = 1; b <= nb; ++b) {
      const int p = (c - 1) * nb + b;
      a_P(c, b) = a(p, 1);
      a_W(c, b) = -a(p, 2);
      a_E(c, b) = -a(p, 3);
      a_S(c, b) = -a(p, 4);
      a_N(c, b) = -a(p, 5);
      B(c, b) = w.wrhs(p);
      F(c, b) = a_P(c, b) > kSmallCoef ? B(c, b) / a_P(c, b) : 0.0f;
      if (!(F(c, b) <= kNothing)) any = true;
    }
  }
  for (int b = 1; b <= nb; ++b) {
    const int qw = col(b, 2), qe = col((nc - 1) * nb + b, 3);
    w.adiqw(b) = qw >= 1 && qw <= nunk ? qw : 0;
    w.adiqe(b) = qe >= 1 && qe <= nunk ? qe : 0;
  }

  if (any) {
    field.refresh_west();
    field.refresh_east();
    int iter = 0;
    for (;;) {
      float cmax = 0.0f;
      // lines along the bins, cell by cell
      for (int c = 1; c <= nc; ++c) {
        if (c == 1) field.refresh_west();
        if (c == nc) field.refresh_east();
        for (int b = 1; b <= nb; ++b) G(c, b) = F(c, b);
        P(0) = 0.0f;
        Q(0) = 0.0f;
        for (int b = 1; b <= nb; ++b) {
          const float D = a_P(c, b) - a_S(c, b) * P(b - 1) + 1.0e-10f;
          P(b) = a_N(c, b) / D;
          Q(b) =
              (a_W(c, b) * F(c - 1, b) + a_E(c, b) * F(c + 1, b) + B(c, b) + a_S(c, b) * Q(b - 1)) /
              D;
        }
        for (int b = nb; b >= 1; --b) F(c, b) = P(b) * F(c, b + 1) + Q(b);
      }
      // lines along the cells, bin by bin
      for (int b = 1; b <= nb; ++b) {
        F(0, b) = w.adiqw(b) > 0 ? field.var(w.adiqw(b)) : 0.0f;
        P(0) = 0.0f;
        Q(0) = F(0, b);
        for (int c = 1; c <= nc; ++c) {
          const float D = a_P(c, b) - a_W(c, b) * P(c - 1) + 1.0e-10f;
          P(c) = a_E(c, b) / D;
          Q(c) =
              (a_S(c, b) * F(c, b - 1) + a_N(c, b) * F(c, b + 1) + B(c, b) + a_W(c, b) * Q(c - 1)) /
              D;
        }
        for (int c = nc; c >= 1; --c) {
          float v = P(c) * F(c + 1, b) + Q(c);
          if (std::fabs(v) > kValueCap) v = 0.0f;
          F(c, b) = v;
          if (!std::isfinite(v)) {
            cmax = kInf;
          } else {
            cmax = std::max(cmax, std::fabs((v - G(c, b)) / (G(c, b) + 1.0e-20f)));
          }
        }
      }
      ++iter;
      if (cmax < lim.tol) break;
      if (iter >= lim.most) {
        w.cost.sweeps += iter;
        report_failure(w, status, 2, fmt::format("ADI TYPE 2 {} {} {}", i, iter, cmax));
        return;
      }
    }
    w.cost.sweeps += iter;
  }

  for (int c = 1; c <= nc; ++c) {
    for (int b = 1; b <= nb; ++b) {
      if (F(c, b) > kValueCap) F(c, b) = 0.0f;
      w.ee(j1 + c - 1, wd.wvnd1 + b - 1) = F(c, b);
    }
  }
}

// The solvers on the first thread's work set, its failures and cost handed to the module's;
// GSR sweeps on a team of the run's threads.
void GSR(int i, int j1, int j2, int nunk, int& status) {
  solve_gsr_threads(wave_def.wvrowsets[0], wave_def.wvteams[0], i, j1, j2, nunk, status);
  wave_collect_row_sets();
}
void ADI(int i, int j1, int j2, int nunk, int& status) {
  solve_adi(wave_def.wvrowsets[0], i, j1, j2, nunk, status);
  wave_collect_row_sets();
}
void GSM(int i, int j1, int j2, int nunk, int& status) {
  solve_gsm(wave_def.wvrowsets[0], i, j1, j2, nunk, status);
  wave_collect_row_sets();
}

}  // namespace zor
