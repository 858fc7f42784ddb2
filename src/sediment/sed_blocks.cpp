// The size-class and bed-layer tables: their resize rules and the two card blocks that fill
// them.
//
//   SEDIMENT_SIZE_CLASS_BEGIN             BED_LAYER_BEGIN
//     NAME        fine                      LAYER                       2
//     DIAMETER    0.2 mm                    THICKNESS                   0.5 m
//     FALL_VELOCITY  SOULSBY                COMPOSITION                 SIZE_CLASS_FRACTIONS
//     CRITICAL_SHEAR_STRESS  0.15 Pa        FRACTIONS  3  0.2 0.5 0.3
//   SEDIMENT_SIZE_CLASS_END                 D50_DATASET  bay_grid.h5 "Datasets/d50"
//                                         BED_LAYER_END
//
// Each size-class block adds one class and leaves the table sorted by diameter; each bed-layer
// block specifies one layer, the next one in turn unless it names its number. A block reads to
// its END card whatever its length; lines beginning with "!" or "#" and blank lines are passed
// over. Keyword lines are read in the keyword's form; an unknown keyword is reported and
// passed over.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_list.h"
#include "util/card_word.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// A critical Shields parameter: about 0.03 to 0.06 for sand and gravel, up to about 0.3 for the
// finest grains and cohesive beds; above 1 the bed would hold against a stress larger than the
// weight of a grain layer in the water.
constexpr float kLargestShields = 1.0f;

// Brings a table to n rows (none for n <= 0): the first rows keep their contents, added rows
// take the record's defaults.
template <class T>
void resize_rows(Array1<T>& table, int n) {
  n = std::max(n, 0);
  if (table.size() == n) return;
  Array1<T> grown(n);
  for (int i = 1; i <= std::min(n, table.size()); ++i) grown(i) = std::move(table(i));
  table = std::move(grown);
}

void invalid_card(const std::string& word, std::string_view block) {
  con_lines({"", "WARNING: Invalid Card:", word, "Found in block:", "  " + std::string(block)});
}

// The item after the keyword on the current line; a line without one (nothing, or a comment)
// stops at the card. A word (a formula or an option) is the line's one value; a number is read,
// with its units word, by the value's reader, which takes the line whole.
std::string second_word() {
  const auto items = list_items(card_current_line());
  if (items.size() < 2 || items[1].null || comment_item(items[1])) card_value_stop(kNoValueRule);
  std::string word = items[1].text;
  double number = 0.0;
  if (!list_parse(word, number)) card_line_whole(2);
  return word;
}

// A value with units (CARD_VALUE_UNITS); true when the line gave one.
bool value_units(std::string_view defunits, std::string_view intunits, float& value) {
  float v = kNoValue;
  int status = 0;
  CARD_VALUE_UNITS(defunits, intunits, v, status);
  if (std::isnan(v)) return false;
  value = v;
  return true;
}

// A plain number after the keyword, stored as given (a comment may follow it); a line without
// one, or with a value written that is no number ("abc"), stops the run at the card.
bool plain_value(const std::string& /*word*/, float& value) {
  card_value_whole();
  const auto items = list_items(card_current_line());
  if (items.size() < 2 || items[1].null || comment_item(items[1])) card_value_stop(kNoValueRule);
  float v = 0.0f;
  if (!list_parse(items[1].text, v)) card_value_stop(kNotANumberRule);
  card_units_word(2, "");
  value = v;
  return true;
}

// Fall-velocity and incipient-motion formula words: SO... Soulsby, exactly WU Wu; 0 other words.
int formula_word(const std::string& w, int soulsby, int wu) {
  if (w.starts_with("SO")) return soulsby;
  if (w == "WU") return wu;
  return 0;
}

// The composition words of the bed composition table, codes 1..6, compared on their first
// three letters.
int composition_code(const std::string& word) {
  static constexpr std::string_view kWords[] = {"D50_SIGMA",         "D16_D50_D84",
                                                "D35_D50_D90",       "SIZE_CLASS_FRACTIONS",
                                                "FRACTIONS_DATASET", "PERCENTILES"};
  std::string w = word.substr(0, 3);
  w.resize(3, ' ');
  for (int k = 0; k < 6; ++k)
    if (kWords[k].substr(0, 3) == w) return k + 1;
  return 0;
}

// Stops the run at the second value of the current line (the first after the card word is
// the first value): the value, the rule, the card file and the line.
[[noreturn]] void second_value_stop(std::string_view rule) {
  CardList list;
  list.next_text("value");
  list.next_text("value");
  list.stop(rule);
}

