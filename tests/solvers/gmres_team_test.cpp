// GMRES keeps one team of threads for its cycles and fuses its vector operations with the sums
// they feed (the scaling of the basis vectors into the preconditioner's sweeps, each
// Gram-Schmidt update with the next product, the correction of phi into the backward sweep).
// BiCGSTAB runs in such a team too. Each fused loop must keep the arithmetic of the operations
// done one at a time: checked here against GMRES and BiCGSTAB written plainly from the public
// vector kernels, on 1, 2 and 3 threads, on a grid large enough for sums of several chunks and
// sweeps in several tasks, with and without a pivoting row.
#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/solvers.h"
#include "solvers/vec_lib.h"

namespace zor {
namespace {

// Restarted GMRES(3) with right ILUTP preconditioning, one vector operation at a time (the
// solver's algorithm with none of its loops fused), with its stops: the relative target
// 0.001 |r0| or the round-off floor of r0, whichever is larger, and a cycle whose residual lies
// at its floor. Factorises afresh, as PGMRES without a factor set does. Returns the Arnoldi
// steps done.
int plain_gmres(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                const Array1<float>& su, Array1<float>& phi) {
  constexpr float eps = 1e-15f;
  auto& sd = solver_def;
  const auto& g = grid_def;
  const int n = g.ncells;
  COEF2CSR(acoef, ap);
  IluFactors& M = sd.ilu[0];
  ilutp_factorise(M, n);
  std::vector<float> z(g.ncellstot, 0.0f);
  std::vector<std::vector<float>> V(5, std::vector<float>(n));
  auto matvec = [&](const std::vector<float>& x, std::vector<float>& y) {
    for (int i = 1; i <= n; ++i) {
      float s = ap(i) * x[i - 1];
      for (int k = 1; k <= g.ncface(i); ++k) s -= acoef(i, k) * x[g.cell2cell(i, k) - 1];
      y[i - 1] = s;
    }
  };
  float H[5][4] = {}, c[4] = {}, s[4] = {}, gg[5] = {}, y[4] = {};
  float target = -1.0f;
  int work = 0;
  for (int cycle = 1; cycle <= niter; ++cycle) {
    // The residual, and its round-off floor eps/256 |m| with m(i) the sum of the magnitudes of
    // the residual's terms.
    double mm = 0.0;
    for (int i = 1; i <= n; ++i) {
      float r = su(i) - ap(i) * phi(i);
      float m = std::fabs(su(i)) + std::fabs(ap(i) * phi(i));
      for (int k = 1; k <= g.ncface(i); ++k) {
        r += acoef(i, k) * phi(g.cell2cell(i, k));
        m += std::fabs(acoef(i, k) * phi(g.cell2cell(i, k)));
      }
      V[1][i - 1] = r;
      mm += double(m) * m;
    }
    const float floor =
        static_cast<float>(std::numeric_limits<float>::epsilon() / 256.0f * std::sqrt(mm));
    const double rr = sumsq_d(n, V[1].data());
    const float beta = static_cast<float>(std::sqrt(rr));
    if (target < 0.0f) target = std::max(0.001f * beta, floor);
    if (std::sqrt(rr) <= floor) break;
    AESMAK(n, 1.0f / beta, V[1].data());
    gg[1] = beta;
    int J = 0;
    float e = beta;
    for (int j = 1; j <= 3; ++j) {
      ilu_solve(M, n, V[j].data(), z.data());
      matvec(z, V[j + 1]);
      for (int i = 1; i <= j; ++i) {
        H[i][j] = ADBK(n, V[i].data(), V[j + 1].data());
        AESMBPAK(n, -H[i][j], V[i].data(), V[j + 1].data());
      }
      H[j + 1][j] = std::sqrt(ADAK(n, V[j + 1].data()) + eps);
      AESMAK(n, 1.0f / std::max(H[j + 1][j], eps), V[j + 1].data());
      for (int i = 1; i <= j - 1; ++i) {
        const float h1 = c[i] * H[i][j] + s[i] * H[i + 1][j];
        const float h2 = c[i] * H[i + 1][j] - s[i] * H[i][j];
        H[i][j] = h1;
        H[i + 1][j] = h2;
      }
      float rho = std::sqrt(H[j][j] * H[j][j] + H[j + 1][j] * H[j + 1][j]);
      if (rho == 0.0f) rho = eps;
      c[j] = H[j][j] / rho;
      s[j] = H[j + 1][j] / rho;
      gg[j + 1] = -s[j] * gg[j];
      gg[j] = c[j] * gg[j];
      H[j][j] = c[j] * H[j][j] + s[j] * H[j + 1][j];
      e = std::fabs(gg[j + 1]);
      J = j;
      ++work;
      if (!(e > target)) break;
    }
    for (int i = J; i >= 1; --i) {
      float t = gg[i];
      for (int m = i + 1; m <= J; ++m) t -= H[i][m] * y[m];
      y[i] = t / H[i][i];
    }
    for (int i = 1; i <= n; ++i) {
      float t = 0.0f;
      for (int m = 1; m <= J; ++m) t += y[m] * V[m][i - 1];
      z[i - 1] = t;
    }
    ilu_solve(M, n, z.data(), z.data());
    AEAPBK(n, phi.data(), z.data());
    if (target >= e) break;
  }
  return work;
}

// BiCGSTAB with right ILUTP preconditioning, one vector operation at a time from the public
// kernels, with its stops: |r|/|r0| below 0.001 in the sum of absolute values, or |r| at the
// round-off floor of r0 (eps/256 times the sum of the magnitudes of the residual's terms, plus
// the guard 1e-15 of every cell's source), and the breakdowns. Factorises afresh, as PBICGSTAB
// without a factor set does. Returns the iterations done.
int plain_bicgstab(int niter, const Array2<float>& acoef, const Array1<float>& ap,
                   const Array1<float>& su, Array1<float>& phi) {
  constexpr float eps = 1e-15f;
  auto& sd = solver_def;
  const auto& g = grid_def;
  const int n = g.ncells;
  std::vector<float> r(n), rh(n), p(n, 0.0f), v(n, 0.0f), t(n, 0.0f), z(g.ncellstot, 0.0f);
  std::vector<float> terms(n);  // m(i): the magnitudes of the residual's terms
  for (int i = 1; i <= n; ++i) {
    const float own = ap(i) * phi(i);
    float ri = (su(i) + eps) - own;
    float m = std::fabs(su(i) + eps) + std::fabs(own);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float term = acoef(i, k) * phi(g.cell2cell(i, k));
      ri += term;
      m += std::fabs(term);
    }
    r[i - 1] = ri;
    terms[i - 1] = m;
  }
  rh = r;
  double R = sumabs_d(n, r.data());
  const double floor =
      double(std::numeric_limits<float>::epsilon() / 256.0f) * sumabs_d(n, terms.data()) +
      n * double(eps);
  if (R <= floor) return 0;
  COEF2CSR(acoef, ap);
  IluFactors& M = sd.ilu[0];
  ilutp_factorise(M, n);
  auto matvec = [&](const std::vector<float>& x, std::vector<float>& y) {
    for (int i = 1; i <= n; ++i) {
      float s = ap(i) * x[i - 1];
      for (int k = 1; k <= g.ncface(i); ++k) s -= acoef(i, k) * x[g.cell2cell(i, k) - 1];
      y[i - 1] = s;
    }
  };
  const double R0 = R;
  double rho_prev = 1.0, alpha = 1.0, omega = 1.0;
  int it = 0;
  while (it < niter) {
    ++it;
    const double rho = dot_d(n, rh.data(), r.data());
    const double beta = (rho * alpha) / (omega * rho_prev + eps);
    rho_prev = rho;
    const float bf = static_cast<float>(beta), of = static_cast<float>(omega);
    for (int i = 0; i < n; ++i) p[i] = r[i] + bf * (p[i] - of * v[i]);
    ilu_solve(M, n, p.data(), z.data());
    matvec(z, v);
    const double sigma = dot_d(n, rh.data(), v.data());
    if (sigma == 0.0 || rho == 0.0) break;
    alpha = rho / sigma;
    const float af = static_cast<float>(alpha);
    for (int i = 0; i < n; ++i) {
      phi(i + 1) += af * z[i];
      r[i] -= af * v[i];
    }
    ilu_solve(M, n, r.data(), z.data());
    matvec(z, t);
    const double tt = sumsq_d(n, t.data()), ts = dot_d(n, t.data(), r.data());
    omega = ts / std::max(tt, double(eps));
    const float wf = static_cast<float>(omega);
    for (int i = 0; i < n; ++i) {
      phi(i + 1) += wf * z[i];
      r[i] -= wf * t[i];
    }
    R = sumabs_d(n, r.data());
    if (R / R0 < 0.001 || R <= floor || omega == 0.0) break;
  }
  return it;
}

// The system as SOLVE relaxes it by the factor a, from the test's start vector phi0:
//   ap' = (sum a - sp) / a,   su' = su + (1 - a) ap' phi0,
// and the rms of its normalised start residual (su' + sum a phi0_nb - ap' phi0) / ap'.
struct Relaxed {
  Array1<float> phi0, ap, su;
  float rms = 0.0f;
};
Relaxed relaxed_system(const test::CellSystem& s, float a) {
  const auto& g = grid_def;
  const int n = g.ncells;
  Relaxed rx{test::start_vector(s), Array1<float>(n), s.su, 0.0f};
  std::vector<float> res(n);
  for (int i = 1; i <= n; ++i) {
    float sumac = 0.0f, sumnb = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) {
      sumac += s.acoef(i, k);
      sumnb += s.acoef(i, k) * rx.phi0(g.cell2cell(i, k));
    }
    rx.ap(i) = (sumac - s.sp(i)) * (1.0f / a);
    rx.su(i) = rx.su(i) + (1.0f - a) * rx.ap(i) * rx.phi0(i);
    res[i - 1] = (rx.su(i) + sumnb - rx.ap(i) * rx.phi0(i)) / rx.ap(i);
  }
  rx.rms = static_cast<float>(std::sqrt(sumsq_d(n, res.data()) / n));
  return rx;
}

