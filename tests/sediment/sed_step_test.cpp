// The sediment step's driver: the convergence test of the outer iterations and the layout of
// its console lines as functions; then the step on small grids with a prescribed flow (no flow
// step runs): the capacity cap, the stop on a concentration that is not a finite number, the
// clipping of the concentrations, the bed and depth update, the hard-bottom cut over the
// iterations, the morphology switch, the large-bed-change warning, the header, progress and
// report lines on the console and in the diagnostic file, the solver outcome the flow's
// time-step control reads, and the same arrays at 1 and 4 threads.
//
// Most cases use "still water": cells that exchange nothing with each other (no flow, no
// mixing) nor, with the speed 0 and so alphat 0, with the bed. The equation of a cell is then
// its storage alone, h1 (C - C1) = 0, whose solution is C1. With the sediment solve relaxed by
// a factor a, each outer iteration moves C a share a of the way from where it is to C1, so
// starting from C = 0 with C1 = d everywhere the rms residual of iteration k is
//   r_k = a d (1 - a)^(k - 1),
// a sequence of residuals made to order for the convergence test.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "solvers/solver_def.h"
#include "support/sed_conc_grid.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace step_test {

using test::cart_cell;

// ---------------------------------------------------------------------------------------------
// Convergence test

SedConvergenceInput single_size(int iter, float res, int maxit = 20) {
  SedConvergenceInput in;
  in.iter = iter;
  in.maxit = maxit;
  in.singlesize = true;
  in.ctk_res = res;
  return in;
}

SedConvergenceInput graded(int iter, float res, float err, int maxit = 20) {
  SedConvergenceInput in = single_size(iter, res, maxit);
  in.singlesize = false;
  in.errpbk = err;
  return in;
}

