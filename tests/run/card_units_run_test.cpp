// Units words on every card whose value has a unit, through the reader that reads it: the card
// loop as a run reads its card file (every module's defaults, then every card offered to the
// readers in order), at top level and inside the blocks alike, the steering cards' pre-scan and
// the reader of a parent run's card file. The manual's table of those cards (docs/running.md,
// "Units words") drives the test: every card it lists has a row here, and every row a line
// there. Which cards read a units word the readers tell themselves: every word the program
// knows is offered at every place, and the cards whose reader asks for a units word
// (unit_cards_read) must be the table's, so a card given a unit later without a line there
// fails. Each row is read
//   - with its value alone (the card's own unit) and with the value in another unit of the same
//     kind, each checked against the value in the model's units worked out by hand;
//   - with a unit of another kind, which stops the run naming the card, both units and the line;
//   - with a word that names no unit where the units word stands, which stops naming the words
//     the card takes; and with a prose comment after "!" or after the units word, which is let be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "flow/hydro_def.h"
#include "forcing/nest.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "output/stat_def.h"
#include "physics/fric_def.h"
#include "physics/veg_def.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "structures/feature.h"
#include "structures/struct_def.h"
#include "support/card_offer.h"
#include "support/run_fixture.h"
#include "text_input_cases.h"
#include "util/card_file.h"
#include "util/card_word.h"
#include "util/date_lib.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/unit_cards_read.h"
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
};

// Rows of a block: `begin` the block's first lines, `end` its last.
// A culvert block with the cards it needs (the manual gives them no default); a row's card after
// them gives its value.
const std::string kCulvert =
    "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 50 90\n  WIDTH 1\n  HEIGHT 1\n  LENGTH 20\n"
    "  INVERT_ELEVATIONS -1 -1\n  OUTFLOW_ANGLES 0 180\n";
const std::string kCulvertEnd = "CULVERT_END\n";
// The wind blocks with the file each needs.
const std::string kWindCurve = "WIND_CURVE_BEGIN\n  STATION_NAME B1\n";
const std::string kWindPressure = "WIND_PRESSURE_BEGIN\n  FILE met.dat\n";
const std::string kOceanweather = "OCEANWEATHER_BEGIN\n  WIND_FILE a.win\n";
const std::string kWse = "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n";
const std::string kWseEnd = "  WSE_END\nBOUNDARY_END\n";
const std::string kFlux = "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  FLUX_BEGIN\n";
const std::string kFluxEnd = "  FLUX_END\nBOUNDARY_END\n";
const std::string kSizeClass = "SEDIMENT_SIZE_CLASS_BEGIN\n";
const std::string kSizeClassEnd = "SEDIMENT_SIZE_CLASS_END\n";
const std::string kTidal =
    "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  TIDAL_CONSTITUENTS_BEGIN\n"
    "    CONSTITUENT M2 0.5 0.0\n";
const std::string kTidalEnd = "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n";
const std::string kHarmonic =
    "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  HARMONIC_CONSTITUENTS_BEGIN\n"
    "    HARMONIC 28.984 0.5 0.0\n";
const std::string kHarmonicEnd = "  HARMONIC_CONSTITUENTS_END\nBOUNDARY_END\n";
const std::string kNest =
    "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  PARENT_BEGIN\n    CONTROL_FILE parent.zrcards\n";
const std::string kNestEnd = "  PARENT_END\nBOUNDARY_END\n";
const std::string kBedLayer = "BED_LAYER_BEGIN\n  LAYER 1\n";
const std::string kBedLayerEnd = "BED_LAYER_END\n";
const std::string kSalBnd = "SALINITY_BOUNDARY_BEGIN\n";
const std::string kSalBndEnd = "SALINITY_BOUNDARY_END\n";

// Where a card stands and the reader that takes it there: the card loop (the top level of the
// card file and its blocks), the steering cards' pre-scan of the card file, which reads them
// before the flow model starts, and the reader of a parent run's card file (nesting).
const std::string kSteering = "top, steering";
const std::string kParent = "parent card file";

