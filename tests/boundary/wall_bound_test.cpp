// Wall faces, the momentum and pressure-correction rows of dry cells, wall friction and the
// ghost values of boundary strings, on small synthetic grids.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <utility>
#include <vector>

#include "boundary/feature.h"
#include "discretisation/grid_fixtures.h"
#include "physics/feature.h"

namespace zor {
namespace {

using test::cart_cell;

// A 3 x 4 Cartesian grid of 1 m x 2 m cells, all wet, with the flow arrays the boundary
// terms read, at rest.
class BoundaryGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    bnd_def = BndDef{};
    fric_def = FricDef{};
    test::make_cartesian({1, 1, 1}, {2, 2, 2, 2});
    test::size_flow_state();
    const int nt = grid_def.ncellstot, mf = grid_def.nmaxfaces;
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp, &f.spu, &f.spv, &f.p, &f.pp})
      a->resize(nt, 0.0f);
    f.h.resize(nt, 1.0f);
    f.hk.resize(nt, mf, 1.0f);
    fric_def.zrough.resize(nt, 1.0e-3f);
  }
  // The ghost cell across face k (N 1, E 2, S 3, W 4) of cell i.
  static int ghost(int i, int k) { return grid_def.cell2cell(i, k); }
};

// ---- wall faces ----

TEST_F(BoundaryGrid, WithoutStringsEveryGhostFaceIsAWallInCellThenFaceOrder) {
  BND_INIT();
  const auto& b = bnd_def;
  ASSERT_EQ(b.nwallface, 14);  // the perimeter: 2 x (3 + 4) faces
  // Row 1 (cells 1-3) has the south side; the west and east columns their sides; row 4
  // (cells 10-12) the north side. Cell 1 is the south-west corner.
  const std::vector<std::pair<int, int>> expect = {{1, 3},  {1, 4},  {2, 3},  {3, 2}, {3, 3},
                                                   {4, 4},  {6, 2},  {7, 4},  {9, 2}, {10, 1},
                                                   {10, 4}, {11, 1}, {12, 1}, {12, 2}};
  for (int n = 1; n <= b.nwallface; ++n)
    EXPECT_EQ(std::make_pair(b.wallcell(n), b.wallface(n)), expect[n - 1]) << "wall face " << n;
}

TEST_F(BoundaryGrid, AStringOpensItsFacesAndKeepsTheCornerCellsOtherWall) {
  // A flux boundary along the east side (cells 3, 6, 9, 12, face 2) given after a
  // single water-level string on the north face of cell 10: both are open faces.
  auto& b = bnd_def;
  b.nwsebnd = 1;
  b.wsebnd.resize(1);
  b.wsebnd(1).ncells = 1;
  b.wsebnd(1).cells = Array1<int>(1, 10);
  b.wsebnd(1).faces = Array1<int>(1, 1);
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  auto& fb = b.fluxbnd(1);
  fb.ncells = 4;
  fb.cells.resize(4);
  fb.faces.resize(4, 2);
  for (int r = 1; r <= 4; ++r) fb.cells(r) = cart_cell(3, r);
  BND_STRING_LISTS();

  ASSERT_EQ(b.nbndstr, 2);
  EXPECT_EQ(b.bndstr(1).code, 1);  // kind order, not card order
  EXPECT_EQ(b.bndstr(1).ncells, 4);
  EXPECT_EQ(b.bndstr(2).code, 3);
  EXPECT_EQ(b.nwallface, 14 - 5);
  for (int n = 1; n <= b.nwallface; ++n) {
    EXPECT_FALSE(b.wallface(n) == 2 && (b.wallcell(n) % 3) == 0)
        << "east face of cell " << b.wallcell(n);
    EXPECT_FALSE(b.wallcell(n) == 10 && b.wallface(n) == 1);
  }
  // Corner cell 3 keeps its south wall only; corner cell 12 its north wall only.
  int walls3 = 0, walls12 = 0;
  for (int n = 1; n <= b.nwallface; ++n) {
    if (b.wallcell(n) == 3) walls3 += b.wallface(n) == 3 ? 1 : 100;
    if (b.wallcell(n) == 12) walls12 += b.wallface(n) == 1 ? 1 : 100;
  }
  EXPECT_EQ(walls3, 1);
  EXPECT_EQ(walls12, 1);
}

