// Entry points of the shared utilities that the model's subsystems call: the model clock in
// units of 1/256 of the base step and the cosine ramp.
#pragma once

#include <cstdint>

namespace zor {

// Sets the model time to timestart + units x dtime0/256 (timesec, timehrs, tunits).
void set_model_time_units(std::int64_t units);
// The number of 1/256 base-step units of a step of dt seconds.
std::int64_t time_units_of(double dt);
// Ramp 0.5 - 0.5 cos(pi min(t, T)/T), t and T in hours; T > 0.
float COS_RAMP(float t, float T);
// The same ramp in double precision, for the integrals of a step (quadrature within it).
double ramp_at(double t, double T);
// The ramp's mean over the step (t - span, t), hours, from its integral: a constant discharge
// passes its ramped volume on any sequence of steps. A step that holds the time (span 0)
// takes the ramp at t.
double ramp_mean(double t, double span, double T);

}  // namespace zor
