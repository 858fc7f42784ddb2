// Whole runs on a basin made by the grid tool: the card file of the grid, the run and the
// test's own cards, set up and stepped by the time loop's own steps on one thread.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "flow/feature.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor::test {

class BasinRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
  }
  void TearDown() override {
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  // "basin_grid.h5": ni x nj square cells of dxy m, bed depth m below the datum.
  void make_grid(int ni, int nj, int dxy, int depth) {
    ConsoleCapture quiet;
    ASSERT_EQ(
        grid_make_initcond_main({"--out", d + "basin_grid.h5", "--ni", std::to_string(ni), "--nj",
                                 std::to_string(nj), "--dx", std::to_string(dxy), "--dy",
                                 std::to_string(dxy), "--depth", std::to_string(depth)}),
        0);
  }

  // Reads the card file made of the grid and run cards and the given ones; sets up the run.
  void start(const std::string& cards, double hours, int dt, double ramp_hours) {
    write_file(d + "basin.zrcards",
               "GRID_FILE basin_grid.h5\n"
               "BATHYMETRY_DATASET basin_grid.h5 \"Grid/Datasets/Depth\"\n"
               "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
               "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
               "DURATION_RUN " +
                   std::to_string(hours) + " hrs\nHYDRO_TIMESTEP " + std::to_string(dt) +
                   " sec\nDURATION_RAMP " + std::to_string(ramp_hours) +
                   " hrs\nMANNINGS_N_CONSTANT 0.025\n" + cards + "END_PARAMETERS\n");
    const std::string card = d + "basin.zrcards";
    ConsoleCapture quiet;
    test::set_up_program(card);
    startup = quiet.output();
  }

  // Steps to the end of the run, or `steps` steps when given. Returns the console output.
  std::string run(int steps = -1) {
    ConsoleCapture quiet;
    auto& r = run_def;
    for (int k = 0; r.timeend > r.timesec && k != steps; ++k) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      UPDATE();
    }
    return quiet.output();
  }

  std::string d, startup;
};

}  // namespace zor::test
