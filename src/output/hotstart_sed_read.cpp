// Hot start of the bed and sediment state: the bed elevation, the bed layers and their
// composition, and the concentrations of the size classes, each with its fall-back when the
// file lacks it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/diag.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hotstart_read.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"

namespace zor {

using hot_msg::ff;
using hot_msg::path_line;

namespace {

// One column of a per-cell table, copied out to be read into and copied back.
template <class CellByColumn>
Array1<float> column(const CellByColumn& a, int j) {
  Array1<float> c(a.size(1));
  for (int i = 1; i <= a.size(1); ++i) c(i) = static_cast<float>(a(i, j));
  return c;
}
template <class CellByColumn>
void put_column(const Array1<float>& c, CellByColumn& a, int j) {
  for (int i = 1; i <= a.size(1); ++i) a(i, j) = c(i);
}
Array1<float> column(const Array3<double>& a, int j, int k) {
  Array1<float> c(a.size(1));
  for (int i = 1; i <= a.size(1); ++i) c(i) = static_cast<float>(a(i, j, k));
  return c;
}
void put_column(const Array1<float>& c, Array3<double>& a, int j, int k) {
  for (int i = 1; i <= a.size(1); ++i) a(i, j, k) = c(i);
}

// Reads scalar dataset `name` into column j of a per-cell table; the column keeps its values
// where the file supplies none.
template <class CellByColumn>
bool read_column(const std::string& name, CellByColumn& a, int j) {
  Array1<float> c = column(a, j);
  if (!hot_read_scalar(name, c)) return false;
  put_column(c, a, j);
  return true;
}
bool read_column(const std::string& name, Array3<double>& a, int j, int k) {
  Array1<float> c = column(a, j, k);
  if (!hot_read_scalar(name, c)) return false;
  put_column(c, a, j, k);
  return true;
}

// Bed elevation = minus the depth read, at both time levels: the bed's state (the bed change
// since the start) follows it, and the images zb, zb1 are made from the state (a restart group,
// when the file holds one, brings back the change as it was kept).
void read_bed() {
  if (hot_def.otherbed) {
    report({ff("  The file was written on another bed: keeping this run's bed")});
    return;
  }
  const auto& zb = grid_def.zb;
  const int n = zb.size();
  Array1<float> depth(n);
  for (int i = 1; i <= n; ++i) depth(i) = -zb(i);
  if (!hot_read_scalar("Depth", depth)) {
    report({ff("WARNING: Unable to find depths"), ff("   Using grid depths as depths")});
    return;
  }
  report({path_line("  Read initial water depths: ", hot_def.initpath + "Depth")});
  Array1<float> bed(n);
  for (int i = 1; i <= n; ++i) bed(i) = -depth(i);
  sed_bed_from_elevations(bed, bed);
}

void no_concentrations() {
  report({ff("WARNING: Unable to find initial sediment concentrations"),
          ff("   Setting initial sediment concentrations to equilibrium concentration")});
  hot_def.concequil = true;
}

// Layer thicknesses, layer by layer. A layer the file holds no thickness for keeps the one the
// sediment set-up gave it from the cards; one warning names those layers.
void read_thicknesses() {
  auto& s = sed_def;
  std::string kept;
  for (int k = 1; k <= s.nlay; ++k) {
    if (read_column("Thickness (" + std::to_string(k) + ")", s.layer_thickness, k)) continue;
    kept += (kept.empty() ? "" : ", ") + std::to_string(k);
  }
  if (kept.empty()) return;
  report({ff("WARNING: Unable to find initial bed layer thickness"),
          ff("   Keeping the thicknesses of the cards for bed layers " + kept)});
}

// Fractions of every class in every layer; false at the first one missing.
bool read_fractions() {
  auto& s = sed_def;
  for (int k = 1; k <= s.nlay; ++k)
    for (int j = 1; j <= s.nsed; ++j) {
      const std::string name = "Fraction_" + std::to_string(j) + " (" + std::to_string(k) + ")";
      if (k == 1 ? read_column(name, s.mixing_fraction, j)
                 : read_column(name, s.layer_fraction, j, k))
        continue;
      report({ff("WARNING: Unable to find initial bed layer fractions")});
      return false;
    }
  return true;
}

// Per-cell grain sizes read in millimetres; the cells the file does not supply keep their
// values, converted to millimetres so that one distribution never mixes units.
Array1<float> millimetres(const Array1<float>& metres) {
  Array1<float> mm(metres.size());
  for (int i = 1; i <= metres.size(); ++i) mm(i) = 1000.0f * metres(i);
  return mm;
}
void to_metres(const Array1<float>& mm, Array1<float>& metres) {
  for (int i = 1; i <= mm.size(); ++i) metres(i) = mm(i) / 1000.0f;
}

// The mixing layer's composition from the percentiles (frac, cells x classes) goes into every
// layer: without layer data the bed is taken as uniform with depth.
void set_all_layers(const Array2<float>& frac) {
  auto& s = sed_def;
  for (int i = 1; i <= s.mixing_fraction.size(1); ++i)
    for (int j = 1; j <= s.nsed; ++j)
      for (int k = 1; k <= s.nlay; ++k) sed_layer_fraction(i, j, k) = frac(i, j);
}

Array2<float> mixing_layer() {
  const auto& s = sed_def;
  Array2<float> frac(s.mixing_fraction.size(1), s.nsed);
  for (int i = 1; i <= s.mixing_fraction.size(1); ++i)
    for (int j = 1; j <= s.nsed; ++j) frac(i, j) = static_cast<float>(s.mixing_fraction(i, j));
  return frac;
}

// Bed composition from the percentile datasets D35, D50 and D90 (mm), or from D50 and the
// geometric standard deviation of the first bed-layer block. Every dataset that cannot be
// read is reported.
void composition_from_percentiles() {
  auto& s = sed_def;
  const Array1<float> lim_mm = millimetres(s.diamlim);
  Array1<float> d35(s.d50.size());
  Array1<float> d50 = millimetres(s.d50);
  Array1<float> d90 = millimetres(s.d90);
  Array2<float> frac = mixing_layer();
  if (hot_read_scalar("D35", d35)) {
    if (!hot_read_scalar("D90", d90)) report({ff("WARNING: Unable to find initial D90 dataset")});
    if (!hot_read_scalar("D50", d50)) report({ff("WARNING: Unable to find initial D50 dataset")});
    report({ff("  Read initial D35, D50 and D90 datasets "),
            ff("  -Calculating bed composition based on D35, D50, and D90 datasets")});
    BEDFRAC_D35D50D90(s.nsed, lim_mm, d35, d50, d90, frac);
    set_all_layers(frac);
    to_metres(d50, s.d50);
    to_metres(d90, s.d90);
    return;
  }
  report({ff("WARNING: Unable to find initial D35 dataset")});
  if (!hot_read_scalar("D50", d50)) {
    report({ff("WARNING: Unable to find initial D50 dataset")});
    return;
  }
  report({ff("  Read initial D50 dataset "),
          ff("  -Calculating bed composition based on D50 dataset and standard deviation")});
  const float sigma = s.bedlay.size() >= 1 ? s.bedlay(1).sigma : 0.0f;
  BEDFRAC_D50SIGMA(s.nsed, lim_mm, d50, sigma, frac);
  set_all_layers(frac);
  to_metres(d50, s.d50);
}

// Concentrations: the total split by the mixing layer's fractions, else class by class.
void read_concentrations() {
  auto& s = sed_def;
  if (read_column("Concentration", s.Ctk, 1)) {
    report({path_line("  Read sediment concentration: ", hot_def.initpath + "Concentration")});
    const int n = std::min(s.Ctk.size(1), s.Ctkstar.size(1));
    for (int i = 1; i <= n; ++i) {
      const float total = s.Ctk(i, 1);
      for (int j = 1; j <= s.nsed; ++j) s.Ctkstar(i, j) = total * s.pbk(i, j, 1);
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= s.nsed; ++j) s.Ctk(i, j) = s.Ctkstar(i, j);
    return;
  }
  for (int j = 1; j <= s.nsed; ++j) {
    if (read_column("Concentration_" + std::to_string(j), s.Ctk, j)) continue;
    no_concentrations();
    return;
  }
}

// The file holds one time level of the concentrations: it is the previous level too (and, with
// the three-level scheme, the level two back), so that the first step's storage term starts
// from the sediment the water holds, not from the clear water of the set-up.
void concentration_levels_from_start() {
  auto& s = sed_def;
  const int n = std::min(s.Ctk.size(1), s.Ctk1.size(1));
  for (int j = 1; j <= s.nsed; ++j)
    for (int i = 1; i <= n; ++i) s.Ctk1(i, j) = s.Ctk(i, j);
  set_concentration_two_back();
}

// Grain sizes and previous time levels in line with what was read.
void derived_values() {
  auto& s = sed_def;
  if (s.lndiamlim.size() != s.diamlim.size()) s.lndiamlim.resize(s.diamlim.size());
  for (int k = 1; k <= s.diamlim.size(); ++k)
    s.lndiamlim(k) = s.diamlim(k) > 0.0f ? std::log(s.diamlim(k)) : 0.0f;
  SEDPERCENTILE(50, s.d50);
  SEDPERCENTILE(90, s.d90);
  concentration_levels_from_start();
}

}  // namespace

// With the three-level scheme the concentrations two levels back are those one level back: the
// file holds one time level.
void set_concentration_two_back() {
  auto& s = sed_def;
  const int n = std::min(s.Ctk1.size(1), s.Ctk2.size(1));
  for (int j = 1; j <= s.nsed && j <= s.Ctk2.size(2); ++j)
    for (int i = 1; i <= n; ++i) s.Ctk2(i, j) = s.Ctk1(i, j);
}

void hotstart_read_sediment() {
  auto& s = sed_def;
  read_bed();
  if (s.nsed == 1) {
    if (read_column("Concentration", s.Ctk, 1)) {
      report({path_line("  Read sediment concentrations: ", hot_def.initpath + "Concentration")});
      concentration_levels_from_start();
    } else {
      no_concentrations();
    }
    return;
  }
  read_thicknesses();
  if (!read_fractions()) composition_from_percentiles();
  sed_layers_start();
  read_concentrations();
  derived_values();
}

}  // namespace zor
