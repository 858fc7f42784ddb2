// The boundary blocks of the flow card file:
//
//   BOUNDARY_BEGIN
//     NAME        "West sea"
//     CELLSTRING  bay.bid  1              (or NODESTRING mesh.2dm 3, or file.h5 "Path/#2")
//     FLUX_BEGIN ... FLUX_END            total discharge: FLUX_CONSTANT or FLUX_CURVE
//     WSE_BEGIN ... WSE_END              water level: constant, curve, per-cell data, offset
//     VEL_BEGIN ... VEL_END              per-cell velocities (with per-cell levels)
//     TIDAL_CONSTITUENTS_BEGIN ... _END  CONSTITUENT name amplitude phase
//     HARMONIC_BEGIN ... HARMONIC_END    HARMONIC speed amplitude phase
//     TIDAL_DATABASE_BEGIN ... _END      NAME, PATH, CONSTITUENTS of a global tidal database
//   BOUNDARY_END
//
// Each block is one statement and appends one record of the kind its forcing decides, whatever
// the order of its sub-blocks: a sub-block of modifiers only (an offset, the adjustment, an
// output switch, an order) keeps the forcing given before or after it, levels and velocities
// per cell join in either order, and two forcings of one boundary (two levels, two discharges,
// a discharge with a level, velocities that do not go with the level) stop the run naming both
// lines. The word after FLUX_CURVE's file is the discharge's units word. Every reader reads to its
// end word: comment and blank lines and lines of no keyword are passed over; a sub-block that
// meets BOUNDARY_END, or any block that meets BOUNDARY_BEGIN, END_PARAMETERS or the end of the
// file, stops the run naming the card file and the line of its begin card.
//
// Directions, gradients and the constituent table depend on the grid angle and the start date,
// which cards after the block may give: the records keep them as given on the card (degrees in
// the global frame, constituent names with their amplitudes and phases) and the boundary
// initialisation converts them.
#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_older_cards.h"
#include "boundary/feature.h"
#include "forcing/feature.h"
#include "forcing/tidal_constituents.h"
#include "grid/grid_lib.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_word.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// One block being read (CardBlock): its begin card and line, for the messages. A sub-block lies
// inside a BOUNDARY block, whose end line ends it unclosed.
class Block {
 public:
  // Made on the block's begin line.
  Block(std::initializer_list<std::string_view> end_words, bool is_sub)
      : begin(card_word(card_current_line())), block_(end_words) {
    if (is_sub) {
      block_.inside({"BOUNDARY_END"});
      block_.holds({"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"});
    } else {
      // The sub-blocks a BOUNDARY block holds.
      block_.holds({"FLUX_BEGIN", "FLUX_BOUNDARY_BEGIN", "WSE_BEGIN", "WSE_BOUNDARY_BEGIN",
                    "WSE_FORCING_BEGIN", "VEL_BEGIN", "TIDAL_CONSTITUENTS_BEGIN", "TIDAL_BEGIN",
                    "HARMONIC_CONSTITUENTS_BEGIN", "HARMONIC_BEGIN", "PARENT_BEGIN",
                    "PARENT_SIMULATION_BEGIN", "TIDAL_DATABASE_BEGIN", "DATABASE_BEGIN"});
    }
  }

  // The first word of the next line of the block; false at its end line.
  bool next(std::string& word) { return block_.next(word); }

  // A line whose first word the block does not know: it is passed over, with a warning, since
  // a misspelt keyword would otherwise drop its setting without a word.
  void unknown(const std::string& word) const {
    warn({fmt::format("WARNING: Unknown keyword {} in the {} block that starts at line {} of {}",
                      word, begin, line(), card_file.path.string()),
          card_line_place(), "  The line is passed over"});
  }

  // The block's begin line number.
  int line() const { return block_.first_line(); }

  // Stops the run at the first card of `required` the block left out (CardBlock::require).
  void require(std::string_view name, std::span<const RequiredCard> required) const {
    block_.require(name, required);
  }

  std::string begin;

 private:
  CardBlock block_;
};

std::string line_ref() {
  return fmt::format("  Line {} of {}", card_current_line_number(), card_file.path.string());
}

// Card "WORD n": n clamped to lo..hi.
int clamped_int(const std::string& card, int lo, int hi) {
  std::string w;
  int v = 0;
  read_card_values(card, {&w, &v});
  return std::min(std::max(v, lo), hi);
}

float card_real(const std::string& card) {
  std::string w;
  float v = 0.0f;
  read_card_values(card, {&w, &v});
  return v;
}

void card_switch(bool& sw) {
  int status = 0;
  CARD_ONOFF(sw, status);
}

// The second word of the current line, the line's one value; a line without it (nothing, or a
// comment, after the card word) stops there.
std::string second_word() {
  const auto items = list_items(card_current_line());
  if (items.size() < 2 || items[1].null || comment_item(items[1])) card_value_stop(kNoValueRule);
  card_line_whole(2);
  return items[1].text;
}

// The flux units code a word names: 0 m^3/s per cell, 1 m^3/s for the boundary, 2 ft^3/s for
// the boundary; -1 for a word of no flux unit.
int flux_units_of(const std::string& w) {
  if (is_one_of(w, {"m^3/s/cell", "m^3/sec/cell", "CUBIC_METERS_PER_SECOND_PER_CELL"})) return 0;
  if (is_one_of(w, {"m^3/s", "m^3/s/boundary", "m^3/sec", "CUBIC_METERS_PER_SECOND_PER_BOUNDARY"}))
    return 1;
  if (is_one_of(w, {"ft^3/s", "ft^3/sec", "CUBIC_FEET_PER_SECOND_PER_BOUNDARY"})) return 2;
  return -1;
}

bool flux_units_known(const std::string& w) { return flux_units_of(w) >= 0; }

// The flux units code of a units word; a word of no flux unit stops the run, naming it and
// the lines of `where`.
int flux_units_code(const std::string& w, const std::vector<std::string>& where) {
  if (w.empty() || w[0] == '!' || w[0] == '#') return 0;
  if (const int code = flux_units_of(w); code >= 0) return code;
  std::vector<std::string> lines = {"ERROR: Unrecognized Flux Units " + w};
  lines.insert(lines.end(), where.begin(), where.end());
  for (const char* l :
       {" Optional units are:", "  CUBIC_METERS_PER_SECOND_PER_CELL",
        "  CUBIC_METERS_PER_SECOND_PER_BOUNDARY", "  CUBIC_FEET_PER_SECOND_PER_BOUNDARY"})
    lines.emplace_back(l);
  fatal_stop(lines, ToDiag::no);
}

