// The forcing sources have no stand-ins: nothing outside the boundary subsystem calls them.
#include "forcing/feature.h"
