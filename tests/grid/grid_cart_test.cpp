// Cartesian grid building (cells, neighbours, ghosts, maps) and the Cartesian/telescoping cell
// geometry, on small grids whose numbers are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "support/test_support.h"

namespace zor {
namespace {

class CartGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    GRID_DEFAULTS();
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }

  // Builds an all-wet grid of the given column and row edges; types default to all active.
  static void build(std::vector<float> ci, std::vector<float> cj, std::vector<int> types = {}) {
    const std::size_t n = ci.size() * cj.size();
    if (types.empty()) types.assign(n, 1);
    std::vector<float> depth(types.size());
    for (std::size_t m = 0; m < depth.size(); ++m) depth[m] = static_cast<float>(m + 1);
    grid_build_cart(ci, cj, types, depth, "test_grid.h5");
  }

  std::vector<int> row(const Array2<int>& a, int i) const {
    std::vector<int> r;
    for (int k = 1; k <= a.size(2); ++k) r.push_back(a(i, k));
    return r;
  }

  test::TempDir dir;
};

using V = std::vector<int>;

// 2 x 2, all active; columns 10 m wide, rows 5 m high.
//
//      g9    g11
//  g10 [3] [4] g12
//   g6 [1] [2] g7
//      g5    g8
TEST_F(CartGrid, TwoByTwoNumbersGhostsInCellAndFaceOrder) {
  build({10, 20}, {5, 10});
  const auto& g = grid_def;
  EXPECT_EQ(g.ncellsfull, 4);
  EXPECT_EQ(g.ncells, 4);
  EXPECT_EQ(g.ncellstot, 12);  // 2 * (2 + 2) ghosts
  EXPECT_EQ(row(g.cell2cell, 1), (V{3, 2, 5, 6}));
  EXPECT_EQ(row(g.cell2cell, 2), (V{4, 7, 8, 1}));
  EXPECT_EQ(row(g.cell2cell, 3), (V{9, 4, 1, 10}));
  EXPECT_EQ(row(g.cell2cell, 4), (V{11, 12, 2, 3}));
  // Each ghost links back to its cell through the opposite face only.
  EXPECT_EQ(row(g.cell2cell, 5), (V{1, 0, 0, 0}));   // south of 1
  EXPECT_EQ(row(g.cell2cell, 6), (V{0, 1, 0, 0}));   // west of 1
  EXPECT_EQ(row(g.cell2cell, 7), (V{0, 0, 0, 2}));   // east of 2
  EXPECT_EQ(row(g.cell2cell, 10), (V{0, 3, 0, 0}));  // west of 3
  EXPECT_EQ(row(g.cell2cell, 11), (V{0, 0, 4, 0}));  // north of 4
  // Ghost positions: one cell across the face, with the cell's size and bed.
  EXPECT_FLOAT_EQ(g.x(5), 5.0f);
  EXPECT_FLOAT_EQ(g.y(5), -2.5f);
  EXPECT_FLOAT_EQ(g.x(6), -5.0f);
  EXPECT_FLOAT_EQ(g.y(6), 2.5f);
  EXPECT_FLOAT_EQ(g.x(12), 25.0f);
  EXPECT_FLOAT_EQ(g.y(12), 7.5f);
  EXPECT_FLOAT_EQ(g.zb(12), -4.0f);
  EXPECT_FLOAT_EQ(g.dx(12), 10.0f);
  EXPECT_EQ(g.icol(4), 2);
  EXPECT_EQ(g.jrow(4), 2);
  EXPECT_EQ(g.icol(5), 0);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(g.ncface(i), 4) << "cell " << i;
  EXPECT_EQ(row(g.idirface, 3), (V{1, 2, 3, 4}));
  EXPECT_EQ(row(g.idirface, 9), (V{0, 0, 0, 0}));
}

