// Structure cards, the culvert block, the check that maps the cell references and fits the bed
// to the structures, and the structures summary.
//
//   TIDE_GATE  2  1 3  101 102 205  1.0 1.0 0.5  1 0.6 0.6 1.0 -1.0 1  3 0.6 0.6 1.0 -1.0 2
//              n  cumulative cells  cell ids     factors       dir C1 C2 H sill kind (per gate)
//   TIDE_GATE_OPERATION_SCHEDULE  1 3  3 3  2.0 12.0 3.0
//                                 modes cumulative values  values (h)
//   WEIR       1  2  40 41  1.0 1.0  2 0 1.0 1.0 0.5 1
//   RUBBLE_MOUND  1  2  60 61  0.5 0.4 1          rock diameter, porosity, method
//   CULVERT_BEGIN
//     NUMBER_CULVERTS 1
//     CELLS 12 57
//     ...
//   CULVERT_END
//
// Every card is read from its own line; a count, a value or a code that cannot be right stops
// the run with a message naming the card, the line and the value.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "flow/hydro_def.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "structures/feature.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/gravity.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

// The largest size of a structure (m): the widths, heights and radii of gate, weir and culvert
// openings and the lengths of culvert barrels stay far below 10 km; a larger one is a mistyped
// or wrongly scaled input.
constexpr float kLargestStructureSize = 1.0e4f;
// Sills, crests and culvert inverts are bed levels (m, positive up): they lie within the levels
// a grid's bed can take (its depths' range).
constexpr ReadRange kStructureLevels{"A structure level", kGridDepths.limit};
// Outflow angles of culvert ends (degrees): an angle is given within one turn.
constexpr ReadRange kOutflowAngles{"An outflow angle", 360.0f};
// Entry and exit loss coefficients of culverts (of the velocity head): about 0.2 to 1 at built
// inlets and outlets; below 0 a loss would drive the flow, and beyond 100 a culvert passes
// almost nothing, which no entry or exit does.
constexpr ReadRange kHeadLosses{"A head loss coefficient", 100.0f, 0.0f};
// Darcy friction factors of culvert barrels: the Moody chart ends near 0.1 (a fully rough barrel
// of relative roughness 0.05 has 0.072); a factor above 1, ten times that, is no barrel's but a
// mistyped or wrongly scaled value (40 for 0.04 shuts the culvert), and below 0 the friction
// would drive the flow.
constexpr ReadRange kDarcyFactors{"A Darcy friction factor", 1.0f, 0.0f};
// Manning coefficients of part-full barrels (s/m^(1/3)): linings of concrete, metal or plastic
// lie between 0.009 and 0.035, and the roughest natural channels (dense vegetation) stay below
// 0.2; a larger one is mistyped or wrongly scaled (2 for 0.02).
constexpr ReadRange kBarrelManningN{"A Manning coefficient", 0.2f, 0.0f};
// Rock diameters of rubble mounds (m): armour stones and concrete units stay below a few
// metres; one beyond 100 m is a mistyped or wrongly scaled input.
constexpr float kLargestRock = 100.0f;

std::string card_place() {
  return "  Line " + std::to_string(card_current_line_number()) + " of " + card_file.path.string() +
         ": " + card_current_line();
}

// The values of the current card line after its first word, taken in order. A line whose
// values include sizes and levels (or angles) takes them in `defunits` (m, or deg), or in the
// units word after its values (card_units_word): its other values have no unit.
class CardLine {
 public:
  explicit CardLine(std::string card, std::string_view defunits = "")
      : card_(std::move(card)),
        cursor_(card_current_line(), card_current_line_number(), card_file.path.string()),
        defunits_(defunits),
        word_(defunits) {
    cursor_.seek(1);
    if (defunits_.empty()) return;
    // The units word stands after the values, all numbers: the first item that is none.
    const auto& items = cursor_.items();
    std::size_t k = 1;
    double x = 0.0;
    while (k < items.size() && (items[k].null || list_parse(items[k].text, x))) ++k;
    if (k >= items.size() || comment_item(items[k])) return;
    if (!names_unit(items[k].text)) return;  // no units word: judged at done()
    word_ = card_units_word(k, defunits_);
    UNITCONV_FACTORS(word_, defunits_, scale_);
  }

  int available() const { return static_cast<int>(cursor_.items().size()) - 1; }

  // Stops unless the line holds at least n values after the card word.
  void need(int n) const {
    if (available() < n)
      stop({"ERROR: Card " + card_ + " holds " + std::to_string(available()) +
            " values where its counts ask for " + std::to_string(n)});
  }

