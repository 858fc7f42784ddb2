// The march of one pass: the boundary row's spectra, the row-by-row propagation across the grid
// with its height limits, breaking and integration of every row, and the wave-field records of
// the case.
#include "wave/wave_march.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "base/console.h"
#include "base/cost_timer.h"
#include "base/diag.h"
#include "base/fortran_format.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Scales every bin of cell j of the row by f.
void scale_cell(int j, float f) {
  auto& w = wave_def;
  for (int k = 1; k <= w.wvnf; ++k)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) w.wvspec(j, k, m) *= f;
}

// Direction bin nearest to the direction a (radians from the march direction).
int nearest_bin(float a) {
  const auto& w = wave_def;
  int m = static_cast<int>((a + kPi / 2.0f - w.wvdtheta) / w.wvdtheta + 1.5f);
  return std::clamp(m, std::max(w.wvnd1, 1), w.wvnd);
}

// Growth limits of a row under wind in the seaward pass: across the row the energy may rise by
// a factor set by the wind's cross component; a cell next to the shore that was dry on the row
// before starts from a small height.
void wind_lateral_limits(int i) {
  auto& w = wave_def;
  const int nj = w.nj;
  const float s = std::sin(w.wvwd);
  const float fac = 1.02f + 0.001f * w.wvws * std::fabs(s);
  auto limit = [&](int from, int to) {
    if (w.erow(to, 0) >= 0.001f && w.wvdcase(i, from) >= 1.0f && w.erow(from, 0) >= 0.01f &&
        w.erow(to, 0) / w.erow(from, 0) > fac) {
      w.erow(to, 0) = fac * w.erow(from, 0);
      for (int k = 1; k <= w.wvnf; ++k)
        for (int m = w.wvnd1; m <= w.wvnd; ++m) w.wvspec(to, k, m) = fac * w.wvspec(from, k, m);
    }
  };
  if (s > 0.0f)
    for (int j = 1; j <= nj - 1; ++j) limit(j, j + 1);
  else if (s < 0.0f)
    for (int j = nj; j >= 2; --j) limit(j, j - 1);
  for (int j = 1; j <= nj; ++j) {
    const float h = w.wvdcase(i, j);
    if (w.wvdcase(i - 1, j) >= 0.01f || h < 0.1f) continue;
    const float r = std::sqrt(w.erow(j, 0)) / h;
    if (r <= 0.1f) continue;
    w.erow(j, 0) = 0.01f * h * h;
    scale_cell(j, 0.01f / (r * r));
  }
}

// Row-to-row growth limits of a single-row step.
void growth_limits(int i) {
  auto& w = wave_def;
  const float hfac = w.wvhfac;
  for (int j = 1; j <= w.nj; ++j) {
    if (w.wvdcase(i, j) < 0.01f) continue;
    if (w.wvws < 0.1f) {
      if (i <= 1) continue;
      const float h = hfac * std::sqrt(w.erow(j, 0)), hp = w.wvhgt1(i - 1, j);
      if (h >= 0.5f && hp >= 0.5f && h / hp >= 1.15f) {
        const float r = h / hp;
        w.erow(j, 0) = 1.32f * (hp / hfac) * (hp / hfac);
        scale_cell(j, 1.32f / (r * r));
      }
    } else if (i == 1) {
      if (wave_opts.ibnd != 0) continue;
      const float h = hfac * std::sqrt(std::max(w.erow(j, 0), 1.0e-15f));
      const float r = h / w.wcapq(j);
      if (r >= 1.2f) {
        w.erow(j, 0) = (w.wcapq(j) / hfac) * (w.wcapq(j) / hfac);
        scale_cell(j, 1.0f / (r * r));
      }
    } else {
      if (w.erow(j, 0) < 1.0e-5f) continue;
      const float h = hfac * std::sqrt(w.erow(j, 0));
      float hp = w.wvhgt1(i - 1, j);
      if (hp / h > 0.85f) continue;
      if (w.wvdcase(i - 1, j) < 0.01f) {
        hp = 0.5f;
      } else if (hp < 0.012f) {
        if (w.wvdcase(i, j) < 0.1f) continue;
        hp = 0.012f;
      }
      const float r = h / hp;
      if (r >= 1.5f) {
        w.erow(j, 0) = 2.0f * (hp / hfac) * (hp / hfac);
        scale_cell(j, 2.0f / (r * r));
      }
    }
  }
}

// Cell 1 takes cell 2's spectrum when its mean wavenumber strays more than 5 % from cell 2's.
void first_cell_check() {
  auto& w = wave_def;
  if (w.nj < 2) return;
  double s1 = 0.0, s2 = 0.0;
  for (int k = 1; k <= w.wvnf; ++k)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      s1 += w.wvk(1, k, m);
      s2 += w.wvk(2, k, m);
    }
  if (std::fabs(s1 - s2) <= 0.05 * std::fabs(s2)) return;
  for (int k = 1; k <= w.wvnf; ++k)
    for (int m = w.wvnd1; m <= w.wvnd; ++m) {
      w.wvk(1, k, m) = w.wvk(2, k, m);
      w.wvspec(1, k, m) = w.wvspec(2, k, m);
    }
  w.erow(1, 0) = w.erow(2, 0);
}

