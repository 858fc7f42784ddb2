// Wind settings, the wind fields on the cells, the loading and first evaluation of every wind
// and pressure source, and the inverse-barometer raise of the water-level boundaries.
#include <algorithm>

#include "boundary/bnd_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "util/gravity.h"
#include "wind/feature.h"

namespace zor {

void WIND_DEFAULTS() { wind_def = WindDef{}; }

namespace {

// The fields through which the wind stress meets the level's operator (wind_stress_operator_part
// fills them each outer iteration): the centre coordinates taken from the grid's middle, so that
// single precision keeps the distances between neighbours, and gradients that start at 0 as the
// still level's do: on a cell whose faces are walls but one (a corner triangle) the operator
// keeps the gradient along that face as it finds it, for the level and the coordinates alike.
void wind_stress_operator_init() {
  auto& w = wind_def;
  const auto& g = grid_def;
  const int n = g.ncellstot;
  // The centres in double precision (a projected mesh's are coarse in single precision).
  double xlo = centre_x(1), xhi = xlo, ylo = centre_y(1), yhi = ylo;
  for (int i = 1; i <= g.ncells; ++i) {
    xlo = std::min(xlo, centre_x(i));
    xhi = std::max(xhi, centre_x(i));
    ylo = std::min(ylo, centre_y(i));
    yhi = std::max(yhi, centre_y(i));
  }
  const double xmid = 0.5 * (xlo + xhi), ymid = 0.5 * (ylo + yhi);
  for (Array1<float>* a : {&w.xop, &w.yop, &w.gxx, &w.gxy, &w.gyx, &w.gyy, &w.dwsx, &w.dwsy, &w.gsx,
                           &w.gsy, &w.gsx0, &w.gsy0, &w.wsx, &w.wsy})
    a->resize(n, 0.0f);
  for (int i = 1; i <= n; ++i) {
    w.xop(i) = static_cast<float>(centre_x(i) - xmid);
    w.yop(i) = static_cast<float>(centre_y(i) - ymid);
  }
  w.xopk.resize(n, g.nmaxfaces, 0.0f);
  w.yopk.resize(n, g.nmaxfaces, 0.0f);
}

}  // namespace

// The momentum equations, the boundaries and the output read the wind fields whatever the
// source, so they exist zero-filled on every cell: no wind input means no wind force. A stress
// file holds the stress itself, so it runs in the Eulerian frame whatever the cards say. The
// implicit drag of the Lagrangian frame starts at 0.001 m^3/s until the first outer iteration
// replaces it; with a pressure curve the cells hold the ambient pressure until it is evaluated.
void WIND_INIT() {
  auto& w = wind_def;
  const bool field = w.wndfldon || w.presfldon;
  if (w.wndfldon && w.wndfldkind == kWndStressPressure) w.windframe = 0;
  const int n = grid_def.ncellstot;
  for (Array1<float>* a :
       {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp, &w.pressatm, &w.dpatmx, &w.dpatmy})
    a->resize(n, 0.0f);
  if (w.windframe == 1) w.wdragimp.fill(0.001f);
  if (w.wind_stress_on()) wind_stress_operator_init();
  if (w.prescurvon) w.pressatm.fill(100.0f * w.pamb);

  if (w.metstaon) METSTA_INIT();
  if (w.wndcurvon) WIND_CURVE_READ();
  if (w.prescurvon) ATMPRES_CURVE_READ();
  if (field) WINDPRESFIELD_INIT();

  if (w.wndcurvon) WIND_CURVE_EVAL();
  if (w.prescurvon) ATMPRES_CURVE_EVAL();
  if (field) WINDPRESFIELD_EVAL();
  if (w.metstaon) METSTA_EVAL();
}

// Inverse barometer: a pressure deficit below the ambient pressure lifts the sea level by
// deta = ramp (pamb - p) 100 / (rhow g). The level is added to what BND_UPDATE imposed this
// step at the tidal and single water-level boundaries; BND_UPDATE sets those levels afresh
// every step, so the raise never accumulates.
void raise_wse_boundaries(float deta) {
  auto& b = bnd_def;
  for (int k = 1; k <= b.ntidebnd; ++k) {
    auto& s = b.tidebnd(k);
    for (int j = 1; j <= s.ncells && j <= s.wsebc.size(); ++j) s.wsebc(j) += deta;
  }
  for (int k = 1; k <= b.nwsebnd; ++k) {
    auto& s = b.wsebnd(k);
    for (int j = 1; j <= s.ncells && j <= s.wsebc.size(); ++j) s.wsebc(j) += deta;
  }
}

// The cells carry the curve's pressure, p_atm = 100 pamb - deta rhow g (Pa) with the level
// deta without the ramp, for the output.
void atm_pressure_cells(float deta) {
  auto& w = wind_def;
  if (!w.presfldon && w.pressatm.size() > 0)
    w.pressatm.fill(100.0f * w.pamb - deta * hydro_def.rhow * kGrav);
}

}  // namespace zor
