// Hot-start output: the cards and their summary, the model times at which a file is written,
// what the file holds, and that a write that fails or is killed leaves the last complete file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "discretisation/der_lib.h"
#include "grid/dset_read_lib.h"
#include "output/feature.h"
#include "output/initcond_file.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "output/stat_def.h"
#include "physics/fric_def.h"
#include "physics/q3d_def.h"
#include "plov/plov_binding.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/card_offer.h"
#include "support/h5_damage.h"
#include "support/sed_layer_values.h"
#include "support/stopped_child.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/feature.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

// ---- cards and summary ----

class HotOutputCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    HOTSTART_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    card_file_close();
    diag_set_path({});
  }
  std::vector<std::string> run_cards(const std::string& text) {
    return test::offer_cards(HOTSTART_CARDS, dir.path() / "bay.zrcards", text);
  }
  std::string summary() {
    ConsoleCapture con;
    HOTSTART_PRINT();
    return con.output();
  }
  test::TempDir dir;
};

TEST_F(HotOutputCards, ColdStartWordsAndFileNames) {
  const std::string d = dir.path().string() + "/";
  test::write_file(d + "none_2.h5", "");  // a real file that carries a cold-start word
  struct Case {
    std::string value, initfile, first_line;
  };
  const Case cases[] = {
      {"none", "NONE", "Cold Start"},
      {"None", "NONE", "Cold Start"},
      {"NONE", "NONE", "Cold Start"},
      {"default", "NONE", "Cold Start"},
      {"none_3.h5", "NONE", "Cold Start"},  // no such file
      {"none_2.h5", d + "none_2.h5", "Hot Start"},
      {"hot.h5", d + "hot.h5", "Hot Start"},
      {"runs/hot.h5", "runs/hot.h5", "Hot Start"},
      {"/data/hot.h5", "/data/hot.h5", "Hot Start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    HOTSTART_DEFAULTS();
    ConsoleCapture con;
    EXPECT_TRUE(run_cards("INITIAL_CONDITION_FILE " + c.value + "\n").empty());
    EXPECT_EQ(hot_def.initfile, c.initfile);
    EXPECT_EQ(hot_def.coldstart, c.first_line == "Cold Start");
    // Only the existing file with a cold-start word is pointed out.
    EXPECT_EQ(con.output().find("WARNING: ") != std::string::npos, c.value == "none_2.h5")
        << con.output();
    EXPECT_EQ(summary(), "\n" + c.first_line + "\n");
  }
}

TEST_F(HotOutputCards, OutputTimeIntervalAndFileGiveTheSummaryLines) {
  const auto unclaimed = run_cards(
      "HOT_START_TIME 12\nAUTO_HOT_START_INTERVAL 3\nHOT_START_INTERVAL 6\n"
      "HOT_START_OUTPUT_FILE restart.h5\n");
  EXPECT_TRUE(unclaimed.empty());
  EXPECT_TRUE(hot_def.hotout && hot_def.hotonce && hot_def.hotrecur);
  EXPECT_EQ(hot_def.hotouttime, 12.0);
  EXPECT_EQ(hot_def.hotinterval, 6.0);
  EXPECT_EQ(hot_def.hotfile, dir.path().string() + "/restart.h5");
  run_def.dtime0 = 600.0;
  EXPECT_EQ(summary(),
            "\nCold Start\n  Writing Hot Start File\n    Hot Start Output Time:    12.00\n"
            "    Hot Start Recurring Interval:     6.00\n");
  run_cards("HOT_START_OUTPUT_FILE ../keep/restart.h5\n");
  EXPECT_EQ(hot_def.hotfile, "../keep/restart.h5");
}

// ---- when a file is written ----

struct DueCase {
  const char* label;
  const char* cards;
  double dt;                  // base step (s)
  std::vector<double> hours;  // the hours at which a file is due over 8 h of steps
  bool warning;               // a set-up warning
};

class HotOutputTimes : public HotOutputCards, public ::testing::WithParamInterface<DueCase> {};

TEST_P(HotOutputTimes, WrittenOnlyAtTheStepsThatLandOnAHotStartTime) {
  const auto& c = GetParam();
  run_cards(c.cards);
  run_def.dtime0 = c.dt;
  const std::string out = summary();
  EXPECT_EQ(out.find(" WARNING: ") != std::string::npos, c.warning) << out;
  // The model clock: the start plus a whole number of 1/256 base steps.
  std::vector<double> due;
  for (int step = 1; step * c.dt <= 8 * 3600.0; ++step) {
    set_model_time_units(static_cast<std::int64_t>(step) * 256);
    if (hotstart_write_due(run_def.timehrs, (step - 1) * c.dt / 3600.0))
      due.push_back(run_def.timehrs);
  }
  EXPECT_EQ(due, c.hours);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HotOutputTimes,
    ::testing::Values(
        DueCase{"Once", "HOT_START_TIME 6.0\n", 600.0, {6.0}, false},
        DueCase{"Every2h", "HOT_START_INTERVAL 2\n", 600.0, {2.0, 4.0, 6.0, 8.0}, false},
        DueCase{"OnceAndEvery",
                "HOT_START_TIME 4\nHOT_START_INTERVAL 2\n",
                600.0,
                {2.0, 4.0, 6.0, 8.0},
                false},
        // Written at the first step past a time no step lands on: 13 steps of 600 s.
        DueCase{"BetweenSteps", "HOT_START_TIME 2.0001\n", 600.0, {13 * 600.0 / 3600.0}, true},
        DueCase{"IntervalBetweenSteps", "HOT_START_INTERVAL 2.5\n", 3600.0, {5.0}, true},
        DueCase{"ZeroInterval", "HOT_START_INTERVAL 0\n", 600.0, {}, true},
        // A tenth of an hour is no exact binary number; the clock still lands on it.
        DueCase{"TenthOfAnHour", "HOT_START_INTERVAL 2.1\n", 36.0, {2.1, 4.2, 6.3}, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- what a file holds ----

class HotWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    out_def = OutDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    test::make_grid_3x3();
    grid_def.zb.resize(8);
    auto& f = flow_def;
    for (auto* a : {&f.p, &f.u, &f.v}) a->resize(8);
    for (int i = 1; i <= 8; ++i) {
      f.p(i) = 9.81f * 0.5f * i;
      f.u(i) = 0.1f * i;
      f.v(i) = -0.2f * i;
      grid_def.zb(i) = -1.0f - 0.25f * i;
    }
    d = dir.path().string() + "/";
    hot_def = HotDef{};
    hot_def.hotfile = d + "Hot_Start.h5";
    hot_def.hotout = hot_def.hotonce = true;
    hot_def.hotouttime = 6.0;
    run_def.timehrs = 6.0;
    run_def.dtime = 600.0;  // the step that reached 6 h
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }

  // Dataset names under "Datasets" (h5dump lists them by name).
  std::vector<std::string> datasets() {
    const std::string text = test::run_command({"h5dump", "-n", hot_def.hotfile});
    std::vector<std::string> names;
    const std::string key = " group      /Datasets/";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const auto end = text.find('\n', at);
      const std::string name = text.substr(at + key.size(), end - at - key.size());
      if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
  }
  std::string d;
  test::TempDir dir;
};

TEST_F(HotWrite, AnnouncesTheWriteAndHoldsTheFlowStateAtItsTime) {
  ConsoleCapture con;
  HOTSTART_WRITE();
  EXPECT_NE(con.output().find("\n Writing Hotstart File at: 6.000000 hrs\n"), std::string::npos)
      << con.output();
  EXPECT_NE(test::read_file(d + "ZOR_DIAG.txt").find(" Writing Hotstart File at: 6.000000 hrs"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(d + "Hot_Start.h5.partial"));

  // Pressure read back on the 8 computational cells; the inactive full-grid cell holds null.
  Array1<float> p(8, 0.0f), u(8, 0.0f), v(8, 0.0f);
  int ntimes = 0, st = 0;
  double t = 0.0;
  DATASET_READ_SCAL_HOT(hot_def.hotfile, "Datasets/Water_Pressure", ntimes, p, t, st);
  ASSERT_GE(st, 0);
  EXPECT_EQ(ntimes, 1);
  EXPECT_EQ(t, 6.0);
  DATASET_READ_VEC_HOT(hot_def.hotfile, "Datasets/Current_Velocity", ntimes, u, v, t, st);
  ASSERT_GE(st, 0);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(p(i), 9.81f * 0.5f * i) << i;
    EXPECT_EQ(u(i), 0.1f * i) << i;
    EXPECT_EQ(v(i), -0.2f * i) << i;
  }

  // Not due at the next step, from 6 h to 6.1 h: nothing happens.
  run_def.timehrs = 6.1;
  run_def.dtime = 360.0;
  ConsoleCapture quiet;
  HOTSTART_WRITE();
  EXPECT_EQ(quiet.output(), "");
}

TEST_F(HotWrite, DatasetsFollowTheSedimentAndSalinitySettings) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  struct Case {
    bool sed, sal;
    int nsed, nlay;
    std::vector<std::string> names;  // by name, as h5dump lists them
  };
  const Case cases[] = {
      {false, false, 1, 1, {"Current_Velocity", "Water_Pressure"}},
      {false, true, 1, 1, {"Current_Velocity", "Salinity", "Water_Pressure"}},
      {true, false, 1, 1, {"Concentration", "Current_Velocity", "Depth", "Water_Pressure"}},
      {true,
       false,
       3,
       2,
       {"Concentration_1", "Concentration_2", "Concentration_3", "Current_Velocity", "Depth",
        "Fraction_1 (1)", "Fraction_1 (2)", "Fraction_2 (1)", "Fraction_2 (2)", "Fraction_3 (1)",
        "Fraction_3 (2)", "Thickness (1)", "Thickness (2)", "Water_Pressure"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nsed) + " classes, salinity " + std::to_string(c.sal));
    auto& s = sed_def;
    s.sedtrans = c.sed;
    s.nsed = c.nsed;
    s.nlay = c.nlay;
    s.Ctk.resize(8, c.nsed);
    s.db.resize(8, c.nlay);
    s.pbk.resize(8, c.nsed, c.nlay);
    sal_def.saltrans = c.sal;
    sal_def.sal.resize(8);
    ConsoleCapture con;
    HOTSTART_WRITE();
    EXPECT_EQ(datasets(), c.names);
    // One step each, at the write time.
    for (const auto& name : c.names) {
      const auto times = test::h5_numbers(hot_def.hotfile, "/Datasets/" + name + "/Times");
      EXPECT_EQ(times, std::vector<double>{6.0}) << name;
    }
  }
  // The depth is minus the bed elevation.
  Array1<float> depth(8, 0.0f);
  int ntimes = 0, st = 0;
  double t = 0.0;
  DATASET_READ_SCAL_HOT(hot_def.hotfile, "Datasets/Depth", ntimes, depth, t, st);
  ASSERT_GE(st, 0);
  EXPECT_EQ(depth(3), 1.75f);
}

TEST_F(HotWrite, FailedWriteStopsAndLeavesTheOldFileAsItWas) {
  test::write_file(d + "Hot_Start.h5", "the hot-start file of an earlier write\n");
  // A folder with something in it where the new file is written first.
  std::filesystem::create_directories(d + "Hot_Start.h5.partial/keep");
  ConsoleCapture con;
  EXPECT_THROW(HOTSTART_WRITE(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
  EXPECT_NE(con.output().find(d + "Hot_Start.h5.partial"), std::string::npos) << con.output();
  EXPECT_EQ(test::read_file(d + "Hot_Start.h5"), "the hot-start file of an earlier write\n");
}

// A write that fails part-way, as on a full disk: in a child process whose files may not grow
// past 4 kB (RLIMIT_FSIZE, its signal ignored), "File too large" as "No space left on device".
// The run stops naming the file and the system's reason, the unfinished file is gone and the
// earlier hot-start file is left as it was.
TEST_F(HotWrite, FullDiskLeavesNoTemporaryFileAndNamesTheReason) {
  test::write_file(d + "Hot_Start.h5", "the hot-start file of an earlier write\n");
  const std::string console = test::console_of_stopped_child(dir.path() / "console.txt", [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(3);
    HOTSTART_WRITE();
  });
  EXPECT_NE(console.find("ERROR: "), std::string::npos) << console;
  EXPECT_NE(console.find("File too large"), std::string::npos) << console;
  EXPECT_NE(console.find(d + "Hot_Start.h5.partial"), std::string::npos) << console;
  EXPECT_FALSE(std::filesystem::exists(d + "Hot_Start.h5.partial"));
  EXPECT_EQ(test::read_file(d + "Hot_Start.h5"), "the hot-start file of an earlier write\n");
}

TEST_F(HotWrite, StaleTemporaryFileIsReplacedAndTheOldFileSurvivesUntilTheNewOneIsWhole) {
  test::write_file(d + "Hot_Start.h5.partial", "left by a run that was stopped");
  test::write_file(d + "Hot_Start.h5", "old");
  ConsoleCapture con;
  HOTSTART_WRITE();
  EXPECT_FALSE(std::filesystem::exists(d + "Hot_Start.h5.partial"));
  Array1<float> p(8, 0.0f);
  int ntimes = 0, st = 0;
  double t = 0.0;
  DATASET_READ_SCAL_HOT(hot_def.hotfile, "Datasets/Water_Pressure", ntimes, p, t, st);
  EXPECT_GE(st, 0);
  EXPECT_EQ(p(8), 9.81f * 4.0f);
}

// A run killed (SIGKILL) while it writes its third hot-start file: the file holds the second.
TEST_F(HotWrite, KilledDuringTheThirdWriteLeavesTheSecond) {
  // Forked, so the child writes into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  hot_def.hotonce = false;
  hot_def.hotrecur = true;
  hot_def.hotinterval = 1.0;
  auto write_at = [&](double hours) {
    run_def.timehrs = hours;
    for (int i = 1; i <= 8; ++i) flow_def.p(i) = 9.81f * static_cast<float>(hours);
    HOTSTART_WRITE();
  };
  // Two writes, then a third killed as soon as its file outgrows 4 KiB: writing past the
  // limit raises SIGXFSZ, which is turned into a SIGKILL.
  auto killed_run = [&] {
    ConsoleCapture con;
    write_at(1.0);
    write_at(2.0);
    std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    write_at(3.0);
    std::_Exit(3);  // not killed: the write never grew the file
  };
  EXPECT_EXIT(killed_run(), ::testing::KilledBySignal(SIGKILL), "");
  Array1<float> p(8, 0.0f);
  int ntimes = 0, st = 0;
  double t = 0.0;
  DATASET_READ_SCAL_HOT(hot_def.hotfile, "Datasets/Water_Pressure", ntimes, p, t, st);
  ASSERT_GE(st, 0);
  EXPECT_EQ(t, 2.0);
  EXPECT_EQ(ntimes, 1);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(p(i), 9.81f * 2.0f) << i;
  EXPECT_TRUE(std::filesystem::exists(hot_def.hotfile + ".partial"));  // killed mid-write
  // The next write clears the remains of the killed one.
  release_input_file(hot_def.hotfile);
  ConsoleCapture con;
  write_at(4.0);
  DATASET_READ_SCAL_HOT(hot_def.hotfile, "Datasets/Water_Pressure", ntimes, p, t, st);
  EXPECT_EQ(t, 4.0);
  EXPECT_EQ(ntimes, 1);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// ---- the restart group ----

class RestartGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    out_def = OutDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    test::make_grid_3x3();
    grid_def.nmaxfaces = 4;
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.p, &f.h, &f.u1, &f.v1, &f.p1, &f.h1, &f.pp, &f.dppx, &f.dppy})
      a->resize(8);
    f.iwet1.resize(8);
    f.flux.resize(8, 4);
    f.flux1.resize(8, 4);
    d = dir.path().string() + "/";
    hot_def = HotDef{};
    hot_def.hotfile = d + "Hot_Start.h5";
    hot_def.initfile = hot_def.hotfile;
    stat_def = StatDef{};
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }

  // The state at the end of step 7 (or `steps`): 6.5 steps of 600 s (the last ones halved)
  // after 0 h.
  void write_state(std::int64_t steps = 7, int halvings = 1, int recalc_halvings = 1) {
    auto& f = flow_def;
    auto& r = run_def;
    for (int i = 1; i <= 8; ++i) {
      f.u(i) = 0.5f * i;
      f.v(i) = -0.25f * i;
      f.p(i) = 9.81f * (0.1f * i);
      f.h(i) = 1.0f + i;
      f.u1(i) = 7.0f;
      f.iwet(i) = i == 3 ? 0 : 1;
      for (int k = 1; k <= 4; ++k) f.flux(i, k) = 10.0f * i + k;
    }
    r.dtime0 = 600.0;
    r.dtime = 300.0;
    r.ntime = steps;
    r.ndtred = halvings;
    r.recalc_halvings = recalc_halvings;
    r.ndtsame = 2;
    r.convstat = 2;
    r.rmsres(1) = 1.5e-5f;
    set_model_time_units(6 * 256 + 128);  // 3900 s
    hot_def.hotonce = hot_def.hotout = true;
    hot_def.hotouttime = run_def.timehrs;
    ConsoleCapture con;
    HOTSTART_WRITE();
  }

  // What the start-up leaves before the group is restored: the datasets' state and the clock
  // of the reader, which counts from the file's time.
  void start_up_state() {
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.p, &f.h, &f.u1, &f.v1, &f.p1, &f.h1}) a->fill(0.0f);
    f.pp.fill(3.0f);
    f.iwet.fill(1);
    f.flux.fill(0.0f);
    run_def = RunDef{};
    run_def.dtime0 = 600.0;
    run_def.timestart = run_def.timesec = 3900.0;
    run_def.timehrs = 3900.0 / 3600.0;
  }
  // Statistics of the written step: flow gathering over 0-2 h every 600 s (5 samples), the
  // salinity window 0-1 h every 0.5 h written already (hours), sediment gathering over 0-1 h;
  // every accumulator of a kind a distinct value per cell; the residual fields of the step.
  static void statistics_state() {
    auto& s = stat_def;
    s.flow = {true, 5, 0.0, 7200.0, 600.0};
    s.sal = {false, 3, 0.0, 1.0, 0.5};
    s.sed = {true, 2, 0.0, 3600.0, 600.0};
    int k = 0;
    for (const auto& a : stat_accumulators()) {
      ++k;
      if (a.values == &s.waveacc.hgt_max) break;  // wave statistics off
      a.values->resize(8);
      for (int i = 1; i <= 8; ++i) (*a.values)(i) = -0.37f * k + 0.011f * i;
    }
    for (auto* r : {&flow_def.rsu, &flow_def.rsv, &flow_def.rspp, &sal_def.ressal}) {
      r->resize(8);
      for (int i = 1; i <= 8; ++i) (*r)(i) = 1.0e-3f * i + (r == &sal_def.ressal ? 0.5f : 0.0f);
    }
  }
  // The statistics as this run's set-up leaves them: the flow and salinity windows of the
  // written run, the sediment window 0-2 h every 600 s; accumulators zero, grid-quality 9.
  static void fresh_statistics() {
    auto& s = stat_def;
    s = StatDef{};
    s.flow = {true, 0, 0.0, 7200.0, 600.0};
    s.sal = {true, 0, 0.0, 3600.0, 1800.0};
    s.sed = {true, 0, 0.0, 7200.0, 600.0};
    for (const auto& a : stat_accumulators())
      if (a.values != &s.waveacc.hgt_max && a.values != &s.waveacc.brk_max &&
          a.values != &s.waveacc.ursell_max)
        a.values->resize(8, 0.0f);
    s.flowacc.gq_courant_x.fill(9.0f);
    for (auto* r : {&flow_def.rsu, &flow_def.rsv, &flow_def.rspp, &sal_def.ressal})
      *r = Array1<float>(8, 0.0f);
  }
  std::string d;
  test::TempDir dir;
};

