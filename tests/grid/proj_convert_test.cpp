#include "grid/proj_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/proj_def.h"
#include "grid/proj_spcs.h"

namespace zor {
namespace {

proj_type rec(int datum, int system, int zone, int units) {
  proj_type r;
  r.hdatum = datum;
  r.hsystem = system;
  r.zone = zone;
  r.hunits = units;
  return r;
}
proj_type geo83() { return rec(kDatumNad83, kSysGeographic, 0, kUnitDegrees); }
proj_type utm83(int zone) { return rec(kDatumNad83, kSysUtm, zone, kUnitMeters); }
proj_type sp83(int zone) { return rec(kDatumNad83, kSysStatePlane, zone, kUnitMeters); }
proj_type geo27() { return rec(kDatumNad27, kSysGeographic, 0, kUnitDegrees); }
proj_type utm27(int zone, int units = kUnitMeters) {
  return rec(kDatumNad27, kSysUtm, zone, units);
}

// Tolerance of a value stored as a 32-bit real: about one unit in the last place.
double f32tol(double v, double extra = 0.0) { return std::abs(v) * 1.2e-7 + extra; }

std::string pad40(const std::string& w) { return w + std::string(40 - w.size(), ' '); }

class ProjConvert : public ::testing::Test {
 protected:
  void SetUp() override { grid_def.avglat = 0.0f; }
  void TearDown() override { grid_def.avglat = 0.0f; }

  // Converts one point and returns it.
  static std::pair<double, double> convert(const proj_type& from, const proj_type& to, double x,
                                           double y) {
    float xf = static_cast<float>(x), yf = static_cast<float>(y);
    PROJ_CONVERT(from, to, 1, &xf, &yf);
    return {xf, yf};
  }

