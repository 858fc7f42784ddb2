// Set-up, run-up and energy-flux sums of one row of the march.
//
// Set-up: the mean water level rises shoreward of the breakers as the radiation stress falls,
//
//   d(eta)/dx = -(dSxx/dx + dSxy/dy) / (rho g (h + eta)),
//
// which over one row of width dx, with S the spectral sums of E (m^2, rho g left out), gives
//
//   eta_i = eta_(i-1) - [Sxx_i - Sxx_(i-1) + (Sxy_(j+1) - Sxy_(j-1)) dx / (2 dy)] / h,
//
// in breaking and unbroken cells alike. The step is held to a surface slope of 1/1000 (1 mm per
// metre of the row's width), so the set-up does not depend on the cell width; cells next to dry
// land take their neighbours' level, and the row's steps are smoothed across the row. Run-up: at
// the run-up cells (the wet cell before the last one in front of land) a level above 1 cm is
// drawn toward 5 mm; at the waterline the level is limited by the filtered heights and the bed
// slope, and where it tops the next cell's bed that cell floods, so the march carries the waves
// up the beach.
#include <algorithm>
#include <cmath>

#include "util/gravity.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_sweep.h"

namespace zor {

namespace {

// Largest slope of the set-up along the march (m per m of the row's width).
constexpr float kSetupSlopeMax = 0.001f;

// x / sinh(x) of the group-speed ratio; past x = 10 as 2x exp(-x) (relative error below 1e-8),
// so that sinh never overflows and deep water gives cg = c / 2.
inline float setrow_x_over_sinh(float x) {
  return x <= 10.0f ? x / std::sinh(x) : 2.0f * x * std::exp(-x);
}

// Local cell of run-up point p; row 0 when it lies off the pass.
void setrow_point_cell(int p, int& li, int& lj) {
  const auto& w = wave_def;
  wave_local_cell(w.irun(p), w.jrun(p), li, lj);
  if (li < 1 || li > w.ni || lj < 1 || lj > w.nj) li = 0, lj = 0;
}

// Set-up of the inner cells of row i from the radiation-stress gradient, then the levels next
// to dry cells, the smoothing of the row's steps across the row and the wet end cells.
void setrow_setup(int i) {
  auto& w = wave_def;
  const int nj = w.nj;
  const auto& d = w.wvdcase;
  const auto& H = w.wvhgt1;
  auto& eta = w.wvsetup;
  const float hmin = w.wvdmax <= 1.0f ? 0.05f : 0.5f;
  const float dx = w.wvdxc(i);
  auto wet = [&](int ii, int j) { return d(ii, j) > 0.001f; };

  for (int j = 2; j <= nj - 1; ++j) {
    if (!wet(i, j)) continue;
    const float htot = std::max({d(i, j), hmin, d(i - 1, j) - 0.05f * dx});
    // The stored radiation-stress sums hold g times the spectral sums.
    const float dsxx = (w.wsxx(i, j) - w.wsxx(i - 1, j)) / kGravWave;
    const float dsxy = 0.5f * (w.wsxy(i, j + 1) - w.wsxy(i, j - 1)) / kGravWave * dx / w.wvdyc(j);
    const float gmax = kSetupSlopeMax * dx;
    const float G = std::clamp((dsxx + dsxy) / htot, -gmax, gmax);
    float e = eta(i - 1, j) - G;
    if (d(i, j) > 2.0f) e = std::min(e, 0.01f);
    eta(i, j) = e;
  }

  // Next to dry land the level is the wet neighbour's; at the waterline it rises with the
  // heights (cells in order, so a cell sees its left neighbour's new level).
  for (int j = 2; j <= nj - 1; ++j) {
    if (!wet(i, j)) continue;
    if (!wet(i, j - 1)) eta(i, j) = eta(i, j + 1);
    if (!wet(i, j + 1)) eta(i, j) = eta(i, j - 1);
    if (!wet(i + 1, j)) eta(i, j) = 0.5f * (0.085f * (H(i - 1, j) + H(i, j)) + eta(i - 1, j));
  }

  // The row's steps s = eta_i - eta_(i-1) smoothed across the row, (s_(j-1) + s_j + s_(j+1)) / 3,
  // a dry neighbour counting with the cell's own step and a wet end cell with its inner
  // neighbour's: a row whose steps are alike keeps them.
  if (nj < 2) return;
  auto& step = w.wvsetrow;
  for (int j = 1; j <= nj; ++j) {
    int js = j;
    if (j == 1 && wet(i, 1)) js = 2;
    if (j == nj && wet(i, nj)) js = nj - 1;
    step(j) = eta(i, js) - eta(i - 1, js);
  }
  for (int j = 2; j <= nj - 1; ++j) {
    if (!wet(i, j)) continue;
    const float sl = wet(i, j - 1) ? step(j - 1) : step(j);
    const float sr = wet(i, j + 1) ? step(j + 1) : step(j);
    eta(i, j) = eta(i - 1, j) + (sl + step(j) + sr) / 3.0f;
  }
  if (wet(i, 1)) eta(i, 1) = eta(i, 2);
  if (wet(i, nj)) eta(i, nj) = eta(i, nj - 1);
}

// Run-up of cell j of row i at run-up point p of level lev (m, same datum as the water level).
void setrow_runup_point(int i, int j, float lev) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& d = w.wvdcase;
  auto& dn = w.wvdnode;
  auto& H = w.wvhgt1;
  auto& eta = w.wvsetup;
  const float tide = w.wvtide;

