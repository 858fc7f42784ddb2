// The wave mass-flux momentum term on the wave grid and two related wave-grid operations: the
// wave force from the radiation stresses of linear theory and a dissipation from the divergence
// of the wave energy flux. Work arrays are the roller's mass-flux scratch (roller_def), sized by
// ROLLER_ALLOC, so a call allocates nothing once the grid is set.
#include <algorithm>
#include <cmath>

#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "wave/wave_formulas.h"

namespace zor {
namespace {

constexpr float kWfsDryDepth = 0.01f;            // shallower points carry no wave flux (m)
constexpr float kWfsEnergyCoef = kGrav / 16.0f;  // g / 16
constexpr float kWfsMinPeriod = 1.0f;  // the period floor of the wave-to-flow transfer (s)

// The wave period used by the flux terms: a period below 1 s (the zero period of a point the
// wave model left calm) counts as 1 s, so the frequency and the speed stay finite.
float wfs_period(float t) { return t >= kWfsMinPeriod ? t : kWfsMinPeriod; }

// Wavenumber of the waves at wave point (i, j) of period t, with the current.
float wfs_wavenumber(int i, int j, float t, float d) {
  const auto& s = steer_def;
  const float theta = std::atan2(s.wgunity(i, j), s.wgunitx(i, j));
  const float sigma = kTwoPi / t;
  float c = 0.0f, cg = 0.0f, sig = 0.0f, k = 0.0f;
  DISPERSION_CURRENT(theta, d, s.wgu(i, j), s.wgv(i, j), sigma, c, cg, sig, k);
  return k;
}

// Makes sure a work array covers the wave grid (the roller storage sizes it at the start).
void wfs_scratch(Array2<float>& a, int ni, int nj) {
  if (a.size(1) != ni || a.size(2) != nj || a.lbound(1) != 1 || a.lbound(2) != 1) a.resize(ni, nj);
}

}  // namespace

void WAVE_FLUX_STRESS() {
  auto& s = steer_def;
  auto& r = roller_def;
  const int ni = s.wni, nj = s.wnj;
  if (ni < 1 || nj < 1) return;
  wfs_scratch(r.rollmxx, ni, nj);
  wfs_scratch(r.rollmyy, ni, nj);
  wfs_scratch(r.rollmxy, ni, nj);
  const float rhow = hydro_def.rhow;

  // Momentum fluxes h U U of the mass-flux velocity U = E / (rho c h) along the wave direction;
  // each point writes only its own values.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float d = s.wgh(i, j);
      if (!(d >= kWfsDryDepth)) {
        r.rollmxx(i, j) = 0.0f;
        r.rollmyy(i, j) = 0.0f;
        r.rollmxy(i, j) = 0.0f;
        continue;
      }
      const float t = wfs_period(s.wgper(i, j));
      const float k = wfs_wavenumber(i, j, t, d);
      const float c = (kTwoPi / k) / t;  // wavelength over period
      const float hgt = s.wghgt(i, j);
      const float e = kWfsEnergyCoef * rhow * hgt * hgt;
      const float ux = s.wgunitx(i, j) * e / (rhow * c * d);
      const float uy = e * s.wgunity(i, j) / (rhow * c * d);
      r.rollmxx(i, j) = d * ux * ux;
      r.rollmyy(i, j) = d * uy * uy;
      r.rollmxy(i, j) = d * ux * uy;
    }
  }

  // Minus the divergence at the interior points; the outermost rows and columns get nothing.
  if (ni < 3 || nj < 3) return;
  for (int j = 2; j <= nj - 1; ++j) {
    for (int i = 2; i <= ni - 1; ++i) {
      s.wgstrx(i, j) = s.wgstrx(i, j) - (r.rollmxx(i + 1, j) - r.rollmxx(i - 1, j)) / r.rolldxc(i) -
                       (r.rollmxy(i, j + 1) - r.rollmxy(i, j - 1)) / r.rolldyc(j);
      s.wgstry(i, j) = s.wgstry(i, j) - (r.rollmyy(i, j + 1) - r.rollmyy(i, j - 1)) / r.rolldyc(j) -
                       (r.rollmxy(i + 1, j) - r.rollmxy(i - 1, j)) / r.rolldxc(i);
    }
  }
}

