// The "Hydrodynamics" block of the run summary, line by line against lines written by hand from
// the settings (field widths counted by hand), on the console and in the diagnostic file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/roller_def.h"
#include "discretisation/der_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "solvers/solver_def.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Checks the text of the run summary by comparing whole lines, blanks included. The settings live
// in globals shared by all tests, so SetUp puts back the defaults and fills in the values the
// start-up would compute. A test then changes a few settings and calls print(), which runs
// HYDRO_PRINT, compares the console with the diagnostic file and returns the console lines. The
// tests search these with has() and index_of(), or compare the full list. Settings must be changed
// before print(), and a further change needs a new call.
class HydroPrint : public ::testing::Test {
 protected:
  // A flow-only run with default settings as the start-up leaves them on a Cartesian grid at
  // 30 deg N: f = 1.4544411e-4 x sin(30 deg) = 7.2722e-5 1/s.
  void SetUp() override {
    // The resets come before the single settings: assigning RunDef{} or GridDef{} later would wipe
    // the values set below.
    run_def = RunDef{};
    HYDRO_DEFAULTS();
    SOLVER_DEFAULTS();
    DERIV_DEFAULTS();
    roller_def = RollerDef{};
    grid_def = GridDef{};
    grid_def.avglat = 30.0f;
    auto& r = run_def;
    r.runmode = 2;
    r.iyrstart = 2013;
    r.imostart = 6;
    r.idaystart = 17;
    r.ihrstart = 9;
    r.iminstart = 5;
    r.isecstart = 0;
    // Long enough to keep the small-step warning out of the block; 0.5 s brings it up.
    r.dtime = 2.0;
    r.durationhrs = 0.5;
    r.rampdur = 1.0;
    r.maxit = 20;
    r.nthreads = 1;
    auto& hd = hydro_def;
    // Density, viscosity and Coriolis parameter are set by hand because HYDRO_INIT is not called
    // here, so these tests check the printing apart from the computation.
    hd.rhow = 1025.97f;
    hd.viscos = 1.1812e-6f;
    hd.fcoriolis = 7.2722e-5f;
    auto& f = flow_def;
    // The array counts from 0 and niterslv from 1, hence k - 1. The first count, 20, shows as the
    // pressure iterations and the 5 as the velocity iterations.
    const int counts[5] = {20, 5, 5, 3, 3};
    for (int k = 1; k <= 5; ++k) solver_def.niterslv(k) = counts[k - 1];
    f.skewcor = false;
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  // The diagnostic path outlives the fixture, so it is cleared to keep later tests from writing to
  // this test's file.
  void TearDown() override { diag_set_path({}); }

  // The block on the console; the diagnostic file must hold the same lines.
  std::vector<std::string> print() {
    // Some tests print several times. Without the removal, lines left by an earlier call could
    // enter the comparison below. Removing a file that does not exist yet is no error.
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
    ConsoleCapture con;
    HYDRO_PRINT();
    std::vector<std::string> lines = con.lines();
    // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. After a
    // mismatch the test still goes on with the console lines.
    EXPECT_EQ(test::read_file(dir.path() / "ZOR_DIAG.txt"), con.output());
    return lines;
  }

  // The match is exact, so a check that a line is absent means something only if the string has
  // the very spacing the line would be printed with.
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }
  // Gives the first match, or -1 if there is none; callers that look at the following lines must
  // rule out -1 before indexing.
  static int index_of(const std::vector<std::string>& lines, const std::string& l) {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k] == l) return static_cast<int>(k);
    return -1;
  }

  test::TempDir dir;
};