TEST_F(BoundaryGrid, GhostCopyAndGhostFluxFollowTheStringCells) {
  auto& b = bnd_def;
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  b.fluxbnd(1).ncells = 2;
  b.fluxbnd(1).cells = Array1<int>(2);
  b.fluxbnd(1).cells(1) = 1;
  b.fluxbnd(1).cells(2) = 2;
  b.fluxbnd(1).faces = Array1<int>(2, 3);  // south faces
  BND_STRING_LISTS();

  Array1<float> a(grid_def.ncellstot, -5.0f);
  a(1) = 1.5f;
  a(2) = 2.5f;
  BND_GHOST_COPY(a);
  EXPECT_EQ(a(ghost(1, 3)), 1.5f);
  EXPECT_EQ(a(ghost(2, 3)), 2.5f);
  EXPECT_EQ(a(ghost(1, 4)), -5.0f);  // a wall ghost is not a string ghost

  // Unit discharge carried over: q_g = q_i h_i / h_g; a dry cell gives zero.
  auto& f = flow_def;
  f.u(1) = 0.6f;
  f.v(1) = -0.3f;
  f.h(1) = 2.0f;
  f.h(ghost(1, 3)) = 0.5f;
  f.u(2) = 1.0f;
  f.iwet(2) = 0;
  f.u(ghost(2, 3)) = 7.0f;
  BND_GHOST_FLUX(2, b.fluxbnd(1).cells, b.fluxbnd(1).faces);
  EXPECT_FLOAT_EQ(f.u(ghost(1, 3)), 2.4f);
  EXPECT_FLOAT_EQ(f.v(ghost(1, 3)), -1.2f);
  EXPECT_EQ(f.u(ghost(2, 3)), 0.0f);
}

// ---- momentum rows ----

// Log-law drag over a distance d from the wall, worked out apart from the code.
double loglaw_cd(double d, double z0) {
  const double r = 0.4 / (std::log(d / z0) - 1.0);
  return r * r;
}

TEST_F(BoundaryGrid, DryCellRowsAndWetCellDiagonals) {
  auto& f = flow_def;
  fric_def.wallfric = false;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    f.sp(i) = -0.1f * i;
    f.su(i) = 3.0f;
    f.sv(i) = 4.0f;
    f.u(i) = 0.2f;
    f.v(i) = 0.1f;
  }
  const int dry = cart_cell(2, 2);
  f.iwet(dry) = 0;
  BOUND_UV();
  for (int i = 1; i <= grid_def.ncells; ++i) {
    SCOPED_TRACE(i);
    if (i == dry) {
      EXPECT_EQ(f.u(i), 0.0f);
      EXPECT_EQ(f.v(i), 0.0f);
      EXPECT_EQ(f.su(i), 0.0f);
      EXPECT_EQ(f.sv(i), 0.0f);
      EXPECT_EQ(f.sp(i), -1.0f);
      EXPECT_EQ(f.spu(i), -1.0f);
      EXPECT_EQ(f.spv(i), -1.0f);
    } else {
      // Wall friction off: the shared diagonal, even next to the dry cell and the walls.
      EXPECT_EQ(f.spu(i), -0.1f * i);
      EXPECT_EQ(f.spv(i), -0.1f * i);
      EXPECT_EQ(f.su(i), 3.0f);
    }
  }
}

TEST_F(BoundaryGrid, WallFrictionActsOnTheComponentAlongEachDryFace) {
  auto& f = flow_def;
  fric_def.wallfac = 2.0f;  // z0 = 2 x 1e-3 m
  const double z0 = 2.0e-3;
  // Interior cell (2, 2) with a dry neighbour to the north (an active cell) and one to the
  // west; ghosts and the other neighbours wet.
  const int i = cart_cell(2, 2);
  f.iwet(cart_cell(2, 3)) = 0;
  f.iwet(cart_cell(1, 2)) = 0;
  f.u(i) = 0.5f;
  f.v(i) = -0.25f;
  f.sp(i) = -0.01f;
  f.hk(i, 1) = 1.5f;
  f.hk(i, 4) = 0.8f;
  BOUND_UV();
  // North face: wall along x, distance dy/2 = 1 m, face length 1 m, drag on u.
  const double du = loglaw_cd(1.0, z0) * 0.5 * 1.0 * 1.5;
  // West face: wall along y, distance dx/2 = 0.5 m, face length 2 m, drag on v.
  const double dv = loglaw_cd(0.5, z0) * 0.25 * 2.0 * 0.8;
  EXPECT_NEAR(f.spu(i), -0.01 - du, 1e-7);
  EXPECT_NEAR(f.spv(i), -0.01 - dv, 1e-7);
  // A cell whose neighbours are all wet keeps the shared diagonal.
  const int j = cart_cell(3, 4);
  EXPECT_EQ(f.spu(j), f.sp(j));
}

