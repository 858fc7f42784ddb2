// Quasi-3D mode, per cell: the assumed vertical profile of the horizontal current built from
// the depth-averaged state, the bed stress, the wind and the breaking waves, turned into the
// depth-integrated dispersion coefficients of the momentum equations and into current
// profiles at chosen heights for the output.
#include <algorithm>
#include <cmath>

#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "physics/q3dprof_lib.h"
#include "util/run_def.h"
#include "util/water_lib.h"
#include "wind/feature.h"
#include "wind/wind_def.h"

namespace zor {

namespace {

// Working values of one cell.
struct Cell {
  float U = 0.0f, V = 0.0f, speed = 0.0f;       // current relative to the wave mass-flux velocity
  float tbx = 0.0f, tby = 0.0f;                 // bed stress (N/m^2)
  float Wx = 0.0f, Wy = 0.0f;                   // wind relative to the current (m/s)
  float sigb = 0.0f, sigs = 0.0f;               // bed and surface roughness factors
  float kappa = 0.0f, Tx = 0.0f, Ty = 0.0f;     // streamline curvature, transverse coefficients
  float tsx = 0.0f, tsy = 0.0f, ustars = 0.0f;  // surface stress (N/m^2), its friction velocity
  float nut = 0.0f, nub = 0.0f, s = 0.0f;       // vertical eddy viscosity: mean, bed, slope
  float Ax = 0.0f, Ay = 0.0f, Bx = 0.0f, By = 0.0f, Mx = 0.0f, My = 0.0f, m = 0.0f;
};

bool waves_coupled() { return run_def.runmode >= 3; }

// Current relative to the wave mass-flux velocity and the bed stress along it.
void relative_current(int i, Cell& c) {
  const auto& f = flow_def;
  RELVEL_COMPONENTS(fric_def.taub(i), f.u(i), f.v(i), f.us(i), f.vs(i), c.U, c.V, c.speed, c.tbx,
                    c.tby);
}

// Relative wind, roughness factors and, where switched on, the transverse coefficients of the
// current-driven profile.
void current_setup(int i, Cell& c) {
  const auto& f = flow_def;
  const auto& w = wind_def;
  const auto& fr = fric_def;
  // Wind given at met stations is held per cell like a wind field.
  if (w.wndfldon || w.metstaon) {
    c.Wx = w.wndx(i) - c.U;
    c.Wy = w.wndy(i) - c.V;
  } else {
    c.Wx = w.uwcurv - c.U;
    c.Wy = w.vwcurv - c.V;
  }
  c.sigs = WINDDRAG_VECTOR(c.Wx, c.Wy);
  c.sigb = Q3D_BOTTOM_FACTOR(fr.uelwc(i), f.uv(i), fr.cfrict(i));
  if (q3d_def.iq3dtrans >= 1) {
    c.kappa = CURVATURE_KERNEL(c.U, c.V, f.uv(i) * f.uv(i), f.dux(i), f.duy(i), f.dvx(i), f.dvy(i));
    Q3D_TRANS_COEF(f.h(i), c.U, c.V, f.fc(i), c.sigb, c.kappa, c.Tx, c.Ty);
  } else {
    c.Tx = 0.0f;
    c.Ty = 0.0f;
  }
}

// Streaming in the wave bottom boundary layer takes away from the bed stress along the waves.
void bed_streaming(int i, Cell& c) {
  if (!fric_def.bblstream) return;
  const auto& st = steer_def;
  const float wt = Q3D_WAVE_TERM(fric_def.zrough(i), st.Worbrep(i), st.Wper(i), st.Wlen(i));
  c.tbx -= st.wunitx(i) * wt;
  c.tby -= st.wunity(i) * wt;
}

// Surface stress of breaking waves, roller and wind, its friction velocity and the depth-mean
// vertical eddy viscosity.
void surface_stress(int i, Cell& c) {
  Q3D_SURFACE_STRESS(i, c.tsx, c.tsy, c.ustars);
  c.nut = Q3D_VERTVIS(flow_def.h(i), fric_def.ustar(i), c.ustars);
}

void quad_coef(int i, Cell& c) {
  Q3D_QUAD_COEF(flow_def.h(i), c.tsx, c.tsy, c.tbx, c.tby, c.nut, c.Ax, c.Ay, c.Bx, c.By);
}

void linvis_coef(int i, Cell& c) {
  const float h = flow_def.h(i);
  Q3D_VISSLOPE(h, steer_def.Whgt(i), c.nut, c.nub, c.s);
  Q3D_LINVIS_COEF(h, c.tsx, c.tsy, c.tbx, c.tby, c.nub, c.s, c.Ax, c.Ay, c.Bx, c.By, c.Mx, c.My,
                  c.m);
}

// Profile of cell i at n relative heights into u, v; returns the profile kind (0 none,
// 1 streamwise log, 2 streamwise power, 3 surf-zone quadratic, 4 surf-zone linear viscosity).
// Strong breaking gives the surf-zone profile, anything else the current-driven one.
int profile_at_levels(int i, int n, const float* sig, Cell& c, float* u, float* v) {
  const auto& q = q3d_def;
  if (!waves_coupled() && q.iq3dstream == 0) return 0;
  relative_current(i, c);
  if (waves_coupled()) {
    bed_streaming(i, c);
    if (steer_def.Wdiss(i) > 0.001f) {
      surface_stress(i, c);
      if (q.iq3dsurf == 1) {
        quad_coef(i, c);
        Q3D_QUAD_EVAL(n, sig, c.U, c.V, c.Ax, c.Ay, c.Bx, c.By, u, v);
        c.nub = c.nut;
        c.s = 0.0f;
        return 3;
      }
      linvis_coef(i, c);
      Q3D_LINVIS_EVAL(n, sig, c.U, c.V, c.Ax, c.Ay, c.Bx, c.By, c.Mx, c.My, c.m, u, v);
      return 4;
    }
  }
  c.nub = 0.0f;
  c.s = 0.0f;
  current_setup(i, c);
  if (q.iq3dstream == 1) {
    Q3D_LOG_EVAL(n, sig, c.U, c.V, c.Tx, c.Ty, c.sigb, c.Wx, c.Wy, c.sigs, u, v);
    return 1;
  }
  if (q.iq3dstream == 2) {
    Q3D_POWER_EVAL(n, sig, c.U, c.V, c.Tx, c.Ty, NEG2LOG10(c.sigb), c.Wx, c.Wy, NEG2LOG10(c.sigs),
                   u, v);
    return 2;
  }
  return 0;
}

}  // namespace

void Q3D_PROFILE_COEF() {
  auto& q = q3d_def;
  const auto& f = flow_def;
  const int ncells = grid_def.ncells;
  const bool waves = waves_coupled();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float xx = 0.0f, xy = 0.0f, yy = 0.0f;
    if (f.iwet(i) == 0) {
      q.f3dxx(i) = 0.0f;
      q.f3dxy(i) = 0.0f;
      q.f3dyy(i) = 0.0f;
      continue;
    }
    const float h = f.h(i);
    Cell c;
    relative_current(i, c);
    float sx = 0.0f, sy = 0.0f;
    bool profile = true;
    if (!waves) {
      current_setup(i, c);
      if (q.iq3dstream == 1) {
        Q3D_LOG_DISP(h, c.U, c.V, c.Tx, c.Ty, c.sigb, c.Wx, c.Wy, c.sigs, xx, xy, yy);
        if (q.q3dwavcur) Q3D_LOG_SURF(c.U, c.V, c.Tx, c.Ty, c.sigb, c.Wx, c.Wy, c.sigs, sx, sy);
      } else if (q.iq3dstream == 2) {
        const float nb = NEG2LOG10(c.sigb);
        Q3D_POWER_DISP(h, c.U, c.V, c.Tx, c.Ty, nb, c.Wx, c.Wy, NEG2LOG10(c.sigs), xx, xy, yy);
        if (q.q3dwavcur) Q3D_POWER_SURF(c.U, c.V, c.Tx, c.Ty, nb, c.Wx, c.Wy, sx, sy);
      } else {
        profile = false;
      }
    } else {
      bed_streaming(i, c);
      surface_stress(i, c);
      if (q.iq3dsurf == 1) {
        quad_coef(i, c);
        Q3D_QUAD_DISP(h, c.Ax, c.Ay, c.Bx, c.By, xx, xy, yy);
        if (q.q3dwavcur) Q3D_QUAD_SURF(c.Ax, c.Ay, c.Bx, c.By, sx, sy);
      } else {
        linvis_coef(i, c);
        Q3D_LINVIS_DISP(h, c.Ax, c.Ay, c.Bx, c.By, c.Mx, c.My, c.m, xx, xy, yy);
        if (q.q3dwavcur) Q3D_LINVIS_SURF(c.Ax, c.Ay, c.Bx, c.By, c.Mx, c.My, c.m, sx, sy);
      }
    }
    if (profile && q.q3dwavcur) {
      q.udsx(i) = sx;
      q.udsy(i) = sy;
      Q3D_WAVCUR_DISP(h, sx, sy, f.us(i), f.vs(i), xx, xy, yy);
    }
    q.f3dxx(i) = xx;
    q.f3dxy(i) = xy;
    q.f3dyy(i) = yy;
  }
}