  int next_int(const std::string& what) {
    const std::string& t = next_text(what);
    int v = 0;
    if (!list_parse(t, v)) stop({"ERROR: Invalid " + what + " on card " + card_ + ": " + t});
    return v;
  }

  float next_real(const std::string& what) {
    const std::string& t = next_text(what);
    float v = 0.0f;
    if (!list_parse(t, v) || !std::isfinite(v))
      stop({"ERROR: Invalid " + what + " on card " + card_ + ": " + t});
    return v;
  }

  // A real that the discharge formulas cannot take below 0 (nor at 0, when `above`): a
  // negative coefficient, cell factor or loss turns the flow against its head, and a barrel or
  // gate opening without size has no flow section. The message gives the value as written.
  float next_nonnegative(const std::string& what, const std::string& owner, bool above,
                         const std::string& units = "") {
    const float v = next_real(what);
    if (above ? !(v > 0.0f) : !(v >= 0.0f))
      stop({"ERROR: Invalid " + what + owner + " on card " + card_ + ": " +
            cursor_.items()[cursor_.pos() - 1].text + units +
            (above ? " (must be above 0)" : " (must be 0 or more)")});
    return v;
  }

  // A size of a structure (m, in the line's units word when it has one): as next_nonnegative,
  // and at most kLargestStructureSize.
  float next_size(const std::string& what, const std::string& owner, bool above) {
    const float v = next_nonnegative(what, owner, above, " " + word_) * scale_;
    if (v > kLargestStructureSize)
      stop({"ERROR: Invalid " + what + owner + " on card " + card_ + ": " +
            cursor_.items()[cursor_.pos() - 1].text + " " + word_ +
            fmt::format(" (must be at most {:g} m)", kLargestStructureSize)});
    return v;
  }

  // A real within `range` (a level, an angle), in `units`; a value in the line's units (" m" or
  // " deg") is converted from its units word first.
  float next_within(const std::string& what, const std::string& owner, const ReadRange& range,
                    const std::string& units) {
    const bool scaled = !defunits_.empty() && units == " " + defunits_;
    const float v = next_real(what) * (scaled ? scale_ : 1.0f);
    if (!in_range(range, v))
      stop({"ERROR: Invalid " + what + owner + " on card " + card_ + ": " +
            cursor_.items()[cursor_.pos() - 1].text + (scaled ? " " + word_ : units) + " (" +
            range_rule(range) + units + ")"});
    return v;
  }

  // A real in the line's units (a rock diameter), converted from its units word.
  float next_scaled(const std::string& what) { return next_real(what) * scale_; }

  const std::string& next_text(const std::string& what) {
    if (!cursor_.more())
      stop({"ERROR: Card " + card_ + " ends before its " + what + " (" +
            std::to_string(available()) + " values on the line)"});
    return cursor_.next().text;
  }

  // A count that must not be negative.
  int next_count(const std::string& what) {
    const int n = next_int(what);
    if (n < 0) stop({"ERROR: Negative " + what + " on card " + card_ + ": " + std::to_string(n)});
    return n;
  }

  // n cumulative counts into cum(0..n) with cum(0) = 0; they may not fall.
  void next_cumulative(int n, Array1<int>& cum, const std::string& what) {
    cum.resize_bounds(0, n, 0);
    for (int i = 1; i <= n; ++i) {
      cum(i) = next_count(what);
      if (cum(i) < cum(i - 1))
        stop({"ERROR: Decreasing " + what + " on card " + card_ + ": " + std::to_string(cum(i)) +
              " after " + std::to_string(cum(i - 1))});
    }
  }

  // Ends the card's values: a value left on the line after them stops the run, naming the card
  // word as the line gives it.
  void done() const {
    // The units word after the values is judged first (card_units_word), then the rest of the
    // line after it (card_line_whole, which it calls).
    card_units_word(taken(), defunits_);
  }
  // The items taken so far, the card word included.
  std::size_t taken() const { return cursor_.pos(); }

  // Stops at the card with `lines`; a line holding a decimal comma ("0,5", read as two values)
  // has its values out of step from the comma on, and the rule it breaks is said.
  [[noreturn]] void stop(std::vector<std::string> lines) const {
    if (cursor_.decimal_comma()) lines.push_back(std::string("  ") + kDecimalCommaRule);
    lines.push_back(card_place());
    fatal_stop(lines);
  }

