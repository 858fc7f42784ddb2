// The whole program on small card files that a new user gets wrong: each row runs `zor` on a
// card file the test writes and checks the exit status, the lines the run must print and the
// lines it must not print.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "base/console.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_make.h"
#include "output/output_test_util.h"
#include "plov/source/plov_private.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "support/cart_grid.h"
#include "support/h5_damage.h"
#include "support/plov_records.h"
#include "support/plov_scalar_file.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace run_messages {

// A basin of 6 x 3 cells of 10 m, 1 m deep, its east column (cells 6, 12, 18) an open
// boundary held at level 0, so the water stays at rest; two steps of 9 s. With
// `first_inactive` the grid file's cell 1 is inactive, so grid-file number n is computational
// cell n - 1 from cell 2 on. `wse_extra` goes into the boundary's WSE block, after its
// WSE_CONSTANT on line 9 (a comment there when it gives the level's curve: a boundary takes one
// level). Without it the cards end on line 12. `edit`, when given, changes the grid before it
// is written.
std::string basin_cards(const std::string& d, bool first_inactive, const std::string& wse_extra,
                        const std::function<void(CartGridDescription&)>& edit = {}) {
  CartGridDescription grid = test::square_cell_grid(6, 3, 10.0, 1.0f);
  if (first_inactive) grid.celltypes[0] = 0;
  if (edit) edit(grid);
  EXPECT_EQ(grid_write_cart_file(d + "basin_grid.h5", grid), "");
  test::write_file(d + "basin.bid", "1\n3\n6 12 18\n");
  std::string cards = test::grid_card_lines("basin_grid.h5");
  return cards +
         "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
         "HYDRO_TIMESTEP 9 sec\n"
         "BOUNDARY_BEGIN\n"
         "  CELLSTRING basin.bid 1\n"
         "  WSE_BEGIN\n" +
         (wse_extra.find("WSE_CURVE") == std::string::npos ? "    WSE_CONSTANT 0.0\n"
                                                           : "    ! the level of the curve\n") +
         wse_extra +
         "  WSE_END\n"
         "BOUNDARY_END\n"
         "MANNINGS_N_CONSTANT 0.025\n";
}

struct Row {
  const char* what = "";
  std::string cards = {};              // after the basin's cards
  bool end_card = true;                // END_PARAMETERS closes the file
  std::vector<std::string> args = {};  // after the card file ("<dir>/" stands for the test folder)
  bool without_card = false;           // the card file is not an argument
  int status = 0;
  std::vector<std::string> shown = {};   // texts the console must hold (in this order)
  std::vector<std::string> absent = {};  // texts it must not hold
  bool first_inactive = false;
  std::string wse_extra = {};
  std::string before = {};  // cards of a run made first, in the same folder ("": none)
  std::function<void(CartGridDescription&)> grid = {};     // changes the basin's grid file
  std::function<void(const std::string&)> grid_file = {};  // changes the written grid file
  test::ScalarDatasets start = {};  // datasets of the file start.h5 ("Datasets/<name>")
  double start_time = 0.0;          // hours of their one record
  // The times (h) of the water levels in case_sol.h5 after the run (not looked at when empty).
  std::vector<double> sol_times = {};
  // Damage done to the hot-start file of the run made first, before this run reads it.
  std::vector<test::H5Damage> damage = {};
  std::vector<std::pair<std::string, std::string>> files = {};  // text files of the test folder
                                                                // (name, text): basin.bid too
  // Texts the run's ZOR_DIAG.txt must hold (in this order) and must not hold (not looked at
  // when both are empty).
  std::vector<std::string> diag_shown = {};
  std::vector<std::string> diag_absent = {};
};

// The run made first for the rows that continue from a hot-start file: 18 s with the hot-start
// file at its end (two steps), and `model` the cards of the models it carries.
std::string hot_start_at_18s(const std::string& model) {
  return "DURATION_RUN 18 sec\nHOT_START_TIME 0.005\n" + model;
}
const std::string kSediment = "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n";
const std::string kStatistics = "FLOW_STATISTICS 0 0.01 0.0025\n";
// The continuation's cards.
std::string continued(const std::string& model) {
  return "INITIAL_CONDITION_FILE Hot_Start.h5\nDURATION_RUN 36 sec\n" + model;
}
// A row whose continuation stops (exit status 1) at the damage done to the hot-start file of the
// run made first, both runs carrying the models of `model`; the row's cards follow the
// continuation's.
Row damaged_hot_start(const std::string& model, Row row) {
  row.cards = continued(model) + row.cards;
  row.status = 1;
  row.before = hot_start_at_18s(model);
  return row;
}

// Sets entry `entry` (from 1) of the real property `name` in group "Grid" of the PLOV file
// `file`: for values the grid writer itself refuses.
void set_grid_property(const std::string& file, const char* name, int entry, float value) {
  hid_t fid = -1, gid = -1;
  ASSERT_GE(plov::pvOpenFile(file.c_str(), &fid, false), 0) << file;
  ASSERT_GE(plov::pvOpenGroup(fid, "Grid", &gid), 0) << file;
  EXPECT_GE(plov::pvpWriteDset1DPortionFloat(gid, name, entry - 1, 1, &value), 0) << name;
  plov::pvCloseGroup(gid);
  plov::pvCloseFile(fid);
}

// The basin's 18 cells at rest (level 0), but `value` in grid-file cell `cell`.
std::vector<float> basin_field(int cell, float value) {
  std::vector<float> v(18, 0.0f);
  v[static_cast<std::size_t>(cell - 1)] = value;
  return v;
}

}  // namespace run_messages

class RunMessages : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
  }

  int run(const std::vector<std::string>& args, std::string& console) {
    std::vector<const char*> argv = {"zor"};
    for (const auto& a : args) argv.push_back(a.c_str());
    ConsoleCapture con;
    const int status = zor_main(static_cast<int>(argv.size()), argv.data());
    console = con.output();
    return status;
  }

  std::string d;
};

