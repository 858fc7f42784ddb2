// Interpolation weights that hold a linear field wherever the point lies: next to a line of a
// wind grid (a turned flow grid, a projected grid under a geographic wind grid) and across the
// joint of a refined block of a telescoping grid (onto the wave grid, into a nested child).
// The weights of a point inside a cell of centres or wind-grid nodes that form a parallelogram
// reproduce a linear field exactly, so each value is checked against the field at the point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "grid/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_tel_read.h"
#include "grid/intp_coef_lib.h"
#include "grid/proj_convert.h"
#include "grid/proj_def.h"
#include "support/tel_fixtures.h"
#include "support/test_support.h"

namespace zor {
namespace {

// ---------------------------------------------------------------------------------------------
// Wind grid -> flow cells.

// A wind grid of ni x nj nodes at (X(i, j), Y(i, j)) and a wind linear in the coordinates,
//   u(x, y) = 3 + a (x - x0) - a/2 (y - y0)   (m/s, x and y in m),
// a = 0.004 s^-1 (8 m/s over 2 km along x) on the grids of 100 m; the nodes carry u at their
// own coordinates.
struct WindCase {
  const char* name;
  Array2<float> X, Y;
  std::vector<float> cx, cy;  // cell centres
  double x0 = 0.0, y0 = 0.0, a = 0.004;
  double u(double x, double y) const { return 3.0 + a * (x - x0) - 0.5 * a * (y - y0); }
};

// Nodes every h metres from (x0, y0), rows southwards and columns eastwards as the wind cards
// place them (node (i, j) at x0 + (j - 1) h, y0 - (i - 1) h).
void regular_nodes(WindCase& c, int ni, int nj, double h) {
  c.X.resize(ni, nj);
  c.Y.resize(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      c.X(i, j) = static_cast<float>(c.x0 + (j - 1) * h);
      c.Y(i, j) = static_cast<float>(c.y0 - (i - 1) * h);
    }
}

// A flow grid of 12 x 10 cells of 37 m turned by 30 degrees about (xo, yo): the cell centres.
void turned_cells(WindCase& c, double xo, double yo) {
  const double t = 30.0 * std::acos(-1.0) / 180.0;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 12; ++i) {
      const double X = 37.0 * (i + 0.5), Y = 37.0 * (j + 0.5);
      c.cx.push_back(static_cast<float>(xo + X * std::cos(t) - Y * std::sin(t)));
      c.cy.push_back(static_cast<float>(yo + X * std::sin(t) + Y * std::cos(t)));
    }
}

WindCase turned_case() {
  WindCase c{"TurnedGrid", {}, {}, {}, {}};
  c.x0 = 0.0, c.y0 = 1000.0;
  regular_nodes(c, 11, 11, 100.0);
  turned_cells(c, 500.0, 250.0);
  return c;
}

// Points a little past a line of the grid, each of them in the quadrilateral after the line
// (the one a search in order meets second): 1 m, 0.5 m and 1.9 m past a column, a row and a
// node of the 100 m grid.
WindCase past_line_case() {
  WindCase c{"PointsJustPastLines", {}, {}, {}, {}};
  c.x0 = 0.0, c.y0 = 1000.0;
  regular_nodes(c, 11, 11, 100.0);
  c.cx = {301.0f, 300.5f, 450.0f, 450.0f, 501.9f, 101.0f};
  c.cy = {650.0f, 620.0f, 699.0f, 698.1f, 498.1f, 899.0f};
  return c;
}

// A UTM grid (zone 18, NAD83) under a geographic wind grid of 0.05 degrees (4.5 km along x,
// 5.5 km along y): the nodes are turned into UTM as the wind set-up does, the wind is linear in
// the UTM coordinates (0.4 m/s per km along x), and the cells lie 50 m past a column or a row
// of nodes. The UTM images of the grid's cells are trapezoids whose sides differ by about 3 m,
// which the weights follow within 3e-4 m/s.
WindCase utm_case() {
  WindCase c{"UtmUnderGeographicGrid", {}, {}, {}, {}};
  c.a = 4e-4;
  const int ni = 6, nj = 6;
  c.X.resize(ni, nj);
  c.Y.resize(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      c.X(i, j) = static_cast<float>(-75.60 + 0.05 * (j - 1));
      c.Y(i, j) = static_cast<float>(35.30 - 0.05 * (i - 1));
    }
  proj_type geo, utm;
  geo.hdatum = utm.hdatum = kDatumNad83;
  geo.hsystem = kSysGeographic;
  geo.hunits = kUnitDegrees;
  utm.hsystem = kSysUtm;
  utm.zone = 18;
  utm.hunits = kUnitMeters;
  PROJ_CONVERT(geo, utm, ni * nj, c.X.data(), c.Y.data());
  c.x0 = c.X(1, 1), c.y0 = c.Y(1, 1);
  // 50 m east of the column of nodes j = 3 and 50 m south of the row i = 3, between rows and
  // columns elsewhere.
  for (int i = 2; i <= 4; ++i) {
    const double xm = 0.5 * (c.X(i, 3) + c.X(i + 1, 3)), ym = 0.5 * (c.Y(i, 3) + c.Y(i + 1, 3));
    c.cx.push_back(static_cast<float>(xm + 50.0));
    c.cy.push_back(static_cast<float>(ym));
    c.cx.push_back(static_cast<float>(xm - 50.0));
    c.cy.push_back(static_cast<float>(ym));
  }
  for (int j = 2; j <= 4; ++j) {
    const double xm = 0.5 * (c.X(3, j) + c.X(3, j + 1)), ym = 0.5 * (c.Y(3, j) + c.Y(3, j + 1));
    c.cx.push_back(static_cast<float>(xm));
    c.cy.push_back(static_cast<float>(ym - 50.0));
  }
  return c;
}

TEST(IntpNoMirror, WindLinearInTheCoordinatesReachesEveryCell) {
  const WindCase cases[] = {turned_case(), past_line_case(), utm_case()};
  for (const WindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.cx.size());
    Array1<float> xc(n), yc(n);
    for (int k = 1; k <= n; ++k) xc(k) = c.cx[k - 1], yc(k) = c.cy[k - 1];
    Array2<int> ij;
    Array2<float> w;
    ConsoleCapture quiet;
    test::TempDir dir;
    diag_set_path(dir / "ZOR_DIAG.txt");
    INTP_COEF_WIND2FLOW(c.X.size(1), c.X.size(2), c.X, c.Y, n, n, xc, yc, ij, w);
    diag_set_path({});
    for (int k = 1; k <= n; ++k) {
      const int i = ij(k, 1), j = ij(k, 2);
      ASSERT_GT(i, 0) << "cell " << k << " found no wind-grid cell";
      const int di[4] = {0, 1, 0, 1}, dj[4] = {0, 0, 1, 1};
      double u = 0.0;
      for (int q = 0; q < 4; ++q)
        u += w(k, q + 1) * c.u(c.X(i + di[q], j + dj[q]), c.Y(i + di[q], j + dj[q]));
      EXPECT_NEAR(u, c.u(xc(k), yc(k)), 1e-3)
          << "cell " << k << " at (" << xc(k) << ", " << yc(k) << ") in wind-grid cell (" << i
          << ", " << j << "), weights " << w(k, 1) << " " << w(k, 2) << " " << w(k, 3) << " "
          << w(k, 4);
    }
  }
}