// One test with the previous values cp, ep on entry: whether it ends the iterations, and cp, ep
// after it (they change only when a test is made and fails). Tolerances 1e-8.
TEST(SedStepConvergence, OneTest) {
  struct Case {
    const char* name;
    SedConvergenceInput in;
    float cp, ep;
    bool done;
    float cp_out, ep_out;
  };
  const Case cases[] = {
      // Single-size bed, limit 20: tests from iteration 10 on.
      {"iteration 9, unchanged: no test", single_size(9, 1e-3f), 1e-3f, 0, false, 1e-3f, 0},
      {"iteration 9 within tolerance: no test", single_size(9, 5e-9f), 0.5f, 0, false, 0.5f, 0},
      {"below 1e-12 at iteration 1: tested, within tolerance", single_size(1, 5e-13f), 0, 0, true,
       0, 0},
      {"1e-12 at iteration 1: no test", single_size(1, 1e-12f), 0, 0, false, 0, 0},
      {"first test at 10 compares with 0 and fails", single_size(10, 1e-3f), 0, 0, false, 1e-3f, 0},
      {"the same residual as at the last test", single_size(11, 1e-3f), 1e-3f, 0, true, 1e-3f, 0},
      {"limit 21: first test at 10", single_size(10, 1e-3f, 21), 1e-3f, 0, true, 1e-3f, 0},
      {"limit 21: no test at 9", single_size(9, 1e-3f, 21), 1e-3f, 0, false, 1e-3f, 0},
      {"limit 5: first test at 2", single_size(2, 1e-3f, 5), 1e-3f, 0, true, 1e-3f, 0},
      {"changed by 0.5 %", single_size(12, 1.005e-3f), 1e-3f, 0, true, 1e-3f, 0},
      {"changed by 2 %", single_size(12, 1.02e-3f), 1e-3f, 0, false, 1.02e-3f, 0},
      // |2e-8 - 1.5e-8| = 5e-9 <= 1e-8, although a third of the previous value.
      {"changed by 5e-9", single_size(12, 2e-8f), 1.5e-8f, 0, true, 1.5e-8f, 0},
      // 5e-8 is above the single-size bed's 1e-8 and 20 % of the previous value.
      {"changed by 5e-8", single_size(12, 3e-7f), 2.5e-7f, 0, false, 3e-7f, 0},
      {"within tolerance after a large change", single_size(12, 5e-9f), 1.0f, 0, true, 1.0f, 0},

      // Graded bed: the concentration test A and the bed test B in three stages.
      {"graded, iteration 9: no test", graded(9, 5e-9f, 5e-9f), 0.5f, 0.25f, false, 0.5f, 0.25f},
      {"graded, both within tolerance", graded(10, 5e-9f, 5e-9f), 1.0f, 1.0f, true, 1.0f, 1.0f},
      {"graded, A by tolerance, bed changed by 5e-7", graded(10, 5e-9f, 1.0e-3f), 1.0f, 1.0005e-3f,
       true, 1.0f, 1.0005e-3f},
      {"graded, A by tolerance, bed changed by 1e-3", graded(10, 5e-9f, 1.0e-3f), 0, 0, false,
       5e-9f, 1.0e-3f},
      {"graded, below 1e-12 at iteration 1, bed still changing", graded(1, 5e-13f, 1.0e-3f), 0, 0,
       false, 5e-13f, 1.0e-3f},
      // A graded bed's concentration may change by 1e-7 (a single-size bed's by 1e-8).
      {"graded, concentration changed by 5e-8, bed at rest", graded(12, 3e-7f, 0), 2.5e-7f, 0, true,
       2.5e-7f, 0},
      {"graded, bed changed by 5e-7, concentration from 0", graded(12, 1e-3f, 1.0e-3f), 0,
       1.0005e-3f, false, 1e-3f, 1.0e-3f},
      // Relative changes: concentration 0.5 %, bed 0.4 % (4e-6, above the absolute 1e-6).
      {"graded, both relative", graded(12, 1.005e-3f, 1.004e-3f), 1e-3f, 1e-3f, true, 1e-3f, 1e-3f},
      {"graded, concentration 2 %, bed 0.4 %", graded(12, 1.02e-3f, 1.004e-3f), 1e-3f, 1e-3f, false,
       1.02e-3f, 1.004e-3f},
      {"graded, concentration 0.5 %, bed 2 %", graded(12, 1.005e-3f, 1.02e-3f), 1e-3f, 1e-3f, false,
       1.005e-3f, 1.02e-3f},
      // No bed change (errpbk 0): the bed test holds, the concentration decides.
      {"graded at rest, first test", graded(10, 1e-3f, 0), 0, 0, false, 1e-3f, 0},
      {"graded at rest, concentration 0.5 %", graded(12, 1.005e-3f, 0), 1e-3f, 0, true, 1e-3f, 0},
      {"graded at rest, concentration 2 %", graded(12, 1.02e-3f, 0), 1e-3f, 0, false, 1.02e-3f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float cp = c.cp, ep = c.ep;
    EXPECT_EQ(sed_converged(c.in, cp, ep), c.done);
    EXPECT_EQ(cp, c.cp_out);
    EXPECT_EQ(ep, c.ep_out);
  }
}

// The iteration at which the outer iterations end, run as the step runs them: cp and ep from 0,
// residual res(k) and bed change err(k) in iteration k; 0 when the limit is reached first.
int ending_iteration(int maxit, bool single, const std::function<float(int)>& res,
                     const std::function<float(int)>& err) {
  float cp = 0, ep = 0;
  for (int k = 1; k <= maxit; ++k) {
    SedConvergenceInput in = single ? single_size(k, res(k), maxit) : graded(k, res(k), err(k));
    in.maxit = maxit;
    if (sed_converged(in, cp, ep)) return k;
  }
  return 0;
}

TEST(SedStepConvergence, IterationThatEnds) {
  const auto none = [](int) { return 0.0f; };
  const auto steady = [](int) { return 1e-3f; };
  struct Case {
    const char* name;
    int maxit;
    bool single;
    std::function<float(int)> res, err;
    int ends;
  };
  const Case cases[] = {
      {"steady residual", 20, true, steady, none, 11},
      {"steady residual, limit 21", 21, true, steady, none, 11},
      {"steady residual, limit 5", 5, true, steady, none, 3},
      {"residual 5e-13", 20, true, [](int) { return 5e-13f; }, none, 1},
      // 1e-6, 1e-7, ..., 1e-12 (not below 1e-12), 1e-13 in iteration 8.
      {"falling tenfold", 20, true, [](int k) { return 1e-6f * std::pow(10.0f, 1.0f - k); }, none,
       8},
      // Halved every iteration from 1: a change of half the previous value, above the absolute
      // thresholds up to the limit, never passes.
      {"halved", 20, true, [](int k) { return std::pow(0.5f, k - 1.0f); }, none, 0},
      {"graded at rest, steady residual", 20, false, steady, none, 11},
      {"graded, steady residual and bed change", 20, false, steady, steady, 11},
      {"graded, steady residual, bed change halved", 20, false, steady,
       [](int k) { return std::pow(0.5f, k - 1.0f); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ending_iteration(c.maxit, c.single, c.res, c.err), c.ends);
  }
}

// ---------------------------------------------------------------------------------------------
// Progress and report line

TEST(SedStepLines, IterationLineLayout) {
  struct Case {
    int iter;
    float res, err;
    bool with_err;
    std::string expect;
  };
  const Case cases[] = {
      {1, 1.23456e-6f, 0, false, std::string("     ") + "         1" + " " + "   0.1235E-05" + " "},
      {10, 0, 7, false, std::string("     ") + "        10" + " " + "   0.0000E+00" + " "},
      {20, 1.23456e-6f, 2.5e-3f, true,
       std::string("     ") + "        20" + " " + "   0.1235E-05" + " " + "   0.2500E-02" + " "},
      {1234567, 123.456f, 1e-9f, true,
       std::string("     ") + "   1234567" + " " + "   0.1235E+03" + " " + "   0.1000E-08" + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iter);
    const std::string line = sed_iteration_line(c.iter, c.res, c.err, c.with_err);
    EXPECT_EQ(line, c.expect);
    EXPECT_EQ(line.size(), c.with_err ? 44u : 30u);
  }
}

// ---------------------------------------------------------------------------------------------
// The step on a small grid

// The sediment state the whole step reads, added to that of conc_state: full-grid ids unlike
// the active numbers (100 + i), the water level 0 (p = 0, so the depth is -zb), still water
// (uv 0, so alphat 0), the capacities as they stand (no capacity formula), the constant
// total-load correction, the adaptation length 10 m, no bed-slope term, at most maxit outer
// iterations, the sediment solve relaxed by relax; model time 1 h; the gradient stencils.
void step_state(int maxit = 20, float relax = 1.0f) {
  DERIV_INIT();
  auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sed_def;
  const int nt = g.ncellstot;
  g.idfull.resize(nt, 0);
  for (int i = 1; i <= g.ncells; ++i) g.idfull(i) = 100 + i;
  f.p.resize(nt, 0.0f);
  f.uv.resize(nt, 0.0f);
  s.icapac = 0;
  s.itlcorr = 0;
  s.bedslopeterm = false;
  s.iadapttot = 1;
  s.lentot = 10.0f;
  s.maxitersed = maxit;
  solver_def.relaxslv(4) = relax;
  run_def.timehrs = 1.0;
}

// Still water 1 m deep on 3 x 4 cells of 10 m, step 100 s (A h / dt = 1 m^3/s in every cell):
// C = 0 and C1 = d in every cell, so r_k = a d (1 - a)^(k - 1) (head of the file). Solved by
// Gauss-Seidel sweeps, which solve such a system exactly (a Krylov solve stops at a relative
// accuracy and would blur the sequence).
void still_water(int maxit, float relax, float d) {
  test::conc_grid({10, 10, 10}, {10, 10, 10, 10}, 1.0f, 100.0);
  step_state(maxit, relax);
  solver_def.solvertype = kSolverGaussSeidel;
  auto& s = sed_def;
  for (int i = 1; i <= grid_def.ncells; ++i) s.Ctk1(i, 1) = d;
}

// Each test writes the diagnostic file into a directory of its own and runs at the thread count
// it found.
class SedStep : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir / "ZOR_DIAG.txt"); }
  void TearDown() override {
    diag_set_path({});
    omp_set_num_threads(threads_);
  }
  std::vector<std::string> diag_lines() const {
    return test::lines_of(test::read_file(dir / "ZOR_DIAG.txt"));
  }
  static int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines)
      if (l == line) ++n;
    return n;
  }

  test::TempDir dir;

 private:
  int threads_ = omp_get_max_threads();
};

const std::string kHeader = " Sediment: iter      Ctk_res";

// An iteration line as laid out by sed_iteration_line (single class): its iteration and
// residual; iter -1 when the line is not laid out so.
struct IterLine {
  int iter = -1;
  double res = 0;
};
IterLine parse_line(const std::string& l) {
  IterLine r;
  if (l.size() != 30 || l.substr(0, 5) != "     " || l[15] != ' ' || l[29] != ' ') return r;
  r.iter = std::stoi(l.substr(5, 10));
  r.res = std::stod(l.substr(16, 13));
  return r;
}

