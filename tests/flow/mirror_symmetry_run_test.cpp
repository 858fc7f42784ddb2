// A mirror-symmetric start stays mirror-symmetric: a closed basin whose grid, bed and start
// level are mirror images about the line x = 80 m keeps u antisymmetric and v and the level
// symmetric about that line for an hour, whichever cell of a face owns it and in whichever
// order the cells are numbered. Three grids: a Cartesian grid of 10 m cells, a telescoping
// grid read from a file the test writes (20 m cells with a block cut into 10 m cells) and a
// mesh of 10 m squares cut into triangles, with a few quadrilaterals, whose diagonals mirror
// each other. Each grid is checked mirror-symmetric itself before the run, so that a fault of
// the grid is told from a fault of the discretisation. Both time schemes; one and four threads
// give the same bits.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "physics/fric_def.h"
#include "run/feature.h"
#include "solvers/feature.h"
#include "support/run_fixture.h"
#include "support/start_state.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

constexpr double kLength = 160.0, kWidth = 80.0;  // basin (m)
constexpr double kMirrorX = 80.0;                 // mirror line
constexpr double kStep = 10.0;                    // s
constexpr int kSteps = 360;                       // an hour

enum class Kind { cartesian, telescoping, mesh };

// 20 m cells, the block 40 < x < 120, 20 < y < 60 cut into 10 m cells, listed row by row from
// the south-west, so that the cells west of the mirror line have the lower numbers and own
// the faces they share with their eastern neighbours, and those east of it share theirs with
// the lower-numbered western cells.
std::vector<test::TelCell> telescoping_cells() {
  struct Box {  // lower-left corner and size (m)
    double x0, y0, w, h;
  };
  std::vector<Box> cells;
  for (int r = 0; r < 4; ++r)
    for (int half = 0; half < 2; ++half)
      for (int c = 0; c < 8; ++c) {
        const double x0 = 20.0 * c, y0 = 20.0 * r;
        const bool fine = x0 >= 40.0 && x0 < 120.0 && y0 >= 20.0 && y0 < 60.0;
        if (fine) {
          for (int b = 0; b < 2; ++b) cells.push_back({x0 + 10.0 * b, y0 + 10.0 * half, 10, 10});
        } else if (half == 0) {
          cells.push_back({x0, y0, 20, 20});
        }
      }
  std::stable_sort(cells.begin(), cells.end(), [](const Box& a, const Box& b) {
    return a.y0 < b.y0 || (a.y0 == b.y0 && a.x0 < b.x0);
  });
  std::vector<test::TelCell> tel;
  for (const Box& b : cells) tel.push_back({b.x0 + 0.5 * b.w, b.y0 + 0.5 * b.h, b.w, b.h});
  return tel;
}

