// Records of the wave text files: N values over as many lines as they need, the first N
// columns of a line, the end of the file before and inside a record, and errors naming the
// file, the line and the value.
#include "util/record_read.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"

namespace zor {
namespace {

// A message of a table row with each @ standing for the file's name.
std::string with_file(std::string text, const std::string& file) {
  for (auto p = text.find('@'); p != std::string::npos; p = text.find('@', p + file.size()))
    text.replace(p, 1, file);
  return text;
}

class RecordReadTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_input_files(); }
  std::string write(const std::string& text) {
    const auto f = (dir / "rec.txt").string();
    test::write_file(f, text);
    return f;
  }
  test::TempDir dir;
};

TEST_F(RecordReadTest, RecordsRunOverLinesAndEachStartsOnANewLine) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\n3, 4 5 ! five depths\n6\n"), "wave-depth"));
  EXPECT_TRUE(is_input_file(dir / "rec.txt"));
  float a[5];
  ASSERT_EQ(r.read_values(a, 5, "depths"), RecordReader::ok);
  EXPECT_FLOAT_EQ(a[0], 1.0f);
  EXPECT_FLOAT_EQ(a[4], 5.0f);
  EXPECT_EQ(r.line_number(), 2);
  int b[1];
  ASSERT_EQ(r.read_values(b, 1, "count"), RecordReader::ok);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(r.read_values(b, 1, "count"), RecordReader::end_of_file);
}

// The line that ends a record holds nothing but a comment after the record's values: a number
// left there, or a decimal comma on any line of the record, stops the read itself, naming the
// file, the line, the number and what the record takes. Only a read that says the rest of its
// line is free lets the rest be (and keeps its first number).
TEST_F(RecordReadTest, ANumberLeftOnTheLastLineStopsTheRead) {
  struct Case {
    const char* text;
    int n;
    int line;              // of the stop, 0: none
    const char* left;      // the number named, and kept by a read whose rest is free
    bool decimal = false;  // the stop names a decimal comma among numbers apart by blanks
  };
  const Case cases[] = {{"1 2\n3 4\n", 4, 0, ""},
                        {"1 2\n3 4 5\n", 4, 2, "5"},
                        {"1 2 3\n", 2, 1, "3"},
                        {"1 2\n3 4 ! row 2\n", 4, 0, ""},
                        {"1 2\n3 4 , 7.5e1\n", 4, 2, "7.5e1"},
                        {"1 2 3\n4 5\n", 5, 0, ""},  // a number read on an earlier line is used
                        // a decimal comma on a line of numbers apart by blanks, named at its
                        // line
                        {"1,5 2\n3 4\n", 4, 1, "1,5", true},
                        // a comma between two numbers of a list shifts what follows it when a
                        // value is left over
                        {"1,5,2\n3 4\n", 4, 1, "1,5,2"},
                        // the record's last number written with a decimal comma, named by the
                        // record's own name
                        {"1 2\n3 4,5\n", 4, 2, "4,5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    float a[5];
    if (std::string(c.text).find(',') == std::string::npos) {
      RecordReader r;
      ASSERT_TRUE(r.open(write(c.text), "wave-depth"));
      ASSERT_EQ(r.read_values(a, c.n, "depths", RecordEnd::rest_free_line()), RecordReader::ok);
      EXPECT_EQ(r.left_over(), c.left);
    }
    RecordReader r;
    ASSERT_TRUE(r.open(write(c.text), "wave-depth"));
    const RecordEnd end = {"Row j = 1 of the depths",
                           "The row takes NI = " + std::to_string(c.n) + " values"};
    if (c.line == 0) {
      EXPECT_EQ(r.read_values(a, c.n, "depths", end), RecordReader::ok);
      continue;
    }
    ConsoleCapture cap;
    EXPECT_THROW(r.read_values(a, c.n, "depths", end), FatalStop);
    EXPECT_NE(cap.output().find(
                  "ERROR: Row j = 1 of the depths on line " + std::to_string(c.line) + " of " +
                  (dir / "rec.txt").string() +
                  (c.decimal ? " holds a decimal comma: " : " holds more values than it takes: ") +
                  c.left + "\n"),
              std::string::npos)
        << cap.output();
  }
}

// A record read without a name of its own says what it read and its count.
TEST_F(RecordReadTest, TheDefaultStopNamesTheRecordAndItsCount) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("60 40 7\n"), "wave-fields"));
  int n[2];
  ConsoleCapture cap;
  EXPECT_THROW(r.read_values(n, 2, "the grid size NI NJ"), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: A record of the grid size NI NJ on line 1 of " +
                              (dir / "rec.txt").string() +
                              " holds more values than it takes: 7\n  It takes 2 values; "),
            std::string::npos)
      << cap.output();
}

