// Text reading of the gridded meteorological files and the wind-grid coordinate file: whole
// lines, free-format values that may run over several lines, and fixed-column fields.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "base/array.h"

namespace zor {

// Next line without its line end (a carriage return before it is dropped); counts it in
// *lineno when given. False at the end of the input.
bool read_text_line(std::istream& in, std::string& line, int* lineno);

// One free-format read of n values starting on a new line: values separated by blanks or a
// comma, continued over as many lines as needed; what follows the n-th value on its line is
// ignored; a null item (two commas) or a lone slash leaves values unchanged. Returns 0, -1
// when the input ends first, or the 1-based number of the first value that is not a number.
// Given the file's name (and *lineno counting its lines), the read's last line is taken whole:
// a number after the n values (one too many, or a decimal comma that split a value in two)
// stops the run naming `what`, the file and the line.
int read_free_values(std::istream& in, float* out, int n, int* lineno, std::string_view file = {},
                     std::string_view what = {});

// Fixed-column fields of a line, columns col..col+width-1 (1-based); blanks are ignored and a
// blank or missing field reads as 0. A real without a decimal point takes its last `decimals`
// digits as decimals. False when the field is not a number.
bool fixed_int(const std::string& line, int col, int width, int& value);
bool fixed_real(const std::string& line, int col, int width, int decimals, float& value);

// One snapshot of a fleet file (date line, then one value a line: the speeds, then the
// directions) into u, v as wind components, its time into t. status 0: read; -1: the file ends
// before a date line; -2: it ends inside the snapshot; 1: a line that is not what it should be
// (`detail` says what; `not_a_date` when the date line itself is not one). `values` counts the
// values read; `line` the line read last. With the file's name (`file` not empty) a line that holds
// a number more than its value, a speed below 0 or above 200 m/s and a direction outside -360 to
// 360 stop the run naming the file and the line. `lineno` counts the lines read.
struct FleetRead {
  int status = 0;
  long long values = 0;
  bool not_a_date = false;
  std::string detail;
  std::string line;  // the line read last
};
FleetRead fleet_snapshot(std::istream& in, int ni, int nj, const std::string& file, int& lineno,
                         Array2<float>& u, Array2<float>& v, double& t);

}  // namespace zor
