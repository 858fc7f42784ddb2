// The explicit flow predictor and the cross-diffusion terms of the turbulent stresses. Neither
// is part of the implicit flow step; both are offered for schemes that want them.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "discretisation/advection_weights.h"
#include "discretisation/deferred_corrections.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// Root-mean-square distance of the reference state (the last prediction, or with the predictor
// off the previous time level) from the current one, over the computational cells, summed
// serially in single precision:
//   rms(a, b) = sqrt(sum_i (a_i - b_i)^2 / ncells)
void pred_report() {
  const auto& f = flow_def;
  const int n = grid_def.ncells;
  const bool pc = run_def.predcor;
  const auto& hr = pc ? f.hpred : f.h1;
  const auto& ur = pc ? f.upred : f.u1;
  const auto& vr = pc ? f.vpred : f.v1;
  float sh = 0.0f, su = 0.0f, sv = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float dh = hr(i) - f.h(i), du = ur(i) - f.u(i), dv = vr(i) - f.v(i);
    sh += dh * dh;
    su += du * du;
    sv += dv * dv;
  }
  const float cells = static_cast<float>(std::max(n, 1));
  std::string line;
  for (const float s : {sh, su, sv}) line += "   " + fmt_ES(std::sqrt(s / cells), 12, 4);
  report({"RMSE of predicted values: ", line});
}

// Momentum system of the predictor, without the time derivative, every face weighted by the
// hybrid scheme whatever the advection scheme (bf = bfricimp of the last momentum assembly):
//   su = (f v - dp/dx) h A - bf u,   sv = (-f u - dp/dy) h A - bf v,   sp = -bf
//   a_k = AP_HYBRID(visk hk ds/dn, F_k)
// plus the wind (Lagrangian drag on the wind relative to the current, or the Eulerian stress
// times A), the wave force and the wave mass-flux term with waves, and the air-pressure
// gradient where a pressure field is given.
void pred_assemble() {
  const auto& g = grid_def;
  const auto& r = run_def;
  const auto& w = wind_def;
  const auto& st = steer_def;
  auto& f = flow_def;
  const auto& areap = g.areap;
  const auto& dsxy = g.dsxy;
  const auto& bfricimp = fric_def.bfricimp;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& h = f.h;
  const int ncells = g.ncells;
  // The wind curve takes precedence over wind fields and met stations (their wind in wndx,
  // wndy and their stress in tauwindx, tauwindy).
  const bool lagr = w.windframe == 1;
  const bool curve = w.wndcurvon;
  const bool wind = curve || w.wndfldon || w.metstaon;
  const bool waves = r.runmode >= 3;
  const bool massflux = waves && hydro_def.wavemassflux;
  const bool airpres = w.presfldon;
  // The wind stress as the level's operator takes it (wind_stress_operator_part).
  const bool wind_op = w.stress_operator_on();

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float A = areap(i);
    const float bf = bfricimp(i);
    float sui = (f.fc(i) * v(i) - f.dpx(i)) * h(i) * A - bf * u(i);
    float svi = (-f.fc(i) * u(i) - f.dpy(i)) * h(i) * A - bf * v(i);
    float spi = -bf;
    if (wind && lagr) {
      const float kw = w.wdragimp(i);
      sui += (curve ? w.uwcurv : w.wndx(i)) * kw;
      svi += (curve ? w.vwcurv : w.wndy(i)) * kw;
      spi -= kw;
    } else if (wind) {
      sui += (curve ? w.tauxcurv : w.tauwindx(i)) * A;
      svi += (curve ? w.tauycurv : w.tauwindy(i)) * A;
    }
    if (waves) {
      sui += st.wavestrx(i) * A;
      svi += st.wavestry(i) * A;
    }
    if (massflux) {
      sui += bf * f.us(i);
      svi += bf * f.vs(i);
    }
    if (airpres) {
      sui -= h(i) * w.dpatmx(i) * A;
      svi -= h(i) * w.dpatmy(i) * A;
    }
    if (wind_op) {
      sui -= h(i) * w.dwsx(i) * A;
      svi -= h(i) * w.dwsy(i) * A;
    }
    f.su(i) = sui;
    f.sv(i) = svi;
    f.sp(i) = spi;
    for (int k = 1; k <= g.ncface(i); ++k)
      f.acoef(i, k) = AP_HYBRID(f.visk(i, k) * f.hk(i, k) * dsxy(i, k), f.flux(i, k));
  }
}

