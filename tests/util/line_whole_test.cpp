// Every line is taken whole: each kind of reader (a card of one value with units, a card of
// several values, a block line, a count-and-list card over two lines, a record of a text file)
// knows how many items its line takes and stops at a number left after them, naming the decimal
// comma that split one number into two. Valid lines (commas between values, D exponents, units
// words and comments) read as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_list.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/unitconv_lib.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

// The card file holds `text`; the card loop is on line `line` of it.
void claim_line(const std::string& text, int line) {
  card_file_set_text("case.zrcards", text);
  std::string l;
  for (int k = 0; k < line; ++k) card_next_line(l);
}

// The readers, each as a card or record reader takes its line. Each returns the values read.
std::vector<double> read_units_card() {  // DRYING_DEPTH value [units]
  return {card_number_units<float>("m", "m")};
}
std::vector<double> read_grid_param() {  // GRID_PARAM ni nj x0 y0 dx dy
  std::string word;
  int ni = 0, nj = 0;
  float g[4] = {};
  read_card_values("GRID_PARAM", {&word, &ni, &nj, &g[0], &g[1], &g[2], &g[3]});
  return {double(ni), double(nj), g[0], g[1], g[2], g[3]};
}
std::vector<double> read_limits() {  // block line DIAMETER_LIMITS lower upper [units]
  std::string word;
  float lo = 0.0f, hi = 0.0f;
  if (list_read(card_current_line(), {&word, &lo, &hi}) != 0)
    read_card_values("DIAMETER_LIMITS", {&word, &lo, &hi});
  const std::string units = card_units_word(3, "mm");
  UNITCONV(units, "mm", lo);
  UNITCONV(units, "mm", hi);
  return {lo, hi};
}
std::vector<double> read_fractions() {  // FRACTIONS n f1 .. fn, over lines
  CardList list;
  const int n = list.next_int("count");
  std::vector<double> v;
  for (int k = 0; k < n; ++k) v.push_back(list.next_real("fraction"));
  list.done();
  return v;
}
std::vector<double> read_structure_record() {  // i j type value, line 2 of a structure file
  const std::string& text = card_current_line();
  int i = 0, j = 0, type = 0;
  float value = 0.0f;
  const int status = list_read(text, {&i, &j, &type, &value});
  line_taken_whole(text, status, 4, "Structure record 1", 2, "harbour.str");
  return {double(i), double(j), double(type), value};
}

// The structure values of a text file, read from line 2 on by the record reader (a record over
// lines, four values) and by the line cursor alone (as the series readers move through a record):
// the card file's text stands for the file, written where the test's own directory is.
std::filesystem::path record_file() {
  static const test::TempDir dir;
  return dir / "harbour.str";
}
std::vector<double> read_file_record() {
  {
    std::ofstream out(record_file());
    for (const auto& l : card_file.lines) out << l << "\n";
  }
  RecordReader in;
  in.open(record_file().string(), "wave-structures");
  std::string first;
  in.next_line(first);
  double v[4] = {};
  if (in.read_values(v, 4, "structure values") != RecordReader::ok) return {};
  return {v[0], v[1], v[2], v[3]};
}
std::vector<double> read_cursor_record() {
  LineCursor cur("harbour.str");
  cur.begin_record();
  std::vector<double> v;
  for (int line = 2; v.size() < 4 && line <= static_cast<int>(card_file.lines.size()); ++line) {
    cur.load(card_file.lines[static_cast<std::size_t>(line - 1)], line);
    while (cur.more() && v.size() < 4) {
      double x = 0.0;
      if (!list_parse(cur.next().text, x)) return {};
      v.push_back(x);
    }
  }
  detail::LineEnd::taken_whole(cur, "Structure record 1");
  return v;
}

struct Reader {
  const char* name;
  std::function<std::vector<double>()> read;
  int line;  // the line of the card file the reader takes
};

const Reader kUnits{"units card", read_units_card, 1};
const Reader kMulti{"multi-value card", read_grid_param, 1};
const Reader kBlock{"block line", read_limits, 2};
const Reader kList{"count-and-list", read_fractions, 1};
const Reader kRecord{"structure record", read_structure_record, 2};
const Reader kFile{"record reader", read_file_record, 2};
const Reader kCursor{"line cursor", read_cursor_record, 2};

