// Sediment cards of the flow card file.
//
//   CALC_SEDIMENT_TRANSPORT     ON
//   SED_TRAN_FORMULATION        NET
//   TRANSPORT_FORMULA           LUND-TEVO
//   SEDIMENT_GRAIN_SIZE         0.2 mm
//   MULTIPLE_GRAIN_SIZES        3 0.5
//                               0.1 0.2        a list goes on on the following lines
//   D50_DATASET                 bed.h5 "Datasets/D50"
//
// Every card is one row of the keyword table below (its keyword, its other spellings and the
// routine that reads its values); the rows are tested in order and the first whose word
// matches claims the card. The percentile-dataset cards (a letter, two digits and "_DATASET")
// are tested after every row. Diameters are kept in mm and the repose angle in degrees until
// the sediment set-up converts them.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "sediment/sed_words.h"
#include "solvers/solver_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_list.h"
#include "util/card_values.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// The bed-layer table the cards write into.
Array1<bed_layer_type>& layers() { return sed_def.bedlay; }

// The leading n characters of a word, blank-padded to n: "W" compared on two letters is "W ".
std::string lead(std::string_view word, std::size_t n) {
  std::string s(word.substr(0, std::min(n, word.size())));
  s.resize(n, ' ');
  return s;
}

// Position (from 1) of the first table word whose leading n letters agree with the word's
// (n = 0: whole words); 0 when none does.
template <std::size_t N>
int option_code(std::string_view word, const std::array<std::string_view, N>& table,
                std::size_t n) {
  for (std::size_t k = 0; k < N; ++k) {
    const bool same = n == 0 ? word == table[k] : lead(word, n) == lead(table[k], n);
    if (same) return static_cast<int>(k) + 1;
  }
  return 0;
}

// The option word of the current card; a word that selects nothing is reported and the
// setting stays as it was.
std::string option_word(const std::string& card) { return card_word_value(card); }

void read_onoff(bool& sw) {
  int status = 0;
  CARD_ONOFF(sw, status);
}

// A value with an optional units word, in the internal units; false (target unchanged) when
// the line holds no value (the card-value reader has printed its warning).
bool read_units(std::string_view defunits, std::string_view intunits, float& target) {
  float v = std::numeric_limits<float>::quiet_NaN();
  int status = 0;
  CARD_VALUE_UNITS(defunits, intunits, v, status);
  if (std::isnan(v) || status > 0) return false;
  target = v;
  return true;
}

// Stops the run at the current card: the first line says what is wrong, the last names the
// card file and the line (taken before a list read on from the following lines).
[[noreturn]] void card_stop(const std::string& what, const std::string& place) {
  fatal_stop({"ERROR: " + what, place});
}

// "CARD n v1 .. vn [units]": a count and that many reals, read on over the following lines when
// the card's line runs short, in `defunits` or the units word after the last value (converted
// to `defunits`; a list without unit takes none). A count below `least` cannot size a table and
// stops the run; so does a value for which `ok` is false, with `rule` saying what it must be.
std::vector<float> read_count_list(int least, const char* counted, std::string_view what,
                                   bool (*ok)(float) = nullptr, std::string_view rule = {},
                                   std::string_view defunits = {}) {
  CardList cl;
  const int n = cl.next_int("count");
  if (n < least) cl.stop(fmt::format("The number of {} must be at least {}", counted, least));
  std::vector<float> v;
  std::vector<std::string> written, places;
  for (int k = 0; k < n; ++k) {
    v.push_back(cl.next_real(what));
    written.push_back(cl.value_text());
    places.push_back(cl.place());
  }
  const std::string units = defunits.empty() ? std::string() : cl.units(defunits);
  cl.done();
  for (std::size_t k = 0; k < v.size(); ++k) {
    UNITCONV(units, defunits, v[k]);
    if (ok && !ok(v[k]))
      fatal_stop({fmt::format("ERROR: Invalid value {}{} for card {}", written[k],
                              units == defunits ? "" : " " + units, cl.card()),
                  "  " + std::string(rule), places[k]});
  }
  return v;
}

// Fewer values than size classes defined before the card.
void class_count_check(const std::string& card, int n, const std::string& place) {
  if (n < sed_def.nsed) sed_class_count_stop(card, n, place);
}

// Size classes and bed layers: every card that sets nsed or nlay brings its table along. The
// place of the card (its first line) is kept for the messages of the set-up.
void set_classes(int n, const std::string& place) {
  sed_def.nsed = n;
  sed_def.nsedplace = place;
  SED_SIZECLASS_RESIZE();
}

void ensure_layer() { SED_BEDLAYER_RESIZE(); }

// The END line of a block met outside its block: the block's first line is missing or
// misspelt, so the card loop read its lines as cards (and reported them not found) and what the
// block describes is lost.
[[noreturn]] void stray_block_end(const std::string& end, std::string_view begin,
                                  std::string_view what) {
  fatal_stop({fmt::format("ERROR: {} closes no block: no {} line opens it", end, begin),
              fmt::format("  The block's first line is missing or misspelt, so its lines were read "
                          "as cards (reported \" <card> not found\" above) and its {} is lost",
                          what),
              fmt::format("  Write {} as the block's first line", begin), card_line_place()});
}

// CONSTANT_GRAIN_SIZE, SEDIMENT_GRAIN_SIZE, TRANSPORT_GRAIN_SIZE: one class, one layer.
void single_size(float diam_mm) {
  auto& s = sed_def;
  s.nlay = 1;
  set_classes(1, card_line_place());
  SED_BEDLAYER_RESIZE();
  s.singlesize = true;
  s.sedclass(1).dclass = diam_mm;
  s.sedclass(1).diamplace = s.nsedplace;
}

