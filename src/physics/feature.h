// Entry points of the flow physics (friction, eddy viscosity, vegetation, quasi-3D mode) called
// by the flow initialisation and the flow step, with their module data.
#pragma once

#include <string>

#include "physics/fric_def.h"
#include "physics/fricform_lib.h"
#include "physics/q3d_def.h"
#include "physics/veg_def.h"

namespace zor {

void FRIC_DEFAULTS();
void FRIC_CARDS(const std::string& card, bool& found);
void FRIC_INIT();
void FRIC_PRINT();
void FRIC_EVAL();
// Reports a friction dataset that cannot be read and stops the run.
[[noreturn]] void FRIC_READ_DATASET(const std::string& file, const std::string& path);
void FLOW_EDDYVIS();
// Distance from each computational cell centre to the nearest dry cell into d (m).
void DISTANCE2WALL(Array1<float>& d);
void VEG_DEFAULTS();
void VEG_CARDS(const std::string& card, bool& found);
void VEG_INIT();
// Subtracts the vegetation drag, linearised with the current speed uv, from the momentum
// equations' diagonal source sp of the computational cells. The flow step assembles the same
// term itself, with the friction velocity scale.
void VEG_DRAG();
void Q3D_DEFAULTS();
void Q3D_CARDS(const std::string& card, bool& found);
void Q3D_INIT();
// Stops the run when a setting needs the quasi-3D mode and the mode is off.
void Q3D_CHECK();
void Q3D_PRINT();
void Q3D_PROFILE_COEF();
// Velocity profiles of every cell at the global output levels (uq3dglob, vq3dglob).
void Q3D_PROFILE_GLOBAL();
// Velocity profile of one cell at n station levels: profile kind, twelve parameters, u and v
// at the levels.
void Q3D_PROFILE_STATION(int i, int n, const Array1<float>& levels, int& kind,
                         Array1<float>& params, Array1<float>& u, Array1<float>& v);

}  // namespace zor
