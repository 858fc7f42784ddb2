// Flow statistics: at every sampling time of the flow window the flow state of each active cell
// is folded into the accumulators (running maxima, sums, signed extremes); when the window ends
// the sums become time means, the grid smoothness is computed, and the datasets are written
// into the statistics file as pairs of time steps (window start, window end).
#include <algorithm>
#include <cmath>

#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/stat_def.h"
#include "output/stat_smoothness.h"
#include "output/stat_window.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "util/water_lib.h"

namespace zor {

namespace {

// A running maximum.
inline void raise_to(float& acc, float value) { acc = std::max(acc, value); }

// A running maximum that starts at the first sample (signed quantities that may stay negative).
inline void raise_from_first(float& acc, float value, bool first) {
  acc = first ? value : std::max(acc, value);
}

// The sample of largest magnitude, its sign kept.
inline void keep_largest_magnitude(float& acc, float value) {
  if (std::fabs(value) > std::fabs(acc)) acc = value;
}

// One sample of the flow state at every active cell. With c = sqrt(g h) the shallow-water wave
// speed and dt the time step:
//   Courant number        (|u| + c) dt / dx       grid quality (dx/dt) / (|u| + c)
//   Froude number         u / c                   grid quality |u| (dx/dt) / c
//   curvature             (u^2 dv/dx + u v (dv/dy - du/dx) - v^2 du/dy) / |U|^3
// and the same with v and dy. The Courant and grid-quality rows need the cell sizes dx, dy and
// are kept on grids without polygon cells only.
void sample_flow() {
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& a = stat_def.flowacc;
  auto& w = stat_def.flow;
  const bool first = w.nsample == 1;
  const bool sizes = !g.is_mesh();
  const float dt = static_cast<float>(run_def.dtime);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    const float u = f.u(i), v = f.v(i), uv = f.uv(i);
    const float c = std::sqrt(kGrav * f.h(i));
    keep_largest_magnitude(a.cur_max_x(i), u);
    keep_largest_magnitude(a.cur_max_y(i), v);
    raise_to(a.cur_max_mag(i), uv);
    raise_from_first(a.wse_max(i), f.eta(i), first);
    a.cur_res_x(i) += u;
    a.cur_res_y(i) += v;
    a.curvature(i) += CURVATURE_KERNEL(u, v, uv * uv, f.dux(i), f.duy(i), f.dvx(i), f.dvy(i));
    a.hydroperiod(i) += static_cast<float>(f.iwet(i));
    raise_to(a.wse_grad_max(i), std::sqrt(f.dpx(i) * f.dpx(i) + f.dpy(i) * f.dpy(i)) / kGrav);
    raise_to(a.cur_grad_max(i), std::sqrt(f.dux(i) * f.dux(i) + f.duy(i) * f.duy(i)));
    raise_to(a.cur_grad_max(i), std::sqrt(f.dvx(i) * f.dvx(i) + f.dvy(i) * f.dvy(i)));
    a.vx_res_avg(i) += f.rsu(i);
    a.vy_res_avg(i) += f.rsv(i);
    a.pres_res_avg(i) += f.rspp(i);
    raise_to(a.vx_res_max(i), f.rsu(i));
    raise_to(a.vy_res_max(i), f.rsv(i));
    raise_to(a.pres_res_max(i), f.rspp(i));
    raise_from_first(a.froude_max_x(i), u / c, first);
    raise_from_first(a.froude_max_y(i), v / c, first);
    // Second derivatives d(du/dx)/dx, d(du/dy)/dy and the same of v (0 in a dry cell).
    float duxx = 0.0f, duyy = 0.0f, dvxx = 0.0f, dvyy = 0.0f;
    DERXY_AT_CELL(f.iwet, i, f.dux, f.duy, duxx, duyy);
    DERXY_AT_CELL(f.iwet, i, f.dvx, f.dvy, dvxx, dvyy);
    raise_to(a.dudx_max(i), duxx);
    raise_to(a.dudy_max(i), duyy);
    raise_to(a.dvdx_max(i), dvxx);
    raise_to(a.dvdy_max(i), dvyy);
    if (sizes) {
      const float dx = g.dx(i), dy = g.dy(i);
      const float au = std::fabs(u), av = std::fabs(v);
      raise_to(a.gq_courant_x(i), (dx / dt) / (au + c));
      raise_to(a.gq_courant_y(i), (dy / dt) / (av + c));
      raise_to(a.gq_froude_x(i), au * (dx / dt) / c);
      raise_to(a.gq_froude_y(i), av * (dy / dt) / c);
      raise_to(a.courant_max_x(i), (au + c) * dt / dx);
      raise_to(a.courant_max_y(i), (av + c) * dt / dy);
    }
  }
}

// The sums of the window become means over its n samples (n at least 1), and the residual
// current's magnitude is taken from the mean components.
void finish_means() {
  const auto& g = grid_def;
  auto& a = stat_def.flowacc;
  const float n = static_cast<float>(std::max<std::int64_t>(stat_def.flow.nsample, 1));
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    a.cur_res_x(i) /= n;
    a.cur_res_y(i) /= n;
    a.curvature(i) /= n;
    a.hydroperiod(i) /= n;
    a.vx_res_avg(i) /= n;
    a.vy_res_avg(i) /= n;
    a.pres_res_avg(i) /= n;
    a.cur_res_mag(i) = std::sqrt(a.cur_res_x(i) * a.cur_res_x(i) + a.cur_res_y(i) * a.cur_res_y(i));
  }
}

