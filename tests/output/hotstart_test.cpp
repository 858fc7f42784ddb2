// Initial-condition cards, reading an initial-condition or hot-start file into the flow state
// (a small PLOV file made by the test), and completing the state it gives.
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

TEST_F(HotCards, UnreadableTimeStopsNamingTheLine) {
  ConsoleCapture con;
  EXPECT_THROW(run_cards("INITIAL_CONDITION_TIME soon\n"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Could not read the value of card INITIAL_CONDITION_TIME"),
            std::string::npos);
  EXPECT_NE(con.output().find("Line 1 of"), std::string::npos);
}

// ---- reading the file ----

// A 3 x 2 Cartesian grid of 10 m cells (6 cells, 10 ghosts), its flow state allocated, and a
// directory for the files.
class HotRead : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({10, 10, 10}, {10, 10});
    auto& g = grid_def;
    g.idactive.resize_bounds(0, g.ncells, 0);
    for (int n = 1; n <= g.ncells; ++n) g.idactive(n) = n;
    run_def = RunDef{};
    hydro_def = HydroDef{};
    bnd_def = BndDef{};
    out_def = OutDef{};
    run_def.flowpath = dir.path().string() + "/";
    HOTSTART_DEFAULTS();
    hot_def.coldstart = false;
    hot_def.initfile = (dir.path() / "ic.h5").string();
    HYDRO_ALLOC();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    int st = 0;
    PV_INITIALIZE(st);
  }
  void TearDown() override { diag_set_path({}); }

  // Writes scalar (ncomp 1) or vector (ncomp 2) dataset `path` with one record per time;
  // entry n of record r is value(r, n) (the second component its negative half).
  void write_dataset(const std::string& file, const std::string& path, int ncomp,
                     const std::vector<double>& times, float (*value)(int, int)) {
    hid_t f = -1, hs = 0, d = -1;
    int st = 0;
    if (std::filesystem::exists(file))
      PV_OPEN_FILE(file, 0, f, hs);
    else
      PV_CREATE_FILE(file, 1, f, hs);
    ASSERT_GE(hs, 0);
    if (ncomp == 1)
      PV_CREATE_SCALAR_DATASET(f, path, "m", "hours", -1, d, hs);
    else
      PV_CREATE_VECTOR_DATASET(f, path, "m/s", "hours", -1, d, hs);
    ASSERT_GT(hs, 0);
    const int n = grid_def.ncells;
    for (int r = 1; r <= static_cast<int>(times.size()); ++r) {
      std::vector<float> v;
      for (int k = 1; k <= n; ++k) {
        v.push_back(value(r, k));
        if (ncomp == 2) v.push_back(-value(r, k) / 2);
      }
      if (ncomp == 1)
        PV_WRITE_SCALAR_TIMESTEP(d, times[r - 1], n, v, st);
      else
        PV_WRITE_VECTOR_TIMESTEP(d, times[r - 1], n, 2, v, st);
      ASSERT_GE(st, 0);
    }
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_FILE(f, st);
  }
  void write_ic(const std::string& name, int ncomp, const std::vector<double>& times,
                float (*value)(int, int)) {
    write_dataset(hot_def.initfile, "Datasets/" + name, ncomp, times, value);
  }
  // Runs the reader; returns the console text and checks that the diagnostic file got the
  // same messages.
  std::string read() {
    ConsoleCapture con;
    HOTSTART_READ();
    const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
    EXPECT_EQ(diag, con.output());
    return con.output();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }

  test::TempDir dir;
};

float level(int r, int n) { return 0.1f * r + 0.01f * n; }
float speed(int r, int n) { return 0.2f * r + 0.02f * n; }

