// Text reading of the gridded meteorological files and the wind-grid coordinate file: whole
// lines, free-format values that may run over several lines, and fixed-column fields.
#pragma once

#include <istream>
#include <string>
#include <string_view>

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

}  // namespace zor
