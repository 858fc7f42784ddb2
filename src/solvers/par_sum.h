// Deterministic parallel sums: every thread sums its own contiguous block of the index range
// in double precision, and the partial sums are combined in thread order, so a result depends
// only on the number of threads (not on which thread finishes first).
#pragma once

#include <omp.h>

#include <algorithm>
#include <array>

namespace zor::detail {

inline constexpr int kMaxSumThreads = 256;
// Below this length a sum runs on the calling thread (no parallel region).
inline constexpr int kParallelMin = 2048;

// Two sums at once over i = lo..hi: term(i, s1, s2) adds its contributions to s1 and s2.
template <class Term>
void par_sum2(int lo, int hi, Term term, double& r1, double& r2) {
  r1 = 0.0;
  r2 = 0.0;
  const int n = hi - lo + 1;
  if (n <= 0) return;
  if (n < kParallelMin) {
    for (int i = lo; i <= hi; ++i) term(i, r1, r2);
    return;
  }
  std::array<double, kMaxSumThreads> p1{}, p2{};
  const int nthr = std::min(omp_get_max_threads(), kMaxSumThreads);
#pragma omp parallel num_threads(nthr)
  {
    const int t = omp_get_thread_num();
    const int nt = omp_get_num_threads();
    const int b = lo + static_cast<int>(static_cast<long long>(n) * t / nt);
    const int e = lo + static_cast<int>(static_cast<long long>(n) * (t + 1) / nt);
    double s1 = 0.0, s2 = 0.0;
    for (int i = b; i < e; ++i) term(i, s1, s2);
    p1[t] = s1;
    p2[t] = s2;
  }
  for (int t = 0; t < nthr; ++t) {
    r1 += p1[t];
    r2 += p2[t];
  }
}

// Sum of term(i) over i = lo..hi (inclusive), term returning double.
template <class Term>
double par_sum(int lo, int hi, Term term) {
  double s = 0.0, unused = 0.0;
  par_sum2(
      lo, hi, [&](int i, double& s1, double&) { s1 += term(i); }, s, unused);
  return s;
}

}  // namespace zor::detail
