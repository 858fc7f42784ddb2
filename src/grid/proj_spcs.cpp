#include "grid/proj_spcs.h"

#include <fmt/format.h>

#include <cmath>

#include "base/console.h"
#include "util/math_const.h"

namespace zor {

namespace {

// GRS 80.
constexpr double kA = 6378137.0;
constexpr double kInvF = 298.257222101;
constexpr double kE2 = 0.006694380022900787;

// Isometric latitude and the radius-of-curvature factor:
//   Q(phi) = 1/2 [ln((1 + sin phi)/(1 - sin phi)) - e ln((1 + e sin phi)/(1 - e sin phi))]
//   W(phi) = sqrt(1 - e^2 sin^2 phi)
double iso_q(double phi, double e) {
  const double s = std::sin(phi);
  return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
}
double w_of(double phi, double e2) {
  const double s = std::sin(phi);
  return std::sqrt(1.0 - e2 * s * s);
}

// The code in four columns, or four asterisks when it does not fit.
std::string code_i4(int code) {
  if (code > 9999 || code < -999) return "****";
  return fmt::format("{:4d}", code);
}

const SpcsZone* find_zone(int code) {
  for (const auto& z : SPCS_ZONE_TABLES())
    if (z.code == code && code != 0) return &z;
  return nullptr;
}

// Brings a longitude to within half a turn of the zone's reference meridian, so that a point
// on the far side of the 180-degree meridian is measured the short way round.
double near_meridian(double lam, double lam_ref) {
  while (lam - lam_ref > kPiD) lam -= 2.0 * kPiD;
  while (lam - lam_ref < -kPiD) lam += 2.0 * kPiD;
  return lam;
}

SpcsLambert lambert_of(const SpcsZone& z) {
  SpcsLambert lc;
  SPCS_LAMBERT_CONST(kA, kInvF, z.c[3] / kRadToDegD, z.c[4] / kRadToDegD, z.c[5] / kRadToDegD,
                     z.c[2], lc);
  return lc;
}

SpcsOblique oblique_of(const SpcsZone& z) {
  SpcsOblique oc;
  SPCS_OBLIQUE_CONST(kA, kE2, z.c[4] / kRadToDegD, z.c[0] / kRadToDegD, z.c[3], 1.0 - 1.0 / z.c[5],
                     oc);
  return oc;
}

// Transverse Mercator constants of a zone; k0 = 1 - 1/c4, but 1 for zone 5105 ("HI 5").
SpcsTm tm_of(const SpcsZone& z) {
  SpcsTm tc;
  const double k0 = std::string_view(z.abbr) == "HI 5" ? 1.0 : 1.0 - 1.0 / z.c[3];
  SPCS_TM_CONST(kA, kInvF, z.c[2] / kRadToDegD, k0, tc);
  tc.lam0 = z.c[0] / kRadToDegD;
  tc.e0 = z.c[1];
  tc.n0 = z.c[4];
  return tc;
}

// Projection of one point in the zone of a table row.
void zone_to_grid(const SpcsZone& z, double phi, double lam, double& northing, double& easting) {
  double conv = 0.0, kscale = 0.0;
  switch (z.type) {
    case 'L':
      SPCS_LAMBERT_TO_GRID(phi, lam, z.c[0] / kRadToDegD, z.c[1], z.c[2], lambert_of(z), northing,
                           easting, conv, kscale);
      break;
    case 'T':
      SPCS_TM_TO_GRID(phi, lam, tm_of(z), northing, easting, conv, kscale);
      break;
    case 'O':
      SPCS_OBLIQUE_TO_GRID(phi, lam, oblique_of(z), z.c[1], z.c[2], northing, easting, conv,
                           kscale);
      break;
    default:
      break;
  }
}

void zone_to_geo(const SpcsZone& z, double northing, double easting, double& phi, double& lam) {
  double conv = 0.0, kscale = 0.0;
  switch (z.type) {
    case 'L':
      SPCS_LAMBERT_TO_GEO(northing, easting, z.c[0] / kRadToDegD, z.c[1], z.c[2], lambert_of(z),
                          phi, lam, conv, kscale);
      break;
    case 'T':
      SPCS_TM_TO_GEO(northing, easting, tm_of(z), phi, lam);
      break;
    case 'O':
      SPCS_OBLIQUE_TO_GEO(northing, easting, oblique_of(z), z.c[1], z.c[2], phi, lam, conv, kscale);
      break;
    default:
      break;
  }
}

}  // namespace

std::string spcs_zone_problem(int code) {
  const SpcsZone* z = find_zone(code);
  if (!z) return "IMPROPER STATE ZONE CODE-" + code_i4(code);
  if (z->type == 'N') return "THE ZONE CONSTANTS ARE NOT YET AVAILABLE FOR -" + code_i4(code);
  return {};
}

void SPCS_LAMBERT_CONST(double a, double inv_f, double phis, double phin, double phib, double nb,
                        SpcsLambert& lc) {
  // sin phi0 = ln(W(phin) cos phis / (W(phis) cos phin)) / (Q(phin) - Q(phis)),
  // K = a cos phis exp(Q(phis) sin phi0) / (W(phis) sin phi0), Rb = K / exp(Q(phib) sin phi0),
  // R0 = K / exp(Q(phi0) sin phi0), N0 = Rb + Nb - R0, k0 = W(phi0) tan phi0 R0 / a,
  // F0 = W(phi0)^4 (1 - e^2) / (2 (a k0)^2).
  const double f = 1.0 / inv_f;
  lc.a = a;
  lc.e2 = 2.0 * f - f * f;
  lc.e = std::sqrt(lc.e2);
  const double e = lc.e, e2 = lc.e2;
  lc.sinphi0 = std::log(w_of(phin, e2) * std::cos(phis) / (w_of(phis, e2) * std::cos(phin))) /
               (iso_q(phin, e) - iso_q(phis, e));
  lc.k = a * std::cos(phis) * std::exp(iso_q(phis, e) * lc.sinphi0) / (w_of(phis, e2) * lc.sinphi0);
  lc.rb = lc.k / std::exp(iso_q(phib, e) * lc.sinphi0);
  const double phi0 = std::asin(lc.sinphi0);
  const double r0 = lc.k / std::exp(iso_q(phi0, e) * lc.sinphi0);
  lc.n0 = lc.rb + nb - r0;
  lc.k0 = w_of(phi0, e2) * std::tan(phi0) * r0 / a;
  const double w0 = w_of(phi0, e2);
  lc.f0 = w0 * w0 * w0 * w0 * (1.0 - e2) / (2.0 * (a * lc.k0) * (a * lc.k0));
}

void SPCS_OBLIQUE_CONST(double a, double e2, double phic, double lamc, double alfc, double k0,
                        SpcsOblique& oc) {
  // B = sqrt(1 + e^2 cos^4 phic / (1 - e^2)), A = a B sqrt(1 - e^2) / W(phic)^2,
  // D = B sqrt(1 - e^2) / (cos phic W(phic)), F = D + sqrt(D^2 - 1), ln E = ln F - B Q(phic),
  // sin g0 = sin ac / D, G = (F - 1/F)/2, lambda0 = lamc + asin(G sin g0 / cos g0) / B.
  const double e = std::sqrt(e2);
  oc.a = a;
  oc.e2 = e2;
  oc.e = e;
  oc.k0 = k0;
  const double cc = std::cos(phic);
  const double wc = w_of(phic, e2);
  oc.B = std::sqrt(1.0 + e2 * cc * cc * cc * cc / (1.0 - e2));
  oc.A = a * oc.B * std::sqrt(1.0 - e2) / (wc * wc);
  oc.akb = k0 * oc.A / oc.B;
  const double D = oc.B * std::sqrt(1.0 - e2) / (cc * wc);
  const double F = D + std::sqrt(D * D - 1.0);
  oc.lnE = std::log(F) - oc.B * iso_q(phic, e);
  oc.sinalf = std::sin(alfc);
  oc.cosalf = std::cos(alfc);
  oc.singam0 = oc.sinalf / D;
  oc.cosgam0 = std::sqrt(1.0 - oc.singam0 * oc.singam0);
  const double G = (F - 1.0 / F) / 2.0;
  oc.lam0 = lamc + std::asin(G * oc.singam0 / oc.cosgam0) / oc.B;
  // Conformal-to-geodetic latitude series.
  const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
  const double s1 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  const double s2 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  const double s3 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  const double s4 = 4279.0 * e8 / 161280.0;
  oc.g0 = 2.0 * (s1 - 2.0 * s2 + 3.0 * s3 - 4.0 * s4);
  oc.g2 = 8.0 * (s2 - 4.0 * s3 + 10.0 * s4);
  oc.g4 = 32.0 * (s3 - 6.0 * s4);
  oc.g6 = 128.0 * s4;
}

void SPCS_LAMBERT_TO_GRID(double phi, double lam, double lam0, double e0, double nb,
                          const SpcsLambert& lc, double& northing, double& easting, double& conv,
                          double& kscale) {
  // R = K / exp(Q(phi) sin phi0), theta = (lambda0 - lambda) sin phi0,
  // N = Nb + Rb - R cos theta, E = E0 + R sin theta;
  // convergence theta, scale factor k = R sin phi0 W(phi) / (a cos phi).
  const double R = lc.k / std::exp(iso_q(phi, lc.e) * lc.sinphi0);
  const double theta = (lam0 - lam) * lc.sinphi0;
  northing = nb + lc.rb - R * std::cos(theta);
  easting = e0 + R * std::sin(theta);
  conv = theta;
  kscale = R * lc.sinphi0 * w_of(phi, lc.e2) / (lc.a * std::cos(phi));
}

void SPCS_LAMBERT_TO_GEO(double northing, double easting, double lam0, double e0, double nb,
                         const SpcsLambert& lc, double& phi, double& lam, double& conv,
                         double& kscale) {
  // R' = Rb + Nb - N, E' = E - E0, gamma = atan(E'/R'), lambda = lambda0 - gamma / sin phi0,
  // Q = ln(K / sqrt(R'^2 + E'^2)) / sin phi0, then sin phi from Q by three Newton steps on
  // f1(s) = 1/2 [ln((1+s)/(1-s)) - e ln((1+es)/(1-es))] - Q, f2(s) = 1/(1-s^2) - e^2/(1-e^2 s^2).
  const double e = lc.e, e2 = lc.e2;
  const double rp = lc.rb + nb - northing;
  const double ep = easting - e0;
  const double gamma = std::atan(ep / rp);
  lam = lam0 - gamma / lc.sinphi0;
  const double R = std::sqrt(rp * rp + ep * ep);
  const double Q = std::log(lc.k / R) / lc.sinphi0;
  double s = (std::exp(2.0 * Q) - 1.0) / (std::exp(2.0 * Q) + 1.0);
  for (int step = 0; step < 3; ++step) {
    const double f1 =
        0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s))) - Q;
    const double f2 = 1.0 / (1.0 - s * s) - e2 / (1.0 - e2 * s * s);
    s -= f1 / f2;
  }
  phi = std::asin(s);
  conv = gamma;
  kscale = R * lc.sinphi0 * w_of(phi, e2) / (lc.a * std::cos(phi));
}

