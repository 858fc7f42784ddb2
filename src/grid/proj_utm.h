// Universal Transverse Mercator (UTM) and Universal Polar Stereographic (UPS) conversion of
// single points on the Clarke 1866, GRS 80 and WGS 84 ellipsoids. Longitudes are east
// positive; geographic coordinates are degrees, the central meridian passed between the
// routines is radians. No state is kept between calls.
#pragma once

namespace zor {

// Ellipsoid (datum) codes.
inline constexpr int kUtmClarke1866 = 1;
inline constexpr int kUtmGrs80 = 2;
inline constexpr int kUtmWgs84 = 3;

// UTM zone number (6-degree strips counted from 180 W) and band number b, whose band latitude
// is 8 b - 80 degrees (not the lettered UTM band).
struct ZoneBand {
  int zone = 0;
  int band = 0;
};

// Zone, band and central meridian (radians) of the point (lon, lat) in degrees. The central
// meridian is that of the zone number, or 0 beyond the UTM latitude limits (UPS).
void UTM_ZONE_FROM_LL(double lon, double lat, ZoneBand& zb, double& cm);

// Central meridian (radians) of a zone and band; status 0, or -1 (with a console message) for a
// zone outside 1..61.
void UTM_CM_FROM_ZONE(const ZoneBand& zb, double& cm, int& status);

// UTM coordinates (UPS north of 84 N and south of 80 S) of the point (lon, lat) in degrees, on
// the central meridian cm (radians). An unknown datum prints a message and leaves the outputs.
void LL_TO_UTM(double lon, double lat, double& easting, double& northing, double cm, int datum);

// Geographic coordinates (degrees) of a point of the given zone and band: the band latitude
// selects UPS (beyond 84 N or 80 S), the hemisphere (south when negative) and the central
// meridian. An unknown datum or a zone outside 1..61 prints a message and leaves the outputs.
void UTM_TO_LL(double easting, double northing, double& lon, double& lat, const ZoneBand& zb,
               int datum);

}  // namespace zor
