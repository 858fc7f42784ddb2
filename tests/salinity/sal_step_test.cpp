// The salinity transport step on small grids with a prescribed flow (no flow solve): the
// iteration and statistics lines, the coefficients per scheme and time level, inflow and
// outflow boundary faces, dry cells, a salt front carried by a channel flow, and the total
// salt of a closed basin under a circulating flow for every advection scheme. (Diffusion of a
// step against the erfc solution is checked by a whole run.)
//
// The salinity cards, boundary series, initial conditions and whole runs (on grids made by
// zor_make_grid, and a run split by a hot start) are tested in the other files of this folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "salinity/feature.h"
#include "solvers/feature.h"
#include "solvers/solver_def.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::cart_cell;

// A Cartesian grid of the given column widths and row heights, still water of depth h (old
// and new levels), no eddy viscosity, every computational cell wet, every ghost a dry wall,
// salinity arrays sized and set to sal0, step dt, GMRES with the salinity defaults.
// p = g (zb + d) of cell i holding water d (m) deep.
float level_of_depth(int i, float d) { return test::kG * (grid_def.zb(i) + d); }

void basin(const std::vector<double>& widths, const std::vector<double>& heights, float depth,
           double dt, float sal0) {
  test::make_cartesian(widths, heights);
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();
  auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  g.idfull.resize(nt, 0);
  for (int i = 1; i <= g.ncells; ++i) g.idfull(i) = i;

  run_def = RunDef{};
  run_def.dtime = dt;
  run_def.ntlev = 1;
  hydro_def = HydroDef{};
  SOLVER_DEFAULTS();
  SOLVER_ALLOC();

  auto& f = flow_def;
  for (auto* a : {&f.h, &f.h1, &f.h2, &f.p, &f.p1, &f.p2, &f.su, &f.sp}) a->resize(nt, 0.0f);
  for (auto* a : {&f.hk, &f.visk, &f.visk0, &f.flux, &f.acoef}) a->resize(nt, mf, 0.0f);
  f.iwet.resize(nt, 1);
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  // The salinity stores the water the levels hold over the bed.
  for (int i = 1; i <= nt; ++i) {
    f.h(i) = f.h1(i) = f.h2(i) = depth;
    f.p(i) = f.p1(i) = f.p2(i) = level_of_depth(i, depth);
  }
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) f.hk(i, k) = depth;
  solver_def.niterslv(5) = solver_def.niterslvset(5) = 3;

  SAL_DEFAULTS();
  auto& s = sal_def;
  s.saltrans = true;
  for (auto* a : {&s.sal, &s.sal1, &s.sal2}) a->resize(nt, sal0);
  for (auto* a : {&s.susal, &s.dsalx, &s.dsaly, &s.ressal}) a->resize(nt, 0.0f);
  size_sal_scratch();
  s.nsalbnd = 0;
  s.salbnd.resize(0);
}

// Two levels, or three with ctl 1.5, ctl1 2, ctl2 0.5; returns ctl, the weight of the new level
// (1 with two levels).
double time_scheme(bool three) {
  if (!three) return 1.0;
  run_def.ntlev = 2;
  hydro_def.ctl = 1.5f;
  hydro_def.ctl1 = 2.0f;
  hydro_def.ctl2 = 0.5f;
  return 1.5;
}

// Adds a constant-salinity boundary record of one cell face.
void add_boundary(int cell, int face, float salinity) {
  auto& s = sal_def;
  const int n = s.nsalbnd + 1;
  s.salbnd.resize_keep(n);
  s.nsalbnd = n;
  auto& b = s.salbnd(n);
  b = sal_bnd_type{};
  b.ncells = 1;
  b.cells.resize(1, cell);
  b.faces.resize(1, face);
  b.salbc = salinity;
  flow_def.iwet(grid_def.cell2cell(cell, face)) = 1;
}

// A uniform flow of discharge q (m^3/s) eastward along a one-row channel: out through the
// east face (2) of every cell, in through the west face (4).
void eastward_flow(float q) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int i = 1; i <= g.ncells; ++i) {
    f.flux(i, 2) = q;
    f.flux(i, 4) = -q;
  }
}

// One time step: the step, then the shift of the time levels the time loop does.
void step() {
  SAL_IMP();
  auto& s = sal_def;
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    s.sal2(i) = s.sal1(i);
    s.sal1(i) = s.sal(i);
  }
}

double total_salt() {
  const auto& g = grid_def;
  double m = 0.0;
  for (int i = 1; i <= g.ncells; ++i) m += double(sal_def.sal(i)) * flow_def.h(i) * g.areap(i);
  return m;
}

