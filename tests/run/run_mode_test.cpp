#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "run/program.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

class RunMode : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    // A run stopped before its control files are known writes its diagnostic file in the
    // current folder: the test's own.
    cwd_at_start = std::filesystem::current_path();
    std::filesystem::current_path(d);
    test::write_file(d + "flow.zrcards", "HYDRO_TIMESTEP 60\n");
    test::write_file(d + "waves.sim", "ZOR\n");
    test::write_file(d + "other.sim", "ZOR\n");
    test::write_file(d + "data.zrcards", "WAVE_HEIGHT_DATASET waves.h5 Hs\n");
    test::write_file(d + "steer.zrcards", "WAVE_SIM_FILE waves.sim\nSTEERING_INTERVAL 2\n");
    test::write_file(d + "simcard.zrcards", "WAVE_SIM_FILE waves.sim\nWAVE_CURRENT_VELOCITY 0\n");
    test::write_file(d + "run.txt", "anything\n");
    test::write_file(d + "commented.zrcards",
                     "!WAVE_SIM_FILE waves.sim\n! WAVE_SIM_FILE waves.sim\n");
    test::write_file(d + "late.zrcards", "END_PARAMETERS\nWAVE_SIM_FILE waves.sim\n");
  }

  // Runs the set-up with the given arguments (file names relative to the test directory) and
  // console answers; returns the console output.
  std::string setup(std::vector<std::string> args, const std::string& answers = "") {
    std::vector<std::string> full = {"zor"};
    for (auto& a : args) full.push_back(a.find('.') != std::string::npos ? d + a : a);
    std::vector<const char*> argv;
    for (auto& a : full) argv.push_back(a.c_str());
    run_def = RunDef{};
    ConsoleCapture con(answers);
    try {
      RUN_MODE_SETUP(static_cast<int>(argv.size()), argv.data());
    } catch (const FatalStop&) {
      stopped = true;
    }
    return con.output();
  }

  void TearDown() override {
    std::filesystem::current_path(cwd_at_start);
    RunTest::TearDown();
  }

  std::string d;
  bool stopped = false;
  std::filesystem::path cwd_at_start;
};

TEST_F(RunMode, RunModeTable) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    int runmode;
    float dtsteer;
  };
  const std::vector<Case> cases = {
      {{}, "FLOW.ZRCARDS\n0\n", 2, -1.0f},  // flow alone, no wave file
      {{}, "FLOW.ZRCARDS\nnone\n", 2, -1.0f},
      {{"flow.zrcards"}, "", 2, -1.0f},
      {{"flow.zrcards", "waves.sim", "1"}, "", 3, 3600.0f},
      {{"waves.sim", "flow.zrcards", "1"}, "", 3, 3600.0f},
      {{"flow.zrcards", "waves.sim"}, "", 3, 10800.0f},  // interval not given: 3 h
      {{"data.zrcards"}, "", 4, -1.0f},                  // wave datasets
      {{"data.zrcards", "waves.sim"}, "", 3, 10800.0f},
      {{"simcard.zrcards"}, "", 3, 10800.0f},  // sim-file card, no interval
      {{"steer.zrcards"}, "", 3, 7200.0f},     // interval card, in hours
      {{"waves.sim"}, "", 1, -1.0f},           // wave model alone
      {{"commented.zrcards"}, "", 2, -1.0f},   // commented steering cards are not seen
      {{"late.zrcards"}, "", 3, 10800.0f},     // the pre-scan reads past END_PARAMETERS
  };
  for (const auto& c : cases) {
    std::string answers = c.answers;
    if (!answers.empty()) answers = d + "flow.zrcards" + answers.substr(answers.find('\n'));
    const std::string out = setup(c.args, answers);
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    EXPECT_FALSE(stopped) << what << out;
    EXPECT_EQ(run_def.runmode, c.runmode) << what;
    EXPECT_FLOAT_EQ(run_def.dtsteer, c.dtsteer) << what;
    // No steering prompt in any of these.
    EXPECT_EQ(out.find("Type the steering interval"), std::string::npos) << what;
  }
}

TEST_F(RunMode, FlowCardsFromThePromptWithoutWavesAskNothingMore) {
  const std::string out = setup({}, d + "flow.zrcards\n0\n");
  EXPECT_EQ(run_def.runmode, 2);
  EXPECT_EQ(out,
            "Type name of ZOR-Flow Card File or \nZOR-Wave Sim File and Press <RETURN>\n"
            "Type name of ZOR-Wave Sim File\nor type 0 for none and Press <RETURN>\n");
}

