// Boundary data before the card file is read, and the growth of the record lists.
#include "boundary/feature.h"

namespace zor {

// The node-string count belongs to the mesh reader, which sets it when it reads the grid.
void BND_DEFAULTS() { bnd_def = BndDef{}; }

void BC_GROW_FLUX() { bnd_append<flux_bnd_type>(bnd_def); }
void BC_GROW_TIDAL() { bnd_append<tidal_bnd_type>(bnd_def); }
void BC_GROW_WSE() { bnd_append<wse_bnd_type>(bnd_def); }
void BC_GROW_MWSE() { bnd_append<mwse_bnd_type>(bnd_def); }
void BC_GROW_MWSEVEL() { bnd_append<mwsevel_bnd_type>(bnd_def); }
void BC_GROW_XSHORE() { bnd_append<xshore_bnd_type>(bnd_def); }
void BC_GROW_NESTWSE() { bnd_append<nest_wse_bnd_type>(bnd_def); }
void BC_GROW_NESTWSEVEL() { bnd_append<nest_wsevel_bnd_type>(bnd_def); }
void BC_GROW_TDBWSE() { bnd_append<tdb_wse_bnd_type>(bnd_def); }
void BC_GROW_TDBWSEVEL() { bnd_append<tdb_wsevel_bnd_type>(bnd_def); }
void BC_GROW_PARENT() { bnd_grow(bnd_def.parentsim, bnd_def.nparentsim); }

}  // namespace zor
