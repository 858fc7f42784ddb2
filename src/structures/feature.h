// Entry points of the hydraulic structures called by the flow initialisation.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

void STRUCT_DEFAULTS();
void STRUCT_CARDS(const std::string& card, bool& found);
void STRUCT_CHECK();
void STRUCT_PRINT();
// Brings the tide gates to their state for the current time and sets the wet flags of the
// gate and weir cells.
void STRUCT_GATE_STATE();
// Copies the flags of the structure cells (and their neighbours) from source into target.
void STRUCT_COPYFLAG(const Array1<int>& source, Array1<int>& target);
// Clears the face eddy viscosity visk on every face of every rubble-mound cell.
void STRUCT_EDDYVIS();
// Adds the tide-gate, weir and culvert terms to the salinity system (susal, sp, acoef).
void STRUCT_SALBND();
// Velocities around tide gates and weirs at the end of a flow step.
void STRUCT_FLUXBND();
// Structure flows of the finished flow step.
void STRUCT_REPORT();
// Structure terms of the momentum systems, of the pressure-correction system, and the face
// fluxes through the structures (after the boundary terms and boundary face fluxes).
void STRUCT_MOMENTUM();
void STRUCT_COEF();
void STRUCT_FLUX();

}  // namespace zor
