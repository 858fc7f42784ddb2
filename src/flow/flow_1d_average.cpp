// Averaging of the flow across a Cartesian grid, so that it varies only from column to column.

#include <cmath>

#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/run_def.h"

namespace zor {

// Every column i of the grid (full-grid cells i + ncellsi (j - 1), j = 1..ncellsj) takes the
// means of u, v and p over its active cells, and the speed of the mean current:
//   u = mean u,  v = mean v,  p = mean p,  uv = sqrt(u^2 + v^2)
// Inactive cells of a column are left out of the mean. Only with MAKE_FLOW_1D 1.
void FLOW_1D_AVERAGE() {
  const auto& g = grid_def;
  auto& f = flow_def;
  if (run_def.makeflow1d != 1 || g.ncellsi <= 0) return;
  const int ni = g.ncellsi, nj = g.ncellsj;
  for (int i = 1; i <= ni; ++i) {
    float su = 0.0f, sv = 0.0f, sp = 0.0f;
    int n = 0;
    for (int j = 1; j <= nj; ++j) {
      const int c = g.idactive(i + ni * (j - 1));
      if (c < 1) continue;
      su += f.u(c);
      sv += f.v(c);
      sp += f.p(c);
      ++n;
    }
    if (n == 0) continue;
    const float um = su / n, vm = sv / n, pm = sp / n;
    const float speed = std::sqrt(um * um + vm * vm);
    for (int j = 1; j <= nj; ++j) {
      const int c = g.idactive(i + ni * (j - 1));
      if (c < 1) continue;
      f.u(c) = um;
      f.v(c) = vm;
      f.p(c) = pm;
      f.uv(c) = speed;
    }
  }
}

}  // namespace zor
