// Geometry of mesh cells and faces.
//
// Per cell, from its nodes (POLYGON_GEOMETRY): area A, centroid c, and per face k (node k to
// node k+1) the outward unit normal n, the length ds and
//
//   r  = face midpoint - c            rn = |r| n            rp = r - rn
//
// (rn is r's length laid along the normal, as the skewness corrections use it; rp vanishes
// only when r is normal to the face). Across a face between cells i and nb:
//
//   dn = |rn_i| + |rn_nb|,   dcc = |c_i - c_nb|,   dsxy = ds / dn.
//
// A ghost cell is cell i mirrored through its face k: centre c_i + r + rn, the point |r|
// beyond the face midpoint along the outward normal, so a boundary face has dn = 2 |r|.
//
// Precision: node coordinates are projected metres, often millions, where single precision
// steps by a quarter metre. Each cell is therefore worked on with its vertices shifted to a
// local origin (its first node, the shift formed in double precision), and centroids are
// kept in double precision until the centre distances and ghost centres are formed; only
// the stored results are rounded to single precision.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/feature.h"
#include "grid/geom_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_mesh.h"

namespace zor {

namespace {

// Node coordinate in double precision: as read when the reader kept it, else the stored one.
double node_x(int j) {
  const auto& g = grid_def;
  return g.xnoded.size() == g.nnodes ? g.xnoded(j) : static_cast<double>(g.xnode(j));
}
double node_y(int j) {
  const auto& g = grid_def;
  return g.ynoded.size() == g.nnodes ? g.ynoded(j) : static_cast<double>(g.ynode(j));
}

void write_geo_dump() {
  const auto& g = grid_def;
  std::vector<std::string> lines;
  lines.push_back(std::to_string(g.ncellstot) + " " + std::to_string(g.nmaxfaces));
  for (int i = 1; i <= g.ncellstot; ++i) {
    lines.push_back("     i,       x,          y,        areap,   ncface");
    lines.push_back(fmt_I(i, 6) + fmt_ES(g.x(i), 12, 4) + fmt_ES(g.y(i), 12, 4) +
                    fmt_ES(g.areap(i), 12, 4) + fmt_I(g.ncface(i), 4));
    lines.push_back(
        std::string(
            "         k, cell2cell,   fnx,      fny,        ds,        dsx,       dsy,      ") +
        "   rx,         ry,        rnx,        rny,        rpx,        rpy,         dsxy,       "
        "dn");
    for (int k = 1; k <= g.ncface(i); ++k) {
      std::string s = std::string(8, ' ') + fmt_I(k, 2) + fmt_I(g.cell2cell(i, k), 8) + "  " +
                      fmt_F(g.fnx(i, k), 10, 5) + fmt_F(g.fny(i, k), 10, 5);
      for (const Array2<float>* a :
           {&g.ds, &g.dsx, &g.dsy, &g.rx, &g.ry, &g.rnx, &g.rny, &g.rpx, &g.rpy, &g.dsxy, &g.dn})
        s += fmt_ES((*a)(i, k), 12, 4);
      lines.push_back(std::move(s));
    }
  }
  mesh_dump_write(mesh_file_name("_geo.txt"), lines);
}

}  // namespace

void GRID_GEOMETRY_2DM(bool write_geo) {
  auto& g = grid_def;
  const int nc = g.ncells;
  const int nt = g.ncellstot;
  const int nf = g.nmaxfaces;
  const auto& c2c = g.cell2cell;
  const auto& llec = g.llec2llec;

  // The geometry is in metres, as on Cartesian grids.
  grid_check_metres();

  // 1. Cell and face arrays, zero.
  for (auto* a : {&g.zb, &g.dzbx, &g.dzby, &g.x, &g.y, &g.areap}) a->resize(nt, 0.0f);
  for (auto* a : {&g.zbk, &g.fnx, &g.fny, &g.ds, &g.dsx, &g.dsy, &g.rx, &g.ry, &g.rnx, &g.rny,
                  &g.rpx, &g.rpy})
    a->resize(nt, nf, 0.0f);
  std::vector<double> cx(static_cast<std::size_t>(nt) + 1, 0.0);
  std::vector<double> cy(static_cast<std::size_t>(nt) + 1, 0.0);

  // 2. Computational cells.
  std::vector<float> xv(static_cast<std::size_t>(nf)), yv(static_cast<std::size_t>(nf));
  PolygonGeometry pg;
  for (int i = 1; i <= nc; ++i) {
    const int n = g.ncface(i);
    const double x0 = node_x(g.cell2node(i, 1)), y0 = node_y(g.cell2node(i, 1));
    float zsum = 0.0f;
    float longest = 0.0f;
    for (int k = 1; k <= n; ++k) {
      const int node = g.cell2node(i, k);
      zsum += g.zbnode(node);
      xv[static_cast<std::size_t>(k - 1)] = static_cast<float>(node_x(node) - x0);
      yv[static_cast<std::size_t>(k - 1)] = static_cast<float>(node_y(node) - y0);
    }
    g.zb(i) = zsum / static_cast<float>(n);
    POLYGON_GEOMETRY(n, std::span<const float>(xv.data(), static_cast<std::size_t>(n)),
                     std::span<const float>(yv.data(), static_cast<std::size_t>(n)), pg);
    for (int k = 0; k < n; ++k) longest = std::max(longest, pg.len[static_cast<std::size_t>(k)]);
    // A cell without area (collinear nodes) or with a face of no length has no centroid or
    // normal; it would poison every neighbour's coefficients.
    bool degenerate = !(pg.area > 1e-6f * longest * longest);
    for (int k = 0; k < n; ++k)
      degenerate = degenerate || !(pg.len[static_cast<std::size_t>(k)] > 1e-6f * longest);
    if (degenerate) {
      fatal_stop({"ERROR: Element " + std::to_string(i) + " has no area or a face of no length" +
                  mesh_cell_where(i)});
    }
    g.areap(i) = pg.area;
    cx[static_cast<std::size_t>(i)] = x0 + pg.xc;
    cy[static_cast<std::size_t>(i)] = y0 + pg.yc;
    for (int k = 1; k <= n; ++k) {
      const std::size_t m = static_cast<std::size_t>(k - 1);
      g.fnx(i, k) = pg.nx[m];
      g.fny(i, k) = pg.ny[m];
      g.ds(i, k) = pg.len[m];
      g.dsx(i, k) = pg.lnx[m];
      g.dsy(i, k) = pg.lny[m];
      g.rx(i, k) = pg.rx[m];
      g.ry(i, k) = pg.ry[m];
      g.rnx(i, k) = pg.rnx[m];
      g.rny(i, k) = pg.rny[m];
      g.rpx(i, k) = pg.rsx[m];
      g.rpy(i, k) = pg.rsy[m];
    }
  }

  // 3. Ghost cells: cell i mirrored through its face k.
  for (int gh = nc + 1; gh <= nt; ++gh) {
    const int i = c2c(gh, 1);
    const int k = llec(gh, 1);
    g.areap(gh) = g.areap(i);
    g.zb(gh) = g.zb(i);
    g.ds(gh, 1) = g.ds(i, k);
    g.fnx(gh, 1) = -g.fnx(i, k);
    g.fny(gh, 1) = -g.fny(i, k);
    g.dsx(gh, 1) = -g.dsx(i, k);
    g.dsy(gh, 1) = -g.dsy(i, k);
    g.rnx(gh, 1) = -g.rnx(i, k);
    g.rny(gh, 1) = -g.rny(i, k);
    g.rx(gh, 1) = -g.rnx(i, k);
    g.ry(gh, 1) = -g.rny(i, k);
    g.rpx(gh, 1) = 0.0f;
    g.rpy(gh, 1) = 0.0f;
    cx[static_cast<std::size_t>(gh)] =
        cx[static_cast<std::size_t>(i)] + g.rx(i, k) + static_cast<double>(g.rnx(i, k));
    cy[static_cast<std::size_t>(gh)] =
        cy[static_cast<std::size_t>(i)] + g.ry(i, k) + static_cast<double>(g.rny(i, k));
  }
  g.xcentre.resize(nt, 0.0);
  g.ycentre.resize(nt, 0.0);
  // A mesh has no frame of its own: its nodes are given in the global projection, so the
  // global centres are the centroids themselves (ghost centres included).
  g.xglobal.resize(nt, 0.0f);
  g.yglobal.resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    g.xcentre(i) = cx[static_cast<std::size_t>(i)];
    g.ycentre(i) = cy[static_cast<std::size_t>(i)];
    g.x(i) = static_cast<float>(cx[static_cast<std::size_t>(i)]);
    g.y(i) = static_cast<float>(cy[static_cast<std::size_t>(i)]);
    g.xglobal(i) = g.x(i);
    g.yglobal(i) = g.y(i);
  }

