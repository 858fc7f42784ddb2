// PARENT blocks of boundaries: parents shared by grid file, values merged and conflicts
// refused, the missing parent file names derived, and the parent start tied to the run's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "grid/grid_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/date_lib.h"
#include "util/run_def.h"

namespace zor {
namespace {

class BndParent : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    BND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    test::write_file(dir / "bay.bid", "1\n1\n1\n");
    for (const char* f : {"sea.zrcards", "sea_grid.h5", "sea_wse.h5", "other_wse.h5", "sea_vel.h5",
                          "fort.14", "fort.15", "gulf.14", "gulf.ctl", "sea_grid.zrcards"})
      test::write_file(dir / f, "");
  }
  void TearDown() override { card_file_close(); }

  void read(const std::string& text) { test::offer_cards(BND_CARDS, dir / "bay.zrcards", text); }
  std::string read_quiet(const std::string& text) {
    ConsoleCapture cap;
    read(text);
    return cap.output();
  }
  std::string read_stops(const std::string& text) {
    ConsoleCapture cap;
    EXPECT_THROW(read(text), FatalStop) << text;
    return cap.output();
  }
  // A nested boundary block: a WSE block with its order, a VEL block when vel, the parent lines.
  static std::string nested(const std::string& parent, int order = 2, bool vel = false,
                            int velorder = 1) {
    std::string t = "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n   TIME_INTERP_ORDER " +
                    std::to_string(order) + "\n  WSE_END\n";
    if (vel) t += "  VEL_BEGIN\n   ORDER " + std::to_string(velorder) + "\n  VEL_END\n";
    return t + "  PARENT_BEGIN\n" + parent + "  PARENT_END\nBOUNDARY_END\n";
  }
  std::string path(const char* f) const { return (dir / f).string(); }

  test::TempDir dir;
};

TEST_F(BndParent, BlocksNamingOneGridShareOneParentWithTheLargestOrders) {
  read_quiet(
      nested("   CONTROL_FILE sea.zrcards\n   WSE_FILE sea_wse.h5 Sim/Water_Elevation\n", 1) +
      nested("   GRID_FILE sea_grid.h5\n", 3, true, 2) +
      nested("   GRID_FILE sea_grid.h5\n   WSE_FILE sea_wse.h5 Sim/Water_Elevation\n", 2));
  const auto& b = bnd_def;
  ASSERT_EQ(b.nparentsim, 1);
  ASSERT_EQ(b.nnestwsebnd, 2);
  ASSERT_EQ(b.nnestwsevelbnd, 1);
  const auto& p = b.parentsim(1);
  EXPECT_EQ(b.nestwsebnd(1).parent, 1);
  EXPECT_EQ(b.nestwsebnd(2).parent, 1);
  EXPECT_EQ(b.nestwsevelbnd(1).parent, 1);
  EXPECT_EQ(p.order, 3);
  EXPECT_EQ(p.velorder, 2);
  EXPECT_TRUE(p.readvel);
  // The first block's control file gave the grid; the later blocks changed nothing they left out.
  EXPECT_EQ(p.grdfile, path("sea_grid.h5"));
  EXPECT_EQ(p.ctlfile, path("sea.zrcards"));
  EXPECT_EQ(p.wsefile, path("sea_wse.h5"));
  EXPECT_EQ(p.wsepath, "Sim/Water_Elevation");
  EXPECT_EQ(b.nestwsebnd(1).order, 1);
  EXPECT_EQ(b.nestwsevelbnd(1).order, 3);
  EXPECT_EQ(b.nestwsevelbnd(1).velorder, 2);
}

TEST_F(BndParent, AKindEightUserSetsReadvelWhateverTheBlockOrder) {
  for (bool velfirst : {true, false}) {
    SCOPED_TRACE(velfirst);
    BND_DEFAULTS();
    const std::string wse = nested("   GRID_FILE sea_grid.h5\n");
    const std::string vel = nested("   GRID_FILE sea_grid.h5\n", 2, true);
    read_quiet(velfirst ? vel + wse : wse + vel);
    ASSERT_EQ(bnd_def.nparentsim, 1);
    EXPECT_TRUE(bnd_def.parentsim(1).readvel);
  }
}

