// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void WAVE_OUT_PLOV() {}
void wave_out_setup_surface() {}
void wave_out_partitions() {}
void wave_out_setup_blocks() {}

}  // namespace zor
