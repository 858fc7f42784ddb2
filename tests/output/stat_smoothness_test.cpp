// Grid smoothness of the flow statistics: hand values on a 2:1 telescoping grid, zero on a
// uniform grid, cells without area and cells at zero distance, and the tree form against the
// plain comparison of every pair on random graded grids and random cell clouds, bit for bit and
// on any number of threads.
#include "output/stat_smoothness.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/diag.h"
#include "discretisation/grid_fixtures.h"
#include "fixtures/graded_tel.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_tel_read.h"
#include "support/test_support.h"

namespace zor {
namespace {

// The two fields agree bit for bit, cell by cell.
void expect_same_bits(const Array1<float>& a, const Array1<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  int differ = 0;
  for (int i = 1; i <= a.size(); ++i) {
    if (std::memcmp(&a(i), &b(i), sizeof(float)) != 0 && ++differ <= 5) {
      ADD_FAILURE() << "cell " << i << " at (" << grid_def.x(i) << ", " << grid_def.y(i)
                    << "), area " << grid_def.areap(i) << ": " << a(i) << " against " << b(i);
    }
  }
  EXPECT_EQ(differ, 0);
}

// The cell whose centre is (x, y).
int cell_at(float x, float y) {
  for (int i = 1; i <= grid_def.ncells; ++i)
    if (grid_def.x(i) == x && grid_def.y(i) == y) return i;
  return 0;
}

class Smoothness : public ::testing::Test {
 protected:
  void SetUp() override { diag_set_path(dir / "ZOR_DIAG.txt"); }
  void TearDown() override {
    diag_set_path({});
    test::reset_modules();
  }

  // Reads a graded telescoping grid through the grid reader and geometry.
  void read_graded(const test::GradedBands& b) {
    test::reset_modules();
    grid_def.telfile = (dir / "graded.tel").string();
    test::write_file(grid_def.telfile, test::graded_tel_text(b));
    GRID_READ_TEL();
    GRID_GEOMETRY_CART();
    ASSERT_EQ(grid_def.ncells, test::graded_cell_count(b));
  }

