#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_march.h"

namespace zor {
namespace {

// A wave grid of wni x wnj points with one flow cell on each point (cell k = (i - 1) wnj + j,
// weight 1 on its point) and one ghost cell without a wave point (k = wni wnj + 1). The wave
// model's result fields are sized for a pass with corner imod (ni, nj swapped for a quarter
// turn). Every point is deep (wgh 10 m); smoothing is off unless a test sets it.
class SteerWave2Flow : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    wave_def = WaveDef{};
    roller_def = RollerDef{};
  }

  void grid(int wni, int wnj, int imod = 0) {
    auto& s = steer_def;
    auto& w = wave_def;
    s.wni = wni;
    s.wnj = wnj;
    s.wnij = wni * wnj;
    s.nsmbrk = s.nsmdiss = s.nsmstr = s.nsmper = 0;
    STEER_ALLOC_WAVEGRID();
    STEER_ALLOC_FLWAV();
    s.wgh.fill(10.0f);
    auto& g = grid_def;
    g.ncells = wni * wnj;
    g.ncellstot = g.ncells + 1;
    g.zb.resize(g.ncellstot, -10.0f);
    STEER_ALLOC_FLOWGRID();
    one_cell_per_point();
    w.wvni = wni;
    w.wvnj = wnj;
    w.imod = imod;
    w.ni = imod % 2 == 1 ? wnj : wni;
    w.nj = imod % 2 == 1 ? wni : wnj;
    for (auto* a : {&w.wvfx, &w.wvfy, &w.wvhgt, &w.wvper, &w.wvdir, &w.wvdiss})
      a->resize(w.ni, w.nj, 0.0f);
    w.wvbrk.resize(w.ni, w.nj, 0);
  }
  // Cell k = (i - 1) wnj + j on wave point (i, j) with weight 1; the ghost cell on none.
  static void one_cell_per_point() {
    auto& s = steer_def;
    for (int i = 1; i <= s.wni; ++i)
      for (int j = 1; j <= s.wnj; ++j) {
        const int k = cell(i, j);
        s.iwavfl(k, 1) = i;
        s.iwavfl(k, 2) = j;
        s.cwavfl(k, 1) = 1.0f;
      }
  }
  static int cell(int i, int j) { return (i - 1) * steer_def.wnj + j; }
  static int ghost() { return grid_def.ncellstot; }

  // GETWAVE with its console lines captured.
  std::vector<std::string> getwave() {
    ConsoleCapture cap;
    GETWAVE();
    return cap.lines();
  }
};

// ---- The smoothers

