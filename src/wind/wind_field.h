// The snapshot step of the gridded wind and pressure fields, on its own for the benchmarks.
#pragma once

namespace zor {

// Takes the snapshot just read into uwndgrd, vwndgrd (and, with `with_pressure`, pwndgrd in
// mbar) as the next snapshot on the cells: wind factor, previous <- next, grid-to-cell
// interpolation with the validity windows, rotation into the grid's axes, pressure in Pa.
void met_snapshot_step(bool with_pressure);

}  // namespace zor
