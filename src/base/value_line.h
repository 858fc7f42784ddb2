// One free-format line of a state dump: items separated by single blanks, each array entry
// formatted with seven significant digits. An array that does not hold the entry (not
// allocated in this run) shows "n/a" rather than stopping the dump.
#pragma once

#include <fmt/format.h>

#include <string>

#include "base/array.h"

namespace zor {

class ValueLine {
 public:
  ValueLine& add(const Array1<float>& a, int i) {
    return text(i >= a.lbound() && i <= a.ubound() ? fmt::format("{:.7g}", a(i)) : "n/a");
  }
  ValueLine& add(const Array1<int>& a, int i) {
    return text(i >= a.lbound() && i <= a.ubound() ? std::to_string(a(i)) : "n/a");
  }
  ValueLine& add(const Array2<float>& a, int i, int k) {
    return text(inside(a, i, k) ? fmt::format("{:.7g}", a(i, k)) : "n/a");
  }
  ValueLine& add(const ClassArray<float>& a, int i, int k) {
    return text(inside(a, i, k) ? fmt::format("{:.7g}", a(i, k)) : "n/a");
  }
  ValueLine& add(const Array2<int>& a, int i, int k) {
    return text(inside(a, i, k) ? std::to_string(a(i, k)) : "n/a");
  }
  ValueLine& add(const Array3<float>& a, int i, int k, int j) {
    const bool in = i >= a.lbound(1) && i <= a.ubound(1) && k >= a.lbound(2) && k <= a.ubound(2) &&
                    j >= a.lbound(3) && j <= a.ubound(3);
    return text(in ? fmt::format("{:.7g}", a(i, k, j)) : "n/a");
  }
  ValueLine& add(float v) { return text(fmt::format("{:.7g}", v)); }
  ValueLine& text(const std::string& s) {
    line_ += " " + s;
    return *this;
  }
  const std::string& str() const { return line_; }

 private:
  template <class A>
  static bool inside(const A& a, int i, int k) {
    return i >= a.lbound(1) && i <= a.ubound(1) && k >= a.lbound(2) && k <= a.ubound(2);
  }
  std::string line_;
};

}  // namespace zor