void WAVE_RADSTRESS_GRADIENT() {
  auto& s = steer_def;
  auto& r = roller_def;
  const int ni = s.wni, nj = s.wnj;
  if (ni < 1 || nj < 1) return;
  // Radiation stresses Sxx, Syy, Sxy of linear theory in the three work arrays.
  auto& sxx = r.rollmxx;
  auto& syy = r.rollmyy;
  auto& sxy = r.rollmxy;
  wfs_scratch(sxx, ni, nj);
  wfs_scratch(syy, ni, nj);
  wfs_scratch(sxy, ni, nj);
  const float rhow = hydro_def.rhow;

  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float d = s.wgh(i, j);
      if (!(d >= kWfsDryDepth)) {
        sxx(i, j) = syy(i, j) = sxy(i, j) = 0.0f;
        continue;
      }
      const float t = wfs_period(s.wgper(i, j));
      const float k = wfs_wavenumber(i, j, t, d);
      const float kh = std::min(k * d, 10.0f);
      const float n = 0.5f + kh / std::sinh(2.0f * kh);
      const float hgt = s.wghgt(i, j);
      const float e = kWfsEnergyCoef * rhow * hgt * hgt;
      const float ux = s.wgunitx(i, j), uy = s.wgunity(i, j);
      sxx(i, j) = e * (n * (1.0f + ux * ux) - 0.5f);
      syy(i, j) = e * (n * (1.0f + uy * uy) - 0.5f);
      sxy(i, j) = n * e * ux * uy;
    }
  }

  // Minus the divergence over the water density at every point, neighbours clamped to the grid.
  for (int j = 1; j <= nj; ++j) {
    const int jm = std::max(j - 1, 1), jp = std::min(j + 1, nj);
    for (int i = 1; i <= ni; ++i) {
      const int im = std::max(i - 1, 1), ip = std::min(i + 1, ni);
      s.wgstrx(i, j) =
          (-(sxx(ip, j) - sxx(im, j)) / r.rolldxc(i) - (sxy(i, jp) - sxy(i, jm)) / r.rolldyc(j)) /
          rhow;
      s.wgstry(i, j) =
          (-(syy(i, jp) - syy(i, jm)) / r.rolldyc(j) - (sxy(ip, j) - sxy(im, j)) / r.rolldxc(i)) /
          rhow;
    }
  }
}

void WAVE_FLUX_DISSIPATION() {
  auto& s = steer_def;
  auto& r = roller_def;
  const int ni = s.wni, nj = s.wnj;
  if (ni < 1 || nj < 1) return;
  // The wave energy flux E Cg in one work array.
  auto& f = r.rollmxx;
  wfs_scratch(f, ni, nj);
  const float rhow = hydro_def.rhow;

  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const float d = s.wgh(i, j);
      if (!(d >= kWfsDryDepth)) {
        f(i, j) = 0.0f;
        continue;
      }
      const float t = wfs_period(s.wgper(i, j));
      const float k = wfs_wavenumber(i, j, t, d);
      const float c = (kTwoPi / k) / t;
      const float kh = k * d;
      const float hgt = s.wghgt(i, j);
      f(i, j) = c * (0.5f + kh / std::sinh(2.0f * kh)) * kWfsEnergyCoef * rhow * hgt * hgt;
    }
  }

  for (int j = 1; j <= nj; ++j) {
    const int jm = std::max(j - 1, 1), jp = std::min(j + 1, nj);
    for (int i = 1; i <= ni; ++i) {
      const int im = std::max(i - 1, 1), ip = std::min(i + 1, ni);
      s.wgdiss(i, j) =
          std::fabs((f(ip, j) - f(im, j)) / r.rolldxc(i) + (f(i, jp) - f(i, jm)) / r.rolldyc(j)) *
          s.wgbrk(i, j);
    }
  }
}

}  // namespace zor
