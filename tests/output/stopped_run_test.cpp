// Runs that stop part-way leave readable outputs: a scripted flow step writes the water level,
// the current and the observation series after every step, and the run ends at step k+1 by a
// fatal stop or by SIGKILL. Every PLOV dataset then holds the k+1 steps written before (its
// "NumTimes", "Times", "Values", "Mins" and "Maxs" agree, as h5dump shows them), and every
// observation file its header and k+1 lines.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/flow_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output_test_util.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

enum class Stop { fatal, kill };

class StoppedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    test::make_grid_3x3();
    out_def = OutDef{};
    hot_def = HotDef{};
    run_def = RunDef{};
    clear_input_files();
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "lake";
    run_def.dtime0 = 600.0;
    auto& grp = out_def.obsgrp(1);
    grp.on = true;
    grp.label = "Time_Series";
    grp.nvar = 4;
    grp.varnames.resize(4);
    const char* names[] = {"u", "v", "eta", "velpro"};
    for (int j = 1; j <= 4; ++j) grp.varnames(j) = names[j - 1];
    grp.ncells = 2;
    grp.cells.resize(2);
    grp.cells(1) = 1;
    grp.cells(2) = 9;
    grp.increment = 600.0f;
    out_def.tseries = true;
    for (auto* a : {&flow_def.u, &flow_def.v, &flow_def.eta, &flow_def.h}) a->resize(8, 0.0f);
    TIMESERIES_INIT();
  }
  std::string sol() const { return (dir / "lake_sol.h5").string(); }

  // Steps of 600 s; the output of step n is written after it; step k+1 never finishes.
  void scripted_run(int k, Stop how) {
    for (int n = 0;; ++n) {
      if (n == k + 1) {
        if (how == Stop::kill) std::raise(SIGKILL);
        fatal_stop({"ERROR: Model is divergent"});
      }
      run_def.timesec = 600.0 * n;
      run_def.timehrs = run_def.timesec / 3600.0;
      for (int i = 1; i <= 8; ++i) {
        flow_def.eta(i) = 0.01f * static_cast<float>(n) + 0.001f * static_cast<float>(i);
        flow_def.u(i) = 0.1f * static_cast<float>(n);
      }
      PLOV_DSET_SCAL_WRITE(sol(), "Simulation/", "Water_Elevation", flow_def.eta, "m",
                           run_def.timehrs, 0);
      PLOV_DSET_VEC_WRITE(sol(), "Simulation/", "Current_Velocity", flow_def.u, flow_def.v, "m/s",
                          run_def.timehrs, 0);
      TIMESERIES_WRITE();
    }
  }

  void expect_k_plus_one_steps(int k) {
    const std::size_t steps = static_cast<std::size_t>(k) + 1;
    for (const auto& [name, ncomp] : std::vector<std::pair<std::string, std::size_t>>{
             {"Water_Elevation", 1}, {"Current_Velocity", 2}}) {
      const std::string d = "/Simulation/" + name;
      EXPECT_EQ(test::h5_numbers(sol(), d + "/NumTimes", true),
                std::vector<double>{static_cast<double>(steps)})
          << name;
      std::vector<double> times;
      for (std::size_t n = 0; n < steps; ++n) times.push_back(static_cast<double>(n) / 6.0);
      const auto stored = test::h5_numbers(sol(), d + "/Times");
      ASSERT_EQ(stored.size(), steps) << name;
      for (std::size_t n = 0; n < steps; ++n) EXPECT_NEAR(stored[n], times[n], 1e-9) << name;
      EXPECT_EQ(test::h5_numbers(sol(), d + "/Values").size(), steps * 9 * ncomp) << name;
      EXPECT_EQ(test::h5_numbers(sol(), d + "/Mins").size(), steps) << name;
      EXPECT_EQ(test::h5_numbers(sol(), d + "/Maxs").size(), steps) << name;
    }
    // The last water level written: step k, computational cell 8 (full cell 9) the highest.
    const auto maxs = test::h5_numbers(sol(), "/Simulation/Water_Elevation/Maxs");
    ASSERT_FALSE(maxs.empty());
    EXPECT_NEAR(maxs.back(), 0.01 * k + 0.008, 1e-6);
    for (const char* var : {"u", "v", "eta"}) {
      const std::string text = test::read_file(dir / (std::string("lake_") + var + ".txt"));
      std::size_t lines = 0;
      for (char c : text) lines += c == '\n';
      EXPECT_EQ(lines, steps + 1) << var;
      EXPECT_EQ(text.rfind("% time(hrs)         1         9\n", 0), 0u) << var;
    }
  }

  test::TempDir dir;
};

TEST_F(StoppedRun, FatalStopLeavesCompleteFiles) {
  const int k = 3;
  ConsoleCapture cap;
  EXPECT_THROW(scripted_run(k, Stop::fatal), FatalStop);
  expect_k_plus_one_steps(k);
}

TEST_F(StoppedRun, KilledRunLeavesCompleteFiles) {
  const int k = 4;
  EXPECT_EXIT(scripted_run(k, Stop::kill), ::testing::KilledBySignal(SIGKILL), "");
  expect_k_plus_one_steps(k);
}

}  // namespace
}  // namespace zor
