// The dispatcher and every solver type on small systems with independently known solutions.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "solver_fixtures.h"
#include "solvers/solvers.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::build_cartesian;
using test::CellSystem;

struct TypeCase {
  int type;
  const char* name;
};

const TypeCase kAllTypes[] = {
    {1, "GAUSS-SEIDEL"}, {2, "GAUSS-SEIDEL-SOR"}, {3, "BICGSTAB"},
    {4, "GMRES"},        {5, "HYBRID"},           {6, "SIP"},
    {7, "ICCG"},         {8, "ICCGSTAB"},
};

// Calls SOLVE for equation ivar as an outer iteration would, until phi stops changing.
void solve_repeatedly(CellSystem& s, Array1<float>& phi, int ivar, int calls) {
  Array1<float> res(grid_def.ncellstot, 0.0f);
  for (int c = 0; c < calls; ++c) {
    Array1<float> su = s.su;  // SOLVE relaxes su in place; assemble afresh each call
    ASSERT_EQ(SOLVE(flow_def.iwet, s.acoef, su, s.sp, res, phi, ivar).status, 1) << "call " << c;
  }
}

// A 5 x 4 Cartesian grid (20 cells) with a random diagonally dominant symmetric system: every
// solver type, through SOLVE, reaches the solution of a dense Gaussian elimination.
TEST(SolveEveryType, MatchesGaussianEliminationOn20Cells) {
  for (const auto& tc : kAllTypes) {
    for (int ivar : {1, 2, 4, 5}) {
      SCOPED_TRACE(std::string(tc.name) + " ivar " + std::to_string(ivar));
      build_cartesian(5, 4);
      test::reset_solver_state(tc.type);
      SOLVER_ALLOC();
      ASSERT_EQ(solver_def.solvertype, tc.type);
      CellSystem s = test::make_symmetric_system(11, 0.5f);
      std::vector<double> A, b;
      test::dense_from_system(s, A, b);
      const auto x = test::gauss_solve(A, b);
      for (int e = 1; e <= 5; ++e) solver_def.niterslv(e) = 10;
      for (int e = 1; e <= 5; ++e) solver_def.niterslvset(e) = 10;
      solver_def.relaxslv(ivar) = 1.0f;
      Array1<float> phi = test::start_vector(s);
      solve_repeatedly(s, phi, ivar, 60);
      double xmax = 0.0;
      for (double v : x) xmax = std::max(xmax, std::fabs(v));
      for (int i = 1; i <= grid_def.ncells; ++i)
        EXPECT_NEAR(phi(i), x[i - 1], 1e-3 * xmax) << "cell " << i;
      // The elimination reproduces the chosen solution (a check of the check).
      for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_NEAR(x[i - 1], s.exact(i), 1e-5);
    }
  }
}

