// Output settings: their defaults and the output cards of the card file.
//
// Every card is one row of one keyword table: its keyword and aliases and what it stores.
// The rows are built once from the tables of the output groups, the observation groups, the
// save-point groups and the optional datasets.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// Largest number of output times one range of a time list may give.
constexpr double kMaxListTimes = 1.0e6;

// Default file suffix, time-list cards and file cards of each output group.
struct GroupCards {
  const char* suffix;
  std::vector<const char*> list_cards;
  std::vector<const char*> file_cards;
};

const std::vector<GroupCards>& group_cards() {
  static const std::vector<GroupCards> t = {
      {"", {}, {}},
      {"_wse.h5",
       {"WSE_OUT_TIMES_LIST"},
       {"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE", "WSE_SOL_FILE"}},
      {"_vel.h5",
       {"VEL_OUT_TIMES_LIST"},
       {"GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE", "VEL_SOL_FILE"}},
      {"_visc.h5",
       {"EDDY_OUT_TIMES_LIST", "VISC_OUT_TIMES_LIST", "EDDY_VISCOSITY_OUT_TIMES_LIST"},
       {"GLOBAL_EDDY_VISCOSITY_OUTPUT", "EDDY_VISCOSITY_OUT_FILE", "EDDY_OUT_FILE", "VISC_OUT_FILE",
        "VISC_SOL_FILE"}},
      {"_sed.h5", {"SED_OUT_TIMES_LIST"}, {"SED_OUT_FILE", "SED_SOL_FILE"}},
      {"_morph.h5", {"MORPH_OUT_TIMES_LIST"}, {"GLOBAL_MORPHOLOGY_OUTPUT", "MORPH_OUT_FILE"}},
      // The salinity group's time-list card is read by the salinity cards
      // (output_group_list_card).
      {"_salt.h5", {}, {"GLOBAL_SALINITY_OUTPUT", "SAL_OUT_FILE", "SALT_OUT_FILE"}},
      {"_wave.h5",
       {"WAVE_OUT_TIMES_LIST", "WAVES_OUT_TIMES_LIST"},
       {"GLOBAL_WAVES_OUTPUT", "GLOBAL_WAVE_OUTPUT", "WAVE_OUT_FILE", "WAVES_OUT_FILE",
        "WAVE_SOL_FILE"}},
      // The wind group's time-list card is read by the wind cards (output_group_list_card).
      {"_wind.h5", {}, {"GLOBAL_WIND_OUTPUT", "WIND_OUT_FILE", "WIND_SOL_FILE"}},
      {"_trans.h5", {"TRANS_OUT_TIMES_LIST"}, {"GLOBAL_TRANS_RATE_OUTPUT", "TRANS_OUT_FILE"}},
      {"_bedcomp.h5",
       {"BED_OUT_TIMES_LIST", "BEDCOMP_OUT_TIMES_LIST"},
       {"BED_OUT_FILE", "BED_SOL_FILE", "BEDCOMP_OUT_FILE", "BEDCOMP_SOL_FILE"}},
      {"_sedfrac.h5", {"SEDMIX_OUT_TIMES_LIST"}, {"SEDMIX_OUT_FILE"}},
      {"_wave.h5", {"WAVE_DETAILS_OUT_TIMES_LIST"}, {"WAVEADV_OUT_FILE"}},
      {"_bedshear.h5",
       {"STRESS_OUT_TIMES_LIST", "BED_SHEAR_STRESS_OUT_TIMES_LIST"},
       {"BED_SHEAR_STRESS_OUT_FILE", "SHEAR_OUT_FILE"}},
  };
  return t;
}

// Label, variables, increment card and BEGIN cards of each observation group.
struct ObsCards {
  const char* label;
  std::vector<const char*> varnames;
  const char* increment_card;
  std::vector<const char*> begin_cards;
};

const std::vector<ObsCards>& obs_cards() {
  static const std::vector<ObsCards> t = {
      {"", {}, "", {}},
      {"Time_Series",
       {"u", "v", "eta", "velpro"},
       "TIME_SERIES_INCREMENT",
       {"ELEV_OBS_CELLS_BEGIN", "HYDRO_OBS_CELLS_BEGIN", "TIME_SERIES_OBS_CELLS_BEGIN"}},
      {"Flow_Rate", {"Qx", "Qy"}, "FLOW_RATE_INCREMENT", {"FLOW_OBS_CELLS_BEGIN"}},
      {"Transport",
       {"Csus", "qtx", "qty", "sal", "Csuspro"},
       "Q_TRANS_RATE_INCREMENT",
       {"Q_TRANS_OBS_CELLS_BEGIN"}},
      {"Bed_Composition", {"bed"}, "BED_COMPOSITION_INCREMENT", {"BED_OBS_CELLS_BEGIN"}},
  };
  return t;
}

