// Whole runs in quasi-3D mode on the dam break of the example: the mode without its terms in
// the flow changes nothing, with them the flow does not depend on the thread count, and a lake
// at rest writes still layers and one profile line per observation cell and output time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "output/output_test_util.h"
#include "physics/feature.h"
#include "run/program.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

// The water levels and currents a run wrote at 0 s and at its end.
struct State {
  std::vector<double> p, u;
};

class Q3dRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
    header = test::write_dambreak(d) + "MANNINGS_N_CONSTANT 0.025\n";
  }
  // Replaces the initial levels by one level west and one east of x = 100 m.
  void levels(float west, float east) {
    LevelDescription level;
    level.step = true;
    level.xstep = 100.0;
    level.west = west;
    level.east = east;
    ASSERT_EQ(initcond_write_file(d + "dam_init.h5", initcond_levels(40, 3, 5.0, 5.0, level)), "");
  }
  // Runs the case for the given seconds with the extra cards, writing levels and currents at
  // the start and the end.
  void run(const std::string& extra, State& s, int seconds = 20) {
    const std::string end = std::to_string(seconds / 3600.0);
    const std::string cards = header + "DURATION_RUN " + std::to_string(seconds) +
                              " sec\nHYDRO_TIMESTEP 2.0 sec\nTIME_LIST_1 1 0.0 " + end + " " + end +
                              "\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" + extra +
                              "END_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
    // A solution file left by the last run would be continued from its last time.
    for (const char* f : {"dam_sol.h5", "dam_eta.txt", "dam_u.txt", "dam_v.txt", "dam_velpro.txt"})
      std::filesystem::remove(d + f);
    const std::string card = d + "dam.zrcards";
    q3d_def = Q3dDef{};
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    ASSERT_EQ(zor_main(2, argv), 0) << con.output();
    s.p = test::h5_numbers(d + "dam_sol.h5", "/Simulation/Water_Elevation/Values");
    s.u = test::h5_numbers(d + "dam_sol.h5", "/Simulation/Current_Velocity/Values");
    ASSERT_EQ(s.p.size(), 2u * 120u) << con.output();
    ASSERT_EQ(s.u.size(), 2u * 2u * 120u);
  }
  static double max_diff(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) m = std::max(m, std::fabs(a[k] - b[k]));
    return m;
  }
  std::string d, header;
};

TEST_F(Q3dRun, WithoutItsTermsTheModeLeavesTheFlowAlone) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  State bare, off, on;
  run("", bare);
  run("QUASI3D_MODE ON\nQUASI3D_TO_FLOW OFF\nTRANSVERSE_PROFILE LINEAR\n", off);
  EXPECT_EQ(off.p, bare.p);
  EXPECT_EQ(off.u, bare.u);
  // The coefficients were still formed: the running water disperses momentum.
  const auto& q = q3d_def;
  EXPECT_GT(*std::max_element(q.f3dxx.data() + 0, q.f3dxx.data() + 120), 1.0e-6f);
  run("QUASI3D_MODE ON\n", on);
  EXPECT_GT(max_diff(on.u, bare.u), 1.0e-6);  // and with the terms they reach the flow
}

// The dam breaks onto a dry bed (1 m of water west of the dam): in 10 s the front would run about
// 60 m, so in 6 s the cells beyond x = 185 m stay dry.
TEST_F(Q3dRun, SameFlowOnOneAndFourThreadsAndDryCellsWithoutDispersion) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  levels(0.0f, -1.5f);
  State one, four;
  const std::string cards = "QUASI3D_MODE ON\nTRANSVERSE_PROFILE LINEAR\nSTREAMWISE_PROFILE ";
  for (const char* profile : {"LOG"}) {
    SCOPED_TRACE(profile);
    run(cards + profile + "\nNUM_THREADS 1\n", one, 6);
    run(cards + profile + "\nNUM_THREADS 4\n", four, 6);
    EXPECT_LT(max_diff(one.p, four.p), 1.0e-5);
    EXPECT_LT(max_diff(one.u, four.u), 1.0e-5);
    const auto& q = q3d_def;
    int dry = 0;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      if (grid_def.x(i) > 185.0) {
        ++dry;
        EXPECT_EQ(q.f3dxx(i), 0.0f) << "cell " << i;
        EXPECT_EQ(q.f3dxy(i), 0.0f) << "cell " << i;
        EXPECT_EQ(q.f3dyy(i), 0.0f) << "cell " << i;
      }
    }
    EXPECT_EQ(dry, 9);
    EXPECT_GT(*std::max_element(q.f3dxx.data() + 0, q.f3dxx.data() + 120), 1.0e-6f);
  }
}

TEST_F(Q3dRun, LakeAtRestWritesStillLayersAndStationProfiles) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  levels(0.5f, 0.5f);
  State s;
  run("QUASI3D_MODE ON\nGLOBAL_VERTICAL_GRID_NUMBER 10\nSTATION_VERTICAL_GRID_NUMBER 5\n"
      "TIME_SERIES_INCREMENT 10.0\nELEV_OBS_CELLS_BEGIN\n50\n60\n70\nELEV_OBS_CELLS_END\n",
      s, 30);
  const std::string vel = d + "dam_sol.h5";
  std::set<std::string> names;
  std::istringstream in(test::run_command({"h5dump", "-n", vel}));
  std::string kind, path;
  while (in >> kind) {
    if (kind != "group") continue;
    in >> path;
    const std::string top = "/Simulation/";
    if (path.rfind(top, 0) == 0 && path.find('/', top.size()) == std::string::npos)
      names.insert(path.substr(top.size()));
  }
  for (const char* n : {"f3dxx", "f3dxy", "f3dyy", "f3du", "f3dv"})
    EXPECT_TRUE(names.count(n)) << n;
  for (int k = 1; k <= 10; ++k) {
    const std::string lay = "Current_Velocity_Lay" + std::to_string(k);
    ASSERT_TRUE(names.count(lay)) << lay;
    EXPECT_TRUE(names.count(lay + "_mag")) << lay;
    const auto v = test::h5_numbers(vel, "/Simulation/" + lay + "/Values");
    ASSERT_EQ(v.size(), 2u * 120u * 2u) << lay;  // two output times, x and y per cell
    for (double x : v) ASSERT_EQ(x, 0.0) << lay;
  }
  EXPECT_FALSE(names.count("Current_Velocity_Lay11"));
  // Series at 0, 10, 20 and 30 s: three cells, one line each, 5 levels of u and v.
  std::ifstream pro(d + "dam_velpro.txt");
  ASSERT_TRUE(pro.good());
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(pro, line))
    if (!line.empty() && line[0] != '%') lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u * 3u);
  for (const auto& l : lines) {
    std::istringstream w(l);
    std::vector<double> x;
    double a = 0.0;
    while (w >> a) x.push_back(a);
    ASSERT_EQ(x.size(), 2u + 5u + 12u + 10u) << l;
    EXPECT_EQ(x[1], 1.0) << l;          // the log profile
    EXPECT_NEAR(x[2], 1.5, 1e-4) << l;  // depth
    for (std::size_t k = 19; k < x.size(); ++k) EXPECT_EQ(x[k], 0.0) << l;
  }
}

}  // namespace
}  // namespace zor
