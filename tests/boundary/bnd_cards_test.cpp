// Boundary blocks of the card file: the kind each combination of sub-blocks makes, the values
// each sub-block stores, the constituent lists, and the errors of unclosed or contradictory
// blocks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "grid/grid_def.h"
#include "support/card_offer.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kPi;

class BndCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    BND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    test::write_file(dir / "bay.bid", "1\n1\n1\n");
    // Series files the cards name (read only by the initialisation).
    test::write_file(dir / "bay.h5", "");
  }
  void TearDown() override { card_file_close(); }

  // Offers every card of the text to the boundary reader, as the card loop does.
  void read(const std::string& text) { test::offer_cards(BND_CARDS, dir / "bay.zrcards", text); }
  // Reads the text and returns the console output.
  std::string read_quiet(const std::string& text) {
    ConsoleCapture cap;
    read(text);
    return cap.output();
  }
  // Reads the text, which must stop the run; returns the console output.
  std::string read_stops(const std::string& text) {
    ConsoleCapture cap;
    EXPECT_THROW(read(text), FatalStop) << text;
    return cap.output();
  }
  static std::string block(const std::string& inner) {
    return "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n" + inner + "BOUNDARY_END\n";
  }

  test::TempDir dir;
};

// Total number of records over all ten kinds.
int records() {
  const auto& b = bnd_def;
  return b.nfluxbnd + b.ntidebnd + b.nwsebnd + b.nmwsebnd + b.nmwsevelbnd + b.nxshorebnd +
         b.nnestwsebnd + b.nnestwsevelbnd + b.ntdbwsebnd + b.ntdbwsevelbnd;
}

