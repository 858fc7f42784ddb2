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
void ROLLER_DEFAULTS();
void ROLLER_CARDS(const std::string& card, bool& found);
void ROLLER_PRINT();
// Wave fields on the flow grid for the current time (may run the wave model).
void WAVEINTERPOL();
// Interpolates a wave-grid field g (wni x wnj) to the flow cells: for each cell k with its box
// (i, j) = iwavfl(k, 1..2), f(k) = w1 g(i,j) + w2 g(i',j) + w3 g(i',j') + w4 g(i,j'),
// i' = min(i+1, wni), j' = min(j+1, wnj); 0 for a cell without a box.
void INTPOLATE_WAVFL(const Array2<float>& g, Array1<float>& f);

}  // namespace zor
