// Units words on every card whose value has a unit, through the card loop as a run reads its
// card file (every module's defaults, then every card offered to the readers in order), at top
// level and inside the blocks alike. The manual's table of those cards (docs/running.md, "Units
// words") drives the test: every card it lists has a row here, and every row a line there, so a
// card given a unit later without a row fails. Each row is read
//   - with its value alone (the card's own unit) and with the value in another unit of the same
//     kind, each checked against the value in the model's units worked out by hand;
//   - with a unit of another kind, which stops the run naming the card, both units and the line;
//   - with a word that names no unit where the units word stands, which stops naming the words
//     the card takes; and with a prose comment after "!" or after the units word, which is let be.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "physics/fric_def.h"
#include "physics/veg_def.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "support/card_offer.h"
#include "support/run_fixture.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/unitconv_lib.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path();

// One card whose value has a unit, as the manual lists it: the card and where it stands (a
// block's first word, or "top"), the lines before and after it, its value alone (in the card's
// own unit) and in another unit of the same kind, each with the value the model keeps (in its
// own units, worked out by hand), and where the model keeps it.
struct UnitRow {
  std::string card;
  std::string where;
  std::string before, after;
  std::string plain;
  double plain_value;
  std::string scaled;
  double scaled_value;
  std::function<double()> kept;
  std::string line_card;  // the word the line begins with, when not `card`
};

// Rows of a block: `begin` the block's first lines, `end` its last.
const std::string kCulvert = "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n";
const std::string kCulvertEnd = "CULVERT_END\n";
const std::string kWse = "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n";
const std::string kWseEnd = "  WSE_END\nBOUNDARY_END\n";
const std::string kFlux = "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  FLUX_BEGIN\n";
const std::string kFluxEnd = "  FLUX_END\nBOUNDARY_END\n";
const std::string kSizeClass = "SEDIMENT_SIZE_CLASS_BEGIN\n";
const std::string kSizeClassEnd = "SEDIMENT_SIZE_CLASS_END\n";

double ft(double v) { return v * 0.3048; }
double deg(double rad) { return rad * 180.0 / 3.14159265358979; }

