// Point physics of the wave march: the dispersion relation on a current, the depth-limited
// wave height, two breaking-dissipation laws and the per-cell breaking of a row. The formulas
// keep no state and touch no shared data (the per-cell routines write only their own cell), so
// they may be called from parallel loops.
#include <algorithm>
#include <cmath>

#include "util/gravity.h"
#include "util/math_const.h"
#include "util/num_lib.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Currents weaker than this (m/s) are left out of the dispersion relation.
constexpr double kUMin = 0.01;
// Newton iteration of the dispersion relation: at most 40 steps, converged when the step is
// below 1e-5 of the wavenumber; a slope below 1e-10 or a wavenumber below 1e-5 rad/m fails.
constexpr int kNewtonMax = 40;
constexpr double kNewtonTol = 1.0e-5;
constexpr double kSlopeMin = 1.0e-10;
constexpr double kWavenumberMin = 1.0e-5;
// Cap of the tanh argument k h: tanh(10) is 1 to 4e-9.
constexpr double kTanhCap = 10.0;
// Beyond this argument 2 k h / sinh(2 k h) is below 1e-300 (and sinh would overflow).
constexpr double kSinhCap = 700.0;

// Heights below this (m) do not break.
constexpr float kHrmsMin = 1.0e-4f;

// Root of the dispersion relation of waves of absolute angular frequency omega on a current
// whose component along the waves is Un, in depth h,
//   F(k) = (k Un - omega)^2 - g k tanh(k h) = 0,
//   F'(k) = 2 (k Un - omega) Un - g tanh(k h) - g k h / cosh^2(k h),
// by Newton's method from the start k0. The iteration runs in double: in single precision the
// rounding of F leaves the root some 5e-7 of itself off on a current near blocking (1.5 m/s
// against 4 s waves), where F' tends to 0. False when the iteration fails (a flat slope, a
// wavenumber leaving k > 0, no convergence in 40 steps).
bool dispersion_newton(double omega, double h, double Un, double k0, double& k) {
  k = k0;
  for (int it = 0; it < kNewtonMax; ++it) {
    const double t = std::min(k * h, kTanhCap);
    const double th = std::tanh(t);
    const double ch = std::cosh(t);
    const double s = k * Un - omega;
    const double F = s * s - kGravWaveD * k * th;
    const double dF = 2.0 * s * Un - kGravWaveD * th - k * kGravWaveD * h / (ch * ch);
    if (!(std::fabs(dF) >= kSlopeMin)) return false;
    const double knew = k - F / dF;
    if (!std::isfinite(knew) || !(knew * h > 0.0)) return false;
    if (std::fabs(knew - k) / knew < kNewtonTol) {
      k = knew;
      return true;
    }
    k = knew;
  }
  return false;
}

// Group speed relative to the water, Cg = (1/2 + k h / sinh(2 k h)) C. The ratio is formed
// exactly up to 2 k h = 700 and taken as 0 beyond (it is below 1e-300 there), so the group speed
// tends to C / 2 in deep water.
double group_speed(double kh, double C) {
  const double x = 2.0 * kh;
  const double r = x < kSinhCap ? kh / std::sinh(x) : 0.0;
  return (0.5 + r) * C;
}

}  // namespace

