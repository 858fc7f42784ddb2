// Small synthetic grids for the tests of the grid operators, built straight into grid_def
// with the face conventions of the grid model (independently of the grid readers):
//   - rectangle grids: cells given as rectangles tiling a rectangle (a Cartesian grid, or a
//     telescoping grid where a cell meets two half-size neighbours on a side), one ghost
//     cell behind every side on the edge of the grid;
//   - meshes: nodes and polygons, one ghost cell behind every boundary edge, with the face
//     geometry of the grid's mesh geometry.
// Every cell starts wet (flow_def.iwet = 1) and the skewness correction on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "grid/intp_face_lib.h"
#include "solvers/solver_def.h"

namespace zor::test {

struct Rect {
  double x0, y0, w, h;  // lower-left corner and size
};

inline void reset_modules() {
  grid_def = GridDef{};
  GRID_DEFAULTS();
  flow_def = FlowDef{};
  // The per-equation solver settings take their defaults with the flow state.
  const SolverDef solver_defaults;
  solver_def.niterslv = solver_defaults.niterslv;
  solver_def.niterslvset = solver_defaults.niterslvset;
  solver_def.relaxslv = solver_defaults.relaxslv;
  solver_def.sorcoef = solver_defaults.sorcoef;
  der_def = DerDef{};
  der_lib = DerLib{};
  intp_lib = IntpLib{};
}

inline void size_flow_state() {
  const auto& g = grid_def;
  flow_def.iwet.resize(g.ncellstot, 1);
  flow_def.acoef.resize(g.ncellstot, g.nmaxfaces, 0.0f);
  flow_def.flux.resize(g.ncellstot, g.nmaxfaces, 0.0f);
  size_flow_scratch();
}

// A grid of rectangles. nmaxfaces 4 and stencil widths 2 for a Cartesian grid, 6 and 4 for a
// telescoping one. Faces of a cell run clockwise from the north-west as on a telescoping
// grid: north (west to east), east (north to south), south (east to west), west (south to
// north); a Cartesian cell thus has faces 1 N, 2 E, 3 S, 4 W.
inline void make_rect_grid(const std::vector<Rect>& cells, bool telescoping = false) {
  reset_modules();
  auto& g = grid_def;
  const int nc = static_cast<int>(cells.size());
  const double eps = 1e-9;
  struct Face {
    int nb;  // neighbour cell (index into cells, 0-based) or -1 for a ghost
    int dir;
  };
  std::vector<std::vector<Face>> faces(nc);
  for (int c = 0; c < nc; ++c) {
    const Rect& r = cells[c];
    for (int dir = 1; dir <= 4; ++dir) {
      std::vector<std::pair<double, int>> side;  // (sort key, neighbour)
      for (int o = 0; o < nc; ++o) {
        if (o == c) continue;
        const Rect& q = cells[o];
        bool touch = false;
        double key = 0;
        if (dir == kNorth || dir == kSouth) {
          const double line = dir == kNorth ? r.y0 + r.h : r.y0;
          const double other = dir == kNorth ? q.y0 : q.y0 + q.h;
          const double lo = std::max(r.x0, q.x0), hi = std::min(r.x0 + r.w, q.x0 + q.w);
          touch = std::fabs(line - other) < eps && hi - lo > eps;
          key = dir == kNorth ? q.x0 : -q.x0;
        } else {
          const double line = dir == kEast ? r.x0 + r.w : r.x0;
          const double other = dir == kEast ? q.x0 : q.x0 + q.w;
          const double lo = std::max(r.y0, q.y0), hi = std::min(r.y0 + r.h, q.y0 + q.h);
          touch = std::fabs(line - other) < eps && hi - lo > eps;
          key = dir == kEast ? -q.y0 : q.y0;
        }
        if (touch) side.push_back({key, o});
      }
      std::sort(side.begin(), side.end());
      if (side.empty()) faces[c].push_back({-1, dir});
      for (auto& s : side) faces[c].push_back({s.second, dir});
    }
  }
  int nghost = 0;
  for (auto& f : faces)
    for (auto& e : f)
      if (e.nb < 0) ++nghost;

  g.igridtype = telescoping ? 1 : 0;
  g.nmaxfaces = telescoping ? 6 : 4;
  g.nstencx = g.nstency = telescoping ? 4 : 2;
  g.ncellsfull = g.ncells = nc;
  g.ncellstot = nc + nghost;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  for (auto* a : {&g.x, &g.y, &g.dx, &g.dy, &g.areap, &g.zb, &g.dzbx, &g.dzby}) a->resize(nt, 0.0f);
  for (auto* a : {&g.ncface, &g.nfaceown, &g.nxface, &g.nyface}) a->resize(nt, 0);
  for (auto* a : {&g.cell2cell, &g.idirface, &g.llec2llec, &g.kfaceown, &g.kxface, &g.kyface})
    a->resize(nt, mf, 0);
  for (auto* a : {&g.zbk, &g.ds, &g.dcc, &g.fnx, &g.fny, &g.dn, &g.dnx, &g.dny, &g.rx, &g.ry,
                  &g.rnx, &g.rny, &g.rpx, &g.rpy, &g.dsx, &g.dsy, &g.dsxy})
    a->resize(nt, mf, 0.0f);

  int ghost = nc;
  for (int c = 0; c < nc; ++c) {
    const int i = c + 1;
    const Rect& r = cells[c];
    g.x(i) = static_cast<float>(r.x0 + r.w / 2);
    g.y(i) = static_cast<float>(r.y0 + r.h / 2);
    g.dx(i) = static_cast<float>(r.w);
    g.dy(i) = static_cast<float>(r.h);
    g.ncface(i) = static_cast<int>(faces[c].size());
    for (int k = 1; k <= g.ncface(i); ++k) {
      const Face& f = faces[c][k - 1];
      g.idirface(i, k) = f.dir;
      if (f.nb >= 0) {
        g.cell2cell(i, k) = f.nb + 1;
        continue;
      }
      const int gh = ++ghost;
      g.cell2cell(i, k) = gh;
      g.ncface(gh) = 4;
      g.cell2cell(gh, g.idiropp(f.dir)) = i;
      g.dx(gh) = g.dx(i);
      g.dy(gh) = g.dy(i);
      const double sx = f.dir == kEast ? r.w : f.dir == kWest ? -r.w : 0;
      const double sy = f.dir == kNorth ? r.h : f.dir == kSouth ? -r.h : 0;
      g.x(gh) = static_cast<float>(r.x0 + r.w / 2 + sx);
      g.y(gh) = static_cast<float>(r.y0 + r.h / 2 + sy);
    }
  }
  for (int i = 1; i <= nt; ++i) g.areap(i) = g.dx(i) * g.dy(i);

  // Back faces, face geometry, regular and joint cells, ownership.
  std::vector<int> joint(nt + 1, 0);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      const int dir = g.idirface(i, k);
      if (nb <= nc) {
        for (int kk = 1; kk <= g.ncface(nb); ++kk)
          if (g.cell2cell(nb, kk) == i) g.llec2llec(i, k) = kk;
        const float ratio =
            (dir == kEast || dir == kWest) ? g.dy(i) / g.dy(nb) : g.dx(i) / g.dx(nb);
        if (ratio > 1.2f || ratio < 0.8f) joint[i] = joint[nb] = 1;
      } else {
        g.llec2llec(i, k) = g.idiropp(dir);
      }
      const bool ns = dir == kNorth || dir == kSouth;
      g.ds(i, k) = ns ? std::min(g.dx(i), g.dx(nb)) : std::min(g.dy(i), g.dy(nb));
      g.dn(i, k) = ns ? std::fabs(g.y(nb) - g.y(i)) : std::fabs(g.x(nb) - g.x(i));
      g.fnx(i, k) = dir == kEast ? 1.0f : dir == kWest ? -1.0f : 0.0f;
      g.fny(i, k) = dir == kNorth ? 1.0f : dir == kSouth ? -1.0f : 0.0f;
      g.rx(i, k) = ns ? g.x(nb) - g.x(i) : 0.5f * g.dx(i) * g.fnx(i, k);
      g.ry(i, k) = ns ? 0.5f * g.dy(i) * g.fny(i, k) : g.y(nb) - g.y(i);
      g.rnx(i, k) = g.fnx(i, k) * std::fabs(g.rx(i, k));
      g.rny(i, k) = g.fny(i, k) * std::fabs(g.ry(i, k));
      g.rpx(i, k) = g.rx(i, k) - g.rnx(i, k);
      g.rpy(i, k) = g.ry(i, k) - g.rny(i, k);
      g.dnx(i, k) = g.fnx(i, k) * g.dn(i, k);
      g.dny(i, k) = g.fny(i, k) * g.dn(i, k);
      g.dsx(i, k) = g.fnx(i, k) * g.ds(i, k);
      g.dsy(i, k) = g.fny(i, k) * g.ds(i, k);
      g.dsxy(i, k) = g.ds(i, k) / g.dn(i, k);
      g.dcc(i, k) = std::hypot(g.x(i) - g.x(nb), g.y(i) - g.y(nb));
    }
  }
  std::vector<int> reg, jnt;
  for (int i = 1; i <= nc; ++i) (joint[i] ? jnt : reg).push_back(i);
  g.ncellsreg = static_cast<int>(reg.size());
  g.ncellsjnt = static_cast<int>(jnt.size());
  g.idreg.resize(g.ncellsreg);
  g.idjnt.resize(g.ncellsjnt);
  for (int m = 1; m <= g.ncellsreg; ++m) g.idreg(m) = reg[m - 1];
  for (int m = 1; m <= g.ncellsjnt; ++m) g.idjnt(m) = jnt[m - 1];

  Array2<int> flag(nt, mf, 1);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      if (flag(i, k) != 1) continue;
      flag(i, k) = 0;
      flag(g.cell2cell(i, k), g.llec2llec(i, k)) = 0;
      g.kfaceown(i, ++g.nfaceown(i)) = k;
      const int dir = g.idirface(i, k);
      if (dir == kEast || dir == kWest)
        g.kxface(i, ++g.nxface(i)) = k;
      else
        g.kyface(i, ++g.nyface(i)) = k;
    }
  }
  size_flow_state();
}