// Where a one-row profile first falls through 15 ppt going east, by linear interpolation
// between cell centres (m from the west end).
double front_position(double dx, float level = 15.0f) {
  const auto& sal = sal_def.sal;
  for (int i = 1; i < grid_def.ncells; ++i)
    if (sal(i) <= level && sal(i + 1) > level)
      return (i - 0.5) * dx + dx * (level - sal(i)) / (sal(i + 1) - sal(i));
  return -1.0;
}

// ---------------------------------------------------------------------------------------------
// Console and diagnostic lines

class SalStepLines : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(tmp_ / "ZOR_DIAG.txt"); }
  void TearDown() override { diag_set_path({}); }

  // A 4 x 3 basin at rest with a salinity step between the two western and eastern columns
  // and a constant eddy viscosity, so that several iterations do work.
  static void diffusing_basin() {
    basin({10, 10, 10, 10}, {10, 10, 10}, 2.0f, 600.0, 0.0f);
    auto& f = flow_def;
    const auto& g = grid_def;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) f.visk0(i, k) = 5.0f;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 2; ++c)
        sal_def.sal(cart_cell(c, r)) = sal_def.sal1(cart_cell(c, r)) = 30.0f;
  }
  static void reset_salinity() {
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c)
        sal_def.sal(cart_cell(c, r)) = sal_def.sal1(cart_cell(c, r)) = c <= 2 ? 30.0f : 0.0f;
  }

  std::vector<std::string> lines_of_step() {
    ConsoleCapture cap;
    SAL_IMP();
    return cap.lines();
  }
  std::vector<std::string> diag_lines() const {
    std::vector<std::string> out;
    std::string text = test::read_file(tmp_ / "ZOR_DIAG.txt"), line;
    for (char c : text) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }

  test::TempDir tmp_;
};

std::string iter_line(int n, const char* res) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "     %10d  %13s ", n, res);
  return buf;
}

// Without any work to do (uniform salinity at rest) the residual is below the tolerance from
// the first iteration, and the step still runs six: lines 1 and 6, then the statistics.
TEST_F(SalStepLines, AtLeastSixIterations) {
  basin({10, 10, 10}, {10, 10}, 2.0f, 60.0, 30.0f);
  const auto lines = lines_of_step();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Salinity: itersal  ResidueSal");
  EXPECT_EQ(lines[1].substr(0, 17), iter_line(1, "").substr(0, 17));
  EXPECT_EQ(lines[2].substr(0, 17), "              6  ");
  EXPECT_EQ(lines[3], "   salavg=30.000, salmax(     1)=30.000, salmin(     1)=30.000");
  const auto d = diag_lines();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], lines[2]);
  EXPECT_EQ(d[1], lines[3]);
}

// Thirty iterations without convergence print 1, 10, 20 and 30 and no extra final line, then
// the warning that the iterations ran out (five lines); the diagnostic file gets line 30 and the
// warning. A tolerance between the residuals of iterations 6 and 7 (taken from runs limited to
// 6 and 7 iterations) stops the loop at 7: lines 1 and 7.
TEST_F(SalStepLines, PrintedIterations) {
  diffusing_basin();
  auto& s = sal_def;
  s.tolsal = 0.0f;
  auto lines = lines_of_step();
  ASSERT_EQ(lines.size(), 11u);
  const int printed[4] = {1, 10, 20, 30};
  for (int m = 0; m < 4; ++m)
    EXPECT_EQ(lines[1 + m].substr(0, 17), iter_line(printed[m], "").substr(0, 17)) << m;
  EXPECT_EQ(lines[4].size(), 31u);
  EXPECT_EQ(lines[4].substr(17, 4), "   0");  // E13.4: "   0.ddddE-xx"
  EXPECT_EQ(lines[4].back(), ' ');
  EXPECT_EQ(lines[5], " WARNING: Salinity iterations stopped at their limit");
  auto d = diag_lines();
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0], lines[4]);
  EXPECT_EQ(d[1], lines[5]);

  float res[8] = {};
  for (int n : {6, 7}) {
    reset_salinity();
    s.maxitersal = n;
    ConsoleCapture cap;
    SAL_IMP();
    res[n] = run_def.rmsres(5);
  }
  ASSERT_GT(res[6], 1.5f * res[7]) << "the residual should fall between iterations 6 and 7";
  reset_salinity();
  s.maxitersal = 30;
  s.tolsal = 0.5f * (res[6] + res[7]);
  lines = lines_of_step();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 17), iter_line(1, "").substr(0, 17));
  EXPECT_EQ(lines[2].substr(0, 17), iter_line(7, "").substr(0, 17));
  EXPECT_FLOAT_EQ(run_def.rmsres(5), res[7]);

  // With at most 4 iterations the loop always runs 4.
  reset_salinity();
  s.maxitersal = 4;
  s.tolsal = 1.0f;
  lines = lines_of_step();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].substr(0, 17), iter_line(4, "").substr(0, 17));
}

