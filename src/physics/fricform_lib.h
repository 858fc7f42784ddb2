// Point formulas of bottom friction: conversions between drag coefficient, Manning's n and
// roughness length; current-only and wave-current bottom stress; wave friction factors and the
// parametric wave-current mean-stress fits; the streaming stress of the wave bottom boundary
// layer; bed-form and sheet-flow roughness. Pure functions of scalars (the wave-current fits
// read the coefficient set loaded into fric_def by WAVCUR_FIT_COEFS).
#pragma once

namespace zor {

inline constexpr float kKarman = 0.4f;  // von Karman's constant

// ---- drag and roughness conversions ----

// Log-law drag coefficient of a depth h over a roughness length z0 (floored at 1e-6 m and
// capped at h): Cd = (kappa / max(ln(h / z0) - 1, 1))^2, at most kappa^2 = 0.16.
float CDRAG_LOGLAW(float h, float z0);
// The same law without the floor on z0 (z0 = 0 gives 0): Cd = (kappa / max(ln(h/z0) - 1, 1))^2.
float CDRAG_LOGLAW2(float z0, float h);
// Roughness length of a drag coefficient: z0 = max(h / exp(1 + kappa / sqrt(Cd)), 1e-6).
float CD_TO_Z0(float cd, float h);
// Drag coefficient of Manning's n over the depth min(h, hcap): Cd = g n^2 / min(h, hcap)^0.3333.
float MANNING_TO_CD(float n, float h, float hcap);
// Manning's n of a drag coefficient: n = sqrt(Cd min(h, hcap)^0.3333 / g).
float CD_TO_MANNING(float cd, float h, float hcap);
// Nikuradse roughness ks to roughness length: z0 = ks / 30.
float KS_TO_Z0(float ks);

// ---- bottom stress at one point ----
// U = (u, v) current, Us = (us, vs) wave mass-flux velocity, Uw near-bed orbital velocity,
// T wave period, thw wave direction (rad). Outputs: speed (|U - Us| under waves, |U| without),
// velocity scale of the friction term, mean stress (Pa) and, where listed, friction velocity.

// Current only: speed = scale = |U|, tau = rho Cd |U|^2, ustar = sqrt(tau / rho + 1e-15).
void CURRENT_STRESS_SIMPLE(float rho, float cd, float u, float v, float& speed, float& uscale,
                           float& tau, float& ustar);
// Quadratic wave-current stress (QUAD): scale = sqrt(fwcoef Uw^2 + |U - Us|^2),
// tau = rho Cd |U - Us| scale.
void CURRENT_STRESS(float rho, float cd, float u, float v, float us, float vs, float uw,
                    float& speed, float& uscale, float& tau, float& ustar);
// Soulsby's wave friction factor with the DATA2 stress factor 1 + 1.2 (tw / (tc + tw))^3.2.
void WAVCUR_STRESS_DATA2(float rho, float nu, float cd, float z0, float u, float v, float us,
                         float vs, float uw, float t, float& speed, float& uscale, float& tau);
// Soulsby's wave friction factor with the DATA13 mean-stress fit.
void WAVCUR_STRESS_DATA13(float rho, float nu, float cd, float z0, float u, float v, float us,
                          float vs, float uw, float t, float thw, float& speed, float& uscale,
                          float& tau);
// Tabulated wave friction factor and current drag coefficient, HT91 mean-stress fit.
void WAVCUR_STRESS_HT91(float rho, float h, float z0, float u, float v, float us, float vs,
                        float uw, float t, float thw, float& speed, float& uscale, float& tau);
// Tabulated wave friction factor with the fit loaded for F84, DSK88 or GM79 (one computation,
// three coefficient sets).
void WAVCUR_STRESS_F84(float rho, float cd, float z0, float u, float v, float us, float vs,
                       float uw, float t, float thw, float& speed, float& uscale, float& tau);
void WAVCUR_STRESS_DSK88(float rho, float cd, float z0, float u, float v, float us, float vs,
                         float uw, float t, float thw, float& speed, float& uscale, float& tau);
void WAVCUR_STRESS_GM79(float rho, float cd, float z0, float u, float v, float us, float vs,
                        float uw, float t, float thw, float& speed, float& uscale, float& tau);

// Drag per unit velocity (Cd times the velocity scale of the selected wave-current model) of
// one point, for callers outside the friction evaluation. Model 1 uses uw, the others uwrep.
float FRIC_WAVE_CURRENT_STRESS(float h, float cd, float z0, float u, float v, float us, float vs,
                               float uw, float uwrep, float t, float thw);

// ---- wave friction factors and the mean/maximum-stress fits ----

// Loads the coefficient set of fric_def.iwavcur (3..7) into the fit tables of fric_def.
void WAVCUR_FIT_COEFS();
// Soulsby: fw = min(max(fs, 0.237 (A / 30 z0)^-0.52), 0.3), A = T Uw / 2 pi, fs the laminar
// (2 Re^-0.5) or smooth turbulent (0.0521 Re^-0.187) factor of Re = A Uw / nu.
float WAVE_FRICFAC(float nu, float z0, float uw, float t);
// Log-linear interpolation in the loaded fw table at log10(A / z0), extrapolated beyond 2..5.
float WAVE_FRICFAC_TABLE(float z0, float uw, float t);
// Swart-type rough-bed factor: 0.3 for r = A / 30 z0 < 1.57, else 0.00251 exp(5.21 r^-0.2 - 6.3).
float WAVE_FRICFAC_SWART(float z0, float uw, float t);
// Log-linear interpolation in the HT91 current-drag table at log10(h / z0).
float HT91_CDRAG_TABLE(float h, float z0);
// Stress factor Y = 1 + b x^p (1 - x)^q of the mean-stress fit, x = tc / (tc + tw).
float WAVCUR_TAUMEAN_FIT(float tauc, float tauw, float cd, float fw, float phi);
// Maximum stress (1 + a x^m (1 - x)^n) (tc + tw) of the maximum-stress fit.
float WAVCUR_TAUMAX_FIT(float tauc, float tauw, float cd, float fw, float phi);

// ---- quasi-3D and streaming point formulas ----

// min(exp(1 - kappa / sqrt(max(a, 1e-5) / max(b, 1e-5) c)), 0.01).
float Q3D_BOTTOM_FACTOR(float a, float b, float c);
// -2 log10(x).
float NEG2LOG10(float x);
// Difference vector (du, dv) = (ua - ub, va - vb), its length d (at least 1e-8) and the vector
// (su, sv) of length s along it.
void RELVEL_COMPONENTS(float s, float ua, float va, float ub, float vb, float& du, float& dv,
                       float& d, float& su, float& sv);
// Streaming stress of the wave bottom boundary layer (Pa) for orbital velocity a, period b and
// wavelength c; the first argument is not used. Zero where there is no wave (b or c <= 0).
float Q3D_WAVE_TERM(float x, float a, float b, float c);

// ---- roughness predictors ----

// Apparent drag of the log law corrected for smooth and transitional walls (fixed point of the
// roughness-function iteration), into out.
void APPARENT_ROUGHNESS(float h, float z0, float s, float& out);
// Ripple height and length (m) of wave and current ripples, updated in place; with dt > 0 the
// stored values relax towards the predicted ones over kRippleTimeScale.
void BEDFORM_ROUGHNESS(float s, float d, float dstar, float shields_cr, float depth, float speed,
                       float uw, float t, float& height, float& length, float dt = 0.0f);
inline constexpr float kRippleTimeScale = 3600.0f;  // s
// Wave-ripple height and length from the mobility number psi = Uw^2 / ((s - 1) g d).
void RIPPLE_ROUGHNESS(float s, float d, float uw, float t, float& height, float& length);
// 5.67 a sqrt(b - c).
float SHEETFLOW_ROUGHNESS(float a, float b, float c);
// t1 = a / (1.5625 (b / c) (ln(b / (d + e)) - 1)^2 + 1), t2 = t1 (8 b / c + 1).
void BEDLOAD_ROUGHNESS_PAIR(float a, float b, float c, float d, float e, float& t1, float& t2);

}  // namespace zor
