// What the files of the hot-start reading share: the message layouts and
// the reading of one scalar field of the initial-condition file.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/array.h"

namespace zor {

namespace hot_msg {

// A free-format line: the text after one blank.
inline std::string ff(const std::string& text) { return " " + text; }

// " text" and a name in a field of at least 50 characters. Longer names are printed whole:
// a message names its file in full.
inline std::string path_line(const std::string& text, const std::string& name) {
  return fmt::format(" {}{:<50}", text, name);
}

}  // namespace hot_msg

// Reads the last record of scalar dataset `name` (under the dataset group of the
// initial-condition file) onto the active cells of `values`; the other elements keep their
// values, also when the read fails. True when it read.
bool hot_read_scalar(const std::string& name, Array1<float>& values);

// True when a hot start begins the run at 0 h: INITIAL_CONDITION_TIME 0, or no such card and a
// file whose datasets carry time 0 (found from their times alone, before the grid is read).
// False at a cold start and when the file or its time datasets cannot be read.
bool hotstart_starts_at_zero();

// The hot-start file of HOT_START_TIME is written at a step that reaches the time, so a time at
// or before the run's start (h) writes none: drops that file, and returns the warning naming the
// card (empty when the time lies after the start). `start_known` false: the run starts at
// `start` or later (a start file not yet read), and the warning says so.
std::vector<std::string> hotstart_time_after_start(double start, bool start_known = true);

// Sets the concentrations two time levels back (three-level scheme only) to those one level
// back.
void set_concentration_two_back();

}  // namespace zor
