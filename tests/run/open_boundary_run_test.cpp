// Whole runs with open boundaries: a basin of 20 x 10 cells of 100 m, 2 m deep, read from a
// card file with its boundary blocks and a bid file, started by the flow initialisation and
// stepped by the time loop's own steps. A river fills the closed basin with exactly its
// discharge; a water level at the west side fills the basin to that level through its open
// faces; river and level together reach a steady through-flow; level 0 with no river keeps the
// lake at rest.
//
//   west side (string 2, ids 1, 21, ..., 181)          river mouth (string 1, ids 80, 100, 120)
//   +----------------------------------------------------+
//   |                                                    |<-
//   |  20 x 10 cells of 100 m, bed 2 m below datum       |<-  east side, rows 4..6
//   |                                                    |<-
//   +----------------------------------------------------+
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/cart_grid.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

class OpenBoundaryRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
    test::write_file(d + "bay.bid", "2\n3\n80 100 120\n10\n1 21 41 61 81 101 121 141 161 181\n");
  }

  void write_cart_grid() {
    CartGridDescription grid = test::square_cell_grid(20, 10, 100.0, 2.0f);
    ASSERT_EQ(grid_write_cart_file(d + "bay_grid.h5", grid), "");
    grid_cards = test::grid_card_lines("bay_grid.h5");
  }

  // The same basin as a mesh of quads on 21 x 11 nodes; node string 1 runs along the east side
  // from y = 300 m to 600 m (the river mouth), node string 2 along the west side.
  void write_mesh() {
    std::string m = "MESH2D\n";
    auto node = [](int c, int r) { return r * 21 + c + 1; };  // c 0..20, r 0..10
    int e = 0;
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 20; ++c)
        m += "E4Q " + std::to_string(++e) + " " + std::to_string(node(c, r)) + " " +
             std::to_string(node(c + 1, r)) + " " + std::to_string(node(c + 1, r + 1)) + " " +
             std::to_string(node(c, r + 1)) + " 1\n";
    for (int r = 0; r <= 10; ++r)
      for (int c = 0; c <= 20; ++c)
        m += "ND " + std::to_string(node(c, r)) + " " + std::to_string(100.0 * c) + " " +
             std::to_string(100.0 * r) + " 2.0\n";
    m += "NS " + std::to_string(node(20, 3)) + " " + std::to_string(node(20, 4)) + " " +
         std::to_string(node(20, 5)) + " -" + std::to_string(node(20, 6)) + "\n";
    test::write_file(d + "bay.2dm", m);
    grid_cards = "GRID_FILE bay.2dm\n";
  }

  // Reads the card file made of the grid cards, the run cards and the blocks; sets up the run.
  void start(const std::string& blocks, double hours, int dt = 300) {
    const std::string cards = grid_cards +
                              "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                              "DURATION_RUN " +
                              std::to_string(hours) + " hrs\nHYDRO_TIMESTEP " + std::to_string(dt) +
                              " sec\nDURATION_RAMP " + std::to_string(dt) + " sec\n" + blocks +
                              "END_PARAMETERS\n";
    test::write_file(d + "bay.zrcards", cards);
    const std::string card = d + "bay.zrcards";
    ConsoleCapture quiet;
    test::set_up_program(card);
    startup = quiet.output();
  }

  // Steps to the end of the run; after each step `each` sees the state. Returns the output.
  std::string run(const std::function<void()>& each = {}) {
    ConsoleCapture quiet;
    auto& r = run_def;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      if (each) each();
      UPDATE();
    }
    return quiet.output();
  }

  // Water in the basin (m^3), summed in double.
  static double volume() {
    const auto& g = grid_def;
    const auto& f = flow_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      if (f.iwet(i) == 1) v += double(g.areap(i)) * (double(f.p(i)) / 9.81 - g.zb(i));
    return v;
  }

  // Inflow (m^3/s) through the open faces of boundary strings of the given kind.
  static double inflow(int kind) {
    const auto& b = bnd_def;
    double q = 0.0;
    for (int s = 1; s <= b.nbndstr; ++s) {
      if (b.bndstr(s).code != kind) continue;
      for (int k = 1; k <= b.bndstr(s).ncells; ++k)
        q -= flow_def.flux(b.bndstr(s).cells(k), b.bndstr(s).faces(k));
    }
    return q;
  }

  void TearDown() override {
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  std::string d, grid_cards, startup;
};

