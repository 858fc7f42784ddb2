// Whole runs of a closed, frictionless basin with the three-level time scheme: a seiche takes
// about as many outer iterations a step as the two-level scheme's minimum, whatever the datum
// of its level, and still water costs no solve at all.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "flow/flow_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "solvers/solver_def.h"
#include "support/cart_grid.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

// 20 x 4 cells of 100 m, water 10 m deep (the bed 10 m below the mean level), no friction,
// TEMPORAL_SCHEME THREE-LEVEL, dt 15 s, 20 steps. The seiche starts from a level rising by
// 5e-5 per m eastward (+-0.05 m about the mean level; first mode 2 L / sqrt(g h) = 404 s).
constexpr int kNi = 20, kNj = 4;
constexpr double kDx = 100.0, kSeicheDepth = 10.0;

class SeicheIterations : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(1);
  }

  // Sets up the run with its mean level `datum` (m) and the level slope `tilt` (per m).
  void start(double datum, double tilt) {
    RunTest::SetUp();
    omp_set_num_threads(1);
    const std::string d = dir.path().string() + "/";
    CartGridDescription grid =
        test::square_cell_grid(kNi, kNj, kDx, static_cast<float>(kSeicheDepth - datum));
    ASSERT_EQ(grid_write_cart_file(d + "seiche_grid.h5", grid), "");
    LevelDescription level;
    level.l0 = datum - tilt * 0.5 * kNi * kDx;
    level.sx = tilt;
    ASSERT_EQ(initcond_write_file(d + "seiche_init.h5", initcond_levels(kNi, kNj, kDx, kDx, level)),
              "");
    std::string cards = test::grid_card_lines("seiche_grid.h5");
    cards +=
        "INITIAL_CONDITION_FILE seiche_init.h5\n"
        "STARTING_DATE_TIME 2024-01-01 00:00:00\n"
        "DURATION_RUN 300 sec\nHYDRO_TIMESTEP 15 sec\nDURATION_RAMP 0 hrs\n"
        "WATER_PONDING ON\nMANNINGS_N_CONSTANT 0.0\nUSE_WALL_FRICTION_TERMS OFF\n"
        "TURBULENCE_MODEL CONSTANT\nEDDY_VISCOSITY_CONSTANT 1e-6\n"
        "TEMPORAL_SCHEME THREE-LEVEL\nEND_PARAMETERS\n";
    const std::string card = d + "seiche.zrcards";
    test::write_file(card, cards);
    ConsoleCapture quiet;
    test::set_up_program(card);
  }

  // Runs to the end; returns the outer iterations of every step (the iteration at which the
  // step converged). `swing` gets the largest |level - datum| of any cell and step.
  static std::vector<int> run(float datum, float& swing) {
    ConsoleCapture quiet;
    auto& r = run_def;
    std::vector<int> its;
    swing = 0.0f;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      its.push_back(flow_def.iterout);
      for (const float eta : levels()) swing = std::max(swing, std::fabs(eta - datum));
      UPDATE();
    }
    return its;
  }

  static std::vector<float> levels() {
    std::vector<float> eta;
    for (int i = 1; i <= grid_def.ncells; ++i) eta.push_back(flow_def.p(i) / 9.81f);
    return eta;
  }
};

std::string list(const std::vector<int>& v) {
  std::string s;
  for (const int x : v) s += " " + std::to_string(x);
  return s;
}

