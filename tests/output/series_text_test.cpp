// Text outputs checked against lines written out by hand: the time-series files (header,
// records, wide values) and the observation-cell series (cell list on the cards, header and data
// lines, output times, start-up checks).
#include <gtest/gtest.h>

#include <sstream>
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
#include "physics/q3d_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::lines_of;

// ---- time-series files ----

class SeriesFile : public ::testing::Test {
 protected:
  void SetUp() override { clear_input_files(); }
  std::string file() const { return (dir / "Nest_bnd_wse1.tsd").string(); }
  test::TempDir dir;
};

TEST_F(SeriesFile, HeaderReplacesTheFileWithTwoLines) {
  test::write_file(file(), "old content\nthat goes\n");
  // 17 June 2013 06:30:15 as a day number counted from 30 December 1899: 41442 days.
  const double refday = 41442.0 + (6.0 * 3600 + 30 * 60 + 15) / 86400.0;
  TIMESERIES_HEADER_WRITE(file(), "Boundary WSE", "WaterLevel", 5, 1, refday);
  const auto lines = lines_of(test::read_file(file()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "TIME_SERIES");
  EXPECT_EQ(lines[1], "\"Boundary WSE\"  \"WaterLevel\"       5       1  \"06/17/2013 06:30:15\"");
  EXPECT_EQ(lines[1].size(), 67u);
}

TEST_F(SeriesFile, RecordsKeepTheirFieldsApart) {
  struct Case {
    const char* what;
    double time;
    std::vector<float> values;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"plain", 1.5, {-999.0f, 2.25f, 0.0f}, "    1.5000   -999.0000     2.2500     0.0000"},
      {"no values", 1.5, {}, "    1.5000"},
      {"fills the field", 0.0, {65536.5f, 123456.75f}, "    0.0000  65536.5000 1.2346E+05"},
      {"negative fills the field", 2.0, {-12345.5f, -9999.5f}, "    2.0000  -1.235E+04 -9999.5000"},
      {"time too wide", 123456.0, {1.0f}, " 1.235E+05      1.0000"},
  };
  for (const auto& c : cases) {
    TIMESERIES_HEADER_WRITE(file(), "Boundary WSE", "WaterLevel", 1, 1, 0.0);
    Array1<float> v(1, static_cast<int>(c.values.size()), 0.0f);
    for (std::size_t k = 0; k < c.values.size(); ++k) v(static_cast<int>(k) + 1) = c.values[k];
    TIMESERIES_APPEND_OPEN(file(), static_cast<int>(c.values.size()), c.time, v);
    const auto lines = lines_of(test::read_file(file()));
    ASSERT_EQ(lines.size(), 3u) << c.what;
    EXPECT_EQ(lines[2], c.line) << c.what;
  }
}

TEST_F(SeriesFile, LongRecordsContinueAfterTenThousandValues) {
  TIMESERIES_HEADER_WRITE(file(), "Boundary WSE", "WaterLevel", 10001, 1, 0.0);
  Array1<float> v(10001, 1.0f);
  v(10001) = 7.0f;
  TIMESERIES_APPEND_OPEN(file(), 10001, 0.5, v);
  const auto lines = lines_of(test::read_file(file()));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].size(), 11u + 10000u * 11u);
  EXPECT_EQ(lines[2].substr(0, 22), "    0.5000      1.0000");
  EXPECT_EQ(lines[3], "     7.0000");
}

TEST_F(SeriesFile, AppendingToAMissingFileStops) {
  ConsoleCapture cap;
  Array1<float> v(1, 0.0f);
  EXPECT_THROW(TIMESERIES_APPEND_OPEN(file(), 1, 0.0, v), FatalStop);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"ERROR: Could not find output file: ", file(),
                                                   "Press any key to continue."}));
  EXPECT_FALSE(std::filesystem::exists(file()));
}

// ---- observation cells: the list on the cards ----

class ObsCards : public ::testing::Test {
 protected:
  void SetUp() override { out_def = OutDef{}; }
  void TearDown() override { card_file_close(); }
  // Reads the card text up to the BEGIN card, the list, and returns the card after it.
  std::string read_list(const std::string& text, int g = 1) {
    card_file_set_text(dir / "bay.zrcards", text);
    std::string line;
    card_next_line(line);
    OBS_CELLS_READ(g);
    if (!card_next_line(line)) return "<end>";
    return line;
  }
  std::vector<int> cells(int g = 1) {
    std::vector<int> v;
    for (int c = 1; c <= out_def.obsgrp(g).ncells; ++c) v.push_back(out_def.obsgrp(g).cells(c));
    return v;
  }
  test::TempDir dir;
};