// One pass of the plain smoother over a unit spike: 2/6 at the spike, 1/6 at each of its four
// neighbours; at an edge the point itself stands in for the missing neighbour, so a spike in a
// corner keeps (2 + 1 + 1)/6 and one on a side (2 + 1)/6. Two passes over a spike in the
// middle: (2 (2/6) + 4 (1/6))/6 = 2/9 at the spike, 2/36 on the diagonals, 1/36 two points off.
TEST_F(SteerWave2Flow, SmoothingSpreadsAUnitSpike) {
  grid(5, 5);
  struct Case {
    int si, sj, passes;
    std::vector<std::vector<double>> want;  // want[j - 1][i - 1]
  };
  const double a = 1.0 / 6.0, z = 0.0;
  const Case cases[] = {
      {3,
       3,
       1,
       {{z, z, z, z, z}, {z, z, a, z, z}, {z, a, 2 * a, a, z}, {z, z, a, z, z}, {z, z, z, z, z}}},
      {1,
       1,
       1,
       {{4 * a, a, z, z, z}, {a, z, z, z, z}, {z, z, z, z, z}, {z, z, z, z, z}, {z, z, z, z, z}}},
      {1,
       3,
       1,
       {{z, z, z, z, z}, {a, z, z, z, z}, {3 * a, a, z, z, z}, {a, z, z, z, z}, {z, z, z, z, z}}},
      {3,
       3,
       2,
       {{z, z, 1.0 / 36, z, z},
        {z, 2.0 / 36, 4.0 / 36, 2.0 / 36, z},
        {1.0 / 36, 4.0 / 36, 2.0 / 9, 4.0 / 36, 1.0 / 36},
        {z, 2.0 / 36, 4.0 / 36, 2.0 / 36, z},
        {z, z, 1.0 / 36, z, z}}},
  };
  for (const auto& c : cases) {
    Array2<float> g(5, 5, 0.0f);
    g(c.si, c.sj) = 1.0f;
    SMOOTH_WAVEGRID_SCAL(g, c.passes, 0);
    // The vector smoother treats each component the same way (here y = 3 x).
    Array2<float> gx(5, 5, 0.0f), gy(5, 5, 0.0f);
    gx(c.si, c.sj) = 1.0f;
    gy(c.si, c.sj) = 3.0f;
    SMOOTH_WAVEGRID_VEC(gx, gy, c.passes);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) {
        const double want = c.want[j - 1][i - 1];
        SCOPED_TRACE(testing::Message() << "spike (" << c.si << "," << c.sj << "), " << c.passes
                                        << " passes, point (" << i << "," << j << ")");
        EXPECT_NEAR(g(i, j), want, 1e-7);
        EXPECT_NEAR(gx(i, j), want, 1e-7);
        EXPECT_NEAR(gy(i, j), 3 * want, 3e-7);
      }
  }
  // No pass, or a mode other than 0 and 1, leaves the field as it is.
  for (auto [n, mode] : {std::pair{0, 0}, std::pair{-2, 0}, std::pair{1, 2}, std::pair{1, -1}}) {
    Array2<float> g(5, 5, 0.0f);
    g(3, 3) = 1.0f;
    SMOOTH_WAVEGRID_SCAL(g, n, mode);
    EXPECT_EQ(g(3, 3), 1.0f) << n << " passes, mode " << mode;
    EXPECT_EQ(g(2, 3), 0.0f) << n << " passes, mode " << mode;
  }
}

// Mode 1 smooths the wet points only (total depth above hmin; exactly hmin is dry): a dry point
// keeps its value and a dry neighbour counts with the point's own value, so a dry point's value
// reaches no one. On a 3 x 3 grid with G(2,2) = 6 and a dry G(2,1) = 12:
//   (2,2): 6/3 + (0 + 0 + 0 + 6)/6 = 3   (its dry neighbour (2,1) replaced by itself)
//   (1,2), (3,2), (2,3): 6/6 = 1;  (1,1), (3,1): 0 (plain smoothing would give them 12/6 = 2)
TEST_F(SteerWave2Flow, WetPointSmoothingLeavesDryPointsOut) {
  grid(3, 3);
  auto& h = steer_def.wgh;
  h(2, 1) = hydro_def.hmin;
  h(3, 3) = 0.0f;
  Array2<float> g(3, 3, 0.0f);
  g(2, 2) = 6.0f;
  g(2, 1) = 12.0f;
  g(3, 3) = 5.0f;
  SMOOTH_WAVEGRID_SCAL(g, 1, 1);
  const float want[3][3] = {{0, 12, 0}, {1, 3, 1}, {0, 1, 5}};  // want[j - 1][i - 1]
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(g(i, j), want[j - 1][i - 1], 1e-6) << "point (" << i << "," << j << ")";
  Array2<float> p(3, 3, 0.0f);
  p(2, 1) = 12.0f;
  SMOOTH_WAVEGRID_SCAL(p, 1, 0);
  EXPECT_NEAR(p(1, 1), 2.0f, 1e-6);
}

// ---- The interpolation to the flow cells

