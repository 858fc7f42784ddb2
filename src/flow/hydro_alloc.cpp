// Creation and release of the flow state arrays.
#include <omp.h>

#include <algorithm>

#include "flow/feature.h"
#include "grid/grid_def.h"
#include "util/run_def.h"

namespace zor {

void HYDRO_ALLOC() {
  auto& f = flow_def;
  const auto& g = grid_def;
  const int n = std::max(g.ncellstot, 0);
  const int nf = std::max(g.nmaxfaces, 0);

  // Wet flags start wet; every real array starts at 0.
  f.iwet.resize(n, 1);
  f.iwet1.resize(n, 1);
  f.iwetdry2.resize(n, 0);
  for (auto* a : {&f.flux, &f.flux1}) a->resize(n, nf, 0.0f);
  f.nfluxlevels = 0;
  for (auto* a : {&f.eta, &f.uv, &f.p, &f.p1, &f.dpx, &f.dpy}) a->resize(n, 0.0f);
  f.pk.resize(n, nf, 0.0f);
  for (auto* a : {&f.h, &f.h1}) a->resize(n, 0.0f);
  f.hk.resize(n, nf, 0.0f);
  for (auto* a : {&f.u, &f.u1, &f.dux, &f.duy, &f.v, &f.v1, &f.dvx, &f.dvy}) a->resize(n, 0.0f);

  // Storage of the linear systems and the sources.
  f.acoef.resize(n, nf, 0.0f);
  f.ppskew.resize(n, nf, 0.0f);
  f.apred.resize(std::max(g.ncells, 0), 0.0f);
  for (auto* a : {&f.su,     &f.sv,     &f.sp,     &f.spu,  &f.spv,    &f.su0,    &f.sv0,
                  &f.supp0,  &f.sp0,    &f.spp0,   &f.pp,   &f.dppx,   &f.dppy,   &f.anbratio,
                  &f.dcoef,  &f.dcoefx, &f.dcoefy, &f.uhat, &f.duhatx, &f.duhaty, &f.vhat,
                  &f.dvhatx, &f.dvhaty, &f.rspp,   &f.rsu,  &f.rsv})
    a->resize(n, 0.0f);
  f.omanbratio.resize(n, 1.0f);
  size_flow_scratch();

  // The second previous level exists only with the three-level time scheme.
  if (run_def.ntlev == 2) {
    for (auto* a : {&f.u2, &f.v2, &f.p2, &f.pstep, &f.pmem}) a->resize(n, 0.0f);
    f.h2 = f.h;
    f.flux2.resize(n, nf, 0.0f);
  }

  // The predicted state of the explicit predictor and the stress products of the
  // cross-diffusion terms.
  for (auto* a : {&f.hpred, &f.upred, &f.vpred, &f.visdux, &f.visdvx, &f.visduy, &f.visdvy})
    a->resize(n, 0.0f);
  // The end of the step's scratch on a mesh.
  for (auto* a : {&f.dufaces, &f.dvfaces}) a->resize(n, 0.0f);

  f.vis.resize(n, 0.0f);
  for (auto* a : {&f.visk0, &f.visk}) a->resize(n, nf, 0.0f);

  // The mixing-length model needs the distance to the nearest dry cell; until the first
  // wetting and drying every cell is far from one.
  if (hydro_def.iturb == 4) f.dwall.resize(n, 1.0e8f);
}

void size_flow_scratch() {
  auto& f = flow_def;
  const int n = std::max(grid_def.ncellstot, 0);
  const auto capacity = static_cast<std::size_t>(n);
  auto& wd = f.wetdrywork;
  for (auto* a : {&wd.fail, &wd.inlist, &wd.mark, &wd.list, &wd.front}) a->resize(n, 0);
  for (auto* a : {&wd.unew, &wd.vnew, &wd.visnew}) a->resize(n, 0.0f);
  auto& vw = f.volumework;
  for (auto* a : {&vw.out, &vw.in, &vw.moved_in, &vw.moved_out}) a->resize(n, 0.0);
  vw.theta.resize(n, 1.0f);
  vw.pores.resize(n, 1.0f);
  vw.waiting.resize(n, 0);
  for (auto* v : {&vw.limited, &vw.ready}) {
    v->clear();
    v->reserve(capacity);
  }
  f.structcells.resize(n, 0);
  f.givendraw.resize(n, 0);
  f.unheld.clear();
  f.unheld.reserve(capacity);
  f.unheldshare.clear();
  f.unheldshare.reserve(capacity);
  // The eddy viscosity's cells, and thread counts for as many threads as the machine has, so
  // that a later change of the thread count allocates nothing.
  auto& ev = f.eddyviswork;
  ev.wallcells.resize(grid_def.ncells, 0);
  ev.narrowcells.resize(grid_def.ncells, 0);
  ev.wallvis.resize(grid_def.ncells, 0.0f);
  ev.behindvis.resize(n, 0.0f);
  ev.narrowvis.resize(grid_def.ncells, 0.0f);
  const int maxthr = std::max(omp_get_max_threads(), omp_get_num_procs());
  ev.nwall.assign(maxthr + 1, 0);
  ev.nnarrow.assign(maxthr + 1, 0);
  if (hydro_def.iturb == 4) f.wallindex.reserve_for(n);
}

void HYDRO_DEALLOC() {
  auto& f = flow_def;
  for (auto* a : {&f.iwet, &f.iwet1, &f.iwetdry2, &f.structcells, &f.givendraw}) a->clear();
  f.unheld = {};
  f.unheldshare = {};
  f.wetdrywork = WetDryWork{};
  f.volumework = VolumeWork{};
  f.eddyviswork = EddyVisWork{};
  f.wallindex = WallIndex{};
  for (auto* a :
       {&f.flux, &f.flux1, &f.flux2, &f.pk, &f.hk, &f.acoef, &f.ppskew, &f.visk, &f.visk0})
    a->clear();
  f.nfluxlevels = 0;
  for (auto* a :
       {&f.eta,    &f.uv,     &f.p,      &f.p1,     &f.dpx,    &f.dpy,   &f.h,        &f.h1,
        &f.u,      &f.u1,     &f.dux,    &f.duy,    &f.v,      &f.v1,    &f.dvx,      &f.dvy,
        &f.apred,  &f.su,     &f.sv,     &f.sp,     &f.spu,    &f.spv,   &f.su0,      &f.sv0,
        &f.supp0,  &f.sp0,    &f.spp0,   &f.pp,     &f.dppx,   &f.dppy,  &f.anbratio, &f.dcoef,
        &f.dcoefx, &f.dcoefy, &f.uhat,   &f.duhatx, &f.duhaty, &f.vhat,  &f.dvhatx,   &f.dvhaty,
        &f.rspp,   &f.rsu,    &f.rsv,    &f.u2,     &f.v2,     &f.p2,    &f.h2,       &f.vis,
        &f.dwall,  &f.fc,     &f.us,     &f.vs,     &f.lat,    &f.hpred, &f.upred,    &f.vpred,
        &f.visdux, &f.visdvx, &f.visduy, &f.visdvy})
    a->clear();
  f.omanbratio.clear();
  for (auto* a : {&f.dufaces, &f.dvfaces}) a->clear();
}

}  // namespace zor