TEST_F(CartGrid, TwoByTwoGeometryLinksFacesBothWaysAndOwnsEachFaceOnce) {
  build({10, 20}, {5, 10});
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  // Seen from the neighbour, the face leads back.
  for (int i = 1; i <= g.ncells; ++i) {
    for (int k = 1; k <= 4; ++k) {
      const int nb = g.cell2cell(i, k);
      EXPECT_EQ(g.cell2cell(nb, g.llec2llec(i, k)), i) << "cell " << i << " face " << k;
    }
  }
  EXPECT_EQ(row(g.llec2llec, 1), (V{3, 4, 1, 2}));
  // The face between 1 and 2 belongs to cell 1 (its east face), not to cell 2.
  EXPECT_EQ(g.nfaceown(1), 4);
  EXPECT_EQ(g.nfaceown(2), 3);
  EXPECT_EQ(g.nfaceown(3), 3);
  EXPECT_EQ(g.nfaceown(4), 2);
  EXPECT_EQ(row(g.kfaceown, 2), (V{1, 2, 3, 0}));
  EXPECT_EQ(row(g.kfaceown, 4), (V{1, 2, 0, 0}));
  EXPECT_EQ(row(g.kxface, 1), (V{2, 4, 0, 0}));
  EXPECT_EQ(row(g.kyface, 1), (V{1, 3, 0, 0}));
  EXPECT_EQ(g.nxface(3), 2);  // east to 4, west ghost
  EXPECT_EQ(g.nyface(3), 1);  // north ghost; south belongs to 1
  // Every face seen once: each interior face by one side, each ghost face by its cell.
  std::vector<int> seen(13 * 5, 0);
  for (int i = 1; i <= g.ncells; ++i) {
    for (int m = 1; m <= g.nfaceown(i); ++m) {
      const int k = g.kfaceown(i, m);
      ++seen[static_cast<std::size_t>(i * 5 + k)];
      const int nb = g.cell2cell(i, k);
      if (nb <= g.ncells) ++seen[static_cast<std::size_t>(nb * 5 + g.llec2llec(i, k))];
    }
  }
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(seen[static_cast<std::size_t>(i * 5 + k)], 1) << "cell " << i << " face " << k;
}

// 3 x 2 with full-grid cell 2 inactive: the numbering drawn beside the grid arrays.
TEST_F(CartGrid, InactiveCellGetsAGhostFromEachActiveNeighbour) {
  build({10, 20, 30}, {10, 20}, {1, 0, 1, 1, 1, 1});
  const auto& g = grid_def;
  EXPECT_EQ(g.ncells, 5);
  EXPECT_EQ(g.ncellstot, 17);
  EXPECT_EQ(row(g.cell2cell, 1), (V{3, 6, 7, 8}));
  EXPECT_EQ(row(g.cell2cell, 2), (V{5, 9, 10, 11}));
  EXPECT_EQ(row(g.cell2cell, 4), (V{14, 5, 15, 3}));
  // g6 and g11 both lie in the inactive cell: east of cell 1 and west of cell 2.
  EXPECT_FLOAT_EQ(g.x(6), 15.0f);
  EXPECT_FLOAT_EQ(g.x(11), 15.0f);
  EXPECT_FLOAT_EQ(g.y(15), 5.0f);
  ASSERT_EQ(g.idactive.lbound(), 0);
  const int idact[7] = {0, 1, 0, 2, 3, 4, 5};
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(g.idactive(n), idact[n]) << "full-grid cell " << n;
  const int idf[5] = {1, 3, 4, 5, 6};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(g.idfull(i), idf[i - 1]) << "cell " << i;
  // Bed elevation is minus the depth of the full-grid cell (depth n = n here).
  EXPECT_FLOAT_EQ(g.zb(2), -3.0f);
  EXPECT_FLOAT_EQ(g.zb(5), -6.0f);
}

TEST_F(CartGrid, ZeroAndNegativeCellTypesAreBothInactive) {
  for (int t : {0, -1, -99}) {
    GRID_DEFAULTS();
    build({10, 20, 30}, {10, 20}, {1, t, 1, 1, 1, 1});
    EXPECT_EQ(grid_def.ncells, 5) << "type " << t;
    EXPECT_EQ(grid_def.ncellstot, 17) << "type " << t;
    EXPECT_EQ(grid_def.idactive(2), 0) << "type " << t;
  }
}

