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

// Couplings between cells that share no face, row by row: (row, column, weight).
struct Coupling {
  int i, j;
  float w;
};
CellLinks make_links(const std::vector<Coupling>& cs) {
  const int n = grid_def.ncells;
  CellLinks L;
  L.start.resize(n + 1);
  L.col.resize(static_cast<int>(cs.size()));
  L.coef.resize(static_cast<int>(cs.size()));
  int m = 1;
  for (int i = 1; i <= n; ++i) {
    L.start(i) = m;
    for (const auto& c : cs)
      if (c.i == i) {
        L.col(m) = c.j;
        L.coef(m++) = c.w;
      }
  }
  L.start(n + 1) = m;
  return L;
}

// The pattern in use, whole: row starts, columns, diagonals and the faces' positions.
struct PatternImage {
  std::vector<int> ia, ja, diagpos, csrpos;
  bool operator==(const PatternImage&) const = default;
};
PatternImage pattern_image() {
  const auto& sd = solver_def;
  const auto& g = grid_def;
  PatternImage p;
  for (int i = 1; i <= g.ncells + 1; ++i) p.ia.push_back(sd.ia(i));
  for (int k = 1; k < sd.ia(g.ncells + 1); ++k) p.ja.push_back(sd.ja(k));
  for (int i = 1; i <= g.ncells; ++i) {
    p.diagpos.push_back(sd.diagpos(i));
    for (int k = 0; k <= g.nmaxfaces; ++k) p.csrpos.push_back(sd.csrpos(i, k));
  }
  return p;
}

// 3 x 4 grid (numbered as above), couplings 1 -> 12, 12 -> 1, 5 -> 11 and 5 -> 6 (6 is 5's
// east neighbour): rows 1, 5 and 12 take their new columns in order, the coupling with the
// neighbour shares the face's entry, and the values are -acoef at the faces, -weight at the
// couplings and their sum where they share an entry.
TEST(CsrLinks, CouplingsJoinTheirRowsInColumnOrder) {
  test::build_cartesian(3, 4);
  alloc_krylov(4);
  auto& sd = solver_def;
  const CellLinks L = make_links({{1, 12, 0.5f}, {5, 6, 0.25f}, {5, 11, 0.75f}, {12, 1, 2.0f}});
  Array2<float> acoef(grid_def.ncellstot, 4, 1.0f);
  acoef(5, 2) = 3.0f;  // the east face of cell 5
  Array1<float> ap(12, 10.0f);
  CSR_LINKS(L);
  COEF2CSR(acoef, ap, L);
  EXPECT_EQ(sd.nnz, 46 + 3);
  EXPECT_EQ(sd.ia(13), sd.nnz + 1);
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2, 4, 12}));
  EXPECT_EQ(row_columns(2), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(row_columns(5), (std::vector<int>{2, 4, 5, 6, 8, 11}));
  EXPECT_EQ(row_columns(12), (std::vector<int>{1, 9, 11, 12}));
  // Row 1 starts at 1; row 5 after rows 1-4 of 4 + 4 + 3 + 4 entries.
  const std::vector<float> row1 = {10.0f, -1.0f, -1.0f, -0.5f};
  const std::vector<float> row5 = {-1.0f, -1.0f, 10.0f, -3.25f, -1.0f, -0.75f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sd.aa(1 + k), row1[k]) << k;
  EXPECT_EQ(sd.ia(5), 16);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sd.aa(16 + k), row5[k]) << k;
  EXPECT_EQ(sd.diagpos(5), 18);
  EXPECT_EQ(sd.csrpos(5, 2), 19);  // the shared entry of the east face
  EXPECT_EQ(sd.aa(sd.ia(12)), -2.0f);
}

// A run's factorisations change between the face system (momentum, sediment, salinity) and
// the pressure correction's coupled system several times a step. Each change finds its
// pattern as first built, in the same storage (nothing rebuilt), and factorising a system
// after the other kind gives the factors of a first factorisation, bit for bit: a run
// continued from a hot start factorises as the uninterrupted run does.
TEST(CsrLinks, EachSystemKeepsItsPatternWhenTheSystemsTakeTurns) {
  test::build_triangles(4, 3);
  alloc_krylov(4);
  auto& sd = solver_def;
  const int n = grid_def.ncells;
  const CellLinks L =
      make_links({{1, n, 0.4f}, {n, 1, 0.4f}, {2, n - 3, 0.3f}, {n - 3, 2, 0.2f}, {4, 5, 0.1f}});
  test::CellSystem s = test::make_symmetric_system(11, 0.5f);
  Array1<float> ap;
  test::unrelaxed_diagonal(s, ap);
  auto factors = [&](const CellLinks& links) {
    CSR_LINKS(links);
    COEF2CSR(s.acoef, ap, links);
    ilutp_factorise(sd.ilu[1], n);
    const auto& f = sd.ilu[1];
    return std::vector<float>(f.alu.begin(), f.alu.begin() + (f.jlu(n + 1) - 1));
  };
  const PatternImage faces = pattern_image();
  const int* faces_ja = sd.ja.data();
  const auto faces_lu = factors(kNoLinks);
  const auto linked_lu = factors(L);
  const PatternImage linked = pattern_image();
  const int* linked_ja = sd.ja.data();
  EXPECT_NE(linked, faces);
  EXPECT_NE(linked_ja, faces_ja);  // two patterns, each kept
  for (int turn = 1; turn <= 3; ++turn) {
    SCOPED_TRACE(turn);
    EXPECT_EQ(factors(kNoLinks), faces_lu);
    EXPECT_EQ(pattern_image(), faces);
    EXPECT_EQ(sd.ja.data(), faces_ja);
    EXPECT_EQ(factors(L), linked_lu);
    EXPECT_EQ(pattern_image(), linked);
    EXPECT_EQ(sd.ja.data(), linked_ja);
  }
}

// Other couplings give their own pattern; the face pattern stays, and storage built anew for
// the grid starts from the faces alone.
TEST(CsrLinks, OtherCouplingsGiveTheirOwnPattern) {
  test::build_cartesian(3, 4);
  alloc_krylov(4);
  auto& sd = solver_def;
  CSR_LINKS(make_links({{1, 12, 0.5f}, {12, 1, 0.5f}}));
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2, 4, 12}));
  const CellLinks other = make_links({{3, 10, 0.5f}, {10, 3, 0.5f}});
  CSR_LINKS(other);
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(row_columns(3), (std::vector<int>{2, 3, 6, 10}));
  EXPECT_EQ(row_columns(10), (std::vector<int>{3, 7, 10, 11}));
  EXPECT_EQ(sd.nnz, 46 + 2);
  CSR_LINKS(kNoLinks);
  EXPECT_EQ(row_columns(3), (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(sd.nnz, 46);
  CSR_LINKS(other);
  SOLVER_ALLOC();
  EXPECT_EQ(row_columns(3), (std::vector<int>{2, 3, 6}));
  EXPECT_EQ(sd.nnz, 46);
  EXPECT_EQ(sd.ja.size(), 40 * grid_def.ncellstot);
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