// Interval card and variables (name, units, 1 scalar / 2 vector) of each save-point group.
struct SaveptVar {
  const char* name;
  const char* units;
  int type;
};
struct SaveptCards {
  const char* interval_card;
  std::vector<SaveptVar> vars;
};

const std::vector<SaveptCards>& savept_cards() {
  static const std::vector<SaveptCards> t = {
      {"", {}},
      {"HYDRO_OUTPUT_INTERVAL", {{"eta", "m", 1}, {"uv", "m/sec", 2}, {"flow", "m^2/sec", 2}}},
      {"SEDIMENT_OUTPUT_INTERVAL", {{"susp-conc", "kg/m^3", 1}, {"trans", "kg/m/sec", 2}}},
      {"SALINITY_OUTPUT_INTERVAL", {{"salt", "ppt", 1}}},
      {"WAVE_OUTPUT_INTERVAL",
       {{"height", "m", 1}, {"period", "sec", 1}, {"hgt-vec", "m", 2}, {"diss", "N/m/s", 1}}},
  };
  return t;
}

// ON/OFF cards and the switch each sets.
struct SwitchCards {
  std::vector<const char*> cards;
  bool OutDef::*sw;
};

const std::vector<SwitchCards>& switch_cards() {
  static const std::vector<SwitchCards> t = {
      {{"GLOBAL_TECPLOT_FILES"}, &OutDef::tecfiles},
      {{"GLOBAL_SUPER_FILES", "GLOBAL_SUPER_ASCII"}, &OutDef::superfiles},
      {{"WRITE_ASCII_INPUT_FILES"}, &OutDef::asciiinput},
      {{"CELL_AREA_OUTPUT", "OUTPUT_CELL_AREA"}, &OutDef::outcellarea},
      {{"CELL_TO_CELL_OUTPUT", "OUTPUT_CELL_TO_CELL"}, &OutDef::outcell2cell},
      {{"CELL_FROM_CELL_OUTPUT", "OUTPUT_CELL_FROM_CELL"}, &OutDef::outcellfromcell},
      {{"CELL_TO_NODE_OUTPUT", "OUTPUT_CELL_TO_NODE"}, &OutDef::outcell2node},
      {{"NODE_TO_CELL_OUTPUT", "OUTPUT_NODE_TO_CELL"}, &OutDef::outnode2cell},
      {{"GEOMETRY_OUTPUT", "OUTPUT_GEOMETRY", "GEO_CELLS_OUTPUT", "OUTPUT_GEO_CELLS"},
       &OutDef::outgeo},
      {{"VEL_MAG_OUTPUT", "OUTPUT_VELOCITY_MAGNITUDE", "VELOCITY_MAGNITUDE_OUTPUT"},
       &OutDef::outvelmag},
      {{"TOTAL_VEL_OUTPUT", "OUTPUT_TOTAL_VELOCITY", "TOTAL_FLUX_VELOCITY_OUTPUT",
        "TOTAL_FLUX_VEL_OUTPUT"},
       &OutDef::outtotvel},
      {{"TOTAL_VEL_MAG_OUTPUT", "OUTPUT_TOTAL_VELOCITY_MAGNITUDE", "TOTAL_FLUX_VELOCITY_MAG_OUTPUT",
        "TOTAL_FLUX_VEL_MAG_OUTPUT"},
       &OutDef::outtotvelmag},
      {{"PRESSURE_OUTPUT", "WATER_PRESSURE_OUTPUT", "OUTPUT_PRESSURE", "PRES_OUTPUT"},
       &OutDef::outpres},
      {{"PRESSURE_GRADIENT_OUTPUT", "WATER_PRES_GRAD_OUTPUT", "OUTPUT_PRESSURE_GRADIENT",
        "PRES_GRAD_OUTPUT"},
       &OutDef::outpresgrad},
      {{"TOTAL_DEPTH_OUTPUT", "WATER_DEPTH_OUTPUT", "TOTAL_WATER_DEPTH_OUTPUT",
        "OUTPUT_WATER_DEPTH"},
       &OutDef::outdepth},
      {{"PRED_WATER_DEPTH_OUTPUT", "PREDICTED_TOTAL_WATER_DEPTH_OUTPUT",
        "PREDICTED_WATER_DEPTH_OUTPUT"},
       &OutDef::outpreddepth},
      {{"PREDICTED_WATER_LEVEL_OUTPUT", "PREDICTED_WATER_ELEVATION_OUTPUT",
        "PRED_WATER_LEVEL_OUTPUT"},
       &OutDef::outpredwse},
      {{"PRED_CUR_VEL_OUTPUT", "PREDICTED_CURRENT_VELOCITY_OUTPUT"}, &OutDef::outpredvel},
      {{"VELOCITY_CURVATURE_OUTPUT", "OUTPUT_VELOCITY_CURVATURE"}, &OutDef::outvelcurv},
      {{"VELOCITY_GRADIENT_OUTPUT", "OUTPUT_VELOCITY_GRADIENT"}, &OutDef::outvelgrad},
      {{"STREAMWISE_CURVATURE_OUTPUT", "OUTPUT_STREAMWISE_CURVATURE"}, &OutDef::outstreamcurv},
      {{"WATER_LEVEL_GRADIENT_OUTPUT", "OUTPUT_WATER_LEVEL_GRADIENT"}, &OutDef::outwsegrad},
      {{"PRESSURE_CORRECTION_OUTPUT", "PRES_COR_OUTPUT", "OUTPUT_PRES_COR",
        "OUTPUT_PRESSURE_CORRECTION"},
       &OutDef::outprescor},
      {{"PRESSURE_CORRECTION_GRADIENT_OUTPUT", "PRES_COR_GRAD_OUTPUT", "OUTPUT_PRES_COR_GRAD",
        "OUTPUT_PRESSURE_CORRECTION_GRADIENT"},
       &OutDef::outprescorgrad},
      {{"PRESSURE_RESIDUALS_OUTPUT", "OUTPUT_PRESSURE_RESIDUALS"}, &OutDef::outpresres},
      {{"VELOCITY_RESIDUALS_OUTPUT", "OUTPUT_VELOCITY_RESIDUALS"}, &OutDef::outvelres},
      {{"CONC_OUTPUT"}, &OutDef::outconc},
      {{"CAPAC_OUTPUT"}, &OutDef::outcapac},
      {{"FRAC_SUSP_OUTPUT", "SUSP_FRAC_OUTPUT", "FRACTION_SUSPENDED_OUTPUT"}, &OutDef::outfracsusp},
      {{"MORPH_OUTPUT"}, &OutDef::outmorph},
      {{"OUTPUT_WAVE_DETAILS", "WAVE_OUTPUT_DETAILS"}, &OutDef::outwavedetails},
      {{"WAVE_DISS_OUTPUT", "WAVE_DISSIP_OUTPUT", "WAVE_BREAK_DISS_OUTPUT",
        "WAVE_DISSIPATION_OUTPUT"},
       &OutDef::outwavediss},
      {{"WAVE_RAD_OUTPUT", "WAVE_STRESS_OUTPUT", "WAVE_RADIATION_STRESS_OUTPUT"},
       &OutDef::outwaverad},
      {{"WAVE_BREAK_INDEX_OUTPUT", "WAVE_BREAKING_INDEX_OUTPUT"}, &OutDef::outwavebrk},
      {{"WAVE_FRAC_BREAK_OUTPUT"}, &OutDef::outwavefracbrk},
      {{"WAVE_DISSIP_COEF_OUTPUT", "WAVE_DISSIP_COEFF_OUTPUT"}, &OutDef::outwavedisscoef},
      {{"WAVE_BOT_ORB_VEL_OUTPUT", "WAVE_ORB_VEL_OUTPUT"}, &OutDef::outwaveorb},
      {{"WAVE_LENGTH_OUTPUT", "OUTPUT_WAVE_LENGTH"}, &OutDef::outwavelen},
      {{"WAVE_VELOCITY_OUTPUT", "OUTPUT_WAVE_VELOCITY", "WAVE_VEL_OUTPUT",
        "WAVE_FLUX_VELOCITY_OUTPUT"},
       &OutDef::outwavevel},
      {{"WAVE_VELOCITY_MAGNITUDE_OUTPUT", "OUTPUT_WAVE_VELOCITY_MAGNITUDE", "WAVE_VEL_MAG_OUTPUT",
        "WAVE_FLUX_VELOCITY_MAG_OUTPUT", "WAVE_FLUX_VEL_MAG_OUTPUT"},
       &OutDef::outwavevelmag},
      {{"ROLLER_ENERGY_OUTPUT", "OUTPUT_ROLLER_ENERGY"}, &OutDef::outrollenergy},
      {{"ROLLER_STRESS_OUTPUT", "OUTPUT_ROLLER_STRESS"}, &OutDef::outrollstress},
      {{"ROLLER_DISSIPATION_OUTPUT", "OUTPUT_ROLLER_DISSIPATION"}, &OutDef::outrolldiss},
      {{"WIND_MAG_OUTPUT", "OUTPUT_WIND_MAG"}, &OutDef::outwindmag},
      {{"WIND_STRESS_OUTPUT", "OUTPUT_WIND_STRESS"}, &OutDef::outwindstress},
      {{"WIND_STRESS_MAG_OUTPUT", "OUTPUT_WIND_STRESS_MAG"}, &OutDef::outwindstressmag},
      {{"ATM_PRESS_OUTPUT", "OUTPUT_ATM_PRESS", "ATM_PRES_OUTPUT", "OUTPUT_ATM_PRES"},
       &OutDef::outatmpres},
  };
  return t;
}

