// The length over depth G of a face on a telescoping grid (face_rest_length): still water under
// a steady stress s rests where the level differs across the face by (s . n) G. Round a loop
// through a joint, the face between two larger cells and the face between the smaller cells
// across the joint on the same line must take the middle of the line over one depth, or the
// level the faces ask for does not exist and the water circulates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "flow/flow_lib.h"
#include "flow/hydro_def.h"

namespace zor {
namespace {

// Two 20 m cells L1, L2 between two rows of four 10 m cells (S south, N north):
//
//   +----+----+----+----+
//   | N1 | N2 | N3 | N4 |     y = 30..40
//   +----+----+----+----+
//   |         |         |
//   |   L1    |   L2    |     y = 10..30
//   |         |         |
//   +----+----+----+----+
//   | S1 | S2 | S3 | S4 |     y = 0..10
//   +----+----+----+----+
//   x = 0   10   20   30   40
//
// Cells: S1..S4 = 1..4, L1 = 5, L2 = 6, N1..N4 = 7..10. The face L1 | L2 and the faces S2 | S3
// and N2 | N3 lie on the line x = 20; S1 | S2 lies on x = 10.
constexpr int kS1 = 1, kS2 = 2, kS3 = 3, kL1 = 5, kL2 = 6, kN2 = 8, kN3 = 9;

void make_grid() {
  std::vector<test::Rect> cells;
  for (int c = 0; c < 4; ++c) cells.push_back({10.0 * c, 0.0, 10.0, 10.0});
  cells.push_back({0.0, 10.0, 20.0, 20.0});
  cells.push_back({20.0, 10.0, 20.0, 20.0});
  for (int c = 0; c < 4; ++c) cells.push_back({10.0 * c, 30.0, 10.0, 10.0});
  test::make_rect_grid(cells, true);
  hydro_def = HydroDef{};
  const auto& g = grid_def;
  flow_def.h.resize(g.ncellstot, 2.0f);
  flow_def.hk.resize(g.ncellstot, g.nmaxfaces, 2.0f);
}

// The face of cell i towards cell j.
int face_to(int i, int j) {
  for (int k = 1; k <= grid_def.ncface(i); ++k)
    if (grid_def.cell2cell(i, k) == j) return k;
  ADD_FAILURE() << "cell " << i << " has no face to cell " << j;
  return 1;
}

void set_face_depth(int i, int j, float hk) {
  flow_def.hk(i, face_to(i, j)) = hk;
  flow_def.hk(j, face_to(j, i)) = hk;
}

float rest_length(int i, int j) {
  return face_rest_length(i, face_to(i, j), j, half_smallest_cell().first);
}

TEST(JointRestLine, TheLargerCellsFaceTakesTheDepthOfTheSmallerCellsFaceOnItsLine) {
  // Depths: L1 1.6 m, L2 2.4 m, the face L1 | L2 2.0 m of its own, S2 | S3 1.8 m, N2 | N3
  // 2.2 m, and S1 | S2 1.0 m (on another line: taken, it would show). Half the smallest cell,
  // e = 5 m; each larger cell's centre lies 10 m from the face, 5 m of it beyond the middle
  // stretch:  G = 5 / h_L1 + 5 / h_L2 + 10 / hk_line.
  struct Case {
    std::string what;
    std::vector<int> dry;
    double inverse_line_depth;  // 1 / hk_line
  };
  const std::vector<Case> cases = {
      {"smaller cells on both sides: the mean of their 1/hk", {}, (1 / 1.8 + 1 / 2.2) / 2},
      {"the north row dry: the south row's face", {7, 8, 9, 10}, 1 / 1.8},
      {"N3 dry: no face across on the north", {kN3}, 1 / 1.8},
      {"both rows dry: the face's own depth", {1, 2, 3, 4, 7, 8, 9, 10}, 1 / 2.0},
  };
  for (const Case& c : cases) {
    make_grid();
    auto& f = flow_def;
    f.h(kL1) = 1.6f;
    f.h(kL2) = 2.4f;
    set_face_depth(kL1, kL2, 2.0f);
    set_face_depth(kS2, kS3, 1.8f);
    set_face_depth(kN2, kN3, 2.2f);
    set_face_depth(kS1, kS2, 1.0f);
    for (const int i : c.dry) f.iwet(i) = 0;
    const double want = 5 / 1.6 + 5 / 2.4 + 10 * c.inverse_line_depth;
    EXPECT_NEAR(rest_length(kL1, kL2), want, 1e-5 * want) << c.what;
    EXPECT_NEAR(rest_length(kL2, kL1), want, 1e-5 * want) << c.what << ", seen from L2";
  }
}

TEST(JointRestLine, AFaceBetweenTheSmallestCellsKeepsItsOwnDepth) {
  // S2 | S3: both centres 5 m from the face, the whole line the middle stretch, G = 10 / hk.
  make_grid();
  set_face_depth(kS2, kS3, 1.8f);
  EXPECT_NEAR(rest_length(kS2, kS3), 10 / 1.8, 1e-5);
}

// Round the loop L1, S2, S3, L2 at rest under a stress s along x: the joint faces carry a larger
// cell's level along the face by s / h, so S2 stands 5 s / h_L1 above L1 and L2 stands 5 s / h_L2
// above S3, and S2 | S3 asks 10 s / hk(S2 | S3). The face L1 | L2 closes the loop only with
//   G(L1 | L2) = 5 / h_L1 + 10 / hk(S2 | S3) + 5 / h_L2.
TEST(JointRestLine, TheLoopThroughTheJointCloses) {
  make_grid();
  auto& f = flow_def;
  f.h(kL1) = 1.7f;
  f.h(kL2) = 2.0f;
  set_face_depth(kL1, kL2, 1.85f);  // the larger cells' mean, (1.7 + 2.0) / 2
  set_face_depth(kS2, kS3, 1.9f);   // the smaller cells' mean, 5 m either side of the line
  for (const int i : {7, 8, 9, 10}) f.iwet(i) = 0;
  const double s = 1e-3;
  const double around = s * 5 / 1.7 + s * rest_length(kS2, kS3) + s * 5 / 2.0;
  EXPECT_NEAR(s * rest_length(kL1, kL2), around, 1e-6 * around);
}

}  // namespace
}  // namespace zor