TEST_F(BndParent, DifferentValuesForOneParentStopNamingBothLines) {
  struct Case {
    std::string second;
    const char* what;
  };
  const Case cases[] = {
      {"   GRID_FILE sea_grid.h5\n   WSE_FILE other_wse.h5 Sim/Water_Elevation\n",
       "water-level files"},
      {"   GRID_FILE sea_grid.h5\n   RELATIVE_START_TIME 3\n", "start times"},
      {"   GRID_FILE sea_grid.h5\n   CONTROL_FILE fort.15\n", "control files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    BND_DEFAULTS();
    // First block: lines 5 (CONTROL_FILE), 6 (WSE_FILE), 7 (RELATIVE_START_TIME).
    const std::string first = nested(
        "   CONTROL_FILE sea.zrcards\n   WSE_FILE sea_wse.h5 Sim/Water_Elevation\n"
        "   RELATIVE_START_TIME -6\n");
    const std::string out = read_stops(first + nested(c.second));
    EXPECT_NE(out.find(std::string("give different ") + c.what), std::string::npos) << out;
    // The second block's differing line is its sixth: line 11 + 8 = 19 of the file.
    EXPECT_NE(out.find("Line 19 of"), std::string::npos) << out;
  }
  // The same values again are no conflict.
  BND_DEFAULTS();
  const std::string same = nested("   GRID_FILE sea_grid.h5\n   RELATIVE_START_TIME 2 hours\n");
  read_quiet(same + same);
  EXPECT_EQ(bnd_def.nparentsim, 1);
}

TEST_F(BndParent, MissingFileNamesAreDerivedFromTheOther) {
  struct Case {
    const char* grid;
    const char* ctl;
    const char* wantgrid;
    const char* wantctl;
  };
  // A parent card file names its own grid, which may be a telescoping file: the grid name
  // derived from it need not exist (lagoon.zrcards has no lagoon_grid.h5).
  test::write_file(dir / "lagoon.zrcards", "TELESCOPING lagoon.tel\n");
  const Case cases[] = {
      {"", "sea.zrcards", "sea_grid.h5", "sea.zrcards"},
      {"", "lagoon.zrcards", "lagoon_grid.h5", "lagoon.zrcards"},
      {"fort.14", "", "fort.14", "fort.15"},
      {"gulf.14", "", "gulf.14", "gulf.ctl"},  // no gulf.15
      {"sea_grid.h5", "", "sea_grid.h5", "sea_grid.zrcards"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + "|" + c.ctl);
    std::string grid = *c.grid ? path(c.grid) : "";
    std::string ctl = *c.ctl ? path(c.ctl) : "";
    BND_PARENT_FILES(grid, ctl);
    EXPECT_EQ(grid, path(c.wantgrid));
    EXPECT_EQ(ctl, path(c.wantctl));
  }
  struct Bad {
    const char* grid;
    const char* ctl;
    const char* message;
  };
  const Bad bad[] = {
      {"", "", "ERROR: Must specify at the parent grid or control file"},
      {"", "sea.txt", "ERROR: Invalid Parent Control File Name:"},
      {"missing.14", "", "ERROR: Could not find Parent Grid File:"},
      {"bay.bid", "", "ERROR: Invalid Parent Grid File Name"},
      {"sea_wse.h5", "", "ERROR: Could not find Parent Control File:"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.message);
    std::string grid = *c.grid ? path(c.grid) : "";
    std::string ctl = *c.ctl ? path(c.ctl) : "";
    ConsoleCapture cap;
    EXPECT_THROW(BND_PARENT_FILES(grid, ctl), FatalStop);
    EXPECT_NE(cap.output().find(c.message), std::string::npos) << cap.output();
  }
}

TEST_F(BndParent, TheParentStartIsTiedToTheRunStartWhateverTheCardOrder) {
  // The PARENT block comes before the run's start date is known.
  read_quiet(nested("   GRID_FILE fort.14\n   STARTING_DATE_TIME 2005-02-02 06:00\n") +
             nested("   GRID_FILE gulf.14\n   RELATIVE_START_TIME -6\n") +
             nested("   GRID_FILE sea_grid.h5\n"));
  ASSERT_EQ(bnd_def.nparentsim, 3);
  run_def.iyrstart = 2005;
  run_def.jdaystart = DATE_TIME_TO_JULIAN(2005, 2, 1, 6, 0, 0);
  auto& date = bnd_def.parentsim(1);
  BND_PARENT_TIMES(date, -999.0);
  EXPECT_NEAR(date.toffset, 24.0, 1e-9);
  EXPECT_NEAR(date.startjd, run_def.jdaystart + 1.0, 1e-9);
  auto& rel = bnd_def.parentsim(2);
  BND_PARENT_TIMES(rel, -999.0);
  EXPECT_NEAR(rel.toffset, -6.0, 1e-9);
  EXPECT_NEAR(rel.startjd, run_def.jdaystart - 0.25, 1e-9);
  // No start in the block: the parent card file's date, 36 hours before the run's start.
  auto& card = bnd_def.parentsim(3);
  BND_PARENT_TIMES(card, run_def.jdaystart - 1.5);
  EXPECT_NEAR(card.toffset, -36.0, 1e-9);
  // Without any start the run stops; so does a date when the run has none.
  parent_sim_type none;
  EXPECT_THROW(
      {
        ConsoleCapture cap;
        BND_PARENT_TIMES(none, -999.0);
      },
      FatalStop);
  run_def.iyrstart = 0;
  parent_sim_type dated = bnd_def.parentsim(1);
  ConsoleCapture cap;
  EXPECT_THROW(BND_PARENT_TIMES(dated, -999.0), FatalStop);
  EXPECT_NE(cap.output().find("STARTING_DATE_TIME"), std::string::npos) << cap.output();
}

// A parent's start relative to the run names a date: the dates count the years 1 to 9999, so
// an offset beyond 9999 years (8.76e7 h) stops at its card, whatever its units word, where one
// of 1e30 h went on to print the date "1899-12--2147483618" and overflow the day number.
TEST_F(BndParent, ARelativeStartTimeNoDateCanHoldStopsAtItsCard) {
  struct Case {
    const char* value;
    bool stops;
    double hours;
  };
  const Case cases[] = {
      {"1e30", true, 0.0},        {"-1e30 hrs", true, 0.0},
      {"3.66e6 days", true, 0.0},  // 8.78e7 h
      {"9e7", true, 0.0},         {"8e7", false, 8.0e7},
      {"-5 hrs", false, -5.0},    {"3650 days", false, 87600.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BND_DEFAULTS();
    // RELATIVE_START_TIME stands on the eighth line, after GRID_FILE.
    const std::string text =
        nested(std::string("   GRID_FILE sea_grid.h5\n   RELATIVE_START_TIME ") + c.value + "\n");
    if (c.stops) {
      const std::string out = read_stops(text);
      EXPECT_NE(out.find("ERROR: Invalid value"), std::string::npos) << out;
      EXPECT_NE(out.find("for card RELATIVE_START_TIME"), std::string::npos) << out;
      EXPECT_NE(out.find("A relative start time must lie between -8.76e+07 and 8.76e+07 hrs"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find("Line 8 of"), std::string::npos) << out;
    } else {
      read_quiet(text);
      ASSERT_EQ(bnd_def.nparentsim, 1);
      EXPECT_NEAR(bnd_def.parentsim(1).toffset, c.hours, 1e-6 * std::fabs(c.hours));
    }
  }
}

TEST_F(BndParent, OrderCardsAreClampedAndAParentBlockAloneWarns) {
  const std::string out = read_quiet(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n PARENT_BEGIN\n  GRID_FILE sea_grid.h5\n"
      "  ORDER 7\n PARENT_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n PARENT_BEGIN\n  GRID_FILE sea_grid.h5\n"
      "  ORDER 0\n PARENT_END\nBOUNDARY_END\n");
  EXPECT_NE(out.find("WARNING: WSE block not specified for nested BC"), std::string::npos);
  ASSERT_EQ(bnd_def.nnestwsebnd, 2);
  EXPECT_EQ(bnd_def.nestwsebnd(1).order, 3);
  EXPECT_EQ(bnd_def.nestwsebnd(2).order, 1);
}

}  // namespace
}  // namespace zor
