// Small Cartesian grids of the whole-run tests: the description of a grid of square cells and
// the card lines that read a grid file.
#pragma once

#include <cstddef>
#include <string>

#include "grid/grid_make.h"

namespace zor::test {

// ni x nj active cells of dx x dx, the cell edges at dx, 2 dx, ... from the origin, every cell
// of depth `depth` (positive below the datum).
inline CartGridDescription square_cell_grid(int ni, int nj, double dx, float depth) {
  CartGridDescription grid;
  for (int i = 1; i <= ni; ++i) grid.coordsi.push_back(dx * i);
  for (int j = 1; j <= nj; ++j) grid.coordsj.push_back(dx * j);
  const auto cells = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
  grid.celltypes.assign(cells, 1);
  grid.depth.assign(cells, depth);
  return grid;
}

// The grid cards that read the grid file `file` (its group "Grid"), one line each.
inline std::string grid_card_lines(const std::string& file) {
  std::string cards;
  for (const auto& l : grid_cart_cards(file, "Grid")) cards += l + "\n";
  return cards;
}

}  // namespace zor::test
