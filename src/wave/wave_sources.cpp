// Point formulas of the wave march's source terms and refraction speed (see wave_sources.h).
//
// The terms are single precision and each keeps the order of its operations as written in its
// formula: the march's results depend on it bit for bit.
#include "wave/wave_sources.h"

#include <algorithm>
#include <cmath>

#include "util/gravity.h"
#include "util/math_const.h"

namespace zor {

namespace {

float square(float x) { return x * x; }

// ---- wind input: empirical constants of the wave model
// G_lin = 2e-5 omega^2 / (0.03 g dtheta)
constexpr float kGrowthCoef = 2e-5f;
constexpr float kGrowthDivisor = 0.03f;
constexpr float kLongRow = 300.0f;           // row spacing (m) above which G_lin and G_wc fall
constexpr float kWindShallow = 5.0f;         // depth (m) below which the excess speed grows
constexpr float kShallowGain = 2.0f;         // du x (2 - tanh(h / 2)) in shallow water
constexpr float kShallowScale = 2.0f;        // depth scale (m) of that gain
constexpr float kNonlinearExcessMin = 1.0f;  // du+ >= 1 m/s with the nonlinear exchange
constexpr float kShelterDeep = 0.5f;         // B = 0.5 (1 - tanh(h / 5)) + 0.8 + 3 tanh(q)
constexpr float kShelterDepth = 5.0f;        // depth scale of B (m)
constexpr float kShelterBase = 0.8f;         // the shelter B of a deep cell without a limit
constexpr float kShelterCap = 3.0f;          // weight of the wind height limit q in B
constexpr float kSpreadSameDepth = 10.0f;    // a1^10 behind a row of the same depth
constexpr float kSpreadNarrow = 50.0f;       // (a1 a2)^50 elsewhere and on the floor
constexpr float kFloorDryPrev = 0.1f;        // no floor behind a previous-row depth below (m)
// Wind-sea level: 0.74 is the beta of the Pierson-Moskowitz (1964) spectrum,
// E ~ omega^-5 exp(-0.74 (omega_0 / omega)^4); the others are empirical.
// x = min(1.25, 3 omega_p) / omega
constexpr float kSeaOmegaMax = 1.25f;
constexpr float kSeaPeakFactor = 3.0f;
constexpr float kSeaShapeMax = 10.0f;  // r = min(10, x^4)
constexpr float kPiersonMoskowitzBeta = 0.74f;
constexpr float kSeaOmegaPower = 5.0f;  // omega^5
constexpr float kSeaDivisor = 0.03f;    // P = ... / (0.03 dtheta)

// ---- whitecapping: empirical constants of the wave model
// G_wc = 0.01 omega^3.5 / (g dtheta df)
constexpr float kWcCoef = 0.01f;
constexpr float kWcOmegaPower = 3.5f;
constexpr float kWcLongRowPower = 0.6f;  // (300 / dx)^0.6
constexpr float kWcSteepFactor = 2.0f;   // s = 2 sqrt(omega N) / C
constexpr float kWcWindMax = 2.0f;       // r_w <= 2
constexpr float kWcWindGain = 0.3f;      // 1 + 0.3 U
constexpr float kWcRelSpeedMin = 0.1f;   // (m/s)^2 added under the root of r_w
constexpr float kWcSteepPower = 1.5f;    // s^1.5
constexpr float kWcCapGain = 5.0f;       // 1 + 5 tanh(q)
constexpr float kWcCalm = 0.01f;         // no whitecapping in a wind below (m/s)

// ---- bottom friction and mud: empirical constants of the wave model unless noted
constexpr float kFrictionCoef = 0.5f;     // A_f = 0.5 omega^2 / sqrt(g)
constexpr float kFwCap = 0.08f;           // fw above which large waves see less friction
constexpr float kFwCapHeight = 0.5f;      // Hs = H / sqrt(h) above which the cap acts
constexpr float kFwCapPeriod = 8.0f;      // Tp (s) that splits the two cap factors
constexpr float kFwCapShort = 0.5f;       // factor on fw - 0.08 for Tp < 8 s
constexpr float kFwCapLong = 0.25f;       // and for Tp >= 8 s
constexpr float kFrictionKhMax = 5.0f;    // sinh(min(5, kh)): the deep-water floor
constexpr float kMudHeightDepth = 0.01f;  // mu = min(1, H / (|h| + 0.01)) (m)
// Energy decay rate 4 nu k^2 of waves on a viscous fluid (Lamb, Hydrodynamics, 1932, art. 348).
constexpr float kViscousDecay = 4.0f;
constexpr float kMudKhMax = 5.0f;  // sinh(min(5, kh2))

// ---- nonlinear exchange: empirical constants of the wave model
// A_dir = 2 omega^8 / ((2 pi dtheta)^2 df^3 g) and A_freq = 0.5 omega^5 / ((2 pi)^2 df^4 g)
constexpr float kNlDirCoef = 2.0f;
constexpr float kNlDirOmegaPower = 8.0f;
constexpr float kNlFreqCoef = 0.5f;
constexpr float kNlFreqOmegaPower = 5.0f;
constexpr float kNlDepthScale = 100.0f;  // tanh((h / 100)^2)
// The deep-water cap: 9.424 is nearly 3 pi (omega^2 h / g = k h in deep water), and 6200 is
// nearly cosh(9.424) = 6191, so the second branch of c_d grows to about 1 at the cap.
constexpr float kNlDeepKhMax = 9.424f;
constexpr float kNlDeepNorm = 6200.0f;
constexpr float kNlRhoPower = 12.0f;    // chi^12
constexpr float kNlCoshArgMax = 10.0f;  // cosh(min(10, 2 kh)); 2 kh < 2 pi where it acts
constexpr float kNlUpperWeight = 3.0f;  // 3 E_f+^3 - E_f-^3 - 2 E_f^3: weights summing to 0
constexpr float kNlActionMin = 1e-10f;  // e + 1e-10 keeps the division finite

// ---- refraction: empirical constants of the wave model unless noted
constexpr float kRefrHeightScale = 5.0f;  // tanh(5 f H^2)
constexpr float kRefrWindMin = 0.01f;     // U + 0.01 (m/s), keeps the ratio finite without wind
constexpr float kRefrKhMax = 10.0f;       // cosh(min(10, k h)): R is negligible beyond, and
                                          // cosh^2 stays finite in single precision

}  // namespace

// ---------------------------------------------------------------------------------------------
// Wind input

// G_lin = 2e-5 omega^2 / (0.03 g dtheta); rows longer than 300 m take G_lin sqrt(300 / dx).
float wind_growth_coef(float omega, float dtheta, float dx) {
  float glin = kGrowthCoef * omega * omega / (kGrowthDivisor * kGravWave * dtheta);
  if (dx > kLongRow) glin *= std::sqrt(kLongRow / dx);
  return glin;
}

// P = exp(0.74 r) omega^5 / (0.03 dtheta), r = min(10, x^4), x = min(1.25, 3 omega_p) / omega:
// the inverse of a Pierson-Moskowitz-shaped level omega^-5 exp(-0.74 r).
float wind_sea_level(float omega_p, float omega, float dtheta) {
  const float x = std::min(kSeaOmegaMax, kSeaPeakFactor * omega_p) / omega;
  const float r = std::min(kSeaShapeMax, square(square(x)));
  return std::exp(kPiersonMoskowitzBeta * r) * std::pow(omega, kSeaOmegaPower) /
         (kSeaDivisor * dtheta);
}

// Linear growth by the wind's excess speed over the waves, du+ = max(0, U_eff cos(dphi) - Cg):
//   S_in = G du+ log10(wr) / wr,  wr = U / Cg (1 when the waves outrun the wind),
// increased in shallow water (x (2 - tanh(h / 2)) below 5 m), narrowed about the wind on later
// rows (a1^10 or (a1 a2)^50, a1 = cos(dphi / 2)) and lowered by the shelter
// B = 0.5 (1 - tanh(h / 5)) + 0.8 + 3 tanh(q) of the cell's wind height limit q.
// The floor W_lim = du+ w_m / wr / P F_s is the bin's share of a developing wind sea.
WindInput wind_input(const WindInputArgs& a) {
  if (a.wspd < kCalmWind) return {0.0f, 0.0f};
  float du = a.ueff * std::cos(a.dphi) - a.cg;
  if (a.depth < kWindShallow) du *= kShallowGain - std::tanh(a.depth / kShallowScale);
  const float dup = a.nonlinear ? std::max(kNonlinearExcessMin, du) : std::max(0.0f, du);
  const float wr = a.wspd > a.cg ? a.wspd / a.cg : 1.0f;
  float sin_w = a.coef * dup * std::log10(wr) / wr;
  const float a1 = std::cos(a.dphi / 2.0f);
  if (!a.first_row) {
    const float bw = kShelterDeep * (1.0f - std::tanh(a.depth / kShelterDepth)) + kShelterBase +
                     kShelterCap * std::tanh(a.qcap);
    sin_w = a.depth == a.depth_prev ? sin_w / bw * std::pow(a1, kSpreadSameDepth)
                                    : sin_w / bw * std::pow(a1 * a.a2, kSpreadNarrow);
  }
  sin_w *= std::sqrt(a.fs);
  float wlim = a.level > 0.0f ? dup * a.wdist / wr / a.level * a.fs : 0.0f;
  if (!a.first_row && a.depth_prev < kFloorDryPrev) wlim = 0.0f;
  if (a.second_spectrum) wlim *= std::pow(a1 * a.a2, kSpreadNarrow);
  return {sin_w, wlim};
}

// ---------------------------------------------------------------------------------------------
// Whitecapping

// G_wc = 0.01 omega^3.5 / (g dtheta df); rows longer than 300 m take G_wc (300 / dx)^0.6.
float whitecap_coef(float omega, float dtheta, float dff, float dx) {
  float gwc = kWcCoef * std::pow(omega, kWcOmegaPower) / (kGravWave * dtheta * dff);
  if (dx > kLongRow) gwc *= std::pow(kLongRow / dx, kWcLongRowPower);
  return gwc;
}

// Dissipation by the steepness s = 2 sqrt(omega N) / C of the bin:
//   D_wc = Cg G_wc r_w s^1.5 / tanh(kh),
// r_w = min(2, (1 + 0.3 U) / sqrt(|U - Cg|^2 + 0.1)) easing it where wind and waves run
// together; in the forward march a cell whose height the wind has capped (q) dissipates less,
// and a calm cell none.
float whitecapping(const WhitecapArgs& a) {
  const float steep = a.action > 0.0f ? kWcSteepFactor * std::sqrt(a.omega * a.action) / a.c : 0.0f;
  const float rw =
      std::min(kWcWindMax, (1.0f + kWcWindGain * a.wspd) /
                               std::sqrt(a.wspd * a.wspd + 2.0f * a.wspd * a.cg * std::cos(a.dphi) +
                                         a.cg * a.cg + kWcRelSpeedMin));
  float dwc = a.cg * a.coef * rw * std::pow(steep, kWcSteepPower) / std::tanh(a.kh);
  if (a.forward) {
    dwc /= 1.0f + kWcCapGain * std::tanh(a.qcap);
    if (a.wspd < kWcCalm) dwc = 0.0f;
  }
  return dwc;
}

// ---------------------------------------------------------------------------------------------
// Bottom friction and mud

// A_f = 0.5 omega^2 / sqrt(g).
float friction_coef(float omega) { return kFrictionCoef * omega * omega / std::sqrt(kGravWave); }

// D_f = Hs A_f fw' / sinh^2(min(5, kh)), fw the wave friction factor (Jonsson 1966) of the cell,
// eased above 0.08 for large waves: fw' = 0.08 + (fw - 0.08) x (0.5 or 0.25 for Tp >= 8 s).
// The cap of kh at 5 leaves deep water the fraction 1 / sinh^2(5) of the friction at kh = 0.
float bottom_friction(float hs, float fw, float tp, float af, float kh) {
  if (fw > kFwCap && hs > kFwCapHeight)
    fw = kFwCap + (fw - kFwCap) * (tp < kFwCapPeriod ? kFwCapShort : kFwCapLong);
  return hs * af * fw / square(std::sinh(std::min(kFrictionKhMax, kh)));
}

// M_p = m mu, or sqrt(2 m / omega) mu for the viscous layer (the Stokes-layer thickness
// delta = sqrt(2 nu / omega) of an oscillating flow, Stokes 1851), mu = min(1, H / (|h| + 0.01)).
float mud_layer(float mud, bool viscous_layer, float omega, float hin, float depth) {
  const float mu = std::min(1.0f, hin / (std::fabs(depth) + kMudHeightDepth));
  float mp = mud;
  if (viscous_layer) mp = std::sqrt(2.0f * mp / omega);
  mp *= mu;
  return mp;
}

// Viscous mud: the decay rate 4 nu k^2 of waves on a viscous fluid (Lamb 1932, art. 348) with
// k = omega / C. Viscous layer: kbar^2 delta Cg_mean / (2 kh + sinh(2 kh)), 2 kh = h (k1 + k2),
// the sinh's argument capped at 5.
float mud_damping(const MudArgs& a) {
  if (!a.viscous_layer) return kViscousDecay * a.omega * a.omega / (a.c * a.c) * a.mp;
  const float kh2 = a.h * (a.k1 + a.k2);
  return a.kbar * a.kbar * (a.mp / 2.0f) * (a.cg1 + a.cg2) /
         (kh2 + std::sinh(std::min(kMudKhMax, kh2)));
}

// ---------------------------------------------------------------------------------------------
// Depth-induced breaking

// Breaking and whitecapping are two estimates of the loss of breaking crests, so they are not
// added: the larger one acts.
float breaking_dissipation(float db, float dwc, float share) {
  return std::max(db, share * dwc) + (1.0f - share) * dwc;
}

// ---------------------------------------------------------------------------------------------
// Nonlinear exchange

// A_dir = 2 omega^8 / ((2 pi dtheta)^2 df^3 g).
float nonlinear_dir_coef(float omega, float dtheta, float dff) {
  return kNlDirCoef * std::pow(omega, kNlDirOmegaPower) /
         (square(kTwoPi * dtheta) * dff * dff * dff * kGravWave);
}

// A_freq = 0.5 omega^5 / ((2 pi)^2 df^4 g).
float nonlinear_freq_coef(float omega, float dff) {
  return kNlFreqCoef * std::pow(omega, kNlFreqOmegaPower) /
         (square(kTwoPi) * square(dff) * square(dff) * kGravWave);
}

// chi^12 c_d^2: strong for frequencies below the entering peak (rho = omega_p / omega up to
// rho_max), c_d = min(tanh((h / 100)^2), cosh(min(9.424, omega^2 |h| / g)) / 6200).
float nonlinear_cell_factor(float rho, float rhomax, float depth, float omega) {
  const float chi = std::min(rhomax, rho);
  const float cdn =
      std::min(std::tanh(square(depth / kNlDepthScale)),
               std::cosh(std::min(kNlDeepKhMax, omega * omega * std::fabs(depth) / kGravWave)) /
                   kNlDeepNorm);
  const float chi12 = std::pow(chi, kNlRhoPower);
  return chi12 * cdn * cdn;
}

// Diffusion-like exchange between the direction bins in shallow water (kh < pi), in the cube of
// the action: S_nl = B_dir kbar^3 G n^4 (e_lo^3 - 2 e^3 + e_hi^3) / (e + 1e-10),
// G = ((((2 n - 1)^2 cosh(2 kh) + 1) / 2) / n^2 - 1) / n / omega. A spectrum flat in direction
// exchanges nothing.
float nonlinear_dir_exchange(float bdir, float kbar, float n, float kh, float omega, float elo,
                             float e, float ehi) {
  if (!(kh < kPi)) return 0.0f;
  const float eps = e + kNlActionMin;
  const float gn =
      ((((square(2.0f * n - 1.0f) * std::cosh(std::min(kNlCoshArgMax, 2.0f * kh)) + 1.0f) / 2.0f) /
            (n * n) -
        1.0f) /
       n / omega);
  return bdir * kbar * kbar * kbar * gn * square(square(n)) *
         (elo * elo * elo - 2.0f * e * e * e + ehi * ehi * ehi) / eps;
}

// Exchange with the neighbouring frequencies, weighted toward the higher one:
//   S_nl = B_freq kbar^3 n^5 (3 E_f+^3 - E_f-^3 - 2 E_f^3) / (e + 1e-10).
float nonlinear_freq_exchange(float bfreq, float kbar, float n, float efm, float ef, float efp,
                              float e) {
  const float eps = e + kNlActionMin;
  return bfreq * kbar * kbar * kbar * square(square(n)) * n *
         (kNlUpperWeight * efp * efp * efp - efm * efm * efm - 2.0f * ef * ef * ef) / eps;
}

// ---------------------------------------------------------------------------------------------
// Refraction

// F = tanh(5 f H^2) tanh(sqrt(g H) / (U + 0.01)) / dtheta, or 1 / dtheta.
float refraction_scale(bool by_height_and_wind, float ff, float hin, float wspd, float dtheta) {
  return by_height_and_wind
             ? std::tanh(kRefrHeightScale * ff * hin * hin) *
                   std::tanh(std::sqrt(kGravWave * hin) / (wspd + kRefrWindMin)) / dtheta
             : 1.0f / dtheta;
}

// The turning rate of a wave ray on a depth and current field (linear ray theory):
//   c_theta = (1/k) dsigma/dh (sin theta dh/dx - cos theta dh/dy) - e_k . dU/dn,
// dsigma/dh = R = g k^2 / (2 sigma cosh^2(kh)) from sigma^2 = g k tanh(kh), n the direction
// (-sin theta, cos theta) normal to the ray; in the cell's differences
//   W = F [ (dUx s c + dVx s^2)/dx - (dVy s c + dUy c^2)/dy + R (dDx s/dx - dDy c/dy) / k ].
float refraction_speed(const RefractionCell& r, float theta, float k, float sigma) {
  const float s = std::sin(theta), cs = std::cos(theta);
  const float re =
      kGravWave * k * k / (2.0f * sigma * square(std::cosh(std::min(kRefrKhMax, k * r.h))));
  return r.scale *
         ((r.dux * s * cs + r.dvx * s * s) / r.dx - (r.dvy * s * cs + r.duy * cs * cs) / r.dy +
          re * (r.ddx * s / r.dx - r.ddy * cs / r.dy) / k);
}

}  // namespace zor