struct ThreadsRestore {
  int saved = omp_get_max_threads();
  ~ThreadsRestore() { omp_set_num_threads(saved); }
};

// The two systems: a symmetric one, and the same with one east coefficient five times its
// diagonal, so that the factorisation pivots (exercising the permuted sweep).
struct Case {
  const char* name;
  bool pivoting;
};

class GmresTeam : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    test::build_cartesian(80, 60);  // 4800 cells: two chunks per sum, sweeps in tasks
    test::reset_solver_state(kSolverGMRES);
    SOLVER_ALLOC();
    s = test::make_symmetric_system(31, 0.05f);
    // A weak preconditioner (two entries per factor row), so that the solve takes several
    // restart cycles.
    solver_def.lfil = 2;
    test::unrelaxed_diagonal(s, ap);
    if (GetParam().pivoting) {  // after the diagonal: the row loses its dominance
      solver_def.droptol = 0.0f;
      s.acoef(2010, 2) = 20.0f;
    }
  }
  test::CellSystem s;
  Array1<float> ap;
};

// The two Krylov methods: the one-operation-at-a-time version above, the solver's direct
// entry, the solver type SOLVE runs it as with an equation that factorises afresh at every
// solve, and the steps the case must take (GMRES: more than one restart cycle).
using PlainSolve = int (*)(int, const Array2<float>&, const Array1<float>&, const Array1<float>&,
                           Array1<float>&);
