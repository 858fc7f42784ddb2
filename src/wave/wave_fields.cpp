// Reflection, bottom-friction and mud fields of the wave model.
//
// Wave energy meets land in two ways. Along a wall (a wet cell with a dry neighbour across the
// march) it is reflected forward and travels on along the wall; in front of a wall ahead (a
// cell whose next cell along the march is dry) it is sent back offshore. Each kind has its own
// coefficient: uniform (`ark`, `arkr`) or per cell from a reflection field file. Bottom
// friction is a uniform coefficient `bf` or a friction field file, each optionally a Manning
// coefficient (`ibf` 3); mud damping comes from a mud field file.
//
// Field files (text, values separated by blanks or commas):
//   forward and backward reflection, mud:   NI NJ DX        header
//   friction:                               NI NJ           header
//   v(1..NI, NJ)                            one row per j, from j = NJ down to 1, each row
//   ...                                     starting on a new line and running over as many
//   v(1..NI, 1)                             lines as it needs
// The headers must give the depth file's grid (and its cell width DX, compared exactly). The
// reflection fields are read once, at the set-up, in the grid's own layout; the friction and
// mud files are read again for every pass and turned into the layout of the pass.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// Smallest friction coefficient of a cell, and the depth below which a Manning coefficient is
// converted as if the cell were this deep (m).
constexpr float kFldMinFriction = 0.001f;
constexpr float kFldManningMinDepth = 0.3f;
// Largest friction coefficient of a friction file: a wave friction factor stays below about
// 0.3 on the roughest beds and a Manning coefficient (ibf 3) of natural beds below about 0.2
// s/m^(1/3); the uniform `bf` is capped at the same value.
constexpr float kFldMaxFriction = 1.0f;
// Uniform friction above this times the incident height turns `ibf` 1 into a Manning
// coefficient.
constexpr float kFldManningSwitch = 0.05f;

bool fld_coupled() { return run_def.runmode == 3; }

// Lines on the console and, in a coupled run, in the diagnostic file.
void fld_show(const std::vector<std::string>& lines, bool to_diag) {
  con_lines(lines);
  if (to_diag && fld_coupled()) diag_append(lines);
}

// Outcome of reading one record of a field file without stopping: read, the file ended before
// the record was complete, or an item that is not a number (kept in `bad`).
enum class FldRead { ok, ended, bad };

// Reads the n items of one record, starting on a new line and running over as many lines as it
// needs (null items skipped); `take(k, text)` stores item k (0-based) and is false when the text
// is not a number of its kind. A header, and a row (`row`), must use up their last line: a
// number left there (a decimal comma, a count that disagrees with the values) stops the run
// naming the file and the line.
// `rows` names the rows in that stop ("rows of the friction coefficients").
template <class Take>
FldRead fld_read_record(RecordReader& in, int n, std::string& bad, Take&& take, bool row = false,
                        const std::string& rows = "rows of the field") {
  const RecordEnd end =
      row ? RecordEnd{"One of the " + rows, "A row takes NI = " + std::to_string(n) + " values"}
          : RecordEnd{"The header", "It takes " + std::string(n == 3 ? "NI NJ DX" : "NI NJ")};
  const auto status = in.read_items(n, "the field's values", take, false, nullptr, end);
  if (status == RecordReader::bad_item) {
    bad = in.bad_item_text();
    return FldRead::bad;
  }
  if (status != RecordReader::items_ok) return FldRead::ended;
  return FldRead::ok;
}

// Header record: NI and NJ, and DX when `with_dx`.
FldRead fld_read_header(RecordReader& in, bool with_dx, int& ni, int& nj, float& dx,
                        std::string& bad) {
  const FldRead status =
      fld_read_record(in, with_dx ? 3 : 2, bad, [&](int k, const std::string& text) {
        return k == 0 ? list_parse(text, ni) : k == 1 ? list_parse(text, nj) : list_parse(text, dx);
      });
  // The header's NJ governs the rows after it.
  if (status == FldRead::ok) in.count_begins(nj, "rows of NI = " + std::to_string(ni) + " values");
  return status;
}