TEST_F(RunMessages, EachMistakeIsNamedWithItsExitStatus) {
  using run_messages::damaged_hot_start;
  using run_messages::Row;
  const std::string card = "case.zrcards";
  const std::string pad11(11, ' ');
  const std::vector<Row> rows = {
      // A card file cut short runs, but says so, naming its last line.
      {.what = "no END_PARAMETERS",
       .cards = "DURATION_RUN 18 sec\nHYDRO_OUTPUT_INTERVAL 1 hrs\n",
       .end_card = false,
       .shown = {"WARNING: END_PARAMETERS not found in <dir>/case.zrcards\n"
                 "  The last line read is line 14: HYDRO_OUTPUT_INTERVAL 1 hrs\n"
                 "  The file may be cut short: cards after that line are missing\n"}},
      {.what = "a whole card file",
       .cards = "DURATION_RUN 18 sec\n",
       .shown = {"END OF SIMULATION"},
       .absent = {"END_PARAMETERS not found", "WARNING"}},
      // A hot start at 18 s past a DURATION_RUN of 9 s computes nothing, and says so.
      {.what = "hot start past the end",
       .cards = "INITIAL_CONDITION_FILE Hot_Start.h5\nDURATION_RUN 9 sec\n",
       .shown = {"WARNING: The run starts at 0.0050 h, at or after its end at 0.0025 h\n"
                 "  No time step is computed; check DURATION_RUN and the hot-start file\n"},
       .absent = {"ntime="},
       .before = "DURATION_RUN 18 sec\nHOT_START_TIME 0.005\n"},
      // Option words and values that change what is computed.
      {.what = "temporal scheme word in lower case",
       .cards = "DURATION_RUN 18 sec\nTEMPORAL_SCHEME three-level\n",
       .shown = {"WARNING: Unknown option three-level for card TEMPORAL_SCHEME\n"
                 "  Line 14 of <dir>/case.zrcards\n"
                 "  The two-level scheme is used; the options are TWO-LEVEL and THREE-LEVEL\n",
                 "    Temporal Scheme:            TWO-LEVEL"}},
      {.what = "temporal scheme word",
       .cards = "DURATION_RUN 18 sec\nIMPLICIT_SCHEME THREE-LEVEL\n",
       .shown = {"    Temporal Scheme:            THREE-LEVEL"},
       .absent = {"WARNING"}},
      {.what = "weighting factor above 1",
       .cards = "DURATION_RUN 18 sec\nIMPLICIT_WEIGHTING_FACTOR 1.5\n",
       .shown = {"WARNING: Weighting factor 1.5 for card IMPLICIT_WEIGHTING_FACTOR lies outside 0 "
                 "to 1\n"
                 "  Line 14 of <dir>/case.zrcards\n"
                 "  The factor 1 is used\n",
                 "    Implicit Weighting Factor:  1.000"}},
      {.what = "no thread card",
       .cards = "DURATION_RUN 18 sec\n",
       .shown = {"    Number of Threads used:       1 (default; card NUM_THREADS sets more)"}},
      {.what = "a thread card",
       .cards = "DURATION_RUN 18 sec\nNUM_THREADS 1\n",
       .shown = {"    Number of Threads used:       1 (card NUM_THREADS)"},
       .absent = {"WARNING"}},
      // A word a boundary block does not know is named with the block and the line.
      {.what = "unknown word in a boundary block",
       .cards = "DURATION_RUN 18 sec\n",
       .shown = {"WARNING: Unknown keyword WSE_OFSET in the WSE_BEGIN block that starts at line 8 "
                 "of <dir>/case.zrcards\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_OFSET 0.1\n"
                 "  The line is passed over\n"},
       .wse_extra = "    WSE_OFSET 0.1\n"},
      // Save points: the card's number is the grid file's; cell 1 is inactive, so grid-file
      // cell 8 (centre 15, 15) is computational cell 7.
      {.what = "save point with its grid-file number",
       .cards = "DURATION_RUN 18 sec\nHYDRO_OUTPUT_INTERVAL 1 hrs\n"
                "SAVE_POINT \"P\" 8 15.0 15.0 HYDRO\n",
       .shown = {"END OF SIMULATION"},
       .absent = {"may be incorrect"},
       .first_inactive = true},
      {.what = "save point with its computational number",
       .cards = "DURATION_RUN 18 sec\nHYDRO_OUTPUT_INTERVAL 1 hrs\n"
                "SAVE_POINT \"Q\" 7 15.0 15.0 HYDRO\n",
       .shown = {" WARNING: Specified cell ID for Save Point \"Q\" may be incorrect\n"
                 " Specified Cell ID: " +
                 pad11 +
                 "7\n"
                 " Calculated Cell ID: " +
                 pad11 + "8\n"},
       .first_inactive = true},
      // The end of an older harmonic list is claimed; the list has no string and is dropped.
      {.what = "older harmonic list",
       .cards = "DURATION_RUN 18 sec\nHARMONIC_BEGIN\nsemi 0.5 30.0 0.5\nHARMONICS_END\n",
       .shown = {"Harmonic components read", "WARNING: Missing cell string for tidal constituents"},
       .absent = {"HARMONICS_END not found"}},
      // Messages that say what was given and what to do.
      {.what = "a number as the second argument",
       .cards = "DURATION_RUN 18 sec\n",
       .args = {"3"},
       .status = 1,
       .shown = {"ERROR: The second argument is the wave sim file (.sim); given: 3\n"
                 "  The control files read are a flow card file (.zrcards) and a wave sim file "
                 "(.sim)\n"},
       .absent = {"File not found"}},
      {.what = "a control file of another extension",
       .cards = "DURATION_RUN 18 sec\n",
       .args = {"<dir>/notes.txt"},
       .without_card = true,
       .status = 1,
       .shown = {"ERROR: Not a control file: <dir>/notes.txt\n"}},
      {.what = "an unknown unit",
       .cards = "DURATION_RUN 18 sec\nDRYING_DEPTH 2 inchs\n",
       .status = 1,
       .shown = {"ERROR: Unit Conversion error\n Unknown unit type: inchs\n"
                 "  Line 14 of <dir>/case.zrcards: DRYING_DEPTH 2 inchs\n"}},
      {.what = "a flux block without a flux",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_UNITS m^3/s\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: The flux block has no FLUX_CONSTANT card (nor FLUX_VALUE or VALUE or "
                 "FLUX_CURVE or FLUX_DATA or FLUX_TIMESERIES or CURVE)\n"
                 "  Block of line 16 of <dir>/case.zrcards:   FLUX_BEGIN\n"
                 "  The block must give the boundary's discharge, a value or a curve; it has no "
                 "default\n"}},
      // A number of a boundary block that cannot be read stops at its line: a word where the
      // discharge belongs, a level that is a word, an offset without its value, a series card
      // without its file (the block would read the cell-string file) and an .h5 file without
      // its dataset path.
      {.what = "a flux that is a word",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CONSTANT ONN m^3/s\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid value ONN m^3/s for card FLUX_CONSTANT\n"
                 "  The value must be a finite number\n"
                 "  Line 17 of <dir>/case.zrcards:     FLUX_CONSTANT ONN m^3/s\n"},
       .absent = {"Flux Value"}},
      {.what = "a level that is a word",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value zero m for card WSE_CONSTANT\n"
                 "  The value must be a finite number\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_CONSTANT zero m\n"},
       .absent = {"WARNING: Could not read value"},
       .wse_extra = "    WSE_CONSTANT zero m\n"},
      {.what = "an offset without its value",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card WSE_OFFSET\n  The card needs a number\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_OFFSET ! none yet\n"},
       .wse_extra = "    WSE_OFFSET ! none yet\n"},
      // A card left bare stops at its line, on every card: a flux's units word lost (read as
      // the per-cell default before, a river of 30 m^3/s on 3 cells delivered 90), an ON/OFF
      // card and a number with units at the top level.
      {.what = "a flux units card without its word",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CONSTANT 30\n    FLUX_UNITS\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card FLUX_UNITS\n"
                 "  The card needs its value after the card word (a comment after it begins "
                 "with ! or #)\n"
                 "  Line 18 of <dir>/case.zrcards:     FLUX_UNITS\n"},
       .absent = {"Flux Value"}},
      {.what = "a flux units card with a comment for its word",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CONSTANT 30\n    FLUX_UNITS ! m^3/s\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card FLUX_UNITS\n"
                 "  The card needs its value after the card word (a comment after it begins "
                 "with ! or #)\n"
                 "  Line 18 of <dir>/case.zrcards:     FLUX_UNITS ! m^3/s\n"}},
      {.what = "a bare switch",
       .cards = "DURATION_RUN 18 sec\nUSE_WALL_FRICTION_TERMS\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card USE_WALL_FRICTION_TERMS\n"
                 "  The card needs its value after the card word (a comment after it begins "
                 "with ! or #)\n"
                 "  Line 14 of <dir>/case.zrcards: USE_WALL_FRICTION_TERMS\n"}},
      {.what = "a bare drying depth",
       .cards = "DURATION_RUN 18 sec\nDRYING_DEPTH    # shallow\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card DRYING_DEPTH\n"
                 "  The card needs a number\n"
                 "  Line 14 of <dir>/case.zrcards: DRYING_DEPTH    # shallow\n"}},
      {.what = "a flux curve without its file",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CURVE\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Missing value for card FLUX_CURVE\n"
                 "  The card names the file of the series and, for an .h5 file, the dataset path "
                 "in it\n"
                 "  Line 17 of <dir>/case.zrcards:     FLUX_CURVE\n"},
       .absent = {"basin.bid\n"}},
      {.what = "a level curve in an .h5 file without its path",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value tide.h5 for card WSE_CURVE\n"
                 "  An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_CURVE tide.h5\n"},
       .wse_extra = "    WSE_CURVE tide.h5\n"},
      // A ramp longer than the run warns and the run goes on; a value without units is in
      // days. A ramp as long as the run is taken without a word.
      {.what = "a ramp longer than the run",
       .cards = "DURATION_RUN 18 sec\nDURATION_RAMP 1\n",
       .shown = {"WARNING: The ramp of 24 h of card DURATION_RAMP is longer than the run, which "
                 "ends at 0.005 h\n"
                 "  The forcing never reaches its full strength (a value without units is in days: "
                 "DURATION_RAMP 1 is 24 h)\n"
                 "  Line 14 of <dir>/case.zrcards: DURATION_RAMP 1\n",
                 "END OF SIMULATION"}},
      {.what = "a ramp as long as the run",
       .cards = "DURATION_RUN 18 sec\nDURATION_RAMP 18 sec\n",
       .shown = {"END OF SIMULATION"},
       .absent = {"WARNING"}},
      // Values read from PLOV files that no grid or field can have stop where they are read,
      // before a time step (not later in a geometry error or a divergence that names neither, nor
      // running to the end).
      {.what = "a grid edge that is not a number",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value inf is not a finite number\n"
                 "  Entry 6 of property Grid/CoordsI\n"
                 "  File: <dir>/basin_grid.h5\n"},
       .absent = {"ntime=", "Problem in deriving"},
       .grid =
           [](CartGridDescription& g) { g.coordsi[5] = std::numeric_limits<double>::infinity(); }},
      {.what = "a grid edge a million kilometres out",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value 1e+30 is out of range\n"
                 "  Entry 3 of property Grid/CoordsJ\n"
                 "  File: <dir>/basin_grid.h5\n"
                 "  A grid coordinate must lie between -1e+09 and 1e+09\n"},
       .absent = {"ntime="},
       .grid = [](CartGridDescription& g) { g.coordsj[2] = 1.0e30; }},
      {.what = "a depth deeper than any ocean",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value 20000 is out of range\n"
                 "  Entry 8 of dataset Grid/Datasets/Depth, time step 1\n"
                 "  File: <dir>/basin_grid.h5\n"
                 "  A depth must lie between -12000 and 12000\n"},
       .absent = {"ntime="},
       .grid = [](CartGridDescription& g) { g.depth[7] = 20000.0f; }},
      // A lagoon behind a bar: the boundary's column stands 0.5 m above the level it is held
      // at, so the 15 cells behind it, 1 m deep, join no wet open boundary. The string counts as
      // open, so ponding stays off and the lagoon is dried: the start says so once, naming the
      // first ten cells, and no "No open boundary" warning switches ponding on. With ponding on
      // the lagoon stays wet and nothing is said.
      {.what = "a lagoon behind a bar the level string stands on",
       .cards = "DURATION_RUN 18 sec\n",
       .shown = {" WARNING: 15 cells of standing water join no wet open boundary: they are dried "
                 "(WATER_PONDING OFF)\n"
                 "  Cells 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, ...\n"},
       .absent = {"No open boundary"},
       .grid = [](CartGridDescription& g) { g.depth[5] = g.depth[11] = g.depth[17] = -0.5f; }},
      {.what = "a lagoon behind a bar, ponding on",
       .cards = "DURATION_RUN 18 sec\nWATER_PONDING ON\n",
       .absent = {"standing water", "No open boundary"},
       .grid = [](CartGridDescription& g) { g.depth[5] = g.depth[11] = g.depth[17] = -0.5f; }},
      // Edges that do not rise give cells without width: named where they are read, not later
      // as "Problem in deriving ds". An edge mistyped 5e8 m out lies within the 1e9 m bound
      // and shows as the edge after it.
      {.what = "grid edges that do not increase",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value 30 is out of order\n"
                 "  Entry 4 of property Grid/CoordsI\n"
                 "  File: <dir>/basin_grid.h5\n"
                 "  The column edges must increase: entry 3 is 30\n"},
       .absent = {"ntime=", "Problem in deriving"},
       .grid_file =
           [](const std::string& f) { run_messages::set_grid_property(f, "CoordsI", 4, 30.0f); }},
      {.what = "a grid edge mistyped far out",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value 30 is out of order\n"
                 "  Entry 3 of property Grid/CoordsJ\n"
                 "  File: <dir>/basin_grid.h5\n"
                 "  The row edges must increase: entry 2 is 5e+08\n"},
       .absent = {"ntime=", "Problem in deriving"},
       .grid_file =
           [](const std::string& f) { run_messages::set_grid_property(f, "CoordsJ", 2, 5.0e8f); }},
      // A mistyped depth path is named with its card, not as a missing CoordsI.
      {.what = "a garbled depth path",
       .cards = "BATHYMETRY_DATASET basin_grid.h5 \"Gird/Datasets/Depth\"\nDURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Could not read the depth dataset \"Gird/Datasets/Depth\" of grid file "
                 "<dir>/basin_grid.h5\n"
                 "  The grid's group is the first component of the depth dataset's path "
                 "\"Gird/Datasets/Depth\" of card BATHYMETRY_DATASET (line 13 of "
                 "<dir>/case.zrcards)\n"},
       .absent = {"Could not read the column coordinates"}},
      // Boundary values no coast can have stop at their card (not some steps later as "Model is
      // divergent", naming nothing).
      {.what = "a level far beyond any coast",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 1e30 m for card WSE_CONSTANT\n"
                 "  A boundary water level must lie between -12000 and 12000 m\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_CONSTANT 1e30 m\n"},
       .absent = {"ntime=", "divergent"},
       .wse_extra = "    WSE_CONSTANT 1e30 m\n"},
      {.what = "an offset far beyond any coast",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value -1e30 for card WSE_OFFSET\n"
                 "  A boundary water level must lie between -12000 and 12000 m\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_OFFSET -1e30\n"},
       .absent = {"ntime=", "divergent"},
       .wse_extra = "    WSE_OFFSET -1e30\n"},
      {.what = "a discharge beyond any river",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CONSTANT 1e30 m^3/s\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 1e30 m^3/s for card FLUX_CONSTANT\n"
                 "  A boundary discharge must lie between -1e+07 and 1e+07 (in the block's flux "
                 "units)\n"
                 "  Line 17 of <dir>/case.zrcards:     FLUX_CONSTANT 1e30 m^3/s\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a tide beyond any coast",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1e30 0.0\n  TIDAL_END\n"
                "BOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid amplitude 1e+30 on card CONSTITUENT\n"
                 "  A tidal amplitude must lie between 0 and 100 m\n"
                 "  Line 17 of <dir>/case.zrcards:     CONSTITUENT M2 1e30 0.0\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a tidal phase beyond one turn",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 1e20\n  TIDAL_END\n"
                "BOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid phase 1e+20 on card CONSTITUENT\n"
                 "  A tidal phase must lie between -360 and 360 deg\n"
                 "  Line 17 of <dir>/case.zrcards:     CONSTITUENT M2 0.5 1e20\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a tidal phase beyond one turn in an older harmonic list",
       .cards = "DURATION_RUN 18 sec\nHARMONIC_BEGIN\nsemi 0.5 -1e20 0.5\nHARMONICS_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid phase -1e+20 on card semi\n"
                 "  A tidal phase must lie between -360 and 360 deg\n"
                 "  Line 15 of <dir>/case.zrcards: semi 0.5 -1e20 0.5\n"},
       .absent = {"ntime=", "divergent"}},
      // A harmonic speed faster than one turn a second (1.296e6 degrees an hour) and a tide's
      // incident angle beyond one turn are mistyped values.
      {.what = "a harmonic speed beyond one turn a second",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n"
                "  HARMONIC_BEGIN\n    HARMONIC 2e6 0.5 0.0\n  HARMONIC_END\n"
                "BOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid speed 2e+06 on card HARMONIC\n"
                 "  A speed must lie between -1.296e+06 and 1.296e+06 (one turn a second, in "
                 "degrees an hour)\n"
                 "  Line 17 of <dir>/case.zrcards:     HARMONIC 2e6 0.5 0.0\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a harmonic speed beyond one turn a second in an older harmonic list",
       .cards = "DURATION_RUN 18 sec\nHARMONIC_BEGIN\nsemi 0.5 0.0 1e20\nHARMONICS_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid speed 1e+20 on card semi\n"
                 "  A speed must lie between -1.296e+06 and 1.296e+06 (one turn a second, in "
                 "degrees an hour)\n"
                 "  Line 15 of <dir>/case.zrcards: semi 0.5 0.0 1e20\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a tide's incident angle beyond one turn",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    INCIDENT_ANGLE 1e6\n"
                "    CONSTITUENT M2 0.5 0.0\n  TIDAL_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid incident angle 1e+06 on card INCIDENT_ANGLE\n"
                 "  A direction must lie between -360 and 360 deg\n"
                 "  Line 17 of <dir>/case.zrcards:     INCIDENT_ANGLE 1e6\n"},
       .absent = {"ntime=", "divergent"}},
      // A cell string the Boundary ID file does not hold is named with its card and line, and
      // the strings the file holds.
      {.what = "a cell-string id the file does not hold",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid -999\n"
                "  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Boundary ID -999 of card CELLSTRING is not in the Boundary ID file\n"
                 "  The file <dir>/basin.bid holds the strings 1 to 1\n"
                 "  Line 15 of <dir>/case.zrcards:   CELLSTRING basin.bid -999\n"},
       .absent = {"ntime=", "Could not read Boundary ID File"}},
      {.what = "a cell-string id past the strings of the file",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 2\n"
                "  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Boundary ID 2 of card CELLSTRING is not in the Boundary ID file\n"
                 "  The file <dir>/basin.bid holds the strings 1 to 1\n"},
       .absent = {"ntime="}},
      {.what = "a tide beyond any coast in an older harmonic list",
       .cards = "DURATION_RUN 18 sec\nHARMONIC_BEGIN\nsemi 1e30 30.0 0.5\nHARMONICS_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid amplitude 1e+30 on card semi\n"
                 "  A tidal amplitude must lie between 0 and 100 m\n"
                 "  Line 15 of <dir>/case.zrcards: semi 1e30 30.0 0.5\n"},
       .absent = {"ntime=", "divergent"}},
      // Series: a river's discharge beyond any river in a text series (record 2), and a level
      // that is not a number in a PLOV series (the shared check of every PLOV value).
      {.what = "a river series beyond any river",
       .cards = "DURATION_RUN 18 sec\nBOUNDARY_BEGIN\n  CELLSTRING basin.bid 1\n  FLUX_BEGIN\n"
                "    FLUX_CURVE river.xys\n  FLUX_END\nBOUNDARY_END\n",
       .status = 1,
       .shown = {"ERROR: Value 1e+30 is out of range\n"
                 "  Entry 2 of the discharges of the series\n"
                 "  File: <dir>/river.xys\n"
                 "  A boundary discharge must lie between -1e+07 and 1e+07\n"},
       .absent = {"ntime=", "divergent"}},
      {.what = "a level series with a value that is not a number",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value nan is not a finite number\n"
                 "  Entry 3 of property Tide/WaterLevel\n"
                 "  File: <dir>/tide.h5\n"},
       .absent = {"ntime=", "divergent"},
       .wse_extra = "    WSE_CURVE tide.h5 \"Tide\"\n"},
      {.what = "an initial level that is not a number",
       .cards = "INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value inf is not a finite number\n"
                 "  Entry 11 of dataset Datasets/Water_Elevation, time step 1\n"
                 "  File: <dir>/start.h5\n"},
       .absent = {"ntime=", "divergent"},
       .start = {{"Water_Elevation",
                  run_messages::basin_field(11, std::numeric_limits<float>::infinity())}}},
      {.what = "a hot-start pressure that is not a number",
       .cards = "INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Value -inf is not a finite number\n"
                 "  Entry 4 of dataset Datasets/Water_Pressure, time step 1\n"
                 "  File: <dir>/start.h5\n"},
       .absent = {"ntime="},
       .start = {{"Water_Pressure",
                  run_messages::basin_field(4, -std::numeric_limits<float>::infinity())}}},
      // The hot-start file's restart group: every array is checked as it is read, before any
      // of it is used (unchecked, a NaN velocity would stop steps later as a divergence, a NaN
      // capacity reach the outputs, a face elevation of 5e8 m run on silently).
      damaged_hot_start("", {.what = "a hot-start velocity that is not a number",
                             .shown = {"ERROR: Value nan is not a finite number\n"
                                       "  Entry 5 of property Restart/PROPERTIES/u\n"
                                       "  File: <dir>/Hot_Start.h5\n"},
                             .absent = {"ntime=", "divergent", "Restored the restart state"},
                             .damage = {{"Restart/PROPERTIES/u", 5, "nan"}}}),
      damaged_hot_start(run_messages::kSediment,
                        {.what = "a hot-start capacity that is not a number",
                         .shown = {"ERROR: Value nan is not a finite number\n"
                                   "  Entry 3 of property Restart/PROPERTIES/Ctkstar_01\n"
                                   "  File: <dir>/Hot_Start.h5\n"},
                         .absent = {"ntime=", "Restored the restart state"},
                         .damage = {{"Restart/PROPERTIES/Ctkstar_01", 3, "nan"}}}),
      // Face 2 of computational cell 3 (four faces a cell); a ghost cell's entry is held to
      // the bounds of any field only.
      damaged_hot_start(run_messages::kSediment,
                        {.what = "a hot-start face elevation deeper than any ocean",
                         .shown = {"ERROR: Value 5e+08 is out of range\n"
                                   "  Entry 10 of property Restart/PROPERTIES/zbk\n"
                                   "  File: <dir>/Hot_Start.h5\n"
                                   "  A depth must lie between -12000 and 12000\n"},
                         .absent = {"ntime="},
                         .damage = {{"Restart/PROPERTIES/zbk", 10, "5e8"}}}),
      damaged_hot_start(run_messages::kSediment,
                        {.what = "a hot-start depth dataset deeper than any ocean",
                         .shown = {"ERROR: Value 5e+08 is out of range\n"
                                   "  Entry 2 of dataset Datasets/Depth, time step 1\n"
                                   "  File: <dir>/Hot_Start.h5\n"
                                   "  A depth must lie between -12000 and 12000\n"},
                         .absent = {"ntime="},
                         .damage = {{"Datasets/Depth/Values", 2, "5e8"}}}),
      damaged_hot_start(
          run_messages::kStatistics,
          {.what = "a hot-start statistics sum that is not a number",
           .shown = {"ERROR: Value inf is not a finite number\n"
                     "  Entry 4 of property Restart/PROPERTIES/Statistics_Water_Level_Max\n"
                     "  File: <dir>/Hot_Start.h5\n"},
           .absent = {"ntime="},
           .damage = {{"Restart/PROPERTIES/Statistics_Water_Level_Max", 4, "inf"}}}),
      // The flow record's sample count (entry 2 of the second of five records of five values).
      damaged_hot_start(
          run_messages::kStatistics,
          {.what = "a hot-start statistics sample count below 0",
           .shown = {"ERROR: Value -3 is out of range\n"
                     "  Entry 7 of property Restart/PROPERTIES/Statistics_Records\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  The sample count of a statistics record must be a whole number from 0 to "
                     "9007199254740992\n"},
           .absent = {"ntime="},
           .damage = {{"Restart/PROPERTIES/Statistics_Records", 7, "-3"}}}),
      damaged_hot_start(
          "",
          {.what = "a hot-start clock counting back",
           .shown = {"ERROR: Value -512 is out of range\n"
                     "  Entry 2 of property Restart/PROPERTIES/Clock\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  The count of time units since the start must be a whole number from 0 to "
                     "9007199254740992\n"},
           .absent = {"ntime="},
           .damage = {{"Restart/PROPERTIES/Clock", 2, "-512"}}}),
      // Values within the bounds of any dataset that no run writes: each array's own rule.
      // The sediment step clips concentrations and capacities to 0 .. 200 kg/m^3.
      damaged_hot_start(
          run_messages::kSediment,
          {.what = "a hot-start concentration below 0",
           .shown =
               {"ERROR: Value -5 is out of range\n"
                "  Entry 3 of property Restart/PROPERTIES/Ctk_01\n"
                "  File: <dir>/Hot_Start.h5\n"
                "  A sediment concentration or capacity (kg/m^3) must lie between 0 and 200\n"},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/Ctk_01", 3, "-5"}}}),
      damaged_hot_start(
          run_messages::kSediment,
          {.what = "a hot-start capacity beyond any the step carries",
           .shown =
               {"ERROR: Value 1e+08 is out of range\n"
                "  Entry 3 of property Restart/PROPERTIES/Ctkstar_01\n"
                "  File: <dir>/Hot_Start.h5\n"
                "  A sediment concentration or capacity (kg/m^3) must lie between 0 and 200\n"},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/Ctkstar_01", 3, "1e8"}}}),
      // Manning's n 0.025 at the drying depth 0.05 m: Cd = 9.81 0.025^2 / 0.05^0.3333 = 0.0166411
      // (the friction law's exponent 0.3333). The limit is the writing run's, whatever the
      // continuation's cards (here Manning's n 0.010 and a drying depth of 0.2 m).
      damaged_hot_start(
          "",
          {.what = "a hot-start drag coefficient beyond the friction law's",
           .cards = "MANNINGS_N_CONSTANT 0.010\nDRYING_DEPTH 0.2 m\n",
           .shown =
               {"ERROR: Value 100000000 is out of range\n"
                "  Entry 2 of property Restart/PROPERTIES/cfrict\n"
                "  File: <dir>/Hot_Start.h5\n"
                "  A drag coefficient must lie between 0 and 0.0166411, the largest of Manning's "
                "n of the run that wrote the file, up to 0.025 s/m^(1/3), at its drying depth "
                "of 0.05 m\n"},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/cfrict", 2, "1e8"}}}),
      damaged_hot_start(
          "",
          {.what = "a hot-start friction law no run has",
           .shown = {"ERROR: Value 7 is out of range\n"
                     "  Entry 2 of property Restart/PROPERTIES/Drag_Limit\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  The friction law must be 1 (drag coefficients), 2 (Manning's n) or 3 (log "
                     "law)\n"},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/Drag_Limit", 2, "7"}}}),
      damaged_hot_start("", {.what = "a hot-start drag coefficient below 0",
                             .shown = {"ERROR: Value -0.01 is out of range\n"
                                       "  Entry 5 of property Restart/PROPERTIES/cfrict\n"},
                             .absent = {"ntime="},
                             .damage = {{"Restart/PROPERTIES/cfrict", 5, "-0.01"}}}),
      damaged_hot_start(run_messages::kSediment,
                        {.what = "a hot-start wet flag outside its codes",
                         .shown = {"ERROR: Value 7 is out of range\n"
                                   "  Entry 4 of property Restart/PROPERTIES/iwet\n"
                                   "  File: <dir>/Hot_Start.h5\n"
                                   "  A wet flag must be 0 (dry) or 1 (wet)\n"},
                         .absent = {"ntime=", "Restored the restart state"},
                         .damage = {{"Restart/PROPERTIES/iwet", 4, "7"}}}),
      damaged_hot_start("", {.what = "a hot-start wet flag below 0",
                             .shown = {"ERROR: Value -3 is out of range\n"
                                       "  Entry 6 of property Restart/PROPERTIES/iwet\n"},
                             .absent = {"ntime="},
                             .damage = {{"Restart/PROPERTIES/iwet", 6, "-3"}}}),
      damaged_hot_start(
          "", {.what = "a hot-start flag of a cell between dry cells beyond an int's half",
               .shown = {"ERROR: Value 2147483647 is out of range\n"
                         "  Entry 2 of property Restart/PROPERTIES/iwetdry2\n"
                         "  File: <dir>/Hot_Start.h5\n"
                         "  A wet flag must be 0 (dry) or 1 (wet)\n"},
               .absent = {"ntime="},
               .damage = {{"Restart/PROPERTIES/iwetdry2", 2, "2147483647"}}}),
      // The basin is wet and still: every cell holds its level 0 m, none the null level.
      damaged_hot_start(
          run_messages::kSediment,
          {.what = "hot-start wet flags all 0 in a wet basin",
           .shown = {"ERROR: Value 0 is out of range\n"
                     "  Entry 1 of property Restart/PROPERTIES/iwet\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  A dry cell is at rest with the null level -999: this one holds the level "},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/iwet", 0, "0"}}}),
      damaged_hot_start(
          "",
          {.what = "a hot-start cell between dry cells that is dry",
           .shown = {"ERROR: Value 1 is out of range\n"
                     "  Entry 3 of property Restart/PROPERTIES/iwetdry2\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  A cell wet between dry cells must be flagged wet in iwet, where it is 0\n"},
           .absent = {"ntime="},
           .damage = {{"Restart/PROPERTIES/iwetdry2", 3, "1"},
                      {"Restart/PROPERTIES/iwet", 3, "0"},
                      {"Restart/PROPERTIES/eta", 3, "-999"},
                      {"Restart/PROPERTIES/u", 3, "0"},
                      {"Restart/PROPERTIES/v", 3, "0"}}}),
      // The clock counts from the start at 0 s; the datasets were written at 18 s = 0.005 h.
      damaged_hot_start(
          "",
          {.what = "a hot-start clock at 0 h under datasets of 0.005 h",
           .shown = {"ERROR: Value 0 is out of range\n"
                     "  Entry 2 of property Restart/PROPERTIES/Clock\n"
                     "  File: <dir>/Hot_Start.h5\n"
                     "  The clock's time, 0 h (0 s from the start at 0 s), must be the time of the "
                     "file's datasets, 0.005 h\n"},
           .absent = {"ntime=", "Restored the restart state"},
           .damage = {{"Restart/PROPERTIES/Clock", 2, "0"}}}),
      // Numbers are read whole: a decimal comma (as a machine set to a European locale types
      // it) on a card with and without a unit, on a block line and in a text file stops at its
      // line, naming the number, rather than taking the 0 (or the 1) and dropping the rest.
      {.what = "a decimal comma on a card",
       .cards = "DURATION_RUN 18 sec\nMANNINGS_N_CONSTANT 0,025\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 0,025 for card MANNINGS_N_CONSTANT\n"
                 "  A number's decimal mark is a point (0.025): a comma separates two values\n"
                 "  Line 14 of <dir>/case.zrcards: MANNINGS_N_CONSTANT 0,025\n"},
       .absent = {"ntime="}},
      {.what = "a decimal comma on a roller card",
       .cards = "DURATION_RUN 18 sec\nROLLER_NORM_TOLERANCE 1,5\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 1,5 for card ROLLER_NORM_TOLERANCE\n"
                 "  A number's decimal mark is a point (0.025): a comma separates two values\n"
                 "  Line 14 of <dir>/case.zrcards: ROLLER_NORM_TOLERANCE 1,5\n"}},
      {.what = "a decimal comma on a card with a unit",
       .cards = "DURATION_RUN 18 sec\nDRYING_DEPTH 0,05 m\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 0,05 m for card DRYING_DEPTH\n"
                 "  A number's decimal mark is a point (0.025): a comma separates two values\n"
                 "  Line 14 of <dir>/case.zrcards: DRYING_DEPTH 0,05 m\n"},
       .absent = {"Unit Conversion error", "Unknown unit type"}},
      {.what = "a decimal comma on a block line",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value 0,5 m for card WSE_CONSTANT\n"
                 "  A number's decimal mark is a point (0.025): a comma separates two values\n"
                 "  Line 10 of <dir>/case.zrcards:     WSE_CONSTANT 0,5 m\n"},
       .absent = {"Unit Conversion error"},
       .wse_extra = "    WSE_CONSTANT 0,5 m\n"},
      {.what = "a decimal comma in a time series file",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Record 2 on line 3 of <dir>/tide.tsd holds more values than it takes: "
                 "0,5\n"
                 "  A number's decimal mark is a point (0.025): a comma separates two values\n"
                 "  Line 3 of <dir>/tide.tsd: 3600 0,5\n"},
       .absent = {"ntime="},
       .wse_extra = "    WSE_CURVE tide.tsd\n",
       .files = {{"tide.tsd", "\"Level\" \"Sea\" 2 2 \"06/17/2013 00:00:00\"\n0 0.0\n3600 0,5\n"}}},
      // Counts agree with the records, each stopping where it is read: a count below the ids of
      // a cell string (which would drop the ids after it), a line of ids written twice (which
      // would be read as the next string's count and ids), and a series header that counts fewer
      // records than follow (which would drop the rest).
      {.what = "a cell-string count below its ids",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: The ids of string 1 on line 3 of <dir>/basin.bid holds more values than "
                 "it takes: 18\n"
                 "  The string counts 2 ids on line 2; the count that sets the record's length "
                 "disagrees with the values given\n"
                 "  Line 3 of <dir>/basin.bid: 6 12 18\n"},
       .absent = {"ntime="},
       .files = {{"basin.bid", "1\n2\n6 12 18\n"}}},
      {.what = "a cell-string line written twice",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: The count line of string 2 on line 4 of <dir>/basin.bid holds more values "
                 "than it takes: 12 18\n"
                 "  It holds the string's number of ids alone\n"
                 "  Line 4 of <dir>/basin.bid: 6 12 18\n"},
       .absent = {"ntime="},
       .files = {{"basin.bid", "2\n3\n6 12 18\n6 12 18\n3\n1 7 13\n"}}},
      {.what = "ids after the last cell string",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: The file <dir>/basin.bid counts 1 string on line 1 but holds more: line 5 "
                 "goes on after them: \"18\"\n"
                 "  Give on line 1 the number of strings the file holds\n"},
       .absent = {"ntime="},
       .files = {{"basin.bid", "1\n2\n6\n12 ! east edge\n18\n"}}},
      {.what = "a series header counting fewer records than follow",
       .cards = "DURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: The file <dir>/tide.xys counts 2 records on line 1 but holds more: line 4 "
                 "goes on after them: \"2 0\"\n"
                 "  Give on line 1 the number of records the file holds\n"},
       .absent = {"ntime="},
       .wse_extra = "    WSE_CURVE tide.xys\n",
       .files = {{"tide.xys", "XY1 1 2\n0 0\n1 0\n2 0\n3 0\n"}}},
      {.what = "a projection datum",
       .cards = "DURATION_RUN 18 sec\nHORIZONTAL_PROJECTION_BEGIN\n  COORDINATE_DATUM WGS84\n"
                "HORIZONTAL_PROJECTION_END\n",
       .status = 1,
       .shown = {"ERROR: Invalid Input Horizontal Coordinate Datum: \nWGS84\n"
                 "  Line 15 of <dir>/case.zrcards:   COORDINATE_DATUM WGS84\n"}},
      // Every run leaves its own diagnostic file, also one stopped before its banner: after a
      // run that ended, a run stopped at a coupling card, at a missing sim file or at a
      // missing card file replaces the file with one holding its ERROR.
      {.what = "a coupling card that stops the run after a run that ended",
       .cards = "DURATION_RUN 18 sec\nFLOW_EXTRAPOLATION_DISTANCE -5\n",
       .status = 1,
       .shown = {"ERROR: Invalid value -5 for card FLOW_EXTRAPOLATION_DISTANCE\n"},
       .before = "DURATION_RUN 18 sec\n",
       .diag_shown = {"ERROR: Invalid value -5 for card FLOW_EXTRAPOLATION_DISTANCE\n"
                      "  The extrapolation distance must be 0 or more\n"
                      "  Line 14 of <dir>/case.zrcards: FLOW_EXTRAPOLATION_DISTANCE -5\n"},
       .diag_absent = {"END OF SIMULATION", "START OF SIMULATION"}},
      {.what = "a wave sim file card naming no file, after a run that ended",
       .cards = "DURATION_RUN 18 sec\nWAVE_SIM_FILE gone.sim\nSTEERING_INTERVAL 1\n",
       .status = 1,
       .shown = {"ERROR: Could not find the wave sim file <dir>/gone.sim\n"},
       .before = "DURATION_RUN 18 sec\n",
       .diag_shown = {"ERROR: Could not find the wave sim file <dir>/gone.sim\n",
                      "  Line 14 of <dir>/case.zrcards: WAVE_SIM_FILE gone.sim\n"},
       .diag_absent = {"END OF SIMULATION"}},
      {.what = "a card file that is not there, after a run that ended",
       .args = {"<dir>/gone.zrcards"},
       .without_card = true,
       .status = 1,
       .shown = {"ERROR: <dir>/gone.zrcards does not exist\n"},
       .before = "DURATION_RUN 18 sec\n",
       .diag_shown = {"ERROR: <dir>/gone.zrcards does not exist\n"},
       .diag_absent = {"END OF SIMULATION"}},
      // Every output asked for is written or refused: a group on a list no card fills stops
      // once every card is read, naming the group's card; an empty list given on purpose runs.
      {.what = "an output group on a list no card fills",
       .cards = "DURATION_RUN 18 sec\nTIME_LIST_1 1 0.0 0.005 0.0025\nWSE_OUT_TIMES_LIST 2\n",
       .status = 1,
       .shown = {"ERROR: Card WSE_OUT_TIMES_LIST asks for time list 2, which no card fills\n"
                 "  Give the times with card TIME_LIST_2 or TIME_SERIES_2 (TIME_LIST_2 0 for no "
                 "output), or name another list\n"
                 "  Line 15 of <dir>/case.zrcards: WSE_OUT_TIMES_LIST 2\n"},
       .absent = {"ntime="}},
      {.what = "the TIME_LIST_1 line left out",
       .cards = "DURATION_RUN 18 sec\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n",
       .status = 1,
       .shown = {"ERROR: Card WSE_OUT_TIMES_LIST asks for time list 1, which no card fills\n",
                 "  Line 14 of <dir>/case.zrcards: WSE_OUT_TIMES_LIST 1\n"},
       .absent = {"ntime="}},
      {.what = "the wind output on a list that does not exist",
       .cards = "DURATION_RUN 18 sec\nWIND_OUT_TIMES_LIST 7\n",
       .status = 1,
       .shown = {"ERROR: Invalid time list number 7 for card WIND_OUT_TIMES_LIST\n"
                 "  The number must be 0 (no output) or 1 to 4\n"
                 "  Line 14 of <dir>/case.zrcards: WIND_OUT_TIMES_LIST 7\n"},
       .absent = {"ntime="}},
      // A continued run (0.005 h to 0.01 h) whose list ends before its start writes nothing of
      // that list: warned, naming the list's card and the groups; a list reaching into the run
      // is not.
      {.what = "a continued run past the end of its output list",
       .cards = run_messages::continued("") + "TIME_LIST_1 1 0.0 0.0025 0.0025\n"
                                              "WSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n",
       .shown = {"WARNING: The output times of card TIME_LIST_1 (0 h to 0.0025 h) give no time "
                 "inside the run, from 0.005 h to 0.01 h\n"
                 "  The outputs that follow the list write nothing in this run: "
                 "WSE_OUT_TIMES_LIST, VEL_OUT_TIMES_LIST\n"
                 "  Line 15 of <dir>/case.zrcards: TIME_LIST_1 1 0.0 0.0025 0.0025\n",
                 "END OF SIMULATION"},
       .before = run_messages::hot_start_at_18s(""),
       .diag_shown = {"WARNING: The output times of card TIME_LIST_1 (0 h to 0.0025 h)"}},
      {.what = "a continued run with output times before and inside it",
       .cards = run_messages::continued("") + "TIME_LIST_1 1 0.0 0.0075 0.0025\n"
                                              "WSE_OUT_TIMES_LIST 1\n",
       .shown = {"END OF SIMULATION"},
       .absent = {"give no time inside the run"},
       .before = run_messages::hot_start_at_18s("")},
      {.what = "an empty list given on purpose",
       .cards = "DURATION_RUN 18 sec\nTIME_LIST_2 0\nWSE_OUT_TIMES_LIST 2\n",
       .shown = {"END OF SIMULATION"},
       .absent = {"ERROR"}},
      {.what = "a time series with numbers left over",
       .cards = "DURATION_RUN 18 sec\nTIME_SERIES_1 2 0.0025 0.005 0.001 0.002\n"
                "WSE_OUT_TIMES_LIST 1\n",
       .status = 1,
       .shown = {"ERROR: Numbers after the last time of card TIME_SERIES_1: 0.001 0.002\n"
                 "  The card is TIME_SERIES_1 count time1 time2 ...: its first number is the "
                 "count of times (2 here), then one number per time (hours)\n"
                 "  Line 14 of <dir>/case.zrcards: TIME_SERIES_1 2 0.0025 0.005 0.001 0.002\n"},
       .absent = {"ntime="}},
      {.what = "a hot-start time after the end of the run",
       .cards = "DURATION_RUN 18 sec\nHOT_START_TIME 1.0\n",
       .shown = {" WARNING: Hot start output time 1 hrs is after the end of the run at 0.005 hrs: "
                 "no hot start file will be written\n"
                 "  Line 14 of <dir>/case.zrcards: HOT_START_TIME 1.0\n",
                 "END OF SIMULATION"},
       .absent = {"Writing Hotstart", "Writing Hot Start File"}},
      // Start times: a negative card time is refused at its line; a file time that is not a
      // number names the file and the dataset; a file time before 0 h starts the run at 0 h,
      // which writes its hot start and outputs at their times (a start at -5e8 h would run
      // 9e11 steps).
      {.what = "a negative start time on the card",
       .cards = "INITIAL_CONDITION_FILE start.h5\nINITIAL_CONDITION_TIME -1\nDURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: Invalid value -1 for card INITIAL_CONDITION_TIME\n"
                 "  The start time must be 0 h or later (hours from the start of the run's output "
                 "times)\n"
                 "  Line 14 of <dir>/case.zrcards: INITIAL_CONDITION_TIME -1\n"},
       .absent = {"ntime="},
       .start = {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}}},
      {.what = "a start file at a time that is not a number",
       .cards = "INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\n",
       .status = 1,
       .shown = {"ERROR: The time nan h of dataset Datasets/Water_Elevation of the Initial "
                 "Conditions File is not a time: <dir>/start.h5\n"},
       .absent = {"ntime="},
       .start = {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}},
       .start_time = std::numeric_limits<double>::quiet_NaN()},
      {.what = "a start file at -5 h",
       .cards = "INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\nHOT_START_TIME 0.0025\n"
                "TIME_LIST_1 1 0.0 0.005 0.0025\nWSE_OUT_TIMES_LIST 1\n",
       .shown = {"WARNING: Time set to zero in Initial Conditions File.",
                 "The file's time -5 h (dataset Datasets/Water_Elevation) lies before 0 h; the "
                 "run starts",
                 "Writing Hotstart File at: 0.002500 hrs", "END OF SIMULATION"},
       .start = {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}},
       .start_time = -5.0,
       .sol_times = {0.0, 0.0025, 0.005}},
      {.what = "a start file at -5e8 h",
       .cards = "INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\nHOT_START_TIME 0.0025\n"
                "TIME_LIST_1 1 0.0 0.005 0.0025\nWSE_OUT_TIMES_LIST 1\n",
       .shown = {"WARNING: Time set to zero in Initial Conditions File.",
                 "(dataset Datasets/Water_Elevation) lies before 0 h; the run starts",
                 "Writing Hotstart File at: 0.002500 hrs", "END OF SIMULATION"},
       .start = {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}},
       .start_time = -5.0e8,
       .sol_times = {0.0, 0.0025, 0.005}},
  };
  const auto in_dir = [&](std::string s) {
    for (auto at = s.find("<dir>/"); at != std::string::npos; at = s.find("<dir>/"))
      s.replace(at, 6, d);
    return s;
  };
  test::write_file(d + "notes.txt", "DURATION_RUN 18 sec\n");
  test::write_file(d + "river.xys", "XY1 1 3 river\n0.0 1.0\n0.1 1e30\n1.0 1.0\n");
  {
    test::PlovWriter w(d + "tide.h5");
    w.group(0, "Tide",
            {{"Times", {0.0f, 0.1f, 1.0f}}, {"WaterLevel", {0.0f, 0.1f, std::nanf("")}}});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string base =
        run_messages::basin_cards(d, row.first_inactive, row.wse_extra, row.grid);
    if (row.grid_file) row.grid_file(d + "basin_grid.h5");
    if (!row.start.empty()) test::write_scalar_datasets(d + "start.h5", row.start, row.start_time);
    for (const auto& [name, text] : row.files) test::write_file(d + name, text);
    std::string console;
    if (!row.before.empty()) {
      test::write_file(d + "first.zrcards", base + row.before + "END_PARAMETERS\n");
      ASSERT_EQ(run({d + "first.zrcards"}, console), 0) << console;
    }
    if (!row.damage.empty()) {
      ASSERT_EQ(test::damage_h5(d + "Hot_Start.h5", row.damage), "");
    }
    test::write_file(d + card, base + row.cards + (row.end_card ? "END_PARAMETERS\n" : ""));
    std::vector<std::string> args;
    if (!row.without_card) args.push_back(d + card);
    for (const auto& a : row.args) args.push_back(in_dir(a));
    // A run stopped before its control files are known writes its diagnostic file in the
    // current folder: for the rows without the card file, the test's own.
    const auto here = std::filesystem::current_path();
    if (row.without_card) std::filesystem::current_path(d);
    EXPECT_EQ(run(args, console), row.status) << console;
    std::filesystem::current_path(here);
    std::size_t from = 0;
    for (const auto& s : row.shown) {
      const std::size_t at = console.find(in_dir(s), from);
      EXPECT_NE(at, std::string::npos) << "missing: " << in_dir(s) << "\nin:\n" << console;
      if (at != std::string::npos) from = at;
    }
    for (const auto& s : row.absent)
      EXPECT_EQ(console.find(s), std::string::npos) << "present: " << s << "\nin:\n" << console;
    if (!row.diag_shown.empty() || !row.diag_absent.empty()) {
      const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
      std::size_t at_diag = 0;
      for (const auto& s : row.diag_shown) {
        const std::size_t at = diag.find(in_dir(s), at_diag);
        EXPECT_NE(at, std::string::npos) << "missing: " << in_dir(s) << "\nin ZOR_DIAG.txt:\n"
                                         << diag;
        if (at != std::string::npos) at_diag = at;
      }
      for (const auto& s : row.diag_absent)
        EXPECT_EQ(diag.find(s), std::string::npos) << "present: " << s << "\nin ZOR_DIAG.txt:\n"
                                                   << diag;
    }
    if (!row.sol_times.empty()) {
      const test::Records wse = test::read_records(d + "case_sol.h5", "Simulation/Water_Elevation");
      EXPECT_EQ(wse.error, "");
      ASSERT_EQ(wse.times.size(), row.sol_times.size());
      for (std::size_t k = 0; k < wse.times.size(); ++k)
        EXPECT_NEAR(wse.times[k], row.sol_times[k], 1e-9) << "record " << k + 1;
    }
    // The end summary's speed is a number, never a field of asterisks.
    const std::regex speed(R"(Computational Speed: +[0-9]+\.[0-9][0-9]\n)");
    if (row.status == 0) {
      EXPECT_TRUE(std::regex_search(console, speed)) << console;
    }
  }
}

