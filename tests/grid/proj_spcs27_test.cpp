// NAD27 state-plane coordinates through GCTP with the zone table: for a zone of each projection
// (transverse Mercator, Lambert conformal conic, Alaska zone 1's oblique Mercator, Guam's
// polyconic) and Michigan's zones on their own ellipsoid, points go geographic -> state plane
// and back, and are checked against PROJ's cs2cs run on the same zone file.
#include "grid/proj_spcs27.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/proj_convert.h"
#include "grid/proj_def.h"
#include "support/cs2cs.h"

namespace zor {
namespace {

proj_type nad27(int system, int zone, int units) {
  proj_type r;
  r.hdatum = kDatumNad27;
  r.hsystem = system;
  r.zone = zone;
  r.hunits = units;
  return r;
}

struct Sp27Case {
  int zone;
  const char* kind;
  std::vector<std::pair<double, double>> lonlat;  // degrees, east positive
};

// Points inside each zone, some far from its origin.
const Sp27Case kSp27Cases[] = {
    {101, "transverse Mercator (Alabama east)", {{-86.5, 31.5}, {-85.2, 34.8}, {-84.9, 30.2}}},
    {403, "Lambert (California 3)", {{-121.0, 37.5}, {-119.6, 38.4}}},
    {3301, "Lambert (North Dakota north)", {{-100.5, 47.8}, {-97.2, 48.9}}},
    {5001, "oblique Mercator (Alaska 1)", {{-134.0, 56.0}, {-131.5, 55.3}, {-140.5, 59.8}}},
    {5400, "polyconic (Guam)", {{144.75, 13.5}, {144.65, 13.3}, {144.9, 13.6}}},
    {2111, "Michigan north, own ellipsoid", {{-86.0, 46.0}, {-88.5, 47.0}}},
    {2113, "Michigan south, own ellipsoid", {{-84.0, 42.5}, {-86.2, 41.8}}},
};

// Converts in 64-bit reals.
std::pair<double, double> convert27(const proj_type& from, const proj_type& to, double x,
                                    double y) {
  PROJ_CONVERT_GCTP(from, to, 1, &x, &y);
  return {x, y};
}

TEST(ProjSpcs27, EachProjectionAgreesWithCs2csAndComesBackWithinAMillimetre) {
  const proj_type geo = nad27(kSysGeographic, 0, kUnitDegrees);
  // 1 mm of latitude is 9e-9 degree; of longitude a little more.
  constexpr double kDegPerMm = 1e-3 / 111000.0;
  std::vector<test::Cs2csJob> jobs;
  for (const auto& c : kSp27Cases)
    jobs.push_back(
        {{"+proj=longlat", "+datum=NAD27", "+to", "+init=nad27:" + std::to_string(c.zone)},
         c.lonlat,
         {}});
  std::string error;
  ASSERT_TRUE(test::cs2cs(jobs, error)) << error;
  for (std::size_t j = 0; j < std::size(kSp27Cases); ++j) {
    const auto& c = kSp27Cases[j];
    const auto& ref = jobs[j].result;
    SCOPED_TRACE(c.kind);
    ASSERT_NE(spcs27_zone(c.zone), nullptr);
    const proj_type sp = nad27(kSysStatePlane, c.zone, kUnitMeters);
    for (std::size_t k = 0; k < c.lonlat.size(); ++k) {
      const auto [lon, lat] = c.lonlat[k];
      const auto [e, n] = convert27(geo, sp, lon, lat);
      EXPECT_NEAR(e, ref[k].first, 1e-3) << lon << " " << lat;
      EXPECT_NEAR(n, ref[k].second, 1e-3) << lon << " " << lat;
      const auto [lon2, lat2] = convert27(sp, geo, e, n);
      EXPECT_NEAR(lon2, lon, kDegPerMm / std::cos(lat * M_PI / 180.0));
      EXPECT_NEAR(lat2, lat, kDegPerMm);
      // cs2cs's coordinates back to the point.
      const auto [lon3, lat3] = convert27(sp, geo, ref[k].first, ref[k].second);
      EXPECT_NEAR(lon3, lon, 2.0 * kDegPerMm / std::cos(lat * M_PI / 180.0));
      EXPECT_NEAR(lat3, lat, 2.0 * kDegPerMm);
    }
  }
}

TEST(ProjSpcs27, UnitsOfTheRecordsAreThoseTheyName) {
  // Alabama east at 31.5 N 86.5 W: the metres of the zone and the same in US survey feet
  // (1200/3937 m), international feet (0.3048 m); the point in arc seconds and radians.
  const proj_type geo = nad27(kSysGeographic, 0, kUnitDegrees);
  const auto [e, n] = convert27(geo, nad27(kSysStatePlane, 101, kUnitMeters), -86.5, 31.5);
  struct Units {
    int code;
    double metres;
  };
  for (const Units u : {Units{kUnitFeet, 1200.0 / 3937.0}, Units{kUnitUsFeet, 1200.0 / 3937.0},
                        Units{kUnitIntlFeet, 0.3048}}) {
    const auto [ef, nf] = convert27(geo, nad27(kSysStatePlane, 101, u.code), -86.5, 31.5);
    EXPECT_NEAR(ef * u.metres, e, 1e-6) << u.code;
    EXPECT_NEAR(nf * u.metres, n, 1e-6) << u.code;
  }
  const auto [es, ns] =
      convert27(nad27(kSysGeographic, 0, kUnitSeconds), nad27(kSysStatePlane, 101, kUnitMeters),
                -86.5 * 3600.0, 113400.0);
  EXPECT_NEAR(es, e, 1e-6);
  EXPECT_NEAR(ns, n, 1e-6);
  const auto [lon, lat] = convert27(nad27(kSysStatePlane, 101, kUnitMeters),
                                    nad27(kSysGeographic, 0, kUnitRadians), e, n);
  EXPECT_NEAR(lon, -86.5 * M_PI / 180.0, 1e-10);
  EXPECT_NEAR(lat, 31.5 * M_PI / 180.0, 1e-10);
}

TEST(ProjSpcs27, PointsStoredAsFloatsThroughProjConvert) {
  // 32-bit results: within a unit of the last place of the 64-bit conversion.
  const proj_type geo = nad27(kSysGeographic, 0, kUnitDegrees);
  const proj_type sp = nad27(kSysStatePlane, 2113, kUnitMeters);
  const auto [e, n] = convert27(geo, sp, -84.0, 42.5);
  float x = -84.0f, y = 42.5f;
  PROJ_CONVERT(geo, sp, 1, &x, &y);
  EXPECT_NEAR(x, e, std::abs(e) * 1.2e-7);
  EXPECT_NEAR(y, n, std::abs(n) * 1.2e-7);
  // Zone to zone on the same datum goes through geographic coordinates.
  const auto [e2, n2] = convert27(geo, nad27(kSysStatePlane, 2112, kUnitMeters), -84.0, 42.5);
  const auto [e3, n3] = convert27(sp, nad27(kSysStatePlane, 2112, kUnitMeters), e, n);
  EXPECT_NEAR(e3, e2, 1e-3);
  EXPECT_NEAR(n3, n2, 1e-3);
}

// Conversions that cannot be done stop before GCTP is called, with what is missing.
TEST(ProjSpcs27, WhatCannotBeConvertedStops) {
  const proj_type geo27 = nad27(kSysGeographic, 0, kUnitDegrees);
  proj_type geo83 = geo27;
  geo83.hdatum = kDatumNad83;
  proj_type utm83 = nad27(kSysUtm, 18, kUnitMeters);
  utm83.hdatum = kDatumNad83;
  struct Case {
    proj_type from, to;
    std::string message;
  };
  const std::string params =
      " coordinates: the projection parameters of this system cannot be "
      "given on the cards";
  const Case cases[] = {
      {geo27, nad27(3, 0, kUnitMeters),
       "ERROR: Cannot convert NAD27 ALBERS_CONICAL_EQUAL-AREA" + params},
      {nad27(5, 0, kUnitMeters), geo27, "ERROR: Cannot convert NAD27 MERCATOR" + params},
      {nad27(9, 0, kUnitMeters), nad27(kSysUtm, 18, kUnitMeters),
       "ERROR: Cannot convert NAD27 TRANSVERSE_MERCATOR" + params},
      {geo27, nad27(21, 0, kUnitMeters),
       "ERROR: Cannot convert NAD27 SPACE_OBLIQUE_MERCATOR" + params},
      {geo27, nad27(kSysStatePlane, 9999, kUnitMeters),
       "ERROR: Invalid NAD27 state plane zone: 9999"},
      {nad27(kSysStatePlane, 0, kUnitFeet), geo27, "ERROR: Invalid NAD27 state plane zone: 0"},
      {nad27(kSysGeographic, 0, kUnitMeters), nad27(kSysUtm, 18, kUnitMeters),
       "ERROR: GEOGRAPHIC coordinates cannot be in METERS: give them in DEGREES, SECONDS or "
       "RADIANS"},
      {geo27, nad27(kSysStatePlane, 101, kUnitDegrees),
       "ERROR: STATE_PLANE coordinates cannot be in DEGREES: give them in METERS, FEET, US_FEET or "
       "INTL_FEET"},
      {geo83, nad27(kSysUtm, 18, kUnitSeconds),
       "ERROR: Cannot convert between different Horizontal Projections"},
      {proj_type{kDatumNad83, kSysGeographic, 0, kUnitFeet}, utm83,
       "ERROR: GEOGRAPHIC coordinates cannot be in FEET: give them in DEGREES, SECONDS or RADIANS"},
      {geo83, proj_type{kDatumNad83, kSysUtm, 18, kUnitRadians},
       "ERROR: UTM coordinates cannot be in RADIANS: give them in METERS, FEET, US_FEET or "
       "INTL_FEET"},
  };
  for (const auto& c : cases) {
    for (int n : {0, 2}) {
      ConsoleCapture cap;
      float x[2] = {-86.5f, -86.0f}, y[2] = {31.5f, 32.0f};
      EXPECT_THROW(PROJ_CONVERT(c.from, c.to, n, x, y), FatalStop) << c.message;
      const auto lines = cap.lines();
      ASSERT_GE(lines.size(), 1u) << c.message;
      EXPECT_EQ(lines[0], c.message);
      EXPECT_EQ(x[0], -86.5f);  // nothing converted
    }
  }
}

}  // namespace
}  // namespace zor
