// Wave formulas offered to the coupling and the sediment step: near-bed orbital velocities,
// wavenumbers and wavelengths on a current by a short Newton iteration, the orbital velocity of a
// JONSWAP sea, cnoidal-wave parameters and Battjes-Janssen breaking over the flow cells. The
// formulas keep no state; only the messages of a failed dispersion iteration use the console
// and the diagnostic file.
#include "wave/wave_formulas.h"

#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "util/gravity.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Start and Newton step of the dispersion relation on a current whose component along the
// waves is Un: (omega - k Un)^2 = g k tanh(k h).
struct DispersionNewton {
  double omega, h, Un, g;
  double k0 = 0.0;  // explicit root without current

  DispersionNewton(double omega_, double h_, double Un_, double g_)
      : omega(omega_), h(h_), Un(Un_), g(g_) {
    // Explicit fit of the root without current, x = omega sqrt(h / g).
    const double x = omega * std::sqrt(h / g);
    k0 = x * x / std::pow(1.0 - std::exp(-std::pow(x, 2.4908)), 0.4015) / h;
  }
  // Start value: a blend of the Doppler-shifted deep-water estimate and the root without current.
  double start() const {
    const double s0 = omega - k0 * Un;
    return 0.7 * s0 * s0 / g / std::tanh(k0 * h) + 0.3 * k0;
  }
  // One Newton step of g k tanh(k h) - (omega - k Un)^2 = 0.
  double step(double k) const {
    const double s = omega - Un * k;
    const double t = std::tanh(h * k);
    return k - (g * t * k - s * s) / (2.0 * Un * s + g * (t - (t * t - 1.0) * k * h));
  }
};

std::vector<std::string> dispersion_values(double omega, double theta, double h, double u,
                                           double v) {
  return {fmt::format("wa= {:g}", omega), fmt::format("wd= {:g}", theta), fmt::format("h= {:g}", h),
          fmt::format("u= {:g}", u), fmt::format("v= {:g}", v)};
}

// Console and diagnostic-file message of a failed iteration; one thread at a time, since the
// per-cell routines call the wavenumber from parallel loops.
void dispersion_message(const std::string& head, double omega, double theta, double h, double u,
                        double v) {
  std::vector<std::string> lines{head};
  for (auto& s : dispersion_values(omega, theta, h, u, v)) lines.push_back(std::move(s));
#pragma omp critical(wave_formula_message)
  report(lines);
}

constexpr const char* kNanMessage = "ERROR: Calculated NaN value for wk in wavenumber";
constexpr const char* kBlockingMessage = "WARNING: Wave blocking detected in wavenumber";

// A wavenumber that is not a number stops the run with the message and the iteration's inputs.
// Inside a parallel loop the stop cannot leave the loop: the thread marks it here instead, and
// the loop's routine, once the loop has ended, repeats the failing cell's iteration on the
// calling thread, which stops.
thread_local bool wk_nan_seen = false;
void wavenumber_nan(double omega, double theta, double h, double u, double v) {
  if (omp_get_level() > 0) {  // inside a parallel region, even of one thread
    wk_nan_seen = true;
    return;
  }
  std::vector<std::string> lines{kNanMessage};
  for (auto& s : dispersion_values(omega, theta, h, u, v)) lines.push_back(std::move(s));
  fatal_stop(lines);
}

// Wavenumber of the coupling's dispersion relation (g = 9.81) by at most 6 Newton steps.
double wavenumber_d(double omega, double theta, double h, double u, double v, double tol) {
  const double Un = u * std::cos(theta) + v * std::sin(theta);
  const DispersionNewton dn(omega, h, Un, kGravD);
  double k = dn.start();
  double knew = k;
  for (int it = 0; it < 6; ++it) {
    knew = dn.step(k);
    if (knew < 1.0e-6 || knew > 1.0e6) return 2.0 * dn.k0;
    if (std::isnan(knew)) {
      wavenumber_nan(omega, theta, h, u, v);
      return dn.k0;
    }
    if (std::fabs(knew - k) < tol) return knew;
    k = knew;
  }
  return knew;
}

