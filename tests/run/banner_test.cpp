/*
 * Checks the text a run prints about itself: the opening banner, the start and end stamps with
 * times and speed, and the summary of paths and wave coupling. Most tests fill in run_def or a
 * ClockReading by hand, call the function that builds the lines and compare them as text, so
 * blanks and line order count. Two tests print the banner for real and look at the console and the
 * diagnostic file.
 */
#include "run/banner.h"

#include <string>
#include <vector>

#include "base/console.h"
#include "run/feature.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

class Summaries : public test::RunTest {};

TEST_F(Summaries, BannerHasFifteenLinesWithTheVersionLine) {
  const Lines l = banner_lines();
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " " + std::string(58, '*'));
  EXPECT_EQ(l[13], l[1]);
  EXPECT_EQ(l[14], "");
  EXPECT_EQ(l[5], "           ZOR2D, Version  4.10.27 RELEASE");
  EXPECT_EQ(l[6], "               Last updated - 06/17/2013");
  // The text lines, apart from the version and date lines checked above, share one width. Lines
  // are numbered from 1 in the message, so k + 1 is printed.
  for (int k : {2, 3, 4, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(l[k].size(), 56u) << "line " << k + 1;
  run_def.release = false;
  // A one-digit revision is padded to two digits, and BETA takes the place of RELEASE.
  run_def.revision = 5;
  EXPECT_EQ(banner_lines()[5], "           ZOR2D, Version  4.10.05 BETA");
}

TEST_F(Summaries, BannerReplacesAnOldDiagnosticFile) {
  run_def.diagfile = (dir.path() / "ZOR_DIAG.txt").string();
  // The marker from an earlier run must be gone afterwards, which shows that the file is started
  // anew and not added to.
  test::write_file(run_def.diagfile, "OLD RUN\n");
  ConsoleCapture con;
  BANNER_PRINT();
  const std::string text = diag_text();
  EXPECT_EQ(text.find("OLD RUN"), std::string::npos);
  EXPECT_NE(text.find(" 4.10.27 RELEASE"), std::string::npos);
  EXPECT_EQ(con.output(), text);  // the same lines on the console
}

TEST_F(Summaries, DiagnosticFileThatCannotBeCreatedStopsTheRun) {
  // The parent directory does not exist, so the file cannot be created. The run stops with
  // FatalStop, and the console message holds the path.
  run_def.diagfile = (dir.path() / "no_such_dir" / "ZOR_DIAG.txt").string();
  ConsoleCapture con;
  EXPECT_THROW(BANNER_PRINT(), FatalStop);
  EXPECT_NE(con.output().find("no_such_dir"), std::string::npos);
}

TEST_F(Summaries, StartStampLayout) {
  ClockReading c;
  // One-digit values throughout, so the stamp must fill each field with a leading zero.
  c.year = 2013, c.month = 6, c.day = 17, c.hour = 9, c.minute = 5, c.second = 3;
  EXPECT_EQ(sim_start_lines(c), (Lines{"", std::string(25, '*'), "  START OF SIMULATION ",
                                       "  2013-06-17 09:05:03", std::string(25, '*')}));
}

TEST_F(Summaries, WallClockCountsHoursFromTheDayNumberOrigin) {
  ClockReading c;
  // The result is 24 times the day number plus the hour: 24 * 1 + 6 = 30.
  c.year = 1899, c.month = 12, c.day = 31, c.hour = 6;  // day 1
  EXPECT_DOUBLE_EQ(wall_clock_hours(c), 30.0);
  c.year = 2000, c.month = 1, c.day = 1, c.hour = 0;  // day 36526
  EXPECT_DOUBLE_EQ(wall_clock_hours(c), 24.0 * 36526);
}

// End summaries for given elapsed clock and CPU times.
TEST_F(Summaries, EndSummaryClockAndCpuLines) {
  struct Case {
    double elapsed_s, cpu_s, timehrs;
    bool flow;
    Lines want;  // lines 5 onwards, before the closing asterisks
    // Stands last with a default, so that only the hot start row has to give it.
    double starthrs = 0.0;
  };
  // Speed is model hours run over clock hours: 1 h in 3570 s is 1 / 0.9917 = 1.01. Seconds are
  // cut, not rounded (90.5 s gives 1 min, 30 s), and the hours part appears only from one hour on.
  const std::vector<Case> cases = {
      {59 * 60 + 30,
       90.5,
       1.0,
       true,
       {"  - Clock time: 59 min, 30 s", "  - Computational Speed:    1.01",
        "  - CPU time: 1 min, 30 s"}},
      {61 * 60 + 5,
       3725.0,
       2.0,
       true,
       {"  - Clock time: 1 hrs, 1 min, 5 s", "  - Computational Speed:    1.96",
        "  - CPU time: 1 hrs, 2 min, 5 s"}},
      // Several threads: more CPU than clock time, still shown in hours.
      {1800,
       7300.0,
       10.0,
       true,
       {"  - Clock time: 30 min, 0 s", "  - Computational Speed:   20.00",
        "  - CPU time: 2 hrs, 1 min, 40 s"}},
      // A fast run: 100 h of model time in 3.6 s is 100000 model hours per hour, a number
      // wider than F7.2.
      {3.6,
       3.0,
       100.0,
       true,
       {"  - Clock time: 0 min, 3 s", "  - Computational Speed: 100000.00",
        "  - CPU time: 0 min, 3 s"}},
      // A hot start at 8 h that ends at 10 h: 2 model hours in 30 min.
      {1800,
       60.0,
       10.0,
       true,
       {"  - Clock time: 30 min, 0 s", "  - Computational Speed:    4.00",
        "  - CPU time: 1 min, 0 s"},
       8.0},
      // Wave-only run: no speed line.
      {120, 60.0, 0.0, false, {"  - Clock time: 2 min, 0 s", "  - CPU time: 1 min, 0 s"}},
      // No measurable elapsed time: no speed line rather than a division by zero.
      {0, 0.0, 5.0, true, {"  - Clock time: 0 min, 0 s", "  - CPU time: 0 min, 0 s"}},
  };
  for (const auto& c : cases) {
    ClockReading start, end;
    // The start readings are not zero, so a summary that used the end values instead of the
    // differences would fail.
    start.steady_hours = 1000.0;
    start.cpu_seconds = 2.0;
    end.year = 2013, end.month = 6, end.day = 17, end.hour = 10;
    end.steady_hours = 1000.0 + c.elapsed_s / 3600.0;
    end.cpu_seconds = 2.0 + c.cpu_s;
    const Lines l = sim_end_lines(start, end, c.starthrs, c.timehrs, c.flow);
    // The stamp shows the end reading's date and time. The start's calendar fields are left unset,
    // as the duration comes from steady_hours.
    Lines want = {"", std::string(33, '*'), "  END OF SIMULATION ", "  2013-06-17 10:00:00"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back(std::string(33, '*'));
    EXPECT_EQ(l, want) << "elapsed " << c.elapsed_s << " s";
  }
}

TEST_F(Summaries, PathAndCouplingSummary) {
  run_def.runmode = 3;
  run_def.flowpath = "/runs/bay/";
  // Given with its directory, but the summary shows only the file name, since the path has its own
  // line.
  run_def.flowfile = "/runs/bay/bay.zrcards";
  run_def.wavpath = "/runs/bay/";
  run_def.wavsimfile = "waves.sim";
  // In seconds; the summary shows hours: 5400 / 3600 = 1.500.
  run_def.dtsteer = 5400.0f;
  // The next three settings each choose a formula below: 3 adds the change in tide to the water
  // level, 0 sets the velocities to 0.0, and 1 takes the bed from the flow time.
  run_def.iwavwse = 3;
  run_def.iwavvel = 0;
  run_def.iwavzb = 1;
  run_def.debugmode = true;
  const Lines want = {
      "",
      "ZOR-Flow Path:                  /runs/bay/",
      "ZOR-Flow Card File:             bay.zrcards",
      "Input Version:                  0.00",
      "",
      "ZOR-Wave Path:                  /runs/bay/",
      "ZOR-Wave Sim File:              waves.sim",
      "",
      "Steering Mode:                  ON",
      "Steering Interval:              1.500 hrs",
      "Wave-to-Flow Coupling:",
      "  Temporal Interpolation:       LINEAR",
      "",
      "Wave-to-Flow Coupling:",
      "  Temporal Extrapolation: ",
      "    Water Level: ",
      "      wse(wave_time,wave_grid)=wse(flow_time,flow_grid) ",
      "             +tide(wave_time)-tide(flow_time)",
      "    Current Velocities:",
      "      vel(wave_time,wave_grid)=0.0",
      "    Bed Elevation: ",
      "      zb(wave_time,wave_grid)=zb(flow_time,flow_grid)",
      "",
      "Debug Mode:                     ON",
  };
  // The whole list is compared, so blank lines and the blanks at the ends of some headings are
  // part of the expected text.
  EXPECT_EQ(steering_lines(), want);
}

TEST_F(Summaries, DatasetModeListsTheWaveDatasetsAndNoWavePath) {
  run_def.runmode = 4;
  run_def.flowpath = "";
  run_def.flowfile = "bay.zrcards";
  run_def.inpversion = 3.8f;
  run_def.wavdsethgt = "waves.h5 Hs";
  const Lines l = steering_lines();
  // Four lines of flow settings, then the datasets from l[4] to l[8]. A dataset that was not set
  // keeps its line with only the label, so the count stays at nine.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[3], "Input Version:                  3.80");
  EXPECT_EQ(l[4], "Wave Height Dataset:            waves.h5 Hs");
  EXPECT_EQ(l[8], "Radiation Stress Dataset:       ");
}

}  // namespace
}  // namespace zor
