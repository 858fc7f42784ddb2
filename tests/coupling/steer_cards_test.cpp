#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Reads card text as the pre-scan does: the first word of every line goes to STEER_CARDS.
// Returns the console output; `stopped` tells whether the reader stopped the run.
struct SteerRead {
  std::string out;
  bool stopped = false;
};

SteerRead steer_read(const std::string& text) {
  SteerRead r;
  diag_set_path({});
  card_file_set_text("case.zrcards", text);
  ConsoleCapture con;
  try {
    std::string line;
    while (card_next_line(line)) {
      const std::string word = card_word(line);
      if (!word.empty()) STEER_CARDS(word);
    }
  } catch (const FatalStop&) {
    r.stopped = true;
  }
  r.out = con.output();
  card_file_close();
  return r;
}

class SteerCards : public ::testing::Test {
 protected:
  void SetUp() override { STEER_DEFAULTS(); }
  void TearDown() override {
    run_def = RunDef{};
    steer_def = SteerDef{};
  }
};

// The extrapolation distances switch extrapolation on only with a value; a card without one
// (nothing, or only a comment after it) stops the run at its line.
TEST_F(SteerCards, ExtrapolationDistanceNeedsAValue) {
  const struct {
    const char* line;
    float flow, wave;
    int iflow, iwave;
    bool stops;
  } cases[] = {
      {"FLOW_EXTRAPOLATION_DISTANCE 250", 250.0f, 0.0f, 1, 2, false},
      {"WAVE_EXTRAPOLATION_DISTANCE 0.5 km", 0.0f, 500.0f, 2, 1, false},
      {"FLOW_EXTRAPOLATION_DISTANCE", 0.0f, 0.0f, 2, 2, true},
      {"WAVE_EXTRAPOLATION_DISTANCE ! none", 0.0f, 0.0f, 2, 2, true},
  };
  for (const auto& c : cases) {
    steer_def = SteerDef{};
    const SteerRead r = steer_read(std::string(c.line) + "\n");
    EXPECT_EQ(r.stopped, c.stops) << c.line << "\n" << r.out;
    if (c.stops) {
      EXPECT_NE(r.out.find("ERROR: Missing value for card "), std::string::npos) << r.out;
    }
    EXPECT_EQ(steer_def.extrapflow, c.flow) << c.line;
    EXPECT_EQ(steer_def.extrapwave, c.wave) << c.line;
    EXPECT_EQ(steer_def.iextrapflow, c.iflow) << c.line;
    EXPECT_EQ(steer_def.iextrapwave, c.iwave) << c.line;
  }
}

// Transfer words act by their first character ("1", "N", "n": none), the water level also by
// "L" (the flow level) and by "3" or a "_" in the sixth place (level plus tide change); any other
// word selects the tide, on the current and bed cards the flow. Each case starts from a value
// no card gives, so a card that does nothing shows.
TEST_F(SteerCards, TransferWordsActByTheirLeadingCharacters) {
  const struct {
    const char* line;
    int RunDef::*field;
    int expected;
  } cases[] = {
      {"WAVE_WATER_LEVEL NONE", &RunDef::iwavwse, 0},
      {"WAVE_WATER_LEVEL LAST", &RunDef::iwavwse, 1},
      {"WAVE_WATER_LEVEL 3", &RunDef::iwavwse, 3},
      {"WAVE_WATER_LEVEL 2", &RunDef::iwavwse, 2},
      {"WAVE_WATER_LEVEL 1", &RunDef::iwavwse, 0},  // the digit 1 means none
      {"WAVE_WATER_LEVEL TIDE", &RunDef::iwavwse, 2},
      {"WAVE_WATER_LEVEL none", &RunDef::iwavwse, 0},
      {"WAVE_WATER_LEVEL last", &RunDef::iwavwse, 2},  // only a capital L is the flow level
      {"WAVE_WATER_LEVEL TIDAL_CHANGE", &RunDef::iwavwse, 3},
      {"FLOW-TO-WAVE_WATER_LEVEL LAST ! flow level", &RunDef::iwavwse, 1},
      {"WAVE_CURRENT_VELOCITY 0", &RunDef::iwavvel, 1},  // the digit 0 means the flow
      {"WAVE_CURRENT_VELOCITY 1", &RunDef::iwavvel, 0},
      {"WAVE_CURRENT_VELOCITY none", &RunDef::iwavvel, 0},
      {"FLOW-TO-WAVE_CURRENT_VELOCITY NO", &RunDef::iwavvel, 0},
      {"WAVE_CURRENT_VELOCITY FLOW", &RunDef::iwavvel, 1},
      {"WAVE_BED_ELEVATION 0", &RunDef::iwavzb, 1},
      {"FLOW-TO-WAVE_BED_ELEVATION NONE", &RunDef::iwavzb, 0},
      {"WAVE_WATER_DEPTH 1", &RunDef::iwavzb, 0},
      {"FLOW-TO-WAVE_WATER_DEPTH FLOW", &RunDef::iwavzb, 1},
  };
  for (const auto& c : cases) {
    run_def.*c.field = -9;
    const SteerRead r = steer_read(std::string(c.line) + "\n");
    EXPECT_FALSE(r.stopped) << c.line << "\n" << r.out;
    EXPECT_EQ(run_def.*c.field, c.expected) << c.line;
  }
}

