// A small Cartesian grid for the tests of the sediment step (one assembled system, and the
// whole step through SED_IMP), built straight into the modules with a prescribed flow (no flow
// step runs): the grid of the grid-operator tests, the flow arrays the concentration equation
// reads, the sediment state of a single-layer bed, and the solver set for the sediment
// equation. Open-boundary strings and face fluxes are added cell by cell.
#pragma once

#include <vector>

#include "boundary/bnd_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/feature.h"
#include "solvers/solver_def.h"
#include "structures/struct_def.h"
#include "util/run_def.h"

namespace zor::test {

// On the grid in grid_def: still water of depth h at every level (faces too; its level, p / g, at
// the datum over the bed at -depth, with no gradient), no current (nor its gradients) and no
// eddy viscosity, full-grid ids equal to the cell numbers, every computational cell wet and
// every ghost a dry wall; nsed classes, a single bed layer of fraction 1 (now and at the
// previous level), btk 1, no adaptation (alphat 0), no hard bottom, no boundary strings and no
// structures; bed at -depth, where it was at the start of the run; two-level scheme with step
// dt; GMRES for the sediment equation.
inline void conc_state(float depth, double dt, int nsed = 1) {
  INTP_SETUP();
  auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  g.zb.resize(nt, -depth);

  run_def = RunDef{};
  run_def.dtime = dt;
  run_def.ntlev = 1;
  hydro_def = HydroDef{};
  SOLVER_DEFAULTS();
  SOLVER_ALLOC();
  solver_def.niterslv(4) = solver_def.niterslvset(4) = 50;
  solver_def.relaxslv(4) = 1.0f;

  auto& f = flow_def;
  for (auto* a : {&f.h, &f.h1, &f.h2, &f.su, &f.sp}) a->resize(nt, depth);
  for (auto* a : {&f.p, &f.p1, &f.p2}) a->resize(nt, 0.0f);  // the level at the datum
  for (auto* a : {&f.visk, &f.visk0, &f.flux, &f.acoef}) a->resize(nt, mf, 0.0f);
  f.hk.resize(nt, mf, depth);
  f.pk.resize(nt, mf, 0.0f);
  for (auto* a : {&f.u, &f.v, &f.vis, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.dpx, &f.dpy, &f.eta})
    a->resize(nt, 0.0f);
  f.iwet.resize(nt, 1);
  size_flow_scratch();
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  f.iwet1 = f.iwet;  // wet at the previous level as now

  sed_def = SedDef{};
  auto& s = sed_def;
  s.sedtrans = true;
  s.nsed = nsed;
  s.nlay = 1;
  s.solidfrac = 1.0f - s.poros;
  s.wsfall.resize(nsed, 0.01f);
  for (auto* a : {&s.Ctk, &s.Ctk1, &s.Ctk2, &s.Ctkstar, &s.CtstarP, &s.Sb, &s.Sres, &s.inflow_laid,
                  &s.dCtkx, &s.dCtky})
    a->resize(nt, nsed, 0.0f);
  for (auto* a : {&s.btk, &s.btk1, &s.btk2, &s.fracsusk}) a->resize(nt, nsed, 1.0f);
  // The bed layer (fraction 1 of every class, now and at the previous level) as the set-up
  // makes it, with its images pbk and pbk1.
  s.mixing_fraction.resize(nt, nsed, 1.0);
  sed_layers_start();
  s.alphat.resize(nt, 0.0f);
  s.wsref.resize(nt, 0.0f);
  s.hardbot.resize(nt, -999.0f);
  struct_def = StructDef{};
  for (auto* a : {&s.zb1, &s.dzb, &s.resCtk, &s.resCtkmax}) a->resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) s.zb1(i) = -depth;
  s.zb0 = s.zb1;
  sed_bed_change_from_bed();
  for (auto* a : {&s.Ct, &s.Ctstar, &s.fracsus, &s.qtx, &s.qty}) a->resize(nt, 0.0f);
  s.bslopek.resize(nt, nsed, 0.0f);
  g.idfull.resize(nt, 0);
  for (int i = 1; i <= nt; ++i) g.idfull(i) = i;
  s.nhbcell = 0;
  s.hbcell.clear();

  bnd_def = BndDef{};
  struct_def = StructDef{};
}

// The same on a Cartesian grid of the given column widths and row heights.
inline void conc_grid(const std::vector<double>& widths, const std::vector<double>& heights,
                      float depth, double dt, int nsed = 1) {
  make_cartesian(widths, heights);
  conc_state(depth, dt, nsed);
}

// Adds an open-boundary string of one cell face; its ghost is wet.
inline void add_string(int cell, int face) {
  auto& b = bnd_def;
  b.bndstr.resize_keep(b.nbndstr + 1);
  auto& str = b.bndstr(++b.nbndstr);
  str = bnd_str_type{};
  str.code = 1;
  str.ncells = 1;
  str.cells.resize(1, cell);
  str.faces.resize(1, face);
  flow_def.iwet(grid_def.cell2cell(cell, face)) = 1;
}

// Sets the flux of face k of cell i and the opposite flux seen from the neighbour.
inline void set_flux(int i, int k, float q) {
  const auto& g = grid_def;
  flow_def.flux(i, k) = q;
  const int nb = g.cell2cell(i, k);
  if (nb <= g.ncells) flow_def.flux(nb, g.llec2llec(i, k)) = -q;
}

}  // namespace zor::test
