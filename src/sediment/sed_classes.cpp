// Size classes of the bed material: the characteristic diameter and the limits of every class,
// the classes spread over a log-normal grain-size distribution, and the per-class fall
// velocity, dimensionless grain size, Corey shape factor and threshold of motion.
//
// Diameters and limits are in millimetres while the bed set-up builds the layer compositions
// and in metres afterwards; the properties are computed from the diameters in metres.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/sed_words.h"
#include "sediment/sedform_lib.h"
#include "util/gravity.h"
#include "util/num_lib.h"
#include "util/run_def.h"

namespace zor {

namespace {

// A fall velocity or threshold the sediment step can work with: a number, finite, not
// negative. A zero diameter, for one, gives 0/0 or x/0 in the formulas.
bool usable(float x) { return std::isfinite(x) && x >= 0.0f; }

// A size-class block that gave both DIAMETER and DIAMETER_LIMITS: which of the two the class
// takes (`used`, the last line of the warning).
void both_diameters_warning(const sed_class_type& c, const std::string& used) {
  if (c.both_diameters.empty()) return;
  warn({"WARNING: Size class block gives both DIAMETER and DIAMETER_LIMITS", c.both_diameters,
        used});
}

// Class k as the input gives it; a class beyond the rows of the table gives no diameter.
int diameter_code(int k) {
  const auto& s = sed_def;
  return k <= s.sedclass.size() ? s.sedclass(k).idiam : 0;
}

// Class k has no diameter: the message names the card that set the number of classes (or made
// the one class of a single-size bed) and the cards that give diameters (`cards`).
[[noreturn]] void missing_diameter_stop(int k, std::string_view cards) {
  const auto& s = sed_def;
  std::vector<std::string> lines = {"ERROR: Missing grain size for size class: " +
                                    std::to_string(k)};
  if (!s.nsedplace.empty()) {
    lines.push_back(
        s.nsed == 1 ? std::string("  The bed has one size class, made on")
                    : fmt::format("  The bed has {} size classes, their number set on", s.nsed));
    lines.push_back(s.nsedplace);
  }
  lines.push_back(fmt::format("  No card gives class {} a diameter in {}: give it one with {}", k,
                              run_def.flowfile, cards));
  fatal_stop(lines, ToDiag::no, "  Press any key to continue.");
}

// A computed value as the messages show it: four digits, "NaN" for any value that is not a
// number (whatever its sign bit).
std::string shown(float v) { return std::isnan(v) ? std::string("NaN") : fmt::format("{:.4g}", v); }

// The inputs of a class's fall velocity and threshold formulas.
std::string grain_inputs(int k) {
  return fmt::format("diameter {:.4g} mm, sediment density {:g} kg/m^3, water density {:g} kg/m^3",
                     1000.0f * sed_def.diam(k), sed_def.rhosed, hydro_def.rhow);
}

// Stops on a fall velocity or threshold of class k that is not usable: after the first lines
// (`lines`), how the class got it (`how`), the card lines behind it (`chosen` the line that
// chose it, "" when no card did: then `none` says which cards could), and, for a formula
// (`formula`), the diameter's and the density's card lines and a grain no denser than the
// water.
[[noreturn]] void property_stop(std::vector<std::string> lines, int k, const std::string& how,
                                const std::string& chosen, const std::string& none, bool formula) {
  const auto& s = sed_def;
  const auto& c = s.sedclass(k);
  lines.push_back("  " + how);
  if (!chosen.empty()) lines.push_back(chosen);
  if (formula && !c.diamplace.empty()) lines.push_back(c.diamplace);
  if (formula && !s.rhosedplace.empty()) lines.push_back(s.rhosedplace);
  if (formula && !(s.rhosed > hydro_def.rhow))
    lines.push_back(
        "  A grain no denser than the water neither settles nor rests on the bed: "
        "the sediment density must be above the water's");
  if (chosen.empty())
    lines.push_back(
        fmt::format("  No card chooses it for class {} in {}: {}", k, run_def.flowfile, none));
  fatal_stop(lines, ToDiag::no, " Press any key to continue.");
}

[[noreturn]] void fall_velocity_stop(int k) {
  const auto& c = sed_def.sedclass(k);
  std::string how = "The fall velocity given for the class";
  if (c.ifall == 3)
    how = fmt::format("Wu and Wang formula, Corey shape factor {:g}, {}", sed_def.corey(k),
                      grain_inputs(k));
  else if (c.ifall != 1)
    how = "Soulsby formula, " + grain_inputs(k);
  std::vector<std::string> lines = {
      fmt::format("ERROR: Problem specifying sediment fall velocity of size class {}: {} m/s", k,
                  shown(sed_def.wsfall(k))),
      " Check input file"};
  property_stop(std::move(lines), k, how, c.fallplace,
                "SEDIMENT_FALL_VELOCITY, SEDIMENT_FALL_VELOCITIES, "
                "SEDIMENT_FALL_VELOCITY_FORMULA or FALL_VELOCITY in a "
                "SEDIMENT_SIZE_CLASS_BEGIN block would (without, Soulsby's "
                "formula is taken)",
                c.ifall != 1);
}

[[noreturn]] void incipient_motion_stop(int k) {
  const auto& c = sed_def.sedclass(k);
  std::string how = "The critical Shields parameter given for the class";
  if (c.icrit == 2)
    how = "The critical shear stress given for the class, " + grain_inputs(k);
  else if (c.icrit == 4)
    how = "Piecewise Shields curve, " + grain_inputs(k);
  else if (c.icrit != 1)
    how = "Soulsby and Whitehouse Shields curve, " + grain_inputs(k);
  std::vector<std::string> lines = {
      fmt::format("ERROR: Problem specifying incipient motion of size class {}: critical Shields "
                  "parameter {}, critical shear stress {} Pa",
                  k, shown(sed_def.thetacr(k)), shown(sed_def.taucr(k))),
      " Check input file"};
  property_stop(std::move(lines), k, how, c.critplace,
                "SHIELDS_PARAMETER, CRITICAL_SHEAR_STRESS or "
                "CRITICAL_SHEAR_FORMULA in a SEDIMENT_SIZE_CLASS_BEGIN block "
                "would (without, the Soulsby and Whitehouse curve is taken)",
                c.icrit != 1);
}

}  // namespace

// Multi-size bed, diameters and limits in mm. A class is given either by its characteristic
// diameter or by its two limits (then the diameter is their geometric mean). Between two
// classes given by diameters the limit is the geometric mean of the two diameters; the outer
// limits of a class given by its diameter lie as far from it, in logarithm, as its inner
// limit:
//   D_k = sqrt(lo_k up_k),  b_k = sqrt(D_k D_k-1),  b_1 = D_1^2 / b_2,  b_n+1 = D_n^2 / b_n.
// The classes are visited in order, so a limit written by a class given by limits is replaced
// by the geometric mean when the next class is given by its diameter.
void SED_SIZECLASS_DIAMETERS() {
  auto& s = sed_def;
  const int n = s.nsed;
  auto& diam = s.diam;
  auto& lim = s.diamlim;

  for (int k = 1; k <= n; ++k) {
    const int code = diameter_code(k);
    if (code == 1) {
      diam(k) = s.sedclass(k).dclass;
      both_diameters_warning(s.sedclass(k),
                             fmt::format("  The later line, DIAMETER, is used: diameter {} mm; "
                                         "the class limits follow from the neighbouring classes",
                                         diam(k)));
    } else if (code == 2) {
      const auto& c = s.sedclass(k);
      diam(k) = std::sqrt(c.dlower * c.dupper);
      both_diameters_warning(c,
                             fmt::format("  The later line, DIAMETER_LIMITS, is used: limits "
                                         "{} and {} mm, diameter {:.4g} mm (their geometric mean)",
                                         c.dlower, c.dupper, diam(k)));
    } else {
      missing_diameter_stop(k, kDiameterCards);
    }
  }

  // Inner limits, class by class.
  for (int k = 2; k <= n; ++k) {
    const auto& c = s.sedclass(k);
    if (c.idiam == 1) {
      lim(k) = std::sqrt(diam(k) * diam(k - 1));
    } else {
      lim(k) = c.dlower;
      lim(k + 1) = c.dupper;
    }
  }

  // The first and the last limit.
  const auto& first = s.sedclass(1);
  if (first.idiam == 1) {
    lim(1) = diam(1) * diam(1) / lim(2);
  } else {
    lim(1) = first.dlower;
    lim(2) = first.dupper;
  }
  const auto& last = s.sedclass(n);
  if (last.idiam == 1) {
    lim(n + 1) = diam(n) * diam(n) / lim(n);
  } else {
    lim(n) = last.dlower;
    lim(n + 1) = last.dupper;
  }
}

// Classes that cover the grain sizes of a bed whose median d50 varies over the cells and whose
// sizes follow a log-normal distribution of geometric standard deviation sigma_g: from the 0.1 %
// quantile of the finest cell (not below 0.05 mm) to the 98 % quantile of the coarsest,
//   q(p) = exp(ln d50 + ln(sigma_g) Phi^-1(p)),
// with n classes of equal width in ln d; the limits are placed half a class below and above the
// diameters, so that the diameters run from the lower to the upper quantile:
//   b_k = exp(a + (k - 3/2) step),  a = ln max(q_lo, 0.05),  step = (ln q_hi - a) / (n - 1).
// Needs n >= 2.
void SIZECLASS_LIMITS_LOGNORMAL(int n, const Array1<float>& d50, float sigma_g,
                                Array1<float>& limits) {
  float dmin = 1000.0f;
  float dmax = -1000.0f;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    dmin = std::min(dmin, d50(i));
    dmax = std::max(dmax, d50(i));
  }
  const double lnsig = std::log(static_cast<double>(sigma_g));
  const double qlo = LOGNORMAL_QUANTILE(0.001, std::log(static_cast<double>(dmin)), lnsig);
  const double qhi = LOGNORMAL_QUANTILE(0.98, std::log(static_cast<double>(dmax)), lnsig);
  const double a = std::log(std::max(qlo, 0.05));
  const double step = (std::log(qhi) - a) / (n - 1);
  for (int k = 1; k <= n + 1; ++k) limits(k) = static_cast<float>(std::exp(a + (k - 1.5) * step));
}

