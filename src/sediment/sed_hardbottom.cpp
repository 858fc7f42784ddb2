// Hard bottom: the elevation below which the bed does not erode, from the hard-bottom dataset.
//
// The dataset holds one depth below the datum (m, positive down) per full-grid entry (cells of
// a Cartesian or telescoping grid, inactive ones included; nodes of a mesh), -999 where there
// is no hard bottom. The hard-bottom elevation of a cell is the negated depth, never above the
// bed: a hard bottom given more than 1 mm above the bed is lowered to it with a warning, one
// up to 1 mm above it silently.
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "plov/plov_binding_table.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Tolerance of a hard bottom above the bed that is lowered to the bed without a warning (m).
constexpr float kAboveBedTolerance = 0.001f;

// Depth of a bed below its hard bottom that the step's check lets pass (m): a float bed level
// near 10 m is held to about 1e-6 m, and the bed-slope term's shares round as finely.
constexpr double kBelowHardBottomTolerance = 1.0e-5;

bool is_null(float depth) { return std::fabs(depth + 999.0f) < 1.0e-3f; }

std::string trimmed_both_ends(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The file and the dataset group, closed again on every path.
struct HardBottomFile {
  hid_t file = -1;
  hid_t group = -1;
  HardBottomFile() = default;
  HardBottomFile(const HardBottomFile&) = delete;
  HardBottomFile& operator=(const HardBottomFile&) = delete;
  ~HardBottomFile() { close(); }
  void close() {
    int st = 0;
    if (group >= 0) PV_CLOSE_GROUP(group, st);
    if (file >= 0) PV_CLOSE_FILE(file, st);
    group = file = -1;
  }
};

[[noreturn]] void not_found_stop(HardBottomFile& f) {
  f.close();
  const auto& s = sed_def;
  fatal_stop({"ERROR: Could not find hardbottom dataset: ", " File: " + trimmed_both_ends(s.hbfile),
              " Path: " + trimmed_both_ends(s.hbpath)},
             ToDiag::no);
}

// Time step 1 of the dataset: one depth per full-grid entry. A dataset that cannot be opened
// or read, or that holds a value that is not a number or lies beyond kGridDepths, stops the run.
std::vector<float> read_depths() {
  const auto& s = sed_def;
  const int nfull = grid_def.ncellsfull;
  HardBottomFile f;
  hid_t hs = 0;
  PV_OPEN_FILE(s.hbfile, 1, f.file, hs);
  if (hs < 0) {
    f.file = -1;
    not_found_stop(f);
  }
  PV_OPEN_GROUP(f.file, s.hbpath, f.group, hs);
  if (hs < 0) {
    f.group = -1;
    not_found_stop(f);
  }
  int st = 0, nvals = 0;
  PV_GET_DATASET_NUM_VALUES(f.group, nvals, st);
  if (st < 0) not_found_stop(f);
  if (nvals != nfull) {
    f.close();
    fatal_stop({"ERROR: Dataset does not match the grid", fmt::format("  File: {}", s.hbfile),
                fmt::format("  Dataset: {}", s.hbpath),
                fmt::format("  Dataset entries: {}, grid entries: {}", nvals, nfull)});
  }
  std::vector<float> depth(static_cast<std::size_t>(std::max(nfull, 0)));
  PV_READ_SCALAR_VALUES_AT_INDEX(f.group, 1, nfull, std::span<float>(depth), st);
  if (st < 0) not_found_stop(f);
  f.close();
  // Depths of the bed (-999 where there is none): a value that is not a number or beyond any
  // sea, in an entry that reaches a cell, stops the run naming its entry.
  check_read_values(depth, 1, kGridDepths, s.hbfile,
                    fmt::format("dataset {}, time step 1", trimmed_both_ends(s.hbpath)),
                    full_grid_active());
  register_input_file(s.hbfile);
  return depth;
}

// One cell given a hard bottom: its active number, the number the user knows it by (full-grid
// cell; element on a mesh) and the depth of the hard bottom below the datum (m).
struct HardCell {
  int i;
  int n;
  float depth;
};

// The cells with a hard bottom, in increasing full-grid order. Cartesian and telescoping
// grids: the active full-grid cells with a value. Mesh: the cells all of whose corner nodes
// have a value, with the mean of those values (as the dataset readers map nodes to cells).
std::vector<HardCell> cells_with_hard_bottom(const std::vector<float>& depth) {
  const auto& g = grid_def;
  std::vector<HardCell> cells;
  if (!g.is_mesh()) {
    for (int n = 1; n <= g.ncellsfull; ++n) {
      const float d = depth[static_cast<std::size_t>(n - 1)];
      if (!is_null(d) && g.idactive(n) != 0) cells.push_back({g.idactive(n), n, d});
    }
    return cells;
  }
  for (int i = 1; i <= g.ncells; ++i) {
    const int nf = g.ncface(i);
    if (nf < 1) continue;
    float sum = 0.0f;
    bool all = true;
    for (int k = 1; k <= nf && all; ++k) {
      const float d = depth[static_cast<std::size_t>(g.cell2node(i, k) - 1)];
      all = !is_null(d);
      sum += d;
    }
    if (all) cells.push_back({i, g.idfull(i), sum / static_cast<float>(nf)});
  }
  return cells;
}

}  // namespace