// Spectral densities at the output and nesting points that lie on row i.
void point_spectra(int i) {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const int nout = std::abs(o.kout);
  const int npts = std::min(nout + o.inest, w.wvsppt.size(1));
  for (int p = 1; p <= npts; ++p) {
    const int gi = p <= nout ? o.ijsel(1, p) : o.inestp(p - nout);
    const int gj = p <= nout ? o.ijsel(2, p) : o.jnestp(p - nout);
    int li = 0, lj = 0;
    wave_local_cell(gi, gj, li, lj);
    if (li != i || lj < 1 || lj > w.nj) continue;
    for (int k = 1; k <= w.wvnf; ++k)
      for (int m = w.wvnd1; m <= w.wvnd; ++m)
        w.wvsppt(p, k, m) = w.wvspec(lj, k, m) / w.wvdf(k) / w.wvdtheta;
  }
}

// Depth-limited breaking and the shoreline flag of row i; heights of the row into wvhgt1.
void row_heights(int i) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= nj; ++j) {
    const float h = w.wvdcase(i, j);
    if (h < 0.01f) continue;
    float H = w.wvhfac * std::sqrt(std::max(w.erow(j, 0), 1.0e-15f));
    bool broke = false;
    if (i >= 2) {
      const int m = nearest_bin(w.thmean(j));
      const float a = w.wvtheta(m);
      const float c1 = w.wvdnode(i, j), c2 = w.wvdnode(i + 1, j), c3 = w.wvdnode(i, j + 1),
                  c4 = w.wvdnode(i + 1, j + 1);
      const float slope = std::cos(a) * (c1 + c3 - c2 - c4) / (2.0f * w.wvdxc(i)) +
                          std::sin(a) * (c1 + c2 - c3 - c4) / (2.0f * w.wvdyc(j));
      const float k = std::fabs(w.wvk(j, w.ipeak, m));
      float hmax = 0.0f;
      WAVE_HEIGHT_MAX(h, slope, k, hmax);
      const float hr = H / kSqrt2;
      if (hr >= 1.01f * hmax) {
        scale_cell(j, (hmax / hr) * (hmax / hr));
        H = kSqrt2 * hmax;
        w.wvbrk(i, j) = 1;
        broke = true;
      }
    }
    if ((i == 1 || !broke) && w.wvbrk(i, j) != 1) {
      const float lim = 10.0f * H * H;
      for (int ii = i; ii <= std::min(i + 3, ni) && w.wvbrk(i, j) != 1; ++ii)
        for (int jj = std::max(j - 3, 1); jj <= std::min(j + 3, nj); ++jj) {
          if (w.wvdcase(ii, jj) >= 0.01f || w.wvmask(ii, jj) == -1) continue;
          const int di = ii - i, dj = jj - j;
          const float dx = di * w.wvdxc(i), dy = dj * w.wvdyc(j);
          if (di * di + dj * dj < 3 || std::floor(dx * dx + dy * dy) <= lim) {
            w.wvbrk(i, j) = 1;
            break;
          }
        }
    }
    w.wvhgt1(i, j) = H;
    w.hbrk(j) = H;
  }
}

// The incident spectra of the backward-reflecting cells of row i, for the backward sweep.
void keep_reflected_spectra(int i) {
  auto& w = wave_def;
  for (int m = 1; m <= w.nbrc; ++m) {
    if (w.ijbrc(1, m) != i) continue;
    const int j = w.ijbrc(2, m);
    if (j < 1 || j > w.nj) continue;
    for (int k = 1; k <= w.wvnf; ++k)
      for (int d = w.wvnd1; d <= w.wvnd; ++d) w.refspec(m, k, d) = w.wvspec(j, k, d);
  }
}

