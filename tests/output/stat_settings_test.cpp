// Statistics settings: the cards, the windows as the set-up resolves them, the summary, the
// warnings on windows that are not written as asked, the removal of an earlier run's
// statistics file and the starting values of the grid-quality maxima.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/output_test_util.h"
#include "output/stat_def.h"
#include "output/stat_test_util.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

class StatSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    test::start_statistics_run(dir.path());
    sed_def = SedDef{};
    sal_def = SalDef{};
    STAT_DEFAULTS();
  }
  void TearDown() override {
    card_file_close();
    clear_input_files();
    diag_set_path({});
  }
  void run_cards(const std::string& text) {
    const auto unclaimed = test::offer_cards(STAT_CARDS, dir / "bay.zrcards", text);
    EXPECT_TRUE(unclaimed.empty()) << text;
  }
  std::string statfile() const { return (dir / "bay_stat.h5").string(); }
  std::string diag() const { return test::read_file(dir / "ZOR_DIAG.txt"); }

  test::TempDir dir;
};

TEST_F(StatSettings, DefaultsNameTheFileBesideTheCardFile) {
  EXPECT_EQ(stat_def.statfile, statfile());
  for (const auto* w :
       {&stat_def.global, &stat_def.flow, &stat_def.sed, &stat_def.sal, &stat_def.wave}) {
    EXPECT_FALSE(w->on);
    EXPECT_EQ(w->tstart, -1.0);
    EXPECT_EQ(w->tend, -1.0);
    EXPECT_EQ(w->tinterval, -1.0);
  }
}

