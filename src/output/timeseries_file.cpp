// Time-series text files: a two-line header, then one record per output time (the time and
// the values of every point of the series). Every write opens, writes and closes the file, so
// the file is complete whenever the run stops.
//
//   TIME_SERIES
//   "label"  "label2"  count1  count2  "MM/DD/YYYY HH:MM:SS"
//       1.5000    -999.0000     2.2500
//
// Record layout: the time in 10 columns with 4 decimals, one blank, then every value in 11
// columns with 4 decimals, at most 10000 values to a line (a continuation line holds values
// only). A value that would fill its whole field (and so touch its neighbour) or not fit at
// all is written in exponent form in the same width, always behind a blank, so that the
// fields stay apart for any reader that splits at blanks.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/array.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "output/feature.h"
#include "output/timeseries_format.h"
#include "util/date_lib.h"
#include "util/string_lib.h"

namespace zor {

std::string series_field(double v, int w, int d) {
  std::string s = fmt_F(v, w, d);
  if (s[0] == ' ') return s;
  // Exponent form one digit narrower than the field keeps the leading blank; a negative value
  // gives up one more decimal.
  s = fmt_ES(v, w, d);
  for (int dd = d; dd >= 0 && s[0] != ' '; --dd) s = fmt_ES(v, w, dd);
  return s;
}

std::string series_time_field(double t) {
  std::string s = fmt_F(t, 10, 4);
  if (s[0] != '*') return s;
  return series_field(t, 10, 4);
}

void TIMESERIES_HEADER_WRITE(const std::string& file_in, const std::string& label,
                             const std::string& label2, int count1, int count2, double refday) {
  const std::string file(trim_trailing(file_in));
  check_not_input_file(file, "the output cards");
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  JULIAN_TO_DATE_TIME(refday, year, month, day, hour, minute, second);
  std::ofstream f(file, std::ios::out | std::ios::trunc);
  if (!f) fatal_stop({"ERROR: Could not open output file: ", file});
  f << "TIME_SERIES\n";
  f << '"' << label << "\"  \"" << label2 << "\"  " << fmt_I(count1, 6) << "  " << fmt_I(count2, 6)
    << "  "
    << fmt::format("\"{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}\"", month, day, year, hour, minute,
                   second)
    << '\n';
  f.close();
  if (!f) fatal_stop({"ERROR: Could not write output file: ", file});
}

void TIMESERIES_APPEND_OPEN(const std::string& file_in, int n, double time,
                            const Array1<float>& values) {
  const std::string file(trim_trailing(file_in));
  if (!std::filesystem::exists(file)) {
    fatal_stop({"ERROR: Could not find output file: ", file}, ToDiag::no);
  }
  check_not_input_file(file, "the output cards");
  constexpr int kPerLine = 10000;
  std::string text = series_time_field(time);
  if (n > 0) text += ' ';
  for (int k = 1; k <= n; ++k) {
    if (k > 1 && (k - 1) % kPerLine == 0) text += '\n';
    text += series_field(values(k), 11, 4);
  }
  text += '\n';
  std::ofstream f(file, std::ios::out | std::ios::app);
  if (!f) fatal_stop({"ERROR: Could not open output file: ", file});
  f << text;
  f.close();
  if (!f) fatal_stop({"ERROR: Could not write output file: ", file});
}

}  // namespace zor
