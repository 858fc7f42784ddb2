// Entry points of the wind and atmospheric forcing called by the flow initialisation and the
// flow step, with the wind data on the cells.
#pragma once

#include <string>

#include "wind/wind_def.h"

namespace zor {

void WIND_DEFAULTS();
void WIND_CARDS(const std::string& card, bool& found);
void WIND_INIT();
void WIND_PRINT();

// Wind and pressure at the current model time; each is called only when its input is given.
void WIND_CURVE_EVAL();
void ATMPRES_CURVE_EVAL();
void WINDPRESFIELD_EVAL();
void METSTA_EVAL();
// Implicit wind drag of the Lagrangian frame from the wind relative to the current.
void WIND_LAGRANGIAN_UPDATE();
// Surface roughness factor exp(1 - 0.4 / sqrt(Cd)) of the wind drag coefficient Cd of a wind
// vector (Wx, Wy).
float WINDDRAG_VECTOR(float wx, float wy);

}  // namespace zor