TEST_F(ObsCards, ListReadsToItsEndCard) {
  const std::string next = read_list(
      "ELEV_OBS_CELLS_BEGIN\n12\n\n57 ! a comment, 3 words\n  130\nELEV_OBS_CELLS_END\nNEXT_CARD "
      "1\n");
  EXPECT_EQ(cells(), (std::vector<int>{12, 57, 130}));
  EXPECT_TRUE(out_def.tseries);
  EXPECT_EQ(next, "NEXT_CARD 1");
}

TEST_F(ObsCards, LongListsHaveNoCap) {
  std::string text = "FLOW_OBS_CELLS_BEGIN\n";
  for (int c = 1; c <= 1200; ++c) text += std::to_string(c) + "\n";
  text += "FLOW_OBS_CELLS_END\n";
  EXPECT_EQ(read_list(text, 2), "<end>");
  EXPECT_EQ(out_def.obsgrp(2).ncells, 1200);
  EXPECT_EQ(out_def.obsgrp(2).cells(1200), 1200);
}

// A line that is no cell number (the next card of a list whose END card is missing, a 0) stops
// the run naming it: taking it as the list's end would leave the cells after it unobserved.
TEST_F(ObsCards, ACardOrZeroInTheListStopsNamingTheLine) {
  for (const std::string stop : {"HYDRO_TIMESTEP 600", "0"}) {
    SCOPED_TRACE(stop);
    ConsoleCapture cap("\n");
    EXPECT_THROW(read_list("ELEV_OBS_CELLS_BEGIN\n4\n7\n" + stop + "\n"), FatalStop);
    const std::string out = cap.output();
    EXPECT_EQ(out.rfind("ERROR: Invalid cell number " + stop.substr(0, stop.find(' ')), 0), 0u)
        << out;
    EXPECT_NE(out.find("  Line 4 of " + (dir / "bay.zrcards").string() + ": " + stop + "\n"),
              std::string::npos)
        << out;
  }
}

TEST_F(ObsCards, EndOfFileInsideTheListStops) {
  ConsoleCapture cap;
  card_file_set_text(dir / "bay.zrcards", "ZOR_VERSION 3.8\nBED_OBS_CELLS_BEGIN\n4\n7\n");
  std::string line;
  card_next_line(line);
  card_next_line(line);
  EXPECT_THROW(OBS_CELLS_READ(4), FatalStop);
  const std::string out = cap.output();
  EXPECT_EQ(out.rfind("ERROR: ", 0), 0u) << out;
  EXPECT_NE(out.find("line 2 of " + (dir / "bay.zrcards").string()), std::string::npos) << out;
  EXPECT_NE(out.find("BED_OBS_CELLS_END"), std::string::npos) << out;
}

// ---- observation cells: files and output times ----

class ObsSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_grid_3x3();
    out_def = OutDef{};
    hot_def = HotDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    q3d_def = Q3dDef{};
    run_def = RunDef{};
    clear_input_files();
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    run_def.dtime0 = 300.0;
    auto& fd = flow_def;
    for (auto* a : {&fd.u, &fd.v, &fd.eta, &fd.h, &fd.p}) a->resize(8, 0.0f);
    grid_def.zb.resize(8, 0.0f);
  }
  void group(int g, std::vector<std::string> vars, std::vector<int> ids, float increment) {
    auto& grp = out_def.obsgrp(g);
    grp.on = true;
    grp.label = "Group" + std::to_string(g);
    grp.nvar = static_cast<int>(vars.size());
    grp.varnames.resize(grp.nvar);
    for (int j = 1; j <= grp.nvar; ++j) grp.varnames(j) = vars[static_cast<std::size_t>(j - 1)];
    grp.ncells = static_cast<int>(ids.size());
    grp.cells.resize(grp.ncells);
    for (int c = 1; c <= grp.ncells; ++c) grp.cells(c) = ids[static_cast<std::size_t>(c - 1)];
    grp.increment = increment;
    out_def.tseries = true;
  }
  std::vector<std::string> file_lines(const std::string& var) const {
    return lines_of(test::read_file(dir / ("bay_" + var + ".txt")));
  }
  // Steps of dt seconds from 0 to the end time, writing after each.
  void run_steps(double dt, double end) {
    for (int k = 0; k * dt <= end + 1e-9; ++k) {
      run_def.timesec = k * dt;
      run_def.timehrs = run_def.timesec / 3600.0;
      TIMESERIES_WRITE();
    }
  }
  std::vector<std::string> times_of(const std::string& var) const {
    std::vector<std::string> t;
    for (const auto& l : file_lines(var)) {
      if (l.rfind("% ", 0) != 0) t.push_back(l.substr(0, 11));
    }
    return t;
  }
  test::TempDir dir;
};