// A point beyond the edge of the wind grid, within the search's tolerance, takes the value of
// the nearest side, never one mirrored inside: 1 m east of the last column of a 100 m grid it
// takes the column's values (weight 1 on the eastern nodes (i, j+1), (i+1, j+1), half each
// midway between the rows).
TEST(IntpNoMirror, PointJustBeyondTheWindGridTakesTheEdge) {
  WindCase c{"Edge", {}, {}, {}, {}};
  c.x0 = 0.0, c.y0 = 300.0;
  regular_nodes(c, 4, 4, 100.0);
  Array1<float> xc(1, 301.0f), yc(1, 150.0f);
  Array2<int> ij;
  Array2<float> w;
  ConsoleCapture quiet;
  INTP_COEF_WIND2FLOW(4, 4, c.X, c.Y, 1, 1, xc, yc, ij, w);
  ASSERT_EQ(ij(1, 2), 3);  // the quadrilateral of the last column
  EXPECT_NEAR(w(1, 1), 0.0f, 1e-6);
  EXPECT_NEAR(w(1, 2), 0.0f, 1e-6);
  EXPECT_NEAR(w(1, 3), 0.5f, 1e-6);
  EXPECT_NEAR(w(1, 4), 0.5f, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Telescoping grid -> wave points and -> a nested child's cells.

// A 160 x 80 m grid of 20 m cells whose cells over 40..80 x 20..60 are split into 10 m cells,
// its bed flat, read from its file as a run reads it.
std::vector<test::TelCell> refined_block_cells() {
  std::vector<test::TelCell> cells;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) {
      const double x = 20.0 * c + 10.0, y = 20.0 * r + 10.0;
      if (x > 40.0 && x < 80.0 && y > 20.0 && y < 60.0) {
        for (int q = 0; q < 4; ++q)
          cells.push_back({x - 5.0 + 10.0 * (q % 2), y - 5.0 + 10.0 * (q / 2), 10.0, 10.0});
      } else {
        cells.push_back({x, y, 20.0, 20.0});
      }
    }
  return cells;
}

// A level plane of slope 1e-4 (a whole 10 m cell rises by 1e-3 m).
double plane(double x, double y) { return 1e-4 * x + 0.5e-4 * y; }

class TelescopingJoint : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_def = GridDef{};
    GRID_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    auto& g = grid_def;
    g.igridtype = 1;
    g.telfile = (dir.path() / "block.tel").string();
    test::write_file(g.telfile,
                     test::telescoping_file(
                         "refined block", refined_block_cells(), [](double, double) { return 2.0; },
                         [](double v) { return std::to_string(v); }));
    ConsoleCapture quiet;
    GRID_READ_TEL();
    GRID_GEOMETRY_CART();
  }
  void TearDown() override {
    diag_set_path({});
    grid_def = GridDef{};
    GRID_DEFAULTS();
  }
  // The plane's value at the cell centres.
  float at_cell(int c) const { return static_cast<float>(plane(grid_def.x(c), grid_def.y(c))); }

  test::TempDir dir;
};

