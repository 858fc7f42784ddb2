// Derivative stencils: the per-cell (cell, coefficient) lists that the gradient operators sum.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// Smallest determinant of I - C (C the own reconstruction terms of a polygon cell) for which
// the own terms are solved with the new gradient; on ordinary cells it lies near 1.
constexpr float kMinOwnDet = 0.25f;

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
  const bool all_regular = g.ncellsreg == g.ncells && !g.is_mesh();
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

// Offsets along the face from the centres of cell i and of its neighbour n to the centre of
// their common face k on a telescoping grid. The face is the overlap of the two cells' sides,
// so its centre is the middle of that overlap (of the y spans across an east or west face, of
// the x spans across a north or south face). Between a coarse cell and a half-size neighbour
// the face centre is level with the small cell's centre: the coarse side is offset by a
// quarter of its size, the small side not at all.
struct FaceOffsets {
  float own, nb;
};
FaceOffsets face_centre_offsets(int i, int k) {
  const auto& g = grid_def;
  const int n = g.cell2cell(i, k);
  const int dir = g.idirface(i, k);
  const bool along_y = dir == kEast || dir == kWest;
  const Array1<float>& c = along_y ? g.y : g.x;
  const Array1<float>& size = along_y ? g.dy : g.dx;
  const float lo = std::max(c(i) - 0.5f * size(i), c(n) - 0.5f * size(n));
  const float hi = std::min(c(i) + 0.5f * size(i), c(n) + 0.5f * size(n));
  const float centre = 0.5f * (lo + hi);
  return {centre - c(i), centre - c(n)};
}

// Joint cells of a telescoping grid: the line between the centres of a coarse cell and a
// half-size neighbour meets their face away from its centre. Every face of the cell takes
// part, whichever of the two cells owns it. An east or west face has dsy = 0 and offsets
// along y only, so it adds dsx oy terms (the y-derivatives into dphi/dx); a north or south
// face likewise dsy ox terms (the x-derivatives into dphi/dy). Between aligned cells of one
// size both offsets vanish and the terms drop out.
void recon_joint_cells() {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  auto& d = der_lib;
  std::vector<float> cx(static_cast<std::size_t>(g.nmaxfaces) + 1);
  std::vector<float> cy(static_cast<std::size_t>(g.nmaxfaces) + 1);
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    std::fill(cx.begin(), cx.end(), 0.0f);
    std::fill(cy.begin(), cy.end(), 0.0f);
    const float A = g.areap(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const float f = fintp(i, k);
      const auto [o_i, o_n] = face_centre_offsets(i, k);
      const int dir = g.idirface(i, k);
      auto& c = (dir == kEast || dir == kWest) ? cx : cy;
      const float ds = (dir == kEast || dir == kWest) ? g.dsx(i, k) : g.dsy(i, k);
      c[0] += (1.0f - f) * ds * o_i / A;
      if (n <= g.ncells) c[static_cast<std::size_t>(k)] = f * ds * o_n / A;
    }
    STENCIL_ADD_COEF(i, cx.data(), cy.data(), d.nrecx, d.nrecy, d.irecx, d.irecy, d.crecxy,
                     d.crecyx);
  }
}

// The cell's own reconstruction terms C = (cxx cxy; cyx cyy) are taken with the new gradient
// instead of the lagged one: g = G phi + C g + (neighbour terms) gives
//   g = (I - C)^-1 (G phi + neighbour terms),
// which has the same fixed point as the lagged form and converges on skewed meshes where the
// lagged own terms make the iteration grow (triangles with nodes moved by a quarter of the
// spacing). On a cell so distorted that I - C is nearly singular the own terms stay lagged
// (they are kept in the stencil and the matrix is the identity).
void own_terms_implicit(int i, float& cxx, float& cxy, float& cyx, float& cyy) {
  auto& d = der_lib;
  const float a = 1.0f - cxx, b = -cxy, c = -cyx, e = 1.0f - cyy;
  const float det = a * e - b * c;
  if (!(det > kMinOwnDet)) {
    d.recixx(i) = d.reciyy(i) = 1.0f;
    d.recixy(i) = d.reciyx(i) = 0.0f;
    return;
  }
  d.recixx(i) = e / det;
  d.recixy(i) = -b / det;
  d.reciyx(i) = -c / det;
  d.reciyy(i) = a / det;
  cxx = cxy = cyx = cyy = 0.0f;
}