TEST_F(RecordReadTest, EndOfFileInsideARecordIsACutRecord) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\n3\n"), "wave-depth"));
  float a[4];
  EXPECT_EQ(r.read_values(a, 4, "densities"), RecordReader::cut_record);
}

// A look-ahead line can be given back, and the file read again from its start after its end.
TEST_F(RecordReadTest, BackOneLineAndRewindReadTheSameLinesAgain) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("10 20\n30\n40\n"), "wave-depth"));
  int a[2];
  ASSERT_EQ(r.read_values(a, 2, "header"), RecordReader::ok);
  std::string line;
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line, "30");
  r.back_one_line();
  EXPECT_EQ(r.line_number(), 1);
  ASSERT_EQ(r.read_values(a, 1, "value"), RecordReader::ok);
  EXPECT_EQ(a[0], 30);
  EXPECT_EQ(r.line_number(), 2);
  ASSERT_EQ(r.read_values(a, 1, "value"), RecordReader::ok);
  EXPECT_EQ(r.read_values(a, 1, "value"), RecordReader::end_of_file);
  r.rewind();
  EXPECT_EQ(r.line_number(), 0);
  ASSERT_EQ(r.read_values(a, 2, "header"), RecordReader::ok);
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[1], 20);
  EXPECT_EQ(r.line_number(), 1);
}

// A file saved with a byte-order mark is read from its first value, also after a rewind.
TEST_F(RecordReadTest, AByteOrderMarkIsPassedOverAtOpenAndRewind) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("\xEF\xBB\xBF"
                           "12 34\n"),
                     "wave-depth"));
  int a[2];
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(r.read_values(a, 2, "header"), RecordReader::ok);
    EXPECT_EQ(a[0], 12);
    EXPECT_EQ(a[1], 34);
    EXPECT_EQ(r.line_number(), 1);
    r.rewind();
  }
}

// Whether another record follows: blank lines before the end of the file count as the end;
// a line holding a value is read next, with its own line number.
TEST_F(RecordReadTest, AtEndLooksPastBlankLinesOnly) {
  RecordReader r;
  EXPECT_TRUE(r.at_end());  // not open
  ASSERT_TRUE(r.open(write("1\n\n  \t\r\n 2 3\n \n\n"), "wave-depth"));
  int a[2];
  ASSERT_EQ(r.read_values(a, 1, "first"), RecordReader::ok);
  EXPECT_FALSE(r.at_end());
  EXPECT_FALSE(r.at_end());  // asking twice reads nothing
  ASSERT_EQ(r.read_values(a, 2, "second"), RecordReader::ok);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[1], 3);
  EXPECT_EQ(r.line_number(), 4);
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.read_values(a, 1, "third"), RecordReader::end_of_file);
}

TEST_F(RecordReadTest, ValuesOfOneLine) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("10 20 5.0 text after\n7 8\n"), "wave-depth"));
  float a[3];
  ASSERT_EQ(r.read_columns(a, 3, "header"), RecordReader::ok);  // a word ends the values
  EXPECT_FLOAT_EQ(a[2], 5.0f);
  EXPECT_EQ(r.line_number(), 1);
  // A line with fewer values than asked for is an error, not a read over two lines.
  ConsoleCapture cap;
  EXPECT_THROW(r.read_columns(a, 3, "depth header"), FatalStop);
  EXPECT_NE(cap.output().find("depth header"), std::string::npos) << cap.output();
}

// A null item (two commas) is no value: the line stops at it, its item named, and no value of
// the record is taken from before.
TEST_F(RecordReadTest, ANullItemStopsTheRecord) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("10,,20\n"), "wave-depth"));
  float a[3] = {-1.0f, -1.0f, -1.0f};
  ConsoleCapture cap;
  EXPECT_THROW(r.read_columns(a, 3, "depth header"), FatalStop);
  for (const char* part : {"Item 2 of line 1 of", "rec.txt is empty", "10,,20"})
    EXPECT_NE(cap.output().find(part), std::string::npos) << part << "\n" << cap.output();
}