// A thread card above what the parallel run time offers is capped with a warning, and the
// summary says why the run uses the count it uses.
TEST_F(RunMessages, ThreadCardAboveTheRunTimeIsCappedAndSaid) {
  const std::string cards = run_messages::basin_cards(d, false, "") +
                            "DURATION_RUN 18 sec\nNUM_THREADS 512\nEND_PARAMETERS\n";
  test::write_file(d + "case.zrcards", cards);
  std::string console;
  ASSERT_EQ(run({d + "case.zrcards"}, console), 0) << console;
  const int offered = run_def.maxthreads;
  ASSERT_GE(offered, 1);
  ASSERT_LT(offered, 512);
  const std::string warning =
      "WARNING: Card NUM_THREADS asks for 512 threads; the parallel run time offers " +
      std::to_string(offered) + "\n";
  EXPECT_NE(console.find(warning), std::string::npos) << console;
  const std::string reason = fmt::format(
      "    Number of Threads used:     {:3d} (card NUM_THREADS 512, capped by the run time's "
      "maximum)\n",
      offered);
  EXPECT_NE(console.find(reason), std::string::npos) << console;
}

// A disk that fills while a run starts its solution file: with no room at all, with room for
// the file's header only, or with room for the first steps. The run stops with exit status 1,
// naming the dataset, the file and the system's reason, and its ERROR says what became of the
// file: a file that could not be created or completed is not left behind (an empty or half-made
// one would not open); a file that holds steps keeps them and opens with h5dump.
// Each run goes in a child process, since HDF5 keeps a file whose close failed in its tables.
// The child is a fresh run of this program (the threadsafe style): a forked copy of a process
// whose OpenMP threads are running has none of them, and its first parallel loop would wait
// for them forever. So the child, in a folder of its own, reports what it printed and the state
// of the solution file on its error stream, which the parent matches.
TEST_F(RunMessages, AFullDiskLeavesNoHalfMadeSolutionFile) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int budget;
    const char* fate;   // the message's last line before "ERROR: See ZOR_DIAG.txt"
    const char* state;  // of the solution file after the stop
  } rows[] = {
      {0, "The file could not be created: none is left behind\\.", "absent"},
      {3000, "The new file is incomplete and has been removed\\.", "absent"},
      {70000, "The file keeps what was written to it before this step\\.", "opens"},
  };
  // Water levels at 0, 9 and 18 s into case_sol.h5.
  test::write_file(d + "case.zrcards", run_messages::basin_cards(d, false, "") +
                                           "DURATION_RUN 18 sec\nTIME_LIST_1 1 0.0 0.005 0.0025\n"
                                           "WSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n");
  const std::string sol = d + "case_sol.h5";
  for (const auto& row : rows) {
    SCOPED_TRACE("budget " + std::to_string(row.budget));
    const std::string shown =
        std::string(
            "DATASET - Simulation/Water_Elevation\n       File: [^\n]*/case_sol\\.h5\n"
            "       Reason: No space left on device\n       ") +
        row.fate + "\n(.|\n)*solution file: " + row.state + "\n";
    EXPECT_EXIT(
        {
          plov::pvpSetWriteBudget(row.budget);
          std::string console;
          const int status = run({d + "case.zrcards"}, console);
          const bool opens = std::system(("h5dump -H '" + sol + "' > /dev/null 2>&1").c_str()) == 0;
          std::cerr << console << "solution file: "
                    << (!std::filesystem::exists(sol) ? "absent"
                        : opens                       ? "opens"
                                                      : "does not open")
                    << "\n";
          std::exit(status);
        },
        ::testing::ExitedWithCode(1), shown);
  }
}

