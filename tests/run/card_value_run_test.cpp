// The whole program on card values that no run can have: each stops at its card with exit
// status 1 and an "ERROR: " line naming the card, the value and the card's line, before the
// first time step (not later in a divergence that names nothing). The values at the
// edge of each range are still taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "structures/feature.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class CardValueRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    head = test::write_dambreak(d) + "DURATION_RUN 4.0 sec\nHYDRO_TIMESTEP 2.0 sec\n";
    // A Boundary ID file of one string, for the boundary blocks' card lines (each stops before
    // the string is read).
    test::write_file(d + "west.bid", "1\n");
  }
  // The structures of a run stay in their module after it: the tests that follow in this
  // program step grids of their own without them.
  void TearDown() override {
    STRUCT_DEFAULTS();
    RunTest::TearDown();
  }

  // Writes the dam break's cards, then `extra`, and returns the card file's name.
  std::string write_case(const std::string& extra) {
    test::write_file(d + "case.zrcards", head + extra + "END_PARAMETERS\n");
    return d + "case.zrcards";
  }

  // Number of the line on which `extra` begins.
  int first_extra_line() const {
    return 1 + static_cast<int>(std::count(head.begin(), head.end(), '\n'));
  }

  std::string d;
  std::string head;
};

// Structures across the 40 x 3 basin (full-grid ids: row j holds cells 40 (j - 1) + 1 .. 40 j):
// a tide gate in column 20, a weir in column 30, a culvert from cell 50 to cell 90.
const std::string kGateSchedule = "TIDE_GATE_OPERATION_SCHEDULE 4 0\n";

std::string culvert_line(const std::string& width, const std::string& height,
                         const std::string& length, const std::string& entry,
                         const std::string& exit, const std::string& darcy,
                         const std::string& manning) {
  return "CULVERT 1  50 90 2 0 " + width + " " + height + " -1 -1 " + length + " " + entry + " " +
         exit + " 0.5 0.5 " + darcy + " " + manning + " 0 0\n";
}

// A boundary block on the west string: its NAME line, its CELLSTRING line and its forcing block.
std::string boundary_block(const std::string& name = "  NAME \"West\"\n",
                           const std::string& string = "  CELLSTRING west.bid 1\n",
                           const std::string& forcing =
                               "  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n"
                               "  WSE_END\n") {
  return "BOUNDARY_BEGIN\n" + name + string + forcing + "BOUNDARY_END\n";
}

std::string culvert_block(const std::string& line) {
  return "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 50 90\n" + line + "CULVERT_END\n";
}

