// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_open_structures() {}
void wave_find_wind() {}
void wave_read_water_level() {}
void wave_read_structures() {}
void wave_wind_rules() {}
void wave_case_water_level() {}
void wave_pass_currents_wind() {}
void wave_place_mounds() {}
void wave_block_cells_depth() {}
void wave_block_cells_flags() {}
void wave_blocked_edges(int) {}
void wave_row_structures(int) {}
void wave_row_setup(int) {}
void wave_row_overtopping(int) {}
void WAVE_ENERGY_FLUX(int) {}
void wave_backward_sweep(int) {}

void WAVE_OUT_PLOV() {}

}  // namespace zor
