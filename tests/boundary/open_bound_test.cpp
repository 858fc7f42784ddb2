// Open-boundary terms on a 3 x 2 grid of 100 m cells: the flux distribution and the face
// fluxes of flux boundaries, the ghost values and sources of each kind in the momentum and
// pressure-correction systems, and the guards at faces without water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "physics/feature.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

//   row 2:  4  5  6        faces: 1 north, 2 east, 3 south, 4 west
//   row 1:  1  2  3        every cell 100 m x 100 m
class OpenBoundary : public ::testing::Test {
 protected:
  void SetUp() override {
    bnd_def = BndDef{};
    fric_def = FricDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    test::make_cartesian({100, 100, 100}, {100, 100});
    const int nt = grid_def.ncellstot, mf = grid_def.nmaxfaces;
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp, &f.spu, &f.spv, &f.p, &f.pp})
      a->resize(nt, 0.0f);
    f.h.resize(nt, 2.0f);
    f.hk.resize(nt, mf, 2.0f);
    f.visk.resize(nt, mf, 0.0f);
    fric_def.coefman.resize(nt, 0.02f);
    fric_def.zrough.resize(nt, 1.0e-3f);
    fric_def.wallfric = false;
    // The forcing along the strings: no waves, wind or air pressure.
    for (auto* a : {&f.us, &f.vs, &f.vis}) a->resize(nt, 0.0f);
    wind_def = WindDef{};
    steer_def = SteerDef{};
    auto& w = wind_def;
    auto& st = steer_def;
    for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp, &w.dpatmx, &w.dpatmy,
                    &st.wavestrx, &st.wavestry, &st.Worb, &st.Worbrep, &st.Wper, &st.Wlen, &st.Wang,
                    &st.wunitx, &st.wunity})
      a->resize(nt, 0.0f);
  }
  static int ghost(int i, int k) { return grid_def.cell2cell(i, k); }
  // One record of the list `recs` holding cells with the same open face, entered in the
  // string list.
  template <class R>
  R& add(Array1<R>& recs, int& n, const std::vector<int>& cells, int face) {
    bnd_grow(recs, n);
    R& r = recs(n);
    r.ncells = static_cast<int>(cells.size());
    r.cells.resize(r.ncells);
    r.faces.resize(r.ncells, face);
    for (int k = 1; k <= r.ncells; ++k) r.cells(k) = cells[k - 1];
    BND_STRING_LIST();
    return r;
  }
};

// ---- flux distribution ----

TEST_F(OpenBoundary, FluxIsSharedByConveyanceAndAddsUpToTheDischarge) {
  // River into the east side (cells 3 and 6), flowing west (180 deg), face depths 1 and 2 m.
  auto& fb = add(bnd_def.fluxbnd, bnd_def.nfluxbnd, {3, 6}, kEast);
  fb.inflowdir = 180.0f;
  fb.fluxcur = 10.0f;
  auto& f = flow_def;
  f.hk(3, kEast) = 1.0f;
  f.hk(6, kEast) = 2.0f;
  FLUX_DISTRIBUTE();
  // F_k = -Q hk^(1 + c) / sum hk^(1 + c), c = 0.667: the depths 1 and 2 m share 1 : 2^1.667.
  const double r = std::pow(2.0, 1.667);
  EXPECT_NEAR(r, 3.1755, 1e-4);
  const double F3 = -10.0 / (1.0 + r), F6 = -10.0 * r / (1.0 + r);
  EXPECT_NEAR(f.flux(3, kEast), F3, 1e-5);
  EXPECT_NEAR(f.flux(6, kEast), F6, 1e-5);
  EXPECT_NEAR(f.flux(ghost(3, kEast), kWest), -F3, 1e-5);
  // The ghost velocity points along the inflow direction: u = F / (ds hk), v = 0.
  EXPECT_NEAR(f.u(ghost(3, kEast)), F3 / 100.0, 1e-7);
  EXPECT_NEAR(f.v(ghost(6, kEast)), 0.0, 1e-7);

  // Manning's n divides the weight: n twice as large at cell 6 halves its share.
  fric_def.coefman(6) = 0.04f;
  FLUX_DISTRIBUTE();
  EXPECT_NEAR(f.flux(6, kEast) / f.flux(3, kEast), r / 2.0, 1e-4);

  // A dry boundary cell gets no share and a dry ghost; the wet one carries it all.
  f.iwet(6) = 0;
  FLUX_DISTRIBUTE();
  EXPECT_EQ(f.iwet(ghost(6, kEast)), 0);
  EXPECT_EQ(f.flux(6, kEast), 0.0f);
  EXPECT_NEAR(f.flux(3, kEast), -10.0, 1e-5);
}

