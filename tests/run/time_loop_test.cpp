#include <omp.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "base/console.h"
#include "feature_recorder.h"
#include "flow/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "sediment/sed_lib.h"
#include "support/run_fixture.h"
#include "support/sed_layer_values.h"
#include "util/feature.h"

namespace zor {
namespace {

// What the scripted flow step does in one step: how often it diverges before it converges,
// and the convergence it then reports.
struct StepScript {
  int diverge = 0;      // calls of the divergence recovery before the step is accepted
  int convstat = 1;     // 3: iteration limit reached with residuals above target
  float rmsres = 0.0f;  // pressure-correction residual of the step
};

struct Step {
  double timesec, dtime;
  double span;  // seconds the step spans by the model's record of it (stephrs)
};

// A time loop whose flow step follows a script and whose other calls do nothing. It records
// the time step and the model time at the end of every accepted step.
class ScriptedLoop : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    run_def.resptarget = 1.0e-4f;
  }

  FeatureTable table() {
    FeatureTable t;
    t.flow_imp = {"FLOW_IMP", [this] {
                    StepScript s = script.empty() ? StepScript{} : script.front();
                    if (!script.empty()) script.pop_front();
                    for (int k = 0; k < s.diverge; ++k) FLOW_RECALCULATE();
                    run_def.convstat = s.convstat;
                    run_def.rmsres(1) = s.rmsres;
                    steps.push_back({run_def.timesec, run_def.dtime, run_def.stephrs * 3600.0});
                  }};
    return t;
  }

  // Starts at `start` s with base step dt0 and runs to `end` s.
  void run(double start, double dt0, double end) {
    run_def.timestart = start;
    run_def.dtime0 = run_def.dtime = run_def.dtime1 = dt0;
    run_def.timeend = end;
    set_model_time_units(0);
    flow_time_loop(table());
  }

  std::deque<StepScript> script;
  std::vector<Step> steps;

  // Runs the script `s` from `start` with a base step of 60 s up to the last wanted time,
  // checks the steps against `want` and returns the console.
  std::string run_script(const std::deque<StepScript>& s, double start,
                         const std::vector<std::pair<double, double>>& want);
};

void expect_steps(const std::vector<Step>& got,
                  const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_DOUBLE_EQ(got[k].timesec, want[k].first) << "step " << k + 1;
    EXPECT_DOUBLE_EQ(got[k].dtime, want[k].second) << "step " << k + 1;
  }
}

std::string ScriptedLoop::run_script(const std::deque<StepScript>& s, double start,
                                     const std::vector<std::pair<double, double>>& want) {
  SetUp();
  script = s;
  steps.clear();
  ConsoleCapture con;
  run(start, 60.0, want.back().first);
  expect_steps(steps, want);
  return con.output();
}

TEST_F(ScriptedLoop, SpinUpStepsGrowToTheBaseStepWhileTheTimeStandsStill) {
  run_def.nspinup = 4;
  ConsoleCapture con;
  run(0.0, 60.0, 180.0);
  // 0.4, 0.6, 0.8, 1.0 of the base step at time 0, then full steps.
  expect_steps(steps, {{0, 24}, {0, 36}, {0, 48}, {0, 60}, {60, 60}, {120, 60}, {180, 60}});
}

TEST_F(ScriptedLoop, WithoutSpinUpTheFirstStepIsTheBaseStep) {
  ConsoleCapture con;
  run(0.0, 60.0, 120.0);
  expect_steps(steps, {{60, 60}, {120, 60}});
}