// DIAMETER_LIMITS lower upper (mm): both grain diameters, the lower one below the upper one.
void diameter_limits(const std::string& word, sed_class_type& c) {
  std::string key;
  float lo = 0.0f, hi = 0.0f;
  // Both limits in mm, or in the units word after them.
  if (list_read(card_current_line(), {&key, &lo, &hi}) != 0)
    read_card_values(word, {&key, &lo, &hi});  // stops naming the line
  const std::string units = card_units_word(3, "mm");
  UNITCONV(units, "mm", lo);
  UNITCONV(units, "mm", hi);
  card_value_check(sed_diameter_ok(lo), kGrainDiameterRule);
  if (!sed_diameter_ok(hi)) second_value_stop(kGrainDiameterRule);
  if (!(hi > lo)) second_value_stop("The upper diameter limit must be above the lower one");
  c.dlower = lo;
  c.dupper = hi;
  c.idiam = 2;
}

// The lines of a size-class block that set a property; `given` records which of DIAMETER (1)
// and DIAMETER_LIMITS (2) the block holds.
void class_block_line(const std::string& word, sed_class_type& c, int& given) {
  if (word == "NAME") {
    std::string key, name;
    read_card_values(word, {&key, &name});
    c.name = name.substr(0, 10);
  } else if (is_one_of(word, {"DIAMETER", "CHARACTERISTIC_DIAMETER"})) {
    if (value_units("mm", "mm", c.dclass)) {
      card_value_check(sed_diameter_ok(c.dclass), kGrainDiameterRule);
      c.idiam = 1;
      c.diamplace = card_line_place();
      given |= 1;
    }
  } else if (is_one_of(word, {"DIAMETER_LIMITS", "DIAMETER_BOUNDS"})) {
    diameter_limits(word, c);
    c.diamplace = card_line_place();
    given |= 2;
  } else if (is_one_of(word, {"COREY_SHAPE_FACTOR", "SHAPE_FACTOR", "SHAPE"})) {
    if (plain_value(word, c.shapefac)) {
      card_value_check(c.shapefac > 0.0f && c.shapefac <= 1.0f,
                       "The Corey shape factor must be above 0 and at most 1 (1 for a sphere, "
                       "about 0.7 for natural sand)");
      c.ownshape = true;
    }
  } else if (word == "FALL_VELOCITY") {
    const std::string given = second_word();
    const int code = formula_word(given, 2, 3);
    float number = 0.0f;
    if (code == 0 && !given.empty() && !given.starts_with('!') && !given.starts_with('#') &&
        !list_parse(given, number))
      card_value_stop(
          "The fall velocity is a number (m/s, or in the units word after it) or a "
          "formula word: SOULSBY or WU");
    if (code > 0) {
      c.ifall = code;
      c.fallplace = card_line_place();
    } else if (value_units("m/s", "m/s", c.wsvalue)) {
      card_value_check(sed_fall_velocity_ok(c.wsvalue), kFallVelocityRule);
      c.ifall = 1;
      c.fallplace = card_line_place();
    }
  } else if (word == "FALL_VELOCITY_FORMULA") {
    if (const int code = formula_word(second_word(), 2, 3)) {
      c.ifall = code;
      c.fallplace = card_line_place();
    } else {
      sed_unknown_option(word, second_word());
    }
  } else if (is_one_of(word, {"SHIELDS_PARAMETER", "SHIELDS", "CRITICAL_SHIELDS",
                              "CRITICAL_SHIELDS_PARAMETER"})) {
    if (plain_value(word, c.shields)) {
      card_value_check(c.shields > 0.0f && c.shields <= kLargestShields,
                       fmt::format("A critical Shields parameter must be above 0 and at most {:g}",
                                   kLargestShields));
      c.icrit = 1;
      c.critplace = card_line_place();
    }
  } else if (is_one_of(word, {"CRITICAL_SHEAR_FORMULA", "CRITICAL_STRESS_FORMULA"})) {
    if (const int code = formula_word(second_word(), 3, 4)) {
      c.icrit = code;
      c.critplace = card_line_place();
    }
  } else if (is_one_of(word, {"CRITICAL_SHEAR_STRESS", "CRITICAL_STRESS", "CRITICAL_SHEAR"})) {
    if (value_units("Pa", "Pa", c.tcrit)) {
      // Shields' law gives about 3,000 Pa for boulders of 4 m; consolidated mud stays below
      // about 100 Pa.
      constexpr float kLargestCriticalStress = 1.0e4f;
      card_value_check(c.tcrit > 0.0f && c.tcrit <= kLargestCriticalStress,
                       fmt::format("A critical shear stress must lie above 0 and at most {:g} Pa",
                                   kLargestCriticalStress));
      c.icrit = 2;
      c.critplace = card_line_place();
    }
  } else {
    invalid_card(word, "SEDIMENT_SIZE_CLASS_BEGIN");
    std::string answer;
    con_read_line(answer);
  }
}

