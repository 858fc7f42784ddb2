// Runs that stop part-way leave readable outputs: a scripted flow step sets the water level
// and the current, the global output (a listed time at every step) and the observation series
// write after every step, and the run ends at step k+1 by a fatal stop or by SIGKILL. Every PLOV
// dataset then holds the k+1 steps written before (its "NumTimes", "Times", "Values", "Mins" and
// "Maxs" agree, as h5dump shows them), and every observation file its header and k+1 lines.
// The same holds when the disk is full at step k+1 (the library's write budget set to nothing).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/flow_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output_test_util.h"
#include "plov/source/plov_private.h"
#include "support/stopped_child.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

enum class Stop { fatal, kill, full_disk };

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
    run_def.inpversion = 3.8f;
    run_def.dtime0 = run_def.dtime = 600.0;
    diag_set_path(dir / "ZOR_DIAG.txt");
    OUTPUT_DEFAULTS();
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
    auto& f = flow_def;
    for (auto* a : {&f.eta, &f.h, &f.u, &f.v, &f.uv, &f.us, &f.vs}) a->resize(8, 0.0f);
    // Water level and current at every step of 600 s, for two hours.
    auto& tl = out_def.timelist(1);
    tl.count = 13;
    tl.times.resize(13);
    for (int n = 1; n <= 13; ++n) tl.times(n) = (n - 1) / 6.0;
    out_def.outgrp(1).itlist = out_def.outgrp(2).itlist = 1;
    ConsoleCapture con;
    OUTPUT_INIT();
    TIMESERIES_INIT();
  }
  void TearDown() override {
    plov::pvpSetWriteBudget(-1);
    diag_set_path({});
    clear_input_files();
  }
  std::string wse() const { return (dir / "lake_wse.h5").string(); }
  std::string vel() const { return (dir / "lake_vel.h5").string(); }

  // Steps of 600 s; the output of step n is written after it; step k+1 never finishes.
  void scripted_run(int k, Stop how) {
    for (int n = 0;; ++n) {
      if (n == k + 1) {
        if (how == Stop::kill) std::raise(SIGKILL);
        if (how == Stop::fatal) fatal_stop({"ERROR: Model is divergent"});
        plov::pvpSetWriteBudget(0);
      }
      if (n > k + 1) return;  // the full disk did not stop the run
      run_def.timesec = 600.0 * n;
      run_def.timehrs = run_def.timesec / 3600.0;
      for (int i = 1; i <= 8; ++i) {
        flow_def.eta(i) = 0.01f * static_cast<float>(n) + 0.001f * static_cast<float>(i);
        flow_def.u(i) = flow_def.uv(i) = 0.1f * static_cast<float>(n);
        flow_def.h(i) = 1.0f + flow_def.eta(i);
      }
      GLOBAL_OUTPUT_WRITE();
      TIMESERIES_WRITE();
    }
  }

  void expect_k_plus_one_steps(int k) {
    const std::size_t steps = static_cast<std::size_t>(k) + 1;
    struct Dataset {
      std::string sol, name;
      std::size_t ncomp;
    };
    for (const auto& [sol, name, ncomp] : std::vector<Dataset>{{wse(), "Water_Elevation", 1},
                                                               {vel(), "Current_Velocity", 2},
                                                               {vel(), "Current_Magnitude", 1}}) {
      const std::string d = "/Simulation/" + name;
      EXPECT_EQ(test::h5_numbers(sol, d + "/NumTimes", true),
                std::vector<double>{static_cast<double>(steps)})
          << name;
      std::vector<double> times;
      for (std::size_t n = 0; n < steps; ++n) times.push_back(static_cast<double>(n) / 6.0);
      const auto stored = test::h5_numbers(sol, d + "/Times");
      ASSERT_EQ(stored.size(), steps) << name;
      for (std::size_t n = 0; n < steps; ++n) EXPECT_NEAR(stored[n], times[n], 1e-9) << name;
      EXPECT_EQ(test::h5_numbers(sol, d + "/Values").size(), steps * 9 * ncomp) << name;
      EXPECT_EQ(test::h5_numbers(sol, d + "/Mins").size(), steps) << name;
      EXPECT_EQ(test::h5_numbers(sol, d + "/Maxs").size(), steps) << name;
    }
    // The last water level written: step k, computational cell 8 (full cell 9) the highest.
    const auto maxs = test::h5_numbers(wse(), "/Simulation/Water_Elevation/Maxs");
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
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("ERROR: Model is divergent"),
            std::string::npos);
  expect_k_plus_one_steps(k);
}

TEST_F(StoppedRun, KilledRunLeavesCompleteFiles) {
  const int k = 4;
  EXPECT_EXIT(
      {
        ConsoleCapture cap;
        scripted_run(k, Stop::kill);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  expect_k_plus_one_steps(k);
}

TEST_F(StoppedRun, FullDiskStopsWithTheReasonOnTheConsoleAndLeavesCompleteFiles) {
  const int k = 2;
  const std::string text = test::console_of_stopped_child(
      dir / "console.txt", [&] { scripted_run(k, Stop::full_disk); });
  EXPECT_NE(text.find("ERROR: COULD NOT WRITE DATASET - Simulation/Water_Elevation\n"
                      "       File: " +
                      wse() + "\n       Reason: No space left on device\n"),
            std::string::npos)
      << text;
  expect_k_plus_one_steps(k);
}

}  // namespace
}  // namespace zor
