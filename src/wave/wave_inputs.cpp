// The water-level, current and wind fields of a wave case.
//
// Water-level file (stand-alone runs; the coupled run takes the flow model's level):
//   header                          one line, not interpreted
//   index                           one line whose first item is an integer
//   eta(1..NI, NJ)                  NJ rows from j = NJ down to 1, each starting on a new line;
//   ...                             |eta| >= 900 means no value
//   eta(1..NI, 1)
//   index, rows, ...                one field per case; the first is read in the set-up
//
// Current file: a header "NI NJ" (the grid's size), then per field an index line and NJ rows,
// each with the NI pairs u, v (m/s, along the grid's i and j axes). Wind file: a header of two
// integers, then per field an index line and NJ rows of NI pairs wx, wy (m/s).
//
// A field listed in the grid's layout is turned into the layout of the pass: the value of row r
// and column k goes to the pass cell wave_turn_cell(r, k), and a vector's components follow the
// turn of the axes:
//
//   corner (imod)  pass x axis       pass y axis       (x, y) of a pair (a, b) along grid i, j
//   0 lower-left    grid  i           grid  j           ( a,  b)
//   1 lower-right   grid  j           grid -i           ( b, -a)
//   2 upper-right   grid -i           grid -j           (-a, -b)
//   3 upper-left    grid -j           grid  i           (-b,  a)
//
// The second pass of a two-pass case runs on the grid turned by 180 degrees: it takes the first
// pass's currents and winds, moved to the turned cells and with both components negated.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// Water levels of this magnitude or more mark a cell without a value.
constexpr float kEtaNoValue = 900.0f;
// Exchange values of the flow model below this mark a cell without a value.
constexpr float kExchangeNoValue = -900.0f;
// Depth of the offshore column made land when a calm incident sea is driven by the wind field.
constexpr float kWindOffshoreLand = -100.0f;
// The depth rules of the depth file: land higher than 20 m counts as 20 m (a depth of -20);
// with iwet 1, cells shallower than 1 cm become permanent land (a depth of -10).
constexpr float kInputsHighLand = -20.0f;
constexpr float kInputsPermanentLand = -10.0f;

// Outcome of reading a field's index line.
enum class InputIndex { read, end_of_file };

// The integer first among the items of an index line's first 150 columns; false when there is
// none.
bool inputs_first_integer(const std::vector<ListItem>& items, long long& index) {
  double v = 0.0;
  if (items.empty() || items[0].null || !list_parse(items[0].text, v) || v != std::floor(v) ||
      std::fabs(v) > 9.0e15)
    return false;
  index = static_cast<long long>(v);
  return true;
}

// A date stamp YYYYMMDDHH of a real hour (2026121400), as the flow model's tools write after a
// field's index.
bool inputs_date_stamp(std::string_view t) {
  if (t.size() != 10) return false;
  int v[4] = {0, 0, 0, 0};
  const int width[4] = {4, 2, 2, 2};
  std::size_t at = 0;
  for (int k = 0; k < 4; ++k)
    for (int d = 0; d < width[k]; ++d, ++at) {
      if (t[at] < '0' || t[at] > '9') return false;
      v[k] = 10 * v[k] + (t[at] - '0');
    }
  return v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= days_in_month(v[0], v[1]) && v[3] <= 23;
}