// Frequency energies, peak period and mean direction of every cell of row i.
void row_integrate(int i) {
  auto& w = wave_def;
  const int nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const float tlast = 1.0f / w.wvfreq(nf);
  const bool windcap = w.wvhs0 < 0.3f && w.wvws > 0.1f;
  const bool parts = wave_opts.iwet < 0, filter = wave_opts.irs >= 2, seaward = w.ipass == 2;
#pragma omp parallel for schedule(static)
  for (int j = 1; j <= w.nj; ++j) {
    int kp = 0;
    float ep = -1.0f;
    for (int k = nf; k >= 1; --k) {
      float e = 0.0f;
      for (int m = d0; m <= nd; ++m) e += w.wvspec(j, k, m);
      w.erow(j, k) = e;
      if (w.wvfreq(k) >= 0.04f && e > ep) {
        ep = e;
        kp = k;
      }
    }
    w.fpcell(j) = kp > 0 ? w.wvfreq(kp) : w.wvfreq(nf);
    float tp = 1.0f / w.fpcell(j);
    if (windcap) {
      tp = std::min(tp, std::max(1.0f, (std::sqrt(w.wvhgt1(i, j) / 0.04f) + tlast) * 0.5f));
      w.fpcell(j) = 1.0f / tp;
    }
    w.wvper(i, j) = tp;

    // Filtered height of the run-up: the height over the spectrum's peakedness.
    if (filter && w.wvbrk(i, j) == 0 && w.wvhgt1(i, j) > 0.001f) {
      float q = 0.0f;
      for (int k = 1; k <= nf; ++k) q += w.wvfreq(k) * w.erow(j, k) * w.erow(j, k) / w.wvdf(k);
      const float H = w.wvhgt1(i, j), m0 = (H / w.wvhfac) * (H / w.wvhfac);
      q = 2.0f * q / (m0 * m0);
      w.hfilt(j) = 0.5f * (H / std::sqrt(q) + w.hfilt(j));
      if (std::fabs(w.hfilt2(j) - H) < 0.05f * w.hfilt2(j)) w.hfilt2(j) = (w.hfilt2(j) + H) / 2.0f;
      w.hfilt3(j) = 0.6666f * H + 0.3333f * w.hfilt3(j);
    }

    // Last swell bin: the first above 0.09 Hz when the peak lies above it (none when that is
    // the first bin), else the bin after the peak (the peak's own when that is the last).
    int ks = 0;
    if (parts) {
      if (w.fpcell(j) > 0.09f) {
        int first = 1;
        while (first < nf && w.wvfreq(first) <= 0.09f) ++first;
        ks = first == 1 ? 0 : first;
      } else {
        const int pk = kp > 0 ? kp : nf;
        ks = pk + 1 >= nf ? pk : pk + 1;
      }
    }

    float dpk = -1.0f, sx = 0.0f, sy = 0.0f;
    float px[2] = {0.0f, 0.0f}, py[2] = {0.0f, 0.0f};  // swell, sea
    int mp = 0;
    for (int m = d0; m <= nd; ++m) {
      float dm = 0.0f, dsw = 0.0f;
      for (int k = 1; k <= nf; ++k) {
        dm += w.wvspec(j, k, m);
        if (k <= ks) dsw += w.wvspec(j, k, m);
      }
      if (dm > dpk) {
        dpk = dm;
        mp = m;
      }
      sx += dm * w.wvcosth(m);
      sy += dm * w.wvsinth(m);
      if (parts) {
        px[0] += dsw * w.wvcosth(m);
        py[0] += dsw * w.wvsinth(m);
        px[1] += (dm - dsw) * w.wvcosth(m);
        py[1] += (dm - dsw) * w.wvsinth(m);
      }
    }
    if (parts) {
      float e[2] = {0.0f, 0.0f}, fe[2] = {0.0f, 0.0f};
      for (int k = 1; k <= nf; ++k) {
        const int p = k <= ks ? 0 : 1;
        e[p] += w.erow(j, k);
        fe[p] += w.wvfreq(k) * w.erow(j, k);
      }
      Array2<float>* hf[2] = {&w.wvhswell, &w.wvhsea};
      Array2<float>* tf[2] = {&w.wvtswell, &w.wvtsea};
      Array2<float>* df[2] = {&w.wvdswell, &w.wvdsea};
      for (int p = 0; p < 2; ++p) {
        const float hn = w.wvhfac * std::sqrt(e[p]);
        const float tn = e[p] <= 1.0e-4f ? (p == 0 ? 10.0f : 1.0f) : e[p] / fe[p];
        const float dn = std::atan2(py[p], px[p]);
        float& ho = (*hf[p])(i, j);
        float& to = (*tf[p])(i, j);
        float& dd = (*df[p])(i, j);
        if (!seaward) {
          ho = hn;
          to = tn;
          dd = dn * kRadToDeg;
        } else {
          // the stored part travels the other way on this pass's grid
          const float dold = dd / kRadToDeg + kPi, h2 = ho * ho, n2 = hn * hn;
          to = (to * h2 + tn * n2) / (n2 + 0.01f + h2);
          dd = std::atan2(n2 * std::sin(dn) + h2 * std::sin(dold),
                          n2 * std::cos(dn) + h2 * std::cos(dold)) *
               kRadToDeg;
          ho = std::sqrt(h2 + n2);
        }
      }
    }
    w.thpeak(j) = dpk > 0.0f ? w.wvtheta(mp) : w.wvwd;
    const float a = std::atan2(sy, sx);
    w.thmean(j) = a;
    w.wvdir(i, j) = a * kRadToDeg;
  }
  if (wave_opts.iarkr >= 1) keep_reflected_spectra(i);
}

