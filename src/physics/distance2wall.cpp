// Distance from each computational cell centre to the near side of the nearest dry cell, the
// wall distance of the mixing-length turbulence model.
//
// For cell i and a dry cell j != i (ghost cells count):
//   d(i,j) = sqrt((x_i - x_j)^2 + (y_i - y_j)^2) - 0.5 sqrt(area_j),
// the centre distance less half the dry cell's width; the cell gets the smallest d(i,j), and
// 1e6 m when there is none nearer. Next to a long dry cell d(i,j) can fall below zero: the
// stored distance is floored at 0, since the mixing length would otherwise take the fourth
// power of a negative length.
//
// The search runs over a bucket grid of the dry cells: the buckets are visited ring by ring
// around the cell, and a bucket (or the rest of the grid) is skipped once its nearest point,
// less the largest half-width of its dry cells and a rounding margin, lies beyond the minimum
// found so far. Every pair still considered is evaluated with the same single-precision
// expression, so the minimum is that of the exhaustive search exactly. The index is rebuilt
// only when the wet flags (or the dry cells' positions) have changed since it was built.
#include "physics/distance2wall.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"

namespace zor {

namespace {

constexpr float kNoWall = 1.0e6f;  // start value, and the distance when no dry cell is nearer

// One pair, the same expression for both searches.
inline float pair_distance(float xi, float yi, float xj, float yj, float halfj) {
  const float dx = xi - xj, dy = yi - yj;
  return std::sqrt(dx * dx + dy * dy) - halfj;
}

inline float half_width(float area) { return 0.5f * std::sqrt(area); }

// The dry cells' index: the flow module's, reserved by size_flow_scratch.
WallIndex& wix = flow_def.wallindex;

// True when the index no longer matches the wet flags or the dry cells' geometry.
bool index_stale() {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const int nt = g.ncellstot;
  if (wix.ncellstot != nt) return true;
  bool changed = false;
#pragma omp parallel for schedule(static) reduction(|| : changed)
  for (int j = 1; j <= nt; ++j) changed = changed || (iwet(j) == 0) != (wix.wet[j] == 0);
  if (changed) return true;
  const int nd = static_cast<int>(wix.dry.size());
  for (int m = 0; m < nd; ++m) {
    const int j = wix.dry[m];
    if (g.x(j) != wix.dryx[m] || g.y(j) != wix.dryy[m] || g.areap(j) != wix.dryarea[m]) return true;
  }
  return false;
}

void build_index() {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const int nt = g.ncellstot;
  // Sized for every cell once, so that refills allocate nothing.
  if (wix.ncellstot != nt) {
    wix.ncellstot = nt;
    wix.reserve_for(nt);
    wix.wet.assign(nt + 1, 1);
  }
  wix.dry.clear();
  wix.dryx.clear();
  wix.dryy.clear();
  wix.dryarea.clear();
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, amax = 0.0;
  wix.halfmax = 0.0f;
  for (int j = 1; j <= nt; ++j) {
    wix.wet[j] = iwet(j);
    if (iwet(j) != 0) continue;
    const double x = g.x(j), y = g.y(j);
    if (wix.dry.empty()) {
      xmin = xmax = x;
      ymin = ymax = y;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    amax = std::max({amax, std::fabs(x), std::fabs(y)});
    wix.dry.push_back(j);
    wix.dryx.push_back(g.x(j));
    wix.dryy.push_back(g.y(j));
    wix.dryarea.push_back(g.areap(j));
    wix.halfmax = std::max(wix.halfmax, half_width(g.areap(j)));
  }
  const int nd = static_cast<int>(wix.dry.size());
  wix.x0 = xmin;
  wix.y0 = ymin;
  wix.x1 = xmax;
  wix.y1 = ymax;
  // About two dry cells per bucket over the bounding box; a box without width in one
  // direction takes one bucket row in it.
  const double wx = xmax - xmin, wy = ymax - ymin;
  const double nbtarget = std::max(1.0, 0.5 * nd);
  double bs = std::sqrt(std::max(wx * wy, 0.0) / nbtarget);
  if (!(bs > 0.0)) bs = std::max(wx, wy) / nbtarget;
  if (!(bs > 0.0)) bs = 1.0;
  wix.bs = bs;
  wix.nbx = std::clamp(static_cast<int>(wx / bs) + 1, 1, nd + 1);
  wix.nby = std::clamp(static_cast<int>(wy / bs) + 1, 1, nd + 1);
  while (static_cast<long long>(wix.nbx) * wix.nby > 2LL * nd + 1) {
    wix.bs *= 1.25;
    wix.nbx = std::max(1, static_cast<int>(wx / wix.bs) + 1);
    wix.nby = std::max(1, static_cast<int>(wy / wix.bs) + 1);
  }
  // Rounding of the single-precision pair distance: a few units in the last place of the
  // coordinates and of the distance itself, taken generously.
  wix.margin = 1.0e-5 * (amax + wx + wy + wix.halfmax) + 1.0e-30;

  const int nb = wix.nbx * wix.nby;
  wix.start.assign(nb + 1, 0);
  wix.bhalf.assign(nb, 0.0f);
  wix.slot.resize(nd);
  for (int m = 0; m < nd; ++m) {
    const int bx = std::clamp(static_cast<int>((wix.dryx[m] - wix.x0) / wix.bs), 0, wix.nbx - 1);
    const int by = std::clamp(static_cast<int>((wix.dryy[m] - wix.y0) / wix.bs), 0, wix.nby - 1);
    const int b = by * wix.nbx + bx;
    wix.slot[m] = b;
    ++wix.start[b + 1];
  }
  for (int b = 0; b < nb; ++b) wix.start[b + 1] += wix.start[b];
  wix.cell.resize(nd);
  wix.ex.resize(nd);
  wix.ey.resize(nd);
  wix.eh.resize(nd);
  // Fill in dry-cell order, each bucket's entries in increasing cell number.
  std::vector<int>& fill = wix.slot;
  for (int m = 0; m < nd; ++m) {
    const int b = fill[m];
    const int e = wix.start[b]++;
    const float hw = half_width(wix.dryarea[m]);
    wix.cell[e] = wix.dry[m];
    wix.ex[e] = wix.dryx[m];
    wix.ey[e] = wix.dryy[m];
    wix.eh[e] = hw;
    wix.bhalf[b] = std::max(wix.bhalf[b], hw);
  }
  for (int b = nb; b > 0; --b) wix.start[b] = wix.start[b - 1];
  wix.start[0] = 0;
}

// Distance (double) from (px, py) to the rectangle [ax, bx] x [ay, by].
inline double rect_distance(double px, double py, double ax, double bx, double ay, double by) {
  const double dx = px < ax ? ax - px : (px > bx ? px - bx : 0.0);
  const double dy = py < ay ? ay - py : (py > by ? py - by : 0.0);
  return std::sqrt(dx * dx + dy * dy);
}

float search_one(int i) {
  const auto& g = grid_def;
  const float xi = g.x(i), yi = g.y(i);
  float dmin = kNoWall;
  if (wix.cell.empty()) return dmin;
  const double px = xi, py = yi, bs = wix.bs;
  // The point clamped onto the bounding box, and its bucket; no dry cell is nearer than the
  // box.
  const double cx = std::clamp(px, wix.x0, wix.x1), cy = std::clamp(py, wix.y0, wix.y1);
  const double dbox = std::hypot(px - cx, py - cy);
  // The rounding allowance grows with the cell's coordinates and its distance from the box.
  const double margin = wix.margin + 1.0e-5 * (std::fabs(px) + std::fabs(py) + dbox);
  const int bx0 = std::clamp(static_cast<int>((cx - wix.x0) / bs), 0, wix.nbx - 1);
  const int by0 = std::clamp(static_cast<int>((cy - wix.y0) / bs), 0, wix.nby - 1);
  const int rmax = std::max({bx0, wix.nbx - 1 - bx0, by0, wix.nby - 1 - by0});
  const auto visit = [&](int bx, int by) {
    const int b = by * wix.nbx + bx;
    if (wix.start[b] == wix.start[b + 1]) return;
    const double ax = wix.x0 + bx * bs, ay = wix.y0 + by * bs;
    // The last bucket of a row or column reaches to the box's edge and beyond (clamped).
    const double bxh = bx == wix.nbx - 1 ? std::max(wix.x1, ax + bs) : ax + bs;
    const double byh = by == wix.nby - 1 ? std::max(wix.y1, ay + bs) : ay + bs;
    const double lower = rect_distance(px, py, ax, bxh, ay, byh) - wix.bhalf[b] - margin;
    if (lower > dmin) return;
    for (int e = wix.start[b]; e < wix.start[b + 1]; ++e) {
      if (wix.cell[e] == i) continue;
      dmin = std::min(dmin, pair_distance(xi, yi, wix.ex[e], wix.ey[e], wix.eh[e]));
    }
  };
  for (int r = 0; r <= rmax; ++r) {
    // Every bucket of ring r or beyond lies at least (r - 1) bucket widths from the clamped
    // point, and no nearer to the cell itself than to the clamped point or the box.
    const double lower = std::max(static_cast<double>(r - 1) * bs, dbox) - wix.halfmax - margin;
    if (lower > dmin) break;
    const int xa = bx0 - r, xb = bx0 + r, ya = by0 - r, yb = by0 + r;
    if (r == 0) {
      visit(bx0, by0);
      continue;
    }
    for (int bx = std::max(xa, 0); bx <= std::min(xb, wix.nbx - 1); ++bx) {
      if (ya >= 0) visit(bx, ya);
      if (yb < wix.nby) visit(bx, yb);
    }
    for (int by = std::max(ya + 1, 0); by <= std::min(yb - 1, wix.nby - 1); ++by) {
      if (xa >= 0) visit(xa, by);
      if (xb < wix.nbx) visit(xb, by);
    }
  }
  return dmin;
}

}  // namespace

void distance2wall_exhaustive(Array1<float>& d) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const int nc = g.ncells, nt = g.ncellstot;
  for (int i = 1; i <= nc; ++i) {
    const float xi = g.x(i), yi = g.y(i);
    float dmin = kNoWall;
#pragma omp parallel for schedule(static) reduction(min : dmin)
    for (int j = 1; j <= nt; ++j) {
      if (iwet(j) != 0 || j == i) continue;
      dmin = std::min(dmin, pair_distance(xi, yi, g.x(j), g.y(j), half_width(g.areap(j))));
    }
    d(i) = dmin;
  }
}

void distance2wall_indexed(Array1<float>& d) {
  if (index_stale()) build_index();
  const int nc = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) d(i) = search_one(i);
}

void DISTANCE2WALL(Array1<float>& d) {
  distance2wall_indexed(d);
  const int nc = grid_def.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) d(i) = std::max(d(i), 0.0f);
}

}  // namespace zor
