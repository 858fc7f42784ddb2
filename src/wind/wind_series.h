// Helpers shared by the wind-curve and met-station loaders: where an input file lies, checks of
// a loaded series, and the turn from speed and direction into wind components.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "base/array.h"
#include "util/quantity.h"

namespace zor::wind_series {

// The extension of a file name in lower case ("" when there is none).
std::string lower_ext(const std::string& file);

// A file or directory name as the run finds it: as given when it exists so (the card readers
// return names found that way), otherwise a relative name lies in the card file's directory.
std::filesystem::path beside_card_file(const std::string& name);

// Stops the run unless the n times of a series of `file` increase strictly and a record lies
// within the run (series_within_run). `what` names the series in the message (a station or the
// wind curve).
void check_times(const std::string& file, const std::string& what, int n,
                 const Array1<double>& times);

// Power-law profile factor (10 / z)^(1/7) that brings a wind measured at height z (m) to the
// 10 m height of the drag law. A height that is not positive stops the run naming `what`.
float height_factor(float z, const std::string& what);

// The speed and the direction of a met station's series, whose files mark a missing value by
// a speed below -90 or a direction below -900 (-999 in either: METSTA_INIT takes the record as
// calm).
inline constexpr ReadRange kStationSpeeds = with_missing_below(kWindSpeeds, -90.0f);
inline constexpr ReadRange kStationDirections = with_missing_below(kDirections, -900.0f);
// The quantities of the two value columns of a wind curve and of a station's series.
inline constexpr std::array<const ReadRange*, 2> kSpeedDirection{&kWindSpeeds, &kDirections};
inline constexpr std::array<const ReadRange*, 2> kStationSpeedDirection{&kStationSpeeds,
                                                                        &kStationDirections};

// Stops the run at the first speed or direction of a PLOV wind series (`Magnitude`,
// `Direction` of the group at `path`) beyond its quantity's range, naming the entry; a
// station's series may mark missing values (kStationSpeeds, kStationDirections).
void check_speed_direction(const std::string& file, const std::string& path, int n,
                           const Array1<float>& speed, const Array1<float>& direction,
                           bool station = false);

// Turns n records of speed (m/s) and direction (degrees, the compass bearing the wind comes
// from) into wind components in the grid's axes, in place:
//   s = speed x factor,  theta = direction + 180 + gridangle,
//   u = s sin(theta),    v = s cos(theta).
// On return speed holds u and direction holds v.
void to_components(int n, float factor, Array1<float>& speed, Array1<float>& direction);

}  // namespace zor::wind_series
