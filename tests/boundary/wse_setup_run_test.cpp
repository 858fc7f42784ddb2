// Whole runs on the bundled tidal bay (40 x 20 cells of 100 m, 6 m deep in the west, 2 m at
// the east shore): air pressure rising along the open sea side sets up the levels applied
// there when the adjustment is on, and leaves them as the tide gives them when it is off; and
// the bay closed to a lake with a cross-shore string along its south side, waves coupled but
// without force, stays at rest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_lib.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "run/program.h"
#include "support/run_fixture.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class BoundarySetupRun : public test::RunTest {
 protected:
  // Copies the example's grid and bid file into a directory of its own under the test
  // directory and writes the card file there; gives its name.
  std::string write_case(const std::string& sub, const std::string& cards) {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "tidal_bay";
    const fs::path d = dir.path() / sub;
    fs::create_directories(d);
    for (const char* f : {"tidal_bay_grid.h5", "tidal_bay.bid"})
      fs::copy_file(example / f, d / f, fs::copy_options::skip_existing);
    const fs::path card = d / "case.zrcards";
    std::ofstream(card) << cards;
    return card.string();
  }
  void init(const std::string& card, bool waves) {
    test::program_start(card);
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    // Waves coupled with fields of zero force: the start runs no wave model (run mode 2 while
    // the flow starts), then the run steers with empty wave sets and no wave time before its end.
    if (waves) run_def.waveflag = true;
    FLOW_INIT();
    if (waves) {
      run_def.runmode = 3;
      STEER_ALLOC_FLOWGRID();
      steer_def.tsteer1 = steer_def.tsteer2 = 1e30;
    }
  }
  static void step() {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
  }
};

constexpr const char* kBay =
    "GRID_FILE tidal_bay_grid.h5\n"
    "BATHYMETRY_DATASET tidal_bay_grid.h5 \"Grid/Datasets/Depth\"\n"
    "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
    "STARTING_DATE_TIME 2024-03-01 00:00:00\n"
    "DURATION_RUN 25.0 hrs\n"
    "DURATION_RAMP 1.0 hrs\n"
    "HYDRO_TIMESTEP 300.0 sec\n"
    "MANNINGS_N_CONSTANT 0.025\n"
    "WATER_DENSITY 1025 kg/m^3\n";

