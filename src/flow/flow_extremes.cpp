// Extremes of the water level and the velocity components over the wet cells, used by the
// outer-iteration control as divergence limits and printed at the end of a step.
#include <cmath>
#include <limits>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fortran_format.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// The value of the largest key found so far and its cell. Equal keys keep the lower cell
// number, so the result does not depend on how the cells are shared among threads.
template <float (*KeyOf)(float), float kNone>
struct Largest {
  float value = kNone;
  float key = kNone;
  int cell = 1;
  bool found = false;

  void offer(float x, int i) {
    const float k = KeyOf(x);
    if (k > key) {
      value = x;
      key = k;
      cell = i;
      found = true;
    }
  }
  void merge(const Largest& o) {
    if (!o.found) return;
    if (!found || o.key > key || (o.key == key && o.cell < cell)) *this = o;
  }
};

// Magnitude, a non-finite value outranking every finite one.
float magnitude_key(float x) {
  return std::isfinite(x) ? std::fabs(x) : std::numeric_limits<float>::infinity();
}
// The value itself; a NaN is never the highest (the extremes of magnitude find it).
float highest_key(float x) { return std::isnan(x) ? -std::numeric_limits<float>::infinity() : x; }

// Signed value and cell of the largest magnitude.
using Extreme = Largest<magnitude_key, 0.0f>;
// Highest value and its cell.
using Highest = Largest<highest_key, -std::numeric_limits<float>::infinity()>;

}  // namespace

void FLOW_STEP_STAT(int iprint) {
  const auto& f = flow_def;
  const auto& g = grid_def;
  auto& r = run_def;
  const int n = g.ncells;
  Extreme pe, ue, ve;
  Highest ph;

#pragma omp parallel
  {
    Extreme pt, ut, vt;
    Highest pht;
#pragma omp for schedule(static)
    for (int i = 1; i <= n; ++i) {
      if (f.iwet(i) != 1) continue;
      pt.offer(f.p(i), i);
      ut.offer(f.u(i), i);
      vt.offer(f.v(i), i);
      pht.offer(f.p(i), i);
    }
#pragma omp critical(flow_step_stat)
    {
      pe.merge(pt);
      ue.merge(ut);
      ve.merge(vt);
      ph.merge(pht);
    }
  }

  r.pextr = pe.value;
  r.uextr = ue.value;
  r.vextr = ve.value;
  r.ipextr = pe.cell;
  r.iuextr = ue.cell;
  r.ivextr = ve.cell;
  r.pmax = ph.found ? ph.value : 0.0f;
  r.ipmax = ph.cell;
  // Reported cells are the numbers of the full grid.
  auto to_full = [&](int& i) {
    if (i >= 1 && i <= g.idfull.ubound()) i = g.idfull(i);
  };
  to_full(r.ipextr);
  to_full(r.iuextr);
  to_full(r.ivextr);
  to_full(r.ipmax);

  if (iprint == 0) return;
  if (!(std::fabs(r.pextr) <= 1.0e5f && std::fabs(r.uextr) <= 1000.0f &&
        std::fabs(r.vextr) <= 1000.0f))
    return;
  const std::string line = "   WSE(" + fmt_I(r.ipextr, 6) + ")=" + fmt_F(level_of(r.pextr), 9, 4) +
                           ", U(" + fmt_I(r.iuextr, 6) + ")=" + fmt_F(r.uextr, 8, 4) + ", V(" +
                           fmt_I(r.ivextr, 6) + ")=" + fmt_F(r.vextr, 8, 4);
  con_line(line);
  diag_append({line});
}

}  // namespace zor
