// Start-up face values: velocity gradients, face pressures, water-level gradient and face
// depths from the cell state, and the face fluxes from the cell velocities.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "boundary/feature.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

class FaceValues : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 2;
    hydro_def = HydroDef{};
    bnd_def = BndDef{};
  }
  // Cartesian grid of the given column widths and row heights, all cells wet.
  static void make_grid(const std::vector<double>& widths, const std::vector<double>& heights) {
    test::make_cartesian(widths, heights);
    flow_def = FlowDef{};
    HYDRO_ALLOC();
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
  }
  // The small triangle mesh of perturbed nodes, all polygon cells, all wet.
  static void make_triangles() {
    test::make_perturbed_triangles();
    grid_def.ncellspoly = grid_def.ncells;
    flow_def = FlowDef{};
    HYDRO_ALLOC();
    INTP_SETUP();
    DERIV_DEFAULTS();
    DERIV_INIT();
  }
};

// A level rising 0.1 m per m eastwards over a flat bed 2 m down, with velocities
// u = 0.3 + 0.2 x, v = 1 - 0.1 y (ghost cells carry the same linear fields): the gradients
// are exact, the face pressure is the level at the face and the face depth the level + 2 m.
TEST_F(FaceValues, TiltedLevelOverFlatBed) {
  make_grid({1, 1, 1, 1}, {1, 1, 1});
  auto& g = grid_def;
  auto& f = flow_def;
  for (int i = 1; i <= g.ncellstot; ++i) {
    g.zb(i) = -2.0f;
    f.p(i) = 9.81f * 0.1f * g.x(i);
    f.u(i) = 0.3f + 0.2f * g.x(i);
    f.v(i) = 1.0f - 0.1f * g.y(i);
  }
  g.zbk.fill(-2.0f);
  FLOW_GRAD_INTERP();
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_NEAR(f.dux(i), 0.2f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(f.duy(i), 0.0f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(f.dvx(i), 0.0f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(f.dvy(i), -0.1f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(f.dpx(i), 0.981f, 1e-5f) << "cell " << i;
    EXPECT_NEAR(f.dpy(i), 0.0f, 1e-5f) << "cell " << i;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float xface = g.x(i) + 0.5f * g.fnx(i, k);
      EXPECT_NEAR(f.pk(i, k), 0.981f * xface, 1e-5f) << "cell " << i << " face " << k;
      EXPECT_NEAR(f.hk(i, k), 0.1f * xface + 2.0f, 1e-5f) << "cell " << i << " face " << k;
    }
  }
}

// A level surface on a triangle mesh, whose face vectors close only to rounding: the level
// gradient is exactly zero, so a lake at rest starts at rest.
TEST_F(FaceValues, LevelSurfaceOnTrianglesHasNoGradient) {
  make_triangles();
  auto& g = grid_def;
  auto& f = flow_def;
  for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = -1.0f - 0.1f * g.x(i);
  INTP_CELL2FACE(flow_def.iwet, g.zb, 0, g.zbk);
  f.p.fill(9.81f * 0.37f);
  FLOW_GRAD_INTERP();
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_EQ(f.dpx(i), 0.0f) << "cell " << i;
    EXPECT_EQ(f.dpy(i), 0.0f) << "cell " << i;
    for (int k = 1; k <= g.ncface(i); ++k)
      EXPECT_NEAR(f.hk(i, k), 0.37f - g.zbk(i, k), 1e-6f) << "cell " << i << " face " << k;
  }
}

// The level's operator on a small triangle mesh (interior nodes moved off the lattice) takes a
// sloping plane phi = c + a x + b y exactly in every triangle, those beside the walls
// included: given the plane's gradient, the face values lie on the plane at the face centres
// and the Green-Gauss sum gives a, b back. The ghosts behind the walls are dry, as in a run: a
// wall's face value is the cell's value carried there by its gradient. A level surface gives
// exactly no gradient.
TEST_F(FaceValues, LevelOperatorTakesAPlaneExactlyOnTriangles) {
  make_triangles();
  auto& g = grid_def;
  auto& f = flow_def;
  struct Plane {
    float c, a, b;
  };
  const Plane planes[] = {{3.63f, 0.0f, 0.0f},    // a level surface
                          {0.2f, 0.0f, 0.5f},     // rising northwards
                          {-0.1f, 0.7f, 0.0f},    // rising eastwards
                          {1.0f, 0.3f, -0.45f}};  // oblique
  for (const Plane& pl : planes) {
    for (int i = 1; i <= g.ncells; ++i) {
      f.p(i) = pl.c + pl.a * g.x(i) + pl.b * g.y(i);
      f.dpx(i) = pl.a;
      f.dpy(i) = pl.b;
    }
    for (int gh = g.ncells + 1; gh <= g.ncellstot; ++gh) f.iwet(gh) = 0;
    level_operator_gradient(f.p, f.pk, f.dpx, f.dpy);
    for (int i = 1; i <= g.ncells; ++i) {
      int walls = 0;
      for (int k = 1; k <= g.ncface(i); ++k) walls += g.cell2cell(i, k) > g.ncells ? 1 : 0;
      if (pl.a == 0.0f && pl.b == 0.0f) {
        EXPECT_EQ(f.dpx(i), 0.0f) << "cell " << i;
        EXPECT_EQ(f.dpy(i), 0.0f) << "cell " << i;
        continue;
      }
      EXPECT_NEAR(f.dpx(i), pl.a, 1e-5f)
          << "plane (" << pl.a << ", " << pl.b << "), cell " << i << " at (" << g.x(i) << ", "
          << g.y(i) << "), " << walls << " wall faces";
      EXPECT_NEAR(f.dpy(i), pl.b, 1e-5f)
          << "plane (" << pl.a << ", " << pl.b << "), cell " << i << " at (" << g.x(i) << ", "
          << g.y(i) << "), " << walls << " wall faces";
    }
  }
}

// A face whose water level lies below its bed gets the drying depth, not a negative depth;
// next to a dry cell the face takes the wet cell's pressure.
TEST_F(FaceValues, FaceDepthAndDryNeighbour) {
  make_grid({1, 1, 1}, {1});
  auto& g = grid_def;
  auto& f = flow_def;
  g.zbk.fill(-1.0f);
  f.p.fill(9.81f * 0.5f);
  f.p(3) = 9.81f * 0.2f;
  f.iwet(3) = 0;
  g.zbk(1, kEast) = g.zbk(2, kWest) = 0.8f;  // a sill above the level
  FLOW_GRAD_INTERP();
  EXPECT_FLOAT_EQ(f.hk(1, kEast), hydro_def.hmin);
  EXPECT_FLOAT_EQ(f.hk(2, kWest), hydro_def.hmin);
  EXPECT_FLOAT_EQ(f.hk(1, kWest), 1.5f);
  EXPECT_FLOAT_EQ(f.pk(2, kEast), 9.81f * 0.5f);  // wet side's value
  EXPECT_FLOAT_EQ(f.hk(2, kEast), 1.5f);
}

// A bank of two cells (bed at the datum, films of 0.02 and 0.01 m) beside a channel of two
// cells (bed 2 m down, level 1 m down), cells 1 m wide: the channel's level lies below the
// bank's bed, so the face between cells 2 and 3 is the edge of a step. Worked by hand:
//   - its depth is the water on the bank cell that gives over it, 0.01 m, not the level midway
//     over the bed midway, (0.01 - 1)/2 - (0 - 2)/2 = 0.505 m;
//   - the channel cell's water column ends below the step, so in its level gradient the face
//     stands at its own level: with its other neighbour at the same level its gradient is 0
//     (the midway face at -0.495 m would tilt it by (-1 - (-0.495)) / 1 = -0.505);
//   - the bank cell's gradient keeps the midway face: ((-0.495) - 0.015) / 1 = -0.51 in m/m;
//   - between the two bank cells both levels stand above both beds: the face keeps the midway
//     depth, 0.015 m.
// The step's coefficient is the interpolated dcoef h over the face's depth where that is less
// than the coefficient D it is given: cells with dcoef h = 1 give 1 / 0.01 = 100 (a D of 200 is
// cut to it, one of 50.5 kept); faces that are no step, between cells the front did not open,
// keep D (the bank face's 75, though 1 / 0.015 is less).
TEST_F(FaceValues, AStepBetweenABankAndAChannelCarriesTheBanksWater) {
  make_grid({1, 1, 1, 1}, {1});
  auto& g = grid_def;
  auto& f = flow_def;
  const float bed[] = {0.0f, 0.0f, -2.0f, -2.0f}, level[] = {0.02f, 0.01f, -1.0f, -1.0f};
  for (int i = 1; i <= 4; ++i) {
    g.zb(i) = bed[i - 1];
    f.p(i) = 9.81f * level[i - 1];
    f.h(i) = level[i - 1] - bed[i - 1];
    f.dcoef(i) = 1.0f / f.h(i);
  }
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      g.zbk(i, k) = n <= 4 ? 0.5f * (g.zb(i) + g.zb(n)) : g.zb(i);
    }
  hydro_def.hmin = 0.001f;
  FLOW_GRAD_INTERP();
  EXPECT_NEAR(f.hk(2, kEast), 0.01f, 1e-6f);
  EXPECT_NEAR(f.hk(3, kWest), 0.01f, 1e-6f);
  EXPECT_NEAR(f.hk(1, kEast), 0.015f, 1e-6f);
  EXPECT_NEAR(f.hk(3, kEast), 1.0f, 1e-6f);
  EXPECT_NEAR(f.dpx(3) / 9.81f, 0.0f, 1e-6f);
  EXPECT_NEAR(f.dpx(2) / 9.81f, -0.51f, 1e-5f);
  EXPECT_NEAR(face_dcoef(200.0f, 2, kEast, 3, 0.5f), 100.0f, 1e-3f);
  EXPECT_FLOAT_EQ(face_dcoef(50.5f, 2, kEast, 3, 0.5f), 50.5f);
  EXPECT_FLOAT_EQ(face_dcoef(75.0f, 1, kEast, 2, 0.5f), 75.0f);
}