TEST_F(ScriptedLoop, HalvedStepReturnsOnlyAtAMultipleOfTheBaseStep) {
  struct Case {
    const char* what;
    double start;
    std::deque<StepScript> script;
    std::vector<std::pair<double, double>> want;
  };
  const float quiet = 0.5e-6f;  // below resptarget/100
  const float calm = 0.5e-5f;   // below resptarget/10, not below resptarget/100
  const std::vector<Case> cases = {
      {"halved at 3600 s, back at 3660 s",
       3540.0,
       {{0, 3, 0}, {0, 1, quiet}, {0, 1, quiet}, {0, 1, quiet}, {0, 1, quiet}},
       {{3600, 60}, {3630, 30}, {3660, 30}, {3720, 60}, {3780, 60}}},
      {"never back at 3630 s",
       3510.0,
       {{0, 3, 0}, {0, 1, quiet}, {0, 1, quiet}, {0, 1, quiet}, {0, 1, quiet}},
       {{3570, 60}, {3600, 30}, {3630, 30}, {3660, 30}, {3720, 60}}},
      {"a calm residual needs four steps",
       3540.0,
       {{0, 3, 0}, {0, 1, calm}, {0, 1, calm}, {0, 1, calm}, {0, 1, calm}, {0, 1, calm}},
       {{3600, 60}, {3630, 30}, {3660, 30}, {3690, 30}, {3720, 30}, {3780, 60}}},
      {"halving stops at 1/16 of the base step",
       0.0,
       {{0, 3, 1}, {0, 3, 1}, {0, 3, 1}, {0, 3, 1}, {0, 3, 1}, {0, 3, 1}},
       {{60, 60}, {90, 30}, {105, 15}, {112.5, 7.5}, {116.25, 3.75}, {120, 3.75}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = run_script(c.script, c.start, c.want);
    if (std::string(c.what).find("1/16") != std::string::npos) {
      int n = 0;
      for (auto p = out.find(" Time Step Reduced\n"); p != std::string::npos;
           p = out.find(" Time Step Reduced\n", p + 1))
        ++n;
      EXPECT_EQ(n, 4);
    }
  }
}

TEST_F(ScriptedLoop, DivergenceRecoveryHalvesFromTheStartOfTheStep) {
  // Seven recoveries in the first step: the step is 60/128 s from the start time.
  script = {{7, 1, 1}, {0, 1, 1}};
  ConsoleCapture con;
  run(100.0, 60.0, 100.0 + 60.0 / 128.0 * 2);
  expect_steps(steps, {{100.0 + 60.0 / 128, 60.0 / 128}, {100.0 + 60.0 / 64, 60.0 / 128}});
  EXPECT_EQ(run_def.ndtred, 7);
}

// A halving made by a recalculated step served that step: the step doubles back after steps
// that converge, however large their residual (1e-3 here, never quiet, so a halving after a slow
// step would stay), one halving a step, each at the first time that is a multiple of the doubled
// step. A halving after a slow step keeps its recovery after quiet steps.
// Base step 60 s from time 0; each row's script gives per step (recoveries, status, residual).
TEST_F(ScriptedLoop, StepHalvedByARecalculationReturnsAfterConvergedSteps) {
  struct Case {
    const char* what;
    std::deque<StepScript> script;
    std::vector<std::pair<double, double>> want;  // (time at the end, step) of each step
  };
  const float busy = 1e-3f;
  const std::vector<Case> cases = {
      {"one recovery: back at 60 s",
       {{1, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}},
       {{30, 30}, {60, 30}, {120, 60}, {180, 60}}},
      {"two recoveries: 15 s to 30 s, one halving back at 30 s and the other at 60 s",
       {{2, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}},
       {{15, 15}, {30, 15}, {60, 30}, {120, 60}}},
      {"two recoveries from 60 s: back to 30 s at 90 s, to 60 s at 120 s",
       {{0, 2, busy}, {2, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}},
       {{60, 60}, {75, 15}, {90, 15}, {120, 30}, {180, 60}}},
      {"a recovery in each of two steps: one halving back at 60 s, the other at 120 s",
       {{1, 2, busy}, {1, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}},
       {{30, 30}, {45, 15}, {60, 15}, {90, 30}, {120, 30}, {180, 60}}},
      {"a step that ends at its limit below the targets counts as converged",
       {{1, 1, busy}, {0, 1, busy}, {0, 1, busy}},
       {{30, 30}, {60, 30}, {120, 60}}},
      {"a slow recalculated step: halved again, and only the recovery's halving returns",
       {{1, 3, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}, {0, 2, busy}},
       {{30, 30}, {45, 15}, {60, 15}, {90, 30}, {120, 30}}},
      {"the recovery's halving stays while the steps are slow",
       {{0, 2, busy}, {1, 3, busy}, {0, 3, busy}, {0, 3, busy}, {0, 3, busy}},
       {{60, 60}, {90, 30}, {105, 15}, {112.5, 7.5}, {116.25, 3.75}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run_script(c.script, 0.0, c.want);
  }
}

TEST_F(ScriptedLoop, EighthRecoveryStopsTheRunAsDivergent) {
  script = {{8, 1, 1}};
  ConsoleCapture con;
  EXPECT_THROW(run(0.0, 60.0, 600.0), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Model is divergent"), std::string::npos);
  EXPECT_NE(out.find("Please check model setup and restart run"), std::string::npos);
  int n = 0;
  for (auto p = out.find("Time Step Reduced. Recalculating ..."); p != std::string::npos;
       p = out.find("Time Step Reduced. Recalculating ...", p + 1))
    ++n;
  EXPECT_EQ(n, 7);
  EXPECT_DOUBLE_EQ(run_def.dtime, 60.0 / 256);
}

TEST_F(ScriptedLoop, RecoveryDuringSpinUpRestartsAtTheStartTime) {
  run_def.nspinup = 2;
  script = {{1, 1, 1}};
  ConsoleCapture con;
  run(50.0, 60.0, 50.0);  // no step: the end time is the start time
  EXPECT_TRUE(steps.empty());
  script = {{1, 1, 1}};
  run(50.0, 60.0, 80.0);
  ASSERT_FALSE(steps.empty());
  EXPECT_DOUBLE_EQ(steps[0].timesec, 80.0);  // start + 60/2
  EXPECT_DOUBLE_EQ(steps[0].dtime, 30.0);
}

// What a step spans, from its start to its end: nothing while spin-up holds the time, the step
// once the time moves, and the shorter step when a recovery repeats it from its start.
TEST_F(ScriptedLoop, TheSpanOfEachStepIsFromItsStartToItsEnd) {
  run_def.nspinup = 2;
  script = {{0, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 1, 1}, {0, 1, 1}};
  ConsoleCapture con;
  run(0.0, 60.0, 120.0);
  // Spin-up steps of 40 and 60 s at 0 s, 60 s halved to 30 s, 30 s, then 60 s from 60 s.
  const double want[] = {0.0, 0.0, 30.0, 30.0, 60.0};
  ASSERT_EQ(steps.size(), std::size(want));
  for (std::size_t k = 0; k < steps.size(); ++k)
    EXPECT_NEAR(steps[k].span, want[k], 1e-9) << "step " << k + 1;
}

// The calls of the loop in their order: the initialisation, then per step the flow step,
// sediment, salinity and hot-start writing, and, once the time is past the hot-start time,
// the Tecplot result file on even steps, the Tecplot history on every twelfth step, the
// global output, series, save points and statistics; the flow arrays are released at the end.
class LoopOrder : public test::RunTest {
 protected:
  std::vector<std::string> run(double start, double dt0, int nspinup, double end) {
    test::Recorder rec;
    run_def.timestart = start;
    run_def.dtime0 = run_def.dtime = dt0;
    run_def.nspinup = nspinup;
    run_def.timeend = end;
    set_model_time_units(0);
    ConsoleCapture con;
    flow_time_loop(rec.table());
    return rec.log;
  }
};

TEST_F(LoopOrder, StepCallsFollowTheirOrderAndGates) {
  sed_def.sedtrans = sal_def.saltrans = true;
  hot_def.hotout = out_def.tecfiles = out_def.tseries = out_def.savepts = true;
  stat_def.flow.on = stat_def.sed.on = stat_def.sal.on = true;
  // Hot start from a state written at 10 h; two spin-up steps hold the time at 10 h, then
  // twelve half-hour steps run to 16 h.
  hot_def.coldstart = false;
  hot_def.hottime = 10.0;
  const auto log = run(36000.0, 1800.0, 2, 36000.0 + 12 * 1800.0);

  std::vector<std::string> want = {"FLOW_INIT"};
  for (int n = 1; n <= 14; ++n) {
    for (const char* c : {"FLOW_IMP", "SED_IMP", "SAL_IMP", "HOTSTART_WRITE"}) want.push_back(c);
    if (n <= 2) continue;  // still at 10 h: nothing written
    if (n % 2 == 0) want.push_back("TECPLOT_WRITE");
    if (n % 12 == 0) want.push_back("TECPLOT_APPEND");
    for (const char* c : {"GLOBAL_OUTPUT_WRITE", "TIMESERIES_WRITE", "SAVEPT_WRITE", "FLOW_STAT",
                          "SED_STAT", "SAL_STAT"})
      want.push_back(c);
  }
  want.push_back("HYDRO_DEALLOC");
  EXPECT_EQ(log, want);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 16.0);
}

// A hot start at 10 h whose earlier run wrote its outputs up to 11 h, half-hour steps to 12 h,
// the flow initialisation recorded as it calls its modules. With the statistics state of the
// hot-start time restored (stat_def.resumed) the statistics run at the start time and in every
// step; without it they wait for the steps past the earlier run's last output, as the other
// outputs do.
TEST_F(LoopOrder, RestoredStatisticsRunFromTheStartTime) {
  struct Case {
    bool resumed;
    std::vector<bool> stats;  // at the start time, then after each step (10.5 .. 12 h)
  };
  const Case cases[] = {{true, {true, true, true, true, true}},
                        {false, {false, false, false, true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resumed ? "resumed" : "not resumed");
    run_def.flowfile = (dir.path() / "case.zrcards").string();
    test::write_file(run_def.flowfile, "");
    stat_def.flow.on = true;
    stat_def.resumed = c.resumed;
    hot_def.coldstart = false;
    hot_def.hottime = 11.0;
    test::Recorder rec;
    FeatureTable t = rec.table();
    const FeatureTable inner = t;
    t.initialise = FeatureCall{"FLOW_INIT", [&] { flow_init(inner); }};
    run_def.timestart = 36000.0;
    run_def.dtime0 = run_def.dtime = 1800.0;
    run_def.timeend = 43200.0;
    set_model_time_units(0);
    ConsoleCapture con;
    flow_time_loop(t);

    // FLOW_STAT after the initialisation and after each step's flow.
    std::vector<bool> stats(1, false);
    for (const auto& call : rec.log) {
      if (call == "FLOW_IMP") stats.push_back(false);
      if (call == "FLOW_STAT") stats.back() = true;
    }
    EXPECT_EQ(stats, c.stats);
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "GLOBAL_OUTPUT_WRITE"), 2);
  }
}

TEST_F(LoopOrder, SwitchedOffModelsAndOutputsAreNotCalled) {
  const auto log = run(0.0, 600.0, 0, 1200.0);
  EXPECT_EQ(log, (std::vector<std::string>{"FLOW_INIT", "FLOW_IMP", "GLOBAL_OUTPUT_WRITE",
                                           "FLOW_IMP", "GLOBAL_OUTPUT_WRITE", "HYDRO_DEALLOC"}));
}

TEST_F(LoopOrder, StartAtOrPastTheEndTimeRunsNoStep) {
  // For example a hot start from a file written at the end time.
  EXPECT_EQ(run(7200.0, 600.0, 0, 7200.0),
            (std::vector<std::string>{"FLOW_INIT", "HYDRO_DEALLOC"}));
  EXPECT_EQ(run(9000.0, 600.0, 0, 7200.0),
            (std::vector<std::string>{"FLOW_INIT", "HYDRO_DEALLOC"}));
}

TEST_F(ScriptedLoop, ThirtyDayRunEndsExactlyAtItsEndTime) {
  // The time-step control alone, as the loop drives it: 30 days of 1.2 s steps.
  run_def.dtime0 = run_def.dtime = 1.2;
  run_def.timeend = 30 * 86400.0;
  set_model_time_units(0);
  ConsoleCapture con;
  int n = 0;
  while (run_def.timeend > run_def.timesec) {
    FLOW_TIME_ADVANCE();
    ++n;
    if (n % 100000 == 0) con.clear();
  }
  EXPECT_EQ(n, 2160000);
  EXPECT_EQ(run_def.timesec, 2592000.0);
  EXPECT_EQ(run_def.timehrs, 720.0);
}

TEST_F(ScriptedLoop, NonPositiveBaseStepIsRejected) {
  ConsoleCapture con;
  EXPECT_THROW(run(0.0, 0.0, 3600.0), FatalStop);
  EXPECT_NE(con.output().find("HYDRO_TIMESTEP"), std::string::npos);
}

// With the three-level scheme every step from the second on stores its water with three levels
// (ntlev 2), whatever its length; its momentum takes them only over a step as long as the one
// before, within 1e-4 s.
TEST_F(ScriptedLoop, ThreeLevelSchemeFromTheSecondStepTheMomentumOnlyWithAnUnchangedStep) {
  struct Case {
    float wtsch;
    int ntime;
    double dtime, dtime1;
    int ntlev;
    bool momentum_three;
  };
  const Case cases[] = {
      {1.0f, 2, 60.0, 60.0, 2, true},     {0.0f, 2, 60.0, 60.0, 1, false},
      {-1.0f, 5, 60.0, 60.0, 1, false},   {1.0f, 0, 60.0, 60.0, 1, false},
      {1.0f, 2, 60.0, 60.0002, 2, false}, {1.0f, 2, 60.0, 60.00005, 2, true},
      {1.0f, 7, 60.0, 120.0, 2, false},
  };
  ConsoleCapture con;
  for (const auto& c : cases) {
    run_def.wtsch = c.wtsch;
    run_def.ntime = c.ntime;
    run_def.dtime0 = run_def.dtime = c.dtime;
    run_def.dtime1 = c.dtime1;
    run_def.convstat = 1;
    run_def.ndtred = 0;
    FLOW_TIME_ADVANCE();
    EXPECT_EQ(run_def.ntlev, c.ntlev)
        << "wtsch " << c.wtsch << " ntime " << c.ntime + 1 << " dtime1 " << c.dtime1;
    EXPECT_EQ(momentum_three_levels(), c.momentum_three)
        << "wtsch " << c.wtsch << " ntime " << c.ntime + 1 << " dtime1 " << c.dtime1;
  }
}

TEST(CosRamp, RisesFromZeroToOneOverTheRampDuration) {
  const double pi = std::acos(-1.0);
  struct Case {
    float t, T, want;
  };
  const Case cases[] = {{0.0f, 2.0f, 0.0f},
                        {1.0f, 2.0f, 0.5f},
                        {2.0f, 2.0f, 1.0f},
                        {5.0f, 2.0f, 1.0f},
                        {0.5f, 2.0f, static_cast<float>(0.5 - 0.5 * std::cos(pi / 4))}};
  for (const auto& c : cases)
    EXPECT_NEAR(COS_RAMP(c.t, c.T), c.want, 1e-6f) << "t " << c.t << " T " << c.T;
}

TEST_F(ScriptedLoop, RampFollowsTheModelTime) {
  run_def.rampdur = 0.5;  // h
  ConsoleCapture con;
  run(0.0, 900.0, 900.0);
  EXPECT_NEAR(run_def.ramp, 0.5f, 1e-6f);  // 0.25 h into a 0.5 h ramp
}

// The level shift, filled with values that tell the levels apart: cell i holds 100 i + level
// (0 current, 1 previous, 2 two back).
class LevelShift : public test::RunTest {
 protected:
  void fill(int n, int nf, int nsed, int nlay) {
    grid_def.ncellstot = n;
    grid_def.nmaxfaces = nf;
    auto& f = flow_def;
    auto set = [n](Array1<float>& a, float level) {
      a.resize(n);
      for (int i = 1; i <= n; ++i) a(i) = 100.0f * i + level;
    };
    for (auto* a : {&f.u, &f.v, &f.p, &f.h}) set(*a, 0);
    for (auto* a : {&f.u1, &f.v1, &f.p1, &f.h1}) set(*a, 1);
    for (auto* a : {&f.u2, &f.v2, &f.p2, &f.h2}) set(*a, 2);
    for (auto* a : {&f.pp, &f.dppx, &f.dppy}) set(*a, 5);
    f.iwet.resize(n);
    f.iwet1.resize(n);
    for (int i = 1; i <= n; ++i) f.iwet(i) = i % 2;
    for (auto* a : {&f.flux, &f.flux1, &f.flux2}) a->resize(n, nf);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= nf; ++k) {
        f.flux(i, k) = 10.0f * i + k;
        f.flux1(i, k) = 10.0f * i + k + 0.5f;
      }
    auto& s = sed_def;
    s.nsed = nsed;
    s.nlay = nlay;
    set(grid_def.zb, 0);
    set(s.zb1, 1);
    for (auto* a : {&s.Ctk, &s.Ctk1, &s.Ctk2, &s.btk, &s.btk1, &s.btk2, &s.pbk1})
      a->resize(n, nsed);
    for (auto* a : {&s.db, &s.db1}) a->resize(n, nlay);
    s.pbk.resize(n, nsed, nlay);
    for (int i = 1; i <= n; ++i) {
      for (int ks = 1; ks <= nsed; ++ks) {
        s.Ctk(i, ks) = 100.0f * i + ks;
        s.Ctk1(i, ks) = 100.0f * i + ks + 0.1f;
        s.btk(i, ks) = 200.0f * i + ks;
        s.btk1(i, ks) = 200.0f * i + ks + 0.1f;
        for (int j = 1; j <= nlay; ++j) s.pbk(i, ks, j) = 0.1f * ks + 0.01f * j;
      }
      for (int j = 1; j <= nlay; ++j) s.db(i, j) = 0.5f * j;
    }
    // The bed state kept in double, filled from those values over a bed at the start at the
    // datum.
    s.zb0.resize(n, 0.0f);
    sed_bed_change_from_bed();
    test::sed_layers_from_test_values();
    set(sal_def.sal, 0);
    set(sal_def.sal1, 1);
    set(sal_def.sal2, 2);
  }
};

TEST_F(LevelShift, ShiftsEveryLevelTheSameWithOneAndFourThreads) {
  const int n = 37, nf = 4, nsed = 3, nlay = 2;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    SetUp();
    fill(n, nf, nsed, nlay);
    run_def.wtsch = 1.0f;
    run_def.dtime = 30.0;
    sed_def.sedtrans = true;
    sed_def.singlesize = false;
    sed_def.itlcorr = 1;
    sal_def.saltrans = true;
    omp_set_num_threads(threads);
    UPDATE();
    omp_set_num_threads(1);
    const auto& f = flow_def;
    const auto& s = sed_def;
    EXPECT_EQ(run_def.dtime1, 30.0);
    for (int i = 1; i <= n; ++i) {
      for (auto* a : {&f.u2, &f.v2, &f.p2, &f.h2}) ASSERT_EQ((*a)(i), 100.0f * i + 1) << i;
      for (auto* a : {&f.u1, &f.v1, &f.p1, &f.h1}) ASSERT_EQ((*a)(i), 100.0f * i) << i;
      for (auto* a : {&f.pp, &f.dppx, &f.dppy}) ASSERT_EQ((*a)(i), 0.0f) << i;
      ASSERT_EQ(f.iwet1(i), i % 2);
      for (int k = 1; k <= nf; ++k) {
        ASSERT_EQ(f.flux2(i, k), 10.0f * i + k + 0.5f);
        ASSERT_EQ(f.flux1(i, k), 10.0f * i + k);
      }
      ASSERT_EQ(s.zb1(i), 100.0f * i);
      for (int ks = 1; ks <= nsed; ++ks) {
        ASSERT_EQ(s.Ctk2(i, ks), 100.0f * i + ks + 0.1f);
        ASSERT_EQ(s.Ctk1(i, ks), 100.0f * i + ks);
        ASSERT_EQ(s.btk2(i, ks), 200.0f * i + ks + 0.1f);
        ASSERT_EQ(s.btk1(i, ks), 200.0f * i + ks);
        ASSERT_EQ(s.pbk1(i, ks), 0.1f * ks + 0.01f);  // top layer
        ASSERT_EQ(s.mixing_fraction_prev(i, ks), 0.1f * ks + 0.01f);
      }
      for (int j = 1; j <= nlay; ++j) {
        ASSERT_EQ(s.db1(i, j), 0.5f * j);
        ASSERT_EQ(s.layer_thickness_prev(i, j), 0.5f * j);
      }
      ASSERT_EQ(s.mixing_thickness_prev(i), 0.5f);
      ASSERT_EQ(s.bed_change_since_start_prev(i), s.bed_change_since_start(i));
      ASSERT_EQ(sal_def.sal2(i), 100.0f * i + 1);
      ASSERT_EQ(sal_def.sal1(i), 100.0f * i);
    }
  }
}

TEST_F(LevelShift, TwoLevelSchemeLeavesTheLevelTwoBackAlone) {
  fill(5, 4, 1, 1);
  run_def.wtsch = 0.0f;
  sal_def.saltrans = true;
  sed_def.sedtrans = true;
  sed_def.itlcorr = 0;
  UPDATE();
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(flow_def.u2(i), 100.0f * i + 2);
    EXPECT_EQ(flow_def.u1(i), 100.0f * i);
    EXPECT_EQ(sal_def.sal2(i), 100.0f * i + 2);
    EXPECT_EQ(sed_def.btk1(i, 1), 200.0f * i + 1.1f);  // no total-load correction: kept
    EXPECT_EQ(sed_def.db1(i, 1), 0.0f);                // one size class: layers not shifted
  }
}

}  // namespace
}  // namespace zor
