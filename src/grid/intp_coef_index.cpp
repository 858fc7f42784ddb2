/*
 * Sorts boxes and points into uniform grids of buckets, so that a query reads a few buckets
 * instead of the full list. Both builds follow one pattern: BucketGrid::setup fixes the origin,
 * widths and counts, a first pass counts items per bucket, running sums turn the counts into
 * offsets, and a second pass writes the item numbers. Items kept out of the buckets go to always_.
 * Item numbers are input positions written in ascending order, which BoxIndex::first relies on
 * when it merges the two lists. A build must precede the first query.
 */
#include "grid/intp_coef_index.h"

#include <algorithm>

namespace zor {

namespace {

bool finite_box(const IndexBox& b) {
  return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) &&
         std::isfinite(b.ymax) && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

// Boxes spanning more buckets than this go to the list visited by every query.
constexpr long kMaxSpan = 1024;

}  // namespace

IndexBox padded_box(double xmin, double xmax, double ymin, double ymax) {
  const double size = std::max(xmax - xmin, ymax - ymin);
  const double mag = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
  // A box of 100 by 50 with no coordinate beyond 100 is widened by 0.2 + 0.001 + 0.000001 on each
  // side. The last term keeps the pad above zero for a single point at the origin.
  const double pad = 2e-3 * size + 1e-5 * mag + 1e-6;
  return {xmin - pad, xmax + pad, ymin - pad, ymax + pad};
}

void BucketGrid::setup(const std::vector<IndexBox>& boxes, double target, double min_side) {
  double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin;
  double ymin = xmin, ymax = -xmin;
  for (const auto& b : boxes) {
    if (!finite_box(b)) continue;
    xmin = std::min(xmin, b.xmin);
    xmax = std::max(xmax, b.xmax);
    ymin = std::min(ymin, b.ymin);
    ymax = std::max(ymax, b.ymax);
  }
  // With no finite box the infinite start values survive, and one bucket of side 1 takes every
  // lookup.
  if (!(xmin <= xmax)) {
    x0_ = y0_ = 0.0;
    wx_ = wy_ = 1.0;
    nbx_ = nby_ = 1;
    return;
  }
  const double lx = std::max(xmax - xmin, 1e-30), ly = std::max(ymax - ymin, 1e-30);
  target = std::clamp(target, 1.0, 4.0e6);
  double side = std::sqrt(lx * ly / target);
  // Items along a straight line (a boundary string on a grid edge) have an extent of zero
  // across it: the side is then set by the length alone, about `target` buckets along the
  // line, never thousands of slivers that each nearest search would walk.
  side = std::max({side, min_side, std::max(lx, ly) / 4096.0, std::max(lx, ly) / target});
  nbx_ = static_cast<int>(std::clamp(std::ceil(lx / side), 1.0, 4096.0));
  nby_ = static_cast<int>(std::clamp(std::ceil(ly / side), 1.0, 4096.0));
  x0_ = xmin;
  y0_ = ymin;
  wx_ = lx / nbx_;
  wy_ = ly / nby_;
  if (!(wx_ > 0.0)) wx_ = 1.0;
  if (!(wy_ > 0.0)) wy_ = 1.0;
}

// A point outside the extent lands in an edge bucket. The result never falls as x grows, so the
// buckets from xmin to xmax of a box include that of any x between them. The upper limit is tested
// before the cast, as a distant value may not fit an int.
int BucketGrid::bx(double x) const {
  const double t = std::floor((x - x0_) / wx_);
  if (!(t > 0.0)) return 0;  // also a coordinate that is not a number
  return t >= nbx_ - 1 ? nbx_ - 1 : static_cast<int>(t);
}

int BucketGrid::by(double y) const {
  const double t = std::floor((y - y0_) / wy_);
  if (!(t > 0.0)) return 0;
  return t >= nby_ - 1 ? nby_ - 1 : static_cast<int>(t);
}

void BoxIndex::build(const std::vector<IndexBox>& boxes, const std::vector<std::int64_t>& keys) {
  boxes_ = boxes;
  keys_ = keys;
  // Bucket side: the median box extent, so that a typical item falls in a few buckets.
  std::vector<double> sides;
  sides.reserve(boxes.size());
  for (const auto& b : boxes)
    if (finite_box(b)) sides.push_back(std::max(b.xmax - b.xmin, b.ymax - b.ymin));
  double median = 0.0;
  if (!sides.empty()) {
    std::nth_element(sides.begin(), sides.begin() + sides.size() / 2, sides.end());
    median = sides[sides.size() / 2];
  }
  grid_.setup(boxes, static_cast<double>(sides.size()), median);
  const int nb = grid_.nbx() * grid_.nby();
  std::vector<std::size_t> count(static_cast<std::size_t>(nb) + 1, 0);
  always_.clear();
  // Two passes: count, then fill; items go in ascending order into every bucket they span.
  auto span_of = [&](const IndexBox& b, int& i0, int& i1, int& j0, int& j1) {
    i0 = grid_.bx(b.xmin);
    i1 = grid_.bx(b.xmax);
    j0 = grid_.by(b.ymin);
    j1 = grid_.by(b.ymax);
    return static_cast<long>(i1 - i0 + 1) * static_cast<long>(j1 - j0 + 1);
  };
  // Keeps the first pass's choice, so that the second pass writes exactly the items that were
  // counted.
  std::vector<char> big(boxes.size(), 0);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    int i0, i1, j0, j1;
    // The finite test comes first because bx and by would turn an infinite edge into an ordinary
    // edge bucket. A span of 32 by 32 is still registered, 33 by 32 is not.
    if (!finite_box(boxes[k]) || span_of(boxes[k], i0, i1, j0, j1) > kMaxSpan) {
      big[k] = 1;
      always_.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) ++count[static_cast<std::size_t>(j * grid_.nbx() + i)];
  }
  start_.assign(static_cast<std::size_t>(nb) + 1, 0);
  // Counts of 2, 0, 3 give offsets 0, 2, 2, 5; an empty bucket has equal start and end.
  for (int b = 0; b < nb; ++b) start_[b + 1] = start_[b] + count[b];
  items_.assign(start_[nb], 0);
  std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    if (big[k]) continue;
    int i0, i1, j0, j1;
    span_of(boxes[k], i0, i1, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        items_[fill[static_cast<std::size_t>(j * grid_.nbx() + i)]++] =
            static_cast<std::uint32_t>(k);
  }
}