// Appends one constituent (or replaces the one of the same name, with a warning).
void add_constituent(BndBlockValues& blk, const std::string& name, float amp, double phase,
                     double speed) {
  for (int k = 1; k <= blk.ncons; ++k) {
    if (!name.empty() && blk.conname(k) == name) {
      warn({fmt::format("WARNING: Constituent {} given twice; the later line is used", name),
            line_ref()},
           ToDiag::no);
      blk.amp(k) = amp;
      blk.phase(k) = phase;
      blk.speed(k) = speed;
      return;
    }
  }
  const int n = blk.ncons + 1;
  blk.conname.resize_keep(n);
  blk.amp.resize_keep(n);
  blk.phase.resize_keep(n);
  blk.speed.resize_keep(n);
  blk.conname(n) = name;
  blk.amp(n) = amp;
  blk.phase(n) = phase;
  blk.speed(n) = speed;
  blk.ncons = n;
}

// Amplitudes to m, phases to rad, speeds (when asked) to rad/h, from the given units.
void convert_constituents(BndBlockValues& blk, int first, const std::string& ampunits,
                          const std::string& phaseunits, const std::string* speedunits) {
  float famp = 1.0f;
  UNITCONV_FACTORS(ampunits, "m", famp);
  float fdummy = 1.0f;
  UNITCONV_FACTORS(phaseunits, "rad", fdummy);  // stops on an unknown or wrong unit
  if (speedunits) UNITCONV_FACTORS(*speedunits, "rad", fdummy);
  for (int k = first; k <= blk.ncons; ++k) {
    blk.amp(k) *= famp;
    UNITCONV(phaseunits, "rad", blk.phase(k));
    if (speedunits) UNITCONV(*speedunits, "rad", blk.speed(k));
  }
}

void append_record(const BndBlockValues& blk);

// The card lines of a block's constituents (the amplitude and the phase as written), kept for
// the check of their values in m and degrees once the block's units are known.
struct ConstituentLines {
  std::vector<CardRef> amp, phase;
  // After add_constituent: the line of the constituent `name` (the last one when unnamed),
  // its amplitude and phase as read.
  void keep(const BndBlockValues& blk, const std::string& name, float a, double g) {
    int k = blk.ncons;
    for (int m = 1; m <= blk.ncons && !name.empty(); ++m)
      if (blk.conname(m) == name) k = m;
    const auto n = static_cast<std::size_t>(blk.ncons);
    amp.resize(n);
    phase.resize(n);
    CardRef ref = card_ref();
    ref.value = fmt::format("{:g}", a);
    amp[static_cast<std::size_t>(k - 1)] = ref;
    ref.value = fmt::format("{:g}", g);
    phase[static_cast<std::size_t>(k - 1)] = std::move(ref);
  }
  // Each amplitude (m) and phase (rad) of the block held to its quantity's range.
  void check(const BndBlockValues& blk, const std::string& ampunits,
             const std::string& phaseunits) const {
    for (int k = 1; k <= blk.ncons; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      // Rounded to a millionth, so that a bound written in other units (360 deg, 10000 cm) is
      // not lost to the rounding of the conversion.
      const auto near = [](double x) { return std::round(x * 1.0e6) / 1.0e6; };
      bnd_check_amplitude(static_cast<float>(near(blk.amp(k))), amp[i], ampunits);
      bnd_check_phase(near(blk.phase(k) / kDegToRadD), phase[i], phaseunits);
    }
  }
};

// A series card of a boundary block (FLUX_CURVE, WSE_CURVE, WSE_DATA, VEL_DATA): "CARD file.h5
// path", "CARD file" of another kind, or "CARD path" of a dataset in the cell-string file. A
// card without a value, whose block would then read the cell-string file's own dataset, and an
// .h5 file without its dataset path stop the run at the card. With `units`, the word after the
// file and path is the series' units word, returned there ("" when none stands).
void series_card(const BndBlockValues& blk, std::string& file, std::string& path,
                 std::string* units = nullptr) {
  const auto items = list_items(card_current_line());
  const auto given = [&items](std::size_t k) {
    return k < items.size() && !items[k].null &&
           (items[k].quoted || items[k].text.empty() ||
            (items[k].text[0] != '!' && items[k].text[0] != '#'));
  };
  if (!given(1))
    card_value_stop(
        "The card names the file of the series and, for an .h5 file, the dataset "
        "path in it");
  std::string dir, name, ext;
  FILEPARTS(items[1].text, dir, name, ext);
  // A units word where the dataset path stands leaves the file without its path.
  if (ext.starts_with("h5") && (!given(2) || (units && flux_units_known(items[2].text))))
    card_value_stop("An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")");
  CARD_DATASET(blk.bidfile, run_def.flowpath, file, path, units);
}

using Source = BndBlockValues::Source;
using ForcingLine = BndBlockValues::ForcingLine;

std::string block_place(const BndBlockValues& blk) {
  return fmt::format("  The boundary block on line {} of {}{}", blk.begin_line,
                     card_file.path.string(), blk.name.empty() ? "" : " (NAME " + blk.name + ")");
}

// The current card line as a forcing line.
ForcingLine current_line(Source source = Source::constant, bool names_block = false) {
  const std::string& text = card_current_line();
  const std::size_t first = text.find_first_not_of(" \t");
  return {source, names_block, card_current_line_number(),
          std::string(trim_trailing(first == std::string::npos ? "" : text.substr(first)))};
}

// The first begin line of a kind of sub-block is kept.
void keep_first(ForcingLine& kept) {
  if (kept.line == 0) kept = current_line();
}

std::string forcing_place(const ForcingLine& f) {
  return fmt::format("  Line {} of {}: {}", f.line, card_file.path.string(), f.text);
}

// Stops the run at two lines of one boundary block that give it one forcing twice, or two
// forcings that do not go together: `what` says which, `rule` what the block takes.
[[noreturn]] void two_forcings(const BndBlockValues& blk, std::string_view what,
                               const ForcingLine& a, const ForcingLine& b, std::string_view rule) {
  const bool in_order = a.line <= b.line;
  fatal_stop(
      {fmt::format("ERROR: Two forcings for one boundary: {}", what), block_place(blk),
       forcing_place(in_order ? a : b), forcing_place(in_order ? b : a), "  " + std::string(rule)},
      ToDiag::no);
}

