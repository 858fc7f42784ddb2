// The backward-reflection sweep: waves sent back offshore by reflecting cells (quays, seawalls)
// are marched from the last row to the first on the grid mirrored along the march, with the
// same row solve as the forward march. Each reflecting cell starts its reflected spectrum, the
// incident one kept by the forward march times Kr^2, turned by twice the wall's angle; wind
// input and the breaking of the structures are off. The reflected heights, periods and
// directions go to the second field, their radiation stresses add to the forward ones. The
// grid, its flags and the forward march's breaking results are given back as they were.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/console.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_sweep.h"

namespace zor {

namespace {

// Exchanges rows a and b of a (row, column) field over columns 1..n, each value times s (the
// middle row of an odd count is only scaled).
template <class T>
void backsw_swap_rows(Array2<T>& f, int a, int b, int n, T s) {
  for (int j = 1; j <= n; ++j) {
    if (a == b) {
      f(a, j) *= s;
    } else {
      const T x = f(a, j);
      f(a, j) = s * f(b, j);
      f(b, j) = s * x;
    }
  }
}

// Mirrors rows 1..n of f (row r to n + 1 - r) over columns 1..m, the values times s.
template <class T>
void backsw_mirror_rows(Array2<T>& f, int n, int m, T s) {
  for (int r = 1; r <= (n + 1) / 2; ++r) backsw_swap_rows(f, r, n + 1 - r, m, s);
}

// Cell flags of the mirrored pass, from the forward march's flags kept in wvmaskkeep.
void backsw_cell_codes() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  const auto& keep = w.wvmaskkeep;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j)
      w.wvmask(ni + 1 - i, j) = wave_sweep_code(keep(i, j), i < ni ? keep(i + 1, j) : 0, false);
  for (int m = 1; m <= w.nbrc; ++m) {
    const int i = w.ijbrc(1, m), j = w.ijbrc(2, m);
    if (i < 1 || i > ni || j < 1 || j > nj) continue;
    w.wvmask(ni + 1 - i, j) = wave_sweep_code(keep(i, j), i < ni ? keep(i + 1, j) : 0, true);
  }
}

// The reflected spectra of the cells on forward row ip enter the sweep's row spectrum.
void backsw_inject(int ip) {
  auto& w = wave_def;
  const int nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  for (int m = 1; m <= w.nbrc; ++m) {
    if (w.ijbrc(1, m) != ip) continue;
    const int j = w.ijbrc(2, m);
    if (j < 1 || j > w.nj) continue;
    const float kr2 = w.cbrc(m) * w.cbrc(m);
    const int n = wave_reflection_shift(w.abrc(m));
    for (int k = 1; k <= nf; ++k)
      for (int d = d0; d <= nd; ++d) {
        const int t = d - n;
        if (t < d0 || t > nd) continue;  // turned out of the bins
        w.wvspec(j, k, t) = w.refspec(m, k, d) * kr2;
      }
  }
}

// Sweep row r (forward row ip): the reflected energy is capped so that the forward and the
// reflected heights together stay within the depth, then gives the second field's height,
// period and direction (turned back to the forward march's frame) and the height and mean
// direction the next row's breaking reads.
void backsw_row_fields(int r, int ip) {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const float hfac = w.wvhfac;
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    const float h = w.wvdcase(r, j), hf = w.wvhgt1(ip, j);
    const float cap = std::max(0.0f, (h * h - hf * hf) / (hfac * hfac));
    float& e = w.erow(j, 0);
    if (e > cap) {
      if (e > 1.0e-15f) {
        const float f = cap / e;
        for (int k = 1; k <= nf; ++k)
          for (int m = d0; m <= nd; ++m) w.wvspec(j, k, m) *= f;
      }
      e = cap;
    }
    if (!(e >= 1.0e-15f)) {
      w.hbrk(j) = 0.0f;
      continue;
    }
    float sx = 0.0f, sy = 0.0f;
    for (int m = d0; m <= nd; ++m) {
      float dm = 0.0f;
      for (int k = 1; k <= nf; ++k) dm += w.wvspec(j, k, m);
      sx += dm * w.wvcosth(m);
      sy += dm * w.wvsinth(m);
    }
    const float a = std::atan2(sy, sx);
    const float adeg = a * kRadToDeg;
    const float H = hfac * std::sqrt(e);
    w.wvhgt2(ip, j) = H;
    w.wvper2(ip, j) = 1.0f / w.fpcell(j);
    w.wvdir2(ip, j) = adeg >= 0.0f ? 180.0f - adeg : -180.0f - adeg;
    w.hbrk(j) = H;
    w.thmean(j) = a;
  }
}

}  // namespace

