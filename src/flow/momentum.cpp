// The depth-integrated momentum equations of u and v, assembled once per outer iteration of
// the flow step into one set of face coefficients (acoef, shared by both components), the
// explicit sources su, sv and one diagonal source sp.

#include <algorithm>

#include "coupling/steer_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "physics/q3d_def.h"
#include "physics/veg_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

// Cell i, integrated over its area A and the depth, per unit density (sources m^4/s^2,
// coefficients m^3/s), for phi = u (v alike with the roles of x and y swapped):
//
//   (sum_k a_k - sp) u = sum_k a_k u_nb + su
//
//   a_k = A(D_k, F_k),  D_k = visk hk ds/dn  (diffusion conductance),  F_k = flux (out of i)
//   su  = (f v - dp/dx) h A + su0                  Coriolis, surface slope (p = g eta)
//   sv  = (-f u - dp/dy) h A + sv0
//   sp  = sp0 - Cd U A s                           quadratic bottom friction, linearised
//                                                  with the friction velocity scale U = uelwc
//                                                  (r h A s for a linear coefficient r), s the
//                                                  bed-slope factor where switched on
// and, where switched on:
//   Lagrangian wind:   su += W_x Kw, sv += W_y Kw, sp -= Kw   (Kw = wdragimp, the ramped
//                      drag on the wind relative to the current times A)
//   wave mass flux:    su += Cd U A us, sv += Cd U A vs       (friction acts on u - us)
//   streaming:         su += tau_s A / rho ex, sv += tau_s A / rho ey  (wave bottom boundary
//                      layer, e the unit vector of the wave direction)
//   air pressure:      su -= h dPa/dx A / rho, sv -= h dPa/dy A / rho
//   wind:              su -= h dws_x A, sv -= h dws_y A        (the stress that the level's
//                      operator leaves out, over the depth: wind_stress_operator_part)
//   quasi-3D:          su -= ramp A (dFxx/dx + dFxy/dy), sv -= ramp A (dFxy/dx + dFyy/dy)
//                      (F the dispersion coefficients of the assumed vertical profile)
//   vegetation:        sp -= 0.5 fac cd D min(hv, h)^2 N / h U A   (stems of diameter D and
//                      height hv, N per m^2)
//
// Every cell is assembled from scratch (su0, sv0, sp0 hold the step's fixed parts), so outer
// iterations never accumulate old terms. Rows of dry and boundary cells are completed later by
// the boundary terms.
namespace {

// The assembly with one face weighting A (a callable, so that the known functions are called
// directly, upwind inlined, rather than through a pointer per face).
template <class W>
void assemble_uv(W A) {
  const auto& g = grid_def;
  const auto& r = run_def;
  const auto& hy = hydro_def;
  const auto& w = wind_def;
  auto& fr = fric_def;
  auto& f = flow_def;
  const auto& areap = g.areap;
  const auto& fc = f.fc;
  const auto& ncface = g.ncface;
  const auto& dsxy = g.dsxy;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& h = f.h;
  const auto& dpx = f.dpx;
  const auto& dpy = f.dpy;
  const auto& su0 = f.su0;
  const auto& sv0 = f.sv0;
  const auto& sp0 = f.sp0;
  const auto& flux = f.flux;
  const auto& hk = f.hk;
  const auto& visk = f.visk;
  const auto& cfrict = fr.cfrict;
  const auto& uelwc = fr.uelwc;
  const auto& us = f.us;
  const auto& vs = f.vs;
  auto& su = f.su;
  auto& sv = f.sv;
  auto& sp = f.sp;
  auto& bfricimp = fr.bfricimp;
  auto& acoef = f.acoef;
  const int ncells = g.ncells;

  // Lagrangian wind drag: the wind curve takes precedence over wind fields and met stations,
  // which both leave their wind in wndx, wndy.
  const bool lagr = w.windframe == 1;
  const bool wind_curve = lagr && w.wndcurvon;
  const bool wind_field = lagr && !w.wndcurvon && (w.wndfldon || w.metstaon);
  const bool massflux = r.runmode >= 3 && hy.wavemassflux;
  const bool airpres = w.presfldon;
  // The wind stress as the level's operator takes it (wind_stress_operator_part).
  const bool wind_op = w.stress_operator_on();
  const bool linear = fr.ifric == 4;
  const float fricval = fr.fricval;
  const bool bedslope = fr.bedslopefric;
  const bool streaming = massflux && fr.bblstream;
  const auto& st = steer_def;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float Ai = areap(i);
    float sui = (fc(i) * v(i) - dpx(i)) * h(i) * Ai + su0(i);
    float svi = (-fc(i) * u(i) - dpy(i)) * h(i) * Ai + sv0(i);
    // Bottom friction per unit velocity: Cd U, or r h for a linear coefficient r; on a
    // sloping bed the friction acts over the larger bed area (factor bedslopefac).
    float bf = (linear ? fricval * h(i) : cfrict(i) * uelwc(i)) * Ai;
    if (bedslope) bf *= fr.bedslopefac(i);
    bfricimp(i) = bf;
    float spi = sp0(i) - bf;
    if (wind_curve) {
      const float kw = w.wdragimp(i);
      sui += w.uwcurv * kw;
      svi += w.vwcurv * kw;
      spi -= kw;
    } else if (wind_field) {
      const float kw = w.wdragimp(i);
      sui += w.wndx(i) * kw;
      svi += w.wndy(i) * kw;
      spi -= kw;
    }
    if (massflux) {
      sui += bf * us(i);
      svi += bf * vs(i);
    }
    if (streaming) {
      // Streaming in the wave bottom boundary layer pushes along the wave direction.
      const float d =
          Q3D_WAVE_TERM(fr.zrough(i), st.Worbrep(i), st.Wper(i), st.Wlen(i)) * Ai / hy.rhow;
      sui += st.wunitx(i) * d;
      svi += st.wunity(i) * d;
    }
    if (airpres) {
      sui -= h(i) * w.dpatmx(i) * Ai;
      svi -= h(i) * w.dpatmy(i) * Ai;
    }
    if (wind_op) {
      sui -= h(i) * w.dwsx(i) * Ai;
      svi -= h(i) * w.dwsy(i) * Ai;
    }
    su(i) = sui;
    sv(i) = svi;
    sp(i) = spi;
    // Face coefficients last, through row pointers (the faces of a cell lie together).
    const int nf = ncface(i);
    const float* vk = &visk(i, 1);
    const float* hki = &hk(i, 1);
    const float* dxy = &dsxy(i, 1);
    const float* fk = &flux(i, 1);
    float* ak = &acoef(i, 1);
    for (int k = 0; k < nf; ++k) ak[k] = A(vk[k] * hki[k] * dxy[k], fk[k]);
  }

