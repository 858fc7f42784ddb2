// Stand-ins for the quasi-3D routines still being built; each is deleted when its routine
// is built.
#include "physics/feature.h"
#include "physics/q3dprof_lib.h"

namespace zor {


}  // namespace zor
