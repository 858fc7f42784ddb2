// Boundary terms of the two momentum systems: dry cells, wall friction and the ghost values
// of open boundaries.
#include <cmath>

#include "boundary/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"

namespace zor {

namespace {

// Wall friction of a wet cell i against its dry neighbours. The wall drag follows the log
// law over the distance from the cell centre to the wall, cd = CDRAG_LOGLAW(d, wallfac z0),
// and acts on the velocity component along the wall through the diagonal:
//   wall along x (|ny| ~ 1):  spu -= cd |u| ds hk
//   wall along y (|nx| ~ 1):  spv -= cd |v| ds hk
//   oblique wall:             spu, spv -= cd |U_t| ds hk,  U_t = U - (U.n) n
void wall_friction(int i) {
  const auto& g = grid_def;
  auto& f = flow_def;
  const float z0 = fric_def.wallfac * fric_def.zrough(i);
  const float u_i = f.u(i), v_i = f.v(i);
  for (int j = 1; j <= g.ncface(i); ++j) {
    if (f.iwet(g.cell2cell(i, j)) != 0) continue;
    const float nx = g.fnx(i, j), ny = g.fny(i, j);
    const float rx = g.rx(i, j), ry = g.ry(i, j);
    const float area_k = g.ds(i, j) * f.hk(i, j);
    if (std::fabs(ny) > 0.999f) {
      f.spu(i) -= CDRAG_LOGLAW(std::fabs(ry), z0) * std::fabs(u_i) * area_k;
    } else if (std::fabs(nx) > 0.999f) {
      f.spv(i) -= CDRAG_LOGLAW(std::fabs(rx), z0) * std::fabs(v_i) * area_k;
    } else {
      const float cd = CDRAG_LOGLAW(std::sqrt(rx * rx + ry * ry), z0);
      const float un = nx * u_i + ny * v_i;
      const float ut_x = u_i - nx * un, ut_y = v_i - ny * un;
      const float drag = cd * std::sqrt(ut_x * ut_x + ut_y * ut_y) * area_k;
      f.spu(i) -= drag;
      f.spv(i) -= drag;
    }
  }
}

}  // namespace

// A dry cell's velocities are reset to zero and its two momentum rows lose their sources and
// get a unit sink (sp = -1). A wet cell takes the shared diagonal source for both components,
// less the wall friction of its dry neighbours.
void BOUND_UV() {
  const int ncells = grid_def.ncells;
  const bool wallfric = fric_def.wallfric;
  auto& f = flow_def;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i) {
    if (f.iwet(i) != 1) {
      f.u(i) = 0.0f;
      f.v(i) = 0.0f;
      f.su(i) = 0.0f;
      f.sv(i) = 0.0f;
      f.sp(i) = -1.0f;
      f.spu(i) = -1.0f;
      f.spv(i) = -1.0f;
      continue;
    }
    f.spu(i) = f.sp(i);
    f.spv(i) = f.sp(i);
    if (wallfric) wall_friction(i);
  }
}

}  // namespace zor
