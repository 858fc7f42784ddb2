// Initial-condition cards, reading an initial-condition or hot-start file into the flow state
// (a small PLOV file made by the test), and completing the state it gives.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/hydro_def.h"
#include "output/feature.h"
#include "output/initcond_file.h"
#include "plov/plov_binding.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/list_read.h"
#include "util/run_def.h"

namespace zor {
namespace {

// ---- cards ----

class HotCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = "/runs/bay/";
    HOTSTART_DEFAULTS();
  }
  void TearDown() override { card_file_close(); }
  std::vector<std::string> run_cards(const std::string& text) {
    return test::offer_cards(HOTSTART_CARDS, dir.path() / "bay.zrcards", text);
  }
  test::TempDir dir;
};

TEST_F(HotCards, DefaultsAreAColdStart) {
  EXPECT_TRUE(hot_def.coldstart);
  EXPECT_EQ(hot_def.initfile, "Initial_Cond_File.h5");
  EXPECT_EQ(hot_def.initpath, "Datasets/");
  EXPECT_EQ(hot_def.inittime, -999.0f);
  EXPECT_EQ(hot_def.hottime, -1.0);
  EXPECT_EQ(hot_def.hotfile, "/runs/bay/Hot_Start.h5");
}

TEST_F(HotCards, InitialFileNamesAndTheWordsThatKeepAColdStart) {
  struct Case {
    const char* value;
    const char* initfile;
    bool cold;
  };
  const Case cases[] = {
      {"none", "NONE", true},
      {"None", "NONE", true},
      {"none_2.h5", "NONE", true},
      {"Default", "NONE", true},
      {"DEFAULT_RUN", "NONE", true},
      {"Defaul.h5", "/runs/bay/Defaul.h5", false},  // seven letters needed
      {"start.h5", "/runs/bay/start.h5", false},
      {"../old/hot.h5", "../old/hot.h5", false},
      {"/data/hot.h5", "/data/hot.h5", false},
      {"\"my runs/hot 1.h5\"", "my runs/hot 1.h5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    HOTSTART_DEFAULTS();
    EXPECT_TRUE(run_cards(std::string("INITIAL_CONDITION_FILE ") + c.value + "\n").empty());
    EXPECT_EQ(hot_def.initfile, c.initfile);
    EXPECT_EQ(hot_def.coldstart, c.cold);
  }
}

TEST_F(HotCards, LastInitialCardWinsAndTheTimeIsStored) {
  const auto unclaimed = run_cards(
      "INITIAL_STARTUP_FILE start.h5\n"
      "INITIAL_CONDITION_TIME 24.5 hrs\n"
      "INITIAL_CONDITION_FILE NONE\n"
      "HYDRO_TIMESTEP 10\n");
  EXPECT_EQ(unclaimed, std::vector<std::string>{"HYDRO_TIMESTEP"});
  EXPECT_TRUE(hot_def.coldstart);
  EXPECT_EQ(hot_def.initfile, "NONE");
  EXPECT_FLOAT_EQ(hot_def.inittime, 24.5f);
}

TEST_F(HotCards, SummaryNamesTheStartAndTheHotStartOutputs) {
  test::TempDir d;
  diag_set_path(d.path() / "ZOR_DIAG.txt");
  {
    ConsoleCapture con;
    HOTSTART_PRINT();
    EXPECT_EQ(con.output(), "\nCold Start\n");
  }
  hot_def.coldstart = false;
  hot_def.hotout = hot_def.hotonce = hot_def.hotrecur = true;
  hot_def.hotouttime = 12.0f;
  hot_def.hotinterval = 6.0f;
  ConsoleCapture con;
  HOTSTART_PRINT();
  const std::string expect =
      "\nHot Start\n  Writing Hot Start File\n    Hot Start Output Time:    12.00\n"
      "    Hot Start Recurring Interval:     6.00\n";
  EXPECT_EQ(con.output(), expect);
  EXPECT_EQ(test::read_file(d.path() / "ZOR_DIAG.txt"), "\nCold Start\n" + expect);
  diag_set_path({});
}

// The file of HOT_START_TIME is written at a step that reaches its time: a time at or before
// the start (0 h at a cold start, INITIAL_CONDITION_TIME at a hot start) has no such step and
// writes nothing, which the summary says at the card instead of "Writing Hot Start File".
TEST_F(HotCards, HotStartTimeAtTheStartWarnsAtTheCard) {
  struct Row {
    bool cold;
    double start;  // INITIAL_CONDITION_TIME of a hot start (h)
    double time;   // HOT_START_TIME (h)
    bool writes;
  };
  // start -1: a hot start whose time comes from the start file, read after the summary; no
  // run starts before 0 h, so a time of 0 h is judged now, and a later one when the file is read.
  for (const Row row :
       {Row{true, 0.0, 0.0, false}, Row{true, 0.0, 0.25, true}, Row{false, 0.5, 0.5, false},
        Row{false, 0.5, 0.25, false}, Row{false, 0.5, 0.75, true}, Row{false, -1.0, 0.0, false},
        Row{false, -1.0, 0.25, true}}) {
    SCOPED_TRACE(testing::Message() << row.cold << " " << row.start << " " << row.time);
    HOTSTART_DEFAULTS();
    run_cards(fmt::format("HOT_START_TIME {}\n", row.time));
    hot_def.coldstart = row.cold;
    if (!row.cold) hot_def.inittime = row.start;  // -1: no INITIAL_CONDITION_TIME
    ConsoleCapture con;
    HOTSTART_PRINT();
    const std::string out = con.output();
    EXPECT_EQ(out.find("Writing Hot Start File") != std::string::npos, row.writes) << out;
    EXPECT_EQ(hot_def.hotout, row.writes);
    const std::string warning =
        row.start < 0.0
            ? fmt::format(
                  " WARNING: Hot start output time {} hrs is not after the start of the "
                  "run (0 or later) hrs: no hot start file will be written",
                  row.time)
            : fmt::format(
                  " WARNING: Hot start output time {} hrs is not after the start of the "
                  "run at {} hrs: no hot start file will be written",
                  row.time, row.cold ? 0.0 : row.start);
    EXPECT_EQ(out.find(warning) != std::string::npos, !row.writes) << out;
    if (!row.writes) {
      EXPECT_NE(out.find("Line 1 of"), std::string::npos) << out;
    }
  }
}

TEST_F(HotCards, UnreadableTimeStopsNamingTheLine) {
  ConsoleCapture con;
  EXPECT_THROW(run_cards("INITIAL_CONDITION_TIME soon\n"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Invalid value soon for card INITIAL_CONDITION_TIME"),
            std::string::npos);
  EXPECT_NE(con.output().find("Line 1 of"), std::string::npos);
}

}  // namespace
}  // namespace zor
