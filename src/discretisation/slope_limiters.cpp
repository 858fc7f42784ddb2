// Slope-limiter routines. Each scales the derivatives of a cell by a factor in [0, 1]
// computed from the field values around it; the factors use the derivatives as they were on
// entry (a cell reads and writes only its own derivatives).

#include "discretisation/slope_limiters.h"

#include <algorithm>
#include <cmath>

#include "discretisation/der_def.h"
#include "grid/grid_def.h"

namespace zor {

namespace {

constexpr float kIncTiny = 1e-6f;

// Limiter function of each code 1-8: ratio limiters 1-4, max-min 5-6, limited central
// differences 7-8.
constexpr SlopeFunction kLimiterFunction[9] = {
    nullptr,      SLOPEFN_MINMOD, SLOPEFN_VAN_LEER, SLOPEFN_VAN_ALBADA, SLOPEFN_MUSCL,
    SLOPEFN_CLIP, SLOPEFN_SMOOTH, SLOPEFN_CLIP,     SLOPEFN_SMOOTH};

inline float ratio_of(const Array1<float>& r, int i) { return r.size() >= i ? r(i) : 1.0f; }

// Factor of the ratio limiters for forward and backward differences:
//   q = (phi_fwd - phi_i) / (phi_i - phi_bwd) * spacing,   factor = fn(q).
// A zero backward difference (flat behind the cell, or a flat field) gives 0.
inline float ratio_factor(SlopeFunction fn, float fwd, float bwd, float spacing) {
  if (bwd == 0.0f) return 0.0f;
  return fn(fwd / bwd * spacing);
}

// Ratio limiter along the grid axes, on regular and joint cells.
void limitslope_one(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix,
                    Array1<float>& dphiy) {
  const auto& g = grid_def;
  const auto& dxr = der_def.dxratio;
  const auto& dyr = der_def.dyratio;
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsreg; ++m) {
    const int i = g.idreg(m);
    const float p = phi(i);
    const float pn = phi(g.cell2cell(i, 1)), pe = phi(g.cell2cell(i, 2));
    const float ps = phi(g.cell2cell(i, 3)), pw = phi(g.cell2cell(i, 4));
    dphix(i) *= ratio_factor(fn, pe - p, p - pw, ratio_of(dxr, i));
    dphiy(i) *= ratio_factor(fn, pn - p, p - ps, ratio_of(dyr, i));
  }
  // Joint cells: on each side the neighbour value that deviates most from the cell's (the
  // cell's own value on a side without a face).
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    const float p = phi(i);
    float w[5] = {p, p, p, p, p};
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int d = g.idirface(i, k);
      if (d < 1 || d > 4) continue;
      const float pnb = phi(g.cell2cell(i, k));
      if (std::fabs(pnb - p) > std::fabs(w[d] - p)) w[d] = pnb;
    }
    dphix(i) *= ratio_factor(fn, w[kEast] - p, p - w[kWest], ratio_of(dxr, i));
    dphiy(i) *= ratio_factor(fn, w[kNorth] - p, p - w[kSouth], ratio_of(dyr, i));
  }
}

// Max-min (Barth-Jespersen type) factor of one set of faces. For each face the increment
// d = grad phi . r is compared with the room to the extremes M, m of the cell and its
// neighbours:  d > 1e-6: fn((M - phi_i)/d);  d < -1e-6: fn((m - phi_i)/d);  the factor is
// the smallest of these and 1.
template <class FaceOf, class Inc>
inline float bj_factor(SlopeFunction fn, const Array1<float>& phi, int i, int nfaces,
                       FaceOf face_of, Inc increment) {
  const auto& g = grid_def;
  const float p = phi(i);
  float hi = p, lo = p;
  for (int j = 1; j <= nfaces; ++j) {
    const float v = phi(g.cell2cell(i, face_of(j)));
    hi = std::max(hi, v);
    lo = std::min(lo, v);
  }
  float a = 1.0f;
  for (int j = 1; j <= nfaces; ++j) {
    const float d = increment(face_of(j));
    if (d > kIncTiny)
      a = std::min(a, fn((hi - p) / d));
    else if (d < -kIncTiny)
      a = std::min(a, fn((lo - p) / d));
  }
  return a;
}

// Limited-central-difference factor: the increment to each face is compared with the
// difference D to the neighbour across it, Dp = max(D, 0), Dm = min(D, 0):
//   by_difference:  d > Dp: fn(Dp/d);  d < Dm: fn(Dm/d)
//   otherwise:      d > 1e-6: fn(Dp/d);  d < -1e-6: fn(Dm/d)
template <class FaceOf, class Inc>
inline float lcd_factor(SlopeFunction fn, const Array1<float>& phi, int i, int nfaces,
                        FaceOf face_of, bool by_difference, Inc increment) {
  const auto& g = grid_def;
  const float p = phi(i);
  float a = 1.0f;
  for (int j = 1; j <= nfaces; ++j) {
    const int k = face_of(j);
    const float D = phi(g.cell2cell(i, k)) - p;
    const float dp = std::max(D, 0.0f), dm = std::min(D, 0.0f);
    const float d = increment(k);
    const float up = by_difference ? dp : kIncTiny;
    const float down = by_difference ? dm : -kIncTiny;
    if (d > up)
      a = std::min(a, fn(dp / d));
    else if (d < down)
      a = std::min(a, fn(dm / d));
  }
  return a;
}