// The wind limit of each cell follows the depths of row i: shallow cells and their neighbours
// hold less wind sea.
void update_wind_cap(int i, Array1<float>& lim) {
  auto& w = wave_def;
  const int nj = w.nj;
  auto d = [&](int j) { return w.wvdcase(i, j); };
  for (int j = 1; j <= nj; ++j) {
    float L;
    if (d(j) > 2.5f || nj < 2) {
      L = w.wcapq(j);
    } else {
      const float fac = 5.0f / (std::max(d(j), 0.01f) + 2.5f);
      if (j == 1) {
        L = w.wcapq(2) / fac;
      } else if (j == nj) {
        L = w.wcapq(nj - 1) / fac;
      } else {
        const float dm = d(j - 1), dp = d(j + 1);
        if (dm < 0.5f && dp < 0.5f)
          L = 0.0f;
        else if (dm >= 2.5f && dp >= 2.5f)
          L = w.wcapq(j);
        else if (dm >= 2.5f)
          L = (w.wcapq(j) + w.wcapq(j + 1)) / 2.0f / fac;
        else if (dp >= 2.5f)
          L = (w.wcapq(j - 1) + w.wcapq(j)) / 2.0f / fac;
        else
          L = (w.wcapq(j - 1) + w.wcapq(j) + w.wcapq(j + 1)) / 3.0f / fac;
      }
    }
    lim(j) = L;
  }
  if (nj < 2) {
    w.wcapq(1) = lim(1);
    return;
  }
  for (int j = 2; j <= nj - 1; ++j) w.wcapq(j) = (lim(j - 1) + lim(j) + lim(j + 1)) / 3.0f;
  w.wcapq(1) = (lim(1) + lim(2)) / 2.0f;
  w.wcapq(nj) = (lim(nj - 1) + lim(nj)) / 2.0f;
}

}  // namespace

void wave_local_cell(int gi, int gj, int& i, int& j) {
  const auto& w = wave_def;
  switch (w.imod) {
    case 1:
      i = gj, j = w.nj - gi + 1;
      break;
    case 2:
      i = w.ni - gi + 1, j = w.nj - gj + 1;
      break;
    case 3:
      i = w.ni - gj + 1, j = gi;
      break;
    default:
      i = gi, j = gj;
      break;
  }
}

void wave_grid_cell(int i, int j, int& gi, int& gj) {
  const auto& w = wave_def;
  switch (w.imod) {
    case 1:
      gi = w.nj + 1 - j, gj = i;
      break;
    case 2:
      gi = w.ni + 1 - i, gj = w.nj + 1 - j;
      break;
    case 3:
      gi = j, gj = w.ni + 1 - i;
      break;
    default:
      gi = i, gj = j;
      break;
  }
}

void wave_turn_cell(int r, int k, int& i, int& j) {
  wave_local_cell(k, wave_def.wvnj + 1 - r, i, j);
}

void WAVE_INIT_SPECTRA() {
  auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  w.stepdist = w.wvdxc(1);
  w.steprows = 1;
  for (int j = 1; j <= nj; ++j)
    for (int k = 1; k <= nf; ++k)
      for (int m = d0; m <= nd; ++m) w.wvspec(j, k, m) = w.wvbfac(j) * w.bspec(k, m);
  if (wave_opts.ibnd == 2) {
    float work[kWaveMaxBins + 2];
    for (int j = 1; j <= nj; ++j) {
      const float shift = w.wvbdir(j);
      if (std::fabs(shift) < 0.01f) continue;
      const int n = static_cast<int>(shift);  // truncated toward zero
      const float r = shift - static_cast<float>(n);
      for (int k = 1; k <= nf; ++k) {
        if (n != 0) {
          for (int m = d0; m <= nd; ++m) work[m] = 0.0f;
          for (int m = d0; m <= nd; ++m) work[std::clamp(m + n, d0, nd)] += w.wvspec(j, k, m);
          for (int m = d0; m <= nd; ++m) w.wvspec(j, k, m) = work[m];
        }
        if (std::fabs(r) >= 0.01f) {
          for (int m = d0; m <= nd; ++m) work[m] = w.wvspec(j, k, m);
          if (r < 0.0f) {
            const float a = -r, wt = 1.0f - a;
            for (int m = d0; m <= nd - 1; ++m) w.wvspec(j, k, m) = wt * work[m] + a * work[m + 1];
            w.wvspec(j, k, nd) = wt * work[nd];
          } else {
            const float wt = 1.0f - r;
            for (int m = d0 + 1; m <= nd; ++m) w.wvspec(j, k, m) = r * work[m - 1] + wt * work[m];
            w.wvspec(j, k, d0) = wt * work[d0];
          }
        }
      }
    }
  }
  for (int j = 1; j <= nj; ++j)
    for (int k = 1; k <= nf; ++k)
      for (int m = d0; m <= nd; ++m) w.wvspecp(j, k, m) = w.wvspec(j, k, m);
  const float e0 = (w.wvhs0 / w.wvhfac) * (w.wvhs0 / w.wvhfac);
  for (int j = 1; j <= nj; ++j) {
    w.hbrk(j) = w.wvhs0;
    w.thmean(j) = w.wvpdir;
    w.erowp(j) = e0;
  }
}

