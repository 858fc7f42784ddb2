/*
 * Checks how a cellstring number is read from a dataset path: the mark nearest the end, "#n" or
 * "(n)", decides, and a path without one gives 1. A mark followed by something other than an
 * integer stops with FatalStop, quoting the text and, for a card, its line.
 */
#include "util/cellstring_parse.h"

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/fatal.h"
#include "util/card_file.h"

namespace zor {
namespace {

TEST(CellstringLineParse, NumberAtTheEndOfTheDatasetPath) {
  const std::pair<const char*, int> cases[] = {
      {"Boundaries/Cellstring #5", 5},
      {"Boundaries/Cellstring#  12   ", 12},
      {"Boundaries/String(7)", 7},
      {"Boundaries/String ( 3 )", 3},
      {"Strings(3)/Cellstring", 1},  // a "/" nearer the end than the number
      {"Strings#2/Cellstring(4)", 4},
      {"Strings(2)/Cellstring#3", 3},
      {"(2)#3", 3},
      {"Cellstring(5", 1},          // "(" without ")" further on
      {"Strings/Cellstring()", 1},  // "()" holds no number: the scan goes on to the "/"
      {"Cellstring", 1},
      {"", 1},
  };
  for (const auto& [text, id] : cases) {
    // Starts at a value no case expects, so an output left unset fails even where the answer is 1.
    int got = -1;
    CELLSTRING_LINE_PARSE(text, got);
    EXPECT_EQ(got, id) << text;
  }
}

TEST(CellstringLineParse, UnreadableNumberStops) {
  for (const char* text : {"Strings/Cellstring #x", "String #", "String(2.5)", "String( )"}) {
    ConsoleCapture cap("\n");
    int id = 0;
    EXPECT_THROW(CELLSTRING_LINE_PARSE(text, id), FatalStop) << text;
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines()[1], std::string(" Text: ") + text);
  }
}

TEST(CellstringLineParse, UnreadableNumberOnACardNamesTheCardLine) {
  card_file_set_text("bay.zrcards", "GRID_FILE bay.h5\nCELLSTRING bay.h5 \"Strings/Sea #two\"\n");
  std::string line;
  card_next_line(line);
  card_next_line(line);
  ConsoleCapture cap("\n");
  int id = 0;
  EXPECT_THROW(CELLSTRING_LINE_PARSE("Strings/Sea #two", id), FatalStop);
  // Closed before the assertions, since a failed ASSERT returns at once and would leave the card
  // file open for later tests.
  card_file_close();
  ASSERT_GE(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[2], " Line 2 of bay.zrcards: CELLSTRING bay.h5 \"Strings/Sea #two\"");
}

}  // namespace
}  // namespace zor