// f(k) = w1 G(i,j) + w2 G(i',j) + w3 G(i',j') + w4 G(i,j'), i' = min(i+1, wni), j' = min(j+1,
// wnj): at the last column or row the clamped neighbour is read again; a cell without a wave
// point (index 0 in either column) gets 0. G(i,j) = 10 i + j on 3 x 2 points.
TEST_F(SteerWave2Flow, InterpolationToTheCellsClampsAtTheLastColumnAndRow) {
  grid(3, 2);
  Array2<float> g(3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) g(i, j) = 10.0f * i + j;
  struct Case {
    int i, j;
    float w[4];
    float want;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, {0.25f, 0.25f, 0.25f, 0.25f}, (11 + 21 + 22 + 12) / 4.0f, "inside"},
      {3, 1, {0.5f, 0.5f, 0, 0}, 31, "last column: (3,1) twice"},
      {2, 2, {0.2f, 0.3f, 0.4f, 0.1f}, 0.2f * 22 + 0.3f * 32 + 0.4f * 32 + 0.1f * 22, "last row"},
      {3, 2, {0.1f, 0.2f, 0.3f, 0.4f}, 32, "last corner: (3,2) four times"},
      {0, 1, {1, 1, 1, 1}, 0, "no column"},
      {2, 0, {1, 1, 1, 1}, 0, "no row"},
  };
  const int n = static_cast<int>(std::size(cases));
  grid_def.ncellstot = n;
  auto& s = steer_def;
  s.iwavfl.resize(n, 2, 0);
  s.cwavfl.resize(n, 4, 0.0f);
  for (int k = 1; k <= n; ++k) {
    s.iwavfl(k, 1) = cases[k - 1].i;
    s.iwavfl(k, 2) = cases[k - 1].j;
    for (int q = 1; q <= 4; ++q) s.cwavfl(k, q) = cases[k - 1].w[q - 1];
  }
  Array1<float> f(n, -7.0f);
  INTPOLATE_WAVFL(g, f);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(f(k), cases[k - 1].want, 1e-5) << cases[k - 1].what;
}

