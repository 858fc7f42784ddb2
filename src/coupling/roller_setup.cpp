// The surface roller's settings: defaults, cards of the flow card file and the block of the run
// summary; and its storage on the wave grid: the spans its transport uses, the scratch of the
// wave mass-flux term and, with the roller on, its fields.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The one real of a roller card (no units word). A missing value, or one that is not a finite
// number, stops the run naming the card file, the line and the value.
float rlset_real() { return card_number<float>(); }

// Transport scheme of a word, compared case-sensitively: "LAX..." the Lax scheme (2);
// "UPWIND2..." or "SOU..." second-order upwind (3); any other word first-order upwind (1).
int rlset_scheme(const std::string& word) {
  const std::string_view w(word);
  if (w.substr(0, 3) == "LAX") return 2;
  if (w.substr(0, 7) == "UPWIND2" || w.substr(0, 3) == "SOU") return 3;
  return 1;
}

// Spans along one axis of the wave grid from its cell centres `x` and widths `width`: central
// spans (one-sided at the ends) and forward spacings (the last repeated). A single column or row
// has its cell's width for both, so every difference along it vanishes. A span that is not
// positive (cells not in order, or of no width) stops the run naming the column or row.
void rlset_spans(const Array1<float>& x, const Array1<float>& width, int n, const char* what,
                 Array1<float>& central, Array1<float>& forward) {
  central.resize(n, 0.0f);
  forward.resize(n, 0.0f);
  if (n == 1) {
    central(1) = forward(1) = width(1);
  } else {
    for (int i = 1; i <= n; ++i) {
      central(i) = x(std::min(i + 1, n)) - x(std::max(i - 1, 1));
      forward(i) = i < n ? x(i + 1) - x(i) : x(n) - x(n - 1);
    }
  }
  for (int i = 1; i <= n; ++i) {
    if (!(central(i) > 0.0f) || !(forward(i) > 0.0f)) {
      fatal_stop({fmt::format("ERROR: The wave grid's {} {} has a span of {:g} m", what, i,
                              !(central(i) > 0.0f) ? central(i) : forward(i)),
                  "  The surface roller needs cell centres that increase along each axis"});
    }
  }
}

}  // namespace

void ROLLER_DEFAULTS() { roller_def = RollerDef{}; }

void ROLLER_CARDS(const std::string& card, bool& found) {
  auto& r = roller_def;
  found = true;
  if (is_one_of(card, {"CALC_ROLLER", "SURFACE_ROLLER", "ROLLER"})) {
    CARD_ONOFF(r.iroller);
  } else if (is_one_of(card, {"ROLLER_DISSIPATION_COEFFICIENT", "ROLLER_DISSIPATION_COEF"})) {
    const float v = rlset_real();
    card_value_check(v >= 0.0f, "The roller dissipation coefficient must be 0 or more");
    r.rolldisscoef = v;
  } else if (is_one_of(card, {"ROLLER_EFFICIENCY_COEFFICIENT", "ROLLER_EFFICIENCY_COEF"})) {
    const float v = rlset_real();
    // The share of the breaking dissipation that feeds the roller.
    card_value_check(v >= 0.0f && v <= 1.0f,
                     "The roller efficiency coefficient must lie between 0 and 1 (a share of the "
                     "wave dissipation)");
    r.rolleffcoef = v;
  } else if (card == "ROLLER_NORM_TOLERANCE") {
    const float v = rlset_real();
    card_value_check(v > 0.0f, "The roller's convergence tolerance must be above 0");
    r.rolltol = v;
  } else if (is_one_of(card,
                       {"ROLLER_SCHEME", "ROLLER_TRANSPORT_SCHEME", "ROLLER_ADVECTION_SCHEME"})) {
    std::string word, scheme;
    read_card_values(card, {&word, &scheme});
    r.rollscheme = rlset_scheme(scheme);
  } else {
    found = false;
  }
}

void ROLLER_PRINT() {
  const auto& r = roller_def;
  std::vector<std::string> lines;
  if (!r.iroller) {
    lines.push_back("Roller Model:                   OFF");
  } else {
    lines.push_back("Roller Model:                   ON");
    lines.push_back(std::string("  Mass Flux:                    ") +
                    (r.rollermassflux ? "ON" : "OFF"));
    lines.push_back("  Dissipation Coefficient:     " + fmt_F_whole(r.rolldisscoef, 6, 2));
    lines.push_back("  Wave Breaking Efficiency:    " + fmt_F_whole(r.rolleffcoef, 6, 2));
    const char* scheme = r.rollscheme == 1 ? "UPWIND1" : r.rollscheme == 2 ? "LAX" : "UPWIND2";
    lines.push_back(std::string("  Transport Scheme:             ") + scheme);
  }
  con_line("");
  con_lines(lines);
  lines.insert(lines.begin(), "");
  diag_append(lines);
}

void ROLLER_ALLOC() {
  auto& r = roller_def;
  const auto& s = steer_def;
  rlset_spans(s.xwave, s.dxwave, s.wni, "column", r.rolldxc, r.rolldxf);
  rlset_spans(s.ywave, s.dywave, s.wnj, "row", r.rolldyc, r.rolldyf);
  // The wave mass-flux term works in this scratch whether or not the roller is on.
  for (auto* a : {&r.rollmxx, &r.rollmyy, &r.rollmxy}) a->resize(s.wni, s.wnj, 0.0f);
  if (!r.iroller) {
    // The roller's mass flux needs the roller.
    r.rollermassflux = false;
    return;
  }
  for (auto* a : {&r.rollenergy, &r.rolldiss, &r.rollstrx, &r.rollstry})
    a->resize(s.wni, s.wnj, 0.0f);
  roller_solve_alloc();
}

}  // namespace zor
