// Implicit wind drag of the current-relative (Lagrangian) frame.
#include <cmath>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "util/run_def.h"
#include "wind/feature.h"
#include "wind/met_lib.h"

namespace zor {

namespace {

// Drag of a relative wind (rx, ry): ka Cd(S) S with S = |(rx, ry)|, c the drag-law numerator.
inline float relative_wind_drag(float rx, float ry, float ka, float c) {
  const float s = std::sqrt(rx * rx + ry * ry);
  return ka * met::drag_coefficient(s, c) * s;
}

}  // namespace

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
  const float c = w.wdragcoef;
  const int ncells = g.ncells;

  if (curve) {
#pragma omp parallel for simd schedule(static)
    for (int i = 1; i <= ncells; ++i)
      wdragimp(i) = relative_wind_drag(uw - u(i) + us(i), vw - v(i) + vs(i), k * areap(i), c);
  } else {
#pragma omp parallel for simd schedule(static)
    for (int i = 1; i <= ncells; ++i)
      wdragimp(i) =
          relative_wind_drag(wndx(i) - u(i) + us(i), wndy(i) - v(i) + vs(i), k * areap(i), c);
  }
}

}  // namespace zor