const std::vector<UnitRow>& rows() {
  static const std::vector<UnitRow> table = {
      // The flow model.
      {"WATER_DENSITY", "top", "", "", "1025", 1025, "1.025 g/cm^3", 1025,
       [] { return hydro_def.rhow; }},
      // 59 F = (59 - 32) / 1.8 = 15 C.
      {"WATER_TEMPERATURE", "top", "", "", "15", 15, "59 F", 15,
       [] { return hydro_def.watertemp; }},
      // 1 cSt = 1 mm^2/s = 1e-6 m^2/s.
      {"WATER_VISCOSITY_KINEMATIC", "top", "", "", "1.2e-6", 1.2e-6, "1.2 cSt", 1.2e-6,
       [] { return hydro_def.viscos; }},
      {"DRYING_DEPTH", "top", "", "", "0.05", 0.05, "5 cm", 0.05, [] { return hydro_def.hmin; }},
      {"HYDRO_TIMESTEP", "top", "", "", "30", 30, "0.5 min", 30, [] { return run_def.dtime; }},
      {"STARTING_JDATE_HOUR", "top", "STARTING_JDATE 24060\n", "", "6", 6, "360 min", 6,
       [] { return run_def.ihrstart; }},
      {"DURATION_RUN", "top", "", "", "2", 2, "90 min", 1.5, [] { return run_def.durationhrs; }},
      // Days by default: 0.5 d = 12 h.
      {"DURATION_RAMP", "top", "", "", "0.5", 12, "6 hrs", 6, [] { return run_def.rampdur; }},
      // 1 cm^2/s = 1e-4 m^2/s.
      {"EDDY_VISCOSITY_CONSTANT", "top", "", "", "0.5", 0.5, "5000 cm^2/s", 0.5,
       [] { return hydro_def.cviscon; }},
      {"EDDY_VISCOSITY_MAX_LIMIT", "top", "", "", "20", 20, "200000 cm^2/s", 20,
       [] { return hydro_def.vismax; }},
      // 36 km/h = 10 m/s.
      {"VELOCITY_MAX", "top", "", "", "10", 10, "36 km/h", 10, [] { return run_def.velmax; }},
      {"WATER_LEVEL_MAX", "top", "", "", "20", 20, "2000 cm", 20,
       [] { return run_def.wsemax / kGrav; }},
      // The grid.
      // 0.5 rad = 28.6479 deg; the grid keeps 360 - the card's clockwise angle.
      {"GRID_ANGLE", "top", "", "", "30", 30, "0.5 rad", deg(0.5),
       [] { return 360.0 - grid_def.gridangle; }},
      {"GRID_ORIGIN_X", "top", "", "", "1000", 1000, "1 km", 1000, [] { return grid_def.xorigin; }},
      {"GRID_ORIGIN_Y", "top", "", "", "1000", 1000, "3280.84 ft", ft(3280.84),
       [] { return grid_def.yorigin; }},
      {"AVERAGE_LATITUDE", "top", "", "", "35", 35, "0.6 rad", deg(0.6),
       [] { return grid_def.avglat; }},
      // Friction and vegetation.
      {"ROUGHNESS_HEIGHT_CONSTANT", "top", "", "", "0.005", 0.005, "5 mm", 0.005,
       [] { return fric_def.fricval; }},
      // 3.6 per hour = 0.001 per second.
      {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", "top", "", "", "0.001", 0.001, "3.6 1/h", 0.001,
       [] { return fric_def.fricval; }},
      {"VEGETATION_DIAMETER", "top", "", "", "0.0064", 0.0064, "6.4 mm", 0.0064,
       [] { return veg_def.vegdiam; }},
      {"VEGETATION_HEIGHT", "top", "", "", "1.0", 1.0, "100 cm", 1.0,
       [] { return veg_def.vegheight; }},
      // Sediment (diameters are kept in mm).
      {"SEDIMENT_GRAIN_SIZE", "top", "", "", "0.2", 0.2, "0.02 cm", 0.2,
       [] { return sed_def.sedclass(1).dclass; }},
      {"SEDIMENT_DENSITY", "top", "", "", "2650", 2650, "2.65 g/cm^3", 2650,
       [] { return sed_def.rhosed; }},
      {"REPOSE_ANGLE", "top", "", "", "32", 32, "0.5 rad", deg(0.5), [] { return sed_def.repose; }},
      {"SEDIMENT_FALL_VELOCITY", "top", "", "", "0.02", 0.02, "2 cm/s", 0.02,
       [] { return sed_def.sedclass(1).wsvalue; }},
      // Days by default: 0.5 d = 12 h.
      {"MORPH_START_TIME", "top", "", "", "0.5", 12, "6 hrs", 6,
       [] { return sed_def.tmorphstart; }},
      {"MIXING_LAYER_CONSTANT_THICKNESS", "top", "", "", "0.1", 0.1, "10 cm", 0.1,
       [] { return sed_def.dmixlay; }},
      {"BED_LAYERS_MAX_THICKNESS", "top", "", "", "0.5", 0.5, "50 cm", 0.5,
       [] { return sed_def.dbmax; }},
      {"BED_LAYERS_CONSTANT_THICKNESS", "top", "SEDIMENT_GRAIN_SIZE 0.2\n", "", "0.5", 0.5, "50 cm",
       0.5, [] { return sed_def.bedlay(1).thick; }},
      {"ADAPTATION_LENGTH_TOTAL", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lentot; }},
      {"ADAPTATION_TIME_TOTAL", "top", "", "", "60", 60, "1 min", 60, [] { return sed_def.ttot; }},
      {"ADAPTATION_LENGTH_SUSPENDED", "top", "", "", "10", 10, "0.01 km", 10,
       [] { return sed_def.lensus; }},
      {"ADAPTATION_TIME_SUSPENDED", "top", "", "", "60", 60, "1 min", 60,
       [] { return sed_def.tsus; }},
      {"ADAPTATION_LENGTH_BED", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lenbed; }},
      {"ADAPTATION_TIME_BED", "top", "", "", "60", 60, "1 min", 60, [] { return sed_def.tbed; }},
      {"CONSTANT_WAVE_HEIGHT", "top", "", "", "1.0", 1.0, "3 ft", ft(3),
       [] { return sed_def.hconst; }},
      {"CONSTANT_WAVE_PERIOD", "top", "", "", "8", 8, "0.1 min", 6, [] { return sed_def.tconst; }},
      // 0.5236 rad = 30.0 deg.
      {"CONSTANT_WAVE_DIRECTION", "top", "", "", "30", 30, "0.5236 rad", deg(0.5236),
       [] { return sed_def.dconst; }},
      {"SEDIMENT_INFLOW_TRANSPORT_RATE", "top", "", "", "0.01", 0.01, "10 g/m/s", 0.01,
       [] { return sed_def.qsedinflow; }},
      {"SEDIMENT_CONSTANT_MIX_COEFF", "top", "", "", "0.01", 0.01, "100 cm^2/s", 0.01,
       [] { return sed_def.cmixcoef; }},
      {"ADAPTATION_EROS_LENGTH_TOTAL", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lenerostot; }},
      {"ADAPTATION_DEPO_LENGTH_TOTAL", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lendepotot; }},
      {"ADAPTATION_EROS_LENGTH_SUSPENDED", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lenerossus; }},
      {"ADAPTATION_DEPO_LENGTH_SUSPENDED", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lendeposus; }},
      {"ADAPTATION_EROS_LENGTH_BED", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lenerosbed; }},
      {"ADAPTATION_DEPO_LENGTH_BED", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return sed_def.lendepobed; }},
      {"BED_LAYERS_MIN_THICKNESS", "top", "", "", "0.01", 0.01, "1 cm", 0.01,
       [] { return sed_def.dbmin; }},
      // Count-and-list cards: the units word follows the last value.
      {"MULTIPLE_GRAIN_SIZES", "top", "", "", "2 0.1 0.4", 0.4, "2 0.01 0.04 cm", 0.4,
       [] { return sed_def.sedclass(2).dclass; }},
      {"SEDIMENT_FALL_VELOCITIES", "top", "", "", "2 0.01 0.02", 0.02, "2 1 2 cm/s", 0.02,
       [] { return sed_def.sedclass(2).wsvalue; }},
      {"SEDIMENT_SIZE_CLASS_DIAMETERS", "top", "", "", "2 0.1 0.4", 0.4, "2 100 400 um", 0.4,
       [] { return sed_def.sedclass(2).dclass; }},
      {"BED_LAYERS_THICKNESS", "top", "", "", "2 0.2 0.5", 0.5, "2 20 50 cm", 0.5,
       [] { return sed_def.bedlay(2).thick; }},
      // A size-class block.
      {"DIAMETER", "SEDIMENT_SIZE_CLASS_BEGIN", kSizeClass, kSizeClassEnd, "0.2", 0.2, "200 um",
       0.2, [] { return sed_def.sedclass(1).dclass; }},
      {"DIAMETER_LIMITS", "SEDIMENT_SIZE_CLASS_BEGIN", kSizeClass, kSizeClassEnd, "0.1 0.4", 0.4,
       "0.01 0.04 cm", 0.4, [] { return sed_def.sedclass(1).dupper; }},
      {"CRITICAL_SHEAR_STRESS", "SEDIMENT_SIZE_CLASS_BEGIN", kSizeClass + "  DIAMETER 0.2\n",
       kSizeClassEnd, "0.2", 0.2, "0.0002 kpa", 0.2, [] { return sed_def.sedclass(1).tcrit; }},
      {"FALL_VELOCITY", "SEDIMENT_SIZE_CLASS_BEGIN", kSizeClass + "  DIAMETER 0.2\n", kSizeClassEnd,
       "0.02", 0.02, "2 cm/s", 0.02, [] { return sed_def.sedclass(1).wsvalue; }},
      // Salinity: 3 % = 30 ppt.
      {"WATER_SALINITY", "top", "", "", "30", 30, "3 %", 30, [] { return sal_def.salic; }},
      {"SALINITY_IC_CONSTANT", "top", "", "", "30", 30, "30 g/kg", 30,
       [] { return sal_def.salic; }},
      // Wind: 101 kPa = 1010 mbar, the same at top level and in the wind curve block.
      {"AMBIENT_ATM_PRESSURE", "top", "", "", "1010", 1010, "101.0 kPa", 1010,
       [] { return wind_def.pamb; }},
      {"AMBIENT_ATM_PRESSURE", "WIND_CURVE_BEGIN", "WIND_CURVE_BEGIN\n", "WIND_CURVE_END\n", "1010",
       1010, "101.0 kPa", 1010, [] { return wind_def.pamb; }},
      {"ANEMOMETER_HEIGHT", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return wind_def.anemoheight; }},
      {"ANEMOMETER_HEIGHT", "WIND_CURVE_BEGIN", "WIND_CURVE_BEGIN\n", "WIND_CURVE_END\n", "10", 10,
       "32.8084 ft", ft(32.8084), [] { return wind_def.anemoheight; }},
      // Seconds by default, kept in hours.
      {"WIND_PRESSURE_TIME_INCREMENT", "top", "", "", "1800", 0.5, "60 min", 1,
       [] { return wind_def.dtwnd; }},
      {"TIME_INCREMENT", "WIND_PRESSURE_BEGIN", "WIND_PRESSURE_BEGIN\n", "WIND_PRESSURE_END\n",
       "1800", 0.5, "60 min", 1, [] { return wind_def.dtwnd; }},
      // 18 km/h = 5 m/s.
      {"DEFAULT_VELOCITY", "WIND_PRESSURE_BEGIN", "WIND_PRESSURE_BEGIN\n", "WIND_PRESSURE_END\n",
       "5", 5, "18 km/h", 5, [] { return wind_def.wnddef; }},
      {"DEFAULT_PRESSURE", "WIND_PRESSURE_BEGIN", "WIND_PRESSURE_BEGIN\n", "WIND_PRESSURE_END\n",
       "1010", 1010, "101.0 kPa", 1010, [] { return wind_def.presdef; }},
      {"ANEMOMETER_HEIGHT", "MET_STATION_BEGIN", "MET_STATION_BEGIN\n", "MET_STATION_END\n", "10",
       10, "1000 cm", 10, [] { return wind_def.metsta.at(0).anemoheight; }},
      // Boundaries.
      {"WSE_CONSTANT", "WSE_BEGIN", kWse, kWseEnd, "0.5", 0.5, "50 cm", 0.5,
       [] { return bnd_def.wsebnd(1).wseconst; }},
      {"WSE_OFFSET", "WSE_BEGIN", kWse + "    WSE_CONSTANT 0.0\n", kWseEnd, "0.5", 0.5, "1 ft",
       ft(1), [] { return bnd_def.wsebnd(1).offset; }},
      // 1.5708 rad = 90.0 deg.
      {"INFLOW_DIRECTION", "FLUX_BEGIN", kFlux + "    FLUX_CONSTANT 10\n", kFluxEnd, "90", 90,
       "1.5708 rad", deg(1.5708), [] { return bnd_def.fluxbnd(1).inflowdir; }},
      {"INCIDENT_ANGLE", "TIDAL_CONSTITUENTS_BEGIN",
       "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  TIDAL_CONSTITUENTS_BEGIN\n"
       "    CONSTITUENT M2 0.5 0.0\n",
       "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n", "30", 30, "0.5236 rad", deg(0.5236),
       [] { return bnd_def.tidebnd(1).incdir; }},
      // Structures: the units word after a structure line's values gives its sizes and levels.
      {"TIDE_GATE", "top", "", "", "1 1 8 1.0 2 0.6 0.6 3.0 -2.0 1", 3.0,
       "1 1 8 1.0 2 0.6 0.6 10 -2 1 ft", ft(10), [] { return struct_def.tgheight(1); }},
      {"WEIR", "top", "", "", "1 1 8 1.0 2 0 0.6 0.6 -1.0 1", -1.0,
       "1 1 8 1.0 2 0 0.6 0.6 -100 1 cm", -1.0, [] { return struct_def.wrcrest(1); }},
      {"CULVERT", "top", "", "", "1 50 90 2 0 1.5 1.0 -1 -1 20 0.5 1 0.5 1 0.04 0.02 0 0", 1.5,
       "1 50 90 2 0 5 3 -3 -3 60 0.5 1 0.5 1 0.04 0.02 0 0 ft", ft(5),
       [] { return struct_def.cvwidth(1); }},
      {"RUBBLE_MOUND", "top", "", "", "1 1 60 0.5 0.4 1", 0.5, "1 1 60 50 0.4 1 cm", 0.5,
       [] { return struct_def.rmdiam(1); }},
      {"WIDTH", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "1.5", 1.5, "5 ft", ft(5),
       [] { return struct_def.cvwidth(1); }},
      {"HEIGHT", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "1.0", 1.0, "3 ft", ft(3),
       [] { return struct_def.cvheight(1); }},
      {"LENGTH", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "20", 20, "0.02 km", 20,
       [] { return struct_def.cvlength(1); }},
      {"RADIUS", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "0.5", 0.5, "50 cm", 0.5,
       [] { return struct_def.cvradius(1); }},
      {"INVERT_ELEVATIONS", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "-1.0 -1.5", -1.0,
       "-100 -150 cm", -1.0, [] { return struct_def.cvinvert(1, 1); }},
      // Kept in radians: 90 deg = pi / 2, 1 rad as written.
      {"OUTFLOW_ANGLES", "CULVERT_BEGIN", kCulvert, kCulvertEnd, "90 0", kPiD / 2, "1 0 rad", 1.0,
       [] { return struct_def.cvangle(1, 1); }},
      // Output times: hours by default.
      {"HOT_START_TIME", "top", "", "", "2", 2, "30 min", 0.5, [] { return hot_def.hotouttime; }},
      {"HOT_START_INTERVAL", "top", "", "", "2", 2, "30 min", 0.5,
       [] { return hot_def.hotinterval; }},
      {"INITIAL_CONDITION_TIME", "top", "", "", "2", 2, "30 min", 0.5,
       [] { return hot_def.inittime; }},
      {"TIME_SERIES_1", "top", "", "", "2 0.5 1.0", 1.0, "2 30 60 min", 1.0,
       [] { return out_def.timelist(1).times(2); }},
      // Kept in seconds.
      {"FLOW_STATISTICS", "top", "", "", "0 2 0.5", 7200, "0 120 30 min", 7200,
       [] { return stat_def.flow.tend; }},
      {"HYDRO_OUTPUT_INTERVAL", "top", "", "", "0.5", 0.5, "30 min", 0.5,
       [] { return out_def.saveptgrp(1).interval; }},
      // Seconds by default.
      {"TIME_SERIES_INCREMENT", "top", "", "", "60", 60, "1 min", 60,
       [] { return out_def.obsgrp(1).increment; }},
  };
  return table;
}