// Flow grid of 40 x 30 cells of 10 m turned 30 degrees, wave grid of 50 x 40 points 7 m apart
// turned -15 degrees over part of it, weights from the grid library's builder. A linear field
// f = 3 + 0.02 X - 0.05 Y (global X, Y) given at the wave points comes back exactly at every
// cell centre between the wave points (bilinear weights summing to 1); a centre in the outer
// half cell of the wave grid takes the value of the border point whose cell holds it, which at
// the last column or row reads its clamped neighbour with weight 0.
TEST_F(SteerWave2Flow, LinearFieldThroughBuilderWeights) {
  const int fni = 40, fnj = 30, wni = 50, wnj = 40;
  // Flow origin 2 km east, so that f stays between 17 and 50 over the grid.
  const double fa = 30.0, wa = -15.0, fh = 10.0, wh = 7.0, fx0 = 2000.0;
  const double wx0 = fx0 - 50.0, wy0 = 100.0;
  const double r = 3.14159265358979323846 / 180.0;
  const auto f = [](double X, double Y) { return 3.0 + 0.02 * X - 0.05 * Y; };
  WaveGridAxes wave;
  wave.ni = wni;
  wave.nj = wnj;
  wave.x0w = static_cast<float>(wx0);
  wave.y0w = static_cast<float>(wy0);
  wave.thetaw = static_cast<float>(wa);
  wave.xw.resize(wni);
  wave.yw.resize(wnj);
  wave.dxw.resize(wni, static_cast<float>(wh));
  wave.dyw.resize(wnj, static_cast<float>(wh));
  for (int i = 1; i <= wni; ++i) wave.xw(i) = static_cast<float>((i - 0.5) * wh);
  for (int j = 1; j <= wnj; ++j) wave.yw(j) = static_cast<float>((j - 0.5) * wh);
  const int ncells = fni * fnj, ncellstot = ncells + 8;
  Array1<float> x(ncellstot, 0.0f), y(ncellstot, 0.0f);
  for (int i = 1; i <= fni; ++i)
    for (int j = 1; j <= fnj; ++j) {
      const int k = (j - 1) * fni + i;
      x(k) = static_cast<float>((i - 0.5) * fh);
      y(k) = static_cast<float>((j - 0.5) * fh);
    }
  auto& s = steer_def;
  {
    ConsoleCapture cap;
    INTP_COEF_WAV2FLOW(wave, ncells, ncellstot, static_cast<float>(fx0), 0.0f,
                       static_cast<float>(fa), x, y, 20.0f, s.iwavfl, s.cwavfl);
  }
  s.wni = wni;
  s.wnj = wnj;
  grid_def.ncellstot = ncellstot;
  Array2<float> g(wni, wnj);
  for (int i = 1; i <= wni; ++i)
    for (int j = 1; j <= wnj; ++j) {
      const double xi = (i - 0.5) * wh, yj = (j - 0.5) * wh;
      g(i, j) = static_cast<float>(f(wx0 + xi * std::cos(wa * r) - yj * std::sin(wa * r),
                                     wy0 + xi * std::sin(wa * r) + yj * std::cos(wa * r)));
    }
  Array1<float> F(ncellstot, -99.0f);
  INTPOLATE_WAVFL(g, F);

  int between = 0, half_cell = 0;
  for (int k = 1; k <= ncells; ++k) {
    const double X = fx0 + x(k) * std::cos(fa * r) - y(k) * std::sin(fa * r);
    const double Y = x(k) * std::sin(fa * r) + y(k) * std::cos(fa * r);
    // The centre in the wave grid's frame.
    const double xr = (X - wx0) * std::cos(wa * r) + (Y - wy0) * std::sin(wa * r);
    const double yr = -(X - wx0) * std::sin(wa * r) + (Y - wy0) * std::cos(wa * r);
    double sum = 0.0;
    for (int q = 1; q <= 4; ++q) sum += s.cwavfl(k, q);
    const double eps = 1e-3;
    const bool in_x = xr > 0.5 * wh + eps && xr < (wni - 0.5) * wh - eps;
    const bool in_y = yr > 0.5 * wh + eps && yr < (wnj - 0.5) * wh - eps;
    const bool on_x = xr > eps && xr < wni * wh - eps;
    const bool on_y = yr > eps && yr < wnj * wh - eps;
    SCOPED_TRACE(testing::Message()
                 << "cell " << k << " at (" << xr << ", " << yr << ") in the wave frame");
    if (in_x && in_y) {
      ++between;
      EXPECT_NEAR(sum, 1.0, 1e-5);
      const double want = f(X, Y);
      EXPECT_NEAR(F(k), want, 1e-5 * std::fabs(want));
    } else if (on_x && on_y) {
      ++half_cell;
      EXPECT_NEAR(sum, 1.0, 1e-5);
      const int i = std::clamp(static_cast<int>(std::floor(xr / wh)) + 1, 1, wni);
      const int j = std::clamp(static_cast<int>(std::floor(yr / wh)) + 1, 1, wnj);
      EXPECT_NEAR(F(k), g(i, j), 1e-5 * std::fabs(g(i, j)));
    }
  }
  for (int k = ncells + 1; k <= ncellstot; ++k) EXPECT_EQ(F(k), 0.0f) << "ghost cell " << k;
  // The fixture places cells of both kinds (and cells outside the wave grid).
  EXPECT_GT(between, 300);
  EXPECT_GT(half_cell, 5);
  EXPECT_LT(between + half_cell, ncells);
}

// ---- GETWAVE

