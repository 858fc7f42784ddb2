// The single-line boundary cards, each naming a boundary-ID file and the string's ID in it:
//
//   QDRIVER_CELLSTRING        bay.h5 "Boundaries/Inflow"   flux, series from the same file
//   HDRIVER_CELLSTRING        bay.h5 "Boundaries/Sea"      water level, series from the file
//   MULTI_HDRIVER_CELLSTRING  file id                      a level series per cell
//   MULTI_VDRIVER_CELLSTRING  file id                      level and velocity series per cell
//   CROSS-SHORE_CELLSTRING    file id                      cross-shore string (with waves)
//   TIDAL_CELLSTRING          file id    + a TIDAL_CONSTITUENTS_BEGIN list (before or after)
//   HARMONIC_CELLSTRING       file id    + a HARMONIC_BEGIN list (before or after)
//   TIDAL_CORRECTIONS         ON|OFF     nodal factors and equilibrium arguments for the last
//                                        tidal boundary
//
// A tidal or harmonic string and its list may come in either order. `tread` marks a string
// that waits for its list, `tide_read` a list that waits for its string; the boundary
// initialisation stops on a string that never got its list.
//
// The lists:
//   TIDAL_CONSTITUENTS_BEGIN          HARMONIC_BEGIN
//     M2  0.80  0.0                     semi  0.50  30.0  0.5
//     K1  0.10  120.0                   (label, amplitude m, phase deg, speed in half
//   TIDAL_CONSTITUENTS_END              cycles per hour: 0.5 is 90 deg/h)
//                                     HARMONICS_END
// Lines beginning with "!" or "#" are comments. A list ends at its end card, which stays for
// the card loop, or at a line that is not a list line, which also stays for the card loop
// (with a warning). An unknown constituent is passed over with a warning; a list that runs to
// the end of the file stops the run.
#include "boundary/bnd_older_cards.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/feature.h"
#include "forcing/feature.h"
#include "forcing/tidal_constituents.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

std::string where() {
  return fmt::format("  Line {} of {}", card_current_line_number(), card_file.path.string());
}

// Boundary-ID file, ID text and ID of the current cell-string card into the record.
void read_string(bnd_string_fields& r) {
  CARD_BNDID_FILE(run_def.flowpath, r.bidfile, r.bidpath, r.id);
  r.strtype = 1;
  r.origin = {card_line_place()};
  r.line = card_current_line_number();
}

// The tidal record read last (there is one).
tidal_bnd_type& last_tidal() {
  auto tide = bnd_records<tidal_bnd_type>(bnd_def);
  return tide.recs(tide.n);
}

// The record a constituent list fills: the one whose string waits for it, else a new one.
tidal_bnd_type& list_record() {
  auto& b = bnd_def;
  return b.tread ? last_tidal() : bnd_append<tidal_bnd_type>(b);
}

// Every constituent of the record has its name (a harmonic list gives none).
bool has_names(const tidal_bnd_type& r) { return r.conname.size() >= r.ncons; }

// Speeds of named constituents (rad/h) from the constituent table. The speeds are the same in
// every year, so any year of the table serves; the start year may not be known yet.
void table_speeds(tidal_bnd_type& r) {
  Array1<std::string> names;
  Array1<float> speeds, nodal, eqarg;
  Array1<int> species;
  TIDAL_CONSTITUENTS(tidecon_first_year, names, speeds, species, nodal, eqarg);
  for (int k = 1; k <= r.ncons; ++k) {
    const int t = tidecon_index(r.conname(k));
    if (t > 0) r.speed(k) = static_cast<double>(speeds(t)) * kDegToRadD;
  }
}

// Reading of one list (CardBlock): the next list line, passing over comment and blank lines,
// up to the list's end card. The end card may be left out: a line that does not hold the
// wanted values ends the list and is stepped back over, so that the card loop reads it next,
// with a warning.
class ListLines {
 public:
  // Made on the list's begin line, which holds its word alone (a comment may follow).
  ListLines(std::string begin, std::initializer_list<std::string_view> end_cards)
      : begin_(std::move(begin)), block_(end_cards) {}

  // The next line's text, or false at the list's end card.
  bool next(std::string& text) {
    std::string word;
    if (!block_.next_open(word)) return false;
    text = card_current_line();
    return true;
  }

  // Leaves the current line, which is not a list line, to the card loop, with a warning.
  void end_before() {
    warn({fmt::format("WARNING: The {} list ends at a line that is not a list line", begin_),
          where(), fmt::format("  Line: {}", card_current_line()), "  The line is read as a card."},
         ToDiag::no);
    --card_file.current;
  }

 private:
  std::string begin_;
  CardBlock block_;
};

[[noreturn]] void tidal_string_with_harmonics() {
  fatal_stop({"ERROR: A TIDAL_CELLSTRING string cannot be paired with a harmonic list", where(),
              "  A harmonic list has no constituent names, so no nodal factors and",
              "  equilibrium arguments; use HARMONIC_CELLSTRING with it."},
             ToDiag::no);
}

}  // namespace