// Linear dispersion on a current U of direction phi, for waves of absolute angular frequency
// omega travelling toward theta in depth h:
//   (omega - k U cos(theta - phi))^2 = g k tanh(k h),   g = 9.806,
//   sigma = sqrt(g k tanh(k h)),  C = sigma / k,  Cg = (1/2 + k h / sinh(2 k h)) C.
// The Newton iteration starts from the explicit shallow-to-deep fit of the root without current
// (x = omega sqrt(h / g)):
//   k0 h = x^2 / (1 - exp(-x^2.5))^0.4,
// which is within 0.8% of the root, and always runs to convergence: the wavenumber is
// continuous in the depth, the current and the angle between them, since refraction
// differentiates it across cells and bins. A current below 0.01 m/s is left out. Where the
// iteration fails, or the current blocks the waves (Un + Cg <= 0: they cannot travel against
// it), the waves keep the root without current with sigma = omega and C = omega / k.
void DISPERSION_CURRENT(float theta, float h, float u, float v, float omega, float& C, float& Cg,
                        float& sigma, float& k) {
  const double hd = h;
  const double w = omega;
  const double ud = u;
  const double vd = v;
  const double speed = std::sqrt(ud * ud + vd * vd);
  const double Un =
      ud * std::cos(static_cast<double>(theta)) + vd * std::sin(static_cast<double>(theta));

  const double x = w * std::sqrt(hd / kGravWaveD);
  const double k0 = x * x / std::pow(1.0 - std::exp(-std::sqrt(x) * x * x), 0.4) / hd;

  // The waves without current: sigma = omega.
  const auto without_current = [&]() {
    double kc = k0;
    if (!dispersion_newton(w, hd, 0.0, k0, kc) || !(kc >= kWavenumberMin)) kc = k0;
    const double c = w / kc;
    k = static_cast<float>(kc);
    sigma = omega;
    C = static_cast<float>(c);
    Cg = static_cast<float>(group_speed(kc * hd, c));
  };

  if (speed < kUMin) {
    without_current();
    return;
  }
  double kc = k0;
  if (!dispersion_newton(w, hd, Un, k0, kc) || !(kc >= kWavenumberMin)) {
    without_current();
    return;
  }
  const double kh = kc * hd;
  const double sig = std::sqrt(kGravWaveD * kc * std::tanh(std::min(kh, kTanhCap)));
  const double c = sig / kc;
  const double cg = group_speed(kh, c);
  if (Un + cg <= 0.0) {
    without_current();
    return;
  }
  k = static_cast<float>(kc);
  sigma = static_cast<float>(sig);
  C = static_cast<float>(c);
  Cg = static_cast<float>(cg);
}

// Depth-limited maximum wave height, a Miche-type limit whose breaker index grows with k h:
//   Hmax = (0.88 / k) tanh((0.76 k h + 0.29) k h / 0.88),
// with k kept at 1e-6 or more in the factor 0.88 / k. The bottom slope does not enter.
void WAVE_HEIGHT_MAX(float h, float /*slope*/, float k, float& Hmax) {
  const float kh = k * h;
  Hmax = (0.88f / std::max(k, 1.0e-6f)) * std::tanh((0.76f * kh + 0.29f) * kh / 0.88f);
}

// Breaking of random waves after Battjes and Janssen (1978), with an explicit fit of the
// fraction of breaking waves in place of the implicit relation (1 - Qb) / ln Qb = -(Hrms/Hmax)^2:
//   Qb = 1                                           for Hrms >= Hmax,
//   Qb = 15.7053 exp(-2.754 / (Hrms / Hmax)^1.342)   below;
//   D  = -(g / 4) fp Qb Hmax^2,   Db = 8 |D| / (g Hrms^2),   g = 9.81,
// the dissipation D per unit water density (m^3/s^3) and Db the rate applied to the wave action
// (1/s). Fractions of at most 0.02 give no breaking. Below Hrms = 1e-4 m nothing breaks and Qb
// keeps its value.
void DISSIPATION_BJ(float Hmax, float Hrms, float fp, float& Qb, float& D, int& flag, float& Db) {
  D = 0.0f;
  flag = 0;
  Db = 0.0f;
  if (Hrms < kHrmsMin) return;
  Qb = Hrms >= Hmax ? 1.0f : 15.7053f * std::exp(-2.754f / std::pow(Hrms / Hmax, 1.342f));
  if (Qb > 0.02f) {
    D = -2.4525f * fp * Qb * Hmax * Hmax;
    Db = 0.8154944f * std::fabs(D) / (Hrms * Hrms);
    flag = 1;
  } else {
    Qb = 0.0f;
  }
}

// Breaking of random waves after Thornton and Guza (1983): bores of height H dissipate
// (g / 4) fp H^3 / h each, summed over the Rayleigh heights above the limit Hmax. With
// b = Hmax / Hrms the Rayleigh integrals give
//   Q = int_b^inf 2 x^4 exp(-x^2) dx / int_0^inf 2 x^4 exp(-x^2) dx
//     = 1 + (4 / (3 sqrt(pi))) (1.5 b + b^3) exp(-b^2) - erf(b),
//   D = -(3 sqrt(pi) / 16) g fp Q Hrms^3 / h,   Db = 8 |D| / (g Hrms^2),   g = 9.81,
// Q the share of the dissipation of all waves that the waves above Hmax carry (clipped to
// [0, 1]; 1 when Hmax is 0), with h kept at 1e-4 m or more. Shares of at most 0.05 give no
// breaking. Below Hrms = 1e-4 m nothing breaks and Q keeps its value.
void DISSIPATION_TG(float h, float Hmax, float Hrms, float fp, float& Q, float& D, int& flag,
                    float& Db) {
  D = 0.0f;
  flag = 0;
  Db = 0.0f;
  if (Hrms < kHrmsMin) return;
  const float b = Hmax / Hrms;
  const float erfb = static_cast<float>(ERF_SERIES(b));
  Q = std::min(1.0f,
               std::max(0.0f, 1.0f + 0.752253f * (1.5f * b + b * b * b) * std::exp(-b * b) - erfb));
  if (Q > 0.05f) {
    D = -3.260207f * fp * Q * Hrms * Hrms * Hrms / std::max(h, 1.0e-4f);
    Db = 0.8154944f * std::fabs(D) / (Hrms * Hrms);
    flag = 1;
  } else {
    Q = 0.0f;
  }
}

