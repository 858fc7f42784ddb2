// A closed basin of 24 x 3 cells of 10 m made by the grid tool for the tests of water and salt
// kept: salt water of 30 ppt standing 0.5 m above the datum in columns 1-7 (west of x = 72 m),
// fresh water at the datum from column 8 on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "base/array.h"
#include "base/console.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "salinity/sal_def.h"
#include "support/test_constants.h"
#include "support/test_support.h"

namespace zor::test {

// The water and salt of a basin in the model's state: over every computational cell,
//   water = sum phi A d,   salt = sum phi A d S,   d = p/g - zb (the water the cell holds),
// phi the share of the cell open to the water (a rubble mound's porosity; 1 without `pores`),
// with the least depth and the greatest speed of any cell.
struct BasinBudget {
  double water = 0.0, salt = 0.0, least_depth = 1e30, fastest = 0.0;
};
inline BasinBudget basin_budget_of_state(const Array1<float>* pores = nullptr) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  BasinBudget b;
  for (int i = 1; i <= g.ncells; ++i) {
    const double d = static_cast<double>(f.p(i)) / kG - g.zb(i);
    const double v = (pores != nullptr ? (*pores)(i) : 1.0) * g.areap(i) * d;
    b.water += v;
    b.salt += v * sal_def.sal(i);
    b.least_depth = std::min(b.least_depth, d);
    b.fastest = std::max(b.fastest, std::hypot(static_cast<double>(f.u(i)), f.v(i)));
  }
  return b;
}

// Writes <dir><stem>_grid.h5 (depths, and the salinity as the dataset "Salinity") and
// <dir><stem>_init.h5, the depth of each column (1..24, m below the datum; "-999" an inactive
// column) given by `depth`; the water stands at `west` m west of x = `step_x` m and at `east`
// m east of it (the salt and fresh water of the basin unless given).
inline void make_salt_basin_24x3(const std::string& dir, const std::string& stem,
                                 const std::function<std::string(int column)>& depth,
                                 const std::string& step_x = "72", const std::string& west = "0.5",
                                 const std::string& east = "0.0") {
  std::string depths, salt;
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 24; ++i) {
      depths += depth(i) + " ";
      salt += i < 8 ? "30 " : "0 ";
    }
    depths += "\n";
    salt += "\n";
  }
  write_file(dir + "depth.txt", depths);
  write_file(dir + "salt.txt", salt);
  ConsoleCapture con;
  ASSERT_EQ(grid_make_initcond_main({"--out",
                                     dir + stem + "_grid.h5",
                                     "--ni",
                                     "24",
                                     "--nj",
                                     "3",
                                     "--dx",
                                     "10",
                                     "--dy",
                                     "10",
                                     "--depth-file",
                                     dir + "depth.txt",
                                     "--dataset",
                                     "Salinity",
                                     dir + "salt.txt",
                                     "--force",
                                     "--init-file",
                                     dir + stem + "_init.h5",
                                     "--level-step",
                                     step_x,
                                     west,
                                     east}),
            0)
      << con.output();
}

}  // namespace zor::test
