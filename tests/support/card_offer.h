// Card lines offered to one card reader the way the card loop offers them: the card file holds
// the text, and the first word of each line is the card.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "util/card_file.h"
#include "util/card_word.h"

namespace zor::test {

using CardReaderFn = void (*)(const std::string& card, bool& found);

// One line as the whole card file (named file); true when the reader claims its card.
inline bool offer_card(CardReaderFn reader, const std::string& line,
                       const std::filesystem::path& file = "case.zrcards") {
  card_file_set_text(file, line + "\n");
  std::string l;
  card_next_line(l);
  bool found = false;
  reader(card_word(l), found);
  return found;
}

// Every line of text in turn (blank lines skipped); returns the cards the reader did not claim.
inline std::vector<std::string> offer_cards(CardReaderFn reader, const std::filesystem::path& file,
                                            const std::string& text) {
  card_file_set_text(file, text);
  std::vector<std::string> unclaimed;
  std::string line;
  while (card_next_line(line)) {
    const std::string card = card_word(line);
    if (card.empty()) continue;
    bool found = false;
    reader(card, found);
    if (!found) unclaimed.push_back(card);
  }
  return unclaimed;
}

}  // namespace zor::test