// What a parent card file read last gave (the parent reader keeps its values in the record it
// is given).
parent_sim_type parent_read;
double parent_start = 0.0;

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
      {"AMBIENT_ATM_PRESSURE", "WIND_CURVE_BEGIN", kWindCurve, "WIND_CURVE_END\n", "1010", 1010,
       "101.0 kPa", 1010, [] { return wind_def.pamb; }},
      {"ANEMOMETER_HEIGHT", "top", "", "", "10", 10, "1000 cm", 10,
       [] { return wind_def.anemoheight; }},
      {"ANEMOMETER_HEIGHT", "WIND_CURVE_BEGIN", kWindCurve, "WIND_CURVE_END\n", "10", 10,
       "32.8084 ft", ft(32.8084), [] { return wind_def.anemoheight; }},
      // Seconds by default, kept in hours.
      {"WIND_PRESSURE_TIME_INCREMENT", "top", "", "", "1800", 0.5, "60 min", 1,
       [] { return wind_def.dtwnd; }},
      {"TIME_INCREMENT", "WIND_PRESSURE_BEGIN", kWindPressure, "WIND_PRESSURE_END\n", "1800", 0.5,
       "60 min", 1, [] { return wind_def.dtwnd; }},
      // 18 km/h = 5 m/s.
      {"DEFAULT_VELOCITY", "WIND_PRESSURE_BEGIN", kWindPressure, "WIND_PRESSURE_END\n", "5", 5,
       "18 km/h", 5, [] { return wind_def.wnddef; }},
      {"DEFAULT_PRESSURE", "WIND_PRESSURE_BEGIN", kWindPressure, "WIND_PRESSURE_END\n", "1010",
       1010, "101.0 kPa", 1010, [] { return wind_def.presdef; }},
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
      {"FLOW_RATE_INCREMENT", "top", "", "", "60", 60, "1 min", 60,
       [] { return out_def.obsgrp(2).increment; }},
      {"Q_TRANS_RATE_INCREMENT", "top", "", "", "60", 60, "1 min", 60,
       [] { return out_def.obsgrp(3).increment; }},
      {"BED_COMPOSITION_INCREMENT", "top", "", "", "60", 60, "1 min", 60,
       [] { return out_def.obsgrp(4).increment; }},
      // The save-point intervals: hours by default.
      {"SEDIMENT_OUTPUT_INTERVAL", "top", "", "", "0.5", 0.5, "30 min", 0.5,
       [] { return out_def.saveptgrp(2).interval; }},
      {"SALINITY_OUTPUT_INTERVAL", "top", "", "", "0.5", 0.5, "30 min", 0.5,
       [] { return out_def.saveptgrp(3).interval; }},
      {"WAVE_OUTPUT_INTERVAL", "top", "", "", "0.5", 0.5, "30 min", 0.5,
       [] { return out_def.saveptgrp(4).interval; }},
      // The other time series, hours by default.
      {"TIME_SERIES_2", "top", "", "", "2 0.5 1.0", 1.0, "2 30 60 min", 1.0,
       [] { return out_def.timelist(2).times(2); }},
      {"TIME_SERIES_3", "top", "", "", "2 0.5 1.0", 1.0, "2 30 60 min", 1.0,
       [] { return out_def.timelist(3).times(2); }},
      {"TIME_SERIES_4", "top", "", "", "2 0.5 1.0", 1.0, "2 30 60 min", 1.0,
       [] { return out_def.timelist(4).times(2); }},
      // Time lists: one range from 0 to 2 h by 1 h gives the times 0, 1 and 2 h.
      {"TIME_LIST_1", "top", "", "", "1 0 2 1", 2, "1 0 120 60 min", 2,
       [] { return out_def.timelist(1).times(3); }},
      {"TIME_LIST_2", "top", "", "", "1 0 2 1", 2, "1 0 120 60 min", 2,
       [] { return out_def.timelist(2).times(3); }},
      {"TIME_LIST_3", "top", "", "", "1 0 2 1", 2, "1 0 120 60 min", 2,
       [] { return out_def.timelist(3).times(3); }},
      {"TIME_LIST_4", "top", "", "", "1 0 2 1", 2, "1 0 120 60 min", 2,
       [] { return out_def.timelist(4).times(3); }},
      // The statistics windows, kept in seconds: the end is the second value.
      {"GLOBAL_STATISTICS", "top", "", "", "0 2 0.5", 7200, "0 120 30 min", 7200,
       [] { return stat_def.global.tend; }},
      {"SEDIMENT_STATISTICS", "top", "", "", "0 2 0.5", 7200, "0 120 30 min", 7200,
       [] { return stat_def.sed.tend; }},
      {"SALINITY_STATISTICS", "top", "", "", "0 2 0.5", 7200, "0 120 30 min", 7200,
       [] { return stat_def.sal.tend; }},
      {"WAVE_STATISTICS", "top", "", "", "0 2 0.5", 7200, "0 120 30 min", 7200,
       [] { return stat_def.wave.tend; }},
      // The single grain size cards (kept in mm) and the class limits: three limits make two
      // classes, the second from 0.2 to 0.4 mm.
      {"CONSTANT_GRAIN_SIZE", "top", "", "", "0.2", 0.2, "0.02 cm", 0.2,
       [] { return sed_def.sedclass(1).dclass; }},
      {"TRANSPORT_GRAIN_SIZE", "top", "", "", "0.2", 0.2, "200 um", 0.2,
       [] { return sed_def.sedclass(1).dclass; }},
      {"SEDIMENT_SIZE_CLASS_LIMITS", "top", "", "", "3 0.1 0.2 0.4", 0.4, "3 100 200 400 um", 0.4,
       [] { return sed_def.sedclass(2).dupper; }},
      // A bed layer block's thickness, a salinity boundary block's constant (2 % = 20 ppt).
      {"THICKNESS", "BED_LAYER_BEGIN", kBedLayer, kBedLayerEnd, "0.5", 0.5, "50 cm", 0.5,
       [] { return sed_def.bedlay(1).thick; }},
      {"SALINITY_CONSTANT", "SALINITY_BOUNDARY_BEGIN", kSalBnd, kSalBndEnd, "20", 20, "2 %", 20,
       [] { return sal_def.salbnd(1).salbc; }},
      // The harmonic block's incident angle, the nesting block's start relative to the run's.
      {"INCIDENT_ANGLE", "HARMONIC_CONSTITUENTS_BEGIN", kHarmonic, kHarmonicEnd, "30", 30,
       "0.5236 rad", deg(0.5236), [] { return bnd_def.tidebnd(1).incdir; }},
      {"RELATIVE_START_TIME", "PARENT_BEGIN", kNest, kNestEnd, "2", 2, "90 min", 1.5,
       [] { return bnd_def.parentsim(1).toffset; }},
      // The steering cards, read before the flow model starts: the interval in hours (kept in
      // seconds), the extrapolation distances in metres.
      {"STEERING_INTERVAL", kSteering, "", "", "0.5", 1800, "30 min", 1800,
       [] { return run_def.dtsteer; }},
      {"FLOW_EXTRAPOLATION_DISTANCE", kSteering, "", "", "100", 100, "0.1 km", 100,
       [] { return steer_def.extrapflow; }},
      {"WAVE_EXTRAPOLATION_DISTANCE", kSteering, "", "", "100", 100, "328.084 ft", ft(328.084),
       [] { return steer_def.extrapwave; }},
      // A parent run's card file, read for nesting: the grid's angle (kept as 360 - the card's
      // clockwise angle), origin and the start hour of its start day (STARTING_JDATE 24060 is
      // 29 February 1924).
      {"GRID_ANGLE", kParent, "", "", "30", 30, "0.5 rad", deg(0.5),
       [] { return 360.0 - parent_read.angle; }},
      {"GRID_ORIGIN_X", kParent, "", "", "1000", 1000, "1 km", 1000,
       [] { return parent_read.xorigin; }},
      {"GRID_ORIGIN_Y", kParent, "", "", "1000", 1000, "3280.84 ft", ft(3280.84),
       [] { return parent_read.yorigin; }},
      {"STARTING_JDATE_HOUR", kParent, "STARTING_JDATE 24060\n", "", "6", 6, "360 min", 6,
       [] { return 24.0 * (parent_start - DATE_TIME_TO_JULIAN(1924, 2, 29, 0, 0, 0)); }},
  };
  return table;
}

