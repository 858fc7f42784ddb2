// Plane-geometry primitives: point-in-figure tests, areas of triangles, quadrilaterals and
// polygons, and the geometry of one polygonal cell. Stateless, single precision.
//
// Every triangle area is formed on shifted coordinates: the smallest x and the smallest y of
// the figure's own points are subtracted first, which keeps the products small for grids in
// projected coordinates of a million metres:
//
//   D(a, b, c) = x'a (y'b - y'c) + x'b (y'c - y'a) + x'c (y'a - y'b),   area = |D| / 2
//
// Corner k of a triangle or quadrilateral is array element k-1.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace zor {

// Above every coordinate: the start of a running minimum.
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Doubled signed area of the triangle (a, b, c), each point shifted by the minimum x and y of
// the three.
float shifted_doubled_area(float xa, float ya, float xb, float yb, float xc, float yc);

// True when (px, py) lies in the triangle, edges and corners included: the three sub-triangle
// areas of the point add up to the triangle's area within 1e-4 of it. A triangle of area
// 1e-15 or less contains no point. When `area` is given it is used as the reference area.
bool INSIDE_TRIANGLE(float px, float py, const std::array<float, 3>& xt,
                     const std::array<float, 3>& yt, std::optional<float> area = std::nullopt);
float TRIANGLE_AREA(const std::array<float, 3>& xt, const std::array<float, 3>& yt);

// Quadrilateral with corners in order round it; area from the cross product of the diagonals.
bool INSIDE_QUAD(float px, float py, const std::array<float, 4>& xq, const std::array<float, 4>& yq,
                 std::optional<float> area = std::nullopt);
float QUAD_AREA(const std::array<float, 4>& xq, const std::array<float, 4>& yq);

// Polygon of n vertices x(1..n), y(1..n) (the first n entries of the spans); face m joins
// vertex m and m+1, face n closes the polygon.
float POLYGON_AREA(int n, std::span<const float> x, std::span<const float> y);
// Point-in-polygon by area sums; stops with false once the running sum exceeds the area by
// more than 0.5 %.
bool INSIDE_POLYGON_AREA(float px, float py, int n, std::span<const float> x,
                         std::span<const float> y, std::optional<float> area = std::nullopt);
// Point-in-polygon by the even-odd crossing count of a ray towards +x, on a copy of the
// vertices sorted by their angle about the vertex mean (the caller's order does not matter
// for a polygon that is star-shaped about that mean). The caller's arrays are not changed.
bool INSIDE_POLYGON(float px, float py, int n, std::span<const float> x, std::span<const float> y);
// Reorders the first n vertices in place by ascending angle atan2(x - xmean, y - ymean).
void POLYGON_SORT_ANGLE(int n, std::span<float> x, std::span<float> y);

// Geometry of one polygonal cell. Per face m (joining vertex m and m+1):
//   n = (-dy, dx)/L turned to point away from the centroid, L the face length,
//   r = face midpoint - centroid,
//   rn = |r| n (the vector of r's length laid along the normal), rs = r - rn.
struct PolygonGeometry {
  float area = 0.0f;  // |A|
  float xc = 0.0f;    // centroid
  float yc = 0.0f;
  std::vector<float> nx, ny;    // outward unit normal
  std::vector<float> len;       // face length L
  std::vector<float> lnx, lny;  // L n
  std::vector<float> rx, ry;    // centroid to face midpoint
  std::vector<float> rnx, rny;  // |r| n
  std::vector<float> rsx, rsy;  // r - |r| n
};
// The vectors of `g` are resized to n entries (face m at index m-1).
void POLYGON_GEOMETRY(int n, std::span<const float> x, std::span<const float> y,
                      PolygonGeometry& g);

}  // namespace zor
