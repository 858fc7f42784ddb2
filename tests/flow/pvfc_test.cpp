// The correction step: continuity closes after an exactly solved correction on every grid
// kind; dry cells, the kept fraction of pp, the depth floor and the boundary ghosts.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/step_fixture.h"

namespace zor {
namespace {

using test::GridKind;

// Solves the assembled correction system exactly (Gauss-Seidel in double precision to
// convergence): (sum_k a_k - sp) pp_i = sum_k a_k pp_nb + su_i over the computational cells;
// ghost corrections stay as they are.
void solve_pp_exactly() {
  const auto& g = grid_def;
  auto& f = flow_def;
  std::vector<double> pp(g.ncellstot + 1, 0.0);
  for (int i = 1; i <= g.ncellstot; ++i) pp[i] = f.pp(i);
  for (int sweep = 0; sweep < 200000; ++sweep) {
    double change = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      double s = f.su(i), ap = -f.sp(i);
      for (int k = 1; k <= g.ncface(i); ++k) {
        s += static_cast<double>(f.acoef(i, k)) * pp[g.cell2cell(i, k)];
        ap += f.acoef(i, k);
      }
      const double next = s / ap;
      change = std::max(change, std::fabs(next - pp[i]));
      pp[i] = next;
    }
    if (change < 1e-13) break;
  }
  for (int i = 1; i <= g.ncells; ++i) f.pp(i) = static_cast<float>(pp[i]);
}

// After the correction: fluxes antisymmetric, zero at walls, and in every wet cell
// A (p - p1)/(g dt) + sum_k flux = 0 (the water-level change is the net inflow). With the
// skewness correction the joint cells of a telescoping grid and the polygon cells of a mixed
// mesh take deferred skewness terms from the gradient of the previous correction, unlike the
// gradient of the one just solved: the fluxes must carry the terms as the solve took them.
TEST(Pvfc, ContinuityClosesAfterAnExactCorrection) {
  struct Case {
    GridKind kind;
    bool skew;
  };
  const Case cases[] = {{GridKind::cartesian, true},   {GridKind::cartesian, false},
                        {GridKind::telescoping, true}, {GridKind::telescoping, false},
                        {GridKind::mesh, false},       {GridKind::mixed_mesh, true},
                        {GridKind::mixed_mesh, false}};
  for (const auto& c : cases) {
    test::make_step_grid(c.kind);
    const auto& g = grid_def;
    auto& f = flow_def;
    f.skewcor = c.skew;
    test::moving_state();
    for (int i = 1; i <= g.ncellstot; ++i) {  // the previous correction's gradient
      f.dppx(i) = 0.5f + 0.01f * g.y(i);
      f.dppy(i) = -0.3f + 0.02f * g.x(i);
    }
    FLOW_SRCSNK_STATIC();
    COEFSOURCESINK_PP();
    solve_pp_exactly();
    std::vector<float> solved(g.ncellstot + 1);
    for (int i = 1; i <= g.ncells; ++i) solved[i] = f.pp(i);
    PVFC();
    const float gdt = 9.81f * static_cast<float>(run_def.dtime);
    const std::string what = test::kind_name(c.kind) + (c.skew ? ", skewness on" : "");
    for (int i = 1; i <= g.ncells; ++i) {
      EXPECT_NEAR(f.pp(i), (1.0f - 0.8f) * solved[i], 1e-7f) << what << ": cell " << i;
      double net = 0.0;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        ASSERT_EQ(f.flux(i, k), -f.flux(nb, g.llec2llec(i, k)))
            << what << ": cell " << i << " face " << k;
        if (nb > g.ncells) {
          ASSERT_EQ(f.flux(i, k), 0.0f) << what << ": wall of cell " << i;
        }
        net += f.flux(i, k);
      }
      if (f.iwet(i) == 0) continue;
      const double storage = g.areap(i) * (f.p(i) - f.p1(i)) / gdt;
      EXPECT_NEAR(storage + net, 0.0, 2e-6)
          << what << ": cell " << i << " storage " << storage << " net outflow " << net;
    }
  }
}

