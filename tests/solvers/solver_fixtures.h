// Synthetic grids and cell systems for the solver tests: Cartesian and telescoping-like grids
// built from rectangles on an integer lattice, and triangular meshes; symmetric and upwind
// systems with a chosen exact solution; an independent dense Gaussian elimination.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "solvers/solver_def.h"
#include "util/run_def.h"

namespace zor::test {

struct Rect {
  int x0, y0, x1, y1;  // lattice corners, x0 < x1, y0 < y1
};

// Fills grid_def with the active cells given as rectangles (cell i = cells[i-1]) and one ghost
// cell for every side of a cell on the edge of the covered region. Faces of a cell are taken
// in the direction order 1 N, 2 E, 3 S, 4 W, and within one side along the side (west to east,
// south to north). Each side is either fully covered by neighbours or fully on the edge.
inline void build_rect_grid(const std::vector<Rect>& cells, int igridtype) {
  struct Face {
    int nb;   // 0-based neighbour index, or -1 for a ghost
    int dir;  // 1..4
  };
  const int n = static_cast<int>(cells.size());
  std::vector<std::vector<Face>> faces(n);
  for (int i = 0; i < n; ++i) {
    const Rect& c = cells[i];
    for (int dir = 1; dir <= 4; ++dir) {
      std::vector<std::pair<int, int>> nbs;  // (position along the side, index)
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const Rect& d = cells[j];
        bool touch = false;
        int pos = 0;
        if (dir == 1 && d.y0 == c.y1 && std::min(c.x1, d.x1) > std::max(c.x0, d.x0)) {
          touch = true;
          pos = d.x0;
        }
        if (dir == 3 && d.y1 == c.y0 && std::min(c.x1, d.x1) > std::max(c.x0, d.x0)) {
          touch = true;
          pos = d.x0;
        }
        if (dir == 2 && d.x0 == c.x1 && std::min(c.y1, d.y1) > std::max(c.y0, d.y0)) {
          touch = true;
          pos = d.y0;
        }
        if (dir == 4 && d.x1 == c.x0 && std::min(c.y1, d.y1) > std::max(c.y0, d.y0)) {
          touch = true;
          pos = d.y0;
        }
        if (touch) nbs.push_back({pos, j});
      }
      std::sort(nbs.begin(), nbs.end());
      if (nbs.empty()) faces[i].push_back({-1, dir});
      for (auto& p : nbs) faces[i].push_back({p.second, dir});
    }
  }
  int nghost = 0, nmax = 4;
  for (auto& f : faces) {
    nmax = std::max<int>(nmax, f.size());
    for (auto& fc : f)
      if (fc.nb < 0) ++nghost;
  }
  auto& g = grid_def;
  g = GridDef{};
  g.igridtype = igridtype;
  g.ncells = n;
  g.ncellstot = n + nghost;
  g.ncellsfull = n;
  g.nmaxfaces = nmax > 4 ? 6 : 4;
  const int nt = g.ncellstot, nf = g.nmaxfaces;
  g.ncface.resize(nt, 0);
  g.cell2cell.resize(nt, nf, 0);
  g.llec2llec.resize(nt, nf, 0);
  g.idirface.resize(nt, nf, 0);
  g.dx.resize(nt, 0.0f);
  g.dy.resize(nt, 0.0f);
  g.x.resize(nt, 0.0f);
  g.y.resize(nt, 0.0f);
  g.areap.resize(nt, 0.0f);
  const int opp[5] = {0, 3, 4, 1, 2};
  int ghost = n;
  for (int i = 1; i <= n; ++i) {
    const Rect& c = cells[i - 1];
    g.dx(i) = float(c.x1 - c.x0);
    g.dy(i) = float(c.y1 - c.y0);
    g.x(i) = 0.5f * (c.x0 + c.x1);
    g.y(i) = 0.5f * (c.y0 + c.y1);
    g.areap(i) = g.dx(i) * g.dy(i);
    g.ncface(i) = static_cast<int>(faces[i - 1].size());
    int k = 0;
    for (auto& fc : faces[i - 1]) {
      ++k;
      g.idirface(i, k) = fc.dir;
      if (fc.nb >= 0) {
        g.cell2cell(i, k) = fc.nb + 1;
      } else {
        ++ghost;
        g.cell2cell(i, k) = ghost;
        g.ncface(ghost) = 4;
        g.cell2cell(ghost, opp[fc.dir]) = i;
        g.idirface(ghost, opp[fc.dir]) = opp[fc.dir];
        g.llec2llec(ghost, opp[fc.dir]) = k;
        g.llec2llec(i, k) = opp[fc.dir];
        g.dx(ghost) = g.dx(i);
        g.dy(ghost) = g.dy(i);
        g.areap(ghost) = g.areap(i);
        const float sx[5] = {0, 0, 1, 0, -1}, sy[5] = {0, 1, 0, -1, 0};
        g.x(ghost) = g.x(i) + sx[fc.dir] * g.dx(i);
        g.y(ghost) = g.y(i) + sy[fc.dir] * g.dy(i);
      }
    }
  }
  // Links back between active cells, and joint cells (a neighbour of another size).
  int njnt = 0;
  for (int i = 1; i <= n; ++i) {
    bool joint = false;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j > n) continue;
      for (int m = 1; m <= g.ncface(j); ++m)
        if (g.cell2cell(j, m) == i) g.llec2llec(i, k) = m;
      const int d = g.idirface(i, k);
      const float si = (d == 1 || d == 3) ? g.dx(i) : g.dy(i);
      const float sj = (d == 1 || d == 3) ? g.dx(j) : g.dy(j);
      if (sj / si > 1.2f || sj / si < 0.8f) joint = true;
    }
    if (joint) ++njnt;
  }
  g.ncellsjnt = njnt;
  g.ncellsreg = n - njnt;
}

