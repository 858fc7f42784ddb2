// The two searches of the weight-set builders, run either as the plain scan over the keys in
// order or through a bucket index; both return the same key (see intp_coef_index.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "grid/intp_coef_index.h"
#include "grid/intp_coef_lib.h"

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

inline constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace zor