TEST_F(RestartGroup, SameGridRestoresTheStateAsTheNextStepFindsIt) {
  write_state();
  start_up_state();
  ConsoleCapture con;
  restart_group_restore();
  EXPECT_NE(con.output().find("Restored the restart state"), std::string::npos) << con.output();
  const auto& f = flow_def;
  const auto& r = run_def;
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.u(i), 0.5f * i);
    EXPECT_EQ(f.v(i), -0.25f * i);
    EXPECT_EQ(f.p(i), 9.81f * (0.1f * i));
    // The level shift that closed the step: previous level = the written one.
    EXPECT_EQ(f.u1(i), 0.5f * i);
    EXPECT_EQ(f.h1(i), 1.0f + i);
    EXPECT_EQ(f.iwet1(i), i == 3 ? 0 : 1);
    EXPECT_EQ(f.flux1(i, 2), 10.0f * i + 2);
    EXPECT_EQ(f.pp(i), 0.0f);
  }
  EXPECT_EQ(r.ntime, 7);
  EXPECT_EQ(r.ndtred, 1);
  EXPECT_EQ(r.recalc_halvings, 1);
  EXPECT_EQ(r.ndtsame, 2);
  EXPECT_EQ(r.convstat, 2);
  EXPECT_EQ(r.dtime, 300.0);
  EXPECT_EQ(r.dtime1, 300.0);
  EXPECT_EQ(r.rmsres(1), 1.5e-5f);
  // The first run's clock: start 0 s, 6.5 base steps of 600 s.
  EXPECT_EQ(r.timestart, 0.0);
  EXPECT_EQ(r.timesec, 3900.0);
  EXPECT_EQ(r.tunits, 6 * 256 + 128);
}