// The cards of the manual's table of cards with a unit: "card @ where" of each row.
std::set<std::string> manual_cards() {
  std::ifstream in(kSource / "docs" / "running.md");
  std::string line;
  bool in_section = false;
  std::set<std::string> cards;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == "## Units words";
    if (!in_section || !line.starts_with("| `")) continue;
    const auto end = line.find('`', 3);
    const auto w0 = line.find("| ", end);
    const auto w1 = line.find(" |", w0 + 2);
    if (end == std::string::npos || w0 == std::string::npos || w1 == std::string::npos) continue;
    std::string where = line.substr(w0 + 2, w1 - w0 - 2);
    if (where.starts_with("`")) where = where.substr(1, where.size() - 2);
    cards.insert(line.substr(3, end - 3) + " @ " + where);
  }
  return cards;
}

// The manual's rows of the unit words by kind, as "    <kind>: <words>" (known_unit_words).
std::vector<std::string> manual_unit_words() {
  std::ifstream in(kSource / "docs" / "running.md");
  std::string line;
  bool in_section = false;
  std::vector<std::string> out;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == "## Units words";
    if (!in_section || !line.starts_with("| a")) continue;
    const auto bar = line.find(" | ", 2);
    out.push_back("    " + line.substr(2, bar - 2) + ": " +
                  line.substr(bar + 3, line.size() - bar - 5));
  }
  return out;
}

