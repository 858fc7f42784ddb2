// Distance to the nearest dry cell: the values on a uniform grid worked out by hand, the start
// value, the ghost cells, the floor at zero next to a wide dry cell, and the indexed search
// against the exhaustive one on random wet/dry masks of Cartesian, telescoping and mesh grids.
#include "physics/distance2wall.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"

namespace zor {
namespace {

class Distance2Wall : public ::testing::Test {
 protected:
  void TearDown() override { omp_set_num_threads(1); }

  // A Cartesian grid of square cells of side dx, every cell (ghosts too) wet.
  static void square_grid(int columns, int rows, double dx) {
    test::make_cartesian(std::vector<double>(columns, dx), std::vector<double>(rows, dx));
    flow_def.iwet.fill(1);
    d.resize(grid_def.ncellstot, -5.0f);
  }
  static inline Array1<float> d;
};

// On a uniform 5 x 5 grid of 2 m cells with one dry cell in the middle: its edge neighbours get
// 0.5 dx = 1 m, its diagonal neighbours (sqrt 2 - 0.5) dx, the cell two columns away 1.5 dx; the
// dry cell itself, with no other dry cell, gets the start value.
TEST_F(Distance2Wall, UniformGridByHand) {
  square_grid(5, 5, 2.0);
  const int mid = test::cart_cell(3, 3);
  flow_def.iwet(mid) = 0;
  DISTANCE2WALL(d);
  struct Case {
    int c, r;
    float expected;
  };
  const Case cases[] = {{3, 4, 1.0f},
                        {2, 3, 1.0f},
                        {4, 4, static_cast<float>((std::sqrt(2.0) - 0.5) * 2.0)},
                        {2, 2, static_cast<float>((std::sqrt(2.0) - 0.5) * 2.0)},
                        {5, 3, 3.0f},
                        {3, 3, 1.0e6f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(d(test::cart_cell(c.c, c.r)), c.expected) << c.c << "," << c.r;
  // Ghost entries are not written.
  for (int i = grid_def.ncells + 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(d(i), -5.0f);
}

// Without any dry cell every cell gets 1e6 m; a dry ghost counts as a wall, and a dry cell
// farther than 1e6 m still gives 1e6 m.
TEST_F(Distance2Wall, StartValueGhostsAndFarWalls) {
  square_grid(4, 3, 10.0);
  DISTANCE2WALL(d);
  for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(d(i), 1.0e6f) << "cell " << i;

  const int ghost = grid_def.cell2cell(1, kWest);  // west of cell 1, centre at x = -5 m
  flow_def.iwet(ghost) = 0;
  DISTANCE2WALL(d);
  EXPECT_FLOAT_EQ(d(1), 5.0f);                       // 10 m between centres, less 5 m
  EXPECT_FLOAT_EQ(d(test::cart_cell(4, 1)), 35.0f);  // 40 m, less 5 m
  EXPECT_FLOAT_EQ(d(test::cart_cell(1, 2)), static_cast<float>(std::sqrt(200.0) - 5.0));

  grid_def.x(ghost) = -3.0e6f;  // the same dry ghost, 3000 km away
  DISTANCE2WALL(d);
  for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(d(i), 1.0e6f) << "cell " << i;
}

// Next to a dry cell wider than the distance between centres the raw distance is negative
// (2 m centres, a 36 m^2 dry cell: 2 - 3 = -1 m); the stored distance stops at 0.
TEST_F(Distance2Wall, NegativeDistanceIsFlooredAtZero) {
  square_grid(3, 3, 2.0);
  const int mid = test::cart_cell(2, 2);
  flow_def.iwet(mid) = 0;
  grid_def.areap(mid) = 36.0f;
  distance2wall_exhaustive(d);
  EXPECT_FLOAT_EQ(d(test::cart_cell(2, 3)), -1.0f);
  distance2wall_indexed(d);
  EXPECT_FLOAT_EQ(d(test::cart_cell(2, 3)), -1.0f);
  DISTANCE2WALL(d);
  EXPECT_EQ(d(test::cart_cell(2, 3)), 0.0f);
  EXPECT_EQ(d(test::cart_cell(1, 1)), 0.0f);  // sqrt 8 - 3 < 0 as well
}

// The indexed search returns the exhaustive minimum bit for bit: 50 random masks per grid
// (Cartesian, telescoping, mesh, Cartesian at projected-map coordinates), dry
// fractions from none to nearly all, ghost flags random too, the index refilled as the flags
// change; the indexed search on three threads.
TEST_F(Distance2Wall, IndexedEqualsExhaustiveOnRandomMasks) {
  for (const int kind : {0, 1, 2, 3}) {
    if (kind == 0 || kind == 3)
      test::make_cartesian(std::vector<double>(23, 3.0), std::vector<double>(17, 2.0));
    if (kind == 1) test::make_telescoping();
    if (kind == 2) test::make_lattice_mesh(test::MeshKind::mixed, 14, 11, 5.0, 0.3, 7);
    auto& g = grid_def;
    if (kind == 3) {
      // Map coordinates as large as a projected grid's, where single precision keeps 0.5 m.
      for (int i = 1; i <= g.ncellstot; ++i) {
        g.x(i) += 512345.0f;
        g.y(i) += 4612345.0f;
      }
    }
    const int nt = g.ncellstot;
    Array1<float> ref(nt, 0.0f), got(nt, 0.0f);
    std::mt19937 rng(1234 + kind);
    for (int mask = 0; mask < 50; ++mask) {
      const double pdry = mask == 0 ? 0.0 : mask == 1 ? 1.0 : (mask % 10) / 10.0;
      std::bernoulli_distribution dry(pdry);
      for (int j = 1; j <= nt; ++j) flow_def.iwet(j) = dry(rng) ? 0 : 1;
      omp_set_num_threads(1);
      distance2wall_exhaustive(ref);
      omp_set_num_threads(3);
      distance2wall_indexed(got);
      for (int i = 1; i <= g.ncells; ++i)
        ASSERT_EQ(got(i), ref(i)) << "grid " << kind << ", mask " << mask << ", cell " << i;
    }
  }
}

}  // namespace
}  // namespace zor
