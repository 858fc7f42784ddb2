// Series smoothing, filters and vector rotation.
#include "solvers/series_lib.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/math_const.h"

namespace zor {

namespace {

// One pass of the centred moving average of half-width h over x(1..n):
//   y(i) = 1/(2m+1) sum_{l=i-m}^{i+m} x(l),   m = min(i-1, n-i, h)
// then x = y. y is scratch of n entries.
void moving_average_pass(int n, int h, Array1<float>& x, std::vector<float>& y) {
  for (int i = 1; i <= n; ++i) {
    const int m = std::min({i - 1, n - i, h});
    float s = 0.0f;
    for (int l = i - m; l <= i + m; ++l) s += x(l);
    y[i - 1] = s / static_cast<float>(2 * m + 1);
  }
  for (int i = 1; i <= n; ++i) x(i) = y[i - 1];
}

// Raises an even width to the next odd one; whether the series is to be smoothed at all.
bool smoothing_width(int niter, int& width, int n) {
  if (width % 2 == 0) width += 1;
  return niter > 0 && width > 1 && n > 0;
}

void smooth(int niter, int width, int n, Array1<float>& x, std::vector<float>& y) {
  const int h = (width - 1) / 2;
  for (int it = 0; it < niter; ++it) moving_average_pass(n, h, x, y);
}

}  // namespace

void SMOOTH_SCALAR_SERIES(int niter, int& width, int n, Array1<float>& x) {
  if (!smoothing_width(niter, width, n)) return;
  std::vector<float> y(n);
  smooth(niter, width, n, x, y);
}

void SMOOTH_VECTOR_SERIES(int niter, int& width, int n, Array1<float>& mag, Array1<float>& dir) {
  if (!smoothing_width(niter, width, n)) return;
  // a = |V| sin(dir), b = |V| cos(dir): the two components are smoothed separately.
  Array1<float> a(n), b(n);
  for (int i = 1; i <= n; ++i) {
    a(i) = mag(i) * std::sin(dir(i));
    b(i) = mag(i) * std::cos(dir(i));
  }
  std::vector<float> y(n);
  smooth(niter, width, n, a, y);
  smooth(niter, width, n, b, y);
  for (int i = 1; i <= n; ++i) {
    mag(i) = std::sqrt(a(i) * a(i) + b(i) * b(i));
    dir(i) = std::atan2(a(i), b(i));
  }
}

void MEAN_VECTOR_DIR(int n, const Array1<float>& mag, const Array1<float>& dir, float& magmean,
                     float& dirmean) {
  magmean = 0.0f;
  dirmean = 0.0f;
  if (n <= 0) return;
  // A = (1/n) sum |V| sin(dir), B = (1/n) sum |V| cos(dir); |mean| = sqrt(A^2 + B^2),
  // direction atan2(A, B) brought into [0, 2 pi].
  float a = 0.0f, b = 0.0f;
  for (int i = 1; i <= n; ++i) {
    a += mag(i) * std::sin(dir(i));
    b += mag(i) * std::cos(dir(i));
  }
  a /= static_cast<float>(n);
  b /= static_cast<float>(n);
  magmean = std::sqrt(a * a + b * b);
  dirmean = std::atan2(a, b);
  if (dirmean < 0.0f) dirmean += kTwoPi;
  if (dirmean > kTwoPi) dirmean -= kTwoPi;
}

void FILTER_SERIES(int nf, const Array1<float>& h, int n, Array1<float>& x) {
  if (nf <= 0 || n <= 0) return;
  // Full convolution with the weights overhanging an end dropped and the rest renormalised:
  //   y(k) = sum_{j=jlo}^{jhi} h(j) x(k-j+1) / sum_{j=jlo}^{jhi} h(j),
  //   jlo = max(1, k-n+1), jhi = min(nf, k),   k = 1 .. n+nf-1,
  // then x(i) = y(i+s) with the centring shift s = (nf-1)/2 (odd nf) or nf/2 (even nf).
  // A window whose weights sum to zero keeps its plain weighted sum.
  const int s = nf % 2 == 1 ? (nf - 1) / 2 : nf / 2;
  std::vector<float> y(n);
  for (int i = 1; i <= n; ++i) {
    const int k = i + s;
    const int jlo = std::max(1, k - n + 1), jhi = std::min(nf, k);
    float sum = 0.0f, wsum = 0.0f;
    for (int j = jlo; j <= jhi; ++j) {
      sum += h(j) * x(k - j + 1);
      wsum += h(j);
    }
    y[i - 1] = wsum != 0.0f ? sum / wsum : sum;
  }
  for (int i = 1; i <= n; ++i) x(i) = y[i - 1];
}

void BOXFILTER_SERIES(int niter, int width, int n, Array1<float>& x) {
  if (width <= 0 || n <= 0) return;
  const Array1<float> h(width, 1.0f / static_cast<float>(width));
  for (int it = 0; it < niter; ++it) FILTER_SERIES(width, h, n, x);
}

void ROTATE_VECTOR(int ntot, int n, float angle, Array1<float>& u, Array1<float>& v) {
  (void)ntot;
  if (std::fabs(angle) < 0.0001f) return;
  // u' =  cos(theta) u + sin(theta) v
  // v' = -sin(theta) u + cos(theta) v,     theta = angle * pi/180
  const float theta = angle * kDegToRad;
  const float c = std::cos(theta), s = std::sin(theta);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float ui = u(i), vi = v(i);
    u(i) = c * ui + s * vi;
    v(i) = -s * ui + c * vi;
  }
}

}  // namespace zor
