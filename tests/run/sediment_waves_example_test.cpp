// The bundled wave example through the program: constant waves of 0.8 m and 6 s travel east over
// a sandy beach of 1:62.5 in a closed basin (30 x 10 cells of 10 m; depth 4.46 - 0.16 c in
// column c, so 0.14 m in column 27 and a dry beach in columns 28 to 30). The sediment cards'
// waves make it run mode 5; the water stays at rest, so the current carries no sand and the
// bed changes by the wave-related transport alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "coupling/steer_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "support/last_record.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class SedimentWaves : public test::RunTest {
 protected:
  // Copies the files of the example into the test directory; gives the card file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "sediment_waves";
    for (const auto& e : fs::directory_iterator(example))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
    return (dir.path() / "sediment_waves.zrcards").string();
  }
};

TEST_F(SedimentWaves, WavesMoveSandOnshoreInTheSurfZoneAndTheWaveTermConservesIt) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example(), console), 0) << console;
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  EXPECT_EQ(console.find("WARNING: Large bed change"), std::string::npos) << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos) << console;

  const auto& g = grid_def;
  const auto& s = sed_def;
  const auto& w = steer_def;
  EXPECT_EQ(run_def.runmode, 5);
  ASSERT_TRUE(s.wavesedtrans);
  ASSERT_EQ(s.nsed, 1);
  ASSERT_EQ(g.ncells, 300);
  const float hmin = hydro_def.hmin;
  ASSERT_FLOAT_EQ(hmin, 0.05f);

  std::vector<int> cell_of(g.ncellsfull + 1, 0);
  for (int i = 1; i <= g.ncells; ++i) cell_of[g.idfull(i)] = i;
  auto cell = [&](int c, int r) { return cell_of[(r - 1) * 30 + c]; };
  auto depth0 = [](int c) { return 4.46 - 0.16 * c; };

  // The water stays at rest (no wave forces in this run mode, nothing else drives it), so the
  // current carries no sand; the flow's arrays are released at the end of the run, and the
  // water levels are read back from the solution file (-999 on a dry cell).
  std::string error;
  const std::string sol = (dir.path() / "sediment_waves_sol.h5").string();
  const auto eta = test::last_record(sol, "Simulation/Water_Elevation", 6, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(eta.size(), 300u);
  for (int i = 1; i <= g.ncells; ++i) EXPECT_EQ(s.Ctk(i, 1), 0.0f) << "cell " << i;
  auto eta_at = [&](int c, int r) { return eta[static_cast<std::size_t>((r - 1) * 30 + c - 1)]; };

  // Each wet cell has the height min(0.8, 0.78 h) from its depth at the start of the last
  // sediment step, so the waves are depth-limited from column 22 (0.94 m) on; the dry beach has
  // none. That depth differs from the final one, -zb (the water is at rest at 0 m), by the last
  // step's bed change, below 1e-4 m here (0.0028 m at most in 30 steps), and the height by
  // 0.78 times that. Column 27 has waves of
  // 0.109 m, higher than 2 hmin, over 0.14 m of water, not more than 3 hmin: it fails the
  // depth test. Columns 1 to 26 meet both tests and carry a wave-related transport; the others
  // carry none.
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (int c = 1; c <= 30; ++c) {
      const int i = cell(c, r);
      const double h = -static_cast<double>(g.zb(i));
      const double H = c <= 27 ? std::min(0.8, 0.78 * h) : 0.0;
      EXPECT_NEAR(h, depth0(c), 0.003) << "column " << c;
      EXPECT_NEAR(w.Whgt(i), H, 1e-4) << "column " << c;
      if (c <= 26) {
        EXPECT_NE(s.wavsedk(i, 1), 0.0f) << "column " << c;
      } else {
        EXPECT_EQ(s.wavsedk(i, 1), 0.0f) << "column " << c;
      }
    }
    EXPECT_GT(w.Whgt(cell(27, r)), 2.0f * hmin);
    EXPECT_LE(-g.zb(cell(27, r)), 3.0f * hmin);
    // The water a bed puts out or draws in moves the basin's level; the wave term moves sand
    // between cells and makes none, so what the beds put out adds up to round-off.
    for (int c = 1; c <= 27; ++c) EXPECT_NEAR(eta_at(c, r), 0.0f, 1e-6f) << "column " << c;
    for (int c = 28; c <= 30; ++c) EXPECT_EQ(eta_at(c, r), kNullValue) << "column " << c;
    // In water deeper than three wave heights (columns 1 to 12) the surf-zone terms are tapered
    // out and only the bed load of the wave asymmetry is left, which goes with the waves.
    for (int c = 1; c <= 12; ++c) EXPECT_GT(s.wavsedk(cell(c, r), 1), 0.0f) << "column " << c;
  }

  // The wave term moves sand between cells and creates none: in a closed basin the bed source
  // of the last iteration adds up to 0 over the grid. The bed-slope term is a stand-in that
  // leaves 0, so Sb is the wave term alone.
  double sum = 0.0, sum_abs = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const double m = static_cast<double>(g.areap(i)) * s.Sb(i, 1);
    sum += m;
    sum_abs += std::fabs(m);
  }
  EXPECT_GT(sum_abs, 0.0);
  EXPECT_LE(std::fabs(sum), 1e-5 * sum_abs) << sum << " of " << sum_abs;

  // The bed change since the start, as the solution file holds it at the end of the run (six
  // records, every 0.1 h from 0). The waves travel along x and the side walls carry nothing,
  // so every row changes alike. The dry beach keeps its bed. The onshore transport meets the
  // shore, where it stops: the surf zone (columns 22 to 27) gains sand, and what it gains the
  // deeper water (columns 1 to 21) loses, since the bed changes by the wave term alone.
  const auto dz = test::last_record(sol, "Simulation/Morphology_Change", 6, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(dz.size(), 300u);
  auto dz_at = [&](int c, int r) { return dz[static_cast<std::size_t>((r - 1) * 30 + c - 1)]; };
  double offshore = 0.0, surf = 0.0, all_abs = 0.0;
  for (int r = 1; r <= 10; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (int c = 1; c <= 30; ++c) {
      const int i = cell(c, r);
      // The file holds the kept change; the bed is the start bed plus it, rounded to the
      // bed's precision.
      EXPECT_EQ(dz_at(c, r), static_cast<float>(s.bed_change_since_start(i))) << "column " << c;
      EXPECT_NEAR(dz_at(c, r), g.zb(i) - s.zb0(i), test::bed_ulp(g.zb(i))) << "column " << c;
      EXPECT_FLOAT_EQ(dz_at(c, r), dz_at(c, 1)) << "column " << c;
      const double v = static_cast<double>(g.areap(i)) * dz_at(c, r);
      (c <= 21 ? offshore : surf) += v;
      all_abs += std::fabs(v);
    }
    for (int c = 22; c <= 27; ++c) EXPECT_NE(dz_at(c, r), 0.0f) << "column " << c;
    for (int c = 28; c <= 30; ++c) EXPECT_EQ(dz_at(c, r), 0.0f) << "column " << c;
  }
  EXPECT_GT(surf, 0.0);
  EXPECT_LT(offshore, 0.0);
  // The bed elevation is held in single precision: each of the 30 steps rounds a cell's new bed
  // to within half a unit in the last place of its elevation (0.24 um at 4 m), which bounds
  // what the total may drift by; a lost or doubled face flux would be of the order of the
  // totals themselves.
  double rounding = 0.0;
  for (int i = 1; i <= g.ncells; ++i) {
    const float z = g.zb(i);
    rounding += 30.0 * 0.5 * (std::nextafter(std::fabs(z), 1e9f) - std::fabs(z)) * g.areap(i);
  }
  EXPECT_LT(rounding, 0.03 * all_abs);
  EXPECT_LE(std::fabs(surf + offshore), rounding) << surf << " and " << offshore;
}

}  // namespace
}  // namespace zor
