// Stand-ins for output routines being built now; each is deleted here when its own file
// defines it.
#include "output/feature.h"

namespace zor {

// Output settings, initialisation and the global output schedule.

}  // namespace zor
