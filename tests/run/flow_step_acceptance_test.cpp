// Whole flow steps on small grids built in memory: a lake at rest stays at rest on Cartesian,
// telescoping and mixed triangle/quad meshes; a dam break on a dry bed follows Ritter's
// solution, and on a wet bed Stoker's; the volume balance closes per cell and over the basin;
// the result does not depend on the thread count; Thacker's planar oscillation in a paraboloid
// keeps its accuracy.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/feature.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "sediment/sed_lib.h"
#include "solvers/feature.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "support/start_state.h"
#include "util/feature.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

using Field = std::function<float(double x, double y)>;

class FlowSteps : public test::RunTest {
 protected:
  void TearDown() override {
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  // Defaults of the modules the flow step uses; the grid comes next.
  void defaults() { test::flow_module_defaults(); }

  // Start-up on the grid in grid_def with bed zb(x, y) and water level eta(x, y): the module
  // initialisations, the initial state as an initial-condition file would give it, and its
  // completion (wet and dry cells, bed and flow face values, friction, eddy viscosity, fluxes).
  // Frictionless unless manning > 0.
  void start(double dt, const Field& zb, const Field& eta, float manning = 0.0f) {
    auto& r = run_def;
    r.runmode = 2;
    r.dtime = r.dtime0 = r.dtime1 = dt;
    r.timeend = 1.0e9;
    auto& g = grid_def;
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = zb(g.x(i), g.y(i));
    g.zbk.resize(g.ncellstot, g.nmaxfaces, 0.0f);
    test::init_flow_modules();
    fric_def.coefman.fill(manning);

    auto& f = flow_def;
    for (int i = 1; i <= g.ncellstot; ++i) f.p(i) = 9.81f * eta(g.x(i), g.y(i));
    // A closed basin is connected to no boundary: its water stays by ponding, as the start-up
    // of a run decides when the first wetting and drying finds every cell dry.
    hydro_def.ponding = true;
    test::complete_start_state();
    wet0 = f.iwet;
  }

  // One time step as the time loop runs it; `check` sees the state before the level shift.
  void step(const std::function<void()>& check = {}) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    if (check) check();
    UPDATE();
  }
  // n steps; returns what they printed.
  std::string steps(int n) {
    ConsoleCapture quiet;
    for (int s = 0; s < n; ++s) step();
    return quiet.output();
  }

  // Volume of water in the basin (m^3), summed in double.
  static double volume() {
    const auto& g = grid_def;
    const auto& f = flow_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      if (f.iwet(i) == 1) v += double(g.areap(i)) * (double(f.p(i)) / 9.81 - g.zb(i));
    return v;
  }

  Array1<int> wet0;
};

// ---------------------------------------------------------------------------------------------
// Lake at rest

enum class Kind { cartesian, telescoping, mesh };

std::string kind_name(Kind k) {
  return k == Kind::cartesian ? "cartesian" : k == Kind::telescoping ? "telescoping" : "mesh";
}

// A 10 m x 6 m basin of each kind.
void make_basin(Kind kind) {
  if (kind == Kind::cartesian) {
    test::make_cartesian(std::vector<double>(10, 1.0), std::vector<double>(6, 1.0));
  } else if (kind == Kind::telescoping) {
    // 2 m cells on x 0..6 and 1 m cells (2:1) on x 6..10.
    std::vector<test::Rect> cells;
    for (int r = 0; r < 6; ++r) {
      if (r % 2 == 0)
        for (int c = 0; c < 3; ++c) cells.push_back({2.0 * c, double(r), 2, 2});
      for (int c = 6; c < 10; ++c) cells.push_back({double(c), double(r), 1, 1});
    }
    test::make_rect_grid(cells, true);
  } else {
    // Quads on x 0..5, two triangles per square on x 5..10; 1 m node spacing.
    std::vector<std::pair<double, double>> nodes;
    for (int r = 0; r <= 6; ++r)
      for (int c = 0; c <= 10; ++c) nodes.push_back({double(c), double(r)});
    const auto id = [](int c, int r) { return r * 11 + c + 1; };
    std::vector<std::vector<int>> polys;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 10; ++c) {
        if (c < 5) {
          polys.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1)});
        } else {
          polys.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1)});
          polys.push_back({id(c, r), id(c + 1, r + 1), id(c, r + 1)});
        }
      }
    test::make_mesh(nodes, polys);
  }
}

// Bed: sloping from -2 m (west) up eastward, a 0.3 m step at x = 4, a dry bank above 1.2 m on
// x > 8.
float basin_bed(double x, double) {
  if (x > 8.0) return 1.5f;
  return static_cast<float>(-2.0 + 0.1 * x + (x > 4.0 ? 0.3 : 0.0));
}

struct RestCase {
  Kind kind;
  float level;
  float tol_level;
};

class LakeAtRest : public FlowSteps, public ::testing::WithParamInterface<RestCase> {};