const std::string kRule =
    "  A number's decimal mark is a point (0.025): a comma separates two values";

class LineWhole : public ::testing::Test {
 protected:
  void TearDown() override {
    card_file_close();
    diag_set_path({});
  }
};

// A line with one number too many, and lines with a decimal comma in the first, a middle and the
// last value: each stops at its line, naming what is left (the items after those the reader
// takes, as written) and, for a comma, the rule it breaks. A comma in the last value of a card
// whose reader refuses it as a number (the card's last target) is named whole, as the other values
// are.
TEST_F(LineWhole, ValuesLeftOverStopAtTheirLine) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const struct {
    const Reader& reader;
    std::string text;  // the card file (the reader's line at reader.line)
    Lines message;     // the message, to the line that places it
  } cases[] = {
      // A card of one value and a units word.
      {kUnits,
       "DRYING_DEPTH 0.05 0.1\n",
       {"ERROR: Card DRYING_DEPTH on line 1 of case.zrcards holds more values than it takes: 0.1",
        "  Line 1 of case.zrcards: DRYING_DEPTH 0.05 0.1"}},
      {kUnits,
       "DRYING_DEPTH 5 cm 2\n",
       {"ERROR: Card DRYING_DEPTH on line 1 of case.zrcards holds more values than it takes: 2",
        "  Line 1 of case.zrcards: DRYING_DEPTH 5 cm 2"}},
      {kUnits,
       "DRYING_DEPTH 0,05 m\n",
       {"ERROR: Invalid value 0,05 m for card DRYING_DEPTH", kRule,
        "  Line 1 of case.zrcards: DRYING_DEPTH 0,05 m"}},
      // A card of six values: the comma in the first and a middle value shifts the values after
      // it by one, and the last one is left.
      {kMulti,
       "GRID_PARAM 6 5 5500.0 -500.0 1200.0 2750.0 3\n",
       {"ERROR: Card GRID_PARAM on line 1 of case.zrcards holds more values than it takes: 3",
        "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500.0 -500.0 1200.0 2750.0 3"}},
      {kMulti,
       "GRID_PARAM 6,0 5 5500.0 -500.0 1200.0 2750.0\n",
       {"ERROR: Card GRID_PARAM on line 1 of case.zrcards holds more values than it takes: 2750.0",
        kRule, "  Line 1 of case.zrcards: GRID_PARAM 6,0 5 5500.0 -500.0 1200.0 2750.0"}},
      {kMulti,
       "GRID_PARAM 6 5 5500,0 -500.0 1200.0 2750.0\n",
       {"ERROR: Card GRID_PARAM on line 1 of case.zrcards holds more values than it takes: 2750.0",
        kRule, "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500,0 -500.0 1200.0 2750.0"}},
      {kMulti,
       "GRID_PARAM 6 5 5500.0 -500.0 1200.0 2750,5\n",
       {"ERROR: Invalid value 2750,5 for card GRID_PARAM", kRule,
        "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500.0 -500.0 1200.0 2750,5"}},
      // A line of a block (line 2 of the card file).
      {kBlock,
       "SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER_LIMITS 0.1 0.2 0.3\nSEDIMENT_SIZE_CLASS_END\n",
       {"ERROR: Card DIAMETER_LIMITS on line 2 of case.zrcards holds more values than it takes: "
        "0.3",
        "  Line 2 of case.zrcards:   DIAMETER_LIMITS 0.1 0.2 0.3"}},
      {kBlock,
       "SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER_LIMITS 0,1 0.2\nSEDIMENT_SIZE_CLASS_END\n",
       {"ERROR: Card DIAMETER_LIMITS on line 2 of case.zrcards holds more values than it takes: "
        "0.2",
        kRule, "  Line 2 of case.zrcards:   DIAMETER_LIMITS 0,1 0.2"}},
      // A count and its list: fractions 0.2 0.5 0.3 of three classes.
      {kList,
       "FRACTIONS 3 0.2 0.5 0.3 0.1\n",
       {"ERROR: Card FRACTIONS on line 1 of case.zrcards holds more values than it takes: 0.1",
        "  Line 1 of case.zrcards: FRACTIONS 3 0.2 0.5 0.3 0.1"}},
      {kList,
       "FRACTIONS 3 0,2 0.5 0.3\n",
       {"ERROR: Card FRACTIONS on line 1 of case.zrcards holds more values than it takes: 0.3",
        kRule, "  Line 1 of case.zrcards: FRACTIONS 3 0,2 0.5 0.3"}},
      {kList,
       "FRACTIONS 3 0.2 0,5 0.3\n",
       {"ERROR: Card FRACTIONS on line 1 of case.zrcards holds more values than it takes: 0.3",
        kRule, "  Line 1 of case.zrcards: FRACTIONS 3 0.2 0,5 0.3"}},
      {kList,
       "FRACTIONS 3 0.2 0.5 0,3\n",
       {"ERROR: Card FRACTIONS on line 1 of case.zrcards holds more values than it takes: 3", kRule,
        "  Line 1 of case.zrcards: FRACTIONS 3 0.2 0.5 0,3"}},
      // The list runs on to line 2, which holds what is left.
      {kList,
       "FRACTIONS 3 0.2\n  0.5 0,3\nNEXT_CARD 1\n",
       {"ERROR: Card FRACTIONS on line 2 of case.zrcards holds more values than it takes: 3", kRule,
        "  Line 2 of case.zrcards:   0.5 0,3"}},
      // A record of a text file: a wave structure record i j type value.
      {kRecord,
       "1\n18 23 3 2.0 5\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str holds more values than it takes: 5",
        "  Line 2 of harbour.str: 18 23 3 2.0 5"}},
      {kRecord,
       "1\n1,5 23 3 2.0\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str holds more values than it takes: 2.0",
        kRule, "  Line 2 of harbour.str: 1,5 23 3 2.0"}},
      {kRecord,
       "1\n18 23,5 3 2.0\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str holds more values than it takes: 2.0",
        kRule, "  Line 2 of harbour.str: 18 23,5 3 2.0"}},
      {kRecord,
       "1\n18 23 3 2,5\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str holds more values than it takes: 2,5",
        kRule, "  Line 2 of harbour.str: 18 23 3 2,5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader.name) + ": " + c.text);
    claim_line(c.text, c.reader.line);
    ConsoleCapture cap;
    EXPECT_THROW(c.reader.read(), FatalStop);
    const Lines lines = cap.lines();
    ASSERT_GE(lines.size(), c.message.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(c.message.size())), c.message);
  }
}

