// The row solvers against Gaussian elimination in double, the sweeps of a team of threads
// against one thread's, the failure lines with ee left as it was, and the tolerance and limits
// that the cell width of the depth file's header selects.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/console.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

using SolverFn = void (*)(int, int, int, int, int&);

constexpr float kSolvSentinel = -7.0f;  // ee outside what a solve may write

// A row of ncell cells and nbin direction bins, the active bins d0..nd, the given header width.
void solv_shape(int ncell, int nbin, int d0, int nd, float dx0) {
  auto& w = wave_def;
  w.wvni = w.wvnj = ncell;
  w.wvnf0 = 1;
  w.wvnd0 = nbin;
  wave_alloc_march();
  w.wvnd1 = d0;
  w.wvnd = nd;
  w.wvdx0 = dx0;
  w.wvrowsets[0].ee.fill(kSolvSentinel);
}

// Sets the equation of variable p slot by slot: (coefficient, column) for slots 1..5.
void solv_equation(int p, float rhs, std::vector<std::pair<float, int>> slots) {
  auto& w = wave_def;
  for (int k = 1; k <= 5; ++k) {
    w.wvrowsets[0].wcoef(p, k) = k <= static_cast<int>(slots.size()) ? slots[k - 1].first : 0.0f;
    w.wvrowsets[0].wcol(p, k) = k <= static_cast<int>(slots.size()) ? slots[k - 1].second : 0;
  }
  w.wvrowsets[0].wrhs(p) = rhs;
}

// Fixed pseudo-random numbers in [0, 1), the same on every platform.
struct SolvRandom {
  std::uint32_t s;
  float next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
};

struct SolvSystem {
  const char* name;
  int ncell, nb;  // cells of the segment, bins per cell
  int j1, d0;     // first cell and first active bin
  bool halo;      // the end cells' outer slots point at mirrored bins of their inner neighbour
  std::uint32_t seed;
};

// A diagonally dominant system of the march's shape: off-diagonal coefficients -0.05..-0.3 on
// the layout's neighbours, a diagonal 1.2 times their sum plus 0.5, right-hand sides 0.1..1.1, so
// the solution is positive. Rows of ncell + 2 cells and nb + 2 bins leave room around it.
int solv_fill(const SolvSystem& s, float dx0) {
  solv_shape(s.j1 + s.ncell, s.d0 + s.nb, s.d0, s.d0 + s.nb - 1, dx0);
  SolvRandom r{s.seed};
  const int nb = s.nb, nunk = s.ncell * nb;
  for (int c = 1; c <= s.ncell; ++c) {
    for (int b = 1; b <= nb; ++b) {
      const int p = (c - 1) * nb + b;
      int cols[5] = {p, 0, 0, 0, 0};
      if (c > 1) cols[1] = p - nb;
      if (c < s.ncell) cols[2] = p + nb;
      if (s.halo && c == 1 && s.ncell > 1) cols[1] = nb + (nb + 1 - b);
      if (s.halo && c == s.ncell && s.ncell > 1) cols[2] = (c - 2) * nb + (nb + 1 - b);
      if (b > 1) cols[3] = p - 1;
      if (b < nb) cols[4] = p + 1;
      std::vector<std::pair<float, int>> slots(5);
      float sum = 0.0f;
      for (int k = 1; k < 5; ++k) {
        const float a = cols[k] > 0 ? -(0.05f + 0.25f * r.next()) : 0.0f;
        slots[k] = {a, cols[k]};
        sum += std::fabs(a);
      }
      slots[0] = {1.2f * sum + 0.5f, p};
      solv_equation(p, 0.1f + r.next(), slots);
    }
  }
  return nunk;
}

// The system in wcoef / wcol / wrhs solved by Gaussian elimination with partial pivoting, in
// double.
std::vector<double> solv_eliminate(int n) {
  const auto& w = wave_def;
  std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
  for (int p = 1; p <= n; ++p) {
    for (int k = 1; k <= 5; ++k)
      if (w.wvrowsets[0].wcol(p, k) >= 1)
        A[p - 1][w.wvrowsets[0].wcol(p, k) - 1] += w.wvrowsets[0].wcoef(p, k);
    A[p - 1][n] = w.wvrowsets[0].wrhs(p);
  }
  for (int i = 0; i < n; ++i) {
    int piv = i;
    for (int r = i + 1; r < n; ++r)
      if (std::fabs(A[r][i]) > std::fabs(A[piv][i])) piv = r;
    std::swap(A[i], A[piv]);
    for (int r = i + 1; r < n; ++r) {
      const double f = A[r][i] / A[i][i];
      for (int c = i; c <= n; ++c) A[r][c] -= f * A[i][c];
    }
  }
  std::vector<double> x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = A[i][n];
    for (int c = i + 1; c < n; ++c) s -= A[i][c] * x[c];
    x[i] = s / A[i][i];
  }
  return x;
}

