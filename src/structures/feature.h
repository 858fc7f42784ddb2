// Entry points of the hydraulic structures: the card reader and set-up called by the flow
// initialisation, and the hooks called by the flow, salinity and sediment steps.
#pragma once

#include <string>
#include <vector>

#include "base/array.h"
#include "structures/struct_def.h"

namespace zor {

// Set-up: counts to zero before the card file is read, the structure cards (CULVERT_BLOCK
// reads the lines of a CULVERT_BEGIN ... CULVERT_END block), the conversion of the cell
// references with the bed fitted to sills, crests and inverts, and the summary.
void STRUCT_DEFAULTS();
void STRUCT_CARDS(const std::string& card, bool& found);
void CULVERT_BLOCK();
void STRUCT_CHECK();
void STRUCT_PRINT();

// Brings the tide gates to their state for the current time and sets the wet flags of the
// gate and weir cells.
void STRUCT_GATE_STATE();
// Whether a gate with operation mode 1, 2 or 4 and the schedule values vals(0..nval-1) is open
// at the model time thours (h); mode 3 depends on the levels, other modes never open.
bool gate_schedule_open(int mode, const float* vals, int nval, double thours);
// Copies the flags of the structure cells (and their neighbours) from source into target.
void STRUCT_COPYFLAG(const Array1<int>& source, Array1<int>& target);

// Discharges of gates, weirs and culverts from the current levels, with their derivatives;
// velocities next to gates and weirs at the end of a flow step.
void STRUCT_FLUX();
void STRUCT_FLUXBND();

// Structure terms of the momentum systems and of the pressure-correction system; no turbulent
// diffusion across rubble-mound faces; structure flows of the finished flow step.
void STRUCT_MOMENTUM();
void STRUCT_COEF();
// The pattern of the couplings STRUCT_COEF writes between the cells across each discharge-formula
// gate or weir cell and between the two cells of each culvert (struct_def.pplinks, and the
// same pattern for the transport rows, struct_def.translinks), for the structures and grid in
// place; STRUCT_CHECK builds it, STRUCT_COEF, STRUCT_SALBND and STRUCT_SEDCOEF when the grid
// has changed.
void struct_coupling_pattern();
// After the solve of the pressure correction pp: the discharge of each gate, weir and culvert
// linearised in the corrections of both its sides, q* = q + (a_o pp_o + a_d pp_d)/g, the water
// the iteration moved through it (STRUCT_FLUXBND makes those of the last iteration the step's).
void struct_moved_discharges();
// The water the structures moved in the last outer iteration (the discharges of
// struct_moved_discharges), added per computational cell to out (what leaves the cell, m^3/s)
// and in (what enters it); with theta, what enters is scaled by the least share theta of the
// cells the structure takes it from.
void struct_moved_volumes(Array1<double>& out, Array1<double>& in,
                          const Array1<float>* theta = nullptr);
// Scales the discharge each structure moved by the least share theta of the computational
// cells it takes water from: no cell gives more through it than it holds.
void struct_limit_moved(const Array1<float>& theta);
// Sets mark to 1 for every computational cell whose continuity a structure takes a discharge
// from or gives one to (the cells beside each discharge-formula gate or weir cell, the two cells
// of each culvert) and for the cells of each rubble mound, whose storage it changes.
void struct_mark_continuity_cells(Array1<int>& mark);
void STRUCT_EDDYVIS();
void STRUCT_REPORT();
// The lines a failed flow step adds about the structures at or beside computational cell i: each
// structure named with its card, the card's line and file, and the likely causes (no ramp, a
// cell factor far from 1, a time step too long for it). With none there, the same lines about
// the structure nearest the cell, with its distance; none on a grid without structures.
std::vector<std::string> struct_divergence_notes(int i);
// Closes the structure report files (a new run creates them again at their first line).
void struct_report_close();

// Transport through gates, weirs and culverts in the salinity system (susal, sp, acoef and the
// couplings struct_def.translinks, which the salinity solve takes beside the faces) and in
// the concentration system of size class ks (su, sp, acoef, struct_def.translinks); bed change
// at gates and weirs; hard bottom of the gate cells raised to the sill.
void STRUCT_SALBND();
void STRUCT_SEDCOEF(int ks);
// Sets held(c) = 1 for every cell of every gate and weir, whose bed the structure holds, and
// pores(c) = the mound's porosity for every rubble-mound cell, whose water and sand fill the
// pores only; leaves the others as they are.
void STRUCT_SED_BED_CELLS(Array1<int>& held, Array1<float>& pores);
// Sets pores(c) = the mound's porosity for every rubble-mound cell, whose water, salt and sand
// fill the pores between the rocks only; leaves the others as they are.
void STRUCT_PORE_SHARE(Array1<float>& pores);
// Keeps the bed change (dzb, and dzbk of every class) of every gate and weir cell at 0.
void STRUCT_SEDBED();
void STRUCT_HARDBOTTOM();

}  // namespace zor