// Lines read whole as before: commas between values, D exponents, a units word, a comment (a
// word that names no unit, or "!" or "#", whatever numbers, slashes or commas follow it).
TEST_F(LineWhole, ValidLinesReadAsBefore) {
  const struct {
    const Reader& reader;
    std::string text;
    std::vector<double> values;
  } cases[] = {
      {kUnits, "DRYING_DEPTH 5 cm\n", {0.05f}},
      {kUnits, "DRYING_DEPTH 0.05 ! 5 cm on the flats\n", {0.05f}},
      {kUnits, "DRYING_DEPTH 5D-2 m   about 2 inches\n", {0.05f}},
      {kMulti, "GRID_PARAM 6,5,5500.0,-500.0,1200.0,2750.0\n", {6, 5, 5500, -500, 1200, 2750}},
      {kMulti, "GRID_PARAM 6 5 5.5D3 -5d2 1.2D+3 2.75E3 cells\n", {6, 5, 5500, -500, 1200, 2750}},
      {kMulti,
       "GRID_PARAM 6 5 5500 -500 1200 2750 # 6 x 5 cells of 1200 m\n",
       {6, 5, 5500, -500, 1200, 2750}},
      {kMulti, "GRID_PARAM 6 5 5500 -500 1200 2750 ! / 3,,\n", {6, 5, 5500, -500, 1200, 2750}},
      {kBlock, "BEGIN\n  DIAMETER_LIMITS 0.1,0.2 mm\nEND\n", {0.1f, 0.2f}},
      {kList, "FRACTIONS 3 0.2,0.5,0.3 sand\n", {0.2f, 0.5f, 0.3f}},
      {kList, "FRACTIONS 3 0.2\n  0.5 0.3 ! 3 classes\nNEXT_CARD 1\n", {0.2f, 0.5f, 0.3f}},
      {kRecord, "1\n18 23 3 2.0D0 breakwater 2\n", {18, 23, 3, 2}},
      {kRecord, "1\n18,23,3,2.0\n", {18, 23, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader.name) + ": " + c.text);
    claim_line(c.text, c.reader.line);
    std::vector<double> got;
    EXPECT_NO_THROW(got = c.reader.read());
    ASSERT_EQ(got.size(), c.values.size());
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], c.values[k], 1e-6 * std::max(1.0, std::abs(c.values[k])));
  }
  // The card of three values and a units word, with commas between the values.
  claim_line("HYDRO_STATISTICS 12,36,0.1 hrs\n", 1);
  std::string word;
  double t[3] = {};
  EXPECT_EQ(list_read(card_current_line(), {&word, &t[0], &t[1], &t[2]}), 0);
  EXPECT_EQ(card_units_word(4, "hrs"), "hrs");
  EXPECT_EQ(t[0], 12.0);
  EXPECT_EQ(t[1], 36.0);
  EXPECT_EQ(t[2], 0.1);
}

