// Every block of the card file (..._BEGIN ... ..._END) and every observation cell list, read as
// the card loop offers it: a comment line in it is a comment, in any column, and a block
// without its end line stops with the one message that names the card file and the block's
// first line.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "boundary/feature.h"
#include "grid/feature.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "salinity/feature.h"
#include "salinity/sal_def.h"
#include "sediment/feature.h"
#include "sediment/sed_def.h"
#include "solvers/solver_def.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

// The solver block has no card of the card loop: a reader that offers it as one.
void solver_block_reader(const std::string& card, bool& found) {
  found = card == "SOLVER_BEGIN";
  if (found) SOLVER_BLOCK_READ(solver_def.solverset(1));
}

struct BlockKind {
  const char* name;
  test::CardReaderFn reader;
  std::string before;             // lines the block needs before it (a list's string)
  std::string begin;              // its begin line
  std::vector<std::string> body;  // lines it takes
  std::string end;                // its end word, as the message names it
  std::function<bool()> taken;    // whether the body's values were taken
  bool open_end = false;          // an older list, which a line that is no list line ends
};

std::vector<BlockKind> block_kinds() {
  return {
      {"horizontal projection",
       GRID_CARDS,
       "",
       "HORIZONTAL_PROJECTION_BEGIN",
       {"COORDINATE_ZONE 18"},
       "HORIZONTAL_PROJECTION_END",
       [] { return grid_def.gridproj.zone == 18; }},
      {"vertical projection",
       GRID_CARDS,
       "",
       "VERTICAL_PROJECTION_BEGIN",
       {"OFFSET 0.5"},
       "VERTICAL_PROJECTION_END",
       [] { return grid_def.gridproj.voffset == 0.5f; }},
      {"boundary with a flux sub-block",
       BND_CARDS,
       "",
       "BOUNDARY_BEGIN",
       {"  CELLSTRING bay.bid 1", "  FLUX_BEGIN", "    FLUX_CONSTANT 3", "  FLUX_END"},
       "BOUNDARY_END",
       [] { return bnd_def.nfluxbnd == 1; }},
      {"older tidal constituent list",
       BND_CARDS,
       "TIDAL_CELLSTRING bay.bid 1\n",
       "TIDAL_CONSTITUENTS_BEGIN",
       {"M2 0.5 10.0"},
       "TIDAL_CONSTITUENTS_END",
       [] { return bnd_def.ntidebnd == 1 && bnd_def.tidebnd(1).ncons == 1; },
       true},
      {"wind curve",
       WIND_CARDS,
       "",
       "WIND_CURVE_BEGIN",
       {"STATION_NAME B1", "STATION_PATH met/"},
       "WIND_CURVE_END",
       [] { return wind_def.wndpath == "met/"; }},
      {"met station",
       WIND_CARDS,
       "",
       "MET_STATION_BEGIN",
       {"NAME buoy"},
       "MET_STATION_END",
       [] { return wind_def.nmetsta == 1 && wind_def.metsta[0].name == "buoy"; }},
      {"culvert",
       STRUCT_CARDS,
       "",
       "CULVERT_BEGIN",
       {"  NUMBER_CULVERTS 1", "  CELLS 1 2", "  WIDTH 1", "  LENGTH 10",
        "  INVERT_ELEVATIONS -1 -1", "  OUTFLOW_ANGLES 0 180", "  HEIGHT 0.8"},
       "CULVERT_END",
       [] { return struct_def.nculvert == 1 && struct_def.cvheight(1) == 0.8f; }},
      {"sediment size class",
       SED_CARDS,
       "",
       "SEDIMENT_SIZE_CLASS_BEGIN",
       {"DIAMETER 0.2 mm"},
       "SEDIMENT_SIZE_CLASS_END",
       [] { return sed_def.nsed == 1 && sed_def.sedclass(1).idiam != 0; }},
      {"bed layer",
       SED_CARDS,
       "",
       "BED_LAYER_BEGIN",
       {"THICKNESS 0.5"},
       "BED_LAYER_END",
       [] { return sed_def.bedlay(1).thick == 0.5f; }},
      {"salinity boundary",
       SAL_CARDS,
       "",
       "SALINITY_BOUNDARY_BEGIN",
       {"SALINITY_CONSTANT 20"},
       "SALINITY_BOUNDARY_END",
       [] { return sal_def.ncardbnd == 1 && sal_def.salbnd(sal_def.nsalbnd).salbc == 20.0f; }},
      {"solver",
       solver_block_reader,
       "",
       "SOLVER_BEGIN",
       {"ITERATIONS 12"},
       "SOLVER_END",
       [] { return solver_def.solverset(1).niter == 12; }},
      {"water level cells",
       OUTPUT_CARDS,
       "",
       "ELEV_OBS_CELLS_BEGIN",
       {"50", "70"},
       "ELEV_OBS_CELLS_END",
       [] {
         const auto& o = out_def.obsgrp(1);
         return o.ncells == 2 && o.cells(1) == 50 && o.cells(2) == 70;
       }},
      {"flow cells",
       OUTPUT_CARDS,
       "",
       "FLOW_OBS_CELLS_BEGIN",
       {"50", "70"},
       "FLOW_OBS_CELLS_END",
       [] { return out_def.obsgrp(2).ncells == 2 && out_def.obsgrp(2).cells(2) == 70; }},
      {"transport cells",
       OUTPUT_CARDS,
       "",
       "Q_TRANS_OBS_CELLS_BEGIN",
       {"50", "70"},
       "Q_TRANS_OBS_CELLS_END",
       [] { return out_def.obsgrp(3).ncells == 2 && out_def.obsgrp(3).cells(2) == 70; }},
      {"bed cells",
       OUTPUT_CARDS,
       "",
       "BED_OBS_CELLS_BEGIN",
       {"50", "70"},
       "BED_OBS_CELLS_END",
       [] { return out_def.obsgrp(4).ncells == 2 && out_def.obsgrp(4).cells(2) == 70; }},
  };
}

