// A mesh cell's velocity from the water its faces carry.
//
// Each face k of cell i carries the normal velocity w_k = F_k / (hk_k ds_k) at its midpoint
// (F_k the volume flux out of the cell, hk_k the face depth, ds_k the face length). A velocity
// that varies linearly, u(x) = u_c + G (x - x_c), has at the midpoint, r_k from the centroid,
// the normal velocity (u_c + G r_k) . n_k. With the cell's velocity gradient G, each face thus
// gives u_c . n_k = w_k - (G r_k) . n_k, and the faces together, in the least-squares sense
// weighted by their lengths,
//
//   (sum_k ds_k n_k n_k^T) u_c = sum_k ds_k n_k (w_k - (G r_k) . n_k),
//
// which returns every linearly varying velocity exactly on any cell shape (the reconstruction
// of the cell velocity from the face normal velocities of Perot 2000, J. Comput. Phys.
// 159:58-89, taken to first order with the cell's gradient). The matrix, the outer products of
// the faces' normals weighted by their lengths, is regular wherever two faces are not parallel.
#include "flow/flow_lib.h"

namespace zor {

bool velocity_from_face_fluxes(int i, float& u, float& v) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  const float ux = f.dux(i), uy = f.duy(i), vx = f.dvx(i), vy = f.dvy(i);
  float mxx = 0.0f, mxy = 0.0f, myy = 0.0f, bx = 0.0f, by = 0.0f;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const float nx = g.fnx(i, k), ny = g.fny(i, k), ds = g.ds(i, k);
    const float rx = g.rx(i, k), ry = g.ry(i, k);
    const float w_k = f.flux(i, k) / (f.hk(i, k) * ds);
    const float gr_n = (ux * rx + uy * ry) * nx + (vx * rx + vy * ry) * ny;
    const float e_k = ds * (w_k - gr_n);
    mxx += ds * nx * nx;
    mxy += ds * nx * ny;
    myy += ds * ny * ny;
    bx += nx * e_k;
    by += ny * e_k;
  }
  // Singular to the rounding of single precision: the faces' normals do not span the plane.
  const float det = mxx * myy - mxy * mxy;
  const float trace = mxx + myy;
  if (!(det > kParallelFaces * trace * trace)) return false;
  u = (myy * bx - mxy * by) / det;
  v = (mxx * by - mxy * bx) / det;
  return true;
}

}  // namespace zor
