// The total-load concentration equation of one size class on small grids with a prescribed
// flow: the coefficients of an interior cell against a hand assembly (storage, advection,
// diffusion of the suspended share, bed exchange), the capacity the bed can supply, dry cells
// and the conservative form where the flow's continuity fails (cells at the drying depth or
// just wetted), inflow and outflow boundary faces, the hard-bottom limit of the capacity,
// the same arrays at 1 and 4 threads, and the steady clear-water channel solved with SOLVE
// against the upwind scheme's exact solution.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boundary/bnd_def.h"
#include "discretisation/advection_weights.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/feature.h"
#include "solvers/solver_def.h"
#include "solvers/solvers.h"
#include "structures/struct_def.h"
#include "support/sed_conc_grid.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace conc_test {

using test::add_string;
using test::cart_cell;
using test::conc_grid;
using test::set_flux;

// ---------------------------------------------------------------------------------------------
// Coefficients of one interior cell

// Centre cell i of a 3 x 3 grid with columns 10, 20, 10 m and rows of 10 m: 20 m x 10 m, area
// 200 m^2. Its faces N, E, S, W lead to cells 8, 6, 2, 4, with ds/dn 20/10 = 2, 10/15 = 2/3,
// 2, 2/3 and neighbour weights fintp 10/20 = 1/2, 20/30 = 2/3, 1/2, 2/3. Face viscosity
// 0.5 m^2/s over a Schmidt number 0.5, face depth 2 m; suspended shares 0.8 in i and 0.4, 0.2,
// 0.6, 1.0 in N, E, S, W, so the face shares are 0.6, 0.4, 0.7, 0.9333 and
//   D_N = 0.6 x 1 x 2 x 2 = 2.4,  D_E = 0.4 x 2 x 2/3 = 0.5333,  D_S = 2.8,  D_W = 1.2444.
// Fluxes out of i: N 0.3, E -0.7 (inflow), S 0, W 0.4 m^3/s: no net outflow, while the depth
// rose from 2 to 2.2 m, so the flow's continuity is 0.4 m^3/s short.
// Storage with dt 100 s (A/dt = 2), h 2.2, h1 2, h2 1.8, C1 3, b1 0.4, C2 2.5, b2 0.5,
// b 0.5 (r = 1):
//   two levels:   su = 2 x 2 x 3 / 0.4 = 30;
//   three levels (ctl 1.25, ctl1 1.5, ctl2 0.25):
//                 su = (1.5 x 2 x 3/0.4 - 0.25 x 1.8 x 2.5/0.5) x 2 = 40.5;
//   b = b1 = 1, two levels: su = 2 x 2 x 3 = 12.
// The diagonal, conservative (the storage of the whole new depth, ctl h / b, and the net
// outflow, 0): two levels sp = -2.2/0.5 x 2 = -8.8, three levels -1.25 x 8.8 = -11 whatever
// the bed two levels back, b = 1: -4.4.
// Bed exchange: alphat 2, ws 0.01, capacity 5 (plenty of bed): su += 200 x 0.02 x 5 = 20,
// sp -= 4; none over a bed that a gate or weir holds (two levels: su 30, sp -8.8).
// A rubble mound of porosity 0.5: its water, and the sediment it holds, fill the pores only, so
// every storage term takes half the area (A/dt = 1), and the row the conservative form: two
// levels su = 1 x 2 x 3 / 0.4 + 20 = 35, sp = -2.2 / 0.5 x 1 - 4 = -8.4.
struct InteriorCell {
  int i = 0;
  int nb[5] = {};
};

InteriorCell interior_cell() {
  conc_grid({10, 20, 10}, {10, 10, 10}, 2.0f, 100.0);
  InteriorCell c;
  c.i = cart_cell(2, 2);
  c.nb[1] = cart_cell(2, 3);
  c.nb[2] = cart_cell(3, 2);
  c.nb[3] = cart_cell(2, 1);
  c.nb[4] = cart_cell(1, 2);
  auto& f = flow_def;
  auto& s = sed_def;
  const int i = c.i;
  s.schmidt = 0.5f;
  f.h(i) = 2.2f;
  f.h1(i) = 2.0f;
  // The water it holds now and held before, over the bed at -2 m.
  f.p(i) = kGrav * (grid_def.zb(i) + 2.2f);
  f.p1(i) = kGrav * (s.zb1(i) + 2.0f);
  f.h2(i) = 1.8f;
  s.Ctk1(i, 1) = 3.0f;
  s.btk1(i, 1) = 0.4f;
  s.Ctk2(i, 1) = 2.5f;
  s.btk2(i, 1) = 0.5f;
  s.btk(i, 1) = 0.5f;
  s.alphat(i) = 2.0f;
  s.CtstarP(i, 1) = 5.0f;
  s.fracsusk(i, 1) = 0.8f;
  const float share[5] = {0, 0.4f, 0.2f, 0.6f, 1.0f};
  const float q[5] = {0, 0.3f, -0.7f, 0.0f, 0.4f};
  for (int k = 1; k <= 4; ++k) {
    s.fracsusk(c.nb[k], 1) = share[k];
    f.visk0(i, k) = 0.5f;
    set_flux(i, k, q[k]);
  }
  return c;
}