// A boundary block is one statement, whatever the order of its sub-blocks: a sub-block of
// modifiers (offset, adjustment, output) keeps the forcing given before or after it, levels
// and velocities per cell join in either order, and two forcings of one boundary stop the run
// naming both lines. Each sub-block below is three lines: the first one stands on lines 3-5 of
// the card file, the second on lines 6-8 (BOUNDARY_BEGIN 1, CELLSTRING 2).
TEST_F(BndCards, SubBlocksInAnyOrderGiveTheBoundaryWrittenOrStopAtBothLines) {
  const std::string offset = "WSE_BEGIN\n WSE_OFFSET 0.2\nWSE_END\n";
  const std::string adjust_off = "WSE_BEGIN\n WSE_ADJUSTMENT OFF\nWSE_END\n";
  const std::string tide = "TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT M2 0.8 0\nTIDAL_END\n";
  const std::string harmonic = "HARMONIC_BEGIN\n HARMONIC 28.98 0.5 0\nHARMONIC_END\n";
  const std::string constant = "WSE_BEGIN\n WSE_CONSTANT 0.3\nWSE_END\n";
  const std::string levels = "WSE_BEGIN\n WSE_DATA bay.h5 Levels\nWSE_END\n";
  const std::string velocities = "VEL_BEGIN\n VEL_DATA bay.h5 Vel\nVEL_END\n";
  const std::string vel_output = "VEL_BEGIN\n VEL_OUTPUT ON\nVEL_END\n";
  const std::string flux = "FLUX_BEGIN\n FLUX_CONSTANT 30\nFLUX_END\n";
  struct Case {
    std::string name, inner;
    int kind;                                       // of the record made; 0: the run stops
    float offset = 0.0f;                            // the level offset kept (kinds 2 and 3), m
    bool adjust = true;                             // the level adjustment kept (kinds 2 and 3)
    const char* stop = nullptr;                     // the stop's first line
    int first = 0, second = 0;                      // the two lines it names
    const char *text1 = nullptr, *text2 = nullptr;  // as written
  };
  const char* kLevels = "ERROR: Two forcings for one boundary: two water levels";
  const char* kFlux = "ERROR: Invalid boundary specification";
  const Case cases[] = {
      {"the docs' order: offset, then tide", offset + tide, 2, 0.2f, true},
      {"tide, then offset", tide + offset, 2, 0.2f, true},
      {"tide, then the adjustment switched off", tide + adjust_off, 2, 0.0f, false},
      {"harmonics, then offset", harmonic + offset, 2, 0.2f, true},
      {"levels per cell, then a velocity block of output only", levels + vel_output, 4},
      {"constant, then a second WSE block of an offset", constant + offset, 3, 0.2f, true},
      {"levels, then velocities", levels + velocities, 5},
      {"velocities, then levels", velocities + levels, 5},
      {"constant, then tide", constant + tide, 0, 0, true, kLevels, 4, 6, "WSE_CONSTANT 0.3",
       "TIDAL_CONSTITUENTS_BEGIN"},
      {"tide, then constant", tide + constant, 0, 0, true, kLevels, 3, 7,
       "TIDAL_CONSTITUENTS_BEGIN", "WSE_CONSTANT 0.3"},
      {"harmonics, then tide", harmonic + tide, 0, 0, true, kLevels, 3, 6, "HARMONIC_BEGIN",
       "TIDAL_CONSTITUENTS_BEGIN"},
      {"tide, then harmonics", tide + harmonic, 0, 0, true, kLevels, 3, 6,
       "TIDAL_CONSTITUENTS_BEGIN", "HARMONIC_BEGIN"},
      {"constant, then harmonics", constant + harmonic, 0, 0, true, kLevels, 4, 6,
       "WSE_CONSTANT 0.3", "HARMONIC_BEGIN"},
      {"harmonics, then constant", harmonic + constant, 0, 0, true, kLevels, 3, 7, "HARMONIC_BEGIN",
       "WSE_CONSTANT 0.3"},
      {"flux, then tide", flux + tide, 0, 0, true, kFlux, 3, 6, "FLUX_BEGIN",
       "TIDAL_CONSTITUENTS_BEGIN"},
      {"tide, then flux", tide + flux, 0, 0, true, kFlux, 3, 6, "TIDAL_CONSTITUENTS_BEGIN",
       "FLUX_BEGIN"},
      {"flux, then constant", flux + constant, 0, 0, true, kFlux, 3, 6, "FLUX_BEGIN", "WSE_BEGIN"},
      {"constant, then flux", constant + flux, 0, 0, true, kFlux, 3, 6, "WSE_BEGIN", "FLUX_BEGIN"},
      {"a constant level with velocities per cell", constant + velocities, 0, 0, true,
       "ERROR: Two forcings for one boundary: velocities that do not go with its water level", 4, 7,
       "WSE_CONSTANT 0.3", "VEL_DATA bay.h5 Vel"},
      {"levels per cell and a constant in one WSE block",
       "WSE_BEGIN\n WSE_DATA bay.h5 Levels\n WSE_CONSTANT 0.3\nWSE_END\n", 0, 0, true, kLevels, 4,
       5, "WSE_DATA bay.h5 Levels", "WSE_CONSTANT 0.3"},
      {"two constituent references that disagree",
       "WSE_BEGIN\n WSE_CONSTITUENTS HARMONIC\nWSE_END\n" + tide, 0, 0, true, kLevels, 4, 6,
       "WSE_CONSTITUENTS HARMONIC", "TIDAL_CONSTITUENTS_BEGIN"},
  };
  const std::string file = (dir / "bay.zrcards").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BND_DEFAULTS();
    if (c.kind == 0) {
      const std::string out = read_stops(block(c.inner));
      EXPECT_NE(out.find(c.stop), std::string::npos) << out;
      for (const auto& [line, text] : {std::pair{c.first, c.text1}, {c.second, c.text2}}) {
        const std::string at = fmt::format("  Line {} of {}: {}\n", line, file, text);
        EXPECT_NE(out.find(at), std::string::npos) << at << out;
      }
      EXPECT_EQ(records(), 0);
      continue;
    }
    const std::string out = read_quiet(block(c.inner));
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    const auto& b = bnd_def;
    const int counts[] = {b.nfluxbnd,    b.ntidebnd,     b.nwsebnd,     b.nmwsebnd,
                          b.nmwsevelbnd, b.nxshorebnd,   b.nnestwsebnd, b.nnestwsevelbnd,
                          b.ntdbwsebnd,  b.ntdbwsevelbnd};
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(counts[k - 1], k == c.kind ? 1 : 0) << "kind " << k;
    if (c.kind == kBndTidal && b.ntidebnd == 1) {
      const auto& t = b.tidebnd(1);
      EXPECT_NEAR(t.offset, c.offset, 1e-7);
      EXPECT_EQ(t.adjust, c.adjust);
      EXPECT_EQ(t.tidal, c.inner.find("HARMONIC") == std::string::npos);
      EXPECT_EQ(t.ncons, 1);
    }
    if (c.kind == kBndWse && b.nwsebnd == 1) {
      EXPECT_FLOAT_EQ(b.wsebnd(1).wseconst, 0.3f);
      EXPECT_NEAR(b.wsebnd(1).offset, c.offset, 1e-7);
    }
    if (c.kind == kBndMwsevel && b.nmwsevelbnd == 1) {
      EXPECT_EQ(b.mwsevelbnd(1).wsepath, "Levels");
      EXPECT_EQ(b.mwsevelbnd(1).velpath, "Vel");
    }
  }
}

