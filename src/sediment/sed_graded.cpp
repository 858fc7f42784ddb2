// The graded bed's per-step settings of the size classes: the thickness of the mixing layer,
// the hiding and exposure factors of every class, and the bed-slope corrections of the critical
// shear stress (before the capacity formula) or of the capacity itself (after it).
//
// Each routine is one parallel loop over the cells (Parker's over the cell-class pairs) in
// which an iteration writes only its own cell's entries, so the results do not depend on the
// number of threads. Nothing is allocated per call (Wu's per-thread fractions are module
// scratch, sized once).
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/math_const.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Bounds of the Egiazaroff and Parker factors.
constexpr float kHidingLow = 0.1f, kHidingHigh = 10.0f;

// Cells slower than this (m/s) have no direction of flow: the slope corrections skip them.
constexpr float kSlowFlow = 1.0e-4f;

float bound_hiding(float f) { return std::max(std::min(f, kHidingHigh), kHidingLow); }

// The slope of the bed along the current, sl = (dzb/dx u + dzb/dy v) / |u| (positive where
// the bed rises downstream), and across it, st = (u dzb/dy - v dzb/dx) / |u|.
struct CurrentSlope {
  float along, across;
};
CurrentSlope current_slope(int i) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const float u = f.u(i), v = f.v(i), U = f.uv(i);
  return {(g.dzbx(i) * u + g.dzby(i) * v) / U, (u * g.dzby(i) - g.dzbx(i) * v) / U};
}

}  // namespace

// Mixing-layer thickness (mixing_thickness; db(:,1) its image) of every active cell, wet or dry,
// worked out in single precision, within [dbmin, dbmax]
// (the constant rule: [dbmix, dbmax]) and never below two grains of the median d50:
//   constant rule   db = dbmix;
//   no waves        db = d50 / 0.014, half of a bedform d50 / 0.007 high;
//   waves           db = max(eta, d50 / 0.007) / 2 with the wave-ripple height eta of the
//                   mobility number psi = Uw^2 / (gred d50) and the orbital amplitude
//                   A = Uw T / (2 pi):
//                     eta = 0.22 A                          psi <= 10
//                     eta = 2.8e-13 (250 - psi)^5 A         10 < psi < 250
//                     eta = 0                               psi >= 250
//                   (Nielsen 1992; without waves the rule is the grain-size one).
void MIXING_LAYER() {
  auto& s = sed_def;
  auto& thick = s.mixing_thickness;
  const auto& d50 = s.d50;
  const int ncells = grid_def.ncells;
  const float dbmin = s.dbmin, dbmax = s.dbmax, dbmix = s.dmixlay;

  if (s.constmixlay) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i) thick(i) = std::min(std::max(dbmix, 2.0f * d50(i)), dbmax);
    return;
  }
  if (run_def.runmode < 3) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i)
      thick(i) = std::min(std::max({71.42857f * d50(i), 2.0f * d50(i), dbmin}), dbmax);
    return;
  }
  const auto& Worb = steer_def.Worb;
  const auto& Wper = steer_def.Wper;
  const float gred = s.gred;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float Uw = Worb(i);
    const float psi = Uw * Uw / (gred * d50(i) + 1.0e-15f);
    const float A = Uw * Wper(i) / kTwoPi;
    float eta = 0.0f;
    if (psi <= 10.0f) {
      eta = 0.22f * A;
    } else if (psi < 250.0f) {
      const float r = 250.0f - psi;
      eta = 2.8e-13f * (r * r * r * r * r) * A;
    }
    thick(i) = std::min(std::max({0.5f * std::max(eta, 142.85715f * d50(i)), 2.0f * d50(i), dbmin}),
                        dbmax);
  }
}

// Egiazaroff: each class's factor against the fraction-weighted mean diameter of the mixing
// layer, dm = sum_k pbk(k) diam(k), bounded to [0.1, 10].
void HIDEXPEGIAZAROFF() {
  auto& s = sed_def;
  auto& varsigma = s.varsigma;
  const auto& pbk = s.pbk;
  const auto& diam = s.diam;
  const int ncells = grid_def.ncells, nsed = s.nsed;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float dm = 0.0f;
    for (int k = 1; k <= nsed; ++k) dm += pbk(i, k, 1) * diam(k);
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) = bound_hiding(EGIAZAROFF_FACTOR(diam(k), dm));
  }
}

