// Face fluxes of the pressure-correction step called on their own: the same fluxes as the
// pressure-correction assembly computes, the closed wet/dry faces, and the fluxes of uniform
// pseudo-velocities and of the cell-velocity form on a uniform grid; the column averaging of a
// Cartesian grid.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "flow/step_fixture.h"
#include "support/test_constants.h"

namespace zor {
namespace {

using test::GridKind;

constexpr GridKind kAllKinds[] = {GridKind::cartesian, GridKind::telescoping, GridKind::mesh,
                                  GridKind::mixed_mesh};

// Both sides of every face of the computational cells.
std::vector<float> all_fluxes() {
  std::vector<float> out;
  const auto& g = grid_def;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      out.push_back(flow_def.flux(i, k));
      out.push_back(flow_def.flux(g.cell2cell(i, k), g.llec2llec(i, k)));
    }
  return out;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The dry cell of the moving state has no flow through any of its faces, on either side.
void expect_dry_cell_closed(int dry, const char* variant) {
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(dry); ++k) {
    EXPECT_EQ(flow_def.flux(dry, k), 0.0f) << variant << ": face " << k << " of dry cell " << dry;
    EXPECT_EQ(flow_def.flux(g.cell2cell(dry, k), g.llec2llec(dry, k)), 0.0f)
        << variant << ": neighbour side of face " << k << " of dry cell " << dry;
  }
}

class FaceFluxVariants : public ::testing::TestWithParam<GridKind> {};

// The assembly's own fluxes of a moving state with a dry cell, with the skewness correction
// off and on; then each variant alone on the pseudo-velocities the assembly left, the fluxes
// first spoiled so that every face must be written again.
TEST_P(FaceFluxVariants, ReproduceTheAssemblyFluxesBitwise) {
  test::make_step_grid(GetParam());
  test::moving_state();
  const int dry = grid_def.ncells / 2;
  auto& f = flow_def;
  const bool regular = grid_def.ncellsreg >= 1;
  for (const bool skew : {false, true}) {
    SCOPED_TRACE(skew ? "skewness correction on" : "skewness correction off");
    f.skewcor = skew;
    COEFSOURCESINK_PP();
    const auto live = all_fluxes();
    f.flux.fill(-7.0f);
    // A mesh of polygons alone keeps the plain fluxes in the assembly.
    if (skew && regular)
      FLOW_IMP_FLUX_SKEW();
    else
      FLOW_IMP_FLUX_NOSKEW();
    const auto alone = all_fluxes();
    ASSERT_EQ(live.size(), alone.size());
    for (std::size_t n = 0; n < live.size(); ++n)
      EXPECT_TRUE(same_bits(live[n], alone[n]))
          << "entry " << n << ": assembly " << live[n] << ", alone " << alone[n];
    expect_dry_cell_closed(dry, skew && regular ? "skew" : "plain");
  }
  // The other variants close the dry cell as well.
  f.flux.fill(-7.0f);
  FLOW_IMP_FLUX_SKEW();
  expect_dry_cell_closed(dry, "skew");
  f.flux.fill(-7.0f);
  FLOW_IMP_FLUX_NOSKEW_RC();
  expect_dry_cell_closed(dry, "cell velocities");
}

// Uniform uhat, vhat, dcoef and p: every face carries ds hk (uhat fnx + vhat fny) out of its
// owner and the negative on the other side (the wall ghosts wet, so they take part), with or
// without the skewness correction (the gradients of uniform fields vanish) and through the
// selector either way. Also with the field given in the computational cells only, the ghosts'
// pseudo-velocities and coefficient left at 0 as no routine writes them: the fluxes fill them
// from their cells (zero gradient across the boundary), so the skewness gradients of the cells
// at the boundary vanish too.
TEST_P(FaceFluxVariants, UniformPseudoVelocityGivesTheNormalComponent) {
  struct Variant {
    const char* name;
    void (*run)();
    bool skewcor;
  };
  const Variant variants[] = {{"plain", [] { FLOW_IMP_FLUX_NOSKEW(); }, false},
                              {"skew", [] { FLOW_IMP_FLUX_SKEW(); }, true},
                              {"selector, skew off", FLOW_IMP_FLUX, false},
                              {"selector, skew on", FLOW_IMP_FLUX, true}};
  for (const bool cells_only : {false, true}) {
    for (const auto& var : variants) {
      SCOPED_TRACE(var.name);
      SCOPED_TRACE(cells_only ? "ghosts at 0" : "ghosts uniform too");
      test::make_step_grid(GetParam());
      auto& f = flow_def;
      const auto& g = grid_def;
      f.skewcor = var.skewcor;
      f.iwet.fill(1);
      f.uhat.fill(cells_only ? 0.0f : 0.3f);
      f.vhat.fill(cells_only ? 0.0f : -0.2f);
      f.dcoef.fill(cells_only ? 0.0f : 0.7f);
      for (int i = 1; i <= g.ncells; ++i) {
        f.uhat(i) = 0.3f;
        f.vhat(i) = -0.2f;
        f.dcoef(i) = 0.7f;
      }
      f.p.fill(9.81f * 0.4f);
      for (int i = 1; i <= g.ncells; ++i)
        for (int k = 1; k <= g.ncface(i); ++k) f.hk(i, k) = 1.0f + 0.1f * k;
      f.flux.fill(-7.0f);
      var.run();
      for (int i = 1; i <= g.ncells; ++i)
        for (int j = 1; j <= g.nfaceown(i); ++j) {
          const int k = g.kfaceown(i, j);
          const float expected =
              g.ds(i, k) * f.hk(i, k) * (0.3f * g.fnx(i, k) - 0.2f * g.fny(i, k));
          EXPECT_NEAR(f.flux(i, k), expected, 1e-5f + 1e-5f * std::fabs(expected))
              << "cell " << i << " face " << k;
          EXPECT_EQ(f.flux(g.cell2cell(i, k), g.llec2llec(i, k)), -f.flux(i, k))
              << "cell " << i << " face " << k;
        }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GridKinds, FaceFluxVariants, ::testing::ValuesIn(kAllKinds),
                         [](const auto& info) {
                           std::string n = test::kind_name(info.param);
                           for (auto& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

// The old velocity of a mesh face: a level at rest, no pseudo-velocity but the old one the time
// derivative holds, so that every face carries what that share gives. dcoef = 0.7 and the old
// depths h1 = 1.2, h2 = 0.9 everywhere, steps of dt = 10 s; the fluxes that ended the steps
// before are F1 = 0.01 (i + 2k) and F2 = -0.02 k out of the owner i. The pseudo-velocity holds
// tau1 u1 - tau2 u2 (tau1 = dcoef c1 h1/dt, tau2 = dcoef c2 h2/dt), and the face takes its own
// old velocities F/(ds hk) in place of its cells' mean, so with u1 = u2 = 0 a face between cells
// wet at the step's start carries
//   two levels (c1 = 1, c2 = 0):  F = 0.7 x 1.2 F1/10 = 0.084 F1,
//   three levels (c1 = 1.5, c2 = 0.5, w = 0.5): F = 0.7 (1.5 x 1.2 F1 - 0.5 x 0.9 F2)/10
//                                                = 0.126 F1 - 0.0315 F2,
// and nothing where there is no such flux (no step ended; with three levels one only, or steps
// of unequal length taking two levels then), beside a cell dry at the step's start, or on a grid
// of rectangles. With old cell velocities whose normal parts the old fluxes carry exactly
// (F1 = ds hk u1 . n), the face's own velocity is its cells' and it carries nothing either.
TEST(FaceFluxOldVelocity, MeshFacesTakeTheirOwnOldVelocity) {
  struct Case {
    const char* name;
    GridKind kind;
    bool three;       // three-level weights
    int levels;       // fluxes of ended steps held
    bool dry_start;   // cell 1 dry at the step's start
    bool consistent;  // old cell velocities that the old fluxes carry
    float a1, a2;     // expected F = a1 F1 + a2 F2 on faces between cells wet at the start
  };
  const Case cases[] = {
      {"two levels", GridKind::mesh, false, 1, false, false, 0.084f, 0.0f},
      {"three levels", GridKind::mesh, true, 2, false, false, 0.126f, -0.0315f},
      {"three levels, one flux held", GridKind::mesh, true, 1, false, false, 0.0f, 0.0f},
      {"no step ended", GridKind::mesh, false, 0, false, false, 0.0f, 0.0f},
      {"cell 1 dry at the start", GridKind::mesh, false, 1, true, false, 0.084f, 0.0f},
      {"old velocities carried", GridKind::mesh, true, 2, false, true, 0.0f, 0.0f},
      {"rectangles", GridKind::cartesian, false, 1, false, false, 0.0f, 0.0f},
      {"telescoping", GridKind::telescoping, true, 2, false, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::make_step_grid(c.kind);
    auto& f = flow_def;
    const auto& g = grid_def;
    const int nt = g.ncellstot;
    for (auto* a : {&f.u2, &f.v2, &f.h2}) a->resize(nt, 0.0f);
    f.flux2.resize(nt, g.nmaxfaces, 0.0f);
    run_def.dtime = run_def.dtime1 = 10.0;
    run_def.ntlev = c.three ? 2 : 1;
    hydro_def.ctl1 = c.three ? 1.5f : 1.0f;
    hydro_def.ctl2 = c.three ? 0.5f : 0.0f;
    f.nfluxlevels = c.levels;
    f.iwet.fill(1);
    f.iwet1.fill(1);
    if (c.dry_start) f.iwet1(1) = 0;
    f.uhat.fill(0.0f);
    f.vhat.fill(0.0f);
    f.dcoef.fill(0.7f);
    f.p.fill(9.81f * 0.4f);
    f.h1.fill(1.2f);
    f.h2.fill(0.9f);
    // Old velocities: none, or uniform ones (0.3, -0.2) two steps back and (-0.1, 0.25) one back.
    f.u1.fill(c.consistent ? -0.1f : 0.0f);
    f.v1.fill(c.consistent ? 0.25f : 0.0f);
    f.u2.fill(c.consistent ? 0.3f : 0.0f);
    f.v2.fill(c.consistent ? -0.2f : 0.0f);
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) f.hk(i, k) = 1.0f + 0.1f * k;
    for (int i = 1; i <= g.ncells; ++i)
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j), nb = g.cell2cell(i, k), l = g.llec2llec(i, k);
        const float hds = g.ds(i, k) * f.hk(i, k);
        const float F1 = c.consistent ? hds * (-0.1f * g.fnx(i, k) + 0.25f * g.fny(i, k))
                                      : 0.01f * static_cast<float>(i + 2 * k);
        const float F2 = c.consistent ? hds * (0.3f * g.fnx(i, k) - 0.2f * g.fny(i, k))
                                      : -0.02f * static_cast<float>(k);
        f.flux1(i, k) = F1;
        f.flux1(nb, l) = -F1;
        f.flux2(i, k) = F2;
        f.flux2(nb, l) = -F2;
      }
    f.flux.fill(-7.0f);
    FLOW_IMP_FLUX_NOSKEW();
    int carrying = 0;
    for (int i = 1; i <= g.ncells; ++i)
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j), nb = g.cell2cell(i, k);
        const bool takes = nb <= g.ncells && !(c.dry_start && (i == 1 || nb == 1));
        const float expected = takes ? c.a1 * f.flux1(i, k) + c.a2 * f.flux2(i, k) : 0.0f;
        carrying += expected != 0.0f ? 1 : 0;
        EXPECT_NEAR(f.flux(i, k), expected, 1e-6f + 1e-5f * std::fabs(expected))
            << "cell " << i << " face " << k;
        EXPECT_EQ(f.flux(nb, g.llec2llec(i, k)), -f.flux(i, k)) << "cell " << i << " face " << k;
      }
    if (c.a1 != 0.0f) {
      EXPECT_GT(carrying, 0);
    }
  }
}

// 3 x 4 cells of 2 m x 1 m, every cell and ghost wet; p = 0.5 x with its exact gradient: the
// compact pressure difference equals the interpolated gradient on every face, and the flux is
// ds hk U_f with U_f the mean normal velocity of the two cells (the cell's own at a ghost).
TEST(FaceFluxCellVelocities, LinearPressureLeavesTheInterpolatedVelocity) {
  test::make_step_grid(GridKind::cartesian);
  auto& f = flow_def;
  const auto& g = grid_def;
  f.iwet.fill(1);
  for (int i = 1; i <= g.ncellstot; ++i) {
    f.p(i) = 0.5f * g.x(i);
    f.dpx(i) = 0.5f;
    f.dpy(i) = 0.0f;
    f.u(i) = 0.1f * static_cast<float>(i % 5);
    f.v(i) = -0.05f * static_cast<float>(i % 3);
    f.dcoef(i) = 0.3f + 0.01f * static_cast<float>(i % 4);
  }
  f.hk.fill(1.5f);
  FLOW_IMP_FLUX_NOSKEW_RC();
  // Faces 1 N, 2 E, 3 S, 4 W: the normal, the face length (dx 2 m across north and south).
  const float nx[] = {0, 0, 1, 0, -1}, ny[] = {0, 1, 0, -1, 0}, ds[] = {0, 2, 1, 2, 1};
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= 4; ++k) {
      const int nb = g.cell2cell(i, k);
      const float un_i = f.u(i) * nx[k] + f.v(i) * ny[k];
      const float un_nb = f.u(nb) * nx[k] + f.v(nb) * ny[k];
      const float uf = nb <= g.ncells ? 0.5f * (un_i + un_nb) : un_i;
      EXPECT_NEAR(f.flux(i, k), ds[k] * 1.5f * uf, 1e-6f) << "cell " << i << " face " << k;
    }
}

// 3 x 4 cells of 2 m x 1 m, every cell and ghost wet (open boundaries all round), the ghosts'
// pseudo-velocities and coefficient holding values no cell has: at a ghost face the
// pseudo-velocity and dcoef are the cell's own (zero gradient across the open boundary), so
//   F = ds hk (uhat_i nx + vhat_i ny - hk dcoef_i (p_g - p_i)/dn),
// and between two cells of equal size the mean of the two. Faces 1 N, 2 E, 3 S, 4 W: ds 2 m
// and dn 1 m across north and south, ds 1 m and dn 2 m across east and west.
TEST(FaceFluxPseudoVelocities, OpenBoundaryFacesTakeTheCellsOwnValues) {
  const float nx[] = {0, 0, 1, 0, -1}, ny[] = {0, 1, 0, -1, 0};
  const float ds[] = {0, 2, 1, 2, 1}, dn[] = {0, 1, 2, 1, 2};
  for (const bool skew : {false, true}) {
    SCOPED_TRACE(skew ? "skewness correction on" : "skewness correction off");
    test::make_step_grid(GridKind::cartesian);
    auto& f = flow_def;
    const auto& g = grid_def;
    f.iwet.fill(1);
    f.hk.fill(1.5f);
    for (int i = 1; i <= g.ncellstot; ++i) {
      const bool ghost = i > g.ncells;
      f.uhat(i) = ghost ? 50.0f : 0.1f * static_cast<float>(i % 5);
      f.vhat(i) = ghost ? -40.0f : -0.05f * static_cast<float>(i % 3);
      f.dcoef(i) = ghost ? 30.0f : 0.2f + 0.01f * static_cast<float>(i % 4);
      f.p(i) = 9.81f * (0.5f + 0.01f * static_cast<float>(i % 7));
    }
    f.skewcor = skew;
    f.flux.fill(-7.0f);
    if (skew)
      FLOW_IMP_FLUX_SKEW();
    else
      FLOW_IMP_FLUX_NOSKEW();
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= 4; ++k) {
        const int nb = g.cell2cell(i, k);
        const bool ghost = nb > g.ncells;
        // Regular cells take only the face's own component of the pseudo-velocity.
        const float w = ghost ? 0.0f : 0.5f;
        const float uf = (1.0f - w) * f.uhat(i) + w * f.uhat(nb);
        const float vf = (1.0f - w) * f.vhat(i) + w * f.vhat(nb);
        const float df = (1.0f - w) * f.dcoef(i) + w * f.dcoef(nb);
        const float dp = (f.p(nb) - f.p(i)) / dn[k];
        const float expected = ds[k] * 1.5f * (uf * nx[k] + vf * ny[k] - 1.5f * df * dp);
        EXPECT_NEAR(f.flux(i, k), expected, 1e-5f)
            << "cell " << i << " face " << k << (ghost ? " (ghost " : " (cell ") << nb << "): uhat "
            << f.uhat(i) << ", vhat " << f.vhat(i) << ", dcoef " << f.dcoef(i);
        if (ghost) {
          EXPECT_EQ(f.flux(nb, g.llec2llec(i, k)), -f.flux(i, k)) << "ghost " << nb;
        }
      }
  }
}