// One row of NI values.
FldRead fld_read_row(RecordReader& in, std::vector<float>& row, std::string& bad,
                     const std::string& rows) {
  return fld_read_record(
      in, static_cast<int>(row.size()), bad,
      [&](int k, const std::string& text) { return list_parse(text, row[k]); }, true, rows);
}

// Stops when a record of a field file that must be complete could not be read: the file ended
// inside it, one of its items is not a number, or a row's last line holds more numbers than
// the row takes.
void fld_require(FldRead status, const RecordReader& in, const std::string& what,
                 const std::string& bad) {
  if (status == FldRead::ok) return;
  if (status == FldRead::bad) in.fail(what, bad);
  fatal_stop({"ERROR: The file " + in.file() + " ends after line " +
                  std::to_string(in.line_number()) + ", inside the " + what,
              "  A field file holds its header, then NJ = " + std::to_string(wave_def.wvnj) +
                  " rows of NI = " + std::to_string(wave_def.wvni) +
                  " values from j = NJ down to 1, each row starting on a new line"});
}

// The header against the depth file's grid, for the stop message.
std::string fld_header_context(const std::string& file, int ni, int nj, const float* dx) {
  const auto& w = wave_def;
  std::string s = "ERROR: The file " + file + " gives NI NJ" + std::string(dx ? " DX" : "") +
                  " = " + std::to_string(ni) + " " + std::to_string(nj);
  if (dx) s += " " + fmt_G(*dx, 14, 7);
  s += "; the depth file's grid is " + std::to_string(w.wvni) + " " + std::to_string(w.wvnj);
  if (dx) s += " " + fmt_G(w.wvdx0, 14, 7);
  return s;
}

// Opens a field file that exists; stops when it cannot be opened.
void fld_open(RecordReader& in, const std::string& file, const std::string& kind) {
  if (!in.open(file, "wave-cell-fields"))
    fatal_stop({"ERROR: Could not open the " + kind + " field file " + file});
}

// One reflection field file of the set-up; option 0 sets the coefficient to 0, option 1 takes
// the uniform coefficient. Option 2 asks for the field file: a missing one stops the run (as a
// missing current file does) rather than run on the uniform coefficient unasked.
void fld_read_reflection(bool forward) {
  auto& w = wave_def;
  auto& o = wave_opts;
  int& iopt = forward ? o.iark : o.iarkr;
  float& coef = forward ? o.ark : o.arkr;
  if (iopt == 0) {
    coef = 0.0f;
    return;
  }
  if (iopt != 2) return;
  const std::string& file = forward ? w.wvfreffile : w.wvbreffile;
  if (!fs::exists(file)) {
    const char* opt = forward ? "iark" : "iarkr";
    fatal_stop({fmt::format("ERROR: Could not open the {} reflection file {} ({} = 2)",
                            forward ? "forward" : "backward", file, opt),
                fmt::format("  Option {} 2 reads the coefficients from the file the sim file "
                            "names on its {} line; option {} 1 takes the uniform {}",
                            opt, forward ? "FREF" : "BREF", opt, forward ? "ark" : "arkr")},
               fld_coupled() ? ToDiag::yes : ToDiag::no);
  }
  if (forward) {
    fld_show({" *** FrflFile Found ***", "     Read forward reflection coef file", " "}, true);
  } else {
    con_lines({" *** BrflFile FOUND ***", "     Read backward reflection coef file", " "});
    if (fld_coupled())
      diag_append({" *** BrflFile FOUND ***", "     Read backward reflection coef file"});
  }
  const std::string kind = forward ? "forward reflection" : "backward reflection";
  RecordReader in;
  fld_open(in, file, kind);
  int ni = 0, nj = 0;
  float dx = 0.0f;
  std::string bad;
  fld_require(fld_read_header(in, true, ni, nj, dx, bad), in,
              "header NI NJ DX of the " + kind + " field", bad);
  if (ni != w.wvni || nj != w.wvnj || dx != w.wvdx0) {
    in.close();
    fatal_stop(
        {forward ? "Wrong forward reflection field file" : "Wrong backward reflection field file",
         fld_header_context(file, ni, nj, &dx)},
        !forward && fld_coupled() ? ToDiag::yes : ToDiag::no);
  }
  auto& field = forward ? w.wvfref : w.wvbref;
  std::vector<float> row(w.wvni);
  // A coefficient is the share of the wave height reflected. One below 0 would take energy and
  // stops the run at its line, naming its cell; so does a backward one above 1. A forward one
  // above 1 gives way to the uniform coefficient, with a warning that names the first.
  int above = 0;
  std::string first_above;
  for (int j = w.wvnj; j >= 1; --j) {
    const FldRead status = fld_read_record(
        in, w.wvni, bad,
        [&](int k, const std::string& text) {
          if (!list_parse(text, row[static_cast<std::size_t>(k)])) return false;
          const float v = row[static_cast<std::size_t>(k)];
          const std::string cell = "cell i = " + std::to_string(k + 1) +
                                   ", j = " + std::to_string(j) + " in file " + file + ", line " +
                                   std::to_string(in.line_number()) + ": \"" + text + "\"";
          if (v < 0.0f || (v > 1.0f && !forward))
            fatal_stop({"ERROR: The " + kind + " coefficient is outside 0 to 1 at " + cell,
                        "  A reflection coefficient is the share of the wave height reflected, "
                        "0 to 1"});
          if (v > 1.0f && above++ == 0) first_above = cell;
          return true;
        },
        true, "rows of the " + kind + " coefficients");
    fld_require(status, in, "rows of the " + kind + " coefficients", bad);
    for (int i = 1; i <= w.wvni; ++i) field(i, j) = row[i - 1];
  }
  in.count_end();
  in.close();
  if (above > 0)
    warn({"WARNING: " + std::to_string(above) +
          " forward reflection coefficients above 1: the coefficient ark (" +
          fmt::format("{:g}", o.ark) + ") is used there; the first at " + first_above});
}

