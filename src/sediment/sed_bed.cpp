// Bed set-up of the sediment initialisation: the number of classes and layers, the class
// diameters, the layers' state (the fraction of every class in every layer and the layer
// thicknesses, with their images pbk and db: sed_layers_start), d50
// and d90 of the mixing layer, and the percentile diameters the output writes (pctout).
//
// Layer compositions (icomp of a bed layer):
//   0 none      the layer takes the composition of the layer above it (layer 1 must have one)
//   1 D50_SIGMA, 2 D16_D50_D84, 3 D35_D50_D90
//               a log-normal distribution per cell from percentile datasets (mm)
//   4 SIZE_CLASS_FRACTIONS   one list of class fractions for every cell
//   5 FRACTIONS_DATASET      one dataset per class and layer
//   6 PERCENTILES            the cumulative curve through the given percentile diameters
// A layer with no code takes one from the percentile datasets it names.
//
// Diameters and class limits are in mm while the compositions are computed, in m afterwards.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "sediment/sed_words.h"
#include "sediment/sedform_lib.h"
#include "util/num_lib.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {
namespace {

// Fractions of the mixing layer below this become it: the hiding and exposure factors divide
// by them.
constexpr float kMinMixingFraction = 1.0e-20f;
// A class the percentile curve of a cell does not reach keeps this share before normalising.
constexpr float kMinPercentileFraction = 1.0e-10f;

constexpr const char* kPromptNoPoint = "  Press any key to continue";
constexpr const char* kPrompt = "  Press any key to continue.";

// Position (1..11) of percentile p in the list of percentile datasets of a layer.
int entry(int p) { return sed_def.ipercentile(p); }
PercentileEntry& pct(int j, int p) {
  return sed_def.bedlay(j).pct[static_cast<std::size_t>(entry(p) - 1)];
}
void output_percentiles(std::initializer_list<int> ps) {
  for (int p : ps) sed_def.pctout[static_cast<std::size_t>(entry(p) - 1)] = true;
}

// The full-grid cell number of active cell i (what the user's grid shows).
int full_cell(int i) {
  const auto& id = grid_def.idfull;
  return id.size() > 0 && i >= id.lbound() && i <= id.ubound() ? id(i) : i;
}

[[noreturn]] void composition_mode_stop(int j) {
  fatal_stop(
      {"ERROR: Could not determine bed layer composition mode for layer:", fmt::format("  {}", j)},
      ToDiag::no, kPromptNoPoint);
}

// Every diameter of a percentile dataset must be positive in every active cell: a null value
// (-999) or a zero would give no distribution, or one that is not a number. Nor may it lie
// below the finest clay or above the largest grain diameter (10 m), beyond which the
// grain-size formulas overflow.
void check_diameters(int j, int p, const PercentileEntry& e, const Array1<float>& d) {
  for (int i = 1; i <= grid_def.ncells; ++i) {
    if (sed_diameter_ok(d(i))) continue;
    const char* what = d(i) > kMaxGrainDiameterMm ? "above 10000 mm"
                       : d(i) > 0.0f              ? "below 0.0001 mm"
                                                  : "not positive";
    fatal_stop(
        {fmt::format("ERROR: Grain diameter {} in percentile dataset", what),
         "       File: " + trimmed(e.file), "       Path: " + trimmed(e.path),
         fmt::format("       Bed layer {}, cell {}: D{} = {} mm", j, full_cell(i), p, d(i))});
  }
}

// The upper percentile diameter must exceed the lower one in every active cell: a grain-size
// curve rises with the diameter, and a spread of zero or below gives no distribution.
void check_spread(int j, int plo, const Array1<float>& lo, int phi, const Array1<float>& hi) {
  for (int i = 1; i <= grid_def.ncells; ++i) {
    if (hi(i) > lo(i)) continue;
    const auto& elo = pct(j, plo);
    const auto& ehi = pct(j, phi);
    fatal_stop({fmt::format("ERROR: D{} must be larger than D{} in bed layer {}", phi, plo, j),
                fmt::format("       Cell {}: D{} = {} mm, D{} = {} mm", full_cell(i), plo, lo(i),
                            phi, hi(i)),
                "       File: " + trimmed(elo.file), "       Path: " + trimmed(elo.path),
                "       File: " + trimmed(ehi.file), "       Path: " + trimmed(ehi.path)});
  }
}

// Reads the dataset of percentile p of layer j (mm) onto the active cells and checks it.
void read_diameters(int j, int p, Array1<float>& d) {
  auto& e = pct(j, p);
  d.resize(grid_def.ncellstot, 0.0f);
  int status = 0;
  sed_read_scal(e.file, e.path, d, status);
  if (status < 0) {
    e.given = false;
    PCT_DATASET_MISSING_STOP(e.file, e.path);
  }
  check_diameters(j, p, e, d);
}

// The percentile diameters of one layer, each dataset read once: layer 1's may be needed for
// the class limits before the layer loop.
class LayerDiameters {
 public:
  const Array1<float>& get(int j, int p) {
    if (layer_ != j) {
      for (auto& a : d_) a.clear();
      layer_ = j;
    }
    auto& a = d_[static_cast<std::size_t>(entry(p) - 1)];
    if (a.size() == 0 && !pct(j, p).given)
      fatal_stop({fmt::format("ERROR: No D{} dataset given for bed layer {}", p, j),
                  fmt::format("  Its bed composition input (code {}) needs one",
                              sed_def.bedlay(j).icomp)});
    if (a.size() == 0) read_diameters(j, p, a);
    return a;
  }