class CardUnits : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    test::write_file(d + "west.bid", "1\n");
  }
  void TearDown() override {
    STRUCT_DEFAULTS();
    RunTest::TearDown();
  }

  // Reads a card file of `row`'s lines with its card's line `line` through the card loop.
  // Returns the line's number in the file.
  int write(const UnitRow& row, const std::string& value) {
    const std::string word = row.line_card.empty() ? row.card : row.line_card;
    const std::string indent = row.where == "top" ? "" : "    ";
    const std::string text = row.before + indent + word + " " + value + "\n" + row.after;
    test::write_file(d + "case.zrcards", text + "END_PARAMETERS\n");
    run_def.flowfile = d + "case.zrcards";
    run_def.flowpath = d;  // where the Boundary ID file is looked for
    int n = 1;
    for (char c : row.before) n += c == '\n';
    return n;
  }
  void read(const UnitRow& row, const std::string& value) {
    write(row, value);
    ConsoleCapture con;
    flow_cards(flow_feature_table());
  }
  // The stop of the card loop on `value`, and its console lines.
  std::string stop(const UnitRow& row, const std::string& value, int& line) {
    line = write(row, value);
    ConsoleCapture con;
    EXPECT_THROW(flow_cards(flow_feature_table()), FatalStop) << row.card << " " << value;
    return con.output();
  }

  std::string d;
};

