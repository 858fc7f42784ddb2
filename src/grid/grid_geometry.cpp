// Geometry of Cartesian and telescoping cells and faces.
//
// Face conventions (grid frame; i the cell, nb = cell2cell(i,k) the neighbour, ghost or not):
//
//   direction   (fnx, fny)   ds                    dn              rx              ry
//   1 north     ( 0, +1)     min(dx(i), dx(nb))    |y(nb) - y(i)|  x(nb) - x(i)    +dy(i)/2
//   2 east      (+1,  0)     min(dy(i), dy(nb))    |x(nb) - x(i)|  +dx(i)/2        y(nb) - y(i)
//   3 south     ( 0, -1)     min(dx(i), dx(nb))    |y(nb) - y(i)|  x(nb) - x(i)    -dy(i)/2
//   4 west      (-1,  0)     min(dy(i), dy(nb))    |x(nb) - x(i)|  -dx(i)/2        y(nb) - y(i)
//
// (rx, ry) runs from the cell centre to the point of the face line straight across from the
// neighbour's centre (the face centre between equal cells). Derived:
//   rn = (fnx |rx|, fny |ry|),  rp = r - rn,  dn_vec = dn n,  ds_vec = ds n,  dsxy = ds / dn,
//   dcc = |centre(i) - centre(nb)|.
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "util/math_const.h"

namespace zor {

namespace {

constexpr const char* kPressAny = "  Press any key to continue.";

// Stops at once after the message, without the console prompt.
[[noreturn]] void stop_now(const std::string& what, int i, int k) {
  const std::string line = what + std::to_string(i) + ", face " + std::to_string(k);
  report({line});
  throw FatalStop(line);
}

template <std::size_t N>
std::string table_word(const std::array<std::string_view, N>& table, int index) {
  if (index < 0 || index >= static_cast<int>(N)) return "";
  return std::string(table[static_cast<std::size_t>(index)]);
}

}  // namespace

void grid_check_metres() {
  if (grid_def.gridproj.hunits != kUnitMeters) {
    con_line("");
    fatal_stop({"ERROR: Input horizontal units must be meters"}, ToDiag::yes, kPressAny);
  }
}

void grid_area_stats() {
  auto& g = grid_def;
  double sum = 0.0;
  g.areamin = FLT_MAX;
  g.areamax = -FLT_MAX;
  for (int i = 1; i <= g.ncells; ++i) {
    sum += g.areap(i);
    g.areamin = std::min(g.areamin, g.areap(i));
    g.areamax = std::max(g.areamax, g.areap(i));
  }
  g.areaavg = g.ncells > 0 ? static_cast<float>(sum / g.ncells) : 0.0f;
}

void GRID_GEOMETRY_CART() {
  auto& g = grid_def;
  const int nc = g.ncells;
  const int nt = g.ncellstot;
  const int nf = g.nmaxfaces;
  auto& dx = g.dx;
  auto& dy = g.dy;
  auto& x = g.x;
  auto& y = g.y;
  auto& c2c = g.cell2cell;
  auto& dir = g.idirface;

  // 1. The geometry is in metres.
  grid_check_metres();

  // 2-3. Areas (ghosts included) and their statistics over the active cells.
  g.areap.resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) g.areap(i) = dx(i) * dy(i);
  grid_area_stats();

