#include "util/num_lib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/console.h"
#include "util/math_const.h"

namespace zor {

namespace {

constexpr double kSqrtPi = 1.7724538509055160273;
constexpr double kEulerGamma = 0.57721566490153286061;

// Start of the window by bisection: the interval x(lo) <= t < x(lo+1), lo in 1 .. N-d.
int bisect(std::span<const double> x, double t, int d) {
  const int n = static_cast<int>(x.size());
  int lo = 1, hi = n - d + 1;
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (x[static_cast<std::size_t>(mid - 1)] <= t)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// erfc(x) for x >= 2.5 by its continued fraction
//   erfc(x) = exp(-x^2)/sqrt(pi) * 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + 2/(x + ...))))),
// evaluated by the modified Lentz method.
double erfc_cf(double x) {
  constexpr double tiny = 1e-300;
  double f = x, c = x, d = 0.0;
  for (int n = 1; n < 500; ++n) {
    const double a = 0.5 * n;
    d = x + a * d;
    d = 1.0 / (d == 0.0 ? tiny : d);
    c = x + a / c;
    if (c == 0.0) c = tiny;
    const double delta = c * d;
    f *= delta;
    if (std::fabs(delta - 1.0) < 1e-16) break;
  }
  return std::exp(-x * x) / (kSqrtPi * f);
}

// erf(x) for 0 <= x < 2.5 by the series of positive terms
//   erf(x) = 2/sqrt(pi) exp(-x^2) sum_{n>=0} 2^n x^(2n+1) / (1 3 5 ... (2n+1)).
double erf_series(double x) {
  double term = x, sum = x;
  for (int n = 1; n < 200; ++n) {
    term *= 2.0 * x * x / (2 * n + 1);
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return 2.0 / kSqrtPi * std::exp(-x * x) * sum;
}

// Complementary error function for x >= 0.
double erfc_pos(double x) { return x < 2.5 ? 1.0 - erf_series(x) : erfc_cf(x); }

// E1(z) = -gamma - log z - sum_{k>=1} (-z)^k / (k k!), summed until the terms no longer
// count (at most kmax terms); for real and complex z.
template <class T>
T e1_series(T z, int kmax) {
  T term = 1.0, sum = 0.0;
  for (int k = 1; k < kmax; ++k) {
    term *= -z / static_cast<double>(k);
    const T t = term / static_cast<double>(k);
    sum += t;
    if (std::abs(t) < 1e-17 * std::abs(sum)) break;
  }
  return -kEulerGamma - std::log(z) - sum;
}

// E1(z) = exp(-z) (1/(z+1-) 1/(z+3-) 4/(z+5-) ...) by Lentz's method (at most imax
// iterations); for real and complex z.
template <class T>
T e1_continued_fraction(T z, int imax) {
  constexpr double tiny = 1e-300;
  T b = z + 1.0, c = 1.0 / tiny, d = 1.0 / b, h = d;
  for (int i = 1; i < imax; ++i) {
    const double an = -static_cast<double>(i) * i;
    b += 2.0;
    d = 1.0 / (an * d + b);
    c = b + an / c;
    const T del = c * d;
    h *= del;
    if (std::abs(del - 1.0) < 1e-16) break;
  }
  return h * std::exp(-z);
}

// E1(x) for real x > 0: the series for x <= 1, else the continued fraction.
double e1_pos(double x) { return x <= 1.0 ? e1_series(x, 100) : e1_continued_fraction(x, 1000); }

// Ei(x) for x > 0: Ei(x) = gamma + ln x + sum_{k>=1} x^k / (k k!) up to 40, the asymptotic
// series (e^x / x) sum_{k>=0} k! / x^k beyond (summed while its terms fall).
double ei_pos(double x) {
  if (x <= 40.0) {
    double term = 1.0, sum = 0.0;
    for (int k = 1; k < 400; ++k) {
      term *= x / k;
      const double t = term / k;
      sum += t;
      if (t < 1e-17 * sum) break;
    }
    return kEulerGamma + std::log(x) + sum;
  }
  double term = 1.0, sum = 1.0;
  for (int k = 1; k <= 40; ++k) {
    const double next = term * k / x;
    if (next >= term) break;
    term = next;
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return std::exp(x) / x * sum;
}

template <class T>
double plagr_eval(std::span<const T> y, std::span<const double> w, int d, int k) {
  double s = 0.0;
  for (int j = 1; j <= d + 1; ++j)
    s += w[static_cast<std::size_t>(j - 1)] *
         static_cast<double>(y[static_cast<std::size_t>(k + j - 2)]);
  return s;
}

template <class T>
double mean(std::span<const T> v) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  double s = 0.0;
  for (T a : v) s += static_cast<double>(a);
  return s / static_cast<double>(v.size());
}

}  // namespace

void plagr_fit(std::span<const double> x, double t, std::span<double> w, int c, int& d, int* k) {
  const int n = static_cast<int>(x.size());
  const int m = static_cast<int>(w.size());
  std::fill(w.begin(), w.end(), 0.0);
  d = std::min({c, n - 1, m - 1});
  if (d < 0) {  // an empty table, no weights, or a negative order
    d = -1;
    return;
  }
  auto X = [&](int i) { return x[static_cast<std::size_t>(i - 1)]; };
  if (t < X(1)) {
    w[0] = 1.0;
    if (k) *k = 1;
    return;
  }
  if (t > X(n)) {
    w[static_cast<std::size_t>(d)] = 1.0;
    if (k) *k = n - d;
    return;
  }
  int s = 0;
  if (k) {
    int l = std::max(*k, 1);
    while (l <= n - d && X(l + d) < t) ++l;
    if (l <= n - d && X(l) <= t && t <= X(l + d)) {
      s = l;
    } else {
      con_lines({"WARNING: Problem calculating starting location in plagr_fit",
                 "  Using Bisection search"});
    }
  }
  if (s == 0) s = bisect(x, t, d);
  if (k) *k = s;
  double sum = 0.0;
  for (int j = 0; j <= d; ++j) {
    double p = 1.0;
    for (int i = 0; i <= d; ++i)
      if (i != j) p *= (t - X(s + i)) / (X(s + j) - X(s + i));
    w[static_cast<std::size_t>(j)] = p;
    sum += p;
  }
  for (double& v : w) v /= sum;
}

double PLAGR_EVAL(std::span<const double> y, std::span<const double> w, int d, int k) {
  return plagr_eval(y, w, d, k);
}

double PLAGR_EVAL(std::span<const float> y, std::span<const double> w, int d, int k) {
  return plagr_eval(y, w, d, k);
}

void SECANT_SOLVE(const std::function<double(double)>& f, double target, std::array<double, 3>& x,
                  std::array<double, 2>& r, double& steptol, double& restol, int& maxit) {
  r[0] = target - f(x[0]);
  r[1] = target - f(x[1]);
  int i = 1;
  double step = 0.0;
  if (maxit >= 1) {
    while (true) {
      x[2] = x[1] - (x[0] - x[1]) * r[1] / (r[0] - r[1]);
      step = std::fabs(x[1] - x[2]);
      if (step < steptol) break;
      x[0] = x[1];
      x[1] = x[2];
      r[0] = r[1];
      r[1] = target - f(x[1]);
      if (std::fabs(r[1]) < restol) break;
      if (++i > maxit) break;
    }
  }
  maxit = i;
  steptol = step;
  restol = r[1];
}

double LOGNORMAL_PDF(double x, double mu, double sigma) {
  if (x <= 0.0) return 0.0;
  const double z = (std::log(x) - mu) / sigma;
  return std::exp(-0.5 * z * z) / (x * sigma * std::sqrt(2.0 * kPiD));
}

double LOGNORMAL_QUANTILE(double p, double mu, double sigma) {
  return std::exp(mu + std::numbers::sqrt2 * sigma * ERF_INVERSE(2.0 * p - 1.0));
}

// Start: erfinv(a) ~ sign(a) sqrt( sqrt(q^2 - L/0.140012) - q ), L = ln(1 - a^2),
// q = 2/(pi 0.140012) + L/2; then Newton steps on erf(x) = a, written with erfc in the tail
// so that values of a near +-1 keep their accuracy.
double ERF_INVERSE(double a) {
  if (std::isnan(a) || std::fabs(a) > 1.0) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(a) == 1.0) return std::copysign(std::numeric_limits<double>::infinity(), a);
  if (a == 0.0) return 0.0;
  const double s = std::copysign(1.0, a);
  const double b = std::fabs(a);
  const double one_minus_b = 1.0 - b;  // exact for b >= 0.5
  const double l = std::log(one_minus_b * (1.0 + b));
  const double q = 2.0 / (kPiD * 0.140012) + 0.5 * l;
  double x = std::sqrt(std::sqrt(q * q - l / 0.140012) - q);
  for (int it = 0; it < 4; ++it) {
    const double deriv = 2.0 / kSqrtPi * std::exp(-x * x);
    const double res = b < 0.5 ? ERF_SERIES(x) - b : one_minus_b - erfc_pos(x);
    const double dx = res / deriv;
    x -= dx;
    if (std::fabs(dx) <= 1e-16 * x) break;
  }
  return s * x;
}

double ERF_SERIES(double x) {
  if (std::isnan(x)) return x;
  if (x < 0.0) return -ERF_SERIES(-x);
  if (x < 2.5) return erf_series(x);
  return 1.0 - erfc_cf(x);
}

double EXPINT_EI(double x) {
  if (x == 0.0) return -1e25;
  if (x < 0.0) return -e1_pos(-x);
  return ei_pos(x);
}

double LOG_GAMMA(double x) { return std::lgamma(x); }

double BETA_FUNCTION(double a, double b) {
  return std::exp(LOG_GAMMA(a) + LOG_GAMMA(b) - LOG_GAMMA(a + b));
}

std::complex<double> COMPLEX_EXPINT(double x) {
  if (x == 0.0) return {1e30, 0.0};
  if (x > 0.0) return {e1_pos(x), 0.0};
  return {-ei_pos(-x), -kPiD};
}

// Off the real axis: the series E1(z) = -gamma - log z - sum_{k>=1} (-z)^k / (k k!) where it
// keeps its accuracy (|z| <= 2, or |z| + Re z <= 10, where the terms hardly cancel), else the
// continued fraction E1(z) = exp(-z) (1/(z+1-) 1/(z+3-) 4/(z+5-) ...).
void COMPLEX_EXPINT_Z(std::complex<double> z, std::complex<double>& result) {
  if (z.imag() == 0.0) {
    result = COMPLEX_EXPINT(z.real());
    return;
  }
  const double az = std::abs(z);
  if (az <= 2.0 || az + z.real() <= 10.0)
    result = e1_series(z, 5000);
  else
    result = e1_continued_fraction(z, 20000);
}

double ARRAY_MEAN(std::span<const double> values) { return mean(values); }
double ARRAY_MEAN(std::span<const float> values) { return mean(values); }

SeriesPoint series_point(std::span<const double> times, int& inc, double t) {
  const int n = static_cast<int>(times.size());
  const auto at = [&](int k) { return times[static_cast<std::size_t>(k - 1)]; };
  if (inc < 1) inc = 1;
  while (inc < n && t + 1e-20 >= at(inc + 1)) ++inc;
  if (n < 1 || t <= at(1)) return {};
  if (inc >= n) return {n, n, 0.0};
  return {inc, inc + 1, (t - at(inc)) / (at(inc + 1) - at(inc))};
}

}  // namespace zor