TEST_F(RunMode, MethodAnswersAreClampedToTheirRanges) {
  // The sim-file card makes it a steering run; the interval card spares that prompt.
  const std::string out = setup({}, d + "steer.zrcards\n7\n-2\n1\n");
  EXPECT_FALSE(stopped) << out;
  EXPECT_EQ(run_def.runmode, 3);
  EXPECT_EQ(run_def.iwavwse, 3);
  EXPECT_EQ(run_def.iwavvel, 0);
  EXPECT_EQ(run_def.iwavzb, 1);
  EXPECT_EQ(out.find("Type name of ZOR-Wave Sim File"), std::string::npos);
  EXPECT_NE(out.find("  3 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid) \n"
                     "        +tide(wave_time)-tide(flow_time)\n"),
            std::string::npos);
}

TEST_F(RunMode, SteeringIntervalIsAskedWhenNoCardGivesIt) {
  const std::string out = setup({}, d + "simcard.zrcards\n0.5\n1\n1\n0\n");
  EXPECT_FALSE(stopped) << out;
  EXPECT_FLOAT_EQ(run_def.dtsteer, 1800.0f);
  EXPECT_EQ(run_def.iwavzb, 0);
  // The answers replace the value of the card file (current method 0 there).
  EXPECT_EQ(run_def.iwavvel, 1);
}

TEST_F(RunMode, CardFileTypedAfterTheSimFileIsReadAsACardFile) {
  // Any name is taken at the second prompt: it is pre-scanned as typed, while the flow model
  // will read the card file of the same folder and base name.
  test::write_file(d + "flow.txt", "STEERING_INTERVAL 2\n");
  const std::string out = setup({}, d + "waves.sim\n" + d + "flow.txt\n1\n1\n1\n");
  EXPECT_FALSE(stopped) << out;
  EXPECT_NE(out.find("Type name of ZOR-Flow Card File\nor type 0 for none and Press <RETURN>\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(run_def.runmode, 3);
  EXPECT_FLOAT_EQ(run_def.dtsteer, 7200.0f);  // from the pre-scan of flow.txt
  EXPECT_EQ(run_def.flowfile, d + "flow.zrcards");
  EXPECT_EQ(run_def.wavsimfile, "waves.sim");
  EXPECT_EQ(run_def.iwavwse, 1);
}

TEST_F(RunMode, MethodArgumentsAreClampedWithAWarning) {
  const std::string out = setup({"flow.zrcards", "waves.sim", "2", "7", "-1", "5"});
  EXPECT_FALSE(stopped) << out;
  EXPECT_FLOAT_EQ(run_def.dtsteer, 7200.0f);
  EXPECT_EQ(run_def.iwavwse, 3);
  EXPECT_EQ(run_def.iwavvel, 0);
  EXPECT_EQ(run_def.iwavzb, 1);
  EXPECT_NE(out.find("WARNING: Water-level method (argument 4) 7 changed to 3"), std::string::npos)
      << out;
  EXPECT_NE(out.find("WARNING: Current method (argument 5) -1 changed to 0"), std::string::npos);
  EXPECT_NE(out.find("WARNING: Bed-elevation method (argument 6) 5 changed to 1"),
            std::string::npos);
}

TEST_F(RunMode, BadInputStopsWithAClearError) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"run.txt"},
       "",
       "ERROR: Not a control file: " + d +
           "run.txt\n"
           "  The control files read are a flow card file (.zrcards) and a wave sim "
           "file (.sim)\n"},
      {{"flow.zrcards", "3"},
       "",
       "ERROR: The second argument is the wave sim file (.sim); given: 3"},
      {{"waves.sim", "3"},
       "",
       "ERROR: The second argument is the flow card file (.zrcards); given: 3"},
      {{"missing.zrcards"}, "", "ERROR: " + d + "missing.zrcards does not exist"},
      {{"missing.sim"}, "", "ERROR: " + d + "missing.sim does not exist"},
      {{"flow.zrcards", "missing.sim"}, "", "ERROR: " + d + "missing.sim does not exist"},
      {{"flow.zrcards", "waves.sim", "0"}, "", "argument 3"},
      {{"flow.zrcards", "waves.sim", "-1"}, "", "argument 3"},
      {{"flow.zrcards", "waves.sim", "x"}, "", "argument 3"},
      {{"flow.zrcards", "data.zrcards"}, "", "Two flow input files"},
      {{"waves.sim", "other.sim"}, "", "Two wave sim files"},
      {{}, d + "flow.zrcards\nNone\n", "ERROR: None does not exist"},
      {{}, d + "simcard.zrcards\n0\n", "ERROR: The steering interval must be positive: 0"},
  };
  // Each stop leaves a new diagnostic file holding the ERROR, in the folder of the control
  // file named so far (the current folder for a name that is none): here the test folder.
  for (const auto& c : cases) {
    stopped = false;
    test::write_file(d + "ZOR_DIAG.txt", "an earlier run\n");
    const std::string out = setup(c.args, c.answers);
    EXPECT_TRUE(stopped) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("Press any key to continue."), std::string::npos);
    const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
    EXPECT_EQ(diag.rfind("ERROR: ", 0), 0u) << diag;
    EXPECT_NE(diag.find(c.message), std::string::npos) << diag;
  }
}