// A Cartesian grid of the given column widths (west to east) and row heights (south to
// north), cells numbered row by row from the south-west.
inline void make_cartesian(const std::vector<double>& widths, const std::vector<double>& heights) {
  std::vector<Rect> cells;
  double y0 = 0;
  for (double h : heights) {
    double x0 = 0;
    for (double w : widths) {
      cells.push_back({x0, y0, w, h});
      x0 += w;
    }
    y0 += h;
  }
  make_rect_grid(cells);
  grid_def.ncellsi = static_cast<int>(widths.size());
  grid_def.ncellsj = static_cast<int>(heights.size());
}

// Cell number of column c, row r (1-based) of make_cartesian.
inline int cart_cell(int c, int r) { return (r - 1) * grid_def.ncellsi + c; }

// A telescoping grid 9 x 6 (m): coarse 2 x 2 cells on x 0..6, unit cells on x 6..9, so each
// coarse cell of the column x 4..6 meets two half-size neighbours on its east side. Cells are
// numbered by the rows of their lower-left corners, west to east. Returns the number of the
// coarse cell (4..6, 2..4), whose neighbours are all active.
//
//      y=6 +-----+-----+-----+--+--+--+
//          |     |     |     |  |  |  |
//        4 +     +     +     +--+--+--+
//          |     |     |     |  |  |  |
//          +-----+-----+-----+--+--+--+
//          |     |     |  C  |  |  |  |
//        2 +     +     +     +--+--+--+
//          |     |     |     |  |  |  |
//          +-----+-----+-----+--+--+--+
//          |     |     |     |  |  |  |
//        0 +-----+-----+-----+--+--+--+
//          0     2     4     6  7  8  9
inline int make_telescoping() {
  std::vector<Rect> cells;
  for (int r = 0; r < 6; ++r) {
    if (r % 2 == 0)
      for (int c = 0; c < 3; ++c) cells.push_back({2.0 * c, double(r), 2, 2});
    for (int c = 6; c < 9; ++c) cells.push_back({double(c), double(r), 1, 1});
  }
  make_rect_grid(cells, true);
  for (int i = 1; i <= static_cast<int>(cells.size()); ++i)
    if (cells[i - 1].x0 == 4 && cells[i - 1].y0 == 2) return i;
  return 0;
}

