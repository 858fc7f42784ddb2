/*
 * Checks flow_init, the start-up of a run, against a feature table whose calls only log their
 * names, so that order and gates show without the modules' own work. A test writes a card file,
 * sets the global switches, takes a table from a Recorder and calls flow_init, then looks at the
 * log, the console and diagnostic text, and the global state. The table's calls hold the
 * Recorder's address, so the Recorder has to outlive the table. The recorded defaults reset
 * nothing, which is why switches set before the call still hold when the gates are asked.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "feature_recorder.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::Recorder;

// The card readers in the order the card loop asks them.
const std::vector<std::string> kReaders = {
    "STEER_CARD_KNOWN", "GRID_CARDS", "HYDRO_CARDS", "BND_CARDS",  "STRUCT_CARDS", "FRIC_CARDS",
    "HOTSTART_CARDS",   "SED_CARDS",  "SAL_CARDS",   "WIND_CARDS", "VEG_CARDS",    "ROLLER_CARDS",
    "OUTPUT_CARDS",     "Q3D_CARDS",  "DERIV_CARDS", "STAT_CARDS"};

// Gives the log entries a card leaves when it is offered to the first `upto` readers. The card
// loop stops asking at the reader that claims the card: asked("GRID_FILE", 2) gives
// STEER_CARD_KNOWN:GRID_FILE and GRID_CARDS:GRID_FILE. Left out, `upto` takes in the whole list,
// as for a card nobody claims. It must not exceed the size of kReaders, which is indexed
// unchecked.
std::vector<std::string> asked(const std::string& card, std::size_t upto = kReaders.size()) {
  std::vector<std::string> v;
  for (std::size_t k = 0; k < upto; ++k) v.push_back(kReaders[k] + ":" + card);
  return v;
}

// `b` must be a different vector from `a`, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<std::string>& a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
}

// Gives the tests a card file in the test's own directory. The run's globals are shared by all
// code in the process, so a test that loops over cases sets again what an earlier case may have
// changed.
class FlowInit : public test::RunTest {
 protected:
  // Must come before flow_init, which finds the cards through run_def.flowfile. A further call in
  // the same test replaces the file's text, which the tests with several cases rely on.
  void write_cards(const std::string& text) {
    run_def.flowfile = (dir.path() / "case.zrcards").string();
    test::write_file(run_def.flowfile, text);
  }
};

// The cold start with default switches. MY_CARD is claimed by no reader, so the whole chain of
// readers shows in the log, between the defaults and the grid reading.
TEST_F(FlowInit, CallsTheFeatureModulesInTheDocumentedOrder) {
  write_cards("MY_CARD 1\n");
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());

  std::vector<std::string> expected = {
      "GRID_DEFAULTS",   "HYDRO_DEFAULTS",  "SOLVER_DEFAULTS",   "FRIC_DEFAULTS",
      "BND_DEFAULTS",    "STRUCT_DEFAULTS", "HOTSTART_DEFAULTS", "SED_DEFAULTS",
      "SAL_DEFAULTS",    "WIND_DEFAULTS",   "VEG_DEFAULTS",      "ROLLER_DEFAULTS",
      "OUTPUT_DEFAULTS", "STAT_DEFAULTS",   "Q3D_DEFAULTS",      "DERIV_DEFAULTS"};
  // The cards stand after all defaults, or a default would overwrite a value just read, and before
  // the grid reading, which needs what the cards say about the grid.
  append(expected, asked("MY_CARD"));
  append(expected, {"GRID_READ_CART", "GRID_GEOMETRY_CART",
                    // module initialisation, default switches
                    "BND_INIT", "STRUCT_CHECK", "SOLVER_ALLOC", "HYDRO_INIT", "INTP_SETUP",
                    "DERIV_INIT", "FRIC_INIT", "WIND_INIT", "SED_CONST_WAVES_CHECK", "OUTPUT_INIT",
                    "STAT_INIT", "Q3D_CHECK",
                    // summaries
                    "STEERING_PRINT", "GRID_PRINT", "HYDRO_PRINT", "BND_PRINT", "STRUCT_PRINT",
                    "FRIC_PRINT", "WIND_PRINT", "SED_PRINT", "SAL_PRINT", "OUTPUT_PRINT",
                    "STAT_PRINT", "ROLLER_PRINT", "HOTSTART_PRINT",
                    // cold start
                    "output_lists_in_run_check",
                    // completion of the initial state
                    "FLOW_WETDRY", "STEERING_START", "GRADXY", "INTP_CELL2FACE", "FLOW_GRAD_INTERP",
                    "FRIC_EVAL", "FLOW_EDDYVIS", "FLOW_CONVFLUX", "SIM_START_PRINT",
                    // output of time 0
                    "GLOBAL_OUTPUT_WRITE"});
  // The whole log is compared, so an extra call, a missing one or two that changed places all fail
  // here.
  EXPECT_EQ(rec.log, expected);
}

// The counterpart of the cold start: optional modules on, a hot start and a 2DM grid. The card
// file holds nothing but END_PARAMETERS, so the readers log nothing and the switches set by hand
// stand.
TEST_F(FlowInit, SwitchedModulesJoinInTheirPlaces) {
  write_cards("END_PARAMETERS\n");
  Recorder rec;
  sed_def.sedtrans = true;
  sal_def.saltrans = true;
  run_def.cardflag = true;
  veg_def.vegon = true;
  q3d_def.q3dmode = true;
  // Cleared first, so that no output is on but those switched on below; one left on would add a
  // call to the log.
  out_def = OutDef{};
  // The stored time and the run time differ on purpose: at 3 h against 2 h the outputs of the
  // start time are written, whereas with equal times they are left out.
  hot_def.coldstart = false;  // hot start from a file written at 2 h, run now at 3 h
  hot_def.hottime = 2.0;
  run_def.timehrs = 3.0;
  out_def.tseries = out_def.savepts = out_def.superfiles = out_def.tecfiles = true;
  out_def.outcellarea = stat_def.flow.on = stat_def.sed.on = stat_def.sal.on = true;
  // Type 2 leads to GRID_READ_2DM and GRID_GEOMETRY_2DM in place of the Cartesian pair.
  grid_def.igridtype = 2;
  ConsoleCapture con;
  flow_init(rec.table());

  // The comparison begins at the grid reading; the defaults before it are covered by the cold
  // start test. The assertion below makes a grid reader that was not called fail by itself, and
  // not as a mismatch against an empty tail.
  auto from = std::find(rec.log.begin(), rec.log.end(), "GRID_READ_2DM");
  ASSERT_NE(from, rec.log.end());
  const std::vector<std::string> tail(from, rec.log.end());
  const std::vector<std::string> expected = {"GRID_READ_2DM",
                                             "GRID_GEOMETRY_2DM",
                                             "BND_INIT",
                                             "STRUCT_CHECK",
                                             "SOLVER_ALLOC",
                                             "HYDRO_INIT",
                                             "INTP_SETUP",
                                             "DERIV_INIT",
                                             "FRIC_INIT",
                                             "WIND_INIT",
                                             "SED_INIT",
                                             "SED_CONST_WAVES_CHECK",
                                             "SAL_INIT",
                                             "VEG_INIT",
                                             "OUTPUT_INIT",
                                             "TIMESERIES_INIT",
                                             "SAVEPT_INIT",
                                             "STAT_INIT",
                                             "Q3D_CHECK",
                                             "Q3D_INIT",
                                             "STEERING_PRINT",
                                             "GRID_PRINT",
                                             "HYDRO_PRINT",
                                             "BND_PRINT",
                                             "STRUCT_PRINT",
                                             "FRIC_PRINT",
                                             "WIND_PRINT",
                                             "SED_PRINT",
                                             "SAL_PRINT",
                                             "OUTPUT_PRINT",
                                             "STAT_PRINT",
                                             "Q3D_PRINT",
                                             "ROLLER_PRINT",
                                             "HOTSTART_PRINT",
                                             "HOTSTART_READ",
                                             "cut_continued_outputs_at_start",
                                             "output_lists_in_run_check",
                                             "INITCOND_FINISH",
                                             "FLOW_WETDRY",
                                             "wind_start_at_hot_start",
                                             "STEERING_START",
                                             "GRADXY",
                                             "INTP_CELL2FACE",
                                             "FLOW_GRAD_INTERP",
                                             "FRIC_EVAL",
                                             "FLOW_EDDYVIS",
                                             "FLOW_CONVFLUX",
                                             "Q3D_PROFILE_COEF",
                                             "sed_start_correction_levels",
                                             "restart_group_restore",
                                             "steer_start_restored",
                                             "SIM_START_PRINT",
                                             "start_concentrations_and_capacities",
                                             "SUPERFILE_CREATE",
                                             "XYFILE_WRITE",
                                             "tecplot_history_open",
                                             "TECPLOT_WRITE",
                                             "TECPLOT_APPEND",
                                             "GLOBAL_OUTPUT_WRITE",
                                             "ASCII_DSET_SCAL_WRITE",
                                             "PLOV_DSET_SCAL_WRITE",
                                             "TIMESERIES_WRITE",
                                             "SAVEPT_WRITE",
                                             "FLOW_STAT",
                                             "SED_STAT",
                                             "SAL_STAT"};
  // Against the cold start, the hot start adds HOTSTART_READ and the steps that depend on it:
  // INITCOND_FINISH comes before FLOW_WETDRY, while restart_group_restore and steer_start_restored
  // wait until the flow coefficients have been worked out.
  EXPECT_EQ(tail, expected);
}

// With hottime and timehrs both 10 the start time is the stored one, so its outputs are not
// written a second time.
TEST_F(FlowInit, HotStartAtItsStoredTimeWritesNoStartOutput) {
  write_cards("");
  Recorder rec;
  hot_def.coldstart = false;
  hot_def.hottime = 10.0;
  run_def.timehrs = 10.0;
  out_def.superfiles = true;
  out_def.tecfiles = true;
  ConsoleCapture con;
  flow_init(rec.table());
  // The super file is made and the Tecplot history file opened whatever the time; the outputs
  // of the start time are not written.
  EXPECT_EQ(rec.log.back(), "tecplot_history_open");
  // The check of the last entry only shows that nothing follows it; these counts show that the two
  // writers did not run earlier either.
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "TECPLOT_WRITE"), 0);
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "GLOBAL_OUTPUT_WRITE"), 0);
}

// The grid type starts at 0 and only the presence of the .tel file tells the grid is telescoping.
// The content of that file does not matter here, because the reader is a recorder and never opens
// it.
TEST_F(FlowInit, TelescopingFileBesideTheCardsSelectsTheTelescopingReader) {
  write_cards("");
  grid_def.igridtype = 0;
  grid_def.telfile = (dir.path() / "case.tel").string();
  test::write_file(grid_def.telfile, "0\n");
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());
  EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "GRID_READ_TEL"), rec.log.end());
  EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "GRID_GEOMETRY_CART"), rec.log.end());
  // The readers only log, so the change from 0 to 1 is flow_init's own work. The geometry routine
  // stays the Cartesian one for a telescoping grid.
  EXPECT_EQ(grid_def.igridtype, 1);
}

// The card loop: which lines reach the readers, and what an unclaimed card gives.
TEST_F(FlowInit, CardLoopSkipsCommentsStopsAtEndParametersAndReportsUnknownCards) {
  // Three lines should reach the readers: grid_file, GRID_FILE and HYDRO_TIMESTEP. Comments in
  // both styles, the empty line and the line of blanks are passed over, and LATE_CARD lies behind
  // END_PARAMETERS.
  write_cards(
      "! a comment\n"
      "#WAVE_SIM_FILE x.sim\n"
      "!GRID_FILE grid.h5\n"
      "\n"
      "   \n"
      "grid_file grid.h5\n"
      "GRID_FILE grid.h5\n"
      "HYDRO_TIMESTEP 60\n"
      "END_PARAMETERS\n"
      "LATE_CARD 1\n");
  Recorder rec;
  // GRID_FILE is claimed by the second reader and HYDRO_TIMESTEP by the third, so the log shows
  // the loop stopping at a different place for each.
  rec.claims = {{"GRID_CARDS", "GRID_FILE"}, {"HYDRO_CARDS", "HYDRO_TIMESTEP"}};
  ConsoleCapture con;
  flow_init(rec.table());

  std::vector<std::string> cards;
  // Only card readers log a name with a colon, which parts them from the other calls.
  for (const auto& l : rec.log)
    if (l.find(':') != std::string::npos) cards.push_back(l);
  // The lower-case card goes to all 16 readers, the other two to 2 and 3, which makes 21 entries
  // in file order.
  std::vector<std::string> expected = asked("grid_file");
  append(expected, asked("GRID_FILE", 2));
  append(expected, asked("HYDRO_TIMESTEP", 3));
  EXPECT_EQ(cards, expected);

  const std::string out = con.output();
  EXPECT_NE(out.find(" grid_file not found\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("LATE_CARD"), std::string::npos);
  // The search minds upper and lower case, so the report about grid_file does not match it.
  EXPECT_EQ(out.find("GRID_FILE not found"), std::string::npos);
  EXPECT_NE(diag_text().find(" grid_file not found\n"), std::string::npos);
  // The name follows the colon directly: the card file is announced without its directory.
  EXPECT_NE(out.find(" Reading ZOR-Flow Card File: case.zrcards"), std::string::npos);
}

// A block whose begin line is misspelt leaves its lines to the top level, where a card inside
// it may be taken as the run's own (a parent's GRID_FILE for the run's grid): the first block
// line that no reader takes stops the run, naming its line and the first card not read.
TEST_F(FlowInit, BlockLineOutsideItsBlockStopsNamingTheMisspeltBegin) {
  write_cards(
      "GRID_FILE grid.h5\n"
      "BOUNDARY_BEGN\n"
      "  NAME west\n"
      "  PARENT_BEGIN\n"
      "    GRID_FILE fort.14\n"
      "  PARENT_END\n"
      "BOUNDARY_END\n"
      "END_PARAMETERS\n");
  Recorder rec;
  rec.claims = {{"GRID_CARDS", "GRID_FILE"}};
  ConsoleCapture con("\n");
  EXPECT_THROW(flow_init(rec.table()), FatalStop);
  const std::string out = con.output();
  EXPECT_NE(out.find("ERROR: Block line PARENT_BEGIN stands outside the block that holds it\n"
                     "  Line 4 of "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  The cards from line 2 on are not read: BOUNDARY_BEGN"), std::string::npos)
      << out;
  // The parent's grid file was never offered as the run's.
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "GRID_CARDS:GRID_FILE"), 1)
      << testing::PrintToString(rec.log);
}

// The run control's own reader claims the version and steering cards, whole words only.
TEST(SteerCardKnown, ClaimsTheVersionAndSteeringCardsOnly) {
  // Calls the real reader directly, with no recorder and no card file.
  struct Case {
    const char* card;
    bool found;
  };
  // The near misses guard the whole-word match: WAVE_SIM_FILES is a known card with one letter
  // more, WAVE_PERIOD_SMOOTH the beginning of one. The empty name must not match either.
  const Case cases[] = {
      {"ZOR_VERSION", true},
      {"WAVE_SIM_FILE", true},
      {"ZOR-WAVE_SIM_FILE", true},
      {"ZORWAVE_SIM_FILE", true},
      {"STEERING_INTERVAL", true},
      {"FLOW-TO-WAVE_WATER_LEVEL", true},
      {"FLOW-TO-WAVE_WATER_DEPTH", true},
      {"WAVE_EXTRAPOLATION_DISTANCE", true},
      {"WAVE_DISS_DATASET", true},
      {"WAVE_RSTRESS_DATASET", true},
      {"WAVE_STRESS_SMOOTHING_ITERATIONS", true},
      {"WAVE_PERIOD_SMOOTH_ITER", true},
      {"wave_sim_file", false},  // keywords are upper case
      {"WAVE_SIM", false},       // no abbreviations
      {"WAVE_SIM_FILES", false},
      {"WAVE_PERIOD_SMOOTH", false},
      {"GRID_FILE", false},
      {"", false},
  };
  for (const auto& c : cases) {
    bool found = !c.found;  // the reader sets the flag either way
    STEER_CARD_KNOWN(c.card, found);
    EXPECT_EQ(found, c.found) << c.card;
  }
}

TEST_F(FlowInit, ReadsEveryCardOfALongFile) {
  // 1500 comment lines before the card: no line limit drops it.
  std::string text;
  for (int k = 0; k < 1500; ++k) text += "! filler\n";
  write_cards(text + "LAST_CARD 1\n");
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());
  EXPECT_NE(con.output().find(" LAST_CARD not found"), std::string::npos);
}

// The version stands on the second line, behind another card, so it has to be found by a scan of
// the file made ahead of the card loop, which itself runs after the defaults.
TEST_F(FlowInit, InputVersionIsReadBeforeTheDefaults) {
  write_cards("HYDRO_TIMESTEP 60\nZOR_VERSION 3.75\n");
  Recorder rec;
  // Starts at a value no card gives, so a default that is never called fails the test as well.
  float seen = -1.0f;
  FeatureTable t = rec.table();
  // Takes the place of the first default's recorder, so it sees the version at the earliest point
  // where a default could depend on it.
  t.defaults.front().run = [&] { seen = run_def.inpversion; };
  ConsoleCapture con;
  flow_init(t);
  EXPECT_FLOAT_EQ(seen, 3.75f);
}

// The version card is read as every card is: a value left over, a decimal comma, a units word
// and a word for the version stop naming the line; a comment after the version is let be.
TEST_F(FlowInit, InputVersionLineIsReadWhole) {
  const struct {
    std::string line;
    std::string message;  // "" for a line that is read
  } cases[] = {
      {"ZOR_VERSION 3.8 ! the version of the cards", ""},
      {"ZOR_VERSION 3.8 7", "holds more values than it takes: 7"},
      {"ZOR_VERSION 3,8", "ERROR: Invalid value 3,8 for card ZOR_VERSION"},
      {"ZOR_VERSION 3.8 m", "ERROR: Card ZOR_VERSION takes no units word: m"},
      {"ZOR_VERSION abc", "ERROR: Could not read the input version on line 2 of "},
  };
  for (const auto& c : cases) {
    write_cards("HYDRO_TIMESTEP 60\n" + c.line + "\nEND_PARAMETERS\n");
    Recorder rec;
    ConsoleCapture con;
    if (c.message.empty()) {
      flow_init(rec.table());
      EXPECT_FLOAT_EQ(run_def.inpversion, 3.8f) << c.line;
      continue;
    }
    EXPECT_THROW(flow_init(rec.table()), FatalStop) << c.line;
    const std::string out = con.output();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
    // Searched without its first letter, so that "Line" and "line" both match.
    EXPECT_NE(out.find("ine 2 of " + run_def.flowfile), std::string::npos) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << c.line << "\n" << out;
  }
}

// Only the name is set and no file is written. The last check catches an open that would create an
// empty card file under a mistyped name.
TEST_F(FlowInit, MissingCardFileStopsAndIsNotCreated) {
  run_def.flowfile = (dir.path() / "none.zrcards").string();
  Recorder rec;
  ConsoleCapture con;
  EXPECT_THROW(flow_init(rec.table()), FatalStop);
  EXPECT_NE(con.output().find("ERROR: " + run_def.flowfile + " does not exist"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(run_def.flowfile));
}

TEST_F(FlowInit, OldHotStartFileIsKeptAtStartUp) {
  // A cold start that will write hot-start files: the previous restart stays until the new
  // one replaces it.
  write_cards("");
  hot_def.coldstart = true;
  hot_def.hotout = true;
  hot_def.hotfile = (dir.path() / "Hot_Start.h5").string();
  // Plain text will do, since the cold start does not read the file. Comparing the content
  // afterwards catches a file emptied or rewritten, and not just one deleted.
  test::write_file(hot_def.hotfile, "state of an earlier run");
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());
  EXPECT_EQ(test::read_file(hot_def.hotfile), "state of an earlier run");
}

// Zero pressure and no wet cell: there is no water at all, so the warning speaks of dry cells and
// not of a missing boundary.
TEST_F(FlowInit, WhollyDryStartSwitchesPondingOnWithAWarning) {
  write_cards("");
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  for (auto* a : {&flow_def.iwet, &flow_def.iwet1}) a->resize(3, 0);
  for (auto* a : {&flow_def.p, &flow_def.eta}) a->resize(3, 0.0f);
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());
  EXPECT_TRUE(hydro_def.ponding);
  // FLOW_WETDRY runs once as usual and again after ponding is switched on, since the wet and dry
  // cells depend on that switch.
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "FLOW_WETDRY"), 2);
  EXPECT_NE(diag_text().find("WARNING: Every cell is dry"), std::string::npos);
  EXPECT_EQ(diag_text().find("No open boundary"), std::string::npos);
}

TEST_F(FlowInit, WaterWithoutAnOpenBoundaryIsKeptByPondingWithAWarningThatSaysSo) {
  // Two cells 1 m deep that no boundary string or structure reaches: the drying of unconnected
  // water takes both until ponding is on.
  write_cards("");
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  for (auto* a : {&flow_def.iwet, &flow_def.iwet1}) a->resize(3, 0);
  // A pressure of 9.81 stands for 1 m of water, which tells this case from the wholly dry one
  // although no cell is wet in either.
  for (auto* a : {&flow_def.p, &flow_def.eta}) a->resize(3, 9.81f);
  Recorder rec;
  FeatureTable t = rec.table();
  t.flow_wetdry.run = [&rec] {
    rec.log.push_back("FLOW_WETDRY");
    for (int i = 1; i <= 2; ++i) flow_def.iwet(i) = hydro_def.ponding ? 1 : 0;
  };
  ConsoleCapture con;
  flow_init(t);
  EXPECT_TRUE(hydro_def.ponding);
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "FLOW_WETDRY"), 2);
  for (const std::string& text : {con.output(), diag_text()}) {
    EXPECT_NE(text.find(" WARNING: No open boundary: water ponding is switched on\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Every cell is dry"), std::string::npos) << text;
  }
  // The wet state of the second pass has to reach iwet1 too, and the level follows from the
  // pressure: 9.81 / 9.81 = 1 m.
  EXPECT_EQ(flow_def.iwet1(1), 1);
  EXPECT_FLOAT_EQ(flow_def.eta(2), 1.0f);
}

// Standing water behind the dry cells of a water-level string (a lagoon behind a bar the
// string stands on): the string is an open boundary, so ponding stays off as the card says and
// the drying of unconnected water dries the lagoon. The start warns once, with the count of
// the cells and the first ten of them, and the rule; ponding is not switched on.
TEST_F(FlowInit, StandingWaterBehindADryLevelStringIsDriedWithAWarningNamingItsCells) {
  struct Case {
    int ncells;
    int first_standing;  // cells first_standing .. ncells hold water; those before are a bar
    const char* heading;
    const char* cells;
  };
  // With 12 cells and standing water from cell 2 on, 12 - 2 + 1 = 11 cells are counted; ten are
  // listed, 2 to 11, and the dots stand for the last. The second case has a single cell and checks
  // the singular wording, the third a list short enough to need no dots.
  const Case cases[] = {
      {12, 2, " WARNING: 11 cells of standing water join no wet open boundary: they are dried",
       "  Cells 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, ...\n"},
      {4, 4, " WARNING: 1 cell of standing water joins no wet open boundary: it is dried",
       "  Cell 4\n"},
      {3, 2, " WARNING: 2 cells of standing water join no wet open boundary: they are dried",
       "  Cells 2, 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    write_cards("");
    // Set again for each case, as the recorded HYDRO_DEFAULTS does not do it.
    hydro_def.ponding = false;
    grid_def.ncells = c.ncells;
    grid_def.ncellstot = c.ncells + 1;
    for (auto* a : {&flow_def.iwet, &flow_def.iwet1}) a->resize(c.ncells + 1, 0);
    for (auto* a : {&flow_def.p, &flow_def.eta}) a->resize(c.ncells + 1, 9.81f);
    bnd_def = BndDef{};
    // One string of the water-level kind is enough to make an open boundary, which keeps the start
    // from switching ponding on.
    bnd_def.nbndstr = 1;
    bnd_def.bndstr.resize(1);
    bnd_def.bndstr(1).code = kBndWse;
    Recorder rec;
    FeatureTable t = rec.table();
    // Cells are wet only under ponding, and the bar cells not even then. The pressure is the same
    // in all cells, so the right count can come only from a trial pass with ponding on.
    t.flow_wetdry.run = [&] {
      for (int i = 1; i <= c.ncells; ++i)
        flow_def.iwet(i) = hydro_def.ponding && i >= c.first_standing ? 1 : 0;
    };
    ConsoleCapture con;
    flow_init(t);
    EXPECT_FALSE(hydro_def.ponding);
    const std::string text = con.output();
    EXPECT_EQ(test::count_lines_with(text, "of standing water"), 1) << text;
    EXPECT_NE(text.find(std::string(c.heading) + " (WATER_PONDING OFF)\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(c.cells), std::string::npos) << text;
    EXPECT_EQ(text.find("No open boundary"), std::string::npos) << text;
    // The trial must leave no trace: ponding is off again and no cell has stayed wet.
    for (int i = 1; i <= c.ncells; ++i) EXPECT_EQ(flow_def.iwet(i), 0) << "cell " << i;
  }
}

// The recorded FLOW_WETDRY leaves iwet alone, so the wet state set here is the one from which the
// levels are worked out.
TEST_F(FlowInit, WaterLevelOfWetAndDryCells) {
  write_cards("");
  grid_def.ncells = 2;
  grid_def.ncellstot = 3;
  flow_def.iwet = Array1<int>(3);
  flow_def.iwet(1) = 1;
  // Filled with 7, neither wet nor dry, so that the 1 and 0 expected below can only come from a
  // copy made at the start.
  flow_def.iwet1.resize(3, 7);
  flow_def.p.resize(3);
  flow_def.p(1) = 19.62f;  // 2 m
  // Cell 2 is dry but has a pressure worth 1 m: its level must be the null value and not 1.
  flow_def.p(2) = 9.81f;
  flow_def.eta.resize(3);
  Recorder rec;
  ConsoleCapture con;
  flow_init(rec.table());
  // No boundary string: the wet cell is ponded water, kept by ponding.
  EXPECT_TRUE(hydro_def.ponding);
  EXPECT_NEAR(flow_def.eta(1), 2.0f, 1e-6f);
  EXPECT_EQ(flow_def.eta(2), kNullValue);
  // Cell 3 lies beyond ncells but within ncellstot, so the null value has to be set over the whole
  // array.
  EXPECT_EQ(flow_def.eta(3), kNullValue);
  EXPECT_EQ(flow_def.iwet1(1), 1);
  EXPECT_EQ(flow_def.iwet1(2), 0);
}

}  // namespace
}  // namespace zor
