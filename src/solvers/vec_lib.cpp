/*
 * Runs elementwise loops that use several OpenMP threads only from detail::kParallelMin elements
 * on, and hands the sums to par_sum. The float sums round the double ones, and the scalings and
 * the column combination share AESMBK and AESMBPAK. No state is kept between calls.
 */
#include "solvers/vec_lib.h"

#include <cmath>

#include "solvers/par_sum.h"

namespace zor {

bool ISNAN(float x) { return std::isnan(x); }

double dot_d(int n, const float* a, const float* b) {
  // Widening before the multiplication makes each product exact, since two 24-bit significands fit
  // in a double's 53 bits.
  return detail::par_sum(0, n - 1, [&](int i) { return double(a[i]) * double(b[i]); });
}
double sumsq_d(int n, const float* a) {
  return detail::par_sum(0, n - 1, [&](int i) { return double(a[i]) * double(a[i]); });
}
double sumabs_d(int n, const float* a) {
  return detail::par_sum(0, n - 1, [&](int i) { return std::fabs(double(a[i])); });
}

float ADBK(int n, const float* a, const float* b) { return static_cast<float>(dot_d(n, a, b)); }
float ADAK(int n, const float* a) { return static_cast<float>(sumsq_d(n, a)); }
float SUMABSK(int n, const float* a) { return static_cast<float>(sumabs_d(n, a)); }

void AESMBPAK(int n, float s, const float* b, float* a) {
  if (s == 0.0f) return;  // b is not read: non-finite elements of b never reach a
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) a[i] = s * b[i] + a[i];
}

void AEAPBK(int n, float* a, const float* b) {
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) a[i] = a[i] + b[i];
}

void AESMBK(int n, float s, const float* b, float* a) {
  // Zeros are stored without reading b, so a NaN or infinity there cannot survive as 0*b.
  if (s == 0.0f) {
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
    for (int i = 0; i < n; ++i) a[i] = 0.0f;
    return;
  }
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) a[i] = s * b[i];
}

// Working in place is sound because element i depends on element i alone.
void AESMAK(int n, float s, float* a) { AESMBK(n, s, a, a); }

void AEAMBK(int n, float* a, const float* b) {
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) a[i] = a[i] * b[i];
}

void CEAMBK(int n, const float* a, const float* b, float* c) {
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) c[i] = a[i] * b[i];
}

void AESUMBMCK(int n, int m, const float* b, const float* c, float* a) {
  if (n <= 0 || m <= 0) return;
  // The first column overwrites a, so a needs no initial value; it must not overlap the later
  // columns, which are read afterwards.
  AESMBK(n, c[0], b, a);
  for (int j = 1; j < m; ++j) AESMBPAK(n, c[j], b + static_cast<long>(j) * n, a);
}

void CEAAMBK(int n, const float* aa, const int* ja, const int* ia, const float* x, float* c) {
#pragma omp parallel for schedule(static) if (n >= detail::kParallelMin)
  for (int i = 0; i < n; ++i) {
    float s = 0.0f;
    // Both indices are 1-based: ia[i] = 1 and ia[i+1] = 4 read aa[0] to aa[2]. An empty row gives
    // 0. c must not overlap x, which other rows still read.
    for (int k = ia[i]; k < ia[i + 1]; ++k) s += aa[k - 1] * x[ja[k - 1] - 1];
    c[i] = s;
  }
}

}  // namespace zor