TEST_F(ObsSeries, HeaderAndLinesByHand) {
  group(1, {"u", "v", "eta", "velpro"}, {1, 9, 6}, 900.0f);
  TIMESERIES_INIT();
  // Full cells 1, 9, 6 are computational cells 1, 8, 5.
  flow_def.u(1) = 0.12345f;
  flow_def.u(8) = -0.025f;
  flow_def.eta(5) = 1.5f;
  run_def.timesec = 1800.0;
  run_def.timehrs = 0.5;
  TIMESERIES_WRITE();
  const std::string header = "% time(hrs)         1         9         6";
  EXPECT_EQ(file_lines("u"),
            (std::vector<std::string>{header, "     0.5000  1.2345E-01 -2.5000E-02  0.0000E+00"}));
  EXPECT_EQ(file_lines("eta"),
            (std::vector<std::string>{header, "     0.5000  0.0000E+00  0.0000E+00  1.5000E+00"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "bay_velpro.txt"));
  EXPECT_EQ(out_def.obsgrp(1).files(3), (dir / "bay_eta.txt").string());
}

TEST_F(ObsSeries, OutputTimesFollowTheIncrement) {
  struct Case {
    double dt;
    double end;
    std::vector<std::string> times;
  };
  const std::vector<Case> cases = {
      {300.0, 1800.0, {"     0.0000", "     0.2500", "     0.5000"}},
      // Only every ninth step of 400 s meets a multiple of 900 s: whole hours.
      {400.0, 7200.0, {"     0.0000", "     1.0000", "     2.0000"}},
      // An increment below the time step becomes the time step: every step writes.
      {600.0, 1200.0, {"     0.0000", "     0.1667", "     0.3333"}},
  };
  for (const auto& c : cases) {
    out_def = OutDef{};
    run_def.dtime0 = c.dt;
    group(2, {"Qx", "Qy"}, {2}, c.dt == 600.0 ? 60.0f : 900.0f);
    TIMESERIES_INIT();
    run_steps(c.dt, c.end);
    EXPECT_EQ(times_of("Qx"), c.times) << c.dt;
  }
}

// A time step that does not divide an observation increment: the series keeps its rule (a record
// at the first step within 0.5 s of a multiple) and the set-up warns, naming the increment card
// and its line, with the first multiple no step meets. Worked by hand: steps of 7 s meet the
// multiples of 10 s at 70 s, 140 s, ...; the nearest step to 10 s is 7 s or 14 s, 3 s away.
TEST_F(ObsSeries, AStepThatDoesNotDivideTheIncrementWarnsAtTheSetUp) {
  const struct {
    double dt;
    std::string card;
    double end;
    std::string missed;  // the time of the warning, "" for none
  } cases[] = {
      {7.0, "TIME_SERIES_INCREMENT 10.0", 126.0, "10 s"},
      {5.0, "TIME_SERIES_INCREMENT 10.0", 126.0, ""},
      {7.0, "FLOW_RATE_INCREMENT 10.0", 126.0, "10 s"},
      // 900 / 400 = 2.25 steps: 800 s and 1200 s are 100 s and 300 s from the first multiple.
      {400.0, "Q_TRANS_RATE_INCREMENT 15 min", 7200.0, "900 s"},
      {300.0, "BED_COMPOSITION_INCREMENT 15 min", 7200.0, ""},
      // 3 s steps and an increment of 7.5 s: 7.5 lies 1.5 s from 6 and 9, 15 s is met.
      {3.0, "TIME_SERIES_INCREMENT 7.5", 126.0, "7.5 s"},
      // A step of a second or less lies within 0.5 s of every time.
      {0.8, "TIME_SERIES_INCREMENT 10.0", 126.0, ""},
      // A run that ends before the first multiple misses none.
      {7.0, "TIME_SERIES_INCREMENT 10.0", 9.0, ""},
  };
  const std::string word[] = {"", "TIME_SERIES_INCREMENT", "FLOW_RATE_INCREMENT",
                              "Q_TRANS_RATE_INCREMENT", "BED_COMPOSITION_INCREMENT"};
  for (const auto& c : cases) {
    out_def = OutDef{};
    run_def.dtime0 = c.dt;
    run_def.timeend = c.end;
    const std::string card = c.card.substr(0, c.card.find(' '));
    int g = 1;
    while (word[g] != card) ++g;
    group(g, {"x"}, {2}, 0.0f);
    card_file_set_text(dir / "bay.zrcards", "DURATION_RUN 1\n" + c.card + "\n");
    std::string line;
    card_next_line(line);
    card_next_line(line);
    bool found = false;
    OUTPUT_CARDS(card, found);
    ASSERT_TRUE(found) << c.card;
    ConsoleCapture cap;
    TIMESERIES_INIT();
    const std::string out = cap.output();
    if (c.missed.empty()) {
      EXPECT_EQ(out.find("WARNING"), std::string::npos) << c.card << " at " << c.dt << " s\n"
                                                        << out;
      continue;
    }
    EXPECT_NE(out.find("WARNING: The increment "), std::string::npos) << out;
    EXPECT_NE(out.find("of card " + card + " is not a whole number of time steps of "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("none is at " + c.missed), std::string::npos) << c.card << "\n" << out;
    EXPECT_NE(out.find("Line 2 of " + (dir / "bay.zrcards").string() + ": " + c.card),
              std::string::npos)
        << out;
  }
  card_file_close();
}

// The depth is the water the cell holds: 3 m under a level of 0 (p = 0), whatever the flow's
// working depth.
TEST_F(ObsSeries, FlowRateIsVelocityTimesDepth) {
  group(2, {"Qx", "Qy"}, {4}, 600.0f);
  TIMESERIES_INIT();
  flow_def.u(4) = 0.5f;
  flow_def.v(4) = -0.25f;
  grid_def.zb(4) = -3.0f;
  flow_def.h(4) = 0.05f;
  run_steps(600.0, 0.0);
  EXPECT_EQ(file_lines("Qx").back(), "     0.0000  1.5000E+00");
  EXPECT_EQ(file_lines("Qy").back(), "     0.0000 -7.5000E-01");
}

TEST_F(ObsSeries, ThreeHundredCellsWrapAfter255) {
  auto& g = grid_def;
  g.ncellsfull = g.ncells = g.ncellstot = 300;
  g.idactive.resize_bounds(0, 300, 0);
  for (int n = 1; n <= 300; ++n) g.idactive(n) = n;
  flow_def.iwet.resize(300, 1);
  for (auto* a : {&flow_def.u, &flow_def.v, &flow_def.eta, &flow_def.h}) a->resize(300, 0.0f);
  std::vector<int> ids;
  for (int n = 1; n <= 300; ++n) ids.push_back(n);
  group(1, {"u", "v", "eta", "velpro"}, ids, 300.0f);
  TIMESERIES_INIT();
  run_steps(300.0, 0.0);
  const auto lines = file_lines("v");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 11u + 255u * 10u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "       255");
  EXPECT_EQ(lines[1].size(), 11u + 45u * 10u);
  EXPECT_EQ(lines[1].substr(0, 21), "% time(hrs)       256");
  EXPECT_EQ(lines[2].size(), 11u + 255u * 12u);
  EXPECT_EQ(lines[3].size(), 45u * 12u);
  EXPECT_EQ(lines[3].substr(0, 12), "  0.0000E+00");
}

TEST_F(ObsSeries, SwitchesDecideWhichFilesExist) {
  group(3, {"Csus", "qtx", "qty", "sal", "Csuspro"}, {1}, 300.0f);
  group(4, {"bed"}, {1}, 300.0f);
  sal_def.saltrans = true;
  sal_def.sal.resize(8, 0.0f);
  sal_def.sal(1) = 35.0f;
  sed_def.nsed = 3;  // size classes given, but no sediment transport: no bed file
  TIMESERIES_INIT();
  run_steps(300.0, 300.0);
  for (const char* v : {"Csus", "qtx", "qty", "bed"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string("bay_") + v + ".txt"))) << v;
  }
  EXPECT_EQ(file_lines("Csuspro"), std::vector<std::string>{"% time(hrs)         1"});
  EXPECT_EQ(file_lines("sal"),
            (std::vector<std::string>{"% time(hrs)         1", "     0.0000  3.5000E+01",
                                      "     0.0833  3.5000E+01"}));
}

