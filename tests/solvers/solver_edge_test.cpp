// Edge cases shared by the iterative solvers: a start value that already solves the system,
// no iterations, a diagonal system, the non-convergence line of ICCG-BiCGSTAB, and results
// that depend only on the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <string>

#include "base/console.h"
#include "solver_fixtures.h"
#include "solvers/solvers.h"

namespace zor {
namespace {

using Solver = std::function<SolveOutcome(int, const Array2<float>&, const Array1<float>&,
                                          const Array1<float>&, Array1<float>&)>;
// The Krylov solvers in the form that factorises afresh at every call.
using SolverFn = SolveOutcome (*)(int, const Array2<float>&, const Array1<float>&,
                                  const Array1<float>&, Array1<float>&);
const SolverFn kGmres = PGMRES;
const SolverFn kBicgstab = PBICGSTAB;
const struct {
  const char* name;
  Solver run;
} kIterative[] = {
    {"SIP5", SIP5},     {"ICCG5", ICCG5},         {"ICCGSTAB5", ICCGSTAB5},
    {"PGMRES", kGmres}, {"PBICGSTAB", kBicgstab},
};

// 4 x 3 grid, every coefficient 1, ap = 5 (sp = -1); integer exact values, so that su and
// the residual of the exact solution are exact in single precision.
struct SmallSystem : ::testing::Test {
  Array2<float> acoef;
  Array1<float> ap, su, exact;
  void SetUp() override {
    test::build_cartesian(4, 3);
    test::reset_solver_state(4);
    SOLVER_ALLOC();
    const auto& g = grid_def;
    acoef.resize(g.ncellstot, 4, 1.0f);
    ap.resize(g.ncells, 5.0f);
    su.resize(g.ncellstot, 0.0f);
    exact.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= g.ncellstot; ++i) exact(i) = float((i * 7) % 5 - 2);
    for (int i = 1; i <= g.ncells; ++i) {
      float nb = 0.0f;
      for (int k = 1; k <= 4; ++k) nb += exact(g.cell2cell(i, k));
      su(i) = 5.0f * exact(i) - nb;
    }
  }
  Array1<float> start(float active) {
    Array1<float> phi = exact;
    for (int i = 1; i <= grid_def.ncells; ++i) phi(i) = active;
    return phi;
  }
};

TEST_F(SmallSystem, ExactStartValueIsLeftAlone) {
  for (const auto& s : kIterative) {
    SCOPED_TRACE(s.name);
    Array1<float> phi = exact;
    ConsoleCapture cap;
    const SolveOutcome out = s.run(30, acoef, ap, su, phi);
    for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_NEAR(phi(i), exact(i), 1e-6) << i;
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(cap.output(), "");
  }
}

TEST_F(SmallSystem, NoIterationLeavesPhiUnchanged) {
  for (const auto& s : kIterative) {
    SCOPED_TRACE(s.name);
    Array1<float> phi = start(0.5f);
    ConsoleCapture cap;
    s.run(0, acoef, ap, su, phi);
    for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(phi(i), 0.5f);
    // ICCG-BiCGSTAB reports that it has not converged, with the first residual.
    if (std::string(s.name) == "ICCGSTAB5") {
      EXPECT_EQ(cap.output().rfind("niter= 1 ,resn=", 0), 0u) << cap.output();
    }
  }
}

// All neighbour coefficients 0: phi = su/ap at once.
TEST_F(SmallSystem, DiagonalSystemIsSolvedAtOnce) {
  acoef.fill(0.0f);
  for (const auto& s : kIterative) {
    SCOPED_TRACE(s.name);
    Array1<float> phi = start(0.0f);
    s.run(1, acoef, ap, su, phi);
    for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_NEAR(phi(i), su(i) / 5.0f, 1e-5) << i;
  }
}

// The Krylov solvers stop where nothing is left to solve: a zero right-hand side from a zero
// start (still water) and an exact start value return at once, without iterating and without
// factorising, and leave the start value as it was. (Without that stop GMRES would run all its
// restart cycles: its relative target 0.001 |r0| can never be met when |r0| is 0.)
TEST_F(SmallSystem, KrylovSolveWithNothingToSolveReturnsWithoutWork) {
  const auto& g = grid_def;
  struct Case {
    const char* what;
    float scale, offset;  // phi = offset + scale exact; su its source
  };
  const Case cases[] = {{"zero right-hand side", 0.0f, 0.0f},
                        {"exact start value", 1.0f, 0.0f},
                        {"exact start value about 1000", 1.0f, 1000.0f}};
  const struct {
    const char* name;
    SolverFn run;
  } krylov[] = {{"PGMRES", kGmres}, {"PBICGSTAB", kBicgstab}};
  for (const auto& s : krylov) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.what);
      Array1<float> phi(g.ncellstot, 0.0f);
      for (int i = 1; i <= g.ncellstot; ++i) phi(i) = c.offset + c.scale * exact(i);
      Array1<float> src(g.ncellstot, 0.0f);
      for (int i = 1; i <= g.ncells; ++i) {
        double nb = 0.0;
        for (int k = 1; k <= 4; ++k) nb += phi(g.cell2cell(i, k));
        src(i) = static_cast<float>(5.0 * phi(i) - nb);
      }
      const Array1<float> start = phi;
      const long factorised = solver_def.stats.factorisations;
      const SolveOutcome out = s.run(30, acoef, ap, src, phi);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.iterations, 0);
      EXPECT_EQ(solver_def.stats.factorisations, factorised);
      for (int i = 1; i <= g.ncellstot; ++i) EXPECT_EQ(phi(i), start(i)) << "cell " << i;
    }
  }
}