// The breaking field masks the force. Without spreading passes (nsmbrk 0) the force is
// multiplied by max(b, 0): a point not breaking (0) or with the flag -1 gets no force. The
// dissipation is -(wvdiss rhow b): a flag of -1 keeps the value with the sign turned, a flag of
// 0 gives none.
TEST_F(SteerWave2Flow, BreakingFlagMasksTheForceAndSignsTheDissipation) {
  grid(3, 1);
  auto& w = wave_def;
  const int flags[3] = {1, 0, -1};
  for (int i = 1; i <= 3; ++i) {
    w.wvfx(i, 1) = 2.0f;
    w.wvfy(i, 1) = -3.0f;
    w.wvbrk(i, 1) = flags[i - 1];
    w.wvdiss(i, 1) = -0.002f * i;
    w.wvper(i, 1) = 8.0f;
  }
  hydro_def.rhow = 1000.0f;
  getwave();
  const auto& s = steer_def;
  const float fx[3] = {2, 0, 0}, fy[3] = {-3, 0, 0}, brk[3] = {1, 0, 0};
  const float diss[3] = {2.0f, 0.0f, -6.0f};  // -(wvdiss 1000 b)
  for (int i = 1; i <= 3; ++i) {
    const int k = cell(i, 1);
    SCOPED_TRACE(testing::Message() << "flag " << flags[i - 1]);
    EXPECT_FLOAT_EQ(s.wavestrx2(k), fx[i - 1]);
    EXPECT_FLOAT_EQ(s.wavestry2(k), fy[i - 1]);
    EXPECT_FLOAT_EQ(s.Wbrk2(k), brk[i - 1]);
    EXPECT_NEAR(s.Wdiss2(k), diss[i - 1], 1e-5);
    EXPECT_FLOAT_EQ(s.Wper2(k), 8.0f);
  }
}

// Dry points count as breaking. The first transfer after the first wave run comes before any
// flow-to-wave transfer: it tests the total depth the set-up left, the wave model's depth plus
// its water level. On 5 x 5 points nothing breaks; (3,3) is dry (0.5 m - 0.46 m = 0.04 m below
// hmin 0.05 m), (1,5) is 0.04 m deep but stands 1 m higher, so it is wet. One spreading pass
// gives the breaking field 2/6 at (3,3) and 1/6 at its four neighbours, which then carry the
// force (4, 1) in that proportion; everywhere else the force is gone.
TEST_F(SteerWave2Flow, DryPointsBreakAndSpreadTheForce) {
  grid(5, 5);
  auto& w = wave_def;
  w.wvdx.resize(5, 7.0f);
  w.wvdy.resize(5, 7.0f);
  w.wvdep.resize(5, 5, 3.0f);
  w.wveta.resize(5, 5, 0.0f);
  w.wvdep(3, 3) = 0.5f;
  w.wveta(3, 3) = -0.46f;
  w.wvdep(1, 5) = 0.04f;
  w.wveta(1, 5) = 1.0f;
  STEER_COEF_SETUP();
  one_cell_per_point();
  steer_def.nsmbrk = 1;
  w.wvfx.fill(4.0f);
  w.wvfy.fill(1.0f);
  getwave();
  const auto& s = steer_def;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      const int d = std::abs(i - 3) + std::abs(j - 3);
      const float b = d == 0 ? 2.0f / 6.0f : d == 1 ? 1.0f / 6.0f : 0.0f;
      const int k = cell(i, j);
      EXPECT_NEAR(s.Wbrk2(k), b, 1e-6) << "point (" << i << "," << j << ")";
      EXPECT_NEAR(s.wavestrx2(k), 4.0f * b, 1e-6) << "point (" << i << "," << j << ")";
      EXPECT_NEAR(s.wavestry2(k), 1.0f * b, 1e-6) << "point (" << i << "," << j << ")";
    }
}