 private:
  std::string card_;
  LineCursor cursor_;
  std::string defunits_;  // the units of the line's sizes and levels; empty: no units
  std::string word_;      // the line's units word, or defunits_
  float scale_ = 1.0f;    // from word_ to defunits_
};

[[noreturn]] void second_definition(const std::string& what) {
  fatal_stop(
      {"ERROR: A second definition of the " + what + " (each kind is defined once)", card_place()});
}

void check_code(const CardLine& line, int value, int lo, int hi, const std::string& what,
                const std::string& card) {
  if (value < lo || value > hi)
    line.stop({"ERROR: Invalid " + what + " on card " + card + ": " + std::to_string(value) + " (" +
               std::to_string(lo) + " to " + std::to_string(hi) + ")"});
}

// TIDE_GATE, WEIR and RUBBLE_MOUND begin with a count, cumulative cell counts and the cell ids.
int read_cells(CardLine& line, Array1<int>& cum, Array1<int>& cells, int per_cell_values,
               int per_structure_values, int& ncell) {
  line.need(1);
  const int n = line.next_count("count");
  if (n < 1) return 0;
  line.need(1 + n);
  line.next_cumulative(n, cum, "cumulative cell count");
  ncell = cum(n);
  line.need(1 + n + ncell * (1 + per_cell_values) + n * per_structure_values);
  cells.resize(ncell);
  for (int m = 1; m <= ncell; ++m) cells(m) = line.next_int("cell id");
  return n;
}

void read_tide_gates(const std::string& card) {
  auto& s = struct_def;
  if (s.tgread) second_definition("tide gates (TIDE_GATE)");
  s.tgread = true;
  s.tgplace = card_place();
  CardLine line(card, "m");
  int ncell = 0;
  const int n = read_cells(line, s.tgcellcum, s.tgcell, 1, 6, ncell);
  s.ntidegate = n;
  if (n < 1) return;
  s.tgcellfac.resize(ncell);
  for (int m = 1; m <= ncell; ++m)
    s.tgcellfac(m) =
        line.next_nonnegative("cell factor", " of cell " + std::to_string(s.tgcell(m)), false);
  s.tgdir.resize(n);
  s.tgdiropp.resize(n);
  s.tgcoef.resize(n, 2);
  s.tgheight.resize(n);
  s.tgsill.resize(n);
  s.tgkind.resize(n);
  for (int g = 1; g <= n; ++g) {
    s.tgdir(g) = line.next_int("direction");
    check_code(line, s.tgdir(g), 1, 4, "direction of tide gate " + std::to_string(g), card);
    const std::string gate = " of tide gate " + std::to_string(g);
    s.tgcoef(g, 1) = line.next_nonnegative("discharge coefficient", gate, false);
    s.tgcoef(g, 2) = line.next_nonnegative("discharge coefficient", gate, false);
    s.tgheight(g) = line.next_size("gate height", gate, true);
    s.tgsill(g) = line.next_within("sill elevation", gate, kStructureLevels, " m");
    s.tgkind(g) = line.next_int("kind");
    check_code(line, s.tgkind(g), 1, 2, "kind of tide gate " + std::to_string(g), card);
    s.tgdiropp(g) = dir_opposite(s.tgdir(g));
  }
  line.done();
  s.tgopen.resize(ncell, 0);
  s.tgq.resize(ncell, 0.0f);
  s.tgdqdown.resize(ncell, 0.0f);
  s.tgdqup.resize(ncell, 0.0f);
  s.tgqmoved.resize(ncell, 0.0f);
  s.tgqtot.resize(n, 0.0f);
}

