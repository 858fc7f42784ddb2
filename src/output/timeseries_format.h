// Number fields of the output text files that stay apart for any reader splitting at blanks.
#pragma once

#include <string>

namespace zor {

// A value in w columns with d decimals; a value that would fill the whole field or not fit is
// written in exponent form in the same width, always with a leading blank.
std::string series_field(double v, int w, int d);
// A time in hours in 10 columns with 4 decimals; a time too wide for the field is written in
// exponent form in the same width.
std::string series_time_field(double t);

}  // namespace zor
