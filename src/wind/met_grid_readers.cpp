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
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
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

bool fixed_int(const std::string& line, int col, int width, int& value) {
  std::string field;
  for (int k = col - 1; k < col - 1 + width && k < static_cast<int>(line.size()); ++k)
    if (line[k] != ' ') field += line[k];
  if (field.empty()) {
    value = 0;  // a blank field reads as zero
    return true;
  }
  return list_parse(field, value);
}

bool fixed_real(const std::string& line, int col, int width, int decimals, float& value) {
  std::string field;
  for (int k = col - 1; k < col - 1 + width && k < static_cast<int>(line.size()); ++k)
    if (line[k] != ' ') field += line[k];
  if (field.empty()) {
    value = 0.0f;
    return true;
  }
  if (field.find('.') != std::string::npos) return list_parse(field, value);
  // Without a decimal point the last `decimals` digits of the mantissa are decimals.
  const auto e = field.find_first_of("EeDd");
  int mant = 0, expo = 0;
  if (!list_parse(field.substr(0, e), mant)) return false;
  if (e != std::string::npos && !list_parse(field.substr(e + 1), expo)) return false;
  value = static_cast<float>(mant * std::pow(10.0, expo - decimals));
  return true;
}

namespace {

// Hours from the simulation start of a calendar date and time of day.
double hours_from_start(int year, int month, int day, int hour, int minute) {
  return hour + minute / 60.0 + 24.0 * JULIAN_DAY(year, month, day) - run_def.jhrsstart;
}

// The reader's file is closed first; the console may take an empty line before the message.
// Given the file's name and line, a line naming them and `detail` follows the message.
void report_failure(std::ifstream& unit, const std::string& message, bool blank_first,
                    std::string_view file = {}, const int* lineno = nullptr,
                    const std::string& detail = {}) {
  unit.close();
  if (blank_first) con_line("");
  std::vector<std::string> lines{message};
  if (!file.empty() && lineno)
    lines.push_back(
        fmt::format("  File {}, line {}{}{}", file, *lineno, detail.empty() ? "" : ": ", detail));
  for (const auto& l : lines) con_line(l);
  diag_append(lines);
}

// A snapshot header of an Oceanweather file: date and time in columns 69-80.
bool owi_header_time(std::ifstream& unit, double& t, int* lineno) {
  std::string line;
  if (!read_text_line(unit, line, lineno)) return false;
  if (line.size() < 80) return false;
  int yr = 0, mo = 0, dy = 0, hr = 0, mn = 0;
  if (!fixed_int(line, 69, 4, yr) || !fixed_int(line, 73, 2, mo) || !fixed_int(line, 75, 2, dy) ||
      !fixed_int(line, 77, 2, hr) || !fixed_int(line, 79, 2, mn))
    return false;
  t = hours_from_start(yr, mo, dy, hr, mn);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Oceanweather files: the fields list i fastest.

void OWI_WIND_READ(std::ifstream& unit, int ni, int nj, double& t, Array2<float>& u,
                   Array2<float>& v, int& status, const std::string& file, int* lineno) {
  if (!owi_header_time(unit, t, lineno)) {
    report_failure(unit, "WARNING: End of Oceanweather Wind File Reached", true);
    status = -1;
    return;
  }
  std::vector<float> f(static_cast<std::size_t>(ni) * nj);
  for (Array2<float>* a : {&u, &v}) {
    if (read_free_values(unit, f.data(), ni * nj, lineno, file,
                         a == &u ? "The x field of a snapshot" : "The y field of a snapshot") !=
        0) {
      report_failure(unit, "ERROR: Missing data in Oceanweather Wind File", false, file, lineno);
      status = -2;
      return;
    }
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) (*a)(i, j) = f[(j - 1) * ni + (i - 1)];
  }
  status = 0;
}

void OWI_PRES_READ(std::ifstream& unit, int ni, int nj, double& t, Array2<float>& p, int& status,
                   const std::string& file, int* lineno) {
  if (!owi_header_time(unit, t, lineno)) {
    report_failure(unit, "WARNING: End of Oceanweather Pressure File Reached", false);
    status = -1;
    return;
  }
  std::vector<float> f(static_cast<std::size_t>(ni) * nj);
  if (read_free_values(unit, f.data(), ni * nj, lineno, file, "The field of a snapshot") != 0) {
    report_failure(unit, "ERROR: Missing data in Oceanweather Pressure File", false, file, lineno);
    status = -2;
    return;
  }
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) p(i, j) = 100.0f * f[(j - 1) * ni + (i - 1)];
  status = 0;
}

// ---------------------------------------------------------------------------------------------
// Meteorologic single and fleet files: one record per point, j fastest.

void MET_SINGLE_READ(std::ifstream& unit, int ni, int nj, double& t, Array2<float>& u,
                     Array2<float>& v, Array2<float>& p, double dt, int& status,
                     const std::string& file, int* lineno) {
  status = 0;
  t += dt;
  std::array<float, 3> rec{};
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      rec = {u(i, j), v(i, j), p(i, j)};
      status = read_free_values(unit, rec.data(), 3, lineno, file,
                                fmt::format("Point record {} of a snapshot", (i - 1) * nj + j));
      if (status < 0) {
        report_failure(unit, "WARNING: End of Meteorologic Single File Reached", true);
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

// A fleet wind speed (m/s): never below 0; the strongest gust measured is 113 m/s.
constexpr ReadRange kFleetSpeeds{"A fleet wind speed (m/s)", 200.0f, 0.0f};
// A fleet wind direction (degrees, where the wind comes from).
constexpr ReadRange kFleetDirections{"A fleet wind direction (degrees)", 360.0f};

// A date line of a fleet file: YYYYMMDDhh (or YYYYMMDDhhmm) as one word, month 1-12, day 1-31,
// hour 0-24.
bool fleet_date(const std::string& word, int& yr, int& mo, int& dy, int& hr) {
  if (word.size() != 10 && word.size() != 12) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return fixed_int(word, 1, 4, yr) && fixed_int(word, 5, 2, mo) && fixed_int(word, 7, 2, dy) &&
         fixed_int(word, 9, 2, hr) && mo >= 1 && mo <= 12 && dy >= 1 && dy <= 31 && hr >= 0 &&
         hr <= 24;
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
  auto value = [&](long long k, float& x) {
    const bool speed = k <= n;
    const long long point = speed ? k : k - n;
    const std::string what = fmt::format("{} {}", speed ? "Speed" : "Direction", point);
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