// The start of each line is counted as the lines are read: a line given back is read again
// from its start, with lines ended by CR LF, a blank line passed over by at_end, and a last
// line without an end.
TEST_F(RecordReadTest, LinesGivenBackAfterCrLfAndBlankLines) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\r\n\r\n33 44\r\n\n5 6"), "wave-depth"));
  int a[2];
  ASSERT_EQ(r.read_values(a, 2, "first"), RecordReader::ok);
  EXPECT_FALSE(r.at_end());
  std::string line;
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line, "33 44");
  r.back_one_line();
  ASSERT_EQ(r.read_columns(a, 2, "second"), RecordReader::ok);
  EXPECT_EQ(a[0], 33);
  EXPECT_EQ(a[1], 44);
  EXPECT_EQ(r.line_number(), 3);
  ASSERT_TRUE(r.next_line(line));  // blank
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line, "5 6");
  r.back_one_line();
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line, "5 6");
  EXPECT_EQ(r.line_number(), 5);
  EXPECT_FALSE(r.next_line(line));
}

TEST_F(RecordReadTest, ANonNumberNamesFileLineAndValue) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\n3 x4 5\n"), "wave-depth"));
  float a[5];
  ConsoleCapture cap;
  EXPECT_THROW(r.read_values(a, 5, "depths of row 2"), FatalStop);
  const std::string out = cap.output();
  for (const char* part : {"ERROR: ", "depths of row 2", "rec.txt", "line 2", "x4"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

// A date stamp of ten digits (YYYYMMDDHH) needs double precision: a float keeps seven digits.
TEST_F(RecordReadTest, DoublesKeepTenDigitStamps) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("2026121423 5.5\n"), "wave-depth"));
  double a[2];
  ASSERT_EQ(r.read_values(a, 2, "case record"), RecordReader::ok);
  EXPECT_EQ(a[0], 2026121423.0);
  EXPECT_EQ(a[1], 5.5);
}