// A layer number from a BED_LAYER_NUMBER line.
int layer_number(const std::string& word) {
  card_value_whole();
  const auto items = list_items(card_current_line());
  int v = 0;
  if (items.size() < 2 || items[1].null || !list_parse(items[1].text, v))
    fatal_stop({"ERROR: Could not read the value of card " + word, card_line_place()});
  if (v < 1)
    fatal_stop({fmt::format("ERROR: Invalid value {} for card {}", items[1].text, word),
                "  The layer number must be 1 or more", card_line_place()});
  card_line_whole(2);
  return v;
}

// SEDIMENT_SIZE_CLASS_FRACTIONS n f1 .. fn: the fractions of layer L, normalised to a sum of 1.
void layer_fractions(int L) {
  auto& s = sed_def;
  CardList list;
  const int n = list.next_int("count");
  if (n < 1) list.stop("The number of size class fractions must be 1 or more");
  if (n != s.nsed) sed_class_count_stop(list.card(), n, list.place());
  std::vector<float> f(static_cast<std::size_t>(n));
  double sum = 0.0;
  for (float& v : f) {
    if (!list.try_next_real(v))
      fatal_stop({"ERROR: Could not read sediment size class fractions ",
                  fmt::format(" for bed layer {}", L), list.place()},
                 ToDiag::no, "  Press any key to continue.");
    if (!sed_fraction_ok(v)) list.stop(kClassFractionRule);
    sum += v;
  }
  list.done();
  if (sum == 0.0)
    fatal_stop({fmt::format("ERROR: The size class fractions of bed layer {} sum to 0", L),
                "  At least one fraction must be above 0", list.place()});
  auto& frac = s.bedlay(L).frac;
  frac.resize(s.nsed);
  for (int k = 1; k <= n; ++k)
    frac(k) = static_cast<float>(f[static_cast<std::size_t>(k - 1)] / sum);
  s.bedlay(L).icomp = 4;
}

// <letter><two digits>_DATASET file [path]: the dataset of that percentile for layer L.
void layer_percentile(const std::string& word, int L) {
  std::string file, path;
  CARD_DATASET(grid_def.gridfile, run_def.flowpath, file, path);
  if (trim_trailing(file).empty() || trim_trailing(path).empty()) return;
  const std::string digits = word.substr(1, 2);
  int p = 0;
  const bool numeric = digits.size() == 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
                       std::isdigit(static_cast<unsigned char>(digits[1]));
  if (numeric) p = 10 * (digits[0] - '0') + (digits[1] - '0');
  const auto& pcts = SedDef::percentiles;
  const auto it = std::find(pcts.begin(), pcts.end(), p);
  if (!numeric || it == pcts.end())
    fatal_stop({fmt::format("ERROR: Percentile {} of card {} is not one of the grain-size "
                            "percentiles",
                            digits, word),
                "  The percentiles are 5, 10, 16, 20, 30, 35, 50, 65, 84, 90 and 95",
                card_line_place()});
  auto& e = sed_def.bedlay(L).pct[static_cast<std::size_t>(it - pcts.begin())];
  e.file = file;
  e.path = path;
  e.given = true;
}

// Makes layer L exist (nlay raised to L).
void reach_layer(int L) {
  auto& s = sed_def;
  if (L > s.nlay) {
    s.nlay = L;
    SED_BEDLAYER_RESIZE();
  }
}

}  // namespace

void SED_SIZECLASS_RESIZE() {
  auto& s = sed_def;
  const int before = s.sedclass.size();
  resize_rows(s.sedclass, s.nsed);
  // A class made after SEDIMENT_FALL_VELOCITY_FORMULA settles by that formula unless it gets
  // a fall velocity of its own; it takes the Corey shape factor of SEDIMENT_COREY_SHAPE_FACTOR
  // unless its block gives one.
  for (int k = before + 1; k <= s.sedclass.size(); ++k) {
    s.sedclass(k).ifall = s.ifalldefault;
    s.sedclass(k).fallplace = s.falldefaultplace;
    s.sedclass(k).shapefac = s.coreysf;
  }
}

void SED_BEDLAYER_RESIZE() {
  auto& s = sed_def;
  if (s.nlay == 0) s.nlay = 1;
  resize_rows(s.bedlay, s.nlay);
}