TEST_F(HydroPrint, DefaultsOfAFlowOnlyRun) {
  run_def.maxthreads = 6;  // what the parallel run time offers, whatever the machine
  // Label and number are kept apart so that the field width can be counted: "   15.00" is 8 wide,
  // "  1025.97" is 9. Exponent styles differ by line: the turbulence constant 1.0E-06 appears as
  // 0.100E-05, with a leading zero, the viscosity as 1.181E-06.
  const std::vector<std::string> expected = {
      "",
      "Hydrodynamics",
      "  Water Properties:",
      "    Temperature:             " + std::string("   15.00") + " deg C",
      "    Salinity:                " + std::string("   35.00") + " ppt",
      "      Note: Used for constant viscosity and density if not specified",
      "    Density:                  " + std::string("  1025.97") + " kg/m^3",
      "    Kinematic Viscosity:      " + std::string("  1.181E-06") + " m^2/s",
      "  Timing",
      "    Simulation Start Time:      2013-06-17 09:05:00 UTC",
      "    Hydrodynamic time step:    " + std::string("    2.000") + " sec",
      " " +
          std::string("        Note: Same time step for sediment, morphology change and salinity"),
      "    Simulation Duration:    " + std::string("      0.500") + " hours",
      "    Ramp Duration:          " + std::string("     1.000") + " hours",
      "  Wetting and Drying",
      "    Drying Depth:            " + std::string("   0.050") + " m",
      "    Water Ponding:              OFF",
      "    Narrow Channels:            OFF",
      "  Coriolis Approximation:       F-PLANE",
      "    Average Latitude:         " + std::string("  30.000") + " deg",
      "    Constant Value:           " + std::string("  7.272E-05") + " 1/s",
      "  Turbulence Model:             SUBGRID",
      "    Coefficients",
      "    Constant:                  " + std::string(" 0.100E-05"),
      "    Current Bottom Shear:      " + std::string(" 0.067"),
      "    Current Horizontal Shear:  " + std::string(" 0.200"),
      "  Numerical Methods",
      "    Solution Scheme:            IMPLICIT",
      "    Predictor-Corrector Scheme: OFF",
      "    Temporal Scheme:            TWO-LEVEL",
      "    Advection Scheme:           EXPONENTIAL",
      "    Matrix Solver:              GMRES",
      "    Maximum Solver Iterations:  " + std::string(" 20"),
      "    Pressure Iterations:        " + std::string(" 20"),
      "    Velocity Iterations:        " + std::string("  5"),
      "    Velocity Relaxation:        " + std::string(" 0.800"),
      "    Pressure Max Residual:      " + std::string("1.00E-03"),
      "    Pressure Target Residual:   " + std::string("1.00E-04"),
      "    Pressure Min Residual:      " + std::string("1.00E-08"),
      "    Velocity Max Residual:      " + std::string("1.00E-02"),
      "    Velocity Target Residual:   " + std::string("1.00E-03"),
      "    Velocity Min Residual:      " + std::string("1.00E-07"),
      "    Water Level Max:            " + std::string(" 20.000") + " m",
      "    Velocity Max:               " + std::string(" 10.000") + " m/s",
      "    Skewness Correction:        OFF",
      "    Slope Limiter:              NONE",
      "    Spatial Derivative Scheme:  CBGGCR",
      "    Maximum Number of Threads:  " + std::string("  6"),
      "    Number of Threads used:     " + std::string("  1") +
          " (default; card NUM_THREADS sets more)",
  };
  const auto lines = print();
  // Must stop the test on a difference, because the loop indexes expected by the number of printed
  // lines.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << "line " << k;
}

TEST_F(HydroPrint, GivenDensityAndViscosityDropTheSalinity) {
  hydro_def.irhow = 0;
  hydro_def.iviscos = 0;
  const auto lines = print();
  EXPECT_EQ(index_of(lines, "    Salinity:                   35.00 ppt"), -1);
  EXPECT_EQ(index_of(lines, "      Note: Used for constant viscosity and density if not specified"),
            -1);
  // Either one computed brings the salinity back.
  hydro_def.irhow = 1;
  // The viscosity is still a given one here, so the computed density alone is enough to show the
  // line.
  EXPECT_TRUE(has(print(), "    Salinity:                   35.00 ppt"));
}

TEST_F(HydroPrint, ShearLinesFollowTheTurbulenceModel) {
  struct Case {
    int iturb;
    std::string word;
    bool bottom, horizontal;
  };
  // The bottom coefficient appears from model 2 on and the horizontal one from model 3 on.
  // SUBGRID, the default, is covered by the full block above.
  const Case cases[] = {{0, "CONSTANT", false, false},
                        {1, "FALCONER", false, false},
                        {2, "PARABOLIC", true, false},
                        {3, "SUBGRID-WU", true, true},
                        {4, "MIXING-LENGTH", true, true}};
  for (const auto& c : cases) {
    hydro_def.iturb = c.iturb;
    const auto lines = print();
    EXPECT_TRUE(has(lines, "  Turbulence Model:             " + c.word)) << c.word;
    // Comparing with the flag checks both ways: the line must be there when true and missing when
    // false.
    EXPECT_EQ(has(lines, "    Current Bottom Shear:       0.067"), c.bottom) << c.word;
    EXPECT_EQ(has(lines, "    Current Horizontal Shear:   0.200"), c.horizontal) << c.word;
  }
}

TEST_F(HydroPrint, ThreeLevelSchemeShowsItsWeight) {
  // ntlev counts the previous levels kept: 2 of them and the new one make three levels.
  run_def.ntlev = 2;
  run_def.wtsch = 0.5f;
  const auto lines = print();
  const int k = index_of(lines, "    Temporal Scheme:            THREE-LEVEL");
  ASSERT_GE(k, 0);
  EXPECT_EQ(lines[k + 1], "    Implicit Weighting Factor:  0.500");
  EXPECT_FALSE(has(lines, "    Temporal Scheme:            TWO-LEVEL"));
}