// A line looked at first by its leading word ("ND" a node, "E3T" an element) and then taken as
// a record of that line alone: its first n items are the record, what follows them may be a
// comment only, and a stop names the record by its own name without a count (its length is set
// by its kind). A line with fewer items, or one that is not a number, is the reader's to name.
TEST_F(RecordReadTest, ALineTakenAsARecordOfItsOwn) {
  struct Case {
    const char* line;
    RecordReader::ItemStatus status;  // when it does not stop
    const char* stop;                 // the first line of the stop, "" when none
    const char* second;               // the second line of the stop
  };
  const Case cases[] = {
      {"ND 4 2.5 -3.5 4.0", RecordReader::items_ok, "", ""},
      {"ND 4 2.5 -3.5 4.0 ! depth 7 m", RecordReader::items_ok, "", ""},
      {"ND 4 2.5 -3.5 4.0 near the pier", RecordReader::items_ok, "", ""},
      {"ND 4 2.5 -3.5 4.0 ! pier 1,2", RecordReader::items_ok, "", ""},
      {"ND 4 2.5 -3.5", RecordReader::items_cut, "", ""},
      {"ND 4 2.5 deep 4.0", RecordReader::bad_item, "", ""},
      {"ND 4 2.5 -3.5 4.0 7", RecordReader::items_ok,
       "ERROR: Node record on line 2 of @ holds more values than it takes: 7",
       "  Line 2 of @: ND 4 2.5 -3.5 4.0 7"},
      {"ND 4 2,5 -3.5 4.0", RecordReader::items_ok,
       "ERROR: Node record on line 2 of @ holds more values than it takes: 4.0",
       "  A number's decimal mark is a point (0.025): a comma separates two values"},
      {"ND 4 2.5 -3.5 4,0", RecordReader::items_ok,
       "ERROR: Node record on line 2 of @ holds more values than it takes: 4,0",
       "  A number's decimal mark is a point (0.025): a comma separates two values"},
      {"ND 4 2.5 -3.5 4.0 knots", RecordReader::items_ok,
       "ERROR: Node record on line 2 of @ takes no units word: knots", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordReader r;
    const std::string file = write(std::string("title\n") + c.line + "\n");
    ASSERT_TRUE(r.open(file, "mesh"));
    std::string line;
    ASSERT_TRUE(r.next_free_line(line));
    ASSERT_TRUE(r.next_line(line));
    ASSERT_FALSE(r.line_items().empty());
    EXPECT_EQ(r.line_items().front().text, "ND");
    double v[5] = {};
    auto take = [&](int k, const std::string& text) { return k == 0 || list_parse(text, v[k]); };
    const RecordEnd end = RecordEnd::record_line("Node record");
    std::string stop = c.stop;
    if (stop.empty()) {
      EXPECT_EQ(r.take_line(5, "a node", take, end), c.status);
      if (c.status == RecordReader::bad_item) {
        EXPECT_EQ(r.bad_item_text(), "deep");
      }
      if (c.status == RecordReader::items_ok) {
        EXPECT_EQ(v[1], 4.0);
        EXPECT_EQ(v[3], -3.5);
        EXPECT_EQ(v[4], 4.0);
      }
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(r.take_line(5, "a node", take, end), FatalStop);
    const auto lines = cap.lines();
    ASSERT_GE(lines.size(), 2u) << cap.output();
    EXPECT_EQ(lines[0], with_file(c.stop, file));
    if (*c.second) {
      EXPECT_EQ(lines[1], with_file(c.second, file));
    }
  }
}

// A line of fixed columns: a word in the columns before those read and a number after them are
// no items of its record; a number left in the columns read stops the run, showing those
// columns, or the whole line where the reader says so.
TEST_F(RecordReadTest, ALineOfFixedColumnsIsTakenInTheColumnsRead) {
  // Columns 1-10 the word, 11-19 three values, column 20 a 9.
  const std::string text = "HEAD123456 1 2 3   9";
  ASSERT_EQ(text.find('9'), 19u);
  struct Case {
    LineColumns columns;
    std::size_t items;  // of the columns read
    const char* stop;   // "" when read
    const char* shown;  // the stop's line as shown
  };
  const Case cases[] = {
      {{10, 9}, 3, "", ""},
      {{10, 10},
       4,
       "ERROR: Origin record on line 1 of @ holds more values than it takes: 9",
       "  Line 1 of @:  1 2 3   9"},
      {{10, 10, true},
       4,
       "ERROR: Origin record on line 1 of @ holds more values than it takes: 9",
       "  Line 1 of @: HEAD123456 1 2 3   9"},
      {{30, 5}, 0, "", ""},  // past the line's end: no items
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns.first) + " " + std::to_string(c.columns.count));
    RecordReader r;
    const std::string file = write(text + "\n");
    ASSERT_TRUE(r.open(file, "wave-sim"));
    std::string line;
    ASSERT_TRUE(r.next_line(line));
    EXPECT_EQ(r.line_items().size(), 5u);
    EXPECT_EQ(r.line_items(c.columns).size(), c.items);
    double v[3] = {};
    auto take = [&](int k, const std::string& t) { return list_parse(t, v[k]); };
    const RecordEnd end = RecordEnd::record_line("Origin record");
    if (!*c.stop) {
      const auto want = c.items < 3 ? RecordReader::items_cut : RecordReader::items_ok;
      EXPECT_EQ(r.take_line(3, "the origin", take, end, c.columns), want);
      if (c.items == 3) {
        EXPECT_EQ(v[2], 3.0);
      }
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(r.take_line(3, "the origin", take, end, c.columns), FatalStop);
    const auto lines = cap.lines();
    ASSERT_GE(lines.size(), 2u) << cap.output();
    EXPECT_EQ(lines[0], with_file(c.stop, file));
    EXPECT_EQ(lines[1], with_file(c.shown, file));
  }
}

// A line held to the item rules as it is read: a lone slash or an empty item stops the run
// before its items are looked at, whatever the reader takes of it.
TEST_F(RecordReadTest, ALineLookedAtIsHeldToTheItemRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"ND 4 / 2.5 -3.5 4.0", "Item 3 of line 2 of @ is a lone slash"},
      {"ND 4,,2.5 -3.5 4.0", "Item 3 of line 2 of @ is empty"},
  };
  for (const auto& [text, stop] : cases) {
    SCOPED_TRACE(text);
    RecordReader r;
    const std::string file = write(std::string("title / free\n") + text + "\n");
    ASSERT_TRUE(r.open(file, "mesh"));
    std::string line;
    ASSERT_TRUE(r.next_free_line(line));  // a title is free
    ConsoleCapture cap("\n");
    EXPECT_THROW(r.next_line(line), FatalStop);
    EXPECT_EQ(cap.lines().front(), with_file(std::string("ERROR: ") + stop, file)) << cap.output();
  }
}

