// Wave results onto the flow cells: after each wave run the fields of the wave model are taken
// from the layout of its last pass into the wave grid's own layout, the breaking field, the
// dissipation and the direction vector are formed, the fields are smoothed on the wave grid and
// interpolated to the flow cells as the set at the next wave time, in the flow grid's frame.
//
// Frames. The wave model leaves its fields in the layout of its last pass, whose origin is the
// grid corner chosen by imod (0..3, the grid turned by 0, 90, 180, 270 degrees). Its forces
// wvfx, wvfy are along the pass's axes; its direction wvdir has already been turned into the
// wave grid's frame when the case's fields were finalised. The forces are turned by the pass's
// turn t as they are taken, so that every term added on the wave grid afterwards (the mass-flux
// term and the roller force, both built from the direction vector and wave-grid differences)
// is in the same frame; the sum and the direction vector then turn once, by gridangle - wazim,
// into the flow grid's frame.
#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/fortran_format.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "solvers/series_lib.h"
#include "util/date_lib.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_formulas.h"

namespace zor {

namespace {

// One flow cell k of the wave-to-flow interpolation: the bilinear sum over the wave block
// (i, j), (i', j), (i', j'), (i, j') with i' = min(i + 1, wni), j' = min(j + 1, wnj); at the
// last column or row the clamped neighbour stands in (its weight is 0 there). A cell without a
// wave point gets 0.
inline float w2f_cell(const Array2<float>& g, int k) {
  const auto& s = steer_def;
  const int i = s.iwavfl(k, 1), j = s.iwavfl(k, 2);
  if (i < 1 || j < 1) return 0.0f;
  const int ip = std::min(i + 1, s.wni), jp = std::min(j + 1, s.wnj);
  const auto& c = s.cwavfl;
  return c(k, 1) * g(i, j) + c(k, 2) * g(ip, j) + c(k, 3) * g(ip, jp) + c(k, 4) * g(i, jp);
}

// The wave model's element (li, lj) of work point (i, j), by the corner imod of the pass. A
// value outside 0..3 takes the layout of 3.
inline void w2f_pass_element(int imod, int i, int j, int& li, int& lj) {
  const auto& s = steer_def;
  switch (imod) {
    case 0:
      li = i, lj = j;
      break;
    case 1:
      li = j, lj = s.wni + 1 - i;
      break;
    case 2:
      li = s.wni + 1 - i, lj = s.wnj + 1 - j;
      break;
    default:
      li = s.wnj + 1 - j, lj = i;
      break;
  }
}

// Takes the wave model's results of the case into the work arrays of the wave grid.
//   wgbrk  = max(b, 0)                  b the breaking flag
//   wgdiss = -(wvdiss rhow b)           (b not bounded: a flag of -1 turns the sign)
//   wgunit = (cos wvdir, sin wvdir)     in the wave grid's frame
//   wgstr  = the force turned from the pass's axes into the wave grid's frame
void w2f_take_pass_fields(int imod) {
  auto& s = steer_def;
  const auto& w = wave_def;
  const float rhow = hydro_def.rhow;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= s.wni; ++i)
    for (int j = 1; j <= s.wnj; ++j) {
      int li = 0, lj = 0;
      w2f_pass_element(imod, i, j, li, lj);
      const float b = static_cast<float>(w.wvbrk(li, lj));
      const float dir = w.wvdir(li, lj) * kDegToRad;
      wave_case_to_grid(imod, w.wvfx(li, lj), w.wvfy(li, lj), s.wgstrx(i, j), s.wgstry(i, j));
      s.wghgt(i, j) = w.wvhgt(li, lj);
      s.wgper(i, j) = w.wvper(li, lj);
      s.wgbrk(i, j) = std::max(b, 0.0f);
      s.wgdiss(i, j) = -(w.wvdiss(li, lj) * rhow * b);
      s.wgunitx(i, j) = std::cos(dir);
      s.wgunity(i, j) = std::sin(dir);
    }
}

// Breaking field spread over the surf zone: each pass first marks the dry points (total depth
// not above the drying depth) as breaking, then smooths once.
void w2f_spread_breaking() {
  auto& s = steer_def;
  const float hmin = hydro_def.hmin;
  for (int n = 1; n <= s.nsmbrk; ++n) {
    for (int i = 1; i <= s.wni; ++i)
      for (int j = 1; j <= s.wnj; ++j)
        if (s.wgh(i, j) <= hmin) s.wgbrk(i, j) = 1.0f;
    SMOOTH_WAVEGRID_SCAL(s.wgbrk, 1, 0);
  }
}

// The mode-0 stencil at (i, j) with the clamped neighbours im, ip, jm, jp:
//   (2 G(i,j) + G(ip,j) + G(im,j) + G(i,jp) + G(i,jm)) / 6
inline float w2f_stencil(const Array2<float>& g, int i, int j, int im, int ip, int jm, int jp) {
  return (2.0f * g(i, j) + g(ip, j) + g(im, j) + g(i, jp) + g(i, jm)) / 6.0f;
}

}  // namespace

void steer_next_set_from_wave_grid() {
  const auto fields = steer_set_fields();
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int t = 0; t < kSteerSetFields; ++t) {
    const Array2<float>& g = *fields[t].wave;
    Array1<float>& f = *fields[t].next;
    for (int k = 1; k <= n; ++k) f(k) = w2f_cell(g, k);
  }
}

void INTPOLATE_WAVFL(const Array2<float>& g, Array1<float>& f) {
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= n; ++k) f(k) = w2f_cell(g, k);
}