// The index line of a field. `end_of_file` when nothing but blank lines is left; an index that
// is not an integer stops the run naming `what`, the file and the line.
InputIndex inputs_read_index(RecordReader& in, const std::string& what, long long& index) {
  std::string line;
  if (in.at_end() || !in.next_line(line)) return InputIndex::end_of_file;
  // The index is the line's first item. The flow model's tools write the field's date stamp
  // after it, and a text after them (a title) is let be; any other number is not: "1 7", or the
  // decimal comma of "1,5", says the file is not laid out as its reader takes it.
  if (!inputs_first_integer(in.line_items({0, 150}), index))
    in.fail(what + " (an integer first on the line)", line);
  const auto& items = in.line_items();
  const bool stamp = items.size() > 1 && !items[1].null && !items[1].quoted &&
                     !number_goes_on(items, 0) && inputs_date_stamp(items[1].text);
  const std::string record = "The line of " + what;
  const RecordEnd end = RecordEnd::record_line(
      record, 0,
      "The index line holds the field's index (an integer), then at most its date stamp "
      "YYYYMMDDHH and a text that begins with a word");
  // The index was read above; the line's items are taken as texts so that the record reader
  // ends the line after them.
  std::string first, date;
  if (stamp)
    in.take_line({&first, &date}, record, end);
  else
    in.take_line({&first}, record, end);
  return InputIndex::read;
}

// Reads n values of one row (starting on a new line), with the line of each value in `lines`
// when given; a row cut short by the end of the file, or whose last line holds more numbers
// than the row takes, stops the run naming the file, the line and the row.
void inputs_read_row(RecordReader& in, float* out, int n, const std::string& what, int j,
                     int* lines = nullptr) {
  const auto status = in.read_values(out, n, what, lines,
                                     {"Row j = " + std::to_string(j) + " of " + what,
                                      "The row takes " + std::to_string(n) + " values"});
  if (status == RecordReader::ok) return;
  fatal_stop({"ERROR: The file " + in.file() + " ends after line " +
                  std::to_string(in.line_number()) + " inside " + what +
                  " of row j = " + std::to_string(j) + " (" + std::to_string(n) + " values a row)",
              "  The rows run from j = NJ down to 1, each starting on a new line"});
}

// Puts the pair (a, b), given along the grid's i and j axes, into the cell (i, j) of the pass's
// x and y fields, by the turn of the axes.
void inputs_put_pair(int i, int j, float a, float b, Array2<float>& x, Array2<float>& y) {
  switch (wave_def.imod) {
    case 1:
      x(i, j) = b, y(i, j) = -a;
      break;
    case 2:
      x(i, j) = -a, y(i, j) = -b;
      break;
    case 3:
      x(i, j) = -b, y(i, j) = a;
      break;
    default:
      x(i, j) = a, y(i, j) = b;
      break;
  }
}

// A current faster than this (m/s) is a mistyped value: the fastest tidal races run at about
// 10 m/s.
constexpr float kInputsMaxCurrent = 20.0f;

// Stops the run at a current pair (u, v) of cell (i, j) faster than kInputsMaxCurrent.
void inputs_check_current(const RecordReader& in, float u, float v, int i, int j, int line) {
  if (std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v) <= kInputsMaxCurrent)
    return;
  fatal_stop({fmt::format("ERROR: Current u, v = {:g}, {:g} m/s of cell i = {}, j = {} in the "
                          "current file {}, line {}: faster than {:g} m/s",
                          u, v, i, j, in.file(), line, kInputsMaxCurrent),
              "  Currents are m/s along the grid's i and j axes; the fastest tidal races run at "
              "about 10 m/s"});
}

// Stops the run unless the wind components wx, wy of cell (i, j), read from `lines`, lie within
// the range of a wind velocity component (as in every wind file the program reads).
void inputs_check_wind(const RecordReader& in, const float* wxy, int i, int j, const int* lines) {
  for (int c = 0; c < 2; ++c)
    if (!in_range(kWindComponents, wxy[c]))
      stop_line_value(fmt::format("Wind component {} of cell i = {}, j = {} of the wind file",
                                  c == 0 ? "wx" : "wy", i, j),
                      fmt::format("{:g}", wxy[c]), in.file(), lines[c], {},
                      range_rule(kWindComponents));
}