// An nx x ny Cartesian grid of unit cells numbered row by row from the south-west.
inline void build_cartesian(int nx, int ny) {
  std::vector<Rect> cells;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) cells.push_back({i, j, i + 1, j + 1});
  build_rect_grid(cells, 0);
  grid_def.ncellsi = nx;
  grid_def.ncellsj = ny;
}

// A telescoping-like grid on a 4 x 4 lattice scaled by 2: the west half holds two coarse
// cells of 4 x 4, the east half eight fine cells of 2 x 2, so each coarse cell has two east
// neighbours (five faces) and a fine row of the east half ends against a coarse cell.
inline void build_telescoping() {
  std::vector<Rect> cells = {{0, 0, 4, 4}, {0, 4, 4, 8}};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 2; ++i) cells.push_back({4 + 2 * i, 2 * j, 6 + 2 * i, 2 * j + 2});
  build_rect_grid(cells, 1);
}

// A triangular mesh: nx x ny squares, each split into two triangles along its diagonal, one
// ghost cell for every boundary edge.
inline void build_triangles(int nx, int ny) {
  // Triangle t of square (i, j): lower (t = 0) or upper (t = 1). Edges identified by node pairs.
  auto node = [&](int i, int j) { return j * (nx + 1) + i; };
  std::vector<std::array<int, 3>> tri;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      tri.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
      tri.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
    }
  const int n = static_cast<int>(tri.size());
  auto edge_key = [&](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  std::vector<std::array<int, 3>> nb(n, {-1, -1, -1});
  for (int t = 0; t < n; ++t)
    for (int e = 0; e < 3; ++e) {
      auto key = edge_key(tri[t][e], tri[t][(e + 1) % 3]);
      for (int u = 0; u < n; ++u) {
        if (u == t) continue;
        for (int f = 0; f < 3; ++f)
          if (edge_key(tri[u][f], tri[u][(f + 1) % 3]) == key) nb[t][e] = u;
      }
    }
  int nghost = 0;
  for (auto& a : nb)
    for (int v : a)
      if (v < 0) ++nghost;
  auto& g = grid_def;
  g = GridDef{};
  g.igridtype = 2;
  g.ncells = n;
  g.ncellstot = n + nghost;
  g.ncellspoly = n;
  g.nmaxfaces = 3;
  const int nt = g.ncellstot;
  g.ncface.resize(nt, 0);
  g.cell2cell.resize(nt, 3, 0);
  g.llec2llec.resize(nt, 3, 0);
  int ghost = n;
  for (int t = 0; t < n; ++t) {
    g.ncface(t + 1) = 3;
    for (int e = 0; e < 3; ++e) {
      if (nb[t][e] >= 0) {
        g.cell2cell(t + 1, e + 1) = nb[t][e] + 1;
      } else {
        ++ghost;
        g.cell2cell(t + 1, e + 1) = ghost;
        g.ncface(ghost) = 1;
        g.cell2cell(ghost, 1) = t + 1;
        g.llec2llec(ghost, 1) = e + 1;
        g.llec2llec(t + 1, e + 1) = 1;
      }
    }
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= 3; ++k) {
      const int j = g.cell2cell(i, k);
      if (j > n) continue;
      for (int m = 1; m <= 3; ++m)
        if (g.cell2cell(j, m) == i) g.llec2llec(i, k) = m;
    }
}

// Resets the solver and flow settings for a grid already in grid_def.
inline void reset_solver_state(int solvertype) {
  SOLVER_DEFAULTS();
  solver_def.solvertype = solvertype;
  flow_def = FlowDef{};
  flow_def.iwet.resize(grid_def.ncellstot, 1);
  run_def.convstat = 1;
  run_def.debugmode = false;
  run_def.rmsres.resize(5, 0.0f);
}

