// Meteorological formulas and readers: the wind drag law and its surface roughness ratio, a
// two-parameter drag law, a clamped linear ramp, and the reader of the yearly met-station text
// files.
#include "wind/met_lib.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "base/text_input.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/quantity.h"
#include "util/record_read.h"
#include "util/series_times.h"
#include "util/string_lib.h"
#include "wind/feature.h"
#include "wind/wind_series.h"

namespace zor {

// Drag coefficient of a wind speed U (m/s at 10 m):
//   U <= 30 m/s:  Cd = (c / (14.56 - 2 ln max(U, 0.01)))^2,  c = wdragcoef (0.4 by default,
//                 so that Cd follows a logarithmic profile with a sea-surface roughness);
//   U >  30 m/s:  Cd = max(0.00386 - 4e-5 U, 0.0015), the fall of the drag in storm winds.
// With c = 0.4 the two branches meet at 30 m/s; c scales only the lower branch.
float WINDDRAG_SPEED(float u) { return met::drag_coefficient(u, wind_def.wdragcoef); }

// Surface roughness ratio of a wind vector: exp(1 - kappa / sqrt(Cd)), kappa = 0.4, the same
// form as the bottom roughness ratio of the current profiles.
float WINDDRAG_VECTOR(float wx, float wy) {
  const float cd = WINDDRAG_SPEED(std::sqrt(wx * wx + wy * wy));
  return std::exp(1.0f - 0.4f / std::sqrt(cd));
}

// Drag coefficient of a speed a (m/s) and a second parameter b:
//   Cd = (0.4 / (16.11 - 2.48 ln max(a, 0.01) - 0.5 ln max(b, 0.001)))^2.
float winddrag_two_param(float a, float b) {
  const float r =
      0.4f / (16.11f - 2.48f * std::log(std::max(a, 0.01f)) - 0.5f * std::log(std::max(b, 0.001f)));
  return r * r;
}

// y1 up to x1, y2 from x2 on, linear between (x1 < x2 assumed; with x2 <= x1 the step at x1).
float linear_ramp(float x, float x1, float y1, float x2, float y2) {
  if (x <= x1) return y1;
  if (x >= x2) return y2;
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

namespace {

// One record of a station text file: date and time, then up to eight reals, of which the run
// uses the first two (direction in degrees, speed in m/s) and hands the eighth to a caller
// that asks for it.
struct StationLine {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  float values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The columns of a record: the five of the date and time, the direction and the speed are
// used; the six more reals (up to the eighth) may be left out.
constexpr std::size_t kUsedColumns = 7;
constexpr std::size_t kRecordColumns = 13;

// The missing-value marker of buoy files.
bool missing_marker(const ListItem& item) { return !item.quoted && item.text == "MM"; }

// A record of direction 999 or speed 99 is a missing one: its values are not checked and
// METSTA_READ passes it over.
bool missing_direction_or_speed(float direction, float speed) {
  return std::abs(direction - 999.0f) < 1e-4f || std::abs(speed - 99.0f) < 1e-4f;
}

enum class StationRead { record, missing, blank };

// Whether item k of a record is a value of its column: a whole number of the date and time, a
// real after it, or the missing marker.
bool value_of_column(const ListItem& item, std::size_t k) {
  if (missing_marker(item)) return true;
  int i = 0;
  float x = 0.0f;
  return k < 5 ? list_parse(item.text, i) : list_parse(item.text, x);
}

// Reads the record on the line read last. A blank line is passed over. A record holding "MM" (a
// buoy's missing value) in a column the run uses is passed over; "MM" in a column it does not
// use is let be. Anything else that is not a record (a word for a number, a value too few or
// too many, a decimal comma) stops the run naming the file and the line. The record is the
// line's values up to its comment (after the speed, a word beginning with ! or #), at most 13,
// taken by the record reader, which refuses what the line holds after them; the direction and
// the speed of a record that is not missing are held to their ranges as they are taken.
StationRead read_station_line(RecordReader& in, StationLine& r) {
  const std::vector<ListItem>& items = in.line_items();
  if (items.empty()) return StationRead::blank;
  auto stop = [&](const std::string& why) {
    fatal_stop({"ERROR: Could not read Met Station File " + in.file(),
                fmt::format("  Line {}: {}", in.line_number(), why),
                fmt::format("  Line {}: {}", in.line_number(), in.last_line()),
                "  A record is year, month, day, hour, minute, the direction, the speed and up "
                "to six more numbers; MM marks a missing value"});
  };
  static const char* const kColumn[kUsedColumns] = {"year",   "month",     "day",  "hour",
                                                    "minute", "direction", "speed"};
  std::size_t n = std::min(kUsedColumns, items.size());
  while (n < items.size() && n < kRecordColumns && !comment_item(items[n])) ++n;
  // A decimal comma among the record's numbers ("7,5" read as 7 and 5) ends the values meant
  // at the number before it: the record reader then stops on that number, which its word
  // continues.
  if (const std::size_t k = decimal_comma_among(items, n); k < n) n = k + 1;
  bool missing = false;
  for (std::size_t k = 0; k < std::min(n, kUsedColumns); ++k)
    missing = missing || missing_marker(items[k]);
  float direction = 0.0f, speed = 0.0f;
  const bool ranged = !missing && n >= kUsedColumns && list_parse(items[5].text, direction) &&
                      list_parse(items[6].text, speed) &&
                      !missing_direction_or_speed(direction, speed);
  int* ints[5] = {&r.year, &r.month, &r.day, &r.hour, &r.minute};
  std::array<std::string, kRecordColumns> marks;
  std::array<RecordTarget, kRecordColumns> targets;
  for (std::size_t k = 0; k < n; ++k) {
    if (missing_marker(items[k]))
      targets[k] = &marks[k];
    else if (k < 5)
      targets[k] = ints[k];
    else if (k < kUsedColumns && ranged)
      targets[k] =
          k == 5 ? InRange<float>{&r.values[0], &wind_series::kStationDirections, "The direction"}
                 : InRange<float>{&r.values[1], &wind_series::kStationSpeeds, "The speed"};
    else
      targets[k] = &r.values[k - 5];
  }
  // The record's name, made once for every record of every file.
  static const RecordEnd end = RecordEnd::record_line(
      "A station record", 0, "A record takes the date and time and at most eight values");
  if (in.take_line(std::span<const RecordTarget>(targets.data(), n), "a station record", end) ==
      RecordReader::bad_item) {
    std::size_t k = 0;
    while (k + 1 < n && value_of_column(items[k], k)) ++k;
    stop(fmt::format("\"{}\" is not a number ({})", items[k].text,
                     k < kUsedColumns ? kColumn[k] : fmt::format("value {}", k - 4)));
  }
  if (n < kUsedColumns)
    stop(fmt::format("the record ends after {} of its first {} values (no {})", n, kUsedColumns,
                     kColumn[n]));
  if (!missing && (r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31 || r.hour < 0 ||
                   r.hour > 24 || r.minute < 0 || r.minute > 59))
    stop(fmt::format("the date and time {:04d}-{:02d}-{:02d} {:02d}:{:02d} is not one", r.year,
                     r.month, r.day, r.hour, r.minute));
  if (!missing) {
    // The date within the calendar (hour 24 is the end of the day, as station files write it).
    // The first items of the line are the values as written; the date's text is made only for a
    // stop.
    const std::string rule = date_rule(r.year, r.month, r.day, std::min(r.hour, 23), r.minute, 0.0);
    if (!rule.empty())
      stop_line_value("The date of a station record",
                      fmt::format("{} {} {} {} {}", items[0].text, items[1].text, items[2].text,
                                  items[3].text, items[4].text),
                      in.file(), in.line_number(), in.last_line(), rule);
  }
  return missing ? StationRead::missing : StationRead::record;
}

// The date and time of a record as the messages write it.
std::string station_date(const StationLine& r) {
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}", r.year, r.month, r.day, r.hour,
                     r.minute);
}

}  // namespace

namespace {

// The yearly file of a station: dir / (name + "h" + year + ".txt"), dir relative to the card
// file's directory.
std::filesystem::path station_file(const std::string& name, const std::string& dir, int year) {
  const std::string base = fmt::format("{}h{:04d}.txt", trim_trailing(name), year);
  const std::string d(trim_trailing(dir));
  if (d.empty()) return wind_series::beside_card_file(base);
  return wind_series::beside_card_file(d) / base;
}

}  // namespace

// Reads the records of the window t0 .. t1 (day numbers) from the station's yearly files.
// A record with direction 999 or speed 99 is missing. Records up to one hour before the window
// are taken at time 0, of those only the latest; the first record more than one hour after
// the window ends the file. The dates of a file's records must increase, each after the one
// before (a date that goes back or is written twice stops the run naming the file and the
// line), and a station must reach the run: when every record taken lies before the start, the
// run stops naming the file, its last record's date and the start (its wind would be that one
// record's for the whole run).
void METSTA_READ(const std::string& name, const std::string& dir, double t0, double t1, int& n,
                 Array1<double>& times, Array1<float>& speed, Array1<float>& dirout,
                 Array1<float>* extra) {
  constexpr double kHour = 0.041667;  // one hour in days
  int y0 = 0, y1 = 0, mo = 0, da = 0, hr = 0, mi = 0, se = 0;
  JULIAN_TO_DATE_TIME(t0, y0, mo, da, hr, mi, se);
  JULIAN_TO_DATE_TIME(t1, y1, mo, da, hr, mi, se);
  std::vector<double> tt;
  std::vector<float> sp, dr, ex;
  std::vector<std::string> files;
  double last_date = 0.0;  // the date of the record taken last, its file and its date as written
  std::string last_file, last_written;
  for (int year = y0; year <= y1; ++year) {
    const std::filesystem::path file = station_file(name, dir, year);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      fatal_stop({"ERROR: Could not find Met Station File:", file.string()}, ToDiag::yes,
                 "  Press any key to continue.");
    con_line("Reading Met Station File: " + file.string());
    RecordReader in;
    if (!in.open(file.string(), "met-station"))
      fatal_stop({"ERROR: Could not open Met Station File:", file.string()}, ToDiag::yes,
                 "  Press any key to continue.");
    files.push_back(file.string());
    std::string line;
    for (int k = 0; k < 2 && in.next_free_line(line); ++k) {  // the two header lines
    }
    SeriesTimes dates;
    while (in.next_line(line)) {
      const int lineno = in.line_number();
      StationLine r;
      const StationRead got = read_station_line(in, r);
      if (got == StationRead::blank) continue;
      if (got == StationRead::missing) {
        con_line(fmt::format("WARNING: Record with a missing value (MM) passed over in {}, line {}",
                             file.string(), lineno));
        continue;
      }
      const float direction = r.values[0], spd = r.values[1];
      if (missing_direction_or_speed(direction, spd)) continue;
      const double d = DATE_TIME_TO_JULIAN(r.year, r.month, r.day, r.hour, r.minute, 0);
      dates.take_or_stop(d, lineno, station_date(r), file.string(), line);
      if (d > t1 + kHour) break;
      if (d < t0 - kHour) continue;
      const double t = std::max(24.0 * (d - t0), 0.0);
      if (!tt.empty() && t == 0.0 && tt.back() == 0.0) {
        // A later record at or before the window start replaces the earlier one.
        tt.pop_back();
        sp.pop_back();
        dr.pop_back();
        ex.pop_back();
      } else if (!tt.empty() && !(t > tt.back())) {
        // A yearly file that goes back into the one before it.
        series_time_stop(file.string(), lineno,
                         fmt::format("the record of {} is not after the last one taken from {}",
                                     station_date(r), last_file),
                         line);
      }
      last_date = d;
      last_file = file.string();
      last_written = station_date(r);
      tt.push_back(t);
      sp.push_back(spd);
      dr.push_back(direction);
      ex.push_back(r.values[7]);
    }
  }
  n = static_cast<int>(tt.size());
  if (n == 0) {
    std::vector<std::string> lines{"ERROR: No valid data found for Met Station:",
                                   std::string(trim_trailing(name))};
    lines.push_back(" Remove station or replace with another");
    for (const auto& f : files)
      lines.push_back("  File: " + f + " holds no record of the run's time");
    fatal_stop(lines, ToDiag::yes, "  Press any key to continue.");
  }
  if (last_date < t0) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, sec = 0;
    JULIAN_TO_DATE_TIME(t0, y, m, d, h, mi, sec);
    fatal_stop({"ERROR: Met Station File ends before the run starts: " + last_file,
                fmt::format("  Its last record is of {}; the run starts at "
                            "{:04d}-{:02d}-{:02d} {:02d}:{:02d}",
                            last_written, y, m, d, h, mi),
                "  Give the station's file of the run's time (check the year of the file and of "
                "the run's start)"},
               ToDiag::yes, "  Press any key to continue.");
  }
  times.resize(n);
  speed.resize(n);
  dirout.resize(n);
  if (extra) extra->resize(n);
  for (int m = 1; m <= n; ++m) {
    const auto j = static_cast<std::size_t>(m - 1);
    times(m) = tt[j];
    speed(m) = sp[j];
    dirout(m) = dr[j];
    if (extra) (*extra)(m) = ex[j];
  }
}

}  // namespace zor