// Reads one vector field of the grid (NJ rows of NI pairs, the grid's last row first) into the
// pass fields x, y; a current field (`current`) is checked pair by pair, a wind field's
// components each held to its quantity's range.
void inputs_read_pairs(RecordReader& in, const std::string& what, Array2<float>& x,
                       Array2<float>& y, bool current = false) {
  const auto& w = wave_def;
  std::vector<float> row(2 * static_cast<std::size_t>(w.wvni));
  std::vector<int> lines(row.size());
  for (int r = 1; r <= w.wvnj; ++r) {
    inputs_read_row(in, row.data(), 2 * w.wvni, what, w.wvnj + 1 - r, lines.data());
    for (int k = 1; k <= w.wvni; ++k) {
      if (current)
        inputs_check_current(in, row[2 * (k - 1)], row[2 * (k - 1) + 1], k, w.wvnj + 1 - r,
                             lines[2 * (k - 1) + 1]);
      else
        inputs_check_wind(in, &row[2 * (k - 1)], k, w.wvnj + 1 - r, &lines[2 * (k - 1)]);
      int i = 0, j = 0;
      wave_turn_cell(r, k, i, j);
      inputs_put_pair(i, j, row[2 * (k - 1)], row[2 * (k - 1) + 1], x, y);
    }
  }
}

// The second pass runs on the grid turned by 180 degrees: the first pass's field moves to the
// turned cells, (i, j) -> (ni + 1 - i, nj + 1 - j), and changes sign with the turned axes.
void inputs_turn_half_negated(Array2<float>& a) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& tmp = w.wvturn1;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) tmp(i, j) = a(i, j);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) a(i, j) = -tmp(ni + 1 - i, nj + 1 - j);
}

// Gaps of the water-level field, its lateral edges and its cells without value, then the level
// added to the still depth:
//  - a cell without value between two valid cells along j takes their mean (in increasing j, so
//    a filled cell counts as valid for the next);
//  - where the two cells next to a lateral edge have the same depth, the edge cell takes the
//    level of its inner neighbour (the edge lies in the same channel);
//  - a cell still without value has level 0.
void inputs_finish_water_level() {
  auto& w = wave_def;
  const int ni = w.wvni, nj = w.wvnj;
  auto& eta = w.wvetaw;
  auto& dep = w.wvdepw;
  const auto valid = [](float e) { return std::fabs(e) < kEtaNoValue; };
  for (int i = 1; i <= ni; ++i)
    for (int j = 2; j <= nj - 1; ++j)
      if (!valid(eta(i, j)) && valid(eta(i, j + 1)) && valid(eta(i, j - 1)))
        eta(i, j) = 0.5f * (eta(i, j + 1) + eta(i, j - 1));
  if (nj >= 2) {
    for (int i = 1; i <= ni; ++i) {
      if (dep(i, 2) == dep(i, 1)) eta(i, 1) = eta(i, 2);
      if (dep(i, nj - 1) == dep(i, nj)) eta(i, nj) = eta(i, nj - 1);
    }
  }
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      if (!valid(eta(i, j))) eta(i, j) = 0.0f;
      dep(i, j) += eta(i, j);
    }
}

// One water-level row j of the file into wvetaw(1..wvni, j).
void inputs_read_eta_row(std::vector<float>& row, int j) {
  auto& w = wave_def;
  inputs_read_row(w.wvetain, row.data(), w.wvni, "the water levels", j);
  for (int i = 1; i <= w.wvni; ++i) w.wvetaw(i, j) = row[i - 1];
}

// The wind or current field's index on the console, then a blank line.
void inputs_show_index(const std::string& label, long long index) {
  con_lines({label + fmt_I(index, 12), " "});
}

// The calm-sea rule: an incident sea this small with a wind blowing takes the wind's direction
// (degrees) as its peak direction.
bool inputs_calm_sea_with_wind() {
  const auto& w = wave_def;
  return w.wvhs0 < 0.005f && w.wvws >= 0.1f;
}

// ---- currents of the pass

