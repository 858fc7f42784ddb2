#include "grid/proj_spcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/console.h"

extern "C" {
#include <gctp/proj.h>
}

namespace zor {
namespace {

constexpr double kDegPerRad = 57.29577951308232;

const SpcsZone& zone_row(int code) {
  for (const auto& z : SPCS_ZONE_TABLES())
    if (z.code == code) return z;
  throw std::runtime_error("no zone " + std::to_string(code));
}

// Grid coordinates by the state-plane routine, longitude west positive in degrees.
void to_grid(int code, double lon_w, double lat, double& e, double& n) {
  SPCS_GEO_TO_GRID(lon_w, lat, {code, 0, 0}, false, n, e);
}
// Geographic coordinates in degrees (longitude west positive).
void to_geo(int code, double e, double n, double& lon_w, double& lat) {
  double phi = 0.0, lam = 0.0;
  SPCS_GRID_TO_GEO(n, e, {code, 0, 0}, phi, lam);
  lon_w = lam * kDegPerRad;
  lat = phi * kDegPerRad;
}

// ---- the zone table -------------------------------------------------------------------------

TEST(SpcsTable, RowsCodesAndTypes) {
  const auto& t = SPCS_ZONE_TABLES();
  int nl = 0, nt = 0, no = 0, nn = 0;
  std::set<int> codes;
  for (const auto& z : t) {
    EXPECT_EQ(std::string(z.abbr).size(), 4u) << z.code;
    switch (z.type) {
      case 'L':
        ++nl;
        break;
      case 'T':
        ++nt;
        break;
      case 'O':
        ++no;
        break;
      case 'N':
        ++nn;
        break;
      default:
        ADD_FAILURE() << "type " << z.type << " of zone " << z.code;
    }
    if (z.code != 0) {
      EXPECT_TRUE(codes.insert(z.code).second) << "duplicate code " << z.code;
    }
    if (z.type == 'N') {
      for (double c : z.c) EXPECT_EQ(c, 0.0) << z.code;
      EXPECT_TRUE(z.code == 0 || z.code == 5300) << z.code;
    }
  }
  EXPECT_EQ(nl, 69);
  EXPECT_EQ(nt, 56);
  EXPECT_EQ(no, 1);
  EXPECT_EQ(nn, 9);
  EXPECT_EQ(codes.size(), 125u);  // 135 rows less the ten of code 0
  EXPECT_EQ(t.front().code, 101);
  EXPECT_EQ(t[2].code, 5001);
  EXPECT_EQ(t.back().code, 0);
}

TEST(SpcsTable, ConstantsOfSelectableRowsArePlausible) {
  // Central meridians in the US and its territories (west positive), standard parallels in
  // order and around the base latitude, scale reductions of at least 1:10 000 (or 1.0 for
  // zone 5105).
  for (const auto& z : SPCS_ZONE_TABLES()) {
    if (z.code == 0 || z.type == 'N') continue;
    EXPECT_GT(z.c[0], 60.0) << z.code;
    EXPECT_LT(z.c[0], 180.0) << z.code;
    EXPECT_GE(z.c[1], 0.0) << z.code;
    if (z.type == 'L') {
      EXPECT_LT(z.c[3], z.c[4]) << z.code;
      EXPECT_LT(z.c[5], z.c[3]) << z.code;
      EXPECT_GT(z.c[4] - z.c[3], 0.19) << z.code;
      EXPECT_LT(z.c[4] - z.c[3], 4.1) << z.code;
    }
    if (z.type == 'T' && z.code != 5105) {
      EXPECT_GE(z.c[3], 10000.0) << z.code;
    }
  }
}

// Every zone's origin maps to its false easting and northing (transverse Mercator: latitude
// of origin on the central meridian; Lambert: base latitude on the central meridian) and back.
TEST(SpcsTable, EveryOriginMapsToItsFalseEastingAndNorthing) {
  for (const auto& z : SPCS_ZONE_TABLES()) {
    if (z.code == 0 || (z.type != 'L' && z.type != 'T')) continue;
    const double lat0 = z.type == 'T' ? z.c[2] : z.c[5];
    const double n0 = z.type == 'T' ? z.c[4] : z.c[2];
    double e = -1.0, n = -1.0;
    to_grid(z.code, z.c[0], lat0, e, n);
    EXPECT_NEAR(e, z.c[1], 1e-6) << "zone " << z.code;
    EXPECT_NEAR(n, n0, 1e-6) << "zone " << z.code;
    double lon = 0.0, lat = 0.0;
    to_geo(z.code, z.c[1], n0, lon, lat);
    EXPECT_NEAR(lon, z.c[0], 1e-9) << "zone " << z.code;
    EXPECT_NEAR(lat, lat0, 1e-9) << "zone " << z.code;
  }
}

// ---- published points -----------------------------------------------------------------------

TEST(SpcsConvert, PublishedCoordinates) {
  struct Case {
    int code;
    double lon_w, lat, easting, northing;
  };
  const Case cases[] = {
      {401, 122.0, 40.5, 2000000.000, 629543.597},
      {101, 86.5, 31.5, 136666.998, 111057.566},
  };
  for (const auto& c : cases) {
    double e = 0.0, n = 0.0;
    to_grid(c.code, c.lon_w, c.lat, e, n);
    EXPECT_NEAR(e, c.easting, 1e-3) << c.code;
    EXPECT_NEAR(n, c.northing, 1e-3) << c.code;
    double lon = 0.0, lat = 0.0;
    to_geo(c.code, c.easting, c.northing, lon, lat);
    EXPECT_NEAR(lon, c.lon_w, 1e-7) << c.code;
    EXPECT_NEAR(lat, c.lat, 1e-7) << c.code;
  }
}

// ---- cross-check against GCTP's transverse Mercator, Lambert and oblique Mercator ----------

// Angle in GCTP's packed degrees-minutes-seconds form (DDDMMMSSS.SS).
double packed_dms(double deg) {
  const double a = std::abs(deg);
  const double d = std::floor(a);
  const double mf = (a - d) * 60.0;
  const double m = std::floor(mf);
  const double s = (mf - m) * 60.0;
  return std::copysign(d * 1e6 + m * 1e3 + s, deg);
}

// Forward projection by GCTP on the GRS 80 spheroid (code 8); lon east positive.
bool gctp_forward(long sys, double* parm, double lon, double lat, double& e, double& n) {
  double in[2] = {lon, lat}, out[2] = {0.0, 0.0}, inparm[15] = {};
  long insys = GEO, inzone = 0, inunit = DEGREE, insph = 8, ipr = -1, jpr = -1;
  long outsys = sys, outzone = 0, outunit = METER, outsph = 8, iflg = 0;
  char ef[] = "", pf[] = "", f27[] = "", f83[] = "";
  gctp(in, &insys, &inzone, inparm, &inunit, &insph, &ipr, ef, &jpr, pf, out, &outsys, &outzone,
       parm, &outunit, &outsph, f27, f83, &iflg);
  e = out[0];
  n = out[1];
  return iflg == 0;
}

TEST(SpcsConvert, EveryZoneAgreesWithGctp) {
  // Points around each zone's origin, within the zone's extent.
  const double offsets[][2] = {{1.0, 0.8}, {-1.2, 1.5}, {0.7, -1.9}, {-0.3, -0.4}};
  for (const auto& z : SPCS_ZONE_TABLES()) {
    if (z.code == 0 || (z.type != 'L' && z.type != 'T')) continue;
    double parm[15] = {};
    long sys = 0;
    double lat0 = 0.0;
    if (z.type == 'T') {
      sys = TM;
      lat0 = z.c[2];
      parm[2] = z.code == 5105 ? 1.0 : 1.0 - 1.0 / z.c[3];
      parm[4] = packed_dms(-z.c[0]);
      parm[5] = packed_dms(z.c[2]);
      parm[6] = z.c[1];
      parm[7] = z.c[4];
    } else {
      sys = LAMCC;
      lat0 = z.c[5];
      parm[2] = packed_dms(z.c[3]);
      parm[3] = packed_dms(z.c[4]);
      parm[4] = packed_dms(-z.c[0]);
      parm[5] = packed_dms(z.c[5]);
      parm[6] = z.c[1];
      parm[7] = z.c[2];
    }
    for (const auto& o : offsets) {
      const double lat = lat0 + 1.0 + o[0];
      const double lon_w = z.c[0] + o[1];
      double eg = 0.0, ng = 0.0, e = 0.0, n = 0.0;
      ASSERT_TRUE(gctp_forward(sys, parm, -lon_w, lat, eg, ng)) << z.code;
      to_grid(z.code, lon_w, lat, e, n);
      EXPECT_NEAR(e, eg, 2e-3) << "zone " << z.code << " at " << lat << " " << lon_w;
      EXPECT_NEAR(n, ng, 2e-3) << "zone " << z.code << " at " << lat << " " << lon_w;
      double lon_b = 0.0, lat_b = 0.0;
      to_geo(z.code, e, n, lon_b, lat_b);
      EXPECT_NEAR(lon_b, lon_w, 1e-9) << "zone " << z.code;
      EXPECT_NEAR(lat_b, lat, 1e-9) << "zone " << z.code;
    }
  }
}

TEST(SpcsConvert, AlaskaZone1AgreesWithGctpHotineObliqueMercator) {
  // GCTP's Hotine oblique Mercator (azimuth form) puts the false origin at the centre of the
  // projection, zone 5001 at the natural origin: grid differences between points agree.
  const SpcsZone& z = zone_row(5001);
  double parm[15] = {};
  parm[0] = 6378137.0;
  parm[1] = 6378137.0 * (1.0 - 1.0 / 298.257222101);
  parm[2] = 0.9999;
  parm[3] = packed_dms(z.c[3] * kDegPerRad);
  parm[4] = packed_dms(-z.c[0]);
  parm[5] = packed_dms(z.c[4]);
  parm[12] = 1.0;
  const double centre_lon_w = z.c[0], centre_lat = z.c[4];
  double ec = 0.0, nc = 0.0, egc = 0.0, ngc = 0.0;
  to_grid(5001, centre_lon_w, centre_lat, ec, nc);
  ASSERT_TRUE(gctp_forward(HOM, parm, -centre_lon_w, centre_lat, egc, ngc));
  const double pts[][2] = {{135.0, 58.0}, {131.0, 55.5}, {140.0, 59.5}, {132.5, 56.0}};
  for (const auto& p : pts) {
    double e = 0.0, n = 0.0, eg = 0.0, ng = 0.0;
    to_grid(5001, p[0], p[1], e, n);
    ASSERT_TRUE(gctp_forward(HOM, parm, -p[0], p[1], eg, ng));
    EXPECT_NEAR(e - ec, eg - egc, 2e-3) << p[0] << " " << p[1];
    EXPECT_NEAR(n - nc, ng - ngc, 2e-3) << p[0] << " " << p[1];
    double lon = 0.0, lat = 0.0;
    to_geo(5001, e, n, lon, lat);
    EXPECT_NEAR(lon, p[0], 1e-9);
    EXPECT_NEAR(lat, p[1], 1e-9);
  }
}

// ---- zone lists, switches and messages -------------------------------------------------------

TEST(SpcsConvert, ZoneSpecialCases) {
  double e = 0.0, n = 0.0;
  // Zone 5105 has scale 1: its origin maps exactly to (500000, 0).
  to_grid(5105, 160.0 + 10.0 / 60.0, 21.0 + 40.0 / 60.0, e, n);
  EXPECT_NEAR(e, 500000.0, 1e-6);
  EXPECT_NEAR(n, 0.0, 1e-6);
  // The origin of zone 101 lies east of zone 102's meridian (87.5 W): easting above 600000.
  to_grid(102, 85.0 + 50.0 / 60.0, 30.5, e, n);
  EXPECT_GT(e, 600000.0);
  // The east-longitude switch: 279.5 E is 80.5 W.
  double e1 = 0.0, n1 = 0.0, e2 = 0.0, n2 = 0.0;
  SPCS_GEO_TO_GRID(80.5, 27.0, {901, 0, 0}, false, n1, e1);
  SPCS_GEO_TO_GRID(279.5, 27.0, {901, 0, 0}, true, n2, e2);
  EXPECT_DOUBLE_EQ(e1, e2);
  EXPECT_DOUBLE_EQ(n1, n2);
  // Alaska zone 10 reaches across 180: 179 E (181 W) is measured the short way round, 5 degrees
  // west of the 176 W meridian, and comes back.
  to_grid(5010, 181.0, 52.0, e, n);
  EXPECT_LT(e, 1000000.0);
  EXPECT_GT(e, 1000000.0 - 400000.0);
  double lon = 0.0, lat = 0.0;
  to_geo(5010, e, n, lon, lat);
  EXPECT_NEAR(lon, 181.0, 1e-9);
  EXPECT_NEAR(lat, 52.0, 1e-9);
}

TEST(SpcsConvert, ZoneListTheLastValidCodeDecides) {
  ConsoleCapture cap;
  double e401 = 0.0, n401 = 0.0, e402 = 0.0, n402 = 0.0;
  to_grid(401, 121.0, 39.5, e401, n401);
  to_grid(402, 121.0, 39.5, e402, n402);
  EXPECT_TRUE(cap.output().empty());

  double n = 0.0, e = 0.0;
  SPCS_GEO_TO_GRID(121.0, 39.5, {401, 402, 0}, false, n, e);
  EXPECT_EQ(e, e402);
  EXPECT_EQ(n, n402);
  SPCS_GEO_TO_GRID(121.0, 39.5, {402, 0, 401}, false, n, e);  // 0 ends the list
  EXPECT_EQ(e, e402);
  SPCS_GEO_TO_GRID(121.0, 39.5, {9999, 401, 0}, false, n, e);
  EXPECT_EQ(e, e401);
  EXPECT_EQ(n, n401);
  EXPECT_EQ(cap.output(), " IMPROPER STATE ZONE CODE-9999\n");
}

TEST(SpcsMessages, CodesWithoutConstants) {
  struct Case {
    int code;
    std::string message;
  };
  const Case cases[] = {
      {5300, "THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -5300"},
      {2101, "IMPROPER STATE ZONE CODE-2101"},
      {2103, "IMPROPER STATE ZONE CODE-2103"},
      {5400, "IMPROPER STATE ZONE CODE-5400"},
      {12345, "IMPROPER STATE ZONE CODE-****"},
      {7, "IMPROPER STATE ZONE CODE-   7"},
      {-1, "IMPROPER STATE ZONE CODE-  -1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spcs_zone_problem(c.code), c.message);
    ConsoleCapture cap;
    double n = -1.0, e = -2.0;
    SPCS_GEO_TO_GRID(100.0, 40.0, {c.code, 0, 0}, false, n, e);
    EXPECT_EQ(n, -1.0);
    EXPECT_EQ(e, -2.0);
    double lat = -3.0, lon = -4.0;
    SPCS_GRID_TO_GEO(1000.0, 1000.0, {c.code, 0, 0}, lat, lon);
    EXPECT_EQ(lat, -3.0);
    EXPECT_EQ(lon, -4.0);
    int status = 0;
    SPCS_CHECK_ZONES({401, c.code, 0}, status);
    EXPECT_EQ(status, -1);
    const auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " " + c.message);
    EXPECT_EQ(lines[1], "0" + c.message);
    EXPECT_EQ(lines[2], "0" + c.message);
  }
  int status = -5;
  SPCS_CHECK_ZONES({401, 5001, 0}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(spcs_zone_problem(600), "");
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// ---- single-zone routines: convergence and scale factor ---------------------------------------

constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257222101;

// A projection of one point: (phi, lam) radians, west positive -> northing, easting, and the
// convergence and scale the routine reports.
using Projection = std::function<void(double, double, double&, double&, double&, double&)>;

// Convergence and scale by finite differences: true north is the grid direction of increasing
// latitude, conv = -atan2(dE/dphi, dN/dphi); the scale is the grid length of a step along the
// parallel over its ellipsoid length a cos(phi) / W(phi).
void numeric_conv_scale(const Projection& proj, double phi, double lam, double& conv,
                        double& kscale) {
  const double h = 1e-6;
  double n1, e1, n2, e2, c, k;
  proj(phi + h, lam, n1, e1, c, k);
  proj(phi - h, lam, n2, e2, c, k);
  conv = -std::atan2(e1 - e2, n1 - n2);
  proj(phi, lam + h, n1, e1, c, k);
  proj(phi, lam - h, n2, e2, c, k);
  const double f = 1.0 / kInvF, e2sq = 2.0 * f - f * f, s = std::sin(phi);
  kscale = std::hypot(e1 - e2, n1 - n2) / (2.0 * h) /
           (kA * std::cos(phi) / std::sqrt(1.0 - e2sq * s * s));
}

TEST(SpcsSingleZone, ConvergenceAndScaleMatchFiniteDifferences) {
  struct Case {
    const char* name;
    Projection proj;
    double lat0_deg, lam0_deg;  // around which points are taken
  };
  std::vector<Case> cases;
  {
    const SpcsZone& z = zone_row(401);
    SpcsLambert lc;
    SPCS_LAMBERT_CONST(kA, kInvF, z.c[3] / kDegPerRad, z.c[4] / kDegPerRad, z.c[5] / kDegPerRad,
                       z.c[2], lc);
    cases.push_back({"Lambert 401",
                     [lc, z](double p, double l, double& n, double& e, double& c, double& k) {
                       SPCS_LAMBERT_TO_GRID(p, l, z.c[0] / kDegPerRad, z.c[1], z.c[2], lc, n, e, c,
                                            k);
                     },
                     40.5, 122.0});
  }
  for (int code : {101, 4902}) {
    const SpcsZone& z = zone_row(code);
    SpcsTm tc;
    SPCS_TM_CONST(kA, kInvF, z.c[2] / kDegPerRad, 1.0 - 1.0 / z.c[3], tc);
    tc.lam0 = z.c[0] / kDegPerRad;
    tc.e0 = z.c[1];
    tc.n0 = z.c[4];
    cases.push_back({"transverse Mercator",
                     [tc](double p, double l, double& n, double& e, double& c, double& k) {
                       SPCS_TM_TO_GRID(p, l, tc, n, e, c, k);
                     },
                     z.c[2] + 2.0, z.c[0]});
  }
  {
    const SpcsZone& z = zone_row(5001);
    SpcsOblique oc;
    SPCS_OBLIQUE_CONST(kA, 2.0 / kInvF - 1.0 / (kInvF * kInvF), z.c[4] / kDegPerRad,
                       z.c[0] / kDegPerRad, z.c[3], 1.0 - 1.0 / z.c[5], oc);
    cases.push_back({"oblique Mercator 5001",
                     [oc, z](double p, double l, double& n, double& e, double& c, double& k) {
                       SPCS_OBLIQUE_TO_GRID(p, l, oc, z.c[1], z.c[2], n, e, c, k);
                     },
                     57.0, z.c[0]});
  }
  const double offsets[][2] = {{0.0, 0.0}, {1.0, 1.5}, {-1.0, -1.5}, {0.5, -2.0}};
  for (const auto& c : cases) {
    for (const auto& o : offsets) {
      const double phi = (c.lat0_deg + o[0]) / kDegPerRad;
      const double lam = (c.lam0_deg + o[1]) / kDegPerRad;
      double n, e, conv, k, conv_num, k_num;
      c.proj(phi, lam, n, e, conv, k);
      numeric_conv_scale(c.proj, phi, lam, conv_num, k_num);
      EXPECT_NEAR(conv, conv_num, 1e-8) << c.name << " at " << o[0] << " " << o[1];
      EXPECT_NEAR(k, k_num, 1e-8) << c.name << " at " << o[0] << " " << o[1];
    }
  }
}

TEST(SpcsSingleZone, InversesReturnThePointWithItsConvergenceAndScale) {
  const SpcsZone& zl = zone_row(3104);
  SpcsLambert lc;
  SPCS_LAMBERT_CONST(kA, kInvF, zl.c[3] / kDegPerRad, zl.c[4] / kDegPerRad, zl.c[5] / kDegPerRad,
                     zl.c[2], lc);
  const SpcsZone& zo = zone_row(5001);
  SpcsOblique oc;
  SPCS_OBLIQUE_CONST(kA, 2.0 / kInvF - 1.0 / (kInvF * kInvF), zo.c[4] / kDegPerRad,
                     zo.c[0] / kDegPerRad, zo.c[3], 1.0 - 1.0 / zo.c[5], oc);
  const double pts[][2] = {{40.8, 73.2}, {41.0, 74.5}};
  for (const auto& p : pts) {
    const double phi = p[0] / kDegPerRad, lam = p[1] / kDegPerRad;
    double n, e, c, k, phi_b, lam_b, c_b, k_b;
    SPCS_LAMBERT_TO_GRID(phi, lam, zl.c[0] / kDegPerRad, zl.c[1], zl.c[2], lc, n, e, c, k);
    SPCS_LAMBERT_TO_GEO(n, e, zl.c[0] / kDegPerRad, zl.c[1], zl.c[2], lc, phi_b, lam_b, c_b, k_b);
    EXPECT_NEAR(phi_b, phi, 1e-11);
    EXPECT_NEAR(lam_b, lam, 1e-11);
    EXPECT_NEAR(c_b, c, 1e-12);
    EXPECT_NEAR(k_b, k, 1e-12);
  }
  for (const auto& p : {std::pair{58.0, 135.0}, std::pair{55.5, 131.0}}) {
    const double phi = p.first / kDegPerRad, lam = p.second / kDegPerRad;
    double n, e, c, k, phi_b, lam_b, c_b, k_b;
    SPCS_OBLIQUE_TO_GRID(phi, lam, oc, zo.c[1], zo.c[2], n, e, c, k);
    SPCS_OBLIQUE_TO_GEO(n, e, oc, zo.c[1], zo.c[2], phi_b, lam_b, c_b, k_b);
    EXPECT_NEAR(phi_b, phi, 1e-11);
    EXPECT_NEAR(lam_b, lam, 1e-11);
    EXPECT_NEAR(c_b, c, 1e-10);
    EXPECT_NEAR(k_b, k, 1e-10);
  }
  // On the skew axis' centre the scale is k0 = 0.9999.
  double n, e, c, k;
  SPCS_OBLIQUE_TO_GRID(57.0 / kDegPerRad, zo.c[0] / kDegPerRad, oc, zo.c[1], zo.c[2], n, e, c, k);
  EXPECT_NEAR(k, 0.9999, 1e-9);
}

TEST(SpcsSingleZone, TransverseMercatorConstantsInBothForms) {
  // Sine and cos-power forms of the origin's meridian distance agree; on the central meridian
  // the scale is k0 and the convergence 0.
  for (double lat0 : {0.0, 24.0 + 20.0 / 60.0, 41.5, 54.0}) {
    SpcsTm a, b;
    const double phi0 = lat0 / kDegPerRad;
    SPCS_TM_CONST(kA, kInvF, phi0, 0.9999, a);
    SPCS_TM_CONST_RATIO(kA, 0.006694380022900787, phi0, 0.9999, b);
    EXPECT_NEAR(a.s0, b.s0, 1e-4) << lat0;
    EXPECT_NEAR(a.r, b.r, 1e-6);
    EXPECT_NEAR(a.ep2, b.ep2, 1e-15);
    EXPECT_NEAR(a.v0p, b.v0p, 1e-15);
    a.lam0 = 1.0;
    double n, e, c, k;
    SPCS_TM_TO_GRID(phi0 + 0.01, 1.0, a, n, e, c, k);
    EXPECT_NEAR(k, 0.9999, 1e-15);
    EXPECT_NEAR(c, 0.0, 1e-15);
    EXPECT_NEAR(e, 0.0, 1e-9);
  }
  // Meridian distance from the equator to 45 degrees on GRS 80: 4 984 944.378 m.
  SpcsTm t;
  SPCS_TM_CONST(kA, kInvF, 45.0 / kDegPerRad, 1.0, t);
  EXPECT_NEAR(t.s0, 4984944.378, 1e-3);
}

}  // namespace
}  // namespace zor
