// A private card-file directory for the mesh tests: the mesh file "case.2dm" beside the card
// file "case", grid, output and run data back at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/diag.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor::test {

using V = std::vector<int>;

class MeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    GRID_DEFAULTS();
    grid_def.gridfile.clear();
    grid_def.igridtype = 2;
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "case";
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    GRID_DEFAULTS();
    grid_def.gridfile.clear();
    mesh_source = MeshSource{};
  }

  std::string mesh_path() const { return (dir / "case.2dm").string(); }
  void read(const std::string& text, const MeshDumps& dumps = {}) {
    write_file(mesh_path(), text);
    GRID_READ_2DM(dumps);
  }

  static V row(const Array2<int>& a, int i, int n) {
    V r;
    for (int k = 1; k <= n; ++k) r.push_back(a(i, k));
    return r;
  }

  // cell2cell(cell2cell(i,k), llec2llec(i,k)) = i on every face of every cell, ghosts included.
  static void expect_neighbour_invariant() {
    const auto& g = grid_def;
    for (int i = 1; i <= g.ncellstot; ++i) {
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        ASSERT_GE(nb, 1) << "cell " << i << " face " << k;
        EXPECT_EQ(g.cell2cell(nb, g.llec2llec(i, k)), i) << "cell " << i << " face " << k;
      }
    }
  }

  test::TempDir dir;
};

// The unit square cut along its diagonal 2-3:
//
//     3 +-----+ 4       cell 1 (1 2 3): faces 1-2, 2-3 (to cell 2), 3-1
//       | \ 2 |         cell 2 (2 4 3): faces 2-4, 4-3, 3-2 (to cell 1)
//       | 1 \ |
//     1 +-----+ 2
inline const std::string kNodes =
    "ND 1 0.0 0.0 1.0\n"
    "ND 2 1.0 0.0 2.0\n"
    "ND 3 0.0 1.0 3.0\n"
    "ND 4 1.0 1.0 4.0\n";
inline const std::string kSquare = "MESH2D\nMESHNAME \"square\"\n" + kNodes +
                                   "E3T 1 1 2 3 1\n"
                                   "E3T 2 2 4 3 1\n";

}  // namespace zor::test