// Higher-order advection and skewness corrections of the predictor's sources.
void pred_deferred_corrections() {
  auto& f = flow_def;
  const int scheme = f.advscheme;
  if (scheme == 4) {
    DEFCORHLPAGRAD(flow_faces(), f.u, f.dux, f.duy, f.su);
    DEFCORHLPAGRAD(flow_faces(), f.v, f.dvx, f.dvy, f.sv);
  } else if (scheme >= 5 && scheme <= 8) {
    const PsiFunction psi = scheme_nvd_weight(scheme);
    DEFCORGAMMAGRAD(flow_faces(), psi, f.u, f.dux, f.duy, f.su);
    DEFCORGAMMAGRAD(flow_faces(), psi, f.v, f.dvx, f.dvy, f.sv);
  }
  if (f.skewcor) DEFCORPARAGRADVEC(flow_faces(), f.dux, f.duy, f.dvx, f.dvy, f.su, f.sv);
}

// Diagonal sources of the two components: sp, less the log-law drag of the walls of a wet cell
// (faces towards a dry cell), taken at half the cell width across the face over the wall
// roughness length wallfac z0:
//   wall along x (north/south face):  spu -= Cd |u| h ds
//   wall along y (east/west face):    spv -= Cd |v| h ds
//   oblique wall (a mesh face):       spu, spv -= Cd |U_t| h ds,  U_t = U - (U.n) n
// as the momentum step's wall friction classifies and treats them, and the wall face loses its
// coefficient.
void pred_wall_friction() {
  const auto& g = grid_def;
  const auto& fr = fric_def;
  auto& f = flow_def;
  const int ncells = g.ncells;
  const bool wallfric = fr.wallfric;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float spu = f.sp(i), spv = f.sp(i);
    if (wallfric && f.iwet(i) != 0) {
      const float z0 = fr.wallfac * fr.zrough(i);
      for (int k = 1; k <= g.ncface(i); ++k) {
        if (f.iwet(g.cell2cell(i, k)) != 0) continue;
        const float nx = g.fnx(i, k), ny = g.fny(i, k);
        const float half_width = std::fabs(g.rnx(i, k) * nx + g.rny(i, k) * ny);
        const float cd = CDRAG_LOGLAW(half_width, z0);
        const float wall_area = f.h(i) * g.ds(i, k);
        const NormalAxis axis = face_axis(nx, ny);
        if (axis == NormalAxis::y) {
          spu -= cd * std::fabs(f.u(i)) * wall_area;
        } else if (axis == NormalAxis::x) {
          spv -= cd * std::fabs(f.v(i)) * wall_area;
        } else {
          const float un = nx * f.u(i) + ny * f.v(i);
          const float ut_x = f.u(i) - nx * un, ut_y = f.v(i) - ny * un;
          const float drag = cd * std::sqrt(ut_x * ut_x + ut_y * ut_y) * wall_area;
          spu -= drag;
          spv -= drag;
        }
        f.acoef(i, k) = 0.0f;
      }
    }
    f.spu(i) = spu;
    f.spv(i) = spv;
  }
}

// Explicit sweep: the depth from the face fluxes, then each component from its system with
// the storage coefficient ap = hpred A / dt,
//   hpred = h - dt/A sum_k F_k
//   upred = (sum_k a_k u_nb + su + u (ap - sum_k a_k)) / (ap - spu)     (v alike)
// A dry cell keeps its depth; a dry cell, and a cell whose depth would fall below the drying
// depth (it is kept at hmin), get zero velocities.
void pred_sweep() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const int ncells = g.ncells;
  const float dt = static_cast<float>(run_def.dtime);
  const float hmin = hydro_def.hmin;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float A = g.areap(i);
    const int nf = g.ncface(i);
    float out = 0.0f;
    for (int k = 1; k <= nf; ++k) out += f.flux(i, k);
    float hp = f.h(i) - static_cast<float>(f.iwet(i)) * dt / A * out;
    const bool still = f.iwet(i) == 0 || hp < hmin;
    hp = std::max(hp, hmin);
    const float ap = hp * A / dt;
    f.hpred(i) = hp;
    f.apred(i) = ap;
    if (still) {
      f.upred(i) = 0.0f;
      f.vpred(i) = 0.0f;
      continue;
    }
    float sa = 0.0f, sau = 0.0f, sav = 0.0f;
    for (int k = 1; k <= nf; ++k) {
      const int nb = g.cell2cell(i, k);
      const float a = f.acoef(i, k);
      sa += a;
      sau += a * f.u(nb);
      sav += a * f.v(nb);
    }
    f.upred(i) = (sau + f.su(i) + f.u(i) * (ap - sa)) / (ap - f.spu(i));
    f.vpred(i) = (sav + f.sv(i) + f.v(i) * (ap - sa)) / (ap - f.spv(i));
  }
}

void pred_copy() {
  auto& f = flow_def;
  const int ncells = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    f.h(i) = f.hpred(i);
    f.u(i) = f.upred(i);
    f.v(i) = f.vpred(i);
  }
}

}  // namespace

