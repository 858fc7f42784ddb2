// Entry points of salinity transport called by the flow initialisation and the time loop, and
// the routines of its set-up and step.
#pragma once

#include <string>

#include "base/array.h"
#include "discretisation/advection_weights.h"
#include "grid/dset_read_lib.h"
#include "salinity/sal_def.h"

namespace zor {

// ---- Settings, cards and summary ----

// Resets the salinity module to its defaults (salinity off, 35 ppt, 30 iterations, ...).
void SAL_DEFAULTS();
// Claims the salinity cards and the salinity boundary block; leaves every other card.
void SAL_CARDS(const std::string& card, bool& found);
// The salinity block of the run summary (console and diagnostic file).
void SAL_PRINT();

// ---- Boundary table ----

// Appends one empty boundary record and counts it.
void SALBND_RESIZE();
// Builds the table from the open-boundary strings: one record per string, kind by kind.
void SALBND_INIT();
// Fills record counter+1 from the string's cells and faces and the "Sal_Times" and "Salinity"
// series of the string's group in its PLOV boundary-ID file; raises counter.
void SALBND_SERIES_READ(const std::string& file, const std::string& path, int ncells,
                        const Array1<int>& cells, const Array1<int>& faces, int& counter);
// Current salinity of every record with a series at the model time.
void SALBND_UPDATE();

// ---- Initial condition ----

// Boundary table, state arrays and the initial salinity field.
void SAL_INIT();
// Sizes the salinity step's scratch for the grid's cells (SAL_INIT calls it; so does a caller
// that sets the salinity up by hand).
void size_sal_scratch();
// Initial field from a scatter set of measured salinities, spread over the wet cells.
void SAL_IC_SCATTER();
// Holds the dry, boundary and measured cells of the spreading system at their values.
void SAL_IC_FIX();

// ---- Transport step ----

// Advances sal by one flow time step.
void SAL_IMP();
// Time level shift of sal at the end of a step, after the flow's (the time loop's UPDATE);
// nothing without salinity transport: sal2 = sal1 (three-level scheme), then sal1 = sal.
void SAL_LEVEL_SHIFT();
// Three levels with a moving bed: the salinity two back the level shift gives each cell
// (sal_def.salback), at the end of the salinity step.
void salt_two_back_after_bed();
// Three levels, a step that takes part of the memory of the last change: the step's own sal2
// (salt_share_of_memory, before the assembly) and the salinity two back it leaves
// (salt_memory_carried, after the solve; sal_def.salcarry).
void salt_share_of_memory();
void salt_memory_carried();
// Storage, advection and diffusion coefficients of every computational cell.
void COEFFSOURCESINK_SAL(ApFunction weighting);
// Wet/dry, open-boundary and structure terms of the salinity system.
void BOUND_SAL();

}  // namespace zor