// The grain size of a single-size card (mm): one size class of that diameter. False when the
// card gives no value.
bool read_single_size() {
  float d = 0.0f;
  if (!read_units("mm", "mm", d)) return false;
  card_value_check(sed_diameter_ok(d), kGrainDiameterRule);
  single_size(d);
  return true;
}

// The percentile of a percentile-dataset card or line has an entry among the eleven
// percentiles of the bed composition; any other stops the run.
int percentile_entry(const std::string& card, const std::string& text, const std::string& place) {
  int p = -1;
  if (text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
      std::isdigit(static_cast<unsigned char>(text[1])))
    p = (text[0] - '0') * 10 + (text[1] - '0');
  const auto& pl = SedDef::percentiles;
  for (std::size_t k = 0; k < pl.size(); ++k)
    if (pl[k] == p) return static_cast<int>(k) + 1;
  fatal_stop({fmt::format("ERROR: Invalid percentile {} for card {}", text, card),
              "  The percentile must be one of 5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95", place});
}

// A percentile dataset on a card fills entry k of every layer (at least one).
void percentile_dataset(int k, const std::string& file, const std::string& path) {
  auto& s = sed_def;
  s.nlay = std::max(s.nlay, 1);
  SED_BEDLAYER_RESIZE();
  for (int l = 1; l <= layers().size(); ++l) {
    auto& e = layers()(l).pct[static_cast<std::size_t>(k - 1)];
    e.file = file;
    e.path = path;
    e.given = true;
  }
}

// "Card file path" read for a percentile card: the dataset reader, the grid file as default.
void read_dataset(std::string& file, std::string& path) {
  CARD_DATASET(grid_def.gridfile, run_def.flowpath, file, path);
}

// The percentile-dataset form: a letter, two digits and "_DATASET" in characters 1 to 11.
bool percentile_card(std::string_view card) {
  return card.size() >= 11 && card.substr(3, 8) == "_DATASET";
}

void warn_ignored(const std::string& card) {
  warn({fmt::format("WARNING: Card {} is ignored", card),
        "  Sediment transport and the bed change are computed every flow time step"});
}

// "CARD file path": the file (looked for as given, then in the card file's directory) and the
// dataset path. A line without both stops the run naming the card file and the line.
void sed_two_strings(const std::string& card, std::string& file, std::string& path) {
  std::string word, f, p;
  if (list_read(card_current_line(), {&word, &f, &p}) != 0 || f.empty() || p.empty())
    fatal_stop(
        {fmt::format("ERROR: Card {} needs a file and a dataset path", card), card_line_place()});
  file = sed_input_file(f);
  path = p;
}

// A cell-string card: one more string, its file and group path each appended to their list;
// `file` keeps the last card's file. A file written as "" (blank) stands for the model
// parameter file, which the series reader puts in its place.
// `places`, when given, keeps the card line of every string, for the messages of the reader.
void add_cell_string(const std::string& card, std::string& file, int& n, Array1<std::string>& files,
                     Array1<std::string>& paths, Array1<std::string>* places = nullptr) {
  const std::string place = card_line_place();
  std::string path;
  const std::vector<ListItem> items = list_items(card_current_line());
  if (items.size() >= 3 && items[1].quoted && items[1].text.empty() && !items[2].text.empty()) {
    file.clear();
    path = items[2].text;
  } else {
    sed_two_strings(card, file, path);
  }
  ++n;
  files.resize_keep(n);
  files(n) = file;
  paths.resize_keep(n);
  paths(n) = path;
  if (places) {
    places->resize_keep(n);
    (*places)(n) = place;
  }
}

// ---- Cards of the sediment properties ----

void porosity(const std::string& card) {
  auto& s = sed_def;
  s.poros = card_real_value(card);
  // The bed holds solids and pores: no sediment (porosity 1) or no pores (0) are not beds,
  // and the bed change divides by 1 - porosity.
  card_value_check(s.poros > 0.0f && s.poros < 1.0f,
                   "The porosity must lie between 0 and 1 (0.4 is typical of sand)");
  const std::string value = fmt::format("  Porosity: {}", s.poros);
  const std::string note = "  Note: The sediment porosity is not a calibration parameter.";
  if (s.poros < 0.3f) {
    con_lines({"WARNING: Extremely low sediment porosity specified.", value,
               "  Consider using a larger value.", note});
  } else if (s.poros > 0.46f) {
    con_lines({"WARNING: Extremely high sediment porosity specified.", value, note});
  }
}

void corey(const std::string& card) {
  const float v = card_real_value(card);
  const std::string value = fmt::format("  Corey Shape Factor: {}", v);
  if (v < 0.3f) {
    con_lines({"WARNING: Relatively small Corey shape factor specified.", value});
  } else if (v > 1.0f) {
    con_lines({"WARNING: Corey shape factor cannot be greater than 1.0.", value});
  }
  auto& s = sed_def;
  s.coreysf = std::clamp(v, 0.1f, 1.0f);
  // The shape factor of every class whose block gives none; classes made later start with it.
  for (int k = 1; k <= s.sedclass.size(); ++k)
    if (!s.sedclass(k).ownshape) s.sedclass(k).shapefac = s.coreysf;
}