using DirectSolve = SolveOutcome (*)(int, const Array2<float>&, const Array1<float>&,
                                     const Array1<float>&, Array1<float>&);
struct Method {
  const char* name;
  int type;
  PlainSolve plain;
  DirectSolve direct;
  int equation;  // 4 sediment, 5 salinity
  int more_steps_than;
};
const Method kMethods[] = {
    {"GMRES", kSolverGMRES, plain_gmres, static_cast<DirectSolve>(PGMRES), 4, 3},
    {"BiCGSTAB", kSolverBiCGSTAB, plain_bicgstab, static_cast<DirectSolve>(PBICGSTAB), 5, 2}};

// Each Krylov method runs in one team of threads, its sums with their fixed chunks and its
// vector operations fused into the preconditioner's sweeps: the same bits and steps as the
// method one operation at a time, on 1, 2 and 3 threads.
TEST_P(GmresTeam, SameBitsAsTheOperationsOneAtATime) {
  ThreadsRestore restore;
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    omp_set_num_threads(1);
    Array1<float> expected = test::start_vector(s);
    const int steps = m.plain(20, s.acoef, ap, s.su, expected);
    ASSERT_GT(steps, m.more_steps_than) << "the case should take several steps";
    ASSERT_EQ(solver_def.ilu[0].pivoted, GetParam().pivoting);
    for (int threads : {1, 2, 3}) {
      omp_set_num_threads(threads);
      Array1<float> phi = test::start_vector(s);
      const SolveOutcome out = m.direct(20, s.acoef, ap, s.su, phi);
      EXPECT_EQ(out.iterations, steps) << threads << " threads";
      for (int i = 1; i <= grid_def.ncells; ++i)
        ASSERT_EQ(phi(i), expected(i)) << "cell " << i << ", " << threads << " threads";
    }
  }
}