void FLOW_PRED() {
  pred_report();
  if (!run_def.predcor) return;
  pred_assemble();
  pred_deferred_corrections();
  pred_wall_friction();
  pred_sweep();
  pred_copy();
}

// Forward-Euler step of each cell from the current state (h, u, v and their gradients):
//   hpred = h - dt/A sum_k F_k
//   u* = u + dt ((f - du/dy) v - du/dx u + Fx/h - dp/dx)
//   v* = v + dt (-(dv/dx + f) u - dv/dy v + Fy/h - dp/dy)
//   upred = u* / (1 + r dt/h),  vpred = v* / (1 + r dt/h)
// with the boundary forcing per unit area (Fx, Fy) and the bottom-friction rate r = Cd |U*|
// (with waves the drag per unit velocity of the wave-current stress at U*). A dry cell, and a
// cell whose depth would fall below the drying depth (kept at hmin), get zero velocities. The
// prediction replaces h, u, v at once; then the face depths by the face weights and the face
// fluxes from the predicted velocities, zero where a cell of the face is dry.
void flow_pred_euler() {
  const auto& g = grid_def;
  const auto& fr = fric_def;
  const auto& st = steer_def;
  auto& f = flow_def;
  const int ncells = g.ncells;
  const float dt = static_cast<float>(run_def.dtime);
  const float hmin = hydro_def.hmin;
  const bool waves = run_def.runmode >= 3;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float out = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) out += f.flux(i, k);
    const float h = f.h(i), u = f.u(i), v = f.v(i);
    float hp = h - static_cast<float>(f.iwet(i)) * dt / g.areap(i) * out;
    float up = 0.0f, vp = 0.0f;
    if (f.iwet(i) == 0 || hp < hmin) {
      hp = std::max(hp, hmin);
    } else {
      const float fc = f.fc(i);
      up = u + dt * ((fc - f.duy(i)) * v - f.dux(i) * u + BND_FORCING_X(i) / h - f.dpx(i));
      vp = v + dt * (-(f.dvx(i) + fc) * u - f.dvy(i) * v + BND_FORCING_Y(i) / h - f.dpy(i));
      const float rate =
          waves ? FRIC_WAVE_CURRENT_STRESS(h, fr.cfrict(i), fr.zrough(i), up, vp, f.us(i), f.vs(i),
                                           st.Worb(i), st.Worbrep(i), st.Wper(i), st.Wang(i))
                : fr.cfrict(i) * std::sqrt(up * up + vp * vp);
      const float damp = 1.0f + rate * dt / h;
      up /= damp;
      vp /= damp;
    }
    f.hpred(i) = f.h(i) = hp;
    f.upred(i) = f.u(i) = up;
    f.vpred(i) = f.v(i) = vp;
  }
  const auto& fintp = intp_lib.fintp;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int nb = g.cell2cell(i, k), l = g.llec2llec(i, k);
      const float w = fintp(i, k);
      const float hface = w * f.h(nb) + (1.0f - w) * f.h(i);
      f.hk(i, k) = hface;
      f.hk(nb, l) = hface;
      set_flux(i, k, nb, wet_face(i, nb) ? face_flux_from_velocities(i, k, nb) : 0.0f);
    }
  }
}

// Cross-derivative parts of the depth-integrated turbulent stresses, with nu = vis:
//   su += A (d/dx (nu h du/dx) + d/dy (nu h dv/dx))
//   sv += A (d/dx (nu h du/dy) + d/dy (nu h dv/dy))
// the outer derivatives by the cell derivative stencils (a dry or ghost stencil cell counts
// with the cell's own value; a dry cell gets nothing).
void FLOW_CROSSDIFF() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const int ncells = g.ncells;
  // The four temporaries are scratch allocated with the flow arrays (HYDRO_ALLOC).
  auto& tux = f.visdux;
  auto& tvx = f.visdvx;
  auto& tuy = f.visduy;
  auto& tvy = f.visdvy;
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      const float nuh = f.vis(i) * f.h(i);
      tux(i) = nuh * f.dux(i);
      tvx(i) = nuh * f.dvx(i);
      tuy(i) = nuh * f.duy(i);
      tvy(i) = nuh * f.dvy(i);
    }
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      if (f.iwet(i) == 0) continue;
      float dxx = 0.0f, dyx = 0.0f, dxy = 0.0f, dyy = 0.0f;
      DERX_AT_CELL(flow_def.iwet, i, tux, dxx);
      DERY_AT_CELL(flow_def.iwet, i, tvx, dyx);
      DERX_AT_CELL(flow_def.iwet, i, tuy, dxy);
      DERY_AT_CELL(flow_def.iwet, i, tvy, dyy);
      f.su(i) += g.areap(i) * (dxx + dyx);
      f.sv(i) += g.areap(i) * (dxy + dyy);
    }
  }
}

}  // namespace zor