// The step count comes back whole on either side of the 32-bit range: 32-bit integers up to
// 2^31 - 1 (the form of every older file), doubles past it.
TEST_F(RestartGroup, StepCountComesBackWholePastThe32BitRange) {
  const struct {
    std::int64_t steps;
    int type;  // of the dataset: 1 integer, 3 double
  } rows[] = {{7, 1}, {2147483647, 1}, {2147483648, 3}, {1099511627776, 3}};  // 2^40
  for (const auto& row : rows) {
    SCOPED_TRACE(row.steps);
    write_state(row.steps);
    hid_t f = -1, g = -1;
    ASSERT_GE(plov::pvOpenFile(hot_def.hotfile.c_str(), &f, true), 0);
    ASSERT_GE(plov::pvOpenGroup(f, "Restart/PROPERTIES", &g), 0);
    int code = 0;
    EXPECT_GE(plov::pvGetPropertyType(g, "Step_Control", &code), 0);
    EXPECT_EQ(code, row.type);
    plov::pvCloseGroup(g);
    plov::pvCloseFile(f);
    start_up_state();
    ConsoleCapture con;
    restart_group_restore();
    EXPECT_EQ(run_def.ntime, row.steps) << con.output();
    EXPECT_EQ(run_def.ndtred, 1);
  }
}

