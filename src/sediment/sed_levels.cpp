// Time levels of the sediment state: the shift at the end of an accepted flow step and the
// restore of the previous level when a diverging step is repeated; both do nothing without
// sediment transport.
//
// Shift, per cell i and class k (three-level scheme: the level two steps back is filled before
// the previous level is overwritten):
//   Ctk2 = Ctk1, Ctk1 = Ctk                 concentration
//   btk2 = btk1, btk1 = btk                 total-load correction (itlcorr > 0)
//   bed_change_since_start_prev = bed_change_since_start
// and on a graded bed the layers' state:
//   mixing_fraction_prev = mixing_fraction, mixing_thickness_prev = mixing_thickness
//   layer_thickness_prev = layer_thickness
// then the images of the bed's previous level (zb1, and db1, pbk1 of a graded bed).
// Restore: the current arrays take the previous level, then the images of the current level
// (zb, and db, pbk of a graded bed); the level two back is left as it is.
#include <algorithm>

#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"

namespace zor {

void sed_bed_change_from_bed() { sed_bed_from_elevations(grid_def.zb, sed_def.zb1); }

void SED_LEVEL_SHIFT() {
  auto& s = sed_def;
  if (!s.sedtrans) return;
  const bool three = run_def.wtsch > 1.0e-4f;
  const int n = grid_def.ncellstot;
  const int nsed = s.nsed;
  const int nlay = s.nlay;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    s.bed_change_since_start_prev(i) = s.bed_change_since_start(i);
    for (int ks = 1; ks <= nsed; ++ks) {
      if (three) s.Ctk2(i, ks) = s.Ctk1(i, ks);
      s.Ctk1(i, ks) = s.Ctk(i, ks);
      if (s.itlcorr > 0) {
        if (three) s.btk2(i, ks) = s.btk1(i, ks);
        s.btk1(i, ks) = s.btk(i, ks);
      }
    }
    if (!s.singlesize) {
      for (int ks = 1; ks <= nsed; ++ks) s.mixing_fraction_prev(i, ks) = s.mixing_fraction(i, ks);
      for (int j = 1; j <= nlay; ++j) s.layer_thickness_prev(i, j) = s.layer_thickness(i, j);
      s.mixing_thickness_prev(i) = s.mixing_thickness(i);
    }
  }
  sed_bed_images(BedImages::previous);
}

void SED_RESTORE_LEVEL() {
  auto& s = sed_def;
  if (!s.sedtrans) return;
  const int n = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    s.bed_change_since_start(i) = s.bed_change_since_start_prev(i);
    for (int ks = 1; ks <= s.nsed; ++ks) {
      s.Ctk(i, ks) = s.Ctk1(i, ks);
      if (s.itlcorr > 0) s.btk(i, ks) = s.btk1(i, ks);
    }
    if (!s.singlesize) {
      for (int ks = 1; ks <= s.nsed; ++ks) s.mixing_fraction(i, ks) = s.mixing_fraction_prev(i, ks);
      for (int j = 1; j <= s.nlay; ++j) s.layer_thickness(i, j) = s.layer_thickness_prev(i, j);
      s.mixing_thickness(i) = s.mixing_thickness_prev(i);
    }
  }
  sed_bed_images(BedImages::current);
}

}  // namespace zor
