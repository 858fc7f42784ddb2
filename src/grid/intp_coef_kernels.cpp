// Weight kernels of the interpolation library: barycentric weights in a triangle,
// inverse-distance weights in a quadrilateral or polygon, 1-D linear and quadratic values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/geom_lib.h"
#include "grid/geom_text.h"
#include "grid/intp_coef_lib.h"
#include "util/math_const.h"

namespace zor {

namespace {

// Bounding box of the source points, as running minima and maxima.
struct Box {
  float xmin = kInf, xmax = -kInf, ymin = kInf, ymax = -kInf;
  void add(float x, float y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  // Source points map onto 0..1 and a target outside their box falls below 0 or above 1: with xmin
  // = 10 and xmax = 14, x = 11 gives 0.25.
  float nx(float x) const { return (x - xmin) / (xmax - xmin); }
  float ny(float y) const { return (y - ymin) / (ymax - ymin); }
};

// The weights must add up to one; a sum that is not a number fails as well.
bool sum_fails(float s) { return !(std::fabs(s - 1.0f) <= 1e-4f); }

void add_where(std::vector<std::string>& lines, std::string_view where) {
  if (!where.empty()) lines.push_back(geom_text::line("At", where));
}

// Inverse-distance weights of the np points in the normalised frame; returns their sum.
float inverse_distance(float xi, float yi, int np, std::span<const float> xp,
                       std::span<const float> yp, std::span<float> w) {
  Box box;
  for (int k = 0; k < np; ++k) box.add(xp[k], yp[k]);
  // The target uses the box of the source points without being added to it, so it cannot change
  // their scale.
  const float xin = box.nx(xi), yin = box.ny(yi);
  float s = 0.0f;
  for (int k = 0; k < np; ++k) {
    const float ddx = box.nx(xp[k]) - xin, ddy = box.ny(yp[k]) - yin;
    float d = std::sqrt(ddx * ddx + ddy * ddy);
    // The floor keeps 1 / d finite for a target on a corner. On a rectangle that corner's 1e6
    // stands against 1 + 1 + 0.707 from the others, a weight of about 0.999997.
    if (!(d > 1e-6f)) d = 1e-6f;
    w[k] = 1.0f / d;
    s += w[k];
  }
  float wsum = 0.0f;
  for (int k = 0; k < np; ++k) {
    w[k] /= s;
    wsum += w[k];
  }
  return wsum;
}

}  // namespace

void INTP_TRI_COEF(float xi, float yi, const std::array<float, 3>& xt,
                   const std::array<float, 3>& yt, std::array<float, 3>& w,
                   std::string_view where) {
  Box box;
  for (int k = 0; k < 3; ++k) box.add(xt[k], yt[k]);
  const float X1 = box.nx(xt[0]), X2 = box.nx(xt[1]), X3 = box.nx(xt[2]);
  const float Y1 = box.ny(yt[0]), Y2 = box.ny(yt[1]), Y3 = box.ny(yt[2]);
  const float Xi = box.nx(xi), Yi = box.ny(yi);
  // Twice the signed area of the mapped triangle. Its sign turns with the corner order, and so do
  // the numerators below, so either order gives the same weights.
  const float d = (Y2 - Y3) * X1 + (Y3 - Y1) * X2 + (Y1 - Y2) * X3;
  // For corners (0, 0), (4, 0), (0, 2) and target (1, 1), the mapped target is (0.25, 0.5), d is 1
  // and the weights are 0.25, 0.25, 0.5.
  w[0] = ((Y2 - Y3) * Xi + Y3 * X2 + (X3 - X2) * Yi - Y2 * X3) / d;
  w[1] = ((Y3 - Y1) * Xi - Y3 * X1 + (X1 - X3) * Yi + X3 * Y1) / d;
  w[2] = (Y2 * X1 + (X2 - X1) * Yi + (Y1 - Y2) * Xi - X2 * Y1) / d;
  // A target outside the triangle gets a negative weight while the sum stays one, so this test
  // does not show whether the triangle contains the target.
  const float s = w[0] + w[1] + w[2];
  if (sum_fails(s)) {
    using geom_text::line;
    std::vector<std::string> lines = {line("ERROR: Problem calculating interpolation coefficients"),
                                      line("w = ", std::span<const float>(w)),
                                      line("sum = w(1:3) = ", s),
                                      line("xt(1:3) = ", std::span<const float>(xt)),
                                      line("yt(1:3) = ", std::span<const float>(yt)),
                                      line("xi = ", xi),
                                      line("yi = ", yi),
                                      line("d = ", d)};
    add_where(lines, where);
    fatal_stop(lines, ToDiag::no, kStopPromptIndented);
  }
}

void INTP_POLY_COEF(float xi, float yi, int n, int np, std::span<const float> xp,
                    std::span<const float> yp, std::span<float> w, std::string_view where) {
  // inverse_distance fills just the first np entries, so the rest would keep old values. With np =
  // 0 the sum stays 0 and the run stops.
  for (int k = 0; k < n; ++k) w[k] = 0.0f;
  const float wsum = inverse_distance(xi, yi, np, xp, yp, w);
  if (sum_fails(wsum)) {
    using geom_text::line;
    std::vector<std::string> lines = {
        line("ERROR: Problem calculating polygon interpolation coefficients"),
        line("w(1:np) = ", std::span<const float>(w.data(), static_cast<std::size_t>(n))),
        line("wsum = ", wsum),
        line("xp(1:np) = ", xp.first(static_cast<std::size_t>(np))),
        line("yp(1:np) = ", yp.first(static_cast<std::size_t>(np))),
        line("xi = ", xi),
        line("yi = ", yi)};
    add_where(lines, where);
    fatal_stop(lines, ToDiag::no, kStopPromptIndented);
  }
}

void INTP_QUAD_COEF(float xi, float yi, const std::array<float, 4>& xq,
                    const std::array<float, 4>& yq, std::array<float, 4>& w,
                    std::string_view where) {
  // The centre of a rectangle is equally far from all mapped corners and gets 0.25 from each.
  const float wsum = inverse_distance(xi, yi, 4, xq, yq, w);
  if (sum_fails(wsum)) {
    using geom_text::line;
    std::vector<std::string> lines = {
        line("ERROR: Problem calculating quadrilateral interpolation coefficients"),
        line("w(1:4) = ", std::span<const float>(w)),
        line("wsum = ", wsum),
        line("xq(1:4) = ", std::span<const float>(xq)),
        line("yq(1:4) = ", std::span<const float>(yq)),
        line("xi = ", xi),
        line("yi = ", yi)};
    add_where(lines, where);
    fatal_stop(lines, ToDiag::no, kStopPromptIndented);
  }
}

float INTP_1D_LINEAR(const std::array<float, 2>& x, const std::array<float, 2>& y, float xi) {
  // With x = 2, 6, y = 10, 20 and xi = 3, t is 0.25 and the result 12.5. Being a ratio, t also
  // serves descending x.
  float t = (xi - x[0]) / (x[1] - x[0]);
  t = (t < 1.0f) ? t : 1.0f;  // a t that is not a number becomes 1
  t = (t > 0.0f) ? t : 0.0f;
  return (1.0f - t) * y[0] + t * y[1];
}

float INTP_1D_QUADRATIC(const std::array<float, 3>& x, const std::array<float, 3>& y, float xi) {
  // x must ascend strictly: these tests take x[0] and x[2] as the lower and upper ends, and the
  // differences below divide by the spacings.
  if (xi <= x[0]) return y[0];
  if (xi >= x[2]) return y[2];
  const float f12 = (y[1] - y[0]) / (x[1] - x[0]);
  const float f23 = (y[2] - y[1]) / (x[2] - x[1]);
  // For x = 0, 1, 3 and y = 0, 1, 9 the slopes are 1 and 4 and f123 is 1, so xi = 2 gives 2 * (1 +
  // 1) = 4.
  const float f123 = (f23 - f12) / (x[2] - x[0]);
  return y[0] + (xi - x[0]) * (f12 + f123 * (xi - x[1]));
}

float intp_taper(float d, float dmax) {
  // Without the min the cosine would rise again past dmax: d = 1.5 dmax would give 0.5 instead of
  // 0. dmax is a divisor and must be above zero.
  return 0.5f + 0.5f * std::cos(kPi * std::min(d, dmax) / dmax);
}

}  // namespace zor