void SPCS_OBLIQUE_TO_GRID(double phi, double lam, const SpcsOblique& oc, double e0, double n0,
                          double& northing, double& easting, double& conv, double& kscale) {
  // q = B Q(phi) + ln E, S = sinh q, T = cosh q, V = sin(B (lambda - lambda0)),
  // u = (k0 A/B) atan((S cos g0 - V sin g0) / cos(B (lambda - lambda0))),
  // v = (k0 A/B) 1/2 ln((T - V cos g0 - S sin g0) / (T + V cos g0 + S sin g0)),
  // N = N0 + u cos ac - v sin ac, E = E0 + v cos ac + u sin ac;
  // scale k = k0 A cos(u / (k0 A/B)) W(phi) / (a cos phi cos(B (lambda - lambda0))).
  const double q = oc.B * iso_q(phi, oc.e) + oc.lnE;
  const double S = std::sinh(q), T = std::cosh(q);
  const double bl = oc.B * (lam - oc.lam0);
  const double V = std::sin(bl), cbl = std::cos(bl);
  const double X = (S * oc.cosgam0 - V * oc.singam0) / cbl;
  const double den_m = T - V * oc.cosgam0 - S * oc.singam0;
  const double den_p = T + V * oc.cosgam0 + S * oc.singam0;
  const double u = oc.akb * std::atan(X);
  const double v = oc.akb * 0.5 * std::log(den_m / den_p);
  northing = n0 + u * oc.cosalf - v * oc.sinalf;
  easting = e0 + v * oc.cosalf + u * oc.sinalf;
  // Convergence from the grid direction of the meridian (derivatives of u and v along q):
  //   du/dq ~ T cos g0 / (cos(B dlambda) (1 + X^2)),
  //   dv/dq ~ 1/2 [(S - T sin g0)/(T - V cos g0 - S sin g0) - (S + T sin g0)/(T + V cos g0
  //           + S sin g0)].
  const double du = T * oc.cosgam0 / (cbl * (1.0 + X * X));
  const double dv = 0.5 * ((S - T * oc.singam0) / den_m - (S + T * oc.singam0) / den_p);
  const double dn = du * oc.cosalf - dv * oc.sinalf;
  const double de = dv * oc.cosalf + du * oc.sinalf;
  conv = -std::atan2(de, dn);
  kscale = oc.k0 * oc.A * std::cos(std::atan(X)) * w_of(phi, oc.e2) / (oc.a * std::cos(phi) * cbl);
}