// A level or current that another sub-block gives (WSE_CONSTITUENTS, WSE_NEST) goes with that
// sub-block in either order; a database's level with a VEL block is kind 10.
TEST_F(BndCards, ALineNamingTheSubBlockOfTheForcingGoesWithIt) {
  struct Case {
    std::string inner;
    int kind;
  };
  const Case cases[] = {
      {"HARMONIC_BEGIN\n HARMONIC 30 1 0\nHARMONIC_END\nWSE_BEGIN\n WSE_CONSTITUENTS HARMONIC\n"
       "WSE_END\n",
       2},
      {"WSE_BEGIN\n WSE_CONSTITUENTS TIDAL\nWSE_END\n"
       "TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT M2 0.8 0\nTIDAL_END\n",
       2},
      {"HARMONIC_BEGIN\n HARMONIC 30 1 0\nHARMONIC_END\n", 2},
      {"FLUX_BEGIN\n FLUX_CONSTANT 3\nFLUX_END\n", 1},
      // The nested kinds need a parent's files: they are read in the parent tests.
      {"WSE_BEGIN\n WSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\n"
       "TIDAL_DATABASE_BEGIN\n NAME EC2001\nTIDAL_DATABASE_END\n",
       9},
      {"TIDAL_DATABASE_BEGIN\n NAME EC2001\nTIDAL_DATABASE_END\n"
       "VEL_BEGIN\n VEL_CONSTITUENTS TIDAL_DATABASE\nVEL_END\n"
       "WSE_BEGIN\n WSE_CONSTITUENTS TIDAL_DATABASE\nWSE_END\n",
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    BND_DEFAULTS();
    read_quiet(block(c.inner));
    const auto& b = bnd_def;
    const int counts[] = {b.nfluxbnd,    b.ntidebnd,     b.nwsebnd,     b.nmwsebnd,
                          b.nmwsevelbnd, b.nxshorebnd,   b.nnestwsebnd, b.nnestwsevelbnd,
                          b.ntdbwsebnd,  b.ntdbwsevelbnd};
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(counts[k - 1], k == c.kind ? 1 : 0) << "kind " << k;
  }
}

TEST_F(BndCards, RecordsGetTheStringAndTheValuesOfTheirBlocks) {
  read_quiet(
      block("WSE_BEGIN\n WSE_CONSTANT 1.5\n WSE_OFFSET 20 cm\nWSE_END\n") +
      "BOUNDARY_BEGIN\n NODESTRING bay.h5 \"Strings/Sea\"\n VEL_BEGIN\n  VEL_DATA bay.h5 Vel\n"
      " VEL_END\nBOUNDARY_END\n");
  const auto& b = bnd_def;
  ASSERT_EQ(b.nwsebnd, 1);
  const auto& w = b.wsebnd(1);
  EXPECT_EQ(w.strtype, 1);
  EXPECT_EQ(w.id, 1);
  EXPECT_EQ(w.bidpath, "1");
  EXPECT_EQ(w.bidfile, (dir / "bay.bid").string());
  EXPECT_FLOAT_EQ(w.wseconst, 1.5f);
  EXPECT_NEAR(w.offset, 0.2, 1e-7);
  EXPECT_TRUE(w.datafile.empty());
  EXPECT_EQ(w.order, 2);
  EXPECT_TRUE(w.adjust);

  // A velocity block alone: the level series come from the string's own file.
  ASSERT_EQ(b.nmwsevelbnd, 1);
  EXPECT_EQ(b.mwsevelbnd(1).wsefile, (dir / "bay.h5").string());
  EXPECT_EQ(b.mwsevelbnd(1).wsepath, "Strings/Sea");
  EXPECT_EQ(b.mwsevelbnd(1).strtype, 2);
}

TEST_F(BndCards, ADatasetPathBeforeTheStringLiesInTheBoundaryIdFile) {
  test::write_file(dir / "bay.h5", "");
  read_quiet(
      "BOUNDARY_BEGIN\n WSE_BEGIN\n  WSE_CURVE Sea/Level\n WSE_END\n"
      " CELLSTRING bay.h5 \"Strings/Sea\"\nBOUNDARY_END\n");
  ASSERT_EQ(bnd_def.nwsebnd, 1);
  EXPECT_EQ(bnd_def.wsebnd(1).datafile, (dir / "bay.h5").string());
  EXPECT_EQ(bnd_def.wsebnd(1).datapath, "Sea/Level");
}

TEST_F(BndCards, FluxBlockValuesAreClampedAndItsUnitsCoded) {
  test::write_file(dir / "river.xys", "");
  struct Case {
    const char* lines;
    int units;
  };
  const Case cases[] = {
      {" FLUX_CONSTANT 5.0 ft^3/s\n", 2},
      {" FLUX_CONSTANT 5.0 ! per cell\n", 0},
      {" FLUX_CONSTANT 5.0\n", 0},
      {" FLUX_CONSTANT 5.0 m^3/s\n", 1},
      {" FLUX_UNITS CUBIC_FEET_PER_SECOND_PER_BOUNDARY\n FLUX_VALUE 5.0\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    BND_DEFAULTS();
    read_quiet(block(std::string("FLUX_BEGIN\n") + c.lines + "FLUX_END\n"));
    ASSERT_EQ(bnd_def.nfluxbnd, 1);
    EXPECT_EQ(bnd_def.fluxbnd(1).units, c.units);
    EXPECT_EQ(bnd_def.fluxbnd(1).fluxtype, 1);
    EXPECT_FLOAT_EQ(bnd_def.fluxbnd(1).fluxconst, 5.0f);
  }

  BND_DEFAULTS();
  read_quiet(
      block("FLUX_BEGIN\n FLUX_CURVE river.xys\n CONVEYANCE 2\n ORDER 0\n TIME_SMOOTH_WIDTH 12\n"
            " TIME_SMOOTH_ITER 7\n INFLOW_DIRECTION 45\nFLUX_END\n"));
  ASSERT_EQ(bnd_def.nfluxbnd, 1);
  const auto& f = bnd_def.fluxbnd(1);
  EXPECT_EQ(f.fluxtype, 2);
  EXPECT_EQ(f.datafile, (dir / "river.xys").string());
  EXPECT_FLOAT_EQ(f.conveyance, 1.0f);
  EXPECT_EQ(f.order, 1);
  EXPECT_EQ(f.smoothwidth, 9);
  EXPECT_EQ(f.smoothiter, 3);
  EXPECT_FLOAT_EQ(f.inflowdir, 45.0f) << "kept as given until the grid angle is known";
}

// A discharge's units word: after FLUX_CONSTANT's value, after FLUX_CURVE's file (and dataset
// path), or on a FLUX_UNITS line, one word for the discharge; a discharge given twice stops.
// The FLUX_BEGIN line is line 3, its cards from line 4.
TEST_F(BndCards, ADischargeTakesOneUnitsWordAndOneForcing) {
  test::write_file(dir / "river.xys", "");
  test::write_file(dir / "river.h5", "");
  struct Case {
    const char* lines;
    int units;                   // code taken (-1: the run stops)
    const char* stop = nullptr;  // the stop's first line
    int first = 0, second = 0;   // the lines it names (0: one line only, or none)
  };
  const Case cases[] = {
      {" FLUX_CURVE river.xys m^3/s\n", 1},
      {" FLUX_CURVE river.xys ft^3/s\n", 2},
      {" FLUX_CURVE river.xys\n", 0},
      {" FLUX_CURVE river.xys ! per cell\n", 0},
      {" FLUX_CURVE river.h5 Flow/River ft^3/s\n", 2},
      {" FLUX_CURVE river.xys m^3/s\n FLUX_UNITS m^3/sec\n", 1},
      {" FLUX_UNITS m^3/s ! for the whole mouth\n FLUX_CONSTANT 30\n", 1},
      {" FLUX_CURVE river.xys m^3/s\n FLUX_UNITS m^3/s/cell\n", -1,
       "ERROR: Two units words for one discharge in a flux block", 4, 5},
      {" FLUX_UNITS ft^3/s\n FLUX_CURVE river.xys m^3/s\n", -1,
       "ERROR: Two units words for one discharge in a flux block", 4, 5},
      {" FLUX_CURVE river.xys cfs\n", -1, "ERROR: Unrecognized Flux Units cfs", 4, 0},
      {" FLUX_CURVE river.h5 ft^3/s\n", -1,
       "ERROR: Invalid value river.h5 ft^3/s for card FLUX_CURVE", 4, 0},
      {" FLUX_UNITS m^3/s m^3/s/cell\n FLUX_CONSTANT 30\n", -1,
       "ERROR: Card FLUX_UNITS takes one units word: m^3/s m^3/s/cell", 4, 0},
      {" FLUX_CURVE river.xys\n FLUX_CONSTANT 30\n", -1,
       "ERROR: Two forcings for one boundary: two discharges", 4, 5},
      {" FLUX_CONSTANT 30\n FLUX_CURVE river.xys\n", -1,
       "ERROR: Two forcings for one boundary: two discharges", 4, 5},
      {" FLUX_CONSTANT 30\n FLUX_CONSTANT 40\n", -1,
       "ERROR: Two forcings for one boundary: two discharges", 4, 5},
  };
  const std::string file = (dir / "bay.zrcards").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    BND_DEFAULTS();
    const std::string text = block(std::string("FLUX_BEGIN\n") + c.lines + "FLUX_END\n");
    if (c.units >= 0) {
      read_quiet(text);
      ASSERT_EQ(bnd_def.nfluxbnd, 1);
      EXPECT_EQ(bnd_def.fluxbnd(1).units, c.units);
      continue;
    }
    const std::string out = read_stops(text);
    EXPECT_NE(out.find(c.stop), std::string::npos) << out;
    for (int line : {c.first, c.second}) {
      if (line == 0) continue;
      EXPECT_NE(out.find(fmt::format("  Line {} of {}", line, file)), std::string::npos)
          << line << "\n"
          << out;
    }
    EXPECT_EQ(records(), 0);
  }
}

// A series file of a kind its card does not read stops the run as the block is read, naming
// the card and the line the user wrote and the boundary; the levels of a VEL_DATA boundary
// without WSE_DATA come from the cell-string file, which the stop says.
TEST_F(BndCards, ASeriesFileOfAnotherKindStopsAtTheCardWritten) {
  test::write_file(dir / "level.tsd", "");
  struct Case {
    const char* inner;  // from line 4, under NAME "West sea" on line 2
    const char* file;   // named by the stop
    const char *card, *line, *kinds;
  };
  const Case cases[] = {
      {" VEL_BEGIN\n  VEL_DATA bay.h5 Vel\n VEL_END\n", "bay.bid", "VEL_DATA",
       "  Line 5 of {}: VEL_DATA bay.h5 Vel", "*.h5"},
      {" WSE_BEGIN\n  WSE_CURVE bay.bid\n WSE_END\n", "bay.bid", "WSE_CURVE",
       "  Line 5 of {}: WSE_CURVE bay.bid", "*.h5, *.xys or *.tsd"},
      {" FLUX_BEGIN\n  FLUX_CURVE level.tsd\n FLUX_END\n", "level.tsd", "FLUX_CURVE",
       "  Line 5 of {}: FLUX_CURVE level.tsd", "*.h5 or *.xys"},
  };
  const std::string file = (dir / "bay.zrcards").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    BND_DEFAULTS();
    const std::string out =
        read_stops("BOUNDARY_BEGIN\n NAME \"West sea\"\n CELLSTRING bay.bid 1\n" +
                   std::string(c.inner) + "BOUNDARY_END\n");
    const std::string expected =
        fmt::format("ERROR: Unsupported boundary series file type\n  File: {}\n  Card: {}\n",
                    (dir / c.file).string(), c.card) +
        fmt::format(fmt::runtime(c.line), file) + "\n" +
        fmt::format("  The boundary block on line 1 of {} (NAME West sea)\n", file);
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    EXPECT_NE(out.find(fmt::format("  Series files must be {}\n", c.kinds)), std::string::npos)
        << out;
  }
  const std::string out = read_stops(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n VEL_BEGIN\n  VEL_DATA bay.h5 Vel\n VEL_END\n"
      "BOUNDARY_END\n");
  EXPECT_NE(out.find("  Without WSE_DATA the levels of a VEL_DATA boundary are read from its "
                     "cell-string file"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("WSE_DATA\n"), std::string::npos) << "no card the user did not write\n" << out;
}

TEST_F(BndCards, CardDirectionsTurnIntoTheGridFrame) {
  // The stored grid angle is 360 - GRID_ANGLE; a direction is 90 - angle - value in 0..360.
  struct Case {
    float gridangle, value, stored;
  };
  const Case cases[] = {{0, 0, 90}, {120, 0, 330}, {0, 90, 0}, {0, 180, 270}, {0, -300, 30}};
  for (const auto& c : cases) {
    grid_def.gridangle = c.gridangle;
    EXPECT_FLOAT_EQ(bnd_card_direction(c.value), c.stored)
        << "grid angle " << c.gridangle << ", card " << c.value;
  }
}

TEST_F(BndCards, TidalBlockKeepsEveryConstituentToItsEndWord) {
  // Twelve known constituents, more than any fixed line limit of ten would keep.
  const char* names[] = {"M2", "S2", "N2", "K1", "O1", "K2", "P1", "Q1", "M4", "MS4", "MN4", "2N2"};
  std::string lines = " AMPLITUDE_UNITS ft\n PHASE_UNITS deg\n";
  for (int k = 0; k < 12; ++k)
    lines += std::string(" CONSTITUENT ") + names[k] + " " + std::to_string(0.1 * (k + 1)) + " " +
             std::to_string(10 * k) + "\n";
  const std::string out =
      read_quiet(block("TIDAL_CONSTITUENTS_BEGIN\n" + lines + "TIDAL_CONSTITUENTS_END\n"));
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& t = bnd_def.tidebnd(1);
  EXPECT_TRUE(t.tidal);
  ASSERT_EQ(t.ncons, 12);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(t.conname(k), names[k - 1]);
    EXPECT_NEAR(t.amp(k), 0.1 * k * 0.3048, 1e-6) << names[k - 1];
    EXPECT_NEAR(t.phase(k), 10.0 * (k - 1) * kPi / 180.0, 1e-9) << names[k - 1];
  }
}