// Parker: (d50 / diam(k))^m against the median of the mixing layer, bounded to [0.1, 10]; one
// iteration per cell-class pair.
void HIDEXPPARKER() {
  auto& s = sed_def;
  auto& varsigma = s.varsigma;
  const auto& d50 = s.d50;
  const auto& diam = s.diam;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float m = s.hidexpcoef;
  const long npairs = static_cast<long>(ncells) * nsed;
#pragma omp parallel for schedule(static)
  for (long n = 0; n < npairs; ++n) {
    const int i = static_cast<int>(n / nsed) + 1;
    const int k = static_cast<int>(n % nsed) + 1;
    varsigma(i, k) = bound_hiding(std::pow(d50(i) / diam(k), m));
  }
}

void sed_pbkwu_fit() {
  auto& s = sed_def;
  const int maxthreads = std::max(omp_get_max_threads(), 1);
  const int width = sed_pbkwu_width(s.nsed);
  if (s.pbkwu.size(1) < maxthreads || s.pbkwu.size(2) != width)
    s.pbkwu.resize(maxthreads, width, 0.0f);
}

// Wu: each class's factor from the hiding and exposure probabilities in the mixing layer,
// unbounded. The thread copies the cell's fractions into its own row of pbkwu (the set-up sizes
// one row per thread, and the loop runs on no more threads than rows); the rows are padded so
// that two threads never write into one cache line.
void HIDEXPWU() {
  auto& s = sed_def;
  auto& varsigma = s.varsigma;
  auto& work = s.pbkwu;
  const auto& pbk = s.pbk;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float m = s.hidexpcoef;
  if (nsed < 1) return;
  const int rows = std::clamp(omp_get_max_threads(), 1, std::max(work.size(1), 1));
  const std::span<const float> d(s.diam.data(), static_cast<std::size_t>(nsed));
  const auto n = static_cast<std::size_t>(nsed);
#pragma omp parallel for schedule(static) num_threads(rows)
  for (int i = 1; i <= ncells; ++i) {
    float* p = &work(omp_get_thread_num() + 1, 1);
    for (int k = 1; k <= nsed; ++k) p[k - 1] = pbk(i, k, 1);
    const std::span<const float> pc(p, n);
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) = WU_HIDEXP_FACTOR(nsed, d, k, pc, m);
  }
}

// Codes 4 and 5 have no factor in this version: no input selects them, and the factors stay.
void HIDEXPASHIDAMICHIUE() {}
void HIDEXPHAYASHI() {}

// Dey: every class's correction factor times the slope factor of the cell (the same for all
// classes). Cells slower than 1e-4 m/s keep their factors. Without a hiding routine that
// rewrites the factors each step (codes 0, 4 and 5), the slope factor replaces them, so that
// it is not compounded from step to step.
void BEDSLOPECOR_DEY() {
  auto& s = sed_def;
  auto& varsigma = s.varsigma;
  const auto& uv = flow_def.uv;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float tanphi = s.repose;
  const bool rewritten = s.ihidexp >= 1 && s.ihidexp <= 3;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float f = 1.0f;
    if (uv(i) > kSlowFlow) {
      const CurrentSlope sl = current_slope(i);
      f = DEY_SLOPE_FACTOR(sl.along, sl.across, tanphi);
    }
    for (int k = 1; k <= nsed; ++k) varsigma(i, k) = f * (rewritten ? varsigma(i, k) : 1.0f);
  }
}

// Bailard: on the slope s along the current the capacity's bed-load part is scaled by
// 1 - cb s and its suspended part by 1 - cs uelwc s / ws (Bailard 1981), each factor at least
// 0, for every class with a capacity of at least 1e-5 kg/m^3; the suspended share follows,
// within [0, 1]. Cells slower than 1e-4 m/s are left as they are.
void BEDSLOPECOR_BAILARD() {
  auto& s = sed_def;
  auto& CtstarP = s.CtstarP;
  auto& fracsusk = s.fracsusk;
  const auto& wsfall = s.wsfall;
  const auto& uv = flow_def.uv;
  const auto& uelwc = fric_def.uelwc;
  const int ncells = grid_def.ncells, nsed = s.nsed;
  const float cb = s.bsbedcoef, cs = s.bssuscoef;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (!(uv(i) > kSlowFlow)) continue;
    const float sl = current_slope(i).along;
    const float bedfac = std::max(1.0f - cb * sl, 0.0f);
    for (int k = 1; k <= nsed; ++k) {
      const float C = CtstarP(i, k);
      if (!(C >= 1.0e-5f)) continue;
      const float fs = fracsusk(i, k);
      const float Cs = std::max(1.0f - cs * uelwc(i) * sl / wsfall(k), 0.0f) * fs * C;
      const float Cb = (1.0f - fs) * bedfac * C;
      CtstarP(i, k) = Cb + Cs;
      fracsusk(i, k) = std::clamp(Cs / std::max(Cb + Cs, 1.0e-6f), 0.0f, 1.0f);
    }
  }
}

}  // namespace zor
