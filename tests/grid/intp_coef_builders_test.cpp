// Weight-set builders: worked cases on uniform grids, linear reproduction on meshes and rotated
// grids, and the indexed searches against the plain scans.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "grid/geom_test_grids.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_index.h"
#include "grid/intp_coef_lib.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using test::CartGrid;
using test::Lcg;
using test::make_cart;

double lin(double x, double y) { return 3.0 + 2.0 * x - 5.0 * y; }

// Wave grid of ni x nj points at spacing h starting at (x1, y1) along its axes.
WaveGridAxes wave_axes(int ni, int nj, float h, float x1, float y1, float x0w = 0.0f,
                       float y0w = 0.0f, float thetaw = 0.0f) {
  WaveGridAxes w;
  w.ni = ni;
  w.nj = nj;
  w.x0w = x0w;
  w.y0w = y0w;
  w.thetaw = thetaw;
  w.xw.resize(ni);
  w.yw.resize(nj);
  w.dxw.resize(ni, h);
  w.dyw.resize(nj, h);
  for (int i = 1; i <= ni; ++i) w.xw(i) = x1 + (i - 1) * h;
  for (int j = 1; j <= nj; ++j) w.yw(j) = y1 + (j - 1) * h;
  return w;
}

// Boundary strings: the cells of the west and south edges of a Cartesian grid.
std::vector<std::vector<int>> edge_strings(const CartGrid& g, int ni, int nj) {
  std::vector<int> west, south;
  for (int j = 1; j <= nj; ++j)
    if (g.id(1, j)) west.push_back(g.id(1, j));
  for (int i = 1; i <= ni; ++i)
    if (g.id(i, 1)) south.push_back(g.id(i, 1));
  return {west, south};
}

struct F2W {
  Array3<int> intp;
  Array3<float> coef;
};

F2W mesh2pts(const CartGrid& g, const WaveGridAxes& w, float D,
             const std::vector<std::vector<int>>& bnd, IntpSearch s = IntpSearch::indexed,
             float xo = 0.0f, float yo = 0.0f, float angle = 0.0f) {
  F2W r;
  ConsoleCapture cap;
  INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, 4, xo, yo, angle, g.x, g.y, g.dx, g.dy, g.cell2cell,
                     g.idirface, g.ncface, w, D, bnd, r.intp, r.coef, s);
  return r;
}

TEST(IntpCoefMesh2Pts, MatchingBilinearAndExtrapolatedPoints) {
  // 3 x 4 grid of 10 m cells: centres at 5, 15, 25 (x) and 5 .. 35 (y).
  const CartGrid g = make_cart(3, 4, 10.0f);
  const auto bnd = edge_strings(g, 3, 4);
  // Wave points: (10, 10) midpoint of cells 1, 2, 5, 4; (15, 25) on the centre of cell 8;
  // (12, 20) in the block of cells 4, 5, 8, 7 (fx 0.7, fy 0.5); (-10, 5) 15 m west of cell 1;
  // (5, -50) 55 m and (5, -70) 75 m south of cell 1.
  // Each case is a one-point wave grid placed by its origin.
  struct Case {
    float X, Y;
    std::vector<int> cells;
    std::vector<float> wts;
  };
  const float D = 60.0f;
  const Case cases[] = {
      {10, 10, {1, 2, 5, 4}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {15, 25, {8}, {1.0f}},
      {12, 20, {4, 5, 8, 7}, {0.15f, 0.35f, 0.35f, 0.15f}},
      {-10, 5, {1}, {0.5f + 0.5f * std::cos(3.1415927f * 15 / 60)}},
      {5, -50, {1}, {0.5f + 0.5f * std::cos(3.1415927f * 55 / 60)}},
      {5, -25, {1}, {0.5f}},  // D/2 = 30 m south of cell 1
      {5, -70, {1}, {0.0f}},
  };
  for (const auto& c : cases) {
    WaveGridAxes one = wave_axes(1, 1, 1.0f, 0.0f, 0.0f, c.X, c.Y);
    const F2W r = mesh2pts(g, one, D, bnd);
    SCOPED_TRACE(testing::Message() << "wave point " << c.X << "," << c.Y);
    ASSERT_EQ(r.intp(1, 1, 0), static_cast<int>(c.cells.size()));
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
      EXPECT_EQ(r.intp(1, 1, static_cast<int>(k) + 1), c.cells[k]);
      EXPECT_NEAR(r.coef(1, 1, static_cast<int>(k) + 1), c.wts[k], 1e-6);
    }
  }
}

