#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "support/test_support.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

// A wave grid of wni x wnj points 1 m apart, depth 1 m, waves of 0.5 m along +x, no current,
// no breaking dissipation; the roller with beta 0.1, epsilon 1, UPWIND1, a zero start. The
// spans are those of 1 m spacing: forward 1, central 2 inside and 1 at the ends.
class RollerSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    diag_create();
  }
  void TearDown() override {
    diag_set_path({});
    reset();
  }
  void reset() {
    steer_def = SteerDef{};
    roller_def = RollerDef{};
    hydro_def = HydroDef{};
    wave_def = WaveDef{};
    // A converged solve writes the roller datasets into the wave model's PLOV file.
    wave_def.wvplovfile = (dir.path() / "zor-wave_out.h5").string();
  }

  static void grid(int wni, int wnj) {
    auto& s = steer_def;
    auto& r = roller_def;
    s.wni = wni;
    s.wnj = wnj;
    s.wnij = wni * wnj;
    for (Array2<float>* a :
         {&s.wgh, &s.wgu, &s.wgv, &s.wghgt, &s.wgunitx, &s.wgunity, &s.wgdiss, &s.wgstrx, &s.wgstry,
          &r.rollenergy, &r.rolldiss, &r.rollstrx, &r.rollstry})
      a->resize(wni, wnj, 0.0f);
    s.wgh.fill(1.0f);
    s.wghgt.fill(0.5f);
    s.wgunitx.fill(1.0f);
    const auto spans = [](Array1<float>& c, Array1<float>& f, int n) {
      c.resize(n, 2.0f);
      f.resize(n, 1.0f);
      c(1) = 1.0f;
      c(n) = 1.0f;
    };
    spans(r.rolldxc, r.rolldxf, wni);
    spans(r.rolldyc, r.rolldyf, wnj);
    r.iroller = true;
    r.rolldisscoef = 0.1f;
    r.rolleffcoef = 1.0f;
    r.rollscheme = 1;
    roller_solve_alloc();
  }

  void diverge(bool standing);

  test::TempDir dir;
};

constexpr double kG = 9.81;

// The steady 1-D roller: 42 x 3 points, breaking dissipation 1 on columns 2-21 and none beyond.
// The upwind balance c (E_i - E_{i-1})/dx = S - 9.81 beta E_i / c, with c = sqrt(9.81 h), gives
// E_i = (E_{i-1} + S dx / c) / (1 + beta dx / h): a rise towards S h / (beta c) = 3.19275 over
// the breaking zone and a fall by 1/1.1 per column beyond it.
TEST_F(RollerSolve, SteadyOneDimensionalRollerMatchesTheUpwindBalanceByHand) {
  grid(42, 3);
  auto& s = steer_def;
  auto& r = roller_def;
  r.rolltol = 1e-7f;
  for (int i = 2; i <= 21; ++i)
    for (int j = 1; j <= 3; ++j) s.wgdiss(i, j) = 1.0f;
  s.wgstrx.fill(0.25f);
  s.wgstry.fill(-0.5f);
  const Array2<float> diss0 = s.wgdiss;

  {
    ConsoleCapture cap;
    ROLLER_SOLVE();
  }

  const double c = std::sqrt(kG * 1.0);
  std::vector<double> e(43, 0.0);
  for (int i = 2; i <= 41; ++i) e[i] = (e[i - 1] + (i <= 21 ? 1.0 : 0.0) / c) / 1.1;
  EXPECT_NEAR(e[21], 2.71817, 1e-5);
  EXPECT_NEAR(e[41], 0.40404, 1e-5);

  double balance = 0.0;  // sum of (S - D) dx over columns 2..41
  for (int i = 2; i <= 41; ++i)
    balance += (i <= 21 ? 1.0 : 0.0) - kG * 0.1 * r.rollenergy(i, 2) / c;
  EXPECT_NEAR(c * r.rollenergy(41, 2), 1.26548, 1.26548e-4);
  EXPECT_NEAR(balance, 1.26548, 1.26548e-4);

  const float rhow = hydro_def.rhow;
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(r.rollenergy(1, j), 0.0f);  // the first and last columns are never updated
    EXPECT_EQ(r.rollenergy(42, j), 0.0f);
    for (int i = 2; i <= 41; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(r.rollenergy(i, j), e[i], 1e-4 * e[i]);
      EXPECT_NEAR(r.rolldiss(i, j), kG * 0.1 * e[i] / c, 1e-4 * kG * 0.1 * e[i] / c);
      // wgdiss grows by exactly the roller dissipation
      EXPECT_EQ(s.wgdiss(i, j), diss0(i, j) + r.rolldiss(i, j));
    }
    for (int i = 3; i <= 40; ++i) {
      SCOPED_TRACE(i);
      const double f = -(e[i + 1] - e[i - 1]) / 2.0 / rhow;
      EXPECT_NEAR(r.rollstrx(i, j), f, 1e-4 * std::abs(e[i + 1] - e[i - 1]) / 2.0 / rhow + 1e-9);
      EXPECT_EQ(r.rollstry(i, j), 0.0f);
    }
    for (int i = 1; i <= 42; ++i) {
      EXPECT_EQ(s.wgstrx(i, j), 0.25f + r.rollstrx(i, j));
      EXPECT_EQ(s.wgstry(i, j), -0.5f + r.rollstry(i, j));
    }
  }
}

