// The explicit predictor: its report of the distance between a reference state and the current
// one, a lake at rest, the explicit acceleration by a surface slope with bottom and wall
// friction, the floor of the predicted depth, the forward-Euler form; the cross-diffusion
// terms of the turbulent stresses.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "flow/step_fixture.h"
#include "physics/fricform_lib.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::GridKind;

// The predictor's own arrays and the friction arrays it reads, on the grid of the step fixture.
void size_predictor() {
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  for (auto* a : {&f.hpred, &f.upred, &f.vpred}) a->resize(nt, 0.0f);
  f.apred.resize(grid_def.ncells, 0.0f);
  fric_def.zrough.resize(nt, 0.001f);
}

// The three numbers of a report line, each 3X,1PE12.4.
std::vector<double> report_values(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class Predictor : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir.path() / "ZOR_DIAG.txt"); }
  void TearDown() override { diag_set_path({}); }

  // Runs the predictor with the console captured; returns the console lines.
  std::vector<std::string> predict() {
    ConsoleCapture con;
    FLOW_PRED();
    return con.lines();
  }

  test::TempDir dir;
};

// 3 x 3 cells, h = 1 m with h1 = 1.1 m in one cell, u1 - u = 0.3 m/s in one cell and v1 - v =
// 0.2 m/s in two: rms sqrt(0.01/9) = 3.3333E-02, sqrt(0.09/9) = 1.0000E-01,
// sqrt(0.08/9) = 9.4281E-02, on the console and in the diagnostic file; nothing changes.
TEST_F(Predictor, WithThePredictorOffOnlyReportsTheChangeFromThePreviousLevel) {
  test::make_cartesian({2, 2, 2}, {1, 1, 1});
  auto& f = flow_def;
  const int nt = grid_def.ncellstot;
  for (auto* a : {&f.h, &f.h1}) a->resize(nt, 1.0f);
  for (auto* a : {&f.u, &f.u1, &f.v, &f.v1, &f.su, &f.sv}) a->resize(nt, 0.25f);
  f.h1(5) = 1.1f;
  f.u1(2) = 0.55f;
  f.v1(7) = 0.45f;
  f.v1(9) = 0.05f;
  run_def = RunDef{};
  const FlowDef before = f;
  const auto lines = predict();
  const std::vector<std::string> expected = {"RMSE of predicted values: ",
                                             "     3.3333E-02     1.0000E-01     9.4281E-02"};
  EXPECT_EQ(lines, expected);
  std::vector<std::string> diag;
  std::istringstream in(test::read_file(dir.path() / "ZOR_DIAG.txt"));
  for (std::string l; std::getline(in, l);) diag.push_back(l);
  EXPECT_EQ(diag, expected);
  for (int i = 1; i <= nt; ++i) {
    EXPECT_EQ(f.h(i), before.h(i)) << "cell " << i;
    EXPECT_EQ(f.u(i), before.u(i)) << "cell " << i;
    EXPECT_EQ(f.v(i), before.v(i)) << "cell " << i;
    EXPECT_EQ(f.su(i), before.su(i)) << "cell " << i;
  }
}

