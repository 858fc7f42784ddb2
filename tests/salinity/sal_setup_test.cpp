// Salinity set-up: the cards and the summary, the boundary series read from boundary-ID files
// and interpolated in time, and the initial field from a scatter set of measured salinities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "output/out_def.h"
#include "salinity/feature.h"
#include "solvers/feature.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// ---- Cards and summary ----

class SalCards : public ::testing::Test {
 protected:
  void SetUp() override {
    SAL_DEFAULTS();
    out_def = OutDef{};
    grid_def = GridDef{};
    grid_def.gridfile = "bay_grid.h5";
    run_def = RunDef{};
    diag_set_path({});
  }
  std::vector<std::string> offer(const std::string& text) {
    ConsoleCapture con;
    return test::offer_cards(SAL_CARDS, "bay.zrcards", text);
  }
  std::vector<std::string> summary() {
    ConsoleCapture con;
    SAL_PRINT();
    return con.lines();
  }
};

TEST_F(SalCards, InitialConditionFollowsTheLastInitialConditionCard) {
  struct Case {
    const char* text;
    int icsal;
    float salic;
  };
  const std::vector<Case> cases = {
      {"WATER_SALINITY 30\n", 1, 30.0f},
      {"WATER_SALINITY 30\nSALINITY_IC_DATASET Datasets/Sal\n", 2, 30.0f},
      {"SALINITY_IC_DATASET Datasets/Sal\nWATER_SALINITY 30\n", 2, 30.0f},
      {"SALINITY_IC 28\n", 1, 28.0f},
      {"SALINITY_IC_DATASET Datasets/Sal\nSALINITY_IC_CONSTANT 12 ppt\n", 1, 12.0f},
      {"SALINITY_IC_ASCII meas.txt\n", 3, 35.0f},
  };
  for (const auto& c : cases) {
    SAL_DEFAULTS();
    EXPECT_TRUE(offer(c.text).empty()) << c.text;
    EXPECT_EQ(sal_def.icsal, c.icsal) << c.text;
    EXPECT_FLOAT_EQ(sal_def.salic, c.salic) << c.text;
  }
  EXPECT_EQ(sal_def.salicscat, "meas.txt");
  SAL_DEFAULTS();
  offer("SALINITY_IC_DATASET Datasets/Sal\n");
  EXPECT_EQ(sal_def.salicfile, "bay_grid.h5");
  EXPECT_EQ(sal_def.salicpath, "Datasets/Sal");
}

TEST_F(SalCards, SettingsAndTheOutputTimeList) {
  EXPECT_TRUE(offer("CALC_SALINITY ON\nSALINITY_MAX_ITER 5\nSALINITY_SCHMIDT_NUMBER 0.7\n"
                    "SALT_OUT_TIMES_LIST 2\n")
                  .empty());
  EXPECT_TRUE(sal_def.saltrans);
  EXPECT_EQ(sal_def.maxitersal, 5);
  EXPECT_FLOAT_EQ(sal_def.schmidtsal, 0.7f);
  EXPECT_EQ(out_def.outgrp(kGrpSalt).itlist, 2);
  // Not salinity keywords: left to the other readers.
  EXPECT_EQ(offer("SALINITY_BOUNDARY 3\nSALINITY 4\n"),
            (std::vector<std::string>{"SALINITY_BOUNDARY", "SALINITY"}));
}

TEST_F(SalCards, BoundaryBlockMakesOneRecord) {
  EXPECT_TRUE(offer("SALINITY_BOUNDARY_BEGIN\n"
                    "! river mouth\n"
                    "  SALINITY_CONSTANT 0.5\n"
                    "SALINITY_BOUNDARY_END\n"
                    "SALINITY_CELLSTRING ID \"River mouth\"\n")
                  .empty());
  const auto& s = sal_def;
  ASSERT_EQ(s.nsalbnd, 2);  // the block and the cell-string card each count one
  EXPECT_FLOAT_EQ(s.salbnd(1).salbc, 0.5f);
  ASSERT_EQ(s.salcellstr.size(), 1);
  EXPECT_EQ(s.salcellstr(1), "River mouth");
}

