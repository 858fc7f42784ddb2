// Convergence of the solvers on model problems with known behaviour: the five-point Poisson
// problem (Gauss-Seidel's asymptotic rate, optimal SOR, Krylov residual reduction), an upwind
// convection-diffusion problem, and systems on telescoping and triangular grids.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <numbers>
#include <string>

#include "base/console.h"
#include "solver_fixtures.h"
#include "solvers/par_sum.h"
#include "solvers/solvers.h"

namespace zor {
namespace {

// The five-point Poisson problem on an m x m grid: every face coefficient 1 (ghost faces
// too, ghosts fixed at 0), ap = 4, source su.
struct Poisson {
  Array2<float> acoef;
  Array1<float> ap, su;
  test::CellSystem sys;
  explicit Poisson(int m, float source) {
    test::build_cartesian(m, m);
    test::reset_solver_state(4);
    const auto& g = grid_def;
    acoef.resize(g.ncellstot, 4, 1.0f);
    ap.resize(g.ncells, 4.0f);
    su.resize(g.ncellstot, source);
    sys.acoef = acoef;
    sys.su = su;
    sys.sp.resize(g.ncellstot, 0.0f);
    sys.exact.resize(g.ncellstot, 0.0f);
  }
  double norm(const Array1<float>& phi) const {
    double s = 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) s += double(phi(i)) * phi(i);
    return std::sqrt(s);
  }
};

// With zero source and zero ghosts the solution is 0, so phi is the error. Gauss-Seidel's
// error falls asymptotically by rho = cos^2(pi/(m+1)) per sweep (0.99097 for m = 32).
TEST(PoissonConvergence, GaussSeidelAsymptoticRate) {
  Poisson p(32, 0.0f);
  Array1<float> phi(grid_def.ncellstot, 0.0f);
  for (int i = 1; i <= grid_def.ncells; ++i) phi(i) = 1.0f;
  GAUSS_SEIDEL(400, p.acoef, p.ap, p.su, phi);
  const double e400 = p.norm(phi);
  GAUSS_SEIDEL(100, p.acoef, p.ap, p.su, phi);
  const double e500 = p.norm(phi);
  const double rate = std::pow(e500 / e400, 1.0 / 100.0);
  const double c = std::cos(std::numbers::pi / 33.0);
  EXPECT_NEAR(rate, c * c, 0.01 * c * c);
  EXPECT_NEAR(rate, c * c, 0.0005);
}

// phi = x^2 + y^2 solves the five-point problem with unit spacing exactly when su = -4:
// (x+1)^2 + (x-1)^2 + (y+1)^2 + (y-1)^2 - 4 (x^2 + y^2) = 4. With the ghosts at their exact
// values, Gauss-Seidel and SOR sweeps from phi = 0 on a 12 x 12 grid reach it (error falling by
// cos^2(pi/13) = 0.943 per Gauss-Seidel sweep: 400 sweeps leave the float rounding).
TEST(PoissonConvergence, SweepsReachTheQuadraticSolution) {
  Poisson p(12, -4.0f);
  const auto& g = grid_def;
  auto exact = [&](int i) { return double(g.x(i)) * g.x(i) + double(g.y(i)) * g.y(i); };
  const float wopt = 2.0f / (1.0f + std::sin(std::numbers::pi_v<float> / 13.0f));
  for (float omega : {1.0f, wopt}) {
    SCOPED_TRACE(omega);
    Array1<float> phi(g.ncellstot, 0.0f);
    for (int i = g.ncells + 1; i <= g.ncellstot; ++i) phi(i) = static_cast<float>(exact(i));
    GAUSS_SEIDEL_SOR(400, omega, p.acoef, p.ap, p.su, phi);
    for (int i = 1; i <= g.ncells; ++i)
      EXPECT_NEAR(phi(i), exact(i), 2e-3)
          << "cell " << i << " at (" << g.x(i) << ", " << g.y(i) << ")";
  }
}

// Sweeps needed to reduce the error 1000-fold: SOR with its optimal factor
// w = 2/(1 + sin(pi/33)) needs a fraction of Gauss-Seidel's (about 760).
TEST(PoissonConvergence, OptimalSorNeedsFarFewerSweeps) {
  Poisson p(32, 0.0f);
  auto sweeps_to_1e3 = [&](float omega) {
    Array1<float> phi(grid_def.ncellstot, 0.0f);
    for (int i = 1; i <= grid_def.ncells; ++i) phi(i) = 1.0f;
    const double e0 = p.norm(phi);
    for (int n = 1; n <= 5000; ++n) {
      GAUSS_SEIDEL_SOR(1, omega, p.acoef, p.ap, p.su, phi);
      if (p.norm(phi) < 1e-3 * e0) return n;
    }
    return 5001;
  };
  const int ngs = sweeps_to_1e3(1.0f);
  const float wopt = 2.0f / (1.0f + std::sin(std::numbers::pi_v<float> / 33.0f));
  const int nsor = sweeps_to_1e3(wopt);
  EXPECT_GT(ngs, 600);
  EXPECT_LT(nsor, ngs / 5);
}

// On a 64 x 64 grid (swept in parallel) SOR with its optimal factor w = 2/(1 + sin(pi/65))
// reduces the error 1000-fold in about 95 sweeps on every thread count: the sweep must not
// weaken (or lose) the coupling between the cells of different threads.
TEST(PoissonConvergence, OptimalSorConvergesOnEveryThreadCount) {
  Poisson p(64, 0.0f);
  ASSERT_GE(grid_def.ncells, detail::kParallelMin);
  const float wopt = 2.0f / (1.0f + std::sin(std::numbers::pi_v<float> / 65.0f));
  struct RestoreThreads {
    int saved = omp_get_max_threads();
    ~RestoreThreads() { omp_set_num_threads(saved); }
  } restore;
  for (int nt : {1, 2, 4}) {
    SCOPED_TRACE(nt);
    omp_set_num_threads(nt);
    Array1<float> phi(grid_def.ncellstot, 0.0f);
    for (int i = 1; i <= grid_def.ncells; ++i) phi(i) = 1.0f;
    const double e0 = p.norm(phi);
    GAUSS_SEIDEL_SOR(150, wopt, p.acoef, p.ap, p.su, phi);
    EXPECT_LT(p.norm(phi), 1e-3 * e0);
  }
}

// GMRES and BiCGSTAB with ILUTP reduce the true residual of the Poisson problem with a unit
// source at least 1000-fold from phi = 0.
TEST(PoissonConvergence, KrylovSolversReduceTheTrueResidual) {
  for (int type : {3, 4}) {
    SCOPED_TRACE(type);
    Poisson p(32, 1.0f);
    solver_def.solvertype = type;
    SOLVER_ALLOC();
    Array1<float> phi(grid_def.ncellstot, 0.0f);
    const double r0 = test::true_residual(p.sys, phi);
    const SolveOutcome out = type == 3 ? PBICGSTAB(200, p.acoef, p.ap, p.su, phi)
                                       : PGMRES(200, p.acoef, p.ap, p.su, phi);
    EXPECT_EQ(out.status, 1);
    EXPECT_LT(test::true_residual(p.sys, phi), 1e-3 * r0);
  }
}

// Upwind convection-diffusion on a 12 x 10 grid, flow in +x with cell Peclet number 5:
// a_W = D + F = 6, a_E = D = 1, a_N = a_S = 1, ap = sum a (the flux balances). su is chosen
// for a known random solution; SOLVE, called as outer iterations, must reach it.
TEST(ConvectionDiffusion, NonSymmetricSolversConverge) {
  const struct {
    int type;
    const char* name;
  } cases[] = {{3, "BICGSTAB"}, {4, "GMRES"}, {6, "SIP"}, {5, "HYBRID"}, {1, "GAUSS-SEIDEL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::build_cartesian(12, 10);
    test::reset_solver_state(c.type);
    SOLVER_ALLOC();
    const auto& g = grid_def;
    test::CellSystem s = test::make_symmetric_system(17, 0.0f);
    const float D = 1.0f, F = 5.0f;
    for (int i = 1; i <= g.ncells; ++i) {
      s.acoef(i, 1) = D;
      s.acoef(i, 2) = D;
      s.acoef(i, 3) = D;
      s.acoef(i, 4) = D + F;
      s.sp(i) = 0.0f;
      double ap = 0.0, nb = 0.0;
      for (int k = 1; k <= 4; ++k) {
        ap += s.acoef(i, k);
        nb += double(s.acoef(i, k)) * s.exact(g.cell2cell(i, k));
      }
      s.su(i) = static_cast<float>(ap * s.exact(i) - nb);
    }
    solver_def.relaxslv(2) = 1.0f;
    solver_def.niterslv(2) = 20;
    solver_def.niterslvset(2) = 20;
    Array1<float> phi = test::start_vector(s), res(g.ncellstot, 0.0f);
    for (int call = 0; call < 40; ++call) {
      Array1<float> su = s.su;
      ASSERT_EQ(SOLVE(flow_def.iwet, s.acoef, su, s.sp, res, phi, 2).status, 1) << "call " << call;
    }
    for (int i = 1; i <= g.ncells; ++i) EXPECT_NEAR(phi(i), s.exact(i), 1e-3) << "cell " << i;
  }
}

// On a telescoping grid (five-face cells) and a triangular mesh every solver type reaches
// the known solution; the five-point types run GMRES there.
TEST(OtherGrids, EverySolverTypeReachesTheSolution) {
  for (int kind = 0; kind < 2; ++kind) {
    for (int type = 1; type <= 8; ++type) {
      SCOPED_TRACE(std::string(kind == 0 ? "telescoping" : "mesh") + " type " +
                   std::to_string(type));
      if (kind == 0)
        test::build_telescoping();
      else
        test::build_triangles(4, 3);
      test::reset_solver_state(type);
      {
        ConsoleCapture quiet;  // the replacement warnings of the five-point types
        SOLVER_ALLOC();
      }
      if (type >= 6) {
        EXPECT_EQ(solver_def.solvertype, 4);
      }
      test::CellSystem s = test::make_symmetric_system(23, 0.3f);
      for (int e = 1; e <= 5; ++e) {
        solver_def.niterslv(e) = 10;
        solver_def.niterslvset(e) = 10;
      }
      solver_def.relaxslv(1) = 1.0f;
      Array1<float> phi = test::start_vector(s), res(grid_def.ncellstot, 0.0f);
      for (int call = 0; call < 60; ++call) {
        Array1<float> su = s.su;
        ASSERT_EQ(SOLVE(flow_def.iwet, s.acoef, su, s.sp, res, phi, 1).status, 1)
            << "call " << call;
      }
      for (int i = 1; i <= grid_def.ncells; ++i)
        EXPECT_NEAR(phi(i), s.exact(i), 1e-3) << "cell " << i;
    }
  }
}

}  // namespace
}  // namespace zor