// A mesh from nodes and polygons (node numbers 1-based, counter-clockwise). Face k of a cell
// is its edge from node k to node k+1; neighbours are found by shared edges, one ghost cell
// stands behind every boundary edge, and the mesh geometry of the grid (centroids, normals,
// centre-to-midpoint vectors, mirrored ghost centres, ownership) does the rest.
inline void make_mesh(const std::vector<std::pair<double, double>>& nodes,
                      const std::vector<std::vector<int>>& polys) {
  reset_modules();
  auto& g = grid_def;
  const int nc = static_cast<int>(polys.size());
  int mf = 3;
  for (auto& p : polys) mf = std::max<int>(mf, static_cast<int>(p.size()));
  // Neighbours by shared edges: each edge (lower node, higher node) is met once or twice.
  std::vector<std::vector<int>> nbr(nc), nbk(nc);
  std::map<std::pair<int, int>, std::pair<int, int>> first_side;  // edge -> (cell, face)
  for (int c = 0; c < nc; ++c) {
    const int n = static_cast<int>(polys[c].size());
    nbr[c].assign(n, -1);
    nbk[c].assign(n, 0);
  }
  for (int c = 0; c < nc; ++c) {
    const auto& p = polys[c];
    const int n = static_cast<int>(p.size());
    for (int k = 0; k < n; ++k) {
      const int a = p[k], b = p[(k + 1) % n];
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      const auto it = first_side.find(key);
      if (it == first_side.end()) {
        first_side.emplace(key, std::make_pair(c, k));
        continue;
      }
      const auto [o, kk] = it->second;
      nbr[c][k] = o;
      nbk[c][k] = kk;
      nbr[o][kk] = c;
      nbk[o][kk] = k;
    }
  }
  int nghost = 0;
  for (const auto& row : nbr)
    for (int o : row) nghost += o < 0;
  g.igridtype = 2;
  g.nmaxfaces = mf;
  g.nnodes = g.ncellsfull = static_cast<int>(nodes.size());
  g.ncells = nc;
  g.ncellstot = nc + nghost;
  g.ncellsreg = g.ncellsjnt = 0;
  const int nt = g.ncellstot;
  g.ncface.resize(nt, 0);
  for (auto* a : {&g.cell2cell, &g.llec2llec, &g.cell2node}) a->resize(nt, mf, 0);
  g.xnode.resize(g.nnodes);
  g.ynode.resize(g.nnodes);
  g.zbnode.resize(g.nnodes, 0.0f);
  for (int j = 1; j <= g.nnodes; ++j) {
    g.xnode(j) = static_cast<float>(nodes[j - 1].first);
    g.ynode(j) = static_cast<float>(nodes[j - 1].second);
  }
  int ghost = nc;
  for (int c = 0; c < nc; ++c) {
    const int i = c + 1;
    const int n = static_cast<int>(polys[c].size());
    g.ncface(i) = n;
    for (int k = 1; k <= n; ++k) {
      g.cell2node(i, k) = polys[c][k - 1];
      if (nbr[c][k - 1] >= 0) {
        g.cell2cell(i, k) = nbr[c][k - 1] + 1;
        g.llec2llec(i, k) = nbk[c][k - 1] + 1;
      } else {
        const int gh = ++ghost;
        g.cell2cell(i, k) = gh;
        g.llec2llec(i, k) = 1;
        g.ncface(gh) = 1;
        g.cell2cell(gh, 1) = i;
        g.llec2llec(gh, 1) = k;
      }
    }
  }
  GRID_GEOMETRY_2DM(false);
  // Cells around each node (active cells only).
  std::vector<int> around(static_cast<std::size_t>(g.nnodes) + 1, 0);
  for (int i = 1; i <= nc; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) ++around[static_cast<std::size_t>(g.cell2node(i, k))];
  g.nmaxcellnode = std::max(8, *std::max_element(around.begin(), around.end()));
  g.nncell.resize(g.nnodes, 0);
  g.node2cell.resize(g.nnodes, g.nmaxcellnode, 0);
  for (int i = 1; i <= nc; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2node(i, k);
      g.node2cell(j, ++g.nncell(j)) = i;
    }
  size_flow_state();
}