TEST(SedConcAssembly, InteriorCellAgainstHandAssembly) {
  struct Case {
    const char* name;
    ApFunction fn;
    int ntlev;
    float btk;            // b = b1
    float su, sp;         // expected, exchange included
    float h2_now = 1.8f;  // the depth two levels back over this step's bed
    int held = 0;         // a gate or weir holds the cell's bed
    float pores = 1.0f;   // the share of the cell open to water and sand
  };
  const float up[5] = {0, 2.4f, 1.2333333f, 2.8f, 1.2444444f};
  // Hybrid: max(0, -F) + max(0, D - |F|/2).
  const float hy[5] = {0, 2.25f, 0.8833333f, 2.8f, 1.0444444f};
  const Case cases[] = {
      {"upwind two levels", AP_UPWIND, 1, 0.0f, 50.0f, -12.8f},
      {"hybrid two levels", AP_HYBRID, 1, 0.0f, 50.0f, -12.8f},
      {"upwind three levels", AP_UPWIND, 2, 0.0f, 60.5f, -15.0f},
      {"upwind three levels, the bed risen since two levels back", AP_UPWIND, 2, 0.0f, 60.5f,
       -15.0f, 1.7f},
      {"b = b1 = 1", AP_UPWIND, 1, 1.0f, 32.0f, -8.4f},
      {"a bed held by a gate or weir", AP_UPWIND, 1, 0.0f, 30.0f, -8.8f, 1.8f, 1},
      {"a rubble mound of porosity 0.5", AP_UPWIND, 1, 0.0f, 35.0f, -8.4f, 1.8f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InteriorCell cell = interior_cell();
    const int i = cell.i;
    run_def.ntlev = c.ntlev;
    hydro_def.ctl = 1.25f;
    hydro_def.ctl1 = 1.5f;
    hydro_def.ctl2 = 0.25f;
    if (c.btk > 0.0f) sed_def.btk(i, 1) = sed_def.btk1(i, 1) = c.btk;
    flow_def.p2(i) = kGrav * (grid_def.zb(i) + c.h2_now);
    sed_def.held_bed.resize(grid_def.ncellstot, 0);
    sed_def.pore_share.resize(grid_def.ncellstot, 1.0f);
    sed_def.held_bed(i) = c.held;
    sed_def.pore_share(i) = c.pores;
    COEFFSOURCESINK_C(c.fn, 1);
    const auto& f = flow_def;
    const float* a = c.fn == AP_HYBRID ? hy : up;
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(f.acoef(i, k), a[k], 1e-5f) << "face " << k;
    EXPECT_NEAR(f.su(i), c.su, 1e-4f);
    EXPECT_NEAR(f.sp(i), c.sp, 1e-5f);
    EXPECT_EQ(sed_def.Ctkstar(i, 1), 5.0f);
  }
}

// With a constant mixing coefficient 0.3 m^2/s the set-up makes the Schmidt number 1e25: the
// diffusivity is 0.3 times the face share, D_N = 0.3 x 0.6 x 2 x 2 = 0.72 (outflow face), and
// the eddy viscosity plays no part.
TEST(SedConcAssembly, ConstantMixingCoefficient) {
  const InteriorCell cell = interior_cell();
  sed_def.schmidt = 1.0e25f;
  sed_def.cmixcoef = 0.3f;
  COEFFSOURCESINK_C(AP_UPWIND, 1);
  EXPECT_NEAR(flow_def.acoef(cell.i, 1), 0.72f, 1e-6f);
  EXPECT_NEAR(flow_def.acoef(cell.i, 3), 0.3f * 0.7f * 2.0f * 2.0f, 1e-6f);
}

// The capacity used in the equation, in the same cell (dt 100 s, ws 0.01 m/s, rhosed 2650,
// solid fraction 0.6, capacity formula 5 kg/m^3). The bed above the hard bottom supplies
// 2650 x 0.6 x (zb - hardbot) x pbk / (max(morfac, 1) x 100 x alphat ws), the water its
// concentration and the bed-load source Sb / (alphat ws + 1e-6). With alphat 0 nothing is
// exchanged and the capacity is the formula's, whatever the bed (no 0/0 nor infinity).
TEST(SedConcAssembly, CapacityTheBedCanSupply) {
  struct Case {
    const char* name;
    float above;  // zb - hardbot (m); a large value for no hard bottom
    float pbk, morfac, ctk, sb, alphat;
    float expect;
  };
  const Case cases[] = {
      {"bed at the hard bottom, clear water", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0.0f},
      // 1590 x 0.001 / 2 = 0.795; 0.002 / 0.020001 = 0.099995
      {"thin bed, morfac 0.5 counts as 1", 0.001f, 1.0f, 0.5f, 0.1f, 0.002f, 2.0f, 0.994995f},
      {"thin bed, morfac 4", 0.001f, 1.0f, 4.0f, 0.1f, 0.002f, 2.0f, 0.398745f},
      // cap 5 x 0.25; bed 0.795 x 0.25
      {"quarter of the mixing layer", 0.001f, 0.25f, 1.0f, 0.1f, 0.0f, 2.0f, 0.29875f},
      {"bed below the hard bottom", -0.01f, 1.0f, 1.0f, 0.1f, 0.0f, 2.0f, 0.0f},
      {"plenty of bed", 1000.0f, 1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 5.0f},
      {"plenty of bed, quarter share", 1000.0f, 0.25f, 1.0f, 0.0f, 0.0f, 2.0f, 1.25f},
      {"still water at the hard bottom", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 5.0f},
      {"still water on a bed", 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 5.0f},
      {"still water below the hard bottom", -0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InteriorCell cell = interior_cell();
    const int i = cell.i;
    auto& s = sed_def;
    grid_def.zb(i) = s.zb1(i) = 0.0f;
    // the same water over the bed at the datum
    flow_def.p(i) = kGrav * 2.2f;
    flow_def.p1(i) = kGrav * 2.0f;
    s.hardbot(i) = -c.above;
    s.pbk(i, 1, 1) = c.pbk;
    s.morfac = c.morfac;
    s.Ctk(i, 1) = c.ctk;
    s.Sb(i, 1) = c.sb;
    s.alphat(i) = c.alphat;
    COEFFSOURCESINK_C(AP_UPWIND, 1);
    const float got = s.Ctkstar(i, 1);
    ASSERT_TRUE(std::isfinite(got));
    EXPECT_NEAR(got, c.expect, 2e-5f * std::max(1.0f, c.expect));
    // The exchange term carries the capacity used.
    const float g = 200.0f * c.alphat * 0.01f;
    EXPECT_NEAR(flow_def.su(i), 30.0f + g * c.expect, 1e-4f);
    EXPECT_NEAR(flow_def.sp(i), -8.8f - g, 1e-5f);
  }
}

// ---------------------------------------------------------------------------------------------
// Dry cells, and cells that wet or dry

// A dry cell holds no suspended sediment: its row is C = 0 (diagonal 1, no source, no face
// coefficient) whatever its neighbours and its old value, and the wet cells beside it have no
// coupling to it (still water, no diffusion: each wet cell keeps its old concentration). The
// dry walls behind a wet cell carry its value.
TEST(SedConcDryCells, DryCellsHoldNoSuspendedSediment) {
  struct Case {
    const char* name;
    std::vector<double> widths;
    std::vector<int> dry;
  };
  const Case cases[] = {{"between two wet cells", {10, 10, 10}, {2}},
                        {"next to another dry cell", {2, 2, 2, 4, 2}, {2, 3, 4}},
                        {"alone, walls all round", {5}, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conc_grid(c.widths, {10}, 1.0f, 100.0);
    auto& s = sed_def;
    auto& f = flow_def;
    const auto& g = grid_def;
    const int n = g.ncells;
    auto is_dry = [&](int i) { return std::find(c.dry.begin(), c.dry.end(), i) != c.dry.end(); };
    for (int i = 1; i <= n; ++i) {
      s.Ctk(i, 1) = s.Ctk1(i, 1) = 1.0f + 2.0f * static_cast<float>(i);
      if (is_dry(i)) f.iwet(i) = 0;
    }
    s.CtstarP.fill(4.0f);
    solver_def.relaxslv(4) = 0.8f;  // a relaxed solve keeps the dry cells at 0
    COEFFSOURCESINK_C(AP_UPWIND, 1);
    SED_BNDTERMS(1);
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE(i);
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (is_dry(i) || (nb <= n && is_dry(nb))) {
          EXPECT_EQ(f.acoef(i, k), 0.0f) << "face " << k;
        }
      }
      if (!is_dry(i)) continue;
      EXPECT_EQ(f.su(i), 0.0f);
      EXPECT_EQ(f.sp(i), -1.0f);
      EXPECT_EQ(s.Ctkstar(i, 1), 4.0f);  // no exchange in a dry cell: the formula's capacity
    }
    EXPECT_EQ(SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, s.Ctk.column(1), 4).status, 1);
    for (int i = 1; i <= n; ++i) {
      const float old = 1.0f + 2.0f * static_cast<float>(i);
      if (is_dry(i)) {
        EXPECT_EQ(s.Ctk(i, 1), 0.0f) << i;
        continue;
      }
      EXPECT_NEAR(s.Ctk(i, 1), old, 1e-5f) << i;
      for (int k = 1; k <= g.ncface(i); ++k) {
        if (g.cell2cell(i, k) > n) {
          EXPECT_EQ(s.Ctk(g.cell2cell(i, k), 1), s.Ctk(i, 1)) << i;
        }
      }
    }
  }
}

