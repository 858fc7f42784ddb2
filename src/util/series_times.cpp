// The times of a series read record by record: each after the one before.
#include "util/series_times.h"

#include <fmt/format.h>

#include <vector>

#include "base/fatal.h"

namespace zor {

std::string SeriesTimes::take(double t, int line, std::string_view written) {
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
  if (!text.empty() && line > 0) lines.push_back(fmt::format("  Line {}: {}", line, text));
  lines.push_back("  Each time of a series comes after the one before it");
  fatal_stop(lines);
}

void series_covers_run_or_stop(std::string_view file, double first, double last,
                               std::string_view first_written, std::string_view last_written,
                               double run_start, double run_end) {
  if (last >= run_start && first <= run_end) return;
  fatal_stop({fmt::format("ERROR: No record of {} lies in the run", file),
              fmt::format("  Its first record: {}; its last: {}", first_written, last_written),
              fmt::format("  They lie {:g} to {:g} h from the run's start; the run spans {:g} to "
                          "{:g} h",
                          first, last, run_start, run_end),
              "  Give the series of the run's time (check the dates in the file and the run's "
              "start date)"});
}

}  // namespace zor