// Cell 5 of the Cartesian grid dry: it keeps its velocity and the fluxes of its faces; every
// cell gets p + pp and keeps 0.2 of pp; the depth never falls below hmin.
TEST(Pvfc, DryCellsKeepTheirStateAndDepthStaysAboveHmin) {
  test::make_step_grid(GridKind::cartesian);
  const auto& g = grid_def;
  auto& f = flow_def;
  f.iwet(5) = 0;
  f.acoef.fill(1.0f);
  f.dcoef.fill(0.5f);
  f.anbratio.fill(0.2f);
  f.omanbratio.fill(0.8f);
  f.h.fill(1.0f);
  f.u.fill(0.3f);
  f.v.fill(0.1f);
  f.p.fill(9.81f * 0.2f);
  grid_def.zb.fill(0.0f);
  grid_def.zb(7) = 0.5f;  // bed above the level: depth floored
  for (int i = 1; i <= g.ncellstot; ++i) f.pp(i) = 0.01f * i;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) f.flux(i, k) = 0.1f * k;
  const Array1<float> pp0 = f.pp, p0 = f.p;
  const Array2<float> flux0 = f.flux;
  PVFC();
  EXPECT_EQ(f.u(5), 0.3f);
  EXPECT_EQ(f.v(5), 0.1f);
  for (int k = 1; k <= 4; ++k) {
    const int nb = g.cell2cell(5, k), l = g.llec2llec(5, k);
    EXPECT_EQ(f.flux(5, k), flux0(5, k)) << "face " << k;
    EXPECT_EQ(f.flux(nb, l), flux0(nb, l)) << "face " << k << " seen from " << nb;
  }
  // Wet cells 1 and 2 share an interior face owned by 1: corrected by a (pp_2 - pp_1).
  EXPECT_FLOAT_EQ(f.flux(1, 2), flux0(1, 2) - (pp0(2) - pp0(1)));
  EXPECT_EQ(f.flux(2, 4), -f.flux(1, 2));
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_FLOAT_EQ(f.p(i), p0(i) + pp0(i)) << "cell " << i;
    EXPECT_FLOAT_EQ(f.pp(i), (1.0f - 0.8f) * pp0(i)) << "cell " << i;
    EXPECT_GE(f.h(i), hydro_def.hmin) << "cell " << i;
  }
  EXPECT_FLOAT_EQ(f.h(7), hydro_def.hmin);
  EXPECT_NEAR(f.h(1), (9.81f * 0.2f + 0.01f) / 9.81f, 1e-6f);
}