namespace constituent_checks {

constexpr double kOneTurn = 360.0;

// Stops at a constituent line when a value lies outside `range`: "ERROR: Invalid <what>
// <value> on card <card>", then the range's rule and the line.
void stop_outside(const ReadRange& range, double value, std::string_view what, const CardRef& ref,
                  std::string_view after = {}) {
  if (in_range(range, value)) return;
  fatal_stop({fmt::format("ERROR: Invalid {} {} on card {}", what, ref.value, ref.card),
              "  " + range_rule(range) + std::string(after), ref.place});
}

// The current card line with `value` as its value as written.
CardRef current_line(double value) {
  return {list_items(card_current_line())[0].text, fmt::format("{:g}", value), card_line_place()};
}

}  // namespace constituent_checks

// " (converted from <units>)" after a rule, for a value written in other units than the rule's.
std::string converted_from(std::string_view units, std::string_view rule_units) {
  if (units.empty() || units == rule_units) return {};
  return fmt::format(" (converted from {})", units);
}

void bnd_check_amplitude(float amp, const CardRef& ref, std::string_view units) {
  using namespace constituent_checks;
  stop_outside(kTidalAmplitudes, amp, "amplitude", ref, converted_from(units, "m"));
}
void bnd_check_amplitude(float amp) {
  bnd_check_amplitude(amp, constituent_checks::current_line(amp));
}

void bnd_check_phase(double phase, const CardRef& ref, std::string_view units) {
  using namespace constituent_checks;
  stop_outside(kTidalPhases, phase, "phase", ref, converted_from(units, "deg"));
}
void bnd_check_phase(double phase) {
  bnd_check_phase(phase, constituent_checks::current_line(phase));
}

// A harmonic speed as written on the current card line (degrees an hour, or units given in the
// block; half cycles an hour in the older list): no tide, seiche or harbour oscillation turns
// faster than once a second, 1.296e6 degrees an hour, so a speed beyond it is a mistyped value.
void bnd_check_speed(double speed) {
  using namespace constituent_checks;
  constexpr float kOneTurnASecond = static_cast<float>(kOneTurn * 3600.0);
  constexpr ReadRange kSpeeds{"A speed", kOneTurnASecond};
  stop_outside(kSpeeds, speed, "speed", current_line(speed),
               " (one turn a second, in degrees an hour)");
}

// The direction a tide comes from, in degrees clockwise from north.
void bnd_check_incident(double direction) {
  using namespace constituent_checks;
  stop_outside(kDirections, direction, "incident angle", current_line(direction));
}

void BND_TIDAL_CONST_READ() {
  ListLines list("TIDAL_CONSTITUENTS_BEGIN", {"TIDAL_CONSTITUENTS_END"});
  Array1<std::string> names;
  Array1<float> amps;
  Array1<double> phases;
  int n = 0;
  std::string text;
  while (list.next(text)) {
    std::string word;
    float amp = 0.0f;
    double phase = 0.0;
    const int status = list_read(text, {&word, &amp, &phase});
    card_line_whole(status, 3);
    if (status != 0) {
      list.end_before();
      break;
    }
    bnd_check_amplitude(amp);
    bnd_check_phase(phase);
    // The table's own spelling of a name written in any case.
    const int t = tidecon_index(word);
    if (t == 0)
      tidecon_unknown_stop(word, "in the TIDAL_CONSTITUENTS_BEGIN list",
                           where() + ": " + card_current_line());
    const std::string con(tidecon_name(t));
    int k = 1;
    while (k <= n && names(k) != con) ++k;
    if (k <= n) {
      warn({fmt::format("WARNING: Constituent {} given twice; the later line is used", con),
            where()},
           ToDiag::no);
    } else {
      n = k;
      names.resize_keep(n);
      amps.resize_keep(n);
      phases.resize_keep(n);
    }
    names(k) = con;
    amps(k) = amp;
    phases(k) = phase;
  }
  tidal_bnd_type& r = list_record();
  r.ncons = n;
  r.amp.resize(n);
  r.phase.resize(n);
  r.speed.resize(n);
  r.conname.resize(n);
  r.nodalf.resize(n, 1.0f);  // nodal factors and equilibrium arguments of the start year come
  r.eqarg.resize(n, 0.0);    // with the boundary set-up
  for (int k = 1; k <= n; ++k) {
    r.conname(k) = names(k);
    r.amp(k) = amps(k);
    r.phase(k) = phases(k) * kDegToRadD;
  }
  table_speeds(r);
  con_line("Tidal Constituents read");
}

