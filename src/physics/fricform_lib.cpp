// Point formulas of bottom friction.
#include "physics/fricform_lib.h"

#include <algorithm>
#include <cmath>

#include "flow/hydro_def.h"
#include "physics/fric_def.h"
#include "util/gravity.h"
#include "util/math_const.h"

namespace zor {

namespace {
// Exponent of the depth in the Manning relation (a single-precision third).
constexpr float kThird = 0.3333f;
// Roughness length floor of the log law and of the wave-current formulas (m).
constexpr float kZ0Min = 1.0e-6f;
// Orbital velocity below which a point counts as without waves (m/s).
constexpr float kUwMin = 0.001f;

// Depth-averaged log law with the divisor kept at 1 or more (see CDRAG_LOGLAW).
float loglaw(float ratio) {
  const float r = kKarman / std::max(std::log(ratio) - 1.0f, 1.0f);
  return r * r;
}

bool no_waves(float uw, float t) { return !(uw > kUwMin) || !(t > 0.0f); }

// A point without waves: the current-only stress with the current itself.
void current_only(float rho, float cd, float u, float v, float& speed, float& uscale, float& tau) {
  const float s2 = u * u + v * v;
  speed = std::sqrt(s2);
  uscale = speed;
  tau = rho * cd * s2;
}

// Log-linear interpolation in a table at 10^2..10^5 of the ratio, position L = log10(ratio):
// interval k = trunc(L) limited to 2..4, extrapolated beyond the ends.
float table_interp(const Array1<float>& tab, float L) {
  const int k = static_cast<int>(std::fmin(std::fmax(std::trunc(L), 2.0f), 4.0f));
  const float w = 1.0f - (L - static_cast<float>(k));
  return w * tab(k) + (1.0f - w) * tab(k + 1);
}

// One coefficient of the fits: c(1) + c(2) F + (c(3) + c(4) F) G from entries j0+1..j0+4.
float fit_coef(const Array1<float>& c, int j0, float F, float G) {
  return c(j0 + 1) + c(j0 + 2) * F + (c(j0 + 3) + c(j0 + 4) * F) * G;
}

// Angle between the wave direction and the current direction (of u, v themselves).
float wave_current_angle(float thw, float u, float v) { return std::fabs(thw - std::atan2(v, u)); }

// The fitted models: tc = rho C |U - Us|^2, tw = 0.5 rho fw Uw^2, tau = Y tc, scale = Y speed.
void fitted_stress(float rho, float c, float fw, float u, float v, float us, float vs, float uw,
                   float thw, float& speed, float& uscale, float& tau) {
  const float du = u - us;
  const float dv = v - vs;
  speed = std::sqrt(du * du + dv * dv);
  const float tauc = rho * c * speed * speed;
  const float tauw = 0.5f * rho * fw * uw * uw;
  const float y = WAVCUR_TAUMEAN_FIT(tauc, tauw, c, fw, wave_current_angle(thw, u, v));
  tau = tauc * y;
  uscale = y * speed;
}

void tabulated_model(float rho, float cd, float z0, float u, float v, float us, float vs, float uw,
                     float t, float thw, float& speed, float& uscale, float& tau) {
  if (no_waves(uw, t)) {
    current_only(rho, cd, u, v, speed, uscale, tau);
    return;
  }
  const float fw = WAVE_FRICFAC_TABLE(z0, uw, t);
  fitted_stress(rho, cd, fw, u, v, us, vs, uw, thw, speed, uscale, tau);
}

}  // namespace

// ---- drag and roughness conversions ----

// Depth-averaged log law u(z) = u*/kappa ln(z/z0) averaged over the depth h:
// U = u*/kappa (ln(h/z0) - 1), so Cd = (u*/U)^2 = (kappa / (ln(h/z0) - 1))^2.
// The law holds only where the depth is many roughness lengths; as h/z0 falls towards e the
// divisor vanishes and the drag would grow without bound. The divisor is therefore kept at 1
// or more: Cd rises monotonically to kappa^2 = 0.16 at h/z0 = e^2 and stays there.
float CDRAG_LOGLAW(float h, float z0) { return loglaw(h / std::min(std::max(z0, kZ0Min), h)); }

float CDRAG_LOGLAW2(float z0, float h) { return loglaw(h / std::min(z0, h)); }

// Inverse of the log law: z0 = h / exp(1 + kappa / sqrt(Cd)), floored at 1e-6 m.
float CD_TO_Z0(float cd, float h) {
  return std::max(h / std::exp(1.0f + kKarman / std::sqrt(cd)), kZ0Min);
}

// Manning: Cd = g n^2 / h^(1/3), with the depth capped at hcap.
float MANNING_TO_CD(float n, float h, float hcap) {
  return kGrav * n * n / std::pow(std::min(h, hcap), kThird);
}

float CD_TO_MANNING(float cd, float h, float hcap) {
  return std::sqrt(cd * std::pow(std::min(h, hcap), kThird) / kGrav);
}

float KS_TO_Z0(float ks) { return ks / 30.0f; }

// ---- bottom stress ----

void CURRENT_STRESS_SIMPLE(float rho, float cd, float u, float v, float& speed, float& uscale,
                           float& tau, float& ustar) {
  speed = std::sqrt(u * u + v * v);
  uscale = speed;
  tau = rho * cd * speed * speed;
  ustar = std::sqrt(tau / rho + 1.0e-15f);
}

// Quadratic law with the orbital motion in the velocity scale:
//   tau = rho Cd |U - Us| sqrt(fwcoef Uw^2 + |U - Us|^2).
void CURRENT_STRESS(float rho, float cd, float u, float v, float us, float vs, float uw,
                    float& speed, float& uscale, float& tau, float& ustar) {
  const float du = u - us;
  const float dv = v - vs;
  speed = std::sqrt(du * du + dv * dv);
  uscale = std::sqrt(fric_def.fwcoef * uw * uw + speed * speed);
  tau = rho * cd * speed * uscale;
  ustar = std::sqrt(tau / rho + 1.0e-15f);
}

// Soulsby (1997): tm = tc (1 + 1.2 (tw / (tc + tw))^3.2), tw = 0.5 rho fw Uw^2.
void WAVCUR_STRESS_DATA2(float rho, float nu, float cd, float z0, float u, float v, float us,
                         float vs, float uw, float t, float& speed, float& uscale, float& tau) {
  if (no_waves(uw, t)) {
    current_only(rho, cd, u, v, speed, uscale, tau);
    return;
  }
  const float du = u - us;
  const float dv = v - vs;
  speed = std::sqrt(du * du + dv * dv);
  const float tauc = rho * cd * speed * speed;
  const float tauw = 0.5f * rho * WAVE_FRICFAC(nu, z0, uw, t) * uw * uw;
  const float y = 1.0f + 1.2f * std::pow(tauw / (tauc + tauw), 3.2f);
  tau = tauc * y;
  uscale = y * speed;
}

void WAVCUR_STRESS_DATA13(float rho, float nu, float cd, float z0, float u, float v, float us,
                          float vs, float uw, float t, float thw, float& speed, float& uscale,
                          float& tau) {
  if (no_waves(uw, t)) {
    current_only(rho, cd, u, v, speed, uscale, tau);
    return;
  }
  const float fw = WAVE_FRICFAC(nu, z0, uw, t);
  fitted_stress(rho, cd, fw, u, v, us, vs, uw, thw, speed, uscale, tau);
}

void WAVCUR_STRESS_HT91(float rho, float h, float z0, float u, float v, float us, float vs,
                        float uw, float t, float thw, float& speed, float& uscale, float& tau) {
  const float cdht = HT91_CDRAG_TABLE(h, z0);
  if (no_waves(uw, t)) {
    current_only(rho, cdht, u, v, speed, uscale, tau);
    return;
  }
  const float fw = WAVE_FRICFAC_TABLE(z0, uw, t);
  fitted_stress(rho, cdht, fw, u, v, us, vs, uw, thw, speed, uscale, tau);
}

void WAVCUR_STRESS_F84(float rho, float cd, float z0, float u, float v, float us, float vs,
                       float uw, float t, float thw, float& speed, float& uscale, float& tau) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, thw, speed, uscale, tau);
}