void SPCS_OBLIQUE_TO_GEO(double northing, double easting, const SpcsOblique& oc, double e0,
                         double n0, double& phi, double& lam, double& conv, double& kscale) {
  // m = (cos ac dE - sin ac dN)/(k0 A/B), p = (sin ac dE + cos ac dN)/(k0 A/B),
  // X = exp((1/2 ln((cosh m - sinh m sin g0 + sin p cos g0)/(cosh m + sinh m sin g0
  //     - sin p cos g0)) - ln E)/B), chi = 2 atan((X - 1)/(X + 1)),
  // phi = chi + sin chi cos chi (g0 + g2 cos^2 chi + g4 cos^4 chi + g6 cos^6 chi),
  // lambda = lambda0 - atan((sin p sin g0 + sinh m cos g0)/cos p)/B.
  const double dE = easting - e0, dN = northing - n0;
  const double m = (oc.cosalf * dE - oc.sinalf * dN) / oc.akb;
  const double p = (oc.sinalf * dE + oc.cosalf * dN) / oc.akb;
  const double chm = std::cosh(m), shm = std::sinh(m), sp = std::sin(p);
  const double X = std::exp((0.5 * std::log((chm - shm * oc.singam0 + sp * oc.cosgam0) /
                                            (chm + shm * oc.singam0 - sp * oc.cosgam0)) -
                             oc.lnE) /
                            oc.B);
  const double chi = 2.0 * std::atan((X - 1.0) / (X + 1.0));
  const double c2 = std::cos(chi) * std::cos(chi);
  phi = chi + std::sin(chi) * std::cos(chi) *
                  (oc.g0 + oc.g2 * c2 + oc.g4 * c2 * c2 + oc.g6 * c2 * c2 * c2);
  lam = oc.lam0 - std::atan((sp * oc.singam0 + shm * oc.cosgam0) / std::cos(p)) / oc.B;
  // Convergence and scale of the point found.
  double n_back = 0.0, e_back = 0.0;
  SPCS_OBLIQUE_TO_GRID(phi, lam, oc, e0, n0, n_back, e_back, conv, kscale);
}

