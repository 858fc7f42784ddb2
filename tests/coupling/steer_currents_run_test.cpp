// A coupled run hands the flow's currents to the wave model whatever the wave option `icur`
// says: with `icur` 0 the waves feel the current exactly as with `icur` 1, and the wave
// model's copy of the middle row across an alongshore-uniform case is made only where those
// currents are uniform across the rows too.
//
// The case: a channel of 20 x 4 cells of 10 m, 2 m deep, with a river of 40 m^3/s coming in
// through its east side (0.5 m/s towards the west) and the level held at 0 on its west side;
// waves of Hs 0.4 m and periods of 4 to 10 s enter from the west against the current. A wave
// grid of the same cells; a wave run at the start (before the flow moves), at the first step
// and at the first step past 0.05 h (200 s), when the current has settled.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "grid/grid_make.h"
#include "support/plov_records.h"
#include "support/wave_run_fixture.h"

namespace zor {
namespace {

constexpr int kCurNi = 20, kCurNj = 4;

// What changes from one run of the channel to the next.
struct Channel {
  int icur = 0;                            // the wave option
  const char* current = "FLOW";            // the word of WAVE_CURRENT_VELOCITY
  const char* river = "4\n20 40 60 80\n";  // the river's cells: the whole east side
  double flux = 40.0;                      // the river's discharge (m^3/s)
  double wdir = 10.0;                      // the wind direction of the records (degrees)
  bool wall_friction = true;               // USE_WALL_FRICTION_TERMS
};

class SteerCurrentsRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  // The case in folder d as c sets it; runs it and returns the heights of the last wave run
  // and the currents the wave model got.
  void run(const std::filesystem::path& d, const Channel& c, test::Records& height,
           test::Records& currents) {
    fresh_process();
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    {
      ConsoleCapture quiet;
      ASSERT_EQ(grid_make_main({"--out", (d / "chan_grid.h5").string(), "--ni", "20", "--nj", "4",
                                "--dx", "10", "--dy", "10", "--depth", "2"}),
                0);
    }
    // The west column (cells 1, 21, 41, 61) and the east one (20, 40, 60, 80).
    test::write_file(d / "chan.bid", std::string("2\n4\n1 21 41 61\n") + c.river);
    test::write_file(d / "chan.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  chan.opt\nDEP   chan.dep\nSPEC  chan.spc\n");
    test::write_file(d / "chan.opt", fmt::format("1       !iprp\n{}       !icur\n1       !ibre\n"
                                                 "1       !irs\n0       !kout\n1       !iplov\n"
                                                 "1       !iproc\n2       !iwvb\n",
                                                 c.icur));
    std::string dep = "20 4 10\n";
    for (int j = 1; j <= kCurNj; ++j) {
      for (int i = 1; i <= kCurNi; ++i) dep += "2.0 ";
      dep += "\n";
    }
    test::write_file(d / "chan.dep", dep);
    std::string spc = "5 3\n0.10 0.125 0.15 0.20 0.25\n";
    const double e = 0.0625 / 0.5890486 * 0.16;
    for (int n = 1; n <= 4; ++n) {
      spc += fmt::format("{} 0.0 {:.1f} 0.2 0.0\n", n, c.wdir);
      for (int f = 0; f < 5; ++f) spc += fmt::format("{0:f} {0:f} {0:f}\n", e);
    }
    test::write_file(d / "chan.spc", spc);
    const std::string card = (d / "chan.zrcards").string();
    test::write_file(card, fmt::format("GRID_FILE chan_grid.h5\n"
                                       "BATHYMETRY_DATASET chan_grid.h5 \"Grid/Datasets/Depth\"\n"
                                       "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                                       "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                                       "DURATION_RUN 200 sec\n"
                                       "DURATION_RAMP 0.01 hrs\n"
                                       "HYDRO_TIMESTEP 20.0 sec\n"
                                       "MANNINGS_N_CONSTANT 0.025\n"
                                       "USE_WALL_FRICTION_TERMS {}\n"
                                       "WAVE_SIM_FILE chan.sim\n"
                                       "STEERING_INTERVAL 0.05 hrs\n"
                                       "WAVE_CURRENT_VELOCITY {}\n"
                                       "BOUNDARY_BEGIN\n"
                                       "  NAME sea\n"
                                       "  CELLSTRING chan.bid 1\n"
                                       "  WSE_BEGIN\n"
                                       "    WSE_CONSTANT 0.0\n"
                                       "  WSE_END\n"
                                       "BOUNDARY_END\n"
                                       "BOUNDARY_BEGIN\n"
                                       "  NAME river\n"
                                       "  CELLSTRING chan.bid 2\n"
                                       "  FLUX_BEGIN\n"
                                       "    FLUX_CONSTANT {:.1f}\n"
                                       "    FLUX_UNITS m^3/s\n"
                                       "  FLUX_END\n"
                                       "BOUNDARY_END\n"
                                       "END_PARAMETERS\n",
                                       c.wall_friction ? "ON" : "OFF", c.current, c.flux));
    std::string console;
    ASSERT_EQ(test::run_program(card, console), 0) << console;
    height = test::read_records((d / "chan_out.h5").string(), "Dataset/Height");
    currents = test::read_records((d / "chan_out.h5").string(), "Dataset/Currents");
  }
};

// The heights of the wave run at 0.05 h with icur 0 equal those with icur 1 at every point;
// the current (about -0.45 m/s along x) steepens the waves: up to 2.4 % higher than in the same
// run with no current handed to the waves. The wind direction of the records (10 degrees, no
// wind) keeps the wave model from copying the middle row along the channel in the run without
// currents; it does so only with icur 0 and a wind direction of exactly 0.
TEST_F(SteerCurrentsRun, WaveOptionWithoutCurrentsStillFeelsTheFlowsCurrent) {
  test::Records h0, h1, hnone, c0, c1, cnone;
  run(dir.path() / "icur0", Channel{}, h0, c0);
  run(dir.path() / "icur1", Channel{.icur = 1}, h1, c1);
  run(dir.path() / "none", Channel{.current = "NONE"}, hnone, cnone);
  for (const auto* r : {&h0, &h1, &hnone, &c0, &c1}) ASSERT_TRUE(r->error.empty()) << r->error;
  const std::size_t n = kCurNi * kCurNj;
  ASSERT_EQ(h0.times.size(), 3u);
  ASSERT_EQ(h0.values.size(), 3 * n);
  ASSERT_EQ(h1.values.size(), 3 * n);
  ASSERT_EQ(hnone.values.size(), 3 * n);
  ASSERT_EQ(c0.values.size(), 3 * 2 * n);
  const std::size_t last = 2 * n;
  // The current handed over: westward, about 40 m^3/s over 4 x 10 m x 2 m, the same in both.
  double umean = 0.0;
  for (std::size_t p = 0; p < n; ++p) {
    umean += c0.values[2 * last + 2 * p] / n;
    EXPECT_EQ(c0.values[2 * last + 2 * p], c1.values[2 * last + 2 * p]) << "point " << p + 1;
  }
  EXPECT_NEAR(umean, -0.5, 0.1);
  double worst = 0.0, rise = 0.0;
  for (std::size_t p = 0; p < n; ++p) {
    worst = std::max(worst, double(std::fabs(h0.values[last + p] - h1.values[last + p])));
    rise = std::max(rise, double(h1.values[last + p] / hnone.values[last + p]));
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_GT(rise, 1.015);
}

// The copy of the middle row across an alongshore-uniform case (icur 0, a wind direction of
// exactly 0, a flat bed) in a coupled run, whose currents come from the flow whatever icur says.
// A river of 20 m^3/s through the south half of the east side only (cells 20 and 40) makes
// the westward current of the last wave run differ across every column of the channel (by
// 3.7 mm/s in the west column up to 0.5 m/s at the mouth): no row is copied, and the heights
// differ across every column, following the current. (Before the flow's water level varies
// across the channel, from column 8 on, a copy would make the rows of columns 1 to 7 equal.)
// The river through the whole east side, without wall friction, makes a current the same
// across the channel to within the flow's rounding (under 1e-5 m/s): the copy is made, and
// every column but the last has its heights, periods and directions equal to the last bit.
TEST_F(SteerCurrentsRun, MiddleRowIsCopiedAcrossOnlyWhereTheFlowsCurrentsAreUniform) {
  const std::size_t n = kCurNi * kCurNj, last = 2 * n;
  // Value of cell (i, j) of the last wave run (component k of a vector dataset).
  const auto at = [&](const test::Records& r, int i, int j, int k = -1) {
    const std::size_t p = static_cast<std::size_t>((j - 1) * kCurNi + i - 1);
    return k < 0 ? r.values[last + p] : r.values[2 * (last + p) + k];
  };
  // Largest difference across the channel in column i.
  const auto spread = [&](const test::Records& r, int i, int k = -1) {
    float lo = at(r, i, 1, k), hi = lo;
    for (int j = 2; j <= kCurNj; ++j) {
      lo = std::min(lo, at(r, i, j, k));
      hi = std::max(hi, at(r, i, j, k));
    }
    return hi - lo;
  };

  test::Records h, c;
  run(dir.path() / "half", Channel{.river = "2\n20 40\n", .flux = 20.0, .wdir = 0.0}, h, c);
  ASSERT_TRUE(h.error.empty()) << h.error;
  ASSERT_TRUE(c.error.empty()) << c.error;
  ASSERT_EQ(h.values.size(), 3 * n);
  ASSERT_EQ(c.values.size(), 3 * 2 * n);
  for (int i = 1; i <= kCurNi; ++i) {
    SCOPED_TRACE(fmt::format("varying current, column {}", i));
    EXPECT_GT(spread(c, i, 0), 2e-3f);
    EXPECT_GT(spread(h, i), 5e-5f);
  }
  // West column: the two middle rows carry the stronger current against the waves (0.240
  // against 0.236 m/s) and the higher waves; at the mouth the river's south edge row the
  // strongest (0.46 m/s against under 0.12 m/s on the north rows), 3 cm higher than the north
  // edge row.
  EXPECT_LT(at(c, 1, 2, 0), at(c, 1, 1, 0));
  EXPECT_LT(at(c, 1, 3, 0), at(c, 1, 4, 0));
  for (int j : {2, 3})
    for (int edge : {1, 4}) EXPECT_GT(at(h, 1, j), at(h, 1, edge)) << j << " " << edge;
  EXPECT_GT(at(h, 19, 1), at(h, 19, 4) + 0.03f);

  test::Records hu, cu;
  const std::filesystem::path whole = dir.path() / "whole";
  run(whole, Channel{.wdir = 0.0, .wall_friction = false}, hu, cu);
  const auto out = (whole / "chan_out.h5").string();
  test::Records tu = test::read_records(out, "Dataset/Period");
  test::Records du = test::read_records(out, "Dataset/Direction");
  for (const auto* r : {&hu, &cu, &tu, &du}) ASSERT_TRUE(r->error.empty()) << r->error;
  ASSERT_EQ(hu.values.size(), 3 * n);
  ASSERT_EQ(tu.values.size(), 3 * n);
  ASSERT_EQ(du.values.size(), 3 * n);
  float noise = 0.0f;
  double umean = 0.0;
  for (int i = 1; i <= kCurNi; ++i) {
    SCOPED_TRACE(fmt::format("uniform current, column {}", i));
    noise = std::max({noise, spread(cu, i, 0), spread(cu, i, 1)});
    for (int j = 1; j <= kCurNj; ++j) umean += at(cu, i, j, 0) / static_cast<double>(n);
    if (i == kCurNi) continue;  // the last column is never copied
    EXPECT_EQ(spread(hu, i), 0.0f);
    EXPECT_EQ(spread(tu, i), 0.0f);
    EXPECT_EQ(spread(du, i), 0.0f);
  }
  EXPECT_NEAR(umean, -0.5, 0.03);
  EXPECT_LT(noise, 1e-5f);
}

}  // namespace
}  // namespace zor
