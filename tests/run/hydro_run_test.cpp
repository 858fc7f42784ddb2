// Whole runs of the dam break with hydrodynamic cards: the run ends normally, the summary's
// Hydrodynamics block shows what the cards set, and the flow does not depend on the number of
// threads NUM_THREADS asks for.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class HydroRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    threads0 = omp_get_max_threads();
  }
  void TearDown() override {
    omp_set_num_threads(threads0);
    RunTest::TearDown();
  }

  // A 40 x 3 basin of 5 m cells, bed 1 m below datum, the level 1 m west of x = 100 m and
  // 0.2 m east of it, with 15 hydrodynamic cards besides the thread card.
  std::string write_case(int threads, const std::string& duration = "1.0 min") {
    std::string cards = test::write_dambreak(d);
    cards +=
        "HYDRO_TIMESTEP 2.0 sec\n"
        "DURATION_RUN " +
        duration +
        "\n"
        "DURATION_RAMP 0.01 hrs\n"
        "DRYING_DEPTH 2 cm\n"
        "WATER_TEMPERATURE 20 C\n"
        "WATER_DENSITY 1020\n"
        "MATRIX_SOLVER BICGSTAB\n"
        "HYDRO_MAX_ITERATIONS 25\n"
        "PRESSURE_ITERATIONS 25\n"
        "VELOCITY_RELAXATION 0.7\n"
        "TURBULENCE_MODEL PARABOLIC\n"
        "EDDY_VISCOSITY_BOTTOM 0.08\n"
        "ADVECTION_SCHEME HYBRID\n"
        "VELOCITY_MAX 8 m/s\n"
        "WATER_LEVEL_MAX 5 m\n"
        "NUM_THREADS " +
        std::to_string(threads) + "\nEND_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
    return d + "dam.zrcards";
  }

  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  // The final state of a run of the card file, taken just before the flow arrays go.
  struct State {
    std::vector<float> u, v, p;
  };
  State run_state(const std::string& card) {
    State s;
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    run_def = RunDef{};
    RUN_MODE_SETUP(2, argv);
    BANNER_PRINT();
    FeatureTable t = flow_feature_table();
    const FeatureCall dealloc = t.flow_dealloc;
    t.flow_dealloc.run = [&s, dealloc] {
      const auto& f = flow_def;
      const int n = grid_def.ncells;
      for (int i = 1; i <= n; ++i) {
        s.u.push_back(f.u(i));
        s.v.push_back(f.v(i));
        s.p.push_back(f.p(i));
      }
      feature_call(dealloc);
    };
    flow_time_loop(t);
    return s;
  }

  std::string d;
  int threads0 = 1;
};

TEST_F(HydroRun, HydrodynamicsBlockShowsTheCards) {
  const std::string card = write_case(4);
  const char* argv[] = {"zor", card.c_str()};
  int status = -1;
  std::string out;
  {
    ConsoleCapture con;
    status = zor_main(2, argv);
    out = con.output();
  }
  ASSERT_EQ(status, 0) << out;
  const auto diag = lines_of(test::read_file(d + "ZOR_DIAG.txt"));
  const auto start = std::find(diag.begin(), diag.end(), "Hydrodynamics");
  ASSERT_NE(start, diag.end());
  const auto has = [&](const std::string& l) {
    return std::find(start, diag.end(), l) != diag.end();
  };
  // Values as the cards give them, after the start-up: 1 min = 0.017 h; the ramp is longer
  // than one 2 s step; the BiCGSTAB velocity count is 5; threads capped by the machine.
  // The runtime offers OMP_NUM_THREADS threads when it is set, else one per processor.
  const char* env = std::getenv("OMP_NUM_THREADS");
  const int offered = env && std::atoi(env) > 0 ? std::atoi(env) : omp_get_num_procs();
  const int threads = std::min(4, offered);
  const std::vector<std::string> expected = {
      "    Temperature:                20.00 deg C",
      "    Density:                    1020.00 kg/m^3",
      "    Simulation Start Time:      2013-06-17 00:00:00 UTC",
      "    Hydrodynamic time step:        2.000 sec",
      "    Simulation Duration:          0.017 hours",
      "    Ramp Duration:               0.010 hours",
      "    Drying Depth:               0.020 m",
      "    Water Ponding:              ON",
      "  Turbulence Model:             PARABOLIC",
      "    Current Bottom Shear:       0.080",
      "    Advection Scheme:           HYBRID",
      "    Matrix Solver:              BICGSTAB",
      "    Maximum Solver Iterations:   25",
      "    Pressure Iterations:         25",
      "    Velocity Iterations:          5",
      "    Velocity Relaxation:         0.700",
      "    Water Level Max:              5.000 m",
      "    Velocity Max:                 8.000 m/s",
      "    Number of Threads used:     " + std::string(threads < 10 ? "  " : " ") +
          std::to_string(threads),
  };
  for (const auto& l : expected) EXPECT_TRUE(has(l)) << l;
  // The summary follows the grid's and comes before the first step.
  EXPECT_LT(std::find(diag.begin(), diag.end(), "Grid "), start);
  const auto step = std::find_if(diag.begin(), diag.end(),
                                 [](const std::string& l) { return l.rfind("ntime=", 0) == 0; });
  EXPECT_LT(start, step);
}

TEST_F(HydroRun, OneAndFourThreadsAgree) {
  // Ten steps: the dam break is well under way and the runs stay short.
  const State one = run_state(write_case(1, "20 sec"));
  const State four = run_state(write_case(4, "20 sec"));
  ASSERT_EQ(one.u.size(), 120u);
  ASSERT_EQ(four.u.size(), one.u.size());
  float du = 0.0f, dv = 0.0f, dp = 0.0f, umax = 0.0f;
  for (std::size_t i = 0; i < one.u.size(); ++i) {
    du = std::max(du, std::fabs(one.u[i] - four.u[i]));
    dv = std::max(dv, std::fabs(one.v[i] - four.v[i]));
    dp = std::max(dp, std::fabs(one.p[i] - four.p[i]) / 9.81f);
    umax = std::max(umax, std::fabs(one.u[i]));
  }
  EXPECT_GT(umax, 0.1f);  // the dam break has moved the water
  EXPECT_LE(du, 1e-5f);
  EXPECT_LE(dv, 1e-5f);
  EXPECT_LE(dp, 1e-5f);
}

TEST_F(HydroRun, ZeroTimeStepEndsTheRunWithStatusOne) {
  const std::string card = write_case(1);
  std::string text = test::read_file(card);
  const std::string step = "HYDRO_TIMESTEP 2.0 sec";
  text.replace(text.find(step), step.size(), "HYDRO_TIMESTEP 0");
  test::write_file(card, text);
  const char* argv[] = {"zor", card.c_str()};
  int status = -1;
  {
    ConsoleCapture con;
    status = zor_main(2, argv);
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(test::read_file(d + "ZOR_DIAG.txt").find("ERROR: Invalid time step:"),
            std::string::npos);
}

}  // namespace
}  // namespace zor
