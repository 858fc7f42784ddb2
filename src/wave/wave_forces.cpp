// Wave forces of a pass: the surface roller (optional), the gradients of the radiation
// stresses, the force per unit area with its limiter next to land, and the combination of the
// two passes of a two-pass case.
#include <algorithm>
#include <cmath>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Sizes a work field of the pass to ni x nj (allocates only when it grows).
void frc_shape(Array2<float>& a, int ni, int nj) {
  if (a.size(1) != ni || a.size(2) != nj) a.reshape(ni, nj);
}

// Roller: marches the roller energy along i with the wave direction, feeds it from the
// breaking dissipation, and takes its stresses off the radiation stresses. The celerity is the
// smaller of the shallow-water speed and the phase speed of the per-cell wavenumber field.
void frc_roller() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  const float g = w.grav, rad = w.deg2rad, fac = static_cast<float>(wave_opts.iroll);
  auto& C = w.wvkc;
  auto& R = w.wvroll;
  const auto &d = w.wvdcase, &H = w.wvhgt1, &T = w.wvper, &dir = w.wvdir, &diss = w.wvdiss;
  const auto& brk = w.wvbrk;
  const auto &dx = w.wvdxc, &dy = w.wvdyc;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const float cp = w.twopi / ((T(i, j) + 1e-10f) * (C(i, j) + 1e-10f));
      C(i, j) = std::min(cp, std::sqrt(g * std::max(d(i, j), 0.01f)));
      R(i, j) = 0.0f;
    }

  // Each row of energy comes from the row before it only: the cells of a row are independent.
  if (nj >= 3) {
#pragma omp parallel
    for (int i = 1; i <= ni - 1; ++i) {
#pragma omp for schedule(static)
      for (int j = 2; j <= nj - 1; ++j) {
        if (d(i, j) < 0.01f || H(i, j) < 0.01f) continue;
        const float ly = (std::sin(rad * dir(i, j + 1)) * C(i, j + 1) * R(i, j + 1) -
                          std::sin(rad * dir(i, j - 1)) * C(i, j - 1) * R(i, j - 1)) /
                         (dy(j) + 0.5f * (dy(j - 1) + dy(j + 1)));
        float A = -ly - 0.025f * fac * g * R(i, j) / C(i, j) + 0.25f * fac * diss(i + 1, j);
        if (dx(i) > 10.0f) {
          if (brk(i + 1, j) == 0) A = std::max(A, -1e-7f);
          if (brk(i + 1, j - 1) * brk(i + 1, j + 1) == 0) A = std::max(A, -1e-7f);
        }
        R(i + 1, j) = (R(i, j) * C(i, j) * std::cos(rad * dir(i, j)) + dx(i) * A) /
                      std::max(0.5f, C(i + 1, j) * std::cos(rad * dir(i + 1, j)));
      }
#pragma omp single
      {
        R(i + 1, 1) = R(i + 1, 2);
        R(i + 1, nj) = R(i + 1, nj - 1);
      }
    }
  }

  // A roller of energy R along theta carries the stress tensor R e e (e = (cos, sin)).
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const float th = rad * dir(i, j), c = std::cos(th), s = std::sin(th);
      w.wsxx(i, j) -= R(i, j) * c * c;
      w.wsyy(i, j) -= R(i, j) * s * s;
      w.wsxy(i, j) -= R(i, j) * s * c;
    }
}

// Gradients of the stresses: centred inside, one-sided of second order on the first and last
// column; along j centred inside with the edge rows taking their neighbour's value. With two
// cells along an axis both take the difference of the two; with one there is no gradient.
void frc_gradients() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  const auto &dx = w.wvdxc, &dy = w.wvdyc;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const auto along_i = [&](const Array2<float>& S) {
        if (ni == 1) return 0.0f;
        if (ni == 2) return (S(2, j) - S(1, j)) / (0.5f * (dx(1) + dx(2)));
        if (i == 1) return (-3.0f * S(1, j) + 4.0f * S(2, j) - S(3, j)) / (dx(1) + dx(2));
        if (i == ni)
          return (3.0f * S(ni, j) - 4.0f * S(ni - 1, j) + S(ni - 2, j)) / (dx(ni - 1) + dx(ni));
        return (S(i + 1, j) - S(i - 1, j)) / (dx(i) + 0.5f * (dx(i - 1) + dx(i + 1)));
      };
      w.dsxxdx(i, j) = along_i(w.wsxx);
      w.dsxydx(i, j) = along_i(w.wsxy);

      const int jc = std::clamp(j, std::min(2, nj), std::max(1, nj - 1));
      const auto along_j = [&](const Array2<float>& S) {
        if (nj == 1) return 0.0f;
        if (nj == 2) return (S(i, 2) - S(i, 1)) / (0.5f * (dy(1) + dy(2)));
        return (S(i, jc + 1) - S(i, jc - 1)) / (dy(jc) + 0.5f * (dy(jc - 1) + dy(jc + 1)));
      };
      w.dsxydy(i, j) = along_j(w.wsxy);
      w.dsyydy(i, j) = along_j(w.wsyy);
    }
  }
}

