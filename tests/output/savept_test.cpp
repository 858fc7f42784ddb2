// Save points on a four-cell grid, set up from card lines: the file header, the nearest cells
// and their warning, the data lines in the global frame, the output times of a group, the line
// split after 255 values, and the hot start. Expected texts are written out by hand.
#include "output/savept.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

using test::lines_of;

// Whitespace-separated words of a line.
std::vector<std::string> words(const std::string& l) {
  std::vector<std::string> v;
  std::istringstream in(l);
  std::string w;
  while (in >> w) v.push_back(w);
  return v;
}

// Four 100 m cells in a row along global x, centres at 100, 200, 300, 400 (y 50).
class SavePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    out_def = OutDef{};
    hot_def = HotDef{};
    sed_def = SedDef{};
    sal_def = SalDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    auto& g = grid_def;
    g.ncells = g.ncellstot = 4;
    for (auto* a : {&g.x, &g.y, &g.xglobal, &g.yglobal, &g.dx, &g.dy, &g.zb}) a->resize(4);
    for (int i = 1; i <= 4; ++i) {
      g.x(i) = g.xglobal(i) = 100.0f * i;
      g.y(i) = g.yglobal(i) = 50.0f;
      g.dx(i) = g.dy(i) = 100.0f;  // the grid covers x 50..450, y 0..100
    }
    g.hprojstr = "\"NAD83, UTM Zone 17\"";
    g.vprojstr = "\"NAVD88, Meters\"";
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.h, &f.eta, &f.p}) a->resize(4, 0.0f);
    f.iwet.resize(4, 1);
    savept_set_clock([] {
      std::tm t{};
      t.tm_year = 2026 - 1900;
      t.tm_mon = 11;
      t.tm_mday = 3;
      t.tm_hour = 5;
      t.tm_min = 7;
      return t;
    });
  }
  void TearDown() override {
    savept_set_clock({});
    diag_set_path({});
  }
  void cards(const std::string& text) {
    OUTPUT_DEFAULTS();
    const auto rest = test::offer_cards(OUTPUT_CARDS, dir / "bay.zrcards", text);
    ASSERT_TRUE(rest.empty());
  }
  void at(double sec) {
    run_def.timesec = sec;
    run_def.timehrs = sec / 3600.0;
  }
  std::vector<std::string> file(const std::string& name) const {
    return lines_of(test::read_file(dir / name));
  }
  // The times (first word) of the data lines of a file.
  std::vector<double> times(const std::string& name) const {
    const auto l = file(name);
    std::vector<double> t;
    bool data = false;
    for (const auto& s : l) {
      if (data) t.push_back(std::stod(words(s)[0]));
      if (s.find("_TS_BEGIN") != std::string::npos) data = true;
    }
    return t;
  }
  test::TempDir dir;
};

TEST_F(SavePoints, HeaderAndIndexFileOfAColdStart) {
  run_def.iyrstart = 2024;
  run_def.imostart = 3;
  run_def.idaystart = 5;
  run_def.ihrstart = 7;
  run_def.iminstart = 9;
  cards(
      "SAVE_POINT_LABEL \"Bay run\"\n"
      "HYDRO_OUTPUT_INTERVAL 0.5 hrs\n"
      "SAVE_POINT \"Pier A\" 0 100.0 50.0 HYDRO\n"
      "SAVE_POINT \"Inlet\" 0 -1234.56789 400.25 HYDRO\n");
  SAVEPT_INIT();
  const std::string base = dir.path().string() + "/bay";
  const auto idx = file("bay.spx");
  ASSERT_EQ(idx.size(), 5u);
  EXPECT_EQ(idx[0], "ZOR_FLOW_SAVE_PTS_FILENAMES");
  EXPECT_EQ(idx[1], "SAVE_POINT_LABEL    \"Bay run\"");
  EXPECT_EQ(idx[2], base + "_eta.sp" + std::string(200 - base.size() - 7, ' '));
  EXPECT_EQ(idx[4].substr(0, base.size() + 8), base + "_flow.sp");
  EXPECT_EQ(idx[4].size(), 200u);
  EXPECT_EQ(file("bay_uv.sp"), (std::vector<std::string>{
                                   "SAVE_POINT_OUTPUT   uv",
                                   "REFERENCE_TIME      2024-03-05 07:09:00 UTC",
                                   "SAVE_POINT_LABEL    \"Bay run\"",
                                   "CREATION_DATE       2026-12-03 05:07",
                                   "ZOR_VERSION         4.10.27",
                                   "HORIZ_PROJECTION    \"NAD83, UTM Zone 17\"",
                                   "VERT_DATUM          \"NAVD88, Meters\"",
                                   "TIME_UNITS          hrs",
                                   "OUTPUT_UNITS        m/sec     ",
                                   "NUMBER_POINTS       2",
                                   " ",
                                   "NAME_BEGIN",
                                   "  \"Pier A\"",
                                   "  \"Inlet\"",
                                   "NAME_END",
                                   " ",
                                   "XY_BEGIN",
                                   "      100.0000      50.0000",
                                   "    -1234.5679     400.2500",
                                   "XY_END",
                                   " ",
                                   "VECTOR_TS_BEGIN    !Global space",
                               }));
  EXPECT_EQ(file("bay_eta.sp").back(), "SCALAR_TS_BEGIN");
  // The grid's coordinate-system texts are left as they were.
  EXPECT_EQ(grid_def.hprojstr, "\"NAD83, UTM Zone 17\"");
  EXPECT_EQ(grid_def.vprojstr, "\"NAVD88, Meters\"");
}

