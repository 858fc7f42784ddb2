#include "util/list_read.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zor {
namespace {

TEST(ListRead, CardWordValueAndUnits) {
  struct Case {
    const char* line;
    int status;
    const char* card;
    float value;
    const char* units;
  } cases[] = {
      {"TIME_STEP 5.5 min", 0, "TIME_STEP", 5.5f, "min"},
      {"TIME_STEP 5.5", -1, "TIME_STEP", 5.5f, "old"},  // line ends: units keep contents
      {"TIME_STEP\t5.5\t'm/s'  ! comment", 0, "TIME_STEP", 5.5f, "m/s"},
      {"TIME_STEP , 5.5 , m/s", 0, "TIME_STEP", 5.5f, "m/s"},  // commas with blanks
      {"TIME_STEP,5.5,hr", 0, "TIME_STEP", 5.5f, "hr"},
      // A lone slash or an empty item is no value: the read fails at its item, even after the
      // targets (a slash once ended the list, an empty item kept the target's contents).
      {"TIME_STEP 2 / minutes", 3, "old", -1.0f, "old"},
      {"TIME_STEP 2 hr /", 4, "old", -1.0f, "old"},
      {"TIME_STEP 2 hr,", 4, "old", -1.0f, "old"},                // a comma that ends the line
      {"TIME_STEP 2 hr ! a / b,,c", 0, "TIME_STEP", 2.0f, "hr"},  // inside a comment: let be
      {"TIME_STEP 2/ minutes", 2, "TIME_STEP", -1.0f, "old"},     // "2/" is not a number
      {"TIME_STEP abc hr", 2, "TIME_STEP", -1.0f, "old"},
      {"TIME_STEP ,, hr", 2, "old", -1.0f, "old"},
      {"  TIME_STEP   -1.5E+01   hr extra words", 0, "TIME_STEP", -15.0f, "hr"},
      {"TIME_STEP", -1, "TIME_STEP", -1.0f, "old"},
      {"", -1, "old", -1.0f, "old"},
  };
  for (const auto& c : cases) {
    std::string card = "old", units = "old";
    float v = -1.0f;
    EXPECT_EQ(list_read(c.line, {&card, &v, &units}), c.status) << c.line;
    EXPECT_EQ(card, c.card) << c.line;
    EXPECT_EQ(v, c.value) << c.line;
    EXPECT_EQ(units, c.units) << c.line;
  }
}

TEST(ListRead, TextsWithSlashesQuotesAndBlanks) {
  std::string card, file, path;
  EXPECT_EQ(list_read("BATHYMETRY_DATASET grids/bay.h5 Datasets/Depth", {&card, &file, &path}), 0);
  EXPECT_EQ(file, "grids/bay.h5");
  EXPECT_EQ(path, "Datasets/Depth");

  EXPECT_EQ(list_read("X 'my grids/bay, v2.h5' \"Data sets/Depth\"", {&card, &file, &path}), 0);
  EXPECT_EQ(file, "my grids/bay, v2.h5");
  EXPECT_EQ(path, "Data sets/Depth");

  EXPECT_EQ(list_read("X '/' next", {&card, &file, &path}), 0);  // a quoted slash is text
  EXPECT_EQ(file, "/");
  EXPECT_EQ(path, "next");

  // The splitter shows every item, a lone slash and the items after it too.
  bool slash = false;
  const auto items = list_items("A, ,B 'c d' / e", &slash);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].text, "A");
  EXPECT_TRUE(items[1].null);
  EXPECT_EQ(items[2].text, "B");
  EXPECT_TRUE(items[3].quoted);
  EXPECT_EQ(items[3].text, "c d");
  EXPECT_TRUE(items[4].slash);
  EXPECT_EQ(items[5].text, "e");
  EXPECT_TRUE(slash);
  EXPECT_FALSE(list_items("m/s '/' a/ /b")[1].slash);  // a slash in a word or quotes is text
  list_items("1 2 ! a / b", &slash);
  EXPECT_FALSE(slash);  // a slash in the comment is let be

  const auto trail = list_items("5,");
  ASSERT_EQ(trail.size(), 2u);
  EXPECT_TRUE(trail[1].null);

  const auto lead = list_items(",5");
  ASSERT_EQ(lead.size(), 2u);
  EXPECT_TRUE(lead[0].null);
  EXPECT_EQ(lead[1].text, "5");
}

TEST(ListRead, MixedTargetsAndFailurePosition) {
  std::string card;
  int n = 0;
  double d = 0;
  bool b = false;
  EXPECT_EQ(list_read("CARD 12 3.25D2 .TRUE.", {&card, &n, &d, &b}), 0);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(d, 325.0);
  EXPECT_TRUE(b);
  // The third item fails: it and the ones after it keep their contents.
  EXPECT_EQ(list_read("CARD 7 x F", {&card, &n, &d, &b}), 3);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(d, 325.0);
  EXPECT_TRUE(b);
  // A real is no integer.
  EXPECT_EQ(list_read("CARD 7.0", {&card, &n}), 2);
}

