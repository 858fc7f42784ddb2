// The bundled tidal bay: its card file, grid, bid file and river curve read by the flow
// initialisation, then an hour and a half of flow steps. Once the ramp is over the level at the
// west side is 0.8 cos(w1 t) + 0.3 cos(w2 t - 30 deg) with the speeds of M2 and S2, and the
// river brings in its curve's discharge.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "support/run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class TidalBay : public test::RunTest {};

TEST_F(TidalBay, WestLevelFollowsTheTwoHarmonicsOnceRamped) {
  const fs::path example =
      fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "tidal_bay";
  for (const auto& e : fs::directory_iterator(example))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  const std::string card = (dir.path() / "tidal_bay.zrcards").string();
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  RUN_MODE_SETUP(2, argv);
  diag_set_path(dir.path() / "ZOR_DIAG.txt");
  FLOW_INIT();

  const auto& b = bnd_def;
  ASSERT_EQ(b.ntidebnd, 1);
  ASSERT_EQ(b.nfluxbnd, 1);
  const auto& sea = b.tidebnd(1);
  ASSERT_EQ(sea.ncells, 20);
  EXPECT_EQ(b.fluxbnd(1).ncells, 3);
  EXPECT_EQ(b.fluxbnd(1).npts, 4);
  EXPECT_DOUBLE_EQ(run_def.rampdur, 1.0);

  // An hour and a half of the run: the ramp is over after one.
  auto& r = run_def;
  r.timeend = 1.5 * 3600.0;
  const double pi = 3.14159265358979323846;
  const double w1 = 28.9841042 * pi / 180.0, w2 = 30.0 * pi / 180.0;
  int checked = 0;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    if (r.timehrs >= 1.0) {
      const double t = r.timehrs;
      const double level = 0.8 * std::cos(w1 * t) + 0.3 * std::cos(w2 * t - pi / 6.0);
      for (int j = 1; j <= sea.ncells; ++j) {
        ASSERT_NEAR(sea.wsebc(j), level, 1e-5) << "t " << t << " cell " << sea.cells(j);
        const int ghost = grid_def.cell2cell(sea.cells(j), sea.faces(j));
        ASSERT_NEAR(flow_def.p(ghost) / 9.81, level, 1e-5) << "t " << t << " ghost " << ghost;
      }
      // The river curve: 30 m^3/s to 6 h.
      EXPECT_NEAR(b.fluxbnd(1).fluxcur, 30.0f, 1e-4f);
      ++checked;
    }
    UPDATE();
  }
  EXPECT_EQ(checked, 7);
  const std::string out = con.output();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

}  // namespace
}  // namespace zor