// Wherever the flow's continuity A (h - h1)/dt + sum F = 0 does not hold the equation keeps
// the sediment itself: the storage of the whole new depth and the net outflow on the diagonal,
// so that A h C / dt = A h1 C1 / dt + (what flows in) - (what flows out). Row W | M | E of 10 m
// cells (A/dt = 1 m^2/s with dt 100 s), no diffusion, b = 1, hmin 0.05 m; q_in flows from W
// into M, q_out from M into E; W holds 3 kg/m^3 and M held C1 = 2. The middle cell's row, by
// hand (upwind: the coefficient of W is q_in, that of E 0):
//   continuity holds (h - h1 = q_in - q_out): su = h1 C1,  sp = -h - (q_out - q_in) = -h1
//   the flow's continuity 0.05 m^3/s short (the depth rose 1.25 - 1 = 0.25 m for 0.2 m of net
//   inflow):                                  su = h1 C1,  sp = -1.25 + 0.2 = -1.05
//   just wetted (wet now, dry before):       su = 0,      sp = -h - (q_out - q_in)
//   a depth at hmin (now or before):          su = h1 C1,  sp = -h - (q_out - q_in)
//   drained below hmin, still wet (it holds 0.02 m; the flow's depth stays at hmin): the
//   storage of the water it holds, su = 0.3 x 2 = 0.6, sp = -0.02 - 0.28 = -0.3
//   three levels (ctl 1.25, ctl1 1.5, ctl2 0.25), h2 at hmin with C2 = 0 (dry then):
//                                             su = ctl1 h1 C1, sp = -ctl h - (q_out - q_in)
//   three levels, just wetted: as two levels, su = 0, sp = -h - (q_out - q_in).
TEST(SedConcDryCells, CellsWhereTheFlowsContinuityFailsKeepTheirSediment) {
  struct Case {
    const char* name;
    int ntlev, wet_before;
    float h, h1, h2, q_in, q_out;
    float su, sp;  // expected row of M
  };
  const Case cases[] = {
      {"continuity holds", 1, 1, 1.2f, 1.0f, 1.0f, 0.4f, 0.2f, 2.0f, -1.0f},
      {"continuity short", 1, 1, 1.25f, 1.0f, 1.0f, 0.4f, 0.2f, 2.0f, -1.05f},
      {"just wetted", 1, 0, 0.3f, 0.05f, 0.05f, 0.5f, 0.25f, 0.0f, -0.05f},
      {"drained to hmin", 1, 1, 0.05f, 0.3f, 0.3f, 0.0f, 0.2f, 0.6f, -0.25f},
      {"old depth at hmin", 1, 1, 0.3f, 0.05f, 0.05f, 0.25f, 0.0f, 0.1f, -0.05f},
      {"drained below hmin", 1, 1, 0.02f, 0.3f, 0.3f, 0.0f, 0.28f, 0.6f, -0.3f},
      {"three levels, h2 at hmin", 2, 1, 1.0f, 1.0f, 0.05f, 0.5f, 0.25f, 3.0f, -1.0f},
      {"three levels, just wetted", 2, 0, 0.3f, 0.05f, 0.05f, 0.5f, 0.25f, 0.0f, -0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conc_grid({10, 10, 10}, {10}, 1.0f, 100.0);
    auto& s = sed_def;
    auto& f = flow_def;
    run_def.ntlev = c.ntlev;
    hydro_def.ctl = 1.25f;
    hydro_def.ctl1 = 1.5f;
    hydro_def.ctl2 = 0.25f;
    f.iwet1.resize(grid_def.ncellstot, 1);
    f.iwet1(2) = c.wet_before;
    // The flow's depths never below hmin; the water the cell holds, c.h and c.h1.
    f.h(2) = std::max(0.05f, c.h);
    f.h1(2) = std::max(0.05f, c.h1);
    f.h2(2) = c.h2;
    f.p(2) = kGrav * (grid_def.zb(2) + c.h);
    f.p1(2) = kGrav * (s.zb1(2) + c.h1);
    s.Ctk(1, 1) = s.Ctk1(1, 1) = s.Ctk2(1, 1) = 3.0f;
    s.Ctk1(2, 1) = 2.0f;
    s.Ctk2(2, 1) = 0.0f;
    set_flux(1, 2, c.q_in);
    set_flux(2, 2, c.q_out);
    COEFFSOURCESINK_C(AP_UPWIND, 1);
    SED_BNDTERMS(1);
    EXPECT_NEAR(f.su(2), c.su, 1e-6f);
    EXPECT_NEAR(f.sp(2), c.sp, 1e-6f);
    EXPECT_NEAR(f.acoef(2, 4), c.q_in, 1e-7f);
    EXPECT_EQ(f.acoef(2, 2), 0.0f);
    EXPECT_EQ(SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, s.Ctk.column(1), 4).status, 1);
    // What the cell holds: what it held (none when it has just wetted; with three levels the
    // weighted levels), plus what came in from W, less what went out to E.
    const float C = s.Ctk(2, 1), CW = s.Ctk(1, 1);
    const float ctl = c.ntlev == 2 && c.wet_before == 1 ? 1.25f : 1.0f;
    const float held = c.wet_before == 1 ? (c.ntlev == 2 ? 1.5f : 1.0f) * c.h1 * 2.0f : 0.0f;
    EXPECT_NEAR(ctl * c.h * C, held + c.q_in * CW - c.q_out * C, 1e-5f);
  }
}

