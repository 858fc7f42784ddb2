// Quasi-3D cards, the start-up of the mode's levels and arrays, and its summary block.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "sediment/sed_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Feeds quasi-3D card lines to Q3D_CARDS and checks what they leave in the global q3d_def, which
// the other Q3D_ routines then read. The order matters: Q3D_DEFAULTS first, then the cards, then
// Q3D_INIT, which builds the levels and sizes the arrays from the settings, and last Q3D_PRINT for
// the summary. Q3D_CHECK judges how the settings combine. Since this state is global, the fixture
// resets it before each test, and tests that loop over cases call Q3D_DEFAULTS again for each one.
class Q3dCards : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    grid_def = GridDef{};
    // Two cells more in total than computed, so a size of 5 in the start-up test shows that an
    // array spans ncellstot and not ncells.
    grid_def.ncells = 3;
    grid_def.ncellstot = 5;
    hydro_def = HydroDef{};
    sed_def = SedDef{};
    q3d_def.q3dmode = true;  // a stale run must not leak through the defaults
    Q3D_DEFAULTS();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    q3d_def = Q3dDef{};
  }
  // Every line offered in turn as the card loop does; true when all were claimed.
  bool offer(const std::string& text) {
    return test::offer_cards(Q3D_CARDS, dir.path() / "case.zrcards", text).empty();
  }
  std::string summary() {
    ConsoleCapture con;
    Q3D_PRINT();
    return con.output();
  }
  test::TempDir dir;
};

TEST_F(Q3dCards, DefaultsAndSettings) {
  // A reference to the global, so the checks after the cards see the new values through the same
  // name.
  const auto& q = q3d_def;
  EXPECT_FALSE(q.q3dmode);
  EXPECT_TRUE(q.q3dtoflow);
  EXPECT_EQ(q.iq3dwavvel, 1);
  EXPECT_EQ(q.iq3dstream, 1);
  EXPECT_EQ(q.iq3dtrans, 0);
  EXPECT_EQ(q.iq3dsurf, 0);
  ConsoleCapture con;
  ASSERT_TRUE(
      offer("Q3D_MODE ON\nQUASI3D_TO_FLOW OFF\nWAVE_EFFECTIVE_VELOCITY WEIGHTED\n"
            "STREAMWISE_PROFILE POWER\nTRANSVERSE_PROFILE LINEAR\nSURFZONE_PROFILE QUAD\n"
            "EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF -3\nEDDY_VISCOSITY_VERTICAL_SHEAR 0.1\n"
            "EDDY_VISCOSITY_VERTICAL_EFF -0.25\nEDDY_VISCOSITY_VERTICAL_SLOPE 0\n"));
  EXPECT_TRUE(q.q3dmode);
  EXPECT_FALSE(q.q3dtoflow);
  EXPECT_EQ(q.iq3dwavvel, 3);
  EXPECT_EQ(q.iq3dstream, 2);
  EXPECT_EQ(q.iq3dtrans, 1);
  EXPECT_EQ(q.iq3dsurf, 1);
  // Out-of-range input is bounded without refusing the card: the slope coefficient of -3 becomes
  // 0, and the slope base of 0 is lifted to 1e-6.
  EXPECT_FLOAT_EQ(q.q3dslopecoef, 0.0f);
  EXPECT_FLOAT_EQ(q.q3dvisshear, 0.1f);
  EXPECT_FLOAT_EQ(q.q3dviseff, -0.25f);  // no bound
  EXPECT_FLOAT_EQ(q.q3dslopebase, 1.0e-6f);
  // One letter more than a known card: the name has to match in full, a known beginning is not
  // enough.
  EXPECT_FALSE(test::offer_card(Q3D_CARDS, "QUASI3D_MODES ON", dir.path() / "x.zrcards"));
}

TEST_F(Q3dCards, UnknownOptionWordKeepsTheSettingWithAWarning) {
  ConsoleCapture con;
  // POWER first moves the setting off its default of 1, so a fall back to the default would show
  // up as 1 instead of 2.
  ASSERT_TRUE(offer("STREAMWISE_PROFILE POWER\nSTREAMWISE_PROFILE log\n"));
  EXPECT_EQ(q3d_def.iq3dstream, 2);
  EXPECT_NE(con.output().find("WARNING: "), std::string::npos);
  EXPECT_NE(con.output().find("log"), std::string::npos);
}

