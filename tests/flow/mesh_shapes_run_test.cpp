// Whole runs on meshes of the shapes a mesh generator makes: a closed basin of 160 x 80 m, 2 m
// deep, its 10 m squares cut into two triangles, the interior node rows shifted alternately
// along x (triangles up to 121 and 129 degrees) or every interior node jittered; a seiche and
// still water under a uniform air pressure and an air pressure rising eastwards, at 10 s steps.
// (The fixture is local to this file: the mesh with nodes off the lattice belongs to the grid
// zoo of the test support once that holds it.) And a bay of 20 x 10 squares of 100 m cut along one
// diagonal, open to a level or a river along its west side, so that its north-west corner triangle
// has the open face and a wall, under winds and an air pressure.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {
namespace mesh_shapes {

// A lattice of ni x nj nodes `spacing` m apart whose node (i, j) (from 0) lies at node(i, j)
// and is `depth(i, j)` m deep, each square cut as `cut(i, j)` says (test::SquareCut), as the
// ".2dm" text with `strings` (node-string lines) after the elements.
using NodeAt = std::function<std::pair<double, double>(int, int)>;
std::string mesh_2dm(int ni, int nj, const NodeAt& node,
                     const std::function<double(int, int)>& depth,
                     const std::function<test::SquareCut(int, int)>& cut,
                     const std::string& strings = "") {
  const auto at = [&node](int i, int j) {
    const auto [x, y] = node(i, j);
    return std::array<double, 2>{x, y};
  };
  return test::lattice_mesh_2dm(
             ni, nj, at, [&depth](int i, int j) { return fmt::format("{:.6f}", depth(i, j)); },
             cut) +
         strings;
}

// The basin's node lattice: 17 x 9 nodes 10 m apart; `shift` moves the interior nodes of odd
// rows `shift` m east and those of even rows `shift` m west (squares cut from south-east to
// north-west then hold triangles of 121 degrees at 3 m, 129 at 4 m); `jitter` moves every
// interior node by a pseudo-random offset of up to 2.5 m along each axis.
struct BasinMesh {
  const char* name;
  double shift;
  bool jitter;
  double angle, tol;  // its largest angle (degrees) and how far it may lie from it
};

std::pair<double, double> basin_node(const BasinMesh& m, int i, int j) {
  double x = 10.0 * i, y = 10.0 * j;
  if (i == 0 || i == 16 || j == 0 || j == 8) return {x, y};
  x += j % 2 == 1 ? m.shift : -m.shift;
  if (m.jitter) {
    std::uint32_t h =
        static_cast<std::uint32_t>(i * 73856093u) ^ static_cast<std::uint32_t>(j * 19349663u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    x += 2.5 * ((h % 1001) / 500.0 - 1.0);
    y += 2.5 * (((h / 1001) % 1001) / 500.0 - 1.0);
  }
  return {x, y};
}

// The largest angle (degrees) of the triangles of the grid read.
double largest_angle() {
  const auto& g = grid_def;
  double worst = 0.0;
  for (int c = 1; c <= g.ncells; ++c) {
    if (g.ncface(c) != 3) continue;
    for (int a = 1; a <= 3; ++a) {
      const int n0 = g.cell2node(c, a), n1 = g.cell2node(c, a % 3 + 1),
                n2 = g.cell2node(c, (a + 1) % 3 + 1);
      const double ux = g.xnode(n1) - g.xnode(n0), uy = g.ynode(n1) - g.ynode(n0);
      const double vx = g.xnode(n2) - g.xnode(n0), vy = g.ynode(n2) - g.ynode(n0);
      const double cosang = (ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy);
      worst = std::max(worst, std::acos(cosang) * 180.0 / 3.14159265358979);
    }
  }
  return worst;
}

// A forcing of the basin: a seiche from the level 1e-3 (x - 80) m, or still water under an air
// pressure p0 + G x (mbar, Pa/m) or a wind from the west.
struct Forcing {
  const char* name;
  bool seiche;
  double p0_mbar, G, wind;
};

class MeshShapes : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
  }

  std::string forcing_cards(const Forcing& f) {
    if (f.wind > 0.0) {
      test::write_file(d + "wind.tsd",
                       fmt::format("\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                                   "0.0 {} {}\n36000.0 {} {}\n",
                                   f.wind, wind_from, f.wind, wind_from));
      return "WIND_INPUT_CURVE wind.tsd\n";
    }
    if (f.p0_mbar == 0.0) return "";
    std::string s;
    for (int snapshot = 0; snapshot < 2; ++snapshot)
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
          s += fmt::format("0.0 0.0 {}\n", f.p0_mbar + f.G * (-20.0 + 50.0 * col) / 100.0);
    test::write_file(d + "met.dat", s);
    return "WIND_PRESSURE_SINGLE_FILE met.dat\n"
           "WIND_PRESSURE_GRID_PARAM 3 5 100.0 -20.0 50.0 50.0\n"
           "WIND_TIME_INCREMENT 20 hrs\n";
  }