// Cards that are accepted and change nothing.
const std::vector<const char*> kIgnoredCards = {
    "ELEV_OBS_CELLS_END",   "FLOW_OBS_CELLS_END",     "Q_TRANS_OBS_CELLS_END",
    "BED_OBS_CELLS_END",    "GLBL_CONC_CAPAC_OUTPUT", "GLBL_CONCENTRATION_OUTPUT",
    "U_TIME_SERIES_OUTPUT", "V_TIME_SERIES_OUTPUT",   "ETA_TIME_SERIES_OUTPUT",
    "X_FLOW_RATE_OUTPUT",   "Y_FLOW_RATE_OUTPUT",     "QX_TRANS_RATE_OUTPUT",
    "QY_TRANS_RATE_OUTPUT"};

// "line n of <card file>", for messages that name the card at fault.
std::string card_place(int line) {
  return fmt::format("line {} of {}", line, card_file.path.string());
}

// The numbers of a card whose values may continue on the following lines: the items after
// the card word on the current line, then on the next lines, until `needed(values read)`
// says no more are needed. A value that is not a number, or the end of the file before the
// last value, stops the run naming the card file, the card's line and the value. `rest`, when
// given, receives the items of the last line read that follow the last value.
std::vector<double> read_numbers(
    const std::string& card, const std::function<std::size_t(const std::vector<double>&)>& needed,
    std::vector<ListItem>* rest = nullptr) {
  const int first_line = card_current_line_number();
  std::vector<double> values;
  std::vector<ListItem> items = list_items(card_current_line());
  std::size_t k = 1;  // skip the card word
  while (values.size() < needed(values)) {
    if (k >= items.size()) {
      std::string line;
      if (!card_next_line(line))
        fatal_stop({fmt::format("ERROR: The file ends before the last value of card {}", card),
                    "  The card starts at " + card_place(first_line)});
      items = list_items(line);
      k = 0;
      continue;
    }
    double v = 0.0;
    if (!list_parse(items[k].text, v) || !std::isfinite(v))
      fatal_stop({fmt::format("ERROR: Invalid value {} for card {}", items[k].text, card),
                  "  The card starts at " + card_place(first_line),
                  "  The value is on " + card_place(card_current_line_number())});
    values.push_back(v);
    ++k;
  }
  if (rest)
    rest->assign(items.begin() + static_cast<std::ptrdiff_t>(std::min(k, items.size())),
                 items.end());
  return values;
}