void PointIndex::build(const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::vector<std::int64_t>& keys) {
  keys_ = keys;
  std::vector<IndexBox> boxes(xs.size());
  for (std::size_t k = 0; k < xs.size(); ++k) boxes[k] = {xs[k], xs[k], ys[k], ys[k]};
  // Points have no extent, so no least side is set; half as many buckets as points aims at two
  // points per bucket.
  grid_.setup(boxes, static_cast<double>(xs.size()) / 2.0, 0.0);
  const int nb = grid_.nbx() * grid_.nby();
  std::vector<std::size_t> count(static_cast<std::size_t>(nb), 0);
  always_.clear();
  std::vector<int> bucket(xs.size(), -1);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) {
      always_.push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    // Numbered row by row, as nearest() reads the buckets; -1 stays for points in always_.
    bucket[k] = grid_.by(ys[k]) * grid_.nbx() + grid_.bx(xs[k]);
    ++count[static_cast<std::size_t>(bucket[k])];
  }
  start_.assign(static_cast<std::size_t>(nb) + 1, 0);
  for (int b = 0; b < nb; ++b) start_[b + 1] = start_[b] + count[b];
  items_.assign(start_[nb], 0);
  std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
  for (std::size_t k = 0; k < xs.size(); ++k)
    if (bucket[k] >= 0)
      items_[fill[static_cast<std::size_t>(bucket[k])]++] = static_cast<std::uint32_t>(k);
}

}  // namespace zor
