// The global sediment budget as a user reads it from the console: each step's six budget lines
// parsed back into their numbers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace zor::test {

// One step's six budget lines, read back: the current and cumulative storage, net efflux,
// erosion, deposition and balance (m^3), and the two percent errors.
struct SedBudget {
  std::array<double, 5> current{}, cumulative{};
  double pe = 0.0, cpe = 0.0;
};

// Reads n numbers of 11 characters (a blank and ES10.3) from `text` at `from`; false when the
// line is not laid out so.
inline bool sed_budget_fields(const std::string& text, std::size_t from, double* out, int n) {
  if (text.size() != from + 11 * static_cast<std::size_t>(n)) return false;
  for (int m = 0; m < n; ++m) {
    const std::string f = text.substr(from + 11 * static_cast<std::size_t>(m), 11);
    if (f[0] != ' ' || f[7] != 'E') return false;
    char* end = nullptr;
    out[m] = std::strtod(f.c_str(), &end);
    if (end != f.c_str() + f.size()) return false;
  }
  return true;
}

// Every budget found in `lines` (the console's lines), in order; a budget whose lines are not
// laid out as the manual shows them fails the test.
inline std::vector<SedBudget> sed_budgets(const std::vector<std::string>& lines) {
  std::vector<SedBudget> out;
  for (std::size_t m = 0; m + 5 < lines.size(); ++m) {
    if (lines[m] != " Sediment Balance Volumes, cu m") continue;
    SCOPED_TRACE("budget " + std::to_string(out.size() + 1));
    EXPECT_EQ(lines[m + 1], "              Storage, Net Efflux, Erosion, Deposition, Balance    ");
    SedBudget b;
    const std::string pe = " Current Sediment Percent Mass Error: ";
    const std::string cpe = " Cumulative Sediment Percent Mass Error: ";
    EXPECT_TRUE(lines[m + 2].starts_with(" Current   ") &&
                sed_budget_fields(lines[m + 2], 11, b.current.data(), 5))
        << lines[m + 2];
    EXPECT_TRUE(lines[m + 3].starts_with(" Cumulative") &&
                sed_budget_fields(lines[m + 3], 11, b.cumulative.data(), 5))
        << lines[m + 3];
    EXPECT_TRUE(lines[m + 4].starts_with(pe) &&
                sed_budget_fields(lines[m + 4], pe.size(), &b.pe, 1))
        << lines[m + 4];
    EXPECT_TRUE(lines[m + 5].starts_with(cpe) &&
                sed_budget_fields(lines[m + 5], cpe.size(), &b.cpe, 1))
        << lines[m + 5];
    out.push_back(b);
  }
  return out;
}

}  // namespace zor::test
