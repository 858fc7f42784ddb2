/*
 * Decides when a statistics window samples and when it is due, closes it, and writes its results
 * as pairs of time steps. A caller passes the model time in seconds to stat_take_sample, folds the
 * state in when that returns true, and asks stat_window_due whether to write. The close turns the
 * window's times into hours, which the pair writers take as their time stamps, so it comes before
 * the writing. The clock functions work in seconds and do not look at the window's on flag, so the
 * caller must check it first.
 */
#include "output/stat_window.h"

#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

constexpr int kEveryActiveCell = 1;

// Bound to the member itself, so it stays valid when STAT_DEFAULTS assigns a fresh StatDef over
// stat_def.
StatScratch& stat_scratch = stat_def.scratch;

}  // namespace

bool stat_sampling_time(const stat_window_type& w, double t) {
  if (w.tstart > t + kStatTimeTol) return false;
  // Also keeps a zero interval out of the division below.
  if (!(w.tinterval > 0.0)) return true;
  // With an interval of 600 s, t = 1800.00005 gives k = 3 and is 0.00005 s off, so it samples; t =
  // 1500 is 300 s off and does not. As multiples count from time 0, a window starting at 900 s
  // first samples at 1200 s.
  const double k = std::nearbyint(t / w.tinterval);
  return std::fabs(t - k * w.tinterval) <= kStatTimeTol;
}

bool stat_take_sample(stat_window_type& w, double t) {
  // Comparing with the last sampled time keeps a repeated call at the same time from counting
  // twice in nsample.
  if (!stat_sampling_time(w, t) || std::fabs(t - w.tsampled) <= kStatTimeTol) return false;
  w.tsampled = t;
  ++w.nsample;
  return true;
}

bool stat_window_due(const stat_window_type& w, double t) {
  // A negative tend means no end, so such a window is never due.
  return w.tend >= 0.0 && t >= w.tend - kStatTimeTol;
}

void stat_window_close(stat_window_type& w, const char* kind) {
  w.on = false;
  con_lines(
      {"",
       std::string("Writing ") + kind + " Statistics at: " + fmt_F(run_def.timehrs, 7, 2) + " hrs",
       ""});
  // Must run once per window: an end of 7200 s becomes 2, and a second call would divide it again.
  w.tstart /= 3600.0;
  w.tend /= 3600.0;
  w.tinterval /= 3600.0;
}

const Array1<float>& stat_zeros() {
  const int n = grid_def.ncellstot;
  // The fill value is given only when the size changes; the const reference keeps callers from
  // altering the shared field.
  if (stat_scratch.zeros.size() != n) stat_scratch.zeros.resize(n, 0.0f);
  return stat_scratch.zeros;
}

const Array1<float>& stat_ones() {
  const int n = grid_def.ncellstot;
  if (stat_scratch.ones.size() != n) stat_scratch.ones.resize(n, 1.0f);
  return stat_scratch.ones;
}

void stat_pair_scal(const char* name, const Array1<float>& first, const Array1<float>& second,
                    const char* units, const stat_window_type& w) {
  const auto& s = stat_def;
  PLOV_DSET_SCAL_WRITE(s.statfile, s.statpath, name, first, units, w.tstart, kEveryActiveCell);
  PLOV_DSET_SCAL_WRITE(s.statfile, s.statpath, name, second, units, w.tend, kEveryActiveCell);
}

void stat_pair_vec(const char* name, const Array1<float>& first_x, const Array1<float>& first_y,
                   const Array1<float>& second_x, const Array1<float>& second_y, const char* units,
                   const stat_window_type& w) {
  const auto& s = stat_def;
  PLOV_DSET_VEC_WRITE(s.statfile, s.statpath, name, first_x, first_y, units, w.tstart,
                      kEveryActiveCell);
  PLOV_DSET_VEC_WRITE(s.statfile, s.statpath, name, second_x, second_y, units, w.tend,
                      kEveryActiveCell);
}

