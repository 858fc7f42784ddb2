// Start-up of the flow model: the flow arrays and their initial values, water properties,
// ramp, three-level weights, Coriolis field, iteration counts, fall-backs, cell latitudes.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "boundary/feature.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/step_fixture.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "solvers/solver_def.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "util/water_lib.h"

namespace zor {
namespace {

class HydroInit : public ::testing::Test {
 protected:
  // The 3 x 4 Cartesian grid (12 cells), 2 m deep, after the defaults; the time step 60 s.
  void SetUp() override {
    test::make_step_grid(test::GridKind::cartesian);
    HYDRO_DEFAULTS();
    solver_def = SolverDef{};
    run_def.runmode = 2;
    run_def.dtime = run_def.dtime0 = run_def.dtime1 = 60.0;
    hydro_def.ponding = true;
    grid_def.zb.fill(-2.0f);
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    omp_set_num_threads(1);
  }
  test::TempDir dir;
};

TEST_F(HydroInit, ArraysStartWetAtZeroWithTheOptionalOnesOnlyWhenNeeded) {
  hydro_def.iturb = 4;  // MIXING-LENGTH needs the distance to the nearest dry cell
  run_def.ntlev = 1;
  HYDRO_ALLOC();
  const auto& g = grid_def;
  const auto& f = flow_def;
  EXPECT_EQ(f.iwet.size(), g.ncellstot);
  for (int i = 1; i <= g.ncellstot; ++i) {
    EXPECT_EQ(f.iwet(i), 1);
    EXPECT_EQ(f.iwet1(i), 1);
    EXPECT_EQ(f.u(i), 0.0f);
    EXPECT_EQ(f.dwall(i), 1.0e8f);
    // The predicted state exists from the start, at zero, for the predictor and its outputs.
    EXPECT_EQ(f.hpred(i), 0.0f);
    EXPECT_EQ(f.upred(i), 0.0f);
    EXPECT_EQ(f.vpred(i), 0.0f);
  }
  EXPECT_EQ(f.flux.size(1), g.ncellstot);
  EXPECT_EQ(f.visk0.size(2), g.nmaxfaces);
  EXPECT_EQ(f.apred.size(), g.ncells);
  EXPECT_EQ(f.u2.size(), 0);  // two time levels: no second previous level
  HYDRO_DEALLOC();
  EXPECT_EQ(f.dwall.size(), 0);
  EXPECT_EQ(f.u.size(), 0);
  EXPECT_EQ(f.hpred.size(), 0);

  hydro_def.iturb = 5;
  run_def.ntlev = 2;
  HYDRO_ALLOC();
  EXPECT_EQ(f.u2.size(), g.ncellstot);
  EXPECT_EQ(f.h2.size(), g.ncellstot);
  EXPECT_EQ(f.dwall.size(), 0);
}

TEST_F(HydroInit, SeaWaterPropertiesAtFifteenDegreesAndThirtyFivePpt) {
  HYDRO_INIT();
  // UNESCO (1981) one-atmosphere density at 15 deg C, 35 ppt: 1025.9722 kg/m^3.
  EXPECT_NEAR(hydro_def.rhow, 1025.9722f, 2e-3f);
  // Sea-water dynamic viscosity 1.21185e-3 kg/(m s) at 15 deg C, 35 ppt, over the density.
  EXPECT_NEAR(hydro_def.viscos, 1.18117e-6f, 1e-10f);
}

TEST_F(HydroInit, GivenDensityGivesTheSalinityWithinFreshAndFortyTwoPpt) {
  struct Case {
    float rho;
    bool warns;
  };
  for (const Case& c : std::vector<Case>{{1000.0f, false}, {998.0f, true}, {1040.0f, true}}) {
    hydro_def.irhow = 0;
    hydro_def.rhow = c.rho;
    ConsoleCapture con;
    HYDRO_INIT();
    EXPECT_EQ(hydro_def.rhow, c.rho);
    EXPECT_GE(hydro_def.watersal, 0.0f);
    EXPECT_LE(hydro_def.watersal, 42.0f);
    EXPECT_TRUE(std::isfinite(hydro_def.viscos));
    EXPECT_EQ(con.output().find("WARNING: ") != std::string::npos, c.warns) << con.output();
    if (!c.warns) {
      // The salinity found reproduces the given density by the equation of state.
      EXPECT_NEAR(DENSITY_EOS80(15.0f, hydro_def.watersal), 1000.0f, 0.002f);
      EXPECT_GT(hydro_def.watersal, 0.5f);
    }
  }
  // Fresh water at 15 deg C is 999.10 kg/m^3: 998 is lighter, salinity 0.
  hydro_def.rhow = 998.0f;
  ConsoleCapture con;
  HYDRO_INIT();
  EXPECT_EQ(hydro_def.watersal, 0.0f);
}

TEST_F(HydroInit, RampSpansAtLeastOneStep) {
  struct Case {
    double rampdur;  // h
    double rampdur_after;
    float ramp;
  };
  for (const Case& c : std::vector<Case>{{0.0, 1.0 / 60.0, 1.0f}, {2.0, 2.0, 0.0f}}) {
    run_def.rampdur = c.rampdur;
    run_def.timehrs = 0.0;
    HYDRO_INIT();
    EXPECT_NEAR(run_def.rampdur, c.rampdur_after, 1e-12);
    EXPECT_FLOAT_EQ(run_def.ramp, c.ramp);
  }
}

TEST_F(HydroInit, ThreeLevelWeightsAndPreviousLevels) {
  run_def.wtsch = 0.5f;
  HYDRO_INIT();
  EXPECT_EQ(run_def.ntlev, 2);
  EXPECT_FLOAT_EQ(hydro_def.ctl, 1.25f);
  EXPECT_FLOAT_EQ(hydro_def.ctl1, 1.5f);
  EXPECT_FLOAT_EQ(hydro_def.ctl2, 0.25f);
  const auto& f = flow_def;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    EXPECT_FLOAT_EQ(f.h1(i), 2.0f);  // depth of still water at level 0 over a bed at -2 m
    EXPECT_EQ(f.h2(i), f.h1(i));
    EXPECT_EQ(f.p2(i), f.p1(i));
  }
}

TEST_F(HydroInit, CoriolisOnTheFAndBetaPlanes) {
  grid_def.avglat = 30.0f;
  HYDRO_INIT();
  // f = 2 Omega sin(30 deg) = 1.4544411e-4 / 2.
  EXPECT_NEAR(hydro_def.fcoriolis, 7.2722055e-5f, 1e-10f);
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(flow_def.fc(i), hydro_def.fcoriolis);

  grid_def.avglat = 0.0f;
  hydro_def.icoriolis = 2;
  HYDRO_INIT();
  EXPECT_EQ(hydro_def.fcoriolis, 0.0f);
  // On the equator f grows northward by 2 Omega / R per metre; rows are 1 m apart.
  const float beta = 1.4544411e-4f / 6371000.0f;
  const int a = test::cart_cell(2, 1), b = test::cart_cell(2, 4);
  EXPECT_NEAR(flow_def.fc(b) - flow_def.fc(a), 3.0f * beta, 1e-15f);
  EXPECT_NEAR(flow_def.fc(a), -1.5f * beta, 1e-15f);  // mean row y is 2 m, row 1 at 0.5 m
}

TEST_F(HydroInit, IterationCountsAndOuterLimitBySolver) {
  struct Case {
    int solver;
    int velocity_iters;  // card value, 0 none
    int maxitset;
    std::vector<int> niter;
    int maxit;
  };
  // 12 cells: ncells / 5000 and ncells / 10000 are 0.
  const std::vector<Case> cases = {
      {kSolverGMRES, 0, 0, {20, 5, 5, 3, 3}, 20},
      {kSolverGMRES, 12, 0, {20, 12, 12, 3, 3}, 20},
      {kSolverGaussSeidel, 0, 0, {100, 30, 30, 15, 15}, 30},
      {kSolverICCGSTAB, 0, 7, {30, 10, 10, 3, 3}, 7},
      {kSolverBiCGSTAB, 0, 0, {15, 5, 5, 5, 5}, 20},
  };
  for (const Case& c : cases) {
    solver_def.solvertype = c.solver;
    solver_def.niterslvset.fill(0);
    solver_def.niterslv.fill(0);
    solver_def.niterslvset(2) = solver_def.niterslvset(3) = c.velocity_iters;
    solver_def.niterslv(2) = solver_def.niterslv(3) = c.velocity_iters;
    run_def.maxit = run_def.maxitset = c.maxitset;
    HYDRO_INIT();
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(solver_def.niterslv(k), c.niter[k - 1]) << "solver " << c.solver << " eq " << k;
      EXPECT_EQ(solver_def.niterslvset(k), c.niter[k - 1]);
    }
    EXPECT_EQ(run_def.maxit, c.maxit) << "solver " << c.solver;
    EXPECT_EQ(run_def.maxitset, c.maxit);
  }
}

