// Time levels of the salinity: the shift at the end of an accepted step, which the time loop
// makes after the flow's; nothing without salinity transport.
//   shift:    sal2 = sal1 (three-level scheme), then sal1 = sal
//
// With three levels, where a bed that moved after the flow's step moved water between the cells
// of a wet region, the flow's shift moves the level two back by what the bed displaced, so that
// the cell held V2 = V1_s + dV two levels back (V1_s what it held a step before, dV = q/(phi A)
// the water it took, q > 0, or gave, q < 0: sed_def.moved_water over the area open to the
// water). The salt two back moves with that water: the water a cell takes comes at its region's
// mixed salinity S_r, the water it gives leaves at its own salinity S, so
//   S2 = (V1_s S1 + dV S_m) / V2,   S_m = S_r or S,
// and the salt V2 S2 the next step remembers is what the cell held a step before with what the
// bed moved into or out of it, as the salt V S it holds now is. What a region's cells give, its
// cells take: its salt c V S - c2 V2 S2 in the scheme's measure is kept. Where a bed emptied a
// cell, the water its memory held two back, dm (sed_def.moved_trend over g), goes to its
// region's cells with its salt s_m (moved_trend_salt):
//   S2 = ((V2 - dV - dm) S1 + dV S_m + s_m) / V2.
#include <cstddef>

#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

void SAL_LEVEL_SHIFT() {
  auto& s = sal_def;
  if (!s.saltrans) return;
  const bool three = run_def.wtsch > 1.0e-4f;
  const int n = grid_def.ncellstot;
  const int nc = grid_def.ncells;
  const auto& sd = sed_def;
  const bool moved = three && sd.sedtrans && sd.moved_regions > 0 && sd.moved_water.size() == nc &&
                     s.regionsal.size() == static_cast<std::size_t>(sd.moved_regions) + 1;
  const auto& p2 = flow_def.p2;
  const auto& zb = grid_def.zb;
  const auto& areap = grid_def.areap;
  const Array1<float>* pores = s.pore_share.empty() ? nullptr : &s.pore_share;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (three) {
      s.sal2(i) = s.sal1(i);
      const double q = moved && i <= nc ? sd.moved_water(i) : 0.0;
      const bool trend =
          moved && i <= nc && sd.moved_trend.size() >= nc && sd.moved_trend(i) != 0.0f;
      if (q != 0.0 || trend) {
        const double area = pores != nullptr ? (*pores)(i)*areap(i) : areap(i);
        const double dv = q / area;
        const double dm = trend ? sd.moved_trend(i) / kGravD : 0.0;
        const double sm = trend ? sd.moved_trend_salt(i) : 0.0;
        const double v2 = held_depth_of(p2(i), zb(i));
        const double s_moved =
            q > 0.0 ? s.regionsal[static_cast<std::size_t>(sd.moved_region(i))] : s.sal(i);
        if (v2 > 0.0)
          s.sal2(i) = static_cast<float>(((v2 - dv - dm) * s.sal1(i) + dv * s_moved + sm) / v2);
      }
    }
    s.sal1(i) = s.sal(i);
  }
}

}  // namespace zor
