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

struct StatScratch {
  Array1<float> zeros, ones;
};
StatScratch scratch;

}  // namespace

bool stat_sampling_time(const stat_window_type& w, double t) {
  if (w.tstart > t + kStatTimeTol) return false;
  if (!(w.tinterval > 0.0)) return true;
  const double k = std::nearbyint(t / w.tinterval);
  return std::fabs(t - k * w.tinterval) <= kStatTimeTol;
}

bool stat_window_due(const stat_window_type& w, double t) {
  return w.tend >= 0.0 && t >= w.tend - kStatTimeTol;
}

void stat_window_close(stat_window_type& w, const char* kind) {
  w.on = false;
  con_lines(
      {"",
       std::string("Writing ") + kind + " Statistics at: " + fmt_F(run_def.timehrs, 7, 2) + " hrs",
       ""});
  w.tstart /= 3600.0;
  w.tend /= 3600.0;
  w.tinterval /= 3600.0;
}

const Array1<float>& stat_zeros() {
  const int n = grid_def.ncellstot;
  if (scratch.zeros.size() != n) scratch.zeros.resize(n, 0.0f);
  return scratch.zeros;
}

const Array1<float>& stat_ones() {
  const int n = grid_def.ncellstot;
  if (scratch.ones.size() != n) scratch.ones.resize(n, 1.0f);
  return scratch.ones;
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

std::vector<NamedAccumulator> stat_accumulators() {
  auto& f = stat_def.flowacc;
  auto& s = stat_def.sedacc;
  auto& l = stat_def.salacc;
  auto& w = stat_def.waveacc;
  return {
      {"Current_Max_X", &f.cur_max_x},
      {"Current_Max_Y", &f.cur_max_y},
      {"Current_Max_Mag", &f.cur_max_mag},
      {"Water_Level_Max", &f.wse_max},
      {"Current_Residual_X", &f.cur_res_x},
      {"Current_Residual_Y", &f.cur_res_y},
      {"Current_Residual_Mag", &f.cur_res_mag},
      {"Flow_Curvature", &f.curvature},
      {"Hydroperiod", &f.hydroperiod},
      {"Water_Level_Grad_Max_Mag", &f.wse_grad_max},
      {"Cur_Grad_Max_Mag", &f.cur_grad_max},
      {"Grid_Qual_Courant_X", &f.gq_courant_x},
      {"Grid_Qual_Courant_Y", &f.gq_courant_y},
      {"Grid_Qual_Froude_X", &f.gq_froude_x},
      {"Grid_Qual_Froude_Y", &f.gq_froude_y},
      {"Vx_Norm_Res_Avg", &f.vx_res_avg},
      {"Vy_Norm_Res_Avg", &f.vy_res_avg},
      {"Pres_Norm_Res_Avg", &f.pres_res_avg},
      {"Vx_Norm_Res_Max", &f.vx_res_max},
      {"Vy_Norm_Res_Max", &f.vy_res_max},
      {"Pres_Norm_Res_Max", &f.pres_res_max},
      {"Courant_Max_X", &f.courant_max_x},
      {"Courant_Max_Y", &f.courant_max_y},
      {"Froude_Max_X", &f.froude_max_x},
      {"Froude_Max_Y", &f.froude_max_y},
      {"dudx_Max", &f.dudx_max},
      {"dudy_Max", &f.dudy_max},
      {"dvdx_Max", &f.dvdx_max},
      {"dvdy_Max", &f.dvdy_max},
      {"Sed_Transp_Max_X", &s.qmax_x},
      {"Sed_Transp_Max_Y", &s.qmax_y},
      {"Sed_Transp_Max_Mag", &s.qmax_mag},
      {"Sed_Transp_Net_X", &s.qnet_x},
      {"Sed_Transp_Net_Y", &s.qnet_y},
      {"Sed_Transp_Net_Mag", &s.qnet_mag},
      {"Sed_Transp_Gross_Mag", &s.qgross_mag},
      {"Conc_Norm_Res", &s.conc_res},
      {"Salinity_Avg", &l.sal_avg},
      {"Salinity_Norm_Res", &l.sal_res},
      {"Wave_Height_Max", &w.hgt_max},
      {"Wave_Breaking_Max", &w.brk_max},
      {"Ursell_Max", &w.ursell_max},
  };
}

}  // namespace zor