TEST_F(SavePoints, CurrentsAreWrittenInTheGlobalFrameAtTheNearestCell) {
  cards(
      "HYDRO_OUTPUT_INTERVAL 1.0 hrs\n"
      "SAVE_POINT \"A\" 0 290.0 60.0 HYDRO\n"    // nearest cell 3, no cell number given
      "SAVE_POINT \"B\" 2 405.0 40.0 HYDRO\n"    // given 2, nearest 4
      "SAVE_POINT \"C\" 0 150.0 50.0 HYDRO\n");  // halfway between cells 1 and 2
  grid_def.gridangle = 30.0f;
  auto& f = flow_def;
  f.u(3) = 1.5f;
  f.us(3) = 0.5f;  // the wave mass flux is taken off the current
  // The unit discharges are formed over the water the cells hold under a level of 0 (p = 0):
  // 2 m over cell 3's bed, 1 m over cell 4's; the working depth is not read.
  grid_def.zb(3) = -2.0f;
  f.h(3) = 0.05f;
  f.eta(3) = -0.25f;
  f.u(4) = 0.0f;
  f.v(4) = 2.0f;
  grid_def.zb(4) = -1.0f;
  f.h(4) = 0.05f;
  f.u(1) = 3.0f;
  ConsoleCapture con;
  SAVEPT_INIT();
  EXPECT_EQ(con.lines(), (std::vector<std::string>{
                             " WARNING: Specified cell ID for Save Point \"B\" may be incorrect",
                             " Specified Cell ID: " + std::string(11, ' ') + "2",
                             " Calculated Cell ID: " + std::string(11, ' ') + "4"}));
  at(0.0);
  SAVEPT_WRITE();
  // (1, 0) at 30 degrees: (cos 30, sin 30); (0, 2): (-2 sin 30, 2 cos 30); (3, 0) at cell 1.
  EXPECT_EQ(file("bay_uv.sp").back(),
            "     0.0000  8.6603E-01  5.0000E-01 -1.0000E+00  1.7321E+00  2.5981E+00  1.5000E+00");
  EXPECT_EQ(file("bay_flow.sp").back(),
            "     0.0000  1.7321E+00  1.0000E+00 -1.0000E+00  1.7321E+00  0.0000E+00  0.0000E+00");
  EXPECT_EQ(file("bay_eta.sp").back(), "     0.0000 -2.5000E-01  0.0000E+00  0.0000E+00");
}