TEST_F(BoundarySetupRun, AirPressureAlongTheOpenSeaSetsUpItsLevels) {
  // 1 hPa more at the north end of the west side (20 cells, end centres 1900 m apart) than at its
  // south end: the inverse barometer, -100 / (1025 x 9.81) = -9.945 mm over 19 intervals,
  // entry 10 keeping the tide's level. Without the adjustment the tide's levels are applied.
  for (const bool adjust : {true, false}) {
    SetUp();
    // A still atmosphere as a wind and pressure file of two snapshots on a 2 x 2 wind grid
    // around the bay: zero wind, pressure 1000 + y / 1900 mbar (linear, so the bilinear
    // weights give it exactly at every cell).
    const fs::path sub = dir.path() / (adjust ? "on" : "off");
    fs::create_directories(sub);
    std::string met;
    for (int snap = 0; snap < 2; ++snap)
      for (const double y : {2100.0, -100.0})
        for (int col = 0; col < 2; ++col)
          met += "0.0 0.0 " + std::to_string(1000.0 + y / 1900.0) + "\n";
    std::ofstream(sub / "met.dat") << met;
    const std::string card = write_case(
        adjust ? "on" : "off",
        std::string(kBay) +
            "WIND_PRESSURE_SINGLE_FILE met.dat\n"
            "WIND_PRESSURE_GRID_PARAM 2 2 2100.0 -100.0 2200.0 4200.0\n"
            "WIND_TIME_INCREMENT 30 hrs\n"
            "BOUNDARY_BEGIN\n  CELLSTRING tidal_bay.bid 1\n" +
            (adjust ? "" : "  WSE_BEGIN\n    WSE_ADJUSTMENT OFF\n  WSE_END\n") +
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.8 0.0\n  TIDAL_CONSTITUENTS_END\n"
            "BOUNDARY_END\nEND_PARAMETERS\n");
    ConsoleCapture con;
    init(card, false);
    const auto& g = grid_def;
    const auto& sea = bnd_def.tidebnd(1);
    ASSERT_EQ(sea.ncells, 20);
    EXPECT_EQ(sea.adjust, adjust);
    ASSERT_LT(g.y(sea.cells(1)), g.y(sea.cells(20)));
    // The file's pressure comes in with the ramp (1 h): the set-up grows with it, in full from
    // step 12 on. The end cells of the string lie against the south and north walls, whose
    // ghosts hold the cell's own pressure: they see half the slope, so the first and the last
    // interval of the integration from entry 10 carry 3/4 of it (entries 1 and 20 at 8.75 and
    // -9.75 intervals, 18.5 intervals between them).
    const auto offset = [](int k) {
      return k == 1 ? -8.75 : k == 20 ? 9.75 : static_cast<double>(k - 10);
    };
    for (int n = 1; n <= 14; ++n) {
      step();
      const double ramp = run_def.ramp;
      if (n >= 12) {
        EXPECT_EQ(ramp, 1.0) << "step " << n;
      }
      for (int k = 1; k <= 20; ++k) {
        const int ghost = g.cell2cell(sea.cells(k), sea.faces(k));
        const double applied = flow_def.p(ghost) / 9.81;
        if (adjust) {
          const double setup = -9.945e-3 * offset(k) / 19.0 * ramp;
          EXPECT_NEAR(sea.wseadj(k) - sea.wsebc(k), setup, 1e-4) << "step " << n << " entry " << k;
          EXPECT_NEAR(applied, sea.wseadj(k), 1e-5) << "step " << n << " entry " << k;
        } else {
          EXPECT_NEAR(applied, sea.wsebc(k), 1e-5) << "step " << n << " entry " << k;
        }
      }
      if (adjust) {
        EXPECT_NEAR(sea.wseadj(20) - sea.wsebc(20) - (sea.wseadj(1) - sea.wsebc(1)),
                    -9.945e-3 * 18.5 / 19.0 * ramp, 1e-4);
      }
      UPDATE();
    }
    EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();
  }
}

TEST_F(BoundarySetupRun, ALakeWithACrossShoreStringStaysAtRest) {
  // The south row, from the deep west end to the shallow east end, as a cross-shore string;
  // no other boundary, level 0 everywhere, waves coupled with fields of zero force.
  fs::create_directories(dir.path() / "lake");
  test::write_file((dir.path() / "lake" / "south.bid").string(),
                   "1\n40\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 "
                   "27 28 29 30 31 32 33 34 35 36 37 38 39 40\n");
  const std::string card = write_case(
      "lake", std::string(kBay) + "CROSS-SHORE_CELLSTRING south.bid 1\nEND_PARAMETERS\n");
  ConsoleCapture con;
  init(card, true);
  ASSERT_EQ(bnd_def.nxshorebnd, 1);
  const auto& xs = bnd_def.xshorebnd(1);
  ASSERT_EQ(xs.ncells, 40);
  EXPECT_EQ(xs.cells(1), 1);
  for (int n = 1; n <= 4; ++n) {
    step();
    for (int i = 1; i <= grid_def.ncells; ++i) {
      EXPECT_LT(std::fabs(flow_def.u(i)), 1e-6) << "step " << n << " cell " << i;
      EXPECT_LT(std::fabs(flow_def.v(i)), 1e-6) << "step " << n << " cell " << i;
    }
    for (int k = 1; k <= xs.ncells; ++k) {
      EXPECT_EQ(xs.xsu(k), 0.0f) << "step " << n << " entry " << k;
      EXPECT_EQ(xs.xsv(k), 0.0f) << "step " << n << " entry " << k;
      EXPECT_NEAR(xs.xswse(k), 0.0, 1e-6) << "step " << n << " entry " << k;
    }
    UPDATE();
  }
  EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();
}

}  // namespace
}  // namespace zor
