// The quantities the program reads and the range each may take, named once.
//
// Every reader of a quantity (a card, a line of a text file, an entry of a PLOV dataset) holds
// what it reads to the quantity's range here, so that one latitude, one wind speed or one
// pressure is refused alike wherever it is written. A value beyond its range is no value of a
// coastal model but a damaged or mistaken input (a value written as 1e30, a sign or a unit
// mistaken), which would otherwise end in a divergence far from its cause or run silently.
// The manual lists the named quantities in one table (docs/running.md, "Ranges of the values
// read"), and a test holds that table to kQuantities.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zor {

// The values a reader accepts: finite, and between `lowest` and `limit` in `unit` (empty: the
// units of the file). `what` names the values in the message ("A depth"). The null value -999
// lies within every range that reaches below it; a range of values that cannot be negative (a
// salinity) sets `lowest`, the least value taken, in place of -limit.
struct ReadRange {
  const char* what;
  float limit;
  float lowest = -limit;
  const char* unit = "";
  // A reader whose files mark a missing value by a value below a bound (a station series' -999)
  // takes such values too; the quantity's own range does not.
  bool marks_missing = false;
  float missing_below = 0.0f;
  // For a value beyond the range, the unit it was likely written in ("" when none fits),
  // said after the rule.
  std::string (*unit_hint)(double v) = nullptr;
};
// The range of a quantity for a reader whose files mark a missing value by a value below
// `below`.
constexpr ReadRange with_missing_below(ReadRange range, float below) {
  range.marks_missing = true;
  range.missing_below = below;
  return range;
}
// Whether v is finite and lies within the range (or marks a missing value).
bool in_range(const ReadRange& range, double v);
// The sentence that says what the range holds ("A latitude must lie between -90 and 90 deg").
std::string range_rule(const ReadRange& range);
// The same for the value v read, followed by the unit v was likely written in when the range
// knows one ("...; 101 reads as kPa, 1010 mbar").
std::string range_rule(const ReadRange& range, double v);
// The unit a sea-level pressure beyond its range in mbar was likely written in: kPa (101.3),
// inHg (29.92), Pa (101325) or bar and atm (1.013), with the value in mbar; "" for none.
std::string pressure_unit_hint(double v);

// ---- The quantities of the model's inputs ----
// Latitudes (deg, north positive): a pole lies at 90.
inline constexpr ReadRange kLatitudes{"A latitude", 90.0f, -90.0f, "deg"};
// Longitudes (deg): written east or west of Greenwich and in 0..360 alike, so one turn either
// way.
inline constexpr ReadRange kLongitudes{"A longitude", 360.0f, -360.0f, "deg"};
// Wind speeds (m/s): never below 0; the strongest gust measured is 113 m/s.
inline constexpr ReadRange kWindSpeeds{"A wind speed", 200.0f, 0.0f, "m/s"};
// A component of a wind velocity (m/s): the limit of the speed holds for each component,
// which may be negative.
inline constexpr ReadRange kWindComponents{"A wind velocity component", 200.0f, -200.0f, "m/s"};
// A component of a wind stress on the water (N/m^2): a 200 m/s wind, the limit of a wind speed,
// gives about 74 N/m^2 under the drag law (1.23 kg/m^3 x 0.0015 x 200^2); the storms of a
// coastal run give some N/m^2. A value beyond is no wind's: written in dyn/cm^2 (ten times the
// N/m^2) or a field of another kind.
inline constexpr ReadRange kWindStresses{"A wind stress component", 100.0f, -100.0f, "N/m^2"};
// Directions of wind, waves and flow (deg clockwise from north, or counter-clockwise from the
// x axis): written within one turn either way (-90 and 270 alike); beyond it a direction is a
// mistyped value.
inline constexpr ReadRange kDirections{"A direction", 360.0f, -360.0f, "deg"};
// Sea-level atmospheric pressures (mbar, the same number as hPa): the lowest measured is 870
// mbar (in the eye of a typhoon, 1979), the highest 1084 mbar (a Siberian winter high, 1968),
// so 850 to 1100 mbar holds every pressure a sea has felt with a margin either side. The
// pressures of a coastal run are all sea-level ones (curves, fields and the ambient value).
// A pressure written in another unit lies far outside: 101.0 kPa, 29.83 inHg, 101000 Pa or
// 1.01 bar; read as mbar, the first two would raise the sea by metres.
inline constexpr ReadRange kPressures{"A sea-level pressure", 1100.0f, 850.0f, "mbar", false, 0.0f,
                                      pressure_unit_hint};
