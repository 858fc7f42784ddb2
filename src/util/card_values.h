// The value that follows the card word on the current card line, read as one type. A value
// that cannot be read is reported by the card reader and leaves 0 (or an empty word).
#pragma once

#include <string>

namespace zor {

float card_real_value(const std::string& card);
int card_int_value(const std::string& card);
std::string card_word_value(const std::string& card);

}  // namespace zor
