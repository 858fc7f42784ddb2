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

// The routines below work on one zone's precomputed constants. Angles are radians with
// longitudes west positive. The convergence is the angle from true north to grid north,
// clockwise positive (positive east of the central meridian in the northern hemisphere); the
// grid scale factor is the ratio of a grid distance to the ellipsoid distance it stands for.

// Lambert conformal conic constants of a zone from its standard parallels phis, phin and base
// latitude phib (radians) and the false northing nb at the base latitude.
struct SpcsLambert {
  double a = 0.0;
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

// Lambert geographic to grid and back, for a zone of central meridian lam0, false easting e0
// and false northing nb at the base latitude.
void SPCS_LAMBERT_TO_GRID(double phi, double lam, double lam0, double e0, double nb,
                          const SpcsLambert& lc, double& northing, double& easting, double& conv,
                          double& kscale);
void SPCS_LAMBERT_TO_GEO(double northing, double easting, double lam0, double e0, double nb,
                         const SpcsLambert& lc, double& phi, double& lam, double& conv,
                         double& kscale);

// Oblique Mercator constants of a zone (radians; k0 the scale on the skew axis).
struct SpcsOblique {
  double a = 0.0, e2 = 0.0, e = 0.0, k0 = 0.0;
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

// Oblique Mercator geographic to grid and back, for false easting e0 and northing n0.
void SPCS_OBLIQUE_TO_GRID(double phi, double lam, const SpcsOblique& oc, double e0, double n0,
                          double& northing, double& easting, double& conv, double& kscale);
void SPCS_OBLIQUE_TO_GEO(double northing, double easting, const SpcsOblique& oc, double e0,
                         double n0, double& phi, double& lam, double& conv, double& kscale);

// Transverse Mercator constants of a zone.
struct SpcsTm {
  double a = 0.0, e2 = 0.0, ep2 = 0.0;
  double k0 = 0.0;
  double lam0 = 0.0, phi0 = 0.0;                      // radians
  double e0 = 0.0, n0 = 0.0;                          // false easting and northing, m
  double r = 0.0;                                     // rectifying radius
  double u2 = 0.0, u4 = 0.0, u6 = 0.0, u8 = 0.0;      // rectifying latitude, sine form
  double v2 = 0.0, v4 = 0.0, v6 = 0.0, v8 = 0.0;      // footpoint latitude, sine form
  double v0p = 0.0, v2p = 0.0, v4p = 0.0, v6p = 0.0;  // footpoint latitude, cos-power form
  double s0 = 0.0;  // k0 r times the rectifying latitude of the origin
};

// Transverse Mercator constants from a and 1/f, the origin latitude phi0 and the scale k0:
// e^2, e'^2, r, U2..U8, V2..V8 and S0 of the origin latitude in sine form (the zone's meridian,
// false easting and northing are the caller's to set).
void SPCS_TM_CONST(double a, double inv_f, double phi0, double k0, SpcsTm& tc);

// The same from a and e^2, with b/a = 0.9966471893188177: e'^2, r, the cos-power coefficients
// V0'..V6' of the footpoint latitude and S0 of the origin latitude in cos-power form.
void SPCS_TM_CONST_RATIO(double a, double e2, double phi0, double k0, SpcsTm& tc);

// Transverse Mercator geographic to grid, with convergence and scale factor.
void SPCS_TM_TO_GRID(double phi, double lam, const SpcsTm& tc, double& northing, double& easting,
                     double& conv, double& kscale);

// Transverse Mercator inverse: latitude and longitude (radians, west positive) of a grid point.
void SPCS_TM_TO_GEO(double northing, double easting, const SpcsTm& tc, double& lat, double& lon);

}  // namespace zor
