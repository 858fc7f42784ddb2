// Stand-ins for the hydrodynamic routines not built yet. Whoever builds one deletes it here.
// HYDRO_DEFAULTS, HYDRO_INIT, FLOW_IMP and HYDRO_DEALLOC do the least the time loop needs:
// defaults of the time settings, the start time and ramp, the flow arrays, and a flow step
// that converges at once.
#include <cmath>

#include "flow/feature.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "run/run_def.h"

namespace zor {

namespace {

template <class A>
void clear_all(A& a) {
  a.clear();
}
template <class A, class... More>
void clear_all(A& a, More&... more) {
  a.clear();
  clear_all(more...);
}

}  // namespace

void HYDRO_DEFAULTS() {
  hydro_def = HydroDef{};
  flow_def = FlowDef{};
  auto& r = run_def;
  r.dtime = r.dtime0 = r.dtime1 = 0.0;
  r.durationhrs = 0.0;
  r.timeend = 0.0;
  r.timestart = 0.0;
  r.rampdur = 0.0;
  r.ramp = 0.0f;
  r.nspinup = 0;
  r.pptarget = 1.0e-4f;
  r.wtsch = -1.0f;
  r.debugmode = false;
  r.rmsres.fill(0.0f);
}

void HYDRO_CARDS(const std::string&, bool& found) { found = false; }

void HYDRO_INIT() {
  auto& r = run_def;
  // The ramp lasts at least one time step.
  r.ramp = 1.0f;
  if (r.dtime > 0.0) {
    r.rampdur = std::max(r.rampdur, r.dtime / 3600.0);
    if (static_cast<long>(r.rampdur * 3600.0 / r.dtime) > 1)
      r.ramp = COS_RAMP(static_cast<float>(r.timehrs), static_cast<float>(r.rampdur));
  }
  r.timesec = r.timestart;
  r.timehrs = r.timestart / 3600.0;
  r.ndtred = r.ntime = r.ndtsame = 0;
  r.ntlev = r.wtsch > 1.0e-4f ? 2 : 1;

  const int n = grid_def.ncellstot;
  const int nf = grid_def.nmaxfaces;
  auto& f = flow_def;
  for (auto* a : {&f.iwet, &f.iwet1}) a->resize(n, 0);
  for (auto* a : {&f.u,    &f.v,    &f.uv,  &f.p,   &f.pp,  &f.h,   &f.eta, &f.u1,  &f.v1,  &f.p1,
                  &f.h1,   &f.u2,   &f.v2,  &f.p2,  &f.h2,  &f.su,  &f.sp,  &f.vis, &f.dpx, &f.dpy,
                  &f.dppx, &f.dppy, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.us,  &f.vs})
    a->resize(n, 0.0f);
  for (auto* a : {&f.acoef, &f.flux, &f.flux1, &f.hk, &f.visk}) a->resize(n, nf, 0.0f);
  FLOW_WETDRY();
  r.convstat = 1;
  r.rmsres.fill(0.0f);
}

void HYDRO_PRINT() {}
void FLOW_WETDRY() {}
void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}

void FLOW_IMP() {
  run_def.convstat = 1;
  run_def.rmsres.fill(0.0f);
}

void HYDRO_DEALLOC() {
  auto& f = flow_def;
  clear_all(f.iwet, f.iwet1, f.u, f.v, f.uv, f.p, f.pp, f.h, f.eta, f.u1, f.v1, f.p1, f.h1, f.u2,
            f.v2, f.p2, f.h2, f.su, f.sp, f.vis, f.dpx, f.dpy, f.dppx, f.dppy, f.dux, f.duy, f.dvx,
            f.dvy, f.us, f.vs, f.acoef, f.flux, f.flux1, f.hk, f.visk);
}

}  // namespace zor
