// Derivative library: per-cell derivative stencils built once from the grid geometry, and the
// operators that apply them (whole-field gradients, single-cell derivatives, curvature).
//
// Every first derivative is a fixed linear combination over a cell and its face neighbours:
//     dphi/dx(i) = sum_{j=1..nderx(i)} cderx(i,j) phi(iderx(i,j))      (likewise y)
// The coefficients of one stencil sum to zero, so a constant field has zero derivative.
//
// The operators that tell wet from dry cells take the flow's wet mask iwet (1 wet, 0 dry; per
// cell, ghost cells included) as their first argument.
#pragma once

#include "base/array.h"
#include "discretisation/slope_limiters.h"

namespace zor {

struct DerLib {
  // Primary stencils (Green-Gauss or least squares), (ncellstot) and (ncellstot, width).
  Array1<int> nderx, ndery;
  Array2<int> iderx, idery;
  Array2<float> cderx, cdery;
  // Reconstruction-correction stencils of method 2 (width nmaxfaces + 1): crecxy and crecxx
  // multiply the previous y- and x-derivative of cell irecx(i,j) and add to dphi/dx(i);
  // crecyx and crecyy multiply the previous x- and y-derivative of cell irecy(i,j) and add
  // to dphi/dy(i). crecxx and crecyy exist only on grids with polygon cells, whose stencils
  // name only the neighbours (the cell's own terms are in the reci* matrices below).
  Array1<int> nrecx, nrecy;
  Array2<int> irecx, irecy;
  Array2<float> crecxx, crecxy, crecyx, crecyy;
  // Polygon cells solve their own share of the correction with the new gradient: with C the
  // 2 x 2 matrix of the cell's own reconstruction terms, (recixx recixy; reciyx reciyy) is
  // (I - C)^-1, and the corrected gradient is that matrix times (base derivative + the
  // neighbours' lagged terms). Extent ncellstot, on grids with polygon cells only.
  Array1<float> recixx, recixy, reciyx, reciyy;

  // Scratch of the gradient operators and deferred corrections, sized once to the grid.
  Array1<float> dphixold, dphiyold, duxold, duyold, dvxold, dvyold;
  Array1<float> gradx_work, grady_work;
  // the room a cell has left for a concentration's redistributed time correction (up, down)
  Array1<float> room_up_work, room_down_work;
  Array2<float> dsu, dsv;
};
inline DerLib der_lib;

// Appends the coefficients of cell i: cx(0), cy(0) of the cell itself, cx(k), cy(k) of the
// neighbour across face k (k = 1..ncface(i)). A coefficient is kept when its magnitude
// exceeds 1e-6 times the largest magnitude of the cell's coefficients in that direction.
void STENCIL_ADD_COEF(int i, const float* cx, const float* cy, Array1<int>& nstx, Array1<int>& nsty,
                      Array2<int>& idx, Array2<int>& idy, Array2<float>& cfx, Array2<float>& cfy);
void DERCOEF_GREEN_GAUSS();
void DERCOEF_LEAST_SQUARES();
void DERCOEF_CELL_RECON();
// Sizes the scratch arrays to the grid (no-op when already sized).
void DER_SCRATCH_INIT();

// Gradient of a cell field at the active cells. iopt: 0 every neighbour's value; 1 dry cells
// get 0 and dry neighbours count as the cell's own value; 2 dry ghost neighbours count as the
// cell's own value; other: no base derivative. ider 2 adds the lagged reconstruction
// correction from the derivative held in dphix, dphiy on entry (polygon cells take their own
// share of it with the new gradient, so repeated calls settle on one fixed point that is exact
// for linear fields); ilim 1-8 limits the result.
void GRADXY(const Array1<int>& iwet, const Array1<float>& phi, int iopt, int ider, int ilim,
            Array1<float>& dphix, Array1<float>& dphiy);
// Recomputes the joint cells only (every cell on grids with polygon cells), with the method
// and limiter of the settings.
void GRADXYRECON(const Array1<int>& iwet, const Array1<float>& phi, int iopt, Array1<float>& dphix,
                 Array1<float>& dphiy);
// The four derivatives of a two-component field in one pass.
void GRADXYVEC(const Array1<int>& iwet, const Array1<float>& u, const Array1<float>& v, int iopt,
               int ider, int ilim, Array1<float>& dux, Array1<float>& duy, Array1<float>& dvx,
               Array1<float>& dvy);
void GRADXYVECRECON(const Array1<int>& iwet, const Array1<float>& u, const Array1<float>& v,
                    int iopt, int ider, int ilim, Array1<float>& dux, Array1<float>& duy,
                    Array1<float>& dvx, Array1<float>& dvy);

// Derivatives at one cell; a dry cell gives 0; a dry or ghost neighbour counts as the cell's
// own value.
void DERX_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& out);
void DERY_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& out);
void DERXY_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phix,
                   const Array1<float>& phiy, float& outx, float& outy);
// As above, but a wet ghost neighbour contributes its own value.
void GRAD_AT_CELL(const Array1<int>& iwet, int i, const Array1<float>& phi, float& outx,
                  float& outy);
// Derivative of phi normal to face k of cell i from the two values reconstructed at the face.
float DERN_AT_FACE(int i, int k, const Array1<float>& phi, const Array1<float>& dphix,
                   const Array1<float>& dphiy);
// Second derivatives d(phix)/dx, d(phiy)/dy over all active cells; iopt 0 every value,
// iopt 1 wet cells with dry neighbours as the centre value, other: nothing.
void CURVXY(const Array1<int>& iwet, const Array1<float>& phix, const Array1<float>& phiy, int iopt,
            Array1<float>& outx, Array1<float>& outy);

}  // namespace zor
