// Readers of time-series files: each loads one series into arrays the caller owns (they are
// resized to the record count read). The caller picks the reader by the file's extension:
//   "xys"  TSERIES_READ        a header line "word  integer  count ..." then count pairs
//                               (time value) in any layout over the following lines;
//   "tsd"  TSERIES_BLOCK_READ  an optional line "TIME_SERIES", a header line
//                               "title" "name" columns records "MM/DD/YYYY HH:MM:SS", then one
//                               line per record: the time and columns-1 values;
//   "h5"   PLOV_TSERIES_READ   a property of a group of a PLOV file (one call for "Times",
//                               one per value property).
// Series times are in hours, double precision; values are single precision.
//
// Text files are read free-format (src/run/list_read.h): items separated by blanks or commas,
// texts optionally quoted; each read starts on a new line, goes on over as many lines as its
// items need and ignores the rest of its last line; a lone slash ends a read early and the
// items not read keep their contents.
//
// A file that does not exist stops the run with "ERROR: File <name> does not exist" (console
// and diagnostic file). A text line that cannot be read, or a file that ends before its
// records, stops the run naming the file and the line.
#pragma once

#include <span>
#include <string>

#include "base/array.h"
#include "util/quantity.h"

namespace zor {

// "xys" form: n pairs into times(1..n) and values(1..n). With `range` given, a value beyond it
// stops the run naming the file, the line and the value as written (check_line_value).
void TSERIES_READ(const std::string& file, int& n, Array1<double>& times, Array1<float>& values,
                  const ReadRange* range = nullptr);

// "tsd" form: the header's title and name, nvals = columns - 1 value columns, n records,
// reftime the day number of the header's date and time (1 January 1900 is day 2; the times
// are not shifted by it), times(1..n) and values(1..n, 1..nvals). Prints
// " <file> read successfully". The header's date must be one of the calendar (date_rule). With
// `columns` given, value column k (1-based) is held to *columns[k - 1] where it has one: a value
// beyond stops the run naming the file, the line and the value as written.
void TSERIES_BLOCK_READ(const std::string& file, std::string& title, std::string& name, int& nvals,
                        int& n, double& reftime, Array1<double>& times, Array2<float>& values,
                        std::span<const ReadRange* const> columns = {});

// The n single-precision values of property `property` of the group at `path` of a PLOV file.
// Stops the run naming the file, the path and the property when the file is not a PLOV file
// or the group or property is missing or cannot be read.
void PLOV_TSERIES_READ(const std::string& file, const std::string& path,
                       const std::string& property, int& n, Array1<float>& values);

}  // namespace zor
