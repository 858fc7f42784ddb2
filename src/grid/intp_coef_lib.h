// Interpolation weights between the flow grid and other grids: the small kernels that turn one
// target point and a few source points into weights, and the builders of the weight sets
// flow -> wave, wave -> flow, mesh or parent grid -> points, and wind grid -> flow.
//
// Weight set (intp, intpcoef): per target an integer row intp(target, 0..nmax) whose entry 0
// holds the number n of contributing source points and entries 1..n their numbers, and a real
// row intpcoef(target, 1..nmax) with their weights; the value at the target is
//   f_target = sum_{k=1..n} intpcoef(target, k) * f_source(intp(target, k)).
// A target without any source has n = 0 and zero rows: it never names source 0.
//
// The builders run once during set-up. Each search that would scan every source for every
// target goes through a spatial index that returns exactly the candidate of the plain scan;
// IntpSearch::scan runs the plain scan instead (the reference for tests and benchmarks).
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "base/array.h"

namespace zor {

enum class IntpSearch { indexed, scan };

// ---------------------------------------------------------------------------------------------
// Weight kernels. Coordinates are first mapped onto the bounding box of the source points,
// X = (x - xmin)/(xmax - xmin), Y = (y - ymin)/(ymax - ymin). Each 2-D kernel stops the run
// when its weights do not add up to one within 1e-4 (a sum that is not a number fails too);
// `where` names the element or cell at fault in that report (optional).

// Barycentric weights of the triangle corners (xt(k), yt(k)), k = 1..3 at index k-1:
//   d  = (Y2 - Y3) X1 + (Y3 - Y1) X2 + (Y1 - Y2) X3
//   w1 = ((Y2 - Y3) Xi + Y3 X2 + (X3 - X2) Yi - Y2 X3) / d
//   w2 = ((Y3 - Y1) Xi - Y3 X1 + (X1 - X3) Yi + X3 Y1) / d
//   w3 = (Y2 X1 + (X2 - X1) Yi + (Y1 - Y2) Xi - X2 Y1) / d
void INTP_TRI_COEF(float xi, float yi, const std::array<float, 3>& xt,
                   const std::array<float, 3>& yt, std::array<float, 3>& w,
                   std::string_view where = {});
// Inverse-distance weights of the np polygon corners in the normalised frame,
//   w_k = (1/d_k) / sum_l (1/d_l),  d_k floored at 1e-6;
// w has n >= np entries, those beyond np are set to 0.
void INTP_POLY_COEF(float xi, float yi, int n, int np, std::span<const float> xp,
                    std::span<const float> yp, std::span<float> w, std::string_view where = {});
// Inverse-distance weights of the four corners of a quadrilateral.
void INTP_QUAD_COEF(float xi, float yi, const std::array<float, 4>& xq,
                    const std::array<float, 4>& yq, std::array<float, 4>& w,
                    std::string_view where = {});
// Linear interpolation between (x1, y1) and (x2, y2), held at the end values outside.
float INTP_1D_LINEAR(const std::array<float, 2>& x, const std::array<float, 2>& y, float xi);
// Quadratic (Newton form) through three points, held at the end values outside x1..x3.
float INTP_1D_QUADRATIC(const std::array<float, 3>& x, const std::array<float, 3>& y, float xi);

// Cosine taper of an extrapolated target at distance d from its source:
//   w = 0.5 + 0.5 cos(pi min(d, D) / D)   (1 at the source, 0.5 at D/2, 0 from D on)
float intp_taper(float d, float dmax);

// ---------------------------------------------------------------------------------------------
// Flow grid -> wave grid. The wave grid: ni x nj points at xw(1..ni), yw(1..nj) along its axes,
// origin (x0w, y0w) and rotation thetaw (deg, counter-clockwise) in the global frame:
//   X = x0w + xw(i) cos thetaw - yw(j) sin thetaw,  Y = y0w + xw(i) sin thetaw + yw(j) cos thetaw
struct WaveGridAxes {
  int ni = 0, nj = 0;
  float x0w = 0.0f, y0w = 0.0f, thetaw = 0.0f;
  Array1<float> xw, yw;    // (1..ni), (1..nj)
  Array1<float> dxw, dyw;  // widths of the wave cells (wave -> flow only)
};

// Regular (Cartesian, telescoping) flow grids: per wave point the matching cell, the bilinear
// block of cell centres, a triangle of the containing cell's fan, the containing cell and its
// neighbour along the edge of the grid (a point between the outermost centres and the edge:
// linear along the edge, held across it; the cell alone at a corner), or, outside the grid, the
// nearest cell of the lists `bndcells` (computational cells, in list order) with the taper.
// Donors are computational cells only, never ghost cells.
// intp is resized to (ni, nj, 0..4), intpcoef to (ni, nj, 1..4).
void INTP_COEF_MESH2PTS(int ncells, int ncellstot, int nmaxfaces, float xorigin, float yorigin,
                        float gridangle, const Array1<float>& x, const Array1<float>& y,
                        const Array1<float>& dx, const Array1<float>& dy,
                        const Array2<int>& cell2cell, const Array2<int>& idirface,
                        const Array1<int>& ncface, const WaveGridAxes& wave, float extrapflow,
                        const std::vector<std::vector<int>>& bndcells, Array3<int>& intp,
                        Array3<float>& intpcoef, IntpSearch search = IntpSearch::indexed);

// Polygon meshes: matching cell, triangle of a cell and two face neighbours, polygon of the
// cells around a mesh node, or the nearest cell with the taper. Cell centres are global.
// Reads the smallest cell area grid_def.areamin. In debug mode (run_def.debugmode) writes the
// classification of every wave point to "Poly2cart.xyz" in the run's directory.
// intp is resized to (ni, nj, 0..nmaxcellnode), intpcoef to (ni, nj, 1..nmaxcellnode).
void INTP_COEF_FLOW2WAVE(int ncells, int ncellstot, int nmaxfaces, const Array1<float>& x,
                         const Array1<float>& y, const Array1<int>& ncface,
                         const Array2<int>& cell2cell, int nnodes, int nmaxcellnode,
                         const Array1<int>& nncell, const Array2<int>& node2cell,
                         const WaveGridAxes& wave, float extrapflow, Array3<int>& intp,
                         Array3<float>& intpcoef, IntpSearch search = IntpSearch::indexed);

// A point (xg, yg) of the global frame in the wave grid's own frame, along its axes from its
// origin: xr = dX cos thetaw + dY sin thetaw, yr = -dX sin thetaw + dY cos thetaw, with
// (dX, dY) = (xg - x0w, yg - y0w).
void intp_to_wave_frame(const WaveGridAxes& wave, float xg, float yg, float& xr, float& yr);

// ---------------------------------------------------------------------------------------------
// Wave grid -> flow cells: per computational cell the wave point (i, j) of its 2 x 2 block and
// the weights of (i, j), (i+1, j), (i+1, j+1), (i, j+1). Ghost cells keep (0, 0) and zero
// weights. intpwav is resized to (ncellstot, 2), intpwavcoef to (ncellstot, 4).
// Regular grids: centres in the grid's local frame (origin, angle).
void INTP_COEF_WAV2FLOW(const WaveGridAxes& wave, int ncells, int ncellstot, float xorigin,
                        float yorigin, float gridangle, const Array1<float>& x,
                        const Array1<float>& y, float extrapwave, Array2<int>& intpwav,
                        Array2<float>& intpwavcoef, IntpSearch search = IntpSearch::indexed);
// Polygon meshes: centres in the global frame.
void INTP_COEF_WAV2FLOW_POLY(const WaveGridAxes& wave, int ncellstot, int ncells,
                             const Array1<float>& x, const Array1<float>& y, float extrapwave,
                             Array2<int>& intpwav, Array2<float>& intpwavcoef,
                             IntpSearch search = IntpSearch::indexed);

// ---------------------------------------------------------------------------------------------
// Triangular mesh or parent grid -> target points.

// Triangle mesh -> points: the containing element's barycentric weights (n = 3), else the
// nearest node with the taper over distance dmax (n = 1). intp (npts, 0..3), intpcoef (npts,
// 1..3). xn, yn are (1..np), elems (1..ne, 1..3).
void INTP_COEF_MESH2PTS_EXTRAP(int ne, int np, const Array1<float>& xn, const Array1<float>& yn,
                               const Array2<int>& elems, int npts, const Array1<float>& xp,
                               const Array1<float>& yp, float dmax, Array2<int>& intp,
                               Array2<float>& intpcoef, IntpSearch search = IntpSearch::indexed);
// As INTP_COEF_MESH2PTS_EXTRAP for listed cells of the model's own grid (local centres xc, yc
// turned into world coordinates with x0, y0, theta); m = 4, the fourth weight always 0.
void INTP_COEF_TRI2CELLS(int ne, int np, const Array1<float>& xn, const Array1<float>& yn,
                         const Array2<int>& elems, int npts, const Array1<int>& cells,
                         const Array1<float>& xc, const Array1<float>& yc, float x0, float y0,
                         float theta, float dmax, Array2<int>& intp, Array2<float>& intpcoef,
                         IntpSearch search = IntpSearch::indexed);

// Parent Cartesian or telescoping grid -> points in world coordinates: matching cell, bilinear
// block of cell centres, triangle of the containing cell's fan, nearest cell with the taper.
// Parent tables: centres xc, yc and sizes dx, dy (1..ldim, ghost cells included), cell2cell
// and idirface (1..ldim, 1..maxfaces), ncface (1..ldim). intp (npts, 0..4), intpcoef
// (npts, 1..4).
struct ParentGrid {
  int ncells = 0;
  float x0 = 0.0f, y0 = 0.0f, theta = 0.0f;
  const Array1<float>* xc = nullptr;
  const Array1<float>* yc = nullptr;
  const Array1<float>* dx = nullptr;
  const Array1<float>* dy = nullptr;
  const Array2<int>* cell2cell = nullptr;
  const Array2<int>* idirface = nullptr;
  const Array1<int>* ncface = nullptr;
};
void INTP_COEF_MESH2BND(const ParentGrid& parent, int npts, const Array1<float>& xp,
                        const Array1<float>& yp, float dmax, Array2<int>& intp,
                        Array2<float>& intpcoef, IntpSearch search = IntpSearch::indexed);
// As INTP_COEF_MESH2BND for listed cells of the model's own grid (local centres turned into
// world coordinates with the model's x0, y0, theta).
void INTP_COEF_MESH2CELLS(const ParentGrid& parent, int npts, const Array1<int>& cells,
                          const Array1<float>& xc, const Array1<float>& yc, float x0, float y0,
                          float theta, float dmax, Array2<int>& intp, Array2<float>& intpcoef,
                          IntpSearch search = IntpSearch::indexed);

// ---------------------------------------------------------------------------------------------
// Wind grid -> flow cells: per cell the wind-grid quadrilateral (i, j) holding its centre and
// the bilinear weights of nodes (i, j), (i+1, j), (i, j+1), (i+1, j+1). X, Y are (1..nx,
// 1..ny); ij is resized to (ldim, 2) and wts to (ldim, 4) with every row zeroed first, so a
// cell in no quadrilateral keeps i = j = 0 and zero weights.
void INTP_COEF_WIND2FLOW(int nx, int ny, const Array2<float>& X, const Array2<float>& Y, int ldim,
                         int ncells, const Array1<float>& xc, const Array1<float>& yc,
                         Array2<int>& ij, Array2<float>& wts);
// As INTP_COEF_WIND2FLOW for a list of n cells of the model's grid (local centres turned into
// world coordinates with x0, y0, theta); rows follow the list.
void INTP_COEF_WIND2CELLS(int nx, int ny, const Array2<float>& X, const Array2<float>& Y, int ldim,
                          int n, const Array1<int>& cells, const Array1<float>& xc,
                          const Array1<float>& yc, float x0, float y0, float theta, Array2<int>& ij,
                          Array2<float>& wts);

}  // namespace zor