// A count read as a real must be a whole number.
int whole_count(const std::string& card, double v) {
  if (v != std::floor(v) || std::fabs(v) > kMaxListTimes)
    fatal_stop({fmt::format("ERROR: Invalid count {} for card {}", v, card),
                "  " + card_place(card_current_line_number())});
  return static_cast<int>(v);
}

// Numbers after the last value a list card's count asks for: the card was written with a
// wrong count, and the times it was meant to give would be cut short. Stops with `head` (an
// "ERROR: " line to which the numbers are added), `rule` and the card's place. On a line that
// holds a decimal comma ("0,5", two values) the comma is the cause: the stop of a line not
// taken whole names it.
void numbers_left_over_check(const std::vector<ListItem>& rest, const std::string& head,
                             const std::string& rule, const std::string& place) {
  std::string extra;
  for (const auto& item : rest) {
    double x = 0.0;
    if (item.quoted || !list_parse(item.text, x)) break;
    extra += " " + item.text;
  }
  if (extra.empty()) return;
  const std::vector<ListItem> items = list_items(card_current_line());
  if (holds_decimal_comma(items) && rest.size() <= items.size())
    card_line_whole(items.size() - rest.size());
  fatal_stop({head + extra, rule, place});
}

// The times of a list card after its count, in hours: converted from the units word that
// follows the last of them on its line, when one does (card_units_word).
void list_times_in_hours(std::vector<double>& values, const std::vector<ListItem>& rest) {
  const std::size_t taken = list_items(card_current_line()).size() - rest.size();
  const std::string units = card_units_word(taken, "hrs");
  for (std::size_t i = 1; i < values.size(); ++i) UNITCONV(units, "hrs", values[i]);
}