// Coupled run: the flow model's currents (grid layout) turned into the pass; a value below -900
// (no value) counts as 0, before the turn changes its sign.
void inputs_coupled_currents() {
  auto& w = wave_def;
  const auto level = [](float v) { return v < kExchangeNoValue ? 0.0f : v; };
  for (int gi = 1; gi <= w.wvni; ++gi)
    for (int gj = 1; gj <= w.wvnj; ++gj) {
      int i = 0, j = 0;
      wave_local_cell(gi, gj, i, j);
      inputs_put_pair(i, j, level(w.wvu(gi, gj)), level(w.wvv(gi, gj)), w.wvcu, w.wvcv);
    }
}

// Stand-alone run: the next field of the current file. With icur 1 the file stays open and
// each case reads the next field; with icur 2 (or 3, once the file has run out) every case
// opens it again and reads its first field.
void inputs_current_file() {
  auto& w = wave_def;
  auto& o = wave_opts;
  auto& in = w.wvcurin;
  if (!in.is_open() || o.icur >= 2) {
    if (!in.open(w.wvcurfile, "wave-fields"))
      fatal_stop({"ERROR: Could not open the current file " + w.wvcurfile +
                      " (icur = " + std::to_string(o.icur) + ")",
                  "  Option icur " + std::to_string(o.icur) +
                      " reads the currents from the file the sim file names on its CURR line; "
                      "option icur 0 runs without currents"});
    int n[2] = {0, 0};
    const auto status = in.read_values(n, 2, "the grid size NI NJ of the current file's header");
    if (status != RecordReader::ok)
      fatal_stop(
          {"ERROR: The current file " + in.file() + " ends before its header's grid size NI NJ"});
    w.wvcurni = n[0];
    w.wvcurnj = n[1];
  }
  if (w.wvcurni != w.wvni || w.wvcurnj != w.wvnj)
    fatal_stop({" current field size does not match depth grid size",
                "ERROR: The current file " + in.file() +
                    " has NI NJ = " + std::to_string(w.wvcurni) + " " + std::to_string(w.wvcurnj) +
                    " in its header (line 1 on), the depth grid " + std::to_string(w.wvni) + " " +
                    std::to_string(w.wvnj)});

  long long index = 0;
  if (inputs_read_index(in, "the current field's index", index) != InputIndex::read)
    fatal_stop({"ERROR: The current file " + in.file() + " ends after line " +
                std::to_string(in.line_number()) + " where a current field should begin"});
  inputs_show_index("Current Index =", index);
  inputs_read_pairs(in, "the current components u, v", w.wvcu, w.wvcv, true);

  // Look ahead: the next field's index line is left to be read by the next case. At the end of
  // the file the file is closed, and every later case reads its first field again.
  if (in.at_end()) {
    in.close();
    o.icur = 3;
    return;
  }
  std::string line;
  in.next_free_line(line);  // an index line, taken whole when the next case reads it
  long long next = 0;
  if (!inputs_first_integer(
          list_items(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 150))),
          next))
    fatal_stop({"Current Input Index Error",
                "ERROR: Could not read the next current field's index (an integer first on the "
                "line) in file " +
                    in.file() + ", line " + std::to_string(in.line_number()) + ": \"" + line +
                    "\""});
  in.back_one_line();
}

// Edge currents and the opposing-current rule of a stand-alone pass. At a lateral edge lying in
// the same depth as its inner neighbour, the current across the grid follows the neighbour's.
// On a rough bed (friction coefficient of 0.01 or more somewhere) with waves coming in, a
// current along the march weaker than the current across it is replaced by the cross current
// turned against the waves.
void inputs_current_rules() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& cu = w.wvcu;
  auto& cv = w.wvcv;
  const auto& d = w.wvdcase;
  if (nj >= 2) {
    for (int i = 1; i <= ni; ++i) {
      if (std::fabs(d(i, 1) - d(i, 2)) < 0.01f && std::fabs(cv(i, 1) - cv(i, 2)) > 0.01f)
        cv(i, 1) = cv(i, 2);
      if (std::fabs(d(i, nj) - d(i, nj - 1)) < 0.01f &&
          std::fabs(cv(i, nj) - cv(i, nj - 1)) > 0.01f)
        cv(i, nj) = cv(i, nj - 1);
    }
  }
  if (w.wvhs0 >= 0.002f && w.imod == 0 && w.fricmax >= 0.01f) {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j)
        if (std::fabs(cv(i, j)) > std::fabs(cu(i, j))) cu(i, j) = -std::fabs(cv(i, j));
  }
}