 private:
  int layer_ = 0;
  std::array<Array1<float>, 11> d_;
};

// A layer with no composition code takes one from the percentile datasets it names.
void infer_composition(int j) {
  auto& s = sed_def;
  auto& L = s.bedlay(j);
  if (L.icomp != 0) return;
  int n = 0;
  for (const auto& e : L.pct) n += e.given ? 1 : 0;
  s.npctgiven = n;
  const auto given = [j](int p) { return pct(j, p).given; };
  if (n == 0) {
    if (L.frac.size() > 0) L.icomp = 4;
  } else if (n == 1) {
    if (!given(50) || !(L.sigma >= 1.0f)) composition_mode_stop(j);
    L.icomp = 1;
  } else if (n == 2) {
    fatal_stop({"ERROR: Invalid number of input percentile diameter datasets",
                fmt::format("  for bed layer {}", j)},
               ToDiag::no, kPromptNoPoint);
  } else if (n == 3) {
    // The log-normal inputs need the median: D16, D35, D90 make a curve.
    if (given(50) && given(16) && given(84)) {
      L.icomp = 2;
    } else if (given(50) && given(35) && given(90)) {
      L.icomp = 3;
    } else {
      L.icomp = 6;
    }
  } else {
    L.icomp = 6;
  }
}

// A geometric standard deviation of 1 or less (or unset) gives no spread.
void check_sigma(int j) {
  if (!(sed_def.bedlay(j).sigma > 1.0f)) composition_mode_stop(j);
}

// Active cells 1..ncells of the fractions of one layer into layer j of the layers' state.
void store_layer(const Array2<float>& pb, int j) {
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int k = 1; k <= sed_def.nsed; ++k) sed_layer_fraction(i, k, j) = pb(i, k);
}

// Code 4: the layer's fraction list, normalised in place, in every cell (ghosts included).
void layer_class_fractions(int j) {
  auto& s = sed_def;
  auto& frac = s.bedlay(j).frac;
  double sum = 0.0;
  for (int k = 1; k <= frac.size(); ++k) sum += frac(k);
  if (frac.size() != s.nsed || !(sum > 0.0))
    fatal_stop({fmt::format("ERROR: Size class fractions of bed layer {} do not fit the {} size "
                            "classes",
                            j, s.nsed),
                fmt::format("  {} fractions given, summing to {}", frac.size(), sum)});
  for (int k = 1; k <= s.nsed; ++k) frac(k) = static_cast<float>(frac(k) / sum);
  for (int i = 1; i <= s.mixing_fraction.size(1); ++i)
    for (int k = 1; k <= s.nsed; ++k) sed_layer_fraction(i, k, j) = frac(k);
}