// A flow cell without a wave point gets 0 in every field of the next set, and the bound then
// makes its period 1 s; so does a cell whose interpolated period is below 1 s.
TEST_F(SteerWave2Flow, CellWithoutAWavePointGetsNoWaves) {
  grid(2, 2);
  auto& w = wave_def;
  w.wvhgt.fill(1.5f);
  w.wvper.fill(6.0f);
  w.wvper(2, 2) = 0.4f;
  w.wvfx.fill(1.0f);
  w.wvfy.fill(1.0f);
  w.wvdir.fill(30.0f);
  w.wvbrk.fill(1);
  w.wvdiss.fill(-1.0f);
  auto& s = steer_def;
  s.iwavfl(cell(2, 1), 2) = 0;  // a column but no row
  getwave();
  for (int k : {ghost(), cell(2, 1)}) {
    SCOPED_TRACE(testing::Message() << "cell " << k);
    for (const auto* a :
         {&s.Whgt2, &s.wavestrx2, &s.wavestry2, &s.wunitx2, &s.wunity2, &s.Wbrk2, &s.Wdiss2})
      EXPECT_EQ((*a)(k), 0.0f);
    EXPECT_EQ(s.Wper2(k), 1.0f);
  }
  EXPECT_EQ(s.Wper2(cell(1, 1)), 6.0f);
  EXPECT_EQ(s.Whgt2(cell(1, 1)), 1.5f);
  EXPECT_EQ(s.Wper2(cell(2, 2)), 1.0f);
}

// The console report: the case's corner, its index as I10 and the date the index names (year
// I4, then month, day, hour, minute, second each as a blank and I2).
TEST_F(SteerWave2Flow, ReportsTheWaveCaseAndItsDate) {
  struct Case {
    int index, imod;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1234,
       2,
       {" Starting wave-to-flow interpolation", "  imod=  2", "  Wave index =       1234",
        "  Wave date = 1234  0  0  0  0  0", " Wave-to-flow interpolation complete"}},
      {2026121406,
       0,
       {" Starting wave-to-flow interpolation", "  imod=  0", "  Wave index = 2026121406",
        "  Wave date = 2026 12 14  6  0  0", " Wave-to-flow interpolation complete"}},
  };
  for (const auto& c : cases) {
    reset();
    grid(2, 2, c.imod);
    wave_def.wvindex = c.index;
    EXPECT_EQ(getwave(), c.lines);
    EXPECT_EQ(steer_def.wavidx, c.index);
  }
}

// The pass's layout back to the wave grid's: the wave model's own map from a pass cell to its
// grid cell (wave_grid_cell) places the value 100 gi + gj; every corner must bring it back to
// grid point (gi, gj). A 3 x 2 grid, so that a quarter turn swaps the extents.
TEST_F(SteerWave2Flow, PassLayoutReturnsToTheWaveGrid) {
  for (int imod = 0; imod <= 3; ++imod) {
    reset();
    grid(3, 2, imod);
    auto& w = wave_def;
    for (int li = 1; li <= w.ni; ++li)
      for (int lj = 1; lj <= w.nj; ++lj) {
        int gi = 0, gj = 0;
        wave_grid_cell(li, lj, gi, gj);
        w.wvhgt(li, lj) = 100.0f * gi + gj;
        w.wvper(li, lj) = 2.0f + 100.0f * gi + gj;
        w.wvbrk(li, lj) = gi == 2 && gj == 1 ? 1 : 0;
      }
    getwave();
    const auto& s = steer_def;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(testing::Message()
                     << "imod " << imod << ", grid point (" << i << "," << j << ")");
        EXPECT_EQ(s.wghgt(i, j), 100.0f * i + j);
        EXPECT_EQ(s.Whgt2(cell(i, j)), 100.0f * i + j);
        EXPECT_EQ(s.Wper2(cell(i, j)), 2.0f + 100.0f * i + j);
        EXPECT_EQ(s.Wbrk2(cell(i, j)), i == 2 && j == 1 ? 1.0f : 0.0f);
      }
  }
}

