// Derivative stencils: the per-cell (cell, coefficient) lists that the gradient operators sum.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"

namespace zor {

namespace {

// A coefficient is negligible below this fraction of the cell's largest one. The threshold
// is relative so that stencils do not depend on the cell size (an absolute threshold in 1/m
// would empty the stencils of cells a few kilometres wide).
constexpr float kDropRatio = 1e-6f;

float max_abs(const float* c, int n) {
  float m = 0.0f;
  for (int k = 0; k <= n; ++k) m = std::max(m, std::fabs(c[k]));
  return m;
}

int kept_count(const float* c, int n) {
  const float thr = kDropRatio * max_abs(c, n);
  int count = 0;
  for (int k = 0; k <= n; ++k)
    if (std::fabs(c[k]) > thr) ++count;
  return count;
}

// Coefficients of all cells before they are packed: (1..ncells, 0..nmaxfaces), index 0 the
// cell itself, index k the neighbour across face k.
struct CoefBuffer {
  Array2<float> cx, cy;
  void size(int ncells, int nmaxfaces) {
    cx.resize_bounds(1, ncells, 0, nmaxfaces, 0.0f);
    cy.resize_bounds(1, ncells, 0, nmaxfaces, 0.0f);
  }
};

// The faces of a cell close, so its raw coefficients sum to zero; stop when they do not
// (relative limit 1e-5) or are not finite, with the cell and its coefficients on the console.
void check_closure(int i, const float* cx, const float* cy, int nf) {
  float sx = 0.0f, sy = 0.0f;
  for (int k = 0; k <= nf; ++k) {
    sx += cx[k];
    sy += cy[k];
  }
  const float mx = max_abs(cx, nf), my = max_abs(cy, nf);
  const bool bad_x = !std::isfinite(sx) || (mx > 0.0f && std::fabs(sx) > 1e-5f * mx);
  const bool bad_y = !std::isfinite(sy) || (my > 0.0f && std::fabs(sy) > 1e-5f * my);
  if (!bad_x && !bad_y) return;
  std::string coefs;
  for (int k = 0; k <= nf; ++k) coefs += fmt::format(" {}", cx[k]);
  for (int k = 0; k <= nf; ++k) coefs += fmt::format(" {}", cy[k]);
  fatal_stop({"ERROR: Problem calculating gradient coefficients",
              fmt::format(" {} {} {}", i, sx, sy), coefs},
             ToDiag::no);
}

// Sizes one stencil (entry counts, entry cells, coefficients of width w) for every cell,
// zeroed.
void size_stencil(Array1<int>& count, Array2<int>& cells, Array2<float>& coef, int w) {
  const int nt = grid_def.ncellstot;
  count.resize(nt, 0);
  cells.resize(nt, w, 0);
  coef.resize(nt, w, 0.0f);
}

// Allocates the primary stencils with room for every kept entry: nstencx + 1 (x) and
// nstency + 1 (y) on grids of regular cells only, nmaxfaces + 1 otherwise, widened should a
// cell keep more.
void alloc_primary(const CoefBuffer& buf) {
  const auto& g = grid_def;
  auto& d = der_lib;
  const bool all_regular = g.ncellsreg == g.ncells && g.ncellspoly == 0;
  int wx = all_regular ? g.nstencx + 1 : g.nmaxfaces + 1;
  int wy = all_regular ? g.nstency + 1 : g.nmaxfaces + 1;
  for (int i = 1; i <= g.ncells; ++i) {
    wx = std::max(wx, kept_count(&buf.cx(i, 0), g.ncface(i)));
    wy = std::max(wy, kept_count(&buf.cy(i, 0), g.ncface(i)));
  }
  size_stencil(d.nderx, d.iderx, d.cderx, wx);
  size_stencil(d.ndery, d.idery, d.cdery, wy);
}

// Packs the buffered coefficients into the primary stencils and removes each stencil's mean,
// so that it sums to zero also after dropped entries.
void pack_primary(const CoefBuffer& buf) {
  const auto& g = grid_def;
  auto& d = der_lib;
  alloc_primary(buf);
  for (int i = 1; i <= g.ncells; ++i) {
    STENCIL_ADD_COEF(i, &buf.cx(i, 0), &buf.cy(i, 0), d.nderx, d.ndery, d.iderx, d.idery, d.cderx,
                     d.cdery);
    const auto remove_mean = [i](int n, Array2<float>& c) {
      if (n == 0) return;
      float s = 0.0f;
      for (int j = 1; j <= n; ++j) s += c(i, j);
      const float mean = s / n;
      for (int j = 1; j <= n; ++j) c(i, j) -= mean;
    };
    remove_mean(d.nderx(i), d.cderx);
    remove_mean(d.ndery(i), d.cdery);
  }
}

// Appends entries whose two coefficients (one list for two derivative arrays) are not both
// negligible.
void stencil_add_pair(int i, const float* ca, const float* cb, Array1<int>& nst, Array2<int>& idx,
                      Array2<float>& cfa, Array2<float>& cfb) {
  const auto& g = grid_def;
  const int nf = g.ncface(i);
  const float thr = kDropRatio * std::max(max_abs(ca, nf), max_abs(cb, nf));
  for (int k = 0; k <= nf; ++k) {
    if (std::fabs(ca[k]) <= thr && std::fabs(cb[k]) <= thr) continue;
    const int j = ++nst(i);
    idx(i, j) = k == 0 ? i : g.cell2cell(i, k);
    cfa(i, j) = ca[k];
    cfb(i, j) = cb[k];
  }
}

}  // namespace

void STENCIL_ADD_COEF(int i, const float* cx, const float* cy, Array1<int>& nstx, Array1<int>& nsty,
                      Array2<int>& idx, Array2<int>& idy, Array2<float>& cfx, Array2<float>& cfy) {
  const auto& g = grid_def;
  const int nf = g.ncface(i);
  const float thrx = kDropRatio * max_abs(cx, nf);
  const float thry = kDropRatio * max_abs(cy, nf);
  for (int k = 0; k <= nf; ++k) {
    const int cell = k == 0 ? i : g.cell2cell(i, k);
    if (std::fabs(cx[k]) > thrx) {
      const int j = ++nstx(i);
      idx(i, j) = cell;
      cfx(i, j) = cx[k];
    }
    if (std::fabs(cy[k]) > thry) {
      const int j = ++nsty(i);
      idy(i, j) = cell;
      cfy(i, j) = cy[k];
    }
  }
}

// Cell-based Green-Gauss with linearly interpolated face values:
//   grad phi(i) = (1/A) sum_k [(1 - f_k) phi_i + f_k phi_{n_k}] (dsx, dsy)(i,k)
// so the cell's own coefficient is sum_k (1 - f_k) ds_k / A and neighbour k's is f_k ds_k / A.
void DERCOEF_GREEN_GAUSS() {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  CoefBuffer buf;
  buf.size(g.ncells, g.nmaxfaces);
  for (int i = 1; i <= g.ncells; ++i) {
    float* cx = &buf.cx(i, 0);
    float* cy = &buf.cy(i, 0);
    const float A = g.areap(i);
    if (!(A > 0.0f))
      fatal_stop({"ERROR: Problem calculating gradient coefficients",
                  fmt::format(" Cell {} has area {}", i, A)},
                 ToDiag::no);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float f = fintp(i, k);
      cx[0] += g.dsx(i, k) * (1.0f - f) / A;
      cy[0] += g.dsy(i, k) * (1.0f - f) / A;
      cx[k] = g.dsx(i, k) * f / A;
      cy[k] = g.dsy(i, k) * f / A;
    }
    check_closure(i, cx, cy, g.ncface(i));
  }
  pack_primary(buf);
}

