#include "output/stat_smoothness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "grid/grid_def.h"

namespace zor {

namespace {

// Term (a) of active cell i (area > 0): the largest and smallest area among the cell and its
// face neighbours with area.
float face_term(int i) {
  const auto& g = grid_def;
  const auto& a = g.areap;
  int imax = i, imin = i;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int j = g.cell2cell(i, k);
    if (j < 1 || !(a(j) > 0.0f)) continue;
    if (a(j) > a(imax)) {
      imax = j;
    } else if (a(j) < a(imin)) {
      imin = j;
    }
  }
  if (imax == imin) return 0.0f;
  const float ddx = g.x(imax) - g.x(imin);
  const float ddy = g.y(imax) - g.y(imin);
  return smoothness_face_term(a(imax), a(imin), std::sqrt(ddx * ddx + ddy * ddy));
}

// k-d tree over the centres of the active cells with area. The cells of a node are the range
// [begin, end) of the tree-ordered copies px, py, pa, id.
class SmoothTree {
 public:
  static constexpr int kLeafSize = 16;
  static constexpr int kNoChild = -1;

  struct Node {
    float xlo, xhi, ylo, yhi;  // bounding box of the centres
    float alo, ahi;            // range of the areas
    double sqrt_alo;
    int begin, end;
    int left = kNoChild, right = kNoChild;
  };

  SmoothTree() {
    const auto& g = grid_def;
    for (int j = 1; j <= g.ncells; ++j) {
      if (g.areap(j) > 0.0f) id_.push_back(j);
    }
    const std::size_t n = id_.size();
    nodes_.reserve(2 * (n / kLeafSize + 1) + 1);
    if (n > 0) build(0, static_cast<int>(n));
    px_.resize(n);
    py_.resize(n);
    pa_.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
      px_[p] = g.x(id_[p]);
      py_[p] = g.y(id_[p]);
      pa_[p] = g.areap(id_[p]);
    }
  }

  // max(s0, term (b) of cell i against every other active cell with area).
  float largest_pair_term(int i, float ai, float xi, float yi, float s0) const {
    float s = s0;
    if (nodes_.empty()) return s;
    const double sqrt_ai = std::sqrt(static_cast<double>(ai));
    // Depth-first, the child of larger bound first; a node is pushed and popped once, so the
    // stack never holds more than one node per tree level plus one.
    std::array<int, 128> stack{};
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& nd = nodes_[static_cast<std::size_t>(stack[--top])];
      if (bound(nd, ai, sqrt_ai, xi, yi) <= s) continue;
      if (nd.left == kNoChild) {
        for (int p = nd.begin; p < nd.end; ++p) {
          const auto q = static_cast<std::size_t>(p);
          if (id_[q] == i) continue;
          s = std::max(s, smoothness_pair_term(ai, pa_[q], xi, yi, px_[q], py_[q]));
        }
        continue;
      }
      const double bl = bound(nodes_[static_cast<std::size_t>(nd.left)], ai, sqrt_ai, xi, yi);
      const double br = bound(nodes_[static_cast<std::size_t>(nd.right)], ai, sqrt_ai, xi, yi);
      const int first = bl >= br ? nd.left : nd.right;
      const int second = bl >= br ? nd.right : nd.left;
      if (std::min(bl, br) > s) stack[top++] = second;
      if (std::max(bl, br) > s) stack[top++] = first;
    }
    return s;
  }

 private:
  // Upper bound of the term (b) that any cell of node nd can give cell i, raised by a margin
  // that covers the rounding of the single-precision term (a few units in the last place).
  static double bound(const Node& nd, float ai, double sqrt_ai, float xi, float yi) {
    double spread = 0.0;
    if (nd.ahi > ai) spread = (static_cast<double>(nd.ahi) - ai) / sqrt_ai;
    if (nd.alo < ai) spread = std::max(spread, (static_cast<double>(ai) - nd.alo) / nd.sqrt_alo);
    if (spread == 0.0) return 0.0;
    const double ox =
        std::max({0.0, static_cast<double>(nd.xlo) - xi, xi - static_cast<double>(nd.xhi)});
    const double oy =
        std::max({0.0, static_cast<double>(nd.ylo) - yi, yi - static_cast<double>(nd.yhi)});
    const double d = std::sqrt(ox * ox + oy * oy);
    if (d == 0.0) return std::numeric_limits<double>::infinity();
    return spread / d * (1.0 + 1.0e-5);
  }

  // Node of the cells id_[begin .. end), split at the median of the wider side of its box.
  int build(int begin, int end) {
    const auto& g = grid_def;
    const int me = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{});
    Node nd{};
    nd.begin = begin;
    nd.end = end;
    nd.xlo = nd.ylo = nd.alo = std::numeric_limits<float>::max();
    nd.xhi = nd.yhi = nd.ahi = std::numeric_limits<float>::lowest();
    for (int p = begin; p < end; ++p) {
      const int j = id_[static_cast<std::size_t>(p)];
      nd.xlo = std::min(nd.xlo, g.x(j));
      nd.xhi = std::max(nd.xhi, g.x(j));
      nd.ylo = std::min(nd.ylo, g.y(j));
      nd.yhi = std::max(nd.yhi, g.y(j));
      nd.alo = std::min(nd.alo, g.areap(j));
      nd.ahi = std::max(nd.ahi, g.areap(j));
    }
    nd.sqrt_alo = std::sqrt(static_cast<double>(nd.alo));
    if (end - begin > kLeafSize) {
      const bool along_x = nd.xhi - nd.xlo >= nd.yhi - nd.ylo;
      const int mid = begin + (end - begin) / 2;
      auto first = id_.begin() + begin;
      std::nth_element(first, id_.begin() + mid, id_.begin() + end,
                       [&](int a, int b) { return along_x ? g.x(a) < g.x(b) : g.y(a) < g.y(b); });
      nd.left = build(begin, mid);
      nd.right = build(mid, end);
    }
    nodes_[static_cast<std::size_t>(me)] = nd;
    return me;
  }

  std::vector<int> id_;
  std::vector<float> px_, py_, pa_;
  std::vector<Node> nodes_;
};

void size_field(Array1<float>& s) {
  const int nt = grid_def.ncellstot;
  if (s.size() != nt) s.resize(nt, 0.0f);
  s.fill(0.0f);
}

}  // namespace

void smoothness_field(Array1<float>& s) {
  const auto& g = grid_def;
  size_field(s);
  const SmoothTree tree;
  // The work per cell varies with the grading around it: cells are handed out in small chunks.
#pragma omp parallel for schedule(dynamic, 256)
  for (int i = 1; i <= g.ncells; ++i) {
    const float ai = g.areap(i);
    if (!(ai > 0.0f)) continue;
    s(i) = tree.largest_pair_term(i, ai, g.x(i), g.y(i), face_term(i));
  }
}

void smoothness_field_scan(Array1<float>& s) {
  const auto& g = grid_def;
  const auto& a = g.areap;
  size_field(s);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= g.ncells; ++i) {
    const float ai = a(i);
    if (!(ai > 0.0f)) continue;
    float si = face_term(i);
    for (int j = 1; j <= g.ncells; ++j) {
      if (j == i || !(a(j) > 0.0f)) continue;
      si = std::max(si, smoothness_pair_term(ai, a(j), g.x(i), g.y(i), g.x(j), g.y(j)));
    }
    s(i) = si;
  }
}

}  // namespace zor