// A sim file named on a card is looked for in the card file's folder (a name with a relative
// folder too) and must be there; a full name stands as written. A sim file given after the
// card file replaces the card's, which is then not looked for.
TEST_F(RunMode, SimFileOfTheCardIsTakenFromTheCardFolder) {
  std::filesystem::create_directories(d + "cards");
  std::filesystem::create_directories(d + "waves");
  test::write_file(d + "waves/bay.sim", "ZOR\n");
  test::write_file(d + "cards/rel.zrcards", "WAVE_SIM_FILE ../waves/bay.txt\n");
  test::write_file(d + "cards/bare.zrcards", "WAVE_SIM_FILE bay\n");
  test::write_file(d + "cards/full.zrcards", "WAVE_SIM_FILE " + d + "waves/bay.sim\n");
  test::write_file(d + "cards/gone.zrcards", "HYDRO_TIMESTEP 60\nWAVE_SIM_FILE ../bay.sim\n");

  setup({"cards/rel.zrcards"});
  EXPECT_FALSE(stopped);
  EXPECT_EQ(run_def.wavpath, d + "cards/../waves/");
  EXPECT_EQ(run_def.wavsimfile, "bay.sim");
  EXPECT_TRUE(std::filesystem::exists(run_def.wavpath + run_def.wavsimfile));

  setup({"cards/full.zrcards"});
  EXPECT_FALSE(stopped);
  EXPECT_EQ(run_def.wavpath, d + "waves/");

  // bay.sim is not in the card folder.
  std::string out = setup({"cards/bare.zrcards"});
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.find("ERROR: Could not find the wave sim file " + d + "cards/bay.sim"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Line 1 of " + d + "cards/bare.zrcards: WAVE_SIM_FILE bay"),
            std::string::npos)
      << out;

  stopped = false;
  out = setup({"cards/gone.zrcards"});
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.find("ERROR: Could not find the wave sim file " + d + "cards/../bay.sim"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Line 2 of " + d + "cards/gone.zrcards: WAVE_SIM_FILE ../bay.sim"),
            std::string::npos)
      << out;

  stopped = false;
  out = setup({"cards/gone.zrcards", "waves.sim"});
  EXPECT_FALSE(stopped) << out;
  EXPECT_EQ(run_def.wavpath + run_def.wavsimfile, d + "waves.sim");
}

// A steering run without a sim file cannot run the wave model: it stops at set-up, naming the
// interval card and its line. With a dataset card it is a run on wave datasets.
TEST_F(RunMode, SteeringIntervalWithoutASimFileStops) {
  test::write_file(d + "interval.zrcards", "HYDRO_TIMESTEP 60\nSTEERING_INTERVAL 3\n");
  const std::string out = setup({"interval.zrcards"});
  EXPECT_TRUE(stopped);
  EXPECT_NE(out.find("ERROR: STEERING_INTERVAL couples the waves, but no wave sim file is given"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Line 2 of " + d + "interval.zrcards: STEERING_INTERVAL 3"),
            std::string::npos)
      << out;

  stopped = false;
  test::write_file(d + "dsets.zrcards", "STEERING_INTERVAL 3\nWAVE_HEIGHT_DATASET g.h5 Hs\n");
  setup({"dsets.zrcards"});
  EXPECT_FALSE(stopped);
  EXPECT_EQ(run_def.runmode, 4);
  EXPECT_EQ(run_def.wavdsethgt, "Hs");
}

TEST_F(RunMode, DerivedFileNames) {
  setup({"flow.zrcards"});
  EXPECT_EQ(run_def.flowpath, d);
  EXPECT_EQ(run_def.flowname, "flow");
  EXPECT_EQ(run_def.flowfile, d + "flow.zrcards");
  EXPECT_EQ(run_def.diagfile, d + "ZOR_DIAG.txt");
  EXPECT_EQ(run_def.mpfile, d + "flow_mp.h5");
  EXPECT_EQ(grid_def.gridfile, d + "flow_grid.h5");
  EXPECT_EQ(grid_def.telfile, d + "flow.tel");
  EXPECT_EQ(run_def.wavpath, d);

  setup({"waves.sim"});
  EXPECT_EQ(run_def.diagfile, d + "ZOR_DIAG.txt");
  EXPECT_EQ(run_def.wavsimfile, "waves.sim");
  EXPECT_EQ(run_def.flowname, "waves");
}

TEST_F(RunMode, NameWithoutDirectoryKeepsTheDiagnosticFileInTheCurrentDirectory) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(d);
  const std::string out = setup({}, "flow.zrcards\n0\n");
  std::filesystem::current_path(here);
  EXPECT_FALSE(stopped) << out;
  EXPECT_EQ(run_def.flowpath, "");
  EXPECT_EQ(run_def.flowfile, "flow.zrcards");
  EXPECT_EQ(run_def.diagfile, "ZOR_DIAG.txt");
  EXPECT_EQ(grid_def.gridfile, "flow_grid.h5");
}

