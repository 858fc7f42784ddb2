// Every line is taken whole: each kind of reader (a card of one value with units, a card of
// several values, a block line, a count-and-list card over two lines, a record of a text file)
// knows how many items its line takes and stops at a number left after them, naming the decimal
// comma that split one number into two. Valid lines (commas between values, D exponents, units
// words and comments) read as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// word, or "!" or "#", whatever numbers follow it), null items and a slash that ends the list.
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
      {kMulti, "GRID_PARAM 6 5 5500 -500 1200 2750 / 3\n", {6, 5, 5500, -500, 1200, 2750}},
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

// What is left is shown as written, and only a number counts as a value.
TEST(LineItemsLeft, FromTheFirstNumberLeftToAComment) {
  const struct {
    const char* line;
    std::size_t taken;
    const char* left;
  } cases[] = {
      {"A 1 2 3", 2, "2 3"},       {"A 1 2,5 x", 2, "2,5 x"}, {"A 1 m 2", 2, ""},
      {"A 1 ,, 2", 2, "2"},        {"A 1 2 ! 3", 2, "2"},     {"A 1 '2' 3", 2, ""},
      {"A 1 -2.5e1", 2, "-2.5e1"}, {"A 1 2D0", 2, "2D0"},     {"A 1 / 2", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(items_left_over(list_items(c.line), c.taken), c.left);
  }
  EXPECT_TRUE(holds_decimal_comma(list_items("A 0,5")));
  EXPECT_TRUE(holds_decimal_comma(list_items("A 3 4.,5")));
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
      cursor.last_value_whole("Record 1");
      cursor.taken_whole("Record 1");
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
    EXPECT_NO_THROW(cursor.taken_whole("Card A"));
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
  EXPECT_THROW(cursor.comma_line_stop("A record"), FatalStop);
  const Lines lines = cap.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"ERROR: A record on line 3 of tide.xys holds more values than it takes: 1,5",
                   kRule, "  Line 3 of tide.xys: 3600 1,5"}));
  cursor.begin_record();
  cursor.load("10800 0.5", 5);
  EXPECT_EQ(cursor.comma_line(), 0);
}

}  // namespace
}  // namespace zor