TEST_F(OpenBoundary, NoDischargeGivesStillGhostsAndNoWarning) {
  auto& fb = add(bnd_def.fluxbnd, bnd_def.nfluxbnd, {3, 6}, kEast);
  fb.inflowdir = 180.0f;
  auto& f = flow_def;
  f.u(ghost(3, kEast)) = 5.0f;
  f.flux(6, kEast) = 5.0f;
  ConsoleCapture cap;
  fb.fluxcur = 0.0f;
  FLUX_DISTRIBUTE();
  EXPECT_EQ(cap.output(), "");
  for (int i : {3, 6}) {
    EXPECT_EQ(f.u(ghost(i, kEast)), 0.0f);
    EXPECT_EQ(f.v(ghost(i, kEast)), 0.0f);
    EXPECT_EQ(f.flux(i, kEast), 0.0f);
  }
  // All boundary cells dry: the river enters them, shared by conveyance at their face depths
  // (hk^(1 + c): 1 and 2 m share 1 : 2^1.667), and adds up to the discharge; their ghosts stay
  // dry. An intake draws nothing from dry cells; what it misses is the end of step's record,
  // not a distribution warning.
  fb.fluxcur = 4.0f;
  f.iwet(3) = f.iwet(6) = 0;
  f.hk(3, kEast) = 1.0f;
  FLUX_DISTRIBUTE();
  const double r = std::pow(2.0, 1.667);
  EXPECT_NEAR(f.flux(3, kEast), -4.0 / (1.0 + r), 1e-5);
  EXPECT_NEAR(f.flux(6, kEast), -4.0 * r / (1.0 + r), 1e-5);
  EXPECT_EQ(f.iwet(ghost(3, kEast)), 0);
  FLUXBND_FACEFLUX();
  EXPECT_NEAR(f.flux(3, kEast) + f.flux(6, kEast), -4.0, 1e-5);
  fb.fluxcur = -4.0f;
  FLUX_DISTRIBUTE();
  EXPECT_EQ(f.flux(3, kEast), 0.0f);
  EXPECT_EQ(f.flux(6, kEast), 0.0f);
  EXPECT_EQ(cap.output(), "");
}

TEST_F(OpenBoundary, ADirectionOutOfTheDomainIsReportedOncePerStep) {
  auto& fb = add(bnd_def.fluxbnd, bnd_def.nfluxbnd, {3, 6}, kEast);
  fb.id = 7;
  fb.inflowdir = 0.0f;  // pointing east, out of the domain
  fb.fluxcur = 2.0f;
  auto count = [](const std::string& s) {
    int n = 0;
    for (auto p = s.find("WARNING: Problem"); p != std::string::npos;
         p = s.find("WARNING: Problem", p + 1))
      ++n;
    return n;
  };
  ConsoleCapture cap;
  run_def.ntime = 3;
  FLUX_DISTRIBUTE();
  FLUX_DISTRIBUTE();
  EXPECT_EQ(count(cap.output()), 1);
  EXPECT_NE(cap.output().find("  Flux Boundary:   7"), std::string::npos);
  // The flow goes out: T = -Q.
  EXPECT_NEAR(flow_def.flux(3, kEast) + flow_def.flux(6, kEast), 2.0, 1e-5);
  run_def.ntime = 4;
  FLUX_DISTRIBUTE();
  EXPECT_EQ(count(cap.output()), 2);
}