std::vector<float> solv_ee_copy() {
  const auto& ee = wave_def.wvrowsets[0].ee;
  return std::vector<float>(ee.data(), ee.data() + ee.size());
}

class WaveSolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_def = WaveDef{};
    threads_at_start = omp_get_max_threads();
  }
  void TearDown() override { omp_set_num_threads(threads_at_start); }

  int threads_at_start = 1;
};

struct SolvSolver {
  const char* name;
  SolverFn fn;
  int threads;
};
const SolvSolver kSolvSolvers[] = {
    {"GSM", GSM, 1}, {"ADI", ADI, 1}, {"GSR", GSR, 1}, {"GSR", GSR, 4}};

const SolvSystem kSolvSystems[] = {
    {"3 cells x 3 bins", 3, 3, 1, 1, false, 11u},
    {"3 cells x 3 bins, halo, from cell 2 and bin 2", 3, 3, 2, 2, true, 12u},
    {"6 cells x 7 bins, halo, from cell 3 and bin 4", 6, 7, 3, 4, true, 13u},
    {"1 cell x 5 bins", 1, 5, 1, 1, false, 14u},
    {"5 cells x 1 bin", 5, 1, 2, 1, true, 15u},
};

TEST_F(WaveSolverTest, EqualEliminationOnTheSegmentAndLeaveTheRestOfEe) {
  for (const auto& sys : kSolvSystems) {
    for (const auto& sv : kSolvSolvers) {
      omp_set_num_threads(sv.threads);
      const int nunk = solv_fill(sys, 0.5f);
      const auto x = solv_eliminate(nunk);
      const int j2 = sys.j1 + sys.ncell - 1;
      int status = 0;
      ConsoleCapture con;
      sv.fn(4, sys.j1, j2, nunk, status);
      const std::string ctx =
          std::string(sv.name) + " on " + std::to_string(sv.threads) + " thread(s), " + sys.name;
      EXPECT_EQ(status, 0) << ctx;
      EXPECT_EQ(con.output(), "") << ctx;
      const auto& w = wave_def;
      for (int j = 1; j <= w.wvrowsets[0].ee.size(1); ++j) {
        for (int m = 1; m <= w.wvrowsets[0].ee.size(2); ++m) {
          const bool inside = j >= sys.j1 && j <= j2 && m >= w.wvnd1 && m <= w.wvnd;
          if (!inside) {
            EXPECT_EQ(w.wvrowsets[0].ee(j, m), kSolvSentinel)
                << ctx << ", cell " << j << " bin " << m;
            continue;
          }
          const double xe = x[(j - sys.j1) * sys.nb + (m - w.wvnd1)];
          EXPECT_GT(xe, 0.0) << ctx;
          EXPECT_LE(std::fabs(w.wvrowsets[0].ee(j, m) - xe), 1e-4 * std::max(1.0, std::fabs(xe)))
              << ctx << ", cell " << j << " bin " << m << ": " << w.wvrowsets[0].ee(j, m)
              << " against " << xe;
        }
      }
    }
  }
}

