// Entry points of the flow physics (friction, eddy viscosity, vegetation, quasi-3D mode) called
// by the flow initialisation, and their switches and fields read by the run control.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

struct PhysDef {
  bool vegflag = false;  // vegetation drag on (INCLUDE_VEGETATION)
  bool q3dmode = false;  // quasi-3D mode on (QUASI3D_MODE)
  Array1<float> cfrict;  // bottom drag coefficient per cell
  Array1<float> uelwc;   // velocity scale of the bed friction per cell (m/s)
};
inline PhysDef phys_def;

void FRIC_DEFAULTS();
void FRIC_CARDS(const std::string& card, bool& found);
void FRIC_INIT();
void FRIC_PRINT();
void FRIC_EVAL();
void FLOW_EDDYVIS();
void VEG_DEFAULTS();
void VEG_CARDS(const std::string& card, bool& found);
void VEG_INIT();
void Q3D_DEFAULTS();
void Q3D_CARDS(const std::string& card, bool& found);
void Q3D_INIT();
void Q3D_PRINT();
void Q3D_PROFILE_COEF();

}  // namespace zor