const std::string kRiver20 =
    "BOUNDARY_BEGIN\n NAME river\n CELLSTRING bay.bid 1\n FLUX_BEGIN\n"
    "  FLUX_CONSTANT 20.0 m^3/s\n FLUX_END\nBOUNDARY_END\n";
const std::string kLevel =
    "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING bay.bid 2\n WSE_BEGIN\n"
    "  WSE_CONSTANT LEVEL m\n WSE_END\nBOUNDARY_END\n";

std::string level(const char* value) {
  std::string s = kLevel;
  s.replace(s.find("LEVEL"), 5, value);
  return s;
}

TEST_F(OpenBoundaryRun, LevelZeroAndNoRiverKeepTheLakeAtRest) {
  write_cart_grid();
  start(level("0.0") +
            "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n FLUX_BEGIN\n  FLUX_CONSTANT 0\n FLUX_END\n"
            "BOUNDARY_END\n",
        2.0);
  const double v0 = volume();
  const std::string out = run();
  EXPECT_EQ(out.find("ERROR"), std::string::npos);
  float umax = 0.0f;
  for (int i = 1; i <= grid_def.ncells; ++i)
    umax = std::max({umax, std::fabs(flow_def.u(i)), std::fabs(flow_def.v(i))});
  EXPECT_LT(umax, 1e-6f);
  EXPECT_NEAR(volume(), v0, 1e-3);
}

TEST_F(OpenBoundaryRun, ARiverFillsTheClosedBasinWithItsDischarge) {
  write_cart_grid();
  start(kRiver20, 2.0);
  ASSERT_EQ(bnd_def.nfluxbnd, 1);
  EXPECT_EQ(bnd_def.fluxbnd(1).ncells, 3);
  const double v0 = volume();
  run();
  // 20 m^3/s for 2 h.
  EXPECT_NEAR(volume() - v0, 144000.0, 144.0);
  EXPECT_NEAR(inflow(1), 20.0, 0.02);
}

TEST_F(OpenBoundaryRun, ARiverGivenByANodeStringOfAMeshFillsTheBasinAlike) {
  write_mesh();
  start(
      "BOUNDARY_BEGIN\n NODESTRING bay.2dm 1\n FLUX_BEGIN\n  FLUX_CONSTANT 20.0 m^3/s\n"
      " FLUX_END\nBOUNDARY_END\n",
      2.0);
  ASSERT_EQ(bnd_def.nfluxbnd, 1);
  EXPECT_EQ(bnd_def.fluxbnd(1).ncells, 3);
  // From the face towards the cell centre: along -x.
  EXPECT_NEAR(std::cos(bnd_def.fluxbnd(1).inflowdir * 0.017453292f), -1.0f, 1e-6f);
  const double v0 = volume();
  run();
  EXPECT_NEAR(volume() - v0, 144000.0, 144.0);
}

TEST_F(OpenBoundaryRun, AWaterLevelFillsTheBasinThroughItsOpenFaces) {
  write_cart_grid();
  start(level("0.3"), 6.0, 600);
  const double v0 = volume();
  double inflowed = 0.0;
  run([&] { inflowed += inflow(3) * run_def.dtime; });
  const double gained = volume() - v0;
  EXPECT_NEAR(gained, inflowed, 1e-3 * std::fabs(gained));
  EXPECT_NEAR(gained, 0.3 * 2000.0 * 1000.0, 0.005 * 2000.0 * 1000.0);
  for (int i = 1; i <= grid_def.ncells; ++i)
    ASSERT_NEAR(flow_def.p(i) / 9.81f, 0.3f, 0.005f) << "cell " << i;
}

TEST_F(OpenBoundaryRun, RiverAndLevelReachASteadyThroughFlow) {
  write_cart_grid();
  start(kRiver20 + level("0.0"), 6.0, 600);
  run();
  EXPECT_NEAR(-inflow(3), 20.0, 0.1);
  EXPECT_NEAR(inflow(1), 20.0, 0.02);
}

TEST_F(OpenBoundaryRun, RiverAndLevelAgreeWithOneAndFourThreads) {
  write_cart_grid();
  test::FlowSnapshot one_thread;
  for (int threads : {1, 4}) {
    start(kRiver20 + level("0.1"), 1.0, 600);
    omp_set_num_threads(threads);
    run();
    ASSERT_EQ(run_def.ntime, 6) << threads << " threads";
    if (threads == 1)
      one_thread.take();
    else
      one_thread.expect_same(1e-5);
  }
}

}  // namespace
}  // namespace zor
