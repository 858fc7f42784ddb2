// The single-line boundary cards on the 10 x 5 bay grid of 100 m cells: the record each card
// makes, a tidal or harmonic string paired with its list in either order, the list lines, the
// checks at the end of the card file, and the cross-shore strings.
//
//   row 5:  41 42 ... 50        faces: 1 north, 2 east, 3 south, 4 west
//   ...
//   row 1:   1  2 ... 10
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "support/card_offer.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kDeg;
// Angular speeds of M2 and K1 (degrees per hour): 2(T - s + h) and T + h from the rates of the
// mean longitudes.
constexpr double kSpeedM2 = 28.9841042;
constexpr double kSpeedK1 = 15.0410686;

using Strings = std::vector<std::string>;

class OlderCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    test::make_bay_grid();
    for (int i = 1; i <= grid_def.ncellstot; ++i) grid_def.zb(i) = -10.0f;
    BND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    run_def.iyrstart = 2024;
    // 1 west edge inside, 2 north edge inside, 3 east edge inside, 4 west edge whole.
    test::write_file(dir / "bay.bid",
                     "4\n3\n11 21 31\n8\n42 43 44 45 46 47 48 49\n3\n20 30 40\n"
                     "5\n1 11 21 31 41\n");
  }
  void TearDown() override { card_file_close(); }

  // Offers every card to the boundary reader as the card loop does; returns the cards it left.
  Strings read(const std::string& text) {
    return test::offer_cards(BND_CARDS, dir / "bay.zrcards", text);
  }
  // The same, returning the console output.
  std::string read_out(const std::string& text, Strings* unclaimed = nullptr) {
    ConsoleCapture cap;
    const Strings left = read(text);
    if (unclaimed) *unclaimed = left;
    return cap.output();
  }
  std::vector<std::string> read_stops(const std::string& text) {
    ConsoleCapture cap("\n");
    EXPECT_THROW(read(text), FatalStop) << text;
    return cap.lines();
  }
  std::vector<std::string> init_stops() {
    ConsoleCapture cap("\n");
    EXPECT_THROW(BND_INIT(), FatalStop);
    return cap.lines();
  }

  test::TempDir dir;
};

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(OlderCards, ATidalStringAndItsListMakeOneRecordInEitherOrder) {
  const std::string string_card = "TIDAL_CELLSTRING bay.bid 3\n";
  const std::string list =
      "TIDAL_CONSTITUENTS_BEGIN\n"
      "M2   0.8   10.0\n"
      "K1   0.1  120.0\n"
      "TIDAL_CONSTITUENTS_END\n";
  for (const std::string& text : {string_card + list, list + string_card}) {
    BND_DEFAULTS();
    Strings unclaimed;
    const std::string out = read_out(text, &unclaimed);
    EXPECT_TRUE(unclaimed.empty()) << text;  // the end card is claimed without a message
    EXPECT_NE(out.find("Tidal Constituents read"), std::string::npos);
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    const auto& b = bnd_def;
    ASSERT_EQ(b.ntidebnd, 1) << text;
    EXPECT_FALSE(b.tread);
    EXPECT_FALSE(b.tide_read);
    const auto& r = b.tidebnd(1);
    EXPECT_EQ(r.id, 3);
    EXPECT_EQ(r.strtype, 1);
    EXPECT_EQ(r.bidpath, "3");
    EXPECT_TRUE(r.tidal);
    ASSERT_EQ(r.ncons, 2);
    EXPECT_EQ(r.conname(1), "M2");
    EXPECT_EQ(r.conname(2), "K1");
    EXPECT_FLOAT_EQ(r.amp(1), 0.8f);
    EXPECT_FLOAT_EQ(r.amp(2), 0.1f);
    EXPECT_NEAR(r.phase(1), 10.0 * kDeg, 1e-9);
    EXPECT_NEAR(r.phase(2), 120.0 * kDeg, 1e-9);
    EXPECT_NEAR(r.speed(1), kSpeedM2 * kDeg, 1e-6);
    EXPECT_NEAR(r.speed(2), kSpeedK1 * kDeg, 1e-6);
  }
}

