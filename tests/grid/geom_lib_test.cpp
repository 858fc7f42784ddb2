#include "grid/geom_lib.h"

#include <gtest/gtest.h>

#include <vector>

namespace zor {
namespace {

using A3 = std::array<float, 3>;
using A4 = std::array<float, 4>;

TEST(PolygonGeometry, UnitSquareInBothOrientations) {
  // Faces of the square listed counter-clockwise from (0,0): bottom, right, top, left.
  const std::vector<float> xccw{0, 1, 1, 0}, yccw{0, 0, 1, 1};
  const std::vector<float> xcw{0, 0, 1, 1}, ycw{0, 1, 1, 0};
  struct Face {
    float nx, ny;
  };
  const Face want_ccw[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const Face want_cw[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
  for (int orient = 0; orient < 2; ++orient) {
    const auto& x = orient == 0 ? xccw : xcw;
    const auto& y = orient == 0 ? yccw : ycw;
    const Face* want = orient == 0 ? want_ccw : want_cw;
    PolygonGeometry g;
    POLYGON_GEOMETRY(4, x, y, g);
    SCOPED_TRACE(orient == 0 ? "counter-clockwise" : "clockwise");
    EXPECT_NEAR(g.area, 1.0f, 1e-6);
    EXPECT_NEAR(g.xc, 0.5f, 1e-6);
    EXPECT_NEAR(g.yc, 0.5f, 1e-6);
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(m + 1);
      EXPECT_NEAR(g.nx[m], want[m].nx, 1e-6);
      EXPECT_NEAR(g.ny[m], want[m].ny, 1e-6);
      EXPECT_NEAR(g.len[m], 1.0f, 1e-6);
      EXPECT_NEAR(g.lnx[m], want[m].nx, 1e-6);
      // The centre-to-midpoint vector is half a unit along the normal.
      EXPECT_NEAR(g.rx[m], 0.5f * want[m].nx, 1e-6);
      EXPECT_NEAR(g.ry[m], 0.5f * want[m].ny, 1e-6);
      EXPECT_NEAR(g.rnx[m], g.rx[m], 1e-6);
      EXPECT_NEAR(g.rny[m], g.ry[m], 1e-6);
      EXPECT_NEAR(g.rsx[m], 0.0f, 1e-6);
      EXPECT_NEAR(g.rsy[m], 0.0f, 1e-6);
    }
  }
}

TEST(PolygonGeometry, RightTriangleAreaAndCentroid) {
  // Triangle (0,0), (4,0), (0,3): area 6, centroid at the mean of the corners (4/3, 1).
  const std::vector<float> x{0, 4, 0}, y{0, 0, 3};
  PolygonGeometry g;
  POLYGON_GEOMETRY(3, x, y, g);
  EXPECT_NEAR(g.area, 6.0f, 1e-5);
  EXPECT_NEAR(g.xc, 4.0f / 3.0f, 1e-5);
  EXPECT_NEAR(g.yc, 1.0f, 1e-5);
  // Hypotenuse from (4,0) to (0,3): length 5, outward normal (3,4)/5.
  EXPECT_NEAR(g.len[1], 5.0f, 1e-5);
  EXPECT_NEAR(g.nx[1], 0.6f, 1e-6);
  EXPECT_NEAR(g.ny[1], 0.8f, 1e-6);
  EXPECT_NEAR(TRIANGLE_AREA({0, 4, 0}, {0, 0, 3}), 6.0f, 1e-5);
  EXPECT_NEAR(POLYGON_AREA(3, x, y), 6.0f, 1e-5);
  // The same triangle far from the origin keeps its area (shifted coordinates).
  EXPECT_NEAR(TRIANGLE_AREA({500000, 500004, 500000}, {4000000, 4000000, 4000003}), 6.0f, 1e-5);
  EXPECT_NEAR(QUAD_AREA({0, 2, 2, 0}, {0, 0, 3, 3}), 6.0f, 1e-5);
  EXPECT_NEAR(POLYGON_AREA(0, x, y), 0.0f, 0.0f);
}

TEST(InsideTriangle, EdgesCornersOutsideAndDegenerate) {
  const A3 xt{0, 4, 0}, yt{0, 0, 3};
  struct Case {
    float px, py;
    bool inside;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, true, "interior"},
      {0, 0, true, "corner"},
      {4, 0, true, "corner"},
      {2, 0, true, "bottom edge"},
      {2, 1.5f, true, "hypotenuse midpoint"},
      {0, 1.5f, true, "left edge"},
      {2, -0.01f, false, "just below the bottom edge (S - A = 0.04 > 6e-4)"},
      {2, -0.0001f, true, "below the edge within the area tolerance (S - A = 4e-4 < 6e-4)"},
      {3, 3, false, "outside beyond the hypotenuse"},
      {-1, -1, false, "outside past a corner"},
  };
  for (const auto& c : cases) EXPECT_EQ(INSIDE_TRIANGLE(c.px, c.py, xt, yt), c.inside) << c.what;
  // Three collinear corners: area 0, nothing is inside, not even the corners.
  EXPECT_FALSE(INSIDE_TRIANGLE(1, 1, {0, 1, 2}, {0, 1, 2}));
  EXPECT_FALSE(INSIDE_TRIANGLE(0, 0, {0, 1, 2}, {0, 1, 2}));
  // A given area is used as it stands: twice the true area rejects an interior point.
  EXPECT_TRUE(INSIDE_TRIANGLE(1, 1, xt, yt, 6.0f));
  EXPECT_FALSE(INSIDE_TRIANGLE(1, 1, xt, yt, 12.0f));
}

TEST(InsideQuadAndPolygonArea, InsideAndOutside) {
  const A4 xq{0, 2, 2, 0}, yq{0, 0, 1, 1};
  EXPECT_TRUE(INSIDE_QUAD(1, 0.5f, xq, yq));
  EXPECT_TRUE(INSIDE_QUAD(2, 1, xq, yq));
  EXPECT_FALSE(INSIDE_QUAD(2.1f, 0.5f, xq, yq));
  EXPECT_FALSE(INSIDE_QUAD(1, 0.5f, xq, yq, 1.0f));  // wrong area given
  const std::vector<float> x{0, 2, 2, 0}, y{0, 0, 1, 1};
  EXPECT_TRUE(INSIDE_POLYGON_AREA(1, 0.5f, 4, x, y));
  EXPECT_TRUE(INSIDE_POLYGON_AREA(0, 0.5f, 4, x, y));
  EXPECT_FALSE(INSIDE_POLYGON_AREA(3, 0.5f, 4, x, y));
  EXPECT_FALSE(INSIDE_POLYGON_AREA(1, 0.5f, 0, x, y));
}

TEST(InsidePolygon, CrossingCountOnSortedVertices) {
  // Unit square with its vertices scrambled: the angular sort restores the square.
  std::vector<float> x{1, 0, 0, 1}, y{1, 0, 1, 0};
  const auto x0 = x, y0 = y;
  struct Case {
    float px, py;
    bool inside;
    const char* what;
  };
  const Case cases[] = {
      {0.5f, 0.5f, true, "centre"},
      {0.0f, 0.5f, true, "left edge: the ray crosses the right edge"},
      {1.0f, 0.5f, false, "right edge: no crossing strictly to the right"},
      {1.5f, 0.5f, false, "right of the square"},
      {-0.5f, 0.5f, false, "left of the square: two crossings"},
      {0.5f, 1.5f, false, "above"},
  };
  for (const auto& c : cases) EXPECT_EQ(INSIDE_POLYGON(c.px, c.py, 4, x, y), c.inside) << c.what;
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  // Diamond: the ray from (0.5, 1) passes through the vertex (2, 1); only the face above the
  // vertex's height counts, so the point is inside.
  const std::vector<float> dx{0, 1, 2, 1}, dy{1, 0, 1, 2};
  EXPECT_TRUE(INSIDE_POLYGON(0.5f, 1.0f, 4, dx, dy));
  EXPECT_FALSE(INSIDE_POLYGON(2.5f, 1.0f, 4, dx, dy));
  EXPECT_FALSE(INSIDE_POLYGON(0.5f, 0.5f, 0, x, y));
}

TEST(PolygonSortAngle, OrdersByAngleFromNorthTowardsEast) {
  // Angles about (0.5, 0.5) measured from +y towards +x: (0,0) -135, (0,1) -45, (1,1) 45,
  // (1,0) 135 degrees.
  std::vector<float> x{1, 0, 1, 0}, y{1, 0, 0, 1};
  POLYGON_SORT_ANGLE(4, x, y);
  EXPECT_EQ(x, (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(y, (std::vector<float>{0, 1, 1, 0}));
}

}  // namespace
}  // namespace zor
