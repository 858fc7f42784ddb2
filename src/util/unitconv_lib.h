// Unit conversion of card values: a table of unit names grouped by unit type (angle, time,
// length, velocity, temperature, mass, density, pressure, concentration, diffusivity, rate,
// transport rate per width). A value converts only within one type:
// value_to = value_from * factor + offset.
//
// Names match without regard to case, on both the given word and the table. Trailing blanks
// are ignored, leading ones are not. A blank name, "!" or "#" means "no units" (type 0).
// The degree sign may be written as the Latin-1 byte 0xBA or its UTF-8 form 0xC2 0xBA.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Unit types.
enum UnitType : int {
  kUnitNone = 0,
  kUnitAngle = 1,
  kUnitTime = 2,
  kUnitLength = 3,
  kUnitVelocity = 4,
  kUnitTemperature = 5,
  kUnitMass = 6,
  kUnitDensity = 7,
  kUnitPressure = 8,
  kUnitConcentration = 9,
  kUnitDiffusivity = 10,    // kinematic viscosity and eddy viscosity, m^2/s
  kUnitRate = 11,           // a rate per time, 1/s (the linear friction coefficient)
  kUnitTransportRate = 12,  // a mass transport rate per unit width, kg/m/s
};

// The kind of a unit as a messages names it ("a length", "a time", ...); empty for no units
// or an unknown name.
std::string unit_kind(std::string_view name);
// The words of the unit's kind, in the table's order ("um, micron, microns, mm, ..."); empty
// for no units or an unknown name.
std::string unit_kind_words(std::string_view name);
// Every unit word the program knows, one line per kind ("  a length: um, micron, ...").
std::vector<std::string> known_unit_words();

// Look up a unit name: status 0 with its type and position within the type (1, 2, ...);
// "no units" gives type 0 and position 0 with status 0; an unknown name gives type 0,
// position 0 and status -1.
void UNIT_LOOKUP(std::string_view name, int& position, int& type, int& status);
// True when `name` is a unit of the tables (neither a "no units" word nor an unknown name): the
// lookup above with status 0 and a type other than kUnitNone.
bool names_unit(std::string_view name);

// Factor and offset from unit `from` to unit `to` (single precision). Stops the run (console
// only) on an unknown name ("ERROR: Unit Conversion error") or on names of different types
// ("ERROR: To and From Units do not match"). Two "no units" names give factor 1, offset 0.
void UNITCONV_FACTORS(std::string_view from, std::string_view to, float& factor, float& offset);
// The same when only the factor is needed.
void UNITCONV_FACTORS(std::string_view from, std::string_view to, float& factor);

// value := value * factor + offset, single precision (the product is rounded first).
void UNITCONV(std::string_view from, std::string_view to, float& value);
// The same for a double value, with factor and offset kept in double precision (times).
void UNITCONV(std::string_view from, std::string_view to, double& value);

// Convert every value in place; from 5001 values on the loop runs in parallel.
void UNITCONV_VEC(std::string_view from, std::string_view to, std::span<float> values);

}  // namespace zor