// Two columns make no sweep: the error is 0, the stored E stays, and the forces come from it.
// With E = rhow on column 2 and 0 on column 1 the bare force is -1 m/s^2 on both columns; the
// depth taper (hmin 0.05 m, so full depth 0.25 m) scales it by 0 at 0.2 m, 0.5 at 0.375 m and 1
// at 0.6 m.
TEST_F(RollerSolve, TwoColumnsMakeNoSweepAndTheForceIsTaperedByDepth) {
  grid(2, 3);
  auto& s = steer_def;
  auto& r = roller_def;
  hydro_def.hmin = 0.05f;
  s.wgdiss.fill(1.0f);
  const float rhow = hydro_def.rhow;
  const float depth[] = {0.2f, 0.375f, 0.6f};
  const double factor[] = {0.0, 0.5, 1.0};
  for (int j = 1; j <= 3; ++j) {
    s.wgh(1, j) = s.wgh(2, j) = depth[j - 1];
    r.rollenergy(2, j) = rhow;
  }
  ConsoleCapture cap;
  ROLLER_SOLVE();
  const auto lines = cap.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "      1     0.000E+00"), lines.end());
  for (int j = 1; j <= 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(r.rollenergy(1, j), 0.0f);
    EXPECT_EQ(r.rollenergy(2, j), rhow);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_NEAR(r.rollstrx(i, j), -factor[j - 1], 1e-6);
      EXPECT_EQ(r.rollstry(i, j), 0.0f);
      EXPECT_EQ(s.wgdiss(i, j), 1.0f);  // no sweep, no roller dissipation
    }
  }
}

// No breaking and a zero start: E stays 0, the first error is 0 and the loop stops at
// iteration 20, the first one tested.
TEST_F(RollerSolve, ZeroSourceStaysZeroAndStopsAtIterationTwenty) {
  grid(5, 3);
  ConsoleCapture cap;
  ROLLER_SOLVE();
  // The converged solve writes its datasets (the first time, creating file and datasets)
  // before the closing line.
  const std::string file = wave_def.wvplovfile;
  const std::vector<std::string> want = {"",
                                         "*** Starting Roller ****",
                                         "Iteration  Error",
                                         "      1     0.000E+00",
                                         "     20     0.000E+00",
                                         " ",
                                         "BINARY FILE CREATED: " + file,
                                         "CREATED DATASET - Roller_Energy",
                                         "CREATED DATASET - Roller_Stress_Mag",
                                         "CREATED DATASET - Dissipation",
                                         "CREATED DATASET - Roller_Stress",
                                         "*** Roller Finished ****",
                                         ""};
  EXPECT_EQ(cap.lines(), want);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(roller_def.rollenergy(i, j), 0.0f);
  const auto diag = test::lines_of(test::read_file(dir.path() / "ZOR_DIAG.txt"));
  const std::vector<std::string> want_diag = {"*** Starting Roller ****", "Iteration  Error",
                                              "      1     0.000E+00", "     20     0.000E+00",
                                              "*** Roller Finished ****"};
  EXPECT_EQ(diag, want_diag);
}

