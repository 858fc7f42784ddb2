// The small bay of the whole-run tests with a tidal boundary: 4 x 2 Cartesian cells of 100 m,
// 2 m deep, written to bay_grid.h5 in the folder d (ending with its separator).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "grid/grid_make.h"
#include "support/cart_grid.h"

namespace zor::test {

// Writes the grid file and returns its grid cards, one line each, without an origin or a
// projection.
inline std::string write_bay_grid(const std::string& d) {
  CartGridDescription grid = test::square_cell_grid(4, 2, 100.0, 2.0f);
  EXPECT_EQ(grid_write_cart_file(d + "bay_grid.h5", grid), "");
  std::string cards = test::grid_card_lines("bay_grid.h5");
  return cards;
}

}  // namespace zor::test