  test::TempDir dir;
};

// The telescoping fixture: 2 m cells (area 4) on x 0..6, 1 m cells (area 1) on x 6..9, y 0..6;
// every ghost cell has the area of its cell.
//
//   Coarse C at (5, 3): face neighbours coarse, coarse, coarse and the fine (6.5, 3.5) and
//     (6.5, 2.5); (a) takes the cell itself as largest and (6.5, 3.5), the first fine one in
//     face order, as smallest: (4 - 1) / sqrt(1) / sqrt(1.5^2 + 0.5^2) = 3 / sqrt(2.5). No pair
//     term is larger: every fine cell lies at least sqrt(2.5) away.       S = 1.8973666
//   Coarse (3, 3): its neighbours are coarse, (a) gives 0; the nearest fine cells (6.5, 2.5)
//     and (6.5, 3.5) give 3 / (sqrt(1) sqrt(3.5^2 + 0.5^2)) = 3 / sqrt(12.5).  S = 0.8485281
//   Coarse (1, 1): nearest fine (6.5, 0.5), (6.5, 1.5): 3 / sqrt(5.5^2 + 0.5^2) = 3 / sqrt(30.5).
//                                                                            S = 0.5432144
//   Fine (6.5, 2.5): (a) with the coarse west neighbour (5, 3), 3 / sqrt(2.5); the coarse
//     (5, 1) lies sqrt(4.5) away and gives less.                             S = 1.8973666
//   Fine (7.5, 0.5): neighbours all fine, (a) gives 0; nearest coarse (5, 1), sqrt(6.5) away:
//     3 / sqrt(6.5).                                                         S = 1.1766968
//   Fine (8.5, 5.5): nearest coarse (5, 5), sqrt(12.5) away: 3 / sqrt(12.5). S = 0.8485281
TEST_F(Smoothness, HandValuesOnATwoToOneTelescopingGrid) {
  test::make_telescoping();
  Array1<float> tree, scan;
  smoothness_field(tree);
  smoothness_field_scan(scan);
  struct Case {
    float x, y;
    double s;
  };
  const Case cases[] = {
      {5, 3, 3 / std::sqrt(2.5)},     {3, 3, 3 / std::sqrt(12.5)},
      {1, 1, 3 / std::sqrt(30.5)},    {6.5, 2.5, 3 / std::sqrt(2.5)},
      {7.5, 0.5, 3 / std::sqrt(6.5)}, {8.5, 5.5, 3 / std::sqrt(12.5)},
  };
  for (const auto& c : cases) {
    const int i = cell_at(c.x, c.y);
    ASSERT_GT(i, 0) << c.x << " " << c.y;
    EXPECT_NEAR(tree(i), c.s, 1e-6 * c.s) << "cell at " << c.x << ", " << c.y;
    EXPECT_NEAR(scan(i), c.s, 1e-6 * c.s) << "cell at " << c.x << ", " << c.y;
  }
  expect_same_bits(tree, scan);
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(tree(i), 0.0f);
}

// A uniform grid has no area change: 0 everywhere, also with a ghost cell without area and
// with two cells whose centres coincide (neither may give an infinite or NaN value).
TEST_F(Smoothness, UniformGridGivesZeroAndCellsWithoutAreaOrDistanceTakeNoPart) {
  test::make_cartesian({10, 10, 10, 10}, {10, 10, 10});
  Array1<float> tree, scan;
  smoothness_field(tree);
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(tree(i), 0.0f) << "cell " << i;

  // A ghost without area west of cell 1, and cell 6 (area 400 now) moved onto the centre of
  // cell 7, (25, 15). Cells 6 and 7 then lie at zero distance and take no part in each other's
  // value; the ghost takes no part in cell 1's. With the term 300 / (10 d) of cell 6 (area
  // 400) against a cell of area 100 at distance d:
  //   cell 1 (5, 5):   its faces hold areas 100 only; cell 6 at sqrt(20^2 + 10^2):  3 / sqrt(5)
  //   cell 2 (15, 5):  face term with its north neighbour 6, sqrt(10^2 + 10^2) away: 3 / sqrt(2)
  //   cell 3 (25, 5):  cell 6 10 m north:                                            3
  //   cell 6:          cells 3, 8 and 11 10 m away:                                  3
  //   cell 7:          cell 6 at zero distance, all others of its own area:          0
  auto& g = grid_def;
  g.areap(g.cell2cell(1, 4)) = 0.0f;
  g.x(6) = g.x(7);
  g.areap(6) = 400.0f;
  smoothness_field(tree);
  smoothness_field_scan(scan);
  for (int i = 1; i <= g.ncellstot; ++i) EXPECT_TRUE(std::isfinite(tree(i))) << "cell " << i;
  expect_same_bits(tree, scan);
  const std::pair<int, double> cases[] = {
      {1, 3 / std::sqrt(5.0)}, {2, 3 / std::sqrt(2.0)}, {3, 3.0}, {6, 3.0}, {7, 0.0}};
  for (const auto& [i, s] : cases) EXPECT_NEAR(tree(i), s, 1e-6 * s) << "cell " << i;
}

// Random graded telescoping grids (random band levels, heights and widths): the tree gives the
// plain comparison's bits.
TEST_F(Smoothness, TreeEqualsPlainScanOnRandomGradedGrids) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::Jitter r(seed);
    const auto pick = [&](int n) { return static_cast<int>((r.next() + 1.0) * 0.5 * n); };
    test::GradedBands b;
    b.ncols0 = 1 + pick(4);
    b.size0 = 4.0 + 60.0 * (r.next() + 1.0);
    int level = pick(3);
    const int nbands = 3 + pick(6);
    for (int k = 0; k < nbands; ++k) {
      b.levels.push_back(level);
      b.rows.push_back(1 + pick(3 << level));
      level = std::clamp(level + pick(3) - 1, 0, 3);
    }
    read_graded(b);
    Array1<float> tree, scan;
    smoothness_field(tree);
    smoothness_field_scan(scan);
    expect_same_bits(tree, scan);
  }
}

// Cells scattered at random with areas spread over four orders of magnitude and no faces: the
// tree's bounds must hold for any mix of areas and distances.
TEST_F(Smoothness, TreeEqualsPlainScanOnRandomCellClouds) {
  for (std::uint64_t seed = 11; seed <= 13; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::reset_modules();
    test::Jitter r(seed);
    auto& g = grid_def;
    g.ncells = g.ncellstot = 2500;
    g.x.resize(g.ncells);
    g.y.resize(g.ncells);
    g.areap.resize(g.ncells);
    g.ncface.resize(g.ncells, 0);
    g.cell2cell.resize(g.ncells, 4, 0);
    for (int i = 1; i <= g.ncells; ++i) {
      g.x(i) = static_cast<float>(5000.0 * r.next());
      g.y(i) = static_cast<float>(800.0 * r.next());
      g.areap(i) = static_cast<float>(std::pow(10.0, 2.0 * (r.next() + 1.0)));
      if (i % 7 == 0) g.areap(i) = g.areap(i - 1);  // equal areas side by side
    }
    Array1<float> tree, scan;
    smoothness_field(tree);
    smoothness_field_scan(scan);
    expect_same_bits(tree, scan);
  }
}

// The field does not depend on the number of threads.
TEST_F(Smoothness, SameFieldOnOneAndSeveralThreads) {
  read_graded(test::graded_channel(3, 2, 16.0));
  const int threads = omp_get_max_threads();
  Array1<float> one, several;
  omp_set_num_threads(1);
  smoothness_field(one);
  omp_set_num_threads(4);
  smoothness_field(several);
  omp_set_num_threads(threads);
  expect_same_bits(one, several);
  float largest = 0.0f;
  for (int i = 1; i <= grid_def.ncells; ++i) largest = std::max(largest, one(i));
  EXPECT_GT(largest, 0.0f);
}

}  // namespace
}  // namespace zor