// At the datum and 1 m above it (the same water depth), the seiche converges within 10 outer
// iterations in every step and 8 on the mean (the pressure correction counts the new level
// 1.5 times, as the volume balance does; with A/(g dt) alone a step took twice as many; a
// start from the previous level in place of the extrapolated one takes 8.2), the two runs within
// half an iteration of each other on the mean, and their levels agree to 2e-6 m (single-precision
// levels near 1 m are 1.2e-7 m apart).
TEST_F(SeicheIterations, SameFewIterationsAtAnyDatum) {
  float swing0 = 0.0f, swing1 = 0.0f;
  start(0.0, 5e-5);
  ASSERT_EQ(run_def.ntlev, 2);
  const std::vector<int> at_datum = run(0.0f, swing0);
  const std::vector<float> eta0 = levels();
  start(1.0, 5e-5);
  const std::vector<int> above = run(1.0f, swing1);
  const std::vector<float> eta1 = levels();
  ASSERT_EQ(at_datum.size(), 20u);
  ASSERT_EQ(above.size(), at_datum.size());
  double sum0 = 0.0, sum1 = 0.0;
  for (std::size_t s = 0; s < at_datum.size(); ++s) {
    EXPECT_GE(at_datum[s], 6) << "step " << s + 1;
    EXPECT_LE(at_datum[s], 10) << "step " << s + 1 << ":" << list(at_datum);
    EXPECT_LE(above[s], 10) << "step " << s + 1 << ":" << list(above);
    sum0 += at_datum[s];
    sum1 += above[s];
  }
  const double n = static_cast<double>(at_datum.size());
  EXPECT_LE(sum0 / n, 8.0) << list(at_datum);
  EXPECT_NEAR(sum1 / n, sum0 / n, 0.5)
      << "at the datum" << list(at_datum) << ", 1 m above" << list(above);
  for (std::size_t i = 0; i < eta0.size(); ++i)
    EXPECT_NEAR(eta1[i] - 1.0f, eta0[i], 2e-6f) << "cell " << i + 1;
  EXPECT_GT(swing0, 0.04f);  // the seiche is under way: the start's tilt is +-0.0475 m
  EXPECT_NEAR(swing1, swing0, 1e-5f);
}

// Still water at the datum: every system of the step has a zero right-hand side and a zero
// start value, so no solve factorises or iterates, the step ends at its minimum of 6 outer
// iterations and the water stays exactly at rest. 1 m above the datum the level's round-off
// leaves residuals that no longer fall: the step also ends at 6, the level within 2e-6 m.
TEST_F(SeicheIterations, StillWaterCostsNoSolve) {
  for (const double datum : {0.0, 1.0}) {
    SCOPED_TRACE(datum);
    start(datum, 0.0);
    const long factorised = solver_def.stats.factorisations;
    float swing = 0.0f;
    const std::vector<int> its = run(float(datum), swing);
    EXPECT_LE(swing, datum == 0.0 ? 0.0f : 2e-6f);
    for (std::size_t s = 0; s < its.size(); ++s) EXPECT_EQ(its[s], 6) << "step " << s + 1;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_NEAR(flow_def.p(i) / 9.81f, float(datum), datum == 0.0 ? 0.0f : 2e-6f) << i;
      if (datum == 0.0) {
        EXPECT_EQ(flow_def.u(i), 0.0f) << "cell " << i;
        EXPECT_EQ(flow_def.v(i), 0.0f) << "cell " << i;
      }
    }
    if (datum == 0.0) {
      EXPECT_EQ(solver_def.stats.factorisations, factorised);
    }
  }
}

// The first guess of a three-level step: the velocities extrapolated from the two previous
// levels lie closer to the step's converged velocities than the previous ones do, and the
// level starts from the previous one. For the seiche's first mode (period 404 s,
// w dt = 2 pi 15/404 = 0.233) the previous velocity misses the new one by about w dt of the
// amplitude and the extrapolation by (w dt)^2: over the steps the misses' ratio is about
// w dt, well below 0.4.
TEST_F(SeicheIterations, ExtrapolatedVelocitiesLieCloserToTheNewOnes) {
  start(0.0, 5e-5);
  ConsoleCapture quiet;
  auto& r = run_def;
  auto& f = flow_def;
  const int n = grid_def.ncells;
  double miss_u_guess = 0.0, miss_u_prev = 0.0, miss_v_guess = 0.0, miss_v_prev = 0.0;
  std::vector<float> ug(n + 1), vg(n + 1);
  int extrapolated = 0;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    const bool three = r.ntlev == 2;
    if (three) {
      ASSERT_TRUE(extrapolate_first_guess());
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(f.p(i), f.p1(i)) << "cell " << i;
        ug[i] = f.u(i);
        vg[i] = f.v(i);
      }
    }
    FLOW_IMP();
    if (three) {
      ++extrapolated;
      for (int i = 1; i <= n; ++i) {
        miss_u_guess += std::pow(ug[i] - f.u(i), 2);
        miss_u_prev += std::pow(f.u1(i) - f.u(i), 2);
        miss_v_guess += std::pow(vg[i] - f.v(i), 2);
        miss_v_prev += std::pow(f.v1(i) - f.v(i), 2);
      }
    }
    UPDATE();
  }
  EXPECT_EQ(extrapolated, 19);  // every step but the first, a two-level one
  EXPECT_LT(std::sqrt(miss_u_guess / miss_u_prev), 0.4);
  // The seiche runs along x; v is round-off, whose extrapolation gains nothing.
  EXPECT_LT(miss_v_prev, 1e-6 * miss_u_prev);
}

