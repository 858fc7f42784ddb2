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
#include "util/series_times.h"
#include "wind/met_grid_text.h"
#include "wind/wind_grid.h"

namespace zor {

// ---------------------------------------------------------------------------------------------
// Text helpers shared with the wind-grid placement.

const std::string& record_name(std::string& name, std::string_view before, long long number,
                               std::string_view after) {
  name.assign(before);
  fmt::format_to(std::back_inserter(name), "{}", number);
  name.append(after);
  return name;
}

namespace {

// A value within this of the undefined marker is the marker (as the validity window holds).
constexpr float kUndefinedTolerance = 0.001f;

// A value of a wind or pressure field is taken within its quantity's range, or as the file's
// undefined marker; `marker_rule` is what a value breaking that is told.
bool within_or_undefined(const ReadRange& range, float x, float undefined) {
  return in_range(range, x) || std::fabs(x - undefined) <= kUndefinedTolerance;
}
std::string marker_rule(const ReadRange& range, float undefined, float x) {
  std::string rule = range_rule(range);
  std::string hint = range_rule(range, x).substr(rule.size());
  return fmt::format("{} (or be the undefined marker {:g}){}", rule, undefined, hint);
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

// The same, the reader's file closed first; with `at_line`, the message names the file and the
// line read last.
void report_failure(RecordReader& unit, const std::string& message, bool blank_first,
                    bool at_line = false, const std::string& detail = {}) {
  const std::string file = unit.file();
  const int lineno = unit.line_number();
  unit.close();
  report_lines(message, blank_first, at_line ? file : std::string_view(), &lineno, detail);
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

namespace owi_columns {

// A field of the snapshot header: its first column, width and name.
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
// Columns of a real field read in the fixed layout; a value without a decimal point written in
// more of them is ambiguous.
constexpr int kRealColumns = 6;
// The columns of the date and time YYYYMMDDhhmm.
constexpr int kDateWidth = 12;

// Where the fields of one header stand: the fixed columns, or where the line's field names put
// them (`named`).
struct Layout {
  Field rows = kRows, columns = kColumns, dx = kColumnSpacing, dy = kRowSpacing, ylast = kLastRow,
        xfirst = kFirstColumn;
  Field year = kYear, month = kMonth, day = kDay, hour = kHour, minute = kMinute;
  bool named = false;
};

std::string where(const Field& f) {
  if (f.width <= 0) return fmt::format("column {} ({})", f.col, f.name);
  return fmt::format("columns {}-{} ({})", f.col, f.col + f.width - 1, f.name);
}

bool number_char(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// The field's text without the blanks around it. False (with `detail`) when the field is blank
// or a blank stands inside its number ("4 1" is two numbers, not 41).
bool field_text(const std::string& line, const Field& f, std::string& text, std::string& detail) {
  const std::string raw = f.width > 0 ? line.substr(f.col - 1, f.width) : std::string();
  const auto a = raw.find_first_not_of(' ');
  if (a == std::string::npos) {
    detail = where(f) + (f.width > 0 ? " are blank" : " holds nothing");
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
// -82.12, "12345" rows as 1234). A field placed by its name holds what stands up to the next
// name, whole by its making.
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

// A real of the header: with a decimal point as written, else its last four digits decimals
// (of a value in six columns at most: written in more, the decimals cannot be told).
bool real_field(const std::string& line, const Field& f, float& value, std::string& detail,
                bool whole = true) {
  std::string text;
  if (!field_text(line, f, text, detail)) return false;
  bool read = false;
  if (text.find('.') != std::string::npos) {
    read = list_parse(text, value);
  } else {
    const auto e = text.find_first_of("EeDd");
    const bool digits =
        text.find_first_not_of("0123456789", text[0] == '-' || text[0] == '+') == std::string::npos;
    if (static_cast<int>(text.size()) > kRealColumns && e == std::string::npos && digits) {
      detail = fmt::format(
          "{} hold \"{}\": without a decimal point a value is read in {} columns, its last {} "
          "digits decimals; written in {} its decimals cannot be told",
          where(f), text, kRealColumns, kImpliedDecimals, text.size());
      return false;
    }
    int mant = 0, expo = 0;
    read = list_parse(text.substr(0, e), mant) &&
           (e == std::string::npos || list_parse(text.substr(e + 1), expo));
    if (read) value = static_cast<float>(mant * std::pow(10.0, expo - kImpliedDecimals));
  }
  if (!read || !std::isfinite(value)) {
    detail = fmt::format("{} hold \"{}\": not a number", where(f), text);
    return false;
  }
  return !whole || whole_in_columns(line, f, text, detail);
}

// The header's field names, in their order, each followed by "=".
constexpr std::array<const char*, 7> kFieldNames{
    "iLat=", "iLong=", "DX=", "DY=", "SWLat=", "SWLon=", "DT="};

// The fields placed by the line's field names: each value stands from after its name up to the
// next name (the date to the end of the line), so a value reads whole however many columns it
// is written in ("SWLon=-75.1250" in eight, "SWLon=-75.125" in seven). False when the line does
// not carry every name in order (it is then read in the fixed columns).
bool named_layout(const std::string& line, Layout& l) {
  std::array<std::size_t, kFieldNames.size()> at{};
  std::size_t from = 0;
  for (std::size_t k = 0; k < kFieldNames.size(); ++k) {
    at[k] = line.find(kFieldNames[k], from);
    if (at[k] == std::string::npos) return false;
    from = at[k] + std::string_view(kFieldNames[k]).size();
  }
  // The value of field k: from after its name to the next name (or the line's end).
  const auto value = [&](std::size_t k, const char* name) {
    const int col = static_cast<int>(at[k] + std::string_view(kFieldNames[k]).size()) + 1;
    std::size_t end = k + 1 < at.size() ? at[k + 1] : line.size();
    if (k + 1 == at.size())
      while (end > static_cast<std::size_t>(col - 1) && line[end - 1] == ' ') --end;
    return Field{col, static_cast<int>(end) - (col - 1), name};
  };
  l.rows = value(0, kRows.name);
  l.columns = value(1, kColumns.name);
  l.dx = value(2, kColumnSpacing.name);
  l.dy = value(3, kRowSpacing.name);
  l.ylast = value(4, kLastRow.name);
  l.xfirst = value(5, kFirstColumn.name);
  const Field date = value(6, "date");
  const int c = date.col;
  l.year = {c, 4, kYear.name};
  l.month = {c + 4, 2, kMonth.name};
  l.day = {c + 6, 2, kDay.name};
  l.hour = {c + 8, 2, kHour.name};
  l.minute = {c + 10, 2, kMinute.name};
  l.named = true;
  return true;
}

// The date and time of a named header: YYYYMMDDhhmm, twelve digits after "DT=".
bool named_date(const std::string& line, const Layout& l, std::string& detail) {
  const int c = l.year.col;
  std::size_t end = line.size();
  while (end > static_cast<std::size_t>(c - 1) && line[end - 1] == ' ') --end;
  const std::string text = line.substr(c - 1, end - (c - 1));
  if (static_cast<int>(text.size()) > kDateWidth) {
    detail = fmt::format("the date and time in columns {}-{} go on past them: \"{}\"", c,
                         c + kDateWidth - 1, text);
    return false;
  }
  if (static_cast<int>(text.size()) < kDateWidth) {
    detail =
        fmt::format("the date and time after DT= are cut short: \"{}\" (YYYYMMDDhhmm, {} digits)",
                    text, kDateWidth);
    return false;
  }
  return true;
}

}  // namespace owi_columns

bool owi_header(const std::string& line, OwiHeader& h, std::string& detail) {
  using namespace owi_columns;
  Layout l;
  // The field names, where the line carries them all, place each value; a line without them is
  // read in the fixed columns.
  if (!named_layout(line, l) && static_cast<int>(line.size()) < kHeaderWidth) {
    detail = fmt::format(
        "the line ends at column {}: a snapshot header holds the grid in columns 6-63 and the "
        "date and time in columns 69-80",
        line.size());
    return false;
  }
  const bool whole = !l.named;
  OwiGrid& g = h.grid;
  if (!int_field(line, l.rows, g.ni, detail, whole) ||
      !int_field(line, l.columns, g.nj, detail, whole) ||
      !real_field(line, l.dx, g.dx, detail, whole) ||
      !real_field(line, l.dy, g.dy, detail, whole) ||
      !real_field(line, l.ylast, g.ylast, detail, whole) ||
      !real_field(line, l.xfirst, g.xfirst, detail, whole))
    return false;
  if (l.named && !named_date(line, l, detail)) return false;
  // The date's fields stand side by side (YYYYMMDDhhmm): each is read whole in its columns, and
  // the date ends at column 80.
  if (!int_field(line, l.year, h.year, detail, false) ||
      !int_field(line, l.month, h.month, detail, false) ||
      !int_field(line, l.day, h.day, detail, false) ||
      !int_field(line, l.hour, h.hour, detail, false) ||
      !int_field(line, l.minute, h.minute, detail, false))
    return false;
  if (!l.named && static_cast<int>(line.size()) > kHeaderWidth && number_char(line[kHeaderWidth])) {
    detail =
        fmt::format("the date and time in columns 69-80 go on past them: \"{}\"", line.substr(68));
    return false;
  }
  const auto rule = [&](const Field& f, const std::string& value, std::string_view what) {
    detail = fmt::format("{} hold {}: {}", where(f), value, what);
    return false;
  };
  if (g.ni < 1) return rule(l.rows, std::to_string(g.ni), "a wind grid has 1 row or more");
  if (g.nj < 1) return rule(l.columns, std::to_string(g.nj), "a wind grid has 1 column or more");
  for (const auto& [f, v] : {std::pair{l.dx, g.dx}, std::pair{l.dy, g.dy}})
    if (!(v > 0.0f && v <= 360.0f))
      return rule(f, fmt::format("{:g}", v), "a spacing lies above 0 and at most 360 degrees");
  if (!(std::fabs(g.ylast) <= 90.0f))
    return rule(l.ylast, fmt::format("{:g}", g.ylast), "a row lies within -90 to 90 degrees");
  const double yfirst = g.ylast + static_cast<double>(g.ni - 1) * g.dy;
  if (yfirst > 90.0) {
    detail = fmt::format(
        "the first row lies at {:g} degrees ({} rows {:g} apart from {:g}): a row lies within "
        "-90 to 90 degrees",
        yfirst, g.ni, g.dy, g.ylast);
    return false;
  }
  if (!(std::fabs(g.xfirst) <= 360.0f))
    return rule(l.xfirst, fmt::format("{:g}", g.xfirst),
                "the first column lies within -360 to 360 degrees");
  if (h.month < 1 || h.month > 12)
    return rule(l.month, std::to_string(h.month), "a month runs from 1 to 12");
  if (h.day < 1 || h.day > days_in_month(h.year, h.month))
    return rule(
        l.day, std::to_string(h.day),
        fmt::format("{}-{:02d} has days 1 to {}", h.year, h.month, days_in_month(h.year, h.month)));
  if (h.hour < 0 || h.hour > 23) return rule(l.hour, std::to_string(h.hour), "an hour runs 0-23");
  if (h.minute < 0 || h.minute > 59)
    return rule(l.minute, std::to_string(h.minute), "a minute runs 0-59");
  return true;
}

namespace {

// The next line of `in` that holds anything (its text is the reader's); false at the end.
bool owi_next_held_line(RecordReader& in, std::string& line) {
  while (in.next_free_line(line))
    if (line.find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

}  // namespace

bool owi_open(OwiFile& unit, const std::string& file) {
  unit.snapshots = 0;
  unit.times.restart();
  if (!unit.in.open(file, "oceanweather")) return false;
  std::string line;
  owi_next_held_line(unit.in, line);  // the file header: its dates are not read
  return true;
}

bool owi_first_header(RecordReader& in, std::string& line) {
  return owi_next_held_line(in, line) && owi_next_held_line(in, line);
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
  if (!owi_next_held_line(in, line)) {  // a header in fixed columns, each field read whole
    r.status = -1;
    return r;
  }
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
  r.detail =
      unit.times.take(time, header_line,
                      fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d} ({:g} h from the start)",
                                  h.year, h.month, h.day, h.hour, h.minute, time));
  if (!r.detail.empty()) {
    r.status = 1;
    return r;
  }
  const long long n = static_cast<long long>(grid.ni) * grid.nj;
  std::vector<float>& values = unit.values;
  values.resize(static_cast<std::size_t>(fields * n));
  const bool wind = fields == 2;
  const ReadRange& range = wind ? kWindComponents : kPressures;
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
          if (!within_or_undefined(range, x, undefined))
            stop_line_value(fmt::format("Value {} of {}", at, what), text, in.file(),
                            in.line_number(), in.last_line(), marker_rule(range, undefined, x));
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

void MET_SINGLE_READ(RecordReader& unit, int ni, int nj, double& t, Array2<float>& u,
                     Array2<float>& v, Array2<float>& p, double dt, int& status) {
  status = 0;
  t += dt;
  std::array<float, 3> rec{};
  std::string what;  // the record's name, its room kept from point to point
  FreeValueReader records(unit);
  // The wind components (N/m^2 stress components of a stress file) and the pressure of a point
  // record, each within its quantity's range or the undefined marker as it is taken.
  const auto& w = wind_def;
  const ReadRange& along = w.wndfldkind == kWndStressPressure ? kWindStresses : kWindComponents;
  long long point = 0;
  const auto check = [&](int k, float x, const std::string& text) {
    const ReadRange& range = k < 2 ? along : kPressures;
    const float undefined = k < 2 ? w.wndundef : w.presundef;
    if (within_or_undefined(range, x, undefined)) return;
    std::string rule = marker_rule(range, undefined, x);
    if (&range == &kWindStresses)
      rule += "; the file holds the stress in N/m^2 (Pa): a value in dyn/cm^2 is ten times that";
    stop_line_value(fmt::format("Value {} of point record {}", k + 1, point), text, unit.file(),
                    unit.line_number(), unit.last_line(), rule);
  };
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      rec = {u(i, j), v(i, j), p(i, j)};
      point = static_cast<long long>(i - 1) * nj + j;
      status = records.read(rec.data(), 3,
                            record_name(what, "Point record ", point, " of a snapshot"), check);
      if (status < 0) {
        // The file's end before a snapshot ends the series; inside one it cuts the snapshot
        // short, and the points not reached would keep the last snapshot's winds.
        if (i == 1 && j == 1) {
          report_failure(unit, "WARNING: End of Meteorologic Single File Reached", true);
          return;
        }
        status = -2;
        report_failure(
            unit, "ERROR: Missing data in Meteorologic Single File", false, true,
            fmt::format("the file ends inside the snapshot, at point record {}", (i - 1) * nj + j));
        return;
      }
      if (status > 0) {
        report_failure(
            unit, "ERROR: Invalid format for Meteorologic Single File", false, true,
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

FleetRead fleet_snapshot(RecordReader& in, int ni, int nj, Array2<float>& u, Array2<float>& v,
                         double& t, SeriesTimes& times) {
  FleetRead r;
  std::string& line = r.line;
  const std::string& file = in.file();
  // The date line; blank lines between snapshots and after the last are let be.
  do {
    if (!in.next_line(line)) {
      r.status = -1;
      return r;
    }
  } while (line.find_first_not_of(" \t") == std::string::npos);
  int lineno = in.line_number();
  // The line's first word is looked at first: a line that is no date line is the caller's to
  // name (the set-up tells a grid too small from a damaged file by it).
  const std::vector<ListItem>& date_items = in.line_items();
  int yr = 0, mo = 0, dy = 0, hr = 0;
  if (date_items.empty() || !fleet_date(date_items.front().text, yr, mo, dy, hr)) {
    r.status = 1;
    r.not_a_date = true;
    r.detail = "\"" + line + "\" is not a date line YYYYMMDDhh";
    return r;
  }
  std::string date;
  (void)in.take_line(
      {&date}, "the date line",
      RecordEnd::record_line("The date line", 0, "A date line holds the date YYYYMMDDhh alone"));
  // Hour 24 is the end of the day.
  check_line_date(yr, mo, dy, std::min(hr, 23), 0, 0.0, "The date", date, file, lineno, line);
  // The snapshots are used in file order: a date that goes back, or one written twice, would
  // put a snapshot at another time than its own.
  const double time = hours_from_start(yr, mo, dy, hr, 0);
  const std::string back = times.take(time, lineno, date);
  if (!back.empty()) series_time_stop(file, lineno, back, line);
  // One value a line: the speeds, then the directions, each taken whole by the record reader and
  // held to its quantity's range as it is taken. An empty line or a second value on a line would
  // put every later value in another point's place. The value's name is made only for a
  // message.
  const long long n = static_cast<long long>(ni) * nj;
  RecordEnd speed_line = RecordEnd::record_line("Speed", 0, "A line holds one value");
  RecordEnd direction_line = RecordEnd::record_line("Direction", 0, "A line holds one value");
  auto value = [&](long long k, float& x) {
    const bool speed = k <= n;
    const long long point = speed ? k : k - n;
    RecordEnd& end = speed ? speed_line : direction_line;
    end.number = static_cast<int>(point);
    const auto what = [&] { return end.name(); };
    if (!in.next_line(line)) {
      r.status = -2;
      r.detail = fmt::format("the file ends before {} of the snapshot", what());
      return false;
    }
    lineno = in.line_number();
    const std::vector<ListItem>& items = in.line_items();
    if (items.empty() || items.front().null) {
      r.status = 1;
      r.detail = fmt::format("the line of {} is empty (one value a line)", what());
      return false;
    }
    int y = 0, m = 0, d = 0, h = 0;
    if (fleet_date(items.front().text, y, m, d, h)) {
      r.status = 1;
      r.next_date = true;
      r.detail = fmt::format("the snapshot's next date line stands where {} belongs", what());
      return false;
    }
    const RecordReader::ItemStatus s = in.take_line(
        {InRange<float>{&x, speed ? &kWindSpeeds : &kDirections, "The value"}}, "a value", end);
    if (s != RecordReader::items_ok) {
      r.status = 1;
      r.detail = fmt::format("\"{}\" is not a number ({})", in.bad_item_text(), what());
      return false;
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
  t = time;
  r.status = 0;
  return r;
}

void MET_FLEET_READ(RecordReader& unit, int ni, int nj, double& t, Array2<float>& u,
                    Array2<float>& v, int& status, SeriesTimes& times) {
  const FleetRead r = fleet_snapshot(unit, ni, nj, u, v, t, times);
  status = r.status;
  if (status == -1)
    report_failure(unit, "WARNING: End of Meteorologic Fleet File Reached", true);
  else if (status == -2)
    report_failure(unit, "ERROR: Missing data in Meteorologic Fleet File", false, true, r.detail);
  else if (status > 0)
    report_failure(unit, "ERROR: Invalid format for Meteorologic Fleet File", false, true,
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
