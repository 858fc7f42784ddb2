// Sediment initialisation: run once by the flow initialisation when sediment transport is on,
// after the grid, the flow arrays, the friction and the wind exist. It turns the sediment
// settings and the size-class and bed-layer tables into everything the sediment step works on:
// derived constants, resolved settings, the size classes and the bed, every per-cell state
// array with its initial value, the hard bottom, constant waves, the sediment series and the
// suspended-load profile table. Every array of the sediment step is allocated here, once; the
// step allocates nothing.
//
// Shapes: per cell ncellstot (ghost cells included); per cell and class ClassArray
// (ncellstot, nsed). The bed set-up allocates the per-class tables, the layers' state
// (fractions and thicknesses, now and at the previous level) with its images pbk, pbk1, db and
// db1, the exchange fractions pbkwork and the class changes dzbk.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_const_waves.h"
#include "sediment/sed_lib.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Adaptation methods of the total load that keep a length per cell.
constexpr int kSpatialLength = 3;
constexpr int kMaxBedSuspLength = 5;
constexpr int kWeightedBedSuspLength = 6;

int cells() { return std::max(grid_def.ncellstot, 0); }

// solidfrac = 1 - poros; gred = (rhosed / rhow - 1) g; dstarfac = gred^(1/3) / nu^(2/3),
// so that D* = d dstarfac.
void derived_constants() {
  auto& s = sed_def;
  const auto& hd = hydro_def;
  s.solidfrac = 1.0f - s.poros;
  s.gred = (s.rhosed / hd.rhow - 1.0f) * kGrav;
  s.dstarfac = std::cbrt(s.gred) / std::pow(hd.viscos, 2.0f / 3.0f);
  // CALC_MORPH_DURING_RAMP ON: the bed changes from the end of the ramp, as the flow has set
  // the ramp (whatever the order of the cards).
  if (s.morphramp) s.tmorphstart = static_cast<float>(run_def.rampdur);
}

// A bed change that starts after the end of the run never moves the bed: most often a plain
// number meant in hours, which the card reads in days.
void morph_start_check() {
  const auto& s = sed_def;
  const auto& r = run_def;
  if (s.morphramp || s.morphstartplace.empty() || !(r.timeend > 0.0)) return;
  if (s.tmorphstart > r.durationhrs)
    warn({fmt::format("WARNING: The bed change of card MORPH_START_TIME starts at {:g} h, after "
                      "the end of the run at {:g} h",
                      s.tmorphstart, r.durationhrs),
          "  The bed never changes (a value without units is in days: MORPH_START_TIME 0.5 is "
          "12 h)",
          s.morphstartplace});
}

// Concentrations and capacities start at 0, the suspended shares at 1; the residual,
// gradient, reference-concentration and diffusivity arrays of the step start at 0.
void concentration_arrays() {
  auto& s = sed_def;
  const int n = cells(), ns = s.nsed;
  for (auto* a : {&s.Ctk, &s.Ctk1}) a->resize(n, ns, 0.0f);
  s.Ct.resize(n, 0.0f);
  if (run_def.ntlev == 2) s.Ctk2.resize(n, ns, 0.0f);
  for (auto* a : {&s.Ctkstar, &s.CtstarP}) a->resize(n, ns, 0.0f);
  s.Ctstar.resize(n, 0.0f);
  s.fracsusk.resize(n, ns, 1.0f);
  s.fracsus.resize(n, 1.0f);
  for (auto* a : {&s.capltk1, &s.capltk2, &s.sedtotk1, &s.sedtotk2}) a->resize(n, ns, 0.0f);
  for (auto* a : {&s.sedstep1, &s.sedstep2, &s.qty, &s.qtx}) a->resize(n, 0.0f);
  for (auto* a : {&s.resCtk, &s.resCtkmax}) a->resize(n, 0.0f);
  for (auto* a : {&s.dCtkx, &s.dCtky, &s.crefk, &s.epsk, &s.Sres, &s.inflow_laid})
    a->resize(n, ns, 0.0f);
}

