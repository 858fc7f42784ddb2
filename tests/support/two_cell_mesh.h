// A mesh of five nodes and two cells for readers of per-node datasets: triangle 1 on nodes
// (1, 2, 3), quadrilateral 2 on nodes (2, 4, 5, 3), two ghost cells. Datasets hold one entry
// per node.
#pragma once

#include "grid/grid_def.h"

namespace zor::test {

inline void two_cell_mesh(GridDef& g) {
  g.igridtype = 2;
  g.nnodes = g.ncellsfull = 5;
  g.ncells = 2;
  g.ncellstot = 4;
  g.ncellspoly = 2;
  g.nmaxfaces = 4;
  g.ncface.resize(4, 0);
  g.ncface(1) = 3;
  g.ncface(2) = 4;
  g.cell2node.resize(4, 4, 0);
  const int tri[3] = {1, 2, 3}, quad[4] = {2, 4, 5, 3};
  for (int k = 1; k <= 3; ++k) g.cell2node(1, k) = tri[k - 1];
  for (int k = 1; k <= 4; ++k) g.cell2node(2, k) = quad[k - 1];
}

}  // namespace zor::test
