// The card-reader contract shared by every feature module.
//
// The card loop offers each card (the first word of a card-file line) to the readers in a fixed
// order. A reader sets `found` when the card is one of its keywords and then takes its values
// from card_current_line() (the whole line, from the first column) and, for a block
// (..._BEGIN ... ..._END), reads the following lines with card_next_line(). When the card is
// none of its keywords it clears `found` and changes nothing.
#pragma once

#include <string>

namespace zor {

using CardReader = void (*)(const std::string& card, bool& found);

}  // namespace zor
