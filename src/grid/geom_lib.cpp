/*
 * Areas, containment tests and face vectors of plane figures, worked out from vertex coordinates
 * alone. The area-based tests split a figure into triangles between the point and each side, and
 * compare their sum with the figure's own area, which a caller may pass in to save computing it
 * again. The crossing test and the in-place sort instead share one helper that puts the vertices
 * in angular order first. Every other routine takes the vertices in the order given, so they must
 * already run round the figure, in either direction.
 */
#include "grid/geom_lib.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/num_lib.h"

namespace zor {

namespace {

// Vertex copies sorted by angle about the vertex mean.
void sorted_by_angle(int n, std::span<const float> x, std::span<const float> y,
                     std::vector<float>& xs, std::vector<float>& ys) {
  float sx = 0.0f, sy = 0.0f;
  for (int k = 0; k < n; ++k) {
    sx += x[k];
    sy += y[k];
  }
  // Both callers return early for n < 1, so the division always has a vertex to count.
  const float xbar = sx / static_cast<float>(n);
  const float ybar = sy / static_cast<float>(n);
  std::vector<float> theta(n);
  // With x as the first argument the angle is measured from +y towards +x, so ascending order runs
  // clockwise: points west, north, east and south of the mean get -pi/2, 0, pi/2 and pi.
  for (int k = 0; k < n; ++k) theta[k] = std::atan2(x[k] - xbar, y[k] - ybar);
  std::vector<int> perm(n);
  SORT_INDEX(std::span<float>(theta), std::span<int>(perm));
  xs.resize(n);
  ys.resize(n);
  for (int k = 0; k < n; ++k) {
    // perm holds 1-based positions, hence the -1.
    xs[k] = x[perm[k] - 1];
    ys[k] = y[perm[k] - 1];
  }
}

}  // namespace

float shifted_doubled_area(float xa, float ya, float xb, float yb, float xc, float yc) {
  float xmin = kInf, ymin = kInf;
  xmin = std::min(xmin, xa);
  xmin = std::min(xmin, xb);
  xmin = std::min(xmin, xc);
  ymin = std::min(ymin, ya);
  ymin = std::min(ymin, yb);
  ymin = std::min(ymin, yc);
  const float xa_ = xa - xmin, xb_ = xb - xmin, xc_ = xc - xmin;
  const float ya_ = ya - ymin, yb_ = yb - ymin, yc_ = yc - ymin;
  // Positive for counter-clockwise corners: (0,0), (1,0), (0,1) give 1, twice the area 0.5.
  // Callers that need an area take the absolute value.
  return xa_ * (yb_ - yc_) + xb_ * (yc_ - ya_) + xc_ * (ya_ - yb_);
}

float TRIANGLE_AREA(const std::array<float, 3>& xt, const std::array<float, 3>& yt) {
  return std::fabs(shifted_doubled_area(xt[0], yt[0], xt[1], yt[1], xt[2], yt[2])) * 0.5f;
}

bool INSIDE_TRIANGLE(float px, float py, const std::array<float, 3>& xt,
                     const std::array<float, 3>& yt, std::optional<float> area) {
  const float a = area ? *area : TRIANGLE_AREA(xt, yt);
  if (a <= 1e-15f) return false;  // degenerate triangle
  // A point outside makes the sum too large. For the triangle (0,0), (1,0), (0,1) and the point
  // (1,1) each part is 0.5, so s = 1.5 against a = 0.5 and the relative excess is 2.
  const float s = (std::fabs(shifted_doubled_area(px, py, xt[1], yt[1], xt[2], yt[2])) +
                   std::fabs(shifted_doubled_area(px, py, xt[0], yt[0], xt[2], yt[2])) +
                   std::fabs(shifted_doubled_area(px, py, xt[0], yt[0], xt[1], yt[1]))) *
                  0.5f;
  return std::fabs(s - a) / a <= 1e-4f;
}

float QUAD_AREA(const std::array<float, 4>& xq, const std::array<float, 4>& yq) {
  float xmin = kInf, ymin = kInf;
  for (int k = 0; k < 4; ++k) {
    xmin = std::min(xmin, xq[k]);
    ymin = std::min(ymin, yq[k]);
  }
  float xs[4], ys[4];
  for (int k = 0; k < 4; ++k) {
    xs[k] = xq[k] - xmin;
    ys[k] = yq[k] - ymin;
  }
  // For the unit square the two products are 1 each, so the area is 2 * 0.5 = 1. The absolute
  // value makes the direction of the corners irrelevant.
  return std::fabs((xs[0] - xs[2]) * (ys[1] - ys[3]) + (xs[1] - xs[3]) * (ys[2] - ys[0])) * 0.5f;
}

bool INSIDE_QUAD(float px, float py, const std::array<float, 4>& xq, const std::array<float, 4>& yq,
                 std::optional<float> area) {
  const float a = area ? *area : QUAD_AREA(xq, yq);
  // The point with each of the four sides: (1,4), (3,4), (3,2), (1,2).
  const float s = (std::fabs(shifted_doubled_area(px, py, xq[0], yq[0], xq[3], yq[3])) +
                   std::fabs(shifted_doubled_area(px, py, xq[2], yq[2], xq[3], yq[3])) +
                   std::fabs(shifted_doubled_area(px, py, xq[2], yq[2], xq[1], yq[1])) +
                   std::fabs(shifted_doubled_area(px, py, xq[0], yq[0], xq[1], yq[1]))) *
                  0.5f;
  // Multiplying by a instead of dividing lets a quadrilateral of zero area answer false. The
  // tolerance reaches slightly past the sides: for the unit square, (0.5, -0.0005) sums to 1.0005
  // and counts as inside, while (0.5, -0.002) sums to 1.002 and does not.
  return std::fabs(s - a) < 0.001f * a;
}

float POLYGON_AREA(int n, std::span<const float> x, std::span<const float> y) {
  if (n < 1) return 0.0f;
  float xmin = kInf, ymin = kInf;
  for (int k = 0; k < n; ++k) {
    xmin = std::min(xmin, x[k]);
    ymin = std::min(ymin, y[k]);
  }
  float sum = 0.0f;
  for (int m = 0; m < n; ++m) {
    // The modulo joins the last vertex back to the first. With one or two vertices the terms
    // cancel and the area is 0.
    const int m1 = (m + 1) % n;
    sum += (x[m] - xmin) * (y[m1] - ymin) - (x[m1] - xmin) * (y[m] - ymin);
  }
  return std::fabs(sum) * 0.5f;
}

bool INSIDE_POLYGON_AREA(float px, float py, int n, std::span<const float> x,
                         std::span<const float> y, std::optional<float> area) {
  const float a = area ? *area : POLYGON_AREA(n, x, y);
  if (n < 1) return false;
  float s = 0.0f;
  float c = 0.0f;
  for (int m = 0; m < n; ++m) {
    const int m1 = (m + 1) % n;
    s += std::fabs(shifted_doubled_area(px, py, x[m], y[m], x[m1], y[m1])) * 0.5f;
    // c starts negative and rises as sides are added, since no term can lower s. An excess found
    // early is therefore final, while a small c means something only after the last side.
    c = (s - a) / a;
    if (c > 0.005f) return false;
  }
  return std::fabs(c) < 0.001f;
}

bool INSIDE_POLYGON(float px, float py, int n, std::span<const float> x, std::span<const float> y) {
  if (n < 1) return false;
  std::vector<float> xs, ys;
  sorted_by_angle(n, x, y, xs, ys);
  bool inside = false;
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    const float yk = ys[k], yk1 = ys[k1];
    // Each side owns its lower end but not its upper one, so a ray through a vertex joining a
    // rising pair of sides counts one crossing, not two. Horizontal sides never pass, which keeps
    // yk1 - yk below from being zero.
    if ((yk <= py && py < yk1) || (yk1 <= py && py < yk)) {
      const float e = (py - yk) * (xs[k1] - xs[k]) / (yk1 - yk) + xs[k];
      // The strict comparison settles points on a side: for the unit square, (0, 0.5) is inside
      // because only the crossing at x = 1 counts, and (1, 0.5) is outside.
      if (e > px) inside = !inside;
    }
  }
  return inside;
}

