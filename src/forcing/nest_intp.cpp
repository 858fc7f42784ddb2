// Parent values at the cells of a nested boundary: the weighted mean over each cell's parent
// points, and the filling of cells left without a value from their neighbours along the string.
#include "forcing/nest.h"

namespace zor {

// Values of -90 and below are the null value (-999) of inactive or dry parent points:
//   f_i = sum_k w_ik f_k / sum_k w_ik   over the points k of cell i with f_k > -90,
// and the default when those weights sum below 1e-4.
void NEST_INTP_INDEX(int nb, const Array2<int>& ind, const Array2<float>& w, float defval,
                     const Array2<float>& pbuf, int pcol, Array2<float>& bbuf, int bcol) {
  for (int i = 1; i <= nb; ++i) {
    float sum = 0.0f, wsum = 0.0f;
    for (int j = 1; j <= ind(i, 0); ++j) {
      const float f = pbuf(ind(i, j), pcol);
      if (f > -90.0f) {
        sum += w(i, j) * f;
        wsum += w(i, j);
      }
    }
    bbuf(i, bcol) = wsum < 1.0e-4f ? defval : sum / wsum;
  }
}

// A flagged cell i between its nearest valid cells b < i < e along the string:
//   f_i = (1 - x) f_b + x f_e,  x = (i - b) / (e - b);
// next to only one valid cell it takes that cell's value. Filled cells keep their flag and
// never serve as neighbours; cells flagged 2 are neither filled nor used.
void NEST_GAP_FILL(int nb, const Array1<int>& flags, Array1<float>& values, int& nleft) {
  nleft = 0;
  for (int i = 1; i <= nb; ++i) {
    if (flags(i) != 1) continue;
    int b = 0, e = 0;
    for (int m = i - 1; m >= 1 && b == 0; --m)
      if (flags(m) == 0) b = m;
    for (int m = i + 1; m <= nb && e == 0; ++m)
      if (flags(m) == 0) e = m;
    if (b > 0 && e > 0) {
      const float x = static_cast<float>(i - b) / static_cast<float>(e - b);
      values(i) = (1.0f - x) * values(b) + x * values(e);
    } else if (b > 0) {
      values(i) = values(b);
    } else if (e > 0) {
      values(i) = values(e);
    } else {
      ++nleft;
    }
  }
}

}  // namespace zor