void WAVCUR_STRESS_DSK88(float rho, float cd, float z0, float u, float v, float us, float vs,
                         float uw, float t, float thw, float& speed, float& uscale, float& tau) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, thw, speed, uscale, tau);
}

void WAVCUR_STRESS_GM79(float rho, float cd, float z0, float u, float v, float us, float vs,
                        float uw, float t, float thw, float& speed, float& uscale, float& tau) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, thw, speed, uscale, tau);
}

float FRIC_WAVE_CURRENT_STRESS(float h, float cd, float z0, float u, float v, float us, float vs,
                               float uw, float uwrep, float t, float thw) {
  const float rho = hydro_def.rhow;
  float speed = 0.0f, uscale = 0.0f, tau = 0.0f;
  switch (fric_def.iwavcur) {
    case 1: {
      const float du = u - us;
      const float dv = v - vs;
      return cd * std::sqrt(fric_def.fwcoef * uw * uw + du * du + dv * dv);
    }
    case 2:
      WAVCUR_STRESS_DATA2(rho, hydro_def.viscos, cd, z0, u, v, us, vs, uwrep, t, speed, uscale,
                          tau);
      break;
    case 3:
      WAVCUR_STRESS_DATA13(rho, hydro_def.viscos, cd, z0, u, v, us, vs, uwrep, t, thw, speed,
                           uscale, tau);
      break;
    case 4:
      WAVCUR_STRESS_HT91(rho, h, z0, u, v, us, vs, uwrep, t, thw, speed, uscale, tau);
      break;
    case 5:
      WAVCUR_STRESS_F84(rho, cd, z0, u, v, us, vs, uwrep, t, thw, speed, uscale, tau);
      break;
    case 6:
      WAVCUR_STRESS_DSK88(rho, cd, z0, u, v, us, vs, uwrep, t, thw, speed, uscale, tau);
      break;
    default:
      WAVCUR_STRESS_GM79(rho, cd, z0, u, v, us, vs, uwrep, t, thw, speed, uscale, tau);
      break;
  }
  return cd * uscale;
}

