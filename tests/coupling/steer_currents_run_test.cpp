// A coupled run hands the flow's currents to the wave model whatever the wave option `icur`
// says: with `icur` 0 the waves feel the current exactly as with `icur` 1.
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

class SteerCurrentsRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  // The case in folder d with the wave option icur and the current card's word; runs it and
  // returns the heights of the last wave run and the currents the wave model got.
  void run(const std::filesystem::path& d, int icur, const char* current, test::Records& height,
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
    test::write_file(d / "chan.bid", "2\n4\n1 21 41 61\n4\n20 40 60 80\n");
    test::write_file(d / "chan.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  chan.opt\nDEP   chan.dep\nSPEC  chan.spc\n");
    test::write_file(d / "chan.opt", fmt::format("1       !iprp\n{}       !icur\n1       !ibre\n"
                                                 "1       !irs\n0       !kout\n1       !iplov\n"
                                                 "1       !iproc\n2       !iwvb\n",
                                                 icur));
    std::string dep = "20 4 10\n";
    for (int j = 1; j <= kCurNj; ++j) {
      for (int i = 1; i <= kCurNi; ++i) dep += "2.0 ";
      dep += "\n";
    }
    test::write_file(d / "chan.dep", dep);
    std::string spc = "5 3\n0.10 0.125 0.15 0.20 0.25\n";
    const double c = 0.0625 / 0.5890486 * 0.16;
    for (int n = 1; n <= 4; ++n) {
      spc += fmt::format("{} 0.0 10.0 0.2 0.0\n", n);
      for (int f = 0; f < 5; ++f) spc += fmt::format("{0:f} {0:f} {0:f}\n", c);
    }
    test::write_file(d / "chan.spc", spc);
    const std::string card = (d / "chan.zrcards").string();
    test::write_file(card, std::string("GRID_FILE chan_grid.h5\n"
                                       "BATHYMETRY_DATASET chan_grid.h5 \"Grid/Datasets/Depth\"\n"
                                       "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                                       "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                                       "DURATION_RUN 200 sec\n"
                                       "DURATION_RAMP 0.01 hrs\n"
                                       "HYDRO_TIMESTEP 20.0 sec\n"
                                       "MANNINGS_N_CONSTANT 0.025\n"
                                       "WAVE_SIM_FILE chan.sim\n"
                                       "STEERING_INTERVAL 0.05 hrs\n"
                                       "WAVE_CURRENT_VELOCITY ") +
                               current +
                               "\n"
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
                               "    FLUX_CONSTANT 40.0\n"
                               "    FLUX_UNITS m^3/s\n"
                               "  FLUX_END\n"
                               "BOUNDARY_END\n"
                               "END_PARAMETERS\n");
    std::string console;
    ASSERT_EQ(test::run_program(card, console), 0) << console;
    height = test::read_records((d / "chan_out.h5").string(), "Dataset/Height");
    currents = test::read_records((d / "chan_out.h5").string(), "Dataset/Currents");
  }
};

// The heights of the wave run at 0.05 h with icur 0 equal those with icur 1 at every point;
// the current (about -0.45 m/s along x) steepens the waves: up to 2.4 % higher than in the same
// run with no current handed to the waves. The wind direction of the records (10 degrees, no
// wind) keeps the wave model from copying the middle row along the channel, which it does only
// for cases without currents (icur 0) and with a wind direction of exactly 0.
TEST_F(SteerCurrentsRun, WaveOptionWithoutCurrentsStillFeelsTheFlowsCurrent) {
  test::Records h0, h1, hnone, c0, c1, cnone;
  run(dir.path() / "icur0", 0, "FLOW", h0, c0);
  run(dir.path() / "icur1", 1, "FLOW", h1, c1);
  run(dir.path() / "none", 0, "NONE", hnone, cnone);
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

}  // namespace
}  // namespace zor