TEST_P(LakeAtRest, StaysAtRestForFiftySteps) {
  const RestCase c = GetParam();
  defaults();
  make_basin(c.kind);
  start(10.0, basin_bed, [&](double, double) { return c.level; });
  const auto& g = grid_def;
  const auto& f = flow_def;
  int ndry = 0;
  for (int i = 1; i <= g.ncells; ++i) ndry += f.iwet(i) == 0;
  ASSERT_GT(ndry, 0) << "the bank is dry";
  ASSERT_LT(ndry, g.ncells);
  steps(50);
  float umax = 0.0f, dlev = 0.0f;
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_EQ(f.iwet(i), wet0(i)) << kind_name(c.kind) << " cell " << i;
    if (f.iwet(i) != 1) continue;
    umax = std::max({umax, std::fabs(f.u(i)), std::fabs(f.v(i))});
    dlev = std::max(dlev, std::fabs(f.p(i) / 9.81f - c.level));
  }
  EXPECT_LT(umax, 1e-6f) << kind_name(c.kind);
  EXPECT_LT(dlev, c.tol_level) << kind_name(c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, LakeAtRest,
    ::testing::Values(RestCase{Kind::cartesian, 0.0f, 1e-6f},
                      RestCase{Kind::telescoping, 0.0f, 1e-6f}, RestCase{Kind::mesh, 0.0f, 1e-6f},
                      RestCase{Kind::cartesian, 1.0f, 1e-5f},
                      RestCase{Kind::telescoping, 1.0f, 1e-5f}, RestCase{Kind::mesh, 1.0f, 1e-5f}),
    [](const auto& info) {
      return kind_name(info.param.kind) + (info.param.level > 0.5f ? "_level1" : "_level0");
    });

// ---------------------------------------------------------------------------------------------
// Dam break in a channel of 1 m cells, three cells wide, the dam at x = 0 (x from -50 to 60).

constexpr double kX0 = -50.0;
constexpr int kBasinColumns = 110;
constexpr int kRows = 3;

void make_channel() {
  test::make_cartesian(std::vector<double>(kBasinColumns, 1.0), std::vector<double>(kRows, 1.0));
}
// Middle-row cell whose centre is at x (the grid starts at 0).
int channel_cell(double x) { return test::cart_cell(static_cast<int>(x - kX0) + 1, 2); }
double channel_x(int i) { return grid_def.x(i) + kX0; }

// Linear waves: a 0.01 m bump, 4 m wide at x = 0, on 1 m of still water over a flat bed,
// without friction. It splits into two waves that travel at c = sqrt(g h) = 3.13 m/s, one each
// way, mirror images of each other, each carrying u = c eta / h in its own direction.
TEST_F(FlowSteps, ASmallWaveOnAFlatChannelTravelsAtSqrtGhBothWaysWithUEqualToCEtaOverH) {
  defaults();
  make_channel();
  start(
      0.1, [](double, double) { return -1.0f; },
      [](double x, double) { return std::fabs(x + kX0) < 2.0 ? 0.01f : 0.0f; });
  steps(50);
  ASSERT_NEAR(run_def.timesec, 5.0, 1e-9);

  const auto& f = flow_def;
  const double g = 9.81, h = 1.0, c = std::sqrt(g * h), ct = c * 5.0;
  const auto eta = [&](double x) { return f.p(channel_cell(x)) / g; };
  // Crest of one side: the highest cell, refined by the parabola through it and its two
  // neighbours.
  const auto crest = [&](int side) {
    double xm = 0.5 * side;
    for (double x = 0.5 * side; std::fabs(x) < 45.0; x += side)
      if (eta(x) > eta(xm)) xm = x;
    const double em = eta(xm - 1.0), e0 = eta(xm), ep = eta(xm + 1.0);
    return xm + 0.5 * (em - ep) / (em - 2.0 * e0 + ep);
  };
  const double right = crest(1), left = crest(-1);
  EXPECT_NEAR(right, ct, 1.5) << "right-going crest";
  EXPECT_NEAR(left, -ct, 1.5) << "left-going crest";
  EXPECT_NEAR(right, -left, 0.1) << "the two crests are mirror images";

  double top = 0.0, asym = 0.0;
  for (double x = 0.5; x < 45.0; x += 1.0) {
    top = std::max(top, eta(x));
    asym = std::max({asym, std::fabs(eta(x) - eta(-x)),
                     double(std::fabs(f.u(channel_cell(x)) + f.u(channel_cell(-x))))});
  }
  EXPECT_GT(top, 0.002) << "each wave carries a crest";
  EXPECT_LT(asym, 0.02 * top) << "level and velocity mirror each other about x = 0";
  // Particle velocity under each crest: u = c eta / h, away from the start.
  for (int side : {1, -1}) {
    const double x = side > 0 ? std::floor(right) + 0.5 : std::ceil(left) - 0.5;
    const double expect = side * c * eta(x) / h;
    EXPECT_NEAR(f.u(channel_cell(x)), expect, 0.1 * std::fabs(expect)) << "x " << x;
  }
}

