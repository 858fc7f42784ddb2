// A parent run's card file and grid as nesting reads them: origin, angle, start, solution
// paths and projection from the card file; cell centres, sizes and neighbours from a
// telescoping text grid or a Cartesian PLOV grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/bnd_file_fixtures.h"
#include "forcing/nest.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/date_lib.h"

namespace zor {
namespace {

class ParentSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};  // a LOCAL child
    par = parent_sim_type{};
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes the parent card file and reads it.
  void read_cards(const std::string& text) {
    test::write_file(dir_ / "parent.zrcards", text);
    par.ctlfile = path("parent.zrcards");
    ConsoleCapture con;
    PARENT_CARDS_READ(par, startjd);
  }
  template <class F>
  std::vector<std::string> stops(F&& f) {
    ConsoleCapture cap("\n");
    EXPECT_THROW(f(), FatalStop);
    return cap.lines();
  }
  static bool names(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  test::TempDir dir_;
  parent_sim_type par;
  double startjd = 0.0;
};

TEST_F(ParentSetup, CardFileGivesGridFrameAndSolutionFiles) {
  read_cards(
      "! parent bay\n"
      "GRID_FILE  bay_grid.h5\n"
      "GRID_CELL_TYPES  Bay/PROPERTIES/CellTypes\n"
      "GRID_ANGLE  30.0\n"
      "GRID_ORIGIN_X  1.5 km\n"
      "GRID_ORIGIN_Y  -200.0\n"
      "WSE_OUT_FILE  out/bay_wse.h5\n"
      "GLOBAL_VELOCITY_OUTPUT  bay_vel.h5\n"
      "END_PARAMETERS\n"
      "GRID_ORIGIN_Y  999.0\n");
  EXPECT_EQ(par.grdfile, path("bay_grid.h5"));  // no directory: beside the card file
  EXPECT_EQ(par.celltypespath, "Bay/PROPERTIES/CellTypes");
  EXPECT_FALSE(par.telgrid);
  EXPECT_FLOAT_EQ(par.angle, 330.0f);  // 360 - 30
  EXPECT_FLOAT_EQ(par.xorigin, 1500.0f);
  EXPECT_FLOAT_EQ(par.yorigin, -200.0f);     // the card after END_PARAMETERS is not read
  EXPECT_EQ(par.wsefile, "out/bay_wse.h5");  // a directory part: as written
  EXPECT_EQ(par.velfile, path("bay_vel.h5"));
  EXPECT_EQ(par.wsepath, "Simulation/Water_Elevation");
  EXPECT_EQ(par.velpath, "Simulation/Current_Velocity");
  EXPECT_EQ(startjd, -999.0);  // no date card
}

TEST_F(ParentSetup, LabelAndPathsOfTheParentBlock) {
  par.wsepath = "Run2/Water_Elevation";
  read_cards("SIMULATION_LABEL Bay\nTELESCOPING bay.tel\nGRID_FILE bay.txt\n");
  EXPECT_EQ(par.wsepath, "Run2/Water_Elevation");  // given by the PARENT block: kept
  EXPECT_EQ(par.velpath, "Bay/Current_Velocity");
  EXPECT_TRUE(par.telgrid);  // TELESCOPING then GRID_FILE: still telescoping
  EXPECT_EQ(par.grdfile, path("bay.txt"));
  EXPECT_FLOAT_EQ(par.angle, 0.0f);
  EXPECT_FLOAT_EQ(par.xorigin, 0.0f);
}

TEST_F(ParentSetup, StartDates) {
  struct Case {
    const char* cards;
    double jd;
  };
  const Case cases[] = {
      {"STARTING_JDATE 05032\nSTARTING_JDATE_HOUR 6\n", DATE_TIME_TO_JULIAN(2005, 2, 1, 6, 0, 0)},
      {"STARTING_JDATE 21032\nSTARTING_JDATE_HOUR 0\n", DATE_TIME_TO_JULIAN(1921, 2, 1, 0, 0, 0)},
      {"STARTING_DATE_TIME 2010-07-04 12:30:00\n", DATE_TIME_TO_JULIAN(2010, 7, 4, 12, 30, 0)},
      {"STARTING_DATE_TIME 2010-07-04\nSTARTING_JDATE_HOUR 18\n",
       DATE_TIME_TO_JULIAN(2010, 7, 4, 18, 0, 0)},
      {"STARTING_JDATE 05032\n", -999.0},  // a date without its hour gives no start
  };
  for (const auto& c : cases) {
    par = parent_sim_type{};
    read_cards(c.cards);
    EXPECT_DOUBLE_EQ(startjd, c.jd) << c.cards;
  }
  // 1 February 2005: 36526 (1 January 2000) + 1827 (2000-2004, two leap years) + 31.
  par = parent_sim_type{};
  read_cards("STARTING_JDATE 05032\nSTARTING_JDATE_HOUR 6\n");
  EXPECT_DOUBLE_EQ(startjd, 38384.25);
}

TEST_F(ParentSetup, FlowCardFileKeepsItsPlace) {
  card_file_set_text(path("child.zrcards"), "GRID_FILE child.h5\nBOUNDARY_BEGIN\nEND\n");
  std::string line;
  card_next_line(line);
  card_next_line(line);
  read_cards(
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM LOCAL\n"
      "HORIZONTAL_PROJECTION_END\nGRID_ANGLE 10\n");
  EXPECT_EQ(card_current_line(), "BOUNDARY_BEGIN");
  EXPECT_EQ(card_file.path, path("child.zrcards"));
  EXPECT_FLOAT_EQ(par.angle, 350.0f);
  card_file_close();
}

TEST_F(ParentSetup, ProjectionsOfChildAndParentMustAgree) {
  const std::string utm_parent =
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\n"
      "COORDINATE_ZONE 18\nHORIZONTAL_PROJECTION_END\n";
  test::write_file(dir_ / "utm.zrcards", utm_parent);
  test::write_file(dir_ / "halflocal.zrcards",
                   "HORIZ_PROJ_BEGIN\nCOORDINATE_SYSTEM UTM\nHORIZ_PROJ_END\n");

  // LOCAL child, UTM parent.
  par.ctlfile = path("utm.zrcards");
  auto out = stops([&] { PARENT_CARDS_READ(par, startjd); });
  EXPECT_TRUE(names(out, "ERROR: If the child ZOR-Flow simulation has a local projection"));

  // UTM child, parent with a LOCAL datum and a UTM system.
  grid_def.gridproj.hdatum = kDatumNad83;
  grid_def.gridproj.hsystem = kSysUtm;
  grid_def.gridproj.zone = 18;
  par = parent_sim_type{};
  par.ctlfile = path("halflocal.zrcards");
  out = stops([&] { PARENT_CARDS_READ(par, startjd); });
  EXPECT_TRUE(
      names(out, "ERROR: If the child ZOR-Flow simulation does not have a local projection"));

  // UTM child and parent: read, projection taken from the parent's block.
  par = parent_sim_type{};
  par.ctlfile = path("utm.zrcards");
  ConsoleCapture con;
  PARENT_CARDS_READ(par, startjd);
  EXPECT_EQ(par.proj.hdatum, kDatumNad83);
  EXPECT_EQ(par.proj.hsystem, kSysUtm);
  EXPECT_EQ(par.proj.zone, 18);
}

TEST_F(ParentSetup, CardFileErrorsNameFileAndLine) {
  par.ctlfile = path("missing.zrcards");
  auto out = stops([&] { PARENT_CARDS_READ(par, startjd); });
  EXPECT_TRUE(names(out, "ERROR: Could not find parent control file:"));
  EXPECT_TRUE(names(out, "missing.zrcards"));

  struct Case {
    const char* text;
    const char* line;  // the line named in the message
  };
  const Case cases[] = {
      {"GRID_FILE g.h5\nGRID_ANGLE thirty\n", "Line 2 of parent control file"},
      {"! bay\nGRID_ORIGIN_X\n", "Line 2 of parent control file"},
      {"GRID_FILE\n", "Line 1 of parent control file"},
      {"STARTING_JDATE_HOUR 6\n", "Line 1 of parent control file"},  // no date before it
      {"STARTING_JDATE 5032\n", "Line 1 of parent control file"},
  };
  for (const auto& c : cases) {
    test::write_file(dir_ / "bad.zrcards", c.text);
    par = parent_sim_type{};
    par.ctlfile = path("bad.zrcards");
    out = stops([&] { PARENT_CARDS_READ(par, startjd); });
    EXPECT_TRUE(names(out, c.line)) << c.text;
    EXPECT_TRUE(names(out, "bad.zrcards")) << c.text;
  }
  // A word for a value with a unit is named with the card (it was read as no value).
  for (const char* card : {"GRID_ORIGIN_X", "GRID_ORIGIN_Y", "GRID_ANGLE"}) {
    test::write_file(dir_ / "bad.zrcards", std::string("GRID_FILE g.h5\n") + card + " abc m\n");
    par = parent_sim_type{};
    par.ctlfile = path("bad.zrcards");
    out = stops([&] { PARENT_CARDS_READ(par, startjd); });
    EXPECT_TRUE(names(out, std::string("ERROR: Invalid value abc for card ") + card)) << card;
    EXPECT_TRUE(names(out, "Line 2 of parent control file")) << card;
  }
}

// ---- Telescoping parent grid ----

TEST_F(ParentSetup, TelescopingGridFacesFollowTheNeighbourSlots) {
  // Cell 1 has neighbours in slots 1 (north), 4 (east) and 7 (west); cell 3 is inactive.
  test::write_file(dir_ / "p.tel",
                   "telescoping parent\n"
                   "0.0 0.0 0.0 4\n"
                   "1, 50.0, 50.0, 100.0, 100.0, 2, 0, 0, 3, 0, 0, 4, 0, -5.0\n"
                   "2 50.0 150.0 100.0 100.0 0 0 0 0 1 0 0 0 -4.0\n"
                   "3 150.0 50.0 100.0 100.0 0 0 0 0 0 0 1 0 -999.0\n"
                   "4 -50.0 50.0 100.0 100.0 0 0 1 0 0 0 0 0 -999.001\n");
  par.grdfile = path("p.tel");
  PARENT_GRID_READ(par);
  ASSERT_EQ(par.npts, 4);
  EXPECT_EQ(par.ncface(1), 3);
  EXPECT_EQ(par.idirface(1, 1), 1);
  EXPECT_EQ(par.idirface(1, 2), 2);
  EXPECT_EQ(par.idirface(1, 3), 4);
  EXPECT_EQ(par.cell2cell(1, 1), 2);
  EXPECT_EQ(par.cell2cell(1, 2), 3);
  EXPECT_EQ(par.cell2cell(1, 3), 4);
  EXPECT_EQ(par.idirface(2, 1), 3);  // slot 5: south
  EXPECT_FLOAT_EQ(par.y(2), 150.0f);
  EXPECT_FLOAT_EQ(par.dx(3), 100.0f);
  EXPECT_EQ(par.iactive(3), 0);  // depth -999
  EXPECT_EQ(par.iactive(4), 1);  // 0.001 away from -999
  EXPECT_EQ(par.nactive, 3);
}

// A line whose values are separated by a comma alone is a list, not a line of decimal commas:
// cell 2 lies north of cell 1 (slot 1) and cell 1 south of cell 2 (slot 5).
TEST_F(ParentSetup, TelescopingGridLinesOfCommaSeparatedValuesRead) {
  test::write_file(dir_ / "csv.tel",
                   "parent, in commas\n0,0,0,2\n1,5.5,5,10,10,2,0,0,0,0,0,0,0,-1.5\n"
                   "2,5.5,15,10,10,0,0,0,0,1,0,0,0,-2\n");
  par.grdfile = path("csv.tel");
  PARENT_GRID_READ(par);
  ASSERT_EQ(par.npts, 2);
  EXPECT_FLOAT_EQ(par.x(1), 5.5f);
  EXPECT_FLOAT_EQ(par.y(2), 15.0f);
  EXPECT_EQ(par.ncface(1), 1);
  EXPECT_EQ(par.cell2cell(1, 1), 2);
  EXPECT_EQ(par.idirface(1, 1), 1);
  EXPECT_EQ(par.cell2cell(2, 1), 1);
  EXPECT_EQ(par.idirface(2, 1), 3);
  EXPECT_EQ(par.nactive, 2);
}

TEST_F(ParentSetup, TelescopingGridErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"h\n0 0 0 2\n1 5 5 10 10 2 2 2 2 2 2 2 0 -1\n2 15 5 10 10 0 0 0 0 0 0 1 0 -1\n",
       "more than six faces"},
      {"h\n0 0 0 2\n1 5 5 10 10 2 0 0 0 0 0 0 0\n2 15 5 10 10 0 0 0 0 0 0 1 0 -1\n",
       "eight neighbours"},
      {"h\n0 0 0 2\n1 5 5 10 10 3 0 0 0 0 0 0 0 -1\n2 15 5 10 10 0 0 0 0 0 0 1 0 -1\n",
       "Neighbour 3"},
      {"h\n0 0 0 3\n1 5 5 10 10 0 0 0 0 0 0 0 0 -1\n",
       "counts 3 cells on line 2 but holds 1: it ends after line 3"},
  };
  for (const auto& c : cases) {
    test::write_file(dir_ / "bad.tel", c.text);
    par = parent_sim_type{};
    par.grdfile = path("bad.tel");
    const auto out = stops([&] { PARENT_GRID_READ(par); });
    EXPECT_TRUE(names(out, c.message)) << c.text;
    EXPECT_TRUE(names(out, "bad.tel, line 3") || names(out, "bad.tel, line 4") ||
                names(out, "it ends after line 3"))
        << c.text;
  }
  par.grdfile = path("none.tel");
  const auto out = stops([&] { PARENT_GRID_READ(par); });
  EXPECT_TRUE(names(out, " ERROR: Parent grid: "));
  EXPECT_TRUE(names(out, "   Make sure path is assigned to parent grid."));
}