// SOLVE runs its start loop (relaxation and start residual) in the method's team: the same
// bits as the start loop written out, then the method one operation at a time.
TEST_P(GmresTeam, SolveGivesTheSameBitsAsItsStepsOneAtATime) {
  ThreadsRestore restore;
  const int n = grid_def.ncells;
  const float a = 0.7f;
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    const int e = m.equation;
    solver_def.solvertype = m.type;
    solver_def.relaxslv(e) = a;
    solver_def.niterslv(e) = 20;
    omp_set_num_threads(1);
    const Relaxed rx = relaxed_system(s, a);
    Array1<float> expected = rx.phi0;
    const int steps = m.plain(20, s.acoef, rx.ap, rx.su, expected);
    for (int threads : {1, 2, 3}) {
      omp_set_num_threads(threads);
      Array1<float> phi = test::start_vector(s), su = s.su, r(n);
      const SolveOutcome out = SOLVE(flow_def.iwet, s.acoef, su, s.sp, r, phi, e);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.iterations, steps) << threads << " threads";
      EXPECT_EQ(out.first_residual, rx.rms) << threads << " threads";
      for (int i = 1; i <= n; ++i)
        ASSERT_EQ(phi(i), expected(i)) << "cell " << i << ", " << threads << " threads";
    }
  }
}

// Still water: a zero right-hand side from a zero start leaves nothing to solve. SOLVE's GMRES
// finds so in the loop of its start (the residual and its floor are both 0) and returns without
// factorising or iterating, the start value untouched, with the pressure correction's own
// factor set (1) and the shared one (4), on one and several threads.
// (One system is enough: the solve ends before the matrix is factorised.)
class GmresTeamStart : public GmresTeam {};

TEST_P(GmresTeamStart, SolveOfStillWaterReturnsFromItsStartLoop) {
  ThreadsRestore restore;
  const int n = grid_def.ncells;
  for (const int e : {1, 4})
    for (const int threads : {1, 3}) {
      SCOPED_TRACE("equation " + std::to_string(e) + ", " + std::to_string(threads) + " threads");
      omp_set_num_threads(threads);
      solver_def.niterslv(e) = 20;
      Array1<float> phi(grid_def.ncellstot, 0.0f), su(grid_def.ncellstot, 0.0f), r(n);
      const long factorised = solver_def.stats.factorisations;
      const SolveOutcome out = SOLVE(flow_def.iwet, s.acoef, su, s.sp, r, phi, e);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.iterations, 0);
      EXPECT_EQ(out.first_residual, 0.0f);
      EXPECT_EQ(solver_def.stats.factorisations, factorised);
      for (int i = 1; i <= grid_def.ncellstot; ++i) ASSERT_EQ(phi(i), 0.0f) << "cell " << i;
    }
}

