// Triangular mesh or parent grid -> target points (boundary cells): the weight sets that carry
// a parent simulation's or a tidal database's values to the model's boundary every step.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/geom_lib.h"
#include "grid/intp_coef_search.h"
#include "util/math_const.h"

namespace zor {

namespace {

// World coordinates of listed cells of the model's own grid:
//   x = x0 + X cos t - Y sin t,  y = y0 + X sin t + Y cos t
void listed_cells_to_world(int npts, const Array1<int>& cells, const Array1<float>& xc,
                           const Array1<float>& yc, float x0, float y0, float theta,
                           std::vector<float>& tx, std::vector<float>& ty) {
  const float s = std::sin(theta * kDegToRad), c = std::cos(theta * kDegToRad);
  tx.assign(static_cast<std::size_t>(npts) + 1, 0.0f);
  ty.assign(static_cast<std::size_t>(npts) + 1, 0.0f);
  for (int k = 1; k <= npts; ++k) {
    const float X = xc(cells(k)), Y = yc(cells(k));
    tx[k] = x0 + X * c - Y * s;
    ty[k] = y0 + X * s + Y * c;
  }
}

// Triangle mesh -> targets (tx(k), ty(k)), k = 1..npts. m is the row length (3, or 4 with the
// fourth weight 0); with `given_area` the element areas are computed once and handed to the
// containment test.
void mesh2pts(int ne, int np, const Array1<float>& xn, const Array1<float>& yn,
              const Array2<int>& elems, int npts, const std::vector<float>& tx,
              const std::vector<float>& ty, float dmax, int m, bool given_area, Array2<int>& intp,
              Array2<float>& intpcoef, IntpSearch search) {
  intp.resize_bounds(1, npts, 0, m, 0);
  intpcoef.resize_bounds(1, npts, 1, m, 0.0f);

  auto valid = [&](int e) {
    for (int c = 1; c <= 3; ++c)
      if (elems(e, c) < 1 || elems(e, c) > np) return false;
    return true;
  };
  auto corners = [&](int e, std::array<float, 3>& xt, std::array<float, 3>& yt) {
    for (int c = 0; c < 3; ++c) {
      xt[c] = xn(elems(e, c + 1));
      yt[c] = yn(elems(e, c + 1));
    }
  };
  std::vector<float> area;
  if (given_area) {
    area.assign(static_cast<std::size_t>(ne) + 1, 0.0f);
    for (int e = 1; e <= ne; ++e) {
      if (!valid(e)) continue;
      std::array<float, 3> xt, yt;
      corners(e, xt, yt);
      area[e] = TRIANGLE_AREA(xt, yt);
    }
  }

  // Keys: element e is e-1, node k is k-1.
  BoxIndex elem_idx;
  PointIndex node_idx;
  if (search == IntpSearch::indexed) {
    std::vector<IndexBox> boxes;
    std::vector<std::int64_t> keys;
    for (int e = 1; e <= ne; ++e) {
      if (!valid(e)) continue;
      std::array<float, 3> xt, yt;
      corners(e, xt, yt);
      boxes.push_back(padded_box(std::min({xt[0], xt[1], xt[2]}), std::max({xt[0], xt[1], xt[2]}),
                                 std::min({yt[0], yt[1], yt[2]}), std::max({yt[0], yt[1], yt[2]})));
      keys.push_back(e - 1);
    }
    elem_idx.build(boxes, keys);
    std::vector<double> xs(static_cast<std::size_t>(np)), ys(xs.size());
    std::vector<std::int64_t> nk(xs.size());
    for (int k = 1; k <= np; ++k) {
      xs[k - 1] = xn(k);
      ys[k - 1] = yn(k);
      nk[k - 1] = k - 1;
    }
    node_idx.build(xs, ys, nk);
  }

  for (int j = 1; j <= npts; ++j) {
    const float px = tx[j], py = ty[j];
    // Containing element, corners in table order.
    const auto hit = search_first(search, elem_idx, ne, px, py, [&](std::int64_t key) {
      const int e = static_cast<int>(key) + 1;
      if (!valid(e)) return false;
      std::array<float, 3> xt, yt;
      corners(e, xt, yt);
      return given_area ? INSIDE_TRIANGLE(px, py, xt, yt, area[e])
                        : INSIDE_TRIANGLE(px, py, xt, yt);
    });
    if (hit >= 0) {
      const int e = static_cast<int>(hit) + 1;
      std::array<float, 3> xt, yt, w;
      corners(e, xt, yt);
      INTP_TRI_COEF(px, py, xt, yt, w, fmt::format("element {}", e));
      intp(j, 0) = 3;
      for (int c = 1; c <= 3; ++c) {
        intp(j, c) = elems(e, c);
        intpcoef(j, c) = w[c - 1];
      }
      continue;
    }
    // Nearest node, tapered; a mesh without nodes leaves the target without a source (n = 0).
    const auto nn = search_nearest(search, node_idx, np, px, py, 1e20f, [&](std::int64_t key) {
      const int k = static_cast<int>(key) + 1;
      return intp_distance(px, py, xn(k), yn(k));
    });
    if (nn >= 0) {
      const int k = static_cast<int>(nn) + 1;
      intp(j, 0) = 1;
      intp(j, 1) = k;
      intpcoef(j, 1) = intp_taper(intp_distance(px, py, xn(k), yn(k)), dmax);
    }
  }
}

// Parent grid -> targets given in world coordinates.
void mesh2bnd(const ParentGrid& g, int npts, const std::vector<float>& wx,
              const std::vector<float>& wy, float dmax, Array2<int>& intp, Array2<float>& intpcoef,
              IntpSearch search) {
  const auto& xc = *g.xc;
  const auto& yc = *g.yc;
  const auto& dx = *g.dx;
  const auto& dy = *g.dy;
  const auto& cell2cell = *g.cell2cell;
  const auto& idirface = *g.idirface;
  const auto& ncface = *g.ncface;
  const int ncells = g.ncells;

  // Targets into the parent frame:
  //   x' = (x - x0) c + (y - y0) s,  y' = -(x - x0) s + (y - y0) c
  const float s = std::sin(g.theta * kDegToRad), c = std::cos(g.theta * kDegToRad);
  std::vector<float> tx(static_cast<std::size_t>(npts) + 1), ty(tx.size());
  for (int k = 1; k <= npts; ++k) {
    tx[k] = (wx[k] - g.x0) * c + (wy[k] - g.y0) * s;
    ty[k] = -(wx[k] - g.x0) * s + (wy[k] - g.y0) * c;
  }

  // Corner cells: exactly one north and one east face, an east neighbour E with exactly one
  // north face and a cell NE across E's face 1; the block is (i, E, NE, N), its centres a
  // rectangle.
  auto count_dir = [&](int i, int dir) {
    int n = 0;
    for (int k = 1; k <= ncface(i); ++k)
      if (idirface(i, k) == dir) ++n;
    return n;
  };
  std::vector<char> corner(static_cast<std::size_t>(std::max(ncells, 0)) + 1, 0);
  for (int i = 1; i <= ncells; ++i) {
    if (count_dir(i, 1) != 1 || count_dir(i, 2) != 1) continue;
    const int e = cell2cell(i, 2);
    if (e == 0 || count_dir(e, 1) != 1 || cell2cell(e, 1) < 1) continue;
    if (cell2cell(i, 1) < 1) continue;  // no north cell: the block has no fourth corner
    if (!block_is_rectangle(xc, yc, dx, dy, i, e, cell2cell(e, 1), cell2cell(i, 1))) continue;
    corner[i] = 1;
  }

  intp.resize_bounds(1, npts, 0, 4, 0);
  intpcoef.resize_bounds(1, npts, 1, 4, 0.0f);

  // Keys: cell i is i-1.
  BoxIndex match_idx, block_idx, box_idx;
  PointIndex cell_idx;
  if (search == IntpSearch::indexed) {
    std::vector<IndexBox> mb, bb, xb;
    std::vector<std::int64_t> mk, bk, xk;
    std::vector<double> cx, cy;
    std::vector<std::int64_t> ck;
    for (int i = 1; i <= ncells; ++i) {
      mb.push_back(padded_box(xc(i) - 0.001, xc(i) + 0.001, yc(i) - 0.001, yc(i) + 0.001));
      mk.push_back(i - 1);
      if (corner[i]) {
        const int e = cell2cell(i, 2), n = cell2cell(i, 1);
        bb.push_back(padded_box(std::min(xc(i), xc(e)), std::max(xc(i), xc(e)),
                                std::min(yc(i), yc(n)), std::max(yc(i), yc(n))));
        bk.push_back(i - 1);
      }
      const double hx = (static_cast<double>(dx(i)) + 1e-5) / 2.0;
      const double hy = (static_cast<double>(dy(i)) + 1e-5) / 2.0;
      if (hx >= 0.0 && hy >= 0.0) {
        xb.push_back(padded_box(xc(i) - hx, xc(i) + hx, yc(i) - hy, yc(i) + hy));
        xk.push_back(i - 1);
      }
      cx.push_back(xc(i));
      cy.push_back(yc(i));
      ck.push_back(i - 1);
    }
    match_idx.build(mb, mk);
    block_idx.build(bb, bk);
    box_idx.build(xb, xk);
    cell_idx.build(cx, cy, ck);
  }

  for (int j = 1; j <= npts; ++j) {
    const float x = tx[j], y = ty[j];

    const auto m = search_first(search, match_idx, ncells, x, y, [&](std::int64_t key) {
      const int i = static_cast<int>(key) + 1;
      return intp_distance(x, y, xc(i), yc(i)) < 0.001f;
    });
    if (m >= 0) {
      intp(j, 0) = 1;
      intp(j, 1) = static_cast<int>(m) + 1;
      intpcoef(j, 1) = 1.0f;
      continue;
    }

    // Bilinear block: f = (1-fx)(1-fy) f_i + fx(1-fy) f_E + fx fy f_NE + (1-fx) fy f_N.
    const auto b = search_first(search, block_idx, ncells, x, y, [&](std::int64_t key) {
      const int i = static_cast<int>(key) + 1;
      if (!corner[i]) return false;
      const int e = cell2cell(i, 2), n = cell2cell(i, 1);
      return xc(i) <= x + 1e-15f && yc(i) <= y + 1e-15f && x - 1e-15f <= xc(e) &&
             y - 1e-15f <= yc(n);
    });
    if (b >= 0) {
      const int i = static_cast<int>(b) + 1;
      const int e = cell2cell(i, 2), ne = cell2cell(e, 1), n = cell2cell(i, 1);
      const float fx = (x - xc(i)) / (xc(e) - xc(i));
      const float fy = (y - yc(i)) / (yc(n) - yc(i));
      intp(j, 0) = 4;
      intp(j, 1) = i;
      intp(j, 2) = e;
      intp(j, 3) = ne;
      intp(j, 4) = n;
      const auto w = bilinear_weights(fx, fy);
      for (int q = 1; q <= 4; ++q) intpcoef(j, q) = w[q - 1];
      continue;
    }

    // Triangle fan of the first cell whose rectangle holds the target (only that cell).
    const auto h = search_first(search, box_idx, ncells, x, y, [&](std::int64_t key) {
      const int i = static_cast<int>(key) + 1;
      return 2.0f * std::fabs(xc(i) - x) <= dx(i) + 1e-5f &&
             2.0f * std::fabs(yc(i) - y) <= dy(i) + 1e-5f;
    });
    bool found = false;
    if (h >= 0) {
      const int i = static_cast<int>(h) + 1;
      for (int k = 1; k <= ncface(i) && !found; ++k) {
        int a, bb;
        if (!fan_triangle(i, k, ncells, ncface, cell2cell, a, bb)) continue;
        const std::array<float, 3> xt{xc(i), xc(a), xc(bb)}, yt{yc(i), yc(a), yc(bb)};
        if (!INSIDE_TRIANGLE(x, y, xt, yt)) continue;
        std::array<float, 3> w;
        INTP_TRI_COEF(x, y, xt, yt, w, cell_face_text(i, k));
        intp(j, 0) = 3;
        intp(j, 1) = i;
        intp(j, 2) = a;
        intp(j, 3) = bb;
        for (int q = 0; q < 3; ++q) intpcoef(j, q + 1) = w[q];
        found = true;
      }
    }
    if (found) continue;

    // Nearest cell, tapered; without cells the target has no source (n = 0).
    const auto nn = search_nearest(search, cell_idx, ncells, x, y, 1e20f, [&](std::int64_t key) {
      const int i = static_cast<int>(key) + 1;
      return intp_distance(x, y, xc(i), yc(i));
    });
    if (nn >= 0) {
      const int i = static_cast<int>(nn) + 1;
      intp(j, 0) = 1;
      intp(j, 1) = i;
      intpcoef(j, 1) = intp_taper(intp_distance(x, y, xc(i), yc(i)), dmax);
    }
  }
}

}  // namespace

void INTP_COEF_MESH2PTS_EXTRAP(int ne, int np, const Array1<float>& xn, const Array1<float>& yn,
                               const Array2<int>& elems, int npts, const Array1<float>& xp,
                               const Array1<float>& yp, float dmax, Array2<int>& intp,
                               Array2<float>& intpcoef, IntpSearch search) {
  std::vector<float> tx(static_cast<std::size_t>(npts) + 1), ty(tx.size());
  for (int k = 1; k <= npts; ++k) {
    tx[k] = xp(k);
    ty[k] = yp(k);
  }
  mesh2pts(ne, np, xn, yn, elems, npts, tx, ty, dmax, 3, false, intp, intpcoef, search);
}

void INTP_COEF_TRI2CELLS(int ne, int np, const Array1<float>& xn, const Array1<float>& yn,
                         const Array2<int>& elems, int npts, const Array1<int>& cells,
                         const Array1<float>& xc, const Array1<float>& yc, float x0, float y0,
                         float theta, float dmax, Array2<int>& intp, Array2<float>& intpcoef,
                         IntpSearch search) {
  std::vector<float> tx, ty;
  listed_cells_to_world(npts, cells, xc, yc, x0, y0, theta, tx, ty);
  mesh2pts(ne, np, xn, yn, elems, npts, tx, ty, dmax, 4, true, intp, intpcoef, search);
}

void INTP_COEF_MESH2BND(const ParentGrid& parent, int npts, const Array1<float>& xp,
                        const Array1<float>& yp, float dmax, Array2<int>& intp,
                        Array2<float>& intpcoef, IntpSearch search) {
  std::vector<float> wx(static_cast<std::size_t>(npts) + 1), wy(wx.size());
  for (int k = 1; k <= npts; ++k) {
    wx[k] = xp(k);
    wy[k] = yp(k);
  }
  mesh2bnd(parent, npts, wx, wy, dmax, intp, intpcoef, search);
}

void INTP_COEF_MESH2CELLS(const ParentGrid& parent, int npts, const Array1<int>& cells,
                          const Array1<float>& xc, const Array1<float>& yc, float x0, float y0,
                          float theta, float dmax, Array2<int>& intp, Array2<float>& intpcoef,
                          IntpSearch search) {
  std::vector<float> wx, wy;
  listed_cells_to_world(npts, cells, xc, yc, x0, y0, theta, wx, wy);
  mesh2bnd(parent, npts, wx, wy, dmax, intp, intpcoef, search);
}

}  // namespace zor