// Single-size bed: every class takes the diameter of class 1 (m). Without a size class the
// grain size is the mean D50 (m) of the active cells, read from the D50 dataset; one class and
// one bed layer are then created for it.
void SED_SINGLESIZE_DIAMETER() {
  auto& s = sed_def;
  if (s.sedclass.size() == 0) {
    // Without a D50 dataset nothing gives the grain size.
    if (!s.vard50 || s.d50.size() < grid_def.ncells)
      fatal_stop({"ERROR: Cannot determine sediment size class diameters",
                  fmt::format("  No card gives the grain size and no D50 dataset is named in {}: "
                              "give one with SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE, "
                              "TRANSPORT_GRAIN_SIZE, MULTIPLE_GRAIN_SIZES or D50_DATASET",
                              run_def.flowfile)},
                 ToDiag::no, " Press any key to continue.");
    s.grainfromd50 = true;
    s.nsed = 1;
    s.nlay = 1;
    SED_SIZECLASS_RESIZE();
    SED_BEDLAYER_RESIZE();
    const std::span<const float> active(s.d50.data(), static_cast<std::size_t>(grid_def.ncells));
    s.sedclass(1).dclass = static_cast<float>(1000.0 * ARRAY_MEAN(active));
  }
  both_diameters_warning(s.sedclass(1), fmt::format("  A bed of one size class takes the "
                                                    "DIAMETER, {} mm; the limits are not used",
                                                    s.sedclass(1).dclass));
  // A class given by its limits alone takes their geometric mean. A class that a card made
  // without a diameter (SEDIMENT_FALL_VELOCITY, SEDIMENT_SIZE_CLASS_NUMBER 1 ...) has none: it
  // does not take the D50 dataset, which gives the grain size only when no card makes a class.
  const float d_mm = sed_class_diameter(s.sedclass(1));
  if (!(d_mm > 0.0f)) missing_diameter_stop(1, kSingleSizeDiameterCards);
  s.diam.resize(s.nsed);
  for (int k = 1; k <= s.nsed; ++k) s.diam(k) = d_mm / 1000.0f;
}