TEST_F(CardValueRun, ImpossibleValuesStopAtTheirCard) {
  const struct {
    std::string cards;    // added to the dam break's cards
    int offset;           // line of the value after the first added line
    std::string message;  // the ERROR line (or its start)
    std::string rule;     // the line that says what the value must be
  } cases[] = {
      // Run control and flow.
      {"DURATION_RUN -1 hrs\n", 0, "ERROR: Invalid value -1 hrs for card DURATION_RUN",
       "The run duration must be 0 or more"},
      {"DURATION_RAMP -0.5\n", 0, "ERROR: Invalid value -0.5 for card DURATION_RAMP",
       "The ramp duration must be 0 or more"},
      {"DURATION_RUN 1e400 hrs\n", 0, "ERROR: Invalid value 1e400 hrs for card DURATION_RUN",
       "The value must be a finite number"},
      {"DURATION_RAMP 1e308\n", 0, "ERROR: Invalid value 1e308 for card DURATION_RAMP",
       "The value is not finite in hrs"},
      // Durations the model clock cannot count in its 1/256 steps: 2^45 steps of 2 s are
      // 1.955e10 h. Judged once every card is read, named at their own line.
      {"DURATION_RUN 1e20 hrs\n", 0, "ERROR: Invalid value 1e20 hrs for card DURATION_RUN",
       "The run is so long that a time step of 2 s no longer advances the model time; it must "
       "be shorter than 1.955e+10 hrs"},
      {"DURATION_RAMP 1e308 hrs\n", 0, "ERROR: Invalid value 1e308 hrs for card DURATION_RAMP",
       "The ramp is so long that the run gets no forcing at all; at a time step of 2 s it must "
       "be shorter than 1.955e+10 hrs"},
      {"HYDRO_TIMESTEP 0 sec\n", 0, "ERROR: Invalid time step:",
       "The time step of card HYDRO_TIMESTEP must be at least 1e-06 s"},
      {"FLOW_STATISTICS -1.0 48.0 1.0\n", 0, "ERROR: Invalid value -1.0 for card FLOW_STATISTICS",
       "The statistics window must start at 0 h or later"},
      // Time lists that would write nothing: the count left out, an increment of 0 (or below)
      // that gives the start alone, an end before the start, and times that all lie after the
      // run's end (DURATION_RUN on a later line: 0.01 h is 36 s, the run ends at 20 s).
      {"TIME_LIST_1 0.0 1.0 0.5\n", 0,
       "ERROR: Numbers after the last range of card TIME_LIST_1: 1.0 0.5",
       "its first number is the count of ranges (0 here)"},
      {"TIME_LIST_1 1 0.0 1.0 0\n", 0,
       "ERROR: Range 1 of card TIME_LIST_1 from 0 h to 1 h has the increment 0 h",
       "The increment must be above 0"},
      {"TIME_LIST_1 1 1.0 0.0 0.5\n", 0,
       "ERROR: Range 1 of card TIME_LIST_1 ends at 0 h, before its start at 1 h",
       "the end must not lie before the start"},
      {"TIME_LIST_1 1 0.01 0.02 0.01\nWSE_OUT_TIMES_LIST 1\nDURATION_RUN 20 sec\n", 0,
       "ERROR: The output times of card TIME_LIST_1 begin at 0.01 h, after the end of the run at "
       "0.00555556 h",
       "The outputs that follow the list would write nothing"},
      {"WATER_VISCOSITY_KINEMATIC 0\n", 0,
       "ERROR: Invalid value 0 for card WATER_VISCOSITY_KINEMATIC",
       "The kinematic viscosity must be above 0 m^2/s"},
      {"EDDY_VISCOSITY_CONSTANT -0.1\n", 0,
       "ERROR: Invalid value -0.1 for card EDDY_VISCOSITY_CONSTANT",
       "An eddy-viscosity coefficient must be 0 or more"},
      {"EDDY_VISCOSITY_CONSTANT 3e38\n", 0,
       "ERROR: Invalid value 3e38 for card EDDY_VISCOSITY_CONSTANT",
       "A constant eddy viscosity must be at most 10000 m^2/s"},
      {"EDDY_VISCOSITY_BOTTOM -0.0667\n", 0,
       "ERROR: Invalid value -0.0667 for card EDDY_VISCOSITY_BOTTOM",
       "An eddy-viscosity coefficient must be 0 or more"},
      {"EDDY_VISCOSITY_HORIZ -0.2\n", 0, "ERROR: Invalid value -0.2 for card EDDY_VISCOSITY_HORIZ",
       "An eddy-viscosity coefficient must be 0 or more"},
      {"EDDY_VISCOSITY_WAVE -0.5\n", 0, "ERROR: Invalid value -0.5 for card EDDY_VISCOSITY_WAVE",
       "An eddy-viscosity coefficient must be 0 or more"},
      {"EDDY_VISCOSITY_BREAKING -1\n", 0,
       "ERROR: Invalid value -1 for card EDDY_VISCOSITY_BREAKING",
       "An eddy-viscosity coefficient must be 0 or more"},
      {"EDDY_VISCOSITY_MAX_LIMIT -20\n", 0,
       "ERROR: Invalid value -20 for card EDDY_VISCOSITY_MAX_LIMIT",
       "The eddy-viscosity limit must be 0 or more"},
      {"SOR_CONSTANT 2\n", 0, "ERROR: Invalid value 2 for card SOR_CONSTANT",
       "The over-relaxation factor must lie above 0 and below 2"},
      {"SUCCESSIVE_OVER_RELAXATION_CONSTANT 0\n", 0,
       "ERROR: Invalid value 0 for card SUCCESSIVE_OVER_RELAXATION_CONSTANT",
       "The over-relaxation factor must lie above 0 and below 2"},
      {"PRESSURE_ITERATIONS -1\n", 0, "ERROR: Invalid value -1 for card PRESSURE_ITERATIONS",
       "The iteration count must be 0 (the solver's default) or more"},
      {"VELOCITY_ITERATIONS -3\n", 0, "ERROR: Invalid value -3 for card VELOCITY_ITERATIONS",
       "The iteration count must be 0 (the solver's default) or more"},
      {"PRESSURE_MAX_RESIDUAL 0\n", 0, "ERROR: Invalid value 0 for card PRESSURE_MAX_RESIDUAL",
       "The residual limit must be above 0 (at 0 every time step diverges)"},
      {"VELOCITY_MAX_RESIDUAL -1e-2\n", 0,
       "ERROR: Invalid value -1e-2 for card VELOCITY_MAX_RESIDUAL",
       "The residual limit must be above 0 (at 0 every time step diverges)"},
      {"PRESSURE_TARGET_RESIDUAL -1e-4\n", 0,
       "ERROR: Invalid value -1e-4 for card PRESSURE_TARGET_RESIDUAL",
       "A residual must be 0 or more"},
      {"PRESSURE_MIN_RESIDUAL -1\n", 0, "ERROR: Invalid value -1 for card PRESSURE_MIN_RESIDUAL",
       "A residual must be 0 or more"},
      {"VELOCITY_TARGET_RESIDUAL -1\n", 0,
       "ERROR: Invalid value -1 for card VELOCITY_TARGET_RESIDUAL", "A residual must be 0 or more"},
      {"VELOCITY_MIN_RESIDUAL -1\n", 0, "ERROR: Invalid value -1 for card VELOCITY_MIN_RESIDUAL",
       "A residual must be 0 or more"},
      {"VELOCITY_MAX 0 m/s\n", 0, "ERROR: Invalid value 0 m/s for card VELOCITY_MAX",
       "The velocity limit must not be 0 (every moving step would diverge)"},
      {"WSE_MAX 0\n", 0, "ERROR: Invalid value 0 for card WSE_MAX",
       "The water level limit must not be 0 (every step would diverge)"},
      // Friction.
      {"WALL_FRICTION_FACTOR -1\n", 0, "ERROR: Negative value", "for card WALL_FRICTION_FACTOR"},
      {"WAVE_BOTTOM_FRICTION_COEF -0.65\n", 0, "ERROR: Negative value",
       "for card WAVE_BOTTOM_FRICTION_COEF"},
      {"MANNINGS_N_CONSTANT 1e6\n", 0, "ERROR: Invalid value 1e6 for card MANNINGS_N_CONSTANT",
       "A Manning's n must lie between 0 and 1 s/m^(1/3)"},
      // A drag coefficient of 0.001 written a million times too large, and a roughness of 50 m,
      // no bed's.
      {"BOTTOM_FRICTION_COEF_CONSTANT 1000\n", 0,
       "ERROR: Invalid value 1000 for card BOTTOM_FRICTION_COEF_CONSTANT",
       "A bottom drag coefficient must lie between 0 and 1"},
      {"ROUGHNESS_HEIGHT_CONSTANT 50 m\n", 0,
       "ERROR: Invalid value 50 m for card ROUGHNESS_HEIGHT_CONSTANT",
       "A roughness height must lie between 0 and 10 m"},
      {"VEGETATION_DIAMETER -0.0064\n", 0,
       "ERROR: Invalid value -0.0064 for card VEGETATION_DIAMETER",
       "The stem diameter must be 0 m or more"},
      {"VEGETATION_HEIGHT -1\n", 0, "ERROR: Invalid value -1 for card VEGETATION_HEIGHT",
       "The stem height must be 0 m or more"},
      // Salinity (read whether or not salinity is computed) and the roller's share of the
      // breaking dissipation.
      {"WATER_SALINITY 1e6 ppt\n", 0, "ERROR: Invalid value 1e6 ppt for card WATER_SALINITY",
       "A salinity must lie between 0 and 500 ppt"},
      {"SALINITY_IC_CONSTANT -5\n", 0, "ERROR: Invalid value -5 for card SALINITY_IC_CONSTANT",
       "A salinity must lie between 0 and 500 ppt"},
      {"ROLLER_EFFICIENCY_COEFFICIENT 5\n", 0,
       "ERROR: Invalid value 5 for card ROLLER_EFFICIENCY_COEFFICIENT",
       "The roller efficiency coefficient must lie between 0 and 1"},
      // Tide gates and weirs.
      {"TIDE_GATE 1  3  20 60 100  1 -1 1  2 0.6 0.6 1.0 -1.0 1\n", 0,
       "ERROR: Invalid cell factor of cell 60 on card TIDE_GATE: -1", "(must be 0 or more)"},
      {"TIDE_GATE 1  3  20 60 100  1 1 1  2 -0.6 0.6 1.0 -1.0 1\n", 0,
       "ERROR: Invalid discharge coefficient of tide gate 1 on card TIDE_GATE: -0.6",
       "(must be 0 or more)"},
      {"TIDE_GATE 1  3  20 60 100  1 1 1  2 0.6 -0.6 1.0 -1.0 1\n", 0,
       "ERROR: Invalid discharge coefficient of tide gate 1 on card TIDE_GATE: -0.6",
       "(must be 0 or more)"},
      {"TIDE_GATE 1  3  20 60 100  1 1 1  2 0.6 0.6 0 -1.0 1\n", 0,
       "ERROR: Invalid gate height of tide gate 1 on card TIDE_GATE: 0 m", "(must be above 0)"},
      {"WEIR 1  3  30 70 110  1 1 -0.5  2 0 1 1 -1.0 1\n", 0,
       "ERROR: Invalid cell factor of cell 110 on card WEIR: -0.5", "(must be 0 or more)"},
      {"WEIR 1  3  30 70 110  1 1 1  2 0 -1 1 -1.0 1\n", 0,
       "ERROR: Invalid discharge coefficient of weir 1 on card WEIR: -1", "(must be 0 or more)"},
      {"WEIR 1  3  30 70 110  1 1 1  2 0 1 -1 -1.0 1\n", 0,
       "ERROR: Invalid discharge coefficient of weir 1 on card WEIR: -1", "(must be 0 or more)"},
      // Culverts on one line.
      {culvert_line("0", "1", "10", "0.5", "1", "0.04", "0.02"), 0,
       "ERROR: Invalid width of culvert 1 on card CULVERT: 0 m", "(must be above 0)"},
      {culvert_line("1.5", "-1", "10", "0.5", "1", "0.04", "0.02"), 0,
       "ERROR: Invalid height of culvert 1 on card CULVERT: -1 m", "(must be above 0)"},
      {culvert_line("1.5", "1", "-10", "0.5", "1", "0.04", "0.02"), 0,
       "ERROR: Invalid length of culvert 1 on card CULVERT: -10 m", "(must be 0 or more)"},
      {culvert_line("1.5", "1", "10", "-0.5", "1", "0.04", "0.02"), 0,
       "ERROR: Invalid entry loss of culvert 1 on card CULVERT: -0.5",
       "(A head loss coefficient must lie between 0 and 100)"},
      {culvert_line("1.5", "1", "10", "0.5", "-1", "0.04", "0.02"), 0,
       "ERROR: Invalid exit loss of culvert 1 on card CULVERT: -1",
       "(A head loss coefficient must lie between 0 and 100)"},
      {culvert_line("1.5", "1", "10", "0.5", "1", "-0.04", "0.02"), 0,
       "ERROR: Invalid Darcy friction factor of culvert 1 on card CULVERT: -0.04",
       "(A Darcy friction factor must lie between 0 and 1)"},
      {culvert_line("1.5", "1", "10", "0.5", "1", "0.04", "-0.02"), 0,
       "ERROR: Invalid Manning coefficient of culvert 1 on card CULVERT: -0.02 s/m^(1/3)",
       "(A Manning coefficient must lie between 0 and 0.2 s/m^(1/3))"},
      // Friction values a hundred times too large (0.04 and 0.02 mistyped), which shut the barrel.
      {culvert_line("1.5", "1", "10", "0.5", "1", "4", "0.02"), 0,
       "ERROR: Invalid Darcy friction factor of culvert 1 on card CULVERT: 4",
       "(A Darcy friction factor must lie between 0 and 1)"},
      {culvert_line("1.5", "1", "10", "0.5", "1", "0.04", "2"), 0,
       "ERROR: Invalid Manning coefficient of culvert 1 on card CULVERT: 2 s/m^(1/3)",
       "(A Manning coefficient must lie between 0 and 0.2 s/m^(1/3))"},
      // A culvert wider than any opening built.
      {culvert_line("1e20", "1", "10", "0.5", "1", "0.04", "0.02"), 0,
       "ERROR: Invalid width of culvert 1 on card CULVERT: 1e20 m", "(must be at most 10000 m)"},
      // Culvert block: the keyword's line is named.
      {culvert_block("  WIDTH 0\n"), 3, "ERROR: Invalid width of culvert 1 on card WIDTH: 0 m",
       "(must be above 0)"},
      {culvert_block("  TYPE CIRCULAR\n  RADIUS -0.5\n"), 4,
       "ERROR: Invalid radius of culvert 1 on card RADIUS: -0.5 m", "(must be above 0)"},
      {culvert_block("  HEIGHT 0.0\n"), 3,
       "ERROR: Invalid height of culvert 1 on card HEIGHT: 0.0 m", "(must be above 0)"},
      {culvert_block("  LENGTH -1\n"), 3, "ERROR: Invalid length of culvert 1 on card LENGTH: -1 m",
       "(must be 0 or more)"},
      {culvert_block("  LENGTH 2e4\n"), 3,
       "ERROR: Invalid length of culvert 1 on card LENGTH: 2e4 m", "(must be at most 10000 m)"},
      // Levels beyond the grid's (12,000 m), losses below 0, angles beyond one turn.
      {culvert_block("  INVERT_ELEVATIONS 1e20 -1.8\n"), 3,
       "ERROR: Invalid invert elevation of culvert 1 on card INVERT_ELEVATIONS: 1e20 m",
       "(A structure level must lie between -12000 and 12000 m)"},
      {culvert_block("  EXIT_HEAD_LOSSES 1.0 -2147483649\n"), 3,
       "ERROR: Invalid exit loss of culvert 1 on card EXIT_HEAD_LOSSES: -2147483649",
       "(A head loss coefficient must lie between 0 and 100)"},
      {culvert_block("  ENTRY_HEAD_LOSSES -999 -999\n"), 3,
       "ERROR: Invalid entry loss of culvert 1 on card ENTRY_HEAD_LOSSES: -999",
       "(A head loss coefficient must lie between 0 and 100)"},
      // A string id typed with a letter O for a zero: no string has it.
      {boundary_block("  NAME \"West\"\n", "  CELLSTRING west.bid 1O\n"), 2,
       "ERROR: Invalid value 1O for card CELLSTRING",
       "The id of a string in a .bid or .2dm file is a whole number"},
      // Friction values of the block: the line's range, not a silent floor for a negative.
      {culvert_block("  DARCY_FRICTION_FACTOR -5\n"), 3,
       "ERROR: Invalid Darcy friction factor of culvert 1 on card DARCY_FRICTION_FACTOR: -5",
       "(A Darcy friction factor must lie between 0 and 1)"},
      {culvert_block("  DARCY_FRICTION_FACTOR 40\n"), 3,
       "ERROR: Invalid Darcy friction factor of culvert 1 on card DARCY_FRICTION_FACTOR: 40",
       "(A Darcy friction factor must lie between 0 and 1)"},
      {culvert_block("  MANNINGS_COEFFICIENT -0.02\n"), 3,
       "ERROR: Invalid Manning coefficient of culvert 1 on card MANNINGS_COEFFICIENT: -0.02 "
       "s/m^(1/3)",
       "(A Manning coefficient must lie between 0 and 0.2 s/m^(1/3))"},
      {culvert_block("  MANNINGS_COEFFICIENT 2\n"), 3,
       "ERROR: Invalid Manning coefficient of culvert 1 on card MANNINGS_COEFFICIENT: 2 s/m^(1/3)",
       "(A Manning coefficient must lie between 0 and 0.2 s/m^(1/3))"},
      {culvert_block("  OUTFLOW_ANGLES 0 1e6\n"), 3,
       "ERROR: Invalid outflow angle of culvert 1 on card OUTFLOW_ANGLES: 1e6 deg",
       "(An outflow angle must lie between -360 and 360 deg)"},
      {"CULVERT 1  50 90 2 0 1.5 1 -1 1e20 10 0.5 1 0.5 0.5 0.04 0.02 0 0\n", 0,
       "ERROR: Invalid invert elevation of culvert 1 on card CULVERT: 1e20 m",
       "(A structure level must lie between -12000 and 12000 m)"},
      {"TIDE_GATE 1  3  20 60 100  1 1 1  2 0.6 0.6 1.0 -1e20 1\n", 0,
       "ERROR: Invalid sill elevation of tide gate 1 on card TIDE_GATE: -1e20 m",
       "(A structure level must lie between -12000 and 12000 m)"},
      {"WEIR 1  3  30 70 110  1 1 1  2 0 1 1 5e4 1\n", 0,
       "ERROR: Invalid crest elevation of weir 1 on card WEIR: 5e4 m",
       "(A structure level must lie between -12000 and 12000 m)"},
      // Constant waves of the sediment cards: periods and directions no wave has.
      {"CONSTANT_WAVE_PERIOD 1e6\n", 0, "ERROR: Invalid value 1e6 for card CONSTANT_WAVE_PERIOD",
       "A wave period must lie between 1 and 100 s"},
      {"CONSTANT_WAVE_PERIOD 1e-6\n", 0, "ERROR: Invalid value 1e-6 for card CONSTANT_WAVE_PERIOD",
       "A wave period must lie between 1 and 100 s"},
      {"CONSTANT_WAVE_PERIOD 1e30\n", 0, "ERROR: Invalid value 1e30 for card CONSTANT_WAVE_PERIOD",
       "A wave period must lie between 1 and 100 s"},
      {"CONSTANT_WAVE_DIRECTION 1e6\n", 0,
       "ERROR: Invalid value 1e6 for card CONSTANT_WAVE_DIRECTION",
       "A wave direction must lie between -360 and 360 degrees"},
      {"CONSTANT_WAVE_DIRECTION 1e30\n", 0,
       "ERROR: Invalid value 1e30 for card CONSTANT_WAVE_DIRECTION",
       "A wave direction must lie between -360 and 360 degrees"},
      // Sediment classes: a fall velocity and a Shields parameter no grain has.
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2 mm\n  FALL_VELOCITY 1e10 m/s\n"
       "SEDIMENT_SIZE_CLASS_END\n",
       2, "ERROR: Invalid value 1e10 m/s for card FALL_VELOCITY",
       "A fall velocity must be above 0 m/s and at most 100 m/s"},
      {"SEDIMENT_SIZE_CLASS_BEGIN\n  DIAMETER 0.2 mm\n  SHIELDS_PARAMETER 1e20\n"
       "SEDIMENT_SIZE_CLASS_END\n",
       2, "ERROR: Invalid value 1e20 for card SHIELDS_PARAMETER",
       "A critical Shields parameter must be above 0 and at most 1"},
      // A hot-start time before the run, which no step reaches.
      {"HOT_START_TIME -1\n", 0, "ERROR: Invalid value -1 for card HOT_START_TIME",
       "The hot-start time must be 0 h or later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string card = write_case(c.cards);
    std::string out;
    EXPECT_EQ(test::run_program(card, out), 1);
    const auto at = out.find(c.message);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find(c.rule, at), std::string::npos) << out;
    EXPECT_NE(out.find(" " + std::to_string(first_extra_line() + c.offset) + " of " + card, at),
              std::string::npos)
        << out;
    // Stopped while the cards were read: no time step, no divergence.
    EXPECT_EQ(out.find("ntime="), std::string::npos) << out;
    EXPECT_EQ(out.find("divergent"), std::string::npos) << out;
  }
}

