/*
 * Puts one card line at a time into the shared card file, lets a reader take its value from that
 * current line, and compares the result, the status and the console text. The readers cover
 * numbers with units, ON/OFF words, dataset paths, dates and Boundary ID files. Bad input mostly
 * ends in a FatalStop whose message names the card and its line, while a bad ON/OFF word gives a
 * warning and leaves the switch alone. The line must be claimed before a reader is called, and the
 * line number checked afterwards shows that the reader stayed on it.
 */
#include "util/card_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/card_file.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Makes `line` the claimed card line; the card file goes on with another card, which a
// reader must never take.
void claim(const std::string& line) {
  // The second line holds an ON word, a number and a time unit, so a reader that wrongly went on
  // to it would find a value it could accept, and the test would show it.
  card_file_set_text("case.zrcards", line + "\nNEXT_CARD ON 99 hr\n");
  std::string l;
  card_next_line(l);
}

// The card file and the diagnostic path are shared by the whole process, so both are given back
// after each test; otherwise a later test would start with an old card or write its messages to an
// old path.
class CardLib : public ::testing::Test {
 protected:
  void TearDown() override {
    card_file_close();
    diag_set_path({});
  }
};

// The value is read in defunits unless a units word follows, and is returned in intunits: 24 with
// hrs and sec gives 86400. Status is -1 when nothing follows the number and 0 when something does,
// even if it is only a comment and the default unit was used.
TEST_F(CardLib, ValueWithAndWithoutUnitsWord) {
  struct Case {
    const char* line;
    const char* defunits;
    const char* intunits;
    float expected;
    int status;
  } cases[] = {
      {"TIME_STEP 30", "sec", "sec", 30.0f, -1},
      {"TIME_STEP 0.5 min", "sec", "sec", 30.0f, 0},
      {"SIM_DURATION 2 days", "hrs", "hrs", 48.0f, 0},
      {"SIM_DURATION 24 ! one day", "hrs", "sec", 86400.0f, 0},
      {"SIM_DURATION 24 #hours", "hrs", "sec", 86400.0f, 0},
      {"WIND_SPEED 1 Knots", "m/s", "m/s", 0.5144444f, 0},
      {"CURRENT 1 m/s", "cm/s", "cm/s", 100.0f, 0},  // units with a slash, unquoted
      {"CURRENT 1 'meters/second'", "cm/s", "cm/s", 100.0f, 0},
      {"WATER_TEMPERATURE 50 F", "C", "C", 10.0f, 0},
      {"DEPTH 3, ft", "m", "m", 0.9144f, 0},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    // Neither start value is an expected result, so an argument the reader leaves unset fails the
    // check.
    float v = -5.0f;
    int status = 99;
    CARD_VALUE_UNITS(c.defunits, c.intunits, v, status);
    // The tolerance grows with large values, as single precision does: 1e-4 for values up to 1,
    // but 8.64 for the 86400 seconds of a day.
    EXPECT_NEAR(v, c.expected, 1e-4 * std::max(1.0f, std::fabs(c.expected))) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(cap.output(), "") << c.line;
    EXPECT_EQ(card_current_line_number(), 1) << c.line;  // the next card is not taken
  }
}

