// Flow to wave: the water level, the currents and the bed of the flow cells carried onto the
// wave grid through the flow-to-wave weights, into the exchange arrays the wave model reads
// (wveta, wvu, wvv and, with the bed method, wvdep). The total depth wgh is left on the wave
// grid for the dry tests of the wave-to-flow transfer and the roller.
//
// Value at a wave point (i, j) with its n donor cells c_k and weights w_k:
//   G(i, j) = sum_{k=1..n} w_k F(c_k)        (0 at a point without donors, n <= 0)
// Inside the flow grid the weights sum to 1; beyond its edge the one donor is the nearest
// boundary cell with a weight that tapers to 0 at the extrapolation distance.
//
// Dry rule: a wave point is dry when its still depth plus the level passed is below the
// drying depth hmin (strictly: depth + level = hmin is wet). A dry point gets level 0, no bed
// update, and keeps the wave model's own depth.
//
// A point without donors (a closed basin has no boundary cells to extrapolate from, and a
// weight set may hold such points) takes the interpolated 0 everywhere: level 0 (plus the tide
// difference of method 3), currents 0, and its own depth.
#include <fmt/format.h>

#include <cmath>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/q3d_def.h"
#include "physics/q3dprof_lib.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {

namespace {

// body(i, j) for every wave point, in one parallel loop over all points (the two indices
// collapsed into one, columns outside, rows inside); each call writes only its own point.
template <class Body>
void f2w_each_point(int ni, int nj, const Body& body) {
#pragma omp parallel for collapse(2) schedule(static)
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) body(i, j);
}

// Water level passed to the waves (eta on the wave grid), by method:
//   0  eta = 0
//   1  eta = zs                                  zs = p / g interpolated from the flow cells
//   2  eta = tide(wave time)
//   3  eta = zs + tide(wave time) - tide(flow time)   (any method other than 0, 1, 2)
// Dry points (still depth + eta < hmin) get eta = 0, wet fraction 0 and their own depth.
void f2w_water_level() {
  auto& s = steer_def;
  const auto& wvdep = wave_def.wvdep;
  auto& wgeta = s.wgeta;
  auto& wgdep = s.wgdep;
  auto& wetwav = s.wetwav;
  const float hmin = hydro_def.hmin;
  const int method = run_def.iwavwse >= 0 && run_def.iwavwse <= 2 ? run_def.iwavwse : 3;
  if (method == 0) {
    report({"   wse(wave_time,wave_grid)=0.0"});
  } else if (method == 1) {
    report({"   wse(wave_time,wave_grid)=wse(flow_time,flow_grid)"});
  } else if (method == 3) {
    report({"   wse(wave_time,wave_grid)=wse(flow_time,flow_grid)",
            "            +tide(wave_time)-tide(flow_time)",
            fmt::format("   tide(flow_time)= {:g} tide(wave_time)= {:g}", s.tideflow, s.tidewave)});
  }
  if (method == 1 || method == 3) INTPOLATE_FLWAV(flow_def.p, wgeta);
  const float tidewave = s.tidewave;
  const float dtide = method == 3 ? s.tidewave - s.tideflow : 0.0f;
  f2w_each_point(s.wni, s.wnj, [&](int i, int j) {
    const float eta = method == 0 ? 0.0f : method == 2 ? tidewave : level_of(wgeta(i, j)) + dtide;
    if (wvdep(i, j) + eta < hmin) {
      wgeta(i, j) = 0.0f;
      wetwav(i, j) = 0.0f;
      wgdep(i, j) = wvdep(i, j);
    } else {
      wgeta(i, j) = eta;
    }
  });
}

