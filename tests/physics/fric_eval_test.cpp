// Bottom-friction evaluation on a small grid: the stress relation of every wave-current model
// over scattered inputs, the fall-back to the current where the waves are weak, linear
// friction, the bed-slope factor and the set-up of datasets and coefficient sets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "physics/feature.h"
#include "sediment/sed_def.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

class FrictionEval : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({1, 1, 1}, {1, 1, 1, 1});
    run_def = RunDef{};
    sed_def = SedDef{};
    steer_def = SteerDef{};
    hydro_def = HydroDef{};
    hydro_def.rhow = 1025.0f;
    hydro_def.viscos = 1.1812e-6f;
    fric_def = FricDef{};
    FRIC_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    const int nt = grid_def.ncellstot;
    for (auto* a :
         {&flow_def.h, &flow_def.u, &flow_def.v, &flow_def.us, &flow_def.vs, &flow_def.uv})
      a->resize(nt, 0.0f);
    for (auto* a : {&steer_def.Worb, &steer_def.Worbrep, &steer_def.Wper, &steer_def.Wang,
                    &steer_def.Wlen, &steer_def.wunitx, &steer_def.wunity})
      a->resize(nt, 0.0f);
  }
  void TearDown() override { diag_set_path({}); }

  // Scattered depths, currents, mass-flux velocities and waves in every computational cell.
  void scatter(unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> uni(-1.0f, 1.0f);
    for (int i = 1; i <= grid_def.ncells; ++i) {
      flow_def.h(i) = 0.1f + 12.0f * std::fabs(uni(gen));
      flow_def.u(i) = 1.5f * uni(gen);
      flow_def.v(i) = 1.5f * uni(gen);
      flow_def.us(i) = 0.1f * uni(gen);
      flow_def.vs(i) = 0.1f * uni(gen);
      steer_def.Worb(i) = steer_def.Worbrep(i) = 0.01f + 1.5f * std::fabs(uni(gen));
      steer_def.Wper(i) = 2.0f + 12.0f * std::fabs(uni(gen));
      steer_def.Wang(i) = 3.14159f * uni(gen);
    }
  }
  void manning(float n) {
    fric_def.ifric = 2;
    fric_def.fricconst = true;
    fric_def.fricval = n;
  }
  test::TempDir dir;
};

TEST_F(FrictionEval, StressIsDensityDragScaleAndSpeedForEveryModel) {
  // taub = rho Cd uelwc uv holds without waves and for QUAD, DATA2, DATA13, F84, DSK88, GM79.
  struct Case {
    int runmode, model;
  };
  const Case cases[] = {{2, 1}, {2, 5}, {3, 1}, {3, 2}, {3, 3}, {3, 5}, {3, 6}, {3, 7}, {5, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "runmode " << c.runmode << " model " << c.model);
    FRIC_DEFAULTS();
    manning(0.025f);
    fric_def.iwavcur = c.model;
    run_def.runmode = c.runmode;
    ConsoleCapture con;
    FRIC_INIT();
    scatter(17u + static_cast<unsigned>(c.model));
    FRIC_EVAL();
    const auto& fr = fric_def;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      SCOPED_TRACE(i);
      const double tau = 1025.0 * fr.cfrict(i) * fr.uelwc(i) * flow_def.uv(i);
      EXPECT_NEAR(fr.taub(i), tau, 1e-5 * tau + 1e-9);
      EXPECT_NEAR(fr.ustar(i), std::sqrt(fr.taub(i) / 1025.0 + 1e-15), 1e-6);
      if (c.runmode < 3) {
        EXPECT_NEAR(fr.uelwc(i), std::hypot(flow_def.u(i), flow_def.v(i)), 1e-6);
      } else {
        // Under waves the speed is the current relative to the wave mass-flux velocity and the
        // velocity scale is at least that speed.
        const double rel =
            std::hypot(flow_def.u(i) - flow_def.us(i), flow_def.v(i) - flow_def.vs(i));
        EXPECT_NEAR(flow_def.uv(i), rel, 1e-6);
        EXPECT_GE(fr.uelwc(i), flow_def.uv(i) * (1 - 1e-6));
      }
    }
  }
}