// The bed at the start and at the previous level is the grid's bed.
void bed_arrays() {
  auto& s = sed_def;
  const int n = cells();
  s.zb1 = grid_def.zb;
  s.zb0 = grid_def.zb;
  s.bed_change_since_start.resize(n, 0.0);
  s.bed_change_since_start_prev.resize(n, 0.0);
  s.dzb.resize(n, 0.0f);
  s.alphat.resize(n, 1.0f);
  s.held_bed.resize(n, 0);
  s.pore_share.resize(n, 1.0f);
  STRUCT_SED_BED_CELLS(s.held_bed, s.pore_share);
}

// Adaptation lengths per cell for the methods that use them. SPATIAL_LENGTH reads the
// lengths from the ADAPTATION_LENGTH_DATASET; where it cannot be read the constant length
// stays, and a warning names the dataset. The reference fall velocity of the adaptation
// coefficient is work space of the step.
void adaptation_lengths() {
  auto& s = sed_def;
  const int n = cells(), m = s.iadapttot;
  s.wsref.resize(n, 0.0f);
  if (m == kMaxBedSuspLength || m == kWeightedBedSuspLength) {
    s.adlenbed.resize(n, s.lenbed);
    s.adlensus.resize(n, s.lensus);
  }
  if (m != kSpatialLength && m != kMaxBedSuspLength && m != kWeightedBedSuspLength) return;
  s.adlentot.resize(n, s.lentot);
  if (m != kSpatialLength) return;
  Array1<float> given(n, -999.0f);
  int status = -1;
  if (!s.adaptfile.empty() && !s.adaptpath.empty())
    sed_read_scal(s.adaptfile, s.adaptpath, given, status);
  if (status < 0) {
    warn({"WARNING: Could not read the adaptation length dataset", "  File: " + s.adaptfile,
          "  Path: " + s.adaptpath,
          fmt::format("  The constant adaptation length {} m is used in every cell", s.lentot)});
    return;
  }
  // Cells the dataset leaves without a value (-999) keep the constant length.
  for (int i = 1; i <= n; ++i)
    if (std::fabs(given(i) + 999.0f) > 1.0e-3f) s.adlentot(i) = given(i);
}

// The adaptation coefficient divides by the adaptation length, time or coefficient of the
// selected methods (alphat = U h / (L ws), L = U T, L = U h / (alpha ws)): a value that is
// not positive would give an infinite or negative exchange with the bed, so the run stops,
// naming the card or the dataset cell that gives it. Lengths the step floors at five drying
// depths (computed bed-load and suspended-load lengths) need no check.
void adaptation_check() {
  const auto& s = sed_def;
  auto require = [](float value, const char* card, const char* unit) {
    if (value > 0.0f) return;  // also stops on NaN
    fatal_stop({fmt::format("ERROR: {} must be positive for the selected adaptation method: {}{}",
                            card, value, unit)});
  };
  switch (s.iadapttot) {
    case 1:
      require(s.lentot, "ADAPTATION_LENGTH_TOTAL", " m");
      break;
    case 2:
      require(s.ttot, "ADAPTATION_TIME_TOTAL", " s");
      break;
    case kSpatialLength:
      for (int i = 1; i <= grid_def.ncells; ++i) {
        const float len = s.adlentot(i);
        if (len > 0.0f) continue;
        // A cell the dataset leaves without a value holds the constant length of the card.
        if (len == s.lentot) require(len, "ADAPTATION_LENGTH_TOTAL", " m");
        fatal_stop({"ERROR: Adaptation length not positive in the adaptation length dataset",
                    "  File: " + s.adaptfile, "  Path: " + s.adaptpath,
                    fmt::format("  Cell: {}  Length: {} m", grid_def.idfull(i), len)});
      }
      break;
    case 4:
      require(s.lenerostot, "ADAPTATION_EROS_LENGTH_TOTAL", " m");
      require(s.lendepotot, "ADAPTATION_DEPO_LENGTH_TOTAL", " m");
      break;
    case kMaxBedSuspLength:
    case kWeightedBedSuspLength:
      // Bed methods 2, 4 and 5 compute a floored length; the others keep the card's length.
      if (s.iadaptbed != 2 && s.iadaptbed != 4 && s.iadaptbed != 5)
        require(s.lenbed, "ADAPTATION_LENGTH_BED", " m");
      // Suspended methods 2 to 8 compute a floored length; CONSTANT_ALPHA divides by alpha.
      if (s.iadaptsus < 2 || s.iadaptsus > 8)
        require(s.lensus, "ADAPTATION_LENGTH_SUSPENDED", " m");
      if (s.iadaptsus == 3) require(s.alphasus, "ADAPTATION_COEFFICIENT_SUSPENDED", "");
      break;
    default:
      break;
  }
}