// The cards of the manual's table of cards with a unit: "card @ where" of each row.
std::set<std::string> manual_cards() {
  std::set<std::string> cards;
  for (const std::string& line : test::manual_section_lines(kSource, "## Units words")) {
    if (!line.starts_with("| `")) continue;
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

// The manual's table of other spellings: "alias @ where" -> the card it spells.
std::map<std::string, std::string> manual_aliases() {
  std::map<std::string, std::string> aliases;
  const std::regex row("^\\| `([A-Z0-9_-]+)` \\| ([^|]+) \\| `([A-Z0-9_-]+)` \\|$");
  for (const std::string& line : test::manual_section_lines(kSource, "## Units words")) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    std::string where = m[2].str();
    if (where.starts_with("`")) where = where.substr(1, where.size() - 2);
    aliases[m[1].str() + " @ " + where] = m[3].str();
  }
  return aliases;
}

// The rows of the cards and, for each other spelling the manual gives, the row of its card
// under that spelling (read by the same reader, converted alike).
std::vector<UnitRow> all_rows() {
  std::vector<UnitRow> out = rows();
  for (const auto& [alias, card] : manual_aliases()) {
    const std::string where = alias.substr(alias.find(" @ ") + 3);
    const auto it = std::find_if(rows().begin(), rows().end(), [&](const UnitRow& r) {
      return r.card == card && r.where == where;
    });
    EXPECT_NE(it, rows().end()) << alias << ": the manual gives it as another spelling of " << card
                                << ", which has no row at " << where;
    if (it == rows().end()) continue;
    UnitRow r = *it;
    r.card = alias.substr(0, alias.find(" @ "));
    out.push_back(r);
  }
  return out;
}

// The manual's rows of the unit words by kind, as "    <kind>: <words>" (known_unit_words).
std::vector<std::string> manual_unit_words() {
  std::vector<std::string> out;
  for (const std::string& line : test::manual_section_lines(kSource, "## Units words")) {
    if (!line.starts_with("| a")) continue;
    const auto bar = line.find(" | ", 2);
    out.push_back("    " + line.substr(2, bar - 2) + ": " +
                  line.substr(bar + 3, line.size() - bar - 5));
  }
  return out;
}

// Every place a card can stand, as the probe below offers cards there: the lines before and
// after the card's line.
struct Place {
  std::string where, before, after;
};

const std::string kBoundary = "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n";
const std::string kBoundaryEnd = "BOUNDARY_END\n";

std::vector<Place> places() {
  return {
      {"top", "", ""},
      {kSteering, "", ""},
      {kParent, "", ""},
      {"BOUNDARY_BEGIN", kBoundary, kBoundaryEnd},
      {"WSE_BEGIN", kWse, kWseEnd},
      {"FLUX_BEGIN", kFlux, kFluxEnd},
      {"VEL_BEGIN", kBoundary + "  VEL_BEGIN\n", "  VEL_END\n" + kBoundaryEnd},
      {"TIDAL_CONSTITUENTS_BEGIN", kTidal, kTidalEnd},
      {"HARMONIC_CONSTITUENTS_BEGIN", kHarmonic, kHarmonicEnd},
      {"PARENT_BEGIN", kNest, kNestEnd},
      {"TIDAL_DATABASE_BEGIN", kBoundary + "  TIDAL_DATABASE_BEGIN\n",
       "  TIDAL_DATABASE_END\n" + kBoundaryEnd},
      {"CULVERT_BEGIN", kCulvert, kCulvertEnd},
      {"SEDIMENT_SIZE_CLASS_BEGIN", kSizeClass, kSizeClassEnd},
      {"BED_LAYER_BEGIN", kBedLayer, kBedLayerEnd},
      {"SALINITY_BOUNDARY_BEGIN", kSalBnd, kSalBndEnd},
      {"WIND_CURVE_BEGIN", kWindCurve, "WIND_CURVE_END\n"},
      {"WIND_PRESSURE_BEGIN", kWindPressure, "WIND_PRESSURE_END\n"},
      {"MET_STATION_BEGIN", "MET_STATION_BEGIN\n", "MET_STATION_END\n"},
      {"OCEANWEATHER_BEGIN", kOceanweather, "OCEANWEATHER_END\n"},
      {"HORIZONTAL_PROJECTION_BEGIN", "HORIZONTAL_PROJECTION_BEGIN\n",
       "HORIZONTAL_PROJECTION_END\n"},
      {"VERTICAL_PROJECTION_BEGIN", "VERTICAL_PROJECTION_BEGIN\n", "VERTICAL_PROJECTION_END\n"},
  };
}

class CardUnits : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
    test::write_file(d + "west.bid", "1\n");
    // The files a nesting block names, which the boundary block looks for when it ends.
    test::write_file(d + "parent.zrcards", "END_PARAMETERS\n");
    test::write_file(d + "parent_grid.h5", "");
  }
  void TearDown() override {
    STRUCT_DEFAULTS();
    card_file_close();
    RunTest::TearDown();
  }

  // Writes a card file of `row`'s lines with its card's line `line`. Returns the line's number
  // in the file.
  int write(const UnitRow& row, const std::string& value) {
    const std::string& word = row.card;
    const bool block = row.where != "top" && row.where != kSteering && row.where != kParent;
    const std::string indent = block ? "    " : "";
    const std::string text = row.before + indent + word + " " + value + "\n" + row.after;
    test::write_file(d + "case.zrcards", text + "END_PARAMETERS\n");
    run_def.flowfile = d + "case.zrcards";
    run_def.flowpath = d;  // where the Boundary ID file is looked for
    int n = 1;
    for (char c : row.before) n += c == '\n';
    return n;
  }
  // The card file read by the reader of `where`.
  void read_cards(const std::string& where) {
    if (where == kSteering) {
      // The pre-scan: the first word of every line offered to the steering reader.
      STEER_DEFAULTS();
      SteerCardPlaces places;
      STEER_PRESCAN(run_def.flowfile, places);
    } else if (where == kParent) {
      grid_def = GridDef{};  // a child on a local grid, as the parent card file's is
      parent_read = parent_sim_type{};
      parent_read.ctlfile = run_def.flowfile;
      PARENT_CARDS_READ(parent_read, parent_start);
    } else {
      flow_cards(flow_feature_table());
    }
  }
  void read(const UnitRow& row, const std::string& value) {
    write(row, value);
    ConsoleCapture con;
    read_cards(row.where);
  }
  // The stop of the reader on `value`, and its console lines.
  std::string stop(const UnitRow& row, const std::string& value, int& line) {
    line = write(row, value);
    ConsoleCapture con;
    EXPECT_THROW(read_cards(row.where), FatalStop) << row.card << " " << value;
    return con.output();
  }

  std::set<std::string> probe(const Place& p, const std::vector<std::string>& words,
                              const std::string& values, std::string* console = nullptr);

  std::string d;
};