// A step whose iterations run out with the residual above the tolerance says so, with the
// number of iterations and the residual; the run's later steps that stop so do not repeat it. A
// step that stops at its limit below the tolerance (a limit under the six iterations every step
// runs) says nothing.
TEST_F(SalStepLines, IterationsThatRunOutAboveTheToleranceSaySoOnce) {
  diffusing_basin();
  auto& s = sal_def;
  auto warned = [](const std::vector<std::string>& lines) {
    return std::count(lines.begin(), lines.end(),
                      " WARNING: Salinity iterations stopped at their limit");
  };
  s.maxitersal = 4;
  s.tolsal = 1.0e6f;
  EXPECT_EQ(warned(lines_of_step()), 0);
  reset_salinity();
  s.maxitersal = 8;
  s.tolsal = 0.0f;
  const auto lines = lines_of_step();
  ASSERT_EQ(warned(lines), 1);
  const auto at =
      std::find(lines.begin(), lines.end(), " WARNING: Salinity iterations stopped at their limit");
  ASSERT_LE(at + 4, lines.end() - 1);
  EXPECT_EQ(at[2], "   Iterations: 8 (card SALINITY_MAX_ITERATIONS)");
  EXPECT_NE(at[3].find("above the tolerance"), std::string::npos) << at[3];
  reset_salinity();
  EXPECT_EQ(warned(lines_of_step()), 0);
  EXPECT_EQ(s.itercapsteps, 2);
}

// The step leaves the flow's outcome for the time-step control: a slow flow step (3) still
// halves the next step after the salinity solves, also in debug mode, where the step scans its
// system for NaN first.
TEST_F(SalStepLines, KeepsTheFlowOutcomeForTheStepControl) {
  diffusing_basin();
  for (const bool debug : {false, true}) {
    run_def.debugmode = debug;
    for (const int outcome : {1, 2, 3}) {
      SCOPED_TRACE(std::string(debug ? "debug mode, " : "") + "flow outcome " +
                   std::to_string(outcome));
      reset_salinity();
      run_def.convstat = outcome;
      lines_of_step();
      EXPECT_EQ(run_def.convstat, outcome);
    }
  }
  run_def.debugmode = false;
}

// Statistics over the wet cells: mean, first cell of the maximum and of the minimum by its
// full-grid number; with every cell dry the extremes do not fit their fields.
TEST_F(SalStepLines, Statistics) {
  basin({10, 10, 10}, {10}, 2.0f, 60.0, 0.0f);
  auto& g = grid_def;
  for (int i = 1; i <= 3; ++i) g.idfull(i) = 10 + i;
  auto& s = sal_def;
  const float v[4] = {0, 12.0f, 30.0f, 30.0f};
  for (int i = 1; i <= 3; ++i) s.sal(i) = s.sal1(i) = v[i];
  auto lines = lines_of_step();
  // No exchange at rest without viscosity: each cell keeps its value.
  EXPECT_EQ(lines.back(), "   salavg=24.000, salmax(    12)=30.000, salmin(    11)=12.000");

  for (int i = 1; i <= 3; ++i) flow_def.iwet(i) = 0;
  lines = lines_of_step();
  EXPECT_EQ(lines.back(), "   salavg= 0.000, salmax(    11)=******, salmin(    11)=******");
}

// ---------------------------------------------------------------------------------------------
// Assembly