void Q3D_PROFILE_STATION(int i, int n, const Array1<float>& levels, int& kind,
                         Array1<float>& params, Array1<float>& u, Array1<float>& v) {
  // A dry cell, or no profile chosen, reports zeros rather than the last cell's values.
  kind = 0;
  for (int k = 1; k <= params.size(); ++k) params(k) = 0.0f;
  for (int k = 1; k <= n; ++k) {
    u(k) = 0.0f;
    v(k) = 0.0f;
  }
  if (flow_def.iwet(i) == 0) return;
  Cell c;
  kind = profile_at_levels(i, n, levels.data(), c, u.data(), v.data());
  if (kind == 0) return;
  const float p[12] = {c.U,    c.V,    c.Tx,    c.Ty,  c.Wx,  c.Wy,
                       c.sigb, c.sigs, c.kappa, c.nut, c.nub, c.s};
  for (int k = 1; k <= std::min(12, params.size()); ++k) params(k) = p[k - 1];
}

void Q3D_PROFILE_GLOBAL() {
  auto& q = q3d_def;
  const auto& f = flow_def;
  const int ncells = grid_def.ncells;
  const int n = q.nq3dglob;
  const float* sig = q.zq3dglob.data();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    float u[10] = {}, v[10] = {};
    if (f.iwet(i) != 0) {
      Cell c;
      profile_at_levels(i, n, sig, c, u, v);
    }
    for (int k = 1; k <= n; ++k) {
      q.uq3dglob(k, i) = u[k - 1];
      q.vq3dglob(k, i) = v[k - 1];
    }
  }
}

}  // namespace zor
