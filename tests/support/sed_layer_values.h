// Tests that describe the bed layers in the single-precision arrays of the layers (db, db1, pbk
// and pbk1, the values a table or a file gives) take the layers' state from them here, as a
// start-file reader does: each value widened to double, the mixing layer's thickness and
// fractions from layer 1's, the previous level from db1 and pbk1 (the current level where they
// are not sized). The routines then work on the state; sed_bed_images makes the arrays the
// images of it again.
#pragma once

#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"

namespace zor::test {

inline void sed_layers_from_test_values() {
  auto& s = sed_def;
  const int n = s.pbk.size(1), ns = s.pbk.size(2), nl = s.pbk.size(3);
  const int nt = s.db.size(1), ntl = s.db.size(2);
  sed_layers_alloc(n, ns, nl);
  s.layer_thickness.resize(nt, ntl);
  s.mixing_thickness.resize(nt);
  sed_layers_from_images(s.db, s.pbk);
  s.mixing_fraction_prev.resize(n, ns);
  const bool fractions1 = s.pbk1.size(1) == n && s.pbk1.size(2) == ns;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ns; ++k)
      s.mixing_fraction_prev(i, k) = fractions1 ? s.pbk1(i, k) : s.pbk(i, k, 1);
  const bool thick1 = s.db1.size(1) == nt && s.db1.size(2) == ntl;
  s.layer_thickness_prev.resize(nt, ntl);
  s.mixing_thickness_prev.resize(nt);
  for (int i = 1; i <= nt; ++i) {
    for (int l = 1; l <= ntl; ++l) s.layer_thickness_prev(i, l) = thick1 ? s.db1(i, l) : s.db(i, l);
    if (ntl >= 1) s.mixing_thickness_prev(i) = s.layer_thickness_prev(i, 1);
  }
  if (!fractions1) s.pbk1.resize(n, ns);
  if (!thick1) s.db1.resize(nt, ntl);
  sed_bed_images(BedImages::all);
}

}  // namespace zor::test
