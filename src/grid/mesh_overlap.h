// Whether the elements of a mesh cover its area once. An element line that lost a node id (the
// material id read as the last node) or names a wrong node makes an element that lies over
// others, or a quadrilateral whose sides cross; the connectivity cannot see it (the element's
// sides simply find no neighbour), and the flow would run on two layers of water at once.
#pragma once

#include <array>
#include <vector>

namespace zor {

// The elements of a mesh as polygons: node coordinates (node j at index j - 1, double
// precision, as read) and per element its 3 or 4 node ids (1-based; the fourth 0 for a
// triangle), in either turning sense.
struct MeshPolygons {
  std::vector<double> x, y;
  std::vector<std::array<int, 4>> nodes;
};

// The first fault found, elements numbered from 1 as in `nodes`.
struct MeshOverlap {
  enum class Kind { none, crossed, overlap };
  Kind kind = Kind::none;
  int a = 0;  // the crossed quadrilateral, or the first of two elements that overlap
  int b = 0;  // the second element (a < b)
};

// Finds elements whose insides overlap, and quadrilaterals whose sides cross each other.
// Elements that share a side or a corner touch without overlapping; an overlap thinner than a
// thousandth of the thinner element (the rounding of coordinates written with few decimals)
// is let be. Elements without area are passed over (the geometry refuses them).
//
// Each element is compared with the elements whose bounding boxes meet its own, found through
// a grid of buckets per size class (bucket side base x 2^L for the elements whose larger side
// lies between half of it and it, filed by their lower-left corner): an element looks in the
// nine buckets around it of its own and every coarser class, so meshes graded from metres to
// kilometres take time in proportion to their element count, not its square. Two convex
// pieces overlap when no side of either separates them (the separating-axis test); a concave
// quadrilateral is cut into two triangles at its reflex corner.
MeshOverlap mesh_overlap(const MeshPolygons& mesh);

}  // namespace zor