// A card written without its value (nothing, or only a comment, after the card word) stops at
// its line, whatever reads it: a number with units, an ON/OFF word, a file and dataset path, a
// Boundary ID file. The next line is not taken as the value.
TEST_F(CardLib, MissingValueStopsAtTheCard) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const std::string carddir = dir.path().string() + "/";
  // The file has to exist, so that the cards naming it stop for the lost dataset path and not for
  // a missing file.
  test::write_file(dir / "bay.h5", "");
  struct Case {
    std::string line;
    std::function<void()> read;
    std::string first;  // the stop's first line
    std::string rule;
  };
  // The rule is the same text for the four readers, so a change to its wording has to be made for
  // them together.
  const std::string no_value =
      "  The card needs its value after the card word (a comment after it begins with ! or #)";
  const auto units = [] {
    // A usable default is set beforehand, as a caller would do; the stop must come even though the
    // run could go on with it.
    float v = 3600.0f;
    int status = 0;
    CARD_VALUE_UNITS("hrs", "sec", v, status);
  };
  const auto onoff = [] {
    bool sw = true;
    int status = 0;
    CARD_ONOFF(sw, status);
  };
  const auto dataset = [&carddir] {
    std::string file = "old.h5", path = "old/path";
    CARD_DATASET("grid_mp.h5", carddir, file, path);
  };
  const auto bndid = [&carddir] {
    std::string file, idtext;
    int id = 0;
    CARD_BNDID_FILE(carddir, file, idtext, id);
  };
  // Each reader is tried with nothing after the card word, and some also with just a comment
  // there. A dataset card that has its file but no path counts as an invalid value, since part of
  // it was given, and so has another first line and another rule.
  const Case cases[] = {
      {"TIME_STEP", units, "ERROR: Missing value for card TIME_STEP", no_value},
      {"TIME_STEP   ! no value", units, "ERROR: Missing value for card TIME_STEP", no_value},
      {"WATER_PONDING", onoff, "ERROR: Missing value for card WATER_PONDING", no_value},
      {"WATER_PONDING # on?", onoff, "ERROR: Missing value for card WATER_PONDING", no_value},
      {"BATHYMETRY_DATASET", dataset, "ERROR: Missing value for card BATHYMETRY_DATASET", no_value},
      {"BATHYMETRY_DATASET bay.h5", dataset,
       "ERROR: Invalid value bay.h5 for card BATHYMETRY_DATASET",
       "  An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")"},
      {"BATHYMETRY_DATASET bay.h5 ! path lost", dataset,
       "ERROR: Invalid value bay.h5 for card BATHYMETRY_DATASET",
       "  An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")"},
      {"BOUNDARY_ID_FILE", bndid, "ERROR: Missing value for card BOUNDARY_ID_FILE", no_value},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    claim(c.line);
    ConsoleCapture cap("\n");
    EXPECT_THROW(c.read(), FatalStop);
    const Lines lines = cap.lines();
    ASSERT_GE(lines.size(), 3u) << cap.output();
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], c.rule);
    // The line is repeated as written, comment included, after the message and the rule.
    EXPECT_EQ(lines[2], "  Line 1 of case.zrcards: " + c.line);
    EXPECT_EQ(card_current_line_number(), 1);
  }
}

// A value written that is not a number (a word, a number run into its unit, a quoted text)
// would leave the default in place while another value was meant: it stops at the card, naming
// the value as written, the rule and the line.
TEST_F(CardLib, UnreadableValueStopsAtTheCard) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  // The value in the message is the text after the card word with its units word, but without
  // quotes: 'one' hrs is named as one hrs.
  const struct {
    const char* line;
    const char* value;
  } cases[] = {{"TIME_STEP abc hrs", "abc hrs"},
               {"TIME_STEP 1.5m", "1.5m"},
               {"TIME_STEP 'one' hrs", "one hrs"},
               {"TIME_STEP abc", "abc"}};
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap("\n");
    float v = 3600.0f;
    int status = 0;
    EXPECT_THROW(CARD_VALUE_UNITS("hrs", "sec", v, status), FatalStop) << c.line;
    const std::string out = cap.output();
    EXPECT_NE(out.find(std::string("ERROR: Invalid value ") + c.value + " for card TIME_STEP"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  The value must be a finite number"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("Line 1 of ")), std::string::npos) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // The caller's default must still be there after the stop, so no part of a bad number such as
    // the 1.5 of 1.5m gets into it.
    EXPECT_EQ(v, 3600.0f) << c.line;
  }
}

