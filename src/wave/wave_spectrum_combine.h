// Steps of the incident spectrum's set-up that change its direction bins or combine several
// spectra: the fast mode, the spectrum points of a nesting record spread along the offshore
// column, and the turn of the spectrum into a child grid of another azimuth.
#pragma once

namespace zor {

// Fast mode (option iprp -1, spectra of 35 bins): a narrow spectrum without wind keeps the
// seven bins around its mean direction and those from them to the bin along the march, scaled
// to the whole height; any other is regrouped into 5 (calm) or 7 wide bins, or keeps its 35
// bins with a warning where the wide bins cannot hold its direction and stresses.
void wave_fast_mode();

// Nesting runs: combines the spectrum points of the record into their mean spectrum (merging
// their wind, peak frequency and water level into the case's), sets the energy factor and
// direction shift of every cell of the offshore column from the points, the height cap to the
// rms of the points' heights, and turns the wind into the child grid; turn_bins is the turn of
// the spectrum into the child grid in direction bins. Returns false, with turn_bins 0, when the
// pass has no points: no nesting, or a second pass without its own spectrum file.
// The point arrays of the record (wvnestx, wvnesty, wvnesthsp, wvnestws, wvnestfp, wvnesttide
// and wvnestspec) hold wvnspec points as read.
bool wave_nest_points(float& turn_bins);

// Turns the spectrum by turn_bins direction bins: whole bins are shifted, energy shifted beyond
// the first or last bin of the pass piling up there; the fraction of a bin is shared between
// neighbours, the share beyond the edge bin being dropped.
void wave_child_turn(float turn_bins);

}  // namespace zor