// A hot start continues the series of the run it continues. That run went on to 0.25 h; its
// hot-start file is of 600 s (0.1667 h) and its solution file's last time 300 s: the lines
// from 600 s on are the continued run's to write (its start writes 600 s again) and are taken
// out, and the header comes again only for other cells.
TEST_F(ObsSeries, ColdStartReplacesAndHotStartContinues) {
  test::write_file(dir / "bay_u.txt", "old\n");
  group(1, {"u", "v", "eta", "velpro"}, {2}, 300.0f);
  TIMESERIES_INIT();
  EXPECT_EQ(file_lines("u"), std::vector<std::string>{"% time(hrs)         2"});
  run_steps(300.0, 900.0);
  EXPECT_EQ(times_of("u").size(), 4u);
  hot_def.coldstart = false;
  hot_def.hotstarttime = 600.0 / 3600.0;
  hot_def.hottime = 300.0 / 3600.0;
  out_def.obsgrp(1).cells(1) = 2;
  TIMESERIES_INIT();
  timeseries_continue();
  for (const char* v : {"u", "v", "eta"}) {
    SCOPED_TRACE(v);
    const auto lines = file_lines(v);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "% time(hrs)         2");
    EXPECT_EQ(lines[1].substr(0, 11), "     0.0000");
    EXPECT_EQ(lines[2].substr(0, 11), "     0.0833");
  }
  // The continued run, stopped at once, continued again for cell 3.
  out_def.obsgrp(1).ids(1) = 3;
  out_def.obsgrp(1).cells(1) = 3;
  TIMESERIES_INIT();
  timeseries_continue();
  const auto lines = file_lines("u");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "% time(hrs)         3");
}