void repose_angle(const std::string&) {
  auto& s = sed_def;
  float a = 0.0f;
  if (!read_units("deg", "deg", a)) return;
  card_value_check(a > 0.0f && a < 90.0f,
                   "The angle of repose must lie between 0 and 90 degrees (about 32 for sand)");
  s.repose = a;
  if (a + 1.0e-5f >= 90.0f) {
    s.avalanching = false;
  } else if (a <= 15.0f) {
    warn({"WARNING: Extremely small input avalanching critical bedslope angle:",
          fmt::format("{}", a)});
  } else {
    s.avalanching = true;
  }
}

// ---- Cards of the size classes and bed layers ----

void sorted_diameters(std::vector<float> d, const std::string& place) {
  std::sort(d.begin(), d.end());
  for (std::size_t k = 0; k < d.size(); ++k) {
    auto& c = sed_def.sedclass(static_cast<int>(k) + 1);
    c.dclass = d[k];
    c.idiam = 1;
    c.diamplace = place;
    c.both_diameters.clear();  // the card gives the diameter, whatever a block gave
  }
  sed_def.singlesize = false;
}

void multiple_grain_sizes(const std::string&) {
  const std::string place = card_line_place();
  const std::vector<float> d =
      read_count_list(1, "size classes", "diameter", sed_diameter_ok, kGrainDiameterRule, "mm");
  set_classes(static_cast<int>(d.size()), place);
  sorted_diameters(d, place);
}

void class_diameters(const std::string& card) {
  const std::string place = card_line_place();
  const std::vector<float> d =
      read_count_list(1, "size classes", "diameter", sed_diameter_ok, kGrainDiameterRule, "mm");
  class_count_check(card, static_cast<int>(d.size()), place);
  set_classes(static_cast<int>(d.size()), place);
  sorted_diameters(d, place);
}

void class_limits(const std::string&) {
  const std::string place = card_line_place();
  std::vector<float> lim =
      read_count_list(2, "class limits", "limit", sed_diameter_ok, kGrainDiameterRule, "mm");
  std::sort(lim.begin(), lim.end());
  set_classes(static_cast<int>(lim.size()) - 1, place);
  for (int k = 1; k <= sed_def.nsed; ++k) {
    auto& c = sed_def.sedclass(k);
    c.dlower = lim[static_cast<std::size_t>(k - 1)];
    c.dupper = lim[static_cast<std::size_t>(k)];
    c.idiam = 2;
    c.diamplace = place;
    c.both_diameters.clear();
  }
  sed_def.singlesize = false;
}

void fall_velocity(const std::string& card) {
  auto& s = sed_def;
  float w = 0.0f;
  if (!read_units("m/s", "m/s", w)) return;
  card_value_check(sed_fall_velocity_ok(w), kFallVelocityRule);
  const std::string place = card_line_place();
  if (s.nsed > 1) {
    std::vector<std::string> lines = {
        "ERROR: Use SEDIMENT_FALL_VELOCITIES for multiple sediment sizes", place,
        fmt::format("  {} gives one fall velocity, {} m/s, for {} size classes", card, w, s.nsed)};
    if (!s.nsedplace.empty()) {
      lines.back() += ", their number set on";
      lines.push_back(s.nsedplace);
    }
    fatal_stop(lines, ToDiag::no);
  }
  if (s.nsed < 1) set_classes(1, place);
  // One bed layer with the one class; the layer table follows nlay.
  s.nlay = 1;
  SED_BEDLAYER_RESIZE();
  s.sedclass(1).wsvalue = w;
  s.sedclass(1).ifall = 1;
  s.sedclass(1).fallplace = place;
}

void fall_velocities(const std::string&) {
  const std::string place = card_line_place();
  const std::vector<float> w = read_count_list(1, "size classes", "fall velocity",
                                               sed_fall_velocity_ok, kFallVelocityRule, "m/s");
  set_classes(static_cast<int>(w.size()), place);
  for (int k = 1; k <= sed_def.nsed; ++k) {
    sed_def.sedclass(k).wsvalue = w[static_cast<std::size_t>(k - 1)];
    sed_def.sedclass(k).ifall = 1;
    sed_def.sedclass(k).fallplace = place;
  }
}

void fall_velocity_formula(const std::string& card) {
  const std::string w = lead(option_word(card), 2);
  const int mode = w == "SO" ? 2 : (w == "WU" ? 3 : 0);
  if (mode == 0) return sed_unknown_option(card, option_word(card));
  auto& s = sed_def;
  s.ifalldefault = mode;
  s.falldefaultplace = card_line_place();
  for (int k = 1; k <= s.sedclass.size(); ++k) {
    s.sedclass(k).ifall = mode;
    s.sedclass(k).fallplace = s.falldefaultplace;
  }
}

void class_fractions(const std::string& card) {
  const std::string place = card_line_place();
  const std::vector<float> f =
      read_count_list(1, "size classes", "fraction", sed_fraction_ok, kClassFractionRule);
  const int n = static_cast<int>(f.size());
  class_count_check(card, n, place);
  double sum = 0.0;
  for (float v : f) sum += v;
  if (sum == 0.0)
    card_stop(fmt::format("The size-class fractions of card {} sum to 0", card), place);
  set_classes(n, place);
  ensure_layer();
  auto& frac = layers()(1).frac;
  frac.resize(n);
  for (int k = 1; k <= n; ++k) frac(k) = f[static_cast<std::size_t>(k - 1)];
  // Every layer that exists now is made of these fractions, unless a block gave it fractions
  // of its own; a layer added later takes the composition of the layer above it.
  for (int l = 1; l <= layers().size(); ++l) {
    auto& L = layers()(l);
    if (L.frac.size() == 0) L.frac = frac;
    L.icomp = 4;
    L.specified = true;
  }
}

