/*
 * Runs the size-class and bed-layer block readers on small card texts and checks what they leave
 * behind. A test builds a block as text, the fixture writes it to a card file and offers the cards
 * to the readers, and the result is read from the global sed_def, the captured console lines and,
 * for stops, the diagnostic file. Because the readers add to sed_def instead of returning a value,
 * the fixture resets the globals around each test, and the table-driven tests reset sed_def again
 * before each case. Expected line numbers count from the BEGIN line of the text, and the tables
 * are indexed from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

// A card reader that knows only the two block cards, as the sediment card reader calls them.
void block_reader(const std::string& card, bool& found) {
  // Claims the card first and takes the claim back in the last branch, so that a card outside the
  // two blocks ends up in the list read() returns.
  found = true;
  if (card == "SEDIMENT_SIZE_CLASS_BEGIN")
    SED_SIZECLASS_BLOCK();
  else if (card == "BED_LAYER_BEGIN")
    SED_BEDLAYER_BLOCK();
  else
    found = false;
}

// Gives each test its own directory and fresh globals. Tests reach the readers through read(),
// which leaves the console output of the latest call in console.
class SedBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    sed_def = SedDef{};
    run_def.flowpath = dir.path().string() + "/";
    // A dataset line that gives a path but no file refers to the grid file, so gridfile needs a
    // known value that the percentile test can compare with.
    grid_def.gridfile = (dir / "bay_grid.h5").string();
    test::write_file(dir / "bay_grid.h5", "");
    // Both .h5 files are empty: the blocks only record file names and dataset paths. A name that
    // exists beside the card file is stored with its directory, while one that does not, such as
    // "other dir/t.h5", stays as written.
    test::write_file(dir / "d50.h5", "");
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  // Runs before dir is destroyed, and also after a failed ASSERT, so the card file is closed and
  // the diagnostic path dropped while the directory is still there. The globals outlive the
  // fixture and would otherwise carry layers or paths into the next test.
  void TearDown() override {
    card_file_close();
    diag_set_path({});
    sed_def = SedDef{};
    run_def = RunDef{};
    grid_def = GridDef{};
  }
  // Offers the card text to the block reader; returns the cards it left to the card loop.
  Lines read(const std::string& text, const std::string& console_input = "") {
    // console_input is what a reader gets when it waits for a key or a line. The capture lives
    // only inside this call, so its lines must be copied to the member before it goes.
    ConsoleCapture cap(console_input);
    try {
      Lines left = test::offer_cards(block_reader, dir / "case.zrcards", text);
      console = cap.lines();
      return left;
    } catch (const FatalStop&) {
      // Copied on the stop path too, since the tests look at the error text after the exception
      // has left this function; the rethrow is what lets EXPECT_THROW see the stop.
      console = cap.lines();
      throw;
    }
  }
  test::TempDir dir;
  Lines console;
};

std::string size_class(const std::string& body) {
  return "SEDIMENT_SIZE_CLASS_BEGIN\n" + body + "SEDIMENT_SIZE_CLASS_END\n";
}
// An empty body is a valid block here: it still takes a layer and marks it as specified.
std::string bed_layer(const std::string& body) {
  return "BED_LAYER_BEGIN\n" + body + "BED_LAYER_END\n";
}

// Resizing follows the counts nsed and nlay: rows that fit the new count keep their contents, and
// added rows start from the defaults. The two tables differ at zero, where the class table is
// empty but the bed always has a layer.
TEST_F(SedBlocks, ResizeKeepsRowsAndGivesNewRowsTheDefaults) {
  auto& s = sed_def;
  SED_SIZECLASS_RESIZE();  // nsed 0: no table
  EXPECT_EQ(s.sedclass.size(), 0);
  s.nsed = 2;
  SED_SIZECLASS_RESIZE();
  // An ASSERT and not an EXPECT, because the lines below index the rows and must not run on a
  // table of the wrong size.
  ASSERT_EQ(s.sedclass.size(), 2);
  s.sedclass(1).name = "fine";
  s.sedclass(1).dclass = 0.1f;
  s.nsed = 3;
  SED_SIZECLASS_RESIZE();
  ASSERT_EQ(s.sedclass.size(), 3);
  EXPECT_EQ(s.sedclass(1).name, "fine");
  EXPECT_EQ(s.sedclass(1).dclass, 0.1f);
  EXPECT_EQ(s.sedclass(3).dclass, -1.0f);
  EXPECT_EQ(s.sedclass(3).shapefac, 0.7f);
  // A negative count is treated like zero and empties the table.
  s.nsed = -1;
  SED_SIZECLASS_RESIZE();
  EXPECT_EQ(s.sedclass.size(), 0);

  // nlay 0 becomes one layer
  SED_BEDLAYER_RESIZE();
  // The count itself is raised, not only the table, so nlay and bedlay.size() agree afterwards.
  EXPECT_EQ(s.nlay, 1);
  ASSERT_EQ(s.bedlay.size(), 1);
  EXPECT_EQ(s.bedlay(1).thick, -999.0f);
  EXPECT_EQ(s.bedlay(1).sigma, -999.0f);
  EXPECT_TRUE(s.bedlay(1).frac.empty());
  // three layers shrunk to one: layer 1 keeps its fraction list
  s.nlay = 3;
  SED_BEDLAYER_RESIZE();
  s.bedlay(1).frac.resize(2);
  s.bedlay(1).frac(1) = 0.25f;
  s.bedlay(1).frac(2) = 0.75f;
  // Marks layer 3 with a value that is not the default. If shrinking to one layer and growing
  // again kept the old row, the last check would find 4 instead of 0.
  s.bedlay(3).icomp = 4;
  s.nlay = 1;
  SED_BEDLAYER_RESIZE();
  ASSERT_EQ(s.bedlay.size(), 1);
  ASSERT_EQ(s.bedlay(1).frac.size(), 2);
  EXPECT_EQ(s.bedlay(1).frac(2), 0.75f);
  // grown again, the dropped layer comes back with the defaults
  s.nlay = 3;
  SED_BEDLAYER_RESIZE();
  EXPECT_EQ(s.bedlay(3).icomp, 0);
}

// Every line form of the size-class block, one block per case; the class read is the only one.
TEST_F(SedBlocks, SizeClassLineForms) {
  // In the expected values -1 means not given, apart from the codes, which are 0 when no line sets
  // them. Input units are converted: 0.05 cm and 250 microns are stored as 0.5 and 0.25 mm, 2 cm/s
  // as 0.02 m/s, and 0.002 kPa as 2 Pa.
  const struct {
    const char* body;
    // Names are cut to ten characters: VeryFineSand is stored as VeryFineSa.
    const char* name;
    // 1 when the class is given by a diameter, 2 when by limits. The later line decides, and the
    // values of the earlier one are kept: limits 0.1 0.4 followed by DIAMETER 0.2 gives 1 with
    // both limits still set.
    int idiam;
    float dclass, dlower, dupper;
    // 1 is a velocity given as a number (in wsvalue), 2 is SOULSBY and 3 is WU. The FALL_VELOCITY
    // card takes either a number or a formula word, and SO is enough for SOULSBY.
    int ifall;
    float wsvalue;
    // 1 is a Shields number (in shields), 2 a critical stress (in tcrit), 3 the SOULSBY formula
    // and 4 the WU formula. The word SHIELDS after CRITICAL_SHEAR_FORMULA gives 0, the default.
    int icrit;
    float shields, tcrit, shapefac;
  } cases[] = {
      {"DIAMETER 0.2\n", "", 1, 0.2f, -1, -1, 0, -1, 0, -1, -1, 0.7f},
      {"CHARACTERISTIC_DIAMETER 0.05 cm\n", "", 1, 0.5f, -1, -1, 0, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 250 microns\n", "", 1, 0.25f, -1, -1, 0, -1, 0, -1, -1, 0.7f},
      {"NAME VeryFineSand\nDIAMETER 0.1\n", "VeryFineSa", 1, 0.1f, -1, -1, 0, -1, 0, -1, -1, 0.7f},
      // limits after the diameter take effect; the diameter stays for the sorting
      {"DIAMETER 0.2\nDIAMETER_LIMITS 0.1 0.4\n", "", 2, 0.2f, 0.1f, 0.4f, 0, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 0.2\nDIAMETER_BOUNDS 0.1, 0.4\n", "", 2, 0.2f, 0.1f, 0.4f, 0, -1, 0, -1, -1, 0.7f},
      {"DIAMETER_LIMITS 0.1 0.4\nDIAMETER 0.2\n", "", 1, 0.2f, 0.1f, 0.4f, 0, -1, 0, -1, -1, 0.7f},
      // limits alone give the class (the set-up takes their geometric mean as its diameter)
      {"DIAMETER_LIMITS 0.1 0.4\n", "", 2, -1, 0.1f, 0.4f, 0, -1, 0, -1, -1, 0.7f},
      // the shape factor is not clamped here: (0, 1] is taken as given
      {"DIAMETER 1\nCOREY_SHAPE_FACTOR 1.0\n", "", 1, 1, -1, -1, 0, -1, 0, -1, -1, 1.0f},
      {"DIAMETER 1\nSHAPE_FACTOR 0.5\n", "", 1, 1, -1, -1, 0, -1, 0, -1, -1, 0.5f},
      {"DIAMETER 1\nSHAPE 0.05\n", "", 1, 1, -1, -1, 0, -1, 0, -1, -1, 0.05f},
      {"DIAMETER 1\nFALL_VELOCITY SOULSBY\n", "", 1, 1, -1, -1, 2, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY SO\n", "", 1, 1, -1, -1, 2, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY WU\n", "", 1, 1, -1, -1, 3, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY 0.02\n", "", 1, 1, -1, -1, 1, 0.02f, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY 2 cm/s\n", "", 1, 1, -1, -1, 1, 0.02f, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY_FORMULA WU\n", "", 1, 1, -1, -1, 3, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nFALL_VELOCITY_FORMULA SOULSBY\n", "", 1, 1, -1, -1, 2, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nSHIELDS_PARAMETER 0.05\n", "", 1, 1, -1, -1, 0, -1, 1, 0.05f, -1, 0.7f},
      {"DIAMETER 1\nSHIELDS 0.04 ! plain\n", "", 1, 1, -1, -1, 0, -1, 1, 0.04f, -1, 0.7f},
      {"DIAMETER 1\nCRITICAL_SHIELDS 0.03\n", "", 1, 1, -1, -1, 0, -1, 1, 0.03f, -1, 0.7f},
      {"DIAMETER 1\nCRITICAL_SHIELDS_PARAMETER 0.06\n", "", 1, 1, -1, -1, 0, -1, 1, 0.06f, -1,
       0.7f},
      {"DIAMETER 1\nCRITICAL_SHEAR_FORMULA SOULSBY\n", "", 1, 1, -1, -1, 0, -1, 3, -1, -1, 0.7f},
      {"DIAMETER 1\nCRITICAL_STRESS_FORMULA WU\n", "", 1, 1, -1, -1, 0, -1, 4, -1, -1, 0.7f},
      {"DIAMETER 1\nCRITICAL_SHEAR_FORMULA SHIELDS\n", "", 1, 1, -1, -1, 0, -1, 0, -1, -1, 0.7f},
      {"DIAMETER 1\nCRITICAL_SHEAR_STRESS 0.2 Pa\n", "", 1, 1, -1, -1, 0, -1, 2, -1, 0.2f, 0.7f},
      {"DIAMETER 1\nCRITICAL_STRESS 0.15\n", "", 1, 1, -1, -1, 0, -1, 2, -1, 0.15f, 0.7f},
      {"DIAMETER 1\nCRITICAL_SHEAR 0.002 kPa\n", "", 1, 1, -1, -1, 0, -1, 2, -1, 2.0f, 0.7f},
      // comments and blank lines inside the block
      {"! a comment\n\n# another\nDIAMETER 0.3\n", "", 1, 0.3f, -1, -1, 0, -1, 0, -1, -1, 0.7f},
  };
  for (const auto& c : cases) {
    // Each block adds a class, so without the reset the second case would end with nsed 2 and its
    // values would no longer be in row 1 alone.
    sed_def = SedDef{};
    EXPECT_TRUE(read(size_class(c.body)).empty()) << c.body;
    const auto& s = sed_def;
    ASSERT_EQ(s.nsed, 1) << c.body;
    ASSERT_EQ(s.sedclass.size(), 1) << c.body;
    const auto& k = s.sedclass(1);
    EXPECT_EQ(k.name, c.name) << c.body;
    EXPECT_EQ(k.idiam, c.idiam) << c.body;
    // The float comparisons allow a few units in the last place, since converted values such as
    // 250 microns need not round to exactly the literal in the table.
    EXPECT_FLOAT_EQ(k.dclass, c.dclass) << c.body;
    EXPECT_FLOAT_EQ(k.dlower, c.dlower) << c.body;
    EXPECT_FLOAT_EQ(k.dupper, c.dupper) << c.body;
    EXPECT_EQ(k.ifall, c.ifall) << c.body;
    EXPECT_FLOAT_EQ(k.wsvalue, c.wsvalue) << c.body;
    EXPECT_EQ(k.icrit, c.icrit) << c.body;
    EXPECT_FLOAT_EQ(k.shields, c.shields) << c.body;
    EXPECT_FLOAT_EQ(k.tcrit, c.tcrit) << c.body;
    EXPECT_FLOAT_EQ(k.shapefac, c.shapefac) << c.body;
    // The streamed part is evaluated only when the check fails, which means console has at least
    // one line, so front() is never called on an empty list.
    EXPECT_TRUE(console.empty()) << c.body << console.front();
  }
}

// FALL_VELOCITY WUX is neither formula word nor a number: the run stops at the card, naming
// the word, what the card takes and the line (it warned and ran on the default fall velocity).
TEST_F(SedBlocks, FallVelocityWordThatIsNoFormulaStopsAtTheCard) {
  EXPECT_THROW(read(size_class("DIAMETER 1\nFALL_VELOCITY WUX\n"), "\n"), FatalStop);
  std::string out;
  // Joined into one text so that the checks look for the message parts without fixing which
  // console line holds them.
  for (const std::string& l : console) out += l + "\n";
  EXPECT_NE(out.find("ERROR: Invalid value WUX for card FALL_VELOCITY"), std::string::npos) << out;
  EXPECT_NE(out.find("or a formula word: SOULSBY or WU"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 3 of " + (dir / "case.zrcards").string() + ": FALL_VELOCITY WUX"),
            std::string::npos)
      << out;
}

// A FALL_VELOCITY_FORMULA word that names no formula (WUX is not WU) is reported with its line,
// and the class keeps the default formula.
TEST_F(SedBlocks, FallVelocityFormulaWordThatIsNoFormulaWarns) {
  const std::string file = (dir / "case.zrcards").string();
  for (const std::string word : {"WUX", "VANRIJN"}) {
    SCOPED_TRACE(word);
    sed_def = SedDef{};
    // The DIAMETER line is needed: a block without any grain size stops at its end, and the
    // warning could not be checked on its own.
    read(size_class("DIAMETER 1\nFALL_VELOCITY_FORMULA " + word + "\n"));
    EXPECT_EQ(sed_def.sedclass(1).ifall, 0);
    // The whole console is compared, so a second warning or a stray line would fail the test as
    // well.
    EXPECT_EQ(console, (Lines{"WARNING: Unknown option " + word + " for card FALL_VELOCITY_FORMULA",
                              "  Line 3 of " + file + ": FALL_VELOCITY_FORMULA " + word,
                              "  The setting is unchanged"}));
  }
}

// Blocks in the order 0.5, 0.1, 0.2, 0.2 mm and limits 0.25-0.4 mm (their geometric mean
// 0.316 mm) end sorted, each class with its own name and values.
TEST_F(SedBlocks, SizeClassBlocksSortByDiameter) {
  read(size_class("NAME coarse\nDIAMETER 0.5\nFALL_VELOCITY 0.07\n") +
       size_class("NAME fine\nDIAMETER 0.1\nSHIELDS 0.1\n") +
       size_class("NAME medium\nDIAMETER 0.2\nCRITICAL_SHEAR_FORMULA WU\n") +
       size_class("NAME limits\nDIAMETER_LIMITS 0.25 0.4\n") +
       size_class("NAME same\nDIAMETER 0.2\n"));
  const auto& s = sed_def;
  ASSERT_EQ(s.nsed, 5);
  // medium and same both have 0.2 mm and keep the order in which they were read.
  const char* names[] = {"fine", "medium", "same", "limits", "coarse"};
  // The class given by limits keeps dclass at -1: the mean diameter puts it between 0.2 and 0.5
  // but is not written into the row here.
  const float diams[] = {0.1f, 0.2f, 0.2f, -1.0f, 0.5f};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(s.sedclass(k).name, names[k - 1]);
    EXPECT_EQ(s.sedclass(k).dclass, diams[k - 1]);
  }
  EXPECT_EQ(s.sedclass(4).dlower, 0.25f);
  // Rows move as a whole when sorted: coarse was read first and is now row 5, still with its own
  // fall velocity. Values left behind in the old row would show up here.
  EXPECT_EQ(s.sedclass(5).ifall, 1);
  EXPECT_EQ(s.sedclass(5).wsvalue, 0.07f);
  EXPECT_EQ(s.sedclass(1).icrit, 1);
  EXPECT_EQ(s.sedclass(1).shields, 0.1f);
  EXPECT_EQ(s.sedclass(2).icrit, 4);
}

// A block of eleven property lines (and comments) is read whole: the END card ends it and the
// card loop goes on after it.
TEST_F(SedBlocks, ElevenPropertyLinesAreReadWhole) {
  // Several lines set the same property on purpose, so the result also shows that the last one
  // wins.
  const Lines left = read(
      "SEDIMENT_SIZE_CLASS_BEGIN\n"
      "  ! one class with every property\n"
      "  NAME sand\n"
      "  DIAMETER_LIMITS 0.1 0.4\n"
      "  DIAMETER 0.2\n"
      "  COREY_SHAPE_FACTOR 0.8\n"
      "  FALL_VELOCITY SOULSBY\n"
      "  FALL_VELOCITY_FORMULA WU\n"
      "  SHIELDS_PARAMETER 0.05\n"
      "  CRITICAL_SHEAR_FORMULA SOULSBY\n"
      "  CRITICAL_SHEAR_STRESS 0.15 Pa\n"
      "  DIAMETER_BOUNDS 0.125 0.35\n"
      "  NAME sand2\n"
      "SEDIMENT_SIZE_CLASS_END\n"
      "NEXT_CARD 1\n");
  // Only the card after the block reaches the loop. A reader that stopped early would leave
  // property lines in this list, and one that ran past the END card would swallow NEXT_CARD.
  EXPECT_EQ(left, Lines{"NEXT_CARD"});
  const auto& k = sed_def.sedclass(1);
  EXPECT_EQ(k.name, "sand2");
  // DIAMETER had set this to 1, and the DIAMETER_BOUNDS line after it turns it back to 2 and
  // replaces the limits 0.1 0.4.
  EXPECT_EQ(k.idiam, 2);
  EXPECT_EQ(k.dclass, 0.2f);
  EXPECT_EQ(k.dlower, 0.125f);
  EXPECT_EQ(k.dupper, 0.35f);
  EXPECT_EQ(k.shapefac, 0.8f);
  EXPECT_EQ(k.ifall, 3);
  // The code goes from 1 (SHIELDS_PARAMETER) to 3 (formula) to 2 (stress). The Shields value 0.05
  // is not cleared when a later line selects another method.
  EXPECT_EQ(k.icrit, 2);
  EXPECT_EQ(k.shields, 0.05f);
  EXPECT_EQ(k.tcrit, 0.15f);
}

// A misspelt keyword inside a block is reported and skipped, and reading goes on with the next
// line of the block.
TEST_F(SedBlocks, UnknownKeywordWarnsOnTheConsole) {
  // The size-class block waits for one console line; the bed-layer block does not.
  read(size_class("DIAMETER 0.2\nDIAMTER 0.3\n"), "go on\n");
  EXPECT_EQ(console, (Lines{"", "WARNING: Invalid Card:", "DIAMTER",
                            "Found in block:", "  SEDIMENT_SIZE_CLASS_BEGIN"}));
  // The skipped line did not touch the diameter, which would be 0.3 if DIAMTER had been taken for
  // DIAMETER.
  EXPECT_EQ(sed_def.sedclass(1).dclass, 0.2f);
  read(bed_layer("THICKNES 0.3\nTHICKNESS 0.4\n"));
  EXPECT_EQ(console, (Lines{"", "WARNING: Invalid Card:", "THICKNES",
                            "Found in block:", "  BED_LAYER_BEGIN"}));
  EXPECT_EQ(sed_def.bedlay(1).thick, 0.4f);
  // Neither warning goes to the diagnostic file, which is not even created.
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
}

// Layer numbering: blocks without a number take the layers in turn from nlayin; a number
// raises nlay.
TEST_F(SedBlocks, BedLayerNumbering) {
  const struct {
    // nlayin counts the blocks read so far and nlay the layers. Starting from 2 and 0, one block
    // without a number becomes layer nlayin + 1 = 3, and nlay is raised to 3.
    int nlayin, nlay;  // before the blocks
    const char* text;
    int nlay_after, nlayin_after;
    // In ascending order, as the loop below collects them, whatever the order of the blocks. If a
    // block gives two numbers the last one holds: 2 then 1 specifies layer 1 only, though nlay
    // stays at the 2 already reached.
    std::vector<int> specified;  // layers specified afterwards
  } cases[] = {
      {0, 0, "BED_LAYER_BEGIN\nBED_LAYER_END\nBED_LAYER_BEGIN\nBED_LAYER_END\n", 2, 2, {1, 2}},
      {0, 5, "BED_LAYER_BEGIN\nBED_LAYER_END\n", 5, 1, {1}},
      {2, 0, "BED_LAYER_BEGIN\nBED_LAYER_END\n", 3, 3, {3}},
      {0, 0, "BED_LAYER_BEGIN\nLAYER 4\nBED_LAYER_END\n", 4, 1, {4}},
      // a numbered block still counts in turn: the next block without a number is layer 2
      {0,
       0,
       "BED_LAYER_BEGIN\nBED_LAYER_NUMBER 3\nBED_LAYER_END\n"
       "BED_LAYER_BEGIN\nBED_LAYER_END\n",
       3,
       2,
       {2, 3}},
      {0,
       0,
       "BED_LAYER_BEGIN\nLAYER_ID 2\nBED_LAYER_END\n"
       "BED_LAYER_BEGIN\nLAYER 1\nBED_LAYER_END\n",
       2,
       2,
       {1, 2}},
      {0, 0, "BED_LAYER_BEGIN\nLAYER_NUMBER 2\nBED_LAYER_ID 1\nBED_LAYER_END\n", 2, 1, {1}},
  };
  for (const auto& c : cases) {
    sed_def = SedDef{};
    sed_def.nlayin = c.nlayin;
    sed_def.nlay = c.nlay;
    // Skipped for zero because the resize would turn nlay 0 into 1 and the case would no longer
    // start without layers.
    if (c.nlay > 0) SED_BEDLAYER_RESIZE();
    EXPECT_TRUE(read(c.text).empty()) << c.text;
    EXPECT_EQ(sed_def.nlay, c.nlay_after) << c.text;
    EXPECT_EQ(sed_def.nlayin, c.nlayin_after) << c.text;
    ASSERT_EQ(sed_def.bedlay.size(), c.nlay_after) << c.text;
    std::vector<int> specified;
    for (int L = 1; L <= sed_def.nlay; ++L)
      if (sed_def.bedlay(L).specified) specified.push_back(L);
    EXPECT_EQ(specified, c.specified) << c.text;
  }
}

// Every line form of the bed-layer block, for the one layer the block specifies.
TEST_F(SedBlocks, BedLayerLineForms) {
  const std::string d50 = (dir / "d50.h5").string();
  const struct {
    const char* body;
    // 0 when no thickness is given, 1 for a number and 3 for a dataset.
    int ithick;
    // In metres after conversion: 30 cm gives 0.3 and 1 ft gives 0.3048. It stays at -999 when the
    // thickness comes from a dataset.
    float thick;
    const char* thickfile;  // "" none; "@" the file in the card file's directory
    const char* thickpath;
    // The code of the composition word. A word that matches none, such as D5, leaves 0 without a
    // warning, as does NONE.
    int icomp;
    // Held between 1.1 and 10: an input of 0.5 is stored as 1.1 and 12 as 10. The default -999 is
    // left alone when no line gives a value.
    float sigma;
  } cases[] = {
      {"THICKNESS 0.5\n", 1, 0.5f, "", "", 0, -999},
      {"INITIAL_THICKNESS_VALUE 30 cm\n", 1, 0.3f, "", "", 0, -999},
      {"INITIAL_THICKNESS 2\n", 1, 2, "", "", 0, -999},
      {"THICKNESS_VALUE 1 ft\n", 1, 0.3048f, "", "", 0, -999},
      {"INITIAL_THICKNESS_DATASET d50.h5 Datasets/Thick\n", 3, -999, "@", "Datasets/Thick", 0,
       -999},
      {"THICKNESS_DATASET \"other dir/t.h5\" 'Data sets/T'\n", 3, -999, "other dir/t.h5",
       "Data sets/T", 0, -999},
      {"BED_COMPOSITION_INPUT D50_SIGMA\n", 0, -999, "", "", 1, -999},
      {"COMPOSITION_INPUT D16\n", 0, -999, "", "", 2, -999},
      {"COMPOSITION D35_D50\n", 0, -999, "", "", 3, -999},
      {"COMPOSITION SIZE_CLASS_FRACTIONS\n", 0, -999, "", "", 4, -999},
      {"COMPOSITION FRA\n", 0, -999, "", "", 5, -999},
      {"COMPOSITION PERCENTILES\n", 0, -999, "", "", 6, -999},
      {"COMPOSITION D5\n", 0, -999, "", "", 0, -999},
      {"COMPOSITION NONE\n", 0, -999, "", "", 0, -999},
      {"SEDIMENT_STANDARD_DEVIATION 1.8\n", 0, -999, "", "", 0, 1.8f},
      {"GEOMETRIC_STANDARD_DEVIATION 0.5\n", 0, -999, "", "", 0, 1.1f},
      {"GEO_STD_DEV 12\n", 0, -999, "", "", 0, 10},
      {"STANDARD_DEVIATION 2 geometric\n", 0, -999, "", "", 0, 2},
      {"SIGMA 1.5\n", 0, -999, "", "", 0, 1.5f},
  };
  for (const auto& c : cases) {
    sed_def = SedDef{};
    EXPECT_TRUE(read(bed_layer(c.body)).empty()) << c.body;
    ASSERT_EQ(sed_def.nlay, 1) << c.body;
    const auto& L = sed_def.bedlay(1);
    EXPECT_EQ(L.ithick, c.ithick) << c.body;
    EXPECT_FLOAT_EQ(L.thick, c.thick) << c.body;
    // The temporary directory is known only at run time, so the table writes "@" where the full
    // path of d50.h5 is expected.
    EXPECT_EQ(L.thickfile, std::string(c.thickfile) == "@" ? d50 : c.thickfile) << c.body;
    EXPECT_EQ(L.thickpath, c.thickpath) << c.body;
    EXPECT_EQ(L.icomp, c.icomp) << c.body;
    EXPECT_FLOAT_EQ(L.sigma, c.sigma) << c.body;
    EXPECT_TRUE(L.specified) << c.body;
    EXPECT_TRUE(console.empty()) << c.body << console.front();
  }
}

// FRACTIONS n f1..fn (each 0 to 1): normalised to a sum of 1, read on over the next lines when
// needed.
TEST_F(SedBlocks, BedLayerFractions) {
  const struct {
    const char* body;
    // The values after division by their sum: 0.4 0.2 0.2 add up to 0.8 and become 0.5 0.25 0.25.
    std::vector<float> frac;
    Lines left;
  } cases[] = {
      {"FRACTIONS 3 0.4 0.2 0.2\n", {0.5f, 0.25f, 0.25f}, {}},
      {"SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.5 0.3\n", {0.2f, 0.5f, 0.3f}, {}},
      {"SIZE_CLASS_FRACTIONS 3 0.1\n 0.1\n  0.2\n", {0.25f, 0.25f, 0.5f}, {}},
      {"FRACTIONS 3, 0, 0, 0.4 ! all coarse\n", {0.0f, 0.0f, 1.0f}, {}},
  };
  for (const auto& c : cases) {
    sed_def = SedDef{};
    // FRACTIONS must give as many values as there are classes; with another nsed above zero these
    // lines would stop the run.
    sed_def.nsed = 3;
    // The card after the block must be left over, which shows that reading values over several
    // lines took no more lines than it needed.
    EXPECT_EQ(read(bed_layer(c.body) + "NEXT 1\n"), Lines{"NEXT"}) << c.body;
    const auto& L = sed_def.bedlay(1);
    // The same code as COMPOSITION SIZE_CLASS_FRACTIONS, so a fraction line selects this kind of
    // input without a composition card.
    EXPECT_EQ(L.icomp, 4) << c.body;
    ASSERT_EQ(L.frac.size(), 3) << c.body;
    for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(L.frac(k), c.frac[k - 1]) << c.body;
  }
}

// A percentile dataset line fills the entry of its percentile in the block's layer only.
TEST_F(SedBlocks, PercentileDatasetLines) {
  const std::string d50 = (dir / "d50.h5").string();
  const struct {
    const char* line;
    // Position, counted from 1, in the list 5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95, so D50 is
    // entry 7 and D84 entry 9. The first letter of the keyword does not matter, and text after
    // _DATASET is accepted.
    int entry;  // 0: the line is ignored
    std::string file, path;
  } cases[] = {
      {"D50_DATASET d50.h5 Datasets/D50\n", 7, d50, "Datasets/D50"},
      {"D84_DATASET d50.h5 'Datasets/d 84'\n", 9, d50, "Datasets/d 84"},
      {"X05_DATASET Datasets/D05\n", 1, "", "Datasets/D05"},  // a path in the grid file
      {"D95_DATASET_OF_LAYER d50.h5 D95\n", 11, d50, "D95"},
  };
  for (const auto& c : cases) {
    sed_def = SedDef{};
    sed_def.nlay = 2;
    // Two layers are set up so that an entry written to the wrong layer, and not only to the wrong
    // percentile, is caught.
    SED_BEDLAYER_RESIZE();
    sed_def.nlayin = 1;  // the block is layer 2
    read(bed_layer(c.line));
    for (int L = 1; L <= 2; ++L) {
      for (int m = 1; m <= 11; ++m) {
        // pct is indexed from 0, unlike the tables of layers and classes, hence m - 1.
        const auto& e = sed_def.bedlay(L).pct[static_cast<std::size_t>(m - 1)];
        const bool here = L == 2 && m == c.entry;
        EXPECT_EQ(e.given, here) << c.line << " layer " << L << " entry " << m;
        if (!here) continue;
        EXPECT_EQ(e.file, c.file.empty() ? grid_def.gridfile : c.file) << c.line;
        EXPECT_EQ(e.path, c.path) << c.line;
      }
    }
  }
  // An .h5 file without its dataset path stops at its line (it was passed over before).
  sed_def = SedDef{};
  sed_def.nlay = 2;
  SED_BEDLAYER_RESIZE();
  sed_def.nlayin = 1;
  EXPECT_THROW(read(bed_layer("D16_DATASET d50.h5\n"), "\n"), FatalStop);
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console[0], "ERROR: Invalid value d50.h5 for card D16_DATASET");
  EXPECT_EQ(console[1],
            "  An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")");
}

// Every stop of the two blocks: its message lines, on the console and, where said, in the
// diagnostic file; what the block had read before stays.
TEST_F(SedBlocks, EveryStop) {
  const std::string file = (dir / "case.zrcards").string();
  const struct {
    std::string text;
    // The number of size classes before the block. The fraction cases need it, because the count
    // on the card is compared with it.
    int nsed;
    Lines message;  // the console lines from the first
    bool diag;
  } cases[] = {
      {size_class("NAME sand\n"),
       0,
       {"ERROR: No characteristic grain size specified for sediment size class",
        "  Block of line 1 of " + file + ": SEDIMENT_SIZE_CLASS_BEGIN",
        "  Press any key to continue."},
       false},
      {"! classes\nSEDIMENT_SIZE_CLASS_BEGIN ! sand\n  DIAMETER 0.2\n  NAME sand\n",
       0,
       {"ERROR: The block that starts at line 2 of " + file,
        "       (SEDIMENT_SIZE_CLASS_BEGIN ! sand) has no SEDIMENT_SIZE_CLASS_END line before "
        "the end of the file."},
       true},
      {"BED_LAYER_BEGIN\n  THICKNESS 0.5\n",
       0,
       {"ERROR: The block that starts at line 1 of " + file,
        "       (BED_LAYER_BEGIN) has no BED_LAYER_END line before the end of the file."},
       true},
      {size_class("NAME\nDIAMETER 0.2\n"),
       0,
       {"ERROR: Could not read the value of card NAME", "  Line 2 of " + file + ": NAME"},
       true},
      {bed_layer("FRACTIONS 2 0.5 0.5\n"),
       3,
       {"ERROR: Number of sediment classes is defined incorrectly",
        "  Card FRACTIONS gives 2 values for the 3 size classes defined before it",
        "  Give one value per size class, or check the cards and blocks that define the classes "
        "(a misspelt SEDIMENT_SIZE_CLASS_BEGIN line loses its class)",
        "  Line 2 of " + file + ": FRACTIONS 2 0.5 0.5", "Press any key to continue."},
       true},
      {bed_layer("FRACTIONS 3 1e30 0.5 0.3\n"),
       3,
       {"ERROR: Invalid value 1e30 for card FRACTIONS",
        "  A size class fraction must lie between 0 and 1 (its share of the bed: 20 % is 0.2)",
        "  Line 2 of " + file + ": FRACTIONS 3 1e30 0.5 0.3"},
       true},
      {bed_layer("FRACTIONS 3 0.5 0.3 half\n"),
       3,
       {"ERROR: Could not read sediment size class fractions ", " for bed layer 1",
        "  Line 2 of " + file + ": FRACTIONS 3 0.5 0.3 half", "  Press any key to continue."},
       false},
      {bed_layer("FRACTIONS 3 0.5\n0.5\n"),
       3,
       {"ERROR: Could not read sediment size class fractions ", " for bed layer 1",
        "  Line 4 of " + file + ": BED_LAYER_END", "  Press any key to continue."},
       false},
      {bed_layer("FRACTIONS 0\n"),
       0,
       {"ERROR: Invalid value 0 for card FRACTIONS",
        "  The number of size class fractions must be 1 or more",
        "  Line 2 of " + file + ": FRACTIONS 0"},
       true},
      {bed_layer("FRACTIONS 2 0 0.0\n"),
       2,
       {"ERROR: The size class fractions of bed layer 1 sum to 0",
        "  At least one fraction must be above 0", "  Line 2 of " + file + ": FRACTIONS 2 0 0.0"},
       true},
      {bed_layer("LAYER 0\n"),
       0,
       {"ERROR: Invalid value 0 for card LAYER", "  The layer number must be 1 or more",
        "  Line 2 of " + file + ": LAYER 0"},
       true},
      {bed_layer("BED_LAYER_NUMBER -2\n"),
       0,
       {"ERROR: Invalid value -2 for card BED_LAYER_NUMBER", "  The layer number must be 1 or more",
        "  Line 2 of " + file + ": BED_LAYER_NUMBER -2"},
       true},
      {bed_layer("") + bed_layer("") + bed_layer("LAYER 2\nTHICKNESS 0.3\n"),
       0,
       {"ERROR: Bed layer 2 already specified",
        "  Block of line 5 of " + file + ": BED_LAYER_BEGIN", "  Press any key to continue. "},
       false},
      {bed_layer("D25_DATASET d50.h5 Datasets/D25\n"),
       0,
       {"ERROR: Percentile 25 of card D25_DATASET is not one of the grain-size percentiles",
        "  The percentiles are 5, 10, 16, 20, 30, 35, 50, 65, 84, 90 and 95",
        "  Line 2 of " + file + ": D25_DATASET d50.h5 Datasets/D25"},
       true},
      {bed_layer("DX5_DATASET d50.h5 Datasets/D5\n"),
       0,
       {"ERROR: Percentile X5 of card DX5_DATASET is not one of the grain-size percentiles",
        "  The percentiles are 5, 10, 16, 20, 30, 35, 50, 65, 84, 90 and 95",
        "  Line 2 of " + file + ": DX5_DATASET d50.h5 Datasets/D5"},
       true},
  };
  for (const auto& c : cases) {
    sed_def = SedDef{};
    sed_def.nsed = c.nsed;
    // The text of an earlier case must not be found in the file when this case is checked.
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    EXPECT_THROW(read(c.text), FatalStop) << c.text;
    // Only as many lines as the case lists are compared. The min keeps the range valid when the
    // console has fewer lines, and the comparison then fails with both lists shown.
    Lines head(console.begin(),
               console.begin() + static_cast<long>(std::min(console.size(), c.message.size())));
    EXPECT_EQ(head, c.message) << c.text;
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    // Works in both directions: a message that belongs only on the console must not appear in the
    // diagnostic file.
    EXPECT_EQ(diag.find(c.message.front()) != std::string::npos, c.diag) << c.text;
  }
  // The layer specified twice has taken the lines of its second block before the stop.
  sed_def = SedDef{};
  // The two empty blocks take layers 1 and 2, so LAYER 2 sends the third block to a layer already
  // specified. The stop comes after the THICKNESS line has been stored, not at the LAYER line.
  EXPECT_THROW(read(bed_layer("") + bed_layer("") + bed_layer("LAYER 2\nTHICKNESS 0.3\n")),
               FatalStop);
  EXPECT_EQ(sed_def.bedlay(2).thick, 0.3f);
}

}  // namespace
}  // namespace zor
