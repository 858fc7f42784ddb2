/*
 * Each function reads the current card line into two targets, the first of which only takes up the
 * card word so that the second receives the value.
 */
#include "util/card_values.h"

#include "util/card_lib.h"

namespace zor {

float card_real_value(const std::string& card) {
  std::string word;
  float value = 0.0f;
  read_card_values(card, {&word, &value});
  return value;
}

int card_int_value(const std::string& card) {
  std::string word;
  int value = 0;
  read_card_values(card, {&word, &value});
  return value;
}

std::string card_word_value(const std::string& card) {
  std::string word, value;
  read_card_values(card, {&word, &value});
  return value;
}

}  // namespace zor