float breaking_law_rate(BreakingLaw law, float h, float Hmax, float Hrms, float fp) {
  float q = 0.0f, D = 0.0f, Db = 0.0f;
  int flag = 0;
  if (law == BreakingLaw::ThorntonGuza)
    DISSIPATION_TG(h, Hmax, Hrms, fp, q, D, flag, Db);
  else
    DISSIPATION_BJ(Hmax, Hrms, fp, q, D, flag, Db);
  return Db;
}

namespace {

// Db tau of a row above which the waves' travel across it is cut into sub-steps, and the most
// sub-steps made (empirical constants of the wave model).
constexpr float kBreakSubStep = 0.2f;
constexpr int kBreakSubStepsMax = 64;
// Halvings of the search for the height at which a law stops breaking (to 2^-20 of the step).
constexpr int kBreakStopHalvings = 20;

// The law's rate at the squared rms height s, depth h and depth-limited height hmax.
float law_rate_at(const BreakingPath& p, float h, float hmax, float s) {
  return s > 0.0f ? breaking_law_rate(p.law, h, hmax, std::sqrt(s), p.fp) : 0.0f;
}

// One step of breaking from the squared height s (the law breaking there at the rate db) over
// the time dt: s / (1 + db dt), but where that ends below the height at which the law stops
// breaking, the step ends at that height (found by halving), as the law would; `part` is the
// share of the step on which the waves break.
float break_step(const BreakingPath& p, float h, float hmax, float s, float db, float dt,
                 float& part) {
  part = 1.0f;
  const float s1 = s / (1.0f + db * dt);
  if (law_rate_at(p, h, hmax, s1) > 0.0f) return s1;
  if (!(law_rate_at(p, h, hmax, s) > 0.0f)) {
    part = 0.0f;
    return s;
  }
  float lo = s1, hi = s;
  for (int n = 0; n < kBreakStopHalvings; ++n) {
    const float m = 0.5f * (lo + hi);
    (law_rate_at(p, h, hmax, m) > 0.0f ? hi : lo) = m;
  }
  part = std::clamp((s / hi - 1.0f) / (db * dt), 0.0f, 1.0f);
  return hi;
}

}  // namespace

