// Entry points of the open-boundary conditions called by the flow initialisation and the flow
// step, with the boundary data.
#pragma once

#include <string>

#include "base/array.h"
#include "boundary/bnd_def.h"

namespace zor {

void BND_DEFAULTS();
void BND_CARDS(const std::string& card, bool& found);
void BND_INIT();
void BND_PRINT();

// Per flow step.
void BND_UPDATE();        // boundary values at the current model time
void FLUX_DISTRIBUTE();   // total flux of each flux boundary over its cells
void FLUXBND_FACEFLUX();  // face fluxes of the flux and cross-shore boundary faces
// Boundary, dry-cell and wall-friction terms of the momentum systems; forms spu and spv.
void BOUND_UV();
// Boundary and dry-cell terms of the pressure-correction system.
void BOUND_PP();
// Ghost velocities carrying the unit discharge of boundary cells(j) across faces(j),
// j = 1..n.
void BND_GHOST_FLUX(int n, const Array1<int>& cells, const Array1<int>& faces);
// Copies a cell value of every boundary-string cell into the ghost cell across its open face.
void BND_GHOST_COPY(Array1<float>& a);

}  // namespace zor