TEST_F(BndCards, RepeatedConstituentReplacesTheEarlier) {
  const std::string out =
      read_quiet(block("TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT M2 0.5 10\n ! CONSTITUENT M4 1 0\n"
                       " ! a comment\n CONSTITUENT M2 0.7 20\n CONSTITUENT S2 0.2 0\nTIDAL_END\n"));
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& t = bnd_def.tidebnd(1);
  ASSERT_EQ(t.ncons, 2);
  EXPECT_EQ(t.conname(1), "M2");
  EXPECT_FLOAT_EQ(t.amp(1), 0.7f);
  EXPECT_NEAR(t.phase(1), 20.0 * kPi / 180.0, 1e-12);
  EXPECT_EQ(t.conname(2), "S2");
  EXPECT_NE(out.find("WARNING: Constituent M2 given twice"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 7 of"), std::string::npos) << out;
}

// A constituent name matches its table entry whatever its case, and is kept in the table's
// spelling; a name the table does not hold (XX9, or M2 written MM2) stops the run naming the
// card, its line and the names the table holds.
TEST_F(BndCards, ConstituentNamesInAnyCaseAndUnknownNamesStop) {
  struct Case {
    const char* written;
    const char* kept;  // nullptr: the run stops
  };
  const Case cases[] = {{"m2", "M2"},     {"K1", "K1"},     {"2mk3", "2MK3"}, {"Msf", "MSF"},
                        {"XX9", nullptr}, {"MM2", nullptr}, {"M2x", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    bnd_def = BndDef{};
    const std::string text =
        block("TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT S2 0.2 0\n CONSTITUENT " +
              std::string(c.written) + " 0.5 10\nTIDAL_END\n");
    if (c.kept) {
      read_quiet(text);
      ASSERT_EQ(bnd_def.ntidebnd, 1);
      ASSERT_EQ(bnd_def.tidebnd(1).ncons, 2);
      EXPECT_EQ(bnd_def.tidebnd(1).conname(2), c.kept);
      continue;
    }
    const std::string out = read_stops(text);
    EXPECT_NE(out.find("ERROR: Unknown tidal constituent " + std::string(c.written) +
                       " on card CONSTITUENT"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  Line 5 of "), std::string::npos) << out;
    EXPECT_NE(out.find("bay.zrcards:  CONSTITUENT " + std::string(c.written)), std::string::npos)
        << out;
    EXPECT_NE(out.find("The constituents the model knows (in any case): M2 S2 N2 K1"),
              std::string::npos)
        << out;
  }
}

TEST_F(BndCards, HarmonicComponentsAreConvertedToRadians) {
  read_quiet(
      block("HARMONIC_BEGIN\n INCIDENT_ANGLE 30\n HARMONIC 28.9841042 0.8 0\n"
            " HARMONIC 30 30 3\n AMPLITUDE_UNITS cm\n SPEED_UNITS rad\n PHASE_UNITS rad\n"
            "HARMONIC_END\n"));
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& t = bnd_def.tidebnd(1);
  EXPECT_FALSE(t.tidal);
  ASSERT_EQ(t.ncons, 2);
  // Units apply to the whole block, whatever the line order.
  EXPECT_NEAR(t.speed(1), 28.9841042, 1e-9);
  EXPECT_NEAR(t.amp(1), 0.008, 1e-9);
  EXPECT_NEAR(t.phase(2), 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(t.incdir, 30.0) << "kept as given until the grid angle is known";

  BND_DEFAULTS();
  read_quiet(block("HARMONIC_BEGIN\n HARMONIC 90 0.5 30\nHARMONIC_END\n"));
  EXPECT_NEAR(bnd_def.tidebnd(1).speed(1), kPi / 2.0, 1e-12);
  EXPECT_NEAR(bnd_def.tidebnd(1).phase(1), kPi / 6.0, 1e-12);
}

// A constituent's amplitude lies between 0 and 100 m and its phase between -360 and 360
// degrees once the block's units are applied (the units may follow the lines they apply to);
// the older lists are in m and degrees. Each value just inside a bound is read, each just
// outside stops naming the line of the constituent, the value as written and the rule.
TEST_F(BndCards, ConstituentAmplitudesAndPhasesLieWithinTheirRangeInTheBlocksUnits) {
  struct Case {
    std::string what, text;
    int line;          // of the constituent, in the card file
    std::string stop;  // empty: read
  };
  const auto tidal = [](const std::string& inner) {
    return block("TIDAL_CONSTITUENTS_BEGIN\n" + inner + "TIDAL_END\n");
  };
  const auto harmonic = [](const std::string& inner) {
    return block("HARMONIC_BEGIN\n" + inner + "HARMONIC_END\n");
  };
  const Case cases[] = {
      {"100 m", tidal(" CONSTITUENT M2 100 0\n"), 4, ""},
      {"0 m and -360 deg", tidal(" CONSTITUENT M2 0 -360\n"), 4, ""},
      {"10000 cm, the units after the line",
       tidal(" CONSTITUENT M2 10000 0\n AMPLITUDE_UNITS cm\n"), 4, ""},
      {"6.28 rad", harmonic(" HARMONIC 28.98 0.5 6.28\n PHASE_UNITS rad\n"), 4, ""},
      {"100.5 m", tidal(" CONSTITUENT M2 100.5 0\n"), 4,
       "ERROR: Invalid amplitude 100.5 on card CONSTITUENT\n  A tidal amplitude must lie between 0 "
       "and 100 m\n  Line 4 of "},
      {"10050 cm", tidal(" AMPLITUDE_UNITS cm\n CONSTITUENT M2 10050 0\n"), 5,
       "ERROR: Invalid amplitude 10050 on card CONSTITUENT\n  A tidal amplitude must lie between 0 "
       "and 100 m (converted from cm)\n  Line 5 of "},
      {"-0.1 m", harmonic(" HARMONIC 28.98 -0.1 0\n"), 4,
       "ERROR: Invalid amplitude -0.1 on card HARMONIC\n"},
      {"360.5 deg", tidal(" CONSTITUENT M2 0.5 360.5\n"), 4,
       "ERROR: Invalid phase 360.5 on card CONSTITUENT\n  A tidal phase must lie between -360 and "
       "360 deg\n  Line 4 of "},
      {"6.3 rad", harmonic(" HARMONIC 28.98 0.5 6.3\n PHASE_UNITS rad\n"), 4,
       "ERROR: Invalid phase 6.3 on card HARMONIC\n  A tidal phase must lie between -360 and 360 "
       "deg (converted from rad)\n  Line 4 of "},
      {"an older list's 100.5 m", "TIDAL_CONSTITUENTS_BEGIN\nM2 100.5 0\nTIDAL_CONSTITUENTS_END\n",
       2,
       "ERROR: Invalid amplitude 100.5 on card M2\n  A tidal amplitude must lie between 0 and 100 "
       "m"},
      {"an older list's -0.5 m", "HARMONIC_BEGIN\nsemi -0.5 0 0.5\nHARMONICS_END\n", 2,
       "ERROR: Invalid amplitude -0.5 on card semi\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BND_DEFAULTS();
    if (c.stop.empty()) {
      read_quiet(c.text);
      continue;
    }
    const std::string out = read_stops(c.text);
    EXPECT_NE(out.find(c.stop), std::string::npos) << out;
    EXPECT_NE(out.find("Line " + std::to_string(c.line) + " of " + (dir / "bay.zrcards").string()),
              std::string::npos)
        << out;
  }
}

TEST_F(BndCards, BlocksWithoutForcingWarnAndMakeNoRecord) {
  struct Case {
    const char* inner;
    const char* warning;
  };
  const Case cases[] = {
      {"", "WARNING: The boundary block on line 1 of"},
      {"WSE_BEGIN\nWSE_END\n", "WARNING: The boundary block on line 1 of"},
      {"WSE_BEGIN\nWSE_OFFSET 0.2\nWSE_END\n", "WARNING: The boundary block on line 1 of"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    BND_DEFAULTS();
    const std::string out = read_quiet(block(c.inner));
    EXPECT_NE(out.find(c.warning), std::string::npos) << out;
  }
  EXPECT_EQ(records(), 0);
  BND_DEFAULTS();
  read_quiet(block(""));
  EXPECT_EQ(records(), 0);
}

TEST_F(BndCards, ContradictoryOrIncompleteBlocksStopTheRun) {
  // Each stop names the card file and the line at fault (the block's BOUNDARY_BEGIN on line 1,
  // its CELLSTRING on line 2, the sub-block from line 3).
  struct Case {
    std::string text;
    const char* message;
    const char* where;
  };
  const Case cases[] = {
      {block("FLUX_BEGIN\n FLUX_CONSTANT 1\nFLUX_END\nWSE_BEGIN\n WSE_CONSTANT 1\nWSE_END\n"),
       "ERROR: Invalid boundary specification", "  The boundary block on line 1 of "},
      {block("FLUX_BEGIN\n CONVEYANCE 0.7\nFLUX_END\n"),
       "ERROR: The flux block has no FLUX_CONSTANT card", "  Block of line 3 of "},
      {block("TIDAL_CONSTITUENTS_BEGIN\n ! CONSTITUENT M2 1 0\nTIDAL_END\n"),
       "ERROR: The tidal constituents block has no CONSTITUENT card", "  Block of line 3 of "},
      {block("FLUX_BEGIN\n FLUX_CONSTANT 5.0 furlongs\nFLUX_END\n"),
       "ERROR: Unrecognized Flux Units furlongs", "  The FLUX_BEGIN block on line 3 of "},
      {block("WSE_BEGIN\n WSE_DATA bay.h5 Levels\n WSE_GRADIENTS 0.001 0\nWSE_END\n"),
       "ERROR: Cannot specify wse gradients for ", "  Line 5 of "},
      // the gradients before the levels they cannot go with
      {block("WSE_BEGIN\n WSE_GRADIENTS 0.001 0\nWSE_END\nWSE_BEGIN\n WSE_DATA bay.h5 Levels\n"
             "WSE_END\n"),
       "ERROR: Cannot specify wse gradients for ", "  Line 4 of "},
      {block("WSE_BEGIN\n WSE_CONSTITUENTS LUNAR\nWSE_END\n"),
       "ERROR: Invalid value LUNAR for card WSE_CONSTITUENTS", "  Line 4 of "},
      {block("VEL_BEGIN\n VEL_CONSTITUENTS TIDAL\nVEL_END\n"),
       "ERROR: Invalid value TIDAL for card VEL_CONSTITUENTS", "  Line 4 of "},
      {"BOUNDARY_BEGIN\n WSE_BEGIN\n  WSE_CONSTANT 1\n WSE_END\nBOUNDARY_END\n",
       "ERROR: The boundary block has no CELLSTRING card (nor NODESTRING)",
       "  Block of line 1 of "},
      {block("FLUX_BEGIN\n FLUX_CONSTANT 3\nFLUX_END\nPARENT_BEGIN\n GRID_FILE bay.bid\n"
             "PARENT_END\n"),
       "ERROR: Invalid boundary specification", "  Line 6 of "},
      {block("TIDAL_DATABASE_BEGIN\n NAME LEPROVOST\n CONSTITUENTS 3 M2 S2\n"
             "TIDAL_DATABASE_END\n"),
       "ERROR: The CONSTITUENTS card gives 3 constituents and 2 names", "  Line 5 of "},
  };
  for (const auto& c : cases) {
    BND_DEFAULTS();
    const std::string out = read_stops(c.text);
    EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
    EXPECT_NE(out.find(std::string(c.where) + (dir / "bay.zrcards").string()), std::string::npos)
        << c.text << "\n"
        << out;
  }
}

// A word a block does not know is passed over with a warning naming it, the block and the
// line; the block's other lines still count. The salinity word of a boundary block is claimed
// without a word.
TEST_F(BndCards, UnknownKeywordsInBlocksAreNamed) {
  struct Case {
    std::string text;
    const char* block;
    int begin, line;
    const char* word;
  };
  const Case cases[] = {
      {block("WSE_BEGIN\n WSE_CONSTANT 1\n WSE_OFSET 0.2\nWSE_END\n"), "WSE_BEGIN", 3, 5,
       "WSE_OFSET"},
      {block("FLUX_BEGIN\n FLUX_CONSTANT 1\n FLUX_UNIT m^3/s\nFLUX_END\n"), "FLUX_BEGIN", 3, 5,
       "FLUX_UNIT"},
      {block("VEL_BEGIN\n VEL_DATA bay.h5 Vel\n VEL_OUT ON\nVEL_END\n"
             "WSE_BEGIN\n WSE_DATA bay.h5 Levels\nWSE_END\n"),
       "VEL_BEGIN", 3, 5, "VEL_OUT"},
      {block("TIDAL_CONSTITUENTS_BEGIN\n CONSTITUENT M2 0.5 10\n AMPLITUDE_UNIT ft\n"
             "TIDAL_CONSTITUENTS_END\n"),
       "TIDAL_CONSTITUENTS_BEGIN", 3, 5, "AMPLITUDE_UNIT"},
      {block("HARMONIC_BEGIN\n HARMONIC 30 0.5 10\n SPEED_UNIT deg\nHARMONIC_END\n"),
       "HARMONIC_BEGIN", 3, 5, "SPEED_UNIT"},
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n NAMES West\n WSE_BEGIN\n  WSE_CONSTANT 1\n"
       " WSE_END\nBOUNDARY_END\n",
       "BOUNDARY_BEGIN", 1, 3, "NAMES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    BND_DEFAULTS();
    const std::string out = read_quiet(c.text);
    const std::string warning =
        fmt::format("WARNING: Unknown keyword {} in the {} block that starts at line {} of {}\n",
                    c.word, c.block, c.begin, (dir / "bay.zrcards").string());
    EXPECT_NE(out.find(warning), std::string::npos) << out;
    EXPECT_NE(out.find(fmt::format("  Line {} of ", c.line)), std::string::npos) << out;
    EXPECT_EQ(records(), 1) << out;
  }
  BND_DEFAULTS();
  const std::string quiet =
      read_quiet(block("SALINITY_BLOCK\nWSE_BEGIN\n WSE_CONSTANT 1\nWSE_END\n"));
  EXPECT_EQ(quiet.find("WARNING"), std::string::npos) << quiet;
  EXPECT_EQ(records(), 1);
}

TEST_F(BndCards, UnclosedBlocksStopNamingTheFileAndTheBeginLine) {
  struct Case {
    std::string text;
    int first;        // the line of the unclosed block's begin card
    const char* end;  // its end card
    int met;          // the line it cannot hold (0: the file ends first)
  };
  const Case cases[] = {
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n  WSE_CONSTANT 1\nBOUNDARY_END\n", 3,
       "WSE_BOUNDARY_END", 5},
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n HARMONIC_BEGIN\n  HARMONIC 30 1 0\n", 3,
       "HARMONIC_CONSTITUENTS_END", 0},
      {"\nBOUNDARY_BEGIN\n CELLSTRING bay.bid 1\nEND_PARAMETERS\n", 2, "BOUNDARY_END", 4},
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\nBOUNDARY_BEGIN\n", 1, "BOUNDARY_END", 3},
      // a sub-block meets another sub-block's begin line: its own end line is missing
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n FLUX_BEGIN\n  FLUX_CONSTANT 3\n WSE_BEGIN\n", 3,
       "FLUX_BOUNDARY_END", 5},
  };
  const std::string file = (dir / "bay.zrcards").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BND_DEFAULTS();
    const std::string out = read_stops(c.text);
    const std::string begin = card_file.lines[static_cast<std::size_t>(c.first - 1)];
    EXPECT_NE(
        out.find(fmt::format("ERROR: The block that starts at line {} of {}\n", c.first, file)),
        std::string::npos)
        << out;
    if (c.met == 0) {
      EXPECT_NE(
          out.find(fmt::format("({}) has no {} line before the end of the file.", begin, c.end)),
          std::string::npos)
          << out;
    } else {
      EXPECT_NE(out.find(fmt::format("({}) has no {} line before another block or the end of the "
                                     "cards:\n  Line {} of {}: {}",
                                     begin, c.end, c.met, file,
                                     card_file.lines[static_cast<std::size_t>(c.met - 1)])),
                std::string::npos)
          << out;
    }
  }
}

TEST_F(BndCards, GrowingAKindKeepsTheRecordsBefore) {
  read_quiet(block("HARMONIC_BEGIN\n HARMONIC 30 1 10\n HARMONIC 15 2 20\nHARMONIC_END\n") +
             block("HARMONIC_BEGIN\n HARMONIC 45 3 30\nHARMONIC_END\n"));
  ASSERT_EQ(bnd_def.ntidebnd, 2);
  const auto& t = bnd_def.tidebnd(1);
  ASSERT_EQ(t.ncons, 2);
  EXPECT_FLOAT_EQ(t.amp(2), 2.0f);
  EXPECT_NEAR(t.phase(2), 20.0 * kPi / 180.0, 1e-12);
  EXPECT_EQ(bnd_def.tidebnd(2).ncons, 1);
  // New records carry their kind's defaults.
  BC_GROW_FLUX();
  const auto& f = bnd_def.fluxbnd(bnd_def.nfluxbnd);
  EXPECT_EQ(f.fluxtype, 2);
  EXPECT_FLOAT_EQ(f.conveyance, 0.667f);
  EXPECT_FLOAT_EQ(f.inflowdir, -999.0f);
  EXPECT_EQ(f.order, 1);
  EXPECT_EQ(f.units, 0);
  BC_GROW_TIDAL();
  const auto& n = bnd_def.tidebnd(3);
  EXPECT_TRUE(n.tidal);
  EXPECT_TRUE(n.adjust);
  EXPECT_DOUBLE_EQ(n.incdir, -999.0);
}

TEST_F(BndCards, OtherCardsAreLeftToTheNextReader) {
  bool found = true;
  BND_CARDS("GRID_ANGLE", found);
  EXPECT_FALSE(found);
  card_file_set_text(dir / "bay.zrcards", block(""));
  std::string line;
  card_next_line(line);
  ConsoleCapture cap;
  BND_CARDS("BOUNDARY_BEGIN", found);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zor