// The mud file of the set-up: mud stays on (imud < 1) only with a file whose header gives the
// grid; a header that cannot be read switches mud off.
void fld_check_mud() {
  auto& w = wave_def;
  auto& o = wave_opts;
  w.mudfound = fs::exists(w.wvmudfile);
  if (!w.mudfound || o.imud >= 1) {
    o.imud = 1;
    return;
  }
  fld_show({" ", " *** MudFile Found ***", " "}, true);
  RecordReader in;
  int ni = 0, nj = 0;
  float dx = 0.0f;
  std::string bad;
  const bool opened = in.open(w.wvmudfile, "wave-cell-fields");
  const FldRead status = opened ? fld_read_header(in, true, ni, nj, dx, bad) : FldRead::ended;
  if (status != FldRead::ok) {
    in.close();
    o.imud = 1;
    warn({"WARNING: The header NI NJ DX of the mud field file " + w.wvmudfile +
          " cannot be read; mud is switched off"},
         fld_coupled() ? ToDiag::yes : ToDiag::no);
    return;
  }
  in.close();
  if (ni != w.wvni || nj != w.wvnj || dx != w.wvdx0)
    fatal_stop({"Wrong mud field file", fld_header_context(w.wvmudfile, ni, nj, &dx)},
               fld_coupled() ? ToDiag::yes : ToDiag::no);
}

