// Whole runs on a small plane beach whose lateral sides are cross-shore strings: a longshore
// wave force in the surf zone drives a current along the beach, which enters through the
// string on one side and leaves through the other. With strings on both sides the current is
// the same in every row (as on an endless beach) and the basin keeps its water; a string on one
// side only, with a wall on the other, keeps the basin's water too, and the string where the
// current enters gives its row the current of the endless beach. The sea mirrored
// (the force turned round) gives the mirrored runs.
//
//          north string (row 8, cells 106..120, given from the deep west end)
//   deep   +-----------------------------------------------+  shallow
//   5 m    |   15 x 8 cells of 20 m, bed rising 0.3 m      |  0.8 m
//          |   per column; force along y in columns 10-15  |
//          +-----------------------------------------------+
//          south string (row 1, cells 1..15)
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "support/xshore_beach.h"
#include "util/run_def.h"

namespace zor {
namespace {
namespace xshore_beach {

constexpr int kNi = 15, kNj = 8;
constexpr double kDx = 20.0;
constexpr int kSurfFrom = 10;      // first column of the surf zone
constexpr float kForce = 2.0e-4f;  // longshore wave force per unit area and density (m^2/s^2)
constexpr double kG = 9.81;

using Sides = test::XshoreSides;

class XshoreBeachRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }
  // Writes the beach with the strings of `sides` and sets the run up with waves coupled (run
  // mode 3) and wave fields that hold the force along y (sign `sign`) in the surf zone and
  // nothing else: both wave sets alike, ramped in by the run's quarter-hour ramp.
  void start(Sides sides, float sign) {
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid = test::square_cell_grid(kNi, kNj, kDx, 0.0f);
    for (int j = 0; j < kNj; ++j)
      for (int i = 0; i < kNi; ++i)
        grid.depth[static_cast<std::size_t>(j * kNi + i)] = 5.0f - 0.3f * static_cast<float>(i);
    ASSERT_EQ(grid_write_cart_file(d + "beach_grid.h5", grid), "");
    std::string south, north;
    for (int i = 1; i <= kNi; ++i) {
      south += std::to_string(i) + " ";
      north += std::to_string((kNj - 1) * kNi + i) + " ";
    }
    test::write_file(d + "beach.bid", "2\n15\n" + south + "\n15\n" + north + "\n");
    const std::string strings = test::xshore_string_cards(sides);
    const std::string card = d + "beach.zrcards";
    test::write_file(card, test::grid_card_lines("beach_grid.h5") +
                               "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                               "DURATION_RUN 1.0 hrs\nDURATION_RAMP 0.25 hrs\n"
                               "HYDRO_TIMESTEP 30.0 sec\nMANNINGS_N_CONSTANT 0.025\n" +
                               strings + "END_PARAMETERS\n");
    auto& st = test::start_with_wave_fields_held(card, dir.path());
    for (int j = 1; j <= kNj; ++j)
      for (int i = kSurfFrom; i <= kNi; ++i)
        st.wavestry1((j - 1) * kNi + i) = st.wavestry2((j - 1) * kNi + i) = sign * kForce;
  }
  // Current along the beach in column `col` of row `row` (m/s).
  static float v_at(int col, int row) { return flow_def.v((row - 1) * kNi + col); }
  // Mean level of the basin over its area (m).
  static double mean_level() {
    const auto& g = grid_def;
    double v = 0.0, a = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      v += (flow_def.p(i) / kG) * g.areap(i);
      a += g.areap(i);
    }
    return v / a;
  }
};

// The current of an endless beach: both sides open. It has no row of its own to favour, so it is
// the same in every row within 10 %, and the basin neither fills nor empties. Then each string
// alone, with a wall on the other side, for both directions of the force: the basin keeps its
// water (the mean level within 5 mm of the still level; the level boundary where the return
// flow leaves holds it), and the string's row where the current enters carries the endless
// beach's current within 10 % (the wall seven rows away turns it back further on).
TEST_F(XshoreBeachRun, LongshoreCurrentThroughCrossShoreStringsOnEitherOrBothSides) {
  const int col = 13;  // a column of the surf zone, 1.2 m deep
  float endless[2] = {0.0f, 0.0f};
  struct Case {
    const char* what;
    Sides sides;
    float sign;
    int entry_row;  // row of the string where the current enters (0: none, or both open)
  };
  const Case cases[] = {
      {"both sides, current to the north", Sides::both, 1.0f, 0},
      {"both sides, current to the south (mirrored)", Sides::both, -1.0f, 0},
      {"south string, where the current enters", Sides::south, 1.0f, 1},
      {"north string, where the current leaves", Sides::north, 1.0f, 0},
      {"north string, where the mirrored current enters", Sides::north, -1.0f, kNj},
      {"south string, where the mirrored current leaves", Sides::south, -1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    start(c.sides, c.sign);
    ASSERT_EQ(bnd_def.nxshorebnd, c.sides == Sides::both ? 2 : 1);
    std::string out;
    ASSERT_NO_THROW(out = test::step_quietly_to_end()) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NEAR(mean_level(), 0.0, 0.005);
    const int s = c.sign > 0.0f ? 0 : 1;
    if (c.sides == Sides::both) {
      float lo = 1e9f, hi = -1e9f;
      for (int row = 1; row <= kNj; ++row) {
        const float v = c.sign * v_at(col, row);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // A current of some cm/s along the force, the same in every row.
      EXPECT_GT(lo, 0.05f);
      EXPECT_LT(hi - lo, 0.1f * hi) << "rows between " << lo << " and " << hi << " m/s";
      endless[s] = 0.5f * (lo + hi);
    } else if (c.entry_row > 0) {
      EXPECT_NEAR(c.sign * v_at(col, c.entry_row), endless[s], 0.1f * endless[s]);
    }
  }
  // The mirrored sea gives the mirrored current.
  EXPECT_NEAR(endless[1], endless[0], 0.02f * endless[0]);
}

}  // namespace xshore_beach
}  // namespace
}  // namespace zor
