// Tide-gate schedules, the wet flags of gate and weir cells, the structure cells in the flood
// fill of the wetting and drying, and the structure flow reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "structures/feature.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

TEST(GateSchedule, OpenAtTheScheduledTimes) {
  struct Case {
    int mode;
    std::vector<float> vals;
    double t;
    bool open;
  };
  const std::vector<float> periodic = {2, 12, 3};
  const std::vector<float> windows = {1, 0.5f, 10, 2};
  const std::vector<Case> cases = {
      // open on [2, 5], [14, 17], ...; before the start the fraction is negative: open
      {1, periodic, 1.0, true},
      {1, periodic, 4.0, true},
      {1, periodic, 5.0, true},
      {1, periodic, 5.5, false},
      {1, periodic, 13.9, false},
      {1, periodic, 14.5, true},
      // windows [1, 1.5] and [10, 12], ends included
      {2, windows, 0.99, false},
      {2, windows, 1.0, true},
      {2, windows, 1.5, true},
      {2, windows, 1.6, false},
      {2, windows, 10.0, true},
      {2, windows, 12.0, true},
      {2, windows, 12.1, false},
      // a value without a partner is no window
      {2, {1, 0.5f, 20}, 20.0, false},
      {4, {}, 3.0, true},
      {0, {}, 3.0, false},
      {5, {}, 3.0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gate_schedule_open(c.mode, c.vals.data(), static_cast<int>(c.vals.size()), c.t),
              c.open)
        << "mode " << c.mode << " t " << c.t;
}

// A 3 x 4 grid of 10 m cells, bed -1 m; one gate (or weir) across the second row, flowing
// north: its o side is the first row, its d side the third.
//
//    row 4   10 11 12
//    row 3    7  8  9     d side
//    row 2    4  5  6     gate cells 4 5 6, direction 1 (north)
//    row 1    1  2  3     o side
class GateGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    STRUCT_DEFAULTS();
    test::reset_modules();
    test::make_cartesian({10, 10, 10}, {10, 10, 10, 10});
    auto& g = grid_def;
    g.idactive.resize_bounds(0, 12, 0);
    for (int id = 1; id <= 12; ++id) g.idactive(id) = id;
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = -1.0f;
    flow_def.p.resize(g.ncellstot, 0.0f);
    hydro_def = HydroDef{};
    run_def = RunDef{};
    hot_def = HotDef{};
    diag_set_path({});
  }
  void cards(const std::string& text) {
    ConsoleCapture con;
    test::offer_cards(STRUCT_CARDS, "gate.zrcards", text);
    STRUCT_CHECK();
  }
  // Levels (m) of the rows south of and north of the gate.
  void levels(float south, float north) {
    for (int c = 1; c <= 3; ++c) {
      flow_def.p(test::cart_cell(c, 1)) = 9.81f * south;
      flow_def.p(test::cart_cell(c, 3)) = 9.81f * north;
    }
  }
  static std::string gate(int kind, int mode) {
    return "TIDE_GATE 1  3  4 5 6  1 1 1  1 0.6 0.6 1.0 -1.0 " + std::to_string(kind) +
           "\nTIDE_GATE_OPERATION_SCHEDULE " + std::to_string(mode) + " 0\n";
  }
};

TEST_F(GateGrid, LevelOperatedGateOpensForFlowInItsDirectionOnly) {
  struct Case {
    float south, north;
    int open;
  };
  const Case cases[] = {{0.3f, 0.0f, 1}, {0.0f, 0.0f, 0}, {0.0f, 0.3f, 0}};
  cards(gate(1, 3));
  for (const auto& c : cases) {
    levels(c.south, c.north);
    STRUCT_GATE_STATE();
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(struct_def.tgopen(m), c.open) << c.south << " " << m;
  }
}