// One rule of a comma between two numbers on every route. A comma separates values, with or
// without blanks, so a line of values joined by commas alone is a list ("18,23,3,2.0", and
// "0.2,0.5,0.3" after a count), read alike by every reader. On a line whose numbers stand apart by
// blanks, a comma alone joining an integer and digits ("1200,5") is a decimal comma even when the
// count comes out right (the writer left a value out): every reader stops naming the word, where
// a reader that took it as a list would run on dy = 5, 3 fractions of 0, 5 and 0.5, or a
// structure of type 3 and value 5.
TEST_F(LineWhole, ACommaBetweenTwoNumbersFollowsOneRuleOnEveryRoute) {
  const std::string why =
      kRule +
      "; on a line whose values stand apart by blanks, a comma alone between two numbers "
      "is taken for a decimal mark";
  const struct {
    const Reader& reader;
    std::string text;
    std::vector<double> values;  // empty: the reader stops
    std::string stop;            // the first line of the stop
  } cases[] = {
      {kMulti, "GRID_PARAM 6,5,5500,-500,1200,2750\n", {6, 5, 5500, -500, 1200, 2750}, ""},
      {kMulti,
       "GRID_PARAM 6 5 5500 -500 1200,5\n",
       {},
       "ERROR: Card GRID_PARAM on line 1 of case.zrcards holds a decimal comma: 1200,5"},
      {kList, "FRACTIONS 3 0.2,0.5,0.3\n", {0.2, 0.5, 0.3}, ""},
      {kList,
       "FRACTIONS 3 0,5 0.5\n",
       {},
       "ERROR: Card FRACTIONS on line 1 of case.zrcards holds a decimal comma: 0,5"},
      {kBlock, "BEGIN\n  DIAMETER_LIMITS 0.1,0.2\nEND\n", {0.1, 0.2}, ""},
      {kRecord, "1\n18,23,3,2.0\n", {18, 23, 3, 2}, ""},
      {kRecord,
       "1\n18 23 3,5\n",
       {},
       "ERROR: Structure record 1 on line 2 of harbour.str holds a decimal comma: 3,5"},
      {kFile, "1\n18,23,3,2.0\n", {18, 23, 3, 2}, ""},
      {kFile, "1\n18,23\n3,2.0\n", {18, 23, 3, 2}, ""},
      {kFile,
       "1\n18 23 3,5\n",
       {},
       "ERROR: A record of structure values on line 2 of @ holds a decimal comma: 3,5"},
      // A line of a record before its last is held to the rule as it is taken.
      {kFile,
       "1\n18 2,5\n3\n",
       {},
       "ERROR: A record of structure values on line 2 of @ holds a decimal comma: 2,5"},
      {kCursor, "1\n18,23,3,2.0\n", {18, 23, 3, 2}, ""},
      {kCursor,
       "1\n18 23 3,5\n",
       {},
       "ERROR: Structure record 1 on line 2 of harbour.str holds a decimal comma: 3,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader.name) + ": " + c.text);
    claim_line(c.text, c.reader.line);
    if (!c.values.empty()) {
      std::vector<double> got;
      EXPECT_NO_THROW(got = c.reader.read());
      ASSERT_EQ(got.size(), c.values.size());
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], c.values[k], 1e-6 * std::max(1.0, std::abs(c.values[k])));
      continue;
    }
    ConsoleCapture cap;
    EXPECT_THROW(c.reader.read(), FatalStop);
    const Lines lines = cap.lines();
    if (lines.size() < 2) {
      ADD_FAILURE() << "no stop of two lines: " << cap.output();
      continue;
    }
    std::string stop = c.stop;
    if (const auto at = stop.find('@'); at != std::string::npos)
      stop.replace(at, 1, record_file().string());
    EXPECT_EQ(lines[0], stop);
    EXPECT_EQ(lines[1], why);
  }
}