// A 4 x 4-node mesh of 18 triangles on [0, 3] x [0, 3] with the interior nodes moved off
// the lattice, so that no two cells are aligned across their common face.
inline void make_perturbed_triangles() {
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double x = c, y = r;
      if (r > 0 && r < 3 && c > 0 && c < 3) {
        x += 0.17 * ((r + 2 * c) % 3 - 1) + 0.05;
        y += 0.13 * ((2 * r + c) % 3 - 1) - 0.04;
      }
      nodes.push_back({x, y});
    }
  const auto id = [](int c, int r) { return r * 4 + c + 1; };
  std::vector<std::vector<int>> tris;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if ((r + c) % 2 == 0) {
        tris.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1)});
        tris.push_back({id(c, r), id(c + 1, r + 1), id(c, r + 1)});
      } else {
        tris.push_back({id(c, r), id(c + 1, r), id(c, r + 1)});
        tris.push_back({id(c + 1, r), id(c + 1, r + 1), id(c, r + 1)});
      }
    }
  make_mesh(nodes, tris);
}

// Uniform numbers in [-1, 1) from a seed: a 64-bit linear congruential generator, so that a
// seed gives the same grid on every platform and library.
class Jitter {
 public:
  explicit Jitter(std::uint64_t seed) : s_(seed * 2862933555777941757ull + 3037000493ull) {}
  double next() {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s_ >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  std::uint64_t s_;
};

enum class MeshKind { triangles, quads, mixed };

// A mesh on an nx x ny lattice of nodes of spacing h on [0, (nx-1) h] x [0, (ny-1) h], its
// interior nodes moved by up to +-jitter h in x and in y (uniform, fixed seed), so the
// boundary stays straight (walls on all four sides, one ghost per boundary edge).
//   triangles: every lattice square cut along a diagonal, the diagonals alternating;
//   quads:     the lattice squares;
//   mixed:     every third square (by (row + column) mod 3) kept whole, the others cut.
inline void make_lattice_mesh(MeshKind kind, int nx, int ny, double h, double jitter,
                              std::uint64_t seed) {
  Jitter rnd(seed);
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) {
      double x = c * h, y = r * h;
      const double jx = rnd.next(), jy = rnd.next();
      if (r > 0 && r < ny - 1 && c > 0 && c < nx - 1) {
        x += jitter * h * jx;
        y += jitter * h * jy;
      }
      nodes.push_back({x, y});
    }
  const auto id = [nx](int c, int r) { return r * nx + c + 1; };
  std::vector<std::vector<int>> polys;
  for (int r = 0; r < ny - 1; ++r)
    for (int c = 0; c < nx - 1; ++c) {
      const int sw = id(c, r), se = id(c + 1, r), ne = id(c + 1, r + 1), nw = id(c, r + 1);
      if (kind == MeshKind::quads || (kind == MeshKind::mixed && (r + c) % 3 == 0)) {
        polys.push_back({sw, se, ne, nw});
      } else if ((r + c) % 2 == 0) {
        polys.push_back({sw, se, ne});
        polys.push_back({sw, ne, nw});
      } else {
        polys.push_back({sw, se, nw});
        polys.push_back({se, ne, nw});
      }
    }
  make_mesh(nodes, polys);
}

