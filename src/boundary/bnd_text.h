// Small text helpers of the boundary readers and printers: blank fields and file extensions.
#pragma once

#include <string>

#include "util/string_lib.h"

namespace zor::bnd_text {

// True when the field holds nothing but trailing blanks.
inline bool blank(const std::string& s) { return trim_trailing(s).empty(); }

// The file name's extension in lower case ("" when it has none).
inline std::string lower_ext(const std::string& name) {
  std::string e = FILEEXT(trim_trailing(name));
  LOWERCASE(e);
  return e;
}

}  // namespace zor::bnd_text
