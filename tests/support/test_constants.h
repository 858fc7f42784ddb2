// Constants the tests share.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>

namespace zor::test {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDeg = kPi / 180.0;  // one degree in radians
inline constexpr double kG = 9.81;           // gravity of the flow model (m/s^2)
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// One unit in the last place of a bed elevation zb (m): how far a single-precision bed can lie
// from the start bed plus the bed change the model keeps in double.
inline float bed_ulp(float zb) {
  const float a = std::fabs(zb);
  return std::nextafter(a, kInf) - a;
}

}  // namespace zor::test