// ---- wave friction factors and fits ----

// Coefficient sets of the parametric wave-current fits (Soulsby et al. 1993): fw and the HT91
// current drag at log10(A/z0), log10(h/z0) = 2..5; b, p, q and J of the mean stress; a, m, n
// and I of the maximum stress.
void WAVCUR_FIT_COEFS() {
  struct Set {
    float fw[4];
    float cd[4];
    float mean[12];
    float j;
    float max[12];
    float i;
  };
  static const Set sets[] = {
      // DATA13 (3): mean-stress fit only
      {{0, 0, 0, 0},
       {0, 0, 0, 0},
       {0.47f, 0.69f, -0.09f, -0.08f, -0.53f, 0.47f, 0.07f, -0.02f, 2.34f, -2.41f, 0.45f, -0.61f},
       8.8f,
       {},
       0.0f},
      // HT91 (4)
      {{0.0750f, 0.0272f, 0.0121f, 0.0062f},
       {0.01231f, 0.00482f, 0.00237f, 0.00141f},
       {0.27f, 0.51f, -0.10f, -0.24f, -0.75f, 0.13f, 0.12f, 0.02f, 0.89f, 0.40f, 0.50f, -0.28f},
       2.7f,
       {-0.07f, 1.87f, -0.34f, -0.12f, 0.72f, -0.33f, 0.08f, 0.34f, 0.78f, -0.23f, 0.12f, -0.12f},
       0.82f},
      // F84 (5)
      {{0.0592f, 0.0221f, 0.0102f, 0.0056f},
       {0, 0, 0, 0},
       {0.29f, 0.55f, -0.10f, -0.14f, -0.77f, 0.10f, 0.27f, 0.14f, 0.91f, 0.25f, 0.50f, 0.45f},
       3.0f,
       {-0.06f, 1.70f, -0.29f, 0.29f, 0.67f, -0.29f, 0.09f, 0.42f, 0.75f, -0.27f, 0.11f, -0.02f},
       0.80f},
      // DSK88 (6)
      {{0.0701f, 0.0209f, 0.0120f, 0.00661f},
       {0, 0, 0, 0},
       {0.22f, 0.73f, -0.05f, -0.35f, -0.86f, 0.26f, 0.34f, -0.07f, -0.89f, 2.33f, 2.60f, -2.50f},
       2.7f,
       {0.05f, 1.62f, -0.38f, 0.25f, 1.05f, -0.72f, -0.08f, 0.59f, 0.66f, -0.25f, 0.19f, -0.03f},
       0.82f},
      // GM79 (7)
      {{0.1057f, 0.0316f, 0.0135f, 0.0069f},
       {0, 0, 0, 0},
       {0.73f, 0.40f, -0.23f, -0.24f, -0.68f, 0.13f, 0.24f, -0.07f, 1.04f, -0.56f, 0.34f, -0.27f},
       0.50f,
       {0.11f, 1.95f, -0.49f, -0.28f, 0.65f, -0.22f, 0.15f, 0.06f, 0.71f, -0.19f, 0.17f, -0.15f},
       0.67f},
  };
  auto& fr = fric_def;
  const int m = fr.iwavcur;
  if (m < 3 || m > 7) return;
  const Set& s = sets[m - 3];
  for (int j = 1; j <= 12; ++j) fr.wcmeancoef(j) = s.mean[j - 1];
  fr.wcmeanexp = s.j;
  if (m == 3) return;  // DATA13 keeps the fw and maximum-stress tables as they were
  for (int k = 2; k <= 5; ++k) fr.lnfwtab(k) = std::log(s.fw[k - 2]);
  if (m == 4)
    for (int k = 2; k <= 5; ++k) fr.lncdtab(k) = std::log(s.cd[k - 2]);
  for (int j = 1; j <= 12; ++j) fr.wcmaxcoef(j) = s.max[j - 1];
  fr.wcmaxexp = s.i;
}

