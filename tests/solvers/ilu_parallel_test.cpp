// The incomplete factorisation and its triangular sweeps in tasks of rows worked on side by
// side: the same bits as the rows in order, on any number of threads; and the reuse of an
// equation's factors from one solve to the next.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solver_fixtures.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/par_sum.h"
#include "solvers/solvers.h"
#include "solvers/vec_lib.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Restores the thread count and the solver switches a test changes.
struct ThreadsGuard {
  int saved = omp_get_max_threads();
  ~ThreadsGuard() {
    omp_set_num_threads(saved);
    solver_def.ilu_blocks = 0;
    solver_def.ilu_reuse = true;
  }
};

// The factors row by row: inverse pivot, then the L and the U entries as (column, value).
struct Factors {
  int ntasks = 0;
  bool pivoted = false;
  std::vector<float> pivots;
  std::vector<std::vector<std::pair<int, float>>> lower, upper;
  std::vector<int> perm;
  bool operator==(const Factors& o) const {
    return pivoted == o.pivoted && pivots == o.pivots && lower == o.lower && upper == o.upper &&
           perm == o.perm;
  }
};

Factors read_factors(const IluFactors& f, int n) {
  Factors r;
  r.ntasks = f.ntasks;
  r.pivoted = f.pivoted;
  r.lower.resize(n);
  r.upper.resize(n);
  for (int i = 1; i <= n; ++i) {
    r.pivots.push_back(f.alu(i));
    for (int k = f.jlu(i); k < f.ju(i); ++k) r.lower[i - 1].push_back({f.jlu(k), f.alu(k)});
    for (int k = f.ju(i); k < f.uend(i); ++k) r.upper[i - 1].push_back({f.jlu(k), f.alu(k)});
    r.perm.push_back(f.perm(i));
  }
  return r;
}

struct IluRun {
  Factors factors;
  std::vector<float> solved;  // the sweeps applied to a fixed vector
};

// Factorises the matrix (ap, acoef) into the pressure correction's factor set and applies the
// sweeps to b, on `threads` threads, in tasks (blocks 0) or as one task (blocks 1).
IluRun factorise_and_sweep(const Array2<float>& acoef, const Array1<float>& ap,
                           const std::vector<float>& b, int threads, int blocks) {
  omp_set_num_threads(threads);
  solver_def.ilu_blocks = blocks;
  const int n = grid_def.ncells;
  COEF2CSR(acoef, ap);
  auto& f = solver_def.ilu[1];
  ilutp_factorise(f, n);
  IluRun r{read_factors(f, n), std::vector<float>(n)};
  ilu_solve(f, n, b.data(), r.solved.data());
  return r;
}

void build_grid(const std::string& kind) {
  if (kind == "cartesian") test::build_cartesian(80, 60);  // 60 chains of 80 cells
  if (kind == "mesh") test::build_triangles(46, 45);       // chains of two triangles
}

// Tasks side by side give the factors and the sweeps of the rows in order, bit for bit, on
// 1, 2, 4 and 8 threads; on a Cartesian grid numbered row by row (a task per grid row) and on
// a triangle mesh (short chains put together into tasks). The matrix is not symmetric, so that
// L and U differ.
TEST(IluTasks, SameFactorsAndSweepsOnAnyNumberOfThreads) {
  ThreadsGuard guard;
  for (const std::string kind : {"cartesian", "mesh"}) {
    SCOPED_TRACE(kind);
    build_grid(kind);
    test::reset_solver_state(kSolverGMRES);
    SOLVER_ALLOC();
    test::CellSystem s = test::make_symmetric_system(5, 0.3f);
    for (int i = 1; i <= grid_def.ncells; ++i) s.acoef(i, 1) *= 1.7f;
    Array1<float> ap;
    test::unrelaxed_diagonal(s, ap);
    const int n = grid_def.ncells;
    std::vector<float> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.37f * i) + 0.1f;

    const IluRun in_order = factorise_and_sweep(s.acoef, ap, b, 1, 1);
    EXPECT_EQ(in_order.factors.ntasks, 1);
    EXPECT_FALSE(in_order.factors.pivoted);
    for (int threads : {1, 2, 4, 8}) {
      SCOPED_TRACE(threads);
      const IluRun tasks = factorise_and_sweep(s.acoef, ap, b, threads, 0);
      EXPECT_GT(tasks.factors.ntasks, 8);
      EXPECT_TRUE(tasks.factors == in_order.factors);
      EXPECT_EQ(tasks.solved, in_order.solved);
    }
  }
}

