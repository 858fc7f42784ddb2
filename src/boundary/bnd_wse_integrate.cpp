// Set-up of the water level along an open boundary by the local forcing of waves, wind and
// atmospheric pressure. A level given for a whole string (a tide, a time series) carries no
// slope, yet the forcing along the string holds one up: the depth-integrated momentum balance
// along the string without acceleration and friction,
//   g h d(eta)/ds = F,
// integrated with the trapezoidal rule between neighbouring string cells a and b,
//   eta_b - eta_a = (F_a + F_b) (s_b - s_a) / ((h_a + h_b) g).
// A dry cell holds no water and so no slope: a step into or out of a dry cell carries the set-up
// over unchanged, and the wet cells either side of a dry stretch differ by the set-up of the wet
// water alone (the working depth of a dry cell, the drying depth, would turn the wind on a bar
// into a jump of tenths of a metre).
#include <algorithm>
#include <cmath>

#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "discretisation/der_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "physics/q3d_def.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// The quantities of one momentum component: x (u, wavestrx, ...) or y (v, wavestry, ...).
struct ForcingAxis {
  const Array1<float>& wavestr;  // wave force / rho
  const Array1<float>& wunit;    // wave direction, this component
  const Array1<float>& f3d_a;    // dispersion coefficient differentiated along x
  const Array1<float>& f3d_b;    // ... along y
  const Array1<float>& vel;      // current
  const Array1<float>& vels;     // wave mass-flux velocity
  float taucurv;                 // wind-curve stress / rho
  float wndcurv;                 // wind-curve velocity
  const Array1<float>& tauwind;  // wind-field stress / rho
  const Array1<float>& wnd;      // wind-field velocity
  const Array1<float>& dpatm;    // pressure gradient / rho
};

// Forcing per unit area and density along one axis at cell i (m^2/s^2):
//   waves (run modes with waves):  W + S e / rho - (d Fxx/dx + d Fxy/dy) + Kb us / A
//       W the wave force, S the streaming stress of the wave bottom boundary layer along the
//       wave direction e, F the quasi-3D dispersion coefficients, Kb the implicit bed friction
//       acting on the wave mass-flux velocity us;
//   wind:  tau / rho (Eulerian) or Kw (W_wind - u + us) / A (relative to the current);
//   air pressure:  - h dPa/dx / rho.
// The wind terms take the sources the momentum equations take: a wind curve before wind fields
// or met stations.
float forcing(int i, const ForcingAxis& c) {
  const auto& f = flow_def;
  const auto& w = wind_def;
  const float areap = grid_def.areap(i);
  float F = 0.0f;
  if (run_def.runmode >= 3) {
    const auto& st = steer_def;
    F = c.wavestr(i);
    if (fric_def.bblstream)
      F += Q3D_WAVE_TERM(fric_def.zrough(i), st.Worbrep(i), st.Wper(i), st.Wlen(i)) * c.wunit(i) /
           hydro_def.rhow;
    if (q3d_def.q3dmode) {
      float da = 0.0f, db = 0.0f;
      DERX_AT_CELL(flow_def.iwet, i, c.f3d_a, da);
      DERY_AT_CELL(flow_def.iwet, i, c.f3d_b, db);
      F -= da + db;
    }
    if (hydro_def.wavemassflux) F += fric_def.bfricimp(i) * c.vels(i) / areap;
  }
  const bool fields = w.wndfldon || w.metstaon;
  if (w.windframe == 0) {
    if (w.wndcurvon)
      F += c.taucurv;
    else if (fields)
      F += c.tauwind(i);
  } else if (w.wndcurvon) {
    F += (c.wndcurv - c.vel(i) + c.vels(i)) * w.wdragimp(i) / areap;
  } else if (fields) {
    F += (c.wnd(i) - c.vel(i) + c.vels(i)) * w.wdragimp(i) / areap;
  }
  if (w.presfldon) F -= c.dpatm(i) * f.h(i);
  return F;
}

// Half of a trapezoidal step, (F_a + F_b) ds / ((h_a + h_b) g).
float setup_step(float Fa, float Fb, float ds, float ha, float hb) {
  return (Fa + Fb) * ds / (ha + hb) / kGrav;
}

}  // namespace

float BND_FORCING_X(int i) {
  const auto& st = steer_def;
  const auto& q = q3d_def;
  const auto& f = flow_def;
  const auto& w = wind_def;
  return forcing(i, {st.wavestrx, st.wunitx, q.f3dxx, q.f3dxy, f.u, f.us, w.tauxcurv, w.uwcurv,
                     w.tauwindx, w.wndx, w.dpatmx});
}

float BND_FORCING_Y(int i) {
  const auto& st = steer_def;
  const auto& q = q3d_def;
  const auto& f = flow_def;
  const auto& w = wind_def;
  return forcing(i, {st.wavestry, st.wunity, q.f3dxy, q.f3dyy, f.v, f.vs, w.tauycurv, w.vwcurv,
                     w.tauwindy, w.wndy, w.dpatmy});
}

void bnd_work_reserve(int n) {
  auto& b = bnd_def;
  if (b.bndfx.size() >= n) return;
  b.bndfx.resize(n, 0.0f);
  b.bndfy.resize(n, 0.0f);
  b.bndsetup.resize(n, 0.0f);
}

// The set-up d is integrated from the middle entry m = max(1, n/2) (d_m = 0) forward to the
// last entry and backward to the first; ea = eb + d. The open face of each entry tells the
// direction of the string there: a north or south face (|ny| ~ 1) lies on a string along x, an
// east or west face on a string along y, an oblique face takes both terms.
void BND_WSE_INTEGRATE(int n, const Array1<int>& cells, const Array1<int>& faces,
                       const Array1<float>& eb, Array1<float>& ea) {
  if (n < 1) return;
  const auto& g = grid_def;
  const auto& h = flow_def.h;
  bnd_work_reserve(n);
  auto& Fx = bnd_def.bndfx;
  auto& Fy = bnd_def.bndfy;
  auto& d = bnd_def.bndsetup;
  for (int k = 1; k <= n; ++k) {
    Fx(k) = BND_FORCING_X(cells(k));
    Fy(k) = BND_FORCING_Y(cells(k));
  }
  // Entry k from its known neighbour kn.
  auto step = [&](int k, int kn) {
    const int i = cells(k), in = cells(kn), j = faces(k);
    if (!cell_wet(i) || !cell_wet(in)) {
      d(k) = d(kn);
      return;
    }
    const float x_term =
        setup_step(Fx(k), Fx(kn), static_cast<float>(centre_x(i) - centre_x(in)), h(i), h(in));
    const float y_term =
        setup_step(Fy(k), Fy(kn), static_cast<float>(centre_y(i) - centre_y(in)), h(i), h(in));
    const NormalAxis axis = face_axis(g.fnx(i, j), g.fny(i, j));
    if (axis == NormalAxis::y)
      d(k) = d(kn) + x_term;
    else if (axis == NormalAxis::x)
      d(k) = d(kn) + y_term;
    else
      d(k) = d(kn) + x_term + y_term;
  };
  const int m = std::max(1, n / 2);
  d(m) = 0.0f;
  for (int k = m + 1; k <= n; ++k) step(k, k - 1);
  for (int k = m - 1; k >= 1; --k) step(k, k + 1);
  for (int k = 1; k <= n; ++k) ea(k) = eb(k) + d(k);
}

}  // namespace zor
