// Level shift: the current level becomes the previous one (and, with the three-level scheme,
// the previous one the level two steps back) for the flow arrays; the time loop then has the
// sediment and the salinity shift their own arrays. In each cell the level two back is filled
// before the previous level is overwritten.
//
// A bed that moves after the flow's step (sediment transport, a slide) puts out or draws in
// the water over it, which its wet region takes up or gives: the level p the sediment step
// leaves differs from the level p_s the flow's step ended at by what the bed displaced. The
// three-level continuity of the next step,
//   c V - c1 V1 + c2 V2 = X      (V = p/g - zb over the step's bed, X what crossed the faces),
// remembers the last change V1 - V2 as the flow's trend. Taken as it stood, the level before
// (p1, which becomes p2) counted the displaced water as a change of the flow, and the steps
// after went on extrapolating it: the basin's water c V - c2 V1 grew by c2 times the bed's
// rise in every cell it rose under, and a bed rising through its water was taken for a level
// that fell. So the level two back moves with the level before by what the bed displaced,
//   p2 = p1 + (p - p_s),
// and V1 - V2 stays the flow's change alone; the basin's c V1 - c2 V2 then changes by the
// water the beds moved, which they move between cells and do not make. A cell whose bed put out
// all its water hands its memory to its region (sed_def.moved_trend, added here).
//
// Steps of any length. The memory M = c2 (V1 - V2) of the last change stands for the change
// over a span T of time, and a step of length dt takes from it the share r = min(1, dt / T),
//   c (V - V1) = X + r M,     M' = c2 (V - V1) + (1 - r) M,
// so that the kept water V + M changes by just what crossed the faces over every step
// sequence, and under a steady rate of change V' (M = c2 T V') a step shorter than the span
// changes its water by dt V' as it should: with the full memory a step half the last one moved
// the level 4/3 of what its fluxes carried, one of 1/128 of it 43 times. The step's p2 is the
// level that gives its share, p2 = p1 - r (p1 - pmem) (set_step_share); the shift leaves
// p2 = p1 - (1 - r)(p1 - pmem), the memory it carries on, with the level two back as above, and
// the span T' = dt + (1 - r) T: the span a steady rate gives the carried memory.
#include <algorithm>
#include <cmath>

#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"

namespace zor {

void FLOW_LEVEL_SHIFT() {
  auto& r = run_def;
  r.dtime1 = r.dtime;
  const int n = grid_def.ncellstot;
  const int nf = grid_def.nmaxfaces;
  const bool three = r.wtsch > 1.0e-4f;
  auto& f = flow_def;
  auto& hy = hydro_def;
  // What the step leaves of the memory (a step that took it all leaves nothing).
  const bool carry = three && r.ntlev == 2 && hy.tlshare < 1.0f && f.pmem.size() >= n;
  const float keep = 1.0f - hy.tlshare;
  if (three) hy.tlspan = carry ? r.dtime + static_cast<double>(keep) * hy.tlspan : r.dtime;
  hy.tlmoved = false;  // the shift leaves the whole memory in p2

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (three) {
      f.u2(i) = f.u1(i);
      f.v2(i) = f.v1(i);
      f.h2(i) = f.h1(i);
      f.p2(i) = carry ? level_two_back(i) - keep * (f.p1(i) - f.pmem(i)) : level_two_back(i);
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

float level_two_back(int i) {
  const auto& f = flow_def;
  const auto& s = sed_def;
  if (!s.sedtrans || f.pstep.size() < grid_def.ncellstot) return f.p1(i);
  const float trend =
      i <= grid_def.ncells && s.moved_trend.size() >= grid_def.ncells ? s.moved_trend(i) : 0.0f;
  return f.p1(i) + (f.p(i) - f.pstep(i)) + trend;
}

void keep_step_level() {
  auto& f = flow_def;
  const int n = grid_def.ncellstot;
  if (f.pstep.size() < n) return;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) f.pstep(i) = f.p(i);
}

void set_step_share(bool new_step) {
  const auto& r = run_def;
  auto& f = flow_def;
  auto& hy = hydro_def;
  const int n = grid_def.ncellstot;
  if (r.wtsch <= 1.0e-4f || f.pmem.size() < n) return;
  // A new step starts from the memory the last one left; a repeated one from the same.
  if (new_step) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= n; ++i) f.pmem(i) = f.p2(i);
    hy.tlkept = true;
    hy.tlmoved = false;
  }
  // A step repeated before any step kept the memory has its p2 as it stands.
  const bool part = hy.tlkept && r.ntlev == 2 && hy.tlspan > 0.0 && r.dtime < hy.tlspan;
  hy.tlshare = part ? static_cast<float>(r.dtime / hy.tlspan) : 1.0f;
  if (!part && !hy.tlmoved) return;  // p2 holds the whole memory
  const float share = hy.tlshare;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) f.p2(i) = part ? f.p1(i) - share * (f.p1(i) - f.pmem(i)) : f.pmem(i);
  hy.tlmoved = part;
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