TEST(BoundaryMesh, ObliqueWallDragsTheTangentialVelocityOfBothComponents) {
  // Two triangles sharing the diagonal of the unit square; the second one is dry, so the
  // first one's wall is the diagonal, of outward normal (-1, 1) / sqrt 2.
  bnd_def = BndDef{};
  fric_def = FricDef{};
  test::make_mesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 2, 3}, {1, 3, 4}});
  test::size_flow_state();
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp, &f.spu, &f.spv}) a->resize(nt, 0.0f);
  f.hk.resize(nt, mf, 1.2f);
  fric_def.zrough.resize(nt, 1.0e-3f);
  f.iwet(2) = 0;
  f.u(1) = 0.3f;
  f.v(1) = 0.1f;
  BOUND_UV();
  int k = 0;
  for (int kk = 1; kk <= g.ncface(1); ++kk)
    if (g.cell2cell(1, kk) == 2) k = kk;
  ASSERT_GT(k, 0);
  const double nx = g.fnx(1, k), ny = g.fny(1, k);
  ASSERT_LT(std::fabs(nx), 0.999);
  const double d = std::hypot(g.rx(1, k), g.ry(1, k));
  const double un = nx * 0.3 + ny * 0.1;
  const double ut = std::hypot(0.3 - nx * un, 0.1 - ny * un);
  const double drag = loglaw_cd(d, 1e-3) * ut * g.ds(1, k) * 1.2;
  EXPECT_NEAR(f.spu(1), -drag, 1e-7);
  EXPECT_NEAR(f.spv(1), -drag, 1e-7);
  // Velocity (0.3, 0.1) against the diagonal wall of normal (-1, 1)/sqrt 2 has the
  // tangential part (0.2, 0.2): check the worked value too.
  EXPECT_NEAR(ut, std::sqrt(0.08), 1e-6);
}

// ---- pressure-correction rows ----

TEST_F(BoundaryGrid, DryCellKeepsItsLevelWhateverItsNeighbours) {
  auto& f = flow_def;
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncellstot; ++i) f.p(i) = 9.81f * (0.1f * i);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) f.acoef(i, k) = 5.0f;
  f.su.fill(7.0f);
  f.sp.fill(-3.0f);
  // Cell 1 (south-west corner) beside wet cells and wet ghosts; cell 3 (south-east corner)
  // beside dry cells only. Either way the row reads 1 * pp = 0: the level stays, and no water
  // is drawn from the neighbours' levels without flowing there.
  f.iwet(1) = 0;
  f.iwet(3) = 0;
  f.iwet(6) = 0;
  f.iwet(2) = 0;
  BOUND_PP();
  for (int c : {1, 3}) {
    for (int k = 1; k <= g.ncface(c); ++k) EXPECT_EQ(f.acoef(c, k), 0.0f) << "cell " << c;
    EXPECT_EQ(f.su(c), 0.0f) << "cell " << c;
    EXPECT_EQ(f.sp(c), -1.0f) << "cell " << c;
  }
  // A wet cell keeps what the assembly gave it.
  EXPECT_EQ(f.acoef(5, 1), 5.0f);
  EXPECT_EQ(f.su(5), 7.0f);
  EXPECT_EQ(f.sp(5), -3.0f);
}

TEST(BoundaryThreads, RowsAreTheSameWithOneAndFourThreads) {
  // The perturbed-triangle mesh (oblique walls everywhere) with a scattered dry pattern.
  bnd_def = BndDef{};
  fric_def = FricDef{};
  test::make_perturbed_triangles();
  test::size_flow_state();
  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp, &f.spu, &f.spv, &f.p}) a->resize(nt, 0.0f);
  f.hk.resize(nt, mf, 0.7f);
  fric_def.zrough.resize(nt, 2.0e-3f);
  BND_INIT();
  auto start = [&] {
    for (int i = 1; i <= nt; ++i) {
      f.iwet(i) = (i % 3 == 0 || i > g.ncells) ? 0 : 1;
      f.u(i) = 0.1f * std::sin(1.0f * i);
      f.v(i) = 0.1f * std::cos(2.0f * i);
      f.p(i) = 9.81f * (0.2f + 0.01f * i);
      f.sp(i) = -0.5f;
      f.su(i) = f.sv(i) = 0.3f;
      for (int k = 1; k <= mf; ++k) f.acoef(i, k) = 2.0f;
    }
  };
  const int saved = omp_get_max_threads();
  FlowDef one;
  for (int threads : {1, 4}) {
    omp_set_num_threads(threads);
    start();
    BOUND_UV();
    BOUND_PP();
    if (threads == 1) {
      one = f;
      continue;
    }
    for (int i = 1; i <= nt; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f.spu(i), one.spu(i));
      EXPECT_EQ(f.spv(i), one.spv(i));
      EXPECT_EQ(f.su(i), one.su(i));
      EXPECT_EQ(f.sp(i), one.sp(i));
      EXPECT_EQ(f.u(i), one.u(i));
      for (int k = 1; k <= mf; ++k) EXPECT_EQ(f.acoef(i, k), one.acoef(i, k));
    }
  }
  omp_set_num_threads(saved);
}

}  // namespace
}  // namespace zor
