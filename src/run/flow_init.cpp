// The flow initialisation: version card, defaults, the card loop, grid, module initialisation,
// summaries, start state and the output of the start time.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "boundary/bnd_def.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "grid/feature.h"
#include "output/feature.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_word.h"
#include "util/gravity.h"
#include "util/list_read.h"
#include "util/run_def.h"

namespace zor {

namespace {

void open_card_file() {
  if (!card_file_open(run_def.flowfile))
    fatal_stop({"ERROR: " + run_def.flowfile + " does not exist"});
}

// Reads the input version (card ZOR_VERSION) before any default is set: the output defaults
// depend on it.
void read_input_version() {
  open_card_file();
  std::string line;
  bool read = false;
  while (card_next_line(line)) {
    const std::string word = card_word(line);
    // A version written twice: the later line acts, as for every card (the card loop warns).
    if (read && word.compare(0, 14, "END_PARAMETERS") == 0) break;
    if (word.compare(0, 11, "ZOR_VERSION") != 0) continue;
    std::string w;
    float v = 0.0f;
    // A decimal comma ("3,8") is named whole; a value after the version stops as on every card.
    card_value_whole();
    if (list_read(line, {&w, &v}) != 0)
      fatal_stop({"ERROR: Could not read the input version on line " +
                      std::to_string(card_current_line_number()) + " of " + run_def.flowfile,
                  "  " + line});
    // A second number ("3.8 7") is no version: the line holds the card and its value alone.
    card_line_whole(2);
    run_def.inpversion = v;
    read = true;
  }
  card_file_close();
}

// A card file without END_PARAMETERS is most often a copy cut short: the cards that were cut
// off (often the output cards) are missing without a word, so the run warns.
void missing_end_warning() {
  const auto& lines = card_file.lines;
  int last = static_cast<int>(lines.size());
  while (last > 0 && card_word(lines[static_cast<std::size_t>(last - 1)]).empty()) --last;
  std::vector<std::string> text = {"WARNING: END_PARAMETERS not found in " + run_def.flowfile};
  if (last > 0)
    text.push_back(fmt::format("  The last line read is line {}: {}", last,
                               lines[static_cast<std::size_t>(last - 1)]));
  else
    text.push_back("  The file holds no card");
  text.push_back("  The file may be cut short: cards after that line are missing");
  warn(text);
}

// One-line cards that each add a record (a boundary, a salinity or sediment cell string, a
// save point, a structure kind that stops on its own when defined twice): written again they
// add another, so they are not one setting written twice.
bool card_adds_record(const std::string& card) {
  static const std::set<std::string, std::less<>> kAdds = {"QDRIVER_CELLSTRING",
                                                           "HDRIVER_CELLSTRING",
                                                           "MULTI_HDRIVER_CELLSTRING",
                                                           "MULTI_VDRIVER_CELLSTRING",
                                                           "MULTI_HVDRIVER_CELLSTRING",
                                                           "CROSS-SHORE_CELLSTRING",
                                                           "CROSS_SHORE_CELLSTRING",
                                                           "TIDAL_CELLSTRING",
                                                           "HARMONIC_CELLSTRING",
                                                           "SALINITY_CELLSTRING",
                                                           "SEDIMENT_SOURCE_CELLSTRING",
                                                           "SEDIMENT_FLUX_CELLSTRING",
                                                           "SAVE_POINT",
                                                           "TIDE_GATE",
                                                           "TIDE_GATE_OPERATION_SCHEDULE",
                                                           "WEIR",
                                                           "CULVERT",
                                                           "NUMBER_CULVERTS",
                                                           "RUBBLE_MOUND"};
  // A block's end line accepted alone stands for no setting either.
  return kAdds.contains(card) || card.ends_with("_END");
}

// The last line of each one-line setting card read so far. A card written twice takes its
// later line, as the readers overwrite what an earlier line set; the run says so, naming both
// lines, since a card pasted twice (an override at the end of a copied file, or a line left
// behind) silently changes the run.
class CardsSeen {
 public:
  void note(const std::string& card) {
    const int at = card_current_line_number();
    auto [it, fresh] = last_.try_emplace(card, Seen{at, card_current_line()});
    if (fresh) return;
    warn({fmt::format("WARNING: Card {} is written twice in {}", card, run_def.flowfile),
          fmt::format("  Line {}: {}", it->second.line, it->second.text),
          fmt::format("  Line {}: {}", at, card_current_line()),
          fmt::format("  Line {} acts; line {} is not used", at, it->second.line)});
    it->second = Seen{at, card_current_line()};
  }

