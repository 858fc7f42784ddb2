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
#include "physics/dataset_file.h"
#include "run/feature.h"
#include "run/feature_table.h"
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
    std::string console;
    test::run_program_with(card, console, [&s](FeatureTable& t) {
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
    });
    return s;
  }

  std::string d;
};

TEST_F(HydroRun, HydrodynamicsBlockShowsTheCards) {
  const std::string card = write_case(4);
  std::string out;
  const int status = test::run_program(card, out);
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
          std::to_string(threads) +
          (threads < 4 ? " (card NUM_THREADS 4, capped by the run time's maximum)"
                       : " (card NUM_THREADS)"),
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
  std::string out;
  EXPECT_EQ(test::run_program(card, out), 1);
  EXPECT_NE(test::read_file(d + "ZOR_DIAG.txt").find("ERROR: Invalid time step:"),
            std::string::npos);
}

// Values that cannot be meant stop the run at their card: "ERROR: " naming the card, the
// value, the card file and the line, and the program ends with status 1. Each case is a
// two-line card file whose second line is at fault.
TEST_F(HydroRun, CardValuesThatCannotBeMeantEndTheRunWithStatusOne) {
  struct Case {
    std::string line;   // the second card
    std::string error;  // the first line of the message
    std::string first = "HYDRO_TIMESTEP 60";
  };
  const std::string finite = "  The value must be a finite number";
  const std::vector<Case> cases = {
      // A number card without a value, or with one that is not a finite number.
      {"DURATION_RUN", "ERROR: Missing value for card DURATION_RUN\n  The card needs a number"},
      {"SIMULATION_DURATION ! hours", "ERROR: Missing value for card SIMULATION_DURATION"},
      {"DURATION_RUN NaN", "ERROR: Invalid value NaN for card DURATION_RUN\n" + finite},
      {"DURATION_RUN inf hrs", "ERROR: Invalid value inf hrs for card DURATION_RUN\n" + finite},
      {"DURATION_RUN 1e308 days",  // 2.4e309 hours: beyond double precision
       "ERROR: Invalid value 1e308 days for card DURATION_RUN\n  The value is not finite in hrs"},
      {"DURATION_RAMP", "ERROR: Missing value for card DURATION_RAMP"},
      {"VELOCITY_MAX Infinity", "ERROR: Invalid value Infinity for card VELOCITY_MAX"},
      {"WSE_MAX", "ERROR: Missing value for card WSE_MAX"},
      {"HYDRO_TIMESTEP nan", "ERROR: Invalid value nan for card HYDRO_TIMESTEP"},
      {"WATER_DENSITY", "ERROR: Missing value for card WATER_DENSITY"},
      // Bounds.
      {"DRYING_DEPTH 0",
       "ERROR: Invalid value 0 for card DRYING_DEPTH\n"
       "  The drying depth must be above 0 m"},
      {"DRYING_DEPTH -2 cm", "ERROR: Invalid value -2 cm for card DRYING_DEPTH"},
      {"WATER_DENSITY 0",
       "ERROR: Invalid value 0 for card WATER_DENSITY\n"
       "  A water density must lie between 900 and 1300 kg/m^3"},
      {"WATER_DENSITY -1025 kg/m^3", "ERROR: Invalid value -1025 kg/m^3 for card WATER_DENSITY"},
      {"WATER_TEMPERATURE -300",
       "ERROR: Invalid value -300 for card WATER_TEMPERATURE\n"
       "  The water temperature must lie between -2 and 50 deg C"},
      {"WATER_TEMPERATURE -2.5", "ERROR: Invalid value -2.5 for card WATER_TEMPERATURE"},
      {"WATER_TEMPERATURE 51", "ERROR: Invalid value 51 for card WATER_TEMPERATURE"},
      {"WATER_TEMPERATURE 130 F",  // 54.4 deg C
       "ERROR: Invalid value 130 F for card WATER_TEMPERATURE"},
      {"HYDRO_MAX_ITERATIONS 0",
       "ERROR: Invalid value 0 for card HYDRO_MAX_ITERATIONS\n"
       "  The outer iterations of a time step must be at least 1"},
      {"SOLVER_MAX_ITER -5", "ERROR: Invalid value -5 for card SOLVER_MAX_ITER"},
      {"STARTING_JDATE_HOUR -1",
       "ERROR: Invalid value -1 for card STARTING_JDATE_HOUR\n"
       "  The start hour must be a whole hour between 0 and 23",
       "STARTING_JDATE 13168"},
      {"STARTING_JDATE_HOUR 24", "ERROR: Invalid value 24 for card STARTING_JDATE_HOUR",
       "STARTING_JDATE 13168"},
      // A start field out of range.
      {"STARTING_DATE_TIME 2013-06-17 -1:00:00",
       "ERROR: Could not read date and time card\n Card: STARTING_DATE_TIME\n"
       " Value: 2013-06-17 -1:00:00"},
      {"STARTING_DATE_TIME 2013-06-17 24:00:00", " Value: 2013-06-17 24:00:00"},
      {"STARTING_DATE_TIME 2013-06-31 00:00:00", " Value: 2013-06-31 00:00:00"},
      {"STARTING_DATE_TIME 2013-13-01", " Value: 2013-13-01"},
      {"STARTING_DATE_TIME 2013-06-17 12:60", " Value: 2013-06-17 12:60"},
  };
  const std::string card = d + "case.zrcards";
  for (const auto& c : cases) {
    test::write_file(card, c.first + "\n" + c.line + "\n");
    std::string out;
    const int status = test::run_program(card, out);
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_NE(out.find(c.error + "\n"), std::string::npos) << c.line << "\n" << out;
    EXPECT_NE(out.find("  Line 2 of " + card + ": " + c.line + "\n"), std::string::npos)
        << c.line << "\n"
        << out;
  }
}