namespace {

// Rectifying latitude series, n = (1 - b/a)/(1 + b/a):
//   r = a (1 - n)(1 - n^2)(1 + 9n^2/4 + 225n^4/64),
//   U2 = -3n/2 + 9n^3/16, U4 = 15n^2/16 - 15n^4/32, U6 = -35n^3/48, U8 = 315n^4/512,
//   V2 = 3n/2 - 27n^3/32, V4 = 21n^2/16 - 55n^4/32, V6 = 151n^3/96, V8 = 1097n^4/512,
//   and the cos-power form V0' = 2(V2 - 2V4 + 3V6 - 4V8), V2' = 8(V4 - 4V6 + 10V8),
//   V4' = 32(V6 - 6V8), V6' = 128 V8.
void tm_series(double a, double ba, SpcsTm& tc) {
  const double n = (1.0 - ba) / (1.0 + ba);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  tc.r = a * (1.0 - n) * (1.0 - n2) * (1.0 + 9.0 * n2 / 4.0 + 225.0 * n4 / 64.0);
  tc.u2 = -3.0 * n / 2.0 + 9.0 * n3 / 16.0;
  tc.u4 = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
  tc.u6 = -35.0 * n3 / 48.0;
  tc.u8 = 315.0 * n4 / 512.0;
  tc.v2 = 3.0 * n / 2.0 - 27.0 * n3 / 32.0;
  tc.v4 = 21.0 * n2 / 16.0 - 55.0 * n4 / 32.0;
  tc.v6 = 151.0 * n3 / 96.0;
  tc.v8 = 1097.0 * n4 / 512.0;
  tc.v0p = 2.0 * (tc.v2 - 2.0 * tc.v4 + 3.0 * tc.v6 - 4.0 * tc.v8);
  tc.v2p = 8.0 * (tc.v4 - 4.0 * tc.v6 + 10.0 * tc.v8);
  tc.v4p = 32.0 * (tc.v6 - 6.0 * tc.v8);
  tc.v6p = 128.0 * tc.v8;
}

// omega(phi) = phi + U2 sin 2phi + U4 sin 4phi + U6 sin 6phi
double omega_sine(const SpcsTm& tc, double p) {
  return p + tc.u2 * std::sin(2.0 * p) + tc.u4 * std::sin(4.0 * p) + tc.u6 * std::sin(6.0 * p);
}

}  // namespace

