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

// Signed value and cell of the largest magnitude found so far. A non-finite value outranks
// every finite one; equal magnitudes keep the lower cell number, so the result does not depend
// on how the cells are shared among threads.
struct Extreme {
  float value = 0.0f;
  float key = 0.0f;
  int cell = 1;
  bool found = false;

  static float key_of(float x) {
    return std::isfinite(x) ? std::fabs(x) : std::numeric_limits<float>::infinity();
  }
  void offer(float x, int i) {
    const float k = key_of(x);
    if (k > key) {
      value = x;
      key = k;
      cell = i;
      found = true;
    }
  }
  void merge(const Extreme& o) {
    if (!o.found) return;
    if (!found || o.key > key || (o.key == key && o.cell < cell)) *this = o;
  }
};

// Highest value found so far and its cell; equal values keep the lower cell number. A NaN is
// never the highest (the extremes above find it).
struct Highest {
  float value = -std::numeric_limits<float>::infinity();
  int cell = 1;
  bool found = false;

  void offer(float x, int i) {
    if (x > value) {
      value = x;
      cell = i;
      found = true;
    }
  }
  void merge(const Highest& o) {
    if (!o.found) return;
    if (!found || o.value > value || (o.value == value && o.cell < cell)) *this = o;
  }
};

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