// GSR on any number of threads makes GSM's sweeps value for value: the threads sweep blocks of
// cells in a pipeline, in the order of the variables, and keep the iterate of the sweep the
// last of them stops at. Systems longer and shorter than the team (a team has at most a member
// a cell), one cell, and one whose couplings reach beyond the neighbouring cells (swept by one
// thread of the team); the same sweeps, the same solution and iterate, on every run.
TEST_F(WaveSolverTest, GsrOnAnyNumberOfThreadsIsGsmBitForBit) {
  struct Case {
    SolvSystem sys;
    bool far;  // variable 1 also couples to the last cell
  };
  const Case cases[] = {
      {{"6 cells x 7 bins, halo", 6, 7, 3, 4, true, 21u}, false},
      {{"40 cells x 5 bins", 40, 5, 1, 1, false, 22u}, false},
      {{"3 cells x 9 bins, halo", 3, 9, 2, 1, true, 23u}, false},
      {{"1 cell x 6 bins", 1, 6, 1, 1, false, 24u}, false},
      {{"10 cells x 3 bins, far coupling", 10, 3, 1, 1, false, 25u}, true},
  };
  auto fill = [](const Case& c, float dx0) {
    const int nunk = solv_fill(c.sys, dx0);
    if (c.far) {
      wave_def.wvrowsets[0].wcoef(1, 2) = -0.05f;
      wave_def.wvrowsets[0].wcol(1, 2) = nunk;
    }
    wave_def.wvcost.sweeps = 0;
    return nunk;
  };
  for (const auto& c : cases) {
    for (const float dx0 : {0.5f, 0.5001f}) {
      const std::string ctx = std::string(c.sys.name) + ", header width " + std::to_string(dx0);
      const int j2 = c.sys.j1 + c.sys.ncell - 1;
      omp_set_num_threads(1);
      int nunk = fill(c, dx0);
      int st_gsm = 0;
      GSM(2, c.sys.j1, j2, nunk, st_gsm);
      ASSERT_EQ(st_gsm, 0) << ctx;
      const auto ee_gsm = solv_ee_copy();
      const std::vector<float> wsol_gsm(wave_def.wvrowsets[0].wsol.data(),
                                        wave_def.wvrowsets[0].wsol.data() + nunk);
      const long long sweeps_gsm = wave_def.wvcost.sweeps;
      EXPECT_GT(sweeps_gsm, 2) << ctx;
      for (const int n : {1, 2, 3, 4, 8}) {
        for (int run = 1; run <= 2; ++run) {
          omp_set_num_threads(n);
          ASSERT_EQ(omp_get_max_threads(), n);
          nunk = fill(c, dx0);
          int st = 0;
          GSR(2, c.sys.j1, j2, nunk, st);
          EXPECT_EQ(st, 0) << ctx << ", " << n << " threads";
          EXPECT_EQ(wave_def.wvcost.sweeps, sweeps_gsm) << ctx << ", " << n << " threads";
          EXPECT_EQ(solv_ee_copy(), ee_gsm) << ctx << ", " << n << " threads, run " << run;
          EXPECT_EQ(std::vector<float>(wave_def.wvrowsets[0].wsol.data(),
                                       wave_def.wvrowsets[0].wsol.data() + nunk),
                    wsol_gsm)
              << ctx << ", " << n << " threads, run " << run;
        }
      }
    }
  }
}

