// Deterministic parallel sums: the index range is cut into chunks whose length depends only on
// the range's length, every chunk is summed in double precision on whichever thread takes it,
// and the chunk sums are combined in chunk order. The result is the same on any number of
// threads, and a range of one chunk is summed in plain order on the calling thread.
#pragma once

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace zor::detail {

// Below this length a loop runs on the calling thread (no parallel region).
inline constexpr int kParallelMin = 2048;
// Shortest chunk of a sum, and the largest number of chunks (longer ranges get longer chunks).
inline constexpr int kSumChunk = 4096;
inline constexpr int kMaxSumChunks = 1024;

// Two sums at once over i = lo..hi: term(i, s1, s2) adds its contributions to s1 and s2.
template <class Term>
void par_sum2(int lo, int hi, Term term, double& r1, double& r2) {
  r1 = 0.0;
  r2 = 0.0;
  const int n = hi - lo + 1;
  if (n <= 0) return;
  const int len = std::max(kSumChunk, (n + kMaxSumChunks - 1) / kMaxSumChunks);
  const int nchunks = (n + len - 1) / len;
  if (nchunks == 1) {
    for (int i = lo; i <= hi; ++i) term(i, r1, r2);
    return;
  }
  std::array<double, kMaxSumChunks> p1, p2;
#pragma omp parallel for schedule(static)
  for (int c = 0; c < nchunks; ++c) {
    const int b = lo + c * len;
    const int e = std::min(hi + 1, b + len);
    double s1 = 0.0, s2 = 0.0;
    for (int i = b; i < e; ++i) term(i, s1, s2);
    p1[c] = s1;
    p2[c] = s2;
  }
  for (int c = 0; c < nchunks; ++c) {
    r1 += p1[c];
    r2 += p2[c];
  }
}

// The same sums inside a parallel region, for code that keeps one team of threads for many
// loops: every thread of the team calls them with the same arguments; the chunks are shared
// out in a worksharing loop, whose barrier ends it, and every thread then adds the chunk sums in
// chunk order, so that each holds the result, the same bits as par_sum2's (or par_sum's, for
// each of several sums formed in one loop). The chunk sums go to one of two shared buffers in
// turn: a thread still adding those of one sum cannot be overtaken by the next sum but one,
// which waits at the barrier of the sum between.
// One TeamSum per thread, made inside the region (one team at a time uses the buffers).
inline constexpr int kTeamSumsMax = 4;  // sums formed in one loop at most
inline std::array<double, 2 * kTeamSumsMax * kMaxSumChunks> g_team_chunk_sums;

class TeamSum {
 public:
  // N sums over i = lo..hi: term(i, s) adds its contributions to s[0] .. s[N-1].
  template <std::size_t N, class Term>
  void sums(int lo, int hi, Term term, std::array<double, N>& r) {
    static_assert(N >= 1 && N <= kTeamSumsMax);
    r.fill(0.0);
    const int n = hi - lo + 1;
    if (n <= 0) return;
    const int len = std::max(kSumChunk, (n + kMaxSumChunks - 1) / kMaxSumChunks);
    const int nchunks = (n + len - 1) / len;
    double* const p = g_team_chunk_sums.data() + parity_ * kTeamSumsMax * kMaxSumChunks;
    parity_ = 1 - parity_;
#pragma omp for schedule(static)
    for (int c = 0; c < nchunks; ++c) {
      const int b = lo + c * len;
      const int e = std::min(hi + 1, b + len);
      std::array<double, N> s{};
      for (int i = b; i < e; ++i) term(i, s);
      for (std::size_t k = 0; k < N; ++k) p[N * c + k] = s[k];
    }
    for (int c = 0; c < nchunks; ++c)
      for (std::size_t k = 0; k < N; ++k) r[k] += p[N * c + k];
  }
  template <class Term>
  void sum2(int lo, int hi, Term term, double& r1, double& r2) {
    std::array<double, 2> r;
    sums(
        lo, hi, [&](int i, std::array<double, 2>& s) { term(i, s[0], s[1]); }, r);
    r1 = r[0];
    r2 = r[1];
  }
  template <class Term>
  double sum(int lo, int hi, Term term) {
    std::array<double, 1> r;
    sums(
        lo, hi, [&](int i, std::array<double, 1>& s) { s[0] += term(i); }, r);
    return r[0];
  }

 private:
  int parity_ = 0;
};

// Sum of term(i) over i = lo..hi (inclusive), term returning double.
template <class Term>
double par_sum(int lo, int hi, Term term) {
  double s = 0.0, unused = 0.0;
  par_sum2(
      lo, hi, [&](int i, double& s1, double&) { s1 += term(i); }, s, unused);
  return s;
}

}  // namespace zor::detail