void BND_HARMONIC_READ() {
  auto& b = bnd_def;
  if (b.tread && last_tidal().tidal) tidal_string_with_harmonics();
  ListLines list("HARMONIC_BEGIN", {"HARMONICS_END", "HARMONIC_COMPONENTS_END"});
  Array1<float> amps;
  Array1<double> phases, speeds;
  int n = 0;
  std::string text;
  while (list.next(text)) {
    std::string word;
    float amp = 0.0f;
    double phase = 0.0, halfcycles = 0.0;
    const int status = list_read(text, {&word, &amp, &phase, &halfcycles});
    card_line_whole(status, 4);
    if (status != 0) {
      list.end_before();
      break;
    }
    bnd_check_amplitude(amp);
    bnd_check_phase(phase);
    bnd_check_speed(halfcycles);
    ++n;
    amps.resize_keep(n);
    phases.resize_keep(n);
    speeds.resize_keep(n);
    amps(n) = amp;
    phases(n) = phase * kDegToRadD;
    speeds(n) = halfcycles * 180.0 * kDegToRadD;
  }
  tidal_bnd_type& r = list_record();
  r.tidal = false;
  r.ncons = n;
  r.amp.resize(n);
  r.phase.resize(n);
  r.speed.resize(n);
  r.conname.resize(0);
  r.nodalf.resize(0);
  r.eqarg.resize(0);
  for (int k = 1; k <= n; ++k) {
    r.amp(k) = amps(k);
    r.phase(k) = phases(k);
    r.speed(k) = speeds(k);
  }
  con_line("Harmonic components read");
}

bool bnd_older_cards(const std::string& card) {
  auto& b = bnd_def;
  if (card == "QDRIVER_CELLSTRING") {
    auto& r = bnd_append<flux_bnd_type>(b);
    read_string(r);
    r.datafile = r.bidfile;
    r.datapath = r.bidpath;
  } else if (card == "HDRIVER_CELLSTRING") {
    auto& r = bnd_append<wse_bnd_type>(b);
    read_string(r);
    r.datafile = r.bidfile;
    r.datapath = r.bidpath;
  } else if (card == "MULTI_HDRIVER_CELLSTRING") {
    auto& r = bnd_append<mwse_bnd_type>(b);
    read_string(r);
    r.wsefile = r.bidfile;
    r.wsepath = r.bidpath;
  } else if (card == "MULTI_VDRIVER_CELLSTRING" || card == "MULTI_HVDRIVER_CELLSTRING") {
    auto& r = bnd_append<mwsevel_bnd_type>(b);
    read_string(r);
    r.wsefile = r.velfile = r.bidfile;
    r.wsepath = r.velpath = r.bidpath;
  } else if (card == "CROSS-SHORE_CELLSTRING" || card == "CROSS_SHORE_CELLSTRING") {
    read_string(bnd_append<xshore_bnd_type>(b));
  } else if (card == "TIDAL_CELLSTRING" || card == "HARMONIC_CELLSTRING") {
    const bool list_waits = b.tide_read;
    // The list that follows pairs with this string; the waiting one keeps no constituent.
    if (b.tread)
      warn({"WARNING: A tidal cell string comes before the list of the previous one", where(),
            "  The previous string gets no constituents."},
           ToDiag::no);
    auto& r = list_waits ? last_tidal() : bnd_append<tidal_bnd_type>(b);
    const bool tidal = card == "TIDAL_CELLSTRING";
    // A waiting harmonic list has no names to take nodal factors and arguments for.
    if (list_waits && tidal && !r.tidal) tidal_string_with_harmonics();
    read_string(r);
    r.tidal = tidal;
    b.tread = !list_waits;
    b.tide_read = false;
  } else if (card == "TIDAL_CONSTITUENTS_BEGIN" || card == "HARMONIC_BEGIN") {
    const bool string_waits = b.tread;
    // A waiting list could never get its string: the next string pairs with the last list.
    if (b.tide_read)
      fatal_stop({"ERROR: A constituent list follows another list that has no cell string", where(),
                  "  Give each list its TIDAL_CELLSTRING or HARMONIC_CELLSTRING card."},
                 ToDiag::no);
    b.tide_read = true;
    if (card == "TIDAL_CONSTITUENTS_BEGIN") {
      BND_TIDAL_CONST_READ();
    } else {
      BND_HARMONIC_READ();
    }
    if (string_waits) b.tread = b.tide_read = false;
  } else if (card == "TIDAL_CONSTITUENTS_END" || card == "HARMONICS_END" ||
             card == "HARMONIC_COMPONENTS_END") {
    // The end card of a constituent list that has ended at it: taken by the list's reader,
    // so met here only out of place, and let be.
  } else if (card == "TIDAL_CORRECTIONS") {
    if (bnd_records<tidal_bnd_type>(b).n == 0) {
      warn({"WARNING: TIDAL_CORRECTIONS comes before any tidal boundary and is ignored", where()},
           ToDiag::no);
      return true;
    }
    auto& r = last_tidal();
    bool on = r.tidal;
    int status = 0;
    CARD_ONOFF(on, status);
    if (status != 0) return true;
    // A string still waiting for its list gets its names with the list.
    if (on && !b.tread && !has_names(r))
      fatal_stop({"ERROR: TIDAL_CORRECTIONS ON for a boundary without constituent names", where(),
                  "  Nodal factors and equilibrium arguments need named tidal constituents."},
                 ToDiag::no);
    r.tidal = on;
    // Plain harmonic evaluation of named constituents needs their speeds now.
    if (!on && has_names(r)) table_speeds(r);
  } else {
    return false;
  }
  return true;
}

}  // namespace zor