void expect_value(const UnitRow& row, const std::string& value, double expected, double kept) {
  EXPECT_NEAR(kept, expected, 1e-5 * std::max(1.0, std::fabs(expected)))
      << row.card << " (" << row.where << ") " << value;
}

TEST_F(CardUnits, EveryCardOfTheManualHasARowAndEveryRowALine) {
  const std::set<std::string> manual = manual_cards();
  ASSERT_FALSE(manual.empty()) << "docs/running.md has no table of cards with a unit";
  std::set<std::string> tested;
  for (const UnitRow& row : rows()) tested.insert(row.card + " @ " + row.where);
  for (const std::string& c : manual)
    EXPECT_TRUE(tested.count(c)) << c << ": the manual lists it with a unit; add a row here";
  for (const std::string& c : tested)
    EXPECT_TRUE(manual.count(c)) << c << ": a row here, but the manual's table lacks it";
}

TEST_F(CardUnits, TheManualListsTheUnitWordsTheProgramKnows) {
  EXPECT_EQ(manual_unit_words(), known_unit_words());
}

TEST_F(CardUnits, TheCardsOwnUnitAndAnotherOfItsKindConvert) {
  for (const UnitRow& row : rows()) {
    read(row, row.plain);
    expect_value(row, row.plain, row.plain_value, row.kept());
    read(row, row.scaled);
    expect_value(row, row.scaled, row.scaled_value, row.kept());
    // A prose comment after the units word, or after "!", is let be.
    read(row, row.scaled + " as measured on site");
    expect_value(row, row.scaled, row.scaled_value, row.kept());
    read(row, row.plain + " ! as measured on site");
    expect_value(row, row.plain, row.plain_value, row.kept());
  }
}

