// The model clock, counted in 1/256 of the base time step so that halved and doubled steps
// add up exactly, and the cosine ramp of the forcing.
#include <algorithm>
#include <cmath>

#include "util/feature.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

void set_model_time_units(std::int64_t units) {
  auto& r = run_def;
  r.tunits = units;
  r.timesec = r.timestart + static_cast<double>(units) * r.dtime0 / 256.0;
  r.timehrs = r.timesec / 3600.0;
}

std::int64_t time_units_of(double dt) {
  return run_def.dtime0 > 0.0 ? std::llround(dt / run_def.dtime0 * 256.0) : 0;
}

float COS_RAMP(float t, float T) { return 0.5f - 0.5f * std::cos(kPi * std::min(t, T) / T); }

double ramp_at(double t, double T) { return t >= T ? 1.0 : 0.5 - 0.5 * std::cos(kPiD * t / T); }

// From the ramp's integral, int_0^s r = s / 2 - T sin(pi s / T) / (2 pi) (s <= T), s - T / 2
// after.
double ramp_mean(double t, double span, double T) {
  if (!(span > 0.0)) return ramp_at(t, T);
  const auto area = [T](double s) {
    return s >= T ? s - 0.5 * T : 0.5 * s - T * std::sin(kPiD * s / T) / (2.0 * kPiD);
  };
  return (area(t) - area(t - span)) / span;
}

}  // namespace zor