// Per class: D* = dstarfac d, the Corey shape factor, the fall velocity (a given value, Wu and
// Wang, or Soulsby in clear water) and the threshold of motion, given as a critical Shields
// parameter, as a critical shear stress, or from the Shields curve (Soulsby and Whitehouse, or
// the piecewise fit). Stress and Shields parameter are tied by
//   tau_cr = (rho_s - rho_w) g d theta_cr.
// A negative or non-finite fall velocity or threshold stops the run; zero is accepted.
void SED_CLASS_PROPERTIES() {
  auto& s = sed_def;
  const int n = s.nsed;
  s.wsfall.resize(n, 0.0f);
  s.dstar.resize(n, 0.0f);
  s.thetacr.resize(n, 0.0f);
  s.taucr.resize(n, 0.0f);
  s.corey.resize(n, s.coreysf);
  auto& diam = s.diam;
  auto& dstar = s.dstar;
  auto& ws = s.wsfall;
  auto& corey = s.corey;
  auto& thetacr = s.thetacr;
  auto& taucr = s.taucr;
  const float nu = hydro_def.viscos;
  const float weight = (s.rhosed - hydro_def.rhow) * kGrav;  // submerged weight (N/m^3)

  for (int k = 1; k <= n; ++k) {
    const auto& c = s.sedclass(k);
    dstar(k) = s.dstarfac * diam(k);
    corey(k) = c.shapefac;

    if (c.ifall == 1)
      ws(k) = c.wsvalue;
    else if (c.ifall == 3)
      ws(k) = FALLVEL_WUWANG(nu, corey(k), diam(k), dstar(k));
    else
      ws(k) = FALLVEL_SOULSBY(nu, diam(k), dstar(k), 0.0f);
    if (!usable(ws(k))) fall_velocity_stop(k);

    if (c.icrit == 2) {
      taucr(k) = c.tcrit;
      thetacr(k) = taucr(k) / (weight * diam(k));
    } else {
      if (c.icrit == 1)
        thetacr(k) = c.shields;
      else if (c.icrit == 4)
        thetacr(k) = CRITSHIELDS_PIECEWISE(dstar(k));
      else
        thetacr(k) = CRITSHIELDS_SOULSBY(dstar(k));
      taucr(k) = weight * diam(k) * thetacr(k);
    }
    if (!usable(thetacr(k)) || !usable(taucr(k))) incipient_motion_stop(k);
  }
}

}  // namespace zor
