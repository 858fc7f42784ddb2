// Records of the wave text files: N values over as many lines as they need, the first N
// columns of a line, the end of the file before and inside a record, and errors naming the
// file, the line and the value.
#include "util/record_read.h"

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"

namespace zor {
namespace {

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
  ASSERT_TRUE(r.open(write("1 2\n3, 4 5 99\n6\n")));
  EXPECT_TRUE(is_input_file(dir / "rec.txt"));
  float a[5];
  ASSERT_EQ(r.read_values(a, 5, "depths"), RecordReader::ok);
  EXPECT_FLOAT_EQ(a[0], 1.0f);
  EXPECT_FLOAT_EQ(a[4], 5.0f);  // the 99 after the fifth value is not read
  EXPECT_EQ(r.line_number(), 2);
  int b[1];
  ASSERT_EQ(r.read_values(b, 1, "count"), RecordReader::ok);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(r.read_values(b, 1, "count"), RecordReader::end_of_file);
}

// The first number left on a record's last line is kept (a comment after the values begins
// with a word and is let be, whatever numbers it holds); a reader whose record must end with its
// line stops on it, naming the file, the line, the number and what the record takes.
TEST_F(RecordReadTest, ANumberLeftOverOnTheLastLineIsKept) {
  struct Case {
    const char* text;
    int n;
    const char* left;
  };
  const Case cases[] = {{"1 2\n3 4\n", 4, ""},
                        {"1 2\n3 4 5\n", 4, "5"},
                        {"1 2 3\n", 2, "3"},
                        {"1 2\n3 4 ! row 2\n", 4, ""},
                        {"1 2\n3 4 , , 7.5e1\n", 4, "7.5e1"},
                        {"1 2 3\n4 5\n", 5, ""}};  // a number read on an earlier line is used
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordReader r;
    ASSERT_TRUE(r.open(write(c.text)));
    float a[5];
    ASSERT_EQ(r.read_values(a, c.n, "depths"), RecordReader::ok);
    EXPECT_EQ(r.left_over(), c.left);
    if (std::string(c.left).empty()) {
      EXPECT_NO_THROW(r.require_line_used("row j = 1 of the depths takes (4 values)"));
      continue;
    }
    ConsoleCapture cap;
    EXPECT_THROW(r.require_line_used("row j = 1 of the depths takes (4 values)"), FatalStop);
    EXPECT_NE(cap.output().find("ERROR: The record on line " + std::to_string(r.line_number()) +
                                " of " + (dir / "rec.txt").string() +
                                " holds more values than it takes: " + c.left + "\n" +
                                "  Row j = 1 of the depths takes (4 values); the count that sets "
                                "the record's length disagrees with the values given\n"),
              std::string::npos)
        << cap.output();
  }
}

TEST_F(RecordReadTest, EndOfFileInsideARecordIsACutRecord) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\n3\n")));
  float a[4];
  EXPECT_EQ(r.read_values(a, 4, "densities"), RecordReader::cut_record);
}

// A look-ahead line can be given back, and the file read again from its start after its end.
TEST_F(RecordReadTest, BackOneLineAndRewindReadTheSameLinesAgain) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("10 20\n30\n40\n")));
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
  ASSERT_TRUE(
      r.open(write("\xEF\xBB\xBF"
                   "12 34\n")));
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
  ASSERT_TRUE(r.open(write("1\n\n  \t\r\n 2 3\n \n\n")));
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

TEST_F(RecordReadTest, FirstColumnsOfOneLine) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("10 20 5.0 text after\n7\n")));
  float a[3];
  ASSERT_EQ(r.read_columns(a, 3, "header"), RecordReader::ok);
  EXPECT_FLOAT_EQ(a[2], 5.0f);
  EXPECT_EQ(r.line_number(), 1);
  // A line with fewer values than asked for is an error, not a read over two lines.
  ConsoleCapture cap;
  EXPECT_THROW(r.read_columns(a, 2, "depth header"), FatalStop);
  EXPECT_NE(cap.output().find("depth header"), std::string::npos) << cap.output();
}

TEST_F(RecordReadTest, ANonNumberNamesFileLineAndValue) {
  RecordReader r;
  ASSERT_TRUE(r.open(write("1 2\n3 x4 5\n")));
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
  ASSERT_TRUE(r.open(write("2026121423 5.5\n")));
  double a[2];
  ASSERT_EQ(r.read_values(a, 2, "case record"), RecordReader::ok);
  EXPECT_EQ(a[0], 2026121423.0);
  EXPECT_EQ(a[1], 5.5);
}

TEST_F(RecordReadTest, MissingFileDoesNotOpen) {
  RecordReader r;
  EXPECT_FALSE(r.open((dir / "none.txt").string()));
  EXPECT_FALSE(is_input_file(dir / "none.txt"));
}

}  // namespace
}  // namespace zor
