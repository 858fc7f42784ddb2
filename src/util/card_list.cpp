/*
 * Walks the values of a count-and-list card over as many card-file lines as they fill. The
 * constructor sets a cursor behind the card word; each read goes through next_item_or_end, which
 * loads the following line once the cursor runs out, so the card file's current line moves on with
 * the reading. The typed reads parse the text kept in value_, and stop() and place() report from
 * value_ and value_line_. The order is values first, then units() if they have a unit, then
 * done(), because the last two judge what is left on the cursor's line.
 */
#include "util/card_list.h"

#include <fmt/format.h>

#include <cmath>

#include "base/fatal.h"
#include "util/card_lib.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The items of a line up to a trailing comment.
std::vector<ListItem> value_items(const std::string& line) {
  std::vector<ListItem> items = list_items(line);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (comment_item(items[i])) {
      items.resize(i);
      break;
    }
  }
  return items;
}

}  // namespace

CardList::CardList(CardFileState& cf) : cf_(cf), cursor_(cf.path.string()) {
  card_line_ = cf_.current;
  value_line_ = cf_.current;
  const std::string& line = card_current_line(cf_);
  std::vector<ListItem> items = value_items(line);
  if (!items.empty()) card_ = items[0].text;
  // A card whose values begin on a later line has a number first there; a card left bare
  // (nothing, or a comment, after its word) before the next card, or the end of the file, stops
  // at its own line, rather than take the next card's line for its values.
  if (items.size() < 2) {
    bool number_next = false;
    for (std::size_t k = static_cast<std::size_t>(cf_.current); k < cf_.lines.size(); ++k) {
      const std::vector<ListItem> next = value_items(cf_.lines[k]);
      if (next.empty()) continue;
      double v = 0.0;
      number_next = !next[0].null && list_parse(next[0].text, v);
      break;
    }
    if (!number_next) card_value_stop(kNoValueRule, cf_);
  }
  cursor_.load(line, cf_.current, std::move(items));
  cursor_.seek(1);
}

// After a failure the line count is back on the last line, which is the number next_item gives in
// its message.
bool CardList::load_next_line() {
  std::string line;
  if (!card_next_line(cf_, line)) {
    --cf_.current;  // stay on the last line of the file
    return false;
  }
  cursor_.load(line, cf_.current, value_items(line));
  return true;
}

// A blank or comment line loads as no items, so the loop passes over it. value_line_ changes only
// when an item is taken, and the text handed out is value_ itself, which the next read overwrites.
bool CardList::next_item_or_end(const std::string*& text) {
  for (;;) {
    if (cursor_.more()) {
      value_line_ = cf_.current;
      const ListItem& item = cursor_.next();
      value_ = item.null ? std::string() : item.text;
      text = &value_;
      return true;
    }
    if (!load_next_line()) return false;
  }
}

const std::string& CardList::next_item(std::string_view what) {
  const std::string* text = nullptr;
  if (next_item_or_end(text)) return *text;
  // Quotes the card's own line, since the reading may have ended many lines below it.
  fatal_stop(
      {fmt::format("ERROR: Card {} ends before its {}", card_, what),
       fmt::format("  The card needs more values; the card file ends after line {}", cf_.current),
       fmt::format("  Line {} of {}: {}", card_line_, cf_.path.string(),
                   card_line_ >= 1 && card_line_ <= static_cast<int>(cf_.lines.size())
                       ? cf_.lines[static_cast<std::size_t>(card_line_ - 1)]
                       : std::string())});
}

int CardList::next_int(std::string_view what) {
  const std::string& t = next_item(what);
  int v = 0;
  if (t.empty() || !list_parse(t, v)) stop(fmt::format("The {} must be an integer", what));
  return v;
}

float CardList::next_real(std::string_view what) {
  const std::string& t = next_item(what);
  float v = 0.0f;
  // A parsed NaN or infinity is refused like a word.
  if (t.empty() || !list_parse(t, v) || !std::isfinite(v))
    stop(fmt::format("The {} must be a finite number", what));
  return v;
}

std::string CardList::next_text(std::string_view what) { return next_item(what); }

// On false `v` is untouched, but an item that was refused has been consumed and stays in value_,
// so the caller can still name it through stop() or value_text().
bool CardList::try_next_real(float& v) {
  const std::string* text = nullptr;
  float x = 0.0f;
  if (!next_item_or_end(text) || text->empty() || !list_parse(*text, x) || !std::isfinite(x))
    return false;
  v = x;
  return true;
}

std::string CardList::place() const {
  return fmt::format("  Line {} of {}: {}", value_line_, cf_.path.string(),
                     value_line_ >= 1 && value_line_ <= static_cast<int>(cf_.lines.size())
                         ? cf_.lines[static_cast<std::size_t>(value_line_ - 1)]
                         : std::string());
}

std::vector<float> CardList::next_reals(int n, std::string_view what) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(next_real(what));
  return v;
}

// Looks only at the rest of the line of the last value, without loading another. Stepping over the
// word keeps done() from counting it as a value too many.
std::string CardList::units(std::string_view defunits) {
  units_read_ = true;
  const std::size_t k = cursor_.pos();
  const std::string word = units_word_of(card_, cursor_.items(), k, defunits, place());
  if (units_word_item(cursor_.items(), k)) cursor_.seek(k + 1);
  return word;
}

void CardList::done() const {
  // With empty default units a word that names a unit stops the run here; after units() the word
  // has already been judged.
  if (!units_read_) units_word_of(card_, cursor_.items(), cursor_.pos(), "", place());
  detail::LineEnd::taken_whole(cursor_, "Card " + card_);
}

void CardList::stop(std::string_view rule) const {
  std::vector<std::string> lines;
  lines.push_back(fmt::format("ERROR: Invalid value {} for card {}", value_, card_));
  if (!rule.empty()) lines.push_back("  " + std::string(rule));
  lines.push_back(place());
  fatal_stop(lines);
}

}  // namespace zor
