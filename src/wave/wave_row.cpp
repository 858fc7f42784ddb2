// One step of the wave march: the spectrum of row i-1 carried to row i (or, in a multi-row step
// over deep rows, of the row the step starts from, the cell then as long as the step).
//
// For each frequency and each wet segment j1..j2 of the row the steady action balance
//
//   d(cx N)/dx + d(cy N)/dy + d(ctheta N)/dtheta
//       = d/dy (kappa cos^2(theta) C Cg / (2 omega) dN/dy) + S / sigma,      N = E / sigma,
//
// is discretised upwind in x (the action of row i-1 enters through the face between the rows)
// and implicitly in y and theta, which gives one system over the segment's cells and direction
// bins. Variable n = (j - j1) nb + (m - d0) + 1 (nb bins per cell, the bins of a cell together)
// has five slots: 1 itself, 2 cell j-1, 3 cell j+1, 4 bin m-1, 5 bin m+1. The corner speeds sit
// on the nodes of the cell:
//
//          node (i, j+1) ------- node (i+1, j+1)      corner line c   (upper face, "hi")
//               |       cell (i, j)     |
//          node (i, j) --------- node (i+1, j)        corner line c-1 (lower face, "lo")
//          side 1 (row i)              side 2 (row i+1)        x (march) ->
//
// Refraction moves action across the bins, upwind: each bin's action turns at the refraction
// speed W of the bin's own direction, toward the neighbour that speed points to. A ray turning
// at d(theta)/dt changes the sine of its direction at cos(theta) d(theta)/dt; a share of a
// bin's action handed to its neighbour changes it by the difference of the two bins' sines.
// The share handed on per unit time is the one that makes the two agree, so that the sum over
// the bins of the action flux along the march times sin(theta) changes as the rays turn: on a
// bed that varies only along the march, where Snell's law keeps k sin(theta) along each ray,
// the longshore radiation stress Sxy = sum E cg cos(theta) sin(theta) / c is then kept
// whatever the bin width, as linear theory keeps it outside the surf zone. A bin within which
// the rays stop turning (waves straight onto a beach) keeps its action, but for what turns out
// through its edges. Through the edges between the bins, at the edges' own speeds, the sea
// lagged its rays by about a quarter of a bin (the edge a sea turning toward the shore normal
// crosses lies half a bin nearer the normal than the bin it leaves), and since the error in
// sin(theta) grows as theta shrinks, Sxy at 3 m on a 1:200 slope came out 8 - 42 % high for
// seas from 45 - 10 degrees.
// The fast mode's wide bins (30 or 22.5 degrees) turn at W itself: the sea's mean direction,
// weighted by the energy flux along the march, then turns at the rate its rays do. A sea held
// between two wide bins as a mix of the two cannot keep both its direction and its Sxy; the
// wide bins keep the direction, and the radiation stresses carry the sea's Snell invariant
// from row to row for its Sxy (RADSTRESS_ROW; see docs/waves.md).
//
// Source terms (their point formulas in wave_sources.h): wind input (linear growth with the
// wind-sea floor), whitecapping, bottom friction, mud damping, depth-induced breaking (the
// breaking routine of the option iwvbk) and a nonlinear exchange between neighbouring bins and
// frequencies. Walls reflect energy into
// the mirrored bin; open edges copy the cell's own value (over a bed that slopes across them,
// the bins entering take the offshore sea refracted to the edge's depth); closed edges see no
// energy.
//
// Threads. The systems of a row, one per frequency (the segments of a frequency one after the
// other), do not see each other: each reads the previous row's spectrum of its own frequency
// and the row's fixed fields, and writes its own frequency's slice of the row. So the row's
// frequencies are solved side by side, each in the work set (WaveRowWork) of the thread that
// takes it, in the order one thread takes; the frequencies left over when too few remain to
// fill the threads are swept by teams of threads in a pipeline that keeps the one-thread order
// (wave_solvers.cpp). Every thread count gives the one-thread result bit for bit. Two things
// tie the frequencies together and are handled before and after them: the breaking of a cell
// does not depend on the frequency (it is made once per row, before), and the row's total
// energy sums the frequencies in their order (after). With the nonlinear exchange between
// frequencies (nonln 1), which reads the neighbouring frequencies' spectra, or with a single
// frequency, the frequencies are solved one after the other: the per-cell loops run in
// parallel (every cell writes only its own values) and the sweeps on a team of all threads.
#include "wave/wave_row.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.h"
#include "base/cost_timer.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_sources.h"

