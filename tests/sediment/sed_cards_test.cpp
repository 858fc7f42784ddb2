// Sediment cards: option words, value forms, side effects on the size-class and bed-layer
// tables, messages and stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "solvers/solver_def.h"
#include "support/card_offer.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Offers sediment card lines, singly or as a whole card text, to SED_CARDS and then reads what
// they left in the global records, on the console and in the diagnostic file. The fixture resets
// those globals for each test and supplies a temporary directory for the card path, dataset files
// and diagnostics. Within a test the globals carry over from one offer to the next, so many
// expected values depend on the order of the cards. The stops are listed in one table that is used
// twice: in process, where a FatalStop must be thrown, and through a whole program run, where the
// exit status must be 1.
class SedCards : public ::testing::Test {
 protected:
  // The records are globals that outlive a test, so each is put back before the next test runs.
  // The grid file name matters to the dataset cards: a card that gives just a dataset path stores
  // this name as its file.
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    grid_def = GridDef{};
    grid_def.gridfile = (dir.path() / "bay_grid.h5").string();
    solver_def = SolverDef{};
    SED_DEFAULTS();
    // Sends diagnostics into the temporary directory, where diag() reads them back.
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  // Runs before the member dir is destroyed, so the diagnostic path does not go on pointing into a
  // directory that is gone.
  void TearDown() override { diag_set_path({}); }

  // The result tells whether a card claimed the line, not whether its value was understood: an
  // option word that matches nothing still returns true. The path passed along sets the folder in
  // which relative dataset files are looked up.
  bool offer(const std::string& line) {
    return test::offer_card(SED_CARDS, line, dir.path() / "bay.zrcards");
  }
  // Offers every line; returns the cards not claimed.
  std::vector<std::string> offer_all(const std::string& text) {
    // Needed wherever a card spans several lines, because lists and blocks take their values from
    // the lines that follow the card, which offer() cannot supply.
    return test::offer_cards(SED_CARDS, dir.path() / "bay.zrcards", text);
  }
  std::string diag() const { return test::read_file(dir.path() / "ZOR_DIAG.txt"); }

