// Wind initialisation, the pressure raise of the water-level boundaries, and the wind summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {

// Each test fills the global records, by cards or by hand, then calls WIND_INIT or WIND_PRINT and
// checks the records, the console and the diagnostic file. As those records are shared by the
// whole test program, nothing here may rely on what an earlier test left in them.
class WindSetup : public ::testing::Test {
 protected:
  // WIND_DEFAULTS does for wind_def what the fresh records do for the other globals. The flow path
  // ends in a slash and is the directory of the card file, which is where the tests put their
  // input files.
  void SetUp() override {
    run_def = RunDef{};
    hydro_def = HydroDef{};
    bnd_def = BndDef{};
    WIND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    diag_set_path(dir / "ZOR_DIAG.txt");
    test::make_cartesian({1, 1, 1}, {1, 1});
  }
  // Runs before the fixture's members are destroyed, so the diagnostic path is cleared while dir
  // still exists.
  void TearDown() override { diag_set_path({}); }
  void cards(const std::string& text) { test::offer_cards(WIND_CARDS, dir / "case.zrcards", text); }
  // The summary as printed on the console, and as appended to the diagnostic file.
  std::vector<std::string> summary() {
    ConsoleCapture con;
    WIND_PRINT();
    const auto lines = con.lines();
    // The whole file is compared, not just its end, so a second summary in one test needs the file
    // removed first, or the earlier text would still stand in it.
    EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), con.output());
    return lines;
  }
  test::TempDir dir;
};

TEST_F(WindSetup, SummaryWithoutWindCards) {
  EXPECT_EQ(summary(), (std::vector<std::string>{"", "Wind Forcing:                   OFF"}));
}

TEST_F(WindSetup, SummaryOfAWindCurveAndAPressureCurve) {
  // The switches, paths and length are set by hand, so neither /data file has to exist; the cards
  // supply just the factor, the height and the frame.
  wind_def.wndcurvon = wind_def.prescurvon = true;
  wind_def.wndfile = "/data/wind.tsd";
  // A plain curve shows no path line although the path is set; the station curve of the next test
  // does show one.
  wind_def.wndpath = "/data/";
  wind_def.nwndcurv = 24;
  wind_def.presfile = "/data/pres.dat";
  cards("WIND_DRAG_SCALE_FACTOR 1.5\nANEMOMETER_HEIGHT 5\nWIND_REFERENCE_FRAME LAGRANGIAN\n");
  EXPECT_EQ(
      summary(),
      (std::vector<std::string>{
          "", "Wind Forcing:                   ON",
          "  Wind Curve:                   /data/wind.tsd",
          "    Length of Wind Data:             24", "  Anemometer Height:             5.000 m",
          "  Drag Coefficient Factor:      1.500", "  Reference frame:              LAGRANGIAN", "",
          "Atm Pressure Forcing:           ON", "  Pressure Curve:               /data/pres.dat"}));
}

// A run takes one wind input: the curve of a station, or met stations, each with its summary.
TEST_F(WindSetup, SummaryOfAStationCurveAndOfMetStations) {
  cards("WIND_CURVE_BEGIN\n  STATION_NAME 8651370\n  STATION_PATH met/\nWIND_CURVE_END\n");
  // WIND_INIT has not run, so no series has been read and the length is still 0. The height,
  // factor and frame are those of WIND_DEFAULTS.
  EXPECT_EQ(summary(),
            (std::vector<std::string>{
                "", "Wind Forcing:                   ON", "  Met Station Name:             8651370",
                "  Met Station Path:             met/", "    Length of Wind Data:              0",
                "  Anemometer Height:            10.000 m", "  Drag Coefficient Factor:      1.000",
                "  Reference frame:              EULERIAN"}));
  // Clears the station curve, so that the met stations are the one wind input of the second
  // summary.
  WIND_DEFAULTS();
  std::filesystem::remove(dir / "ZOR_DIAG.txt");
  cards(
      "MET_STATION_BEGIN\n  NAME BUOY1\n  COORDINATES 1000.5 2000.25\n  FILE buoy.tsd\n"
      "  WIND_FACTOR 1.2\n  POWER_PARAMETER 2\nMET_STATION_END\n"
      "MET_STATION_BEGIN\n  NAME PIER\nMET_STATION_END\n");
  // Stands for a series that was read, as buoy.tsd does not exist. PIER has no file: its length
  // stays 0, its File and Path lines are left out, and its coordinates show the default -999.
  wind_def.metsta[0].nrec = 48;
  EXPECT_EQ(
      summary(),
      (std::vector<std::string>{
          "", "Wind Forcing:                   ON", "  Reference frame:              EULERIAN",
          "  Number of Met Stations:           2", "  Met Station:                  BUOY1",
          "    Anemometer Height:          10.000 m", "    Wind Scaling Factor:        1.200",
          "    Coordinates:             "
          "    1000.500    2000.250 m",
          "    Power Parameter:            2.000",
          "    Time Series Length:      "
          "      48",
          "    File:                       buoy.tsd",
          "    Path:                       ", "  Met Station:                  PIER",
          "    Anemometer Height:          10.000 m", "    Wind Scaling Factor:        1.000",
          "    Coordinates:             "
          "    -999.000    -999.000 m",
          "    Power Parameter:            1.000",
          "    Time Series Length:      "
          "       0"}));
}

