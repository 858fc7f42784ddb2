// Structure cards and the culvert block, the checks made while they are read, the bed fitted
// to the structures and the structures summary.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "structures/feature.h"
#include "support/card_offer.h"

namespace zor {
namespace {

class StructCards : public ::testing::Test {
 protected:
  void SetUp() override {
    STRUCT_DEFAULTS();
    hydro_def = HydroDef{};
    diag_set_path({});
  }
  std::vector<std::string> offer(const std::string& text) {
    ConsoleCapture con;
    auto unclaimed = test::offer_cards(STRUCT_CARDS, "levee.zrcards", text);
    console = con.lines();
    return unclaimed;
  }
  // The message of the stop the text causes ("" when it does not stop).
  std::string stop_message(const std::string& text, bool check = false) {
    ConsoleCapture con;
    try {
      test::offer_cards(STRUCT_CARDS, "levee.zrcards", text);
      if (check) STRUCT_CHECK();
    } catch (const FatalStop&) {
      return con.output();
    }
    return "";
  }
  std::vector<std::string> console;
};

// The cards a culvert block needs, for n culverts of 1 m by 1 m and 10 m long between cells 1
// and 2, inverts at -1 m, flowing out east at end 1 and west at end 2 (the manual gives none of
// them a default).
std::string culvert_cards(int n) {
  std::string cells, ones, lengths, inverts, angles;
  for (int k = 0; k < n; ++k) {
    cells += " 1 2";
    ones += " 1";
    lengths += " 10";
    inverts += " -1 -1";
    angles += " 0 180";
  }
  return "  CELLS" + cells + "\n  WIDTH" + ones + "\n  HEIGHT" + ones + "\n  LENGTH" + lengths +
         "\n  INVERT_ELEVATIONS" + inverts + "\n  OUTFLOW_ANGLES" + angles + "\n";
}
std::string culvert_block(int n) {
  return "CULVERT_BEGIN\n  NUMBER_CULVERTS " + std::to_string(n) + "\n" + culvert_cards(n) +
         "CULVERT_END\n";
}

// Four culverts of width 2 m (radius 1 m) with every card the block needs.
const std::string kBlockHead =
    "CULVERT_BEGIN\n  NUMBER_CULVERTS 4\n" + culvert_cards(4) + "  WIDTH 2 2 2 2\n";

TEST_F(StructCards, BlockWordsGiveBarrelTypesAndFlapGates) {
  offer(std::string(kBlockHead) +
        "  TYPE CIRCULAR CIR circular BOX\n"
        "  FLAP_GATE ON ONE on OFF\n"
        "CULVERT_END\n");
  const auto& s = struct_def;
  ASSERT_EQ(s.nculvert, 4);
  const int types[] = {1, 1, 2, 2};
  const int flaps[] = {1, 1, 0, 0};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(s.cvtype(k), types[k - 1]) << k;
    EXPECT_EQ(s.cvflap(k), flaps[k - 1]) << k;
  }
}

TEST_F(StructCards, BlockValuesWithDefaultsAndLowerLimits) {
  struct Case {
    const char* lines;
    float radius, width, darcy, manning, entry1, exit2;
  };
  const Case cases[] = {
      // only the cards without defaults: the block defaults
      {"", 1.0f, 2.0f, 0.04f, 0.02f, 0.5f, 0.5f},
      // the later of RADIUS and WIDTH decides both
      {"  RADIUS 0.5 0.5 0.5 0.5\n", 0.5f, 1.0f, 0.04f, 0.02f, 0.5f, 0.5f},
      {"  RADIUS 0.5 0.5 0.5 0.5\n  WIDTH 3.0 3.0 3.0 3.0\n", 1.5f, 3.0f, 0.04f, 0.02f, 0.5f, 0.5f},
      {"  DARCY_FRICTION_FACTOR 0 0 0 0\n  MANNINGS_COEFFICIENT 0 0 0 0\n", 1.0f, 2.0f, 0.001f,
       0.001f, 0.5f, 0.5f},
      // the upper edges of the friction ranges are taken
      {"  DARCY_FRICTION_FACTOR 1 1 1 1\n  MANNINGS_COEFFICIENT 0.2 0.2 0.2 0.2\n", 1.0f, 2.0f,
       1.0f, 0.2f, 0.5f, 0.5f},
      // losses at the edges of their range (0 to 100) are taken; below 0 they stop the run
      {"  ENTRY_HEAD_LOSSES 0 0.3 0 0.3 0 0.3 0 0.3\n"
       "  EXIT_HEAD_LOSSES 0.7 100 0.7 100 0.7 100 0.7 100\n",
       1.0f, 2.0f, 0.04f, 0.02f, 0.0f, 100.0f},
  };
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    offer(std::string(kBlockHead) + c.lines + "CULVERT_END\n");
    const auto& s = struct_def;
    ASSERT_EQ(s.nculvert, 4) << c.lines;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_FLOAT_EQ(s.cvradius(k), c.radius) << c.lines;
      EXPECT_FLOAT_EQ(s.cvwidth(k), c.width) << c.lines;
      EXPECT_FLOAT_EQ(s.cvdarcy(k), c.darcy) << c.lines;
      EXPECT_FLOAT_EQ(s.cvmanning(k), c.manning) << c.lines;
      EXPECT_FLOAT_EQ(s.cventry(k, 1), c.entry1) << c.lines;
      EXPECT_FLOAT_EQ(s.cvexit(k, 2), c.exit2) << c.lines;
      EXPECT_EQ(s.cvtype(k), 2);
      EXPECT_EQ(s.cvflap(k), 0);
    }
  }
}