// The composition of layer j by its code (steps of the layer loop).
void layer_composition(int j, LayerDiameters& dd, Array2<float>& pb) {
  auto& s = sed_def;
  const auto& L = s.bedlay(j);
  switch (L.icomp) {
    case 0:
      if (j == 1)
        fatal_stop({"ERROR: Bed composition for first layer must be specified"}, ToDiag::no,
                   kPromptNoPoint);
      break;
    case 1: {
      output_percentiles({35, 50, 90});
      check_sigma(j);
      BEDFRAC_D50SIGMA(s.nsed, s.diamlim, dd.get(j, 50), L.sigma, pb);
      store_layer(pb, j);
      break;
    }
    case 2:
    case 3: {
      // The spread from D84 / D16, or from D90 / D35.
      const int lo = L.icomp == 2 ? 16 : 35;
      const int hi = L.icomp == 2 ? 84 : 90;
      output_percentiles({lo, 50, hi});
      const auto& dlo = dd.get(j, lo);
      const auto& d50 = dd.get(j, 50);
      const auto& dhi = dd.get(j, hi);
      check_spread(j, lo, dlo, hi, dhi);
      check_spread(j, lo, dlo, 50, d50);
      check_spread(j, 50, d50, hi, dhi);
      if (L.icomp == 2)
        BEDFRAC_D16D50D84(s.nsed, s.diamlim, dlo, d50, dhi, pb);
      else
        BEDFRAC_D35D50D90(s.nsed, s.diamlim, dlo, d50, dhi, pb);
      store_layer(pb, j);
      break;
    }
    case 4:
      output_percentiles({35, 50, 90});
      layer_class_fractions(j);
      break;
    case 5:  // read for all layers before the loop
      output_percentiles({35, 50, 90});
      break;
    case 6:
      SED_PERCENTILE_FRACTIONS(j);
      for (std::size_t m = 0; m < L.pct.size(); ++m)
        if (L.pct[m].given) s.pctout[m] = true;
      break;
    default:
      break;
  }
}

// No class has a diameter and layer 1 (composition `code`, 0 none) gives no log-normal
// distribution to spread the classes over: the message names the card that set the number of
// classes, the layer's composition and the cards that would give either.
[[noreturn]] void no_class_diameters_stop(int code) {
  const auto& s = sed_def;
  std::vector<std::string> lines = {"ERROR: Cannot determine sediment size class diameters"};
  if (s.nsedplace.empty()) {
    lines.push_back(
        fmt::format("  No card gives the {} size classes a diameter (a graded bed "
                    "whose number of classes no card sets has {})",
                    s.nsed, s.nsed));
  } else {
    lines.push_back(
        fmt::format("  No card gives the {} size classes a diameter, their number set on", s.nsed));
    lines.push_back(s.nsedplace);
  }
  const std::string_view comp = sed_word(kComposition, code, 1);
  lines.push_back(fmt::format(
      "  and bed layer 1 ({}) gives no grain-size distribution to spread them over",
      comp.empty() ? std::string("no composition") : "composition " + std::string(comp)));
  lines.push_back(
      fmt::format("  Give the diameters in {} with {}, or layer 1 the composition "
                  "D50_SIGMA, D16_D50_D84 or D35_D50_D90",
                  run_def.flowfile, kDiameterCards));
  fatal_stop(lines, ToDiag::no, " Press any key to continue.");
}

