// The small bay of the whole-run tests with a tidal boundary: 4 x 2 Cartesian cells of 100 m,
// 2 m deep, written to bay_grid.h5 in the folder d (ending with its separator).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "grid/grid_make.h"

namespace zor::test {

// Writes the grid file and returns its grid cards, one line each, without an origin or a
// projection.
inline std::string write_bay_grid(const std::string& d) {
  CartGridDescription grid;
  for (int i = 1; i <= 4; ++i) grid.coordsi.push_back(100.0 * i);
  for (int j = 1; j <= 2; ++j) grid.coordsj.push_back(100.0 * j);
  grid.celltypes.assign(8, 1);
  grid.depth.assign(8, 2.0f);
  EXPECT_EQ(grid_write_cart_file(d + "bay_grid.h5", grid), "");
  std::string cards;
  for (const auto& l : grid_cart_cards("bay_grid.h5", "Grid")) cards += l + "\n";
  return cards;
}

}  // namespace zor::test