// What is left is shown as written; a number counts as a value, and so does a word that names a
// unit (the values before it would be taken as written whatever it says), while any other word
// begins a comment.
TEST(LineItemsLeft, FromTheFirstNumberLeftToAComment) {
  const struct {
    const char* line;
    std::size_t taken;
    const char* left;
  } cases[] = {
      {"A 1 2 3", 2, "2 3"},    {"A 1 2,5 x", 2, "2,5 x"},   {"A 1 m 2", 2, "m 2"},
      {"A 1 by hand 2", 2, ""}, {"A 1 ,, 2", 2, "2"},        {"A 1 2 ! 3", 2, "2"},
      {"A 1 '2' 3", 2, ""},     {"A 1 -2.5e1", 2, "-2.5e1"}, {"A 1 2D0", 2, "2D0"},
      {"A 1 / 2", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(items_left_over(list_items(c.line), c.taken), c.left);
  }
  EXPECT_TRUE(holds_decimal_comma(list_items("A 0,5")));
  EXPECT_TRUE(holds_decimal_comma(list_items("A 3 -12,75")));
  // After a number that holds a point, a comma only separates two values.
  EXPECT_FALSE(holds_decimal_comma(list_items("A 3 4.,5")));
  EXPECT_FALSE(holds_decimal_comma(list_items("A 10.0,10.0")));
  EXPECT_FALSE(holds_decimal_comma(list_items("A 12, 36")));
  EXPECT_FALSE(holds_decimal_comma(list_items("A 5.5,hr")));
  EXPECT_FALSE(holds_decimal_comma(list_items("A 0,'5'")));
}

// The one cursor over the items of a record: the record takes `n` values, over the lines as
// they come (each loaded when the one before is used up), refuses a last value cut at a comma
// and ends with taken_whole, as the record readers do. Each case gives the message expected,
// worked out from the lines: the items left after the n taken, as written (from the whole word
// of a last value cut at its comma), the decimal-comma rule when the last line holds one, and
// the last line.
TEST(LineCursor, ARecordOverItsLinesIsTakenWhole) {
  const struct {
    const char* what;
    Lines lines;  // the record's lines, numbered from 1
    int n;        // values the record takes
    Lines message;
  } cases[] = {
      {"three values", {"1.5 2.5 3.5"}, 3, {}},
      {"a comma between values", {"1.5,2.5, 3.5"}, 3, {}},
      {"one number too many",
       {"1.5 2.5 3.5 4"},
       3,
       {"ERROR: Record 1 on line 1 of gauge.txt holds more values than it takes: 4",
        "  Line 1 of gauge.txt: 1.5 2.5 3.5 4"}},
      {"a comma in the first value",
       {"1,5 2.5 3.5"},
       3,
       {"ERROR: Record 1 on line 1 of gauge.txt holds more values than it takes: 3.5", kRule,
        "  Line 1 of gauge.txt: 1,5 2.5 3.5"}},
      {"a comma in a middle value",
       {"1.5 2,5 3.5"},
       3,
       {"ERROR: Record 1 on line 1 of gauge.txt holds more values than it takes: 3.5", kRule,
        "  Line 1 of gauge.txt: 1.5 2,5 3.5"}},
      {"a comma in the last value",
       {"1.5 2.5 3,5"},
       3,
       {"ERROR: Record 1 on line 1 of gauge.txt holds more values than it takes: 3,5", kRule,
        "  Line 1 of gauge.txt: 1.5 2.5 3,5"}},
      {"a comment word holding numbers", {"1.5 2.5 3.5 gauge 2 of 3"}, 3, {}},
      {"a comment after !", {"1.5 2.5 3.5 ! 4"}, 3, {}},
      {"a comment after #", {"1.5 2.5 3.5 #4"}, 3, {}},
      {"a quoted 5 is a text", {"1.5 2.5 3.5 \"5\""}, 3, {}},
      {"a quoted 5 after a number too many",
       {"1.5 2.5 3.5 4 '5'"},
       3,
       {"ERROR: Record 1 on line 1 of gauge.txt holds more values than it takes: 4 '5'",
        "  Line 1 of gauge.txt: 1.5 2.5 3.5 4 '5'"}},
      {"values across two lines", {"1.5 2.5", "3.5 ! last"}, 3, {}},
      {"a number too many on the second line",
       {"1.5 2.5", "3.5 4.5"},
       3,
       {"ERROR: Record 1 on line 2 of gauge.txt holds more values than it takes: 4.5",
        "  Line 2 of gauge.txt: 3.5 4.5"}},
      {"a comma on the second line",
       {"1.5", "2,5 3.5"},
       3,
       {"ERROR: Record 1 on line 2 of gauge.txt holds more values than it takes: 3.5", kRule,
        "  Line 2 of gauge.txt: 2,5 3.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture cap;
    bool stopped = false;
    try {
      LineCursor cursor("gauge.txt");
      cursor.begin_record();
      int got = 0;
      for (std::size_t k = 0; got < c.n; ++k) {
        ASSERT_LT(k, c.lines.size());
        cursor.load(c.lines[k], static_cast<int>(k) + 1);
        while (cursor.more() && got < c.n) {
          cursor.next();
          ++got;
        }
      }
      detail::LineEnd::last_value_whole(cursor, "Record 1");
      detail::LineEnd::taken_whole(cursor, "Record 1");
    } catch (const FatalStop&) {
      stopped = true;
    }
    EXPECT_EQ(stopped, !c.message.empty());
    const Lines lines = cap.lines();
    ASSERT_GE(lines.size(), c.message.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(c.message.size())), c.message);
  }
}

// The finders of a value left over agree: a quoted "5" is a text item, so neither the list of
// items left nor the first number left takes it for a value; an unquoted 5 is one for both.
TEST(LineCursor, AQuotedFiveIsATextForEveryFinder) {
  for (const char* line : {"A 1 \"5\"", "A 1 '5'", "A 1 , '5' 6"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(items_left_over(list_items(line), 2), "");
    EXPECT_EQ(list_number_after(list_items(line), 2), "");
    LineCursor cursor(line, 1, "f.txt");
    cursor.seek(2);
    EXPECT_EQ(cursor.first_left_over(), "");
    EXPECT_NO_THROW(detail::LineEnd::taken_whole(cursor, "Card A"));
  }
  EXPECT_EQ(list_number_after(list_items("A 1 5"), 2), "5");
  EXPECT_EQ(items_left_over(list_items("A 1 5 '6'"), 2), "5 '6'");
}

// A record's first line with a decimal comma is remembered, so a reader whose count then
// disagrees names that line: "0 1,5" read as three values shifts every value after it.
TEST(LineCursor, TheRecordsFirstLineWithACommaIsNamed) {
  LineCursor cursor("tide.xys");
  cursor.begin_record();
  cursor.load("0 0.5", 2);
  EXPECT_EQ(cursor.comma_line(), 0);
  cursor.load("3600 1,5", 3);
  cursor.load("7200 2,5", 4);
  cursor.load("10800 0.5", 5);
  EXPECT_EQ(cursor.comma_line(), 3);
  ConsoleCapture cap;
  EXPECT_THROW(detail::LineEnd::comma_line_stop(cursor, "A record"), FatalStop);
  const Lines lines = cap.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"ERROR: A record on line 3 of tide.xys holds more values than it takes: 1,5",
                   kRule, "  Line 3 of tide.xys: 3600 1,5"}));
  cursor.begin_record();
  cursor.load("10800 0.5", 5);
  EXPECT_EQ(cursor.comma_line(), 0);
}

