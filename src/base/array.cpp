/*
 * Turns a failed bounds check into std::out_of_range; an empty dimension reads as 1..0.
 */
#include "base/array.h"

#include <fmt/format.h>

namespace zor::detail {

void array_bounds_error(const char* kind, int dim, long index, long lo, long hi) {
  throw std::out_of_range(
      fmt::format("{} index {} in dimension {} outside bounds {}..{}", kind, index, dim, lo, hi));
}

}  // namespace zor::detail