// Phases of a tidal constituent or harmonic (deg): written within one turn either way.
inline constexpr ReadRange kTidalPhases{"A tidal phase", 360.0f, -360.0f, "deg"};
// Amplitudes of a tidal constituent or harmonic (m): the largest tides, in the Bay of Fundy,
// rise about 8 m above their mean; no sea reaches 100 m. An amplitude is 0 or more (a negative
// one is a phase turned by half a cycle, written so by mistake).
inline constexpr ReadRange kTidalAmplitudes{"A tidal amplitude", 100.0f, 0.0f, "m"};
// The fields of a date and time of day: the years of the Gregorian calendar the date functions
// count (a day number of year 9999 still fits a 32-bit integer), months 1..12, the hours of a
// day, the minutes of an hour and the seconds of a minute. A day lies within its month
// (date_rule).
inline constexpr ReadRange kYears{"A year", 9999.0f, 1.0f};
inline constexpr ReadRange kMonths{"A month", 12.0f, 1.0f};
inline constexpr ReadRange kHours{"An hour", 23.0f, 0.0f};
inline constexpr ReadRange kMinutes{"A minute", 59.0f, 0.0f};
inline constexpr ReadRange kSeconds{"A second", 59.0f, 0.0f};

// Salinities (ppt): fresh water has 0, the open sea about 35, and the saltiest brines (the Dead
// Sea about 340, saturated salt pans about 400) stay below 500. A salinity outside this range is
// a mistyped or wrongly scaled input.
inline constexpr ReadRange kSalinities{"A salinity", 500.0f, 0.0f, "ppt"};
// Water densities (kg/m^3): fresh water near boiling has 958, the densest brines (the Dead Sea)
// about 1240. A density of about 1 is one written in g/cm^3 or t/m^3 (a thousand times too
// small), one far below or above no water's.
inline constexpr ReadRange kWaterDensities{"A water density", 1300.0f, 900.0f, "kg/m^3"};
// The times of a series (h from the series' origin): a million years either way is no time
// of a coastal run; a time written 1e30 would hold the series' last value for ever.
inline constexpr ReadRange kSeriesTimes{"A series time", 1.0e10f, -1.0e10f, "h"};

// Bottom drag coefficients (the quadratic law's Cd): sea beds give about 0.001 to 0.01, dense
// vegetation stays below 0.1; one of 1 or more would hold any flow still, a mistyped value.
inline constexpr ReadRange kDragCoefficients{"A bottom drag coefficient", 1.0f, 0.0f};
// Manning's n (s/m^(1/3)): natural beds, dense vegetation included, stay below 0.2; one of 1 or
// more is a mistyped value (an n written as 25 for 0.025).
inline constexpr ReadRange kManningsN{"A Manning's n", 1.0f, 0.0f, "s/m^(1/3)"};
// Roughness heights ks (m): sand grains give millimetres, ripples and dunes centimetres to
// about a metre; beyond 10 m the roughness is taller than most flows are deep.
inline constexpr ReadRange kRoughnessHeights{"A roughness height", 10.0f, 0.0f, "m"};
// Stem densities of vegetation (stems per m^2): dense marsh grass has some thousands; a million,
// a stem on every square millimetre, is none of a plant cover.
inline constexpr ReadRange kStemDensities{"A stem density", 1.0e6f, 0.0f, "1/m^2"};
// Grain diameters (mm): the finest clay is 0.1 micrometre (smaller particles are colloids that
// stay in the water), a boulder of 10 m is 10000 mm; larger grains overflow the grain-size
// formulas.
inline constexpr ReadRange kGrainDiameters{"A grain diameter", 1.0e4f, 1.0e-4f, "mm"};
// A size class's fraction of a bed layer: its share, 0 to 1 (20 % is 0.2).
inline constexpr ReadRange kClassFractions{"A size class fraction", 1.0f, 0.0f};