TEST_F(StructCards, BlockCellsInvertsAndAnglesInRadians) {
  offer(
      "CULVERT_BEGIN\n"
      "  NUMBER_CULVERTS 2\n"
      "  CELLS 12 57, 3 4\n"
      "  INVERT_ELEVATIONS -1.5 -1.6 -2 -2.5\n"
      "  OUTFLOW_ANGLES 90 270 0 180\n"
      "  HEIGHT 1 2\n"
      "  LENGTH 20 30\n"
      "  WIDTH 1 1\n"
      "CULVERT_END\n");
  const auto& s = struct_def;
  EXPECT_EQ(s.cvcell(1, 1), 12);
  EXPECT_EQ(s.cvcell(1, 2), 57);
  EXPECT_EQ(s.cvcell(2, 1), 3);
  EXPECT_EQ(s.cvcell(2, 2), 4);
  EXPECT_FLOAT_EQ(s.cvinvert(2, 2), -2.5f);
  EXPECT_NEAR(s.cvangle(1, 1), std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(s.cvangle(1, 2), 3 * std::numbers::pi / 2, 1e-6);
  EXPECT_NEAR(s.cvangle(2, 2), std::numbers::pi, 1e-6);
  EXPECT_FLOAT_EQ(s.cvheight(2), 2.0f);
  EXPECT_FLOAT_EQ(s.cvlength(1), 20.0f);
}

TEST_F(StructCards, LongBlockIsReadToItsEndAndUnknownWordsOnlyWarn) {
  std::string text = "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n";
  for (int i = 0; i < 20; ++i) text += "! padding comment\n";
  text +=
      "  BARREL_SHAPE ROUND\n" + culvert_cards(1) + "  HEIGHT 0.8\nCULVERT_END\nMANNING_N 0.02\n";
  // 31 lines from CULVERT_BEGIN to CULVERT_END, all read; the card after the block is the loop's
  const auto unclaimed = offer(text);
  EXPECT_EQ(unclaimed, std::vector<std::string>{"MANNING_N"});
  EXPECT_FLOAT_EQ(struct_def.cvheight(1), 0.8f);
  ASSERT_EQ(console.size(), 3u);
  EXPECT_EQ(console[0], "WARNING: Card BARREL_SHAPE not found");
  EXPECT_EQ(console[1], "  Line 23 of levee.zrcards:   BARREL_SHAPE ROUND");
  EXPECT_EQ(console[2], "  The line is passed over");
}

// A culvert block that leaves out a card the manual gives no default for stops the run naming
// the block, its line and the card; WIDTH and RADIUS each give the culverts' size.
TEST_F(StructCards, BlockWithoutACardItNeedsStopsNamingBlockLineAndCard) {
  const std::string cards = culvert_cards(2);
  const char* const needed[] = {"CELLS",         "WIDTH", "HEIGHT", "LENGTH", "INVERT_ELEVATIONS",
                                "OUTFLOW_ANGLES"};
  for (const char* card : needed) {
    SCOPED_TRACE(card);
    // The block's cards without the line of `card`.
    std::string without;
    std::size_t at = 0;
    while (at < cards.size()) {
      const std::size_t end = cards.find('\n', at) + 1;
      const std::string line = cards.substr(at, end - at);
      if (line.rfind("  " + std::string(card) + " ", 0) != 0) without += line;
      at = end;
    }
    STRUCT_DEFAULTS();
    const std::string msg = stop_message("ZOR_VERSION 4\nCULVERT_BEGIN\n  NUMBER_CULVERTS 2\n" +
                                         without + "CULVERT_END\n");
    EXPECT_NE(msg.find(std::string("ERROR: The culvert block has no ") + card + " card"),
              std::string::npos)
        << msg;
    EXPECT_NE(msg.find("Block of line 2 of levee.zrcards: CULVERT_BEGIN"), std::string::npos)
        << msg;
    if (std::string(card) == "WIDTH") {
      // The radius gives the size as well.
      STRUCT_DEFAULTS();
      EXPECT_EQ(stop_message("CULVERT_BEGIN\n  NUMBER_CULVERTS 2\n" + without +
                             "  RADIUS 0.5 0.5\nCULVERT_END\n"),
                "");
    }
  }
  // A block without its count defines no culvert: it names the count.
  STRUCT_DEFAULTS();
  const std::string msg = stop_message("CULVERT_BEGIN\nCULVERT_END\n");
  EXPECT_NE(msg.find("ERROR: The culvert block has no NUMBER_CULVERTS card"), std::string::npos)
      << msg;
  // The whole block is taken.
  STRUCT_DEFAULTS();
  EXPECT_EQ(stop_message(culvert_block(2)), "");
  EXPECT_EQ(struct_def.nculvert, 2);
}

TEST_F(StructCards, BlockWithoutEndStopsNamingFileAndFirstLine) {
  const std::string msg = stop_message("ZOR_VERSION 4\nCULVERT_BEGIN\n  NUMBER_CULVERTS 1\n");
  EXPECT_NE(msg.find("ERROR: "), std::string::npos) << msg;
  EXPECT_NE(msg.find("line 2 of levee.zrcards"), std::string::npos) << msg;
}

TEST_F(StructCards, GatesWeirsAndCulvertLineIntoTheirRecords) {
  offer(
      "TIDE_GATE 2  1 3  101 102 205  1.0 0.5 0.5  1 0.6 0.5 1.0 -1.0 1  4 0.7 0.4 2.0 -2.0 2\n"
      "TIDE_GATE_OPERATION_SCHEDULE 1 3  3 3  2.0 12.0 3.0\n"
      "WEIR 1  2  40 41  1.0 0.8  2 7 1.1 0.9 0.5 1\n"
      "CULVERT 1  12 57 1 1  1.0 0.8 -1.5 -1.6 20 0.5 0.6 0.7 0.8 0.03 0.025 90 180\n");
  const auto& s = struct_def;
  ASSERT_EQ(s.ntidegate, 2);
  EXPECT_EQ(s.tgcellcum(0), 0);
  EXPECT_EQ(s.tgcellcum(2), 3);
  EXPECT_EQ(s.tgcell(3), 205);
  EXPECT_FLOAT_EQ(s.tgcellfac(2), 0.5f);
  EXPECT_EQ(s.tgdir(2), 4);
  EXPECT_EQ(s.tgdiropp(1), 3);
  EXPECT_EQ(s.tgdiropp(2), 2);
  EXPECT_FLOAT_EQ(s.tgcoef(2, 1), 0.7f);
  EXPECT_FLOAT_EQ(s.tgcoef(2, 2), 0.4f);
  EXPECT_FLOAT_EQ(s.tgheight(2), 2.0f);
  EXPECT_FLOAT_EQ(s.tgsill(2), -2.0f);
  EXPECT_EQ(s.tgkind(2), 2);
  EXPECT_EQ(s.tgschmode(1), 1);
  EXPECT_EQ(s.tgschmode(2), 3);
  EXPECT_EQ(s.tgschcum(2), 3);
  EXPECT_FLOAT_EQ(s.tgschval(2), 12.0f);
  ASSERT_EQ(s.nweir, 1);
  EXPECT_EQ(s.wrcell(2), 41);
  EXPECT_EQ(s.wrdir(1), 2);
  EXPECT_EQ(s.wrdiropp(1), 4);
  EXPECT_EQ(s.wrcode(1), 7);
  EXPECT_FLOAT_EQ(s.wrcoef(1, 2), 0.9f);
  EXPECT_FLOAT_EQ(s.wrcrest(1), 0.5f);
  ASSERT_EQ(s.nculvert, 1);
  EXPECT_EQ(s.cvcell(1, 2), 57);
  EXPECT_EQ(s.cvtype(1), 1);
  EXPECT_FLOAT_EQ(s.cvradius(1), 0.5f);
  EXPECT_FLOAT_EQ(s.cventry(1, 2), 0.7f);
  EXPECT_FLOAT_EQ(s.cvexit(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(s.cvexit(1, 2), 0.8f);
  EXPECT_FLOAT_EQ(s.cvmanning(1), 0.025f);
  EXPECT_NEAR(s.cvangle(1, 2), std::numbers::pi, 1e-6);
}

TEST_F(StructCards, RubbleMoundCoefficientsByMethod) {
  // D 0.5 m, porosity 0.4; nu the default kinematic viscosity of the model
  const double nu = HydroDef{}.viscos;
  struct Case {
    int method;
    double a, b;
  };
  const Case cases[] = {
      {1, 8.915e-3, 1.3251},
      {2, 255 * nu * 0.6 / (9.81 * std::pow(0.4, 3.7) * 0.25), 3.8226},
      {3, 1.734e-4, 2.1284},
      {4, nu * 0.4 / 0.5, 0.16 / std::sqrt(0.5)},
  };
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    offer("RUBBLE_MOUND 1  2  60 61  0.5 0.4 " + std::to_string(c.method) + "\n");
    const auto& s = struct_def;
    ASSERT_EQ(s.nrubmound, 1);
    EXPECT_EQ(s.rmcell(2), 61);
    EXPECT_NEAR(s.rma(1), c.a, 1e-3 * c.a) << c.method;
    EXPECT_NEAR(s.rmb(1), c.b, 1e-3 * c.b) << c.method;
  }
  // method 2 checked against the hand figure as well
  STRUCT_DEFAULTS();
  offer("RUBBLE_MOUND 1  1  60  0.5 0.4 2\n");
  EXPECT_NEAR(struct_def.rma(1), 2.187e-3, 2e-6);
}

TEST_F(StructCards, RecordedCardsWarnOnce) {
  struct Case {
    const char* word;
    int code;
  };
  const Case cases[] = {{"WARD_1964", 3}, {"KADLEC", 2}, {"KADLE", 1}, {"ERGUN", 1}};
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    offer(std::string("FORCHEIMER_COEFF_METHOD ") + c.word + "\n");
    EXPECT_EQ(struct_def.iforchheimer, c.code) << c.word;
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].rfind("WARNING: Card FORCHEIMER_COEFF_METHOD", 0), 0u);
  }
  offer("RUBBLE_MOUND_DATASET mound.h5 Datasets/Mound\n");
  EXPECT_EQ(struct_def.rmdatafile, "mound.h5");
  EXPECT_EQ(struct_def.rmdatapath, "Datasets/Mound");
  ASSERT_EQ(console.size(), 1u);
  EXPECT_NE(console[0].find("WARNING: "), std::string::npos);
  EXPECT_TRUE(offer("ROCK_DIAMETER_DATASET a.h5 b\nSTRUCTURE_POROSITY_DATASET c.h5 d\n").empty());
  EXPECT_EQ(console.size(), 2u);
}