void SED_HARDBOTTOM() {
  auto& s = sed_def;
  const auto& zb = grid_def.zb;
  const std::vector<HardCell> cells = cells_with_hard_bottom(read_depths());

  s.nhbcell = static_cast<int>(cells.size());
  s.hardbottom = s.nhbcell > 0;
  if (!s.hardbottom) {
    s.hbcell.clear();
    return;
  }
  s.hbcell.resize(s.nhbcell);
  for (int j = 1; j <= s.nhbcell; ++j) {
    const HardCell& c = cells[static_cast<std::size_t>(j - 1)];
    s.hbcell(j) = c.i;
    float e = -c.depth;
    if (e > zb(c.i) + kAboveBedTolerance) {
      const std::vector<std::string> lines = {"WARNING: Specified hard bottom above bed elevation",
                                              fmt::format("  Cell: {}", c.n),
                                              fmt::format("  Hard bottom depth: {:.4f} m", c.depth),
                                              fmt::format("  Water Depth: {:.4f} m", -zb(c.i)),
                                              "  Setting bed elevation as hard bottom."};
      con_line("");
      con_lines(lines);
      diag_append(lines);
      e = zb(c.i);
    }
    s.hardbot(c.i) = std::min(zb(c.i), e);
  }
}

namespace {

// How far the bed of cell i lies below its hard bottom after the step (m), where this step
// lowered it there: 0 for a bed on or above its hard bottom within round-off, and for one an
// earlier step left below that this step did not lower further.
double cut_below_hard_bottom(int i) {
  const auto& s = sed_def;
  const double zb = grid_def.zb(i);
  const double below = static_cast<double>(s.hardbot(i)) - zb;
  const double lowered = static_cast<double>(s.zb1(i)) - zb;
  return below > kBelowHardBottomTolerance && lowered > kBelowHardBottomTolerance ? below : 0.0;
}

}  // namespace

// After the step's bed change: a bed that the step took below its hard bottom by more than
// round-off, by carrying more out of the cell than lay above it. The capacity's bound by what
// lies above the hard bottom holds for the concentration of the iteration before the solve, so
// a long step under a morphological factor can still take more, as can the bed-slope or
// wave-related transport. One warning for the step names the cell cut deepest, how many cells
// and the cards that set what a step may take; the bed is left as the step made it, and a bed
// left below stays unnamed until a step lowers it further.
void sed_hard_bottom_check() {
  const auto& s = sed_def;
  if (!s.hardbottom || !s.calcmorph) return;
  const auto& hbcell = s.hbcell;
  const int n = s.nhbcell;
  int cells = 0;
  double deepest = 0.0;
#pragma omp parallel for schedule(static) reduction(+ : cells) reduction(max : deepest)
  for (int j = 1; j <= n; ++j) {
    const double below = cut_below_hard_bottom(hbcell(j));
    if (below > 0.0) {
      ++cells;
      deepest = std::max(deepest, below);
    }
  }
  if (cells == 0) return;
  int cell = 0;
  for (int j = 1; j <= n && cell == 0; ++j)
    if (cut_below_hard_bottom(hbcell(j)) == deepest) cell = hbcell(j);
  warn({" WARNING: The bed of cell " + std::to_string(grid_def.idfull(cell)) + " went " +
            fmt_ES(deepest, 10, 3) + " m below its hard bottom in step " +
            std::to_string(run_def.ntime) + " (" + std::to_string(cells) + " cell(s) below it)",
        "  The step carried more out of the cell than lay above its hard bottom "
        "(HARDBOTTOM_DATASET); a shorter step (HYDRO_TIMESTEP, a smaller MORPH_ACCEL_FACTOR) "
        "keeps the bed on it"});
}

}  // namespace zor
