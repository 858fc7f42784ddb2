// Pi and the factors between degrees and radians, one definition for the whole model, and the
// largest whole number a double holds exactly.
//
// Formulas evaluated in single precision use the float constants; those evaluated in double
// use the ones ending in D. The two are not interchangeable bit for bit: a float constant
// widened to double differs from the double one in the eighth digit.
#pragma once

#include <cstdint>
#include <numbers>

namespace zor {

inline constexpr double kPiD = std::numbers::pi;
inline constexpr double kDegToRadD = std::numbers::pi / 180.0;
inline constexpr double kRadToDegD = 180.0 / std::numbers::pi;

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
inline constexpr float kSqrt2 = std::numbers::sqrt2_v<float>;
// pi / 180 rounded to single precision, and the factor back that the model's single-precision
// directions have always used: 57.2957764, one float short of 180 / pi (57.2957795).
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.2957764f;
static_assert(kDegToRad == static_cast<float>(kDegToRadD), "pi / 180 in single precision");

// A double holds every whole number up to 2^53 exactly: the largest count (of steps, time
// units or bytes) that a file keeps as a double.
inline constexpr double kExactCount = 9007199254740992.0;  // 2^53
static_assert(kExactCount == static_cast<double>(std::int64_t{1} << 53), "2^53");

}  // namespace zor
