// Friction cards and the friction block of the run summary.
#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// The fixture puts the global run, grid and friction definitions into a known state, sends cards
// in through offer and reads results back from fric_def or from the text of summary. The globals
// outlive a test, so all three are replaced before each one.
class FrictionCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    // Mode 2 is a run without waves: SummaryLines expects no wave-current line under 2 and one
    // under 3.
    run_def.runmode = 2;
    grid_def = GridDef{};
    fric_def = FricDef{};
    FRIC_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  // TearDown runs before the members are destroyed, so the diagnostics path is dropped while dir
  // still exists.
  void TearDown() override { diag_set_path({}); }

  // Offers one card line to the friction reader as the card loop does.
  bool offer(const std::string& line) {
    // True means that the card was recognised, false that its name is unknown; a recognised card
    // with a bad value throws FatalStop instead.
    return test::offer_card(FRIC_CARDS, line, dir.path() / "case.zrcards");
  }
  // The friction block as printed (console) after the set-up.
  std::string summary() {
    // A capture of its own holds just the printed block, so a test can compare the whole text.
    ConsoleCapture con;
    FRIC_PRINT();
    return con.output();
  }
  test::TempDir dir;
};

TEST_F(FrictionCards, ValuesAndSwitches) {
  ConsoleCapture con;
  // The expected fields are the full state after the line, including what earlier lines left
  // behind.
  struct Case {
    const char* line;
    int ifric;
    bool fricconst;
    float fricval;
  };
  // The roughness height converts its units word (0.05 mm = 5e-5 m); a comment after a value
  // is let be; the last constant or dataset card decides.
  const Case cases[] = {
      {"MANNINGS_N_CONSTANT 0.03 ! s/m^(1/3)", 2, true, 0.03f},
      {"MANNINGS_N_VALUE 0.02", 2, true, 0.02f},
      {"BOTTOM_FRICTION_COEF_CONSTANT 0.004", 1, true, 0.004f},
      {"FRICTION_COEFFICIENT_CONSTANT 0.0", 1, true, 0.0f},
      {"ROUGHNESS_HEIGHT_CONSTANT 0.05 mm", 3, true, 5.0e-5f},
      {"LINEAR_FRICTION_COEF_CONSTANT 0.001", 4, true, 0.001f},
      {"BED_FRICTION_COEF 2", 2, true, 0.001f},  // type only
      {"BOTTOM_FRICTION_INPUT ROUGHNESS_HEIGHT", 3, true, 0.001f},
      {"BOTTOM_FRICTION_INPUT manning_coef", 3, true, 0.001f},  // no match: unchanged
  };
  // fric_def is not reset between cases, so their order matters. The linear card leaves 0.001, and
  // the type-only card BED_FRICTION_COEF 2 then moves ifric from 4 to 2 while fricval stays 0.001.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(offer(c.line));
    EXPECT_EQ(fric_def.ifric, c.ifric);
    EXPECT_EQ(fric_def.fricconst, c.fricconst);
    EXPECT_FLOAT_EQ(fric_def.fricval, c.fricval);
  }
  // An unknown option word is a warning, not a stop: the card still counts as read and ifric keeps
  // the 3 of the case before.
  EXPECT_NE(
      con.output().find("WARNING: Unknown option manning_coef for card BOTTOM_FRICTION_INPUT"),
      std::string::npos);
  // The same word in capitals matches and moves ifric from 3 to 2, so case matters for this card's
  // options.
  EXPECT_TRUE(offer("BOTTOM_FRICTION_INPUT MANNING_COEF"));
  EXPECT_EQ(fric_def.ifric, 2);

  EXPECT_TRUE(offer("USE_WALL_FRICTION_TERMS OFF"));
  EXPECT_FALSE(fric_def.wallfric);
  EXPECT_TRUE(offer("WALL_FRICTION_FACTOR 2.5"));
  EXPECT_FLOAT_EQ(fric_def.wallfac, 2.5f);
  EXPECT_TRUE(offer("FLOW_BBL_STREAMING ON"));
  EXPECT_TRUE(fric_def.bblstream);
  EXPECT_TRUE(offer("BEDSLOPE_FRICTION_FACTOR ON"));
  EXPECT_TRUE(fric_def.bedslopefric);
  EXPECT_TRUE(offer("WAVE_BOTTOM_FRICTION_COEF 0.5"));
  EXPECT_FLOAT_EQ(fric_def.fwcoef, 0.5f);
  EXPECT_TRUE(offer("WAVE-CURRENT_MEAN_STRESS DSK88"));
  EXPECT_EQ(fric_def.iwavcur, 6);
  EXPECT_TRUE(offer("WAVE_CURRENT_MEAN_STRESS dsk88"));
  EXPECT_EQ(fric_def.iwavcur, 6);
  // Emptied so that the warning looked for below can come only from the wall card.
  con.clear();
  EXPECT_TRUE(offer("WALL_MANNINGS_N_CONSTANT 0.02"));
  EXPECT_EQ(fric_def.iwallfric, 2);
  EXPECT_FLOAT_EQ(fric_def.wallman, 0.02f);
  EXPECT_NE(con.output().find("WARNING: Card WALL_MANNINGS_N_CONSTANT is stored but not used"),
            std::string::npos);
  // Card names must match in full and in case: a trailing S or lower case makes the card unknown,
  // which gives false and no exception.
  EXPECT_FALSE(offer("MANNINGS_N_CONSTANTS 0.02"));
  EXPECT_FALSE(offer("mannings_n_constant 0.02"));
}

