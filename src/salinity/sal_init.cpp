// Salinity initialisation: the boundary table, the state arrays and the initial field, from a
// constant, from a PLOV dataset or from a scatter set of measured salinities.
//
// Scatter set: the measured points are interpolated by inverse squared distance as a first
// guess, then spread over the wet cells by a discrete Laplace equation
//
//   sum_k dsxy(i,k) * (sal(nb_k) - sal(i)) = 0      (wet neighbours nb_k only)
//
// whose measured, boundary and dry cells are held at their values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "sediment/sed_def.h"
#include "solvers/solvers.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// Lines past this count are still parsed and range-checked before they are dropped, so a bad value
// there stops the run as well. The dropped points are counted for one warning at the end.
constexpr int kMaxScatterPoints = 1000;

// True when either setting asks for three levels: the assembly of the step goes by ntlev, the
// level shift by wtsch, and sal2 has to hold a field for both.
bool three_level() { return run_def.ntlev == 2 || run_def.wtsch > 1.0e-4f; }

// The scatter-set file as given or, when that does not exist, under the card file's directory.
std::filesystem::path scatter_file(const std::string& name) {
  // With an error code, a path that cannot be examined counts as not found instead of throwing; an
  // empty path returned tells the caller that neither place had the file.
  std::error_code ec;
  const std::filesystem::path given(name);
  if (std::filesystem::is_regular_file(given, ec)) return given;
  if (given.is_relative()) {
    const std::filesystem::path beside = std::filesystem::path(run_def.flowpath) / given;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
  return {};
}

// Where each kept point of the scatter set stands in its file, for a message about the point.
struct ScatterLine {
  int line;
  std::string text;
  double x, y;
};
// Entry p-1 belongs to row p of scatsal, so both must be filled in the same order. It keeps the
// file's own coordinates, since scatsal holds rotated, single-precision ones.
std::vector<ScatterLine> scatter_lines;
std::string scatter_file_name;

// A number as a message shows it: the shortest form that reads back the same.
std::string list_number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

void read_scatter_points() {
  scatter_lines.clear();
  auto& s = sal_def;
  const std::string name(trim_trailing(s.salicscat));
  const std::filesystem::path file = scatter_file(name);
  if (file.empty())
    fatal_stop({"ERROR: Salinity initial condition scatter set: ", name, " not found ",
                "  Check ZOR-Flow card: SALINITY_IC_ASCII"});
  register_input_file(file);
  RecordReader in;
  in.open(file.string(), "salinity-scatter");
  std::string line;
  in.next_free_line(line);  // header
  std::vector<float> xs, ys, vs;
  int ignored = 0;
  const RecordEnd point = RecordEnd::record_line("Point record");
  while (in.next_line(line)) {
    const int lineno = in.line_number();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Coordinates stay in double until the grid origin is subtracted: near 4,500,000 single
    // precision resolves only 0.5, which could move a point into another cell.
    double x = 0.0, y = 0.0;
    float v = 0.0f;
    const auto status = in.take_line(
        3, "a point",
        [&](int k, const std::string& text) {
          return k == 2 ? list_parse(text, v) : list_parse(text, k == 0 ? x : y);
        },
        point);
    if (status != RecordReader::items_ok)
      fatal_stop({"ERROR: Could not read x, y and salinity in line " + std::to_string(lineno) +
                      " of the salinity scatter set " + file.string(),
                  "  " + line});
    if (!in_range(kSalinities, v))
      fatal_stop({"ERROR: Salinity " + list_number_text(v) + " is out of range in line " +
                      std::to_string(lineno) + " of the salinity scatter set " + file.string(),
                  "  " + line, "  " + range_rule(kSalinities)});
    if (static_cast<int>(xs.size()) == kMaxScatterPoints) {
      ++ignored;
      continue;
    }
    // Global coordinates to the grid frame (rotation by gridangle about the origin).
    const auto& g = grid_def;
    // With gridangle 90, a point 10 units along global y from the origin becomes x = 10, y = 0 in
    // the grid frame, the frame in which locate_scatter_points compares it with the cell centres.
    const double th = g.gridangle * kDegToRadD;
    const double dx = x - g.xorigin, dy = y - g.yorigin;
    xs.push_back(static_cast<float>(std::cos(th) * dx + std::sin(th) * dy));
    ys.push_back(static_cast<float>(-std::sin(th) * dx + std::cos(th) * dy));
    vs.push_back(v);
    scatter_lines.push_back({lineno, line, x, y});
  }
  if (ignored > 0)
    warn({"WARNING: The salinity scatter set " + file.string() + " has more than " +
          std::to_string(kMaxScatterPoints) + " points; " + std::to_string(ignored) +
          " points are ignored"});
  scatter_file_name = file.string();
  s.nscatsal = static_cast<int>(xs.size());
  s.scatsal = Array2<float>(s.nscatsal, 4);
  for (int p = 1; p <= s.nscatsal; ++p) {
    s.scatsal(p, 1) = xs[static_cast<std::size_t>(p - 1)];
    s.scatsal(p, 2) = ys[static_cast<std::size_t>(p - 1)];
    s.scatsal(p, 3) = vs[static_cast<std::size_t>(p - 1)];
    s.scatsal(p, 4) = -1.0f;
  }
}

// The first computational cell that holds each point.
void locate_scatter_points() {
  // Cell edges count as inside, so a point on a shared edge fits both cells and the lower cell
  // number wins: with cells 10 wide centred at 5 and 15, x = 10 goes to the first. Ghost cells are
  // not searched.
  auto& s = sal_def;
  const auto& g = grid_def;
  for (int p = 1; p <= s.nscatsal; ++p) {
    const float xp = s.scatsal(p, 1), yp = s.scatsal(p, 2);
    int found = 0;
    for (int c = 1; c <= g.ncells && found == 0; ++c)
      if (std::abs(xp - g.x(c)) <= 0.5f * g.dx(c) && std::abs(yp - g.y(c)) <= 0.5f * g.dy(c))
        found = c;
    if (found == 0) {
      const ScatterLine& at = scatter_lines[static_cast<std::size_t>(p - 1)];
      fatal_stop({"ERROR: Measurement point outside of grid: (" + list_number_text(at.x) + ", " +
                      list_number_text(at.y) + ") in line " + std::to_string(at.line) +
                      " of the salinity scatter set " + scatter_file_name,
                  "  " + at.text,
                  "  Each point of the scatter set must lie in a computational cell of the grid"},
                 ToDiag::no);
    }
    // The cell number is kept in a float column, exact up to 16,777,216; SAL_IC_FIX casts it back
    // to an index.
    s.scatsal(p, 4) = static_cast<float>(found);
    con_line(fmt_I(found, 12) + fmt_I(g.icol(found), 12) + fmt_I(g.jrow(found), 12));
  }
}

// Inverse squared distance interpolation of the points onto every cell, ghost cells included.
void first_guess() {
  auto& s = sal_def;
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncellstot; ++i) {
    double sw = 0.0, swv = 0.0;
    for (int p = 1; p <= s.nscatsal; ++p) {
      const double ex = g.x(i) - s.scatsal(p, 1), ey = g.y(i) - s.scatsal(p, 2);
      // The small term keeps the weight finite when a point sits on the cell centre, where its
      // weight then swamps the others. Points of 10 ppt at distance 1 and 30 ppt at distance 3
      // weigh 1 and 1/9 and give 12 ppt.
      const double w = 1.0 / (ex * ex + ey * ey + 1.0e-15);
      sw += w;
      swv += w * s.scatsal(p, 3);
    }
    // An empty scatter set leaves the weight sum at zero and the field at 0 ppt.
    s.sal(i) = sw > 0.0 ? static_cast<float>(swv / sw) : 0.0f;
  }
}

}  // namespace