// TIME_SERIES_n count t1 ... tcount [units]: the times as written, in hours unless a units word
// follows them.
void time_series_card(const std::string& card, int n) {
  const std::string place = card_line_place();
  int count = 0;
  std::vector<ListItem> rest;
  auto values = read_numbers(
      card,
      [&](const std::vector<double>& v) -> std::size_t {
        if (v.empty()) return 1;
        count = std::max(0, whole_count(card, v[0]));
        return 1 + static_cast<std::size_t>(count);
      },
      &rest);
  numbers_left_over_check(
      rest, fmt::format("ERROR: Numbers after the last time of card {}:", card),
      fmt::format("  The card is {} count time1 time2 ...: its first number is the count of "
                  "times ({} here), then one number per time (hours)",
                  card, count),
      place);
  list_times_in_hours(values, rest);
  auto& tl = out_def.timelist(n);
  tl.count = count;
  tl.times.resize(count);
  for (int i = 1; i <= count; ++i) tl.times(i) = values[static_cast<std::size_t>(i)];
  tl.card = card;
  tl.place = place;
}

// One string value of the current card line, whole.
std::string card_text(const std::string& card) {
  std::string word, text;
  read_card_values(card, {&word, &text});
  return text;
}

void group_file_card(const std::string& card, int g) {
  const std::string file = card_text(card);
  out_def.outgrp(g).file = file;
  // A water-level file card also sends the eddy viscosity there; a later eddy-viscosity
  // file card overrides it.
  if (g == kGrpWse) out_def.outgrp(kGrpVisc).file = file;
}

void obs_begin_card(int g) {
  const auto& oc = obs_cards()[static_cast<std::size_t>(g)];
  auto& grp = out_def.obsgrp(g);
  grp.label = oc.label;
  grp.nvar = static_cast<int>(oc.varnames.size());
  grp.varnames.resize(grp.nvar);
  for (int j = 1; j <= grp.nvar; ++j)
    grp.varnames(j) = oc.varnames[static_cast<std::size_t>(j - 1)];
  grp.on = true;
  OBS_CELLS_READ(g);
}

// Interval card of an observation group: the interval in seconds, or in the units word that
// follows it.
void obs_increment_card(int g) {
  auto& grp = out_def.obsgrp(g);
  grp.increment = card_number_units<float>("sec", "sec");
  grp.inccard = card_ref().card;
  grp.incplace = card_line_place();
}

// Interval card of a save-point group: the interval in hours and the group's variables.
// Points the group already has are kept.
void savept_interval_card(int g) {
  float value = std::nanf("");
  int status = 0;
  CARD_VALUE_UNITS("hrs", "hrs", value, status);
  if (std::isnan(value)) return;
  const auto& sc = savept_cards()[static_cast<std::size_t>(g)];
  auto& grp = out_def.saveptgrp(g);
  grp.interval = value;
  grp.nvar = static_cast<int>(sc.vars.size());
  grp.varnames.resize(grp.nvar);
  grp.varunits.resize(grp.nvar);
  grp.vartypes.resize(grp.nvar);
  for (int j = 1; j <= grp.nvar; ++j) {
    const auto& v = sc.vars[static_cast<std::size_t>(j - 1)];
    grp.varnames(j) = v.name;
    grp.varunits(j) = v.units;
    grp.vartypes(j) = v.type;
  }
}

