// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_out_nesting() {}
void wave_out_selected() {}
void WAVE_FLUX_ROW(int) {}
void WAVE_FLUX_GRID() {}

}  // namespace zor
