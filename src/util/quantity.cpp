// The checks of the values read against their quantity's range.
#include "util/quantity.h"

#include <fmt/format.h>

#include <cmath>

#include "base/fatal.h"
#include "util/card_lib.h"
#include "util/date_lib.h"

namespace zor {

namespace {

// Both check_read_values overloads end here. Values lie flat, ncomp in a row per entry, so ncomp
// must be at least 1, and a non-empty active needs an element for each entry that may hold a bad
// value, as it is indexed unchecked.
template <class T>
void check_values_in_range(std::span<const T> values, int ncomp, const ReadRange& range,
                           const std::string& file, const std::string& item,
                           std::span<const int> active) {
  const std::size_t n = values.size();
  for (std::size_t k = 0; k < n; ++k) {
    const T v = values[k];
    // The range is tested first, so active is consulted only for a value that already failed.
    if (in_range(range, static_cast<double>(v))) continue;
    // With ncomp = 2, k = 5 gives entry 2 and is reported as "Entry 3 (component 2 of 2)".
    const std::size_t entry = k / static_cast<std::size_t>(ncomp);
    if (!active.empty() && active[entry] <= 0) continue;
    std::string where = fmt::format("  Entry {}", entry + 1);
    if (ncomp > 1) where += fmt::format(" (component {} of {})", k % ncomp + 1, ncomp);
    where += " of " + item;
    if (!std::isfinite(v)) {
      fatal_stop({fmt::format("ERROR: Value {:g} is not a finite number", v), where,
                  "  File: " + file,
                  "  The file is damaged or was written wrongly: mend the value and run again"});
    }
    fatal_stop({fmt::format("ERROR: Value {:g} is out of range", v), where, "  File: " + file,
                "  " + range_rule(range, static_cast<double>(v))});
  }
}

}  // namespace

bool in_range(const ReadRange& range, double v) {
  // This must come before the missing-value test, which would otherwise take minus infinity as a
  // missing value.
  if (!std::isfinite(v)) return false;
  // Both ends of the range are accepted, while a missing value must lie strictly below its bound.
  return (v >= range.lowest && v <= range.limit) ||
         (range.marks_missing && v < range.missing_below);
}

std::string range_rule(const ReadRange& range) {
  std::string rule =
      fmt::format("{} must lie between {:g} and {:g}", range.what, range.lowest, range.limit);
  // The unit is tested by its first character, so it may be empty but must not be null.
  if (*range.unit) rule += fmt::format(" {}", range.unit);
  if (range.marks_missing)
    rule += fmt::format(" (or lie below {:g}, a missing value)", range.missing_below);
  return rule;
}

std::string range_rule(const ReadRange& range, double v) {
  std::string rule = range_rule(range);
  // The hint function also gets NaN and infinities here, as in_range refuses them, so it has to
  // cope with both.
  if (range.unit_hint && !in_range(range, v)) {
    const std::string hint = range.unit_hint(v);
    if (!hint.empty()) rule += "; " + hint;
  }
  return rule;
}

std::string pressure_unit_hint(double v) {
  // The unit, its factor to mbar; a value that in the unit lies within the window is taken to
  // be written in it.
  struct Unit {
    const char* name;
    double to_mbar;
  };
  static constexpr Unit kUnits[] = {
      {"kPa", 10.0}, {"inHg", 33.8639}, {"Pa", 0.01}, {"bar or atm", 1000.0}};
  // The windows don't overlap, so the order of the units doesn't change the answer. For 29.92, kPa
  // gives 299.2 mbar and fails, then inHg gives about 1013.2 mbar and is named. NaN fails every
  // comparison and yields no hint.
  for (const Unit& u : kUnits) {
    const double mbar = v * u.to_mbar;
    if (mbar >= kPressures.lowest && mbar <= kPressures.limit)
      return fmt::format("{:g} reads as a pressure in {} ({:.1f} mbar): write it in mbar (hPa)", v,
                         u.name, mbar);
  }
  return {};
}

std::string date_rule(int year, int month, int day, int hour, int minute, double second) {
  const std::pair<const ReadRange*, double> fields[] = {
      {&kYears, year}, {&kMonths, month}, {&kHours, hour}, {&kMinutes, minute}};
  // The order of the fields decides which rule is reported: month 13 with hour 25 names the month.
  for (const auto& [range, v] : fields)
    if (!in_range(*range, v)) return range_rule(*range);
  // A second below 60 (59.5 is a time of the last second of a minute).
  if (!(second >= kSeconds.lowest && second < kSeconds.limit + 1.0)) return range_rule(kSeconds);
  // The day comes last because its limit depends on a year and month already known to be valid.
  const int days = days_in_month(year, month);
  if (day < 1 || day > days) return fmt::format("{}-{:02d} has days 1 to {}", year, month, days);
  return {};
}

void stop_line_value(std::string_view item, std::string_view text, const std::string& file,
                     int lineno, std::string_view line, std::string_view rule) {
  fatal_stop({fmt::format("ERROR: {} of {} is out of range: {}", item, file, text),
              line.empty() ? fmt::format("  Line {} of {}", lineno, file)
                           : fmt::format("  Line {} of {}: {}", lineno, file, line),
              "  " + std::string(rule)});
}

void check_line_value(const ReadRange& range, double v, std::string_view item,
                      std::string_view text, const std::string& file, int lineno,
                      std::string_view line) {
  if (!in_range(range, v)) stop_line_value(item, text, file, lineno, line, range_rule(range, v));
}

void check_line_date(int year, int month, int day, int hour, int minute, double second,
                     std::string_view item, std::string_view text, const std::string& file,
                     int lineno, std::string_view line) {
  // An empty rule means the date holds, so date_rule must never return an empty string for a
  // failure.
  const std::string rule = date_rule(year, month, day, hour, minute, second);
  if (!rule.empty()) stop_line_value(item, text, file, lineno, line, rule);
}

void card_value_range(const ReadRange& range, double v, std::string_view text) {
  if (in_range(range, v)) return;
  CardRef ref = card_ref();
  // The value as written replaces the one card_ref supplied, so the stop shows the text that was
  // checked.
  if (!text.empty()) ref.value = std::string(text);
  card_value_stop(ref, range_rule(range, v));
}

void check_read_values(std::span<const float> values, int ncomp, const ReadRange& range,
                       const std::string& file, const std::string& item,
                       std::span<const int> active) {
  // The overloads are plain functions because a template could not deduce T from a vector passed
  // in place of a span.
  check_values_in_range(values, ncomp, range, file, item, active);
}

void check_read_values(std::span<const double> values, int ncomp, const ReadRange& range,
                       const std::string& file, const std::string& item,
                       std::span<const int> active) {
  check_values_in_range(values, ncomp, range, file, item, active);
}

// Below 1e15 a double holds whole numbers exactly, so 1234567 prints in full where {:g} would give
// 1.23457e+06. NaN fails the first comparison and takes the {:g} form. Unlike the index in
// check_values_in_range, entry already counts from 1 and is printed unchanged.
void stop_read_value(double v, int entry, const std::string& item, const std::string& file,
                     const std::string& rule) {
  // A count or a whole number of seconds is printed whole.
  const bool whole = std::fabs(v) < 1.0e15 && v == std::floor(v);
  fatal_stop({whole ? fmt::format("ERROR: Value {:.0f} is out of range", v)
                    : fmt::format("ERROR: Value {:g} is out of range", v),
              fmt::format("  Entry {} of {}", entry, item), "  File: " + file, "  " + rule});
}

}  // namespace zor
