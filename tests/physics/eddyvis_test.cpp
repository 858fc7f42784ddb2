// Eddy viscosity: the subgrid model with and without waves, its limit, dry cells, the wall
// and narrow-cell passes whatever the order of the cells, the face values, and the same result
// on one and four threads.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "util/run_def.h"

namespace zor {
namespace {

class EddyVis : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 2;
    hydro_def = HydroDef{};
    bnd_def = BndDef{};
    fric_def = FricDef{};
    steer_def = SteerDef{};
  }
  void TearDown() override { omp_set_num_threads(1); }

  // Cartesian grid of square cells of side dx, columns x rows, every computational cell wet and
  // 1 m deep, every ghost cell dry (walls), ustar = 0.01 m/s x cell number, no strain.
  static void make_grid(int columns, int rows, double dx = 10.0) {
    test::make_cartesian(std::vector<double>(columns, dx), std::vector<double>(rows, dx));
    finish_grid();
  }
  static void finish_grid() {
    const auto& g = grid_def;
    flow_def = FlowDef{};
    HYDRO_ALLOC();
    INTP_SETUP();
    auto& f = flow_def;
    fric_def.ustar.resize(g.ncellstot, 0.0f);
    for (int i = 1; i <= g.ncellstot; ++i) {
      f.iwet(i) = i <= g.ncells ? 1 : 0;
      f.h(i) = 1.0f;
      fric_def.ustar(i) = 0.01f * static_cast<float>(i);
    }
    hydro_def.cvisharea = hydro_def.cvishor * hydro_def.cvishor * 100.0f;
    hydro_def.cvisharea2 = hydro_def.cvisharea * hydro_def.cvisharea;
  }
  // Value of the subgrid model in a wet cell of this fixture without strain and waves.
  static float model(int i) {
    return hydro_def.cviscon + hydro_def.cvisbot * fric_def.ustar(i) * flow_def.h(i);
  }
};

// The subgrid model in an interior cell, checked against the formula evaluated by hand:
//   nu = c0 + cb u* h + cvishor^2 A |S| (+ wave part), at most vismax.
TEST_F(EddyVis, SubgridModelInWetCell) {
  struct Case {
    int runmode;
    float vismax;
    double expected;
  };
  // u* = 0.05 m/s, h = 2 m, A = 100 m^2, ux = 0.01, uy = 0.03, vx = 0.01, vy = -0.02 1/s:
  // |S|^2 = 2 (1e-4 + 4e-4) + 0.04^2 = 2.6e-3, cvishor^2 A = 4.
  const double base = 1e-6 + 0.0667 * 0.05 * 2.0 + 4.0 * std::sqrt(2.6e-3);
  // Waves: Hs 1 m, Uorb 0.5 m/s, no dissipation: 0.5 x 1 x 0.5 + 0.1 x 2 x (1e-15 / rho)^0.33333.
  const double waves = 0.25 + 0.1 * 2.0 * std::pow(1e-15 / 1025.0, 0.33333);
  const Case cases[] = {
      {2, 20.0f, base}, {2, 0.1f, 0.1}, {3, 20.0f, base + waves}, {5, 20.0f, base + waves}};
  for (const Case& c : cases) {
    make_grid(5, 5);
    run_def.runmode = c.runmode;
    hydro_def.vismax = c.vismax;
    const int i = test::cart_cell(3, 3);
    auto& f = flow_def;
    fric_def.ustar(i) = 0.05f;
    f.h(i) = 2.0f;
    f.dux(i) = 0.01f;
    f.duy(i) = 0.03f;
    f.dvx(i) = 0.01f;
    f.dvy(i) = -0.02f;
    const int n = grid_def.ncellstot;
    for (auto* a : {&steer_def.Whgt, &steer_def.Worb, &steer_def.Wdiss}) a->resize(n, 0.0f);
    steer_def.Whgt.fill(1.0f);
    steer_def.Worb.fill(0.5f);
    FLOW_EDDYVIS();
    EXPECT_NEAR(f.vis(i), c.expected, 1e-6 * c.expected)
        << "run mode " << c.runmode << ", vismax " << c.vismax;
  }
}