// Fluxes on a row of cells 1, 3 and 1 m wide and 2 m high with face depth 1.5 m: the face value
// of the normal velocity is the linear one, weighted by the distances to the centres
// (1/4 of the neighbour's value at the face 1-2, 3/4 at the face 2-3).
TEST_F(FaceValues, FluxesFromCellVelocities) {
  make_grid({1, 3, 1}, {2});
  auto& g = grid_def;
  auto& f = flow_def;
  f.hk.fill(1.5f);
  f.u(1) = 1.0f;
  f.u(2) = 2.0f;
  f.u(3) = 0.5f;
  f.v.fill(0.4f);                                                   // along the faces: no flux
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) f.iwet(i) = 0;  // walls
  FLOW_CONVFLUX();
  const float q12 = 2.0f * 1.5f * (0.75f * 1.0f + 0.25f * 2.0f);  // 3.75
  const float q23 = 2.0f * 1.5f * (0.25f * 2.0f + 0.75f * 0.5f);  // 2.625
  EXPECT_FLOAT_EQ(f.flux(1, kEast), q12);
  EXPECT_FLOAT_EQ(f.flux(2, kWest), -q12);
  EXPECT_FLOAT_EQ(f.flux(2, kEast), q23);
  EXPECT_FLOAT_EQ(f.flux(3, kWest), -q23);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k : {kNorth, kSouth}) EXPECT_EQ(f.flux(i, k), 0.0f) << "cell " << i;
  EXPECT_EQ(f.flux(1, kWest), 0.0f);  // wall
  EXPECT_EQ(f.flux(3, kEast), 0.0f);

  // A dry cell closes its faces on both sides, whatever the velocities.
  f.iwet(3) = 0;
  FLOW_CONVFLUX();
  EXPECT_EQ(f.flux(2, kEast), 0.0f);
  EXPECT_EQ(f.flux(3, kWest), 0.0f);
  EXPECT_FLOAT_EQ(f.flux(1, kEast), q12);
}

