// The cut of the predicted outflows of cells that hold nothing (cut_outflows_to_water): each
// such cell gives no more than its water and what flows in, and the sweeps run to that fixed
// point however many a chain of such cells numbered against the flow asks, with the shares
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"

namespace zor {
namespace cut_case {

// Faces of a Cartesian cell of make_cartesian: 1 north, 2 east, 3 south, 4 west.
constexpr int kNorth = 1, kEast = 2, kSouth = 3, kWest = 4;

// A discharge q (m^3/s) from cell `from` through its face k, written on both sides of the face.
void pass(int from, int k, float q) {
  const auto& g = grid_def;
  flow_def.flux(from, k) = q;
  flow_def.flux(g.cell2cell(from, k), g.llec2llec(from, k)) = -q;
}

struct Pass {
  int cell, face;
  float q;
};

struct Case {
  std::string name;
  int ni, nj;
  std::vector<Pass> passes;  // the predicted fluxes
  std::vector<int> cells;    // the cells that hold nothing, in increasing order
  float water;               // what each of them holds for the step (m^3/s)
  std::vector<Pass> expect;  // the fluxes at the fixed point, worked out by hand
  int sweeps;                // the sweeps, the last of which lowers nothing (0: not checked)
};

// A row of 12 cells of which the first 11 hold nothing but 0.05 m^3/s each, 1 m^3/s passing
// through every face from one end to the other: the k-th cell from upstream gives what it holds
// and what the k - 1 before it passed on, 0.05 k. Numbered along the flow or against it, a sweep
// reaches one cell further down the chain: 11 sweeps that cut and one more, where a count of 8
// stopped with the ninth cell giving 1 m^3/s for the 0.45 it has and the two below it passing
// that on. (Cut in place in the list's order, the row numbered along the flow took one sweep
// that cut them all and one more: the cells' numbers decided what each cut saw.)
Case row_case(bool along) {
  Case c{along ? "row numbered along the flow" : "row numbered against the flow",
         12,
         1,
         {},
         {},
         0.05f,
         {},
         12};
  const int face = along ? kEast : kWest;
  const auto cell = [&](int k) { return along ? k : 13 - k; };  // k-th from upstream
  for (int k = 1; k <= 11; ++k) {
    c.passes.push_back({cell(k), face, 1.0f});
    c.expect.push_back({cell(k), face, 0.05f * k});
  }
  for (int k = 1; k <= 11; ++k) c.cells.push_back(along ? k : k + 1);
  return c;
}

// Four cells passing 1 m^3/s round a ring (south-west, south-east, north-east, north-west),
// each leaking 0.5 m^3/s out of the grid and holding 0.1 m^3/s. At the fixed point every cell
// scales its ring flow x and its leak alike, x (1 + 0.5) = 0.1 + x: x = 0.2, the leak 0.1. The
// flow round the ring falls to it by the share 1/1.5 a turn, over many sweeps.
Case ring_case() {
  Case c{"ring with leaks", 2, 2, {}, {}, 0.1f, {}, 0};
  const int sw = 1, se = 2, nw = 3, ne = 4;  // numbered row by row from the south-west
  const Pass ring[] = {
      {sw, kEast, 1.0f}, {se, kNorth, 1.0f}, {ne, kWest, 1.0f}, {nw, kSouth, 1.0f}};
  const Pass leak[] = {
      {sw, kSouth, 0.5f}, {se, kSouth, 0.5f}, {ne, kNorth, 0.5f}, {nw, kNorth, 0.5f}};
  for (const Pass& p : ring) {
    c.passes.push_back(p);
    c.expect.push_back({p.cell, p.face, 0.2f});
  }
  for (const Pass& p : leak) {
    c.passes.push_back(p);
    c.expect.push_back({p.cell, p.face, 0.1f});
  }
  c.cells = {sw, se, nw, ne};
  return c;
}

// A cell that holds enough keeps its outflow; one whose water is negative (a three-level
// memory of a fall) gives only what flows in, here less than nothing: its outflow goes.
std::vector<Case> small_cases() {
  return {
      {"enough water",
       3,
       1,
       {{1, kEast, 0.5f}, {2, kEast, 0.5f}},
       {2},
       0.1f,
       {{1, kEast, 0.5f}, {2, kEast, 0.5f}},
       1},
      {"negative water",
       3,
       1,
       {{1, kEast, 0.25f}, {2, kEast, 0.5f}},
       {2},
       -0.5f,
       {{1, kEast, 0.25f}, {2, kEast, 0.0f}},
       2},
  };
}

TEST(OutflowCut, SweepsRunToTheFixedPoint) {
  std::vector<Case> cases = {row_case(true), row_case(false), ring_case()};
  for (Case& c : small_cases()) cases.push_back(c);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::make_cartesian(std::vector<double>(c.ni, 1.0), std::vector<double>(c.nj, 1.0));
    flow_def.flux.fill(0.0f);
    for (const Pass& p : c.passes) pass(p.cell, p.face, p.q);
    std::vector<float> shares;
    const int sweeps = cut_outflows_to_water(c.cells, shares, [&](int) { return c.water; });
    if (c.sweeps > 0) {
      EXPECT_EQ(sweeps, c.sweeps);
    }
    const auto& g = grid_def;
    const auto& flux = flow_def.flux;
    for (const Pass& e : c.expect) {
      EXPECT_NEAR(flux(e.cell, e.face), e.q, 1e-6) << "cell " << e.cell << " face " << e.face;
      EXPECT_EQ(flux(g.cell2cell(e.cell, e.face), g.llec2llec(e.cell, e.face)),
                -flux(e.cell, e.face))
          << "cell " << e.cell << " face " << e.face;
    }
    // No listed cell gives more than its water and its inflow.
    for (const int i : c.cells) {
      double out = 0.0, in = 0.0;
      for (int k = 1; k <= g.ncface(i); ++k)
        (flux(i, k) > 0.0f ? out : in) += std::abs(static_cast<double>(flux(i, k)));
      EXPECT_LE(out, std::max(0.0, c.water + in) * (1.0 + 1e-6)) << "cell " << i;
    }
  }
}

// The row numbered along the flow and against it is one row seen from its two ends, here with
// every listed cell also leaking 0.2 m^3/s out of the grid for the 1.3 it passes on, so that a
// cell is cut again as its inflow falls: the k-th face from upstream carries
// f_k = 1.3 / 1.5 (0.05 + f_(k-1)) (f_0 = 0) in both numberings, bit for bit. Cut in place in the
// list's order, a cell met its giver's cut inflow at once in one numbering and after a cut of its
// own in the other, and four of the eleven faces differed in their last place.
TEST(OutflowCut, RowCutAlikeWhicheverWayItIsNumbered) {
  std::vector<float> seen[2];
  for (const bool along : {true, false}) {
    test::make_cartesian(std::vector<double>(12, 1.0), std::vector<double>(1, 1.0));
    flow_def.flux.fill(0.0f);
    const int face = along ? kEast : kWest;
    const auto cell = [&](int k) { return along ? k : 13 - k; };  // k-th from upstream
    std::vector<int> cells;
    for (int k = 1; k <= 11; ++k) {
      pass(cell(k), face, 1.3f);
      pass(cell(k), kSouth, 0.2f);
      cells.push_back(along ? k : k + 1);
    }
    std::vector<float> shares;
    cut_outflows_to_water(cells, shares, [](int) { return 0.05f; });
    for (int k = 1; k <= 11; ++k) seen[along ? 0 : 1].push_back(flow_def.flux(cell(k), face));
  }
  double f = 0.0;
  for (int k = 0; k < 11; ++k) {
    f = 1.3 / 1.5 * (0.05 + f);
    EXPECT_EQ(seen[0][k], seen[1][k]) << "face " << k + 1 << " from upstream";
    EXPECT_NEAR(seen[0][k], f, 1e-6) << "face " << k + 1 << " from upstream";
  }
}

}  // namespace cut_case
}  // namespace zor
