// The TIDAL_DATABASE sub-block of a boundary block: the kind it makes (with or without a VEL
// sub-block), the database name, path, constituent list, projection and smoothing it stores in
// the record, and the lines it rejects.
#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "grid/grid_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/run_def.h"

namespace zor {
namespace {

class BndTidedbCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    BND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    test::write_file(dir / "bay.bid", "1\n1\n1\n");
  }
  void TearDown() override { card_file_close(); }

  // Offers every card of the text to the boundary reader, as the card loop does.
  void offer(const std::string& text) { test::offer_cards(BND_CARDS, dir / "bay.zrcards", text); }
  // The same; returns the console output.
  std::string read(const std::string& text) {
    ConsoleCapture cap;
    offer(text);
    return cap.output();
  }
  // A boundary block with a WSE sub-block (offset 0.25) around the given lines.
  static std::string block(const std::string& inner) {
    return "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n   WSE_OFFSET 0.25\n  WSE_END\n" +
           inner + "BOUNDARY_END\n";
  }
  static std::string database(const std::string& lines) {
    return "  TIDAL_DATABASE_BEGIN\n" + lines + "  TIDAL_DATABASE_END\n";
  }

  test::TempDir dir;
};

TEST_F(BndTidedbCards, ADatabaseSubBlockMakesKindNineOrWithAVelSubBlockKindTen) {
  read(block(database("   NAME EC2001\n")));
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  EXPECT_EQ(bnd_def.ntdbwsevelbnd, 0);
  const auto& r9 = bnd_def.tdbwsebnd(1);
  EXPECT_EQ(r9.dbname, "EC2001");
  EXPECT_DOUBLE_EQ(r9.offset, 0.25);
  EXPECT_EQ(r9.bidpath, "1");
  // A new record carries no constituents until the initialisation.
  EXPECT_EQ(r9.ncells, 0);
  EXPECT_EQ(r9.ncons, 0);
  EXPECT_EQ(r9.smoothiter, -999);
  EXPECT_EQ(r9.smoothwidth, -999);

  BND_DEFAULTS();
  // An empty VEL sub-block is enough; a WSE sub-block of modifiers keeps the database's level.
  read(
      "BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n  WSE_OFFSET 0.1\n WSE_END\n"
      " VEL_BEGIN\n VEL_END\n" +
      database("   DATABASE_NAME ENPAC2003\n") + "BOUNDARY_END\n");
  EXPECT_EQ(bnd_def.ntdbwsebnd, 0);
  EXPECT_EQ(bnd_def.nwsebnd, 0);
  ASSERT_EQ(bnd_def.ntdbwsevelbnd, 1);
  EXPECT_EQ(bnd_def.tdbwsevelbnd(1).dbname, "ENPAC2003");
  EXPECT_NEAR(bnd_def.tdbwsevelbnd(1).offset, 0.1, 1e-7);

  // A constant level of its own and a database's are two levels: the run stops at both lines.
  BND_DEFAULTS();
  ConsoleCapture cap;
  EXPECT_THROW(offer("BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n WSE_BEGIN\n  WSE_CONSTANT 1.0\n"
                     " WSE_END\n" +
                     database("   DATABASE_NAME ENPAC2003\n") + "BOUNDARY_END\n"),
               FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Two forcings for one boundary: two water levels"),
            std::string::npos)
      << cap.output();
  EXPECT_NE(cap.output().find("  Line 4 of "), std::string::npos) << cap.output();
  EXPECT_NE(cap.output().find("  Line 6 of "), std::string::npos) << cap.output();
}

TEST_F(BndTidedbCards, WithoutAWseSubBlockTheRunIsWarnedAndTheOffsetIsZero) {
  const std::string out =
      read("BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n" +
           database("  NAME LEPROVOST\n  CONSTITUENTS 1 M2\n") + "BOUNDARY_END\n");
  EXPECT_NE(out.find("WARNING: WSE block not specified for tidal database BC"), std::string::npos)
      << out;
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  EXPECT_DOUBLE_EQ(bnd_def.tdbwsebnd(1).offset, 0.0);
}

