// Point formulas of the wave march's row system: the source terms of one direction bin of one
// cell and the refraction speed at a bin edge. Values in, coefficient out; no grid is read.
//
// The row system (ROW_ASSEMBLE) is the steady action balance of the march, and every source
// term enters it as a rate D (1/s) on the diagonal, multiplying the bin's action N:
//   A = max(0, u_out) + D_diff + D_f - S_in + D_mud + max(D_b, D_wc) - S_nl,
// so dissipation adds to the diagonal and input (wind, the nonlinear gain) subtracts from it.
// Notation: omega = 2 pi f the absolute angular frequency (rad/s), dtheta the bin width (rad),
// df the frequency bin width (Hz), g the wave model's gravity (kGravWave), C and Cg the phase
// and group speeds, k the wavenumber and h the depth of the cell.
#pragma once

namespace zor {

// A wind below this speed (m/s) is calm: it gives no wind input and no wind-sea floor.
inline constexpr float kCalmWind = 0.1f;

// ---- wind input

// Linear growth coefficient of the wind input, lowered on rows longer than 300 m:
//   G_lin = 2e-5 omega^2 / (0.03 g dtheta),   G_lin sqrt(300 / dx) where dx > 300 m.
float wind_growth_coef(float omega, float dtheta, float dx);

// Inverse level P of the wind-sea floor, a Pierson-Moskowitz-shaped sea of peak omega_p:
//   x = min(1.25, 3 omega_p) / omega,  r = min(10, x^4),  P = exp(0.74 r) omega^5 / (0.03 dtheta).
float wind_sea_level(float omega_p, float omega, float dtheta);

struct WindInputArgs {
  float coef;            // G, the cell's growth coefficient (G_lin, or 1.5 G_lin)
  float ueff;            // U_eff, the case's wind ramped in over the first rows (m/s)
  float wspd;            // U, the cell's wind speed (m/s)
  float dphi;            // wind direction minus the bin's angle (rad)
  float cg;              // Cg of the bin at the cell's lower face (m/s)
  float depth;           // depth of the cell (m)
  float depth_prev;      // depth of the cell in the previous row (m; unused on the first row)
  float qcap;            // q, the cell's wind height limit
  float a2;              // cos((theta_peak - wind direction) / 2) of the previous row (1 on row 1)
  float fs;              // F_s, spread factor of the fast spectrum mode
  float level;           // P of wind_sea_level (0: no floor)
  float wdist;           // wind-sea weight of the bin
  bool nonlinear;        // the nonlinear exchange is on
  bool first_row;        // row 1 of the march
  bool second_spectrum;  // the case has a second spectrum
};
struct WindInput {
  float source;  // S_in (1/s)
  float floor;   // W_lim, the action the bin is raised to at least
};
// Wind input S_in and the wind-sea floor W_lim of one bin; both 0 when the wind is calm:
//   du   = U_eff cos(dphi) - Cg,  times 2 - tanh(h / 2) where h < 5 m,
//   du+  = max(0, du)  (max(1, du) with the nonlinear exchange),
//   wr   = U / Cg where U > Cg, else 1,
//   S_in = G du+ log10(wr) / wr, and on later rows divided by
//          B = 0.5 (1 - tanh(h / 5)) + 0.8 + 3 tanh(q) and times a1^10 when the depth equals
//          the previous row's, else (a1 a2)^50, a1 = cos(dphi / 2); finally times sqrt(F_s);
//   W_lim = du+ w_m / wr / P F_s (0 when P = 0 or behind a previous-row depth below 0.1 m),
//          times (a1 a2)^50 with a second spectrum.
WindInput wind_input(const WindInputArgs& a);

// ---- whitecapping

// Whitecapping coefficient, lowered on rows longer than 300 m:
//   G_wc = 0.01 omega^3.5 / (g dtheta df),   G_wc (300 / dx)^0.6 where dx > 300 m.
float whitecap_coef(float omega, float dtheta, float dff, float dx);

struct WhitecapArgs {
  float coef;    // G_wc
  float omega;   // rad/s
  float action;  // N, the bin's action before the wind-sea floor
  float c;       // C of the bin at the cell's lower face (m/s)
  float cg;      // Cg of the bin at the cell's lower face (m/s)
  float wspd;    // U, the cell's wind speed (m/s)
  float dphi;    // wind direction minus the bin's angle (rad)
  float kh;      // mean kh of the bin's two edges
  float qcap;    // q, the cell's wind height limit
  bool forward;  // the forward march (not the backward-reflection sweep)
};
// Whitecapping dissipation D_wc of one bin:
//   s    = 2 sqrt(omega N) / C  (0 for N <= 0),
//   r_w  = min(2, (1 + 0.3 U) / sqrt(U^2 + 2 U Cg cos(dphi) + Cg^2 + 0.1)),
//   D_wc = Cg G_wc r_w s^1.5 / tanh(kh);
// in the forward march divided by 1 + 5 tanh(q), and 0 in a wind below 0.01 m/s.
float whitecapping(const WhitecapArgs& a);

// ---- bottom friction and mud

// Friction scale A_f = 0.5 omega^2 / sqrt(g).
float friction_coef(float omega);

// Bottom friction D_f of a bin, with Hs = H / sqrt(h) the entering height over the root of the
// depth, fw the cell's wave friction factor and Tp the case's peak period (s):
//   fw' = 0.08 + (fw - 0.08) x (0.5 for Tp < 8 s, else 0.25)  where fw > 0.08 and Hs > 0.5,
//   D_f = Hs A_f fw' / sinh^2(min(5, kh)).
float bottom_friction(float hs, float fw, float tp, float af, float kh);

// Mud parameter M_p of a cell from its mud field value m: M_p = m mu (the mud's viscosity,
// m^2/s), or for the viscous-layer form M_p = sqrt(2 m / omega) mu (the thickness of the
// Stokes layer of viscosity m), with mu = min(1, H / (|h| + 0.01)) and H the entering height.
float mud_layer(float mud, bool viscous_layer, float omega, float hin, float depth);

struct MudArgs {
  float mp;            // M_p of mud_layer
  float omega;         // rad/s
  float c;             // C of the bin at the cell's lower face (m/s)
  float h;             // depth (m)
  float k1, k2;        // k at the bin's lower and upper edges (1/m)
  float kbar;          // (k1 + k2) / 2
  float cg1, cg2;      // Cg at the bin's edges (m/s)
  bool viscous_layer;  // the viscous-layer form
};
// Mud damping D_mud of a bin:
//   viscous mud         D_mud = 4 omega^2 / C^2 M_p  (= 4 nu k^2),
//   viscous layer       D_mud = kbar^2 (M_p / 2) (Cg1 + Cg2) / (kh2 + sinh(min(5, kh2))),
//                       kh2 = h (k1 + k2).
float mud_damping(const MudArgs& a);

// ---- depth-induced breaking

// The diagonal's breaking term: at each moment the larger of depth-induced breaking and
// whitecapping D_wc acts. Where the waves break for the share s of their travel across the row
// at the rate D_b / s (D_b the row's mean breaking rate), the mean over the row is
//   s max(D_b / s, D_wc) + (1 - s) D_wc = max(D_b, s D_wc) + (1 - s) D_wc,
// which is max(D_b, D_wc) for waves breaking all the way across (s = 1).
float breaking_dissipation(float db, float dwc, float share);

// ---- nonlinear exchange

// Scales of the exchange between direction bins and between frequencies:
//   A_dir  = 2 omega^8 / ((2 pi dtheta)^2 df^3 g),   A_freq = 0.5 omega^5 / ((2 pi)^2 df^4 g).
float nonlinear_dir_coef(float omega, float dtheta, float dff);
float nonlinear_freq_coef(float omega, float dff);

// Cell factor of both exchanges, rho = omega_entering / omega the period ratio:
//   chi = min(rho_max, rho),  c_d = min(tanh((h / 100)^2), cosh(min(9.424, omega^2 |h| / g)) /
//   6200), factor = chi^12 c_d^2   (B_dir = factor A_dir, B_freq = factor A_freq).
float nonlinear_cell_factor(float rho, float rhomax, float depth, float omega);

// Exchange S_nl between a bin and its neighbours in direction (e_lo, e, e_hi the action of the
// bins m-1, m, m+1); 0 where kh >= pi:
//   G = ((((2 n - 1)^2 cosh(min(10, 2 kh)) + 1) / 2) / n^2 - 1) / n / omega,
//   S_nl = B_dir kbar^3 G n^4 (e_lo^3 - 2 e^3 + e_hi^3) / (e + 1e-10),
// n = Cg / C the mean of the bin's edges, kh their mean.
float nonlinear_dir_exchange(float bdir, float kbar, float n, float kh, float omega, float elo,
                             float e, float ehi);

// Exchange S_nl with the neighbouring frequencies (E_f-, E_f, E_f+ the bin's energy at f-1, f,
// f+1; e the bin's action):
//   S_nl = B_freq kbar^3 n^5 (3 E_f+^3 - E_f-^3 - 2 E_f^3) / (e + 1e-10).
float nonlinear_freq_exchange(float bfreq, float kbar, float n, float efm, float ef, float efp,
                              float e);

// ---- refraction

// Scale F of the refraction speed: 1 / dtheta, or where the option scales it by the waves'
// height H and the wind U: F = tanh(5 f H^2) tanh(sqrt(g H) / (U + 0.01)) / dtheta.
float refraction_scale(bool by_height_and_wind, float ff, float hin, float wspd, float dtheta);

// Differences across a cell (x: row i+1 minus row i; y: upper corner line minus lower) of the
// corner currents U, V and depths D, the cell's spacings and depth, and the scale F.
struct RefractionCell {
  float dux, dvx, dvy, duy;  // m/s
  float ddx, ddy;            // m
  float dx, dy;              // m
  float h;                   // m
  float scale;               // F
};
// Refraction speed W at a bin edge of direction theta (s = sin theta, c = cos theta), k and
// sigma the edge's wavenumber and intrinsic frequency:
//   W = F [ (dUx s c + dVx s^2)/dx - (dVy s c + dUy c^2)/dy + R (dDx s/dx - dDy c/dy) / k ],
//   R = g k^2 / (2 sigma cosh^2(min(10, k h))).
float refraction_speed(const RefractionCell& r, float theta, float k, float sigma);

}  // namespace zor