// SAVE_POINT name id x y group1 [group2 [group3 [group4]]]: each group word (HYDRO or FLOW,
// SEDIMENT or SED, SALINITY, SAL or SALT, WAVE or WAVES, in capitals as every card word) adds
// the point to its group (once, however often it is named). A point the card cannot place, or one
// it would add to no group, stops the run at the card: the run would go on without the point asked
// for. A number where a group word stands is a value the card does not take (card_line_whole); a
// comment after the group words begins with "!" or "#" and is let be, whatever it holds.
void save_point_card() {
  const std::string card = "SAVE_POINT";
  const auto items = list_items(card_current_line());
  const auto stop = [&](const std::string& first, const std::string& rule) {
    fatal_stop({"ERROR: " + first, "  " + rule, card_line_place()});
  };
  // Name, cell number and coordinates: items 1 to 4.
  const char* const what[] = {"name", "cell number", "x coordinate", "y coordinate"};
  for (std::size_t k = 1; k <= 4; ++k)
    if (k >= items.size() || items[k].null || comment_item(items[k]))
      stop(fmt::format("Missing {} for card {}", what[k - 1], card),
           "The card is SAVE_POINT name cell x y group ...");
  const std::string& name = items[1].text;
  int id = 0;
  float x = 0.0f, y = 0.0f;
  if (!list_parse(items[2].text, id))
    stop(fmt::format("Invalid value {} for card {}", items[2].text, card),
         "The cell number must be a whole number (0 when not known)");
  for (std::size_t k : {3u, 4u}) {
    float& v = k == 3 ? x : y;
    if (!list_parse(items[k].text, v) || !std::isfinite(v))
      stop(fmt::format("Invalid value {} for card {}", items[k].text, card),
           "The coordinates of a save point must be finite numbers");
  }
  std::vector<int> groups;
  std::size_t k = 5;
  for (; k < items.size() && groups.size() < 4 && !comment_item(items[k]); ++k) {
    card_line_whole(k);  // a number where a group word stands
    const int g = SAVEPT_GROUP_NUMBER(items[k].text);
    if (g == 0)
      stop(fmt::format("Unknown output group {} for card {}", items[k].text, card),
           "The groups are HYDRO (or FLOW), SEDIMENT (SED), SALINITY (SAL, SALT) and WAVE "
           "(WAVES), in capitals; a comment after them begins with ! or #");
    if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
  }
  if (groups.empty())
    stop(fmt::format("Card {} names no output group for the point {}", card, name),
         "Add the groups that write it: HYDRO (or FLOW), SEDIMENT (SED), SALINITY (SAL, SALT) "
         "or WAVE (WAVES)");
  card_line_whole(k);
  for (int g : groups) SAVEPT_ADD(g, name, id, x, y);
  out_def.savepts = true;
}

void plov_compression_card(const std::string& card) {
  const std::string word = card_text(card);
  if (word == "ON")
    out_def.plovcomp = 1;
  else if (word.rfind("OFF", 0) == 0)
    out_def.plovcomp = 0;
}

using CardAction = std::function<void(const std::string& card)>;

// The keyword table: every output card and alias with its action.
const std::unordered_map<std::string, CardAction>& keyword_table() {
  static const std::unordered_map<std::string, CardAction> table = [] {
    std::unordered_map<std::string, CardAction> t;
    auto add = [&t](const std::string& name, CardAction a) { t.emplace(name, std::move(a)); };
    add("SIMULATION_LABEL", [](const std::string& c) { out_def.simlabel = card_text(c); });
    add("SAVE_POINT_LABEL", [](const std::string& c) { out_def.saveptlabel = card_text(c); });
    add("PLOV_COMPRESSION", plov_compression_card);
    add("SAVE_POINT", [](const std::string&) { save_point_card(); });
    for (int n = 1; n <= kNumTimeLists; ++n) {
      add(fmt::format("TIME_SERIES_{}", n), [n](const std::string& c) { time_series_card(c, n); });
      add(fmt::format("TIME_LIST_{}", n), [n](const std::string&) { TIME_LIST_READ(n); });
    }
    for (int g = 1; g <= kNumOutGroups; ++g) {
      const auto& gc = group_cards()[static_cast<std::size_t>(g)];
      for (const char* c : gc.list_cards)
        add(c, [g](const std::string& card) { output_group_list_card(card, g); });
      for (const char* c : gc.file_cards)
        add(c, [g](const std::string& card) { group_file_card(card, g); });
    }
    for (int g = 1; g <= kNumObsGroups; ++g) {
      const auto& oc = obs_cards()[static_cast<std::size_t>(g)];
      add(oc.increment_card, [g](const std::string&) { obs_increment_card(g); });
      for (const char* c : oc.begin_cards) add(c, [g](const std::string&) { obs_begin_card(g); });
    }
    for (int g = 1; g <= kNumSaveptGroups; ++g)
      add(savept_cards()[static_cast<std::size_t>(g)].interval_card,
          [g](const std::string&) { savept_interval_card(g); });
    for (const auto& sc : switch_cards()) {
      bool OutDef::*sw = sc.sw;
      for (const char* c : sc.cards)
        add(c, [sw](const std::string&) {
          int status = 0;
          CARD_ONOFF(out_def.*sw, status);
        });
    }
    for (const char* c : kIgnoredCards) add(c, [](const std::string&) {});
    return t;
  }();
  return table;
}

}  // namespace