// Points between the outermost centres and the edge of the grid take interior cells: the pair
// along the edge, t of the way from the containing cell to its neighbour, the containing cell
// alone at a corner; a point beyond the edge takes the nearest listed cell with the taper. No
// point takes a ghost cell (the grid's ghost centres lie 5 m beyond its edges).
TEST(IntpCoefMesh2Pts, PointsByTheEdgeTakeInteriorCells) {
  // 3 x 4 grid of 10 m cells, cell (i, j) = 3 (j - 1) + i, centre (10 i - 5, 10 j - 5).
  const CartGrid g = make_cart(3, 4, 10.0f);
  auto lists = edge_strings(g, 3, 4);
  lists.push_back({3, 6, 9, 12});  // the east column, as the cells of a wall
  struct Case {
    float X, Y;
    std::vector<int> cells;
    std::vector<float> wts;
  };
  const float D = 60.0f;
  const Case cases[] = {
      {12, 38, {11, 10}, {0.7f, 0.3f}},  // north strip, 0.3 of the way from cell 11 to 10
      {28, 18, {6, 9}, {0.7f, 0.3f}},    // east strip, 0.3 of the way from cell 6 to 9
      {2, 12, {4, 1}, {0.7f, 0.3f}},     // west strip, 0.3 of the way from cell 4 to 1
      {13, 1, {2, 1}, {0.8f, 0.2f}},     // south strip, 0.2 of the way from cell 2 to 1
      {28, 38, {12}, {1.0f}},            // north-east corner of cell 12
      {1, 1, {1}, {1.0f}},               // south-west corner of cell 1
      // 6 m east of the edge, nearest to cell 6 (6.71 m) and not the ghost beside it (2.2 m).
      {31, 18, {6}, {0.5f + 0.5f * std::cos(3.1415927f * std::sqrt(45.0f) / D)}},
  };
  for (const auto& c : cases) {
    const F2W r = mesh2pts(g, wave_axes(1, 1, 1.0f, 0.0f, 0.0f, c.X, c.Y), D, lists);
    SCOPED_TRACE(testing::Message() << "wave point " << c.X << "," << c.Y);
    ASSERT_EQ(r.intp(1, 1, 0), static_cast<int>(c.cells.size()));
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
      EXPECT_EQ(r.intp(1, 1, static_cast<int>(k) + 1), c.cells[k]);
      EXPECT_NEAR(r.coef(1, 1, static_cast<int>(k) + 1), c.wts[k], 1e-6);
    }
  }
}

TEST(IntpCoefMesh2Pts, WithoutBoundaryStringsAPointHasNoSource) {
  const CartGrid g = make_cart(3, 4, 10.0f);
  const F2W r = mesh2pts(g, wave_axes(1, 1, 1.0f, 0, 0, -30.0f, -30.0f), 60.0f, {});
  EXPECT_EQ(r.intp(1, 1, 0), 0);  // n = 0, never source 0 with a weight
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(r.intp(1, 1, k), 0);
    EXPECT_EQ(r.coef(1, 1, k), 0.0f);
  }
}

TEST(IntpCoefMesh2Pts, ProgressLines) {
  const CartGrid g = make_cart(3, 4, 10.0f);
  ConsoleCapture cap;
  Array3<int> intp;
  Array3<float> coef;
  // 100 x 150 points: i*j is a multiple of 10000 only at (80, 125) and (100, 100), points
  // 79*150 + 125 = 11975 and 99*150 + 100 = 14950 of 15000.
  INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, 4, 0, 0, 0, g.x, g.y, g.dx, g.dy, g.cell2cell,
                     g.idirface, g.ncface, wave_axes(100, 150, 0.1f, 1, 1), 50.0f, {}, intp, coef);
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "  Percent complete:  79.83");
  EXPECT_EQ(lines[1], "  Percent complete:  99.67");
}

// A rotated Cartesian flow grid and a differently rotated wave grid: every wave point inside
// the cloud of cell centres gets interpolated weights that reproduce a linear field.
TEST(IntpCoefMesh2Pts, ReproducesALinearFieldOnARotatedGrid) {
  const int ni = 12, nj = 9;
  const float h = 10.0f, xo = 1000.0f, yo = 2000.0f, gamma = 30.0f;
  const CartGrid g = make_cart(ni, nj, h);
  // Global value of the linear field at a cell centre given in the grid frame.
  const float cg = std::cos(gamma * 3.14159265f / 180), sg = std::sin(gamma * 3.14159265f / 180);
  auto field_at_cell = [&](int c) {
    const double X = xo + g.x(c) * cg - g.y(c) * sg, Y = yo + g.x(c) * sg + g.y(c) * cg;
    return lin(X, Y);
  };
  Lcg rng(7);
  int checked = 0;
  for (int t = 0; t < 200; ++t) {
    // Target in the grid frame, strictly inside the rectangle of centres.
    const double xl = h / 2 + 0.001 + rng.next() * ((ni - 1) * h - 0.002);
    const double yl = h / 2 + 0.001 + rng.next() * ((nj - 1) * h - 0.002);
    const float X = static_cast<float>(xo + xl * cg - yl * sg);
    const float Y = static_cast<float>(yo + xl * sg + yl * cg);
    // The wave grid (rotated by 75 degrees) has its single point there.
    const F2W r = mesh2pts(g, wave_axes(1, 1, 1.0f, 0, 0, X, Y, 75.0f), 50.0f,
                           edge_strings(g, ni, nj), IntpSearch::indexed, xo, yo, gamma);
    const int n = r.intp(1, 1, 0);
    ASSERT_GE(n, 1);
    double v = 0, s = 0;
    for (int k = 1; k <= n; ++k) {
      v += r.coef(1, 1, k) * field_at_cell(r.intp(1, 1, k));
      s += r.coef(1, 1, k);
    }
    EXPECT_FALSE(!(std::fabs(s - 1.0) <= 1e-4)) << "weights of target " << t << " sum to " << s;
    EXPECT_NEAR(v, lin(X, Y), 1e-4 * std::fabs(lin(X, Y))) << "target " << t << " n " << n;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
}

TEST(IntpCoefMesh2PtsExtrap, ReproducesALinearFieldOnATriangleMesh) {
  const TriMesh m = test::make_tri_mesh(8, 6, 100.0f, 0.2f, 11, 5000.0f, 7000.0f);
  Lcg rng(3);
  const int npts = 200;
  Array1<float> xp(npts), yp(npts);
  for (int k = 1; k <= npts; ++k) {
    xp(k) = static_cast<float>(5000.0 + 1 + rng.next() * 798);
    yp(k) = static_cast<float>(7000.0 + 1 + rng.next() * 598);
  }
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_MESH2PTS_EXTRAP(m.ne, m.np, m.x, m.y, m.elems, npts, xp, yp, 1e6f, intp, coef);
  for (int k = 1; k <= npts; ++k) {
    ASSERT_EQ(intp(k, 0), 3) << "target " << k << " lies inside the mesh";
    double v = 0, s = 0;
    for (int c = 1; c <= 3; ++c) {
      v += coef(k, c) * lin(m.x(intp(k, c)), m.y(intp(k, c)));
      s += coef(k, c);
      EXPECT_GE(coef(k, c), -1e-5f);
    }
    EXPECT_FALSE(!(std::fabs(s - 1.0) <= 1e-4)) << k;
    EXPECT_NEAR(v, lin(xp(k), yp(k)), 1e-4 * std::fabs(lin(xp(k), yp(k)))) << k;
  }
}

// Unit square split along its diagonal: element 1 = (1,2,3), element 2 = (1,3,4).
TriMesh unit_square_mesh() {
  TriMesh m;
  m.np = 4;
  m.ne = 2;
  m.x.resize(4);
  m.y.resize(4);
  const float xs[] = {0, 1, 1, 0}, ys[] = {0, 0, 1, 1};
  for (int k = 1; k <= 4; ++k) m.x(k) = xs[k - 1], m.y(k) = ys[k - 1];
  m.elems.resize(2, 3);
  const int e[2][3] = {{1, 2, 3}, {1, 3, 4}};
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) m.elems(i, c) = e[i - 1][c - 1];
  return m;
}

