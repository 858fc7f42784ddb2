// Values of a count-and-list card ("CARD n v1 v2 ... vn") that may run on over the following
// lines of the card file:
//
//   MULTIPLE_GRAIN_SIZES 3 0.5
//     0.1 0.2
//   NEXT_CARD ...
//
// The values are read free-format, one item after another, from the card's own line after
// its card word; when that line runs short the reading goes on with the next lines of the card
// file. A card left bare whose next line holding items begins with no number (the next card)
// stops at its own line ("ERROR: Missing value for card <card>"). Blank lines
// and lines whose first item begins with "!" or "#" are passed over, and an unquoted item beginning
// with "!" or "#" ends the values of its line (a trailing comment). Every line a value was taken
// from is consumed: the card file is left at the last of them, so the card loop goes on with the
// line after it and never reads a continuation line as a card. A card whose values are all on its
// own line leaves the card file where it was.
//
// A value that is not what the card needs, and a card file that ends before the card has all
// its values, stop the run with an "ERROR: " naming the card, the line and the value. An empty
// item or a lone slash stops the run at its line (list_read.h's item rules).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/card_file.h"
#include "util/list_read.h"

namespace zor {

class CardList {
 public:
  // Starts after the card word of the current line of `cf`.
  explicit CardList(CardFileState& cf = card_file);

  // The card word of the line the values began on.
  const std::string& card() const { return card_; }

  // The next value as an integer, a finite real, or a text (`what` names it in messages,
  // e.g. "count", "diameter"). Stop the run when no value is left or it cannot be read.
  int next_int(std::string_view what);
  float next_real(std::string_view what);
  std::string next_text(std::string_view what);
  // n reals in a row.
  std::vector<float> next_reals(int n, std::string_view what);
  // The next value as a finite real; false (no stop) when the list ends first or the value is
  // not one, for a card whose reader writes its own message.
  bool try_next_real(float& v);

  // The units word after the values read (card_lib.h, units_word_of): `defunits` when none
  // follows the last value on its line; a word of the same kind is taken and returned; a word of
  // another kind, or one that names no unit, stops the run. A reader of values with a unit calls
  // it after its last value, before done().
  std::string units(std::string_view defunits);

  // Ends the card's values: stops the run when the line of the value read last holds a value
  // after it (card_line_whole), naming the card, that line and what is left, and, on a card
  // whose values have no unit (units() not called), when a units word follows them. Every reader
  // calls it after its last value.
  void done() const;

  // Stops the run at the value read last: "ERROR: Invalid value <value> for card <card>",
  // "  <rule>", "  Line <n> of <card file>: <line>".
  [[noreturn]] void stop(std::string_view rule) const;

  // The value read last, as written.
  const std::string& value_text() const { return value_; }

  // Number of the line the value read last came from (the card line before any value).
  int line_number() const { return value_line_; }
  // "  Line <n> of <card file>: <line>" of that line, for messages.
  std::string place() const;

 private:
  // The next item's text; stops when the list ends first.
  const std::string& next_item(std::string_view what);
  // The next item's text; false when the list ends first.
  bool next_item_or_end(const std::string*& text);
  bool load_next_line();

  CardFileState& cf_;
  std::string card_;
  int card_line_ = 0;
  LineCursor cursor_;  // the items of the line the values are taken from
  int value_line_ = 0;
  std::string value_;
  bool units_read_ = false;
};

}  // namespace zor