// Every point is tied to its nearest cell, however far away; a point outside the grid's
// extent (x 50..450, y 0..100) is named in a warning. The eta line shows each point's cell,
// eta(i) = i.
TEST_F(SavePoints, FarPointsTakeTheNearestCellAndPointsOutsideTheGridAreNamed) {
  const struct {
    const char* name;
    const char* xy;
    int cell;
    bool outside;
  } cases[] = {
      {"Corner", "450.0 100.0", 4, false},   // on the edge of the grid
      {"Inside", "260.0 10.0", 3, false},    // nearer cell 3 than cell 2
      {"East", "451.0 50.0", 4, true},       // 1 m beyond the east edge
      {"North", "100.0 150.0", 1, true},     // beyond the north edge, above cell 1
      {"Far east", "1.0e11 50.0", 4, true},  // beyond any single-precision distance bound
      {"Far south-west", "-1.0e11 -1.0e11", 1, true},
  };
  std::string text = "HYDRO_OUTPUT_INTERVAL 1.0 hrs\n";
  for (const auto& c : cases)
    text += std::string("SAVE_POINT \"") + c.name + "\" 0 " + c.xy + " HYDRO\n";
  cards(text);
  for (int i = 1; i <= 4; ++i) flow_def.eta(i) = static_cast<float>(i);
  ConsoleCapture con;
  SAVEPT_INIT();
  const std::string out = con.output();
  std::string expect = "     0.0000";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(out_def.saveptgrp(1).ids(&c - cases + 1), c.cell);
    const std::string warning = std::string("WARNING: Save point \"") + c.name + "\" at x = ";
    EXPECT_EQ(out.find(warning) != std::string::npos, c.outside) << out;
    expect += fmt::format("  {}.0000E+00", c.cell);  // a blank, then 11 columns
  }
  EXPECT_NE(out.find("lies outside the grid's extent"), std::string::npos);
  EXPECT_NE(out.find("Its values are taken from the nearest cell, 4, 51.0 m away"),
            std::string::npos)
      << out;
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("WARNING: Save point \"East\""),
            std::string::npos);
  at(0.0);
  SAVEPT_WRITE();
  EXPECT_EQ(file("bay_eta.sp").back(), expect);
}

// On a grid turned by 90 degrees the extent is judged in the grid's frame: local (x, y) lies
// at global (-y, x), so the cells cover global x -100..0, y 50..450.
TEST_F(SavePoints, TheExtentOfATurnedGridIsTakenInItsOwnFrame) {
  auto& g = grid_def;
  g.gridangle = 90.0f;
  for (int i = 1; i <= 4; ++i) {
    g.xglobal(i) = -g.y(i);
    g.yglobal(i) = g.x(i);
  }
  cards(
      "HYDRO_OUTPUT_INTERVAL 1.0 hrs\n"
      "SAVE_POINT \"In\" 0 -90.0 420.0 HYDRO\n"     // local (420, 90)
      "SAVE_POINT \"Out\" 0 -50.0 460.0 HYDRO\n"    // local (460, 50)
      "SAVE_POINT \"Side\" 0 20.0 200.0 HYDRO\n");  // local (200, -20)
  ConsoleCapture con;
  SAVEPT_INIT();
  const std::string out = con.output();
  EXPECT_EQ(out.find("\"In\""), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: Save point \"Out\""), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: Save point \"Side\""), std::string::npos) << out;
  const auto& ids = out_def.saveptgrp(1).ids;
  EXPECT_EQ(ids(1), 4);
  EXPECT_EQ(ids(2), 4);
  EXPECT_EQ(ids(3), 2);
}

struct Schedule {
  const char* interval;
  double dt;
  double end;
  std::vector<double> hours;
};

TEST_F(SavePoints, AGroupWritesOncePerMultipleOfItsInterval) {
  const Schedule cases[] = {
      {"0.5", 600.0, 3600.0, {0.0, 0.5, 1.0}},
      // Steps of 1000 s land on a multiple of 1800 s only every 9000 s.
      {"0.5", 1000.0, 20000.0, {0.0, 2.5, 5.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " h, dt " + std::to_string(c.dt));
    out_def = OutDef{};
    cards(std::string("HYDRO_OUTPUT_INTERVAL ") + c.interval + " hrs\n" +
          "SAVE_POINT \"A\" 0 100.0 50.0 HYDRO\n");
    SAVEPT_INIT();
    for (int n = 0; n * c.dt <= c.end; ++n) {
      at(n * c.dt);
      SAVEPT_WRITE();
    }
    EXPECT_EQ(times("bay_eta.sp"), c.hours);
  }
}

TEST_F(SavePoints, TwoStepsNearOneMultipleWriteItOnce) {
  cards("HYDRO_OUTPUT_INTERVAL 1.0 hrs\nSAVE_POINT \"A\" 0 100.0 50.0 HYDRO\n");
  SAVEPT_INIT();
  for (double t : {3599.7, 3600.2, 7199.9}) {
    at(t);
    SAVEPT_WRITE();
  }
  const auto t = times("bay_eta.sp");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0], 3599.7 / 3600.0, 1e-4);
  EXPECT_NEAR(t[1], 2.0, 1e-4);
}