// No size class gives a diameter: the classes span the grain-size distribution of layer 1.
// Its geometric standard deviation sigma_g is the layer's own (D50_SIGMA), or from the means
// over the active cells: sqrt(d84 / d16) (D16_D50_D84) or (d90 / d35)^0.61 (D35_D50_D90).
void classes_from_distribution(LayerDiameters& dd) {
  auto& s = sed_def;
  if (s.bedlay(1).specified) infer_composition(1);
  const int code = s.bedlay(1).specified ? s.bedlay(1).icomp : 0;
  const auto mean = [](const Array1<float>& d) {
    return ARRAY_MEAN(std::span<const float>(d.data(), static_cast<std::size_t>(grid_def.ncells)));
  };
  double sigma_g = 0.0;
  if (code == 1) {
    check_sigma(1);
    sigma_g = s.bedlay(1).sigma;
  } else if (code == 2) {
    const auto& d16 = dd.get(1, 16);
    const auto& d84 = dd.get(1, 84);
    check_spread(1, 16, d16, 84, d84);
    check_spread(1, 16, d16, 50, dd.get(1, 50));
    check_spread(1, 50, dd.get(1, 50), 84, d84);
    sigma_g = std::sqrt(mean(d84) / mean(d16));
  } else if (code == 3) {
    const auto& d35 = dd.get(1, 35);
    const auto& d90 = dd.get(1, 90);
    check_spread(1, 35, d35, 90, d90);
    check_spread(1, 35, d35, 50, dd.get(1, 50));
    check_spread(1, 50, dd.get(1, 50), 90, d90);
    sigma_g = std::pow(mean(d90) / mean(d35), 0.61);
  } else {
    no_class_diameters_stop(code);
  }
  SIZECLASS_LIMITS_LOGNORMAL(s.nsed, dd.get(1, 50), static_cast<float>(sigma_g), s.diamlim);
  SIZECLASS_DIAM(s.nsed, s.diamlim, s.diam);
}

bool classes_have_diameters() {
  const auto& c = sed_def.sedclass;
  for (int k = 1; k <= c.size(); ++k)
    if (c(k).idiam != 0) return true;
  return false;
}

// Mixing-layer fractions below 1e-20 are raised to it and the cell's fractions renormalised
// (in single precision, as the layers' inputs are).
void floor_mixing_layer() {
  auto& s = sed_def;
  auto& fraction = s.mixing_fraction;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    bool raised = false;
    double sum = 0.0;
    for (int k = 1; k <= s.nsed; ++k) {
      if (!(fraction(i, k) >= kMinMixingFraction)) {
        fraction(i, k) = kMinMixingFraction;
        raised = true;
      }
      sum += fraction(i, k);
    }
    if (raised)
      for (int k = 1; k <= s.nsed; ++k) fraction(i, k) = static_cast<float>(fraction(i, k) / sum);
  }
}

// where: the lines naming the input; cell: the full-grid cell, 0 for a constant thickness.
[[noreturn]] void thickness_value_stop(int j, std::vector<std::string> where, int cell,
                                       float value) {
  std::vector<std::string> lines = {
      value > kMaxLayerThickness
          ? fmt::format("ERROR: Bed layer thickness above 10000 m: layer {}", j)
          : fmt::format("ERROR: Bed layer thickness must be positive: layer {}", j)};
  lines.insert(lines.end(), where.begin(), where.end());
  lines.push_back(cell > 0 ? fmt::format("       Cell {}: thickness {} m", cell, value)
                           : fmt::format("       Thickness {} m", value));
  fatal_stop(lines);
}

