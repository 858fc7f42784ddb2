// Shared set-up of the run-control tests: every module the run control touches back at its
// defaults, a private directory with the diagnostic file in it, and the thread count the test
// found given back when it ends (a whole-run test may set its own).
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "discretisation/deriv_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "solvers/solver_def.h"
#include "structures/feature.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wind/wind_def.h"

namespace zor::test {

// Runs the program on one card file, as "zor <card file>" typed at the console; what it
// printed goes to `console`. Returns the program's exit status.
inline int run_program(const std::string& card, std::string& console) {
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  const int status = zor_main(2, argv);
  console = con.output();
  return status;
}

// The program's start on one card file, as main makes it: the run's data at its defaults, no
// input file known yet, the card file named on the command line (RUN_MODE_SETUP).
inline void program_start(const std::string& card) {
  const char* argv[] = {"zor", card.c_str()};
  run_def = RunDef{};
  clear_input_files();
  RUN_MODE_SETUP(2, argv);
}

// Sets a run of one card file up to its first step as the program does (the card file read,
// the flow initialisation made), for tests that look at the start state or step the run
// themselves. With `banner` the banner comes first, which puts the diagnostic file beside the
// card file; without it the diagnostic file is not written.
inline void set_up_program(const std::string& card, bool banner = false) {
  program_start(card);
  if (banner) BANNER_PRINT();
  FLOW_INIT();
}

// Runs the program on one card file as main does, with `adjust` changing the run's table of
// calls first (to keep a state at the end, or to set up a run differently); what it printed
// goes to `console`, also when a test's own exception leaves the run. Returns 1 when the run
// stopped, 0 when it ended.
template <class Adjust>
int run_program_with(const std::string& card, std::string& console, Adjust adjust) {
  ConsoleCapture con;
  int status = 0;
  try {
    program_start(card);
    BANNER_PRINT();
    FeatureTable t = flow_feature_table();
    adjust(t);
    flow_time_loop(t);
    SIM_END_PRINT();
  } catch (const FatalStop&) {
    status = 1;
  } catch (...) {
    console = con.output();
    throw;
  }
  console = con.output();
  return status;
}

// Steps a run that FLOW_INIT has set up to its end, quietly; after each fully ramped step
// `check` sees the model time (h). A run too short to check more than ten steps fails.
template <class Check>
void step_to_end(Check check) {
  ConsoleCapture quiet;
  auto& r = run_def;
  int checked = 0;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    if (r.ramp >= 1.0f) {
      check(r.timehrs);
      ++checked;
    }
    UPDATE();
  }
  EXPECT_GT(checked, 10);
}

// Steps a run that FLOW_INIT has set up to its end, quietly, and returns what it printed.
inline std::string step_quietly_to_end() {
  ConsoleCapture quiet;
  auto& r = run_def;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    UPDATE();
  }
  return quiet.output();
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    SOLVER_DEFAULTS();
    hydro_def = HydroDef{};
    out_def = OutDef{};
    stat_def = StatDef{};
    hot_def = HotDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    fric_def = FricDef{};
    veg_def = VegDef{};
    q3d_def = Q3dDef{};
    wind_def = WindDef{};
    bnd_def = BndDef{};
    // The flow step reads the structures every step: a weir or gate left by an earlier test
    // would act on this test's cells.
    STRUCT_DEFAULTS();
    steer_def = SteerDef{};
    // A run of the wave model keeps its spectra and options in its module: a later test's run
    // would compare its spectrum files with those of the earlier one.
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    deriv_def = DerivDef{};
    card_file_close();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    threads_at_start = omp_get_max_threads();
  }
  void TearDown() override {
    omp_set_num_threads(threads_at_start);
    diag_set_path({});
  }

  std::string diag_text() const { return read_file(dir.path() / "ZOR_DIAG.txt"); }

  TempDir dir;
  int threads_at_start = 1;
};

// A run in the fixture's folder (`d`, ending in "/") on one thread.
class OneThreadRunTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    omp_set_num_threads(1);
  }
  std::string d;
};

}  // namespace zor::test
