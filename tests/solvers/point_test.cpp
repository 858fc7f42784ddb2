// Point-iterative sweeps: hand-computed sweeps on a chain of three cells, sweep counts, and the
// thread-block scheme of the parallel sweeps.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>

#include "solver_fixtures.h"
#include "solvers/solvers.h"

namespace zor {
namespace {

// Three cells in a row (3 x 1 grid), every face coefficient 1, ap = 4, su = 0. Ghost values:
// 4 west of cell 1, 8 east of cell 3, 0 north and south. Start phi = (1, 2, 3).
struct Chain : ::testing::Test {
  Array2<float> acoef;
  Array1<float> ap, su, phi;
  void SetUp() override {
    test::build_cartesian(3, 1);
    test::reset_solver_state(1);
    const auto& g = grid_def;
    acoef.resize(g.ncellstot, 4, 1.0f);
    ap.resize(3, 4.0f);
    su.resize(g.ncellstot, 0.0f);
    phi.resize(g.ncellstot, 0.0f);
    phi(1) = 1.0f;
    phi(2) = 2.0f;
    phi(3) = 3.0f;
    phi(g.cell2cell(1, 4)) = 4.0f;
    phi(g.cell2cell(3, 2)) = 8.0f;
  }
  void expect_phi(float a, float b, float c) {
    EXPECT_FLOAT_EQ(phi(1), a);
    EXPECT_FLOAT_EQ(phi(2), b);
    EXPECT_FLOAT_EQ(phi(3), c);
    EXPECT_EQ(phi(grid_def.cell2cell(1, 4)), 4.0f);  // ghosts are never written
    EXPECT_EQ(phi(grid_def.cell2cell(3, 2)), 8.0f);
  }
};

// Forward sweep: cell 1 (2 + 4)/4 = 1.5; cell 2 uses the new 1.5 and the old 3:
// (1.5 + 3)/4 = 1.125; cell 3 (1.125 + 8)/4 = 2.28125.
TEST_F(Chain, ForwardSweepUsesNewLowerAndOldUpperValues) {
  GAUSS_SEIDEL(1, acoef, ap, su, phi);
  expect_phi(1.5f, 1.125f, 2.28125f);
}

TEST_F(Chain, GroupedSweepEqualsThePlainSweep) {
  GS(1, acoef, ap, su, phi);
  expect_phi(1.5f, 1.125f, 2.28125f);
}

// Over-relaxed with w = 1.5: phi := -0.5*phi + 1.5*(S + su)/4:
// cell 1: -0.5 + 2.25 = 1.75; cell 2: -1 + 1.5*(1.75 + 3)/4 = 0.78125;
// cell 3: -1.5 + 1.5*(0.78125 + 8)/4 = 1.79296875.
TEST_F(Chain, OverRelaxedSweep) {
  GAUSS_SEIDEL_SOR(1, 1.5f, acoef, ap, su, phi);
  expect_phi(1.75f, 0.78125f, 1.79296875f);
}

TEST_F(Chain, OverRelaxationOneIsGaussSeidel) {
  SOR(1, 1.0f, acoef, ap, su, phi);
  expect_phi(1.5f, 1.125f, 2.28125f);
}

// Forward then backward: cell 3 (1.125 + 8)/4 = 2.28125, cell 2 (2.28125 + 1.5)/4 = 0.9453125,
// cell 1 (0.9453125 + 4)/4 = 1.236328125. niter 3 gives one double sweep.
TEST_F(Chain, SymmetricSweepsMakeNiterOverTwoDoubleSweeps) {
  const std::function<void(int)> members[] = {
      [&](int n) { SGS(n, acoef, ap, su, phi); }, [&](int n) { SSOR(n, 1.0f, acoef, ap, su, phi); },
      [&](int n) { SSORAC(n, acoef, ap, su, phi); },  // first factor is 1
  };
  for (const auto& run : members) {
    SetUp();
    run(3);
    expect_phi(1.236328125f, 0.9453125f, 2.28125f);
    SetUp();
    run(1);
    expect_phi(1.0f, 2.0f, 3.0f);
  }
}

TEST_F(Chain, NoSweepForACountOfZeroOrLess) {
  const std::function<void(int)> members[] = {
      [&](int n) { GAUSS_SEIDEL(n, acoef, ap, su, phi); },
      [&](int n) { GAUSS_SEIDEL_SOR(n, 1.8f, acoef, ap, su, phi); },
      [&](int n) { GS(n, acoef, ap, su, phi); },
      [&](int n) { SOR(n, 1.8f, acoef, ap, su, phi); },
      [&](int n) { SGS(n, acoef, ap, su, phi); },
      [&](int n) { SSOR(n, 1.8f, acoef, ap, su, phi); },
      [&](int n) { SSORAC(n, acoef, ap, su, phi); },
  };
  for (const auto& run : members)
    for (int n : {0, -3}) {
      run(n);
      expect_phi(1.0f, 2.0f, 3.0f);
    }
}

// The solution of the chain (phi = (x1, x2, x3) with 4 x1 = x2 + 4, 4 x2 = x1 + x3,
// 4 x3 = x2 + 8: x = (17/14, 6/7, 31/14)) is left unchanged by every member.
TEST_F(Chain, ASolvedSystemStaysSolved) {
  const float x1 = 17.0f / 14.0f, x2 = 6.0f / 7.0f, x3 = 31.0f / 14.0f;
  const std::function<void()> members[] = {
      [&] { GAUSS_SEIDEL(4, acoef, ap, su, phi); }, [&] { SOR(4, 1.7f, acoef, ap, su, phi); },
      [&] { SSOR(4, 1.3f, acoef, ap, su, phi); }, [&] { SSORAC(8, acoef, ap, su, phi); }};
  for (const auto& run : members) {
    phi(1) = x1;
    phi(2) = x2;
    phi(3) = x3;
    run();
    EXPECT_NEAR(phi(1), x1, 1e-6);
    EXPECT_NEAR(phi(2), x2, 1e-6);
    EXPECT_NEAR(phi(3), x3, 1e-6);
  }
}

// On a grid large enough to sweep in parallel, a sweep depends only on the thread count and
// the sweeps converge to the solution whatever the thread count.
TEST(ParallelSweep, DependsOnlyOnTheThreadCountAndConverges) {
  test::build_cartesian(60, 50);
  test::reset_solver_state(1);
  test::CellSystem s = test::make_symmetric_system(21, 2.0f);
  const auto& g = grid_def;
  Array1<float> ap;
  test::unrelaxed_diagonal(s, ap);
  const int saved = omp_get_max_threads();
  for (int nt : {1, 2, 3}) {
    SCOPED_TRACE(nt);
    omp_set_num_threads(nt);
    Array1<float> a = test::start_vector(s), b = test::start_vector(s);
    GAUSS_SEIDEL(3, s.acoef, ap, s.su, a);
    GAUSS_SEIDEL(3, s.acoef, ap, s.su, b);
    for (int i = 1; i <= g.ncells; ++i) ASSERT_EQ(a(i), b(i)) << i;
    GAUSS_SEIDEL(200, s.acoef, ap, s.su, a);
    double emax = 0.0;
    for (int i = 1; i <= g.ncells; ++i) emax = std::max(emax, std::fabs(double(a(i)) - s.exact(i)));
    EXPECT_LT(emax, 1e-4);
  }
  omp_set_num_threads(saved);
}

}  // namespace
}  // namespace zor