// Soulsby (1997) friction law, A = T Uw / 2 pi, r = A / 30 z0, Re = A Uw / nu:
//   laminar fs = 2 Re^-0.5 (Re <= 5e5), smooth turbulent fs = 0.0521 Re^-0.187,
//   rough fr = 0.237 r^-0.52,  fw = min(max(fs, fr), 0.3).
float WAVE_FRICFAC(float nu, float z0, float uw, float t) {
  const float a = t * uw / kTwoPi;
  const float r = a / (30.0f * std::max(z0, kZ0Min));
  const float re = a * uw / nu;
  const float fs = re <= 5.0e5f ? 2.0f * std::pow(re, -0.5f) : 0.0521f * std::pow(re, -0.187f);
  const float fr = 0.237f * std::pow(r, -0.52f);
  return std::min(std::max(fs, fr), 0.3f);
}

float WAVE_FRICFAC_TABLE(float z0, float uw, float t) {
  const float L = std::log10(t * uw / (kTwoPi * std::max(z0, kZ0Min)));
  return std::min(std::exp(table_interp(fric_def.lnfwtab, L)), 0.3f);
}

float WAVE_FRICFAC_SWART(float z0, float uw, float t) {
  const float r = t * uw / (kTwoPi * 30.0f * z0);
  if (r < 1.57f) return 0.3f;
  return 0.00251f * std::exp(5.21f * std::pow(r, -0.2f) - 6.3f);
}

// Position M = log10(z0 / h) = -log10(h / z0); the interval below log10(h/z0) is k.
float HT91_CDRAG_TABLE(float h, float z0) {
  const float M = std::log10(std::max(z0, kZ0Min) / std::max(h, 1.0e-5f));
  const int k = static_cast<int>(std::fmin(std::fmax(-std::floor(M) - 1.0f, 2.0f), 4.0f));
  const float w = M + 1.0f + static_cast<float>(k);
  const auto& tab = fric_def.lncdtab;
  return std::exp(w * tab(k) + (1.0f - w) * tab(k + 1));
}

// Soulsby et al. (1993) parametric fit, F = |cos phi|^J, G = log10(fw / Cd),
//   b = b1 + b2 F + (b3 + b4 F) G (p, q alike),  x = tc / (tc + tw),
//   Y = 1 + b x^p (1 - x)^q.
float WAVCUR_TAUMEAN_FIT(float tauc, float tauw, float cd, float fw, float phi) {
  if (tauc < 1.0e-15f) return 1.0f;
  const auto& fr = fric_def;
  const float F = std::pow(std::fabs(std::cos(phi)), fr.wcmeanexp);
  const float G = std::log10(fw / cd);
  const float b = fit_coef(fr.wcmeancoef, 0, F, G);
  const float p = fit_coef(fr.wcmeancoef, 4, F, G);
  const float q = fit_coef(fr.wcmeancoef, 8, F, G);
  const float x = tauc / (tauc + tauw);
  return 1.0f + b * std::pow(x, p) * std::pow(1.0f - x, q);
}

