// Entry points of the wave-flow coupling and the surface roller called by the run control.
#pragma once

#include <string>

#include "coupling/steer_def.h"

namespace zor {

// Steering defaults, set before the command line is read (run mode, flags, transfer methods,
// steering interval, smoothing passes, extrapolation distances).
void STEER_DEFAULTS();
// Steering card reader of the pre-scan: reads the card from card_current_line() when it is a
// steering keyword; no found flag.
void STEER_CARDS(const std::string& card);
void STEERING_START();
// Sizes the wave fields on the flow grid to every cell, zero.
void STEER_ALLOC_FLOWGRID();
void ROLLER_DEFAULTS();
void ROLLER_CARDS(const std::string& card, bool& found);
void ROLLER_PRINT();
// Wave fields on the flow grid for the current time (may run the wave model).
void WAVEINTERPOL();
// Interpolates an array of the wave grid to the flow cells (f over ncellstot).
void INTPOLATE_WAVFL(const Array1<float>& w, Array1<float>& f);

}  // namespace zor