// The difference of level a steady stress s holds between two mesh centres in still water:
// where the depth is linear, h = a + b . X, the water balances the stress along the line
// between the centres, g h d(eta)/dl = s . t, and for s along b the level is the potential
//   p = (|s| / |b|) ln h    (p = g eta),
// so the differences across the faces are those of the potential (and add up to zero round
// every loop of faces); where the depth is uniform they are s . (X_nb - X_i) / h. The level
// stands at the datum over the bed the nodes give (a cell's bed the mean of its nodes').
TEST_F(FaceValues, RestDifferencesOfAStressAreThoseOfItsLevel) {
  make_triangles();
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& w = wind_def;
  w = WindDef{};
  for (Array1<float>* a : {&w.xop, &w.yop, &w.wsx, &w.wsy}) a->resize(g.ncellstot, 0.0f);
  struct Case {
    const char* name;
    double a, bx, by, sx, sy;
  };
  const Case cases[] = {
      {"depth rising along x, stress along x", 2.0, 0.05, 0.0, 1e-3, 0.0},
      {"depth falling along y, stress along -y", 3.0, 0.0, -0.04, 0.0, -2e-3},
      {"depth rising along x and y, stress along it", 2.0, 0.03, 0.04, 6e-4, 8e-4},
      {"uniform depth, stress along x and y", 2.5, 0.0, 0.0, 1e-3, -5e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double b = std::hypot(c.bx, c.by), s = std::hypot(c.sx, c.sy);
    const auto depth = [&](int i) { return c.a + c.bx * g.x(i) + c.by * g.y(i); };
    const auto level = [&](int i) {
      return b > 0.0 ? s / b * std::log(depth(i)) : (c.sx * g.x(i) + c.sy * g.y(i)) / c.a;
    };
    for (int i = 1; i <= g.ncellstot; ++i) {
      w.xop(i) = g.x(i);
      w.yop(i) = g.y(i);
      w.wsx(i) = static_cast<float>(c.sx);
      w.wsy(i) = static_cast<float>(c.sy);
      f.h(i) = static_cast<float>(depth(i));
      f.p(i) = 0.0f;
      grid_def.zb(i) = -f.h(i);
    }
    for (int n = 1; n <= g.nnodes; ++n)
      grid_def.zbnode(n) = static_cast<float>(-(c.a + c.bx * g.xnode(n) + c.by * g.ynode(n)));
    int faces = 0;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (nb > g.ncells) continue;
        const float fw = intp_lib.fintp(i, k);
        const double want = level(nb) - level(i);
        EXPECT_NEAR(rest_level_difference(i, k, nb, fw), want, 1e-4 * std::fabs(want) + 1e-9)
            << "cell " << i << " face " << k;
        ++faces;
      }
    EXPECT_GT(faces, 0);
  }
}