TEST(IntpCoefMesh2PtsExtrap, NodesSharedEdgesAndExtrapolation) {
  // Unit square split along its diagonal: element 1 = (1,2,3), element 2 = (1,3,4).
  const TriMesh m = unit_square_mesh();
  Array1<float> xp(6), yp(6);
  const float px[] = {1, 0.5f, 0, 1, 0.5f, 0.5f}, py[] = {1, 0.5f, 1, 10001, 1e6f, -2.5f};
  for (int k = 1; k <= 6; ++k) xp(k) = px[k - 1], yp(k) = py[k - 1];
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_MESH2PTS_EXTRAP(2, 4, m.x, m.y, m.elems, 6, xp, yp, 1e6f, intp, coef);
  // Node 3 is a corner of both elements: element 1 takes it, weight 1 on its third corner.
  EXPECT_EQ(intp(1, 0), 3);
  EXPECT_EQ(intp(1, 3), 3);
  EXPECT_NEAR(coef(1, 3), 1.0f, 1e-6);
  // The diagonal is shared: element 1 takes its midpoint, half on nodes 1 and 3.
  EXPECT_EQ(intp(2, 2), 2);
  EXPECT_NEAR(coef(2, 1), 0.5f, 1e-6);
  EXPECT_NEAR(coef(2, 2), 0.0f, 1e-6);
  // Node 4 belongs to element 2 only.
  EXPECT_EQ(intp(3, 1), 1);
  EXPECT_EQ(intp(3, 3), 4);
  EXPECT_NEAR(coef(3, 3), 1.0f, 1e-6);
  // 10 km north of node 3: nearest node with the taper 0.5 + 0.5 cos(0.01 pi).
  EXPECT_EQ(intp(4, 0), 1);
  EXPECT_EQ(intp(4, 1), 3);
  EXPECT_NEAR(coef(4, 1), 0.5 + 0.5 * std::cos(0.01 * M_PI), 1e-6);
  EXPECT_EQ(coef(4, 2), 0.0f);
  // 1000 km away: weight 0. Equidistant from nodes 1 and 2: the lower-numbered one.
  EXPECT_NEAR(coef(5, 1), 0.0f, 1e-6);
  EXPECT_EQ(intp(6, 1), 1);
  // Database use (D = 1e20): the nearest node at full weight.
  INTP_COEF_MESH2PTS_EXTRAP(2, 4, m.x, m.y, m.elems, 6, xp, yp, 1e20f, intp, coef);
  EXPECT_EQ(coef(5, 1), 1.0f);
  // A mesh without nodes gives targets without a source.
  INTP_COEF_MESH2PTS_EXTRAP(0, 0, m.x, m.y, m.elems, 6, xp, yp, 1e6f, intp, coef);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(intp(k, 0), 0);
}

// Parent grid of 3 x 4 cells of 10 m, origin (x0, y0), rotated by theta.
struct Parent {
  CartGrid g;
  ParentGrid p;
};
// Points the parent's arrays at the grid's own (again after a copy).
void point_into_grid(Parent& pr) {
  pr.p.xc = &pr.g.x;
  pr.p.yc = &pr.g.y;
  pr.p.dx = &pr.g.dx;
  pr.p.dy = &pr.g.dy;
  pr.p.cell2cell = &pr.g.cell2cell;
  pr.p.idirface = &pr.g.idirface;
  pr.p.ncface = &pr.g.ncface;
}
Parent make_parent(float x0, float y0, float theta) {
  Parent r;
  r.g = make_cart(3, 4, 10.0f);
  r.p.ncells = r.g.ncells;
  r.p.x0 = x0;
  r.p.y0 = y0;
  r.p.theta = theta;
  point_into_grid(r);
  return r;
}