// A multi-row step solves one row over the whole distance and blends the rows between: it
// crosses a stretch of bed as one cell. That holds only where the bed cannot change the waves:
// in deep water, k h >= pi (h >= L0 / 2), tanh(k h) > 0.996, so the phase speed, which turns
// the waves, is within 0.2 % of its deep-water value whatever the depth, and no change of
// depth along or across the rows can focus them (what little the group speed still changes,
// under 2.5 %, the step's energy flux carries). With the deep-water wavelength L0 = g T^2 / (2 pi)
// of the longest wave present (Dean & Dalrymple, Water Wave Mechanics, ch. 3),
//   h_deep = L0 / 2 = g / (4 pi f^2),   f the lowest frequency that carries energy.
// Where a wave of the spectrum feels the bed, a bed that varies across the rows (a shoal or a
// seamount) turns it within the distance a step would cross, and the march goes row by row.
float wave_deep_depth() {
  const auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  int lowest = 1;
  for (int k = 1; k <= nf; ++k) {
    bool energy = false;
    for (int j = 1; j <= nj && !energy; ++j)
      for (int m = d0; m <= nd; ++m)
        if (w.wvspec(j, k, m) > 0.0f) {
          energy = true;
          break;
        }
    if (energy) {
      lowest = k;
      break;
    }
  }
  const float f = w.wvfreq(lowest);
  return w.grav / (2.0f * w.twopi * f * f);
}

bool wave_row_deep(int r, float hdeep) {
  const auto& w = wave_def;
  for (int j = 2; j <= w.nj - 1; ++j)
    if (w.wvmask(r, j) == -1 || !(w.wvdcase(r, j) >= hdeep)) return false;
  return true;
}

bool wave_row_level(int r) {
  const auto& w = wave_def;
  const int nj = w.nj;
  // Equal but for the last bits float arithmetic leaves (two units in the last place).
  const auto same = [](float a, float b) {
    return std::fabs(a - b) <=
           2.0f * std::numeric_limits<float>::epsilon() * std::max(std::fabs(a), std::fabs(b));
  };
  const bool wind = w.windfound != 0;
  for (int j = 1; j <= nj; ++j) {
    // a wet cell with wet neighbours: an inner cell or a lateral edge cell
    if (w.wvmask(r, j) != (j == 1 || j == nj ? 2 : 1)) return false;
    if (!same(w.wvdcase(r, j), w.wvdcase(r, 1))) return false;
    if (w.wvfric(r, j) != w.wvfric(r, 1) || w.wvmud(r, j) != w.wvmud(r, 1)) return false;
    if (wind && (w.wvwx(r, j) != w.wvwx(r, 1) || w.wvwy(r, j) != 0.0f)) return false;
    if (!same(w.wvcu(r, j), w.wvcu(r, 1)) || !same(w.wvcv(r, j), w.wvcv(r, 1))) return false;
  }
  return true;
}

int wave_level_rows() {
  const auto& w = wave_def;
  if (w.blockfound != 0) return 0;
  for (int j = 2; j <= w.nj; ++j) {
    if (w.wvbfac(j) != w.wvbfac(1)) return 0;
    if (wave_opts.ibnd == 2 && w.wvbdir(j) != w.wvbdir(1)) return 0;
  }
  int n = 0;
  while (n < w.ni && n + 1 < w.irowstr && wave_row_level(n + 1)) ++n;
  // A row shares the depths and currents of its outgoing corners with the next row: the last
  // row before one that is not level is not level either.
  return n < w.ni ? std::max(n - 1, 0) : n;
}

// Over level rows a step is exact at its ends: no wave turns along the rows, and the energy
// flux E cg cos(theta) that reaches the step's last row is the one the rows give one by one.
// The rows between are blended linearly from the two ends, which follows the waves only where
// their group speed changes little over the step. It is held to what it may change in deep
// water: from h_deep = L0 / 2 (k h = pi) down,
//   cg / cg0 = tanh(k h) (1 + 2 k h / sinh(2 k h)) = 1.0197,
// so across the step the group speed of every frequency that carries energy may vary by a
// factor of at most 1.0197 (linear theory, Dean & Dalrymple, ch. 3).
int wave_level_reach(int i) {
  const auto& w = wave_def;
  const int nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const int last = std::min(w.wvlevelrows, w.irowstr - 1);
  static const float deep_ratio =
      static_cast<float>(std::tanh(std::numbers::pi) *
                         (1.0 + 2.0 * std::numbers::pi / std::sinh(2.0 * std::numbers::pi)));
  float lo[kWaveMaxBins + 2], hi[kWaveMaxBins + 2];
  bool energy[kWaveMaxBins + 2];
  for (int k = 1; k <= nf; ++k) {
    energy[k] = false;
    for (int j = 1; j <= nj && !energy[k]; ++j)
      for (int m = d0; m <= nd; ++m)
        if (w.wvspec(j, k, m) > 0.0f) {
          energy[k] = true;
          break;
        }
    lo[k] = 1.0e30f;
    hi[k] = 0.0f;
  }
  // Whether row r keeps the group speeds of the rows from i on within the bound.
  const auto within = [&](int r) {
    const float h = std::max(0.01f, w.wvdcase(r, 1));
    for (int k = 1; k <= nf; ++k) {
      if (!energy[k]) continue;
      float c = 0.0f, cg = 0.0f, sg = 0.0f, kw = 0.0f;
      DISPERSION_CURRENT(0.0f, h, 0.0f, 0.0f, w.twopi * w.wvfreq(k), c, cg, sg, kw);
      lo[k] = std::min(lo[k], cg);
      hi[k] = std::max(hi[k], cg);
      if (hi[k] > deep_ratio * lo[k]) return false;
    }
    return true;
  };
  if (!within(i) || !within(i + 1)) return 1;
  int n = 1;
  for (int r = i + 2; r <= last && within(r); ++r) ++n;
  return n;
}

