// Assumed vertical profiles of the horizontal current: closed-form coefficients, dispersion
// integrals, surface deviations and level values.
//
// sigma is the relative height above the bed (0 bed, 1 surface), <f> the depth mean of f over
// sigma in [0, 1]. Every profile is u(sigma) = U + du(sigma) with <du> = 0, and its dispersion
// coefficients are xx = h <du du>, xy = h <du dv>, yy = h <dv dv>. The closed forms below are the
// depth means of the products of the same deviations the *_EVAL routines give, so the momentum
// terms and the profiles written to the outputs describe one current. The arithmetic runs in
// double: the linear-viscosity profile cancels terms of order 1/m against each other.
#include "physics/q3dprof_lib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "flow/hydro_def.h"
#include "physics/q3d_def.h"
#include "util/gravity.h"
#include "util/num_lib.h"

namespace zor {

namespace {

// Wind-layer scale: the surface velocity deviation per unit relative wind speed.
constexpr double kWindLayer = 0.034921516;
// pi^2/6 - 1 = <(ln sigma + 1)(ln(1 - sigma) + 1)> with the sign of the log layers.
constexpr double kLogCross = 0.64493406;
// Below this m = h s / nub the linear eddy viscosity is taken as constant (its limit s -> 0).
constexpr double kLinvisMin = 1.0e-4;
constexpr double kEulerGamma = 0.57721566490153286;

// Fills u, v at n levels from a deviation shape: u = U + ax a(s) + bx b(s) + ..., written
// for one profile at a time by the callers below.
template <class Shape>
void eval_levels(int n, const float* sig, double U, double V, Shape shape, float* u, float* v) {
  for (int k = 0; k < n; ++k) {
    double du = 0.0, dv = 0.0;
    shape(static_cast<double>(sig[k]), du, dv);
    u[k] = static_cast<float>(U + du);
    v[k] = static_cast<float>(V + dv);
  }
}

// Coefficients of the linear-viscosity profile that are shared by its routines:
// L = ln(1 + m), G = <ln(1 + m sigma)> = ((1 + m) L - m) / m.
struct LinvisShape {
  double L, G;
  explicit LinvisShape(double m) : L(std::log1p(m)), G(((1.0 + m) * std::log1p(m) - m) / m) {}
};

// Weighted depth means <w f> with the weight of the wave orbital motion,
//   w(sigma) = kappa cosh(kappa sigma) / sinh(kappa),  kappa = 2 k h,  <w> = 1
// (the effective current felt by a wave over a vertically varying current). Below
// kKappaMin the weight is uniform.
constexpr double kKappaMin = 1.0e-6;

// <w sigma> = 1 - tanh(kappa/2)/kappa, <w sigma^2> = 1 - 2 coth(kappa)/kappa + 2/kappa^2;
// their small-kappa series 1/2 + kappa^2/24 and 1/3 + 2 kappa^2/45 avoid the cancellation.
void wave_weight_moments(double kappa, double& s1, double& s2) {
  if (kappa < 1.0e-2) {
    s1 = 0.5 + kappa * kappa / 24.0;
    s2 = kOneThird + 2.0 * kappa * kappa / 45.0;
    return;
  }
  s1 = 1.0 - std::tanh(0.5 * kappa) / kappa;
  s2 = 1.0 - 2.0 / (std::tanh(kappa) * kappa) + 2.0 / (kappa * kappa);
}

// Hyperbolic sine integral Shi(x) and Ein(x) = E1(x) + gamma + ln x = int_0^x (1 - e^-t)/t dt:
// power series below 1, the exponential integrals above.
void shi_ein(double x, double& shi, double& ein) {
  if (x < 1.0) {
    shi = 0.0;
    ein = 0.0;
    double term = 1.0;  // x^n / n!
    for (int n = 1; n <= 30; ++n) {
      term *= x / n;
      const double t = term / n;
      if (n % 2 == 1) {
        shi += t;
        ein += t;
      } else {
        ein -= t;
      }
    }
    return;
  }
  const double e1 = COMPLEX_EXPINT(x).real();    // E1(x)
  const double ei = -COMPLEX_EXPINT(-x).real();  // Ei(x) = -Re E1(-x)
  shi = 0.5 * (ei + e1);
  ein = e1 + kEulerGamma + std::log(x);
}

// int_0^1 sinh(kappa s)/sinh(kappa) * m/(1 + m s) ds by composite 8-point Gauss-Legendre on
// intervals graded towards the bed, where 1/(1 + m s) changes over the scale 1/m.
double linvis_weight_integral(double kappa, double m) {
  static constexpr std::array<double, 4> xg = {0.1834346424956498, 0.5255324099163290,
                                               0.7966664774136267, 0.9602898564975363};
  static constexpr std::array<double, 4> wg = {0.3626837833783620, 0.3137066458778873,
                                               0.2223810344533745, 0.1012285362903763};
  std::array<double, 80> br{};
  int nb = 0;
  br[nb++] = 0.0;
  for (double t = 1.0 / m; t < 0.25 && nb < 70; t *= 4.0) br[nb++] = t;
  for (double t : {0.25, 0.5, 0.75, 1.0}) br[nb++] = t;
  const bool uniform = kappa < kKappaMin;
  const double sk = uniform ? 1.0 : std::sinh(kappa);
  auto g = [&](double s) {
    const double w = uniform ? s : std::sinh(kappa * s) / sk;
    return w * m / (1.0 + m * s);
  };
  double sum = 0.0;
  for (int j = 0; j + 1 < nb; ++j) {
    const double c = 0.5 * (br[j] + br[j + 1]);
    const double r = 0.5 * (br[j + 1] - br[j]);
    double part = 0.0;
    for (int q = 0; q < 4; ++q) part += wg[q] * (g(c - r * xg[q]) + g(c + r * xg[q]));
    sum += r * part;
  }
  return sum;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertical eddy viscosity
// ---------------------------------------------------------------------------------------------

// nu_t = (c_cel sqrt(g h) + c_shear (u*b + u*s)) h + nu_base, with the bed friction velocity
// u*b = b and the surface friction velocity u*s.
float Q3D_VERTVIS(float h, float b, float ustars) {
  const auto& q = q3d_def;
  return (q.q3dviscel * std::sqrt(kGrav * h) + q.q3dvisshear * (b + ustars)) * h + q.q3dvisbase;
}

// Linear eddy viscosity nu(z) = nub + s z with depth mean nut:
//   s = min(s0 + s1 sqrt(g h) / (H_rms / h), 2 (nut - nu) / h),  H_rms = 0.7071 H,
//   nub = max(nut - s h / 2, 1e-6).
// Without waves (H = 0) the breaking term is unbounded and the second one holds.
void Q3D_VISSLOPE(float h, float H, float nut, float& nub, float& s) {
  const auto& q = q3d_def;
  const float smax = 2.0f * (nut - hydro_def.viscos) / h;
  s = smax;
  if (H > 0.0f) {
    const float sb = q.q3dslopebase + q.q3dslopecoef * std::sqrt(kGrav * h) / (0.7071f * H / h);
    s = std::min(sb, smax);
  }
  nub = std::max(nut - 0.5f * s * h, 1.0e-6f);
}

// ---------------------------------------------------------------------------------------------
// Transverse (secondary-flow) profile T (2 sigma - 1)
// ---------------------------------------------------------------------------------------------

// a = ln(1/sigb), g = 6.25 (1.5 - 3/(a - 1)). The secondary flow of a bend lies across the
// current, its near-bed part towards the centre of curvature: with e = (U, V)/|U| the flow
// direction and n = (-V, U)/|U| its left normal,
//   T = -h g (kappa |U| + f/2) n,  i.e.  Tx = h g (kappa + f/(2|U|)) V,
//                                       Ty = -h g (kappa + f/(2|U|)) U,
// with kappa the signed streamline curvature (positive turning left). The Coriolis part is the
// secondary flow of the earth's turning, which acts as a curvature f/(2|U|). Written with the
// signed components, T turns and mirrors with the current; still water (|U| = 0) has no
// direction and no secondary flow.
void Q3D_TRANS_COEF(float h, float U, float V, float f, float sigb, float kappa, float& Tx,
                    float& Ty) {
  const double speed = std::hypot(static_cast<double>(U), static_cast<double>(V));
  if (speed == 0.0) {
    Tx = Ty = 0.0f;
    return;
  }
  const double a = std::log(1.0 / static_cast<double>(sigb));
  const double g = 6.25 * (1.5 - 3.0 / (a - 1.0));
  const double turn = h * g * (kappa + 0.5 * f / speed);
  Tx = static_cast<float>(turn * V);
  Ty = static_cast<float>(-turn * U);
}

// ---------------------------------------------------------------------------------------------
// Quadratic profile (constant eddy viscosity nut)
//   du = A (sigma^2 - 1/3) + B (sigma - 1/2),  A = h (tau_s - tau_b) / (2 rho nut),
//   B = h tau_b / (rho nut),
// so that nut du/dz = tau_b/rho at the bed and tau_s/rho at the surface.
// <(s^2 - 1/3)^2> = 4/45, <(s^2 - 1/3)(s - 1/2)> = <(s - 1/2)^2> = 1/12.
// ---------------------------------------------------------------------------------------------

void Q3D_QUAD_COEF(float h, float tsx, float tsy, float tbx, float tby, float nut, float& Ax,
                   float& Ay, float& Bx, float& By) {
  const double a = static_cast<double>(h) / (static_cast<double>(hydro_def.rhow) * nut);
  Ax = static_cast<float>(0.5 * a * (static_cast<double>(tsx) - tbx));
  Ay = static_cast<float>(0.5 * a * (static_cast<double>(tsy) - tby));
  Bx = static_cast<float>(a * tbx);
  By = static_cast<float>(a * tby);
}

void Q3D_QUAD_DISP(float h, float Ax, float Ay, float Bx, float By, float& xx, float& xy,
                   float& yy) {
  const double ax = Ax, ay = Ay, bx = Bx, by = By;
  xx = static_cast<float>(h * (ax * ax * 4.0 / 45.0 + (2.0 * ax + bx) * bx / 12.0));
  xy = static_cast<float>(h * (ax * ay * 4.0 / 45.0 + (ax * by + ay * bx + bx * by) / 12.0));
  yy = static_cast<float>(h * (ay * ay * 4.0 / 45.0 + (2.0 * ay + by) * by / 12.0));
}

// du(1) = 2A/3 + B/2.
void Q3D_QUAD_SURF(float Ax, float Ay, float Bx, float By, float& x, float& y) {
  x = static_cast<float>(2.0 / 3.0 * Ax + 0.5 * Bx);
  y = static_cast<float>(2.0 / 3.0 * Ay + 0.5 * By);
}

void Q3D_QUAD_EVAL(int n, const float* sig, float U, float V, float Ax, float Ay, float Bx,
                   float By, float* u, float* v) {
  eval_levels(
      n, sig, U, V,
      [&](double s, double& du, double& dv) {
        const double q = s * s - kOneThird, l = s - 0.5;
        du = Ax * q + Bx * l;
        dv = Ay * q + By * l;
      },
      u, v);
}

// ---------------------------------------------------------------------------------------------
// Linear-viscosity profile, nu = nub (1 + m sigma), m = h s / nub, stress linear over the depth:
//   du = A sigma + B ln(1 + m sigma) - M,  A = (tau_s - tau_b)/(rho s),
//   B = tau_b/(rho s) - A/m,  M = A/2 + B G,  G = <ln(1 + m sigma)> = ((1 + m) L - m)/m,
// L = ln(1 + m). With K = (1 + 1/m) L = 1 + G the depth means are
//   <sigma ln(1 + m sigma)> = o/2,  o = (1 - 1/m^2) L - 1/2 + 1/m,
//   <ln^2(1 + m sigma)> = l = L (K - 2 - 2/m) + 2,
// and h <du du> = h ((A o + B l) B + A^2/3 + (-A + M + 2 B (1 - K)) M).
// For m below 1e-4 the viscosity is constant (nub): the coefficients are those of the
// quadratic profile and m = 0 tells the other routines so.
// ---------------------------------------------------------------------------------------------

void Q3D_LINVIS_COEF(float h, float tsx, float tsy, float tbx, float tby, float nub, float s,
                     float& Ax, float& Ay, float& Bx, float& By, float& Mx, float& My, float& m) {
  const double md = static_cast<double>(h) * s / nub;
  if (!(md >= kLinvisMin)) {
    Q3D_QUAD_COEF(h, tsx, tsy, tbx, tby, nub, Ax, Ay, Bx, By);
    Mx = My = m = 0.0f;
    return;
  }
  const double rs = static_cast<double>(hydro_def.rhow) * s;
  const double ax = (static_cast<double>(tsx) - tbx) / rs;
  const double ay = (static_cast<double>(tsy) - tby) / rs;
  const double bx = tbx / rs - ax / md;
  const double by = tby / rs - ay / md;
  const LinvisShape sh(md);
  Ax = static_cast<float>(ax);
  Ay = static_cast<float>(ay);
  Bx = static_cast<float>(bx);
  By = static_cast<float>(by);
  Mx = static_cast<float>(0.5 * ax + sh.G * bx);
  My = static_cast<float>(0.5 * ay + sh.G * by);
  m = static_cast<float>(md);
}

void Q3D_LINVIS_DISP(float h, float Ax, float Ay, float Bx, float By, float Mx, float My, float m,
                     float& xx, float& xy, float& yy) {
  if (!(m > 0.0f)) {
    Q3D_QUAD_DISP(h, Ax, Ay, Bx, By, xx, xy, yy);
    return;
  }
  const double md = m, ax = Ax, ay = Ay, bx = Bx, by = By, mx = Mx, my = My;
  const double L = std::log1p(md);
  const double K = (1.0 + 1.0 / md) * L;
  const double o = (1.0 - 1.0 / (md * md)) * L - 0.5 + 1.0 / md;
  const double l = L * (K - 2.0 - 2.0 / md) + 2.0;
  xx = static_cast<float>(
      h * ((ax * o + bx * l) * bx + ax * ax / 3.0 + (-ax + mx + 2.0 * bx * (1.0 - K)) * mx));
  xy = static_cast<float>(h * (0.5 * (o * (bx * ay + ax * by) - (mx * ay + ax * my)) + mx * my +
                               ax * ay / 3.0 + bx * by * l + (mx * by + bx * my) * (1.0 - K)));
  yy = static_cast<float>(
      h * ((ay * o + by * l) * by + ay * ay / 3.0 + (-ay + my + 2.0 * by * (1.0 - K)) * my));
}

// du(1) = A + B ln(1 + m) - M.
void Q3D_LINVIS_SURF(float Ax, float Ay, float Bx, float By, float Mx, float My, float m, float& x,
                     float& y) {
  if (!(m > 0.0f)) {
    Q3D_QUAD_SURF(Ax, Ay, Bx, By, x, y);
    return;
  }
  const double L = std::log1p(static_cast<double>(m));
  x = static_cast<float>(Ax - static_cast<double>(Mx) + Bx * L);
  y = static_cast<float>(Ay - static_cast<double>(My) + By * L);
}

void Q3D_LINVIS_EVAL(int n, const float* sig, float U, float V, float Ax, float Ay, float Bx,
                     float By, float Mx, float My, float m, float* u, float* v) {
  if (!(m > 0.0f)) {
    Q3D_QUAD_EVAL(n, sig, U, V, Ax, Ay, Bx, By, u, v);
    return;
  }
  const double md = m;
  eval_levels(
      n, sig, U, V,
      [&](double s, double& du, double& dv) {
        const double ls = std::log1p(md * s);
        du = Ax * s + Bx * ls - static_cast<double>(Mx);
        dv = Ay * s + By * ls - static_cast<double>(My);
      },
      u, v);
}

// ---------------------------------------------------------------------------------------------
// Streamwise log profile with a wind layer and the transverse part:
//   du = U Mb(sigma) + c P(sigma) + Tx (2 sigma - 1),  c = 0.034921516 Wx,
//   Mb = -(ln sigma + 1)/e,  e = ln sigb + 1                           (bed log layer),
//   P = (ln(1 - sigma) + 1)/w,  w = ln sigs + 1                          (surface wind layer).
// <Mb^2> = 1/e^2, <P^2> = 1/w^2, <Mb P> = (pi^2/6 - 1)/(e w), <Mb Q> = -1/(2e), <P Q> = -1/(2w),
// <Q^2> = 1/3 with Q = 2 sigma - 1.
// ---------------------------------------------------------------------------------------------

void Q3D_LOG_DISP(float h, float U, float V, float Tx, float Ty, float sigb, float Wx, float Wy,
                  float sigs, float& xx, float& xy, float& yy) {
  const double e = std::log(static_cast<double>(sigb)) + 1.0;
  const double w = std::log(static_cast<double>(sigs)) + 1.0;
  const double c = kWindLayer * Wx, d = kWindLayer * Wy;
  const double o = kLogCross / (e * w);
  const double u = U, v = V, tx = Tx, ty = Ty;
  xx = static_cast<float>(h * (tx * tx / 3.0 - tx * u / e - c * tx / w + u * u / (e * e) +
                               c * c / (w * w) + 2.0 * o * u * c));
  xy = static_cast<float>(h *
                          (tx * ty / 3.0 - 0.5 * ((tx * v + u * ty) / e + (c * ty + tx * d) / w) +
                           u * v / (e * e) + c * d / (w * w) + o * (c * v + u * d)));
  yy = static_cast<float>(h * (ty * ty / 3.0 - ty * v / e - ty * d / w + v * v / (e * e) +
                               d * d / (w * w) + 2.0 * o * v * d));
}

// The deviation just below the surface, at 1 - sigma = 1.001358e-5 (the level 1 - 1e-5 in
// single precision), where the wind layer is taken:
//   U g + Tx + c k,  g = -1/e,  k = 1 + (ln(1.001358e-5) - ln sigs)/w.
void Q3D_LOG_SURF(float U, float V, float Tx, float Ty, float sigb, float Wx, float Wy, float sigs,
                  float& x, float& y) {
  const double lb = std::log(static_cast<double>(sigb));
  const double ls = std::log(static_cast<double>(sigs));
  const double g = lb / (lb + 1.0) - 1.0;
  const double k = 1.0 + (-11.511568 - ls) / (ls + 1.0);
  x = static_cast<float>(U * g + Tx + kWindLayer * Wx * k);
  y = static_cast<float>(V * g + Ty + kWindLayer * Wy * k);
}

// At the levels the bed layer starts at sigma0 = min(sigb, lowest level), so the lowest level
// never lies below the zero of the log law:
//   u = U (1 + M) + c P + Tx Q,  M = ln(sigma/sigma0)/A - 1,  A = ln(1/sigma0) - 1,
//   P = 1 + ln((1 - sigma)/sigs)/D,  D = 1 - ln(1/sigs).
void Q3D_LOG_EVAL(int n, const float* sig, float U, float V, float Tx, float Ty, float sigb,
                  float Wx, float Wy, float sigs, float* u, float* v) {
  if (n <= 0) return;
  const float s0 = std::min(sigb, sig[0]);
  const double A = std::log(1.0 / static_cast<double>(s0)) - 1.0;
  const double D = 1.0 - std::log(1.0 / static_cast<double>(sigs));
  const double c = kWindLayer * Wx, d = kWindLayer * Wy;
  for (int k = 0; k < n; ++k) {
    const double s = sig[k];
    const double M = std::log(s / s0) / A - 1.0;
    const double P = 1.0 + std::log((1.0 - s) / sigs) / D;
    const double Q = 2.0 * s - 1.0;
    u[k] = static_cast<float>(U * (1.0 + M) + c * P + Tx * Q);
    v[k] = static_cast<float>(V * (1.0 + M) + d * P + Ty * Q);
  }
}

// ---------------------------------------------------------------------------------------------
// Streamwise power profile with a wind layer in (1 - sigma) and the transverse part:
//   du = U E + c G + Tx Q,  E = (1 + 1/nb) sigma^(1/nb) - 1,
//   G = 1 - (1 + 1/ns) (1 - sigma)^(1/ns),  c = 0.034921516 Wx.
// <E^2> = 1/((2 + nb) nb), <G^2> = 1/((2 + ns) ns), <E Q> = 1/(2 nb + 1), <G Q> = 1/(2 ns + 1),
// <E G> = -F,  F = (1 + 1/nb)(1 + 1/ns) B(1/nb + 1, 1/ns + 1) - 1.
// ---------------------------------------------------------------------------------------------

void Q3D_POWER_DISP(float h, float U, float V, float Tx, float Ty, float nb, float Wx, float Wy,
                    float ns, float& xx, float& xy, float& yy) {
  const double b = nb, s = ns;
  const double c = kWindLayer * Wx, d = kWindLayer * Wy;
  const double Mb = (2.0 + b) * b, Ms = (2.0 + s) * s;
  const double Bt = BETA_FUNCTION(1.0 / b + 1.0, 1.0 / s + 1.0);
  const double F = ((b + 1.0 + s + b * s) * Bt - b * s) / (b * s);
  const double u = U, v = V, tx = Tx, ty = Ty;
  const double eb = 2.0 * b + 1.0, es = 2.0 * s + 1.0;
  xx = static_cast<float>(h * (tx * tx / 3.0 + u * u / Mb + c * c / Ms +
                               2.0 * (tx * u / eb + c * tx / es - c * u * F)));
  xy = static_cast<float>(h * (tx * ty / 3.0 + u * v / Mb + c * d / Ms + (tx * v + u * ty) / eb +
                               (c * ty + tx * d) / es - (c * v + u * d) * F));
  yy = static_cast<float>(h * (ty * ty / 3.0 + v * v / Mb + d * d / Ms +
                               2.0 * (ty * v / eb + d * ty / es - d * v * F)));
}

// du(1) = U/nb + Tx + c.
void Q3D_POWER_SURF(float U, float V, float Tx, float Ty, float nb, float Wx, float Wy, float& x,
                    float& y) {
  x = static_cast<float>(static_cast<double>(U) / nb + Tx + kWindLayer * Wx);
  y = static_cast<float>(static_cast<double>(V) / nb + Ty + kWindLayer * Wy);
}

void Q3D_POWER_EVAL(int n, const float* sig, float U, float V, float Tx, float Ty, float nb,
                    float Wx, float Wy, float ns, float* u, float* v) {
  const double ib = 1.0 / nb, is = 1.0 / ns;
  const double c = kWindLayer * Wx, d = kWindLayer * Wy;
  for (int k = 0; k < n; ++k) {
    const double s = sig[k];
    const double E = std::pow(s, ib) * (1.0 + ib) - 1.0;
    const double G = 1.0 - std::pow(1.0 - s, is) * (1.0 + is);
    const double Q = 2.0 * s - 1.0;
    u[k] = static_cast<float>(U * (1.0 + E) + c * G + Tx * Q);
    v[k] = static_cast<float>(V * (1.0 + E) + d * G + Ty * Q);
  }
}

// ---------------------------------------------------------------------------------------------
// Wave-current interaction: the surface deviation carried by the wave mass flux (us, vs).
// ---------------------------------------------------------------------------------------------

void Q3D_WAVCUR_DISP(float h, float udsx, float udsy, float us, float vs, float& xx, float& xy,
                     float& yy) {
  const float f = q3d_def.q3dwavcurfac;
  xx -= 2.0f * f * h * us * udsx;
  xy -= f * h * (us * udsy + udsx * vs);
  yy -= 2.0f * f * h * vs * udsy;
}

// ---------------------------------------------------------------------------------------------
// Deviations weighted with the wave orbital motion, w = kappa cosh(kappa sigma)/sinh(kappa),
// kappa = 2 k h (capped): <w du>.
// ---------------------------------------------------------------------------------------------

void Q3D_QUAD_WAVEWEIGHT(float h, float k, float Ax, float Ay, float Bx, float By, float& x,
                         float& y) {
  const double kappa = std::min(2.0 * k * h, 20.0);
  double s1 = 0.5, s2 = kOneThird;
  if (kappa >= kKappaMin) wave_weight_moments(kappa, s1, s2);
  const double q = s2 - kOneThird, l = s1 - 0.5;
  x = static_cast<float>(Ax * q + Bx * l);
  y = static_cast<float>(Ay * q + By * l);
}

// <w ln(1 + m sigma)> = ln(1 + m) - int_0^1 sinh(kappa s)/sinh(kappa) m/(1 + m s) ds
// (by parts with the weight's integral sinh(kappa s)/sinh(kappa)).
void Q3D_LINVIS_WAVEWEIGHT(float h, float k, float Ax, float Ay, float Bx, float By, float Mx,
                           float My, float m, float& x, float& y) {
  if (!(m > 0.0f)) {
    Q3D_QUAD_WAVEWEIGHT(h, k, Ax, Ay, Bx, By, x, y);
    return;
  }
  const double kappa = std::min(2.0 * k * h, 20.0);
  double s1 = 0.5, s2 = kOneThird;
  if (kappa >= kKappaMin) wave_weight_moments(kappa, s1, s2);
  const double md = m;
  const double wl = std::log1p(md) - linvis_weight_integral(kappa, md);
  x = static_cast<float>(Ax * s1 + Bx * wl - static_cast<double>(Mx));
  y = static_cast<float>(Ay * s1 + By * wl - static_cast<double>(My));
}

// With kappa = min(2 k h, 10):
//   <w ln sigma> = -Shi(kappa)/sinh(kappa),
//   <w ln(1 - sigma)> = -(coth(kappa) - 1) Shi(kappa) - Ein(kappa),
//   <w (2 sigma - 1)> = 1 - 2 tanh(kappa/2)/kappa.
void Q3D_LOG_WAVEWEIGHT(float h, float k, float U, float V, float Tx, float Ty, float sigb,
                        float Wx, float Wy, float sigs, float& x, float& y) {
  const double kappa = std::min(2.0 * k * h, 10.0);
  double wlns = -1.0, wln1s = -1.0, wq = 0.0;
  if (kappa >= kKappaMin) {
    double shi = 0.0, ein = 0.0;
    shi_ein(kappa, shi, ein);
    wlns = -shi / std::sinh(kappa);
    wln1s = -(1.0 / std::tanh(kappa) - 1.0) * shi - ein;
    double s1 = 0.5, s2 = kOneThird;
    wave_weight_moments(kappa, s1, s2);
    wq = 2.0 * s1 - 1.0;
  }
  const double e = std::log(static_cast<double>(sigb)) + 1.0;
  const double w = std::log(static_cast<double>(sigs)) + 1.0;
  const double wM = -(wlns + 1.0) / e;
  const double wP = (wln1s + 1.0) / w;
  x = static_cast<float>(U * wM + kWindLayer * Wx * wP + Tx * wq);
  y = static_cast<float>(V * wM + kWindLayer * Wy * wP + Ty * wq);
}

// ---------------------------------------------------------------------------------------------
// Sediment flux of the quadratic profile deviations with an exponential concentration
// c(sigma) = cref exp(-b sigma), b = a ws / eps (settling over mixing across the depth):
//   q = cref int_0^1 exp(-b s) (A (s^2 - 1/3) + B (s - 1/2)) ds
//     = cref e^-b (A Wq + B Wl),
//   Wq = 2 (e^b - 1)/b^3 - 2/b^2 - (2 + e^b)/(3 b),  Wl = (e^b - 1)/b^2 - (e^b + 1)/(2 b),
// here multiplied out with e^-b (no overflow for steep profiles) and by their power series
// for small |b|, where the closed forms cancel.
// ---------------------------------------------------------------------------------------------

void Q3D_SED_EXP_FLUX(float a, float ws, float eps, float cref, float Ax, float Ay, float Bx,
                      float By, float& qx, float& qy) {
  const double b = static_cast<double>(a) * ws / eps;
  double wq = 0.0, wl = 0.0;
  if (std::fabs(b) < 0.05) {
    double term = 1.0;  // (-b)^n / n!
    for (int n = 0; n <= 12; ++n) {
      if (n > 0) term *= -b / n;
      wq += term * (1.0 / (n + 3) - 1.0 / (3.0 * (n + 1)));
      wl += term * (1.0 / (n + 2) - 1.0 / (2.0 * (n + 1)));
    }
  } else {
    const double em = std::exp(-b);
    wq = 2.0 * (1.0 - em) / (b * b * b) - 2.0 * em / (b * b) - (1.0 + 2.0 * em) / (3.0 * b);
    wl = (1.0 - em) / (b * b) - (1.0 + em) / (2.0 * b);
  }
  qx = static_cast<float>(cref * (Ax * wq + Bx * wl));
  qy = static_cast<float>(cref * (Ay * wq + By * wl));
}

}  // namespace zor