// One pass of the wave-grid smoother, neighbours clamped at the edges (the point itself stands
// in for a missing neighbour):
//   mode 0:  T(i,j) = (2 G(i,j) + G(i+,j) + G(i-,j) + G(i,j+) + G(i,j-)) / 6
//   mode 1:  only wet points (wgh > hmin) change; a dry neighbour contributes G(i,j) in its
//            place, so T(i,j) = G(i,j)/3 + sum over the neighbours of (wet ? G(nb) : G(i,j))/6
// Every new value comes from the old field: the pass writes a copy and then copies it back.
void SMOOTH_WAVEGRID_SCAL(Array2<float>& g, int n, int mode) {
  if (n < 1 || (mode != 0 && mode != 1)) return;
  auto& s = steer_def;
  auto& t = s.smooth1;
  const auto& h = s.wgh;
  const int ni = s.wni, nj = s.wnj;
  const float hmin = hydro_def.hmin;
  for (int pass = 1; pass <= n; ++pass) {
#pragma omp parallel
    {
#pragma omp for schedule(static)
      for (int i = 1; i <= ni; ++i) {
        const int im = std::max(i - 1, 1), ip = std::min(i + 1, ni);
        for (int j = 1; j <= nj; ++j) {
          const int jm = std::max(j - 1, 1), jp = std::min(j + 1, nj);
          const float g0 = g(i, j);
          if (mode == 0) {
            t(i, j) = w2f_stencil(g, i, j, im, ip, jm, jp);
          } else if (h(i, j) > hmin) {
            const auto nb = [&](int a, int b) { return (h(a, b) > hmin ? g(a, b) : g0) / 6.0f; };
            t(i, j) = g0 / 3.0f + nb(ip, j) + nb(im, j) + nb(i, jp) + nb(i, jm);
          } else {
            t(i, j) = g0;
          }
        }
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= ni; ++i)
        for (int j = 1; j <= nj; ++j) g(i, j) = t(i, j);
    }
  }
}

// Both components of a vector field, each with the mode-0 pass, in the same passes.
void SMOOTH_WAVEGRID_VEC(Array2<float>& gx, Array2<float>& gy, int n) {
  if (n < 1) return;
  auto& s = steer_def;
  auto &tx = s.smooth1, &ty = s.smooth2;
  const int ni = s.wni, nj = s.wnj;
  for (int pass = 1; pass <= n; ++pass) {
#pragma omp parallel
    {
#pragma omp for schedule(static)
      for (int i = 1; i <= ni; ++i) {
        const int im = std::max(i - 1, 1), ip = std::min(i + 1, ni);
        for (int j = 1; j <= nj; ++j) {
          const int jm = std::max(j - 1, 1), jp = std::min(j + 1, nj);
          tx(i, j) = w2f_stencil(gx, i, j, im, ip, jm, jp);
          ty(i, j) = w2f_stencil(gy, i, j, im, ip, jm, jp);
        }
      }
#pragma omp for schedule(static)
      for (int i = 1; i <= ni; ++i)
        for (int j = 1; j <= nj; ++j) {
          gx(i, j) = tx(i, j);
          gy(i, j) = ty(i, j);
        }
    }
  }
}

void GETWAVE() {
  auto& s = steer_def;
  const auto& w = wave_def;
  const int imod = w.imod;
  con_line(" Starting wave-to-flow interpolation");
  con_line("  imod=" + fmt_I(imod, 3));

  s.wavidx = w.wvindex;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool year_only = false;
  DATE_CODE_TO_DATE_TIME(s.wavidx, year, month, day, hour, minute, second, year_only);
  con_line("  Wave index = " + fmt_I(s.wavidx, 10));
  con_line("  Wave date = " + fmt_I(year, 4) + " " + fmt_I(month, 2) + " " + fmt_I(day, 2) + " " +
           fmt_I(hour, 2) + " " + fmt_I(minute, 2) + " " + fmt_I(second, 2));

  w2f_take_pass_fields(imod);
  if (hydro_def.wavemassflux) WAVE_FLUX_STRESS();

  w2f_spread_breaking();
  if (s.nsmdiss > 0) SMOOTH_WAVEGRID_SCAL(s.wgdiss, s.nsmdiss, 0);
  if (s.nsmstr > 0) SMOOTH_WAVEGRID_VEC(s.wgstrx, s.wgstry, s.nsmstr);
  // The force acts only where the smoothed breaking field is non-zero (dry points included).
  for (int i = 1; i <= s.wni; ++i)
    for (int j = 1; j <= s.wnj; ++j) {
      s.wgstrx(i, j) *= s.wgbrk(i, j);
      s.wgstry(i, j) *= s.wgbrk(i, j);
    }
  if (s.nsmper > 0) SMOOTH_WAVEGRID_SCAL(s.wgper, s.nsmper, 0);
  if (roller_def.iroller) ROLLER_SOLVE();

  steer_next_set_from_wave_grid();

  // Bounds, then both vectors from the wave grid's frame into the flow grid's.
  const int n = grid_def.ncellstot;
  for (int k = 1; k <= n; ++k) {
    s.Wbrk2(k) = std::max(s.Wbrk2(k), 0.0f);
    s.Wper2(k) = std::max(s.Wper2(k), 1.0f);
  }
  const float a = grid_def.gridangle - s.wazim;
  ROTATE_VECTOR(n, n, a, s.wavestrx2, s.wavestry2);
  ROTATE_VECTOR(n, n, a, s.wunitx2, s.wunity2);

  con_line(" Wave-to-flow interpolation complete");
}

}  // namespace zor
