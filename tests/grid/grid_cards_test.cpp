// Grid cards, the grid summary and the projection card blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/list_read.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Feeds card text to the grid card reader and checks what ends up in the global grid_def, on the
// console and in the diagnostic file. Most tests go through run_cards, which loads the text and
// offers each card word to GRID_CARDS; a projection block takes its own lines from the same card
// file before the loop goes on. The summary tests then set cell counts or the grid type by hand
// and call GRID_PRINT. run_def, grid_def, the diagnostic path and the card file are global state,
// so SetUp resets them and TearDown lets them go, and loops over cases call GRID_DEFAULTS again so
// that one case cannot leak into the next.
class GridCards : public ::testing::Test {
 protected:
  // The run paths matter to the expected values: flowpath is put before bare file names, and
  // mpfile is the file taken when a cell latitude card gives only a dataset path. The /runs/bay
  // names are compared as text.
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = "/runs/bay/";
    run_def.flowname = "bay";
    run_def.mpfile = "/runs/bay/bay_mp.h5";
    grid_def = GridDef{};
    GRID_DEFAULTS();
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  // The fixture's members are destroyed after TearDown, so the diagnostic path and the card file
  // are released here, while dir still exists. Closing also covers the tests where a FatalStop
  // leaves the card loop before the end of the text.
  void TearDown() override {
    diag_set_path({});
    card_file_close();
  }

  // A card loop over the text offering every card to the grid reader; returns the cards it
  // did not claim.
  std::vector<std::string> run_cards(const std::string& text) {
    // The path given here is the one that stops and warnings must name, so the tests build their
    // expected messages from the same dir / "bay.zrcards".
    card_file_set_text(dir / "bay.zrcards", text);
    std::vector<std::string> unclaimed;
    std::string line;
    // The reader of a projection block advances this same card file, so after GRID_CARDS returns
    // the next line fetched is the one behind the block's end line.
    while (card_next_line(line)) {
      if (line.empty() || line[0] == '!' || line[0] == '#') continue;
      const auto items = list_items(line);
      if (items.empty()) continue;
      bool found = false;
      // Only the card's word is passed; the reader takes the value from the current line of the
      // card file. That is why each card must be handled before the next card_next_line.
      GRID_CARDS(items[0].text, found);
      if (!found) unclaimed.push_back(items[0].text);
    }
    return unclaimed;
  }

  // GoogleTest builds a new fixture object for each test, so the card and diagnostic files of one
  // test are not seen by another.
  test::TempDir dir;
};

TEST_F(GridCards, CardsStoreTheirValues) {
  const auto unclaimed = run_cards(
      "GRID_MODIFICATION_NUMBER 7\n"
      "GRID_ANGLE 30\n"
      "GRID_ORIGIN_X 1500.5\n"
      "GRID_ORIGIN_Y 2 km\n"
      "AVERAGE_LATITUDE 36.5 deg ! comment\n"
      "AVERAGE_LONGITUDE -75.2\n"
      "GRID_CELL_TYPES \"Bay Grid/PROPERTIES/CellTypes\"\n"
      "BATHYMETRY_DATASET bay_grid.h5 Grid/Datasets/Depth\n"
      "MANNING_N_DATASET mann.h5 Grid/Datasets/Manning\n");
  const auto& g = grid_def;
  // The grid reader leaves this card to others, and the loop hands it back. The remaining eight
  // cards must all have been claimed, since the comparison is with the whole list.
  EXPECT_EQ(unclaimed, (std::vector<std::string>{"MANNING_N_DATASET"}));
  EXPECT_EQ(g.igridmod, 7);
  EXPECT_FLOAT_EQ(g.gridangle, 330.0f);  // stored counter-clockwise: 360 - 30
  EXPECT_FLOAT_EQ(g.xorigin, 1500.5f);
  // The units word scales the value to metres: 2 km becomes 2000.
  EXPECT_FLOAT_EQ(g.yorigin, 2000.0f);
  EXPECT_FLOAT_EQ(g.avglat, 36.5f);
  // The quotes keep the blank inside the path and are not stored with it.
  EXPECT_EQ(g.celltypespath, "Bay Grid/PROPERTIES/CellTypes");
  EXPECT_EQ(g.depthpath, "Grid/Datasets/Depth");
  EXPECT_EQ(g.depthfile, "/runs/bay/bay_grid.h5");
}