TEST_F(HotRead, MissingFileStopsBeforeReading) {
  ConsoleCapture con;
  EXPECT_THROW(HOTSTART_READ(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Unable to find Hot Start File: " + hot_def.initfile),
            std::string::npos);
  EXPECT_NE(
      test::read_file(dir.path() / "ZOR_DIAG.txt").find("ERROR: Unable to find Hot Start File: "),
      std::string::npos);
  EXPECT_EQ(con.output().find("Reading Hot Start File"), std::string::npos);
}

TEST_F(HotRead, LastOfSeveralRecordsGivesTheStateAndTheStartTime) {
  write_ic("Water_Elevation", 1, {0.5, 1.0, 2.5}, level);
  write_ic("Current_Velocity", 2, {0.5, 1.0, 2.5}, speed);
  const std::string out = read();
  const auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(f.eta(i), 0.3f + 0.01f * i);
    EXPECT_FLOAT_EQ(f.p(i), 9.81f * (0.3f + 0.01f * i));
    EXPECT_FLOAT_EQ(f.u(i), 0.6f + 0.02f * i);
    EXPECT_FLOAT_EQ(f.v(i), -(0.6f + 0.02f * i) / 2);
  }
  EXPECT_EQ(count(out, "Found multiple time steps in: "), 1);
  EXPECT_EQ(count(out, "\n   Using last time step.\n"), 1);
  EXPECT_NE(out.find(" *** Reading Hot Start File ***"), std::string::npos) << out;
  EXPECT_NE(out.find("   Read water level: Datasets/Water_Elevation"), std::string::npos);
  EXPECT_NE(out.find("   Read current velocity level: Datasets/Current_Velocity"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 2.5);
  EXPECT_DOUBLE_EQ(run_def.timesec, 9000.0);
  EXPECT_DOUBLE_EQ(run_def.timestart, 9000.0);
  EXPECT_DOUBLE_EQ(hot_def.hotstarttime, 2.5);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  // No solution file of an earlier run: every output time of this run is written.
  EXPECT_EQ(hot_def.hottime, -1.0);
  EXPECT_NE(out.find("   Solution file is missing.\n   -Will create new solution file."),
            std::string::npos);
  EXPECT_NE(out.find("   Hot Start Time:        2.500 hours"), std::string::npos) << out;
  EXPECT_NE(out.find("   Last Output Time:     -1.000 hours"), std::string::npos) << out;
  EXPECT_NE(out.find("\n *** Hot Start Initialization Complete ***\n"), std::string::npos);
  // The file is read where it lies: no working copy and no shell output file are left.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp.h5"));
  EXPECT_FALSE(std::filesystem::exists("file"));
}

float level_with_dry(int, int n) { return n == 2 ? -999.0f : 0.25f; }

TEST_F(HotRead, DryCellsOfAModelOutputStartAtTheDryingDepthOnTheBed) {
  // Levels written by the model's output hold -999 in dry cells: cell 2 stands on a bed at
  // +0.4 m and must not get a water surface 999 m below the datum.
  grid_def.zb.fill(-1.0f);
  grid_def.zb(2) = 0.4f;
  write_ic("Water_Elevation", 1, {3.0}, level_with_dry);
  read();
  const auto& f = flow_def;
  const float hmin = hydro_def.hmin;
  EXPECT_FLOAT_EQ(f.eta(2), 0.4f + hmin);
  EXPECT_FLOAT_EQ(f.p(2), 9.81f * (0.4f + hmin));
  EXPECT_FLOAT_EQ(f.eta(1), 0.25f);
  EXPECT_FLOAT_EQ(f.p(1), 9.81f * 0.25f);
}

TEST_F(HotRead, PressureAloneGivesTheLevelAndItsTime) {
  write_ic("Water_Pressure", 1, {6.0}, level);
  write_ic("u", 1, {6.0}, speed);
  write_ic("v", 1, {6.0}, speed);
  const std::string out = read();
  const auto& f = flow_def;
  EXPECT_FLOAT_EQ(f.p(2), 0.12f);
  EXPECT_FLOAT_EQ(f.eta(2), 0.12f / 9.81f);
  EXPECT_FLOAT_EQ(f.u(2), 0.24f);
  EXPECT_FLOAT_EQ(f.v(2), 0.24f);
  EXPECT_NE(out.find("\n   -Water level calculated from water pressure\n"), std::string::npos);
  EXPECT_NE(out.find("   Read current velocity level: Datasets/v"), std::string::npos);
  EXPECT_EQ(count(out, "Found multiple"), 0);
  EXPECT_DOUBLE_EQ(run_def.timesec, 21600.0);
  EXPECT_DOUBLE_EQ(run_def.timestart, 21600.0);
}

TEST_F(HotRead, MissingFieldsFallBackToRestAtTheCardsTime) {
  write_ic("Depth", 1, {0.0}, level);  // a file without any flow dataset
  auto& f = flow_def;
  f.eta.fill(5.0f);
  f.p.fill(5.0f);
  f.u.fill(1.0f);
  hot_def.inittime = 24.0f;
  const std::string out = read();
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    EXPECT_EQ(f.eta(i), 0.0f);
    EXPECT_EQ(f.p(i), 0.0f);
    EXPECT_EQ(f.u(i), 0.0f);
  }
  EXPECT_NE(out.find("\n WARNING: Unable to find initial water level/pressure\n"
                     "     Use one of the following paths and names:\n"
                     "       \"Datasets\\Water_Level\"\n"
                     "       \"Datasets\\Water_Elevation\"\n"
                     "       \"Datasets\\Water_Pressure\"\n"
                     "     Setting water level to zero.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n WARNING: Unable to find current velocities\n"), std::string::npos);
  EXPECT_NE(out.find("\n    Setting current velocities to zero.\n"), std::string::npos);
  // The card's time, without the zero-time warning.
  EXPECT_DOUBLE_EQ(run_def.timesec, 24.0 * 3600.0);
  EXPECT_EQ(out.find("Time set to zero"), std::string::npos);
}

