// Routines of the wave-flow exchange: the exchange storage, the interpolation weights between
// the flow cells and the wave grid with their cache files, and the transfers both ways. The
// steering (start and per-step routines) calls them; every routine works on steer_def.
#pragma once

#include <string>

#include "base/array.h"
#include "coupling/steer_def.h"
#include "grid/intp_coef_lib.h"

namespace zor {

// ---- Exchange storage
// Wave fields on the flow grid, their previous and next sets and the single fields, with
// wetsteer 1 in the computational cells deeper than the drying depth.
void STEER_ALLOC_FLOWGRID();
// The wave-grid arrays of the results (wni x wnj, zero) and the geometry copies.
void STEER_ALLOC_WAVEGRID();
// The flow-to-wave arrays on the wave grid and the weights.
void STEER_ALLOC_FLWAV();
// Names of the weight caches, all exchange storage and the wave-grid geometry copied from the
// wave model (once the wave model has read its grid, before its first case).
void STEER_COEF_SETUP();
// The wave grid as the weight builders take it, from the geometry copies of the set-up.
WaveGridAxes steer_wave_axes();
// Frees the wave-grid geometry copies once the weights exist.
void STEER_FREE_TEMP();

// ---- Interpolation weights and their caches ("Intpcoef_flwav.bin", "Intpcoef_wavfl.bin")
void STEER_COEF_FLOW2WAVE();
void STEER_COEF_WAVE2FLOW();
// Stops the run when no flow cell lies within the wave grid, and warns when the wave grid covers
// fewer than half the wet flow cells, naming both grids' extents (after STEER_COEF_SETUP).
void steer_check_coverage();
// Reports every NaN of a (n1 x n2) field, label(i, j)=value, on the console and in the
// diagnostic file, and sets flag to 1 when there is one.
void STEER_NANCHECK2D(int n1, int n2, const Array2<float>& a, const std::string& label, int& flag);

// ---- Flow to wave
// Moves water level, currents and bed of the flow cells onto the wave model's exchange arrays.
void SETWAVE();
// g(i, j) = sum over the donors k of f(iflwav(i, j, k)) cflwav(i, j, k); 0 without donors.
void INTPOLATE_FLWAV(const Array1<float>& f, Array2<float>& g);

// ---- Wave to flow
// Moves the results of a wave run onto the flow cells as the next set.
void GETWAVE();
// The next set of every field of the exchange list interpolated from the field's wave-grid
// field, one task per field whose cells run on its own thread (called by GETWAVE).
void steer_next_set_from_wave_grid();
// Smooths a wave-grid field n times in place: mode 0 every point, mode 1 wet points only.
void SMOOTH_WAVEGRID_SCAL(Array2<float>& g, int n, int mode);
// Smooths both components of a wave-grid vector field n times (mode 0).
void SMOOTH_WAVEGRID_VEC(Array2<float>& gx, Array2<float>& gy, int n);

// ---- Surface roller and wave mass flux on the wave grid
// Adds the wave mass-flux momentum terms to wgstrx, wgstry.
void WAVE_FLUX_STRESS();
// The wave force from the radiation stresses of linear theory (offered, not called).
void WAVE_RADSTRESS_GRADIENT();
// A dissipation from the divergence of the wave energy flux (offered, not called).
void WAVE_FLUX_DISSIPATION();
// Solves the surface roller; on convergence adds its force and dissipation.
void ROLLER_SOLVE();
// The spans of the wave grid, the mass-flux scratch and, with the roller on, its fields and
// the solver's scratch (run mode 3, while the wave grid's centres exist).
void ROLLER_ALLOC();
// Sizes the scratch of the roller solver to the wave grid (called by ROLLER_ALLOC).
void roller_solve_alloc();
// Writes the roller fields of the wave run to the wave model's PLOV file.
void ROLLER_DEBUG_WRITE();
// Reports flow cells whose radiation-stress force is not a number or implausibly large
// (offered, not called).
void ROLLER_CELL_FORCE_CHECK();

// ---- Steering of a coupled run
// Run mode 4: the first two records of the wave datasets into the previous and next sets
// (the dataset half of the steering start).
void steer_start_datasets();
// Run mode 4: the next record of the wave datasets into the next set, once the flow time has
// passed the next wave time.
void steer_next_dataset_record();
// At the start of a coupled run, before the wave model is set up: reads the exchange state of
// the hot-start file once and holds it until the start state is complete. The spectrum records
// the run that wrote the file had read (those passed over at its own start and one a steering
// cycle), the wave grid it ran on and the lengths of its wave text outputs go into
// steer_def.hotspectra, hotwavecols, hotwaverows and hottextlen; hotspectra -1 at a cold start,
// outside run modes 3 and 4 and when the file holds no usable steering state. The wave model's
// grid is not known yet: the wave model takes the count when its grid is that one.
void steer_hotstart_read();
// A run continued from a hot start takes the exchange state held since the start (the two
// sets being interpolated in time, their times, the steering counters, the tides, the wave
// grid's depth and the roller energy), in place of a wave run of its own at the start. False,
// with nothing taken, when no state is held or it belongs to another wave grid (which a
// warning names).
bool steer_restore_hotstart();
// Then the current wave fields, the wave mass-flux velocity and the cells wet since the last
// wave run of the written step, over those the start interpolated from the sets; the held state
// is let go.
void steer_restore_hotstart_current();
// The set at the previous wave time takes the set at the next one (the eight fields, every
// cell) as the window moves on.
void steer_previous_from_next();
// The current set of every field of the exchange list at the model time: the previous set up to
// tsteer1, the next one from tsteer2 on, linear in time between them; then each cell's unit
// direction vector scaled to length 1 and its angle Wang.
void st_interpolate_in_time();
// Smooths a flow-cell field niter times: each active cell takes the mean of itself and its
// wet active neighbours (ghost cells are neither read nor changed).
void SMOOTH_FLOWGRID_VAR(Array1<float>& var, int niter);

// ---- Tide level at a time
// The level (m) of the open boundaries at model time t (s): the mean over every water-level
// boundary (tidal, harmonic, single level, level series, tidal database) of its forced level at
// the middle cell of its string, blended with that cell's start level by the current ramp; 0
// when the run has no water-level boundary. Leaves the boundaries' values as they are.
void TIDE_ELEV_AT_TIME(double t, float& level);

}  // namespace zor
