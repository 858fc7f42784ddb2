// Stand-ins for the salinity routines not built yet. Whoever builds one deletes it here.
#include "salinity/feature.h"

namespace zor {}  // namespace zor
