// Wind and atmospheric pressure cards and their four blocks:
//
//   WIND_CURVE_BEGIN                      MET_STATION_BEGIN
//     WIND_FILE       wind.tsd              NAME              BUOY1
//     ANEMOMETER_HEIGHT 5                   LATITUDE_LONGITUDE 35.2 75.5
//   WIND_CURVE_END                          POWER_PARAMETER   2
//                                         MET_STATION_END
//   OCEANWEATHER_BEGIN                    WIND_PRESSURE_BEGIN
//     WIND_FILE       storm.win             FILE            storm.met
//     PRESSURE_FILE   storm.pre             GRID_PARAM      10 12 40.0 -76.0 0.1 0.1
//   OCEANWEATHER_END                        TIME_INCREMENT  1 hrs
//                                         WIND_PRESSURE_END
//
// A block reads to its end keyword whatever its length; the end of the card file before it
// stops the run. Keywords are compared whole and with their case.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "grid/grid_lib.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_values.h"
#include "util/card_word.h"
#include "util/list_read.h"
#include "util/quantity.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "wind/feature.h"

namespace zor {

namespace {

std::string card_place() {
  return "  Line " + std::to_string(card_current_line_number()) + " of " + card_file.path.string() +
         ": " + card_current_line();
}

[[noreturn]] void value_stop(const std::string& card) {
  fatal_stop({"ERROR: Could not read the value of card " + card, card_place()});
}

// A value with an optional units word converted to the internal units; a missing or
// unreadable value stops the run.
template <class T>
T read_units(const std::string& card, std::string_view defunits, std::string_view intunits) {
  T v = std::numeric_limits<T>::quiet_NaN();
  int status = 0;
  CARD_VALUE_UNITS(defunits, intunits, v, status);
  if (std::isnan(v) || status > 0) value_stop(card);
  return v;
}

// File name and dataset path; a word without extension is a dataset path of the model-data
// file, or, without one, the name itself.
void read_dataset(std::string& file, std::string& path) {
  file.clear();
  path.clear();
  CARD_DATASET(run_def.mpfile, run_def.flowpath, file, path);
  if (file.find_first_not_of(' ') == std::string::npos) {
    file = path;
    path.clear();
  }
}

// Gridded wind and pressure input is asked for: remember the card for the initialisation's
// message.
void field_card(const std::string& card) {
  wind_def.fldcard = card + " (line " + std::to_string(card_current_line_number()) + " of " +
                     card_file.path.string() + ")";
}

// The time between the snapshots of a single file (h): 0 or more (0: not given), and within a
// century (876600 h); beyond that no second snapshot would ever be read.
constexpr double kMaxSnapshotInterval = 876600.0;
double read_time_increment(const std::string& card) {
  const double dt = read_units<double>(card, "sec", "hrs");
  card_value_check(std::isfinite(dt) && dt >= 0.0 && dt <= kMaxSnapshotInterval,
                   "The time between wind snapshots must lie between 0 and 876600 hrs (a century)");
  return dt;
}

void read_grid_param(const std::string& card) {
  auto& w = wind_def;
  std::string word;
  // The coordinates are in the units of the block's projection: a units word would be dropped.
  card_units_word(7, "", card_file,
                  "The grid's coordinates are in the units of the projection "
                  "(HORIZONTAL_PROJECTION_BEGIN), written without a units word");
  read_card_values(
      card, {&word, &w.niwnd, &w.njwnd, &w.wndgrd[0], &w.wndgrd[1], &w.wndgrd[2], &w.wndgrd[3]});
}

// A block of the wind cards (CardBlock): its words one by one, the projection block it may
// hold, and the warning for a word it does not know.
class Block {
 public:
  explicit Block(std::initializer_list<std::string_view> end_words) : block_(end_words) {
    block_.holds({"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"});
  }
  // The next word of the block; false at its end line.
  bool next(std::string& word) { return block_.next(word); }
  bool projection(const std::string& word) const {
    if (!is_one_of(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) return false;
    PROJ_HORIZ_BLOCK(wind_def.wndproj);
    return true;
  }
  // Stops the run at the first card of `required` the block left out (CardBlock::require).
  void require(std::string_view name, std::span<const RequiredCard> required) const {
    block_.require(name, required);
  }
  void unknown(const std::string& word) const {
    warn({"WARNING: Unknown keyword " + word + " in the block that starts at line " +
              std::to_string(block_.first_line()) + " of " + card_file.path.string(),
          card_place()});
  }

 private:
  CardBlock block_;
};

// A factor on the wind speed, or the drag law's coefficient (or a factor on it): above 0. A
// factor below 0 reverses the wind, and the drag law squares its coefficient, so a negative
// one would act as its positive twin while the summary shows the sign; at 0 there is no wind.
constexpr const char* kWindFactorRule =
    "The wind factor must be above 0 (a factor below 0 would reverse the wind)";
constexpr const char* kDragCoefficientRule =
    "The wind drag coefficient (and its scale factor) must be above 0 (the drag law squares it, "
    "so a value below 0 would act as its positive twin)";
float positive_card_value(const std::string& card, const char* rule) {
  const float v = card_real_value(card);
  card_value_check(std::isfinite(v) && v > 0.0f, rule);
  return v;
}

// Cards that the wind curve block shares with the card loop. True when the word was one.
bool common_card(const std::string& card) {
  auto& w = wind_def;
  if (is_one_of(card, {"WIND_REFERENCE_FRAME", "WIND_RELATIVE_VELOCITY"})) {
    w.windframe = card_word_value(card).starts_with("LAG") ? 1 : 0;
  } else if (card == "WIND_DRAG_COEFFICIENT") {
    w.wdragcoef = positive_card_value(card, kDragCoefficientRule);
  } else if (card == "WIND_DRAG_SCALE_FACTOR") {
    w.wdragcoef = 0.4f * positive_card_value(card, kDragCoefficientRule);
  } else if (is_one_of(card, {"WIND_FACTOR", "WIND_VELOCITY_FACTOR"})) {
    w.wndfac = positive_card_value(card, kWindFactorRule);
  } else if (card == "ANEMOMETER_HEIGHT") {
    w.anemoheight = read_units<float>(card, "m", "m");
  } else {
    return false;
  }
  return true;
}

// A longitude as the station cards give it, item `item` of the card line: positive west of
// Greenwich. Values below 180 change sign to the east-positive longitude the projections use.
float station_longitude(float lon, std::size_t item) {
  const auto items = list_items(card_current_line());
  card_value_range(kLongitudes, lon, item < items.size() ? items[item].text : std::string{});
  return lon < 180.0f ? -lon : lon;
}

void set_geographic() {
  wind_def.wndproj.hsystem = kSysGeographic;
  wind_def.wndproj.hunits = kUnitDegrees;
}

// One wind and one pressure input a run. Two curves, a curve and met stations, or a curve and
// a gridded wind would each be evaluated while the flow takes one of them (and the output may
// show the other), so a second input stops the run at its card, naming both lines. The met
// stations of a run are one input together; the files of one gridded input are one input.
using InputLine = WindDef::InputLine;

InputLine this_input(const std::string& what) {
  return {what, "  Line " + std::to_string(card_current_line_number()) + " of " +
                    card_file.path.string() + ": " + card_current_line()};
}

[[noreturn]] void two_inputs(const std::string& kind, const InputLine& first,
                             const InputLine& second, const std::string& rule) {
  fatal_stop({"ERROR: A second " + kind + " input: " + second.what, second.place,
              "  The first " + kind + " input: " + first.what, first.place, "  " + rule});
}

constexpr const char* kOneWind =
    "A run takes one wind input: a wind curve, met stations or a gridded wind";
constexpr const char* kOnePressure =
    "A run takes one pressure input: a pressure curve or a gridded pressure";

// The wind input of the current card; `stations` for a met station, which joins the others.
void wind_input(const std::string& what, bool stations = false) {
  auto& held = wind_def.wndinput;
  const InputLine now = this_input(what);
  if (!held.given()) {
    held = now;
  } else if (!(stations && held.what == what)) {
    two_inputs("wind", held, now, kOneWind);
  }
}

void pressure_input(const std::string& what) {
  auto& held = wind_def.presinput;
  const InputLine now = this_input(what);
  if (held.given()) two_inputs("pressure", held, now, kOnePressure);
  held = now;
}

// A gridded input of the given kind: the files of a run's gridded wind and pressure are read by
// one reader, so they are of one kind.
void gridded_input(int kind, const std::string& what) {
  auto& w = wind_def;
  const InputLine now = this_input(what);
  if (!w.fldinput.given()) {
    w.fldinput = now;
  } else if (w.wndfldkind != kind) {
    fatal_stop({"ERROR: Gridded wind and pressure files of two kinds: " + what, now.place,
                "  The first: " + w.fldinput.what, w.fldinput.place,
                "  The wind and pressure files of a run are of one kind (one reader reads them)"});
  }
}

constexpr const char* kCurve = "a wind curve";
constexpr const char* kStations = "met stations";
constexpr const char* kOwWind = "an Oceanweather wind file";
constexpr const char* kOwPres = "an Oceanweather pressure file";

void oceanweather_block() {
  auto& w = wind_def;
  gridded_input(kWndOceanweather, "an Oceanweather block");
  Block b({"OCEANWEATHER_END"});
  w.wndfldkind = kWndOceanweather;
  field_card("OCEANWEATHER_BEGIN");
  std::string k;
  while (b.next(k)) {
    if (b.projection(k)) continue;
    if (k == "WIND_FILE") {
      wind_input(kOwWind);
      w.wndfile = card_word_value(k);
      w.wndfldon = true;
    } else if (is_one_of(k, {"PRESSURE_FILE", "PRES_FILE", "PRESS_FILE"})) {
      pressure_input(kOwPres);
      w.presfile = card_word_value(k);
      w.presfldon = true;
    } else {
      b.unknown(k);
    }
  }
  // A block without a file would leave the run without wind, and without a word (a pressure
  // file without the wind file stops when the wind is set up).
  static const RequiredCard kRequired[] = {
      {"WIND_FILE", {"PRESSURE_FILE", "PRES_FILE", "PRESS_FILE"}, "the Oceanweather wind file"}};
  b.require("Oceanweather", kRequired);
}

}  // namespace

void WIND_CARDS(const std::string& card, bool& found) {
  auto& w = wind_def;
  found = true;
  if (card == "WIND_OUT_TIMES_LIST") {
    output_group_list_card(card, kGrpWind);
  } else if (common_card(card)) {
  } else if (card == "AMBIENT_ATM_PRESSURE") {
    w.pamb = read_units<float>(card, "mb", "mb");
    card_value_range(kPressures, w.pamb);
  } else if (card == "WIND_INPUT_CURVE") {
    wind_input(kCurve);
    read_dataset(w.wndfile, w.wndpath);
    w.wndcurvon = true;
  } else if (card == "WIND_CURVE_BEGIN") {
    wind_input(kCurve);
    WIND_CURVE_BLOCK();
  } else if (card == "ATM_PRESSURE_INPUT_CURVE") {
    pressure_input("a pressure curve");
    read_dataset(w.presfile, w.prespath);
    w.prescurvon = true;
  } else if (card == "OCEANWEATHER_WIND_FILE") {
    gridded_input(kWndOceanweather, kOwWind);
    wind_input(kOwWind);
    w.wndfile = card_word_value(card);
    w.wndfldon = true;
    w.wndfldkind = kWndOceanweather;
    field_card(card);
  } else if (is_one_of(card, {"OCEANWEATHER_PRES_FILE", "OCEANWEATHER_PRESSURE_FILE"})) {
    gridded_input(kWndOceanweather, kOwPres);
    pressure_input(kOwPres);
    w.presfile = card_word_value(card);
    w.presfldon = true;
    w.wndfldkind = kWndOceanweather;
    field_card(card);
  } else if (card == "OCEANWEATHER_XY_FILE") {
    gridded_input(kWndOceanweather, "an Oceanweather coordinates file");
    w.wndxyfile = card_word_value(card);
    w.wndxyon = true;
    w.wndfldkind = kWndOceanweather;
  } else if (card == "OCEANWEATHER_BEGIN") {
    oceanweather_block();
  } else if (card == "WIND_FLEET_FILE") {
    // The fleet file carries wind alone and switches a gridded pressure off; a pressure file
    // given with it would be of another kind and stops above.
    gridded_input(kWndFleet, "a fleet wind file");
    wind_input("a fleet wind file");
    w.wndfile = card_word_value(card);
    w.wndfldon = true;
    w.presfldon = false;
    w.wndfldkind = kWndFleet;
    field_card(card);
  } else if (is_one_of(card, {"WIND_PRESSURE_SINGLE_FILE", "WIND_PRESSURE_FLEET_FILE",
                              "WIND_AND_PRESSURE_FILE"})) {
    gridded_input(kWndWindPressure, "a wind and pressure file");
    wind_input("a wind and pressure file");
    pressure_input("a wind and pressure file");
    w.wndfile = card_word_value(card);
    w.wndfldon = w.presfldon = true;
    w.wndfldkind = kWndWindPressure;
    field_card(card);
  } else if (card == "STRESS_PRESSURE_SINGLE_FILE") {
    gridded_input(kWndStressPressure, "a stress and pressure file");
    wind_input("a stress and pressure file");
    pressure_input("a stress and pressure file");
    w.wndfile = card_word_value(card);
    w.wndfldon = w.presfldon = true;
    w.wndfldkind = kWndStressPressure;
    field_card(card);
  } else if (is_one_of(card, {"WIND_PRESSURE_XY_FILE", "WIND_PRES_XY_FILE",
                              "WIND_PRESSURE_COORDINATES_FILE"})) {
    w.wndxyfile = card_word_value(card);
    w.wndxyon = true;
  } else if (is_one_of(card, {"WIND_PRESSURE_GRID_PARAM", "WIND_GRID_PARAMETERS",
                              "STRESS_PRESSURE_GRID_PARAMETERS"})) {
    read_grid_param(card);
  } else if (is_one_of(card, {"WIND_PRESSURE_TIME_INCREMENT", "WIND_TIME_INCREMENT",
                              "STRESS_PRESSURE_TIME_INCREMENT"})) {
    w.dtwnd = read_time_increment(card);
  } else if (is_one_of(card, {"WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_BEGIN"})) {
    gridded_input(kWndWindPressure, "a wind and pressure block");
    wind_input("a wind and pressure block");
    pressure_input("a wind and pressure block");
    WIND_PRES_BLOCK();
  } else if (is_one_of(card,
                       {"MET_STATION_BEGIN", "METEOROLOGICAL_STATION_BEGIN", "MET_STA_BEGIN"})) {
    wind_input(kStations, true);
    METSTA_BLOCK();
  } else {
    found = false;
  }
}

void WIND_CURVE_BLOCK() {
  auto& w = wind_def;
  Block b({"WIND_CURVE_END"});
  w.wndcurvon = true;
  std::string k;
  while (b.next(k)) {
    if (b.projection(k) || common_card(k)) continue;
    if (k == "WIND_FILE") {
      read_dataset(w.wndfile, w.wndpath);
    } else if (k == "STATION_NAME") {
      w.wndfile = card_word_value(k);
    } else if (k == "STATION_PATH") {
      w.wndpath = card_word_value(k);
    } else if (k == "AMBIENT_ATM_PRESSURE") {
      w.pamb = read_units<float>(k, "mb", "mb");
      card_value_range(kPressures, w.pamb);
    } else {
      b.unknown(k);
    }
  }
  static const RequiredCard kRequired[] = {
      {"WIND_FILE", {"STATION_NAME"}, "the wind curve's file (or its station's name)"}};
  b.require("wind curve", kRequired);
  if (w.wndpath.find_first_not_of(' ') == std::string::npos) w.wndpath = run_def.flowpath;
}

void WIND_PRES_BLOCK() {
  auto& w = wind_def;
  Block b({"WIND_PRESSURE_END", "WIND_PRESSURE_SINGLE_END"});
  w.wndfldon = w.presfldon = true;
  w.wndfldkind = kWndWindPressure;
  field_card(card_word(card_current_line()));
  std::string k;
  while (b.next(k)) {
    if (b.projection(k)) continue;
    if (is_one_of(k, {"FILE", "WIND_PRESSURE_FILE"})) {
      w.wndfile = card_word_value(k);
    } else if (is_one_of(k, {"GRID_PARAM", "GRID_PARAMETERS"})) {
      read_grid_param(k);
    } else if (k == "TIME_INCREMENT") {
      w.dtwnd = read_time_increment(k);
    } else if (is_one_of(k, {"XY_FILE", "COORDINATES_FILE"})) {
      w.wndxyfile = card_word_value(k);
      w.wndxyon = true;
    } else if (is_one_of(k, {"UNDEFINED_VELOCITY", "VELOCITY_UNDEFINED"})) {
      w.wndundef = card_real_value(k);
    } else if (is_one_of(k, {"DEFAULT_VELOCITY", "VELOCITY_DEFAULT"})) {
      w.wnddef = read_units<float>(k, "m/s", "m/s");
    } else if (is_one_of(k, {"UNDEFINED_PRESSURE", "PRESSURE_UNDEFINED"})) {
      w.presundef = card_real_value(k);
    } else if (is_one_of(k, {"DEFAULT_PRESSURE", "PRESSURE_DEFAULT"})) {
      w.presdef = read_units<float>(k, "mb", "mb");
    } else {
      b.unknown(k);
    }
  }
  static const RequiredCard kRequired[] = {
      {"FILE", {"WIND_PRESSURE_FILE"}, "the file of the wind and pressure snapshots"}};
  b.require("wind and pressure", kRequired);
}

void METSTA_BLOCK() {
  auto& w = wind_def;
  Block b({"MET_STATION_END", "METEOROLOGICAL_STATION_END", "MET_STA_END"});
  w.metsta.emplace_back();
  w.nmetsta = static_cast<int>(w.metsta.size());
  w.metstaon = true;
  auto& s = w.metsta.back();
  std::string k;
  while (b.next(k)) {
    if (b.projection(k)) continue;
    std::string word;
    if (is_one_of(k, {"NAME", "STATION_NAME"})) {
      s.name = card_word_value(k);
    } else if (is_one_of(
                   k, {"MET_FILE", "METEOROLOGICAL_FILE", "FILE", "WIND_DATASET", "WIND_DATA"})) {
      s.file = card_word_value(k);
    } else if (is_one_of(k, {"WIND_INPUT_CURVE", "WIND_CURVE"})) {
      read_card_values(k, {&word, &s.file, &s.path});
    } else if (k == "WIND_SPEED_CURVE") {
      s.file = card_word_value(k);
      if (FILEEXT(s.file) == "h5") read_card_values(k, {&word, &s.file, &s.path});
    } else if (k == "WIND_DIRECTION_CURVE") {
      s.path = card_word_value(k);
      if (FILEEXT(s.path) == "h5") read_card_values(k, {&word, &s.file, &s.path});
    } else if (k == "COORDINATES") {
      read_card_values(k, {&word, &s.x, &s.y});
    } else if (k == "LATITUDE_LONGITUDE") {
      read_card_values(k, {&word, &s.lat, &s.lon});
      card_value_range(kLatitudes, s.lat);
      s.lon = station_longitude(s.lon, 2);
      set_geographic();
    } else if (k == "LATITUDE") {
      s.lat = card_real_value(k);
      card_value_range(kLatitudes, s.lat);
      set_geographic();
    } else if (k == "LONGITUDE") {
      s.lon = station_longitude(card_real_value(k), 1);
      set_geographic();
    } else if (is_one_of(k, {"WIND_FACTOR", "WIND_VELOCITY_FACTOR"})) {
      s.wndfac = positive_card_value(k, kWindFactorRule);
    } else if (k == "ANEMOMETER_HEIGHT") {
      s.anemoheight = read_units<float>(k, "m", "m");
    } else if (is_one_of(k, {"SMOOTHING_ITERATIONS", "TIME_SMOOTH_ITER"})) {
      s.nsmooth = card_int_value(k);
    } else if (is_one_of(k, {"SMOOTHING_WIDTH", "TIME_SMOOTH_WIDTH"})) {
      s.wsmooth = card_int_value(k);
      if (s.wsmooth % 2 == 0) ++s.wsmooth;
    } else if (k == "POWER_PARAMETER") {
      s.power = std::min(std::max(card_real_value(k), 1.0f), 5.0f);
    } else {
      b.unknown(k);
    }
  }
}

}  // namespace zor