// A row whose U entry is more than twice its diagonal needs a column exchange: the
// factorisation in tasks notices it and factorises again in row order with pivoting, with the
// same result on every thread count.
TEST(IluTasks, PivotingRowFallsBackToTheRowOrder) {
  ThreadsGuard guard;
  test::build_cartesian(80, 60);
  test::reset_solver_state(kSolverGMRES);
  SOLVER_ALLOC();
  solver_def.droptol = 0.0f;
  test::CellSystem s = test::make_symmetric_system(9, 0.3f);
  Array1<float> ap;
  test::unrelaxed_diagonal(s, ap);
  const int n = grid_def.ncells;
  const int row = 2010;     // an interior cell (grid row 26, column 10)
  s.acoef(row, 2) = 20.0f;  // east coefficient about five times the diagonal
  std::vector<float> b(n, 0.0f);
  b[row - 1] = 1.0f;

  const IluRun in_order = factorise_and_sweep(s.acoef, ap, b, 1, 1);
  ASSERT_TRUE(in_order.factors.pivoted);
  for (int threads : {1, 4}) {
    const IluRun tasks = factorise_and_sweep(s.acoef, ap, b, threads, 0);
    EXPECT_TRUE(tasks.factors == in_order.factors) << threads;
    EXPECT_EQ(tasks.solved, in_order.solved) << threads;
  }
}

// The factors' sweeps approximate A^-1 on the tasks' path as on one task: applied to A x for a
// smooth x they give back x closely (the factors keep the large entries of a diagonally
// dominant matrix).
TEST(IluTasks, SweepsInvertTheMatrixApproximately) {
  ThreadsGuard guard;
  test::build_cartesian(80, 60);
  test::reset_solver_state(kSolverGMRES);
  SOLVER_ALLOC();
  test::CellSystem s = test::make_symmetric_system(3, 2.0f);
  Array1<float> ap;
  test::unrelaxed_diagonal(s, ap);
  const auto& g = grid_def;
  const int n = g.ncells;
  std::vector<float> x(n), ax(n);
  for (int i = 1; i <= n; ++i) x[i - 1] = std::cos(0.05f * i);
  for (int i = 1; i <= n; ++i) {
    double v = double(ap(i)) * x[i - 1];
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j <= n) v -= double(s.acoef(i, k)) * x[j - 1];
    }
    ax[i - 1] = static_cast<float>(v);
  }
  const IluRun r = factorise_and_sweep(s.acoef, ap, ax, 4, 0);
  double err = 0.0;
  for (int i = 0; i < n; ++i) err = std::max(err, std::fabs(double(r.solved[i]) - x[i]));
  EXPECT_LT(err, 0.01);
}

// Sums over a long range give the same bits on any number of threads.
TEST(ParallelSums, SameBitsOnAnyNumberOfThreads) {
  ThreadsGuard guard;
  const int n = 100003;
  std::vector<float> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = std::sin(0.001f * i) * (1.0f + (i % 7) * 1000.0f);
    b[i] = std::cos(0.013f * i);
  }
  long double exact = 0.0L;
  for (int i = 0; i < n; ++i) exact += static_cast<long double>(a[i]) * b[i];
  omp_set_num_threads(1);
  const double one = dot_d(n, a.data(), b.data());
  EXPECT_NEAR(one, static_cast<double>(exact), 1e-9 * std::fabs(static_cast<double>(exact)));
  for (int threads : {2, 3, 4, 8}) {
    omp_set_num_threads(threads);
    EXPECT_EQ(dot_d(n, a.data(), b.data()), one) << threads;
  }
}