// A step control no run writes stops the run, naming the entry, the value as the file holds it,
// the dataset and the file: a negative step count, nine halvings (the recovery stops a run at
// the eighth), more halvings made by recalculated steps than are in force, and in a step control
// held as doubles (a count past 2^31) a count of 2.5 steps and steps since the last change that
// are no number.
TEST_F(RestartGroup, StepControlNoRunWritesIsRefused) {
  const struct {
    std::int64_t steps;
    int halvings;
    test::H5Damage damage;  // path empty: none
    const char* shown;
    int recalc_halvings = 1;
  } rows[] = {{-1,
               1,
               {},
               "ERROR: Invalid step count -1 in dataset Restart/PROPERTIES/Step_Control "
               "(entry 1) of Hot Start File: "},
              {7,
               9,
               {},
               "ERROR: Invalid number of halvings of the time step 9 in dataset "
               "Restart/PROPERTIES/Step_Control (entry 2) of Hot Start File: "},
              {7,
               1,
               {},
               "ERROR: Invalid number of halvings of the time step made by recalculated steps 2 "
               "in dataset Restart/PROPERTIES/Step_Control (entry 5) of Hot Start File: ",
               2},
              {2147483648,
               1,
               {"Restart/PROPERTIES/Step_Control", 1, "2.5"},
               "ERROR: Invalid step count 2.5 in dataset Restart/PROPERTIES/Step_Control "
               "(entry 1) of Hot Start File: "},
              {2147483648,
               1,
               {"Restart/PROPERTIES/Step_Control", 3, "nan"},
               "ERROR: Invalid number of steps since the last change of the time step nan in "
               "dataset Restart/PROPERTIES/Step_Control (entry 3) of Hot Start File: "}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    write_state(row.steps, row.halvings, row.recalc_halvings);
    if (!row.damage.path.empty()) {
      ASSERT_EQ(test::damage_h5(hot_def.hotfile, {row.damage}), "");
    }
    start_up_state();
    ConsoleCapture con;
    EXPECT_THROW(restart_group_restore(), FatalStop);
    EXPECT_NE(con.output().find(std::string(row.shown) + hot_def.initfile), std::string::npos)
        << con.output();
    EXPECT_EQ(run_def.ntime, 0);
  }
}

