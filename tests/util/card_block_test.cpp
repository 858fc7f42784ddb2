// The reader of a card block: the block's words in order, comment and blank lines passed over
// in any column, the end line taken whole, and the lines that show the end line to be missing.
#include "util/card_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "util/card_file.h"

namespace zor {
namespace {

// The words the block gives for the text (its first line the begin line), and the line the
// card file is left at.
std::vector<std::string> words_of(CardBlock& block) {
  std::vector<std::string> words;
  std::string w;
  while (block.next(w)) words.push_back(w);
  return words;
}

void start(const std::string& text) {
  card_file_set_text("case.zrcards", text);
  std::string line;
  card_next_line(line);
}

TEST(CardBlock, WordsInOrderCommentsPassedOverEndTaken) {
  start(
      "CULVERT_BEGIN ! two barrels\n"
      "  NUMBER_CULVERTS 2\n"
      "\n"
      "  ! the barrel\n"
      "# 55\n"
      "\t!tabbed\n"
      "  '! quoted' 3\n"
      "  WIDTH 1.5, 2\n"
      "CULVERT_END ! done\n"
      "NEXT_CARD 1\n");
  CardBlock block({"CULVERT_END"});
  EXPECT_EQ(block.first_line(), 1);
  EXPECT_EQ(words_of(block), (std::vector<std::string>{"NUMBER_CULVERTS", "! quoted", "WIDTH"}));
  EXPECT_EQ(card_current_line_number(), 9);
  EXPECT_EQ(block.place(), "  Block of line 1 of case.zrcards: CULVERT_BEGIN ! two barrels");
  card_file_close();
}

TEST(CardBlock, AnyOfItsEndWordsEndsIt) {
  start("MET_STATION_BEGIN\nNAME a\nMET_STA_END\nNAME b\n");
  CardBlock block({"MET_STATION_END", "MET_STA_END"});
  EXPECT_EQ(words_of(block), std::vector<std::string>{"NAME"});
  EXPECT_EQ(card_current_line_number(), 3);
  card_file_close();
}

// A block it holds is given to the caller; the end line of the block around it, another
// block's begin line and END_PARAMETERS end it unclosed, as does the end of the file. A value
// on the begin or end line stops the run too.
TEST(CardBlock, LinesItCannotHoldStop) {
  struct Row {
    std::string text;
    std::string expect;  // a line of the message
  };
  const Row rows[] = {
      {"FLUX_BEGIN\n FLUX_CONSTANT 3\nBOUNDARY_END\n", "  Line 3 of case.zrcards: BOUNDARY_END"},
      {"FLUX_BEGIN\n FLUX_CONSTANT 3\n WSE_BEGIN\n", "  Line 3 of case.zrcards:  WSE_BEGIN"},
      {"FLUX_BEGIN\nEND_PARAMETERS\n", "  Line 2 of case.zrcards: END_PARAMETERS"},
      {"FLUX_BEGIN\n FLUX_CONSTANT 3\n! FLUX_END\n",
       "       (FLUX_BEGIN) has no FLUX_END line before the end of the file."},
      {"FLUX_BEGIN 3\nFLUX_END\n", "holds more values than it takes: 3"},
      {"FLUX_BEGIN\nFLUX_END 3\n", "holds more values than it takes: 3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    start(row.text);
    ConsoleCapture con("\n");
    EXPECT_THROW(
        {
          CardBlock block({"FLUX_END", "FLUX_BOUNDARY_END"});
          block.inside({"BOUNDARY_END"}).holds({"HORIZONTAL_PROJECTION_BEGIN"});
          words_of(block);
        },
        FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find(row.expect), std::string::npos) << out;
    if (row.expect.starts_with("  Line")) {
      EXPECT_NE(out.find("ERROR: The block that starts at line 1 of case.zrcards\n       "
                         "(FLUX_BEGIN) has no FLUX_END line before another block or the end of "
                         "the cards:\n" +
                         row.expect),
                std::string::npos)
          << out;
    }
  }
  start("FLUX_BEGIN\n HORIZONTAL_PROJECTION_BEGIN\nFLUX_END\n");
  CardBlock block({"FLUX_END"});
  block.holds({"HORIZONTAL_PROJECTION_BEGIN"});
  EXPECT_EQ(words_of(block), std::vector<std::string>{"HORIZONTAL_PROJECTION_BEGIN"});
  card_file_close();
}

// An older list whose end card may be left out gives every line to its caller.
TEST(CardBlock, AnOpenListGivesEveryLine) {
  start("HARMONIC_BEGIN\n! a\nsemi 0.5 30 0.5\nEND_PARAMETERS\n");
  CardBlock block({"HARMONICS_END"});
  std::string w;
  ASSERT_TRUE(block.next_open(w));
  EXPECT_EQ(w, "semi");
  ASSERT_TRUE(block.next_open(w));
  EXPECT_EQ(w, "END_PARAMETERS");
  ConsoleCapture con("\n");
  EXPECT_THROW(block.next_open(w), FatalStop);
  card_file_close();
}

TEST(CardBlock, CommentLines) {
  EXPECT_TRUE(card_comment_line("! a"));
  EXPECT_TRUE(card_comment_line("   # 55"));
  EXPECT_TRUE(card_comment_line("!55"));
  EXPECT_FALSE(card_comment_line(""));
  EXPECT_FALSE(card_comment_line("55 ! a"));
  EXPECT_FALSE(card_comment_line("'! quoted'"));
}

}  // namespace
}  // namespace zor