constexpr std::string_view kOneDischarge =
    "A discharge is given once: FLUX_CONSTANT or FLUX_CURVE, in one FLUX block";
constexpr std::string_view kOneLevel =
    "A boundary takes one water level: a constant or a curve, a series per cell (WSE_DATA), "
    "tidal or harmonic constituents, a parent simulation or a tidal database; a WSE block of "
    "WSE_OFFSET, WSE_ADJUSTMENT, WSE_OUTPUT or an order adds to it";
constexpr std::string_view kOneVelocity =
    "A boundary takes its velocities once: VEL_DATA, VEL_NEST or VEL_CONSTITUENTS";

// The current line gives the boundary a forcing of `source` in `slot` (blk.flux, blk.level or
// blk.vel). A line that names the sub-block giving the forcing (WSE_NEST and a PARENT block,
// WSE_CONSTITUENTS TIDAL and a tidal constituents block) goes with that sub-block; any other
// second forcing of the slot stops the run naming both lines.
void give_forcing(BndBlockValues& blk, std::vector<ForcingLine>& slot, Source source,
                  bool names_block) {
  ForcingLine here = current_line(source, names_block);
  for (const ForcingLine& f : slot) {
    if (f.source == source && (f.names_block || names_block)) continue;
    if (&slot == &blk.flux) two_forcings(blk, "two discharges", f, here, kOneDischarge);
    if (&slot == &blk.vel) two_forcings(blk, "two sources of velocities", f, here, kOneVelocity);
    two_forcings(blk, "two water levels", f, here, kOneLevel);
  }
  slot.push_back(std::move(here));
}

// The source of a slot's forcing (the first line's: the others go with it).
std::optional<Source> source_of(const std::vector<ForcingLine>& slot) {
  if (slot.empty()) return std::nullopt;
  return slot.front().source;
}

}  // namespace

namespace {

// The discharge's units word of a FLUX block: the block's default until a line gives one. A
// second word that means other units (the value's word against a FLUX_UNITS line, in either
// order) stops the run naming both lines; one that means the same units is taken.
struct FluxUnitsWord {
  std::string word = "m^3/s/cell";
  int line = 0;  // card line that gave the word (0: the block's default)
  // The word of the current line: a word of no flux unit stops the run naming the line.
  void give(const std::string& w, const std::string& where) {
    const int here = card_current_line_number();
    const int code = flux_units_code(w, {where, card_line_place()});
    if (line != 0 && code != flux_units_code(word, {where}))
      fatal_stop({"ERROR: Two units words for one discharge in a flux block",
                  fmt::format("  Line {} of {}: {}", line, card_file.path.string(), word),
                  fmt::format("  Line {} of {}: {}", here, card_file.path.string(), w),
                  "  Give the discharge's units once: after the value or on a FLUX_UNITS line"},
                 ToDiag::no);
    word = w;
    line = here;
  }
};

}  // namespace