// A coupled run named without a folder whose sim file lies in a subfolder keeps its diagnostic
// file in the current folder, beside the card file; a run of the wave model alone keeps it
// beside the sim file.
TEST_F(RunMode, DiagnosticFileFollowsTheFlowCardFileInACoupledRun) {
  std::filesystem::create_directory(d + "waves");
  test::write_file(d + "waves/beach.sim", "");
  test::write_file(d + "beach.zrcards", "WAVE_SIM_FILE waves/beach.sim\n");
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(d);
  const std::string out = setup({}, "beach.zrcards\n1\n0\n0\n0\n");
  std::filesystem::current_path(here);
  EXPECT_FALSE(stopped) << out;
  EXPECT_EQ(run_def.wavpath, "waves/");
  EXPECT_EQ(run_def.diagfile, "ZOR_DIAG.txt");

  setup({"waves/beach.sim"});
  EXPECT_EQ(run_def.diagfile, d + "waves/ZOR_DIAG.txt");
}

// The whole program on small cases: exit status and what the run leaves behind.
TEST_F(RunMode, ProgramEndsWithStatusZeroAndTheEndSummary) {
  // A 3 x 2 grid of 50 m cells, 2 m deep.
  CartGridDescription grid = test::square_cell_grid(3, 2, 50.0, 2.0f);
  ASSERT_EQ(grid_write_cart_file(d + "case_grid.h5", grid), "");
  std::string cards = test::grid_card_lines("case_grid.h5");
  test::write_file(d + "case.zrcards",
                   cards +
                       "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\n"
                       "HYDRO_TIMESTEP 900.0 sec\nEND_PARAMETERS\n");
  const std::string card = d + "case.zrcards";
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  EXPECT_EQ(zor_main(2, argv), 0);
  const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
  for (const std::string& text : {con.output(), diag}) {
    EXPECT_NE(text.find(" 4.10.27 RELEASE"), std::string::npos);
    EXPECT_NE(text.find("  START OF SIMULATION "), std::string::npos);
    EXPECT_NE(text.find("  END OF SIMULATION "), std::string::npos);
    EXPECT_NE(text.find("  - CPU time: "), std::string::npos);
    EXPECT_EQ(text.find("not found"), std::string::npos) << text;
    // The card file gives no bottom roughness (the Manning's n fallback warns) and the basin
    // has no open boundary (water ponding is switched on with a warning); nothing else warns.
    for (auto w = text.find("WARNING"); w != std::string::npos; w = text.find("WARNING", w + 1)) {
      const std::string line = text.substr(w, text.find('\n', w) - w);
      EXPECT_TRUE(line == "WARNING: Invalid bottom friction specification" ||
                  line == "WARNING: No open boundary: water ponding is switched on")
          << line;
    }
  }
  EXPECT_DOUBLE_EQ(run_def.timesec, 3600.0);
  EXPECT_EQ(run_def.ntime, 4);
  EXPECT_EQ(run_def.iyrstart, 2013);
  EXPECT_EQ(run_def.imostart, 6);
}