// The friction file of the set-up. With friction on, a file the sim file names must be there;
// its header must give the grid, and its field is read whole here, so that a value that is not
// a number or lies outside 0 to kFldMaxFriction, or a row of another length, stops the run
// before the first case.
void fld_check_friction() {
  auto& w = wave_def;
  const int ibf = wave_opts.ibf;
  w.fricfound = false;
  if (ibf == 0) return;
  w.fricfound = fs::exists(w.wvfricfile);
  if (!w.fricfound) {
    if (w.wvfricnamed)
      fatal_stop(
          {"ERROR: The friction file " + w.wvfricfile + " named in the sim file does not exist",
           "  With ibf " + std::to_string(ibf) +
               " the bottom friction is read from it; give the file, or remove the FRIC "
               "line to use the uniform bf"});
    return;
  }
  con_lines({" ", " *** FricFile FOUND ***", "     Read friction coef file", " "});
  RecordReader in;
  fld_open(in, w.wvfricfile, "friction");
  int ni = 0, nj = 0;
  float dx = 0.0f;
  std::string bad;
  fld_require(fld_read_header(in, false, ni, nj, dx, bad), in, "header NI NJ of the friction field",
              bad);
  if (ni != w.wvni || nj != w.wvnj) {
    in.close();
    fatal_stop({"Wrong friction field file", fld_header_context(w.wvfricfile, ni, nj, nullptr)},
               ToDiag::no);
  }
  std::vector<float> row(w.wvni);
  for (int j = w.wvnj; j >= 1; --j) {
    const auto take = [&](int k, const std::string& text) {
      float& v = row[static_cast<std::size_t>(k)];
      if (!list_parse(text, v)) return false;
      if (!(v >= 0.0f && v <= kFldMaxFriction))
        fatal_stop({"ERROR: The friction coefficient is outside 0 to 1 at cell i = " +
                        std::to_string(k + 1) + ", j = " + std::to_string(j) + " in file " +
                        w.wvfricfile + ", line " + std::to_string(in.line_number()) + ": \"" +
                        text + "\"",
                    "  A bottom-friction coefficient (a Manning n with ibf 3) lies between 0 and "
                    "1"});
      return true;
    };
    fld_require(fld_read_record(in, w.wvni, bad, take, true, "rows of the friction coefficients"),
                in, "rows of the friction coefficients", bad);
  }
  in.count_end();
  in.close();
}

// Reads the rows of a friction or mud file (after its header) into a field of the pass, each
// value at the pass cell the turn table gives it. False, with the line that failed, when a row
// cannot be read.
FldRead fld_read_turned(RecordReader& in, Array2<float>& field, std::string& bad,
                        const std::string& rows) {
  const auto& w = wave_def;
  std::vector<float> row(w.wvni);
  for (int r = 1; r <= w.wvnj; ++r) {
    const FldRead status = fld_read_row(in, row, bad, rows);
    if (status != FldRead::ok) return status;
    for (int k = 1; k <= w.wvni; ++k) {
      int i = 0, j = 0;
      wave_turn_cell(r, k, i, j);
      field(i, j) = row[k - 1];
    }
  }
  // Nothing follows the NJ rows (a friction file was checked so at the set-up already).
  in.count_end();
  return FldRead::ok;
}

// A friction or mud file's field for the pass (checked whole at the set-up): its header, then
// its rows turned into the pass's layout. `rows` names the rows in a stop.
void fld_pass_file(const std::string& file, const std::string& kind, const std::string& rows,
                   Array2<float>& field) {
  RecordReader in;
  fld_open(in, file, kind);
  int ni = 0, nj = 0;
  float dx = 0.0f;
  std::string bad;
  // A mud file's header gives DX as well (checked against the grid at the set-up).
  const bool with_dx = file == wave_def.wvmudfile;
  fld_require(
      fld_read_header(in, with_dx, ni, nj, dx, bad), in,
      std::string(with_dx ? "header NI NJ DX of the " : "header NI NJ of the ") + kind + " field",
      bad);
  fld_require(fld_read_turned(in, field, bad, rows), in, rows, bad);
  in.close();
}

// The friction file's field for the pass.
void fld_friction_file() {
  fld_pass_file(wave_def.wvfricfile, "friction", "rows of the friction coefficients",
                wave_def.wvfric);
}

// Coefficient of a listed cell: the uniform one for option 0 or 1; otherwise the field's value
// of the cell's own grid cell, the uniform one where that exceeds 1.
float fld_list_coef(int iopt, float uniform, const Array2<float>& field, int i, int j) {
  if (iopt <= 1) return uniform;
  int gi = 0, gj = 0;
  wave_grid_cell(i, j, gi, gj);
  const float c = field(gi, gj);
  return c > 1.0f ? uniform : c;
}

// The lists' storage: cells, angles and coefficients (cfrc and cbrc start at 0.5 and 0.3).
void fld_size_lists() {
  auto& w = wave_def;
  if (w.ijfrc.size(2) < kWaveMaxForwardRefl) w.ijfrc.resize(2, kWaveMaxForwardRefl);
  if (w.afrc.size() < kWaveMaxForwardRefl) w.afrc.resize(kWaveMaxForwardRefl);
  if (w.cfrc.size() < kWaveMaxForwardRefl) w.cfrc.resize(kWaveMaxForwardRefl, 0.5f);
  if (w.ijbrc.size(2) < kWaveMaxBackwardRefl) w.ijbrc.resize(2, kWaveMaxBackwardRefl);
  if (w.abrc.size() < kWaveMaxBackwardRefl) w.abrc.resize(kWaveMaxBackwardRefl);
  if (w.cbrc.size() < kWaveMaxBackwardRefl) w.cbrc.resize(kWaveMaxBackwardRefl, 0.3f);
}

