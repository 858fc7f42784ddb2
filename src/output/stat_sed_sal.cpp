// Sediment, salinity and wave statistics: at every sampling time of their window each folds the
// current state of every active cell into its accumulators; at the first call at or after the
// end of the window the sums become time means and the datasets are written as pairs of time
// steps (window start, window end) into the statistics file.
//
// Each cell's accumulators are touched only by the thread that owns the cell, so the results
// do not depend on the number of threads.
#include <algorithm>
#include <cmath>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/stat_def.h"
#include "output/stat_window.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Of two samples, the one of larger magnitude, its sign kept.
inline float larger_magnitude(float acc, float sample) {
  return std::fabs(sample) > std::fabs(acc) ? sample : acc;
}

// The number of samples a time mean divides by (at least 1, so that a window without samples
// writes zeros).
float sample_count(const stat_window_type& w) {
  return static_cast<float>(std::max<std::int64_t>(w.nsample, 1));
}

// ---- Sediment ----
//   Sed_Transp_Max      the sample of largest |qtx| (x) and |qty| (y), sign kept
//   Sed_Transp_Net      (1/n) sum q                  time mean of the transport vector
//   Sed_Transp_Gross    (1/n) sum |q|                time mean of the transport magnitude
//   Conc_Norm_Res       (1/n) sum resCtkmax

void sed_sample() {
  const auto& sd = sed_def;
  auto& a = stat_def.sedacc;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float qx = sd.qtx(i), qy = sd.qty(i);
    a.qmax_x(i) = larger_magnitude(a.qmax_x(i), qx);
    a.qmax_y(i) = larger_magnitude(a.qmax_y(i), qy);
    a.qnet_x(i) += qx;
    a.qnet_y(i) += qy;
    a.qgross_mag(i) += std::sqrt(qx * qx + qy * qy);
    a.conc_res(i) += sd.resCtkmax(i);
  }
}

void sed_write() {
  auto& w = stat_def.sed;
  auto& a = stat_def.sedacc;
  stat_window_close(w, "Sediment");
  const float ns = sample_count(w);
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    a.qnet_x(i) /= ns;
    a.qnet_y(i) /= ns;
    a.qgross_mag(i) /= ns;
    a.conc_res(i) /= ns;
    a.qmax_mag(i) = std::sqrt(a.qmax_x(i) * a.qmax_x(i) + a.qmax_y(i) * a.qmax_y(i));
    a.qnet_mag(i) = std::sqrt(a.qnet_x(i) * a.qnet_x(i) + a.qnet_y(i) * a.qnet_y(i));
  }
  const auto& z = stat_zeros();
  stat_pair_scal("Ones", stat_ones(), stat_ones(), "none", w);
  stat_pair_vec("Sed_Transp_Max", z, z, a.qmax_x, a.qmax_y, "kg/m/s", w);
  stat_pair_scal("Sed_Transp_Max_Mag", z, a.qmax_mag, "kg/m/s", w);
  stat_pair_vec("Sed_Transp_Net", z, z, a.qnet_x, a.qnet_y, "kg/m/s", w);
  stat_pair_scal("Sed_Transp_Net_Mag", z, a.qnet_mag, "kg/m/s", w);
  stat_pair_scal("Sed_Transp_Gross_Mag", z, a.qgross_mag, "kg/m/s", w);
  stat_pair_scal("Conc_Norm_Res", z, a.conc_res, "none", w);
}

// ---- Salinity ----
//   Salinity_Avg        (1/n) sum sal
//   Salinity_Norm_Res   (1/n) sum ressal

void sal_sample() {
  const auto& sd = sal_def;
  auto& a = stat_def.salacc;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    a.sal_avg(i) += sd.sal(i);
    a.sal_res(i) += sd.ressal(i);
  }
}

void sal_write() {
  auto& w = stat_def.sal;
  auto& a = stat_def.salacc;
  stat_window_close(w, "Salinity");
  const float ns = sample_count(w);
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    a.sal_avg(i) /= ns;
    a.sal_res(i) /= ns;
  }
  const auto& z = stat_zeros();
  stat_pair_scal("Salinity_Avg", z, a.sal_avg, "none", w);
  stat_pair_scal("Salinity_Norm_Res", z, a.sal_res, "none", w);
}

// ---- Waves ----
//   Wave_Height_Max     max H
//   Wave_Breaking_Max   max D                   breaking dissipation
//   Ursell_Max          max H L^2 / h^3         h the total depth
// The fields are non-negative, so the maxima start at 0.

// The wave fields are there only when a wave model is coupled to the flow.
bool wave_fields_present() {
  const auto& s = steer_def;
  const int n = grid_def.ncells;
  return s.Whgt.size() >= n && s.Wlen.size() >= n && s.Wdiss.size() >= n;
}

void wave_sample() {
  const auto& s = steer_def;
  const auto& h = flow_def.h;
  auto& a = stat_def.waveacc;
  const int n = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    const float hw = s.Whgt(i), lw = s.Wlen(i), d = h(i);
    a.hgt_max(i) = std::max(a.hgt_max(i), hw);
    a.brk_max(i) = std::max(a.brk_max(i), s.Wdiss(i));
    if (d > 0.0f) a.ursell_max(i) = std::max(a.ursell_max(i), hw * lw * lw / (d * d * d));
  }
}

void wave_write() {
  auto& w = stat_def.wave;
  const auto& a = stat_def.waveacc;
  stat_window_close(w, "Wave");
  const auto& z = stat_zeros();
  stat_pair_scal("Wave_Height_Max", z, a.hgt_max, "none", w);
  stat_pair_scal("Wave_Breaking_Max", z, a.brk_max, "none", w);
  stat_pair_scal("Ursell_Max", z, a.ursell_max, "none", w);
}

}  // namespace

void SED_STAT() {
  auto& w = stat_def.sed;
  if (!w.on) return;
  const double t = run_def.timesec;
  if (stat_take_sample(w, t)) sed_sample();
  if (stat_window_due(w, t)) sed_write();
}

void SAL_STAT() {
  auto& w = stat_def.sal;
  if (!w.on) return;
  const double t = run_def.timesec;
  if (stat_take_sample(w, t)) sal_sample();
  if (stat_window_due(w, t)) sal_write();
}

void WAVE_STAT() {
  auto& w = stat_def.wave;
  if (!w.on) return;
  const double t = run_def.timesec;
  if (wave_fields_present() && stat_take_sample(w, t)) wave_sample();
  if (stat_window_due(w, t)) wave_write();
}

}  // namespace zor