void size_sal_scratch() {
  auto& s = sal_def;
  const auto nc = static_cast<std::size_t>(std::max(grid_def.ncells, 0));
  // One entry more than there are cells, because it is indexed directly by cell numbers that start
  // at 1.
  s.boundaryfed.assign(nc + 1, 0);
  s.saltbeyond = Array1<double>(grid_def.ncells, 0.0);
  s.saltimecor = Array1<float>(grid_def.ncells, 0.0f);
  s.saltimecut = Array1<float>(grid_def.ncells, 0.0f);
  // Only capacity is set aside here; close_salt_balance gives the region arrays their size, and
  // salt_two_back_after_bed uses regionsal only when that size matches the region count.
  s.regiongiven.reserve(nc + 1);
  s.regionsal.reserve(nc + 1);
}

void SAL_INIT() {
  auto& s = sal_def;
  const int n = grid_def.ncellstot;
  // The boundary table comes first because the scatter-set branch below updates it and holds its
  // cells.
  SALBND_INIT();
  s.sal = Array1<float>(n, 0.0f);
  s.sal1 = Array1<float>(n, 0.0f);
  s.dsalx = Array1<float>(n, 0.0f);
  s.dsaly = Array1<float>(n, 0.0f);
  s.susal = Array1<float>(n, 0.0f);
  s.ressal = Array1<float>(n, 0.0f);
  size_sal_scratch();
  // Optional arrays are emptied before they are sized again, since later routines read their size
  // or emptiness as the sign of whether they apply.
  s.salback = Array1<float>{};
  s.carried = false;
  s.salmem = Array1<float>{};
  s.salcarry = Array1<float>{};
  if (run_def.wtsch > 1.0e-4f) {
    s.salmem = Array1<float>(n, 0.0f);
    s.salcarry = Array1<float>(n, 0.0f);
  }
  if (run_def.wtsch > 1.0e-4f && sed_def.sedtrans) s.salback = Array1<float>(n, 0.0f);
  s.pore_share = Array1<float>{};
  if (struct_def.nrubmound > 0) {
    s.pore_share = Array1<float>(n, 1.0f);
    STRUCT_PORE_SHARE(s.pore_share);
  }
  if (s.icsal == 1) {
    s.sal.fill(s.salic);
  } else if (s.icsal == 2) {
    int status = 0;
    DATASET_READ_SCAL(s.salicfile, s.salicpath, s.sal, status, kSalinities);
    if (status < 0)
      fatal_stop({"Check path for salinity initial concentration dataset",
                  "  File: " + std::string(trim_trailing(s.salicfile)),
                  "  Dataset: " + std::string(trim_trailing(s.salicpath))},
                 ToDiag::no);
  } else {
    SAL_IC_SCATTER();
  }
  // Equal levels make the three-level memory term, c2 h2 (S1 - S2), zero in the first step.
  s.sal1 = s.sal;
  if (three_level()) s.sal2 = s.sal1;
}

