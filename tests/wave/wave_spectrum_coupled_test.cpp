// The spectrum file in a coupled run, through WAVE_MODEL called as the steering does: one
// record per call, the file wound back to its first record when it is exhausted (with the
// console lines and a WARNING in the diagnostic file) while the case index counts on, and the
// hot start that skips the records of the steering intervals before the start time.
//
// The case is a 4 x 3 grid 5 m deep under calm records (no wind, no energy): every call takes
// the calm short cut, so only the reading is exercised. Record r carries the water level
// r / 10 m, which tells which record a call took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor::wave_coupled_spectrum_test {
namespace {

class WaveCoupledSpectrum : public test::WaveInputTest {
 protected:
  void SetUp() override {
    WaveInputTest::SetUp();
    steer_def = SteerDef{};
    hot_def = HotDef{};
    run_def.runmode = 3;
    run_def.wavpath = dir.path().string() + "/";
    run_def.wavsimfile = "run.sim";
    run_def.dtsteer = 3600.0f;
  }
  void TearDown() override {
    wave_close_outputs();
    wave_def.wvspecin.close();
    WaveInputTest::TearDown();
  }
  // The sim file, options, depth and a spectrum file of `records` calm records, stamped 0 or,
  // `dated`, 2013061701, 2013061702, ...
  void write_case(int records, bool dated = false) {
    put("run.sim",
        "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
        "WAVE  run_wavfld\n");
    put("run.opt",
        "1       !iprp\n0       !icur\n0       !ibre\n0       !irs\n"
        "0       !iplov\n1       !iproc\n0       !iview\n2       !iwvb\n");
    put("run.dep", "4 3 10\n5 5 5 5\n5 5 5 5\n5 5 5 5\n");
    std::string spec = "3 3\n0.1 0.2 0.3\n";
    for (int r = 1; r <= records; ++r)
      spec += (dated ? "201306170" + std::to_string(r) : std::string("0")) + " 0 0 0.2 0." +
              std::to_string(r) + "\n0 0 0\n0 0 0\n0 0 0\n";
    put("run.spc", spec);
  }
  // One steering call; returns what it printed.
  static std::string call(int nsteer) {
    steer_def.nsteer = nsteer;
    ConsoleCapture con;
    if (nsteer == 1) WAVE_MODEL_SETUP();
    WAVE_MODEL();
    // The flow model hands its depth and level to every later call.
    if (nsteer == 1) {
      wave_def.wvdep.fill(5.0f);
      wave_def.wveta.fill(0.0f);
    }
    return con.output();
  }
};

// Three records and five calls: calls 1 to 3 take the records in order; call 4 finds the file
// exhausted, winds it back and takes the first record again, with the case index counting on
// from the case counter: 4 for stamps 0, the first record's 61701 + 4 - 1 for dated records;
// call 5 takes the second record as it stands.
TEST_F(WaveCoupledSpectrum, ExhaustedFileStartsAgainWithAWarning) {
  struct Case {
    bool dated;
    std::vector<int> index;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {false, {1, 2, 3, 4, 5}, {"       1", "       2", "       3", "       4", "       5"}},
      {true,
       {61701, 61702, 61703, 61704, 61702},
       {"   2013061701", "   2013061702", "   2013061703", "   2013061704", "   2013061702"}},
  };
  const float level[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dated);
    wave_def = WaveDef{};
    write_case(3, c.dated);
    put("ZOR_DIAG.txt", "");
    for (int n = 1; n <= 5; ++n) {
      SCOPED_TRACE(n);
      const auto out = call(n);
      const auto lines = test::lines_of(out);
      EXPECT_FLOAT_EQ(wave_def.wvtide, level[n - 1]) << out;
      EXPECT_EQ(wave_def.itms, n);
      EXPECT_EQ(wave_def.wvindex, c.index[n - 1]);
      EXPECT_EQ(wave_def.wvdatehi, c.dated ? 20130 : 0);
      EXPECT_EQ(test::count_lines_with(lines, "Wave Input Index =" + c.shown[n - 1]), 1) << out;
      EXPECT_EQ(test::count_lines_with(lines, " *** Reset Input Spectrum ***"), n == 4 ? 1 : 0)
          << out;
      EXPECT_EQ(test::count_lines_with(lines, "end of file encountered"), 0) << out;
      const auto diag = test::lines_of(diag_text());
      EXPECT_EQ(test::count_lines_with(diag, "WARNING: The spectrum file "), n >= 4 ? 1 : 0);
    }
    const auto diag = diag_text();
    EXPECT_NE(diag.find("WARNING: The spectrum file " + (dir.path() / "run.spc").string()),
              std::string::npos)
        << diag;
    wave_close_outputs();
    wave_def.wvspecin.close();
  }
}