TEST_F(GateGrid, WetFlagsOfGateAndWeirCells) {
  // hmin 0.05: a wetting cell with bed -1 wets from a wet neighbour above -0.95 m
  struct Case {
    const char* name;
    std::string text;
    float level;        // neighbours' level
    int neighbour_wet;  // their wet flag
    int wet;            // expected flag of the structure cells
  };
  const std::string weir2 = "WEIR 1  3  4 5 6  1 1 1  1 0 1 1 -1.0 2\n";
  const std::string weir1 = "WEIR 1  3  4 5 6  1 1 1  1 0 1 1 -1.0 1\n";
  const std::vector<Case> cases = {
      {"formula gate open", gate(1, 4), 0.0f, 1, 0},
      {"wetting gate open", gate(2, 4), 0.0f, 1, 1},
      {"wetting gate closed", gate(2, 0), 0.0f, 1, 0},
      {"wetting gate, water below bed + hmin", gate(2, 4), -0.96f, 1, 0},
      {"wetting gate, water above bed + hmin", gate(2, 4), -0.9f, 1, 1},
      {"wetting gate, neighbours dry", gate(2, 4), 0.0f, 0, 0},
      {"formula weir", weir1, 0.0f, 1, 0},
      {"wetting weir", weir2, 0.0f, 1, 1},
      {"wetting weir, water low", weir2, -0.96f, 1, 0},
  };
  auto& iwet = flow_def.iwet;
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    cards(c.text);
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      flow_def.p(i) = 9.81f * c.level;
      iwet(i) = c.neighbour_wet;
    }
    // the structure cells start with the opposite flag and water at their bed
    for (int col = 1; col <= 3; ++col) {
      iwet(test::cart_cell(col, 2)) = 1 - c.wet;
      flow_def.p(test::cart_cell(col, 2)) = -9.81f;
    }
    STRUCT_GATE_STATE();
    for (int col = 1; col <= 3; ++col) EXPECT_EQ(iwet(test::cart_cell(col, 2)), c.wet) << c.name;
    EXPECT_EQ(iwet(test::cart_cell(2, 1)), c.neighbour_wet) << c.name;
  }
}

// A wetting structure's cell wets by the depth test the wetting front opens a dry cell with:
// a wet neighbour's water that reaches the drying depth over the cell's bed, exactly the drying
// depth included. hmin 0.5 m and a level of -0.5 m over the bed at -1 m (p / 9.81 exact).
TEST_F(GateGrid, WettingCellOpensAtExactlyTheDryingDepth) {
  hydro_def.hmin = 0.5f;
  struct Case {
    float level;  // m, the neighbours'
    int wet;
  };
  const Case cases[] = {{-0.5f, 1}, {-0.501f, 0}, {-0.25f, 1}};
  auto& iwet = flow_def.iwet;
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    cards(gate(2, 4));
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      flow_def.p(i) = 9.81f * c.level;
      iwet(i) = 1;
    }
    for (int col = 1; col <= 3; ++col) {
      iwet(test::cart_cell(col, 2)) = 1 - c.wet;
      flow_def.p(test::cart_cell(col, 2)) = -9.81f;
    }
    STRUCT_GATE_STATE();
    for (int col = 1; col <= 3; ++col)
      EXPECT_EQ(iwet(test::cart_cell(col, 2)), c.wet) << "neighbours' level " << c.level;
  }
}

TEST_F(GateGrid, FloodMarkCopiedAroundStructureCellsAndAtCulvertEnds) {
  cards(
      "WEIR 1  1  5  1  1 0 1 1 -1.0 1\n"
      "CULVERT 1  1 12 2 0 1 1 -1 -1 20 .5 .5 .5 .5 .04 .02 0 0\n");
  const auto& g = grid_def;
  Array1<int> source(g.ncellstot, 1), target(g.ncellstot, -1);
  STRUCT_COPYFLAG(source, target);
  // cell 5 and its neighbours 2, 4, 6, 8; culvert ends 1 and 12
  for (int i = 1; i <= g.ncells; ++i) {
    const bool copied = i == 5 || i == 2 || i == 4 || i == 6 || i == 8 || i == 1 || i == 12;
    EXPECT_EQ(target(i), copied ? 1 : -1) << i;
  }
}