void read_gate_schedule(const std::string& card) {
  auto& s = struct_def;
  if (!s.tgread)
    fatal_stop(
        {"ERROR: Card " + card + " comes before the TIDE_GATE card it refers to", card_place()});
  if (s.schread) second_definition("tide-gate schedules (" + card + ")");
  s.schread = true;
  const int n = s.ntidegate;
  if (n < 1) return;
  CardLine line(card);
  line.need(2 * n);
  s.tgschmode.resize(n);
  for (int g = 1; g <= n; ++g) s.tgschmode(g) = line.next_int("operation mode");
  line.next_cumulative(n, s.tgschcum, "cumulative count of schedule values");
  const int nval = s.tgschcum(n);
  line.need(2 * n + nval);
  s.tgschval.resize(nval);
  for (int m = 1; m <= nval; ++m) s.tgschval(m) = line.next_real("schedule value");
  // The values are hours (levels for a gate run by levels): a units word would leave them so.
  card_units_word(line.taken(), "", card_file,
                  "The schedule's times are in hours (its levels in m), written without a "
                  "units word");
  line.done();
  for (int g = 1; g <= n; ++g) {
    if (s.tgschmode(g) != 1) continue;
    const int first = s.tgschcum(g - 1) + 1;
    const std::string gate = " of tide gate " + std::to_string(g);
    if (s.tgschcum(g) - s.tgschcum(g - 1) < 3)
      line.stop({"ERROR: The periodic schedule" + gate + " on card " + card +
                 " needs three values (start, period, open duration)"});
    if (s.tgschval(first + 1) <= 0.0f)
      line.stop({"ERROR: Invalid period" + gate + " on card " + card + ": " +
                 fmt_G(s.tgschval(first + 1), 12, 5) + " h (must be above 0)"});
    if (s.tgschval(first + 2) < 0.0f)
      line.stop({"ERROR: Invalid open duration" + gate + " on card " + card + ": " +
                 fmt_G(s.tgschval(first + 2), 12, 5) + " h (must not be negative)"});
  }
}

void read_weirs(const std::string& card) {
  auto& s = struct_def;
  if (s.wrread) second_definition("weirs (WEIR)");
  s.wrread = true;
  s.wrplace = card_place();
  CardLine line(card, "m");
  int ncell = 0;
  const int n = read_cells(line, s.wrcellcum, s.wrcell, 1, 6, ncell);
  s.nweir = n;
  if (n < 1) return;
  s.wrcellfac.resize(ncell);
  for (int m = 1; m <= ncell; ++m)
    s.wrcellfac(m) =
        line.next_nonnegative("cell factor", " of cell " + std::to_string(s.wrcell(m)), false);
  s.wrdir.resize(n);
  s.wrdiropp.resize(n);
  s.wrcode.resize(n);
  s.wrcoef.resize(n, 2);
  s.wrcrest.resize(n);
  s.wrkind.resize(n);
  for (int w = 1; w <= n; ++w) {
    s.wrdir(w) = line.next_int("direction");
    check_code(line, s.wrdir(w), 1, 4, "direction of weir " + std::to_string(w), card);
    s.wrcode(w) = line.next_int("weir code");
    const std::string weir = " of weir " + std::to_string(w);
    s.wrcoef(w, 1) = line.next_nonnegative("discharge coefficient", weir, false);
    s.wrcoef(w, 2) = line.next_nonnegative("discharge coefficient", weir, false);
    s.wrcrest(w) = line.next_within("crest elevation", weir, kStructureLevels, " m");
    s.wrkind(w) = line.next_int("kind");
    check_code(line, s.wrkind(w), 1, 2, "kind of weir " + std::to_string(w), card);
    s.wrdiropp(w) = dir_opposite(s.wrdir(w));
  }
  line.done();
  s.wrq.resize(ncell, 0.0f);
  s.wrdqdown.resize(ncell, 0.0f);
  s.wrdqup.resize(ncell, 0.0f);
  s.wrqmoved.resize(ncell, 0.0f);
  s.wrqtot.resize(n, 0.0f);
}

// All culvert arrays for n culverts with the block defaults.
void culvert_alloc(int n) {
  auto& s = struct_def;
  s.nculvert = n;
  s.cvcell.resize(n, 2, 0);
  s.cvtype.resize(n, 2);
  s.cvflap.resize(n, 0);
  s.cvradius.resize(n, 0.0f);
  s.cvwidth.resize(n, 0.0f);
  s.cvheight.resize(n, 0.0f);
  s.cvlength.resize(n, 0.0f);
  s.cvinvert.resize(n, 2, 0.0f);
  s.cventry.resize(n, 2, 0.5f);
  s.cvexit.resize(n, 2, 0.5f);
  s.cvdarcy.resize(n, 0.04f);
  s.cvmanning.resize(n, 0.02f);
  s.cvangle.resize(n, 2, 0.0f);
  s.cvq.resize(n, 0.0f);
  s.cvdqdown.resize(n, 0.0f);
  s.cvdqup.resize(n, 0.0f);
  s.cvqmoved.resize(n, 0.0f);
  s.cvvel.resize(n, 0.0f);
}

