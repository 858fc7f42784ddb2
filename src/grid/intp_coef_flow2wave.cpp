// Flow grid -> wave grid interpolation weights. Every wave point takes the first method that
// succeeds: a flow cell centre at the point, interpolation inside the flow grid (bilinear
// block of centres, triangle of a cell and two face neighbours, polygon of the cells around a
// mesh node), else the nearest suitable cell with a cosine taper over the extrapolation
// distance.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "grid/geom_lib.h"
#include "grid/geom_text.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_search.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Global position of wave point (i, j).
void wave_point(const WaveGridAxes& w, float cw, float sw, int i, int j, float& X, float& Y) {
  X = w.x0w + w.xw(i) * cw - w.yw(j) * sw;
  Y = w.y0w + w.xw(i) * sw + w.yw(j) * cw;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regular grids. Wave points are taken into the grid's local frame,
//   xl =  dX cos g + dY sin g,  yl = -dX sin g + dY cos g,   (dX, dY) = (X, Y) - origin,
// and compared with the cell centres there. Bilinear block of corner cell c:
//   f = (1-fx)(1-fy) f_c + fx(1-fy) f_E + fx fy f_NE + (1-fx) fy f_NW,
//   fx = (xl - x_c)/(x_E - x_c), fy = (yl - y_c)/(y_NW - y_c), both clamped to 0..1.
void INTP_COEF_MESH2PTS(int ncells, int ncellstot, int nmaxfaces, float xorigin, float yorigin,
                        float gridangle, const Array1<float>& x, const Array1<float>& y,
                        const Array1<float>& dx, const Array1<float>& dy,
                        const Array2<int>& cell2cell, const Array2<int>& idirface,
                        const Array1<int>& ncface, const WaveGridAxes& wave, float extrapflow,
                        const std::vector<std::vector<int>>& bndcells, Array3<int>& intp,
                        Array3<float>& intpcoef, IntpSearch search) {
  (void)nmaxfaces;
  const int ni = wave.ni, nj = wave.nj;
  const float tw = wave.thetaw * kDegToRad, ga = gridangle * kDegToRad;
  const float cw = std::cos(tw), sw = std::sin(tw), cg = std::cos(ga), sg = std::sin(ga);

  Array2<float> xl(ni, nj), yl(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      float X, Y;
      wave_point(wave, cw, sw, i, j, X, Y);
      const float dX = X - xorigin, dY = Y - yorigin;
      xl(i, j) = dX * cg + dY * sg;
      yl(i, j) = -dX * sg + dY * cg;
    }

  // Corner cells of bilinear blocks: one north and one east face, an east neighbour E with
  // one north face and a cell across E's face 1; the block is c, E, NE = E's face-1 neighbour,
  // NW = c's face-1 neighbour, and their centres form a rectangle. All four are computational
  // cells: a ghost cell lies beyond the
  // edge of the grid, and behind a wall it holds no current and a level unrelated to the water,
  // so no wave point takes it as a donor.
  auto count_dir = [&](int c, int dir) {
    int n = 0;
    for (int k = 1; k <= ncface(c); ++k)
      if (idirface(c, k) == dir) ++n;
    return n;
  };
  auto computational = [&](int c) { return c >= 1 && c <= ncells; };
  // The one computational neighbour of c on the side an offset points to (direction `plus`
  // for an offset above 0, `minus` below), or 0: none, a ghost, or more than one face there.
  auto toward = [&](int c, float offset, int plus, int minus) {
    if (offset == 0.0f) return 0;
    const int dir = offset > 0.0f ? plus : minus;
    if (count_dir(c, dir) != 1) return 0;
    for (int k = 1; k <= ncface(c); ++k)
      if (idirface(c, k) == dir) return computational(cell2cell(c, k)) ? cell2cell(c, k) : 0;
    return 0;
  };
  std::vector<char> corner(static_cast<std::size_t>(ncellstot) + 1, 0);
  for (int c = 1; c <= ncells; ++c) {
    if (count_dir(c, 1) != 1 || count_dir(c, 2) != 1) continue;
    const int e = cell2cell(c, 2);
    if (!computational(e) || count_dir(e, 1) != 1 || !computational(cell2cell(e, 1))) continue;
    if (!computational(cell2cell(c, 1))) continue;  // no north cell: no fourth corner
    if (!block_is_rectangle(x, y, dx, dy, c, e, cell2cell(e, 1), cell2cell(c, 1))) continue;
    corner[c] = 1;
  }

  intp.resize_bounds(1, ni, 1, nj, 0, 4, 0);
  intpcoef.resize_bounds(1, ni, 1, nj, 1, 4, 0.0f);

  // Boundary-string cells in scan order (string by string); computational cells only.
  std::vector<int> bnd;
  for (const auto& s : bndcells)
    for (int c : s)
      if (computational(c)) bnd.push_back(c);

  // Keys: cell c is key c-1; boundary-string entry k is key k.
  BoxIndex match_idx, block_idx, box_idx;
  PointIndex bnd_idx;
  if (search == IntpSearch::indexed) {
    std::vector<IndexBox> mb, bb, xb;
    std::vector<std::int64_t> mk, bk, xk;
    for (int c = 1; c <= ncells; ++c) {
      mb.push_back(padded_box(x(c) - 0.001, x(c) + 0.001, y(c) - 0.001, y(c) + 0.001));
      mk.push_back(c - 1);
      if (corner[c]) {
        const int e = cell2cell(c, 2), nw = cell2cell(c, 1);
        if (x(c) <= x(e) && y(c) <= y(nw)) {  // otherwise the block holds no point
          bb.push_back(padded_box(x(c), x(e), y(c), y(nw)));
          bk.push_back(c - 1);
        }
      }
      const double hx = (static_cast<double>(dx(c)) + 1e-5) / 2.0;
      const double hy = (static_cast<double>(dy(c)) + 1e-5) / 2.0;
      if (hx >= 0.0 && hy >= 0.0) {
        xb.push_back(padded_box(x(c) - hx, x(c) + hx, y(c) - hy, y(c) + hy));
        xk.push_back(c - 1);
      }
    }
    match_idx.build(mb, mk);
    block_idx.build(bb, bk);
    box_idx.build(xb, xk);
    std::vector<double> bx, by;
    std::vector<std::int64_t> keys;
    for (std::size_t k = 0; k < bnd.size(); ++k) {
      bx.push_back(x(bnd[k]));
      by.push_back(y(bnd[k]));
      keys.push_back(static_cast<std::int64_t>(k));
    }
    bnd_idx.build(bx, by, keys);
  }

  const float nall = static_cast<float>(ni) * static_cast<float>(nj);
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      if ((i * j) % 10000 == 0)
        con_line("  Percent complete: " +
                 fmt_F(100.0f * static_cast<float>((i - 1) * nj + j) / nall, 6, 2));
      const float px = xl(i, j), py = yl(i, j);

      // Matching point.
      const auto m = search_first(search, match_idx, ncells, px, py, [&](std::int64_t k) {
        const int c = static_cast<int>(k) + 1;
        return intp_distance(px, py, x(c), y(c)) < 0.001f;
      });
      if (m >= 0) {
        intp(i, j, 0) = 1;
        intp(i, j, 1) = static_cast<int>(m) + 1;
        intpcoef(i, j, 1) = 1.0f;
        continue;
      }

      // Bilinear block of cell centres.
      const auto b = search_first(search, block_idx, ncells, px, py, [&](std::int64_t k) {
        const int c = static_cast<int>(k) + 1;
        if (!corner[c]) return false;
        const int e = cell2cell(c, 2), nw = cell2cell(c, 1);
        return px >= x(c) && py >= y(c) && px <= x(e) && py <= y(nw);
      });
      if (b >= 0) {
        const int c = static_cast<int>(b) + 1;
        const int e = cell2cell(c, 2), ne = cell2cell(e, 1), nw = cell2cell(c, 1);
        float fx = (px - x(c)) / (x(e) - x(c));
        float fy = (py - y(c)) / (y(nw) - y(c));
        fx = std::min(std::max(fx, 0.0f), 1.0f);
        fy = std::min(std::max(fy, 0.0f), 1.0f);
        intp(i, j, 0) = 4;
        intp(i, j, 1) = c;
        intp(i, j, 2) = e;
        intp(i, j, 3) = ne;
        intp(i, j, 4) = nw;
        const auto w = bilinear_weights(fx, fy);
        for (int q = 1; q <= 4; ++q) intpcoef(i, j, q) = w[q - 1];
        continue;
      }

      // Triangle fan of the first cell whose box holds the point (only that cell).
      const auto h = search_first(search, box_idx, ncells, px, py, [&](std::int64_t k) {
        const int c = static_cast<int>(k) + 1;
        return 2.0f * std::fabs(x(c) - px) <= dx(c) + 1e-5f &&
               2.0f * std::fabs(y(c) - py) <= dy(c) + 1e-5f;
      });
      bool found = false;
      if (h >= 0) {
        const int c = static_cast<int>(h) + 1;
        for (int l = 1; l <= ncface(c) && !found; ++l) {
          int a, bb;
          if (!fan_triangle(c, l, ncells, ncface, cell2cell, a, bb)) continue;
          const std::array<float, 3> xt{x(c), x(a), x(bb)}, yt{y(c), y(a), y(bb)};
          if (!INSIDE_TRIANGLE(px, py, xt, yt)) continue;
          std::array<float, 3> w;
          INTP_TRI_COEF(px, py, xt, yt, w, cell_face_text(c, l));
          intp(i, j, 0) = 3;
          intp(i, j, 1) = c;
          intp(i, j, 2) = a;
          intp(i, j, 3) = bb;
          for (int q = 0; q < 3; ++q) intpcoef(i, j, q + 1) = w[q];
          found = true;
        }
      }
      if (found) continue;

      // Inside a cell but outside every block and triangle of centres: the strip between the
      // outermost centres and the edge of the grid. Along the edge the point is interpolated
      // linearly between its cell and the computational neighbour on its side,
      //   f = (1 - t) f_c + t f_a,  t = (x_p - x_c)/(x_a - x_c)  (or in y), 0 <= t <= 1,
      // and across the edge the value is held; where neither or both directions have such a
      // neighbour (a corner of the grid) the point takes its cell.
      if (h >= 0) {
        const int c = static_cast<int>(h) + 1;
        const int ax = toward(c, px - x(c), 2, 4), ay = toward(c, py - y(c), 1, 3);
        intp(i, j, 0) = 1;
        intp(i, j, 1) = c;
        intpcoef(i, j, 1) = 1.0f;
        if ((ax > 0) != (ay > 0)) {
          const int a = ax > 0 ? ax : ay;
          float t = ax > 0 ? (px - x(c)) / (x(a) - x(c)) : (py - y(c)) / (y(a) - y(c));
          t = std::min(std::max(t, 0.0f), 1.0f);
          intp(i, j, 0) = 2;
          intp(i, j, 2) = a;
          intpcoef(i, j, 1) = 1.0f - t;
          intpcoef(i, j, 2) = t;
        }
        continue;
      }

      // Extrapolation from the nearest boundary-string cell. Without any, the point keeps
      // n = 0: it has no source.
      const auto e = search_nearest(search, bnd_idx, static_cast<std::int64_t>(bnd.size()), px, py,
                                    1e20f, [&](std::int64_t k) {
                                      const int c = bnd[k];
                                      return intp_distance(px, py, x(c), y(c));
                                    });
      if (e >= 0) {
        const int c = bnd[e];
        intp(i, j, 0) = 1;
        intp(i, j, 1) = c;
        intpcoef(i, j, 1) = intp_taper(intp_distance(px, py, x(c), y(c)), extrapflow);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Polygon meshes: cell centres are global and compared with the wave points directly.
void INTP_COEF_FLOW2WAVE(int ncells, int ncellstot, int nmaxfaces, const Array1<float>& x,
                         const Array1<float>& y, const Array1<int>& ncface,
                         const Array2<int>& cell2cell, int nnodes, int nmaxcellnode,
                         const Array1<int>& nncell, const Array2<int>& node2cell,
                         const WaveGridAxes& wave, float extrapflow, Array3<int>& intp,
                         Array3<float>& intpcoef, IntpSearch search) {
  (void)ncellstot;
  const int ni = wave.ni, nj = wave.nj;
  const float tw = wave.thetaw * kDegToRad;
  const float cw = std::cos(tw), sw = std::sin(tw);
  const float t = 0.1f * std::sqrt(grid_def.areamin);  // matching tolerance

  intp.resize_bounds(1, ni, 1, nj, 0, nmaxcellnode, 0);
  intpcoef.resize_bounds(1, ni, 1, nj, 1, nmaxcellnode, 0.0f);
  Array2<int> method(ni, nj, 0);
  int nmatch = 0, ntri = 0, npoly = 0, nextrap = 0;

  // The computational cells around node v, packed, with their centres.
  std::vector<int> pc;
  std::vector<float> px_, py_;
  auto node_polygon = [&](int v) {
    pc.clear();
    px_.clear();
    py_.clear();
    for (int k = 1; k <= nncell(v); ++k) {
      const int c = node2cell(v, k);
      if (c < 1 || c > ncells) continue;
      pc.push_back(c);
      px_.push_back(x(c));
      py_.push_back(y(c));
    }
  };

  // Keys: cell c is c-1; the triangle of cell c and face l is (c-1)*nmaxfaces + l-1; node v is
  // v-1.
  const std::int64_t ntrikeys = static_cast<std::int64_t>(ncells) * nmaxfaces;
  BoxIndex match_idx, tri_idx, poly_idx;
  PointIndex cell_idx;
  if (search == IntpSearch::indexed) {
    std::vector<IndexBox> mb, tb, pb;
    std::vector<std::int64_t> mk, tk, pk;
    std::vector<double> cx, cy;
    for (int c = 1; c <= ncells; ++c) {
      mb.push_back(padded_box(x(c) - t, x(c) + t, y(c) - t, y(c) + t));
      mk.push_back(c - 1);
      cx.push_back(x(c));
      cy.push_back(y(c));
      for (int l = 1; l <= std::min(ncface(c), nmaxfaces); ++l) {
        int a, b;
        if (!fan_triangle(c, l, ncells, ncface, cell2cell, a, b)) continue;
        tb.push_back(padded_box(std::min({x(c), x(a), x(b)}), std::max({x(c), x(a), x(b)}),
                                std::min({y(c), y(a), y(b)}), std::max({y(c), y(a), y(b)})));
        tk.push_back(static_cast<std::int64_t>(c - 1) * nmaxfaces + (l - 1));
      }
    }
    for (int v = 1; v <= nnodes; ++v) {
      node_polygon(v);
      if (pc.empty()) continue;
      pb.push_back(padded_box(
          *std::min_element(px_.begin(), px_.end()), *std::max_element(px_.begin(), px_.end()),
          *std::min_element(py_.begin(), py_.end()), *std::max_element(py_.begin(), py_.end())));
      pk.push_back(v - 1);
    }
    match_idx.build(mb, mk);
    tri_idx.build(tb, tk);
    poly_idx.build(pb, pk);
    std::vector<std::int64_t> ck(cx.size());
    for (std::size_t k = 0; k < ck.size(); ++k) ck[k] = static_cast<std::int64_t>(k);
    cell_idx.build(cx, cy, ck);
  }

  con_line(" Percent   Matching  Interp.    Interp.   ");
  con_line(" Complete   Points   Triangles  Polygons  Extrap.");
  auto progress_row = [&](float pct) {
    con_line(fmt_F(pct, 7, 2) + fmt_I(nmatch, 10) + fmt_I(ntri, 10) + fmt_I(npoly, 10) +
             fmt_I(nextrap, 10));
  };
  const float nall = static_cast<float>(ni) * static_cast<float>(nj);
  std::vector<float> wpoly(static_cast<std::size_t>(std::max(nmaxcellnode, 1)));

  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= nj; ++j) {
      const int k = (i - 1) * nj + j;
      if (k % 5000 == 0) progress_row(100.0f * static_cast<float>(k) / nall);
      float X, Y;
      wave_point(wave, cw, sw, i, j, X, Y);

      const auto m = search_first(search, match_idx, ncells, X, Y, [&](std::int64_t key) {
        const int c = static_cast<int>(key) + 1;
        return std::fabs(x(c) - X) < t && std::fabs(y(c) - Y) < t;
      });
      if (m >= 0) {
        intp(i, j, 0) = 1;
        intp(i, j, 1) = static_cast<int>(m) + 1;
        intpcoef(i, j, 1) = 1.0f;
        method(i, j) = 1;
        ++nmatch;
        continue;
      }

      const auto tr = search_first(search, tri_idx, ntrikeys, X, Y, [&](std::int64_t key) {
        const int c = static_cast<int>(key / nmaxfaces) + 1;
        const int l = static_cast<int>(key % nmaxfaces) + 1;
        int a, b;
        if (!fan_triangle(c, l, ncells, ncface, cell2cell, a, b)) return false;
        return INSIDE_TRIANGLE(X, Y, {x(c), x(a), x(b)}, {y(c), y(a), y(b)});
      });
      if (tr >= 0) {
        const int c = static_cast<int>(tr / nmaxfaces) + 1;
        const int l = static_cast<int>(tr % nmaxfaces) + 1;
        int a, b;
        fan_triangle(c, l, ncells, ncface, cell2cell, a, b);
        std::array<float, 3> w;
        INTP_TRI_COEF(X, Y, {x(c), x(a), x(b)}, {y(c), y(a), y(b)}, w, cell_face_text(c, l));
        intp(i, j, 0) = 3;
        intp(i, j, 1) = c;
        intp(i, j, 2) = a;
        intp(i, j, 3) = b;
        for (int q = 0; q < 3; ++q) intpcoef(i, j, q + 1) = w[q];
        method(i, j) = 2;
        ++ntri;
        continue;
      }

      const auto pv = search_first(search, poly_idx, nnodes, X, Y, [&](std::int64_t key) {
        node_polygon(static_cast<int>(key) + 1);
        return INSIDE_POLYGON(X, Y, static_cast<int>(pc.size()), px_, py_);
      });
      if (pv >= 0) {
        const int v = static_cast<int>(pv) + 1;
        node_polygon(v);
        const int np = static_cast<int>(pc.size());
        INTP_POLY_COEF(X, Y, nmaxcellnode, np, px_, py_, wpoly, fmt::format("node {}", v));
        intp(i, j, 0) = np;
        for (int q = 0; q < np; ++q) {
          intp(i, j, q + 1) = pc[q];
          intpcoef(i, j, q + 1) = wpoly[q];
        }
        method(i, j) = 3;
        ++npoly;
        continue;
      }

      const auto e = search_nearest(search, cell_idx, ncells, X, Y, 1e20f, [&](std::int64_t key) {
        const int c = static_cast<int>(key) + 1;
        return intp_distance(X, Y, x(c), y(c));
      });
      if (e >= 0) {
        const int c = static_cast<int>(e) + 1;
        intp(i, j, 0) = 1;
        intp(i, j, 1) = c;
        intpcoef(i, j, 1) = intp_taper(intp_distance(X, Y, x(c), y(c)), extrapflow);
      }
      method(i, j) = 4;
      ++nextrap;
    }
  }
  progress_row(100.0f);

  // Classification of every wave point, for inspection in debug runs.
  if (run_def.debugmode) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(run_def.flowpath) / "Poly2cart.xyz";
    check_not_input_file(file, "the debug output of the flow-to-wave interpolation");
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    if (!out) fatal_stop({geom_text::line("ERROR: Could not create file", file.string())});
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        float X, Y;
        wave_point(wave, cw, sw, i, j, X, Y);
        out << geom_text::line(X, Y, method(i, j)) << '\n';
      }
  }
}

}  // namespace zor