void expect_value(const UnitRow& row, const std::string& value, double expected, double kept) {
  EXPECT_NEAR(kept, expected, 1e-5 * std::max(1.0, std::fabs(expected)))
      << row.card << " (" << row.where << ") " << value;
}

// Every word of capitals, digits, "_" and "-" that the program's sources hold in quotes (a
// name made by number, "TIME_SERIES_{}", for the numbers 1 to 9) and every such word the manual
// writes as code.
std::set<std::string> program_words() {
  std::set<std::string> words;
  const std::regex quoted("\"([A-Z][A-Z0-9_{}-]{2,})\"");
  const std::regex code("`([A-Z][A-Z0-9_-]{2,})`");
  auto scan = [&](const fs::path& root, const std::regex& re, std::set<std::string> exts) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || !exts.count(e.path().extension().string())) continue;
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
           it != std::sregex_iterator(); ++it) {
        const std::string w = (*it)[1];
        const auto at = w.find("{}");
        if (at == std::string::npos)
          words.insert(w);
        else if (w.find('{') == w.rfind('{'))
          for (char n = '1'; n <= '9'; ++n) words.insert(w.substr(0, at) + n + w.substr(at + 2));
      }
    }
  };
  scan(kSource / "src", quoted, {".cpp", ".h"});
  scan(kSource / "docs", code, {".md"});
  return words;
}