// A wave case of one record (three frequencies, one direction bin) on a 2 x 2 grid: the
// diagnostic file beside the sim file holds the banner, the start, the wave model's option
// echo and the end.
TEST_F(RunMode, WaveOnlyRunWritesItsDiagnosticFileBesideTheSimFile) {
  wave_def = WaveDef{};
  wave_opts = WaveOpts{};
  test::write_file(d + "alone.sim",
                   "ZOR       0 0 0\nOPTS  alone.opt\nDEP   alone.dep\n"
                   "SPEC  alone.spc\nWAVE  alone_wavfld\n");
  test::write_file(d + "alone.opt", "1 !iprp\n");
  test::write_file(d + "alone.dep", "2 2 10\n4 4\n4 4\n");
  test::write_file(d + "alone.spc", "3 1\n0.1 0.2 0.3\n1 0 0 0.1 0\n0.5\n0.5\n0.5\n");
  const std::string sim = d + "alone.sim";
  const char* argv[] = {"zor", sim.c_str()};
  ConsoleCapture con;
  EXPECT_EQ(zor_main(2, argv), 0) << con.output();
  wave_close_outputs();
  EXPECT_EQ(run_def.runmode, 1);
  const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
  EXPECT_NE(diag.find(" 4.10.27 RELEASE"), std::string::npos);
  EXPECT_NE(diag.find("  START OF SIMULATION "), std::string::npos);
  EXPECT_NE(diag.find("iprp    icur    ibk     irs    kout"), std::string::npos) << diag;
  EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos);
  // No flow model: no computational speed.
  EXPECT_EQ(diag.find("Computational Speed"), std::string::npos);
}

TEST_F(RunMode, ProgramStopsWithStatusOne) {
  const std::string name = d + "run.txt";
  const char* argv[] = {"zor", name.c_str()};
  ConsoleCapture con;
  EXPECT_EQ(zor_main(2, argv), 1);
  EXPECT_NE(con.output().find("ERROR: Not a control file: " + name), std::string::npos);
  // No control file places the diagnostic file: it is written in the current folder.
  EXPECT_EQ(test::read_file(d + "ZOR_DIAG.txt").rfind("ERROR: Not a control file: " + name, 0), 0u);
}

// The whole program on a card file of a 3 x 4 grid whose steering cards cannot start a run:
// exit status 1, the message on the console and, by itself, in a new diagnostic file beside the
// card file (the banner has not been printed).
TEST_F(RunMode, ProgramStopsOnASteeringCardItCannotUse) {
  {
    ConsoleCapture con;
    ASSERT_EQ(grid_make_initcond_main({"--out", d + "g_grid.h5", "--ni", "3", "--nj", "4", "--dx",
                                       "10", "--dy", "10", "--depth", "2"}),
              0)
        << con.output();
  }
  const std::string grid =
      "GRID_FILE g_grid.h5\nBATHYMETRY_DATASET g_grid.h5 \"Grid/Datasets/Depth\"\n";
  const struct {
    const char* card;
    std::string message;
  } cases[] = {
      {"STEERING_INTERVAL 0", "ERROR: Invalid value 0 for card STEERING_INTERVAL"},
      {"STEERING_INTERVAL x", "ERROR: Invalid value x for card STEERING_INTERVAL"},
      {"STEERING_INTERVAL 3",
       "ERROR: STEERING_INTERVAL couples the waves, but no wave sim file is given"},
  };
  for (const auto& c : cases) {
    const std::string card = d + "steer_case.zrcards";
    test::write_file(card, grid + c.card + "\n");
    std::filesystem::remove(d + "ZOR_DIAG.txt");
    std::string out;
    EXPECT_EQ(test::run_program(card, out), 1) << c.card << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("  Line 3 of " + card + ": " + c.card), std::string::npos) << out;
    const std::string diag = test::read_file(d + "ZOR_DIAG.txt");
    EXPECT_EQ(diag.rfind(c.message, 0), 0u) << diag;
    EXPECT_NE(diag.find("  Line 3 of " + card + ": " + c.card + "\n"), std::string::npos) << diag;
    EXPECT_EQ(diag.find("*****"), std::string::npos) << diag;
  }
}

TEST_F(RunMode, BundledExampleRunsToItsEnd) {
  // A copy of the example, so that its folder stays clean.
  const std::filesystem::path example =
      std::filesystem::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "basic";
  std::filesystem::copy(example, dir.path() / "basic");
  const std::string card = (dir.path() / "basic" / "basic.zrcards").string();
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  EXPECT_EQ(zor_main(2, argv), 0) << con.output();
  const std::string diag = test::read_file(dir.path() / "basic" / "ZOR_DIAG.txt");
  EXPECT_NE(diag.find("  END OF SIMULATION "), std::string::npos);
  EXPECT_NE(con.output().find("  END OF SIMULATION "), std::string::npos);
  EXPECT_DOUBLE_EQ(run_def.timehrs, 2.0);
}

}  // namespace
}  // namespace zor