// SALINITY_CONSTANT fills the record its block made as it began, whatever came before: after a
// cell-string card (which counts a record of its own) the block's record is the second, within
// the table, and its units word converts as at the top level.
TEST_F(SalCards, BoundaryConstantFillsItsBlocksRecordAfterACellString) {
  EXPECT_TRUE(offer("SALINITY_CELLSTRING ID \"River mouth\"\n"
                    "SALINITY_BOUNDARY_BEGIN\n"
                    "  SALINITY_CONSTANT 0.5\n"
                    "SALINITY_BOUNDARY_END\n"
                    "SALINITY_CELLSTRING ID \"Inlet\"\n"
                    "SALINITY_BOUNDARY_BEGIN\n"
                    "  SALINITY_CONSTANT 2 %\n"
                    "SALINITY_BOUNDARY_END\n")
                  .empty());
  const auto& s = sal_def;
  ASSERT_EQ(s.nsalbnd, 4);
  ASSERT_EQ(s.salbnd.size(), 4);
  EXPECT_FLOAT_EQ(s.salbnd(2).salbc, 0.5f);
  EXPECT_FLOAT_EQ(s.salbnd(4).salbc, 20.0f);  // 2 % = 20 ppt
  EXPECT_EQ(s.ncardbnd, 4);
}

TEST_F(SalCards, BoundaryBlockWithoutEndStops) {
  ConsoleCapture con;
  EXPECT_THROW(test::offer_cards(SAL_CARDS, "bay.zrcards",
                                 "SALINITY_BOUNDARY_BEGIN\n  SALINITY_CONSTANT 0.5\n"),
               FatalStop);
  EXPECT_NE(con.output().find("line 1 of bay.zrcards"), std::string::npos) << con.output();
}

TEST_F(SalCards, SummaryOffAndOnInEachMode) {
  // Labels, then a blank and the value right-justified in its field.
  EXPECT_EQ(summary(), (std::vector<std::string>{"", "Salinity Transport:             OFF"}));
  auto& s = sal_def;
  s.saltrans = true;
  s.salic = 30.0f;
  EXPECT_EQ(summary(), (std::vector<std::string>{"", "Salinity Transport:             ON",
                                                 "  Initial Salinity:             30.000",
                                                 "  Salinity Max Iterations:       30"}));
  s.icsal = 2;
  s.salicfile = "bay_grid.h5";
  s.salicpath = "Datasets/Sal";
  s.maxitersal = 5;
  EXPECT_EQ(summary(), (std::vector<std::string>{"", "Salinity Transport:             ON",
                                                 "  Initial Condition File:       bay_grid.h5",
                                                 "  Initial Condition Dataset:    Datasets/Sal",
                                                 "  Salinity Max Iterations:        5"}));
  s.icsal = 3;
  s.salicscat = "meas.txt";
  s.ncardbnd = 1;
  const auto lines = summary();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "  Initial Condition Scatter:    meas.txt");
  EXPECT_EQ(lines[4].rfind("WARNING: ", 0), 0u) << lines[4];
}

// ---- Boundary series ----

class SalSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    test::reset_modules();
    test::make_bay_grid();
    SAL_DEFAULTS();
    bnd_def = BndDef{};
    run_def = RunDef{};
    run_def.durationhrs = 60.0;
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    file = (dir.path() / "strings.h5").string();
  }
  void TearDown() override { diag_set_path({}); }

  // A boundary record of kind `recs` on cells 10 and 20 (east side, face 2).
  template <class Recs>
  static void add_string(Recs& recs, int& n, const std::string& f, const std::string& path) {
    recs.resize_keep(++n);
    auto& r = recs(n);
    r.bidfile = f;
    r.bidpath = path;
    r.ncells = 2;
    r.cells.resize(2);
    r.faces.resize(2, 2);
    r.cells(1) = 10;
    r.cells(2) = 20;
    BND_STRING_LIST();
  }
  float at(double hours) {
    run_def.timehrs = hours;
    SALBND_UPDATE();
    return sal_def.salbnd(1).salbc;
  }
  std::string stop_message() {
    ConsoleCapture con;
    EXPECT_THROW(SALBND_INIT(), FatalStop);
    return con.output();
  }

  test::PlovHandleCheck handles;
  test::TempDir dir;
  std::string file;
};