// Ghosts on the Cartesian grid (cells 2 m x 1 m, centre-to-face 1 m east-west, 0.5 m
// north-south): a wall east of cell 3, a flux boundary west of cell 1, cross-shore faces north
// of cells 10 (inflow) and 12 (outflow).
TEST(Pvfc, BoundaryGhostsAreExtrapolatedOrCopied) {
  test::make_step_grid(GridKind::cartesian);
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& b = bnd_def;
  b = BndDef{};
  b.nwallface = 1;
  b.wallcell = Array1<int>(1, 3);
  b.wallface = Array1<int>(1, 2);
  b.nfluxbnd = 1;
  b.fluxbnd.resize(1);
  b.fluxbnd(1).ncells = 1;
  b.fluxbnd(1).cells = Array1<int>(1, 1);
  b.fluxbnd(1).faces = Array1<int>(1, 4);
  b.nxshorebnd = 1;
  b.xshorebnd.resize(1);
  b.xshorebnd(1).ncells = 2;
  b.xshorebnd(1).cells = Array1<int>(2);
  b.xshorebnd(1).faces = Array1<int>(2, 1);
  b.xshorebnd(1).cells(1) = 10;
  b.xshorebnd(1).cells(2) = 12;
  // Entry 1 takes the string's current in this outer iteration, entry 2 its level.
  b.xshorebnd(1).levelface = Array1<int>(2, 0);
  b.xshorebnd(1).levelface(2) = 1;
  const int wall = g.cell2cell(3, 2), fluxg = g.cell2cell(1, 4);
  const int xin = g.cell2cell(10, 1), xout = g.cell2cell(12, 1);
  ASSERT_NEAR(g.rx(3, 2), 1.0f, 1e-6f);
  ASSERT_NEAR(g.ry(10, 1), 0.5f, 1e-6f);

  f.p.fill(5.0f);
  f.pp.fill(1.0f);
  f.h.fill(7.0f);
  f.flux(10, 1) = -0.5f;
  f.flux(12, 1) = 0.5f;
  f.dppx.fill(0.2f);  // gradient of the previous correction
  f.dppy.fill(-0.4f);
  f.dpx.fill(0.05f);  // gradient of p of the previous iterate
  f.dpy.fill(0.3f);
  f.pp(xout) = 3.0f;  // the correction that fixes the string's level, 7
  f.p(xin) = 4.0f;
  f.p(xout) = 4.0f;
  // A string's ghosts are wet with their cells; the coefficient the cells' rows took for
  // their open faces is kept on the ghosts' side.
  f.iwet(xin) = f.iwet(xout) = 1;
  f.acoef(xin, g.llec2llec(10, 1)) = 2.0f;
  f.acoef(xout, g.llec2llec(12, 1)) = 2.0f;
  PVFC();
  // Wall: pp 1 + 2 x 0.2 x 1 = 1.4 before the update, 0.2 of it kept; the depth of the
  // ghost from p + pp of the update, p then extrapolated from the new p(3) = 6.
  EXPECT_NEAR(f.pp(wall), (1.0f - 0.8f) * 1.4f, 1e-6f);
  EXPECT_NEAR(f.h(wall), 6.4f / 9.81f, 1e-6f);
  EXPECT_NEAR(f.p(wall), 6.0f + 2.0f * 0.05f * 1.0f, 1e-6f);
  // Flux boundary (west, rx = -1): pp 1 - 0.4 = 0.6; p 6 - 0.1, depth recomputed.
  EXPECT_NEAR(f.pp(fluxg), (1.0f - 0.8f) * 0.6f, 1e-6f);
  EXPECT_NEAR(f.p(fluxg), 5.9f, 1e-6f);
  EXPECT_NEAR(f.h(fluxg), 5.9f / 9.81f, 1e-6f);
  // Cross-shore face taking the current: pp copied (1), so its given flux stays; then the
  // level of cell 10.
  EXPECT_NEAR(f.pp(xin), (1.0f - 0.8f) * 1.0f, 1e-6f);
  EXPECT_NEAR(f.p(xin), 6.0f, 1e-6f);
  EXPECT_NEAR(f.h(xin), 6.0f / 9.81f, 1e-6f);
  EXPECT_NEAR(f.flux(10, 1), -0.5f, 1e-6f);
  // Cross-shore face taking the level: the ghost keeps its correction (3), so that it stands
  // at p + pp = 7, and the face flux answers it as the row took it: 0.5 - 2 (3 - 1) = -3.5.
  EXPECT_NEAR(f.p(xout), 7.0f, 1e-6f);
  EXPECT_NEAR(f.h(xout), 7.0f / 9.81f, 1e-6f);
  EXPECT_NEAR(f.pp(xout), (1.0f - 0.8f) * 3.0f, 1e-6f);
  EXPECT_NEAR(f.flux(12, 1), -3.5f, 1e-6f);
  EXPECT_NEAR(f.flux(xout, g.llec2llec(12, 1)), 3.5f, 1e-6f);
}

// A linear correction pp = 0.03 x + 0.1 y with unit face coefficients, solved with no deferred
// skewness terms: the flux of every face between two interior cells changes by the difference
// between the two centres alone, -a (pp_nb - pp_i), on a telescoping grid (also where the
// centres of joint cells are offset along the face) and on meshes of polygons alike. The
// gradient of the new correction enters the next solve's terms, not these fluxes: fluxes that
// took it would carry water the solve never balanced.
TEST(Pvfc, LinearCorrectionChangesFluxByItsNormalGradient) {
  for (GridKind kind : {GridKind::telescoping, GridKind::mesh, GridKind::mixed_mesh}) {
    test::make_step_grid(kind);
    der_def.ideriv = 6;  // least squares: exact gradients of a linear field
    DERIV_INIT();
    const auto& g = grid_def;
    auto& f = flow_def;
    f.acoef.fill(1.0f);
    f.h.fill(1.0f);
    f.anbratio.fill(0.5f);
    f.omanbratio.fill(0.5f);
    for (int i = 1; i <= g.ncellstot; ++i) f.pp(i) = 0.03f * g.x(i) + 0.1f * g.y(i);
    PVFC();
    int checked = 0;
    for (int i = 1; i <= g.ncells; ++i) {
      if (!test::interior(i)) continue;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int nb = g.cell2cell(i, k);
        if (!test::interior(nb)) continue;
        const float expect = -(0.03f * (g.x(nb) - g.x(i)) + 0.1f * (g.y(nb) - g.y(i)));
        EXPECT_NEAR(f.flux(i, k), expect, 2e-4f) << test::kind_name(kind) << ": cell " << i
                                                 << " face " << k << " (neighbour " << nb << ")";
        ++checked;
      }
    }
    EXPECT_GT(checked, 4) << test::kind_name(kind);
  }
}

}  // namespace
}  // namespace zor
