// The outer-iteration control, the per-step extremes, the end-of-step velocities and level and
// the divergence recovery of the flow step, on hand-set residuals and small states.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "solvers/solver_def.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/feature.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::kNaN;

// ---------------------------------------------------------------------------------------------
// Outer-iteration control

struct ConvCase {
  const char* what;
  int maxit, n;
  float rp, ru, rv;
  float first[3];  // reference residuals of the step (from iteration 2)
  float prev[3];   // residuals at the last accepted stagnation point
  float uextr, vextr, pextr;
  int status;
};

class Convergence : public ::testing::TestWithParam<ConvCase> {};

TEST_P(Convergence, Status) {
  const ConvCase& c = GetParam();
  run_def = RunDef{};
  run_def.maxit = c.maxit;
  flow_def.iterout = c.n;
  for (int k = 1; k <= 3; ++k) {
    run_def.rmsresfirst(k) = c.first[k - 1];
    run_def.rmsresprev(k) = c.prev[k - 1];
  }
  run_def.rmsres(1) = c.rp;
  run_def.rmsres(2) = c.ru;
  run_def.rmsres(3) = c.rv;
  run_def.uextr = c.uextr;
  run_def.vextr = c.vextr;
  run_def.pextr = c.pextr;
  run_def.pmax = c.pextr;  // every wet cell at that level
  FLOW_CONVERGENCE();
  EXPECT_EQ(run_def.convstat, c.status) << c.what;
}

