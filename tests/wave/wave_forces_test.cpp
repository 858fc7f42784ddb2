// Wave forces from the radiation stresses: uniform forces from linear stress ramps (also on
// grids of one and two cells across), the limiter next to land against its cap worked out by
// hand, the half turn of a first pass and the sum of a second, and the roller's stresses
// against the roller energy marched by hand.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace wave_forces_test {
namespace {

constexpr double kG = 9.806;  // gravity of the wave model
constexpr double kDeg = 3.14159265358979323846 / 180.0;

class WaveForcesTest : public test::WaveInputTest {
 protected:
  // A pass of ni x nj cells of widths dx, dy, depth 5 m, every stress zero, no roller.
  void grid(int ni, int nj, double dx, double dy) {
    test::size_wave_case(ni, nj, 1, 1);
    auto& w = wave_def;
    for (int i = 1; i <= ni; ++i) w.wvdxc(i) = static_cast<float>(dx);
    for (int j = 1; j <= nj; ++j) w.wvdyc(j) = static_cast<float>(dy);
    w.wvdcase.fill(5.0f);
  }
  // Cell-centre coordinates along i and j.
  static double xc(int i) {
    double x = 0.0;
    for (int n = 1; n < i; ++n) x += wave_def.wvdxc(n);
    return x + 0.5 * wave_def.wvdxc(i);
  }
  static double yc(int j) {
    double y = 0.0;
    for (int n = 1; n < j; ++n) y += wave_def.wvdyc(n);
    return y + 0.5 * wave_def.wvdyc(j);
  }
  // Stresses Sxx = ax x, Syy = ay y, Sxy = bx x + by y.
  static void ramps(double ax, double ay, double bx, double by) {
    auto& w = wave_def;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) {
        w.wsxx(i, j) = static_cast<float>(ax * xc(i));
        w.wsyy(i, j) = static_cast<float>(ay * yc(j));
        w.wsxy(i, j) = static_cast<float>(bx * xc(i) + by * yc(j));
      }
  }
};

// Linear stresses: the force is the same in every cell, edges included:
// fx = -(dSxx/dx + dSxy/dy), fy = -(dSxy/dx + dSyy/dy). Rows of uneven width along j.
TEST_F(WaveForcesTest, LinearStressRampsGiveUniformForce) {
  struct Case {
    int ni, nj;
    std::vector<double> dy;
    double ax, ay, bx, by;
  };
  const std::vector<Case> cases = {
      {5, 4, {10, 10, 10, 10}, 0.3, 0.0, 0.0, 0.0},  // Sxx along i
      {5, 4, {5, 10, 20, 10}, 0.0, 0.2, 0.0, 0.0},   // Syy along j, uneven rows
      {5, 4, {5, 10, 20, 10}, 0.0, 0.0, 0.0, 0.1},   // Sxy along j
      {5, 4, {10, 10, 10, 10}, 0.0, 0.0, 0.4, 0.0},  // Sxy along i
      {3, 3, {10, 7, 12}, -0.3, 0.25, 0.05, -0.15},  // all at once on 3 x 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ni << " x " << c.nj << " ax " << c.ax << " ay " << c.ay
                                    << " bx " << c.bx << " by " << c.by);
    grid(c.ni, c.nj, 10.0, 10.0);
    for (int j = 1; j <= c.nj; ++j) wave_def.wvdyc(j) = static_cast<float>(c.dy[j - 1]);
    ramps(c.ax, c.ay, c.bx, c.by);
    WAVE_RADSTRESS_SETUP();
    const double fx = -(c.ax + c.by), fy = -(c.bx + c.ay);
    for (int i = 1; i <= c.ni; ++i)
      for (int j = 1; j <= c.nj; ++j) {
        EXPECT_NEAR(wave_def.wvfx(i, j), fx, 1e-5) << "cell " << i << ", " << j;
        EXPECT_NEAR(wave_def.wvfy(i, j), fy, 1e-5) << "cell " << i << ", " << j;
      }
  }
}