// Variable 5 of a 3 x 3 system names variable 6 in its slot 1.
TEST_F(WaveSolverTest, MalformedSlotOneGivesTypeOneAndLeavesEe) {
  struct Case {
    SolverFn fn;
    const char* line;
  };
  const Case cases[] = {{GSR, "GSR TYPE 1: 7"}, {GSM, "GSM TYPE 1: 7"}};
  const SolvSystem sys{"3 x 3", 3, 3, 1, 1, false, 31u};
  for (const auto& c : cases) {
    // GSR alone and on a team of three (a cell each; the malformed variable in the middle one)
    omp_set_num_threads(c.fn == GSR ? 3 : 1);
    const int nunk = solv_fill(sys, 1.0f);
    wave_def.wvrowsets[0].wcol(5, 1) = 6;
    wave_def.wvsolvefail = 2;
    int status = 0;
    ConsoleCapture con;
    c.fn(7, 1, 3, nunk, status);
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_EQ(con.lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(wave_def.wvsolvefail, 3) << c.line;
    for (float v : solv_ee_copy()) EXPECT_EQ(v, kSolvSentinel) << c.line;
  }
  // The line relaxation takes its neighbours from the layout and has no such test.
  const int nunk = solv_fill(sys, 1.0f);
  wave_def.wvrowsets[0].wcol(5, 1) = 6;
  wave_def.wvsolvefail = 0;
  int status = 0;
  ConsoleCapture con;
  ADI(7, 1, 3, nunk, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(con.output(), "");
  EXPECT_EQ(wave_def.wvsolvefail, 0);
}

// Two variables x1 + x2 = 10 and x2 - x1 = 1, swept point by point: a neighbour at or below
// 1e-18 adds nothing, so the sweeps cycle for ever. From the start (10, 1): sweep 1 gives
// (9, 10) (largest relative change 9, of x2), sweep 2 (0, 1) (change 1, of x1; x2 0.9), sweep 3
// (9, 10) again (change 9; x1's old 0 is below a thousandth of the largest start value and does
// not count), and so on: an even sweep ends with the change 1, an odd one with 9.
// GSR stops at its limit (an even count), GSM one sweep past it (odd).
// The line relaxation of a 2 x 2 system whose neighbours weigh twice the diagonal diverges and
// is cut back at 5000 each iteration; it stops at its limit.
TEST_F(WaveSolverTest, NoConvergenceGivesTypeTwoAtTheLimitOfTheHeaderWidth) {
  struct Case {
    float dx0;
    SolverFn fn;
    bool adi;
    const char* prefix;  // the line begins so; for the sweeps it is the whole line
  };
  const Case cases[] = {
      {0.5001f, GSR, false, "GSR TYPE 2: 3 1000 1"}, {0.5001f, GSM, false, "GSM TYPE 2: 3 1001 9"},
      {0.5f, GSR, false, "GSR TYPE 2: 3 10000 1"},   {0.5f, GSM, false, "GSM TYPE 2: 3 10001 9"},
      {0.5001f, ADI, true, "ADI TYPE 2 3 500 "},     {0.5f, ADI, true, "ADI TYPE 2 3 5000 "},
  };
  // GSR also on two threads, a cell (one variable) each: the team stops at the same sweep.
  for (const int threads : {1, 2})
    for (const auto& c : cases) {
      if (threads == 2 && c.fn != GSR) continue;
      omp_set_num_threads(threads);
      int nunk = 0;
      if (!c.adi) {
        solv_shape(2, 1, 1, 1, c.dx0);
        solv_equation(1, 10.0f, {{1.0f, 1}, {0.0f, 0}, {1.0f, 2}});
        solv_equation(2, 1.0f, {{1.0f, 2}, {-1.0f, 1}});
        nunk = 2;
      } else {
        solv_shape(2, 2, 1, 2, c.dx0);
        solv_equation(1, 1.0f, {{1.0f, 1}, {0.0f, 0}, {-2.0f, 3}, {0.0f, 0}, {-2.0f, 2}});
        solv_equation(2, 1.0f, {{1.0f, 2}, {0.0f, 0}, {-2.0f, 4}, {-2.0f, 1}});
        solv_equation(3, 1.0f, {{1.0f, 3}, {-2.0f, 1}, {0.0f, 0}, {0.0f, 0}, {-2.0f, 4}});
        solv_equation(4, 1.0f, {{1.0f, 4}, {-2.0f, 2}, {0.0f, 0}, {-2.0f, 3}});
        nunk = 4;
      }
      wave_def.wvsolvefail = 0;
      int status = 0;
      ConsoleCapture con;
      c.fn(3, 1, 2, nunk, status);
      const auto lines = con.lines();
      EXPECT_EQ(status, 2) << c.prefix;
      ASSERT_EQ(lines.size(), 1u) << c.prefix;
      if (c.adi) {
        EXPECT_EQ(lines[0].rfind(c.prefix, 0), 0u) << lines[0];
      } else {
        EXPECT_EQ(lines[0], c.prefix);
      }
      EXPECT_EQ(wave_def.wvsolvefail, 1) << c.prefix;
      for (float v : solv_ee_copy()) EXPECT_EQ(v, kSolvSentinel) << c.prefix;
    }
}

// 2 cells x 2 bins, each variable coupled to its cell and bin neighbour with -0.45: the solution
// is 1 / (1 - 0.9) = 10 everywhere. The solvers stop once an iteration changes the values by
// less than the tolerance; for a contraction the error left is of the order of that change, so
// a tolerance of 1e-3 leaves an error a thousand times that of 1e-6: above 2e-4 against below
// 2e-5 (relative). The width 0.5 still counts as fine, 0.5001 as coarse.
TEST_F(WaveSolverTest, ToleranceSwitchesAtHalfAMetre) {
  struct Case {
    const char* name;
    SolverFn fn;
  };
  const Case solvers[] = {{"GSM", GSM}, {"GSR", GSR}, {"ADI", ADI}};
  omp_set_num_threads(1);
  for (const auto& s : solvers) {
    for (const float dx0 : {0.5f, 0.5001f}) {
      solv_shape(2, 2, 1, 2, dx0);
      const float o = -0.45f;
      solv_equation(1, 1.0f, {{1.0f, 1}, {0.0f, 0}, {o, 3}, {0.0f, 0}, {o, 2}});
      solv_equation(2, 1.0f, {{1.0f, 2}, {0.0f, 0}, {o, 4}, {o, 1}});
      solv_equation(3, 1.0f, {{1.0f, 3}, {o, 1}, {0.0f, 0}, {0.0f, 0}, {o, 4}});
      solv_equation(4, 1.0f, {{1.0f, 4}, {o, 2}, {0.0f, 0}, {o, 3}});
      int status = 0;
      s.fn(1, 1, 2, 4, status);
      EXPECT_EQ(status, 0) << s.name;
      double err = 0.0;
      for (int j = 1; j <= 2; ++j)
        for (int m = 1; m <= 2; ++m)
          err = std::max(err, std::fabs(wave_def.wvrowsets[0].ee(j, m) / 10.0 - 1.0));
      if (dx0 <= 0.5f) {
        EXPECT_LT(err, 2e-5) << s.name << " at header width " << dx0;
      } else {
        EXPECT_GT(err, 2e-4) << s.name << " at header width " << dx0;
        EXPECT_LT(err, 1e-2) << s.name << " at header width " << dx0;
      }
    }
  }
}

// Point sweeps that converge slowly stop at the solution, not where a sweep first changes the
// values by less than the tolerance. Two cells of one bin, x1 - r x2 = 1 and x2 - r x1 = 1,
// have the solution 1 / (1 - r); Gauss-Seidel shrinks the error by r^2 a sweep, so each sweep
// changes the values by (1 - r^2) times the error left: with r = 0.975 a change of 1e-3 leaves
// an error of 2 %. The sweeps must end where the height the densities stand for, sqrt(x), is
// within 1e-3 of the solution's (and the line relaxation, which solves the pair at once, too),
// on one thread and on a team of two.
TEST_F(WaveSolverTest, SlowSweepsStopAtTheSolution) {
  struct Case {
    const char* name;
    SolverFn fn;
    int threads;
  };
  const Case cases[] = {{"GSM", GSM, 1}, {"GSR", GSR, 1}, {"GSR", GSR, 2}, {"ADI", ADI, 1}};
  for (const float r : {0.9f, 0.975f, 0.99f})
    for (const auto& c : cases) {
      omp_set_num_threads(c.threads);
      solv_shape(2, 1, 1, 1, 20.0f);
      solv_equation(1, 1.0f, {{1.0f, 1}, {0.0f, 0}, {-r, 2}});
      solv_equation(2, 1.0f, {{1.0f, 2}, {-r, 1}});
      int status = 0;
      ConsoleCapture con;
      c.fn(1, 1, 2, 2, status);
      EXPECT_EQ(status, 0) << c.name << " " << con.output();
      const double x = 1.0 / (1.0 - r);
      for (int j = 1; j <= 2; ++j)
        EXPECT_NEAR(std::sqrt(wave_def.wvrowsets[0].ee(j, 1) / x), 1.0, 1e-3)
            << c.name << " on " << c.threads << " thread(s), r = " << r << ", cell " << j;
    }
}

// Edge cases of the point sweeps, worked by hand (one thread):
// - every start value 1e-20 or below: no sweep, the start values are stored (-3 included);
// - a variable whose own coefficient is below 1e-4 keeps 0, and contributes nothing;
// - a negative neighbour contributes nothing: x1 = -2 (b -2, a 1), x2 = (4 - (-1)(-2)) would be
//   2 if it counted; it does not, so x2 = 4;
// - values above 5000 are stored as 0, negative ones (-6000) unchanged.
TEST_F(WaveSolverTest, PointSweepEdgeCases) {
  struct Case {
    const char* name;
    std::vector<float> rhs;
    std::vector<std::vector<std::pair<float, int>>> eqs;
    std::vector<float> ee;
  };
  const Case cases[] = {
      {"nothing to sweep", {1e-21f, -3.0f}, {{{1.0f, 1}}, {{1.0f, 2}}}, {1e-21f, -3.0f}},
      {"small diagonal",
       {5.0f, 1.0f},
       {{{5e-5f, 1}, {0, 0}, {-1.0f, 2}}, {{1.0f, 2}, {-1.0f, 1}}},
       {0.0f, 1.0f}},
      {"negative neighbour", {-2.0f, 4.0f}, {{{1.0f, 1}}, {{1.0f, 2}, {-1.0f, 1}}}, {-2.0f, 4.0f}},
      {"cap", {5000.5f, -6000.0f}, {{{1.0f, 1}}, {{1.0f, 2}}}, {0.0f, -6000.0f}},
  };
  omp_set_num_threads(1);
  for (const auto& c : cases) {
    for (const SolverFn fn : {GSM, GSR}) {
      solv_shape(2, 1, 1, 1, 1.0f);
      for (int p = 1; p <= 2; ++p) solv_equation(p, c.rhs[p - 1], c.eqs[p - 1]);
      int status = 0;
      fn(1, 1, 2, 2, status);
      EXPECT_EQ(status, 0) << c.name;
      EXPECT_EQ(wave_def.wvrowsets[0].ee(1, 1), c.ee[0]) << c.name;
      EXPECT_EQ(wave_def.wvrowsets[0].ee(2, 1), c.ee[1]) << c.name;
    }
  }
}

}  // namespace
}  // namespace zor
