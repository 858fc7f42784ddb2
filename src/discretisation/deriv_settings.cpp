#include "discretisation/der_def.h"
#include "discretisation/der_lib.h"
#include "grid/grid_def.h"

namespace zor {

void DERIV_DEFAULTS() {
  der_def.ideriv = 2;
  der_def.islopelim = 0;
}

void DERIV_INIT() {
  const auto& g = grid_def;
  auto& d = der_def;

  switch (d.ideriv) {
    case 2:
      DERCOEF_GREEN_GAUSS();
      if (g.ncellsjnt == 0 && !g.is_mesh())
        d.ideriv = 1;  // nothing to reconstruct: plain Green-Gauss
      else
        DERCOEF_CELL_RECON();
      break;
    case 1:
      DERCOEF_GREEN_GAUSS();
      break;
    case 6:
      DERCOEF_LEAST_SQUARES();
      break;
    default:
      break;
  }
  DER_SCRATCH_INIT();

  if (d.islopelim == 0) return;
  d.dxratio.resize(g.ncellstot, 1.0f);
  d.dyratio.resize(g.ncellstot, 1.0f);

  // Spacing ratios from the neighbours N, E, S, W:
  //   dxratio = (x_i - x_W) / (x_E - x_i),   dyratio = (y_i - y_S) / (y_N - y_i)
  const auto set_ratios = [&](int i, int nn, int ne, int ns, int nw) {
    if (ne > 0 && nw > 0) d.dxratio(i) = (g.x(i) - g.x(nw)) / (g.x(ne) - g.x(i));
    if (nn > 0 && ns > 0) d.dyratio(i) = (g.y(i) - g.y(ns)) / (g.y(nn) - g.y(i));
  };
  for (int m = 1; m <= g.ncellsreg; ++m) {
    const int i = g.idreg(m);
    set_ratios(i, g.cell2cell(i, 1), g.cell2cell(i, 2), g.cell2cell(i, 3), g.cell2cell(i, 4));
  }
  // Joint cells: the neighbour of each direction is the last face met in that direction.
  for (int m = 1; m <= g.ncellsjnt; ++m) {
    const int i = g.idjnt(m);
    int nb[5] = {0, 0, 0, 0, 0};
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int dir = g.idirface(i, k);
      if (dir >= 1 && dir <= 4) nb[dir] = g.cell2cell(i, k);
    }
    set_ratios(i, nb[kNorth], nb[kEast], nb[kSouth], nb[kWest]);
  }
}

}  // namespace zor
