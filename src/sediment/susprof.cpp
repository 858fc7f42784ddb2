// Suspended-load velocity factor of the total-load correction: its two tables, their set-up and
// their look-ups.
//
// Suspended sediment gathers near the bed, where the current is slower, so the suspended load
// travels slower than the depth-averaged current U. With a logarithmic velocity profile over
// the roughness length z0 = a h, u(z) = (u* / 0.4) ln(z / (a h)), and a concentration profile
// C(z), the ratio of the concentration-weighted mean velocity to U is (eta = z / h)
//
//   bs = [ int C ln(eta / a) deta / int C deta ] / (ln(1 / a) - 1),   eta from 30 a to 1,
//
// the depth mean of the log profile taken as ln(1 / a) - 1, the concentration counted from the
// reference level z_a = 30 a h (the top of the roughness elements) to the surface; bs is
// clamped to [0.1, 1].
//
// Exponential profile, C = exp(-c eta) with c = ws h / eps: the integrals have a closed form
// in the exponential integral E1 (by parts, with L = ln(1 / a), x1 = 30 a c):
//
//   bs = [ e^x1 E1(x1) - e^(x1 - c) e^c E1(c) + ln 30 - L e^(x1 - c) ]
//        / (1 - e^(x1 - c)) / (L - 1).
//
// Rouse profile, C = ((1 - eta) / eta K)^Z with K = z_a / (h - z_a) = 30 a / (1 - 30 a), so
// that C = 1 at the reference level: with w = ln((1 - eta) / eta K), C = e^(Z w),
// eta = 1 / (1 + e^w / K) and deta = -eta (1 - eta) dw, the integrals become
//
//   int_{-inf}^{0} e^(Z w) eta (1 - eta) g(eta) dw,
//
// smooth, with no end-point singularity at the surface, and decaying as e^((Z + 1) w). They are
// taken with one Gauss-Legendre rule of 64 points on [-W, 0], W = (30 + ln(1 / K)) / (Z + 1),
// beyond which the integrand is below e^-30 of its value at the bed.
#include <algorithm>
#include <array>
#include <cmath>

#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "sediment/susprof_def.h"
#include "util/math_const.h"

