// Bed composition from a grain-size distribution: log-normal distributions given by d50 and a
// spread, and the class fractions of the bed fractional composition dataset.
#include <cmath>
#include <limits>
#include <string>

#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/string_lib.h"

namespace zor {
namespace {

// No class of a log-normal bed is ever empty: the hiding and exposure factors divide by the
// fractions.
constexpr double kMinClassWeight = 1.0e-20;

// Probability that a standard normal variable lies between za and zb (za <= zb):
//   P = Phi(zb) - Phi(za),  Phi(z) = erfc(-z / sqrt 2) / 2.
// Each side of the median is written with the tail it lies in, so that a class far out in
// either tail keeps its small probability rather than the difference of two numbers near 1.
double normal_interval(double za, double zb) {
  constexpr double r = 0.70710678118654752;  // 1 / sqrt 2
  if (za >= 0.0) return 0.5 * (std::erfc(za * r) - std::erfc(zb * r));
  if (zb <= 0.0) return 0.5 * (std::erfc(-zb * r) - std::erfc(-za * r));
  return 1.0 - 0.5 * (std::erfc(-za * r) + std::erfc(zb * r));
}

// Class fractions of a log-normal distribution of the grain diameter d: ln d normal about
// mu = ln d50 with standard deviation sigma (both per cell). Each class holds the share of the
// distribution between its bounds b_k and b_k+1; the finest class also holds all grains below
// b_2 and the coarsest all grains above b_n, so that no part of the distribution is lost:
//
//   w_k = max(Phi(z_k+1) - Phi(z_k), 1e-20),   z_k = (ln b_k - mu) / sigma,
//   z_1 = -infinity,  z_n+1 = +infinity,       f_k = w_k / sum_m w_m,
//
// Phi the standard normal distribution function. The weights sum to 1 but for the floor, and
// the cumulative fraction at every inner bound is that of the distribution, so the bed's
// percentiles follow the distribution whatever the number of classes; a bed finer or coarser
// than all classes lies in the finest or the coarsest one. The fractions depend only on ratios
// of diameters, so any unit shared by the bounds and d50 gives the same ones. sigma_of(i)
// gives the spread of cell i; the caller makes sure it is positive (a spread that is not a
// number gives the floor 1e-20 in every class, and so equal fractions).
//
// Each cell writes only its own row of pb, so the result does not depend on the thread count.
template <class Spread>
void lognormal_fractions(int n, const Array1<float>& lim, const Array1<float>& d50, Spread sigma_of,
                         Array2<float>& pb) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const int ncells = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const double mu = std::log(static_cast<double>(d50(i)));
    const double sigma = sigma_of(i);
    double sum = 0.0;
    double zlo = -kInf;
    for (int k = 1; k <= n; ++k) {
      const double zhi = k < n ? (std::log(static_cast<double>(lim(k + 1))) - mu) / sigma : kInf;
      const double w = normal_interval(zlo, zhi);
      // Written so that a weight that is not a number also takes the floor.
      const double wk = w > kMinClassWeight ? w : kMinClassWeight;
      pb(i, k) = static_cast<float>(wk);
      sum += wk;
      zlo = zhi;
    }
    for (int k = 1; k <= n; ++k) pb(i, k) = static_cast<float>(pb(i, k) / sum);
  }
}

}  // namespace

// sigma = ln sigma_g, one value for every cell.
void BEDFRAC_D50SIGMA(int nsed, const Array1<float>& diamlim, const Array1<float>& d50, float sigma,
                      Array2<float>& frac) {
  const double spread = std::log(static_cast<double>(sigma));
  lognormal_fractions(
      nsed, diamlim, d50, [spread](int) { return spread; }, frac);
}

// For a log-normal distribution d16 = d50 / sigma_g and d84 = d50 sigma_g, so
// sigma = ln sqrt(d84 / d16).
void BEDFRAC_D16D50D84(int nsed, const Array1<float>& diamlim, const Array1<float>& d16,
                       const Array1<float>& d50, const Array1<float>& d84, Array2<float>& frac) {
  lognormal_fractions(
      nsed, diamlim, d50,
      [&](int i) {
        return std::log(std::sqrt(static_cast<double>(d84(i)) / static_cast<double>(d16(i))));
      },
      frac);
}

// d35 and d90 lie 0.385 standard deviations below and 1.282 above the median, so that
// sigma = ln(d90 / d35) / 1.667 ~ 0.6 ln(d90 / d35); the factor used is 0.61:
// sigma = ln (d90 / d35)^0.61.
void BEDFRAC_D35D50D90(int nsed, const Array1<float>& diamlim, const Array1<float>& d35,
                       const Array1<float>& d50, const Array1<float>& d90, Array2<float>& frac) {
  lognormal_fractions(
      nsed, diamlim, d50,
      [&](int i) {
        return std::log(std::pow(static_cast<double>(d90(i)) / static_cast<double>(d35(i)), 0.61));
      },
      frac);
}

// The dataset of class k in layer i is "<fracpath> k (i)", for example "Bed/Fraction 12 (3)"
// for class 12 of layer 3. Layers 1 .. nlay - 1 are read; the bottom layer, which the bed
// change takes to continue downwards, takes the composition of the layer above it. A dataset
// that cannot be read stops the run: a bed with a class left unset would run on values nobody
// gave.
void BEDFRAC_FRACTIONS_DATASET() {
  auto& s = sed_def;
  if (s.nlay < 2) return;
  const std::string prefix(trim_trailing(s.fracpath));
  Array1<float> values(s.mixing_fraction.size(1), 0.0f);
  for (int l = 1; l <= s.nlay - 1; ++l)
    for (int k = 1; k <= s.nsed; ++k) {
      const std::string path = prefix + " " + std::to_string(k) + " (" + std::to_string(l) + ")";
      for (int i = 1; i <= values.size(); ++i)
        values(i) = static_cast<float>(sed_layer_fraction(i, k, l));
      int status = 0;
      sed_read_scal(s.fracfile, path, values, status, &kClassFractions);
      if (status < 0) PCT_DATASET_MISSING_STOP(s.fracfile, path);
      for (int i = 1; i <= values.size(); ++i) sed_layer_fraction(i, k, l) = values(i);
    }
  for (int i = 1; i <= values.size(); ++i)
    for (int k = 1; k <= s.nsed; ++k)
      sed_layer_fraction(i, k, s.nlay) = sed_layer_fraction(i, k, s.nlay - 1);
}

}  // namespace zor
