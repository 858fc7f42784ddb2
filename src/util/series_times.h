// The times of a series read record by record. A series is interpolated between its records and
// searched forward in time, so each record's time must come after the one before it: a time
// that goes back, or one written twice, would pair values with the wrong times (a snapshot
// used in file order, a step in the series) without a word.
#pragma once

#include <string>
#include <string_view>

namespace zor {

class SeriesTimes {
 public:
  // `noun` names an item of the series in messages ("record", "snapshot").
  SeriesTimes() = default;
  explicit SeriesTimes(std::string_view noun) : noun_(noun) {}

  // Takes time `t` of the next item, from line `line` of its file (0 when the item has no line,
  // as in a dataset), written there as `written` (a date, "3600 s"). Empty when `t` comes after
  // the time taken before (or is the first); otherwise what is wrong, and nothing is taken:
  //   "<noun> <k> at <written> is not after <noun> <k-1> of line <n> at <written before>"
  std::string take(double t, int line, std::string_view written);

  // The same, but a time that does not come after the one before stops the run naming the file
  // and the line (and what stands there, when `text` is given).
  void take_or_stop(double t, int line, std::string_view written, std::string_view file,
                    std::string_view text = {});

  // Forgets the times taken (a file read again from its start).
  void restart() { count_ = 0; }

  int count() const { return count_; }
  double first() const { return first_; }
  const std::string& first_written() const { return first_written_; }
  double last() const { return last_; }
  int last_line() const { return last_line_; }
  const std::string& last_written() const { return last_written_; }

 private:
  std::string noun_ = "record";
  int count_ = 0;
  double first_ = 0.0;
  std::string first_written_;
  double last_ = 0.0;
  int last_line_ = 0;
  std::string last_written_;
};

// Stops the run on a series time that does not come after the one before it:
//   ERROR: Times do not increase in <file>
//     Line <n>: <detail>            ("Entry <n>: ..." for a series without lines, line 0)
//     Line <n>: <text>              (when given)
//     Each time of a series comes after the one before it
[[noreturn]] void series_time_stop(std::string_view file, int line, std::string_view detail,
                                   std::string_view text = {});

// A series is used between its first and its last record, and beyond them it holds the nearest
// one. A series whose records all lie before the run's start or all after its end (a header
// date a year off, hours counted from another start) would hold one record's value for the
// whole run. Stops the run when the series' times `first` .. `last` (hours from the run's
// start, increasing) miss the run's span 0 .. run_def.durationhrs; a record at the start or at
// the end is within it. `what` names the series within the file (a path, a station), or is
// empty:
//   ERROR: No record of <file> lies within the run
//     <What>: its records run from <date> (<first> h) to <date> (<last> h)
//             (`what`, its first letter a capital; "Its records run ..." without it)
//     The run goes from <date> (0 h) to <date> (<end> h)
//     Check the times of the series (hours from the run's start, or its header date) and the
//     run's start date
void series_within_run(std::string_view file, std::string_view what, double first, double last);

}  // namespace zor