// Lines holding a value after those their reader takes: a decimal comma ("0,5", read as the two
// values 0 and 5) or a number too many. Each stops at its line, naming the card, the line and
// the items left as written (the comma's rule when the line holds one), where the run would
// otherwise take other values than those written with exit status 0.
TEST_F(CardValueRun, LinesHoldingMoreValuesStopAtTheirLine) {
  const std::string rule =
      "  A number's decimal mark is a point (0.025): a comma separates two values";
  const struct {
    std::string cards;  // added to the dam break's cards
    int offset;         // line of the card at fault after the first added line
    std::string card;   // the card named
    std::string left;   // the items left ("" for a stop of its own, `message`)
    std::string message = {};
  } cases[] = {
      // A culvert block line: a width of 1 for 1,5, inverts -1 and 8 for -1,8, losses 0 and 5.
      {culvert_block("  WIDTH 1,5\n"), 3, "WIDTH", "5"},
      {culvert_block("  INVERT_ELEVATIONS -1,8 -1.8\n"), 3, "INVERT_ELEVATIONS", "-1.8"},
      {culvert_block("  ENTRY_HEAD_LOSSES 0,5 0,5\n"), 3, "ENTRY_HEAD_LOSSES", "0,5"},
      // A save point at (250, 5) in place of (250.5, 250.0).
      {"SAVE_POINT P1 0 250,5 250.0 HYDRO\n", 0, "SAVE_POINT", "250.0 HYDRO"},
      // The default interval in place of 0.5 h.
      {"FLOW_STATISTICS 0.0 2.0 0,5\n", 0, "FLOW_STATISTICS", "0,5"},
      // 2 passes in place of 2.5.
      {"WAVE_BREAKING_SMOOTHING_ITERATIONS 2,5\n", 0, "WAVE_BREAKING_SMOOTHING_ITERATIONS", "5"},
      // The wind grid's values after the comma shifted by one, and a met station's coordinates.
      {"WIND_PRESSURE_BEGIN\n  GRID_PARAM 6 5 5500,0 -500.0 1200.0 2750.0\nWIND_PRESSURE_END\n", 1,
       "GRID_PARAM", "2750.0"},
      {"MET_STATION_BEGIN\n  COORDINATES 10,5 20.0\nMET_STATION_END\n", 1, "COORDINATES", "20.0"},
      // A time list whose increment 0,5 leaves a 5.
      {"TIME_LIST_1 1 0.0 2.0 0,5\n", 0, "TIME_LIST_1", "5"},
      // A tide gate whose coefficient 0,6 puts the sill in the kind's place: the comma is named.
      {"TIDE_GATE 1  3  20 60 100  1 1 1  2 0,6 0.6 1.0 -1.0 1\n", 0, "TIDE_GATE", "",
       "ERROR: Invalid kind on card TIDE_GATE: -1.0"},
      // A number too many on a card of one value.
      {"MANNINGS_N_CONSTANT 0.025 0.03\n", 0, "MANNINGS_N_CONSTANT", "0.03"},
      // Boundary blocks: two strings meant where a card names one, a decimal comma in the id, a
      // number after a discharge's units word, and numbers on lines that take none.
      {boundary_block("  NAME \"West\"\n", "  CELLSTRING west.bid 1 2\n"), 2, "CELLSTRING", "2"},
      {boundary_block("  NAME \"West\"\n", "  CELLSTRING west.bid 1,5\n"), 2, "CELLSTRING", "5"},
      {boundary_block("  NAME \"West\"\n", "  CELLSTRING west.bid 1\n",
                      "  FLUX_BEGIN\n    FLUX_CONSTANT 150.0 m^3/s 5\n  FLUX_END\n"),
       4, "FLUX_CONSTANT", "5"},
      {boundary_block("  NAME \"West\"\n", "  CELLSTRING west.bid 1\n",
                      "  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n  WSE_END 3\n"),
       5, "WSE_END", "3"},
      {boundary_block("  NAME \"River\" 3\n"), 1, "NAME", "3"},
      {"BOUNDARY_BEGIN 1\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0 m\n"
       "  WSE_END\nBOUNDARY_END\n",
       0, "BOUNDARY_BEGIN", "1"},
      // A culvert block's end line.
      {"CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 50 90\nCULVERT_END 1\n", 3, "CULVERT_END", "1"},
      // Dataset cards after their file and path, and the start date after its time.
      {"HARDBOTTOM_DATASET dam_grid.h5 \"Grid/Datasets/Hard\" 5\n", 0, "HARDBOTTOM_DATASET", "5"},
      {"D50_DATASET dam_grid.h5 \"Grid/Datasets/D50\" 0.2\n", 0, "D50_DATASET", "0.2"},
      {"STARTING_DATE_TIME 2013-06-17 00:00:00 5\n", 0, "STARTING_DATE_TIME", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    const std::string card = write_case(c.cards);
    const int line = first_extra_line() + c.offset;
    std::string out;
    EXPECT_EQ(test::run_program(card, out), 1);
    const std::string message = c.left.empty() ? c.message
                                               : "ERROR: Card " + c.card + " on line " +
                                                     std::to_string(line) + " of " + card +
                                                     " holds more values than it takes: " + c.left;
    const auto at = out.find(message + "\n");
    ASSERT_NE(at, std::string::npos) << out;
    if (c.cards.find(',') != std::string::npos) {
      EXPECT_NE(out.find(rule + "\n", at), std::string::npos) << out;
    }
    EXPECT_NE(out.find("  Line " + std::to_string(line) + " of " + card + ": ", at),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("ntime="), std::string::npos) << out;
  }
}

// The values at the edge of each range are taken and the run reaches its end: no
// eddy viscosity, no ramp, the solver's own iteration counts, residual targets of
// 0, a gate cell and a weir coefficient that pass no water, a culvert of no length
// and no losses, a statistics window from 0 h, time lists of one time (an increment
// of 0), of no time, one that no output follows whose times lie after the end, and
// one time 0.9 s after the end at 4 s, within half a step of it; fresh water (0
// ppt) and a roller fed the whole breaking dissipation (1).
TEST_F(CardValueRun, ValuesAtTheEdgeOfTheirRangeAreTaken) {
  const std::string card = write_case(
      "DURATION_RAMP 0\nEDDY_VISCOSITY_CONSTANT 0\nEDDY_VISCOSITY_MAX_LIMIT 0\n"
      "WATER_SALINITY 0 ppt\nROLLER_EFFICIENCY_COEFFICIENT 1\n"
      "PRESSURE_ITERATIONS 0\nVELOCITY_ITERATIONS 0\nPRESSURE_MIN_RESIDUAL 0\n"
      "VELOCITY_TARGET_RESIDUAL 0\nSOR_CONSTANT 1.99\nVELOCITY_MAX "
      "-10\nWALL_FRICTION_FACTOR 0\n"
      "FLOW_STATISTICS 0 0.001\nTIME_LIST_2 1 5.0 8.0 1.0\nTIME_LIST_3 1 0.00136 "
      "0.00136 0\n"
      "WSE_OUT_TIMES_LIST 3\nTIME_LIST_4 0\n"
      "TIDE_GATE 1  3  20 60 100  0 1 1  2 0.6 0 1.0 -1.0 1\n" +
      kGateSchedule + "WEIR 1  3  30 70 110  1 1 1  2 0 0 1 -1.0 1\n" +
      culvert_line("1.5", "1", "0", "0", "0", "0", "0"));
  std::string out;
  EXPECT_EQ(test::run_program(card, out), 0) << out;
  EXPECT_NE(out.find("  END OF SIMULATION "), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