  // Run-up coefficient of the column, from the bed slope in front of the dry cell (once).
  if (d(i + 1, j) <= 0.001f && w.rucoef(j) == 1.0f) {
    const float s = (d(i - 1, j) - d(i, j)) / w.wvdxc(i);
    w.rucoef(j) = (s > 0.0f && s < 0.25f) ? 34.0f * std::pow(s, 2.8f) + 0.299f : 0.99999f;
  }

  // The level climbs a fifth of the way from the row before to the point's level; a height
  // grown more than 5 % since the row before is cut back to 10 % growth.
  const float D = (d(i - 1, j) - tide - eta(i - 1, j) + lev) / 5.0f;
  float R = eta(i - 1, j) + D;
  if (d(i - 1, j) >= 0.01f && H(i - 1, j) > 0.0f) {
    const float r = H(i, j) / H(i - 1, j);
    if (r >= 1.05f) {
      H(i, j) *= 1.1f / r;
      R *= 1.1f / r;
      const float f = 1.0f / (r * r);
      w.erow(j, 0) *= f;
      for (int k = 1; k <= w.wvnf; ++k)
        for (int m = w.wvnd1; m <= w.wvnd; ++m) w.wvspec(j, k, m) *= f;
    }
  }
  eta(i, j) = d(i, j) >= 2.0f * d(i - 1, j) ? eta(i - 1, j) - D : R;

  const float F = w.wvtp > 3.0f ? 1.0f + 1.5f * std::tanh(w.wvtp - 3.0f) : 1.0f;
  const float limit =
      std::max(std::min(2.3f * w.hfilt(j) * F, 1.5f * w.hfilt3(j)), w.hfilt2(j)) * w.rucoef(j);
  if (eta(i, j) > limit) {
    eta(i, j) = 0.5f * (eta(i, j) + eta(i - 1, j));
    return;
  }
  const float e = 2.0f * eta(i, j) + tide - lev;
  if (!(e > 0.001f)) return;

  // The landward cell floods; above the point's level the water runs on over the cells of the
  // same bed behind it.
  const bool over = eta(i, j) > lev - tide;
  const float h1 =
      over ? std::max(0.01f, tide + eta(i, j) - lev) : std::max(0.01f, (d(i, j) + e) / 2.0f);
  const float before = d(i + 1, j);
  const float dl = j > 1 ? d(i, j - 1) : d(i, j);
  const float dr = j < nj ? d(i, j + 1) : d(i, j);
  w.wvmask(i + 1, j) = 1;
  d(i + 1, j) = h1;
  dn(i + 1, j) = (dl + d(i, j) + h1) / 3.0f;
  dn(i + 1, j + 1) = (d(i, j) + h1 + dr) / 3.0f;
  if (!over || i + 2 > ni) return;
  const int last = std::min(i + 31, ni - 2);
  for (int q = i + 2; q <= last; ++q) {
    if (d(q, j) != before) break;
    w.wvmask(q, j) = 1;
    d(q, j) = h1;
    dn(q, j) = h1;
    dn(q, j + 1) = h1;
    if (q == i + 2) eta(i, j) *= 0.5f;
  }
}

// Run-up of row i: at the run-up cells, whose landward cell is the last wet one (more than
// 5 cm deep) before land, a level above 1 cm is halved toward 5 mm; at the waterline the
// run-up points of the landward row act.
void setrow_runup(int i) {
  auto& w = wave_def;
  const int nj = w.nj;
  const auto& d = w.wvdcase;
  auto& eta = w.wvsetup;
  const bool points = w.nrun >= 1 && w.wvrunord.size() >= w.nrun;
  int n = points ? w.wvrunrow(i + 1) : 0;
  const int nend = points ? w.wvrunrow(i + 2) : 0;
  for (int j = 1; j <= nj; ++j) {
    const bool runup_cell = d(i + 1, j) > 0.05f && (i + 2 > w.ni || !(d(i + 2, j) > 0.001f));
    if (runup_cell && eta(i, j) > 0.01f) eta(i, j) = 0.5f * eta(i, j) + 0.005f;
    if (!points) continue;
    int li = 0, lj = 0;
    while (n < nend) {
      setrow_point_cell(w.wvrunord(n), li, lj);
      if (lj >= j) break;
      ++n;
    }
    if (!(d(i, j) > 0.001f && w.wvhgt1(i, j) >= 2.0f * d(i + 1, j))) continue;
    for (int q = n; q < nend; ++q) {
      const int p = w.wvrunord(q);
      setrow_point_cell(p, li, lj);
      if (lj != j) break;
      setrow_runup_point(i, j, w.zrun(p));
    }
  }
}

// Last row: deep cells keep the row before's level, the wet end cells copy their neighbour.
void setrow_last(int i) {
  auto& w = wave_def;
  const int nj = w.nj;
  const auto& d = w.wvdcase;
  auto& eta = w.wvsetup;
  for (int j = 1; j <= nj; ++j)
    if (d(i, j) > 1.0f) eta(i, j) = eta(i - 1, j);
  if (nj < 2) return;
  if (d(i, 1) > 0.0001f) eta(i, 1) = eta(i, 2);
  if (d(i, nj) > 0.0001f) eta(i, nj) = eta(i, nj - 1);
}

}  // namespace

