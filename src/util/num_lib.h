// Numerical helpers shared by the model: the time-series interpolation weights every series
// goes through (plagr_fit), a secant root finder, lognormal density and quantile, error
// function and its inverse, exponential integrals, ln-gamma and beta functions, an
// index-returning sort and an array mean. None keeps state.
//
// The special functions compute in double and stay accurate over their whole range.
#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <functional>
#include <span>
#include <utility>

namespace zor {

// One third, the double nearest to 1/3 (the value 1.0 / 3.0 gives).
inline constexpr double kOneThird = 1.0 / 3.0;
// One third in single precision, the float nearest to 1/3 (the value 1.0f / 3.0f gives).
inline constexpr float kOneThirdF = static_cast<float>(kOneThird);
static_assert(kOneThirdF == 1.0f / 3.0f, "1/3 rounded once to float");

// Weights of a piecewise Lagrange interpolation of order d over a window x(k .. k+d) of a
// series table x(1..N) (strictly increasing times) at time t:
//   w(j+1) = prod_{i=0..d, i!=j} (t - x(k+i)) / (x(k+j) - x(k+i)),  j = 0..d,
// then normalised so the M weights sum to 1; the interpolated value is
// sum_{j=1..d+1} w(j) y(k+j-1) (PLAGR_EVAL).
//   x: the table (x[0] is x(1)); w: the M weights (out); c: requested order;
//   d (out): order used, min(c, N-1, M-1); k (in/out, optional): 1-based start of the window.
// Before the table the first value is held (w(1) = 1, k = 1); after it the last one
// (w(d+1) = 1, k = N-d). Inside, the window is searched forward from the kept k: the first
// window at or after k whose last time is not before t. When the kept k lies beyond t (time
// went back) the console gets "WARNING: Problem calculating starting location in plagr_fit"
// and "  Using Bisection search", and the window starts at the interval that holds t, as it
// does whenever k is not given. An empty table gives d = -1 and all weights 0.
void plagr_fit(std::span<const double> x, double t, std::span<double> w, int c, int& d,
               int* k = nullptr);

// A level s interpolated at t over records first..last of a series (times(j), value(j) the
// record's level) held within the two records t lies between, times(j) <= t <= times(j + 1):
//   min(v_j, v_j+1) <= s <= max(v_j, v_j+1).
// A quadratic or cubic through a turn of the curve would otherwise overshoot it (or leave a
// flat stretch) between two records that barely differ. Outside the records s stands as it is.
template <class Times, class Value>
double held_within_records(const Times& times, int first, int last, double t, double s,
                           Value value) {
  for (int j = first; j < last; ++j) {
    if (times(j) <= t && t <= times(j + 1)) {
      const double a = value(j), b = value(j + 1);
      return std::clamp(s, std::min(a, b), std::max(a, b));
    }
  }
  return s;
}

// sum_{j=1..d+1} w(j) y(k+j-1); 0 when d is negative. k is 1-based.
double PLAGR_EVAL(std::span<const double> y, std::span<const double> w, int d, int k);
double PLAGR_EVAL(std::span<const float> y, std::span<const double> w, int d, int k);

// Secant iteration for f(x) = target from the two estimates x[0], x[1]; the newest estimate
// is left in x[2]. r holds the last two residuals target - f. Ends when a step is below
// steptol, the newest |residual| is below restol, or after maxit iterations; then maxit
// returns the iteration count, steptol the last step and restol the last residual (signed).
// With maxit below 1 only the two starting points are evaluated and x is left unchanged.
void SECANT_SOLVE(const std::function<double(double)>& f, double target, std::array<double, 3>& x,
                  std::array<double, 2>& r, double& steptol, double& restol, int& maxit);

// Lognormal density exp(-((ln x - mu)/sigma)^2 / 2) / (x sigma sqrt(2 pi)); 0 for x <= 0.
double LOGNORMAL_PDF(double x, double mu, double sigma);
// Lognormal quantile exp(mu + sqrt(2) sigma erfinv(2p - 1)); exp(mu) at p = 0.5.
double LOGNORMAL_QUANTILE(double p, double mu, double sigma);
// Inverse error function on (-1, 1): a closed-form start refined by Newton steps; +-infinity
// at +-1, NaN beyond.
double ERF_INVERSE(double a);
// Error function: power series for |x| < 2.5, continued fraction of erfc beyond;
// erf(-x) = -erf(x).
double ERF_SERIES(double x);
// Exponential integral Ei(x) (principal value); -1e25 at x = 0.
double EXPINT_EI(double x);
// ln|Gamma(x)|.
double LOG_GAMMA(double x);
// Beta function exp(lnGamma(a) + lnGamma(b) - lnGamma(a + b)).
double BETA_FUNCTION(double a, double b);
// Exponential integral E1(x) of a real x as a complex value: imaginary part -pi for x < 0;
// 1e30 at x = 0.
std::complex<double> COMPLEX_EXPINT(double x);
// E1(z) for a complex z (on the negative real axis as COMPLEX_EXPINT); 1e30 at z = 0.
void COMPLEX_EXPINT_Z(std::complex<double> z, std::complex<double>& result);

// Sort values ascending in place by selection (the first of equal smallest values comes
// first, then it is swapped into place) and, when perm is given (same size), return in
// perm(j) the original 1-based position of the j-th smallest value.
template <class T>
void SORT_INDEX(std::span<T> values, std::span<int> perm = {}) {
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int>(i + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t m = i;
    for (std::size_t j = i + 1; j < n; ++j)
      if (values[j] < values[m]) m = j;
    if (m != i) {
      std::swap(values[i], values[m]);
      if (!perm.empty()) std::swap(perm[i], perm[m]);
    }
  }
}

inline void SORT_INDEX(std::span<float> values, std::span<int> perm = {}) {
  SORT_INDEX<float>(values, perm);
}
inline void SORT_INDEX(std::span<double> values, std::span<int> perm = {}) {
  SORT_INDEX<double>(values, perm);
}
inline void SORT_INDEX(std::span<int> values, std::span<int> perm = {}) {
  SORT_INDEX<int>(values, perm);
}

// Mean of the values; NaN when there are none.
double ARRAY_MEAN(std::span<const double> values);
double ARRAY_MEAN(std::span<const float> values);

// Where a boundary series stands at the model time: its value is (1 - w) v(lo) + w v(hi).
struct SeriesPoint {
  int lo = 1, hi = 1;
  double w = 0.0;
};
// A series of ntimes entries at increasing times (h). The entry index inc (from 1) only moves
// forward, to the last entry whose time t has reached (t + 1e-20 >= time). Between two times
// the value is linear in t; up to the first time it is the first entry, from the last time on
// the last, and a series of one entry is constant.
SeriesPoint series_point(std::span<const double> times, int& inc, double t);

// Integral over the step (t - span, t), span > 0, of a series given at the increasing times
// `times`, divided by the span: the step is cut at the times it spans and piece(a, b, j) integrates
// the series over each piece [a, b], j the 0-based index of the first time after a (j = size:
// beyond the last), within which one interpolant holds. The times are found by bisection, so a
// step taken again from an earlier time (a halved step) finds its own.
template <class Piece>
double mean_over_step(std::span<const double> times, double t, double span, Piece piece) {
  const std::size_t n = times.size();
  const double t0 = t - span;
  auto j =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t0) - times.begin());
  double sum = 0.0, a = t0;
  while (a < t) {
    const double b = j < n ? std::min(times[j], t) : t;
    sum += piece(a, b, j);
    a = b;
    ++j;
  }
  return sum / span;
}