// Dry cells away from wet ones keep 1e-6 m^2/s and every face is closed.
TEST_F(EddyVis, DryCells) {
  make_grid(4, 3);
  for (int i = 1; i <= grid_def.ncellstot; ++i) flow_def.iwet(i) = 0;
  FLOW_EDDYVIS();
  for (int i = 1; i <= grid_def.ncells; ++i) {
    EXPECT_EQ(flow_def.vis(i), 1e-6f) << "cell " << i;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(flow_def.visk(i, k), 0.0f) << "cell " << i;
  }
}

// Three columns, five rows (cells 1-3 the south row), the top row dry. Every value is taken
// from the model step's field, whatever the order of the cells (m_c the model value of cell c):
//   cell 7 (west edge, row 3): west wall -> m8 from cell 8 across from it;
//   cell 10 (west edge, row 4): north wall -> m7 (cell 7's model value, not the m8 the step
//     gives it), and cell 13 behind that wall the same; west wall -> m11, and its west ghost
//     the same; the cell the mean of its two walls, (m7 + m11) / 2;
//   cell 11 (row 4, middle): north wall only -> m8, and cell 14 gets the same;
//   cell 12 (east edge, row 4): north wall -> m9, east wall -> m11: (m9 + m11) / 2.
// Swept in place in cell order, cell 10 and cell 13 took cell 7's new value (m8), and the last
// wall in face order decided alone (cell 10 m11, cell 12 m11).
TEST_F(EddyVis, WallStepOnCartesianGrid) {
  make_grid(3, 5);
  auto& f = flow_def;
  const auto& g = grid_def;
  for (int c = 1; c <= 3; ++c) f.iwet(test::cart_cell(c, 5)) = 0;
  const float m7 = model(7), m8 = model(8), m9 = model(9), m11 = model(11);
  FLOW_EDDYVIS();
  EXPECT_FLOAT_EQ(f.vis(11), m8);
  EXPECT_FLOAT_EQ(f.vis(14), m8);
  EXPECT_FLOAT_EQ(f.vis(10), 0.5f * (m7 + m11));
  EXPECT_FLOAT_EQ(f.vis(g.cell2cell(10, kWest)), m11);
  EXPECT_FLOAT_EQ(f.vis(13), m7);
  EXPECT_FLOAT_EQ(f.vis(12), 0.5f * (m9 + m11));
  EXPECT_FLOAT_EQ(f.vis(7), m8);
  EXPECT_FLOAT_EQ(f.vis(g.cell2cell(7, kWest)), m8);
  EXPECT_FLOAT_EQ(f.vis(8), m8);  // interior cell: the model value
  // Faces: linear between wet cells, zero towards dry and ghost cells, same on both sides.
  EXPECT_FLOAT_EQ(f.visk(11, kSouth), 0.5f * (f.vis(11) + f.vis(8)));
  EXPECT_EQ(f.visk(8, kNorth), f.visk(11, kSouth));
  EXPECT_EQ(f.visk(11, kNorth), 0.0f);
  EXPECT_EQ(f.visk(14, kSouth), 0.0f);
  EXPECT_EQ(f.visk(10, kWest), 0.0f);
}

// A basin symmetric north-south gives mirror cells the same viscosity, bit for bit: four
// columns, six rows, the south and north rows dry but for their westernmost cells, the model
// values alike in mirror rows. The south-east wet cell (row 2) has walls south and east, its
// mirror (row 5) north and east; swept in face order (north, east, south, west) the last wall
// decided, the first taking its northern neighbour's value and the second its western one's.
// A sweep in cell order gave the southern cells their neighbours' new values and the northern
// ones the old.
TEST_F(EddyVis, WallAndNarrowStepsKeepAMirrorSymmetry) {
  make_grid(4, 6);
  auto& f = flow_def;
  const auto& g = grid_def;
  for (int c = 2; c <= 4; ++c) {
    f.iwet(test::cart_cell(c, 1)) = 0;
    f.iwet(test::cart_cell(c, 6)) = 0;
  }
  // The cell of the western column in rows 1 and 6 lies between dry cells.
  f.iwetdry2(test::cart_cell(1, 1)) = 1;
  f.iwetdry2(test::cart_cell(1, 6)) = 1;
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 4; ++c)
      fric_def.ustar(test::cart_cell(c, r)) =
          0.01f * static_cast<float>(c + 5 * std::min(r, 7 - r));
  FLOW_EDDYVIS();
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) {
      const int i = test::cart_cell(c, r), j = test::cart_cell(c, 7 - r);
      EXPECT_EQ(f.vis(i), f.vis(j)) << "cells " << i << " and " << j;
    }
  // The south-east wet cell: the mean of its two walls' values, its northern and its western
  // neighbours' model values.
  const int se = test::cart_cell(4, 2);
  EXPECT_FLOAT_EQ(f.vis(se), 0.5f * (model(test::cart_cell(4, 3)) + model(test::cart_cell(3, 2))));
  EXPECT_EQ(f.vis(g.cell2cell(se, kEast)), f.vis(g.cell2cell(test::cart_cell(4, 5), kEast)));
}

