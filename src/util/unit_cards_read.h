// The cards that have read a units word in this process: every card word whose reader asked
// for the word after its values with a unit of its own (units_word_of with a default unit),
// whatever the word turned out to be, with that unit. The card loop fills it as it reads; a
// test that offers a card to its reader learns from it whether the card's value has a unit,
// from the reader itself rather than from a list kept beside it.
#pragma once

#include <map>
#include <string>

namespace zor {

// Card word -> the unit its value is in when no units word follows it.
const std::map<std::string, std::string>& unit_cards_read();
void unit_cards_read_clear();

}  // namespace zor