// Number of land cells (depth <= 0) among the four side neighbours of (i, j), or, when there is
// none, among the four diagonal ones; indices are clamped into the grid.
int frc_land_count(int i, int j) {
  const auto& w = wave_def;
  const auto& d = w.wvdcase;
  const int im = std::max(i - 1, 1), ip = std::min(i + 1, w.ni);
  const int jm = std::max(j - 1, 1), jp = std::min(j + 1, w.nj);
  int n = (d(im, j) <= 0.0f) + (d(ip, j) <= 0.0f) + (d(i, jm) <= 0.0f) + (d(i, jp) <= 0.0f);
  if (n == 0)
    n = (d(im, jm) <= 0.0f) + (d(im, jp) <= 0.0f) + (d(ip, jm) <= 0.0f) + (d(ip, jp) <= 0.0f);
  return n;
}

}  // namespace

// Wave forces of the pass into wvfx, wvfy. A first pass leaves its forces turned by a half
// turn, in the layout of the second pass; the second pass adds its own.
void WAVE_RADSTRESS_SETUP() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const int ni = w.ni, nj = w.nj;
  for (auto* a :
       {&w.dsxxdx, &w.dsxydx, &w.dsxydy, &w.dsyydy, &w.wvkc, &w.wvroll, &w.wvfxkeep, &w.wvfykeep})
    frc_shape(*a, ni, nj);

  if (o.ibk > 1 && o.iroll != 0) {
    // No step of the model fills the wavenumber field: the roller moves at the shallow-water
    // speed.
    w.wvkc.fill(0.0f);
    frc_roller();
  }
  frc_gradients();

  const int ipass = w.ipass;
  auto& fx_out = ipass == 1 ? w.wvfxkeep : w.wvfx;
  auto& fy_out = ipass == 1 ? w.wvfykeep : w.wvfy;
  if (ipass == 2) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        w.wvfxkeep(i, j) = w.wvfx(i, j);
        w.wvfykeep(i, j) = w.wvfy(i, j);
      }
  }

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      float fx = 0.0f, fy = 0.0f;
      if (w.wvdcase(i, j) >= 0.01f) {
        fx = -(w.dsxxdx(i, j) + w.dsxydy(i, j));
        fy = -(w.dsxydx(i, j) + w.dsyydy(i, j));
        // Next to land the force is capped at 0.0005 times the cell diagonal over the number
        // of land neighbours, keeping its direction.
        if (const int n = frc_land_count(i, j); n >= 1) {
          const float F = std::sqrt(fx * fx + fy * fy);
          if (F > 1e-15f) {
            const float dxi = w.wvdxc(i), dyj = w.wvdyc(j);
            const float r = 0.0005f * std::sqrt(dxi * dxi + dyj * dyj) / n / F;
            if (r < 1.0f) {
              fx *= r;
              fy *= r;
            }
          }
        }
      }
      fx_out(i, j) = fx;
      fy_out(i, j) = fy;
    }

  if (ipass == 1) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        w.wvfx(i, j) = -w.wvfxkeep(ni + 1 - i, nj + 1 - j);
        w.wvfy(i, j) = -w.wvfykeep(ni + 1 - i, nj + 1 - j);
      }
  } else if (ipass == 2) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        w.wvfx(i, j) += w.wvfxkeep(i, j);
        w.wvfy(i, j) += w.wvfykeep(i, j);
      }
  }
}

}  // namespace zor
