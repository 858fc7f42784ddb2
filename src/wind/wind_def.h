// Wind and atmospheric pressure on the flow cells, as the momentum equations read them. Every
// switch is off and every field zero until wind or pressure input is given.
#pragma once

#include "base/array.h"

namespace zor {

struct WindDef {
  // Reference frame of the wind stress: 0 Eulerian (stress in the static momentum sources),
  // 1 Lagrangian (implicit drag on the wind relative to the current).
  int windframe = 0;
  bool wndcurvon = false;   // a spatially uniform wind curve is given
  bool prescurvon = false;  // an atmospheric pressure curve is given
  bool wndfldon = false;    // spatially varying wind or stress fields are given
  bool presfldon = false;   // a spatially varying atmospheric pressure is given
  bool metstaon = false;    // met stations are given
  int wndfldkind = 0;       // kind of the wind field file (7: stress and pressure, no wind)
  float wkappa = 0.4f;      // von Karman's constant of the wind drag law

  // Wind curve at the current time: velocity (m/s) and ramped stress / rhow (m^2/s^2).
  float uwcurv = 0.0f, vwcurv = 0.0f;
  float tauxcurv = 0.0f, tauycurv = 0.0f;

  // Per cell, extent ncellstot, zero-filled by WIND_INIT.
  Array1<float> wndx, wndy;          // wind velocity (m/s)
  Array1<float> tauwindx, tauwindy;  // ramped wind stress / rhow (m^2/s^2)
  Array1<float> wdragimp;            // implicit Lagrangian wind drag (m^3/s)
  Array1<float> pressatm;            // atmospheric pressure (Pa)
  Array1<float> dpatmx, dpatmy;      // gradient of the atmospheric pressure / rhow (m/s^2)
};
inline WindDef wind_def;

}  // namespace zor