// Guards against a detour through single precision. There 1.1 is about 1.100000024, which makes
// 1.1 days roughly 0.002 s too long, far outside the tolerance of 1e-9.
TEST_F(CardLib, ValueIntoDoubleKeepsDoublePrecision) {
  claim("TIME_STEP 1.2");
  double dt = 0;
  int status = 0;
  CARD_VALUE_UNITS("sec", "sec", dt, status);
  EXPECT_EQ(dt, 1.2);  // not 1.2000000476837158, the single-precision 1.2
  claim("SIM_DURATION 1.1 days");
  double t = 0;
  CARD_VALUE_UNITS("hrs", "sec", t, status);
  EXPECT_NEAR(t, 95040.0, 1e-9);
}

// Numbers a run needs: read and converted as any value card, but a value that is missing, not
// a number, or not finite in the internal units stops at the card, naming card, value, card
// file and line. The next card is never taken for the value.
TEST_F(CardLib, NumberCardTakesAFiniteValue) {
  // With hours as both default and internal unit, 90 min becomes 1.5 and a bare number stays as it
  // is. A negative number is accepted here, because limits on the value are left to
  // card_value_check.
  const struct {
    const char* line;
    double expected;
  } cases[] = {{"SIM_DURATION 2 days", 48.0},
               {"SIM_DURATION 1.5", 1.5},
               {"SIM_DURATION 90 min ! storm", 1.5},
               {"SIM_DURATION -3 # hours", -3.0}};
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    EXPECT_FLOAT_EQ(card_number_units<float>("hrs", "hrs"), static_cast<float>(c.expected))
        << c.line;
    // The same claimed line is read a second time as double, which works because taking a number
    // does not use up the card.
    EXPECT_DOUBLE_EQ(card_number_units<double>("hrs", "hrs"), c.expected) << c.line;
    EXPECT_EQ(cap.output(), "") << c.line;
  }
}

// Finiteness is tested twice, once on the number as read and once after the conversion, and the
// two have different rules in their messages. The second names the internal unit, since the number
// itself was fine: 3e38 days times 24 is beyond single precision.
TEST_F(CardLib, NumberCardWithoutAFiniteValueStopsAtTheCard) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const struct {
    const char* line;
    Lines message;  // before the line of the card file
  } cases[] = {
      {"SIM_DURATION", {"ERROR: Missing value for card SIM_DURATION", "  The card needs a number"}},
      {"SIM_DURATION  ! to be decided",
       {"ERROR: Missing value for card SIM_DURATION", "  The card needs a number"}},
      {"SIM_DURATION NaN",
       {"ERROR: Invalid value NaN for card SIM_DURATION", "  The value must be a finite number"}},
      {"SIM_DURATION -inf hrs",
       {"ERROR: Invalid value -inf hrs for card SIM_DURATION",
        "  The value must be a finite number"}},
      {"SIM_DURATION 'two' days",
       {"ERROR: Invalid value two days for card SIM_DURATION",
        "  The value must be a finite number"}},
      // Beyond the largest single-precision number (3.4e38) as read ...
      {"SIM_DURATION 1e39",
       {"ERROR: Invalid value 1e39 for card SIM_DURATION", "  The value must be a finite number"}},
      // ... and after the conversion: 3e38 days are 7.2e39 hours.
      {"SIM_DURATION 3e38 days",
       {"ERROR: Invalid value 3e38 days for card SIM_DURATION",
        "  The value is not finite in hrs"}},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    // Read as float on purpose: 1e39 and 7.2e39 are both finite in double, so those two cases
    // would not stop there.
    EXPECT_THROW(card_number_units<float>("hrs", "hrs"), FatalStop) << c.line;
    Lines expected = c.message;
    expected.push_back(std::string("  Line 1 of case.zrcards: ") + c.line);
    const Lines lines = cap.lines();
    ASSERT_GE(lines.size(), expected.size()) << c.line;
    // Compares just the leading lines, so the stop may print more after the card's line without
    // failing here.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected)
        << c.line;
    EXPECT_EQ(card_current_line_number(), 1) << c.line;
  }
  // The diagnostic file must receive the error as well as the console.
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("ERROR: Invalid value 3e38 days"),
            std::string::npos);
}