TEST_F(RestartGroup, AnotherGridOrTimeStepIsIgnoredWithAWarning) {
  write_state();
  struct Case {
    const char* label;
    int ncells;
    double dt0;
    const char* why;
  };
  const Case cases[] = {{"grid", 7, 600.0, "another grid"}, {"step", 8, 900.0, "time step"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start_up_state();
    grid_def.ncells = c.ncells;
    run_def.dtime0 = c.dt0;
    ConsoleCapture con;
    restart_group_restore();
    EXPECT_NE(con.output().find(" WARNING: The restart group of " + hot_def.initfile),
              std::string::npos)
        << con.output();
    EXPECT_NE(con.output().find(c.why), std::string::npos) << con.output();
    // Nothing changed, and the file is no source of statistics for this run.
    EXPECT_EQ(flow_def.u(2), 0.0f);
    EXPECT_EQ(flow_def.pp(2), 3.0f);
    EXPECT_EQ(run_def.timestart, 3900.0);
    EXPECT_EQ(run_def.ntime, 0);
    EXPECT_FALSE(stat_def.resumed);
    EXPECT_FALSE(restart_group_holds_statistics(hot_def.initfile));
  }
}

TEST_F(RestartGroup, StatisticsComeBackForTheWindowsThisRunGathers) {
  statistics_state();
  write_state();
  ASSERT_TRUE(restart_group_holds_statistics(hot_def.initfile));
  // What the written run held, to compare with.
  std::vector<std::vector<float>> held;
  for (const auto& a : stat_accumulators()) held.emplace_back(a.values->begin(), a.values->end());
  start_up_state();
  fresh_statistics();
  ConsoleCapture con;
  restart_group_restore();
  const auto& s = stat_def;
  EXPECT_TRUE(s.resumed);

  // The flow record gathering, with its five samples and every accumulator bit for bit.
  EXPECT_TRUE(s.flow.on);
  EXPECT_EQ(s.flow.nsample, 5);
  EXPECT_EQ(s.flow.tend, 7200.0);
  // The salinity window already written comes back written: off, its times in hours.
  EXPECT_FALSE(s.sal.on);
  EXPECT_EQ(s.sal.nsample, 3);
  EXPECT_EQ(s.sal.tend, 1.0);
  EXPECT_EQ(s.sal.tinterval, 0.5);
  const auto accs = stat_accumulators();
  for (std::size_t a = 0; a < accs.size(); ++a) {
    SCOPED_TRACE(accs[a].name);
    const std::vector<float> now(accs[a].values->begin(), accs[a].values->end());
    const bool sediment = std::string(accs[a].name).rfind("Sed_", 0) == 0 ||
                          std::string(accs[a].name) == "Conc_Norm_Res";
    if (sediment)
      EXPECT_EQ(now, std::vector<float>(8, 0.0f));
    else
      EXPECT_EQ(now, held[a]);
  }

  // The sediment window of this run is another one: kept as set up, with a warning that names
  // this run's window (0 to 2 h every 600 s).
  EXPECT_TRUE(s.sed.on);
  EXPECT_EQ(s.sed.nsample, 0);
  EXPECT_EQ(s.sed.tend, 7200.0);
  EXPECT_NE(con.output().find(" WARNING: The restart group of " + hot_def.initfile +
                              " holds no Sediment Statistics of this run's window (0.0000 to "
                              "2.0000 hrs every 0.1667 hrs)\n"
                              "   The Sediment Statistics of this run gather from the hot-start "
                              "time on."),
            std::string::npos)
      << con.output();
  EXPECT_EQ(con.output().find("Flow Statistics"), std::string::npos) << con.output();

  // The residual fields the sample of the hot-start time reads.
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(flow_def.rsu(i), 1.0e-3f * i) << i;
    EXPECT_EQ(flow_def.rspp(i), 1.0e-3f * i) << i;
    EXPECT_EQ(sal_def.ressal(i), 1.0e-3f * i + 0.5f) << i;
  }
}

