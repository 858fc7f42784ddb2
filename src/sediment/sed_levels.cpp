// Time levels of the sediment state: the shift at the end of an accepted flow step and the
// restore of the previous level when a diverging step is repeated. The flow's level routines
// (FLOW_LEVEL_SHIFT, FLOW_RECALCULATE) call them beside their own arrays; both do nothing
// without sediment transport.
//
// Shift, per cell i and class k (three-level scheme: the level two steps back is filled before
// the previous level is overwritten):
//   Ctk2 = Ctk1, Ctk1 = Ctk                 concentration
//   btk2 = btk1, btk1 = btk                 total-load correction (itlcorr > 0)
//   zb1 = zb, dzbcum1 = dzbcum              bed elevation, bed change since the start
//   pbk1 = pbk(layer 1), pbkd1 = pbkd(layer 1)  mixing-layer fractions (graded bed)
//   db1 = db, dbd1 = dbd                    layer thicknesses (graded bed)
// Restore: the current arrays take the previous level (Ctk, btk, zb, dzbcum, pbk and pbkd of
// layer 1, db, dbd); the level two back is left as it is.
#include <algorithm>

#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

void sed_bed_change_from_bed() {
  auto& s = sed_def;
  const auto& zb = grid_def.zb;
  const int n = zb.size();
  s.dzbcum.resize(n, 0.0);
  s.dzbcum1.resize(n, 0.0);
  for (int i = 1; i <= std::min(n, s.zb0.size()); ++i) {
    s.dzbcum(i) = static_cast<double>(zb(i)) - s.zb0(i);
    s.dzbcum1(i) = i <= s.zb1.size() ? static_cast<double>(s.zb1(i)) - s.zb0(i) : s.dzbcum(i);
  }
}

void SED_LEVEL_SHIFT() {
  auto& s = sed_def;
  if (!s.sedtrans) return;
  const bool three = run_def.wtsch > 1.0e-4f;
  const int n = grid_def.ncellstot;
  const int nsed = s.nsed;
  const int nlay = s.nlay;
  const auto& zb = grid_def.zb;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    s.zb1(i) = zb(i);
    s.dzbcum1(i) = s.dzbcum(i);
    for (int ks = 1; ks <= nsed; ++ks) {
      if (three) s.Ctk2(i, ks) = s.Ctk1(i, ks);
      s.Ctk1(i, ks) = s.Ctk(i, ks);
      if (s.itlcorr > 0) {
        if (three) s.btk2(i, ks) = s.btk1(i, ks);
        s.btk1(i, ks) = s.btk(i, ks);
      }
    }
    if (!s.singlesize) {
      for (int ks = 1; ks <= nsed; ++ks) {
        s.pbk1(i, ks) = s.pbk(i, ks, 1);
        s.pbkd1(i, ks) = s.pbkd(i, ks, 1);
      }
      for (int j = 1; j <= nlay; ++j) {
        s.db1(i, j) = s.db(i, j);
        s.dbd1(i, j) = s.dbd(i, j);
      }
    }
  }
}

void SED_RESTORE_LEVEL() {
  auto& s = sed_def;
  if (!s.sedtrans) return;
  const int n = grid_def.ncellstot;
  auto& zb = grid_def.zb;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    zb(i) = s.zb1(i);
    s.dzbcum(i) = s.dzbcum1(i);
    for (int ks = 1; ks <= s.nsed; ++ks) {
      s.Ctk(i, ks) = s.Ctk1(i, ks);
      if (s.itlcorr > 0) s.btk(i, ks) = s.btk1(i, ks);
    }
    if (!s.singlesize) {
      for (int ks = 1; ks <= s.nsed; ++ks) {
        s.pbk(i, ks, 1) = s.pbk1(i, ks);
        s.pbkd(i, ks, 1) = s.pbkd1(i, ks);
      }
      for (int j = 1; j <= s.nlay; ++j) {
        s.db(i, j) = s.db1(i, j);
        s.dbd(i, j) = s.dbd1(i, j);
      }
    }
  }
}

}  // namespace zor