// The entries point into stat_def and copy no data. Each names the window its array belongs to,
// and STAT_INIT sizes an array only when that window is on, so check the window before using the
// array.
std::vector<NamedAccumulator> stat_accumulators() {
  auto& f = stat_def.flowacc;
  auto& s = stat_def.sedacc;
  auto& l = stat_def.salacc;
  auto& w = stat_def.waveacc;
  return {
      {"Current_Max_X", &f.cur_max_x, &stat_def.flow},
      {"Current_Max_Y", &f.cur_max_y, &stat_def.flow},
      {"Current_Max_Mag", &f.cur_max_mag, &stat_def.flow},
      {"Water_Level_Max", &f.wse_max, &stat_def.flow},
      {"Current_Residual_X", &f.cur_res_x, &stat_def.flow},
      {"Current_Residual_Y", &f.cur_res_y, &stat_def.flow},
      {"Current_Residual_Mag", &f.cur_res_mag, &stat_def.flow},
      {"Flow_Curvature", &f.curvature, &stat_def.flow},
      {"Hydroperiod", &f.hydroperiod, &stat_def.flow},
      {"Water_Level_Grad_Max_Mag", &f.wse_grad_max, &stat_def.flow},
      {"Cur_Grad_Max_Mag", &f.cur_grad_max, &stat_def.flow},
      {"Grid_Qual_Courant_X", &f.gq_courant_x, &stat_def.flow},
      {"Grid_Qual_Courant_Y", &f.gq_courant_y, &stat_def.flow},
      {"Grid_Qual_Froude_X", &f.gq_froude_x, &stat_def.flow},
      {"Grid_Qual_Froude_Y", &f.gq_froude_y, &stat_def.flow},
      {"Vx_Norm_Res_Avg", &f.vx_res_avg, &stat_def.flow},
      {"Vy_Norm_Res_Avg", &f.vy_res_avg, &stat_def.flow},
      {"Pres_Norm_Res_Avg", &f.pres_res_avg, &stat_def.flow},
      {"Vx_Norm_Res_Max", &f.vx_res_max, &stat_def.flow},
      {"Vy_Norm_Res_Max", &f.vy_res_max, &stat_def.flow},
      {"Pres_Norm_Res_Max", &f.pres_res_max, &stat_def.flow},
      {"Courant_Max_X", &f.courant_max_x, &stat_def.flow},
      {"Courant_Max_Y", &f.courant_max_y, &stat_def.flow},
      {"Froude_Max_X", &f.froude_max_x, &stat_def.flow},
      {"Froude_Max_Y", &f.froude_max_y, &stat_def.flow},
      {"dudx_Max", &f.dudx_max, &stat_def.flow},
      {"dudy_Max", &f.dudy_max, &stat_def.flow},
      {"dvdx_Max", &f.dvdx_max, &stat_def.flow},
      {"dvdy_Max", &f.dvdy_max, &stat_def.flow},
      {"Sed_Transp_Max_X", &s.qmax_x, &stat_def.sed},
      {"Sed_Transp_Max_Y", &s.qmax_y, &stat_def.sed},
      {"Sed_Transp_Max_Mag", &s.qmax_mag, &stat_def.sed},
      {"Sed_Transp_Net_X", &s.qnet_x, &stat_def.sed},
      {"Sed_Transp_Net_Y", &s.qnet_y, &stat_def.sed},
      {"Sed_Transp_Net_Mag", &s.qnet_mag, &stat_def.sed},
      {"Sed_Transp_Gross_Mag", &s.qgross_mag, &stat_def.sed},
      {"Conc_Norm_Res", &s.conc_res, &stat_def.sed},
      {"Salinity_Avg", &l.sal_avg, &stat_def.sal},
      {"Salinity_Norm_Res", &l.sal_res, &stat_def.sal},
      {"Wave_Height_Max", &w.hgt_max, &stat_def.wave},
      {"Wave_Breaking_Max", &w.brk_max, &stat_def.wave},
      {"Ursell_Max", &w.ursell_max, &stat_def.wave},
  };
}

}  // namespace zor
