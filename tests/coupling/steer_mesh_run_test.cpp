// A coupled run on a mesh: the waves break on a beach of quadrilaterals, and at the end of every
// flow step the current relative to the wave mass-flux velocity is held back where the breaking
// cells meet the dry beach and the walls.
//
// The case: a closed basin of 24 x 4 quadrilaterals of 10 m (nodes 10 m apart, node 1 at the
// origin) over a plane beach, 3.0 - 0.015 x m deep at a node x m from the west side (so the
// cells of column 20 have 0.075 m of water at their centre and the last four columns are dry
// land); a wave grid of 24 x 4 points at the cell centres; waves of Hs 0.5 m from the west that
// break on the beach; the wave mass flux on; a wave run every 0.03 h over 0.06 h.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "support/wave_run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kMeshNi = 24, kMeshNj = 4;

// Depth below the datum x m from the west side.
double stmesh_depth(double x) { return 3.0 - 0.015 * x; }

class SteerMeshRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  std::string write_case() {
    const std::filesystem::path d = dir.path();
    std::string m = "MESH2D\n";
    for (int j = 0; j <= kMeshNj; ++j)
      for (int i = 0; i <= kMeshNi; ++i)
        m += fmt::format("ND {} {} {} {:.4f}\n", j * (kMeshNi + 1) + i + 1, 10 * i, 10 * j,
                         stmesh_depth(10.0 * i));
    int e = 0;
    for (int j = 0; j < kMeshNj; ++j)
      for (int i = 0; i < kMeshNi; ++i) {
        const int n1 = j * (kMeshNi + 1) + i + 1;
        m += fmt::format("E4Q {} {} {} {} {} 1\n", ++e, n1, n1 + 1, n1 + kMeshNi + 2,
                         n1 + kMeshNi + 1);
      }
    test::write_file(d / "beach.2dm", m);
    test::write_file(d / "beach.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  beach.opt\nDEP   beach.dep\nSPEC  beach.spc\n");
    test::write_file(d / "beach.opt", test::kCoupledWaveOptions);
    std::string dep = "24 4 10\n";
    for (int j = 1; j <= kMeshNj; ++j) {
      for (int i = 1; i <= kMeshNi; ++i) dep += fmt::format("{:.4f} ", stmesh_depth(10.0 * i - 5));
      dep += "\n";
    }
    test::write_file(d / "beach.dep", dep);
    test::write_file(d / "beach.spc", test::uniform_spectra(4, 0.5));
    const std::string card = (d / "beach.zrcards").string();
    test::write_file(card,
                     "GRID_FILE beach.2dm\n"
                     "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                     "DURATION_RUN 0.06 hrs\n"
                     "DURATION_RAMP 0.01 hrs\n"
                     "HYDRO_TIMESTEP 30.0 sec\n"
                     "MANNINGS_N_CONSTANT 0.025\n"
                     "WATER_PONDING ON\n"
                     "WAVE_SIM_FILE beach.sim\n"
                     "STEERING_INTERVAL 0.03 hrs\n"
                     "WAVE_MASS_FLUX ON\n"
                     "END_PARAMETERS\n");
    return card;
  }
};

// At the end of the run the breaking cells of column 20, beside the dry beach, carry the wave
// mass-flux velocity across the shore with their current relative to it held to a tenth: the step
// leaves them some 2.3 us onshore of us (their level's slope is taken from the wet side alone, the
// face towards the dry beach standing at the cell's own level), a tenth of which is within a
// quarter of us; in the two cells beside the side walls, where the waves turn along the walls
// and us is a sixth lower, u - us is 0.28 us (0.24 us when the refraction between the
// 45-degree bins lagged the rays), within 0.3 us. One cell offshore (column 19, no dry neighbour)
// the return current is most of the mass-flux velocity: the depth-mean current of the closed basin
// is small there (a few mm/s against us of 19 mm/s), so u - us stays beyond -us / 2. At the
// breaking cells along the side walls the current relative to us, vs runs along the wall: its
// component into the wall is at most a hundredth of the along-wall one.
TEST_F(SteerMeshRun, BreakingCellsBesideTheDryBeachKeepATenthOfTheirReturnCurrent) {
  const std::string card = write_case();
  {
    ConsoleCapture quiet;
    test::set_up_program(card);
  }
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto& w = steer_def;
  ASSERT_TRUE(g.is_mesh());
  ASSERT_EQ(g.ncells, kMeshNi * kMeshNj);
  EXPECT_EQ(test::step_quietly_to_end().find("ERROR"), std::string::npos);
  // The cell of column c (1..24) and row j (1..4), numbered as the mesh's elements.
  const auto cell = [](int c, int j) { return (j - 1) * kMeshNi + c; };
  const auto state = [&](int i) {
    return fmt::format("cell {}: wet {}, breaking {}, u {}, v {}, us {}, vs {}", i, f.iwet(i),
                       w.Wbrk(i), f.u(i), f.v(i), f.us(i), f.vs(i));
  };
  for (int j = 1; j <= kMeshNj; ++j) {
    const int shore = cell(20, j), off = cell(19, j);
    ASSERT_EQ(f.iwet(cell(21, j)), 0) << state(cell(21, j));
    ASSERT_EQ(f.iwet(shore), 1) << state(shore);
    ASSERT_GT(w.Wbrk(shore), 0.3f) << state(shore);
    ASSERT_GT(f.us(shore), 0.01f) << state(shore);
    const float share = j == 1 || j == kMeshNj ? 0.3f : 0.25f;
    EXPECT_LT(std::fabs(f.u(shore) - f.us(shore)), share * f.us(shore)) << state(shore);
    EXPECT_GT(std::fabs(f.u(off) - f.us(off)), 0.5f * f.us(off)) << state(off);
  }
  int walls = 0;
  for (int c = 1; c <= 19; ++c)
    for (int j : {1, kMeshNj}) {
      const int i = cell(c, j);
      if (f.iwet(i) * w.Wbrk(i) <= 0.3f) continue;
      ++walls;
      EXPECT_LE(std::fabs(f.v(i) - f.vs(i)), 0.01f * std::fabs(f.u(i) - f.us(i))) << state(i);
    }
  EXPECT_GE(walls, 2 * 8);
}

}  // namespace
}  // namespace zor