// A step count past the 32-bit range: run A starts from the basin with a raised cell as if
// continued from a file written at step 2^31 - 1, writes its hot start at 9 s (step 2^31) and
// ends at 18 s; run B continues from that hot start, restores step 2^31 and ends at 18 s with
// A's state bit for bit. Neither spins: each ends at its end time.
TEST_F(RunMessages, StepCountPast32BitsRunsToTheEndAndContinues) {
  const std::string base = run_messages::basin_cards(d, false, "");
  test::write_scalar_datasets(d + "start.h5",
                              {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}});
  // Runs the card text in the program's order of calls; `from`, when set, is the step count the
  // initialisation leaves. Returns the exit status and keeps the final state.
  std::vector<float> p, u;
  auto run_with = [&](const std::string& cards, std::int64_t from, std::string& console) {
    test::write_file(d + "case.zrcards", base + cards + "END_PARAMETERS\n");
    return test::run_program_with(d + "case.zrcards", console, [&](FeatureTable& t) {
      if (from >= 0)
        t.initialise = FeatureCall{"set up, then the step count", [&t, from] {
                                     flow_init(t);
                                     run_def.ntime = from;
                                   }};
      t.flow_dealloc = FeatureCall{"keep the state", [&] {
                                     const auto& f = flow_def;
                                     p.assign(f.p.begin(), f.p.end());
                                     u.assign(f.u.begin(), f.u.end());
                                   }};
    });
  };
  const std::int64_t last32 = 2147483647;  // 2^31 - 1
  std::string console;
  ASSERT_EQ(run_with("INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 18 sec\n"
                     "HOT_START_TIME 0.0025\n",
                     last32, console),
            0)
      << console;
  // The step header's five places cannot show the count (asterisks, as for any count past
  // 99999); the steps end at the end time.
  EXPECT_NE(console.find("ntime=*****  dt=   9.000, time= 9.00000E+00"), std::string::npos)
      << console;
  EXPECT_NE(console.find("ntime=*****  dt=   9.000, time= 1.80000E+01"), std::string::npos);
  EXPECT_EQ(console.find("time= 2.70000E+01"), std::string::npos);
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos);
  EXPECT_EQ(run_def.ntime, last32 + 2);
  const std::vector<float> pa = p, ua = u;
  // The hot start holds step 2^31 whole, as doubles.
  {
    hid_t f = -1, g = -1;
    ASSERT_GE(plov::pvOpenFile((d + "Hot_Start.h5").c_str(), &f, true), 0);
    ASSERT_GE(plov::pvOpenGroup(f, "Restart/PROPERTIES", &g), 0);
    int code = 0;
    EXPECT_GE(plov::pvGetPropertyType(g, "Step_Control", &code), 0);
    EXPECT_EQ(code, 3);
    double steps[5] = {};
    EXPECT_GE(plov::pvReadPropertyDouble(g, "Step_Control", 5, steps), 0);
    EXPECT_EQ(steps[0], 2147483648.0);
    plov::pvCloseGroup(g);
    plov::pvCloseFile(f);
  }
  ASSERT_EQ(run_with("INITIAL_CONDITION_FILE Hot_Start.h5\nDURATION_RUN 18 sec\n", -1, console), 0)
      << console;
  EXPECT_NE(console.find("(step 2147483648, 0.002500 hrs)"), std::string::npos) << console;
  EXPECT_NE(console.find("ntime=*****  dt=   9.000, time= 1.80000E+01"), std::string::npos)
      << console;
  EXPECT_EQ(run_def.ntime, last32 + 2);
  ASSERT_EQ(p.size(), pa.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i], pa[i]) << "cell " << i + 1;
    EXPECT_EQ(u[i], ua[i]) << "cell " << i + 1;
  }
}