TEST_F(OlderCards, AHarmonicListGivesSpeedsInHalfCyclesPerHour) {
  Strings unclaimed;
  const std::string out = read_out(
      "HARMONIC_CELLSTRING bay.bid 1\n"
      "HARMONIC_BEGIN\n"
      "! label amplitude phase speed\n"
      "semi  0.5  30.0  0.5\n"
      "diur  0.2  -45.0  0.25\n"
      "HARMONICS_END\n",
      &unclaimed);
  EXPECT_NE(out.find("Harmonic components read"), std::string::npos);
  // The end word is left to the card loop, where the boundary reader claims it quietly.
  EXPECT_EQ(unclaimed, Strings{});
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& r = bnd_def.tidebnd(1);
  EXPECT_FALSE(r.tidal);
  EXPECT_FALSE(bnd_def.tread);
  EXPECT_FALSE(bnd_def.tide_read);
  ASSERT_EQ(r.ncons, 2);
  EXPECT_FLOAT_EQ(r.amp(1), 0.5f);
  EXPECT_NEAR(r.phase(1), 0.5236, 1e-4);
  EXPECT_NEAR(r.speed(1), 1.5708, 1e-4);  // 90 deg/h
  EXPECT_NEAR(r.phase(2), -0.7854, 1e-4);
  EXPECT_NEAR(r.speed(2), 0.7854, 1e-4);  // 45 deg/h
}