void SPCS_TM_CONST(double a, double inv_f, double phi0, double k0, SpcsTm& tc) {
  const double f = 1.0 / inv_f;
  tc.a = a;
  tc.e2 = 2.0 * f - f * f;
  tc.ep2 = tc.e2 / (1.0 - tc.e2);
  tc.k0 = k0;
  tc.phi0 = phi0;
  tm_series(a, 1.0 - f, tc);
  tc.s0 = k0 * tc.r * omega_sine(tc, phi0);
}

void SPCS_TM_CONST_RATIO(double a, double e2, double phi0, double k0, SpcsTm& tc) {
  // S0 = k0 r [phi0 + sin phi0 cos phi0 (U0' + U2' cos^2 phi0 + U4' cos^4 phi0 + U6' cos^6
  // phi0)] with U0' = 2(U2 - 2U4 + 3U6 - 4U8), U2' = 8(U4 - 4U6 + 10U8), U4' = 32(U6 - 6U8),
  // U6' = 128 U8.
  tc.a = a;
  tc.e2 = e2;
  tc.ep2 = e2 / (1.0 - e2);
  tc.k0 = k0;
  tc.phi0 = phi0;
  tm_series(a, 0.9966471893188177, tc);
  const double u0p = 2.0 * (tc.u2 - 2.0 * tc.u4 + 3.0 * tc.u6 - 4.0 * tc.u8);
  const double u2p = 8.0 * (tc.u4 - 4.0 * tc.u6 + 10.0 * tc.u8);
  const double u4p = 32.0 * (tc.u6 - 6.0 * tc.u8);
  const double u6p = 128.0 * tc.u8;
  const double c = std::cos(phi0), c2 = c * c;
  tc.s0 = k0 * tc.r *
          (phi0 + std::sin(phi0) * c * (u0p + u2p * c2 + u4p * c2 * c2 + u6p * c2 * c2 * c2));
}

