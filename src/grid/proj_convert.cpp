#include "grid/proj_convert.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/proj_spcs.h"
#include "grid/proj_spcs27.h"
#include "grid/proj_utm.h"
#include "util/math_const.h"

extern "C" {
#include <gctp/proj.h>
}

namespace zor {

namespace {

// 180/pi as the state-plane branch converts radians to degrees.
constexpr double kRadToDegSp = 57.295780181884766;

constexpr double kFalseNorthingSouth = 10000000.0;

[[noreturn]] void stop(const std::string& line, std::string_view prompt = kStopPromptIndented) {
  fatal_stop({line}, ToDiag::no, prompt);
}

std::string padded(std::string_view word, int width) {
  std::string s(word);
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string system_word(int code) {
  if (code >= 0 && code < static_cast<int>(projnames.size()))
    return std::string(projnames[static_cast<std::size_t>(code)]);
  return fmt::format("system {}", code);
}

std::string datum_word(int code) {
  if (code >= 0 && code < static_cast<int>(datumnames.size()))
    return std::string(datumnames[static_cast<std::size_t>(code)]);
  return fmt::format("datum {}", code);
}

std::string units_word(int code) {
  if (code >= 0 && code < static_cast<int>(unitnames.size()))
    return std::string(unitnames[static_cast<std::size_t>(code)]);
  return fmt::format("units {}", code);
}

bool zoned(int hsystem) { return hsystem == kSysUtm || hsystem == kSysStatePlane; }

constexpr double kMetresPerUsFoot = 1200.0 / 3937.0;
constexpr double kMetresPerIntlFoot = 0.3048;

// Size of one of the record's units in the units the conversions work in: degrees for
// geographic coordinates, metres for projected ones. 0 when the units do not measure what the
// system gives (geographic coordinates in metres, UTM in degrees).
double units_scale(int hsystem, int hunits) {
  if (hsystem == kSysGeographic) {
    switch (hunits) {
      case kUnitDegrees:
        return 1.0;
      case kUnitSeconds:
        return 1.0 / 3600.0;
      case kUnitRadians:
        return kRadToDegD;
      default:
        return 0.0;
    }
  }
  switch (hunits) {
    case kUnitMeters:
      return 1.0;
    case kUnitFeet:
    case kUnitUsFeet:
      return kMetresPerUsFoot;
    case kUnitIntlFeet:
      return kMetresPerIntlFoot;
    default:
      return 0.0;
  }
}

// Geographic, UTM and state-plane coordinates in units that measure them; others stop the run.
double checked_units_scale(const proj_type& rec) {
  const double scale = units_scale(rec.hsystem, rec.hunits);
  if (scale > 0.0) return scale;
  const bool geo = rec.hsystem == kSysGeographic;
  stop("ERROR: " + system_word(rec.hsystem) + " coordinates cannot be in " +
       units_word(rec.hunits) + ": give them in " +
       (geo ? "DEGREES, SECONDS or RADIANS" : "METERS, FEET, US_FEET or INTL_FEET"));
}

// ---------------------------------------------------------------------------------------------
// NAD83 conversions, one point at a time in 64-bit reals.

// What one side of a NAD83 conversion needs, prepared once per call.
struct Nad83Side {
  int system = kSysGeographic;
  int zone = 0;
  bool south = false;  // UTM zone given as a negative number: southern hemisphere
  ZoneBand zb;         // UTM: zone and band for the inverse
  double cm = 0.0;     // UTM: central meridian (radians) for the forward
};

Nad83Side prepare_side(const proj_type& rec) {
  Nad83Side s;
  s.system = rec.hsystem;
  s.zone = rec.zone;
  if (rec.hsystem == kSysUtm) {
    const int za = std::abs(rec.zone);
    if (za < 1 || za > 61) stop(fmt::format("ERROR: Invalid UTM zone: {}", rec.zone));
    s.south = rec.zone < 0;
    // The zone's central meridian and, from the grid's average latitude, the band; a southern
    // zone number puts the band in the southern hemisphere.
    const double lam_z = (za - 1) * 6.0 - 177.0;
    UTM_ZONE_FROM_LL(lam_z, static_cast<double>(grid_def.avglat), s.zb, s.cm);
    if (s.south && s.zb.band >= 10) s.zb.band = 9;
  } else if (rec.hsystem == kSysStatePlane) {
    const std::string problem = spcs_zone_problem(rec.zone);
    if (!problem.empty()) stop(" " + problem);
  }
  return s;
}

// Geographic (lon east positive, lat; degrees) of a point in the source system.
void nad83_to_geo(const Nad83Side& s, double x, double y, double& lon, double& lat) {
  switch (s.system) {
    case kSysGeographic:
      lon = x;
      lat = y;
      break;
    case kSysUtm:
      UTM_TO_LL(x, y, lon, lat, s.zb, kUtmWgs84);
      break;
    case kSysStatePlane: {
      double phi = 0.0, lam_w = 0.0;
      SPCS_GRID_TO_GEO(y, x, {s.zone, 0, 0}, phi, lam_w);
      lat = phi * kRadToDegSp;
      // West-positive longitude to east positive in (-180, 180].
      lon = -lam_w * kRadToDegSp;
      if (lon <= -180.0) lon += 360.0;
      if (lon > 180.0) lon -= 360.0;
      break;
    }
    default:
      break;
  }
}

// Coordinates in the target system of a geographic point (lon east positive, lat; degrees).
void nad83_from_geo(const Nad83Side& s, double lon, double lat, double& x, double& y) {
  switch (s.system) {
    case kSysGeographic:
      x = lon;
      y = lat;
      break;
    case kSysUtm:
      LL_TO_UTM(lon, lat, x, y, s.cm, kUtmWgs84);
      // A southern zone measures every UTM point from the false northing of 10 000 km.
      if (s.south && lat >= 0.0 && lat <= 84.0) y += kFalseNorthingSouth;
      break;
    case kSysStatePlane: {
      double northing = 0.0, easting = 0.0;
      SPCS_GEO_TO_GRID(-lon, lat, {s.zone, 0, 0}, false, northing, easting);
      x = easting;
      y = northing;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// GCTP codes, mapped by name.

struct GctpCode {
  std::string_view word;
  long code;
};

// Coordinate systems by their word in projnames. The package numbers its systems in a
// different order from 21 on (21 is its Robinson, 22 its space oblique Mercator).
constexpr GctpCode kGctpSystems[] = {
    {"GEOGRAPHIC", GEO},
    {"UTM", UTM},
    {"STATE_PLANE", SPCS},
    {"ALBERS_CONICAL_EQUAL-AREA", ALBERS},
    {"LAMBERT_CONFORMAL_CONIC", LAMCC},
    {"MERCATOR", MERCAT},
    {"POLAR_STEREOGRAPHIC", PS},
    {"POLYCONIC", POLYC},
    {"EQUIDISTANT_CONIC", EQUIDC},
    {"TRANSVERSE_MERCATOR", TM},
    {"STEREOGRAPHIC", STEREO},
    {"LAMBERT_AZIMUTHAL_EQUAL-AREA", LAMAZ},
    {"AZIMUTHAL_EQUIDISTANT", AZMEQD},
    {"GNOMONIC", GNOMON},
    {"ORTHOGRAPHIC", ORTHO},
    {"GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE", GVNSP},
    {"SINUSOIDAL", SNSOID},
    {"EQUIRECTANGULAR", EQRECT},
    {"MILLER_CYLINDRICAL", MILLER},
    {"VAN_DER_GRINTEN_I", VGRINT},
    {"OBLIQUE_MERCATOR", HOM},
    {"SPACE_OBLIQUE_MERCATOR", SOM},
};

// Units by their word in unitnames. The package's FEET are US survey feet (1200/3937 m); its
// code 5 is the international foot (0.3048 m) and its code 6 means "units of the state-plane
// table", which no record asks for.
constexpr GctpCode kGctpUnits[] = {
    {"RADIANS", RADIAN}, {"FEET", FEET},    {"METERS", METER},       {"SECONDS", SECOND},
    {"DEGREES", DEGREE}, {"US_FEET", FEET}, {"INTL_FEET", INT_FEET},
};

template <std::size_t N, std::size_t M>
long gctp_code(int code, const std::array<std::string_view, N>& words, const GctpCode (&table)[M]) {
  if (code < 0 || code >= static_cast<int>(N)) return -1;
  for (const auto& t : table)
    if (t.word == words[static_cast<std::size_t>(code)]) return t.code;
  return -1;
}

long gctp_system(int hsystem) { return gctp_code(hsystem, projnames, kGctpSystems); }
long gctp_units(int hunits) { return gctp_code(hunits, unitnames, kGctpUnits); }

constexpr long kGctpClarke1866 = 0;

std::string record_text(const proj_type& rec) {
  std::string s = system_word(rec.hsystem);
  if (zoned(rec.hsystem)) s += fmt::format(" zone {}", rec.zone);
  return s + " " + units_word(rec.hunits);
}

}  // namespace

void PROJ_CONVERT(const proj_type& from, const proj_type& to, int n, float* x, float* y) {
  if (from.hdatum == kDatumLocal || to.hdatum == kDatumLocal)
    stop("ERROR: All grids must have a coordinate datum defined", "");
  if (from.hsystem == kSysLocal || to.hsystem == kSysLocal)
    stop("ERROR: All grids must have a coordinate system defined", "");
  if (from.hdatum != to.hdatum)
    stop("ERROR: Cannot convert between different Horizontal Projections", "");

  // Same system and units: nothing to do, unless the two records lie in different UTM or
  // state-plane zones.
  if (from.hsystem == to.hsystem && from.hunits == to.hunits &&
      (!zoned(from.hsystem) || from.zone == to.zone))
    return;

  if (from.hdatum == kDatumNad27) {
    PROJ_CONVERT_GCTP(from, to, n, x, y);
  } else if (from.hdatum == kDatumNad83) {
    PROJ_CONVERT_NAD83(from, to, n, x, y);
  }
}

void PROJ_CONVERT(const proj_type& from, const proj_type& to, Array1<float>& x, Array1<float>& y) {
  if (x.size() != y.size())
    throw std::invalid_argument("PROJ_CONVERT: x and y arrays differ in size");
  PROJ_CONVERT(from, to, x.size(), x.data(), y.data());
}

void PROJ_CONVERT_NAD83(const proj_type& from, const proj_type& to, int n, float* x, float* y) {
  const int sf = from.hsystem, st = to.hsystem;
  const bool own = sf == kSysGeographic || zoned(sf);
  const bool supported = (sf == kSysGeographic && zoned(st)) ||
                         (zoned(sf) && st == kSysGeographic) || (own && sf == st);
  if (!supported)
    stop("ERROR: Cannot convert from " + padded(system_word(sf), kProjNameWidth) + " to " +
         padded(system_word(st), kProjNameWidth));
  // Each side in its own units: degrees or metres inside.
  const double from_scale = checked_units_scale(from);
  const double to_scale = checked_units_scale(to);

  if (sf == st && (!zoned(sf) || from.zone == to.zone)) {
    // The same system and zone: only the units change.
    const double f = from_scale / to_scale;
    for (int i = 0; i < n; ++i) {
      x[i] = static_cast<float>(x[i] * f);
      y[i] = static_cast<float>(y[i] * f);
    }
    return;
  }
  const Nad83Side src = prepare_side(from);
  const Nad83Side dst = prepare_side(to);
  for (int i = 0; i < n; ++i) {
    double lon = 0.0, lat = 0.0, xo = 0.0, yo = 0.0;
    nad83_to_geo(src, x[i] * from_scale, y[i] * from_scale, lon, lat);
    nad83_from_geo(dst, lon, lat, xo, yo);
    x[i] = static_cast<float>(xo / to_scale);
    y[i] = static_cast<float>(yo / to_scale);
  }
}

namespace {

// One side of a GCTP conversion: system, zone, projection parameters, units and spheroid.
struct GctpSide {
  long sys = GEO;
  long zone = 0;
  long units = DEGREE;
  long sph = kGctpClarke1866;
  double parm[COEFCT] = {};
};

// GCTP's own projection for a NAD27 state-plane zone, with the zone's constants: transverse
// Mercator, Lambert conformal conic, the oblique Mercator of Alaska zone 1 given by its centre
// and azimuth, or Guam's polyconic, on Clarke 1866 or on the zone's own ellipsoid (Michigan).
void state_plane_side(const proj_type& rec, GctpSide& s) {
  const Spcs27Zone* z = spcs27_zone(rec.zone);
  if (z == nullptr) stop(fmt::format("ERROR: Invalid NAD27 state plane zone: {}", rec.zone));
  double* p = s.parm;
  p[4] = z->lon0;
  p[5] = z->lat0;
  p[6] = z->x0;
  p[7] = z->y0;
  switch (z->kind) {
    case 'T':
      s.sys = TM;
      p[2] = z->k0;
      break;
    case 'L':
      s.sys = LAMCC;
      p[2] = z->lat1;
      p[3] = z->lat2;
      break;
    case 'O':
      // Form B: the azimuth of the central line and the longitude of the centre; GCTP then
      // measures from the centre, as the zone's false easting and northing do.
      s.sys = HOM;
      p[2] = z->k0;
      p[3] = z->alpha;
      p[12] = 1.0;
      break;
    default:
      s.sys = POLYC;
      break;
  }
  if (z->a > 0.0) {
    // The zone's own ellipsoid: semi-major axis and e^2 in the first two parameters.
    s.sph = -1;
    p[0] = z->a;
    p[1] = z->es;
  }
}

GctpSide gctp_side(const proj_type& rec) {
  GctpSide s;
  if (rec.hsystem == kSysStatePlane) {
    state_plane_side(rec, s);
  } else if (rec.hsystem == kSysGeographic || rec.hsystem == kSysUtm) {
    s.sys = gctp_system(rec.hsystem);
    s.zone = rec.zone;
  } else {
    // The other systems need projection parameters (meridians, parallels, scale, false
    // origin) that no card gives.
    stop("ERROR: Cannot convert NAD27 " + system_word(rec.hsystem) +
         " coordinates: the projection parameters of this system cannot be given on the cards");
  }
  checked_units_scale(rec);
  s.units = gctp_units(rec.hunits);
  return s;
}

// Every point through GCTP in 64-bit reals, stored as Real.
template <class Real>
void gctp_convert(const proj_type& from, const proj_type& to, int n, Real* x, Real* y) {
  GctpSide in = gctp_side(from), out = gctp_side(to);
  if (in.units < 0 || out.units < 0)
    stop("ERROR: Cannot convert from " + record_text(from) + " to " + record_text(to));
  long ipr = 0, jpr = 0;  // print GCTP's error messages and projection parameters on the console
  char efile[] = "", pfile[] = "", fn27[] = "", fn83[] = "";
  for (int i = 0; i < n; ++i) {
    double incoor[2] = {static_cast<double>(x[i]), static_cast<double>(y[i])};
    double outcoor[2] = {0.0, 0.0};
    long iflg = 0;
    gctp(incoor, &in.sys, &in.zone, in.parm, &in.units, &in.sph, &ipr, efile, &jpr, pfile, outcoor,
         &out.sys, &out.zone, out.parm, &out.units, &out.sph, fn27, fn83, &iflg);
    if (iflg != 0 || !std::isfinite(outcoor[0]) || !std::isfinite(outcoor[1]))
      stop(fmt::format(
          "ERROR: Cannot convert point {} ({}, {}) from {} to {} on {}: GCTP error "
          "code {}",
          i + 1, x[i], y[i], record_text(from), record_text(to), datum_word(from.hdatum), iflg));
    x[i] = static_cast<Real>(outcoor[0]);
    y[i] = static_cast<Real>(outcoor[1]);
  }
}

}  // namespace

void PROJ_CONVERT_GCTP(const proj_type& from, const proj_type& to, int n, float* x, float* y) {
  gctp_convert(from, to, n, x, y);
}

void PROJ_CONVERT_GCTP(const proj_type& from, const proj_type& to, int n, double* x, double* y) {
  gctp_convert(from, to, n, x, y);
}

}  // namespace zor
