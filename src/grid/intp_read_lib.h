// Transfers through precomputed weights: from a structured source grid (gridded wind and
// pressure) onto the flow cells or onto points, and from the flow cells onto the nodes of a
// mesh for output; and a cosine taper.
#pragma once

#include "base/array.h"

namespace zor {

// Structured source grid of nx x ny nodes -> targets, with the weight set of
// INTP_COEF_WIND2FLOW: idx(p, 1..2) = (i, j), the lowest-index corner of the source cell that
// holds target p (0 in either index: no cell holds it); w(p, m) the weight of corner m,
// m = 1 (i, j), 2 (i+1, j), 3 (i, j+1), 4 (i+1, j+1). Source fields are f(1..nx, 1..ny).
//
// A corner counts when |F - nullval| > 0.001 and vmin < F < vmax (with two components both
// must pass); the counting corners' weights are renormalised. Targets outside the source grid
// or without a counting corner get the fallback. Targets 1..npts are computed; idx, w and the
// outputs have the extent ntot. Returns the number of targets inside the source grid that took
// the fallback because no corner of theirs counted.
int INTP_CURV2TEL(int nx, int ny, int ntot, int npts, const Array2<int>& idx,
                  const Array2<float>& w, float nullval, float vmin, float vmax, float fallback,
                  const Array2<float>& f1, Array1<float>& out1);
int INTP_CURV2TEL(int nx, int ny, int ntot, int npts, const Array2<int>& idx,
                  const Array2<float>& w, float nullval, float vmin, float vmax, float fallback,
                  const Array2<float>& f1, Array1<float>& out1, const Array2<float>& f2,
                  Array1<float>& out2);
// The same for npts arbitrary points (every array has the extent npts).
void INTP_CURV2PTS(int nx, int ny, int npts, const Array2<int>& idx, const Array2<float>& w,
                   float nullval, float vmin, float vmax, float fallback, const Array2<float>& f1,
                   Array1<float>& out1);
void INTP_CURV2PTS(int nx, int ny, int npts, const Array2<int>& idx, const Array2<float>& w,
                   float nullval, float vmin, float vmax, float fallback, const Array2<float>& f1,
                   Array1<float>& out1, const Array2<float>& f2, Array1<float>& out2);

// Flow cells -> mesh nodes with the node weights wnode(nnodes, nmaxcellnode) and the lists
// nncell, node2cell of grid_def. node is resized to nnodes (vector: (nnodes, 2), the two
// components of a node adjacent).
//   iopt 1:  node(j) = sum_m wnode(j,m) phi(node2cell(j,m)) over every cell around the node;
//   other:   the same over the wet active cells only (iwet(c) = 1, the flow's wet mask),
//            divided by their weight sum W; -999.0 when W <= 0.001.
// A node with no active cell around it gets -999.0 under every option.
// The forms without wnode use the node weights of the flow grid (intp_lib.wnode, built by
// INTP_SETUP).
void INTP_OUT_SCAL(const Array1<int>& iwet, const Array1<float>& phi, Array1<float>& node,
                   int iopt);
void INTP_OUT_VEC(const Array1<int>& iwet, const Array1<float>& phix, const Array1<float>& phiy,
                  Array2<float>& node, int iopt);
void INTP_OUT_SCAL(const Array1<int>& iwet, const Array2<float>& wnode, const Array1<float>& phi,
                   Array1<float>& node, int iopt);
void INTP_OUT_VEC(const Array1<int>& iwet, const Array2<float>& wnode, const Array1<float>& phix,
                  const Array1<float>& phiy, Array2<float>& node, int iopt);

// Cosine taper over the distance L: 0.5 + 0.5 cos(pi min(d, L)/L); 1 at d = 0, 0 for d >= L.
float COS_TAPER(float d, float L);

}  // namespace zor
