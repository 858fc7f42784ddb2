// Wind cards and their blocks, read as the card loop offers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "output/out_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

// Writes small card texts to a file, runs the wind reader over them and checks what it leaves in
// the globals wind_def and out_def, which cards it hands back, and what it prints when it stops.
// Those globals outlive a test, so the fixture resets them before each one. A test that offers
// several texts must call WIND_DEFAULTS itself between them, or an earlier text's values and
// stations remain. Console output also piles up within a test, so loops that look for a message
// clear the capture before each case.
class WindCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    out_def = OutDef{};
    WIND_DEFAULTS();
    // The trailing slash matters: WindCurveCardsAndBlock compares wndpath with this whole string.
    run_def.flowpath = dir.path().string() + "/";
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  // Runs before the fixture's members are destroyed, so the diagnostics path is dropped while dir
  // still exists.
  void TearDown() override { diag_set_path({}); }
  // Offers the text as a card file; returns the cards the wind reader did not claim.
  std::vector<std::string> offer(const std::string& text) {
    // The file name is the same on each call, which lets the tests of stops look for dir /
    // "case.zrcards" in the message.
    return test::offer_cards(WIND_CARDS, dir / "case.zrcards", text);
  }
  test::TempDir dir;
  ConsoleCapture con;
};

TEST_F(WindCards, SettingsTakeTheirValuesAndUnits) {
  struct Case {
    std::string text;
    // A pointer to member lets one table check different fields of wind_def, read below as
    // wind_def.*c.field.
    float WindDef::*field;
    float expect;
  };
  // The scale factor multiplies a fixed 0.4, not the coefficient in force: 1.5 gives 0.6, and 2
  // after a coefficient of 0.5 gives 2 x 0.4 = 0.8, not 1.0.
  const std::vector<Case> cases = {
      {"WIND_DRAG_SCALE_FACTOR 1.5", &WindDef::wdragcoef, 0.6f},
      {"WIND_DRAG_COEFFICIENT 0.5", &WindDef::wdragcoef, 0.5f},
      // the later of the two drag cards wins
      {"WIND_DRAG_COEFFICIENT 0.5\nWIND_DRAG_SCALE_FACTOR 2", &WindDef::wdragcoef, 0.8f},
      {"WIND_VELOCITY_FACTOR 1.2", &WindDef::wndfac, 1.2f},
      {"ANEMOMETER_HEIGHT 33 feet", &WindDef::anemoheight, 33 * 0.3048f},
      {"ANEMOMETER_HEIGHT 10", &WindDef::anemoheight, 10.0f},
      {"AMBIENT_ATM_PRESSURE 1013.25", &WindDef::pamb, 1013.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this a card that set nothing could pass on the value left by the row before.
    WIND_DEFAULTS();
    EXPECT_TRUE(offer(c.text).empty());
    // The tolerance is relative, about 0.01 for 1013.25 and 5e-6 for 0.5, so a row's expected
    // value must be above 0.
    EXPECT_NEAR(wind_def.*c.field, c.expect, 1e-5f * c.expect);
  }
  // 33 feet is 10.058 m
  WIND_DEFAULTS();
  offer("ANEMOMETER_HEIGHT 33 feet");
  // The table works out its expectation with the factor 0.3048; this literal checks the result
  // apart from it. 33 x 0.3048 = 10.0584, which is 4e-4 from 10.058 and so just inside the
  // tolerance.
  EXPECT_NEAR(wind_def.anemoheight, 10.058f, 5e-4f);
}

TEST_F(WindCards, FrameTimeIncrementAndTimeList) {
  // The word is matched with its case: "lagrangian" gives 0, as does a word that names no frame,
  // such as STILL, and neither stops the run.
  const std::vector<std::pair<std::string, int>> frames = {{"WIND_REFERENCE_FRAME LAGRANGIAN", 1},
                                                           {"WIND_RELATIVE_VELOCITY LAG", 1},
                                                           {"WIND_REFERENCE_FRAME lagrangian", 0},
                                                           {"WIND_REFERENCE_FRAME EULERIAN", 0},
                                                           {"WIND_REFERENCE_FRAME STILL", 0}};
  for (const auto& [text, frame] : frames) {
    SCOPED_TRACE(text);
    // Starts from the opposite value, so the card has to write the field. This shows that STILL
    // sets 0 rather than leaving the frame as it was.
    wind_def.windframe = 1 - frame;
    offer(text);
    EXPECT_EQ(wind_def.windframe, frame);
  }
  // dtwnd is held in hours, while a number without a units word is taken as seconds: 3600 s, 1 hrs
  // and 60 min all come to 1.0. The STRESS_PRESSURE card writes the same field.
  for (const char* text : {"WIND_TIME_INCREMENT 3600", "WIND_TIME_INCREMENT 1 hrs",
                           "STRESS_PRESSURE_TIME_INCREMENT 60 min"}) {
    SCOPED_TRACE(text);
    wind_def.dtwnd = 0.0;
    offer(text);
    EXPECT_NEAR(wind_def.dtwnd, 1.0, 1e-12);
  }
  // This card's value goes to the wind output group in out_def, not to wind_def, which is why
  // SetUp resets out_def too.
  offer("WIND_OUT_TIMES_LIST 3");
  EXPECT_EQ(out_def.outgrp(kGrpWind).itlist, 3);
  // The first two numbers are the counts niwnd and njwnd; the four after them fill wndgrd from
  // index 0, so 40.5 lands at index 0 and 0.2 at index 3.
  offer("WIND_GRID_PARAMETERS 10 12 40.5 -76.25 0.1 0.2");
  EXPECT_EQ(wind_def.niwnd, 10);
  EXPECT_EQ(wind_def.njwnd, 12);
  EXPECT_FLOAT_EQ(wind_def.wndgrd[0], 40.5f);
  EXPECT_FLOAT_EQ(wind_def.wndgrd[1], -76.25f);
  EXPECT_FLOAT_EQ(wind_def.wndgrd[3], 0.2f);
}

// Each card on its own (gridded files of two kinds in one run stop: one_wind_input_test).
TEST_F(WindCards, GriddedFileCardsSetKindAndSwitches) {
  offer("WIND_FLEET_FILE fleet.dat");
  EXPECT_FALSE(wind_def.presfldon);
  EXPECT_TRUE(wind_def.wndfldon);
  EXPECT_EQ(wind_def.wndfldkind, 3);
  // fldcard has to contain the card's name; the test leaves open what else it holds.
  EXPECT_NE(wind_def.fldcard.find("WIND_FLEET_FILE"), std::string::npos);
  WIND_DEFAULTS();
  // The next card is expected to give kind 0, so the field starts at another value to prove that
  // the card wrote it.
  wind_def.wndfldkind = 3;
  offer("OCEANWEATHER_XY_FILE grid.xy");
  EXPECT_EQ(wind_def.wndfldkind, 0);
  EXPECT_TRUE(wind_def.wndxyon);
  WIND_DEFAULTS();
  offer("WIND_PRESSURE_FLEET_FILE met.dat");
  EXPECT_EQ(wind_def.wndfldkind, 6);
  EXPECT_TRUE(wind_def.presfldon);
  WIND_DEFAULTS();
  offer("STRESS_PRESSURE_SINGLE_FILE met.dat");
  EXPECT_EQ(wind_def.wndfldkind, 7);
}

// The last line lies outside the block and must come back unclaimed. A reader that ran past
// WIND_PRESSURE_END would swallow it, and one that ended early would hand back block keywords such
// as FILE along with it.
TEST_F(WindCards, BlocksReadToTheirEndKeyword) {
  // Five lines with the end line: every line belongs to the block.
  EXPECT_TRUE(offer("WIND_PRESSURE_BEGIN\n"
                    "  FILE met.dat\n"
                    "  GRID_PARAM 3 4 10.0 20.0 0.5 0.25\n"
                    "  TIME_INCREMENT 30 min\n"
                    "  XY_FILE pts.xy\n"
                    "  DEFAULT_PRESSURE 1013\n"
                    "WIND_PRESSURE_END\n"
                    "NOT_A_WIND_CARD 1\n") == std::vector<std::string>{"NOT_A_WIND_CARD"});
  // A reference to the global, so the checks after the second WIND_DEFAULTS see the new values
  // without binding it again.
  const auto& w = wind_def;
  // The gridded file's name is kept as written, with no directory put before it, unlike the names
  // from the WIND_INPUT_CURVE and ATM_PRESSURE_INPUT_CURVE cards.
  EXPECT_EQ(w.wndfile, "met.dat");
  EXPECT_EQ(w.njwnd, 4);
  // 30 min is 0.5 h.
  EXPECT_NEAR(w.dtwnd, 0.5, 1e-12);
  EXPECT_EQ(w.wndxyfile, "pts.xy");
  EXPECT_EQ(w.presdef, 1013.0f);
  EXPECT_EQ(w.wndfldkind, 6);
  EXPECT_TRUE(w.wndfldon && w.presfldon && w.wndxyon);

  WIND_DEFAULTS();
  EXPECT_TRUE(offer("OCEANWEATHER_BEGIN\n  WIND_FILE a.win\n  PRESSURE_FILE a.pre\n"
                    "OCEANWEATHER_END\n")
                  .empty());
  EXPECT_EQ(w.wndfile, "a.win");
  EXPECT_EQ(w.presfile, "a.pre");
  EXPECT_TRUE(w.wndfldon && w.presfldon);
  EXPECT_EQ(w.wndfldkind, 0);
}

TEST_F(WindCards, MetStationBlockOfAnyLength) {
  // 25 lines: comments and blank lines count for nothing; every keyword is taken.
  std::string text = "MET_STATION_BEGIN\n  NAME  BUOY1\n";
  for (int k = 0; k < 10; ++k) text += "! comment " + std::to_string(k) + "\n";
  // The unknown keyword stands before WIND_CURVE on purpose: the file and path checked below show
  // that reading goes on after the warning.
  text +=
      "\n# another comment\n  COORDINATES 1000.5 2000.25\n  WIND_FACTOR 1.1\n"
      "  ANEMOMETER_HEIGHT 5 m\n  SMOOTHING_ITERATIONS 2\n  SMOOTHING_WIDTH 4\n"
      "  POWER_PARAMETER 7\n  UNKNOWN_WORD 3\n  WIND_CURVE wind.h5 Met/Buoy1\n"
      "MET_STATION_END\n"
      "MET_STA_BEGIN\n  STATION_NAME SECOND\n  POWER_PARAMETER 0.5\n  SMOOTHING_WIDTH 0\n"
      "MET_STA_END\n";
  EXPECT_TRUE(offer(text).empty());
  const auto& w = wind_def;
  // The count and the vector's size must agree. Both are asserted, not just expected, because the
  // checks below index metsta[0] and metsta[1] and would run past a shorter vector.
  ASSERT_EQ(w.nmetsta, 2);
  ASSERT_EQ(w.metsta.size(), 2u);
  EXPECT_TRUE(w.metstaon);
  const auto& s = w.metsta[0];
  EXPECT_EQ(s.name, "BUOY1");
  EXPECT_EQ(s.x, 1000.5f);
  EXPECT_EQ(s.y, 2000.25f);
  // -999 is what a station's longitude holds when its block gives none.
  EXPECT_EQ(s.lon, -999.0f);
  EXPECT_FLOAT_EQ(s.wndfac, 1.1f);
  EXPECT_FLOAT_EQ(s.anemoheight, 5.0f);
  EXPECT_EQ(s.nsmooth, 2);
  // A width is made odd: the 4 given becomes 5, and the second station's 0 becomes 1.
  EXPECT_EQ(s.wsmooth, 5);
  // The power is held between 1 and 5 without a stop: 7 comes down to 5, and the second station's
  // 0.5 goes up to 1.
  EXPECT_EQ(s.power, 5.0f);
  EXPECT_EQ(s.file, "wind.h5");
  EXPECT_EQ(s.path, "Met/Buoy1");
  // The second block uses the shorter MET_STA_BEGIN and STATION_NAME, which work as
  // MET_STATION_BEGIN and NAME do.
  EXPECT_EQ(w.metsta[1].name, "SECOND");
  EXPECT_EQ(w.metsta[1].power, 1.0f);
  EXPECT_EQ(w.metsta[1].wsmooth, 1);
  EXPECT_EQ(w.metsta[1].irec, 1);
  // The projection is untouched without latitude or longitude.
  EXPECT_NE(w.wndproj.hsystem, kSysGeographic);
  // The unknown keyword is reported, naming it.
  EXPECT_NE(con.output().find("WARNING: Unknown keyword UNKNOWN_WORD"), std::string::npos);
}

// The inner end keyword closes just the projection, so COORDINATES after it still belongs to the
// station. The projection itself is stored in wind_def, not in the station.
TEST_F(WindCards, ProjectionInsideAStationBlock) {
  EXPECT_TRUE(offer("MET_STATION_BEGIN\n  NAME B1\n  HORIZONTAL_PROJECTION_BEGIN\n"
                    "    COORDINATE_SYSTEM UTM\n    COORDINATE_ZONE 18\n"
                    "  HORIZONTAL_PROJECTION_END\n  COORDINATES 400000 3900000\n"
                    "MET_STATION_END\n")
                  .empty());
  EXPECT_EQ(wind_def.wndproj.hsystem, kSysUtm);
  EXPECT_EQ(wind_def.wndproj.zone, 18);
  EXPECT_EQ(wind_def.metsta[0].x, 400000.0f);
}

TEST_F(WindCards, StationLongitudeIsPositiveWest) {
  // The sign is turned for 75.5 and -75.5, while 180 and 200 are kept as given. The combined card
  // takes the latitude first and treats its longitude the same way.
  const std::vector<std::pair<std::string, float>> cases = {
      {"LONGITUDE 75.5", -75.5f},
      {"LONGITUDE -75.5", 75.5f},
      {"LONGITUDE 200", 200.0f},
      {"LONGITUDE 180", 180.0f},
      {"LATITUDE_LONGITUDE 35.25 75.5", -75.5f},
  };
  for (const auto& [line, lon] : cases) {
    SCOPED_TRACE(line);
    // Station blocks add up, so without the reset metsta[0] would still be the first row's
    // station.
    WIND_DEFAULTS();
    offer("MET_STATION_BEGIN\n  " + line + "\nMET_STATION_END\n");
    EXPECT_EQ(wind_def.metsta[0].lon, lon);
    // Giving a longitude makes the shared projection geographic in degrees, which plain
    // COORDINATES do not.
    EXPECT_EQ(wind_def.wndproj.hsystem, kSysGeographic);
    EXPECT_EQ(wind_def.wndproj.hunits, kUnitDegrees);
  }
  // Reads the station left by the loop's last row, so the LATITUDE_LONGITUDE case must stay last
  // in the table.
  EXPECT_EQ(wind_def.metsta[0].lat, 35.25f);
  WIND_DEFAULTS();
  EXPECT_THROW(offer("MET_STATION_BEGIN\n  LONGITUDE 400\nMET_STATION_END\n"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Invalid value 400 for card LONGITUDE\n"
                              "  A longitude must lie between -360 and 360 deg\n  Line 2 of "),
            std::string::npos)
      << con.output();
}

// A time between snapshots beyond sense stops at its card, in a block as at the top level,
// naming the card file's line; a century is the longest taken.
TEST_F(WindCards, TimeIncrementBeyondSenseStops) {
  // The limit is 100 x 365.25 x 24 = 876600 h. The last row is one hour beyond it, and the limit
  // itself is offered after the loop and taken.
  for (const char* text :
       {"WIND_PRESSURE_BEGIN\n  FILE met.dat\n  TIME_INCREMENT 1e30 hrs\nWIND_PRESSURE_END\n",
        "WIND_TIME_INCREMENT 1e30 hrs", "WIND_TIME_INCREMENT -1 hrs",
        "WIND_TIME_INCREMENT 876601 hrs"}) {
    SCOPED_TRACE(text);
    WIND_DEFAULTS();
    con.clear();
    EXPECT_THROW(offer(text), FatalStop);
    EXPECT_NE(con.output().find("The time between wind snapshots must lie between 0 and 876600 "
                                "hrs (a century)"),
              std::string::npos)
        << con.output();
    EXPECT_NE(con.output().find("of " + (dir / "case.zrcards").string()), std::string::npos)
        << con.output();
  }
  WIND_DEFAULTS();
  offer("WIND_TIME_INCREMENT 876600 hrs");
  EXPECT_EQ(wind_def.dtwnd, 876600.0);
}

// A wind factor or a drag coefficient of 0 or below stops at its card, at the top level and in
// a block: a factor of -1 would turn every wind round, and the drag law squares its
// coefficient, so -0.4 would act as +0.4. A small factor above 0 is taken.
TEST_F(WindCards, FactorsAndDragCoefficientsOfZeroOrBelowStop) {
  const std::string factor = "The wind factor must be above 0";
  const std::string drag = "The wind drag coefficient (and its scale factor) must be above 0";
  struct Case {
    std::string text, rule, value;
  };
  // The value is expected as written on the card, so 0.0 must be reported as "0.0" and not as "0".
  const Case cases[] = {
      {"WIND_FACTOR -1", factor, "-1"},
      {"WIND_VELOCITY_FACTOR 0", factor, "0"},
      {"WIND_DRAG_COEFFICIENT -0.4", drag, "-0.4"},
      {"WIND_DRAG_SCALE_FACTOR 0.0", drag, "0.0"},
      {"WIND_CURVE_BEGIN\n  WIND_FACTOR -2\n  WIND_FILE w.tsd\nWIND_CURVE_END", factor, "-2"},
      {"MET_STATION_BEGIN\n  NAME A\n  WIND_FACTOR -1\nMET_STATION_END", factor, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WIND_DEFAULTS();
    con.clear();
    EXPECT_THROW(offer(c.text), FatalStop);
    // The text stops before the card's name because the name differs from row to row.
    EXPECT_NE(con.output().find("ERROR: Invalid value " + c.value + " for card "),
              std::string::npos)
        << con.output();
    EXPECT_NE(con.output().find(c.rule), std::string::npos) << con.output();
  }
  WIND_DEFAULTS();
  offer("WIND_FACTOR 0.01\nWIND_DRAG_COEFFICIENT 0.01");
  EXPECT_FLOAT_EQ(wind_def.wndfac, 0.01f);
  EXPECT_FLOAT_EQ(wind_def.wdragcoef, 0.01f);
}

// The ambient pressure is a sea-level pressure, 850 to 1100 mbar once converted from its units
// word: written in another unit without its word (101.0 meant as kPa, read as 101 mbar, drew
// the basin down 2.9 m) it stops at its line naming the unit it reads as; with its word it is
// taken (101.0 kPa = 1010 mbar, 29.83 inHg = 29.83 x 3386.39 / 100 = 1010.16 mbar).
TEST_F(WindCards, AmbientPressureInAnotherUnitStopsNamingIt) {
  // The block form of each row names this file. Its content is no curve, and the accepted rows
  // still pass, so the cards are read without reading the series.
  test::write_file(dir / "w.tsd", "x\n");
  struct Case {
    std::string card;
    float mbar;        // taken; unused when the card stops
    std::string hint;  // the rule's end; empty: taken
  };
  const Case cases[] = {
      {"AMBIENT_ATM_PRESSURE 101.0", 0, "; 101 reads as a pressure in kPa (1010.0 mbar)"},
      {"AMBIENT_ATM_PRESSURE 29.83", 0, "; 29.83 reads as a pressure in inHg (1010.2 mbar)"},
      {"AMBIENT_ATM_PRESSURE 101000", 0, "; 101000 reads as a pressure in Pa (1010.0 mbar)"},
      {"AMBIENT_ATM_PRESSURE 101.0 kPa", 1010.0f, ""},
      {"AMBIENT_ATM_PRESSURE 29.83 inHg", 1010.16f, ""},
      {"AMBIENT_ATM_PRESSURE 1010 hPa", 1010.0f, ""},
      {"AMBIENT_ATM_PRESSURE 1010", 1010.0f, ""},
  };
  for (const Case& c : cases) {
    for (const bool in_block : {false, true}) {
      const std::string text =
          in_block ? "WIND_CURVE_BEGIN\n  WIND_FILE w.tsd\n  " + c.card + "\nWIND_CURVE_END\n"
                   : c.card + "\n";
      SCOPED_TRACE(text);
      WIND_DEFAULTS();
      con.clear();
      if (c.hint.empty()) {
        offer(text);
        EXPECT_NEAR(wind_def.pamb, c.mbar, 0.01f);
        continue;
      }
      EXPECT_THROW(offer(text), FatalStop);
      // "AMBIENT_ATM_PRESSURE" has 20 characters, so substr(21) skips it and the space and leaves
      // the value as written, such as 29.83.
      EXPECT_NE(con.output().find("ERROR: Invalid value " + c.card.substr(21) +
                                  " for card AMBIENT_ATM_PRESSURE\n  A sea-level pressure must lie "
                                  "between 850 and 1100 mbar" +
                                  c.hint + ": write it in mbar (hPa)\n  Line " +
                                  (in_block ? "3" : "1") + " of "),
                std::string::npos)
          << con.output();
    }
  }
}

TEST_F(WindCards, WindCurveCardsAndBlock) {
  // Both files are created before the cards naming them are offered; the names are then expected
  // with the directory in front.
  test::write_file(dir / "wind.tsd", "x\n");
  test::write_file(dir / "pres.dat", "x\n");
  offer("WIND_INPUT_CURVE wind.tsd\nATM_PRESSURE_INPUT_CURVE pres.dat");
  const auto& w = wind_def;
  EXPECT_TRUE(w.wndcurvon && w.prescurvon);
  EXPECT_EQ(w.wndfile, (dir / "wind.tsd").string());
  EXPECT_EQ(w.presfile, (dir / "pres.dat").string());

  // A block without a directory of its own takes the card file's.
  WIND_DEFAULTS();
  EXPECT_TRUE(offer("WIND_CURVE_BEGIN\n  STATION_NAME 8651370\n  ANEMOMETER_HEIGHT 5\n"
                    "  AMBIENT_ATM_PRESSURE 1012\n  WIND_REFERENCE_FRAME LAGRANGIAN\n"
                    "WIND_CURVE_END\n")
                  .empty());
  EXPECT_TRUE(w.wndcurvon);
  // A station name is kept bare, with its directory apart in wndpath, and no file of that name has
  // to exist when the block is read.
  EXPECT_EQ(w.wndfile, "8651370");
  EXPECT_EQ(w.wndpath, run_def.flowpath);
  EXPECT_EQ(w.anemoheight, 5.0f);
  EXPECT_EQ(w.pamb, 1012.0f);
  EXPECT_EQ(w.windframe, 1);

  WIND_DEFAULTS();
  offer("WIND_CURVE_BEGIN\n  STATION_NAME B1\n  STATION_PATH met/\nWIND_CURVE_END\n");
  EXPECT_EQ(w.wndpath, "met/");
}

TEST_F(WindCards, BlockWithoutEndStopsNamingItsFirstLine) {
  EXPECT_THROW(offer("WIND_DRAG_SCALE_FACTOR 1\nWIND_CURVE_BEGIN\n  STATION_NAME B1\n"), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(
      out.find("ERROR: The block that starts at line 2 of " + (dir / "case.zrcards").string()),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("has no WIND_CURVE_END line"), std::string::npos) << out;
}

TEST_F(WindCards, UnreadableValuesStopNamingCardAndLine) {
  // A word for a value with a unit is named as written by the reader of such values.
  const struct {
    // The wording depends on the kind of card: a plain number gives "Could not read" even when it
    // is absent, while a value with a unit tells "Missing" from "Invalid" and quotes the units
    // word too, as in "x hrs".
    const char* text;
    const char* message;
  } cases[] = {
      {"WIND_FACTOR abc", "ERROR: Could not read the value of card WIND_FACTOR"},
      {"WIND_DRAG_SCALE_FACTOR", "ERROR: Could not read the value of card WIND_DRAG_SCALE_FACTOR"},
      {"ANEMOMETER_HEIGHT", "ERROR: Missing value for card ANEMOMETER_HEIGHT"},
      {"ANEMOMETER_HEIGHT tall", "ERROR: Invalid value tall for card ANEMOMETER_HEIGHT"},
      {"WIND_TIME_INCREMENT x hrs", "ERROR: Invalid value x hrs for card WIND_TIME_INCREMENT"},
      {"WIND_OUT_TIMES_LIST one", "ERROR: Could not read the value of card WIND_OUT_TIMES_LIST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    con.clear();
    EXPECT_THROW(offer(std::string("! first line\n") + c.text), FatalStop);
    EXPECT_NE(con.output().find(c.message), std::string::npos) << con.output();
    EXPECT_NE(con.output().find("Line 2 of"), std::string::npos) << con.output();
  }
  // Inside a block as well.
  con.clear();
  EXPECT_THROW(offer("MET_STATION_BEGIN\n  POWER_PARAMETER high\nMET_STATION_END\n"), FatalStop);
  EXPECT_NE(con.output().find("card POWER_PARAMETER"), std::string::npos);
}

TEST_F(WindCards, OtherCardsAreLeftToOtherReaders) {
  // Card names are matched whole and with their case: WIND_SPEED shares a prefix with wind cards
  // and wind_factor differs from one just in case, yet both come back, in file order.
  EXPECT_EQ(offer("WIND_SPEED 3\nwind_factor 2\n"),
            (std::vector<std::string>{"WIND_SPEED", "wind_factor"}));
  // The factor keeps its default of 1, so the lower-case card was not acted on before being handed
  // back.
  EXPECT_EQ(wind_def.wndfac, 1.0f);
}

}  // namespace
}  // namespace zor