// Wall angle of a forward-reflection cell (degrees) from the wall cells W around it. A wall
// corner on one side only turns the wall by 45 degrees; a wall beside the cell along the march
// with a corner on the other side turns it by 30. Each later rule overrides the earlier ones.
//
//      (i-1, j+1)  (i, j+1)  (i+1, j+1)        j
//      (i-1, j  )  (i, j  )  (i+1, j  )        ^
//      (i-1, j-1)  (i, j-1)  (i+1, j-1)        +--> i (march)
template <class Wall>
float fld_forward_angle(int i, int j, Wall&& W) {
  float a = 0.0f;
  if (W(i - 1, j - 1) && !W(i + 1, j - 1)) a = 45.0f;
  if (W(i - 1, j + 1) && !W(i + 1, j + 1)) a = -45.0f;
  if (W(i + 1, j - 1) && !W(i - 1, j - 1)) a = -45.0f;
  if (W(i + 1, j + 1) && !W(i - 1, j + 1)) a = 45.0f;
  if (W(i - 1, j) && W(i + 1, j + 1)) a = 30.0f;
  if (W(i - 1, j) && W(i + 1, j - 1)) a = -30.0f;
  if (W(i + 1, j) && W(i - 1, j + 1)) a = -30.0f;
  if (W(i + 1, j) && W(i - 1, j - 1)) a = 30.0f;
  return a;
}

// Wall angle of a backward-reflection cell (degrees) from the dry cells D beside it and beside
// the dry cell ahead; on the lateral edges of the grid only the cells inside count.
template <class Dry>
float fld_backward_angle(int i, int j, int nj, Dry&& D) {
  const int jp = std::min(j + 1, nj), jm = std::max(j - 1, 1);
  float a = 0.0f;
  if (D(i + 1, jp) && !D(i + 1, jm)) a = 30.0f;
  if (D(i + 1, jm) && !D(i + 1, jp)) a = -30.0f;
  if (D(i, jp) && !D(i, jm)) {
    a = 45.0f;
    if (D(i + 1, jm)) a = 30.0f;
  }
  if (D(i, jm) && !D(i, jp)) {
    a = -45.0f;
    if (D(i + 1, jp)) a = -30.0f;
  }
  if (j == 1) {
    a = 0.0f;
    if (D(i, jp)) a = -30.0f;
    if (D(i - 1, jp)) a = -45.0f;
  }
  if (j == nj) {
    a = 0.0f;
    if (D(i, jm)) a = 30.0f;
    if (D(i - 1, jm)) a = 45.0f;
  }
  return a;
}

// The stop when a list would exceed its limit.
[[noreturn]] void fld_list_overflow(const char* kind, int limit) {
  fatal_stop({std::string("Total ") + kind + " reflection cells >" + fmt_I(limit, 8),
              "Need to increase total reflection cells", "allowed -- Stop run"});
}

}  // namespace

void wave_read_field_files() {
  fld_size_lists();
  fld_read_reflection(true);
  fld_read_reflection(false);
  fld_check_mud();
  fld_check_friction();
}