// One or two cells along an axis: two cells take the difference of the two, one gives no
// gradient; nothing is read outside the grid (bounds-checked in test builds) and every force is
// finite. The roller is on: on fewer than three cells across it carries no energy.
TEST_F(WaveForcesTest, NarrowGridsGiveFiniteForces) {
  const std::vector<std::pair<int, int>> sizes = {{2, 5}, {5, 2}, {2, 2}, {1, 4},
                                                  {4, 1}, {1, 1}, {2, 1}};
  const double ax = 0.3, ay = -0.2;
  for (const auto& [ni, nj] : sizes) {
    SCOPED_TRACE(testing::Message() << ni << " x " << nj);
    grid(ni, nj, 10.0, 20.0);
    ramps(ax, ay, 0.0, 0.0);
    auto& w = wave_def;
    wave_opts.ibk = 2;
    wave_opts.iroll = 1;
    w.wvhgt1.fill(1.0f);
    w.wvper.fill(8.0f);
    w.wvdir.fill(30.0f);
    w.wvdiss.fill(2.0f);
    WAVE_RADSTRESS_SETUP();
    const bool roller_moves = nj >= 3 && ni >= 2;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        ASSERT_TRUE(std::isfinite(w.wvfx(i, j)) && std::isfinite(w.wvfy(i, j)));
        EXPECT_NEAR(w.wvkc(i, j), std::sqrt(kG * 5.0), 1e-4);
        if (roller_moves) continue;
        EXPECT_NEAR(w.wvfx(i, j), ni > 1 ? -ax : 0.0, 1e-5) << "cell " << i << ", " << j;
        EXPECT_NEAR(w.wvfy(i, j), nj > 1 ? -ay : 0.0, 1e-5) << "cell " << i << ", " << j;
      }
  }
}

// Next to land (depth <= 0) the force is capped at 0.0005 sqrt(dx^2 + dy^2) / n, n the land
// side neighbours or, without any, the land diagonal neighbours; its direction is kept. A small
// force, a cell away from land and a cell beside a dry (but not land) cell pass unchanged; a
// dry cell has no force.
TEST_F(WaveForcesTest, LimiterNextToLand) {
  // Forces (0.3, -0.4): |F| = 0.5; cap with dx = 10, dy = 20 is 0.0005 sqrt(500) / n.
  const double cap1 = 0.0005 * std::sqrt(500.0);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> land;
    float land_depth;
    int i, j;
    double scale;  // stresses scaled by this
    int n;         // land count, 0 for no limit
  };
  const std::vector<Case> cases = {
      {"one land side", {{1, 1}}, 0.0f, 2, 1, 1.0, 1},
      {"one land side, land diagonals too", {{1, 2}, {1, 1}, {1, 3}}, -1.0f, 2, 2, 1.0, 1},
      {"one land diagonal only", {{1, 1}}, -2.0f, 2, 2, 1.0, 1},
      {"two land sides", {{1, 2}, {2, 1}, {1, 1}}, 0.0f, 2, 2, 1.0, 2},
      {"four land diagonals", {{1, 1}, {1, 3}, {3, 1}, {3, 3}}, 0.0f, 2, 2, 1.0, 4},
      {"edge cell, one land side", {{4, 3}}, 0.0f, 4, 4, 1.0, 1},
      {"away from land", {{1, 1}}, 0.0f, 3, 3, 1.0, 0},
      {"small force beside land", {{1, 1}}, 0.0f, 2, 1, 1e-3, 0},
      {"beside a dry cell that is not land", {{1, 1}}, 0.005f, 2, 1, 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(4, 4, 10.0, 20.0);
    ramps(-0.3 * c.scale, 0.4 * c.scale, 0.0, 0.0);
    for (const auto& [li, lj] : c.land) wave_def.wvdcase(li, lj) = c.land_depth;
    WAVE_RADSTRESS_SETUP();
    const double fx = wave_def.wvfx(c.i, c.j), fy = wave_def.wvfy(c.i, c.j);
    if (c.n == 0) {
      EXPECT_NEAR(fx, 0.3 * c.scale, 1e-6 * c.scale);
      EXPECT_NEAR(fy, -0.4 * c.scale, 1e-6 * c.scale);
    } else {
      const double cap = cap1 / c.n;
      EXPECT_NEAR(fx, 0.6 * cap, 1e-6 * cap);
      EXPECT_NEAR(fy, -0.8 * cap, 1e-6 * cap);
    }
    for (const auto& [li, lj] : c.land) {
      EXPECT_EQ(wave_def.wvfx(li, lj), 0.0f);
      EXPECT_EQ(wave_def.wvfy(li, lj), 0.0f);
    }
  }
}