  // Runs the cards; returns 0 when the run ended, 1 when it stopped; the speeds at the end.
  int run(const std::string& cards, bool seiche) {
    test::write_file(d + "m.zrcards", cards);
    return test::run_program_with(d + "m.zrcards", console, [&](FeatureTable& t) {
      // The seiche starts from the tilted level once the run is set up: the start state
      // completed again from it, as the set-up completes the start state.
      if (seiche)
        t.initialise = FeatureCall{"the seiche's start", [] {
                                     FLOW_INIT();
                                     auto& f = flow_def;
                                     const auto& g = grid_def;
                                     for (int i = 1; i <= g.ncells; ++i) {
                                       f.p(i) = static_cast<float>(kGravD * 1e-3 * (g.x(i) - 80.0));
                                       f.h(i) = f.p(i) / kGrav - g.zb(i);
                                     }
                                     FLOW_WETDRY();
                                     FLOW_GRAD_INTERP();
                                     FLOW_CONVFLUX();
                                   }};
      t.flow_dealloc = FeatureCall{"the end state", [&] {
                                     const auto& f = flow_def;
                                     const auto& g = grid_def;
                                     speed.clear();
                                     for (int i = 1; i <= g.ncells; ++i)
                                       speed.push_back(std::hypot(f.u(i), f.v(i)));
                                     angle = largest_angle();
                                   }};
    });
  }

  double fastest() const {
    return speed.empty() ? -1.0 : *std::max_element(speed.begin(), speed.end());
  }
  int fastest_cell() const {
    return static_cast<int>(std::max_element(speed.begin(), speed.end()) - speed.begin()) + 1;
  }
  // What the run printed from its stop on.
  std::string stop_line() const {
    const auto p = console.find("ERROR");
    return p == std::string::npos ? std::string() : console.substr(p, 400);
  }

  std::string d, console;
  std::vector<double> speed;
  double angle = 0.0;
  double wind_from = 270.0;
};

// Each mesh of the basin under each forcing runs, and still water stays still. Before the
// level's operator took a cell's own skewness terms with the gradient it forms (and the wind's
// share of the operator likewise), the obtuse triangles beside the walls fed their gradient
// back into itself and the run stopped within a minute: under a uniform air pressure at 121
// and 129 degrees and on jittered nodes, under 1 Pa/m and the wind likewise, the seiche at 129
// degrees and on jittered nodes. Measured at 2 h: the seiche leaves 2e-8 to 5e-8 m/s, still
// water under 1010 mbar and 1 Pa/m at most 1e-5 m/s, under the wind 1.1e-4 m/s (121 degrees),
// 1.3e-4 m/s (129) and 8.8e-5 m/s (jittered nodes), where the Cartesian grid holds 3e-8 m/s:
// the mesh's wind still wants the face fluxes and the cells to take the stress on the same
// faces.
TEST_F(MeshShapes, ObtuseTrianglesBesideWallsRunUnderEveryForcing) {
  // acos(-6 / sqrt(136)) = 120.96 and acos(-8 / sqrt(164)) = 128.66 degrees; the jittered nodes
  // make angles between 130 and 150 degrees.
  const BasinMesh meshes[] = {{"rows +-3 m", 3.0, false, 120.96, 0.05},
                              {"rows +-4 m", 4.0, false, 128.66, 0.05},
                              {"jittered", 0.0, true, 140.0, 10.0}};
  // A seiche of 0.08 m starts at some 0.2 m/s and 2 h of friction leave it well below 4e-4 m/s;
  // still water under an air pressure keeps the rounding of its levels.
  // The faults showed within a minute: the runs are kept short.
  struct Case {
    Forcing forcing;
    const char* hours;
    double still;  // m/s
  };
  const Case cases[] = {{{"seiche", true, 0, 0, 0}, "1.0", 4e-4},
                        {{"uniform 1010 mbar", false, 1010.0, 0.0, 0.0}, "0.5", 2e-5},
                        {{"1 Pa/m", false, 1010.0, 1.0, 0.0}, "0.5", 2e-5},
                        {{"20 m/s wind", false, 0.0, 0.0, 20.0}, "1.0", 2e-4}};
  for (const BasinMesh& m : meshes) {
    test::write_file(d + "m.2dm", mesh_2dm(
                                      17, 9, [&m](int i, int j) { return basin_node(m, i, j); },
                                      [](int, int) { return 2.0; },
                                      [](int, int) { return test::SquareCut::se_nw; }));
    for (const Case& c : cases) {
      const Forcing& f = c.forcing;
      const std::string what = std::string(m.name) + ", " + f.name;
      const std::string cards = "GRID_FILE m.2dm\n" + forcing_cards(f) +
                                "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN " + c.hours +
                                " hrs\nDURATION_RAMP 0.25 hrs\n"
                                "HYDRO_TIMESTEP 10 sec\nMANNINGS_N_CONSTANT 0.025\n"
                                "WATER_DENSITY 1025 kg/m^3\nEND_PARAMETERS\n";
      ASSERT_EQ(run(cards, f.seiche), 0) << what << "\n" << stop_line();
      EXPECT_NEAR(angle, m.angle, m.tol) << what;
      EXPECT_LT(fastest(), c.still)
          << what << ": cell " << fastest_cell() << " moves at " << fastest() << " m/s";
    }
  }
}