// One cell system: coefficients, sources, and the exact solution (ghost values included).
struct CellSystem {
  Array2<float> acoef;
  Array1<float> su, sp, exact;
};

// The unrelaxed diagonal of a system over the active cells: ap = sum of the face coefficients
// - sp.
inline void unrelaxed_diagonal(const CellSystem& s, Array1<float>& ap) {
  const auto& g = grid_def;
  ap.resize(g.ncells);
  for (int i = 1; i <= g.ncells; ++i) {
    ap(i) = -s.sp(i);
    for (int k = 1; k <= g.ncface(i); ++k) ap(i) += s.acoef(i, k);
  }
}

// A symmetric system with random face conductances in [0.5, 1.5] (the same on both sides of a
// face), a linearised source sp in [-dominance, 0] and a random exact solution; su is chosen
// so that the exact solution satisfies the unrelaxed equations.
inline CellSystem make_symmetric_system(unsigned seed, float dominance) {
  const auto& g = grid_def;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> cond(0.5f, 1.5f), val(-1.0f, 1.0f), u01(0.0f, 1.0f);
  CellSystem s;
  s.acoef.resize(g.ncellstot, g.nmaxfaces, 0.0f);
  s.su.resize(g.ncellstot, 0.0f);
  s.sp.resize(g.ncellstot, 0.0f);
  s.exact.resize(g.ncellstot, 0.0f);
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j > g.ncells || j > i) s.acoef(i, k) = cond(rng);
    }
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      if (j <= g.ncells && j < i) s.acoef(i, k) = s.acoef(j, g.llec2llec(i, k));
    }
  for (int i = 1; i <= g.ncellstot; ++i) s.exact(i) = val(rng);
  for (int i = 1; i <= g.ncells; ++i) s.sp(i) = -dominance * u01(rng);
  for (int i = 1; i <= g.ncells; ++i) {
    double ap = -s.sp(i), nbsum = 0.0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      ap += s.acoef(i, k);
      nbsum += double(s.acoef(i, k)) * s.exact(g.cell2cell(i, k));
    }
    s.su(i) = static_cast<float>(ap * s.exact(i) - nbsum);
  }
  return s;
}

// Dense system over the active cells from the unrelaxed equations: A x = b with
// A(i,i) = sum acoef - sp, A(i,j) -= acoef for active j, b = su + ghost contributions.
inline void dense_from_system(const CellSystem& s, std::vector<double>& A, std::vector<double>& b) {
  const auto& g = grid_def;
  const int n = g.ncells;
  A.assign(size_t(n) * n, 0.0);
  b.assign(n, 0.0);
  for (int i = 1; i <= n; ++i) {
    A[(i - 1) * n + (i - 1)] -= s.sp(i);
    b[i - 1] = s.su(i);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int j = g.cell2cell(i, k);
      A[(i - 1) * n + (i - 1)] += s.acoef(i, k);
      if (j <= n)
        A[(i - 1) * n + (j - 1)] -= s.acoef(i, k);
      else
        b[i - 1] += double(s.acoef(i, k)) * s.exact(j);
    }
  }
}

// Gaussian elimination with partial pivoting (double precision); returns x.
inline std::vector<double> gauss_solve(std::vector<double> A, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(A[r * n + c]) > std::fabs(A[p * n + c])) p = r;
    if (p != c) {
      for (int k = 0; k < n; ++k) std::swap(A[c * n + k], A[p * n + k]);
      std::swap(b[c], b[p]);
    }
    for (int r = c + 1; r < n; ++r) {
      const double f = A[r * n + c] / A[c * n + c];
      for (int k = c; k < n; ++k) A[r * n + k] -= f * A[c * n + k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> x(n);
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= A[r * n + k] * x[k];
    x[r] = s / A[r * n + r];
  }
  return x;
}

// Euclidean norm of the residual of the unrelaxed equations at phi, in double precision.
inline double true_residual(const CellSystem& s, const Array1<float>& phi) {
  const auto& g = grid_def;
  double ss = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    double r = s.su(i) + double(s.sp(i)) * phi(i);
    for (int k = 1; k <= g.ncface(i); ++k)
      r += double(s.acoef(i, k)) * (double(phi(g.cell2cell(i, k))) - phi(i));
    ss += r * r;
  }
  return std::sqrt(ss);
}

// A start vector: zero at the active cells, the exact (boundary) values at the ghosts.
inline Array1<float> start_vector(const CellSystem& s) {
  Array1<float> phi(grid_def.ncellstot, 0.0f);
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i) phi(i) = s.exact(i);
  return phi;
}

}  // namespace zor::test
