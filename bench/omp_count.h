// Counts of the OpenMP parallel regions and barriers a piece of code goes through, taken by
// wrapping the entry points of the GNU OpenMP runtime at link time (the program is linked with
// -Wl,--wrap=GOMP_...; see CMakeLists.txt). A region counts once, at its start, unless it runs
// on one thread by its `if` clause (the compiler then asks for a team of one); a barrier counts
// once per team (on the team's first thread): the implicit barriers at the end of worksharing
// loops and singles without `nowait`, and explicit barriers. The join at the end of each region
// is a barrier as well; the total counts it with the region.
#pragma once

#include <omp.h>

#include <atomic>

struct OmpCounts {
  long regions = 0;   // parallel regions that fork a team
  long barriers = 0;  // barriers inside regions (the joins at their ends not included)
};

inline std::atomic<long> g_omp_regions{0};
inline std::atomic<long> g_omp_barriers{0};

inline OmpCounts omp_counts() { return {g_omp_regions.load(), g_omp_barriers.load()}; }

extern "C" {
void __real_GOMP_parallel(void (*fn)(void*), void* data, unsigned nthreads, unsigned flags);
void __real_GOMP_barrier();
void __real_GOMP_loop_end();

inline void count_region(unsigned nthreads) {
  if (nthreads != 1) g_omp_regions.fetch_add(1, std::memory_order_relaxed);
}
inline void count_barrier() {
  if (omp_get_thread_num() == 0) g_omp_barriers.fetch_add(1, std::memory_order_relaxed);
}

void __wrap_GOMP_parallel(void (*fn)(void*), void* data, unsigned nthreads, unsigned flags) {
  count_region(nthreads);
  __real_GOMP_parallel(fn, data, nthreads, flags);
}
void __wrap_GOMP_barrier() {
  count_barrier();
  __real_GOMP_barrier();
}
void __wrap_GOMP_loop_end() {
  count_barrier();
  __real_GOMP_loop_end();
}
}