TEST(ListParse, RealNumbers) {
  const std::pair<const char*, double> good[] = {
      {"1", 1.0},          {"-2.", -2.0},     {".5e-3", 5e-4}, {"1D3", 1000.0},
      {"+4.25E+01", 42.5}, {"1.5d-2", 0.015}, {"007", 7.0},    {"-0.125", -0.125},
  };
  for (const auto& [t, v] : good) {
    double x = 0;
    EXPECT_TRUE(list_parse(t, x)) << t;
    EXPECT_DOUBLE_EQ(x, v) << t;
  }
  for (const char* t : {"", ".", "e5", "1.5m", "--1", "1e", "1e+", "nan", "inf", "1e999", "0x10",
                        "1,5", "+", "1.2.3"}) {
    double x = 99;
    EXPECT_FALSE(list_parse(t, x)) << t;
    EXPECT_EQ(x, 99) << t;
  }
  float f = 1;
  EXPECT_FALSE(list_parse("1e39", f));  // beyond single precision
  EXPECT_TRUE(list_parse("3.5", f));
  EXPECT_EQ(f, 3.5f);
}

TEST(ListParse, IntegersAndLogicals) {
  int n = 0;
  EXPECT_TRUE(list_parse("42", n));
  EXPECT_EQ(n, 42);
  EXPECT_TRUE(list_parse("-7", n));
  EXPECT_EQ(n, -7);
  EXPECT_TRUE(list_parse("+3", n));
  EXPECT_EQ(n, 3);
  for (const char* t : {"", "4.0", "1e3", "+-3", "99999999999", "3x", "-"}) {
    int m = 5;
    EXPECT_FALSE(list_parse(t, m)) << t;
    EXPECT_EQ(m, 5) << t;
  }
  bool b = false;
  for (const char* t : {"T", ".true.", "True", "t"}) {
    b = false;
    EXPECT_TRUE(list_parse(t, b)) << t;
    EXPECT_TRUE(b) << t;
  }
  EXPECT_TRUE(list_parse(".F.", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(list_parse("yes", b));
  EXPECT_FALSE(list_parse(".", b));
}

// The one reader takes a number whole or not at all. Each word is read as the value of a card
// line "CARD <word> m" (the last number the reader takes from the line) and as a list item by
// itself. A decimal comma ("0,025", "1,5") would be read by the list as 0 and 25: as the last
// number of its line it is refused. D exponents are read; repeat counts ("3*1.5") are not.
TEST(ListRead, NumbersAreReadWhole) {
  const struct {
    const char* word;
    bool read;     // read as the card's value
    double value;  // the value read
  } cases[] = {
      {"0,025", false, 0.0},  {"1,5", false, 0.0},  {"1.5x", false, 0.0},   {"1e3", true, 1000.0},
      {"-2", true, -2.0},     {"1.5d0", true, 1.5}, {"2.5D-1", true, 0.25}, {"3*1.5", false, 0.0},
      {"0.025", true, 0.025}, {"7.", true, 7.0},    {"1,5e2", false, 0.0},  {"-0,5", false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::string card;
    double v = -7.0;
    const std::string line = std::string("CARD ") + c.word + " m";
    EXPECT_EQ(list_read(line, {&card, &v}), c.read ? 0 : 2);
    EXPECT_EQ(v, c.read ? c.value : -7.0);  // a refused number leaves the target
    const auto items = list_items(line);
    EXPECT_EQ(number_goes_on(items, 1), std::string(c.word).find(',') != std::string::npos);
    EXPECT_EQ(item_word(items, 1), c.word);
  }
}

// Commas still separate values: every value of a list the reader takes may be joined to the
// next by a comma, with or without blanks; a comma followed by a word (a unit) or by a blank
// ends the number. Only the last number a reader takes must end its word.
TEST(ListRead, CommasBetweenValuesAreKept) {
  std::string card, units;
  double a = 0, b = 0, c = 0;
  EXPECT_EQ(list_read("HYDRO_STATISTICS 12,36,0.1 hrs", {&card, &a, &b, &c, &units}), 0);
  EXPECT_EQ(a, 12.0);
  EXPECT_EQ(b, 36.0);
  EXPECT_EQ(c, 0.1);
  EXPECT_EQ(units, "hrs");
  // Three values taken of "12,36,0,1": the third goes on with a 1, a decimal comma.
  c = -1;
  EXPECT_EQ(list_read("HYDRO_STATISTICS 12,36,0,1", {&card, &a, &b, &c}), 4);
  EXPECT_EQ(c, -1.0);
  // A unit joined by a comma, a comma with a blank after it, and a quoted number after it.
  EXPECT_EQ(list_read("TIME_STEP 5.5,hr", {&card, &a, &units}), 0);
  EXPECT_EQ(a, 5.5);
  EXPECT_EQ(units, "hr");
  EXPECT_EQ(list_read("TIME_STEP 0, 025", {&card, &a}), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(list_read("TIME_STEP 0,'025'", {&card, &a}), 0);
  // The word of a number and what follows it.
  std::size_t next = 0;
  const auto items = list_items("X 0,025,m 3");
  EXPECT_EQ(item_word(items, 1, &next), "0,025");
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(items[3].text, "m");
  EXPECT_TRUE(items[2].joined);
  EXPECT_FALSE(items[4].joined);
}

}  // namespace
}  // namespace zor