// Bed source and bed-slope load 0; an unset bed-slope correction is none.
void bed_slope_arrays() {
  auto& s = sed_def;
  s.Sb.resize(cells(), s.nsed, 0.0f);
  if (s.ibedslope < 1) s.ibedslope = 0;
  s.bslopek.resize(cells(), s.nsed, 0.0f);
  // The avalanching work arrays, once for the run.
  if (s.avalanching) sed_avalanche_alloc();
}

// The bed-slope correction BAILARD scales the suspended load by 1 - cs uelwc sl / ws: a class
// that does not settle (a fall velocity of 0, as Soulsby's formula gives for grains finer than
// about 0.6 micrometres in single precision) would divide by zero.
void bailard_fall_velocity_check() {
  const auto& s = sed_def;
  if (s.ibedslope != 2) return;
  for (int k = 1; k <= s.nsed; ++k) {
    if (s.wsfall(k) > 0.0f) continue;
    const std::string name = k <= s.sedclass.size() && !s.sedclass(k).name.empty()
                                 ? " (" + s.sedclass(k).name + ")"
                                 : "";
    fatal_stop(
        {fmt::format("ERROR: Size class {}{} has a fall velocity of {} m/s", k, name, s.wsfall(k)),
         fmt::format("  Diameter {:.4g} mm; the bed-slope correction BAILARD divides by the fall "
                     "velocity",
                     1000.0f * s.diam(k)),
         "  Give the class a fall velocity above 0 m/s (FALL_VELOCITY, SEDIMENT_FALL_VELOCITY) "
         "or use BEDSLOPE_TRANSPORT_FORMULATION DEY"});
  }
}

// An unset hiding formula is PARKER for one class with a D50 dataset, WU otherwise;
// an unset exponent follows the capacity formula. The correction factor exists whatever the
// formula, 1 where no hiding acts, since every capacity formula reads it.
void hiding() {
  auto& s = sed_def;
  if (s.ihidexp < 0) s.ihidexp = (s.nsed == 1 && s.vard50) ? 2 : 3;
  s.varsigma.resize(cells(), s.nsed, 1.0f);
  if (s.hidexpcoef < 0.0f) {
    switch (s.icapac) {
      case 1:  // LUND-TEVO
        s.hidexpcoef = 1.0f;
        break;
      case 2:  // VAN_RIJN
      case 4:  // SOULSBY
        s.hidexpcoef = 0.3f;
        break;
      case 3:  // WATANABE
        s.hidexpcoef = 0.5f;
        break;
      case 5:  // WU
        s.hidexpcoef = 0.6f;
        break;
      default:
        break;
    }
  }
}

// No hard bottom, then the dataset's, then the tide-gate sills.
void hard_bottom() {
  auto& s = sed_def;
  s.hardbot.resize(cells(), -999.0f);
  if (s.hardbottom) SED_HARDBOTTOM();
  STRUCT_HARDBOTTOM();
}