// Still water over a sloping bed on every grid kind, with Coriolis, wall friction and the
// higher-order schemes: the first report compares zero predictions, so it gives the rms of h
// (u and v are 0); the water stays at rest, the prediction equals the state and the next
// report is 0.
TEST_F(Predictor, LakeAtRestStaysAtRestOnEveryGridKind) {
  for (const GridKind kind :
       {GridKind::cartesian, GridKind::telescoping, GridKind::mesh, GridKind::mixed_mesh}) {
    for (const int scheme : {1, 4, 5}) {
      SCOPED_TRACE(test::kind_name(kind) + ", advection scheme " + std::to_string(scheme));
      test::make_step_grid(kind);
      size_predictor();
      test::still_water(0.5f, [](float x, float y) { return -1.0f + 0.05f * x - 0.02f * y; });
      auto& f = flow_def;
      const auto& g = grid_def;
      f.fc.fill(1.0e-4f);
      f.visk.fill(0.1f);
      f.advscheme = scheme;
      run_def.predcor = true;
      double sum = 0.0;
      for (int i = 1; i <= g.ncells; ++i) sum += double(f.h(i)) * f.h(i);
      const std::vector<float> h0(&f.h(1), &f.h(1) + g.ncells);

      const auto first = predict();
      ASSERT_EQ(first.size(), 2u);
      EXPECT_EQ(first[0], "RMSE of predicted values: ");
      const auto v = report_values(first[1]);
      ASSERT_EQ(v.size(), 3u) << first[1];
      EXPECT_NEAR(v[0], std::sqrt(sum / g.ncells), 1e-4 * std::sqrt(sum / g.ncells));
      EXPECT_EQ(v[1], 0.0);
      EXPECT_EQ(v[2], 0.0);
      for (int i = 1; i <= g.ncells; ++i) {
        EXPECT_EQ(f.h(i), h0[i - 1]) << "cell " << i;
        EXPECT_EQ(f.u(i), 0.0f) << "cell " << i;
        EXPECT_EQ(f.v(i), 0.0f) << "cell " << i;
      }
      const auto second = predict();
      ASSERT_EQ(second.size(), 2u);
      EXPECT_EQ(second[1], "     0.0000E+00     0.0000E+00     0.0000E+00");
    }
  }
}

// Water 2 m deep at rest on the 3 x 4 grid (cells 2 m x 1 m, dt 10 s), no flow through the
// faces and no diffusion: the sweep is the explicit acceleration of the water column,
//   u = (-dp/dx + tau_x / h) dt / (1 + bf dt / (h A))
// by a surface slope dp/dx = 9.81e-3 (1e-3 of level), a wind stress tau_x per unit density
// (m^2/s^2) from the wind curve, against the bottom-friction coefficient bf = bfricimp;
// v stays 0.
TEST_F(Predictor, SlopeAndWindAccelerateAgainstBottomFriction) {
  struct Case {
    float dpx;          // m/s^2
    float bf_per_area;  // bfricimp / A (m/s)
    float taux;         // m^2/s^2
    float expected;     // u after the step (m/s)
  };
  const Case cases[] = {{9.81e-3f, 0.0f, 0.0f, -0.0981f},
                        {9.81e-3f, 0.5f, 0.0f, -0.0981f / 3.5f},
                        {0.0f, 0.0f, 1.0e-3f, 1.0e-3f * 10.0f / 2.0f},
                        {9.81e-3f, 0.5f, 1.0e-3f, (-0.0981f + 0.005f) / 3.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("dp/dx " + std::to_string(c.dpx) + ", bfricimp/A " +
                 std::to_string(c.bf_per_area) + ", wind stress " + std::to_string(c.taux));
    test::make_step_grid(GridKind::cartesian);
    size_predictor();
    test::still_water(1.0f, [](float, float) { return -1.0f; });
    auto& f = flow_def;
    const auto& g = grid_def;
    run_def.predcor = true;
    wind_def.wndcurvon = c.taux != 0.0f;
    wind_def.tauxcurv = c.taux;
    for (int i = 1; i <= g.ncellstot; ++i) {
      f.dpx(i) = c.dpx;
      fric_def.bfricimp(i) = c.bf_per_area * g.areap(i);
    }
    predict();
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_NEAR(f.u(i), c.expected, 1e-6f) << "cell " << i;
      EXPECT_EQ(f.v(i), 0.0f) << "cell " << i;
      EXPECT_EQ(f.h(i), 2.0f) << "cell " << i;
      EXPECT_EQ(f.upred(i), f.u(i)) << "cell " << i;
      EXPECT_FLOAT_EQ(f.apred(i), 2.0f * 2.0f / 10.0f) << "cell " << i;
    }
  }
}