TEST_F(WindSetup, SummaryStopsOnAMissingOceanweatherPressureFile) {
  cards("OCEANWEATHER_PRES_FILE " + (dir / "storm.pre").string() + "\n");
  // The stop ends in a key prompt, which the newline is there to answer.
  ConsoleCapture con("\n");
  EXPECT_THROW(WIND_PRINT(), FatalStop);
  const auto lines = con.lines();
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "ERROR: Could not find pressure file:", (dir / "storm.pre").string(),
                      "Press any key to continue."}));
  // The stopped summary leaves nothing in the diagnostic file, so the summary() below can compare
  // the whole file without removing it.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), "");

  // A single newline is enough, since the summary needs the file to exist and not to hold readable
  // pressures.
  test::write_file(dir / "storm.pre", "\n");
  const auto ok = summary();
  EXPECT_EQ(ok.back(), "  Pressure Field:               " + (dir / "storm.pre").string());
}

// A gridded input is looked up beside the card file; without it the run stops naming it.
TEST_F(WindSetup, GriddedInputWithoutItsFileStops) {
  cards("WIND_DRAG_SCALE_FACTOR 1\nWIND_PRESSURE_SINGLE_FILE met.dat\n");
  ConsoleCapture con("\n");
  // met.dat is deliberately not written in this test, so the lookup beside the card file fails.
  EXPECT_THROW(WIND_INIT(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: Wind/Pressure File: " + (dir / "met.dat").string() +
                              " not found\n  Press any key to continue."),
            std::string::npos)
      << con.output();
}

// A single file without the time between its snapshots stops naming the card that gave it.
TEST_F(WindSetup, SingleFileWithoutTimeIncrementStopsNamingItsCard) {
  // The file must exist here, or the run would stop on the missing file before it came to the time
  // increment.
  test::write_file(dir / "met.dat", "1 2 1010\n");
  cards("WIND_DRAG_SCALE_FACTOR 1\nWIND_PRESSURE_SINGLE_FILE met.dat\n");
  ConsoleCapture con("\n");
  EXPECT_THROW(WIND_INIT(), FatalStop);
  EXPECT_NE(con.output().find("ERROR: WIND_TIME_INCREMENT must be above 0"), std::string::npos)
      << con.output();
  EXPECT_NE(con.output().find("File given by WIND_PRESSURE_SINGLE_FILE (line 2 of"),
            std::string::npos)
      << con.output();
}

TEST_F(WindSetup, LagrangianFrameStartsWithSmallDrag) {
  cards("WIND_REFERENCE_FRAME LAGRANGIAN\n");
  WIND_INIT();
  const auto& w = wind_def;
  // A fatal check, because the loop below would index past a shorter array.
  ASSERT_EQ(w.wdragimp.size(), grid_def.ncellstot);
  // Exact comparison holds because the start value is a set constant; without the Lagrangian card
  // this field starts at 0.
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_EQ(w.wdragimp(i), 0.001f);
  EXPECT_EQ(w.tauwindx.size(), grid_def.ncellstot);
}

// A boundary string of n cells whose imposed levels are all `level`.
template <class Rec>
void string_of(Rec& s, int n, float level) {
  // Count and array length are set together, so a loop over ncells stays within wsebc.
  s.ncells = n;
  s.wsebc.resize(n, level);
}

// The strings start from different levels, so the checks tell a lift added to the level from one
// that replaces it.
TEST_F(WindSetup, PressureCurveLiftsTidalAndSingleLevelBoundariesOnly) {
  auto& b = bnd_def;
  b.ntidebnd = 1;
  b.tidebnd.resize(1);
  string_of(b.tidebnd(1), 2, 0.25f);
  b.nwsebnd = 2;
  b.wsebnd.resize(2);
  string_of(b.wsebnd(1), 3, -0.5f);
  string_of(b.wsebnd(2), 1, 0.0f);
  b.nmwsebnd = 1;
  b.mwsebnd.resize(1);
  string_of(b.mwsebnd(1), 2, 1.0f);

  // 1 mbar below the ambient pressure at every time, half-way through the ramp.
  test::write_file(dir / "pres.dat", "PRESSURE 0 2\n0.0 1009.0\n100.0 1009.0\n");
  // Both records of the curve hold 1009 mbar, so the interpolated pressure does not depend on the
  // run's time.
  cards("ATM_PRESSURE_INPUT_CURVE pres.dat\n");
  // Density and ramp must be set before WIND_INIT, which works out the lift from them.
  hydro_def.rhow = 1025.0f;
  run_def.ramp = 0.5f;
  WIND_INIT();
  // 100 Pa / (1025 kg/m^3 x 9.81 m/s^2) = 0.0099451 m, times the ramp
  const float lift = 0.5f * 0.0099451f;
  // The lift is 0.5 x 0.0099451 = 0.0049726 m, so the tidal level goes from 0.25 to about 0.25497
  // m.
  for (int j = 1; j <= 2; ++j) EXPECT_NEAR(b.tidebnd(1).wsebc(j), 0.25f + lift, 1e-6f);
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(b.wsebnd(1).wsebc(j), -0.5f + lift, 1e-6f);
  EXPECT_NEAR(b.wsebnd(2).wsebc(1), lift, 1e-6f);
  // Exact equality, because the multi-level string must not be touched at all.
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(b.mwsebnd(1).wsebc(j), 1.0f);
  // The cells hold the curve's pressure, 1009 mbar, without the ramp.
  for (int i = 1; i <= grid_def.ncellstot; ++i) EXPECT_NEAR(wind_def.pressatm(i), 100900.0f, 0.05f);
}

}  // namespace
}  // namespace zor
