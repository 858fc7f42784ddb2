// Grain-size percentiles of the mixing layer.
#include <cmath>

#include "grid/grid_def.h"
#include "sediment/feature.h"

namespace zor {

// The p-th percentile diameter of the mixing layer of every active cell, from the class
// fractions f_k = pbk(i, k, 1) and the class bounds b_1 < ... < b_nsed+1 (m).
//
// With the cumulative fractions F_0 = 0, F_k = F_k-1 + f_k, class k holds the percentile when
// F_k-1 < p <= F_k. Inside it ln d runs linearly from ln b_k at F_k-1 to ln b_k+1 at F_k:
//   w = (F_k - p) / (F_k - F_k-1),   d_p = exp((1 - w) ln b_k+1 + w ln b_k).
// Below the distribution (p = 0) d_p = b_1; at or beyond its top (p >= F_nsed, also when the
// fractions are all zero or sum to less than p) d_p = b_nsed+1. An empty class inside the
// distribution has F_k-1 = F_k and is never chosen.
//
// Each cell is independent and writes only dp(i), so the result does not depend on the
// number of threads. The logarithms of the bounds (lndiamlim) are taken once at set-up; a cell
// costs one exponential and allocates nothing. Ghost cells are not touched.
void SEDPERCENTILE(int p, Array1<float>& dp) {
  const auto& s = sed_def;
  const auto& pbk = s.pbk;
  const auto& b = s.diamlim;
  const auto& lnb = s.lndiamlim;
  const int nsed = s.nsed;
  const int ncells = grid_def.ncells;
  const float pf = static_cast<float>(p) / 100.0f;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float d = b(1);
    float below = 0.0f;  // F_k-1
    for (int k = 1; k <= nsed; ++k) {
      const float top = below + pbk(i, k, 1);  // F_k
      if (top >= pf && pf > below) {
        const float w = (top - pf) / (top - below);
        d = std::exp((1.0f - w) * lnb(k + 1) + w * lnb(k));
      }
      below = top;
    }
    if (pf >= below) d = b(nsed + 1);
    dp(i) = d;
  }
}

}  // namespace zor