namespace zor {

namespace {

// Segments shorter than this are done on one thread (the fork costs more than the work).
constexpr int kParallelCells = 16;

// Share of the group speed below which the waves' speed along the march is not taken, when the
// breaking routines are given their travel time across the row.
constexpr float kMinAlongSpeed = 0.1f;

// Empirical constants of the wave model's row step.
constexpr float kMinDepth = 0.01f;       // depth floor of the dispersion relation (m)
constexpr float kWetDepth = 0.01f;       // depth (m) above which a cell holds water
constexpr float kWeakCurrent = 0.01f;    // current (m/s) below which the dispersion ignores it
constexpr float kSigmaFloor = 1e-10f;    // an intrinsic frequency below this carries no action
constexpr float kNoSigmaAction = 1e-4f;  // the action entering where it carries none
constexpr float kEnteringFloor = 1e-6f;  // added to each cell's entering total
constexpr float kLimitFloor = 1e-5f;     // entering total below which the limiter leaves a cell
constexpr float kGainRise = 0.5f;        // gain cap L = 1 + 0.5 tanh(h / 5) of the limiter
constexpr float kGainDepth = 5.0f;
constexpr float kSmoothSelf = 1e-4f;      // added to a cell's own depth weight in the smoothing
constexpr float kTipSpreadLee = 15.0f;    // lee-side spread of the tip spreading, times akap
constexpr float kTipSpreadPeak = 100.0f;  // spread about the peak of the tip spreading

// Whether a loop over n cells of a row runs on the team: never inside a system solved beside
// others (its thread is the system's).
inline bool cells_in_parallel(int n) { return n >= kParallelCells && !omp_in_parallel(); }

// The first thread on its own, in its work set: the row routines that the tests call alone.
RowTeam lone_team() { return RowTeam{&wave_def.wvrowsets[0], &wave_def.wvteams[0], 0, 1}; }

// The cells lo..hi of a loop that the threads of a row system share: a member of a team takes
// its block (and the team waits for all after the loop); a thread alone takes them all, as one
// parallel loop on the run's threads when it is outside a parallel region.
struct CellShare {
  int lo, hi;
  bool parallel;
};
CellShare cell_share(const RowTeam& team, int lo, int hi) {
  if (team.size <= 1) return {lo, hi, cells_in_parallel(hi - lo + 1)};
  const int n = hi - lo + 1, per = n / team.size, extra = n % team.size, m = team.member;
  const int a = lo + m * per + std::min(m, extra);
  return {a, a + per + (m < extra ? 1 : 0) - 1, false};
}

// A current below 0.01 m/s is left out of the dispersion relation, so the result is the same
// for every direction: one call serves all bins.
inline bool weak_current(float u, float v) { return std::sqrt(u * u + v * v) < kWeakCurrent; }

inline float sq(float x) { return x * x; }

// Running bin angle of the wind and wall tests (radians from the march direction).
inline float bin_angle(int m) {
  const auto& w = wave_def;
  float phi = static_cast<float>(m) * w.wvdtheta - w.pi2;
  if (wave_opts.iview > 0) phi -= w.wvdtheta / 2.0f;
  return phi;
}

// The row whose waves enter row i: the row before, or the row a multi-row step starts from.
// Everything the step carries from there (action, period, height, speeds at the entering face)
// is that row's, so that the energy flux reaching row i is the one the rows crossed give (for
// waves along the march over a plane bed E cg at row i equals E cg at the entering row).
inline int entering_row(int i) { return i - wave_def.steprows; }

// Period of the waves entering cell j of row i: the entering row's peak period, on the first
// row the case's peak period (1 s on a grid without water).
inline float entering_period(int i, int j) {
  const auto& w = wave_def;
  if (i >= 2) return w.wvper(entering_row(i), j);
  return w.wvdmax < kWetDepth ? 1.0f : w.wvtp;
}

// The breaking law of the option iwvbk.
CellBreaking breaking(const CellWaves& c) {
  switch (wave_opts.iwvbk) {
    case 1:
      return BREAK_MICHE(c);
    case 2:
      return WAVE_DISS_POINT(c);
    case 3:
      return BREAK_TG_DEPTH(c);
    case 4:
      return WAVE_DISS_POINT2(c);
    default:
      return BREAK_GODA(c);
  }
}

// Structure-tip spreading: behind the tip of a structure (a cell of the row beside a cell that
// receives nothing from the previous row) the entering action is spread over the bins toward
// the lee, so that energy can turn round the tip.
void tip_spreading(WaveRowWork& wk, int i, int j1, int j2) {
  const auto& w = wave_def;
  const auto& code = w.wvmask;
  auto& ee = wk.ee;
  const int nj = code.size(2), d0 = w.wvnd1, nd = w.wvnd;
  const float akap = wave_opts.akap;
  // The bin of direction 0, so that a tip and its mirror image spread alike.
  const float zc = 0.5f * static_cast<float>(wave_plane_bins() + 1);
  const int wdiv = static_cast<int>(std::lround(akap * akap * akap)) / 9 + 2;
  const float nspread = kTipSpreadLee * akap;
  auto tri = [](int y) {
    const float fy = static_cast<float>(y);
    return (2.0f * fy + 1.0f) * fy * (fy + 1.0f);
  };
  for (int j = j1; j <= j2; ++j) {
    if (j == 1 || j == nj || code(i, j) != 1) continue;
    if (code(i, j - 1) > 5) {
      int p = d0;
      float emax = ee(j, d0);
      for (int m = d0 + 1; m <= nd; ++m)
        if (ee(j, m) > emax) {
          emax = ee(j, m);
          p = m;
        }
      if (p != d0) {
        const int y = p - 1;
        for (int m = d0; m <= p - 1; ++m)
          ee(j, m) = std::max(ee(j, m), static_cast<float>(p - m) * emax * nspread / tri(y));
        const int q = (nd - p) / wdiv;
        const int e = q > 0 ? nd - q : nd;
        const int z = e - p + 1;
        for (int m = p; m <= e; ++m)
          ee(j, m) =
              std::max(ee(j, m), static_cast<float>(m - p + 1) * emax * kTipSpreadPeak / tri(z) /
                                     (std::fabs(static_cast<float>(p) - zc) + 1.0f));
      }
    }
    if (code(i, j + 1) > 5) {
      int q = d0;
      float omax = ee(j, d0);
      for (int m = d0 + 1; m <= nd; ++m)
        if (ee(j, m) > omax) {
          omax = ee(j, m);
          q = m;
        }
      if (q != nd) {
        const int dd = nd - q;
        for (int m = q + 1; m <= nd; ++m)
          ee(j, m) = std::max(ee(j, m), static_cast<float>(m - q) * omax * nspread / tri(dd));
        const int s = d0 + (q - d0) / wdiv;
        const int y = q - s + 1;
        for (int m = s; m <= q; ++m)
          ee(j, m) =
              std::max(ee(j, m), static_cast<float>(q - m + 1) * omax * kTipSpreadPeak / tri(y) /
                                     (std::fabs(static_cast<float>(q) - zc) + 1.0f));
      }
    }
  }
}

// Share of a segment's entering action that must cross the row toward lower j for the segment's
// system to be numbered backward.
constexpr double kBackwardShare = 1e-3;

// Whether the sea entering the segment j1..j2 crosses the row toward lower j: its action
// weighted by sin(theta) sums below -1e-3 of its total.
bool crosses_backward(const WaveRowWork& wk, int j1, int j2) {
  const auto& w = wave_def;
  double across = 0.0, total = 0.0;
  for (int j = j1; j <= j2; ++j)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      across += static_cast<double>(wk.ee(j, m)) * w.wvsinth(m);
      total += std::fabs(static_cast<double>(wk.ee(j, m)));
    }
  return across < -kBackwardShare * total;
}

// The system numbered backward, p -> nunk + 1 - p: the segment's mirror image, cells j1..j2
// and bins d0..nd both reversed, so slots 2 and 3 (cells j-1 and j+1) change places, as do 4
// and 5 (bins m-1 and m+1).
void reverse_system(WaveRowWork& wk, int nunk) {
  auto& a = wk.wcoef;
  auto& col = wk.wcol;
  auto& b = wk.wrhs;
  for (int p = 1, q = nunk; p < q; ++p, --q) {
    for (int s = 1; s <= 5; ++s) {
      std::swap(a(p, s), a(q, s));
      std::swap(col(p, s), col(q, s));
    }
    std::swap(b(p), b(q));
  }
  for (int p = 1; p <= nunk; ++p) {
    std::swap(a(p, 2), a(p, 3));
    std::swap(col(p, 2), col(p, 3));
    std::swap(a(p, 4), a(p, 5));
    std::swap(col(p, 4), col(p, 5));
    for (int s = 1; s <= 5; ++s)
      if (col(p, s) > 0) col(p, s) = nunk + 1 - col(p, s);
  }
}

// A solution of the backward-numbered system back to the cells and bins of the segment.
void reverse_solution(WaveRowWork& wk, int j1, int j2) {
  const auto& w = wave_def;
  const int d0 = w.wvnd1, nd = w.wvnd, nb = nd - d0 + 1, n = (j2 - j1 + 1) * nb;
  for (int p = 1, q = n; p < q; ++p, --q)
    std::swap(wk.ee(j1 + (p - 1) / nb, d0 + (p - 1) % nb),
              wk.ee(j1 + (q - 1) / nb, d0 + (q - 1) % nb));
}

// The solver of the option isolv; any other value leaves the entering action as the result.
// Every member of the team calls it: GSR sweeps on the whole team (a thread on its own outside
// a parallel region sweeps on the run's threads), ADI and GSM on the leader. The status is the
// leader's.
//
// The solvers visit the cells in the order of the variables, so a sea crossing the row toward
// lower j would be swept against its way, and the sweeps stop at their tolerance further from
// the solution than for the same sea crossing toward higher j. The leader numbers the system of
// such a segment backward before the team sweeps it (the members wait for the start the leader
// forms), so that a sea and its mirror image are solved alike, and both lateral edges see a sea
// leaving through them the same way.
int solve_segment(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, int nunk) {
  int status = 0;
  const bool known = wave_opts.isolv >= 0 && wave_opts.isolv <= 2;
  const bool backward = known && team.leader() && crosses_backward(wk, j1, j2);
  if (backward) reverse_system(wk, nunk);
  switch (wave_opts.isolv) {
    case 0:
      if (team.size > 1)
        solve_gsr(wk, team, i, j1, j2, nunk, status);
      else
        solve_gsr_threads(wk, *team.team, i, j1, j2, nunk, status);
      break;
    case 1:
      if (team.leader()) solve_adi(wk, i, j1, j2, nunk, status);
      break;
    case 2:
      if (team.leader()) solve_gsm(wk, i, j1, j2, nunk, status);
      break;
    default:
      break;
  }
  if (backward && status == 0) reverse_solution(wk, j1, j2);
  return status;
}

// After a failed solve, or under wind, a cell may not gain more than the factor
// L = 1 + 0.5 tanh(h / 5) over its entering total, nor end negative: it then takes its entering
// bins back (times L when it gained too much).
void limit_segment(WaveRowWork& wk, int i, int j1, int j2) {
  const auto& w = wave_def;
  auto& ee = wk.ee;
  const int d0 = w.wvnd1, nd = w.wvnd;
#pragma omp parallel for schedule(static) if (cells_in_parallel(j2 - j1 + 1))
  for (int j = j1; j <= j2; ++j) {
    if (wk.ein(j) < kLimitFloor) continue;
    float s = 0.0f;
    for (int m = d0; m <= nd; ++m) s += ee(j, m);
    const float r = s / wk.ein(j);
    const float lim = 1.0f + kGainRise * std::tanh(w.wvdcase(i, j) / kGainDepth);
    if (r > lim) {
      for (int m = d0; m <= nd; ++m) ee(j, m) = lim * wk.eesave(j, m);
    } else if (r < 0.0f) {
      for (int m = d0; m <= nd; ++m) ee(j, m) = wk.eesave(j, m);
    }
  }
}

// Depth-weighted three-point smoothing across the row of the inner cells of a segment:
//   e_j = (e_{j-1} D_{j-1} + e_j (D_j + 1e-4) + e_{j+1} D_{j+1}) / (D_{j-1} + D_j + 1e-4 +
//   D_{j+1}).
// The copy of the unsmoothed values goes into eesave, which the segment no longer needs.
void smooth_segment(WaveRowWork& wk, int i, int j1, int j2) {
  const auto& w = wave_def;
  auto& ee = wk.ee;
  auto& c = wk.eesave;
  const auto& d = w.wvdcase;
  const int d0 = w.wvnd1, nd = w.wvnd;
  for (int j = j1; j <= j2; ++j)
    for (int m = d0; m <= nd; ++m) c(j, m) = ee(j, m);
#pragma omp parallel for schedule(static) if (cells_in_parallel(j2 - j1 + 1))
  for (int j = j1 + 1; j <= j2 - 1; ++j) {
    const float dl = d(i, j - 1), dc = d(i, j) + kSmoothSelf, dh = d(i, j + 1);
    const float den = dl + dc + dh;
    for (int m = d0; m <= nd; ++m)
      ee(j, m) = (c(j - 1, m) * dl + c(j, m) * dc + c(j + 1, m) * dh) / den;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Forward-reflection lookups: the first entry of the pass's list for cell (i, j).

float REFL_ANGLE(int i, int j) {
  const auto& w = wave_def;
  for (int n = 1; n <= w.nfrc; ++n)
    if (w.ijfrc(1, n) == i && w.ijfrc(2, n) == j) return w.afrc(n);
  return 0.0f;
}

float REFL_COEF(int i, int j) {
  const auto& w = wave_def;
  for (int n = 1; n <= w.nfrc; ++n)
    if (w.ijfrc(1, n) == i && w.ijfrc(2, n) == j) return w.cfrc(n);
  return 0.0f;
}

// A wall along the march reflects direction theta into -theta; a wall turned by alpha into
// 2 alpha - theta. With theta_m = m dtheta - pi/2 over the full set of n bins of the half plane
// (the wide bins in fast mode; the half-bin shift of two passes alike), -theta_m is bin
// n + 1 - m.
int wall_mirror_bin(int m, float alpha) {
  const auto& w = wave_def;
  return wave_plane_bins() + 1 - m + static_cast<int>(2.0f * alpha * w.deg2rad / w.wvdtheta);
}

// ---------------------------------------------------------------------------------------------

void row_cell_types(int i) {
  auto& code = wave_def.wvmask;
  const int nj = code.size(2);
  if (i >= 2)
    for (int j = 1; j <= nj; ++j)
      if (code(i, j) > 7 && (code(i - 1, j) == 1 || code(i - 1, j) == 2))
        code(i, j) = code(i - 1, j);
  if (code(i, 1) == 1) code(i, 1) = 2;
  if (code(i, nj) == 1) code(i, nj) = 2;
  // Cells outside the computation (negative flags) never become walls.
  if (code(i, 1) == 0)
    for (int j = 2; j <= nj; ++j)
      if (code(i, j) > 0) {
        code(i, j) = 4;
        break;
      }
  if (code(i, nj) == 0)
    for (int j = nj - 1; j >= 1; --j)
      if (code(i, j) > 0) {
        code(i, j) = 5;
        break;
      }
}

bool row_next_segment(int i, int js, int& j1, int& j2) {
  const auto& code = wave_def.wvmask;
  const int nj = code.size(2);
  j1 = js;
  while (j1 <= nj && code(i, j1) < 1) ++j1;
  if (j1 > nj) return false;
  for (j2 = j1 + 1; j2 <= nj; ++j2) {
    const int c = code(i, j2);
    if (c >= 1 && c != 1 && c != 8) return true;
  }
  return false;
}

namespace {

// Intrinsic frequencies of the entering row and of row i into the work set, wavenumbers of row
// i into wvk; the cells shared by the team.
void row_sigma(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, int f) {
  auto& w = wave_def;
  const int d0 = w.wvnd1, nd = w.wvnd;
  const float omega = w.twopi * w.wvfreq(f);
  // sigma and k of one cell of row r into the given rows of sig (and of wvk).
  auto cell = [&](int r, int j, Array2<float>& sig, bool store_k) {
    const float h = std::max(kMinDepth, w.wvdcase(r, j));
    const float u = w.wvcu(r, j), v = w.wvcv(r, j);
    float c = 0.0f, cg = 0.0f, s = 0.0f, k = 0.0f;
    if (weak_current(u, v)) {
      DISPERSION_CURRENT(w.wvtheta(d0), h, u, v, omega, c, cg, s, k);
      for (int m = d0; m <= nd; ++m) {
        sig(j, m) = s;
        if (store_k) w.wvk(j, f, m) = k;
      }
      return;
    }
    for (int m = d0; m <= nd; ++m) {
      DISPERSION_CURRENT(w.wvtheta(m), h, u, v, omega, c, cg, s, k);
      sig(j, m) = s;
      if (store_k) w.wvk(j, f, m) = k;
    }
  };
  const CellShare share = cell_share(team, j1, j2);
#pragma omp parallel for schedule(static) if (share.parallel)
  for (int j = share.lo; j <= share.hi; ++j) {
    cell(i, j, wk.sigcur, true);
    if (i == 1) {
      for (int m = d0; m <= nd; ++m) wk.sigprev(j, m) = wk.sigcur(j, m);
    } else {
      cell(entering_row(i), j, wk.sigprev, false);
    }
  }
  team_sync(team);
}

// Corner speeds: corner line c = 0..n lies at node column j1 + c, side 1 on the node row where
// the waves enter (node row i, or the face after the row a multi-row step starts from), side 2
// on node row i+1; the corner lines shared by the team.
void corner_speeds(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, float ff) {
  const auto& w = wave_def;
  const auto& dn = w.wvdnode;
  const int d0 = w.wvnd1, nd = w.wvnd, n = j2 - j1 + 1;
  const float omega = w.twopi * ff;
  const CellShare share = cell_share(team, 0, n);
#pragma omp parallel for schedule(static) if (share.parallel)
  for (int c = share.lo; c <= share.hi; ++c) {
    const int jc = j1 + c;
    for (int side = 1; side <= 2; ++side) {
      const int ic = side == 1 ? entering_row(i) + 1 : i + 1;
      const float h = std::max(kMinDepth, dn(ic, jc));
      const float u = w.wvcun(ic, jc), v = w.wvcvn(ic, jc);
      float cc = 0.0f, cg = 0.0f, s = 0.0f, k = 0.0f;
      if (weak_current(u, v)) {
        DISPERSION_CURRENT(w.wvtheta(d0), h, u, v, omega, cc, cg, s, k);
        for (int m = d0; m <= nd; ++m) {
          wk.ccor(c, side, m) = cc;
          wk.cgcor(c, side, m) = cg;
        }
        continue;
      }
      for (int m = d0; m <= nd; ++m) {
        DISPERSION_CURRENT(w.wvtheta(m), h, u, v, omega, cc, cg, s, k);
        wk.ccor(c, side, m) = cc;
        wk.cgcor(c, side, m) = cg;
      }
    }
  }
  team_sync(team);
}

// The waves of cell j of row i for its breaking, at the cell's mean wave direction and
// entering period (so the same for every frequency). Depth: the mean of the corners, or the
// cell's own depth at reflecting walls and in front of a cell that reflects backward (not
// during the backward sweep, which clears ibrefl). Bed slope along the waves from the corner
// depths (positive where the bed rises along the waves); the row and column beyond the last
// take the last width.
CellWaves cell_waves(int i, int j) {
  const auto& w = wave_def;
  const auto& dn = w.wvdnode;
  const auto& dep = w.wvdcase;
  const int ni = dep.size(1), nj = dep.size(2);
  const int ip = std::min(i + 1, ni), jp = std::min(j + 1, nj);
  const int code = w.wvmask(i, j);
  const float omc = w.twopi / entering_period(i, j);
  float h = 0.25f * (dn(i, j) + dn(i + 1, j) + dn(i, j + 1) + dn(i + 1, j + 1));
  if ((wave_opts.iark >= 1 && code > 3) ||
      (w.ibrefl >= 1 && dep(i, j) > kWetDepth && i < ni && dep(i + 1, j) <= 0.0f))
    h = dep(i, j);
  h = std::max(kMinDepth, h);
  const float th = w.thmean(j);
  float cc = 0.0f, cg = 0.0f, s = 0.0f, k = 0.0f;
  DISPERSION_CURRENT(th, h, w.wvcu(i, j), w.wvcv(i, j), omc, cc, cg, s, k);
  CellWaves c;
  c.cel = cc;
  c.sigma = s;
  c.len = w.twopi / k;
  c.h = h;
  // The waves come from the centre of the entering row's cell and cross the row at their
  // speed along the march, cg cos(theta) + u (taken as at least a tenth of cg, for waves
  // running nearly along the row).
  float hin = h, kin = k, cgin = cg;
  if (i >= 2) {
    const int ie = entering_row(i);
    hin = std::max(kMinDepth,
                   0.25f * (dn(ie, j) + dn(ie + 1, j) + dn(ie, j + 1) + dn(ie + 1, j + 1)));
    float c2 = 0.0f, s2 = 0.0f;
    DISPERSION_CURRENT(th, hin, w.wvcu(ie, j), w.wvcv(ie, j), omc, c2, cgin, s2, kin);
  }
  c.h_in = hin;
  c.len_in = w.twopi / kin;
  c.cg_ratio = cgin / cg;
  const float cx = std::max(cg * std::cos(th) + w.wvcu(i, j), kMinAlongSpeed * cg);
  c.travel = w.stepdist / cx;
  if (code >= 6) {
    c.slope = 0.0f;
  } else {
    c.slope = ((dn(i, j) + dn(i, j + 1)) - (dn(i + 1, j) + dn(i + 1, j + 1))) /
                  (w.wvdxc(i) + w.wvdxc(ip)) * std::cos(th) +
              ((dn(i, j) + dn(i + 1, j)) - (dn(i, j + 1) + dn(i + 1, j + 1))) /
                  (w.wvdyc(j) + w.wvdyc(jp)) * std::sin(th);
  }
  c.height = w.hbrk(j);
  c.u = w.wvcu(i, j);
  c.v = w.wvcv(i, j);
  c.dx = w.stepdist;
  c.l0 = w.wvl0;
  c.tp = w.wvtp;
  c.code = code;
  c.brk_before = i >= 2 ? w.wvbrk(entering_row(i), j) : 0;
  c.backward = w.isweep1 != 0;
  return c;
}

// Breaking of the segment's cells by the law of the option iwvbk: the rate D_b of each cell
// into wvdbcell and the share of the row on which its waves break into wvbrkshare, its flag and
// dissipation into wvbrk and wvdiss. Nothing it reads depends on the frequency, so the row
// makes it once for all of them.
void segment_breaking(int i, int j1, int j2) {
  auto& w = wave_def;
#pragma omp parallel for schedule(static) if (cells_in_parallel(j2 - j1 + 1))
  for (int j = j1; j <= j2; ++j) {
    const CellBreaking b = breaking(cell_waves(i, j));
    w.wvbrk(i, j) = b.flag;
    w.wvdiss(i, j) = b.diss;
    w.wvdbcell(j) = b.rate;
    w.wvbrkshare(j) = b.share;
  }
}

}  // namespace

void ROW_SIGMA(int i, int j1, int j2, int f) {
  row_sigma(wave_def.wvrowsets[0], lone_team(), i, j1, j2, f);
}

void ROW_CELERITY(int i, int j1, int j2, float ff) {
  corner_speeds(wave_def.wvrowsets[0], lone_team(), i, j1, j2, ff);
}

namespace {

// Settings of the row system: empirical constants of the wave model.
constexpr float kKappaCap = 1.0f;       // diffraction coefficient on rows without their own switch
constexpr float kSpreadPower = 1.4f;    // F_s = ((bins of the input spectrum + 1) / (nd + 1))^1.4
constexpr float kWindRamp = 50.0f;      // U_eff = U tanh(50 i / dx_1), the wind ramped in
constexpr float kRhoMax = 10.0f;        // period ratio up to which the nonlinear exchange acts
constexpr float kRhoMaxWindSea = 1.5f;  // the same under wind over a low incident sea
constexpr float kLowSea = 0.5f;         // incident Hm0 (m) below which the sea counts as low
constexpr float kWindPeriodShift = 1.0f;    // s added to the entering period under wind
constexpr float kNonlinearWindGain = 1.5f;  // G = 1.5 G_lin under wind with the exchange
constexpr float kFirstRowHs = 0.01f;        // friction's Hs on the first row

// Constants of one assembly call: one frequency on one segment of row i.
struct RowConstants {
  float omega;         // 2 pi f (rad/s)
  float kappa;         // diffraction coefficient
  float fs;            // spread factor of the fast spectrum mode
  float wspd0, wdir0;  // the case's wind at the call (m/s, rad)
  float ueff;          // effective wind (m/s)
  float glin, gwc;     // wind growth and whitecapping coefficients
  float af;            // friction scale
  float adir, afreq;   // nonlinear exchange scales
  float pws;           // level of the wind-sea floor (0: none)
  float rhomax;        // period ratio limit of the nonlinear exchange
  bool grav_scale;     // the refraction speed scaled by height and wind
};

RowConstants row_constants(int i, int j1, int j2, float ff, float dff, int inodiff, float wspd,
                           float wdir) {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  const float dth = w.wvdtheta;
  RowConstants rc{};
  rc.omega = w.twopi * ff;
  rc.kappa = i > inodiff ? o.akap : 0.0f;
  if (rc.kappa > kKappaCap && w.irowvar2(i) == 0) rc.kappa = kKappaCap;
  rc.fs = w.wvfast == 2 ? std::pow(static_cast<float>(w.wvnd0 + 1) / static_cast<float>(w.wvnd + 1),
                                   kSpreadPower)
                        : 1.0f;
  rc.wspd0 = wspd;
  rc.wdir0 = wdir;
  rc.ueff = rc.wspd0 * std::tanh(kWindRamp * static_cast<float>(i) / w.wvdxc(1));
  rc.glin = wind_growth_coef(rc.omega, dth, w.wvdxc(i));
  rc.gwc = whitecap_coef(rc.omega, dth, dff, w.wvdxc(i));
  rc.af = friction_coef(rc.omega);
  rc.adir = nonlinear_dir_coef(rc.omega, dth, dff);
  rc.afreq = nonlinear_freq_coef(rc.omega, dff);
  rc.pws = 0.0f;
  rc.rhomax = kRhoMax;
  if (rc.wspd0 >= kCalmWind) {
    rc.pws = wind_sea_level(w.wvomp, rc.omega, dth);
    rc.rhomax = w.wvhs0 < kLowSea ? kRhoMaxWindSea : kRhoMax;
  }
  // With igrav = 1 the refraction speed is scaled in segments between two walls.
  int nw = 0;
  if (o.igrav == 1)
    for (int j = j1; j <= j2; ++j)
      if (w.wvmask(i, j) == 4 || w.wvmask(i, j) == 5) ++nw;
  rc.grav_scale = o.igrav >= 2 || (o.igrav == 1 && nw >= 2);
  return rc;
}

// Constants of cell j of the call.
struct CellConstants {
  float wspd, wdir;     // the cell's wind (m/s, rad)
  float glc;            // wind growth coefficient
  bool nonlin;          // the nonlinear exchange acts
  float bdir, bfreq;    // its scales
  float hin;            // entering height (m)
  float hs;             // friction's Hs
  float mp;             // mud parameter
  float cdiff;          // diffraction kappa / (2 omega dy^2)
  RefractionCell refr;  // differences across the cell, spacings, depth and refraction scale
  float ubar_in, ubar_out, vbar_lo, vbar_hi;  // mean currents of the four faces
  float u, v;                                 // the cell's current
  float db;                                   // breaking D_b
  float brkshare;                             // share of the row on which the waves break
  bool weak;                                  // current too weak to count
  float c1, cg1, s1, k1;                      // dispersion of a weak current
  float qcap, a2;  // wind height limit, half-angle cosine of the previous peak to the wind
};

CellConstants cell_constants(const RowConstants& rc, int i, int j, float ff) {
  const auto& w = wave_def;
  const auto& o = wave_opts;
  const auto& dn = w.wvdnode;
  const auto& un = w.wvcun;
  const auto& vn = w.wvcvn;
  const float omega = rc.omega, depth = w.wvdcase(i, j);
  CellConstants cl{};
  float per = entering_period(i, j);
  cl.wspd = rc.wspd0;
  cl.wdir = rc.wdir0;
  if (w.windfound != 0) {
    cl.wspd = std::sqrt(sq(w.wvwx(i, j)) + sq(w.wvwy(i, j)));
    cl.wdir = std::atan2(w.wvwy(i, j), w.wvwx(i, j));
  }
  cl.glc = rc.glin;
  if (cl.wspd > kCalmWind) {
    per += kWindPeriodShift;
    if (o.nonln == 1) cl.glc = kNonlinearWindGain * rc.glin;
  }
  const float rho = (w.twopi / per) / omega;
  cl.nonlin = o.nonln == 1 && rho < rc.rhomax;
  if (o.nonln == 1) {
    const float factor = nonlinear_cell_factor(rho, rc.rhomax, depth, omega);
    cl.bdir = factor * rc.adir;
    cl.bfreq = factor * rc.afreq;
  }
  cl.hin = i >= 2 ? w.wvhgt1(entering_row(i), j) : w.wvhs0;
  cl.mp = mud_layer(w.wvmud(i, j), o.imud < 0, omega, cl.hin, depth);
  RefractionCell& r = cl.refr;
  r.dy = w.wvdyc(j);
  r.dx = w.stepdist;
  cl.cdiff = rc.kappa / (2.0f * omega * r.dy * r.dy);

  // Differences across the cell of the corner currents and depths (x: node row i+1 minus the
  // entering node row a, which is i unless a multi-row step makes the cell as long as the
  // step; y: corner line j+1 minus j), and the mean currents of the four faces.
  const int a = i >= 2 ? entering_row(i) + 1 : i;
  r.dux = 0.5f * (un(i + 1, j) + un(i + 1, j + 1)) - 0.5f * (un(a, j) + un(a, j + 1));
  r.dvy = 0.5f * (vn(a, j + 1) + vn(i + 1, j + 1)) - 0.5f * (vn(a, j) + vn(i + 1, j));
  r.dvx = 0.5f * (vn(i + 1, j) + vn(i + 1, j + 1)) - 0.5f * (vn(a, j) + vn(a, j + 1));
  r.duy = 0.5f * (un(a, j + 1) + un(i + 1, j + 1)) - 0.5f * (un(a, j) + un(i + 1, j));
  r.ddx = 0.5f * (dn(i + 1, j) + dn(i + 1, j + 1)) - 0.5f * (dn(a, j) + dn(a, j + 1));
  r.ddy = 0.5f * (dn(a, j + 1) + dn(i + 1, j + 1)) - 0.5f * (dn(a, j) + dn(i + 1, j));
  cl.ubar_in = 0.5f * (un(a, j) + un(a, j + 1));
  cl.ubar_out = 0.5f * (un(i + 1, j) + un(i + 1, j + 1));
  cl.vbar_lo = 0.5f * (vn(i, j) + vn(i + 1, j));
  cl.vbar_hi = 0.5f * (vn(i, j + 1) + vn(i + 1, j + 1));

  r.h = std::max(kMinDepth, depth);
  cl.u = w.wvcu(i, j);
  cl.v = w.wvcv(i, j);
  cl.db = w.wvdbcell(j);
  cl.brkshare = w.wvbrkshare(j);
  r.scale = refraction_scale(rc.grav_scale, ff, cl.hin, cl.wspd, w.wvdtheta);

  // Dispersion at the bin edges; without a current it does not depend on the direction.
  cl.weak = weak_current(cl.u, cl.v);
  if (cl.weak)
    DISPERSION_CURRENT(w.wvtheta(w.wvnd1), r.h, cl.u, cl.v, omega, cl.c1, cl.cg1, cl.s1, cl.k1);
  cl.qcap = w.wcapq(j);
  cl.a2 = i >= 2 ? std::cos((w.thpeak(j) - cl.wdir) / 2.0f) : 1.0f;
  cl.hs = i == 1 ? kFirstRowHs : w.wvhgt1(entering_row(i), j) / std::sqrt(r.h);
  return cl;
}

// Speeds of bin m of the cell at its faces, from the corners (lower face c-1, upper face c):
// group and phase speeds, C Cg and its mean, the speeds along the march into (uin) and out of
// (uout) the cell and across the row at the lower and upper faces, each over its spacing.
struct BinFaces {
  float cglo, cghi, clo, chi, qlo, qhi, qbar;
  float uin, uout, vlo, vhi;  // 1/s
};

BinFaces bin_faces(const WaveRowWork& w, const CellConstants& cl, int c, int m) {
  const float dx = cl.refr.dx, dy = cl.refr.dy, cth = wave_def.wvcosth(m),
              sth = wave_def.wvsinth(m);
  BinFaces b{};
  b.cglo = 0.5f * (w.cgcor(c - 1, 1, m) + w.cgcor(c - 1, 2, m));
  b.cghi = 0.5f * (w.cgcor(c, 1, m) + w.cgcor(c, 2, m));
  b.clo = 0.5f * (w.ccor(c - 1, 1, m) + w.ccor(c - 1, 2, m));
  b.chi = 0.5f * (w.ccor(c, 1, m) + w.ccor(c, 2, m));
  b.qlo = b.clo * b.cglo;
  b.qhi = b.chi * b.cghi;
  b.qbar = 0.5f * (b.qlo + b.qhi);
  b.uin = (0.5f * (w.cgcor(c - 1, 1, m) + w.cgcor(c, 1, m)) * cth + cl.ubar_in) / dx;
  b.uout = (0.5f * (w.cgcor(c - 1, 2, m) + w.cgcor(c, 2, m)) * cth + cl.ubar_out) / dx;
  b.vlo = (b.cglo * sth + cl.vbar_lo) / dy;
  b.vhi = (b.cghi * sth + cl.vbar_hi) / dy;
  return b;
}

// Dispersion at the lower (a) and upper (b) edges of bin m, theta_m -+ dtheta / 2, on the cell's
// current, the bin's means n = Cg / C, k and kh, and its exchange of action with its neighbours
// by refraction (upwind): `out` the rate at which it loses action to them, `from_lo` and
// `from_hi` the coefficients (<= 0) of the action it receives from bins m - 1 and m + 1.
struct BinEdges {
  float ca, cga, sa, ka, cb, cgb, sb, kb;
  float out, from_lo, from_hi;
  float nbar, kbar, khbar;
};

// Refraction speed of the centre of bin b of the cell, theta_b, on the cell's current.
float centre_refraction(const CellConstants& cl, float omega, int b) {
  const float th = wave_def.wvtheta(b);
  float c = cl.c1, cg = cl.cg1, s = cl.s1, k = cl.k1;
  if (!cl.weak) DISPERSION_CURRENT(th, cl.refr.h, cl.u, cl.v, omega, c, cg, s, k);
  return refraction_speed(cl.refr, th, k, s);
}

// Refraction of the cell's bins (see the file's head). The action of bin b moves to the
// neighbour its rays turn toward, b - 1 or b + 1, at
//   r_b = |W_b| cos(theta_b) dtheta / |sin(theta_b') - sin(theta_b)|,   b' = b -+ 1,
// W_b the refraction speed of the bin's own direction (refraction_speed, over dtheta), so that
// the sine of the direction changes as along a ray, d(sin theta)/dt = cos(theta) d(theta)/dt
// (ray equations: C.C. Mei, The Applied Dynamics of Ocean Surface Waves, 1989, ch. 3; Sxy kept
// outside the surf zone: M.S. Longuet-Higgins, J. Geophys. Res. 75(33), 1970). A bin within
// which the rays stop turning (the speeds at its two edges and its centre not all of one sign:
// waves straight onto a beach) hands on only what crosses its edges outward, at the edges'
// speeds: rays turning toward a direction inside the bin stay in it. The end bins of the
// window, whose rays turn out of it, and the fast mode's wide bins turn at |W_b|.
struct BinTurning {
  std::array<float, kWaveMaxBins + 2> to_lo, to_hi;  // rates into bins b - 1 and b + 1 (>= 0)
  std::array<float, kWaveMaxBins + 3> c, cg, s, k;   // dispersion at edge e, below bin e
};

void bin_turning(const CellConstants& cl, float omega, BinTurning& t) {
  const auto& w = wave_def;
  const int d0 = w.wvnd1, nd = w.wvnd;
  const float dth = w.wvdtheta;
  std::array<float, kWaveMaxBins + 3> wedge;
  for (int e = d0; e <= nd + 1; ++e) {
    const float th = e <= nd ? w.wvtheta(e) - dth / 2.0f : w.wvtheta(nd) + dth / 2.0f;
    t.c[e] = cl.c1;
    t.cg[e] = cl.cg1;
    t.s[e] = cl.s1;
    t.k[e] = cl.k1;
    if (!cl.weak)
      DISPERSION_CURRENT(th, cl.refr.h, cl.u, cl.v, omega, t.c[e], t.cg[e], t.s[e], t.k[e]);
    wedge[e] = refraction_speed(cl.refr, th, t.k[e], t.s[e]);
  }
  for (int b = d0; b <= nd; ++b) {
    const float wb = centre_refraction(cl, omega, b), wlo = wedge[b], whi = wedge[b + 1];
    t.to_lo[b] = 0.0f;
    t.to_hi[b] = 0.0f;
    const bool down = wb < 0.0f && wlo < 0.0f && whi < 0.0f;
    const bool up = wb > 0.0f && wlo > 0.0f && whi > 0.0f;
    if (w.wvfast == 2) {
      (wb < 0.0f ? t.to_lo[b] : t.to_hi[b]) = std::fabs(wb);
    } else if (down || up) {
      const int to = down ? b - 1 : b + 1;
      float r = std::fabs(wb);
      if (to >= d0 && to <= nd) r *= w.wvcosth(b) * dth / std::fabs(w.wvsinth(to) - w.wvsinth(b));
      (down ? t.to_lo[b] : t.to_hi[b]) = r;
    } else {
      t.to_lo[b] = std::max(-wlo, 0.0f);
      t.to_hi[b] = std::max(whi, 0.0f);
    }
  }
}

BinEdges bin_edges(const CellConstants& cl, int m, const BinTurning& t) {
  const auto& w = wave_def;
  const float h = cl.refr.h;
  BinEdges e{};
  e.ca = t.c[m];
  e.cga = t.cg[m];
  e.sa = t.s[m];
  e.ka = t.k[m];
  e.cb = t.c[m + 1];
  e.cgb = t.cg[m + 1];
  e.sb = t.s[m + 1];
  e.kb = t.k[m + 1];
  // The bin's action leaves it at its own rates; the neighbours whose rays turn toward the bin
  // hand it theirs.
  e.out = t.to_lo[m] + t.to_hi[m];
  e.from_lo = m > w.wvnd1 ? -t.to_hi[m - 1] : 0.0f;
  e.from_hi = m < w.wvnd ? -t.to_lo[m + 1] : 0.0f;
  e.nbar = (e.cga + e.cgb) / (e.ca + e.cb);
  e.kbar = 0.5f * (e.ka + e.kb);
  e.khbar = 0.5f * (e.ka * h + e.kb * h);
  return e;
}

// Whitecapping of the bin holding the action `action`, dphi the wind's angle to the bin.
float bin_whitecapping(const RowConstants& rc, const CellConstants& cl, const BinFaces& fc,
                       const BinEdges& ed, float dphi, float action) {
  return whitecapping({.coef = rc.gwc,
                       .omega = rc.omega,
                       .action = action,
                       .c = fc.clo,
                       .cg = fc.cglo,
                       .wspd = cl.wspd,
                       .dphi = dphi,
                       .kh = ed.khbar,
                       .qcap = cl.qcap,
                       .forward = wave_def.isweep1 == 0});
}

// Mud damping of the bin.
float bin_mud(const CellConstants& cl, float omega, const BinFaces& fc, const BinEdges& ed) {
  return mud_damping({.mp = cl.mp,
                      .omega = omega,
                      .c = fc.clo,
                      .h = cl.refr.h,
                      .k1 = ed.ka,
                      .k2 = ed.kb,
                      .kbar = ed.kbar,
                      .cg1 = ed.cga,
                      .cg2 = ed.cgb,
                      .viscous_layer = wave_opts.imud < 0});
}

// Wind input and wind-sea floor of bin m of cell j, dphi the wind's angle to the bin and cg
// the bin's group speed at the cell's lower face.
WindInput bin_wind_input(const RowConstants& rc, const CellConstants& cl, int i, int j, int m,
                         float dphi, float cg) {
  const auto& w = wave_def;
  const float depth = w.wvdcase(i, j);
  return wind_input({.coef = cl.glc,
                     .ueff = rc.ueff,
                     .wspd = cl.wspd,
                     .dphi = dphi,
                     .cg = cg,
                     .depth = depth,
                     .depth_prev = i >= 2 ? w.wvdcase(entering_row(i), j) : depth,
                     .qcap = cl.qcap,
                     .a2 = cl.a2,
                     .fs = rc.fs,
                     .level = rc.pws,
                     .wdist = w.wvwdist(m),
                     .nonlinear = wave_opts.nonln == 1,
                     .first_row = i < 2,
                     .second_spectrum = w.spec2found != 0});
}

// Reflection at a wall of the segment's cell c (cell j of row i): the coefficient of the wall
// slot (2 below, 3 above), times R^2 for the bins running toward the wall, moves to the bin the
// wall mirrors (wall_mirror_bin): onto the diagonal, into the slot already coupling to that bin,
// or it stays in the wall slot with the mirrored bin's column. Bins mirrored out of the active
// set lose it.
void wall_reflection(WaveRowWork& wk, int i, int j, int c, int slot, bool lower) {
  const auto& w = wave_def;
  auto& coef = wk.wcoef;
  auto& col = wk.wcol;
  const int d0 = w.wvnd1, nd = w.wvnd, nb = nd - d0 + 1;
  const float r = wave_opts.iark >= 1 ? REFL_COEF(i, j) : 0.0f;
  const float alpha = REFL_ANGLE(i, j);
  const float arad = alpha * w.deg2rad;
  const int others[3] = {lower ? 3 : 2, 4, 5};
  for (int m = d0; m <= nd; ++m) {
    const int p = (c - 1) * nb + (m - d0) + 1;
    const float phi = bin_angle(m);
    const bool toward = lower ? arad <= phi : phi <= arad;
    const float q = toward ? coef(p, slot) * r * r : 0.0f;
    coef(p, slot) = 0.0f;
    col(p, slot) = 0;
    const int mm = wall_mirror_bin(m, alpha);
    if (mm < d0 || mm > nd) continue;  // reflected out of the active bins
    const int t = (c - 1) * nb + (mm - d0) + 1;
    if (t == p) {
      coef(p, 1) += q;
      continue;
    }
    bool merged = false;
    for (const int s : others)
      if (col(p, s) > 0 && col(p, s) == t) {
        coef(p, s) += q;
        merged = true;
        break;
      }
    if (!merged) {
      coef(p, slot) = q;
      col(p, slot) = t;
    }
  }
}

// The lateral edge of the segment at its cell c (slot 2 the lower edge, 3 the upper): walls
// (codes 4, 6 below; 5, 7 above) reflect, 6 and 7 also receiving nothing from the previous row;
// an open edge (2) keeps the cell's own value, a closed edge (3) and a cell that receives
// nothing (9) see no energy beyond it. Over a bed that slopes across an open edge, the bins
// entering through it take the offshore sea refracted to the cell's depth (wave_edge_sea.cpp),
// a known action that moves to the right-hand side; the bins leaving keep the cell's own value.
void segment_edge(WaveRowWork& wk, int i, int j, int c, int slot, bool lower, int f) {
  const auto& w = wave_def;
  auto& coef = wk.wcoef;
  auto& col = wk.wcol;
  auto& rhs = wk.wrhs;
  const int nb = w.wvnd - w.wvnd1 + 1, code = w.wvmask(i, j);
  const int wall_a = lower ? 4 : 5, wall_b = lower ? 6 : 7;
  if (code == wall_a || code == wall_b) {
    wall_reflection(wk, i, j, c, slot, lower);
    if (code == wall_b)
      for (int p = (c - 1) * nb + 1; p <= c * nb; ++p) rhs(p) = 0.0f;
    return;
  }
  float phi = 0.0f;
  if (code == 2 && wave_edge_refracts(i, j, phi)) {
    float e[kWaveMaxBins + 2];
    wave_edge_sea(i, j, phi, f, e);
    const float sign = lower ? 1.0f : -1.0f;  // entering: toward +j below, -j above
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      const int p = (c - 1) * nb + (m - w.wvnd1) + 1;
      if (sign * w.wvsinth(m) > 0.0f) {
        const float sg = wk.sigcur(j, m);
        if (sg > 0.0f) rhs(p) -= coef(p, slot) * (e[m] / sg);
      } else {
        coef(p, 1) += coef(p, slot);
      }
      coef(p, slot) = 0.0f;
      col(p, slot) = 0;
    }
    return;
  }
  for (int p = (c - 1) * nb + 1; p <= c * nb; ++p) {
    if (code == 2) coef(p, 1) += coef(p, slot);
    if (code == 2 || code == 3 || code == 9) coef(p, slot) = 0.0f;
    if (code == 9) rhs(p) = 0.0f;
    // The missing neighbour couples to nothing.
    col(p, slot) = 0;
  }
}

// The wind of cell j of row i (speed m/s, direction rad) from the case's wind field.
void cell_wind(int i, int j, float& wspd, float& wdir) {
  const auto& w = wave_def;
  wspd = std::sqrt(sq(w.wvwx(i, j)) + sq(w.wvwy(i, j)));
  wdir = std::atan2(w.wvwy(i, j), w.wvwx(i, j));
}

// The system of one frequency on the segment j1..j2 of row i into the work set, its cells
// shared by the team (each member clears and fills its cells' variables). The case's wind
// (wspd, wdir; every member holds its own copy) is read and, with a wind field, left holding
// the segment's last cell's.
void assemble(WaveRowWork& wk, const RowTeam& team, int i, int j1, int j2, int& nunk, float ff,
              float dff, int f, int inodiff, float& wspd, float& wdir) {
  auto& w = wave_def;
  auto& ee = wk.ee;
  auto& coef = wk.wcoef;
  auto& col = wk.wcol;
  auto& rhs = wk.wrhs;
  const int d0 = w.wvnd1, nd = w.wvnd, nb = nd - d0 + 1, n = j2 - j1 + 1;
  const bool forward = w.isweep1 == 0;

  nunk = n * nb;
  const CellShare share = cell_share(team, 1, n);
  for (int p = (share.lo - 1) * nb + 1; p <= share.hi * nb; ++p) {
    for (int s = 1; s <= 5; ++s) {
      coef(p, s) = 0.0f;
      col(p, s) = 0;
    }
    rhs(p) = 0.0f;
  }
  const RowConstants rc = row_constants(i, j1, j2, ff, dff, inodiff, wspd, wdir);
  const float omega = rc.omega;

#pragma omp parallel for schedule(static) if (share.parallel)
  for (int c = share.lo; c <= share.hi; ++c) {
    const int j = j1 + c - 1;
    const int cd_code = w.wvmask(i, j);
    const CellConstants cl = cell_constants(rc, i, j, ff);
    BinTurning turn;
    bin_turning(cl, omega, turn);

    for (int m = d0; m <= nd; ++m) {
      const int p = (c - 1) * nb + (m - d0) + 1;
      const float cth = w.wvcosth(m);
      const float dphi = cl.wdir - bin_angle(m);

      const BinFaces fc = bin_faces(wk, cl, c, m);
      const BinEdges ed = bin_edges(cl, m, turn);

      // Diffraction along the row.
      const float cdc = cl.cdiff * cth * cth;
      const float ddiff = cdc * fc.qbar;
      const float off_lo = cdc * (fc.qbar / 2.0f - fc.qlo);
      const float off_hi = cdc * (fc.qbar / 2.0f - fc.qhi);

      // Sources: whitecapping before the wind-sea floor raises the bin, then the wind input.
      float dwc = bin_whitecapping(rc, cl, fc, ed, dphi, ee(j, m));
      float sin_w = 0.0f;
      if (forward && cl.wspd >= kCalmWind) {
        const WindInput wind = bin_wind_input(rc, cl, i, j, m, dphi, fc.cglo);
        sin_w = wind.source;
        ee(j, m) = std::max(ee(j, m), wind.floor);
      }
      if (w.iprpc == 3 && cd_code == 2) {
        sin_w = 0.0f;
        dwc = 0.0f;
      }
      const float df = bottom_friction(cl.hs, w.wvfric(i, j), w.wvtp, rc.af, ed.khbar);
      const float dmud = bin_mud(cl, omega, fc, ed);
      float a = std::max(0.0f, fc.uout) + ddiff + df - sin_w + dmud +
                breaking_dissipation(cl.db, dwc, cl.brkshare);

      // Nonlinear exchange between neighbouring bins and frequencies.
      if (cl.nonlin) {
        const float ec = ee(j, m);
        const float elo = m == d0 ? ec : ee(j, m - 1);
        const float ehi = m == nd ? ec : ee(j, m + 1);
        a -= nonlinear_dir_exchange(cl.bdir, ed.kbar, ed.nbar, ed.khbar, omega, elo, ec, ehi);
        const float efm = f > 1 ? w.wvspec(j, f - 1, m) : 0.0f;
        const float efp = f < w.wvnf ? w.wvspec(j, f + 1, m) : 0.0f;
        a -= nonlinear_freq_exchange(cl.bfreq, ed.kbar, ed.nbar, efm, w.wvspec(j, f, m), efp, ec);
      }

      // Upwind transport along the row and across the bins.
      const float vlo = fc.vlo, vhi = fc.vhi;
      if (vhi >= 0.0f) a += vhi;
      if (vlo < 0.0f) a -= vlo;
      a += ed.out;

      coef(p, 1) = a;
      col(p, 1) = p;
      coef(p, 2) = vlo >= 0.0f ? off_lo - vlo : off_lo;
      col(p, 2) = p - nb;
      coef(p, 3) = vhi < 0.0f ? off_hi + vhi : off_hi;
      col(p, 3) = p + nb;
      if (m > d0) {
        coef(p, 4) = ed.from_lo;
        col(p, 4) = p - 1;
      }
      if (m < nd) {
        coef(p, 5) = ed.from_hi;
        col(p, 5) = p + 1;
      }
      rhs(p) = cd_code >= 6 && cd_code <= 9 ? 0.0f : std::max(0.0f, fc.uin) * ee(j, m);
    }

    // Lateral boundaries of the segment.
    if (c == 1) segment_edge(wk, i, j, c, 2, true, f);
    if (c == n) segment_edge(wk, i, j, c, 3, false, f);
  }
  team_sync(team);

  // With a wind field the case's wind is left holding the last cell's.
  if (w.windfound != 0) cell_wind(i, j2, wspd, wdir);
}

}  // namespace

void ROW_ASSEMBLE(int i, int j1, int j2, int& nunk, float ff, float dff, int f, int inodiff) {
  auto& w = wave_def;
  segment_breaking(i, j1, j2);
  assemble(w.wvrowsets[0], lone_team(), i, j1, j2, nunk, ff, dff, f, inodiff, w.wvws, w.wvwd);
}

namespace {

// The action entering the segment j1..j2 of row i from the previous row, frequency f, into ee
// (spread round structure tips), its copy into eesave and each cell's total into ein.
void entering_action(WaveRowWork& wk, int i, int j1, int j2, int f) {
  const auto& w = wave_def;
  auto& ee = wk.ee;
  const int d0 = w.wvnd1, nd = w.wvnd;
  for (int j = j1; j <= j2; ++j)
    for (int m = d0; m <= nd; ++m)
      ee(j, m) =
          wk.sigprev(j, m) >= kSigmaFloor ? w.wvspec(j, f, m) / wk.sigprev(j, m) : kNoSigmaAction;
  if (w.isweep1 == 0 && wave_opts.akap != 0.0f && i >= 2) tip_spreading(wk, i, j1, j2);
  for (int j = j1; j <= j2; ++j) {
    float s = kEnteringFloor;
    for (int m = d0; m <= nd; ++m) {
      s += ee(j, m);
      wk.eesave(j, m) = ee(j, m);
    }
    wk.ein(j) = s;
  }
}

// Frequency f of row i, segment by segment, in the team leader's work set: the action
// entering from the previous row, the system, its solution, the limiter and the smoothing;
// then the row's energies of the frequency into wvspec(., f, .). The team shares the
// dispersion relation, the assembly and the sweeps; the leader does the rest. The case's wind
// (wspd, wdir) is read and left as the assembly leaves it.
void solve_frequency(const RowTeam& team, int i, int f, int inodiff, float& wspd, float& wdir) {
  auto& w = wave_def;
  WaveRowWork& wk = *team.work;
  auto& ee = wk.ee;
  const int nj = w.wvmask.size(2), d0 = w.wvnd1, nd = w.wvnd;
  const float ff = w.wvfreq(f);
  if (team.leader()) {
    ee.fill(0.0f);
    wk.sigprev.fill(-1.0f);
    wk.sigcur.fill(-1.0f);
  }
  team_sync(team);

  int j1 = 0, j2 = 0;
  for (int js = 1; row_next_segment(i, js, j1, j2); js = j2 + 1) {
    {
      CostScope timed(wk.cost.disp, team.leader());
      row_sigma(wk, team, i, j1, j2, f);
      if (team.leader()) entering_action(wk, i, j1, j2, f);
      corner_speeds(wk, team, i, j1, j2, ff);
    }
    int nunk = 0;
    {
      CostScope timed(wk.cost.assemble, team.leader());
      assemble(wk, team, i, j1, j2, nunk, ff, w.wvdf(f), f, inodiff, wspd, wdir);
    }
    int status = 0;
    {
      CostScope timed(wk.cost.solve, team.leader());
      status = solve_segment(wk, team, i, j1, j2, nunk);
    }
    if (!team.leader()) continue;
    ++wk.cost.solves;
    if (wspd >= kCalmWind || status > 0) limit_segment(wk, i, j1, j2);
    if (j2 - j1 + 1 >= 3) smooth_segment(wk, i, j1, j2);
  }
  if (!team.leader()) return;

    // Action back to energy; cells outside every segment get none.
#pragma omp parallel for schedule(static) if (cells_in_parallel(nj))
  for (int j = 1; j <= nj; ++j) {
    for (int m = d0; m <= nd; ++m) {
      const float sg = wk.sigcur(j, m);
      float e = sg < 0.0f ? 0.0f : ee(j, m) * sg;
      if (e < 0.0f) e = 0.0f;
      ee(j, m) = e;
      w.wvspec(j, f, m) = e;
    }
  }
}

// The breaking of every segment of row i (the same for every frequency, so made once per row).
void row_breaking(int i) {
  int j1 = 0, j2 = 0;
  for (int js = 1; row_next_segment(i, js, j1, j2); js = j2 + 1) segment_breaking(i, j1, j2);
}

// The case's wind after a frequency of row i (every frequency leaves the same): with a wind
// field, the last segment's last cell's; otherwise, or on a row without a segment, as it was.
void wind_after_frequency(int i, float& wspd, float& wdir) {
  if (wave_def.windfound == 0) return;
  int j1 = 0, j2 = 0, last = 0;
  for (int js = 1; row_next_segment(i, js, j1, j2); js = j2 + 1) last = j2;
  if (last > 0) cell_wind(i, last, wspd, wdir);
}

// The order in which a row hands its frequencies to the threads: the dearest in the row before
// first (longest first keeps the threads' last frequencies short), ties in frequency order.
void frequency_order(int nf) {
  auto& w = wave_def;
  auto& order = w.wvforder;
  const auto& cost = w.wvfcost;
  // Insertion sort: at most 50 frequencies, and no room to allocate.
  for (int n = 1; n <= nf; ++n) {
    int k = n;
    for (; k > 1 && cost(order(k - 1)) < cost(n); --k) order(k) = order(k - 1);
    order(k) = n;
  }
}

// How a team of nth threads shares a row of nf independent frequencies: whole frequencies, one
// to a thread, as long as they fill every thread (the dearest first, so that the threads' last
// ones are short); the nteams frequencies left over, too few to fill the threads, are swept by
// teams that share the threads (the dearest by the largest teams). When they would be teams of
// one, all are whole frequencies.
struct RowPlan {
  int nteams, base, extra;  // teams, their size, and how many have one thread more
  RowPlan(int nf, int nth) {
    const int left = nf >= nth ? nf % nth : nf;
    nteams = left > 0 && (nf < nth || nth / left >= 2) ? left : 0;
    base = nteams > 0 ? nth / nteams : 1;
    extra = nteams > 0 ? nth % nteams : 0;
  }
  int size(int g) const { return base + (g < extra ? 1 : 0); }
  int first(int g) const { return g * base + std::min(g, extra); }
};

// Member `member` of the team of `size` threads led by thread `lead`: the leader's work set and
// team.
RowTeam thread_team(int lead, int member, int size) {
  auto& w = wave_def;
  const auto t = static_cast<std::size_t>(lead);
  return RowTeam{&w.wvrowsets[t], &w.wvteams[t], member, size};
}

// The row's frequencies side by side on nt threads: a thread (or a team) solves each frequency
// in one work set, in the one-thread order, and which thread takes which (or in what order)
// does not change a value. The first frequency starts from the case's wind as the row found
// it, every later one from the wind a frequency leaves, as one thread would. The failure lines
// are kept per frequency and printed in order.
void solve_side_by_side(int i, int inodiff, int nt) {
  auto& w = wave_def;
  const int nf = w.wvnf;
  frequency_order(nf);
  const float wspd0 = w.wvws, wdir0 = w.wvwd;
  float wspd1 = wspd0, wdir1 = wdir0;
  wind_after_frequency(i, wspd1, wdir1);
  // Frequency f of the row by `team`, timed for the next row's order.
  auto solve = [&](const RowTeam& team, int f) {
    const double t0 = omp_get_wtime();
    float wspd = f == 1 ? wspd0 : wspd1, wdir = f == 1 ? wdir0 : wdir1;
    if (team.leader()) team.work->wvsolvelog = &w.wvrowlog[static_cast<std::size_t>(f) - 1];
    solve_frequency(team, i, f, inodiff, wspd, wdir);
    if (team.leader()) {
      team.work->wvsolvelog = nullptr;
      w.wvfcost(f) = (omp_get_wtime() - t0) * team.size;
    }
  };
#pragma omp parallel num_threads(nt)
  {
    const int t = omp_get_thread_num();
    const RowPlan plan(nf, omp_get_num_threads());
#pragma omp for schedule(monotonic : dynamic, 1)
    for (int n = plan.nteams + 1; n <= nf; ++n) solve(thread_team(t, 0, 1), w.wvforder(n));
    for (int g = 0; g < plan.nteams; ++g) {
      const int lead = plan.first(g);
      if (t >= lead && t < lead + plan.size(g))
        solve(thread_team(lead, t - lead, plan.size(g)), w.wvforder(g + 1));
    }
  }
  w.wvws = wspd1;
  w.wvwd = wdir1;
  for (int f = 1; f <= nf; ++f) {
    std::string& log = w.wvrowlog[static_cast<std::size_t>(f) - 1];
    std::size_t at = 0;
    while (at < log.size()) {
      const std::size_t eol = log.find('\n', at);
      con_line(std::string_view(log).substr(at, eol - at));
      at = eol + 1;
    }
    log.clear();
  }
}

}  // namespace

void WAVE_ROW_SOLVE(int i, int inodiff) {
  auto& w = wave_def;
  const int nj = w.wvmask.size(2), nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  // The flag fix-ups give the same flags every time, so they are made once per row.
  row_cell_types(i);
  {
    CostScope timed(w.wvcost.disp);
    row_breaking(i);
  }

  // The frequencies are independent systems unless the nonlinear exchange links them; the
  // threads are those the set-up made work sets for.
  const int sets = static_cast<int>(w.wvrowsets.size());
  const int nt = omp_in_parallel() ? 1 : std::min(omp_get_max_threads(), sets);
  if (nt >= 2 && nf >= 2 && wave_opts.nonln != 1) {
    solve_side_by_side(i, inodiff, nt);
  } else {
    for (int f = 1; f <= nf; ++f) solve_frequency(lone_team(), i, f, inodiff, w.wvws, w.wvwd);
  }
  wave_collect_row_sets();

  // Total energy of each cell, the frequencies summed in their order.
#pragma omp parallel for schedule(static) if (cells_in_parallel(nj))
  for (int j = 1; j <= nj; ++j) {
    float total = 0.0f;
    for (int f = 1; f <= nf; ++f) {
      float s = 0.0f;
      for (int m = d0; m <= nd; ++m) s += w.wvspec(j, f, m);
      total += s;
    }
    w.erow(j, 0) = total;
  }
}

}  // namespace zor
