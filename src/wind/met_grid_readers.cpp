// Readers of one snapshot of a gridded meteorological file: Oceanweather wind and pressure
// files, the meteorologic single and fleet files, and the daily blended sea winds files.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wind/met_grid_text.h"
#include "wind/wind_grid.h"

namespace zor {

// ---------------------------------------------------------------------------------------------
// Text helpers shared with the wind-grid placement.

bool read_text_line(std::istream& in, std::string& line, int* lineno) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (lineno) ++*lineno;
  return true;
}

int read_free_values(std::istream& in, float* out, int n, int* lineno, std::string_view file,
                     std::string_view what) {
  int got = 0;
  std::string line;
  while (got < n) {
    if (!read_text_line(in, line, lineno)) return -1;
    bool slash = false;
    const auto items = list_items(line, &slash);
    std::size_t k = 0;
    for (; k < items.size() && got < n; ++k) {
      const auto& item = items[k];
      if (!item.null && !list_parse(item.text, out[got])) return got + 1;
      ++got;
    }
    if (slash) return 0;  // a slash ends the read; the values not reached keep their contents
    if (got == n && lineno && !file.empty()) line_taken_whole(line, items, k, what, *lineno, file);
  }
  return 0;
}

namespace {

// A fleet wind speed (m/s): never below 0; the strongest gust measured is 113 m/s.
constexpr ReadRange kFleetSpeeds{"A fleet wind speed (m/s)", 200.0f, 0.0f};
// A fleet wind direction (degrees, where the wind comes from).
constexpr ReadRange kFleetDirections{"A fleet wind direction (degrees)", 360.0f};
// A value within this of the undefined marker is the marker (as the validity window holds).
constexpr float kUndefinedTolerance = 0.001f;

// `name` made `before`, the record's number and `after`, in the room it already has (a reader
// names every record it reads, most of them only for a stop that never comes).
const std::string& record_name(std::string& name, std::string_view before, long long number,
                               std::string_view after = {}) {
  name.assign(before);
  fmt::format_to(std::back_inserter(name), "{}", number);
  name.append(after);
  return name;
}

// Hours from the simulation start of a calendar date and time of day.
double hours_from_start(int year, int month, int day, int hour, int minute) {
  return hour + minute / 60.0 + 24.0 * JULIAN_DAY(year, month, day) - run_def.jhrsstart;
}

// The report of a reader that met the end of its file or bad data; the console may take an
// empty line before the message. Given the file's name and line, a line naming them and
// `detail` follows the message.
void report_lines(const std::string& message, bool blank_first, std::string_view file,
                  const int* lineno, const std::string& detail) {
  if (blank_first) con_line("");
  std::vector<std::string> lines{message};
  if (!file.empty() && lineno)
    lines.push_back(
        fmt::format("  File {}, line {}{}{}", file, *lineno, detail.empty() ? "" : ": ", detail));
  report(lines);
}

// The same, the reader's file closed first.
void report_failure(std::ifstream& unit, const std::string& message, bool blank_first,
                    std::string_view file = {}, const int* lineno = nullptr,
                    const std::string& detail = {}) {
  unit.close();
  report_lines(message, blank_first, file, lineno, detail);
}
void report_failure(OwiFile& unit, const std::string& message, bool blank_first,
                    const std::string& detail = {}) {
  const int line = unit.in.line_number();
  const std::string file = unit.in.file();
  unit.in.close();
  report_lines(message, blank_first, detail.empty() ? std::string_view{} : file, &line, detail);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Oceanweather files: a header line per snapshot, then the fields, i fastest.

namespace {

// A wind component (m/s): the fleet file's limit on the speed holds for each component.
constexpr ReadRange kOwiWindComponents{"A wind component of an Oceanweather file (m/s)",
                                       kFleetSpeeds.limit};
// A pressure (mbar): the highest sea-level pressure measured is 1084 mbar; none is below 0.
constexpr ReadRange kOwiPressures{"A pressure of an Oceanweather file (mbar)", 2000.0f, 0.0f};

}  // namespace

namespace owi_columns {

// A fixed-column field of the snapshot header: its first column, width and name.
struct Field {
  int col, width;
  const char* name;
};
constexpr Field kRows{6, 4, "rows"}, kColumns{16, 4, "columns"},
    kColumnSpacing{23, 6, "column spacing"}, kRowSpacing{32, 6, "row spacing"},
    kLastRow{44, 6, "y of the last row"}, kFirstColumn{58, 6, "x of the first column"};
constexpr Field kYear{69, 4, "year"}, kMonth{73, 2, "month"}, kDay{75, 2, "day"},
    kHour{77, 2, "hour"}, kMinute{79, 2, "minute"};
constexpr int kHeaderWidth = 80;
// Decimals of a real field written without a decimal point.
constexpr int kImpliedDecimals = 4;

std::string where(const Field& f) {
  return fmt::format("columns {}-{} ({})", f.col, f.col + f.width - 1, f.name);
}

bool number_char(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// The field's text without the blanks around it. False (with `detail`) when the field is blank
// or a blank stands inside its number ("4 1" is two numbers, not 41).
bool field_text(const std::string& line, const Field& f, std::string& text, std::string& detail) {
  const std::string raw = line.substr(f.col - 1, f.width);
  const auto a = raw.find_first_not_of(' ');
  if (a == std::string::npos) {
    detail = where(f) + " are blank";
    return false;
  }
  text = raw.substr(a, raw.find_last_not_of(' ') - a + 1);
  if (text.find_first_of(" \t") != std::string::npos) {
    detail = fmt::format("{} hold \"{}\": a blank inside a number", where(f), raw);
    return false;
  }
  return true;
}

// A number of a grid field stands whole in its columns: it does not begin before them, and
// what follows it without a blank is no further digit, except zeros after its decimal point
// ("22.00000" in six columns is 22.000). Otherwise the columns cut it ("-82.1234" read as
// -82.12, "12345" rows as 1234).
bool whole_in_columns(const std::string& line, const Field& f, const std::string& text,
                      std::string& detail) {
  const std::size_t begin = f.col - 1, end = begin + f.width;
  if (line[begin] != ' ' && begin > 0 &&
      (number_char(line[begin - 1]) || line[begin - 1] == '-' || line[begin - 1] == '+')) {
    std::size_t from = begin;
    while (from > 0 &&
           (number_char(line[from - 1]) || line[from - 1] == '-' || line[from - 1] == '+'))
      --from;
    detail = fmt::format("{} hold \"{}\" of the number \"{}\" written: it begins before them",
                         where(f), text, line.substr(from, end - from));
    return false;
  }
  if (line[end - 1] == ' ' || end >= line.size() || !number_char(line[end])) return true;
  std::size_t to = end;
  while (to < line.size() && number_char(line[to])) ++to;
  const std::string rest = line.substr(end, to - end);
  if (text.find('.') != std::string::npos && rest.find_first_not_of('0') == std::string::npos)
    return true;
  detail = fmt::format("{} hold \"{}\" of the number \"{}{}\" written: it goes on past them",
                       where(f), text, text, rest);
  return false;
}

bool int_field(const std::string& line, const Field& f, int& value, std::string& detail,
               bool whole = true) {
  std::string text;
  if (!field_text(line, f, text, detail)) return false;
  if (!list_parse(text, value)) {
    detail = fmt::format("{} hold \"{}\": not a whole number", where(f), text);
    return false;
  }
  return !whole || whole_in_columns(line, f, text, detail);
}

// A real of the header: with a decimal point as written, else its last four digits decimals.
bool real_field(const std::string& line, const Field& f, float& value, std::string& detail) {
  std::string text;
  if (!field_text(line, f, text, detail)) return false;
  bool read = false;
  if (text.find('.') != std::string::npos) {
    read = list_parse(text, value);
  } else {
    const auto e = text.find_first_of("EeDd");
    int mant = 0, expo = 0;
    read = list_parse(text.substr(0, e), mant) &&
           (e == std::string::npos || list_parse(text.substr(e + 1), expo));
    if (read) value = static_cast<float>(mant * std::pow(10.0, expo - kImpliedDecimals));
  }
  if (!read || !std::isfinite(value)) {
    detail = fmt::format("{} hold \"{}\": not a number", where(f), text);
    return false;
  }
  return whole_in_columns(line, f, text, detail);
}

}  // namespace owi_columns

bool owi_header(const std::string& line, OwiHeader& h, std::string& detail) {
  using namespace owi_columns;
  if (static_cast<int>(line.size()) < kHeaderWidth) {
    detail = fmt::format(
        "the line ends at column {}: a snapshot header holds the grid in columns 6-63 and the "
        "date and time in columns 69-80",
        line.size());
    return false;
  }
  OwiGrid& g = h.grid;
  if (!int_field(line, kRows, g.ni, detail) || !int_field(line, kColumns, g.nj, detail) ||
      !real_field(line, kColumnSpacing, g.dx, detail) ||
      !real_field(line, kRowSpacing, g.dy, detail) ||
      !real_field(line, kLastRow, g.ylast, detail) ||
      !real_field(line, kFirstColumn, g.xfirst, detail))
    return false;
  // The date's fields stand side by side (YYYYMMDDhhmm): each is read whole in its columns, and
  // the date ends at column 80.
  if (!int_field(line, kYear, h.year, detail, false) ||
      !int_field(line, kMonth, h.month, detail, false) ||
      !int_field(line, kDay, h.day, detail, false) ||
      !int_field(line, kHour, h.hour, detail, false) ||
      !int_field(line, kMinute, h.minute, detail, false))
    return false;
  if (static_cast<int>(line.size()) > kHeaderWidth && number_char(line[kHeaderWidth])) {
    detail =
        fmt::format("the date and time in columns 69-80 go on past them: \"{}\"", line.substr(68));
    return false;
  }
  const auto rule = [&](const Field& f, const std::string& value, std::string_view what) {
    detail = fmt::format("{} hold {}: {}", where(f), value, what);
    return false;
  };
  if (g.ni < 1) return rule(kRows, std::to_string(g.ni), "a wind grid has 1 row or more");
  if (g.nj < 1) return rule(kColumns, std::to_string(g.nj), "a wind grid has 1 column or more");
  for (const auto& [f, v] : {std::pair{kColumnSpacing, g.dx}, std::pair{kRowSpacing, g.dy}})
    if (!(v > 0.0f && v <= 360.0f))
      return rule(f, fmt::format("{:g}", v), "a spacing lies above 0 and at most 360 degrees");
  if (!(std::fabs(g.ylast) <= 90.0f))
    return rule(kLastRow, fmt::format("{:g}", g.ylast), "a row lies within -90 to 90 degrees");
  const double yfirst = g.ylast + static_cast<double>(g.ni - 1) * g.dy;
  if (yfirst > 90.0) {
    detail = fmt::format(
        "the first row lies at {:g} degrees ({} rows {:g} apart from {:g}): a row lies within "
        "-90 to 90 degrees",
        yfirst, g.ni, g.dy, g.ylast);
    return false;
  }
  if (!(std::fabs(g.xfirst) <= 360.0f))
    return rule(kFirstColumn, fmt::format("{:g}", g.xfirst),
                "the first column lies within -360 to 360 degrees");
  if (h.month < 1 || h.month > 12)
    return rule(kMonth, std::to_string(h.month), "a month runs from 1 to 12");
  if (h.day < 1 || h.day > days_in_month(h.year, h.month))
    return rule(
        kDay, std::to_string(h.day),
        fmt::format("{}-{:02d} has days 1 to {}", h.year, h.month, days_in_month(h.year, h.month)));
  if (h.hour < 0 || h.hour > 23) return rule(kHour, std::to_string(h.hour), "an hour runs 0-23");
  if (h.minute < 0 || h.minute > 59)
    return rule(kMinute, std::to_string(h.minute), "a minute runs 0-59");
  return true;
}

bool owi_open(OwiFile& unit, const std::string& file) {
  unit.snapshots = 0;
  unit.last_time = 0.0;
  unit.last_header_line = 0;
  if (!unit.in.open(file, "oceanweather")) return false;
  std::string line;
  unit.in.next_line(line);  // the file header: its dates are not read
  return true;
}

namespace {

// How the grid of a header differs from the grid of the files.
std::string grid_difference(const OwiGrid& h, const OwiGrid& g) {
  if (h.ni != g.ni || h.nj != g.nj)
    return fmt::format("it gives {} rows x {} columns", h.ni, h.nj) +
           fmt::format(", the grid {} rows x {} columns", g.ni, g.nj);
  if (h.dx != g.dx || h.dy != g.dy)
    return fmt::format("it gives the spacings {:g} and {:g} degrees (columns, rows)", h.dx, h.dy) +
           fmt::format(", the grid {:g} and {:g}", g.dx, g.dy);
  return fmt::format("it places the south-west corner at ({:g}, {:g})", h.xfirst, h.ylast) +
         fmt::format(", the grid at ({:g}, {:g})", g.xfirst, g.ylast);
}

}  // namespace

OwiRead owi_snapshot(OwiFile& unit, const OwiGrid& grid, int fields, double& t) {
  OwiRead r;
  RecordReader& in = unit.in;
  std::string line;
  do {
    if (!in.next_line(line)) {
      r.status = -1;
      return r;
    }
  } while (line.find_first_not_of(" \t") == std::string::npos);
  const int snapshot = unit.snapshots + 1;
  const int header_line = in.line_number();
  OwiHeader h;
  if (!owi_header(line, h, r.detail)) {
    r.status = 1;
    r.detail = fmt::format("the line where the header of snapshot {} belongs is not one: {}",
                           snapshot, r.detail);
    return r;
  }
  if (!(h.grid == grid)) {
    r.status = 1;
    r.detail = fmt::format(
        "the header of snapshot {} gives another grid than the first snapshot header of the wind "
        "file: {}",
        snapshot, grid_difference(h.grid, grid));
    return r;
  }
  const double time = hours_from_start(h.year, h.month, h.day, h.hour, h.minute);
  if (unit.snapshots > 0 && !(time > unit.last_time)) {
    r.status = 1;
    r.detail = fmt::format(
        "snapshot {} at {:04d}-{:02d}-{:02d} {:02d}:{:02d} ({:g} h from the start) is not after "
        "snapshot {} of line {} ({:g} h)",
        snapshot, h.year, h.month, h.day, h.hour, h.minute, time, unit.snapshots,
        unit.last_header_line, unit.last_time);
    return r;
  }
  const long long n = static_cast<long long>(grid.ni) * grid.nj;
  std::vector<float>& values = unit.values;
  values.resize(static_cast<std::size_t>(fields * n));
  const bool wind = fields == 2;
  const ReadRange& range = wind ? kOwiWindComponents : kOwiPressures;
  const float undefined = wind ? wind_def.wndundef : wind_def.presundef;
  for (int f = 1; f <= fields; ++f) {
    float* out = values.data() + (f - 1) * n;
    int at = 0;
    const std::string what = fmt::format("field {} of snapshot {}", f, snapshot);
    const RecordEnd end{
        fmt::format("Field {} of snapshot {}", f, snapshot),
        fmt::format("It takes the header's {} x {} = {} values", grid.ni, grid.nj, n)};
    const auto s = in.read_items(
        static_cast<int>(n), what,
        [&](int k, const std::string& text) {
          at = k + 1;
          float x = 0.0f;
          if (!list_parse(text, x)) return false;
          if (!in_range(range, x) && !(std::fabs(x - undefined) <= kUndefinedTolerance))
            fatal_stop(
                {fmt::format("ERROR: Value {} of {} of {} is out of range: {}", at, what, in.file(),
                             text),
                 fmt::format("  Line {} of {}: {}", in.line_number(), in.file(), in.last_line()),
                 fmt::format("  {} (or be the undefined marker {:g})", range_rule(range),
                             undefined)});
          out[k] = x;
          return true;
        },
        false, nullptr, end);
    if (s == RecordReader::bad_item) {
      r.status = -3;
      r.detail =
          fmt::format("\"{}\" is not a number (value {} of {})", in.bad_item_text(), at, what);
      return r;
    }
    if (s != RecordReader::items_ok) {
      r.status = -2;
      r.detail =
          fmt::format("the file ends inside {} ({} x {} = {} values)", what, grid.ni, grid.nj, n);
      return r;
    }
  }
  t = time;
  unit.snapshots = snapshot;
  unit.last_time = time;
  unit.last_header_line = header_line;
  return r;
}

namespace {

// One snapshot of `fields` fields (2: the wind file, 1: the pressure file) into unit.values:
// true when it was read; otherwise the failure is reported (the end of the file as a warning,
// with an empty line before it for the wind file; a header or field that cannot be read as an
// error) and `status` is -1 at the end of the file, -2 at a snapshot that cannot be read.
bool owi_fields(OwiFile& unit, const OwiGrid& grid, int fields, double& t, int& status) {
  const OwiRead r = owi_snapshot(unit, grid, fields, t);
  const bool wind = fields == 2;
  const char* name = wind ? "Wind" : "Pressure";
  if (r.status == -1) {
    report_failure(unit, fmt::format("WARNING: End of Oceanweather {} File Reached", name), wind);
    status = -1;
    return false;
  }
  if (r.status != 0) {
    report_failure(unit,
                   fmt::format("ERROR: {} in Oceanweather {} File",
                               r.status == 1 ? "Unreadable snapshot header" : "Missing data", name),
                   false, r.detail);
    status = -2;
    return false;
  }
  status = 0;
  return true;
}

}  // namespace

void OWI_WIND_READ(OwiFile& unit, const OwiGrid& grid, double& t, Array2<float>& u,
                   Array2<float>& v, int& status) {
  if (!owi_fields(unit, grid, 2, t, status)) return;
  const std::vector<float>& f = unit.values;
  const int ni = grid.ni, nj = grid.nj;
  const std::size_t n = static_cast<std::size_t>(ni) * nj;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const std::size_t k = static_cast<std::size_t>(j - 1) * ni + (i - 1);
      u(i, j) = f[k];
      v(i, j) = f[n + k];
    }
}

void OWI_PRES_READ(OwiFile& unit, const OwiGrid& grid, double& t, Array2<float>& p, int& status) {
  if (!owi_fields(unit, grid, 1, t, status)) return;
  const std::vector<float>& f = unit.values;
  const int ni = grid.ni, nj = grid.nj;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) p(i, j) = 100.0f * f[(j - 1) * ni + (i - 1)];
}

// ---------------------------------------------------------------------------------------------
// Meteorologic single and fleet files: one record per point, j fastest.

void MET_SINGLE_READ(std::ifstream& unit, int ni, int nj, double& t, Array2<float>& u,
                     Array2<float>& v, Array2<float>& p, double dt, int& status,
                     const std::string& file, int* lineno) {
  status = 0;
  t += dt;
  std::array<float, 3> rec{};
  std::string what;  // the record's name, its room kept from point to point
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      rec = {u(i, j), v(i, j), p(i, j)};
      status =
          read_free_values(unit, rec.data(), 3, lineno, file,
                           record_name(what, "Point record ",
                                       static_cast<long long>(i - 1) * nj + j, " of a snapshot"));
      if (status < 0) {
        // The file's end before a snapshot ends the series; inside one it cuts the snapshot
        // short, and the points not reached would keep the last snapshot's winds.
        if (i == 1 && j == 1) {
          report_failure(unit, "WARNING: End of Meteorologic Single File Reached", true);
          return;
        }
        status = -2;
        report_failure(
            unit, "ERROR: Missing data in Meteorologic Single File", false, file, lineno,
            fmt::format("the file ends inside the snapshot, at point record {}", (i - 1) * nj + j));
        return;
      }
      if (status > 0) {
        report_failure(
            unit, "ERROR: Invalid format for Meteorologic Single File", false, file, lineno,
            fmt::format("value {} of point record {} is not a number", status, (i - 1) * nj + j));
        return;
      }
      u(i, j) = rec[0];
      v(i, j) = rec[1];
      p(i, j) = rec[2];
    }
}

