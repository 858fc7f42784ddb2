// A coupled run whose wave grid does not lie over the flow grid. The flow grid: 20 x 4 cells of
// 10 m from the origin (cell centres x 5 .. 195 m, y 5 .. 35 m), 2 m deep, every cell wet. The
// wave grid has the same 20 x 4 cells of 10 m (200 x 40 m in its own frame); the sim file's
// first line places it. A wave grid beside the flow grid stops the run at the steering start,
// naming both extents in the flow model's frame; one that covers fewer than half the wet cells
// runs with a warning giving the share.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_make.h"
#include "support/test_support.h"
#include "support/wave_run_fixture.h"

namespace zor {
namespace {

class SteerCoverageRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  // Runs the case with the wave grid's origin x0, y0 and azimuth (deg); gives the exit status.
  int run(float x0, float y0, float azimuth, std::string& console) {
    fresh_process();
    const std::filesystem::path d = dir.path() / fmt::format("{}_{}_{}", x0, y0, azimuth);
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    {
      ConsoleCapture quiet;
      EXPECT_EQ(grid_make_main({"--out", (d / "cov_grid.h5").string(), "--ni", "20", "--nj", "4",
                                "--dx", "10", "--dy", "10", "--depth", "2"}),
                0);
    }
    test::write_file(d / "cov.sim", fmt::format("ZOR       {} {} {}\nOPTS  cov.opt\nDEP   cov.dep\n"
                                                "SPEC  cov.spc\n",
                                                x0, y0, azimuth));
    test::write_file(d / "cov.opt", test::kCoupledWaveOptions);
    std::string dep = "20 4 10\n";
    for (int j = 1; j <= 4; ++j) dep += "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n";
    test::write_file(d / "cov.dep", dep);
    test::write_file(d / "cov.spc", test::uniform_spectra(3, 0.3));
    const std::string card = (d / "cov.zrcards").string();
    test::write_file(card,
                     "GRID_FILE cov_grid.h5\n"
                     "BATHYMETRY_DATASET cov_grid.h5 \"Grid/Datasets/Depth\"\n"
                     "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                     "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                     "DURATION_RUN 40 sec\n"
                     "DURATION_RAMP 0.01 hrs\n"
                     "HYDRO_TIMESTEP 20.0 sec\n"
                     "MANNINGS_N_CONSTANT 0.025\n"
                     "WAVE_SIM_FILE cov.sim\n"
                     "STEERING_INTERVAL 0.05 hrs\n"
                     "END_PARAMETERS\n");
    return test::run_program(card, console);
  }
};

TEST_F(SteerCoverageRun, AWaveGridBesideTheFlowGridStopsAndOneCoveringLittleWarns) {
  struct Case {
    const char* what;
    float x0, y0, azimuth;
    int status;
    std::vector<std::string> said;  // in this order; empty: no ERROR and no WARNING
  };
  const std::string flow = "  Flow cell centres: x 5.0 to 195.0, y 5.0 to 35.0";
  const Case cases[] = {
      // 5 km east of the flow grid: no cell inside
      {"beside",
       5000.0f,
       0.0f,
       0.0f,
       1,
       {"ERROR: No flow cell lies within the wave grid: the flow would run without waves", flow,
        "cov.sim (origin 5000.0, 0.0, azimuth 0 deg, 200 x 40 m): x 5000.0 to 5200.0, y 0.0 to "
        "40.0",
        "  Both in the flow model's coordinates"}},
      // x from 140 m: the 6 columns of centres 145 .. 195 m, 24 of the 80 cells
      {"a third over",
       140.0f,
       0.0f,
       0.0f,
       0,
       {"WARNING: The wave grid covers 30.0 % of the wet flow cells (24 of 80); the others take "
        "the waves of its nearest edge",
        flow, "cov.sim (origin 140.0, 0.0, azimuth 0 deg, 200 x 40 m): x 140.0 to 340.0"}},
      // turned by 90 degrees about (200, 0): its i axis runs along y, so it spans x 160 .. 200
      // and y 0 .. 200 m, the 4 columns of centres 165 .. 195 m, 16 of the 80 cells
      {"turned, a fifth over",
       200.0f,
       0.0f,
       90.0f,
       0,
       {"WARNING: The wave grid covers 20.0 % of the wet flow cells (16 of 80)", flow,
        "x 160.0 to 200.0, y 0.0 to 200.0"}},
      // turned by 180 degrees about the flow grid's far corner: it lies over the whole grid
      {"turned, all over", 200.0f, 40.0f, 180.0f, 0, {}},
      {"the same cells", 0.0f, 0.0f, 0.0f, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string console;
    EXPECT_EQ(run(c.x0, c.y0, c.azimuth, console), c.status) << console;
    EXPECT_EQ(test::first_missing_in_order(console, c.said), "") << "missing, or out of order\n"
                                                                 << console;
    EXPECT_EQ(test::count_lines_with(console, "ERROR: "), c.status) << console;
    EXPECT_EQ(console.find("WARNING: The wave options"), std::string::npos) << console;
    EXPECT_EQ(test::count_lines_with(console, "WARNING: The wave grid covers"),
              c.status == 0 && !c.said.empty())
        << console;
    // The stop comes before the weights are computed or saved.
    if (c.status == 1) {
      EXPECT_EQ(console.find("Calculating flow-to-wave"), std::string::npos) << console;
      EXPECT_EQ(console.find("Starting ZOR-Flow"), std::string::npos) << console;
    }
  }
}

}  // namespace
}  // namespace zor