TEST_F(CartGrid, UnequalSpacingGivesWidthsAndCentres) {
  build({10, 30, 60}, {5, 10});
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  const float dx[3] = {10, 20, 30}, x[3] = {5, 20, 45};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(g.dx(i), dx[i - 1]) << "column " << i;
    EXPECT_FLOAT_EQ(g.x(i), x[i - 1]) << "column " << i;
  }
  // East face of column 1: centre distance 15 along x, face as long as the rows are high.
  EXPECT_FLOAT_EQ(g.dn(1, 2), 15.0f);
  EXPECT_FLOAT_EQ(g.ds(1, 2), 5.0f);
  EXPECT_FLOAT_EQ(g.dcc(1, 2), 15.0f);
  // Neighbours along a row have the same height and along a column the same width: every
  // cell of a Cartesian grid is regular, however the columns are stretched.
  EXPECT_EQ(g.ncellsjnt, 0);
  EXPECT_EQ(g.ncellsreg, 6);
  EXPECT_FLOAT_EQ(g.areap(3), 150.0f);
  EXPECT_FLOAT_EQ(g.areamin, 50.0f);
  EXPECT_FLOAT_EQ(g.areamax, 150.0f);
  EXPECT_FLOAT_EQ(g.areaavg, 100.0f);  // (50 + 100 + 150) * 2 / 6
}

// Uniform 3 x 4 grid of 10 m x 5 m cells.
TEST_F(CartGrid, UniformGridFaceGeometry) {
  build({10, 20, 30}, {5, 10, 15, 20});
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  ASSERT_EQ(g.ncells, 12);
  EXPECT_EQ(g.ncellsreg, 12);
  EXPECT_EQ(g.ncellsjnt, 0);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(g.idreg(i), i);
  struct Face {
    int k;
    float fnx, fny, ds, dn, rx, ry, dsxy;
  };
  const Face faces[] = {
      {1, 0, 1, 10, 5, 0, 2.5f, 2.0f},
      {2, 1, 0, 5, 10, 5, 0, 0.5f},
      {3, 0, -1, 10, 5, 0, -2.5f, 2.0f},
      {4, -1, 0, 5, 10, -5, 0, 0.5f},
  };
  // Cell 5 is interior; cell 1 has ghosts south and west, which sit one cell away.
  for (int i : {1, 5, 12}) {
    for (const Face& f : faces) {
      SCOPED_TRACE("cell " + std::to_string(i) + " face " + std::to_string(f.k));
      EXPECT_EQ(g.fnx(i, f.k), f.fnx);
      EXPECT_EQ(g.fny(i, f.k), f.fny);
      EXPECT_FLOAT_EQ(g.ds(i, f.k), f.ds);
      EXPECT_FLOAT_EQ(g.dn(i, f.k), f.dn);
      EXPECT_FLOAT_EQ(g.dcc(i, f.k), f.dn);
      EXPECT_FLOAT_EQ(g.rx(i, f.k), f.rx);
      EXPECT_FLOAT_EQ(g.ry(i, f.k), f.ry);
      EXPECT_EQ(g.rpx(i, f.k), 0.0f);
      EXPECT_EQ(g.rpy(i, f.k), 0.0f);
      EXPECT_FLOAT_EQ(g.rnx(i, f.k), f.rx);
      EXPECT_FLOAT_EQ(g.rny(i, f.k), f.ry);
      EXPECT_FLOAT_EQ(g.dsxy(i, f.k), f.dsxy);
      EXPECT_FLOAT_EQ(g.dsx(i, f.k), f.fnx * f.ds);
      EXPECT_FLOAT_EQ(g.dsy(i, f.k), f.fny * f.ds);
      EXPECT_FLOAT_EQ(g.dnx(i, f.k), f.fnx * f.dn);
      EXPECT_FLOAT_EQ(g.dny(i, f.k), f.fny * f.dn);
    }
  }
  EXPECT_FLOAT_EQ(g.areap(g.ncellstot), 50.0f);  // ghosts have their cell's area
  EXPECT_EQ(g.dzbx.size(), g.ncellstot);
}

