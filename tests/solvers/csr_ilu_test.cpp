// Compressed-row assembly, the incomplete factorisations and their triangular solves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver_fixtures.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/solvers.h"

namespace zor {
namespace {

std::vector<int> row_columns(int i) {
  const auto& sd = solver_def;
  std::vector<int> cols;
  for (int k = sd.ia(i); k < sd.ia(i + 1); ++k) cols.push_back(sd.ja(k));
  return cols;
}

void alloc_krylov(int type) {
  test::reset_solver_state(type);
  SOLVER_ALLOC();
  ASSERT_TRUE(solver_def.csr_ready);
}

// 3 x 4 grid, cells numbered row by row from the south-west:
//   10 11 12
//    7  8  9
//    4  5  6
//    1  2  3
TEST(CsrPattern, RowsOnA3x4Grid) {
  test::build_cartesian(3, 4);
  alloc_krylov(4);
  const auto& sd = solver_def;
  EXPECT_EQ(sd.nnz, 12 + 2 * (4 * 2 + 3 * 3));
  EXPECT_EQ(sd.ia(1), 1);
  EXPECT_EQ(sd.ia(13), sd.nnz + 1);
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(row_columns(5), (std::vector<int>{2, 4, 5, 6, 8}));
  EXPECT_EQ(row_columns(9), (std::vector<int>{6, 8, 9, 12}));
  EXPECT_EQ(row_columns(11), (std::vector<int>{8, 10, 11, 12}));
  EXPECT_EQ(row_columns(12), (std::vector<int>{9, 11, 12}));
  // Cell 5: faces 1 N (8), 2 E (6), 3 S (2), 4 W (4).
  EXPECT_EQ(sd.nlower(5), 2);
  EXPECT_EQ(sd.nupper(5), 2);
  EXPECT_EQ(sd.lowerface(5, 1), 3);
  EXPECT_EQ(sd.lowerface(5, 2), 4);
  EXPECT_EQ(sd.upperface(5, 1), 2);
  EXPECT_EQ(sd.upperface(5, 2), 1);
  EXPECT_EQ(sd.ia(5), 15);  // rows 1-4 hold 3 + 4 + 3 + 4 entries
  EXPECT_EQ(sd.diagpos(5), 17);
  EXPECT_EQ(sd.csrpos(5, 0), 17);
  EXPECT_EQ(sd.csrpos(5, 3), 15);
  EXPECT_EQ(sd.csrpos(5, 4), 16);
  EXPECT_EQ(sd.csrpos(5, 2), 18);
  EXPECT_EQ(sd.csrpos(5, 1), 19);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(sd.csrpos(i, 0), sd.ia(i) + sd.nlower(i)) << i;
    EXPECT_EQ(sd.ia(i + 1), sd.csrpos(i, 0) + sd.nupper(i) + 1) << i;
  }
}

TEST(CsrPattern, CellWithOnlyGhostNeighboursHasADiagonalRow) {
  test::build_rect_grid({{0, 0, 1, 1}, {1, 0, 2, 1}, {5, 5, 6, 6}}, 0);
  alloc_krylov(3);
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(row_columns(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(row_columns(3), (std::vector<int>{3}));
  EXPECT_EQ(solver_def.nlower(3), 0);
  EXPECT_EQ(solver_def.nupper(3), 0);
}

// Both assembly routes give the same values, equal to -acoef at the neighbour's column and
// ap on the diagonal, on a telescoping grid (five-face cells) and a triangular mesh.
TEST(CsrAssembly, BothRoutesGiveTheMatrixOfTheSystem) {
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "telescoping" : "mesh");
    if (kind == 0)
      test::build_telescoping();
    else
      test::build_triangles(3, 2);
    alloc_krylov(4);
    const auto& g = grid_def;
    auto& sd = solver_def;
    test::CellSystem s = test::make_symmetric_system(5, 1.0f);
    // Make it non-symmetric so that a swapped side would show.
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) s.acoef(i, k) += 0.01f * i + 0.001f * k;
    Array1<float> ap(g.ncells, 0.0f);
    for (int i = 1; i <= g.ncells; ++i) ap(i) = 10.0f + i;
    COEF2CSR(s.acoef, ap);
    const Array1<float> a1 = sd.aa;
    sd.aa.fill(-7.0f);
    CSR_FILL(s.acoef, ap);
    for (int p = 1; p <= sd.nnz; ++p) EXPECT_EQ(sd.aa(p), a1(p)) << p;
    for (int i = 1; i <= g.ncells; ++i) {
      for (int p = sd.ia(i); p < sd.ia(i + 1); ++p) {
        const int j = sd.ja(p);
        float expected = 0.0f;
        if (j == i) {
          expected = ap(i);
        } else {
          for (int k = 1; k <= g.ncface(i); ++k)
            if (g.cell2cell(i, k) == j) expected = -s.acoef(i, k);
        }
        EXPECT_EQ(sd.aa(p), expected) << "row " << i << " column " << j;
      }
    }
  }
}