// Header, progress lines and report line on the console and in the diagnostic file, the
// number of iterations and the residual table, on still water with r_k = a d (1 - a)^(k - 1)
// and tolerance 1e-8. The report line goes to the console when the number n of iterations
// is not a multiple of 10 and n < limit - 1.
TEST_F(SedStep, IterationsAndTheirLines) {
  struct Case {
    const char* name;
    int maxit;
    float relax, d;
    int n;                   // iterations made
    std::vector<int> shown;  // iterations with a progress line
    bool report_shown;
  };
  const Case cases[] = {
      // Residual 0 in iteration 1: tested at once, converged.
      {"settled", 20, 1.0f, 0.0f, 1, {1}, true},
      // r_k = 5e-8 / 2^(k-1): within tolerance from iteration 4, tested from 10.
      {"within tolerance early, tested at 10", 20, 0.5f, 1e-7f, 10, {1, 10}, false},
      // Limit 7: tested from iteration 3 (r3 1.25e-8 fails, r4 6.25e-9 passes).
      {"limit 7, tested from 3", 7, 0.5f, 1e-7f, 4, {1}, true},
      // r_k = 5e-12 / 2^(k-1): 6.25e-13 < 1e-12 in iteration 4, tested there.
      {"below 1e-12 in iteration 4", 20, 0.5f, 1e-11f, 4, {1}, true},
      // r_k = 7.5e-6 / 2^(k-1): r10 1.46e-8 fails, r11 7.3e-9 passes.
      {"within tolerance at 11", 20, 0.5f, 1.5e-5f, 11, {1, 10}, true},
      {"within tolerance at 11 = limit - 1", 12, 0.5f, 1.5e-5f, 11, {1, 10}, false},
      // r_k = 0.1 x 0.9^(k-1): a change of 10 % each iteration, never converged.
      {"limit 20 reached", 20, 0.1f, 1.0f, 20, {1, 10, 20}, false},
      {"limit 21 reached", 21, 0.1f, 1.0f, 21, {1, 10, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    still_water(c.maxit, c.relax, c.d);
    auto residual = [&](int k) { return c.relax * c.d * std::pow(1.0 - c.relax, k - 1.0); };
    auto expect_line = [&](const std::string& l, int k) {
      const IterLine p = parse_line(l);
      EXPECT_EQ(p.iter, k) << "'" << l << "'";
      EXPECT_NEAR(p.res, residual(k), 1e-3 * residual(k)) << "'" << l << "'";
    };

    ConsoleCapture con;
    SED_IMP();
    const auto lines = con.lines();
    const std::size_t want = 1 + c.shown.size() + (c.report_shown ? 1 : 0) + 1;
    ASSERT_EQ(lines.size(), want) << con.output();
    EXPECT_EQ(lines[0], kHeader);
    for (std::size_t m = 0; m < c.shown.size(); ++m) expect_line(lines[m + 1], c.shown[m]);
    if (c.report_shown) expect_line(lines[want - 2], c.n);
    // Then the step statistics: every cell holds the same concentration and the same bed
    // change, so both go to the lowest cell, full-grid id 101. Still water exchanges nothing
    // with the bed, but what the iterations left of its storage equation, the sediment the
    // water did not take back, h1 (C1 - C_n) = d (1 - a)^n kg/m^2 after n of them, goes to
    // the bed: dzb = d (1 - a)^n / (rho_s (1 - porosity)).
    const std::string& stat = lines.back();
    EXPECT_EQ(stat.size(), 46u) << stat;
    EXPECT_EQ(stat.substr(0, 14), "   Ct(   101)=") << stat;
    EXPECT_EQ(stat.substr(23, 14), ", dzb(   101)=") << stat;
    const double dzb = c.d * std::pow(1.0 - c.relax, c.n) / 1590.0;
    EXPECT_NEAR(std::stod(stat.substr(37)), dzb, 5e-6) << stat;
    for (int i = 1; i <= grid_def.ncells; ++i)
      EXPECT_NEAR(sed_def.dzb(i), dzb, 1e-4 * dzb + 1e-15) << "cell " << i;

    const auto diag = diag_lines();
    ASSERT_EQ(diag.size(), 3u);
    EXPECT_EQ(diag[0], kHeader);
    expect_line(diag[1], c.n);
    EXPECT_EQ(diag[2], stat);
    EXPECT_NEAR(run_def.rmsres(4), residual(c.n), 1e-3 * residual(c.n));
  }
}

// The solves set the solver's outcome; the step leaves the flow's for the time-step control.
TEST_F(SedStep, FlowOutcomeKept) {
  for (int convstat : {2, 3}) {
    SCOPED_TRACE(convstat);
    still_water(20, 0.5f, 1e-3f);
    run_def.convstat = convstat;
    ConsoleCapture con;
    SED_IMP();
    EXPECT_EQ(run_def.convstat, convstat);
  }
}

// A capacity above 200 kg/m^3 is cut to 200 before the equation is assembled. Cells 1 m deep
// at 1 m/s with an adaptation length of 10 m and ws 0.01 m/s: alphat = U h / (L ws) = 10, so a
// cell of 100 m^2 exchanges alphat ws A = 10 m^3/s with the bed against a storage A h / dt of
// 1 m^3/s, and from C1 = 0 its concentration becomes 10 C* / 11 (the bed can supply any
// amount).
TEST_F(SedStep, CapacityCappedBeforeAssembly) {
  test::conc_grid({10, 10, 10}, {10, 10, 10, 10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  flow_def.uv.fill(1.0f);
  s.CtstarP.fill(1.0f);
  s.CtstarP(2, 1) = 500.0f;
  s.CtstarP(5, 1) = 150.0f;
  s.CtstarP(7, 1) = 200.0f;
  ConsoleCapture con;
  sed_formula_phase();
  EXPECT_EQ(s.CtstarP(2, 1), 200.0f);
  EXPECT_EQ(s.CtstarP(5, 1), 150.0f);
  EXPECT_EQ(s.CtstarP(7, 1), 200.0f);
  EXPECT_EQ(s.CtstarP(1, 1), 1.0f);
  EXPECT_NEAR(s.alphat(2), 10.0f, 1e-5f);

  sed_outer_iterations();
  EXPECT_EQ(s.Ctkstar(2, 1), 200.0f);
  EXPECT_EQ(s.Ctkstar(5, 1), 150.0f);
  EXPECT_NEAR(s.Ctk(2, 1), 2000.0f / 11.0f, 1e-3f);  // not 5000/11, clipped to 200
  EXPECT_NEAR(s.Ctk(5, 1), 1500.0f / 11.0f, 1e-3f);
  EXPECT_NEAR(s.Ctk(1, 1), 10.0f / 11.0f, 1e-5f);
}

// Concentrations out of [0, 200] after the solve are clipped, ghost cells included. Still water
// keeps C1: cell 6 keeps 7, cell 12 (north-east corner) goes from -3 to 0 and its walls with
// it. Water enters cell 1 (south-west corner) through an open string on its west face at
// 5 m^3/s: the inflow rate 250 kg/m/s over the string's 10 m, 2500 kg/s, in that water would
// take 500 kg/m^3, which the inflow holds at the limit of 200 at the ghost; the 1000 kg/s it
// brings into a cell whose depth the prescribed flow leaves as it was (the conservative form
// keeps all of it, against a storage of 1 m^3/s and an exchange alphat ws A = 0.1 m^3/s,
// capacity 0) give the cell far more than 200, clipped to 200.
TEST_F(SedStep, ConcentrationsClipped) {
  test::conc_grid({10, 10, 10}, {10, 10, 10, 10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  const auto& g = grid_def;
  s.Ctk(12, 1) = s.Ctk1(12, 1) = -3.0f;
  s.Ctk(6, 1) = s.Ctk1(6, 1) = 7.0f;
  test::add_string(1, 4);
  flow_def.flux(1, 4) = -5.0f;
  s.isedinflow = 2;
  s.qsedinflow = 250.0f;
  const int inflow_ghost = g.cell2cell(1, 4);
  ConsoleCapture con;
  sed_formula_phase();
  ASSERT_EQ(s.CtstarP(inflow_ghost, 1), 200.0f);
  sed_outer_iterations();
  EXPECT_EQ(s.Ctk(1, 1), 200.0f);
  EXPECT_EQ(s.Ctk(inflow_ghost, 1), 200.0f);
  EXPECT_EQ(s.Ctk(12, 1), 0.0f);
  EXPECT_NEAR(s.Ctk(6, 1), 7.0f, 1e-5f);
  for (int k = 1; k <= 4; ++k) {
    const int nb = g.cell2cell(12, k);
    if (nb > g.ncells) {
      EXPECT_EQ(s.Ctk(nb, 1), 0.0f) << "wall " << k;
    }
  }
  for (int i = 1; i <= g.ncellstot; ++i) {
    EXPECT_GE(s.Ctk(i, 1), 0.0f) << "cell " << i;
    EXPECT_LE(s.Ctk(i, 1), 200.0f) << "cell " << i;
  }
}

// The row of four cells of the two tests below as the solve leaves them: cell 4 dry, every face
// between wet cells a = 2, S_P = -3 everywhere, the concentrations 1, 0.5, -0.25, 0.7 and the
// sources 4, su2, 0.2, 9.
void solved_row_of_four(float su2) {
  test::conc_grid({10, 10, 10, 10}, {10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  f.iwet(4) = 0;
  for (int i = 1; i <= g.ncells; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      f.acoef(i, k) = nb <= g.ncells && f.iwet(nb) == 1 && f.iwet(i) == 1 ? 2.0f : 0.0f;
    }
    f.sp(i) = -3.0f;
  }
  const float C[4] = {1.0f, 0.5f, -0.25f, 0.7f}, SU[4] = {4.0f, su2, 0.2f, 9.0f};
  for (int i = 1; i <= 4; ++i) {
    s.Ctk(i, 1) = C[i - 1];
    f.su(i) = SU[i - 1];
  }
}

// What the solve of a class left of its equation goes to the bed. Four 10 m cells in a row
// (100 m^2), neighbour coefficients 2 m^3/s between wet cells and 0 towards the dry cell 4 and
// the walls, S_P = -3 m^3/s, so a_P = 5, 7, 5 m^3/s; the sources S_U the assembly gave 4, 1
// and 0.2 kg/s, and concentrations after the solve 1, 0.5 and -0.25 kg/m^3. The clipping comes
// first (cell 3 to 0), then, with R = a_P C_P - sum a_k C_k - S_U:
//   cell 1: 5 x 1 - 2 x 0.5 - 4 = 0: the equation holds, nothing for the bed;
//   cell 2: 7 x 0.5 - 2 x 1 - 2 x 0 - 1 = 0.5 kg/s, S_r = 0.005 kg/m^2/s;
//   cell 3: 5 x 0 - 2 x 0.5 - 0.2 = -1.2 kg/s, S_r = -0.012 kg/m^2/s;
//   cell 4 (dry): 0.
TEST_F(SedStep, WhatTheSolveLeftGoesToTheBed) {
  solved_row_of_four(1.0f);
  auto& s = sed_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  const int ghost = g.cell2cell(1, 4);
  s.Ctk(ghost, 1) = -1.0f;
  sed_keep_source(1);
  f.su.fill(99.0f);  // the solve relaxes su; the kept source is what counts
  sed_after_class_solve(1);
  EXPECT_EQ(s.Ctk(3, 1), 0.0f);
  EXPECT_EQ(s.Ctk(ghost, 1), 0.0f);
  EXPECT_NEAR(s.Sres(1, 1), 0.0f, 1e-9f);
  EXPECT_NEAR(s.Sres(2, 1), 0.005f, 1e-9f);
  EXPECT_NEAR(s.Sres(3, 1), -0.012f, 1e-9f);
  EXPECT_EQ(s.Sres(4, 1), 0.0f);
}

// The same row of cells with the beds of cells 2 and 3 held by a gate or weir: their water gives
// back what the solve left it, 1 m deep (content C kg/m^2, btk 1) over a step of 100 s, after
// every residual is formed from the concentrations the solve found (cell 1's row counts cell
// 2 at 0.5 kg/m^3 whatever cell 2 ends with), and neither gives its bed anything:
//   cell 2: R = 7 x 0.5 - 2 x 1 - 2 x 0 - S_U, C' = 0.5 - R / 100 x 100 / 1:
//           S_U 1.3: R = 0.2 kg/s, C' = 0.3;  S_U 0.5: R = 1, C' = -0.5, held at 0;
//   cell 3: R = 5 x 0 - 2 x 0.5 - 0.2 = -1.2 kg/s, C' = 0 + 1.2 = 1.2 kg/m^3.
TEST_F(SedStep, WhatTheSolveLeftOverAHeldBedStaysInTheWater) {
  struct Case {
    float su2, c2;
  };
  for (const Case& c : {Case{1.3f, 0.3f}, Case{0.5f, 0.0f}}) {
    solved_row_of_four(c.su2);
    auto& s = sed_def;
    s.held_bed.resize(grid_def.ncellstot, 0);
    s.held_bed(2) = s.held_bed(3) = 1;
    sed_keep_source(1);
    sed_after_class_solve(1);
    EXPECT_NEAR(s.Sres(1, 1), 0.0f, 1e-9f) << "S_U " << c.su2;
    EXPECT_EQ(s.Ctk(1, 1), 1.0f) << "S_U " << c.su2;
    EXPECT_NEAR(s.Ctk(2, 1), c.c2, 1e-6f) << "S_U " << c.su2;
    EXPECT_NEAR(s.Ctk(3, 1), 1.2f, 1e-6f) << "S_U " << c.su2;
    EXPECT_EQ(s.Sres(2, 1), 0.0f) << "S_U " << c.su2;
    EXPECT_EQ(s.Sres(3, 1), 0.0f) << "S_U " << c.su2;
  }
}

// Two cells side by side, a cell on its own (3) and two more cells side by side: the cell on its
// own shares no face, so a solve by point sweeps keeps what happens in it there.
void cells_apart() {
  test::make_rect_grid(
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {40, 0, 10, 10}, {70, 0, 10, 10}, {80, 0, 10, 10}});
  test::conc_state(1.0f, 100.0);
  step_state();
  solver_def.solvertype = kSolverGaussSeidel;
}

// A concentration that is not a finite number stops the step: the state of the first such
// cell is dumped and the stop names that cell (by its full-grid id) and the iteration. Here
// cell 3, on its own, goes wrong, and cell 5 too (in the first case).
TEST_F(SedStep, NotFiniteConcentrationStops) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    bool capacity;  // a capacity that is not a number (else an adaptation coefficient)
  };
  for (const Case c : {Case{"capacity", true}, Case{"adaptation coefficient", false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    cells_apart();
    auto& s = sed_def;
    ConsoleCapture con;
    if (c.capacity) {
      flow_def.uv.fill(1.0f);
      s.CtstarP(3, 1) = nan;
      s.CtstarP(5, 1) = nan;
      EXPECT_THROW(SED_IMP(), FatalStop);
    } else {
      s.alphat(3) = nan;
      EXPECT_THROW(sed_outer_iterations(), FatalStop);
    }
    EXPECT_TRUE(std::isfinite(s.Ctk(1, 1)) && std::isfinite(s.Ctk(2, 1)));
    EXPECT_FALSE(std::isfinite(s.Ctk(3, 1)));
    const auto lines = con.lines();
    EXPECT_EQ(count(lines, " ERROR in solving the sediment transport equation"), 1) << con.output();
    EXPECT_EQ(count(lines, " Cell ID: 103"), 1) << con.output();
    EXPECT_NE(con.output().find(" ERROR: The sediment concentration is not a finite number in "
                                "cell 103 (size class 1) after iteration 1"),
              std::string::npos)
        << con.output();
    const auto diag = diag_lines();
    EXPECT_EQ(count(diag, " Cell ID: 103"), 1);
  }
}

// Bed and depth after the iterations, with the bed change dzb given: zb = zb1 + dzb in six
// cells of 10 m in a row, all wet at the level 0 (hmin 0.05 m). The water the beds put out,
// 100 m^2 x (0.05 - 0.05 + 0.01 + 0.085 - 0.03 + 0.02) m = 8.5 m^3, goes to the row's water:
// its level rises by 8.5 / 600 m, and each cell holds h - dzb + 8.5/600 (the flow's depth at
// least hmin), the basin's water as before. The concentration 3 kg/m^3 is scaled by the water
// held over the old and the new bed, so that each cell keeps its sediment d C, at every depth,
// shallow ones included. No change exceeds half the depth.
TEST_F(SedStep, BedAndDepthUpdate) {
  struct Cell {
    float h, dzb;  // depth before, bed change
  };
  const Cell cells[] = {{0.2f, 0.05f},   {0.2f, -0.05f},  {0.08f, 0.01f},
                        {0.18f, 0.085f}, {0.08f, -0.03f}, {0.06f, 0.02f}};
  const double lift = 8.5 / 600.0;
  const int n = 6;
  test::conc_grid(std::vector<double>(n, 10.0), {10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  auto& f = flow_def;
  for (int i = 1; i <= n; ++i) {
    const Cell& c = cells[i - 1];
    f.h(i) = c.h;
    s.zb1(i) = grid_def.zb(i) = -c.h;
    s.dzb(i) = c.dzb;
    s.Ctk(i, 1) = 3.0f;
  }
  sed_bed_change_from_bed();
  ConsoleCapture con;
  sed_after_iterations(1);
  EXPECT_EQ(con.output().find("WARNING"), std::string::npos) << con.output();
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    const Cell& c = cells[i - 1];
    const double held = c.h - c.dzb + lift;
    EXPECT_EQ(grid_def.zb(i), -c.h + c.dzb);
    EXPECT_NEAR(f.p(i) / test::kG, lift, 1e-6);
    EXPECT_NEAR(f.h(i), held, 1e-6);
    EXPECT_NEAR(s.Ctk(i, 1), 3.0 * c.h / held, 1e-5);
  }
}

// A bed that rises through its water puts the water out to the water around it, and the flow's
// faces follow. Six cells of 10 m in a row under 0.1 m of water at the datum, 3 kg/m^3; the bed
// of the third rises by 0.175 m, to 0.075 m above the water. The cell empties, its level on its
// new bed; its 10 m^3 of water, with the 3 kg/m^3 x 10 m^3 / b of sediment in it, go to the
// other five cells, whose level rises by 10 / 500 = 0.02 m: each holds 0.12 m at 3 kg/m^3
// (its own sediment over 0.12 m gives 2.5, the share of the emptied cell's 0.5). The basin's
// water stays 60 m^3. The flow's face levels are then those of the new levels and the face
// depths those of the new bed: on this grid a face's level and bed are the means of those of
// the two cells it parts, so the faces of the third cell stand at (0.075 + 0.02) / 2 = 0.0475 m
// over a bed at -0.0125 m; but the neighbours' level lies below the third cell's bed, so those
// faces are the edge of a step and carry no more than the water on the third cell, nothing over
// its bed: the drying depth, 0.05 m. Every other face between two cells holds the 0.12 m both
// cells hold. (The faces start at 1 m, the depth they had before, which no face may keep.)
// Before, the emptied cell kept its water as a column 0.175 m above its neighbours'.
TEST_F(SedStep, ABedRisingThroughItsWaterPutsItOutAndTheFlowFacesFollow) {
  const int n = 6;
  test::conc_grid(std::vector<double>(n, 10.0), {10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  auto& f = flow_def;
  const auto& g = grid_def;
  for (int i = 1; i <= n; ++i) {
    f.h(i) = 0.1f;
    s.zb1(i) = grid_def.zb(i) = -0.1f;
    s.dzb(i) = i == 3 ? 0.175f : 0.0f;
    s.Ctk(i, 1) = 3.0f;
  }
  sed_bed_change_from_bed();
  ConsoleCapture con;
  sed_after_iterations(1);
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f.p(i) / test::kG, i == 3 ? 0.075 : 0.02, 1e-6);
    EXPECT_NEAR(f.h(i), i == 3 ? hydro_def.hmin : 0.12f, 1e-6f);
    if (i != 3) {
      EXPECT_NEAR(s.Ctk(i, 1), 3.0f, 1e-6f);
    }
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (nb > n) continue;  // a wall
      SCOPED_TRACE("face " + std::to_string(k));
      const bool third = i == 3 || nb == 3;
      EXPECT_NEAR(f.pk(i, k) / test::kG, third ? 0.0475 : 0.02, 1e-6);
      EXPECT_NEAR(g.zbk(i, k), third ? -0.0125 : -0.1, 1e-6);
      EXPECT_NEAR(f.hk(i, k), third ? hydro_def.hmin : 0.12f, 1e-6f);
    }
  }
}

// A bed that moves under still water moves the level of its whole region, and the ghosts that
// stand in for the water beyond a river's face and beyond the walls move with their cells: the
// level stays flat, so no cell has a level gradient and every face, those to ghosts too, stands
// at the new level. 3 x 4 cells of 10 m under 1 m of water at the datum, 1200 m^2 of water; a
// river's face on the west of cell 1 (its ghost wet), every other ghost a wall.
//  - The bed of the inner cell 5 sinks by 0.12 m and draws in 100 m^2 x 0.12 m = 12 m^3: the
//    level falls by 12 / 1200 = 0.01 m.
//  - The bed of cell 1 rises by 0.3 m and puts out 30 m^3: the level rises by 30 / 1200 =
//    0.025 m.
// (Left at the level before, the river's ghost put its face halfway between the two levels and
// gave cell 1 a gradient of g x (half the move) x 10 m / 100 m^2 along the channel, which the
// next flow step took for a push at the inflow.)
TEST_F(SedStep, AMovedLevelTakesTheBoundaryGhostsWithItAndStaysFlat) {
  struct Case {
    int cell;
    float dzb;
    double level;
  };
  const Case cases[] = {{5, -0.12f, -0.01}, {1, 0.3f, 0.025}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bed of cell " + std::to_string(c.cell));
    test::conc_grid({10, 10, 10}, {10, 10, 10, 10}, 1.0f, 100.0);
    step_state();
    const auto& g = grid_def;
    auto& f = flow_def;
    auto& b = bnd_def;
    constexpr int kWest = 4;
    ASSERT_LT(g.fnx(1, kWest), -0.99f);
    b.nfluxbnd = 1;
    b.fluxbnd.resize(1);
    b.fluxbnd(1).ncells = 1;
    b.fluxbnd(1).cells = Array1<int>(1, 1);
    b.fluxbnd(1).faces = Array1<int>(1, kWest);
    const int river = g.cell2cell(1, kWest);
    f.iwet(river) = 1;
    std::vector<std::pair<int, int>> walls;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k)
        if (g.cell2cell(i, k) > g.ncells && g.cell2cell(i, k) != river) walls.push_back({i, k});
    b.nwallface = static_cast<int>(walls.size());
    b.wallcell.resize(b.nwallface, 0);
    b.wallface.resize(b.nwallface, 0);
    for (int j = 1; j <= b.nwallface; ++j) {
      b.wallcell(j) = walls[static_cast<std::size_t>(j - 1)].first;
      b.wallface(j) = walls[static_cast<std::size_t>(j - 1)].second;
    }
    sed_def.dzb(c.cell) = c.dzb;
    sed_bed_change_from_bed();
    sed_after_iterations(1);
    for (int i = 1; i <= g.ncells; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(f.p(i) / test::kG, c.level, 1e-6);
      EXPECT_NEAR(f.dpx(i), 0.0f, 1e-5f);
      EXPECT_NEAR(f.dpy(i), 0.0f, 1e-5f);
      for (int k = 1; k <= g.ncface(i); ++k) {
        SCOPED_TRACE("face " + std::to_string(k));
        EXPECT_NEAR(f.pk(i, k) / test::kG, c.level, 1e-6);
        const int nb = g.cell2cell(i, k);
        if (nb > g.ncells) {
          EXPECT_NEAR(f.p(nb) / test::kG, c.level, 1e-6);
        }
      }
    }
  }
}

// A change of more than half the depth before the step's change warns once per cell and step,
// and the bed changes all the same. Depth 1 m: -0.6 and +0.6 warn; +0.4 does not (more than
// half the new depth 0.6, not of the old one), nor 0.5 (exactly half). The beds put out
// 100 m^2 x 0.9 m of water, which raises the four cells' level by 0.225 m.
TEST_F(SedStep, LargeBedChangeWarns) {
  const float dzb[5] = {0, -0.6f, 0.6f, 0.4f, 0.5f};
  test::conc_grid({10, 10, 10, 10}, {10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  for (int i = 1; i <= 4; ++i) s.dzb(i) = dzb[i];
  ConsoleCapture con;
  sed_after_iterations(1);
  const std::string warning = " WARNING: Large bed change";
  const auto lines = con.lines();
  EXPECT_EQ(count(lines, warning), 2) << con.output();
  for (std::size_t m = 1; m < lines.size(); ++m)
    if (lines[m] == warning) {
      EXPECT_EQ(lines[m - 1], "");
    }
  EXPECT_EQ(count(diag_lines(), warning), 2);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(grid_def.zb(i), -1.0f + dzb[i]) << "cell " << i;
    EXPECT_NEAR(flow_def.h(i), 1.0f - dzb[i] + 0.225f, 1e-6f) << "cell " << i;
  }
}

// The step's bed change names a cell it cut below its hard bottom: depth 1 m, hard bottoms
// 1.1 m deep under cells 2 and 3 and 1.5 m under cell 4, each bed lowered by 0.2 m. Cells 2 and
// 3 end 0.1 m below theirs (one warning for the step, at cell 102, the first of the two cut
// deepest, "2 cell(s)"); cell 4 stays 0.3 m above its own; the beds stay where the step put them.
TEST_F(SedStep, BedCutBelowItsHardBottomWarnsForTheStep) {
  test::conc_grid({10, 10, 10, 10}, {10}, 1.0f, 100.0);
  step_state();
  auto& s = sed_def;
  s.calcmorph = true;
  s.hardbottom = true;
  s.nhbcell = 3;
  s.hbcell.resize(3);
  for (int j = 1; j <= 3; ++j) {
    s.hbcell(j) = j + 1;
    s.hardbot(j + 1) = j == 3 ? -1.5f : -1.1f;
    s.dzb(j + 1) = -0.2f;
  }
  ConsoleCapture con;
  sed_after_iterations(1);
  EXPECT_NE(con.output().find(" WARNING: The bed of cell 102 went  1.000E-01 m below its hard "
                              "bottom in step "),
            std::string::npos)
      << con.output();
  EXPECT_NE(con.output().find("(2 cell(s) below it)"), std::string::npos) << con.output();
  int warnings = 0;
  for (const std::string& line : con.lines())
    warnings += line.find("below its hard bottom") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 1);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(grid_def.zb(i), -1.0f - 0.2f) << "cell " << i;
}

// Inside the step: still water 1 m deep, step 100 s, a constant adaptation time T = 100 s
// (alphat ws = h / T = 0.01 m/s whatever the speed), morfac 10, C1 = 0, and a capacity of
// 200 kg/m^3 in cell 5 only. Each cell is on its own (no flow, no diffusion), so cell 5 solves
// h/dt C = h/T (C* - C): C = C* dt / (dt + T) = 100 kg/m^3, and every bed change of the
// iterations gives dzb = morfac dt (h/T) (C - C*) / (rhosed (1 - n)) = -1000 / 1590 =
// -0.628931 m: one warning, the bed that much lower. The scour draws 62.8931 m^3 from the
// twelve cells' water, whose level falls by 0.628931 / 12 = 0.0524109 m: cell 5 holds
// 1.5765201 m, with its concentration scaled by 1 / 1.5765201 (its 100 kg/m^3 x 1 m kept), the
// others 0.9475891 m. Cell 4 has no capacity and keeps C = 0.
TEST_F(SedStep, LargeBedChangeWarnsOncePerStep) {
  still_water(20, 1.0f, 0.0f);
  auto& s = sed_def;
  s.iadapttot = 2;
  s.ttot = 100.0f;
  s.morfac = 10.0f;
  s.CtstarP(5, 1) = 200.0f;
  ConsoleCapture con;
  SED_IMP();
  EXPECT_EQ(count(con.lines(), " WARNING: Large bed change"), 1) << con.output();
  EXPECT_EQ(count(diag_lines(), " WARNING: Large bed change"), 1);
  const float dzb = -1000.0f / 1590.0f;
  EXPECT_NEAR(s.dzb(5), dzb, 1e-5f);
  EXPECT_NEAR(grid_def.zb(5), -1.0f + dzb, 1e-5f);
  EXPECT_NEAR(flow_def.h(5), 1.5765201f, 1e-5f);
  EXPECT_NEAR(s.Ctk(5, 1), 100.0f / 1.5765201f, 1e-3f);
  EXPECT_NEAR(flow_def.h(4), 0.9475891f, 1e-5f);
  EXPECT_EQ(s.Ctk(4, 1), 0.0f);
  EXPECT_EQ(s.dzb(4), 0.0f);
}

// The capacity of a hard-bottom cell whose bed lies below its hard bottom is cut by 0.7 after
// each of the 3 iterations (still water with r_k halving never converges; limit 3): 0.343.
// Listed cell 2 lies 0.5 m below its hard bottom; listed cell 5 above its own; cell 3 below
// but not listed. With morfac 0 the bed does not change and nothing is cut.
TEST_F(SedStep, HardBottomCutEveryIteration) {
  for (const float morfac : {1.0f, 0.0f}) {
    SCOPED_TRACE(morfac);
    still_water(3, 0.5f, 1.0f);
    auto& s = sed_def;
    s.morfac = morfac;
    s.CtstarP.fill(2.0f);
    s.hardbot(2) = -0.5f;
    s.hardbot(3) = -0.5f;
    s.hardbot(5) = -2.0f;
    s.nhbcell = 2;
    s.hbcell.resize(2);
    s.hbcell(1) = 2;
    s.hbcell(2) = 5;
    ConsoleCapture con;
    sed_formula_phase();
    EXPECT_EQ(sed_outer_iterations(), 3);
    EXPECT_NEAR(s.CtstarP(2, 1), morfac > 0 ? 2.0f * 0.343f : 2.0f, 1e-6f);
    EXPECT_EQ(s.CtstarP(3, 1), 2.0f);
    EXPECT_EQ(s.CtstarP(5, 1), 2.0f);
  }
}

// The bed changes in a step from the model time tmorphstart on, and with morfac at least
// 1e-6. One step by hand in cells 1 m deep at 1 m/s with the capacity 2 kg/m^3, from clear
// water (C = C1 = 0): alphat ws = 0.1 m/s (see CapacityCappedBeforeAssembly), C = 20/11,
//   dzb = morfac dt alphat ws (C - C*) / (rhosed (1 - n)) = -morfac x 100 x 0.1 x 2/11 / 1590
//       = -morfac x 1.143511e-3 m,
// and C scaled by the water held before, 1 m, over the water held after. The basin is closed:
// its twelve cells keep their 12 m of water over 100 m^2 each at one level. Without bed change
// dzb stays 0 and so do the bed and the depth; the hard-bottom cell 2 (below its hard bottom)
// keeps its capacity.
TEST_F(SedStep, MorphologySwitch) {
  struct Case {
    float morfac, tmorphstart;
    double timehrs;
    bool on;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0, true},  {2.0f, 0.0f, 0.0, true},   {0.0f, 0.0f, 0.0, false},
      {1e-6f, 0.0f, 0.0, true}, {5e-7f, 0.0f, 0.0, false}, {1.0f, 2.0f, 1.5, false},
      {1.0f, 2.0f, 2.0, true},
  };
  const float c = 20.0f / 11.0f;
  const float dzb1 = -100.0f * 0.1f * (2.0f / 11.0f) / 1590.0f;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "morfac " << k.morfac << ", from " << k.tmorphstart
                                    << " h, at " << k.timehrs << " h");
    test::conc_grid({10, 10, 10}, {10, 10, 10, 10}, 1.0f, 100.0);
    step_state();
    auto& s = sed_def;
    flow_def.uv.fill(1.0f);
    s.CtstarP.fill(2.0f);
    s.morfac = k.morfac;
    s.tmorphstart = k.tmorphstart;
    run_def.timehrs = k.timehrs;
    s.hardbot(2) = -0.5f;
    s.nhbcell = 1;
    s.hbcell.resize(1, 2);
    ConsoleCapture con;
    SED_IMP();
    EXPECT_EQ(s.calcmorph, k.on);
    const int i = 7;
    if (k.on) {
      const float dzb = k.morfac * dzb1;
      EXPECT_NEAR(s.dzb(i), dzb, 1e-4f * std::fabs(dzb));
      EXPECT_EQ(grid_def.zb(i), -1.0f + s.dzb(i));
      double water = 0.0;
      for (int j = 1; j <= grid_def.ncells; ++j) {
        water += flow_def.h(j);
        EXPECT_NEAR(flow_def.p(j), flow_def.p(i), 1e-6f) << "cell " << j;
      }
      EXPECT_NEAR(water, 12.0, 1e-5);
      EXPECT_NEAR(s.Ctk(i, 1), c / flow_def.h(i), 1e-5f);
      EXPECT_LT(s.CtstarP(2, 1), 2.0f);
    } else {
      EXPECT_EQ(s.dzb(i), 0.0f);
      EXPECT_EQ(grid_def.zb(i), -1.0f);
      EXPECT_EQ(flow_def.h(i), 1.0f);
      EXPECT_NEAR(s.Ctk(i, 1), c, 1e-5f);
      EXPECT_EQ(s.CtstarP(2, 1), 2.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Thread count

// A channel of 50 x 42 cells of 10 m (enough cells for the solver's parallel loops too):
// water entering on the west side and leaving on the east side, varied fluxes, speeds,
// depths, mixing, capacities and concentrations, dry cells, hard bottoms, the HLPA correction
// and morfac 5.
void varied_channel() {
  const int ni = 50, nj = 42;
  test::conc_grid(std::vector<double>(ni, 10.0), std::vector<double>(nj, 10.0), 2.0f, 60.0);
  step_state();
  auto& g = grid_def;
  auto& f = flow_def;
  auto& s = sed_def;
  f.advscheme = 4;
  s.morfac = 5.0f;
  s.nhbcell = 0;
  s.hbcell.resize(g.ncells);
  for (int r = 1; r <= nj; ++r)
    for (int c = 1; c <= ni; ++c) {
      const int i = cart_cell(c, r);
      const bool dry = c > 1 && c < ni && (i * 5) % 17 == 0;
      f.iwet(i) = dry ? 0 : 1;
      f.h(i) = f.h1(i) = 2.0f + 0.01f * static_cast<float>((i * 7) % 11);
      g.zb(i) = s.zb1(i) = -f.h(i);
      f.uv(i) = dry ? 0.0f : 0.3f + 0.05f * static_cast<float>((i * 11) % 13);
      s.CtstarP(i, 1) = 0.5f + 0.1f * static_cast<float>((i * 13) % 9);
      s.Ctk(i, 1) = s.Ctk1(i, 1) = 0.1f * static_cast<float>((i * 3) % 8);
      if (i % 6 == 0) {  // a thin bed over the hard bottom, or the bed below it
        s.hardbot(i) = g.zb(i) + (i % 12 == 0 ? 0.01f : -0.0005f);
        s.hbcell(++s.nhbcell) = i;
      }
      for (int k = 1; k <= 4; ++k) f.visk0(i, k) = 0.05f * static_cast<float>((i + k) % 4);
      if (c < ni) test::set_flux(i, 2, 2.0f + 0.1f * static_cast<float>((i * 7) % 5));
      if (r < nj) test::set_flux(i, 1, 0.1f * static_cast<float>((i * 3) % 7 - 3));
    }
  for (int r = 1; r <= nj; ++r) {
    const int west = cart_cell(1, r), east = cart_cell(ni, r);
    test::add_string(west, 4);
    test::add_string(east, 2);
    f.flux(west, 4) = -2.0f;
    f.flux(east, 2) = 2.0f;
  }
  sed_bed_change_from_bed();
}

struct StepArrays {
  std::vector<float> ctk, zb, h, dzb, capacity, hk, pk;
  std::string console;
};

StepArrays step_at(int threads) {
  omp_set_num_threads(threads);
  varied_channel();
  ConsoleCapture con;
  SED_IMP();
  StepArrays r;
  const auto& g = grid_def;
  const auto& s = sed_def;
  for (int i = 1; i <= g.ncellstot; ++i) r.ctk.push_back(s.Ctk(i, 1));
  for (int i = 1; i <= g.ncells; ++i) {
    r.zb.push_back(g.zb(i));
    r.h.push_back(flow_def.h(i));
    r.dzb.push_back(s.dzb(i));
    r.capacity.push_back(s.CtstarP(i, 1));
    for (int k = 1; k <= g.ncface(i); ++k) {
      r.hk.push_back(flow_def.hk(i, k));
      r.pk.push_back(flow_def.pk(i, k));
    }
  }
  r.console = con.output();
  return r;
}

TEST_F(SedStep, SameArraysAtOneAndFourThreads) {
  const StepArrays one = step_at(1);
  const StepArrays four = step_at(4);
  EXPECT_EQ(one.ctk, four.ctk);
  EXPECT_EQ(one.zb, four.zb);
  EXPECT_EQ(one.h, four.h);
  EXPECT_EQ(one.dzb, four.dzb);
  EXPECT_EQ(one.capacity, four.capacity);
  EXPECT_EQ(one.hk, four.hk);
  EXPECT_EQ(one.pk, four.pk);
  EXPECT_EQ(one.console, four.console);
  // The step did something: the bed moved, and a hard-bottom cut applied somewhere.
  int moved = 0, cut = 0;
  for (std::size_t m = 0; m < one.dzb.size(); ++m) {
    if (std::fabs(one.dzb[m]) > 1e-6f) ++moved;
    const int i = static_cast<int>(m) + 1;
    if (one.capacity[m] < 0.5f + 0.1f * static_cast<float>((i * 13) % 9)) ++cut;
  }
  EXPECT_GT(moved, 1000);
  EXPECT_GT(cut, 0);
}

}  // namespace step_test
}  // namespace zor