// Points every 2.5 m over the block and the cells around it (every point of the strip inside
// the outermost centres): each takes the plane's value within 1e-5 m.
TEST_F(TelescopingJoint, LevelPlaneReachesTheWaveGrid) {
  const auto& g = grid_def;
  WaveGridAxes w;
  w.ni = 41;
  w.nj = 17;
  w.xw.resize(w.ni);
  w.yw.resize(w.nj);
  for (int i = 1; i <= w.ni; ++i) w.xw(i) = 25.0f + 2.5f * (i - 1);
  for (int j = 1; j <= w.nj; ++j) w.yw(j) = 20.0f + 2.5f * (j - 1);
  Array3<int> intp;
  Array3<float> coef;
  ConsoleCapture quiet;
  INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, g.nmaxfaces, 0.0f, 0.0f, 0.0f, g.x, g.y, g.dx, g.dy,
                     g.cell2cell, g.idirface, g.ncface, w, 100.0f, {}, intp, coef);
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) {
      double v = 0.0;
      std::string donors;
      for (int k = 1; k <= intp(i, j, 0); ++k) {
        v += coef(i, j, k) * at_cell(intp(i, j, k));
        donors += " " + std::to_string(intp(i, j, k));
      }
      EXPECT_NEAR(v, plane(w.xw(i), w.yw(j)), 1e-5)
          << "wave point (" << w.xw(i) << ", " << w.yw(j) << ") from cells" << donors;
    }
}

// A nested child whose boundary cells lie across the joints: 12 cells along x = 37 .. 92 at
// y = 30 and y = 45 in the parent's frame.
TEST_F(TelescopingJoint, LevelPlaneReachesANestedChild) {
  const auto& g = grid_def;
  ParentGrid p;
  p.ncells = g.ncells;
  p.xc = &g.x;
  p.yc = &g.y;
  p.dx = &g.dx;
  p.dy = &g.dy;
  p.cell2cell = &g.cell2cell;
  p.idirface = &g.idirface;
  p.ncface = &g.ncface;
  const int n = 12;
  Array1<float> xp(n), yp(n);
  for (int k = 1; k <= n; ++k) {
    xp(k) = 37.0f + 10.0f * ((k - 1) % 6) + (k > 6 ? 3.0f : 0.0f);
    yp(k) = k > 6 ? 45.0f : 30.0f;
  }
  Array2<int> intp;
  Array2<float> coef;
  INTP_COEF_MESH2BND(p, n, xp, yp, 100.0f, intp, coef);
  for (int k = 1; k <= n; ++k) {
    double v = 0.0;
    std::string donors;
    for (int q = 1; q <= intp(k, 0); ++q) {
      v += coef(k, q) * at_cell(intp(k, q));
      donors += " " + std::to_string(intp(k, q));
    }
    EXPECT_NEAR(v, plane(xp(k), yp(k)), 1e-5)
        << "child cell " << k << " at (" << xp(k) << ", " << yp(k) << ") from cells" << donors;
  }
}

}  // namespace
}  // namespace zor