TEST_F(FlowSteps, RitterDamBreakOnADryBed) {
  defaults();
  make_channel();
  hydro_def.narrowchan = true;  // the front is only a few cells long
  start(
      0.1, [](double, double) { return 0.0f; },
      [](double x, double) { return x + kX0 < 0.0 ? 1.0f : 0.0f; });
  // Water in the channel, wet and dry cells alike: what stands above the bed.
  const auto water = [] {
    const auto& g = grid_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      v += double(g.areap(i)) * std::max(0.0, double(flow_def.p(i)) / 9.81 - g.zb(i));
    return v;
  };
  const double v0 = water();
  steps(100);
  ASSERT_NEAR(run_def.timesec, 10.0, 1e-9);

  const auto& f = flow_def;
  const double g = 9.81, t = 10.0, c0 = std::sqrt(g * 1.0);
  // Depth at the dam: mean of the two cells beside it; Ritter gives 4 h0 / 9.
  const double hdam = 0.5 * (f.h(channel_cell(-0.5)) + f.h(channel_cell(0.5)));
  EXPECT_NEAR(hdam, 4.0 / 9.0, 0.05 * 4.0 / 9.0);
  // Rarefaction -c0 t < x < 0: h = (2 c0 - x / t)^2 / (9 g). The implicit step smooths the
  // kink at the head of the rarefaction over a few metres (a numerical diffusion of about
  // g h dt / 2 = 0.5 m^2/s), so the comparison starts two cells inside the head.
  double worst = 0.0;
  for (double x = -c0 * t + 2.5; x < -0.5; x += 1.0) {
    const int i = channel_cell(x);
    const double exact = std::pow(2.0 * c0 - channel_x(i) / t, 2) / (9.0 * g);
    worst = std::max(worst, std::fabs(f.h(i) - exact));
  }
  EXPECT_LT(worst, 0.03);
  // Wet front: (2 c0 - 3 sqrt(g hmin)) t.
  double front = 0.0;
  for (int c = 1; c <= kBasinColumns; ++c) {
    const int i = test::cart_cell(c, 2);
    if (f.iwet(i) == 1) front = std::max(front, channel_x(i) + 0.5);
  }
  const double exact_front = (2.0 * c0 - 3.0 * std::sqrt(g * hydro_def.hmin)) * t;
  EXPECT_NEAR(front, exact_front, 0.15 * exact_front);
  // The cells the front opens take their water from the flow: none is created.
  EXPECT_NEAR(water() / v0, 1.0, 1e-5);
}

