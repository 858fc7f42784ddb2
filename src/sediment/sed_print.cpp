// Summary of the sediment settings as the initialisation has resolved them: the transport model
// and capacity formula, timing, sediment properties, the size classes or the single grain size,
// adaptation, hard bottom, avalanching, scaling, bed slope, hiding and exposure, mixing, the bed
// layers with their grain-size distributions, and the numerical methods. The same lines go to
// the console and then to the diagnostic file.
//
// Numbers use Fortran-like fields. Every value the run uses shows whole: one too wide for its
// field keeps fewer decimals or takes more columns (a critical stress of 1.6e5 Pa, a diameter
// of 10000 mm). A value that is not a number (a fraction that came out NaN, a mean over no
// cells) prints as asterisks of the field's width. A layer without a thickness or a composition
// of its own says which layer it took them from.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "discretisation/advection_weights.h"
#include "discretisation/der_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_words.h"
#include "solvers/solver_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fw.d, widened for a value too large for it; asterisks for a value that is not finite.
std::string F(double v, int w, int d) {
  return std::isfinite(v) ? fmt_F_whole(v, w, d) : std::string(static_cast<std::size_t>(w), '*');
}
std::string I(long long v, int w) { return fmt_I_whole(v, w); }

// A thickness as Fw.d, with as many more decimals (up to 6) as the value has digits: a 1 mm
// layer prints as 0.001, not as 0.00.
std::string F_digits(double v, int w, int d) {
  constexpr int kMostDecimals = 6;
  const double tol = 1.0e-6 * std::fabs(v);  // the digits a single-precision value holds
  while (d < kMostDecimals && std::isfinite(v) &&
         std::fabs(std::round(v * std::pow(10.0, d)) / std::pow(10.0, d) - v) > tol)
    ++d;
  return F(v, w, d);
}

std::string word(std::string_view w) { return trimmed(std::string(w)); }

// Element k of a per-class array, NaN (printed as asterisks) where the array does not reach.
float at(const Array1<float>& a, int k) {
  return a.size() > 0 && k >= a.lbound() && k <= a.ubound() ? a(k) : kNaN;
}

// Minimum, maximum and mean (over the computational cells) fraction of each class in each layer,
// in percent.
struct LayerStats {
  Array2<float> pmin, pmax, pmean;  // (nsed, nlay)
};

LayerStats layer_stats() {
  const auto& s = sed_def;
  const auto& pbk = s.pbk;
  const int ncells = grid_def.ncells;
  LayerStats st;
  const int nsed = std::max(s.nsed, 0), nlay = std::max(s.nlay, 0);
  st.pmin.resize(nsed, nlay, 1.0e6f);
  st.pmax.resize(nsed, nlay, -1.0e6f);
  st.pmean.resize(nsed, nlay, 0.0f);
  const bool have = pbk.size(1) >= ncells && pbk.size(2) >= nsed && pbk.size(3) >= nlay;
  for (int j = 1; j <= nlay; ++j) {
    for (int k = 1; k <= nsed; ++k) {
      float lo = 1.0e6f, hi = -1.0e6f;
      double sum = 0.0;
      // A fraction that is not a number is passed over by the minimum and maximum; the mean
      // takes it and prints as asterisks.
      for (int i = 1; have && i <= ncells; ++i) {
        const float p = pbk(i, k, j);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
        sum += p;
      }
      if (!have) sum = kNaN;
      // Without computational cells there is no minimum or maximum (they print as asterisks).
      if (!have || ncells <= 0) lo = hi = kNaN;
      st.pmin(k, j) = lo * 100.0f;
      st.pmax(k, j) = hi * 100.0f;
      st.pmean(k, j) = static_cast<float>(sum * 100.0 / ncells);
    }
  }
  return st;
}

