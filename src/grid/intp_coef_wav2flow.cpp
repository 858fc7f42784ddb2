// Wave grid -> flow cells interpolation weights: per computational cell one wave point (i, j)
// and the weights of the 2 x 2 block of wave points starting there,
//   f_c = w1 f(i, j) + w2 f(i+1, j) + w3 f(i+1, j+1) + w4 f(i, j+1).
// Each cell takes the first method that succeeds: a wave point at the centre, the bilinear
// block holding it, the wave cell holding it (outer half cells along the border), else the
// nearest border point with a cosine taper over the extrapolation distance.
//
// The wave grid is rectilinear in its own frame, so each test splits into a test on i and one
// on j; the indexed search finds the first i and the first j separately (ni + nj tests in
// place of ni * nj), which is the first pair of the row-by-row scan.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console.h"
#include "base/fortran_format.h"
#include "grid/intp_coef_search.h"

namespace zor {

namespace {

void wav2flow_common(const WaveGridAxes& wave, int ncells, int ncellstot,
                     const std::vector<float>& xr, const std::vector<float>& yr, float extrapwave,
                     int progress_every, Array2<int>& intpwav, Array2<float>& intpwavcoef,
                     IntpSearch search) {
  const int ni = wave.ni, nj = wave.nj;
  const auto& xw = wave.xw;
  const auto& yw = wave.yw;
  intpwav.resize(std::max(ncells, ncellstot), 2, 0);
  intpwavcoef.resize(std::max(ncells, ncellstot), 4, 0.0f);
  std::vector<int> ci, cj;

  for (int c = 1; c <= ncells; ++c) {
    if (c % progress_every == 0)
      con_line("  Percent complete: " +
               fmt_F(100.0f * static_cast<float>(c) / static_cast<float>(ncells), 6, 2));
    const float x = xr[c], y = yr[c];
    auto assign = [&](int i, int j, float w1, float w2, float w3, float w4) {
      intpwav(c, 1) = i;
      intpwav(c, 2) = j;
      intpwavcoef(c, 1) = w1;
      intpwavcoef(c, 2) = w2;
      intpwavcoef(c, 3) = w3;
      intpwavcoef(c, 4) = w4;
    };

    // Matching point: first (i, j) with d < 0.001.
    int mi = 0, mj = 0;
    if (search == IntpSearch::scan) {
      for (int i = 1; i <= ni && !mi; ++i)
        for (int j = 1; j <= nj; ++j)
          if (intp_distance(x, y, xw(i), yw(j)) < 0.001f) {
            mi = i;
            mj = j;
            break;
          }
    } else {
      // d < 0.001 needs |x - xw(i)| < 0.001 and |y - yw(j)| < 0.001.
      ci.clear();
      cj.clear();
      for (int i = 1; i <= ni; ++i)
        if (std::fabs(x - xw(i)) < 0.0011f) ci.push_back(i);
      if (!ci.empty())
        for (int j = 1; j <= nj; ++j)
          if (std::fabs(y - yw(j)) < 0.0011f) cj.push_back(j);
      for (int i : ci) {
        for (int j : cj)
          if (intp_distance(x, y, xw(i), yw(j)) < 0.001f) {
            mi = i;
            mj = j;
            break;
          }
        if (mi) break;
      }
    }
    if (mi) {
      assign(mi, mj, 1.0f, 0.0f, 0.0f, 0.0f);
      continue;
    }

    // Bilinear block: xw(i) <= x <= xw(i+1) and yw(j) <= y <= yw(j+1).
    auto in_x = [&](int i) { return xw(i) <= x && x <= xw(i + 1); };
    auto in_y = [&](int j) { return yw(j) <= y && y <= yw(j + 1); };
    int bi = 0, bj = 0;
    if (search == IntpSearch::scan) {
      for (int i = 1; i <= ni - 1 && !bi; ++i)
        for (int j = 1; j <= nj - 1; ++j)
          if (in_x(i) && in_y(j)) {
            bi = i;
            bj = j;
            break;
          }
    } else {
      for (int i = 1; i <= ni - 1 && !bi; ++i)
        if (in_x(i)) bi = i;
      if (bi)
        for (int j = 1; j <= nj - 1 && !bj; ++j)
          if (in_y(j)) bj = j;
      if (!bj) bi = 0;
    }
    if (bi) {
      float fx = (x - xw(bi)) / (xw(bi + 1) - xw(bi));
      float fy = (y - yw(bj)) / (yw(bj + 1) - yw(bj));
      fx = std::min(std::max(fx, 0.0f), 1.0f);
      fy = std::min(std::max(fy, 0.0f), 1.0f);
      assign(bi, bj, (1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), fx * fy, (1.0f - fx) * fy);
      continue;
    }

    // Wave cell holding the centre: 2|x - xw(i)| <= dxw(i) and 2|y - yw(j)| <= dyw(j).
    auto cell_x = [&](int i) { return 2.0f * std::fabs(x - xw(i)) <= wave.dxw(i); };
    auto cell_y = [&](int j) { return 2.0f * std::fabs(y - yw(j)) <= wave.dyw(j); };
    int ni_ = 0, nj_ = 0;
    if (search == IntpSearch::scan) {
      for (int i = 1; i <= ni && !ni_; ++i)
        for (int j = 1; j <= nj; ++j)
          if (cell_x(i) && cell_y(j)) {
            ni_ = i;
            nj_ = j;
            break;
          }
    } else {
      for (int i = 1; i <= ni && !ni_; ++i)
        if (cell_x(i)) ni_ = i;
      if (ni_)
        for (int j = 1; j <= nj && !nj_; ++j)
          if (cell_y(j)) nj_ = j;
      if (!nj_) ni_ = 0;
    }
    if (ni_) {
      assign(ni_, nj_, 1.0f, 0.0f, 0.0f, 0.0f);
      continue;
    }

    // Nearest border point: columns i = 1 and i = ni, then rows j = 1 and j = nj; a later
    // point wins only when strictly nearer.
    float best = 1e25f;
    int ei = 0, ej = 0;
    auto visit = [&](int i, int j) {
      const float d = intp_distance(x, y, xw(i), yw(j));
      if (d < best) {
        best = d;
        ei = i;
        ej = j;
      }
    };
    if (ni >= 1 && nj >= 1) {
      for (int i : {1, ni})
        for (int j = 1; j <= nj; ++j) visit(i, j);
      for (int i = 1; i <= ni; ++i)
        for (int j : {1, nj}) visit(i, j);
    }
    if (ei) assign(ei, ej, intp_taper(best, extrapwave), 0.0f, 0.0f, 0.0f);
  }
}

}  // namespace

// Centre (xg, yg) in the global frame into the wave frame:
//   xr = dX cos tw + dY sin tw,  yr = -dX sin tw + dY cos tw,  (dX, dY) = (xg, yg) - origin
void intp_to_wave_frame(const WaveGridAxes& wave, float xg, float yg, float& xr, float& yr) {
  const float tw = wave.thetaw * kDegToRad;
  const float ct = std::cos(tw), st = std::sin(tw);
  const float dX = xg - wave.x0w, dY = yg - wave.y0w;
  xr = dX * ct + dY * st;
  yr = -dX * st + dY * ct;
}

void INTP_COEF_WAV2FLOW(const WaveGridAxes& wave, int ncells, int ncellstot, float xorigin,
                        float yorigin, float gridangle, const Array1<float>& x,
                        const Array1<float>& y, float extrapwave, Array2<int>& intpwav,
                        Array2<float>& intpwavcoef, IntpSearch search) {
  const float g = gridangle * kDegToRad;
  const float cg = std::cos(g), sg = std::sin(g);
  std::vector<float> xr(static_cast<std::size_t>(std::max(ncells, ncellstot)) + 1, 0.0f), yr(xr);
  for (int c = 1; c <= ncells; ++c) {
    const float X = x(c) * cg - y(c) * sg + xorigin;
    const float Y = x(c) * sg + y(c) * cg + yorigin;
    intp_to_wave_frame(wave, X, Y, xr[c], yr[c]);
  }
  wav2flow_common(wave, ncells, ncellstot, xr, yr, extrapwave, 10000, intpwav, intpwavcoef, search);
}

void INTP_COEF_WAV2FLOW_POLY(const WaveGridAxes& wave, int ncellstot, int ncells,
                             const Array1<float>& x, const Array1<float>& y, float extrapwave,
                             Array2<int>& intpwav, Array2<float>& intpwavcoef, IntpSearch search) {
  std::vector<float> xr(static_cast<std::size_t>(std::max(ncells, ncellstot)) + 1, 0.0f), yr(xr);
  for (int c = 1; c <= ncells; ++c) intp_to_wave_frame(wave, x(c), y(c), xr[c], yr[c]);
  wav2flow_common(wave, ncells, ncellstot, xr, yr, extrapwave, 2000, intpwav, intpwavcoef, search);
}

}  // namespace zor