// Passes on 3 x 3 with Sxx = x^2 and Syy = i y (x = 5, 15, 25 m): the forces of one pass are
// fx = -2x(i), fy = -i. A first pass leaves them turned by a half turn and negated (cell (1, 1)
// in (3, 3)); a second pass adds its own to what it finds.
TEST_F(WaveForcesTest, FirstPassTurnsSecondPassAdds) {
  const auto fill = [this] {
    grid(3, 3, 10.0, 10.0);
    auto& w = wave_def;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        w.wsxx(i, j) = static_cast<float>(xc(i) * xc(i));
        w.wsyy(i, j) = static_cast<float>(i * yc(j));
      }
  };
  const auto fx = [](int i) { return -2.0 * (10.0 * i - 5.0); };
  const auto fy = [](int i) { return -static_cast<double>(i); };
  struct Case {
    int ipass;
    double prior;  // wvfx, wvfy found by the pass (second pass only)
  };
  for (const Case c : {Case{0, 0.0}, Case{1, 0.0}, Case{2, 7.0}}) {
    SCOPED_TRACE(testing::Message() << "ipass " << c.ipass);
    fill();
    auto& w = wave_def;
    w.ipass = c.ipass;
    w.wvfx.fill(static_cast<float>(c.prior));
    w.wvfy.fill(static_cast<float>(-c.prior));
    WAVE_RADSTRESS_SETUP();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double ex = fx(i), ey = fy(i);
        if (c.ipass == 1) ex = -fx(4 - i), ey = -fy(4 - i);
        if (c.ipass == 2) ex += c.prior, ey -= c.prior;
        EXPECT_NEAR(w.wvfx(i, j), ex, 1e-4) << "cell " << i << ", " << j;
        EXPECT_NEAR(w.wvfy(i, j), ey, 1e-4) << "cell " << i << ", " << j;
      }
  }
  // Cell (1, 1) of the first pass, negated, in (3, 3): 10 and 1.
  fill();
  wave_def.ipass = 1;
  WAVE_RADSTRESS_SETUP();
  EXPECT_NEAR(wave_def.wvfx(3, 3), 10.0, 1e-4);
  EXPECT_NEAR(wave_def.wvfy(3, 3), 1.0, 1e-4);
  // Then the second pass on the same stresses: the sum of the turned and the own forces.
  fill();
  wave_def.ipass = 1;
  WAVE_RADSTRESS_SETUP();
  auto& w = wave_def;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      w.wsxx(i, j) = static_cast<float>(xc(i) * xc(i));
      w.wsyy(i, j) = static_cast<float>(i * yc(j));
    }
  w.ipass = 2;
  WAVE_RADSTRESS_SETUP();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(w.wvfx(i, j), fx(i) - fx(4 - i), 1e-4) << "cell " << i << ", " << j;
      EXPECT_NEAR(w.wvfy(i, j), fy(i) - fy(4 - i), 1e-4) << "cell " << i << ", " << j;
    }
}

