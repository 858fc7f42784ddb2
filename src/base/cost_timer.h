// The cost timers: wall time of the parts of a computation, for the benchmarks that show where
// the time goes. They are compiled in only with the CMake option ZOR_COST_TIMERS; otherwise a
// timed scope compiles to nothing, so the kernels hold no timing code. The results never depend
// on them.
//
//   {
//     CostScope timed(wave_def.wvcost.integ);  // adds the scope's wall time to the total
//     ...
//   }
#pragma once

#include <omp.h>

namespace zor {

#ifdef ZOR_COST_TIMERS
inline constexpr bool kCostTimers = true;
#else
inline constexpr bool kCostTimers = false;
#endif

// Adds the wall time (s) from its construction to its end to `total`, when the timers are in.
class CostScope {
 public:
  explicit CostScope(double& total, bool on = true) {
    if constexpr (kCostTimers) {
      if (on) {
        total_ = &total;
        t0_ = omp_get_wtime();
      }
    }
  }
  ~CostScope() {
    if constexpr (kCostTimers) {
      if (total_ != nullptr) *total_ += omp_get_wtime() - t0_;
    }
  }
  CostScope(const CostScope&) = delete;
  CostScope& operator=(const CostScope&) = delete;

 private:
  double* total_ = nullptr;
  double t0_ = 0.0;
};

}  // namespace zor