// The same grid with couplings between cells that share no face, as a culvert's two ends or
// the two sides of a gate make them (cells 1 and 20 both ways, 3 -> 17 and 17 -> 3 with other
// weights, 8 -> 13 one way), each row's diagonal raised by its couplings' weights so that the
// system stays diagonally dominant: every solver type reaches the dense elimination of the
// whole matrix (the five-point types by GMRES, the point sweeps with the coupled cells swept
// after the colours).
TEST(SolveEveryType, SolvesCouplingsBetweenCellsThatShareNoFace) {
  struct Link {
    int i, j;
    float w;
  };
  const Link links[] = {{1, 20, 0.8f}, {20, 1, 0.8f}, {3, 17, 1.2f}, {17, 3, 0.3f}, {8, 13, 0.6f}};
  for (const auto& tc : kAllTypes) {
    SCOPED_TRACE(tc.name);
    build_cartesian(5, 4);
    test::reset_solver_state(tc.type);
    SOLVER_ALLOC();
    CellSystem s = test::make_symmetric_system(7, 0.5f);
    CellLinks L;
    L.start.resize(grid_def.ncells + 1);
    L.col.resize(5);
    L.coef.resize(5);
    int m = 1;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      L.start(i) = m;
      for (const auto& l : links)
        if (l.i == i) {
          L.col(m) = l.j;
          L.coef(m++) = l.w;
          s.sp(i) -= l.w;
        }
    }
    L.start(grid_def.ncells + 1) = m;
    std::vector<double> A, b;
    test::dense_from_system(s, A, b);
    const int n = grid_def.ncells;
    for (const auto& l : links) A[(l.i - 1) * n + (l.j - 1)] -= l.w;
    const auto x = test::gauss_solve(A, b);
    for (int e = 1; e <= 5; ++e) solver_def.niterslv(e) = 10;
    for (int e = 1; e <= 5; ++e) solver_def.niterslvset(e) = 10;
    solver_def.relaxslv(1) = 1.0f;
    Array1<float> phi = test::start_vector(s);
    Array1<float> res(grid_def.ncellstot, 0.0f);
    for (int c = 0; c < 60; ++c) {
      Array1<float> su = s.su;
      ASSERT_EQ(SOLVE(flow_def.iwet, s.acoef, su, s.sp, res, phi, 1, L).status, 1) << c;
    }
    double xmax = 0.0;
    for (double v : x) xmax = std::max(xmax, std::fabs(v));
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(phi(i), x[i - 1], 1e-3 * xmax) << "cell " << i;
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// 3 x 4 grid, every face coefficient 1, sp = -1 (so sum acoef - sp = 5), su = 2, phi(i) = i
// at the active cells and 0 at the ghosts.
//   10 11 12
//    7  8  9
//    4  5  6
//    1  2  3
struct Dispatcher : ::testing::Test {
  Array2<float> acoef;
  Array1<float> su, sp, res, phi;
  void SetUp() override {
    build_cartesian(3, 4);
    test::reset_solver_state(1);
    const auto& g = grid_def;
    acoef.resize(g.ncellstot, 4, 1.0f);
    su.resize(g.ncellstot, 2.0f);
    sp.resize(g.ncellstot, -1.0f);
    res.resize(g.ncellstot, 0.0f);
    phi.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= 12; ++i) phi(i) = float(i);
    solver_def.niterslv.fill(0);  // no sweep: only relaxation and residual
  }
};

// Unrelaxed imbalance r = su + sum phi(nb) - 5 phi: cell 1 (neighbours 4, 2 and two ghosts)
// 2 + 6 - 5 = 3; cell 5 (8, 6, 2, 4) 2 + 20 - 25 = -3; cell 12 (9, 11) 2 + 20 - 60 = -38.
// With relaxation 0.5 the diagonal is 10 and su gains 0.5*10*phi.
TEST_F(Dispatcher, RelaxationAndResidual) {
  solver_def.relaxslv(2) = 0.5f;
  const SolveOutcome out = SOLVE(flow_def.iwet, acoef, su, sp, res, phi, 2);
  EXPECT_FLOAT_EQ(solver_def.ap(1), 10.0f);
  EXPECT_FLOAT_EQ(su(1), 2.0f + 5.0f * 1.0f);
  EXPECT_FLOAT_EQ(su(5), 2.0f + 5.0f * 5.0f);
  EXPECT_FLOAT_EQ(res(1), 0.3f);
  EXPECT_FLOAT_EQ(res(5), -0.3f);
  EXPECT_FLOAT_EQ(res(12), -3.8f);
  double ss = 0.0;
  for (int i = 1; i <= 12; ++i) ss += double(res(i)) * res(i);
  EXPECT_FLOAT_EQ(out.first_residual, float(std::sqrt(ss / 12)));
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.iterations, 0);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(phi(i), float(i));
}

TEST_F(Dispatcher, RelaxationOneLeavesTheSourceAndDryCellsHaveNoResidual) {
  solver_def.relaxslv(1) = 1.0f;
  flow_def.iwet(5) = 0;
  EXPECT_EQ(SOLVE(flow_def.iwet, acoef, su, sp, res, phi, 1).status, 1);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(su(i), 2.0f);
  EXPECT_FLOAT_EQ(solver_def.ap(7), 5.0f);
  EXPECT_EQ(res(5), 0.0f);
  EXPECT_FLOAT_EQ(res(1), 0.6f);
}