// Borrows the flow's acoef, su and sp for its system, so whatever they held is lost. The boundary
// update must precede the iterations, as SAL_IC_FIX holds boundary cells at the current salbc.
void SAL_IC_SCATTER() {
  auto& s = sal_def;
  read_scatter_points();
  locate_scatter_points();
  first_guess();
  SALBND_UPDATE();

  auto& f = flow_def;
  const auto& g = grid_def;
  con_line("Salinity Initial Condition");
  con_line("          itersal  ResidueSal");
  for (int it = 1; it <= 3 * s.maxitersal; ++it) {
    // Plain Laplace rows are laid down afresh in each pass, and SAL_IC_FIX then overrides some of
    // them, so it has to follow this loop.
    for (int i = 1; i <= g.ncells; ++i) {
      for (int k = 1; k <= g.ncface(i); ++k) f.acoef(i, k) = g.dsxy(i, k);
      f.su(i) = 0.0f;
      f.sp(i) = 0.0f;
    }
    SAL_IC_FIX();
    const float res = SOLVE(f.iwet, f.acoef, f.su, f.sp, s.ressal, s.sal, 5).first_residual;
    // Tested before the tolerance because a NaN compares false there and would run on to the
    // iteration limit.
    if (!std::isfinite(res))
      fatal_stop({"ERROR: The salinity initial condition from the scatter set " +
                      std::string(trim_trailing(s.salicscat)) + " is not finite",
                  "  Iteration " + std::to_string(it)});
    if (it % 5 == 0) con_line("     " + fmt_I(it, 10) + "    " + fmt_E(res, 13, 4) + " ");
    if (res <= s.tolsal) break;
  }
  // Done before the earlier levels are copied, so that their ghost cells agree with those of sal.
  BND_GHOST_COPY(s.sal);
  s.sal1 = s.sal;
  if (three_level()) s.sal2 = s.sal1;
}

// The order sets the precedence: dry cells, then boundary cells, then measured cells, each
// overwriting the row before. A boundary cell at 30 ppt with a measurement of 28 is held at 28.
void SAL_IC_FIX() {
  auto& s = sal_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  const auto& iwet = f.iwet;
  // Turns a row into sal = value: with no neighbour coefficients and sp = -1, (0 + 1) sal = value.
  auto hold = [&](int i, float value) {
    for (int k = 1; k <= g.nmaxfaces; ++k) f.acoef(i, k) = 0.0f;
    f.sp(i) = -1.0f;
    f.su(i) = value;
  };
  for (int i = 1; i <= g.ncells; ++i) {
    if (iwet(i) == 0) {
      s.sal(i) = 0.0f;
      hold(i, 0.0f);
      continue;
    }
    // The sum shows whether any face is still open; with none, the row would read 0 = 0 and fix no
    // salinity.
    float sum = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      // The index is tested first so that iwet is not read for a missing neighbour. Closing faces
      // to dry cells keeps their 0 ppt from spreading into the water.
      if (nb <= 0 || iwet(nb) == 0) f.acoef(i, k) = 0.0f;
      sum += f.acoef(i, k);
    }
    // A wet cell without a wet neighbour (an isolated pond) keeps its first guess.
    if (sum <= 0.0f) hold(i, s.sal(i));
  }
  for (int n = 1; n <= s.nsalbnd; ++n) {
    const auto& r = s.salbnd(n);
    for (int k = 1; k <= r.ncells; ++k)
      if (r.cells(k) != 0) hold(r.cells(k), r.salbc);
  }
  for (int p = 1; p <= s.nscatsal; ++p) {
    const int c = static_cast<int>(s.scatsal(p, 4));
    if (c >= 1) hold(c, s.scatsal(p, 3));
  }
}

}  // namespace zor