// The words that may be a card: the program's words but its block lines (a block is one of
// the places).
std::set<std::string> card_candidates() {
  std::set<std::string> cards;
  for (const std::string& w : program_words())
    if (!w.ends_with("_BEGIN") && !w.ends_with("_END") && w != "END_PARAMETERS" &&
        w.find('{') == std::string::npos)
      cards.insert(w);
  return cards;
}

// The begin words that are no place of their own: other spellings of a place's block, read by
// the same reader, and the observation lists, whose lines are cell numbers.
const std::set<std::string> kOtherBeginWords = {
    "DATABASE_BEGIN",
    "FLUX_BOUNDARY_BEGIN",
    "HARMONIC_BEGIN",
    "HORIZ_PROJ_BEGIN",
    "METEOROLOGICAL_STATION_BEGIN",
    "MET_STA_BEGIN",
    "PARENT_SIMULATION_BEGIN",
    "TIDAL_BEGIN",
    "VERT_PROJ_BEGIN",
    "WIND_PRESSURE_SINGLE_BEGIN",
    "WSE_BOUNDARY_BEGIN",
    "WSE_FORCING_BEGIN",
    "BED_OBS_CELLS_BEGIN",
    "ELEV_OBS_CELLS_BEGIN",
    "FLOW_OBS_CELLS_BEGIN",
    "HYDRO_OBS_CELLS_BEGIN",
    "Q_TRANS_OBS_CELLS_BEGIN",
    "TIME_SERIES_OBS_CELLS_BEGIN",
};