void inputs_pass_currents() {
  auto& w = wave_def;
  if (run_def.runmode == 3) {
    inputs_coupled_currents();
    return;
  }
  if (wave_opts.icur <= 0) return;
  if (w.ipass == 2) {
    inputs_turn_half_negated(w.wvcu);
    inputs_turn_half_negated(w.wvcv);
  } else {
    inputs_current_file();
  }
  inputs_current_rules();
}

// ---- wind of the pass

// The next wind field's index. At the end of the file the file starts over with its first field.
long long inputs_wind_index() {
  auto& in = wave_def.wvwindin;
  long long index = 0;
  if (inputs_read_index(in, "the wind field's index", index) == InputIndex::read) return index;
  in.rewind();
  std::string header;
  in.next_free_line(header);  // read by the field's own header reader
  if (inputs_read_index(in, "the wind field's index", index) != InputIndex::read)
    fatal_stop({"ERROR: The wind file " + in.file() + " holds no wind field after its header"});
  return index;
}

void inputs_wind_field() {
  auto& w = wave_def;
  auto& in = w.wvwindin;
  // A steering copy skips the fields of the cycles already run.
  for (int n = 1; n <= w.wndcycle; ++n) {
    inputs_show_index("Wind Index =", inputs_wind_index());
    inputs_read_pairs(in, "the wind components wx, wy", w.wvwx, w.wvwy);
  }
  inputs_show_index("Wind Index =", inputs_wind_index());
  inputs_read_pairs(in, "the wind components wx, wy", w.wvwx, w.wvwy);
}

// Wind statistics of the pass: the strongest cell's speed s_max and its direction wvwd (degrees
// from the pass's i axis), and wvws = (sum of the cell speeds) / (2 ni nj).
void inputs_wind_statistics() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  float smax = 0.0f, sum = 0.0f;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const float wx = w.wvwx(i, j), wy = w.wvwy(i, j);
      const float s = std::sqrt(wx * wx + wy * wy);
      if (s > smax) {
        smax = s;
        w.wvwd = std::atan2(wy, wx + 0.0001f) / w.deg2rad;
      }
      sum += s;
    }
  w.wvws = sum / (2.0f * static_cast<float>(w.wvni) * static_cast<float>(w.wvnj));
  // A calm incident sea: the waves grow from the wind alone, and nothing enters at the offshore
  // column, which is made land.
  if (inputs_calm_sea_with_wind()) {
    for (int j = 1; j <= nj; ++j) w.wvdcase(1, j) = kWindOffshoreLand;
    w.wvpdir = w.wvwd * w.deg2rad;
  }
  con_lines(
      {"Max internal-grid wind (m/sec, deg)=" + fmt_F(smax, 10, 3) + fmt_F(w.wvwd, 10, 3), " "});
}

void inputs_pass_wind() {
  auto& w = wave_def;
  if (w.windfound < 1) return;
  if (w.ipass == 2) {
    inputs_turn_half_negated(w.wvwx);
    inputs_turn_half_negated(w.wvwy);
  } else {
    inputs_wind_field();
  }
  inputs_wind_statistics();
}

// Opens a wind file and reads its header (two integers). False when the file ends before them.
bool inputs_open_wind(const std::string& file) {
  auto& in = wave_def.wvwindin;
  if (!in.open(file, "wave-fields")) return false;
  int head[2] = {0, 0};
  if (in.read_values(head, 2, "the two integers of the wind file's header") == RecordReader::ok)
    return true;
  in.close();
  warn({"WARNING: The wind file " + file + " ends before its header's two integers:",
        "  it is not used"});
  return false;
}

}  // namespace

