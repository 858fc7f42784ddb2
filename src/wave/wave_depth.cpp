// The wave grid and its depth: the depth file's header (grid size and cell width), the depth
// rows from the last row of the grid down to the first, the rules for high land and permanent
// land, the depth statistics, and the cell widths (square, constant, or listed per column and
// row).
//
// Depth file:
//   NI NJ DX [DY]                       header; DY 0 or absent: square cells; 999: listed widths
//   d(1..NI, NJ)                        one row per j, from j = NJ down to 1, each row starting
//   ...                                 on a new line and running over as many lines as needed
//   d(1..NI, 1)
//   dx(1..NI)                           only with DY = 999: the column widths,
//   dy(1..NJ)                           then the row widths
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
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

namespace zor {

namespace {

// Land higher than this counts as this high (m, a depth of -20).
constexpr float kHighLand = -20.0f;
// Depth given to the cells shallower than 1 cm when they are made permanent land (iwet 1).
constexpr float kPermanentLand = -10.0f;

// The grid must fit the model's limit.
void check_grid_limit() {
  const auto& w = wave_def;
  if (w.wvni <= kWaveMaxCells && w.wvnj <= kWaveMaxCells) return;
  fatal_stop({"****************************************************",
              "This version of ZOR-Wave is statically dimensioned",
              "and has a limit of NI = 2500, NJ = 2500",
              "in the near future a dynamically dimensioned version", "will become available. ",
              "****************************************************"},
             ToDiag::no);
}

// Header: NI, NJ and DX on the first line, then DY when a number follows them (0 otherwise);
// a comment may end the line. Returns DY.
float read_depth_header(RecordReader& in) {
  auto& w = wave_def;
  const std::string what = "the grid size NI NJ and cell width DX of the depth file's header";
  const RecordEnd end = {"The depth file's header", "It takes NI NJ DX and an optional DY"};
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // NI NJ DX first, the rest of the line looked at: a number there is DY, and the line is read
  // again with it, whole.
  const auto status = in.read_columns(v, 3, what, RecordEnd::rest_free_line());
  if (status == RecordReader::end_of_file)
    fatal_stop({"ERROR: The wave depth file " + in.file() + " is empty"});
  if (!in.left_over().empty()) {
    in.back_one_line();
    in.read_columns(v, 4,
                    "the grid size NI NJ, cell width DX and row width DY of the depth "
                    "file's header",
                    end);
  }
  const std::string& line = in.last_line();
  if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || !(std::fabs(v[0]) < 1.0e9f) ||
      !(std::fabs(v[1]) < 1.0e9f))
    in.fail(what + " (NI and NJ whole numbers)", line);
  w.wvni = static_cast<int>(v[0]);
  w.wvnj = static_cast<int>(v[1]);
  w.wvdx0 = v[2];
  if (w.wvni < 1 || w.wvnj < 1 || !(w.wvdx0 > 0.0f) || !std::isfinite(w.wvdx0))
    fatal_stop({"ERROR: The depth file's header needs NI >= 1, NJ >= 1 and DX > 0 in file " +
                in.file() + ", line 1: \"" + line + "\""});
  // The header's NJ governs the rows after it, within the model's limit.
  check_grid_limit();
  in.count_begins(w.wvnj, "rows of NI = " + std::to_string(w.wvni) + " depths");
  return v[3];
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The widths listed after the depths (DY = 999): NI column widths, then NJ row widths, each list
// starting on a new line. False when the file ends before both lists are complete.
bool read_width_lists(RecordReader& in) {
  auto& w = wave_def;
  std::vector<float> dx(w.wvni), dy(w.wvnj);
  if (in.read_values(dx.data(), w.wvni, "the column widths dx") != RecordReader::ok) return false;
  for (const float v : dx)
    if (!(v > 0.0f)) in.fail("the column widths dx (each > 0)", trim(fmt_G(v, 12, 5)));
  if (in.read_values(dy.data(), w.wvnj, "the row widths dy") != RecordReader::ok) return false;
  for (const float v : dy)
    if (!(v > 0.0f)) in.fail("the row widths dy (each > 0)", trim(fmt_G(v, 12, 5)));
  for (int i = 1; i <= w.wvni; ++i) w.wvdx(i) = dx[i - 1];
  for (int j = 1; j <= w.wvnj; ++j) w.wvdy(j) = dy[j - 1];
  return true;
}

void set_cell_widths(RecordReader& in, float dy) {
  auto& w = wave_def;
  const bool coupled = run_def.runmode == 3;
  w.wvdx.fill(w.wvdx0);
  w.wvdy.fill(w.wvdx0);
  if (dy == 0.0f) return;
  if (dy == 999.0f) {
    con_line("");
    if (!read_width_lists(in)) {
      w.wvdx.fill(w.wvdx0);
      w.wvdy.fill(w.wvdx0);
      warn({"*** Incomplete dx dy arrays ***", "  So switch to square cell grid"});
      return;
    }
    con_line(" *** Variable dx and dy arrays ***");
    if (coupled) diag_append({"", "*** Variable dx & dy arrays ***", ""});
    return;
  }
  if (!(dy > 0.0f))
    fatal_stop(
        {"ERROR: The row width DY of the depth file's header must be positive (or 0 or "
         "999) in file " +
         in.file() + ", line 1: \"" + trim(fmt_G(dy, 12, 5)) + "\""});
  w.wvdy.fill(dy);
  const std::vector<std::string> lines = {"", "Constant dx=" + fmt_G(w.wvdx0, 14, 6),
                                          "Constant dy=" + fmt_G(dy, 14, 6)};
  con_lines(lines);
  if (coupled) diag_append(lines);
}

}  // namespace

// A depth beyond the deepest sea, or a land height beyond the highest land, is a mistyped value:
// the run stops naming the cell, its line and the value.
void wave_check_depth_row(const RecordReader& in, const std::vector<float>& row,
                          const std::vector<int>& lines, int j) {
  for (std::size_t k = 0; k < row.size(); ++k) {
    if (std::fabs(row[k]) <= kWaveMaxDepth) continue;
    fatal_stop({fmt::format("ERROR: Depth {:g} m of cell i = {}, j = {} in the wave depth file {}, "
                            "line {}: beyond {:g} m in magnitude",
                            row[k], k + 1, j, in.file(), lines[k], kWaveMaxDepth),
                "  Depths are m below the datum, negative on land; no sea is deeper and no land "
                "higher than 11000 m"});
  }
}

void wave_read_depth() {
  auto& w = wave_def;
  w.hbw0.fill(0.0f);
  w.wvdmax = 0.0f;
  w.wvdbmax = 0.0f;
  w.wvdmin = 10000.0f;
  w.wvdbmin = 10000.0f;

  RecordReader in;
  if (!in.open(w.wvdepfile, "wave-depth"))
    fatal_stop({"ERROR: Could not open the wave depth file " + w.wvdepfile});
  const float dy = read_depth_header(in);
  check_grid_limit();
  wave_alloc_depth();
  wave_check_option_cells();

  // Depth rows, the last row of the grid first. High land counts as 20 m high; with iwet 1,
  // cells shallower than 1 cm become permanent land.
  const bool permanent_land = wave_opts.iwet == 1;
  std::vector<float> row(w.wvni);
  std::vector<int> lines(w.wvni);
  for (int j = w.wvnj; j >= 1; --j) {
    const auto status =
        in.read_values(row.data(), w.wvni, "the depths", lines.data(),
                       {"Row j = " + std::to_string(j) + " of the depths",
                        "The row takes NI = " + std::to_string(w.wvni) + " values"});
    if (status != RecordReader::ok)
      fatal_stop({"ERROR: The wave depth file " + in.file() + " ends after line " +
                      std::to_string(in.line_number()) + " inside the depths of row j = " +
                      std::to_string(j) + " (NI = " + std::to_string(w.wvni) + " values a row)",
                  "  The rows run from j = NJ down to 1, each starting on a new line"});
    wave_check_depth_row(in, row, lines, j);
    w.wvdbmin = std::min(w.wvdbmin, row[0]);
    w.wvdbmax = std::max(w.wvdbmax, row[0]);
    for (int i = 1; i <= w.wvni; ++i) {
      float d = std::max(row[i - 1], kHighLand);
      if (permanent_land && d < 0.01f) d = kPermanentLand;
      w.wvdepw(i, j) = d;
      w.wvdmax = std::max(w.wvdmax, d);
      w.wvdmin = std::min(w.wvdmin, d);
    }
  }
  w.wvhsmin = w.wvdmax > 3.0f ? 0.05f : 0.001f;
  w.wvhsmax = 0.78f * w.wvdbmax;

  wave_alloc_fields();
  for (int i = 1; i <= w.wvni; ++i)
    for (int j = 1; j <= w.wvnj; ++j) w.wvdep(i, j) = w.wvdepw(i, j);
  // The first water-level field of a stand-alone run is added to the depth.
  if (run_def.runmode != 3) wave_read_water_level();
  for (int i = 1; i <= w.wvni; ++i)
    for (int j = 1; j <= w.wvnj; ++j) w.wveta(i, j) = w.wvetaw(i, j);

  set_cell_widths(in, dy);
  // Nothing follows the rows (and the width lists): a row more than NJ stops the run.
  in.count_end();
  in.close();
  w.wvxlen = 0.0f;
  for (int i = 1; i <= w.wvni; ++i) w.wvxlen += w.wvdx(i);
  w.wvylen = 0.0f;
  for (int j = 1; j <= w.wvnj; ++j) w.wvylen += w.wvdy(j);
}

float wave_depth_header_again(RecordReader& in) {
  auto& w = wave_def;
  const int ni = w.wvni, nj = w.wvnj;
  const float dx = w.wvdx0;
  const float dy = read_depth_header(in);
  if (w.wvni == ni && w.wvnj == nj && w.wvdx0 == dx) return dy;
  fatal_stop({fmt::format("ERROR: The wave depth file {} read again for a case gives NI NJ DX = "
                          "{} {} {:g} on line 1; the set-up read {} {} {:g}",
                          in.file(), w.wvni, w.wvnj, w.wvdx0, ni, nj, dx),
              "  The depth file must not change while the wave model runs"});
}

}  // namespace zor