// The item rules, one table over every route a card or record line is read by: a lone slash, an
// empty item (two commas, or a comma that ends the line) and a units word after the values of a
// line whose reader takes none stop the run at their line, naming the item. Each reader takes its
// line as it would after the card loop, without going through card_next_line (which holds every
// card line to the same rules), so a reader that read around the rules would fail its row.
TEST_F(LineWhole, ItemRulesHoldOnEveryRoute) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const std::string slash_rule =
      "  A slash does not end a line's values: write every value the line takes, and begin a "
      "comment with ! or #";
  const std::string empty_rule =
      "  Two commas, or a comma that begins or ends the line, leave an item with no value: write "
      "every value once, separated by blanks or by one comma";
  const std::string as_written = "  Its values are taken as written (";
  const struct {
    const Reader& reader;
    std::string text;
    Lines message;
  } cases[] = {
      // A lone slash: once it ended the list, the values after it left at their old contents.
      {kUnits,
       "DRYING_DEPTH / 0.05\n",
       {"ERROR: Item 2 of line 1 of case.zrcards is a lone slash", slash_rule,
        "  Line 1 of case.zrcards: DRYING_DEPTH / 0.05"}},
      {kMulti,
       "GRID_PARAM 6 5 5500 -500 1200 / 2750\n",
       {"ERROR: Item 7 of line 1 of case.zrcards is a lone slash", slash_rule,
        "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500 -500 1200 / 2750"}},
      {kMulti,
       "GRID_PARAM 6 5 5500 -500 1200 2750 /\n",
       {"ERROR: Item 8 of line 1 of case.zrcards is a lone slash", slash_rule,
        "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500 -500 1200 2750 /"}},
      {kBlock,
       "BEGIN\n  DIAMETER_LIMITS 0.1 / 0.2\nEND\n",
       {"ERROR: Item 3 of line 2 of case.zrcards is a lone slash", slash_rule,
        "  Line 2 of case.zrcards:   DIAMETER_LIMITS 0.1 / 0.2"}},
      {kList,
       "FRACTIONS 3 0.2\n 0.5 / 0.3\nNEXT 1\n",
       {"ERROR: Item 2 of line 2 of case.zrcards is a lone slash", slash_rule,
        "  Line 2 of case.zrcards:  0.5 / 0.3"}},
      {kRecord,
       "1\n18 23 / 2.0\n",
       {"ERROR: Item 3 of line 2 of harbour.str is a lone slash", slash_rule,
        "  Line 2 of harbour.str: 18 23 / 2.0"}},
      {kFile,
       "1\n18 23\n3 / 2.0\n",
       {"ERROR: Item 2 of line 3 of harbour.str is a lone slash", slash_rule,
        "  Line 3 of harbour.str: 3 / 2.0"}},
      {kCursor,
       "1\n18 23 3 2.0 /\n",
       {"ERROR: Item 5 of line 2 of harbour.str is a lone slash", slash_rule,
        "  Line 2 of harbour.str: 18 23 3 2.0 /"}},
      // An empty item: once passed over, or the target's old contents kept.
      {kUnits,
       "DRYING_DEPTH 0.05,\n",
       {"ERROR: Item 3 of line 1 of case.zrcards is empty", empty_rule,
        "  Line 1 of case.zrcards: DRYING_DEPTH 0.05,"}},
      {kMulti,
       "GRID_PARAM 6,5,,5500,-500,1200,2750\n",
       {"ERROR: Item 4 of line 1 of case.zrcards is empty", empty_rule,
        "  Line 1 of case.zrcards: GRID_PARAM 6,5,,5500,-500,1200,2750"}},
      {kBlock,
       "BEGIN\n  DIAMETER_LIMITS 0.1 , , 0.2\nEND\n",
       {"ERROR: Item 3 of line 2 of case.zrcards is empty", empty_rule,
        "  Line 2 of case.zrcards:   DIAMETER_LIMITS 0.1 , , 0.2"}},
      {kList,
       "FRACTIONS 3 0.2,, 0.5 0.3\n",
       {"ERROR: Item 4 of line 1 of case.zrcards is empty", empty_rule,
        "  Line 1 of case.zrcards: FRACTIONS 3 0.2,, 0.5 0.3"}},
      {kRecord,
       "1\n18 23 3 2.0,\n",
       {"ERROR: Item 5 of line 2 of harbour.str is empty", empty_rule,
        "  Line 2 of harbour.str: 18 23 3 2.0,"}},
      {kFile,
       "1\n18,,23 3 2.0\n",
       {"ERROR: Item 2 of line 2 of harbour.str is empty", empty_rule,
        "  Line 2 of harbour.str: 18,,23 3 2.0"}},
      {kCursor,
       "1\n18 23\n,3 2.0\n",
       {"ERROR: Item 1 of line 3 of harbour.str is empty", empty_rule,
        "  Line 3 of harbour.str: ,3 2.0"}},
      // A units word after the values of a line whose reader takes none.
      {kMulti,
       "GRID_PARAM 6 5 5500 -500 1200 2750 m\n",
       {"ERROR: Card GRID_PARAM takes no units word: m",
        "  Its value has no unit (m is a length); a comment after the value begins with ! or #",
        "  Line 1 of case.zrcards: GRID_PARAM 6 5 5500 -500 1200 2750 m"}},
      {kList,
       "FRACTIONS 3 0.2\n 0.5 0.3 %\nNEXT 1\n",
       {"ERROR: Card FRACTIONS takes no units word: %",
        "  Its value has no unit (% is a concentration); a comment after the value begins with ! "
        "or #",
        "  Line 2 of case.zrcards:  0.5 0.3 %"}},
      {kRecord,
       "1\n18 23 3 2.0 ft\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str takes no units word: ft",
        as_written + "ft is a length); a comment after them begins with ! or #",
        "  Line 2 of harbour.str: 18 23 3 2.0 ft"}},
      {kFile,
       "1\n18 23\n3 2.0 knots about\n",
       {"ERROR: A record of structure values on line 3 of harbour.str takes no units word: knots",
        as_written + "knots is a velocity); a comment after them begins with ! or #",
        "  Line 3 of harbour.str: 3 2.0 knots about"}},
      {kCursor,
       "1\n18 23 3 2.0 km/h\n",
       {"ERROR: Structure record 1 on line 2 of harbour.str takes no units word: km/h",
        as_written + "km/h is a velocity); a comment after them begins with ! or #",
        "  Line 2 of harbour.str: 18 23 3 2.0 km/h"}},
  };
  const std::string dir_prefix = record_file().parent_path().string() + "/";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader.name) + ": " + c.text);
    card_file_set_text("case.zrcards", c.text);
    card_file.current = c.reader.line;
    ConsoleCapture cap;
    EXPECT_THROW(c.reader.read(), FatalStop);
    Lines lines = cap.lines();
    for (auto& l : lines)
      for (auto at = l.find(dir_prefix); at != std::string::npos; at = l.find(dir_prefix))
        l.erase(at, dir_prefix.size());
    ASSERT_GE(lines.size(), c.message.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(c.message.size())), c.message);
  }
}

