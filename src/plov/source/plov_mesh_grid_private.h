// Internal to the PLOV library: helpers shared by the mesh, grid and MULTI DATASETS routines.
#pragma once

#include "plov/source/plov_private.h"

namespace plov {

// Opens the group at path below loc (a missing group is no error here) or, when absent,
// creates it with the Grouptype "PROPERTIES". Returns the group or a negative status.
hid_t pvpOpenOrCreatePropertyGroup(hid_t loc, const char* path, hid_t* group);

}  // namespace plov
