// Whole flow runs with the closures switched on: the decay of a uniform current in a flume
// full of stems, against the analytic solution of du/dt = -K u^2; and a dam break under the
// mixing-length model, whose wall distance is renewed every step and whose flow does not depend
// on the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/feature.h"
#include "physics/dataset_file.h"
#include "physics/distance2wall.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "solvers/feature.h"
#include "support/flow_compare.h"
#include "support/run_fixture.h"
#include "support/start_state.h"
#include "util/card_file.h"
#include "util/feature.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

using Field = std::function<float(double x, double y)>;

class ClosureRuns : public test::RunTest {
 protected:
  void TearDown() override {
    omp_set_num_threads(1);
    RunTest::TearDown();
  }

  static void defaults() {
    HYDRO_DEFAULTS();
    SOLVER_DEFAULTS();
    FRIC_DEFAULTS();
    VEG_DEFAULTS();
    BND_DEFAULTS();
    WIND_DEFAULTS();
    DERIV_DEFAULTS();
  }

  // One vegetation card line offered as the card loop does.
  static void veg_card(const std::string& line) {
    card_file_set_text("case.zrcards", line + "\n");
    std::string l;
    card_next_line(l);
    bool found = false;
    VEG_CARDS(l.substr(0, l.find(' ')), found);
    ASSERT_TRUE(found) << line;
  }

  // Start-up on the grid in grid_def with bed zb, water level eta and a uniform current u0
  // eastward; frictionless bed and walls. `init` runs between the module set-up and the
  // completion of the initial state (the vegetation set-up).
  void start(double dt, const Field& zb, const Field& eta, float u0,
             const std::function<void()>& init = {}) {
    auto& r = run_def;
    r.runmode = 2;
    r.dtime = r.dtime0 = r.dtime1 = dt;
    r.timeend = 1.0e9;
    auto& g = grid_def;
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = zb(g.x(i), g.y(i));
    g.zbk.resize(g.ncellstot, g.nmaxfaces, 0.0f);
    g.idactive.resize_bounds(0, g.ncellsfull, 0);
    for (int n = 1; n <= g.ncellsfull; ++n) g.idactive(n) = n;
    BND_INIT();
    SOLVER_ALLOC();
    HYDRO_INIT();
    INTP_SETUP();
    DERIV_INIT();
    {
      ConsoleCapture quiet;  // no friction input: the constant roughness warning
      FRIC_INIT();
    }
    WIND_INIT();
    fric_def.coefman.fill(0.0f);
    fric_def.wallfric = false;
    if (init) init();

    auto& f = flow_def;
    for (int i = 1; i <= g.ncellstot; ++i) {
      f.p(i) = 9.81f * eta(g.x(i), g.y(i));
      f.u(i) = u0;
    }
    hydro_def.ponding = true;
    test::complete_start_state();
  }

  static void step() {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    UPDATE();
  }
};