// A number of bed layers; a negative one stops the run.
int layer_count(const std::string& card) {
  const std::string place = card_line_place();
  const int n = card_int_value(card);
  if (n < 0)
    card_stop(fmt::format("Invalid number of bed layers {} for card {}: it must not be negative", n,
                          card),
              place);
  return n;
}

void layers_max_number(const std::string& card) {
  sed_def.nlay = layer_count(card);
  SED_BEDLAYER_RESIZE();
}

void layers_number(const std::string& card) { sed_def.nlayin = layer_count(card); }

void layers_constant_thickness(const std::string&) {
  const float t = card_number_units<float>("m", "m");
  card_value_check(sed_thickness_ok(t), kLayerThicknessRule);
  ensure_layer();
  for (int l = 1; l <= layers().size(); ++l) {
    layers()(l).thick = t;
    layers()(l).ithick = 1;
  }
}

void layers_thickness(const std::string&) {
  auto& s = sed_def;
  const std::vector<float> t =
      read_count_list(1, "bed layers", "thickness", sed_thickness_ok, kLayerThicknessRule, "m");
  const int n = static_cast<int>(t.size());
  s.nlayin = n;
  s.nlay = std::max(s.nlay, n);
  SED_BEDLAYER_RESIZE();
  for (int l = 1; l <= layers().size(); ++l) {
    layers()(l).thick = t[static_cast<std::size_t>(std::min(l, n) - 1)];
    layers()(l).ithick = 1;
  }
}

void thickness_input(const std::string& card) {
  const std::string w = option_word(card);
  const int mode = option_code(w, kThickness, 0);
  if (mode == 0 && w != "NONE") sed_unknown_option(card, w);
  if (mode > 0)
    for (int l = 1; l <= layers().size(); ++l) layers()(l).ithick = mode;
  sed_def.singlesize = false;
}

void thickness_dataset(const std::string& card) {
  std::string file, path;
  sed_two_strings(card, file, path);
  ensure_layer();
  for (int l = 1; l <= layers().size(); ++l) {
    layers()(l).thickfile = file;
    layers()(l).thickpath = path;
    layers()(l).ithick = 3;
  }
  sed_def.singlesize = false;
}

void mark_composition(int icomp) {
  for (int l = 1; l <= layers().size(); ++l) {
    layers()(l).icomp = icomp;
    layers()(l).specified = true;
  }
}

void composition_input(const std::string& card) {
  const std::string w = option_word(card);
  ensure_layer();
  if (const int c = option_code(w, kComposition, 3); c > 0) {
    layers()(1).icomp = c;
  } else {
    sed_unknown_option(card, w);
  }
  mark_composition(layers()(1).icomp);
  sed_def.singlesize = false;
}

void fractions_dataset(const std::string& card) {
  auto& s = sed_def;
  sed_two_strings(card, s.fracfile, s.fracpath);
  ensure_layer();
  mark_composition(5);
  s.singlesize = false;
}

void standard_deviation(const std::string& card) {
  const float sigma = std::clamp(card_real_value(card), 1.1f, 10.0f);
  ensure_layer();
  for (int l = 1; l <= layers().size(); ++l) layers()(l).sigma = sigma;
  mark_composition(1);
}

// ---- The keyword table ----

using CardAction = void (*)(const std::string& card);

struct SedKeyword {
  std::vector<std::string_view> names;
  CardAction apply;
};

// A real stored as given.
#define ZOR_SED_REAL(member) [](const std::string& card) { sed_def.member = card_real_value(card); }
// A real stored as given that also sets a switch.
#define ZOR_SED_REAL_SWITCH(member, flag, value) \
  [](const std::string& card) {                  \
    sed_def.member = card_real_value(card);      \
    sed_def.flag = value;                        \
  }
// A value with its units converted to the internal units.
#define ZOR_SED_UNITS(member, units) \
  [](const std::string&) { read_units(units, units, sed_def.member); }
// An option word that selects the code of its table entry (compared on n letters, 0: whole
// words); a word that selects nothing is reported and the setting stays as it was.
#define ZOR_SED_OPTION(member, table, n)                 \
  [](const std::string& card) {                          \
    const std::string w = option_word(card);             \
    if (const int k = option_code(w, table, n); k > 0) { \
      sed_def.member = k;                                \
    } else {                                             \
      sed_unknown_option(card, w);                       \
    }                                                    \
  }

