// The wave model's main routine: run stand-alone once in run mode 1, or by the steering for one
// wave time.
#pragma once

#include <cstdint>
#include <vector>

namespace zor {

void WAVE_MODEL();

// The lengths (bytes) of the wave model's text output files as they stand now, one for each
// output in a fixed order, 0 for a file that is not there. A coupled run keeps them in its
// hot-start file; a run continued from that file cuts each file it continues back to its
// length (steer_def.hottextlen) before it adds its own cases, so that the cases the earlier run
// wrote after its hot-start file are not there twice.
std::vector<std::int64_t> wave_text_output_lengths();

}  // namespace zor