// The blocks of the summary, as the set-up resolves the cards.
TEST_F(StatSettings, CardsGiveTheSummaryBlocks) {
  struct Case {
    const char* name;
    const char* cards;
    bool sedtrans, saltrans;
    int runmode;
    std::string summary;
  };
  const std::string flow = "Flow Statistics:                ON\n";
  const std::string sed = "Sediment Statistics:            ON\n";
  const std::string sal = "Salinity Statistics:            ON\n";
  const std::string wave = "Wave Statistics:                ON\n";
  auto rows = [](const char* start, const char* end, const char* interval) {
    return std::string("  Starting at:                ") + start + " hrs\n" +
           "  Ending at:                  " + end + " hrs\n" +
           "  Interval:                   " + interval + " hrs\n";
  };
  const std::string w0_48_1 = rows("   0.00", "  48.00", "   1.00");
  const Case cases[] = {
      {"global window lent to flow and sediment", "GLOBAL_STATISTICS 0 48 1", true, false, 2,
       "\n" + flow + w0_48_1 + "\n" + sed + w0_48_1},
      {"global window lent to salinity and waves in steering mode", "GLOBAL_STATISTICS 0 48 1",
       false, true, 3, "\n" + flow + w0_48_1 + "\n" + sal + w0_48_1 + "\n" + wave + w0_48_1},
      {"no interval: the base step of 900 s", "FLOW_STATISTICS 0 48", false, false, 2,
       "\n" + flow + rows("   0.00", "  48.00", "   0.25")},
      {"a second card changes only what it gives", "FLOW_STATISTICS 0 48 2\nFLOW_STATISTICS 6",
       false, false, 2, "\n" + flow + rows("   6.00", "  48.00", "   2.00")},
      {"aliases, commas, an interval below the base step",
       "HYDRO_STATISTICS 12,36,0.1 hrs\nSALT_STATISTICS 1, 2, 1", false, true, 2,
       "\n" + flow + rows("  12.00", "  36.00", "   0.25") + "\n" + sal +
           rows("   1.00", "   2.00", "   1.00")},
      {"a card with no end takes the global window",
       "GLOBAL_STATISTICS 2 10 2\nSEDIMENT_STATISTICS 4", true, false, 2,
       "\n" + flow + rows("   2.00", "  10.00", "   2.00") + "\n" + sed +
           rows("   2.00", "  10.00", "   2.00")},
      {"sediment statistics without sediment transport", "SED_STATISTICS 0 24 0.5", false, false, 2,
       ""},
      {"wave statistics below steering mode", "WAVE_STATISTICS 0 24 1", false, false, 2, ""},
      {"10000 hours take more columns than the field has", "FLOW_STATISTICS 0 10000 1", false,
       false, 2, "\n" + flow + rows("   0.00", " 10000.00", "   1.00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    sed_def.sedtrans = c.sedtrans;
    sal_def.saltrans = c.saltrans;
    run_def.runmode = c.runmode;
    run_cards(c.cards);
    {
      ConsoleCapture quiet;
      STAT_INIT();
    }
    ConsoleCapture con;
    STAT_PRINT();
    EXPECT_EQ(con.output(), c.summary);
    if (!c.summary.empty()) {
      EXPECT_NE(diag().find(c.summary), std::string::npos);
    }
  }
}

TEST_F(StatSettings, CardsConvertOnlyTheValuesTheyRead) {
  run_cards("FLOW_STATISTICS 1 5 0.5\nFLOW_STATISTICS 2");
  EXPECT_DOUBLE_EQ(stat_def.flow.tstart, 7200.0);
  EXPECT_DOUBLE_EQ(stat_def.flow.tend, 18000.0);
  EXPECT_DOUBLE_EQ(stat_def.flow.tinterval, 1800.0);
  // reading stops at the first item that is no number (here a comment): the end and interval
  // stay as they were
  run_cards("SED_STATISTICS 1 5 0.5\nSED_STATISTICS 3 ! x 9");
  EXPECT_TRUE(stat_def.sed.on);
  EXPECT_DOUBLE_EQ(stat_def.sed.tstart, 3.0 * 3600.0);
  EXPECT_DOUBLE_EQ(stat_def.sed.tend, 18000.0);
  EXPECT_DOUBLE_EQ(stat_def.sed.tinterval, 1800.0);
  // a card word of another reader is left alone
  EXPECT_FALSE(test::offer_card(STAT_CARDS, "FLOW_STATISTICS_X 1 2 3"));
  EXPECT_FALSE(test::offer_card(STAT_CARDS, "flow_statistics 1 2 3"));
  EXPECT_DOUBLE_EQ(stat_def.flow.tstart, 7200.0);
}

TEST_F(StatSettings, WindowsNotWrittenAsAskedAreWarnedOnce) {
  struct Case {
    const char* cards;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"FLOW_STATISTICS 0 24 1", {}},
      {"FLOW_STATISTICS 12",
       {" WARNING: Flow statistics window has no end: the statistics are gathered but never "
        "written"}},
      {"FLOW_STATISTICS 1 5 2",
       {" WARNING: Flow statistics window end 5.00 hrs is no sampling time (a multiple of the "
        "interval 2.00 hrs from time 0): the statistics are written at the first step at or "
        "after it, from the samples before"}},
      {"FLOW_STATISTICS 0 80 1",
       {" WARNING: Flow statistics window ends at 80.00 hrs, after the end of the run at 72.00 "
        "hrs: the statistics are not written"}},
      {"SED_STATISTICS 1 101 2",
       {" WARNING: Sediment statistics window end 101.00 hrs is no sampling time"
        " (a multiple of the interval 2.00 hrs from time 0): the statistics are written at the "
        "first step at or after it, from the samples before",
        " WARNING: Sediment statistics window ends at 101.00 hrs, after the end of the run at "
        "72.00 hrs: the statistics are not written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    sed_def.sedtrans = true;
    run_cards(c.cards);
    ConsoleCapture con;
    STAT_INIT();
    std::string expected;
    for (const auto& w : c.warnings) expected += w + "\n";
    EXPECT_EQ(con.output(), expected);
    EXPECT_EQ(diag(), expected);
  }
  // an end 1e-4 s off a sampling time is one
  SetUp();
  run_cards("FLOW_STATISTICS 0 1 1");
  stat_def.flow.tend += 0.5e-4;
  ConsoleCapture con;
  STAT_INIT();
  EXPECT_EQ(con.output(), "");
}

TEST_F(StatSettings, SetUpAllocatesTheAccumulatorsOfTheKindsOn) {
  sed_def.sedtrans = true;
  run_cards("FLOW_STATISTICS 0 24 1\nSED_STATISTICS 0 24 1\nSALINITY_STATISTICS 0 24 1");
  STAT_INIT();
  EXPECT_EQ(stat_def.statpath, "Bay/");
  EXPECT_EQ(stat_def.flowacc.cur_res_x.size(), 8);
  EXPECT_EQ(stat_def.flowacc.dvdy_max.size(), 8);
  EXPECT_EQ(stat_def.sedacc.conc_res.size(), 8);
  EXPECT_FALSE(stat_def.sal.on);
  EXPECT_EQ(stat_def.salacc.sal_avg.size(), 0);
  EXPECT_EQ(stat_def.waveacc.hgt_max.size(), 0);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(stat_def.flowacc.cur_max_x(i), 0.0f);
    EXPECT_EQ(stat_def.sedacc.qnet_x(i), 0.0f);
  }
}

// Courant = (dx/dt) / (|u| + c), Froude = |u| (dx/dt) / c, c = sqrt(9.81 h): with h = 9.81 m,
// c = 9.81 m/s; dx = 100 m, dt = 10 s; u = 0.19 m/s: Courant_X = 10 / 10 = 1,
// Froude_X = 0.19 * 10 / 9.81; v = 0: Courant_Y = 20 / 9.81 (dy = 200 m), Froude_Y = 0.
TEST_F(StatSettings, GridQualityMaximaStartFromTheStartState) {
  run_def.dtime = 10.0;
  for (int i = 1; i <= 8; ++i) {
    flow_def.h(i) = 9.81f;
    flow_def.u(i) = -0.19f;
    flow_def.v(i) = 0.0f;
    grid_def.dx(i) = 100.0f;
    grid_def.dy(i) = 200.0f;
  }
  run_cards("FLOW_STATISTICS 0 24 1");
  STAT_INIT();
  const auto& a = stat_def.flowacc;
  for (int i = 1; i <= 8; ++i) {
    EXPECT_NEAR(a.gq_courant_x(i), 1.0, 1e-5);
    EXPECT_NEAR(a.gq_courant_y(i), 20.0 / 9.81, 1e-5);
    EXPECT_NEAR(a.gq_froude_x(i), 0.19 * 10.0 / 9.81, 1e-6);
    EXPECT_EQ(a.gq_froude_y(i), 0.0f);
  }
  // not on a mesh
  SetUp();
  grid_def.ncellspoly = 8;
  run_cards("FLOW_STATISTICS 0 24 1");
  STAT_INIT();
  EXPECT_EQ(stat_def.flowacc.gq_courant_x(1), 0.0f);
}

// An earlier run's statistics file goes at a cold start, with or without statistics; a file
// of that name that is no PLOV file, or an input of the run, stops the run and stays; a hot
// start keeps it.
TEST_F(StatSettings, ColdStartRemovesAnOldStatisticsFile) {
  Array1<float> a(8, 1.0f);
  PLOV_DSET_SCAL_WRITE(statfile(), "Bay/", "Hydroperiod", a, "none", 0.0, 1);
  hot_def.coldstart = false;
  STAT_INIT();
  EXPECT_TRUE(std::filesystem::exists(statfile()));
  SetUp();
  STAT_INIT();
  EXPECT_FALSE(std::filesystem::exists(statfile()));
  // a start at 0 h from an initial-condition file makes its outputs anew, and says so
  SetUp();
  PLOV_DSET_SCAL_WRITE(statfile(), "Bay/", "Hydroperiod", a, "none", 0.0, 1);
  hot_def.coldstart = false;
  hot_def.freshstart = true;
  {
    ConsoleCapture con;
    STAT_INIT();
    EXPECT_NE(
        con.output().find("these output files of an earlier run are replaced:\n     " + statfile()),
        std::string::npos)
        << con.output();
  }
  EXPECT_FALSE(std::filesystem::exists(statfile()));

  struct Case {
    const char* what;
    bool plov;
    const char* says;
  };
  for (const Case c : {Case{"text file", false, "It is not a PLOV file."},
                       Case{"input file", true, "It is an input file of this run."}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::filesystem::remove(statfile());
    if (c.plov) {
      PLOV_DSET_SCAL_WRITE(statfile(), "Grid/", "Depth", a, "m", 0.0, 1);
      register_input_file(statfile());
    } else {
      test::write_file(statfile(), "field notes\n");
    }
    const std::string before = test::read_file(statfile());
    ConsoleCapture con;
    EXPECT_THROW(STAT_INIT(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Could not access output file " + statfile()),
              std::string::npos);
    EXPECT_NE(con.output().find(c.says), std::string::npos);
    EXPECT_EQ(test::read_file(statfile()), before);
  }
}

// A hot start whose file carries no statistics state: a window that ended by the hot-start
// time, or by the earlier run's last output time when that lies later, was written by the
// earlier run and is closed; a window ending later stays open.
TEST_F(StatSettings, HotStartClosesTheWindowsTheEarlierRunWrote) {
  struct Case {
    double tend, start, hottime;  // hours
    bool closed;
  };
  const Case cases[] = {
      {2.0, 3.0, 3.0, true},    // ended before the hot start
      {3.0, 3.0, 3.0, true},    // ended at it: the earlier run's last step wrote it
      {4.0, 3.0, 3.0, false},   // still to come
      {4.0, 3.0, 5.0, true},    // the earlier run's outputs went on to 5 h
      {-1.0, 3.0, 3.0, false},  // no end: never written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tend);
    STAT_DEFAULTS();
    stat_def.flow = {true, 4, 0.0, c.tend * 3600.0, 3600.0};
    stat_def.sal = {true, 4, 0.0, 10.0 * 3600.0, 3600.0};
    run_def.timesec = c.start * 3600.0;
    hot_def.hottime = c.hottime;
    ConsoleCapture con;
    stat_close_past_windows();
    EXPECT_EQ(stat_def.flow.on, !c.closed);
    EXPECT_TRUE(stat_def.sal.on);
    EXPECT_EQ(con.output().find("Flow Statistics window ended at") != std::string::npos, c.closed)
        << con.output();
  }
}

}  // namespace
}  // namespace zor
