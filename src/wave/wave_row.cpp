// One step of the wave march: the spectrum of row i-1 carried to row i.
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
// Source terms: wind input (linear growth with the wind-sea floor), whitecapping, bottom
// friction, mud damping, depth-induced breaking (the breaking routine of the option iwvbk) and
// a nonlinear exchange between neighbouring bins and frequencies. Walls reflect energy into
// the mirrored bin; open edges copy the cell's own value; closed edges see no energy.
//
// The per-cell loops run in parallel: every cell writes only its own values, so the result
// does not depend on the number of threads.
#include "wave/wave_row.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Segments shorter than this are done on one thread (the fork costs more than the work).
constexpr int kParallelCells = 16;

// A current below 0.01 m/s is left out of the dispersion relation, so the result is the same
// for every direction: one call serves all bins.
inline bool weak_current(float u, float v) { return std::sqrt(u * u + v * v) < 0.01f; }

inline float sq(float x) { return x * x; }

// Running bin angle of the wind and wall tests (radians from the march direction).
inline float bin_angle(int m) {
  const auto& w = wave_def;
  float phi = static_cast<float>(m) * w.wvdtheta - w.pi2;
  if (wave_opts.iview > 0) phi -= w.wvdtheta / 2.0f;
  return phi;
}

// Period of the waves entering cell j of row i: the previous row's peak period, on the first
// row the case's peak period (1 s on a grid without water).
inline float entering_period(int i, int j) {
  const auto& w = wave_def;
  if (i >= 2) return w.wvper(i - 1, j);
  return w.wvdmax < 0.01f ? 1.0f : w.wvtp;
}

// The breaking routine of the option iwvbk for cell j (segment cell jj) of row i.
float breaking(int code, int i, int jj, int j, float ff, float u, float v) {
  float db = 0.0f;
  switch (wave_opts.iwvbk) {
    case 1:
      BREAK_MICHE(db, code, i, jj, j, ff);
      break;
    case 2:
      WAVE_DISS_POINT(db, code, i, jj, j);
      break;
    case 3:
      BREAK_TG_DEPTH(db, code, i, jj, j);
      break;
    case 4:
      WAVE_DISS_POINT2(db, code, i, jj, j);
      break;
    default:
      BREAK_GODA(db, code, i, jj, j, ff, u, v);
      break;
  }
  return db;
}

// Structure-tip spreading: behind the tip of a structure (a cell of the row beside a cell that
// receives nothing from the previous row) the entering action is spread over the bins toward
// the lee, so that energy can turn round the tip.
void tip_spreading(int i, int j1, int j2) {
  auto& w = wave_def;
  const auto& code = w.wvmask;
  auto& ee = w.ee;
  const int nj = code.size(2), d0 = w.wvnd1, nd = w.wvnd;
  const float akap = wave_opts.akap;
  const float zc =
      w.wvfast == 2 ? static_cast<float>(nd) / 2.0f : static_cast<float>(w.wvnd0) / 2.0f;
  const int wdiv = static_cast<int>(std::lround(akap * akap * akap)) / 9 + 2;
  const float nspread = 15.0f * akap;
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
          ee(j, m) = std::max(ee(j, m), static_cast<float>(m - p + 1) * emax * 100.0f / tri(z) /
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
          ee(j, m) = std::max(ee(j, m), static_cast<float>(q - m + 1) * omax * 100.0f / tri(y) /
                                            (std::fabs(static_cast<float>(q) - zc) + 1.0f));
      }
    }
  }
}

// The solver of the option isolv; any other value leaves the entering action as the result.
int solve_segment(int i, int j1, int j2, int nunk) {
  int status = 0;
  switch (wave_opts.isolv) {
    case 0:
      GSR(i, j1, j2, nunk, status);
      break;
    case 1:
      ADI(i, j1, j2, nunk, status);
      break;
    case 2:
      GSM(i, j1, j2, nunk, status);
      break;
    default:
      break;
  }
  return status;
}

