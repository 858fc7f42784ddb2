// Quasi-3D mode: defaults, cards, start-up of its arrays and its block of the run summary.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "sediment/sed_def.h"
#include "util/card_lib.h"
#include "util/card_values.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// A word's position in its list is the code stored in q3d_def and turned back into text by
// option_word. Reordering or inserting words changes what the codes mean, including the tests for
// 2 as SURFACE in iq3dwavvel and 2 as LOG in iq3dsurf.
constexpr std::array<std::string_view, 4> kWaveVelocityWords = {"NONE", "MEAN", "SURFACE",
                                                                "WEIGHTED"};
constexpr std::array<std::string_view, 3> kStreamWords = {"NONE", "LOG", "POWER"};
constexpr std::array<std::string_view, 2> kTransWords = {"NONE", "LINEAR"};
constexpr std::array<std::string_view, 3> kSurfWords = {"NONE", "QUAD", "LOG"};

// Code (from 0) of the option word on the card line in its list; a word matching no entry
// (the comparison is case-sensitive) keeps the setting and is reported.
template <std::size_t N>
void read_option(const std::string& card, const std::array<std::string_view, N>& words, int& code) {
  std::string word, option;
  read_card_values(card, {&word, &option});
  for (std::size_t k = 0; k < N; ++k) {
    if (option == words[k]) {
      code = static_cast<int>(k);
      return;
    }
  }
  warn({"WARNING: Unknown option " + option + " for card " + card, "  The setting is unchanged"});
}

// The list entry of an option code, blank-padded to 20 characters.
template <std::size_t N>
std::string option_word(const std::array<std::string_view, N>& words, int code) {
  // A code outside the list leaves the word empty, so the summary shows 20 blanks instead of
  // reading past the array.
  std::string w;
  if (code >= 0 && code < static_cast<int>(N)) w = words[static_cast<std::size_t>(code)];
  w.resize(20, ' ');
  return w;
}

}  // namespace

// Assigning a fresh struct also empties the arrays, including zq3dglob, whose size Q3D_INIT tests.
// Calling this after the cards are read would discard their settings.
void Q3D_DEFAULTS() { q3d_def = Q3dDef{}; }

// Takes one card name and sets found to false only when no branch matches. A known card with an
// unknown option word therefore still counts as found. Limits on single values are applied here,
// while settings that depend on each other wait for Q3D_CHECK and Q3D_INIT.
void Q3D_CARDS(const std::string& card, bool& found) {
  auto& q = q3d_def;
  found = true;
  if (is_one_of(card, {"QUASI3D_MODE", "Q3D_MODE"})) {
    CARD_ONOFF(q.q3dmode);
  } else if (card == "QUASI3D_TO_FLOW") {
    CARD_ONOFF(q.q3dtoflow);
  } else if (is_one_of(card, {"QUASI3D_WAVE_CURRENT", "QUASI3D_WAVE_CURRENT_INTERACTION",
                              "WAVE_CUR_DEV_INTER"})) {
    CARD_ONOFF(q.q3dwavcur);
  } else if (card == "WAVE_CUR_DEV_INTER_FACTOR") {
    q.q3dwavcurfac = card_real_value(card);
    // The factor also drives the switch: 0.5 turns the interaction on, 0 or a negative value turns
    // it off. Between this card and the on/off card, the later one decides.
    q.q3dwavcur = q.q3dwavcurfac > 1.0e-6f;
  } else if (card == "WAVE_EFFECTIVE_VELOCITY") {
    read_option(card, kWaveVelocityWords, q.iq3dwavvel);
  } else if (card == "STREAMWISE_PROFILE") {
    read_option(card, kStreamWords, q.iq3dstream);
  } else if (card == "TRANSVERSE_PROFILE") {
    read_option(card, kTransWords, q.iq3dtrans);
  } else if (card == "SURFZONE_PROFILE") {
    read_option(card, kSurfWords, q.iq3dsurf);
  } else if (is_one_of(card,
                       {"EDDY_VISCOSITY_VERTICAL_SLOPE", "EDDY_VISCOSITY_VERTICAL_SLOPE_BASE"})) {
    q.q3dslopebase = std::max(card_real_value(card), 1.0e-6f);
  } else if (is_one_of(card, {"EDDY_VISCOSITY_VERTICAL_SLOPE_COEF",
                              "EDDY_VISCOSITY_VERTICAL_SLOPE_COEFF"})) {
    q.q3dslopecoef = std::max(card_real_value(card), 0.0f);
  } else if (card == "EDDY_VISCOSITY_VERTICAL_SHEAR") {
    q.q3dvisshear = std::max(card_real_value(card), 0.0f);
  } else if (card == "EDDY_VISCOSITY_VERTICAL_CELERITY") {
    q.q3dviscel = std::max(card_real_value(card), 0.0f);
  } else if (is_one_of(card,
                       {"EDDY_VISCOSITY_VERTICAL_EFFICIENCY", "EDDY_VISCOSITY_VERTICAL_EFF"})) {
    q.q3dviseff = card_real_value(card);
  } else if (is_one_of(card, {"VERTICAL_GRID_NUMBER", "VERTICAL_GRID_NUMBER_STATION",
                              "STATION_VERTICAL_GRID_NUMBER", "SAVEPOINT_VERTICAL_GRID_NUMBER"})) {
    // Out-of-range counts are moved to the nearest limit without a message: 3 becomes 5 and 500
    // becomes 100.
    q.nq3dstat = std::clamp(card_int_value(card), 5, 100);
  } else if (is_one_of(card, {"VERTICAL_GRID_NUMBER_LAYERS", "GLOBAL_VERTICAL_GRID_NUMBER",
                              "VERTICAL_LAYERS_NUMBER"})) {
    // The lower limit of 2 keeps the divisor nq3dglob - 1 in Q3D_INIT from being zero. Giving a
    // count also turns the layers on, which a later QUASI3D_LAYERS card can undo.
    q.nq3dglob = std::clamp(card_int_value(card), 2, 10);
    q.q3dlayers = true;
  } else if (card == "QUASI3D_LAYERS") {
    CARD_ONOFF(q.q3dlayers);
  } else {
    found = false;
  }
}

