// The named quantities and their ranges: the manual's table of them, the bounds of each, the
// calendar check of a date, and the stops of a value read from a line or a card.
#include "util/quantity.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/card_file.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const fs::path kManual =
    fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "docs" / "running.md";

// One row of the manual's table: the range and the unit as written.
struct TableRow {
  std::string range, unit;
};

// The rows of the table under "## Ranges of the values read", by their quantity.
std::map<std::string, TableRow> manual_ranges() {
  std::map<std::string, TableRow> rows;
  bool in_section = false;
  for (const std::string& line : test::lines_of(test::read_file(kManual))) {
    if (line.starts_with("## ")) in_section = line == "## Ranges of the values read";
    if (!in_section || !line.starts_with("| ") || line.starts_with("| Quantity")) continue;
    std::vector<std::string> cells;
    std::size_t at = 1;
    for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1) {
      std::string cell = line.substr(at, bar - at);
      const auto b = cell.find_first_not_of(' ');
      const auto e = cell.find_last_not_of(' ');
      cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    if (cells.size() >= 3) rows[cells[0]] = {cells[1], cells[2]};
  }
  return rows;
}

// A quantity's name in the table: its `what` without the article, in lower case.
std::string table_name(const ReadRange& q) {
  std::string name = q.what;
  for (const char* article : {"A ", "An "})
    if (name.starts_with(article)) name.erase(0, std::string(article).size());
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The manual's table lists every named quantity with the program's range and unit, and no
// other: a bound changed in one place and not the other fails here.
TEST(Quantities, ManualTableHoldsEveryNamedRange) {
  const auto rows = manual_ranges();
  ASSERT_FALSE(rows.empty()) << "no table under \"## Ranges of the values read\" in " << kManual;
  std::map<std::string, bool> named;
  for (const ReadRange* q : kQuantities) {
    const std::string name = table_name(*q);
    named[name] = true;
    SCOPED_TRACE(name);
    const auto row = rows.find(name);
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->second.range, fmt::format("{:g} to {:g}", q->lowest, q->limit));
    EXPECT_EQ(row->second.unit, q->unit);
  }
  for (const auto& [name, row] : rows) EXPECT_TRUE(named.count(name)) << "table row " << name;
}

// Each quantity's bounds, worked from the table: the bound itself is taken, a value just
// beyond it is not, and neither is a value that is no finite number.
TEST(Quantities, BoundsAreTakenAndValuesJustBeyondAreNot) {
  struct Case {
    const ReadRange& q;
    std::vector<double> inside, outside;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {kLatitudes, {-90.0, 0.0, 90.0}, {-90.001, 90.001, -123.456}},
      {kLongitudes, {-360.0, 360.0}, {-360.001, 360.001}},
      {kWindSpeeds, {0.0, 200.0}, {-0.001, 200.001, -8.0}},
      {kWindComponents, {-200.0, 200.0}, {-200.001, 200.001}},
      {kDirections, {-360.0, 360.0}, {-360.001, 360.001, 1.0e30}},
      {kPressures, {850.0, 1013.25, 1100.0}, {849.999, 1100.001, 101000.0, 101.0, 0.0}},
      {kTidalPhases, {-360.0, 360.0}, {-360.001, 360.001, 1.0e30}},
      {kTidalAmplitudes, {0.0, 100.0}, {-0.001, 100.001}},
      {kYears, {1.0, 9999.0}, {0.0, 10000.0, -2013.0}},
      {kMonths, {1.0, 12.0}, {0.0, 13.0}},
      {kHours, {0.0, 23.0}, {-1.0, 24.0}},
      {kMinutes, {0.0, 59.0}, {-1.0, 60.0}},
      {kSeconds, {0.0, 59.0}, {-1.0, 60.0}},
      // A Manning's n of 0.025 written as 25, a drag coefficient of 0.0025 written in per mille.
      {kDragCoefficients, {0.0, 0.0025, 1.0}, {-0.001, 1.001, 2.5}},
      {kManningsN, {0.0, 0.025, 1.0}, {-0.001, 1.001, 25.0}},
      {kRoughnessHeights, {0.0, 0.05, 10.0}, {-0.001, 10.001, 50.0}},
      {kStemDensities, {0.0, 3000.0, 1.0e6}, {-1.0, 1.1e6}},
      // 0.2 mm sand; 0.1 micrometre is the finest clay, 10 m the largest boulder.
      {kGrainDiameters, {1.0001e-4, 0.2, 1.0e4}, {0.0, 0.9e-4, 1.01e4, -999.0}},
      // 20 % is 0.2, not 20.
      {kClassFractions, {0.0, 0.2, 1.0}, {-0.001, 1.001, 20.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q.what);
    for (double v : c.inside) EXPECT_TRUE(in_range(c.q, v)) << v;
    for (double v : c.outside) EXPECT_FALSE(in_range(c.q, v)) << v;
    for (double v : {inf, -inf, nan}) EXPECT_FALSE(in_range(c.q, v)) << v;
  }
  // A reader whose files mark a missing value below a bound takes those values too, and only
  // those: a station's speed of -999 is missing, one of -90 or -1 is no speed.
  constexpr ReadRange speeds = with_missing_below(kWindSpeeds, -90.0f);
  EXPECT_TRUE(in_range(speeds, -999.0));
  EXPECT_FALSE(in_range(speeds, -90.0));
  EXPECT_FALSE(in_range(speeds, -1.0));
  EXPECT_FALSE(in_range(speeds, -inf));
  EXPECT_EQ(range_rule(speeds),
            "A wind speed must lie between 0 and 200 m/s (or lie below -90, a missing value)");
}

TEST(Quantities, DateRuleNamesTheFirstFieldOutOfTheCalendar) {
  struct Case {
    int y, mo, d, h, mi;
    double s;
    std::string rule;  // empty: a date of the calendar
  };
  const Case cases[] = {
      {2024, 2, 29, 23, 59, 59.5, ""},
      {1, 1, 1, 0, 0, 0.0, ""},
      {9999, 12, 31, 0, 0, 0.0, ""},
      {2023, 2, 29, 0, 0, 0.0, "2023-02 has days 1 to 28"},
      {1900, 2, 29, 0, 0, 0.0, "1900-02 has days 1 to 28"},
      {2000, 2, 30, 0, 0, 0.0, "2000-02 has days 1 to 29"},
      {2023, 4, 31, 0, 0, 0.0, "2023-04 has days 1 to 30"},
      {2023, 4, 0, 0, 0, 0.0, "2023-04 has days 1 to 30"},
      {0, 1, 1, 0, 0, 0.0, "A year must lie between 1 and 9999"},
      {-2013, 1, 1, 0, 0, 0.0, "A year must lie between 1 and 9999"},
      {10000, 1, 1, 0, 0, 0.0, "A year must lie between 1 and 9999"},
      {2023, 13, 1, 0, 0, 0.0, "A month must lie between 1 and 12"},
      {2023, 1, 1, 24, 0, 0.0, "An hour must lie between 0 and 23"},
      {2023, 1, 1, 0, 60, 0.0, "A minute must lie between 0 and 59"},
      {2023, 1, 1, 0, 0, 60.0, "A second must lie between 0 and 59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}-{}-{} {}:{}:{}", c.y, c.mo, c.d, c.h, c.mi, c.s));
    EXPECT_EQ(date_rule(c.y, c.mo, c.d, c.h, c.mi, c.s), c.rule);
  }
}

