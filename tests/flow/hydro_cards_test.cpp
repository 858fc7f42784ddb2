/*
 * Offers card lines one at a time to the hydrodynamic card reader and compares what they leave in
 * the global settings, and what they print, with values worked out by hand. The reader answers
 * true for a card it claims and false for another reader's card, and a bad value ends in a
 * FatalStop exception. The settings are globals that outlive a test, so the fixture puts them back
 * before each one, and some loops put the defaults back again between cases. Cards offered within
 * one test add up, so their order matters. Single settings are checked through a table of cards
 * and getters, and messages, dates and threads by tests of their own.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/roller_def.h"
#include "flow/feature.h"
#include "solvers/solver_def.h"
#include "support/card_offer.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Offers one card line to the hydrodynamic card reader as the card loop does.
bool offer(const std::string& line) { return test::offer_card(HYDRO_CARDS, line); }

// Gives each test the same starting state, since the cards write to globals that would otherwise
// carry one test's settings into the next.
class HydroCards : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plain reset comes before HYDRO_DEFAULTS; the other way round it would wipe the defaults
    // just set in run_def.
    run_def = RunDef{};
    diag_set_path({});
    HYDRO_DEFAULTS();
    SOLVER_DEFAULTS();
    roller_def = RollerDef{};
  }
};

// Times are kept in different units: time steps and the run's end in seconds, the ramp in hours.
// So 10 min gives 600, 2 days gives 2 x 86400 = 172800, 3.5 hours gives 12600, and a ramp of 2
// days gives 48.
TEST_F(HydroCards, TimeSettings) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("HYDRO_TIMESTEP 10 min"));
  EXPECT_DOUBLE_EQ(run_def.dtime0, 600.0);
  // One card sets both time steps.
  EXPECT_DOUBLE_EQ(run_def.dtime1, 600.0);
  EXPECT_TRUE(offer("DURATION_RUN 2 days"));
  EXPECT_DOUBLE_EQ(run_def.timeend, 172800.0);
  EXPECT_TRUE(offer("SIMULATION_DURATION 3.5"));  // hours by default
  EXPECT_DOUBLE_EQ(run_def.timeend, 12600.0);
  EXPECT_TRUE(offer("DURATION_RAMP 2"));  // days by default
  EXPECT_DOUBLE_EQ(run_def.rampdur, 48.0);
  EXPECT_TRUE(offer("DURATION_RAMP 2 hrs"));
  EXPECT_DOUBLE_EQ(run_def.rampdur, 2.0);
  EXPECT_TRUE(offer("SPIN_UP_ITERATIONS 4"));
  EXPECT_EQ(run_def.nspinup, 4);
  // A weight above 1 is cut to 1. That also leaves 1 in place for the next card, so the 0 found
  // after it must come from that card.
  EXPECT_TRUE(offer("IMPLICIT_WEIGHTING_FACTOR 1.5"));
  EXPECT_FLOAT_EQ(run_def.wtsch, 1.0f);
  EXPECT_TRUE(offer("TEMPORAL_SCHEME three-level"));  // the word is compared with its case
  EXPECT_FLOAT_EQ(run_def.wtsch, 0.0f);
  EXPECT_TRUE(offer("DEBUG_MODE ON"));
  EXPECT_TRUE(run_def.debugmode);
  // False means the card is not a hydrodynamic one and is left for another reader; it is not an
  // error.
  EXPECT_FALSE(offer("GRID_FILE grid.h5"));
}

// A start on 1 January is the edge case of the day count: no whole day has passed, so the day of
// the year is 0 and the hours since New Year are just the 6 of the clock. The day number gains 6 /
// 24 = 0.25.
TEST_F(HydroCards, StartOnTheMorningOfNewYearsDay) {
  ConsoleCapture con;
  EXPECT_TRUE(offer("STARTING_DATE_TIME 2013-01-01 06:00:00"));
  EXPECT_DOUBLE_EQ(run_def.tstartyrhrs, 6.0);
  EXPECT_EQ(run_def.doystart, 0);
  // 2013-01-01 is day 41275 after 30 December 1899.
  EXPECT_DOUBLE_EQ(run_def.jdaystart, 41275.25);
}

// A step of half a second is taken with a warning, while a step of 0 stops the run.
TEST_F(HydroCards, TimeStepLimits) {
  {
    // The inner block ends this capture before the next one starts, so each search sees only the
    // output of its own card.
    ConsoleCapture con;
    EXPECT_TRUE(offer("HYDRO_TIMESTEP 0.5"));
    EXPECT_DOUBLE_EQ(run_def.dtime0, 0.5);
    EXPECT_NE(con.output().find("WARNING: Extremely small time step for implicit scheme"),
              std::string::npos);
  }
  ConsoleCapture con;
  // The stop arrives as an exception, so the test can go on to read the message printed before it.
  EXPECT_THROW(offer("HYDRO_TIMESTEP 0"), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Invalid time step:"), std::string::npos);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// A setting read back as a number, for the table of card effects.
using Getter = std::function<double()>;

// One row of the table: cards to offer, the setting to read afterwards and the value it must have.
// A tol of 0 asks for exact equality, which suits whole numbers and values such as 0.5; converted
// units and decimals such as 0.1 need some room for rounding.
struct CardCase {
  // Must not be empty, as the failure message takes the last line. With several lines, the earlier
  // ones set up a state that the last must change or keep.
  std::vector<std::string> lines;  // offered in order
  // Called after the cards have been read, so it gives the setting as they left it and not as it
  // was when the table was built.
  Getter get;
  double expected;
  double tol;
};

// Takes the reset from HydroCards and the row from the parameter interface. Each row runs as a
// test of its own, so no row sees the cards of another.
class HydroCardEffects : public HydroCards, public ::testing::WithParamInterface<CardCase> {};

TEST_P(HydroCardEffects, SettingAfterTheCards) {
  const CardCase& c = GetParam();
  ConsoleCapture con;
  // An unclaimed card ends the case here; going on would compare a setting that the card never
  // touched.
  for (const auto& l : c.lines) ASSERT_TRUE(offer(l)) << l;
  EXPECT_NEAR(c.get(), c.expected, c.tol) << c.lines.back();
}

// The getters read whole numbers, floats and doubles alike and turn them into double, so one table
// can hold them all. This one gives the level limit times 9.81, not the level itself.
const Getter wsemax = [] { return run_def.wsemax; };
const Getter velmax = [] { return run_def.velmax; };
const Getter exporder = [] { return run_def.exporder; };
// Weight of the three-level time scheme: 0 is the two-level scheme, 1 the full three-level one.
const Getter wtsch = [] { return run_def.wtsch; };
// Model numbers fixed by the table: 0 constant, 1 FALCONER, 2 PARABOLIC, 3 SUBGRID-WU, 4
// MIXING-LENGTH, 5 SUBGRID.
const Getter iturb = [] { return hydro_def.iturb; };
const Getter cviscon = [] { return hydro_def.cviscon; };
// 1 stands for the F plane and 2 for the beta plane.
const Getter icoriolis = [] { return hydro_def.icoriolis; };
const Getter rampdur = [] { return run_def.rampdur; };
// Solver numbers fixed by the table: 2 GAUSS-SEIDEL-SOR, 3 BICGSTAB, 6 SIP.
const Getter solvertype = [] { return solver_def.solvertype; };
// Scheme numbers fixed by the table: 0 NONE, 3 UPWIND, 4 HLPA, 8 HOAB.
const Getter advscheme = [] { return flow_def.advscheme; };
const Getter rhow = [] { return hydro_def.rhow; };
// Becomes 0 once a density has been given by card.
const Getter irhow = [] { return hydro_def.irhow; };
const Getter watertemp = [] { return hydro_def.watertemp; };
const Getter hmin = [] { return hydro_def.hmin; };
const Getter iriemann = [] { return run_def.iriemann; };
const Getter maxit = [] { return run_def.maxit; };
const Getter jdaystart = [] { return run_def.jdaystart; };

// Rows with two cards check order or persistence. PARABOLIC followed by the unknown word subgrid
// must stay at 2, and THREE-LEVEL followed by TWO-LEVEL must go from 1 back to 0. The last rows
// build a day number: 10032 is day 32 of 2010, 1 February, day 40210, and hour 23 adds 23 / 24.
// For temperatures, 68 F is (68 - 32) / 1.8 = 20 C.
INSTANTIATE_TEST_SUITE_P(
    Cards, HydroCardEffects,
    ::testing::Values(
        // Ramp: days without a units word, hours with "hrs".
        CardCase{{"DURATION_RAMP 2"}, rampdur, 48.0, 1e-9},
        CardCase{{"RAMP_DURATION 2 hrs"}, rampdur, 2.0, 1e-9},
        // Level limit kept as 9.81 x |level|: 9.81 x 3 = 29.43; 20 ft = 6.096 m -> 59.80.
        CardCase{{"WATER_LEVEL_MAXIMUM -3"}, wsemax, 29.43, 1e-4},
        CardCase{{"WSE_MAX 20 ft"}, wsemax, 9.81 * 6.096, 1e-3},
        // Velocity limit: absolute value; 10 ft/s = 3.048 m/s.
        CardCase{{"VELOCITY_MAX -3"}, velmax, 3.0, 1e-6},
        CardCase{{"VELOCITY_MAXIMUM 10 ft/s"}, velmax, 3.048, 1e-5},
        // Explicit order limited to 1..2.
        CardCase{{"EXPLICIT_ORDER 5"}, exporder, 2, 0},
        CardCase{{"EXPLICIT_ORDER 0"}, exporder, 1, 0},
        CardCase{{"EXPLICIT_ORDER -1"}, exporder, 1, 0},
        // Three-level weight limited to 0..1; the scheme word compared with its case.
        CardCase{{"IMPLICIT_WEIGHTING_FACTOR 1.5"}, wtsch, 1.0, 0},
        CardCase{{"IMPLICIT_WEIGHTING_FACTOR -0.2"}, wtsch, 0.0, 0},
        CardCase{{"IMPLICIT_WEIGHTING_FACTOR 0.5"}, wtsch, 0.5, 0},
        CardCase{{"TEMPORAL_SCHEME three-level"}, wtsch, 0.0, 0},
        CardCase{{"IMPLICIT_SCHEME THREE-LEVEL"}, wtsch, 1.0, 0},
        CardCase{{"IMPLICIT_SCHEME THREE-LEVEL", "TEMPORAL_SCHEME TWO-LEVEL"}, wtsch, 0.0, 0},
        // Turbulence words, whole and with their case; a lower-case word keeps the model.
        CardCase{{"TURBULENCE_MODEL SUBGRID"}, iturb, 5, 0},
        CardCase{{"TURBULENCE_MODEL SUBGRID-WU"}, iturb, 3, 0},
        CardCase{{"TURBULENCE_MODEL PARABOLIC", "TURBULENCE_MODEL subgrid"}, iturb, 2, 0},
        CardCase{{"TURBULENCE_MODEL MIXING-LENGTH"}, iturb, 4, 0},
        // Mixing terms off, then a model: the model with no constant viscosity; reverse order:
        // constant model.
        CardCase{{"USE_MIXING_TERMS OFF", "TURBULENCE_MODEL FALCONER"}, iturb, 1, 0},
        CardCase{{"USE_MIXING_TERMS OFF", "TURBULENCE_MODEL FALCONER"}, cviscon, 0.0, 0},
        CardCase{{"TURBULENCE_MODEL FALCONER", "USE_MIXING_TERMS OFF"}, iturb, 0, 0},
        CardCase{{"USE_MIXING_TERMS ON"}, iturb, 5, 0},
        // Coriolis: only the first letter counts, in any case.
        CardCase{{"CORIOLIS_PLANE Beta"}, icoriolis, 2, 0},
        CardCase{{"CORIOLIS_APPROXIMATION b"}, icoriolis, 2, 0},
        CardCase{{"CORIOLIS_PLANE BETA", "CORIOLIS_PLANE F-plane"}, icoriolis, 1, 0},
        // Solver names of the solver table; an unknown word keeps the solver.
        CardCase{{"MATRIX_SOLVER BICGSTAB"}, solvertype, 3, 0},
        CardCase{{"SOLVER_TYPE GAUSS-SEIDEL-SOR"}, solvertype, 2, 0},
        CardCase{{"MATRIX_SOLVER SIP", "MATRIX_SOLVER gmres"}, solvertype, 6, 0},
        // Advection words; advection terms off select NONE.
        CardCase{{"ADVECTION_SCHEME HLPA"}, advscheme, 4, 0},
        CardCase{{"ADVECTION_SCHEME HOAB"}, advscheme, 8, 0},
        CardCase{{"ADVECTION_SCHEME UPWIND"}, advscheme, 3, 0},
        CardCase{{"USE_ADVECTION_TERMS OFF"}, advscheme, 0, 0},
        CardCase{{"RIEMANN_SOLVER HLLC"}, iriemann, 3, 0},
        // Water properties with units: 62.4 lb/ft^3 = 62.4 x 0.45359237 / 0.3048^3 kg/m^3.
        CardCase{{"WATER_DENSITY 1000"}, rhow, 1000.0, 0},
        CardCase{{"WATER_DENSITY 1000"}, irhow, 0, 0},
        CardCase{{"WATER_DENSITY 62.4 lb/ft^3"}, rhow, 999.5527, 1e-2},
        CardCase{{"WATER_TEMPERATURE 68 F"}, watertemp, 20.0, 1e-4},
        CardCase{{"DRYING_DEPTH 10 cm"}, hmin, 0.1, 1e-7},
        // The ends of the ranges the cards accept: water from -2 to 50 deg C (122 F = 50 C),
        // any drying depth above 0, one outer iteration, the hours of one day.
        CardCase{{"WATER_TEMPERATURE -2"}, watertemp, -2.0, 0},
        CardCase{{"WATER_TEMPERATURE 50 C"}, watertemp, 50.0, 0},
        CardCase{{"WATER_TEMPERATURE 122 F"}, watertemp, 50.0, 1e-4},
        CardCase{{"DRYING_DEPTH 1e-4"}, hmin, 1e-4, 1e-10},
        CardCase{{"WATER_DENSITY 900"}, rhow, 900.0, 0},
        CardCase{{"WATER_DENSITY 1300"}, rhow, 1300.0, 0},
        CardCase{{"WATER_DENSITY 1.025 g/cm^3"}, rhow, 1025.0, 1e-3},
        CardCase{{"HYDRO_MAX_ITERATIONS 1"}, maxit, 1, 0},
        CardCase{{"STARTING_JDATE 10032", "STARTING_JDATE_HOUR 0"}, jdaystart, 40210.0, 0},
        CardCase{{"STARTING_JDATE 10032", "STARTING_JDATE_HOUR 23"},
                 jdaystart,
                 40210.0 + 23.0 / 24.0,
                 1e-9}));

// The count used is the smaller of the count asked for and the cap. On 8 processors a request for
// 64 gives 8 threads, on 128 it gives 64, so the expected values are worked out from the machine
// and not written down.
TEST_F(HydroCards, ThreadCountIsCappedByTheRunTime) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("NUM_THREADS 64"));
  // The cap is what the run time offers before the run sets a count: the processors, unless
  // OMP_NUM_THREADS says otherwise.
  if (std::getenv("OMP_NUM_THREADS") == nullptr) {
    // Compared only when the variable is unset, since the variable can move the cap away from the
    // processor count.
    EXPECT_EQ(run_def.maxthreads, omp_get_num_procs());
  }
  EXPECT_GE(run_def.maxthreads, 1);
  EXPECT_EQ(run_def.nthreads, std::min(64, run_def.maxthreads));
  // The request is kept as written, even when fewer threads are used.
  EXPECT_EQ(run_def.threadsasked, 64);
  // A count above the cap is said, with the count used.
  if (run_def.maxthreads < 64) {
    // The cap appears twice, as the count offered and as the count used. The whole text is
    // compared, so a changed line break or indent in the message fails here too.
    const std::string warning = fmt::format(
        "WARNING: Card NUM_THREADS asks for 64 threads; the parallel run time offers {}\n"
        "  Line 1 of case.zrcards: NUM_THREADS 64\n"
        "  {} threads are used (OMP_NUM_THREADS or the processor count sets the limit)\n",
        run_def.maxthreads, run_def.maxthreads);
    EXPECT_NE(con.output().find(warning), std::string::npos) << con.output();
  }
  // The other name of the card, with a count that fits under any cap, since the cap is at least 1.
  // It also shows that a later card replaces the earlier count.
  ASSERT_TRUE(offer("OPENMP_THREADS 1"));
  EXPECT_EQ(run_def.nthreads, 1);
}

TEST_F(HydroCards, ThreadCountBelowOneWarnsAndTakesTheDefault) {
  for (const std::string value : {"0", "-4"}) {
    // Puts the thread settings back so that the second value does not start from what the first
    // one left.
    HYDRO_DEFAULTS();
    ConsoleCapture con;
    ASSERT_TRUE(offer("NUM_THREADS 3"));
    ASSERT_TRUE(offer("OPENMP_THREADS " + value));
    EXPECT_EQ(run_def.nthreads, 1) << value;  // the default, not the earlier card's 3
    EXPECT_GE(run_def.maxthreads, 1) << value;
    const std::string out = con.output();
    // The message must quote the value as written and the name actually used, here OPENMP_THREADS
    // and not NUM_THREADS.
    const std::string warning =
        "WARNING: Invalid thread count " + value + " for card OPENMP_THREADS\n" +
        "  Line 1 of case.zrcards: OPENMP_THREADS " + value + "\n" + "  1 thread is used\n";
    EXPECT_NE(out.find(warning), std::string::npos) << out;
  }
}

TEST_F(HydroCards, JulianStartDate) {
  // The expected start for one card value, with doy one less than the card's day. For 20060 the
  // year is 2020, a leap year, and day 60 is 31 + 29, so 29 February with doy 59. For 21001 the
  // two digits are above 20, so the year is 1921.
  struct Case {
    std::string value;
    int year, month, day, doy;
  };
  // Five digits: YYDDD with 20 or below in the 2000s; seven digits: YYYYDDD. The card counts
  // the days from 1 on 1 January, the day of the year of the start from 0 (as
  // STARTING_DATE_TIME sets it).
  const Case cases[] = {{"10032", 2010, 2, 1, 31},     {"2010032", 2010, 2, 1, 31},
                        {"95001", 1995, 1, 1, 0},      {"20060", 2020, 2, 29, 59},
                        {"21001", 1921, 1, 1, 0},      {"2012366", 2012, 12, 31, 365},
                        {"1999365", 1999, 12, 31, 364}};
  ConsoleCapture con;
  // Nothing is reset between the cases, so each card has to replace the year, month, day and day
  // of the year left by the one before.
  for (const auto& c : cases) {
    ASSERT_TRUE(offer("STARTING_JDATE " + c.value));
    EXPECT_EQ(run_def.iyrstart, c.year) << c.value;
    EXPECT_EQ(run_def.imostart, c.month) << c.value;
    EXPECT_EQ(run_def.idaystart, c.day) << c.value;
    EXPECT_EQ(run_def.doystart, c.doy) << c.value;
  }
}

// The date card fixes the day and the hour card then adds the time to it, so they must come in
// this order.
TEST_F(HydroCards, JulianStartHourGivesTheDayNumbers) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("STARTING_JDATE 10032"));
  ASSERT_TRUE(offer("STARTING_JDATE_HOUR 6"));
  // 1 January 2010 is day 40179 after 30 December 1899; 1 February is 31 days later.
  EXPECT_DOUBLE_EQ(run_def.jdaystart, 40210.25);
  // The same moment in hours: 24 x 40210.25 = 965046.
  EXPECT_DOUBLE_EQ(run_def.jhrsstart, 24.0 * 40210.25);
  // 31 whole days of January and 6 hours make 750 hours since New Year.
  EXPECT_NEAR(run_def.tstartyrhrs, 31 * 24 + 6, 1e-6);
  EXPECT_EQ(run_def.ihrstart, 6);
}

// Checks the count from 0 at the start of a year and just after a leap day: 1 March 2012 has 31 +
// 29 = 60 days before it.
TEST_F(HydroCards, StartDateTimeOfNewYearsMorning) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("STARTING_DATE_TIME 2010-01-01 06:00:00"));
  EXPECT_NEAR(run_def.tstartyrhrs, 6.0, 1e-9);
  EXPECT_EQ(run_def.doystart, 0);
  ASSERT_TRUE(offer("STARTING_DATE_TIME 2012-03-01 00:00:00"));  // after 29 February
  EXPECT_EQ(run_def.doystart, 60);
}

// The two date cards must agree, as a day counted from 1 by one and from 0 by the other would
// shift the start by a day.
TEST_F(HydroCards, BothStartCardsGiveTheSameDayOfTheYearFromZero) {
  struct Case {
    std::string datetime, jdate;
    int doy;  // days since 1 January of the start year, by hand
  };
  // The March rows tell a leap year from a common one: 1 March is day 61 of 2012 but day 60 of
  // 2011, giving 60 and 59 from zero. The December rows check the last day of both kinds of year.
  const Case cases[] = {
      {"2010-01-01 00:00:00", "2010001", 0},   {"2010-02-01 06:00:00", "10032", 31},
      {"2012-03-01 00:00:00", "2012061", 60},  {"2011-03-01 12:00:00", "11060", 59},
      {"2012-12-31 23:00:00", "2012366", 365}, {"1999-12-31 00:00:00", "99365", 364},
  };
  ConsoleCapture con;
  for (const auto& c : cases) {
    ASSERT_TRUE(offer("STARTING_DATE_TIME " + c.datetime));
    EXPECT_EQ(run_def.doystart, c.doy) << c.datetime;
    // Wipes out the day set by the first card with a value no date gives; otherwise the next check
    // would pass even if STARTING_JDATE left the day alone.
    run_def.doystart = -1;
    ASSERT_TRUE(offer("STARTING_JDATE " + c.jdate));
    EXPECT_EQ(run_def.doystart, c.doy) << c.jdate;
    // The hour card keeps the day.
    ASSERT_TRUE(offer("STARTING_JDATE_HOUR 18"));
    EXPECT_EQ(run_def.doystart, c.doy) << c.jdate;
    // For 1 February this is 24 x 31 + 18 = 762 hours.
    EXPECT_NEAR(run_def.tstartyrhrs, 24.0 * c.doy + 18.0, 1e-6) << c.jdate;
  }
}

// A water density no water has stops at its card with the range; one that reads as a water's
// density in another unit names that unit: 1.025 g/cm^3 = 1025 kg/m^3, and 64 lb/ft^3 =
// 64 x 0.45359237 / 0.3048^3 = 1025.18 kg/m^3.
TEST_F(HydroCards, WaterDensityOutsideItsRangeStopsNamingTheLikelyUnit) {
  // For a row with a unit, message is the sentence that names it; otherwise it is the range
  // sentence expected in every case.
  struct Case {
    const char* line;
    const char* message;
    const char* unit;  // the unit named, nullptr: none
  };
  // 899 and 1301 lie just outside the range, whose ends 900 and 1300 are accepted in the table of
  // card effects.
  const Case cases[] = {
      {"WATER_DENSITY 1.025", "1.025 is a water's density in g/cm^3 (1025 kg/m^3)", "g/cm^3"},
      {"WATER_DENSITY 64", "64 is a water's density in lb/ft^3 (1025.18 kg/m^3)", "lb/ft^3"},
      {"WATER_DENSITY 899", "A water density must lie between 900 and 1300 kg/m^3", nullptr},
      {"WATER_DENSITY 1301", "A water density must lie between 900 and 1300 kg/m^3", nullptr},
      {"WATER_DENSITY 0", "A water density must lie between 900 and 1300 kg/m^3", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Starts each case from the defaults, whatever the card before it did ahead of its stop.
    HYDRO_DEFAULTS();
    ConsoleCapture con;
    EXPECT_THROW(offer(c.line), FatalStop);
    const std::string out = con.output();
    EXPECT_NE(out.find("ERROR: Invalid value"), std::string::npos) << out;
    EXPECT_NE(out.find("A water density must lie between 900 and 1300 kg/m^3"), std::string::npos)
        << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Holds in both directions: the hint must be there when a unit is expected and must be missing
    // when none is, so 0 or 899 may not be given a guessed unit.
    EXPECT_EQ(out.find("is a water's density in") != std::string::npos, c.unit != nullptr) << out;
    EXPECT_NE(out.find("Line 1 of case.zrcards"), std::string::npos) << out;
  }
}

// A bad date must stop at its own card, with the file and line in the message.
TEST_F(HydroCards, BadStartDatesStopAtTheCard) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  // The values fail in different ways: an hour with no day to add it to, day 366 in a year of 365,
  // day 0 where days count from 1, four digits where five or seven are needed, and a letter O
  // among the digits.
  const Case cases[] = {
      {{"STARTING_JDATE_HOUR 6"}, "STARTING_JDATE_HOUR needs an earlier card STARTING_JDATE"},
      {{"STARTING_JDATE 10366"}, "Day 366 is outside the year 2010"},
      {{"STARTING_JDATE 2010000"}, "Day 0 is outside the year 2010"},
      {{"STARTING_JDATE 1003"}, "Invalid date 1003"},
      {{"STARTING_JDATE 10O32"}, "Invalid date 10O32"},
  };
  for (const auto& c : cases) {
    HYDRO_DEFAULTS();
    ConsoleCapture con;
    // Offers all lines but the last, so that only the last may throw. With a single line, 0 + 1 <
    // 1 is false and nothing is offered here.
    for (std::size_t k = 0; k + 1 < c.lines.size(); ++k) offer(c.lines[k]);
    EXPECT_THROW(offer(c.lines.back()), FatalStop) << c.lines.back();
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
    EXPECT_NE(con.output().find(c.message), std::string::npos) << con.output();
    EXPECT_NE(con.output().find("Line 1 of case.zrcards"), std::string::npos) << con.output();
  }
}

// Index 1 of the solver arrays is the pressure and 2 and 3 are the velocities, so one velocity
// card sets two entries.
TEST_F(HydroCards, RelaxationFactors) {
  {
    ConsoleCapture con;
    ASSERT_TRUE(offer("VELOCITY_RELAXATION 0.6"));
    EXPECT_FLOAT_EQ(solver_def.relaxslv(2), 0.6f);
    EXPECT_FLOAT_EQ(solver_def.relaxslv(3), 0.6f);
    ASSERT_TRUE(offer("PRESSURE_RELAX 0.9"));
    EXPECT_FLOAT_EQ(solver_def.relaxslv(1), 0.9f);
    // The pressure card must leave the velocity factors alone.
    EXPECT_FLOAT_EQ(solver_def.relaxslv(2), 0.6f);
  }
  // Zero or negative factors divide by zero in the solve; a velocity factor above 1 leaves the
  // pressure correction without diagonal dominance.
  for (const std::string line : {"VELOCITY_RELAXATION 0", "VELOCITY_RELAX 1.2",
                                 "PRESSURE_RELAXATION -0.5", "PRESSURE_RELAX 0"}) {
    ConsoleCapture con;
    EXPECT_THROW(offer(line), FatalStop) << line;
    // Splits the line at its first space to build the expected message, which has to show the name
    // used: VELOCITY_RELAX 1.2 must not be reported as VELOCITY_RELAXATION.
    const std::string card = line.substr(0, line.find(' '));
    const std::string value = line.substr(line.find(' ') + 1);
    EXPECT_NE(con.output().find("ERROR: Invalid relaxation factor " + value + " for card " + card),
              std::string::npos)
        << con.output();
  }
}

// Counts are stored twice, as the value in use and as the value set by card (maxitset,
// niterslvset).
TEST_F(HydroCards, IterationCountsAndResiduals) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("HYDRO_MAX_ITER 40"));
  EXPECT_EQ(run_def.maxit, 40);
  EXPECT_EQ(run_def.maxitset, 40);
  ASSERT_TRUE(offer("VELOCITY_ITERATIONS 12"));
  EXPECT_EQ(solver_def.niterslv(2), 12);
  EXPECT_EQ(solver_def.niterslv(3), 12);
  EXPECT_EQ(solver_def.niterslvset(3), 12);
  // Still 0 as no pressure card has come yet; this check has to stay ahead of the PRESSURE_ITER
  // card below.
  EXPECT_EQ(solver_def.niterslvset(1), 0);
  ASSERT_TRUE(offer("PRESSURE_ITER 25"));
  EXPECT_EQ(solver_def.niterslvset(1), 25);
  ASSERT_TRUE(offer("SOR_CONSTANT 1.5"));
  EXPECT_FLOAT_EQ(solver_def.sorcoef, 1.5f);
  // Pairs a card with the field it must fill. The pointers stay valid because run_def is a global
  // that is assigned to but never moved.
  struct Residual {
    std::string card, value;
    float* target;
    float expected;
  };
  // The numbers are written in several forms on purpose of the check: 1D-9, with the Fortran
  // exponent letter, must read as 1e-9. Each value differs from the others, so a card that filled
  // the wrong field would show.
  const Residual residuals[] = {{"PRESSURE_MAX_RESIDUAL", "2.5e-3", &run_def.respmax, 2.5e-3f},
                                {"PRESSURE_TARGET_RESIDUAL", "3e-5", &run_def.resptarget, 3e-5f},
                                {"PRESSURE_MIN_RESIDUAL", "1D-9", &run_def.respmin, 1e-9f},
                                {"VELOCITY_MAX_RESIDUAL", "0.05", &run_def.resvmax, 0.05f},
                                {"VELOCITY_TARGET_RESIDUAL", "4E-4", &run_def.resvtarget, 4e-4f},
                                {"VELOCITY_MIN_RESIDUAL", "2e-8", &run_def.resvmin, 2e-8f}};
  for (const auto& c : residuals) {
    ASSERT_TRUE(offer(c.card + " " + c.value));
    EXPECT_FLOAT_EQ(*c.target, c.expected) << c.card;
  }
}

TEST_F(HydroCards, SwitchesAndWords) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("ROLLER_FLUX_VELOCITY ON"));
  EXPECT_TRUE(roller_def.rollermassflux);
  ASSERT_TRUE(offer("STOKES_VELOCITIES ON"));
  EXPECT_TRUE(hydro_def.wavemassflux);
  ASSERT_TRUE(offer("NARROW_CHANNELS ON"));
  EXPECT_TRUE(hydro_def.narrowchan);
  ASSERT_TRUE(offer("SKEWNESS_CORRECTION OFF"));
  EXPECT_FALSE(flow_def.skewcor);
  ASSERT_TRUE(offer("WATER_KINMATIC_VISCOSITY 1.0e-6"));
  EXPECT_FLOAT_EQ(hydro_def.viscos, 1.0e-6f);
  // Goes to 0 when the viscosity is given by card, as irhow does for the density.
  EXPECT_EQ(hydro_def.iviscos, 0);
  ASSERT_TRUE(offer("EDDY_VISCOSITY_HORIZ 0.3"));
  EXPECT_FLOAT_EQ(hydro_def.cvishor, 0.3f);
  ASSERT_TRUE(offer("EDDY_VISCOSITY_MAXIMUM 5"));
  EXPECT_FLOAT_EQ(hydro_def.vismax, 5.0f);
  ASSERT_TRUE(offer("MAKE_FLOW_1D 2"));
  EXPECT_EQ(run_def.makeflow1d, 2);
  // Has no value and no setting to compare; it only has to be claimed.
  ASSERT_TRUE(offer("2D_MODE"));
}

TEST_F(HydroCards, WarningsOfWordsThatDoNothing) {
  {
    // The predictor is never called: the switch shows ON but a warning says so.
    ConsoleCapture con;
    // The card is still claimed and stored, so a warning does not mean that it was refused.
    ASSERT_TRUE(offer("PREDICTOR_CORRECTOR ON"));
    EXPECT_TRUE(run_def.predcor);
    EXPECT_NE(con.output().find("WARNING: Card PREDICTOR_CORRECTOR ON has no effect"),
              std::string::npos);
  }
  {
    ConsoleCapture con;
    // An unknown word is claimed with a warning and does not stop the run, unlike a missing word.
    ASSERT_TRUE(offer("TURBULENCE_MODEL subgrid"));
    EXPECT_NE(con.output().find("WARNING: Unknown option subgrid for card TURBULENCE_MODEL"),
              std::string::npos);
  }
  {
    ConsoleCapture con;
    ASSERT_TRUE(offer("SOLUTION_SCHEME EXPLICIT"));
    EXPECT_EQ(run_def.isolscheme, 0);
    EXPECT_NE(con.output().find("WARNING: Invalid solution scheme"), std::string::npos);
  }
}

// A bare file name is put behind the path of the run, and a name that starts at the root is kept
// as it is.
TEST_F(HydroCards, ParametersFileBesideTheCardFile) {
  ConsoleCapture con;
  // Set before the card is offered, since the path is joined while the card is read.
  run_def.flowpath = "/runs/bay/";
  ASSERT_TRUE(offer("PARAMS_FILE bay_mp.h5"));
  EXPECT_EQ(run_def.mpfile, "/runs/bay/bay_mp.h5");
  ASSERT_TRUE(offer("PARAMS_FILE /data/other_mp.h5"));
  EXPECT_EQ(run_def.mpfile, "/data/other_mp.h5");
}

// Covers a missing number, a missing word, a word where a number belongs and a missing time. Each
// must stop the run and not leave the default in place unnoticed.
TEST_F(HydroCards, CardWithoutItsValueStopsNamingTheLine) {
  for (const std::string line :
       {"SPIN_UP_ITERATIONS", "TURBULENCE_MODEL", "EDDY_VISCOSITY_WAVE x", "HYDRO_TIMESTEP"}) {
    ConsoleCapture con;
    EXPECT_THROW(offer(line), FatalStop) << line;
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos) << line;
    EXPECT_NE(con.output().find("case.zrcards"), std::string::npos) << con.output();
  }
}

// Every keyword and alias is claimed, with a value of its form.
TEST_F(HydroCards, EveryKeywordIsClaimed) {
  // Names in one group share a value that each of them accepts. STARTING_JDATE has to stay ahead
  // of STARTING_JDATE_HOUR, which stops the run when no such date came before it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> groups = {
      {{"PARAMS_FILE"}, "a_mp.h5"},
      {{"2D_MODE"}, ""},
      {{"WATER_DENSITY"}, "1020"},
      {{"WATER_TEMPERATURE"}, "10"},
      {{"WATER_VISCOSITY_KINEMATIC", "WATER_KINMATIC_VISCOSITY"}, "1e-6"},
      {{"DRYING_DEPTH"}, "0.1"},
      {{"WATER_PONDING"}, "ON"},
      {{"ONE_CELL_WIDE_CHANNELS", "ONE-CELL-WIDE_CHANNELS", "NARROW_CHANNELS"}, "ON"},
      {{"CORIOLIS_APPROXIMATION", "CORIOLIS_PLANE"}, "F"},
      {{"HYDRO_TIMESTEP"}, "60"},
      {{"STARTING_DATE_TIME"}, "2010-01-01 00:00:00"},
      {{"STARTING_JDATE"}, "10001"},
      {{"STARTING_JDATE_HOUR"}, "3"},
      {{"DURATION_RUN", "SIMULATION_DURATION"}, "1"},
      {{"DURATION_RAMP", "RAMP_DURATION"}, "1"},
      {{"SPIN_UP_ITERATIONS", "SPINUP_ITERATIONS"}, "2"},
      {{"PREDICTOR_CORRECTOR_SCHEME", "PREDICTOR_CORRECTOR"}, "OFF"},
      {{"USE_ADVECTION_TERMS"}, "ON"},
      {{"USE_MIXING_TERMS"}, "ON"},
      {{"TURBULENCE_MODEL"}, "SUBGRID"},
      {{"EDDY_VISCOSITY_CONSTANT"}, "1e-6"},
      {{"EDDY_VISCOSITY_BOTTOM"}, "0.07"},
      {{"EDDY_VISCOSITY_HORIZONTAL", "EDDY_VISCOSITY_HORIZ"}, "0.2"},
      {{"EDDY_VISCOSITY_WAVE"}, "0.5"},
      {{"EDDY_VISCOSITY_BREAKING", "VISCOSITY_COEF_WAVE_BREAKING"}, "0.1"},
      {{"EDDY_VISCOSITY_MAX_LIMIT", "EDDY_VISCOSITY_MAX", "EDDY_VISCOSITY_MAXIMUM"}, "20"},
      {{"WAVE_FLUX", "WAVE_MASS_FLUX", "STOKES_VELOCITY", "STOKES_VELOCITIES", "WAVE_VOLUME_FLUX",
        "WAVE_TRANSPORT_VELOCITY"},
       "OFF"},
      {{"ROLLER_MASS_FLUX", "ROLLER_VOLUME_FLUX", "ROLLER_FLUX_VELOCITY"}, "OFF"},
      {{"SOLUTION_SCHEME"}, "IMPLICIT"},
      {{"RIEMANN_SOLVER"}, "ROE"},
      {{"EXPLICIT_ORDER"}, "2"},
      {{"HYDRO_MAX_ITERATIONS", "HYDRO_MAX_ITER", "SOLVER_MAX_ITER"}, "30"},
      {{"MATRIX_SOLVER", "SOLVER_TYPE"}, "GMRES"},
      {{"PRESSURE_RELAXATION", "PRESSURE_RELAX"}, "1.0"},
      {{"VELOCITY_RELAXATION", "VELOCITY_RELAX"}, "0.8"},
      {{"SUCCESSIVE_OVER_RELAXATION_CONSTANT", "SOR_CONSTANT"}, "1.8"},
      {{"PRESSURE_ITERATIONS", "PRESSURE_ITER"}, "20"},
      {{"VELOCITY_ITERATIONS", "VELOCITY_ITER"}, "5"},
      {{"PRESSURE_MAX_RESIDUAL"}, "1e-3"},
      {{"PRESSURE_TARGET_RESIDUAL"}, "1e-4"},
      {{"PRESSURE_MIN_RESIDUAL"}, "1e-8"},
      {{"VELOCITY_MAX_RESIDUAL"}, "1e-2"},
      {{"VELOCITY_TARGET_RESIDUAL"}, "1e-3"},
      {{"VELOCITY_MIN_RESIDUAL"}, "1e-7"},
      {{"VELOCITY_MAX", "VELOCITY_MAXIMUM"}, "10"},
      {{"WSE_MAX", "WATER_SURFACE_ELEVATION_MAXIMUM", "WATER_LEVEL_MAX", "WATER_LEVEL_MAXIMUM"},
       "20"},
      {{"ADVECTION_SCHEME"}, "EXPONENTIAL"},
      {{"TEMPORAL_SCHEME", "IMPLICIT_SCHEME"}, "TWO-LEVEL"},
      {{"IMPLICIT_WEIGHTING_FACTOR"}, "0"},
      {{"NUM_THREADS", "OPENMP_THREADS"}, "1"},
      {{"SKEWNESS_CORRECTION"}, "ON"},
      {{"MAKE_FLOW_1D"}, "0"},
      {{"DEBUG_MODE"}, "OFF"},
  };
  ConsoleCapture con;
  int n = 0;
  for (const auto& [names, value] : groups)
    for (const auto& name : names) {
      // For 2D_MODE the value is empty, so the line offered ends in a space.
      EXPECT_TRUE(offer(name + " " + value)) << name;
      ++n;
    }
  // Counts the names in the table, so adding or dropping one here means changing this number as
  // well. The names refused below include HYDRO_TIMESTEPS and WATER_DENSITY_X, which begin with a
  // known keyword: a name must match as a whole.
  EXPECT_EQ(n, 86);  // the keywords and aliases of the hydrodynamic cards
  // Near misses belong to other readers.
  for (const std::string other :
       {"GRID_FILE x.h5", "HYDRO_TIMESTEPS 1", "WATER_DENSITY_X 1", "ROLLER ON", "MANNINGS_N 0.02"})
    EXPECT_FALSE(offer(other)) << other;
}

}  // namespace
}  // namespace zor