TEST(CsrAssembly, ZeroCoefficientsAndUnitDiagonalGiveTheIdentity) {
  test::build_cartesian(3, 4);
  alloc_krylov(4);
  Array2<float> acoef(grid_def.ncellstot, 4, 0.0f);
  Array1<float> ap(grid_def.ncells, 1.0f);
  COEF2CSR(acoef, ap);
  for (int i = 1; i <= 12; ++i)
    for (int p = solver_def.ia(i); p < solver_def.ia(i + 1); ++p)
      EXPECT_EQ(solver_def.aa(p), solver_def.ja(p) == i ? 1.0f : 0.0f);
}

// Fills the CSR values from a system and returns its dense form over the active cells.
std::vector<double> load_matrix(const test::CellSystem& s, Array1<float>& ap) {
  test::unrelaxed_diagonal(s, ap);
  COEF2CSR(s.acoef, ap);
  std::vector<double> A, b;
  test::dense_from_system(s, A, b);
  return A;
}

std::vector<double> ilu_solve_vec(const std::vector<double>& b) {
  const int n = static_cast<int>(b.size());
  std::vector<float> x(b.begin(), b.end()), y(n);
  ILU_SOLVE(n, x.data(), y.data());
  return std::vector<double>(y.begin(), y.end());
}

// Without dropping and with room for all fill, the factorisation is a complete LU and the
// triangular solves give the solution of a dense elimination.
TEST(Ilutp, WithoutDroppingIsAnExactSolve) {
  test::build_cartesian(5, 4);
  alloc_krylov(3);
  solver_def.lfil = 35;
  solver_def.droptol = 0.0f;
  test::CellSystem s = test::make_symmetric_system(3, 0.2f);
  // Upwind-like asymmetry.
  for (int i = 1; i <= 20; ++i) s.acoef(i, 4) *= 2.0f;
  Array1<float> ap;
  const auto A = load_matrix(s, ap);
  int ierr = -1;
  ILUTP(20, ierr);
  EXPECT_EQ(ierr, 0);
  std::vector<double> b(20);
  for (int i = 0; i < 20; ++i) b[i] = std::cos(1.0 + i);
  const auto x = test::gauss_solve(A, b);
  const auto y = ilu_solve_vec(b);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(y[i], x[i], 1e-4) << i;
}

// A diagonal matrix: inverse pivots only, and the solve divides element by element.
TEST(Ilutp, DiagonalMatrix) {
  test::build_cartesian(3, 4);
  alloc_krylov(4);
  Array2<float> acoef(grid_def.ncellstot, 4, 0.0f);
  Array1<float> ap(12);
  for (int i = 1; i <= 12; ++i) ap(i) = 2.0f * i;
  COEF2CSR(acoef, ap);
  int ierr;
  ILUTP(12, ierr);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_FLOAT_EQ(solver_def.ilu[0].alu(i), 1.0f / (2.0f * i));
    EXPECT_EQ(solver_def.ilu[0].jlu(i + 1), solver_def.ilu[0].jlu(i));
  }
  std::vector<double> b(12, 6.0);
  const auto y = ilu_solve_vec(b);
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(y[i], 6.0f / (2.0f * (i + 1)));
}

// A = [[1, 4], [3, 1]] on two cells: the off-diagonal 4 exceeds twice the diagonal, so the
// columns are exchanged. The solve must still approximate A^-1 (here exactly: 2 x 2 without
// dropping): A x = (1, 2) has x = (7/11, 1/11). The pattern keeps its column numbers, so a
// second factorisation gives the same result.
TEST(Ilutp, ColumnPivotingIsUndoneInTheSolve) {
  test::build_cartesian(2, 1);
  alloc_krylov(4);
  solver_def.droptol = 0.0f;
  Array2<float> acoef(grid_def.ncellstot, 4, 0.0f);
  acoef(1, 2) = -4.0f;  // east face of cell 1
  acoef(2, 4) = -3.0f;  // west face of cell 2
  Array1<float> ap(2, 1.0f);
  const std::vector<int> ja_before = {solver_def.ja(1), solver_def.ja(2), solver_def.ja(3),
                                      solver_def.ja(4)};
  for (int rep = 0; rep < 2; ++rep) {
    COEF2CSR(acoef, ap);
    int ierr;
    ILUTP(2, ierr);
    EXPECT_TRUE(solver_def.ilu[0].pivoted);
    const auto y = ilu_solve_vec({1.0, 2.0});
    EXPECT_NEAR(y[0], 7.0 / 11.0, 1e-6);
    EXPECT_NEAR(y[1], 1.0 / 11.0, 1e-6);
    const std::vector<int> ja_after = {solver_def.ja(1), solver_def.ja(2), solver_def.ja(3),
                                       solver_def.ja(4)};
    EXPECT_EQ(ja_after, ja_before);
  }
  // In place (x and y the same vector) gives the same result.
  std::vector<float> xy = {1.0f, 2.0f};
  ILU_SOLVE(2, xy.data(), xy.data());
  EXPECT_NEAR(xy[0], 7.0 / 11.0, 1e-6);
  EXPECT_NEAR(xy[1], 1.0 / 11.0, 1e-6);
}

