// Cell-to-face and cell-to-node interpolation of the flow grid.
//
// Face weights fintp(i,k): the linear face value of face k of cell i is
//     phi_f = (1 - fintp(i,k)) phi(i) + fintp(i,k) phi(cell2cell(i,k)).
// Node weights wnode(j,m) (meshes only): the value at node j is sum_m wnode(j,m)
// phi(node2cell(j,m)). Both are built once by INTP_SETUP after the grid geometry and are read-only
// afterwards.
#pragma once

#include "base/array.h"

namespace zor {

struct IntpLib {
  Array2<float> fintp;  // (ncellstot, nmaxfaces) weight of the neighbour's value at face k
  Array2<float> wnode;  // (nnodes, nmaxcellnode) weight of cell node2cell(j,m) at node j
};
inline IntpLib intp_lib;

// Builds fintp and, on grids with polygon cells, wnode.
void INTP_SETUP();
// Allocates and fills fintp.
void INTP_FACE_WEIGHTS();
// Inverse-area node weights into w(nnodes, nmaxcellnode); only active cells (c <= ncells)
// weigh; a node without an active cell keeps all weights 0.
void INTP_NODE_WEIGHTS(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                       const Array2<int>& node2cell, int ncells, int ncellstot,
                       const Array1<float>& areap, Array2<float>& w);
// Inverse-distance node weights d^-power; a cell centre exactly on the node takes the whole
// weight.
void INTP_NODE_WEIGHTS_IDW(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                           const Array2<int>& node2cell, const Array1<float>& xnode,
                           const Array1<float>& ynode, int ncells, int ncellstot,
                           const Array1<float>& xc, const Array1<float>& yc, float power,
                           Array2<float>& w);
// Pseudo-Laplacian node weights 1 + lx dx + ly dy, chosen so that a linear field is
// reproduced at the node when three or more cells surround it.
void INTP_NODE_WEIGHTS_LIN(int nnodes, const Array1<int>& nncell, int nmaxcellnode,
                           const Array2<int>& node2cell, const Array1<float>& xnode,
                           const Array1<float>& ynode, int ncells, int ncellstot,
                           const Array1<float>& xc, const Array1<float>& yc, Array2<float>& w);

// Face values of a cell field on both sides of every face. iwet is the flow's wet mask (1 wet),
// ghost cells included.
//   iopt  0: linear value everywhere
//         1: linear between wet cells; the wet side's value next to a dry cell; the mean of
//            two dry cells
//         2: linear, except the cell's own value towards a dry ghost cell
//         3: linear between wet cells, 0 at any face with a dry side
//        -1: gradient extrapolation from each side, blended by fintp and bounded by the two
//            cell values
//   other: phik left as it is.
// With the cell gradients given and the skewness correction on (skewcor, the flow's setting),
// values on faces of joint and polygon cells are corrected for the offset between the
// interpolation point and the face point: on a polygon cell a linear field then takes its value
// at the face centre, and a level field its own level, exactly.
void INTP_CELL2FACE(const Array1<int>& iwet, const Array1<float>& phi, int iopt,
                    Array2<float>& phik);
void INTP_CELL2FACE(const Array1<int>& iwet, bool skewcor, const Array1<float>& phi, int iopt,
                    Array2<float>& phik, const Array1<float>& dphix, const Array1<float>& dphiy);

// Face values (linear towards wet neighbours, the cell's own value towards dry ones) and the
// Green-Gauss gradients formed from them; iwet is the flow's wet mask (1 wet).
void INTERP2FACEGRAD(const Array1<int>& iwet, const Array1<float>& phi, Array1<float>& dphix,
                     Array1<float>& dphiy, Array2<float>& phik);

}  // namespace zor