// The order shows in the result: 1.5707963 rad is first made 90 deg and then 360 - 90 = 270.
// Turning first would give 360 - 1.57 = 358.43.
TEST_F(GridCards, GridAngleInRadiansIsConvertedBeforeTheTurn) {
  run_cards("GRID_ANGLE 1.5707963 rad\n");  // 90 deg clockwise
  EXPECT_NEAR(grid_def.gridangle, 270.0f, 1e-3);
  run_cards("LATITUDE_AVERAGE 0.5 rad\n");
  EXPECT_NEAR(grid_def.avglat, 28.647890f, 1e-4);  // 0.5 * 180 / pi
}

TEST_F(GridCards, GridAndTelescopingFileNames) {
  struct Case {
    std::string card;
    std::string gridfile, telfile;
    int igridtype;
  };
  // A bare name gets run_def.flowpath in front, while a name holding a slash or backslash is kept
  // as written, even the relative grids/bay_grid.h5. The extension 2dm, in upper or lower case,
  // also sets igridtype to 2; the h5 and tel names leave it at 0.
  const Case cases[] = {
      {"GRID_FILE bay_grid.h5", "/runs/bay/bay_grid.h5", "", 0},
      {"GRID_FILE /data/grids/bay_grid.h5", "/data/grids/bay_grid.h5", "", 0},
      {"GRID_FILE grids/bay_grid.h5", "grids/bay_grid.h5", "", 0},
      {"GRID_FILE bay.2DM", "/runs/bay/bay.2DM", "", 2},
      {"GRID_FILE bay.2dm", "/runs/bay/bay.2dm", "", 2},
      {"TELESCOPING bay.tel", "", "/runs/bay/bay.tel", 0},
      {"TELESCOPING_FILE C:\\runs\\bay.tel", "", "C:\\runs\\bay.tel", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    // Each case expects the file name it does not set to be empty, so the name stored by the case
    // before has to be cleared.
    grid_def = GridDef{};
    GRID_DEFAULTS();
    run_cards(c.card + "\n");
    EXPECT_EQ(grid_def.gridfile, c.gridfile);
    EXPECT_EQ(grid_def.telfile, c.telfile);
    EXPECT_EQ(grid_def.igridtype, c.igridtype);
  }
}

TEST_F(GridCards, LongPathsAreKeptWhole) {
  // The grid file name comes to 1 + 300 + 12 = 313 characters and the dataset path to 306; both
  // are compared whole, so a cut at a fixed length would show.
  const std::string deep(300, 'd');
  run_cards("GRID_FILE /" + deep + "/bay_grid.h5\nBATHYMETRY_DATASET x.h5 " + deep + "/Depth\n");
  EXPECT_EQ(grid_def.gridfile, "/" + deep + "/bay_grid.h5");
  EXPECT_EQ(grid_def.depthpath, deep + "/Depth");
}

TEST_F(GridCards, CellLatitudesDefaultToTheModelParameterFile) {
  test::write_file(dir / "lat.h5", "");
  // A single value is a dataset path, and its file is then run_def.mpfile. With two values the
  // first is the file and the second the path.
  run_cards("CELL_LATITUDES Grid/Datasets/Lat\nCELL_LONGITUDES " + (dir / "lat.h5").string() +
            " Grid/Datasets/Lon\n");
  EXPECT_EQ(grid_def.cellatfile, "/runs/bay/bay_mp.h5");
  EXPECT_EQ(grid_def.cellatpath, "Grid/Datasets/Lat");
  EXPECT_EQ(grid_def.cellonfile, (dir / "lat.h5").string());
  EXPECT_EQ(grid_def.cellonpath, "Grid/Datasets/Lon");
}

TEST_F(GridCards, UnreadableValueStopsNamingTheLine) {
  ConsoleCapture cap("\n");
  EXPECT_THROW(run_cards("! header\nGRID_MODIFICATION_NUMBER seven\n"), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Could not read the value of card GRID_MODIFICATION_NUMBER"),
            std::string::npos);
  EXPECT_NE(cap.output().find("Line 2 of "), std::string::npos) << cap.output();
}

// The latitude of the Coriolis parameter lies between the poles, in degrees after its units
// word: a value just inside each bound is taken, one just outside stops at its card, naming the
// value as written, the range and the line.
TEST_F(GridCards, AverageLatitudeLiesBetweenThePoles) {
  struct Case {
    std::string line;
    float taken;          // the latitude kept (deg)
    std::string written;  // empty: taken; else the value named in the stop
  };
  // The bounds themselves are taken: 90 passes and 90.001 stops. The refused value is named with
  // the characters of the card, so 1e30 appears as 1e30 and not as a reformatted number.
  const Case cases[] = {
      {"AVERAGE_LATITUDE 90", 90.0f, ""},
      {"AVERAGE_LATITUDE -90", -90.0f, ""},
      {"LATITUDE_AVERAGE 36.5 deg", 36.5f, ""},
      {"AVERAGE_LATITUDE 90.001", 0.0f, "90.001"},
      {"AVERAGE_LATITUDE -90.001", 0.0f, "-90.001"},
      {"AVERAGE_LATITUDE -123.456", 0.0f, "-123.456"},
      {"LATITUDE_AVERAGE 1e30", 0.0f, "1e30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GRID_DEFAULTS();
    ConsoleCapture cap("\n");
    if (c.written.empty()) {
      run_cards("! header\n" + c.line + "\n");
      EXPECT_FLOAT_EQ(grid_def.avglat, c.taken);
      continue;
    }
    EXPECT_THROW(run_cards("! header\n" + c.line + "\n"), FatalStop);
    // The message names the card in the spelling the user wrote, AVERAGE_LATITUDE or
    // LATITUDE_AVERAGE, so the word is cut from the case's own line.
    const std::string card = c.line.substr(0, c.line.find(' '));
    // One search covers all three lines of the message, which proves that they follow each other
    // directly and in this order.
    EXPECT_NE(cap.output().find("ERROR: Invalid value " + c.written + " for card " + card +
                                "\n  A latitude must lie between -90 and 90 deg\n  Line 2 of " +
                                (dir / "bay.zrcards").string()),
              std::string::npos)
        << cap.output();
  }
}

// ---- Grid summary ----

TEST_F(GridCards, SummaryOfACartesianGrid) {
  run_cards(
      "GRID_FILE /data/bay_grid.h5\nBATHYMETRY_DATASET bay_grid.h5 Grid/Datasets/Depth\n"
      "GRID_ANGLE 30\nGRID_ORIGIN_X 1500.5\nGRID_ORIGIN_Y -20\nAVERAGE_LATITUDE 36.5\n");
  // Reading cards loads no grid, so the cell counts are set by hand.
  grid_def.ncellstot = 20;
  grid_def.ncells = 12;
  ConsoleCapture cap;
  GRID_PRINT();
  // The grid file is shown without its directory, /data/bay_grid.h5 as bay_grid.h5, and the angle
  // is the stored one, 360 - 30 = 330. A LOCAL system has no datum or zone line.
  const std::vector<std::string> expect = {
      "",
      "Grid ",
      "  Grid File:                    bay_grid.h5",
      "  Depth Dataset:                Grid/Datasets/Depth",
      "  Orientation:                  330.000 deg",
      "  x-Origin:                         1500.500 m",
      "  y-Origin:                          -20.000 m",
      "  Average Latitude:             36.50 deg",
      "  Total cells:                      20",
      "  Active cells:                     12",
      "  Telescoping:                  OFF",
      "  Horizontal Projection",
      "    Coordinate System:          LOCAL",
      "    Units:                      METERS",
  };
  EXPECT_EQ(cap.lines(), expect);
  // The same block in the diagnostic file.
  std::string file_text;
  for (const auto& l : expect) file_text += l + "\n";
  // This is equality and not a search, so reading the cards must have written nothing to the
  // diagnostic file and the summary must stand there once.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), file_text);
}

TEST_F(GridCards, SummaryWithoutAngleCardShowsZero) {
  ConsoleCapture cap;
  GRID_PRINT();
  // Index 4 is the same place as in the full summary: the grid file and depth dataset lines are
  // counted before it even though no card named them.
  EXPECT_EQ(cap.lines()[4], "  Orientation:                    0.000 deg");
}

// The stored angle is 360 minus the card value, so a card of 0 shows as 360.000; values too
// wide for their field take the columns they need after a blank.
TEST_F(GridCards, SummaryAngleOfZeroCardAndOverwideValues) {
  run_cards("GRID_ANGLE 0\n");
  grid_def.avglat = -123.456f;  // no card gives it (a latitude lies within -90 to 90): the layout
  grid_def.ncellstot = 12345678;
  grid_def.ncells = 9999999;
  ConsoleCapture cap;
  GRID_PRINT();
  const auto lines = cap.lines();
  // Stops the test before the fixed indices below could run past the end of a shorter summary.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[4], "  Orientation:                  360.000 deg");
  EXPECT_EQ(lines[7], "  Average Latitude:             -123.46 deg");
  EXPECT_EQ(lines[8], "  Total cells:                  12345678");
  // Seven digits still fill the ordinary field and end where shorter counts end; only the eight
  // digits of the line above run past it.
  EXPECT_EQ(lines[9], "  Active cells:                9999999");
}

TEST_F(GridCards, SummaryOfATelescopingGridInUtm) {
  run_cards(
      "HORIZONTAL_PROJECTION_BEGIN\nCOORDINATE_DATUM NAD83\nCOORDINATE_SYSTEM UTM\n"
      "COORDINATE_ZONE 18\nCOORDINATE_UNITS METERS\nHORIZONTAL_PROJECTION_END\n");
  auto& g = grid_def;
  // Type 1 switches the summary to telescoping, which adds the regular and joint cell counts, here
  // 900 + 100 = 1000 active cells.
  g.igridtype = 1;
  g.ncellstot = 1234567;
  g.ncells = 1000;
  g.ncellsreg = 900;
  g.ncellsjnt = 100;
  ConsoleCapture cap;
  GRID_PRINT();
  const auto lines = cap.lines();
  // Skips the blank line, the heading, the two dataset lines, orientation, both origins and
  // latitude, so the comparison starts at the total cell count. A UTM system adds the datum and
  // zone lines that a LOCAL one leaves out.
  const std::vector<std::string> tail(lines.begin() + 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "  Total cells:                 1234567",
                      "  Active cells:                   1000",
                      "  Telescoping:                  ON",
                      "  Regular cells:                  900",
                      "  Joint cells:                    100",
                      "  Horizontal Projection",
                      "    Coordinate System:          UTM",
                      "    Datum:                      NAD83",
                      "    Zone:                         18",
                      "    Units:                      METERS",
                  }));
}