// The solver that runs is recognised by its result: a direct call on the relaxed system.
TEST_F(Dispatcher, SelectionByTypeEquationAndResidual) {
  auto direct = [&](auto run) {
    Array1<float> p = phi, s = su;
    Array1<float> ap(12);
    for (int i = 1; i <= 12; ++i) ap(i) = 5.0f / solver_def.relaxslv(1);
    run(ap, s, p);
    return p;
  };
  auto via_solve = [&]() {
    Array1<float> p = phi, s = su, r = res;
    EXPECT_EQ(SOLVE(flow_def.iwet, acoef, s, sp, r, p, 1).status, 1);
    return p;
  };
  auto same = [](const Array1<float>& a, const Array1<float>& b) {
    for (int i = 1; i <= 12; ++i)
      if (a(i) != b(i)) return false;
    return true;
  };
  solver_def.niterslv(1) = 3;
  solver_def.niterslvset(1) = 3;
  solver_def.relaxslv(1) = 1.0f;
  // The start residual here is large: type 2 sweeps Gauss-Seidel, type 5 runs BiCGSTAB.
  solver_def.solvertype = 2;
  EXPECT_TRUE(same(via_solve(),
                   direct([&](auto& ap, auto& s, auto& p) { GAUSS_SEIDEL(3, acoef, ap, s, p); })));
  solver_def.solvertype = 5;
  EXPECT_TRUE(same(via_solve(),
                   direct([&](auto& ap, auto& s, auto& p) { PBICGSTAB(3, acoef, ap, s, p); })));
  // Near the solution (rms below 0.0001) type 5 runs 4*3 SOR sweeps, type 2 3 SOR sweeps.
  std::vector<double> A, b;
  test::CellSystem sys;
  sys.acoef = acoef;
  sys.su = su;
  sys.sp = sp;
  sys.exact.resize(grid_def.ncellstot, 0.0f);
  test::dense_from_system(sys, A, b);
  const auto x = test::gauss_solve(A, b);
  for (int i = 1; i <= 12; ++i) phi(i) = float(x[i - 1]) + 1e-6f * i;
  solver_def.solvertype = 5;
  EXPECT_TRUE(same(via_solve(), direct([&](auto& ap, auto& s, auto& p) {
                     GAUSS_SEIDEL_SOR(12, solver_def.sorcoef, acoef, ap, s, p);
                   })));
  solver_def.solvertype = 2;
  EXPECT_TRUE(same(via_solve(), direct([&](auto& ap, auto& s, auto& p) {
                     GAUSS_SEIDEL_SOR(3, solver_def.sorcoef, acoef, ap, s, p);
                   })));
}

// HYBRID scales the sweep counts for one call and leaves every stored count as it was:
// salinity with base count 5 for v sweeps 15 times, and the outcome counts the 15 sweeps.
TEST_F(Dispatcher, HybridKeepsTheStoredCounts) {
  solver_def.solvertype = 5;
  for (int e = 1; e <= 5; ++e) solver_def.niterslv(e) = 2;
  solver_def.niterslvset(1) = 7;
  solver_def.niterslvset(2) = 4;
  solver_def.niterslvset(3) = 5;
  solver_def.relaxslv(5) = 1.0f;
  Array1<float> p = phi, s = su;
  const SolveOutcome out = SOLVE(flow_def.iwet, acoef, s, sp, res, p, 5);
  EXPECT_EQ(out.iterations, 15);
  EXPECT_EQ(out.reduction, -1.0f);  // sweeps measure no residual
  for (int e = 1; e <= 5; ++e) EXPECT_EQ(solver_def.niterslv(e), 2) << e;
  Array1<float> q = phi, s2 = su;
  GAUSS_SEIDEL(15, acoef, solver_def.ap, s2, q);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(p(i), q(i)) << i;
}

// A solution or residual that is not finite is a failed solve in every mode; in debug mode
// the first NaN cell is reported once.
TEST_F(Dispatcher, NonFiniteSolutionIsAFailedSolve) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  phi(7) = nan;
  phi(3) = nan;
  {
    ConsoleCapture cap;
    EXPECT_EQ(SOLVE(flow_def.iwet, acoef, su, sp, res, phi, 2).status, 0);
    EXPECT_EQ(cap.output().find("isnan"), std::string::npos);
  }
  run_def.debugmode = true;
  ConsoleCapture cap;
  EXPECT_EQ(SOLVE(flow_def.iwet, acoef, su, sp, res, phi, 2).status, 0);
  int count = 0;
  for (const auto& line : cap.lines())
    if (line == "isnan(phi(i))") ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(Dispatcher, ZeroDiagonalGivesAFailedSolve) {
  for (int k = 1; k <= 4; ++k) acoef(6, k) = 0.0f;
  sp(6) = 0.0f;
  const SolveOutcome out = SOLVE(flow_def.iwet, acoef, su, sp, res, phi, 2);
  EXPECT_FALSE(std::isfinite(out.first_residual));
  EXPECT_EQ(out.status, 0);
}