// A negative Manning's n in a dataset stops the run at the friction set-up naming the file,
// the dataset, the first cell at fault and the card that gave the dataset.
TEST_F(HydroRun, NegativeManningsNInADatasetEndsTheRunWithStatusOne) {
  std::string cards = test::write_dambreak(d);
  std::vector<float> n(120, 0.025f);
  n[56] = -0.03f;  // cell 57
  n[99] = -0.01f;
  test::write_scalar_dataset(d + "rough.h5", "Datasets/ManningN", n);
  cards +=
      "HYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 2.0 sec\n"
      "MANNINGS_N_DATASET rough.h5 Datasets/ManningN\nEND_PARAMETERS\n";
  test::write_file(d + "dam.zrcards", cards);
  const std::string card = d + "dam.zrcards";
  std::string out;
  const int status = test::run_program(card, out);
  EXPECT_EQ(status, 1);
  const int line = 1 + static_cast<int>(std::count(cards.begin(), cards.end(), '\n')) - 2;
  const std::string msg =
      "ERROR: Invalid Manning's n -0.03 in dataset Datasets/ManningN\n"
      "  File: " +
      d +
      "rough.h5\n"
      "  Cell: 57 (the first cell at fault)\n"
      "  A Manning's n must lie between 0 and 1 s/m^(1/3)\n"
      "  Dataset given by card MANNINGS_N_DATASET (line " +
      std::to_string(line) + " of " + card + ")\n";
  EXPECT_NE(out.find(msg), std::string::npos) << out;
  EXPECT_NE(test::read_file(d + "ZOR_DIAG.txt").find(msg), std::string::npos);
}

// A thread count below one warns, the run goes on with one thread, and the summary shows the
// count the run used.
TEST_F(HydroRun, ThreadCountBelowOneWarnsAndRunsOnOneThread) {
  for (const int threads : {0, -3}) {
    const std::string card = write_case(threads, "2.0 sec");
    std::string out;
    const int status = test::run_program(card, out);
    ASSERT_EQ(status, 0) << out;
    const std::string warning =
        "WARNING: Invalid thread count " + std::to_string(threads) + " for card NUM_THREADS";
    const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
    for (const std::string& text : {out, diag}) {
      EXPECT_NE(text.find(warning), std::string::npos) << text;
      EXPECT_NE(
          text.find(
              "\n    Number of Threads used:       1 (default; card NUM_THREADS sets more)\n"),
          std::string::npos)
          << text;
    }
    EXPECT_EQ(omp_get_max_threads(), 1);
  }
}

}  // namespace
}  // namespace zor