void SPCS_TM_TO_GRID(double phi, double lam, const SpcsTm& tc, double& northing, double& easting,
                     double& conv, double& kscale) {
  // S - S0 = k0 r omega(phi) - S0, t = tan phi, eta^2 = e'^2 cos^2 phi,
  // L = (lambda - lambda0) cos phi, R = k0 a / W(phi),
  // N = N0 + (S - S0) + R (t/2) L^2 [1 + (5 - t^2 + 9eta^2 + 4eta^4) L^2/12
  //     + (61 - 58t^2 + t^4 + 270eta^2 - 330t^2 eta^2) L^4/360]
  // E = E0 - R L [1 + (1 - t^2 + eta^2) L^2/6 + (5 - 18t^2 + t^4 + 14eta^2 - 58t^2 eta^2) L^4/120
  //     + (61 - 479t^2 + 179t^4 - t^6) L^6/5040]
  // convergence -L t [1 + (1 + 3eta^2 + 2eta^4) L^2/3 + (2 - t^2) L^4/15],
  // scale k0 [1 + (1 + eta^2) L^2/2 + (5 - 4t^2 + 14eta^2 + 13eta^4 - 28t^2 eta^2) L^4/24
  //     + (61 - 148t^2 + 16t^4) L^6/720]
  const double dS = tc.k0 * tc.r * omega_sine(tc, phi) - tc.s0;
  const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double c = std::cos(phi);
  const double eta2 = tc.ep2 * c * c, eta4 = eta2 * eta2;
  const double L = (lam - tc.lam0) * c, L2 = L * L, L4 = L2 * L2, L6 = L4 * L2;
  const double R = tc.k0 * tc.a / w_of(phi, tc.e2);
  northing = tc.n0 + dS +
             R * (t / 2.0) * L2 *
                 (1.0 + (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) * L2 / 12.0 +
                  (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) * L4 / 360.0);
  easting = tc.e0 - R * L *
                        (1.0 + (1.0 - t2 + eta2) * L2 / 6.0 +
                         (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) * L4 / 120.0 +
                         (61.0 - 479.0 * t2 + 179.0 * t4 - t6) * L6 / 5040.0);
  conv = -L * t * (1.0 + (1.0 + 3.0 * eta2 + 2.0 * eta4) * L2 / 3.0 + (2.0 - t2) * L4 / 15.0);
  kscale = tc.k0 * (1.0 + (1.0 + eta2) * L2 / 2.0 +
                    (5.0 - 4.0 * t2 + 14.0 * eta2 + 13.0 * eta4 - 28.0 * t2 * eta2) * L4 / 24.0 +
                    (61.0 - 148.0 * t2 + 16.0 * t4) * L6 / 720.0);
}