// A cell or count record holding a number more than it takes stops naming the file and the
// line: a decimal comma splits x in two and leaves the depth over, or a number follows the
// depth or the count.
TEST_F(ParentSetup, TelescopingGridRecordsAreTakenWhole) {
  const std::string c2 = "2 15 5 10 10 0 0 0 0 0 0 1 0 -1\n";
  struct Case {
    std::string text;
    const char* said;
    bool comma;
    const char* says = " holds more values than it takes";  // after the file
  };
  const Case cases[] = {
      {"h\n0 0 0 2\n1 5,5 5 10 10 2 0 0 0 0 0 0 0 -1\n" + c2, "Cell record 1 on line 3 of ", true},
      {"h\n0 0 0 2\n1 5 5 10 10 2 0 0 0 0 0 0 0 -1 7\n" + c2, "Cell record 1 on line 3 of ", false},
      {"h\n0 0 0 2 6\n1 5 5 10 10 2 0 0 0 0 0 0 0 -1\n" + c2, "The cell count record on line 2 of ",
       false},
      {"h\n0 0 0 2\n1 5 5 10 10 2 0 0 0 0 0 0 0 -1 ft\n" + c2, "Cell record 1 on line 3 of ", false,
       " takes no units word: ft"},
      // x written 5,5 and y left out: the line holds the record's 14 values, but the comma
      // joins two numbers on a line whose values stand apart by blanks.
      {"h\n0 0 0 2\n1 5,5 10 10 2 0 0 0 0 0 0 0 -1\n" + c2, "Cell record 1 on line 3 of ", true,
       " holds a decimal comma: 5,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::write_file(dir_ / "bad.tel", c.text);
    par = parent_sim_type{};
    par.grdfile = path("bad.tel");
    const auto out = stops([&] { PARENT_GRID_READ(par); });
    EXPECT_TRUE(names(out, std::string(c.said) + path("bad.tel") + c.says))
        << testing::PrintToString(out);
    EXPECT_EQ(names(out, "decimal mark is a point"), c.comma) << testing::PrintToString(out);
  }
}

// ---- Cartesian parent grid ----

class CartesianParent : public ParentSetup {
 protected:
  // A grid of ni columns with right edges ci and nj rows with top edges cj; cell types types.
  void write_grid(const std::vector<float>& ci, const std::vector<float>& cj,
                  const std::vector<int>& types) {
    test::PlovWriter w(dir_ / "parent_grid.h5");
    const hid_t g = w.group(0, "Bay", {{"CoordsI", ci}, {"CoordsJ", cj}});
    w.group(g, "PROPERTIES", {}, {{"CellTypes", types}});
    par.grdfile = path("parent_grid.h5");
    par.celltypespath = "Bay/PROPERTIES/CellTypes";
  }
  test::PlovHandleCheck handles_;
};

TEST_F(CartesianParent, CentresSizesAndNeighboursFromTheEdges) {
  write_grid({10.0f, 30.0f, 60.0f}, {100.0f, 150.0f}, {1, 1, 0, 1, -1, 3});
  PARENT_GRID_DSETS(par);
  ASSERT_EQ(par.npts, 6);
  const float dx[] = {10, 20, 30}, xc[] = {5, 20, 45};
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 3; ++i) {
      const int k = (j - 1) * 3 + i;
      EXPECT_FLOAT_EQ(par.dx(k), dx[i - 1]) << k;
      EXPECT_FLOAT_EQ(par.x(k), xc[i - 1]) << k;
      EXPECT_FLOAT_EQ(par.dy(k), j == 1 ? 100.0f : 50.0f) << k;
      EXPECT_FLOAT_EQ(par.y(k), j == 1 ? 50.0f : 125.0f) << k;
      EXPECT_EQ(par.ncface(k), 4);
    }
  // Cell 2 (middle of the south row): north 5, east 3, no south, west 1.
  EXPECT_EQ(par.cell2cell(2, 1), 5);
  EXPECT_EQ(par.cell2cell(2, 2), 3);
  EXPECT_EQ(par.cell2cell(2, 3), 0);
  EXPECT_EQ(par.cell2cell(2, 4), 1);
  // Cell 6 (north-east corner): no north, no east, south 3, west 5.
  EXPECT_EQ(par.cell2cell(6, 1), 0);
  EXPECT_EQ(par.cell2cell(6, 2), 0);
  EXPECT_EQ(par.cell2cell(6, 3), 3);
  EXPECT_EQ(par.cell2cell(6, 4), 5);
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(par.idirface(4, f), f);
  EXPECT_EQ(par.iactive(6), 1);   // type 3: active
  EXPECT_EQ(par.iactive(5), -1);  // kept as given
  EXPECT_EQ(par.iactive(3), 0);
  EXPECT_EQ(par.nactive, 4);
}