void SED_SIZECLASS_BLOCK() {
  auto& s = sed_def;
  CardBlock block({"SEDIMENT_SIZE_CLASS_END"});
  s.nsed = std::max(s.nsed, 0) + 1;
  s.nsedplace = block.place();
  SED_SIZECLASS_RESIZE();
  int given = 0;
  std::string word;
  while (block.next(word)) {
    class_block_line(word, s.sedclass(s.nsed), given);
  }
  if (s.sedclass(s.nsed).idiam == 0)
    fatal_stop(
        {"ERROR: No characteristic grain size specified for sediment size class", block.place()},
        ToDiag::no, "  Press any key to continue.");
  // Both given: the set-up says which one it takes, once it knows whether the bed is graded.
  if (given == 3) s.sedclass(s.nsed).both_diameters = block.place();
  // Selection sort by diameter: the first row with the smallest diameter among rows j..nsed
  // comes to row j, so classes of equal diameter keep their order.
  for (int j = 1; j < s.nsed; ++j) {
    int m = j;
    for (int i = j + 1; i <= s.nsed; ++i)
      if (sed_class_diameter(s.sedclass(i)) < sed_class_diameter(s.sedclass(m))) m = i;
    if (m != j) std::swap(s.sedclass(j), s.sedclass(m));
  }
}

void SED_BEDLAYER_BLOCK() {
  auto& s = sed_def;
  CardBlock block({"BED_LAYER_END"});
  s.nlayin = std::max(s.nlayin, 0) + 1;
  int L = s.nlayin;
  reach_layer(L);
  std::string word;
  while (block.next(word)) {
    if (is_one_of(word,
                  {"BED_LAYER_NUMBER", "LAYER_NUMBER", "BED_LAYER_ID", "LAYER", "LAYER_ID"})) {
      L = layer_number(word);
      reach_layer(L);
    } else if (is_one_of(word, {"INITIAL_THICKNESS_VALUE", "INITIAL_THICKNESS", "THICKNESS_VALUE",
                                "THICKNESS"})) {
      if (value_units("m", "m", s.bedlay(L).thick)) {
        card_value_check(sed_thickness_ok(s.bedlay(L).thick), kLayerThicknessRule);
        s.bedlay(L).ithick = 1;
      }
    } else if (is_one_of(word, {"INITIAL_THICKNESS_DATASET", "THICKNESS_DATASET"})) {
      std::string key, file, path;
      read_card_values(word, {&key, &file, &path});
      s.bedlay(L).thickfile = sed_input_file(file);
      s.bedlay(L).thickpath = path;
      s.bedlay(L).ithick = 3;
    } else if (is_one_of(word, {"BED_COMPOSITION_INPUT", "COMPOSITION_INPUT", "COMPOSITION"})) {
      SED_BEDLAYER_RESIZE();
      if (const int code = composition_code(second_word())) s.bedlay(L).icomp = code;
    } else if (is_one_of(word, {"SEDIMENT_STANDARD_DEVIATION", "GEOMETRIC_STANDARD_DEVIATION",
                                "GEO_STD_DEV", "STANDARD_DEVIATION", "SIGMA"})) {
      // A geometric standard deviation is 1 for a single grain size and stays below about 10
      // for the worst sorted natural sediments; the composition takes 1.1 to 10 and moves
      // other values to the nearer end. One of 0 or less, or above 100, is no standard
      // deviation of a sediment but a mistyped value.
      constexpr float kLargestSigma = 100.0f;
      float sigma = 0.0f;
      if (plain_value(word, sigma)) {
        card_value_check(sigma > 0.0f && sigma <= kLargestSigma,
                         fmt::format("A geometric standard deviation must lie above 0 and at most "
                                     "{:g}",
                                     kLargestSigma));
        s.bedlay(L).sigma = std::clamp(sigma, 1.1f, 10.0f);
      }
    } else if (is_one_of(word,
                         {"SEDIMENT_SIZE_CLASS_FRACTIONS", "SIZE_CLASS_FRACTIONS", "FRACTIONS"})) {
      layer_fractions(L);
    } else if (word.size() >= 11 && word.substr(3, 8) == "_DATASET") {
      layer_percentile(word, L);
    } else {
      invalid_card(word, "BED_LAYER_BEGIN");
    }
  }
  if (s.bedlay(L).specified)
    fatal_stop({fmt::format("ERROR: Bed layer {} already specified", L), block.place()}, ToDiag::no,
               "  Press any key to continue. ");
  s.bedlay(L).specified = true;
}

std::string sed_input_file(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(name, ec)) return name;
  if (fs::path(name).is_relative()) {
    const std::string there = run_def.flowpath + name;
    if (fs::exists(there, ec)) return there;
  }
  return name;
}

}  // namespace zor