TEST_F(GridCards, SummaryOfAMeshOmitsOrientationAndOrigin) {
  grid_def.igridtype = 2;
  ConsoleCapture cap;
  GRID_PRINT();
  const auto lines = cap.lines();
  ASSERT_GE(lines.size(), 5u);
  // With orientation and origins left out, latitude moves up to index 4. Searching backwards from
  // position 0 can only match at the start of the line, so this is a prefix test.
  EXPECT_EQ(lines[4].rfind("  Average Latitude:", 0), 0u) << lines[4];
  for (const auto& l : lines) EXPECT_EQ(l.find("Origin"), std::string::npos) << l;
}

// ---- Projection blocks ----

TEST_F(GridCards, HorizontalBlockFillsOnlyTheFieldsItNames) {
  struct Case {
    std::string body;
    int hdatum, hsystem, zone, hunits;
  };
  // A field the body does not name must keep its default: datum 2, system 22, zone 0, units 2.
  // UNITS US_FEET alone therefore gives 2, 22, 0, 5. Long and short keywords set the same field,
  // and a zone may be negative.
  const Case cases[] = {
      {"COORDINATE_SYSTEM LOCAL\nCOORDINATE_DATUM LOCAL\n", 2, 22, 0, 2},
      {"DATUM NAD83_2011\nSYSTEM STATE_PLANE\nZONE 3104\nUNITS FEET\n", 1, 2, 3104, 1},
      {"HORIZONTAL_DATUM NAD27\nCOORD_SYSTEM UTM\nCOORDINATE_ZONE -18\n", 0, 1, -18, 2},
      {"HORIZONTAL_COORDINATE_SYSTEM GEOGRAPHIC\nHORIZONTAL_UNITS DEGREES\n", 2, 0, 0, 4},
      // US survey feet under both names, and international feet.
      {"UNITS US_FEET\n", 2, 22, 0, 5},
      {"COORDINATE_UNITS INTL_FEET\n", 2, 22, 0, 6},
      // Comments and blank lines are passed over; the last value wins.
      {"! comment\n# comment\n\nUNITS SECONDS\nUNITS RADIANS\n", 2, 22, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GRID_DEFAULTS();
    const auto unclaimed =
        run_cards("HORIZ_PROJ_BEGIN\n" + c.body + "HORIZ_PROJ_END\nGRID_ANGLE 30\n");
    // An empty list shows that the block reader consumed the body and the end line itself. Had it
    // stopped early, words such as COORDINATE_SYSTEM would have come back to the loop and been
    // listed here.
    EXPECT_TRUE(unclaimed.empty());
    const auto& p = grid_def.gridproj;
    EXPECT_EQ(p.hdatum, c.hdatum);
    EXPECT_EQ(p.hsystem, c.hsystem);
    EXPECT_EQ(p.zone, c.zone);
    EXPECT_EQ(p.hunits, c.hunits);
    EXPECT_EQ(p.vdatum, 9);                       // vertical fields untouched
    EXPECT_FLOAT_EQ(grid_def.gridangle, 330.0f);  // the card after the block is read
  }
}

TEST_F(GridCards, VerticalBlockFillsOnlyTheFieldsItNames) {
  struct Case {
    std::string body;
    int vdatum, vunits;
    float voffset;
  };
  // Vertical unit codes are not the horizontal ones: US_FEET is 3 here but 5 in a horizontal
  // block, and INTL_FEET is 4 here but 6 there. The defaults are datum 9, units 2 and offset 0.
  const Case cases[] = {
      {"OFFSET 0.5\n", 9, 2, 0.5f},
      {"DATUM NAVD88\nUNITS US_FEET\n", 7, 3, 0.0f},
      {"VERTICAL_DATUM MLLW\nVERTICAL_UNITS INTL_FEET\nVERTICAL_OFFSET -1.25\n", 3, 4, -1.25f},
      {"DATUM SWL\nUNITS FEET\n", 0, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GRID_DEFAULTS();
    run_cards("VERTICAL_PROJECTION_BEGIN\n" + c.body + "VERTICAL_PROJECTION_END\n");
    const auto& p = grid_def.gridproj;
    EXPECT_EQ(p.vdatum, c.vdatum);
    EXPECT_EQ(p.vunits, c.vunits);
    EXPECT_FLOAT_EQ(p.voffset, c.voffset);
    // The horizontal system keeps its default, although both kinds of block share words such as
    // DATUM and UNITS.
    EXPECT_EQ(p.hsystem, 22);
  }
}

TEST_F(GridCards, LongBlockIsReadToItsEndLine) {
  std::string body;
  // Puts twelve comment lines ahead of the only keyword. A reader that gave up after fewer lines
  // would miss COORDINATE_SYSTEM and leave hsystem at 22.
  for (int m = 0; m < 12; ++m) body += "! comment " + std::to_string(m) + "\n";
  const auto unclaimed = run_cards("HORIZONTAL_PROJECTION_BEGIN\n" + body +
                                   "COORDINATE_SYSTEM UTM\nHORIZONTAL_PROJECTION_END\n");
  EXPECT_TRUE(unclaimed.empty());
  EXPECT_EQ(grid_def.gridproj.hsystem, 1);
}

// A line whose first word the block does not know is passed over with one warning naming the
// card file, the line and the word: a misspelt keyword leaves its field as it was.
TEST_F(GridCards, UnknownWordsInABlockAreNamedInAWarning) {
  struct Case {
    std::string text;
    std::string warning;
    bool to_diag;
  };
  const std::string file = (dir / "bay.zrcards").string();
  // The two kinds of block report differently: a horizontal block warns on the console only, a
  // vertical one in the diagnostic file as well.
  const Case cases[] = {
      {"HORIZ_PROJ_BEGIN\nCOORDINATE_SYSTEM STATE_PLANE\nCOORDINATE_ZONES 3104\nHORIZ_PROJ_END\n",
       "WARNING: Unknown word COORDINATE_ZONES in a horizontal projection block, line 3 of " +
           file + ": the line is passed over",
       false},
      {"VERT_PROJ_BEGIN\n! units\nVERTICAL_UNIT FEET\nVERT_PROJ_END\n",
       "WARNING: Unknown word VERTICAL_UNIT in a vertical projection block, line 3 of " + file +
           ": the line is passed over",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GRID_DEFAULTS();
    // Removes what the previous case left, since the check below looks for the warning's presence
    // or absence in this file.
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap;
    const auto unclaimed = run_cards(c.text + "GRID_ANGLE 30\n");
    EXPECT_TRUE(unclaimed.empty());
    // The warning must be the whole console output, so a second message or a repeat fails too.
    EXPECT_EQ(cap.lines(), std::vector<std::string>{c.warning});
    EXPECT_EQ(grid_def.gridproj.zone, 0);    // the misspelt keyword set nothing
    EXPECT_EQ(grid_def.gridproj.vunits, 2);  // METERS
    EXPECT_FLOAT_EQ(grid_def.gridangle, 330.0f);
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    EXPECT_EQ(diag.find(c.warning) != std::string::npos, c.to_diag) << diag;
  }
}

// Errors of the grid cards and projection blocks: console, and the diagnostic file where the
// block writes there.
TEST_F(GridCards, ProjectionBlockErrors) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;  // expected console lines after the empty line
    bool to_diag;
  };
  // Values are matched whole and by case: nad83 is refused where NAD83 is taken, and neither the
  // longer UTM_ZONE nor the shortened US_FEE or NAVD passes for a known word. A nested block is
  // noticed even when its begin line uses the other spelling. As with warnings, only vertical
  // blocks also write to the diagnostic file.
  const Case cases[] = {
      {"HORIZ_PROJ_BEGIN\nCOORDINATE_DATUM nad83\nHORIZ_PROJ_END\n",
       {"ERROR: Invalid Input Horizontal Coordinate Datum: ", "nad83",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": COORDINATE_DATUM nad83"},
       false},
      {"HORIZ_PROJ_BEGIN\nCOORDINATE_DATUM WGS84\nHORIZ_PROJ_END\n",
       {"ERROR: Invalid Input Horizontal Coordinate Datum: ", "WGS84",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": COORDINATE_DATUM WGS84"},
       false},
      {"HORIZ_PROJ_BEGIN\nCOORDINATE_SYSTEM UTM_ZONE\nHORIZ_PROJ_END\n",
       {"ERROR: Invalid Input Horizontal Coordinate System: ", "UTM_ZONE",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": COORDINATE_SYSTEM UTM_ZONE"},
       false},
      {"HORIZ_PROJ_BEGIN\nHORIZONTAL_UNITS US_FEE\nHORIZ_PROJ_END\n",
       {"ERROR: Invalid Input Horizontal Coordinate Units: ", "US_FEE",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": HORIZONTAL_UNITS US_FEE"},
       false},
      {"HORIZ_PROJ_BEGIN\nHORIZONTAL_PROJECTION_BEGIN\n",
       {"ERROR: Found a horizontal projection block within another ",
        "       horizontal projection block",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": HORIZONTAL_PROJECTION_BEGIN",
        "   Check input card file and press any key to continue."},
       false},
      {"VERT_PROJ_BEGIN\nDATUM NAVD\nVERT_PROJ_END\n",
       {"ERROR: Invalid Input Vertical Coordinate Datum: ", "NAVD",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": DATUM NAVD"},
       true},
      {"VERT_PROJ_BEGIN\nUNITS METRES\nVERT_PROJ_END\n",
       {"ERROR: Invalid Input Vertical Coordinate Units: ", "METRES",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": UNITS METRES"},
       true},
      {"VERT_PROJ_BEGIN\nVERT_PROJ_BEGIN\n",
       {"ERROR: Found a vertical projection block within another ",
        "       vertical projection block",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": VERT_PROJ_BEGIN",
        "   Check input card file and press any key to continue."},
       true},
      {"HORIZ_PROJ_BEGIN\nZONE eighteen\nHORIZ_PROJ_END\n",
       {"ERROR: Could not read the value on a horizontal projection block line",
        "  Line 2 of " + (dir / "bay.zrcards").string() + ": ZONE eighteen"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GRID_DEFAULTS();
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(run_cards(c.text), FatalStop);
    const auto lines = cap.lines();
    // One line more than the case lists, for the empty line that comes first; this also keeps the
    // iterator range below inside the vector.
    ASSERT_GE(lines.size(), c.lines.size() + 1);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + c.lines.size()),
              c.lines);
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    // Tested in both directions: a horizontal error found in the diagnostic file fails just as a
    // vertical one missing from it does.
    EXPECT_EQ(diag.find(c.lines[0]) != std::string::npos, c.to_diag) << diag;
  }
}

// A projection block without its end line stops as every card block does, naming the card
// file and the block's first line; a block that meets another block's begin line stops there.
TEST_F(GridCards, ProjectionBlockWithoutEndStops) {
  const std::string file = (dir / "bay.zrcards").string();
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"HORIZ_PROJ_BEGIN\nCOORDINATE_SYSTEM UTM\n",
       {"ERROR: The block that starts at line 1 of " + file,
        "       (HORIZ_PROJ_BEGIN) has no HORIZONTAL_PROJECTION_END line before the end of the "
        "file."}},
      {"VERT_PROJ_BEGIN\nOFFSET 1\n",
       {"ERROR: The block that starts at line 1 of " + file,
        "       (VERT_PROJ_BEGIN) has no VERTICAL_PROJECTION_END line before the end of the "
        "file."}},
      {"HORIZ_PROJ_BEGIN\n  ! zone of the survey\nZONE 18\nVERT_PROJ_BEGIN\n",
       {"ERROR: The block that starts at line 1 of " + file,
        "       (HORIZ_PROJ_BEGIN) has no HORIZONTAL_PROJECTION_END line before another block "
        "or the end of the cards:",
        "  Line 4 of " + file + ": VERT_PROJ_BEGIN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    GRID_DEFAULTS();
    ConsoleCapture cap("\n");
    EXPECT_THROW(run_cards(c.text), FatalStop);
    const auto lines = cap.lines();
    ASSERT_GE(lines.size(), c.lines.size());
    // The comparison starts at the first console line, since this message has no empty line ahead
    // of it, unlike the errors raised inside a block.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.lines.size()), c.lines);
  }
}

}  // namespace
}  // namespace zor