// GMRES solves a system whose values are tiny (1e-12 of the small system: velocities of a
// basin at rest that round-off has barely moved) as it solves the system itself: no guard of
// fixed size swamps its residual. From phi = 0 the solution comes within 0.05 of its scale, as
// in the unit-scale solve, in a handful of Arnoldi steps.
TEST_F(SmallSystem, GmresSolvesATinySystemAsItsUnitScaleTwin) {
  const auto& g = grid_def;
  for (const float scale : {1.0f, 1.0e-12f}) {
    SCOPED_TRACE(scale);
    Array1<float> src(g.ncellstot, 0.0f), phi(g.ncellstot, 0.0f);
    for (int i = 1; i <= g.ncells; ++i) src(i) = scale * su(i);
    // The ghosts hold the exact values, scaled as well.
    for (int i = g.ncells + 1; i <= g.ncellstot; ++i) phi(i) = scale * exact(i);
    const SolveOutcome out = kGmres(30, acoef, ap, src, phi);
    EXPECT_EQ(out.status, 1);
    EXPECT_LE(out.iterations, 12);
    for (int i = 1; i <= g.ncells; ++i)
      EXPECT_NEAR(phi(i) / scale, exact(i), 0.05f) << "cell " << i;
  }
}

// Not converged within 5 iterations (Poisson problem with a unit source on 32 x 32 cells):
// one line with niter + 1.
TEST(IccgStab, NonConvergenceLine) {
  test::build_cartesian(32, 32);
  test::reset_solver_state(8);
  const auto& g = grid_def;
  Array2<float> acoef(g.ncellstot, 4, 1.0f);
  Array1<float> ap(g.ncells, 4.0f), su(g.ncellstot, 1.0f), phi(g.ncellstot, 0.0f);
  ConsoleCapture cap;
  ICCGSTAB5(5, acoef, ap, su, phi);
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("niter= 6 ,resn=", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" resm= "), std::string::npos);
}

// On a grid large enough for the parallel loops, the parallel sums and the factorisation in
// tasks, the Krylov and five-point results repeat bit for bit, whatever the thread count.
TEST(ThreadCount, KrylovResultsAreTheSameOnAnyThreadCount) {
  test::build_cartesian(80, 60);
  test::reset_solver_state(4);
  SOLVER_ALLOC();
  test::CellSystem s = test::make_symmetric_system(31, 0.5f);
  const auto& g = grid_def;
  Array1<float> ap;
  test::unrelaxed_diagonal(s, ap);
  const int saved = omp_get_max_threads();
  const Solver solvers[] = {kGmres, kBicgstab, ICCG5, SIP5};
  for (const auto& solver : solvers) {
    Array1<float> one;
    for (int nt : {1, 2, 3, 8}) {
      omp_set_num_threads(nt);
      Array1<float> a = test::start_vector(s), b = test::start_vector(s);
      solver(8, s.acoef, ap, s.su, a);
      solver(8, s.acoef, ap, s.su, b);
      for (int i = 1; i <= g.ncells; ++i) ASSERT_EQ(a(i), b(i)) << "threads " << nt;
      if (nt == 1) one = a;
      for (int i = 1; i <= g.ncells; ++i) ASSERT_EQ(a(i), one(i)) << "threads " << nt;
    }
  }
  omp_set_num_threads(saved);
}

}  // namespace
}  // namespace zor