// Maximum stress tmax = (1 + a x^m (1 - x)^n) (tc + tw), F = |cos phi|^I.
float WAVCUR_TAUMAX_FIT(float tauc, float tauw, float cd, float fw, float phi) {
  const auto& fr = fric_def;
  const float F = std::pow(std::fabs(std::cos(phi)), fr.wcmaxexp);
  const float G = std::log10(fw / cd);
  const float a = fit_coef(fr.wcmaxcoef, 0, F, G);
  const float m = fit_coef(fr.wcmaxcoef, 4, F, G);
  const float n = fit_coef(fr.wcmaxcoef, 8, F, G);
  const float x = tauc / (tauc + tauw);
  return (1.0f + a * std::pow(x, m) * std::pow(1.0f - x, n)) * (tauc + tauw);
}

// ---- quasi-3D and streaming ----

float Q3D_BOTTOM_FACTOR(float a, float b, float c) {
  return std::min(
      std::exp(1.0f - kKarman / std::sqrt(std::max(a, 1.0e-5f) / std::max(b, 1.0e-5f) * c)), 0.01f);
}

float NEG2LOG10(float x) { return -2.0f * std::log10(x); }

void RELVEL_COMPONENTS(float s, float ua, float va, float ub, float vb, float& du, float& dv,
                       float& d, float& su, float& sv) {
  du = ua - ub;
  dv = va - vb;
  d = std::max(std::sqrt(du * du + dv * dv), 1.0e-8f);
  su = s * du / d;
  sv = s * dv / d;
}

// Streaming stress of the wave bottom boundary layer (Longuet-Higgins):
//   tau_s = rho fw Uw^3 / c,  c = L / T the wave celerity,
// with the rough-bed friction factor fw = 0.0637 3.6147 (1.25e-5 / (Uw T))^0.52 of a fixed
// bed roughness. Without a wave (T or L not positive) there is no streaming.
float Q3D_WAVE_TERM(float /*x*/, float a, float b, float c) {
  if (!(b > 0.0f) || !(c > 0.0f)) return 0.0f;
  return 0.0637f * hydro_def.rhow * 3.6147f *
         std::pow(1.25e-5f / (std::max(a, 1.0e-6f) * b), 0.52f) * a * a * a * b / c;
}

// ---- roughness predictors ----

// Log law with the roughness function of the transitional wall: starting from the rough-wall
// drag, iterate g = kappa u* / ln(Re* exp(kappa (5.2 - dB))), u* = sqrt(|s g|),
// Re* = h u* / nu, ks+ = 30 z0 u* / nu and dB the Nikuradse roughness shift; a smooth wall
// (Re* <= 11.63) gives nu / h.
void APPARENT_ROUGHNESS(float h, float z0, float s, float& out) {
  const float nu = hydro_def.viscos;
  const float g0 = CDRAG_LOGLAW(h, z0) * s;
  float g = g0;
  float gnew = g0;
  for (int it = 0; it < 10; ++it) {
    const float ustar = std::sqrt(std::fabs(s * g));
    const float re = h * ustar / nu;
    if (re > 11.63f) {
      const float ksp = 30.0f * z0 * ustar / nu;
      float db = 0.0f;
      if (ksp >= 90.0f) {
        db = 2.5f * std::log(ksp) - 3.3f;
      } else if (ksp >= 2.25f) {
        db = (2.5f * std::log(ksp) - 3.3f) * std::sin(0.4258f * (std::log(ksp) - 0.811f));
      }
      gnew = kKarman * ustar / std::log(std::max(re, 0.001f) * std::exp(kKarman * (5.2f - db)));
    } else {
      gnew = nu / h;
    }
    if (!(gnew >= 0.0f && gnew <= 1.0f)) {
      out = g0;
      return;
    }
    if (std::fabs(gnew - g) < 0.001f * std::fabs(g)) {
      out = g;
      return;
    }
    g = gnew;
  }
  out = gnew;
}

