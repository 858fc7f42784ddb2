// A small flow state for the tests of the momentum and pressure-correction kernels: one of
// three grid kinds from the grid-operator fixtures (a 3 x 4 Cartesian grid of 2 m x 1 m
// cells, the 9 m x 6 m telescoping grid, the perturbed-triangle mesh), the face weights and
// derivative stencils, every array the kernels read or write sized and zeroed, the modules
// they read reset to their defaults, and every boundary face a closed wall with a dry ghost.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "discretisation/der_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/fric_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor::test {

enum class GridKind { cartesian, telescoping, mesh, mixed_mesh };

inline std::string kind_name(GridKind k) {
  return k == GridKind::cartesian     ? "cartesian"
         : k == GridKind::telescoping ? "telescoping"
         : k == GridKind::mesh        ? "mesh"
                                      : "mixed mesh";
}

// A 5 x 4-node mesh on [0, 4] x [0, 3], interior nodes moved off the lattice: quadrilaterals in
// the western half, two triangles per lattice square in the eastern half.
inline void make_mixed_mesh() {
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      double x = c, y = r;
      if (r > 0 && r < 3 && c > 0 && c < 4) {
        x += 0.15 * ((r + 2 * c) % 3 - 1);
        y += 0.12 * ((2 * r + c) % 3 - 1);
      }
      nodes.push_back({x, y});
    }
  const auto id = [](int c, int r) { return r * 5 + c + 1; };
  std::vector<std::vector<int>> polys;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      if (c < 2) {
        polys.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1), id(c, r + 1)});
      } else {
        polys.push_back({id(c, r), id(c + 1, r), id(c + 1, r + 1)});
        polys.push_back({id(c, r), id(c + 1, r + 1), id(c, r + 1)});
      }
    }
  make_mesh(nodes, polys);
}

inline void make_step_grid(GridKind kind) {
  switch (kind) {
    case GridKind::cartesian:
      make_cartesian({2, 2, 2}, {1, 1, 1, 1});
      break;
    case GridKind::telescoping:
      make_telescoping();
      break;
    case GridKind::mesh:
      make_perturbed_triangles();
      break;
    case GridKind::mixed_mesh:
      make_mixed_mesh();
      break;
  }
  INTP_SETUP();
  DERIV_DEFAULTS();
  DERIV_INIT();

  run_def = RunDef{};
  run_def.runmode = 2;
  run_def.dtime = 10.0;
  hydro_def = HydroDef{};
  wind_def = WindDef{};
  fric_def = FricDef{};
  steer_def = SteerDef{};
  bnd_def = BndDef{};

  const auto& g = grid_def;
  const int nt = g.ncellstot, mf = g.nmaxfaces;
  auto& f = flow_def;
  for (auto* a :
       {&f.u,        &f.v,    &f.p,    &f.h,      &f.pp,     &f.u1,     &f.v1,     &f.p1,
        &f.h1,       &f.u2,   &f.v2,   &f.p2,     &f.h2,     &f.dpx,    &f.dpy,    &f.dppx,
        &f.dppy,     &f.dux,  &f.duy,  &f.dvx,    &f.dvy,    &f.su,     &f.sv,     &f.sp,
        &f.spu,      &f.spv,  &f.su0,  &f.sv0,    &f.sp0,    &f.supp0,  &f.spp0,   &f.dcoef,
        &f.anbratio, &f.uhat, &f.vhat, &f.duhatx, &f.duhaty, &f.dvhatx, &f.dvhaty, &f.dcoefx,
        &f.dcoefy,   &f.fc,   &f.us,   &f.vs})
    a->resize(nt, 0.0f);
  f.omanbratio.resize(nt, 1.0f);
  for (auto* a : {&f.hk, &f.visk, &f.flux, &f.flux1, &f.flux2, &f.acoef, &f.ppskew})
    a->resize(nt, mf, 0.0f);
  f.iwet.resize(nt, 1);
  f.iwet1.resize(nt, 1);
  f.nfluxlevels = 0;  // no step has ended
  size_flow_scratch();
  for (auto* a : {&fric_def.cfrict, &fric_def.uelwc, &fric_def.bfricimp}) a->resize(nt, 0.0f);
  auto& w = wind_def;
  for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp, &w.dpatmx, &w.dpatmy})
    a->resize(nt, 0.0f);
  steer_def.wavestrx.resize(nt, 0.0f);
  steer_def.wavestry.resize(nt, 0.0f);

  // Every face towards a ghost cell is a wall; wall ghosts are dry.
  auto& b = bnd_def;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      if (g.cell2cell(i, k) > g.ncells) ++b.nwallface;
  b.wallcell.resize(b.nwallface);
  b.wallface.resize(b.nwallface);
  int n = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      if (g.cell2cell(i, k) > g.ncells) {
        ++n;
        b.wallcell(n) = i;
        b.wallface(n) = k;
      }
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
}

// A still water surface at level eta0 over the bed zb(x, y) on every cell (ghosts included),
// as the previous levels as well; face depths from the face bed.
inline void still_water(float eta0, const std::function<float(float, float)>& bed) {
  const auto& g = grid_def;
  auto& f = flow_def;
  for (int i = 1; i <= g.ncellstot; ++i) {
    grid_def.zb(i) = bed(g.x(i), g.y(i));
    f.p(i) = f.p1(i) = f.p2(i) = 9.81f * eta0;
    f.h(i) = f.h1(i) = f.h2(i) = std::max(hydro_def.hmin, eta0 - grid_def.zb(i));
  }
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      f.hk(i, k) = std::max(hydro_def.hmin, eta0 - 0.5f * (grid_def.zb(i) + grid_def.zb(nb)));
    }
}

// A moving, unsteady state on the grid with one dry cell: level 0.5 m with a 2 cm bump, the
// previous level 1 cm lower, a sloping bed, a rotating current, and momentum rows as an
// upwind assembly would leave them.
inline void moving_state() {
  const auto& g = grid_def;
  auto& f = flow_def;
  test::still_water(0.5f, [](float x, float y) { return -1.0f + 0.05f * x - 0.02f * y; });
  for (int i = 1; i <= g.ncellstot; ++i) {
    const float eta = 0.5f + 0.02f * std::sin(g.x(i)) * std::cos(0.7f * g.y(i));
    f.p(i) = 9.81f * eta;
    f.p1(i) = 9.81f * (eta - 0.01f);
    f.h(i) = eta - g.zb(i);
    f.u(i) = 0.2f * std::cos(0.5f * g.y(i));
    f.v(i) = -0.1f * std::sin(0.4f * g.x(i));
    f.dpx(i) = 9.81f * 0.02f * std::cos(g.x(i)) * std::cos(0.7f * g.y(i));
    f.dpy(i) = -9.81f * 0.014f * std::sin(g.x(i)) * std::sin(0.7f * g.y(i));
  }
  for (int i = 1; i <= g.ncells; ++i) {
    for (int k = 1; k <= g.ncface(i); ++k) f.acoef(i, k) = 0.05f + 0.02f * k;
    f.sp(i) = -g.areap(i) * f.h(i) / static_cast<float>(run_def.dtime);
  }
  f.iwet(g.ncells / 2) = 0;
}

}  // namespace zor::test