TEST_F(BndTidedbCards, CardsStoreTheirValues) {
  struct Case {
    const char* lines;
    int ntc;
    std::string names;  // the names joined by ","
    const char* dbname;
    const char* dbpath;
    int smoothiter, smoothwidth;
  };
  const Case cases[] = {
      {"   CONSTITUENTS 3 M2 S2 K1\n", 3, "M2,S2,K1", "", "", -999, -999},
      // Names are cut to 6 characters; a trailing comment is not a name.
      {"   CONSTITUENTS 2 LONGNAME1 2N2 ! two\n", 2, "LONGNA,2N2", "", "", -999, -999},
      {"   CONSTITUENTS 0\n", 0, "", "", "", -999, -999},
      // The database name keeps its first 10 characters and its case.
      {"   TIDAL_DATABASE_NAME LEPROVOSTXYZ\n   CONSTITUENTS 1 M2\n", 1, "M2", "LEPROVOSTX", "",
       -999, -999},
      {"   NAME fes2004\n", 0, "", "fes2004", "", -999, -999},
      // A path gets a separator when it ends without one.
      {"   PATH data/tides\n", 0, "", "", "data/tides/", -999, -999},
      {"   DATABASE_PATH \"my tides/\"\n", 0, "", "", "my tides/", -999, -999},
      {"   TIDAL_DATABASE_PATH C:\\tides\\\n", 0, "", "", "C:\\tides\\", -999, -999},
      // Odd smoothing widths are raised by one.
      {"   SMOOTHING_ITERATIONS 2\n   SMOOTHING_WIDTH 3\n", 0, "", "", "", 2, 4},
      {"   SMOOTH_ITERATIONS 1\n   SMOOTH_WIDTH 4\n", 0, "", "", "", 1, 4},
      {"   SMOOTHING_ITER 0\n   SMOOTHING_WIDTH 5\n", 0, "", "", "", 0, 6},
      // Comments and unknown words are passed over.
      {"   ! a comment\n   TIDE_MODEL FES\n   NAME FES952\n   CONSTITUENTS 1 M2\n", 1, "M2",
       "FES952", "", -999, -999},
  };
  for (const auto& c : cases) {
    BND_DEFAULTS();
    // A block needs its database's name: one that gives none here is given EC2001's.
    const std::string name = *c.dbname ? "" : "   NAME EC2001\n";
    read(block(database(c.lines + name)));
    ASSERT_EQ(bnd_def.ntdbwsebnd, 1) << c.lines;
    const auto& r = bnd_def.tdbwsebnd(1);
    EXPECT_EQ(r.ntc, c.ntc) << c.lines;
    std::string names;
    for (int k = 1; k <= r.tcnames.size(); ++k) names += (k > 1 ? "," : "") + r.tcnames(k);
    EXPECT_EQ(names, c.names) << c.lines;
    EXPECT_EQ(r.dbname, *c.dbname ? c.dbname : "EC2001") << c.lines;
    EXPECT_EQ(r.dbpath, c.dbpath) << c.lines;
    EXPECT_EQ(r.smoothiter, c.smoothiter) << c.lines;
    EXPECT_EQ(r.smoothwidth, c.smoothwidth) << c.lines;
  }
}

TEST_F(BndTidedbCards, AProjectionBlockIsStoredAndASecondListReplacesTheFirst) {
  const std::string out = read(
      block(database("   HORIZONTAL_PROJECTION_BEGIN\n    COORDINATE_DATUM NAD27\n"
                     "    COORDINATE_SYSTEM GEOGRAPHIC\n    COORDINATE_UNITS DEGREES\n"
                     "   HORIZONTAL_PROJECTION_END\n   CONSTITUENTS 2 M2 S2\n   CONSTITUENTS 1 K1\n"
                     "   NAME EC2001\n")));
  ASSERT_EQ(bnd_def.ntdbwsebnd, 1);
  const auto& r = bnd_def.tdbwsebnd(1);
  EXPECT_EQ(r.proj.hdatum, kDatumNad27);
  EXPECT_EQ(r.proj.hsystem, kSysGeographic);
  EXPECT_EQ(r.proj.hunits, kUnitDegrees);
  ASSERT_EQ(r.ntc, 1);
  EXPECT_EQ(r.tcnames(1), "K1");
  EXPECT_NE(out.find("WARNING: A second CONSTITUENTS card replaces the first"), std::string::npos)
      << out;
  // Without a projection block the record keeps the local defaults.
  BND_DEFAULTS();
  read(block(database("   NAME EC2001\n")));
  EXPECT_EQ(bnd_def.tdbwsebnd(1).proj.hdatum, kDatumLocal);
}

TEST_F(BndTidedbCards, BadListsAndUnclosedSubBlocksStopNamingTheLine) {
  struct Case {
    std::string text;
    const char* message;
    const char* where;
  };
  const Case cases[] = {
      // Names never run on into the next card.
      {block(database("   CONSTITUENTS 3 M2 S2\n   K1\n")),
       "ERROR: The CONSTITUENTS card gives 3 constituents and 2 names", "Line 7 of"},
      {block(database("   CONSTITUENTS 1 M2 S2\n")),
       "ERROR: The CONSTITUENTS card gives 1 constituents and 2 names", "Line 7 of"},
      {block(database("   CONSTITUENTS -1\n")),
       "ERROR: The CONSTITUENTS card gives -1 constituents and 0 names", "Line 7 of"},
      {block(database("   SMOOTHING_WIDTH wide\n")), "SMOOTHING_WIDTH", "7"},
      {"BOUNDARY_BEGIN\n CELLSTRING bay.bid 1\n TIDAL_DATABASE_BEGIN\n  NAME EC2001\n"
       "BOUNDARY_END\n",
       "ERROR: The block that starts at line 3 of ",
       "( TIDAL_DATABASE_BEGIN) has no TIDAL_DATABASE_END line before another block or the end of "
       "the cards:\n  Line 5 of "},
  };
  for (const auto& c : cases) {
    BND_DEFAULTS();
    std::string out;
    {
      ConsoleCapture cap;
      EXPECT_THROW(offer(c.text), FatalStop) << c.text;
      out = cap.output();
    }
    EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
    EXPECT_NE(out.find(c.where), std::string::npos) << c.text << "\n" << out;
  }
}

}  // namespace
}  // namespace zor