namespace zor {

namespace {

constexpr double kLn30 = 3.4011973816621555;   // ln 30: the reference level over z0
constexpr double kEuler = 0.5772156649015329;  // Euler's constant

// e^x E1(x) for x > 0: the power series of E1 up to 1, above it the continued fraction of
// Abramowitz and Stegun 5.1.22 (modified Lentz), which gives the scaled value directly and
// keeps it finite for large x.
double scaled_e1(double x) {
  if (x <= 1.0) {
    double sum = 0.0, term = 1.0;
    for (int k = 1; k <= 40; ++k) {
      term *= -x / k;
      sum -= term / k;
      if (std::fabs(term) < 1.0e-18) break;
    }
    return std::exp(x) * (-kEuler - std::log(x) + sum);
  }
  constexpr double kTiny = 1.0e-300;
  double b = x + 1.0, c = 1.0 / kTiny, d = 1.0 / b, h = d;
  for (int i = 1; i <= 200; ++i) {
    const double an = -static_cast<double>(i) * i;
    b += 2.0;
    d = 1.0 / (an * d + b);
    c = b + an / c;
    const double del = c * d;
    h *= del;
    if (std::fabs(del - 1.0) < 1.0e-15) break;
  }
  return h;
}

double clamp_factor(double bs) { return std::fmin(std::fmax(bs, 0.1), 1.0); }

// Gauss-Legendre nodes and weights of n points on [-1, 1] (Newton on the Legendre recurrence).
constexpr int kGaussPoints = 64;
struct GaussRule {
  std::array<double, kGaussPoints> x{}, w{};
  GaussRule() {
    constexpr int n = kGaussPoints;
    for (int i = 0; i < n; ++i) {
      double z = std::cos(kPiD * (i + 0.75) / (n + 0.5)), dp = 1.0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1.0, p1 = z;
        for (int k = 2; k <= n; ++k) {
          const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = n * (z * p1 - p0) / (z * z - 1.0);
        const double dz = p1 / dp;
        z -= dz;
        if (std::fabs(dz) < 1.0e-16) break;
      }
      x[static_cast<std::size_t>(i)] = z;
      w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
  }
};

const GaussRule& gauss_rule() {
  static const GaussRule rule;
  return rule;
}

// Bilinear interpolation in a (na, nb) table at a (first axis) and x (second axis starting at
// s2 with step d2). The positions are held within the axes before they become cell indices,
// so beyond an axis the result is the end value, and no infinite or huge position (vanishing
// diffusivity or shear velocity) is converted to an integer; a position that is not a number
// goes to the first node.
float table_lookup(const Array2<float>& t, double a, double s2, double d2, double x) {
  constexpr int na = SusprofDef::na, nb = SusprofDef::nb;
  const double p = std::fmin(std::fmax((a - SusprofDef::a0) / SusprofDef::da + 1.0, 1.0), na);
  const double q = std::fmin(std::fmax((x - s2) / d2 + 1.0, 1.0), nb);
  const int i = std::min(static_cast<int>(p), na - 1);
  const int j = std::min(static_cast<int>(q), nb - 1);
  const double wp = p - i, wq = q - j;
  const double lo = (1.0 - wp) * t(i, j) + wp * t(i + 1, j);
  const double hi = (1.0 - wp) * t(i, j + 1) + wp * t(i + 1, j + 1);
  return static_cast<float>(lo * (1.0 - wq) + hi * wq);
}

}  // namespace

double susprof_exp_closed_form(double a, double c) {
  const double L = std::log(1.0 / a);
  const double x1 = 30.0 * a * c;
  const double r = std::exp(x1 - c);  // e^(x1 - c) = e^(-(1 - 30 a) c) < 1
  const double num = scaled_e1(x1) - r * scaled_e1(c) + kLn30 - L * r;
  const double den = -std::expm1(x1 - c);
  return clamp_factor(num / den / (L - 1.0));
}

double susprof_rouse_quadrature(double a, double z) {
  const auto& g = gauss_rule();
  const double za = 30.0 * a;
  const double K = za / (1.0 - za);
  const double L = std::log(1.0 / a);
  const double half = 0.5 * (30.0 - std::log(K)) / (z + 1.0);  // W / 2; nodes at half (x - 1)
  double i0 = 0.0, i1 = 0.0;
  for (int n = 0; n < kGaussPoints; ++n) {
    const double w = half * (g.x[static_cast<std::size_t>(n)] - 1.0);
    const double e = std::exp(w) / K;  // (1 - eta) / eta
    const double eta = 1.0 / (1.0 + e);
    const double f = g.w[static_cast<std::size_t>(n)] * std::exp(z * w) * eta * eta * e;
    i0 += f;
    i1 += f * (L - std::log1p(e));  // ln(eta / a) = L + ln(eta)
  }
  return clamp_factor(i1 / i0 / (L - 1.0));
}

void SUSPROF_TABLE_INIT() {
  constexpr int na = SusprofDef::na, nb = SusprofDef::nb;
  auto& t = susprof_def;
  const bool exponential = sed_def.itlcorr == 1;
  Array2<float>& tab = exponential ? t.texp : t.trouse;
  (exponential ? t.trouse : t.texp).clear();
  tab.resize(na, nb);
  gauss_rule();  // the nodes are set up once, before the threads read them

#pragma omp parallel for schedule(static)
  for (int i = 1; i <= na; ++i) {
    const double a = SusprofDef::a0 + (i - 1) * SusprofDef::da;
    for (int j = 1; j <= nb; ++j) {
      const double bs =
          exponential ? susprof_exp_closed_form(a, SusprofDef::c0 + (j - 1) * SusprofDef::dc)
                      : susprof_rouse_quadrature(a, SusprofDef::z0 + (j - 1) * SusprofDef::dz);
      tab(i, j) = static_cast<float>(bs);
    }
  }
}

float SUSPROF_LOOKUP_EXP(float a, float c) {
  return table_lookup(susprof_def.texp, a, SusprofDef::c0, SusprofDef::dc, c);
}

float SUSPROF_LOOKUP_ROUSE(float a, float z) {
  return table_lookup(susprof_def.trouse, a, SusprofDef::z0, SusprofDef::dz, z);
}

}  // namespace zor