  // Runs a conversion that must stop the run; returns the console lines.
  static std::vector<std::string> stop_lines(const proj_type& from, const proj_type& to, int n) {
    ConsoleCapture cap;
    std::vector<float> x(static_cast<std::size_t>(std::max(n, 1)), 1.0f), y = x;
    EXPECT_THROW(PROJ_CONVERT(from, to, n, x.data(), y.data()), FatalStop);
    return cap.lines();
  }
};

// ---- record checks ---------------------------------------------------------------------------

TEST_F(ProjConvert, RecordChecksStopWithTheirMessage) {
  struct Case {
    const char* name;
    proj_type from, to;
    std::string message;
  };
  const proj_type local_defaults;  // LOCAL datum and system
  const Case cases[] = {
      {"defaults on the source", local_defaults, geo83(),
       "ERROR: All grids must have a coordinate datum defined"},
      {"defaults on the target", utm83(18), local_defaults,
       "ERROR: All grids must have a coordinate datum defined"},
      {"local datum, known system", rec(kDatumLocal, kSysUtm, 18, kUnitMeters), utm83(18),
       "ERROR: All grids must have a coordinate datum defined"},
      {"local system", geo83(), rec(kDatumNad83, kSysLocal, 0, kUnitMeters),
       "ERROR: All grids must have a coordinate system defined"},
      {"different datums", geo27(), geo83(),
       "ERROR: Cannot convert between different Horizontal Projections"},
  };
  for (const auto& c : cases) {
    for (int n : {0, 3}) {
      const auto lines = stop_lines(c.from, c.to, n);
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_EQ(lines[0], c.message) << c.name;
    }
  }
}

TEST_F(ProjConvert, SameSystemUnitsAndZoneLeaveTheCoordinates) {
  const proj_type pairs[][2] = {
      {geo83(), geo83()},
      {utm83(18), utm83(18)},
      {sp83(401), sp83(401)},
      {rec(kDatumNad27, 5, 0, kUnitMeters), rec(kDatumNad27, 5, 0, kUnitMeters)},
      {rec(kDatumNad83, 9, 0, kUnitMeters), rec(kDatumNad83, 9, 0, kUnitMeters)},
  };
  for (const auto& p : pairs) {
    float x[2] = {1.25f, -7.5f}, y[2] = {2.5f, 1e6f};
    PROJ_CONVERT(p[0], p[1], 2, x, y);
    EXPECT_EQ(x[0], 1.25f);
    EXPECT_EQ(x[1], -7.5f);
    EXPECT_EQ(y[0], 2.5f);
    EXPECT_EQ(y[1], 1e6f);
  }
}

// ---- NAD83: UTM ------------------------------------------------------------------------------

TEST_F(ProjConvert, GeographicToUtmPublishedCoordinates) {
  struct Case {
    double lon, lat;
    int zone;
    double easting, northing;
  };
  const Case cases[] = {
      {3.0, 0.0, 31, 500000.000, 0.000},
      {-72.0, 45.0, 18, 736446.026, 4987329.505},
      {151.21, -33.86, 56, 334416.394, 6251925.360},
  };
  for (const auto& c : cases) {
    grid_def.avglat = static_cast<float>(c.lat);
    const auto [e, n] = convert(geo83(), utm83(c.zone), c.lon, c.lat);
    // The input's own rounding to 32 bits (151.21 is off by 6.7e-6 degree, 0.6 m).
    const double in_tol =
        111320.0 * (std::abs(static_cast<float>(c.lon) - c.lon) * std::cos(c.lat * M_PI / 180.0) +
                    std::abs(static_cast<float>(c.lat) - c.lat)) +
        0.01;
    EXPECT_NEAR(e, c.easting, f32tol(c.easting, 1e-3) + in_tol) << c.zone;
    EXPECT_NEAR(n, c.northing, f32tol(c.northing, 1e-3) + in_tol) << c.zone;
    const auto [lon, lat] = convert(utm83(c.zone), geo83(), c.easting, c.northing);
    EXPECT_NEAR(lon, c.lon, f32tol(c.lon, 1e-6)) << c.zone;
    EXPECT_NEAR(lat, c.lat, f32tol(c.lat, 1e-6)) << c.zone;
  }
  // 60 N 9 E, on the central meridian of zone 32 (southern Norway).
  grid_def.avglat = 60.0f;
  const auto [e, n] = convert(geo83(), utm83(32), 9.0, 60.0);
  EXPECT_NEAR(e, 500000.0, f32tol(500000.0, 1e-3));
}

TEST_F(ProjConvert, UtmZonesAreConvertedThroughGeographic) {
  // 72 W lies 3 degrees east of zone 18's meridian and 3 degrees west of zone 19's: the
  // eastings mirror about 500 km, the northing is the same.
  grid_def.avglat = 45.0f;
  const auto [e, n] = convert(utm83(18), utm83(19), 736446.026, 4987329.505);
  EXPECT_NEAR(e, 1000000.0 - 736446.026, f32tol(736446.026, 0.02));
  EXPECT_NEAR(n, 4987329.505, f32tol(4987329.505, 0.02));
}

TEST_F(ProjConvert, SouthernHemisphereUtm) {
  // A negative zone is southern whatever the average latitude.
  grid_def.avglat = 0.0f;
  auto [lon, lat] = convert(utm83(-56), geo83(), 334416.394, 6251925.360);
  EXPECT_NEAR(lon, 151.21, 2e-5);
  EXPECT_NEAR(lat, -33.86, 2e-5);
  auto [e, n] = convert(geo83(), utm83(-56), 151.21, -33.86);
  EXPECT_NEAR(e, 334416.394, 0.7);  // 151.21 in 32 bits: 0.6 m of easting
  EXPECT_NEAR(n, 6251925.360, 0.7);

  // A point just north of the equator in a southern zone keeps the false northing of 10 000 km
  // (meridian arc of 0.5 degree on the central meridian: 55 287.9 m, times 0.9996).
  std::tie(e, n) = convert(geo83(), utm83(-56), 153.0, 0.5);
  EXPECT_NEAR(e, 500000.0, 0.05);
  EXPECT_NEAR(n, 10000000.0 + 0.9996 * 55287.88, 1.0);
  std::tie(lon, lat) = convert(utm83(-56), geo83(), e, n);
  EXPECT_NEAR(lat, 0.5, 1e-5);

  // With a positive zone the average latitude decides the hemisphere.
  grid_def.avglat = -33.86f;
  std::tie(lon, lat) = convert(utm83(56), geo83(), 334416.394, 6251925.360);
  EXPECT_NEAR(lon, 151.21, 2e-5);
  EXPECT_NEAR(lat, -33.86, 2e-5);
}

TEST_F(ProjConvert, InvalidUtmZoneStops) {
  for (int zone : {0, 62, -62}) {
    const auto lines = stop_lines(geo83(), utm83(zone), 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR: Invalid UTM zone: " + std::to_string(zone));
    EXPECT_EQ(lines[1], "  Press any key to continue.");
  }
}

// ---- NAD83: state plane ----------------------------------------------------------------------

TEST_F(ProjConvert, StatePlanePublishedCoordinates) {
  auto [e, n] = convert(geo83(), sp83(401), -122.0, 40.5);
  EXPECT_NEAR(e, 2000000.000, f32tol(2000000.0, 1e-3));
  EXPECT_NEAR(n, 629543.597, f32tol(629543.597, 1e-3));
  std::tie(e, n) = convert(geo83(), sp83(101), -86.5, 31.5);
  EXPECT_NEAR(e, 136666.998, f32tol(136666.998, 1e-3));
  EXPECT_NEAR(n, 111057.566, f32tol(111057.566, 1e-3));
  // Back: western longitudes come out negative.
  auto [lon, lat] = convert(sp83(401), geo83(), 2000000.000, 629543.597);
  EXPECT_NEAR(lon, -122.0, f32tol(122.0, 1e-7));
  EXPECT_NEAR(lat, 40.5, f32tol(40.5, 1e-7));
}

TEST_F(ProjConvert, StatePlaneKeepsTheLongitudeSign) {
  // 80.5 E is not 80.5 W.
  const auto west = convert(geo83(), sp83(901), -80.5, 27.0);
  const auto east = convert(geo83(), sp83(901), 80.5, 27.0);
  EXPECT_GT(std::abs(west.first - east.first) + std::abs(west.second - east.second), 1e6);
  // Alaska zone 10 across 180: 179 E goes to the grid and comes back east.
  const auto [e, n] = convert(geo83(), sp83(5010), 179.0, 52.0);
  const auto [lon, lat] = convert(sp83(5010), geo83(), e, n);
  EXPECT_NEAR(lon, 179.0, f32tol(179.0, 1e-6));
  EXPECT_NEAR(lat, 52.0, f32tol(52.0, 1e-6));
}

TEST_F(ProjConvert, StatePlaneZonesAreConvertedThroughGeographic) {
  // A point near the boundary of California zones 1 and 2, given in zone 1.
  double n1 = 0.0, e1 = 0.0, n2 = 0.0, e2 = 0.0;
  SPCS_GEO_TO_GRID(121.5, 39.6, {401, 0, 0}, false, n1, e1);
  SPCS_GEO_TO_GRID(121.5, 39.6, {402, 0, 0}, false, n2, e2);
  const auto [e, n] = convert(sp83(401), sp83(402), e1, n1);
  EXPECT_NEAR(e, e2, f32tol(e2, 0.3));
  EXPECT_NEAR(n, n2, f32tol(n2, 0.3));
  EXPECT_GT(std::abs(e - e1) + std::abs(n - n1), 1000.0);
}

TEST_F(ProjConvert, StatePlaneZoneWithoutConstantsStops) {
  struct Case {
    proj_type from, to;
    std::string message;
  };
  const Case cases[] = {
      {geo83(), sp83(9999), " IMPROPER STATE ZONE CODE-9999"},
      {sp83(2101), geo83(), " IMPROPER STATE ZONE CODE-2101"},
      {geo83(), sp83(5300), " THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300"},
      {sp83(401), sp83(0), " IMPROPER STATE ZONE CODE-   0"},
  };
  for (const auto& c : cases) {
    for (int n : {0, 2}) {
      const auto lines = stop_lines(c.from, c.to, n);
      ASSERT_EQ(lines.size(), 2u) << c.message;
      EXPECT_EQ(lines[0], c.message);
      EXPECT_EQ(lines[1], "  Press any key to continue.");
    }
  }
}

TEST_F(ProjConvert, UnsupportedNad83PairsStop) {
  struct Case {
    proj_type from, to;
    const char* from_word;
    const char* to_word;
  };
  const Case cases[] = {
      {utm83(18), sp83(401), "UTM", "STATE_PLANE"},
      {sp83(401), utm83(18), "STATE_PLANE", "UTM"},
      {rec(kDatumNad83, 5, 0, kUnitMeters), geo83(), "MERCATOR", "GEOGRAPHIC"},
      {geo83(), rec(kDatumNad83, 21, 0, kUnitMeters), "GEOGRAPHIC", "SPACE_OBLIQUE_MERCATOR"},
  };
  for (const auto& c : cases) {
    const auto lines = stop_lines(c.from, c.to, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "ERROR: Cannot convert from " + pad40(c.from_word) + " to " + pad40(c.to_word));
    EXPECT_EQ(lines[1], "  Press any key to continue.");
  }
}

TEST_F(ProjConvert, Nad83UnitsAreThoseTheRecordsName) {
  // California zone 1 at 40.5 N 122 W (E 2000000, N 629543.597 m) in every unit of a record:
  // US survey feet (FEET, US_FEET: 1200/3937 m), international feet (0.3048 m); the point in
  // degrees, arc seconds and radians.
  constexpr double kUsFt = 1200.0 / 3937.0, kIntlFt = 0.3048, kRad = M_PI / 180.0;
  const double e = 2000000.0, n = 629543.597;
  struct Side {
    proj_type rec;
    double x, y;
  };
  const Side geo[] = {
      {geo83(), -122.0, 40.5},
      {rec(kDatumNad83, kSysGeographic, 0, kUnitSeconds), -122.0 * 3600.0, 40.5 * 3600.0},
      {rec(kDatumNad83, kSysGeographic, 0, kUnitRadians), -122.0 * kRad, 40.5 * kRad},
  };
  const Side sp[] = {
      {sp83(401), e, n},
      {rec(kDatumNad83, kSysStatePlane, 401, kUnitFeet), e / kUsFt, n / kUsFt},
      {rec(kDatumNad83, kSysStatePlane, 401, kUnitUsFeet), e / kUsFt, n / kUsFt},
      {rec(kDatumNad83, kSysStatePlane, 401, kUnitIntlFeet), e / kIntlFt, n / kIntlFt},
  };
  for (const auto& g : geo) {
    for (const auto& p : sp) {
      const std::string what = std::string(unitnames[static_cast<std::size_t>(g.rec.hunits)]) +
                               " / " +
                               std::string(unitnames[static_cast<std::size_t>(p.rec.hunits)]);
      // The input's own rounding to 32 bits: 0.8 m for an angle in radians.
      const double metres_per_unit = 6378137.0 * M_PI / 180.0 / (g.x / -122.0);
      const double in_tol =
          std::abs(metres_per_unit) *
          (std::abs(static_cast<float>(g.x) - g.x) + std::abs(static_cast<float>(g.y) - g.y)) *
          p.x / e;
      auto [x, y] = convert(g.rec, p.rec, g.x, g.y);
      EXPECT_NEAR(x, p.x, f32tol(p.x, 2e-3) + in_tol) << what;
      EXPECT_NEAR(y, p.y, f32tol(p.y, 2e-3) + in_tol) << what;
      std::tie(x, y) = convert(p.rec, g.rec, p.x, p.y);
      EXPECT_NEAR(x, g.x, f32tol(g.x, 1e-9)) << what;
      EXPECT_NEAR(y, g.y, f32tol(g.y, 1e-9)) << what;
    }
  }
  // Within one system and zone only the units change.
  for (const auto& p : sp) {
    const auto [x, y] = convert(p.rec, sp83(401), p.x, p.y);
    EXPECT_NEAR(x, e, f32tol(e, 1e-3));
    EXPECT_NEAR(y, n, f32tol(n, 1e-3));
  }
  const auto [lon, lat] = convert(geo[1].rec, geo83(), geo[1].x, geo[1].y);
  EXPECT_NEAR(lon, -122.0, f32tol(122.0));
  EXPECT_NEAR(lat, 40.5, f32tol(40.5));
  // UTM in feet to another zone: zone 18's (736446.026, 4987329.505) m is zone 19's
  // (1000000 - 736446.026, 4987329.505).
  grid_def.avglat = 45.0f;
  const auto [e19, n19] = convert(rec(kDatumNad83, kSysUtm, 18, kUnitIntlFeet), utm83(19),
                                  736446.026 / kIntlFt, 4987329.505 / kIntlFt);
  EXPECT_NEAR(e19, 1000000.0 - 736446.026, f32tol(736446.026, 0.02));
  EXPECT_NEAR(n19, 4987329.505, f32tol(4987329.505, 0.02));
}

TEST_F(ProjConvert, ArrayFormConvertsEveryPoint) {
  Array1<float> x(3), y(3);
  for (int i = 1; i <= 3; ++i) {
    x(i) = -122.0f;
    y(i) = 40.5f;
  }
  PROJ_CONVERT(geo83(), sp83(401), x, y);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(x(i), 2000000.0, 0.2);
    EXPECT_NEAR(y(i), 629543.597, 0.1);
  }
}

// ---- NAD27 through GCTP ----------------------------------------------------------------------

TEST_F(ProjConvert, Nad27UtmThroughGctp) {
  // Clarke 1866, 40 30' N 73 30' W in zone 18: E 627106.467, N 4484124.435 m.
  auto [e, n] = convert(geo27(), utm27(18), -73.5, 40.5);
  EXPECT_NEAR(e, 627106.467, f32tol(627106.467, 1e-3));
  EXPECT_NEAR(n, 4484124.435, f32tol(4484124.435, 1e-3));
  // Units by name: US survey feet (1200/3937 m) for FEET and US_FEET, 0.3048 m for INTL_FEET.
  struct Units {
    int code;
    double metres_per_unit;
  };
  for (const Units u : {Units{kUnitFeet, 1200.0 / 3937.0}, Units{kUnitUsFeet, 1200.0 / 3937.0},
                        Units{kUnitIntlFeet, 0.3048}}) {
    std::tie(e, n) = convert(geo27(), utm27(18, u.code), -73.5, 40.5);
    EXPECT_NEAR(e, 627106.467 / u.metres_per_unit, f32tol(2.1e6, 1e-3)) << u.code;
    EXPECT_NEAR(n, 4484124.435 / u.metres_per_unit, f32tol(1.5e7, 1e-3)) << u.code;
  }
  // Back to geographic, and between zones.
  auto [lon, lat] = convert(utm27(18), geo27(), 627106.467, 4484124.435);
  EXPECT_NEAR(lon, -73.5, f32tol(73.5, 1e-6));
  EXPECT_NEAR(lat, 40.5, f32tol(40.5, 1e-6));
  std::tie(e, n) = convert(utm27(18), utm27(19), 627106.467, 4484124.435);
  std::tie(lon, lat) = convert(utm27(19), geo27(), e, n);
  EXPECT_NEAR(lon, -73.5, 1e-5);
  EXPECT_NEAR(lat, 40.5, 1e-5);

  // The same coordinates on NAD83 differ by the ellipsoid change only: metres to a few hundred
  // metres, never kilometres.
  grid_def.avglat = 40.5f;
  const auto [e83, n83] = convert(geo83(), utm83(18), -73.5, 40.5);
  std::tie(e, n) = convert(geo27(), utm27(18), -73.5, 40.5);
  EXPECT_GT(std::hypot(e83 - e, n83 - n), 1.0);
  EXPECT_LT(std::hypot(e83 - e, n83 - n), 300.0);
}

// A conversion GCTP reports as failed stops the run with the point and GCTP's error code.
// GCTP keeps the failed set-up for its next call, so each case runs in a child process.
[[noreturn]] void convert_in_child(const proj_type& from, const proj_type& to, float x, float y) {
  ConsoleCapture cap;
  try {
    PROJ_CONVERT(from, to, 1, &x, &y);
  } catch (const FatalStop&) {
    std::fputs(cap.output().c_str(), stderr);
    std::_Exit(3);
  }
  std::_Exit(0);
}

void expect_gctp_stop(const proj_type& from, const proj_type& to, float x, float y,
                      const std::string& point) {
  EXPECT_EXIT(convert_in_child(from, to, x, y), ::testing::ExitedWithCode(3),
              "ERROR: Cannot convert point 1 \\(" + point +
                  "\\) from .* on NAD27: GCTP error code [1-9][0-9]*\n  Press any key to "
                  "continue.");
}

TEST(ProjConvertDeathTest, GctpErrorsStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A UTM zone GCTP does not know.
  expect_gctp_stop(geo27(), utm27(70), -73.5f, 40.5f, "-73.5, 40.5");
  // The south pole on the Lambert cone of California zone 3, which has its apex at the north.
  expect_gctp_stop(geo27(), rec(kDatumNad27, kSysStatePlane, 403, kUnitMeters), -121.0f, -90.0f,
                   "-121, -90");
}

}  // namespace
}  // namespace zor