// A group written before it carried the statistics: the flow state comes back, the statistics
// stay as set up and the file does not answer for them (the stored statistics are read back
// from the statistics file instead).
TEST_F(RestartGroup, GroupWithoutStatisticsRestoresTheFlowAlone) {
  // Only the fixture's arrays are allocated.
  fric_def = FricDef{};
  der_lib = DerLib{};
  q3d_def = Q3dDef{};
  wind_def = WindDef{};
  write_state();
  // The same group without the statistics: rewritten by hand from the arrays the step wrote.
  const std::string older = d + "Older.h5";
  ASSERT_EQ(initcond_write_file(older, std::vector<float>(9, 0.5f)), "");
  {
    hid_t f = -1, g = -1, p = -1;
    ASSERT_GE(plov::pvOpenFile(older.c_str(), &f, false), 0);
    ASSERT_GE(plov::pvCreateGenericGroup(f, "Restart", &g), 0);
    ASSERT_GE(plov::pvCreatePropertyGroup(g, &p), 0);
    const int counts[5] = {0, 9, 8, 8, 4};
    plov::pvWritePropertyInt(p, "Grid_Counts", 5, counts, -1);
    auto& fl = flow_def;
    for (auto [name, a] : {std::pair{"u", &fl.u},
                           {"v", &fl.v},
                           {"p", &fl.p},
                           {"h", &fl.h},
                           {"u1", &fl.u1},
                           {"v1", &fl.v1},
                           {"p1", &fl.p1},
                           {"h1", &fl.h1}})
      plov::pvWritePropertyFloat(p, name, 8, a->data(), -1);
    plov::pvWritePropertyFloat(p, "flux", 32, fl.flux.data(), -1);
    plov::pvWritePropertyInt(p, "iwet", 8, fl.iwet.data(), -1);
    const int steps[4] = {7, 1, 2, 2};
    plov::pvWritePropertyInt(p, "Step_Control", 4, steps, -1);
    const double clock[4] = {0.0, 6 * 256 + 128, 600.0, 300.0};
    plov::pvWritePropertyDouble(p, "Clock", 4, clock, -1);
    const double res[5] = {1.5e-5, 0, 0, 0, 0};
    plov::pvWritePropertyDouble(p, "Residuals", 5, res, -1);
    plov::pvCloseGroup(p);
    plov::pvCloseGroup(g);
    plov::pvCloseFile(f);
  }
  hot_def.initfile = older;
  EXPECT_FALSE(restart_group_holds_statistics(older));
  start_up_state();
  fresh_statistics();
  ConsoleCapture con;
  restart_group_restore();
  EXPECT_NE(con.output().find("Restored the restart state"), std::string::npos) << con.output();
  EXPECT_EQ(con.output().find("WARNING"), std::string::npos) << con.output();
  EXPECT_EQ(flow_def.u(4), 2.0f);
  EXPECT_EQ(run_def.timesec, 3900.0);
  EXPECT_FALSE(stat_def.resumed);
  EXPECT_EQ(stat_def.sal.nsample, 0);
  EXPECT_TRUE(stat_def.sal.on);
  EXPECT_EQ(flow_def.rsu(2), 0.0f);
}

