// Entry points of the hydrodynamic core: its settings and cards, start-up, the implicit flow
// step and the routines the step is made of. Per-step routines take no arguments and work on
// flow_def, hydro_def, run_def and grid_def.
#pragma once

#include <string>
#include <vector>

#include "discretisation/advection_weights.h"
#include "discretisation/deferred_corrections.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "flow/wet_state.h"

namespace zor {

// The wet mask, face fluxes and face coefficients of the flow, as the deferred corrections of
// the system being assembled read them.
inline FlowFaces flow_faces() {
  const auto& f = flow_def;
  return {f.iwet, f.flux, f.acoef};
}

// ---- Settings, cards, start-up and end of run ----
void HYDRO_DEFAULTS();
void HYDRO_CARDS(const std::string& card, bool& found);
// Once every card is read: stops at a DURATION_RUN or DURATION_RAMP card too long for the model
// clock at the base time step, and warns of a ramp longer than the run.
void hydro_duration_check();
// Water properties, ramp, time counters, flow arrays, first wetting and drying, previous
// levels, Coriolis field, iteration counts and the thread count.
void HYDRO_INIT();
// Cell latitudes from the model parameter file into flow_def.lat; avglat becomes their mean.
void LATITUDES_READ();
void HYDRO_PRINT();
// Creates the flow arrays with their initial values (needs ncellstot, nmaxfaces, ntlev, iturb).
void HYDRO_ALLOC();
void HYDRO_DEALLOC();
// Sizes the flow's scratch of the step (flow_def's wetdrywork, volumework, structcells,
// givendraw, unheld, eddyviswork and, for the mixing-length model, wallindex) to the grid;
// called by HYDRO_ALLOC. Nothing in a step resizes them.
void size_flow_scratch();

// ---- The flow step ----
// One implicit flow step at the time set by the time-step control; returns only with an
// accepted step (a diverging step is repeated with a halved step by FLOW_RECALCULATE).
void FLOW_IMP();

// The gradient operator of the water level, for p and for every head that acts beside it (the
// air-pressure head): the face values phik of the cell field phi (INTP_CELL2FACE with the wet
// cells and the skewness correction of the flow, gx, gy the previous gradient on entry), then
//   grad phi (i) = (1 / A_i) sum_k (phik(i,k) - phi(i)) ds(i,k) n(i,k)      (Green-Gauss)
// The cell's own value is taken off each face value: for a closed cell (sum_k ds n = 0) this is
// the plain Green-Gauss sum, and a level surface gives an exactly zero gradient even where the
// face vectors close only to rounding (triangles), so a lake at rest stays at rest. A head
// formed by this operator meets the level's gradient term for term: on any cell shape a level
// p = -phi + c balances it exactly. On a mesh the face values' skewness terms of the cell's own
// gradient are taken with the gradient being formed, (I - C) grad phi = sums - C grad_old, so
// that an obtuse cell does not feed its gradient back into itself from one forming to the next
// (C the cell's own offsets, as in the reconstruction of the cell gradients).
void level_operator_gradient(const Array1<float>& phi, Array2<float>& phik, Array1<float>& gx,
                             Array1<float>& gy);

// The water level at the faces: p's face values into pk, its own gradient by that operator into
// dpx, dpy (the previous gradient on entry), and the face depths hk of the computational cells,
// in one pass over the faces. Where the cell's level lies below a wet neighbour's bed, the face
// stands at the cell's own level: its water column ends below the step, and the film on the
// bank above presses on none of it. Cells whose continuity a structure changes keep their faces
// whole.
void water_level_faces();

// Under an air-pressure field, the gradient of the air-pressure head pahead into dpatmx,
// dpatmy, as the share the head adds to the level's gradient: the gradient of the driving
// level q = p + pa by level_operator_gradient, less grad p (dpx, dpy as they stand). The
// operator's face values are bounded (against overshoots), so it is not linear; formed
// from q as one field, grad p + grad pa is the operator's gradient of q to rounding, and a
// level q (still water under a steady pressure) gives no force however the pressure was
// rounded onto the cells. Called wherever dpx, dpy are formed and whenever the pressure
// changes; nothing without a pressure field.
void air_pressure_head_gradient();

// Under a wind, the share of the wind stress that the level's operator leaves out, over the depth,
// into dwsx, dwsy. The cells take the stress s (over the water density) through the level's
// operator, as the gradient of the potential s . X with X the centre coordinates,
//   F = s_x grad x + s_y grad y      (grad by level_operator_gradient),
// which is s itself wherever the operator holds a linear field and less where it does not (a
// cell at a wall or a dry bank takes its own level on that face, and so only part of a sloping
// level's gradient): a still basin set up by a steady uniform wind, whose level is the
// potential over the depth, then balances the stress cell by cell on any cell shape. A stress
// that varies from cell to cell acts through the operator with each cell's own stress. The
// momentum equations take (s - F) / h out of the stress as they take the head's gradient, and
// the face fluxes put it back with the driving level's gradient (DrivingLevel), so that the
// pseudo-velocities carry the whole stress and a face between cells of full and reduced stress
// drives no flux at rest. On a mesh F = h G, G the operator's gradient of the level that the
// stress holds in still water, formed from the differences of level the stress holds between
// the centres across each face (rest_level_difference), which the face fluxes balance too
// (wind_stress_offset): where the set-up makes the depth vary, cell and face then ask the same
// level of still water. In the Lagrangian frame s
// is the wind's own part of the drag, kw W / A. Nothing without a wind. Called after the face
// depths hk are formed.
void wind_stress_operator_part();
// What made a flow step fail: the quantity, the cell (full-grid number; 0 when the quantity is
// a sum over the cells), the value and the limit it broke, and the card that sets the limit
// (empty for a fixed limit). A value that is not finite breaks no limit: every value must be.
struct StepFailure {
  // solve: the linear solver of an equation broke down (its residual grew tenfold).
  enum class Test { none, level, velocity, residual, non_finite, solve } test = Test::none;
  std::string quantity;  // "water level", "u velocity", "residual of the u momentum"
  int cell = 0;
  float value = 0.0f;
  float limit = 0.0f;
  std::string card;
  // The equation (1 pressure correction, 2 u, 3 v) of a residual or solve failure; the cell
  // with its largest per-cell residual is looked up when the run stops (0: none).
  int equation = 0;
};
// Status of the outer iteration from the residuals and extremes: run_def.convstat
// 0 diverged, 1 continue, 2 converged, 3 slow. A divergence returns the test that found it.
StepFailure FLOW_CONVERGENCE();
// Halves the step of a flow step that failed for `why`, puts the time back and restores the
// previous level (the flow's, then SED_RESTORE_LEVEL); the repeated step takes the time levels
// its new size allows. Stops the run when the step has come down to 1/256 of the base step,
// naming what failed.
void FLOW_RECALCULATE(const StepFailure& why = {});
// The lines of a divergence stop that say what failed (none for an unknown cause).
std::vector<std::string> step_failure_lines(const StepFailure& why);
// End of the outer iterations: the outflow of every cell bounded by the water it holds, and the
// levels set from the face fluxes and structure discharges as applied, so that what leaves one
// cell enters the other whatever residual the step ended with.
void close_step_volumes();

// ---- Momentum and pressure correction ----
// Momentum coefficients acoef and sources su, sv, sp with the advection weighting A.
void COEFFSOURCESINK_UV(ApFunction A);
// Momentum and pressure-correction source parts fixed during a step (su0, sv0, sp0, supp0,
// spp0).
void FLOW_SRCSNK_STATIC();
// Pressure-correction coefficients and sources in acoef, su, sp; predicted face fluxes.
void COEFSOURCESINK_PP();
// Corrections of face fluxes, cell velocities, water levels and depths from pp.
void PVFC();
// Ghost levels behind walls, flux boundaries and the cross-shore faces of dry cells from
// their cells' levels and level gradients (after PVFC, and wherever levels move outside it).
void flow_ghost_levels();
// End of step: bounded cell velocities (a mesh's rid of what no face flux sees), water level
// eta, dry-cell velocities cleared, visk0, flux-boundary check, ghost velocities of level
// boundaries, structure adjustments.
void VELFACE_ETA();

// Face fluxes of the pressure-correction step from the uhat, vhat, dcoef the arrays hold:
// with the skewness correction (gradients of uhat, vhat, dcoef first) or without it; the
// selector takes one by the skewness switch alone and then lets the flux boundaries set their
// faces. The _RC form builds them from the cell velocities and cell pressure gradients.
// dcoef_rule false: the caller knows that the rule of the face coefficient acts on no face
// (face_dcoef_rule_acts), and every face takes the interpolated coefficient untested.
void FLOW_IMP_FLUX();
void FLOW_IMP_FLUX_SKEW(bool dcoef_rule = true);
void FLOW_IMP_FLUX_NOSKEW(bool dcoef_rule = true);
void FLOW_IMP_FLUX_NOSKEW_RC();

// ---- Offered routines outside the time step ----
// Explicit predictor of depth and velocity (hpred, upred, vpred, then copied into h, u, v)
// after a report of the root-mean-square distance of the last prediction (or, with the
// predictor off, of the previous time level) from the current state; with the predictor off
// it only reports.
void FLOW_PRED();
// Forward-Euler step of depth and velocity per cell, with the boundary forcing and bottom
// friction, stored in the predicted and the current arrays; then face depths and fluxes.
void flow_pred_euler();
// Cross-derivative parts of the depth-integrated turbulent stresses added to su and sv.
void FLOW_CROSSDIFF();
// Makes the flow one-dimensional: u, v, p averaged over each column of a Cartesian grid
// (MAKE_FLOW_1D 1 only).
void FLOW_1D_AVERAGE();

// ---- Wetting and drying, face values ----
void FLOW_WETDRY();
// The wet flags of a record of the state at the end of a step, wet_at_record of every cell
// (flow/wet_state.h). `wet` is sized to ncellstot by the caller.
void record_wet_flags(Array1<int>& wet);
// Dries every wet area not connected to a boundary string or a structure (flood fill).
void FLOW_POND();
// Levels read from an initial-condition or hot-start file `file`: a computational cell whose
// level lies below its bed holds no water and starts dry with its level (p, eta) on the bed;
// one warning gives the number of such cells and the file. The previous level p1 is raised to
// the bed likewise. Call once the file's levels and bed are in place.
void levels_read_onto_bed(const std::string& file);
// Velocity gradients, p at the faces, water-level gradient and face depths.
void FLOW_GRAD_INTERP();
// Face fluxes from the cell velocities and face depths; flux boundaries set their own faces.
void FLOW_CONVFLUX();

// ---- Diagnostics ----
// Debug mode: the u and v systems (acoef, su, sv, spu, spv) and one scalar system e (acoef, su,
// sp; 1 pressure correction, 5 salinity) scanned for NaN over the computational cells; each
// hit is reported and its cell dumped. They return the number of hits.
int FLOW_NANCHECK_UV();
int NANCHECK_SCAL(int e);
// Extremes of p, u, v over the wet cells into run_def (pextr, uextr, vextr and their cells)
// and the highest level (pmax and its cell); a non-zero iprint also prints them.
void FLOW_STEP_STAT(int iprint);

// The end-of-step level shift of the flow arrays (the time loop's UPDATE has the sediment and
// the salinity shift theirs after it).
void FLOW_LEVEL_SHIFT();
// Keeps the level the flow's step ended at (flow_def.pstep, three levels only), from which the
// level shift tells what a bed that moved after the flow's step did to the level.
void keep_step_level();
// The level two back that the level shift gives cell i under three levels: the previous level
// moved by what a bed displaced after the flow's step, p1 + (p - pstep), and by the memory the
// cells a bed emptied handed on (sed_def.moved_trend); p1 where no bed moves.
float level_two_back(int i);
// Time levels (1 or 2) of the step's storage of water (the continuity, and the salt and the
// sediment the water carries): with the three-level scheme two from the second step on,
// whatever the step's size. Over steps of any length the three-level continuity
//   c V_n - c1 V_(n-1) + c2 V_(n-2) = X_n   (X_n the water that crossed the cell's faces)
// telescopes: the basin's c V_n - c2 V_(n-1) changes by exactly what crossed its boundaries.
// A step that fell back to two levels would drop the memory c2 (V_(n-1) - V_(n-2)) of the step
// before and leave c2 of its own change for the next step: water that crossed no face.
int step_time_levels();
// The share of the memory of the last change the step takes (hydro_def.tlshare, from its length
// and the memory's span) and the step's p2 from it (three levels; the level shift has the
// rule). A new step first keeps the level two back the last step left (flow_def.pmem); a
// repeated step starts from it again. Called whenever the step's length or levels are set.
void set_step_share(bool new_step);
// Whether the step's momentum takes three levels: its second-order difference holds for equal
// steps only (with the three-level weights on a step half the size of the one before, a
// velocity growing at a steady rate a gets (1.5 a dt/2 - 0.5 a dt)/(dt/2) = a/2 as its time
// derivative), so a step whose size differs from the previous one takes two.
bool momentum_three_levels();

}  // namespace zor