// On a mesh the wet cells keep their values and their ghost cells take them; a dry cell takes
// the mean of its wet neighbours' values (swept in cell order, the value of its highest-numbered
// wet neighbour, the last to write it).
TEST_F(EddyVis, WallStepOnMesh) {
  test::make_perturbed_triangles();
  grid_def.ncellspoly = grid_def.ncells;
  finish_grid();
  const auto& g = grid_def;
  auto& f = flow_def;
  const int dry = 8;
  f.iwet(dry) = 0;
  std::vector<float> m(g.ncells + 1);
  for (int i = 1; i <= g.ncells; ++i) m[i] = model(i);
  FLOW_EDDYVIS();
  for (int i = 1; i <= g.ncells; ++i) {
    if (i == dry) continue;
    EXPECT_EQ(f.vis(i), m[i]) << "cell " << i;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j > g.ncells) {
        EXPECT_EQ(f.vis(j), m[i]) << "ghost of cell " << i;
      }
    }
  }
  int n = 0;
  float sum = 0.0f;
  for (int k = 1; k <= g.ncface(dry); ++k) {
    const int i = g.cell2cell(dry, k);
    if (i > g.ncells) continue;
    ++n;
    sum += m[i];
  }
  ASSERT_GE(n, 2);
  EXPECT_FLOAT_EQ(f.vis(dry), sum / static_cast<float>(n));
}

// A cell flagged between dry cells takes the mean of its wet neighbours' values; with no wet
// neighbour it takes the constant c0. Two such cells side by side each take the other's value
// as the model step left it (in place in cell order, the second took the first's new value).
TEST_F(EddyVis, NarrowCellStep) {
  make_grid(5, 5);
  auto& f = flow_def;
  const int mid = test::cart_cell(3, 3);
  f.iwetdry2(mid) = 1;
  const float c0 = hydro_def.cviscon;
  const float expected =
      c0 + ((model(18) - c0) + (model(14) - c0) + (model(8) - c0) + (model(12) - c0)) / 4.0f;
  FLOW_EDDYVIS();
  EXPECT_FLOAT_EQ(f.vis(mid), expected);

  // Cell 15, east of mid + 1 on the east wall, holds the value of mid + 1 across from its wall.
  make_grid(5, 5);
  flow_def.iwetdry2(mid) = 1;
  flow_def.iwetdry2(mid + 1) = 1;
  FLOW_EDDYVIS();
  EXPECT_FLOAT_EQ(
      flow_def.vis(mid + 1),
      c0 + ((model(19) - c0) + (model(14) - c0) + (model(9) - c0) + (model(mid) - c0)) / 4.0f);

  make_grid(5, 5);
  for (int i = 1; i <= grid_def.ncells; ++i) flow_def.iwet(i) = 0;
  flow_def.iwet(mid) = 1;
  flow_def.iwetdry2(mid) = 1;
  FLOW_EDDYVIS();
  EXPECT_EQ(flow_def.vis(mid), c0);
}