// The card loop holds every line of a card file to the same rules before any reader takes it: a
// card that no reader knows, a comment line after a card and a block's lines alike. A slash or
// commas inside a comment, a quoted text or a word are let be.
TEST_F(LineWhole, EveryCardFileLineIsHeldToTheItemRules) {
  const struct {
    std::string text;
    const char* first;  // the first line of the stop, empty when the file reads through
  } cases[] = {
      {"MANNINGS_N_CONSTANT / 0.025\n", "ERROR: Item 2 of line 1 of case.zrcards is a lone slash"},
      {"! a bay\nUNKNOWN_CARD 1,,2\n", "ERROR: Item 3 of line 2 of case.zrcards is empty"},
      {"A 1\n,\n", "ERROR: Item 1 of line 2 of case.zrcards is empty"},
      {"A 1 ! see a / b,, c\nB 'x / y' m/s a,b\nC \"1,,2\" #/\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    card_file_set_text("case.zrcards", c.text);
    std::string line;
    ConsoleCapture cap;
    if (*c.first == '\0') {
      while (card_next_line(line)) {
      }
      EXPECT_EQ(cap.output(), "");
      continue;
    }
    EXPECT_THROW(while (card_next_line(line)){}, FatalStop);
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().front(), c.first);
  }
}

}  // namespace
}  // namespace zor
