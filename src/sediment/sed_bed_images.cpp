// The bed's state and its single-precision images. The state is kept in double (in sed_def:
// the bed change since the start, now and at the previous level, over the bed at the start zb0;
// the mixing layer's thickness and fractions, the layers' thicknesses and the fractions of the
// layers under the mixing layer, each now and at the previous level); the single-precision
// arrays zb (the grid's bed elevation), zb1, db, db1, pbk and pbk1 are images of it, made here
// and nowhere else:
//
//   zb(i)      = zb0(i) + bed_change_since_start(i)
//   zb1(i)     = zb0(i) + bed_change_since_start_prev(i)
//   db(i,1)    = mixing_thickness(i)         db1(i,1)  = mixing_thickness_prev(i)
//   db(i,l)    = layer_thickness(i,l), l > 1 db1(i,l)  = layer_thickness_prev(i,l), l > 1
//   pbk(i,k,1) = mixing_fraction(i,k)        pbk1(i,k) = mixing_fraction_prev(i,k)
//   pbk(i,k,l) = layer_fraction(i,k,l), l > 1
//
// each rounded once to single precision (the bed elevation's sum formed in double). A value
// that came from single precision (a dataset, a formula in single precision) comes back
// unchanged: widening a float to double and rounding it back is exact, and so is a bed
// elevation z given as the change z - zb0 over zb0, where z and zb0 lie within a factor 2^28
// of each other (their difference then needs at most 53 bits, and zb0 + (z - zb0) is z).
//
// Each image of the whole bed is one parallel loop over the cells in which a cell writes only
// its own entries; a loop that changes the state cell by cell makes its cells' images itself
// (sed_bed_level_image, sed_mixing_image).
#include <algorithm>

#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"

namespace zor {

namespace {

// db(i, :) and pbk(i, :, :) of cell i.
void current_image(int i) {
  auto& s = sed_def;
  sed_mixing_image(i);
  const int ns = s.pbk.size(2), nl = s.pbk.size(3);
  for (int k = 1; k <= ns; ++k)
    for (int l = 2; l <= nl; ++l) s.pbk(i, k, l) = static_cast<float>(s.layer_fraction(i, k, l));
  if (s.db.size(1) < i) return;
  s.db(i, 1) = static_cast<float>(s.mixing_thickness(i));
  for (int l = 2; l <= s.db.size(2); ++l) s.db(i, l) = static_cast<float>(s.layer_thickness(i, l));
}

// db1(i, :) and pbk1(i, :) of cell i.
void previous_image(int i) {
  auto& s = sed_def;
  for (int k = 1; k <= s.pbk1.size(2); ++k)
    s.pbk1(i, k) = static_cast<float>(s.mixing_fraction_prev(i, k));
  if (s.db1.size(1) < i) return;
  s.db1(i, 1) = static_cast<float>(s.mixing_thickness_prev(i));
  for (int l = 2; l <= s.db1.size(2); ++l)
    s.db1(i, l) = static_cast<float>(s.layer_thickness_prev(i, l));
}

// zb1(i) of cell i.
void previous_level_image(int i) {
  auto& s = sed_def;
  s.zb1(i) = static_cast<float>(s.zb0(i) + s.bed_change_since_start_prev(i));
}

// The cells whose bed elevation is imaged: those the bed, the bed at the start and both levels
// of the change cover.
int bed_level_cells() {
  const auto& s = sed_def;
  return std::min({grid_def.zb.size(), s.zb1.size(), s.zb0.size(), s.bed_change_since_start.size(),
                   s.bed_change_since_start_prev.size()});
}

}  // namespace

void sed_bed_level_image(int i) {
  const auto& s = sed_def;
  grid_def.zb(i) = static_cast<float>(s.zb0(i) + s.bed_change_since_start(i));
}

void sed_mixing_image(int i) {
  auto& s = sed_def;
  for (int k = 1; k <= s.pbk.size(2); ++k)
    s.pbk(i, k, 1) = static_cast<float>(s.mixing_fraction(i, k));
}

void sed_bed_images(BedImages which) {
  const bool current = which != BedImages::previous;
  const bool previous = which != BedImages::current;
  const int nb = bed_level_cells();
  const int nl = sed_def.pbk.size(1);
  const int n = std::max(nb, nl);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (i <= nb) {
      if (current) sed_bed_level_image(i);
      if (previous) previous_level_image(i);
    }
    if (i <= nl) {
      if (current) current_image(i);
      if (previous) previous_image(i);
    }
  }
}