  test::TempDir dir;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(SedCards, LaterOfProfileAndConstantFactorSetsTheTotalLoadCorrection) {
  ConsoleCapture con;
  struct Case {
    std::vector<std::string> lines;
    int iconcprof, itlcorr;
  };
  // Profiles 1 and 3 are exponential-type (mode 1), 2 and 4 Rouse-type (mode 2); the constant
  // factor is mode 0. A word that matches nothing resets the profile to 1.
  const Case cases[] = {
      {{"TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5", "CONCENTRATION_PROFILE ROUSE"}, 2, 2},
      {{"CONCENTRATION_PROFILE ROUSE", "TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5"}, 2, 0},
      {{"CONCENTRATION_PROFILE ROUSE", "CONCENTRATION_PROFILE XYZ"}, 1, 1},
      {{"CONCENTRATION_PROFILE LUND-TEVO"}, 3, 1},
      {{"CONCENTRATION_PROFILE VAN"}, 4, 2},
      {{"CONCENTRATION_PROFILE EXPO"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    // Each row starts from the defaults, so the first two rows, which hold the same two cards,
    // differ in itlcorr (2 against 0) purely because of their order.
    SED_DEFAULTS();
    for (const auto& l : c.lines) EXPECT_TRUE(offer(l));
    EXPECT_EQ(sed_def.iconcprof, c.iconcprof);
    EXPECT_EQ(sed_def.itlcorr, c.itlcorr);
  }
  // The 0.5 offered in the first two rows was wiped by the resets of the later rows, so 0.3 here
  // is the default.
  EXPECT_FLOAT_EQ(sed_def.tlcorrconst, 0.3f);
  EXPECT_TRUE(offer("TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.5"));
  EXPECT_FLOAT_EQ(sed_def.tlcorrconst, 0.5f);
}

TEST_F(SedCards, OptionWordsCompareTheirLeadingLettersOrWholeWords) {
  ConsoleCapture con;
  struct Case {
    const char* line;
    // A pointer to member names the field that the row presets and then reads, which lets one loop
    // cover cards that write to different fields.
    int SedDef::*member;
    int before, after;
  };
  // The before value is chosen so that the outcome shows. With an unmatched word such as "W" or
  // SPATIAL, before equals after and the field keeps its value. The hiding cards differ: they
  // start from -1, which is no result of theirs, and an unmatched word moves them to 0.
  const Case cases[] = {
      // Capacity formula, two letters: "W" is "W " and matches nothing.
      {"TRANSPORT_FORMULA VANRIJN", &SedDef::icapac, 1, 2},
      {"TRANSPORT_FORMULA VA", &SedDef::icapac, 1, 2},
      {"NET_TRANSPORT_CAPACITY SOULSBY_97", &SedDef::icapac, 1, 4},
      {"TRANSPORT_FORMULA WU", &SedDef::icapac, 1, 5},
      {"TRANSPORT_FORMULA W", &SedDef::icapac, 1, 1},
      // Transport model, three letters; WATANABE and LUND_TEVO bring their capacity formula.
      {"SED_TRAN_FORMULATION EXNER", &SedDef::isedmodel, 1, 3},
      {"SED_TRANS_FORMULATION WAT", &SedDef::isedmodel, 1, 3},
      {"SED_TRAN_FORMULATION WATANABE", &SedDef::icapac, 1, 3},
      {"SED_TRAN_FORMULATION LUND_TEVO", &SedDef::icapac, 2, 1},
      {"SED_TRAN_FORMULATION LUND_TEVO", &SedDef::isedmodel, 1, 3},
      {"SED_TRAN_FORMULATION NE", &SedDef::isedmodel, 3, 3},
      // Hiding and exposure, two letters; every other word is "no hiding", HAYASHI included.
      {"HIDING_EXPOSURE_FORMULA EGIAZAROFF", &SedDef::ihidexp, -1, 1},
      {"HIDING_EXPOSURE_FORMULATION PARKER", &SedDef::ihidexp, -1, 2},
      {"HIDING_EXPOSURE_FORMULA WU", &SedDef::ihidexp, -1, 3},
      {"HIDING_EXPOSURE_FORMULA HAYASHI", &SedDef::ihidexp, -1, 0},
      {"HIDING_EXPOSURE_FORMULA ASHIDA_MICHIUE", &SedDef::ihidexp, -1, 0},
      // Bed-slope correction: DEY on three letters, BA and WU on two.
      {"BEDSLOPE_TRANSPORT_FORMULATION DEY", &SedDef::ibedslope, -1, 1},
      {"BEDSLOPE_CAPACITY_FORMULATION BAGNOLD", &SedDef::ibedslope, -1, 2},
      {"BEDSLOPE_TRANSPORT_FORMULATION WU", &SedDef::ibedslope, -1, 3},
      {"BEDSLOPE_TRANSPORT_FORMULATION DE", &SedDef::ibedslope, -1, -1},
      // Adaptation methods: whole words.
      {"ADAPTATION_METHOD_TOTAL SPATIAL_LENGTH", &SedDef::iadapttot, 1, 3},
      {"ADAPTATION_METHOD_TOTAL SPATIAL", &SedDef::iadapttot, 1, 1},
      {"ADAPTATION_METHOD_SUSPENDED XBEACH", &SedDef::iadaptsus, 1, 8},
      {"ADAPTATION_METHOD_BED DEPTH_DEPENDANT", &SedDef::iadaptbed, 1, 5},
      {"ADAPTATION_METHOD_BED DEPTH", &SedDef::iadaptbed, 1, 1},
      {"ADAPTATION_COEFF_SUSPENDED 2", &SedDef::iadaptsus, 1, 5},
      {"ADAPTATION_COEFF_METHOD_SUSP 1", &SedDef::iadaptsus, 1, 6},
      {"ADAPTATION_COEFF_SUSPENDED 3", &SedDef::iadaptsus, 1, 1},
      // Inflow condition: whole words; CLEAR_WATER also clears the loading factor (below).
      {"SEDIMENT_INFLOW_BC INFLOW_RATE", &SedDef::isedinflow, 1, 2},
      {"SEDIMENT_INFLOW_BC CAPACITY", &SedDef::isedinflow, 2, 1},
      {"SEDIMENT_INFLOW_BC INFLOW", &SedDef::isedinflow, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Only the row's own field is preset. Other fields keep what earlier rows left, such as the
    // capacity formula set by WATANABE, and the check below reads the named member alone.
    sed_def.*c.member = c.before;
    EXPECT_TRUE(offer(c.line));
    EXPECT_EQ(sed_def.*c.member, c.after);
  }
  EXPECT_TRUE(offer("SEDIMENT_INFLOW_BC CLEAR_WATER"));
  // The last table row left isedinflow at 2, so the 1 shows that CLEAR_WATER sets the condition as
  // well as bringing the loading factor to 0.
  EXPECT_EQ(sed_def.isedinflow, 1);
  EXPECT_FLOAT_EQ(sed_def.sedloadfac, 0.0f);

  EXPECT_TRUE(offer("MIXING_LAYER_FORMULATION CONSTANT"));
  EXPECT_TRUE(sed_def.constmixlay);
  EXPECT_TRUE(offer("MIXING_LAYER_FORMULATION AUTOMATIC"));
  EXPECT_FALSE(sed_def.constmixlay);
  // AUTOMATIC has just cleared constmixlay, so this shows that giving a thickness is enough to
  // make the mixing layer constant. The 5 cm is stored in metres as 0.05.
  EXPECT_TRUE(offer("MIXING_LAYER_THICKNESS 5 cm"));
  EXPECT_TRUE(sed_def.constmixlay);
  EXPECT_FLOAT_EQ(sed_def.dmixlay, 0.05f);
}

// The formula card sets the formula of the classes that exist and of every class made later;
// a later card with a fall velocity of its own replaces it for its classes.
TEST_F(SedCards, FallVelocityFormulaActsOnTheClassesThatExistAndLater) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("SEDIMENT_FALL_VELOCITY_FORMULA WU"));
  // There is no class to change yet, so the formula has to be remembered as the default. The two
  // classes made by the next card then start with 3.
  EXPECT_EQ(sed_def.sedclass.size(), 0);
  EXPECT_TRUE(offer("MULTIPLE_GRAIN_SIZES 2 0.2 0.1"));
  EXPECT_EQ(sed_def.sedclass(1).ifall, 3);
  EXPECT_EQ(sed_def.sedclass(2).ifall, 3);
  // A class that took the default formula also carries the default's place, so the two must agree
  // until a card sets the class itself.
  EXPECT_EQ(sed_def.sedclass(2).fallplace, sed_def.falldefaultplace);
  EXPECT_TRUE(offer("SEDIMENT_FALL_VEL_FORM SOULSBY"));
  // Unlike the first formula card, this one meets existing classes and must change them at once,
  // from 3 to 2.
  EXPECT_EQ(sed_def.sedclass(2).ifall, 2);
  EXPECT_TRUE(offer("SEDIMENT_FALL_VELOCITY_FORMULA FERGUSON"));
  // FERGUSON leaves both the classes and the default at 2. The default is checked too because
  // class 3, made below, takes its formula from it.
  EXPECT_EQ(sed_def.sedclass(1).ifall, 2);
  EXPECT_EQ(sed_def.ifalldefault, 2);
  // A class added later takes the formula of the last card that named one.
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_NUMBER 3"));
  EXPECT_EQ(sed_def.sedclass(3).ifall, 2);
  // Four values for a table of three classes: the table grows to four, and all of them go to mode
  // 1, a given velocity, in place of formula 2.
  EXPECT_TRUE(offer("SEDIMENT_FALL_VELOCITIES 4 0.01 0.02 0.03 0.04"));
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(sed_def.sedclass(k).ifall, 1) << k;
}

TEST_F(SedCards, ReposeAngleSwitchesAvalanching) {
  struct Case {
    const char* line;
    bool before, after, warns;
    float repose;
  };
  // In the two rows with 15 degrees the switch keeps the state it had, true in one and false in
  // the other, and a warning appears. At 30 degrees and at 0.5 rad it goes from off to on without
  // a warning.
  const Case cases[] = {
      // Just below 90 degrees (a slope of 1e5) nothing is too steep: avalanching is off.
      {"REPOSE_ANGLE 89.99999", true, false, false, 89.99999f},
      {"REPOSE_ANGLE 15", true, true, true, 15.0f},
      {"AVALANCHE_CRITICAL_BEDSLOPE 15", false, false, true, 15.0f},
      {"REPOSE_ANGLE 30", false, true, false, 30.0f},
      // 0.5 rad is 28.65 degrees.
      {"REPOSE_ANGLE 0.5 rad", false, true, false, 28.647890f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Removes what the previous row wrote; otherwise its warning would still be found by the
    // diag() check of a row that must stay silent.
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    sed_def.avalanching = c.before;
    // Built inside the loop so that each row is judged on its own console text alone.
    ConsoleCapture con;
    EXPECT_TRUE(offer(c.line));
    EXPECT_EQ(sed_def.avalanching, c.after);
    // A tolerance is used because the stored angle may come from a conversion: 0.5 * 180 / pi =
    // 28.64789 is not exact in single precision.
    EXPECT_NEAR(sed_def.repose, c.repose, 1e-4);
    const std::string warning =
        "WARNING: Extremely small input avalanching critical bedslope angle:";
    // Comparing contains() with a flag checks both directions: the warning must be there when
    // warns is true and absent when it is false. The console text must also show the angle on a
    // line of its own.
    EXPECT_EQ(contains(con.output(), warning + "\n15\n"), c.warns) << con.output();
    EXPECT_EQ(contains(diag(), warning), c.warns);
  }
}

TEST_F(SedCards, MorphologyStartTimeIsGivenInDays) {
  ConsoleCapture con;
  struct Case {
    const char* line;
    float hours;
  };
  // A bare number is in days and is stored in hours, so 2 becomes 2 * 24 = 48. A unit replaces the
  // day: 90 min becomes 90 / 60 = 1.5. A negative start is raised to 0.
  const Case cases[] = {
      {"MORPH_START_TIME 2", 48.0f},
      {"MORPH_START_TIME 6 hours", 6.0f},
      {"MORPH_START_TIME 90 min", 1.5f},
      {"MORPH_START_TIME -1", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // No row expects 99, so a card that stored nothing would fail here and not pass on the
    // previous row's value.
    sed_def.tmorphstart = 99.0f;
    EXPECT_TRUE(offer(c.line));
    EXPECT_FLOAT_EQ(sed_def.tmorphstart, c.hours);
  }
  // CALC_MORPH_DURING_RAMP ON only records the switch: the set-up takes the ramp duration,
  // whichever card comes first. The later of it and MORPH_START_TIME wins.
  run_def.rampdur = 3.0;
  sed_def.tmorphstart = 6.0f;
  EXPECT_TRUE(offer("CALC_MORPH_DURING_RAMP ON"));
  EXPECT_TRUE(sed_def.morphramp);
  // A word that is neither ON nor OFF is claimed but leaves the switch as it was, here still on.
  EXPECT_TRUE(offer("CALC_MORPH_DURING_RAMP MAYBE"));
  EXPECT_TRUE(sed_def.morphramp);
  EXPECT_TRUE(offer("MORPH_START_TIME 2 hours"));
  // An explicit start time cancels the ramp switch; if it stayed on, the set-up would take the
  // ramp duration in place of these 2 hours.
  EXPECT_FALSE(sed_def.morphramp);
  EXPECT_FLOAT_EQ(sed_def.tmorphstart, 2.0f);
  EXPECT_TRUE(offer("CALC_MORPH_DURING_RAMP ON"));
  EXPECT_TRUE(offer("CALC_MORPH_DURING_RAMP OFF"));
  EXPECT_FALSE(sed_def.morphramp);
  // OFF does more than clear the switch: it also puts the start time to 0, dropping the 2 hours
  // given earlier.
  EXPECT_FLOAT_EQ(sed_def.tmorphstart, 0.0f);
}

TEST_F(SedCards, AdaptationLengthsSelectTheirMethods) {
  ConsoleCapture con;
  struct Case {
    const char* line;
    int iadapttot;
    float lentot;
  };
  // The sign decides how the number is used. Negative values choose a method and are stored as
  // given: -1 and -0.95 choose 5, -2 chooses 6. Positive values are lengths for method 1, in
  // metres, with a minimum of 0.1, so 0.05 becomes 0.1 and 30 cm becomes 0.3.
  const Case total[] = {
      {"ADAPTATION_LENGTH_TOTAL -1", 5, -1.0f}, {"ADAPTATION_LENGTH_TOTAL -0.95", 5, -0.95f},
      {"ADAPTATION_LENGTH_TOTAL -2", 6, -2.0f}, {"ADAPTATION_LENGTH_TOTAL 0.05", 1, 0.1f},
      {"ADAPTATION_LENGTH_TOTAL 25", 1, 25.0f}, {"ADAPTATION_LENGTH_TOTAL 30 cm", 1, 0.3f},
  };
  for (const auto& c : total) {
    SCOPED_TRACE(c.line);
    // Method 2 is the result of no row, so each row has to make its own choice to pass.
    sed_def.iadapttot = 2;
    EXPECT_TRUE(offer(c.line));
    EXPECT_EQ(sed_def.iadapttot, c.iadapttot);
    EXPECT_FLOAT_EQ(sed_def.lentot, c.lentot);
  }
  EXPECT_TRUE(offer("ADAPTATION_TIME_TOTAL 1 min"));
  // The last length row left method 1, so the 2 shows that giving a time selects the time-based
  // method. One minute is stored as 60 seconds.
  EXPECT_EQ(sed_def.iadapttot, 2);
  EXPECT_FLOAT_EQ(sed_def.ttot, 60.0f);

  // A negative bed length is the depth factor of the depth-dependent method (5); once that
  // method is chosen a positive length stays with it.
  EXPECT_TRUE(offer("ADAPTATION_LENGTH_BED -3"));
  // The sign only selects the method; the size, 3, is stored both as the length and as the depth
  // factor.
  EXPECT_FLOAT_EQ(sed_def.lenbed, 3.0f);
  EXPECT_EQ(sed_def.iadaptbed, 5);
  EXPECT_FLOAT_EQ(sed_def.depthfacbed, 3.0f);
  EXPECT_TRUE(offer("ADAPTATION_LENGTH_BED 0.05"));
  EXPECT_EQ(sed_def.iadaptbed, 5);
  // With method 5 active the positive value 0.05 is taken as a depth factor and raised to the
  // minimum of 0.1.
  EXPECT_FLOAT_EQ(sed_def.depthfacbed, 0.1f);
  // Leaves method 5 by hand, since a positive length would otherwise stay with it; from another
  // method the same card goes to 1.
  sed_def.iadaptbed = 2;
  EXPECT_TRUE(offer("ADAPTATION_LENGTH_BED 7"));
  EXPECT_EQ(sed_def.iadaptbed, 1);
  EXPECT_FLOAT_EQ(sed_def.lenbed, 7.0f);
  EXPECT_TRUE(offer("ADAPTATION_DEPTH_FACTOR_BED -0.05"));
  EXPECT_EQ(sed_def.iadaptbed, 5);
  // The sign is dropped before the minimum applies: -0.05 becomes 0.05 and then 0.1, while -4
  // below becomes 4. The card also selects method 5, coming from 1.
  EXPECT_FLOAT_EQ(sed_def.depthfacbed, 0.1f);
  EXPECT_TRUE(offer("ADAPTATION_DEPTH_FACTOR_BED -4"));
  EXPECT_FLOAT_EQ(sed_def.depthfacbed, 4.0f);
  EXPECT_TRUE(offer("ADAPTATION_COEFFICIENT_SUSPENDED -2"));
  // Here a negative value is raised to 0; its sign is not dropped as it is for the depth factor.
  EXPECT_FLOAT_EQ(sed_def.alphasus, 0.0f);
}

TEST_F(SedCards, ValuesAreClampedToTheirLimits) {
  struct Case {
    const char* line;
    float SedDef::*member;
    float stored;
  };
  ConsoleCapture con;
  // Out-of-range values end on the nearest limit: 12 goes to 10, -1 to 0, 5 to 4. Values with
  // units are converted first: 2.65 g/cm^3 is 2.65 * 1000 = 2650 kg/m^3, and 3 ft is 3 * 0.3048 =
  // 0.9144 m. A morphological factor of 20 passes unchanged.
  const Case cases[] = {
      {"HIDING_EXPOSURE_COEFFICIENT 12", &SedDef::hidexpcoef, 10.0f},
      {"HIDING_EXPOSURE_COEFF -1", &SedDef::hidexpcoef, 0.0f},
      {"BEDSLOPE_BEDLOAD_COEFFICIENT 5", &SedDef::bsbedcoef, 4.0f},
      {"BEDSLOPE_SUSPENDED_COEFFICIENT 0.1", &SedDef::bssuscoef, 0.06f},
      {"BEDSLOPE_SUSPENDED_COEFFICIENT -0.1", &SedDef::bssuscoef, 0.0f},
      {"MORPH_ACCEL_FACTOR -1", &SedDef::morfac, 0.0f},
      {"MORPH_ACCEL_FACTOR 20", &SedDef::morfac, 20.0f},
      {"SEDIMENT_DENSITY 2.65 g/cm^3", &SedDef::rhosed, 2650.0f},
      {"BED_LAYERS_MIN_THICKNESS 2 cm", &SedDef::dbmin, 0.02f},
      {"BED_LAYER_MAX_THICKNESS 0.8", &SedDef::dbmax, 0.8f},
      {"ADAPTATION_EROS_LENGTH_SUSPENDED 3 ft", &SedDef::lenerossus, 0.9144f},
      // The inflow rate per width is in kg/m/s, the number as given.
      {"SEDIMENT_INFLOW_TRANSPORT_RATE 0.01", &SedDef::qsedinflow, 0.01f},
      {"SEDIMENT_INFLOW_TRANSPORT_RATE 0.02 kg/m/s", &SedDef::qsedinflow, 0.02f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(offer(c.line));
    EXPECT_FLOAT_EQ(sed_def.*c.member, c.stored);
  }
  EXPECT_TRUE(offer("SEDIMENT_MAX_ITER 2"));
  // The iteration limit has a minimum of 5, so 2 is raised to it while 12 is kept.
  EXPECT_EQ(sed_def.maxitersed, 5);
  EXPECT_TRUE(offer("SEDIMENT_MAX_ITERATIONS 12"));
  EXPECT_EQ(sed_def.maxitersed, 12);

  EXPECT_TRUE(offer("SLOPE_COEFFICIENT 0.5"));
  EXPECT_TRUE(sed_def.bedslopeterm);
  // A coefficient as small as 0.00005 counts as none and switches the slope term off, which 0.5
  // did not.
  EXPECT_TRUE(offer("BEDSLOPE_DIFFUSION_COEF 0.00005"));
  EXPECT_FALSE(sed_def.bedslopeterm);
  EXPECT_TRUE(offer("BEDSLOPE_COEFFICIENT 0.2"));  // no card switches the term on again
  EXPECT_FALSE(sed_def.bedslopeterm);
  // The coefficient is still stored while the term stays off, so the value alone does not tell
  // whether the term is in use.
  EXPECT_FLOAT_EQ(sed_def.bsdiffcoef, 0.2f);

  // Geometric standard deviation: a plain number within [1.1, 10], for every layer.
  EXPECT_TRUE(offer("BED_LAYERS_MAX_NUMBER 2"));
  EXPECT_TRUE(offer("SEDIMENT_STANDARD_DEVIATION 20"));
  EXPECT_FLOAT_EQ(sed_def.bedlay(2).sigma, 10.0f);
  EXPECT_TRUE(offer("SEDIMENT_STANDARD_DEVIATION 1.0"));
  EXPECT_FLOAT_EQ(sed_def.bedlay(1).sigma, 1.1f);
  EXPECT_TRUE(offer("SEDIMENT_STANDARD_DEVIATION 1.6"));
  EXPECT_FLOAT_EQ(sed_def.bedlay(1).sigma, 1.6f);
  // The card chooses the composition mode as well: every layer goes to mode 1 and counts as
  // specified.
  EXPECT_EQ(sed_def.bedlay(2).icomp, 1);
  EXPECT_TRUE(sed_def.bedlay(2).specified);
}

TEST_F(SedCards, SedimentEquationIterationsGoToTheSolverSettings) {
  EXPECT_TRUE(offer("SEDIMENT_CONCENTRATION_ITERATIONS 3"));
  // Entry 4 is the one that the sediment cards write. The count has a minimum of 5, so 3 becomes
  // 5, and both arrays must receive the same adjusted number.
  EXPECT_EQ(solver_def.niterslv(4), 5);
  EXPECT_EQ(solver_def.niterslvset(4), 5);
  EXPECT_TRUE(offer("SEDIMENT_TRANSPORT_ITERATIONS 40"));
  EXPECT_EQ(solver_def.niterslv(4), 40);
  EXPECT_EQ(solver_def.niterslvset(4), 40);
  // Still 0 from the reset in SetUp, which shows that the cards do not touch another equation's
  // entry.
  EXPECT_EQ(solver_def.niterslv(1), 0);
}

TEST_F(SedCards, PorosityAndCoreyWarnings) {
  struct Case {
    const char* line;
    std::vector<std::string> lines;
    float poros, coreysf;
  };
  const std::string note = "  Note: The sediment porosity is not a calibration parameter.";
  // The records are not reset between rows, so each row also checks the value that it does not
  // set: 0.7 is the default shape factor, and the 0.4 in the later rows comes from the third one.
  // Moving rows changes the expected numbers. A porosity is stored even when it draws a warning. A
  // shape factor is limited, 1.5 to 1.0 and 0.05 to 0.1, while 0.25 draws the warning but is kept.
  const Case cases[] = {
      {"SEDIMENT_POROSITY 0.25",
       {"WARNING: Extremely low sediment porosity specified.", "  Porosity: 0.25",
        "  Consider using a larger value.", note},
       0.25f,
       0.7f},
      {"SEDIMENT_POROSITY 0.5",
       {"WARNING: Extremely high sediment porosity specified.", "  Porosity: 0.5", note},
       0.5f,
       0.7f},
      {"SEDIMENT_POROSITY 0.4", {}, 0.4f, 0.7f},
      {"SEDIMENT_COREY_SHAPE_FACTOR 1.5",
       {"WARNING: Corey shape factor cannot be greater than 1.0.", "  Corey Shape Factor: 1.5"},
       0.4f,
       1.0f},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.05",
       {"WARNING: Relatively small Corey shape factor specified.", "  Corey Shape Factor: 0.05"},
       0.4f,
       0.1f},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.25",
       {"WARNING: Relatively small Corey shape factor specified.", "  Corey Shape Factor: 0.25"},
       0.4f,
       0.25f},
      {"SEDIMENT_COREY_SHAPE_FACTOR 0.8", {}, 0.4f, 0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ConsoleCapture con;
    EXPECT_TRUE(offer(c.line));
    // Compares the complete output, so an extra message fails too, and an empty list means that
    // the card must print nothing.
    EXPECT_EQ(con.lines(), c.lines);
    EXPECT_FLOAT_EQ(sed_def.poros, c.poros);
    EXPECT_FLOAT_EQ(sed_def.coreysf, c.coreysf);
  }
}

TEST_F(SedCards, IgnoredCardsSaySo) {
  for (const char* card : {"SED_TRAN_CALC_INTERVAL", "MORPH_UPDATE_INTERVAL"}) {
    SCOPED_TRACE(card);
    ConsoleCapture con;
    // An ignored card is still claimed, so it does not turn up among the unknown ones; only the
    // warning shows that it has no effect.
    EXPECT_TRUE(offer(std::string(card) + " 600"));
    EXPECT_TRUE(contains(con.output(), std::string("WARNING: Card ") + card + " is ignored"));
    EXPECT_TRUE(contains(diag(), std::string("WARNING: Card ") + card + " is ignored"));
  }
}

TEST_F(SedCards, SizeClassCardsSizeTheTable) {
  ConsoleCapture con;
  // The limits are sorted; class i lies between limits i and i + 1.
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_LIMITS 4 2.0 0.5 1.0 0.25"));
  // Four limits enclose three classes, so the class count is one less than the number of values.
  // Sorted, the limits are 0.25, 0.5, 1.0 and 2.0.
  ASSERT_EQ(sed_def.nsed, 3);
  ASSERT_EQ(sed_def.sedclass.size(), 3);
  const float lower[] = {0.25f, 0.5f, 1.0f}, upper[] = {0.5f, 1.0f, 2.0f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(sed_def.sedclass(k).dlower, lower[k - 1]);
    EXPECT_FLOAT_EQ(sed_def.sedclass(k).dupper, upper[k - 1]);
    // Mode 2 marks a class that is defined by its limits; the diameter list below changes it to 1.
    EXPECT_EQ(sed_def.sedclass(k).idiam, 2);
  }
  EXPECT_FALSE(sed_def.singlesize);

  // Diameters: sorted, mode 1; a count of the classes already defined or more is accepted.
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_DIAMETERS 4 0.4 0.1 0.3 0.2"));
  // The table had three classes from the limits and grows to four to fit the list. Giving fewer
  // values than there are classes is a stop.
  ASSERT_EQ(sed_def.sedclass.size(), 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FLOAT_EQ(sed_def.sedclass(k).dclass, 0.1f * static_cast<float>(k));
    EXPECT_EQ(sed_def.sedclass(k).idiam, 1);
  }
  // The class count sizes the table: kept rows stay, new rows get the defaults.
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_NUMBER 6"));
  ASSERT_EQ(sed_def.sedclass.size(), 6);
  EXPECT_FLOAT_EQ(sed_def.sedclass(4).dclass, 0.4f);
  // The negative diameter of a new row marks it as not given yet, unlike the kept row 4 above.
  EXPECT_FLOAT_EQ(sed_def.sedclass(6).dclass, -1.0f);
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_NUMBER 0"));
  // A count of 0 is raised to 1, and the table shrinks from six rows to match.
  EXPECT_EQ(sed_def.nsed, 1);
  EXPECT_EQ(sed_def.sedclass.size(), 1);

  EXPECT_TRUE(offer("SEDIMENT_FALL_VELOCITIES 2 0.01 0.02"));
  ASSERT_EQ(sed_def.sedclass.size(), 2);
  EXPECT_FLOAT_EQ(sed_def.sedclass(2).wsvalue, 0.02f);
  EXPECT_EQ(sed_def.sedclass(2).ifall, 1);

  // A single-size card leaves one class and one layer.
  EXPECT_TRUE(offer("BED_LAYERS_MAX_NUMBER 3"));
  EXPECT_TRUE(offer("TRANSPORT_GRAIN_SIZE 200 um"));
  // The table had two classes and three layers before this card, and both counts and both tables
  // must drop to 1 together.
  EXPECT_EQ(sed_def.nsed, 1);
  EXPECT_EQ(sed_def.nlay, 1);
  EXPECT_EQ(sed_def.sedclass.size(), 1);
  EXPECT_EQ(sed_def.bedlay.size(), 1);
  // Diameters are kept in millimetres, so 200 um is stored as 0.2.
  EXPECT_FLOAT_EQ(sed_def.sedclass(1).dclass, 0.2f);
  EXPECT_TRUE(sed_def.singlesize);
  EXPECT_TRUE(sed_def.vard50);
  EXPECT_TRUE(sed_def.transgrain);
  EXPECT_TRUE(offer("CONSTANT_GRAIN_SIZE 0.3"));
  EXPECT_TRUE(sed_def.constgrain);
  // The constant grain size takes back the variable median size that the transport grain size had
  // switched on.
  EXPECT_FALSE(sed_def.vard50);
  EXPECT_FLOAT_EQ(sed_def.sedclass(1).dclass, 0.3f);
  // Accepted because one class is left; with two classes the same card is a stop. The velocity is
  // stored in m/s, so 2 cm/s becomes 0.02.
  EXPECT_TRUE(offer("SEDIMENT_FALL_VELOCITY 2 cm/s"));
  EXPECT_FLOAT_EQ(sed_def.sedclass(1).wsvalue, 0.02f);
  EXPECT_EQ(sed_def.sedclass(1).ifall, 1);
}

TEST_F(SedCards, AListRunsOnOverTheFollowingLines) {
  ConsoleCapture con;
  // The count 3 makes the reader go on past the first line until it has three values. It has to
  // stop there, so that the porosity line is read again as a card and not as part of the list.
  const auto unclaimed = offer_all(
      "MULTIPLE_GRAIN_SIZES 3 0.5\n"
      "  0.1 0.2\n"
      "SEDIMENT_POROSITY 0.35\n"
      "NOT_A_SEDIMENT_CARD 1\n");
  EXPECT_EQ(unclaimed, std::vector<std::string>{"NOT_A_SEDIMENT_CARD"});
  ASSERT_EQ(sed_def.sedclass.size(), 3);
  // The values come back in ascending order, so class 1 holds 0.1 although 0.5 was written first.
  EXPECT_FLOAT_EQ(sed_def.sedclass(1).dclass, 0.1f);
  EXPECT_FLOAT_EQ(sed_def.sedclass(2).dclass, 0.2f);
  EXPECT_FLOAT_EQ(sed_def.sedclass(3).dclass, 0.5f);
  EXPECT_FLOAT_EQ(sed_def.poros, 0.35f);
}

TEST_F(SedCards, BlockCardsHandTheirLinesToTheBlockReaders) {
  ConsoleCapture con;
  const auto unclaimed = offer_all(
      "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME Coarse\n  DIAMETER 0.5\nSEDIMENT_SIZE_CLASS_END\n"
      "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME Fine\n  DIAMETER 0.1\nSEDIMENT_SIZE_CLASS_END\n"
      "BED_LAYER_BEGIN\n  FRACTIONS 2 0.1 0.3\nBED_LAYER_END\n"
      "SEDIMENT_POROSITY 0.4\n");
  EXPECT_TRUE(unclaimed.empty());
  ASSERT_EQ(sed_def.sedclass.size(), 2);
  // The blocks are ordered by diameter, not by their place in the text: Coarse was written first,
  // but Fine, with 0.1, becomes class 1.
  EXPECT_EQ(sed_def.sedclass(1).name, "Fine");
  EXPECT_FLOAT_EQ(sed_def.sedclass(2).dclass, 0.5f);
  ASSERT_EQ(sed_def.bedlay.size(), 1);
  // Fractions in a layer block are divided by their sum, 0.3 / (0.1 + 0.3) = 0.75, whereas the
  // SEDIMENT_SIZE_CLASS_FRACTIONS card keeps them as written.
  EXPECT_FLOAT_EQ(sed_def.bedlay(1).frac(2), 0.75f);
}

TEST_F(SedCards, BedLayerCards) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("BED_LAYERS_MAX_NUMBER 0"));  // a table has at least one layer
  EXPECT_EQ(sed_def.nlay, 1);
  EXPECT_EQ(sed_def.bedlay.size(), 1);
  EXPECT_TRUE(offer("BED_LAYERS_THICKNESS 2 0.1 0.3"));
  EXPECT_EQ(sed_def.nlayin, 2);
  // Two thicknesses need two layers, so the list raises the layer count from 1 to 2.
  EXPECT_EQ(sed_def.nlay, 2);
  // The table is made deeper than the next list is long, which is what brings out the filling of
  // layers 3 and 4.
  EXPECT_TRUE(offer("BED_LAYERS_MAX_NUMBER 4"));
  EXPECT_TRUE(offer("BED_LAYER_THICKNESS_LIST 2 0.1 0.3"));
  ASSERT_EQ(sed_def.bedlay.size(), 4);
  const float thick[] = {0.1f, 0.3f, 0.3f, 0.3f};  // the last value fills the deeper layers
  for (int l = 1; l <= 4; ++l) {
    EXPECT_FLOAT_EQ(sed_def.bedlay(l).thick, thick[l - 1]);
    EXPECT_EQ(sed_def.bedlay(l).ithick, 1);
  }
  EXPECT_TRUE(offer("BED_LAYER_THICKNESS_INPUT LAYER_DATASET"));
  EXPECT_EQ(sed_def.bedlay(4).ithick, 3);
  EXPECT_FALSE(sed_def.singlesize);
  EXPECT_TRUE(offer("BED_LAYER_THICKNESS_INPUT NONE"));
  // NONE matches no thickness mode, so the dataset mode 3 set just before remains.
  EXPECT_EQ(sed_def.bedlay(4).ithick, 3);
  EXPECT_TRUE(offer("BED_LAYER_CONSTANT_THICKNESS 0.2"));
  EXPECT_FLOAT_EQ(sed_def.bedlay(3).thick, 0.2f);
  EXPECT_EQ(sed_def.bedlay(3).ithick, 1);
  EXPECT_TRUE(offer("BED_LAYERS_NUMBER 1"));
  // This card changes the number of layers given in the input, not the table, which still has the
  // four layers visited below.
  EXPECT_EQ(sed_def.nlayin, 1);

  // The composition word of layer 1 goes to every layer, which is then specified.
  EXPECT_TRUE(offer("BED_COMPOSITION_INPUT D35_D50_D90"));
  for (int l = 1; l <= 4; ++l) {
    EXPECT_EQ(sed_def.bedlay(l).icomp, 3);
    EXPECT_TRUE(sed_def.bedlay(l).specified);
  }
  EXPECT_TRUE(offer("BED_COMPOSITION_INPUT PER"));
  EXPECT_EQ(sed_def.bedlay(2).icomp, 6);
  EXPECT_TRUE(offer("BED_COMPOSITION_INPUT XYZ"));
  // An unmatched word keeps the last composition mode, the 6 chosen by PER.
  EXPECT_EQ(sed_def.bedlay(2).icomp, 6);

  // Fractions with no layer yet create layer 1 and its list (not normalised).
  SED_DEFAULTS();
  // The counts are cleared by hand because a card cannot do it: a layer or class count of 0 is
  // raised to 1.
  sed_def.nlay = 0;
  sed_def.nsed = 0;
  EXPECT_TRUE(offer("SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.1"));
  EXPECT_EQ(sed_def.nsed, 3);
  EXPECT_EQ(sed_def.sedclass.size(), 3);
  EXPECT_EQ(sed_def.nlay, 1);
  ASSERT_EQ(sed_def.bedlay.size(), 1);
  ASSERT_EQ(sed_def.bedlay(1).frac.size(), 3);
  EXPECT_FLOAT_EQ(sed_def.bedlay(1).frac(2), 0.3f);
  EXPECT_EQ(sed_def.bedlay(1).icomp, 4);
  EXPECT_TRUE(sed_def.bedlay(1).specified);
}

TEST_F(SedCards, DatasetCards) {
  ConsoleCapture con;
  // Empty files are enough, because these cards record file names and dataset paths and the checks
  // look at nothing else.
  test::write_file(dir.path() / "bed.h5", "");
  test::write_file(dir.path() / "strings.h5", "");
  test::write_file(dir.path() / "other.h5", "");
  EXPECT_TRUE(offer("BED_LAYERS_MAX_NUMBER 2"));
  // The percentile is in characters 2 and 3 of the card; entry k of every layer.
  EXPECT_TRUE(offer("X84_DATASET bed.h5 \"Datasets/D84\""));
  for (int l = 1; l <= 2; ++l) {
    // The index is the percentile's position, counted from 0, in the list 5, 10, 16, 20, 30, 35,
    // 50, 65, 84, 90, 95. So 84 is entry 8, 50 is entry 6, 35 is entry 5 and 5 is entry 0.
    const auto& e = sed_def.bedlay(l).pct[8];
    EXPECT_TRUE(e.given);
    EXPECT_EQ(e.file, (dir.path() / "bed.h5").string());
    EXPECT_EQ(e.path, "Datasets/D84");
  }
  // Only the median percentile makes the median size variable; a D84 dataset leaves the flag off,
  // and the D50 card below sets it.
  EXPECT_FALSE(sed_def.vard50);
  EXPECT_TRUE(offer("D50_DATASET Datasets/D50"));  // a path in the grid file
  EXPECT_TRUE(sed_def.vard50);
  EXPECT_EQ(sed_def.bedlay(2).pct[6].file, grid_def.gridfile);
  EXPECT_EQ(sed_def.bedlay(2).pct[6].path, "Datasets/D50");
  // CUSTOM_DATASET: the percentile ends the dataset path.
  EXPECT_TRUE(offer("CUSTOM_DATASET bed.h5 Datasets/Sand35"));
  EXPECT_TRUE(sed_def.bedlay(1).pct[5].given);
  EXPECT_EQ(sed_def.bedlay(1).pct[5].path, "Datasets/Sand35");
  // Shows that the custom card filled the entry for 35 and no entry for 5.
  EXPECT_FALSE(sed_def.bedlay(1).pct[0].given);

  // Without any layer the percentile card makes one.
  SED_DEFAULTS();
  sed_def.nlay = 0;
  EXPECT_TRUE(offer("D05_DATASET Datasets/D05"));
  ASSERT_EQ(sed_def.bedlay.size(), 1);
  EXPECT_TRUE(sed_def.bedlay(1).pct[0].given);

  EXPECT_TRUE(offer("HARDBOTTOM_DATASET bed.h5 Datasets/Hard"));
  EXPECT_TRUE(sed_def.hardbottom);
  EXPECT_EQ(sed_def.hbpath, "Datasets/Hard");
  // NONE in place of a file name withdraws the hard bottom that the previous card switched on.
  EXPECT_TRUE(offer("HARDBOTTOM_DATASET NONE"));
  EXPECT_FALSE(sed_def.hardbottom);

  // Two-strings cards: as given when the file is there, else from the card file's folder.
  EXPECT_TRUE(offer("SEDIMENT_FLUX_CELLSTRING strings.h5 \"Cell Strings/A\""));
  const std::string other = (dir.path() / "other.h5").string();
  EXPECT_TRUE(offer("SEDIMENT_FLUX_CELLSTRING " + other + " \"Cell Strings/B\""));
  // Each card adds a string and does not replace the one before. The single sedbndfile holds the
  // file of the latest card, so the file of string 1 can be had from sedbndfiles alone.
  EXPECT_EQ(sed_def.nsedbnd, 2);
  EXPECT_EQ(sed_def.sedbndfile, other);
  ASSERT_EQ(sed_def.sedbndpath.size(), 2);
  EXPECT_EQ(sed_def.sedbndpath(1), "Cell Strings/A");
  EXPECT_EQ(sed_def.sedbndpath(2), "Cell Strings/B");
  // Each string keeps its own card's file.
  ASSERT_EQ(sed_def.sedbndfiles.size(), 2);
  EXPECT_EQ(sed_def.sedbndfiles(1), (dir.path() / "strings.h5").string());
  EXPECT_EQ(sed_def.sedbndfiles(2), other);
  EXPECT_TRUE(offer("SEDIMENT_SOURCE_CELLSTRING strings.h5 Src"));
  // Source strings have their own count and paths, so this starts at 1 although two flux strings
  // exist.
  EXPECT_EQ(sed_def.nsedsrc, 1);
  EXPECT_EQ(sed_def.sedsrcfile, (dir.path() / "strings.h5").string());
  EXPECT_EQ(sed_def.sedsrcpath(1), "Src");
  EXPECT_TRUE(offer("BED_FRACTIONAL_COMPOSITION_DATASET bed.h5 Fractions"));
  EXPECT_EQ(sed_def.fracfile, (dir.path() / "bed.h5").string());
  // Naming the dataset also selects the mode that reads it: 5 for the composition here and 3 for
  // the thickness below, the same 3 that the word LAYER_DATASET gives.
  EXPECT_EQ(sed_def.bedlay(1).icomp, 5);
  EXPECT_TRUE(offer("BED_LAYER_THICKNESS_DATASET bed.h5 Thick"));
  EXPECT_EQ(sed_def.bedlay(1).thickpath, "Thick");
  EXPECT_EQ(sed_def.bedlay(1).ithick, 3);
  EXPECT_TRUE(offer("ADAPTATION_LENGTH_DATASET bed.h5 Length"));
  EXPECT_EQ(sed_def.adaptfile, (dir.path() / "bed.h5").string());
  EXPECT_EQ(sed_def.adaptpath, "Length");
}

TEST_F(SedCards, OtherCardsAreNotClaimed) {
  ConsoleCapture con;
  // Card names must match in full and in capitals: the lower-case line is refused while the same
  // card in capitals is claimed below. A percentile card needs two characters before _DATASET, so
  // D5_DATASET is not one, whereas DX5_DATASET is claimed and then stops over its percentile.
  for (const char* line : {"CALC_SALINITY ON", "D5_DATASET x", "SEDIMENT", "DATASET x",
                           "calc_sediment_transport ON"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(offer(line));
  }
  EXPECT_TRUE(offer("CALC_SEDIMENT_TRANSPORT ON"));
  EXPECT_TRUE(sed_def.sedtrans);
  EXPECT_TRUE(offer("WAVE-INDUCED_SED_TRANS ON"));
  EXPECT_TRUE(sed_def.wavesedtrans);
  EXPECT_TRUE(offer("CONSTANT_WAVE_PERIOD 8"));
  EXPECT_TRUE(sed_def.wavconst);
  EXPECT_FLOAT_EQ(sed_def.tconst, 8.0f);
  EXPECT_TRUE(offer("SEDIMENT_CONSTANT_MIX_COEFF 0.02"));
  EXPECT_TRUE(sed_def.constmix);
  EXPECT_TRUE(offer("SCHMIDT_NUMBER 0.8"));
  // Giving a Schmidt number replaces the constant mixing coefficient that the previous card had
  // chosen.
  EXPECT_FALSE(sed_def.constmix);
}

// Every stop of the cards: the card file whose last card stops, the message lines, and whether
// they also go to the diagnostic file.
struct StopCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
  bool to_diag;
};

std::vector<StopCase> stop_cases(const std::string& file) {
  return {
      {"A-D model",
       "SED_TRAN_FORMULATION A-D\n",
       {"ERROR: A-D model is currently not supported in the inline model"},
       true},
      {"single fall velocity, several classes",
       "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_FALL_VELOCITY 0.01\n",
       {"ERROR: Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes",
        "  Line 2 of " + file + ": SEDIMENT_FALL_VELOCITY 0.01",
        "  SEDIMENT_FALL_VELOCITY gives one fall velocity, 0.01 m/s, for 2 size classes, their "
        "number set on",
        "  Line 1 of " + file + ": MULTIPLE_GRAIN_SIZES 2 0.1 0.2"},
       false},
      {"single fall velocity after two size class blocks",
       "SEDIMENT_SIZE_CLASS_BEGIN\nDIAMETER 0.1\nSEDIMENT_SIZE_CLASS_END\n"
       "SEDIMENT_SIZE_CLASS_BEGIN\nDIAMETER 0.2\nSEDIMENT_SIZE_CLASS_END\n"
       "SEDIMENT_FALL_VELOCITY 0.02 m/s\n",
       {"ERROR: Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes",
        "  Line 7 of " + file + ": SEDIMENT_FALL_VELOCITY 0.02 m/s",
        "  SEDIMENT_FALL_VELOCITY gives one fall velocity, 0.02 m/s, for 2 size classes, their "
        "number set on",
        "  Block of line 4 of " + file + ": SEDIMENT_SIZE_CLASS_BEGIN"},
       false},
      {"fewer diameters than classes",
       "SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2\n",
       {"ERROR: Number of sediment classes is defined incorrectly",
        "  Card SEDIMENT_SIZE_CLASS_DIAMETERS gives 2 values for the 3 size classes defined before "
        "it, their number set on",
        "  Line 1 of " + file + ": SEDIMENT_SIZE_CLASS_NUMBER 3",
        "  Give one value per size class, or check the cards and blocks that define the classes "
        "(a misspelt SEDIMENT_SIZE_CLASS_BEGIN line loses its class)",
        "  Line 2 of " + file + ": SEDIMENT_SIZE_CLASS_DIAMETERS 2 0.1 0.2"},
       true},
      {"fewer fractions than classes",
       "SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {"ERROR: Number of sediment classes is defined incorrectly",
        "  Card SEDIMENT_SIZE_CLASS_FRACTIONS gives 2 values for the 3 size classes defined before "
        "it, their number set on",
        "  Line 1 of " + file + ": SEDIMENT_SIZE_CLASS_NUMBER 3",
        "  Give one value per size class, or check the cards and blocks that define the classes "
        "(a misspelt SEDIMENT_SIZE_CLASS_BEGIN line loses its class)",
        "  Line 2 of " + file + ": SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5"},
       true},
      {"fractions summing to 0",
       "SEDIMENT_SIZE_CLASS_FRACTIONS 2\n 0 0\n",
       {"ERROR: The size-class fractions of card SEDIMENT_SIZE_CLASS_FRACTIONS sum to 0",
        "  Line 1 of " + file + ": SEDIMENT_SIZE_CLASS_FRACTIONS 2"},
       true},
      {"percentile not listed",
       "D25_DATASET bed.h5 D25\n",
       {"ERROR: Invalid percentile 25 for card D25_DATASET",
        "  The percentile must be one of 5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95",
        "  Line 1 of " + file + ": D25_DATASET bed.h5 D25"},
       true},
      {"percentile not two digits",
       "DX5_DATASET bed.h5 D5\n",
       {"ERROR: Invalid percentile X5 for card DX5_DATASET",
        "  The percentile must be one of 5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95",
        "  Line 1 of " + file + ": DX5_DATASET bed.h5 D5"},
       true},
      {"custom percentile not listed",
       "CUSTOM_DATASET bed.h5 Datasets/D99\n",
       {"ERROR: Invalid percentile 99 for card CUSTOM_DATASET",
        "  The percentile must be one of 5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95",
        "  Line 1 of " + file + ": CUSTOM_DATASET bed.h5 Datasets/D99"},
       true},
      {"negative layer count",
       "BED_LAYERS_MAX_NUMBER -1\n",
       {"ERROR: Invalid number of bed layers -1 for card BED_LAYERS_MAX_NUMBER: it must not be "
        "negative",
        "  Line 1 of " + file + ": BED_LAYERS_MAX_NUMBER -1"},
       true},
      {"negative layer number",
       "BED_LAYERS_NUMBER -2\n",
       {"ERROR: Invalid number of bed layers -2 for card BED_LAYERS_NUMBER: it must not be "
        "negative",
        "  Line 1 of " + file + ": BED_LAYERS_NUMBER -2"},
       true},
      {"list count 0",
       "MULTIPLE_GRAIN_SIZES 0\n",
       {"ERROR: Invalid value 0 for card MULTIPLE_GRAIN_SIZES",
        "  The number of size classes must be at least 1",
        "  Line 1 of " + file + ": MULTIPLE_GRAIN_SIZES 0"},
       true},
      {"one limit",
       "SEDIMENT_SIZE_CLASS_LIMITS 1 0.5\n",
       {"ERROR: Invalid value 1 for card SEDIMENT_SIZE_CLASS_LIMITS",
        "  The number of class limits must be at least 2",
        "  Line 1 of " + file + ": SEDIMENT_SIZE_CLASS_LIMITS 1 0.5"},
       true},
      {"no thickness",
       "BED_LAYERS_THICKNESS -3 0.1\n",
       {"ERROR: Invalid value -3 for card BED_LAYERS_THICKNESS",
        "  The number of bed layers must be at least 1",
        "  Line 1 of " + file + ": BED_LAYERS_THICKNESS -3 0.1"},
       true},
      {"two strings missing the path",
       "SEDIMENT_FLUX_CELLSTRING bed.h5\n",
       {"ERROR: Card SEDIMENT_FLUX_CELLSTRING needs a file and a dataset path",
        "  Line 1 of " + file + ": SEDIMENT_FLUX_CELLSTRING bed.h5"},
       true},
  };
}

TEST_F(SedCards, ErrorStops) {
  test::write_file(dir.path() / "bed.h5", "");
  const std::string file = (dir.path() / "bay.zrcards").string();
  const std::vector<StopCase> cases = stop_cases(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the classes and layers left by one stopped case would change the counts
    // in the messages of the next.
    SED_DEFAULTS();
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    ConsoleCapture con;
    // In process a stop arrives as an exception, which lets the loop go on to the next case; the
    // run test below covers the real exit.
    EXPECT_THROW(offer_all(c.text), FatalStop);
    std::vector<std::string> expected = c.lines;
    // The prompt goes to the console only, so it is added to the expected console lines and left
    // out of the diagnostic text.
    expected.emplace_back("Press any key to continue.");
    EXPECT_EQ(con.lines(), expected);
    std::string in_diag;
    for (const auto& l : c.lines) in_diag += l + "\n";
    if (c.to_diag) {
      // The file must hold the message lines and nothing more; a warning written before the stop
      // would fail the comparison.
      EXPECT_EQ(diag(), in_diag);
    } else {
      EXPECT_EQ(diag(), "");
    }
  }
}

// The same stops in a whole run: exit status 1, the message and the prompt on the console,
// and the diagnostic file beside the card file.
class SedCardsRun : public test::RunTest {};

TEST_F(SedCardsRun, ErrorStopsEndTheRunWithStatusOne) {
  test::write_file(dir.path() / "bed.h5", "");
  const std::string file = (dir.path() / "bay.zrcards").string();
  for (const auto& c : stop_cases(file)) {
    SCOPED_TRACE(c.name);
    // The program reads its cards from disk, so the text is written to the very path that the
    // expected messages quote.
    test::write_file(file, c.text);
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    std::string console;
    EXPECT_EQ(test::run_program(file, console), 1);
    std::string block;
    for (const auto& l : c.lines) block += l + "\n";
    // A whole run may print other text before the stop, so the block is searched for and not
    // compared whole. Joining its lines still requires them to be consecutive, with the prompt
    // directly after them.
    EXPECT_TRUE(contains(console, block + "Press any key to continue.\n")) << console;
    // Also requires the block to be absent from the diagnostic file in the cases that report to
    // the console alone.
    EXPECT_EQ(contains(diag_text(), block), c.to_diag) << diag_text();
  }
}

}  // namespace
}  // namespace zor
