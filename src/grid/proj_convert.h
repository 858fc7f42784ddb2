// The two halves of PROJ_CONVERT: the NAD83 conversions done by the model's own UTM/UPS and
// state-plane routines, and the point loop handed to the GCTP package.
#pragma once

#include "grid/proj_def.h"

namespace zor {

// NAD83: geographic <-> UTM, geographic <-> state plane, and UTM or state plane between two
// zones (through geographic coordinates). Any other pair stops the run.
void PROJ_CONVERT_NAD83(const proj_type& from, const proj_type& to, int n, float* x, float* y);

// Every point through GCTP's general transformation on the Clarke 1866 spheroid, with the
// records' systems, zones and units. A point GCTP cannot convert stops the run.
void PROJ_CONVERT_GCTP(const proj_type& from, const proj_type& to, int n, float* x, float* y);

}  // namespace zor