TEST_F(StructCards, FaultyCardsStopNamingCardLineAndValue) {
  const std::string gate1 = "TIDE_GATE 1  1  5  1.0  1 0.6 0.6 1.0 0.0 1\n";
  struct Case {
    const char* name;
    std::string text;
    const char* expect;  // text the message must hold besides "ERROR: "
  };
  const std::vector<Case> cases = {
      {"negative count", "TIDE_GATE -1\n", "-1"},
      {"negative cumulative", "WEIR 1  -2\n", "-2"},
      {"decreasing cumulative", "RUBBLE_MOUND 2  2 1  5 6  0.5 0.4 1 0.5 0.4 1\n", "1 after 2"},
      {"too few values", "TIDE_GATE 1  2  5 6  1.0 1.0  1 0.6 0.6 1.0\n", "TIDE_GATE"},
      {"values on the next line", "CULVERT 1\n12 57 1 1 1 1 0 0 20 .5 .5 .5 .5 .04 .02 0 0\n",
       "CULVERT"},
      {"direction", "TIDE_GATE 1  1  5  1.0  5 0.6 0.6 1.0 0.0 1\n", ": 5"},
      {"weir kind", "WEIR 1  1  5  1.0  2 0 1 1 0.5 3\n", ": 3"},
      {"gate kind", "TIDE_GATE 1  1  5  1.0  1 0.6 0.6 1.0 0.0 0\n", ": 0"},
      {"culvert type", "CULVERT 1 12 57 3 0 1 1 0 0 20 .5 .5 .5 .5 .04 .02 0 0\n", ": 3"},
      {"circular too high", "CULVERT 1 12 57 1 0 1 1.2 0 0 20 .5 .5 .5 .5 .04 .02 0 0\n",
       "Circular culvert 1"},
      {"circular too high in block",
       "CULVERT_BEGIN\nNUMBER_CULVERTS 1\n" + culvert_cards(1) +
           "TYPE CIRCULAR\nRADIUS 0.5\nHEIGHT 1.5\nCULVERT_END\n",
       "Circular culvert 1"},
      {"porosity zero", "RUBBLE_MOUND 1  1  5  0.5 0.0 1\n", "porosity"},
      {"porosity above one", "RUBBLE_MOUND 1  1  5  0.5 1.5 1\n", "porosity"},
      {"mound method", "RUBBLE_MOUND 1  1  5  0.5 0.4 5\n", ": 5"},
      {"rock diameter zero", "RUBBLE_MOUND 1  1  5  0.0 0.4 1\n",
       "rock diameter of rubble mound 1 on card RUBBLE_MOUND"},
      {"rock diameter beyond 100 m", "RUBBLE_MOUND 1  1  5  1e20 0.4 1\n",
       "0.10000E+21 m (must be above 0 and at most 100 m)"},
      {"unreadable value", "RUBBLE_MOUND 1  1  5  0.5 abc 1\n", "abc"},
      {"period zero", gate1 + "TIDE_GATE_OPERATION_SCHEDULE 1 3 2 0 3\n", "period"},
      {"negative duration", gate1 + "TIDE_GATE_OPERATION_SCHEDULE 1 3 2 12 -1\n", "duration"},
      {"second gate card", gate1 + gate1, "second definition"},
      {"second culvert definition", "CULVERT 0\nCULVERT_BEGIN\nNUMBER_CULVERTS 1\nCULVERT_END\n",
       "second definition"},
      {"schedule before gates", "TIDE_GATE_OPERATION_SCHEDULE 4 0\n" + gate1, "before"},
      // Times in hours: a units word would leave 2 min read as 2 h.
      {"schedule with a units word", gate1 + "TIDE_GATE_OPERATION_SCHEDULE 2 2 2 30 min\n",
       "ERROR: Card TIDE_GATE_OPERATION_SCHEDULE takes no units word: min"},
      {"block keyword before count", "CULVERT_BEGIN\nHEIGHT 1\nNUMBER_CULVERTS 1\nCULVERT_END\n",
       "NUMBER_CULVERTS"},
  };
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    const std::string msg = stop_message(c.text);
    EXPECT_NE(msg.find("ERROR: "), std::string::npos) << c.name << "\n" << msg;
    EXPECT_NE(msg.find(c.expect), std::string::npos) << c.name << "\n" << msg;
    EXPECT_NE(msg.find("of levee.zrcards"), std::string::npos) << c.name << "\n" << msg;
  }
}