// A circular barrel must fit its height inside its diameter.
void check_culvert_shapes(const std::vector<std::string>& place) {
  const auto& s = struct_def;
  for (int k = 1; k <= s.nculvert; ++k) {
    if (s.cvtype(k) == 1 && s.cvheight(k) > 2.0f * s.cvradius(k) * (1.0f + 1.0e-6f)) {
      std::vector<std::string> lines = {"ERROR: Circular culvert " + std::to_string(k) +
                                        " is higher (" + fmt_G(s.cvheight(k), 12, 5) +
                                        " m) than its diameter (" +
                                        fmt_G(2.0f * s.cvradius(k), 12, 5) + " m)"};
      lines.insert(lines.end(), place.begin(), place.end());
      fatal_stop(lines);
    }
  }
}

void read_culvert_line(const std::string& card) {
  auto& s = struct_def;
  if (s.cvread) second_definition("culverts (CULVERT or NUMBER_CULVERTS)");
  s.cvread = true;
  s.cvplace = card_place();
  CardLine line(card, "m");
  line.need(1);
  const int n = line.next_count("count");
  if (n < 1) return;
  line.need(1 + 17 * n);
  culvert_alloc(n);
  for (int k = 1; k <= n; ++k) {
    s.cvcell(k, 1) = line.next_int("first cell");
    s.cvcell(k, 2) = line.next_int("second cell");
    s.cvtype(k) = line.next_int("culvert type");
    check_code(line, s.cvtype(k), 1, 2, "type of culvert " + std::to_string(k), card);
    s.cvflap(k) = line.next_int("flap gate");
    const std::string culvert = " of culvert " + std::to_string(k);
    s.cvwidth(k) = line.next_size("width", culvert, true);
    s.cvheight(k) = line.next_size("height", culvert, true);
    s.cvinvert(k, 1) = line.next_within("invert elevation", culvert, kStructureLevels, " m");
    s.cvinvert(k, 2) = line.next_within("invert elevation", culvert, kStructureLevels, " m");
    s.cvlength(k) = line.next_size("length", culvert, false);
    s.cventry(k, 1) = line.next_within("entry loss", culvert, kHeadLosses, "");
    s.cvexit(k, 1) = line.next_within("exit loss", culvert, kHeadLosses, "");
    s.cventry(k, 2) = line.next_within("entry loss", culvert, kHeadLosses, "");
    s.cvexit(k, 2) = line.next_within("exit loss", culvert, kHeadLosses, "");
    s.cvdarcy(k) = line.next_within("Darcy friction factor", culvert, kDarcyFactors, "");
    s.cvmanning(k) =
        line.next_within("Manning coefficient", culvert, kBarrelManningN, " s/m^(1/3)");
    s.cvangle(k, 1) =
        line.next_within("outflow angle", culvert, kOutflowAngles, " deg") * kDegToRad;
    s.cvangle(k, 2) =
        line.next_within("outflow angle", culvert, kOutflowAngles, " deg") * kDegToRad;
    s.cvradius(k) = 0.5f * s.cvwidth(k);
  }
  line.done();
  check_culvert_shapes({card_place()});
}

void read_rubble_mounds(const std::string& card) {
  auto& s = struct_def;
  if (s.rmread) second_definition("rubble mounds (RUBBLE_MOUND)");
  s.rmread = true;
  s.rmplace = card_place();
  CardLine line(card, "m");
  int ncell = 0;
  const int n = read_cells(line, s.rmcellcum, s.rmcell, 0, 3, ncell);
  s.nrubmound = n;
  if (n < 1) return;
  s.rmdiam.resize(n);
  s.rmporos.resize(n);
  s.rmmethod.resize(n);
  s.rma.resize(n);
  s.rmb.resize(n);
  const double nu = hydro_def.viscos;
  constexpr double g = kGravD;
  for (int r = 1; r <= n; ++r) {
    const std::string mound = " of rubble mound " + std::to_string(r);
    s.rmdiam(r) = line.next_scaled("rock diameter");
    s.rmporos(r) = line.next_real("porosity");
    s.rmmethod(r) = line.next_int("method");
    if (!(s.rmdiam(r) > 0.0f && s.rmdiam(r) <= kLargestRock))
      line.stop({"ERROR: Invalid rock diameter" + mound + " on card " + card + ": " +
                 fmt_G(s.rmdiam(r), 12, 5) + " m (must be above 0 and at most 100 m)"});
    if (!(s.rmporos(r) > 0.0f && s.rmporos(r) <= 1.0f))
      line.stop({"ERROR: Invalid porosity" + mound + " on card " + card + ": " +
                 fmt_G(s.rmporos(r), 12, 5) + " (must be above 0 and at most 1)"});
    check_code(line, s.rmmethod(r), 1, 4, "method" + mound, card);
    const double d = s.rmdiam(r);
    const double p = s.rmporos(r);
    double a = 0.0, b = 0.0;
    switch (s.rmmethod(r)) {
      case 1: {
        const double rs = 1.0 / std::sqrt(d);
        a = 0.00333 * rs * rs * rs * std::pow(p, 0.06);
        b = 0.194 * std::pow(d, -1.265) * std::pow(p, -1.14);
        break;
      }
      case 2:
        a = 255.0 * nu * (1.0 - p) / (g * std::pow(p, 3.7) * d * d);
        b = 2.0 * (1.0 - p) / (g * p * p * p * d);
        break;
      case 3:
        a = 360.0 * nu / (g * d * d);
        b = 1.0642201 / d;
        break;
      default:
        a = nu * p / d;
        b = p * p / std::sqrt(d);
        break;
    }
    s.rma(r) = static_cast<float>(a);
    s.rmb(r) = static_cast<float>(b);
  }
  line.done();
}

