// Boundary data before the card file is read, and the growth of the record lists.
#include "boundary/feature.h"

namespace zor {

// The node-string count belongs to the mesh reader, which sets it when it reads the grid.
void BND_DEFAULTS() { bnd_def = BndDef{}; }

void BC_GROW_FLUX() { bnd_grow(bnd_def.fluxbnd, bnd_def.nfluxbnd); }
void BC_GROW_TIDAL() { bnd_grow(bnd_def.tidebnd, bnd_def.ntidebnd); }
void BC_GROW_WSE() { bnd_grow(bnd_def.wsebnd, bnd_def.nwsebnd); }
void BC_GROW_MWSE() { bnd_grow(bnd_def.mwsebnd, bnd_def.nmwsebnd); }
void BC_GROW_MWSEVEL() { bnd_grow(bnd_def.mwsevelbnd, bnd_def.nmwsevelbnd); }
void BC_GROW_XSHORE() { bnd_grow(bnd_def.xshorebnd, bnd_def.nxshorebnd); }
void BC_GROW_NESTWSE() { bnd_grow(bnd_def.nestwsebnd, bnd_def.nnestwsebnd); }
void BC_GROW_NESTWSEVEL() { bnd_grow(bnd_def.nestwsevelbnd, bnd_def.nnestwsevelbnd); }
void BC_GROW_TDBWSE() { bnd_grow(bnd_def.tdbwsebnd, bnd_def.ntdbwsebnd); }
void BC_GROW_TDBWSEVEL() { bnd_grow(bnd_def.tdbwsevelbnd, bnd_def.ntdbwsevelbnd); }
void BC_GROW_PARENT() { bnd_grow(bnd_def.parentsim, bnd_def.nparentsim); }

}  // namespace zor