  // 4. Area statistics over the computational cells.
  grid_area_stats();

  // 5. Distances across every face, ghost cells included.
  for (auto* a : {&g.dcc, &g.dsxy, &g.dn, &g.dnx, &g.dny}) a->resize(nt, nf, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      const int kb = llec(i, k);
      const float dn =
          std::hypot(g.rnx(i, k), g.rny(i, k)) + std::hypot(g.rnx(nb, kb), g.rny(nb, kb));
      g.dn(i, k) = dn;
      g.dnx(i, k) = g.fnx(i, k) * dn;
      g.dny(i, k) = g.fny(i, k) * dn;
      g.dcc(i, k) = static_cast<float>(
          std::hypot(cx[static_cast<std::size_t>(i)] - cx[static_cast<std::size_t>(nb)],
                     cy[static_cast<std::size_t>(i)] - cy[static_cast<std::size_t>(nb)]));
      g.dsxy(i, k) = g.ds(i, k) / dn;
    }
  }

  // 6. Every mesh cell is a polygon cell.
  g.ncellspoly = nc;

  // 7. Face ownership: an interior face belongs to the lower-numbered of its cells, a boundary
  //    face to its computational cell.
  g.nfaceown.resize(nt, 0);
  g.kfaceown.resize(nt, nf, 0);
  Array2<char> free_face(nt, nf, 1);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      if (!free_face(i, k)) continue;
      free_face(c2c(i, k), llec(i, k)) = 0;
      g.kfaceown(i, ++g.nfaceown(i)) = k;
    }
  }

  // 8. The geometry dump.
  if (write_geo) write_geo_dump();
}

}  // namespace zor