// The check is given a condition and a rule but no value, so it takes the value from the claimed
// card. It therefore appears in the user's own units, -5 cm rather than -0.05 m, and without the
// comment.
TEST_F(CardLib, BoundCheckNamesTheValueAsWritten) {
  claim("DRYING_DEPTH -5 cm ! shallow");
  {
    // Captured in a scope of its own, so that the capture below holds the failing check's text
    // alone.
    ConsoleCapture cap;
    card_value_check(true, "The drying depth must be above 0 m");
    EXPECT_EQ(cap.output(), "");
  }
  ConsoleCapture cap;
  EXPECT_THROW(card_value_check(false, "The drying depth must be above 0 m"), FatalStop);
  const Lines lines = cap.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"ERROR: Invalid value -5 cm for card DRYING_DEPTH",
                   "  The drying depth must be above 0 m",
                   "  Line 1 of case.zrcards: DRYING_DEPTH -5 cm ! shallow"}));
}

// A known unit of the wrong kind is told apart from an unknown word: here the message can say what
// m measures. The whole console text is compared, so a time unit added to the accepted words
// changes this list and the one in the next test.
TEST_F(CardLib, ValueWithUnitsOfAnotherTypeStops) {
  claim("TIME_STEP 5 m");
  ConsoleCapture cap("\n");
  float v = 1;
  int status = 0;
  EXPECT_THROW(CARD_VALUE_UNITS("sec", "sec", v, status), FatalStop);
  EXPECT_EQ(cap.lines(),
            (Lines{"ERROR: To and From Units do not match", " To Units: sec", " From Units: m",
                   "  Line 1 of case.zrcards: TIME_STEP 5 m",
                   "  Card TIME_STEP takes a time (s, sec, secs, second, seconds, min, mins, "
                   "minute, minutes, h, "
                   "hr, hrs, hour, "
                   "hours, d, dy, day, days, w, wk, week, weeks, y, yr, yrs, year, years); m is a "
                   "length",
                   " Press any key to continue"}));
}

// A word that is no unit may be a comment written without its mark, so this message ends with a
// hint on how comments begin, which the message for a unit of another kind does not have.
TEST_F(CardLib, ValueWithAnUnknownUnitStopsNamingTheLine) {
  claim("TIME_STEP 5 fortnights");
  ConsoleCapture cap("\n");
  float v = 1;
  int status = 0;
  EXPECT_THROW(CARD_VALUE_UNITS("sec", "sec", v, status), FatalStop);
  EXPECT_EQ(cap.lines(),
            (Lines{"ERROR: Unit Conversion error", " Unknown unit type: fortnights",
                   "  Line 1 of case.zrcards: TIME_STEP 5 fortnights",
                   "  Card TIME_STEP takes a time: s, sec, secs, second, seconds, min, mins, "
                   "minute, minutes, h, "
                   "hr, hrs, hour, "
                   "hours, d, dy, day, days, w, wk, week, weeks, y, yr, yrs, year, years",
                   "  A comment after the value begins with ! or # (after the units word any word "
                   "is one)",
                   " Press any key to continue."}));
}

