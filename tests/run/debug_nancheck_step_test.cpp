// Debug mode in the flow step: a NaN in the momentum system is reported by the scan before the
// solve, and the solve that follows fails, so the step is repeated with halved steps until the
// run stops as divergent. Without debug mode the same run fails the same way, unreported.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/der_def.h"
#include "discretisation/feature.h"
#include "discretisation/grid_fixtures.h"
#include "flow/feature.h"
#include "grid/feature.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "solvers/feature.h"
#include "support/run_fixture.h"
#include "support/start_state.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

class DebugStep : public test::RunTest {
 protected:
  // A closed 6 x 4 basin of 1 m cells, 1 m deep, a 0.1 m step in the level at x = 3 m; one cell
  // whose Manning's n is NaN, so its bottom friction puts a NaN into the momentum diagonal.
  void start(bool debug) {
    test::flow_module_defaults();
    test::make_cartesian(std::vector<double>(6, 1.0), std::vector<double>(4, 1.0));
    auto& r = run_def;
    r.runmode = 2;
    r.dtime = r.dtime0 = r.dtime1 = 1.0;
    r.timeend = 1.0e9;
    r.debugmode = debug;
    // A constant eddy viscosity keeps the friction out of the face coefficients.
    hydro_def.iturb = 0;
    auto& g = grid_def;
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) = -1.0f;
    g.zbk.resize(g.ncellstot, g.nmaxfaces, 0.0f);
    test::init_flow_modules();
    fric_def.coefman.fill(0.025f);
    fric_def.coefman(nan_cell) = std::numeric_limits<float>::quiet_NaN();
    auto& f = flow_def;
    for (int i = 1; i <= g.ncellstot; ++i) f.p(i) = 9.81f * (g.x(i) < 3.0 ? 0.1f : 0.0f);
    hydro_def.ponding = true;
    test::complete_start_state();
  }

  // One step as the time loop runs it; the console output.
  std::string step_output() {
    ConsoleCapture con;
    FLOW_TIME_ADVANCE();
    EXPECT_THROW(FLOW_IMP(), FatalStop);
    return con.output();
  }

  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }

  const int nan_cell = 8;
};

TEST_F(DebugStep, NanInTheMomentumSystemIsReportedAndLeadsToTheRecovery) {
  start(true);
  const std::string out = step_output();
  // Each attempt reports the u diagonal of the cell before its solve; the failed solve halves
  // the step until it reaches 1/256 of the base step (eight attempts).
  EXPECT_GE(count(out, " spu(i)=NaN"), 1) << out;
  // The first report is the cell's own u diagonal, at the first outer iteration.
  const auto first = out.find("=NaN");
  ASSERT_NE(first, std::string::npos);
  ASSERT_GE(first, 7u);
  EXPECT_EQ(out.substr(first - 7, 11), " spu(i)=NaN") << out.substr(0, 2000);
  EXPECT_NE(out.find(" Cell ID: " + std::to_string(nan_cell)), std::string::npos);
  EXPECT_GE(count(out, "ERROR in solving the U-momentum equation"), count(out, " spu(i)=NaN"))
      << out;
  EXPECT_NE(out.find("ERROR: Model is divergent"), std::string::npos) << out;
  EXPECT_NE(diag_text().find(" spu(i)=NaN"), std::string::npos);
}

TEST_F(DebugStep, WithoutDebugModeTheSameSystemFailsUnreported) {
  start(false);
  const std::string out = step_output();
  EXPECT_EQ(count(out, "=NaN"), 0) << out;
  EXPECT_NE(out.find("ERROR: Model is divergent"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