TEST_F(CartesianParent, LayoutThatDoesNotMatchTheCellTypesStops) {
  write_grid({10.0f, 30.0f, 60.0f}, {100.0f, 150.0f}, {1, 1, 1, 1, 1});
  const auto out = stops([&] { PARENT_GRID_DSETS(par); });
  EXPECT_TRUE(names(out, "MAPPING ERROR: Grid structure is not understood by this code"));
  EXPECT_TRUE(names(out, "parent_grid.h5"));
}

// Edges held to the run's own grid's rules: finite, within 1e9 m, rising from above 0. Each
// stop names the value, the entry, the property and the file.
TEST_F(CartesianParent, EdgesThatGiveNoCellStopNamingTheEntry) {
  const struct {
    std::vector<float> ci, cj;
    std::vector<std::string> said;
  } cases[] = {
      {{10.0f, 30.0f, 30.0f},
       {100.0f, 150.0f},
       {"ERROR: Value 30 is out of order", "Entry 3 of property Bay/CoordsI",
        "The column edges must increase: entry 2 is 30"}},
      {{10.0f, 5.0e8f, 60.0f},
       {100.0f, 150.0f},
       {"ERROR: Value 60 is out of order", "Entry 3 of property Bay/CoordsI",
        "The column edges must increase: entry 2 is 5e+08"}},
      {{10.0f, 30.0f, 60.0f},
       {0.0f, 150.0f},
       {"ERROR: Value 0 is out of order", "Entry 1 of property Bay/CoordsJ",
        "The first of the row edges is the width of the first cell and must be above 0"}},
      {{10.0f, 30.0f, 60.0f},
       {100.0f, std::nanf("")},
       {"ERROR: Value nan is not a finite number", "Entry 2 of property Bay/CoordsJ"}},
      {{10.0f, 2.0e9f, 3.0e9f},
       {100.0f, 150.0f},
       {"ERROR: Value 2e+09 is out of range", "Entry 2 of property Bay/CoordsI",
        "A grid coordinate must lie between -1e+09 and 1e+09"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said.front());
    write_grid(c.ci, c.cj, {1, 1, 1, 1, 1, 1});
    const auto out = stops([&] { PARENT_GRID_DSETS(par); });
    for (const auto& text : c.said) EXPECT_TRUE(names(out, text)) << text;
    EXPECT_TRUE(names(out, "File: " + path("parent_grid.h5")));
  }
}

TEST_F(CartesianParent, MissingCellTypesStopNamingThePath) {
  write_grid({10.0f}, {10.0f}, {1});
  par.celltypespath = "Bay/Other/CellTypes";
  auto out = stops([&] { PARENT_GRID_DSETS(par); });
  EXPECT_TRUE(names(out, "Bay/Other")) << out.front();
  EXPECT_TRUE(names(out, "parent_grid.h5"));
  par.celltypespath = "";
  out = stops([&] { PARENT_GRID_DSETS(par); });
  EXPECT_TRUE(names(out, "GRID_CELL_TYPES"));
}

}  // namespace
}  // namespace zor
