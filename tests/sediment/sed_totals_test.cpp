// The end of the sediment step: the totals over the size classes and the total-load transport
// (SED_TOTAL), the step statistics line (SED_STEP_STAT), the global sediment budget
// (SED_BUDGET) and the ghost bed (SED_GHOST_BED), on small grids whose state the tests set by
// hand. The budget of whole steps through SED_IMP is in sed_step_run_test.cpp.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/sed_conc_grid.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {
namespace totals_test {

using test::add_string;
using test::conc_grid;

// ---------------------------------------------------------------------------------------------
// Totals

// Two classes on 3 x 1 cells of 10 m, 2 m deep: the cell under test (2) gets the state of the
// case; the others stay empty. Worked by hand with Ctk (0.2, 0.3), fracsusk (0.5, 1):
//   Ct 0.5, Ctstar sum of the capacities, fracsus (0.5 0.2 + 0.3) / 0.5 = 0.8;
//   eps = vis / schmidt + cmixcoef; D = h eps;
//   qtx = u h Ct - D (0.5 dCx1 + dCx2) - bsdiffcoef dzbx (qb1 + qb2) [+ wx (Qws1 + Qws2)].
TEST(SedTotal, TotalsAndTransportOfACell) {
  struct Case {
    const char* name;
    float c1, c2;  // concentrations of the two classes
    int wet;       // iwet
    float vis, schmidt, cmix;
    bool waves;
    float ct, fracsus, qtx, qty;  // by hand
  };
  // u 0.5, v -0.2, h 2, dCtkx (0.1, -0.2), dCtky (0, 0.1), bslopek (0.004, 0.006),
  // bsdiffcoef 0.1, dzbx 0.05, dzby -0.02, Qws (0.01, 0.02), wave direction (0.6, 0.8).
  // eps 0.01/0.5 + 0.01 = 0.03, D = 0.06: qtx = 0.5 - 0.06 (-0.15) - 0.1 0.05 0.01 = 0.50895,
  // qty = -0.2 - 0.06 (0.1) - 0.1 (-0.02) 0.01 = -0.20598; waves add 0.6 0.03, 0.8 0.03.
  // With schmidt 1e25 and no mixing coefficient the diffusion drops out: 0.49995, -0.19998.
  const Case cases[] = {
      {"wet, diffusion and bed slope", 0.2f, 0.3f, 1, 0.01f, 0.5f, 0.01f, false, 0.5f, 0.8f,
       0.50895f, -0.20598f},
      {"with waves", 0.2f, 0.3f, 1, 0.01f, 0.5f, 0.01f, true, 0.5f, 0.8f, 0.52695f, -0.18198f},
      {"constant mixing 0 (schmidt 1e25)", 0.2f, 0.3f, 1, 0.01f, 1.0e25f, 0.0f, false, 0.5f, 0.8f,
       0.49995f, -0.19998f},
      {"dry: no transport", 0.2f, 0.3f, 0, 0.01f, 0.5f, 0.01f, true, 0.5f, 0.8f, 0.0f, 0.0f},
      // Nothing in the water: no suspended share (0 / 1e-15) and only the bed-slope term.
      {"all classes 0", 0.0f, 0.0f, 1, 0.01f, 0.5f, 0.01f, false, 0.0f, 0.0f, 0.00895f, -0.00598f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conc_grid({10, 10, 10}, {10}, 2.0f, 100.0, 2);
    auto& s = sed_def;
    auto& f = flow_def;
    auto& g = grid_def;
    const int i = 2;
    s.Ctk(i, 1) = c.c1;
    s.Ctk(i, 2) = c.c2;
    s.Ctkstar(i, 1) = 0.7f;
    s.Ctkstar(i, 2) = 0.05f;
    s.fracsusk(i, 1) = 0.5f;
    s.dCtkx(i, 1) = 0.1f;
    s.dCtkx(i, 2) = -0.2f;
    s.dCtky(i, 2) = 0.1f;
    s.bslopek(i, 1) = 0.004f;
    s.bslopek(i, 2) = 0.006f;
    s.bsdiffcoef = 0.1f;
    s.schmidt = c.schmidt;
    s.cmixcoef = c.cmix;
    f.u(i) = 0.5f;
    f.v(i) = -0.2f;
    f.vis(i) = c.vis;
    f.iwet(i) = c.wet;
    g.dzbx(i) = 0.05f;
    g.dzby(i) = -0.02f;
    s.wavesedtrans = c.waves;
    steer_def = SteerDef{};
    if (c.waves) {
      s.Qws.resize(g.ncellstot, 2, 0.0f);
      s.Qws(i, 1) = 0.01f;
      s.Qws(i, 2) = 0.02f;
      steer_def.wunitx.resize(g.ncellstot, 0.6f);
      steer_def.wunity.resize(g.ncellstot, 0.8f);
    }
    SED_TOTAL();
    EXPECT_NEAR(s.Ct(i), c.ct, 1e-6f);
    EXPECT_NEAR(s.Ctstar(i), 0.75f, 1e-6f);
    EXPECT_NEAR(s.fracsus(i), c.fracsus, 1e-6f);
    EXPECT_NEAR(s.qtx(i), c.qtx, 1e-6f);
    EXPECT_NEAR(s.qty(i), c.qty, 1e-6f);
    // The empty neighbours: nothing at all, and fracsus 0.
    for (int j : {1, 3}) {
      EXPECT_EQ(s.Ct(j), 0.0f);
      EXPECT_EQ(s.fracsus(j), 0.0f);
      EXPECT_EQ(s.qtx(j), 0.0f);
      EXPECT_EQ(s.qty(j), 0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Step statistics

class SedStepStat : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir / "ZOR_DIAG.txt"); }
  void TearDown() override {
    diag_set_path({});
    omp_set_num_threads(threads_);
  }
  test::TempDir dir;

 private:
  int threads_ = omp_get_max_threads();
};

// 40 cells in a row (every one regular) with full-grid ids 1000 + i, nsed classes; the case
// sets Ct, dzb, the fractions and the wet cells.
struct StatState {
  std::vector<std::pair<int, float>> ct, dzb;
  std::vector<int> dry;
  std::vector<std::tuple<int, int, float>> dpbk;  // cell, class, pbk1 - pbk
  int nsed = 1;
  bool regular = true;
};

void stat_grid(const StatState& st) {
  conc_grid(std::vector<double>(40, 1.0), {1.0}, 1.0f, 1.0, st.nsed);
  auto& g = grid_def;
  auto& s = sed_def;
  for (int i = 1; i <= g.ncells; ++i) g.idfull(i) = 1000 + i;
  if (!st.regular) g.ncellsreg = 0;
  for (auto [i, v] : st.ct) s.Ct(i) = v;
  for (auto [i, v] : st.dzb) s.dzb(i) = v;
  for (int i : st.dry) flow_def.iwet(i) = 0;
  if (st.nsed > 1) {
    s.pbk.resize(g.ncellstot, st.nsed, 1, 0.5f);
    s.pbk1.resize(g.ncellstot, st.nsed, 0.5f);
  }
  for (auto [i, k, d] : st.dpbk) s.pbk1(i, k) = 0.5f + d;
}

// Largest Ct and its cell, the dzb of largest magnitude with its sign, and for a graded bed the
// fraction change; ties to the lowest cell, dry cells left out, values that do not fit F9.5 as
// asterisks; the same line at 1 and 4 threads (the cells of a tie lie in different threads'
// parts of the loop).
TEST_F(SedStepStat, LineLayoutAndSearch) {
  struct Case {
    const char* name;
    StatState st;
    std::string line;
  };
  const Case cases[] = {
      {"negative bed change of larger magnitude",
       {{{7, 0.25f}}, {{3, 0.03f}, {30, -0.05f}}, {}, {}, 1, true},
       "   Ct(  1007)=  0.25000, dzb(  1030)= -0.05000"},
      {"ties to the lowest cell",
       {{{35, 0.4f}, {5, 0.4f}}, {{38, -0.02f}, {12, 0.02f}}, {}, {}, 1, true},
       "   Ct(  1005)=  0.40000, dzb(  1012)=  0.02000"},
      {"1234.5 does not fit",
       {{{20, 1234.5f}}, {}, {}, {}, 1, true},
       "   Ct(  1020)=*********, dzb(  1001)=  0.00000"},
      {"dry cells left out",
       {{{10, 9.0f}, {11, 0.125f}}, {{10, 0.5f}, {2, 0.001f}}, {10}, {}, 1, true},
       "   Ct(  1011)=  0.12500, dzb(  1002)=  0.00100"},
      {"nothing anywhere: cell 1, 0",
       {{}, {}, {}, {}, 1, true},
       "   Ct(  1001)=  0.00000, dzb(  1001)=  0.00000"},
      {"largest only in dry cells",
       {{{4, 1.0f}}, {{4, 1.0f}}, {1, 2, 3, 4, 5}, {}, 1, true},
       "   Ct(  1001)=  0.00000, dzb(  1001)=  0.00000"},
      {"no regular cells: cell numbers",
       {{{7, 0.25f}}, {{30, -0.05f}}, {}, {}, 1, false},
       "   Ct(     7)=  0.25000, dzb(    30)= -0.05000"},
      {"graded: largest fraction change, sign kept",
       {{{7, 0.25f}},
        {{3, 0.03f}},
        {},
        {{6, 1, 0.01f}, {25, 2, -0.125f}, {39, 3, 0.125f}},
        3,
        true},
       "   Ct(  1007)=  0.25000, dzb(  1003)=  0.03000, dpbk(  1025)= -0.12500"},
      {"graded, nothing changed",
       {{}, {}, {}, {}, 2, true},
       "   Ct(  1001)=  0.00000, dzb(  1001)=  0.00000, dpbk(  1001)=  0.00000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      omp_set_num_threads(threads);
      stat_grid(c.st);
      std::filesystem::remove(dir / "ZOR_DIAG.txt");
      ConsoleCapture con;
      SED_STEP_STAT();
      EXPECT_EQ(con.lines(), std::vector<std::string>{c.line});
      EXPECT_EQ(test::lines_of(test::read_file(dir / "ZOR_DIAG.txt")),
                std::vector<std::string>{c.line});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Budget

class SedBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir / "ZOR_DIAG.txt"); }
  void TearDown() override { diag_set_path({}); }
  // A flat bed at 0 m of quartz sand (2650 kg/m^3, solid fraction 0.6) under the grid of
  // conc_grid, at the start and at the previous level.
  static void flat_sand_bed() {
    auto& s = sed_def;
    auto& g = grid_def;
    auto& f = flow_def;
    // the water the grid's depth gives, now and at the previous level
    for (int i = 1; i <= g.ncellstot; ++i) {
      g.zb(i) = 0.0f;
      f.p(i) = f.p1(i) = kGrav * f.h(i);
    }
    s.zb0 = g.zb;
    s.zb1 = g.zb;
    s.rhosed = 2650.0f;
    s.solidfrac = 0.6f;
  }
  // Two 10 m cells 100 m wide on that bed, the east face of cell 2 on an open string with flux
  // q (m^3/s, < 0 inflow) and eddy viscosity visk0, upwind; 5.3 kg/m^3 in cell 2 (now and at the
  // previous level), 2.65 kg/m^3 in its ghost.
  static void open_east_face_of_cell_2(float q, float visk0) {
    conc_grid({10, 10}, {10}, 1.0f, 100.0);
    flat_sand_bed();
    auto& s = sed_def;
    auto& f = flow_def;
    sed_bed_change_from_bed();
    add_string(2, kEast);
    f.flux(2, kEast) = q;
    f.visk0(2, kEast) = visk0;
    f.advscheme = 0;
    s.Ctk(2, 1) = s.Ctk1(2, 1) = 5.3f;
    s.Ctk(grid_def.cell2cell(2, kEast), 1) = 2.65f;
  }
  test::TempDir dir;
};

// The six lines, every number a blank and ES10.3.
TEST_F(SedBudgetTest, SixLines) {
  SedBudget r;
  r.storage = 1.234e-3;
  r.efflux = -5.0;
  r.erosion = -0.25;
  r.deposition = 12346.0;
  r.balance = 0.0;
  r.cstorage = 9.9996e7;
  r.cefflux = 1.0e-30;
  r.cerosion = -3.0e-5;
  r.cdeposition = 0.5;
  r.cbalance = -1.5e-10;
  r.pe = 2.5;
  r.cpe = -0.001;
  const std::vector<std::string> want = {
      " Sediment Balance Volumes, cu m",
      "              Storage, Net Efflux, Erosion, Deposition, Balance    ",
      " Current     1.234E-03 -5.000E+00 -2.500E-01  1.235E+04  0.000E+00",
      " Cumulative  1.000E+08  1.000E-30 -3.000E-05  5.000E-01 -1.500E-10",
      " Current Sediment Percent Mass Error:   2.500E+00",
      " Cumulative Sediment Percent Mass Error:  -1.000E-03"};
  EXPECT_EQ(sed_budget_lines(r), want);
}

// Two cells of 10 m x 10 m, 1 m of water, btk 1, rho_s 2650, solid fraction 0.6, step 100 s.
// Worked by hand (volumes in m^3 of solid sediment, A / rho_s = 100 / 2650):
//   water   cell 1 holds C1 2.65 before and 2.65 + dc now, cell 2 2.65 at both levels:
//           S = 100 / 2650 dc, the storage before 0.2, now 0.2 + S;
//   bed     dzb(1) = zb(1) - zb0(1) = bed_change_since_start(1) (bed from 0 m): F = 60 dzb(1);
//   efflux  the east face of cell 2 is open with flux q and ghost concentration 2.65:
//           Fx = q 100 2.65 / 2650 = 0.1 q.
// Each case is budgeted twice (two steps with the same state): the cumulative storage stays
// S (it counts from before the first step) while the efflux and the bed since the start add
// up as the arrays say.
TEST_F(SedBudgetTest, TermsAndBalances) {
  struct Case {
    const char* name;
    float dc, dzb1, q;
    // By hand: first call S, Fx, Er, De, Bal, pe; second call the cumulative ones.
    double S, Fx, Er, De, Bal, pe;
    double cS, cFx, cEr, cDe, cBal, cpe;
  };
  const Case cases[] = {
      // Erosion feeds the water and the outflow: 0.1 + 0.1 - 0.1 = 0.1, pe 0.1 / 0.3.
      {"erosion, outflow", 2.65f, -1.0f / 600.0f, 1.0f, 0.1, 0.1, -0.1, 0, 0.1, 100.0 / 3.0, 0.1,
       0.2, -0.1, 0, 0.2, 50.0},
      // Deposition from the water, balanced, and clear inflow (ghost concentration counted as
      // the equation carries it, here inflow of 0.1 each step).
      {"deposition, inflow", -2.65f, 1.0f / 600.0f, -1.0f, -0.1, -0.1, 0, 0.1, -0.1, -100.0 / 3.0,
       -0.1, -0.2, 0, 0.1, -0.2, -50.0},
      // |S| in the denominator: S -0.1 against deposition 0.05: pe -0.05 / 0.15 (the signed S
      // would divide by -0.05).
      {"storage falls", -2.65f, 0.5f / 600.0f, 0.0f, -0.1, 0, 0, 0.05, -0.05, -100.0 / 3.0, -0.1, 0,
       0, 0.05, -0.05, -100.0 / 3.0},
      // No sediment and no change: 0 / 1e-25.
      {"nothing", 0.0f, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conc_grid({10, 10}, {10}, 1.0f, 100.0);
    flat_sand_bed();
    auto& s = sed_def;
    auto& g = grid_def;
    const bool empty = c.dc == 0.0f && c.q == 0.0f;
    for (int i = 1; i <= g.ncellstot; ++i) s.Ctk(i, 1) = s.Ctk1(i, 1) = empty ? 0.0f : 2.65f;
    s.Ctk(1, 1) += c.dc;
    s.dzb(1) = c.dzb1;
    g.zb(1) = c.dzb1;
    flow_def.p(1) = kGrav * (c.dzb1 + flow_def.h(1));  // the same water over the new bed
    sed_bed_change_from_bed();                         // the bed change since the start: the step's
    add_string(2, kEast);
    flow_def.flux(2, kEast) = c.q;

    const SedBudget r = sed_budget_terms();
    EXPECT_NEAR(r.storage, c.S, 1e-7);
    EXPECT_NEAR(r.efflux, c.Fx, 1e-7);
    EXPECT_NEAR(r.erosion, c.Er, 1e-7);
    EXPECT_NEAR(r.deposition, c.De, 1e-7);
    EXPECT_NEAR(r.balance, c.Bal, 1e-7);
    EXPECT_NEAR(r.pe, c.pe, 1e-4);
    EXPECT_NEAR(r.cstorage, c.S, 1e-7);

    const SedBudget r2 = sed_budget_terms();
    EXPECT_NEAR(s.budgetcum, c.cFx, 1e-7);
    EXPECT_NEAR(r2.cstorage, c.cS, 1e-7);
    EXPECT_NEAR(r2.cefflux, c.cFx, 1e-7);
    EXPECT_NEAR(r2.cerosion, c.cEr, 1e-7);
    EXPECT_NEAR(r2.cdeposition, c.cDe, 1e-7);
    EXPECT_NEAR(r2.cbalance, c.cBal, 1e-7);
    EXPECT_NEAR(r2.cpe, c.cpe, 1e-4);

    // The lines on the console, then the same in the diagnostic file.
    ConsoleCapture con;
    SED_BUDGET();
    const auto lines = con.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(test::lines_of(test::read_file(dir / "ZOR_DIAG.txt")), lines);
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    if (empty) {
      EXPECT_EQ(lines[4], " Current Sediment Percent Mass Error:   0.000E+00");
      EXPECT_EQ(lines[5], " Cumulative Sediment Percent Mass Error:   0.000E+00");
    }
  }
}

// A run started from a file whose bed an earlier run moved: cell 1 stands 0.5 m above the
// start's bed (zb0) before the first budgeted step, which deposits 1/600 m there from the water
// of cell 1 (2.65 kg/m^3 before, none now). The cumulative bed terms count from the bed before
// that step, as the storage and the efflux do: De = 60 / 600 = 0.1 = -S in the step and since
// the budget began, the balance 0. After the level shift (the change before the next step is
// the present one) a second budget of the same state still counts from the first step's bed.
TEST_F(SedBudgetTest, CumulativeBedCountsFromTheFirstBudgetedStep) {
  conc_grid({10, 10}, {10}, 1.0f, 100.0);
  flat_sand_bed();
  auto& s = sed_def;
  sed_bed_change_from_bed();
  s.Ctk1(1, 1) = 2.65f;
  s.Ctk(1, 1) = 0.0f;
  s.dzb(1) = 1.0f / 600.0f;
  s.bed_change_since_start_prev(1) = 0.5;
  s.bed_change_since_start(1) = 0.5 + 1.0 / 600.0;
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    const SedBudget r = sed_budget_terms();
    EXPECT_NEAR(r.deposition, 0.1, 1e-7);
    EXPECT_NEAR(r.cdeposition, 0.1, 1e-7);
    EXPECT_NEAR(r.cerosion, 0.0, 1e-12);
    EXPECT_NEAR(r.cstorage, -0.1, 1e-7);
    EXPECT_NEAR(r.cbalance, 0.0, 1e-7);
    EXPECT_NEAR(r.cpe, 0.0, 1e-4);
    s.bed_change_since_start_prev(1) = s.bed_change_since_start(1);
  }
}

// Cells that wet or dry, on the two cells above (A / rho_s = 100 / 2650, 1 m of water):
//   cell 1 held 2.65 kg/m^3 and dries: its storage before, 0.1, is counted, none now (a dry
//          cell holds no suspended sediment, whatever its array says), and it laid the load
//          on its bed: dzb = 0.1 / (0.6 x 100), F = +0.1;
//   cell 2 was dry (its old concentration 5 stands for nothing) and now holds 2.65 that came
//          in through its open east face: storage now 0.1, none before; Fx = -1 x 0.1 = -0.1.
// S = 0.1 - 0.1 = 0, Fx = -0.1, De = 0.1: the balance is 0, in the step and since the start
// (the storage before the first budgeted step is 0.1, cell 1's).
TEST_F(SedBudgetTest, CellsThatWetOrDryKeepTheBalance) {
  conc_grid({10, 10}, {10}, 1.0f, 100.0);
  flat_sand_bed();
  auto& s = sed_def;
  auto& f = flow_def;
  auto& g = grid_def;
  f.iwet1.resize(g.ncellstot, 1);
  f.iwet(1) = 0;
  f.iwet1(2) = 0;
  s.Ctk1(1, 1) = 2.65f;
  s.Ctk(1, 1) = 1.0f;
  s.Ctk1(2, 1) = 5.0f;
  s.Ctk(2, 1) = 2.65f;
  s.dzb(1) = g.zb(1) = 1.0f / 600.0f;
  sed_bed_change_from_bed();
  add_string(2, kEast);
  f.flux(2, kEast) = -1.0f;
  s.Ctk(g.cell2cell(2, kEast), 1) = 2.65f;
  const SedBudget r = sed_budget_terms();
  EXPECT_NEAR(r.storage, 0.0, 1e-7);
  EXPECT_NEAR(r.efflux, -0.1, 1e-7);
  EXPECT_NEAR(r.deposition, 0.1, 1e-7);
  EXPECT_NEAR(r.erosion, 0.0, 1e-12);
  EXPECT_NEAR(r.balance, 0.0, 1e-7);
  EXPECT_NEAR(r.cstorage, 0.0, 1e-7);
  EXPECT_NEAR(r.cbalance, 0.0, 1e-7);
  EXPECT_NEAR(r.cpe, 0.0, 1e-4);
}

// The load through an open face is what the concentration equation carries there: the flux
// times the ghost's concentration and, at a wet inflow face, the diffusion across it, D (C -
// C_ghost) with D = visk0 / schmidt x hk x ds/dn (suspended share 1; the upwind coefficient
// a = D + |F| less the inflow |F|). Cell 2 holds 5.3 kg/m^3, its ghost 2.65, visk0 0.2 m^2/s,
// 1 m of water, dt 100 s: Fx = 100 / 2650 (F 2.65 + D 2.65) at inflow, 100 / 2650 F 2.65 at
// outflow, where the face drops out of the equation.
// One open face of cell 2 (100 m^2, dt 100 s, rho_s 2650), the cell at 5.3 kg/m^3 and its ghost
// at 2.65 kg/m^3 as the row's assembly left it: an inflow carries the ghost's concentration and,
// with diffusion (upwind: a + F = D), D (C - C_ghost); an outflow carries the cell's own
// concentration, which the equation holds on its diagonal, not the ghost's copy of an earlier
// iterate.
TEST_F(SedBudgetTest, OpenFacesCarryTheEquationsLoad) {
  struct Case {
    const char* name;
    float q, visk0;
    double face_c;  // the concentration the flux carries (kg/m^3)
    bool diffusion;
  };
  const Case cases[] = {{"inflow with diffusion", -1.0f, 0.2f, 2.65, true},
                        {"inflow without diffusion", -1.0f, 0.0f, 2.65, false},
                        {"outflow", 1.0f, 0.2f, 5.3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_east_face_of_cell_2(c.q, c.visk0);
    const double D = c.diffusion ? 0.2 * grid_def.dsxy(2, kEast) : 0.0;
    EXPECT_NEAR(sed_budget_terms().efflux, 100.0 / 2650.0 * (c.q * c.face_c + D * 2.65), 1e-7);
  }
}

// The load through the open faces is the one taken when the solve ended: the bed change that
// follows deepens the cell beside the inflow and scales its concentration (here from 5.3 to
// 2.65 kg/m^3), which the face did not carry. Inflow of 1 m^3/s with diffusion D = 0.2 dsxy
// from a ghost at 2.65 kg/m^3: 100/2650 (-2.65 + D (5.3 - 2.65)) m^3. A budget that nothing took
// a load for reads the faces at its own call.
TEST_F(SedBudgetTest, LoadOfTheOpenFacesIsTheSolvesOwn) {
  open_east_face_of_cell_2(-1.0f, 0.2f);
  auto& s = sed_def;
  const double D = 0.2 * grid_def.dsxy(2, kEast);
  const double solved = 100.0 / 2650.0 * (-2.65 + D * (5.3 - 2.65));
  sed_budget_take_boundary_load();
  s.Ctk(2, 1) = 2.65f;
  EXPECT_NEAR(sed_budget_terms().efflux, solved, 1e-7);
  // The next step's budget takes nothing over: without a load taken it reads the faces now.
  EXPECT_NEAR(sed_budget_terms().efflux, 100.0 / 2650.0 * -2.65, 1e-7);
}

// 300 cells of 10 m x 10 m (more than the blocks the sums are split into), 1 m of water, btk 1,
// rho_s 2650, solid fraction 0.6: the even cells rise by 2 mm and the odd ones fall by 1 mm,
// so deposition is 150 x 0.002 x 0.6 x 100 = 18 m^3 and erosion -9, in the step and since the
// start; uneven concentrations give a storage change. The terms are the same, bit for bit, on
// 1, 2 and 4 threads.
TEST_F(SedBudgetTest, ManyCellsSameOnAnyThreadCount) {
  const int saved = omp_get_max_threads();
  std::vector<double> first;
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    omp_set_num_threads(threads);
    conc_grid(std::vector<double>(30, 10.0), std::vector<double>(10, 10.0), 1.0f, 100.0);
    flat_sand_bed();
    auto& s = sed_def;
    auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i) {
      s.dzb(i) = g.zb(i) = i % 2 == 0 ? 0.002f : -0.001f;
      flow_def.p(i) = kGrav * (g.zb(i) + flow_def.h(i));  // the same water over the new bed
      s.Ctk1(i, 1) = 0.1f * float(i % 7);
      s.Ctk(i, 1) = 0.1f * float(i % 7) + 0.013f * float(i % 5);
    }
    sed_bed_change_from_bed();  // the bed change since the start: the step's
    const SedBudget r = sed_budget_terms();
    EXPECT_NEAR(r.deposition, 18.0, 1e-5);
    EXPECT_NEAR(r.erosion, -9.0, 1e-5);
    EXPECT_NEAR(r.cdeposition, 18.0, 1e-5);
    EXPECT_NEAR(r.cerosion, -9.0, 1e-5);
    // S = 100 / 2650 x 0.013 x (sum of i mod 5 over 300 cells = 60 x 10).
    EXPECT_NEAR(r.storage, 100.0 / 2650.0 * 0.013 * 600.0, 1e-6);
    const std::vector<double> got = {r.storage,  r.erosion,  r.deposition,  r.balance,
                                     r.cstorage, r.cerosion, r.cdeposition, r.pe};
    if (first.empty())
      first = got;
    else
      EXPECT_EQ(got, first);
  }
  omp_set_num_threads(saved);
}

// ---------------------------------------------------------------------------------------------
// Ghost bed

// The ghost behind each open face takes its cell's bed change, and with it its cell's bed (the
// bed at the start, 1 m below the datum, is a ghost's as its cell's); other ghosts keep theirs.
TEST(SedGhostBed, OpenBoundaryGhostsTakeTheirCellsBed) {
  conc_grid({1, 1, 1}, {1}, 1.0f, 1.0);
  auto& g = grid_def;
  auto& s = sed_def;
  for (int i = 1; i <= g.ncells; ++i) {
    s.bed_change_since_start(i) = -0.25 * i;
    s.dzb(i) = 0.01f * static_cast<float>(i);
    sed_bed_level_image(i);
  }
  add_string(1, kWest);
  add_string(3, kEast);
  const int west = g.cell2cell(1, kWest), east = g.cell2cell(3, kEast);
  const int wall = g.cell2cell(2, kNorth);
  s.bed_change_since_start(wall) = 8.0;
  sed_bed_level_image(wall);
  s.dzb(wall) = 0.5f;
  SED_GHOST_BED();
  EXPECT_EQ(g.zb(west), -1.25f);
  EXPECT_EQ(s.bed_change_since_start(west), -0.25);
  EXPECT_EQ(s.dzb(west), 0.01f);
  EXPECT_EQ(g.zb(east), -1.75f);
  EXPECT_EQ(s.bed_change_since_start(east), -0.75);
  EXPECT_EQ(s.dzb(east), 0.03f);
  EXPECT_EQ(g.zb(wall), 7.0f);
  EXPECT_EQ(s.bed_change_since_start(wall), 8.0);
  EXPECT_EQ(s.dzb(wall), 0.5f);
}

}  // namespace totals_test
}  // namespace zor
