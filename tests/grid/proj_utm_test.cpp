#include "grid/proj_utm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/console.h"
#include "support/test_constants.h"

namespace zor {
namespace {

constexpr double kPi = 3.141592653589793;
using test::kDeg;

// Forward projections checked against published UTM coordinates (to the millimetre).
struct UtmPoint {
  const char* name;
  double lon, lat;
  int datum;
  int zone;  // zone of the central meridian used
  double easting, northing;
};

TEST(UtmForward, PublishedCoordinates) {
  const UtmPoint cases[] = {
      {"equator on the central meridian of zone 31", 3.0, 0.0, kUtmWgs84, 31, 500000.000, 0.000},
      {"45 N 72 W in zone 18", -72.0, 45.0, kUtmWgs84, 18, 736446.026, 4987329.505},
      {"Sydney 33.86 S 151.21 E", 151.21, -33.86, kUtmWgs84, 56, 334416.394, 6251925.360},
      {"Clarke 1866, 40 30' N 73 30' W", -73.5, 40.5, kUtmClarke1866, 18, 627106.467, 4484124.435},
  };
  for (const auto& c : cases) {
    const double cm = ((c.zone - 1) * 6.0 - 177.0) * kDeg;
    double e = -1.0, n = -1.0;
    LL_TO_UTM(c.lon, c.lat, e, n, cm, c.datum);
    EXPECT_NEAR(e, c.easting, 1e-3) << c.name;
    EXPECT_NEAR(n, c.northing, 1e-3) << c.name;
  }
}

TEST(UtmForward, SouthernNorwayAndSvalbardUseTheStandardCentralMeridians) {
  // 60 N 9 E lies on the central meridian of zone 32 (9 E): easting 500 000 m.
  ZoneBand zb;
  double cm = 0.0;
  UTM_ZONE_FROM_LL(9.0, 60.0, zb, cm);
  EXPECT_EQ(zb.zone, 32);
  EXPECT_NEAR(cm, 9.0 * kDeg, 1e-15);
  double e = 0.0, n = 0.0;
  LL_TO_UTM(9.0, 60.0, e, n, cm, kUtmWgs84);
  EXPECT_NEAR(e, 500000.0, 1e-3);

  // Forward and inverse agree in the widened zones (a round trip returns the point).
  const double pts[][2] = {{9.0, 60.0}, {4.0, 58.0}, {11.5, 63.0}, {9.0, 80.0}, {16.0, 78.0}};
  for (const auto& p : pts) {
    UTM_ZONE_FROM_LL(p[0], p[1], zb, cm);
    LL_TO_UTM(p[0], p[1], e, n, cm, kUtmWgs84);
    double lon = 0.0, lat = 0.0;
    UTM_TO_LL(e, n, lon, lat, zb, kUtmWgs84);
    EXPECT_NEAR(lon, p[0], 1e-8) << p[0] << " " << p[1];
    EXPECT_NEAR(lat, p[1], 1e-8) << p[0] << " " << p[1];
  }
}

TEST(UtmRoundTrip, PointsOfEveryKindComeBack) {
  // Zone and band of each point from the point itself, on all three ellipsoids.
  const double pts[][2] = {{3.0, 0.0},     {-72.0, 45.0},  {151.21, -33.86}, {-179.5, 52.0},
                           {179.9, -12.0}, {-0.5, 51.5},   {-122.4, 37.8},   {18.4, -33.9},
                           {2.27, -4.5},   {-70.0, -79.9}, {100.0, 83.9},    {-75.5, 2.0}};
  for (int datum : {kUtmClarke1866, kUtmGrs80, kUtmWgs84}) {
    for (const auto& p : pts) {
      ZoneBand zb;
      double cm = 0.0, e = 0.0, n = 0.0, lon = 0.0, lat = 0.0;
      UTM_ZONE_FROM_LL(p[0], p[1], zb, cm);
      LL_TO_UTM(p[0], p[1], e, n, cm, datum);
      UTM_TO_LL(e, n, lon, lat, zb, datum);
      EXPECT_NEAR(lon, p[0], 1e-8) << "datum " << datum << " at " << p[0] << " " << p[1];
      EXPECT_NEAR(lat, p[1], 1e-8) << "datum " << datum << " at " << p[0] << " " << p[1];
    }
  }
}

TEST(Ups, PolesMapToTheFalseOrigin) {
  for (double lat : {90.0, -90.0}) {
    ZoneBand zb;
    double cm = 1.0, e = 0.0, n = 0.0;
    UTM_ZONE_FROM_LL(0.0, lat, zb, cm);
    EXPECT_EQ(cm, 0.0);
    LL_TO_UTM(0.0, lat, e, n, cm, kUtmWgs84);
    EXPECT_NEAR(e, 2000000.0, 1e-6) << lat;
    EXPECT_NEAR(n, 2000000.0, 1e-6) << lat;
  }
}

// Polar stereographic distance from the pole in the tangent form (Snyder eq. 15-9, 21-33):
//   t = tan(pi/4 - phi/2) / ((1 - e sin phi)/(1 + e sin phi))^(e/2),
//   rho = 2 a k0 t / sqrt((1+e)^(1+e) (1-e)^(1-e)).
double ups_rho_tangent_form(double lat_deg) {
  const double a = 6378137.0, b = 6356752.31425;
  const double f = 1.0 - b / a, e = std::sqrt(2.0 * f - f * f);
  const double phi = std::abs(lat_deg) * kDeg, s = std::sin(phi);
  const double t =
      std::tan(kPi / 4.0 - phi / 2.0) / std::pow((1.0 - e * s) / (1.0 + e * s), e / 2.0);
  return 2.0 * a * 0.994 * t / std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

// Points beyond the UTM limits in a band the inverse reads as UPS (south of -84, north of 84).
TEST(Ups, DistanceAndBearingFromThePole) {
  struct Case {
    double lon, lat;
  };
  // North: E = 2e6 + rho sin(lon), N = 2e6 - rho cos(lon); south: N = 2e6 + rho cos(lon).
  for (const Case c :
       {Case{45.0, 87.0}, Case{-120.0, 85.0}, Case{170.0, -86.0}, Case{-10.0, -88.5}}) {
    ZoneBand zb;
    double cm = 0.0, e = 0.0, n = 0.0;
    UTM_ZONE_FROM_LL(c.lon, c.lat, zb, cm);
    LL_TO_UTM(c.lon, c.lat, e, n, cm, kUtmWgs84);
    const double rho = ups_rho_tangent_form(c.lat);
    const double sign = c.lat > 0 ? -1.0 : 1.0;
    EXPECT_NEAR(e, 2000000.0 + rho * std::sin(c.lon * kDeg), 1e-6) << c.lon << " " << c.lat;
    EXPECT_NEAR(n, 2000000.0 + sign * rho * std::cos(c.lon * kDeg), 1e-6) << c.lon << " " << c.lat;
    double lon = 0.0, lat = 0.0;
    UTM_TO_LL(e, n, lon, lat, zb, kUtmWgs84);
    EXPECT_NEAR(lon, c.lon, 1e-9);
    EXPECT_NEAR(lat, c.lat, 1e-9);
  }
}

TEST(UtmZone, ZoneAndBandEdges) {
  struct Case {
    double lon, lat;
    int zone, band;
  };
  const Case cases[] = {
      {-180.0, 0.0, 1, 10}, {179.9, 0.0, 60, 10}, {180.0, 0.0, 61, 10}, {-177.0, -80.0, 1, 0},
      {0.0, 84.0, 31, 21},  {0.0, -84.0, 31, -1}, {0.0, -82.0, 31, 0},  {0.0, -4.0, 31, 10},
      {0.0, -4.1, 31, 9},   {-0.1, 0.0, 30, 10},  {0.1, 51.0, 31, 16},
  };
  for (const auto& c : cases) {
    ZoneBand zb;
    double cm = 0.0;
    UTM_ZONE_FROM_LL(c.lon, c.lat, zb, cm);
    EXPECT_EQ(zb.zone, c.zone) << c.lon << " " << c.lat;
    EXPECT_EQ(zb.band, c.band) << c.lon << " " << c.lat;
  }
}

TEST(UtmZone, CentralMeridianFromZoneAndBand) {
  struct Case {
    int zone, band;
    double cm_deg;
    int status;
  };
  const Case cases[] = {{1, 10, -177.0, 0}, {31, 10, 3.0, 0}, {32, 20, 9.0, 0},
                        {61, 10, 183.0, 0}, {32, 21, 0.0, 0}, {32, -1, 0.0, 0}};
  for (const auto& c : cases) {
    double cm = -99.0;
    int status = 7;
    UTM_CM_FROM_ZONE({c.zone, c.band}, cm, status);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(cm, c.cm_deg * kDeg, 1e-15) << c.zone << " " << c.band;
  }
  ConsoleCapture cap;
  for (int zone : {0, 62}) {
    double cm = -99.0;
    int status = 0;
    UTM_CM_FROM_ZONE({zone, 10}, cm, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(cm, -99.0);
  }
  EXPECT_EQ(cap.lines().size(), 2u);
  EXPECT_NE(cap.output().find("Invalid grid zone format: 62"), std::string::npos);
}

TEST(UtmHemisphere, BandDecidesTheInverseForward) {
  // Just south of the equator the forward northing is just below 10 000 km.
  double e = 0.0, n = 0.0;
  LL_TO_UTM(3.0, -1e-6, e, n, 3.0 * kDeg, kUtmWgs84);
  EXPECT_LT(n, 10000000.0);
  EXPECT_GT(n, 10000000.0 - 1.0);
  // Band 10 (band latitude 0) reads a northing as northern, band 9 as southern.
  double lon = 0.0, lat = 0.0;
  UTM_TO_LL(500000.0, 1000000.0, lon, lat, {31, 10}, kUtmWgs84);
  EXPECT_GT(lat, 0.0);
  UTM_TO_LL(500000.0, 9000000.0, lon, lat, {31, 9}, kUtmWgs84);
  EXPECT_LT(lat, 0.0);
  // A point of band 21 (band latitude 88) is read as UPS north whatever its coordinates.
  UTM_TO_LL(2000000.0, 2000000.0, lon, lat, {31, 21}, kUtmWgs84);
  EXPECT_NEAR(lat, 90.0, 1e-12);
}

TEST(UtmMessages, UnknownDatumAndZoneLeaveTheOutputs) {
  ConsoleCapture cap;
  for (int datum : {0, 4}) {
    double e = -5.0, n = -6.0;
    LL_TO_UTM(3.0, 10.0, e, n, 3.0 * kDeg, datum);
    EXPECT_EQ(e, -5.0);
    EXPECT_EQ(n, -6.0);
    double lon = -7.0, lat = -8.0;
    UTM_TO_LL(500000.0, 0.0, lon, lat, {31, 10}, datum);
    EXPECT_EQ(lon, -7.0);
    EXPECT_EQ(lat, -8.0);
  }
  const auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Unknown datum: 0");
  EXPECT_EQ(lines[3], " Unknown datum: 4");

  cap.clear();
  double lon = -7.0, lat = -8.0;
  UTM_TO_LL(500000.0, 0.0, lon, lat, {0, 10}, kUtmWgs84);
  EXPECT_EQ(lon, -7.0);
  EXPECT_EQ(lat, -8.0);
  const auto zl = cap.lines();
  ASSERT_EQ(zl.size(), 2u);
  EXPECT_EQ(zl[0], " Invalid grid zone format: 0 10");
  EXPECT_EQ(zl[1], " Unable to translate UTM to LL");
}

}  // namespace
}  // namespace zor