void POLYGON_SORT_ANGLE(int n, std::span<float> x, std::span<float> y) {
  if (n < 1) return;
  std::vector<float> xs, ys;
  sorted_by_angle(n, x, y, xs, ys);
  // The sorted values come from separate copies, so no vertex is overwritten before it is read.
  // Entries past n stay as they are.
  std::copy(xs.begin(), xs.end(), x.begin());
  std::copy(ys.begin(), ys.end(), y.begin());
}

void POLYGON_GEOMETRY(int n, std::span<const float> x, std::span<const float> y,
                      PolygonGeometry& g) {
  // A negative n is taken as 0 before it becomes an unsigned size. The assign below also clears
  // old values, so one g can serve cell after cell.
  const std::size_t nf = static_cast<std::size_t>(std::max(n, 0));
  for (auto* v :
       {&g.nx, &g.ny, &g.len, &g.lnx, &g.lny, &g.rx, &g.ry, &g.rnx, &g.rny, &g.rsx, &g.rsy})
    v->assign(nf, 0.0f);
  float xmin = std::numeric_limits<float>::max();
  float ymin = std::numeric_limits<float>::max();
  for (int k = 0; k < n; ++k) {
    xmin = std::min(xmin, x[k]);
    ymin = std::min(ymin, y[k]);
  }
  // A = 1/2 sum c_m,  c_m = x'm y'm+1 - x'm+1 y'm
  // centroid = sum c_m (p'm + p'm+1)/2 / A / 3 + pmin
  std::vector<float> xmid(nf), ymid(nf);
  float a = 0.0f, sx = 0.0f, sy = 0.0f;
  for (int m = 0; m < n; ++m) {
    const int m1 = (m + 1) % n;
    const float xm = x[m] - xmin, ym = y[m] - ymin;
    const float xm1 = x[m1] - xmin, ym1 = y[m1] - ymin;
    const float c = xm * ym1 - xm1 * ym;
    xmid[m] = (xm + xm1) / 2.0f;
    ymid[m] = (ym + ym1) / 2.0f;
    a += c;
    sx += c * xmid[m];
    sy += c * ymid[m];
  }
  a *= 0.5f;
  // Clockwise vertices make a, sx and sy all negative and the signs cancel here, so the absolute
  // value may be taken only afterwards. The clockwise unit square has a = -1 and sx = -1.5, giving
  // xc = 0.5.
  g.xc = sx / a / 3.0f + xmin;
  g.yc = sy / a / 3.0f + ymin;
  g.area = std::fabs(a);
  for (int m = 0; m < n; ++m) {
    const int m1 = (m + 1) % n;
    const float rx = (xmid[m] + xmin) - g.xc;
    const float ry = (ymid[m] + ymin) - g.yc;
    const float dx = x[m1] - x[m];
    const float dy = y[m1] - y[m];
    const float len = std::sqrt(dx * dx + dy * dy);
    // Dividing by len requires neighbouring vertices to differ.
    float nx = -dy / len, ny = dx / len;
    if (rx * nx + ry * ny < 1e-7f) {  // point the normal away from the centroid
      nx = -nx;
      ny = -ny;
    }
    // For r = (3,4) and n = (0,1) the length is 5, so rn = (0,5) and rs = (3,-1). rs vanishes when
    // the face midpoint lies straight along the normal from the centroid.
    const float r = std::sqrt(rx * rx + ry * ry);
    g.nx[m] = nx;
    g.ny[m] = ny;
    g.len[m] = len;
    g.lnx[m] = len * nx;
    g.lny[m] = len * ny;
    g.rx[m] = rx;
    g.ry[m] = ry;
    g.rnx[m] = r * nx;
    g.rny[m] = r * ny;
    g.rsx[m] = rx - r * nx;
    g.rsy[m] = ry - r * ny;
  }
}

}  // namespace zor