int wave_next_step(int i, bool& sticky) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  int step = 1;
  if (!sticky) {
    for (int j = 2; j <= nj - 1; ++j)
      if (w.wvmask(i, j) != -1 && (w.wvdcase(i, j) < 0.01f || w.wvbrk(i, j) == 1)) sticky = true;
  }
  if (!sticky) {
    // Every row the step crosses, the first one included, must be deep water ...
    const float hdeep = wave_deep_depth();
    int deep = 1;
    if (i + 1 <= ni && wave_row_deep(i + 1, hdeep)) {
      for (int r = i + 2; r <= ni && r < w.irowstr; ++r) {
        if (!wave_row_deep(r, hdeep)) break;
        ++deep;
      }
      if (deep > 1) w.wvstepdeep = std::min(w.wvstepdeep, hdeep);
    }
    // ... or level, as is every row the waves have crossed to reach it.
    const int level = i + 1 <= w.wvlevelrows ? wave_level_reach(i) : 1;
    step = std::max(deep, level);
    w.wvsteplevel = level > deep;
    if (w.wvws >= 0.1f) step = std::min(step, 10);
    if (w.wvws >= 10.0f) {
      const float dmin = w.wvdrowmin(i);
      const int cap = (i < 20 || dmin < 20.0f) ? 1 : (dmin < 30.0f ? 2 : 3);
      step = std::min(step, cap);
    }
  }
  step = std::max(1, std::min(step, ni - i));
  w.stepdist = 0.0f;
  int covered = 0;
  for (int m = 0; m < step; ++m) {
    const float d = w.stepdist + w.wvdxc(std::min(i + m, ni));
    if (d > 250.0f && m >= 1 && step > 1) break;
    w.stepdist = d;
    ++covered;
  }
  if (covered < step) step = std::max(covered, 1);
  // Over level rows the step ends on its shallowest row, where its waves are nearest to
  // breaking: the solve of that row then shows whether they break within the step.
  if (w.wvsteplevel && step > 1) {
    const auto depth = [&](int r) { return w.wvdcase(r, 1); };
    int last = i + step;
    for (int r = i + 1; r < last; ++r)
      if (depth(r) < depth(last)) last = r;
    if (last < i + step) {
      step = last - i;
      w.stepdist = 0.0f;
      for (int m = 0; m < step; ++m) w.stepdist += w.wvdxc(std::min(i + m, ni));
    }
  }
  if (step == 1) w.wvsteplevel = false;
  w.steprows = step;
  return step;
}

bool wave_row_breaks(int r) {
  const auto& w = wave_def;
  for (int j = 1; j <= w.nj; ++j)
    if (w.wvbrk(r, j) == 1 || w.wvdbcell(j) > 0.0f || w.wvdiss(r, j) > 0.0f) return true;
  return false;
}