  // 4. The same face seen from the neighbour: the face of nb that leads back to i, or, for a
  // ghost, the opposite direction (the ghost's face back).
  g.llec2llec.resize(nt, nf, 0);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      int kk = 0;
      if (nb >= 1 && nb <= nc) {
        for (int m = 1; m <= g.ncface(nb); ++m)
          if (c2c(nb, m) == i) kk = m;
      } else if (nb > nc && dir(i, k) >= 1 && dir(i, k) <= 4) {
        kk = (dir(i, k) + 1) % 4 + 1;
      }
      if (kk == 0) stop_now("ERROR: Problem in deriving llec2llec at cell ", i, k);
      g.llec2llec(i, k) = kk;
    }
  }

  // 5. Face lengths: the shorter of the two cells along the face.
  g.ds.resize(nt, nf, 0.0f);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      const int d = dir(i, k);
      if (d == kNorth || d == kSouth) g.ds(i, k) = std::min(dx(i), dx(nb));
      if (d == kEast || d == kWest) g.ds(i, k) = std::min(dy(i), dy(nb));
      if (g.ds(i, k) < 1e-20f) stop_now("ERROR: Problem in deriving ds at cell ", i, k);
    }
  }

  // 6. Straight distance between the two centres.
  g.dcc.resize(nt, nf, 0.0f);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      g.dcc(i, k) = std::sqrt((x(i) - x(nb)) * (x(i) - x(nb)) + (y(i) - y(nb)) * (y(i) - y(nb)));
    }
  }

  // 7. Joint cells: an active neighbour whose size along the common face differs by a ratio
  // above 1.2 or below 0.8 makes both cells joint; all other active cells are regular.
  std::vector<char> joint(static_cast<std::size_t>(nt) + 1, 0);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      if (nb < 1 || nb > nc) continue;
      const int d = dir(i, k);
      const float ratio = (d == kEast || d == kWest) ? dy(i) / dy(nb) : dx(i) / dx(nb);
      if (ratio > 1.2f || ratio < 0.8f) {
        joint[static_cast<std::size_t>(i)] = 1;
        joint[static_cast<std::size_t>(nb)] = 1;
      }
    }
  }
  int njnt = 0;
  for (int i = 1; i <= nc; ++i) njnt += joint[static_cast<std::size_t>(i)];
  g.ncellsjnt = njnt;
  g.ncellsreg = nc - njnt;
  g.idreg.resize(g.ncellsreg, 0);
  g.idjnt.resize(g.ncellsjnt, 0);
  int nreg = 0, nj = 0;
  for (int i = 1; i <= nc; ++i) {
    if (joint[static_cast<std::size_t>(i)]) {
      if (nj < g.ncellsjnt) g.idjnt(nj + 1) = i;
      ++nj;
    } else {
      if (nreg < g.ncellsreg) g.idreg(nreg + 1) = i;
      ++nreg;
    }
  }
  if (nreg + nj != nc || nreg != g.ncellsreg || nj != g.ncellsjnt) {
    fatal_stop({"ERROR: Problem when classify simple and joint cells"}, ToDiag::yes, kPressAny);
  }

  // 8. Face ownership: each face between active cells goes to the lower-numbered cell, each
  // face to a ghost to its active cell.
  std::vector<char> free_face(static_cast<std::size_t>(nt) * nf, 1);
  auto flag = [&](int i, int k) -> char& {
    return free_face[static_cast<std::size_t>(i - 1) * nf + static_cast<std::size_t>(k - 1)];
  };
  g.nfaceown.resize(nt, 0);
  g.nxface.resize(nt, 0);
  g.nyface.resize(nt, 0);
  g.kfaceown.resize(nt, nf, 0);
  g.kxface.resize(nt, nf, 0);
  g.kyface.resize(nt, nf, 0);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      if (!flag(i, k)) continue;
      flag(i, k) = 0;
      flag(c2c(i, k), g.llec2llec(i, k)) = 0;
      g.kfaceown(i, ++g.nfaceown(i)) = k;
      if (dir(i, k) == kEast || dir(i, k) == kWest)
        g.kxface(i, ++g.nxface(i)) = k;
      else
        g.kyface(i, ++g.nyface(i)) = k;
    }
  }

  // 9. Normals, normal distances and centre-to-face vectors.
  g.fnx.resize(nt, nf, 0.0f);
  g.fny.resize(nt, nf, 0.0f);
  g.dn.resize(nt, nf, 0.0f);
  g.rx.resize(nt, nf, 0.0f);
  g.ry.resize(nt, nf, 0.0f);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = c2c(i, k);
      switch (dir(i, k)) {
        case kNorth:
          g.fny(i, k) = 1.0f;
          g.dn(i, k) = std::fabs(y(nb) - y(i));
          g.rx(i, k) = x(nb) - x(i);
          g.ry(i, k) = 0.5f * dy(i);
          break;
        case kEast:
          g.fnx(i, k) = 1.0f;
          g.dn(i, k) = std::fabs(x(nb) - x(i));
          g.rx(i, k) = 0.5f * dx(i);
          g.ry(i, k) = y(nb) - y(i);
          break;
        case kSouth:
          g.fny(i, k) = -1.0f;
          g.dn(i, k) = std::fabs(y(nb) - y(i));
          g.rx(i, k) = x(nb) - x(i);
          g.ry(i, k) = -0.5f * dy(i);
          break;
        case kWest:
          g.fnx(i, k) = -1.0f;
          g.dn(i, k) = std::fabs(x(nb) - x(i));
          g.rx(i, k) = -0.5f * dx(i);
          g.ry(i, k) = y(nb) - y(i);
          break;
        default:
          fatal_stop({"ERROR: Problem calculating unit vectors for Cartesian grid"}, ToDiag::yes,
                     kPressAny);
      }
    }
  }

  // 10. Parts of r along the normal and along the face, and the scaled normals.
  g.rnx.resize(nt, nf, 0.0f);
  g.rny.resize(nt, nf, 0.0f);
  g.rpx.resize(nt, nf, 0.0f);
  g.rpy.resize(nt, nf, 0.0f);
  g.dnx.resize(nt, nf, 0.0f);
  g.dny.resize(nt, nf, 0.0f);
  g.dsx.resize(nt, nf, 0.0f);
  g.dsy.resize(nt, nf, 0.0f);
  g.dsxy.resize(nt, nf, 0.0f);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) {
      const float nx = g.fnx(i, k), ny = g.fny(i, k);
      g.rnx(i, k) = nx * std::fabs(g.rx(i, k));
      g.rny(i, k) = ny * std::fabs(g.ry(i, k));
      g.rpx(i, k) = g.rx(i, k) - g.rnx(i, k);
      g.rpy(i, k) = g.ry(i, k) - g.rny(i, k);
      g.dnx(i, k) = nx * g.dn(i, k);
      g.dny(i, k) = ny * g.dn(i, k);
      g.dsx(i, k) = nx * g.ds(i, k);
      g.dsy(i, k) = ny * g.ds(i, k);
      g.dsxy(i, k) = g.ds(i, k) / g.dn(i, k);
    }
  }

  // 11. Global coordinates: rotate by gridangle (counter-clockwise) and shift to the origin.
  //   xg = x0 + x cos a - y sin a,   yg = y0 + x sin a + y cos a
  const float a = g.gridangle * kDegToRad;
  const float s = std::sin(a), c = std::cos(a);
  g.xglobal.resize(nt, 0.0f);
  g.yglobal.resize(nt, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    g.xglobal(i) = g.xorigin + x(i) * c - y(i) * s;
    g.yglobal(i) = g.yorigin + x(i) * s + y(i) * c;
  }

  // 12. Descriptions of the coordinate systems for the save-point file headers.
  const auto& p = g.gridproj;
  g.hprojstr = "\"" + table_word(datumnames, p.hdatum) + ", " + table_word(projnames, p.hsystem) +
               ", ZONE " + fmt_I(p.zone, 4) + ", " + table_word(unitnames, p.hunits) + "\"";
  g.vprojstr =
      "\"" + table_word(vdatumnames, p.vdatum) + ", " + table_word(vunitnames, p.vunits) + "\"";

  // 13. Bed slopes, filled later by the flow initialisation.
  g.dzbx.resize(nt, 0.0f);
  g.dzby.resize(nt, 0.0f);
}

}  // namespace zor
