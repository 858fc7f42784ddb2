/*
 * Checks the lookup from state plane zone names to four-digit codes. One test runs chosen
 * spellings through STATEPLANE_LOOKUP, the next feeds every name in STATEPLANE_TABLE back to it,
 * and the last compares that table's codes with SPCS_ZONE_TABLES, so the two tables can't drift
 * apart unnoticed.
 */
#include "grid/proj_stateplane_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grid/proj_spcs.h"

namespace zor {
namespace {

TEST(StateplaneLookup, NamesToCodes) {
  struct Case {
    std::string name;
    std::string code;  // "" when the output must keep its value
  };
  // Case, underscores and trailing blanks don't matter, but a leading or doubled blank is a miss.
  // The whole name must match: "alaska_zone_10" gives 5010, not the 5001 of its prefix "ALASKA
  // ZONE 1".
  const Case cases[] = {
      {"alaska_zone_10", "5010"},
      {"ALASKA ZONE 1", "5001"},
      {"Texas_North_Central_Zone", "4202"},
      {"ALABAMA EAST ZONE", "0101"},
      {"SOUTH CAROLINA NORTH ZONE (NAD27)", "3901"},
      {"Wyoming West Central Zone     ", "4903"},
      {"new_york_long_island_zone", "3104"},
      {"WYOMING WEST ZONE", "4904"},
      {"TEXAS SOUTH ZONE", ""},
      {"SOUTH CAROLINA NORTH ZONE", ""},
      {" ALASKA ZONE 1", ""},
      {"ALASKA  ZONE 1", ""},
      {"CALIFORNIA ZONE 1", ""},
      {"", ""},
      {"          ", ""},
  };
  for (const auto& c : cases) {
    // A preset value shows whether a miss left the output alone; an empty start couldn't tell that
    // from a cleared one.
    std::string code = "keep";
    STATEPLANE_LOOKUP(c.name, code);
    EXPECT_EQ(code, c.code.empty() ? "keep" : c.code) << "'" << c.name << "'";
  }
}

TEST(StateplaneLookup, TableNamesAndCodes) {
  const auto table = STATEPLANE_TABLE();
  EXPECT_EQ(table.size(), 127u);
  std::set<std::string> names, codes;
  for (const auto& r : table) {
    EXPECT_TRUE(names.insert(r.name).second) << "duplicate name " << r.name;
    EXPECT_TRUE(codes.insert(r.code).second) << "duplicate code " << r.code;
    ASSERT_EQ(r.code.size(), 4u) << r.name;
    for (char ch : r.code) EXPECT_TRUE(ch >= '0' && ch <= '9') << r.name;
    EXPECT_EQ(r.name.find("  "), std::string::npos) << r.name;
    EXPECT_NE(r.name.front(), ' ') << r.name;
    EXPECT_NE(r.name.back(), ' ') << r.name;
    for (char ch : r.name) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << r.name;
    // Every name finds its own record, also written in lower case with underscores.
    std::string code;
    STATEPLANE_LOOKUP(r.name, code);
    EXPECT_EQ(code, r.code);
    std::string lower = r.name;
    for (char& ch : lower) {
      if (ch == ' ') ch = '_';
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    // Without this, a miss on the lower-case name would pass on the code left by the first lookup.
    code.clear();
    STATEPLANE_LOOKUP(lower, code);
    EXPECT_EQ(code, r.code) << lower;
  }
}

TEST(StateplaneLookup, NamesAgainstTheZoneConstants) {
  // Zones named here without constants, and zones with constants but without a name.
  std::set<int> named;
  // stoi drops the leading zero, so "0101" becomes 101 and compares with the integer codes.
  for (const auto& r : STATEPLANE_TABLE()) named.insert(std::stoi(r.code));
  std::set<int> with_constants;
  for (const auto& z : SPCS_ZONE_TABLES())
    if (z.code != 0) with_constants.insert(z.code);
  std::set<int> names_only, constants_only;
  for (int c : named)
    if (!with_constants.count(c)) names_only.insert(c);
  for (int c : with_constants)
    if (!named.count(c)) constants_only.insert(c);
  // With 127 distinct codes, these 8 leave 119 zones present in both tables.
  EXPECT_EQ(names_only, (std::set<int>{407, 2501, 2502, 2503, 2601, 2602, 3901, 3902}));
  EXPECT_EQ(constants_only, (std::set<int>{1600, 1703, 3200, 4205, 5200, 5300}));
}

}  // namespace
}  // namespace zor
