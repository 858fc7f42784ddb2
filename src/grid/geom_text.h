// Free-format console and file lines of the geometry and interpolation routines: the items one
// after the other, separated by blanks, the line beginning with one blank.
#pragma once

#include <fmt/format.h>

#include <span>
#include <string>
#include <string_view>

namespace zor::geom_text {

inline void add(std::string& line, std::string_view text) {
  line += ' ';
  line += text;
}
inline void add(std::string& line, float v) { line += fmt::format(" {}", v); }
inline void add(std::string& line, double v) { line += fmt::format(" {}", v); }
inline void add(std::string& line, int v) { line += fmt::format(" {}", v); }
inline void add(std::string& line, long long v) { line += fmt::format(" {}", v); }
inline void add(std::string& line, std::span<const float> v) {
  for (float x : v) add(line, x);
}

// A free-format line of the given items.
template <class... Items>
std::string line(const Items&... items) {
  std::string s;
  (add(s, items), ...);
  return s;
}

}  // namespace zor::geom_text