class Summary {
 public:
  std::vector<std::string> lines() {
    const auto& s = sed_def;
    add("");
    if (!s.sedtrans) {
      add("Sediment Transport:             OFF");
      return out_;
    }
    add("Sediment Transport:             ON");
    add("  Transport Model:              " + word(sed_word(kTransportModel, s.isedmodel, 1)));
    add("  Transport Capacity Formula:   " + word(sed_word(kCapacity, s.icapac, 1)));
    add("  Timing");
    add("    Transport Time Step:       " + F(run_def.dtime, 8, 2) + " sec");
    add("    Morphologic Time Step:     " + F(run_def.dtime, 8, 2) + " sec");
    add("    Morphology Starting Time: " + F(s.tmorphstart, 8, 3) + " hrs");
    add("  Sediment Properties");
    add("    Density:                   " + F(s.rhosed, 8, 2) + " kg/m^3");
    add("    Porosity:                 " + F(s.poros, 6, 2) + " ");
    if (s.singlesize) {
      single_size();
    } else {
      size_classes();
    }
    adaptation();
    add(s.hardbottom ? "  Hardbottom:                   ON"
                     : "  Hardbottom:                   OFF");
    avalanching();
    add("  Scaling factors ");
    add("    Suspended Load:           " + F(s.scalesus, 6, 2));
    add("    Bed Load:                 " + F(s.scalebed, 6, 2));
    add("    Morphologic:              " + F(s.morfac, 6, 2));
    add("  Bed slope effects");
    add("    Diffusion coefficient:    " + F(s.bsdiffcoef, 6, 2));
    add("    Transport Correction:       " + word(sed_word(kBedSlope, s.ibedslope, 0)));
    if (s.ibedslope == 2) {
      add("    Bed-load coefficient:     " + F(s.bsbedcoef, 6, 2));
      add("    Susp-load coefficient:    " + F(s.bssuscoef, 6, 2));
    }
    if (s.vard50 || !s.singlesize) {
      add("  Hiding and Exposure");
      add("    Formulation                 " + word(sed_word(kHidingExposure, s.ihidexp, 0)));
      if (s.ihidexp == 2 || s.ihidexp == 3)
        add("    Coefficient:              " + F(s.hidexpcoef, 6, 2));
    }
    mixing_and_loading();
    if (s.singlesize) {
      variable_d50();
    } else {
      bed_layers();
    }
    add(s.sedbudget ? "  Global Sediment Balance Log:  ON" : "  Global Sediment Balance Log:  OFF");
    numerical_methods();
    return out_;
  }

 private:
  void add(const std::string& line) { out_.push_back(line); }

  // One grain size: the properties of class 1 and where the size comes from.
  void single_size() {
    const auto& s = sed_def;
    add("    Characteristic Diameter:   " + F(at(s.diam, 1) * 1000.0, 8, 3) + fmt_A("mm", 5));
    add("    Fall Velocity:          " + F(at(s.wsfall, 1), 10, 4) + " m/s");
    add("    Corey Shape Factor:     " + F(at(s.corey, 1), 10, 4));
    if (s.icapac == 1 || s.icapac == 3) {
      add("    Shields Parameter:      " + F(at(s.thetacr, 1), 10, 4));
      add("    Critical Shear Stress:  " + F(at(s.taucr, 1), 10, 4) + " Pa");
    }
    if (s.grainfromd50) {
      add("    Grain Size Determined from D50 Dataset");
    } else if (s.transgrain) {
      add("    Transport Grain Size Specified");
    } else if (s.constgrain) {
      add("    Constant Grain Size Specified");
      if (s.vard50) add("    WARNING: D50 Dataset will be Ignored");
    }
  }