// Two 20 m x 10 m cells, both wet. The face between them has eddy viscosity 0.3 m^2/s, depth
// 2 m and ds/dn = 10/20, Schmidt number 0.5: D = 0.3 x 2 x 0.5 / 0.5 = 0.6 m^3/s, and 0.8 m^3/s
// flows into cell 1 through it (F = -0.8). The coefficient of cell 1 towards cell 2 is, by
// scheme: upwind D + 0.8 = 1.4 for NONE and the corrected schemes 4-8, hybrid 0.8 + D (1 -
// 0.8 / (2D)) = 1.0, power law (Peclet number capped at 1) 0.8, exponential
// 0.8 + D / (e - 1) = 1.149186. Three-level storage with ctl1 1.5, ctl2 0.25, old depths 2 and
// 1.8 m, old salinities 10 and 8 ppt, area 200 m^2, step 60 s (c = A / dt):
// su = (1.5 x 2 x 10 - 0.25 x 1.8 x 8) c = 88, sp = (0.25 x 1.8 - 1.5 x 2) c = -8.5.
TEST(SalAssembly, CoefficientsPerSchemeAndStorage) {
  const float expect[9] = {1.4f, 1.0f, 0.8f, 1.149186f, 1.4f, 1.4f, 1.4f, 1.4f, 1.4f};
  for (int scheme = 0; scheme <= 8; ++scheme) {
    SCOPED_TRACE(scheme);
    basin({20, 20}, {10}, 2.0f, 60.0, 0.0f);
    auto& f = flow_def;
    auto& s = sal_def;
    f.advscheme = scheme;
    s.schmidtsal = 0.5f;
    run_def.ntlev = 2;
    hydro_def.ctl1 = 1.5f;
    hydro_def.ctl2 = 0.25f;
    f.p2(1) = level_of_depth(1, 1.8f);
    s.sal1(1) = 10.0f;
    s.sal2(1) = 8.0f;
    f.visk0(1, 2) = f.visk0(2, 4) = 0.3f;
    f.flux(1, 2) = -0.8f;
    f.flux(2, 4) = 0.8f;
    COEFFSOURCESINK_SAL(transport_face_coefficient(scheme));
    BOUND_SAL();
    EXPECT_NEAR(f.acoef(1, 2), expect[scheme], 1e-5f);
    for (int k : {1, 3, 4}) EXPECT_EQ(f.acoef(1, k), 0.0f) << "wall face " << k;
    EXPECT_NEAR(s.susal(1), 88.0f, 1e-4f);
    EXPECT_NEAR(f.sp(1), -8.5f, 1e-5f);
  }
}

// In a rubble mound the water and its salt fill the pores between the rocks only: the storage
// of a mound cell takes its area times the porosity, here 0.4 in cell 1 of the two cells above
// (area 200 m^2, old depth 2 m, old salinity 10 ppt, step 60 s). Two levels: A h1 / dt =
// 200 x 2 / 60 = 6.6667, in the mound 2.6667: sp = -2.6667, su = 26.667; three levels: the
// 88 and -8.5 above times 0.4, 35.2 and -3.4. Cell 2, outside the mound, keeps the whole area.
TEST(SalAssembly, StorageOfARubbleMoundCellIsItsPores) {
  struct Case {
    int ntlev;
    float su1, sp1, sp2;
  };
  for (const Case& c : {Case{1, 26.6667f, -2.66667f, -6.66667f}, Case{2, 35.2f, -3.4f, -8.5f}}) {
    SCOPED_TRACE(c.ntlev);
    basin({20, 20}, {10}, 2.0f, 60.0, 0.0f);
    auto& f = flow_def;
    auto& s = sal_def;
    run_def.ntlev = c.ntlev;
    hydro_def.ctl1 = 1.5f;
    hydro_def.ctl2 = 0.25f;
    f.p2(1) = level_of_depth(1, 1.8f);
    f.p2(2) = level_of_depth(2, 1.8f);
    s.sal1(1) = 10.0f;
    s.sal2(1) = 8.0f;
    s.pore_share = Array1<float>(grid_def.ncellstot, 1.0f);
    s.pore_share(1) = 0.4f;
    COEFFSOURCESINK_SAL(transport_face_coefficient(0));
    EXPECT_NEAR(s.susal(1), c.su1, 1e-3f);
    EXPECT_NEAR(f.sp(1), c.sp1, 1e-4f);
    EXPECT_NEAR(f.sp(2), c.sp2, 1e-4f);
    s.pore_share = Array1<float>{};
  }
}

// ---------------------------------------------------------------------------------------------
// Boundary faces and dry cells