TEST_F(HydroInit, FallBacksOfTurbulenceModelAndSkewnessCorrection) {
  hydro_def.iturb = 5;
  hydro_def.cvishor = 0.0f;
  flow_def.skewcor = true;
  HYDRO_INIT();
  EXPECT_EQ(hydro_def.iturb, 2);   // SUBGRID without a coefficient becomes PARABOLIC
  EXPECT_FALSE(flow_def.skewcor);  // a Cartesian grid has no joint cells
  EXPECT_EQ(run_def.convstat, 1);
  EXPECT_EQ(run_def.rmsresfirst(2), 1.0e10f);
  EXPECT_EQ(flow_def.us.size(), grid_def.ncellstot);
}

TEST_F(HydroInit, LatitudesFromTheModelParameterFile) {
  // Full grid of 12 cells with latitudes 10 + i / 10; the first is replaced by the second.
  const std::string mp = (dir / "case_mp.h5").string();
  {
    hid_t fid = -1, gid = -1, pid = -1, st = 0;
    int s = 0;
    PV_CREATE_FILE(mp, 1, fid, st);
    ASSERT_GE(st, 0);
    PV_CREATE_GENERIC_GROUP(fid, "Grid", gid, st);
    ASSERT_GE(st, 0);
    PV_CREATE_PROPERTY_GROUP(gid, pid, st);
    ASSERT_GE(st, 0);
    std::vector<float> lats(12);
    for (int i = 1; i <= 12; ++i) lats[i - 1] = 10.0f + 0.1f * i;
    PV_WRITE_PROPERTY_FLOAT(pid, "Lats", 12, lats, 0, s);
    ASSERT_GE(s, 0);
    PV_CLOSE_GROUP(pid, s);
    PV_CLOSE_GROUP(gid, s);
    PV_CLOSE_FILE(fid, s);
  }
  auto& g = grid_def;
  g.idactive.resize_bounds(0, 12, 0);
  for (int k = 1; k <= 12; ++k) g.idactive(k) = k;
  run_def.mpfile = mp;
  grid_def.cellatfile = mp;
  grid_def.cellatpath = "Grid/PROPERTIES/Lats";
  HYDRO_INIT();
  // Mean of 10.2, 10.2, 10.3, ..., 11.2 over the 12 cells.
  double sum = 10.2;
  for (int i = 2; i <= 12; ++i) sum += 10.0 + 0.1 * i;
  EXPECT_NEAR(grid_def.avglat, sum / 12.0, 1e-5);
  EXPECT_EQ(flow_def.lat.size(), 0);
  EXPECT_NEAR(hydro_def.fcoriolis, 1.4544411e-4 * std::sin(sum / 12.0 * 0.017453292), 1e-10);
}