// Frames. Flow grid turned 30 degrees, wave grid -60 degrees (both counter-clockwise from the
// global x axis). Waves heading global north (90 degrees) head 90 - 30 = 60 degrees in the flow
// grid's frame, (cos 60, sin 60) = (0.5, 0.8660), and 90 + 60 = 150 degrees in the wave grid's.
// The wave model leaves the direction in the wave grid's frame (150 for every corner) and the
// force along the pass's axes, which stand 90 imod degrees from the grid's: 150 - 90 imod.
// Both must reach the flow cells as (0.5, 0.8660), with the default smoothing (uniform fields
// stay uniform).
TEST_F(SteerWave2Flow, ForceAndDirectionReachTheFlowGridFrame) {
  const float r = 0.017453292f;
  for (int imod = 0; imod <= 3; ++imod) {
    reset();
    grid(4, 3, imod);
    auto& s = steer_def;
    s.nsmbrk = 3;
    s.nsmdiss = 0;
    s.nsmstr = 1;
    s.nsmper = 4;
    s.wazim = -60.0f;
    grid_def.gridangle = 30.0f;
    auto& w = wave_def;
    const float local = (150.0f - 90.0f * imod) * r;
    w.wvfx.fill(std::cos(local));
    w.wvfy.fill(std::sin(local));
    w.wvdir.fill(150.0f);
    w.wvbrk.fill(1);
    w.wvhgt.fill(1.0f);
    w.wvper.fill(7.0f);
    getwave();
    for (int k = 1; k <= grid_def.ncells; ++k) {
      SCOPED_TRACE(testing::Message() << "imod " << imod << ", cell " << k);
      EXPECT_NEAR(s.wavestrx2(k), 0.5f, 1e-6);
      EXPECT_NEAR(s.wavestry2(k), 0.8660254f, 1e-6);
      EXPECT_NEAR(s.wunitx2(k), 0.5f, 1e-6);
      EXPECT_NEAR(s.wunity2(k), 0.8660254f, 1e-6);
    }
  }
}

// Every term in one frame. One physical surf zone on a wave grid of 12 x 5 points 2 m apart:
// waves along the grid's x axis (direction 0), depth falling shoreward from 3.0 m by 0.2 m a
// column, height min(1, h/2) (constant to column 6, then falling), breaking from column 7 with
// a breaking dissipation, period 8 s, still water. The wave model's own force is
// (0.002 (i - 6), 0.0005) on the grid's axes. The same field is given as a pass of each corner
// imod 0..3: the values placed by the wave model's map from pass cells to grid cells, the force
// along the pass's axes (the grid vector turned clockwise by the pass's turn 0, 90, 180, 270),
// the direction in the grid's frame as the wave model leaves it. With the wave model's force,
// the mass-flux term and the roller each alone and all together, every flow cell must get the
// same force from every corner. The wave grid stands at -60 degrees and the flow grid at 30, so
// the grid's x axis is the flow grid's -y: the mass-flux term and the roller, built from waves
// along x and uniform along y, have no flow-frame x component.
class SteerWave2FlowFrames : public SteerWave2Flow {
 protected:
  void SetUp() override {
    SteerWave2Flow::SetUp();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    diag_create();
  }
  void TearDown() override {
    diag_set_path({});
    SteerWave2Flow::TearDown();
  }

  struct Forces {
    std::vector<double> x, y;
  };

