// The dispatcher and every solver type on small systems with independently known solutions.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>

#include "base/console.h"
#include "solver_fixtures.h"
#include "solvers/solvers.h"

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
  auto& fd = flow_def;
  Array1<float> res(grid_def.ncellstot, 0.0f);
  for (int c = 0; c < calls; ++c) {
    Array1<float> su = s.su;  // SOLVE relaxes su in place; assemble afresh each call
    SOLVE(s.acoef, su, s.sp, res, phi, ivar);
    ASSERT_EQ(fd.convstat, 1) << "call " << c;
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
      auto& fd = flow_def;
      for (int e = 1; e <= 5; ++e) fd.niterslv(e) = 10;
      for (int e = 1; e <= 5; ++e) fd.niterslvset(e) = 10;
      fd.relaxslv(ivar) = 1.0f;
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

}  // namespace
}  // namespace zor
