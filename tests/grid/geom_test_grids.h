// Small synthetic grids for the geometry and interpolation tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/array.h"
#include "grid/adcirc_grid.h"

namespace zor::test {

// Deterministic pseudo-random numbers in [0, 1).
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : s_(seed) {}
  double next() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t s_;
};

// Cartesian grid of ni x nj cells of size h, cell (i, j) = (j-1)*ni + i with its centre at
// ((i - 0.5) h, (j - 0.5) h). Faces 1 north, 2 east, 3 south, 4 west. Cells listed in `holes`
// (by (i, j)) are left out; every face without an active neighbour gets a ghost cell one cell
// size beyond it, numbered after the active cells.
struct CartGrid {
  int ncells = 0, ncellstot = 0;
  Array1<float> x, y, dx, dy;
  Array1<int> ncface;
  Array2<int> cell2cell, idirface;
  Array2<int> id;  // (ni, nj): cell number, 0 in a hole
};

inline CartGrid make_cart(int ni, int nj, float h,
                          const std::vector<std::pair<int, int>>& holes = {}) {
  CartGrid g;
  g.id.resize(ni, nj, 0);
  auto is_hole = [&](int i, int j) {
    for (auto& p : holes)
      if (p.first == i && p.second == j) return true;
    return false;
  };
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (!is_hole(i, j)) g.id(i, j) = ++g.ncells;
  const int di[5] = {0, 0, 1, 0, -1}, dj[5] = {0, 1, 0, -1, 0};
  int nghost = 0;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (g.id(i, j))
        for (int k = 1; k <= 4; ++k) {
          const int a = i + di[k], b = j + dj[k];
          if (a < 1 || a > ni || b < 1 || b > nj || !g.id(a, b)) ++nghost;
        }
  g.ncellstot = g.ncells + nghost;
  g.x.resize(g.ncellstot);
  g.y.resize(g.ncellstot);
  g.dx.resize(g.ncellstot, h);
  g.dy.resize(g.ncellstot, h);
  g.ncface.resize(g.ncellstot, 0);
  g.cell2cell.resize(g.ncellstot, 4, 0);
  g.idirface.resize(g.ncellstot, 4, 0);
  int next = g.ncells;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int c = g.id(i, j);
      if (!c) continue;
      g.x(c) = (i - 0.5f) * h;
      g.y(c) = (j - 0.5f) * h;
      g.ncface(c) = 4;
      for (int k = 1; k <= 4; ++k) {
        g.idirface(c, k) = k;
        const int a = i + di[k], b = j + dj[k];
        if (a >= 1 && a <= ni && b >= 1 && b <= nj && g.id(a, b)) {
          g.cell2cell(c, k) = g.id(a, b);
        } else {
          const int gh = ++next;
          g.cell2cell(c, k) = gh;
          g.x(gh) = (a - 0.5f) * h;
          g.y(gh) = (b - 0.5f) * h;
          g.cell2cell(gh, (k + 1) % 4 + 1) = c;  // the face back to its cell
        }
      }
    }
  return g;
}

// Triangulated rectangle: (ni+1) x (nj+1) nodes at spacing h, moved at random by up to
// jitter*h inside; each square split into two triangles along alternating diagonals.
inline TriMesh make_tri_mesh(int ni, int nj, float h, float jitter, std::uint64_t seed,
                             float x0 = 0.0f, float y0 = 0.0f) {
  Lcg rng(seed);
  TriMesh m;
  m.np = (ni + 1) * (nj + 1);
  m.ne = 2 * ni * nj;
  m.x.resize(m.np);
  m.y.resize(m.np);
  m.z.resize(m.np, 10.0f);
  auto node = [&](int i, int j) { return j * (ni + 1) + i + 1; };
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i) {
      const bool inner = i > 0 && i < ni && j > 0 && j < nj;
      const float ox = inner ? static_cast<float>((rng.next() - 0.5) * 2 * jitter * h) : 0.0f;
      const float oy = inner ? static_cast<float>((rng.next() - 0.5) * 2 * jitter * h) : 0.0f;
      m.x(node(i, j)) = x0 + i * h + ox;
      m.y(node(i, j)) = y0 + j * h + oy;
    }
  m.elems.resize(m.ne, 3);
  int e = 0;
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if ((i + j) % 2 == 0) {
        ++e, m.elems(e, 1) = a, m.elems(e, 2) = b, m.elems(e, 3) = c;
        ++e, m.elems(e, 1) = a, m.elems(e, 2) = c, m.elems(e, 3) = d;
      } else {
        ++e, m.elems(e, 1) = a, m.elems(e, 2) = b, m.elems(e, 3) = d;
        ++e, m.elems(e, 1) = b, m.elems(e, 2) = c, m.elems(e, 3) = d;
      }
    }
  return m;
}

// Quadrilateral polygon mesh over a jittered node lattice of (ni+1) x (nj+1) nodes: cells
// (i, j) = (j-1)*ni + i with centres at the mean of their corners, faces in the order south,
// east, north, west (counter-clockwise), neighbour 0 across the outer edge; node2cell lists
// the cells around each node counter-clockwise starting south-west.
struct PolyMesh {
  int ncells = 0, nnodes = 0, nmaxcellnode = 4;
  Array1<float> x, y, areap;
  Array1<int> ncface, nncell;
  Array2<int> cell2cell, node2cell;
  float areamin = 0.0f;
};

inline PolyMesh make_poly_mesh(int ni, int nj, float h, float jitter, std::uint64_t seed) {
  TriMesh nodes = make_tri_mesh(ni, nj, h, jitter, seed);
  PolyMesh p;
  p.ncells = ni * nj;
  p.nnodes = nodes.np;
  p.x.resize(p.ncells);
  p.y.resize(p.ncells);
  p.areap.resize(p.ncells);
  p.ncface.resize(p.ncells, 4);
  p.cell2cell.resize(p.ncells, 4, 0);
  p.nncell.resize(p.nnodes, 0);
  p.node2cell.resize(p.nnodes, 4, 0);
  auto node = [&](int i, int j) { return j * (ni + 1) + i + 1; };
  auto cell = [&](int i, int j) {
    return (i < 1 || i > ni || j < 1 || j > nj) ? 0 : (j - 1) * ni + i;
  };
  p.areamin = 1e30f;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int c = cell(i, j);
      const int n[4] = {node(i - 1, j - 1), node(i, j - 1), node(i, j), node(i - 1, j)};
      float sx = 0, sy = 0, a2 = 0;
      for (int k = 0; k < 4; ++k) {
        sx += nodes.x(n[k]);
        sy += nodes.y(n[k]);
        const int k1 = (k + 1) % 4;
        a2 += nodes.x(n[k]) * nodes.y(n[k1]) - nodes.x(n[k1]) * nodes.y(n[k]);
      }
      p.x(c) = sx / 4;
      p.y(c) = sy / 4;
      p.areap(c) = std::fabs(a2) / 2;
      p.areamin = std::min(p.areamin, p.areap(c));
      p.cell2cell(c, 1) = cell(i, j - 1);
      p.cell2cell(c, 2) = cell(i + 1, j);
      p.cell2cell(c, 3) = cell(i, j + 1);
      p.cell2cell(c, 4) = cell(i - 1, j);
    }
  for (int j = 0; j <= nj; ++j)
    for (int i = 0; i <= ni; ++i) {
      const int v = node(i, j);
      for (int c : {cell(i, j), cell(i + 1, j), cell(i + 1, j + 1), cell(i, j + 1)})
        if (c) p.node2cell(v, ++p.nncell(v)) = c;
    }
  return p;
}

}  // namespace zor::test