// The same over a bed whose slope changes along a line of faces (the foot of a slope): a mesh
// of triangles on 4 x 4 nodes whose interior nodes are moved along y alone, so that the nodes
// of each column, and the faces between them, stand on the lines x = 0, 1, 2, 3. The depth
//   h = 1 + b1 x (x < 1),   h = 1 + b1 + b2 (x - 1) (x > 1)
// is linear within each triangle (the bed the nodes give, the level at the datum). Under a
// stress s along x the level at rest is the potential p = s int dx / h,
//   p = (s / b1) ln h (x < 1),   p = (s / b1) ln(1 + b1) + (s / b2) ln(h / (1 + b1)) (x > 1),
// and the differences across every face, those across the line of the slope's foot included,
// are the potential's.
TEST_F(FaceValues, RestDifferencesOfAStressHoldAtTheFootOfASlope) {
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      nodes.push_back({c, r + (r > 0 && r < 3 ? 0.2 * ((r + 2 * c) % 3 - 1) : 0.0)});
  const auto id = [](int c, int r) { return r * 4 + c + 1; };
  std::vector<std::vector<int>> tris;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if ((r + c) % 2 == 0) {
        tris.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1)});
        tris.push_back({id(c, r), id(c + 1, r + 1), id(c, r + 1)});
      } else {
        tris.push_back({id(c, r), id(c + 1, r), id(c, r + 1)});
        tris.push_back({id(c + 1, r), id(c + 1, r + 1), id(c, r + 1)});
      }
  test::make_mesh(nodes, tris);
  grid_def.ncellspoly = grid_def.ncells;
  flow_def = FlowDef{};
  HYDRO_ALLOC();
  INTP_SETUP();
  auto& g = grid_def;
  auto& f = flow_def;
  auto& w = wind_def;
  w = WindDef{};
  for (Array1<float>* a : {&w.xop, &w.yop, &w.wsx, &w.wsy}) a->resize(g.ncellstot, 0.0f);
  const double s = 1e-3;
  struct Slopes {
    double b1, b2;
  };
  for (const Slopes& c : {Slopes{0.5, 0.1}, Slopes{0.1, 1.5}, Slopes{0.8, -0.3}}) {
    SCOPED_TRACE(c.b1);
    const auto depth = [&](double x) {
      return x < 1.0 ? 1.0 + c.b1 * x : 1.0 + c.b1 + c.b2 * (x - 1.0);
    };
    const auto level = [&](double x) {
      return x < 1.0
                 ? s / c.b1 * std::log(depth(x))
                 : s / c.b1 * std::log(1.0 + c.b1) + s / c.b2 * std::log(depth(x) / (1.0 + c.b1));
    };
    for (int i = 1; i <= g.ncellstot; ++i) {
      w.xop(i) = g.x(i);
      w.yop(i) = g.y(i);
      w.wsx(i) = static_cast<float>(s);
      f.h(i) = static_cast<float>(depth(g.x(i)));
      f.p(i) = 0.0f;
      g.zb(i) = -f.h(i);
    }
    for (int n = 1; n <= g.nnodes; ++n) g.zbnode(n) = static_cast<float>(-depth(g.xnode(n)));
    int across_the_foot = 0;
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (nb > g.ncells) continue;
        const double want = level(g.x(nb)) - level(g.x(i));
        EXPECT_NEAR(rest_level_difference(i, k, nb, intp_lib.fintp(i, k)), want,
                    2e-5 * std::fabs(want) + 1e-10)
            << "cell " << i << " face " << k;
        across_the_foot += (g.x(i) < 1.0) != (g.x(nb) < 1.0);
      }
    EXPECT_GT(across_the_foot, 0);
  }
}

}  // namespace
}  // namespace zor