// Complete elliptic integrals of the first and second kind, K(m) and E(m), from their polynomial
// approximations in the complementary parameter m1 = 1 - m (error below 4e-5).
double elliptic_K(double m1) {
  return (1.3862944 + 0.1119723 * m1 + 0.0725296 * m1 * m1) -
         (0.5 + 0.1213478 * m1 + 0.0288729 * m1 * m1) * std::log(m1);
}
double elliptic_E(double m1) {
  return 1.0 + 0.4630151 * m1 + 0.1077812 * m1 * m1 -
         (0.2452727 * m1 + 0.0412496 * m1 * m1) * std::log(m1);
}

// Complete elliptic integrals K(m) and E(m) to rounding, by the arithmetic-geometric mean.
void elliptic_agm(double m, double& K, double& E) {
  double a = 1.0, b = std::sqrt(1.0 - m), sum = 0.5 * m, p = 0.5;
  for (int n = 0; n < 40 && a - b > 1.0e-15 * a; ++n) {
    const double an = 0.5 * (a + b), cn = 0.5 * (a - b);
    b = std::sqrt(a * b);
    a = an;
    p *= 2.0;
    sum += p * cn * cn;
  }
  K = kPiD / (2.0 * a);
  E = K * (1.0 - sum);
}

}  // namespace

float WAVE_VELOCITY_SCALE(float h, float H, float T, float L) {
  return kPi * std::min(H, 0.78f * h) /
         (std::max(T, 2.0f) * std::sinh(std::min(kTwoPi * h / L, 10.0f)));
}

float WAVE_VELOCITY_REP(float h, float H, float T) {
  const float a = std::sqrt(h / kGrav);
  return 0.19f * (1.0f + std::tanh(1.34f - 7.76f * a / T)) * H / a;
}

float wavenumber(float omega, float theta, float h, float u, float v, float tol) {
  return static_cast<float>(wavenumber_d(omega, theta, h, u, v, tol));
}

void WAVENUMBER_CURRENT(float theta, float h, float u, float v, float omega, float& C, float& Cg,
                        float& sigma, float& k) {
  const double Un = static_cast<double>(u) * std::cos(static_cast<double>(theta)) +
                    static_cast<double>(v) * std::sin(static_cast<double>(theta));
  const DispersionNewton dn(omega, h, Un, kGravWaveD);
  double kk = dn.start();
  for (int it = 0; it < 10; ++it) {
    const double knew = dn.step(kk);
    if (knew < 1.0e-6 || knew > 1.0e6) {
      kk = 2.5 * dn.k0;
      dispersion_message(kBlockingMessage, omega, theta, h, u, v);
      break;
    }
    if (std::isnan(knew)) {
      k = static_cast<float>(2.5 * dn.k0);
      wavenumber_nan(omega, theta, h, u, v);
      return;
    }
    const bool done = std::fabs(knew - kk) < 1.0e-4;
    kk = knew;
    if (done) break;
  }
  const double kh = kk * h;
  const double sig = omega - Un * kk;
  const double c = sig / kk;
  k = static_cast<float>(kk);
  sigma = static_cast<float>(sig);
  C = static_cast<float>(c);
  Cg = static_cast<float>((kh / std::sinh(2.0 * std::min(kh, 10.0)) + 0.5) * c);
}

float WAVELENGTH_CURRENT(float omega, float theta, float h, float u, float v, float tol) {
  const double Un = static_cast<double>(u) * std::cos(static_cast<double>(theta)) +
                    static_cast<double>(v) * std::sin(static_cast<double>(theta));
  const DispersionNewton dn(omega, h, Un, kGravWaveD);
  double k = dn.start();
  for (int it = 0; it < 6; ++it) {
    double knew = dn.step(k);
    if (knew < 1.0e-8) {
      knew = 0.5 * k;
      if (knew < 1.0e-8) return 0.0f;
    }
    if (std::fabs(knew - k) < tol) return static_cast<float>(2.0 * kPiD / knew);
    k = knew;
  }
  return 0.0f;
}

