/*
 * Steps through card text held in memory or read from disk, checking that card_next_line moves the
 * current line and its number together until the text ends or the file is closed.
 */
#include "util/card_file.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zor {
namespace {

TEST(CardFile, WalksLinesAndKeepsCurrentLine) {
  card_file_set_text("x.zrcards", "GRID_FILE a.h5\r\n! comment\nEND_PARAMETERS\n");
  std::string l;
  EXPECT_EQ(card_current_line(), "");
  ASSERT_TRUE(card_next_line(l));
  EXPECT_EQ(l, "GRID_FILE a.h5");  // carriage return of DOS files removed
  EXPECT_EQ(card_current_line_number(), 1);
  ASSERT_TRUE(card_next_line(l));
  // The second read gives the comment line, which the walk does not pass over, and the third gives
  // END_PARAMETERS.
  ASSERT_TRUE(card_next_line(l));
  EXPECT_EQ(card_current_line(), "END_PARAMETERS");
  EXPECT_FALSE(card_next_line(l));
  EXPECT_EQ(card_current_line(), "");
  card_file_close();
}

// A card file saved as "UTF-8 with BOM" keeps its first card whole.
TEST(CardFile, AByteOrderMarkBeforeTheFirstCardIsPassedOver) {
  test::TempDir dir;
  // The last hex escape ends only because M is no hex digit; a card beginning with A to F would be
  // taken into it.
  test::write_file(dir / "bom.zrcards", "\xEF\xBB\xBFMANNINGS_N_CONSTANT 0.04\r\nEND_PARAMETERS\n");
  ASSERT_TRUE(card_file_open(dir / "bom.zrcards"));
  std::string l;
  ASSERT_TRUE(card_next_line(l));
  EXPECT_EQ(l, "MANNINGS_N_CONSTANT 0.04");
  card_file_close();
}

TEST(CardFile, MissingFileIsNotCreated) {
  test::TempDir dir;
  EXPECT_FALSE(card_file_open(dir / "none.zrcards"));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.zrcards"));
}

}  // namespace
}  // namespace zor