// Writes a model parameter file with the latitudes of a full grid in "Grid/PROPERTIES/Lats".
void write_latitudes(const std::string& file, const std::vector<float>& lats) {
  hid_t fid = -1, gid = -1, pid = -1, st = 0;
  int s = 0;
  PV_CREATE_FILE(file, 1, fid, st);
  ASSERT_GE(st, 0);
  PV_CREATE_GENERIC_GROUP(fid, "Grid", gid, st);
  PV_CREATE_PROPERTY_GROUP(gid, pid, st);
  PV_WRITE_PROPERTY_FLOAT(pid, "Lats", static_cast<int>(lats.size()), lats, 0, s);
  ASSERT_GE(s, 0);
  PV_CLOSE_GROUP(pid, s);
  PV_CLOSE_GROUP(gid, s);
  PV_CLOSE_FILE(fid, s);
}

TEST_F(HydroInit, LatitudesOfAOneCellGridComeFromTheParameterFileWhateverTheCardNames) {
  test::make_cartesian({3.0}, {3.0});
  bnd_def = BndDef{};
  BND_INIT();
  INTP_SETUP();
  auto& g = grid_def;
  g.idactive.resize_bounds(0, 1, 0);
  g.idactive(1) = 1;
  g.zb.fill(-2.0f);
  const std::string mp = (dir / "one_mp.h5").string();
  write_latitudes(mp, {42.5f});
  run_def.mpfile = mp;
  g.cellatfile = (dir / "other.h5").string();
  g.cellatpath = "Grid/PROPERTIES/Lats";
  ConsoleCapture con;
  HYDRO_INIT();
  // The only value is kept (there is no second cell to copy from).
  EXPECT_FLOAT_EQ(g.avglat, 42.5f);
  EXPECT_NE(con.output().find("WARNING: CELL_LATITUDES names the file"), std::string::npos)
      << con.output();
  EXPECT_NE(con.output().find("one_mp.h5"), std::string::npos);
}

TEST_F(HydroInit, UnreadableLatitudesGiveZeroWithTheFileInTheDiagnosticFile) {
  run_def.mpfile = (dir / "missing_mp.h5").string();
  grid_def.cellatpath = "Grid/PROPERTIES/Lats";
  grid_def.avglat = 45.0f;
  ConsoleCapture con;
  HYDRO_INIT();
  EXPECT_EQ(grid_def.avglat, 0.0f);
  EXPECT_EQ(hydro_def.fcoriolis, 0.0f);
  EXPECT_NE(con.output().find("Error reading all Latitudes - setting latitude to zero."),
            std::string::npos);
  const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
  EXPECT_NE(diag.find("Error reading all Latitudes"), std::string::npos);
  EXPECT_NE(diag.find("missing_mp.h5"), std::string::npos);
  EXPECT_NE(diag.find("Grid/PROPERTIES/Lats"), std::string::npos);
}

TEST_F(HydroInit, NoLatitudeFileIsOpenedForABlankOrNonePath) {
  for (const char* path : {"", "NONE", "  NONE  "}) {
    grid_def.cellatpath = path;
    grid_def.avglat = 45.0f;
    run_def.mpfile = (dir / "missing_mp.h5").string();
    ConsoleCapture con;
    HYDRO_INIT();
    EXPECT_EQ(grid_def.avglat, 45.0f) << "path '" << path << "'";
    EXPECT_EQ(con.output().find("Latitudes"), std::string::npos);
  }
}

}  // namespace
}  // namespace zor