float SPECTRAL_UORB(float Hs, float Tp, float h, float u, float /*v*/) {
  const double fp = 1.0 / static_cast<double>(Tp);
  const double hs2 = static_cast<double>(Hs) * Hs;
  double sum = 0.0;
  for (int n = 0; n <= 96; ++n) {
    const double f = (0.2 + 0.05 * n) * fp;
    const double r = fp / f;
    const double w = f <= fp ? 0.0098 : 0.0162;
    const double q = f / fp - 1.0;
    const double S = 0.20519374 * hs2 * std::pow(fp, 4) * std::pow(f, -5) *
                     std::exp(-1.25 * r * r * r * r) * std::pow(3.3, std::exp(-q * q / w));
    const double omega = 2.0 * kPiD * f;
    const double k = wavenumber_d(omega, 0.0, h, u, 0.0, 1.0e-3);
    const double ub = omega / std::sinh(k * h);
    sum += S * ub * ub;
  }
  return static_cast<float>(std::sqrt(2.0 * 0.05 * fp * sum));
}

void CNOIDAL_PARAMS(float H, float h, float T, float& Ur, float& L, float& c, float& B) {
  const double Hd = H, hd = h, Td = T;
  const double h3 = hd * hd * hd;
  const double c0 = std::sqrt(kGravD * hd);
  // Bounds of m1 = 1 - m: the elliptic parameter m must stay positive (the celerity divides by
  // it) and m1 positive (its logarithm enters K and E).
  constexpr double kM1Max = 1.0 - 1.0e-6;
  constexpr double kM1Min = 1.0e-300;
  const auto clamp_m1 = [&](double m1) { return std::clamp(m1, kM1Min, kM1Max); };
  // Wavelength of first-order cnoidal theory for parameter m = 1 - m1, the squared celerity
  // kept at 1e-6 g h or more where the correction would make it negative.
  const auto length = [&](double m1) {
    const double m = 1.0 - m1;
    const double K = elliptic_K(m1), E = elliptic_E(m1);
    const double f = 1.0 + ((2.0 / m - 1.0) - 3.0 * E / (m * K)) * Hd / hd;
    return Td * c0 * std::sqrt(std::max(f, 1.0e-6));
  };
  // The Ursell number from the wave's shape, 16 m K^2 / 3, less the one from its length.
  const auto mismatch = [&](double q) {
    const double m1 = std::exp(q);
    const double K = elliptic_K(m1);
    const double Lm = length(m1);
    return 16.0 / 3.0 * (1.0 - m1) * K * K - Hd * Lm * Lm / h3;
  };

  const double L1 = Td * c0 * std::sqrt(1.0 + Hd / hd);
  const double Ur0 = Hd * L1 * L1 / h3;
  double m1 = clamp_m1(std::min(1.0, std::exp(2.0 * (1.3862944 - std::sqrt(0.1875 * Ur0)))));
  double Lc = length(m1);
  double Urc = Hd * Lc * Lc / h3;
  // Newton steps in ln m1 (m1 ranges over many decades for long, high waves), with the slope by
  // a central difference.
  for (int it = 1; it <= 10; ++it) {
    const double q = std::log(m1);
    constexpr double dq = 1.0e-4;
    const double slope = (mismatch(q + dq) - mismatch(q - dq)) / (2.0 * dq);
    double qn = q;
    if (std::fabs(slope) > 1.0e-12) qn = q - mismatch(q) / slope;
    m1 = clamp_m1(std::min(1.0, std::exp(std::clamp(qn, -690.0, 0.0))));
    Lc = length(m1);
    const double Urn = Hd * Lc * Lc / h3;
    report({fmt::format("i = {}, em1 = {:g}, Ur = {:g}", it, m1, Urn)});
    const bool done = std::fabs(Urn - Urc) <= 1.0e-3 * std::fabs(Urn);
    Urc = Urn;
    if (done) break;
  }
  // Outside the range of cnoidal theory (short or low waves: no parameter m matches the Ursell
  // number, or the first-order celerity correction would make c^2 negative) the wave is taken as
  // the sine it tends to: the linear wavelength and B = 1/8.
  const double mf = 1.0 - m1;
  const double Kf = elliptic_K(m1);
  const double ff = 1.0 + ((2.0 / mf - 1.0) - 3.0 * elliptic_E(m1) / (mf * Kf)) * Hd / hd;
  const double Urm = 16.0 / 3.0 * mf * Kf * Kf;
  if (!(ff > 1.0e-6) || !(std::fabs(Urm - Urc) <= 0.01 * Urc)) {
    const double k = wavenumber_d(2.0 * kPiD / Td, 0.0, hd, 0.0, 0.0, 1.0e-6);
    Lc = 2.0 * kPiD / k;
    Ur = static_cast<float>(Hd * Lc * Lc / h3);
    L = static_cast<float>(Lc);
    c = static_cast<float>(Lc / Td);
    B = 0.125f;
    return;
  }
  // Shape coefficient: the variance of the surface over H^2, var(cn^2), from the quarter-period
  // integrals C2 = int cn^2, C4 = int cn^4 (3 m C4 = 2 (2 m - 1) C2 + (1 - m) K), with K and E by
  // the arithmetic-geometric mean (the differences lose the polynomials' accuracy at small m);
  // 1/8 for a sine.
  double K = 0.0, E = 0.0;
  elliptic_agm(mf, K, E);
  const double C2 = (E - m1 * K) / mf;
  const double C4 = (2.0 * (2.0 * mf - 1.0) * C2 + m1 * K) / (3.0 * mf);
  const double mean2 = C2 / K;
  Ur = static_cast<float>(Urc);
  L = static_cast<float>(Lc);
  c = static_cast<float>(Lc / Td);
  B = static_cast<float>(std::clamp(C4 / K - mean2 * mean2, 0.0, 0.125));
}