// With the factor storage nearly full the factorisation stops storing fill instead of
// writing past the end (bounds-checked arrays would throw), and the solve stays finite.
TEST(Ilutp, FullStorageDropsFillWithoutOverrun) {
  test::build_triangles(4, 4);
  alloc_krylov(3);
  auto& sd = solver_def;
  sd.lfil = 35;
  sd.droptol = 0.0f;
  const int n = grid_def.ncells;
  sd.ilu[0].alu.resize(n + 1 + 12);
  sd.ilu[0].jlu.resize(n + 1 + 12);
  test::CellSystem s = test::make_symmetric_system(9, 0.5f);
  Array1<float> ap;
  load_matrix(s, ap);
  int ierr;
  ILUTP(n, ierr);
  EXPECT_TRUE(sd.ilu[0].truncated);
  EXPECT_LE(sd.ilu[0].jlu(n + 1) - 1, sd.ilu[0].alu.size());
  std::vector<double> b(n, 1.0);
  for (double v : ilu_solve_vec(b)) EXPECT_TRUE(std::isfinite(v));
}

TEST(Ilutp, ZeroRowGetsAUnitPivot) {
  test::build_cartesian(3, 1);
  alloc_krylov(4);
  Array2<float> acoef(grid_def.ncellstot, 4, 0.0f);
  Array1<float> ap(3, 2.0f);
  ap(2) = 0.0f;
  COEF2CSR(acoef, ap);
  int ierr;
  ILUTP(3, ierr);
  const auto y = ilu_solve_vec({2.0, 5.0, 4.0});
  EXPECT_EQ(y, (std::vector<double>{1.0, 5.0, 2.0}));
}

// Zero fill on a tridiagonal matrix is the complete factorisation.
TEST(Ilu0, ExactOnATridiagonalMatrix) {
  test::build_cartesian(6, 1);
  alloc_krylov(4);
  test::CellSystem s = test::make_symmetric_system(4, 0.3f);
  Array1<float> ap;
  const auto A = load_matrix(s, ap);
  ILU0(6);
  std::vector<double> b = {1, -2, 3, 0.5, 2, -1};
  const auto x = test::gauss_solve(A, b);
  const auto y = ilu_solve_vec(b);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(y[i], x[i], 1e-5) << i;
}

TEST(Qsplit, LargestMagnitudesComeFirst) {
  struct Case {
    std::vector<float> a;
    int ncut;
  };
  const Case cases[] = {{{1, -5, 3, 0.5f, 4}, 2},
                        {{1, -5, 3, 0.5f, 4}, 1},
                        {{1, -5, 3, 0.5f, 4}, 5},
                        {{2, 2, -2, 1}, 3}};
  for (const auto& c : cases) {
    auto a = c.a;
    std::vector<int> ind = {1, 2, 3, 4, 5};
    const int m = static_cast<int>(a.size());
    QSPLIT(a.data(), ind.data(), m, c.ncut);
    for (int k = 0; k < m; ++k) {
      EXPECT_EQ(a[k], c.a[ind[k] - 1]);  // values moved with their indices
      if (k < c.ncut - 1) {
        EXPECT_GE(std::fabs(a[k]), std::fabs(a[c.ncut - 1]));
      }
      if (k > c.ncut - 1) {
        EXPECT_LE(std::fabs(a[k]), std::fabs(a[c.ncut - 1]));
      }
    }
  }
  for (int ncut : {0, 6}) {
    std::vector<float> a = {1, -5, 3, 0.5f, 4};
    std::vector<int> ind = {1, 2, 3, 4, 5};
    QSPLIT(a.data(), ind.data(), 5, ncut);
    EXPECT_EQ(a, (std::vector<float>{1, -5, 3, 0.5f, 4}));
    EXPECT_EQ(ind, (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

}  // namespace
}  // namespace zor