void WAVE_PROPAGATE(int& inodiff) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj, nf = w.wvnf, d0 = w.wvnd1, nd = w.wvnd;
  const float tlast = 1.0f / w.wvfreq(nf);
  const bool seaward = w.ipass == 2;

  // Every pass starts without reflected waves: the backward sweep of this pass fills them.
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      w.wvhgt1(i, j) = 0.0f;
      w.wvdir(i, j) = 0.0f;
      w.wvsetup(i, j) = 0.0f;
      w.wvper(i, j) = tlast;
      w.wvhgt2(i, j) = 0.0f;
      w.wvdir2(i, j) = 0.0f;
      w.wvper2(i, j) = tlast;
    }
  w.wvsppt.fill(0.0f);
  for (int j = 1; j <= nj; ++j) w.hfilt(j) = w.hfilt2(j) = w.hfilt3(j) = w.wvhs0;
  // A reflecting cell on a row the march does not reach reflects nothing (not the spectrum
  // of an earlier case).
  if (wave_opts.iarkr >= 1)
    for (int m = 1; m <= w.nbrc; ++m)
      for (int k = 1; k <= nf; ++k)
        for (int d = d0; d <= nd; ++d) w.refspec(m, k, d) = 0.0f;
  w.isweep1 = 0;
  w.wvsolvefail = 0;
  // The offshore row's sea at the lateral edges, before the march moves on from it.
  wave_edge_start();
  w.wvstepdeep = 1.0e30f;
  w.wvlevelrows = wave_level_rows();

  // Work of the march, sized once with the march's rows: the spectrum increment of a
  // multi-row step and the wind limits of a row.
  auto& dspec = w.wvdspec;
  auto& derow = w.wvderow;
  auto& lim = w.wvlim;

  bool sticky = false;
  int step = 1, prev = 0, target = 1;
  while (true) {
    WAVE_ROW_SOLVE(target, inodiff);
    if (step > 1 && w.wvsteplevel && wave_row_breaks(target)) {
      // The waves break within the step over level rows: they lose energy along the way, which
      // a step taken at its entering row cannot follow. The march goes back to the row it
      // started from and on row by row.
      for (int j = 1; j <= nj; ++j) {
        for (int k = 1; k <= nf; ++k)
          for (int m = d0; m <= nd; ++m) w.wvspec(j, k, m) = w.wvspecp(j, k, m);
        w.erow(j, 0) = w.erowp(j);
      }
      sticky = true;
      step = wave_next_step(prev, sticky);
      target = prev + step;
      continue;
    }
    if (seaward && target >= 2 && w.wvws >= 3.0f) wind_lateral_limits(target);
    if (step == 1) growth_limits(target);
    if (w.blockfound == 1) wave_blocked_edges(target);
    first_cell_check();
    if (step > 1) {
      const float inv = 1.0f / static_cast<float>(step);
      for (int j = 1; j <= nj; ++j) {
        for (int k = 1; k <= nf; ++k)
          for (int m = d0; m <= nd; ++m) {
            dspec(j, k, m) = (w.wvspec(j, k, m) - w.wvspecp(j, k, m)) * inv;
            w.wvspec(j, k, m) = w.wvspecp(j, k, m);
          }
        derow(j) = (w.erow(j, 0) - w.erowp(j)) * inv;
        w.erow(j, 0) = w.erowp(j);
      }
    }

    float hbig = 0.0f;
    for (int i = prev + 1; i <= target; ++i) {
      if (step > 1) {
        for (int j = 1; j <= nj; ++j) {
          for (int k = 1; k <= nf; ++k)
            for (int m = d0; m <= nd; ++m) w.wvspec(j, k, m) += dspec(j, k, m);
          w.erow(j, 0) += derow(j);
        }
      }
      wave_row_structures(i);
      point_spectra(i);
      // The row's lines are made in the march's own line, whose room is kept between rows.
      std::string& line = w.wvrowline[0];
      char num[16];
      line.assign("Column ").append(num, std::to_chars(num, num + sizeof num, i).ptr);
      con_line(line);
      if (i % 10 == 0) diag_append(w.wvrowline);
      {
        CostScope timed(w.wvcost.integ);
        row_heights(i);
        row_integrate(i);
      }
      if (w.wvws >= 0.1f) update_wind_cap(i, lim);
      double sum = 0.0;
      int count = 0;
      hbig = 0.0f;
      for (int j = 1; j <= nj; ++j) {
        if (w.wvdcase(i, j) < 0.01f) continue;
        const float h = w.wvhgt1(i, j);
        hbig = std::max(hbig, h);
        if (h > 0.005f) {
          sum += h;
          ++count;
        }
      }
      const float mean = count > 0 ? static_cast<float>(sum / count) : 0.0f;
      line.assign(seaward ? "Seaward wave height = " : "Average wave height = ");
      line += fmt_F(mean, 10, 2);
      con_line(line);
      if (i % 10 == 0) diag_append(w.wvrowline);
      if (wave_opts.irs >= 1) RADSTRESS_ROW(i);
      if (wave_opts.irs >= 2) wave_row_setup(i);
      wave_row_overtopping(i);
      if (wave_opts.ibk == 2) WAVE_ENERGY_FLUX(i);
      wave_edge_tally(i);
    }

    for (int j = 1; j <= nj; ++j) {
      for (int k = 1; k <= nf; ++k)
        for (int m = d0; m <= nd; ++m) w.wvspecp(j, k, m) = w.wvspec(j, k, m);
      w.erowp(j) = w.erow(j, 0);
    }
    if (target >= ni || (hbig < 1.0e-15f && target >= ni / 2)) break;
    prev = target;
    step = wave_next_step(target, sticky);
    target += step;
    if (step > 1)
      for (int j = 1; j <= nj; ++j) w.wvper(target - 1, j) = w.wvper(prev, j);
  }

  if (wave_opts.iarkr >= 1 && w.nbrc >= 1) wave_backward_sweep(inodiff);
  wave_edge_report();

  if (w.wvsolvefail > 0)
    report({fmt::format("WARNING: {} row solves of this pass did not converge or were malformed",
                        w.wvsolvefail)});
}