TEST_F(FrictionCards, DatasetCardsKeepFileAndPath) {
  grid_def.gridfile = (dir.path() / "grid.h5").string();
  test::write_file(dir.path() / "n.h5", "");
  ConsoleCapture con;
  // A path alone is a dataset of the grid file; a PLOV file is followed by its path.
  EXPECT_TRUE(offer("MANNINGS_N_DATASET Grid/Datasets/ManningN"));
  EXPECT_EQ(fric_def.fricfile, grid_def.gridfile);
  EXPECT_EQ(fric_def.fricpath, "Grid/Datasets/ManningN");
  EXPECT_EQ(fric_def.ifric, 2);
  EXPECT_FALSE(fric_def.fricconst);
  EXPECT_TRUE(offer("ROUGHNESS_DATASET " + (dir.path() / "n.h5").string() + " Grid/Datasets/ks"));
  EXPECT_EQ(fric_def.ifric, 3);
  EXPECT_EQ(fric_def.fricpath, "Grid/Datasets/ks");
  // A linear constant afterwards replaces the choice; file and path stay stored.
  EXPECT_TRUE(offer("LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.002"));
  // The dataset cards had set fricconst to false and the constant turns it back to true. A stored
  // path alone therefore does not mean that a dataset is in use.
  EXPECT_EQ(fric_def.ifric, 4);
  EXPECT_TRUE(fric_def.fricconst);
  EXPECT_EQ(fric_def.fricpath, "Grid/Datasets/ks");
}