// ---------------------------------------------------------------------------------------------
// Boundary faces

// A row of three 10 m cells, 1 m deep, step 100 s (storage A h / dt = 1 m^2/s), old
// concentrations 0.4, 0.6, 0.9; open strings on the west face of cell 1 and the east face of
// cell 3, face viscosity 0.2 m^2/s (Schmidt number 1, suspended share 1), so a boundary face
// has D = 0.2 x ds/dn. With discharge q eastward the inflow face gets a = D + |q|: its ghost
// holds pbk x CtstarP(ghost) = 0.5 x 2 = 1 (west) or 0.25 x 4 = 1 (east), su grows by a and sp
// falls by a. The outflow ghost copies its cell's concentration and mixing-layer share and
// adds nothing. No flow counts as outflow at both ends. Both faces end with acoef 0. Where the
// entering water brings a prescribed rate (a series or INFLOW_RATE), the face carries it in by
// advection alone: a = |q|, no diffusion beside it.
TEST(SedConcBoundary, InflowAndOutflowFaces) {
  for (const bool rate : {false, true})
    for (float q : {1.0f, -1.0f, 0.0f}) {
      SCOPED_TRACE(q);
      SCOPED_TRACE(rate ? "a prescribed rate" : "a capacity");
      conc_grid({10, 10, 10}, {10}, 1.0f, 100.0);
      auto& s = sed_def;
      auto& f = flow_def;
      const auto& g = grid_def;
      const float old[4] = {0, 0.4f, 0.6f, 0.9f};
      for (int i = 1; i <= 3; ++i) {
        s.Ctk(i, 1) = s.Ctk1(i, 1) = old[i];
        for (int k = 1; k <= 4; ++k) f.visk0(i, k) = 0.2f;
        f.flux(i, 2) = q;
        f.flux(i, 4) = -q;
      }
      add_string(1, 4);
      add_string(3, 2);
      const int gw = g.cell2cell(1, 4), ge = g.cell2cell(3, 2);
      auto& fr = s.mixing_fraction;
      fr(1, 1) = 0.5;
      fr(3, 1) = 0.25;
      s.CtstarP(gw, 1) = 2.0f;
      s.CtstarP(ge, 1) = 4.0f;
      fr(gw, 1) = fr(ge, 1) = 0.9;
      sed_bed_images(BedImages::current);
      s.Ctk(gw, 1) = s.Ctk(ge, 1) = 5.0f;
      s.inflow_rate_ghost.assign(static_cast<std::size_t>(g.ncellstot), 0);
      if (rate) s.inflow_rate_ghost[gw - 1] = s.inflow_rate_ghost[ge - 1] = 1;
      COEFFSOURCESINK_C(AP_UPWIND, 1);
      SED_BNDTERMS(1);

      struct End {
        int cell, ghost;
        float d, inflow;  // conductance of the face; inflow discharge through it
      };
      const End ends[2] = {{1, gw, 0.2f * g.dsxy(1, 4), std::max(q, 0.0f)},
                           {3, ge, 0.2f * g.dsxy(3, 2), std::max(-q, 0.0f)}};
      for (const End& e : ends) {
        SCOPED_TRACE(e.cell);
        const int face = e.cell == 1 ? 4 : 2;
        EXPECT_EQ(f.acoef(e.cell, face), 0.0f);
        if (e.inflow > 0.0f) {
          const float a = (rate ? 0.0f : e.d) + e.inflow;
          EXPECT_NEAR(s.Ctk(e.ghost, 1), 1.0f, 1e-6f);
          EXPECT_NEAR(f.su(e.cell), old[e.cell] + a, 1e-5f);
          EXPECT_NEAR(f.sp(e.cell), -1.0f - a, 1e-5f);
          EXPECT_EQ(fr(e.ghost, 1), 0.9);
        } else {
          EXPECT_EQ(s.Ctk(e.ghost, 1), old[e.cell]);
          EXPECT_EQ(fr(e.ghost, 1), fr(e.cell, 1));
          EXPECT_NEAR(f.su(e.cell), old[e.cell], 1e-6f);
          EXPECT_NEAR(f.sp(e.cell), -1.0f, 1e-6f);
        }
      }
    }
}

