// Entry points of the hydrodynamic core called by the flow initialisation and the time loop.
#pragma once

#include <string>

#include "flow/flow_def.h"
#include "flow/hydro_def.h"

namespace zor {

void HYDRO_DEFAULTS();
void HYDRO_CARDS(const std::string& card, bool& found);
void HYDRO_INIT();
void HYDRO_PRINT();
void FLOW_WETDRY();
void FLOW_GRAD_INTERP();
void FLOW_CONVFLUX();
// One implicit flow step at the time set by the time-step control; returns only with an
// accepted step (a diverging step is repeated with a halved step by FLOW_RECALCULATE).
void FLOW_IMP();
// Halves the step of a failed flow step, puts the time back and restores the previous level;
// stops the run when the step has come down to 1/256 of the base step.
void FLOW_RECALCULATE();
void HYDRO_DEALLOC();

}  // namespace zor