TEST_F(FrictionCards, BadValuesStopAtTheCard) {
  test::write_file(dir.path() / "n.txt", "0.03\n");
  struct Case {
    std::string line;
    std::string message;
  };
  // Items are counted from the card name: in "MANNINGS_N_CONSTANT / 0.025" the slash is item 2,
  // and in "0.025,," the empty field between the commas is item 3. The types 0 and 5 lie just
  // outside the numbers 1 to 4 used by the other cards.
  const Case cases[] = {
      {"MANNINGS_N_CONSTANT -0.02", "ERROR: Negative value"},
      {"ROUGHNESS_HEIGHT_CONSTANT -1", "ERROR: Negative value"},
      {"BED_FRICTION_COEF 5", "ERROR: Invalid value 5 for card BED_FRICTION_COEF"},
      {"BED_FRICTION_COEF 0", "ERROR: Invalid value 0 for card BED_FRICTION_COEF"},
      {"MANNINGS_N_DATASET " + (dir.path() / "n.txt").string(),
       "ERROR: No dataset path given for card MANNINGS_N_DATASET"},
      {"MANNINGS_N_CONSTANT abc", "ERROR: Could not read the value of card MANNINGS_N_CONSTANT"},
      // Manning's n has no unit of the unit table: a units word would be dropped.
      {"MANNINGS_N_CONSTANT 0.03 m", "ERROR: Card MANNINGS_N_CONSTANT takes no units word: m"},
      {"ROUGHNESS_HEIGHT_CONSTANT 5 min", "ERROR: To and From Units do not match"},
      // A lone slash once ended the line and left n at 0, a run without friction.
      {"MANNINGS_N_CONSTANT / 0.025", "ERROR: Item 2 of line 1 of"},
      {"MANNINGS_N_CONSTANT 0.025 /", "is a lone slash"},
      {"MANNINGS_N_CONSTANT 0.025,,", "ERROR: Item 3 of line 1 of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new capture for each case keeps an earlier case's message from satisfying this one's
    // search.
    ConsoleCapture con;
    EXPECT_THROW(offer(c.line), FatalStop);
    EXPECT_NE(con.output().find(c.message), std::string::npos) << con.output();
    EXPECT_NE(con.output().find("Line 1 of"), std::string::npos) << con.output();
  }
  // No rejected card may leave a friction type behind.
  EXPECT_EQ(fric_def.ifric, 0);
}

TEST_F(FrictionCards, SummaryWithoutAnyFrictionCard) {
  grid_def.ncells = grid_def.ncellstot = 0;
  ConsoleCapture con;
  // This has to run before the block is printed, since it puts in the fallback Manning's n of
  // 0.025 that the first line shows.
  FRIC_INIT();
  const std::string block = summary();
  EXPECT_EQ(block,
            "  Bottom and Wall Friction\n"
            "    Constant Mannings N:        0.025 \n"
            "    Wall Friction:              ON\n"
            "    Bed-slope Friction Factor:  OFF\n");
  // Read only after summary, because the file must hold both the set-up warning and the same block
  // that went to the console.
  const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
  EXPECT_NE(diag.find("WARNING: Invalid bottom friction specification\n"
                      "Using a constant Manning's N equal to 0.025\n"),
            std::string::npos);
  EXPECT_NE(diag.find(block), std::string::npos);
}

TEST_F(FrictionCards, SummaryLines) {
  struct Case {
    std::string cards;
    int runmode;
    std::string line;
    bool present;
  };
  // Heights are stored in metres and printed in millimetres: 0.05 without a units word gives
  // 50.000 mm. Spacing is part of the check, as in the model name padded to 32 characters (5 for
  // DSK88 plus 27 blanks). The 0.650 is the default coefficient, as no card in that case sets it.
  const Case cases[] = {
      {"ROUGHNESS_HEIGHT_CONSTANT 0.05", 2, "    Constant Roughness Height: 50.000 mm\n", true},
      {"ROUGHNESS_HEIGHT_CONSTANT 0.1", 2, "    Constant Roughness Height:  100.000 mm\n", true},
      {"BOTTOM_FRICTION_COEF_CONSTANT 0.004", 2, "    Constant Friction Coeff     0.004 \n", true},
      {"LINEAR_FRICTION_COEF_CONSTANT 0.5", 2, "    Constant Linear Friction Coeff:  0.500 \n",
       true},
      {"WAVE_CURRENT_MEAN_STRESS DSK88", 2, "Wave-Current", false},
      {"WAVE_CURRENT_MEAN_STRESS DSK88", 3,
       "    Wave-Current Mean Bottom Shear Stress Model: DSK88" + std::string(27, ' ') + "\n",
       true},
      {"WAVE_CURRENT_MEAN_STRESS QUAD", 4,
       "      Wave Bottom Friction Coefficient:         0.650\n", true},
      {"FLOW_BBL_STREAMING ON", 2, "    Bottom boundary layer streaming: ON\n", true},
      {"BED_SLOPE_FRICTION_FACTOR ON", 2, "    Bed-slope Friction Factor:  ON\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    // Without this reset a switch turned on by one case would still show in the blocks of the
    // next.
    FRIC_DEFAULTS();
    run_def.runmode = c.runmode;
    ConsoleCapture con;
    offer(c.cards);
    const std::string block = summary();
    // One comparison serves both kinds of case: the line must be found where present is true and
    // missing where it is false.
    EXPECT_EQ(block.find(c.line) != std::string::npos, c.present) << block;
  }
  // A dataset shows the file's name without its directory and the path.
  FRIC_DEFAULTS();
  // The fields are set directly, so the print is tested without a card or a file on disk.
  fric_def.ifric = 2;
  fric_def.fricfile = "/data/site/roughness.h5";
  fric_def.fricpath = "Grid/Datasets/ManningN";
  const std::string block = summary();
  EXPECT_NE(block.find("    Mannings N File:            roughness.h5\n"
                       "    Mannings N Path:            Grid/Datasets/ManningN\n"),
            std::string::npos)
      << block;
}

}  // namespace
}  // namespace zor