// The items of the line read last follow the reading: a line read again after a step back, or
// the line of the same number of another file, is split anew.
TEST_F(RecordReadTest, LineItemsAreThoseOfTheLineReadLast) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("E3T 1 1 2 3\nND 1 0 0 5\n"), "mesh"));
  std::string line;
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(r.line_items().size(), 5u);
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(r.line_items().front().text, "ND");
  r.back_one_line();
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(r.line_items().front().text, "ND");
  r.rewind();
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(r.line_items().front().text, "E3T");
  const auto other = (dir / "other.txt").string();
  test::write_file(other, "NS 1 2 -3\n");
  ASSERT_TRUE(r.open(other, "mesh"));
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(r.line_items().front().text, "NS");
  EXPECT_EQ(r.line_items().size(), 4u);
}

// A line taken into targets of their kinds: a text, a number, and a quantity held to its range
// as it is taken (a sea-level pressure, 850 to 1100 mbar). A pressure written in pascals stops
// naming the value, its record, the file and the line; a word where a number stands is the
// reader's to name; the line's end is kept as for any record.
TEST_F(RecordReadTest, ALineTakenIntoTargetsHoldsAQuantityToItsRange) {
  const struct {
    const char* line;
    RecordReader::ItemStatus status;
    const char* stop;  // the stop's first line, @ for the file; empty: none
  } cases[] = {
      {"3.5 1010.0 calm", RecordReader::items_ok, ""},
      {"3.5,1010,calm", RecordReader::items_ok, ""},
      {"3.5 101000 calm", RecordReader::items_ok,
       "ERROR: The pressure of record 4 of @ is out of range: 101000"},
      {"3.5 -2 calm", RecordReader::items_ok,
       "ERROR: The pressure of record 4 of @ is out of range: -2"},
      {"3.5 high calm", RecordReader::bad_item, ""},
      {"3.5 1010.0", RecordReader::items_cut, ""},
      {"3.5 1010.0 calm 7", RecordReader::items_ok,
       "ERROR: Record 4 on line 1 of @ holds more values than it takes: 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordReader r;
    const std::string file = write(std::string(c.line) + "\n");
    ASSERT_TRUE(r.open(file, "pressure-curve"));
    std::string line;
    ASSERT_TRUE(r.next_line(line));
    double t = 0.0;
    float p = 0.0f;
    std::string word;
    const auto take = [&] {
      return r.take_line({&t, InRange<float>{&p, &kPressures, "The pressure"}, &word}, "a record",
                         RecordEnd::record_line("Record", 4));
    };
    if (*c.stop == 0) {
      EXPECT_EQ(take(), c.status);
      if (c.status == RecordReader::items_ok) {
        EXPECT_EQ(t, 3.5);
        EXPECT_EQ(word, "calm");
      }
      if (c.status == RecordReader::bad_item) {
        EXPECT_EQ(r.bad_item_text(), "high");
      }
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(take(), FatalStop);
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines()[0], with_file(c.stop, file));
  }
}

// A record of values of one quantity over lines, each held to the range as it is taken: an
// amplitude written in cm held to 0 to 100 m (0 to 10000 cm), the file's undefined mark -9999
// taken whatever the range. A value beyond stops naming its number in the record, the file, its
// own line (not the record's last) and the value as written.
TEST_F(RecordReadTest, ARecordOfOneQuantityIsHeldToItsRangeAsItIsTaken) {
  const std::string rule = "  A tidal amplitude must lie between 0 and 100 m, 0 to 10000 cm";
  const struct {
    const char* text;
    const char* stop;  // the stop's first two lines, @ for the file; empty: read
    float third = 0.0f;
  } cases[] = {
      {"0 10000\n-9999\n", "", -9999.0f},
      {"50, 20, 37.5 ! cm\n", "", 37.5f},
      {"50 10000.5\n0\n",
       "ERROR: Value 2 of the amplitudes of @ is out of range: 10000.5\n  Line 1 of @: 50 10000.5"},
      {"50 20\n-0.5\n",
       "ERROR: Value 3 of the amplitudes of @ is out of range: -0.5\n  Line 2 of @: -0.5"},
      {"50 20\n-9998\n",
       "ERROR: Value 3 of the amplitudes of @ is out of range: -9998\n  Line 2 of @: -9998"},
      {"1e30 20 30\n",
       "ERROR: Value 1 of the amplitudes of @ is out of range: 1e30\n  Line 1 of @: 1e30 20 30"},
  };
  const float marker = -9999.0f;
  const RecordRange range{&kTidalAmplitudes, "Value",          -1, 100.0, &marker,
                          0.0001f,           ", 0 to 10000 cm"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = write(c.text);
    RecordReader r;
    ASSERT_TRUE(r.open(file, "tide-grid"));
    float v[3] = {0.0f, 0.0f, 0.0f};
    int lines[3] = {0, 0, 0};
    if (*c.stop == 0) {
      EXPECT_EQ(r.read_values(v, 3, "the amplitudes", range, lines), RecordReader::ok);
      EXPECT_EQ(v[2], c.third);
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(r.read_values(v, 3, "the amplitudes", range, lines), FatalStop);
    EXPECT_NE(cap.output().find(with_file(c.stop, file) + "\n" + rule), std::string::npos)
        << cap.output();
  }
  // A range held to the first values alone: the last column of a grid may lie past a turn.
  const RecordRange first{&kLongitudes, "Value", 1};
  RecordReader r;
  ASSERT_TRUE(r.open(write("350 361\n-360.5 0\n"), "tide-grid"));
  double lon[2] = {0.0, 0.0};
  EXPECT_EQ(r.read_values(lon, 2, "the longitudes", first), RecordReader::ok);
  EXPECT_EQ(lon[1], 361.0);
  ConsoleCapture cap("\n");
  EXPECT_THROW(r.read_values(lon, 2, "the longitudes", first), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Value 1 of the longitudes of "), std::string::npos)
      << cap.output();
  EXPECT_NE(cap.output().find("is out of range: -360.5\n  Line 2 of "), std::string::npos)
      << cap.output();
}

// A line taken into targets whose count is known only as it is read, each a quantity of its
// own: amplitude and phase pairs after a node number, the amplitudes held to 0 to 100 m and the
// phases to -360 to 360 deg.
TEST_F(RecordReadTest, ALineTakenIntoASpanOfTargetsHoldsEachToItsRange) {
  const struct {
    const char* line;
    RecordReader::ItemStatus status;
    const char* stop;  // the stop's first line, @ for the file; empty: none
    const char* record = "Node record";
  } cases[] = {
      {"7 1.5 -360 0 360", RecordReader::items_ok, ""},
      {"7 1.5 30 0 360.5", RecordReader::items_ok,
       "ERROR: Constituent 2 of node record 7 of @ is out of range: 360.5"},
      {"7 100.25 30 0 0", RecordReader::items_ok,
       "ERROR: Constituent 1 of node record 7 of @ is out of range: 100.25"},
      // A record's name that begins with a letter of its own, or a word in capitals, keeps it.
      {"7 1.5 30 0 -400", RecordReader::items_ok,
       "ERROR: Constituent 2 of V current line 7 of @ is out of range: -400", "V current line"},
      {"7 1.5 30 0 -400", RecordReader::items_ok,
       "ERROR: Constituent 2 of NODE 7 of @ is out of range: -400", "NODE"},
      {"7 1.5 30 0", RecordReader::items_cut, ""},
      {"7 1.5 30 zero 0", RecordReader::bad_item, ""},
      {"7 1.5 30 0 0 9", RecordReader::items_ok,
       "ERROR: Node record 7 on line 1 of @ holds more values than it takes: 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RecordReader r;
    const std::string file = write(std::string(c.line) + "\n");
    ASSERT_TRUE(r.open(file, "tdb"));
    std::string line;
    ASSERT_TRUE(r.next_line(line));
    int node = 0;
    float a[2] = {0.0f, 0.0f}, g[2] = {0.0f, 0.0f};
    const char* names[2] = {"Constituent 1", "Constituent 2"};
    std::vector<RecordTarget> targets{&node};
    for (int k = 0; k < 2; ++k) {
      targets.push_back(InRange<float>{&a[k], &kTidalAmplitudes, names[k]});
      targets.push_back(InRange<float>{&g[k], &kTidalPhases, names[k]});
    }
    const auto take = [&] {
      return r.take_line(targets, "a node", RecordEnd::record_line(c.record, 7));
    };
    if (*c.stop == 0) {
      EXPECT_EQ(take(), c.status);
      if (c.status == RecordReader::items_ok) {
        EXPECT_EQ(node, 7);
        EXPECT_EQ(a[0], 1.5f);
        EXPECT_EQ(g[0], -360.0f);
        EXPECT_EQ(g[1], 360.0f);
      }
      if (c.status == RecordReader::bad_item) {
        EXPECT_EQ(r.bad_item_text(), "zero");
      }
      continue;
    }
    ConsoleCapture cap("\n");
    EXPECT_THROW(take(), FatalStop);
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines()[0], with_file(c.stop, file));
  }
}

TEST_F(RecordReadTest, MissingFileDoesNotOpen) {
  RecordReader r;
  EXPECT_FALSE(r.open((dir / "none.txt").string(), "wave-depth"));
  EXPECT_FALSE(is_input_file(dir / "none.txt"));
}

namespace counted {

// A file of a count on line 1 and that many records of two values, one a line, then perhaps a
// header of the next part (a line of one value): what a reader of it meets. The count governs
// its records: a record more before the next part or the end, or a record fewer, stops the
// read naming the file, the count's line and the count.
struct Case {
  const char* what;
  const char* text;
  bool next_part;       // the reader knows a line of one value as the next part
  const char* message;  // the stop's first line with @ for the file (empty: none)
};

bool one_value(const std::vector<ListItem>& items) { return items.size() == 1; }

// Reads the file as such a reader does; the console's output ("" when it read through).
std::string read_counted(const std::string& file, bool next_part) {
  ConsoleCapture con("\n");
  try {
    RecordReader r;
    r.open(file, "wave-blocks");
    int n = 0;
    r.read_values(&n, 1, "the count");
    r.count_begins(n, "pairs");
    for (int k = 1; k <= n; ++k) {
      int v[2];
      if (r.at_end()) r.count_short(k - 1);
      std::string line;
      r.next_line(line);
      if (next_part && one_value(r.line_items())) r.count_short(k - 1);
      r.back_one_line();
      r.read_columns(v, 2, "a pair");
    }
    r.count_end(next_part ? one_value : nullptr);
  } catch (const FatalStop&) {
    return con.output();
  }
  return "";
}

}  // namespace counted

TEST_F(RecordReadTest, ACountGovernsTheRecordsThatFollowIt) {
  using counted::Case;
  const Case cases[] = {
      {"as many as the count", "2\n1 2\n3 4\n", false, ""},
      {"blank lines and a note after them", "2\n1 2\n3 4\n\nend of pairs\n", false, ""},
      {"the next part after them", "2\n1 2\n3 4\n5\n", true, ""},
      {"a line written twice", "2\n1 2\n3 4\n3 4\n", false,
       "ERROR: The file @ counts 2 pairs on line 1 but holds more: line 4 goes on after them: "
       "\"3 4\""},
      {"a record more before the next part", "1\n1 2\n3 4\n5\n", true,
       "ERROR: The file @ counts 1 pair on line 1 but holds more: line 3 goes on after them: "
       "\"3 4\""},
      {"a record fewer at the end", "3\n1 2\n3 4\n\n", false,
       "ERROR: The file @ counts 3 pairs on line 1 but holds 2: it ends after line 4"},
      {"a record fewer before the next part", "3\n1 2\n3 4\n5\n", true,
       "ERROR: The file @ counts 3 pairs on line 1 but holds 2 before line 4: \"5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(c.text);
    const std::string out = counted::read_counted(file, c.next_part);
    if (*c.message == '\0') {
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_NE(out.find(with_file(c.message, file)), std::string::npos) << out;
    EXPECT_NE(out.find("  Give on line 1 the number of pairs the file holds"), std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace zor