  // Quasi-3D dispersion: the divergence of the depth-integrated products of the deviations of
  // the assumed vertical profile from the depth mean, ramped like the other forcings.
  if (q3d_def.q3dmode && q3d_def.q3dtoflow) {
    auto& q = q3d_def;
    const float ramp = r.ramp;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      float dxx = 0.0f, dxy = 0.0f, dyx = 0.0f, dyy = 0.0f;
      DERX_AT_CELL(flow_def.iwet, i, q.f3dxx, dxx);
      DERY_AT_CELL(flow_def.iwet, i, q.f3dxy, dxy);
      DERX_AT_CELL(flow_def.iwet, i, q.f3dxy, dyx);
      DERY_AT_CELL(flow_def.iwet, i, q.f3dyy, dyy);
      const float gx = dxx + dxy;
      const float gy = dyx + dyy;
      q.f3du(i) = -gx;
      q.f3dv(i) = -gy;
      su(i) -= ramp * areap(i) * gx;
      sv(i) -= ramp * areap(i) * gy;
    }
  }

  // Vegetation drag on the diagonal, linearised with the friction velocity scale: the stems
  // up to the surface, 0.5 vegfac vegcd vegdiam min(vegheight, h)^2 N / h uelwc A.
  if (veg_def.vegon) {
    const auto& vg = veg_def;
    const float cveg = 0.5f * vg.vegfac * vg.vegcd * vg.vegdiam;
    const auto& vegdens = vg.vegdens;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      const float hv = std::min(vg.vegheight, h(i));
      sp(i) -= cveg * hv * hv * vegdens(i) / h(i) * uelwc(i) * areap(i);
    }
  }
}

}  // namespace

void COEFFSOURCESINK_UV(ApFunction A) {
  with_face_weighting(A, [](auto weight) { assemble_uv(weight); });
}

}  // namespace zor
