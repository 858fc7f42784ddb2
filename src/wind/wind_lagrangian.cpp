// Implicit wind drag of the current-relative (Lagrangian) frame.
#include <cmath>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {

// The wind acts on the water through the wind relative to the surface current,
//   Wr = W - (u - us),  S = |Wr|   (us, vs: the wave mass-flux part of the current),
// as a drag linear in the current, taken implicitly in the momentum equations:
//   wdragimp = ramp rhoair2w Cd(S) S A   (m^3/s per cell).
// W is the wind curve's uniform wind when there is one, else the cell wind of the fields or
// met stations; with neither, wdragimp keeps its values.
void WIND_LAGRANGIAN_UPDATE() {
  auto& w = wind_def;
  const auto& g = grid_def;
  const auto& f = flow_def;
  const bool curve = w.wndcurvon;
  if (!curve && !w.wndfldon && !w.metstaon) return;
  const auto& u = f.u;
  const auto& v = f.v;
  const auto& us = f.us;
  const auto& vs = f.vs;
  const auto& areap = g.areap;
  const auto& wndx = w.wndx;
  const auto& wndy = w.wndy;
  auto& wdragimp = w.wdragimp;
  const float k = run_def.ramp * w.rhoair2w;
  const float uw = w.uwcurv, vw = w.vwcurv;
  const int ncells = g.ncells;

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    const float wx = curve ? uw : wndx(i);
    const float wy = curve ? vw : wndy(i);
    const float rx = wx - u(i) + us(i);
    const float ry = wy - v(i) + vs(i);
    const float s = std::sqrt(rx * rx + ry * ry);
    wdragimp(i) = k * WINDDRAG_SPEED(s) * s * areap(i);
  }
}

}  // namespace zor