TEST_F(OpenBoundary, FaceFluxFollowsTheGhostVelocitiesAndTheWetFlags) {
  add(bnd_def.fluxbnd, bnd_def.nfluxbnd, {4, 5}, kNorth);
  auto& f = flow_def;
  f.v(ghost(4, kNorth)) = -0.1f;
  f.u(ghost(4, kNorth)) = 3.0f;  // along the face: passes nothing
  f.v(ghost(5, kNorth)) = -0.2f;
  f.hk(5, kNorth) = 1.5f;
  f.iwet(5) = 0;
  FLUXBND_FACEFLUX();
  EXPECT_NEAR(f.flux(4, kNorth), 100.0 * 2.0 * -0.1, 1e-5);
  EXPECT_NEAR(f.flux(ghost(4, kNorth), kSouth), 20.0, 1e-5);
  EXPECT_EQ(f.flux(5, kNorth), 0.0f);  // a dry boundary cell keeps its ghost velocity only
  EXPECT_EQ(f.v(ghost(5, kNorth)), -0.2f);
}

// ---- momentum terms ----

// Face coefficient a = visk hk dsxy + max(0, -F) with dsxy = 1 on these square cells.
TEST_F(OpenBoundary, FluxFacesMoveTheGhostVelocityIntoTheSources) {
  auto& f = flow_def;
  f.visk(3, kEast) = 0.5f;   // D = 0.5 x 2 x 1 = 1
  f.flux(3, kEast) = -3.0f;  // a = 1 + 3 = 4
  f.u(ghost(3, kEast)) = 0.2f;
  f.v(ghost(3, kEast)) = -0.1f;
  f.acoef(3, kEast) = 9.0f;
  f.sp(3) = -0.5f;
  Array1<int> cells(1, 3), faces(1, kEast);
  BND_UV_FLUX(1, cells, faces);
  EXPECT_FLOAT_EQ(f.su(3), 0.8f);
  EXPECT_FLOAT_EQ(f.sv(3), -0.4f);
  EXPECT_FLOAT_EQ(f.sp(3), -4.5f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
}

TEST_F(OpenBoundary, LevelFacesCarryTheNormalFluxAndTheTangentialUnitDischarge) {
  auto& f = flow_def;
  const struct {
    int cell, face;
    float flux, hk, h_ghost;
    float un_expect;      // normal ghost velocity component (u on east, v on north faces)
    float ut_expect;      // tangential ghost component: q_i h_i / max(h_g, hmin)
    float source_expect;  // a x normal component added to su (east) or sv (north)
  } cases[] = {
      // east face, outflow 50 m^3/s through 100 m x 2 m: u_g = 0.25; v_g = 0.3 x 2 / 1.5
      {3, kEast, 50.0f, 2.0f, 1.5f, 0.25f, 0.4f, 0.25f},
      // north face, inflow -40: v_g = -0.2, a = 1 + 40; u_g = 0.6 x 2 / 2
      {5, kNorth, -40.0f, 2.0f, 2.0f, -0.2f, 0.6f, 41.0f * -0.2f},
      // a face without water: no normal velocity; a ghost depth of 0 counts as hmin = 0.05
      {6, kEast, 0.0f, 0.0f, 0.0f, 0.0f, 0.3f * 2.0f / 0.05f, 0.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    const int g = ghost(c.cell, c.face);
    f.visk(c.cell, c.face) = c.hk > 0 ? 0.5f : 0.0f;  // D = 1 where there is water
    f.flux(c.cell, c.face) = c.flux;
    f.hk(c.cell, c.face) = c.hk;
    f.h(g) = c.h_ghost;
    f.u(c.cell) = 0.6f;
    f.v(c.cell) = 0.3f;
    const bool east = c.face == kEast;
    Array1<int> cells(1, c.cell), faces(1, c.face);
    BND_UV_WSE(1, cells, faces);
    EXPECT_NEAR(east ? f.u(g) : f.v(g), c.un_expect, 1e-6) << "cell " << c.cell;
    EXPECT_NEAR(east ? f.v(g) : f.u(g), c.ut_expect, 1e-5) << "cell " << c.cell;
    EXPECT_NEAR(east ? f.su(c.cell) : f.sv(c.cell), c.source_expect, 1e-5) << "cell " << c.cell;
    EXPECT_EQ(east ? f.sv(c.cell) : f.su(c.cell), 0.0f) << "cell " << c.cell;
    EXPECT_EQ(f.acoef(c.cell, c.face), 0.0f);
  }
  // A dry boundary cell: its ghost gets no tangential velocity.
  SetUp();
  f.iwet(3) = 0;
  f.v(3) = 0.3f;
  f.flux(3, kEast) = 1.0f;
  Array1<int> cells(1, 3), faces(1, kEast);
  BND_UV_WSE(1, cells, faces);
  EXPECT_EQ(f.v(ghost(3, kEast)), 0.0f);
}

TEST(OpenBoundaryMesh, ObliqueLevelFaceImposesBothNormalComponents) {
  // One triangle (0,0), (10,0), (0,10): face 2 runs from (10,0) to (0,10), of length 10 sqrt 2
  // and outward normal (1, 1) / sqrt 2.
  bnd_def = BndDef{};
  hydro_def = HydroDef{};
  test::make_mesh({{0, 0}, {10, 0}, {0, 10}}, {{1, 2, 3}});
  const int nt = grid_def.ncellstot, mf = grid_def.nmaxfaces;
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp}) a->resize(nt, 0.0f);
  f.h.resize(nt, 1.0f);
  f.hk.resize(nt, mf, 1.0f);
  f.visk.resize(nt, mf, 0.0f);
  const double s2 = std::sqrt(2.0);
  ASSERT_NEAR(grid_def.fnx(1, 2), 1.0 / s2, 1e-6);
  ASSERT_NEAR(grid_def.ds(1, 2), 10.0 * s2, 1e-5);
  f.flux(1, 2) = -5.0f;  // inflow: a = 5
  Array1<int> cells(1, 1), faces(1, 2);
  BND_UV_WSE(1, cells, faces);
  // u_g = v_g = (1/sqrt 2) (-5) / (10 sqrt 2 x 1) = -0.25
  const int g = grid_def.cell2cell(1, 2);
  EXPECT_NEAR(f.u(g), -0.25, 1e-6);
  EXPECT_NEAR(f.v(g), -0.25, 1e-6);
  EXPECT_NEAR(f.su(1), -1.25, 1e-5);
  EXPECT_NEAR(f.sv(1), -1.25, 1e-5);
  EXPECT_NEAR(f.sp(1), -5.0, 1e-6);
}

