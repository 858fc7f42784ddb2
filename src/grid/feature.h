// Entry points of the grid subsystem called by the flow initialisation: defaults, cards, the
// three grid readers, geometry, summary, and the cell-to-face interpolation of the start state.
#pragma once

#include <string>

#include "base/array.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_mesh.h"

namespace zor {

void GRID_DEFAULTS();
void GRID_CARDS(const std::string& card, bool& found);
void GRID_READ_CART();
void GRID_READ_TEL();
void GRID_READ_2DM(const MeshDumps& dumps);
void GRID_GEOMETRY_CART();
void GRID_GEOMETRY_2DM(bool write_geo);
void GRID_PRINT();
// Face values varface(i,k) of the cell array var from its gradients dvarx, dvary, with the
// flow's wet mask iwet and skewness switch skewcor; option 0 is the plain interpolation used at
// the start.
void INTP_CELL2FACE(const Array1<int>& iwet, bool skewcor, const Array1<float>& var, int option,
                    Array2<float>& varface, const Array1<float>& dvarx, const Array1<float>& dvary);

}  // namespace zor
