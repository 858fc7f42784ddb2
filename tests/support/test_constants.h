// Constants the tests share.
#pragma once

#include <limits>
#include <numbers>

namespace zor::test {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDeg = kPi / 180.0;  // one degree in radians
inline constexpr double kG = 9.81;           // gravity of the flow model (m/s^2)
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace zor::test
