// Whole runs with wind and atmospheric pressure: a basin of 10 x 4 cells of 100 m, 2 m deep,
// made by the grid tool, read from a card file and stepped by the time loop's own steps.
//
//   west side: water level (string 1, ids 1, 11, 21, 31)
//   +----------------------------------------+
//   |                                        |
//   |  10 x 4 cells of 100 m, bed 2 m below  |
//   |                                        |
//   +----------------------------------------+
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "flow/hydro_def.h"
#include "output/initcond_file.h"
#include "output/out_def.h"
#include "run/feature.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "util/run_def.h"
#include "wind/basin_run.h"
#include "wind/feature.h"

namespace zor {
namespace {

class WindRun : public test::BasinRun {
 protected:
  void SetUp() override {
    BasinRun::SetUp();
    make_grid(10, 4, 100, 2);
    test::write_file(d + "basin.bid", "1\n4\n1 11 21 31\n");
  }
};

const std::string kSea =
    "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING basin.bid 1\n WSE_BEGIN\n"
    "  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n";

// A pressure 10 mbar below the ambient 1010 mbar holds the sea 0.1 m higher: the basin fills
// through its open side to 10 mbar x 100 Pa/mbar / (1025 kg/m^3 x 9.81 m/s^2) = 0.099451 m
// and comes to rest there.
TEST_F(WindRun, LowPressureLiftsTheBasinToTheInverseBarometerLevel) {
  test::write_file(d + "pres.dat", "PRESSURE 0 2\n0.0 1000.0\n100.0 1000.0\n");
  start(kSea + "WATER_DENSITY 1025 kg/m^3\nATM_PRESSURE_INPUT_CURVE pres.dat\n", 3.0, 60, 0.5);
  EXPECT_NE(startup.find("  Pressure Curve:               " + d + "pres.dat"), std::string::npos)
      << startup;
  const std::string out = run();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  const auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    EXPECT_NEAR(f.p(i) / 9.81f, 0.099451f, 1e-3f) << "cell " << i;
    EXPECT_LT(std::max(std::fabs(f.u(i)), std::fabs(f.v(i))), 1e-3f) << "cell " << i;
  }
  // The cells carry the pressure the curve gives once the ramp is over.
  EXPECT_NEAR(wind_def.pressatm(1), 100000.0f, 0.5f);
}

// A wind that turns and strengthens over the first hour, as a curve and as the one met station
// of the run: with one station every cell takes its wind, so both drive the same flow.
const char* kWindTsd =
    "\"Wind\"  \"Buoy\"  3  3  \"06/17/2013 00:00:00\"\n"
    "0.0     8.0   270.0\n"
    "1800.0  12.0  300.0\n"
    "3600.0  15.0  315.0\n";

TEST_F(WindRun, OneWindSeriesAsCurveOrStationDrivesTheSameFlowInBothFrames) {
  test::write_file(d + "wind.tsd", kWindTsd);
  for (const char* frame : {"EULERIAN", "LAGRANGIAN"}) {
    SCOPED_TRACE(frame);
    const std::string common = kSea + "WIND_REFERENCE_FRAME " + frame + "\n";
    start(common + "WIND_INPUT_CURVE wind.tsd\n", 1.0, 60, 0.0);
    EXPECT_EQ(wind_def.nwndcurv, 3);
    run(20);
    test::FlowSnapshot curve;
    curve.take();
    float vmax = 0.0f;
    for (int i = 1; i <= grid_def.ncells; ++i)
      vmax = std::max({vmax, std::fabs(flow_def.u(i)), std::fabs(flow_def.v(i))});
    EXPECT_GT(vmax, 1e-3f);  // the wind has set the water moving

    start(common +
              "MET_STATION_BEGIN\n  NAME Buoy\n  COORDINATES 250 150\n  FILE wind.tsd\n"
              "MET_STATION_END\n",
          1.0, 60, 0.0);
    ASSERT_EQ(wind_def.nmetsta, 1);
    EXPECT_EQ(wind_def.metsta[0].nrec, 3);
    run(20);
    // Equal to 1e-5 of the largest level and speed of the curve's run.
    double pmax = 0.0, dp = 0.0, du = 0.0;
    const auto& f = flow_def;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      pmax = std::max(pmax, double(std::fabs(curve.p[k])));
      dp = std::max(dp, double(std::fabs(f.p(i) - curve.p[k])));
      du = std::max(
          {du, double(std::fabs(f.u(i) - curve.u[k])), double(std::fabs(f.v(i) - curve.v[k]))});
    }
    EXPECT_LE(dp, 1e-5 * pmax);
    EXPECT_LE(du, 1e-5 * vmax);
  }
}

// Two stations at opposite ends of the basin spread a wind that varies over it; the run is the
// same on one thread and on two.
TEST_F(WindRun, StationWindAgreesWithOneAndTwoThreads) {
  test::write_file(d + "wind.tsd", kWindTsd);
  test::write_file(d + "calm.tsd",
                   "\"Wind\"  \"Pier\"  3  2  \"06/17/2013 00:00:00\"\n"
                   "0.0  2.0  90.0\n7200.0  4.0  120.0\n");
  test::FlowSnapshot one_thread;
  for (int threads : {1, 2}) {
    start(kSea +
              "MET_STATION_BEGIN\n  NAME Buoy\n  COORDINATES 50 50\n  FILE wind.tsd\n"
              "MET_STATION_END\n"
              "MET_STATION_BEGIN\n  NAME Pier\n  COORDINATES 950 350\n  FILE calm.tsd\n"
              "  POWER_PARAMETER 2\nMET_STATION_END\n",
          0.5, 300, 0.25);
    omp_set_num_threads(threads);
    run();
    if (threads == 1)
      one_thread.take();
    else
      one_thread.expect_same(1e-6);
  }
  // The west end feels the strong west wind, the east end the light east wind.
  EXPECT_GT(wind_def.wndx(1), 5.0f);
  EXPECT_LT(wind_def.wndx(grid_def.ncells), 0.0f);
}

// The bundled example: its cards, grid, boundary, wind curve and pressure curve set up the run.
// At the start the wind is 5 m/s from the west (270 deg), blowing towards +x.
TEST_F(WindRun, TheWindCurveExampleSetsUp) {
  namespace fs = std::filesystem;
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "wind_curve";
  for (const auto& e : fs::directory_iterator(example))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  const std::string card = d + "wind_curve.zrcards";
  ConsoleCapture con;
  test::set_up_program(card);
  const auto& w = wind_def;
  EXPECT_EQ(w.windframe, 1);
  EXPECT_EQ(w.nwndcurv, 5);
  EXPECT_EQ(w.nprescurv, 4);
  EXPECT_NEAR(w.uwcurv, 5.0f, 1e-5f);
  EXPECT_NEAR(w.vwcurv, 0.0f, 1e-5f);
  EXPECT_EQ(bnd_def.nwsebnd, 1);
  EXPECT_EQ(bnd_def.wsebnd(1).ncells, 10);
  EXPECT_EQ(out_def.outgrp(kGrpWind).itlist, 1);
  EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();
}

}  // namespace
}  // namespace zor
