// Boundary forcing sources (tides, tidal databases, series, nesting) have no entry point of
// their own in the flow initialisation: the boundary initialisation calls them.
#pragma once