// Every named quantity, in the order of the manual's table.
inline constexpr std::array<const ReadRange*, 23> kQuantities{
    &kLatitudes,      &kLongitudes,     &kWindSpeeds,       &kWindComponents,  &kWindStresses,
    &kDirections,     &kPressures,      &kTidalPhases,      &kTidalAmplitudes, &kYears,
    &kMonths,         &kHours,          &kMinutes,          &kSeconds,         &kSalinities,
    &kWaterDensities, &kSeriesTimes,    &kDragCoefficients, &kManningsN,       &kRoughnessHeights,
    &kStemDensities,  &kGrainDiameters, &kClassFractions};

// Empty when year, month, day, hour, minute and second make a date and time of day of the
// calendar; else the rule the first field out of range breaks ("A month must lie between 1 and
// 12", "2023-02 has days 1 to 28").
std::string date_rule(int year, int month, int day, int hour = 0, int minute = 0,
                      double second = 0.0);

// ---- The one check of a value read ----
// A value read from a text file: stops the run unless v lies within range:
//   ERROR: <item> of <file> is out of range: <text>
//     Line <n> of <file>: <line>
//     <rule>
// `item` names the value ("The speed of point 3"), `text` is the value as written; a reader
// that keeps no line text passes it empty (the line is then named alone).
void check_line_value(const ReadRange& range, double v, std::string_view item,
                      std::string_view text, const std::string& file, int lineno,
                      std::string_view line);
// The stop of check_line_value with a rule of its own (a day beyond its month).
[[noreturn]] void stop_line_value(std::string_view item, std::string_view text,
                                  const std::string& file, int lineno, std::string_view line,
                                  std::string_view rule);
// A date and time read from a line: stops as check_line_value does unless date_rule holds.
void check_line_date(int year, int month, int day, int hour, int minute, double second,
                     std::string_view item, std::string_view text, const std::string& file,
                     int lineno, std::string_view line);

// A value of the current card line: stops the run unless v lies within range, with
// "ERROR: Invalid value <text> for card <card>", the rule and the card file's line. `text` is
// the value as written (empty: the card's first value).
void card_value_range(const ReadRange& range, double v, std::string_view text = {});

// ---- Values of PLOV files ----
// Stops the run at the first value that is not finite or lies outside range.lowest to
// range.limit: "ERROR: Value <v> is not a finite number" (or "is out of range") naming the
// entry (1-based, with its component when an entry holds ncomp > 1 values), `item` (for example
// "dataset Datasets/Water_Elevation, time step 3"), the file and the rule. Values are ncomp per
// entry; with `active` given, only entries n whose active[n - 1] is above 0 are looked at (the
// others reach no cell of the run).
void check_read_values(std::span<const float> values, int ncomp, const ReadRange& range,
                       const std::string& file, const std::string& item,
                       std::span<const int> active = {});
// The same for values a file holds in double precision.
void check_read_values(std::span<const double> values, int ncomp, const ReadRange& range,
                       const std::string& file, const std::string& item,
                       std::span<const int> active = {});

// Stops at a value read that breaks a rule of its own (a count below 0, times out of order):
// "ERROR: Value <v> is out of range" naming entry `entry` (1-based) of `item`, the file and the
// rule (a sentence, printed after two blanks).
[[noreturn]] void stop_read_value(double v, int entry, const std::string& item,
                                  const std::string& file, const std::string& rule);

}  // namespace zor