TEST_F(SalSeries, InterpolatedAndHeldAtTheEnds) {
  {
    test::PlovWriter w(file);
    w.group(0, "Sea", {{"Sal_Times", {0, 24, 48}}, {"Salinity", {30, 34, 34}}});
    w.group(0, "Late", {{"Sal_Times", {10, 20}}, {"Salinity", {20, 10}}});
    w.group(0, "One", {{"Sal_Times", {5}}, {"Salinity", {7}}});
  }
  add_string(bnd_def.wsebnd, bnd_def.nwsebnd, file, "Sea");
  SALBND_INIT();
  ASSERT_EQ(sal_def.nsalbnd, 1);
  const auto& r = sal_def.salbnd(1);
  EXPECT_EQ(r.ncells, 2);
  EXPECT_EQ(r.cells(2), 20);
  EXPECT_EQ(r.faces(1), 2);
  EXPECT_FLOAT_EQ(at(0.0), 30.0f);
  EXPECT_FLOAT_EQ(at(12.0), 32.0f);
  EXPECT_FLOAT_EQ(at(24.0), 34.0f);
  EXPECT_FLOAT_EQ(at(60.0), 34.0f);
  // Over a step the string brings in the series' mean: 12-24 h from 32 to 34 (mean 33), 24-36 h
  // held at 34, so 33.5 ppt where the step's end gives 34; and the same after a later time.
  run_def.stephrs = 24.0;
  EXPECT_FLOAT_EQ(at(36.0), 33.5f);
  run_def.stephrs = 0.0;

  // Before the first time the first value holds (no extrapolation to 40 ppt); a single
  // entry is constant.
  bnd_def.wsebnd(1).bidpath = "Late";
  SALBND_INIT();
  EXPECT_FLOAT_EQ(at(0.0), 20.0f);
  EXPECT_FLOAT_EQ(at(15.0), 15.0f);
  EXPECT_FLOAT_EQ(at(30.0), 10.0f);
  bnd_def.wsebnd(1).bidpath = "One";
  SALBND_INIT();
  EXPECT_FLOAT_EQ(at(0.0), 7.0f);
  EXPECT_FLOAT_EQ(at(9.0), 7.0f);
}