// The bay: 20 x 10 squares of 100 m cut from south-west to north-east, 6 m deep in the west
// to 2 m in the east, its west side a level string (0 m) or a river (10 m^3/s), or a river
// (10 m^3/s) on the corner triangle's open face alone. Its north-west corner triangle has the
// open face, a wall and one face to another cell. Before the ghosts carried the air-pressure
// head and the coordinates of the wind's operator along the face normal only, every run stopped
// within 20 minutes with that triangle's current beyond 10 m/s, a 0.1 m/s wind and a uniform
// 1010 mbar among them. Cut the other way (south-east to north-west) the corner triangle at the
// south-west holds the open face and a wall instead. Measured at 1 h, either cut: the fastest
// current 0.052-0.054 m/s under the wind from 180, 0.038-0.040 from 225, 0.006 from 270, 0.002
// or less under the weak wind and the uniform pressure; with the river on the corner face alone
// the winds from 180 and 225 leave the same, and under the other forcings the fastest cell is
// the corner triangle carrying its inflow, 10 m^3/s through 100 m of face 6 m deep (0.017 m/s).
TEST_F(MeshShapes, ACornerTriangleWithAnOpenFaceAndAWallRunsUnderWindAndAirPressure) {
  struct Case {
    const char* name;
    double wind, from, p0;
  };
  const Case forcings[] = {{"10 m/s from 270", 10, 270, 0},
                           {"10 m/s from 180", 10, 180, 0},
                           {"10 m/s from 225", 10, 225, 0},
                           {"0.1 m/s from 270", 0.1, 270, 0},
                           {"1010 mbar", 0, 0, 1010}};
  // The open side: the level or the river along the whole west side, or the river on the
  // corner triangle's open face alone.
  struct Side {
    const char* name;
    bool river, corner;
  };
  const Side sides[] = {
      {"level", false, false}, {"river", true, false}, {"river at the corner", true, true}};
  std::string ns = "NS";
  for (int j = 0; j <= 10; ++j)
    ns += " " + std::string(j == 10 ? "-" : "") + std::to_string(j * 21 + 1);
  for (const test::SquareCut cut : {test::SquareCut::sw_ne, test::SquareCut::se_nw}) {
    // The corner triangle's open face: the west side's northmost face on the cut "/", its
    // southmost on the cut "\".
    const std::string corner = cut == test::SquareCut::sw_ne ? "NS 190 -211\n" : "NS 1 -22\n";
    for (const Side& side : sides) {
      // One node string: the whole west side or the corner face (strings may not overlap).
      test::write_file(d + "m.2dm",
                       mesh_2dm(
                           21, 11,
                           [](int i, int j) {
                             return std::pair<double, double>{100.0 * i, 100.0 * j};
                           },
                           [](int i, int) { return 6.0 - 4.0 * i / 20.0; },
                           [cut](int, int) { return cut; }, side.corner ? corner : ns + "\n"));
      for (const Case& c : forcings) {
        const std::string what =
            std::string(cut == test::SquareCut::sw_ne ? "cut /, " : "cut \\, ") + side.name + ", " +
            c.name;
        wind_from = c.from;
        const std::string bnd = std::string("BOUNDARY_BEGIN\n NODESTRING m.2dm 1\n") +
                                (side.river ? " FLUX_BEGIN\n  FLUX_CONSTANT 10.0 m^3/s\n FLUX_END\n"
                                            : " WSE_BEGIN\n  WSE_CONSTANT 0.0 m\n WSE_END\n") +
                                "BOUNDARY_END\n";
        const std::string cards = "GRID_FILE m.2dm\n" + bnd +
                                  forcing_cards({c.name, false, c.p0, 0.0, c.wind}) +
                                  "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                                  "DURATION_RUN 1.0 hrs\nDURATION_RAMP 0.25 hrs\n"
                                  "HYDRO_TIMESTEP 60 sec\nMANNINGS_N_CONSTANT 0.025\n"
                                  "WATER_DENSITY 1025 kg/m^3\nEND_PARAMETERS\n";
        ASSERT_EQ(run(cards, false), 0) << what << "\n" << stop_line();
        EXPECT_LT(fastest(), 0.3) << what << ": cell " << fastest_cell() << " moves at "
                                  << fastest() << " m/s";
      }
    }
  }
}

}  // namespace mesh_shapes
}  // namespace
}  // namespace zor