TEST_F(CardUnits, AUnitOfAnotherKindStopsAtItsLine) {
  for (const UnitRow& row : rows()) {
    // A time on a card of another kind, else a length.
    const std::string own = row.scaled.substr(row.scaled.rfind(' ') + 1);
    const std::string other = unit_kind(own) == unit_kind("s") ? "m" : "min";
    int line = 0;
    const std::string out = stop(row, row.plain + " " + other, line);
    const std::string word = row.line_card.empty() ? row.card : row.line_card;
    EXPECT_NE(out.find("ERROR: To and From Units do not match"), std::string::npos) << out;
    EXPECT_NE(out.find(" From Units: " + other), std::string::npos) << out;
    EXPECT_NE(out.find("Card " + word + " takes " + unit_kind(own)), std::string::npos) << out;
    std::string lower = own;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(out.find(lower), std::string::npos) << out;
    EXPECT_NE(out.find("Line " + std::to_string(line) + " of "), std::string::npos) << out;
  }
}

TEST_F(CardUnits, AWordThatNamesNoUnitStopsNamingTheWordsTheCardTakes) {
  for (const UnitRow& row : rows()) {
    const std::string own = row.scaled.substr(row.scaled.rfind(' ') + 1);
    int line = 0;
    const std::string out = stop(row, row.plain + " gauged", line);
    EXPECT_NE(out.find("Unknown unit type: gauged"), std::string::npos) << out;
    EXPECT_NE(out.find(unit_kind_words(own)), std::string::npos) << out;
    EXPECT_NE(out.find("Line " + std::to_string(line) + " of "), std::string::npos) << out;
  }
}