TEST_F(FrictionEval, WeakWavesGiveTheCurrentOnlyStress) {
  run_def.runmode = 3;
  for (int model : {2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(model);
    FRIC_DEFAULTS();
    manning(0.02f);
    fric_def.iwavcur = model;
    ConsoleCapture con;
    FRIC_INIT();
    scatter(3u);
    for (int i = 1; i <= grid_def.ncells; ++i) steer_def.Worbrep(i) = 0.001f;
    FRIC_EVAL();
    for (int i = 1; i <= grid_def.ncells; ++i) {
      SCOPED_TRACE(i);
      const double h = flow_def.h(i);
      const double s2 = std::pow(flow_def.u(i), 2) + std::pow(flow_def.v(i), 2);
      // HT91 uses its tabulated drag at the roughness length of the Manning drag.
      const double cd = model == 4 ? HT91_CDRAG_TABLE(flow_def.h(i), fric_def.zrough(i))
                                   : 9.81 * 0.0004 / std::pow(std::min(h, 10.0), 0.3333);
      EXPECT_NEAR(flow_def.uv(i), std::sqrt(s2), 1e-6);
      EXPECT_NEAR(fric_def.taub(i), 1025.0 * cd * s2, 1e-5 * 1025.0 * cd * s2 + 1e-9);
    }
  }
}

TEST_F(FrictionEval, LinearFrictionIsDepthTimesCoefficientFromRest) {
  // r = 0.001 1/s: the drag per unit velocity is r h, from the first evaluation on.
  fric_def.ifric = 4;
  fric_def.fricconst = true;
  fric_def.fricval = 0.001f;
  FRIC_INIT();
  flow_def.h.fill(2.0f);
  flow_def.u(3) = 0.6f;
  flow_def.v(3) = 0.8f;
  FRIC_EVAL();
  const auto& fr = fric_def;
  EXPECT_NEAR(fr.taub(3), 1025.0 * 0.001 * 2.0 * 1.0, 1e-5);
  EXPECT_NEAR(fr.cfrict(3) * fr.uelwc(3), 0.002, 1e-9);
  EXPECT_EQ(fr.taub(1), 0.0f);                     // at rest
  EXPECT_NEAR(fr.cfrict(1), 0.002 / 1.0e-6, 1.0);  // Cd of r h over the floor 1e-6 m/s
  EXPECT_TRUE(std::isfinite(fr.coefman(1)) && std::isfinite(fr.zrough(1)));
}

TEST_F(FrictionEval, ConversionsOfEachInputType) {
  struct Case {
    int ifric;
    float val;
  };
  // Depth 2 m: Manning 0.025 -> Cd = 9.81 0.025^2 / 2^0.3333; a drag coefficient gives back
  // its n and z0; a roughness height 3 cm gives z0 = 1 mm and the log-law Cd.
  const double cd_n = 9.81 * 0.000625 / std::pow(2.0, 0.3333);
  const double ll = 0.4 / (std::log(2000.0) - 1.0);
  for (const Case c : {Case{1, 0.003f}, Case{2, 0.025f}, Case{3, 0.03f}}) {
    SCOPED_TRACE(c.ifric);
    FRIC_DEFAULTS();
    fric_def.ifric = c.ifric;
    fric_def.fricconst = true;
    fric_def.fricval = c.val;
    FRIC_INIT();
    flow_def.h.fill(2.0f);
    FRIC_EVAL();
    const double cd = c.ifric == 1 ? 0.003 : c.ifric == 2 ? cd_n : ll * ll;
    EXPECT_NEAR(fric_def.cfrict(4), cd, 1e-8);
    EXPECT_NEAR(fric_def.coefman(4), std::sqrt(cd * std::pow(2.0, 0.3333) / 9.81), 1e-7);
    const double z0 = c.ifric == 3 ? 0.001 : 2.0 / std::exp(1 + 0.4 / std::sqrt(cd));
    EXPECT_NEAR(fric_def.zrough(4), z0, 1e-6 * z0);
  }
}

TEST_F(FrictionEval, BedSlopeFactorFollowsTheBedOnlyWhenItMoves) {
  manning(0.025f);
  fric_def.bedslopefric = true;
  FRIC_INIT();
  grid_def.dzbx.resize(grid_def.ncellstot, 0.3f);
  grid_def.dzby.resize(grid_def.ncellstot, 0.4f);
  flow_def.h.fill(1.0f);
  FRIC_EVAL();
  EXPECT_EQ(fric_def.bedslopefac(2), 1.0f);  // fixed bed
  sed_def.calcmorph = true;
  FRIC_EVAL();
  EXPECT_NEAR(fric_def.bedslopefac(2), std::sqrt(1.25), 1e-6);
  EXPECT_EQ(fric_def.bedslopefac(grid_def.ncells + 1), 1.0f);  // ghost cells are not evaluated
}

TEST_F(FrictionEval, InitLoadsTheModelsCoefficients) {
  manning(0.025f);
  fric_def.iwavcur = 6;
  FRIC_INIT();
  EXPECT_NEAR(std::exp(fric_def.lnfwtab(5)), 0.00661, 1e-7);
  FRIC_DEFAULTS();
  manning(0.025f);
  fric_def.iwavcur = 2;  // DATA2 needs no table
  fric_def.lnfwtab.fill(0.5f);
  FRIC_INIT();
  EXPECT_EQ(fric_def.lnfwtab(3), 0.5f);
}

TEST_F(FrictionEval, WaveRunBeforeAnyWavesTakesTheCurrentOnlyStress) {
  // A run with waves whose wave fields are not filled yet: they read as no waves.
  steer_def = SteerDef{};
  run_def.runmode = 3;
  manning(0.025f);
  fric_def.iwavcur = 5;
  FRIC_INIT();
  STEER_ALLOC_FLOWGRID();
  ASSERT_EQ(steer_def.Worbrep.size(), grid_def.ncellstot);
  ASSERT_EQ(steer_def.wunity.size(), grid_def.ncellstot);
  flow_def.h.fill(1.0f);
  flow_def.u.fill(0.6f);
  flow_def.v.fill(-0.8f);
  FRIC_EVAL();
  const double cd = 9.81 * 0.025 * 0.025;
  EXPECT_NEAR(fric_def.taub(4), 1025.0 * cd, 1e-3);
  EXPECT_NEAR(fric_def.uelwc(4), 1.0, 1e-6);
}

TEST_F(FrictionEval, LinearFrictionAsADatasetStopsAtTheSetUp) {
  fric_def.ifric = 4;
  fric_def.fricconst = false;
  fric_def.fricfile = "grid.h5";
  fric_def.fricpath = "Grid/Datasets/Linear";
  ConsoleCapture con;
  EXPECT_THROW(FRIC_INIT(), FatalStop);
  const std::string msg = "ERROR: Linear bottom friction must be spatially constant";
  EXPECT_NE(con.output().find(msg), std::string::npos);
  EXPECT_NE(test::read_file(dir.path() / "ZOR_DIAG.txt").find(msg), std::string::npos);
}

}  // namespace
}  // namespace zor
