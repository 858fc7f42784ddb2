// Whole runs of a river on the east side of a small mesh basin: 12 x 5 nodes 50 m apart (550 m
// by 200 m), the bed 1 m below the still water in the west falling to 3 m in the east, its
// squares cut into right triangles along either diagonal or kept whole. The river's node string
// runs along the whole east side, so that its end triangles have a wall for their other outer
// face, or stops a square short of each corner. Every case takes the river's discharge: 2 m^3/s
// for an hour raise the basin by 7200 / 110000 = 0.06545 m; and the river flows in at right
// angles to its face, towards the west, unless a card turns it.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {
namespace mesh_river {

constexpr int kNodesX = 12, kNodesY = 5, kSpacing = 50;
constexpr double kDischarge = 2.0;                                     // m^3/s
constexpr double kArea = 50.0 * (kNodesX - 1) * 50.0 * (kNodesY - 1);  // 110000 m^2

class MeshRiverRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    omp_set_num_threads(2);
  }
  // Writes the mesh (its node string last) and the card file; sets the run up.
  void start(test::SquareCut cut, const std::string& nodestring, const std::string& direction) {
    const std::string d = dir.path().string() + "/";
    const auto depth = [](int i, int) { return std::to_string(1.0 + 2.0 * i / (kNodesX - 1)); };
    test::write_file(d + "river.2dm", test::lattice_mesh_2dm(kNodesX, kNodesY, kSpacing, depth,
                                                             [cut](int, int) { return cut; }) +
                                          "NS " + nodestring + "\n");
    test::write_file(d + "river.zrcards",
                     "GRID_FILE river.2dm\nSTARTING_DATE_TIME 2013-06-17 00:00:00\n"
                     "DURATION_RUN 1.0 hrs\nDURATION_RAMP 0.0 hrs\nHYDRO_TIMESTEP 60 sec\n"
                     "BOUNDARY_BEGIN\n NODESTRING river.2dm 1\n FLUX_BEGIN\n"
                     "  FLUX_CONSTANT 2.0 m^3/s\n" +
                         direction + " FLUX_END\nBOUNDARY_END\nEND_PARAMETERS\n");
    ConsoleCapture quiet;
    test::set_up_program(d + "river.zrcards");
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  // Water above the bed of every cell (m^3).
  static double water() {
    const auto& g = grid_def;
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      v += std::max(0.0, flow_def.p(i) / 9.81 - g.zb(i)) * g.areap(i);
    return v;
  }
};

// Both diagonals, whole squares, a string short of the corners, and a direction given on the
// card (270 degrees, from the east: the same as by default here).
TEST_F(MeshRiverRun, ARiverDeliversItsDischargeOnEveryMeshAndFlowsInAtRightAngles) {
  const std::string whole = "12 24 36 48 -60", short_of_corners = "24 36 -48";
  struct Case {
    const char* what;
    test::SquareCut cut;
    std::string nodes, direction;
  };
  const Case cases[] = {
      {"triangles, diagonal SW-NE", test::SquareCut::sw_ne, whole, ""},
      {"triangles, diagonal SE-NW", test::SquareCut::se_nw, whole, ""},
      {"triangles, SE-NW, INFLOW_DIRECTION 270", test::SquareCut::se_nw, whole,
       "  INFLOW_DIRECTION 270\n"},
      {"quadrilaterals", test::SquareCut::whole, whole, ""},
      {"triangles, string short of the corners", test::SquareCut::sw_ne, short_of_corners, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    start(c.cut, c.nodes, c.direction);
    ASSERT_EQ(bnd_def.nfluxbnd, 1);
    // Into the domain at right angles to the east faces: along -x.
    const double dir = bnd_def.fluxbnd(1).inflowdir * 3.14159265358979 / 180.0;
    EXPECT_NEAR(std::cos(dir), -1.0, 1e-6);
    EXPECT_NEAR(std::sin(dir), 0.0, 1e-3);
    const double v0 = water();
    std::string out;
    ASSERT_NO_THROW(out = test::step_quietly_to_end()) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_NEAR((water() - v0) / kArea, kDischarge * 3600.0 / kArea, 0.001);
    float vmax = 0.0f;
    for (int i = 1; i <= grid_def.ncells; ++i)
      vmax = std::max({vmax, std::fabs(flow_def.u(i)), std::fabs(flow_def.v(i))});
    // 2 m^3/s through a mouth 200 m wide and 3 m deep: some mm/s, nowhere a jet.
    EXPECT_LT(vmax, 0.05f);
  }
}

}  // namespace mesh_river
}  // namespace
}  // namespace zor