// The surface current passed to the waves comes from the assumed vertical profile, which only
// the quasi-3D mode builds.
void Q3D_CHECK() {
  const auto& q = q3d_def;
  // The test combines two cards that may come in either order, so it is meaningful only once all
  // cards have been read.
  if (!q.q3dmode && q.iq3dwavvel == 2) {
    fatal_stop({"ERROR: Card WAVE_EFFECTIVE_VELOCITY SURFACE needs QUASI3D_MODE ON",
                "  The surface current is taken from the quasi-3D vertical profile"});
  }
}

// Sizes the arrays from the final settings, so the cards, the cell count, the sediment classes and
// hydro_def.viscos must be set beforehand.
void Q3D_INIT() {
  auto& q = q3d_def;
  const int n = grid_def.ncellstot;
  for (auto* a : {&q.f3dxx, &q.f3dxy, &q.f3dyy, &q.f3du, &q.f3dv}) a->resize(n, 0.0f);
  // The surface deviation is also the working storage of the surface current passed to the
  // waves, so it exists whenever that current is asked for.
  if (q.q3dwavcur || q.iq3dwavvel == 2) {
    q.udsx.resize(n, 0.0f);
    q.udsy.resize(n, 0.0f);
  }
  // These arrays stay unsized without sediment transport, so code using them must depend on the
  // same switch.
  if (sed_def.sedtrans) {
    q.q3dsedx.resize(n, sed_def.nsed, 0.0f);
    q.q3dsedy.resize(n, sed_def.nsed, 0.0f);
  }
  // Raises the base viscosity to at least hydro_def.viscos; a summary printed afterwards shows the
  // raised value.
  q.q3dvisbase = std::max(q.q3dvisbase, hydro_def.viscos);
  // The celerity and shear terms of the vertical eddy viscosity exclude each other.
  if (q.q3dviscel > 1.0e-6f) q.q3dvisshear = 0.0f;
  if (q.q3dvisshear > 1.0e-6f) q.q3dviscel = 0.0f;
  q.zq3dstat.resize(q.nq3dstat, 0.0f);
  // Dividing by the count plus one keeps the levels strictly between 0 and 1: 50 levels run from
  // 1/51 to 50/51.
  for (int k = 1; k <= q.nq3dstat; ++k)
    q.zq3dstat(k) = static_cast<float>(k) / static_cast<float>(q.nq3dstat + 1);
  q.uq3dstat.resize(q.nq3dstat, 0.0f);
  q.vq3dstat.resize(q.nq3dstat, 0.0f);
  // Levels are generated only when none exist, so heights already stored are kept.
  if (q.zq3dglob.size() == 0) {
    q.zq3dglob.resize(q.nq3dglob, 0.0f);
    for (int k = 1; k <= q.nq3dglob; ++k) {
      const float z = static_cast<float>(k - 1) / static_cast<float>(q.nq3dglob - 1);
      // Even spacing includes both ends, which are then pulled inwards: 3 levels give 0, 0.5 and
      // 1, stored as 0.02, 0.5 and 0.98.
      q.zq3dglob(k) = std::min(std::max(z, 0.02f), 0.98f);
    }
  }
  q.uq3dglob.resize(q.nq3dglob, n, 0.0f);
  q.vq3dglob.resize(q.nq3dglob, n, 0.0f);
}

// The heading says ON without testing q3dmode, so the caller must make sure the mode is on. Run it
// after Q3D_INIT to show the coefficients as finally adjusted.
void Q3D_PRINT() {
  const auto& q = q3d_def;
  auto value = [](float v) { return fmt_F_whole(v, 8, 5); };
  std::vector<std::string> lines;
  lines.push_back("Quasi-3D Mode:                  ON  (BETA)");
  if (q.q3dwavcur) {
    lines.push_back("  Wave-current Interaction:     ON");
    lines.push_back("    Factor:                    " + value(q.q3dwavcurfac));
  } else {
    lines.push_back("  Wave-current Interaction:     OFF");
  }
  lines.push_back("  Profiles:");
  lines.push_back("    Streamwise:                 " + option_word(kStreamWords, q.iq3dstream));
  lines.push_back("    Transverse:                 " + option_word(kTransWords, q.iq3dtrans));
  lines.push_back("    Surf zone:                  " + option_word(kSurfWords, q.iq3dsurf));
  lines.push_back("  Vertical Viscosity: ");
  lines.push_back("    Base Value:                " + value(q.q3dvisbase));
  lines.push_back("    Surface Stress Factor:     " + value(q.q3dviseff));
  lines.push_back("    Shear Coefficient:         " + value(q.q3dvisshear));
  lines.push_back("    Celerity Coefficient:      " + value(q.q3dviscel));
  if (q.iq3dsurf == 2) {
    lines.push_back("    Slope Base Value:          " + value(q.q3dslopebase));
    lines.push_back("    Slope Coefficient:         " + value(q.q3dslopecoef));
  }
  con_line("");
  con_line("");
  con_lines(lines);
  // Inserted after the console output, so this blank line goes only to the diagnostic file; the
  // console already got its own two.
  lines.insert(lines.begin(), "");
  diag_append(lines);
}

}  // namespace zor
