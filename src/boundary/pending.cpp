// Stand-ins for boundary routines being built alongside: each keeps the link working until its
// own source file defines it; the owner then deletes the stand-in here.
#include "boundary/feature.h"

namespace zor {}  // namespace zor