// ---------------------------------------------------------------------------------------------
// Hard bottom

// Four cells in a row, hard bottom at -1 m in each; cells 1, 3 and 4 are listed as hard-bottom
// cells. Cell 1 ends the bed change at -1.05 (below): each call takes 0.7 of both classes'
// capacities, 0.343 after three. Cell 3 ends exactly at the hard bottom and cell 4 above it:
// unchanged. Cell 2 lies below but is not listed: unchanged.
TEST(SedConcHardBottom, CapacityCutWhileBelowTheHardBottom) {
  conc_grid({10, 10, 10, 10}, {10}, 1.0f, 100.0, 2);
  auto& s = sed_def;
  const float zb1[5] = {0, -0.95f, -2.0f, -0.5f, -0.5f};
  const float dzb[5] = {0, -0.1f, 0.0f, -0.5f, -0.2f};
  for (int i = 1; i <= 4; ++i) {
    s.hardbot(i) = -1.0f;
    s.zb1(i) = zb1[i];
    s.dzb(i) = dzb[i];
    s.CtstarP(i, 1) = 2.0f;
    s.CtstarP(i, 2) = 4.0f;
  }
  s.nhbcell = 3;
  s.hbcell.resize(3);
  s.hbcell(1) = 1;
  s.hbcell(2) = 3;
  s.hbcell(3) = 4;
  for (int n = 0; n < 3; ++n) SED_HARDBOTTOM_CAPAC();
  EXPECT_NEAR(s.CtstarP(1, 1), 2.0f * 0.343f, 1e-6f);
  EXPECT_NEAR(s.CtstarP(1, 2), 4.0f * 0.343f, 1e-6f);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(s.CtstarP(i, 1), 2.0f) << "cell " << i;
    EXPECT_EQ(s.CtstarP(i, 2), 4.0f) << "cell " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Thread count

// A 12 x 9 basin with wet and dry cells (dry patches of one cell between wet cells of
// different concentrations, and a 3 x 3 dry block whose centre has no wet neighbour), two
// classes, three levels, hybrid weighting, varied fluxes, viscosities, shares, adaptation,
// hard bottoms and open strings of either flow direction on the west and east sides.
void varied_basin() {
  const int ni = 12, nj = 9;
  conc_grid(std::vector<double>(ni, 10.0), std::vector<double>(nj, 10.0), 1.5f, 30.0, 2);
  auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sed_def;
  run_def.ntlev = 2;
  hydro_def.ctl = 1.25f;
  hydro_def.ctl1 = 1.5f;
  hydro_def.ctl2 = 0.25f;
  for (int r = 1; r <= nj; ++r)
    for (int c = 1; c <= ni; ++c) {
      const int i = cart_cell(c, r);
      const bool block = c >= 6 && c <= 8 && r >= 4 && r <= 6;
      if (block || (c + 3 * r) % 7 == 0) f.iwet(i) = 0;
      f.h(i) = 1.5f + 0.01f * static_cast<float>((i * 7) % 11);
      f.h2(i) = 1.4f;
      s.alphat(i) = f.iwet(i) ? 0.5f + 0.1f * static_cast<float>(i % 5) : 0.0f;
      s.hardbot(i) = i % 4 == 0 ? g.zb(i) - 0.001f : -999.0f;
      for (int ks = 1; ks <= 2; ++ks) {
        const float v = 0.1f * static_cast<float>((i * 13 + ks * 5) % 17);
        s.Ctk(i, ks) = v;
        s.Ctk1(i, ks) = 0.9f * v;
        s.Ctk2(i, ks) = 0.8f * v;
        s.CtstarP(i, ks) = 1.0f + 0.05f * static_cast<float>(i % 9);
        s.fracsusk(i, ks) = 0.3f + 0.05f * static_cast<float>((i + ks) % 13);
        s.btk(i, ks) = 0.6f + 0.02f * static_cast<float>(i % 7);
        s.Sb(i, ks) = 1e-4f * static_cast<float>(i % 3);
        s.pbk(i, ks, 1) = ks == 1 ? 0.7f : 0.3f;
      }
      for (int k = 1; k <= 4; ++k) {
        f.visk0(i, k) = 0.05f * static_cast<float>((i + k) % 6);
        f.hk(i, k) = 1.5f;
        f.flux(i, k) = 0.1f * static_cast<float>((i * 3 + k * 5) % 9 - 4);
      }
    }
  for (int r = 1; r <= nj; ++r) {
    add_string(cart_cell(1, r), 4);
    add_string(cart_cell(ni, r), 2);
    for (int ks = 1; ks <= 2; ++ks) {
      s.CtstarP(g.cell2cell(cart_cell(1, r), 4), ks) = 0.5f * static_cast<float>(ks + r % 3);
      s.CtstarP(g.cell2cell(cart_cell(ni, r), 2), ks) = 0.7f;
    }
  }
  s.nhbcell = 0;
  s.hbcell.resize(g.ncells);
  for (int i = 1; i <= g.ncells; ++i) {
    s.zb1(i) = g.zb(i);
    s.dzb(i) = 0.002f * static_cast<float>(i % 5) - 0.004f;
    if (s.hardbot(i) > -999.0f) s.hbcell(++s.nhbcell) = i;
  }
}

struct ClassSystem {
  std::vector<float> su, sp, acoef, ctkstar, ctk, pbk;
};

std::vector<ClassSystem> assemble_at(int threads, std::vector<float>& capacity) {
  omp_set_num_threads(threads);
  varied_basin();
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& s = sed_def;
  std::vector<ClassSystem> out;
  for (int ks = 1; ks <= 2; ++ks) {
    COEFFSOURCESINK_C(AP_HYBRID, ks);
    SED_BNDTERMS(ks);
    ClassSystem r;
    for (int i = 1; i <= g.ncellstot; ++i) {
      r.ctk.push_back(s.Ctk(i, ks));
      r.pbk.push_back(s.pbk(i, ks, 1));
      if (i > g.ncells) continue;
      r.su.push_back(f.su(i));
      r.sp.push_back(f.sp(i));
      r.ctkstar.push_back(s.Ctkstar(i, ks));
      for (int k = 1; k <= g.ncface(i); ++k) r.acoef.push_back(f.acoef(i, k));
    }
    out.push_back(r);
  }
  SED_HARDBOTTOM_CAPAC();
  capacity.clear();
  for (int ks = 1; ks <= 2; ++ks)
    for (int i = 1; i <= g.ncells; ++i) capacity.push_back(s.CtstarP(i, ks));
  return out;
}

TEST(SedConcThreads, SameArraysAtOneAndFourThreads) {
  const int saved = omp_get_max_threads();
  std::vector<float> cap1, cap4;
  const auto one = assemble_at(1, cap1);
  const auto four = assemble_at(4, cap4);
  omp_set_num_threads(saved);
  ASSERT_EQ(one.size(), four.size());
  for (std::size_t ks = 0; ks < one.size(); ++ks) {
    SCOPED_TRACE(ks + 1);
    EXPECT_EQ(one[ks].su, four[ks].su);
    EXPECT_EQ(one[ks].sp, four[ks].sp);
    EXPECT_EQ(one[ks].acoef, four[ks].acoef);
    EXPECT_EQ(one[ks].ctkstar, four[ks].ctkstar);
    EXPECT_EQ(one[ks].ctk, four[ks].ctk);
    EXPECT_EQ(one[ks].pbk, four[ks].pbk);
  }
  EXPECT_EQ(cap1, cap4);
  // The hard-bottom cut did something: some capacity fell below the formula's.
  int cut = 0;
  for (int i = 1; i <= grid_def.ncells; ++i)
    if (sed_def.CtstarP(i, 1) < 1.0f + 0.05f * static_cast<float>(i % 9)) ++cut;
  EXPECT_GT(cut, 0);
}

// ---------------------------------------------------------------------------------------------
// Clear-water channel

// 100 cells of 1 m x 1 m, uniform flow U 1 m/s, h 2 m (2 m^3/s through every face), no
// mixing, clear water entering at the west end, free outflow at the east end; adaptation
// length L 10 m and ws 0.02 m/s, so alphat = U h / (L ws) = 10 and alphat ws A = U h dx / L.
// Steady upwind balance of cell n: U h (C_{n-1} - C_n) + U h dx/L (C* - C_n) = 0 with C_0 = 0,
// so C_n / C* = 1 - (1 + dx/L)^-n exactly, within 5% of 1 - exp(-n dx / L). Assembled and
// solved with SOLVE step after step (dt 1000 s) until the concentrations stop changing.
TEST(SedConcChannel, ClearWaterApproachesCapacity) {
  const int n = 100;
  const float cstar = 0.5f, dxl = 0.1f;
  conc_grid(std::vector<double>(n, 1.0), {1.0}, 2.0f, 1000.0);
  auto& s = sed_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  s.wsfall(1) = 0.02f;
  s.schmidt = 1.0e25f;  // constant mixing coefficient 0
  for (int i = 1; i <= n; ++i) {
    s.alphat(i) = 10.0f;
    s.CtstarP(i, 1) = cstar;
    f.flux(i, 2) = 2.0f;
    f.flux(i, 4) = -2.0f;
  }
  add_string(1, 4);
  add_string(n, 2);
  s.CtstarP(g.cell2cell(1, 4), 1) = 0.0f;  // clear water

  auto& ctk = s.Ctk.column(1);
  float change = 1.0f;
  int steps = 0;
  for (; steps < 200 && change > 1e-7f; ++steps) {
    COEFFSOURCESINK_C(AP_UPWIND, 1);
    SED_BNDTERMS(1);
    ASSERT_EQ(SOLVE(f.iwet, f.acoef, f.su, f.sp, s.resCtk, ctk, 4).status, 1);
    change = 0.0f;
    for (int i = 1; i <= n; ++i) {
      change = std::max(change, std::fabs(ctk(i) - s.Ctk1(i, 1)));
      s.Ctk1(i, 1) = ctk(i);
    }
  }
  ASSERT_LE(change, 1e-7f) << "not steady after " << steps << " steps";
  for (int i = 1; i <= n; ++i) {
    const double exact = 1.0 - std::pow(1.0 + dxl, -i);
    const double smooth = 1.0 - std::exp(-dxl * i);
    const double ratio = ctk(i) / cstar;
    EXPECT_NEAR(ratio, exact, 1e-4) << "cell " << i;
    EXPECT_NEAR(ratio, smooth, 0.05 * smooth) << "cell " << i;
  }
  EXPECT_EQ(s.Ctk(g.cell2cell(1, 4), 1), 0.0f);
  EXPECT_NEAR(s.Ctk(g.cell2cell(n, 2), 1), ctk(n), 1e-6f);
}

}  // namespace conc_test
}  // namespace zor