// A dataset card of the porous structures: file and path are kept for the record only.
void read_recorded_dataset(const std::string& card, std::string& file, std::string& path) {
  std::string word;
  read_card_values(card, {&word, &file, &path});
  warn({"WARNING: Card " + card + " is read but not used by the model"});
}

// n words of the culvert block mapped to codes.
template <class Map>
void read_block_words(CardLine& line, int n, Array1<int>& target, Map map) {
  line.need(n);
  for (int k = 1; k <= n; ++k) target(k) = map(line.next_text("word"));
}

// n friction values of the culvert block, culvert by culvert, each within `range` and raised
// to at least `lo`.
void read_block_frictions(CardLine& line, int n, Array1<float>& target, const ReadRange& range,
                          float lo, const std::string& what, const std::string& units) {
  line.need(n);
  for (int k = 1; k <= n; ++k)
    target(k) =
        std::max(line.next_within(what, " of culvert " + std::to_string(k), range, units), lo);
}

// n sizes of the culvert block, culvert by culvert: a width, radius or height above 0, a length
// of 0 or more.
void read_block_sizes(CardLine& line, int n, Array1<float>& target, bool above,
                      const std::string& what) {
  line.need(n);
  for (int k = 1; k <= n; ++k)
    target(k) = line.next_size(what, " of culvert " + std::to_string(k), above);
}

// n pairs of the culvert block (end 1, end 2), culvert by culvert, each within `range`.
void read_block_pairs(CardLine& line, int n, Array2<float>& target, const ReadRange& range,
                      float scale, const std::string& what, const std::string& units) {
  line.need(2 * n);
  for (int k = 1; k <= n; ++k)
    for (int end = 1; end <= 2; ++end)
      target(k, end) =
          line.next_within(what, " of culvert " + std::to_string(k), range, units) * scale;
}

}  // namespace

void STRUCT_DEFAULTS() {
  struct_report_close();
  struct_def = StructDef{};
  auto& s = struct_def;
  s.ntidegate = 0;
  s.nweir = 0;
  s.nculvert = 0;
  s.nrubmound = 0;
}

void STRUCT_CARDS(const std::string& card, bool& found) {
  auto& s = struct_def;
  found = true;
  if (card == "TIDE_GATE") {
    read_tide_gates(card);
  } else if (card == "TIDE_GATE_OPERATION_SCHEDULE") {
    read_gate_schedule(card);
  } else if (card == "WEIR") {
    read_weirs(card);
  } else if (card == "CULVERT") {
    read_culvert_line(card);
  } else if (card == "CULVERT_BEGIN") {
    CULVERT_BLOCK();
  } else if (card == "RUBBLE_MOUND") {
    read_rubble_mounds(card);
  } else if (card == "RUBBLE_MOUND_DATASET") {
    read_recorded_dataset(card, s.rmdatafile, s.rmdatapath);
  } else if (card == "ROCK_DIAMETER_DATASET") {
    read_recorded_dataset(card, s.rockdiamfile, s.rockdiampath);
  } else if (card == "STRUCTURE_POROSITY_DATASET") {
    read_recorded_dataset(card, s.porosfile, s.porospath);
  } else if (card == "FORCHEIMER_COEFF_METHOD") {
    std::string word, method;
    read_card_values(card, {&word, &method});
    if (method.substr(0, 6) == "KADLEC")
      s.iforchheimer = 2;
    else if (method.substr(0, 4) == "WARD")
      s.iforchheimer = 3;
    else
      s.iforchheimer = 1;
    warn({"WARNING: Card " + card + " is read but not used by the model"});
  } else {
    found = false;
  }
}

