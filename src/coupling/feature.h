// Entry points of the wave-flow coupling and the surface roller called by the run control.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "coupling/steer_def.h"

namespace zor {

// Steering defaults, set before the command line is read (run mode, flags, transfer methods,
// steering interval, smoothing passes, extrapolation distances).
void STEER_DEFAULTS();
// Steering card reader of the pre-scan: reads the card from card_current_line() when it is a
// steering keyword; no found flag. A value it cannot read, or a steering interval not above 0,
// stops the run naming the card file, the line and the value.
void STEER_CARDS(const std::string& card);
// The start of the coupling, once the start state's wet and dry cells are made: the wave model
// set up with the weights between the grids (run mode 3), or the first records of the wave
// datasets (run mode 4); then the wave fields of the start, unless a restart group is still to
// put back the written step's state (steer_start_restored makes them then).
void STEERING_START();
// At a start whose restart group has been restored: the wave fields of the start on that state
// (the hot-start file's steering state, or the first wave run). Does nothing when the steering
// start has made them.
void steer_start_restored();
void ROLLER_DEFAULTS();
void ROLLER_CARDS(const std::string& card, bool& found);
void ROLLER_PRINT();
// Wave fields on the flow grid for the current time (may run the wave model).
void WAVEINTERPOL();
// Interpolates a wave-grid field g (wni x wnj) to the flow cells: for each cell k with its box
// (i, j) = iwavfl(k, 1..2), f(k) = w1 g(i,j) + w2 g(i',j) + w3 g(i',j') + w4 g(i,j'),
// i' = min(i+1, wni), j' = min(j+1, wnj); 0 for a cell without a box.
void INTPOLATE_WAVFL(const Array2<float>& g, Array1<float>& f);

// The steering cards of the flow card file, each named by its keyword or one of its aliases.
enum class SteerCard {
  sim_file,
  interval,
  water_level,
  current,
  bed,
  extrap_flow,
  extrap_wave,
  dset_str,
  dset_hgt,
  dset_per,
  dset_dir,
  dset_diss,
  smooth_brk,
  smooth_diss,
  smooth_str,
  smooth_per,
};
// The steering card a card word names (whole word, case as written); none for any other word.
// The one keyword table of the pre-scan's reader and of the card loop's claim.
std::optional<SteerCard> steer_card_of(std::string_view word);

// Adds the exchange state of a coupled run (run modes 3 and 4) to the restart group of the
// hot-start file being written; a write that fails stops the run naming the file.
void steer_hotstart_write(const std::string& file);

}  // namespace zor