// After a failed solve, or under wind, a cell may not gain more than the factor
// L = 1 + 0.5 tanh(h / 5) over its entering total, nor end negative: it then takes its entering
// bins back (times L when it gained too much).
void limit_segment(int i, int j1, int j2) {
  auto& w = wave_def;
  auto& ee = w.ee;
  const int d0 = w.wvnd1, nd = w.wvnd;
#pragma omp parallel for schedule(static) if (j2 - j1 + 1 >= kParallelCells)
  for (int j = j1; j <= j2; ++j) {
    if (w.ein(j) < 1e-5f) continue;
    float s = 0.0f;
    for (int m = d0; m <= nd; ++m) s += ee(j, m);
    const float r = s / w.ein(j);
    const float lim = 1.0f + 0.5f * std::tanh(w.wvdcase(i, j) / 5.0f);
    if (r > lim) {
      for (int m = d0; m <= nd; ++m) ee(j, m) = lim * w.eesave(j, m);
    } else if (r < 0.0f) {
      for (int m = d0; m <= nd; ++m) ee(j, m) = w.eesave(j, m);
    }
  }
}

// Depth-weighted three-point smoothing across the row of the inner cells of a segment:
//   e_j = (e_{j-1} D_{j-1} + e_j (D_j + 1e-4) + e_{j+1} D_{j+1}) / (D_{j-1} + D_j + 1e-4 +
//   D_{j+1}).
// The copy of the unsmoothed values goes into eesave, which the segment no longer needs.
void smooth_segment(int i, int j1, int j2) {
  auto& w = wave_def;
  auto& ee = w.ee;
  auto& c = w.eesave;
  const auto& d = w.wvdcase;
  const int d0 = w.wvnd1, nd = w.wvnd;
  for (int j = j1; j <= j2; ++j)
    for (int m = d0; m <= nd; ++m) c(j, m) = ee(j, m);
#pragma omp parallel for schedule(static) if (j2 - j1 + 1 >= kParallelCells)
  for (int j = j1 + 1; j <= j2 - 1; ++j) {
    const float dl = d(i, j - 1), dc = d(i, j) + 1e-4f, dh = d(i, j + 1);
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
// 2 alpha - theta. With theta_m = m dtheta - pi/2 over the full set of wvnd0 bins (and the
// half-bin shift of two passes alike), -theta_m is bin wvnd0 + 1 - m.
int wall_mirror_bin(int m, float alpha) {
  const auto& w = wave_def;
  return w.wvnd0 + 1 - m + static_cast<int>(2.0f * alpha * w.deg2rad / w.wvdtheta);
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

void ROW_SIGMA(int i, int j1, int j2, int f) {
  auto& w = wave_def;
  const int d0 = w.wvnd1, nd = w.wvnd;
  const float omega = w.twopi * w.wvfreq(f);
  // sigma and k of one cell of row r into the given rows of sig (and of wvk).
  auto cell = [&](int r, int j, Array2<float>& sig, bool store_k) {
    const float h = std::max(0.01f, w.wvdcase(r, j));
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
#pragma omp parallel for schedule(static) if (j2 - j1 + 1 >= kParallelCells)
  for (int j = j1; j <= j2; ++j) {
    cell(i, j, w.sigcur, true);
    if (i == 1) {
      for (int m = d0; m <= nd; ++m) w.sigprev(j, m) = w.sigcur(j, m);
    } else {
      cell(i - 1, j, w.sigprev, false);
    }
  }
}

void ROW_CELERITY(int i, int j1, int j2, float ff) {
  auto& w = wave_def;
  const auto& dn = w.wvdnode;
  const auto& dep = w.wvdcase;
  const int d0 = w.wvnd1, nd = w.wvnd, n = j2 - j1 + 1;
  const int ni = dep.size(1), nj = dep.size(2);
  const float omega = w.twopi * ff;

  // Corner speeds: corner line c = 0..n lies at node column j1 + c, side 1 on node row i, side
  // 2 on node row i+1.
#pragma omp parallel for schedule(static) if (n >= kParallelCells)
  for (int c = 0; c <= n; ++c) {
    const int jc = j1 + c;
    for (int side = 1; side <= 2; ++side) {
      const int ic = i + side - 1;
      const float h = std::max(0.01f, dn(ic, jc));
      const float u = w.wvcun(ic, jc), v = w.wvcvn(ic, jc);
      float cc = 0.0f, cg = 0.0f, s = 0.0f, k = 0.0f;
      if (weak_current(u, v)) {
        DISPERSION_CURRENT(w.wvtheta(d0), h, u, v, omega, cc, cg, s, k);
        for (int m = d0; m <= nd; ++m) {
          w.ccor(c, side, m) = cc;
          w.cgcor(c, side, m) = cg;
        }
        continue;
      }
      for (int m = d0; m <= nd; ++m) {
        DISPERSION_CURRENT(w.wvtheta(m), h, u, v, omega, cc, cg, s, k);
        w.ccor(c, side, m) = cc;
        w.cgcor(c, side, m) = cg;
      }
    }
  }

  // Per-cell wave parameters at the cell's mean wave direction and entering period. Depth: the
  // mean of the corners, or the cell's own depth at reflecting walls and in front of a cell
  // that reflects backward (not during the backward sweep, which clears ibrefl). Bed slope
  // along the waves from the corner depths (positive where the bed rises along the waves); the
  // row and column beyond the last take the last width.
  const int ip = std::min(i + 1, ni);
#pragma omp parallel for schedule(static) if (n >= kParallelCells)
  for (int c = 1; c <= n; ++c) {
    const int j = j1 + c - 1, jp = std::min(j + 1, nj);
    const int code = w.wvmask(i, j);
    const float omc = w.twopi / entering_period(i, j);
    float h = 0.25f * (dn(i, j) + dn(i + 1, j) + dn(i, j + 1) + dn(i + 1, j + 1));
    if ((wave_opts.iark >= 1 && code > 3) ||
        (w.ibrefl >= 1 && dep(i, j) > 0.01f && i < ni && dep(i + 1, j) <= 0.0f))
      h = dep(i, j);
    h = std::max(0.01f, h);
    float cc = 0.0f, cg = 0.0f, s = 0.0f, k = 0.0f;
    DISPERSION_CURRENT(w.thmean(j), h, w.wvcu(i, j), w.wvcv(i, j), omc, cc, cg, s, k);
    w.pcel(c) = cc;
    w.psig(c) = s;
    w.plen(c) = w.twopi / k;
    w.pdep(c) = h;
    if (code >= 6) {
      w.pslope(c) = 0.0f;
    } else {
      const float th = w.thmean(j);
      w.pslope(c) = ((dn(i, j) + dn(i, j + 1)) - (dn(i + 1, j) + dn(i + 1, j + 1))) /
                        (w.wvdxc(i) + w.wvdxc(ip)) * std::cos(th) +
                    ((dn(i, j) + dn(i + 1, j)) - (dn(i, j + 1) + dn(i + 1, j + 1))) /
                        (w.wvdyc(j) + w.wvdyc(jp)) * std::sin(th);
    }
  }
}

void ROW_ASSEMBLE(int i, int j1, int j2, int& nunk, float ff, float dff, int f, int inodiff) {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const auto& dn = w.wvdnode;
  const auto& un = w.wvcun;
  const auto& vn = w.wvcvn;
  const auto& dep = w.wvdcase;
  const auto& code = w.wvmask;
  auto& ee = w.ee;
  auto& coef = w.wcoef;
  auto& col = w.wcol;
  auto& rhs = w.wrhs;
  const int d0 = w.wvnd1, nd = w.wvnd, nb = nd - d0 + 1, n = j2 - j1 + 1;
  const float g = 9.806f, pi = w.pi, dth = w.wvdtheta;
  const float omega = w.twopi * ff;
  const bool forward = w.isweep1 == 0;

  nunk = n * nb;
  for (int p = 1; p <= nunk; ++p) {
    for (int s = 1; s <= 5; ++s) {
      coef(p, s) = 0.0f;
      col(p, s) = 0;
    }
    rhs(p) = 0.0f;
  }

  // ---- constants of the call
  float kappa = i > inodiff ? o.akap : 0.0f;
  if (kappa > 1.0f && w.irowvar2(i) == 0) kappa = 1.0f;
  const float fs =
      w.wvfast == 2 ? std::pow(static_cast<float>(w.wvnd0 + 1) / static_cast<float>(nd + 1), 1.4f)
                    : 1.0f;
  const float wspd0 = w.wvws;  // the case's wind at the call (the last cell's with a wind field)
  const float ueff = wspd0 * std::tanh(50.0f * static_cast<float>(i) / w.wvdxc(1));
  float glin = 2e-5f * omega * omega / (0.03f * g * dth);
  float gwc = 0.01f * std::pow(omega, 3.5f) / (g * dth * dff);
  if (w.wvdxc(i) > 300.0f) {
    glin *= std::sqrt(300.0f / w.wvdxc(i));
    gwc *= std::pow(300.0f / w.wvdxc(i), 0.6f);
  }
  const float af = 0.5f * omega * omega / std::sqrt(g);
  const float adir = 2.0f * std::pow(omega, 8.0f) / (sq(w.twopi * dth) * dff * dff * dff * g);
  const float afreq = 0.5f * std::pow(omega, 5.0f) / (sq(w.twopi) * sq(dff) * sq(dff) * g);
  float pws = 0.0f, rhomax = 10.0f;
  if (wspd0 >= 0.1f) {
    const float x = std::min(1.25f, 3.0f * w.wvomp) / omega;
    const float r = std::min(10.0f, sq(sq(x)));
    pws = std::exp(0.74f * r) * std::pow(omega, 5.0f) / (0.03f * dth);
    rhomax = w.wvhs0 < 0.5f ? 1.5f : 10.0f;
  }
  int nw = 0;
  if (o.igrav == 1)
    for (int j = j1; j <= j2; ++j)
      if (code(i, j) == 4 || code(i, j) == 5) ++nw;
  const bool grav_scale = o.igrav >= 2 || (o.igrav == 1 && nw >= 2);

#pragma omp parallel for schedule(static) if (n >= kParallelCells)
  for (int c = 1; c <= n; ++c) {
    const int j = j1 + c - 1;
    const int cd_code = code(i, j);
    const float depth = dep(i, j);

    // ---- per cell
    float per = entering_period(i, j);
    float wspd = wspd0, wdir = w.wvwd;
    if (w.windfound != 0) {
      wspd = std::sqrt(sq(w.wvwx(i, j)) + sq(w.wvwy(i, j)));
      wdir = std::atan2(w.wvwy(i, j), w.wvwx(i, j));
    }
    float glc = glin;
    if (wspd > 0.1f) {
      per += 1.0f;
      if (o.nonln == 1) glc = 1.5f * glin;
    }
    const float rho = (w.twopi / per) / omega;
    float bdir = 0.0f, bfreq = 0.0f;
    const bool nonlin = o.nonln == 1 && rho < rhomax;
    if (o.nonln == 1) {
      const float chi = std::min(rhomax, rho);
      const float cdn =
          std::min(std::tanh(sq(depth / 100.0f)),
                   std::cosh(std::min(9.424f, omega * omega * std::fabs(depth) / g)) / 6200.0f);
      const float chi12 = std::pow(chi, 12.0f);
      bdir = chi12 * cdn * cdn * adir;
      bfreq = chi12 * cdn * cdn * afreq;
    }
    const float hin = i >= 2 ? w.wvhgt1(i - 1, j) : w.wvhs0;
    const float mu = std::min(1.0f, hin / (std::fabs(depth) + 0.01f));
    float mp = w.wvmud(i, j);
    if (o.imud < 0) mp = std::sqrt(2.0f * mp / omega);
    mp *= mu;
    const float dy = w.wvdyc(j), dx = w.stepdist;
    const float cdiff = kappa / (2.0f * omega * dy * dy);

    // Differences across the cell of the corner currents and depths (x: row i+1 minus row i;
    // y: corner line j+1 minus j), and the mean currents of the four faces.
    const float dux = 0.5f * (un(i + 1, j) + un(i + 1, j + 1)) - 0.5f * (un(i, j) + un(i, j + 1));
    const float dvy = 0.5f * (vn(i, j + 1) + vn(i + 1, j + 1)) - 0.5f * (vn(i, j) + vn(i + 1, j));
    const float dvx = 0.5f * (vn(i + 1, j) + vn(i + 1, j + 1)) - 0.5f * (vn(i, j) + vn(i, j + 1));
    const float duy = 0.5f * (un(i, j + 1) + un(i + 1, j + 1)) - 0.5f * (un(i, j) + un(i + 1, j));
    const float ddx = 0.5f * (dn(i + 1, j) + dn(i + 1, j + 1)) - 0.5f * (dn(i, j) + dn(i, j + 1));
    const float ddy = 0.5f * (dn(i, j + 1) + dn(i + 1, j + 1)) - 0.5f * (dn(i, j) + dn(i + 1, j));
    const float ubar_in = 0.5f * (un(i, j) + un(i, j + 1));
    const float ubar_out = 0.5f * (un(i + 1, j) + un(i + 1, j + 1));
    const float vbar_lo = 0.5f * (vn(i, j) + vn(i + 1, j));
    const float vbar_hi = 0.5f * (vn(i, j + 1) + vn(i + 1, j + 1));

    const float h = std::max(0.01f, depth);
    const float u = w.wvcu(i, j), v = w.wvcv(i, j);
    const float db = breaking(cd_code, i, c, j, ff, u, v);
    const float fref = grav_scale ? std::tanh(5.0f * ff * hin * hin) *
                                        std::tanh(std::sqrt(g * hin) / (wspd + 0.01f)) / dth
                                  : 1.0f / dth;

    // Dispersion at the bin edges; without a current it does not depend on the direction.
    const bool weak = weak_current(u, v);
    float c1 = 0.0f, cg1 = 0.0f, s1 = 0.0f, k1 = 0.0f;
    if (weak) DISPERSION_CURRENT(w.wvtheta(d0), h, u, v, omega, c1, cg1, s1, k1);
    const float qcap = w.wcapq(j);
    const float a2 = i >= 2 ? std::cos((w.thpeak(j) - wdir) / 2.0f) : 1.0f;

    for (int m = d0; m <= nd; ++m) {
      const int p = (c - 1) * nb + (m - d0) + 1;
      const float th = w.wvtheta(m), cth = w.wvcosth(m), sth = w.wvsinth(m);
      const float phi = bin_angle(m);

      // Face speeds from the corners.
      const float cglo = 0.5f * (w.cgcor(c - 1, 1, m) + w.cgcor(c - 1, 2, m));
      const float cghi = 0.5f * (w.cgcor(c, 1, m) + w.cgcor(c, 2, m));
      const float clo = 0.5f * (w.ccor(c - 1, 1, m) + w.ccor(c - 1, 2, m));
      const float chi = 0.5f * (w.ccor(c, 1, m) + w.ccor(c, 2, m));
      const float qlo = clo * cglo, qhi = chi * cghi, qbar = 0.5f * (qlo + qhi);
      const float uin = (0.5f * (w.cgcor(c - 1, 1, m) + w.cgcor(c, 1, m)) * cth + ubar_in) / dx;
      const float uout = (0.5f * (w.cgcor(c - 1, 2, m) + w.cgcor(c, 2, m)) * cth + ubar_out) / dx;
      const float vlo = (cglo * sth + vbar_lo) / dy;
      const float vhi = (cghi * sth + vbar_hi) / dy;

      // Refraction speeds at the lower (1) and upper (2) bin edges:
      //   W = F [ (dUx s c + dVx s^2)/Dx - (dVy s c + dUy c^2)/Dy + R (dDx s/Dx - dDy c/Dy)/k ],
      //   R = g k^2 / (2 sigma cosh^2(k h)).
      float ca = c1, cga = cg1, sa = s1, ka = k1, cb = c1, cgb = cg1, sb = s1, kb = k1;
      if (!weak) {
        DISPERSION_CURRENT(th - dth / 2.0f, h, u, v, omega, ca, cga, sa, ka);
        DISPERSION_CURRENT(th + dth / 2.0f, h, u, v, omega, cb, cgb, sb, kb);
      }
      auto edge_speed = [&](float the, float ke, float se) {
        const float s = std::sin(the), cs = std::cos(the);
        const float re = g * ke * ke / (2.0f * se * sq(std::cosh(std::min(10.0f, ke * h))));
        return fref * ((dux * s * cs + dvx * s * s) / dx - (dvy * s * cs + duy * cs * cs) / dy +
                       re * (ddx * s / dx - ddy * cs / dy) / ke);
      };
      const float w1 = edge_speed(th - dth / 2.0f, ka, sa);
      const float w2 = edge_speed(th + dth / 2.0f, kb, sb);
      const float nbar = (cga + cgb) / (ca + cb);
      const float kbar = 0.5f * (ka + kb);
      const float khbar = 0.5f * (ka * h + kb * h);

      // Diffraction along the row.
      const float cdc = cdiff * cth * cth;
      const float ddiff = cdc * qbar;
      const float off_lo = cdc * (qbar / 2.0f - qlo);
      const float off_hi = cdc * (qbar / 2.0f - qhi);

      // Whitecapping, reduced where the wind has capped the height.
      const float e0 = ee(j, m);
      const float steep = e0 > 0.0f ? 2.0f * std::sqrt(omega * e0) / clo : 0.0f;
      const float rw =
          std::min(2.0f, (1.0f + 0.3f * wspd) /
                             std::sqrt(wspd * wspd + 2.0f * wspd * cglo * std::cos(wdir - phi) +
                                       cglo * cglo + 0.1f));
      float dwc = cglo * gwc * rw * std::pow(steep, 1.5f) / std::tanh(khbar);
      if (forward) {
        dwc /= 1.0f + 5.0f * std::tanh(qcap);
        if (wspd < 0.01f) dwc = 0.0f;
      }

      // Wind input and the wind-sea floor.
      float sin_w = 0.0f;
      if (forward && wspd >= 0.1f) {
        float du = ueff * std::cos(wdir - phi) - cglo;
        if (depth < 5.0f) du *= 2.0f - std::tanh(depth / 2.0f);
        const float dup = o.nonln == 1 ? std::max(1.0f, du) : std::max(0.0f, du);
        const float wr = wspd > cglo ? wspd / cglo : 1.0f;
        sin_w = glc * dup * std::log10(wr) / wr;
        const float a1 = std::cos((wdir - phi) / 2.0f);
        if (i >= 2) {
          const float bw = 0.5f * (1.0f - std::tanh(depth / 5.0f)) + 0.8f + 3.0f * std::tanh(qcap);
          sin_w = depth == dep(i - 1, j) ? sin_w / bw * std::pow(a1, 10.0f)
                                         : sin_w / bw * std::pow(a1 * a2, 50.0f);
        }
        sin_w *= std::sqrt(fs);
        float wlim = pws > 0.0f ? dup * w.wvwdist(m) / wr / pws * fs : 0.0f;
        if (i >= 2 && dep(i - 1, j) < 0.1f) wlim = 0.0f;
        if (w.spec2found != 0) wlim *= std::pow(a1 * a2, 50.0f);
        ee(j, m) = std::max(ee(j, m), wlim);
      }
      if (w.iprpc == 3 && cd_code == 2) {
        sin_w = 0.0f;
        dwc = 0.0f;
      }

      // Bottom friction.
      const float hs = i == 1 ? 0.01f : w.wvhgt1(i - 1, j) / std::sqrt(h);
      float fw = w.wvfric(i, j);
      if (fw > 0.08f && hs > 0.5f) fw = 0.08f + (fw - 0.08f) * (w.wvtp < 8.0f ? 0.5f : 0.25f);
      const float df = hs * af * fw / sq(std::sinh(std::min(5.0f, khbar)));

      // Mud damping.
      float dmud;
      if (o.imud >= 0) {
        dmud = 4.0f * omega * omega / (clo * clo) * mp;
      } else {
        const float kh2 = h * (ka + kb);
        dmud = kbar * kbar * (mp / 2.0f) * (cga + cgb) / (kh2 + std::sinh(std::min(5.0f, kh2)));
      }

      float a = std::max(0.0f, uout) + ddiff + df - sin_w + dmud + std::max(db, dwc);

      // Nonlinear exchange between neighbouring bins and frequencies.
      if (nonlin) {
        const float ec = ee(j, m), eps = ec + 1e-10f;
        if (khbar < pi) {
          const float elo = m == d0 ? ec : ee(j, m - 1);
          const float ehi = m == nd ? ec : ee(j, m + 1);
          const float gn =
              ((((sq(2.0f * nbar - 1.0f) * std::cosh(std::min(10.0f, 2.0f * khbar)) + 1.0f) /
                 2.0f) /
                    (nbar * nbar) -
                1.0f) /
               nbar / omega);
          a -= bdir * kbar * kbar * kbar * gn * sq(sq(nbar)) *
               (elo * elo * elo - 2.0f * ec * ec * ec + ehi * ehi * ehi) / eps;
        }
        const float efm = f > 1 ? w.wvspec(j, f - 1, m) : 0.0f;
        const float efp = f < w.wvnf ? w.wvspec(j, f + 1, m) : 0.0f;
        const float ef = w.wvspec(j, f, m);
        a -= bfreq * kbar * kbar * kbar * sq(sq(nbar)) * nbar *
             (3.0f * efp * efp * efp - efm * efm * efm - 2.0f * ef * ef * ef) / eps;
      }

      // Upwind transport along the row and across the bins.
      if (vhi >= 0.0f) a += vhi;
      if (vlo < 0.0f) a -= vlo;
      a += std::max(w2, 0.0f) - std::min(w1, 0.0f);

      coef(p, 1) = a;
      col(p, 1) = p;
      coef(p, 2) = vlo >= 0.0f ? off_lo - vlo : off_lo;
      col(p, 2) = p - nb;
      coef(p, 3) = vhi < 0.0f ? off_hi + vhi : off_hi;
      col(p, 3) = p + nb;
      if (m > d0) {
        coef(p, 4) = w1 >= 0.0f ? -w1 : 0.0f;
        col(p, 4) = p - 1;
      }
      if (m < nd) {
        coef(p, 5) = w2 < 0.0f ? w2 : 0.0f;
        col(p, 5) = p + 1;
      }
      rhs(p) = cd_code >= 6 && cd_code <= 9 ? 0.0f : std::max(0.0f, uin) * ee(j, m);
    }

    // ---- lateral boundaries of the segment
    auto wall = [&](int slot, bool lower) {
      const float r = o.iark >= 1 ? REFL_COEF(i, j) : 0.0f;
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
    };
    auto edge = [&](int slot, bool lower) {
      const int wall_a = lower ? 4 : 5, wall_b = lower ? 6 : 7;
      if (cd_code == wall_a || cd_code == wall_b) {
        wall(slot, lower);
        if (cd_code == wall_b)
          for (int p = (c - 1) * nb + 1; p <= c * nb; ++p) rhs(p) = 0.0f;
        return;
      }
      for (int p = (c - 1) * nb + 1; p <= c * nb; ++p) {
        if (cd_code == 2) coef(p, 1) += coef(p, slot);
        if (cd_code == 2 || cd_code == 3 || cd_code == 9) coef(p, slot) = 0.0f;
        if (cd_code == 9) rhs(p) = 0.0f;
        // The missing neighbour couples to nothing.
        col(p, slot) = 0;
      }
    };
    if (c == 1) edge(2, true);
    if (c == n) edge(3, false);
  }

  // With a wind field the case's wind is left holding the last cell's.
  if (w.windfound != 0) {
    w.wvws = std::sqrt(sq(w.wvwx(i, j2)) + sq(w.wvwy(i, j2)));
    w.wvwd = std::atan2(w.wvwy(i, j2), w.wvwx(i, j2));
  }
}

void WAVE_ROW_SOLVE(int i, int inodiff) {
  auto& w = wave_def;
  auto& ee = w.ee;
  const int nj = w.wvmask.size(2), d0 = w.wvnd1, nd = w.wvnd;
  for (int j = 1; j <= nj; ++j) w.erow(j, 0) = 0.0f;
  // The flag fix-ups give the same flags every time, so they are made once per row.
  row_cell_types(i);

  for (int f = 1; f <= w.wvnf; ++f) {
    const float ff = w.wvfreq(f);
    ee.fill(0.0f);
    w.sigprev.fill(-1.0f);
    w.sigcur.fill(-1.0f);

    int j1 = 0, j2 = 0;
    for (int js = 1; row_next_segment(i, js, j1, j2); js = j2 + 1) {
      const bool timing = w.wvtiming;
      double t0 = timing ? omp_get_wtime() : 0.0;
      ROW_SIGMA(i, j1, j2, f);
      // Action entering from the previous row.
      for (int j = j1; j <= j2; ++j)
        for (int m = d0; m <= nd; ++m)
          ee(j, m) = w.sigprev(j, m) >= 1e-10f ? w.wvspec(j, f, m) / w.sigprev(j, m) : 1e-4f;
      if (w.isweep1 == 0 && wave_opts.akap != 0.0f && i >= 2) tip_spreading(i, j1, j2);
      for (int j = j1; j <= j2; ++j) {
        float s = 1e-6f;
        for (int m = d0; m <= nd; ++m) {
          s += ee(j, m);
          w.eesave(j, m) = ee(j, m);
        }
        w.ein(j) = s;
      }
      ROW_CELERITY(i, j1, j2, ff);
      double t1 = timing ? omp_get_wtime() : 0.0;
      if (timing) w.wvtdisp += t1 - t0;
      int nunk = 0;
      ROW_ASSEMBLE(i, j1, j2, nunk, ff, w.wvdf(f), f, inodiff);
      if (timing) {
        t0 = omp_get_wtime();
        w.wvtasm += t0 - t1;
      }
      const int status = solve_segment(i, j1, j2, nunk);
      if (timing) {
        w.wvtsolve += omp_get_wtime() - t0;
        ++w.wvnsolves;
      }
      if (w.wvws >= 0.1f || status > 0) limit_segment(i, j1, j2);
      if (j2 - j1 + 1 >= 3) smooth_segment(i, j1, j2);
    }

    // Action back to energy; cells outside every segment get none.
#pragma omp parallel for schedule(static) if (nj >= kParallelCells)
    for (int j = 1; j <= nj; ++j) {
      float s = 0.0f;
      for (int m = d0; m <= nd; ++m) {
        const float sg = w.sigcur(j, m);
        float e = sg < 0.0f ? 0.0f : ee(j, m) * sg;
        if (e < 0.0f) e = 0.0f;
        ee(j, m) = e;
        s += e;
        w.wvspec(j, f, m) = e;
      }
      w.erow(j, 0) += s;
    }
  }
}

}  // namespace zor