TEST(IntpCoefMesh2Bnd, MatchingBlockAndRotation) {
  Parent pr = make_parent(100.0f, 200.0f, 90.0f);
  point_into_grid(pr);  // pointers into the returned copy
  // Rotated by 90 degrees: world (x0 - y', y0 + x') is the parent-frame point (x', y').
  struct Case {
    float xl, yl;  // parent frame
    std::vector<int> cells;
    std::vector<float> wts;
  };
  const Case cases[] = {
      {5, 5, {1}, {1, 0, 0, 0}},
      {15, 25, {8}, {1, 0, 0, 0}},
      {10, 10, {1, 2, 5, 4}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {12, 20, {4, 5, 8, 7}, {0.15f, 0.35f, 0.35f, 0.15f}},
      {8, 6, {1, 2, 5, 4}, {0.7f * 0.9f, 0.3f * 0.9f, 0.3f * 0.1f, 0.7f * 0.1f}},
  };
  const int npts = static_cast<int>(std::size(cases));
  Array1<float> xp(npts), yp(npts);
  for (int k = 1; k <= npts; ++k) {
    xp(k) = 100.0f - cases[k - 1].yl;
    yp(k) = 200.0f + cases[k - 1].xl;
  }
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_MESH2BND(pr.p, npts, xp, yp, 1e6f, intp, coef);
  for (int k = 1; k <= npts; ++k) {
    const auto& c = cases[k - 1];
    SCOPED_TRACE(testing::Message() << "parent-frame point " << c.xl << "," << c.yl);
    ASSERT_EQ(intp(k, 0), static_cast<int>(c.cells.size()));
    for (std::size_t q = 0; q < c.cells.size(); ++q)
      EXPECT_EQ(intp(k, static_cast<int>(q) + 1), c.cells[q]);
    for (int q = 1; q <= 4; ++q) EXPECT_NEAR(coef(k, q), c.wts[q - 1], 2e-5);
  }
}

TEST(IntpCoefMesh2Bnd, OutsideFallsToTheNearestCellAndEmptyParentToNoSource) {
  Parent pr = make_parent(0.0f, 0.0f, 0.0f);
  point_into_grid(pr);
  Array1<float> xp(2), yp(2);
  xp(1) = 45.0f, yp(1) = 15.0f;  // 20 m east of cell 6 (25, 15)
  xp(2) = 2.0f, yp(2) = 2.0f;    // in cell 1's rectangle, south-west of every block
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_MESH2BND(pr.p, 2, xp, yp, 80.0f, intp, coef);
  EXPECT_EQ(intp(1, 0), 1);
  EXPECT_EQ(intp(1, 1), 6);
  EXPECT_NEAR(coef(1, 1), 0.5 + 0.5 * std::cos(M_PI * 20 / 80), 1e-6);
  // Cell 1's fan triangles all use ghost cells except (1, north 4, east 2): (2, 2) lies
  // outside it (south-west of the centre), so the nearest cell, 1 itself, is taken.
  EXPECT_EQ(intp(2, 0), 1);
  EXPECT_EQ(intp(2, 1), 1);
  EXPECT_NEAR(coef(2, 1), 0.5 + 0.5 * std::cos(M_PI * std::sqrt(18.0) / 80), 1e-6);
  pr.p.ncells = 0;
  INTP_COEF_MESH2BND(pr.p, 2, xp, yp, 80.0f, intp, coef);
  EXPECT_EQ(intp(1, 0), 0);
  EXPECT_EQ(intp(2, 0), 0);
}

TEST(IntpCoefListedCells, ModelCellsTurnedIntoWorldCoordinates) {
  // Unit-square mesh of two elements; the model grid has its origin at (10, 20) and is
  // rotated by 90 degrees, so the local centre (X, Y) lies at world (10 - Y, 20 + X).
  const TriMesh m = unit_square_mesh();
  Array1<float> xc(2), yc(2);
  xc(1) = -19.5f, yc(1) = 9.5f;  // world (0.5, 0.5), on the shared diagonal
  xc(2) = -17.0f, yc(2) = 9.0f;  // world (1, 3), 2 m north of node 3
  Array1<int> cells(2);
  cells(1) = 2;  // rows follow the list
  cells(2) = 1;
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_TRI2CELLS(2, 4, m.x, m.y, m.elems, 2, cells, xc, yc, 10.0f, 20.0f, 90.0f, 8.0f, intp,
                      coef);
  ASSERT_EQ(intp.ubound(2), 4);
  EXPECT_EQ(intp(1, 0), 1);
  EXPECT_EQ(intp(1, 1), 3);
  EXPECT_NEAR(coef(1, 1), 0.5 + 0.5 * std::cos(M_PI * 2 / 8), 1e-5);
  EXPECT_EQ(intp(2, 0), 3);
  EXPECT_NEAR(coef(2, 1), 0.5f, 1e-5);
  EXPECT_NEAR(coef(2, 3), 0.5f, 1e-5);
  EXPECT_EQ(coef(2, 4), 0.0f);

  // Parent grid at the origin, model origin (100, 0) unrotated: the local centre (-85, 25) is
  // the centre of parent cell 8.
  Parent pr = make_parent(0.0f, 0.0f, 0.0f);
  point_into_grid(pr);
  Array1<float> mx(1, -85.0f), my(1, 25.0f);
  Array1<int> one(1, 1);
  INTP_COEF_MESH2CELLS(pr.p, 1, one, mx, my, 100.0f, 0.0f, 0.0f, 1e6f, intp, coef);
  EXPECT_EQ(intp(1, 0), 1);
  EXPECT_EQ(intp(1, 1), 8);
  EXPECT_EQ(coef(1, 1), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Wave grid -> flow cells.

TEST(IntpCoefWav2Flow, MethodsOnAUniformWaveGrid) {
  // Wave points at 0, 10, 20, 30 (x) and 0, 10, 20 (y), cells 10 m wide.
  const WaveGridAxes w = wave_axes(4, 3, 10.0f, 0.0f, 0.0f);
  struct Case {
    float x, y;
    int i, j;
    std::array<float, 4> wts;
    const char* what;
  };
  const float D = 40.0f;
  const Case cases[] = {
      {20.0004f, 10.0f, 3, 2, {1, 0, 0, 0}, "on a wave point"},
      {15, 15, 2, 2, {0.25f, 0.25f, 0.25f, 0.25f}, "middle of a block"},
      {10, 15, 1, 2, {0, 0.5f, 0.5f, 0}, "on the line between two blocks: the lower one"},
      {12, 3, 2, 1, {0.8f * 0.7f, 0.2f * 0.7f, 0.2f * 0.3f, 0.8f * 0.3f}, "inside a block"},
      {33, 10, 4, 2, {1, 0, 0, 0}, "outer half cell along the east border"},
      {50, 10, 4, 2, {0.5f, 0, 0, 0}, "20 m east of the border: taper at D/2"},
      {30, 70, 4, 3, {0, 0, 0, 0}, "50 m beyond the corner: weight 0"},
  };
  const int n = static_cast<int>(std::size(cases));
  Array1<float> x(n + 2), y(n + 2);
  for (int c = 1; c <= n; ++c) x(c) = cases[c - 1].x, y(c) = cases[c - 1].y;
  Array2<int> iw;
  Array2<float> cw;
  ConsoleCapture cap;
  INTP_COEF_WAV2FLOW_POLY(w, n + 2, n, x, y, D, iw, cw);
  for (int c = 1; c <= n; ++c) {
    const auto& k = cases[c - 1];
    EXPECT_EQ(iw(c, 1), k.i) << k.what;
    EXPECT_EQ(iw(c, 2), k.j) << k.what;
    for (int q = 1; q <= 4; ++q) EXPECT_NEAR(cw(c, q), k.wts[q - 1], 1e-5) << k.what << " " << q;
  }
  // Ghost cells keep (0, 0) and zero weights.
  for (int c = n + 1; c <= n + 2; ++c) {
    EXPECT_EQ(iw(c, 1), 0);
    EXPECT_EQ(iw(c, 2), 0);
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(cw(c, q), 0.0f);
  }
}

TEST(IntpCoefWav2Flow, RegularGridFrames) {
  // Flow grid at origin (100, 50) rotated 90 degrees; wave grid at (110, 40) rotated 90
  // degrees. The local centre (5, 5) is global (95, 55), which is (15, 15) in the wave frame.
  const WaveGridAxes w = wave_axes(4, 3, 10.0f, 0.0f, 0.0f, 110.0f, 40.0f, 90.0f);
  Array1<float> x(1, 5.0f), y(1, 5.0f);
  Array2<int> iw;
  Array2<float> cw;
  INTP_COEF_WAV2FLOW(w, 1, 1, 100.0f, 50.0f, 90.0f, x, y, 40.0f, iw, cw);
  EXPECT_EQ(iw(1, 1), 2);
  EXPECT_EQ(iw(1, 2), 2);
  for (int q = 1; q <= 4; ++q) EXPECT_NEAR(cw(1, q), 0.25f, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Polygon meshes -> wave grid.

TEST(IntpCoefFlow2Wave, MatchingTrianglesPolygonsAndExtrapolation) {
  // 3 x 2 undistorted quadrilateral cells of 10 m: centres (5,5), (15,5), (25,5), (5,15) ...
  const test::PolyMesh p = test::make_poly_mesh(3, 2, 10.0f, 0.0f, 1);
  grid_def = GridDef{};
  grid_def.areamin = p.areamin;  // 100: matching tolerance 1 m
  struct Case {
    float X, Y;
    std::vector<int> cells;
    std::vector<float> wts;
    const char* what;
  };
  const Case cases[] = {
      {15.5f, 5.5f, {2}, {1}, "within 1 m of the centre of cell 2"},
      {12, 9, {2, 5, 1}, {0.3f, 0.4f, 0.3f}, "triangle of cell 2, north 5 and west 1"},
      {5,
       2,
       {1},
       {0.5f + 0.5f * std::cos(3.1415927f * 3 / 12)},
       "below every triangle and polygon: nearest cell"},
  };
  for (const auto& c : cases) {
    const WaveGridAxes w = wave_axes(1, 1, 1.0f, 0, 0, c.X, c.Y);
    Array3<int> intp;
    Array3<float> coef;
    ConsoleCapture cap;
    INTP_COEF_FLOW2WAVE(p.ncells, p.ncells, 4, p.x, p.y, p.ncface, p.cell2cell, p.nnodes,
                        p.nmaxcellnode, p.nncell, p.node2cell, w, 12.0f, intp, coef);
    ASSERT_EQ(intp(1, 1, 0), static_cast<int>(c.cells.size())) << c.what;
    for (std::size_t k = 0; k < c.cells.size(); ++k) {
      EXPECT_EQ(intp(1, 1, static_cast<int>(k) + 1), c.cells[k]) << c.what;
      EXPECT_NEAR(coef(1, 1, static_cast<int>(k) + 1), c.wts[k], 1e-5) << c.what;
    }
  }
}

TEST(IntpCoefFlow2Wave, PolygonAroundANodeAndDebugFile) {
  // Remove the triangles by giving every cell a single face: the point is then found by the
  // polygon of the four cells around the inner node (10, 10).
  test::PolyMesh p = test::make_poly_mesh(2, 2, 10.0f, 0.0f, 1);
  for (int c = 1; c <= p.ncells; ++c) p.ncface(c) = 1;
  grid_def = GridDef{};
  grid_def.areamin = p.areamin;
  test::TempDir dir;
  run_def = RunDef{};
  run_def.debugmode = true;
  run_def.flowpath = dir.path().string() + "/";
  const WaveGridAxes w = wave_axes(2, 1, 1.0f, 0, 0, 10.0f, 10.0f);  // (10,10) and (11,10)
  Array3<int> intp;
  Array3<float> coef;
  ConsoleCapture cap;
  INTP_COEF_FLOW2WAVE(p.ncells, p.ncells, 4, p.x, p.y, p.ncface, p.cell2cell, p.nnodes,
                      p.nmaxcellnode, p.nncell, p.node2cell, w, 12.0f, intp, coef);
  // At the node all four centres are equally far: 0.25 each, in node order.
  ASSERT_EQ(intp(1, 1, 0), 4);
  const int want[] = {1, 2, 4, 3};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(intp(1, 1, k), want[k - 1]);
    EXPECT_NEAR(coef(1, 1, k), 0.25f, 1e-6);
  }
  EXPECT_EQ(intp(2, 1, 0), 4);
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);  // two header lines and the final row
  EXPECT_EQ(lines[0], " Percent   Matching  Interp.    Interp.   ");
  EXPECT_EQ(lines[1], " Complete   Points   Triangles  Polygons  Extrap.");
  EXPECT_EQ(lines[2], " 100.00         0         0         2         0");
  EXPECT_EQ(test::read_file(dir / "Poly2cart.xyz"), " 10 10 3\n 11 10 3\n");
  // Without debug mode no file is written.
  std::filesystem::remove(dir / "Poly2cart.xyz");
  run_def.debugmode = false;
  INTP_COEF_FLOW2WAVE(p.ncells, p.ncells, 4, p.x, p.y, p.ncface, p.cell2cell, p.nnodes,
                      p.nmaxcellnode, p.nncell, p.node2cell, w, 12.0f, intp, coef);
  EXPECT_FALSE(std::filesystem::exists(dir / "Poly2cart.xyz"));
  run_def = RunDef{};
}

// ---------------------------------------------------------------------------------------------
// Wind grid -> flow cells.

struct WindGrid {
  int nx, ny;
  Array2<float> X, Y;
};
WindGrid wind_grid(int nx, int ny, float h) {
  WindGrid w{nx, ny, Array2<float>(nx, ny), Array2<float>(nx, ny)};
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) {
      w.X(i, j) = (i - 1) * h;
      w.Y(i, j) = (j - 1) * h;
    }
  return w;
}

TEST(IntpCoefWind2Flow, BilinearWeightsAndSearch) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  const WindGrid wg = wind_grid(10, 8, 1.0f);  // quadrilaterals 1..9 x 1..7
  struct Case {
    float x, y;
    int i, j;
    std::array<float, 4> w;  // (i,j), (i+1,j), (i,j+1), (i+1,j+1)
  };
  const Case cases[] = {
      {0.5f, 0.5f, 1, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
      {1.2f, 0.3f, 2, 1, {0.8f * 0.7f, 0.2f * 0.7f, 0.8f * 0.3f, 0.2f * 0.3f}},
      {2.0f, 0.5f, 2, 1, {0, 0.5f, 0, 0.5f}},  // on the side shared with quadrilateral 3
      {3.0f, 1.0f, 3, 1, {0, 0, 0, 1}},        // at node (4, 2): first quadrilateral in order
      {8.5f, 6.5f, 9, 7, {0.25f, 0.25f, 0.25f, 0.25f}},  // far from its predecessor
      {20.0f, 20.0f, 0, 0, {0, 0, 0, 0}},                // outside the wind grid
      {0.25f, 0.75f, 1, 1, {0.75f * 0.25f, 0.25f * 0.25f, 0.75f * 0.75f, 0.25f * 0.75f}},
  };
  const int n = static_cast<int>(std::size(cases));
  Array1<float> xc(n), yc(n);
  for (int c = 1; c <= n; ++c) xc(c) = cases[c - 1].x, yc(c) = cases[c - 1].y;
  Array2<int> ij;
  Array2<float> wts;
  ConsoleCapture cap;
  INTP_COEF_WIND2FLOW(wg.nx, wg.ny, wg.X, wg.Y, n + 3, n, xc, yc, ij, wts);
  for (int c = 1; c <= n; ++c) {
    const auto& k = cases[c - 1];
    EXPECT_EQ(ij(c, 1), k.i) << c;
    EXPECT_EQ(ij(c, 2), k.j) << c;
    for (int q = 1; q <= 4; ++q) EXPECT_NEAR(wts(c, q), k.w[q - 1], 1e-5) << c << " " << q;
  }
  EXPECT_EQ(ij(n + 3, 1), 0);  // rows beyond ncells are zeroed too
  // One console line for the cell outside, the same in the diagnostic file, and one summary
  // line of the widened searches (cells 5 and 6) in the file only.
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " no wind grid cell found for ZOR cell i,x,y =  6 20 20");
  const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
  EXPECT_NE(diag.find(lines[0] + "\n"), std::string::npos) << diag;
  EXPECT_NE(diag.find(" expand search:  2 cells"), std::string::npos) << diag;
  EXPECT_EQ(diag.find("expand search", diag.find("expand search") + 1), std::string::npos);
  diag_set_path({});
}

TEST(IntpCoefWind2Flow, GridWithoutQuadrilaterals) {
  const WindGrid wg = wind_grid(1, 5, 1.0f);
  Array1<float> xc(2, 0.0f), yc(2, 0.5f);
  Array2<int> ij;
  Array2<float> wts;
  ConsoleCapture cap;
  INTP_COEF_WIND2FLOW(wg.nx, wg.ny, wg.X, wg.Y, 2, 2, xc, yc, ij, wts);
  EXPECT_EQ(cap.lines().size(), 2u);
  EXPECT_EQ(ij(1, 1), 0);
}

TEST(IntpCoefWind2Flow, ListedCellsAreReportedByTheirNumber) {
  const WindGrid wg = wind_grid(3, 3, 1.0f);
  Array1<float> xc(6, 0.0f), yc(6, 0.0f);
  xc(2) = 0.5f, yc(2) = -98.5f;    // world (100.5, 1.5): outside
  xc(5) = -99.5f, yc(5) = -99.5f;  // world (0.5, 0.5): quadrilateral (1, 1)
  Array1<int> cells(2);
  cells(1) = 5;
  cells(2) = 2;
  Array2<int> ij;
  Array2<float> wts;
  ConsoleCapture cap;
  INTP_COEF_WIND2CELLS(wg.nx, wg.ny, wg.X, wg.Y, 2, 2, cells, xc, yc, 100.0f, 100.0f, 0.0f, ij,
                       wts);
  EXPECT_EQ(ij(1, 1), 1);
  EXPECT_EQ(ij(1, 2), 1);
  EXPECT_NEAR(wts(1, 4), 0.25f, 1e-6);
  EXPECT_EQ(ij(2, 1), 0);
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " no wind grid cell found for ZOR cell i,x,y =  2 100.5 1.5");
}

