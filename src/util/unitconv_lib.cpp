#include "util/unitconv_lib.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/math_const.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// One unit of the table: its type, its position within the type, its names and its size in
// the type's reference unit. Temperatures carry the affine map from Celsius instead:
// t_unit = scale * t_celsius + shift.
struct UnitDef {
  int type;
  int position;
  std::initializer_list<std::string_view> names;
  double size;
  double shift = 0.0;
};

constexpr double kLb = 0.45359237;                         // kg
constexpr double kOz = kLb / 16.0;                         // kg (avoirdupois ounce)
constexpr double kInch = 0.0254;                           // m
constexpr double kFoot = 0.3048;                           // m
constexpr double kYard = 0.9144;                           // m
constexpr double kGallon = 231.0 * kInch * kInch * kInch;  // m^3 (US liquid gallon)
// Standard gravity (m/s^2) of the kilogram-force and pound-force units, not the model's g.
constexpr double kStandardGravity = 9.80665;
constexpr double kLongTon = 2240.0 * kLb;   // kg
constexpr double kShortTon = 2000.0 * kLb;  // kg (US ton)

// The degree sign as one Latin-1 byte.
#define DEG "\xBA"

// Names are written in lower case: lookups lower-case the given word. The older card files'
// misspellings (celcius, milibar, heptopascal) stay beside the right ones.
const UnitDef kUnits[] = {
    {kUnitAngle, 1, {"rad", "radian", "radians"}, 1.0},
    {kUnitAngle, 2, {"deg", "degree", "degrees", DEG}, kPiD / 180.0},

    {kUnitTime, 1, {"s", "sec", "secs", "second", "seconds"}, 1.0},
    {kUnitTime, 2, {"min", "mins", "minute", "minutes"}, 60.0},
    {kUnitTime, 3, {"h", "hr", "hrs", "hour", "hours"}, 3600.0},
    {kUnitTime, 4, {"d", "dy", "day", "days"}, 86400.0},
    {kUnitTime, 5, {"w", "wk", "week", "weeks"}, 604800.0},
    {kUnitTime, 6, {"y", "yr", "yrs", "year", "years"}, 365.0 * 86400.0},

    {kUnitLength, 1, {"um", "micron", "microns"}, 1e-6},
    {kUnitLength, 2, {"mm", "millimeter", "millimeters"}, 1e-3},
    {kUnitLength, 3, {"cm", "centimeter", "centimeters"}, 1e-2},
    {kUnitLength, 4, {"m", "meter", "meters"}, 1.0},
    {kUnitLength, 5, {"km", "kilometer", "kilometers"}, 1000.0},
    {kUnitLength, 6, {"in", "inch", "inches"}, kInch},
    {kUnitLength, 7, {"ft", "feet", "foot"}, kFoot},
    {kUnitLength, 8, {"yd", "yds", "yard", "yards"}, kYard},

    {kUnitVelocity, 1, {"mm/s", "mm/sec", "millimeter/second", "millimeters/second"}, 1e-3},
    {kUnitVelocity, 2, {"cm/s", "cm/sec", "centimeter/second", "centimeters/second"}, 1e-2},
    {kUnitVelocity, 3, {"m/s", "m/sec", "meter/second", "meters/second"}, 1.0},
    {kUnitVelocity,
     4,
     {"km/hr", "km/h", "kilometer/hour", "kilometers/hour", "kph"},
     1000.0 / 3600.0},
    {kUnitVelocity, 5, {"ft/s", "ft/sec", "feet/sec", "feet/second", "foot/second"}, kFoot},
    {kUnitVelocity, 6, {"knot", "knots"}, 1852.0 / 3600.0},
    {kUnitVelocity, 7, {"mph", "mile/hr", "mi/hr", "miles/hour", "mile/hour"}, 1609.344 / 3600.0},

    // Temperatures: size is the scale and shift the offset of t = scale * t_celsius + shift.
    {kUnitTemperature,
     1,
     {"c", "celcius", "celsius", "cel", "centigrade", "cen", DEG "c"},
     1.0,
     0.0},
    {kUnitTemperature, 2, {"f", "fahrenheit", "fah", DEG "f"}, 1.8, 32.0},
    {kUnitTemperature, 3, {"k", "kelvin", "kel", DEG "k"}, 1.0, 273.15},
    {kUnitTemperature, 4, {"r", "rankine", "ran", DEG "r"}, 1.8, 1.8 * 273.15},

    {kUnitMass, 1, {"mg", "milligram"}, 1e-6},
    {kUnitMass, 2, {"cg", "centigram"}, 1e-5},
    {kUnitMass, 3, {"g", "gram"}, 1e-3},
    {kUnitMass, 4, {"kg", "kilogram"}, 1.0},
    {kUnitMass, 5, {"oz", "once"}, kOz},
    {kUnitMass, 6, {"lb", "pound"}, kLb},
    {kUnitMass, 7, {"ton"}, kLongTon},
    {kUnitMass, 8, {"tonus"}, kShortTon},

    {kUnitDensity, 1, {"g/cm^3", "gram/cucm"}, 1000.0},
    {kUnitDensity, 2, {"g/m^3"}, 1e-3},
    {kUnitDensity, 3, {"kg/m^3"}, 1.0},
    {kUnitDensity, 4, {"oz/gal"}, kOz / kGallon},
    {kUnitDensity, 5, {"oz/in^3"}, kOz / (kInch * kInch * kInch)},
    {kUnitDensity, 6, {"lb/in^3"}, kLb / (kInch * kInch * kInch)},
    {kUnitDensity, 7, {"lb/ft^3"}, kLb / (kFoot * kFoot * kFoot)},
    {kUnitDensity, 8, {"lb/yd^3"}, kLb / (kYard * kYard * kYard)},
    {kUnitDensity, 9, {"ton/yd^3"}, kLongTon / (kYard * kYard * kYard)},

    {kUnitPressure, 1, {"pa", "pascal", "pascals"}, 1.0},
    {kUnitPressure,
     2,
     {"hpa", "heptopascal", "heptopascals", "hectopascal", "hectopascals"},
     100.0},
    {kUnitPressure, 3, {"kpa", "kilopascal", "kilopascals"}, 1000.0},
    {kUnitPressure, 4, {"kg/cm^2"}, kStandardGravity * 1e4},
    {kUnitPressure, 5, {"kg/m^2"}, kStandardGravity},
    {kUnitPressure, 6, {"mb", "milibar", "millibar", "millibars", "mbar"}, 100.0},
    {kUnitPressure, 7, {"b", "bar"}, 1e5},
    {kUnitPressure, 8, {"mmhg"}, 133.322},
    {kUnitPressure, 9, {"inhg"}, 3386.39},
    {kUnitPressure, 10, {"psf"}, kLb* kStandardGravity / (kFoot * kFoot)},
    {kUnitPressure, 11, {"psi"}, kLb* kStandardGravity / (kInch * kInch)},

    {kUnitConcentration, 1, {"ppt", "g/kg"}, 1e-3},
    {kUnitConcentration, 2, {"ppm", "mg/kg"}, 1e-6},
    {kUnitConcentration, 3, {"kg/kg", "g/g"}, 1.0},
    {kUnitConcentration, 4, {"%"}, 1e-2},

    // Kinematic and eddy viscosities (m^2/s); a stokes is 1 cm^2/s.
    {kUnitDiffusivity, 1, {"m^2/s", "m2/s"}, 1.0},
    {kUnitDiffusivity, 2, {"cm^2/s", "cm2/s", "st", "stokes"}, 1e-4},
    {kUnitDiffusivity, 3, {"mm^2/s", "mm2/s", "cst", "centistokes"}, 1e-6},
    {kUnitDiffusivity, 4, {"ft^2/s", "ft2/s"}, kFoot* kFoot},

    // Rates per time (1/s).
    {kUnitRate, 1, {"1/s", "1/sec"}, 1.0},
    {kUnitRate, 2, {"1/min"}, 1.0 / 60.0},
    {kUnitRate, 3, {"1/h", "1/hr", "1/hour"}, 1.0 / 3600.0},
    {kUnitRate, 4, {"1/d", "1/day"}, 1.0 / 86400.0},

    // Mass transport rates per unit width (kg/m/s).
    {kUnitTransportRate, 1, {"kg/m/s"}, 1.0},
    {kUnitTransportRate, 2, {"g/m/s"}, 1e-3},
    {kUnitTransportRate, 3, {"kg/m/h", "kg/m/hr"}, 1.0 / 3600.0},
    {kUnitTransportRate, 4, {"lb/ft/s"}, kLb / kFoot},
};