TEST_F(SavePoints, AGroupWithoutAPositiveIntervalWarnsAndWritesNothing) {
  cards("HYDRO_OUTPUT_INTERVAL 0.0 hrs\nSAVE_POINT \"A\" 0 100.0 50.0 HYDRO\n");
  ConsoleCapture con;
  SAVEPT_INIT();
  EXPECT_NE(con.output().find("WARNING: "), std::string::npos);
  at(0.0);
  SAVEPT_WRITE();
  EXPECT_TRUE(times("bay_eta.sp").empty());
}

TEST_F(SavePoints, TwoHundredVectorPointsSplitAfter255Values) {
  std::string text = "HYDRO_OUTPUT_INTERVAL 1.0 hrs\n";
  for (int k = 1; k <= 200; ++k) text += "SAVE_POINT \"P\" 0 100.0 50.0 HYDRO\n";
  cards(text);
  flow_def.u(1) = 1.0f;
  SAVEPT_INIT();
  at(3600.0);
  SAVEPT_WRITE();
  const auto l = file("bay_uv.sp");
  const auto first = words(l[l.size() - 2]);
  const auto second = words(l.back());
  ASSERT_EQ(first.size(), 1u + 255);
  EXPECT_EQ(first[0], "1.0000");
  ASSERT_EQ(second.size(), 145u);
  // Pairs (1, 0): value 255 is the x of pair 128, the next line begins with its y.
  EXPECT_EQ(first[255], "1.0000E+00");
  EXPECT_EQ(second[0], "0.0000E+00");
  EXPECT_EQ(l.back().substr(0, 12), "  0.0000E+00");
}

TEST_F(SavePoints, HotStartContinuesTheFilesWithoutALineAtTheRestart) {
  const std::string setup =
      "HYDRO_OUTPUT_INTERVAL 1.0 hrs\n"
      "SEDIMENT_OUTPUT_INTERVAL 1.0 hrs\n"
      "SAVE_POINT \"A\" 0 100.0 50.0 HYDRO SEDIMENT\n";
  cards(setup);
  SAVEPT_INIT();
  for (int h = 0; h <= 2; ++h) {
    at(h * 3600.0);
    SAVEPT_WRITE();
  }
  const auto index = test::read_file(dir / "bay.spx");
  // Sediment is off: its files are neither made nor written.
  EXPECT_FALSE(fs::exists(dir / "bay_susp-conc.sp"));

  // The continued run from 2 h, with an old sediment file lying about.
  test::write_file(dir / "bay_trans.sp", "old\n");
  out_def = OutDef{};
  hot_def.coldstart = false;
  hot_def.hotstarttime = 2.0;
  cards(setup);
  flow_def.eta(1) = 3.0f;
  SAVEPT_INIT();
  for (int h = 2; h <= 3; ++h) {
    at(h * 3600.0);
    SAVEPT_WRITE();
  }
  EXPECT_EQ(test::read_file(dir / "bay.spx"), index);
  EXPECT_EQ(times("bay_eta.sp"), (std::vector<double>{0.0, 1.0, 2.0, 3.0}));
  EXPECT_EQ(file("bay_eta.sp").back(), "     3.0000  3.0000E+00");
  EXPECT_EQ(test::read_file(dir / "bay_trans.sp"), "old\n");

  // A later cold start replaces the files and deletes the sediment files of the group.
  out_def = OutDef{};
  hot_def = HotDef{};
  cards(setup);
  SAVEPT_INIT();
  EXPECT_FALSE(fs::exists(dir / "bay_trans.sp"));
  EXPECT_TRUE(times("bay_eta.sp").empty());
}

TEST_F(SavePoints, AStartFromAnInitialConditionFileMakesTheIndexAndTheHeaders) {
  // Read state, no files of an earlier run: the index file and the headers are made.
  hot_def.coldstart = false;
  hot_def.hotstarttime = 0.0;
  cards("HYDRO_OUTPUT_INTERVAL 0.5 hrs\nSAVE_POINT \"A\" 0 100.0 50.0 HYDRO\n");
  SAVEPT_INIT();
  const auto idx = file("bay.spx");
  ASSERT_EQ(idx.size(), 5u);
  EXPECT_EQ(idx[0], "ZOR_FLOW_SAVE_PTS_FILENAMES");
  EXPECT_EQ(file("bay_flow.sp")[0], "SAVE_POINT_OUTPUT   flow");
  for (double t : {0.0, 1800.0}) {
    at(t);
    SAVEPT_WRITE();
  }
  EXPECT_EQ(times("bay_eta.sp"), std::vector<double>{0.5});
}

}  // namespace
}  // namespace zor
