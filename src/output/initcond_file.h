// Initial-condition files: a PLOV file holding the water level to start a run from,
// "Datasets/Water_Elevation", one record at 0 h, one value per cell of the full grid (columns
// fastest from the south-west corner on a Cartesian grid). The card
// INITIAL_CONDITION_FILE <file> starts a run from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zor {

// Water level over a Cartesian grid of ni x nj cells of dx x dy (m), at the cell centres
// (x, y) = ((i - 1/2) dx, (j - 1/2) dy): a plane eta = l0 + sx x + sy y, or, with `step`, the
// level `west` for x < xstep and `east` beyond (a dam).
struct LevelDescription {
  double l0 = 0.0, sx = 0.0, sy = 0.0;
  bool step = false;
  double xstep = 0.0, west = 0.0, east = 0.0;
};
std::vector<float> initcond_levels(int ni, int nj, double dx, double dy,
                                   const LevelDescription& desc);

// Writes the file: first into a new file beside it, renamed into place once complete.
// Returns "" on success, else the reason.
std::string initcond_write_file(const std::filesystem::path& file, const std::vector<float>& eta);

// The grid-maker command with its initial-condition options (arguments without the program
// name): the grid options of grid_make_main, and
//   --init-file FILE         also write an initial-condition file (replaced only with --force)
//   --level L0               level (m) at the origin (default 0)
//   --level-slope-x SX       level change per m eastward (default 0)
//   --level-slope-y SY       level change per m northward (default 0)
//   --level-step X0 W E      level W west of x = X0 and E east of it, instead of the plane
// Returns the program's exit status.
int grid_make_initcond_main(const std::vector<std::string>& args);

}  // namespace zor