// Lines of values that bring a card's reader to the word where its units word stands, then a
// word that names no unit: one value (a count of none), and so many values that each card finds
// all it takes (a count of two and its values, the values of a structure line).
const std::string kProbeValues[] = {
    "0 gauged", "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 gauged"};

// The words of `words` whose reader, at place `p`, reads a units word on a line of `values`.
// The words go to the reader in card files of a few dozen lines, a word a line; a card that
// stops the reader has its file read again from the line after it.
std::set<std::string> CardUnits::probe(const Place& p, const std::vector<std::string>& words,
                                       const std::string& values, std::string* console) {
  constexpr std::size_t kChunk = 48;
  unit_cards_read_clear();
  const int lines_before = static_cast<int>(std::count(p.before.begin(), p.before.end(), '\n'));
  const std::regex stop_line("Line ([0-9]+) of ");
  for (std::size_t i = 0; i < words.size();) {
    std::string text = p.before;
    const std::size_t last = std::min(words.size(), i + kChunk);
    for (std::size_t j = i; j < last; ++j) text += "    " + words[j] + " " + values + "\n";
    test::write_file(d + "case.zrcards", text + p.after + "END_PARAMETERS\n");
    run_def = RunDef{};
    run_def.flowfile = d + "case.zrcards";
    run_def.flowpath = d;
    ConsoleCapture con;
    try {
      read_cards(p.where);
      i = last;
    } catch (const FatalStop&) {
      // The line that stopped the reader: the parent reader names it (its card file is its
      // own), the others leave the card file there.
      int at = card_file.current;
      if (p.where == kParent) {
        const std::string out = con.output();
        std::smatch m;
        at = 0;
        for (auto it = out.cbegin(); std::regex_search(it, out.cend(), m, stop_line);
             it = m.suffix().first)
          at = std::stoi(m[1]);
      }
      at -= lines_before;
      i = at >= 1 && i + static_cast<std::size_t>(at) < last ? i + static_cast<std::size_t>(at)
                                                             : last;
    }
    if (console) *console += con.output();
  }
  std::set<std::string> found;
  for (const std::string& w : words)
    if (unit_cards_read().count(w)) found.insert(w + " @ " + p.where);
  return found;
}

