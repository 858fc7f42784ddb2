// The closed basin of 160 x 80 m of the whole-run tests on every grid kind: a telescoping grid of
// 20 m cells with a block cut into 10 m cells, and a mesh of 10 m squares cut into triangles with
// a few quadrilaterals (the Cartesian grid is 16 x 8 cells of 10 m).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zor::test {

// The telescoping grid: 8 x 4 cells of 20 m, those with centres in 40 < x < 120, 20 < y < 60
// cut into four cells of 10 m each, listed row of coarse cells by row.
inline std::vector<TelCell> basin_tel_cells() {
  std::vector<TelCell> c;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 8; ++i) {
      const double x = 20.0 * i + 10.0, y = 20.0 * j + 10.0;
      if (x > 40.0 && x < 120.0 && y > 20.0 && y < 60.0) {
        for (const double oy : {-5.0, 5.0})
          for (const double ox : {-5.0, 5.0}) c.push_back({x + ox, y + oy, 10.0, 10.0});
      } else {
        c.push_back({x, y, 20.0, 20.0});
      }
    }
  return c;
}

// The mesh: 17 x 9 nodes 10 m apart; every fifth square stays a quadrilateral, the others are
// cut into two triangles, alternately along either diagonal. `depth(i, j)` is the depth written
// at node (i, j).
inline std::string basin_mesh_2dm(const std::function<std::string(int, int)>& depth) {
  return lattice_mesh_2dm(17, 9, 10, depth, [](int i, int j) {
    if ((i + 3 * j) % 5 == 0) return SquareCut::whole;
    return (i + j) % 2 == 0 ? SquareCut::se_nw : SquareCut::sw_ne;
  });
}

}  // namespace zor::test