// Roller on a 3 x 3 grid of 5 m columns (no breaking clamps), depth 4 m, one direction
// everywhere: row 1 has no roller; row 2 gets R2 = dx 0.25 iroll D / max(0.5, C cos theta)
// (C = sqrt(g d)), row 3 carries it on with the decay 0.025 iroll g R / C. Each cell loses
// R (cos^2, sin^2, sin cos) from (Sxx, Syy, Sxy): at 45 degrees R/2 from each.
TEST_F(WaveForcesTest, RollerStressesFromMarchedEnergy) {
  struct Case {
    int ibk, iroll;
    double deg;
  };
  const std::vector<Case> cases = {{2, 1, 45.0}, {4, 2, 45.0}, {2, 1, 0.0}, {2, 1, -45.0},
                                   {2, 1, 90.0}, {1, 1, 45.0}, {2, 0, 45.0}};
  const double d = 4.0, dx = 5.0, D = 2.0, S0 = 10.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ibk " << c.ibk << " iroll " << c.iroll << " dir " << c.deg);
    grid(3, 3, dx, 10.0);
    auto& w = wave_def;
    wave_opts.ibk = c.ibk;
    wave_opts.iroll = c.iroll;
    w.wvdcase.fill(static_cast<float>(d));
    w.wvhgt1.fill(1.0f);
    w.wvper.fill(8.0f);
    w.wvdir.fill(static_cast<float>(c.deg));
    w.wvdiss.fill(static_cast<float>(D));
    w.wvkc.resize(3, 3, 7.0f);
    w.wsxx.fill(static_cast<float>(S0));
    w.wsyy.fill(static_cast<float>(S0));
    w.wsxy.fill(static_cast<float>(S0));
    WAVE_RADSTRESS_SETUP();

    const bool on = c.ibk > 1 && c.iroll != 0;
    const double C = std::sqrt(kG * d), th = c.deg * kDeg, ct = std::cos(th), st = std::sin(th);
    const double tr = std::max(0.5, C * ct), q = c.iroll;
    const double R2 = dx * 0.25 * q * D / tr;
    const double R3 = (R2 * C * ct + dx * (-0.025 * q * kG * R2 / C + 0.25 * q * D)) / tr;
    const double R[4] = {0.0, 0.0, on ? R2 : 0.0, on ? R3 : 0.0};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(w.wsxx(i, j), S0 - R[i] * ct * ct, 1e-5 * S0) << "cell " << i << ", " << j;
        EXPECT_NEAR(w.wsyy(i, j), S0 - R[i] * st * st, 1e-5 * S0) << "cell " << i << ", " << j;
        EXPECT_NEAR(w.wsxy(i, j), S0 - R[i] * st * ct, 1e-5 * S0) << "cell " << i << ", " << j;
        EXPECT_NEAR(w.wvkc(i, j), on ? C : 7.0, 1e-5 * C);
      }
    if (on && c.deg == 45.0) {
      EXPECT_NEAR(w.wsxx(2, 2), S0 - R2 / 2, 1e-5 * S0);
      EXPECT_NEAR(w.wsyy(2, 2), S0 - R2 / 2, 1e-5 * S0);
      EXPECT_NEAR(w.wsxy(2, 2), S0 - R2 / 2, 1e-5 * S0);
    }
  }
}

