// Coordinate-system record carried by every geographic input (the flow grid, boundary records,
// parent simulations, tidal databases, wind grids, met stations), its code tables and the
// conversion of point coordinates between two records.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/array.h"

namespace zor {

// Horizontal datum codes (index into datumnames).
inline constexpr int kDatumNad27 = 0;
inline constexpr int kDatumNad83 = 1;
inline constexpr int kDatumLocal = 2;

// Horizontal system codes (index into projnames). Codes 0..21 are the coordinate-system codes
// of the GCTP package and are passed to it unchanged.
inline constexpr int kSysGeographic = 0;
inline constexpr int kSysUtm = 1;
inline constexpr int kSysStatePlane = 2;
inline constexpr int kSysLocal = 22;

// Horizontal units codes (index into unitnames); passed to GCTP as its units codes.
inline constexpr int kUnitRadians = 0;
inline constexpr int kUnitFeet = 1;
inline constexpr int kUnitMeters = 2;
inline constexpr int kUnitSeconds = 3;
inline constexpr int kUnitDegrees = 4;
inline constexpr int kUnitUsFeet = 5;
inline constexpr int kUnitIntlFeet = 6;

// Vertical datum code LOCAL (index into vdatumnames) and vertical units METERS (index into
// vunitnames, which counts from 1).
inline constexpr int kVdatumLocal = 9;
inline constexpr int kVunitMeters = 2;

// The record: seven 4-byte fields in this order. The member initialisers are the values
// PROJ_DEFAULTS gives (zone 0, as for a record created zeroed).
struct proj_type {
  int hdatum = kDatumLocal;   // 0 NAD27, 1 NAD83, 2 LOCAL
  int hsystem = kSysLocal;    // 0..22, index into projnames
  int zone = 0;               // UTM zone (negative: southern hemisphere) or state-plane code
  int hunits = kUnitMeters;   // 0..6, index into unitnames
  int vdatum = kVdatumLocal;  // 0..9, index into vdatumnames
  int vunits = kVunitMeters;  // 1..4, index into vunitnames
  float voffset = 0.0f;       // vertical offset
};
static_assert(sizeof(proj_type) == 28, "proj_type holds seven 4-byte fields");

// Word tables. Each word is stored in a blank-padded text field of the given width.
inline constexpr int kDatumNameWidth = 5;
inline constexpr std::array<std::string_view, 3> datumnames = {"NAD27", "NAD83", "LOCAL"};

inline constexpr int kProjNameWidth = 40;
inline constexpr std::array<std::string_view, 23> projnames = {
    "GEOGRAPHIC",
    "UTM",
    "STATE_PLANE",
    "ALBERS_CONICAL_EQUAL-AREA",
    "LAMBERT_CONFORMAL_CONIC",
    "MERCATOR",
    "POLAR_STEREOGRAPHIC",
    "POLYCONIC",
    "EQUIDISTANT_CONIC",
    "TRANSVERSE_MERCATOR",
    "STEREOGRAPHIC",
    "LAMBERT_AZIMUTHAL_EQUAL-AREA",
    "AZIMUTHAL_EQUIDISTANT",
    "GNOMONIC",
    "ORTHOGRAPHIC",
    "GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE",
    "SINUSOIDAL",
    "EQUIRECTANGULAR",
    "MILLER_CYLINDRICAL",
    "VAN_DER_GRINTEN_I",
    "OBLIQUE_MERCATOR",
    "SPACE_OBLIQUE_MERCATOR",
    "LOCAL",
};

inline constexpr int kUnitNameWidth = 9;
inline constexpr std::array<std::string_view, 7> unitnames = {
    "RADIANS", "FEET", "METERS", "SECONDS", "DEGREES", "US_FEET", "INTL_FEET"};

inline constexpr int kVdatumNameWidth = 6;
inline constexpr std::array<std::string_view, 10> vdatumnames = {
    "SWL", "MSL", "MTL", "MLLW", "MLW", "MHHW", "MHW", "NAVD88", "NGVD29", "LOCAL"};

// Vertical units count from 1; entry 0 is unused. The words are cut to the field's 6
// characters, and vertical-unit words are matched on these 6 characters.
inline constexpr int kVunitNameWidth = 6;
inline constexpr std::array<std::string_view, 5> vunitnames = {"", "FEET", "METERS", "US_FEE",
                                                               "INTL_F"};

// Sets the datum, system, units, vertical datum, vertical units and offset to their defaults
// (LOCAL, LOCAL, METERS, LOCAL, METERS, 0); the zone keeps its value.
void PROJ_DEFAULTS(proj_type& rec);

// Sets fields 1, 2, 4, 5, 6 to value and the offset to value as a real; the zone keeps its
// value.
void PROJ_SET_ALL(int value, proj_type& rec);

// Converts the n points (x(i), y(i)) in place from the system of record from to that of record
// to, or stops the run when the records cannot be converted. x and y point to the first of n
// values.
void PROJ_CONVERT(const proj_type& from, const proj_type& to, int n, float* x, float* y);
// The same for all points of two arrays of equal size.
void PROJ_CONVERT(const proj_type& from, const proj_type& to, Array1<float>& x, Array1<float>& y);

}  // namespace zor
