// The run control's fixed blocks on the console and in the diagnostic file: the banner, the
// start stamp, the path and coupling summary and the end summary. The lines are built by pure
// functions so that their layouts can be checked with given clock readings.
#pragma once

#include <string>
#include <vector>

namespace zor {

// One reading of the clocks: the local date and time (whole seconds), a monotonic clock and
// the process CPU time.
struct ClockReading {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  double steady_hours = 0.0;  // monotonic clock (h), for elapsed times
  double cpu_seconds = 0.0;   // CPU time of the process (s)
};
ClockReading clock_now();
// Wall clock in hours from the day-number origin (30 December 1899).
double wall_clock_hours(const ClockReading& c);

std::vector<std::string> banner_lines();
std::vector<std::string> sim_start_lines(const ClockReading& now);
std::vector<std::string> steering_lines();
// End summary of a run that started at `start` and ends at `end`, having computed from the
// model time starthrs to timehrs; the speed line only when a flow file was given.
std::vector<std::string> sim_end_lines(const ClockReading& start, const ClockReading& end,
                                       double starthrs, double timehrs, bool flowflag);

}  // namespace zor