TEST_F(HotRead, ZeroTimeMovesToTheLastOutputOfAnEarlierRun) {
  write_ic("Water_Elevation", 1, {0.0}, level);
  // The earlier run's water-level output, last written at 48 h.
  out_def.solfile = (dir.path() / "bay_sol.h5").string();
  write_dataset(out_def.solfile, "Simulation/Water_Elevation", 1, {24.0, 48.0}, level);
  const std::string out = read();
  EXPECT_DOUBLE_EQ(hot_def.hottime, 48.0);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 48.0);
  EXPECT_DOUBLE_EQ(run_def.timestart, 48.0 * 3600.0);
  EXPECT_NE(out.find("\n WARNING: Time set to zero in Initial Conditions File.\n"
                     "   Use the INITIAL_CONDITION_TIME card to set the starting time or\n"
                     "   change the times in the Initial Condition File and restart.\n"
                     "   Using last output time as hot start time...\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("   Last Output Time:     48.000 hours"), std::string::npos) << out;
}

TEST_F(HotRead, ZeroTimeWithoutEarlierOutputStaysAtZero) {
  write_ic("Water_Elevation", 1, {0.0}, level);
  const std::string out = read();
  EXPECT_DOUBLE_EQ(run_def.timehrs, 0.0);
  EXPECT_NE(out.find("WARNING: Time set to zero"), std::string::npos);
  EXPECT_EQ(out.find("Using last output time"), std::string::npos);
}

TEST_F(HotRead, FileFromTheGridMakerStartsADamBreak) {
  // Three columns of 10 m: the west one at 1 m, the others at 0 m.
  LevelDescription desc;
  desc.step = true;
  desc.xstep = 10.0;
  desc.west = 1.0;
  desc.east = 0.0;
  ASSERT_EQ(initcond_write_file(hot_def.initfile, initcond_levels(3, 2, 10.0, 10.0, desc)), "");
  read();
  const auto& f = flow_def;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(f.eta(test::cart_cell(c, r)), c == 1 ? 1.0f : 0.0f);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 0.0);
}

// ---- completing the state ----

TEST_F(HotRead, FinishStopsDryCellsAndCarriesBoundaryCellsIntoTheirGhosts) {
  // Bed at -1 m everywhere; cell 1 wet at 0.5 m, cell 3 with its level below the bed.
  auto& g = grid_def;
  auto& f = flow_def;
  g.zb.fill(-1.0f);
  for (int i = 1; i <= g.ncellstot; ++i) {
    f.p(i) = 9.81f * 0.5f;
    f.u(i) = 0.3f;
    f.v(i) = 0.4f;
  }
  f.p(3) = 9.81f * -1.2f;
  // A flux boundary across the east face of cell 3 (dry) and a water-level boundary on the
  // south face of cell 1.
  auto& b = bnd_def;
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  b.fluxbnd(1).ncells = 1;
  b.fluxbnd(1).cells = Array1<int>(1, 3);
  b.fluxbnd(1).faces = Array1<int>(1, 2);
  b.nwsebnd = 1;
  b.wsebnd.resize(1);
  b.wsebnd(1).ncells = 1;
  b.wsebnd(1).cells = Array1<int>(1, 1);
  b.wsebnd(1).faces = Array1<int>(1, 3);
  BND_STRING_LISTS();
  INITCOND_FINISH();

  const float hmin = hydro_def.hmin;
  EXPECT_EQ(f.iwet(3), 0);
  EXPECT_EQ(f.u(3), 0.0f);
  EXPECT_EQ(f.v(3), 0.0f);
  EXPECT_EQ(f.u1(3), 0.0f);
  EXPECT_EQ(f.uv(3), 0.0f);
  EXPECT_EQ(f.eta(3), -999.0f);
  const int g3 = g.cell2cell(3, 2), g1 = g.cell2cell(1, 3);
  EXPECT_FLOAT_EQ(f.h(3), hmin);
  EXPECT_FLOAT_EQ(f.h(g3), hmin);
  EXPECT_EQ(f.u(g3), 0.0f);  // the dry boundary cell's velocity
  EXPECT_FLOAT_EQ(f.p(g3), 9.81f * -1.2f);

  EXPECT_EQ(f.iwet(1), 1);
  EXPECT_FLOAT_EQ(f.eta(1), 0.5f);
  EXPECT_FLOAT_EQ(f.uv(1), 0.5f);
  EXPECT_FLOAT_EQ(f.h(1), 1.5f);
  EXPECT_FLOAT_EQ(f.h(g1), 1.5f);
  EXPECT_FLOAT_EQ(f.u(g1), 0.3f);
  for (int i = 1; i <= g.ncellstot; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.u1(i), f.u(i));
    EXPECT_EQ(f.v1(i), f.v(i));
    EXPECT_EQ(f.h1(i), f.h(i));
    EXPECT_EQ(f.p1(i), f.p(i));
    EXPECT_EQ(f.iwet1(i), f.iwet(i));
  }
}

}  // namespace
}  // namespace zor
