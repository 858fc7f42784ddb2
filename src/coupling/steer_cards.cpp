// The steering settings and the steering cards of the flow card file: the wave sim file, the
// steering interval, what the flow hands to the wave grid, the extrapolation distances of the
// interpolation weights, the wave datasets and the smoothing passes on the wave grid.
//
// The cards are read by the pre-scan of the card file, before the flow model starts; the card
// loop of the flow initialisation only claims them (same keyword table).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "coupling/feature.h"
#include "coupling/steer_def.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// Every steering keyword with its aliases.
constexpr std::pair<std::string_view, SteerCard> kSteerCardWords[] = {
    {"WAVE_SIM_FILE", SteerCard::sim_file},
    {"ZOR-WAVE_SIM_FILE", SteerCard::sim_file},
    {"ZOR_WAVE_SIM_FILE", SteerCard::sim_file},
    {"ZORWAVE_SIM_FILE", SteerCard::sim_file},
    {"STEERING_INTERVAL", SteerCard::interval},
    {"WAVE_WATER_LEVEL", SteerCard::water_level},
    {"FLOW-TO-WAVE_WATER_LEVEL", SteerCard::water_level},
    {"WAVE_CURRENT_VELOCITY", SteerCard::current},
    {"FLOW-TO-WAVE_CURRENT_VELOCITY", SteerCard::current},
    {"WAVE_BED_ELEVATION", SteerCard::bed},
    {"FLOW-TO-WAVE_BED_ELEVATION", SteerCard::bed},
    {"WAVE_WATER_DEPTH", SteerCard::bed},
    {"FLOW-TO-WAVE_WATER_DEPTH", SteerCard::bed},
    {"FLOW_EXTRAPOLATION_DISTANCE", SteerCard::extrap_flow},
    {"WAVE_EXTRAPOLATION_DISTANCE", SteerCard::extrap_wave},
    {"WAVE_RSTRESS_DATASET", SteerCard::dset_str},
    {"WAVE_HEIGHT_DATASET", SteerCard::dset_hgt},
    {"WAVE_PERIOD_DATASET", SteerCard::dset_per},
    {"WAVE_DIRECTION_DATASET", SteerCard::dset_dir},
    {"WAVE_DISS_DATASET", SteerCard::dset_diss},
    {"WAVE_BREAKING_SMOOTHING_ITERATIONS", SteerCard::smooth_brk},
    {"WAVE_BREAKING_SMOOTHING_ITER", SteerCard::smooth_brk},
    {"WAVE_BREAKING_SMOOTH_ITER", SteerCard::smooth_brk},
    {"WAVE_DISSIPATION_SMOOTHING_ITERATIONS", SteerCard::smooth_diss},
    {"WAVE_DISSIPATION_SMOOTHING_ITER", SteerCard::smooth_diss},
    {"WAVE_DISSIPATION_SMOOTH_ITER", SteerCard::smooth_diss},
    {"WAVE_STRESSES_SMOOTHING_ITERATIONS", SteerCard::smooth_str},
    {"WAVE_STRESS_SMOOTHING_ITERATIONS", SteerCard::smooth_str},
    {"WAVE_STRESSES_SMOOTHING_ITER", SteerCard::smooth_str},
    {"WAVE_STRESSES_SMOOTH_ITER", SteerCard::smooth_str},
    {"WAVE_STRESS_SMOOTH_ITER", SteerCard::smooth_str},
    {"WAVE_PERIOD_SMOOTHING_ITERATIONS", SteerCard::smooth_per},
    {"WAVE_PERIOD_SMOOTHING_ITER", SteerCard::smooth_per},
    {"WAVE_PERIOD_SMOOTH_ITER", SteerCard::smooth_per},
};

// Item k (2 = the first value) of the card line. A missing or null item, or one that starts a
// comment (an unquoted "!" or "#"), stops the run at the line with `rule`.
const ListItem& stcard_item(const std::vector<ListItem>& items, std::size_t k,
                            std::string_view rule) {
  if (k > items.size() || items[k - 1].null) card_value_stop(rule);
  const ListItem& it = items[k - 1];
  if (!it.quoted && !it.text.empty() && (it.text[0] == '!' || it.text[0] == '#'))
    card_value_stop(rule);
  return it;
}

constexpr std::string_view kWordRule = "The card needs a word (or digit) for the method";

// Transfer words act by their leading characters, as stored card files write them: "1", "N"
// or "n" first means "none" (0), any other word means "from the flow" (1). So the digit 1
// selects none and the digit 0 selects the flow.
int stcard_from_flow(const std::string& word) {
  const char c1 = word.empty() ? ' ' : word[0];
  return (c1 == '1' || c1 == 'N' || c1 == 'n') ? 0 : 1;
}

// Water level handed to the waves: "1", "N", "n" first: none (0); "L" first: the flow level
// (1); "3" first, or "_" in the sixth place: the flow level plus the tide change (3); anything
// else: the tide (2).
int stcard_water_level(const std::string& word) {
  const char c1 = word.empty() ? ' ' : word[0];
  const char c6 = word.size() >= 6 ? word[5] : ' ';
  if (c1 == '1' || c1 == 'N' || c1 == 'n') return 0;
  if (c1 == 'L') return 1;
  if (c1 == '3' || c6 == '_') return 3;
  return 2;
}