// A value of a line beyond its range stops naming the value, the file, the line and the rule;
// one within passes without a word.
TEST(Quantities, LineValueStopNamesFileLineAndRule) {
  {
    ConsoleCapture con;
    check_line_value(kLatitudes, -90.0, "The latitude", "-90", "f.txt", 3, "x -90");
    EXPECT_EQ(con.output(), "");
  }
  ConsoleCapture con("\n");
  EXPECT_THROW(check_line_value(kLatitudes, -123.456, "The latitude of point 2", "-123.456",
                                "f.txt", 3, "7 -123.456"),
               FatalStop);
  EXPECT_NE(con.output().find("ERROR: The latitude of point 2 of f.txt is out of range: -123.456\n"
                              "  Line 3 of f.txt: 7 -123.456\n"
                              "  A latitude must lie between -90 and 90 deg\n"),
            std::string::npos)
      << con.output();
}

// A card value beyond its range stops naming the card, the value as written and the line.
// A pressure beyond the sea-level window is named in the unit it reads as: the windows of the
// units are 850-1100 mbar divided by their factors (kPa 10, inHg 33.8639, Pa 0.01, bar 1000).
TEST(Quantities, APressureOutsideItsWindowNamesItsLikelyUnit) {
  const struct {
    double v;
    std::string hint;
  } cases[] = {
      {101.0, "101 reads as a pressure in kPa (1010.0 mbar): write it in mbar (hPa)"},
      {85.0, "85 reads as a pressure in kPa (850.0 mbar): write it in mbar (hPa)"},
      {29.92, "29.92 reads as a pressure in inHg (1013.2 mbar): write it in mbar (hPa)"},
      {101325.0, "101325 reads as a pressure in Pa (1013.2 mbar): write it in mbar (hPa)"},
      {1.013, "1.013 reads as a pressure in bar or atm (1013.0 mbar): write it in mbar (hPa)"},
      {500.0, ""},
      {-2.0, ""},
      {1013.0, ""},  // within the window: no other unit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(pressure_unit_hint(c.v), c.hint);
    const std::string rule = range_rule(kPressures, c.v);
    EXPECT_TRUE(rule.starts_with("A sea-level pressure must lie between 850 and 1100 mbar"));
    if (c.hint.empty() || c.v == 1013.0)
      EXPECT_EQ(rule, "A sea-level pressure must lie between 850 and 1100 mbar");
    else
      EXPECT_EQ(rule, "A sea-level pressure must lie between 850 and 1100 mbar; " + c.hint);
  }
}

TEST(Quantities, CardValueStopNamesCardValueAndLine) {
  test::TempDir dir;
  card_file_set_text(dir / "c.zrcards", "! header\nAMBIENT_ATM_PRESSURE 101000 mb\n");
  std::string line;
  while (card_next_line(line) && line.starts_with("!")) {
  }
  ConsoleCapture con("\n");
  EXPECT_THROW(card_value_range(kPressures, 101000.0), FatalStop);
  card_file_close();
  EXPECT_NE(con.output().find("ERROR: Invalid value 101000 mb for card AMBIENT_ATM_PRESSURE\n"
                              "  A sea-level pressure must lie between 850 and 1100 mbar; 101000 "
                              "reads as a pressure in Pa (1010.0 mbar): write it in mbar (hPa)\n"
                              "  Line 2 of " +
                              (dir / "c.zrcards").string()),
            std::string::npos)
      << con.output();
}

}  // namespace
}  // namespace zor
