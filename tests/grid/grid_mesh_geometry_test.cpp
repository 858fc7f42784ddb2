// Mesh geometry: areas, centroids, normals and face vectors worked out by hand, mirrored ghost
// cells, face ownership, accuracy far from the origin, the units check and the geometry dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "grid/mesh_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::kSquare;
using test::MeshTest;
using test::V;

class MeshGeometry : public MeshTest {
 protected:
  void build(const std::string& text, bool write_geo = false) {
    read(text);
    GRID_GEOMETRY_2DM(write_geo);
  }
};

const std::string kUnitSquareNodes = "ND 1 0 0 1\nND 2 1 0 2\nND 3 1 1 3\nND 4 0 1 6\n";

TEST_F(MeshGeometry, UnitSquareInEitherOrientation) {
  struct Face {
    float fnx, fny, rx, ry;
  };
  struct Case {
    const char* name;
    const char* element;
    Face face[4];
  };
  const Case cases[] = {
      {"counter-clockwise",
       "E4Q 1 1 2 3 4\n",
       {{0, -1, 0, -0.5f}, {1, 0, 0.5f, 0}, {0, 1, 0, 0.5f}, {-1, 0, -0.5f, 0}}},
      {"clockwise",
       "E4Q 1 1 4 3 2\n",
       {{-1, 0, -0.5f, 0}, {0, 1, 0, 0.5f}, {1, 0, 0.5f, 0}, {0, -1, 0, -0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRID_DEFAULTS();
    build(kUnitSquareNodes + c.element);
    const auto& g = grid_def;
    ASSERT_EQ(g.ncellstot, 5);
    EXPECT_FLOAT_EQ(g.areap(1), 1.0f);
    EXPECT_FLOAT_EQ(g.x(1), 0.5f);
    EXPECT_FLOAT_EQ(g.y(1), 0.5f);
    EXPECT_FLOAT_EQ(g.zb(1), -3.0f);  // mean of the depths 1, 2, 3, 6
    EXPECT_FLOAT_EQ(g.areaavg, 1.0f);
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("face " + std::to_string(k));
      const Face& f = c.face[k - 1];
      EXPECT_NEAR(g.fnx(1, k), f.fnx, 1e-6f);
      EXPECT_NEAR(g.fny(1, k), f.fny, 1e-6f);
      EXPECT_FLOAT_EQ(g.ds(1, k), 1.0f);
      EXPECT_NEAR(g.dsx(1, k), f.fnx, 1e-6f);
      EXPECT_NEAR(g.dsy(1, k), f.fny, 1e-6f);
      EXPECT_NEAR(g.rx(1, k), f.rx, 1e-6f);
      EXPECT_NEAR(g.ry(1, k), f.ry, 1e-6f);
      EXPECT_NEAR(g.rpx(1, k), 0.0f, 1e-6f);
      EXPECT_NEAR(g.rpy(1, k), 0.0f, 1e-6f);
      // The ghost is the square mirrored through the face: one cell width away.
      const int gh = g.cell2cell(1, k);
      EXPECT_NEAR(g.x(gh), 0.5f + 2 * f.rx, 1e-6f);
      EXPECT_NEAR(g.y(gh), 0.5f + 2 * f.ry, 1e-6f);
      EXPECT_FLOAT_EQ(g.dn(1, k), 1.0f);
      EXPECT_FLOAT_EQ(g.dcc(1, k), 1.0f);
      EXPECT_FLOAT_EQ(g.dsxy(1, k), 1.0f);
      EXPECT_NEAR(g.dnx(1, k), f.fnx, 1e-6f);
      EXPECT_FLOAT_EQ(g.areap(gh), 1.0f);
      EXPECT_FLOAT_EQ(g.zb(gh), -3.0f);
    }
  }
}

TEST_F(MeshGeometry, RightTriangleAndItsMirroredGhosts) {
  //   3 (0,2)
  //     | \        area 2, centroid (2/3, 2/3); face 2 is the hypotenuse
  //     |   \      (2, 0) to (0, 2)
  //   1 +----+ 2 (2,0)
  build("ND 1 0 0 1\nND 2 2 0 2\nND 3 0 2 3\nE3T 1 1 2 3\n");
  const auto& g = grid_def;
  const float third = 1.0f / 3.0f;
  EXPECT_FLOAT_EQ(g.areap(1), 2.0f);
  EXPECT_FLOAT_EQ(g.x(1), 2 * third);
  EXPECT_FLOAT_EQ(g.y(1), 2 * third);
  EXPECT_FLOAT_EQ(g.zb(1), -2.0f);
  EXPECT_FLOAT_EQ(g.ds(1, 2), std::sqrt(8.0f));
  EXPECT_FLOAT_EQ(g.fnx(1, 2), std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(g.fny(1, 2), std::sqrt(0.5f));
  // The hypotenuse's midpoint (1, 1) lies straight along the normal from the centroid.
  EXPECT_FLOAT_EQ(g.rx(1, 2), third);
  EXPECT_NEAR(g.rpx(1, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(g.rpy(1, 2), 0.0f, 1e-6f);
  const int gh2 = g.cell2cell(1, 2);
  EXPECT_FLOAT_EQ(g.x(gh2), 4 * third);
  EXPECT_FLOAT_EQ(g.y(gh2), 4 * third);

  // Face 1 (the bottom): the midpoint (1, 0) is at d = |(1/3, -2/3)| = sqrt(5)/3 from the
  // centroid, not along the normal (0, -1). The ghost lies d beyond the midpoint along the
  // normal, so dn = 2d on both sides and the ghost's own r is normal to the face.
  const float d = std::sqrt(5.0f) / 3.0f;
  EXPECT_FLOAT_EQ(g.rx(1, 1), third);
  EXPECT_FLOAT_EQ(g.ry(1, 1), -2 * third);
  EXPECT_NEAR(g.rnx(1, 1), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(g.rny(1, 1), -d);
  EXPECT_FLOAT_EQ(g.rpx(1, 1), third);
  EXPECT_FLOAT_EQ(g.rpy(1, 1), -2 * third + d);
  const int gh = g.cell2cell(1, 1);
  EXPECT_FLOAT_EQ(g.x(gh), 1.0f);
  EXPECT_FLOAT_EQ(g.y(gh), -d);
  EXPECT_FLOAT_EQ(g.dn(1, 1), 2 * d);
  EXPECT_FLOAT_EQ(g.dn(gh, 1), 2 * d);
  EXPECT_FLOAT_EQ(g.dsxy(1, 1), 2.0f / (2 * d));
  EXPECT_FLOAT_EQ(g.dcc(1, 1), std::hypot(third, 2 * third + d));
  EXPECT_FLOAT_EQ(g.dcc(gh, 1), g.dcc(1, 1));
  EXPECT_NEAR(g.fnx(gh, 1), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(g.fny(gh, 1), 1.0f);
  EXPECT_FLOAT_EQ(g.dsy(gh, 1), 2.0f);
  EXPECT_FLOAT_EQ(g.ds(gh, 1), 2.0f);
  EXPECT_NEAR(g.rx(gh, 1), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(g.ry(gh, 1), d);
  EXPECT_EQ(g.rpx(gh, 1), 0.0f);
  EXPECT_EQ(g.rpy(gh, 1), 0.0f);
  EXPECT_FLOAT_EQ(g.areap(gh), 2.0f);
}

TEST_F(MeshGeometry, EquilateralPairSharesAFaceWithDnEqualToTheCentreDistance) {
  const float h = std::sqrt(3.0f) / 2.0f;
  build("ND 1 0 0 1\nND 2 1 0 1\nND 3 0.5 " + std::to_string(h) + " 1\nND 4 1.5 " +
        std::to_string(h) + " 1\nE3T 1 1 2 3\nE3T 2 2 4 3\n");
  const auto& g = grid_def;
  // Face 2 of cell 1 is face 3 of cell 2; the centres are twice the inradius 1/(2 sqrt 3)
  // apart, straight through the face.
  const float dcc = 1.0f / std::sqrt(3.0f);
  for (auto [i, k] : {std::pair{1, 2}, std::pair{2, 3}}) {
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_NEAR(g.dcc(i, k), dcc, 1e-5f);
    EXPECT_NEAR(g.dn(i, k), g.dcc(i, k), 1e-5f);
    EXPECT_NEAR(g.dsxy(i, k), g.ds(i, k) / g.dn(i, k), 1e-6f);
    EXPECT_NEAR(g.ds(i, k), 1.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(g.fnx(1, 2), -g.fnx(2, 3));
  EXPECT_FLOAT_EQ(g.fny(1, 2), -g.fny(2, 3));
}

TEST_F(MeshGeometry, LowerNumberedCellOwnsTheSharedFace) {
  build(kSquare);
  const auto& g = grid_def;
  EXPECT_EQ(g.nfaceown(1), 3);
  EXPECT_EQ((V{g.kfaceown(1, 1), g.kfaceown(1, 2), g.kfaceown(1, 3)}), (V{1, 2, 3}));
  EXPECT_EQ(g.nfaceown(2), 2);
  EXPECT_EQ((V{g.kfaceown(2, 1), g.kfaceown(2, 2)}), (V{1, 2}));
  for (int gh = 3; gh <= g.ncellstot; ++gh) EXPECT_EQ(g.nfaceown(gh), 0);
  EXPECT_EQ(g.ncellspoly, 2);
  EXPECT_FLOAT_EQ(g.areamin, 0.5f);
  EXPECT_FLOAT_EQ(g.areamax, 0.5f);
}

// Two triangles with legs of 1.3 m, once at the origin and once at (4,000,000.1,
// 3,000,000.7), where single-precision coordinates step by a quarter metre: the geometry
// must agree to single-precision rounding of the 1.3 m sizes.
std::string small_pair(double x0, double y0) {
  auto nd = [&](int id, double x, double y) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "ND %d %.3f %.3f 2\n", id, x0 + x, y0 + y);
    return std::string(buf);
  };
  return nd(1, 0, 0) + nd(2, 1.3, 0) + nd(3, 0, 1.3) + nd(4, 1.3, 1.3) +
         "E3T 1 1 2 3\nE3T 2 2 4 3\n";
}

TEST_F(MeshGeometry, FarFromTheOriginKeepsTheAccuracyOfSmallCells) {
  build(small_pair(0, 0));
  const GridDef near = grid_def;
  GRID_DEFAULTS();
  build(small_pair(4000000.1, 3000000.7));
  const auto& g = grid_def;
  ASSERT_EQ(g.ncellstot, near.ncellstot);
  for (int i = 1; i <= g.ncellstot; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_NEAR(g.areap(i), near.areap(i), 1e-6f);
    EXPECT_NEAR(g.x(i), near.x(i) + 4000000.1f, 0.5f);
    EXPECT_NEAR(g.y(i), near.y(i) + 3000000.7f, 0.5f);
    // The centres in double precision: their differences are the near mesh's, where the
    // single-precision centres above step by a quarter metre.
    EXPECT_NEAR(centre_x(i) - centre_x(1), near.xcentre(i) - near.xcentre(1), 1e-6);
    EXPECT_NEAR(centre_y(i) - centre_y(1), near.ycentre(i) - near.ycentre(1), 1e-6);
    for (int k = 1; k <= g.ncface(i); ++k) {
      SCOPED_TRACE("face " + std::to_string(k));
      for (auto a : {&GridDef::ds, &GridDef::fnx, &GridDef::fny, &GridDef::rx, &GridDef::ry,
                     &GridDef::rpx, &GridDef::rpy, &GridDef::dn, &GridDef::dcc, &GridDef::dsxy})
        EXPECT_NEAR((g.*a)(i, k), (near.*a)(i, k), 2e-6f);
    }
  }
}

TEST_F(MeshGeometry, HorizontalUnitsOtherThanMetresStop) {
  grid_def.gridproj.hunits = 1;  // feet
  test::write_file(mesh_path(), kSquare);
  GRID_READ_2DM({});
  ConsoleCapture cap("\n");
  EXPECT_THROW(GRID_GEOMETRY_2DM(false), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Input horizontal units must be meters"), std::string::npos);
}

TEST_F(MeshGeometry, GeometryDumpOnlyWhenAsked) {
  build(kUnitSquareNodes + "E4Q 1 1 2 3 4\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "case_geo.txt"));

  GRID_DEFAULTS();
  build(kUnitSquareNodes + "E4Q 1 1 2 3 4\n", true);
  const std::string text = test::read_file(dir / "case_geo.txt");
  std::vector<std::string> lines;
  for (std::size_t a = 0, b; (b = text.find('\n', a)) != std::string::npos; a = b + 1)
    lines.push_back(text.substr(a, b - a));
  // 1 count line, then per cell two header lines, its line and one line per face.
  ASSERT_EQ(lines.size(), 1u + (3 + 4) + 4 * (3 + 1));
  EXPECT_EQ(lines[0], "5 4");
  EXPECT_EQ(lines[1], "     i,       x,          y,        areap,   ncface");
  EXPECT_EQ(lines[2], "     1  5.0000E-01  5.0000E-01  1.0000E+00   4");
  EXPECT_EQ(
      lines[3],
      "         k, cell2cell,   fnx,      fny,        ds,        dsx,       dsy,      "
      "   rx,         ry,        rnx,        rny,        rpx,        rpy,         dsxy,       "
      "dn");
  // Face 1, the south face, to ghost 2: normal (0, -1), r = rn = (0, -0.5), dn = 1.
  EXPECT_EQ(lines[4],
            "         1       2     0.00000  -1.00000  1.0000E+00  0.0000E+00 -1.0000E+00"
            "  0.0000E+00 -5.0000E-01  0.0000E+00 -5.0000E-01  0.0000E+00  0.0000E+00"
            "  1.0000E+00  1.0000E+00");
  // The first ghost: centre (0.5, -0.5), one face back to cell 1.
  EXPECT_EQ(lines[9], "     2  5.0000E-01 -5.0000E-01  1.0000E+00   1");
  EXPECT_EQ(lines[11].substr(0, 18), "         1       1");
}

}  // namespace
}  // namespace zor