const std::vector<SedKeyword>& keyword_table() {
  static const std::vector<SedKeyword> table = {
      {{"CALC_SEDIMENT_TRANSPORT"}, [](const std::string&) { read_onoff(sed_def.sedtrans); }},
      {{"SED_TRAN_FORMULATION", "SED_TRANS_FORMULATION"},
       [](const std::string& card) {
         auto& s = sed_def;
         const std::string w = option_word(card);
         const int k = option_code(w, kTransportModel, 3);
         if (k == 0) return sed_unknown_option(card, w);
         if (k == 2)
           fatal_stop({"ERROR: A-D model is currently not supported in the inline model"});
         s.isedmodel = std::min(k, 3);
         // WATANABE and LUND_TEVO take the capacity formula of their own name.
         if (k == 4) s.icapac = 3;
         if (k == 5) s.icapac = 1;
       }},
      {{"SED_TRAN_CALC_INTERVAL"}, warn_ignored},
      {{"MORPH_UPDATE_INTERVAL"}, warn_ignored},
      {{"HARDBOTTOM_DATASET"},
       [](const std::string&) {
         auto& s = sed_def;
         read_dataset(s.hbfile, s.hbpath);
         s.hardbottom = !s.hbpath.starts_with("NONE");
       }},
      {{"BED_LOAD_SCALE_FACTOR"}, ZOR_SED_REAL(scalebed)},
      {{"SUSP_LOAD_SCALE_FACTOR"}, ZOR_SED_REAL(scalesus)},
      {{"MORPH_ACCEL_FACTOR"},
       [](const std::string& card) { sed_def.morfac = std::max(card_real_value(card), 0.0f); }},
      {{"NET_TRANSPORT_CAPACITY", "TRANSPORT_FORMULA"}, ZOR_SED_OPTION(icapac, kCapacity, 2)},
      {{"SEDIMENT_DENSITY"},
       [](const std::string&) {
         if (read_units("kg/m^3", "kg/m^3", sed_def.rhosed))
           sed_def.rhosedplace = card_line_place();
       }},
      {{"SEDIMENT_POROSITY"}, porosity},
      {{"SEDIMENT_COREY_SHAPE_FACTOR"}, corey},
      {{"TOTAL_LOAD_CORR_FACTOR_CONSTANT"},
       [](const std::string& card) {
         sed_def.tlcorrconst = card_real_value(card);
         sed_def.itlcorr = 0;
       }},
      {{"CONCENTRATION_PROFILE"},
       [](const std::string& card) {
         auto& s = sed_def;
         const std::string w = option_word(card);
         s.iconcprof = 1;
         if (const int k = option_code(w, kConcProfile, 3); k > 0) {
           s.iconcprof = k;
         } else {
           sed_unknown_option(card, w);
         }
         // Exponential-type profiles (1, 3) and Rouse-type profiles (2, 4).
         s.itlcorr = (s.iconcprof == 1 || s.iconcprof == 3) ? 1 : 2;
       }},
      {{"USE_AVALANCHING"}, [](const std::string&) { read_onoff(sed_def.avalanching); }},
      {{"REPOSE_ANGLE", "AVALANCHE_CRITICAL_BEDSLOPE"}, repose_angle},
      {{"AVALANCHE_MAXIMUM_ITERATIONS", "AVALANCHE_MAX_ITERATIONS"},
       [](const std::string& card) { sed_def.avalmaxiter = card_int_value(card); }},
      {{"AVALANCHE_RELAX", "AVALANCHE_RELAX_COEF", "AVALANCHE_RELAX_COEFFICIENT",
        "AVALANCHE_RELAXATION_COEFFICIENT"},
       [](const std::string& card) {
         sed_def.avalrelax = card_real_value(card);
         // The share of a face's excess height moved per iteration.
         card_value_check(sed_def.avalrelax > 0.0f && sed_def.avalrelax <= 1.0f,
                          "The avalanching relaxation coefficient must be above 0 and at most 1");
       }},
      {{"SLOPE_COEFFICIENT", "BEDSLOPE_COEFFICIENT", "BEDSLOPE_DIFFUSION_COEF",
        "BEDSLOPE_DIFFUSION_COEFFICIENT"},
       [](const std::string& card) {
         auto& s = sed_def;
         s.bsdiffcoef = card_real_value(card);
         if (s.bsdiffcoef < 1.0e-4f) s.bedslopeterm = false;
       }},
      {{"BEDSLOPE_TRANSPORT_FORMULATION", "BEDSLOPE_CAPACITY_FORMULATION"},
       [](const std::string& card) {
         const std::string w = option_word(card);
         if (lead(w, 3) == "DEY") {
           sed_def.ibedslope = 1;
         } else if (lead(w, 2) == "BA") {
           sed_def.ibedslope = 2;
         } else if (lead(w, 2) == "WU") {
           sed_def.ibedslope = 3;
         } else {
           sed_unknown_option(card, w);
         }
       }},
      {{"BEDSLOPE_BEDLOAD_COEFFICIENT"},
       [](const std::string& card) {
         sed_def.bsbedcoef = std::clamp(card_real_value(card), 0.0f, 4.0f);
       }},
      {{"BEDSLOPE_SUSPENDED_COEFFICIENT"},
       [](const std::string& card) {
         sed_def.bssuscoef = std::clamp(card_real_value(card), 0.0f, 0.06f);
       }},
      {{"SEDIMENT_FALL_VELOCITY_FORMULA", "SEDIMENT_FALL_VEL_FORM", "FALL_VELOCITY_FORMULA"},
       fall_velocity_formula},
      {{"SEDIMENT_FALL_VELOCITY"}, fall_velocity},
      {{"SEDIMENT_FALL_VELOCITIES"}, fall_velocities},
      {{"SCHMIDT_NUMBER"}, ZOR_SED_REAL_SWITCH(schmidt, constmix, false)},
      {{"SEDIMENT_CONSTANT_MIX_COEFF"},
       [](const std::string&) {
         sed_def.cmixcoef = card_number_units<float>("m^2/s", "m^2/s");
         sed_def.constmix = true;
       }},
      {{"A_COEFFICIENT_WATANABE"}, ZOR_SED_REAL(awatanabe)},
      {{"SEDIMENT_INFLOW_BC"},
       [](const std::string& card) {
         auto& s = sed_def;
         const std::string w = option_word(card);
         if (w == "CLEAR_WATER") {
           s.isedinflow = 1;
           s.sedloadfac = 0.0f;
         } else if (w == "INFLOW_RATE") {
           s.isedinflow = 2;
         } else if (w == "CAPACITY") {
           s.isedinflow = 1;
         } else {
           sed_unknown_option(card, w);
         }
       }},
      // A transport rate per unit width of the inflow faces in kg/m/s, the plain number.
      {{"SEDIMENT_INFLOW_TRANSPORT_RATE"},
       [](const std::string&) {
         sed_def.qsedinflow = card_number_units<float>("kg/m/s", "kg/m/s");
       }},
      {{"SEDIMENT_INFLOW_LOADING_FACTOR"}, ZOR_SED_REAL(sedloadfac)},
      {{"WAVE_INDUCED_SED_TRANS", "WAVE-INDUCED_SED_TRANS"},
       [](const std::string&) { read_onoff(sed_def.wavesedtrans); }},
      {{"ONSHORE_SED_TRANS_SCALE_FACTOR"}, ZOR_SED_REAL(scaleonshore)},
      {{"OFFSHORE_SED_TRANS_SCALE_FACTOR"}, ZOR_SED_REAL(scaleoffshore)},
      {{"ROLLER_SED_TRANS_SCALE_FACTOR"}, ZOR_SED_REAL(scaleroller)},
      {{"UNDERTOW_SED_TRANS_SCALE_FACTOR"}, ZOR_SED_REAL(scaleundertow)},
      {{"WAVE_ASYM_SED_TRANS_SCALE_FACTOR"}, ZOR_SED_REAL(scalewaveasym)},
      {{"CALC_MORPH_DURING_RAMP"},
       [](const std::string& card) {
         const std::string w = option_word(card);
         if (w.starts_with("ON")) {
           // The set-up takes the ramp duration, so that a ramp card after this one counts.
           sed_def.morphramp = true;
         } else if (w.starts_with("OFF")) {
           sed_def.morphramp = false;
           sed_def.tmorphstart = 0.0f;
           sed_def.morphstartplace.clear();
         } else {
           sed_unknown_option(card, w);
         }
       }},
      {{"MORPH_START_TIME"},
       [](const std::string&) {
         float t = 0.0f;
         if (read_units("days", "hours", t)) {
           sed_def.tmorphstart = std::max(t, 0.0f);
           sed_def.morphramp = false;
           sed_def.morphstartplace = card_line_place();
         }
       }},
      {{"GLOBAL_SEDIMENT_BUDGET", "GLOBAL_SEDIMENT_BALANCE"},
       [](const std::string&) { read_onoff(sed_def.sedbudget); }},
      {{"HIDING_EXPOSURE_FORMULA", "HIDING_EXPOSURE_FORMULATION"},
       [](const std::string& card) {
         const std::string word = option_word(card);
         const std::string w = lead(word, 2);
         sed_def.ihidexp = w == "EG" ? 1 : (w == "PA" ? 2 : (w == "WU" ? 3 : 0));
         // Any other word is no hiding; only NONE says so itself (ASHIDA_MICHIUE and HAYASHI
         // have no factors in this version).
         if (sed_def.ihidexp == 0 && w != "NO")
           warn({fmt::format("WARNING: Hiding and exposure formula {} of card {} is not available",
                             word, card),
                 card_line_place(),
                 "  No hiding and exposure is applied, as with NONE (EGIAZAROFF, PARKER and WU "
                 "are available)"});
       }},
      {{"HIDING_EXPOSURE_COEFFICIENT", "HIDING_EXPOSURE_COEFF"},
       [](const std::string& card) {
         sed_def.hidexpcoef = std::clamp(card_real_value(card), 0.0f, 10.0f);
       }},
      {{"SEDIMENT_SIZE_CLASS_BEGIN"}, [](const std::string&) { SED_SIZECLASS_BLOCK(); }},
      {{"BED_LAYER_BEGIN"}, [](const std::string&) { SED_BEDLAYER_BLOCK(); }},
      // A block reader takes its END line; one met by the card loop ends a block whose first
      // line it never saw.
      {{"SEDIMENT_SIZE_CLASS_END"},
       [](const std::string& c) { stray_block_end(c, "SEDIMENT_SIZE_CLASS_BEGIN", "size class"); }},
      {{"BED_LAYER_END"},
       [](const std::string& c) { stray_block_end(c, "BED_LAYER_BEGIN", "bed layer"); }},
      {{"CONSTANT_GRAIN_SIZE"},
       [](const std::string&) {
         auto& s = sed_def;
         if (!read_single_size()) return;
         s.constgrain = true;
         s.vard50 = false;
         s.grainfromd50 = false;
       }},
      {{"SEDIMENT_GRAIN_SIZE"},
       [](const std::string&) {
         if (!read_single_size()) return;
         sed_def.vard50 = false;
       }},
      {{"TRANSPORT_GRAIN_SIZE"},
       [](const std::string&) {
         auto& s = sed_def;
         if (!read_single_size()) return;
         s.vard50 = true;
         s.transgrain = true;
         s.grainfromd50 = false;
       }},
      {{"BED_COMPOSITION_INPUT"}, composition_input},
      {{"BED_FRACTIONAL_COMPOSITION_DATASET"}, fractions_dataset},
      {{"SEDIMENT_STANDARD_DEVIATION"}, standard_deviation},
      {{"SEDIMENT_SIZE_CLASS_NUMBER"},
       [](const std::string& card) {
         set_classes(std::max(card_int_value(card), 1), card_line_place());
       }},
      {{"MULTIPLE_GRAIN_SIZES"}, multiple_grain_sizes},
      {{"SEDIMENT_SIZE_CLASS_DIAMETERS"}, class_diameters},
      {{"SEDIMENT_SIZE_CLASS_LIMITS"}, class_limits},
      {{"SEDIMENT_SIZE_CLASS_FRACTIONS"}, class_fractions},
      {{"BED_LAYER_THICKNESS_INPUT"}, thickness_input},
      {{"BED_LAYER_THICKNESS_DATASET"}, thickness_dataset},
      {{"BED_LAYERS_MAX_NUMBER", "BED_LAYER_MAX_NUMBER"}, layers_max_number},
      {{"BED_LAYERS_NUMBER"}, layers_number},
      {{"BED_LAYERS_CONSTANT_THICKNESS", "BED_LAYER_CONSTANT_THICKNESS",
        "BED_LAYERS_THICKNESS_CONSTANT", "BED_LAYER_THICKNESS_CONSTANT"},
       layers_constant_thickness},
      {{"BED_LAYERS_THICKNESS", "BED_LAYER_THICKNESSES", "BED_LAYER_THICKNESS",
        "BED_LAYER_THICKNESS_LIST"},
       layers_thickness},
      {{"MIXING_LAYER_FORMULATION"},
       [](const std::string& card) { sed_def.constmixlay = lead(option_word(card), 2) == "CO"; }},
      {{"MIXING_LAYER_CONSTANT_THICKNESS", "MIXING_LAYER_THICKNESS",
        "MIXING_LAYER_THICKNESS_CONSTANT"},
       [](const std::string&) {
         if (read_units("m", "m", sed_def.dmixlay)) sed_def.constmixlay = true;
       }},
      {{"BED_LAYERS_MIN_THICKNESS", "BED_LAYER_MIN_THICKNESS"},
       [](const std::string&) {
         if (read_units("m", "m", sed_def.dbmin))
           card_value_check(sed_thickness_ok(sed_def.dbmin), kLayerThicknessRule);
       }},
      {{"BED_LAYERS_MAX_THICKNESS", "BED_LAYER_MAX_THICKNESS"}, ZOR_SED_UNITS(dbmax, "m")},
      {{"ADAPTATION_METHOD_TOTAL"}, ZOR_SED_OPTION(iadapttot, kAdaptTotal, 0)},
      {{"ADAPTATION_LENGTH_TOTAL"},
       [](const std::string&) {
         auto& s = sed_def;
         float len = 0.0f;
         if (!read_units("m", "m", len)) return;
         s.lentot = len;
         // -1 and -2 select the methods that take the length from the bed and suspended ones.
         if (std::fabs(1.0f + len) < 0.1f) {
           s.iadapttot = 5;
         } else if (len < -1.9f) {
           s.iadapttot = 6;
         } else {
           s.iadapttot = 1;
           if (len < 0.1f) s.lentot = 0.1f;
         }
       }},
      {{"ADAPTATION_TIME_TOTAL"},
       [](const std::string&) {
         if (read_units("s", "s", sed_def.ttot)) sed_def.iadapttot = 2;
       }},
      {{"ADAPTATION_EROS_LENGTH_TOTAL"}, ZOR_SED_UNITS(lenerostot, "m")},
      {{"ADAPTATION_DEPO_LENGTH_TOTAL", "ADAPTATION_DEPOS_LENGTH_TOTAL"},
       ZOR_SED_UNITS(lendepotot, "m")},
      {{"ADAPTATION_LENGTH_DATASET"},
       [](const std::string& card) {
         sed_two_strings(card, sed_def.adaptfile, sed_def.adaptpath);
       }},
      {{"ADAPTATION_METHOD_SUSPENDED"}, ZOR_SED_OPTION(iadaptsus, kAdaptSus, 0)},
      {{"ADAPTATION_COEFF_SUSPENDED", "ADAPTATION_COEFF_METHOD_SUSP"},
       [](const std::string& card) {
         const int m = card_int_value(card);
         if (m == 2) sed_def.iadaptsus = 5;
         if (m == 1) sed_def.iadaptsus = 6;
       }},
      {{"ADAPTATION_LENGTH_SUSPENDED"}, ZOR_SED_UNITS(lensus, "m")},
      {{"ADAPTATION_TIME_SUSPENDED"}, ZOR_SED_UNITS(tsus, "s")},
      {{"ADAPTATION_COEFFICIENT_SUSPENDED"},
       [](const std::string& card) { sed_def.alphasus = std::max(card_real_value(card), 0.0f); }},
      {{"ADAPTATION_EROS_LENGTH_SUSPENDED"}, ZOR_SED_UNITS(lenerossus, "m")},
      {{"ADAPTATION_DEPO_LENGTH_SUSPENDED", "ADAPTATION_DEPOS_LENGTH_SUSPENDED"},
       ZOR_SED_UNITS(lendeposus, "m")},
      {{"ADAPTATION_METHOD_BED"}, ZOR_SED_OPTION(iadaptbed, kAdaptBed, 0)},
      {{"ADAPTATION_LENGTH_BED"},
       [](const std::string&) {
         auto& s = sed_def;
         float len = 0.0f;
         if (!read_units("m", "m", len)) return;
         s.lenbed = len;
         // A negative length is the depth factor of the depth-dependent method.
         if (len < 0.0f || s.iadaptbed == 5) {
           s.lenbed = std::fabs(len);
           s.iadaptbed = 5;
           s.depthfacbed = std::max(std::fabs(len), 0.1f);
         } else {
           s.iadaptbed = 1;
         }
       }},
      {{"ADAPTATION_TIME_BED"}, ZOR_SED_UNITS(tbed, "s")},
      {{"ADAPTATION_DEPTH_FACTOR_BED"},
       [](const std::string& card) {
         const float f = std::fabs(card_real_value(card));
         sed_def.depthfacbed = f > 0.1f ? f : 0.1f;
         sed_def.iadaptbed = 5;
       }},
      {{"ADAPTATION_EROS_LENGTH_BED"}, ZOR_SED_UNITS(lenerosbed, "m")},
      {{"ADAPTATION_DEPO_LENGTH_BED"}, ZOR_SED_UNITS(lendepobed, "m")},
      {{"SEDIMENT_MAX_ITERATIONS", "SEDIMENT_MAX_ITER"},
       [](const std::string& card) { sed_def.maxitersed = std::max(card_int_value(card), 5); }},
      {{"SEDIMENT_CONCENTRATION_ITERATIONS", "SEDIMENT_TRANSPORT_ITERATIONS"},
       [](const std::string& card) {
         // Entry 4 of the solver's per-equation iteration counts is the sediment equation.
         auto& sd = solver_def;
         sd.niterslv(4) = sd.niterslvset(4) = std::max(card_int_value(card), 5);
       }},
      {{"SEDIMENT_COUPLING"}, [](const std::string&) { read_onoff(sed_def.sedcoupling); }},
      {{"CONSTANT_WAVE_HEIGHT"},
       [](const std::string&) {
         // The highest significant waves measured are about 20 m (the wave model's inputs take
         // 30 m at most, docs/waves.md). A negative height stops at the start of the constant
         // waves, with the period and direction.
         constexpr float kHighestWave = 30.0f;
         const float h = card_number_units<float>("m", "m");
         card_value_check(!(h > kHighestWave),
                          fmt::format("A wave height must be at most {:g} m", kHighestWave));
         sed_def.hconst = h;
         sed_def.wavconst = true;
       }},
      {{"CONSTANT_WAVE_PERIOD"},
       [](const std::string&) {
         // Wind sea and swell have periods of about 2 to 25 s; waves shorter than 1 s are
         // ripples that stir no bed, and beyond 100 s lie tides and seiches, no waves.
         constexpr float kShortestPeriod = 1.0f, kLongestPeriod = 100.0f;
         const float t = card_number_units<float>("s", "s");
         card_value_check(t >= kShortestPeriod && t <= kLongestPeriod,
                          fmt::format("A wave period must lie between {:g} and {:g} s",
                                      kShortestPeriod, kLongestPeriod));
         sed_def.tconst = t;
         sed_def.wavconst = true;
       }},
      {{"CONSTANT_WAVE_DIRECTION"},
       [](const std::string&) {
         // A direction is given within one turn.
         constexpr float kOneTurn = 360.0f;
         const float dir = card_number_units<float>("deg", "deg");
         card_value_check(std::isfinite(dir) && std::fabs(dir) <= kOneTurn,
                          fmt::format("A wave direction must lie between {:g} and {:g} degrees",
                                      -kOneTurn, kOneTurn));
         sed_def.dconst = dir;
         sed_def.wavconst = true;
       }},
      {{"SEDIMENT_SOURCE_CELLSTRING"},
       [](const std::string& card) {
         auto& s = sed_def;
         add_cell_string(card, s.sedsrcfile, s.nsedsrc, s.sedsrcfiles, s.sedsrcpath,
                         &s.sedsrcplace);
       }},
      {{"SEDIMENT_FLUX_CELLSTRING"},
       [](const std::string& card) {
         auto& s = sed_def;
         add_cell_string(card, s.sedbndfile, s.nsedbnd, s.sedbndfiles, s.sedbndpath);
       }},
      {{"CUSTOM_DATASET"},
       [](const std::string& card) {
         const std::string place = card_line_place();
         std::string file, path;
         read_dataset(file, path);
         const std::string_view p = trim_trailing(path);
         const std::string last(p.substr(p.size() < 2 ? 0 : p.size() - 2));
         percentile_dataset(percentile_entry(card, last, place), file, path);
       }},
  };
  return table;
}