// The kinds as messages name them, by type code.
constexpr std::string_view kKindNames[] = {"",
                                           "an angle",
                                           "a time",
                                           "a length",
                                           "a velocity",
                                           "a temperature",
                                           "a mass",
                                           "a density",
                                           "a pressure",
                                           "a concentration",
                                           "a kinematic or eddy viscosity",
                                           "a rate per time",
                                           "a transport rate per width"};

#undef DEG

// The name as the table holds it: trailing blanks removed, lower case, the UTF-8 degree sign
// (0xC2 0xBA) turned into its Latin-1 byte.
std::string normalise(std::string_view name) {
  std::string w(trim_trailing(name));
  LOWERCASE(w);
  for (std::size_t p; (p = w.find("\xC2\xBA")) != std::string::npos;) w.erase(p, 1);
  return w;
}

const UnitDef* find_unit(std::string_view name, bool& none) {
  const std::string w = normalise(name);
  none = w.empty() || w == "!" || w == "#";
  if (none) return nullptr;
  for (const UnitDef& u : kUnits)
    for (std::string_view n : u.names)
      if (w == n) return &u;
  return nullptr;
}

// The card line being read, when a card file is open: a units word on a card, or in a file a
// card names, is then found at its line.
void add_card_place(std::vector<std::string>& lines) {
  if (card_file.current > 0 && !card_file.path.empty()) lines.push_back(card_line_place());
}