TEST_F(CardUnits, EveryCardThatReadsAUnitsWordIsInTheManualsTable) {
  // Every candidate word offered at every place to the reader that reads it there: the cards
  // whose reader asks for a units word are the cards with a unit, as the readers know them.
  const std::set<std::string> candidates = card_candidates();
  ASSERT_GT(candidates.size(), 100u);
  const std::vector<std::string> words(candidates.begin(), candidates.end());
  std::set<std::string> reading;
  for (const Place& p : places())
    for (const std::string& values : kProbeValues) reading.merge(probe(p, words, values));
  const std::set<std::string> manual = manual_cards();
  for (const std::string& c : reading)
    EXPECT_TRUE(manual.count(c))
        << c << ": its reader reads a units word; the manual's table "
        << "of cards with a unit lacks it (add its line there and its row here)";
  // A card of the table whose reader asks for no units word is no card with a unit (or the
  // probe did not reach its units word: its row below still reads one).
  for (const UnitRow& row : all_rows()) {
    const std::string c = row.card + " @ " + row.where;
    if (reading.count(c)) continue;
    unit_cards_read_clear();
    read(row, row.plain);
    EXPECT_TRUE(unit_cards_read().count(row.card)) << c << ": the table lists it with a unit, but "
                                                   << "its reader reads no units word";
  }
}

// The warning that a card's value could not be read is left for a value left out: every word
// the program knows, offered as a card at every place with a word where its value stands
// ("abc"), is either taken by its reader (a card of words: a name, an option) or stops the run,
// never warned about and run on its default.
TEST_F(CardUnits, NoReaderWarnsAndRunsOnAWordForItsValue) {
  const std::set<std::string> candidates = card_candidates();
  const std::vector<std::string> words(candidates.begin(), candidates.end());
  const std::regex warning("WARNING: Could not read value for card ([A-Z0-9_-]+)");
  for (const Place& p : places()) {
    std::string out;
    probe(p, words, "abc", &out);
    for (auto it = std::sregex_iterator(out.begin(), out.end(), warning);
         it != std::sregex_iterator(); ++it)
      ADD_FAILURE() << (*it)[1] << " @ " << p.where
                    << ": a word for its value is warned about and passed over";
  }
}

// A block the program reads is a place of the probe above, so that a card with a unit in a
// block added later is found; a new begin word fails here until it is one.
TEST_F(CardUnits, EveryBlockOfTheProgramIsAPlaceOfTheProbe) {
  std::set<std::string> known = kOtherBeginWords;
  for (const Place& p : places()) known.insert(p.where);
  for (const std::string& w : program_words()) {
    if (!w.ends_with("_BEGIN")) continue;
    EXPECT_TRUE(known.count(w)) << w << ": a block the probe of the cards with a unit does not "
                                << "look into (add it to places(), or to kOtherBeginWords when "
                                << "its reader is a place's)";
  }
}

TEST_F(CardUnits, EveryCardOfTheManualHasARowAndEveryRowALine) {
  const std::set<std::string> manual = manual_cards();
  ASSERT_FALSE(manual.empty()) << "docs/running.md has no table of cards with a unit";
  std::set<std::string> tested;
  for (const UnitRow& row : all_rows()) tested.insert(row.card + " @ " + row.where);
  for (const std::string& c : manual)
    EXPECT_TRUE(tested.count(c)) << c << ": the manual lists it with a unit; add a row here";
  for (const std::string& c : tested)
    EXPECT_TRUE(manual.count(c)) << c << ": a row here, but the manual's table lacks it";
}

TEST_F(CardUnits, TheManualListsTheUnitWordsTheProgramKnows) {
  EXPECT_EQ(manual_unit_words(), known_unit_words());
}

