// Whole runs under gridded wind and pressure files (kind 6: wind and pressure per point and
// snapshot), on basins made by the grid tool and stepped by the time loop's own steps.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/feature.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "util/run_def.h"
#include "wind/basin_run.h"
#include "wind/feature.h"

namespace zor {
namespace {

class WindFieldRun : public test::BasinRun {
 protected:
  // Every run here takes the water density 1025 kg/m^3.
  void start(const std::string& cards, double hours, int dt, double ramp_hours) {
    BasinRun::start("WATER_DENSITY 1025 kg/m^3\n" + cards, hours, dt, ramp_hours);
  }

  // A kind-6 file of `snapshots` equal snapshots: one line "u v p" per point, rows (i) of
  // the wind grid from north to south, the columns (j) of a row from west to east.
  void single_file(const std::string& name, int ni, int nj, int snapshots, float (*u)(int, int),
                   float (*v)(int, int), float (*p)(int, int)) {
    std::string s;
    for (int k = 0; k < snapshots; ++k)
      for (int i = 1; i <= ni; ++i)
        for (int j = 1; j <= nj; ++j)
          s += std::to_string(u(i, j)) + " " + std::to_string(v(i, j)) + " " +
               std::to_string(p(i, j)) + "\n";
    test::write_file(d + name, s);
  }
};

// A closed basin 20 km long and 10 m deep under a still atmosphere whose pressure rises by
// 10 mbar from west to east comes to rest with the sea surface tilted against the pressure:
// g d(eta)/dx = -(dp/dx)/rhow, so d(eta)/dx = -(1000 Pa / 20000 m)/(1025 x 9.81) = -4.9725e-6,
// and its mean level stays at the start's 0 m. The pressure is linear in x on a wind grid of
// 2 rows (y 3000, 0) and 5 columns (x 0 .. 20000 m): 1000 mbar at x = 0, 1010 at 20 km.
TEST_F(WindFieldRun, PressureRisingEastwardTiltsTheBasinAtRest) {
  make_grid(20, 3, 1000, 10);
  single_file(
      "met.dat", 2, 5, 2, [](int, int) { return 0.0f; }, [](int, int) { return 0.0f; },
      [](int, int j) { return 1000.0f + 2.5f * static_cast<float>(j - 1); });
  start(
      "WIND_PRESSURE_SINGLE_FILE met.dat\n"
      "WIND_PRESSURE_GRID_PARAM 2 5 3000.0 0.0 3000.0 5000.0\n"
      "WIND_TIME_INCREMENT 20 hrs\n",
      10.0, 300, 3.0);
  EXPECT_NE(startup.find("Calculating wind-to-flow interpolation coefficients"), std::string::npos)
      << startup;
  const std::string out = run();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;

  const auto& f = flow_def;
  const auto& g = grid_def;
  // Interior slope: least squares over the columns 3 .. 18 of the middle row.
  double sx = 0, sy = 0, sxx = 0, sxy = 0, mean = 0, umax = 0;
  int n = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double eta = f.p(i) / 9.81;
    mean += eta;
    umax = std::max({umax, double(std::fabs(f.u(i))), double(std::fabs(f.v(i)))});
    const double x = g.xglobal(i);
    if (x < 2000.0 || x > 18000.0 || std::fabs(g.yglobal(i) - 1500.0) > 1.0) continue;
    sx += x;
    sy += eta;
    sxx += x * x;
    sxy += x * eta;
    ++n;
  }
  ASSERT_EQ(n, 16);
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  EXPECT_NEAR(slope, -4.9725e-6, 0.02 * 4.9725e-6);
  EXPECT_NEAR(mean / g.ncells, 0.0, 1e-4);
  EXPECT_LT(umax, 1e-4);
  EXPECT_NEAR(wind_def.pressatm(1), 100.0 * (1000.0 + 10.0 * g.xglobal(1) / 20000.0), 0.05);
}

// A uniform wind of 10 m/s from the west given as a kind-6 file and as a wind curve drives the
// same flow in the Eulerian frame: the stress of both is 0.0012 Cd(10) x 10 x (10, 0). The
// file's pressure is undefined everywhere, so every cell takes the ambient pressure and the
// pressure gradient is 0.
TEST_F(WindFieldRun, UniformWindFileDrivesTheSameFlowAsTheCurve) {
  make_grid(10, 4, 100, 2);
  test::write_file(d + "basin.bid", "1\n4\n1 11 21 31\n");
  const std::string sea =
      "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING basin.bid 1\n WSE_BEGIN\n"
      "  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n";
  test::write_file(d + "wind.tsd",
                   "\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                   "0.0     10.0   270.0\n"
                   "36000.0 10.0   270.0\n");
  start(sea + "WIND_INPUT_CURVE wind.tsd\n", 1.0, 60, 0.0);
  run(20);
  test::FlowSnapshot curve;
  curve.take();
  float vmax = 0.0f, pmax = 0.0f;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    vmax = std::max({vmax, std::fabs(flow_def.u(i)), std::fabs(flow_def.v(i))});
    pmax = std::max(pmax, std::fabs(flow_def.p(i)));
  }
  EXPECT_GT(vmax, 1e-3f);

  single_file(
      "met.dat", 3, 3, 3, [](int, int) { return 10.0f; }, [](int, int) { return 0.0f; },
      [](int, int) { return -9999.0f; });
  start(sea +
            "WIND_PRESSURE_SINGLE_FILE met.dat\n"
            "WIND_PRESSURE_GRID_PARAM 3 3 500.0 -100.0 300.0 700.0\n"
            "WIND_TIME_INCREMENT 3600 sec\n",
        1.0, 60, 0.0);
  run(20);
  const auto& f = flow_def;
  double dp = 0.0, du = 0.0;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    dp = std::max(dp, double(std::fabs(f.p(i) - curve.p[k])));
    du = std::max(
        {du, double(std::fabs(f.u(i) - curve.u[k])), double(std::fabs(f.v(i) - curve.v[k]))});
  }
  EXPECT_LE(dp, 1e-5 * pmax);
  EXPECT_LE(du, 1e-5 * vmax);
}

// A stress file runs in the Eulerian frame whatever the cards say, and says so. It holds the
// stress in N/m^2: 0.2 and -0.1 N/m^2 act as 0.2/rhow and -0.1/rhow m^2/s^2.
TEST_F(WindFieldRun, StressFileWithLagrangianFrameRunsEulerian) {
  make_grid(10, 4, 100, 2);
  single_file(
      "stress.dat", 2, 2, 3, [](int, int) { return 0.2f; }, [](int, int) { return -0.1f; },
      [](int, int) { return 1010.0f; });
  start(
      "WIND_REFERENCE_FRAME LAGRANGIAN\n"
      "STRESS_PRESSURE_SINGLE_FILE stress.dat\n"
      "STRESS_PRESSURE_GRID_PARAMETERS 2 2 500 -100 700 1200\n"
      "STRESS_PRESSURE_TIME_INCREMENT 1 hrs\n",
      0.5, 60, 0.0);
  EXPECT_NE(startup.find("  Reference frame:              EULERIAN"), std::string::npos) << startup;
  EXPECT_EQ(wind_def.windframe, 0);
  const std::string out = run(3);
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(wind_def.tauwindx(7), 0.2f / 1025.0f);
  EXPECT_FLOAT_EQ(wind_def.tauwindy(7), -0.1f / 1025.0f);
  // The stress piles the water up against the east wall and draws it down at the west wall.
  EXPECT_GT(flow_def.p(20), flow_def.p(11));
}

}  // namespace
}  // namespace zor