TEST_F(HydroPrint, SmallTimeStepWarnsAfterTheSolutionScheme) {
  run_def.dtime = 0.5;
  const auto lines = print();
  const int k = index_of(lines, "    Solution Scheme:            IMPLICIT");
  ASSERT_GE(k, 0);
  // The warning brings its own blank line, so the predictor line moves from k + 1 to k + 3.
  EXPECT_EQ(lines[k + 1], "");
  EXPECT_EQ(lines[k + 2], " WARNING: Extremely small time step for implicit scheme");
  EXPECT_EQ(lines[k + 3], "    Predictor-Corrector Scheme: OFF");
  EXPECT_TRUE(has(lines, "    Hydrodynamic time step:        0.500 sec"));
}

TEST_F(HydroPrint, LimitsAndSolverSettings) {
  // The limit is held as gravity times level and printed as a level: 14.715 / 9.81 = 1.500 m.
  run_def.wsemax = 9.81f * 1.5f;
  run_def.velmax = 123.456f;
  solver_def.solvertype = kSolverGaussSeidelSOR;
  solver_def.sorcoef = 1.8f;
  auto lines = print();
  EXPECT_TRUE(has(lines, "    Water Level Max:              1.500 m"));
  EXPECT_TRUE(has(lines, "    Velocity Max:               123.456 m/s"));
  EXPECT_TRUE(has(lines, "    Matrix Solver:              GAUSS-SEIDEL-SOR"));
  EXPECT_TRUE(has(lines, "    SOR Constant:               1.800"));
  solver_def.solvertype = kSolverBiCGSTAB;
  // sorcoef is still 1.8, so it is the change of solver that removes the line.
  EXPECT_EQ(index_of(print(), "    SOR Constant:               1.800"), -1);
}

TEST_F(HydroPrint, CoupledRunsShowTheWaveLines) {
  run_def.runmode = 3;
  auto lines = print();
  EXPECT_TRUE(has(lines, "  Wave Mass Flux:               OFF"));
  // The roller line depends on the wave mass flux: while that is off, the roller setting is not
  // shown, not even as OFF.
  EXPECT_FALSE(has(lines, "    Roller Mass Flux:           OFF"));
  EXPECT_TRUE(has(lines, "    Wave Bottom Shear:          0.500"));
  EXPECT_TRUE(has(lines, "    Wave Breaking:              0.100"));
  hydro_def.wavemassflux = true;
  roller_def.rollermassflux = true;
  lines = print();
  const int k = index_of(lines, "  Wave Mass Flux:               ON");
  ASSERT_GE(k, 0);
  EXPECT_EQ(lines[k + 1], "    Roller Mass Flux:           ON");
}

TEST_F(HydroPrint, BetaPlaneAndStartWithoutDate) {
  hydro_def.icoriolis = 2;
  // The seconds are already 0 from SetUp. The year is padded with blanks to four places, the other
  // parts with zeros to two, which gives "   0-00-00 00:00:00".
  run_def.iyrstart = run_def.imostart = run_def.idaystart = run_def.ihrstart = 0;
  run_def.iminstart = 0;
  const auto lines = print();
  EXPECT_TRUE(has(lines, "  Coriolis Approximation:       BETA-PLANE"));
  // Same value as on the F-plane, but under another label and with three blanks in front instead
  // of two.
  EXPECT_TRUE(has(lines, "    Central Value:            " + std::string("   7.272E-05") + " 1/s"));
  EXPECT_TRUE(has(lines, "    Simulation Start Time:         0-00-00 00:00:00 UTC"));
}

// The thread line says where the count comes from: no card, the card, or the card capped by
// what the parallel run time offers.
TEST_F(HydroPrint, ThreadLineSaysWhereTheCountComesFrom) {
  struct Case {
    int asked, used, offered;
    std::string line;
  };
  // The counts are set directly; nothing is capped here. The wording follows from them: 0 asked
  // means no card, 4 asked and 4 used names the card, 16 asked and 8 used adds the cap.
  const std::vector<Case> cases = {
      {0, 1, 8, "    Number of Threads used:       1 (default; card NUM_THREADS sets more)"},
      {4, 4, 8, "    Number of Threads used:       4 (card NUM_THREADS)"},
      {16, 8, 8,
       "    Number of Threads used:       8 (card NUM_THREADS 16, capped by the run time's "
       "maximum)"},
  };
  for (const auto& c : cases) {
    run_def.threadsasked = c.asked;
    run_def.nthreads = c.used;
    run_def.maxthreads = c.offered;
    const auto lines = print();
    EXPECT_TRUE(has(lines, c.line)) << c.line;
    EXPECT_TRUE(has(lines, "    Maximum Number of Threads:    8"));
  }
}

}  // namespace
}  // namespace zor
