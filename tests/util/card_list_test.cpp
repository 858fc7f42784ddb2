#include "util/card_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_word.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

// The card file holds `text`; its first line is the claimed card.
void claim_first(const std::string& text) {
  card_file_set_text("case.zrcards", text);
  std::string l;
  card_next_line(l);
}

// The cards the card loop would read after the claimed card.
Lines remaining_cards() {
  Lines cards;
  std::string l;
  while (card_next_line(l))
    if (!card_word(l).empty()) cards.push_back(card_word(l));
  return cards;
}

class CardListTest : public ::testing::Test {
 protected:
  void TearDown() override {
    card_file_close();
    diag_set_path({});
  }
};

// A count and its list, read across as many lines as they need; the lines they were taken
// from are consumed and the card loop goes on with the next card.
TEST_F(CardListTest, CountAndListRunOnOverFollowingLines) {
  const struct {
    const char* text;
    std::vector<float> values;
    int last_line;  // where the card file is left
    Lines cards;    // what the card loop reads next
  } cases[] = {
      {"GRAINS 3 0.5 0.1 0.2\nNEXT 1\n", {0.5f, 0.1f, 0.2f}, 1, {"NEXT"}},
      {"GRAINS 3 0.5\n0.1 0.2\nNEXT 1\n", {0.5f, 0.1f, 0.2f}, 2, {"NEXT"}},
      {"GRAINS 3\n0.5\n0.1,0.2\nNEXT 1\n", {0.5f, 0.1f, 0.2f}, 3, {"NEXT"}},
      {"GRAINS\n3 0.5 0.1 0.2\nNEXT 1\n", {0.5f, 0.1f, 0.2f}, 2, {"NEXT"}},
      // trailing comments, comment lines and blank lines between the values
      {"GRAINS 3 0.5 ! sizes in mm\n\n! the others\n  0.1 # fine\n0.2\nNEXT 1\n",
       {0.5f, 0.1f, 0.2f},
       5,
       {"NEXT"}},
      // values beyond the count stay unread on their line (as on a one-line card)
      {"GRAINS 2 0.5\n0.1 0.2\nNEXT 1\n", {0.5f, 0.1f}, 2, {"NEXT"}},
      {"GRAINS 1 2.5e-1 9 9\nNEXT 1\n", {0.25f}, 1, {"NEXT"}},
  };
  for (const auto& c : cases) {
    claim_first(c.text);
    CardList list;
    EXPECT_EQ(list.card(), "GRAINS");
    const int n = list.next_int("count");
    ASSERT_EQ(n, static_cast<int>(c.values.size())) << c.text;
    EXPECT_EQ(list.next_reals(n, "diameter"), c.values) << c.text;
    EXPECT_EQ(card_current_line_number(), c.last_line) << c.text;
    EXPECT_EQ(remaining_cards(), c.cards) << c.text;
  }
}

TEST_F(CardListTest, TextsAndIntegersAcrossLines) {
  claim_first("PATHS 2 'a b/c.h5'\n\"Data, set\" 7\nNEXT\n");
  CardList list;
  EXPECT_EQ(list.next_int("count"), 2);
  EXPECT_EQ(list.next_text("file"), "a b/c.h5");
  EXPECT_EQ(list.next_text("path"), "Data, set");
  EXPECT_EQ(list.line_number(), 2);
  EXPECT_EQ(list.next_int("id"), 7);
  EXPECT_EQ(remaining_cards(), Lines{"NEXT"});
}

// Every stop names the card, the value or what is missing, and the line; console and
// diagnostic file.
TEST_F(CardListTest, StopsNameCardLineAndValue) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const struct {
    const char* text;
    int reals;
    Lines message;
  } cases[] = {
      {"GRAINS 3 0.5\n0.1\n",
       3,
       {"ERROR: Card GRAINS ends before its diameter",
        "  The card needs more values; the card file ends after line 2",
        "  Line 1 of case.zrcards: GRAINS 3 0.5"}},
      // a lone slash or an empty item is no value, and ends nothing
      {"GRAINS 3 0.5 / 0.1 0.2\nNEXT 1\n",
       3,
       {"ERROR: Item 4 of line 1 of case.zrcards is a lone slash",
        "  A slash does not end a line's values: write every value the line takes, and begin a "
        "comment with ! or #",
        "  Line 1 of case.zrcards: GRAINS 3 0.5 / 0.1 0.2"}},
      // a forgotten value: the next card's word is not taken for a number
      {"GRAINS 3 0.5 0.1\nNEXT_CARD 1\n",
       3,
       {"ERROR: Invalid value NEXT_CARD for card GRAINS", "  The diameter must be a finite number",
        "  Line 2 of case.zrcards: NEXT_CARD 1"}},
      {"GRAINS 2 0.5,,0.1\n",
       2,
       {"ERROR: Item 4 of line 1 of case.zrcards is empty",
        "  Two commas, or a comma that begins or ends the line, leave an item with no value: "
        "write every value once, separated by blanks or by one comma",
        "  Line 1 of case.zrcards: GRAINS 2 0.5,,0.1"}},
      {"GRAINS 2 0.5\n 0.1,\n",
       2,
       {"ERROR: Item 2 of line 2 of case.zrcards is empty",
        "  Two commas, or a comma that begins or ends the line, leave an item with no value: "
        "write every value once, separated by blanks or by one comma",
        "  Line 2 of case.zrcards:  0.1,"}},
      {"GRAINS 2.5 0.5\n",
       0,
       {"ERROR: Invalid value 2.5 for card GRAINS", "  The count must be an integer",
        "  Line 1 of case.zrcards: GRAINS 2.5 0.5"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap;
    try {
      claim_first(c.text);
      CardList list;
      if (c.reals == 0) {
        list.next_int("count");
      } else {
        list.next_int("count");
        list.next_reals(c.reals, "diameter");
      }
      ADD_FAILURE() << "no stop: " << c.text;
    } catch (const FatalStop&) {
    }
    Lines out = cap.lines();
    ASSERT_GE(out.size(), c.message.size()) << c.text;
    EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(c.message.size())), c.message)
        << c.text;
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    for (const auto& m : c.message) EXPECT_NE(diag.find(m), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace zor