  // One row per size class; the incipient-motion columns only for the capacity formulas that
  // use a critical Shields parameter.
  void size_classes() {
    const auto& s = sed_def;
    const bool shields = s.icapac == 1 || s.icapac == 3;
    if (shields) {
      add("    Size   Characteristic    Fall        Shields    Critical   Corey Shape");
      add("    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor");
    } else {
      add("    Size   Characteristic    Fall      Corey Shape");
      add("    Class   Diameter,mm   Velocity,m/s   Factor");
    }
    for (int k = 1; k <= s.nsed; ++k) {
      std::string row = "   " + I(k, 3) + " ";
      row += "   " + F(at(s.diam, k) * 1000.0, 10, 4);
      row += "   " + F(at(s.wsfall, k), 10, 4);
      if (shields) {
        row += "   " + F(at(s.thetacr, k), 10, 4);
        row += "   " + F(at(s.taucr, k), 10, 4);
        row += "  " + F(at(s.corey, k), 10, 3);
      } else {
        row += "   " + F(at(s.corey, k), 10, 4);
      }
      add(row);
    }
  }

  void adaptation() {
    const auto& s = sed_def;
    add("  Total-load Adaptation Coefficient");
    add("    Method:                     " + word(sed_word(kAdaptTotal, s.iadapttot, 1)));
    switch (s.iadapttot) {
      case 1:
        add("    Adaptation length:         " + F(s.lentot, 6, 2) + " m");
        break;
      case 2:
        add("    Adaptation time:           " + F(s.ttot, 6, 2) + " sec");
        break;
      case 3:
        add("    Adaptation length file:     " + trimmed(s.adaptfile));
        add("    Adaptation length path:     " + trimmed(s.adaptpath));
        break;
      case 4:
        add("    Erosion length:            " + F(s.lenerostot, 6, 2) + " m");
        add("    Deposition length:         " + F(s.lendepotot, 6, 2) + " m");
        break;
      case 5:
      case 6:
        bed_and_suspended_adaptation();
        break;
      default:
        break;
    }
  }

  // Total load as the larger or the weighted mean of the bed-load and suspended-load lengths:
  // both of those methods.
  void bed_and_suspended_adaptation() {
    const auto& s = sed_def;
    add("  Bed-load Adaptation Coefficient");
    add("    Method:                     " + word(sed_word(kAdaptBed, s.iadaptbed, 1)));
    if (s.iadaptbed == 1) {
      add("    Adaptation length:         " + F(s.lenbed, 6, 2) + " m");
    } else if (s.iadaptbed == 2) {
      add("    Adaptation time:           " + F(s.tbed, 6, 2) + " sec");
    } else if (s.iadaptbed == 5) {
      add("    Depth dependant factor:    " + F(s.depthfacbed, 6, 2));
    }
    add("  Suspended-load Adaptation Coefficient ");
    add("    Method:                     " + word(sed_word(kAdaptSus, s.iadaptsus, 1)));
    if (s.iadaptsus == 1) {
      add("    Adaptation length:         " + F(s.lensus, 6, 2) + " m");
    } else if (s.iadaptsus == 2) {
      add("    Adaptation time:           " + F(s.tsus, 6, 2) + " sec");
    } else if (s.iadaptsus == 3) {
      add("    Adaptation coefficient:    " + F(s.alphasus, 6, 2));
    }
  }

  void avalanching() {
    const auto& s = sed_def;
    if (!s.avalanching) {
      add("  Avalanching:                  OFF");
      return;
    }
    // repose holds the tangent of the angle since the set-up; the angle is shown in degrees.
    add("  Avalanching:                  ON");
    add("    Repose angle:               " + F(std::atan(s.repose) * kRadToDegD, 6, 2) + " deg");
    add("    Relaxation coefficient:     " + F(s.avalrelax, 6, 2));
    add("    Maximum iterations:         " + I(s.avalmaxiter, 8));
  }

  // Mixing coefficient, inflow loading and total-load correction.
  void mixing_and_loading() {
    const auto& s = sed_def;
    const bool concentration = s.isedmodel <= 2;
    if (concentration && s.constmix) add("  Constant Mixing Coefficient:" + F(s.cmixcoef, 6, 2));
    if (concentration && !s.constmix) add("  Schmidt Number:             " + F(s.schmidt, 6, 2));
    add("  Inflow Loading Factor:      " + F(s.sedloadfac, 6, 2));
    if (!concentration) return;
    if (s.itlcorr == 0) {
      add("  Constant Total Load Correction Factor: " + F(s.tlcorrconst, 6, 2));
    } else {
      add(s.itlcorr == 1 ? "  Concentration profile:        EXPONENTIAL"
                         : "  Concentration profile:        ROUSE");
      add("   Note: Used for Total Load Correction Factor");
    }
  }