// The word is matched by its beginning and in capitals, so ONE switches on while on and Off are
// refused. A refused word does not stop the run: the switch keeps its value, status is -2 and a
// warning is printed.
TEST_F(CardLib, OnOffRules) {
  struct Case {
    const char* line;
    // For accepted words the start is the opposite of the expected value, so a reader that does
    // nothing fails. For refused words the two are equal, which shows that the switch was left
    // alone.
    bool start;
    bool expected;
    int status;
    Lines console;
    bool named = false;  // the warning ends with the card's line
  } cases[] = {
      {"WATER_PONDING ON", false, true, 0, {}},
      {"WATER_PONDING OFF", true, false, 0, {}},
      {"WATER_PONDING ONE", false, true, 0, {}},     // begins with ON
      {"WATER_PONDING OFFSET", true, false, 0, {}},  // begins with OFF
      {"WATER_PONDING,ON ! comment", false, true, 0, {}},
      {"WATER_PONDING on",
       false,
       false,
       -2,
       {"WARNING: Invalid value for card", "WATER_PONDING", "Value must be either ON or OFF"},
       true},
      {"WATER_PONDING Off",
       true,
       true,
       -2,
       {"WARNING: Invalid value for card", "WATER_PONDING", "Value must be either ON or OFF"},
       true},
      {"WATER_PONDING YES",
       true,
       true,
       -2,
       {"WARNING: Invalid value for card", "WATER_PONDING", "Value must be either ON or OFF"},
       true},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    bool sw = c.start;
    int status = 99;
    CARD_ONOFF(sw, status);
    EXPECT_EQ(sw, c.expected) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    Lines expect = c.console;
    // Added here rather than in the table, since the warning's last line repeats the card as
    // written and so differs from case to case.
    if (c.named) expect.push_back(std::string("  Line 1 of case.zrcards: ") + c.line);
    EXPECT_EQ(cap.lines(), expect) << c.line;
    EXPECT_EQ(card_current_line_number(), 1) << c.line;
  }
}

// Adds a directory of input files to CardLib, whose TearDown still runs. The files are empty
// because resolving a card needs them to exist and nothing here reads them.
class CardDataset : public CardLib {
 protected:
  void SetUp() override {
    // Ends in a slash, because the expected names are formed by putting the file name straight
    // after it.
    carddir = dir.path().string() + "/";
    fs::create_directories(dir / "grids");
    fs::create_directories(dir / "abs");
    test::write_file(dir / "grids/bay.h5", "");
    test::write_file(dir / "bay.h5", "");
    test::write_file(dir / "bay.H5", "");
    test::write_file(dir / "rough.txt", "");
    test::write_file(dir / "abs/tide.h5", "");
  }
  test::TempDir dir;
  std::string carddir;
};

// The first word decides the form of the card: without an extension it is a path in the default
// file, with .h5 it is a file whose path must follow, and with another extension it is a file
// alone. A relative name gets the card directory in front, an absolute one stays as it is.
TEST_F(CardDataset, FileAndPathResolvedAgainstTheCardDirectory) {
  const std::string abs = (dir / "abs/tide.h5").string();
  struct Case {
    std::string line;
    std::string file;
    std::string path;
  } cases[] = {
      // A word without extension is a path in the default file, even if such a file exists.
      {"BATHYMETRY_DATASET Datasets/Depth", "grid_mp.h5", "Datasets/Depth"},
      {"BATHYMETRY_DATASET rough", "grid_mp.h5", "rough"},
      {"BATHYMETRY_DATASET bay.h5 Datasets/Depth", carddir + "bay.h5", "Datasets/Depth"},
      {"BATHYMETRY_DATASET grids/bay.h5 Datasets/Depth", carddir + "grids/bay.h5",
       "Datasets/Depth"},
      {"BATHYMETRY_DATASET '" + abs + "' 'Data sets/Depth'", abs, "Data sets/Depth"},
      // Upper-case H5 is no PLOV reference: no path is read.
      {"BATHYMETRY_DATASET bay.H5 Datasets/Depth", carddir + "bay.H5", "old/path"},
      {"FRICTION_DATASET rough.txt", carddir + "rough.txt", "old/path"},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    // Both start with old values, so a path that the reader must not touch is seen as old/path
    // afterwards.
    std::string file = "old.h5", path = "old/path";
    CARD_DATASET("grid_mp.h5", carddir, file, path);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(path, c.path) << c.line;
    EXPECT_EQ(cap.output(), "") << c.line;
  }
}