// Cells that keep the previous velocities as their first guess, beside a cell that takes the
// extrapolation: bed 10 m down, drying depth hmin = 0.05 m, levels given as depths.
struct GuessCase {
  const char* label;
  float depth2, depth1;  // depth (m) two levels back and at the previous level
  int wet1;              // wet flag of the previous level
  bool extrapolated;
};

// The first guess of the second step of the seiche, cell by cell: the velocities are
// extrapolated where the water was and stays deep enough, and the level everywhere starts from
// the previous one; a step of another length than the one before (here halved, as after a
// divergence) keeps the previous velocities everywhere: its momentum takes two levels, while
// its storage of water keeps three.
TEST_F(SeicheIterations, FirstGuessOnlyWhereWaterStaysDeepOverEqualSteps) {
  start(0.0, 5e-5);
  ConsoleCapture quiet;
  auto& r = run_def;
  auto& f = flow_def;
  FLOW_TIME_ADVANCE();
  FLOW_IMP();
  UPDATE();
  FLOW_TIME_ADVANCE();
  ASSERT_EQ(r.ntlev, 2);

  const double dt = r.dtime;
  r.dtime = 0.5 * dt;
  r.ntlev = step_time_levels();
  EXPECT_EQ(r.ntlev, 2);
  EXPECT_FALSE(momentum_three_levels());
  EXPECT_FALSE(extrapolate_first_guess());
  int moving = 0;  // cells whose velocity changed over the step before
  for (int i = 1; i <= grid_def.ncells; ++i) {
    if (f.u1(i) != f.u2(i)) ++moving;
    EXPECT_EQ(f.u(i), f.u1(i)) << "cell " << i;
  }
  EXPECT_GT(moving, grid_def.ncells / 2);
  r.dtime = dt;
  r.ntlev = step_time_levels();
  ASSERT_EQ(r.ntlev, 2);

  const float g = 9.81f, zb = -10.0f;
  ASSERT_FLOAT_EQ(hydro_def.hmin, 0.05f);
  // The cell under test and a neighbour, which takes the extrapolation in every case.
  const int cell = 1;
  int deep = 0;
  for (int k = 1; k <= grid_def.ncface(cell); ++k)
    if (grid_def.cell2cell(cell, k) <= grid_def.ncells) deep = grid_def.cell2cell(cell, k);
  ASSERT_GE(deep, 1);
  ASSERT_FLOAT_EQ(grid_def.zb(cell), zb);

  const GuessCase cases[] = {
      {"deep", 2.0f, 3.0f, 1, true},
      {"level falls to near the drying depth", 0.15f, 0.101f, 1, true},
      {"level would fall below the drying depth", 0.15f, 0.099f, 1, false},
      {"shallow two levels back", 0.049f, 3.0f, 1, false},
      {"dry at the previous level", 2.0f, 3.0f, 0, false},
  };
  for (const GuessCase& c : cases) {
    SCOPED_TRACE(c.label);
    f.p2(cell) = g * (zb + c.depth2);
    f.p1(cell) = g * (zb + c.depth1);
    f.p(cell) = f.p1(cell);
    f.u2(cell) = 0.1f;
    f.u1(cell) = 0.3f;
    f.u(cell) = 0.3f;
    f.v2(cell) = -0.2f;
    f.v1(cell) = -0.1f;
    f.v(cell) = -0.1f;
    f.iwet1(cell) = c.wet1;
    f.u2(deep) = -0.01f;
    f.u1(deep) = 0.02f;
    f.u(deep) = 0.02f;
    const float p_deep = f.p(deep);

    ASSERT_TRUE(extrapolate_first_guess());
    EXPECT_NEAR(f.u(deep), 0.05f, 1e-7f);
    EXPECT_EQ(f.p(deep), p_deep);
    EXPECT_EQ(f.p(cell), g * (zb + c.depth1));
    if (c.extrapolated) {
      EXPECT_NEAR(f.u(cell), 0.5f, 1e-6f);
      EXPECT_NEAR(f.v(cell), 0.0f, 1e-6f);
    } else {
      EXPECT_EQ(f.u(cell), 0.3f);
      EXPECT_EQ(f.v(cell), -0.1f);
    }
  }
}

}  // namespace
}  // namespace zor
