// Cartesian grid: active cells, neighbours and ghost cells from the grid file's column and row
// edges, cell types and depths.
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"

namespace zor {

void grid_build_cart(const std::vector<float>& coordsi, const std::vector<float>& coordsj,
                     const std::vector<int>& celltypes, const std::vector<float>& depth,
                     const std::string& source) {
  auto& g = grid_def;
  g.nmaxfaces = 4;
  g.nstencx = 2;
  g.nstency = 2;
  const int ni = static_cast<int>(coordsi.size());
  const int nj = static_cast<int>(coordsj.size());
  g.ncellsfull = static_cast<int>(celltypes.size());
  g.ncellsi = ni;
  g.ncellsj = nj;

  if (static_cast<long long>(ni) * nj != g.ncellsfull) {
    fatal_stop({"MAPPING ERROR: Grid structure is not understood by this code",
                "  Grid file " + source + ": " + std::to_string(ni) + " x " + std::to_string(nj) +
                    " columns and rows, " + std::to_string(g.ncellsfull) + " cell types"},
               ToDiag::no);
  }
  if (static_cast<int>(depth.size()) < g.ncellsfull) {
    fatal_stop({"ERROR: The depth dataset of grid file " + source + " holds " +
                std::to_string(depth.size()) + " values for " + std::to_string(g.ncellsfull) +
                " cells"});
  }

  // Full-grid cell n of column i, row j (both from 1), and whether it is active.
  auto full = [ni](int i, int j) { return (j - 1) * ni + i; };
  auto active = [&](int i, int j) {
    return i >= 1 && i <= ni && j >= 1 && j <= nj && celltypes[full(i, j) - 1] > 0;
  };

  // Active cells and the sides that lie on the grid edge or face an inactive cell.
  int nact = 0, nghost = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      if (!active(i, j)) continue;
      ++nact;
      nghost += !active(i, j + 1) + !active(i + 1, j) + !active(i, j - 1) + !active(i - 1, j);
    }
  }
  if (nact == 0) {
    fatal_stop({"ERROR: Grid file " + source + " has no active cell (no CellTypes value above 0)"});
  }
  g.ncells = nact;
  g.ncellstot = nact + nghost;
  const int ntot = g.ncellstot;

  g.jrow.resize(ntot, 0);
  g.icol.resize(ntot, 0);
  g.zb.resize(ntot, 0.0f);
  g.x.resize(ntot, 0.0f);
  g.y.resize(ntot, 0.0f);
  g.dx.resize(ntot, 0.0f);
  g.dy.resize(ntot, 0.0f);
  g.zbk.resize(ntot, 4, 0.0f);
  g.idactive.resize_bounds(0, g.ncellsfull, 0);
  g.idfull.resize(g.ncellsfull, 0);

  // Active cells in file order: rows outer, columns inner. CoordsI(i) is the east edge of
  // column i and CoordsJ(j) the north edge of row j, measured from the grid origin.
  int k = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      if (!active(i, j)) continue;
      const int n = full(i, j);
      ++k;
      g.idactive(n) = k;
      g.idfull(k) = n;
      g.zb(k) = -depth[n - 1];
      g.icol(k) = i;
      g.jrow(k) = j;
      g.dx(k) = i == 1 ? coordsi[0] : coordsi[i - 1] - coordsi[i - 2];
      g.dy(k) = j == 1 ? coordsj[0] : coordsj[j - 1] - coordsj[j - 2];
      g.x(k) = coordsi[i - 1] - 0.5f * g.dx(k);
      g.y(k) = coordsj[j - 1] - 0.5f * g.dy(k);
    }
  }

  // Active neighbours across faces 1 north, 2 east, 3 south, 4 west; 0 where there is none.
  g.cell2cell.resize(ntot, 4, 0);
  for (int kk = 1; kk <= g.ncells; ++kk) {
    const int i = g.icol(kk), j = g.jrow(kk);
    const int di[4] = {0, 1, 0, -1};
    const int dj[4] = {1, 0, -1, 0};
    for (int f = 1; f <= 4; ++f) {
      const int in = i + di[f - 1], jn = j + dj[f - 1];
      if (active(in, jn)) g.cell2cell(kk, f) = g.idactive(full(in, jn));
    }
  }

  // Ghost cells: one per open side, numbered in the order of their cells and faces, placed one
  // cell across the face with the cell's size and bed; their one link is the face back.
  int gh = g.ncells;
  for (int kk = 1; kk <= g.ncells; ++kk) {
    for (int f = 1; f <= 4; ++f) {
      if (g.cell2cell(kk, f) > 0) continue;
      ++gh;
      g.cell2cell(kk, f) = gh;
      g.cell2cell(gh, (f + 1) % 4 + 1) = kk;  // the opposite face: 3, 4, 1, 2
      g.dx(gh) = g.dx(kk);
      g.dy(gh) = g.dy(kk);
      g.zb(gh) = g.zb(kk);
      g.x(gh) = g.x(kk);
      g.y(gh) = g.y(kk);
      switch (f) {
        case kNorth:
          g.y(gh) += g.dy(kk);
          break;
        case kEast:
          g.x(gh) += g.dx(kk);
          break;
        case kSouth:
          g.y(gh) -= g.dy(kk);
          break;
        default:
          g.x(gh) -= g.dx(kk);
          break;
      }
    }
  }
  g.ncellstot = gh;

  g.ncface.resize(ntot, 4);
  // On a Cartesian grid face f always points in direction f.
  g.idirface.resize(ntot, 4, 0);
  for (int kk = 1; kk <= g.ncells; ++kk)
    for (int f = 1; f <= 4; ++f) g.idirface(kk, f) = f;

  // A cell whose four neighbours are all ghosts has no flow path: stop at the first one.
  for (int kk = 1; kk <= g.ncells; ++kk) {
    bool isolated = true;
    for (int f = 1; f <= 4; ++f) isolated = isolated && g.cell2cell(kk, f) > g.ncells;
    if (isolated) {
      fatal_stop(
          {"ERROR: Invalid ocean cell at i=" + fmt_I(g.icol(kk), 6) + " j=" + fmt_I(g.jrow(kk), 6)},
          ToDiag::yes, " Press <RETURN> to continue...");
    }
  }
}

}  // namespace zor
