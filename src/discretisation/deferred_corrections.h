// Deferred corrections of the transport equations.
//
// The cell systems are assembled with low-order implicit face coefficients (acoef, with the
// face fluxes flux). A deferred correction adds to the explicit source su the difference
// between a better face flux and the one the implicit coefficients represent, evaluated with
// the latest cell values; repeated every outer iteration, the solution approaches the better
// fluxes while the matrix keeps its low-order coefficients. Two corrections, alone or
// together:
//   skewness (PARA):       cell values extrapolated along the face by the gradient where the
//                          two centres are not aligned across the face (joint and polygon
//                          cells);
//   convection (HLPA, NVD): the upwind face value replaced by a bounded higher-order one.
// Each face is evaluated once by the cell that owns it and enters its two cells with opposite
// signs, so the sum of the sources over the active cells is unchanged.
#pragma once

#include "base/array.h"
#include "discretisation/advection_weights.h"

namespace zor {

// What a correction reads of the flow: the wet mask (1 wet; per cell, ghost cells included),
// and the face fluxes and implicit face coefficients of the system being assembled
// ((ncellstot, nmaxfaces), as flux and acoef of the flow module). Faces towards a dry cell or a
// ghost cell get no correction.
struct FlowFaces {
  const Array1<int>& iwet;
  const Array2<float>& flux;
  const Array2<float>& acoef;
};

// Skewness only, on joint and polygon cells; DEFCORPARA computes the gradients itself.
void DEFCORPARA(const FlowFaces& ff, const Array1<float>& phi, Array1<float>& su);
void DEFCORPARAGRAD(const FlowFaces& ff, const Array1<float>& dphix, const Array1<float>& dphiy,
                    Array1<float>& su);
void DEFCORPARAGRADVEC(const FlowFaces& ff, const Array1<float>& dux, const Array1<float>& duy,
                       const Array1<float>& dvx, const Array1<float>& dvy, Array1<float>& su,
                       Array1<float>& sv);

// Convection correction, two-cell form (uniform Cartesian grids), no skewness.
void DEFCORHLPA(const FlowFaces& ff, const Array1<float>& phi, Array1<float>& su);
void DEFCORGAMMA(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi, Array1<float>& su);

// Convection correction, gradient form, skewness included.
void DEFCORHLPAGRAD(const FlowFaces& ff, const Array1<float>& phi, const Array1<float>& dphix,
                    const Array1<float>& dphiy, Array1<float>& su);
void DEFCORGAMMAGRAD(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi,
                     const Array1<float>& dphix, const Array1<float>& dphiy, Array1<float>& su);
// The gradient forms bounded, for a transported concentration: the convected face value stays
// between the values of the face's two cells, and a cell that holds an extremum of its wet
// neighbours convects its own value (the far-upwind value, from the upwind cell's gradient along
// the centres' line, kept within the values of that cell and its wet neighbours), so that a
// concentration stays within what the cells hold and receive on every grid kind.
void bounded_hlpa_correction(const FlowFaces& ff, const Array1<float>& phi,
                             const Array1<float>& dphix, const Array1<float>& dphiy,
                             Array1<float>& su);
void bounded_nvd_correction(const FlowFaces& ff, PsiFunction psi, const Array1<float>& phi,
                            const Array1<float>& dphix, const Array1<float>& dphiy,
                            Array1<float>& su);
void DEFCORHLPAGRADVEC(const FlowFaces& ff, const Array1<float>& u, const Array1<float>& v,
                       const Array1<float>& dux, const Array1<float>& duy, const Array1<float>& dvx,
                       const Array1<float>& dvy, Array1<float>& su, Array1<float>& sv);
void DEFCORGAMMAGRADVEC(const FlowFaces& ff, PsiFunction psi, const Array1<float>& u,
                        const Array1<float>& v, const Array1<float>& dux, const Array1<float>& duy,
                        const Array1<float>& dvx, const Array1<float>& dvy, Array1<float>& su,
                        Array1<float>& sv);

// The correction a transport step adds for advection-scheme code advscheme (0-8), after its
// coefficient assembly and before its solve.
// Sediment and salinity (phi with its gradients; the gradients are not read on a uniform grid,
// one whose active cells are all regular):
//   codes 0-3: none on a uniform grid, else DEFCORPARAGRAD when the skewness correction is on
//              (skewcor);
//   code 4:    DEFCORHLPA on a uniform grid, else bounded_hlpa_correction;
//   codes 5-8: DEFCORGAMMA on a uniform grid, else bounded_nvd_correction, with the code's NVD
//              weight.
//
// With `bounds` (a concentration's system where the grid is not uniform, or with three levels
// on any grid: the two-cell form of two levels needs none), the face corrections are then
// limited so that no cell's value goes beyond the least and greatest of what it held (old1, and
// old2 with three levels), what its wet neighbours held (old1) and what an open boundary brings
// in (the ghost's value on a face with inflow):
// with the low-order row ap phi_i = sum_k a_k phi_k + su_low (ap = sum_k a_k - sp), the
// low-order value L_i = (sum_k a_k phi_k + su_low) / ap lies within those bounds [m_i, M_i],
// and the corrections may move it by at most ap (M_i - L_i) up and ap (L_i - m_i) down. Each
// face's correction is scaled by the smaller of the factors its two cells allow (flux-corrected
// transport, Zalesak 1979), so the corrections still cancel in pairs, and at the converged
// solve every cell lies within its bounds. A face whose cells allow it all keeps its correction
// bit for bit.
//
// With three time levels the storage source A (c1 h1 phi1 - c2 h2 phi2)/dt weights the value
// two levels back negatively, so the row's low-order value is not bounded by what the cell
// held. What su holds beyond the first-order storage A (c1 h1 - c2 h2) phi1/dt, the time
// correction T = A c2 h2 (phi1 - phi2)/dt (time_correction), is then one more correction of the
// cell: the low-order value is taken without it (a weighted mean of phi1 and the neighbours
// wherever c1 h1 >= c2 h2) and T is scaled by the cell's own factor with the face corrections.
// What the cells could not take of their T is given, net, to the cells with room left in the
// same sense, in proportion to that room, so that the time corrections kept add up to those of
// the three-level scheme (the basin's content follows the scheme's memory) wherever the cells
// have room for it. time_cut receives, per cell, what was taken from T net of what was given
// (the kept storage source is su's storage part less time_cut).
struct TransportBounds {
  const Array1<float>& sp;               // the rows' diagonal source
  const Array1<float>& old1;             // the previous level
  const Array1<float>* old2;             // two levels back (three-level scheme), or none
  const Array1<float>* time_correction;  // T per cell (three-level scheme), or none
  Array1<float>* time_cut;               // where T is given: what the limiter took of it
};
void transport_deferred_correction(const FlowFaces& ff, bool skewcor, int advscheme,
                                   const Array1<float>& phi, const Array1<float>& dphix,
                                   const Array1<float>& dphiy, Array1<float>& su,
                                   const TransportBounds* bounds = nullptr);
// su -= the sum of each computational cell's face corrections as the last call with bounds
// left them (der_lib.dsu, every row written): the sources of the system the last solve took,
// for a balance that is to carry the salt that solve's faces carried. (The time correction the
// last call took, its time_cut, is the caller's to take from su as well.)
void last_transport_correction(Array1<float>& su);
// Momentum (the velocity with its gradients, on every grid):
//   code 0: none;  codes 1-3: DEFCORPARAGRADVEC when the skewness correction is on (skewcor);
//   code 4: DEFCORHLPAGRADVEC;  codes 5-8: DEFCORGAMMAGRADVEC with the code's NVD weight.
void momentum_deferred_correction(const FlowFaces& ff, bool skewcor, int advscheme,
                                  const Array1<float>& u, const Array1<float>& v,
                                  const Array1<float>& dux, const Array1<float>& duy,
                                  const Array1<float>& dvx, const Array1<float>& dvy,
                                  Array1<float>& su, Array1<float>& sv);

}  // namespace zor
