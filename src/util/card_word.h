// Text helpers of the flow initialisation shared with the program set-up.
#pragma once

#include <string>

namespace zor {

// The card word of a card-file line: its first free-format item (a quoted text or the text up
// to the first blank or comma). Empty for a blank line.
std::string card_word(const std::string& line);

}  // namespace zor
