// Salinity on every kind of grid (support/grid_zoo.h): closed flats that slosh, holding salt
// water of 30 ppt against brackish water of 10 ppt, run with every advection scheme on a
// Cartesian grid, a telescoping grid and triangle meshes, with two and three time levels.
// Advection and diffusion only carry and mix the waters the basin holds, so after every step
// every cell's salinity lies between 10 and 30 ppt (to 0.01 ppt), whatever the scheme, the time
// scheme and the grid, and the closed basin keeps its salt.
//
// (Where the corrections of the schemes were not held to what the cells hold, the telescoping
// grid reached 9.98..30.04 ppt and the meshes 9.82..33.40 ppt, the skewness correction of the
// first-order schemes alone up to 30.15 ppt; the Cartesian grid stayed within 10..30. With
// three levels, where the storage's memory of the level before was not limited with the face
// corrections, the meshes reached 30.88 ppt; limited but with what the cells could not take of
// it dropped, the basins' salt drifted by up to 7.7e-4 of itself.)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/feature.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

const char* const kSchemeNames[9] = {"NONE",  "HYBRID",  "POWERLAW", "EXPONENTIAL", "HLPA",
                                     "GAMMA", "CUBISTA", "ALVSMART", "HOAB"};

class SalZooRun : public test::OneThreadRunTest {
 protected:
  // The flats: 160 x 80 m, the bed rising eastwards from 1.5 m below the datum to 0.5 m above
  // it (dry east of x = 120 m). The water stands 0.3 m above the datum west of x = 60 m, at the
  // datum east of it; salt water of 30 ppt west of x = 80 m, 10 ppt east of it (a front the
  // released water pushes up the flats and back).
  static test::ZooBasin flats() {
    return {160.0, 80.0, 10.0, [](double x, double) { return 1.5 - 2.0 * x / 160.0; }};
  }
  static double salinity_at(double x) { return x < 80.0 ? 30.0 : 10.0; }

  // The least and greatest salinity any cell held after any step of a run of the kind with the
  // scheme and time scheme, 10 minutes at steps of 10 s.
  // With it, the largest departure of the basin's salt (sum of A h S) after any step from that
  // after the first, as a share of it.
  struct Range {
    double lo = 1e30, hi = -1e30;
    double salt0 = 0.0, drift = 0.0;
    int status = 0;
  };
  // waters_at: the salinity by the distance of a cell's centre along the basin.
  Range run(const test::ZooGrid& g, const char* scheme, const char* time_scheme,
            double (*waters_at)(double) = salinity_at) {
    write_zoo_levels(d + "zoo_init.h5", g, [](double x, double) { return x < 60.0 ? 0.3 : 0.0; });
    test::write_file(d + "zoo.zrcards",
                     g.cards +
                         "INITIAL_CONDITION_FILE zoo_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.1666667 hrs\n"
                         "DURATION_RAMP 0 hrs\nHYDRO_TIMESTEP 10 sec\nMANNINGS_N_CONSTANT 0.025\n"
                         "TEMPORAL_SCHEME " +
                         time_scheme + "\nADVECTION_SCHEME " + std::string(scheme) +
                         "\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 10.0\n" + "END_PARAMETERS\n");
    Range r;
    const auto look = [&r] {
      const auto& s = sal_def.sal;
      double salt = 0.0;
      for (int i = 1; i <= grid_def.ncells; ++i) {
        r.lo = std::min(r.lo, static_cast<double>(s(i)));
        r.hi = std::max(r.hi, static_cast<double>(s(i)));
        salt += static_cast<double>(grid_def.areap(i)) * water_held(i) * s(i);
      }
      if (r.salt0 == 0.0) r.salt0 = salt;
      r.drift = std::max(r.drift, std::fabs(salt - r.salt0) / r.salt0);
    };
    // The two waters, by where each cell's centre lies in the basin (the run's first step reads
    // sal, the earlier levels sal1 and sal2, and the ghosts).
    const auto waters = [&g, waters_at] {
      auto& s = sal_def;
      const auto& gd = grid_def;
      for (int i = 1; i <= gd.ncellstot; ++i) {
        const float v = static_cast<float>(waters_at(g.basin({gd.x(i), gd.y(i)})[0]));
        for (auto* a : {&s.sal, &s.sal1, &s.sal2})
          if (a->size() >= i) (*a)(i) = v;
      }
    };
    r.status = test::run_program_with(d + "zoo.zrcards", console, [&](FeatureTable& t) {
      t.initialise = FeatureCall{"the flats' two waters", [init = t.initialise, waters] {
                                   feature_call(init);
                                   waters();
                                 }};
      t.step_output.push_back(FeatureCall{"the salinities of the step", look});
    });
    return r;
  }