 private:
  struct Seen {
    int line;
    std::string text;
  };
  std::map<std::string, Seen, std::less<>> last_;
};

// Offers every card of the card file, up to END_PARAMETERS, to the card readers in the
// table's order; a card no reader claims is reported and skipped.
void card_loop(const FeatureTable& t) {
  con_line(" Reading ZOR-Flow Card File: " +
           std::filesystem::path(run_def.flowfile).filename().string());
  open_card_file();
  std::string line;
  bool ended = false;
  // The first of the cards not read since the last card read: a block whose begin line is
  // misspelt leaves its lines to the top level, where its block lines are not read either.
  int first_unread = 0;
  std::string first_unread_text;
  CardsSeen seen;
  while (card_next_line(line)) {
    const std::string card = card_word(line);
    if (card.empty()) continue;  // blank line
    if (card.compare(0, 14, "END_PARAMETERS") == 0) {
      ended = true;
      break;
    }
    if (card[0] == '!' || card[0] == '#') continue;
    bool found = false;
    const int at = card_current_line_number();
    for (const auto& reader : t.card_readers) {
      reader.read(card, found);
      if (found) break;
    }
    if (found) {
      // A block (its reader went on past the card's line) may come again: each is its own.
      if (card_current_line_number() == at && !card_adds_record(card)) seen.note(card);
      first_unread = 0;
      continue;
    }
    if (first_unread == 0) {
      first_unread = card_current_line_number();
      first_unread_text = card_current_line();
    }
    // A block line that no reader takes here stands outside its block: the cards inside it
    // would be read as the run's own (a parent's GRID_FILE taken for the run's grid).
    if (card.ends_with("_BEGIN") || card.ends_with("_END")) {
      std::vector<std::string> text{
          "ERROR: Block line " + card + " stands outside the block that holds it",
          card_line_place()};
      if (first_unread != card_current_line_number())
        text.push_back(fmt::format("  The cards from line {} on are not read: {}", first_unread,
                                   first_unread_text));
      text.push_back("  A block's begin line misspelt leaves its cards to the top level");
      fatal_stop(text);
    }
    report({" " + card + " not found", card_line_place()});
  }
  if (!ended) missing_end_warning();
  card_file_close();
}

void read_grid(const FeatureTable& t) {
  con_line(" Reading Grid");
  auto& g = grid_def;
  // A telescoping-grid file beside the card file (or the one named on the grid cards) makes
  // the grid telescoping; one named on a card that is not there stops the run rather than
  // reading the grid file in its place.
  if (!g.telcard.empty() && !std::filesystem::exists(g.telfile))
    fatal_stop({"ERROR: Telescoping grid file not found: " + g.telfile,
                "  Named on the TELESCOPING card, " + g.telcard});
  if (!g.telfile.empty() && std::filesystem::exists(g.telfile)) g.igridtype = 1;
  if (g.igridtype < 0 || g.igridtype > 2)
    fatal_stop({"ERROR: Unknown grid type " + std::to_string(g.igridtype)});
  feature_call(t.grid_read[g.igridtype]);
  feature_call(g.igridtype > 1 ? t.grid_geometry_2dm : t.grid_geometry_cart);
}

// Whether a string imposes a water level (every open boundary kind but discharges and
// cross-shore strings): such a string stays open while its cells are dry.
bool has_level_string() {
  const auto& b = bnd_def;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const int code = b.bndstr(s).code;
    if (code != kBndFlux && code != kBndXshore) return true;
  }
  return false;
}

// The warning for the cells of standing water that the drying of unconnected water keeps dry
// at the start: their count and the first of them.
std::vector<std::string> unconnected_water_warning(const std::vector<int>& cells) {
  constexpr std::size_t kNamed = 10;
  std::string list;
  for (std::size_t k = 0; k < cells.size() && k < kNamed; ++k)
    list += fmt::format("{}{}", k == 0 ? "" : ", ", cells[k]);
  if (cells.size() > kNamed) list += ", ...";
  const bool one = cells.size() == 1;
  return {fmt::format(" WARNING: {} cell{} of standing water join{} no wet open boundary: {} "
                      "dried (WATER_PONDING OFF)",
                      cells.size(), one ? "" : "s", one ? "s" : "", one ? "it is" : "they are"),
          (one ? "  Cell " : "  Cells ") + list,
          "  Every record shows them dry, with the null value, until a water-level string's cells "
          "flood and join them to the sea; the water they hold stays in the model's state. "
          "WATER_PONDING ON keeps them wet."};
}

// Wet and dry cells of the start state, the previous wet flags and the water level.
void start_wet_dry(const FeatureTable& t) {
  const auto& g = grid_def;
  auto& f = flow_def;
  feature_call(t.flow_wetdry);
  if (g.ncells > 0 && f.iwet.size() >= g.ncells) {
    bool all_dry = true;
    for (int i = 1; i <= g.ncells && all_dry; ++i) all_dry = f.iwet(i) == 0;
    if (all_dry) {
      const bool ponding = hydro_def.ponding;
      hydro_def.ponding = true;
      feature_call(t.flow_wetdry);
      bool any_wet = false;
      for (int i = 1; i <= g.ncells && !any_wet; ++i) any_wet = f.iwet(i) == 1;
      if (any_wet && has_level_string()) {
        // The water lies behind the dry cells of a level boundary: the boundary is open, and
        // its tide floods those cells and joins the water to the sea once its level stands
        // the drying depth over their bed. Until then the water waits as the card asks: without
        // ponding it is dried, and every record shows it null while the state keeps it, which
        // the warning names.
        std::vector<int> standing;
        for (int i = 1; i <= g.ncells; ++i)
          if (f.iwet(i) == 1) standing.push_back(i);
        hydro_def.ponding = ponding;
        feature_call(t.flow_wetdry);
        std::erase_if(standing, [&](int i) { return f.iwet(i) == 1; });
        if (!standing.empty()) report(unconnected_water_warning(standing));
      } else if (any_wet) {
        // Water stands in the basin, but nothing joins it to an open boundary or a structure,
        // so the drying of unconnected water had taken it all.
        report({" WARNING: No open boundary: water ponding is switched on",
                "  The wet cells reach no open boundary string or structure"});
      } else {
        // A grid dry everywhere usually means a datum or sign error in the bathymetry.
        report({" WARNING: Every cell is dry at the start; water ponding is switched on"});
      }
    } else if (!hydro_def.ponding && bnd_def.nbndstr == 0) {
      // A closed basin whose wet cells reach a structure: water the structures no longer reach
      // (a shelf drained down to its bed at their edge) is still water the basin holds, and
      // without an open boundary there is no water to tell it from.
      hydro_def.ponding = true;
      report({" WARNING: No open boundary: water ponding is switched on",
              "  The basin has no open boundary string; its structures join no water to the sea"});
    }
  }
  const int n = std::min({g.ncellstot, f.iwet.size(), f.iwet1.size(), f.eta.size(), f.p.size()});
  for (int i = 1; i <= n; ++i) {
    f.iwet1(i) = f.iwet(i);
    f.eta(i) = f.iwet(i) == 1 ? level_of(f.p(i)) : -999.0f;
  }
}

}  // namespace

