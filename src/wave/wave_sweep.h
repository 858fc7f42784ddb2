// Pieces of the set-up and run-up of a march row and of the backward-reflection sweep, callable
// on their own (the tests fill wave_def directly).
#pragma once

namespace zor {

// Orders the run-up points of the pass by local row, cell and list position (wvrunord,
// wvrunrow), so that a row finds the points of its landward row without a search of the whole
// list. The set-up of the march's first row calls it.
void wave_runup_points();

// Direction bins a spectrum reflected by a wall turned by `angle` degrees moves by: bin d of
// the incident waves becomes bin d - n of the reflected ones, n = 2 angle over the bin width
// rounded to the nearest whole bin (half a bin away from zero).
int wave_reflection_shift(float angle);

// Cell flag in the backward sweep of a cell of flag t whose next cell along the forward march
// has flag t2 (0 past the last row). Open edges close, walls without inflow get their inflow
// back; wet cells, closed edges and walls that receive nothing from the cell ahead get the
// flags of cells without inflow, except at backward-reflecting cells, where the reflected
// waves start.
int wave_sweep_code(int t, int t2, bool reflecting);

// Mirrors the pass along the march (row i becomes row ni + 1 - i): cell widths, depths and
// corner depths, currents (the component along the march changing sign), the forward-reflection
// cells (their wall angles changing sign) and the radiation-stress sums. Mirroring twice gives
// the pass back.
void wave_mirror_pass();

}  // namespace zor