namespace culvert_block {

// The cards of a culvert block that have no default: a culvert left without one would be
// built of size, length, cells, levels or outflow directions of 0 (a barrel that never carries
// water, or one whose levels and momentum are not the culvert's).
const RequiredCard kRequired[] = {
    {"NUMBER_CULVERTS", {}, "the number of culverts"},
    {"CELLS", {}, "the two cells each culvert joins"},
    {"WIDTH", {"RADIUS"}, "each culvert's width (or radius)"},
    {"HEIGHT", {}, "each culvert's height"},
    {"LENGTH", {}, "each culvert's length"},
    {"INVERT_ELEVATIONS", {}, "each culvert's invert elevations at its two ends"},
    {"OUTFLOW_ANGLES", {}, "each culvert's outflow angles at its two ends"},
};

}  // namespace culvert_block

void CULVERT_BLOCK() {
  auto& s = struct_def;
  CardBlock block({"CULVERT_END"});
  bool counted = false;
  std::string word;
  while (block.next(word)) {
    static const char* const kKeys[] = {"CELLS",
                                        "TYPE",
                                        "FLAP_GATE",
                                        "RADIUS",
                                        "WIDTH",
                                        "HEIGHT",
                                        "LENGTH",
                                        "DARCY_FRICTION_FACTOR",
                                        "MANNINGS_COEFFICIENT",
                                        "INVERT_ELEVATIONS",
                                        "ENTRY_HEAD_LOSSES",
                                        "EXIT_HEAD_LOSSES",
                                        "OUTFLOW_ANGLES"};
    const bool known = std::find(std::begin(kKeys), std::end(kKeys), word) != std::end(kKeys);
    const bool sizes =
        is_one_of(word, {"RADIUS", "WIDTH", "HEIGHT", "LENGTH", "INVERT_ELEVATIONS"});
    CardLine line(word, sizes ? "m" : word == "OUTFLOW_ANGLES" ? "deg" : "");
    if (word == "NUMBER_CULVERTS") {
      if (s.cvread) second_definition("culverts (CULVERT or NUMBER_CULVERTS)");
      s.cvread = true;
      counted = true;
      s.cvplace = "  Line " + std::to_string(block.first_line()) + " of " +
                  card_file.path.string() + ": " + block.first_text();
      line.need(1);
      const int n = line.next_count("count");
      line.done();
      culvert_alloc(n);
      continue;
    }
    if (!known) {
      con_lines({"WARNING: Card " + std::string(trim_trailing(word)) + " not found", card_place(),
                 "  The line is passed over"});
      continue;
    }
    if (!counted)
      line.stop({"ERROR: Culvert block keyword " + word + " comes before NUMBER_CULVERTS"});
    const int n = s.nculvert;
    if (word == "CELLS") {
      line.need(2 * n);
      for (int k = 1; k <= n; ++k) {
        s.cvcell(k, 1) = line.next_int("first cell");
        s.cvcell(k, 2) = line.next_int("second cell");
      }
    } else if (word == "TYPE") {
      read_block_words(line, n, s.cvtype,
                       [](const std::string& w) { return w.substr(0, 3) == "CIR" ? 1 : 2; });
    } else if (word == "FLAP_GATE") {
      read_block_words(line, n, s.cvflap,
                       [](const std::string& w) { return w.substr(0, 2) == "ON" ? 1 : 0; });
    } else if (word == "RADIUS") {
      read_block_sizes(line, n, s.cvradius, true, "radius");
      for (int k = 1; k <= n; ++k) s.cvwidth(k) = 2.0f * s.cvradius(k);
    } else if (word == "WIDTH") {
      read_block_sizes(line, n, s.cvwidth, true, "width");
      for (int k = 1; k <= n; ++k) s.cvradius(k) = 0.5f * s.cvwidth(k);
    } else if (word == "HEIGHT") {
      read_block_sizes(line, n, s.cvheight, true, "height");
    } else if (word == "LENGTH") {
      read_block_sizes(line, n, s.cvlength, false, "length");
    } else if (word == "DARCY_FRICTION_FACTOR") {
      read_block_frictions(line, n, s.cvdarcy, kDarcyFactors, 0.001f, "Darcy friction factor", "");
    } else if (word == "MANNINGS_COEFFICIENT") {
      read_block_frictions(line, n, s.cvmanning, kBarrelManningN, 0.001f, "Manning coefficient",
                           " s/m^(1/3)");
    } else if (word == "INVERT_ELEVATIONS") {
      read_block_pairs(line, n, s.cvinvert, kStructureLevels, 1.0f, "invert elevation", " m");
    } else if (word == "ENTRY_HEAD_LOSSES") {
      read_block_pairs(line, n, s.cventry, kHeadLosses, 1.0f, "entry loss", "");
    } else if (word == "EXIT_HEAD_LOSSES") {
      read_block_pairs(line, n, s.cvexit, kHeadLosses, 1.0f, "exit loss", "");
    } else if (word == "OUTFLOW_ANGLES") {
      read_block_pairs(line, n, s.cvangle, kOutflowAngles, kDegToRad, "outflow angle", " deg");
    }
    line.done();
  }
  if (!counted || s.nculvert > 0) block.require("culvert", culvert_block::kRequired);
  check_culvert_shapes({block.place()});
}