TEST_F(CardUnits, TheCardsOwnUnitAndAnotherOfItsKindConvert) {
  for (const UnitRow& row : all_rows()) {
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
  for (const UnitRow& row : all_rows()) {
    // A time on a card of another kind, else a length.
    const std::string own = row.scaled.substr(row.scaled.rfind(' ') + 1);
    const std::string other = unit_kind(own) == unit_kind("s") ? "m" : "min";
    int line = 0;
    const std::string out = stop(row, row.plain + " " + other, line);
    const std::string& word = row.card;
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
  for (const UnitRow& row : all_rows()) {
    const std::string own = row.scaled.substr(row.scaled.rfind(' ') + 1);
    int line = 0;
    const std::string out = stop(row, row.plain + " gauged", line);
    EXPECT_NE(out.find("Unknown unit type: gauged"), std::string::npos) << out;
    EXPECT_NE(out.find(unit_kind_words(own)), std::string::npos) << out;
    EXPECT_NE(out.find("Line " + std::to_string(line) + " of "), std::string::npos) << out;
  }
}

// A word written where a value stands ("THICKNESS abc m") stops the run at the card, naming
// the card, the word and the line, at every place the card is read (top level, blocks, the
// steering pre-scan, a parent's card file): before, some of these warned and ran on the card's
// default. Each value of a card of several is turned into the word in turn; the value left out
// altogether (nothing, or a comment, after the card word) stops the same way, on every card.
TEST_F(CardUnits, AWordForAnyValueStopsAtTheCard) {
  for (const UnitRow& row : all_rows()) {
    std::vector<std::string> values;
    std::istringstream in(row.plain);
    for (std::string v; in >> v;) values.push_back(v);
    for (std::size_t k = 0; k < values.size(); ++k) {
      std::string written;
      for (std::size_t m = 0; m < values.size(); ++m)
        written += (m ? " " : "") + (m == k ? std::string("abc") : values[m]);
      const std::string own = row.scaled.substr(row.scaled.rfind(' ') + 1);
      for (const std::string& value : {written, written + " " + own}) {
        int line = 0;
        const std::string out = stop(row, value, line);
        const std::string at = row.card + " (" + row.where + ") " + value;
        EXPECT_NE(out.find("ERROR: "), std::string::npos) << at << "\n" << out;
        EXPECT_NE(out.find("abc"), std::string::npos) << at << "\n" << out;
        EXPECT_NE(out.find(row.card), std::string::npos) << at << "\n" << out;
        EXPECT_NE(out.find("ine " + std::to_string(line) + " of "), std::string::npos) << at << "\n"
                                                                                       << out;
      }
    }
  }
  // No value, or a comment where it stands: the stop names the card and its line. A statistics
  // card's window values are all optional (the card alone gathers over the whole run).
  for (const UnitRow& row : all_rows()) {
    if (row.card.ends_with("_STATISTICS")) continue;
    for (const std::string& value : {std::string(""), std::string("! measured later")}) {
      int line = 0;
      const std::string out = stop(row, value, line);
      const std::string at = row.card + " (" + row.where + ") \"" + value + "\"";
      EXPECT_NE(out.find("ERROR: "), std::string::npos) << at << "\n" << out;
      EXPECT_NE(out.find(row.card), std::string::npos) << at << "\n" << out;
      EXPECT_NE(out.find("ine " + std::to_string(line) + " of "), std::string::npos) << at << "\n"
                                                                                     << out;
      EXPECT_EQ(out.find("WARNING: Could not read value"), std::string::npos) << at << "\n" << out;
    }
  }
}

// The pressure of the wind curve block is the card of the top level: 101 kPa is 1010 mbar in
// both places (read as 101 mbar in the block, the run diverged later).
TEST_F(CardUnits, AmbientPressureInsideAndOutsideItsBlockIsTheSame) {
  UnitRow top{"AMBIENT_ATM_PRESSURE", "top", "", "", "", 0, "", 0, nullptr};
  UnitRow block{"AMBIENT_ATM_PRESSURE",
                "WIND_CURVE_BEGIN",
                kWindCurve,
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
