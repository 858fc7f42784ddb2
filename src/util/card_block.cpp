/*
 * Reads a card block line by line, starting from a begin line that the caller has already made
 * current, and stops the run when the end line is missing. The constructor records where the block
 * starts; holds and inside add the words that next judges later lines by, so they belong before
 * the reading. next_open does the reading and next puts a stricter check on top. The words
 * gathered on the way feed gave and require, whose answer covers the whole block only once the end
 * line is reached.
 */
#include "util/card_block.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/fatal.h"
#include "util/card_lib.h"
#include "util/list_read.h"

namespace zor {

bool card_comment_line(std::string_view line) {
  const auto items = list_items(line);
  return !items.empty() && comment_item(items[0]);
}

// Number and text of the begin line are copied here because cf moves on during reading. cf itself
// is kept by reference and must outlive the block.
CardBlock::CardBlock(std::initializer_list<std::string_view> end_words, CardFileState& cf)
    : cf_(cf), first_(cf.current), text_(card_current_line(cf)) {
  // unclosed names ends_.front(), so end_words must hold at least one word.
  for (auto w : end_words) ends_.emplace_back(w);
  card_line_whole(1, cf_);
}

CardBlock& CardBlock::holds(std::initializer_list<std::string_view> begin_words) {
  for (auto w : begin_words) held_.emplace_back(w);
  return *this;
}

CardBlock& CardBlock::inside(std::initializer_list<std::string_view> outer_end_words) {
  for (auto w : outer_end_words) outer_ends_.emplace_back(w);
  return *this;
}

bool CardBlock::is_end(const std::string& word) const {
  return std::find(ends_.begin(), ends_.end(), word) != ends_.end();
}

bool CardBlock::next_open(std::string& word) {
  std::string line;
  while (card_next_line(cf_, line)) {
    const auto items = list_items(line);
    if (items.empty() || items[0].text.empty() || comment_item(items[0])) continue;
    const ListItem& w = items[0];
    word = w.text;
    // Tested before given_ is filled, so the end word does not count as a card of the block.
    if (is_end(word)) {
      card_line_whole(1, cf_);
      return false;
    }
    quoted_ = w.quoted;
    given_.push_back(word);
    return true;
  }
  unclosed(false);
}

bool CardBlock::next(std::string& word) {
  if (!next_open(word)) return false;
  const bool held = std::find(held_.begin(), held_.end(), word) != held_.end();
  const bool outer_end =
      std::find(outer_ends_.begin(), outer_ends_.end(), word) != outer_ends_.end();
  // A bare word such as X_BEGIN stops the run unless holds named it; the same word in quotes
  // passes as data.
  if (!quoted_ && !held && (word == "END_PARAMETERS" || word.ends_with("_BEGIN") || outer_end))
    unclosed(true);
  return true;
}

std::string CardBlock::place() const {
  return fmt::format("  Block of line {} of {}: {}", first_, cf_.path.string(), text_);
}

bool CardBlock::gave(std::string_view word) const {
  return std::find(given_.begin(), given_.end(), word) != given_.end();
}

void CardBlock::require(std::string_view name, std::span<const RequiredCard> required) const {
  for (const RequiredCard& r : required) {
    if (gave(r.card) ||
        std::any_of(r.others.begin(), r.others.end(), [&](std::string_view w) { return gave(w); }))
      continue;
    std::string nor;
    for (std::size_t k = 0; k < r.others.size(); ++k)
      nor += (k == 0 ? "" : " or ") + std::string(r.others[k]);
    fatal_stop({fmt::format("ERROR: The {} block has no {} card{}", name, r.card,
                            nor.empty() ? "" : " (nor " + nor + ")"),
                place(), fmt::format("  The block must give {}; it has no default", r.gives)});
  }
}

void CardBlock::unclosed(bool at_line) const {
  std::vector<std::string> lines = {
      fmt::format("ERROR: The block that starts at line {} of {}", first_, cf_.path.string())};
  if (at_line) {
    lines.push_back(fmt::format(
        "       ({}) has no {} line before another block or the end of the cards:", text_,
        ends_.front()));
    // This quotes the line now current, so unclosed(true) must run before the reader advances.
    lines.push_back(card_line_place(cf_));
  } else {
    lines.push_back(fmt::format("       ({}) has no {} line before the end of the file.", text_,
                                ends_.front()));
  }
  fatal_stop(lines);
}

}  // namespace zor