void OUTPUT_DEFAULTS() {
  auto& od = out_def;
  // The Tecplot history of an earlier run in this process is closed with its run.
  tecplot_history_close();
  od = OutDef{};
  const std::string prefix = run_def.flowpath + run_def.flowname;
  od.tecfilehis = prefix + "_tecplot.his";
  od.tecfiledat = prefix + "_tecplot.dat";
  od.solfile = prefix + "_sol.h5";
  od.diagh5file = prefix + "_diag.h5";
  for (int g = 1; g <= kNumOutGroups; ++g)
    od.outgrp(g).file = prefix + group_cards()[static_cast<std::size_t>(g)].suffix;
  // Card files older than version 3.8 (or without a version) write every group to the one
  // solution file.
  if (run_def.inpversion < 3.8f)
    for (int g = 1; g <= kNumOutGroups; ++g) od.outgrp(g).file = od.solfile;
}

// The number of the time list that a group's time-list card names: 0 (none) to 4.
void output_group_list_card(const std::string& card, int g) {
  const std::string place = card_line_place();
  std::string word;
  int n = 0;
  read_card_values(card, {&word, &n});
  if (n < 0 || n > kNumTimeLists)
    fatal_stop({fmt::format("ERROR: Invalid time list number {} for card {}", n, card),
                "  The number must be 0 (no output) or 1 to 4", place});
  auto& grp = out_def.outgrp(g);
  grp.itlist = n;
  grp.listcard = card;
  grp.listplace = place;
}

void OUTPUT_CARDS(const std::string& card, bool& found) {
  const auto& table = keyword_table();
  const auto it = table.find(card);
  found = it != table.end();
  if (found) it->second(card);
}