// The message gives the file with the card directory in front, so the user sees where it was
// looked for.
TEST_F(CardDataset, MissingFileStopsNamingFileAndCard) {
  diag_set_path(dir / "ZOR_DIAG.txt");
  claim("BATHYMETRY_DATASET nowhere.h5 Datasets/Depth");
  ConsoleCapture cap("\n");
  std::string file, path;
  EXPECT_THROW(CARD_DATASET("grid_mp.h5", carddir, file, path), FatalStop);
  const Lines msg{"ERROR: Could not find file " + carddir + "nowhere.h5", "BATHYMETRY_DATASET"};
  Lines console = msg;
  console.push_back("  Press any key to continue.");
  EXPECT_EQ(cap.lines(), console);
  // The diagnostic file gets the two message lines but not the key prompt, which belongs to the
  // console.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), msg[0] + "\n" + msg[1] + "\n");
}

// The time may be left out or may stop at the minutes, and the parts not given become 0. A blank
// or a T may stand between date and time.
TEST_F(CardLib, DateAndTime) {
  struct Case {
    const char* line;
    int y, mo, d, h, mi, s;
  } cases[] = {
      {"START_DATE 2012-01-05 06:30:00", 2012, 1, 5, 6, 30, 0},
      {"START_DATE 2012-01-05", 2012, 1, 5, 0, 0, 0},
      {"START_DATE 2012-01-05 ! start of the storm", 2012, 1, 5, 0, 0, 0},
      {"START_DATE 2012-01-05T23:59:59", 2012, 1, 5, 23, 59, 59},
      {"START_DATE 2012-01-05 18:45", 2012, 1, 5, 18, 45, 0},
      {"REF-DATE 2000-02-29 12:00:00", 2000, 2, 29, 12, 0, 0},  // "-" in the card word
      {"  START_DATE   1999-12-31   00:00:01", 1999, 12, 31, 0, 0, 1},
  };
  for (const auto& c : cases) {
    claim(c.line);
    // The time parts start at -1, so a part that was not written must be set to 0 by the reader to
    // pass.
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    CARD_DATETIME(y, mo, d, h, mi, s);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}),
              (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s}))
        << c.line;
  }
}

// Fields need their full two digits, and days are checked against the month and leap year: 1900
// has no 29 February, being divisible by 100 but not by 400, while 2000 has one and is accepted in
// the test above.
TEST_F(CardLib, DateOutOfFormOrRangeStopsNamingTheCard) {
  for (const char* value :
       {"2012-1-5", "2012-01-5 06:30:00", "2012-13-01", "2012-00-10", "2011-02-29", "1900-02-29",
        "2012-04-31", "2012-01-00", "2012-01-05 24:00:00", "2012-01-05 06:60:00",
        "2012-01-05 06:30:60", "2012-01-05 6:30:00", "2012/01/05", "05-01-2012", "", "2012-01-05T",
        "2012-01-05 06:30:0",
        // A signed hour is a time out of range, not a comment after the date.
        "2012-01-05 -1:00:00", "2012-01-05 +6:00:00", "2012-01-05T-1:00:00"}) {
    claim(std::string("START_DATE ") + value);
    ConsoleCapture cap;
    // A valid date such as 2012-01-05 before a bad time must not reach the caller either, so the
    // six sevens have to come back unchanged.
    int y = 7, mo = 7, d = 7, h = 7, mi = 7, s = 7;
    EXPECT_THROW(CARD_DATETIME(y, mo, d, h, mi, s), FatalStop) << value;
    const Lines lines = cap.lines();
    ASSERT_GE(lines.size(), 3u) << value;
    EXPECT_EQ(lines.front(), "ERROR: Could not read date and time card") << value;
    EXPECT_EQ(lines[1], " Card: START_DATE") << value;
    // Counted from the end, because the number of lines between the card's name and its line is
    // left open.
    EXPECT_EQ(lines[lines.size() - 2], std::string("  Line 1 of case.zrcards: START_DATE ") + value)
        << value;
    EXPECT_EQ(lines.back(), "") << value;
    EXPECT_EQ(cap.output().find("Press any key"), std::string::npos) << value;
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>(6, 7))) << value;
  }
}

