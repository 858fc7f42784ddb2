// Grid defaults and the copies between active-cell and full-grid arrays.
#include "grid/grid_def.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "flow/flow_def.h"
#include "grid/mesh_fixture.h"

namespace zor {
namespace {

class GridDefTest : public ::testing::Test {
 protected:
  void SetUp() override { GRID_DEFAULTS(); }
};

TEST_F(GridDefTest, DefaultsSetCountsDirectionTablesAndLocalProjection) {
  grid_def.ncells = 7;  // defaults must reset whatever a previous run left
  grid_def.gridangle = 12.0f;
  grid_def.depthpath = "Grid/Dep";
  grid_def.gridfile = "/runs/bay_grid.h5";  // named by the run control before the defaults
  grid_def.telfile = "/runs/bay.tel";
  GRID_DEFAULTS();
  EXPECT_EQ(grid_def.gridfile, "/runs/bay_grid.h5");
  EXPECT_EQ(grid_def.telfile, "/runs/bay.tel");
  EXPECT_EQ(grid_def.depthpath, "");
  const auto& g = grid_def;
  EXPECT_EQ(g.ncells, 0);
  EXPECT_EQ(g.ncellstot, 0);
  EXPECT_EQ(g.ncellsfull, 0);
  EXPECT_EQ(g.nmaxfaces, 4);
  EXPECT_EQ(g.nstencx, 2);
  EXPECT_EQ(g.nstency, 2);
  EXPECT_EQ(g.nmaxcellnode, 4);
  EXPECT_EQ(g.igridtype, 0);
  EXPECT_FALSE(g.is_mesh());
  EXPECT_EQ(g.gridangle, 0.0f);
  // Opposite of north, east, south, west is south, west, north, east.
  const int opp[4] = {3, 4, 1, 2};
  const float sign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(g.idiropp(d), opp[d - 1]) << "direction " << d;
    EXPECT_EQ(g.dirsign(d), sign[d - 1]) << "direction " << d;
  }
  EXPECT_EQ(g.gridproj.hdatum, 2);
  EXPECT_EQ(g.gridproj.hsystem, 22);
  EXPECT_EQ(g.gridproj.zone, 0);
  EXPECT_EQ(g.gridproj.hunits, 2);
  EXPECT_EQ(g.gridproj.vdatum, 9);
  EXPECT_EQ(g.gridproj.vunits, 2);
  EXPECT_EQ(g.gridproj.voffset, 0.0f);
  EXPECT_TRUE(g.hprojstr.empty());
  EXPECT_TRUE(g.vprojstr.empty());
}

// A 3 x 4 full grid (12 cells) with full-grid cells 2, 7 and 12 inactive, so 9 active cells
// numbered in file order; two ghost cells 10 and 11 follow.
class MapTest : public GridDefTest {
 protected:
  void SetUp() override {
    GRID_DEFAULTS();
    auto& g = grid_def;
    g.ncellsfull = 12;
    g.ncells = 9;
    g.ncellstot = 11;
    g.idactive.resize_bounds(0, 12, 0);
    const int inactive[] = {2, 7, 12};
    int k = 0;
    for (int n = 1; n <= 12; ++n) {
      bool off = false;
      for (int m : inactive) off = off || m == n;
      if (!off) g.idactive(n) = ++k;
    }
    src.resize(11);
    for (int i = 1; i <= 11; ++i) src(i) = 10.0f * i;
    flow_def = FlowDef{};
    flow_def.iwet.resize(11, 1);
  }
  Array1<float> src;
};

TEST_F(MapTest, ToFullPutsNoValueExactlyAtInactiveCells) {
  Array1<float> full;
  MAP_TO_FULL(flow_def.iwet, src, full, 1);
  ASSERT_EQ(full.size(), 12);
  // Full-grid cell -> active cell: 1->1, 3->2, 4->3, 5->4, 6->5, 8->6, 9->7, 10->8, 11->9.
  const float expect[12] = {10, -999, 20, 30, 40, 50, -999, 60, 70, 80, 90, -999};
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(full(n), expect[n - 1]) << "full-grid cell " << n;
}

TEST_F(MapTest, ToFullWetModeAlsoBlanksDryCells) {
  flow_def.iwet(3) = 0;  // full-grid cell 4
  flow_def.iwet(9) = 0;  // full-grid cell 11
  struct Case {
    int mode;
    float cell4, cell11;
  };
  for (const Case c :
       {Case{1, 30.0f, 90.0f}, Case{0, -999.0f, -999.0f}, Case{2, -999.0f, -999.0f}}) {
    Array1<float> full;
    MAP_TO_FULL(flow_def.iwet, src, full, c.mode);
    EXPECT_EQ(full(4), c.cell4) << "mode " << c.mode;
    EXPECT_EQ(full(11), c.cell11) << "mode " << c.mode;
    EXPECT_EQ(full(5), 40.0f) << "mode " << c.mode;
    EXPECT_EQ(full(7), -999.0f) << "mode " << c.mode;
  }
}

TEST_F(MapTest, VectorComponentsOfOneCellLieTogether) {
  Array1<float> vy(11);
  for (int i = 1; i <= 11; ++i) vy(i) = -1.0f * i;
  Array2<float> full;
  MAP_TO_FULL_VEC(flow_def.iwet, src, vy, full, 1);
  // Memory order: cell 1 (x, y), cell 2 (x, y), ...
  const float* p = full.data();
  EXPECT_EQ(p[0], 10.0f);
  EXPECT_EQ(p[1], -1.0f);
  EXPECT_EQ(p[2], -999.0f);  // full-grid cell 2 is inactive
  EXPECT_EQ(p[3], -999.0f);
  EXPECT_EQ(p[4], 20.0f);
  EXPECT_EQ(p[5], -2.0f);
  EXPECT_EQ(full(12, 1), -999.0f);
  EXPECT_EQ(full(12, 2), -999.0f);
}

TEST_F(MapTest, ToActiveLeavesGhostsAndUnmappedValuesAlone) {
  Array1<float> full(12);
  for (int n = 1; n <= 12; ++n) full(n) = 100.0f + n;
  Array1<float> act(11, -5.0f);
  MAP_TO_ACTIVE(full, act);
  const float expect[11] = {101, 103, 104, 105, 106, 108, 109, 110, 111, -5, -5};
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(act(i), expect[i - 1]) << "cell " << i;

  Array2<float> fullv(12, 2);
  for (int n = 1; n <= 12; ++n) {
    fullv(n, 1) = static_cast<float>(n);
    fullv(n, 2) = -static_cast<float>(n);
  }
  Array1<float> ax(11, 7.0f), ay(11, 7.0f);
  MAP_TO_ACTIVE_VEC(fullv, ax, ay);
  EXPECT_EQ(ax(2), 3.0f);
  EXPECT_EQ(ay(2), -3.0f);
  EXPECT_EQ(ax(9), 11.0f);
  EXPECT_EQ(ay(9), -11.0f);
  EXPECT_EQ(ax(10), 7.0f);
  EXPECT_EQ(ay(11), 7.0f);
}

// A face is classified by its outward unit normal, within 2.56 degrees (cos = 0.999) of an
// axis; the cosines below are worked out by hand (cos 1 deg = 0.999848, cos 2 deg = 0.999391,
// cos 3 deg = 0.998630, cos 45 deg = 0.707107).
TEST(FaceAxis, AlignedBothSignsNearlyAlignedAndDiagonal) {
  const struct {
    float nx, ny;
    NormalAxis axis;
    const char* what;
  } cases[] = {
      {1.0f, 0.0f, NormalAxis::x, "east face"},
      {-1.0f, 0.0f, NormalAxis::x, "west face"},
      {0.0f, 1.0f, NormalAxis::y, "north face"},
      {0.0f, -1.0f, NormalAxis::y, "south face"},
      {0.999391f, 0.034899f, NormalAxis::x, "2 deg off east"},
      {-0.017452f, -0.999848f, NormalAxis::y, "1 deg off south"},
      {0.998630f, -0.052336f, NormalAxis::oblique, "3 deg off east"},
      {0.052336f, 0.998630f, NormalAxis::oblique, "3 deg off north"},
      {0.707107f, 0.707107f, NormalAxis::oblique, "diagonal"},
      {-0.707107f, 0.707107f, NormalAxis::oblique, "diagonal, other sense"},
      {0.6f, -0.8f, NormalAxis::oblique, "mostly along y, still oblique"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(face_axis(c.nx, c.ny), c.axis) << c.what << ": (" << c.nx << ", " << c.ny << ")";
}

// Two triangles meeting at node 3 (5 nodes, 2 cells): the full grid of a mesh is its nodes,
// more of them than cells, so a cell-to-full-grid copy has nothing to map them from. The
// copies stop with an "ERROR: " before reading any map entry.
class MeshMapTest : public test::MeshTest {};

TEST_F(MeshMapTest, CopiesRefuseAMesh) {
  read(
      "MESH2D\n"
      "ND 1 0.0 0.0 1.0\nND 2 1.0 0.0 1.0\nND 3 1.0 1.0 1.0\n"
      "ND 4 2.0 1.0 1.0\nND 5 2.0 2.0 1.0\n"
      "E3T 1 1 2 3 1\nE3T 2 3 4 5 1\n");
  ASSERT_EQ(grid_def.nnodes, 5);
  ASSERT_EQ(grid_def.ncells, 2);
  ASSERT_EQ(grid_def.ncellsfull, 5);
  EXPECT_TRUE(grid_def.is_mesh());
  flow_def = FlowDef{};
  flow_def.iwet.resize(grid_def.ncellstot, 1);
  Array1<float> cells(grid_def.ncellstot, 1.0f), full(5, 2.0f);
  Array2<float> fullv(5, 2, 2.0f);
  const struct {
    const char* routine;
    std::function<void()> call;
  } cases[] = {
      {"MAP_TO_FULL", [&] { MAP_TO_FULL(flow_def.iwet, cells, full, 1); }},
      {"MAP_TO_FULL_VEC", [&] { MAP_TO_FULL_VEC(flow_def.iwet, cells, cells, fullv, 1); }},
      {"MAP_TO_ACTIVE", [&] { MAP_TO_ACTIVE(full, cells); }},
      {"MAP_TO_ACTIVE_VEC", [&] { MAP_TO_ACTIVE_VEC(fullv, cells, cells); }},
  };
  for (const auto& c : cases) {
    ConsoleCapture cap("\n");
    EXPECT_THROW(c.call(), FatalStop) << c.routine;
    ASSERT_FALSE(cap.lines().empty()) << c.routine;
    EXPECT_EQ(cap.lines().front().rfind(std::string("ERROR: ") + c.routine + " ", 0), 0u)
        << cap.lines().front();
  }
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(full(n), 2.0f) << "full-grid entry " << n;
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(cells(i), 1.0f) << "cell " << i;
}

}  // namespace
}  // namespace zor