// A five-cell channel (10 m x 10 m cells, 1 m deep) with 1 m^3/s through it and a step of
// 100 s, so that the storage coefficient A h / dt is 1 m^3/s as well: starting from 10 ppt,
// the implicit upwind step gives the cell next to the inflow boundary (s_b) the value
// (10 + s_b) / 2 and each following cell the mean of 10 and its upstream neighbour. The
// boundary at the outflow end copies its cell into the ghost and imposes nothing.
TEST(SalBoundary, InflowImposesOutflowCopies) {
  struct Case {
    float q;            // discharge eastward
    int in_cell, step;  // inflow cell and the direction of the cells downstream
  };
  for (const Case& c : {Case{1.0f, 1, +1}, Case{-1.0f, 5, -1}}) {
    SCOPED_TRACE(c.q);
    basin({10, 10, 10, 10, 10}, {10}, 1.0f, 100.0, 10.0f);
    eastward_flow(c.q);
    add_boundary(1, 4, 20.0f);  // west end
    add_boundary(5, 2, 99.0f);  // east end
    ConsoleCapture cap;
    SAL_IMP();
    const auto& s = sal_def;
    const auto& g = grid_def;
    const float inflow_bc = c.in_cell == 1 ? 20.0f : 99.0f;
    float up = inflow_bc;
    for (int m = 0; m < 5; ++m) {
      const int i = c.in_cell + m * c.step;
      const float expect = 0.5f * (10.0f + up);
      EXPECT_NEAR(s.sal(i), expect, 2e-3f * expect) << "cell " << i;
      up = expect;
    }
    const int west_ghost = g.cell2cell(1, 4), east_ghost = g.cell2cell(5, 2);
    if (c.in_cell == 1) {
      EXPECT_EQ(s.sal(west_ghost), 20.0f);
      EXPECT_EQ(s.sal(east_ghost), 10.0f);  // the cell's value when the step began
    } else {
      EXPECT_EQ(s.sal(east_ghost), 99.0f);
      EXPECT_EQ(s.sal(west_ghost), 10.0f);
    }
  }
}

// A river onto a dry cell: the water entering through the open boundary carries the boundary's
// salinity into the cell as into a wet one. One row of three 100 m cells, step 10 s; the west
// cell is dry (below the drying depth, its faces to the wet cells closed) and holds h1 at S1,
// 5 m^3/s enter it through its west face at S_b. By hand, with c = 1 (two levels) or
// c = ctl = ctl1 - ctl2 = 1.5 (three levels, the old levels alike):
//   h = h1 + Q dt/(c A),  S = (h1 S1 + Q dt S_b/(c A)) / h,
// so that the cell's salt grows by Q S_b dt / c. (The cell kept its old salinity, the river's
// water taken at it.)
TEST(SalBoundary, InflowIntoADryCellCarriesTheBoundarySalinity) {
  struct Case {
    bool three;
    float h1, s1, sb;
  };
  for (const Case& cs : {Case{false, 0.0f, 30.0f, 0.0f}, Case{false, 0.02f, 0.0f, 10.0f},
                         Case{false, 0.02f, 30.0f, 0.0f}, Case{true, 0.02f, 0.0f, 10.0f}}) {
    SCOPED_TRACE(std::string(cs.three ? "three levels" : "two levels") +
                 ", h1 = " + std::to_string(cs.h1) + ", S1 = " + std::to_string(cs.s1) +
                 ", S_b = " + std::to_string(cs.sb));
    const double dt = 10.0, area = 1.0e4, q = 5.0;
    basin({100, 100, 100}, {100}, 1.0f, dt, 20.0f);
    const double c = time_scheme(cs.three);
    auto& f = flow_def;
    auto& s = sal_def;
    s.sal(1) = s.sal1(1) = s.sal2(1) = cs.s1;
    const double h = cs.h1 + q * dt / (c * area);
    f.iwet(1) = 0;
    f.p1(1) = f.p2(1) = level_of_depth(1, cs.h1);
    f.p(1) = level_of_depth(1, static_cast<float>(h));
    add_boundary(1, 4, cs.sb);
    f.flux(1, 4) = static_cast<float>(-q);
    {
      ConsoleCapture cap;
      SAL_IMP();
    }
    const double expected = (cs.h1 * cs.s1 + q * dt * cs.sb / (c * area)) / h;
    EXPECT_NEAR(s.sal(1), expected, 1e-4 * std::max(expected, 1.0));
    EXPECT_FLOAT_EQ(s.sal(2), 20.0f);
    EXPECT_FLOAT_EQ(s.sal(3), 20.0f);
  }
}

// One row W1 | B | A | C | W2 of widths 2, 2, 2, 4, 2 m. W1 (20 ppt) and W2 (40 ppt) are wet
// and at rest; B, A and C are dry. Emptied to their beds, B and C take the value of their one
// wet neighbour; A, without a wet neighbour, takes the ds/dn-weighted mean of B and C: ds/dn is
// 1/2 towards B and 1/3 towards C, so A = (20/2 + 40/3) / (1/2 + 1/3) = 28. Holding water
// shallower than the drying depth (their faces closed), they keep their own salt, 7 ppt.
TEST(SalDryCells, KeepTheirSaltOrWhenEmptyTakeTheirWetNeighbours) {
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "holding water" : "empty");
    basin({2, 2, 2, 4, 2}, {1}, 1.0f, 60.0, 0.0f);
    auto& s = sal_def;
    auto& f = flow_def;
    s.sal(1) = s.sal1(1) = 20.0f;
    s.sal(5) = s.sal1(5) = 40.0f;
    for (int i : {2, 3, 4}) {
      f.iwet(i) = 0;
      s.sal(i) = s.sal1(i) = 7.0f;
      f.p(i) = f.p1(i) = level_of_depth(i, holding ? 0.03f : 0.0f);
    }
    ConsoleCapture cap;
    SAL_IMP();
    EXPECT_NEAR(s.sal(1), 20.0f, 1e-4f);
    EXPECT_NEAR(s.sal(5), 40.0f, 1e-4f);
    EXPECT_NEAR(s.sal(2), holding ? 7.0f : 20.0f, 1e-2f);
    EXPECT_NEAR(s.sal(4), holding ? 7.0f : 40.0f, 1e-2f);
    EXPECT_NEAR(s.sal(3), holding ? 7.0f : 28.0f, 1e-2f);
  }
}

