// State Plane Coordinate System of 1983 (SPCS 83) on the GRS 80 ellipsoid, in metres: the zone
// table and the conversion of single points between geographic and grid coordinates by the
// Lambert conformal conic, transverse Mercator and oblique Mercator projections of the zones.
// Formulas: NOAA Manual NOS NGS 5, State Plane Coordinate System of 1983 (Stem, 1990).
// Longitudes here are positive west of Greenwich, as are the central meridians of the table.
#pragma once

#include <array>
#include <string>

namespace zor {

inline constexpr int kSpcsRows = 135;

// One row of the zone table. The meaning of c depends on the projection type:
//   type 'L' (Lambert): c1 central meridian, c2 false easting, c3 false northing at the base
//            latitude, c4 southern and c5 northern standard parallel, c6 base latitude;
//   type 'T' (transverse Mercator): c1 central meridian, c2 false easting, c3 latitude of
//            origin, c4 scale reduction (k0 = 1 - 1/c4), c5 false northing;
//   type 'O' (oblique Mercator): c1 longitude of the centre, c2 false easting, c3 false
//            northing, c4 azimuth of the skew axis (radians), c5 latitude of the centre,
//            c6 scale reduction (k0 = 1 - 1/c6);
//   type 'N': no constants.
// Angles are decimal degrees (but c4 of type 'O'), distances metres. Code 0: not selectable.
struct SpcsZone {
  int code;
  char type;
  const char* abbr;  // four-character label
  std::array<double, 6> c;
};

// The zone table, 135 rows in table order.
const std::array<SpcsZone, kSpcsRows>& SPCS_ZONE_TABLES();

// A list of up to three zone codes; a code 0 ends the list.
using SpcsZoneList = std::array<int, 3>;

// The message for a zone code that cannot be converted ("IMPROPER STATE ZONE CODE-...",
// "THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -..."), or "" for a zone with constants.
std::string spcs_zone_problem(int code);

// Grid coordinates (m) of the point (longitude west positive, latitude, degrees) in each listed
// zone; the last valid zone decides. With east_lon the longitude is east positive in 0..360.
// A zone without constants prints its message and writes no outputs.
void SPCS_GEO_TO_GRID(double lon, double lat, const SpcsZoneList& zones, bool east_lon,
                      double& northing, double& easting);

// Geographic coordinates (radians; longitude west positive) of the grid point in each listed
// zone; the last valid zone decides. A zone without constants prints its message and writes no
// outputs.
void SPCS_GRID_TO_GEO(double northing, double easting, const SpcsZoneList& zones, double& lat,
                      double& lon);

// Checks up to three zone codes (stopping at 0): status 0, or -1 after printing the message of
// the first code without constants.
void SPCS_CHECK_ZONES(const SpcsZoneList& zones, int& status);

// Lambert conformal conic constants of a zone from its standard parallels phis, phin and base
// latitude phib (radians) and the false northing nb at the base latitude.
struct SpcsLambert {
  double e2 = 0.0, e = 0.0;
  double sinphi0 = 0.0;  // sine of the latitude of the central parallel
  double rb = 0.0;       // mapping radius at the base latitude
  double k = 0.0;        // mapping radius at the equator
  double k0 = 0.0;       // scale factor on the central parallel
  double n0 = 0.0;       // northing of the central parallel
  double f0 = 0.0;       // coefficient of the scale-factor series
};
void SPCS_LAMBERT_CONST(double a, double inv_f, double phis, double phin, double phib, double nb,
                        SpcsLambert& lc);

// Oblique Mercator constants of a zone (radians; k0 the scale on the skew axis).
struct SpcsOblique {
  double A = 0.0, B = 0.0;
  double lnE = 0.0;
  double akb = 0.0;  // k0 A / B
  double singam0 = 0.0, cosgam0 = 0.0;
  double sinalf = 0.0, cosalf = 0.0;
  double lam0 = 0.0;  // longitude of the skew axis at the equator of the aposphere
  double g0 = 0.0, g2 = 0.0, g4 = 0.0, g6 = 0.0;
};
void SPCS_OBLIQUE_CONST(double a, double e2, double phic, double lamc, double alfc, double k0,
                        SpcsOblique& oc);

// Transverse Mercator constants of a zone.
struct SpcsTm {
  double a = 0.0, e2 = 0.0, ep2 = 0.0;
  double k0 = 0.0;
  double lam0 = 0.0, phi0 = 0.0;  // radians
  double e0 = 0.0, n0 = 0.0;      // false easting and northing, m
  double r = 0.0;                 // rectifying radius
  double u2 = 0.0, u4 = 0.0, u6 = 0.0, u8 = 0.0;
  double v2 = 0.0, v4 = 0.0, v6 = 0.0, v8 = 0.0;
};

// Transverse Mercator inverse: latitude and longitude (radians, west positive) of a grid point.
void SPCS_TM_TO_GEO(double northing, double easting, const SpcsTm& tc, double& lat, double& lon);

}  // namespace zor