// Thickness of layer j by its code: 0 that of the nearest layer above with a code, else dbmax;
// 1 and 2 the layer's constant thickness; 3 a dataset.
void set_layer_thickness(int j) {
  auto& s = sed_def;
  auto& L = s.bedlay(j);
  auto& thick = s.layer_thickness;
  const int nt = thick.size(1);
  switch (L.ithick) {
    case 1:
    case 2:
      if (!sed_thickness_ok(L.thick))
        thickness_value_stop(j, {"       Constant thickness"}, 0, L.thick);
      for (int i = 1; i <= nt; ++i) thick(i, j) = L.thick;
      break;
    case 3: {
      Array1<float> values(nt, 0.0f);
      int status = 0;
      sed_read_scal(L.thickfile, L.thickpath, values, status);
      if (status < 0)
        fatal_stop({"ERROR: Problem reading bed layer thickness dataset",
                    "       File: " + trimmed(L.thickfile), "       Path: " + trimmed(L.thickpath)},
                   ToDiag::yes, kPrompt);
      for (int i = 1; i <= grid_def.ncells; ++i)
        if (!sed_thickness_ok(values(i)))
          thickness_value_stop(
              j, {"       File: " + trimmed(L.thickfile), "       Path: " + trimmed(L.thickpath)},
              full_cell(i), values(i));
      for (int i = 1; i <= nt; ++i) thick(i, j) = values(i);
      break;
    }
    default: {
      int k = j - 1;
      while (k >= 1 && s.bedlay(k).ithick == 0) --k;
      if (j > 1 && k >= 1) {
        for (int i = 1; i <= nt; ++i) thick(i, j) = thick(i, k);
        L.thickfrom = k;
      } else {
        for (int i = 1; i <= nt; ++i) thick(i, j) = s.dbmax;
        L.thick = s.dbmax;
      }
      break;
    }
  }
}

void multi_size_bed() {
  auto& s = sed_def;
  const int nt = grid_def.ncellstot;

  if (s.nsed < 2) {
    s.nsed = 5;
    s.nsedplace.clear();  // the number is the set-up's, not a card's
    SED_SIZECLASS_RESIZE();
  }
  if (s.nlay < 5) {
    s.nlay = 5;
    SED_BEDLAYER_RESIZE();
  }
  s.dbmax = std::max(s.dbmax, 2.0f * s.dbmin);
  s.dbmid = std::max(std::min(s.dbmid, s.dbmax), 2.5f * s.dbmin);
  // A constant mixing layer is no thinner than the smallest bed layer; the run says so where
  // it raises the thickness the card gave.
  if (s.constmixlay && s.dmixlay < s.dbmin) {
    warn({"",
          fmt::format(
              " WARNING: The constant mixing layer of {} m (MIXING_LAYER_CONSTANT_THICKNESS) "
              "is thinner than the smallest bed layer of {} m (BED_LAYER_MIN_THICKNESS)",
              s.dmixlay, s.dbmin),
          fmt::format("  The mixing layer is {} m; for a thinner mixing layer lower "
                      "BED_LAYER_MIN_THICKNESS as well",
                      s.dbmin)});
    s.dmixlay = s.dbmin;
  }

  // Class diameters and limits (mm); the class steps fill every entry.
  if (s.diam.size() != s.nsed) s.diam.resize(s.nsed);
  if (s.diamlim.size() != s.nsed + 1) s.diamlim.resize(s.nsed + 1);
  LayerDiameters dd;
  if (classes_have_diameters()) {
    SED_SIZECLASS_DIAMETERS();
  } else {
    classes_from_distribution(dd);
  }

  s.dzbk.resize(nt, s.nsed, 0.0f);
  sed_layers_alloc(nt, s.nsed, s.nlay);
  s.pbkwork.resize(nt, s.nsed, 0.0);

  // A fractions dataset gives layers 1 .. nlay - 1 at once; it is read first, so that a layer
  // with a composition of its own keeps it.
  bool fraction_dataset = false;
  for (int j = 1; j <= s.nlay; ++j)
    fraction_dataset |= s.bedlay(j).specified && s.bedlay(j).icomp == 5;
  if (fraction_dataset) BEDFRAC_FRACTIONS_DATASET();

  Array2<float> pb(nt, s.nsed, 0.0f);
  if (!s.bedlay(1).specified)
    fatal_stop({"ERROR: Bed composition for first layer must be specified"}, ToDiag::no,
               kPromptNoPoint);
  for (int j = 1; j <= s.nlay; ++j) {
    if (!s.bedlay(j).specified) continue;
    infer_composition(j);
    layer_composition(j, dd, pb);
  }
  floor_mixing_layer();

  // Layers without a composition take the one above.
  for (int j = 2; j <= s.nlay; ++j) {
    if (s.bedlay(j).icomp != 0 || s.bedlay(j - 1).icomp == 0) continue;
    for (int i = 1; i <= nt; ++i)
      for (int k = 1; k <= s.nsed; ++k)
        sed_layer_fraction(i, k, j) = sed_layer_fraction(i, k, j - 1);
    s.bedlay(j).icomp = s.bedlay(j - 1).icomp;
    s.bedlay(j).compfrom = s.bedlay(j - 1).compfrom > 0 ? s.bedlay(j - 1).compfrom : j - 1;
  }

  // Diameters to metres; the mixing layer's grain sizes.
  for (int k = 1; k <= s.nsed; ++k) s.diam(k) /= 1000.0f;
  for (int k = 1; k <= s.nsed + 1; ++k) s.diamlim(k) /= 1000.0f;
  s.lndiamlim.resize(s.nsed + 1);
  for (int k = 1; k <= s.nsed + 1; ++k) s.lndiamlim(k) = std::log(s.diamlim(k));

  for (int j = 1; j <= s.nlay; ++j) set_layer_thickness(j);
  sed_layers_start();
  SEDPERCENTILE(50, s.d50);
  SEDPERCENTILE(90, s.d90);
}