// A strongly non-dominant system (ap = 4 - 3.9 = 0.1 against neighbour coefficients 1)
// makes SIP's residual grow; the divergence reaches the caller as status 0, with the growth
// past tenfold (or the overflow) that SIP stops at, and leaves the run's status alone.
TEST_F(Dispatcher, DivergingSipIsAFailedSolve) {
  build_cartesian(8, 8);
  test::reset_solver_state(6);
  SOLVER_ALLOC();
  const auto& g = grid_def;
  Array2<float> a(g.ncellstot, 4, 1.0f);
  Array1<float> s(g.ncellstot, 1.0f), p(g.ncellstot, 0.0f), q(g.ncellstot, 3.9f),
      r(g.ncellstot, 0.0f);
  solver_def.niterslv(2) = 30;
  solver_def.relaxslv(2) = 1.0f;
  run_def.convstat = 3;
  const SolveOutcome out = SOLVE(flow_def.iwet, a, s, q, r, p, 2);
  EXPECT_EQ(out.status, 0);
  EXPECT_FALSE(out.reduction <= 10.0f) << out.reduction;  // above tenfold, or not a number
  EXPECT_LT(out.iterations, 30);
  EXPECT_EQ(run_def.convstat, 3);
  // The independent residual after the call is far above the one at the start (or not a
  // number).
  test::CellSystem sys;
  sys.acoef = a;
  sys.su = Array1<float>(g.ncellstot, 1.0f);
  sys.sp = q;
  Array1<float> zero(g.ncellstot, 0.0f);
  EXPECT_FALSE(test::true_residual(sys, p) <= 10.0 * test::true_residual(sys, zero));
}

// The outcome of every solver type on the fixture's matrix with a source for the exact solution
// phi(i) = i: su(i) = 5 i - (sum of the neighbours' numbers), the ghosts counting 0,
//   su = -1, 1, 7, 7, 5, 13, 13, 8, 19, 32, 25, 40   (cells 1 .. 12).
// From phi = 0 the normalised residual of cell i is su(i)/5, so the first residual is
//   sqrt((1 + 1 + 49 + 49 + 25 + 169 + 169 + 64 + 361 + 1024 + 625 + 1600) / 12) / 5
//   = sqrt(4137 / 12) / 5.
// With 40 iterations each solver converges: status 1, the solution within 0.05 of phi(i) = i
// (a last residual 0.001 of the first leaves errors of about 0.02 over the matrix's smallest
// eigenvalue, 5 - 2 cos(pi/4) - 2 cos(pi/5) = 1.97). Solvers with a convergence test report a
// reduction below its target 0.001; SIP and ICCG stop only past half their iterations; the
// point sweeps run all 40 and measure no residual.
struct OutcomeCase {
  int type, ivar;
  const char* solver;
  int min_iterations, max_iterations;
  bool tested;  // the solver tests its residual against 0.001 of the first
};

const OutcomeCase kOutcomeCases[] = {
    {1, 1, "Gauss-Seidel", 40, 40, false},
    {2, 1, "Gauss-Seidel (far from the solution, no SOR)", 40, 40, false},
    {3, 1, "BiCGSTAB", 1, 40, true},
    {4, 1, "GMRES (Arnoldi steps: 3 per restart)", 1, 120, true},
    {5, 1, "HYBRID: BiCGSTAB for the pressure correction", 1, 40, true},
    {6, 1, "SIP", 21, 40, true},
    {7, 1, "ICCG", 21, 40, true},
    {8, 2, "ICCG-BiCGSTAB for u", 1, 40, true},
};

constexpr float kOutcomeSource[12] = {-1, 1, 7, 7, 5, 13, 13, 8, 19, 32, 25, 40};

void outcome_system(Array1<float>& su, Array1<float>& phi, int ivar) {
  for (int i = 1; i <= 12; ++i) su(i) = kOutcomeSource[i - 1];
  phi.fill(0.0f);
  for (int e = 1; e <= 5; ++e) {
    solver_def.niterslv(e) = 40;
    solver_def.niterslvset(e) = 40;
  }
  solver_def.relaxslv(ivar) = 1.0f;
}

