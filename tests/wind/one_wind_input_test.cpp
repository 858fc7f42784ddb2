// One wind input and one pressure input a run, read as the card loop offers the cards: every
// pair of the wind and pressure inputs the cards can give, written one after the other. Two
// inputs of one quantity stop at the second, naming both lines; so do gridded files of two
// kinds (one reader reads a run's gridded files). The met stations of a run are one input
// together, and an Oceanweather wind file goes with an Oceanweather pressure file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "output/out_def.h"
#include "support/card_offer.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {
namespace {
namespace one_input {

enum class Grid { none, oceanweather, fleet, wind_pressure, stress_pressure };

// An input as the cards give it: its lines, the line (from 0) that names it in a stop, the line
// that names it as a gridded file (its first line), what it gives and its gridded kind.
struct Input {
  const char* name;
  const char* lines;
  int line;
  bool wind, pressure, stations;
  Grid grid;
};
const Input kInputs[] = {
    {"wind curve card", "WIND_INPUT_CURVE wind.tsd\n", 0, true, false, false, Grid::none},
    {"wind curve block", "WIND_CURVE_BEGIN\n  WIND_FILE wind.tsd\nWIND_CURVE_END\n", 0, true, false,
     false, Grid::none},
    {"met station", "MET_STATION_BEGIN\n  NAME A\n  FILE a.dat\nMET_STATION_END\n", 0, true, false,
     true, Grid::none},
    {"Oceanweather wind file", "OCEANWEATHER_WIND_FILE storm.win\n", 0, true, false, false,
     Grid::oceanweather},
    {"Oceanweather block", "OCEANWEATHER_BEGIN\n  WIND_FILE storm.win\nOCEANWEATHER_END\n", 1, true,
     false, false, Grid::oceanweather},
    {"fleet file", "WIND_FLEET_FILE fleet.dat\n", 0, true, false, false, Grid::fleet},
    {"wind and pressure file", "WIND_PRESSURE_SINGLE_FILE met.dat\n", 0, true, true, false,
     Grid::wind_pressure},
    {"wind and pressure block", "WIND_PRESSURE_BEGIN\n  FILE met.dat\nWIND_PRESSURE_END\n", 0, true,
     true, false, Grid::wind_pressure},
    {"stress and pressure file", "STRESS_PRESSURE_SINGLE_FILE met.dat\n", 0, true, true, false,
     Grid::stress_pressure},
    {"pressure curve", "ATM_PRESSURE_INPUT_CURVE pres.dat\n", 0, false, true, false, Grid::none},
    {"Oceanweather pressure file", "OCEANWEATHER_PRES_FILE storm.pre\n", 0, false, true, false,
     Grid::oceanweather},
};

class OneWindInput : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    out_def = OutDef{};
    WIND_DEFAULTS();
    run_def.flowpath = dir.path().string() + "/";
    diag_set_path(dir / "ZOR_DIAG.txt");
    test::write_file(dir / "wind.tsd", "");
    test::write_file(dir / "pres.dat", "");
  }
  void TearDown() override { diag_set_path({}); }
  test::TempDir dir;
};

TEST_F(OneWindInput, ASecondInputOfAQuantityStopsNamingBothLines) {
  const std::string file = (dir / "case.zrcards").string();
  for (const Input& a : kInputs)
    for (const Input& b : kInputs) {
      SCOPED_TRACE(std::string(a.name) + ", then " + b.name);
      SetUp();
      // What the second input meets, in the order the reader judges it: gridded files of two
      // kinds, a second wind (met stations join), a second pressure.
      const bool kinds = a.grid != Grid::none && b.grid != Grid::none && a.grid != b.grid;
      const bool wind = a.wind && b.wind && !(a.stations && b.stations);
      const bool pressure = a.pressure && b.pressure;
      const std::string text = std::string(a.lines) + b.lines;
      const auto lines = test::lines_of(text);
      const int a_lines = static_cast<int>(test::lines_of(a.lines).size());
      ConsoleCapture con;
      if (!kinds && !wind && !pressure) {
        EXPECT_NO_THROW(test::offer_cards(WIND_CARDS, file, text)) << con.output();
        continue;
      }
      EXPECT_THROW(test::offer_cards(WIND_CARDS, file, text), FatalStop);
      const std::string out = con.output();
      const std::string what = kinds  ? "ERROR: Gridded wind and pressure files of two kinds"
                               : wind ? "ERROR: A second wind input"
                                      : "ERROR: A second pressure input";
      EXPECT_NE(out.find(what), std::string::npos) << out;
      // The first input's line (its first line when it is judged as a gridded file) and the
      // second's, each with its number in the file.
      const int first = kinds ? 0 : a.line;
      const int second = a_lines + (kinds ? 0 : b.line);
      for (const int k : {first, second}) {
        const std::string place = "Line " + std::to_string(k + 1) + " of " + file + ": " +
                                  lines[static_cast<std::size_t>(k)];
        EXPECT_NE(out.find(place), std::string::npos) << place << "\n" << out;
      }
    }
}

TEST_F(OneWindInput, InputsThatGoTogetherAreTaken) {
  struct Case {
    const char* what;
    const char* text;
    bool curve, stations, field, pressure_curve, pressure_field;
    int nstations;
  };
  const Case cases[] = {
      {"a wind curve and a pressure curve",
       "WIND_INPUT_CURVE wind.tsd\nATM_PRESSURE_INPUT_CURVE pres.dat\n", true, false, false, true,
       false, 0},
      {"two met stations",
       "MET_STATION_BEGIN\n  NAME A\nMET_STATION_END\nMET_STATION_BEGIN\n  NAME B\n"
       "MET_STATION_END\n",
       false, true, false, false, false, 2},
      {"an Oceanweather wind file with its pressure file and coordinates",
       "OCEANWEATHER_WIND_FILE a.win\nOCEANWEATHER_PRES_FILE a.pre\nOCEANWEATHER_XY_FILE a.xy\n",
       false, false, true, false, true, 0},
      {"an Oceanweather block with both files",
       "OCEANWEATHER_BEGIN\n  WIND_FILE a.win\n  PRESSURE_FILE a.pre\nOCEANWEATHER_END\n", false,
       false, true, false, true, 0},
      {"a wind and pressure file with its grid and an ambient pressure",
       "WIND_PRESSURE_SINGLE_FILE met.dat\nWIND_PRESSURE_GRID_PARAM 3 4 10 20 0.5 0.25\n"
       "WIND_PRESSURE_XY_FILE pts.xy\nAMBIENT_ATM_PRESSURE 1012\n",
       false, false, true, false, true, 0},
  };
  const std::string file = (dir / "case.zrcards").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ConsoleCapture con;
    EXPECT_TRUE(test::offer_cards(WIND_CARDS, file, c.text).empty()) << con.output();
    const auto& w = wind_def;
    EXPECT_EQ(w.wndcurvon, c.curve);
    EXPECT_EQ(w.metstaon, c.stations);
    EXPECT_EQ(w.nmetsta, c.nstations);
    EXPECT_EQ(w.wndfldon, c.field);
    EXPECT_EQ(w.prescurvon, c.pressure_curve);
    EXPECT_EQ(w.presfldon, c.pressure_field);
  }
}

}  // namespace one_input
}  // namespace
}  // namespace zor