void BND_FLUX_BLOCK(BndBlockValues& blk) {
  Block b({"FLUX_BOUNDARY_END", "FLUX_END"}, true);
  FluxUnitsWord units;
  const std::string where =
      fmt::format("  The FLUX_BEGIN block on line {} of {}", b.line(), card_file.path.string());
  std::string w;
  while (b.next(w)) {
    if (is_one_of(w, {"FLUX_CONSTANT", "FLUX_VALUE", "VALUE"})) {
      // The discharge, then an optional flux units word (not a unit of the unit table).
      blk.fluxconst = card_number<float>();
      card_value_check(in_range(kBoundaryDischarges, blk.fluxconst),
                       range_rule(kBoundaryDischarges) + " (in the block's flux units)");
      const auto items = list_items(card_current_line());
      // A units word (not a comment) is the line's last value.
      if (items.size() >= 3 && !items[2].null) {
        const std::string& u = items[2].text;
        if (u.empty() || (u[0] != '!' && u[0] != '#')) {
          card_line_whole(3);
          units.give(u, where);
        }
      }
      blk.fluxtype = 1;
      give_forcing(blk, blk.flux, Source::constant, false);
    } else if (is_one_of(w, {"FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE"})) {
      // The word after the curve's file (and path) is the discharge's units word.
      std::string u;
      series_card(blk, blk.fluxfile, blk.fluxpath, &u);
      if (!u.empty()) units.give(u, where);
      blk.fluxtype = 2;
      give_forcing(blk, blk.flux, Source::curve, false);
    } else if (w == "FLUX_UNITS") {
      // One units word; a second word (not a comment) would leave one of the two unread. A line
      // without the word stops first (second_word).
      const auto items = list_items(card_current_line());
      if (items.size() < 2 || items[1].null || comment_item(items[1])) second_word();
      if (items.size() >= 3 && !items[2].null && !comment_item(items[2]))
        fatal_stop({fmt::format("ERROR: Card FLUX_UNITS takes one units word: {} {}", items[1].text,
                                items[2].text),
                    card_line_place(), "  A comment after the word begins with ! or #"},
                   ToDiag::no);
      units.give(second_word(), where);
    } else if (is_one_of(w, {"INFLOW_DIRECTION", "INFLOW_ANGLE", "ANGLE", "DIRECTION",
                             "POSITIVE_FLOW_DIRECTION"})) {
      blk.inflowdir = card_number_units<float>("deg", "deg");
    } else if (is_one_of(w, {"CONVEYANCE_COEFFICIENT", "CONVEYANCE_COEF", "CONVEYANCE"})) {
      blk.conveyance = std::min(std::max(card_real(w), 0.5f), 1.0f);
    } else if (is_one_of(w, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      blk.fluxorder = clamped_int(w, 1, 3);
    } else if (w == "TIME_SMOOTH_ITER") {
      blk.smoothiter = clamped_int(w, 0, 3);
    } else if (w == "TIME_SMOOTH_WIDTH") {
      blk.smoothwidth = clamped_int(w, 0, 9);
    } else {
      b.unknown(w);
    }
  }
  static const RequiredCard kFluxNeeds[] = {
      {"FLUX_CONSTANT",
       {"FLUX_VALUE", "VALUE", "FLUX_CURVE", "FLUX_DATA", "FLUX_TIMESERIES", "CURVE"},
       "the boundary's discharge, a value or a curve"}};
  b.require("flux", kFluxNeeds);
  blk.units = flux_units_code(units.word, {where});
}

void BND_WSE_BLOCK(BndBlockValues& blk) {
  Block b({"WSE_BOUNDARY_END", "WSE_END", "WSE_FORCING_END"}, true);
  std::string w;
  while (b.next(w)) {
    if (is_one_of(w, {"WSE_CONSTANT", "WSE_VALUE", "VALUE"})) {
      blk.wseconst = card_number_units<float>("m", "m");
      card_value_check(in_range(kBoundaryLevels, blk.wseconst), range_rule(kBoundaryLevels) + " m");
      give_forcing(blk, blk.level, Source::constant, false);
    } else if (is_one_of(w, {"WSE_CURVE", "CURVE"})) {
      series_card(blk, blk.wsefile, blk.wsepath);
      give_forcing(blk, blk.level, Source::curve, false);
    } else if (is_one_of(w, {"WSE_DATA", "WSE_DATASET", "DATASET"})) {
      series_card(blk, blk.wsefile, blk.wsepath);
      give_forcing(blk, blk.level, Source::data, false);
    } else if (is_one_of(w, {"WSE_OUTPUT", "OUTPUT"})) {
      card_switch(blk.wseout);
    } else if (is_one_of(w, {"WSE_NEST", "WSE_PARENT", "SIMULATION", "SOLUTION", "WSE_SOLUTION"})) {
      card_line_whole(1);
      give_forcing(blk, blk.level, Source::nest, true);
    } else if (w == "TIME_INTERP_ORDER") {
      blk.wseorder = clamped_int(w, 1, 3);
    } else if (w == "TIME_SMOOTH_ITER") {
      blk.smoothiter = clamped_int(w, 0, 3);
    } else if (w == "TIME_SMOOTH_WIDTH") {
      blk.smoothwidth = clamped_int(w, 0, 9);
    } else if (is_one_of(w, {"WSE_OFFSET", "OFFSET_WSE", "OFFSET"})) {
      blk.offset = card_number_units<float>("m", "m");
      card_value_check(in_range(kBoundaryLevels, blk.offset), range_rule(kBoundaryLevels) + " m");
    } else if (is_one_of(w, {"WSE_ADJUSTMENT", "ADJUSTMENT"})) {
      card_switch(blk.adjust);
    } else if (w == "WSE_GRADIENTS") {
      // Judged against the block's level at its end, whatever the order of the lines.
      std::string card;
      read_card_values(w, {&card, &blk.gradx, &blk.grady});
      blk.gradients = current_line();
    } else if (w == "WSE_CONSTITUENTS") {
      const std::string v = second_word();
      if (v == "TIDAL_CONSTITUENTS" || v == "TIDAL") {
        give_forcing(blk, blk.level, Source::tidal, true);
      } else if (v == "HARMONIC_CONSTITUENTS" || v == "HARMONIC") {
        give_forcing(blk, blk.level, Source::harmonic, true);
      } else if (v == "TIDAL_DATABASE") {
        give_forcing(blk, blk.level, Source::database, true);
      } else {
        fatal_stop({"ERROR: Invalid value " + v + " for card WSE_CONSTITUENTS", line_ref(),
                    "  Valid options are:", "    TIDAL_CONSTITUENTS", "    HARMONIC_CONSTITUENTS",
                    "    TIDAL_DATABASE"},
                   ToDiag::no, "  Press any key to continue");
      }
    } else {
      b.unknown(w);
    }
  }
}

void BND_VEL_BLOCK(BndBlockValues& blk) {
  Block b({"VEL_BOUNDARY_END", "VEL_END", "VEL_FORCING_END"}, true);
  std::string w;
  while (b.next(w)) {
    if (is_one_of(w, {"VEL_DATA", "VEL_DATASET"})) {
      series_card(blk, blk.velfile, blk.velpath);
      give_forcing(blk, blk.vel, Source::data, false);
    } else if (is_one_of(w, {"VEL_NEST", "VEL_PARENT", "SIMULATION", "SOLUTION", "VEL_SOLUTION"})) {
      card_line_whole(1);
      give_forcing(blk, blk.vel, Source::nest, true);
    } else if (is_one_of(w, {"VEL_OUTPUT", "OUTPUT"})) {
      card_switch(blk.velout);
    } else if (is_one_of(w, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      blk.velorder = clamped_int(w, 1, 3);
    } else if (w == "TIME_SMOOTH_ITER") {
      blk.smoothiter = clamped_int(w, 0, 3);
    } else if (w == "TIME_SMOOTH_WIDTH") {
      blk.smoothwidth = clamped_int(w, 0, 9);
    } else if (w == "VEL_CONSTITUENTS") {
      if (second_word() == "TIDAL_DATABASE") {
        give_forcing(blk, blk.vel, Source::database, true);
      } else {
        fatal_stop({"ERROR: Invalid value " + second_word() + " for card VEL_CONSTITUENTS",
                    line_ref(), "  Only valid options is:", "    TIDAL_DATABASE"},
                   ToDiag::no, "  Press any key to continue");
      }
    } else {
      b.unknown(w);
    }
  }
}

// The constituents are kept by name with their amplitudes (m) and phases (rad); their speeds,
// nodal factors and equilibrium arguments come from the constituent table at the start date.
void BND_TIDAL_BLOCK(BndBlockValues& blk) {
  Block b({"TIDAL_CONSTITUENTS_END", "TIDAL_END"}, true);
  ConstituentLines lines;
  blk.ncons = 0;
  std::string ampunits = "m", phaseunits = "deg";
  std::string w;
  while (b.next(w)) {
    if (w == "AMPLITUDE_UNITS") {
      ampunits = second_word();
    } else if (w == "PHASE_UNITS") {
      phaseunits = second_word();
    } else if (is_one_of(w, {"INCIDENT_ANGLE", "INCIDENT_DIRECTION"})) {
      blk.incdir = card_number_units<float>("deg", "deg");
      bnd_check_incident(blk.incdir);
    } else if (w == "CONSTITUENT") {
      std::string card, name;
      float amp = 0.0f;
      double phase = 0.0;
      read_card_values(w, {&card, &name, &amp, &phase});
      // The table's own spelling of a name written in any case.
      const int t = tidecon_index(name);
      if (t == 0)
        tidecon_unknown_stop(name, "on card " + w, line_ref() + ": " + card_current_line());
      const std::string con(tidecon_name(t));
      add_constituent(blk, con, amp, phase, 0.0);
      lines.keep(blk, con, amp, phase);
    } else {
      b.unknown(w);
    }
  }
  static const RequiredCard kTidalNeeds[] = {
      {"CONSTITUENT", {}, "the tide's constituents, one line each"}};
  b.require("tidal constituents", kTidalNeeds);
  convert_constituents(blk, 1, ampunits, phaseunits, nullptr);
  lines.check(blk, ampunits, phaseunits);
}

void BND_HARMONIC_BLOCK(BndBlockValues& blk) {
  Block b({"HARMONIC_CONSTITUENTS_END", "HARMONIC_END"}, true);
  ConstituentLines lines;
  blk.ncons = 0;
  std::string ampunits = "m", phaseunits = "deg", speedunits = "deg";
  std::string w;
  while (b.next(w)) {
    if (w == "AMPLITUDE_UNITS") {
      ampunits = second_word();
    } else if (w == "PHASE_UNITS") {
      phaseunits = second_word();
    } else if (w == "SPEED_UNITS") {
      speedunits = second_word();
    } else if (is_one_of(w, {"INCIDENT_ANGLE", "INCIDENT_DIRECTION"})) {
      blk.incdir = card_number_units<float>("deg", "deg");
      bnd_check_incident(blk.incdir);
    } else if (is_one_of(w, {"HARMONIC", "CONSTITUENT"})) {
      std::string card;
      double speed = 0.0, phase = 0.0;
      float amp = 0.0f;
      read_card_values(w, {&card, &speed, &amp, &phase});
      bnd_check_speed(speed);
      add_constituent(blk, "", amp, phase, speed);
      lines.keep(blk, "", amp, phase);
    } else {
      b.unknown(w);
    }
  }
  static const RequiredCard kHarmonicNeeds[] = {
      {"HARMONIC", {"CONSTITUENT"}, "the harmonic components, one line each"}};
  b.require("harmonic", kHarmonicNeeds);
  convert_constituents(blk, 1, ampunits, phaseunits, &speedunits);
  lines.check(blk, ampunits, phaseunits);
}

// Start times are kept as given: a date as its day number, a relative start in hours; the
// boundary initialisation relates them to the run's start date, which may come later.
void BND_PARENT_BLOCK(ParentBlockValues& par, int& order) {
  Block b({"PARENT_END", "PARENT_SIMULATION_END"}, true);
  std::string w;
  while (b.next(w)) {
    const int line = card_current_line_number();
    if (is_one_of(w, {"CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE"})) {
      std::string card, name;
      read_card_values(w, {&card, &name});
      par.ctlfile = complete_name(name);
      par.lines.ctlfile = line;
    } else if (is_one_of(w, {"GRID_FILE", "PARENT_GRID_FILE"})) {
      std::string card, name;
      read_card_values(w, {&card, &name});
      par.grdfile = complete_name(name);
      par.grdline = line;
    } else if (is_one_of(w, {"WSE_FILE", "PARENT_WSE_FILE", "WSE_OUT_FILE", "WSE_SOL_FILE"})) {
      CARD_DATASET(par.wsefile, run_def.flowpath, par.wsefile, par.wsepath);
      par.lines.wse = line;
    } else if (is_one_of(w, {"VEL_FILE", "PARENT_VEL_FILE", "VEL_OUT_FILE", "VEL_SOL_FILE"})) {
      CARD_DATASET(par.velfile, run_def.flowpath, par.velfile, par.velpath);
      par.lines.vel = line;
    } else if (is_one_of(w,
                         {"STARTING_DATE_TIME", "START_DATE_TIME", "PARENT_STARTING_DATE_TIME"})) {
      int yr = 0, mo = 0, dy = 0, hr = 0, mi = 0, se = 0;
      CARD_DATETIME(yr, mo, dy, hr, mi, se);
      par.startjd = DATE_TIME_TO_JULIAN(yr, mo, dy, hr, mi, se);
      par.toffset = -999.0;
      par.lines.start = line;
    } else if (is_one_of(w, {"RELATIVE_START_TIME", "REFERENCE_TIME", "PARENT_STARTING_TIME"})) {
      double hrs = std::numeric_limits<double>::quiet_NaN();
      int status = 0;
      CARD_VALUE_UNITS("hrs", "hrs", hrs, status);
      if (status == 1 || std::isnan(hrs))
        fatal_stop({fmt::format("ERROR: Could not read the relative start time"), line_ref()},
                   ToDiag::no);
      card_value_check(in_range(kParentStartOffsets, hrs), range_rule(kParentStartOffsets));
      par.toffset = hrs;
      par.startjd = -999.0;
      par.lines.start = line;
    } else if (is_one_of(w, {"TEMPORAL_INTERPOLATION_ORDER", "ORDER", "ORDER_INTERP"})) {
      order = clamped_int(w, 1, 3);
    } else if (is_one_of(w, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      PROJ_HORIZ_BLOCK(par.proj);
      par.lines.proj = line;
    } else {
      b.unknown(w);
    }
  }
  // The missing one of the grid and control files is found from the other.
  static const RequiredCard kParentNeeds[] = {
      {"GRID_FILE",
       {"PARENT_GRID_FILE", "CONTROL_FILE", "PARENT_CONTROL_FILE", "PARENT_CTL_FILE", "CTL_FILE"},
       "the parent simulation's grid or control file"}};
  b.require("parent", kParentNeeds);
}

void BND_TIDEDB_BLOCK(int& ntc, Array1<std::string>& tcnames, std::string& dbname,
                      std::string& dbpath, proj_type& proj, int& smoothiter, int& smoothwidth) {
  Block b({"TIDAL_DATABASE_END", "DATABASE_END"}, true);
  bool list_given = ntc > 0;
  std::string w;
  while (b.next(w)) {
    if (w == "CONSTITUENTS") {
      // CONSTITUENTS n name ... name, all on the card's own line.
      std::string card;
      int n = 0;
      read_card_values(w, {&card, &n});
      const auto items = list_items(card_current_line());
      std::vector<std::string> names;
      for (std::size_t m = 2; m < items.size(); ++m) {
        if (comment_item(items[m])) break;
        // A name of the table written in another case takes the table's spelling.
        const int t = tidecon_index(items[m].text);
        names.push_back(t > 0 ? std::string(tidecon_name(t)) : items[m].text.substr(0, 6));
      }
      if (n < 0 || static_cast<std::size_t>(n) != names.size()) {
        con_line("");
        fatal_stop({fmt::format("ERROR: The CONSTITUENTS card gives {} constituents and {} names",
                                n, names.size()),
                    line_ref()},
                   ToDiag::no);
      }
      if (list_given)
        warn({"WARNING: A second CONSTITUENTS card replaces the first", line_ref()}, ToDiag::no);
      list_given = true;
      ntc = n;
      tcnames.resize(n);
      for (int k = 1; k <= n; ++k) tcnames(k) = names[static_cast<std::size_t>(k - 1)];
    } else if (is_one_of(w, {"TIDAL_DATABASE_NAME", "DATABASE_NAME", "NAME"})) {
      std::string card, name;
      read_card_values(w, {&card, &name});
      dbname = name.substr(0, 10);
    } else if (is_one_of(w, {"TIDAL_DATABASE_PATH", "DATABASE_PATH", "PATH"})) {
      std::string card, path;
      read_card_values(w, {&card, &path});
      path = std::string(trim_trailing(path));
      if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
      dbpath = path;
    } else if (is_one_of(w, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      PROJ_HORIZ_BLOCK(proj);
    } else if (is_one_of(w, {"SMOOTHING_ITERATIONS", "SMOOTH_ITERATIONS", "SMOOTHING_ITER"})) {
      std::string card;
      read_card_values(w, {&card, &smoothiter});
    } else if (is_one_of(w, {"SMOOTHING_WIDTH", "SMOOTH_WIDTH"})) {
      std::string card;
      read_card_values(w, {&card, &smoothwidth});
      if (smoothwidth % 2 != 0) ++smoothwidth;
    } else {
      b.unknown(w);
    }
  }
  // The files' directory defaults to the card file's; only the grid databases choose their
  // constituents by name.
  static const RequiredCard kDatabaseNeeds[] = {
      {"NAME", {"TIDAL_DATABASE_NAME", "DATABASE_NAME"}, "the name of the tidal database"}};
  b.require("tidal database", kDatabaseNeeds);
  static const RequiredCard kGridDatabaseNeeds[] = {
      {"CONSTITUENTS", {}, "the constituents to read from a LEPROVOST or FES database"}};
  if (!list_given && (dbname.starts_with("LEPROVOST") || dbname.starts_with("FES")))
    b.require("tidal database", kGridDatabaseNeeds);
}

namespace {

constexpr std::string_view kVelocityWithLevel =
    "Velocities per cell (VEL_DATA) go with levels per cell (WSE_DATA), or alone (the levels "
    "then come from the cell-string file); a parent's (VEL_NEST) with its levels, a tidal "
    "database's (VEL_CONSTITUENTS) with its levels";

// The kind of boundary a block states, from the forcing its lines give in whatever order: 0
// when it gives none. Velocities that do not go with the level stop the run naming both lines.
int block_kind(BndBlockValues& blk) {
  const auto level = source_of(blk.level), vel = source_of(blk.vel);
  if (level && vel && *level != *vel)
    two_forcings(blk, "velocities that do not go with its water level", blk.level.front(),
                 blk.vel.front(), kVelocityWithLevel);
  // A VEL block asks a parent or a tidal database for its velocities too.
  const bool with_vel = blk.vel_block.line != 0;
  switch (level.value_or(vel.value_or(Source::constant))) {
    case Source::constant:
    case Source::curve:
      return level ? kBndWse : 0;
    case Source::data:
      return vel ? kBndMwsevel : kBndMwse;
    case Source::tidal:
    case Source::harmonic:
      blk.tidal = *level == Source::tidal;
      return kBndTidal;
    case Source::nest:
      return with_vel ? kBndNestWsevel : kBndNestWse;
    case Source::database:
      return with_vel ? kBndTdbWsevel : kBndTdbWse;
  }
  return 0;
}

// A discharge and a level or velocity in one block stop the run naming the FLUX block's line
// and the first line of the other.
void check_flux_alone(const BndBlockValues& blk) {
  if (blk.flux_block.line == 0) return;
  std::vector<const ForcingLine*> others = {&blk.wse_block, &blk.vel_block};
  if (!blk.level.empty()) others.push_back(&blk.level.front());
  if (!blk.vel.empty()) others.push_back(&blk.vel.front());
  const ForcingLine* other = nullptr;
  for (const ForcingLine* f : others)
    if (f->line != 0 && (!other || f->line < other->line)) other = f;
  if (!other) return;
  const bool flux_first = blk.flux_block.line < other->line;
  fatal_stop({"ERROR: Invalid boundary specification",
              "  Cannot specify both flux and wse/vel conditions", "  at the same boundary",
              block_place(blk), forcing_place(flux_first ? blk.flux_block : *other),
              forcing_place(flux_first ? *other : blk.flux_block)},
             ToDiag::no, "  Press any key to continue.");
}

// Each series file the record will read is of a kind its card reads: the stop names the
// line the user wrote and the boundary, here rather than when the file is read.
void check_series_files(const BndBlockValues& blk) {
  const auto blank = [](const std::string& s) { return trim_trailing(s).empty(); };
  const auto check = [&blk](const std::string& file, std::string_view card, const ForcingLine& at,
                            const char* note) {
    std::vector<std::string> where = {forcing_place(at), block_place(blk)};
    if (note) where.emplace_back(note);
    bnd_series_file_check(std::string(trim_trailing(file)), card, where);
  };
  switch (blk.kind) {
    case kBndFlux:
      if (blk.fluxtype == 2)
        check(blank(blk.fluxfile) ? blk.bidfile : blk.fluxfile, "FLUX_CURVE", blk.flux.front(),
              nullptr);
      break;
    case kBndWse:
      if (!blank(blk.wsefile)) check(blk.wsefile, "WSE_CURVE", blk.level.front(), nullptr);
      break;
    case kBndMwse:
    case kBndMwsevel:
      if (!blk.level.empty())
        check(blank(blk.wsefile) ? blk.bidfile : blk.wsefile, "WSE_DATA", blk.level.front(),
              nullptr);
      else
        check(blk.bidfile, "VEL_DATA", blk.vel.front(),
              "  Without WSE_DATA the levels of a VEL_DATA boundary are read from its "
              "cell-string file");
      if (blk.kind == kBndMwsevel)
        check(blank(blk.velfile) ? blk.bidfile : blk.velfile, "VEL_DATA", blk.vel.front(), nullptr);
      break;
    default:
      break;
  }
}

}  // namespace

void BND_BLOCK_CARDS() {
  BndBlockValues blk;
  blk.begin_line = card_current_line_number();
  Block b({"BOUNDARY_END"}, false);
  std::string w;
  while (b.next(w)) {
    if (w == "NAME") {
      // The name labels the boundary in messages.
      card_line_whole(2);
      const auto items = list_items(card_current_line());
      if (items.size() >= 2 && !items[1].null && !comment_item(items[1])) blk.name = items[1].text;
    } else if (w == "CELLSTRING" || w == "NODESTRING") {
      CARD_BNDID_FILE(run_def.flowpath, blk.bidfile, blk.bidpath, blk.id);
      blk.strtype = w == "CELLSTRING" ? 1 : 2;
      blk.string_line = current_line();
    } else if (is_one_of(w, {"FLUX_BEGIN", "FLUX_BOUNDARY_BEGIN"})) {
      keep_first(blk.flux_block);
      BND_FLUX_BLOCK(blk);
    } else if (is_one_of(w, {"WSE_BEGIN", "WSE_BOUNDARY_BEGIN", "WSE_FORCING_BEGIN"})) {
      keep_first(blk.wse_block);
      BND_WSE_BLOCK(blk);
    } else if (w == "VEL_BEGIN") {
      keep_first(blk.vel_block);
      BND_VEL_BLOCK(blk);
    } else if (is_one_of(w, {"TIDAL_CONSTITUENTS_BEGIN", "TIDAL_BEGIN"})) {
      give_forcing(blk, blk.level, Source::tidal, false);
      BND_TIDAL_BLOCK(blk);
    } else if (is_one_of(w, {"HARMONIC_CONSTITUENTS_BEGIN", "HARMONIC_BEGIN"})) {
      give_forcing(blk, blk.level, Source::harmonic, false);
      BND_HARMONIC_BLOCK(blk);
    } else if (is_one_of(w, {"PARENT_BEGIN", "PARENT_SIMULATION_BEGIN"})) {
      give_forcing(blk, blk.level, Source::nest, false);
      BND_PARENT_BLOCK(blk.parent, blk.wseorder);
      blk.parent_seen = true;
    } else if (is_one_of(w, {"TIDAL_DATABASE_BEGIN", "DATABASE_BEGIN"})) {
      give_forcing(blk, blk.level, Source::database, false);
      BND_TIDEDB_BLOCK(blk.ntc, blk.tcnames, blk.dbname, blk.dbpath, blk.dbproj, blk.tdbsmoothiter,
                       blk.tdbsmoothwidth);
      blk.tdb_seen = true;
    } else if (is_one_of(w, {"SALINITY_BLOCK", "SALT_BLOCK", "SAL_BLOCK"})) {
      // Claimed by the block and passed over: the salinity boundary values have cards of
      // their own.
    } else {
      b.unknown(w);
    }
  }
  static const RequiredCard kBoundaryNeeds[] = {
      {"CELLSTRING", {"NODESTRING"}, "the string of cells (or mesh nodes) it opens"}};
  b.require("boundary", kBoundaryNeeds);
  check_flux_alone(blk);
  blk.kind = blk.flux.empty() ? block_kind(blk) : kBndFlux;
  if (blk.gradients.line != 0 && (blk.kind == kBndMwse || blk.kind == kBndMwsevel))
    fatal_stop({"ERROR: Cannot specify wse gradients for ", "       nested boundary conditions.",
                block_place(blk), forcing_place(blk.level.front()), forcing_place(blk.gradients)},
               ToDiag::no, "  Press any key to continue.");
  // A level taken from a parent simulation or a tidal database, or given by constituents,
  // needs the block that gives it.
  static const RequiredCard kNestNeeds[] = {
      {"PARENT_BEGIN", {"PARENT_SIMULATION_BEGIN"}, "the parent simulation of its nested levels"}};
  if ((blk.kind == kBndNestWse || blk.kind == kBndNestWsevel) && !blk.parent_seen)
    b.require("boundary", kNestNeeds);
  static const RequiredCard kDatabaseBlockNeeds[] = {
      {"TIDAL_DATABASE_BEGIN", {"DATABASE_BEGIN"}, "the tidal database of its levels"}};
  if ((blk.kind == kBndTdbWse || blk.kind == kBndTdbWsevel) && !blk.tdb_seen)
    b.require("boundary", kDatabaseBlockNeeds);
  static const RequiredCard kConstituentBlockNeeds[] = {
      {"TIDAL_CONSTITUENTS_BEGIN",
       {"TIDAL_BEGIN", "HARMONIC_CONSTITUENTS_BEGIN", "HARMONIC_BEGIN"},
       "the constituents of its levels"}};
  if (blk.kind == kBndTidal && blk.ncons == 0) b.require("boundary", kConstituentBlockNeeds);
  // A dataset path given before the CELLSTRING line lies in the boundary-ID file, as one given
  // after it.
  const std::pair<std::string*, const std::string*> datasets[] = {
      {&blk.fluxfile, &blk.fluxpath}, {&blk.wsefile, &blk.wsepath}, {&blk.velfile, &blk.velpath}};
  for (const auto& [file, path] : datasets)
    if (trim_trailing(*file).empty() && !trim_trailing(*path).empty()) *file = blk.bidfile;
  if (blk.parent_seen && blk.wse_block.line == 0)
    con_lines({"WARNING: WSE block not specified for nested BC", block_place(blk)});
  if (blk.tdb_seen && blk.wse_block.line == 0)
    con_lines({"WARNING: WSE block not specified for tidal database BC", block_place(blk)});
  if (blk.kind == 0) {
    warn({fmt::format("WARNING: The boundary block on line {} of {} gives no forcing",
                      blk.begin_line, card_file.path.string()),
          "         No boundary is made of it."},
         ToDiag::no);
    return;
  }
  check_series_files(blk);
  append_record(blk);
}

void BND_CARDS(const std::string& card, bool& found) {
  found = true;
  if (card == "BOUNDARY_BEGIN") {
    BND_BLOCK_CARDS();
    return;
  }
  found = bnd_older_cards(card);
}

namespace {

// The line that gives the block its forcing: the first forcing card of its kind, else the
// first sub-block's begin line.
const ForcingLine& forcing_of(const BndBlockValues& blk) {
  for (const auto* lines : {&blk.flux, &blk.level, &blk.vel})
    if (!lines->empty() && (blk.kind == kBndFlux) == (lines == &blk.flux)) return lines->front();
  for (const auto* f : {&blk.flux_block, &blk.wse_block, &blk.vel_block})
    if (f->line != 0) return *f;
  return blk.string_line;
}

template <class Rec>
void fill_string(Rec& r, const BndBlockValues& blk) {
  r.id = blk.id;
  r.strtype = blk.strtype;
  r.bidfile = blk.bidfile;
  r.bidpath = blk.bidpath;
  r.name = blk.name;
  r.origin = {block_place(blk), forcing_place(blk.string_line)};
  r.line = blk.begin_line;
  const ForcingLine& f = forcing_of(blk);
  if (f.line != blk.string_line.line) r.origin.push_back(forcing_place(f));
}

template <class Rec>
void fill_database(Rec& r, const BndBlockValues& blk) {
  r.dbname = blk.dbname;
  r.dbpath = blk.dbpath;
  r.proj = blk.dbproj;
  r.smoothiter = blk.tdbsmoothiter;
  r.smoothwidth = blk.tdbsmoothwidth;
  r.ntc = blk.ntc;
  r.tcnames.resize(blk.ntc);
  for (int k = 1; k <= blk.ntc; ++k) r.tcnames(k) = blk.tcnames(k);
}

template <class T>
void copy_list(Array1<T>& to, const Array1<T>& from, int n) {
  to.resize(n);
  for (int k = 1; k <= n; ++k) to(k) = from(k);
}

void append_record(const BndBlockValues& blk) {
  auto& b = bnd_def;
  auto blank = [](const std::string& s) { return trim_trailing(s).empty(); };
  switch (blk.kind) {
    case kBndFlux: {
      auto& r = bnd_append<flux_bnd_type>(b);
      fill_string(r, blk);
      r.fluxtype = blk.fluxtype;
      if (blk.fluxtype == 1) {
        r.fluxconst = blk.fluxconst;
      } else {
        r.datafile = blank(blk.fluxfile) ? blk.bidfile : blk.fluxfile;
        r.datapath = blank(blk.fluxfile) ? blk.bidpath : blk.fluxpath;
      }
      r.inflowdir = blk.inflowdir;
      r.conveyance = blk.conveyance;
      r.units = blk.units;
      r.order = blk.fluxorder;
      r.smoothwidth = blk.smoothwidth;
      r.smoothiter = blk.smoothiter;
      break;
    }
    case kBndTidal: {
      auto& r = bnd_append<tidal_bnd_type>(b);
      fill_string(r, blk);
      r.incdir = blk.incdir;
      r.offset = blk.offset;
      r.gradx = blk.gradx;
      r.grady = blk.grady;
      r.ncons = blk.ncons;
      r.adjust = blk.adjust;
      if (blk.ncons > 0) {
        r.tidal = blk.tidal;
        copy_list(r.amp, blk.amp, blk.ncons);
        copy_list(r.phase, blk.phase, blk.ncons);
        copy_list(r.speed, blk.speed, blk.ncons);
        r.nodalf.resize(blk.ncons, 1.0f);
        r.eqarg.resize(blk.ncons, 0.0);
        if (blk.tidal) copy_list(r.conname, blk.conname, blk.ncons);
      }
      break;
    }
    case kBndWse: {
      auto& r = bnd_append<wse_bnd_type>(b);
      fill_string(r, blk);
      r.wseconst = blk.wseconst;
      r.datafile = blk.wsefile;
      r.datapath = blk.wsepath;
      r.offset = blk.offset;
      r.gradx = blk.gradx;
      r.grady = blk.grady;
      r.order = blk.wseorder;
      r.smoothwidth = blk.smoothwidth;
      r.smoothiter = blk.smoothiter;
      r.adjust = blk.adjust;
      break;
    }
    case kBndMwse: {
      auto& r = bnd_append<mwse_bnd_type>(b);
      fill_string(r, blk);
      r.wsefile = blank(blk.wsefile) ? blk.bidfile : blk.wsefile;
      r.wsepath = blank(blk.wsefile) ? blk.bidpath : blk.wsepath;
      r.order = blk.wseorder;
      r.smoothwidth = blk.smoothwidth;
      r.smoothiter = blk.smoothiter;
      r.offset = blk.offset;
      break;
    }
    case kBndMwsevel: {
      auto& r = bnd_append<mwsevel_bnd_type>(b);
      fill_string(r, blk);
      r.wsefile = blank(blk.wsefile) ? blk.bidfile : blk.wsefile;
      r.wsepath = blank(blk.wsefile) ? blk.bidpath : blk.wsepath;
      r.velfile = blank(blk.velfile) ? blk.bidfile : blk.velfile;
      r.velpath = blank(blk.velfile) ? blk.bidpath : blk.velpath;
      r.order = blk.wseorder;
      r.smoothwidth = blk.smoothwidth;
      r.smoothiter = blk.smoothiter;
      r.offset = blk.offset;
      break;
    }
    case kBndNestWse: {
      const int parent = blk.parent_seen ? BND_PARENT_ATTACH(blk, kBndNestWse) : 0;
      auto& r = bnd_append<nest_wse_bnd_type>(b);
      fill_string(r, blk);
      r.parent = parent;
      r.order = blk.wseorder;
      r.offset = blk.offset;
      r.wseout = blk.wseout;
      break;
    }
    case kBndNestWsevel: {
      const int parent = blk.parent_seen ? BND_PARENT_ATTACH(blk, kBndNestWsevel) : 0;
      auto& r = bnd_append<nest_wsevel_bnd_type>(b);
      fill_string(r, blk);
      r.parent = parent;
      r.order = blk.wseorder;
      r.offset = blk.offset;
      r.wseout = blk.wseout;
      r.velorder = blk.velorder;
      r.velout = blk.velout;
      break;
    }
    case kBndTdbWse: {
      auto& r = bnd_append<tdb_wse_bnd_type>(b);
      fill_string(r, blk);
      fill_database(r, blk);
      r.offset = blk.offset;
      r.wseout = blk.wseout;
      break;
    }
    case kBndTdbWsevel: {
      auto& r = bnd_append<tdb_wsevel_bnd_type>(b);
      fill_string(r, blk);
      fill_database(r, blk);
      r.offset = blk.offset;
      r.wseout = blk.wseout;
      r.velout = blk.velout;
      break;
    }
    default:
      break;
  }
}

}  // namespace

}  // namespace zor
