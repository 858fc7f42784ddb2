// Elements that overlap, found through buckets per size class and the separating-axis test.
#include "grid/mesh_overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <unordered_map>

namespace zor {

namespace mesh_overlap_parts {

// An overlap thinner than this part of the thinner element is let be.
constexpr double kOverlapSlack = 1.0e-3;
// An element whose area is below this part of its longest side squared has none (the
// geometry's rule); a corner whose turn is below it (relative to the element's size squared)
// is straight.
constexpr double kNoArea = 1.0e-6;

// One convex piece of an element: 3 or 4 node ids.
struct Piece {
  std::array<int, 4> node{};
  int n = 0;
};

struct Element {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double thickness = 0;  // area / longest side
  int level = -1;        // size class; -1: no area, not compared
  std::array<Piece, 2> piece{};
  int npieces = 0;
};

// Vertices of a piece relative to (x0, y0).
struct Local {
  std::array<double, 4> x{}, y{};
  int n = 0;
};

Local local_of(const MeshPolygons& m, const Piece& p, double x0, double y0) {
  Local l;
  l.n = p.n;
  for (int k = 0; k < p.n; ++k) {
    const auto j = static_cast<std::size_t>(p.node[static_cast<std::size_t>(k)] - 1);
    l.x[static_cast<std::size_t>(k)] = m.x[j] - x0;
    l.y[static_cast<std::size_t>(k)] = m.y[j] - y0;
  }
  return l;
}

// Whether a side of s separates s and t, their overlap along its normal being at most `slack`
// (a length).
bool separated_by_a_side_of(const Local& s, const Local& t, double slack) {
  for (int k = 0; k < s.n; ++k) {
    const auto k0 = static_cast<std::size_t>(k), k1 = static_cast<std::size_t>((k + 1) % s.n);
    const double nx = -(s.y[k1] - s.y[k0]), ny = s.x[k1] - s.x[k0];
    const double len = std::hypot(nx, ny);
    if (!(len > 0.0)) continue;
    auto range = [&](const Local& p) {
      double lo = p.x[0] * nx + p.y[0] * ny, hi = lo;
      for (std::size_t v = 1; v < static_cast<std::size_t>(p.n); ++v) {
        const double d = p.x[v] * nx + p.y[v] * ny;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
      return std::pair{lo, hi};
    };
    const auto [slo, shi] = range(s);
    const auto [tlo, thi] = range(t);
    if (std::min(shi, thi) - std::max(slo, tlo) <= slack * len) return true;
  }
  return false;
}

// Separating-axis test of two convex polygons: their insides overlap unless a side of one
// separates them.
bool pieces_overlap(const Local& p, const Local& q, double slack) {
  return !separated_by_a_side_of(p, q, slack) && !separated_by_a_side_of(q, p, slack);
}

// The element's box, thickness and convex pieces; false when the quadrilateral's sides cross.
bool shape(const MeshPolygons& m, const std::array<int, 4>& ids, Element& e) {
  const int n = ids[3] > 0 ? 4 : 3;
  Piece whole;
  whole.n = n;
  whole.node = ids;
  const auto j0 = static_cast<std::size_t>(ids[0] - 1);
  const Local v = local_of(m, whole, m.x[j0], m.y[j0]);
  double area2 = 0.0, longest = 0.0;
  e.xmin = e.xmax = m.x[j0];
  e.ymin = e.ymax = m.y[j0];
  for (int k = 0; k < n; ++k) {
    const auto a = static_cast<std::size_t>(k), b = static_cast<std::size_t>((k + 1) % n);
    area2 += v.x[a] * v.y[b] - v.x[b] * v.y[a];
    longest = std::max(longest, std::hypot(v.x[b] - v.x[a], v.y[b] - v.y[a]));
    e.xmin = std::min(e.xmin, m.x[j0] + v.x[a]);
    e.xmax = std::max(e.xmax, m.x[j0] + v.x[a]);
    e.ymin = std::min(e.ymin, m.y[j0] + v.y[a]);
    e.ymax = std::max(e.ymax, m.y[j0] + v.y[a]);
  }
  const double tiny = kNoArea * longest * longest;
  if (n == 4) {
    // Sides that cross: 1-2 with 3-4, or 2-3 with 4-1, each pair's ends on opposite sides of
    // the other (a quadrilateral of two equal lobes has no area left to judge it by).
    auto turn = [&](int a, int b, int c) {
      const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b),
                 k = static_cast<std::size_t>(c);
      return (v.x[j] - v.x[i]) * (v.y[k] - v.y[i]) - (v.y[j] - v.y[i]) * (v.x[k] - v.x[i]);
    };
    auto cross = [&](int a, int b, int c, int d) {
      return turn(a, b, c) * turn(a, b, d) < -tiny * tiny &&
             turn(c, d, a) * turn(c, d, b) < -tiny * tiny;
    };
    if (cross(0, 1, 2, 3) || cross(1, 2, 3, 0)) return false;
  }
  const double area = 0.5 * std::fabs(area2);
  if (!(area > tiny)) return true;  // no area: level stays -1
  e.thickness = area / longest;
  e.piece[0] = whole;
  e.npieces = 1;
  e.level = 0;
  if (n == 3) return true;
  // A simple quadrilateral has at most one reflex corner, whose turn is against the element's
  // sense.
  int reflex = 0, at = 0;
  for (int k = 0; k < 4; ++k) {
    const auto p = static_cast<std::size_t>((k + 3) % 4), c = static_cast<std::size_t>(k),
               q = static_cast<std::size_t>((k + 1) % 4);
    const double turn =
        (v.x[c] - v.x[p]) * (v.y[q] - v.y[c]) - (v.y[c] - v.y[p]) * (v.x[q] - v.x[c]);
    if ((area2 > 0.0 ? turn : -turn) < -tiny) {
      ++reflex;
      at = k;
    }
  }
  if (reflex >= 2) return false;
  if (reflex == 1) {
    // Two triangles meeting on the diagonal from the reflex corner.
    auto id = [&](int k) { return ids[static_cast<std::size_t>(k % 4)]; };
    e.piece[0] = Piece{{id(at), id(at + 1), id(at + 2), 0}, 3};
    e.piece[1] = Piece{{id(at), id(at + 2), id(at + 3), 0}, 3};
    e.npieces = 2;
  }
  return true;
}

using BucketKey = std::tuple<int, std::int64_t, std::int64_t>;  // size class, column, row

struct BucketHash {
  std::size_t operator()(const BucketKey& k) const {
    const auto [level, c, r] = k;
    std::uint64_t h = static_cast<std::uint64_t>(level) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(r) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

}  // namespace mesh_overlap_parts

MeshOverlap mesh_overlap(const MeshPolygons& mesh) {
  using namespace mesh_overlap_parts;
  const int ne = static_cast<int>(mesh.nodes.size());
  std::vector<Element> el(static_cast<std::size_t>(ne) + 1);
  for (int i = 1; i <= ne; ++i)
    if (!shape(mesh, mesh.nodes[static_cast<std::size_t>(i - 1)], el[static_cast<std::size_t>(i)]))
      return {MeshOverlap::Kind::crossed, i, 0};

  // Size classes: class L holds the elements whose larger side lies in (base 2^(L-1), base 2^L].
  double base = 0.0, x0 = 0.0, y0 = 0.0;
  bool first = true;
  for (int i = 1; i <= ne; ++i) {
    const Element& e = el[static_cast<std::size_t>(i)];
    if (e.level < 0) continue;
    const double size = std::max(e.xmax - e.xmin, e.ymax - e.ymin);
    base = first ? size : std::min(base, size);
    x0 = first ? e.xmin : std::min(x0, e.xmin);
    y0 = first ? e.ymin : std::min(y0, e.ymin);
    first = false;
  }
  if (first) return {};
  constexpr int kTopClass = 60;
  auto bucket_side = [&](int level) { return std::ldexp(base, level); };
  std::vector<std::pair<BucketKey, int>> table;
  table.reserve(static_cast<std::size_t>(ne));
  // The box round each class's elements: an element looks in a class only where the class has
  // elements (a graded mesh's classes lie in bands).
  struct ClassBox {
    bool used = false;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  };
  std::vector<ClassBox> classes(kTopClass + 1);
  for (int i = 1; i <= ne; ++i) {
    Element& e = el[static_cast<std::size_t>(i)];
    if (e.level < 0) continue;
    const double size = std::max(e.xmax - e.xmin, e.ymax - e.ymin);
    int level = 0;
    while (level < kTopClass && bucket_side(level) < size) ++level;
    e.level = level;
    const double side = bucket_side(level);
    table.push_back({BucketKey{level, static_cast<std::int64_t>(std::floor((e.xmin - x0) / side)),
                               static_cast<std::int64_t>(std::floor((e.ymin - y0) / side))},
                     i});
    ClassBox& box = classes[static_cast<std::size_t>(level)];
    box.xmin = box.used ? std::min(box.xmin, e.xmin) : e.xmin;
    box.ymin = box.used ? std::min(box.ymin, e.ymin) : e.ymin;
    box.xmax = box.used ? std::max(box.xmax, e.xmax) : e.xmax;
    box.ymax = box.used ? std::max(box.ymax, e.ymax) : e.ymax;
    box.used = true;
  }
  std::sort(table.begin(), table.end());
  // Each bucket's run of the sorted table.
  std::unordered_map<BucketKey, std::pair<std::size_t, std::size_t>, BucketHash> bucket;
  bucket.reserve(table.size());
  for (std::size_t k = 0; k < table.size();) {
    std::size_t end = k + 1;
    while (end < table.size() && table[end].first == table[k].first) ++end;
    bucket.emplace(table[k].first, std::pair{k, end});
    k = end;
  }

  for (int a = 1; a <= ne; ++a) {
    const Element& ea = el[static_cast<std::size_t>(a)];
    if (ea.level < 0) continue;
    for (int level = ea.level; level <= kTopClass; ++level) {
      const ClassBox& box = classes[static_cast<std::size_t>(level)];
      if (!box.used || box.xmin > ea.xmax || box.xmax < ea.xmin || box.ymin > ea.ymax ||
          box.ymax < ea.ymin)
        continue;
      // An element of this class filed in bucket (c, r) reaches at most into (c + 1, r + 1).
      const double side = bucket_side(level);
      const auto c0 = static_cast<std::int64_t>(std::floor((ea.xmin - x0) / side)) - 1;
      const auto c1 = static_cast<std::int64_t>(std::floor((ea.xmax - x0) / side));
      const auto r0 = static_cast<std::int64_t>(std::floor((ea.ymin - y0) / side)) - 1;
      const auto r1 = static_cast<std::int64_t>(std::floor((ea.ymax - y0) / side));
      for (std::int64_t c = c0; c <= c1; ++c) {
        for (std::int64_t r = r0; r <= r1; ++r) {
          const auto found = bucket.find(BucketKey{level, c, r});
          if (found == bucket.end()) continue;
          for (std::size_t k = found->second.first; k < found->second.second; ++k) {
            const int b = table[k].second;
            // A pair of one class is compared once, from its lower number.
            if (b == a || (level == ea.level && b < a)) continue;
            const Element& eb = el[static_cast<std::size_t>(b)];
            if (eb.xmin > ea.xmax || eb.xmax < ea.xmin || eb.ymin > ea.ymax || eb.ymax < ea.ymin)
              continue;
            const double slack = kOverlapSlack * std::min(ea.thickness, eb.thickness);
            const auto j0 = static_cast<std::size_t>(ea.piece[0].node[0] - 1);
            const double ox = mesh.x[j0], oy = mesh.y[j0];
            for (int pa = 0; pa < ea.npieces; ++pa)
              for (int pb = 0; pb < eb.npieces; ++pb)
                if (pieces_overlap(local_of(mesh, ea.piece[static_cast<std::size_t>(pa)], ox, oy),
                                   local_of(mesh, eb.piece[static_cast<std::size_t>(pb)], ox, oy),
                                   slack))
                  return {MeshOverlap::Kind::overlap, std::min(a, b), std::max(a, b)};
          }
        }
      }
    }
  }
  return {};
}

}  // namespace zor