// From one state, one and four threads give the same cell and face viscosities, bit for bit,
// on a Cartesian grid, a telescoping grid and a triangle mesh.
TEST_F(EddyVis, SameResultOnOneAndFourThreads) {
  for (const int model : {1, 4, 5})
    for (const int kind : {0, 1, 2}) {
      hydro_def.iturb = model;
      if (kind == 0)
        test::make_cartesian(std::vector<double>(40, 1.0), std::vector<double>(30, 1.0));
      if (kind == 1) test::make_telescoping();
      if (kind == 2) test::make_perturbed_triangles();
      auto& g = grid_def;
      if (kind == 2) g.ncellspoly = g.ncells;
      finish_grid();
      std::mt19937 rng(99);
      std::uniform_real_distribution<float> r(-1.0f, 1.0f);
      for (int i = 1; i <= g.ncells; ++i) {
        g.zb(i) = rng() % 4 == 0 ? 1.0f : -1.0f - r(rng);
        flow_def.dux(i) = r(rng);
        flow_def.duy(i) = r(rng);
        flow_def.dvx(i) = r(rng);
        flow_def.dvy(i) = r(rng);
      }
      hydro_def.narrowchan = kind == 2;
      hydro_def.hmin5 = 5.0f * hydro_def.hmin;
      hydro_def.hmin2 = 2.0f * hydro_def.hmin;
      hydro_def.ponding = true;
      FLOW_WETDRY();  // consistent wet and corner flags, and the wall distance
      for (int i = 1; i <= g.ncells; ++i) flow_def.uv(i) = 0.5f + 0.5f * r(rng);
      fric_def.cfrict.resize(g.ncellstot, 0.003f);
      const FlowDef start = flow_def;
      FlowDef one;
      for (const int nthr : {1, 4}) {
        flow_def = start;
        omp_set_num_threads(nthr);
        FLOW_EDDYVIS();
        if (nthr == 1) {
          one = flow_def;
          continue;
        }
        for (int i = 1; i <= g.ncellstot; ++i) {
          ASSERT_EQ(flow_def.vis(i), one.vis(i))
              << "model " << model << ", grid " << kind << ", cell " << i;
          for (int k = 1; k <= g.nmaxfaces; ++k)
            ASSERT_EQ(flow_def.visk(i, k), one.visk(i, k)) << "grid " << kind << ", cell " << i;
        }
      }
    }
}

// ---------------------------------------------------------------------------------------------
// The six models on one interior cell of a 5 x 5 grid (10 m cells, so that the mean cell area
// is 100 m^2) under a linear shear u = g y: du/dy = g, |S| = g. Hand-chosen coefficients:
//   c0 = 0.01, cb = 0.1, cvishor = 0.2 (cvisharea = 0.04 x 100 = 4, cvisharea2 = 16),
//   u* = 0.05 m/s, h = 2 m, Cd = 0.003, U = 0.5 m/s, g = 0.1 1/s, dwall = 3 m.
struct ModelCase {
  int iturb;
  int runmode;
  float gamma;      // shear (1/s)
  float dwall;      // wall distance (m)
  float c0;         // cviscon
  bool wet;         // the cell's wet flag
  double expected;  // worked out by hand
  const char* what;
};

// The wave part with Hs = 1.5 m, Uorb = 0.4 m/s, dissipation 50 W/m^2, rho = 1025 kg/m^3 and
// the coefficients 0.5 and 0.1, at h = 2 m.
const double kWave = 0.5 * 1.5 * 0.4 + 0.1 * 2.0 * std::pow(50.0 / 1025.0, 0.33333);

// (0.41 lm)^4 g^2 for lm = min(dwall, 0.2 h).
double mixing(double lm, double g) { return std::pow(0.41 * lm, 4) * g * g; }