// A uniform current of 0.5 m/s along x, 2 m deep, on the 3 x 4 grid whose edge faces are dry
// walls: the cells of the south and north rows feel the log-law drag of their wall,
//   Cd = (0.4 / (ln(0.5 / 0.001) - 1))^2 at half the cell height (0.5 m) over z0 = 0.001 m,
//   u = u ap / (ap + Cd |u| h ds),  ap = h A / dt = 0.4 m^3/s, ds = 2 m;
// the two middle rows keep their velocity, and without wall friction every row does. The
// first report, against zero predictions, gives the rms of h and u themselves.
TEST_F(Predictor, WallFrictionSlowsTheCurrentAlongAWall) {
  const double cd = std::pow(0.4 / (std::log(0.5 / 0.001) - 1.0), 2.0);
  const double walled = 0.5 * 0.4 / (0.4 + cd * 0.5 * 2.0 * 2.0);
  for (const bool wallfric : {true, false}) {
    SCOPED_TRACE(wallfric ? "wall friction on" : "wall friction off");
    test::make_step_grid(GridKind::cartesian);
    size_predictor();
    test::still_water(1.0f, [](float, float) { return -1.0f; });
    auto& f = flow_def;
    const auto& g = grid_def;
    run_def.predcor = true;
    fric_def.wallfric = wallfric;
    f.u.fill(0.5f);
    // The first report compares the zero predictions with the state itself.
    const auto report = predict();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1], "     2.0000E+00     5.0000E-01     0.0000E+00");
    for (int i = 1; i <= g.ncells; ++i) {
      const int row = (i - 1) / 3 + 1;
      const bool edge_row = wallfric && (row == 1 || row == 4);
      EXPECT_NEAR(f.u(i), edge_row ? walled : 0.5, 1e-6) << "cell " << i << ", row " << row;
      EXPECT_EQ(f.v(i), 0.0f) << "cell " << i;
    }
  }
}

// A cell that would empty below the drying depth stays at hmin without velocity, and a dry
// cell keeps its depth and gets no velocity; no value is left non-finite.
TEST_F(Predictor, DepthFloorAndDryCellsGiveZeroVelocity) {
  test::make_step_grid(GridKind::cartesian);
  size_predictor();
  test::still_water(1.0f, [](float, float) { return -1.0f; });
  auto& f = flow_def;
  const auto& g = grid_def;
  run_def.predcor = true;
  f.u.fill(0.3f);
  f.v.fill(0.1f);
  // Cell 5 loses 10 m^3/s through each face: 2 m - 10 s / 2 m^2 x 40 m^3/s is far below hmin.
  for (int k = 1; k <= 4; ++k) {
    f.flux(5, k) = 10.0f;
    f.flux(g.cell2cell(5, k), g.llec2llec(5, k)) = -10.0f;
  }
  f.iwet(8) = 0;
  f.h(8) = 0.3f;
  predict();
  EXPECT_EQ(f.h(5), hydro_def.hmin);
  EXPECT_EQ(f.u(5), 0.0f);
  EXPECT_EQ(f.v(5), 0.0f);
  EXPECT_EQ(f.h(8), 0.3f);
  EXPECT_EQ(f.u(8), 0.0f);
  EXPECT_EQ(f.v(8), 0.0f);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_TRUE(std::isfinite(f.u(i)) && std::isfinite(f.v(i))) << "cell " << i;
    EXPECT_GE(f.h(i), hydro_def.hmin) << "cell " << i;
  }
}