// The steps since the last change of the step past the 32-bit range too: the hot start of a run
// from the basin at 9 s is given a step control of 2^31 + 5 steps, all of them at the same step
// (as doubles, the form a count past 2^31 is written in). The run continued from it takes one
// step to 18 s and writes both counts one higher; the run continued from that file takes one
// more to 27 s. Both end normally, and the counts are whole and positive throughout.
TEST_F(RunMessages, StepsSinceTheChangePast32BitsContinueTwice) {
  const std::string base = run_messages::basin_cards(d, false, "");
  test::write_scalar_datasets(d + "start.h5",
                              {{"Water_Elevation", run_messages::basin_field(8, 0.05f)}});
  auto run_cards = [&](const std::string& cards, std::string& console) {
    test::write_file(d + "case.zrcards", base + cards + "END_PARAMETERS\n");
    return run({d + "case.zrcards"}, console);
  };
  // The step control of a hot-start file: count, halvings, steps since the change, outcome,
  // halvings made by recalculated steps.
  auto step_control = [](const std::string& file, int& code) {
    std::vector<double> steps(5, -1.0);
    hid_t f = -1, g = -1;
    if (plov::pvOpenFile(file.c_str(), &f, true) < 0) return steps;
    if (plov::pvOpenGroup(f, "Restart/PROPERTIES", &g) >= 0) {
      plov::pvGetPropertyType(g, "Step_Control", &code);
      plov::pvReadPropertyDouble(g, "Step_Control", 5, steps.data());
      plov::pvCloseGroup(g);
    }
    plov::pvCloseFile(f);
    return steps;
  };
  std::string console;
  ASSERT_EQ(run_cards("INITIAL_CONDITION_FILE start.h5\nDURATION_RUN 9 sec\n"
                      "HOT_START_TIME 0.0025\n",
                      console),
            0)
      << console;
  const double past = 2147483653.0;  // 2^31 + 5
  ASSERT_EQ(test::damage_h5(d + "Hot_Start.h5", {{"Restart/PROPERTIES/Step_Control", 1, ""}}), "");
  {
    hid_t f = -1, g = -1;
    ASSERT_GE(plov::pvOpenFile((d + "Hot_Start.h5").c_str(), &f, false), 0);
    ASSERT_GE(plov::pvOpenGroup(f, "Restart/PROPERTIES", &g), 0);
    const double steps[4] = {past, 0.0, past, 1.0};
    EXPECT_GE(plov::pvWritePropertyDouble(g, "Step_Control", 4, steps, -1), 0);
    plov::pvCloseGroup(g);
    plov::pvCloseFile(f);
  }
  ASSERT_EQ(run_cards("INITIAL_CONDITION_FILE Hot_Start.h5\nDURATION_RUN 18 sec\n"
                      "HOT_START_TIME 0.005\nHOT_START_OUTPUT_FILE Hot_Start_18s.h5\n",
                      console),
            0)
      << console;
  EXPECT_NE(console.find("(step 2147483653, 0.002500 hrs)"), std::string::npos) << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos);
  int code = 0;
  const std::vector<double> steps = step_control(d + "Hot_Start_18s.h5", code);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(steps[0], past + 1.0);
  EXPECT_EQ(steps[1], 0.0);
  EXPECT_EQ(steps[2], past + 1.0);
  EXPECT_EQ(steps[4], 0.0);  // the older file's four entries: no halving was in force
  ASSERT_EQ(run_cards("INITIAL_CONDITION_FILE Hot_Start_18s.h5\nDURATION_RUN 27 sec\n", console), 0)
      << console;
  EXPECT_NE(console.find("(step 2147483654, 0.005000 hrs)"), std::string::npos) << console;
  EXPECT_NE(console.find("ntime=*****  dt=   9.000, time= 2.70000E+01"), std::string::npos)
      << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos);
  EXPECT_EQ(console.find("Invalid"), std::string::npos) << console;
  EXPECT_EQ(run_def.ntime, 2147483655);
  EXPECT_EQ(run_def.ndtsame, 2147483655);
}

