// Point-iterative sweeps: hand-computed sweeps on a chain of three cells, sweep counts, the
// colouring of the cells, and sweeps that give the same result for every thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solver_fixtures.h"
#include "solvers/par_sum.h"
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

// The chain is coloured red (cells 1 and 3) and black (cell 2). Forward sweep, red first:
// cell 1 (2 + 4)/4 = 1.5, cell 3 (2 + 8)/4 = 2.5, both from the old cell 2; then cell 2 from
// the new red values (1.5 + 2.5)/4 = 1.
TEST_F(Chain, ForwardSweepUpdatesRedCellsThenBlackCellsWithTheNewRedValues) {
  GAUSS_SEIDEL(1, acoef, ap, su, phi);
  expect_phi(1.5f, 1.0f, 2.5f);
}

TEST_F(Chain, GroupedSweepEqualsThePlainSweep) {
  GS(1, acoef, ap, su, phi);
  expect_phi(1.5f, 1.0f, 2.5f);
}

// Over-relaxed with w = 1.5: phi := -0.5*phi + 1.5*(S + su)/4:
// cell 1: -0.5 + 1.5*6/4 = 1.75; cell 3: -1.5 + 1.5*10/4 = 2.25;
// cell 2: -1 + 1.5*(1.75 + 2.25)/4 = 0.5.
TEST_F(Chain, OverRelaxedSweep) {
  GAUSS_SEIDEL_SOR(1, 1.5f, acoef, ap, su, phi);
  expect_phi(1.75f, 0.5f, 2.25f);
}

TEST_F(Chain, OverRelaxationOneIsGaussSeidel) {
  SOR(1, 1.0f, acoef, ap, su, phi);
  expect_phi(1.5f, 1.0f, 2.5f);
}

// Forward (1.5, 1, 2.5), then backward, black first: cell 2 (1.5 + 2.5)/4 = 1, then red:
// cell 1 (1 + 4)/4 = 1.25, cell 3 (1 + 8)/4 = 2.25. niter 3 gives one double sweep.
TEST_F(Chain, SymmetricSweepsMakeNiterOverTwoDoubleSweeps) {
  const std::function<void(int)> members[] = {
      [&](int n) { SGS(n, acoef, ap, su, phi); }, [&](int n) { SSOR(n, 1.0f, acoef, ap, su, phi); },
      [&](int n) { SSORAC(n, acoef, ap, su, phi); },  // first factor is 1
  };
  for (const auto& run : members) {
    SetUp();
    run(3);
    expect_phi(1.25f, 1.0f, 2.25f);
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

// No cell has an active neighbour (across a face of either cell) of its own colour, every
// active cell has exactly one colour, and the colours are few: two on a Cartesian grid (the
// chequerboard, cell (i, j) red where i + j is even), and on the other grid kinds at most one
// more than the largest number of faces of a cell.
TEST(Colouring, SeparatesNeighboursWithFewColours) {
  struct Case {
    const char* name;
    std::function<void()> build;
    int max_colours;
  };
  const Case cases[] = {
      {"cartesian 5 x 4", [] { test::build_cartesian(5, 4); }, 2},
      {"cartesian 1 x 1", [] { test::build_cartesian(1, 1); }, 1},
      {"telescoping", [] { test::build_telescoping(); }, 6},
      {"triangles", [] { test::build_triangles(4, 3); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build();
    test::reset_solver_state(1);
    SOLVER_WORK_ALLOC();
    const auto& g = grid_def;
    const auto& sd = solver_def;
    const int n = g.ncells;
    ASSERT_GE(sd.ncolours, 1);
    EXPECT_LE(sd.ncolours, c.max_colours);
    std::vector<int> colour(n + 1, 0);
    ASSERT_EQ(sd.colourstart(1), 1);
    ASSERT_EQ(sd.colourstart(sd.ncolours + 1), n + 1);
    for (int col = 1; col <= sd.ncolours; ++col)
      for (int p = sd.colourstart(col); p < sd.colourstart(col + 1); ++p) {
        const int i = sd.colourcells(p);
        ASSERT_TRUE(i >= 1 && i <= n) << "entry " << p;
        EXPECT_EQ(colour[i], 0) << "cell " << i << " listed twice";
        colour[i] = col;
      }
    for (int i = 1; i <= n; ++i) {
      EXPECT_NE(colour[i], 0) << "cell " << i << " has no colour";
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int j = g.cell2cell(i, k);
        if (j <= n) {
          EXPECT_NE(colour[i], colour[j]) << "cells " << i << " and " << j << " (face " << k << ")";
        }
      }
    }
    if (g.igridtype == 0 && n > 1) {
      for (int i = 1; i <= n; ++i) {
        const int ix = (i - 1) % g.ncellsi, iy = (i - 1) / g.ncellsi;
        EXPECT_EQ(colour[i], 1 + (ix + iy) % 2) << "cell " << i;
      }
    }
  }
}

// The same system swept with 1, 2 and 4 threads gives bitwise the same solution, on grids
// large enough to sweep in parallel, for every member of the family; and the sweeps converge
// to the exact solution of the system.
TEST(ParallelSweep, SameResultForEveryThreadCountAndConverges) {
  const std::function<void(int, const test::CellSystem&, const Array1<float>&, Array1<float>&)>
      members[] = {
          [](int n, auto& s, auto& ap, auto& phi) { GAUSS_SEIDEL(n, s.acoef, ap, s.su, phi); },
          [](int n, auto& s, auto& ap, auto& phi) {
            GAUSS_SEIDEL_SOR(n, 1.6f, s.acoef, ap, s.su, phi);
          },
          [](int n, auto& s, auto& ap, auto& phi) { SSOR(2 * n, 1.3f, s.acoef, ap, s.su, phi); },
          [](int n, auto& s, auto& ap, auto& phi) { SSORAC(2 * n, s.acoef, ap, s.su, phi); },
      };
  struct Grid {
    const char* name;
    std::function<void()> build;
  };
  const Grid grids[] = {{"cartesian 60 x 50", [] { test::build_cartesian(60, 50); }},
                        {"triangles 34 x 32", [] { test::build_triangles(34, 32); }}};
  struct RestoreThreads {
    int saved = omp_get_max_threads();
    ~RestoreThreads() { omp_set_num_threads(saved); }
  } restore;
  for (const Grid& gr : grids) {
    gr.build();
    test::reset_solver_state(1);
    const auto& g = grid_def;
    ASSERT_GE(g.ncells, detail::kParallelMin) << gr.name;
    test::CellSystem s = test::make_symmetric_system(21, 2.0f);
    Array1<float> ap;
    test::unrelaxed_diagonal(s, ap);
    for (std::size_t m = 0; m < std::size(members); ++m) {
      SCOPED_TRACE(std::string(gr.name) + ", member " + std::to_string(m));
      Array1<float> one;
      for (int nt : {1, 2, 4}) {
        omp_set_num_threads(nt);
        Array1<float> a = test::start_vector(s);
        members[m](3, s, ap, a);
        if (nt == 1) {
          one = a;
          continue;
        }
        for (int i = 1; i <= g.ncellstot; ++i)
          ASSERT_EQ(a(i), one(i)) << "cell " << i << " with " << nt << " threads";
      }
      Array1<float> a = test::start_vector(s);
      members[m](200, s, ap, a);
      double emax = 0.0;
      for (int i = 1; i <= g.ncells; ++i)
        emax = std::max(emax, std::fabs(double(a(i)) - s.exact(i)));
      EXPECT_LT(emax, 1e-4);
    }
  }
}

}  // namespace
}  // namespace zor