void wave_pass_friction_mud() {
  auto& w = wave_def;
  auto& o = wave_opts;
  const int ni = w.ni, nj = w.nj;

  // Friction: the file's field or, without one, the uniform value.
  con_line(" ");
  const bool from_file = o.ibf != 0 && w.fricfound;
  if (from_file) {
    fld_friction_file();
  } else {
    con_lines({"Use friction coef=" + fmt_F(o.bf, 10, 4), " "});
    if (o.ibf == 1 && w.wvhs0 * o.bf > kFldManningSwitch) {
      o.ibf = 3;
      warn({"WARNING: The incident height " + fmt_F(w.wvhs0, 8, 3) +
                " m times the friction coefficient bf =" + fmt_F(o.bf, 8, 4) + " exceeds " +
                fmt_F(kFldManningSwitch, 5, 2) + ":",
            "  bf is taken as a Manning coefficient (ibf = 3) from this case on"});
    }
    w.wvfric.fill(o.bf);
  }

  // Without bottom friction (`ibf` 0) every coefficient is 0. Otherwise a friction coefficient
  // is at least 0.001, and a Manning coefficient n becomes the friction coefficient
  // n^2 / h^(1/3) of the cell's depth h (at least 0.3 m).
  const bool manning = o.ibf >= 3;
  float fricmax = 0.0f;
  if (o.ibf == 0) {
    w.wvfric.fill(0.0f);
  } else {
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        float f = std::max(w.wvfric(i, j), kFldMinFriction);
        if (manning)
          f = f * f / std::pow(std::max(w.wvdcase(i, j), kFldManningMinDepth), 0.333333f);
        w.wvfric(i, j) = f;
        fricmax = std::max(fricmax, f);
      }
  }
  w.fricmax = fricmax;

  // Mud: the file's field, turned like the friction field.
  if (!w.mudfound || o.imud >= 1) return;
  fld_pass_file(w.wvmudfile, "mud", "rows of the mud field", w.wvmud);
}

void wave_reflection_lists() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const int ni = w.ni, nj = w.nj;
  const auto& mask = w.wvmask;
  fld_size_lists();

  // Forward reflection: wet cells with a dry neighbour across the march (flags 4 and 5), inner
  // cells only.
  auto wall = [&](int a, int b) { return mask(a, b) >= 4; };
  bool forward_over = false;
  w.nfrc = 0;
  for (int j = 2; j <= nj - 1 && !forward_over; ++j)
    for (int i = 2; i <= ni - 1; ++i) {
      if (mask(i, j) != 4 && mask(i, j) != 5) continue;
      if (w.nfrc == kWaveMaxForwardRefl) {
        forward_over = true;
        break;
      }
      const int n = ++w.nfrc;
      w.ijfrc(1, n) = i;
      w.ijfrc(2, n) = j;
      w.afrc(n) = fld_forward_angle(i, j, wall);
      w.cfrc(n) = fld_list_coef(o.iark, o.ark, w.wvfref, i, j);
    }
  if (o.iark >= 1) {
    con_line("Total forward reflection cells  =" + fmt_I(w.nfrc, 8));
    if (forward_over) fld_list_overflow("forward", kWaveMaxForwardRefl);
    con_line(" ");
  }

  // Backward reflection: cells, wet or wall, whose next cell along the march is dry.
  auto dry = [&](int a, int b) { return mask(a, b) == 0; };
  bool backward_over = false;
  w.nbrc = 0;
  for (int j = 1; j <= nj && !backward_over; ++j)
    for (int i = 2; i <= ni - 1; ++i) {
      if (mask(i, j) == 0 || mask(i + 1, j) != 0) continue;
      if (w.nbrc == kWaveMaxBackwardRefl) {
        backward_over = true;
        break;
      }
      const int n = ++w.nbrc;
      w.ijbrc(1, n) = i;
      w.ijbrc(2, n) = j;
      w.abrc(n) = fld_backward_angle(i, j, nj, dry);
      w.cbrc(n) = fld_list_coef(o.iarkr, o.arkr, w.wvbref, i, j);
    }
  if (o.iarkr >= 1) {
    con_line("Total backward reflection cells =" + fmt_I(w.nbrc, 8));
    if (backward_over) fld_list_overflow("backward", kWaveMaxBackwardRefl);
    con_line(" ");
  }

  // The incident spectra the march keeps at the backward-reflection cells: the storage only
  // grows, so that a pass with fewer cells keeps it.
  auto& rs = w.refspec;
  const int n1 = w.nbrc, n2 = w.wvnf0 + 2, n3 = w.wvnd0;
  if (rs.size(1) < n1 || rs.size(2) < n2 || rs.size(3) < n3)
    rs.resize(std::max(n1, rs.size(1)), std::max(n2, rs.size(2)), std::max(n3, rs.size(3)));
}

}  // namespace zor