std::string card_word(const std::string& line) {
  const std::vector<ListItem> items = list_items(line);
  return items.empty() ? std::string() : items.front().text;
}

void flow_cards(const FeatureTable& t) {
  read_input_version();

  con_line(" Setting Module Defaults");
  for (const auto& c : t.defaults) feature_call(c);

  card_loop(t);
}

void flow_init(const FeatureTable& t) {
  flow_cards(t);
  // An old hot-start file is left in place: the hot-start writer replaces it safely.

  read_grid(t);

  con_line(" Initializing Modules");
  for (const auto& c : t.module_init) feature_call(c);

  for (const auto& c : t.summaries) feature_call(c);

  for (const auto& c : t.start_state) feature_call(c);

  start_wet_dry(t);
  for (const auto& c : t.state_completion) feature_call(c);

  for (const auto& c : t.start_files) feature_call(c);
  // A hot start that begins at the time stored in its file has written that time already,
  // unless the earlier run stopped part-way through it.
  if (run_def.timehrs > hot_def.hottime) {
    for (const auto& c : t.start_output) feature_call(c);
  } else {
    feature_call(t.stored_time_output);
  }
  if (statistics_due())
    for (const auto& c : t.statistics) feature_call(c);
}

void FLOW_INIT() { flow_init(flow_feature_table()); }

}  // namespace zor