// Wave-induced transport needs waves; its scaling products and arrays.
void wave_transport() {
  auto& s = sed_def;
  // The global sediment budget starts afresh with the run.
  s.budgetcum = 0.0;
  s.budgetstarted = false;
  s.budgetstore0 = 0.0;
  s.budgetbed0.resize(s.sedbudget ? grid_def.ncells : 0);
  s.budgetbed0.fill(0.0);
  // Each class's balance since the first budgeted step: sized here so that a hot start can
  // restore it before the first step adds to it.
  s.budgetcbalancek.resize(s.sedbudget && !s.singlesize ? s.nsed : 0);
  s.budgetcbalancek.fill(0.0);
  if (run_def.runmode < 3) s.wavesedtrans = false;
  if (!s.wavesedtrans) return;
  s.scalesusroll = s.scalesus * s.scaleonshore * s.scaleroller;
  s.scalebedasym = s.scaleonshore * s.scalebed * s.scalewaveasym;
  s.scalesusund = s.scalesus * s.scaleoffshore * s.scaleundertow;
  s.scalebedund = s.scalebed * s.scaleoffshore * s.scaleundertow;
  for (auto* a : {&s.Qws, &s.wavsedk}) a->resize(cells(), s.nsed, 0.0f);
}

// The total-load correction factors start at the constant factor; the
// profile modes need the table of suspended-load profile integrals.
void init_total_load_correction() {
  auto& s = sed_def;
  for (auto* a : {&s.btk, &s.btk1}) a->resize(cells(), s.nsed, s.tlcorrconst);
  if (run_def.ntlev == 2) s.btk2.resize(cells(), s.nsed, s.tlcorrconst);
  if (s.itlcorr > 0) SUSPROF_TABLE_INIT();
}

// With a constant mixing coefficient the Schmidt-number diffusivity is switched off
// (a huge Schmidt number); without one the coefficient is 0.
void mixing() {
  auto& s = sed_def;
  if (!s.constmix)
    s.cmixcoef = 0.0f;
  else
    s.schmidt = 1.0e25f;
}

}  // namespace

void SED_INIT() {
  auto& s = sed_def;
  derived_constants();
  morph_start_check();
  s.d50.resize(cells(), 0.0f);
  s.d90.resize(cells(), 0.0f);
  if (s.nsed > 1) s.singlesize = false;
  // Classes, limits, layers and their fractions, d50 and d90; then fall velocity and incipient
  // motion of every class.
  SED_BED_SETUP();
  SED_CLASS_PROPERTIES();
  concentration_arrays();
  bed_arrays();
  adaptation_lengths();
  adaptation_check();
  // From here on repose is the critical bed slope, not the angle.
  s.repose = std::tan(s.repose * kDegToRad);
  bed_slope_arrays();
  bailard_fall_velocity_check();
  hiding();
  // The bed-slope correction WU has nothing attached; Wu's hiding factors need one row of
  // fractions per thread, the sorting of a graded bed one row of its classes' terms.
  if (s.ibedslope == 3)
    warn({"WARNING: Bed-slope transport correction WU is not available: no correction applied",
          "  BEDSLOPE_TRANSPORT_FORMULATION DEY or BAILARD corrects for the bed slope"});
  if (s.ihidexp == 3) sed_pbkwu_fit();
  if (!s.singlesize) sed_sortwork_fit();
  // The class labels "01" .. "20" of the per-class datasets are constants of sed_def.
  hard_bottom();
  if (s.wavconst) {
    run_def.runmode = 5;
    sed_const_waves();
  }
  wave_transport();
  s.awatrg = s.awatanabe / hydro_def.rhow / kGrav;
  SED_SOURCES_READ();
  init_total_load_correction();
  mixing();
  size_sed_scratch();
  // The bed set-up's per-cell work arrays went with it; the percentile diameters each layer's
  // datasets gave (dcells) stay with the layers.
}

}  // namespace zor