namespace {

// A date line of a fleet file: YYYYMMDDhh (or YYYYMMDDhhmm) as one word, month 1-12, day 1-31,
// hour 0-24.
bool fleet_date(const std::string& word, int& yr, int& mo, int& dy, int& hr) {
  if (word.size() != 10 && word.size() != 12) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // The number of the word's digits from position `at` on, `width` of them.
  const auto digits = [&](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t k = at; k < at + width; ++k) value = 10 * value + (word[k] - '0');
    return value;
  };
  yr = digits(0, 4);
  mo = digits(4, 2);
  dy = digits(6, 2);
  hr = digits(8, 2);
  return mo >= 1 && mo <= 12 && dy >= 1 && dy <= 31 && hr >= 0 && hr <= 24;
}

}  // namespace

FleetRead fleet_snapshot(std::istream& in, int ni, int nj, const std::string& file, int& lineno,
                         Array2<float>& u, Array2<float>& v, double& t) {
  FleetRead r;
  std::string& line = r.line;
  // The date line; blank lines between snapshots and after the last are let be.
  do {
    if (!read_text_line(in, line, &lineno)) {
      r.status = -1;
      return r;
    }
  } while (line.find_first_not_of(" \t") == std::string::npos);
  LineCursor cur(file);
  cur.load(line, lineno);
  int yr = 0, mo = 0, dy = 0, hr = 0;
  if (!fleet_date(cur.next().text, yr, mo, dy, hr)) {
    r.status = 1;
    r.not_a_date = true;
    r.detail = "\"" + line + "\" is not a date line YYYYMMDDhh";
    return r;
  }
  if (!file.empty())
    cur.taken_whole("The date line", "A date line holds the date YYYYMMDDhh alone");
  // One value a line: the speeds, then the directions. An empty line or a second value on a
  // line would put every later value in another point's place.
  const long long n = static_cast<long long>(ni) * nj;
  std::string what;  // the value's name, its room kept from line to line
  auto value = [&](long long k, float& x) {
    const bool speed = k <= n;
    const long long point = speed ? k : k - n;
    record_name(what, speed ? "Speed " : "Direction ", point);
    if (!read_text_line(in, line, &lineno)) {
      r.status = -2;
      r.detail = fmt::format("the file ends before {} of the snapshot", what);
      return false;
    }
    cur.load(line, lineno);
    if (!cur.more() || cur.items().front().null) {
      r.status = 1;
      r.detail = fmt::format("the line of {} is empty (one value a line)", what);
      return false;
    }
    const std::string text = cur.next().text;
    int y = 0, m = 0, d = 0, h = 0;
    if (fleet_date(text, y, m, d, h)) {
      r.status = 1;
      r.next_date = true;
      r.detail = fmt::format("the snapshot's next date line stands where {} belongs", what);
      return false;
    }
    if (!list_parse(text, x)) {
      r.status = 1;
      r.detail = fmt::format("\"{}\" is not a number ({})", text, what);
      return false;
    }
    if (!file.empty()) {
      cur.last_value_whole(what);
      cur.taken_whole(what, "A line holds one value");
      const ReadRange& range = speed ? kFleetSpeeds : kFleetDirections;
      if (!in_range(range, x))
        fatal_stop({fmt::format("ERROR: {} of {} is out of range: {}", what, file, text),
                    fmt::format("  Line {} of {}: {}", lineno, file, line),
                    "  " + range_rule(range)});
    }
    ++r.values;
    return true;
  };
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j)
      if (!value(static_cast<long long>(i - 1) * nj + j, u(i, j))) return r;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      float d = 0.0f;
      if (!value(n + static_cast<long long>(i - 1) * nj + j, d)) return r;
      const float w = u(i, j);
      u(i, j) = -w * std::sin(d * kDegToRad);
      v(i, j) = -w * std::cos(d * kDegToRad);
    }
  t = hours_from_start(yr, mo, dy, hr, 0);
  r.status = 0;
  return r;
}