// The telescoping grid's coarse cell C (x 4..6, y 2..4 m) meets two 1 m cells on its east side,
// whose centres lie 0.5 m off C's along the faces, so the predicted flux carries C's values
// 0.5 m along each face. C's north neighbour holds a film of water (a cell the wetting front
// has just opened), so its dcoef, about dt/h, is 1000 s/m where every other cell has 1 s/m.
// The two east cells stand 0.01 m below the rest, pseudo-velocities and level gradients 0, all
// water 2 m deep: C's coefficient carried along a face stays within its neighbours' values, 1,
// and each east face carries water down the level gradient, out of C:
//   F = ds hk (0 - hk D dp),  dp = -g 0.01 / dn,  ds = 1 m, dn = 1.5 m, hk = 2 m, D = 1 s/m
//     = 4 x 9.81 x 0.01 / 1.5 = 0.2616 m^3/s.
// (With the gradient unlimited the carried coefficient fell below zero on the south-east face,
// which drew water from the lower cell up into C: on a telescoping grid of tidal flats the deep
// water at the block's corners was pulled metres apart and the run stopped as divergent.)
TEST(FaceFluxJointCells, CoefficientCarriedBesideAThinCellDrivesWaterDownTheLevelGradient) {
  test::make_step_grid(GridKind::telescoping);
  auto& f = flow_def;
  const auto& g = grid_def;
  int c = 0;
  for (int i = 1; i <= g.ncells; ++i)
    if (g.x(i) == 5.0f && g.y(i) == 3.0f) c = i;
  ASSERT_GT(c, 0);
  ASSERT_EQ(der_def.islopelim, 0) << "the default: no limiter chosen for the gradients";
  f.iwet.fill(1);
  f.h.fill(2.0f);
  f.hk.fill(2.0f);
  f.dcoef.fill(1.0f);
  std::vector<int> east;
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int nb = g.cell2cell(c, k);
    if (g.idirface(c, k) == kNorth) f.dcoef(nb) = 1000.0f;
    if (g.idirface(c, k) == kEast) {
      east.push_back(k);
      f.p(nb) = static_cast<float>(-test::kG * 0.01);
    }
  }
  ASSERT_EQ(east.size(), 2u);
  f.flux.fill(-7.0f);
  FLOW_IMP_FLUX_SKEW();
  for (const int k : east) {
    const int nb = g.cell2cell(c, k);
    SCOPED_TRACE("east cell at y = " + std::to_string(g.y(nb)));
    ASSERT_FLOAT_EQ(g.ds(c, k), 1.0f);
    ASSERT_FLOAT_EQ(g.dn(c, k), 1.5f);
    const int l = g.llec2llec(c, k);
    EXPECT_NEAR(f.flux(c, k), 4.0 * test::kG * 0.01 / 1.5, 1e-5);
    EXPECT_EQ(f.flux(nb, l), -f.flux(c, k));
  }
}

