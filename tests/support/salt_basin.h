// A closed basin of 24 x 3 cells of 10 m made by the grid tool for the tests of water and salt
// kept: salt water of 30 ppt standing 0.5 m above the datum in columns 1-7 (west of x = 72 m),
// fresh water at the datum from column 8 on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/console.h"
#include "output/initcond_file.h"
#include "support/test_support.h"

namespace zor::test {

// Writes <dir><stem>_grid.h5 (depths, and the salinity as the dataset "Salinity") and
// <dir><stem>_init.h5, the depth of each column (1..24, m below the datum; "-999" an inactive
// column) given by `depth`.
inline void make_salt_basin_24x3(const std::string& dir, const std::string& stem,
                                 const std::function<std::string(int column)>& depth) {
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
                                     "72",
                                     "0.5",
                                     "0.0"}),
            0)
      << con.output();
}

}  // namespace zor::test