const ModelCase kModelCases[] = {
    {0, 2, 0.1f, 3.0f, 0.01f, true, 0.01, "constant"},
    {0, 3, 0.1f, 3.0f, 30.0f, true, 30.0, "constant above vismax, no waves"},
    {0, 2, 0.1f, 3.0f, 0.01f, false, 0.01, "constant in a dry cell"},
    {1, 2, 0.1f, 3.0f, 0.01f, true, 0.01 + 0.1 * 0.003 * 0.5 * 2.0, "Falconer"},
    {1, 2, 0.1f, 3.0f, 0.01f, false, 0.01 + 0.1 * 0.003 * 0.5 * 2.0, "Falconer, dry"},
    {1, 3, 0.1f, 3.0f, 0.01f, true, 0.01 + 0.1 * 0.003 * 0.5 * 2.0 + kWave, "Falconer, waves"},
    {2, 2, 0.1f, 3.0f, 0.01f, true, 0.01 + 0.1 * 0.05 * 2.0, "parabolic"},
    {2, 2, 0.1f, 3.0f, 0.01f, false, 0.01 + 0.1 * 0.05 * 2.0, "parabolic, dry"},
    {2, 5, 0.1f, 3.0f, 0.01f, true, 0.02 + kWave, "parabolic, waves"},
    {3, 2, 0.1f, 3.0f, 0.01f, true, 0.01 + std::sqrt(1e-4 + 16.0 * 0.01), "subgrid-Wu"},
    {3, 2, 0.1f, 3.0f, 0.01f, false, 1e-6, "subgrid-Wu, dry"},
    {3, 4, 0.1f, 3.0f, 0.01f, true, 0.01 + std::sqrt(1e-4 + 0.16) + kWave, "subgrid-Wu, waves"},
    {4, 2, 0.1f, 3.0f, 0.01f, true, 0.01 + std::sqrt(1e-4 + mixing(0.4, 0.1)),
     "mixing length 0.2 h"},
    {4, 2, 0.1f, 0.25f, 0.01f, true, 0.01 + std::sqrt(1e-4 + mixing(0.25, 0.1)),
     "mixing length dwall"},
    {4, 2, 0.1f, 1.0e6f, 0.01f, true, 0.01 + std::sqrt(1e-4 + mixing(0.4, 0.1)),
     "mixing length without dry cells"},
    {4, 2, 0.1f, 3.0f, 0.01f, false, 1e-6, "mixing length, dry"},
    {4, 3, 0.1f, 3.0f, 0.01f, true, 0.01 + std::sqrt(1e-4 + mixing(0.4, 0.1)) + kWave,
     "mixing length, waves"},
    {5, 2, 0.1f, 3.0f, 0.01f, true, 0.01 + 0.01 + 4.0 * 0.1, "subgrid"},
    {5, 2, 0.1f, 3.0f, 0.01f, false, 1e-6, "subgrid, dry"},
    {1, 2, 1.0e4f, 3.0f, 0.01f, true, 0.01 + 0.1 * 0.003 * 0.5 * 2.0, "Falconer ignores strain"},
    {3, 2, 1.0e4f, 3.0f, 0.01f, true, 20.0, "subgrid-Wu at the limit"},
    {4, 2, 1.0e4f, 3.0f, 0.01f, true, 20.0, "mixing length at the limit"},
    {5, 2, 1.0e4f, 3.0f, 0.01f, true, 20.0, "subgrid at the limit"},
    {7, 2, 0.1f, 3.0f, 0.01f, true, 0.125, "unknown index keeps the old value"},
};

TEST_F(EddyVis, EachModelOnOneCellUnderLinearShear) {
  for (const ModelCase& c : kModelCases) {
    hydro_def = HydroDef{};
    hydro_def.iturb = c.iturb;
    hydro_def.cviscon = c.c0;
    hydro_def.cvisbot = 0.1f;
    hydro_def.cvishor = 0.2f;
    hydro_def.rhow = 1025.0f;
    make_grid(5, 5);
    hydro_def.cvisharea = 4.0f;
    hydro_def.cvisharea2 = 16.0f;
    run_def.runmode = c.runmode;
    const auto& g = grid_def;
    auto& f = flow_def;
    const int n = g.ncellstot;
    f.dwall.resize(n, 0.0f);
    fric_def.cfrict.resize(n, 0.0f);
    for (auto* a : {&steer_def.Whgt, &steer_def.Worb, &steer_def.Wdiss}) a->resize(n, 0.0f);
    const int i = test::cart_cell(3, 3);
    f.vis(i) = 0.125f;
    f.h(i) = 2.0f;
    f.uv(i) = 0.5f;
    f.duy(i) = c.gamma;
    f.dwall(i) = c.dwall;
    // A dry case dries every cell, so that no wall step overwrites the model value.
    if (!c.wet)
      for (int j = 1; j <= n; ++j) f.iwet(j) = 0;
    fric_def.ustar(i) = 0.05f;
    fric_def.cfrict(i) = 0.003f;
    steer_def.Whgt(i) = 1.5f;
    steer_def.Worb(i) = 0.4f;
    steer_def.Wdiss(i) = 50.0f;
    FLOW_EDDYVIS();
    EXPECT_NEAR(f.vis(i), c.expected, 2e-7 * std::max(1.0, c.expected)) << c.what;
    if (c.expected == 20.0) {
      EXPECT_EQ(f.vis(i), hydro_def.vismax) << c.what;
    }
  }
}