// Currents passed to the waves, by method: 0 none; 1 the flow current the quasi-3D setting
// chooses (MEAN: u - us, v - vs; SURFACE: the surface current; NONE and WEIGHTED: nothing,
// uflwav and vflwav stay zero), turned from the flow grid's frame into the wave grid's by
// a = gridangle - wvazim (counter-clockwise):
//   u_w = U cos a - V sin a,   v_w = U sin a + V cos a
// A point whose still depth plus the level just passed is below hmin gets no current. Any
// other method leaves the currents of the previous transfer.
void f2w_currents() {
  auto& s = steer_def;
  auto& wgu = s.wgu;
  auto& wgv = s.wgv;
  if (run_def.iwavvel == 0) {
    report({"   vel(wave_time,wave_grid)=0.0"});
    f2w_each_point(s.wni, s.wnj, [&](int i, int j) {
      wgu(i, j) = 0.0f;
      wgv(i, j) = 0.0f;
    });
    return;
  }
  if (run_def.iwavvel != 1) return;
  report({"   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)"});
  auto& uflwav = s.uflwav;
  auto& vflwav = s.vflwav;
  if (q3d_def.iq3dwavvel == 1) {
    const auto& f = flow_def;
    const int ncellstot = grid_def.ncellstot;
#pragma omp parallel for schedule(static)
    for (int c = 1; c <= ncellstot; ++c) {
      uflwav(c) = f.u(c) - f.us(c);
      vflwav(c) = f.v(c) - f.vs(c);
    }
  } else if (q3d_def.iq3dwavvel == 2) {
    Q3D_WAVE_VELOCITY(uflwav, vflwav);
  }
  INTPOLATE_FLWAV(uflwav, wgu);
  INTPOLATE_FLWAV(vflwav, wgv);
  const float a = (grid_def.gridangle - wave_def.wvazim) * kDegToRad;
  const float cosa = std::cos(a), sina = std::sin(a);
  const auto& wvdep = wave_def.wvdep;
  const auto& wgeta = s.wgeta;
  const float hmin = hydro_def.hmin;
  f2w_each_point(s.wni, s.wnj, [&](int i, int j) {
    if (wvdep(i, j) + wgeta(i, j) < hmin) {
      wgu(i, j) = 0.0f;
      wgv(i, j) = 0.0f;
      return;
    }
    const float U = wgu(i, j), V = wgv(i, j);
    wgu(i, j) = U * cosa - V * sina;
    wgv(i, j) = U * sina + V * cosa;
  });
}

// Bed passed to the waves. With the bed method the wave depth becomes the flow's depth
// -zb interpolated, but only where the point is covered almost wholly (wet fraction above
// 0.95) by cells wet since the last wave run; elsewhere the wave model keeps its depth (the
// depth file's, or that of the last update). Without the method the working depth is the
// wave model's own.
void f2w_bed() {
  auto& s = steer_def;
  auto& wvdep = wave_def.wvdep;
  auto& wgdep = s.wgdep;
  const auto& wetwav = s.wetwav;
  const auto& iflwav = s.iflwav;
  if (run_def.iwavzb == 1) {
    f2w_each_point(s.wni, s.wnj, [&](int i, int j) {
      if (iflwav(i, j, 0) <= 0) wgdep(i, j) = wvdep(i, j);
      if (wetwav(i, j) > 0.95f) wvdep(i, j) = wgdep(i, j);
    });
  } else {
    f2w_each_point(s.wni, s.wnj, [&](int i, int j) { wgdep(i, j) = wvdep(i, j); });
  }
}

}  // namespace

void INTPOLATE_FLWAV(const Array1<float>& f, Array2<float>& g) {
  const auto& s = steer_def;
  const auto& iflwav = s.iflwav;
  const auto& cflwav = s.cflwav;
  const int ni = s.wni, nj = s.wnj;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int n = iflwav(i, j, 0);
      float sum = 0.0f;
      for (int k = 1; k <= n; ++k) sum += f(iflwav(i, j, k)) * cflwav(i, j, k);
      g(i, j) = sum;
    }
}

void SETWAVE() {
  auto& s = steer_def;
  auto& w = wave_def;
  con_line("");
  con_line(" Starting flow-to-wave interpolation");
  // Share of each wave point covered by flow cells wet since the last wave run.
  INTPOLATE_FLWAV(s.wetsteer, s.wetwav);
  if (run_def.iwavzb == 1) {
    // Bed elevation (positive up) becomes depth (positive down).
    INTPOLATE_FLWAV(grid_def.zb, s.wgdep);
    for (int i = 1; i <= s.wni; ++i)
      for (int j = 1; j <= s.wnj; ++j) s.wgdep(i, j) = -s.wgdep(i, j);
  }
  {
    const DiagHold diag;
    f2w_water_level();
    f2w_currents();
  }
  f2w_each_point(s.wni, s.wnj, [&](int i, int j) {
    w.wveta(i, j) = s.wgeta(i, j);
    w.wvu(i, j) = s.wgu(i, j);
    w.wvv(i, j) = s.wgv(i, j);
  });
  f2w_bed();
  for (int i = 1; i <= s.wni; ++i)
    for (int j = 1; j <= s.wnj; ++j) s.wgh(i, j) = s.wgeta(i, j) + s.wgdep(i, j);
  con_line(" Flow-to-wave interpolation complete");
  con_line("");
}

}  // namespace zor
