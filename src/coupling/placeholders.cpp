// Stand-ins for the coupling routines not built yet. Whoever builds one deletes it here.
#include "coupling/steer_lib.h"

namespace zor {

// The roller datasets of the wave PLOV file: none written yet.
void ROLLER_DEBUG_WRITE() {}

}  // namespace zor