// A telescoping grid of nbx x nby blocks of 2h x 2h; a block for which refine(bx, by) holds
// (0-based block column and row) is four h x h cells. Cells are numbered by the rows of their
// lower-left corners, west to east.
template <class Refine>
void make_refined_blocks(int nbx, int nby, double h, Refine refine) {
  std::vector<Rect> cells;
  for (int r = 0; r < 2 * nby; ++r)  // rows of height h
    for (int c = 0; c < 2 * nbx; ++c) {
      const int bx = c / 2, by = r / 2;
      if (refine(bx, by))
        cells.push_back({c * h, r * h, h, h});
      else if (r % 2 == 0 && c % 2 == 0)
        cells.push_back({c * h, r * h, 2 * h, 2 * h});
    }
  make_rect_grid(cells, true);
}

// Fills a cell field (ghosts included) from a function of the cell centre.
template <class Fn>
Array1<float> field_of(Fn fn) {
  const auto& g = grid_def;
  Array1<float> phi(g.ncellstot, 0.0f);
  for (int i = 1; i <= g.ncellstot; ++i) phi(i) = static_cast<float>(fn(g.x(i), g.y(i)));
  return phi;
}

// True when no face of cell i leads to a ghost cell.
inline bool interior(int i) {
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(i); ++k)
    if (g.cell2cell(i, k) > g.ncells) return false;
  return true;
}

}  // namespace zor::test
