/*
 * Checks unit conversion from the word lookup up to whole vectors. A conversion needs two words of
 * the same unit type; the value is then scaled and, for temperatures, shifted, and it is changed
 * in place. The tables cover single and double precision, the factors and offsets themselves, and
 * the type and position found for a word. Words that are unknown or of different types must print
 * their messages and throw FatalStop, which is compared line by line with the captured console.
 */
#include "util/unitconv_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "support/test_support.h"
#include "util/card_file.h"

namespace zor {
namespace {

// One conversion in single precision. The tolerance is absolute and in the target unit, so it
// follows the size of the result: 1e-3 for 3600 s, where neighbouring floats lie about 2.4e-4
// apart, but 1e-7 for 0.3048 m.
struct ConvCase {
  const char* from;
  const char* to;
  float value;
  double expected;  // worked out from the unit definitions
  double tol;
};

TEST(UnitConv, ConvertsWithinEachUnitType) {
  const double pi = 3.14159265358979;
  // A plain ton is the long ton of 2240 lb, in densities too, while tonUS is 2000 lb. The gallon
  // is the US one: 0.0283495 kg / 0.00378541 m^3 = 7.48915 kg/m^3 for 1 oz/gal.
  const ConvCase cases[] = {
      {"hr", "s", 1, 3600, 1e-3},
      {"days", "hours", 2, 48, 1e-5},
      {"yr", "d", 1, 365, 1e-4},  // no leap days
      {"wk", "min", 1, 10080, 1e-3},
      {"ft", "m", 1, 0.3048, 1e-7},
      {"yards", "inches", 1, 36, 1e-5},
      {"km", "microns", 1e-3f, 1e6, 1},
      {"knot", "m/s", 1, 1852.0 / 3600.0, 1e-7},
      {"mph", "kph", 1, 1.609344, 1e-6},
      {"ft/s", "cm/s", 1, 30.48, 1e-5},
      {"deg", "rad", 180, pi, 1e-6},
      {"rad", "deg", 1, 180 / pi, 1e-5},
      {"c", "k", 0, 273.15, 1e-4},
      {"k", "c", 0, -273.15, 1e-4},
      {"f", "c", 50, 10, 1e-4},
      {"fahrenheit", "kelvin", 212, 373.15, 1e-4},
      {"r", "k", 491.67f, 273.15, 1e-3},
      {"rankine", "f", 0, -459.67, 1e-3},
      {"c", "r", 100, 671.67, 1e-3},
      {"ton", "lb", 1, 2240, 1e-3},
      {"tonUS", "lb", 1, 2000, 1e-3},  // US short ton
      {"lb", "kg", 1, 0.45359237, 1e-7},
      {"oz", "g", 16, 453.59237, 1e-4},
      {"g/cm^3", "kg/m^3", 1, 1000, 1e-4},
      {"lb/ft^3", "kg/m^3", 1, 16.018463, 1e-5},
      {"ton/yd^3", "lb/yd^3", 1, 2240, 1e-3},
      {"oz/gal", "kg/m^3", 1, 7.4891517, 1e-5},
      {"bar", "mb", 1, 1000, 1e-4},
      {"psi", "psf", 1, 144, 1e-4},
      {"kg/cm^2", "kpa", 1, 98.0665, 1e-4},
      {"inHg", "hPa", 1, 33.8639, 1e-4},
      {"mmHg", "pa", 760, 101324.72, 0.02},
      {"%", "ppt", 1, 10, 1e-6},
      {"ppm", "mg/kg", 5, 5, 1e-6},
      {"Meters", "CM", 1, 100, 1e-5},
      {"KG/M^3", "g/m^3", 1, 1000, 1e-4},
      {"", "#", 7, 7, 0},  // two "no units" names: unchanged
  };
  // One capture spans the whole table, so the check after the loop proves that none of these
  // conversions printed a message.
  ConsoleCapture cap;
  for (const auto& c : cases) {
    float v = c.value;
    UNITCONV(c.from, c.to, v);
    EXPECT_NEAR(v, c.expected, c.tol) << c.value << " " << c.from << " -> " << c.to;
  }
  EXPECT_EQ(cap.output(), "");
}

TEST(UnitConv, DegreeSignInLatin1AndUtf8) {
  float a = 90, b = 90, c = 32, d = 32;
  UNITCONV("\xBA", "rad", a);      // Latin-1 masculine ordinal
  UNITCONV("\xC2\xBA", "rad", b);  // the same character in UTF-8
  // F, f and c are hex digits, so each must stand in a literal of its own or it would be read as
  // part of the escape before it.
  UNITCONV(
      "\xBA"
      "F",
      "c", c);
  // The two encodings of the sign are mixed within one call: UTF-8 in the source unit, Latin-1 in
  // the target.
  UNITCONV(
      "\xC2\xBA"
      "f",
      "\xBA"
      "c",
      d);
  EXPECT_NEAR(a, 1.5707963, 1e-6);
  EXPECT_NEAR(b, 1.5707963, 1e-6);
  EXPECT_NEAR(c, 0, 1e-5);
  EXPECT_NEAR(d, 0, 1e-5);
}

TEST(UnitConv, DoubleValuesKeepDoublePrecision) {
  double v = 1;
  UNITCONV("knots", "m/s", v);
  // A factor rounded to single precision would be off by up to about 3e-8 here, far outside this
  // tolerance.
  EXPECT_NEAR(v, 1852.0 / 3600.0, 1e-15);
  double t = 1.5;
  UNITCONV("hrs", "sec", t);
  EXPECT_EQ(t, 5400.0);
}

TEST(UnitConv, FactorsAndOffsets) {
  float f = 0, o = 0;
  // The offset is added after scaling and is in the target unit: 50 F gives 50 * 5/9 - 160/9 = 10
  // C.
  UNITCONV_FACTORS("f", "c", f, o);
  EXPECT_NEAR(f, 5.0 / 9.0, 1e-7);
  EXPECT_NEAR(o, -160.0 / 9.0, 1e-5);
  UNITCONV_FACTORS("f", "k", f, o);
  EXPECT_NEAR(f, 5.0 / 9.0, 1e-7);
  EXPECT_NEAR(o, 255.372222, 1e-4);
  UNITCONV_FACTORS("k", "c", f, o);
  EXPECT_EQ(f, 1.0f);
  EXPECT_NEAR(o, -273.15, 1e-4);
  float g = 0;
  // The form without an offset serves units that differ by a factor only; a foot is 0.3048 m, so
  // the factor is 1 / 0.3048 = 3.28084.
  UNITCONV_FACTORS("m", "ft", g);
  EXPECT_NEAR(g, 1 / 0.3048, 1e-6);
}

// What a lookup must give. Spellings of one unit share a position within their type, as mbar,
// millibars and milibar all give 6. Type and position are 0 both for a "no units" word and for an
// unknown one; only the status, 0 or -1, tells these apart.
struct LookupCase {
  const char* name;
  int type, position, status;
};

TEST(UnitLookup, NamesMatchWholeAndWithoutRegardToCase) {
  const LookupCase cases[] = {
      {"m", kUnitLength, 4, 0},
      {"M", kUnitLength, 4, 0},
      {"Meters", kUnitLength, 4, 0},
      {"METERS  ", kUnitLength, 4, 0},
      {"DEG", kUnitAngle, 2, 0},
      {"Knots", kUnitVelocity, 6, 0},
      {"KG/M^3", kUnitDensity, 3, 0},
      {"mmHg", kUnitPressure, 8, 0},
      {"INHG", kUnitPressure, 9, 0},
      {"psi", kUnitPressure, 11, 0},
      {"celcius", kUnitTemperature, 1, 0},
      {"milibar", kUnitPressure, 6, 0},
      {"Heptopascals", kUnitPressure, 2, 0},
      {"celsius", kUnitTemperature, 1, 0},
      {"Millibar", kUnitPressure, 6, 0},
      {"millibars", kUnitPressure, 6, 0},
      {"mbar", kUnitPressure, 6, 0},
      {"hectopascal", kUnitPressure, 2, 0},
      {"Hectopascals", kUnitPressure, 2, 0},
      {"celsus", 0, 0, -1},
      {"milibars", 0, 0, -1},
      {"%", kUnitConcentration, 4, 0},
      {"", 0, 0, 0},
      {"   ", 0, 0, 0},
      {"!", 0, 0, 0},
      {"#", 0, 0, 0},
      {"#hours", 0, 0, -1},
      {" m", 0, 0, -1},  // leading blank: not found
      {"ounce", 0, 0, -1},
      {"meterss", 0, 0, -1},
      {"furlong", 0, 0, -1},
  };
  for (const auto& c : cases) {
    // 99 is not a result wanted in any row, so an output that the lookup leaves unset shows up as
    // a failure.
    int pos = 99, type = 99, status = 99;
    UNIT_LOOKUP(c.name, pos, type, status);
    EXPECT_EQ(type, c.type) << "'" << c.name << "'";
    EXPECT_EQ(pos, c.position) << "'" << c.name << "'";
    EXPECT_EQ(status, c.status) << "'" << c.name << "'";
    // A word names a unit when it has a kind: a "no units" word and an unknown one do not.
    EXPECT_EQ(names_unit(c.name), c.type != 0) << "'" << c.name << "'";
  }
}

// The right spellings of the temperature and pressure words beside the older ones, each
// converting a value worked by hand: 1013.25 mbar = 1013.25 hPa = 101325 Pa = 101.325 kPa;
// 20 C = 20 * 1.8 + 32 = 68 F = 20 + 273.15 = 293.15 K.
TEST(UnitConv, RightAndOlderSpellingsConvertAlike) {
  const struct {
    const char* from;
    double value;
    const char* to;
    double expected;
  } cases[] = {
      {"mbar", 1013.25, "pa", 101325.0},
      {"millibar", 1013.25, "hpa", 1013.25},
      {"millibars", 1013.25, "kpa", 101.325},
      {"milibar", 1013.25, "pa", 101325.0},
      {"hectopascal", 1013.25, "mb", 1013.25},
      {"hectopascals", 1013.25, "pa", 101325.0},
      {"heptopascal", 1013.25, "pa", 101325.0},
      {"pa", 101325.0, "mbar", 1013.25},
      {"celsius", 20.0, "f", 68.0},
      {"celsius", 20.0, "k", 293.15},
      {"celcius", 20.0, "kelvin", 293.15},
      {"f", 68.0, "celsius", 20.0},
      {"k", 293.15, "celsius", 20.0},
      // The common spellings of the times and angles the manual lists.
      {"seconds", 90.0, "min", 1.5},
      {"secs", 90.0, "minutes", 1.5},
      {"second", 3600.0, "hours", 1.0},
      {"mins", 90.0, "s", 5400.0},
      {"hours", 1.5, "mins", 90.0},
      {"degrees", 180.0, "rad", 3.14159265358979324},
      {"degree", 90.0, "radians", 1.57079632679489662},
      {"radian", 1.0, "deg", 57.2957795130823209},
  };
  for (const auto& c : cases) {
    double v = c.value;
    UNITCONV(c.from, c.to, v);
    // The tolerance is relative, 1e-9 of the expected value (about 1e-4 for 101325 Pa), which a
    // factor held in single precision could miss.
    EXPECT_NEAR(v, c.expected, 1e-9 * std::max(1.0, c.expected))
        << c.value << " " << c.from << " in " << c.to;
  }
}

TEST(UnitConv, UnknownOrMismatchedUnitsStopOnTheConsoleOnly) {
  card_file_close();  // no card line to name
  test::TempDir dir;
  // Points the diagnostic file into the empty test directory, so that the check after the loop can
  // tell that no stop wrote to it.
  diag_set_path(dir / "ZOR_DIAG.txt");
  // The lines are compared exactly: a mismatch names the target unit first and its prompt ends
  // without a point, and an unknown word is shown without its trailing blanks. The empty target of
  // the last case is a valid "no units" word, so it counts as a mismatch with ppt, not as unknown.
  struct {
    const char* from;
    const char* to;
    std::vector<std::string> lines;
  } cases[] = {
      {"m",
       "s",
       {"ERROR: To and From Units do not match", " To Units: s", " From Units: m",
        " Press any key to continue"}},
      {"furlong  ",
       "m",
       {"ERROR: Unit Conversion error", " Unknown unit type: furlong",
        " Press any key to continue."}},
      {"m",
       "Fathoms",
       {"ERROR: Unit Conversion error", " Unknown unit type: Fathoms",
        " Press any key to continue."}},
      {"ppt",
       "",
       {"ERROR: To and From Units do not match", " To Units: ", " From Units: ppt",
        " Press any key to continue"}},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the messages of one stop apart from those of the next; the
    // newline is there for the key prompt.
    ConsoleCapture cap("\n");
    float v = 1;
    EXPECT_THROW(UNITCONV(c.from, c.to, v), FatalStop);
    // An unknown word is followed by every unit word the program knows, kind by kind.
    std::vector<std::string> expected = c.lines;
    if (expected[0] == "ERROR: Unit Conversion error") {
      std::vector<std::string> known = {"  The unit words the program knows (in any case):"};
      for (const std::string& l : known_unit_words()) known.push_back(l);
      // The list goes in after the line naming the unknown word and before the key prompt. It
      // comes from known_unit_words(), so a unit added there needs no change here.
      expected.insert(expected.begin() + 2, known.begin(), known.end());
    }
    EXPECT_EQ(cap.lines(), expected);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
  // The path outlives this test, so it is cleared to keep later tests from using the temporary
  // directory.
  diag_set_path({});
}

TEST(UnitConv, VectorConversionSerialAndParallelAgree) {
  // Size 0 checks that an empty vector is accepted. The largest result, 3600 * 96 = 345600, is a
  // whole number that a float holds exactly, so the values can be compared for equality; a nonzero
  // element skipped or converted twice would be off by a factor of 3600.
  for (int n : {0, 1, 5000, 5001, 12000}) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i % 97);
    UNITCONV_VEC("hr", "s", v);
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(v[static_cast<std::size_t>(i)], static_cast<float>(3600 * (i % 97))) << n;
  }
  // Repeats the check with a unit pair that has an offset: (50 - 32) * 5/9 = 10, where scaling
  // alone would give 27.8.
  std::vector<float> t(6000, 50.0f);
  UNITCONV_VEC("f", "c", t);
  for (float x : t) ASSERT_NEAR(x, 10.0f, 1e-4);
}

}  // namespace
}  // namespace zor