void STRUCT_CHECK() {
  auto& s = struct_def;
  auto& g = grid_def;
  if (s.ntidegate > 0 && !s.schread)
    fatal_stop({"ERROR: The tide gates have no TIDE_GATE_OPERATION_SCHEDULE card", s.tgplace});

  // A gate or weir passes its water across the faces of its direction, which only the cells of
  // Cartesian and telescoping grids have: a mesh's faces point every way.
  if (g.is_mesh()) {
    const auto no_direction = [](const std::string& what, const std::string& place) {
      fatal_stop({"ERROR: " + what + " need a Cartesian or telescoping grid: the faces of a mesh " +
                      "have no direction (1 north, 2 east, 3 south, 4 west)",
                  place});
    };
    if (s.ntidegate > 0) no_direction("Tide gates (TIDE_GATE)", s.tgplace);
    if (s.nweir > 0) no_direction("Weirs (WEIR)", s.wrplace);
  }

  // Full-grid ids to computational cells
  if (s.ntidegate > 0) CELL_ID_MAP(s.tgcellcum(s.ntidegate), s.tgcell);
  if (s.nweir > 0) CELL_ID_MAP(s.wrcellcum(s.nweir), s.wrcell);
  if (s.nculvert > 0) {
    for (int end = 1; end <= 2; ++end) {
      std::vector<int> ids(static_cast<std::size_t>(s.nculvert));
      for (int k = 1; k <= s.nculvert; ++k) ids[static_cast<std::size_t>(k - 1)] = s.cvcell(k, end);
      CELL_ID_MAP(s.nculvert, ids);
      for (int k = 1; k <= s.nculvert; ++k) s.cvcell(k, end) = ids[static_cast<std::size_t>(k - 1)];
    }
  }
  if (s.nrubmound > 0) CELL_ID_MAP(s.rmcellcum(s.nrubmound), s.rmcell);

  // The bed at gates and weirs is at least the sill or crest; at culvert ends at most the invert.
  for (int t = 1; t <= s.ntidegate; ++t)
    for (int m = s.tgcellcum(t - 1) + 1; m <= s.tgcellcum(t); ++m)
      g.zb(s.tgcell(m)) = std::max(g.zb(s.tgcell(m)), s.tgsill(t));
  for (int w = 1; w <= s.nweir; ++w)
    for (int m = s.wrcellcum(w - 1) + 1; m <= s.wrcellcum(w); ++m)
      g.zb(s.wrcell(m)) = std::max(g.zb(s.wrcell(m)), s.wrcrest(w));
  for (int k = 1; k <= s.nculvert; ++k)
    for (int end = 1; end <= 2; ++end)
      g.zb(s.cvcell(k, end)) = std::min(g.zb(s.cvcell(k, end)), s.cvinvert(k, end));
  struct_coupling_pattern();
}

void STRUCT_PRINT() {
  const auto& s = struct_def;
  std::vector<std::string> out;
  if (s.ntidegate + s.nweir + s.nculvert < 1) {
    out.emplace_back("  Structures                    OFF");
  } else {
    out.emplace_back("  Structures                    ON");
    if (s.ntidegate > 0) out.push_back("    Number of Tidal Gates: " + fmt_I_whole(s.ntidegate, 2));
    if (s.nweir > 0) out.push_back("    Number of Weirs: " + fmt_I_whole(s.nweir, 2));
    if (s.nculvert > 0) out.push_back("    Number of Culverts: " + fmt_I_whole(s.nculvert, 2));
  }
  report(out);
}

}  // namespace zor
