// Entry points of the run control: program set-up, banner and summaries, the flow
// initialisation with its card loop, and the time loop with its time-step control.
#pragma once

#include <string>

namespace zor {

// Command line or prompts, run mode, derived file names (before the diagnostic file exists).
void RUN_MODE_SETUP(int argc, const char* const* argv);
// Creates the diagnostic file and writes the banner.
void BANNER_PRINT();
// Start stamp: CPU time and clock, "START OF SIMULATION".
void SIM_START_PRINT();
// Path and coupling summary.
void STEERING_PRINT();
// End summary: clock time, computational speed and CPU time.
void SIM_END_PRINT();

// Where a steering card stands, for the messages of the set-up checks: "  Line <n> of <card
// file>: <the card line>"; empty when no card gave the setting.
struct SteerCardPlaces {
  std::string sim_file;  // the last wave sim file card, unless a sim file was given afterwards
  std::string interval;  // the last STEERING_INTERVAL card
};

// Offers the first word of every line of the card file `name` to the steering card reader, so
// that the wave files, the steering options and the run mode are known before the flow model
// starts; `places` takes where the sim file and interval cards stand. A missing card file stops
// the set-up.
void STEER_PRESCAN(const std::string& name, SteerCardPlaces& places);

// The run-control card reader of the card loop: claims the version and steering cards (the
// steering cards are read by the pre-scan) so that they are not reported as unknown.
void STEER_CARD_KNOWN(const std::string& card, bool& found);

// Flow initialisation and time loop with the standard feature table.
void FLOW_INIT();
void FLOW_TIME_LOOP();
// Time-step control at the start of every step; level shift at its end.
void FLOW_TIME_ADVANCE();
void UPDATE();

}  // namespace zor