// Ripple predictor. Wave ripples (A = T Uw / 2 pi): length A / (1 + 0.00187 (A/d)
// (1 - exp(-(2e-4 A/d)^1.5))), height 0.15 length (1 - exp(-(5000 d / A)^3.5)) for A/d < 6000,
// else length A / 9.2063 and no height. Current ripples: length (500 + 1881 D*^-1.5) d, height
// 202 d D*^-0.554, kept to a Shields number 1.66 D*^-1.3 and washed out linearly by
// 2.26 D*^-1.3 (0.916 and 1.25 for D* <= 1.58). The Shields numbers: current from the log-law
// drag over the grain roughness ks = 2.5 d, waves from Soulsby's rough-bed factor over it.
void BEDFORM_ROUGHNESS(float s, float d, float dstar, float shields_cr, float depth, float speed,
                       float uw, float t, float& height, float& length, float dt) {
  const float denom = (s - 1.0f) * kGrav * d;
  const float z0g = 2.5f * d / 30.0f;
  const float shields_c = CDRAG_LOGLAW(depth, z0g) * speed * speed / denom;
  const float a = t * uw / kTwoPi;
  float shields_w = 0.0f;
  if (a > 0.0f) {
    const float fw = std::min(0.237f * std::pow(a / (2.5f * d), -0.52f), 0.3f);
    shields_w = 0.5f * fw * uw * uw / denom;
  }
  if (shields_cr >= shields_c && shields_cr >= shields_w) return;

  float hw = 0.0f, lw = 0.0f;
  if (shields_w > shields_cr) {
    const float ad = a / d;
    if (ad < 6000.0f) {
      lw = a / (1.0f + 0.00187f * ad * (1.0f - std::exp(-std::pow(2.0e-4f * ad, 1.5f))));
      hw = 0.15f * lw * (1.0f - std::exp(-std::pow(5000.0f * d / a, 3.5f)));
    } else {
      lw = a / 9.2063f;
    }
  }
  float hc = 0.0f, lc = 0.0f;
  if (shields_c > shields_cr) {
    const float keep = dstar <= 1.58f ? 0.916f : 1.66f * std::pow(dstar, -1.3f);
    const float gone = dstar <= 1.58f ? 1.25f : 2.26f * std::pow(dstar, -1.3f);
    const float scale = shields_c <= keep   ? 1.0f
                        : shields_c >= gone ? 0.0f
                                            : (gone - shields_c) / (gone - keep);
    lc = (500.0f + 1881.0f * std::pow(dstar, -1.5f)) * d;
    hc = 202.0f * d * std::pow(dstar, -0.554f) * scale;
  }
  const float htarget = std::max(hw, hc);
  const float ltarget = std::max(lw, lc);
  if (dt > 0.0f) {
    const float f = 1.0f - std::exp(-dt / kRippleTimeScale);
    height += (htarget - height) * f;
    length += (ltarget - length) * f;
  } else {
    height = htarget;
    length = ltarget;
  }
}

void RIPPLE_ROUGHNESS(float s, float d, float uw, float t, float& height, float& length) {
  const float psi = uw * uw / ((s - 1.0f) * kGrav * d);
  const float a = t * uw / kTwoPi;
  if (psi < 10.0f) {
    height = 0.22f * a;
    length = 1.25f * a;
  } else if (psi < 250.0f) {
    height = 2.8e-13f * std::pow(250.0f - psi, 5.0f) * a;
    length = 1.4e-6f * std::pow(250.0f - psi, 2.5f) * a;
  } else {
    height = 0.0f;
    length = 0.0f;
  }
  height = std::max(1000.0f * d / 7.0f, height);
  length = std::max(1000.0f * d, length);
}

float SHEETFLOW_ROUGHNESS(float a, float b, float c) { return 5.67f * a * std::sqrt(b - c); }

void BEDLOAD_ROUGHNESS_PAIR(float a, float b, float c, float d, float e, float& t1, float& t2) {
  const float l = std::log(b / (d + e)) - 1.0f;
  t1 = a / (1.5625f * (b / c) * l * l + 1.0f);
  t2 = t1 * (8.0f * b / c + 1.0f);
}

}  // namespace zor
