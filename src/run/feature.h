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
