// The parts of the momentum and pressure-correction systems that stay fixed while the outer
// iterations of one flow step run: the time derivatives (from the previous time levels), the
// wave forces and the wind stress of the Eulerian frame.

#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {

// Time derivative of the depth-integrated momentum over the cell (A = areap), per unit
// density, with the depth of the old levels on the diagonal:
//
//   two levels:    d(hu)/dt ~ (h1 u - h1 u1) / dt
//                  sp0 = -h1 A/dt,                 su0 = h1 u1 A/dt
//   three levels:  d(hu)/dt ~ ((c1 h1 - c2 h2) u - c1 h1 u1 + c2 h2 u2) / dt
//                  sp0 = (c2 h2 - c1 h1) A/dt,     su0 = (c1 h1 u1 - c2 h2 u2) A/dt
//
// with c1 = 1 + w, c2 = w/2 (w = 1: second-order backward difference), on steps of equal
// length (momentum_three_levels). The storage of the water-level equation, with p = g eta:
//
//   spp0 = -A/(g dt),  supp0 = p1 A/(g dt)   or   (c1 p1 - c2 p2) A/(g dt),
//
// the second from the second step on, whatever the step's length (step_time_levels: so the
// basin's water telescopes to what crossed its boundaries).
//
// To the momentum sources add, per unit density and times A: the wave force (wave-coupled
// run modes 3-5) and, in the Eulerian wind frame, the wind stress of the curve or else of the
// wind fields or met stations.
void FLOW_SRCSNK_STATIC() {
  const auto& g = grid_def;
  const auto& r = run_def;
  const auto& hy = hydro_def;
  const auto& w = wind_def;
  const auto& st = steer_def;
  auto& f = flow_def;
  const auto& areap = g.areap;
  const auto& h1 = f.h1;
  const auto& u1 = f.u1;
  const auto& v1 = f.v1;
  const auto& p1 = f.p1;
  const auto& h2 = f.h2;
  const auto& u2 = f.u2;
  const auto& v2 = f.v2;
  const auto& p2 = f.p2;
  auto& su0 = f.su0;
  auto& sv0 = f.sv0;
  auto& sp0 = f.sp0;
  auto& spp0 = f.spp0;
  auto& supp0 = f.supp0;
  const int ncells = g.ncells;

  const float dt = static_cast<float>(r.dtime);
  const float gdt = kGrav * dt;
  const bool two_level_momentum = !momentum_three_levels();
  const bool two_level_storage = r.ntlev == 1;
  const float c1 = hy.ctl1, c2 = hy.ctl2;
  const bool waves = r.runmode >= 3;
  // Eulerian wind stress: the curve takes precedence; wind fields and met stations both
  // leave their stress in tauwindx, tauwindy.
  const bool curve_stress = w.windframe == 0 && w.wndcurvon;
  const bool field_stress = w.windframe == 0 && !w.wndcurvon && (w.wndfldon || w.metstaon);

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float A = areap(i);
    const float a_dt = A / dt;
    const float a_gdt = A / gdt;
    float su, sv;
    if (two_level_momentum) {
      sp0(i) = -h1(i) * a_dt;
      su = h1(i) * a_dt * u1(i);
      sv = h1(i) * a_dt * v1(i);
    } else {
      sp0(i) = (c2 * h2(i) - c1 * h1(i)) * a_dt;
      su = (c1 * h1(i) * u1(i) - c2 * h2(i) * u2(i)) * a_dt;
      sv = (c1 * h1(i) * v1(i) - c2 * h2(i) * v2(i)) * a_dt;
    }
    spp0(i) = -a_gdt;
    supp0(i) = two_level_storage ? p1(i) * a_gdt : (c1 * p1(i) - c2 * p2(i)) * a_gdt;
    if (waves) {
      su += st.wavestrx(i) * A;
      sv += st.wavestry(i) * A;
    }
    if (curve_stress) {
      su += w.tauxcurv * A;
      sv += w.tauycurv * A;
    } else if (field_stress) {
      su += w.tauwindx(i) * A;
      sv += w.tauwindy(i) * A;
    }
    su0(i) = su;
    sv0(i) = sv;
  }
}

}  // namespace zor