void wave_runup_points() {
  auto& w = wave_def;
  const int ni = w.ni, n = w.nrun;
  auto& ord = w.wvrunord;
  auto& first = w.wvrunrow;
  if (n < 1 || ord.size() < n) return;
  // Counting by row, then each row ordered by cell and list position.
  for (int r = 0; r <= ni + 2; ++r) first(r) = 0;
  for (int p = 1; p <= n; ++p) {
    int li = 0, lj = 0;
    setrow_point_cell(p, li, lj);
    ++first(li + 1);
  }
  first(0) = 1;
  for (int r = 1; r <= ni + 2; ++r) first(r) += first(r - 1);
  // first(r) is now one past the end of row r - 1: place each point and step back.
  for (int p = n; p >= 1; --p) {
    int li = 0, lj = 0;
    setrow_point_cell(p, li, lj);
    ord(--first(li + 1)) = p;
  }
  // first(r) is the start of row r - 1 now; shift so that first(r) starts row r.
  for (int r = 0; r <= ni + 1; ++r) first(r) = first(r + 1);
  first(ni + 2) = n + 1;
  for (int r = 1; r <= ni; ++r) {
    int* b = ord.data() + (first(r) - 1);
    int* e = ord.data() + (first(r + 1) - 1);
    std::sort(b, e, [](int a, int c) {
      int ai = 0, aj = 0, ci = 0, cj = 0;
      setrow_point_cell(a, ai, aj);
      setrow_point_cell(c, ci, cj);
      return aj != cj ? aj < cj : a < c;
    });
  }
}

void wave_row_setup(int i) {
  const auto& w = wave_def;
  if (i == 1) wave_runup_points();
  if (i < 2) return;
  if (i >= w.ni) {
    setrow_last(i);
    return;
  }
  setrow_setup(i);
  setrow_runup(i);
}

// Energy flux g E cg of the row's waves resolved along (x) and across (y) the march:
//   F = sum over frequencies and bins of g E pi f (1 + 2kh / sinh 2kh) / k (cos, sin) theta,
// on the inner cells at least 1 mm deep. The first pass stores it, the seaward pass adds its
// own; a shallower cell gets 0, or keeps the first pass's value.
void WAVE_ENERGY_FLUX(int i) {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const bool add = w.ipass == 2;
  const float g = kGravWave, pi = w.pi;
#pragma omp parallel for schedule(static)
  for (int j = 2; j <= nj - 1; ++j) {
    const float h = w.wvdcase(i, j);
    if (!(h > 0.001f)) {
      if (!add) w.wvefx(i, j) = w.wvefy(i, j) = 0.0f;
      continue;
    }
    double fx = 0.0, fy = 0.0;
    for (int k = 1; k <= nf; ++k) {
      const float pf = pi * w.wvfreq(k);
      for (int m = d0; m <= nd; ++m) {
        const float kk = w.wvk(j, k, m);
        if (!(kk > 1.0e-10f)) continue;
        const float cg = pf * (1.0f + setrow_x_over_sinh(2.0f * kk * h)) / kk;
        const float e = g * w.wvspec(j, k, m) * cg;
        fx += static_cast<double>(e * w.wvcosth(m));
        fy += static_cast<double>(e * w.wvsinth(m));
      }
    }
    if (add) {
      w.wvefx(i, j) += static_cast<float>(fx);
      w.wvefy(i, j) += static_cast<float>(fy);
    } else {
      w.wvefx(i, j) = static_cast<float>(fx);
      w.wvefy(i, j) = static_cast<float>(fy);
    }
  }
}

}  // namespace zor