TEST_F(CartGrid, GlobalCoordinatesRotateAboutTheOrigin) {
  // Cell 1 of a 10 m x 5 m grid has its centre at (5, 2.5) in the grid frame.
  struct Case {
    float angle, xg, yg;
  };
  const Case cases[] = {
      {0.0f, 1000.0f + 5.0f, 2000.0f + 2.5f},
      {90.0f, 1000.0f - 2.5f, 2000.0f + 5.0f},
      // 330 deg: cos = 0.8660254, sin = -0.5
      {330.0f, 1000.0f + 5.0f * 0.8660254f + 2.5f * 0.5f, 2000.0f - 2.5f + 2.5f * 0.8660254f},
  };
  for (const Case& c : cases) {
    GRID_DEFAULTS();
    grid_def.xorigin = 1000.0f;
    grid_def.yorigin = 2000.0f;
    grid_def.gridangle = c.angle;
    build({10, 20}, {5, 10});
    GRID_GEOMETRY_CART();
    EXPECT_NEAR(grid_def.xglobal(1), c.xg, 1e-3) << "angle " << c.angle;
    EXPECT_NEAR(grid_def.yglobal(1), c.yg, 1e-3) << "angle " << c.angle;
  }
}

TEST_F(CartGrid, ProjectionDescriptions) {
  build({10, 20}, {5, 10});
  GRID_GEOMETRY_CART();
  EXPECT_EQ(grid_def.hprojstr, "\"LOCAL, LOCAL, ZONE    0, METERS\"");
  EXPECT_EQ(grid_def.vprojstr, "\"LOCAL, METERS\"");
  grid_def.gridproj.hdatum = 1;
  grid_def.gridproj.hsystem = 1;
  grid_def.gridproj.zone = 18;
  grid_def.gridproj.vdatum = 7;
  grid_def.gridproj.vunits = 3;
  GRID_GEOMETRY_CART();
  EXPECT_EQ(grid_def.hprojstr, "\"NAD83, UTM, ZONE   18, METERS\"");
  EXPECT_EQ(grid_def.vprojstr, "\"NAVD88, US_FEE\"");
}

// Hand-made telescoping piece: a 20 m cell 1 with two 10 m cells 2 (south half) and 3 (north
// half) on its east side, and ghosts g4..g10 around them.
//
//            g4           g9
//        +---------+----+
//        |         | 3  | g10
//    g6  |    1    +----+
//        |         | 2  | g7
//        +---------+----+
//            g5       g8
class TelescopingPiece : public CartGrid {
 protected:
  void SetUp() override {
    CartGrid::SetUp();
    auto& g = grid_def;
    g.igridtype = 1;
    g.nmaxfaces = 6;
    g.ncells = 3;
    g.ncellstot = 10;
    const float cx[11] = {0, 10, 25, 25, 10, 10, -10, 35, 25, 25, 35};
    const float cy[11] = {0, 10, 5, 15, 30, -10, 10, 5, -5, 25, 15};
    const float sz[11] = {0, 20, 10, 10, 20, 20, 20, 10, 10, 10, 10};
    g.x.resize(10);
    g.y.resize(10);
    g.dx.resize(10);
    g.dy.resize(10);
    for (int i = 1; i <= 10; ++i) {
      g.x(i) = cx[i];
      g.y(i) = cy[i];
      g.dx(i) = g.dy(i) = sz[i];
    }
    g.ncface.resize(10, 4);
    g.ncface(1) = 5;
    g.cell2cell.resize(10, 6, 0);
    g.idirface.resize(10, 6, 0);
    const int c2c[3][5] = {{4, 2, 3, 5, 6}, {3, 7, 8, 1, 0}, {9, 10, 2, 1, 0}};
    const int dir[3][5] = {{1, 2, 2, 3, 4}, {1, 2, 3, 4, 0}, {1, 2, 3, 4, 0}};
    for (int i = 1; i <= 3; ++i) {
      for (int k = 1; k <= g.ncface(i); ++k) {
        g.cell2cell(i, k) = c2c[i - 1][k - 1];
        g.idirface(i, k) = dir[i - 1][k - 1];
      }
    }
  }
};

