// The end-of-step closure bounds what each cell gives by the water it holds and what its givers
// let through: rows of cells draining in series and a ring of cells passing water round, whose
// shares are worked out by hand, at volume Courant numbers far above 1 (a step carrying many
// cells' water through a cell).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "structures/struct_def.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace shares_case {

// Faces of a Cartesian cell of make_cartesian: 1 north, 2 east, 3 south, 4 west.
constexpr int kNorth = 1, kEast = 2, kSouth = 3, kWest = 4;

using test::cart_cell;
using test::make_cartesian;

// The closure's state on a grid of 1 m x 1 m cells over a flat bed at the datum: every cell
// holds `depth` m of water at the level before the step, two time levels, 1 s steps, no
// structure and no boundary. A cell's water for the step is then W = depth m^3/s.
void still_cells(int ni, int nj, float depth) {
  make_cartesian(std::vector<double>(ni, 1.0), std::vector<double>(nj, 1.0));
  run_def = RunDef{};
  run_def.dtime = 1.0;
  run_def.maxit = 1;
  hydro_def = HydroDef{};
  hydro_def.hmin = 1.0e-4f;
  struct_def = StructDef{};
  bnd_def = BndDef{};
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  for (auto* a : {&f.p, &f.p1, &f.h}) a->resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    grid_def.zb(i) = 0.0f;
    f.p(i) = f.p1(i) = static_cast<float>(test::kG) * depth;
    f.h(i) = depth;
  }
}

// A discharge q (m^3/s) from cell `from` through its face k to the neighbour there.
void pass(int from, int k, float q) {
  const auto& g = grid_def;
  flow_def.flux(from, k) = q;
  flow_def.flux(g.cell2cell(from, k), g.llec2llec(from, k)) = -q;
}

double depth_of_cell(int i) { return flow_def.p(i) / test::kG - grid_def.zb(i); }

// A row of 70 cells, each holding 0.01 m, through which 1 m^3/s runs from one end to the
// other: 100 times what a cell holds passes through it in the step. The first cell of the row
// holds W = 0.01 m^3/s and gives that share of its outflow; each next cell gives what it holds
// and what the one before passes on, theta_k = min(1, (W + theta_(k-1) q)/q) = 0.01 k, so that
// every giving cell ends empty on its bed and the last cell takes the water of the whole row,
// 70 x 0.01 = 0.70 m. With the cells numbered along the flow or against it alike.
TEST(OutflowShares, ARowDrainingInSeriesPassesOnAllItsWater) {
  constexpr int kCells = 70;
  constexpr float kDepth = 0.01f, kQ = 1.0f;
  for (const bool east : {true, false}) {
    SCOPED_TRACE(east ? "flow along the numbering" : "flow against the numbering");
    still_cells(kCells, 1, kDepth);
    // Cell `k` of the row counted from its upstream end.
    const auto cell = [&](int k) { return east ? k : kCells + 1 - k; };
    for (int k = 1; k < kCells; ++k) pass(cell(k), east ? kEast : kWest, kQ);
    close_step_volumes();
    for (int k = 1; k < kCells; ++k) {
      const double given = flow_def.flux(cell(k), east ? kEast : kWest);
      EXPECT_NEAR(given, 0.01 * k, 1e-6) << "cell " << cell(k) << ", " << k << " from upstream";
      EXPECT_NEAR(depth_of_cell(cell(k)), 0.0, 1e-6) << "cell " << cell(k);
      EXPECT_GE(depth_of_cell(cell(k)), 0.0) << "cell " << cell(k);
    }
    EXPECT_NEAR(depth_of_cell(cell(kCells)), kCells * 0.01, 1e-5);
  }
}

// Four cells passing 1 m^3/s round a ring (south-west to south-east to north-east to north-west
// and back), each holding 0.01 m: each gets back what it gives, so every share is 1, the
// fluxes stand and every cell keeps its water. Passes that each add what the cells hold, 0.01
// of the outflow a turn, reach that only after 100 turns of the ring.
TEST(OutflowShares, ARingPassingWaterRoundKeepsItsFlow) {
  still_cells(2, 2, 0.01f);
  const int sw = cart_cell(1, 1), se = cart_cell(2, 1), nw = cart_cell(1, 2), ne = cart_cell(2, 2);
  pass(sw, kEast, 1.0f);
  pass(se, kNorth, 1.0f);
  pass(ne, kWest, 1.0f);
  pass(nw, kSouth, 1.0f);
  ConsoleCapture con;
  close_step_volumes();
  EXPECT_EQ(flow_def.flux(sw, kEast), 1.0f);
  EXPECT_EQ(flow_def.flux(se, kNorth), 1.0f);
  EXPECT_EQ(flow_def.flux(ne, kWest), 1.0f);
  EXPECT_EQ(flow_def.flux(nw, kSouth), 1.0f);
  for (const int i : {sw, se, ne, nw}) EXPECT_NEAR(depth_of_cell(i), 0.01, 1e-7) << "cell " << i;
  EXPECT_EQ(con.output(), "");
}

// A ring whose cells hold a millionth of what passes round them in a step would need a million
// turns to reach its shares of 1: the sweeps stop at their limit and say so once a run, and
// every cell still gives no more than it holds.
TEST(OutflowShares, SweepsStoppedAtTheirLimitSaySo) {
  still_cells(2, 2, 1.0e-6f);
  const int sw = cart_cell(1, 1), se = cart_cell(2, 1), nw = cart_cell(1, 2), ne = cart_cell(2, 2);
  ConsoleCapture con;
  for (int step = 1; step <= 2; ++step) {
    pass(sw, kEast, 1.0f);
    pass(se, kNorth, 1.0f);
    pass(ne, kWest, 1.0f);
    pass(nw, kSouth, 1.0f);
    close_step_volumes();
    for (const int i : {sw, se, ne, nw}) {
      EXPECT_GE(depth_of_cell(i), 0.0) << "cell " << i;
      EXPECT_LT(flow_def.flux(i, i == sw   ? kEast
                                 : i == se ? kNorth
                                 : i == ne ? kWest
                                           : kSouth),
                1.0f);
    }
  }
  const std::string out = con.output();
  const std::string w = "WARNING: Outflow shares stopped at their sweep limit";
  const auto at = out.find(w);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find("Limited Cells:   4", at), std::string::npos) << out;
  EXPECT_EQ(out.find(w, at + 1), std::string::npos) << "reported twice:\n" << out;
  EXPECT_EQ(flow_def.sharecapsteps, 2);
}

}  // namespace shares_case
}  // namespace zor
