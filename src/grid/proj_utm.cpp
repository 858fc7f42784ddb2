#include "grid/proj_utm.h"

#include <fmt/format.h>

#include <cmath>

#include "base/console.h"
#include "util/math_const.h"

namespace zor {

namespace {

constexpr double kUtmScale = 0.9996;
constexpr double kUtmFalseEasting = 500000.0;
constexpr double kUtmFalseNorthingSouth = 10000000.0;
constexpr double kUpsScale = 0.994;
constexpr double kUpsFalseOrigin = 2000000.0;

struct Ellipsoid {
  double a = 0.0;    // semi-major axis, m
  double e2 = 0.0;   // first eccentricity squared
  double e = 0.0;    // first eccentricity
  double ep2 = 0.0;  // second eccentricity squared
};

// Semi-axes of the three ellipsoids; f = 1 - b/a, e^2 = 2f - f^2, e'^2 = e^2/(1 - e^2).
bool ellipsoid_of(int datum, Ellipsoid& ell) {
  double a = 0.0, b = 0.0;
  switch (datum) {
    case kUtmClarke1866:
      a = 6378206.4;
      b = 6356583.8;
      break;
    case kUtmGrs80:
      a = 6378137.0;
      b = 6356752.3;
      break;
    case kUtmWgs84:
      a = 6378137.0;
      b = 6356752.31425;
      break;
    default:
      con_line(fmt::format(" Unknown datum: {}", datum));
      return false;
  }
  const double f = 1.0 - b / a;
  ell.a = a;
  ell.e2 = 2.0 * f - f * f;
  ell.e = std::sqrt(ell.e2);
  ell.ep2 = ell.e2 / (1.0 - ell.e2);
  return true;
}

// Central meridian (degrees) of zone z: the middle of its 6-degree strip.
double zone_central_meridian_deg(int z) { return (z - 1) * 6.0 - 177.0; }

// Polar stereographic radius factor sqrt[(1+e)^(1+e) (1-e)^(1-e)].
double ups_c(double e) {
  return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

// Polar stereographic distance from the pole of a point at sin(|latitude|) = t:
//   rho = 2 a k0 sqrt[((1-t)/(1+t)) ((1+e t)/(1-e t))^e] / sqrt[(1+e)^(1+e) (1-e)^(1-e)]
double ups_rho(const Ellipsoid& ell, double t) {
  const double e = ell.e;
  return 2.0 * ell.a * kUpsScale *
         std::sqrt(((1.0 - t) / (1.0 + t)) * std::pow((1.0 + e * t) / (1.0 - e * t), e)) / ups_c(e);
}

// Latitude (radians, positive) and longitude of a polar stereographic point (X, Y) measured
// from the pole, with the grid's y axis pointing away from the 180-degree meridian:
//   t = c sqrt(X^2 + Y^2) / (2 a k0), chi = pi/2 - 2 atan t,
//   phi = chi + S1 sin 2chi + S2 sin 4chi + S3 sin 6chi + S4 sin 8chi, refined by
//   phi := pi/2 - 2 atan(t ((1 - e sin phi)/(1 + e sin phi))^(e/2)),
//   lambda = atan2(X, -Y).
void ups_inverse(const Ellipsoid& ell, double X, double Y, double& phi, double& lambda) {
  const double e = ell.e;
  const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  const double t = ups_c(e) * std::sqrt(X * X + Y * Y) / (2.0 * ell.a * kUpsScale);
  const double chi = kPiD / 2.0 - 2.0 * std::atan(t);
  const double s1 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  const double s2 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  const double s3 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  const double s4 = 4279.0 * e8 / 161280.0;
  phi = chi + s1 * std::sin(2.0 * chi) + s2 * std::sin(4.0 * chi) + s3 * std::sin(6.0 * chi) +
        s4 * std::sin(8.0 * chi);
  // The fixed-point iteration converges in a few steps; the cap only guards against a value
  // that flips in its last bit.
  for (int iter = 0; iter < 100; ++iter) {
    const double s = e * std::sin(phi);
    const double next = kPiD / 2.0 - 2.0 * std::atan(t * std::pow((1.0 - s) / (1.0 + s), e / 2.0));
    const bool done = std::abs(next - phi) <= 1e-14;
    phi = next;
    if (done) break;
  }
  lambda = std::atan2(X, -Y);
}

}  // namespace

void UTM_ZONE_FROM_LL(double lon, double lat, ZoneBand& zb, double& cm) {
  zb.zone = static_cast<int>(std::trunc((lon + 180.0) / 6.0)) + 1;
  zb.band = static_cast<int>(std::lround((lat + 80.0) / 8.0));
  // The widened zones of southern Norway and Svalbard keep the central meridian of their zone
  // number, so that the forward and inverse projections of a zone agree.
  const double cm_deg = (lat < -80.0 || lat > 84.0) ? 0.0 : zone_central_meridian_deg(zb.zone);
  cm = cm_deg * kDegToRadD;
}

void UTM_CM_FROM_ZONE(const ZoneBand& zb, double& cm, int& status) {
  if (zb.zone < 1 || zb.zone > 61) {
    con_line(fmt::format(" Invalid grid zone format: {} {}", zb.zone, zb.band));
    status = -1;
    return;
  }
  const double band_lat = 8.0 * zb.band - 80.0;
  const double cm_deg =
      (band_lat < -80.0 || band_lat > 84.0) ? 0.0 : zone_central_meridian_deg(zb.zone);
  cm = cm_deg * kDegToRadD;
  status = 0;
}

void LL_TO_UTM(double lon, double lat, double& easting, double& northing, double cm, int datum) {
  Ellipsoid ell;
  if (!ellipsoid_of(datum, ell)) return;
  const double lambda = lon * kDegToRadD;
  const double phi = lat * kDegToRadD;

  if (lat > 84.0) {  // UPS north
    const double rho = ups_rho(ell, std::sin(phi));
    easting = kUpsFalseOrigin + rho * std::sin(lambda - cm);
    northing = kUpsFalseOrigin - rho * std::cos(lambda - cm);
    return;
  }
  if (lat < -80.0) {  // UPS south
    const double rho = ups_rho(ell, std::sin(-phi));
    easting = kUpsFalseOrigin + rho * std::sin(lambda - cm);
    northing = kUpsFalseOrigin + rho * std::cos(lambda - cm);
    return;
  }

  // Transverse Mercator (Snyder, Map Projections - A Working Manual, eqs. 8-9 to 8-13):
  //   N = a / sqrt(1 - e^2 sin^2 phi), T = tan^2 phi, C = e'^2 cos^2 phi,
  //   A = (lambda - lambda0) cos phi, M = meridian arc,
  //   x = k0 N [A + (1 - T + C) A^3/6 + (5 - 18T + T^2 + 72C - 58e'^2) A^5/120]
  //   y = k0 {M + N tan phi [A^2/2 + (5 - T + 9C + 4C^2) A^4/24
  //                          + (61 - 58T + T^2 + 600C - 330e'^2) A^6/720]}
  const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2, ep2 = ell.ep2;
  const double sinp = std::sin(phi), cosp = std::cos(phi), tanp = std::tan(phi);
  const double N = ell.a / std::sqrt(1.0 - e2 * sinp * sinp);
  const double T = tanp * tanp;
  const double C = ep2 * cosp * cosp;
  const double A = (lambda - cm) * cosp;
  const double M =
      ell.a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
               (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
               (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
               (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
  const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
  easting = kUtmScale * N *
                (A + (1.0 - T + C) * A3 / 6.0 +
                 (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * A5 / 120.0) +
            kUtmFalseEasting;
  northing =
      kUtmScale * (M + N * tanp *
                           (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0 +
                            (61.0 - 58.0 * T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));
  if (northing < 0.0) northing += kUtmFalseNorthingSouth;
}

void UTM_TO_LL(double easting, double northing, double& lon, double& lat, const ZoneBand& zb,
               int datum) {
  Ellipsoid ell;
  if (!ellipsoid_of(datum, ell)) return;
  if (zb.zone < 1 || zb.zone > 61) {
    con_line(fmt::format(" Invalid grid zone format: {} {}", zb.zone, zb.band));
    con_line(" Unable to translate UTM to LL");
    return;
  }
  const double band_lat = 8.0 * zb.band - 80.0;
  double phi = 0.0, lambda = 0.0;

  if (band_lat > 84.0) {  // UPS north
    ups_inverse(ell, easting - kUpsFalseOrigin, northing - kUpsFalseOrigin, phi, lambda);
  } else if (band_lat < -80.0) {  // UPS south: mirror onto the north pole's grid
    ups_inverse(ell, -(easting - kUpsFalseOrigin), -(northing - kUpsFalseOrigin), phi, lambda);
    phi = -phi;
    lambda = -lambda;
  } else {
    // Transverse Mercator inverse through the footpoint latitude (Snyder eqs. 8-18 to 8-25):
    //   mu = M / (k0 a (1 - e^2/4 - 3e^4/64 - 5e^6/256)),
    //   phi1 = mu + (3e1/2 - 27e1^3/32) sin 2mu + (21e1^2/16 - 55e1^4/32) sin 4mu
    //          + (151e1^3/96) sin 6mu + (1097e1^4/512) sin 8mu,
    //   D = (x - FE) / (k0 N1), then phi and lambda by their series in D.
    double cm = 0.0;
    int status = 0;
    UTM_CM_FROM_ZONE(zb, cm, status);
    const double e2 = ell.e2, e4 = e2 * e2, e6 = e4 * e2, ep2 = ell.ep2;
    const double y = band_lat < 0.0 ? northing - kUtmFalseNorthingSouth : northing;
    const double r = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - r) / (1.0 + r);
    const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    const double mu =
        (y / kUtmScale) / (ell.a * (1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e1_3 / 96.0) * std::sin(6.0 * mu) +
                        (1097.0 * e1_4 / 512.0) * std::sin(8.0 * mu);
    const double s1 = std::sin(phi1), c1 = std::cos(phi1), t1 = std::tan(phi1);
    const double C1 = ep2 * c1 * c1;
    const double T1 = t1 * t1;
    const double w = 1.0 - e2 * s1 * s1;
    const double N1 = ell.a / std::sqrt(w);
    const double R1 = ell.a * (1.0 - e2) / std::pow(w, 1.5);
    const double D = (easting - kUtmFalseEasting) / (kUtmScale * N1);
    const double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;
    phi = phi1 -
          (N1 * t1 / R1) *
              (D2 / 2.0 - (5.0 + 3.0 * T1 + 10.0 * C1 - 4.0 * C1 * C1 - 9.0 * ep2) * D4 / 24.0 +
               (61.0 + 90.0 * T1 + 298.0 * C1 + 45.0 * T1 * T1 - 252.0 * ep2 - 3.0 * C1 * C1) * D6 /
                   720.0);
    lambda = cm + (D - (1.0 + 2.0 * T1 + C1) * D3 / 6.0 +
                   (5.0 - 2.0 * C1 + 28.0 * T1 - 3.0 * C1 * C1 + 8.0 * ep2 + 24.0 * T1 * T1) * D5 /
                       120.0) /
                      c1;
  }
  lon = lambda * kRadToDegD;
  lat = phi * kRadToDegD;
}

}  // namespace zor