// Covers each accepted extension, one of them in capitals, and one that is refused. The file
// south.bid exists in the subdirectory alone, so a test can tell which directory was searched.
class CardBndId : public CardLib {
 protected:
  void SetUp() override {
    carddir = dir.path().string() + "/";
    fs::create_directories(dir / "sub");
    for (const char* f :
         {"north.bid", "coast.BID", "mesh.2dm", "bay.h5", "strings.txt", "sub/south.bid"})
      test::write_file(dir / f, "");
  }
  test::TempDir dir;
  std::string carddir;
};

// In .bid and .2dm files the id is the number after the name. In an .h5 file the text is a dataset
// path and the id is read from its end, so Strings#4 gives 4, String (12) gives 12, and a path
// with no number gives 1. Capitals in .BID are accepted.
TEST_F(CardBndId, FileResolvedAndIdTakenByExtension) {
  const std::string abs = (dir / "sub/south.bid").string();
  struct Case {
    std::string line;
    std::string file;
    std::string idtext;
    int id;
  } cases[] = {
      {"BOUNDARY_ID_FILE north.bid 3", carddir + "north.bid", "3", 3},
      {"BOUNDARY_ID_FILE coast.BID 7", carddir + "coast.BID", "7", 7},
      {"BOUNDARY_ID_FILE mesh.2dm, 12", carddir + "mesh.2dm", "12", 12},
      {"BOUNDARY_ID_FILE " + abs + " 2", abs, "2", 2},
      {"BOUNDARY_ID_FILE bay.h5 Boundaries/Strings#4", carddir + "bay.h5", "Boundaries/Strings#4",
       4},
      {"BOUNDARY_ID_FILE bay.h5 'Boundary Strings/String (12)'", carddir + "bay.h5",
       "Boundary Strings/String (12)", 12},
      {"BOUNDARY_ID_FILE bay.h5 Boundaries/String", carddir + "bay.h5", "Boundaries/String", 1},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap;
    std::string file, idtext;
    // A start value that no case expects, so the default id of 1 must come from the reader.
    int id = -9;
    CARD_BNDID_FILE(carddir, file, idtext, id);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(idtext, c.idtext) << c.line;
    EXPECT_EQ(id, c.id) << c.line;
    EXPECT_EQ(cap.output(), "") << c.line;
  }
}

// The card directory goes in front of a bare file name but not of one with a directory part, which
// is taken as written. The message shows the name in that form too.
TEST_F(CardBndId, FileWithDirectoryPartIsNotLookedUpUnderTheCardDirectory) {
  diag_set_path(dir / "ZOR_DIAG.txt");
  claim("BOUNDARY_ID_FILE sub/south.bid 1");  // exists only as carddir/sub/south.bid
  ConsoleCapture cap("\n");
  std::string file, idtext;
  int id = 0;
  EXPECT_THROW(CARD_BNDID_FILE(carddir, file, idtext, id), FatalStop);
  EXPECT_EQ(cap.lines(), (Lines{"ERROR: Could not find Boundary ID file", "sub/south.bid",
                                "Press any key to continue."}));
  EXPECT_FALSE(fs::exists(dir / "ZOR_DIAG.txt"));  // console only
}

// The file exists, so the stop is due to its extension and not to a failed search.
TEST_F(CardBndId, UnsupportedFileTypeStops) {
  claim("BOUNDARY_ID_FILE strings.txt 1");
  ConsoleCapture cap("\n");
  std::string file, idtext;
  int id = 0;
  EXPECT_THROW(CARD_BNDID_FILE(carddir, file, idtext, id), FatalStop);
  EXPECT_EQ(cap.lines(),
            (Lines{"ERROR: Unsupported Boundary ID File type",
                   "  File must be *.h5, *.2dm, or *.bid", "  Press any key to continue"}));
}