// A graded bed of nsed classes and nlay layers over the fixture's 8 cells, with the budget
// under way; every value distinct, so that a value restored into the wrong place shows. The
// bed state kept in double holds values that no float does (the bed change since the start
// and, on a graded bed, the layers' thicknesses and fractions off their single-precision images
// by 1e-12), and the mixing layer's thickness of the step differs from the one the layers were
// last balanced with.
void graded_state(int nsed, int nlay) {
  auto& s = sed_def;
  auto& g = grid_def;
  s = SedDef{};
  s.sedtrans = true;
  s.singlesize = nsed == 1;
  s.nsed = nsed;
  s.nlay = nlay;
  for (auto* a : {&s.Ctk, &s.Ctk1, &s.Ctk2, &s.dCtkx, &s.dCtky, &s.btk, &s.btk1, &s.btk2, &s.Sb})
    a->resize(8, nsed, 0.0f);
  for (auto* a : {&s.fracsus, &s.zb1, &s.dzb, &s.d50, &s.d90}) a->resize(8, 0.0f);
  for (auto* a : {&g.zb, &g.dzbx, &g.dzby}) a->resize(8, 0.0f);
  g.zbk.resize(8, 4, 0.0f);
  s.pbk.resize(8, nsed, nlay, 0.0f);
  s.pbk1.resize(8, nsed, 0.0f);
  s.db.resize(8, nlay, 0.0f);
  s.db1.resize(8, nlay, 0.0f);
  for (int i = 1; i <= 8; ++i) {
    for (int k = 1; k <= nsed; ++k) {
      s.Ctk(i, k) = 0.01f * i + 0.1f * k;
      for (int l = 1; l <= nlay; ++l) s.pbk(i, k, l) = 0.3f + 0.01f * i - 0.001f * k + 0.1f * l;
      s.pbk1(i, k) = 0.5f;
    }
    for (int l = 1; l <= nlay; ++l) s.db(i, l) = 0.02f * l + 0.001f * i;
    s.dzb(i) = -1.0e-4f * i;
    s.d50(i) = 2.0e-4f + 1.0e-6f * i;
    s.d90(i) = 5.0e-4f + 1.0e-6f * i;
    g.zb(i) = -2.0f - 0.01f * i;
  }
  s.budgetcum = 0.125f;
  s.budgetstarted = true;
  s.budgetstore0 = 3.0e-3;
  sed_bed_change_from_bed();
  for (int i = 1; i <= 8; ++i) s.bed_change_since_start(i) = -0.01 * i + 1.0e-12;
  test::sed_layers_from_test_values();
  if (s.singlesize) return;
  for (int i = 1; i <= 8; ++i) {
    for (int l = 1; l <= nlay; ++l) {
      s.layer_thickness(i, l) += 1.0e-12;
      for (int k = 1; k <= nsed; ++k) sed_layer_fraction(i, k, l) += 1.0e-12 * k;
    }
    s.mixing_thickness(i) = 0.0625f + 0.001f * static_cast<float>(i);
  }
  sed_bed_images(BedImages::current);
}

