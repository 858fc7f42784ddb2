// The reader of a block of the card file:
//
//   CULVERT_BEGIN               the begin line: its word alone (a comment may follow)
//     NUMBER_CULVERTS 1         the block's lines, each led by one of the block's words
//     ! the barrel              a comment line, as anywhere in a card file
//     WIDTH 1.5
//   CULVERT_END                 the end line: its word alone (a comment may follow)
//
// A blank line, and a line whose first item begins with "!" or "#" (in any column), is passed
// over. A block reads to its end line whatever its length. Its end line is missing when the
// card file ends first, or when a line is END_PARAMETERS, the begin line of a block that this
// block does not hold (a word ending in "_BEGIN"), or the end line of the block around it: the
// block would otherwise take the next block's lines (or the next cards) as its own. Every block
// stops then with the one message
//
//   ERROR: The block that starts at line <n> of <card file>
//          (<its first line>) has no <end word> line before the end of the file.
//
// or, at a line it cannot hold,
//
//   ERROR: The block that starts at line <n> of <card file>
//          (<its first line>) has no <end word> line before another block or the end of the cards:
//     Line <m> of <card file>: <that line>
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/card_file.h"

namespace zor {

// A card a block needs and the manual gives no default for: `card`, or one of `others` that gives
// the same (RADIUS for WIDTH), must stand in the block. `gives` says what the card gives ("each
// culvert's height").
struct RequiredCard {
  std::string_view card;
  std::vector<std::string_view> others;
  std::string_view gives;
};

class CardBlock {
 public:
  // Made on the begin line (the current line of `cf`), which is taken whole. The first of
  // `end_words` names the block's end in messages; the others are its other spellings.
  explicit CardBlock(std::initializer_list<std::string_view> end_words,
                     CardFileState& cf = card_file);

  // The begin words of the blocks this block holds (a projection block inside a wind block):
  // their lines are returned as the block's own words, for the caller to read the inner block.
  CardBlock& holds(std::initializer_list<std::string_view> begin_words);
  // The block lies inside another block whose end words are `outer_end_words`: meeting one
  // of them ends this block unclosed.
  CardBlock& inside(std::initializer_list<std::string_view> outer_end_words);

  // Moves to the block's next line and gives its first word. False at the block's end line
  // (taken whole). Blank and comment lines are passed over; a line that shows the end line to be
  // missing stops the run with the message above.
  bool next(std::string& word);

  // The same for a list whose end line may be left out (an older list that ends at its first
  // line that is not a list line, which the caller gives back to the card loop): a line that
  // is no word of the list is returned for the caller to judge, and only the end of the file
  // ends the list unclosed.
  bool next_open(std::string& word);
  // The line and its number: card_current_line() / card_current_line_number() of file().
  int first_line() const { return first_; }
  const std::string& first_text() const { return text_; }
  // "  Block of line <n> of <card file>: <first line>", the block's place in messages.
  std::string place() const;
  // The card file the block is read from.
  CardFileState& file() const { return cf_; }

  // After the block's end line: stops the run at the first of `required` that none of the
  // block's lines gave, with
  //   ERROR: The <name> block has no <card> card (nor <other> or <other>)
  //     Block of line <n> of <card file>: <first line>
  //     The block must give <what the card gives>; it has no default
  void require(std::string_view name, std::span<const RequiredCard> required) const;
  // Whether a line of the block read so far was led by `word`.
  bool gave(std::string_view word) const;

  // Stops the run with the message above ("the end of the file" when `at_line` is false).
  [[noreturn]] void unclosed(bool at_line) const;

 private:
  bool is_end(const std::string& word) const;

  CardFileState& cf_;
  std::vector<std::string> ends_;
  std::vector<std::string> held_;
  std::vector<std::string> outer_ends_;
  std::vector<std::string> given_;  // the words that led the block's lines, as read
  int first_ = 0;
  std::string text_;
  bool quoted_ = false;  // the first item of the line returned last is quoted
};

// Whether a card-file line is a comment line: its first item begins with "!" or "#" (unquoted),
// in any column. A blank line is not a comment line.
bool card_comment_line(std::string_view line);

}  // namespace zor