  // The flats all at 20 ppt, three levels, every step of the list recalculated at half its
  // length (a step listed twice at a quarter): the largest departure of a wet cell's salinity
  // from 20 ppt after any step, and where.
  struct Uniform {
    double worst = 0.0;
    std::string where;
    int changed = 0;  // steps whose length differs from the step before
    int status = 0;
  };
  Uniform run_uniform(const test::ZooGrid& g, const char* scheme, const std::vector<int>& halved) {
    write_zoo_levels(d + "zoo_init.h5", g, [](double x, double) { return x < 60.0 ? 0.3 : 0.0; });
    test::write_file(d + "zoo.zrcards",
                     g.cards +
                         "INITIAL_CONDITION_FILE zoo_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
                         "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 0.1666667 hrs\n"
                         "DURATION_RAMP 0 hrs\nHYDRO_TIMESTEP 10 sec\nMANNINGS_N_CONSTANT 0.025\n"
                         "TEMPORAL_SCHEME THREE-LEVEL\nADVECTION_SCHEME " +
                         std::string(scheme) +
                         "\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 20.0\nEND_PARAMETERS\n");
    Uniform u;
    const auto look = [&u] {
      const auto& r = run_def;
      if (r.ntime > 1 && r.dtime != r.dtime1) ++u.changed;
      for (int i = 1; i <= grid_def.ncells; ++i) {
        if (!cell_wet(i)) continue;
        const double off = std::fabs(sal_def.sal(i) - 20.0);
        if (off > u.worst) {
          u.worst = off;
          u.where = fmt::format("cell {} at {:.1f} s: {:.7f} ppt (depth {:.4g} m)", i, r.timesec,
                                sal_def.sal(i), water_held(i));
        }
      }
    };
    u.status = test::run_program_with(d + "zoo.zrcards", console, [&](FeatureTable& t) {
      t.flow_imp = FeatureCall{"the flow step, some steps halved", [imp = t.flow_imp, halved] {
                                 for (const int n : halved)
                                   if (run_def.ntime == n) FLOW_RECALCULATE(StepFailure{});
                                 feature_call(imp);
                               }};
      t.step_output.push_back(FeatureCall{"the salinities of the step", look});
    });
    return u;
  }

  std::string console;
};

TEST_F(SalZooRun, SloshingFlatsKeepEverySalinityWithinTheirWatersOnEveryGridAndScheme) {
  for (const char* kind : {"cartesian", "telescoping", "triangles alternating", "nodes jittered"}) {
    const test::ZooGrid g = write_zoo_grid(dir.path(), test::zoo_kind(kind), flats());
    for (const char* time_scheme : {"TWO-LEVEL", "THREE-LEVEL"})
      for (const char* scheme : kSchemeNames) {
        SCOPED_TRACE(fmt::format("{}, {}, {}", kind, time_scheme, scheme));
        const Range r = run(g, scheme, time_scheme);
        ASSERT_EQ(r.status, 0) << console.substr(0, 3000);
        EXPECT_GE(r.lo, 10.0 - 0.01);
        EXPECT_LE(r.hi, 30.0 + 0.01);
        EXPECT_LE(r.drift, 1.0e-5);
      }
  }
}

// Water of one salinity stays at that salinity: the salt the three-level step remembers two
// back and one back sits in the water the flow's continuity of the step kept, also on a step
// that takes only its share of the memory of the last change, so that a uniform 20 ppt stays
// uniform where the steps change length and the bank dries and wets. The sloshing flats with
// steps 6, 7, 7, 20 and 33 recalculated (half, a quarter, then doubled back) stay at 20 ppt in
// every wet cell after every step, on every grid kind and with a first-order and two
// higher-order schemes, to 1e-4 ppt: the closure of the salt balance divides the roundings of
// the single-precision solve by the depth, and cells of 1 to 5 cm depart by up to 4e-5 ppt (20
// units in the last place of 20 ppt), with equal steps as with halved ones.
TEST_F(SalZooRun, UniformSalinityStaysUniformThroughHalvedThreeLevelSteps) {
  const std::vector<int> halved = {6, 7, 7, 20, 33};
  for (const char* kind : {"cartesian", "telescoping", "triangles alternating", "nodes jittered"}) {
    const test::ZooGrid g = write_zoo_grid(dir.path(), test::zoo_kind(kind), flats());
    for (const char* scheme : {"NONE", "EXPONENTIAL", "HOAB"}) {
      SCOPED_TRACE(fmt::format("{}, {}", kind, scheme));
      const Uniform u = run_uniform(g, scheme, halved);
      ASSERT_EQ(u.status, 0) << console.substr(0, 3000);
      EXPECT_GT(u.changed, 2) << "the steps did not change length";
      EXPECT_LE(u.worst, 1.0e-4) << u.where;
    }
  }
}

// One water of 20 ppt throughout, in every cell wet or dry (the case above keeps the water of
// the sloshing flats; the wet cells alone are looked at above): whatever the flow does, every
// face carries that water and every cell's volume follows the flow's continuity, the dry cells'
// by the three-level memory alone, so every salinity stays 20 ppt to the rounding of single
// precision (a unit of the last place, 1.9e-6 ppt, in a step; 2e-4 ppt leaves room for one in
// each of the run's 60 steps and the steps the front's opening recalculates, about a hundred). While the salt beyond a draining dry cell's salinities went to the dry cells
// around it, each taking the same change of salinity, the jittered nodes reached 20.0098 ppt in
// one holding a few micrometres.
TEST_F(SalZooRun, OneWaterStaysOneWaterInEveryCellWhileTheFlatsSloshAndDrain) {
  for (const char* kind : {"triangles alternating", "nodes jittered"}) {
    const test::ZooGrid g = write_zoo_grid(dir.path(), test::zoo_kind(kind), flats());
    for (const char* time_scheme : {"TWO-LEVEL", "THREE-LEVEL"})
      for (const char* scheme : {"NONE", "POWERLAW", "EXPONENTIAL", "GAMMA"}) {
        SCOPED_TRACE(fmt::format("{}, {}, {}", kind, time_scheme, scheme));
        const Range r = run(g, scheme, time_scheme, [](double) { return 20.0; });
        ASSERT_EQ(r.status, 0) << console.substr(0, 3000);
        EXPECT_NEAR(r.lo, 20.0, 2e-4);
        EXPECT_NEAR(r.hi, 20.0, 2e-4);
      }
  }
}

}  // namespace
}  // namespace zor