TEST_F(OlderCards, ListLinesSkipCommentsAndEndAtAForeignLine) {
  Strings unclaimed;
  const std::string out = read_out(
      "TIDAL_CELLSTRING bay.bid 1\n"
      "TIDAL_CONSTITUENTS_BEGIN\n"
      "! amplitudes in metres\n"
      "# phases in degrees\n"
      "M2    0.5  10.0\n"
      "! tidal constituents\n"
      "s2    0.2  30.0\n"
      "M2    0.6  15.0\n"
      "WSE_OFFSET 0.1\n"
      "S2    0.9  40.0\n",
      &unclaimed);
  // The second M2 replaces the first, named with its line; s2 is S2.
  EXPECT_NE(out.find("WARNING: Constituent M2 given twice"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 8 of"), std::string::npos) << out;
  // WSE_OFFSET 0.1 is no list line: the list ends there with a warning and the card loop reads
  // it (and then the stray S2 line) as cards.
  EXPECT_NE(out.find("list ends at a line that is not a list line"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 9 of"), std::string::npos) << out;
  EXPECT_EQ(unclaimed, (Strings{"WSE_OFFSET", "S2"}));
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& r = bnd_def.tidebnd(1);
  ASSERT_EQ(r.ncons, 2);
  EXPECT_EQ(r.conname(1), "M2");
  EXPECT_FLOAT_EQ(r.amp(1), 0.6f);
  EXPECT_NEAR(r.phase(1), 15.0 * kDeg, 1e-9);
  EXPECT_EQ(r.conname(2), "S2");
  EXPECT_FLOAT_EQ(r.amp(2), 0.2f);
  EXPECT_FALSE(bnd_def.tread);
}

// A list line's name the table does not hold (XX9, or M2 written MM2) stops the run naming the
// list, the line and the names the table holds.
TEST_F(OlderCards, AnUnknownConstituentNameStopsNamingTheListAndLine) {
  for (const char* name : {"XX9", "MM2"}) {
    BND_DEFAULTS();
    const auto stop = read_stops(
        std::string("TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\n") + name +
        " 0.3 20.0\nTIDAL_CONSTITUENTS_END\n");
    ASSERT_GE(stop.size(), 3u);
    EXPECT_EQ(stop[0], "ERROR: Unknown tidal constituent " + std::string(name) +
                           " in the TIDAL_CONSTITUENTS_BEGIN list");
    EXPECT_NE(stop[1].find("Line 4 of"), std::string::npos) << stop[1];
    EXPECT_NE(stop[1].find(name), std::string::npos) << stop[1];
    EXPECT_NE(stop[2].find("M2 S2 N2"), std::string::npos) << stop[2];
  }
}

TEST_F(OlderCards, AListThatRunsToTheEndOfTheFileStopsNamingItsFirstLine) {
  const std::string lists[] = {
      "TIDAL_CELLSTRING bay.bid 1\n\nTIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\n",
      "HARMONIC_CELLSTRING bay.bid 1\n\nHARMONIC_BEGIN\nsemi 0.5 30.0 0.5\n"};
  for (const auto& list : lists) {
    BND_DEFAULTS();
    const auto lines = read_stops(list);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has_line(lines, "ERROR: The block that starts at line 3 of ")) << list;
    EXPECT_TRUE(has_line(lines, "bay.zrcards")) << list;
    EXPECT_TRUE(has_line(lines, "line before the end of the file.")) << list;
  }
}

// A list's begin and end lines take no number, and a string card names one string: a number
// left over stops the run at its line.
// A list line's amplitude is in metres and its phase in degrees, as written: a units word after
// them (`M2 2.6 0.0 ft`, once read as 2.6 m) stops the run as on a CONSTITUENT card.
TEST_F(OlderCards, AUnitsWordOnAListLineStopsAtItsLine) {
  const struct {
    const char* text;
    const char* first;
  } cases[] = {
      {"TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nM2 2.6 0.0 ft\n"
       "TIDAL_CONSTITUENTS_END\n",
       "ERROR: Card M2 takes no units word: ft"},
      {"HARMONIC_CELLSTRING bay.bid 1\nHARMONIC_BEGIN\nsemi 0.5 30.0 0.5 hours\nHARMONIC_END\n",
       "ERROR: Card semi takes no units word: hours"},
      {"TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nM2 2.6 / 0.0\n"
       "TIDAL_CONSTITUENTS_END\n",
       "ERROR: Item 3 of line 3 of "},
  };
  for (const auto& c : cases) {
    BND_DEFAULTS();
    const auto lines = read_stops(c.text);
    ASSERT_FALSE(lines.empty()) << c.text;
    EXPECT_EQ(lines[0].rfind(c.first, 0), 0u) << c.text << "\n" << lines[0];
  }
}

TEST_F(OlderCards, NumbersLeftOnListAndStringLinesStopAtTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN 2\nM2 0.5 10.0\n"
       "TIDAL_CONSTITUENTS_END\n",
       "Card TIDAL_CONSTITUENTS_BEGIN on line 2 of "},
      {"TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\n"
       "TIDAL_CONSTITUENTS_END 1\n",
       "Card TIDAL_CONSTITUENTS_END on line 4 of "},
      {"HARMONIC_CELLSTRING bay.bid 1\nHARMONIC_BEGIN 1\nsemi 0.5 30.0 0.5\nHARMONIC_END\n",
       "Card HARMONIC_BEGIN on line 2 of "},
      {"QDRIVER_CELLSTRING bay.bid 1 3\n", "Card QDRIVER_CELLSTRING on line 1 of "},
  };
  for (const auto& c : cases) {
    BND_DEFAULTS();
    const auto lines = read_stops(c.text);
    ASSERT_FALSE(lines.empty()) << c.text;
    EXPECT_TRUE(has_line(lines, std::string(c.message) + (dir / "bay.zrcards").string() +
                                    " holds more values than it takes: "))
        << c.text << "\n"
        << lines[0];
  }
}

TEST_F(OlderCards, TwoStringsWithoutAListStopAtTheEndOfTheCardFile) {
  read("TIDAL_CELLSTRING bay.bid 1\nTIDAL_CELLSTRING bay.bid 3\n");
  ASSERT_EQ(bnd_def.ntidebnd, 2);
  EXPECT_EQ(bnd_def.tidebnd(1).id, 1);
  EXPECT_EQ(bnd_def.tidebnd(2).id, 3);
  EXPECT_TRUE(bnd_def.tread);
  EXPECT_FALSE(bnd_def.tide_read);
  const auto lines = init_stops();
  EXPECT_TRUE(has_line(lines, "ERROR: Missing tidal constituents for cell string"));
  EXPECT_TRUE(has_line(lines, "Tread= T  Tide_read=F"));
}

TEST_F(OlderCards, AStringOrListThatLosesItsPartnerIsReported) {
  // A second string before the first one's list: the list pairs with the second, the first is
  // left without constituents, with a warning naming the line.
  const std::string out = read_out(
      "TIDAL_CELLSTRING bay.bid 1\nTIDAL_CELLSTRING bay.bid 3\n"
      "TIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\nTIDAL_CONSTITUENTS_END\n");
  EXPECT_NE(out.find("WARNING: A tidal cell string comes before the list of the previous one"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Line 2 of"), std::string::npos) << out;
  ASSERT_EQ(bnd_def.ntidebnd, 2);
  EXPECT_EQ(bnd_def.tidebnd(1).ncons, 0);
  EXPECT_EQ(bnd_def.tidebnd(2).ncons, 1);
  EXPECT_EQ(bnd_def.tidebnd(2).id, 3);
  EXPECT_FALSE(bnd_def.tread);

  // A second list before the first one's string could never be paired: the run stops there.
  BND_DEFAULTS();
  const auto lines = read_stops(
      "TIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\nTIDAL_CONSTITUENTS_END\n"
      "HARMONIC_BEGIN\nsemi 0.5 30.0 0.5\nHARMONICS_END\nHARMONIC_CELLSTRING bay.bid 1\n");
  EXPECT_TRUE(has_line(lines, "ERROR: A constituent list follows another list"));
  EXPECT_TRUE(has_line(lines, "Line 4 of"));
}

TEST_F(OlderCards, AListWithoutItsStringIsDroppedWithAWarning) {
  read(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 3\n"
      " HARMONIC_BEGIN\n  HARMONIC 30.0 0.2 0.0\n HARMONIC_END\nBOUNDARY_END\n"
      "TIDAL_CONSTITUENTS_BEGIN\nM2 0.5 10.0\nTIDAL_CONSTITUENTS_END\n");
  ASSERT_EQ(bnd_def.ntidebnd, 2);
  EXPECT_TRUE(bnd_def.tide_read);
  ConsoleCapture cap;
  BND_INIT();
  EXPECT_NE(cap.output().find("WARNING: Missing cell string for tidal constituents"),
            std::string::npos);
  // Only the record of the unpaired list goes; the block's boundary stays.
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  EXPECT_EQ(bnd_def.tidebnd(1).id, 3);
  EXPECT_EQ(bnd_def.tidebnd(1).ncells, 3);
}

TEST_F(OlderCards, ATidalStringPairedWithAHarmonicListStopsNamingTheLine) {
  const char* texts[] = {
      "HARMONIC_BEGIN\nsemi 0.5 30.0 0.5\nHARMONICS_END\nTIDAL_CELLSTRING bay.bid 1\n",
      "TIDAL_CELLSTRING bay.bid 1\nHARMONIC_BEGIN\nsemi 0.5 30.0 0.5\nHARMONICS_END\n",
  };
  const char* lines_at[] = {"Line 4 of", "Line 2 of"};
  for (int c = 0; c < 2; ++c) {
    BND_DEFAULTS();
    const auto lines = read_stops(texts[c]);
    EXPECT_TRUE(has_line(lines, "ERROR: A TIDAL_CELLSTRING string cannot be paired")) << texts[c];
    EXPECT_TRUE(has_line(lines, lines_at[c])) << texts[c];
  }
}

TEST_F(OlderCards, TidalCorrectionsSwitchTheLastTidalBoundary) {
  // OFF: the named constituents are summed as plain harmonics with their table speeds.
  read(
      "TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nK1 0.1 120.0\n"
      "TIDAL_CONSTITUENTS_END\nTIDAL_CORRECTIONS OFF\n");
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  EXPECT_FALSE(bnd_def.tidebnd(1).tidal);
  EXPECT_NEAR(bnd_def.tidebnd(1).speed(1), kSpeedK1 * kDeg, 1e-6);

  // ON for a HARMONIC_CELLSTRING paired with a tidal list.
  BND_DEFAULTS();
  read(
      "HARMONIC_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nK1 0.1 120.0\n"
      "TIDAL_CONSTITUENTS_END\n");
  EXPECT_FALSE(bnd_def.tidebnd(1).tidal);
  read("TIDAL_CORRECTIONS ON\n");
  EXPECT_TRUE(bnd_def.tidebnd(1).tidal);

  // ON for a harmonic list: no names to take nodal factors and arguments for.
  BND_DEFAULTS();
  auto lines = read_stops(
      "HARMONIC_CELLSTRING bay.bid 1\nHARMONIC_BEGIN\nsemi 0.5 30.0 0.5\nHARMONICS_END\n"
      "TIDAL_CORRECTIONS ON\n");
  EXPECT_TRUE(has_line(lines, "ERROR: TIDAL_CORRECTIONS ON for a boundary without constituent"));
  EXPECT_TRUE(has_line(lines, "Line 5 of"));

  // Before any tidal boundary: a warning naming the line, nothing else.
  BND_DEFAULTS();
  const std::string out = read_out("\nTIDAL_CORRECTIONS ON\n");
  EXPECT_NE(out.find("WARNING: TIDAL_CORRECTIONS comes before any tidal boundary"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Line 2 of"), std::string::npos) << out;
  EXPECT_EQ(bnd_def.ntidebnd, 0);
}

TEST_F(OlderCards, WithoutCorrectionsTheNamedConstituentsNeedNoStartDate) {
  // K1 of 1 m at 30 deg as a plain harmonic from the start of the run: at 3 h the level is
  // cos(3 x 15.0410686 - 30 deg) = cos(15.1232058 deg) = 0.965366 m on every cell.
  run_def.iyrstart = 0;
  read(
      "TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nK1 1.0 30.0\n"
      "TIDAL_CONSTITUENTS_END\nTIDAL_CORRECTIONS OFF\n");
  BND_INIT();
  run_def.timehrs = 3.0;
  run_def.tstartyrhrs = 0.0;
  run_def.ramp = 1.0f;
  BND_UPDATE();
  const auto& r = bnd_def.tidebnd(1);
  ASSERT_EQ(r.ncells, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r.wsebc(k), 0.965366, 2e-6) << k;

  // With the corrections the same list needs the start date.
  BND_DEFAULTS();
  read(
      "TIDAL_CELLSTRING bay.bid 1\nTIDAL_CONSTITUENTS_BEGIN\nK1 1.0 "
      "30.0\nTIDAL_CONSTITUENTS_END\n");
  const auto lines = init_stops();
  EXPECT_TRUE(has_line(lines, "STARTING_DATE_TIME"));
}

TEST_F(OlderCards, EachStringCardMakesItsKindWithItsDataInTheSameFile) {
  struct Case {
    const char* card;
    int kind;
  };
  const Case cases[] = {
      {"QDRIVER_CELLSTRING", 1},        {"HDRIVER_CELLSTRING", 3},
      {"MULTI_HDRIVER_CELLSTRING", 4},  {"MULTI_VDRIVER_CELLSTRING", 5},
      {"MULTI_HVDRIVER_CELLSTRING", 5}, {"CROSS-SHORE_CELLSTRING", 6},
      {"CROSS_SHORE_CELLSTRING", 6},
  };
  const std::string bid = (dir / "bay.bid").string();
  for (const auto& c : cases) {
    BND_DEFAULTS();
    const Strings unclaimed = read(std::string(c.card) + " bay.bid 2\n");
    EXPECT_TRUE(unclaimed.empty()) << c.card;
    const auto& b = bnd_def;
    const int counts[] = {b.nfluxbnd,    b.ntidebnd,     b.nwsebnd,     b.nmwsebnd,
                          b.nmwsevelbnd, b.nxshorebnd,   b.nnestwsebnd, b.nnestwsevelbnd,
                          b.ntdbwsebnd,  b.ntdbwsevelbnd};
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(counts[k - 1], k == c.kind ? 1 : 0) << c.card << k;
    const bnd_string_fields* s = nullptr;
    switch (c.kind) {
      case 1: {
        const auto& r = b.fluxbnd(1);
        EXPECT_EQ(r.datafile, bid);
        EXPECT_EQ(r.datapath, "2");
        EXPECT_EQ(r.fluxtype, 2);
        EXPECT_EQ(r.units, 0);
        EXPECT_EQ(r.order, 1);
        EXPECT_FLOAT_EQ(r.conveyance, 0.667f);
        EXPECT_FLOAT_EQ(r.inflowdir, kBndNotGiven);
        s = &r;
        break;
      }
      case 3:
        EXPECT_EQ(b.wsebnd(1).datafile, bid);
        EXPECT_EQ(b.wsebnd(1).datapath, "2");
        s = &b.wsebnd(1);
        break;
      case 4:
        EXPECT_EQ(b.mwsebnd(1).wsefile, bid);
        EXPECT_EQ(b.mwsebnd(1).wsepath, "2");
        s = &b.mwsebnd(1);
        break;
      case 5:
        EXPECT_EQ(b.mwsevelbnd(1).wsefile, bid);
        EXPECT_EQ(b.mwsevelbnd(1).velfile, bid);
        EXPECT_EQ(b.mwsevelbnd(1).velpath, "2");
        s = &b.mwsevelbnd(1);
        break;
      default:
        s = &b.xshorebnd(1);
        break;
    }
    EXPECT_EQ(s->bidfile, bid) << c.card;
    EXPECT_EQ(s->id, 2) << c.card;
    EXPECT_EQ(s->strtype, 1) << c.card;
  }
}

TEST_F(OlderCards, AFluxStringInAPlovFileReadsItsSeriesFromTheSameGroup) {
  {
    test::PlovHandleCheck handles;
    test::PlovWriter w(dir / "river.h5");
    const hid_t top = w.group(0, "Boundaries", {});
    w.group(top, "River (2)", {{"Times", {0.0f, 1.0f, 2.0f}}, {"Flow", {3.0f, 6.0f, 9.0f}}},
            {{"Cells", {11, 21, 31}}});
  }
  read("QDRIVER_CELLSTRING river.h5 \"Boundaries/River (2)\"\n");
  ASSERT_EQ(bnd_def.nfluxbnd, 1);
  EXPECT_EQ(bnd_def.fluxbnd(1).id, 2);
  {
    test::PlovHandleCheck handles;
    ConsoleCapture cap;
    BND_INIT();
  }
  const auto& r = bnd_def.fluxbnd(1);
  ASSERT_EQ(r.ncells, 3);
  EXPECT_EQ(r.cells(1), 11);
  ASSERT_EQ(r.npts, 3);
  // Per cell by default: three cells carry three times the given flow.
  const float flow[] = {9.0f, 18.0f, 27.0f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(r.times(k), k - 1.0);
    EXPECT_NEAR(r.values(k), flow[k - 1], 1e-5);
  }
}

TEST_F(OlderCards, CrossShoreStringsNeedWavesAndAStructuredGridAndStartDeep) {
  read("CROSS-SHORE_CELLSTRING bay.bid 4\n");
  auto lines = init_stops();
  EXPECT_TRUE(
      has_line(lines, "ERROR: ZOR must be run in steering to use cross-shore boundary conditions"));

  run_def.waveflag = true;
  grid_def.ncellspoly = 4;
  BND_DEFAULTS();
  read("CROSS-SHORE_CELLSTRING bay.bid 4\n");
  lines = init_stops();
  EXPECT_TRUE(has_line(lines, "ERROR: Cross-shore boundary condition not supported"));
  EXPECT_TRUE(has_line(lines, "  by unstructured meshes"));

  // String 4 runs 1, 11, 21, 31, 41 northwards. Deep at its south end it stays as given;
  // shallow there it is turned round, cells and open faces alike.
  grid_def.ncellspoly = 0;
  std::vector<std::pair<int, int>> straight, turned;
  for (const float zb1 : {-20.0f, -1.0f}) {
    grid_def.zb(1) = zb1;
    BND_DEFAULTS();
    read("CROSS-SHORE_CELLSTRING bay.bid 4\n");
    BND_INIT();
    const auto& r = bnd_def.xshorebnd(1);
    ASSERT_EQ(r.ncells, 5);
    EXPECT_EQ(r.xswse.size(), 5);
    auto& pairs = zb1 < -10.0f ? straight : turned;
    for (int k = 1; k <= 5; ++k) pairs.emplace_back(r.cells(k), r.faces(k));
  }
  EXPECT_EQ(straight.front().first, 1);
  EXPECT_EQ(straight.back().first, 41);
  EXPECT_EQ(turned, (std::vector<std::pair<int, int>>(straight.rbegin(), straight.rend())));
}

}  // namespace
}  // namespace zor