// A Cartesian grid of 3 columns of 3 cells, numbered row by row from the south-west, every
// full-grid cell active unless a test says otherwise.
class ColumnAverage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({2, 2, 2}, {1, 1, 1});
    auto& f = flow_def;
    auto& g = grid_def;
    for (auto* a : {&f.u, &f.v, &f.p, &f.uv}) a->resize(g.ncellstot, 0.0f);
    g.idactive.resize_bounds(0, 9, 0);
    for (int n = 1; n <= 9; ++n) g.idactive(n) = n;
    run_def = RunDef{};
    run_def.makeflow1d = 1;
  }
};

// Column 1 (cells 1, 4, 7): u = 1, 2, 3 m/s, v = 0 -> u = |U| = 2 m/s in each; its levels
// 0, 0.1, 0.2 m -> 0.1 m. Column 2 with its middle cell inactive: the two others, u = 1 and
// 3 m/s, v = 0.3 and 0.5 m/s, average to (2, 0.4); the cell the map does not reach keeps its
// values.
TEST_F(ColumnAverage, ColumnsTakeTheMeansOfTheirActiveCells) {
  auto& f = flow_def;
  const int col1[] = {1, 4, 7};
  for (int n = 0; n < 3; ++n) {
    f.u(col1[n]) = static_cast<float>(n + 1);
    f.p(col1[n]) = 9.81f * 0.1f * static_cast<float>(n);
  }
  grid_def.idactive(5) = 0;
  f.u(2) = 1.0f;
  f.v(2) = 0.3f;
  f.u(8) = 3.0f;
  f.v(8) = 0.5f;
  f.u(5) = 100.0f;
  FLOW_1D_AVERAGE();
  for (const int c : col1) {
    EXPECT_FLOAT_EQ(f.u(c), 2.0f) << "cell " << c;
    EXPECT_EQ(f.v(c), 0.0f) << "cell " << c;
    EXPECT_FLOAT_EQ(f.uv(c), 2.0f) << "cell " << c;
    EXPECT_NEAR(f.p(c), 9.81f * 0.1f, 1e-6f) << "cell " << c;
  }
  for (const int c : {2, 8}) {
    EXPECT_FLOAT_EQ(f.u(c), 2.0f) << "cell " << c;
    EXPECT_FLOAT_EQ(f.v(c), 0.4f) << "cell " << c;
    EXPECT_FLOAT_EQ(f.uv(c), std::sqrt(4.16f)) << "cell " << c;
  }
  EXPECT_EQ(f.u(5), 100.0f);
  EXPECT_EQ(f.uv(5), 0.0f);
}

TEST_F(ColumnAverage, OtherSettingsChangeNothing) {
  auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncells; ++i) f.u(i) = static_cast<float>(i);
  for (const int value : {0, 2}) {
    run_def.makeflow1d = value;
    FLOW_1D_AVERAGE();
    for (int i = 1; i <= grid_def.ncells; ++i)
      EXPECT_EQ(f.u(i), static_cast<float>(i)) << "MAKE_FLOW_1D " << value << ", cell " << i;
  }
}

}  // namespace
}  // namespace zor