// ---------------------------------------------------------------------------------------------
// The indexed searches return what the plain scans return, on grids with holes, jittered
// meshes, points on shared edges and nodes, and points far outside.

template <class A>
void expect_same(const A& a, const A& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t k = 0; k < a.size(); ++k)
    ASSERT_EQ(a.data()[k], b.data()[k]) << what << ": entry " << k << " differs";
}

TEST(IntpCoefIndex, SameWeightsAsThePlainScan) {
  // Regular grids, flow -> wave: with inactive cells, rotated wave grids, points on centres,
  // between blocks and outside.
  struct RegCase {
    int ni, nj;
    std::vector<std::pair<int, int>> holes;
    float thetaw, gamma;
  };
  const RegCase reg[] = {
      {3, 4, {}, 0.0f, 0.0f},
      {12, 9, {{3, 3}, {4, 3}, {7, 6}, {12, 1}}, 17.0f, 30.0f},
      {20, 5, {{10, 1}, {10, 2}, {10, 3}, {10, 4}}, 90.0f, -45.0f},
  };
  for (const auto& rc : reg) {
    const CartGrid g = make_cart(rc.ni, rc.nj, 10.0f, rc.holes);
    // Wave spacing 2.5 m starting 20 m outside: points on centres, edges and beyond.
    const WaveGridAxes w =
        wave_axes(4 * rc.ni + 20, 4 * rc.nj + 20, 2.5f, -20.0f, -20.0f, 0.0f, 0.0f, rc.thetaw);
    const auto bnd = edge_strings(g, rc.ni, rc.nj);
    const F2W a = mesh2pts(g, w, 30.0f, bnd, IntpSearch::indexed, 0, 0, rc.gamma);
    const F2W b = mesh2pts(g, w, 30.0f, bnd, IntpSearch::scan, 0, 0, rc.gamma);
    expect_same(a.intp, b.intp, "flow -> wave intp");
    expect_same(a.coef, b.coef, "flow -> wave intpcoef");
  }
  // Polygon meshes, flow -> wave.
  // With every third cell reduced to one face, points between them fall to the polygons
  // around the mesh nodes.
  for (int variant = 0; variant < 3; ++variant) {
    const float jitter = variant == 0 ? 0.0f : 0.2f;
    test::PolyMesh p = test::make_poly_mesh(9, 7, 10.0f, jitter, 5);
    if (variant == 2)
      for (int c = 1; c <= p.ncells; c += 3) p.ncface(c) = 1;
    grid_def = GridDef{};
    grid_def.areamin = p.areamin;
    const WaveGridAxes w = wave_axes(50, 40, 2.5f, -15.0f, -15.0f, 3.0f, -2.0f, 10.0f);
    Array3<int> ia, ib;
    Array3<float> ca, cb;
    ConsoleCapture cap;
    INTP_COEF_FLOW2WAVE(p.ncells, p.ncells, 4, p.x, p.y, p.ncface, p.cell2cell, p.nnodes,
                        p.nmaxcellnode, p.nncell, p.node2cell, w, 30.0f, ia, ca,
                        IntpSearch::indexed);
    INTP_COEF_FLOW2WAVE(p.ncells, p.ncells, 4, p.x, p.y, p.ncface, p.cell2cell, p.nnodes,
                        p.nmaxcellnode, p.nncell, p.node2cell, w, 30.0f, ib, cb, IntpSearch::scan);
    expect_same(ia, ib, "mesh flow -> wave intp");
    expect_same(ca, cb, "mesh flow -> wave intpcoef");
    if (variant == 2) {
      int npoly = 0;  // four contributors: a polygon around a node
      for (int i = 1; i <= w.ni; ++i)
        for (int j = 1; j <= w.nj; ++j) npoly += ia(i, j, 0) == 4;
      EXPECT_GT(npoly, 0);
    }
  }
  // Wave -> flow, including centres on wave points and lines.
  {
    const CartGrid g = make_cart(12, 9, 10.0f, {{2, 2}});
    const WaveGridAxes w = wave_axes(30, 25, 5.0f, 0.0f, 0.0f, 7.0f, -3.0f, 12.0f);
    Array2<int> ia, ib;
    Array2<float> ca, cb;
    ConsoleCapture cap;
    INTP_COEF_WAV2FLOW(w, g.ncells, g.ncellstot, 0, 0, 12.0f, g.x, g.y, 30.0f, ia, ca,
                       IntpSearch::indexed);
    INTP_COEF_WAV2FLOW(w, g.ncells, g.ncellstot, 0, 0, 12.0f, g.x, g.y, 30.0f, ib, cb,
                       IntpSearch::scan);
    expect_same(ia, ib, "wave -> flow intpwav");
    expect_same(ca, cb, "wave -> flow intpwavcoef");
    const WaveGridAxes w2 = wave_axes(30, 25, 5.0f, 0.0f, 0.0f);  // centres on wave points
    INTP_COEF_WAV2FLOW(w2, g.ncells, g.ncellstot, 0, 0, 0, g.x, g.y, 30.0f, ia, ca,
                       IntpSearch::indexed);
    INTP_COEF_WAV2FLOW(w2, g.ncells, g.ncellstot, 0, 0, 0, g.x, g.y, 30.0f, ib, cb,
                       IntpSearch::scan);
    expect_same(ia, ib, "wave -> flow intpwav (aligned)");
    expect_same(ca, cb, "wave -> flow intpwavcoef (aligned)");
  }
  // Triangle meshes -> points: targets on nodes, edges, inside and far outside.
  for (float jitter : {0.0f, 0.2f}) {
    const TriMesh m = test::make_tri_mesh(15, 10, 50.0f, jitter, 9, 300000.0f, 4000000.0f);
    Lcg rng(21);
    const int npts = 600;
    Array1<float> xp(npts), yp(npts);
    for (int k = 1; k <= npts; ++k) {
      if (k % 3 == 0) {  // on a node
        const int v = 1 + static_cast<int>(rng.next() * m.np);
        xp(k) = m.x(v);
        yp(k) = m.y(v);
      } else if (k % 3 == 1) {  // midpoints of grid lines, inside and outside the mesh
        xp(k) = 300000.0f + 25.0f * static_cast<int>(rng.next() * 40 - 5);
        yp(k) = 4000000.0f + 25.0f * static_cast<int>(rng.next() * 30 - 5);
      } else {
        xp(k) = static_cast<float>(300000.0 - 500 + rng.next() * 1750);
        yp(k) = static_cast<float>(4000000.0 - 500 + rng.next() * 1500);
      }
    }
    Array2<int> ia, ib;
    Array2<float> ca, cb;
    INTP_COEF_MESH2PTS_EXTRAP(m.ne, m.np, m.x, m.y, m.elems, npts, xp, yp, 1e6f, ia, ca,
                              IntpSearch::indexed);
    INTP_COEF_MESH2PTS_EXTRAP(m.ne, m.np, m.x, m.y, m.elems, npts, xp, yp, 1e6f, ib, cb,
                              IntpSearch::scan);
    expect_same(ia, ib, "mesh -> points intp");
    expect_same(ca, cb, "mesh -> points intpcoef");
  }
  // Parent grid -> boundary points.
  {
    Parent pr = make_parent(1000.0f, 500.0f, 25.0f);
    pr.g = make_cart(10, 8, 10.0f, {{5, 5}, {6, 5}});
    pr.p.ncells = pr.g.ncells;
    point_into_grid(pr);
    Lcg rng(4);
    const int npts = 400;
    Array1<float> xp(npts), yp(npts);
    const float c = std::cos(25.0f * 0.017453292f), s = std::sin(25.0f * 0.017453292f);
    for (int k = 1; k <= npts; ++k) {
      const float xl = k % 2 ? 5.0f * static_cast<int>(rng.next() * 26 - 2)
                             : static_cast<float>(rng.next() * 130 - 15);
      const float yl = k % 2 ? 5.0f * static_cast<int>(rng.next() * 22 - 2)
                             : static_cast<float>(rng.next() * 110 - 15);
      xp(k) = 1000.0f + xl * c - yl * s;
      yp(k) = 500.0f + xl * s + yl * c;
    }
    Array2<int> ia, ib;
    Array2<float> ca, cb;
    INTP_COEF_MESH2BND(pr.p, npts, xp, yp, 1e6f, ia, ca, IntpSearch::indexed);
    INTP_COEF_MESH2BND(pr.p, npts, xp, yp, 1e6f, ib, cb, IntpSearch::scan);
    expect_same(ia, ib, "parent -> points intp");
    expect_same(ca, cb, "parent -> points intpcoef");
  }
}