// A file without any record cannot be started again: the call reports the end of the spectra
// and returns without a case.
TEST_F(WaveCoupledSpectrum, FileWithoutRecordsEndsTheCall) {
  write_case(0);
  const auto out = call(1);
  const auto lines = test::lines_of(out);
  EXPECT_EQ(test::count_lines_with(lines, " *** Reset Input Spectrum ***"), 1) << out;
  EXPECT_EQ(test::count_lines_with(lines, "end of file encountered reading boundary spectrum"), 1)
      << out;
  EXPECT_EQ(test::count_lines_with(lines, "Wave Input Index ="), 0) << out;
}

// A hot start at model time t skips t / dtsteer records (3600 s steering: 2 at 7200 s, 0 at
// 3599 s) on the first call and shows how many; a cold start skips nothing and says nothing.
// A run that continues the steering of the hot-start file's run (the steering has read that
// run's count of records, 2, and its wave grid) skips the records that run read, so that its
// next case reads the record after them; a count of another wave grid than this 4 x 3 one is
// not used.
TEST_F(WaveCoupledSpectrum, HotStartSkipsTheEarlierIntervals) {
  struct Case {
    const char* label;
    double timesec;
    bool coldstart;
    int hotspectra, hotcols, hotrows;  // as the steering read them from the hot-start file
    int skipped;                       // -1: no line
    float level;
    bool repeats;  // the run continues the steering of the hot-start file's run
  };
  const Case cases[] = {
      {"7200 s", 7200.0, false, -1, 0, 0, 2, 0.3f, false},
      {"3599 s", 3599.0, false, -1, 0, 0, 0, 0.1f, false},
      {"cold start", 7200.0, true, -1, 0, 0, -1, 0.1f, false},
      {"continued steering", 7200.0, false, 2, 4, 3, 2, 0.3f, true},
      {"continued steering, another wave grid", 7200.0, false, 2, 3, 4, 2, 0.3f, false},
      {"continued steering, cold start", 7200.0, true, 2, 4, 3, -1, 0.1f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    wave_def = WaveDef{};
    steer_def = SteerDef{};
    write_case(3);
    put("ZOR_DIAG.txt", "");
    run_def.timesec = c.timesec;
    hot_def.coldstart = c.coldstart;
    steer_def.hotspectra = c.hotspectra;
    steer_def.hotwavecols = c.hotcols;
    steer_def.hotwaverows = c.hotrows;
    const auto out = call(1);
    EXPECT_EQ(steer_def.hotcontinue, c.repeats);
    if (c.skipped >= 0) {
      EXPECT_EQ(steer_def.nspecskip, c.skipped);
    }
    const auto lines = test::lines_of(out);
    const std::string skip_line = "Skipping " + std::to_string(c.skipped) + " spectra";
    EXPECT_EQ(test::count_lines_with(lines, "Skipping "), c.skipped < 0 ? 0 : 1) << out;
    EXPECT_EQ(test::count_lines_with(test::lines_of(diag_text()), "Skipping "),
              c.skipped < 0 ? 0 : 1);
    if (c.skipped >= 0) {
      EXPECT_EQ(test::count_lines_with(lines, skip_line), 1) << out;
      EXPECT_EQ(test::count_lines_with(test::lines_of(diag_text()), skip_line), 1);
    }
    EXPECT_FLOAT_EQ(wave_def.wvtide, c.level);
    // The next call goes on with the next record and skips nothing.
    const auto next = call(2);
    EXPECT_EQ(test::count_lines_with(test::lines_of(next), "Skipping "), 0) << next;
    wave_close_outputs();
    wave_def.wvspecin.close();
  }
}

// A file with no record for the hot start to skip stops the run naming the file, the records
// to skip and those found (a file with records is followed round, as the earlier run read it).
TEST_F(WaveCoupledSpectrum, HotStartBeyondTheFileStops) {
  write_case(0);
  run_def.timesec = 7200.0;
  hot_def.coldstart = false;
  steer_def.nsteer = 1;
  const auto out = stop_output([] { WAVE_MODEL_SETUP(); });
  EXPECT_NE(out.find("ERROR: The spectrum file " + (dir.path() / "run.spc").string()),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("after 0 of the 2 records"), std::string::npos) << out;
  EXPECT_NE(out.find("7200 s"), std::string::npos) << out;
  EXPECT_NE(diag_text().find("ERROR: The spectrum file"), std::string::npos);
}

}  // namespace
}  // namespace zor::wave_coupled_spectrum_test
