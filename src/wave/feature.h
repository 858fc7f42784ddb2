// The wave model's main routine: run stand-alone once in run mode 1, or by the steering for one
// wave time.
#pragma once

namespace zor {

void WAVE_MODEL();

}  // namespace zor
