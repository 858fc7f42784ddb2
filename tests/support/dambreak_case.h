// The example's dam break for whole-run tests: a closed basin of 40 x 3 cells of 5 m, the bed
// 1 m below the datum, the water 1.0 m above it west of x = 100 m and 0.2 m east of it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "support/cart_grid.h"

namespace zor::test {

// Writes "dam_grid.h5" and "dam_init.h5" into the folder d (ending in "/"); returns the card
// lines that read them, with ponding on (the basin has no open boundary) and the start date.
// `east` is the level east of the dam (-1.0: a dry bed).
inline std::string write_dambreak(const std::string& d, double east = 0.2) {
  CartGridDescription grid = test::square_cell_grid(40, 3, 5.0, 1.0f);
  EXPECT_EQ(grid_write_cart_file(d + "dam_grid.h5", grid), "");
  LevelDescription level;
  level.step = true;
  level.xstep = 100.0;
  level.west = 1.0;
  level.east = east;
  EXPECT_EQ(initcond_write_file(d + "dam_init.h5", initcond_levels(40, 3, 5.0, 5.0, level)), "");
  std::string cards = test::grid_card_lines("dam_grid.h5");
  return cards +
         "INITIAL_CONDITION_FILE dam_init.h5\nWATER_PONDING ON\n"
         "STARTING_DATE_TIME 2013-06-17 00:00:00\n";
}

}  // namespace zor::test