// A cold run whose solution file is empty (what a run killed while it created the file leaves)
// replaces it with a readable one; a file of that name that holds something else stays.
TEST_F(RunMessages, ColdRunReplacesAnEmptySolutionFileOnly) {
  const std::string cards = run_messages::basin_cards(d, false, "") +
                            "DURATION_RUN 18 sec\nTIME_LIST_1 1 0.0 0.005 0.0025\n"
                            "WSE_OUT_TIMES_LIST 1\nEND_PARAMETERS\n";
  test::write_file(d + "case.zrcards", cards);
  const std::string sol = d + "case_sol.h5";
  test::write_file(sol, "");
  std::string console;
  ASSERT_EQ(run({d + "case.zrcards"}, console), 0) << console;
  const test::Records wse = test::read_records(sol, "Simulation/Water_Elevation");
  EXPECT_EQ(wse.error, "");
  EXPECT_EQ(wse.times, (std::vector<double>{0.0, 0.0025, 0.005}));

  test::write_file(sol, "notes of another program\n");
  EXPECT_EQ(run({d + "case.zrcards"}, console), 1);
  EXPECT_NE(console.find("It is not a PLOV file."), std::string::npos) << console;
  EXPECT_EQ(test::read_file(sol), "notes of another program\n");
}

// A disk that fills while a hot-start file is written: the run stops with exit status 1, naming
// the dataset whole, the file and the system's reason; the unfinished file is removed and the
// message says so, and the hot-start file of the earlier run stays whole, byte for byte. The
// budgets run out in the first dataset, in a later one, and in the restart group. Each run goes
// in a child process, as in the test above.
TEST_F(RunMessages, AFullDiskLeavesNoHalfMadeHotStartFile) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string base = run_messages::basin_cards(d, false, "") + "DURATION_RUN 18 sec\n";
  const std::string hot = d + "Hot_Start.h5";
  // The earlier run's hot start, at 9 s.
  test::write_file(d + "first.zrcards", base + "HOT_START_TIME 0.0025\nEND_PARAMETERS\n");
  std::string console;
  ASSERT_EQ(run({d + "first.zrcards"}, console), 0) << console;
  const std::string earlier = test::read_file(hot);
  ASSERT_FALSE(earlier.empty());
  test::write_file(d + "case.zrcards", base + "HOT_START_TIME 0.005\nEND_PARAMETERS\n");
  // No room for the file, or, on a disk that takes no space reservations, room that runs out in
  // the second dataset or in the restart group.
  const struct {
    int budget;
    bool reservable;
    const char* dataset;
  } rows[] = {
      {0, true, "Datasets/Water_Pressure"},
      {20000, false, "Datasets/Current_Velocity"},
      {30000, false, "Restart/PROPERTIES/[A-Za-z_0-9]+"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("budget " + std::to_string(row.budget));
    const std::string shown =
        std::string("DATASET - ") + row.dataset +
        "\n       File: [^\n]*/Hot_Start\\.h5\\.partial\n"
        "       Reason: No space left on device\n"
        "       The new file (is incomplete and has been removed|could not be created: none "
        "is left behind); [^\n]*/Hot_Start\\.h5 is left as it was\\.\n(.|\n)*"
        "partial: absent, hot start: whole\n";
    EXPECT_EXIT(
        {
          plov::pvpSetWriteBudget(row.budget, row.reservable);
          std::string out;
          const int status = run({d + "case.zrcards"}, out);
          std::cerr << out << "partial: "
                    << (std::filesystem::exists(hot + ".partial") ? "present" : "absent")
                    << ", hot start: " << (test::read_file(hot) == earlier ? "whole" : "changed")
                    << "\n";
          std::exit(status);
        },
        ::testing::ExitedWithCode(1), shown);
  }
}

}  // namespace
}  // namespace zor
