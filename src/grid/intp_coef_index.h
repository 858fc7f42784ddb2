// Uniform bucket grids that replace the scans of the weight-set builders without changing
// their result.
//
// Every scan of a builder asks one of two questions of items numbered in scan order (keys):
//  - "the first item, in scan order, that accepts the point" (matching cell, containing
//    triangle, block or polygon): BoxIndex. Each item is registered with a box that holds
//    every point its test can accept (padded against rounding); the point's bucket then holds
//    every item that can accept it, in ascending key order, so the first acceptance found there
//    is the first of the whole scan.
//  - "the nearest item, the first in scan order among equally near ones, strictly nearer than
//    a starting distance": PointIndex, searching rings of buckets outwards until no unvisited
//    bucket can hold an item as near as the best so far.
// Items with coordinates that are not finite are visited for every query, so nothing the scan
// could find is ever missed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace zor {

struct IndexBox {
  double xmin, xmax, ymin, ymax;
};

// The box [xmin, xmax] x [ymin, ymax] widened against single-precision rounding of the tests:
// by 2e-3 of its size and 1e-5 of its coordinates' magnitude.
IndexBox padded_box(double xmin, double xmax, double ymin, double ymax);

class BucketGrid {
 public:
  // Buckets over the extent of the given boxes, about `target` buckets in all with sides not
  // smaller than `min_side`.
  void setup(const std::vector<IndexBox>& boxes, double target, double min_side);
  int nbx() const { return nbx_; }
  int nby() const { return nby_; }
  int bx(double x) const;
  int by(double y) const;
  double x0() const { return x0_; }
  double y0() const { return y0_; }
  double wx() const { return wx_; }
  double wy() const { return wy_; }

 private:
  double x0_ = 0.0, y0_ = 0.0, wx_ = 1.0, wy_ = 1.0;
  int nbx_ = 1, nby_ = 1;
};

class BoxIndex {
 public:
  // Registers item keys[k] with boxes[k]; keys must ascend with k (scan order).
  void build(const std::vector<IndexBox>& boxes, const std::vector<std::int64_t>& keys);
  // The smallest key whose box holds (px, py) and that `accept(key)` takes, or -1.
  template <class Accept>
  std::int64_t first(double px, double py, Accept&& accept) const {
    const int b = grid_.by(py) * grid_.nbx() + grid_.bx(px);
    std::size_t i = start_[b], iend = start_[b + 1];
    std::size_t a = 0, aend = always_.size();
    while (i < iend || a < aend) {
      std::uint32_t item;
      if (a >= aend || (i < iend && items_[i] < always_[a]))
        item = items_[i++];
      else
        item = always_[a++];
      const IndexBox& bb = boxes_[item];
      if (px < bb.xmin || px > bb.xmax || py < bb.ymin || py > bb.ymax) continue;
      if (accept(keys_[item])) return keys_[item];
    }
    return -1;
  }

 private:
  BucketGrid grid_;
  std::vector<IndexBox> boxes_;
  std::vector<std::int64_t> keys_;
  std::vector<std::size_t> start_;     // bucket b holds items_[start_[b] .. start_[b+1])
  std::vector<std::uint32_t> items_;   // item numbers, ascending within a bucket
  std::vector<std::uint32_t> always_;  // items with non-finite boxes, ascending
};

class PointIndex {
 public:
  // Registers item keys[k] at (xs[k], ys[k]); keys ascend with k (scan order).
  void build(const std::vector<double>& xs, const std::vector<double>& ys,
             const std::vector<std::int64_t>& keys);
  // The key of the item with the smallest distance dist(key) < start, the smallest key among
  // equal distances, or -1. dist must be the builder's own distance of the item's point.
  template <class Dist>
  std::int64_t nearest(double px, double py, float start, Dist&& dist) const {
    float best = start;
    std::int64_t best_key = -1;
    auto visit = [&](std::uint32_t item) {
      const float d = dist(keys_[item]);
      if (d < best || (d == best && best_key >= 0 && keys_[item] < best_key)) {
        best = d;
        best_key = keys_[item];
      }
    };
    for (std::uint32_t item : always_) visit(item);
    if (items_.empty()) return best_key;
    const int cx = grid_.bx(px), cy = grid_.by(py);
    const int nbx = grid_.nbx(), nby = grid_.nby();
    const int rmax = std::max({cx, nbx - 1 - cx, cy, nby - 1 - cy});
    for (int r = 0; r <= rmax; ++r) {
      const int ilo = cx - r, ihi = cx + r, jlo = cy - r, jhi = cy + r;
      for (int j = std::max(jlo, 0); j <= std::min(jhi, nby - 1); ++j) {
        const bool edge_row = (j == jlo || j == jhi);
        for (int i = std::max(ilo, 0); i <= std::min(ihi, nbx - 1); ++i) {
          if (!edge_row && i != ilo && i != ihi) continue;
          const int b = j * nbx + i;
          for (std::size_t k = start_[b]; k < start_[b + 1]; ++k) visit(items_[k]);
        }
      }
      // Every unvisited item lies beyond the block of buckets searched so far.
      double lb = std::numeric_limits<double>::infinity();
      if (ilo - 1 >= 0) lb = std::min(lb, px - (grid_.x0() + ilo * grid_.wx()));
      if (ihi + 1 <= nbx - 1) lb = std::min(lb, grid_.x0() + (ihi + 1) * grid_.wx() - px);
      if (jlo - 1 >= 0) lb = std::min(lb, py - (grid_.y0() + jlo * grid_.wy()));
      if (jhi + 1 <= nby - 1) lb = std::min(lb, grid_.y0() + (jhi + 1) * grid_.wy() - py);
      if (lb == std::numeric_limits<double>::infinity()) break;
      if (best_key >= 0 && lb > 0.0 && lb * (1.0 - 1e-5) > static_cast<double>(best) + 1e-7) break;
    }
    return best_key;
  }

 private:
  BucketGrid grid_;
  std::vector<std::int64_t> keys_;
  std::vector<std::size_t> start_;
  std::vector<std::uint32_t> items_;
  std::vector<std::uint32_t> always_;
};

}  // namespace zor