TEST_F(Q3dCards, WaveCurrentInteractionFactor) {
  ConsoleCapture con;
  // A factor of 0 switches the interaction off even after an explicit ON. A later ON brings the
  // switch back but leaves the factor at 0, so the switch and the factor are separate state and
  // the order of the cards counts.
  ASSERT_TRUE(offer("QUASI3D_WAVE_CURRENT ON\nWAVE_CUR_DEV_INTER_FACTOR 0\n"));
  EXPECT_FALSE(q3d_def.q3dwavcur);
  ASSERT_TRUE(offer("WAVE_CUR_DEV_INTER ON\n"));
  EXPECT_TRUE(q3d_def.q3dwavcur);
  EXPECT_FLOAT_EQ(q3d_def.q3dwavcurfac, 0.0f);
  ASSERT_TRUE(offer("WAVE_CUR_DEV_INTER_FACTOR 0.3\n"));
  EXPECT_TRUE(q3d_def.q3dwavcur);
  EXPECT_FLOAT_EQ(q3d_def.q3dwavcurfac, 0.3f);
}

TEST_F(Q3dCards, StationLevels) {
  struct Case {
    const char* line;
    int n;
  };
  // The number of levels is held between 5 and 100: 3 is raised, 500 is cut and 7 stays.
  const Case cases[] = {{"STATION_VERTICAL_GRID_NUMBER 3", 5},
                        {"VERTICAL_GRID_NUMBER 500", 100},
                        {"SAVEPOINT_VERTICAL_GRID_NUMBER 7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Q3D_DEFAULTS();
    ASSERT_TRUE(offer(std::string(c.line) + "\n"));
    Q3D_INIT();
    const auto& q = q3d_def;
    ASSERT_EQ(q.nq3dstat, c.n);
    ASSERT_EQ(q.zq3dstat.size(), c.n);
    EXPECT_FALSE(q.q3dlayers);
    // Evenly spaced with bed and surface left out: 7 levels lie at 1/8, 2/8, up to 7/8 of the
    // depth.
    for (int k = 1; k <= c.n; ++k) EXPECT_FLOAT_EQ(q.zq3dstat(k), k / (c.n + 1.0f));
  }
}

TEST_F(Q3dCards, GlobalLevelsSwitchTheLayersOn) {
  struct Case {
    const char* line;
    std::vector<float> z;
  };
  // At least two levels are kept, so 1 gives the same pair as 2. Levels are spaced by 1 / (n - 1),
  // with the ends moved from 0 and 1 to 0.02 and 0.98: for n = 5 the inner ones are 0.25, 0.5 and
  // 0.75.
  const Case cases[] = {
      {"GLOBAL_VERTICAL_GRID_NUMBER 1", {0.02f, 0.98f}},
      {"VERTICAL_LAYERS_NUMBER 2", {0.02f, 0.98f}},
      {"VERTICAL_GRID_NUMBER_LAYERS 3", {0.02f, 0.5f, 0.98f}},
      {"GLOBAL_VERTICAL_GRID_NUMBER 5", {0.02f, 0.25f, 0.5f, 0.75f, 0.98f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Q3D_DEFAULTS();
    ASSERT_TRUE(offer(std::string(c.line) + "\n"));
    Q3D_INIT();
    const auto& q = q3d_def;
    EXPECT_TRUE(q.q3dlayers);
    ASSERT_EQ(q.zq3dglob.size(), static_cast<int>(c.z.size()));
    for (int k = 1; k <= q.zq3dglob.size(); ++k) EXPECT_FLOAT_EQ(q.zq3dglob(k), c.z[k - 1]);
    // The first index of the velocity array is the level.
    EXPECT_EQ(q.uq3dglob.size(1), q.nq3dglob);
  }
  Q3D_DEFAULTS();
  ASSERT_TRUE(offer("GLOBAL_VERTICAL_GRID_NUMBER 20\n"));
  // The upper bound of 10 is already applied when the card is read, before Q3D_INIT.
  EXPECT_EQ(q3d_def.nq3dglob, 10);
  // Switching the layer output off again keeps the number of levels.
  ConsoleCapture con;
  ASSERT_TRUE(offer("GLOBAL_VERTICAL_GRID_NUMBER 4\nQUASI3D_LAYERS OFF\n"));
  EXPECT_FALSE(q3d_def.q3dlayers);
  EXPECT_EQ(q3d_def.nq3dglob, 4);
}

TEST_F(Q3dCards, StartUpArrays) {
  auto& q = q3d_def;
  Q3D_INIT();
  // The dispersion arrays are sized although the defaults leave the mode off.
  EXPECT_EQ(q.f3dxx.size(), 5);
  EXPECT_EQ(q.f3dv.size(), 5);
  EXPECT_EQ(q.udsx.size(), 0);  // no interaction, no surface current for the waves
  EXPECT_EQ(q.q3dsedx.size(1), 0);
  Q3D_DEFAULTS();
  // With the interaction off, only the choice of wave velocity can call for the surface deviation
  // here.
  q.q3dwavcur = false;
  q.iq3dwavvel = 2;  // the surface current for the waves needs the surface deviation
  sed_def.sedtrans = true;
  sed_def.nsed = 2;
  Q3D_INIT();
  EXPECT_EQ(q.udsx.size(), 5);
  EXPECT_EQ(q.udsy.size(), 5);
  // Cells first, then sediment sizes: 5 by 2.
  EXPECT_EQ(q.q3dsedx.size(1), 5);
  EXPECT_EQ(q.q3dsedy.size(2), 2);
}

TEST_F(Q3dCards, SurfaceCurrentForTheWavesNeedsTheMode) {
  ConsoleCapture con;
  ASSERT_TRUE(offer("WAVE_EFFECTIVE_VELOCITY SURFACE\n"));
  try {
    Q3D_CHECK();
    // FAIL returns from the test, so the lines below run only if the stop was thrown.
    FAIL() << "no stop";
  } catch (const FatalStop&) {
  }
  EXPECT_NE(con.output().find("ERROR: Card WAVE_EFFECTIVE_VELOCITY"), std::string::npos);
  // The surface option from before is still set, so the mode alone decides whether the check
  // passes.
  ASSERT_TRUE(offer("QUASI3D_MODE ON\n"));
  EXPECT_NO_THROW(Q3D_CHECK());
}

TEST_F(Q3dCards, Summary) {
  // Option words are padded with blanks to a fixed width, so the trailing spaces are part of the
  // expected text. No card has turned the mode on here, and the heading still reads ON.
  const std::string expected =
      "\n\nQuasi-3D Mode:                  ON  (BETA)\n"
      "  Wave-current Interaction:     OFF\n"
      "  Profiles:\n"
      "    Streamwise:                 LOG                 \n"
      "    Transverse:                 NONE                \n"
      "    Surf zone:                  NONE                \n"
      "  Vertical Viscosity: \n"
      "    Base Value:                 0.00010\n"
      "    Surface Stress Factor:      0.50000\n"
      "    Shear Coefficient:          0.06700\n"
      "    Celerity Coefficient:       0.00000\n";
  Q3D_INIT();
  EXPECT_EQ(summary(), expected);
  std::ifstream in(dir.path() / "ZOR_DIAG.txt");
  std::stringstream file;
  file << in.rdbuf();
  // The diagnostic file gets the same block with one leading newline less than the console.
  EXPECT_EQ(file.str(), expected.substr(1));
}

TEST_F(Q3dCards, SummaryOfTheSurfZoneAndViscositySettings) {
  ConsoleCapture con;
  ASSERT_TRUE(
      offer("EDDY_VISCOSITY_VERTICAL_CELERITY 0.1\nSURFZONE_PROFILE LOG\n"
            "QUASI3D_WAVE_CURRENT_INTERACTION ON\nEDDY_VISCOSITY_VERTICAL_SLOPE_BASE 0.04\n"));
  // The larger of the two viscosities is printed as the base value: 0.00025 against the default
  // 0.00010.
  hydro_def.viscos = 2.5e-4f;  // above the base value
  Q3D_INIT();
  const std::string s = summary();
  EXPECT_NE(s.find("  Wave-current Interaction:     ON\n    Factor:                     0.50000\n"),
            std::string::npos);
  EXPECT_NE(s.find("    Surf zone:                  LOG                 \n"), std::string::npos);
  EXPECT_NE(s.find("    Base Value:                 0.00025\n"), std::string::npos);
  // Giving a celerity coefficient takes the shear coefficient from its default 0.067 to 0.
  EXPECT_NE(s.find("    Shear Coefficient:          0.00000\n"), std::string::npos);
  EXPECT_NE(s.find("    Celerity Coefficient:       0.10000\n"), std::string::npos);
  // These two lines are absent from the default summary; 0.00850 is the slope coefficient's
  // default, as no card sets it here.
  EXPECT_NE(s.find("    Slope Base Value:           0.04000\n"
                   "    Slope Coefficient:          0.00850\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zor
