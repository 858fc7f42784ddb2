// Stand-ins for the hot-start routines still being built. Whoever builds one deletes it here.
#include "output/feature.h"

namespace zor {}  // namespace zor