// ---- Set-up on a grid: cell references, bed, summary ----

// A 3 x 4 Cartesian grid of 10 m cells; full-grid ids 1..13 with id 7 inactive, so ids after
// it map to one less.
class StructSetup : public StructCards {
 protected:
  void SetUp() override {
    StructCards::SetUp();
    test::reset_modules();
    test::make_cartesian({10, 10, 10}, {10, 10, 10, 10});
    auto& g = grid_def;
    g.idactive.resize_bounds(0, 13, 0);
    for (int id = 1; id <= 13; ++id) g.idactive(id) = id < 7 ? id : (id == 7 ? 0 : id - 1);
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = -1.0f;
  }
};

TEST_F(StructSetup, CellIdsMappedAndBedFittedToTheStructures) {
  offer(
      "TIDE_GATE 1  2  4 5  1 1  1 0.6 0.6 1.0 -0.5 1\n"
      "TIDE_GATE_OPERATION_SCHEDULE 4 0\n"
      "WEIR 1  1  6  1  1 0 1 1 -2.0 1\n"
      "CULVERT 1  9 13 2 0 1 1 -1.5 -0.5 20 .5 .5 .5 .5 .04 .02 0 0\n"
      "RUBBLE_MOUND 1  1  10  0.5 0.4 1\n");
  STRUCT_CHECK();
  const auto& s = struct_def;
  const auto& g = grid_def;
  EXPECT_EQ(s.tgcell(1), 4);
  EXPECT_EQ(s.wrcell(1), 6);
  EXPECT_EQ(s.cvcell(1, 1), 8);
  EXPECT_EQ(s.cvcell(1, 2), 12);
  EXPECT_EQ(s.rmcell(1), 9);
  // gate raised to its sill, weir crest below the bed leaves it, culvert end 1 deepened, end 2
  // above the bed leaves it
  const float expect[] = {-1, -1, -1, -0.5f, -0.5f, -1, -1, -1.5f, -1, -1, -1, -1};
  for (int i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(g.zb(i), expect[i - 1]) << i;
}

TEST_F(StructSetup, InactiveOrMissingReferencesStop) {
  const std::string msg = stop_message("WEIR 1  1  7  1  1 0 1 1 -2.0 1\n", true);
  EXPECT_NE(msg.find("ERROR: Invalid cell ID: 7"), std::string::npos) << msg;
  STRUCT_DEFAULTS();
  const std::string nosched = stop_message("TIDE_GATE 1  1  4  1  1 0.6 0.6 1.0 -0.5 1\n", true);
  EXPECT_NE(nosched.find("ERROR: "), std::string::npos) << nosched;
  EXPECT_NE(nosched.find("TIDE_GATE_OPERATION_SCHEDULE"), std::string::npos) << nosched;
  EXPECT_NE(nosched.find("Line 1 of levee.zrcards"), std::string::npos) << nosched;
}

// A gate or weir names the faces it crosses by their direction, which a mesh's faces do not
// have: on a mesh of 3 x 3 nodes (eight triangles) the run stops at the card, naming it, where
// the structure code read face directions that a mesh never sets (a weir crashed the run).
TEST_F(StructCards, GatesAndWeirsOnAMeshStopNamingTheirCard) {
  struct Case {
    const char* cards;
    const char* expect;
  };
  const Case cases[] = {
      {"WEIR 1  2  3 4  1 1  2 1 0.03 0.03 -1.0 2\n", "ERROR: Weirs (WEIR) need a Cartesian"},
      {"TIDE_GATE 1  1  3  1  2 0.6 0.6 1.0 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
       "ERROR: Tide gates (TIDE_GATE) need a Cartesian"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    STRUCT_DEFAULTS();
    test::make_lattice_mesh(test::MeshKind::triangles, 3, 3, 10.0, 0.0, 1);
    ASSERT_TRUE(grid_def.is_mesh());
    const std::string msg = stop_message(c.cards, true);
    EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
    EXPECT_NE(msg.find("Line 1 of levee.zrcards"), std::string::npos) << msg;
  }
}

TEST_F(StructSetup, SummaryCountsGatesWeirsAndCulvertsOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {"  Structures                    OFF"}},
      {"RUBBLE_MOUND 1  1  10  0.5 0.4 1\n", {"  Structures                    OFF"}},
      {"TIDE_GATE 1  1  4  1  1 0.6 0.6 1.0 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n" +
           culvert_block(12),
       {"  Structures                    ON", "    Number of Tidal Gates:  1",
        "    Number of Culverts: 12"}},
      {"WEIR 1  1  6  1  1 0 1 1 -2.0 1\n",
       {"  Structures                    ON", "    Number of Weirs:  1"}},
  };
  for (const auto& c : cases) {
    STRUCT_DEFAULTS();
    offer(c.text);
    ConsoleCapture con;
    STRUCT_PRINT();
    EXPECT_EQ(con.lines(), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace zor