// Forward Euler, 2 m deep at rest level, u = 0.2 m/s, a slope dp/dx = 9.81e-3, Coriolis
// 1e-4 /s, Cd = 0.0025, dt = 10 s:
//   u* = 0.2 - 10 x 9.81e-3 = 0.1019,  v* = -10 x 1e-4 x 0.2 = -2e-4
//   u = u* / (1 + Cd |U*| dt / h), v likewise;
// the face depths are 2 m and each face carries ds hk u.n out of its owner (0 at the dry
// walls), the opposite on the other side.
TEST_F(Predictor, ForwardEulerStepOfACellAndItsFaces) {
  test::make_step_grid(GridKind::cartesian);
  size_predictor();
  test::still_water(1.0f, [](float, float) { return -1.0f; });
  auto& f = flow_def;
  const auto& g = grid_def;
  f.u.fill(0.2f);
  f.dpx.fill(9.81e-3f);
  f.fc.fill(1.0e-4f);
  fric_def.cfrict.fill(0.0025f);
  f.iwet(8) = 0;
  flow_pred_euler();
  const double us = 0.1019, vs = -2.0e-4;
  const double damp = 1.0 + 0.0025 * std::hypot(us, vs) * 10.0 / 2.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const bool dry = i == 8;
    EXPECT_NEAR(f.u(i), dry ? 0.0 : us / damp, 1e-6) << "cell " << i;
    EXPECT_NEAR(f.v(i), dry ? 0.0 : vs / damp, 1e-8) << "cell " << i;
    EXPECT_EQ(f.upred(i), f.u(i)) << "cell " << i;
    EXPECT_EQ(f.h(i), 2.0f) << "cell " << i;
    EXPECT_EQ(f.hpred(i), 2.0f) << "cell " << i;
  }
  // Cell 5 (centre column, row 2): east face into cell 6, north face into cell 8 (dry).
  EXPECT_NEAR(f.flux(5, 2), 1.0 * 2.0 * us / damp, 1e-6);
  EXPECT_EQ(f.flux(6, 4), -f.flux(5, 2));
  EXPECT_EQ(f.flux(5, 1), 0.0f);
  EXPECT_EQ(f.hk(5, 2), 2.0f);
  // A wall face of cell 1 (west, towards a dry ghost) is closed.
  EXPECT_EQ(f.flux(1, 4), 0.0f);
}

// 6 x 6 cells of 1 m, vis h = 1 m^3/s: with du/dx = 2 a x (u = a x^2), d/dx (vis h du/dx) = 2a,
// so su gains A 2a in the cells two or more away from the walls, where the derivative
// stencils reach no ghost, and sv nothing; a linear velocity field adds nothing anywhere.
class CrossDiffusion : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1});
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
    auto& f = flow_def;
    const int nt = grid_def.ncellstot;
    for (auto* a : {&f.vis, &f.h, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.su, &f.sv})
      a->resize(nt, 0.0f);
    // the scratch HYDRO_ALLOC gives a run
    for (auto* a : {&f.visdux, &f.visdvx, &f.visduy, &f.visdvy}) a->resize(nt, 0.0f);
    f.vis.fill(0.5f);
    f.h.fill(2.0f);
  }
  static bool inner(int i) {
    const int c = (i - 1) % 6 + 1, r = (i - 1) / 6 + 1;
    return c >= 3 && c <= 4 && r >= 3 && r <= 4;
  }
};

TEST_F(CrossDiffusion, QuadraticVelocityGivesItsSecondDerivative) {
  auto& f = flow_def;
  const auto& g = grid_def;
  const float a = 0.01f;
  for (int i = 1; i <= g.ncellstot; ++i) f.dux(i) = 2.0f * a * g.x(i);
  FLOW_CROSSDIFF();
  for (int i = 1; i <= g.ncells; ++i) {
    if (inner(i)) {
      EXPECT_NEAR(f.su(i), 2.0f * a, 1e-6f) << "cell " << i;
    }
    EXPECT_NEAR(f.sv(i), 0.0f, 1e-7f) << "cell " << i;
  }
}

TEST_F(CrossDiffusion, LinearVelocityAddsNothingAndTheScratchStays) {
  auto& f = flow_def;
  const auto& g = grid_def;
  f.dux.fill(0.02f);
  f.duy.fill(-0.01f);
  f.dvx.fill(0.03f);
  f.dvy.fill(-0.02f);
  f.su.fill(1.5f);
  f.sv.fill(-0.5f);
  FLOW_CROSSDIFF();
  const float* scratch = f.visdux.data();
  f.iwet(8) = 0;
  FLOW_CROSSDIFF();
  EXPECT_EQ(f.visdux.data(), scratch);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(f.su(i), 1.5f, 1e-6f) << "cell " << i;
    EXPECT_NEAR(f.sv(i), -0.5f, 1e-6f) << "cell " << i;
  }
}

}  // namespace
}  // namespace zor