// A negative roller dissipation coefficient (the card accepts it) feeds the roller instead of
// draining it, and the error at iteration 50 exceeds the first: in the steady 1-D case above,
// and with the waves standing still (no propagation: the energy grows by a fixed factor per
// sweep). The wave forces and dissipation are left bitwise as they were passed, and so is the
// previous roller force.
TEST_F(RollerSolve, DivergenceLeavesTheWaveForcesAndDissipationUntouched) {
  for (const bool standing : {false, true}) {
    SCOPED_TRACE(standing ? "standing waves" : "one-dimensional roller");
    reset();
    diverge(standing);
  }
}

void RollerSolve::diverge(bool standing) {
  const int ni = standing ? 6 : 42;
  diag_create();
  grid(ni, 3);
  auto& s = steer_def;
  auto& r = roller_def;
  r.rolldisscoef = -0.1f;
  r.rolltol = 1e-7f;
  if (standing) s.wgunitx.fill(0.0f);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= 3; ++j) {
      s.wgdiss(i, j) = standing ? 0.1f * i + 0.01f * j : (i >= 2 && i <= 21 ? 1.0f : 0.0f);
      s.wgstrx(i, j) = 0.3f * j - 0.07f * i;
      s.wgstry(i, j) = -0.2f * i;
    }
  r.rollstrx.fill(7.0f);
  r.rollstry.fill(-7.0f);
  const Array2<float> diss0 = s.wgdiss, strx0 = s.wgstrx, stry0 = s.wgstry;

  ConsoleCapture cap;
  ROLLER_SOLVE();
  const auto lines = cap.lines();
  const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
  ASSERT_NE(at("WARNING: Roller Model Divergent"), lines.end());
  EXPECT_EQ(at("WARNING: Roller Model Divergent") + 1, at("  Roller Stresses Ignored"));
  EXPECT_EQ(test::count_lines_with(cap.output(), "     50  "), 1);
  EXPECT_EQ(lines[lines.size() - 2], "*** Roller Finished ****");
  const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
  EXPECT_EQ(test::count_lines_with(diag, "WARNING: Roller Model Divergent"), 1);
  EXPECT_EQ(test::count_lines_with(diag, "  Roller Stresses Ignored"), 1);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(s.wgdiss(i, j), diss0(i, j));
      EXPECT_EQ(s.wgstrx(i, j), strx0(i, j));
      EXPECT_EQ(s.wgstry(i, j), stry0(i, j));
      EXPECT_EQ(r.rollstrx(i, j), 7.0f);
      EXPECT_EQ(r.rollstry(i, j), -7.0f);
    }
  EXPECT_GT(r.rollenergy(3, 2), 0.0f);  // the last sweep's energy is kept
}

// Three columns: only column 2 is swept, between a fixed E of 0 on columns 1 and 3, so the
// steady value is one balance by hand (S = 1, c = sqrt(9.81), beta 0.1, dt = 0.5 / c):
// UPWIND1 and UPWIND2 (first order at column 2) c E = S - 9.81 beta E / c
//   -> E = (1 / c) / 1.1 = 0.290250;
// LAX: the central difference is 0 and the damping term dt c^2 E remains
//   -> E = 1 / (dt c^2 + 9.81 beta / c) = 0.532126.
TEST_F(RollerSolve, ThreeColumnsSteadyValueOfEachScheme) {
  const double c = std::sqrt(kG);
  struct Case {
    int scheme;
    double e;
  };
  const Case cases[] = {
      {1, 1.0 / c / 1.1}, {3, 1.0 / c / 1.1}, {2, 1.0 / (0.5 * c + kG * 0.1 / c)}};
  EXPECT_NEAR(cases[0].e, 0.290250, 1e-6);
  EXPECT_NEAR(cases[2].e, 0.532126, 1e-6);
  std::vector<float> got;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scheme);
    reset();
    grid(3, 4);
    roller_def.rollscheme = k.scheme;
    roller_def.rolltol = 1e-7f;
    for (int j = 1; j <= 4; ++j) steer_def.wgdiss(2, j) = 1.0f;
    ConsoleCapture cap;
    ROLLER_SOLVE();
    for (int j = 1; j <= 4; ++j) EXPECT_NEAR(roller_def.rollenergy(2, j), k.e, 1e-5 * k.e);
    got.push_back(roller_def.rollenergy(2, 1));
  }
  // UPWIND2 at column 2 with cx > 0 is the first-order backward difference: the same sweeps.
  EXPECT_EQ(got[0], got[1]);
}

