// Bed composition from a grain-size distribution: log-normal distributions given by d50 and a
// spread, and the class fractions of the bed fractional composition dataset.
#include <cmath>
#include <string>

#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/num_lib.h"
#include "util/string_lib.h"

namespace zor {
namespace {

// No class of a log-normal bed is ever empty: the hiding and exposure factors divide by the
// fractions.
constexpr double kMinClassWeight = 1.0e-20;

// Class fractions of a log-normal distribution of the grain diameter d, with ln d normal about
// mu = ln d50 and standard deviation sigma (both per cell):
//
//   w_k = max(p(D_k; mu, sigma) (b_k+1 - b_k), 1e-20),   f_k = w_k / sum_m w_m,
//
// p the log-normal density, D_k the characteristic diameter of class k between the bounds
// b_k and b_k+1. The weight is the density at the class diameter times the class width, so the
// fractions do not depend on the unit of the diameters as long as all share one. sigma_of(i)
// gives the spread of cell i; the caller makes sure it is positive (a zero or undefined spread
// gives weights that are not numbers, and these become the floor 1e-20 in every class).
//
// Each cell writes only its own row of pb, so the result does not depend on the thread count.
template <class Spread>
void lognormal_fractions(int n, const Array1<float>& diam, const Array1<float>& lim,
                         const Array1<float>& d50, Spread sigma_of, Array2<float>& pb) {
  const int ncells = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const double mu = std::log(static_cast<double>(d50(i)));
    const double sigma = sigma_of(i);
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      const double width = static_cast<double>(lim(k + 1)) - static_cast<double>(lim(k));
      const double w = LOGNORMAL_PDF(diam(k), mu, sigma) * width;
      // Written so that a weight that is not a number also takes the floor.
      const double wk = w > kMinClassWeight ? w : kMinClassWeight;
      pb(i, k) = static_cast<float>(wk);
      sum += wk;
    }
    for (int k = 1; k <= n; ++k) pb(i, k) = static_cast<float>(pb(i, k) / sum);
  }
}

}  // namespace

// sigma = ln sigma_g, one value for every cell.
void BEDFRAC_D50SIGMA(int nsed, const Array1<float>& diam, const Array1<float>& diamlim,
                      const Array1<float>& d50, float sigma, Array2<float>& frac) {
  const double spread = std::log(static_cast<double>(sigma));
  lognormal_fractions(
      nsed, diam, diamlim, d50, [spread](int) { return spread; }, frac);
}

// For a log-normal distribution d16 = d50 / sigma_g and d84 = d50 sigma_g, so
// sigma = ln sqrt(d84 / d16).
void BEDFRAC_D16D50D84(int nsed, const Array1<float>& diam, const Array1<float>& diamlim,
                       const Array1<float>& d16, const Array1<float>& d50, const Array1<float>& d84,
                       Array2<float>& frac) {
  lognormal_fractions(
      nsed, diam, diamlim, d50,
      [&](int i) {
        return std::log(std::sqrt(static_cast<double>(d84(i)) / static_cast<double>(d16(i))));
      },
      frac);
}

// d35 and d90 lie 0.385 standard deviations below and 1.282 above the median, so that
// sigma = ln(d90 / d35) / 1.667 ~ 0.6 ln(d90 / d35); the factor used is 0.61:
// sigma = ln (d90 / d35)^0.61.
void BEDFRAC_D35D50D90(int nsed, const Array1<float>& diam, const Array1<float>& diamlim,
                       const Array1<float>& d35, const Array1<float>& d50, const Array1<float>& d90,
                       Array2<float>& frac) {
  lognormal_fractions(
      nsed, diam, diamlim, d50,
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
  Array1<float> values(s.pbk.size(1), 0.0f);
  for (int l = 1; l <= s.nlay - 1; ++l)
    for (int k = 1; k <= s.nsed; ++k) {
      const std::string path = prefix + " " + std::to_string(k) + " (" + std::to_string(l) + ")";
      for (int i = 1; i <= values.size(); ++i) values(i) = s.pbk(i, k, l);
      int status = 0;
      sed_read_scal(s.fracfile, path, values, status);
      if (status < 0) PCT_DATASET_MISSING_STOP(s.fracfile, path);
      for (int i = 1; i <= values.size(); ++i) s.pbk(i, k, l) = values(i);
    }
  for (int i = 1; i <= s.pbk.size(1); ++i)
    for (int k = 1; k <= s.nsed; ++k) s.pbk(i, k, s.nlay) = s.pbk(i, k, s.nlay - 1);
}

}  // namespace zor