// Weighted least squares over the face neighbours: minimise
//   sum_k W_k (phi_k - phi_i - gx dx_k - gy dy_k)^2,   W_k = 1/d_k^4,
// written with w_k = 1/d_k^2, a_k = w_k dx_k, b_k = w_k dy_k, Sxx = sum a^2, Syy = sum b^2,
// Sxy = sum a b, D = Sxx Syy - Sxy^2:
//   cx(k) = (Syy a_k - Sxy b_k) w_k / D,   cy(k) = (Sxx b_k - Sxy a_k) w_k / D,
//   cx(0) = -sum cx(k),                    cy(0) = -sum cy(k).
void DERCOEF_LEAST_SQUARES() {
  const auto& g = grid_def;
  CoefBuffer buf;
  buf.size(g.ncells, g.nmaxfaces);
  for (int i = 1; i <= g.ncells; ++i) {
    float* cx = &buf.cx(i, 0);
    float* cy = &buf.cy(i, 0);
    const int nf = g.ncface(i);
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    for (int k = 1; k <= nf; ++k) {
      const int n = g.cell2cell(i, k);
      const float ddx = g.x(n) - g.x(i), ddy = g.y(n) - g.y(i);
      const float d2 = ddx * ddx + ddy * ddy;
      if (!(d2 > 0.0f))
        fatal_stop({"ERROR: Problem calculating gradient coefficients",
                    fmt::format(" Cells {} and {} have the same centre", i, n)},
                   ToDiag::no);
      const float w = 1.0f / d2, a = w * ddx, b = w * ddy;
      sxx += a * a;
      syy += b * b;
      sxy += a * b;
    }
    const float det = sxx * syy - sxy * sxy;
    if (nf > 0 && !(std::fabs(det) > 1e-6f * sxx * syy))
      fatal_stop({"ERROR: Problem calculating gradient coefficients",
                  fmt::format(" Cell {}: the neighbour centres lie on one line", i)},
                 ToDiag::no);
    for (int k = 1; k <= nf; ++k) {
      const int n = g.cell2cell(i, k);
      const float ddx = g.x(n) - g.x(i), ddy = g.y(n) - g.y(i);
      const float w = 1.0f / (ddx * ddx + ddy * ddy), a = w * ddx, b = w * ddy;
      cx[k] = (syy * a - sxy * b) * w / det;
      cy[k] = (sxx * b - sxy * a) * w / det;
      cx[0] -= cx[k];
      cy[0] -= cy[k];
    }
    check_closure(i, cx, cy, nf);
  }
  pack_primary(buf);
}