TEST_F(TelescopingPiece, TwoHalfSizeNeighboursOnOneSide) {
  GRID_GEOMETRY_CART();
  const auto& g = grid_def;
  EXPECT_EQ(row(g.llec2llec, 1), (V{3, 4, 4, 1, 2, 0}));
  EXPECT_EQ(g.llec2llec(2, 4), 2);
  EXPECT_EQ(g.llec2llec(3, 4), 3);
  EXPECT_EQ(g.llec2llec(3, 3), 1);
  // Each east face of cell 1 is as long as the small cell and points at its centre line.
  for (int k : {2, 3}) {
    SCOPED_TRACE("face " + std::to_string(k));
    EXPECT_FLOAT_EQ(g.ds(1, k), 10.0f);
    EXPECT_FLOAT_EQ(g.dn(1, k), 15.0f);
    EXPECT_FLOAT_EQ(g.rx(1, k), 10.0f);
    EXPECT_FLOAT_EQ(g.rnx(1, k), 10.0f);
    EXPECT_FLOAT_EQ(g.rpx(1, k), 0.0f);
    EXPECT_FLOAT_EQ(g.dcc(1, k), std::sqrt(250.0f));
    EXPECT_FLOAT_EQ(g.dsxy(1, k), 10.0f / 15.0f);
  }
  EXPECT_FLOAT_EQ(g.ry(1, 2), -5.0f);  // -dy/4 of the large cell
  EXPECT_FLOAT_EQ(g.ry(1, 3), 5.0f);
  EXPECT_FLOAT_EQ(g.rpy(1, 2), -5.0f);
  EXPECT_FLOAT_EQ(g.rny(1, 2), 0.0f);
  // The ghost west of cell 1 sits one cell width away.
  EXPECT_FLOAT_EQ(g.dn(1, 5), 20.0f);
  EXPECT_FLOAT_EQ(g.ds(1, 5), 20.0f);
  // Size ratio 2 across the east faces: all three cells are joint.
  EXPECT_EQ(g.ncellsjnt, 3);
  EXPECT_EQ(g.ncellsreg, 0);
  EXPECT_EQ(g.idjnt(1), 1);
  EXPECT_EQ(g.idjnt(3), 3);
  // Cell 1 owns all five faces; its x faces are 2, 3 and 5.
  EXPECT_EQ(g.nfaceown(1), 5);
  EXPECT_EQ(row(g.kxface, 1), (V{2, 3, 5, 0, 0, 0}));
  EXPECT_EQ(row(g.kyface, 1), (V{1, 4, 0, 0, 0, 0}));
  EXPECT_EQ(row(g.kfaceown, 2), (V{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(row(g.kfaceown, 3), (V{1, 2, 0, 0, 0, 0}));
}

TEST_F(TelescopingPiece, JointRatioThresholdsInSinglePrecision) {
  // Cell 3 (north of 2) is resized; the ratio is dx(2)/dx(3) across their common face.
  struct Case {
    float dx3;
    bool joint;
  };
  for (const Case c : {Case{12.0f, false}, Case{13.0f, true}, Case{8.4f, false}, Case{8.0f, true},
                       Case{10.0f, false}}) {
    TearDown();
    SetUp();
    grid_def.dx(1) = grid_def.dy(1) = 10.0f;  // cell 1 no longer twice the size
    grid_def.dy(2) = grid_def.dy(3) = 10.0f;
    grid_def.dx(3) = c.dx3;
    GRID_GEOMETRY_CART();
    // 10/12 = 0.833 and 12/10 = 1.2 exactly in single precision: both within the band.
    EXPECT_EQ(grid_def.ncellsjnt, c.joint ? 2 : 0) << "dx3 " << c.dx3;
  }
}

TEST_F(TelescopingPiece, NonMutualNeighbourStopsWithCellAndFace) {
  grid_def.cell2cell(3, 3) = 8;  // 2 names 3 as its north neighbour, but 3 does not name 2
  ConsoleCapture cap;
  EXPECT_THROW(GRID_GEOMETRY_CART(), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Problem in deriving llec2llec at cell 2, face 1"),
            std::string::npos)
      << cap.output();
}

// Fatal input errors of the Cartesian builder and the geometry: console and diagnostic file.
TEST_F(CartGrid, FatalErrorsNameTheFaultOnConsoleAndDiagnosticFile) {
  struct Case {
    std::string name;
    std::vector<float> ci, cj;
    std::vector<int> types;
    int hunits;
    std::string message;
    bool to_diag;
    std::string prompt;
  };
  const Case cases[] = {
      {"counts do not match",
       {10, 20, 30},
       {5, 10},
       {1, 1, 1, 1, 1},
       2,
       "MAPPING ERROR: Grid structure is not understood by this code",
       false,
       "Press any key to continue."},
      {"isolated cell",
       {10, 20, 30},
       {5, 10, 15},
       {0, 0, 0, 0, 1, 0, 0, 0, 0},
       2,
       "ERROR: Invalid ocean cell at i=     2 j=     2",
       true,
       " Press <RETURN> to continue..."},
      {"no active cell",
       {10, 20},
       {5, 10},
       {0, 0, 0, 0},
       2,
       "ERROR: Grid file test_grid.h5 has no active cell (no CellTypes value above 0)",
       true,
       "Press any key to continue."},
      {"feet",
       {10, 20},
       {5, 10},
       {1, 1, 1, 1},
       1,
       "ERROR: Input horizontal units must be meters",
       true,
       "  Press any key to continue."},
      {"zero column width",
       {10, 10, 20},
       {5, 10},
       {},
       2,
       "ERROR: Problem in deriving ds at cell 2, face 1",
       true,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    grid_def.gridproj.hunits = c.hunits;
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(
        {
          build(c.ci, c.cj, c.types);
          GRID_GEOMETRY_CART();
        },
        FatalStop);
    const auto lines = cap.lines();
    bool has_msg = false, has_prompt = c.prompt.empty();
    for (const auto& l : lines) {
      has_msg = has_msg || l == c.message;
      has_prompt = has_prompt || l == c.prompt;
    }
    EXPECT_TRUE(has_msg) << cap.output();
    EXPECT_TRUE(has_prompt) << cap.output();
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    EXPECT_EQ(diag.find(c.message) != std::string::npos, c.to_diag) << diag;
  }
}

// Cell ids of the 3 x 2 grid with full-grid cell 2 inactive: idactive(1..6) = (1,0,2,3,4,5).
TEST_F(CartGrid, CellIdMapTurnsFullGridIdsIntoCells) {
  build({10, 20, 30}, {10, 20}, {1, 0, 1, 1, 1, 1});
  std::vector<int> ids = {6, 3, 1};
  CELL_ID_MAP(3, ids);
  EXPECT_EQ(ids, (V{5, 2, 1}));
  Array1<int> a(2);
  a(1) = 4;
  a(2) = 5;
  CELL_ID_MAP(2, a);
  EXPECT_EQ(a(1), 3);
  EXPECT_EQ(a(2), 4);
  std::vector<int> none = {2};
  CELL_ID_MAP(0, none);  // an empty list is not looked at
  EXPECT_EQ(none, (V{2}));
}

TEST_F(CartGrid, CellIdMapStopsAtInactiveOrOutOfRangeIds) {
  build({10, 20, 30}, {10, 20}, {1, 0, 1, 1, 1, 1});
  for (int bad : {2, 0, 7, -1, 1000000}) {
    SCOPED_TRACE("id " + std::to_string(bad));
    std::vector<int> ids = {4, bad, 5};
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    ConsoleCapture cap("\n");
    EXPECT_THROW(CELL_ID_MAP(3, ids), FatalStop);
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{
                  "ERROR: Invalid cell ID: " + std::to_string(bad), " Reference to inactive cell",
                  " Check all cell references including ", " cell strings and structures.",
                  "Press any key to continue"}));
    EXPECT_EQ(ids[0], 3);  // converted before the stop
    EXPECT_FALSE(std::filesystem::exists(dir / "ZOR_DIAG.txt"));
  }
  // With the place of the ids, the message names it in place of the general advice.
  std::vector<int> ids = {2};
  ConsoleCapture cap("\n");
  EXPECT_THROW(CELL_ID_MAP(1, ids, {"  File: src.h5, path: Sources/1"}), FatalStop);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                             "ERROR: Invalid cell ID: 2", " Reference to inactive cell",
                             "  File: src.h5, path: Sources/1", "Press any key to continue"}));
}

}  // namespace
}  // namespace zor