// The pressure of the wind curve block is the card of the top level: 101 kPa is 1010 mbar in
// both places (read as 101 mbar in the block, the run diverged later).
TEST_F(CardUnits, AmbientPressureInsideAndOutsideItsBlockIsTheSame) {
  UnitRow top{"AMBIENT_ATM_PRESSURE", "top", "", "", "", 0, "", 0, nullptr};
  UnitRow block{"AMBIENT_ATM_PRESSURE",
                "WIND_CURVE_BEGIN",
                "WIND_CURVE_BEGIN\n",
                "WIND_CURVE_END\n",
                "",
                0,
                "",
                0,
                nullptr};
  read(top, "101.0 kPa");
  const float at_top = wind_def.pamb;
  read(block, "101.0 kPa");
  EXPECT_EQ(wind_def.pamb, at_top);
  EXPECT_NEAR(at_top, 1010.0f, 1e-3f);
}

// Cards whose value has no unit: a word naming a unit stops naming the card, the word and the
// line; a prose word is a comment.
TEST_F(CardUnits, AUnitlessCardRefusesAUnitAndTakesProse) {
  const struct {
    std::string line;
    std::string word;
  } cases[] = {
      {"MORPH_ACCEL_FACTOR 5 min", "min"},
      {"MANNINGS_N_CONSTANT 0.03 m", "m"},
      {"EDDY_VISCOSITY_BOTTOM 0.0667 m^2/s", "m^2/s"},
      {"CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  ENTRY_HEAD_LOSSES 0.5 0.5 m\nCULVERT_END", "m"},
  };
  for (const auto& c : cases) {
    test::write_file(d + "case.zrcards", c.line + "\nEND_PARAMETERS\n");
    run_def.flowfile = d + "case.zrcards";
    run_def.flowpath = d;
    ConsoleCapture con;
    EXPECT_THROW(flow_cards(flow_feature_table()), FatalStop) << c.line;
    const std::string out = con.output();
    EXPECT_NE(out.find("takes no units word: " + c.word), std::string::npos) << out;
    EXPECT_NE(out.find("Line "), std::string::npos) << out;
  }
  test::write_file(d + "case.zrcards",
                   "MORPH_ACCEL_FACTOR 5 speeds the bed up\nMANNINGS_N_CONSTANT 0.03 sandy bed\n"
                   "END_PARAMETERS\n");
  run_def.flowfile = d + "case.zrcards";
  {
    ConsoleCapture con;
    flow_cards(flow_feature_table());
  }
  EXPECT_FLOAT_EQ(sed_def.morfac, 5.0f);
  EXPECT_FLOAT_EQ(fric_def.fricval, 0.03f);
}

}  // namespace
}  // namespace zor