  // A percentile entry of a bed layer (m = 1..11); an empty entry where the layer is missing.
  static const PercentileEntry& entry(int layer, int m) {
    static const PercentileEntry none{};
    const auto& bl = sed_def.bedlay;
    if (layer < 1 || layer > bl.size() || m < 1 || m > 11) return none;
    return bl(layer).pct[static_cast<std::size_t>(m - 1)];
  }
  static int position(int p) { return sed_def.ipercentile(p); }

  void variable_d50() {
    const auto& s = sed_def;
    if (!s.vard50) {
      add("  Variable D50:                 OFF");
      return;
    }
    const auto& e = entry(1, position(50));
    add("  Variable D50:                 ON");
    add("    D50 Dataset File:           " + trimmed(e.file));
    add("    D50 Dataset Path:           " + trimmed(e.path));
  }

  // "    D50 Dataset File:           " and the path line of percentile p of a layer.
  void percentile_lines(int layer, int p) {
    const auto& e = entry(layer, position(p));
    const std::string d = "    D" + I(p, 2);
    add(d + " Dataset File:           " + trimmed(e.file));
    add(d + " Dataset Path:           " + trimmed(e.path));
  }

  void bed_layers() {
    const auto& s = sed_def;
    add("  Mixing Layer");
    if (s.constmixlay) {
      add("    Formulation:                CONSTANT");
      add("    Thickness:                 " + F_digits(s.dmixlay, 6, 2));
    } else {
      add("    Formulation:                AUTOMATIC");
    }
    add("  Minimum Layer Thickness:    " + F_digits(s.dbmin, 6, 2));
    add("  Maximum Layer Thickness:    " + F_digits(s.dbmax, 6, 2));
    add("  Number of Bed Layers:         " + I(s.nlay, 2));
    const LayerStats st = layer_stats();
    const int nlay = std::min(s.nlay, s.bedlay.size());
    for (int i = 1; i <= nlay; ++i) {
      if (s.bedlay(i).icomp == 0) continue;
      // Layers without a composition of their own below layer i share its description.
      int j = i;
      while (j < nlay && s.bedlay(j + 1).icomp == 0) ++j;
      add(j == i ? "   Bed Layer: " + I(i, 2) : "   Bed Layers: " + I(i, 2) + " - " + I(j, 2));
      layer(i, st);
    }
  }

  void layer(int i, const LayerStats& st) {
    const auto& s = sed_def;
    const auto& L = s.bedlay(i);
    add("    Layer Thickness Method:     " +
        word(L.ithick == 0 ? std::string_view("NONE") : sed_word(kThickness, L.ithick, 1)));
    if (L.ithick == 0 && L.thickfrom > 0) {
      add("    Layer Thickness:            as bed layer " + I(L.thickfrom, 2));
    } else if ((L.ithick >= 1 && L.ithick <= 2) || (L.ithick == 0 && L.thick > 0.0f)) {
      // A layer with no thickness and none above it to take one from has the largest.
      add("    Layer Thickness:          " + F_digits(L.thick, 6, 2) + " m");
    } else if (L.ithick == 3) {
      add("    Layer Thickness Dataset File:   " + trimmed(L.thickfile));
      add("    Layer Thickness Dataset Path:   " + trimmed(L.thickpath));
    }
    if (L.compfrom > 0) {
      // The set-up gave the layer the fractions of a layer above; they change from there.
      add("    Composition Method:         as bed layer " + I(L.compfrom, 2) + " at the start");
      distribution(i, st);
      return;
    }
    add("    Composition Method:         " + word(sed_word(kComposition, L.icomp, 1)));
    switch (L.icomp) {
      case 1:
        percentile_lines(i, 50);
        // sigma_g is a ratio of diameters: it has no unit.
        add("    Geometric standard deviation:" + F(L.sigma, 6, 3));
        distribution(i, st);
        break;
      case 2:
        for (int p : {16, 50, 84}) percentile_lines(i, p);
        distribution(i, st);
        break;
      case 3:
        for (int p : {35, 50, 90}) percentile_lines(i, p);
        distribution(i, st);
        break;
      case 4:
        add("            Lower     Upper  Characteristic  Size Class");
        add("    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ");
        for (int k = 1; k <= s.nsed; ++k)
          add(class_columns(k) + "    " + "   " + F(at(L.frac, k) * 100.0, 8, 2));
        break;
      case 6:
        for (int m = 1; m <= 11; ++m) {
          const auto& e = L.pct[static_cast<std::size_t>(m - 1)];
          if (!e.given) continue;
          const std::string d =
              "    D" + I(SedDef::percentiles[static_cast<std::size_t>(m - 1)], 2) + " Dataset";
          add(d + " File:            " + trimmed(e.file));
          add(d + " Path:            " + trimmed(e.path));
        }
        distribution(i, st);
        break;
      default:
        break;
    }
  }

