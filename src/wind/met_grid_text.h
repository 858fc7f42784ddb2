// Text reading of the gridded meteorological files and the wind-grid coordinate file: whole
// lines, free-format values that may run over several lines, fixed-column fields, and the
// snapshots of the Oceanweather files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "wind/wind_def.h"

namespace zor {

// `name` made `before`, the record's number and `after`, in the room it already has (a reader
// names every record it reads, most of them only for a stop that never comes).
const std::string& record_name(std::string& name, std::string_view before, long long number,
                               std::string_view after = {});

// Free-format reads of records of `in`, each of n values starting on a new line: values
// separated by blanks or a comma, continued over as many lines as needed. read returns 0, -1 when
// the file ends first, or the 1-based number of the first value that is not a number. The
// record reader takes the values (util/record_read.h): every line read is held to the item rules
// (an empty item or a lone slash stops the run, naming the item), and the record's last line is
// taken whole: a number after the n values (one too many, or a decimal comma that split a value
// in two), or a units word, stops the run naming `what`, the file and the line; so does a
// decimal comma on an earlier line of the record, which shifted every value after it (that line
// is named). `check(k, x, text)`, when given, judges value k (0-based) as it is taken, x as read
// and its text as written: it stops the run at a value beyond its quantity, the line of the
// value still the reader's (RecordReader::line_number, last_line). The record's name keeps its
// room from record to record: a file of many records costs no allocation a record.
class FreeValueReader {
 public:
  explicit FreeValueReader(RecordReader& in) : in_(in) {}
  int read(float* out, int n, std::string_view what) {
    return read(out, n, what, [](int, float, const std::string&) {});
  }
  template <class Check>
  int read(float* out, int n, std::string_view what, Check&& check);

 private:
  RecordReader& in_;
  RecordEnd end_ = RecordEnd::record_line({});  // `what` names the record in every stop
};

template <class Check>
int FreeValueReader::read(float* out, int n, std::string_view what, Check&& check) {
  end_.record.assign(what);
  int at = 0;
  const RecordReader::ItemStatus s = in_.read_items(
      n, what,
      [&](int k, const std::string& text) {
        at = k + 1;
        if (!list_parse(text, out[k])) return false;
        check(k, out[k], text);
        return true;
      },
      false, nullptr, end_);
  if (s == RecordReader::bad_item) return at;
  return s == RecordReader::items_ok ? 0 : -1;
}

// ---- Oceanweather files

// A snapshot header of an Oceanweather file. A line that carries the field names iLat=, iLong=,
// DX=, DY=, SWLat=, SWLon= and DT= (in that order) holds each value from after its name up to
// the next name, the date and time YYYYMMDDhhmm (twelve digits) after DT=. A line without them
// is read in fixed columns: 6-9 rows, 16-19 columns, 23-28 column spacing, 32-37 row spacing,
// 44-49 y of the last row, 58-63 x of the first column (reals of 6 columns: without a decimal
// point their last 4 digits are decimals), then the date and time, 69-72 year, 73-74 month,
// 75-76 day, 77-78 hour, 79-80 minute.
struct OwiHeader {
  OwiGrid grid;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
// Reads a header line, every field whole: a field must hold one number and nothing else (a
// blank field, a decimal comma, a word, a blank inside a number are refused), a number must not
// go on past its fixed columns (only zeros after a decimal point may follow it: "22.00000" in
// columns 44-49 reads as 22.000), a real without a decimal point is written in six columns at
// most (its last four digits decimals), and the values must make sense (1 row and 1 column or more,
// spacings above 0 and at most 360 degrees, rows within -90 to 90 degrees, the first column within
// -360 to 360, a calendar date and a time of day 00:00-23:59). False with `detail` naming the
// columns, what they hold and the rule when the line is not such a header.
bool owi_header(const std::string& line, OwiHeader& h, std::string& detail);

// One snapshot of an open Oceanweather file: blank lines, then a header line, then `fields`
// fields (2: x and y wind in m/s; 1: pressure in mbar) of grid.ni x grid.nj values each, every
// field from a new line, its values over any lines, into unit.values[0 .. fields x n - 1] in the
// file's order; t takes the header's time (h from the simulation start). Each field is a record
// of the record reader: its last line holds nothing after its values but a comment, and no line
// of it a decimal comma (either stops the run naming the file and the line), and a value
// beyond sense stops the run too: a wind component beyond -200 to 200 m/s or a pressure outside
// 850 to 1100 mbar that is not the undefined marker (within 0.001 of wndundef, presundef).
// status 0: read; -1: the file ends before a header; 1: the line that stands where the header
// belongs is not one of the grid's (`detail`: not a header, another grid than `grid`, or a
// time not after the snapshot before it); -2: the file ends inside a field; -3: a value that is
// not a number (`detail` says which).
struct OwiRead {
  int status = 0;
  std::string detail;
};
OwiRead owi_snapshot(OwiFile& unit, const OwiGrid& grid, int fields, double& t);

// One snapshot of a fleet file (date line, then one value a line: the speeds, then the
// directions) into u, v as wind components, its time into t. status 0: read; -1: the file ends
// before a date line; -2: it ends inside the snapshot; 1: a line that is not what it should be
// (`detail` says what; `not_a_date` when the date line itself is not one, `next_date` when the
// next snapshot's date line stands where a value belongs). `values` counts the values read;
// `line` the line read last. A line that holds a number more than its value, a speed below 0 or
// above 200 m/s and a direction outside -360 to 360 stop the run naming the file and the line.
// Given `times` (the snapshots read before), a date not after the one before stops the run naming
// the file and the line.
struct FleetRead {
  int status = 0;
  long long values = 0;
  bool not_a_date = false;
  bool next_date = false;
  std::string detail;
  std::string line;  // the line read last
};
FleetRead fleet_snapshot(RecordReader& in, int ni, int nj, Array2<float>& u, Array2<float>& v,
                         double& t, SeriesTimes& times);

}  // namespace zor