float BREAKDISS_BJ(float h, float H, float T, float L) {
  const float Hmax = 0.14f * L * std::tanh((kTwoPi * h / L) * 0.78f / 0.88f);
  const float Hrms = H / kSqrt2;
  const float x = Hrms * Hrms / (Hmax * Hmax);
  // The fit of the fraction of breaking waves exceeds 1 for waves above the limit; a fraction is
  // at most 1.
  const float Qb = std::min(1.0f, std::exp((0.9698f * x - 1.0f) / (0.6574f * x)));
  if (Qb < 0.5f) return 0.0f;
  return 0.25f * Qb * hydro_def.rhow * kGrav * Hmax * Hmax / T;
}

void BREAKDISS_CELLS(const Array1<float>& H, const Array1<float>& T, const Array1<float>& theta,
                     const Array1<float>& h, const Array1<float>& u, const Array1<float>& v,
                     Array1<float>& Qb, Array1<float>& Db) {
  const auto& g = grid_def;
  const float rampf = std::sqrt(std::max(run_def.ramp, 1.0e-5f));
  const int n = g.ncells;
  int nan_cell = n + 1;  // first cell whose wavenumber is not a number
#pragma omp parallel for schedule(static) reduction(min : nan_cell)
  for (int i = 1; i <= n; ++i) {
    const float omega = kTwoPi / T(i);
    const float k = wavenumber(omega, theta(i), h(i), u(i), v(i));
    if (wk_nan_seen) {
      wk_nan_seen = false;
      nan_cell = std::min(nan_cell, i);
    }
    const float s = std::cos(theta(i)) * g.dzbx(i) + std::sin(theta(i)) * g.dzby(i);
    float Hmax = 0.0f;
    WAVE_HEIGHT_MAX(h(i), s, k, Hmax);
    const float Hrms = H(i) / (kSqrt2 * rampf);
    float D = 0.0f;
    int flag = 0;
    DISSIPATION_BJ(Hmax, Hrms, 1.0f / T(i), Qb(i), D, flag, Db(i));
  }
  if (nan_cell <= n)
    wavenumber(kTwoPi / T(nan_cell), theta(nan_cell), h(nan_cell), u(nan_cell), v(nan_cell));
}

}  // namespace zor
