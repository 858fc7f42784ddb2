// Friction cards of the flow card file and the friction block of the run summary.
#include <fmt/format.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_values.h"
#include "util/quantity.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr std::array<std::string_view, 3> kInputWords = {"DRAG_COEF", "MANNING_COEF",
                                                         "ROUGHNESS_HEIGHT"};
constexpr std::array<std::string_view, 7> kModelWords = {"QUAD", "DATA2", "DATA13", "HT91",
                                                         "F84",  "DSK88", "GM79"};

std::string where() {
  return "  Line " + std::to_string(card_current_line_number()) + " of " + card_file.path.string() +
         ": " + card_current_line();
}

// A roughness constant below zero would accelerate the flow; zero is a frictionless bed. The
// wall factor scales the wall roughness length and the wave friction coefficient weighs the
// orbital velocity under a square root: neither has a meaning below zero.
float read_constant(const std::string& card, std::string_view units = {}) {
  const float value =
      units.empty() ? card_real_value(card) : card_number_units<float>(units, units);
  if (value < 0.0f) {
    fatal_stop({"ERROR: Negative value " + fmt_G(value, 12, 5) + " for card " + card, where()});
  }
  return value;
}

// A dataset card must name a dataset: a PLOV file and a path in it, or a path in the grid file.
void read_dataset(const std::string& card, int ifric) {
  auto& fr = fric_def;
  std::string file;
  std::string path;
  CARD_DATASET(grid_def.gridfile, run_def.flowpath, file, path);
  if (trim_trailing(path).empty()) {
    fatal_stop({"ERROR: No dataset path given for card " + card, "       File: " + file, where()});
  }
  fr.fricfile = file;
  fr.fricpath = path;
  fr.friccard = card + " (line " + std::to_string(card_current_line_number()) + " of " +
                card_file.path.string() + ")";
  fr.ifric = ifric;
  fr.fricconst = false;
}

// A roughness constant of the bed (after its units word, in the model's units), held to its
// quantity's range as the datasets of it are (`range`; none for the linear coefficient).
void set_constant(const std::string& card, int ifric, const ReadRange* range,
                  std::string_view units = {}) {
  auto& fr = fric_def;
  fr.fricval = read_constant(card, units);
  if (range) card_value_range(*range, fr.fricval);
  fr.ifric = ifric;
  fr.fricconst = true;
}

// Index (from 1) of an option word in its table; 0 with a warning when it matches none.
template <std::size_t N>
int option_index(const std::string& card, const std::array<std::string_view, N>& table) {
  std::string word, option;
  read_card_values(card, {&word, &option});
  for (std::size_t k = 0; k < N; ++k)
    if (option == table[k]) return static_cast<int>(k) + 1;
  warn({"WARNING: Unknown option " + option + " for card " + card, "  The setting is unchanged"});
  return 0;
}

}  // namespace