// The row system takes the breaking law's rate Db at the waves' entering height and the row's
// depth, and applies it over their whole travel time tau across the row,
//   E_out = E_in (cg_in / cg_out) / (1 + Db tau).
// The law's rate falls as the height falls, and stops where its fraction of breaking waves
// becomes too small: a row whose Db tau is not small takes the waves further down than the law
// does, below even the height at which the law stops breaking. So:
// - a step never takes the waves below the height at which the law stops breaking (for
//   Battjes-Janssen's fit Hrms = 0.5175 Hmax, where Qb = 0.02);
// - where Db tau is above 0.2 the travel is cut into n sub-steps with Db tau / n of about 0.2,
//   each taken as a row of 1/n the length: the depth and the depth-limited height go linearly
//   from the previous row's to the cell's, the group speed likewise (the shoaling), and the
//   law's rate Db_k is taken at the sub-step's entering height:
//     Hrms_k^2 = Hrms_(k-1)^2 (cg_(k-1) / cg_k) / (1 + Db_k tau / n).
// The row's rate is the one that gives the same loss in one step,
//   Db_row = (Hrms_0^2 (cg_in / cg_out) / Hrms_n^2 - 1) / tau,
// so a long row loses what as many short rows would, and breaking alone never takes the waves
// below the height the law leaves them at. The share of the travel on which the waves break
// goes with it (1 for a row that breaks all the way across).
BreakingOverRow breaking_rate_over_row(const BreakingPath& p, float Db) {
  if (!(Db > 0.0f) || !(p.tau > 0.0f)) return {Db, 1.0f};
  const float x = Db * p.tau;
  const float s0 = p.hrms * p.hrms;
  const float s_in = s0 * p.cg_ratio;  // the entering waves shoaled to the cell
  float s = 0.0f, share = 1.0f;
  if (!(x > kBreakSubStep)) {
    // One step: the law's rate, unless the step would pass the height where the law stops.
    if (law_rate_at(p, p.h_out, p.hmax_out, s_in / (1.0f + x)) > 0.0f) return {Db, 1.0f};
    s = break_step(p, p.h_out, p.hmax_out, s_in, Db, p.tau, share);
  } else {
    const int n = std::min(kBreakSubStepsMax, static_cast<int>(std::ceil(x / kBreakSubStep)));
    const float fn = static_cast<float>(n);
    const float dt = p.tau / fn;
    // group speed along the way, relative to the cell's: cg_in / cg_out at the start, 1 at the end
    const auto cg_at = [&](float t) { return p.cg_ratio + t * (1.0f - p.cg_ratio); };
    s = s0;
    float parts = 0.0f;  // sub-steps (and parts of them) on which the waves break
    for (int k = 1; k <= n && s > 0.0f; ++k) {
      const float t0 = static_cast<float>(k - 1) / fn, t1 = static_cast<float>(k) / fn;
      const float h = p.h_in + t1 * (p.h_out - p.h_in);
      const float hmax = p.hmax_in + t1 * (p.hmax_out - p.hmax_in);
      const float db = law_rate_at(p, h, hmax, s);
      s *= cg_at(t0) / cg_at(t1);
      if (db > 0.0f) {
        float part = 0.0f;
        s = break_step(p, h, hmax, s, db, dt, part);
        parts += part;
      }
    }
    share = parts / fn;
  }
  if (!(s > 0.0f)) return {Db, 1.0f};
  return {std::max((s_in / s - 1.0f) / p.tau, 0.0f), share};
}

namespace {

// Breaking of cell c with the law `law`: the depth-limited height of the cell's depth and
// wavenumber (k = 2 pi / L), the cell's entering height Hrms = H / sqrt(2) and its intrinsic
// frequency sigma / 2 pi give the law's flag, dissipation and rate; the rate of the row is that
// of breaking_rate_over_row, over the waves' way from the previous row, the dissipation scaled
// alike.
CellBreaking diss_point(const CellWaves& c, BreakingLaw law) {
  CellBreaking out;
  const float k = kTwoPi / c.len;
  if (!(k >= 1.0e-6f)) return out;
  const float h = c.h;
  float Hmax = 0.0f;
  WAVE_HEIGHT_MAX(h, c.slope, k, Hmax);
  const float Hrms = c.height / kSqrt2;
  const float fp = c.sigma / kTwoPi;
  float q = 0.0f, Db = 0.0f;
  if (law == BreakingLaw::ThorntonGuza)
    DISSIPATION_TG(h, Hmax, Hrms, fp, q, out.diss, out.flag, Db);
  else
    DISSIPATION_BJ(Hmax, Hrms, fp, q, out.diss, out.flag, Db);
  out.rate = Db;
  if (!(Db > 0.0f) || !(c.travel > 0.0f)) return out;
  BreakingPath p{};
  p.law = law;
  p.fp = fp;
  p.hrms = Hrms;
  p.h_in = c.h_in;
  p.h_out = h;
  WAVE_HEIGHT_MAX(p.h_in, c.slope, kTwoPi / c.len_in, p.hmax_in);
  p.hmax_out = Hmax;
  p.cg_ratio = c.cg_ratio;
  p.tau = c.travel;
  const BreakingOverRow r = breaking_rate_over_row(p, Db);
  out.diss *= r.rate / Db;
  out.share = r.share;
  out.rate = r.rate;
  return out;
}

}  // namespace

// Breaking of option 2: the Battjes-Janssen law at the cell.
CellBreaking WAVE_DISS_POINT(CellWaves c) { return diss_point(c, BreakingLaw::BattjesJanssen); }

// Breaking of option 4: the Thornton-Guza law at the cell. The backward-reflection sweep and
// cells of code 6 or more (structures) do not break: their flag, dissipation and Db are 0.
CellBreaking WAVE_DISS_POINT2(CellWaves c) {
  if (c.backward || c.code >= 6) return {};
  return diss_point(c, BreakingLaw::ThorntonGuza);
}

}  // namespace zor