TEST_F(Dispatcher, OutcomeOfEverySolverType) {
  const float first = static_cast<float>(std::sqrt(4137.0 / 12.0) / 5.0);
  for (const auto& c : kOutcomeCases) {
    SCOPED_TRACE(c.solver);
    solver_def.solvertype = c.type;
    outcome_system(su, phi, c.ivar);
    const SolveOutcome out = SOLVE(flow_def.iwet, acoef, su, sp, res, phi, c.ivar);
    EXPECT_EQ(out.status, 1);
    EXPECT_FLOAT_EQ(out.first_residual, first);
    EXPECT_GE(out.iterations, c.min_iterations);
    EXPECT_LE(out.iterations, c.max_iterations);
    if (c.tested) {
      EXPECT_GE(out.reduction, 0.0f);
      EXPECT_LT(out.reduction, 0.001f);
    } else {
      EXPECT_EQ(out.reduction, -1.0f);
    }
    for (int i = 1; i <= 12; ++i) EXPECT_NEAR(phi(i), float(i), 0.05f) << "cell " << i;
  }
}

// A NaN in the source is a failed solve for every solver type: status 0, a first residual that
// is not a number; SOLVE leaves the run's status and residuals to its caller.
TEST_F(Dispatcher, NaNSourceFailsEverySolverTypeAndLeavesTheRunStatus) {
  for (const auto& c : kOutcomeCases) {
    SCOPED_TRACE(c.solver);
    solver_def.solvertype = c.type;
    outcome_system(su, phi, c.ivar);
    su(5) = std::numeric_limits<float>::quiet_NaN();
    run_def.convstat = 7;
    run_def.rmsres.fill(-7.0f);
    ConsoleCapture quiet;  // ICCG-BiCGSTAB's line when it stops short of its target
    const SolveOutcome out = SOLVE(flow_def.iwet, acoef, su, sp, res, phi, c.ivar);
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(std::isnan(out.first_residual));
    EXPECT_EQ(run_def.convstat, 7);
    for (int e = 1; e <= 5; ++e) EXPECT_EQ(run_def.rmsres(e), -7.0f) << e;
  }
}

// Solver type replacements made before the storage is sized, with their warnings.
TEST(SolverAlloc, FallbackTable) {
  const struct {
    const char* grid;
    int type_in, type_out;
    bool warns, storage;
    int lfil;
  } cases[] = {
      {"cartesian", 0, 1, true, false, 8},  {"cartesian", 1, 1, false, false, 8},
      {"cartesian", 2, 2, false, false, 8}, {"cartesian", 3, 3, false, true, 35},
      {"cartesian", 4, 4, false, true, 8},  {"cartesian", 5, 5, false, true, 35},
      {"cartesian", 6, 6, false, false, 8}, {"cartesian", 7, 7, false, false, 8},
      {"cartesian", 8, 8, false, false, 8}, {"telescoping", 6, 4, true, true, 8},
      {"telescoping", 7, 4, true, true, 8}, {"telescoping", 8, 4, true, true, 8},
      {"mesh", 6, 4, true, true, 8},        {"mesh", 7, 4, true, true, 8},
      {"mesh", 8, 4, true, true, 8},        {"joint cartesian", 7, 4, true, true, 8},
      {"mesh", 3, 3, false, true, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " type " + std::to_string(c.type_in));
    const std::string grid = c.grid;
    if (grid == "cartesian") build_cartesian(3, 4);
    if (grid == "telescoping") test::build_telescoping();
    if (grid == "mesh") test::build_triangles(2, 2);
    if (grid == "joint cartesian") {
      build_cartesian(3, 4);
      grid_def.ncellsjnt = 2;  // as the geometry marks cells beside a size change
    }
    test::reset_solver_state(c.type_in);
    ConsoleCapture cap;
    SOLVER_ALLOC();
    EXPECT_EQ(solver_def.solvertype, c.type_out);
    EXPECT_EQ(cap.output().rfind("WARNING: ", 0) == 0, c.warns) << cap.output();
    EXPECT_EQ(solver_def.csr_ready, c.storage);
    EXPECT_EQ(solver_def.lfil, c.lfil);
    const int nt = grid_def.ncellstot;
    if (c.storage) {
      EXPECT_EQ(solver_def.aa.size(), (grid_def.nmaxfaces + 1) * nt);
      EXPECT_EQ(solver_def.ilu[0].alu.size(), 40 * nt);
      EXPECT_EQ(solver_def.ilu[0].jlu.size(), 40 * nt);
      EXPECT_EQ(solver_def.ja.size(), 40 * nt);
    } else {
      EXPECT_EQ(solver_def.aa.size(), 0);
    }
  }
}

