// Level shift: the current level becomes the previous one (and, with the three-level scheme,
// the previous one the level two steps back) for the flow arrays; the time loop then has the
// sediment and the salinity shift their own arrays. In each cell the level two back is filled
// before the previous level is overwritten.
#include <algorithm>
#include <cmath>

#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "util/run_def.h"

namespace zor {

void FLOW_LEVEL_SHIFT() {
  auto& r = run_def;
  r.dtime1 = r.dtime;
  const int n = grid_def.ncellstot;
  const int nf = grid_def.nmaxfaces;
  const bool three = r.wtsch > 1.0e-4f;
  auto& f = flow_def;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (three) {
      f.u2(i) = f.u1(i);
      f.v2(i) = f.v1(i);
      f.h2(i) = f.h1(i);
      f.p2(i) = f.p1(i);
    }
    f.iwet1(i) = f.iwet(i);
    if (three)
      for (int k = 1; k <= nf; ++k) f.flux2(i, k) = f.flux1(i, k);
    for (int k = 1; k <= nf; ++k) f.flux1(i, k) = f.flux(i, k);
    f.u1(i) = f.u(i);
    f.v1(i) = f.v(i);
    f.p1(i) = f.p(i);
    f.h1(i) = f.h(i);
    f.pp(i) = 0.0f;
    f.dppx(i) = 0.0f;
    f.dppy(i) = 0.0f;
  }
  f.nfluxlevels = std::min(f.nfluxlevels + 1, three ? 2 : 1);
}

int step_time_levels() {
  const auto& r = run_def;
  return (r.ntime > 1 && r.wtsch > 1.0e-4f) ? 2 : 1;
}

bool momentum_three_levels() {
  const auto& r = run_def;
  return r.ntlev == 2 && std::fabs(r.dtime - r.dtime1) < 1.0e-4;
}

}  // namespace zor
