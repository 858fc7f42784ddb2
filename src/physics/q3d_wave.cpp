// Quasi-3D mode for the waves and the sediment: the surface stress of breaking waves, roller and
// wind; the current at the surface (or weighted with the wave orbital motion) that the waves
// feel; and the sediment flux carried by the deviations of the current from its depth mean.
#include <cmath>

#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "physics/q3dprof_lib.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/water_lib.h"
#include "wind/feature.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// Depth-mean vertical eddy viscosity of a wave-driven profile from the surface stress of cell i.
float wave_viscosity(int i, float& tsx, float& tsy) {
  float ustars = 0.0f;
  Q3D_SURFACE_STRESS(i, tsx, tsy, ustars);
  return Q3D_VERTVIS(flow_def.h(i), fric_def.ustar(i), ustars);
}

// Bed stress (tbx, tby) of cell i, less the streaming stress of the wave bottom boundary layer
// along the waves when that is switched on.
void wave_bed_stress(int i, float& tbx, float& tby) {
  if (!fric_def.bblstream) return;
  const auto& st = steer_def;
  const float wt = Q3D_WAVE_TERM(fric_def.zrough(i), st.Worbrep(i), st.Wper(i), st.Wlen(i));
  tbx -= st.wunitx(i) * wt;
  tby -= st.wunity(i) * wt;
}

// Surface-zone profile coefficients of wet cell i with waves: the quadratic profile (surf-zone
// code 1) or the linear-viscosity one (m = 0 for the quadratic).
void surfzone_coef(int i, float tbx, float tby, float& Ax, float& Ay, float& Bx, float& By,
                   float& Mx, float& My, float& m) {
  const float h = flow_def.h(i);
  wave_bed_stress(i, tbx, tby);
  float tsx = 0.0f, tsy = 0.0f;
  const float nut = wave_viscosity(i, tsx, tsy);
  if (q3d_def.iq3dsurf == 1) {
    Q3D_QUAD_COEF(h, tsx, tsy, tbx, tby, nut, Ax, Ay, Bx, By);
    Mx = My = m = 0.0f;
    return;
  }
  float nub = 0.0f, s = 0.0f;
  Q3D_VISSLOPE(h, steer_def.Whgt(i), nut, nub, s);
  Q3D_LINVIS_COEF(h, tsx, tsy, tbx, tby, nub, s, Ax, Ay, Bx, By, Mx, My, m);
}

}  // namespace

// Surface stress of cell i (N/m^2). With waves, the breaking and roller dissipation D per unit
// area acting over the wave's rms amplitude,
//   tau_w = eff (D / c) (H / (2 sqrt 2)) / h,  c = sqrt(g h),
//   D = r 9.81 beta E_r / c + (1 - r) D_b
// (r the roller's share, beta its dissipation coefficient, E_r its energy, D_b the breaking
// dissipation), along the wave direction; without waves the stress passed in stays. The wind
// stress is added: the wind curve's or the cells' stress (held per unit density) in the Eulerian
// frame (curve, gridded field or met stations), the drag on the wind relative to the current in
// the Lagrangian one.
// ustars = sqrt(|tau_s| / rho) is returned and stored.
float Q3D_SURFACE_STRESS(int i, float& tsx, float& tsy, float& ustars) {
  const auto& f = flow_def;
  const auto& w = wind_def;
  const float rhow = hydro_def.rhow;
  if (run_def.runmode >= 3) {
    const auto& st = steer_def;
    const auto& ro = roller_def;
    const float h = f.h(i);
    const float cel = std::sqrt(kGrav * h);
    const float diss = ro.rolleffcoef * kGrav * ro.rolldisscoef * st.Eroller(i) / cel +
                       (1.0f - ro.rolleffcoef) * st.Wdiss(i);
    const float tw = q3d_def.q3dviseff * (diss / cel) * (0.5f * st.Whgt(i) / 1.4142135f) / h;
    tsx = st.wunitx(i) * tw;
    tsy = st.wunity(i) * tw;
  }
  if (w.windframe == 0) {
    if (w.wndcurvon) {
      tsx += rhow * w.tauxcurv;
      tsy += rhow * w.tauycurv;
    } else if (w.wndfldon || w.metstaon) {
      tsx += rhow * w.tauwindx(i);
      tsy += rhow * w.tauwindy(i);
    }
  } else if (w.wndcurvon || w.wndfldon || w.metstaon) {
    const float ex = w.wndcurvon ? w.uwcurv : w.wndx(i);
    const float ey = w.wndcurvon ? w.vwcurv : w.wndy(i);
    const float k = rhow * w.wdragimp(i) / grid_def.areap(i);
    tsx += (ex - f.u(i) + f.us(i)) * k;
    tsy += (ey - f.v(i) + f.vs(i)) * k;
  }
  ustars = std::sqrt(std::sqrt(tsx * tsx + tsy * tsy) / rhow);
  return ustars;
}

