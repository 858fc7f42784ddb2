// The wave model's main routine: run stand-alone once in run mode 1, or by the steering for one
// wave time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zor {

void WAVE_MODEL();

// The set-up of a coupled run's wave model, before its first case: the sim file, options, grid
// and depth, the case inputs, the output files and the spectrum file placed at the run's start.
// The steering start calls it once, so that the flow's start state can be handed to the wave
// grid before the first case; WAVE_MODEL then runs one case a call.
void WAVE_MODEL_SETUP();

// The name of a coupled run's wave PLOV output (after the sim file's last line), read from its
// sim file at the flow's set-up, so that the run probes the file with its other outputs before
// it cuts, creates or deletes any of them (empty without a sim file). The wave model's set-up
// reads the sim file again.
std::string wave_plov_output_name();
// What names the wave PLOV output, for messages.
inline constexpr const char* kWavePlovOrigin = "the sim file's last line (the wave PLOV output)";

// The text files the wave model may write, each with what names it (a sim file's key line or a
// fixed name), under the names read by WAVE_READ_SIM. `by_options`: only those the options read
// (wave_opts) let the set-up open or the cases write; else every one that a set-up may write
// under those names, for a coupled run's flow set-up, which probes them before the wave options
// are read.
struct WaveTextOutputName {
  std::string file;
  std::string origin;
};
std::vector<WaveTextOutputName> wave_text_output_names(bool by_options);

// The lengths (bytes) of the wave model's text output files as they stand now, one for each
// output in a fixed order, 0 for a file that is not there. A coupled run keeps them in its
// hot-start file; a run continued from that file cuts each file it continues back to its
// length (steer_def.hottextlen) before it adds its own cases, so that the cases the earlier run
// wrote after its hot-start file are not there twice.
std::vector<std::int64_t> wave_text_output_lengths();

}  // namespace zor