// The force check on a 3 x 3 grid of 1 m cells in deep water (kh capped at 10, so n = 0.5 +
// 10/sinh(20) = 0.5 and Sxx = E/2 = 0.3065625 H^2 for waves along x) with H^2 = a x: the force
// at a middle-column cell is -0.3065625 a (central difference), half that at a boundary cell
// (the missing neighbour counts as the cell itself). a = 20 gives 6.13 m/s^2, no report; a = 40
// gives 12.26 m/s^2 at the three middle-column cells only. A NaN height is reported with the
// cell's twelve labelled values, and the check reads one console line per report and goes on.
class RollerForceCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({1, 1, 1}, {1, 1, 1});
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    steer_def = SteerDef{};
    const int nt = grid_def.ncellstot;
    auto& s = steer_def;
    s.Whgt.resize(nt, 0.0f);
    s.Wlen.resize(nt, 1.0f);
    s.Wper.resize(nt, 8.0f);
    s.wunitx.resize(nt, 1.0f);
    s.wunity.resize(nt, 0.0f);
    flow_def.h.resize(nt, 10.0f);
  }
  void TearDown() override {
    steer_def = SteerDef{};
    test::reset_modules();
  }
  static void height_squared(float a) {
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r)
        steer_def.Whgt(test::cart_cell(c, r)) = std::sqrt(a * (c - 0.5f));
  }
};

TEST_F(RollerForceCheck, ReportsOnlyCellsWithALargeForce) {
  const std::vector<std::string> labels = {"ERROR: Found NaN", "i:          ",
                                           "h(i):       ",     "wavstrx(i): ",
                                           "wavstry(i): ",     "whgt(i):    ",
                                           "wunitx(i):  ",     "wunity(i):  ",
                                           "wlen(i):    ",     "wper(i):    ",
                                           "Sxx(i):     ",     "Sxy(i):     ",
                                           "Syy(i):     ",     "  Press any key to continue"};
  {
    height_squared(20.0f);
    ConsoleCapture cap;
    ROLLER_CELL_FORCE_CHECK();
    EXPECT_EQ(cap.output(), "");
  }
  height_squared(40.0f);
  ConsoleCapture cap("\n\n\n");
  ROLLER_CELL_FORCE_CHECK();
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3 * labels.size());
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    for (std::size_t m = 0; m < labels.size(); ++m)
      EXPECT_EQ(lines[k * labels.size() + m].rfind(labels[m], 0), 0u)
          << lines[k * labels.size() + m];
    const std::size_t b = k * labels.size();
    EXPECT_EQ(lines[b + 1], "i:          " + std::to_string(test::cart_cell(2, k + 1)));
    EXPECT_NEAR(std::stod(lines[b + 3].substr(12)), -0.3065625 * 40.0, 1e-3);
  }
}

TEST_F(RollerForceCheck, NanHeightIsReportedAndTheCheckGoesOn) {
  height_squared(1.0f);
  steer_def.Whgt(test::cart_cell(2, 2)) = std::nanf("");
  ConsoleCapture cap;  // no console input at all: each read ends at once
  ROLLER_CELL_FORCE_CHECK();
  const auto lines = cap.lines();
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], "ERROR: Found NaN");
  EXPECT_EQ(lines[13], "  Press any key to continue");
  EXPECT_EQ(lines.size() % 14, 0u);
}

}  // namespace
}  // namespace zor
