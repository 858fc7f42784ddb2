// Card reader of the derivative settings.

#include <string>
#include <string_view>

#include "base/fatal.h"
#include "discretisation/der_def.h"
#include "util/card_file.h"
#include "util/list_read.h"

namespace zor {

namespace {

// Method codes with a stencil builder and the two words that select each on the card. The
// methods CBGGFR, CBGGLR, NBGG and CBWLSNS have no stencils and are rejected like an unknown
// word.
struct MethodWord {
  int code;
  std::string_view short_word, long_word;
};
constexpr MethodWord kMethods[] = {
    {1, "CBGG", "CELL-BASED_GREEN-GAUSS"},
    {2, "CBGGCR", "CELL-BASED_GREEN-GAUSS_CELL-RECON"},
    {6, "CBWLSFS", "CELL-BASED_WEIGHTED-LEAST-SQUARES"},
};

// The value word after the card word ("" when the line has none).
std::string value_word() {
  std::string card, value;
  list_read(card_current_line(), {&card, &value});
  return value;
}

}  // namespace

// SPATIAL_DERIVATIVE_METHOD (or SPATIAL_DERIVATIVE_SCHEME) word: an exact, case-sensitive
// match with a method word sets ideriv; any other word stops the run.
// SLOPE_LIMITER word: an exact match with a limiter word sets islopelim; any other word is
// ignored and the limiter stays as it was.
void DERIV_CARDS(const std::string& card, bool& found) {
  found = true;
  if (card == "SPATIAL_DERIVATIVE_METHOD" || card == "SPATIAL_DERIVATIVE_SCHEME") {
    const std::string word = value_word();
    for (const auto& m : kMethods) {
      if (word == m.short_word || word == m.long_word) {
        der_def.ideriv = m.code;
        return;
      }
    }
    fatal_stop({"ERROR: Invalid spatial derivative method or scheme"}, ToDiag::no);
  } else if (card == "SLOPE_LIMITER") {
    const std::string word = value_word();
    for (int code = 0; code <= 8; ++code) {
      if (word == slopelimnames[code]) {
        der_def.islopelim = code;
        return;
      }
    }
  } else {
    found = false;
  }
}

}  // namespace zor