  // GETWAVE on the surf zone given as a pass of corner imod; the flow cells' forces.
  Forces surf_zone(int imod, bool model_force, bool mass_flux, bool roller) {
    reset();
    constexpr int wni = 12, wnj = 5;
    constexpr float dx = 2.0f;
    grid(wni, wnj, imod);
    auto& s = steer_def;
    auto& r = roller_def;
    auto& w = wave_def;
    s.nsmbrk = 3;
    s.nsmstr = 1;
    s.nsmper = 4;
    s.wazim = -60.0f;
    grid_def.gridangle = 30.0f;
    hydro_def.wavemassflux = mass_flux;
    r.iroller = roller;
    r.rolldisscoef = 0.1f;
    r.rolleffcoef = 1.0f;
    r.rollscheme = 1;
    r.rolltol = 1e-4f;
    for (Array2<float>* a : {&r.rollenergy, &r.rolldiss, &r.rollstrx, &r.rollstry})
      a->resize(wni, wnj, 0.0f);
    const auto spans = [dx](Array1<float>& c, Array1<float>& f, int n) {
      c.resize(n, 2.0f * dx);
      f.resize(n, dx);
      c(1) = dx;
      c(n) = dx;
    };
    spans(r.rolldxc, r.rolldxf, wni);
    spans(r.rolldyc, r.rolldyf, wnj);
    roller_solve_alloc();
    w.wvplovfile = (dir.path() / "zor-wave_out.h5").string();
    for (int i = 1; i <= wni; ++i)
      for (int j = 1; j <= wnj; ++j) s.wgh(i, j) = 3.0f - 0.2f * static_cast<float>(i - 1);
    for (int li = 1; li <= w.ni; ++li)
      for (int lj = 1; lj <= w.nj; ++lj) {
        int gi = 0, gj = 0;
        wave_grid_cell(li, lj, gi, gj);
        const float h = s.wgh(gi, gj);
        const bool breaking = gi >= 7;
        w.wvhgt(li, lj) = std::min(1.0f, 0.5f * h);
        w.wvper(li, lj) = 8.0f;
        w.wvdir(li, lj) = 0.0f;
        w.wvbrk(li, lj) = breaking ? 1 : 0;
        w.wvdiss(li, lj) = breaking ? -0.002f : 0.0f;
        const float fx = model_force ? 0.002f * static_cast<float>(gi - 6) : 0.0f;
        const float fy = model_force ? 0.0005f : 0.0f;
        // Grid vector to the pass's axes: turned clockwise by 90 imod degrees.
        const float px[4] = {fx, fy, -fx, -fy}, py[4] = {fy, -fx, -fy, fx};
        w.wvfx(li, lj) = px[imod];
        w.wvfy(li, lj) = py[imod];
      }
    getwave();
    Forces f;
    for (int k = 1; k <= grid_def.ncells; ++k) {
      f.x.push_back(s.wavestrx2(k));
      f.y.push_back(s.wavestry2(k));
    }
    return f;
  }

  test::TempDir dir;
};

TEST_F(SteerWave2FlowFrames, EveryCornerGivesTheSameFlowCellForces) {
  struct Case {
    bool model_force, mass_flux, roller;
    const char* what;
  };
  const Case cases[] = {{true, false, false, "wave model's force"},
                        {false, true, false, "mass-flux term"},
                        {false, false, true, "roller"},
                        {true, true, true, "all together"}};
  for (const auto& c : cases) {
    const Forces f0 = surf_zone(0, c.model_force, c.mass_flux, c.roller);
    double big = 0.0;
    for (std::size_t k = 0; k < f0.x.size(); ++k) big = std::max(big, std::hypot(f0.x[k], f0.y[k]));
    // Each term on its own gives a force worth testing.
    EXPECT_GT(big, 1e-4) << c.what;
    if (!c.model_force) {
      for (std::size_t k = 0; k < f0.x.size(); ++k)
        EXPECT_LE(std::fabs(f0.x[k]), 1e-6 * big) << c.what << ", cell " << k + 1;
    }
    for (int imod = 1; imod <= 3; ++imod) {
      const Forces f = surf_zone(imod, c.model_force, c.mass_flux, c.roller);
      for (std::size_t k = 0; k < f0.x.size(); ++k) {
        SCOPED_TRACE(testing::Message() << c.what << ", imod " << imod << ", cell " << k + 1);
        EXPECT_NEAR(f.x[k], f0.x[k], 1e-6 * big);
        EXPECT_NEAR(f.y[k], f0.y[k], 1e-6 * big);
      }
    }
  }
}

}  // namespace
}  // namespace zor