TEST_F(ObsSeries, VelocityProfileLinesInQuasi3dMode) {
  q3d_def.q3dmode = true;
  q3d_def.iq3dstream = 0;  // no profile: the line layout with zero scalars and levels
  run_def.runmode = 2;
  q3d_def.nq3dstat = 5;
  q3d_def.zq3dstat.resize(5, 0.5f);
  flow_def.us.resize(8, 0.0f);
  flow_def.vs.resize(8, 0.0f);
  group(1, {"u", "v", "eta", "velpro"}, {2, 3}, 300.0f);
  TIMESERIES_INIT();
  grid_def.zb(2) = -2.0f;  // 2 m of water under a level of 0
  flow_def.u(2) = 0.5f;
  flow_def.v(2) = -0.25f;
  flow_def.us(2) = 0.01f;
  run_def.timesec = 1800.0;
  run_def.timehrs = 0.5;
  TIMESERIES_WRITE();
  // Time (9 columns), profile case (3), h u v us vs, twelve parameters, five level pairs.
  std::string zeros;
  for (int k = 0; k < 22; ++k) zeros += "  0.0000E+00";
  const std::string wet = "     0.500   0  2.0000E+00  5.0000E-01 -2.5000E-01  1.0000E-02" +
                          std::string("  0.0000E+00") + zeros;
  std::string dry = "     0.500   0";
  for (int k = 0; k < 27; ++k) dry += "  0.0000E+00";
  EXPECT_EQ(file_lines("velpro"),
            (std::vector<std::string>{"% time(hrs)         2         3", wet, dry}));
}

TEST_F(ObsSeries, BadCellsStopAtStartNamingTheCell) {
  struct Case {
    int id;
    const char* says;
  };
  for (const Case c : {Case{5, "is an inactive cell"}, Case{10, "lies outside the grid"},
                       Case{-3, "lies outside the grid"}}) {
    out_def = OutDef{};
    group(1, {"u", "v", "eta", "velpro"}, {1, c.id}, 300.0f);
    ConsoleCapture cap;
    EXPECT_THROW(TIMESERIES_INIT(), FatalStop) << c.id;
    EXPECT_NE(cap.output().find("ERROR: Observation cell " + std::to_string(c.id) + " of Group1 " +
                                c.says),
              std::string::npos)
        << cap.output();
  }
}

TEST_F(ObsSeries, AnInputFileIsNeverReplaced) {
  test::write_file(dir / "bay_eta.txt", "an input\n");
  register_input_file(dir / "bay_eta.txt");
  group(1, {"u", "v", "eta", "velpro"}, {1}, 300.0f);
  ConsoleCapture cap;
  EXPECT_THROW(TIMESERIES_INIT(), FatalStop);
  EXPECT_EQ(test::read_file(dir / "bay_eta.txt"), "an input\n");
  clear_input_files();
}

}  // namespace
}  // namespace zor