// Roller on a 3 x 5 grid at 30 degrees with a dissipation growing across the grid (D = j on
// row 2): row 2 gets R2(j) = dx D(2, j) / 4 / (C cos), its edge cells their neighbour's; on
// row 3 the middle cell also loses the lateral flux sin C (R2(4) - R2(2)) / (2 dy) and the
// decay. With columns wider than 10 m a source below -1e-7 is raised to -1e-7 unless the cell
// and both its neighbours across are breaking.
TEST_F(WaveForcesTest, RollerLateralFluxAndBreakingClamp) {
  struct Case {
    const char* what;
    double dx, d3;   // column width, dissipation of row 3
    int b2, b3, b4;  // breaking flags of row 3, cells 2, 3, 4
    bool clamp;
  };
  const std::vector<Case> cases = {
      {"narrow columns", 5.0, 1.0, 0, 0, 0, false},
      {"wide columns, no breaking", 20.0, 0.0, 0, 0, 0, true},
      {"wide columns, all breaking", 20.0, 0.0, 1, 1, 1, false},
      {"wide columns, one neighbour not breaking", 20.0, 0.0, 1, 1, 0, true},
  };
  const double d = 3.0, dy = 8.0, S0 = 50.0, th = 30.0 * kDeg;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid(3, 5, c.dx, dy);
    auto& w = wave_def;
    wave_opts.ibk = 2;
    wave_opts.iroll = 1;
    w.wvdcase.fill(static_cast<float>(d));
    w.wvhgt1.fill(1.0f);
    w.wvper.fill(6.0f);
    w.wvdir.fill(30.0f);
    for (int j = 1; j <= 5; ++j) {
      w.wvdiss(2, j) = static_cast<float>(j);
      w.wvdiss(3, j) = static_cast<float>(c.d3);
    }
    w.wvbrk(3, 2) = c.b2;
    w.wvbrk(3, 3) = c.b3;
    w.wvbrk(3, 4) = c.b4;
    w.wsxx.fill(static_cast<float>(S0));
    WAVE_RADSTRESS_SETUP();

    const double C = std::sqrt(kG * d), ct = std::cos(th), st = std::sin(th);
    const auto R2 = [&](int j) { return c.dx * 0.25 * j / (C * ct); };
    const double ly = st * C * (R2(4) - R2(2)) / (2.0 * dy);
    double A = -ly - 0.025 * kG * R2(3) / C + 0.25 * c.d3;
    if (c.clamp) A = std::max(A, -1e-7);
    const double R3 = (R2(3) * C * ct + c.dx * A) / (C * ct);
    EXPECT_NEAR(w.wsxx(2, 3), S0 - R2(3) * ct * ct, 1e-5 * S0);
    EXPECT_NEAR(w.wsxx(2, 1), S0 - R2(2) * ct * ct, 1e-5 * S0);
    EXPECT_NEAR(w.wsxx(2, 5), S0 - R2(4) * ct * ct, 1e-5 * S0);
    EXPECT_NEAR(w.wsxx(3, 3), S0 - R3 * ct * ct, 1e-5 * S0);
  }
}

// The roller, gradients and forces come out bitwise the same on one thread and on three.
TEST_F(WaveForcesTest, SameForcesOnAnyThreadCount) {
  const auto run = [this](int threads) {
    omp_set_num_threads(threads);
    grid(7, 9, 12.0, 8.0);
    auto& w = wave_def;
    wave_opts.ibk = 2;
    wave_opts.iroll = 1;
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 9; ++j) {
        w.wvdcase(i, j) = static_cast<float>(8 - i) - 0.3f * static_cast<float>(j % 3);
        w.wvhgt1(i, j) = 0.5f + 0.1f * static_cast<float>((i * j) % 5);
        w.wvper(i, j) = 8.0f;
        w.wvdir(i, j) = 10.0f * static_cast<float>(j - 5);
        w.wvdiss(i, j) = 0.2f * static_cast<float>((i + j) % 4);
        w.wvbrk(i, j) = (i + j) % 3 == 0;
        w.wsxx(i, j) = static_cast<float>(i * i + j);
        w.wsyy(i, j) = static_cast<float>(j * j - i);
        w.wsxy(i, j) = static_cast<float>(i * j);
      }
    w.wvdcase(7, 2) = 0.0f;
    WAVE_RADSTRESS_SETUP();
    return std::make_pair(std::vector<float>(w.wvfx.data(), w.wvfx.data() + w.wvfx.size()),
                          std::vector<float>(w.wvfy.data(), w.wvfy.data() + w.wvfy.size()));
  };
  const auto one = run(1);
  const auto three = run(3);
  EXPECT_EQ(one.first, three.first);
  EXPECT_EQ(one.second, three.second);
}

}  // namespace
}  // namespace wave_forces_test
}  // namespace zor