// Without breaking the dissipation is floored: W = cviswav Hs Uorb + cvisbrk h (1e-15/rho)^0.33333
// (parabolic model, u* = 0.05 m/s, h = 2 m, Hs = 1.5 m, Uorb = 0.4 m/s).
TEST_F(EddyVis, WaveTermWithoutDissipationTakesTheFloor) {
  hydro_def.iturb = 2;
  hydro_def.cviscon = 0.01f;
  hydro_def.cvisbot = 0.1f;
  hydro_def.rhow = 1025.0f;
  make_grid(5, 5);
  run_def.runmode = 3;
  const int n = grid_def.ncellstot, i = test::cart_cell(3, 3);
  for (auto* a : {&steer_def.Whgt, &steer_def.Worb, &steer_def.Wdiss}) a->resize(n, 0.0f);
  flow_def.h(i) = 2.0f;
  fric_def.ustar(i) = 0.05f;
  steer_def.Whgt(i) = 1.5f;
  steer_def.Worb(i) = 0.4f;
  FLOW_EDDYVIS();
  const double floor = 0.1 * 2.0 * std::pow(1e-15 / 1025.0, 0.33333);
  EXPECT_NEAR(flow_def.vis(i), 0.01 + 0.01 + 0.3 + floor, 2e-7);
  EXPECT_GT(floor, 1e-7);  // the floor shows at this precision
}

// A wet cell whose wall face has no face in the opposite direction, and the cell behind that
// wall, get cviscon. Cell 9, the north-east corner of a 3 x 3 grid, keeps only its south and
// west faces (as a grid edge without ghost cells would), and its south neighbour is dry: the
// south face has no northern counterpart. The dry cell's other neighbours are dry too, so that
// cell 9 alone stands beside it.
TEST_F(EddyVis, WallWithoutOppositeFaceGivesTheConstant) {
  hydro_def.iturb = 2;
  hydro_def.cviscon = 0.03f;
  make_grid(3, 3);
  auto& g = grid_def;
  auto& f = flow_def;
  ASSERT_EQ(g.idirface(9, 3), kSouth);
  ASSERT_EQ(g.idirface(9, 4), kWest);
  for (int k = 1; k <= 2; ++k) {
    g.cell2cell(9, k) = g.cell2cell(9, k + 2);
    g.idirface(9, k) = g.idirface(9, k + 2);
  }
  g.ncface(9) = 2;
  f.iwet(6) = 0;
  f.iwet(3) = 0;
  f.iwet(5) = 0;
  FLOW_EDDYVIS();
  EXPECT_EQ(f.vis(9), 0.03f);
  EXPECT_EQ(f.vis(6), 0.03f);
}

// Mixing switched off (model CONSTANT with cviscon 0): every computational cell, every cell
// behind a wall and every face of the computational cells ends with 0, also where the wave
// terms would act.
TEST_F(EddyVis, MixingOffGivesZeroEverywhere) {
  make_grid(4, 3);
  hydro_def.iturb = 0;
  hydro_def.cviscon = 0.0f;
  run_def.runmode = 3;
  auto& f = flow_def;
  const auto& g = grid_def;
  f.iwet(test::cart_cell(2, 2)) = 0;
  f.iwetdry2(test::cart_cell(3, 2)) = 1;
  // Old values in the computational cells; the ghost cells hold the zeros of the allocation.
  for (int i = 1; i <= g.ncells; ++i) f.vis(i) = 5.0f;
  FLOW_EDDYVIS();
  for (int i = 1; i <= g.ncellstot; ++i) {
    EXPECT_EQ(f.vis(i), 0.0f) << "cell " << i;
    if (i > g.ncells) continue;
    for (int k = 1; k <= g.ncface(i); ++k) EXPECT_EQ(f.visk(i, k), 0.0f) << "cell " << i;
  }
}

}  // namespace
}  // namespace zor