void single_size_bed() {
  auto& s = sed_def;
  const int nt = grid_def.ncellstot;
  s.mixing_fraction.resize(nt, 1, 1.0);
  sed_layers_start();
  const bool layer1 = s.bedlay.size() >= 1;
  const auto d50_file = [&]() { return layer1 ? trimmed(pct(1, 50).file) : std::string(); };
  if (s.nlay == 1 && !d50_file().empty()) s.vard50 = true;
  if (s.vard50) {
    if (d50_file().empty()) {
      warn({"", "WARNING: Missing D50 dataset for variable D50",
            " Using transport grain size as D50", ""},
           ToDiag::no);
      s.vard50 = false;
    } else {
      Array1<float> d50(nt, 0.0f);
      read_diameters(1, 50, d50);
      for (int i = 1; i <= grid_def.ncells; ++i) s.d50(i) = d50(i) / 1000.0f;
    }
  }
  SED_SINGLESIZE_DIAMETER();
  if (!s.vard50) s.d50.fill(s.diam(1));
  for (int i = 1; i <= nt; ++i) s.d90(i) = 2.5f * s.d50(i);
}

}  // namespace

void SED_BED_SETUP() {
  auto& s = sed_def;
  const int nt = grid_def.ncellstot;
  if (s.d50.size() != nt) s.d50.resize(nt, 0.0f);
  if (s.d90.size() != nt) s.d90.resize(nt, 0.0f);
  if (s.singlesize) {
    single_size_bed();
  } else {
    multi_size_bed();
  }
}