TEST(SolverDefaults, TableAndSettings) {
  SOLVER_DEFAULTS();
  const auto& sd = solver_def;
  const char* names[] = {"ADI", "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES", "HYBRID",
                         "SIP", "ICCG",         "ICCGSTAB"};
  for (int t = 0; t <= 8; ++t) EXPECT_EQ(sd.solvernames(t), names[t]);
  EXPECT_EQ(sd.solvertype, 4);
  EXPECT_EQ(sd.lfil, 8);
  EXPECT_FLOAT_EQ(sd.droptol, 0.001f);
  EXPECT_FLOAT_EQ(sd.permtol, 0.5f);
  EXPECT_FLOAT_EQ(sd.solverset(1).relax, 0.8f);
  EXPECT_FLOAT_EQ(sd.solverset(2).relax, 1.0f);
  EXPECT_FLOAT_EQ(sd.solverset(3).relax, 0.8f);
  EXPECT_FLOAT_EQ(sd.solverset(4).relax, 0.8f);
  EXPECT_EQ(sd.solverset(1).isolver, 0);
}

TEST(SolverBlockRead, ReadsTheRecordUpToTheEndCard) {
  SOLVER_DEFAULTS();
  card_file_set_text("case.zrcards",
                     "SOLVER_BEGIN\n"
                     "  MATRIX_SOLVER  SIP\n"
                     "! a comment\n"
                     "RELAXATION 0.6\n"
                     "SOR 1.4\n"
                     "ITERATIONS 12\n"
                     "UNKNOWN_WORD 5\n"
                     "SOLVER_TYPE GMRESX\n"
                     "SOLVER_END\n"
                     "ITERATIONS 99\n");
  std::string line;
  card_next_line(line);
  solver_set_type rec;
  SOLVER_BLOCK_READ(rec);
  EXPECT_EQ(rec.isolver, 6);  // "GMRESX" is not a name: the index stays
  EXPECT_FLOAT_EQ(rec.relax, 0.6f);
  EXPECT_FLOAT_EQ(rec.sorconst, 1.4f);
  EXPECT_EQ(rec.niter, 12);
  EXPECT_EQ(rec.niter0, 12);
  EXPECT_EQ(card_current_line_number(), 9);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(SolverBlockRead, UnreadableValueStopsWithTheLine) {
  SOLVER_DEFAULTS();
  card_file_set_text("case.zrcards", "SOLVER_BEGIN\nITERATIONS many\nSOLVER_END\n");
  std::string line;
  card_next_line(line);
  solver_set_type rec;
  ConsoleCapture cap;
  EXPECT_THROW(SOLVER_BLOCK_READ(rec), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Could not read line 2 of case.zrcards"), std::string::npos)
      << cap.output();
}

// The block reads to its end card whatever its length (comment lines, indented or not, are
// passed over); without one it stops naming its first line.
TEST(SolverBlockRead, ReadsToItsEndCardWhateverItsLength) {
  SOLVER_DEFAULTS();
  std::string text = "SOLVER_BEGIN\n";
  for (int i = 0; i < 9; ++i) text += i % 2 ? "! comment\n" : "   # comment\n";
  text += "ITERATIONS 4\nITERATIONS 8\nSOLVER_END\nITERATIONS 99\n";
  card_file_set_text("case.zrcards", text);
  std::string line;
  card_next_line(line);
  solver_set_type rec;
  SOLVER_BLOCK_READ(rec);
  EXPECT_EQ(rec.niter, 8);
  EXPECT_EQ(card_current_line_number(), 13);

  card_file_set_text("case.zrcards", "! solver\nSOLVER_BEGIN\nITERATIONS 4\n");
  card_next_line(line);
  card_next_line(line);
  ConsoleCapture cap;
  EXPECT_THROW(SOLVER_BLOCK_READ(rec), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: The block that starts at line 2 of case.zrcards\n       "
                              "(SOLVER_BEGIN) has no SOLVER_END line before the end of the file."),
            std::string::npos)
      << cap.output();
}

}  // namespace
}  // namespace zor