  // "   " k (I5), then lower bound, upper bound and diameter of class k in mm, "  " F8.3 each.
  // A class given by its limits shows them as given: the limit it shares with a neighbour given
  // by its diameter is the geometric mean of the two diameters, which replaces the given one.
  static std::string class_columns(int k) {
    const auto& s = sed_def;
    std::string row = "   " + I(k, 5);
    const bool given = k <= s.sedclass.size() && s.sedclass(k).idiam == 2;
    const double lower = given ? s.sedclass(k).dlower : at(s.diamlim, k) * 1000.0;
    const double upper = given ? s.sedclass(k).dupper : at(s.diamlim, k + 1) * 1000.0;
    for (double v : {lower, upper, at(s.diam, k) * 1000.0}) row += "  " + F(v, 8, 3);
    return row;
  }

  void distribution(int i, const LayerStats& st) {
    add("    Layer grain size distribution summary (all cells)");
    add("            Lower     Upper  Characteristic   Minimum    Maximum     Mean");
    add("    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%");
    for (int k = 1; k <= sed_def.nsed; ++k) {
      std::string row = class_columns(k) + "    ";
      for (float v : {st.pmin(k, i), st.pmax(k, i), st.pmean(k, i)}) row += "   " + F(v, 8, 2);
      add(row);
    }
  }

  void numerical_methods() {
    const auto& s = sed_def;
    const auto& r = run_def;
    add("  Numerical Methods");
    const auto& names = solver_def.solvernames;
    const int st = solver_def.solvertype;
    add("    Matrix Solver:              " +
        (names.size() > 0 && st >= names.lbound() && st <= names.ubound() ? trimmed(names(st))
                                                                          : std::string()));
    if (r.ntlev == 1) {
      add("    Temporal Scheme:            TWO-LEVEL");
    } else {
      add("    Temporal Scheme:            THREE-LEVEL");
      add("    Implicit Weighting Factor:  " + F(r.wtsch, 6, 2));
    }
    const int adv = flow_def.advscheme;
    add("    Advection Scheme:           " +
        (adv >= 0 && adv <= 8 ? std::string(kAdvSchemeNames[adv]) : std::string()));
    const int der = der_def.ideriv;
    add("    Spatial Derivative Scheme:  " +
        (der >= 0 && der <= 7 ? word(dernames[der]) : std::string()));
    add("    Maximum transport iterations:" + I(s.maxitersed, 3));
    if (!s.singlesize) add("    Maximum bed iterations:    " + I(s.maxiterbed, 3));
  }

  std::vector<std::string> out_;
};

}  // namespace

void SED_PRINT() {
  // Console first, then the same lines appended to the diagnostic file.
  report(Summary{}.lines());
}

}  // namespace zor