// Polygon cells (every cell of a mesh): the offset of each side is rp, the vector from the
// centre to the point on the normal through the face midpoint at the centre's distance |r|
// from the face; the face weight f interpolates between the two such points to the midpoint.
// All four products are kept (crecxx, crecxy for dphi/dx; crecyx, crecyy for dphi/dy).
void recon_polygon_cells() {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  auto& d = der_lib;
  const std::size_t w = static_cast<std::size_t>(g.nmaxfaces) + 1;
  std::vector<float> xx(w), xy(w), yx(w), yy(w);
  for (int i = 1; i <= g.ncellspoly; ++i) {
    for (auto* v : {&xx, &xy, &yx, &yy}) std::fill(v->begin(), v->end(), 0.0f);
    const float A = g.areap(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      const float f = fintp(i, k);
      const float sx = g.dsx(i, k) / A, sy = g.dsy(i, k) / A;
      xx[0] += (1.0f - f) * sx * g.rpx(i, k);
      xy[0] += (1.0f - f) * sx * g.rpy(i, k);
      yx[0] += (1.0f - f) * sy * g.rpx(i, k);
      yy[0] += (1.0f - f) * sy * g.rpy(i, k);
      if (n > g.ncells) continue;  // boundary face: the ghost sits on the face normal
      const int kp = g.llec2llec(i, k);
      const std::size_t kk = static_cast<std::size_t>(k);
      xx[kk] += f * sx * g.rpx(n, kp);
      xy[kk] += f * sx * g.rpy(n, kp);
      yx[kk] += f * sy * g.rpx(n, kp);
      yy[kk] += f * sy * g.rpy(n, kp);
    }
    own_terms_implicit(i, xx[0], xy[0], yx[0], yy[0]);
    stencil_add_pair(i, xx.data(), xy.data(), d.nrecx, d.irecx, d.crecxx, d.crecxy);
    stencil_add_pair(i, yx.data(), yy.data(), d.nrecy, d.irecy, d.crecyx, d.crecyy);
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
      const float ddx = static_cast<float>(centre_x(n) - centre_x(i));
      const float ddy = static_cast<float>(centre_y(n) - centre_y(i));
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
      const float ddx = static_cast<float>(centre_x(n) - centre_x(i));
      const float ddy = static_cast<float>(centre_y(n) - centre_y(i));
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

// Reconstruction correction (method 2). The Green-Gauss face value is taken where the line
// between the two centres meets the face; the value at the face centre adds each side's
// gradient times its offset o from the centre to the face centre:
//   phi_f = (1 - f) (phi_i + grad phi_i . o_i) + f (phi_n + grad phi_n . o_n)
// Inserted in (1/A) sum_k phi_f (dsx, dsy)_k, the correction of dphi/dx(i) is
//   (1/A) sum_k dsx_k [(1 - f)(ox_i dphi/dx_i + oy_i dphi/dy_i)
//                      + f (ox_n dphi/dx_n + oy_n dphi/dy_n)]
// and that of dphi/dy(i) the same with dsy_k: weight (1 - f) on cell i and f on neighbour n,
// over A:  crecxx += dsx ox,  crecxy += dsx oy,  crecyx += dsy ox,  crecyy += dsy oy.
// For a linear field and its exact gradient every face value is then the face-centre value,
// and the Green-Gauss sum is exact. A ghost cell lies on the normal through the face centre,
// so across a boundary face only the cell's own term is needed.
void DERCOEF_CELL_RECON() {
  const auto& g = grid_def;
  auto& d = der_lib;
  if (g.ncellsjnt == 0 && !g.is_mesh()) {
    der_def.ideriv = 1;
    return;
  }
  const int w = g.nmaxfaces + 1;
  size_stencil(d.nrecx, d.irecx, d.crecxy, w);
  size_stencil(d.nrecy, d.irecy, d.crecyx, w);
  if (g.is_mesh()) {
    d.crecxx.resize(g.ncellstot, w, 0.0f);
    d.crecyy.resize(g.ncellstot, w, 0.0f);
    for (auto* a : {&d.recixx, &d.reciyy}) a->resize(g.ncellstot, 1.0f);
    for (auto* a : {&d.recixy, &d.reciyx}) a->resize(g.ncellstot, 0.0f);
  } else {
    for (auto* a : {&d.crecxx, &d.crecyy}) a->clear();
    for (auto* a : {&d.recixx, &d.recixy, &d.reciyx, &d.reciyy}) a->clear();
  }
  recon_joint_cells();
  recon_polygon_cells();
}

void DER_SCRATCH_INIT() {
  const auto& g = grid_def;
  auto& d = der_lib;
  for (auto* a : {&d.dphixold, &d.dphiyold, &d.duxold, &d.duyold, &d.dvxold, &d.dvyold,
                  &d.gradx_work, &d.grady_work, &d.room_up_work, &d.room_down_work})
    if (a->size() != g.ncellstot) a->resize(g.ncellstot, 0.0f);
  for (auto* a : {&d.dsu, &d.dsv})
    if (a->size(1) != g.ncellstot || a->size(2) != g.nmaxfaces)
      a->resize(g.ncellstot, g.nmaxfaces, 0.0f);
}

}  // namespace zor
