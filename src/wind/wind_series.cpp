// Helpers shared by the wind-curve and met-station loaders.
#include "wind/wind_series.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor::wind_series {

std::string lower_ext(const std::string& file) {
  std::string ext = FILEEXT(file);
  LOWERCASE(ext);
  return ext;
}

// An existing name relative to the working directory wins over one in the card file's directory.
// The joined path is returned without checking that it exists.
std::filesystem::path beside_card_file(const std::string& name) {
  const std::filesystem::path p(std::string(trim_trailing(name)));
  std::error_code ec;
  if (p.empty() || p.is_absolute() || run_def.flowpath.empty() || std::filesystem::exists(p, ec))
    return p;
  return std::filesystem::path(run_def.flowpath) / p;
}

void check_times(const std::string& file, const std::string& what, int n,
                 const Array1<double>& times) {
  // One object serves the whole loop because each time is judged against those taken before it, so
  // records must go in by index.
  SeriesTimes order;
  for (int m = 1; m <= n; ++m) {
    const std::string back = order.take(times(m), 0, fmt::format("{:g} h", times(m)));
    if (!back.empty()) series_time_stop(file, 0, fmt::format("{}: {}", what, back));
  }
  // The loop has shown the times increase, so the first and last bound the series. An empty series
  // has neither and passes unchecked.
  if (n >= 1) series_within_run(file, what, times(1), times(n));
}

float height_factor(float z, const std::string& what) {
  // Written as a negation so that NaN is refused as well; z <= 0 would let it through.
  if (!(z > 0.0f))
    fatal_stop({fmt::format("ERROR: Anemometer height of {} must be positive", what),
                fmt::format("  Height: {} m", z)});
  // A wind measured at 10 m keeps its speed (factor 1); one at 5 m is raised by 2^(1/7), about
  // 1.104.
  return static_cast<float>(std::pow(10.0 / z, 1.0 / 7.0));
}

void check_speed_direction(const std::string& file, const std::string& path, int n,
                           const Array1<float>& speed, const Array1<float>& direction,
                           bool station) {
  // A negative n becomes zero before the cast, which would otherwise wrap to a huge unsigned count
  // and run the spans past the arrays.
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  check_read_values(std::span<const float>(speed.data(), count), 1,
                    station ? kStationSpeeds : kWindSpeeds, file,
                    "property " + path + "/Magnitude");
  check_read_values(std::span<const float>(direction.data(), count), 1,
                    station ? kStationDirections : kDirections, file,
                    "property " + path + "/Direction");
}

// Call once per series, with the grid angle already set: a second call would read u and v as speed
// and direction. Missing-value marks aren't recognised here and must be replaced beforehand.
void to_components(int n, float factor, Array1<float>& speed, Array1<float>& direction) {
  const double turn = 180.0 + grid_def.gridangle;
  for (int m = 1; m <= n; ++m) {
    const double s = static_cast<double>(speed(m)) * factor;
    // With gridangle 0, a 10 m/s wind from 270 (west) and factor 1 gives theta = 450 degrees, so u
    // = 10 and v = 0: it blows toward the east.
    const double theta = (direction(m) + turn) * kDegToRadD;
    // Both s and theta are taken before this write, since the components overwrite the inputs they
    // come from.
    speed(m) = static_cast<float>(s * std::sin(theta));
    direction(m) = static_cast<float>(s * std::cos(theta));
  }
}

}  // namespace zor::wind_series