void FRIC_CARDS(const std::string& card, bool& found) {
  auto& fr = fric_def;
  found = true;
  if (card == "USE_WALL_FRICTION_TERMS") {
    CARD_ONOFF(fr.wallfric);
  } else if (card == "WALL_FRICTION_FACTOR") {
    fr.wallfac = read_constant(card);
  } else if (card == "WALL_MANNINGS_N_CONSTANT") {
    fr.wallman = card_real_value(card);
    fr.iwallfric = 2;
    warn({"WARNING: Card WALL_MANNINGS_N_CONSTANT is stored but not used",
          "  Wall friction follows the bottom roughness and WALL_FRICTION_FACTOR"});
  } else if (is_one_of(card, {"MANNINGS_N_DATASET", "MANNINGS_DATASET", "MANNNING_DATASET"})) {
    read_dataset(card, 2);
  } else if (is_one_of(card, {"MANNINGS_N_CONSTANT", "MANNINGS_N_VALUE"})) {
    set_constant(card, 2, &kManningsN);
  } else if (is_one_of(card, {"BOTTOM_FRICTION_COEF_DATASET", "BOTTOM_FRICTION_DATASET",
                              "FRICTION_COEFFICIENT_DATASET"})) {
    read_dataset(card, 1);
  } else if (is_one_of(card, {"BOTTOM_FRICTION_COEF_CONSTANT", "BOTTOM_FRICTION_CONSTANT",
                              "FRICTION_COEFFICIENT_CONSTANT"})) {
    set_constant(card, 1, &kDragCoefficients);
  } else if (is_one_of(card,
                       {"LINEAR_BOTTOM_FRICTION_COEF_CONSTANT", "LINEAR_FRICTION_COEF_CONSTANT"})) {
    set_constant(card, 4, nullptr, "1/s");
  } else if (is_one_of(card, {"ROUGHNESS_HEIGHT_DATASET", "ROUGHNESS_DATASET"})) {
    read_dataset(card, 3);
  } else if (is_one_of(card, {"ROUGHNESS_HEIGHT_CONSTANT", "ROUGHNESS_CONSTANT"})) {
    set_constant(card, 3, &kRoughnessHeights, "m");
  } else if (card == "BED_FRICTION_COEF") {
    std::string word;
    int value = 0;
    read_card_values(card, {&word, &value});
    if (value < 1 || value > 4) {
      fatal_stop({"ERROR: Invalid value " + std::to_string(value) + " for card " + card,
                  "  Value must be 1 (drag coefficient), 2 (Manning's n), 3 (roughness height)"
                  " or 4 (linear coefficient)",
                  where()});
    }
    fr.ifric = value;
  } else if (card == "BOTTOM_FRICTION_INPUT") {
    if (const int k = option_index(card, kInputWords); k > 0) fr.ifric = k;
  } else if (card == "FLOW_BBL_STREAMING") {
    CARD_ONOFF(fr.bblstream);
  } else if (is_one_of(card, {"WAVE_BOTTOM_FRICTION_COEFFICIENT", "WAVE_BOTTOM_FRICTION_COEF"})) {
    fr.fwcoef = read_constant(card);
  } else if (is_one_of(card, {"WAVE-CURRENT_MEAN_STRESS", "WAVE_CURRENT_MEAN_STRESS"})) {
    if (const int k = option_index(card, kModelWords); k > 0) fr.iwavcur = k;
  } else if (is_one_of(card, {"BED_SLOPE_FRICTION_FACTOR", "BEDSLOPE_FRICTION_FACTOR"})) {
    CARD_ONOFF(fr.bedslopefric);
  } else {
    found = false;
  }
}

// The friction block of the run summary, written to the console and then to the diagnostic
// file. A linear coefficient given as a dataset has stopped the run in FRIC_INIT already.
void FRIC_PRINT() {
  const auto& fr = fric_def;
  auto value = [](float v) { return fmt_F_whole(v, 6, 3); };
  auto file_line = [&](const char* label) {
    std::string dir, base, ext;
    FILEPARTS(fr.fricfile, dir, base, ext);
    return std::string(label) + " " + base + "." + ext;
  };
  auto path_line = [&](const char* label) {
    return std::string(label) + " " + std::string(trim_trailing(fr.fricpath));
  };
  std::vector<std::string> lines;
  lines.push_back("  Bottom and Wall Friction");
  switch (fr.ifric) {
    case 1:
      if (fr.fricconst) {
        lines.push_back("    Constant Friction Coeff    " + value(fr.fricval) + " ");
      } else {
        lines.push_back(file_line("    Friction Coeff File:       "));
        lines.push_back(path_line("    Friction Coeff Path:       "));
      }
      break;
    case 2:
      if (fr.fricconst) {
        lines.push_back("    Constant Mannings N:       " + value(fr.fricval) + " ");
      } else {
        lines.push_back(file_line("    Mannings N File:           "));
        lines.push_back(path_line("    Mannings N Path:           "));
      }
      break;
    case 3:
      if (fr.fricconst) {
        lines.push_back("    Constant Roughness Height: " + value(1000.0f * fr.fricval) + " mm");
      } else {
        lines.push_back(file_line("    Roughness Height File:     "));
        lines.push_back(path_line("    Roughness Height Path:     "));
      }
      break;
    case 4:
      lines.push_back("    Constant Linear Friction Coeff: " + value(fr.fricval) + " ");
      break;
    default:
      break;
  }
  lines.push_back(std::string("    Wall Friction:              ") + (fr.wallfric ? "ON" : "OFF"));
  lines.push_back(std::string("    Bed-slope Friction Factor:  ") +
                  (fr.bedslopefric ? "ON" : "OFF"));
  if (run_def.runmode >= 3) {
    std::string model;
    if (fr.iwavcur >= 1 && fr.iwavcur <= 7)
      model = std::string(kModelWords[static_cast<std::size_t>(fr.iwavcur - 1)]);
    model.resize(32, ' ');  // the blank-padded table entry
    lines.push_back("    Wave-Current Mean Bottom Shear Stress Model: " + model);
    if (fr.iwavcur == 1)
      lines.push_back("      Wave Bottom Friction Coefficient:        " + value(fr.fwcoef));
  }
  if (fr.bblstream) lines.push_back("    Bottom boundary layer streaming: ON");
  report(lines);
}

}  // namespace zor