void TIME_LIST_READ(int n) {
  const std::string card = fmt::format("TIME_LIST_{}", n);
  const int line = card_current_line_number();
  const std::string place = card_line_place();
  int count = 0;
  std::vector<ListItem> rest;
  auto v = read_numbers(
      card,
      [&](const std::vector<double>& vals) -> std::size_t {
        if (vals.empty()) return 1;
        count = std::max(0, whole_count(card, vals[0]));
        return 1 + 3 * static_cast<std::size_t>(count);
      },
      &rest);
  // Numbers after the last range are a card written without its count (TIME_LIST_1 0 24 1
  // read as start, end and increment gives 0 ranges): the list would be cut short or empty.
  numbers_left_over_check(
      rest, fmt::format("ERROR: Numbers after the last range of card {}:", card),
      fmt::format("  The card is {} count start1 end1 increment1 ...: its first number is the "
                  "count of ranges ({} here), then three numbers per range",
                  card, count),
      place);
  list_times_in_hours(v, rest);
  // Each range: start, end, increment (hours). One that gives no time, or its start alone where
  // its end asks for more, is refused: the outputs that follow the list would write nothing
  // after it.
  for (int r = 0; r < count; ++r) {
    const double s = v[static_cast<std::size_t>(1 + 3 * r)];
    const double e = v[static_cast<std::size_t>(2 + 3 * r)];
    const double d = v[static_cast<std::size_t>(3 + 3 * r)];
    if (e < s)
      fatal_stop({fmt::format("ERROR: Range {} of card {} ends at {} h, before its start at {} h",
                              r + 1, card, e, s),
                  "  A range runs from its start to its end by its increment (hours); the end "
                  "must not lie before the start",
                  place});
    if (e > s && !(d > 0.0))
      fatal_stop({fmt::format("ERROR: Range {} of card {} from {} h to {} h has the increment {} h",
                              r + 1, card, s, e, d),
                  "  The increment must be above 0 (a range of one time has its end equal to its "
                  "start)",
                  place});
  }
  struct Range {
    double start, inc;
    long n;
    long next = 0;
    double at(long k) const { return start + static_cast<double>(k) * inc; }
  };
  std::vector<Range> ranges;
  long total = 0;
  for (int r = 0; r < count; ++r) {
    const double s = v[static_cast<std::size_t>(1 + 3 * r)];
    const double e = v[static_cast<std::size_t>(2 + 3 * r)];
    const double d = v[static_cast<std::size_t>(3 + 3 * r)];
    double nt = 1.0;
    if (d > 0.0) nt = std::max(0.0, std::floor((e - s) / d + 1e-9) + 1.0);
    if (nt > kMaxListTimes)
      fatal_stop(
          {fmt::format("ERROR: Range {} of card {} gives {:.0f} output times", r + 1, card, nt),
           fmt::format("  A range may give at most {:.0f} times", kMaxListTimes),
           "  " + card_place(line)});
    ranges.push_back({s, d, static_cast<long>(nt)});
    total += static_cast<long>(nt);
  }
  // Merge the ranges into one ascending list; a time within 0.001 h of the last one taken is
  // dropped (on equal times the later range's is taken). The times are sums of decimal
  // fractions that binary numbers hold only approximately, so two times exactly 0.001 h apart
  // on the card differ by a little more or a little less in the machine: the test allows for
  // that rounding, and every such pair is merged alike. Times that differ only by rounding
  // (overlapping ranges) are one time; the others merged are reported.
  constexpr double kMergeSpan = 0.001;  // h
  constexpr double kRounding = 1.0e-9;  // h, far above the rounding of any listed time
  std::vector<double> merged;
  merged.reserve(static_cast<std::size_t>(total));
  double last = -1.0;
  long nmerged = 0;
  for (long k = 0; k < total; ++k) {
    int best = -1;
    for (int r = 0; r < static_cast<int>(ranges.size()); ++r) {
      const auto& rg = ranges[static_cast<std::size_t>(r)];
      if (rg.next >= rg.n) continue;
      if (best < 0 || rg.at(rg.next) <= ranges[static_cast<std::size_t>(best)].at(
                                            ranges[static_cast<std::size_t>(best)].next))
        best = r;
    }
    auto& rb = ranges[static_cast<std::size_t>(best)];
    const double t = rb.at(rb.next);
    const double gap = std::fabs(t - last);
    if (gap > kMergeSpan + kRounding) {
      merged.push_back(t);
      last = t;
    } else if (gap > kRounding) {
      ++nmerged;
    }
    ++rb.next;
  }
  if (nmerged > 0)
    warn({fmt::format("WARNING: {} output times of card {} lie within {} h of an earlier time",
                      nmerged, card, kMergeSpan),
          fmt::format("         and are merged into it; the list keeps {} times", merged.size()),
          "  " + card_place(line)});
  auto& tl = out_def.timelist(n);
  tl.count = static_cast<int>(merged.size());
  tl.times.resize(tl.count);
  for (int i = 1; i <= tl.count; ++i) tl.times(i) = merged[static_cast<std::size_t>(i - 1)];
  tl.card = card;
  tl.place = place;
}

int SAVEPT_GROUP_NUMBER(const std::string& word) {
  static const std::unordered_map<std::string, int> groups = {
      {"HYDRO", 1}, {"FLOW", 1}, {"SEDIMENT", 2}, {"SED", 2},  {"SALINITY", 3},
      {"SAL", 3},   {"SALT", 3}, {"WAVE", 4},     {"WAVES", 4}};
  const auto it = groups.find(word);
  return it == groups.end() ? 0 : it->second;
}

void SAVEPT_ADD(int g, const std::string& name, int id, float x, float y) {
  auto& grp = out_def.saveptgrp(g);
  const int n = grp.npts + 1;
  grp.ids.resize_keep(n);
  grp.ptnames.resize_keep(n);
  grp.x.resize_keep(n);
  grp.y.resize_keep(n);
  grp.on = true;
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  grp.ptnames(n) = "\"" + trimmed + "\"";
  grp.ids(n) = id;
  grp.x(n) = x;
  grp.y(n) = y;
  grp.npts = n;
}

}  // namespace zor