// Mean over the step (t - span, t) of such a series, whose entry k has the value value(k):
//   (1 / span) integral_{t - span}^{t} v(s) ds.
// On each piece between its entries the series is linear (or constant beyond the ends), so its
// mean there is its value at the piece's middle. A load or a concentration given as a series
// then brings in its own amount on any sequence of steps, where the value at the step's end
// would miss it wherever steps change length on a rising or falling series. A step that holds
// the time (span 0) takes the value at t.
template <class Value>
double series_step_mean(std::span<const double> times, double t, double span, Value value) {
  const std::size_t n = times.size();
  // The series within the piece that ends before entry j (0-based; j = n: beyond the last).
  const auto within = [&](std::size_t j, double s) -> double {
    if (j == 0) return static_cast<double>(value(1));
    if (j >= n) return static_cast<double>(value(static_cast<int>(n)));
    const double w = (s - times[j - 1]) / (times[j] - times[j - 1]);
    return (1.0 - w) * static_cast<double>(value(static_cast<int>(j))) +
           w * static_cast<double>(value(static_cast<int>(j) + 1));
  };
  if (!(span > 0.0)) {
    const auto j =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    return within(j, t);
  }
  return mean_over_step(times, t, span, [&](double a, double b, std::size_t j) {
    return (b - a) * within(j, 0.5 * (a + b));
  });
}

}  // namespace zor