// Reuse of the factors of an equation through SOLVE, on a 12 x 10 grid with GMRES.
struct Reuse : ::testing::Test {
  ThreadsGuard guard;
  test::CellSystem s;
  Array1<float> phi, res;
  void SetUp() override {
    test::build_cartesian(12, 10);
    test::reset_solver_state(kSolverGMRES);
    SOLVER_ALLOC();
    solver_def.niterslv(1) = 20;
    solver_def.relaxslv(1) = 1.0f;
    run_def.dtime = 2.0;
    s = test::make_symmetric_system(21, 0.5f);
    res.resize(grid_def.ncellstot, 0.0f);
    solver_def.stats = {};
  }
  // Solves from the start vector; returns the true residual relative to the start's.
  double solve() {
    phi = test::start_vector(s);
    const double r0 = test::true_residual(s, phi);
    Array1<float> su = s.su;
    EXPECT_EQ(SOLVE(flow_def.iwet, s.acoef, su, s.sp, res, phi, 1).status, 1);
    return test::true_residual(s, phi) / r0;
  }
};

// GMRES stops at 0.001 of the first residual; a solve with kept factors meets the same target.
constexpr double kTarget = 1.05e-3;

TEST_F(Reuse, KeptFactorsSolveASimilarSystemToTheSameTarget) {
  EXPECT_LT(solve(), kTarget);
  EXPECT_EQ(solver_def.stats.factorisations, 1);
  // The next outer iteration's system: coefficients changed by 1 %.
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int k = 1; k <= grid_def.ncface(i); ++k) s.acoef(i, k) *= 1.0f + 0.01f * ((i + k) % 3);
  EXPECT_LT(solve(), kTarget);
  EXPECT_EQ(solver_def.stats.factorisations, 1);
  EXPECT_TRUE(solver_def.ilu[1].current);
}

// The next step, a change of the step's length or of the wet cells makes the next solve
// factorise; reuse off factorises at every solve.
TEST_F(Reuse, NextStepWetCellsOrReuseOffFactoriseAgain) {
  struct Case {
    const char* change;
    long factorisations;
  };
  const Case cases[] = {
      {"none", 1}, {"wet cells", 2}, {"step length", 2}, {"next step", 2}, {"reuse off", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    SetUp();
    solve();
    const std::string change = c.change;
    if (change == "wet cells") flow_def.iwet(7) = 0;
    if (change == "step length") run_def.dtime = 1.0;
    if (change == "next step") run_def.ntime += 1;
    if (change == "reuse off") solver_def.ilu_reuse = false;
    EXPECT_LT(solve(), kTarget);
    EXPECT_EQ(solver_def.stats.factorisations, c.factorisations);
    flow_def.iwet.fill(1);
    solver_def.ilu_reuse = true;
  }
}

// Factors of a very different matrix (ten times the coupling, none of the diagonal source) are
// not good enough: the solve factorises the present matrix and still meets the target.
TEST_F(Reuse, FactorsOfAVeryDifferentMatrixAreRenewed) {
  solve();
  test::CellSystem other = test::make_symmetric_system(22, 0.0f);
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int k = 1; k <= grid_def.ncface(i); ++k) other.acoef(i, k) *= 1.0f + 9.0f * (i % 2);
  // Right-hand side of the same exact solution for the changed coefficients.
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncells; ++i) {
    double r = -double(other.sp(i)) * other.exact(i);
    for (int k = 1; k <= g.ncface(i); ++k)
      r += double(other.acoef(i, k)) * (other.exact(i) - other.exact(g.cell2cell(i, k)));
    other.su(i) = static_cast<float>(r);
  }
  s = other;
  EXPECT_LT(solve(), kTarget);
  EXPECT_TRUE(solver_def.stats.factorisations == 2 || !solver_def.ilu[1].current);
}

}  // namespace
}  // namespace zor
