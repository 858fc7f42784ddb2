// The two searches of the weight-set builders, run either as the plain scan over the keys in
// order or through a bucket index; both return the same key (see intp_coef_index.h). Also the
// pieces of a weight set that the builders share: a cell's fan triangles and the weights of a
// bilinear block.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "grid/intp_coef_index.h"
#include "grid/intp_coef_lib.h"
#include "util/math_const.h"

namespace zor {

// The first key in 0..nkeys-1 that `accept` takes, or -1.
template <class Accept>
std::int64_t search_first(IntpSearch mode, const BoxIndex& index, std::int64_t nkeys, float px,
                          float py, Accept&& accept) {
  if (mode == IntpSearch::indexed) return index.first(px, py, accept);
  for (std::int64_t k = 0; k < nkeys; ++k)
    if (accept(k)) return k;
  return -1;
}

// The key in 0..nkeys-1 with the smallest dist(key) strictly below `start`, the first one among
// equal distances, or -1.
template <class Dist>
std::int64_t search_nearest(IntpSearch mode, const PointIndex& index, std::int64_t nkeys, float px,
                            float py, float start, Dist&& dist) {
  if (mode == IntpSearch::indexed) return index.nearest(px, py, start, dist);
  float best = start;
  std::int64_t best_key = -1;
  for (std::int64_t k = 0; k < nkeys; ++k) {
    const float d = dist(k);
    if (d < best) {
      best = d;
      best_key = k;
    }
  }
  return best_key;
}

// Distance between a target and a source point, kept positive at zero separation:
//   d = sqrt(dx^2 + 1e-15 + dy^2)
inline float intp_distance(float xa, float ya, float xb, float yb) {
  const float dx = xa - xb, dy = ya - yb;
  return std::sqrt(dx * dx + 1e-15f + dy * dy);
}

// Triangle of cell c and its neighbours across faces l and l+1 (face 1 after the last), when
// both are computational cells.
inline bool fan_triangle(int c, int l, int ncells, const Array1<int>& ncface,
                         const Array2<int>& cell2cell, int& a, int& b) {
  if (l < 1 || l > ncface(c)) return false;
  a = cell2cell(c, l);
  b = l < ncface(c) ? cell2cell(c, l + 1) : cell2cell(c, 1);
  return a >= 1 && a <= ncells && b >= 1 && b <= ncells;
}

// How a cell's fan triangle is named in messages.
inline std::string cell_face_text(int c, int l) { return fmt::format("cell {} faces {}", c, l); }

// Whether the centres of the block c, E, NE, NW form a rectangle along the grid's axes: E
// level with c, NW above c, NE above E and level with NW (within 1e-3 of c's smaller side). Only
// then do the bilinear weights carry a linear field; across the joint of a refined block of a
// telescoping grid the four are centres of cells of two sizes (NE and NW can be one coarse
// cell), and the point takes the triangles of its cell's neighbours instead.
inline bool block_is_rectangle(const Array1<float>& x, const Array1<float>& y,
                               const Array1<float>& dx, const Array1<float>& dy, int c, int e,
                               int ne, int nw) {
  const float tol = 1e-3f * std::min(dx(c), dy(c));
  return ne != nw && std::fabs(y(e) - y(c)) <= tol && std::fabs(x(nw) - x(c)) <= tol &&
         std::fabs(x(ne) - x(e)) <= tol && std::fabs(y(ne) - y(nw)) <= tol;
}

// Weights of the bilinear block c, E, NE, NW (in that order) at fractions fx, fy of the way
// from c to E and from c to NW:
//   f = (1-fx)(1-fy) f_c + fx(1-fy) f_E + fx fy f_NE + (1-fx) fy f_NW
inline std::array<float, 4> bilinear_weights(float fx, float fy) {
  return {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), fx * fy, (1.0f - fx) * fy};
}

}  // namespace zor