void sed_bed_from_elevations(const Array1<float>& now, const Array1<float>& prev) {
  auto& s = sed_def;
  const int n = grid_def.zb.size();
  auto& change = s.bed_change_since_start;
  auto& change1 = s.bed_change_since_start_prev;
  change.resize(n, 0.0);
  change1.resize(n, 0.0);
  const int nk = std::min({n, s.zb0.size(), now.size()});
  for (int i = 1; i <= nk; ++i) {
    change(i) = static_cast<double>(now(i)) - s.zb0(i);
    change1(i) = i <= prev.size() ? static_cast<double>(prev(i)) - s.zb0(i) : change(i);
  }
  const int nb = bed_level_cells();
  for (int i = 1; i <= nb; ++i) {
    sed_bed_level_image(i);
    previous_level_image(i);
  }
}

void sed_layers_alloc(int ncells, int nsed, int nlay) {
  auto& s = sed_def;
  s.mixing_fraction.resize(ncells, nsed, 0.0);
  s.layer_fraction.resize_bounds(1, ncells, 1, nsed, 2, nlay, 0.0);
  s.layer_thickness.resize(ncells, nlay, 0.0);
}

void sed_layers_start() {
  auto& s = sed_def;
  const auto& f = s.mixing_fraction;
  const int n = f.size(1), ns = f.size(2);
  const int nl = std::max(s.layer_fraction.ubound(3), 1);
  const auto& t = s.layer_thickness;
  const int nt = t.size(1), ntl = t.size(2);
  // A start has one time level, and the layers are balanced with the mixing layer as given.
  s.mixing_fraction_prev = f;
  s.layer_thickness_prev = t;
  s.mixing_thickness.resize(nt);
  for (int i = 1; i <= nt; ++i) s.mixing_thickness(i) = t(i, 1);
  s.mixing_thickness_prev = s.mixing_thickness;
  // The images take the state's shapes.
  if (s.pbk.size(1) != n || s.pbk.size(2) != ns || s.pbk.size(3) != nl) s.pbk.resize(n, ns, nl);
  if (s.pbk1.size(1) != n || s.pbk1.size(2) != ns) s.pbk1.resize(n, ns);
  for (auto* d : {&s.db, &s.db1})
    if (d->size(1) != nt || d->size(2) != ntl) d->resize(nt, ntl);
  sed_bed_images(BedImages::all);
}

void sed_layers_from_images(const Array2<float>& db, const Array3<float>& pbk) {
  auto& s = sed_def;
  const int n = std::min(s.mixing_fraction.size(1), pbk.size(1));
  const int ns = std::min(s.mixing_fraction.size(2), pbk.size(2));
  const int nl = std::min(s.layer_fraction.ubound(3), pbk.size(3));
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ns; ++k) {
      s.mixing_fraction(i, k) = pbk(i, k, 1);
      for (int l = 2; l <= nl; ++l) s.layer_fraction(i, k, l) = pbk(i, k, l);
    }
  const int nt = std::min({s.layer_thickness.size(1), s.mixing_thickness.size(), db.size(1)});
  const int ntl = std::min(s.layer_thickness.size(2), db.size(2));
  for (int i = 1; i <= nt; ++i) {
    for (int l = 1; l <= ntl; ++l) s.layer_thickness(i, l) = db(i, l);
    if (ntl >= 1) s.mixing_thickness(i) = db(i, 1);
  }
}

void sed_layer_fractions_get(Array3<double>& all) {
  const auto& s = sed_def;
  const int n = s.mixing_fraction.size(1), ns = s.mixing_fraction.size(2);
  const int nl = std::max(s.layer_fraction.ubound(3), 1);
  all.resize(n, ns, nl);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ns; ++k)
      for (int l = 1; l <= nl; ++l) all(i, k, l) = sed_layer_fraction(i, k, l);
}

void sed_layer_fractions_set(const Array3<double>& all) {
  const auto& s = sed_def;
  const int n = std::min(s.mixing_fraction.size(1), all.size(1));
  const int ns = std::min(s.mixing_fraction.size(2), all.size(2));
  const int nl = std::min(std::max(s.layer_fraction.ubound(3), 1), all.size(3));
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= ns; ++k)
      for (int l = 1; l <= nl; ++l) sed_layer_fraction(i, k, l) = all(i, k, l);
}

}  // namespace zor