// A dry cell draining by the three-level scheme's memory (no flux; c h = c1 h1 - c2 h2 with
// ctl 1.5, ctl1 2, ctl2 0.5): h2 = 0.01 m at 20 ppt, h1 = 0.0067 m at 30 ppt, so
// h = (0.0134 - 0.005)/1.5 = 0.0056 m, and the balance c h S = c1 h1 S1 - c2 h2 S2 would give
// S = (0.402 - 0.1)/0.0084 = 35.95 ppt, past both. The cell keeps 30 ppt; the salt beyond,
// (35.95 - 30) A 0.0056, goes to its one wet neighbour, 1 m deep at 20 ppt:
// 20 + 5.95 x 0.0056 = 20.0333 ppt. The east cell keeps its 20 ppt.
TEST(SalDryCells, ThreeLevelDrainingKeepsTheSalinityBetweenItsLevels) {
  basin({100, 100, 100}, {100}, 1.0f, 60.0, 20.0f);
  time_scheme(true);
  auto& f = flow_def;
  auto& s = sal_def;
  const double h1 = 0.0067, h2 = 0.01, h = (2.0 * h1 - 0.5 * h2) / 1.5;
  f.iwet(1) = 0;
  f.p2(1) = level_of_depth(1, static_cast<float>(h2));
  f.p1(1) = level_of_depth(1, static_cast<float>(h1));
  f.p(1) = level_of_depth(1, static_cast<float>(h));
  s.sal(1) = s.sal1(1) = 30.0f;
  s.sal2(1) = 20.0f;
  {
    ConsoleCapture cap;
    SAL_IMP();
  }
  const double balance = (2.0 * h1 * 30.0 - 0.5 * h2 * 20.0) / (1.5 * h);
  EXPECT_NEAR(balance, 35.95, 0.01);  // the hand figure above
  EXPECT_NEAR(s.sal(1), 30.0, 1e-4);
  EXPECT_NEAR(s.sal(2), 20.0 + (balance - 30.0) * h, 1e-4);
  EXPECT_NEAR(s.sal(3), 20.0, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Transport against independent solutions

// A salt front in a 2 km channel of 10 m cells, 5 m deep and one cell (10 m) wide: fresh
// inflow of 5 m^3/s (U = 0.1 m/s) at the west end, free outflow at the east end, 30 ppt at the
// start. Between 3000 s and 9000 s the 15 ppt point moves U x 6000 s = 600 m to within one
// cell, upwind (EXPONENTIAL weighting without eddy viscosity is upwind) and HLPA; HLPA's
// 10-90% front is narrower than upwind's.
TEST(SalTransport, SaltFrontMovesWithTheFlow) {
  const int n = 200;
  const double dx = 10.0, dt = 60.0;
  double width[2] = {};
  for (int scheme : {0, 4}) {
    SCOPED_TRACE(scheme);
    basin(std::vector<double>(n, dx), {10}, 5.0f, dt, 30.0f);
    flow_def.advscheme = scheme;
    eastward_flow(5.0f);
    add_boundary(1, 4, 0.0f);
    add_boundary(n, 2, 30.0f);
    double x3000 = 0, x9000 = 0;
    ConsoleCapture cap;
    for (int t = 1; t <= 150; ++t) {
      step();
      if (t == 50) x3000 = front_position(dx);
      if (t == 150) x9000 = front_position(dx);
    }
    ASSERT_GT(x3000, 0.0);
    EXPECT_NEAR(x9000 - x3000, 600.0, dx);
    width[scheme == 4] = front_position(dx, 27.0f) - front_position(dx, 3.0f);
  }
  EXPECT_LT(width[1], width[0]);
}

// A closed 6 x 5 basin of 20 m x 10 m cells, 2 m deep, with a circulating, divergence-free
// flow (face fluxes from a stream function that vanishes on the walls) and salinity varying in
// x: the total salt (sal h A) stays constant to 1e-5 relative over 20 steps for every
// advection scheme, with the two- and the three-level time scheme.
TEST(SalTransport, ClosedBasinKeepsItsSalt) {
  const int ni = 6, nj = 5;
  const double dx = 20.0, dy = 10.0;
  for (int three = 0; three <= 1; ++three) {
    for (int scheme = 0; scheme <= 8; ++scheme) {
      SCOPED_TRACE("scheme " + std::to_string(scheme) + (three ? " three-level" : ""));
      basin(std::vector<double>(ni, dx), std::vector<double>(nj, dy), 2.0f, 60.0, 0.0f);
      auto& f = flow_def;
      const auto& g = grid_def;
      f.advscheme = scheme;
      if (three) {
        run_def.ntlev = 2;
        hydro_def.ctl1 = 1.5f;
        hydro_def.ctl2 = 0.25f;
      }
      // Stream function (m^3/s) at the corners, 0 on the walls.
      auto psi = [&](int c, int r) {
        return 8.0 * std::sin(M_PI * c / ni) * std::sin(M_PI * r / nj);
      };
      for (int r = 1; r <= nj; ++r)
        for (int c = 1; c <= ni; ++c) {
          const int i = cart_cell(c, r);
          // Out through N, E, S, W (faces 1..4), corners (c-1..c, r-1..r).
          f.flux(i, 1) = static_cast<float>(-(psi(c, r) - psi(c - 1, r)));
          f.flux(i, 2) = static_cast<float>(psi(c, r) - psi(c, r - 1));
          f.flux(i, 3) = static_cast<float>(psi(c, r - 1) - psi(c - 1, r - 1));
          f.flux(i, 4) = static_cast<float>(-(psi(c - 1, r) - psi(c - 1, r - 1)));
          for (int k = 1; k <= 4; ++k) f.visk0(i, k) = 0.1f;
        }
      auto& s = sal_def;
      std::vector<float> start(g.ncells + 1);
      for (int i = 1; i <= g.ncells; ++i)
        start[i] = s.sal(i) = s.sal1(i) = s.sal2(i) =
            10.0f + 2.0f * static_cast<float>(g.x(i) / dx);
      const double m0 = total_salt();
      {
        ConsoleCapture cap;
        for (int t = 0; t < 20; ++t) step();
      }
      EXPECT_NEAR(total_salt() / m0, 1.0, 1e-5);
      // The salt moved: the flow did something.
      float change = 0.0f;
      for (int i = 1; i <= g.ncells; ++i) change = std::max(change, std::fabs(s.sal(i) - start[i]));
      EXPECT_GT(change, 0.5f);
    }
  }
}

// Water and salt at rest keep their salinity to the last bit, with either time scheme: a
// closed 4 x 3 basin of 10 m cells, 2.3 m of still water at 29.99972 ppt, one cell dry that
// still holds 0.0466 m (depths and salinity as a drained shelf and the water below it left
// them; no flux anywhere, so neither diffusion nor advection has anything to do). Nothing
// moves, so every salinity stays as it was, step after step. (When the balance took the
// storage terms of the rows in single precision, with three levels their roundings moved the
// salinity of the wet cells by units of its last place, alike in every cell holding the same
// water.)
TEST(SalTransport, WaterAndSaltAtRestKeepTheirSalinity) {
  const float salt = 29.99972f;
  for (const bool three : {false, true}) {
    SCOPED_TRACE(three ? "three levels" : "two levels");
    basin({10, 10, 10, 10}, {10, 10, 10}, 2.3f, 10.0, salt);
    if (three) {
      run_def.ntlev = 2;
      hydro_def.ctl = 1.5f;
      hydro_def.ctl1 = 2.0f;
      hydro_def.ctl2 = 0.5f;
    }
    auto& f = flow_def;
    const int dry = cart_cell(2, 2);
    f.iwet(dry) = 0;
    f.p(dry) = f.p1(dry) = f.p2(dry) = level_of_depth(dry, 0.0466f);
    {
      ConsoleCapture cap;
      for (int t = 0; t < 30; ++t) step();
    }
    for (int i = 1; i <= grid_def.ncells; ++i)
      EXPECT_EQ(sal_def.sal(i), salt) << "cell " << i << (i == dry ? " (dry)" : "");
  }
}

// A cell emptied to a rounding above its bed keeps its salinity within those it held and
// received, and the basin its salt. One row of three 100 m cells, step 60 s, 0 ppt except the
// west cell's 30. The middle cell held 0.5 m of fresh water; in the step it takes F_in = 20 m^3/s
// from the west cell and gives F_out to the east cell, so that it keeps only h_end:
// F_out = F_in + c A (h1 - h_end)/dt (two levels c = 1; three levels with the old levels alike,
// c = ctl = ctl1 - ctl2 = 1.5). With upwind weighting and no diffusion, by hand:
//   middle  S = 30 F_in / (F_out + c A h_end/dt)                                (~5.81 ppt)
//   east    holds 1 + F_out dt/(c A) m at S F_out dt / (c A h_east)
//   west    keeps its 30 ppt; the basin keeps its 30 x 1e4 m^3 ppt;
// the middle cell's salinity, carrying the roundings of a few micrometres of water, within
// 0..30 ppt.
// (When the closure divided the solve's rounding by the middle cell's few nanometres of water,
// its salinity went far outside 0..30 ppt, the salt it should not hold taken from nowhere.)
TEST(SalTransport, CellEmptiedToItsBedKeepsItsSalinityWithinWhatItHeldAndReceived) {
  struct Case {
    bool three;
    float h_end;
  };
  for (const Case& cs :
       {Case{false, 1.0e-6f}, Case{false, 1.0e-8f}, Case{true, 1.0e-6f}, Case{true, 1.0e-8f}}) {
    SCOPED_TRACE(std::string(cs.three ? "three levels" : "two levels") +
                 ", h_end = " + std::to_string(cs.h_end));
    const double dt = 60.0, area = 1.0e4, f_in = 20.0;
    basin({100, 100, 100}, {100}, 1.0f, dt, 0.0f);
    const double c = time_scheme(cs.three);
    auto& f = flow_def;
    auto& s = sal_def;
    for (auto* a : {&s.sal, &s.sal1, &s.sal2}) (*a)(1) = 30.0f;
    const double f_out = f_in + c * area * (0.5 - cs.h_end) / dt;
    const double h_west = 1.0 - f_in * dt / (c * area);
    const double h_east = 1.0 + f_out * dt / (c * area);
    f.p1(2) = f.p2(2) = level_of_depth(2, 0.5f);
    f.p(1) = level_of_depth(1, static_cast<float>(h_west));
    f.p(2) = level_of_depth(2, cs.h_end);
    f.p(3) = level_of_depth(3, static_cast<float>(h_east));
    f.flux(1, 2) = static_cast<float>(f_in);
    f.flux(2, 4) = static_cast<float>(-f_in);
    f.flux(2, 2) = static_cast<float>(f_out);
    f.flux(3, 4) = static_cast<float>(-f_out);
    {
      ConsoleCapture cap;
      SAL_IMP();
    }
    const double s_mid = 30.0 * f_in / (f_out + c * area * cs.h_end / dt);
    const double s_east = s_mid * f_out * dt / (c * area * h_east);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_GE(s.sal(i), 0.0f) << "cell " << i;
      EXPECT_LE(s.sal(i), 30.0f) << "cell " << i;
    }
    EXPECT_NEAR(s.sal(1), 30.0, 1e-4);
    EXPECT_NEAR(s.sal(3), s_east, 1e-4 * s_east);
    const double salt =
        area * (h_west * s.sal(1) + double(cs.h_end) * s.sal(2) + h_east * s.sal(3));
    EXPECT_NEAR(salt, 30.0 * area, 1e-5 * 30.0 * area);
  }
}

// A non-finite value in the salinity system stops the run after the dump of the first cell
// concerned: with a point solver the solution itself turns NaN, a Krylov solver may keep its
// last finite values while the residual is NaN; neither is taken for convergence.
TEST(SalStep, NonFiniteSalinityStops) {
  test::TempDir tmp;
  diag_set_path(tmp / "ZOR_DIAG.txt");
  for (int type : {kSolverGaussSeidel, kSolverGMRES}) {
    SCOPED_TRACE(type);
    basin({10, 10, 10}, {10}, 1.0f, 60.0, 10.0f);
    solver_def.solvertype = type;
    SOLVER_ALLOC();
    solver_def.niterslv(5) = 3;
    sal_def.sal1(1) = std::nanf("");
    ConsoleCapture cap("\n");
    EXPECT_THROW(SAL_IMP(), FatalStop);
    const std::string out = cap.output();
    const auto dump = out.find("ERROR in solving the salinity transport equation");
    const auto stop = out.find("not finite");
    EXPECT_NE(dump, std::string::npos) << out;
    EXPECT_NE(out.find(" in cell 1 after iteration 1 of the salinity solve"), std::string::npos)
        << out;
    EXPECT_LT(dump, stop);
  }
  diag_set_path({});
}

}  // namespace
}  // namespace zor
