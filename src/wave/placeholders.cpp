// Stand-ins for the wave routines not built yet. Whoever builds one deletes it here.
#include "wave/wave_lib.h"

namespace zor {

void wave_read_field_files() {}
void wave_pass_friction_mud() {}
void wave_reflection_lists() {}

void WAVE_OUT_PLOV() {}

}  // namespace zor