// A closed flume 10 km long and 300 m wide (100 m cells), 1 m deep, frictionless, with 2 stems
// per m^2 of 6.4 mm diameter and 1 m height everywhere, the water moving at u0 = 1 m/s. Away
// from the ends (the closed ends are felt only within sqrt(g h) t = 1.9 km after 600 s) the
// drag alone slows the current: h du/dt = -0.5 fac cd D min(hv, h)^2 N / h |u| u, so
//   u(t) = u0 / (1 + K u0 t),  K = 0.5 x 0.75 x 1.0 x 0.0064 x 2 / 1 = 0.0048 1/m,
// and after 600 s (120 steps of 5 s) u = 1 / 3.88 = 0.2577 m/s.
TEST_F(ClosureRuns, CurrentInAVegetatedFlumeDecaysAsTheDragLawSays) {
  defaults();
  test::make_cartesian(std::vector<double>(100, 100.0), std::vector<double>(3, 100.0));
  const std::string file = (dir / "stems.h5").string();
  test::write_scalar_dataset(file, "Vegetation/Stem_Density",
                             std::vector<float>(grid_def.ncellsfull, 2.0f));
  start(
      5.0, [](double, double) { return -1.0f; }, [](double, double) { return 0.0f; }, 1.0f,
      [&] {
        veg_card("INCLUDE_VEGETATION ON");
        veg_card("VEGETATION_HEIGHT 1.0");
        veg_card("VEGETATION_DIAMETER 0.0064");
        veg_card("VEGETATION_STEM_DENSITY " + file + " Vegetation/Stem_Density");
        ASSERT_TRUE(veg_def.vegon);
        VEG_INIT();
      });
  {
    ConsoleCapture quiet;
    for (int s = 0; s < 120; ++s) step();
  }
  const double expected = 1.0 / (1.0 + 0.0048 * 600.0);
  EXPECT_NEAR(expected, 0.2577, 1e-4);
  for (const int c : {30, 50, 70}) {
    const int i = test::cart_cell(c, 2);
    EXPECT_NEAR(flow_def.u(i), expected, 0.02 * expected) << "column " << c;
    EXPECT_NEAR(flow_def.v(i), 0.0f, 1e-4f);
  }
}

// The dam break of the example (40 x 3 cells of 5 m, bed 1 m below datum, the level 1 m west of
// x = 100 m and 0.2 m east of it) under the mixing-length model. Only the wall ghosts are dry,
// so the wall distance is the distance to the nearest wall: 5 - 2.5 = 2.5 m in the rows along
// the walls and the end columns, 10 - 2.5 = 7.5 m in the middle row. Every step renews it (a
// marker written before the step is gone after it), and 1 and 4 threads give the same flow.
TEST_F(ClosureRuns, MixingLengthDamBreakRenewsTheWallDistanceAndAgreesOnFourThreads) {
  test::FlowSnapshot one_thread;
  for (const int threads : {1, 4}) {
    grid_def = GridDef{};
    flow_def = FlowDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    omp_set_num_threads(threads);
    defaults();
    hydro_def.iturb = 4;  // MIXING-LENGTH
    run_def.nthreads = threads;
    test::make_cartesian(std::vector<double>(40, 5.0), std::vector<double>(3, 5.0));
    start(
        2.0, [](double, double) { return -1.0f; },
        [](double x, double) { return x < 100.0 ? 1.0f : 0.2f; }, 0.0f);
    ASSERT_EQ(hydro_def.iturb, 4);
    auto& f = flow_def;
    const auto& g = grid_def;
    ASSERT_EQ(f.dwall.size(), g.ncellstot);
    EXPECT_FLOAT_EQ(f.dwall(test::cart_cell(20, 1)), 2.5f);
    EXPECT_FLOAT_EQ(f.dwall(test::cart_cell(20, 3)), 2.5f);
    EXPECT_FLOAT_EQ(f.dwall(test::cart_cell(20, 2)), 7.5f);
    EXPECT_FLOAT_EQ(f.dwall(test::cart_cell(1, 2)), 2.5f);
    {
      ConsoleCapture quiet;
      for (int s = 0; s < 20; ++s) {
        for (int i = 1; i <= g.ncells; ++i) f.dwall(i) = -7.0f;
        step();
        int renewed = 0;
        for (int i = 1; i <= g.ncells; ++i) renewed += f.dwall(i) >= 2.5f ? 1 : 0;
        ASSERT_EQ(renewed, g.ncells) << "step " << s + 1;
      }
    }
    // The mixing length reached the viscosity: the middle row differs from the wall rows where
    // the current shears, and no value is at the dry-cell floor.
    for (int i = 1; i <= g.ncells; ++i) EXPECT_GT(f.vis(i), 1e-6f) << "cell " << i;
    if (threads == 1)
      one_thread.take();
    else
      one_thread.expect_same(1e-5);
  }
}

}  // namespace
}  // namespace zor