// ---- set-up

void wave_find_wind() {
  auto& w = wave_def;
  const bool coupled = run_def.runmode == 3;
  const std::vector<std::string> found = {" *** wind FILE FOUND ***", "     Read wind file", " "};
  w.windfound = 0;
  if (fs::exists("wind.dat")) {
    con_lines({" *** wind FILE FOUND ***", "      Read wind.dat", " "});
    if (coupled) diag_append(found);
    if (inputs_open_wind("wind.dat")) {
      w.windfound = 1;
      return;
    }
  }
  if (w.wvwindfile.empty() || !fs::exists(w.wvwindfile)) return;
  con_lines(found);
  if (coupled) diag_append(found);
  if (inputs_open_wind(w.wvwindfile)) w.windfound = 1;
}

void wave_wind_rules() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  if ((o.iprp == 1 && w.windfound > 0) || o.iwnd == 1) {
    w.wvwindin.close();
    w.windfound = 0;
  }
}

void wave_read_water_level() {
  auto& w = wave_def;
  auto& in = w.wvetain;
  w.etafound = !w.wvetafile.empty() && fs::exists(w.wvetafile);
  if (!w.etafound) return;
  if (!in.open(w.wvetafile, "wave-fields"))
    fatal_stop({"ERROR: Could not open the water-level file " + w.wvetafile});
  std::string header;
  if (!in.next_free_line(header))  // a title
    fatal_stop({"ERROR: The water-level file " + in.file() + " is empty"});
  long long index = 0;
  if (inputs_read_index(in, "the water-level field's index", index) != InputIndex::read)
    fatal_stop({"ERROR: The water-level file " + in.file() + " ends after line " +
                std::to_string(in.line_number()) + " where its first field should begin"});
  std::vector<float> row(w.wvni);
  for (int j = w.wvnj; j >= 1; --j) inputs_read_eta_row(row, j);
  inputs_finish_water_level();
}

// ---- per case

// The case's still depth and water level: the next field of the water-level file, read row by
// row together with the depth file read again (the depth of a case is the still depth plus the
// case's level). When the file has no further field, the case keeps the previous case's depth
// and level.
void wave_case_water_level() {
  auto& w = wave_def;
  if (!w.etafound) {
    w.wvetaw.fill(0.0f);
    return;
  }
  auto& eta = w.wvetain;
  long long index = 0;
  if (!eta.is_open() ||
      inputs_read_index(eta, "the water-level field's index", index) != InputIndex::read)
    return;

  RecordReader dep;
  if (!dep.open(w.wvdepfile, "wave-depth"))
    fatal_stop({"ERROR: Could not open the wave depth file " + w.wvdepfile + " again"});
  const float dy = wave_depth_header_again(dep);
  // The depth rules of the set-up.
  const bool permanent_land = wave_opts.iwet == 1;
  std::vector<float> row(w.wvni);
  std::vector<int> lines(w.wvni);
  for (int j = w.wvnj; j >= 1; --j) {
    inputs_read_row(dep, row.data(), w.wvni, "the depths", j, lines.data());
    wave_check_depth_row(dep, row, lines, j);
    for (int i = 1; i <= w.wvni; ++i) {
      float d = std::max(row[i - 1], kInputsHighLand);
      if (permanent_land && d < 0.01f) d = kInputsPermanentLand;
      w.wvdepw(i, j) = d;
    }
    inputs_read_eta_row(row, j);
  }
  // Nothing follows the rows but the width lists (DY 999), read at the set-up.
  if (dy != 999.0f) dep.count_end();
  dep.close();
  inputs_finish_water_level();
}

// ---- per pass

void wave_pass_currents_wind() {
  auto& w = wave_def;
  if (inputs_calm_sea_with_wind()) w.wvpdir = w.wvwd * w.deg2rad;
  inputs_pass_currents();
  inputs_pass_wind();
}

}  // namespace zor