// Reconstruction correction (method 2). The Green-Gauss face value is taken at the point of
// the centre line; the face value at the face point adds each side's gradient along the face:
//   phi_f = (1 - f) (phi_i + grad phi_i . rp_i) + f (phi_n + grad phi_n . rp_n)
// Inserted in (1/A) sum_k phi_f (dsx, dsy)_k, the correction of dphi/dx(i) is
//   (1/A) sum_k dsx_k [(1 - f)(rpx_i dphi/dx_i + rpy_i dphi/dy_i)
//                      + f (rpx_n dphi/dx_n + rpy_n dphi/dy_n)]
// and that of dphi/dy(i) the same with dsy_k. Hence per face, weight (1 - f) on cell i and f
// on neighbour n, over A:
//   crecxx += dsx rpx,  crecxy += dsx rpy,  crecyx += dsy rpx,  crecyy += dsy rpy.
// Joint cells of a telescoping grid keep only the cross terms, on their owned faces towards
// a computational neighbour of another size: dsx rpy on east and west faces, dsy rpx on
// north and south faces (rpx = 0 there on east and west faces and rpy = 0 on north and
// south faces). Polygon cells take all four, on faces towards computational neighbours.
void DERCOEF_CELL_RECON() {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  auto& d = der_lib;
  if (g.ncellsjnt == 0 && g.ncellspoly == 0) {
    der_def.ideriv = 1;
    return;
  }
  const int w = g.nmaxfaces + 1;
  size_stencil(d.nrecx, d.irecx, d.crecxy, w);
  size_stencil(d.nrecy, d.irecy, d.crecyx, w);
  if (g.ncellspoly > 0) {
    d.crecxx.resize(g.ncellstot, w, 0.0f);
    d.crecyy.resize(g.ncellstot, w, 0.0f);
  } else {
    d.crecxx.clear();
    d.crecyy.clear();
  }

  // Cross terms of one axis of a joint cell, over its owned faces of that axis towards a
  // computational neighbour of another size (h the cell size along the face):
  //   c(0) += (1 - f) ds(i,k) rp(i,k) / A,   c(k) = f ds(i,k) rp(n,k') / A
  const auto cross_terms = [&](int i, int nf, const Array2<int>& kf, const Array1<float>& h,
                               const Array2<float>& ds, const Array2<float>& rp,
                               std::vector<float>& c) {
    const float A = g.areap(i);
    for (int j = 1; j <= nf; ++j) {
      const int k = kf(i, j);
      const int n = g.cell2cell(i, k);
      if (n > g.ncells || std::fabs(h(i) / h(n) - 1.0f) < 0.1f) continue;
      const float f = fintp(i, k);
      c[0] += (1.0f - f) * ds(i, k) * rp(i, k) / A;
      c[k] = f * ds(i, k) * rp(n, g.llec2llec(i, k)) / A;
    }
  };
  std::vector<float> cx(g.nmaxfaces + 1), cy(g.nmaxfaces + 1);
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    std::fill(cx.begin(), cx.end(), 0.0f);
    std::fill(cy.begin(), cy.end(), 0.0f);
    cross_terms(i, g.nxface(i), g.kxface, g.dy, g.dsx, g.rpy, cx);
    cross_terms(i, g.nyface(i), g.kyface, g.dx, g.dsy, g.rpx, cy);
    STENCIL_ADD_COEF(i, cx.data(), cy.data(), d.nrecx, d.nrecy, d.irecx, d.irecy, d.crecxy,
                     d.crecyx);
  }

  std::vector<float> xx(g.nmaxfaces + 1), xy(g.nmaxfaces + 1), yx(g.nmaxfaces + 1),
      yy(g.nmaxfaces + 1);
  for (int i = 1; i <= g.ncellspoly; ++i) {
    for (auto* v : {&xx, &xy, &yx, &yy}) std::fill(v->begin(), v->end(), 0.0f);
    const float A = g.areap(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (n > g.ncells) continue;
      const float f = fintp(i, k);
      const int kp = g.llec2llec(i, k);
      const float sx = g.dsx(i, k) / A, sy = g.dsy(i, k) / A;
      xx[0] += (1.0f - f) * sx * g.rpx(i, k);
      xy[0] += (1.0f - f) * sx * g.rpy(i, k);
      yx[0] += (1.0f - f) * sy * g.rpx(i, k);
      yy[0] += (1.0f - f) * sy * g.rpy(i, k);
      xx[k] += f * sx * g.rpx(n, kp);
      xy[k] += f * sx * g.rpy(n, kp);
      yx[k] += f * sy * g.rpx(n, kp);
      yy[k] += f * sy * g.rpy(n, kp);
    }
    stencil_add_pair(i, xx.data(), xy.data(), d.nrecx, d.irecx, d.crecxx, d.crecxy);
    stencil_add_pair(i, yx.data(), yy.data(), d.nrecy, d.irecy, d.crecyx, d.crecyy);
  }
}

void DER_SCRATCH_INIT() {
  const auto& g = grid_def;
  auto& d = der_lib;
  for (auto* a : {&d.dphixold, &d.dphiyold, &d.duxold, &d.duyold, &d.dvxold, &d.dvyold,
                  &d.gradx_work, &d.grady_work})
    if (a->size() != g.ncellstot) a->resize(g.ncellstot, 0.0f);
  for (auto* a : {&d.dsu, &d.dsv})
    if (a->size(1) != g.ncellstot || a->size(2) != g.nmaxfaces)
      a->resize(g.ncellstot, g.nmaxfaces, 0.0f);
}

}  // namespace zor