// The names of one kind, in the table's order, the degree sign shown in UTF-8.
std::string kind_words(int type) {
  std::string out;
  for (const UnitDef& u : kUnits) {
    if (u.type != type) continue;
    for (std::string_view n : u.names) {
      if (!out.empty()) out += ", ";
      for (char c : n) {
        if (c == '\xBA')
          out += "\xC2\xBA";
        else
          out += c;
      }
    }
  }
  return out;
}

[[noreturn]] void unknown_unit(std::string_view name) {
  std::vector<std::string> lines = {"ERROR: Unit Conversion error",
                                    fmt::format(" Unknown unit type: {}", trim_trailing(name)),
                                    "  The unit words the program knows (in any case):"};
  for (std::string& l : known_unit_words()) lines.push_back(std::move(l));
  add_card_place(lines);
  fatal_stop(lines, ToDiag::no, " Press any key to continue.");
}

// Factor and offset in double precision; stops the run as UNITCONV_FACTORS says.
void factors(std::string_view from, std::string_view to, double& factor, double& offset) {
  bool from_none = false, to_none = false;
  const UnitDef* a = find_unit(from, from_none);
  if (!a && !from_none) unknown_unit(from);
  const UnitDef* b = find_unit(to, to_none);
  if (!b && !to_none) unknown_unit(to);
  const int ta = a ? a->type : kUnitNone;
  const int tb = b ? b->type : kUnitNone;
  if (ta != tb) {
    std::vector<std::string> lines = {"ERROR: To and From Units do not match",
                                      fmt::format(" To Units: {}", trim_trailing(to)),
                                      fmt::format(" From Units: {}", trim_trailing(from))};
    add_card_place(lines);
    fatal_stop(lines, ToDiag::no, " Press any key to continue");
  }
  factor = 1.0;
  offset = 0.0;
  if (!a) return;  // both "no units"
  if (ta == kUnitTemperature) {
    // t_a = sa * c + ha and t_b = sb * c + hb, so t_b = (sb / sa) * t_a + hb - (sb / sa) * ha.
    factor = b->size / a->size;
    offset = b->shift - factor * a->shift;
  } else {
    factor = a->size / b->size;
  }
}

}  // namespace

std::string unit_kind(std::string_view name) {
  bool none = false;
  const UnitDef* u = find_unit(name, none);
  return u ? std::string(kKindNames[u->type]) : std::string();
}

std::string unit_kind_words(std::string_view name) {
  bool none = false;
  const UnitDef* u = find_unit(name, none);
  return u ? kind_words(u->type) : std::string();
}

std::vector<std::string> known_unit_words() {
  std::vector<std::string> lines;
  for (int t = kUnitAngle; t <= kUnitTransportRate; ++t)
    lines.push_back(fmt::format("    {}: {}", kKindNames[t], kind_words(t)));
  return lines;
}

void UNIT_LOOKUP(std::string_view name, int& position, int& type, int& status) {
  bool none = false;
  const UnitDef* u = find_unit(name, none);
  status = (u || none) ? 0 : -1;
  type = u ? u->type : kUnitNone;
  position = u ? u->position : 0;
}

bool names_unit(std::string_view name) {
  bool none = false;
  return find_unit(name, none) != nullptr;
}

void UNITCONV_FACTORS(std::string_view from, std::string_view to, float& factor, float& offset) {
  double f = 1.0, o = 0.0;
  factors(from, to, f, o);
  factor = static_cast<float>(f);
  offset = static_cast<float>(o);
}

void UNITCONV_FACTORS(std::string_view from, std::string_view to, float& factor) {
  float offset = 0.0f;
  UNITCONV_FACTORS(from, to, factor, offset);
}

void UNITCONV(std::string_view from, std::string_view to, float& value) {
  float factor = 1.0f, offset = 0.0f;
  UNITCONV_FACTORS(from, to, factor, offset);
  const float scaled = value * factor;
  value = scaled + offset;
}

void UNITCONV(std::string_view from, std::string_view to, double& value) {
  double factor = 1.0, offset = 0.0;
  factors(from, to, factor, offset);
  value = value * factor + offset;
}

void UNITCONV_VEC(std::string_view from, std::string_view to, std::span<float> values) {
  float factor = 1.0f, offset = 0.0f;
  UNITCONV_FACTORS(from, to, factor, offset);
  const long n = static_cast<long>(values.size());
  float* v = values.data();
  if (n < 5001) {
    for (long i = 0; i < n; ++i) v[i] = v[i] * factor + offset;
    return;
  }
#pragma omp parallel for schedule(static)
  for (long i = 0; i < n; ++i) v[i] = v[i] * factor + offset;
}

}  // namespace zor