// Bed (m below the datum) 2 to 2.8 m deep at (x, y), a pseudo-random function of the distance
// from the mirror line and of y, so that a point and its mirror image have the same depth.
double basin_depth(double x, double y) {
  const auto a = static_cast<std::uint32_t>(std::lround(2.0 * std::fabs(x - kMirrorX)));
  const auto c = static_cast<std::uint32_t>(std::lround(2.0 * y));
  std::uint32_t h = a * 2654435761u ^ (c * 40503u + 17u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return 2.0 + 0.8 * (h % 1000) / 1000.0;
}

// A number as a stream writes it by default (six significant digits).
std::string streamed(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// The mesh: nodes on a 10 m lattice, bed at the nodes. Each 10 m square west of the mirror line
// is cut along one of its diagonals, or kept whole where (m + 3 j) % 7 == 3, m its column's
// distance from the nearest wall in squares (0..7) and j its row; the square's mirror image
// east of the line is cut along the mirrored diagonal.
std::string mesh_file() {
  return test::lattice_mesh_2dm(
      17, 9, 10, [](int i, int j) { return streamed(basin_depth(10.0 * i, 10.0 * j)); },
      [](int i, int j) {
        const bool west = i < 8;
        const int mi = west ? i : 15 - i;
        // South-west to north-east diagonal in the west half where (m + j) is even.
        const bool sw_ne = ((mi + j) % 2 == 0) == west;
        if ((mi + 3 * j) % 7 == 3) return test::SquareCut::whole;
        return sw_ne ? test::SquareCut::sw_ne : test::SquareCut::se_nw;
      });
}

// Mirror image of every cell (ghosts included) and of every face of an active cell.
struct MirrorMap {
  std::vector<int> cell;               // cell[i]: the cell whose centre is i's mirrored
  std::vector<std::vector<int>> face;  // face[i][k]: the face of cell[i] towards cell[nb]
};

// Builds the map and checks that the grid is a mirror image of itself: centres, areas, depths,
// neighbours, face lengths and distances, normals, offsets along the face and face weights,
// to the bit on grids of rectangles and to `rel` of each value's size (1 for lengths) on the
// mesh, whose geometry is worked out from each element's first node. Returns false (with the
// failures reported) when it is not.
bool mirror_grid(MirrorMap& m, float rel) {
  const auto& g = grid_def;
  const auto& fintp = intp_lib.fintp;
  const auto same = [rel](float a, float b) {
    return std::fabs(a - b) <= rel * std::max(1.0f, std::fabs(a));
  };
  m.cell.assign(g.ncellstot + 1, 0);
  for (int i = 1; i <= g.ncellstot; ++i)
    for (int j = 1; j <= g.ncellstot; ++j)
      if (std::fabs(g.x(j) - (2.0 * kMirrorX - g.x(i))) < 1e-3 && std::fabs(g.y(j) - g.y(i)) < 1e-3)
        m.cell[i] = j;
  bool ok = true;
  for (int i = 1; i <= g.ncellstot; ++i) {
    const int j = m.cell[i];
    EXPECT_GT(j, 0) << "cell " << i << " at (" << g.x(i) << ", " << g.y(i) << ") has no mirror";
    if (j == 0) return false;
    const bool cell_same = same(g.areap(i), g.areap(j)) && same(g.zb(i), g.zb(j)) &&
                           (i <= g.ncells) == (j <= g.ncells);
    EXPECT_TRUE(cell_same) << "cells " << i << ", " << j << ": areas " << g.areap(i) << ", "
                           << g.areap(j) << ", beds " << g.zb(i) << ", " << g.zb(j);
    ok = ok && cell_same;
  }
  m.face.assign(g.ncells + 1, std::vector<int>(g.nmaxfaces + 1, 0));
  for (int i = 1; i <= g.ncells; ++i) {
    const int j = m.cell[i];
    EXPECT_EQ(g.ncface(i), g.ncface(j)) << "cells " << i << ", " << j;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      for (int kk = 1; kk <= g.ncface(j); ++kk)
        if (g.cell2cell(j, kk) == m.cell[nb]) m.face[i][k] = kk;
      const int kk = m.face[i][k];
      EXPECT_GT(kk, 0) << "face " << k << " of cell " << i << " has no mirror";
      if (kk == 0) return false;
      const bool face_same = same(g.ds(i, k), g.ds(j, kk)) && same(g.dn(i, k), g.dn(j, kk)) &&
                             same(g.fnx(i, k), -g.fnx(j, kk)) && same(g.fny(i, k), g.fny(j, kk)) &&
                             same(g.rpx(i, k), -g.rpx(j, kk)) && same(g.rpy(i, k), g.rpy(j, kk)) &&
                             std::fabs(fintp(i, k) - fintp(j, kk)) < 1e-6f;
      EXPECT_TRUE(face_same) << "face " << k << " of cell " << i << " and face " << kk
                             << " of cell " << j;
      ok = ok && face_same;
    }
  }
  return ok;
}

struct SymmetryCase {
  const char* name;
  Kind kind;
  bool three_levels;
};

class MirrorSymmetry : public test::RunTest, public ::testing::WithParamInterface<SymmetryCase> {
 protected:
  // Builds the basin's grid.
  void build_grid(Kind kind) {
    auto& g = grid_def;
    ConsoleCapture quiet;
    if (kind == Kind::cartesian) {
      std::vector<float> ci, cj, depth;
      for (int c = 1; c <= 16; ++c) ci.push_back(10.0f * c);
      for (int r = 1; r <= 8; ++r) cj.push_back(10.0f * r);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
          depth.push_back(static_cast<float>(basin_depth(10.0 * c + 5.0, 10.0 * r + 5.0)));
      grid_build_cart(ci, cj, std::vector<int>(depth.size(), 1), depth, "basin.h5");
      GRID_GEOMETRY_CART();
    } else if (kind == Kind::telescoping) {
      g.igridtype = 1;
      g.telfile = (dir.path() / "basin.tel").string();
      test::write_file(g.telfile,
                       test::telescoping_file("mirror-symmetric basin", telescoping_cells(),
                                              basin_depth, streamed));
      GRID_READ_TEL();
      GRID_GEOMETRY_CART();
    } else {
      g.igridtype = 2;
      run_def.flowpath = dir.path().string() + "/";
      run_def.flowname = "basin";
      test::write_file(dir.path() / "basin.2dm", mesh_file());
      GRID_READ_2DM({});
      GRID_GEOMETRY_2DM(false);
    }
  }

  // Reads the basin's grid and starts the flow at rest, the level 0.3 m higher where
  // |x - 80| < 25 m than elsewhere, no friction, a closed basin (ponding keeps its water).
  //
  // The datum is the level at which the start's water comes to rest (the levels start at
  // 0.3 - m and -m, m the area mean of the step, and the bed is lowered by m), so that the
  // levels stay near it. The flow's unknown is p = g x level in single precision, whose
  // round-off grows with the distance of the level from the datum, and neither the numbering
  // of the cells nor the iterative solution of the step is a mirror image of itself, so a cell
  // and its mirror round differently. With the datum at the still water below the step (the
  // levels ending 0.075 to 0.09 m above it) the asymmetry after the hour was 2.5e-6 to
  // 1.8e-5 m/s, 1.5e-3 to 7e-3 of the largest speed on every grid kind and scheme; it fell with
  // the distance of the level from the datum, not with the flow, and at the rest level it is
  // 4e-9 to 4.3e-7 m/s, what the discretisation leaves.
  void start(const SymmetryCase& c, int threads) {
    run_def = RunDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    test::flow_module_defaults();
    omp_set_num_threads(threads);
    run_def.nthreads = threads;
    GRID_DEFAULTS();
    build_grid(c.kind);
    auto& g = grid_def;
    const auto stepped = [&g](int i) { return std::fabs(g.x(i) - kMirrorX) < 25.0; };
    double area = 0.0, raised = 0.0;
    for (int i = 1; i <= g.ncells; ++i) {
      area += g.areap(i);
      if (stepped(i)) raised += g.areap(i);
    }
    const auto rest = static_cast<float>(0.3 * raised / area);
    for (int i = 1; i <= g.ncellstot; ++i) g.zb(i) -= rest;
    auto& r = run_def;
    r.runmode = 2;
    r.dtime = r.dtime0 = r.dtime1 = kStep;
    r.timeend = 1.0e9;
    if (c.three_levels) r.wtsch = 1.0f;
    test::init_flow_modules();
    fric_def.coefman.fill(0.0f);
    auto& f = flow_def;
    for (int i = 1; i <= g.ncellstot; ++i) f.p(i) = 9.81f * ((stepped(i) ? 0.3f : 0.0f) - rest);
    hydro_def.ponding = true;
    test::complete_start_state();
  }

  void run() {
    ConsoleCapture quiet;
    for (int s = 0; s < kSteps; ++s) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      UPDATE();
    }
  }
};

