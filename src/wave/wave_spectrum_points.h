// Steps of the incident spectrum's set-up that change its direction bins or combine several
// spectra: the fast mode, the spectrum points of a nesting record spread along the offshore
// column, and the turn of the spectrum into a child grid of another azimuth.
#pragma once

namespace zor {

// Fast mode (option iprp -1, spectra of 35 bins): a narrow spectrum without wind keeps the
// seven bins around its mean direction, scaled to the whole height; any other is regrouped into
// 5 (calm) or 7 wide bins.
void wave_fast_mode();

// Nesting runs: combines the spectrum points of the record into their mean spectrum, sets the
// energy factor and direction shift of every cell of the offshore column from the points, the
// height cap to the rms of the points' heights and turns the wind into the child grid. Returns
// the turn of the spectrum into the child grid, in direction bins (0 when nothing is turned).
// False in the return flag when the pass has no points (no nesting, or a second pass without
// its own spectrum).
bool wave_nest_points(float& turn_bins);

// Turns the spectrum by turn_bins direction bins (whole bins shifted, the fraction shared
// between neighbours); energy turned beyond the first or last bin of the pass piles up there.
void wave_child_turn(float turn_bins);

}  // namespace zor