// Smoothing passes are held to 0..10, under every alias.
TEST_F(SteerCards, SmoothingCountsAreHeldToTenPasses) {
  const struct {
    const char* line;
    int SteerDef::*field;
    int expected;
  } cases[] = {
      {"WAVE_BREAKING_SMOOTHING_ITERATIONS 25", &SteerDef::nsmbrk, 10},
      {"WAVE_BREAKING_SMOOTH_ITER -3", &SteerDef::nsmbrk, 0},
      {"WAVE_DISSIPATION_SMOOTHING_ITER 7", &SteerDef::nsmdiss, 7},
      {"WAVE_DISSIPATION_SMOOTH_ITER 11", &SteerDef::nsmdiss, 10},
      {"WAVE_STRESS_SMOOTHING_ITERATIONS 0", &SteerDef::nsmstr, 0},
      {"WAVE_STRESSES_SMOOTH_ITER 10", &SteerDef::nsmstr, 10},
      {"WAVE_PERIOD_SMOOTHING_ITERATIONS 25", &SteerDef::nsmper, 10},
      {"WAVE_PERIOD_SMOOTH_ITER -3", &SteerDef::nsmper, 0},
  };
  for (const auto& c : cases) {
    steer_def.*c.field = -9;
    const SteerRead r = steer_read(std::string(c.line) + "\n");
    EXPECT_FALSE(r.stopped) << c.line << "\n" << r.out;
    EXPECT_EQ(steer_def.*c.field, c.expected) << c.line;
  }
}

// The interval is in hours unless a units word follows; a comment after the value is no units
// word. The card couples the waves but leaves the run mode alone.
TEST_F(SteerCards, SteeringIntervalInHoursOrItsUnits) {
  const struct {
    const char* line;
    float seconds;
  } cases[] = {
      {"STEERING_INTERVAL 3", 10800.0f},       {"STEERING_INTERVAL 3 ! h", 10800.0f},
      {"STEERING_INTERVAL 90 min", 5400.0f},   {"STEERING_INTERVAL 0.25 hrs", 900.0f},
      {"STEERING_INTERVAL 1800 sec", 1800.0f},
  };
  for (const auto& c : cases) {
    run_def.runmode = 4;
    run_def.waveflag = false;
    const SteerRead r = steer_read(std::string(c.line) + "\n");
    EXPECT_FALSE(r.stopped) << c.line << "\n" << r.out;
    EXPECT_FLOAT_EQ(run_def.dtsteer, c.seconds) << c.line;
    EXPECT_TRUE(run_def.waveflag) << c.line;
    EXPECT_EQ(run_def.runmode, 4) << c.line;
  }
}

// The sim file splits into its folder (with the final separator), its base name, and the base
// name with ".sim" in place of the extension written on the card.
TEST_F(SteerCards, SimFileNameSplitsIntoFolderNameAndSimFile) {
  const struct {
    const char* line;
    const char *path, *name, *file;
  } cases[] = {
      {R"(WAVE_SIM_FILE ..\waves\bay.txt)", R"(..\waves\)", "bay", "bay.sim"},
      {"ZOR-WAVE_SIM_FILE ../waves/bay", "../waves/", "bay", "bay.sim"},
      {"ZOR_WAVE_SIM_FILE /data/bay.v2.sim", "/data/", "bay.v2", "bay.v2.sim"},
      {"ZORWAVE_SIM_FILE 'my bay.sim' ! quoted", "", "my bay", "my bay.sim"},
  };
  for (const auto& c : cases) {
    run_def.runmode = 2;
    run_def.waveflag = false;
    const SteerRead r = steer_read(std::string(c.line) + "\n");
    EXPECT_FALSE(r.stopped) << c.line << "\n" << r.out;
    EXPECT_EQ(run_def.wavpath, c.path) << c.line;
    EXPECT_EQ(run_def.wavsimname, c.name) << c.line;
    EXPECT_EQ(run_def.wavsimfile, c.file) << c.line;
    EXPECT_EQ(run_def.runmode, 3) << c.line;
    EXPECT_TRUE(run_def.waveflag) << c.line;
  }
}