// Reference residuals giving round normalised values: first = (rp / np, ruv / nuv, ruv / nuv).
INSTANTIATE_TEST_SUITE_P(
    Table, Convergence,
    ::testing::Values(
        ConvCase{"residual above 1 at iteration 1", 10, 1, 1.5f, 0, 0, {}, {}, 0, 0, 0, 0},
        ConvCase{"iterations up to 5 continue below the minimum residuals",
                 10,
                 5,
                 1e-12f,
                 1e-12f,
                 1e-12f,
                 {1e-3f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 1},
        ConvCase{"converged below the minimum residuals at 6",
                 10,
                 6,
                 5e-9f,
                 5e-8f,
                 1e-8f,
                 {1e-3f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 2},
        ConvCase{"|v| of 10.5 m/s at iteration 6 diverges",
                 10,
                 6,
                 1e-6f,
                 1e-6f,
                 1e-6f,
                 {1e-3f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 10.5f,
                 0,
                 0},
        ConvCase{"level 21 m above the datum diverges",
                 10,
                 6,
                 1e-6f,
                 1e-6f,
                 1e-6f,
                 {1e-3f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 9.81f * 21.0f,
                 0},
        ConvCase{"level 21 m below the datum goes on",
                 10,
                 6,
                 1e-6f,
                 1e-6f,
                 1e-6f,
                 {1e-3f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 -9.81f * 21.0f,
                 1},
        ConvCase{"residual above 0.1 after iteration 5 diverges",
                 10,
                 6,
                 0.2f,
                 1e-3f,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"pressure residual 6 times its reference diverges",
                 10,
                 6,
                 6e-4f,
                 1e-4f,
                 1e-4f,
                 {1e-4f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"grown residual below the target continues",
                 10,
                 6,
                 6e-5f,
                 1e-4f,
                 1e-4f,
                 {1e-5f, 1e-3f, 1e-3f},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 1},
        ConvCase{"at maxit 0.3 and 0.1 of the reference with rp 5e-4 is slow",
                 10,
                 10,
                 5e-4f,
                 5e-3f,
                 1e-3f,
                 {5e-4f / 0.3f, 5e-2f, 5e-2f},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 3},
        ConvCase{"at maxit 0.6 of the reference with rp 2e-3 diverges",
                 10,
                 10,
                 2e-3f,
                 1e-3f,
                 1e-3f,
                 {2e-3f / 0.6f, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        // Come down to 0.3 of the step's reference, but still above the maximum of its card:
        // not converged, whatever its fall.
        ConvCase{"at maxit 0.3 of the reference with rp 2e-3 above its maximum diverges",
                 10,
                 10,
                 2e-3f,
                 1e-3f,
                 1e-3f,
                 {2e-3f / 0.3f, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"at maxit rp at its maximum, 0.3 of the reference, is slow",
                 10,
                 10,
                 1e-3f,
                 1e-3f,
                 1e-3f,
                 {1e-3f / 0.3f, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 3},
        ConvCase{"at maxit velocity residual above its maximum diverges though rp is slow",
                 10,
                 10,
                 5e-4f,
                 2e-2f,
                 1e-3f,
                 {5e-4f / 0.3f, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"at maxit velocity residual above its maximum diverges",
                 10,
                 10,
                 1e-5f,
                 2e-2f,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"at maxit residuals between target and maximum are slow",
                 10,
                 10,
                 5e-5f,
                 2e-3f,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 3},
        ConvCase{"at maxit residuals below target continue to the limit",
                 10,
                 10,
                 5e-5f,
                 5e-4f,
                 1e-4f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 1},
        ConvCase{"stagnation is not tested before half of maxit",
                 20,
                 8,
                 1e-5f,
                 1e-4f,
                 1e-4f,
                 {1, 1, 1},
                 {1e-5f, 1e-4f, 1e-4f},
                 0,
                 0,
                 0,
                 1},
        ConvCase{"stagnation is not tested on odd iterations",
                 10,
                 7,
                 1e-5f,
                 1e-4f,
                 1e-4f,
                 {1, 1, 1},
                 {1e-5f, 1e-4f, 1e-4f},
                 0,
                 0,
                 0,
                 1},
        ConvCase{"no progress on an even iteration past half converges",
                 10,
                 8,
                 1e-5f,
                 1e-4f,
                 1e-4f,
                 {1, 1, 1},
                 {1e-5f, 1e-4f, 1e-4f},
                 0,
                 0,
                 0,
                 2},
        ConvCase{"progress on an even iteration past half continues",
                 10,
                 8,
                 1e-5f,
                 1e-4f,
                 1e-4f,
                 {1, 1, 1},
                 {2e-5f, 2e-4f, 1e-4f},
                 0,
                 0,
                 0,
                 1},
        // clang-format off
        // A step is judged at its limit whatever the limit. With a limit of 1 or 2 the
        // reference is the last iteration itself (normalised residuals 1): above a maximum it
        // diverges, between target and maximum it is slow, below the targets it ends as it is.
        ConvCase{"maxit 1 pressure residual above its maximum diverges",
                 1, 1, 2e-3f, 1e-3f, 1e-3f, {}, {}, 0, 0, 0, 0},
        ConvCase{"maxit 1 velocity residual above its maximum diverges",
                 1, 1, 5e-5f, 2e-2f, 1e-3f, {}, {}, 0, 0, 0, 0},
        ConvCase{"maxit 1 residuals between target and maximum are slow",
                 1, 1, 5e-4f, 5e-3f, 1e-3f, {}, {}, 0, 0, 0, 3},
        ConvCase{"maxit 1 residuals below the targets end the step going on",
                 1, 1, 5e-5f, 5e-4f, 1e-4f, {}, {}, 0, 0, 0, 1},
        ConvCase{"maxit 1 residuals below the minimum converge",
                 1, 1, 1e-12f, 1e-12f, 1e-12f, {}, {}, 0, 0, 0, 2},
        ConvCase{"maxit 2 pressure residual above its maximum diverges",
                 2, 2, 2e-3f, 1e-3f, 1e-3f, {}, {}, 0, 0, 0, 0},
        ConvCase{"maxit 5 residual above its maximum at 5, 0.3 of the reference, diverges",
                 5, 5, 2e-3f, 1e-3f, 1e-3f, {2e-3f / 0.3f, 1, 1}, {1, 1, 1}, 0, 0, 0, 0},
        ConvCase{"maxit 5 residual above its maximum at 4 goes on",
                 5, 4, 2e-3f, 1e-3f, 1e-3f, {2e-3f / 0.3f, 1, 1}, {1, 1, 1}, 0, 0, 0, 1},
        ConvCase{"maxit 3 residual above 0.1 at 3 diverges",
                 3, 3, 0.2f, 1e-3f, 1e-3f, {1, 1, 1}, {1, 1, 1}, 0, 0, 0, 0},
        ConvCase{"maxit 3 |u| of 10.5 m/s at 3 diverges",
                 3, 3, 1e-6f, 1e-6f, 1e-6f, {1e-3f, 1e-3f, 1e-3f}, {1, 1, 1}, 10.5f, 0, 0, 0},
        // clang-format on
        ConvCase{"NaN pressure residual diverges",
                 10,
                 3,
                 kNaN,
                 1e-3f,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"NaN velocity residual diverges at iteration 8",
                 10,
                 8,
                 1e-5f,
                 kNaN,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 0,
                 0},
        ConvCase{"infinite u extreme diverges",
                 10,
                 3,
                 1e-3f,
                 1e-3f,
                 1e-3f,
                 {1, 1, 1},
                 {1, 1, 1},
                 std::numeric_limits<float>::infinity(),
                 0,
                 0,
                 0},
        ConvCase{"NaN level extreme diverges",
                 10,
                 7,
                 1e-6f,
                 1e-6f,
                 1e-6f,
                 {1, 1, 1},
                 {1, 1, 1},
                 0,
                 0,
                 kNaN,
                 0}));

TEST(ConvergenceReference, SetAtIterationsOneAndTwoAndFlooredEvenWhenDivergent) {
  run_def = RunDef{};
  run_def.maxit = 10;
  flow_def.iterout = 2;
  run_def.rmsres(1) = 3.0f;  // divergent, but the reference is still taken
  run_def.rmsres(2) = 0.0f;
  run_def.rmsres(3) = 2e-4f;
  FLOW_CONVERGENCE();
  EXPECT_EQ(run_def.convstat, 0);
  EXPECT_FLOAT_EQ(run_def.rmsresfirst(1), 3.0f);
  EXPECT_FLOAT_EQ(run_def.rmsresfirst(2), 1e-15f);
  EXPECT_FLOAT_EQ(run_def.rmsresprev(3), 2e-4f);
  // Iteration 3 keeps the reference of iteration 2.
  flow_def.iterout = 3;
  run_def.rmsres(1) = 1e-3f;
  FLOW_CONVERGENCE();
  EXPECT_FLOAT_EQ(run_def.rmsresfirst(1), 3.0f);
}

TEST(ConvergenceReference, StagnationPointMovesOnlyWhenBothResidualsFell) {
  run_def = RunDef{};
  run_def.maxit = 10;
  flow_def.iterout = 8;
  for (int k = 1; k <= 3; ++k) run_def.rmsresfirst(k) = 1.0f;
  run_def.rmsresprev(1) = 2e-5f;
  run_def.rmsresprev(2) = run_def.rmsresprev(3) = 1e-4f;
  run_def.rmsres(1) = 1e-5f;  // fell
  run_def.rmsres(2) = 2e-4f;  // grew
  run_def.rmsres(3) = 1e-4f;
  FLOW_CONVERGENCE();
  EXPECT_EQ(run_def.convstat, 1);
  EXPECT_FLOAT_EQ(run_def.rmsresprev(1), 2e-5f);
  run_def.rmsres(2) = 5e-5f;  // both fell by more than the stagnation drops
  FLOW_CONVERGENCE();
  EXPECT_EQ(run_def.convstat, 1);
  EXPECT_FLOAT_EQ(run_def.rmsresprev(1), 1e-5f);
  EXPECT_FLOAT_EQ(run_def.rmsresprev(2), 5e-5f);
}

// Stagnation at round-off. Each case feeds the residuals (rp, max(ru, rv)) of a step's
// iterations 1, 2, ... to the control with maxit 20, the largest level |p| = pextr, and names
// the iteration at which the step ends and its status. The pressure residual is at round-off
// when it lies within eps/2 |pextr| (5.8e-7 for 9.81, water 1 m above the datum; 3e-8 for 0.5)
// and stays above 0.9 of its smallest value before the last two iterations.
struct StagnationCase {
  const char* what;
  float pextr;
  std::vector<std::pair<float, float>> res;  // iterations 1, 2, ...; the last one repeats
  int end, status;
};

std::vector<std::pair<float, float>> falling(float rp1, float rate, float ruv, int n) {
  std::vector<std::pair<float, float>> v;
  for (int k = 0; k < n; ++k) v.emplace_back(rp1 * std::pow(rate, float(k)), ruv);
  return v;
}

// A level 1 m above the datum: the pressure residual stops at about 2.8e-7 from iteration 3,
// the velocity residual reaches its minimum 1e-7 at iteration 7.
const std::vector<std::pair<float, float>> kStalled = {
    {3e-3f, 3e-4f},     {7e-4f, 6e-5f},     {3.0e-7f, 1.3e-5f}, {2.8e-7f, 2.6e-6f},
    {2.9e-7f, 5.2e-7f}, {2.9e-7f, 1.2e-7f}, {2.7e-7f, 3.6e-8f}, {2.7e-7f, 3.6e-8f}};

class Stagnation : public ::testing::TestWithParam<StagnationCase> {};

TEST_P(Stagnation, EndOfTheStep) {
  const StagnationCase& c = GetParam();
  run_def = RunDef{};
  run_def.maxit = 20;
  run_def.pextr = c.pextr;
  int n = 1;
  for (; n <= run_def.maxit; ++n) {
    const auto& r = c.res[std::min<std::size_t>(n - 1, c.res.size() - 1)];
    flow_def.iterout = n;
    run_def.rmsres(1) = r.first;
    run_def.rmsres(2) = r.second;
    run_def.rmsres(3) = 0.5f * r.second;
    FLOW_CONVERGENCE();
    if (run_def.convstat != 1) break;
  }
  EXPECT_EQ(std::min(n, run_def.maxit), c.end) << c.what;
  EXPECT_EQ(run_def.convstat, c.status) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stagnation,
    ::testing::Values(
        // Ends at 7: the velocity at its minimum, the pressure residual within 5.8e-7 and
        // above 0.9 of 2.8e-7.
        StagnationCase{"pressure residual at round-off", 9.81f, kStalled, 7, 2},
        // The same residuals with the water at the datum are no round-off: the step goes on
        // until the older stagnation test sees no drop over two iterations (at 14, against
        // the residuals of 12).
        StagnationCase{"the same residuals at the datum", 0.5f, kStalled, 14, 2},
        // The velocity residual stays at 2.9e-7, above its minimum: no stop at round-off.
        StagnationCase{"velocity above its minimum",
                       9.81f,
                       {{3e-3f, 3e-4f},
                        {7e-4f, 6e-5f},
                        {3.0e-7f, 1.3e-5f},
                        {2.8e-7f, 2.6e-6f},
                        {2.9e-7f, 5.2e-7f},
                        {2.9e-7f, 2.9e-7f}},
                       14,
                       2},
        // A pressure residual falling by 0.7 an iteration is followed until it reaches 1e-8:
        // 1e-6 x 0.7^13 = 9.7e-9 at iteration 14.
        StagnationCase{"steady fall", 9.81f, falling(1e-6f, 0.7f, 5e-8f, 20), 14, 2},
        // A residual that creeps down above its target (5e-4, -3 % an iteration) is not at
        // round-off: the step runs to its limit and is slow (rp 2.8e-4 at 0.58 of iteration 2's).
        StagnationCase{"creeping above the target", 9.81f, falling(5e-4f, 0.97f, 5e-8f, 20), 20,
                       3}));

TEST(ConvergenceReport, StagnationAtRoundOffIsReportedInDebugMode) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  run_def = RunDef{};
  run_def.debugmode = true;
  run_def.maxit = 20;
  run_def.pextr = -8.0f;  // round-off level eps/2 x 8 = 4.76837e-7
  const float rp[] = {3e-3f, 7e-4f, 4e-7f, 3e-7f, 5e-7f, 3e-7f};
  ConsoleCapture con;
  for (int n = 1; n <= 6; ++n) {
    flow_def.iterout = n;
    run_def.rmsres(1) = rp[n - 1];
    run_def.rmsres(2) = run_def.rmsres(3) = 2e-8f;
    FLOW_CONVERGENCE();
  }
  diag_set_path({});
  EXPECT_EQ(run_def.convstat, 2);
  // Code 10: the smallest pressure residual before the last two iterations, the round-off
  // level, rp and max(ru, rv).
  const std::string line = " 10     6    3.00000E-07    4.76837E-07    3.00000E-07    2.00000E-08";
  EXPECT_EQ(con.output(), line + "\n");
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), line + "\n");
}

TEST(ConvergenceReport, DebugModeWritesTheDecisionLine) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  run_def = RunDef{};
  run_def.debugmode = true;
  run_def.maxit = 10;
  flow_def.iterout = 6;
  for (int k = 1; k <= 3; ++k) run_def.rmsresfirst(k) = 1e-3f;
  run_def.rmsres(1) = 5e-9f;
  run_def.rmsres(2) = 5e-8f;
  run_def.rmsres(3) = 1e-8f;
  ConsoleCapture con;
  FLOW_CONVERGENCE();
  diag_set_path({});
  EXPECT_EQ(run_def.convstat, 2);
  // I3, 1X, I5, then 3X and ES12.5 per value: code 5 shows rp and max(ru, rv).
  const std::string line = "  5     6    5.00000E-09    5.00000E-08";
  EXPECT_EQ(con.output(), line + "\n");
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), line + "\n");
}

// A solve of the flow records its outcome for the convergence control: the residual of the
// start value in rmsres(e) and the status in convstat, which a slow step had left at 3. On the
// 3 x 4 grid with every face coefficient 1, sp = -1 (unrelaxed diagonal 5), su = 5 and u = 0
// (ghosts too), every cell's normalised residual is 5/5 = 1, so rmsres(2) is exactly 1. A NaN
// in the source fails the solve: convstat 0, the residual not a number, and false returned.
TEST(FlowSolve, RecordsTheOutcomeForTheConvergenceControl) {
  test::make_step_grid(test::GridKind::cartesian);
  ASSERT_EQ(grid_def.ncells, 12);
  SOLVER_DEFAULTS();
  solver_def.solvertype = kSolverGaussSeidel;
  solver_def.relaxslv(2) = 1.0f;
  solver_def.niterslv(2) = 5;
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  f.acoef.fill(1.0f);
  f.spu.fill(-1.0f);
  f.rsu.resize(nt, 0.0f);
  run_def.rmsres(1) = run_def.rmsres(3) = -7.0f;
  for (const bool nan : {false, true}) {
    SCOPED_TRACE(nan ? "NaN in the source" : "sound system");
    f.su.fill(5.0f);
    f.u.fill(0.0f);
    if (nan) f.su(7) = kNaN;
    run_def.convstat = 3;
    EXPECT_EQ(flow_solve(f.su, f.spu, f.rsu, f.u, 2), !nan);
    EXPECT_EQ(run_def.convstat, nan ? 0 : 1);
    if (nan)
      EXPECT_TRUE(std::isnan(run_def.rmsres(2)));
    else
      EXPECT_EQ(run_def.rmsres(2), 1.0f);
    EXPECT_EQ(run_def.rmsres(1), -7.0f);  // the other equations' entries stay
    EXPECT_EQ(run_def.rmsres(3), -7.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// Residual lines of the outer iterations: one step of n iterations whose last decision is
// `status` (1 go on, 0 diverged, 2 converged, 3 slow); the labels of the console lines and of
// the diagnostic file's lines, in order.

struct ResidualCase {
  const char* what;
  int iterprint, maxit, n, status;
  bool debug;
  std::vector<int> console, diag;
};

class ResidualLines : public ::testing::TestWithParam<ResidualCase> {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }
  // The label of each residual line: the first nine characters (a blank and I8).
  static std::vector<int> labels(const std::vector<std::string>& lines) {
    std::vector<int> out;
    for (const auto& l : lines) out.push_back(std::stoi(l.substr(0, 9)));
    return out;
  }
  test::TempDir dir;
};

TEST_P(ResidualLines, ShownAtTheirIterations) {
  const ResidualCase& c = GetParam();
  auto& r = run_def;
  r.iterprint = c.iterprint;
  r.maxit = c.maxit;
  r.debugmode = c.debug;
  ConsoleCapture con;
  for (int it = 1; it <= c.n; ++it) {
    flow_residual_report(it, ResidualMoment::before_decision);
    r.convstat = it < c.n ? 1 : c.status;
    flow_residual_report(it, ResidualMoment::after_decision);
  }
  EXPECT_EQ(labels(con.lines()), c.console) << c.what << "\n" << con.output();
  std::vector<std::string> diag;
  std::istringstream in(test::read_file(dir / "ZOR_DIAG.txt"));
  for (std::string l; std::getline(in, l);) diag.push_back(l);
  EXPECT_EQ(labels(diag), c.diag) << c.what;
}

// A converged step in debug mode shows its decision report in place of the residual line; a
// line shown at its print interval is not shown again at the end; iteration 2's line labelled 1
// comes in addition to the interval's lines.
INSTANTIATE_TEST_SUITE_P(
    Table, ResidualLines,
    ::testing::Values(
        ResidualCase{"converged at 6", 10, 20, 6, 2, false, {1, 6}, {6}},
        ResidualCase{"converged in debug mode", 10, 20, 6, 2, true, {1}, {6}},
        ResidualCase{"converged at a printed iteration", 10, 20, 10, 2, false, {1, 10}, {10}},
        ResidualCase{"diverged in debug mode", 10, 20, 3, 0, true, {1, 3}, {3}},
        ResidualCase{"diverged at 2", 10, 20, 2, 0, false, {1, 2}, {2}},
        ResidualCase{"limit reached going on", 5, 12, 12, 1, false, {1, 5, 10, 12}, {12}},
        ResidualCase{"limit reached slow", 4, 12, 12, 3, false, {1, 4, 8, 12}, {12}},
        ResidualCase{"no print interval: every 10th", 0, 30, 25, 2, false, {1, 10, 20, 25}, {25}},
        ResidualCase{"every iteration printed", 1, 20, 3, 2, false, {1, 1, 2, 3}, {3}}));

// ---------------------------------------------------------------------------------------------
// Extremes over the wet cells

class Extremes : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};
    run_def = RunDef{};
    flow_def = FlowDef{};
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    omp_set_num_threads(1);
  }
  // n cells, all wet and at rest, full-grid numbers 100 + i.
  void cells(int n) {
    grid_def.ncells = n;
    grid_def.idfull.resize(n);
    for (int i = 1; i <= n; ++i) grid_def.idfull(i) = 100 + i;
    auto& f = flow_def;
    f.iwet.resize(n, 1);
    for (auto* a : {&f.p, &f.u, &f.v}) a->resize(n, 0.0f);
  }
  test::TempDir dir;
};

// What stopped a step, from the extremes of four wet cells (full-grid numbers 101 to 104) and
// the residuals of an iteration, and the line the divergence stop prints for it.
struct CauseCase {
  const char* what;
  int maxit, n;
  float p[4], u[4], v[4];
  float rp, ru, rv;
  float res[4];  // per-cell residuals of the equation that failed (p', u or v by the case)
  int status;
  std::string line;  // "" when the step goes on
};

class DivergenceCause : public Extremes, public ::testing::WithParamInterface<CauseCase> {};

TEST_P(DivergenceCause, NamesCellValueLimitAndCard) {
  const CauseCase& c = GetParam();
  cells(4);
  auto& f = flow_def;
  auto& r = run_def;
  for (auto* a : {&f.rspp, &f.rsu, &f.rsv}) a->resize(4, 0.0f);
  for (int i = 1; i <= 4; ++i) {
    f.p(i) = c.p[i - 1];
    f.u(i) = c.u[i - 1];
    f.v(i) = c.v[i - 1];
    // The case's residuals stand in every equation's array: only the failing one is read.
    f.rspp(i) = f.rsu(i) = f.rsv(i) = c.res[i - 1];
  }
  r.maxit = c.maxit;
  f.iterout = c.n;
  for (int k = 1; k <= 3; ++k) r.rmsresfirst(k) = r.rmsresprev(k) = 0.5f;
  r.rmsres(1) = c.rp;
  r.rmsres(2) = c.ru;
  r.rmsres(3) = c.rv;
  FLOW_STEP_STAT(0);
  const StepFailure why = FLOW_CONVERGENCE();
  EXPECT_EQ(r.convstat, c.status) << c.what;
  const auto lines = step_failure_lines(why);
  if (c.line.empty()) {
    EXPECT_TRUE(lines.empty()) << c.what;
    return;
  }
  ASSERT_EQ(lines.size(), 1u) << c.what;
  EXPECT_EQ(lines[0], c.line) << c.what;
}

// A divergence at a cell that a boundary string or the waves drive names that input after what
// failed: a value within its range there (a parent level of 500 m) is the likely cause. Full-grid
// cell 1 is inactive, so full-grid cells 2, 3, 4 are cells 1, 2, 3.
TEST(DivergenceInputs, CellOnABoundaryOrUnderWavesNamesTheInput) {
  grid_def = GridDef{};
  bnd_def = BndDef{};
  steer_def = SteerDef{};
  auto& g = grid_def;
  g.ncells = 3;
  g.idactive.resize_bounds(0, 4, 0);
  for (int n = 2; n <= 4; ++n) g.idactive(n) = n - 1;
  auto& nest = bnd_def.nestwsebnd;
  nest.resize(1);
  nest(1).id = 2;
  nest(1).bidfile = "bay.bid";
  nest(1).ncells = 1;
  nest(1).cells.resize(1);
  nest(1).cells(1) = 3;
  steer_def.wavestrx.resize(3, 0.0f);
  steer_def.wavestry.resize(3, 0.0f);
  steer_def.wavestrx(1) = 0.5f;
  const auto level = [](int cell) {
    StepFailure why;
    why.test = StepFailure::Test::level;
    why.quantity = "water level";
    why.cell = cell;
    why.value = 500.0f;
    why.limit = 100.0f;
    why.card = "WSE_MAX";
    return step_failure_lines(why);
  };
  const auto on_boundary = level(4);
  ASSERT_EQ(on_boundary.size(), 2u);
  EXPECT_EQ(on_boundary[1],
            " Cell 4 lies on a parent (nested) water level boundary (string 2 of bay.bid): check "
            "that input");
  const auto under_waves = level(2);
  ASSERT_EQ(under_waves.size(), 2u);
  EXPECT_EQ(under_waves[1],
            " Cell 2 takes wave forces of 5.0000E-01 and 0.0000E+00 N/m^2 (x, y) from the wave "
            "input: check the waves there");
  EXPECT_EQ(level(3).size(), 1u);  // an inner cell: what failed alone
  grid_def = GridDef{};
  bnd_def = BndDef{};
  steer_def = SteerDef{};
}

constexpr float kG = 9.81f;

INSTANTIATE_TEST_SUITE_P(
    Table, DivergenceCause,
    ::testing::Values(
        // Water 30 m below the datum in cell 1 is the extreme; the rise to 25 m in cell 3 is
        // what breaks the limit.
        CauseCase{"a rise above the limit",
                  10,
                  6,
                  {-30.0f * kG, 0, 25.0f * kG, 0},
                  {},
                  {},
                  1e-6f,
                  1e-6f,
                  1e-6f,
                  {},
                  0,
                  " The water level rose to 25.000 m at cell 103, above its limit of 20.000 m "
                  "(card WATER_LEVEL_MAX)"},
        CauseCase{"water 30 m below the datum goes on",
                  10,
                  6,
                  {-30.0f * kG, -30.0f * kG, -29.8f * kG, -29.9f * kG},
                  {},
                  {},
                  1e-6f,
                  1e-6f,
                  1e-6f,
                  {},
                  1,
                  ""},
        CauseCase{"a current above the limit",
                  10,
                  6,
                  {},
                  {0, 3.0f, 0, 0},
                  {0, -10.5f, 0, 0},
                  1e-6f,
                  1e-6f,
                  1e-6f,
                  {},
                  0,
                  " The v velocity reached -10.500 m/s at cell 102, beyond its limit of 10.000 m/s "
                  "(card VELOCITY_MAX)"},
        // At iteration 1 a residual above 1 is divergent; its largest part lies in cell 3.
        CauseCase{"a residual above 1",
                  10,
                  1,
                  {},
                  {},
                  {},
                  1.5f,
                  0.2f,
                  0.1f,
                  {0.1f, 0.2f, -3.0f, 0.5f},
                  0,
                  " The residual of the pressure correction reached 1.5000E+00 (largest at cell "
                  "103), above its limit of 1.0000E+00 (a fixed limit, no card sets it)"},
        // At the last iteration a velocity residual of 0.02 is above the default limit of
        // 0.01, the v equation's the larger (all others well inside their limits: normalised
        // 1e-4 and 0.04).
        CauseCase{"a velocity residual above its card's limit at the last iteration",
                  10,
                  10,
                  {},
                  {},
                  {},
                  5e-5f,
                  0.005f,
                  0.02f,
                  {0, 0.01f, 0, -0.05f},
                  0,
                  " The residual of the v momentum reached 2.0000E-02 (largest at cell 104), "
                  "above its limit of 1.0000E-02 (card VELOCITY_MAX_RESIDUAL)"},
        // At the last iteration a pressure-correction residual of 2e-3 is above the default
        // limit of 1e-3; its largest part lies in cell 2.
        CauseCase{"a pressure residual above its card's limit at the last iteration",
                  10,
                  10,
                  {},
                  {},
                  {},
                  2e-3f,
                  1e-4f,
                  1e-4f,
                  {0, -0.03f, 0.01f, 0},
                  0,
                  " The residual of the pressure correction reached 2.0000E-03 (largest at cell "
                  "102), above its limit of 1.0000E-03 (card PRESSURE_MAX_RESIDUAL)"},
        CauseCase{"a velocity that is not a number",
                  10,
                  6,
                  {},
                  {0, 0, 0, test::kNaN},
                  {},
                  1e-6f,
                  1e-6f,
                  1e-6f,
                  {},
                  0,
                  " The u velocity is not finite (nan) at cell 104: every value must be finite"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Extremes, SignKeptDryCellsSkippedCellsMappedToTheFullGrid) {
  cells(6);
  auto& f = flow_def;
  f.u(2) = -3.0f;
  f.u(5) = 2.0f;
  f.v(3) = 0.5f;
  f.p(4) = -9.81f;
  f.p(6) = 50.0f;  // largest, but dry
  f.iwet(6) = 0;
  FLOW_STEP_STAT(0);
  EXPECT_FLOAT_EQ(run_def.uextr, -3.0f);
  EXPECT_EQ(run_def.iuextr, 102);
  EXPECT_FLOAT_EQ(run_def.vextr, 0.5f);
  EXPECT_EQ(run_def.ivextr, 103);
  EXPECT_FLOAT_EQ(run_def.pextr, -9.81f);
  EXPECT_EQ(run_def.ipextr, 104);
}

TEST_F(Extremes, AllDryOrAtRestGivesZeroInTheFirstCell) {
  cells(3);
  flow_def.iwet.fill(0);
  flow_def.p.fill(5.0f);
  FLOW_STEP_STAT(0);
  EXPECT_EQ(run_def.pextr, 0.0f);
  EXPECT_EQ(run_def.ipextr, 101);
  EXPECT_EQ(run_def.iuextr, 101);
}

TEST_F(Extremes, NonFiniteValueOfAWetCellIsTheExtreme) {
  cells(5);
  flow_def.u(2) = 8.0f;
  flow_def.u(4) = kNaN;
  flow_def.v(5) = -std::numeric_limits<float>::infinity();
  FLOW_STEP_STAT(0);
  EXPECT_TRUE(std::isnan(run_def.uextr));
  EXPECT_EQ(run_def.iuextr, 104);
  EXPECT_TRUE(std::isinf(run_def.vextr));
  EXPECT_EQ(run_def.ivextr, 105);
}

TEST_F(Extremes, TiesGiveTheSameCellWithOneAndFourThreads) {
  cells(40);
  for (int i = 1; i <= 40; ++i) flow_def.u(i) = (i % 2 == 0) ? 1.5f : -1.5f;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    FLOW_STEP_STAT(0);
    EXPECT_EQ(run_def.iuextr, 101) << threads << " threads";
    EXPECT_FLOAT_EQ(run_def.uextr, -1.5f);
  }
}

TEST_F(Extremes, PrintedLineLayoutOnConsoleAndInTheDiagnosticFile) {
  cells(41);
  grid_def.idfull.fill(0);
  grid_def.idfull(1) = 37;
  grid_def.idfull(2) = 40;
  grid_def.idfull(3) = 41;
  flow_def.p(1) = 9.81f * 1.2345f;
  flow_def.u(2) = 0.5f;
  flow_def.v(3) = -0.25f;
  ConsoleCapture con;
  FLOW_STEP_STAT(1);
  const std::string line = "   WSE(    37)=   1.2345, U(    40)=  0.5000, V(    41)= -0.2500";
  EXPECT_EQ(con.output(), line + "\n");
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), line + "\n");
}

TEST_F(Extremes, OutOfRangeValuesSetTheFieldsButPrintNothing) {
  cells(2);
  flow_def.p(1) = 9.81f * 20000.0f;
  flow_def.u(2) = 1200.0f;
  ConsoleCapture con;
  FLOW_STEP_STAT(1);
  EXPECT_EQ(con.output(), "");
  EXPECT_FLOAT_EQ(run_def.pextr, 9.81f * 20000.0f);
  EXPECT_FLOAT_EQ(run_def.uextr, 1200.0f);
}

// ---------------------------------------------------------------------------------------------
// End of the step: bounded velocities, level, dry cells, visk0, flux-boundary check

class EndOfStep : public ::testing::Test {
 protected:
  // The 3 x 4 Cartesian grid of 2 m x 1 m cells, every face 1 m deep, at rest at level 0.5 m.
  void SetUp() override {
    test::make_step_grid(test::GridKind::cartesian);
    auto& f = flow_def;
    f.hk.fill(1.0f);
    f.p.fill(9.81f * 0.5f);
    f.visk0.resize(grid_def.ncellstot, grid_def.nmaxfaces, 0.0f);
    f.eta.resize(grid_def.ncellstot, 0.0f);
  }
  // Sets the flux of face k of cell i (and the matching face of its neighbour) so that the
  // normal velocity through it, taken along +x or +y, is w.
  void face_velocity(int i, int k, float w) {
    const auto& g = grid_def;
    const float normal = std::fabs(g.fnx(i, k)) > 0.5f ? g.fnx(i, k) : g.fny(i, k);
    flow_def.flux(i, k) = w * normal * flow_def.hk(i, k) * g.ds(i, k);
  }
};

TEST_F(EndOfStep, CellVelocityStaysBetweenTheVelocitiesOfTheFacesOnItsTwoSides) {
  auto& f = flow_def;
  // Faces 1 N, 2 E, 3 S, 4 W. The middle cell of the bottom row, between its west face
  // (velocity 0.2 m/s) and its east face (0.8 m/s): u above, below and within that range.
  const int c = test::cart_cell(2, 1);
  struct Case {
    float u, expect;
  };
  for (const Case& k : std::vector<Case>{{1.5f, 0.8f}, {-0.1f, 0.2f}, {0.5f, 0.5f}}) {
    face_velocity(c, 4, 0.2f);
    face_velocity(c, 2, 0.8f);
    face_velocity(c, 1, -0.3f);
    face_velocity(c, 3, 0.0f);  // the south wall
    f.u(c) = k.u;
    f.v(c) = 0.1f;
    VELFACE_ETA();
    EXPECT_FLOAT_EQ(f.u(c), k.expect) << "u " << k.u;
    // v between the wall's 0 and the north face's -0.3.
    EXPECT_FLOAT_EQ(f.v(c), 0.0f) << "u " << k.u;
  }
  EXPECT_FLOAT_EQ(f.eta(c), 0.5f);
}

TEST_F(EndOfStep, FaceTowardsADryCellDoesNotHoldBackTheVelocity) {
  auto& f = flow_def;
  // A wetting front moving east: the east neighbour is dry and its face carries nothing. That
  // face is left out, so the west face (1.0 m/s) alone bounds u: u takes its velocity, not
  // something between it and the closed face's zero.
  const int c = test::cart_cell(2, 2);
  f.iwet(test::cart_cell(3, 2)) = 0;
  face_velocity(c, 4, 1.0f);
  face_velocity(c, 2, 0.0f);
  f.u(c) = 1.4f;
  VELFACE_ETA();
  EXPECT_FLOAT_EQ(f.u(c), 1.0f);
}

TEST_F(EndOfStep, CellWithoutAFaceAcrossAnAxisKeepsThatComponent) {
  auto& g = grid_def;
  auto& f = flow_def;
  const int c = test::cart_cell(2, 2);
  for (int k = 1; k <= g.ncface(c); ++k) g.idirface(c, k) = 0;
  f.u(c) = 0.7f;
  f.v(c) = -0.4f;
  VELFACE_ETA();
  EXPECT_FLOAT_EQ(f.u(c), 0.7f);
  EXPECT_FLOAT_EQ(f.v(c), -0.4f);
}

TEST_F(EndOfStep, DryCellAtRestWithNoLevelAndViscosityKeptOnEveryFace) {
  const auto& g = grid_def;
  auto& f = flow_def;
  const int c = test::cart_cell(2, 3);
  f.iwet(c) = 0;
  f.u(c) = f.v(c) = f.us(c) = f.vs(c) = 0.3f;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) f.visk(i, k) = 0.01f * i + 0.001f * k;
  VELFACE_ETA();
  EXPECT_EQ(f.u(c), 0.0f);
  EXPECT_EQ(f.v(c), 0.0f);
  EXPECT_EQ(f.us(c), 0.0f);
  EXPECT_EQ(f.vs(c), 0.0f);
  EXPECT_EQ(f.eta(c), kNullValue);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) EXPECT_EQ(f.visk0(i, k), f.visk(i, k));
}

TEST_F(EndOfStep, FluxBoundaryWarnsOnlyWhenTheFacesMissItsFlux) {
  auto& b = bnd_def;
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  auto& s = b.fluxbnd(1);
  s.id = 7;
  s.ncells = 2;
  s.cells.resize(2);
  s.faces.resize(2);
  s.cells(1) = test::cart_cell(1, 1);
  s.cells(2) = test::cart_cell(1, 2);
  s.faces(1) = s.faces(2) = 4;  // west faces, inflow is a negative outward flux
  struct Case {
    float q, f1, f2;
    bool warns;
  };
  for (const Case& c : std::vector<Case>{{100.0f, -50.0f, -50.04f, false},
                                         {100.0f, -50.0f, -50.2f, true},
                                         {0.0f, 0.0f, 0.0f, false},
                                         {0.0f, -1e-4f, 0.0f, true}}) {
    s.fluxcur = c.q;
    flow_def.flux(s.cells(1), 4) = c.f1;
    flow_def.flux(s.cells(2), 4) = c.f2;
    ConsoleCapture con;
    VELFACE_ETA();
    const std::string out = con.output();
    EXPECT_EQ(out.find("WARNING: Problem distributing flow at flux boundary") != std::string::npos,
              c.warns)
        << "Q " << c.q << ": " << out;
    if (c.warns) {
      EXPECT_NE(out.find("Flux Boundary:   7"), std::string::npos) << out;
    }
  }
}

TEST(EndOfStepThreads, SameBitsWithOneAndFourThreadsOnThreeGridKinds) {
  for (auto kind : {test::GridKind::cartesian, test::GridKind::telescoping, test::GridKind::mesh}) {
    std::vector<float> u1, v1, eta1, visk1;
    for (int threads : {1, 4}) {
      test::make_step_grid(kind);
      const auto& g = grid_def;
      auto& f = flow_def;
      f.visk0.resize(g.ncellstot, g.nmaxfaces, 0.0f);
      f.eta.resize(g.ncellstot, 0.0f);
      for (auto* a : {&f.dufaces, &f.dvfaces}) a->resize(g.ncellstot, 0.0f);
      // An uneven state: every third cell dry, fluxes and velocities from smooth functions.
      for (int i = 1; i <= g.ncellstot; ++i) {
        f.u(i) = std::sin(0.7f * i);
        f.v(i) = std::cos(0.3f * i);
        f.p(i) = 9.81f * (0.2f + 0.01f * i);
        if (i <= g.ncells && i % 3 == 0) f.iwet(i) = 0;
        for (int k = 1; k <= g.ncface(i); ++k) {
          f.flux(i, k) = 0.1f * std::sin(0.37f * i + k);
          f.hk(i, k) = 1.0f + 0.01f * k;
          f.visk(i, k) = 0.01f * i + k;
        }
      }
      omp_set_num_threads(threads);
      VELFACE_ETA();
      omp_set_num_threads(1);
      if (threads == 1) {
        u1.assign(f.u.begin(), f.u.end());
        v1.assign(f.v.begin(), f.v.end());
        eta1.assign(f.eta.begin(), f.eta.end());
        visk1.assign(f.visk0.data(), f.visk0.data() + f.visk0.size());
        continue;
      }
      const std::string name = test::kind_name(kind);
      EXPECT_EQ(std::vector<float>(f.u.begin(), f.u.end()), u1) << name;
      EXPECT_EQ(std::vector<float>(f.v.begin(), f.v.end()), v1) << name;
      EXPECT_EQ(std::vector<float>(f.eta.begin(), f.eta.end()), eta1) << name;
      EXPECT_EQ(std::vector<float>(f.visk0.data(), f.visk0.data() + f.visk0.size()), visk1) << name;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// End of the step under breaking waves: the current at the edge of a mesh's wet area

// Two unit squares side by side, cell 1 on [0, 1] x [0, 1], cell 2 on [1, 2] x [0, 1]; faces
// in the order south, east, north, west (cell 1's east face and cell 2's west face are shared,
// the other six lead to ghost cells). Still water 1 m deep, no fluxes, no velocity gradients.
void make_two_square_mesh() {
  test::make_mesh({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, {{1, 2, 5, 4}, {2, 3, 6, 5}});
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.p, &f.h, &f.eta, &f.dux, &f.duy, &f.dvx, &f.dvy,
                  &f.dufaces, &f.dvfaces})
    a->resize(nt, 0.0f);
  for (auto* a : {&f.hk, &f.visk, &f.visk0, &f.flux}) a->resize(nt, mf, 0.0f);
  f.p.fill(9.81f);
  f.h.fill(1.0f);
  f.hk.fill(1.0f);
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  run_def = RunDef{};
  bnd_def = BndDef{};
  steer_def = SteerDef{};
  steer_def.Wbrk.resize(nt, 0.0f);
}

TEST(EndOfStepBreaking, NormalCurrentTowardsBoundariesAndDryCellsKeepsATenthOnMeshes) {
  // Expected values worked by hand, face by face (normal n, A = normal part, c = min(|A| /
  // |tangential|, 0.1)):
  //  cell 1, (u - us, v - vs) = (0.8, 0.4): south A 0.4, c 0.1 -> (0.8, 0.04); east leads to
  //  the wet cell 2, skipped; north A 0.04, c 0.04/0.8 = 0.05 -> (0.8, 0.002); west A 0.8,
  //  tangential 0.002, c 0.1 -> (0.08, 0.002); u = 0.2 + 0.08, v = 0.1 + 0.002.
  //  cell 2, (0.5, 0): south and north A 0 (c 0, nothing kept of nothing); east A 0.5 with no
  //  tangential part, c 0.1 -> 0.05; west, when cell 1 is dry, again a tenth -> 0.005.
  struct Case {
    const char* what;
    int runmode;
    float wbrk1, wbrk2;
    int wet1;
    float u1, v1, u2;  // expected after the step (cell 2's v stays 0)
  };
  const std::vector<Case> cases = {
      {"cell 1 breaks, its neighbour wet", 3, 1.0f, 0.0f, 1, 0.28f, 0.102f, 0.5f},
      {"both break, cell 1 wet", 3, 1.0f, 0.8f, 1, 0.28f, 0.102f, 0.05f},
      {"cell 2 breaks beside the dry cell 1", 4, 0.0f, 0.5f, 0, 0.0f, 0.0f, 0.005f},
      {"breaking indicator 0.3 is not breaking", 3, 0.3f, 0.3f, 1, 1.0f, 0.5f, 0.5f},
      {"just above 0.3 breaks (mode 5)", 5, 0.31f, 0.0f, 1, 0.28f, 0.102f, 0.5f},
      {"no wave forcing", 2, 1.0f, 1.0f, 1, 1.0f, 0.5f, 0.5f},
  };
  for (const Case& k : cases) {
    make_two_square_mesh();
    auto& f = flow_def;
    run_def.runmode = k.runmode;
    steer_def.Wbrk(1) = k.wbrk1;
    steer_def.Wbrk(2) = k.wbrk2;
    f.iwet(1) = k.wet1;
    f.u(1) = 1.0f;
    f.v(1) = 0.5f;
    f.us(1) = 0.2f;
    f.vs(1) = 0.1f;
    f.u(2) = 0.5f;
    // Each cell's faces carry its own velocity, so that the end of the step, which takes out of
    // a mesh cell's velocity what departs from its face fluxes' velocity, finds nothing to take
    // out, and the damping alone moves it.
    for (int i = 1; i <= 2; ++i)
      for (int k = 1; k <= grid_def.ncface(i); ++k)
        f.flux(i, k) =
            grid_def.ds(i, k) * (f.u(i) * grid_def.fnx(i, k) + f.v(i) * grid_def.fny(i, k));
    VELFACE_ETA();
    EXPECT_NEAR(f.u(1), k.u1, 1e-6f) << k.what;
    EXPECT_NEAR(f.v(1), k.v1, 1e-6f) << k.what;
    EXPECT_NEAR(f.u(2), k.u2, 1e-6f) << k.what;
    EXPECT_NEAR(f.v(2), 0.0f, 1e-6f) << k.what;
    // The mass-flux velocity itself is kept in wet cells.
    if (k.wet1 == 1) {
      EXPECT_FLOAT_EQ(f.us(1), 0.2f) << k.what;
    }
  }
}

TEST_F(EndOfStep, BreakingCellOnACartesianGridIsLeftAlone) {
  // A breaking cell beside the closed south boundary of a Cartesian grid with wave forcing:
  // only the face bounds apply there (and this cell has none), not the damping towards
  // boundaries of a mesh.
  auto& g = grid_def;
  auto& f = flow_def;
  run_def.runmode = 3;
  steer_def.Wbrk.resize(g.ncellstot, 1.0f);
  const int c = test::cart_cell(2, 1);
  for (int k = 1; k <= g.ncface(c); ++k) g.idirface(c, k) = 0;
  f.u(c) = 0.7f;
  f.v(c) = -0.4f;
  VELFACE_ETA();
  EXPECT_FLOAT_EQ(f.u(c), 0.7f);
  EXPECT_FLOAT_EQ(f.v(c), -0.4f);
}

}  // namespace
}  // namespace zor