TEST_P(MirrorSymmetry, VelocitiesAndLevelsMirrorEachOther) {
  const SymmetryCase c = GetParam();
  std::vector<float> one_thread;
  for (int threads : {1, 4}) {
    start(c, threads);
    MirrorMap m;
    ASSERT_TRUE(mirror_grid(m, c.kind == Kind::mesh ? 2e-6f : 0.0f))
        << c.name << ": the grid itself is not mirror-symmetric";
    if (c.kind == Kind::telescoping) {
      ASSERT_GT(grid_def.ncellsjnt, 0) << "the block meets the 20 m cells";
    }
    run();
    ASSERT_NEAR(run_def.timesec, kSteps * kStep, 1e-9);

    const auto& g = grid_def;
    const auto& f = flow_def;
    float top = 0.0f, du = 0.0f, dv = 0.0f, dl = 0.0f;
    int worst = 1;
    for (int i = 1; i <= g.ncells; ++i) {
      const int j = m.cell[i];
      ASSERT_EQ(f.iwet(i), 1) << "cell " << i;
      top = std::max({top, std::fabs(f.u(i)), std::fabs(f.v(i))});
      const float d = std::fabs(f.u(i) + f.u(j));
      if (d > du) {
        du = d;
        worst = i;
      }
      dv = std::max(dv, std::fabs(f.v(i) - f.v(j)));
      dl = std::max(dl, std::fabs(f.p(i) - f.p(j)) / 9.81f);
    }
    // The start's step of 0.3 m leaves the basin sloshing at about a mm/s after an hour.
    ASSERT_GT(top, 2e-4f) << c.name << ": the water moves";
    const float tol = std::max(1e-6f, 1e-3f * top);
    const int w = m.cell[worst];
    EXPECT_LT(du, tol) << c.name << ", " << threads << " threads: u of cell " << worst << " at ("
                       << g.x(worst) << ", " << g.y(worst) << ") is " << f.u(worst)
                       << ", of its mirror " << w << " " << f.u(w) << "; largest speed " << top;
    EXPECT_LT(dv, tol) << c.name << ", " << threads << " threads; largest speed " << top;
    EXPECT_LT(dl, 1e-6f) << c.name << ", " << threads << " threads";

    std::vector<float> state;
    for (int i = 1; i <= g.ncells; ++i) state.insert(state.end(), {f.u(i), f.v(i), f.p(i)});
    if (threads == 1)
      one_thread = state;
    else
      EXPECT_EQ(state, one_thread) << c.name << ": four threads differ from one";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Basins, MirrorSymmetry,
    ::testing::Values(SymmetryCase{"cartesian_two_levels", Kind::cartesian, false},
                      SymmetryCase{"cartesian_three_levels", Kind::cartesian, true},
                      SymmetryCase{"telescoping_two_levels", Kind::telescoping, false},
                      SymmetryCase{"telescoping_three_levels", Kind::telescoping, true},
                      SymmetryCase{"mesh_two_levels", Kind::mesh, false},
                      SymmetryCase{"mesh_three_levels", Kind::mesh, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zor
