// Energy flux of the waves of a row and the clean-up of the flux and dissipation fields of a
// pass. Neither is called by a run of the model; they work on the fields of the pass that the
// march leaves (working depth, pass height and period, wavenumbers, mean directions).
#include <algorithm>
#include <cmath>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

// Energy flux E cg per unit rho g of the waves of row i, with E = H^2 / 16 of the pass height
// H and the group speed cg of linear theory at the peak frequency, in the direction bin of the
// cell's mean direction, over the mean depth of the cell and its two neighbours across the row:
//   E cg = (pi / 2) H^2 / (T k) (0.125 + 0.25 k h / sinh(2 k h)),  2 k h capped at 10.
// The flux goes along the mean direction into wvefx, wvefy (added to the first pass's in the
// second pass) and is then smoothed across the row by a three-cell mean, the edge cells counted
// with the values of their inner neighbours. A row narrower than three cells is left alone.
void WAVE_FLUX_ROW(int i) {
  auto& w = wave_def;
  const int nj = w.nj;
  if (nj < 3) return;
  const auto& d = w.wvdcase;
  const float dth = w.wvdtheta;
  const bool add = w.ipass >= 2;
  for (int j = 2; j <= nj - 1; ++j) {
    float v = 0.0f;
    const float h = d(i, j), T = w.wvper(i, j), H = w.wvhgt1(i, j);
    if (h > 0.001f) {
      float hbar = (d(i, j - 1) + h + d(i, j + 1)) / 3.0f;
      if (hbar <= 0.001f) hbar = h;
      const int b =
          std::clamp(static_cast<int>((w.thmean(j) + w.pi2 - dth) / dth + 1.5f), w.wvnd1, w.wvnd);
      const float k = w.wvk(j, w.ipeak, b);
      // A cell without a period or a wavenumber (no waves reached it) carries no flux.
      if (T > 0.0f && k > 0.0f)
        v = w.pi2 * H * H / T / k *
            (0.25f * k * hbar / std::sinh(std::min(2.0f * k * hbar, 10.0f)) + 0.125f);
    }
    const float fx = v * std::cos(w.thmean(j)), fy = v * std::sin(w.thmean(j));
    if (add) {
      w.wvefx(i, j) += fx;
      w.wvefy(i, j) += fy;
    } else {
      w.wvefx(i, j) = fx;
      w.wvefy(i, j) = fy;
    }
  }
  // The three-cell mean, each cell from the unsmoothed values of its neighbours (the left one
  // kept before it is overwritten).
  for (auto* f : {&w.wvefx, &w.wvefy}) {
    auto& e = *f;
    float left = e(i, 2);
    for (int j = 2; j <= nj - 1; ++j) {
      const float here = e(i, j);
      const float right = j + 1 <= nj - 1 ? e(i, j + 1) : here;
      e(i, j) = (left + here + right) / 3.0f;
      left = here;
    }
  }
}

// The energy fluxes of a first pass on the grid of the second, turned by 180 degrees: cell
// (i, j) takes minus the flux of cell (ni + 1 - i, nj + 1 - j). The cells are swapped in pairs
// (the centre cell of an odd grid with itself).
void wave_turn_energy_flux() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  for (auto* f : {&w.wvefx, &w.wvefy}) {
    auto& e = *f;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const int i2 = ni + 1 - i, j2 = nj + 1 - j;
        if (i2 < i || (i2 == i && j2 < j)) continue;  // pair already turned
        const float a = e(i, j), b = e(i2, j2);
        e(i, j) = -b;
        e(i2, j2) = -a;
      }
  }
}

// The breaking dissipation kept non-positive, the cells of the two edges of the grid taking
// the values of their inner neighbours; in the first of two passes the flux fields turned by a
// half turn, so that they lie on the grid of the second pass.
void WAVE_FLUX_GRID() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& diss = w.wvdiss;
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) diss(i, j) = std::min(0.0f, diss(i, j));
    // A grid of one or two cells across has no inner cells to copy from.
    if (nj >= 3) {
      diss(i, 1) = diss(i, 2);
      diss(i, nj) = diss(i, nj - 1);
    }
  }
  if (w.ipass == 1) wave_turn_energy_flux();
}

}  // namespace zor