std::string wave_stamp_record() {
  const auto& w = wave_def;
  const long long d = w.wvdatehi, n = w.wvindex;
  if (d <= 0) return fmt_I(n, 8);
  if (n > 9999) return fmt_I(d, 8) + fmt_I(n, 5);
  return fmt_I(d / 10, 7) + fmt_I((d % 10) * 100000 + n, 6);
}

void wave_finalise_fields() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  for (int j = 1; j <= w.nj; ++j)
    for (int i = 1; i <= w.ni; ++i) {
      const float H = w.wvhgt1(i, j);
      // Incident and backward-reflected waves add in energy: the height sqrt(H^2 + Hr^2), the
      // direction that of the sum of the two unit vectors weighted by their energies (none
      // reflected without backward reflection).
      if (o.iarkr >= 1) {
        const float D = w.wvdir(i, j), H2 = w.wvhgt2(i, j), D2 = w.wvdir2(i, j);
        const float e1 = H * H, e2 = H2 * H2;
        w.wvdir(i, j) = std::atan2(e1 * std::sin(kDegToRad * D) + e2 * std::sin(kDegToRad * D2),
                                   e1 * std::cos(kDegToRad * D) + e2 * std::cos(kDegToRad * D2)) /
                        kDegToRad;
      }
      const float Hr = w.wvhgt2(i, j);
      w.wvhgt(i, j) = Hr > 0.0f ? std::sqrt(H * H + Hr * Hr) : H;
      if (w.ipass != 2) continue;
      // The second pass runs on the grid turned by 180 degrees: the first pass's cell (i1, j1)
      // lies at (i, j), its direction turned by pi. Energies add; the period and direction are
      // weighted by them.
      const int i1 = w.ni + 1 - i, j1 = w.nj + 1 - j;
      const float H1 = w.wvhpass1(i1, j1), T1 = w.wvtpass1(i1, j1), D1 = w.wvdpass1(i1, j1);
      const float Hp = w.wvhgt(i, j), D = w.wvdir(i, j), T = w.wvper(i, j);
      const float E = Hp * Hp, E1 = H1 * H1;
      w.wvhgt(i, j) = std::sqrt(E + E1);
      w.wvdir(i, j) =
          std::atan2(E * std::sin(kDegToRad * D) + E1 * std::sin(kDegToRad * D1 + kPi),
                     E * std::cos(kDegToRad * D) + E1 * std::cos(kDegToRad * D1 + kPi)) /
          kDegToRad;
      w.wvper(i, j) = (E * T + E1 * T1) / (E + 1.0e-10f + E1);
    }
  // The first of two passes is kept, in its own frame, for the second to combine with.
  if (w.ipass == 1) {
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) {
        w.wvhpass1(i, j) = w.wvhgt(i, j);
        w.wvtpass1(i, j) = w.wvper(i, j);
        w.wvdpass1(i, j) = w.wvdir(i, j);
      }
    return;
  }
  // Directions of the case turn from the march frame to the grid's.
  if (w.imod == 0) return;
  const float turn = 90.0f * static_cast<float>(w.imod);
  const bool parts = o.iwet == -3 || o.iwet == -1;
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      w.wvdir(i, j) += turn;
      if (parts) {
        w.wvdswell(i, j) += turn;
        w.wvdsea(i, j) += turn;
      }
    }
}

int wave_block_records() {
  const auto& w = wave_def;
  return (w.imod == 0 || w.imod == 2) ? w.nj : w.ni;
}

int wave_block_values() {
  const auto& w = wave_def;
  return (w.imod == 0 || w.imod == 2) ? w.ni : w.nj;
}

void wave_block_cell(int rec, int v, int& i, int& j) {
  const auto& w = wave_def;
  switch (w.imod) {
    case 1:
      i = w.ni + 1 - rec, j = w.nj + 1 - v;
      break;
    case 2:
      j = rec, i = w.ni + 1 - v;
      break;
    case 3:
      i = rec, j = v;
      break;
    default:
      j = w.nj + 1 - rec, i = v;
      break;
  }
}

void wave_write_block(std::ostream& out, const Array2<float>& f, int width, int dec, bool is_dir) {
  const bool clamp = is_dir && wave_opts.iview == 0;
  wave_write_records(out, wave_block_records(), wave_block_values(),
                     [&](int rec, int v, std::string& line) {
                       int i = 0, j = 0;
                       wave_block_cell(rec, v, i, j);
                       const float x = clamp ? std::max(-99.9f, f(i, j)) : f(i, j);
                       line += fmt_F(x, width, dec);
                     });
}

void wave_write_wavfld(std::ostream& out) {
  const auto& w = wave_def;
  out << wave_stamp_record() << '\n';
  wave_write_block(out, w.wvhgt, 7, 3, false);
  if (w.wvdmax >= 1.0f)
    wave_write_block(out, w.wvper, 5, 1, false);
  else
    wave_write_block(out, w.wvper, 7, 3, false);
  wave_write_block(out, w.wvdir, 6, 1, true);
}

}  // namespace zor