// The same dam over 0.1 m of still water downstream (Stoker's wet-bed dam break, frictionless),
// 10 s. The exact solution: a rarefaction from the dam's upstream side, a plateau of depth h_m
// moving at u_m, and a bore at speed S into the still water. With c = sqrt(g h), h0 = 1 m and
// h1 = 0.1 m, h_m solves the rarefaction's u_m = 2 (c0 - c_m) together with the bore's
// u_m = (h_m - h1) sqrt(g (h_m + h1) / (2 h_m h1)), and S = h_m u_m / (h_m - h1): h_m = 0.39617 m,
// u_m = 2.3214 m/s, S = 3.1051 m/s (worked by bisection). The rarefaction reaches from -c0 t to
// (u_m - c_m) t = 3.50 m. Measured: the depth in the plateau within 0.022 m of h_m, its current
// within 0.107 m/s of u_m, the rarefaction within 0.032 m, the bore (where the depth falls below
// the mean of h_m and h1) at 29.5 m against 31.05 m (the implicit step smears it over a few
// cells and slows it), the water kept within 5e-8; the bounds leave some room above these.
TEST_F(FlowSteps, StokerDamBreakOnAWetBed) {
  defaults();
  make_channel();
  start(
      0.1, [](double, double) { return 0.0f; },
      [](double x, double) { return x + kX0 < 0.0 ? 1.0f : 0.1f; });
  const double v0 = volume();
  steps(100);
  ASSERT_NEAR(run_def.timesec, 10.0, 1e-9);

  const auto& f = flow_def;
  const double g = 9.81, t = 10.0, c0 = std::sqrt(g * 1.0);
  const double hm = 0.39617, um = 2.3214, shock = 3.1051 * t;
  const double tail = (um - std::sqrt(g * hm)) * t;
  // The plateau, a few cells clear of the rarefaction's tail and of the bore.
  double plateau_h = 0.0, plateau_u = 0.0;
  for (double x = tail + 3.5; x < shock - 5.0; x += 1.0) {
    const int i = channel_cell(x);
    plateau_h = std::max(plateau_h, std::fabs(f.h(i) - hm));
    plateau_u = std::max(plateau_u, std::fabs(f.u(i) - um));
  }
  // The rarefaction, two cells inside its head and its tail.
  double rare = 0.0;
  for (double x = -c0 * t + 2.5; x < tail - 2.0; x += 1.0) {
    const int i = channel_cell(x);
    const double exact = std::pow(2.0 * c0 - channel_x(i) / t, 2) / (9.0 * g);
    rare = std::max(rare, std::fabs(f.h(i) - exact));
  }
  // The bore: the first cell east of the dam whose depth falls below the mean of h_m and h1.
  double bore = 0.0;
  for (double x = 0.5; x < 59.0; x += 1.0)
    if (f.h(channel_cell(x)) < 0.5 * (hm + 0.1)) {
      bore = x;
      break;
    }
  EXPECT_LT(plateau_h, 0.025);
  EXPECT_LT(plateau_u, 0.12);
  EXPECT_LT(rare, 0.036);
  EXPECT_NEAR(bore, shock, 2.0);
  EXPECT_NEAR(volume() / v0, 1.0, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Volume balance: the same dam break over 0.1 m of water downstream, every cell wet.

TEST_F(FlowSteps, VolumeBalanceClosesPerCellAndOverTheBasin) {
  defaults();
  make_channel();
  // A pressure-correction solve run to convergence.
  solver_def.niterslv(1) = solver_def.niterslvset(1) = 200;
  start(
      0.1, [](double, double) { return 0.0f; },
      [](double x, double) { return x + kX0 < 0.0 ? 1.0f : 0.1f; });
  const auto& g = grid_def;
  const auto& f = flow_def;
  const double v0 = volume();
  double worst_cell = 0.0, worst_pair = 0.0;
  int worst_i = 0;
  auto balance = [&] {
    for (int i = 1; i <= g.ncells; ++i) {
      ASSERT_EQ(f.iwet(i), 1);
      // Storage change plus net outflow: A (p - p1) / (9.81 dt) + sum_k flux(i, k).
      double net = double(g.areap(i)) * (f.p(i) - f.p1(i)) / (9.81 * run_def.dtime);
      for (int k = 1; k <= g.ncface(i); ++k) {
        net += f.flux(i, k);
        const int nb = g.cell2cell(i, k);
        if (nb > g.ncells) {
          worst_pair = std::max(worst_pair, double(std::fabs(f.flux(i, k))));
        } else {
          const int l = g.llec2llec(i, k);
          worst_pair = std::max(worst_pair, double(std::fabs(f.flux(i, k) + f.flux(nb, l))));
        }
      }
      if (std::fabs(net) > worst_cell) {
        worst_cell = std::fabs(net);
        worst_i = i;
      }
    }
  };
  {
    ConsoleCapture quiet;
    for (int s = 0; s < 100; ++s) step(balance);
  }
  EXPECT_EQ(worst_pair, 0.0);
  EXPECT_LT(worst_cell, 1e-5) << "cell " << worst_i;
  EXPECT_NEAR(volume() / v0, 1.0, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Thread count: twenty steps of a dam break over a wet bed (a skewed dam across a channel of
// 24 x 3 cells) with one and with four threads.

TEST_F(FlowSteps, WetBedDamBreakAgreesWithOneAndFourThreads) {
  test::FlowSnapshot one_thread;
  for (int threads : {1, 4}) {
    grid_def = GridDef{};
    flow_def = FlowDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    omp_set_num_threads(threads);
    defaults();
    run_def.nthreads = threads;
    test::make_cartesian(std::vector<double>(24, 1.0), std::vector<double>(kRows, 1.0));
    start(
        0.1, [](double, double) { return 0.0f; },
        [](double x, double y) { return x < 10.0 + 0.3 * y ? 1.0f : 0.2f; });
    steps(20);
    if (threads == 1)
      one_thread.take();
    else
      one_thread.expect_same(1e-5);
  }
}

// ---------------------------------------------------------------------------------------------
// Lines of one step: a lake at rest converges at iteration 6 (the first at which convergence
// is tested); without outer iterations the step only prints its header and extremes.

TEST_F(FlowSteps, StepLinesOfAConvergedStepInNormalAndDebugMode) {
  for (bool debug : {false, true}) {
    run_def = RunDef{};
    defaults();
    run_def.debugmode = debug;
    make_basin(Kind::cartesian);
    start(10.0, basin_bed, [](double, double) { return 0.0f; });
    std::remove((dir / "ZOR_DIAG.txt").c_str());
    ConsoleCapture con;
    step();
    const std::string zeros = "     0.0000E+00     0.0000E+00     0.0000E+00";
    std::string expect =
        "\nntime=    1  dt=  10.000, time= 1.00000E+01\n"
        " Flow: iter    p_res          U_res          V_res\n"
        "        1" +
        zeros + "\n";
    // The residual line of the converged iteration goes to the console only outside debug
    // mode; debug mode shows the convergence decision (code 5) instead.
    expect += debug ? "  5     6    0.00000E+00    0.00000E+00\n" : "        6" + zeros + "\n";
    expect += "   WSE(     1)=   0.0000, U(     1)=  0.0000, V(     1)=  0.0000\n";
    EXPECT_EQ(con.output(), expect) << "debug " << debug;
    EXPECT_EQ(flow_def.iterout, 6);
    EXPECT_EQ(run_def.convstat, 2);
    std::string diag =
        "\nntime=    1  dt=  10.000, time= 1.00000E+01\n"
        " Flow: iter    p_res          U_res          V_res\n";
    if (debug) diag += "  5     6    0.00000E+00    0.00000E+00\n";
    diag += "        6" + zeros + "\n" +
            "   WSE(     1)=   0.0000, U(     1)=  0.0000, V(     1)=  0.0000\n";
    EXPECT_EQ(diag_text(), diag) << "debug " << debug;
  }
}

TEST_F(FlowSteps, WithoutOuterIterationsTheStepSolvesNothing) {
  defaults();
  make_channel();
  start(
      0.1, [](double, double) { return 0.0f; },
      [](double x, double) { return x + kX0 < 0.0 ? 1.0f : 0.1f; });
  run_def.maxit = 0;
  const Array1<float> p0 = flow_def.p;
  ConsoleCapture con;
  step();
  const std::string out = con.output();
  EXPECT_NE(out.find("ntime=    1  dt=   0.100, time= 1.00000E-01"), std::string::npos);
  EXPECT_NE(out.find("   WSE("), std::string::npos);
  // No residual line: none begins with a blank and an iteration number.
  for (std::size_t at = out.find("\n        "); at != std::string::npos;
       at = out.find("\n        ", at + 1)) {
    const char c = out[at + 9];
    EXPECT_FALSE(c >= '0' && c <= '9' && at + 10 < out.size() && out[at + 10] == ' ')
        << out.substr(at + 1, 60);
  }
  EXPECT_EQ(flow_def.iterout, 1);
  for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(flow_def.p(i), p0(i)) << i;
}

TEST_F(FlowSteps, RecoveryRestoresThePreviousLevelAndClearsTheCorrection) {
  defaults();
  test::make_cartesian(std::vector<double>(6, 2.0), std::vector<double>(3, 2.0));
  start(
      60.0, [](double, double) { return -1.0f; },
      [](double x, double) { return x < 6.0 ? 0.5f : 0.2f; });
  const auto& g = grid_def;
  auto& f = flow_def;
  // A step in progress: the model at 60 s, a changed current level, a correction under way.
  run_def.ntime = 1;
  set_model_time_units(time_units_of(60.0));
  for (int i = 1; i <= g.ncellstot; ++i) {
    f.p(i) += 1.0f;
    f.u(i) = 0.3f;
    f.pp(i) = f.dppx(i) = f.dppy(i) = 0.7f;
    for (int k = 1; k <= g.nmaxfaces; ++k) {
      f.flux1(i, k) = 0.01f * i - 0.001f * k;
      f.flux(i, k) = 5.0f;
    }
  }
  ConsoleCapture con;
  FLOW_RECALCULATE();
  EXPECT_EQ(con.output(), "\n Time Step Reduced. Recalculating ...\n");
  EXPECT_EQ(run_def.dtime, 30.0);
  EXPECT_EQ(run_def.ndtred, 1);
  EXPECT_EQ(run_def.ndtsame, 1);
  EXPECT_DOUBLE_EQ(run_def.timesec, 30.0);  // start of the step plus the halved step
  for (int i = 1; i <= g.ncellstot; ++i) {
    EXPECT_EQ(f.p(i), f.p1(i)) << i;
    EXPECT_EQ(f.u(i), f.u1(i)) << i;
    EXPECT_EQ(f.pp(i), 0.0f);
    EXPECT_EQ(f.dppx(i), 0.0f);
    EXPECT_EQ(f.dppy(i), 0.0f);
    for (int k = 1; k <= g.nmaxfaces; ++k) EXPECT_EQ(f.flux(i, k), f.flux1(i, k)) << i << " " << k;
  }
  // The face depths and the level gradient belong to the restored level again.
  EXPECT_NEAR(f.hk(test::cart_cell(1, 2), 2), 1.5f, 1e-6f);
}

// The time loop's level shift moves the sediment's and the salinity's levels after the flow's:
// the previous levels hold the state the step ended with. A repeated flow step starts the
// sediment again from it, bed included, whatever the failed step left; the salinity, which a
// flow step never changes, is its previous level already.
TEST_F(FlowSteps, LevelShiftAndRecoveryCarryTheSedimentAndTheSalinity) {
  defaults();
  test::make_cartesian(std::vector<double>(6, 2.0), std::vector<double>(3, 2.0));
  start(
      60.0, [](double, double) { return -1.0f; }, [](double, double) { return 0.5f; });
  const int n = grid_def.ncellstot;
  auto& sd = sed_def;
  sd.sedtrans = true;
  sd.nsed = 1;
  sd.itlcorr = 0;
  for (auto* a : {&sd.Ctk, &sd.Ctk1, &sd.Ctk2}) a->resize(n, 1, 0.0f);
  sd.zb1.resize(n, 0.0f);
  // The bed at the start and its change since, as the set-up keeps them.
  sd.zb0 = grid_def.zb;
  sed_bed_change_from_bed();
  auto& sl = sal_def;
  sl.saltrans = true;
  for (auto* a : {&sl.sal, &sl.sal1, &sl.sal2}) a->resize(n, 0.0f);
  for (int i = 1; i <= n; ++i) {
    sd.Ctk(i, 1) = 0.01f * i;
    sl.sal(i) = 30.0f + 0.1f * i;
  }
  run_def.ntime = 1;
  set_model_time_units(time_units_of(60.0));
  UPDATE();
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(sd.Ctk1(i, 1), 0.01f * i) << "Ctk1, cell " << i;
    EXPECT_EQ(sd.zb1(i), -1.0f) << "zb1, cell " << i;
    EXPECT_EQ(sl.sal1(i), 30.0f + 0.1f * i) << "sal1, cell " << i;
  }
  // The step in progress changes the concentration and the bed, then fails.
  for (int i = 1; i <= n; ++i) {
    sd.Ctk(i, 1) = 9.0f;
    grid_def.zb(i) = -0.8f;
    sd.bed_change_since_start(i) = 0.2;
  }
  run_def.ntime = 2;
  set_model_time_units(time_units_of(120.0));
  ConsoleCapture con;
  FLOW_RECALCULATE();
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(sd.Ctk(i, 1), 0.01f * i) << "Ctk, cell " << i;
    EXPECT_EQ(grid_def.zb(i), -1.0f) << "zb, cell " << i;
    EXPECT_EQ(sd.bed_change_since_start(i), 0.0) << "bed change, cell " << i;
    EXPECT_EQ(sl.sal(i), sl.sal1(i)) << "sal, cell " << i;
    EXPECT_EQ(sl.sal(i), 30.0f + 0.1f * i) << "sal, cell " << i;
  }
}

// A step of the three-level scheme that fails is repeated with half its size. The second-order
// backward difference (1.5 u - 2 u1 + 0.5 u2)/dt of the momentum holds for equal steps, so the
// repeated step's momentum takes two levels unless its new size is that of the previous step;
// its storage of water keeps three levels from the second step on, so that the basin's water
// changes by what crosses its boundaries whatever the step. Storage sources of the repeated 30 s
// step in a 2 m x 2 m cell (A = 4 m^2) west of x = 6 m, with h1 = 1.5 m, p1 = 9.81 x 0.5 m and,
// two steps back, h2 = 1.4 m, p2 = 9.81 x 0.4 m:
//   two levels:    sp0 = -h1 A/30 = -0.2,                   supp0 = 0.5 A/30 = 0.0666667
//   three levels:  sp0 = (0.5 h2 - 2 h1) A/30 = -0.3066667,  supp0 = (2 x 0.5 - 0.5 x 0.4) A/30
//                                                                   = 0.1066667
TEST_F(FlowSteps, RepeatedThreeLevelStepTakesTheTimeLevelsOfItsHalvedSize) {
  struct Case {
    const char* what;
    int ntime;
    double dtime1;  // the previous step
    int ndtred;     // halvings in force during the failed 60 s step
    int ntlev;      // levels of the failed step
    int want_ntlev;
    float sp0, supp0;
  };
  const Case cases[] = {
      {"after a 60 s step", 3, 60.0, 0, 2, 2, -0.2f, 0.1066667f},
      {"after a 30 s step, the failed step doubled back", 3, 30.0, 0, 1, 2, -0.3066667f,
       0.1066667f},
      {"the first step", 1, 60.0, 0, 1, 1, -0.2f, 0.0666667f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    grid_def = GridDef{};
    run_def = RunDef{};
    defaults();
    run_def.wtsch = 1.0f;  // TEMPORAL_SCHEME THREE-LEVEL
    test::make_cartesian(std::vector<double>(6, 2.0), std::vector<double>(3, 2.0));
    start(
        60.0, [](double, double) { return -1.0f; },
        [](double x, double) { return x < 6.0 ? 0.5f : 0.2f; });
    auto& r = run_def;
    auto& f = flow_def;
    for (int i = 1; i <= grid_def.ncellstot; ++i) {
      f.h2(i) = f.h1(i) - 0.1f;
      f.p2(i) = f.p1(i) - 9.81f * 0.1f;
    }
    r.ntime = c.ntime;
    r.dtime1 = c.dtime1;
    r.ndtred = c.ndtred;
    r.ntlev = c.ntlev;
    set_model_time_units(time_units_of(60.0 * c.ntime));
    ConsoleCapture con;
    FLOW_RECALCULATE();
    EXPECT_EQ(r.dtime, 30.0);
    EXPECT_EQ(r.ntlev, c.want_ntlev);
    FLOW_SRCSNK_STATIC();
    const int cell = test::cart_cell(2, 2);
    EXPECT_NEAR(f.sp0(cell), c.sp0, 1e-6f);
    EXPECT_NEAR(f.supp0(cell), c.supp0, 1e-6f);
  }
}

// With the three-level scheme the level two steps back enters from the second step on, and it
// is then the start state: the first step takes two levels and the level shift after it moves
// the start state back. What the arrays held two levels back before the first step (a hot
// start completes only the previous level) never reaches the result.
TEST_F(FlowSteps, ThreeLevelRunTakesTheStartStateAsItsFirstLevelTwoStepsBack) {
  std::vector<Array1<float>> p_end, u_end;
  for (const float stale : {0.0f, 50.0f}) {
    SCOPED_TRACE(stale);
    grid_def = GridDef{};
    run_def = RunDef{};
    defaults();
    run_def.wtsch = 1.0f;  // TEMPORAL_SCHEME THREE-LEVEL
    test::make_cartesian(std::vector<double>(8, 1.0), std::vector<double>(3, 1.0));
    start(
        0.1, [](double, double) { return -1.0f; },
        [](double x, double) { return x < 4.0 ? 0.3f : 0.1f; });
    auto& f = flow_def;
    const Array1<float> p_start = f.p, h_start = f.h;
    for (auto* a : {&f.p2, &f.h2, &f.u2, &f.v2}) a->fill(stale);
    ConsoleCapture quiet;
    step([] { EXPECT_EQ(run_def.ntlev, 1); });
    step([&] {
      EXPECT_EQ(run_def.ntlev, 2);
      for (int i = 1; i <= grid_def.ncells; ++i) {
        ASSERT_EQ(f.p2(i), p_start(i)) << "cell " << i;
        ASSERT_EQ(f.h2(i), h_start(i)) << "cell " << i;
        ASSERT_EQ(f.u2(i), 0.0f) << "cell " << i;  // the start is at rest
      }
    });
    step();
    p_end.push_back(f.p);
    u_end.push_back(f.u);
  }
  for (int i = 1; i <= grid_def.ncells; ++i) {
    EXPECT_EQ(p_end[0](i), p_end[1](i)) << "cell " << i;
    EXPECT_EQ(u_end[0](i), u_end[1](i)) << "cell " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Every advection scheme (0 none ... 8 HOAB) carries a wet-bed dam break for ten steps: the
// steps converge without a recovery, the volume stays, the bore runs east.

TEST_F(FlowSteps, EveryAdvectionSchemeCarriesAWetBedDamBreak) {
  for (int scheme = 0; scheme <= 8; ++scheme) {
    grid_def = GridDef{};
    run_def = RunDef{};
    defaults();
    flow_def.advscheme = scheme;
    test::make_cartesian(std::vector<double>(24, 1.0), std::vector<double>(kRows, 1.0));
    start(
        0.1, [](double, double) { return 0.0f; },
        [](double x, double) { return x < 12.0 ? 1.0f : 0.3f; });
    const double v0 = volume();
    const std::string out = steps(10);
    EXPECT_EQ(out.find("Recalculating"), std::string::npos) << "scheme " << scheme;
    EXPECT_NEAR(volume() / v0, 1.0, 1e-5) << "scheme " << scheme;
    const auto& f = flow_def;
    const int dam = test::cart_cell(13, 2);  // first cell east of the dam
    EXPECT_GT(f.u(dam), 0.3f) << "scheme " << scheme;
    EXPECT_LT(f.u(dam), 3.0f) << "scheme " << scheme;
  }
}

// ---------------------------------------------------------------------------------------------
// Divergence: with a velocity limit no current can meet, every attempt at the first step
// diverges; the step is halved seven times (60 s down to 60/128 s) and the run then stops.

TEST_F(FlowSteps, TinyVelocityLimitHalvesTheStepSevenTimesThenStops) {
  defaults();
  run_def.velmax = 1.0e-9f;
  test::make_cartesian(std::vector<double>(20, 5.0), std::vector<double>(3, 5.0));
  start(
      60.0, [](double, double) { return -1.0f; },
      [](double x, double) { return x < 50.0 ? 1.0f : 0.2f; });
  ConsoleCapture con;
  EXPECT_THROW(step(), FatalStop);
  const std::string out = con.output();
  std::size_t pos = 0;
  for (const char* dt : {"  60.000", "  30.000", "  15.000", "   7.500", "   3.750", "   1.875",
                         "   0.938", "   0.469"}) {
    const std::string header = std::string("ntime=    1  dt=") + dt + ", time=";
    const auto at = out.find(header, pos);
    ASSERT_NE(at, std::string::npos) << header << "\n" << out.substr(pos, 2000);
    pos = at + 1;
  }
  // The restarted step runs from the start of the run for the halved step.
  EXPECT_NE(out.find("ntime=    1  dt=   0.469, time= 4.68750E-01"), std::string::npos);
  EXPECT_EQ(out.find("dt=   0.234"), std::string::npos);
  int recalc = 0;
  for (auto p = out.find(" Time Step Reduced. Recalculating ..."); p != std::string::npos;
       p = out.find(" Time Step Reduced. Recalculating ...", p + 1))
    ++recalc;
  EXPECT_EQ(recalc, 7);
  const auto err = out.find(" ERROR: Model is divergent");
  ASSERT_NE(err, std::string::npos);
  EXPECT_GT(err, pos);
  EXPECT_NE(out.find(" Please check model setup and restart run", err), std::string::npos);
  // Between them, what stopped the last attempt: a current at a cell of the grid, beyond the
  // limit of its card.
  const std::regex cause(
      R"( ERROR: Model is divergent\n The [uv] velocity reached -?[0-9]+\.[0-9]{3} m/s at cell )"
      R"([1-9][0-9]*, beyond its limit of 0\.000 m/s \(card VELOCITY_MAX\)\n)"
      R"( Please check model setup and restart run\n)");
  EXPECT_TRUE(std::regex_search(out.substr(err), cause)) << out.substr(err, 400);
  const std::string diag = diag_text();
  EXPECT_NE(diag.find(" ERROR: Model is divergent"), std::string::npos);
  EXPECT_NE(diag.find(" Please check model setup and restart run"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Thacker's planar oscillation in a paraboloid (W. C. Thacker 1981, J. Fluid Mech. 107:499-508),
// frictionless: over the bed zb = -h0 (1 - r^2 / a^2) (r from the bowl's centre) the water
// moves as one body, u = -e w sin(w t), v = 0, with its surface the plane
//   zeta = (h0 e / a^2) (2 x cos(w t) - e cos^2(w t)),   w = sqrt(2 g h0) / a,
// x from the centre. Put into the shallow-water equations, a plane zeta = A x + C over that bed
// with a uniform current U keeps its form if A' = 2 h0 U / a^2, C' = -U A and U' = -g A, which
// the three above satisfy; the shoreline is the circle of radius a about (e cos(w t), 0). The
// bowl here: h0 = 1 m, a = 800 m, e = 80 m (a current of up to e w = 0.443 m/s, a surface
// 0.2 m above and below the datum at the shore), w = 5.537e-3 1/s, a period T = 1134.8 s; a
// basin of 2000 x 1800 m about its centre, one period at 20 s steps (57 steps) with two time
// levels. The surface is compared with the plane in the cells the exact solution holds 0.1 m
// deep or more (the shoreline's ring of cells excluded), the current as the mean over those
// cells, after every step; a cell the model holds dry counts at its bed, so a shoreline that
// lags counts as an error.
//
// The two-level step damps the swing, by about 1 / (1 + (w dt)^2)^(1/2) a step for the
// gravity wave's mode (backward Euler), 1 - 0.006 at w dt = 0.11: within the period the plane's
// tilt and the current fall by some 29 %, 0.13 m/s of the current's 0.443. Three levels (second
// order) damp far less. Measured, the bounds a little above (the scheme is to stay at least
// this accurate): the largest level error 0.0752 m (Cartesian), 0.0911 m (telescoping; its
// 100 m cells hold the shoreline), 0.0746 m (triangles), 0.0444 m (Cartesian, three levels); the
// mean current within 0.146, 0.131, 0.135 and 0.060 m/s of the exact one; the water kept within
// 4e-9 of itself.
constexpr double kBowlH0 = 1.0, kBowlA = 800.0, kBowlE = 80.0, kBowlX0 = 1000.0, kBowlY0 = 900.0;

double bowl_omega() { return std::sqrt(2.0 * 9.81 * kBowlH0) / kBowlA; }

double bowl_bed(double x, double y) {
  const double dx = x - kBowlX0, dy = y - kBowlY0;
  return -kBowlH0 * (1.0 - (dx * dx + dy * dy) / (kBowlA * kBowlA));
}

double bowl_level(double x, double t) {
  const double c = std::cos(bowl_omega() * t);
  return kBowlH0 * kBowlE / (kBowlA * kBowlA) * (2.0 * (x - kBowlX0) * c - kBowlE * c * c);
}

TEST_F(FlowSteps, ThackerPlanarOscillationInAParaboloid) {
  struct Case {
    const char* name;
    std::function<void()> make;
    double level, current, water;  // bounds: m, m/s, fraction of the water
    bool three = false;            // three time levels
  };
  const Case cases[] = {
      {"Cartesian 50 m",
       [] { test::make_cartesian(std::vector<double>(40, 50.0), std::vector<double>(36, 50.0)); },
       0.079, 0.153, 1e-8},
      {"telescoping 100 m, 50 m about the centre",
       [] {
         test::make_refined_blocks(
             10, 9, 100.0, [](int bx, int by) { return bx >= 3 && bx <= 6 && by >= 2 && by <= 6; });
       },
       0.096, 0.137, 1e-8},
      {"triangles of 50 m squares",
       [] { test::make_lattice_mesh(test::MeshKind::triangles, 41, 37, 50.0, 0.0, 1); }, 0.083,
       0.149, 1e-8},
      {"Cartesian 50 m, three levels",
       [] { test::make_cartesian(std::vector<double>(40, 50.0), std::vector<double>(36, 50.0)); },
       0.047, 0.063, 1e-8, true},
  };
  const double w = bowl_omega(), period = 2.0 * 3.14159265358979 / w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_def = GridDef{};
    run_def = RunDef{};
    defaults();
    if (c.three) run_def.wtsch = 1.0f;  // TEMPORAL_SCHEME THREE-LEVEL
    c.make();
    start(
        20.0, [](double x, double y) { return static_cast<float>(bowl_bed(x, y)); },
        [](double x, double y) {
          return static_cast<float>(std::max(bowl_level(x, 0.0), bowl_bed(x, y)));
        });
    const auto& g = grid_def;
    const auto& f = flow_def;
    // The water, wet and dry cells alike: what stands above the bed.
    const auto water = [&g, &f] {
      double v = 0.0;
      for (int i = 1; i <= g.ncells; ++i)
        v += double(g.areap(i)) * std::max(0.0, double(f.p(i)) / 9.81 - g.zb(i));
      return v;
    };
    const double v0 = water();
    double level_err = 0.0, current_err = 0.0, water_err = 0.0;
    std::string where;
    ConsoleCapture quiet;
    while (run_def.timesec < period - 10.0) {
      step();
      const double t = run_def.timesec;
      double su = 0.0, sv = 0.0, area = 0.0;
      for (int i = 1; i <= g.ncells; ++i) {
        const double x = g.x(i), y = g.y(i);
        if (bowl_level(x, t) - bowl_bed(x, y) < 0.1) continue;
        // A cell the model holds dry shows its bed.
        const double level =
            f.iwet(i) == 1 ? f.p(i) / 9.81 : std::max<double>(f.p(i) / 9.81, g.zb(i));
        const double err = std::fabs(level - bowl_level(x, t));
        if (err > level_err) {
          level_err = err;
          where = "cell " + std::to_string(i) + " (" + std::to_string(x) + ", " +
                  std::to_string(y) + ") at t = " + std::to_string(t);
        }
        su += g.areap(i) * f.u(i);
        sv += g.areap(i) * f.v(i);
        area += g.areap(i);
      }
      current_err = std::max(
          {current_err, std::fabs(su / area + kBowlE * w * std::sin(w * t)), std::fabs(sv / area)});
      water_err = std::max(water_err, std::fabs(water() / v0 - 1.0));
    }
    EXPECT_LE(level_err, c.level) << where;
    EXPECT_LE(current_err, c.current);
    EXPECT_LE(water_err, c.water);
  }
}

}  // namespace
}  // namespace zor