enum class Kind { bj, lcd };

// Max-min and limited-central-difference limiting in three passes: regular cells per axis
// over the faces they own; joint cells and polygon cells over all faces with one factor for
// both derivatives.
void face_limiter(Kind kind, SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix,
                  Array1<float>& dphiy, bool joint_by_difference) {
  const auto& g = grid_def;
  const auto factor = [&](int i, int nfaces, auto face_of, bool by_difference, auto inc) {
    return kind == Kind::bj ? bj_factor(fn, phi, i, nfaces, face_of, inc)
                            : lcd_factor(fn, phi, i, nfaces, face_of, by_difference, inc);
  };

#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsreg; ++m) {
    const int i = g.idreg(m);
    const float gx = dphix(i), gy = dphiy(i);
    const float ax = factor(
        i, g.nxface(i), [&](int j) { return g.kxface(i, j); }, true,
        [&](int k) { return gx * g.rx(i, k); });
    const float ay = factor(
        i, g.nyface(i), [&](int j) { return g.kyface(i, j); }, true,
        [&](int k) { return gy * g.ry(i, k); });
    dphix(i) = ax * gx;
    dphiy(i) = ay * gy;
  }

  const auto whole_cell = [&](int i, bool by_difference) {
    const float gx = dphix(i), gy = dphiy(i);
    const float a = factor(
        i, g.ncface(i), [](int k) { return k; }, by_difference,
        [&](int k) { return gx * g.rx(i, k) + gy * g.ry(i, k); });
    dphix(i) = a * gx;
    dphiy(i) = a * gy;
  };
#pragma omp parallel for schedule(static)
  for (int m = 1; m <= g.ncellsjnt; ++m) whole_cell(g.idjnt(m), joint_by_difference);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncellspoly; ++i) whole_cell(i, true);
}

}  // namespace

void LIMITSLOPE(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix,
                Array1<float>& dphiy) {
  limitslope_one(fn, phi, dphix, dphiy);
}

void BJLIM(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix, Array1<float>& dphiy) {
  face_limiter(Kind::bj, fn, phi, dphix, dphiy, false);
}

// On joint cells the scalar form tests the increment against the fixed threshold +-1e-6.
void LCDLIM(SlopeFunction fn, const Array1<float>& phi, Array1<float>& dphix,
            Array1<float>& dphiy) {
  face_limiter(Kind::lcd, fn, phi, dphix, dphiy, false);
}

void SLOPELIM(const Array1<float>& phi, int ilim, Array1<float>& dphix, Array1<float>& dphiy) {
  if (ilim < 1 || ilim > 8) return;
  const SlopeFunction fn = kLimiterFunction[ilim];
  if (ilim <= 4)
    LIMITSLOPE(fn, phi, dphix, dphiy);
  else if (ilim <= 6)
    BJLIM(fn, phi, dphix, dphiy);
  else
    LCDLIM(fn, phi, dphix, dphiy);
}

// Two-field forms: each component is limited by itself with its own values and derivatives.
void LIMITSLOPEVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v,
                   Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  limitslope_one(fn, u, dux, duy);
  limitslope_one(fn, v, dvx, dvy);
}

void BJLIMVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
              Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  face_limiter(Kind::bj, fn, u, dux, duy, false);
  face_limiter(Kind::bj, fn, v, dvx, dvy, false);
}

// Unlike LCDLIM, joint cells are tested against the neighbour differences.
void LCDLIMVEC(SlopeFunction fn, const Array1<float>& u, const Array1<float>& v, Array1<float>& dux,
               Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  face_limiter(Kind::lcd, fn, u, dux, duy, true);
  face_limiter(Kind::lcd, fn, v, dvx, dvy, true);
}

// Codes 7 and 8 leave vector gradients unlimited.
void SLOPELIMVEC(const Array1<float>& u, const Array1<float>& v, int ilim, Array1<float>& dux,
                 Array1<float>& duy, Array1<float>& dvx, Array1<float>& dvy) {
  if (ilim < 1 || ilim > 6) return;
  const SlopeFunction fn = kLimiterFunction[ilim];
  if (ilim <= 4)
    LIMITSLOPEVEC(fn, u, v, dux, duy, dvx, dvy);
  else
    BJLIMVEC(fn, u, v, dux, duy, dvx, dvy);
}

}  // namespace zor