TEST_F(OpenBoundary, GivenVelocitiesEnterOnlyAtInflowFaces) {
  auto& f = flow_def;
  Array1<int> cells(2), faces(2, kEast);
  cells(1) = 3;
  cells(2) = 6;
  Array1<float> ub(2, 0.7f), vb(2, -0.2f);
  f.visk(3, kEast) = f.visk(6, kEast) = 0.5f;  // D = 1
  f.flux(3, kEast) = -2.0f;                    // inflow: a = 3
  f.flux(6, kEast) = 0.0f;                     // no flow counts as outflow
  f.u(6) = 0.4f;
  f.h(ghost(6, kEast)) = 4.0f;
  BND_UV_WSEVEL(2, cells, faces, ub, vb);
  EXPECT_FLOAT_EQ(f.u(ghost(3, kEast)), 0.7f);
  EXPECT_FLOAT_EQ(f.su(3), 2.1f);
  EXPECT_FLOAT_EQ(f.sv(3), -0.6f);
  EXPECT_FLOAT_EQ(f.sp(3), -3.0f);
  EXPECT_FLOAT_EQ(f.u(ghost(6, kEast)), 0.4f * 2.0f / 4.0f);
  EXPECT_EQ(f.su(6), 0.0f);
  EXPECT_EQ(f.sp(6), 0.0f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
  EXPECT_EQ(f.acoef(6, kEast), 0.0f);
}

TEST_F(OpenBoundary, WholePassFormsBothDiagonalsFromTheBoundaryTerms) {
  // A level boundary on the east side: its sp change reaches spu and spv; a dry string cell
  // ends with the dry row whatever the boundary added.
  auto& wb = add(bnd_def.wsebnd, bnd_def.nwsebnd, {3, 6}, kEast);
  (void)wb;
  auto& f = flow_def;
  f.visk(3, kEast) = f.visk(6, kEast) = 0.5f;
  f.flux(3, kEast) = 20.0f;
  f.sp(3) = -0.25f;
  f.iwet(6) = 0;
  f.su(6) = 3.0f;
  BOUND_UV();
  EXPECT_FLOAT_EQ(f.spu(3), -1.25f);
  EXPECT_FLOAT_EQ(f.spv(3), -1.25f);
  EXPECT_FLOAT_EQ(f.su(3), 0.1f);  // a u_g = 1 x 20 / (100 x 2)
  EXPECT_EQ(f.su(6), 0.0f);
  EXPECT_EQ(f.sp(6), -1.0f);
  EXPECT_EQ(f.spu(6), -1.0f);
}

// Every wet face of a cross-shore string takes its level for the outer iteration, a dry one
// nothing; the momentum takes the string's current (the normal component alone, in its own
// system) where water enters and the string's current enters too, and zero-gradient ghosts
// (nothing imposed) where water leaves or where the string's current points out of the domain.
TEST_F(OpenBoundary, CrossShoreFacesTakeTheLevelAndTheCurrentWhereItEnters) {
  // Below run mode 3 a string whose middle entry (entry 1 of 3) opens north keeps the
  // currents it has: the pass imposes these.
  run_def.runmode = 2;
  auto& xb = add(bnd_def.xshorebnd, bnd_def.nxshorebnd, {5, 3, 6}, kEast);
  BND_XSHORE_SETUP(xb);
  xb.faces(1) = kNorth;
  xb.xsu = Array1<float>(3, -0.4f);  // into the domain through the east faces
  xb.xsv = Array1<float>(3, -0.3f);  // into the domain through the north face
  auto& f = flow_def;
  f.acoef.fill(7.0f);
  f.visk.fill(0.5f);         // D = 1
  f.flux(3, kEast) = -1.0f;  // inflow: a = 2
  f.flux(5, kNorth) = 2.0f;  // outflow
  f.v(3) = 0.2f;
  f.u(5) = 0.6f;
  f.v(5) = 0.1f;
  f.h(ghost(5, kNorth)) = 4.0f;
  f.iwet(6) = 0;  // skipped, its face keeps its coefficient
  BOUND_UV();
  EXPECT_FLOAT_EQ(f.u(ghost(3, kEast)), -0.4f);
  EXPECT_FLOAT_EQ(f.su(3), -0.8f);
  EXPECT_FLOAT_EQ(f.spu(3), -2.0f);
  EXPECT_EQ(f.spv(3), 0.0f);
  EXPECT_EQ(f.sv(3), 0.0f);
  EXPECT_FLOAT_EQ(f.v(ghost(3, kEast)), 0.2f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
  EXPECT_FLOAT_EQ(f.u(ghost(5, kNorth)), 0.3f);  // zero gradient of the unit discharge
  EXPECT_FLOAT_EQ(f.v(ghost(5, kNorth)), 0.05f);
  EXPECT_EQ(f.sv(5), 0.0f);
  EXPECT_EQ(f.acoef(5, kNorth), 0.0f);
  EXPECT_EQ(f.acoef(6, kEast), 7.0f);
  EXPECT_EQ(xb.levelface(1), 1);  // water leaves
  EXPECT_EQ(xb.levelface(2), 1);  // water and the string's current enter
  EXPECT_EQ(xb.levelface(3), 0);  // dry
  // The string's current turned out of the domain where water still enters: the current is
  // not imposed.
  xb.xsu(2) = 0.4f;
  f.su.fill(0.0f);
  f.spu.fill(0.0f);
  f.u(3) = 0.1f;
  BOUND_UV();
  EXPECT_EQ(xb.levelface(2), 1);
  EXPECT_FLOAT_EQ(f.u(ghost(3, kEast)), 0.1f);
  EXPECT_EQ(f.su(3), 0.0f);
  EXPECT_EQ(f.spu(3), 0.0f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
}

TEST_F(OpenBoundary, WallFrictionOfALogLawWall) {
  // d = 50 m to the wall, z0 = 1e-5 m, u = 0.5 m/s, ds = 100 m, hk = 2 m:
  // cd = (0.4 / (ln(50 / 1e-5) - 1))^2 = 7.6894e-4, spu -= cd |u| ds hk = 0.076894.
  fric_def.wallfric = true;
  fric_def.zrough.fill(1.0e-5f);
  auto& f = flow_def;
  f.iwet(ghost(5, kNorth)) = 0;
  f.u(5) = 0.5f;
  BOUND_UV();
  EXPECT_NEAR(f.spu(5), -0.076894, 2e-6);
  EXPECT_EQ(f.spv(5), 0.0f);
}

// ---- ghost-cell helpers ----

TEST_F(OpenBoundary, GhostFluxKeepsTheUnitDischargeAndGuardsAGhostWithoutWater) {
  auto& f = flow_def;
  Array1<int> cells(2), faces(2, kEast);
  cells(1) = 3;
  cells(2) = 6;
  f.u(3) = 0.5f;
  f.v(3) = -0.2f;
  f.h(ghost(3, kEast)) = 4.0f;  // twice as deep: half the velocity
  f.u(6) = 0.1f;
  f.h(ghost(6, kEast)) = 0.0f;  // no water: the drying depth 0.05 m stands in
  BND_GHOST_FLUX(2, cells, faces);
  EXPECT_FLOAT_EQ(f.u(ghost(3, kEast)), 0.25f);
  EXPECT_FLOAT_EQ(f.v(ghost(3, kEast)), -0.1f);
  EXPECT_FLOAT_EQ(f.u(ghost(6, kEast)), 0.1f * 2.0f / 0.05f);
  EXPECT_TRUE(std::isfinite(f.v(ghost(6, kEast))));
}

TEST_F(OpenBoundary, GhostCopyGivesACornerCellsValueToBothOfItsGhosts) {
  auto& b = bnd_def;
  b.nbndstr = 2;
  b.bndstr.resize(2);
  for (int s = 1; s <= 2; ++s) {
    b.bndstr(s).ncells = 1;
    b.bndstr(s).cells = Array1<int>(1, 6);
    b.bndstr(s).faces = Array1<int>(1, s == 1 ? kEast : kNorth);
  }
  Array1<float> a(grid_def.ncellstot, -1.0f);
  a(6) = 2.5f;
  BND_GHOST_COPY(a);
  EXPECT_EQ(a(ghost(6, kEast)), 2.5f);
  EXPECT_EQ(a(ghost(6, kNorth)), 2.5f);
  EXPECT_EQ(a(ghost(3, kEast)), -1.0f);
}

// ---- pressure-correction terms ----

TEST_F(OpenBoundary, FixedLevelMovesTheFaceTermIntoTheSource) {
  auto& f = flow_def;
  const int g = ghost(3, kEast);
  f.acoef(3, kEast) = 3.0f;
  f.p(g) = 0.981f;
  f.su(3) = 1.0f;
  f.sp(3) = -0.5f;
  Array1<int> cells(1, 3), faces(1, kEast);
  Array1<float> eb(1, 0.25f);
  BND_PP_WSE(1, cells, faces, eb);
  // pp_g = 9.81 x 0.25 - 0.981 = 1.4715; su += 3 x 1.4715 = 4.4145.
  EXPECT_NEAR(f.pp(g), 1.4715, 1e-6);
  EXPECT_NEAR(f.su(3), 1.0 + 4.4145, 1e-5);
  EXPECT_FLOAT_EQ(f.sp(3), -3.5f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
}

TEST_F(OpenBoundary, EachKindAppliesItsLevelOrClosesItsFaces) {
  auto& b = bnd_def;
  auto& fb = add(b.fluxbnd, b.nfluxbnd, {4}, kNorth);
  auto& tb = add(b.tidebnd, b.ntidebnd, {3, 6}, kEast);
  tb.adjust = true;
  tb.wsebc = Array1<float>(2, 0.5f);
  tb.wseadj = Array1<float>(2, -9.0f);
  auto& wb = add(b.wsebnd, b.nwsebnd, {1}, kWest);
  wb.adjust = false;
  wb.wsebc = Array1<float>(1, -0.1f);
  wb.wseadj = Array1<float>(1, -9.0f);
  auto& mb = add(b.mwsevelbnd, b.nmwsevelbnd, {5}, kNorth);
  mb.wsebc = Array1<float>(1, 0.2f);
  (void)fb;
  auto& f = flow_def;
  f.acoef.fill(2.0f);
  BOUND_PP();
  EXPECT_EQ(f.acoef(4, kNorth), 0.0f);  // flux face closed, nothing else
  EXPECT_EQ(f.su(4), 0.0f);
  EXPECT_EQ(f.sp(4), 0.0f);
  // Adjusted levels (no waves, wind or pressure: the levels themselves) are applied and kept.
  EXPECT_FLOAT_EQ(tb.wseadj(2), 0.5f);
  EXPECT_NEAR(f.pp(ghost(6, kEast)), 9.81 * 0.5, 1e-5);
  EXPECT_NEAR(f.su(6), 2.0 * 9.81 * 0.5, 1e-4);
  // Without adjustment the evaluated level goes in and wseadj is left alone.
  EXPECT_NEAR(f.pp(ghost(1, kWest)), -0.981, 1e-6);
  EXPECT_EQ(wb.wseadj(1), -9.0f);
  EXPECT_NEAR(f.pp(ghost(5, kNorth)), 1.962, 1e-6);
  EXPECT_EQ(f.acoef(5, kEast), 2.0f);  // interior faces keep their coefficients
}

TEST_F(OpenBoundary, DryBoundaryCellKeepsItsLevelRowAndFixesItsGhost) {
  auto& wb = add(bnd_def.wsebnd, bnd_def.nwsebnd, {3}, kEast);
  wb.adjust = false;
  wb.wsebc = Array1<float>(1, 0.1f);
  auto& f = flow_def;
  f.acoef.fill(2.0f);
  f.iwet(3) = 0;
  BOUND_PP();
  EXPECT_EQ(f.su(3), 0.0f);
  EXPECT_EQ(f.sp(3), -1.0f);
  EXPECT_NEAR(f.pp(ghost(3, kEast)), 0.981, 1e-6);
}

// A face that takes the string's level in this iteration fixes the ghost's corrected level with
// the coefficient of the face opposite, kept on the ghost's side for the correction of the face
// flux; a face that does not take it (that of a cell dry as the iteration began) is closed.
// The kind is the one the momentum terms decided as the iteration began, whatever the flux has
// become since.
TEST_F(OpenBoundary, CrossShoreFacesFixTheLevelOnlyWhereTheyTakeIt) {
  // From the deep end, cell 6, whose ghost stands at 0.1 m; no forcing along the string.
  auto& xb = add(bnd_def.xshorebnd, bnd_def.nxshorebnd, {6, 3}, kEast);
  BND_XSHORE_SETUP(xb);
  xb.levelface(1) = 0;  // does not take the level
  xb.levelface(2) = 1;  // takes the level
  auto& f = flow_def;
  f.p(ghost(6, kEast)) = 0.981f;
  f.acoef.fill(1.0f);
  f.acoef(3, kWest) = 2.5f;  // the face opposite the open one weighs the ghost level
  f.flux(3, kEast) = -4.0f;  // turned inward since the iteration began
  f.flux(6, kEast) = 4.0f;   // turned outward since
  BOUND_PP();
  EXPECT_NEAR(f.pp(ghost(3, kEast)), 0.981, 1e-6);
  EXPECT_NEAR(f.su(3), 2.5 * 0.981, 1e-6);
  EXPECT_FLOAT_EQ(f.sp(3), -2.5f);
  EXPECT_EQ(f.acoef(3, kEast), 0.0f);
  EXPECT_EQ(f.acoef(ghost(3, kEast), grid_def.llec2llec(3, kEast)), 2.5f);
  EXPECT_EQ(f.su(6), 0.0f);
  EXPECT_EQ(f.acoef(6, kEast), 0.0f);
  EXPECT_EQ(f.acoef(ghost(6, kEast), grid_def.llec2llec(6, kEast)), 0.0f);
}

}  // namespace
}  // namespace zor
