// A whole run on a 2dm mesh: the card file names a mesh, the program reads the mesh beside the
// card file, builds its geometry and runs to the end.
#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "grid/mesh_fixture.h"
#include "run/program.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::MeshTest;

TEST_F(MeshTest, RunOnAMeshSetsUpTheWholeGrid) {
  // Two 100 m squares, each cut into two triangles, 2 m deep; a nodestring on the west side.
  //   4 +----+----+ 6
  //     |  / |  / |        node 5 in the middle of the north side
  //   1 +----+----+ 3      nodes 1 2 3 along the south side at x = 0, 100, 200
  test::write_file(dir / "case.2dm",
                   "MESH2D\n"
                   "ND 1 0 0 2\nND 2 100 0 2\nND 3 200 0 2\n"
                   "ND 4 0 100 2\nND 5 100 100 2\nND 6 200 100 2\n"
                   "E3T 1 1 2 4 1\nE3T 2 2 5 4 1\nE3T 3 2 3 5 1\nE3T 4 3 6 5 1\n"
                   "NS 4 -1\n");
  test::write_file(dir / "case.zrcards",
                   "GRID_FILE case.2dm\n"
                   "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN 1.0 hrs\n"
                   "HYDRO_TIMESTEP 900.0 sec\nEND_PARAMETERS\n");
  const std::string card = (dir / "case.zrcards").string();
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();

  const auto& g = grid_def;
  EXPECT_EQ(g.igridtype, 2);
  EXPECT_EQ(g.ncells, 4);
  EXPECT_EQ(g.ncellspoly, 4);
  EXPECT_EQ(g.ncellsfull, 6);
  // One nodestring ghost, then the five other boundary faces.
  EXPECT_EQ(g.ncellstot, 4 + 1 + 5);
  EXPECT_EQ(g.cell2cell(1, 3), 5);
  EXPECT_FLOAT_EQ(g.areaavg, 5000.0f);
  for (int i = 1; i <= g.ncells; ++i) {
    EXPECT_FLOAT_EQ(g.areap(i), 5000.0f) << "cell " << i;
    EXPECT_FLOAT_EQ(g.zb(i), -2.0f) << "cell " << i;
    for (int k = 1; k <= g.ncface(i); ++k) {
      EXPECT_GT(g.dsxy(i, k), 0.0f) << "cell " << i << " face " << k;
      EXPECT_EQ(g.cell2cell(g.cell2cell(i, k), g.llec2llec(i, k)), i);
    }
  }
  EXPECT_EQ(g.zbk.size(1), g.ncellstot);
  EXPECT_EQ(g.dzbx.size(), g.ncellstot);
}

}  // namespace
}  // namespace zor