// The window's datasets: zeros at the window start and the statistic at its end; the grid
// quality datasets carry their field at both times. Datasets that need the cell sizes (and the
// smoothness) are written on grids without polygon cells only: 28 datasets there, 19 on a mesh.
void write_window() {
  const auto& g = grid_def;
  auto& w = stat_def.flow;
  const auto& a = stat_def.flowacc;
  stat_window_close(w, "Flow");
  finish_means();
  const bool sizes = !g.is_mesh();
  Array1<float> smooth;
  if (sizes) smoothness_field(smooth);

  const auto& z = stat_zeros();
  const auto pair = [&](const char* name, const Array1<float>& acc, const char* units) {
    stat_pair_scal(name, z, acc, units, w);
  };
  const auto both = [&](const char* name, const Array1<float>& field) {
    stat_pair_scal(name, field, field, "none", w);
  };
  stat_pair_vec("Current_Max", z, z, a.cur_max_x, a.cur_max_y, "m/s", w);
  pair("Current_Max_Mag", a.cur_max_mag, "m/s");
  pair("Water_Level_Max", a.wse_max, "m");
  stat_pair_vec("Current_Residual", z, z, a.cur_res_x, a.cur_res_y, "m/s", w);
  pair("Current_Residual_Mag", a.cur_res_mag, "m/s");
  pair("Flow_Curvature", a.curvature, "1/m");
  pair("Hydroperiod", a.hydroperiod, "none");
  pair("Water_Level_Grad_Max_Mag", a.wse_grad_max, "none");
  pair("Cur_Grad_Max_Mag", a.cur_grad_max, "1/s");
  if (sizes) {
    both("Grid_Qual_Smoothness", smooth);
    both("Grid_Qual_Courant_X", a.gq_courant_x);
    both("Grid_Qual_Courant_Y", a.gq_courant_y);
    both("Grid_Qual_Froude_X", a.gq_froude_x);
    both("Grid_Qual_Froude_Y", a.gq_froude_y);
  }
  pair("Vx_Norm_Res_Avg", a.vx_res_avg, "none");
  pair("Vy_Norm_Res_Avg", a.vy_res_avg, "none");
  pair("Pres_Norm_Res_Avg", a.pres_res_avg, "none");
  pair("Vx_Norm_Res_Max", a.vx_res_max, "none");
  pair("Vy_Norm_Res_Max", a.vy_res_max, "none");
  pair("Pres_Norm_Res_Max", a.pres_res_max, "none");
  if (sizes) {
    pair("Courant_Max_X", a.courant_max_x, "none");
    pair("Courant_Max_Y", a.courant_max_y, "none");
    pair("Froude_Max_X", a.froude_max_x, "none");
    pair("Froude_Max_Y", a.froude_max_y, "none");
  }
  pair("dudx_Max", a.dudx_max, "1/s");
  pair("dudy_Max", a.dudy_max, "1/s");
  pair("dvdx_Max", a.dvdx_max, "1/s");
  pair("dvdy_Max", a.dvdy_max, "1/s");
}

}  // namespace

void FLOW_STAT() {
  auto& w = stat_def.flow;
  if (!w.on) return;
  const double t = run_def.timesec;
  if (stat_take_sample(w, t)) sample_flow();
  if (stat_window_due(w, t)) write_window();
}

}  // namespace zor