int wave_reflection_shift(float angle) {
  const float dth = wave_def.wvdtheta;
  const float x = 2.0f * angle * kDegToRad;
  int n = static_cast<int>(x / dth);  // toward zero
  const float rest = x - static_cast<float>(n) * dth;
  if (rest >= 0.5f * dth) ++n;
  if (rest <= -0.5f * dth) --n;
  return n;
}

int wave_sweep_code(int t, int t2, bool reflecting) {
  const bool inflow = reflecting || (t2 >= 1 && t2 <= 5);
  switch (t) {
    case 2:
    case 9:
      return 3;
    case 6:
      return 4;
    case 7:
      return 5;
    case 1:
      return inflow ? 1 : 8;
    case 3:
      return inflow ? 3 : 9;
    case 4:
      return inflow ? 4 : 6;
    case 5:
      return inflow ? 5 : 7;
    default:
      return t;
  }
}

void wave_mirror_pass() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  for (int r = 1; r <= ni / 2; ++r) std::swap(w.wvdxc(r), w.wvdxc(ni + 1 - r));
  // Cells: row i to ni + 1 - i. Nodes (cell corners): node row p, the seaward corner of cell p
  // on the forward grid, is the landward corner of cell ni + 1 - p on the mirrored one, so it
  // goes to node row ni + 2 - p.
  backsw_mirror_rows(w.wvdcase, ni, nj, 1.0f);
  backsw_mirror_rows(w.wvcu, ni, nj, -1.0f);
  backsw_mirror_rows(w.wvcv, ni, nj, 1.0f);
  backsw_mirror_rows(w.wvdnode, ni + 1, nj + 1, 1.0f);
  backsw_mirror_rows(w.wvcun, ni + 1, nj + 1, -1.0f);
  backsw_mirror_rows(w.wvcvn, ni + 1, nj + 1, 1.0f);
  for (auto* s : {&w.wsxx, &w.wsyy, &w.wsxy}) backsw_mirror_rows(*s, ni, nj, 1.0f);
  for (int n = 1; n <= w.nfrc; ++n) {
    w.ijfrc(1, n) = ni + 1 - w.ijfrc(1, n);
    w.afrc(n) = -w.afrc(n);
  }
}

void wave_backward_sweep(int inodiff) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;

  w.isweep1 = 1;
  w.isweep2 = 1;
  con_line("");
  con_line("*** Backward Reflection Calculation ***");
  con_line("");

  // The forward march's flags and breaking results, kept (same number of cells for either
  // orientation of the pass, so the reshape reuses the storage).
  auto& mask = w.wvmaskkeep;
  auto& brk = w.wvbrkkeep;
  auto& diss = w.wvdisskeep;
  mask.reshape(ni, nj);
  brk.reshape(ni, nj);
  diss.reshape(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      mask(i, j) = w.wvmask(i, j);
      brk(i, j) = w.wvbrk(i, j);
      diss(i, j) = w.wvdiss(i, j);
    }

  wave_mirror_pass();
  backsw_cell_codes();
  w.wvspec.fill(0.0f);
  const int ibrefl = w.ibrefl;
  w.ibrefl = 0;
  for (int j = 1; j <= nj; ++j) w.hbrk(j) = 0.0f;

  for (int r = 1; r <= ni; ++r) {
    if ((r - 1) % 25 == 0) con_line("Calc. Backward Reflection at " + std::to_string(r));
    const int ip = ni + 1 - r;
    backsw_inject(ip);
    w.stepdist = w.wvdxc(r);
    w.steprows = 1;
    WAVE_ROW_SOLVE(r, inodiff);
    backsw_row_fields(r, ip);
    if (wave_opts.irs >= 1) RADSTRESS_ROW(r);
  }

  w.ibrefl = ibrefl;
  w.isweep2 = 0;
  wave_mirror_pass();
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      w.wvmask(i, j) = mask(i, j);
      w.wvbrk(i, j) = brk(i, j);
      w.wvdiss(i, j) = diss(i, j);
    }
}

}  // namespace zor