// Points along a straight line, as the cells of a boundary string on a grid edge are, have no
// extent across it: the buckets follow the line (about one per two points, as for any point
// set) instead of thousands of slivers that every nearest search would walk.
TEST(IntpCoefIndex, PointsAlongAStraightLineTakeAFewBuckets) {
  const std::vector<double> xs = {35, 35, 35}, ys = {5, 15, 25};
  std::vector<IndexBox> boxes;
  for (std::size_t k = 0; k < xs.size(); ++k) boxes.push_back({xs[k], xs[k], ys[k], ys[k]});
  BucketGrid grid;
  grid.setup(boxes, 1.5, 0.0);
  EXPECT_EQ(grid.nbx(), 1);
  EXPECT_LE(grid.nby(), 2);
  PointIndex idx;
  idx.build(xs, ys, {1, 2, 3});
  // From (45, 16) the points lie sqrt(100 + 121), 10.05 and sqrt(100 + 81) m away.
  const auto dist = [&](std::int64_t k) {
    return static_cast<float>(std::hypot(45.0 - xs[k - 1], 16.0 - ys[k - 1]));
  };
  EXPECT_EQ(idx.nearest(45.0, 16.0, 1e30f, dist), 2);
  EXPECT_EQ(idx.nearest(45.0, 16.0, 10.0f, dist), -1);  // none nearer than 10 m
}

}  // namespace
}  // namespace zor