// Comment lines as a card file writes them: from the first column, indented, and a value
// commented out.
const std::vector<std::string> kComments = {"! a comment", "    ! the barrel", "# 55", "! 60"};

class CardBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowname = "bay";
    grid_def = GridDef{};
    GRID_DEFAULTS();
    BND_DEFAULTS();
    WIND_DEFAULTS();
    STRUCT_DEFAULTS();
    SED_DEFAULTS();
    SAL_DEFAULTS();
    out_def = OutDef{};
    OUTPUT_DEFAULTS();
    SOLVER_DEFAULTS();
    test::write_file(dir / "bay.bid", "1\n1\n1\n");
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    card_file_close();
    diag_set_path({});
  }
  std::vector<std::string> offer(const BlockKind& k, const std::string& text) {
    return test::offer_cards(k.reader, file(), text);
  }
  std::string file() const { return (dir / "bay.zrcards").string(); }

  test::TempDir dir;
};

TEST_F(CardBlocks, CommentLinesInEveryBlockAreComments) {
  for (const auto& k : block_kinds()) {
    SCOPED_TRACE(k.name);
    SetUp();
    std::string text = k.before + k.begin + "\n";
    for (const auto& line : k.body) {
      for (const auto& c : kComments) text += c + "\n";
      text += line + "\n";
    }
    text += kComments[1] + "\n" + k.end + "\nNEXT_CARD 1\n";
    ConsoleCapture con;
    const auto unclaimed = offer(k, text);
    const std::string out = con.output();
    EXPECT_EQ(unclaimed, std::vector<std::string>{"NEXT_CARD"}) << text << out;
    EXPECT_TRUE(k.taken()) << text << out;
    // No comment line is read as a keyword or a value (no warning of any kind).
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << text << out;
    EXPECT_EQ(out.find("not found"), std::string::npos) << text << out;
  }
}

// The block runs to the end of the file, or (for a block whose end line must come) meets
// END_PARAMETERS or the begin line of a block it does not hold: one message for every kind,
// naming the card file, the block's first line and the line it could not hold.
TEST_F(CardBlocks, AMissingEndLineGivesTheOneMessage) {
  for (const auto& k : block_kinds()) {
    SCOPED_TRACE(k.name);
    const std::string head = k.before + "! the block\n" + k.begin + "\n";
    std::string body;
    for (const auto& line : k.body) body += line + "\n";
    const int first = static_cast<int>(std::count(k.before.begin(), k.before.end(), '\n')) + 2;
    const int after = first + static_cast<int>(k.body.size()) + 1;
    const std::string opening =
        fmt::format("ERROR: The block that starts at line {} of {}\n       ({}) has no {} line ",
                    first, file(), k.begin, k.end);
    struct Row {
      std::string tail;    // what follows the block's lines
      std::string reason;  // the rest of the message
    };
    std::vector<Row> rows = {{"", "before the end of the file.\n"}};
    if (!k.open_end) {
      rows.push_back({"END_PARAMETERS\n",
                      fmt::format("before another block or the end of the cards:\n  Line {} of "
                                  "{}: END_PARAMETERS\n",
                                  after, file())});
      rows.push_back({"  WIND_CURVE_BEGIN\n",
                      fmt::format("before another block or the end of the cards:\n  Line {} of "
                                  "{}:   WIND_CURVE_BEGIN\n",
                                  after, file())});
    }
    for (const auto& row : rows) {
      SCOPED_TRACE(row.tail);
      SetUp();
      ConsoleCapture con("\n");
      EXPECT_THROW(offer(k, head + body + row.tail), FatalStop);
      const std::string out = con.output();
      EXPECT_NE(out.find(opening + row.reason), std::string::npos) << out;
    }
  }
}

// A word where a cell number belongs stops the run naming its line: the cells after it would
// not be observed.
TEST_F(CardBlocks, AWordForACellStopsNamingTheLine) {
  for (const char* begin : {"ELEV_OBS_CELLS_BEGIN", "FLOW_OBS_CELLS_BEGIN",
                            "Q_TRANS_OBS_CELLS_BEGIN", "BED_OBS_CELLS_BEGIN"}) {
    for (const char* bad : {"sixty", "0", "-5", "6O"}) {
      SCOPED_TRACE(std::string(begin) + " " + bad);
      SetUp();
      const std::string end = std::string(begin).replace(std::string(begin).size() - 5, 5, "END");
      ConsoleCapture con("\n");
      EXPECT_THROW(test::offer_cards(OUTPUT_CARDS, file(),
                                     std::string(begin) + "\n50\n" + bad + "\n70\n" + end + "\n"),
                   FatalStop);
      const std::string out = con.output();
      EXPECT_NE(out.find(fmt::format("ERROR: Invalid cell number {} in the observation cell list\n",
                                     bad)),
                std::string::npos)
          << out;
      EXPECT_NE(out.find(fmt::format("  Line 3 of {}: {}\n", file(), bad)), std::string::npos)
          << out;
      EXPECT_NE(out.find(fmt::format("  Block of line 1 of {}: {}", file(), begin)),
                std::string::npos)
          << out;
    }
  }
}

}  // namespace
}  // namespace zor
