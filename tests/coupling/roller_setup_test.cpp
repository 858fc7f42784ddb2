// The surface roller's cards, its block of the run summary and its storage on the wave grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"

namespace zor {
namespace {

class RollerSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ROLLER_DEFAULTS();
    steer_def = SteerDef{};
    diag_set_path(dir_ / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    card_file_close();
    roller_def = RollerDef{};
    steer_def = SteerDef{};
  }

  // Offers the lines of a card file to the roller reader; the console output, whether the run
  // stopped, and the cards the reader left.
  struct Read {
    std::string out;
    bool stopped = false;
    std::vector<std::string> unclaimed;
  };
  Read read(const std::string& text) {
    Read r;
    ConsoleCapture con;
    try {
      r.unclaimed = test::offer_cards(ROLLER_CARDS, dir_ / "beach.zrcards", text);
    } catch (const FatalStop&) {
      r.stopped = true;
    }
    r.out = con.output();
    return r;
  }

  // The wave grid's cell centres and widths along both axes, as the steering start has them.
  static void wave_grid(const std::vector<float>& x, const std::vector<float>& dx,
                        const std::vector<float>& y, const std::vector<float>& dy) {
    auto& s = steer_def;
    s.wni = static_cast<int>(x.size());
    s.wnj = static_cast<int>(y.size());
    s.wnij = s.wni * s.wnj;
    s.xwave.resize(s.wni);
    s.dxwave.resize(s.wni);
    s.ywave.resize(s.wnj);
    s.dywave.resize(s.wnj);
    for (int i = 1; i <= s.wni; ++i) {
      s.xwave(i) = x[i - 1];
      s.dxwave(i) = dx[i - 1];
    }
    for (int j = 1; j <= s.wnj; ++j) {
      s.ywave(j) = y[j - 1];
      s.dywave(j) = dy[j - 1];
    }
  }

