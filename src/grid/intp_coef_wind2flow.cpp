// Wind grid -> flow cells: the curvilinear wind-grid quadrilateral holding each cell centre and
// its weights. The search starts around the previous cell's quadrilateral and widens
// ring by ring, visiting only the quadrilaterals each ring adds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "grid/geom_text.h"
#include "grid/intp_coef_lib.h"
#include "util/math_const.h"

namespace zor {

namespace {

// Doubled signed area of the triangle a, b, c, positive when it turns counter-clockwise. In
// double and from a's place, so that coordinates of some 1e6 m (a projected wind grid) keep the
// metres of their differences.
inline double doubled_area(float xa, float ya, float xb, float yb, float xc, float yc) {
  const double bx = double{xb} - xa, by = double{yb} - ya;
  const double cx = double{xc} - xa, cy = double{yc} - ya;
  return bx * cy - by * cx;
}

struct Window {
  int ilo, ihi, jlo, jhi;
  bool holds(int i, int j) const { return i >= ilo && i <= ihi && j >= jlo && j <= jhi; }
};

// Quadrilateral (i, j) has the corners (i, j), (i+1, j), (i+1, j+1), (i, j+1). The triangles
// of a point P with its sides, signed with the quadrilateral's own turn s (+1 or -1),
//   Os = s A(P, (i,j), (i+1,j)),        Oe = s A(P, (i+1,j), (i+1,j+1)),
//   On = s A(P, (i+1,j+1), (i,j+1)),    Ow = s A(P, (i,j+1), (i,j)),
// are all 0 or more exactly when P lies in it (on its sides included). Then
//   fy = Os/(Os + On),  fx = Ow/(Ow + Oe),
//   w = ((1-fy)(1-fx), (1-fy) fx, (1-fx) fy, fy fx)  for (i,j), (i+1,j), (i,j+1), (i+1,j+1).
// A point in no quadrilateral is given the first one whose four triangles, unsigned, add up to
// less than 1.02 times its area (a point a little beyond the edge of the wind grid, or in a gap
// that rounding opens between two quadrilaterals), with fx and fy held to 0..1: the value of
// the nearest side, never one mirrored inside.
struct Sides {
  double os = 0, oe = 0, on = 0, ow = 0;
  bool inside() const { return os >= 0.0 && oe >= 0.0 && on >= 0.0 && ow >= 0.0; }
  double unsigned_sum() const {
    return std::fabs(os) + std::fabs(oe) + std::fabs(on) + std::fabs(ow);
  }
};

// a/(a + b) held to 0..1; one half where the two vanish together (a quadrilateral without
// area).
inline double share(double a, double b) {
  const double d = a + b;
  return d > 0.0 ? std::clamp(a / d, 0.0, 1.0) : 0.5;
}

void wind_search(int nx, int ny, const Array2<float>& X, const Array2<float>& Y, int ldim,
                 int ncells, const std::vector<float>& px, const std::vector<float>& py,
                 const std::vector<int>& label, Array2<int>& ij, Array2<float>& wts) {
  ij.resize(std::max(ldim, ncells), 2, 0);
  wts.resize(std::max(ldim, ncells), 4, 0.0f);
  const int mi = nx - 1, mj = ny - 1;  // quadrilaterals per direction
  // Area (doubled) and turn of each quadrilateral.
  Array2<double> aref;
  Array2<signed char> turn;
  if (mi >= 1 && mj >= 1) {
    aref.resize(mi, mj);
    turn.resize(mi, mj);
    for (int i = 1; i <= mi; ++i)
      for (int j = 1; j <= mj; ++j) {
        const double a = doubled_area(X(i, j), Y(i, j), X(i + 1, j), Y(i + 1, j), X(i + 1, j + 1),
                                      Y(i + 1, j + 1)) +
                         doubled_area(X(i, j), Y(i, j), X(i + 1, j + 1), Y(i + 1, j + 1),
                                      X(i, j + 1), Y(i, j + 1));
        aref(i, j) = std::fabs(a);
        turn(i, j) = a < 0.0 ? -1 : 1;
      }
  }
  const Window whole{1, mi, 1, mj};
  Window win = whole;
  int nwidened = 0, nrings = 0;

  for (int c = 1; c <= ncells; ++c) {
    const float x = px[c], y = py[c];
    Sides o;
    auto sides = [&](int i, int j) {
      const double t = turn(i, j);
      o.os = t * doubled_area(x, y, X(i, j), Y(i, j), X(i + 1, j), Y(i + 1, j));
      o.oe = t * doubled_area(x, y, X(i + 1, j), Y(i + 1, j), X(i + 1, j + 1), Y(i + 1, j + 1));
      o.on = t * doubled_area(x, y, X(i + 1, j + 1), Y(i + 1, j + 1), X(i, j + 1), Y(i, j + 1));
      o.ow = t * doubled_area(x, y, X(i, j + 1), Y(i, j + 1), X(i, j), Y(i, j));
    };
    auto holds = [&](int i, int j) {
      sides(i, j);
      return o.inside();
    };
    auto near = [&](int i, int j) {
      sides(i, j);
      return o.unsigned_sum() < 1.02 * aref(i, j);
    };
    // Search the window in order (i outer, j inner), skipping the quadrilaterals of the
    // previous, inner window, which held no hit.
    auto search = [&](const Window& w, const Window* inner, auto&& accept, int& hi, int& hj) {
      for (int i = w.ilo; i <= w.ihi; ++i)
        for (int j = w.jlo; j <= w.jhi; ++j) {
          if (inner && inner->holds(i, j)) continue;
          if (accept(i, j)) {
            hi = i;
            hj = j;
            return true;
          }
        }
      return false;
    };
    int hi = 0, hj = 0;
    bool found = mi >= 1 && mj >= 1 && search(win, nullptr, holds, hi, hj);
    bool widened = false;
    while (!found && mi >= 1 && mj >= 1 &&
           !(win.ilo == 1 && win.ihi == mi && win.jlo == 1 && win.jhi == mj)) {
      const Window inner = win;
      win = {std::max(win.ilo - 1, 1), std::min(win.ihi + 1, mi), std::max(win.jlo - 1, 1),
             std::min(win.jhi + 1, mj)};
      widened = true;
      ++nrings;
      found = search(win, &inner, holds, hi, hj);
    }
    if (!found && mi >= 1 && mj >= 1) found = search(whole, nullptr, near, hi, hj);
    if (widened) ++nwidened;
    if (found) {
      const double fy = share(o.os, o.on), fx = share(o.ow, o.oe);
      ij(c, 1) = hi;
      ij(c, 2) = hj;
      wts(c, 1) = static_cast<float>((1.0 - fy) * (1.0 - fx));
      wts(c, 2) = static_cast<float>((1.0 - fy) * fx);
      wts(c, 3) = static_cast<float>((1.0 - fx) * fy);
      wts(c, 4) = static_cast<float>(fy * fx);
      win = {std::max(hi - 1, 1), std::min(hi + 1, mi), std::max(hj - 1, 1), std::min(hj + 1, mj)};
    } else {
      report({geom_text::line("no wind grid cell found for ZOR cell i,x,y = ", label[c], x, y)});
      win = whole;
    }
  }
  if (nwidened > 0)
    diag_append({geom_text::line("expand search: ", nwidened,
                                 "cells searched beyond the neighbourhood of the previous cell,",
                                 nrings, "rings in all")});
}

}  // namespace

void INTP_COEF_WIND2FLOW(int nx, int ny, const Array2<float>& X, const Array2<float>& Y, int ldim,
                         int ncells, const Array1<float>& xc, const Array1<float>& yc,
                         Array2<int>& ij, Array2<float>& wts) {
  std::vector<float> px(static_cast<std::size_t>(ncells) + 1), py(px.size());
  std::vector<int> label(px.size());
  for (int c = 1; c <= ncells; ++c) {
    px[c] = xc(c);
    py[c] = yc(c);
    label[c] = c;
  }
  wind_search(nx, ny, X, Y, ldim, ncells, px, py, label, ij, wts);
}

void INTP_COEF_WIND2CELLS(int nx, int ny, const Array2<float>& X, const Array2<float>& Y, int ldim,
                          int n, const Array1<int>& cells, const Array1<float>& xc,
                          const Array1<float>& yc, float x0, float y0, float theta, Array2<int>& ij,
                          Array2<float>& wts) {
  const float t = theta * kDegToRad;
  const float ct = std::cos(t), st = std::sin(t);
  std::vector<float> px(static_cast<std::size_t>(n) + 1), py(px.size());
  std::vector<int> label(px.size());
  for (int k = 1; k <= n; ++k) {
    const float X_ = xc(cells(k)), Y_ = yc(cells(k));
    px[k] = x0 + X_ * ct - Y_ * st;
    py[k] = y0 + X_ * st + Y_ * ct;
    label[k] = cells(k);
  }
  wind_search(nx, ny, X, Y, ldim, n, px, py, label, ij, wts);
}

}  // namespace zor