// The cumulative curve of a cell runs through the points (D_n, P_n) of the given percentile
// datasets, in increasing order. At a class limit b:
//   b <= D_1: 0 %;   D_n < b <= D_n+1: P_n + t (P_n+1 - P_n), t = (b - D_n) / (D_n+1 - D_n);
//   b > D_last: 100 %.
// Class k takes max((cum_k+1 - cum_k) / 100, 1e-10), normalised over the classes; a cell
// whose classes hold less than 80 % of its curve stops the run.
void SED_PERCENTILE_FRACTIONS(int j) {
  auto& s = sed_def;
  auto& L = s.bedlay(j);
  std::vector<int> given;  // entries read, in increasing order
  s.npctgiven = 0;
  for (int m = 1; m <= static_cast<int>(L.pct.size()); ++m) {
    auto& e = L.pct[static_cast<std::size_t>(m - 1)];
    if (!e.given) continue;
    read_diameters(j, SedDef::percentiles[static_cast<std::size_t>(m - 1)], e.dcells);
    ++s.npctgiven;
    given.push_back(m);
  }
  // The curve's diameters rise with the percentile in every cell.
  for (std::size_t n = 1; n < given.size(); ++n) {
    const auto pl = static_cast<std::size_t>(given[n - 1] - 1);
    const auto ph = static_cast<std::size_t>(given[n] - 1);
    check_spread(j, SedDef::percentiles[pl], L.pct[pl].dcells, SedDef::percentiles[ph],
                 L.pct[ph].dcells);
  }
  const int np = s.npctgiven;
  const int nsed = s.nsed;
  const auto& lim = s.diamlim;
  std::vector<float> D(static_cast<std::size_t>(np) + 1), P(static_cast<std::size_t>(np) + 1);
  for (int n = 1; n <= np; ++n)
    P[static_cast<std::size_t>(n)] = static_cast<float>(
        SedDef::percentiles[static_cast<std::size_t>(given[static_cast<std::size_t>(n - 1)] - 1)]);
  std::vector<float> cum(static_cast<std::size_t>(nsed) + 2), f(static_cast<std::size_t>(nsed) + 1);
  for (int i = 1; i <= grid_def.ncells; ++i) {
    for (int n = 1; n <= np; ++n)
      D[static_cast<std::size_t>(n)] =
          L.pct[static_cast<std::size_t>(given[static_cast<std::size_t>(n - 1)] - 1)].dcells(i);
    int n = 1;  // the curve segment of the current limit; only moves up
    for (int k = 1; k <= nsed + 1; ++k) {
      const float b = lim(k);
      float c = 0.0f;
      if (np >= 1 && b > D[1]) {
        while (n < np && b > D[static_cast<std::size_t>(n) + 1]) ++n;
        if (n == np) {
          c = 100.0f;
        } else {
          const float d0 = D[static_cast<std::size_t>(n)];
          const float d1 = D[static_cast<std::size_t>(n) + 1];
          const float t = std::clamp((b - d0) / (d1 - d0), 0.0f, 1.0f);
          c = (1.0f - t) * P[static_cast<std::size_t>(n)] + t * P[static_cast<std::size_t>(n) + 1];
        }
      }
      cum[static_cast<std::size_t>(k)] = c;
    }
    double sum = 0.0;
    for (int k = 1; k <= nsed; ++k) {
      const float fk = std::max(
          (cum[static_cast<std::size_t>(k) + 1] - cum[static_cast<std::size_t>(k)]) / 100.0f,
          kMinPercentileFraction);
      f[static_cast<std::size_t>(k)] = fk;
      sum += fk;
    }
    if (sum < 0.8 || nsed < 1)
      fatal_stop({"ERROR: Sum of fractions is less than 0.8",
                  fmt::format("Cell i={}, Bed Layer j={}", i, j),
                  fmt::format("  Full-grid cell {}: the class limits {} to {} mm hold {:.1f} % of "
                              "its grain-size curve",
                              full_cell(i), lim(1), lim(nsed + 1), 100.0 * sum)},
                 ToDiag::no, "");
    for (int k = 1; k <= nsed; ++k)
      sed_layer_fraction(i, k, j) = static_cast<float>(f[static_cast<std::size_t>(k)] / sum);
  }
}

void PCT_DATASET_MISSING_STOP(const std::string& file, const std::string& path) {
  fatal_stop({"ERROR: Could not find percentile dataset ", "       File: " + trimmed(file),
              "       Path: " + trimmed(path), "Check input files and restart"},
             ToDiag::yes, "Press <RETURN> to continue...");
}

}  // namespace zor