// Current at the surface of every computational cell relative to the wave mass-flux velocity:
// U + the surface deviation of the cell's profile (the streamwise profile without waves, the
// surf-zone profile with them). Dry cells give 0.
void Q3D_WAVE_VELOCITY(Array1<float>& x, Array1<float>& y) {
  auto& q = q3d_def;
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& w = wind_def;
  const int ncells = grid_def.ncells;
  const bool waves = run_def.runmode >= 3;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      x(i) = 0.0f;
      y(i) = 0.0f;
      continue;
    }
    float U, V, speed, tbx, tby;
    RELVEL_COMPONENTS(fr.taub(i), f.u(i), f.v(i), f.us(i), f.vs(i), U, V, speed, tbx, tby);
    if (!waves) {
      const float Wx = (w.wndfldon ? w.wndx(i) : w.uwcurv) - U;
      const float Wy = (w.wndfldon ? w.wndy(i) : w.vwcurv) - V;
      const float sigs = WINDDRAG_VECTOR(Wx, Wy);
      const float sigb = Q3D_BOTTOM_FACTOR(fr.uelwc(i), f.uv(i), fr.cfrict(i));
      float Tx = 0.0f, Ty = 0.0f;
      if (q.iq3dtrans >= 1) {
        const float kappa =
            CURVATURE_KERNEL(U, V, f.uv(i) * f.uv(i), f.dux(i), f.duy(i), f.dvx(i), f.dvy(i));
        Q3D_TRANS_COEF(f.h(i), U, V, f.fc(i), sigb, kappa, Tx, Ty);
      }
      if (q.iq3dstream == 1) {
        Q3D_LOG_SURF(U, V, Tx, Ty, sigb, Wx, Wy, sigs, q.udsx(i), q.udsy(i));
      } else if (q.iq3dstream == 2) {
        Q3D_POWER_SURF(U, V, Tx, Ty, NEG2LOG10(sigb), Wx, Wy, q.udsx(i), q.udsy(i));
      }
    } else {
      float Ax, Ay, Bx, By, Mx, My, m;
      surfzone_coef(i, tbx, tby, Ax, Ay, Bx, By, Mx, My, m);
      Q3D_LINVIS_SURF(Ax, Ay, Bx, By, Mx, My, m, q.udsx(i), q.udsy(i));
    }
    x(i) = U + q.udsx(i);
    y(i) = V + q.udsy(i);
  }
}

// The current the waves feel, weighted over the depth with their orbital motion
// (wavenumber 2 pi / L): U + <w du> of the surf-zone profile. Without waves, or where the
// wavelength is not positive, it is the depth-averaged relative current.
void Q3D_WAVE_VELOCITY_WEIGHTED(Array1<float>& x, Array1<float>& y) {
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const int ncells = grid_def.ncells;
  const bool waves = run_def.runmode >= 3;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      x(i) = 0.0f;
      y(i) = 0.0f;
      continue;
    }
    float U, V, speed, tbx, tby;
    RELVEL_COMPONENTS(fr.taub(i), f.u(i), f.v(i), f.us(i), f.vs(i), U, V, speed, tbx, tby);
    float dx = 0.0f, dy = 0.0f;
    if (waves) {
      float Ax, Ay, Bx, By, Mx, My, m;
      surfzone_coef(i, tbx, tby, Ax, Ay, Bx, By, Mx, My, m);
      const float L = steer_def.Wlen(i);
      const float k = L > 0.0f ? kTwoPi / L : 0.0f;
      Q3D_LINVIS_WAVEWEIGHT(f.h(i), k, Ax, Ay, Bx, By, Mx, My, m, dx, dy);
    }
    x(i) = U + dx;
    y(i) = V + dy;
  }
}

// Depth-integrated sediment flux of the current deviations per cell and class (kg/m/s): the
// quadratic profile of the cell's bed and surface stress with a constant eddy viscosity nut,
// and a concentration exp(-b sigma) with b = h ws / nut (mixing as the eddy viscosity) and the
// depth mean Ctk:
//   q = h c_b int_0^1 exp(-b s) du(s) ds,  c_b = Ctk b / (1 - exp(-b)) (Ctk as b -> 0).
// Dry cells get zeros for every class.
void Q3D_PROFILE_SED() {
  auto& q = q3d_def;
  const auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& sd = sed_def;
  const int ncells = grid_def.ncells;
  const int nsed = sd.nsed;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) == 0) {
      for (int k = 1; k <= nsed; ++k) {
        q.q3dsedx(i, k) = 0.0f;
        q.q3dsedy(i, k) = 0.0f;
      }
      continue;
    }
    const float h = f.h(i);
    float U, V, speed, tbx, tby;
    RELVEL_COMPONENTS(fr.taub(i), f.u(i), f.v(i), f.us(i), f.vs(i), U, V, speed, tbx, tby);
    float tsx = 0.0f, tsy = 0.0f;
    const float nut = wave_viscosity(i, tsx, tsy);
    float Ax, Ay, Bx, By;
    Q3D_QUAD_COEF(h, tsx, tsy, tbx, tby, nut, Ax, Ay, Bx, By);
    for (int k = 1; k <= nsed; ++k) {
      const double b = static_cast<double>(h) * sd.wsfall(k) / nut;
      const double shape = b > 1.0e-6 ? b / -std::expm1(-b) : 1.0;
      const float cref = static_cast<float>(h * sd.Ctk(i, k) * shape);
      Q3D_SED_EXP_FLUX(h, sd.wsfall(k), nut, cref, Ax, Ay, Bx, By, q.q3dsedx(i, k),
                       q.q3dsedy(i, k));
    }
  }
}

}  // namespace zor
