// Grid smoothness: how sharply the cell area changes around each active cell, written with the
// flow statistics as a grid-quality field.
//
// With A the cell area and d(a, b) the distance between the centres of cells a and b:
//
//   S(i) = max( (A(imax) - A(imin)) / sqrt(A(imin)) / d(imax, imin),            (a)
//               max over active j != i of |A(i) - A(j)| / (sqrt(min(A(i), A(j))) d(i, j)) )   (b)
//
// (a) takes the largest and the smallest area among cell i and its face neighbours, ghost
// cells included (the first of equal areas in face order wins); (b) compares cell i with every
// other active cell. Cells without area (A <= 0) and pairs of cells at zero distance take no
// part; S(i) = 0 for a cell without area.
//
// Term (b) over all pairs costs N^2. The tree form gives the same field without it: a k-d tree
// over the active cell centres, each node holding its bounding box and its range of areas
// [alo, ahi], bounds every term a node can give by
//
//   max( (ahi - A(i)) / sqrt(A(i)),  (A(i) - alo) / sqrt(alo) ) / (distance from i to the box)
//
// (the first part for the larger areas, which grows with A(j); the second for the smaller ones,
// which falls as A(j) grows), and skips the nodes whose bound cannot raise S(i). Both forms
// evaluate each term with the same function and take the maximum, which is exact, so they give
// the same bits.
#pragma once

#include <algorithm>
#include <cmath>

#include "base/array.h"

namespace zor {

// Term (a): the area spread among a cell and its face neighbours (areas amax > amin > 0) over
// the smaller area's size and the distance d between the two cells; 0 at zero distance.
inline float smoothness_face_term(float amax, float amin, float d) {
  if (!(d > 0.0f)) return 0.0f;
  return (amax - amin) / std::sqrt(amin) / d;
}

// Term (b) of cells i and j (areas ai, aj > 0, centres (xi, yi), (xj, yj)); 0 at zero distance.
inline float smoothness_pair_term(float ai, float aj, float xi, float yi, float xj, float yj) {
  const float ddx = xi - xj;
  const float ddy = yi - yj;
  const float d = std::sqrt(ddx * ddx + ddy * ddy);
  if (!(d > 0.0f)) return 0.0f;
  return std::fabs(ai - aj) / (std::sqrt(std::min(ai, aj)) * d);
}

// The smoothness field of the grid in grid_def, through the k-d tree; s is sized to ncellstot,
// ghost cells 0. Parallel over the cells; the result does not depend on the thread count.
void smoothness_field(Array1<float>& s);

// The same field by comparing every active cell with every other (cost N^2): the reference the
// tree form is checked against.
void smoothness_field_scan(Array1<float>& s);

}  // namespace zor