// A smoothing count: a whole number, held to 0..10 passes.
int stcard_passes(const std::vector<ListItem>& items) {
  int n = 0;
  if (!list_parse(stcard_item(items, 2, "The card needs a number of passes").text, n))
    card_value_stop("The number of smoothing passes must be a whole number");
  return std::clamp(n, 0, 10);
}

}  // namespace

std::optional<SteerCard> steer_card_of(std::string_view word) {
  for (const auto& [w, card] : kSteerCardWords)
    if (w == word) return card;
  return std::nullopt;
}

void STEER_DEFAULTS() {
  auto& r = run_def;
  r.runmode = 3;
  r.waveflag = false;
  r.flowflag = false;
  r.cardflag = false;
  r.flowpath.clear();
  r.dtsteer = -1.0f;
  r.iwavwse = 3;
  r.iwavvel = 1;
  r.iwavzb = 1;
  r.wavsimfile.clear();
  r.wavpath.clear();
  r.wavsimname.clear();
  for (auto* path : {&r.wavdsetstr, &r.wavdsethgt, &r.wavdsetper, &r.wavdsetdir, &r.wavdsetdiss,
                     &r.wavfilestr, &r.wavfilehgt, &r.wavfileper, &r.wavfiledir, &r.wavfilediss})
    path->clear();
  // Counter, smoothing passes and extrapolation distances.
  steer_def = SteerDef{};
}

// Acts on the current card line when its card word is a steering card. Values are read as a
// free-format list; a value that cannot be read, or a steering interval that is not above 0,
// stops the run naming the card file, the line and the value. Several lines with the same
// setting: the last one read stands.
void STEER_CARDS(const std::string& card) {
  const std::optional<SteerCard> kind = steer_card_of(card);
  if (!kind) return;
  auto& r = run_def;
  auto& s = steer_def;
  const std::vector<ListItem> items = list_items(card_current_line());
  auto dataset = [&](std::string& path, std::string& file) {
    // The datasets are read from the grid file; the file word is kept only to warn when it
    // names another file.
    path = stcard_item(items, 3, "The card needs a file and a dataset path").text;
    file = stcard_item(items, 2, "The card needs a file and a dataset path").text;
    r.runmode = 4;
    r.waveflag = true;
  };
  switch (*kind) {
    case SteerCard::sim_file: {
      // The extension written on the card gives way to ".sim".
      std::string ext;
      FILEPARTS(stcard_item(items, 2, "The card needs a file name").text, r.wavpath, r.wavsimname,
                ext);
      r.wavsimfile = r.wavsimname + ".sim";
      r.waveflag = true;
      r.runmode = 3;
      break;
    }
    case SteerCard::interval: {
      const float dt = card_number_units<float>("hrs", "sec");
      card_value_check(dt > 0.0f, "The steering interval must be above 0");
      r.dtsteer = dt;
      r.waveflag = true;
      break;
    }
    case SteerCard::water_level:
      r.iwavwse = stcard_water_level(stcard_item(items, 2, kWordRule).text);
      break;
    case SteerCard::current:
      r.iwavvel = stcard_from_flow(stcard_item(items, 2, kWordRule).text);
      break;
    case SteerCard::bed:
      r.iwavzb = stcard_from_flow(stcard_item(items, 2, kWordRule).text);
      break;
    case SteerCard::extrap_flow:
      s.extrapflow = card_number_units<float>("m", "m");
      card_value_check(s.extrapflow >= 0.0f, "The extrapolation distance must be 0 or more");
      s.iextrapflow = 1;
      break;
    case SteerCard::extrap_wave:
      s.extrapwave = card_number_units<float>("m", "m");
      card_value_check(s.extrapwave >= 0.0f, "The extrapolation distance must be 0 or more");
      s.iextrapwave = 1;
      break;
    case SteerCard::dset_str:
      dataset(r.wavdsetstr, r.wavfilestr);
      break;
    case SteerCard::dset_hgt:
      dataset(r.wavdsethgt, r.wavfilehgt);
      break;
    case SteerCard::dset_per:
      dataset(r.wavdsetper, r.wavfileper);
      break;
    case SteerCard::dset_dir:
      dataset(r.wavdsetdir, r.wavfiledir);
      break;
    case SteerCard::dset_diss:
      dataset(r.wavdsetdiss, r.wavfilediss);
      break;
    case SteerCard::smooth_brk:
      s.nsmbrk = stcard_passes(items);
      break;
    case SteerCard::smooth_diss:
      s.nsmdiss = stcard_passes(items);
      break;
    case SteerCard::smooth_str:
      s.nsmstr = stcard_passes(items);
      break;
    case SteerCard::smooth_per:
      s.nsmper = stcard_passes(items);
      break;
  }
  // A dataset card takes its file and path, every other steering card its one value (a units
  // word or a comment may follow it).
  const bool two_values = *kind == SteerCard::dset_str || *kind == SteerCard::dset_hgt ||
                          *kind == SteerCard::dset_per || *kind == SteerCard::dset_dir ||
                          *kind == SteerCard::dset_diss;
  card_line_whole(two_values ? 3 : 2);
}

}  // namespace zor