// The threads of a team wait for each other's rows in the sweeps. With more threads than
// cores a thread that waits while the one it waits for has no core must leave its core free:
// eight threads held on one core finish the solve with the bits of the plain solver. Each
// thread of the team holds itself to the first core the test may use, and gives back its own
// set of cores at the end.
TEST_P(GmresTeam, EightThreadsOnOneCoreGiveTheSameBits) {
  ThreadsRestore restore;
  constexpr int kThreads = 8;
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int core = 0;
  while (!CPU_ISSET(core, &all)) ++core;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  omp_set_num_threads(1);
  Array1<float> expected = test::start_vector(s);
  plain_gmres(20, s.acoef, ap, s.su, expected);

  omp_set_num_threads(kThreads);
  std::vector<cpu_set_t> own(kThreads);
  int held = 0;
#pragma omp parallel reduction(+ : held)
  {
    const int t = omp_get_thread_num();
    sched_getaffinity(0, sizeof own[t], &own[t]);
    held += sched_setaffinity(0, sizeof one, &one) == 0 ? 1 : 0;
  }
  EXPECT_EQ(held, kThreads);
  Array1<float> phi = test::start_vector(s);
  const SolveOutcome out = PGMRES(20, s.acoef, ap, s.su, phi);
#pragma omp parallel
  sched_setaffinity(0, sizeof own[omp_get_thread_num()], &own[omp_get_thread_num()]);
  EXPECT_EQ(out.status, 1);
  for (int i = 1; i <= grid_def.ncells; ++i) ASSERT_EQ(phi(i), expected(i)) << "cell " << i;
}

// The pressure correction keeps its factors for its next solve within the step: a second
// system, its coefficients changed by 1 %, is solved from the same start with the kept factors.
// Both solves give the same bits on 1, 2 and 3 threads, with GMRES and with BiCGSTAB, and the
// second solve did not factorise.
TEST_P(GmresTeam, KeptFactorsGiveTheSameBitsOnAnyThreadCount) {
  ThreadsRestore restore;
  const auto& g = grid_def;
  const int n = g.ncells;
  for (const int type : {kSolverGMRES, kSolverBiCGSTAB}) {
    SCOPED_TRACE(type == kSolverGMRES ? "GMRES" : "BiCGSTAB");
    solver_def.solvertype = type;
    solver_def.relaxslv(1) = 1.0f;
    solver_def.niterslv(1) = 20;
    std::vector<float> one;
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      omp_set_num_threads(threads);
      solver_def.ilu[1].current = false;
      test::CellSystem sys = s;
      Array1<float> phi = test::start_vector(sys), su = sys.su, r(n);
      ASSERT_EQ(SOLVE(flow_def.iwet, sys.acoef, su, sys.sp, r, phi, 1).status, 1);
      const long factorised = solver_def.stats.factorisations;
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= g.ncface(i); ++k) sys.acoef(i, k) *= 1.0f + 0.01f * ((i + k) % 3);
      phi = test::start_vector(sys);
      su = sys.su;
      ASSERT_EQ(SOLVE(flow_def.iwet, sys.acoef, su, sys.sp, r, phi, 1).status, 1);
      EXPECT_EQ(solver_def.stats.factorisations, factorised);
      std::vector<float> got(phi.data(), phi.data() + n);
      if (threads == 1) one = got;
      for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], one[i]) << "cell " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, GmresTeam,
                         ::testing::Values(Case{"symmetric", false}, Case{"pivoting", true}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Symmetric, GmresTeamStart, ::testing::Values(Case{"symmetric", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zor
