// The times of a series read record by record: each after the one before.
#include "util/series_times.h"

#include <fmt/format.h>

#include <cctype>
#include <vector>

#include "base/fatal.h"
#include "util/date_lib.h"
#include "util/run_def.h"

namespace zor {

// Holds the times of a series to strictly increasing order and a whole series to the span of the
// run. A reader passes its times one by one in file order: take compares each with the last one
// accepted and returns an empty string or the text of the refusal, which take_or_stop hands to
// series_time_stop. series_within_run is a separate test of the first and last time in hours.
std::string SeriesTimes::take(double t, int line, std::string_view written) {
  // The negated comparison refuses an equal time and a NaN as well: after 0 and 1, another 1 is
  // refused as number 3, and the stored state stays at number 2.
  if (count_ > 0 && !(t > last_)) {
    const std::string where = last_line_ > 0 ? fmt::format(" of line {}", last_line_) : "";
    return fmt::format("{} {} at {} is not after {} {}{} at {}", noun_, count_ + 1, written, noun_,
                       count_, where, last_written_);
  }
  if (count_ == 0) {
    first_ = t;
    first_written_.assign(written);
  }
  ++count_;
  last_ = t;
  last_line_ = line;
  last_written_.assign(written);
  return {};
}

void SeriesTimes::take_or_stop(double t, int line, std::string_view written, std::string_view file,
                               std::string_view text) {
  const std::string detail = take(t, line, written);
  if (!detail.empty()) series_time_stop(file, line, detail, text);
}

void series_time_stop(std::string_view file, int line, std::string_view detail,
                      std::string_view text) {
  std::vector<std::string> lines{
      fmt::format("ERROR: Times do not increase in {}", file),
      line > 0 ? fmt::format("  Line {}: {}", line, detail) : fmt::format("  {}", detail)};
  // The line's text is shown only when its number is known.
  if (!text.empty() && line > 0) lines.push_back(fmt::format("  Line {}: {}", line, text));
  lines.push_back("  Each time of a series comes after the one before it");
  fatal_stop(lines);
}

namespace {

// The date of the time t (hours from the run's start) and t itself: "2014-03-01 02:00 (2 h)".
std::string run_date(double t) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // The day number counts in days, so t = 36 h adds 1.5.
  JULIAN_TO_DATE_TIME(run_def.jdaystart + t / 24.0, y, mo, d, h, mi, sec);
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d} ({:g} h)", y, mo, d, h, mi, t);
}

}  // namespace

void series_within_run(std::string_view file, std::string_view what, double first, double last) {
  // A millisecond takes up the rounding of a time formed from a header date and seconds.
  constexpr double kSlack = 1.0e-6;  // h
  const double end = run_def.durationhrs;
  // Only the two ends are compared: in a run of 48 h, records from 50 to 60 stop it, while records
  // from -5 to 60 pass even if none falls between 0 and 48.
  if (last >= -kSlack && first <= end + kSlack) return;
  std::string series = what.empty() ? "Its records" : fmt::format("{}: its records", what);
  // toupper is undefined for a negative char, hence the cast.
  series[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(series[0])));
  fatal_stop({fmt::format("ERROR: No record of {} lies within the run", file),
              fmt::format("  {} run from {} to {}", series, run_date(first), run_date(last)),
              fmt::format("  The run goes from {} to {}", run_date(0.0), run_date(end)),
              "  Check the times of the series (hours from the run's start, or its header date) "
              "and the run's start date"});
}

}  // namespace zor
