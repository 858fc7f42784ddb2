// Time levels of the salinity: the shift at the end of an accepted step, which the time loop
// makes after the flow's; nothing without salinity transport.
//   shift:    sal2 = sal1 (three-level scheme; salback with a moving bed), then sal1 = sal
//
// With three levels, where a bed that moved after the flow's step moved water between the cells
// of a wet region, the flow's shift moves the level two back by what the bed displaced
// (level_two_back), so that the cell held V2 = V1_s + dV + dm two levels back: V1_s what it held
// a step before, dV = q/(phi A) the water it took, q > 0, or gave, q < 0 (sed_def.moved_water
// over the area open to the water), and dm the water two back that the memory of the cells a
// bed emptied brought it (sed_def.moved_trend over g). The salt two back moves with that water:
// the water a cell takes comes at its region's mixed salinity S_r, the water it gives leaves at
// its own salinity S, and the emptied cells' water two back brings the salt s_m
// (sed_def.moved_trend_salt), so
//   S2 = ((V2 - dV - dm) S1 + dV S_m + s_m) / V2,   S_m = S_r or S,
// and the salt V2 S2 the next step remembers is what the cell held a step before with what the
// bed moved into or out of it, as the salt V S it holds now is. What a region's cells give, its
// cells take: its salt c V S - c2 V2 S2 in the scheme's measure is kept. S2 is formed at the end
// of the salinity step (salback), so that a restart group written after it continues exactly.
#include <cstddef>

#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

// A step that takes the share r < 1 of the flow's memory takes the salt's alike: the salt two
// back of its storage is h2 S2 = h1 S1 - r (h1 S1 - hm Sm) (hm, Sm the water and salinity two
// back the last step left, h2 = h1 - r (h1 - hm) from the flow's p2), and the salt two back it
// leaves is h1 S1 - (1 - r)(h1 S1 - hm Sm) over the water p1 - (1 - r)(p1 - pmem) holds, so
// the salt V S + Ms kept in the scheme's measure changes by just what crossed the faces, as
// the water does. Each salinity is the mean of S1 and Sm weighted by those shares of the water,
// (1 - r) h1 and r hm (r h1 and (1 - r) hm for the carried one), which is the salt over the
// water where no level lies below its bed; where one does (a cell drying), the water over the
// bed no longer splits so, and the mean keeps the salinity within the two it mixes.
void salt_share_of_memory() {
  auto& s = sal_def;
  const auto& f = flow_def;
  const int n = grid_def.ncellstot;
  s.carried = s.saltrans && run_def.ntlev == 2 && hydro_def.tlshare < 1.0f && f.pmem.size() >= n;
  if (!s.carried) return;
  if (s.salmem.size() != n) s.salmem.resize(n, 0.0f);
  if (s.salcarry.size() != n) s.salcarry.resize(n, 0.0f);
  const double share = hydro_def.tlshare;
  const auto& zb = grid_def.zb;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    s.salmem(i) = s.sal2(i);
    const double h1 = held_depth_of(f.p1(i), zb(i)), hm = held_depth_of(f.pmem(i), zb(i));
    const double w1 = (1.0 - share) * h1, wm = share * hm;
    s.sal2(i) = w1 + wm > 0.0 ? static_cast<float>((w1 * s.sal1(i) + wm * s.salmem(i)) / (w1 + wm))
                              : s.sal1(i);
  }
}

void salt_memory_carried() {
  auto& s = sal_def;
  if (!s.carried) return;
  const auto& f = flow_def;
  const int n = grid_def.ncellstot;
  const double keep = 1.0 - static_cast<double>(hydro_def.tlshare);
  const auto& zb = grid_def.zb;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const double h1 = held_depth_of(f.p1(i), zb(i)), hm = held_depth_of(f.pmem(i), zb(i));
    const double w1 = (1.0 - keep) * h1, wm = keep * hm;
    s.salcarry(i) = w1 + wm > 0.0
                        ? static_cast<float>((w1 * s.sal1(i) + wm * s.salmem(i)) / (w1 + wm))
                        : s.sal1(i);
  }
}

void salt_two_back_after_bed() {
  auto& s = sal_def;
  const auto& f = flow_def;
  const auto& sd = sed_def;
  const int n = grid_def.ncellstot;
  const int nc = grid_def.ncells;
  if (!s.saltrans || !sd.sedtrans || run_def.wtsch <= 1.0e-4f) return;
  if (s.salback.size() != n) s.salback.resize(n, 0.0f);
  const bool moved = sd.moved_regions > 0 && sd.moved_water.size() == nc &&
                     s.regionsal.size() == static_cast<std::size_t>(sd.moved_regions) + 1;
  const bool trends = sd.moved_trend.size() == nc;
  const auto& zb = grid_def.zb;
  const auto& areap = grid_def.areap;
  const Array1<float>* pores = s.pore_share.empty() ? nullptr : &s.pore_share;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float base = s.carried ? s.salcarry(i) : s.sal1(i);
    s.salback(i) = base;
    if (!moved || i > nc) continue;
    const double q = sd.moved_water(i);
    const float trend = trends ? sd.moved_trend(i) : 0.0f;
    if (q == 0.0 && trend == 0.0f) continue;
    const double area = pores != nullptr ? (*pores)(i)*areap(i) : areap(i);
    const double dv = q / area;
    const double dm = trend / kGravD;
    const double sm = trends ? sd.moved_trend_salt(i) : 0.0;
    // The level two back the flow's shift gives, with the memory the step carries on.
    const float carry = s.carried ? (1.0f - hydro_def.tlshare) * (f.p1(i) - f.pmem(i)) : 0.0f;
    const double v2 = held_depth_of(level_two_back(i) - carry, zb(i));
    const double s_moved =
        q > 0.0 ? s.regionsal[static_cast<std::size_t>(sd.moved_region(i))] : s.sal(i);
    if (v2 > 0.0)
      s.salback(i) = static_cast<float>(((v2 - dv - dm) * base + dv * s_moved + sm) / v2);
  }
}

void SAL_LEVEL_SHIFT() {
  auto& s = sal_def;
  if (!s.saltrans) return;
  const bool three = run_def.wtsch > 1.0e-4f;
  const int n = grid_def.ncellstot;
  const bool back = three && sed_def.sedtrans && s.salback.size() == n;
  const bool carried = three && s.carried;
  s.carried = false;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (three) s.sal2(i) = back ? s.salback(i) : (carried ? s.salcarry(i) : s.sal1(i));
    s.sal1(i) = s.sal(i);
  }
}

}  // namespace zor