// The graded bed of the written step comes back raw, with its previous level made by the
// level shift (the mixing layer's fractions and the thicknesses); on every bed the last bed
// change (whose sign chooses the erosion or deposition adaptation length) and the budget's
// running totals come back with it.
TEST_F(RestartGroup, BedAndBudgetComeBackWhole) {
  for (const int nsed : {3, 1}) {
    SCOPED_TRACE(nsed);
    const int nlay = nsed == 1 ? 1 : 2;
    graded_state(nsed, nlay);
    write_state();
    const SedDef written = sed_def;
    // The start-up's bed: the datasets' composition, the previous level alike, no budget yet.
    start_up_state();
    auto& s = sed_def;
    s.mixing_fraction.fill(0.25);
    s.layer_fraction.fill(0.25);
    s.mixing_fraction_prev.fill(0.25);
    for (auto* a : {&s.layer_thickness, &s.layer_thickness_prev}) a->fill(0.1);
    for (auto* a : {&s.mixing_thickness, &s.mixing_thickness_prev}) a->fill(0.1);
    sed_bed_images(BedImages::all);
    for (auto* a : {&s.dzb, &s.d50, &s.d90}) a->fill(0.0f);
    s.bed_change_since_start.fill(0.0);
    s.budgetcum = 0.0f;
    s.budgetstarted = false;
    s.budgetstore0 = 0.0;
    ConsoleCapture con;
    restart_group_restore();
    EXPECT_NE(con.output().find("Restored the restart state"), std::string::npos) << con.output();
    EXPECT_EQ(con.output().find("WARNING"), std::string::npos) << con.output();
    auto same = [](const auto& a, const auto& b) {
      return std::vector<float>(a.data(), a.data() + a.size()) ==
             std::vector<float>(b.data(), b.data() + b.size());
    };
    EXPECT_TRUE(same(s.dzb, written.dzb));
    auto same_d = [](const auto& a, const auto& b) {
      return std::vector<double>(a.data(), a.data() + a.size()) ==
             std::vector<double>(b.data(), b.data() + b.size());
    };
    EXPECT_TRUE(same_d(s.bed_change_since_start, written.bed_change_since_start));
    for (int i = 1; i <= 8; ++i)
      for (int k = 1; k <= nsed; ++k) EXPECT_EQ(s.Ctk1(i, k), written.Ctk(i, k)) << i << " " << k;
    EXPECT_EQ(s.budgetcum, 0.125f);
    EXPECT_TRUE(s.budgetstarted);
    EXPECT_EQ(s.budgetstore0, 3.0e-3);
    if (nsed == 1) continue;
    EXPECT_TRUE(same(s.pbk, written.pbk));
    EXPECT_TRUE(same(s.db, written.db));
    for (int k = 1; k <= nsed; ++k)
      EXPECT_TRUE(same_d(s.mixing_fraction.column(k), written.mixing_fraction.column(k))) << k;
    EXPECT_TRUE(same_d(s.layer_fraction, written.layer_fraction));
    EXPECT_TRUE(same_d(s.layer_thickness, written.layer_thickness));
    EXPECT_TRUE(same_d(s.mixing_thickness, written.mixing_thickness));
    EXPECT_TRUE(same_d(s.layer_thickness_prev, written.layer_thickness));
    EXPECT_TRUE(same_d(s.mixing_thickness_prev, written.mixing_thickness));
    EXPECT_TRUE(same(s.db1, written.db));
    EXPECT_TRUE(same(s.d50, written.d50));
    EXPECT_TRUE(same(s.d90, written.d90));
    for (int i = 1; i <= 8; ++i)
      for (int k = 1; k <= nsed; ++k)
        EXPECT_EQ(s.pbk1(i, k), written.pbk(i, k, 1)) << i << " " << k;
    for (int i = 1; i <= 8; ++i)
      for (int k = 1; k <= nsed; ++k)
        EXPECT_EQ(s.mixing_fraction_prev(i, k), written.mixing_fraction(i, k)) << i << " " << k;
  }
}

// A continued run whose bed has other size classes or layers than the written one: the flow
// comes back, the sediment (bed, concentrations and budget) stays as the datasets left it,
// and a warning says why. A single-size run would otherwise take class 1's concentration of a
// graded run for the total.
TEST_F(RestartGroup, SedimentOfAnotherBedStaysWithAWarning) {
  struct Case {
    const char* label;
    int nsed, nlay;
    const char* counts;
  };
  const Case cases[] = {
      {"fewer classes", 2, 2, "(3 size classes and 2 bed layers, this run 2 and 2)"},
      {"more layers", 3, 5, "(3 size classes and 2 bed layers, this run 3 and 5)"},
      {"single size", 1, 1, "(3 size classes and 2 bed layers, this run 1 and 1)"}};
  graded_state(3, 2);
  write_state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    graded_state(c.nsed, c.nlay);
    auto& s = sed_def;
    s.Ctk.fill(0.75f);
    s.budgetstarted = false;
    start_up_state();
    ConsoleCapture con;
    restart_group_restore();
    EXPECT_NE(con.output().find("Restored the restart state"), std::string::npos) << con.output();
    EXPECT_NE(con.output().find(" WARNING: The restart group of " + hot_def.initfile +
                                " holds the sediment of another bed " + c.counts +
                                "\n   The sediment starts from the datasets."),
              std::string::npos)
        << con.output();
    EXPECT_EQ(flow_def.u(4), 2.0f);
    EXPECT_EQ(s.Ctk(4, 1), 0.75f);
    EXPECT_EQ(s.Ctk1(4, 1), 0.75f);
    EXPECT_FALSE(s.budgetstarted);
    EXPECT_EQ(s.budgetcum, 0.125f);  // this run's own
  }
}

TEST_F(RestartGroup, FileWithoutTheGroupChangesNothingAndSaysNothing) {
  // An initial-condition file: its level alone.
  ASSERT_EQ(initcond_write_file(hot_def.initfile, std::vector<float>(9, 0.5f)), "");
  start_up_state();
  ConsoleCapture con;
  restart_group_restore();
  EXPECT_EQ(con.output(), "");
  EXPECT_EQ(run_def.timestart, 3900.0);
  EXPECT_EQ(flow_def.pp(1), 3.0f);
  EXPECT_FALSE(stat_def.resumed);
  EXPECT_FALSE(restart_group_holds_statistics(hot_def.initfile));
}

}  // namespace
}  // namespace zor
