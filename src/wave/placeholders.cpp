// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_out_nesting() {}
void wave_out_blocked() {}
void wave_out_points() {}
void wave_uniform_copy() {}
void wave_out_break_rad() {}
void wave_out_setup_surface() {}
void wave_out_break_flags() {}
void wave_out_partitions() {}
void wave_out_setup_blocks() {}
void wave_out_selected() {}
void WAVE_FLUX_ROW(int) {}
void WAVE_FLUX_GRID() {}

}  // namespace zor
