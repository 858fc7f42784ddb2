// The two halves of PROJ_CONVERT: the NAD83 conversions done by the model's own UTM/UPS and
// state-plane routines, and the point loop handed to the GCTP package.
#pragma once

#include "grid/proj_def.h"

namespace zor {

// NAD83: geographic <-> UTM, geographic <-> state plane, and UTM or state plane between two
// zones (through geographic coordinates), each side in its record's units; within one system
// and zone only the units change. Any other pair stops the run.
void PROJ_CONVERT_NAD83(const proj_type& from, const proj_type& to, int n, float* x, float* y);

// Every point through GCTP's general transformation on the Clarke 1866 spheroid (Michigan's
// state-plane zones on their own), with the records' systems, zones and units: geographic, UTM
// and state plane (from the zone table of proj_spcs27.h). Another system, whose projection
// parameters no card gives, an unknown state-plane zone, units that do not fit the system and a
// point GCTP cannot convert stop the run.
void PROJ_CONVERT_GCTP(const proj_type& from, const proj_type& to, int n, float* x, float* y);
// The same for points kept in 64-bit reals.
void PROJ_CONVERT_GCTP(const proj_type& from, const proj_type& to, int n, double* x, double* y);

}  // namespace zor