void SPCS_TM_TO_GEO(double northing, double easting, const SpcsTm& tc, double& lat, double& lon) {
  // S0 = k0 r [phi0 + sin phi0 cos phi0 (U0' + U2' cos^2 phi0 + U4' cos^4 phi0 + U6' cos^6 phi0)]
  // omega = (N - N0 + S0)/(k0 r),
  // phif = omega + sin omega cos omega (V0' + V2' cos^2 omega + V4' cos^4 omega + V6' cos^6 omega)
  // Rf = k0 a / W(phif), Q = (E - E0)/Rf, t = tan phif, eta^2 = e'^2 cos^2 phif,
  // phi = phif - (t (1 + eta^2)/2) Q^2 [1 - (5 + 3t^2 + eta^2 - 9t^2 eta^2 - 4eta^4) Q^2/12
  //       + (61 + 90t^2 + 45t^4 + 46eta^2 - 252t^2 eta^2 - 60t^4 eta^2) Q^4/360]
  // lambda = lambda0 - (Q/cos phif) [1 - (1 + 2t^2 + eta^2) Q^2/6
  //       + (5 + 28t^2 + 24t^4 + 6eta^2 + 8t^2 eta^2) Q^4/120
  //       - (61 + 662t^2 + 1320t^4 + 720t^6) Q^6/5040]
  const double u0p = 2.0 * (tc.u2 - 2.0 * tc.u4 + 3.0 * tc.u6 - 4.0 * tc.u8);
  const double u2p = 8.0 * (tc.u4 - 4.0 * tc.u6 + 10.0 * tc.u8);
  const double u4p = 32.0 * (tc.u6 - 6.0 * tc.u8);
  const double u6p = 128.0 * tc.u8;
  const double v0p = 2.0 * (tc.v2 - 2.0 * tc.v4 + 3.0 * tc.v6 - 4.0 * tc.v8);
  const double v2p = 8.0 * (tc.v4 - 4.0 * tc.v6 + 10.0 * tc.v8);
  const double v4p = 32.0 * (tc.v6 - 6.0 * tc.v8);
  const double v6p = 128.0 * tc.v8;

  const double c0 = std::cos(tc.phi0), c02 = c0 * c0;
  const double S0 = tc.k0 * tc.r *
                    (tc.phi0 + std::sin(tc.phi0) * c0 *
                                   (u0p + u2p * c02 + u4p * c02 * c02 + u6p * c02 * c02 * c02));
  const double omega = (northing - tc.n0 + S0) / (tc.k0 * tc.r);
  const double cw = std::cos(omega), cw2 = cw * cw;
  const double phif =
      omega + std::sin(omega) * cw * (v0p + v2p * cw2 + v4p * cw2 * cw2 + v6p * cw2 * cw2 * cw2);
  const double Rf = tc.k0 * tc.a / w_of(phif, tc.e2);
  const double Q = (easting - tc.e0) / Rf, Q2 = Q * Q, Q4 = Q2 * Q2, Q6 = Q4 * Q2;
  const double t = std::tan(phif), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  const double cf = std::cos(phif);
  const double eta2 = tc.ep2 * cf * cf, eta4 = eta2 * eta2;
  lat = phif -
        (t * (1.0 + eta2) / 2.0) * Q2 *
            (1.0 - (5.0 + 3.0 * t2 + eta2 - 9.0 * t2 * eta2 - 4.0 * eta4) * Q2 / 12.0 +
             (61.0 + 90.0 * t2 + 45.0 * t4 + 46.0 * eta2 - 252.0 * t2 * eta2 - 60.0 * t4 * eta2) *
                 Q4 / 360.0);
  lon = tc.lam0 -
        (Q / cf) * (1.0 - (1.0 + 2.0 * t2 + eta2) * Q2 / 6.0 +
                    (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * Q4 / 120.0 -
                    (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * Q6 / 5040.0);
}

void SPCS_GEO_TO_GRID(double lon, double lat, const SpcsZoneList& zones, bool east_lon,
                      double& northing, double& easting) {
  const double lon_w = east_lon ? 360.0 - lon : lon;
  for (int code : zones) {
    if (code == 0) break;
    const std::string problem = spcs_zone_problem(code);
    if (!problem.empty()) {
      con_line(" " + problem);
      continue;
    }
    const SpcsZone& z = *find_zone(code);
    const double phi = lat / kRadToDegD;
    const double lam = near_meridian(lon_w / kRadToDegD, z.c[0] / kRadToDegD);
    zone_to_grid(z, phi, lam, northing, easting);
  }
}

void SPCS_GRID_TO_GEO(double northing, double easting, const SpcsZoneList& zones, double& lat,
                      double& lon) {
  for (int code : zones) {
    if (code == 0) break;
    const std::string problem = spcs_zone_problem(code);
    if (!problem.empty()) {
      con_line("0" + problem);
      continue;
    }
    zone_to_geo(*find_zone(code), northing, easting, lat, lon);
  }
}

void SPCS_CHECK_ZONES(const SpcsZoneList& zones, int& status) {
  status = 0;
  for (int code : zones) {
    if (code == 0) break;
    const std::string problem = spcs_zone_problem(code);
    if (!problem.empty()) {
      con_line("0" + problem);
      status = -1;
      return;
    }
  }
}

}  // namespace zor