#undef ZOR_SED_REAL
#undef ZOR_SED_REAL_SWITCH
#undef ZOR_SED_UNITS
#undef ZOR_SED_OPTION

}  // namespace

void sed_class_count_stop(const std::string& card, int n, const std::string& place) {
  const auto& s = sed_def;
  const auto classes = [](int k) { return fmt::format("{} size class{}", k, k == 1 ? "" : "es"); };
  std::vector<std::string> lines = {
      "ERROR: Number of sediment classes is defined incorrectly",
      fmt::format("  Card {} gives {} value{} for the {} defined before it", card, n,
                  n == 1 ? "" : "s", classes(s.nsed))};
  if (!s.nsedplace.empty()) {
    lines.back() += ", their number set on";
    lines.push_back(s.nsedplace);
  }
  lines.push_back(
      "  Give one value per size class, or check the cards and blocks that define the classes "
      "(a misspelt SEDIMENT_SIZE_CLASS_BEGIN line loses its class)");
  lines.push_back(place);
  fatal_stop(lines);
}

void sed_unknown_option(const std::string& card, const std::string& word) {
  warn({fmt::format("WARNING: Unknown option {} for card {}", word, card), card_line_place(),
        "  The setting is unchanged"});
}

void SED_CARDS(const std::string& card, bool& found) {
  found = true;
  const std::string word(trim_trailing(card));
  for (const auto& row : keyword_table()) {
    if (std::find(row.names.begin(), row.names.end(), word) == row.names.end()) continue;
    row.apply(word);
    return;
  }
  if (percentile_card(word)) {
    const int k = percentile_entry(word, word.substr(1, 2), card_line_place());
    std::string file, path;
    read_dataset(file, path);
    percentile_dataset(k, file, path);
    if (SedDef::percentiles[static_cast<std::size_t>(k - 1)] == 50) sed_def.vard50 = true;
    return;
  }
  found = false;
}

}  // namespace zor