void MET_FLEET_READ(std::ifstream& unit, int ni, int nj, double& t, Array2<float>& u,
                    Array2<float>& v, int& status, const std::string& file, int* lineno) {
  int count = 0;
  int& at = lineno ? *lineno : count;
  const FleetRead r = fleet_snapshot(unit, ni, nj, file, at, u, v, t);
  status = r.status;
  if (status == -1)
    report_failure(unit, "WARNING: End of Meteorologic Fleet File Reached", true);
  else if (status == -2)
    report_failure(unit, "ERROR: Missing data in Meteorologic Fleet File", false, file, &at,
                   r.detail);
  else if (status > 0)
    report_failure(unit, "ERROR: Invalid format for Meteorologic Fleet File", false, file, &at,
                   r.detail);
}

// ---------------------------------------------------------------------------------------------
// Blended sea winds: one file a day, the snapshots of 00, 06, 12 and 18 h, each an x and a y
// record of big-endian single-precision reals framed by big-endian 4-byte lengths.

namespace {

std::uint32_t big_endian_u32(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

// One record into a (i fastest, as the file's grid is stored). Stops the run on a record whose
// length markers do not match the grid, or on a file that ends inside the record.
void bsw_record(std::ifstream& unit, const std::string& name, int irec, Array2<float>& a,
                std::vector<unsigned char>& buf) {
  const int ni = a.size(1), nj = a.size(2);
  const std::uint64_t nbytes = 4ull * static_cast<std::uint64_t>(ni) * nj;
  const std::string where =
      "ERROR: Blended Sea Winds File " + name + ", record " + std::to_string(irec);
  unsigned char m[4];
  if (!unit.read(reinterpret_cast<char*>(m), 4)) fatal_stop({where + ": the file ends before it"});
  const std::uint32_t head = big_endian_u32(m);
  if (head != nbytes)
    fatal_stop({where + ": length " + std::to_string(head) + " bytes, expected " +
                std::to_string(nbytes) + " (" + std::to_string(ni) + " x " + std::to_string(nj) +
                " values)"});
  buf.resize(nbytes);
  if (!unit.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(nbytes)) ||
      !unit.read(reinterpret_cast<char*>(m), 4))
    fatal_stop({where + ": the file ends inside it"});
  if (big_endian_u32(m) != head)
    fatal_stop({where + ": its closing length " + std::to_string(big_endian_u32(m)) +
                " differs from its opening length " + std::to_string(head)});
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const std::size_t k = 4 * (static_cast<std::size_t>(j - 1) * ni + (i - 1));
      a(i, j) = std::bit_cast<float>(big_endian_u32(&buf[k]));
    }
}

}  // namespace

void BSW_READ(std::ifstream& unit, double t, Array2<float>& u, Array2<float>& v, int& status) {
  int yr = 0, mo = 0, dy = 0, hr = 0, mn = 0, sc = 0;
  JULIAN_TO_DATE_TIME(t / 24.0 + run_def.jdaystart, yr, mo, dy, hr, mn, sc);
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", yr, mo, dy);
  const std::string name = run_def.flowpath + "uv" + std::string(date) + ".bin";
  con_line(" Reading Blended Sea Winds File: " + name);
  if (!std::filesystem::is_regular_file(name))
    fatal_stop({"ERROR: Blended Sea Winds File: " + name + " not found"});
  unit.close();
  unit.clear();
  unit.open(name, std::ios::binary);
  if (!unit) fatal_stop({"ERROR: Blended Sea Winds File: " + name + " cannot be opened"});
  std::vector<unsigned char> buf;
  for (int k = 1; k <= 4; ++k) {
    bsw_record(unit, name, 2 * k - 1, u, buf);
    bsw_record(unit, name, 2 * k, v, buf);
    if (6 * (k - 1) >= hr) break;
  }
  unit.close();
  status = 0;
}

}  // namespace zor