// Without a readable id no string can be read: the card stops at its line, naming the value,
// rather than the file's reader later with an id of no string.
TEST_F(CardBndId, MissingUnreadableOrSplitIdStopsAtTheCard) {
  // For .bid and .2dm files the whole word must be a number, so 1O is refused instead of being
  // read as 1. With 1,5 the comma splits two values; 5 is then one too many, and the message adds
  // a line on decimal marks.
  const struct {
    const char* line;
    Lines head;  // the stop's lines before the card's line
  } cases[] = {
      {"BOUNDARY_ID_FILE north.bid",
       {"ERROR: Missing value for card BOUNDARY_ID_FILE",
        "  The card names the Boundary ID file and, after it, the string's id in it"}},
      {"BOUNDARY_ID_FILE north.bid ! the west string",
       {"ERROR: Missing value for card BOUNDARY_ID_FILE",
        "  The card names the Boundary ID file and, after it, the string's id in it"}},
      // a letter O typed for a zero
      {"BOUNDARY_ID_FILE north.bid 1O",
       {"ERROR: Invalid value 1O for card BOUNDARY_ID_FILE",
        "  The id of a string in a .bid or .2dm file is a whole number"}},
      {"BOUNDARY_ID_FILE mesh.2dm three",
       {"ERROR: Invalid value three for card BOUNDARY_ID_FILE",
        "  The id of a string in a .bid or .2dm file is a whole number"}},
      // two strings meant, one taken
      {"BOUNDARY_ID_FILE north.bid 1 2",
       {"ERROR: Card BOUNDARY_ID_FILE on line 1 of case.zrcards holds more values than it "
        "takes: 2"}},
      {"BOUNDARY_ID_FILE north.bid 1,5",
       {"ERROR: Card BOUNDARY_ID_FILE on line 1 of case.zrcards holds more values than it "
        "takes: 5",
        "  A number's decimal mark is a point (0.025): a comma separates two values"}},
      {"BOUNDARY_ID_FILE bay.h5 Boundaries/Strings#4 5",
       {"ERROR: Card BOUNDARY_ID_FILE on line 1 of case.zrcards holds more values than it "
        "takes: 5"}},
  };
  for (const auto& c : cases) {
    claim(c.line);
    ConsoleCapture cap("\n");
    std::string file, idtext;
    int id = 5;
    EXPECT_THROW(CARD_BNDID_FILE(carddir, file, idtext, id), FatalStop) << c.line;
    const Lines out = cap.lines();
    // Strictly more lines than the head are needed, because the line right after it is read below.
    ASSERT_GT(out.size(), c.head.size()) << c.line;
    EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(c.head.size())), c.head) << c.line;
    EXPECT_EQ(out[c.head.size()], std::string("  Line 1 of case.zrcards: ") + c.line) << c.line;
  }
}

TEST_F(CardLib, DatasetCheckReportsAndStops) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  ConsoleCapture cap("\n");
  // The names are passed with trailing blanks, which must be gone from the message.
  EXPECT_THROW(DATASET_CHECK("parent_sol.h5  ", "Datasets/WSE  ", "Water Elevation"), FatalStop);
  const Lines msg{"ERROR: Dataset Water Elevation not found", " File: parent_sol.h5",
                  " Path: Datasets/WSE"};
  Lines console = msg;
  console.push_back(" Press any key to continue.");
  EXPECT_EQ(cap.lines(), console);
  // The file holds the three message lines and nothing else; the key prompt goes to the console
  // alone.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), msg[0] + "\n" + msg[1] + "\n" + msg[2] + "\n");
}

}  // namespace
}  // namespace zor