TEST_F(GateGrid, ReportFilesBesideTheCardFileOneLinePerStep) {
  test::TempDir dir;
  run_def.flowpath = dir.path().string() + "/";
  cards(gate(1, 4) + "WEIR 1  1  11  1  3 0 1 1 -1.0 2\n");
  auto& s = struct_def;
  auto& g = grid_def;
  STRUCT_GATE_STATE();
  for (int m = 1; m <= 3; ++m) s.tgq(m) = 0.5f;  // m^2/s over the three 10 m south faces
  // weir cell 11 flows south (its direction 3, o side north): the ghost north of it
  const int north_face = 1;
  flow_def.flux(11, north_face) = 2.0f;
  for (int step = 1; step <= 2; ++step) {
    run_def.timehrs = 0.5 * step;
    STRUCT_REPORT();
  }
  EXPECT_NEAR(s.tgqtot(1), 15.0, 1e-5);
  EXPECT_NEAR(s.wrqtot(1), 2.0, 1e-6);
  const auto read_pairs = [&](const char* name) {
    std::istringstream in(test::read_file(dir / name));
    std::vector<std::pair<double, double>> rows;
    double t = 0, q = 0;
    while (in >> t >> q) rows.emplace_back(t, q);
    return rows;
  };
  using Rows = std::vector<std::pair<double, double>>;
  EXPECT_EQ(read_pairs("fort.107"), (Rows{{0.5, 15.0}, {1.0, 15.0}}));
  EXPECT_EQ(read_pairs("fort.208"), (Rows{{0.5, 2.0}, {1.0, 2.0}}));
  EXPECT_FALSE(std::filesystem::exists(dir / "fort.207"));
  EXPECT_FALSE(std::filesystem::exists(dir / "fort.108"));
  (void)g;
  struct_report_close();
}

// The report files of an earlier run: a cold start begins them anew; a hot start keeps their
// lines and adds those after the earlier run's last output time.
TEST_F(GateGrid, ReportFilesContinueAtAHotStart) {
  struct Case {
    const char* name;
    bool coldstart;
    double hottime;  // last output time of the earlier run (h)
    std::vector<std::pair<double, double>> rows;
  };
  using Rows = std::vector<std::pair<double, double>>;
  const Case cases[] = {
      {"cold start", true, -1.0, Rows{{0.5, 15.0}, {1.0, 15.0}}},
      // the earlier run stopped after 0.5 h: its two lines stay, 1.0 h follows
      {"hot start", false, 0.5, Rows{{0.25, 7.0}, {0.5, 7.0}, {1.0, 15.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    run_def.flowpath = dir.path().string() + "/";
    test::write_file(dir / "fort.107",
                     "  0.2500000       7.000000    \n  0.5000000       7.000000    \n");
    hot_def = HotDef{};
    hot_def.coldstart = c.coldstart;
    hot_def.hottime = c.hottime;
    STRUCT_DEFAULTS();
    cards(gate(1, 4));
    STRUCT_GATE_STATE();
    for (int m = 1; m <= 3; ++m) struct_def.tgq(m) = 0.5f;  // m^2/s over three 10 m faces
    for (int step = 1; step <= 2; ++step) {
      run_def.timehrs = 0.5 * step;
      STRUCT_REPORT();
    }
    struct_report_close();
    std::istringstream in(test::read_file(dir / "fort.107"));
    Rows rows;
    double t = 0, q = 0;
    while (in >> t >> q) rows.emplace_back(t, q);
    EXPECT_EQ(rows, c.rows);
  }
  hot_def = HotDef{};
}

TEST_F(GateGrid, CulvertFlowsOnTheConsoleAndInTheDiagnosticFile) {
  test::TempDir dir;
  run_def.flowpath = dir.path().string() + "/";
  diag_set_path(dir / "ZOR_DIAG.txt");
  cards("");
  {
    ConsoleCapture con;
    STRUCT_REPORT();
    EXPECT_EQ(con.output(), "");
  }
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "");
  STRUCT_DEFAULTS();
  cards(
      "CULVERT 2  1 12 2 0 1 1 -1 -1 20 .5 .5 .5 .5 .04 .02 0 0"
      "  2 11 2 0 1 1 -1 -1 20 .5 .5 .5 .5 .04 .02 0 0\n");
  struct_def.cvq(1) = 1.5f;
  struct_def.cvq(2) = -0.25f;
  ConsoleCapture con;
  STRUCT_REPORT();
  const std::vector<std::string> expect = {"   Culvert    1 Flow     1.50000 m^3/s",
                                           "   Culvert    2 Flow    -0.25000 m^3/s"};
  EXPECT_EQ(con.lines(), expect);
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), expect[0] + "\n" + expect[1] + "\n");
  diag_set_path({});
}

}  // namespace
}  // namespace zor