  test::TempDir dir_;
};

// The summary with the roller on lists its mass flux, coefficients and scheme; with it off only
// the one line. The block goes to the console after an empty line and then, after an empty
// line, to the diagnostic file.
TEST_F(RollerSetup, SummaryLines) {
  struct Case {
    const char* cards;
    bool massflux;
    std::vector<std::string> lines;
  } cases[] = {
      {"ROLLER ON\n",
       false,
       {"Roller Model:                   ON", "  Mass Flux:                    OFF",
        "  Dissipation Coefficient:       0.10", "  Wave Breaking Efficiency:      1.00",
        "  Transport Scheme:             UPWIND1"}},
      {"SURFACE_ROLLER ON\nROLLER_DISSIPATION_COEF 0.25\nROLLER_EFFICIENCY_COEFFICIENT 0.5\n"
       "ROLLER_SCHEME LAX\n",
       true,
       {"Roller Model:                   ON", "  Mass Flux:                    ON",
        "  Dissipation Coefficient:       0.25", "  Wave Breaking Efficiency:      0.50",
        "  Transport Scheme:             LAX"}},
      {"CALC_ROLLER ON\nROLLER_DISSIPATION_COEFFICIENT 12.345\nROLLER_ADVECTION_SCHEME SOU\n",
       false,
       {"Roller Model:                   ON", "  Mass Flux:                    OFF",
        "  Dissipation Coefficient:      12.35", "  Wave Breaking Efficiency:      1.00",
        "  Transport Scheme:             UPWIND2"}},
      {"ROLLER OFF\nROLLER_SCHEME LAX\nROLLER_DISSIPATION_COEF 0.25\n",
       true,
       {"Roller Model:                   OFF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    ROLLER_DEFAULTS();
    std::filesystem::remove(dir_ / "ZOR_DIAG.txt");
    const Read r = read(c.cards);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_TRUE(r.unclaimed.empty());
    roller_def.rollermassflux = c.massflux;
    ConsoleCapture con;
    ROLLER_PRINT();
    std::vector<std::string> want = {""};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(test::lines_of(con.output()), want);
    EXPECT_EQ(test::lines_of(test::read_file(dir_ / "ZOR_DIAG.txt")), want);
  }
}

// Scheme words by their leading characters, case-sensitively, under each of the three cards.
TEST_F(RollerSetup, SchemeWords) {
  const struct {
    const char* word;
    int scheme;
  } cases[] = {{"LAX", 2},       {"LAX-FRIEDRICHS", 2}, {"SOU", 3}, {"UPWIND2", 3},
               {"UPWIND2ND", 3}, {"UPWIND1", 1},        {"FOU", 1}, {"lax", 1},
               {"upwind2", 1},   {"UPWIND", 1},         {"LA", 1},  {"CENTRAL", 1}};
  for (const char* card : {"ROLLER_SCHEME", "ROLLER_TRANSPORT_SCHEME", "ROLLER_ADVECTION_SCHEME"})
    for (const auto& c : cases) {
      roller_def.rollscheme = 2;
      const Read r = read(std::string(card) + " " + c.word + "\n");
      ASSERT_FALSE(r.stopped) << r.out;
      EXPECT_TRUE(r.unclaimed.empty()) << card;
      EXPECT_EQ(roller_def.rollscheme, c.scheme) << card << " " << c.word;
    }
}

// The reals land in their settings; a value that is not a number, or none, stops the run with
// an error naming the card file, the line and the value, and leaves the setting.
TEST_F(RollerSetup, RealCards) {
  const Read ok = read(
      "ROLLER_DISSIPATION_COEFFICIENT 0.2 ! beta\n"
      "ROLLER_EFFICIENCY_COEF 0.75\n"
      "ROLLER_NORM_TOLERANCE 1e-7\n"
      "ROLLER_MASS_FLUX ON\n");
  ASSERT_FALSE(ok.stopped) << ok.out;
  EXPECT_EQ(roller_def.rolldisscoef, 0.2f);
  EXPECT_EQ(roller_def.rolleffcoef, 0.75f);
  EXPECT_EQ(roller_def.rolltol, 1e-7f);
  // The mass-flux card is a hydrodynamic card.
  EXPECT_EQ(ok.unclaimed, std::vector<std::string>{"ROLLER_MASS_FLUX"});

  const struct {
    const char* text;
    const char* first;  // first line of the message
    const char* place;  // the line of the card file it names
  } bad[] = {
      {"ROLLER ON\nROLLER_DISSIPATION_COEFFICIENT x\n",
       "ERROR: Invalid value x for card ROLLER_DISSIPATION_COEFFICIENT", "  Line 2 of "},
      {"ROLLER_NORM_TOLERANCE 1e-3x\n", "ERROR: Invalid value 1e-3x for card ROLLER_NORM_TOLERANCE",
       "  Line 1 of "},
      {"ROLLER_EFFICIENCY_COEF nan\n", "ERROR: Invalid value nan for card ROLLER_EFFICIENCY_COEF",
       "  Line 1 of "},
      {"\nROLLER_EFFICIENCY_COEF\n", "ERROR: Missing value for card ROLLER_EFFICIENCY_COEF",
       "  Line 2 of "},
      {"ROLLER_DISSIPATION_COEF ! none\n", "ERROR: Missing value for card ROLLER_DISSIPATION_COEF",
       "  Line 1 of "},
      // Values no roller can have: a negative dissipation or efficiency, a tolerance that no
      // iteration reaches (0) or that every one does (below 0).
      {"ROLLER_DISSIPATION_COEFFICIENT -0.1\n",
       "ERROR: Invalid value -0.1 for card ROLLER_DISSIPATION_COEFFICIENT", "  Line 1 of "},
      {"ROLLER_EFFICIENCY_COEF -1\n", "ERROR: Invalid value -1 for card ROLLER_EFFICIENCY_COEF",
       "  Line 1 of "},
      {"ROLLER_NORM_TOLERANCE 0\n", "ERROR: Invalid value 0 for card ROLLER_NORM_TOLERANCE",
       "  Line 1 of "},
      {"\nROLLER_NORM_TOLERANCE -1e-3\n",
       "ERROR: Invalid value -1e-3 for card ROLLER_NORM_TOLERANCE", "  Line 2 of "},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    ROLLER_DEFAULTS();
    const Read r = read(c.text);
    EXPECT_TRUE(r.stopped);
    const std::vector<std::string> lines = test::lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(test::count_lines_with(lines, c.first), 1) << r.out;
    EXPECT_EQ(
        test::count_lines_with(lines, std::string(c.place) + (dir_ / "beach.zrcards").string()), 1)
        << r.out;
    EXPECT_EQ(roller_def.rolldisscoef, 0.1f);
    EXPECT_EQ(roller_def.rolleffcoef, 1.0f);
    EXPECT_EQ(roller_def.rolltol, 0.001f);
  }
}

// A switch card with a word other than ON or OFF warns and keeps the switch as it was.
TEST_F(RollerSetup, SwitchWithAnotherWordKeepsIt) {
  for (bool before : {false, true}) {
    roller_def.iroller = before;
    const Read r = read("ROLLER MAYBE\n");
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(test::count_lines_with(r.out, "WARNING: Invalid value for card"), 1) << r.out;
    EXPECT_EQ(roller_def.iroller, before);
  }
  const Read on = read("ROLLER ON\n");
  EXPECT_TRUE(roller_def.iroller);
  const Read off = read("CALC_ROLLER OFF\n");
  EXPECT_FALSE(roller_def.iroller);
}

// Spans of the wave grid: central spans one-sided at the ends, forward spacings with the last
// repeated; a single column or row takes its cell's width.
TEST_F(RollerSetup, SpansOfTheWaveGrid) {
  // Centres 0.5, 2, 4.5 (widths 1, 2, 3): central 2 - 0.5, 4.5 - 0.5, 4.5 - 2; forward
  // 2 - 0.5, 4.5 - 2, and the last repeated. One row of width 7.
  wave_grid({0.5f, 2.0f, 4.5f}, {1.0f, 2.0f, 3.0f}, {3.5f}, {7.0f});
  ROLLER_ALLOC();
  const auto& r = roller_def;
  ASSERT_EQ(r.rolldxc.size(), 3);
  const float dxc[] = {1.5f, 4.0f, 2.5f}, dxf[] = {1.5f, 2.5f, 2.5f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(r.rolldxc(i), dxc[i - 1]) << i;
    EXPECT_EQ(r.rolldxf(i), dxf[i - 1]) << i;
  }
  ASSERT_EQ(r.rolldyc.size(), 1);
  EXPECT_EQ(r.rolldyc(1), 7.0f);
  EXPECT_EQ(r.rolldyf(1), 7.0f);

  // Two rows 10 m apart: both spans 10 at both rows; one column of width 2.
  wave_grid({1.0f}, {2.0f}, {5.0f, 15.0f}, {10.0f, 10.0f});
  ROLLER_ALLOC();
  EXPECT_EQ(r.rolldxc(1), 2.0f);
  EXPECT_EQ(r.rolldxf(1), 2.0f);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(r.rolldyc(j), 10.0f);
    EXPECT_EQ(r.rolldyf(j), 10.0f);
  }
}

// A span that is not positive stops the run naming the wave column or row.
TEST_F(RollerSetup, SpanNotPositiveStops) {
  const struct {
    std::vector<float> x, dx, y, dy;
    const char* names;
  } cases[] = {
      // Columns 2 and 3 at the same centre: the forward spacing of column 2 is 0.
      {{0.5f, 1.5f, 1.5f, 2.5f}, {1, 1, 1, 1}, {0.5f, 1.5f}, {1, 1}, "column 2 "},
      // Rows out of order: row 1's spans are negative.
      {{0.5f, 1.5f}, {1, 1}, {2.5f, 1.5f, 0.5f}, {1, 1, 1}, "row 1 "},
      // A single column of no width.
      {{0.5f}, {0.0f}, {0.5f, 1.5f}, {1, 1}, "column 1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    wave_grid(c.x, c.dx, c.y, c.dy);
    ConsoleCapture con;
    EXPECT_THROW(ROLLER_ALLOC(), FatalStop);
    EXPECT_EQ(
        test::count_lines_with(con.output(), std::string("ERROR: The wave grid's ") + c.names), 1)
        << con.output();
  }
}

// With the roller off the spans and the mass-flux scratch are made, the roller's mass flux is
// switched off and no roller field exists; with it on the four fields start at zero.
TEST_F(RollerSetup, FieldsOnlyWithTheRoller) {
  wave_grid({0.5f, 1.5f, 2.5f}, {1, 1, 1}, {0.5f, 1.5f}, {1, 1});
  auto& r = roller_def;
  r.rollermassflux = true;
  ROLLER_ALLOC();
  EXPECT_FALSE(r.rollermassflux);
  EXPECT_EQ(r.rolldxc.size(), 3);
  EXPECT_EQ(r.rolldyc.size(), 2);
  for (const auto* a : {&r.rollmxx, &r.rollmyy, &r.rollmxy}) {
    EXPECT_EQ(a->size(1), 3);
    EXPECT_EQ(a->size(2), 2);
  }
  for (const auto* a : {&r.rollenergy, &r.rolldiss, &r.rollstrx, &r.rollstry})
    EXPECT_EQ(a->size(), 0u);

  ROLLER_DEFAULTS();
  r.iroller = true;
  r.rollermassflux = true;
  ROLLER_ALLOC();
  EXPECT_TRUE(r.rollermassflux);
  for (const auto* a : {&r.rollenergy, &r.rolldiss, &r.rollstrx, &r.rollstry}) {
    ASSERT_EQ(a->size(1), 3);
    ASSERT_EQ(a->size(2), 2);
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 3; ++i) EXPECT_EQ((*a)(i, j), 0.0f);
  }
}

}  // namespace
}  // namespace zor
