// Distance from each computational cell centre to the nearest dry cell: the searches behind
// DISTANCE2WALL, for its tests and benchmark.
#pragma once

#include "base/array.h"

namespace zor {

// The smallest d(i,j) = |c(i) - c(j)| - 0.5 sqrt(area(j)) over the dry cells j != i (ghost cells
// included), started at 1e6 m, for every computational cell i, into d(1..ncells); no floor.
// The exhaustive search tries every cell pair; the indexed one, over a bucket grid of the dry
// cells, returns the same minimum bit for bit.
void distance2wall_exhaustive(Array1<float>& d);
void distance2wall_indexed(Array1<float>& d);

}  // namespace zor