// The update searches the series forward in time, so a time that goes back or repeats would
// pair salinities with other times (0, 24, 3 h: the 3 h value reached only after 24 h), and a
// series wholly before or after the run would hold one value throughout. Each stops naming the
// file and the group; a series within the run, or reaching into it from either side, reads.
TEST_F(SalSeries, TimesThatGoBackRepeatOrMissTheRunStop) {
  run_def.durationhrs = 6.0;
  {
    test::PlovWriter w(file);
    w.group(0, "Back", {{"Sal_Times", {0, 24, 3}}, {"Salinity", {30, 32, 31}}});
    w.group(0, "Twice", {{"Sal_Times", {0, 0, 3}}, {"Salinity", {30, 32, 31}}});
    w.group(0, "Before", {{"Sal_Times", {-48, -24}}, {"Salinity", {30, 32}}});
    w.group(0, "After", {{"Sal_Times", {7, 30}}, {"Salinity", {30, 32}}});
    w.group(0, "Into", {{"Sal_Times", {-24, 0}}, {"Salinity", {30, 32}}});
    w.group(0, "Across", {{"Sal_Times", {-24, 30}}, {"Salinity", {30, 32}}});
    w.group(0, "AtEnd", {{"Sal_Times", {6, 30}}, {"Salinity", {30, 32}}});
  }
  add_string(bnd_def.wsebnd, bnd_def.nwsebnd, file, "Back");
  const struct {
    const char* path;
    std::vector<std::string> says;  // empty: reads
  } cases[] = {
      {"Back",
       {"ERROR: Times do not increase in " + file,
        "Path Back, \"Sal_Times\": record 3 at 3 h is not after record 2 at 24 h"}},
      {"Twice",
       {"ERROR: Times do not increase in " + file,
        "Path Twice, \"Sal_Times\": record 2 at 0 h is not after record 1 at 0 h"}},
      {"Before",
       {"ERROR: No record of " + file + " lies within the run",
        "Path Before, \"Sal_Times\": its records run from ", "(-48 h) to ", "(-24 h)",
        "The run goes from ", "(0 h) to ", "(6 h)"}},
      {"After", {"ERROR: No record of " + file + " lies within the run", "(7 h) to ", "(30 h)"}},
      {"Into", {}},
      {"Across", {}},
      {"AtEnd", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    bnd_def.wsebnd(1).bidpath = c.path;
    if (c.says.empty()) {
      EXPECT_NO_THROW(SALBND_INIT());
      continue;
    }
    const std::string out = stop_message();
    for (const auto& s : c.says) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  }
}

TEST_F(SalSeries, RecordsFollowTheBoundaryKinds) {
  {
    test::PlovWriter w(file);
    w.group(0, "Sea", {{"Sal_Times", {0}}, {"Salinity", {30}}});
    w.group(0, "River", {{"Sal_Times", {0}}, {"Salinity", {0}}});
  }
  // The water-level string is given first, but flux boundaries come first in the table.
  add_string(bnd_def.wsebnd, bnd_def.nwsebnd, file, "Sea");
  add_string(bnd_def.fluxbnd, bnd_def.nfluxbnd, file, "River");
  SALBND_INIT();
  ASSERT_EQ(sal_def.nsalbnd, 2);
  SALBND_UPDATE();
  EXPECT_FLOAT_EQ(sal_def.salbnd(1).salbc, 0.0f);
  EXPECT_FLOAT_EQ(sal_def.salbnd(2).salbc, 30.0f);
}

TEST_F(SalSeries, MissingOrUnequalSeriesStop) {
  {
    test::PlovWriter w(file);
    w.group(0, "NoSal", {{"Cells", {10, 20}}});
    w.group(0, "Short", {{"Sal_Times", {0, 24, 48}}, {"Salinity", {30, 34}}});
  }
  add_string(bnd_def.tidebnd, bnd_def.ntidebnd, file, "NoSal");
  std::string out = stop_message();
  EXPECT_NE(out.find("ERROR: Salinity must be specified at multi-wse boundary conditions"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Tidal boundary, Boundary ID file " + file + ", path NoSal"),
            std::string::npos)
      << out;
  EXPECT_NE(test::read_file(dir.path() / "ZOR_DIAG.txt").find("multi-wse"), std::string::npos);

  bnd_def.tidebnd(1).bidpath = "Short";
  out = stop_message();
  EXPECT_NE(out.find("\"Sal_Times\" and \"Salinity\" differ in length"), std::string::npos) << out;
  EXPECT_NE(out.find("path Short"), std::string::npos) << out;

  // A text boundary-ID file holds no series.
  test::write_file(dir.path() / "s.bid", "1\n2\n10 20\n");
  bnd_def.tidebnd(1).bidfile = (dir.path() / "s.bid").string();
  out = stop_message();
  EXPECT_NE(out.find("multi-wse"), std::string::npos) << out;
}

// ---- Initial condition from a scatter set ----

class SalScatter : public ::testing::Test {
 protected:
  void SetUp() override {
    test::reset_modules();
    run_def = RunDef{};
    bnd_def = BndDef{};
    SAL_DEFAULTS();
    diag_set_path({});
    sal_def.icsal = 3;
    sal_def.saltrans = true;
  }

  // Grid of the given columns and rows, every computational cell wet, every ghost dry, a
  // GMRES solver.
  void grid(const std::vector<double>& widths, const std::vector<double>& heights) {
    test::make_cartesian(widths, heights);
    auto& g = grid_def;
    g.icol.resize(g.ncellstot, 0);
    g.jrow.resize(g.ncellstot, 0);
    for (int i = 1; i <= g.ncells; ++i) {
      g.icol(i) = (i - 1) % g.ncellsi + 1;
      g.jrow(i) = (i - 1) / g.ncellsi + 1;
    }
    test::size_flow_state();
    auto& f = flow_def;
    f.su.resize(g.ncellstot, 0.0f);
    f.sp.resize(g.ncellstot, 0.0f);
    for (int i = g.ncells + 1; i <= g.ncellstot; ++i) f.iwet(i) = 0;
    SOLVER_DEFAULTS();
    SOLVER_ALLOC();
    solver_def.niterslv(5) = solver_def.niterslvset(5) = 10;
  }
  void points(const std::string& body) {
    const auto p = dir.path() / "meas.txt";
    test::write_file(p, "x y salinity\n" + body);
    sal_def.salicscat = p.string();
  }
  std::string init() {
    ConsoleCapture con;
    SAL_INIT();
    return con.output();
  }

  test::TempDir dir;
};

TEST_F(SalScatter, OnePointFillsTheWetCells) {
  grid(std::vector<double>(3, 10.0), std::vector<double>(4, 10.0));
  flow_def.iwet(test::cart_cell(3, 4)) = 0;
  points("15 25 22.5\n");
  init();
  const auto& s = sal_def;
  for (int i = 1; i <= grid_def.ncells; ++i)
    EXPECT_FLOAT_EQ(s.sal(i), i == test::cart_cell(3, 4) ? 0.0f : 22.5f) << "cell " << i;
  EXPECT_EQ(s.scatsal(1, 4), test::cart_cell(2, 3));
  EXPECT_EQ(s.sal1(5), s.sal(5));
}

TEST_F(SalScatter, GlobalPointsAreTurnedIntoTheGrid) {
  grid(std::vector<double>(4, 40.0), std::vector<double>(2, 40.0));
  grid_def.gridangle = 90.0f;
  grid_def.xorigin = 1000.0f;
  points("1000 50 12\n");
  init();
  EXPECT_NEAR(sal_def.scatsal(1, 1), 50.0f, 1e-3);
  EXPECT_NEAR(sal_def.scatsal(1, 2), 0.0f, 1e-3);
  EXPECT_EQ(sal_def.scatsal(1, 4), test::cart_cell(2, 1));
}

TEST_F(SalScatter, StripBetweenTwoMeasurementsBecomesLinear) {
  // Discrete Laplace on a one-cell-wide strip: equal steps between the two end values.
  grid(std::vector<double>(20, 10.0), {10.0});
  points("5 5 30\n195 5 10\n");
  init();
  for (int i = 1; i <= 20; ++i)
    EXPECT_NEAR(sal_def.sal(i), 30.0 - 20.0 * (i - 1) / 19.0, 1e-3) << "cell " << i;
}

TEST_F(SalScatter, IsolatedPondKeepsItsFirstGuess) {
  // Cells 3 and 5 dry: cell 4 is wet water with no wet neighbour.
  grid(std::vector<double>(5, 10.0), {10.0});
  flow_def.iwet(3) = 0;
  flow_def.iwet(5) = 0;
  points("5 5 30\n15 5 10\n");
  init();
  const float s4 = sal_def.sal(4);
  ASSERT_TRUE(std::isfinite(s4));
  // Inverse squared distances: the centre of cell 4 (35, 5) is 30 m and 20 m from the points.
  const double w1 = 1.0 / (30.0 * 30.0), w2 = 1.0 / (20.0 * 20.0);
  EXPECT_NEAR(s4, (30.0 * w1 + 10.0 * w2) / (w1 + w2), 1e-4);
}

TEST_F(SalScatter, BoundaryCellsTakeTheBoundarySalinity) {
  grid(std::vector<double>(10, 10.0), {10.0});
  const int east = grid_def.cell2cell(10, 2);
  flow_def.iwet(east) = 1;
  bnd_def.nwsebnd = 1;
  bnd_def.wsebnd.resize(1);
  {
    test::PlovHandleCheck handles;
    const auto f = (dir.path() / "sea.h5").string();
    {
      test::PlovWriter w(f);
      w.group(0, "Sea", {{"Sal_Times", {0, 10}}, {"Salinity", {20, 40}}});
    }
    auto& r = bnd_def.wsebnd(1);
    r.bidfile = f;
    r.bidpath = "Sea";
    r.ncells = 1;
    r.cells.resize(1, 10);
    r.faces.resize(1, 2);
    BND_STRING_LIST();
    run_def.timehrs = 5.0;
    points("5 5 10\n");
    init();
  }
  // 30 ppt at the boundary cell (the series at 5 h), 10 at the measured west cell, linear
  // in between; the ghost cell copies its cell.
  for (int i = 1; i <= 10; ++i)
    EXPECT_NEAR(sal_def.sal(i), 10.0 + 20.0 * (i - 1) / 9.0, 1e-3) << "cell " << i;
  EXPECT_NEAR(sal_def.sal(east), 30.0, 1e-3);
}

TEST_F(SalScatter, FaultsStopTheRun) {
  grid(std::vector<double>(3, 10.0), {10.0});
  // A point outside the grid, and a salinity beyond sense: each names the point's line and the
  // file (the header is line 1).
  for (const auto& [text, says] :
       {std::pair<std::string, std::string>{"5 5 10\n45 5 10\n",
                                            "ERROR: Measurement point outside of grid: (45, 5) in "
                                            "line 3 of the salinity scatter set "},
        {"5 5 10\n15 5 -3\n",
         "ERROR: Salinity -3 is out of range in line 3 of the salinity "
         "scatter set "}}) {
    SCOPED_TRACE(says);
    points(text);
    ConsoleCapture con;
    EXPECT_THROW(SAL_INIT(), FatalStop);
    EXPECT_NE(con.output().find(says), std::string::npos) << con.output();
    EXPECT_NE(con.output().find(sal_def.salicscat), std::string::npos) << con.output();
  }
  sal_def.salicscat = "no_such_file.txt";
  {
    ConsoleCapture con;
    EXPECT_THROW(SAL_INIT(), FatalStop);
    const auto lines = con.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ERROR: Salinity initial condition scatter set: ");
    EXPECT_EQ(lines[1], "no_such_file.txt");
    EXPECT_EQ(lines[3], "  Check ZOR-Flow card: SALINITY_IC_ASCII");
  }
  points("5 5 10\n5 five 10\n");
  {
    ConsoleCapture con;
    EXPECT_THROW(SAL_INIT(), FatalStop);
    EXPECT_NE(con.output().find("line 3 of the salinity scatter set"), std::string::npos)
        << con.output();
  }
}

TEST_F(SalScatter, FileIsAlsoLookedForBesideTheCardFile) {
  grid(std::vector<double>(3, 10.0), {10.0});
  points("5 5 17\n");
  sal_def.salicscat = "meas.txt";  // not in the working directory
  run_def.flowpath = dir.path().string() + "/";
  init();
  EXPECT_FLOAT_EQ(sal_def.sal(3), 17.0f);
}

TEST_F(SalScatter, OnlyTheFirstThousandPointsAreUsed) {
  grid(std::vector<double>(3, 10.0), {10.0});
  std::string body;
  for (int k = 0; k < 1200; ++k) body += k < 1000 ? "5 5 10\n" : "25 5 40\n";
  points(body);
  const std::string out = init();
  EXPECT_EQ(sal_def.nscatsal, 1000);
  EXPECT_NE(out.find("200 points are ignored"), std::string::npos) << out;
  EXPECT_NEAR(sal_def.sal(3), 10.0, 1e-4);
}

TEST_F(SalScatter, ConstantFillsGhostCellsToo) {
  grid(std::vector<double>(3, 10.0), {10.0});
  sal_def.icsal = 1;
  sal_def.salic = 35.0f;
  init();
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(sal_def.sal(i), 35.0f);
  EXPECT_EQ(sal_def.sal1.size(), grid_def.ncellstot);
}

}  // namespace
}  // namespace zor