// Every dataset card keeps the dataset path (its second value) and makes the run read its
// waves from datasets.
TEST_F(SteerCards, DatasetCardsKeepTheDatasetPath) {
  const struct {
    const char* card;
    std::string RunDef::*field;
    std::string RunDef::*file;
  } cases[] = {
      {"WAVE_RSTRESS_DATASET", &RunDef::wavdsetstr, &RunDef::wavfilestr},
      {"WAVE_HEIGHT_DATASET", &RunDef::wavdsethgt, &RunDef::wavfilehgt},
      {"WAVE_PERIOD_DATASET", &RunDef::wavdsetper, &RunDef::wavfileper},
      {"WAVE_DIRECTION_DATASET", &RunDef::wavdsetdir, &RunDef::wavfiledir},
      {"WAVE_DISS_DATASET", &RunDef::wavdsetdiss, &RunDef::wavfilediss},
  };
  for (const auto& c : cases) {
    STEER_DEFAULTS();
    run_def.runmode = 2;
    const SteerRead r =
        steer_read(std::string(c.card) + " waves.h5 \"Datasets/Wave Field\" ! from the model\n");
    EXPECT_FALSE(r.stopped) << c.card << "\n" << r.out;
    EXPECT_EQ(run_def.*c.field, "Datasets/Wave Field") << c.card;
    // The file word is kept to warn when it is not the grid file.
    EXPECT_EQ(run_def.*c.file, "waves.h5") << c.card;
    EXPECT_EQ(run_def.runmode, 4) << c.card;
    EXPECT_TRUE(run_def.waveflag) << c.card;
  }
}

// Several lines for one setting: the later line stands, also between a dataset card (run mode
// 4) and the sim-file card (run mode 3). A card written as a comment does nothing.
TEST_F(SteerCards, TheLaterLineWins) {
  const struct {
    const char* text;
    int runmode;
    const char* simfile;
    int iwavwse;
  } cases[] = {
      {"WAVE_HEIGHT_DATASET w.h5 Hs\nWAVE_SIM_FILE a.sim\n", 3, "a.sim", 3},
      {"WAVE_SIM_FILE a.sim\nWAVE_HEIGHT_DATASET w.h5 Hs\n", 4, "a.sim", 3},
      {"WAVE_SIM_FILE a.sim\nWAVE_SIM_FILE b.txt\n", 3, "b.sim", 3},
      {"WAVE_WATER_LEVEL NONE\nFLOW-TO-WAVE_WATER_LEVEL LAST\n", 2, "", 1},
      {"!WAVE_SIM_FILE a.sim\n#WAVE_WATER_LEVEL NONE\n# STEERING_INTERVAL 0\n", 2, "", 3},
  };
  for (const auto& c : cases) {
    STEER_DEFAULTS();
    run_def.runmode = 2;
    const SteerRead r = steer_read(c.text);
    EXPECT_FALSE(r.stopped) << c.text << "\n" << r.out;
    EXPECT_EQ(run_def.runmode, c.runmode) << c.text;
    EXPECT_EQ(run_def.wavsimfile, c.simfile) << c.text;
    EXPECT_EQ(run_def.iwavwse, c.iwavwse) << c.text;
  }
}

