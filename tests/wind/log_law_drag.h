// The drag coefficient of the log law that the wind tests check the wind stress against:
// (0.4 / (14.56 - 2 ln U))^2, with U at least 0.01 m/s.
#pragma once

#include <algorithm>
#include <cmath>

namespace zor::test {

inline double log_law_drag(double u) {
  return std::pow(0.4 / (14.56 - 2.0 * std::log(std::max(u, 0.01))), 2);
}

}  // namespace zor::test