// A value the card cannot use stops the run with an "ERROR: " line that names the card and the
// value, and the place: line 2 of the card file, with the line as written.
TEST_F(SteerCards, UnreadableValuesStopAtTheirLine) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"STEERING_INTERVAL x", "ERROR: Invalid value x for card STEERING_INTERVAL"},
      {"STEERING_INTERVAL 0", "ERROR: Invalid value 0 for card STEERING_INTERVAL"},
      {"STEERING_INTERVAL -2 hrs", "ERROR: Invalid value -2 hrs for card STEERING_INTERVAL"},
      {"STEERING_INTERVAL ! three hours", "ERROR: Missing value for card STEERING_INTERVAL"},
      {"WAVE_WATER_LEVEL", "ERROR: Missing value for card WAVE_WATER_LEVEL"},
      {"WAVE_CURRENT_VELOCITY ! none", "ERROR: Missing value for card WAVE_CURRENT_VELOCITY"},
      {"WAVE_BED_ELEVATION", "ERROR: Missing value for card WAVE_BED_ELEVATION"},
      {"WAVE_BREAKING_SMOOTH_ITER 2.5",
       "ERROR: Invalid value 2.5 for card WAVE_BREAKING_SMOOTH_ITER"},
      {"WAVE_PERIOD_SMOOTH_ITER many",
       "ERROR: Invalid value many for card WAVE_PERIOD_SMOOTH_ITER"},
      {"WAVE_STRESS_SMOOTH_ITER", "ERROR: Missing value for card WAVE_STRESS_SMOOTH_ITER"},
      {"WAVE_HEIGHT_DATASET waves.h5",
       "ERROR: Invalid value waves.h5 for card WAVE_HEIGHT_DATASET"},
      {"WAVE_SIM_FILE", "ERROR: Missing value for card WAVE_SIM_FILE"},
      {"WAVE_EXTRAPOLATION_DISTANCE far", "ERROR: Invalid value far for card"},
      {"WAVE_EXTRAPOLATION_DISTANCE -5 m",
       "ERROR: Invalid value -5 m for card WAVE_EXTRAPOLATION_DISTANCE"},
      {"FLOW_EXTRAPOLATION_DISTANCE -0.5",
       "ERROR: Invalid value -0.5 for card FLOW_EXTRAPOLATION_DISTANCE"},
  };
  for (const auto& c : cases) {
    STEER_DEFAULTS();
    const SteerRead r = steer_read(std::string("WAVE_SIM_FILE bay.sim\n") + c.line + "\n");
    EXPECT_TRUE(r.stopped) << c.line << "\n" << r.out;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("  Line 2 of case.zrcards: ") + c.line), std::string::npos)
        << r.out;
  }
}

// The defaults of a run without steering cards, whatever a run before set.
TEST_F(SteerCards, DefaultsLeaveNoTraceOfAnEarlierRun) {
  steer_read(
      "WAVE_SIM_FILE w/bay.sim\nSTEERING_INTERVAL 2\nWAVE_WATER_LEVEL NONE\n"
      "WAVE_CURRENT_VELOCITY 1\nWAVE_BED_ELEVATION 1\nWAVE_DISS_DATASET w.h5 D\n"
      "FLOW_EXTRAPOLATION_DISTANCE 9\nWAVE_EXTRAPOLATION_DISTANCE 9\n"
      "WAVE_BREAKING_SMOOTH_ITER 9\nWAVE_PERIOD_SMOOTH_ITER 9\n");
  run_def.flowpath = "x/";
  run_def.flowflag = run_def.cardflag = true;
  steer_def.nsteer = 5;
  STEER_DEFAULTS();
  const auto& r = run_def;
  const auto& s = steer_def;
  EXPECT_EQ(r.runmode, 3);
  EXPECT_FALSE(r.waveflag || r.flowflag || r.cardflag);
  EXPECT_EQ(r.flowpath + r.wavpath + r.wavsimname + r.wavsimfile + r.wavdsetdiss, "");
  EXPECT_EQ(r.dtsteer, -1.0f);
  EXPECT_EQ(r.iwavwse, 3);
  EXPECT_EQ(r.iwavvel, 1);
  EXPECT_EQ(r.iwavzb, 1);
  EXPECT_EQ(s.nsteer, 0);
  EXPECT_EQ(s.iextrapflow, 2);
  EXPECT_EQ(s.iextrapwave, 2);
  EXPECT_EQ(s.extrapflow, 0.0f);
  EXPECT_EQ(s.extrapwave, 0.0f);
  EXPECT_EQ(s.nsmstr, 1);
  EXPECT_EQ(s.nsmbrk, 3);
  EXPECT_EQ(s.nsmdiss, 0);
  EXPECT_EQ(s.nsmper, 4);
}

}  // namespace
}  // namespace zor
